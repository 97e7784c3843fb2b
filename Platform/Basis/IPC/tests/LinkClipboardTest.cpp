/*
 * Checks a clipboard kept as files in the link folder, first alone and then paired with a second
 * backend that stands for the desktop. The tests write with v_Set and read back with o_Get, which
 * work on the common backend interface and so serve the file-based clipboard, the in-memory one
 * and the pair alike. The pair is expected to read whichever side was set last, so its tests run
 * on a fake clock, advance it between sets and report the desktop's set time through a variable
 * they share. Another test kills a writing process at varying moments and reads what is left.
 */
#include "Platform/Basis/IPC/LinkClipboard.h"
#include "Platform/Basis/Time/Clock.h"

#include "LinkTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <random>
#include <string>

using link_test::CT_LinkFolderFixture;

namespace
{
std::string o_Get(CT_ClipboardBackend& o_Backend, uint32_t n_Format, CT_ClipboardBackend::et_Status* pe = nullptr)
{
  CT_Buffer o;
  const CT_ClipboardBackend::et_Status e = o_Backend.veo_Get(n_Format, &o);
  if (pe != nullptr)
    *pe = e;
  return e == CT_ClipboardBackend::et_Ok ? std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize())
                                         : std::string("<none>");
}

void v_Set(CT_ClipboardBackend& o_Backend, std::initializer_list<std::pair<uint32_t, std::string>> ao_Items)
{
  // The items point into this vector, so it is filled completely before the first address is
  // taken; growing it afterwards could move the buffers.
  std::vector<CT_Buffer> ao_Buffers;
  std::vector<st_ClipboardItem> aso;
  ao_Buffers.reserve(ao_Items.size());
  for (const auto& [n, o] : ao_Items)
    ao_Buffers.emplace_back(o.data(), static_cast<unsigned>(o.size()));
  size_t i = 0;
  for (const auto& [n, o] : ao_Items)
    aso.push_back(st_ClipboardItem{n, &ao_Buffers[i++]});
  // A failed ASSERT returns from this helper alone; the calling test runs on.
  ASSERT_EQ(o_Backend.veo_Set(aso.data(), aso.size()), CT_ClipboardBackend::et_Ok);
}

// The desktop clipboard as far as the pair is concerned.
class CT_MemoryBackend : public CT_ClipboardBackend
{
public:
  et_Status veo_Get(uint32_t n_Format, CT_Buffer* pco_Out) override
  {
    const auto it = m_ao.find(n_Format);
    if (it == m_ao.end())
      return et_Missing;
    pco_Out->v_Set(it->second.data(), static_cast<unsigned>(it->second.size()), 32);
    return et_Ok;
  }
  et_Status veo_Set(const st_ClipboardItem* pso, size_t n) override
  {
    // The refusal comes before the clearing, so a refused set leaves the old contents readable.
    if (b_Refuse)
      return et_Unavailable;  // as X when another program keeps the clipboard
    // Clearing first drops formats the new set lacks. A format given twice keeps its last item,
    // since both are assigned to the same map entry.
    m_ao.clear();
    for (size_t i = 0; i < n; ++i)
      m_ao[pso[i].n_Format].assign(static_cast<const char*>(pso[i].pcco_Data->pcv_GetData()),
                                   pso[i].pcco_Data->n_GetSize());
    return et_Ok;
  }

  bool b_Refuse = false;

private:
  std::map<uint32_t, std::string> m_ao;
};

// What the pair is told as the desktop's set time; -1 where a test reports none. It outlives a
// test, so the pair's tests set it before their first use of the pair.
int64_t si_DesktopTime = -1;
int64_t si_GetDesktopTime()
{
  return si_DesktopTime;
}
}  // namespace

class LinkClipboard : public CT_LinkFolderFixture
{
};

TEST_F(LinkClipboard, ASetReplacesEveryFormatAndNamesAreCaseBlind)
{
  CT_LinkClipboard o_Link;
  const uint32_t n_Rtf = CT_Clipboard::sn_RegisterFormat("Rich Text Format");
  CT_ClipboardBackend::et_Status e;
  o_Get(o_Link, CF_TEXT, &e);
  EXPECT_EQ(e, CT_ClipboardBackend::et_Missing) << "never set";
  EXPECT_EQ(o_Link.i_GetSetTime(), -1);

  // The explicit length 4 keeps the null bytes, at which the literal alone would end. CF_TEXT is
  // given twice on purpose.
  v_Set(o_Link, {{n_Rtf, "{\\rtf1 a}"}, {CF_UNICODETEXT, std::string("a\0\0\0", 4)}, {CF_TEXT, "old"}, {CF_TEXT, "a"}});
  EXPECT_EQ(o_Get(o_Link, n_Rtf), "{\\rtf1 a}");
  EXPECT_EQ(o_Get(o_Link, CF_TEXT), "a") << "a later item of one format wins";
  v_Set(o_Link, {{CF_TEXT, "b"}});
  EXPECT_EQ(o_Get(o_Link, CF_TEXT), "b");
  o_Get(o_Link, n_Rtf, &e);
  EXPECT_EQ(e, CT_ClipboardBackend::et_Missing) << "the earlier set is gone as a whole";
  o_Get(o_Link, CF_UNICODETEXT, &e);
  EXPECT_EQ(e, CT_ClipboardBackend::et_Missing);
  v_Set(o_Link, {});
  o_Get(o_Link, CF_TEXT, &e);
  EXPECT_EQ(e, CT_ClipboardBackend::et_Missing) << "an empty set empties";

  // A registered format's key comes from its name, regardless of case, so the other spelling below
  // must give the same key. A predefined format uses its number: CF_UNICODETEXT is 13, hence cf13.
  EXPECT_EQ(CT_LinkClipboard::so_FormatKey(n_Rtf), "name-72696368207465787420666f726d6174");
  EXPECT_EQ(CT_LinkClipboard::so_FormatKey(CT_Clipboard::sn_RegisterFormat("RICH TEXT FORMAT")),
            CT_LinkClipboard::so_FormatKey(n_Rtf));
  EXPECT_EQ(CT_LinkClipboard::so_FormatKey(CF_UNICODETEXT), "cf13");
  // Only the current generation's files stay behind.
  size_t n_Files = 0;
  for (const auto& o : std::filesystem::directory_iterator(m_o_Runtime + "/quelix/clipboard"))
    n_Files += o.path().filename().string() != "lock";
  // The last set was empty and has no format files of its own; a higher count would mean remains
  // of the two sets before it.
  EXPECT_EQ(n_Files, 1u) << "\"current\" alone";
}

// A writer killed at a random moment of a set leaves the previous contents
// whole: every format of one generation, each complete.
TEST_F(LinkClipboard, AWriterKilledMidSetLeavesTheLastWholeSet)
{
  // The fixed seed repeats the same delays in every run, though where in a set the kill lands
  // still depends on scheduling.
  std::mt19937 o_Random(69);
  constexpr size_t sn_Size = 256 * 1024;
  for (int i_Round = 0; i_Round < 12; ++i_Round)
  {
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reporter) {
      CT_LinkClipboard o_Link;
      for (unsigned n = 0;; ++n)
      {
        // Both formats of a set are filled with one letter, and the next set uses another: n = 0
        // gives 'a', n = 25 'z', n = 26 'a' again. A mixture of two neighbouring sets therefore
        // shows.
        const char c = static_cast<char>('a' + n % 26);
        v_Set(o_Link, {{CF_TEXT, std::string(sn_Size, c)}, {CF_OEMTEXT, std::string(sn_Size / 2, c)}});
        o_Reporter.b_Send(n);
      }
    });
    ASSERT_TRUE(o_Child.b_Started());
    unsigned n_Done = 0;
    // Without this report the first round's kill could come before any set was complete, and there
    // would be nothing to read.
    ASSERT_TRUE(o_Child.b_Receive(&n_Done)) << "one whole set first";
    // The delay is 0 to 19999 microseconds, while the child goes on writing set after set.
    o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % 20000));
    // Once the child is gone nothing changes between the two reads below. The next round's child
    // writes to the same folder, so it also has to cope with what a killed writer left.
    o_Child.so_Wait();
    CT_LinkClipboard o_Reader;
    const std::string o_Text = o_Get(o_Reader, CF_TEXT);
    const std::string o_Oem = o_Get(o_Reader, CF_OEMTEXT);
    ASSERT_EQ(o_Text.size(), sn_Size) << "round " << i_Round;
    ASSERT_EQ(o_Oem.size(), sn_Size / 2);
    EXPECT_EQ(o_Text, std::string(sn_Size, o_Text[0]));
    // Compared with the text's letter, not with its own first one, so a whole OEM item from a
    // different set fails too.
    EXPECT_EQ(o_Oem, std::string(sn_Size / 2, o_Text[0])) << "both formats of one set";
  }
}

TEST_F(LinkClipboard, ThePairWritesBothAndReadsTheOneSetLast)
{
  CT_FakeClock o_Clock(1'000'000);
  CT_ScopedClock o_Use(&o_Clock);
  CT_MemoryBackend o_Desktop;
  CT_LinkClipboard o_Link;
  CT_ClipboardPair o_Pair(&o_Desktop, &o_Link, &si_GetDesktopTime);
  si_DesktopTime = -1;

  v_Set(o_Pair, {{CF_TEXT, "both"}});
  EXPECT_EQ(o_Get(o_Desktop, CF_TEXT), "both");
  EXPECT_EQ(o_Get(o_Link, CF_TEXT), "both");
  EXPECT_EQ(o_Get(o_Pair, CF_TEXT), "both");

  o_Clock.v_Advance(10);
  // Written past the pair, so the desktop still holds "both" and the two sides differ.
  v_Set(o_Link, {{CF_TEXT, "from a macro"}});  // another process's set
  EXPECT_EQ(o_Get(o_Pair, CF_TEXT), "from a macro");

  o_Clock.v_Advance(10);
  v_Set(o_Desktop, {{CF_TEXT, "from the desktop"}});  // another program's copy
  // The memory backend keeps no time, so the test reports it: 20 after the start, against 10 for
  // the link clipboard's last set, and the desktop wins. The set at 30 below turns that round.
  si_DesktopTime = o_Clock.vi_GetUniversalMilliseconds();
  EXPECT_EQ(o_Get(o_Pair, CF_TEXT), "from the desktop");

  o_Clock.v_Advance(10);
  v_Set(o_Link, {{CF_TEXT, "macro again"}});
  EXPECT_EQ(o_Get(o_Pair, CF_TEXT), "macro again");
  si_DesktopTime = -1;
}

// A set the desktop refuses fails whole: the link clipboard keeps what it
// held (here a macro's text, set after the pair's last set), and the pair
// reads that, not the contents of the failed set.
TEST_F(LinkClipboard, ASetTheDesktopRefusesLeavesTheLinkClipboardAsItWas)
{
  CT_FakeClock o_Clock(1'000'000);
  CT_ScopedClock o_Use(&o_Clock);
  CT_MemoryBackend o_Desktop;
  CT_LinkClipboard o_Link;
  CT_ClipboardPair o_Pair(&o_Desktop, &o_Link, &si_GetDesktopTime);
  si_DesktopTime = -1;

  v_Set(o_Pair, {{CF_TEXT, "before"}});
  o_Clock.v_Advance(10);
  v_Set(o_Link, {{CF_TEXT, "from a macro"}});
  o_Clock.v_Advance(10);
  o_Desktop.b_Refuse = true;
  const std::string o_New = "refused";
  const CT_Buffer o_Data(o_New.data(), static_cast<unsigned>(o_New.size()));
  const st_ClipboardItem so_Item{CF_TEXT, &o_Data};
  // Called directly because v_Set asserts et_Ok. The three texts differ, so each read below shows
  // which set it came from.
  EXPECT_EQ(o_Pair.veo_Set(&so_Item, 1), CT_ClipboardBackend::et_Unavailable);
  EXPECT_EQ(o_Get(o_Desktop, CF_TEXT), "before");
  EXPECT_EQ(o_Get(o_Link, CF_TEXT), "from a macro");
  EXPECT_EQ(o_Get(o_Pair, CF_TEXT), "from a macro");
}
