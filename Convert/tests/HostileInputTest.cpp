// Documents made to take the converter's time or memory, or to hold it up:
// entity bombs, paths that are no files, working RTF past its bound. Each
// is refused with a clear error (or read within its bound); none blocks.
#include "Convert/Events/Emitter.h"
#include "Convert/Files/DocumentFile.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/RTF/RTFFileReader.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/TMX/TMXReader.h"
#include "Convert/tests/EventRecorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace convert_test;

namespace
{
// Counts the characters of text a reader sends, keeping none of them.
class CT_TextCounter final : public CT_Convert_Emitter
{
public:
  void vv_BeginDocument(int32_t, bool) override {}
  void vv_Text(std::u16string_view o) override { n_Chars += o.size(); }
  void vv_Tag(std::u16string_view, et_TagKind) override {}
  void vv_LineBreak() override {}
  void vv_EndParagraph() override {}
  void vv_BeginUnit() override {}
  void vv_UnitTarget(uint32_t) override {}
  void vv_EndUnit() override {}
  void vv_EndDocument() override {}
  size_t n_Chars = 0;
};

// An XML document declaring &e; as n_EntityChars letters and referring to
// it n_References times.
std::string so_EntityDocument(size_t n_EntityChars, size_t n_References)
{
  std::string o =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY e \"" + std::string(n_EntityChars, 'x') + "\">]>\n<d>";
  o.reserve(o.size() + 3 * n_References + 4);
  for (size_t n = 0; n < n_References; ++n)
    o += "&e;";
  return o + "</d>";
}

uint32_t sn_PendingCode()
{
  const st_Error* pso = CT_ErrorManager::spco_ErrorManager->pso_GetError();
  return pso ? pso->n_Code : 0;
}
}  // namespace

// An entity is bounded alone and all references together, as an
// amplification limit bounds them; within the bounds every reference is
// expanded.
TEST(HostileInput, EntityExpansionIsBounded)
{
  CT_Convert_ReaderSettings o_Settings;
  o_Settings.v_SetMarkup(et_Convert_Markup::es_XML);
  o_Settings.v_SetEntity(u"big", std::u16string(CT_SGMLReader::sn_MaxEntityChars + 1, u'y'));
  const struct
  {
    const char* qccz_Name;
    std::string o_Document;
    const char* qccz_Error;  // what the refusal says; null: read
  } aso_Cases[] = {
    // 1 MB that would expand to a gigabyte.
    {"bomb", so_EntityDocument(50000, 20000), "Entity references expand to more than"},
    {"one entity past its bound", "<d>&big;</d>", "Entity &big; in line 1 stands for 1048577 characters"},
    {"many small references", so_EntityDocument(10, 100000), nullptr},
    {"within the amplification", so_EntityDocument(1000, CT_SGMLReader::sn_MaxExpansionChars / 1000), nullptr},
    // 2.2 MB, 16 times which is past the absolute cap: the bound does not
    // grow with the input.
    {"past the cap", so_EntityDocument(1000000, 400000), "Entity references expand to more than 33554432 characters"},
  };
  for (const auto& ro : aso_Cases)
  {
    CT_TextCounter o_Counter;
    const bool b_Read = CT_SGMLReader(&o_Counter, "", &o_Settings).b_ReadBytes(ro.o_Document);
    EXPECT_EQ(b_Read, ro.qccz_Error == nullptr) << ro.qccz_Name;
    if (ro.qccz_Error == nullptr)
      continue;
    EXPECT_EQ(sn_PendingCode(), CT_SGMLReader::sn_InputError) << ro.qccz_Name;
    EXPECT_NE(so_TakeError().find(ro.qccz_Error), std::string::npos) << ro.qccz_Name;
    EXPECT_LE(o_Counter.n_Chars, CT_SGMLReader::sn_MaxAmplification * ro.o_Document.size()) << ro.qccz_Name;
    EXPECT_LE(o_Counter.n_Chars, CT_SGMLReader::sn_MaxExpansionCap + ro.o_Document.size()) << ro.qccz_Name;
  }
}

// A FIFO, a folder or a device named as a document is refused before it is
// opened, by every reader (a FIFO nobody writes to would hold the open
// forever); a working RTF file past its bound is refused before it is read.
TEST(HostileInput, OnlyRegularFilesAreRead)
{
  const CT_ScratchFolder o_Folder;
  const std::string o_Fifo = o_Folder.o_Path("page.htm");
  ASSERT_EQ(mkfifo(o_Fifo.c_str(), 0600), 0);
  const std::string o_Big = o_Folder.o_Write("big.rtf", "{\\rtf1 ");
  ASSERT_EQ(truncate(o_Big.c_str(), static_cast<off_t>(CT_RTFFileReader::sn_MaxInputBytes + 1)), 0);  // sparse
  const CT_Convert_ReaderSettings o_Settings;
  CT_EventRecorder o_Recorder;
  const std::function<bool(const std::string&)> af_Readers[] = {
    [&](const std::string& o) { return CT_HTMLReader(&o_Recorder, o, &o_Settings).b_Read(); },
    [&](const std::string& o) { return CT_SGMLReader(&o_Recorder, o, &o_Settings).b_Read(); },
    [&](const std::string& o) { return CT_RTFFileReader(&o_Recorder, o).b_Read(); },
    [&](const std::string& o) { return CT_TMXReader(&o_Recorder, o).b_Read(); },
  };
  const struct
  {
    std::string o_Path;
    const char* qccz_Error;
  } aso_Cases[] = {
    {o_Fifo, "is not a regular file (a pipe)"},
    {o_Folder.o_Path(""), "is not a regular file (a folder)"},
    {"/dev/zero", "is not a regular file (a device)"},
  };
  for (const auto& ro : aso_Cases)
    for (const auto& f_Read : af_Readers)
    {
      EXPECT_FALSE(f_Read(ro.o_Path)) << ro.o_Path;
      EXPECT_EQ(sn_PendingCode(), sn_Convert_FileRefused) << ro.o_Path;
      EXPECT_NE(so_TakeError().find(ro.qccz_Error), std::string::npos) << ro.o_Path;
    }
  EXPECT_FALSE(af_Readers[2](o_Big));
  EXPECT_EQ(sn_PendingCode(), sn_Convert_FileRefused);
  EXPECT_NE(so_TakeError().find("holds 134217729 bytes, more than the 134217728"), std::string::npos);
  EXPECT_EQ(o_Recorder.o_Get(), "");
}
