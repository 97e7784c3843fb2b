// The command server over the in-memory clipboard and a TM imported from
// TMX: each command on a paragraph with the cursor marker, the reply, and
// what was written back (the unit's markers with the match value, the
// target text, the cursor's place, clipboard or transfer file); the macro
// version check; the transfer-file rule; the colours after a failed write.
#include "MatchTestSupport.h"

#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/ServerDisplay.h"

#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/IPC/LinkFolder.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "TranslationMemory/TextTokenStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace
{
// The header of every paragraph: a font, three colours, a normal style, a
// style the TM keeps untranslated, and the marker style.
const std::string so_Header =
  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;"
  "\\red0\\green0\\blue255;}{\\stylesheet{\\s0 Normal;}{\\s5 Code;}{\\*\\cs10 \\additive\\v quelixMark;}}";
// The cursor marker.
const std::string so_Cursor = "\\_\\{\\}\\_";

std::string o_Document(const std::string& o_Body)
{
  return so_Header + o_Body + "}";
}

// A paragraph LibreOffice wrote (data/server/<name>.rtf, made from
// <name>.fodt by make-fixtures.sh there), the word CURSOR replaced by the
// cursor marker.
std::string o_Fixture(const std::string& o_Name)
{
  std::ifstream o_In(std::string(QUELIX_SHELL_TEST_DATA) + "/server/" + o_Name + ".rtf", std::ios::binary);
  std::string o((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(o.empty()) << o_Name;
  const size_t n = o.find("CURSOR");
  if (n != std::string::npos)
    o.replace(n, 6, so_Cursor);
  return o;
}

bool b_HasSoffice()
{
  return std::system("command -v soffice > /dev/null 2>&1") == 0;
}

// A unit tagged before: source, match value, target.
std::string o_Unit(const std::string& o_Source, unsigned n_Value, const std::string& o_Target)
{
  return "{\\v\\{0>}" + o_Source + "{\\v <\\}" + std::to_string(n_Value) + "\\{>}" + o_Target + "{\\v <0\\}}";
}

class ServerDisplay final : public CT_LV_ServerDisplay
{
public:
  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned d) override
  {
    o_Match.vv_Message(n_Field, o_Text, n_Mode, d);
  }
  void vv_ShowSource(CT_TUMatch* p) override { o_Match.vv_ShowSource(p); }
  void vv_ShowDifferences(CT_TUMatch* p) override { o_Match.vv_ShowDifferences(p); }
  void vv_ShowTM(CT_TUMatch* p) override { o_Match.vv_ShowTM(p); }
  void vv_ShowInfo(const CT_TURecord* p, bool b) override { o_Match.vv_ShowInfo(p, b); }
  void vv_ClearInfo(unsigned n) override { o_Match.vv_ClearInfo(n); }
  void vv_ShowMatchValues(const CT_MatrixHits* p) override { o_Match.vv_ShowMatchValues(p); }
  void vv_ClearPanes(unsigned) override { ++n_PaneResets; }
  void vv_EnableMenuItem(unsigned n_Item, bool b_Enable) override
  {
    ao_Menu.push_back(std::to_string(n_Item) + (b_Enable ? "+" : "-"));
  }
  bool vb_IsActiveApplication() const override { return b_Active; }

  RecordingDisplay o_Match;
  unsigned n_PaneResets = 0;
  std::vector<std::string> ao_Menu;
  bool b_Active = true;
};

// A clipboard that refuses to take data once while armed.
class FailingBackend final : public CT_ClipboardBackend
{
public:
  et_Status veo_Get(uint32_t n_Format, CT_Buffer* pco_Out) override
  {
    auto it = m_ao_Data.find(n_Format);
    if (it == m_ao_Data.end())
      return et_Missing;
    pco_Out->v_Set(it->second.data(), static_cast<unsigned>(it->second.size()), 32);
    return et_Ok;
  }
  et_Status veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count) override
  {
    if (b_FailOnce && n_Count != 0)
    {
      b_FailOnce = false;
      return et_Unavailable;
    }
    m_ao_Data.clear();
    for (size_t n = 0; n < n_Count; ++n)
      m_ao_Data[pso_Items[n].n_Format] = std::string(static_cast<const char*>(pso_Items[n].pcco_Data->pcv_GetData()),
                                                     pso_Items[n].pcco_Data->n_GetSize());
    return et_Ok;
  }
  bool b_FailOnce = false;

private:
  std::map<uint32_t, std::string> m_ao_Data;
};
}  // namespace

class LumivarServer : public MatchFixture
{
protected:
  void SetUp() override
  {
    MatchFixture::SetUp();
    // The link folder (and the transfer file) in the test's own folder.
    m_o_Runtime.emplace(o_Path("run"));
    m_po_Settings->n_SourceColor = 1;
    m_po_Settings->n_ExactTargetColor = 2;
    m_po_Settings->n_FuzzyTargetColor = 3;
    m_po_Server = std::make_unique<CT_LumivarServer>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, &m_o_Server);
    m_po_Server->v_SetTMSet(&m_o_Set);
    // Paragraphs in the style "Code" stay untranslated.
    pco_TM()->pco_GetNonXlatableParagraphStyles()->v_Insert(u"Code");
    ASSERT_TRUE(m_po_Server->b_SetClient(CT_LumivarServer::sn_FirstVersion, CT_LumivarServer::es_Word8, 9));
  }
  void TearDown() override
  {
    m_po_Server.reset();
    m_o_Runtime.reset();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    MatchFixture::TearDown();
  }

  static void sv_Put(const std::string& o_Rtf)
  {
    const CT_Buffer o(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
    CT_Clipboard::sv_Set(&o, CT_ClipboardContext::sacc_Format);
  }
  static std::string so_Clipboard()
  {
    CT_Buffer o;
    CT_Clipboard::sv_Get(&o, CT_ClipboardContext::sacc_Format);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
  }
  // What the last command wrote: the transfer file when the reply says so,
  // else the clipboard; the file is removed after reading.
  static std::string so_Written(int i_Reply)
  {
    if (i_Reply > -1000 || (i_Reply / 1000) % 10 == 0)
      return so_Clipboard();
    std::string o;
    EXPECT_TRUE(CT_LumivarServer::sb_ReadTransferFile(&o));
    std::string o_Path;
    CT_LinkFolder::sb_GetTransferFile(&o_Path);
    std::remove(o_Path.c_str());
    return o;
  }

  // unrtf reads the paragraph without an error; true where unrtf is not
  // installed.
  bool b_UnrtfReads(const std::string& o_Rtf) const
  {
    if (std::system("command -v unrtf > /dev/null 2>&1") != 0)
      return true;
    const std::string o_File = o_Path("written.rtf");
    std::ofstream(o_File, std::ios::binary) << o_Rtf;
    const std::string o_Errors = o_Path("unrtf.err");
    const int i_Status = std::system(("unrtf --text '" + o_File + "' > /dev/null 2> '" + o_Errors + "'").c_str());
    std::ifstream o_In(o_Errors);
    const std::string o_Text((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
    return i_Status == 0 && o_Text.find("rror") == std::string::npos;
  }

  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
  ServerDisplay m_o_Server;
  std::unique_ptr<CT_LumivarServer> m_po_Server;
};

namespace
{
enum et_Command
{
  es_None,
  es_Open,
  es_Get,
  es_CopySource,
  es_Set,
  es_Close,
  es_RestoreSource,
  es_SetCloseOpenGet,
  es_Search,
  es_ScrollMatch,
  es_Resize,
  es_MainSegment,
  es_SubSegment,
};

struct st_Step
{
  et_Command eo_Command;
  int i_Argument;
  std::string o_Body;  // the paragraph on the clipboard
};
}  // namespace

int LumivarServerRun(CT_LumivarServer* pco, const st_Step& so)
{
  if (!so.o_Body.empty())
  {
    const std::string o = o_Document(so.o_Body);
    const CT_Buffer o_Bytes(o.data(), static_cast<unsigned>(o.size()));
    CT_Clipboard::sv_Set(&o_Bytes, CT_ClipboardContext::sacc_Format);
  }
  switch (so.eo_Command)
  {
  case es_Open:
    return pco->i_Open(so.i_Argument != 0, nullptr);
  case es_Get:
    return pco->i_Get(true);
  case es_CopySource:
    return pco->i_Get(false);
  case es_Set:
    return pco->i_Set();
  case es_Close:
    return pco->i_Close(so.i_Argument == 1);
  case es_RestoreSource:
    return pco->i_RestoreSource();
  case es_SetCloseOpenGet:
    return pco->i_SetCloseOpenGet();
  case es_Search:
    return pco->i_Search(so.i_Argument);
  case es_ScrollMatch:
    return pco->i_ScrollMatch(so.i_Argument);
  case es_Resize:
    return pco->i_Resize(so.i_Argument);
  case es_MainSegment:
    return pco->i_MainSegment();
  case es_SubSegment:
    return pco->i_SubSegment(static_cast<unsigned>(so.i_Argument));
  case es_None:
    break;
  }
  return 0;
}

TEST_F(LumivarServer, Commands)
{
  const std::string o_Paper = "The printer is out of " + so_Cursor + "paper.";
  const std::string o_Ink = "The printer is out of " + so_Cursor + "ink.";
  const std::string o_Bananas = "Bananas " + so_Cursor + "grow on tall plants.";
  const std::string o_Unknown = o_Unit(so_Cursor + "Bananas grow on tall plants.", 0, "Bananen wachsen.");
  const std::string o_Agrees = o_Unit(so_Cursor + "The printer is out of paper.", 100, "Im Drucker ist kein Papier.");
  const std::string o_Differs = o_Unit(so_Cursor + "The printer is out of paper.", 100, "Kein Papier.");
  const std::string o_Footnote =
    "The printer is out of " + so_Cursor + "ink{\\chftn{\\footnote \\pard\\chftn A note.}}.";
  const std::string o_List = "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}";
  const std::string o_Empty = o_Unit(so_Cursor + "The printer is out of paper.", 100, "");
  const std::string o_Tagged = o_Unit("The printer is out of paper.", 100, so_Cursor + "Im Drucker ist kein Papier.");
  const std::string o_Two =
    o_Unit("Close the window.", 100, so_Cursor + "Schließen Sie das Fenster.") + " The printer is out of paper.";
  const std::string o_Last = o_Unit("Close the window.", 100, so_Cursor + "Schließen Sie das Fenster.");
  const std::string o_Note = "{\\chftn{\\footnote \\pard\\chftn A note.}}";
  const std::string o_InNote = "The printer is out of ink{\\chftn{\\footnote \\pard\\chftn " + so_Cursor + "A note.}}.";
  const std::string o_InEntry = "Bananas grow{\\xe {\\v " + so_Cursor + "plants}} on tall plants.";
  const std::string o_NextNote = o_Unit("Close the window.", 100, so_Cursor + "Schließen Sie das Fenster.") + o_Note;
  const std::string o_Entry =
    o_Unit("Bananas grow{\\xe {\\v plants}} on tall plants.", 0, "Bananen " + so_Cursor + "wachsen.");
  // Units tagged before whose source holds sub-segment 1 (the markers around
  // a footnote, an index entry, or two items), the cursor in the target.
  const std::string o_SubMark = "{\\v\\{1>}", o_SubEnd = "{\\v <1\\}}";
  const std::string o_SubNote = o_Unit("The printer is out of ink" + o_SubMark + o_Note + o_SubEnd + ".", 80,
                                       "Im Drucker ist " + so_Cursor + "keine Tinte.");
  const std::string o_SubPlaced = o_Unit("The printer is out of ink" + o_SubMark + o_Note + o_SubEnd + ".", 80,
                                         "Keine Tinte" + o_SubMark + o_Note + o_SubEnd + " " + so_Cursor + "mehr.");
  const std::string o_SubWide =
    o_Unit("Bananas " + o_SubMark + "grow {\\b tall}" + o_SubEnd + " plants.", 0, "Bananen " + so_Cursor + "wachsen.");
  const std::string o_SubEntry =
    o_Unit("Bananas grow" + o_SubMark + "{\\xe {\\v plants}}" + o_SubEnd + " on tall plants.", 0,
           "Bananen " + so_Cursor + "wachsen.");
  const struct st_Case
  {
    const char* qccz_Name;
    bool b_Active;
    st_Step so_Before;
    st_Step so_Step;
    int i_Reply;
    unsigned n_Message;               // the last message shown (0: none asked)
    std::vector<std::string> ao_Has;  // pieces of what was written
  } aso_Cases[] = {
    {"open 0 virgin", true, {}, {es_Open, 0, "\\pard " + o_Bananas + "\\par"}, -1, 0, {"\\{0>", "<\\}0\\{>"}},
    {"open 1 virgin no hit", true, {}, {es_Open, 1, o_Fixture("virgin")}, -1, 0, {"<\\}0\\{>"}},
    {"open 2 fuzzy", true, {}, {es_Open, 2, "\\pard " + o_Ink + "\\par"}, -2, 0, {"Im Drucker ist kein"}},
    {"open 2 non-translatable style", true, {}, {es_Open, 2, "\\pard\\s5 " + o_Bananas + "\\par"}, 2, 6038, {}},
    {"unit is a footnote", true, {}, {es_Open, 1, "\\pard " + o_InNote + "\\par"}, -201, 0, {"\\footnote"}},
    {"unit is an index entry", true, {}, {es_Open, 1, "\\pard " + o_InEntry + "\\par"}, -11, 0, {"\\xe"}},
    {"open exact active",
     true,
     {},
     {es_Open, 1, "\\pard " + o_Paper + "\\par"},
     -3,
     0,
     {"<\\}100\\{>", "Im Drucker ist kein Papier."}},
    {"open exact inactive", false, {}, {es_Open, 1, "\\pard " + o_Paper + "\\par"}, -4, 0, {"<\\}100\\{>"}},
    {"existing agrees", true, {}, {es_Open, 0, "\\pard " + o_Agrees + "\\par"}, -2, 0, {"Im Drucker ist kein Papier."}},
    {"existing differs", true, {}, {es_Open, 1, "\\pard " + o_Differs + "\\par"}, -3, 6067, {"Kein Papier."}},
    {"existing unknown", true, {}, {es_Open, 1, "\\pard " + o_Unknown + "\\par"}, -3, 6069, {"Bananen"}},
    {"footnote fuzzy", true, {}, {es_Open, 1, o_Fixture("footnote")}, -102, 0, {"\\footnote", "\\{1>"}},
    {"footnote list file",
     true,
     {},
     {es_Open, 1, "\\pard " + o_List + o_Footnote + "\\par"},
     -1102,
     0,
     {"\\footnote", "pntext"}},
    {"get",
     true,
     {es_Open, 0, "\\pard " + o_Ink + "\\par"},
     {es_Get, 0, "\\pard " + o_Ink + "\\par"},
     -1,
     0,
     {"Im Drucker ist kein"}},
    {"get without match", true, {}, {es_Get, 0, "\\pard " + o_Ink + "\\par"}, 1, 0, {}},
    {"copy source",
     true,
     {es_Open, 0, "\\pard " + o_Ink + "\\par"},
     {es_CopySource, 0, "\\pard " + o_Ink + "\\par"},
     -1,
     0,
     {"<\\}0\\{>"}},
    // A unit no search has read is searched first, then stored.
    {"set without search", true, {}, {es_Set, 0, "\\pard " + o_Tagged + "\\par"}, -1, 0, {}},
    {"set empty target",
     true,
     {es_Open, 0, "\\pard " + o_Empty + "\\par"},
     {es_Set, 0, "\\pard " + o_Empty + "\\par"},
     1,
     6046,
     {}},
    {"set", true, {es_Open, 0, "\\pard " + o_Tagged + "\\par"}, {es_Set, 0, "\\pard " + o_Tagged + "\\par"}, -1, 0, {}},
    {"close 0",
     true,
     {es_Open, 0, "\\pard " + o_Tagged + "\\par"},
     {es_Close, 0, "\\pard " + o_Tagged + "\\par"},
     -1,
     0,
     {"Im Drucker ist kein Papier."}},
    {"close 1",
     true,
     {es_Open, 0, "\\pard " + o_Tagged + "\\par"},
     {es_Close, 1, "\\pard " + o_Tagged + "\\par"},
     -1,
     0,
     {"Im Drucker ist kein Papier."}},
    {"close 1 empty",
     true,
     {es_Open, 0, "\\pard " + o_Empty + "\\par"},
     {es_Close, 1, "\\pard " + o_Empty + "\\par"},
     1,
     6046,
     {}},
    {"close 0 empty restores",
     true,
     {es_Open, 0, "\\pard " + o_Empty + "\\par"},
     {es_Close, 0, "\\pard " + o_Empty + "\\par"},
     -1,
     0,
     {"The printer is out of paper."}},
    {"restore source",
     true,
     {es_Open, 0, "\\pard " + o_Tagged + "\\par"},
     {es_RestoreSource, 0, "\\pard " + o_Tagged + "\\par"},
     -1,
     0,
     {"The printer is out of paper."}},
    {"next sentence",
     true,
     {es_Open, 0, "\\pard " + o_Two + "\\par"},
     {es_SetCloseOpenGet, 0, "\\pard " + o_Two + "\\par"},
     -3,
     0,
     {"Im Drucker ist kein Papier."}},
    {"last unit",
     true,
     {es_Open, 0, "\\pard " + o_Last + "\\par"},
     {es_SetCloseOpenGet, 0, "\\pard " + o_Last + "\\par"},
     -9,
     0,
     {"Schlie"}},
    {"next unit a footnote",
     true,
     {es_Open, 0, "\\pard " + o_NextNote + "\\par"},
     {es_SetCloseOpenGet, 0, "\\pard " + o_NextNote + "\\par"},
     -8,
     0,
     {"\\footnote"}},
    {"search", true, {es_Open, 0, "\\pard " + o_Ink + "\\par"}, {es_Search, 0, "\\pard " + o_Ink + "\\par"}, -1, 0, {}},
    {"scroll forward", true, {es_Open, 0, "\\pard " + o_Ink + "\\par"}, {es_ScrollMatch, 1, ""}, 1, 0, {}},
    {"scroll back at start", true, {es_Open, 0, "\\pard " + o_Ink + "\\par"}, {es_ScrollMatch, -1, ""}, -1, 0, {}},
    {"scroll past end", true, {es_Open, 0, "\\pard " + o_Ink + "\\par"}, {es_ScrollMatch, 50, ""}, -1, 0, {}},
    {"resize into the source",
     true,
     {es_Open, 0, "\\pard " + o_Two + "\\par"},
     {es_Resize, 1, "\\pard " + o_Two + "\\par"},
     -1,
     0,
     {"Close the window. The printer is out of paper."}},
    {"resize refused",
     true,
     {es_Open, 0, "\\pard " + o_Last + "\\par"},
     {es_Resize, -1, "\\pard " + o_Last + "\\par"},
     2,
     6041,
     {}},
    {"resize a note unit",
     true,
     {es_Open, 1, "\\pard " + o_InNote + "\\par"},
     {es_Resize, 1, "\\pard " + o_InNote + "\\par"},
     1,
     6042,
     {}},
    {"main segment exact", true, {}, {es_MainSegment, 0, "\\pard " + o_Tagged + "\\par"}, -10004, 0, {}},
    {"main segment fuzzy",
     true,
     {},
     {es_MainSegment, 0, "\\pard " + o_Unit("The printer is out of " + so_Cursor + "ink.", 80, "Kein.") + "\\par"},
     -10001,
     0,
     {}},
    {"sub-segment cursor in source", true, {}, {es_SubSegment, 1, "\\pard " + o_Agrees + "\\par"}, 1, 6032, {}},
    {"sub-segment missing", true, {}, {es_SubSegment, 1, "\\pard " + o_Tagged + "\\par"}, 2, 6033, {}},
    {"sub-segment 12", true, {}, {es_SubSegment, 12, "\\pard " + o_Entry + "\\par"}, 2, 6033, {}},
    {"sub-segment placed already", true, {}, {es_SubSegment, 1, "\\pard " + o_SubPlaced + "\\par"}, 3, 6034, {}},
    {"sub-segment of two items", true, {}, {es_SubSegment, 1, "\\pard " + o_SubWide + "\\par"}, 4, 6035, {}},
    // The sub-segment goes in at the cursor, which stays right after it; a
    // footnote leaves "fn" in the source.
    {"sub-segment a footnote",
     true,
     {},
     {es_SubSegment, 1, "\\pard " + o_SubNote + "\\par"},
     -1,
     0,
     {"\\{1>}fn", "\\footnote", "<1\\}}" + so_Cursor + "keine Tinte."}},
    {"sub-segment an index entry",
     true,
     {},
     {es_SubSegment, 1, "\\pard " + o_SubEntry + "\\par"},
     -11,
     0,
     {"\\xe", "<1\\}}" + so_Cursor + "}wachsen."}},
    {"resize a selected sub-segment",
     true,
     {es_SubSegment, 1, "\\pard " + o_SubEntry + "\\par"},
     {es_Resize, 1, "\\pard " + o_SubEntry + "\\par"},
     1,
     6042,
     {}},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    m_o_Server.b_Active = so.b_Active;
    m_po_Server->pco_GetMatch()->v_Reset();
    m_po_Error->v_ClearMessage();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    if (so.so_Before.eo_Command != es_None)
    {
      LumivarServerRun(m_po_Server.get(), so.so_Before);
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
    }
    const unsigned n_Before = m_po_Error->n_GetLastCode();
    CT_Clipboard::sv_Empty();
    const int i_Reply = LumivarServerRun(m_po_Server.get(), so.so_Step);
    EXPECT_EQ(i_Reply, so.i_Reply) << "message " << m_po_Error->n_GetLastCode() << " error " << sn_PendingError();
    if (so.n_Message != 0)
      EXPECT_EQ(m_po_Error->n_GetLastCode(), so.n_Message);
    else
      EXPECT_TRUE(m_po_Error->n_GetLastCode() == n_Before || m_po_Error->n_GetLastCode() == 0 ||
                  m_po_Error->n_GetLastCode() == 6067 || m_po_Error->n_GetLastCode() == 6069);
    EXPECT_EQ(sn_PendingError(), 0u);
    if (so.ao_Has.empty())
      continue;
    const std::string o_Written = so_Written(i_Reply);
    for (const std::string& o : so.ao_Has)
      EXPECT_NE(o_Written.find(o), std::string::npos) << o << "\n" << o_Written;
    // The cursor marker is in every paragraph written back.
    EXPECT_NE(o_Written.find(so_Cursor), std::string::npos) << o_Written;
    EXPECT_TRUE(b_UnrtfReads(o_Written)) << o_Written;
  }
}

// The paragraph written back after an exact hit, pasted into a document:
// LibreOffice opens it and its text shows the target.
TEST_F(LumivarServer, LibreOfficeShowsTheTarget)
{
  if (!b_HasSoffice())
    GTEST_SKIP() << "soffice is not installed";
  const st_Step so{es_Open, 1, "\\pard The printer is out of " + so_Cursor + "paper.\\par"};
  const int i_Reply = LumivarServerRun(m_po_Server.get(), so);
  ASSERT_EQ(i_Reply, -3);
  const std::string o_Work = o_Path("lo");
  std::filesystem::create_directories(o_Work + "/out");
  std::ofstream(o_Work + "/pasted.rtf", std::ios::binary) << so_Written(i_Reply);
  const std::string o_Command = "soffice -env:UserInstallation=file://" + o_Work +
                                "/profile --headless --convert-to txt:Text --outdir " + o_Work + "/out " + o_Work +
                                "/pasted.rtf > /dev/null 2>&1";
  ASSERT_EQ(std::system(o_Command.c_str()), 0);
  std::ifstream o_In(o_Work + "/out/pasted.txt", std::ios::binary);
  const std::string o_Text((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
  EXPECT_NE(o_Text.find("Im Drucker ist kein Papier."), std::string::npos) << o_Text;
}

namespace
{
// The part of a written unit after the source's marker: the match value and
// the target, the cursor marker taken out.
std::string so_TargetPart(const std::string& o_Written)
{
  const size_t n = o_Written.find("<\\}");
  std::string o = n == std::string::npos ? std::string() : o_Written.substr(n);
  if (const size_t n_Cursor = o.find(so_Cursor); n_Cursor != std::string::npos)
    o.erase(n_Cursor, so_Cursor.size());
  return o;
}
}  // namespace

// Sentences whose words are bold or italic against TUs stored without
// formatting: what Open answers, the formatting of the target written back,
// and what Close then stores.
TEST_F(LumivarServer, FormattedWordsReachTheTarget)
{
  const struct st_Case
  {
    const char* qccz_Name;
    std::string o_Body;   // the sentence in the document
    std::string o_Plain;  // the same without formatting (the TU's source)
    int i_Reply;
    unsigned n_Value;            // in the marker
    const char* qccz_Formatted;  // a pattern of the target part: the word in the formatting, or null for none
    unsigned n_TUsAfterClose;    // under the source's words
  } aso_Cases[] = {
    // The word stands in the target too (capitalised there): it takes the
    // bold, the match stays exact and Close adds nothing.
    {"bold word also in the target", "The {\\b scanner} is out of order.", "The scanner is out of order.", -3, 100,
     "\\\\b[^a-z][^{}]*Scanner", 1},
    // The target has no such word: the unit answers as a formatting
    // difference (99, not exact) and the plain target comes in; Close
    // updates the TU of the same words instead of storing a second one.
    {"italic whole sentence", "{\\i The printer is out of paper.}", "The printer is out of paper.", -3, 100,
     "\\\\i[^a-z][^{}]*Im Drucker ist kein Papier", 1},
    {"bold word not in the target", "The printer is out of {\\b paper}.", "The printer is out of paper.", -2, 99,
     nullptr, 1},
    {"fuzzy with a bold word", "The {\\b scanner} is out of order today.", "The scanner is out of order today.", -2, 0,
     "\\\\b[^a-z][^{}]*Scanner", 1},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    sv_Put(o_Document("\\pard " + so_Cursor + so.o_Body + "\\par"));
    EXPECT_EQ(m_po_Server->i_Open(true, nullptr), so.i_Reply);
    const std::string o_Written = so_Clipboard();
    const std::string o_Target = so_TargetPart(o_Written);
    if (so.n_Value != 0)
    {
      EXPECT_NE(o_Target.find("<\\}" + std::to_string(so.n_Value) + "\\{>"), std::string::npos) << o_Target;
    }
    if (so.qccz_Formatted != nullptr)
      EXPECT_TRUE(std::regex_search(o_Target, std::regex(so.qccz_Formatted))) << o_Target;
    else
      EXPECT_FALSE(std::regex_search(o_Target, std::regex("\\\\[bi][^a-z]"))) << o_Target;
    // Close stores the target as it came in.
    sv_Put(o_Written);
    EXPECT_EQ(m_po_Server->i_Close(true), -1) << "error " << sn_PendingError();
    EXPECT_EQ(an_TUsOf(o_Source(so.o_Plain)).size(), so.n_TUsAfterClose);
  }
}

TEST_F(LumivarServer, MacroVersion)
{
  const struct st_Case
  {
    const char* qccz_Name;
    unsigned n_Version;
    int i_Client;
    int i_Language;
    bool b_Accepted;
    unsigned n_Message;
  } aso_Cases[] = {
    {"Word8 203", 203, CT_LumivarServer::es_Word8, 9, true, 0},
    {"Word8 202", 202, CT_LumivarServer::es_Word8, 9, false, 6044},
    {"WordPerfect 114", 114, CT_LumivarServer::es_WordPerfect6, 9, true, 0},
    {"WordPerfect 113", 113, CT_LumivarServer::es_WordPerfect6, 9, false, 6058},
    {"unknown client", 999, CT_LumivarServer::es_NoClient, 9, false, 6044},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    m_po_Error->v_ClearMessage();
    const unsigned n_Before = m_po_Error->n_GetLastCode();
    EXPECT_EQ(m_po_Server->b_SetClient(so.n_Version, so.i_Client, so.i_Language), so.b_Accepted);
    EXPECT_EQ(m_po_Error->n_GetLastCode(), so.b_Accepted ? n_Before : so.n_Message);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  // A WordPerfect client is served by the same context, and requests go on.
  ASSERT_TRUE(m_po_Server->b_SetClient(114, CT_LumivarServer::es_WordPerfect6, 9));
  sv_Put(o_Document("\\pard The printer is out of " + so_Cursor + "paper.\\par"));
  EXPECT_EQ(m_po_Server->i_Open(true, nullptr), -3);
  ASSERT_TRUE(m_po_Server->b_SetClient(203, CT_LumivarServer::es_Word8, 9));
  sv_Put(o_Document("\\pard The printer is out of " + so_Cursor + "paper.\\par"));
  EXPECT_EQ(m_po_Server->i_Open(true, nullptr), -3);
}

TEST_F(LumivarServer, LocalizedWordBasic)
{
  const struct st_Case
  {
    int i_Client;
    int i_Language;
    int b_Written;  // -1: nothing written
  } aso_Cases[] = {
    {CT_LumivarServer::es_Word7, 7, 1}, {CT_LumivarServer::es_Word7, 7, -1}, {CT_LumivarServer::es_Word8, 7, 0},
    {CT_LumivarServer::es_Word6, 9, 0}, {CT_LumivarServer::es_Word6, 7, 1},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(std::to_string(so.i_Client) + "/" + std::to_string(so.i_Language));
    // A value that only a write can change.
    m_po_Settings->v_SetLocalizedWordBasic(so.b_Written == 1 ? 0 : 1);
    const int b_Stored = CT_LV_Settings::sb_GetLocalizedWordBasic();
    m_po_Server->b_SetClient(203, so.i_Client, so.i_Language);
    EXPECT_EQ(CT_LV_Settings::sb_GetLocalizedWordBasic(), so.b_Written < 0 ? b_Stored : so.b_Written);
  }
}

TEST_F(LumivarServer, TransferFileRule)
{
  const std::string o_List =
    "\\pard {\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}The printer is out of " + so_Cursor + "paper.\\par";
  const std::string o_Field =
    "\\pard The printer is out of " + so_Cursor + "paper {\\field{\\*\\fldinst SEITE}{\\fldrslt 3}}.\\par";
  const struct st_Case
  {
    const char* qccz_Name;
    const std::string& ro_Body;
    int i_Client;
    int i_Language;
    bool b_File;
  } aso_Cases[] = {
    {"list", o_List, CT_LumivarServer::es_Word8, 9, true},
    {"field, English macro", o_Field, CT_LumivarServer::es_Word8, 9, false},
    {"field, German macro", o_Field, CT_LumivarServer::es_Word8, 7, true},
    {"list, WordPerfect", o_List, CT_LumivarServer::es_WordPerfect6, 9, false},
    {"field, WordPerfect", o_Field, CT_LumivarServer::es_WordPerfect6, 7, false},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    ASSERT_TRUE(m_po_Server->b_SetClient(so.i_Client == CT_LumivarServer::es_WordPerfect6 ? 114 : 203, so.i_Client,
                                         so.i_Language));
    sv_Put(o_Document(so.ro_Body));
    const int i_Reply = m_po_Server->i_Open(true, nullptr);
    EXPECT_EQ(i_Reply <= -1000, so.b_File) << i_Reply;
    const std::string o_Written = so_Written(i_Reply);
    EXPECT_NE(o_Written.find("Im Drucker ist kein Papier."), std::string::npos) << o_Written;
  }
}

// The closed target takes the fuzzy colour for one Close only, also when
// that Close failed to write.
TEST_F(LumivarServer, ColoursAfterFailedWrite)
{
  FailingBackend o_Backend;
  FailingBackend* pco_Backend = &o_Backend;
  CT_ClipboardBackend* pco_Old = CT_Clipboard::spco_SetBackend(pco_Backend);
  const std::string o_Fuzzy = "\\pard " + o_Unit(so_Cursor + "The printer is out of ink.", 80, "Kein Tinte.") + "\\par";
  const std::string o_Exact =
    "\\pard " + o_Unit(so_Cursor + "The printer is out of paper.", 100, "Im Drucker ist kein Papier.") + "\\par";
  sv_Put(o_Document(o_Fuzzy));
  m_po_Server->i_Open(false, nullptr);
  sv_Put(o_Document(o_Fuzzy));
  pco_Backend->b_FailOnce = true;
  EXPECT_EQ(m_po_Server->i_Close(false), 0);
  EXPECT_NE(sn_PendingError(), 0u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  EXPECT_EQ(m_po_Server->pco_GetContext()->n_GetExactTargetTextColor(), 2u);

  sv_Put(o_Document(o_Exact));
  m_po_Server->i_Open(false, nullptr);
  sv_Put(o_Document(o_Exact));
  EXPECT_EQ(m_po_Server->i_Close(false), -1);
  // The exact target is written in the exact colour (2), not the fuzzy one.
  const std::string o_Written = so_Clipboard();
  EXPECT_NE(o_Written.find("\\cf2"), std::string::npos) << o_Written;
  EXPECT_EQ(o_Written.find("\\cf3"), std::string::npos) << o_Written;
  EXPECT_EQ(m_o_Server.n_PaneResets, 2u);
  CT_Clipboard::spco_SetBackend(pco_Old);
}

// A TM the user may only read: Set shows 4194 and leaves no error.
TEST_F(LumivarServer, SetUnderReadOnlyTM)
{
  pco_TM()->vv_Close();
  const CT_UString o_NoPassword;
  pco_TM()->v_Open(CT_TranslationMemory::si_LevelReadOnly, &o_NoPassword);
  ASSERT_EQ(sn_PendingError(), 0u);
  m_po_Server->v_SetTMSet(&m_o_Set);
  const std::string o_Body =
    "\\pard " + o_Unit(so_Cursor + "Bananas grow on tall plants.", 0, "Bananen wachsen auf hohen Pflanzen.") + "\\par";
  sv_Put(o_Document(o_Body));
  // An existing unit the TM lacks.
  EXPECT_EQ(m_po_Server->i_Open(false, nullptr), -3);
  EXPECT_EQ(m_po_Error->n_GetLastCode(), 6069u);
  sv_Put(o_Document(o_Body));
  EXPECT_EQ(m_po_Server->i_Set(), 0);
  EXPECT_EQ(m_po_Error->n_GetLastCode(), 4194u);
  EXPECT_EQ(sn_PendingError(), 0u);
}

// A symbolic link planted at the transfer file's name, or at the temporary
// name it is written under, is never followed: reading refuses it, and a
// write replaces the link, not what it names. The file is the user's alone.
TEST_F(LumivarServer, TransferFileLink)
{
  std::string o_File;
  ASSERT_TRUE(CT_LinkFolder::sb_GetTransferFile(&o_File));
  const std::string o_Outside = o_Path("outside.rtf");
  std::ofstream(o_Outside) << "untouched";
  std::filesystem::create_symlink(o_Outside, o_File);
  std::filesystem::create_symlink(o_Outside, o_File + ".part");
  std::string o_Bytes;
  EXPECT_FALSE(CT_LumivarServer::sb_ReadTransferFile(&o_Bytes));
  CT_ErrorManager::spco_ErrorManager->v_ClearError();

  sv_Put(o_Document("\\pard {\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}The printer is out of " + so_Cursor +
                    "paper.\\par"));
  EXPECT_LE(m_po_Server->i_Open(true, nullptr), -1000);
  EXPECT_FALSE(std::filesystem::is_symlink(o_File));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(o_File + ".part")));
  EXPECT_EQ(std::filesystem::status(o_File).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(CT_LumivarServer::sb_ReadTransferFile(&o_Bytes));
  EXPECT_NE(o_Bytes.find("Im Drucker ist kein Papier."), std::string::npos);
  std::ifstream o_In(o_Outside);
  std::string o_Text;
  o_In >> o_Text;
  EXPECT_EQ(o_Text, "untouched");
}

// The open unit's source stays readable after Open's clipboard context has
// gone, for evaluating the match again (the TM pane after an edit); Close
// drops it.
TEST_F(LumivarServer, KeepsACopyOfTheOpenUnitsSourceUntilClose)
{
  EXPECT_EQ(m_po_Server->pcco_GetSourceCopy(), nullptr);
  sv_Put(o_Document("\\pard The printer is out of " + so_Cursor + "ink.\\par"));
  m_po_Server->i_Open(false, nullptr);
  ASSERT_EQ(sn_PendingError(), 0u);
  const CT_RTF_Mark* pcco = m_po_Server->pcco_GetSourceCopy();
  ASSERT_NE(pcco, nullptr);
  ASSERT_NE(pcco->pco_GetText(), nullptr);
  EXPECT_LT(pcco->n_InGetPosition(1), pcco->n_InGetPosition(2));
  // The match evaluates against it as it did against the unit.
  CT_TUMatch* pco_Match = m_po_Server->pco_GetMatch()->pco_GetCurrentMatch();
  const int i_Value = pco_Match->i_GetValue();
  pco_Match->n_Evaluate(pcco);
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(pco_Match->i_GetValue(), i_Value);
  sv_Put(o_Document("\\pard The printer is out of " + so_Cursor + "ink.\\par"));
  m_po_Server->i_Close(false);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  EXPECT_EQ(m_po_Server->pcco_GetSourceCopy(), nullptr);
}

// The paragraph as the Writer macros send it (data/server/writer: whole
// documents LibreOffice gave the macros, header and cursor marker
// included): a unit holding a footnote, opened with no hit, then its
// target typed with the cursor left at its very end, right before the
// hidden "<0}". The cursor there is in the target, so the commands that
// close the unit run.
TEST_F(LumivarServer, WriterUnitWithAFootnoteAfterTyping)
{
  const auto o_Writer = [](const char* qccz_Name) {
    std::ifstream o_In(std::string(QUELIX_SHELL_TEST_DATA) + "/server/writer/" + qccz_Name + ".rtf", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
  };
  const std::string o_Open = o_Writer("footnote-open"), o_Typed = o_Writer("footnote-typed");
  ASSERT_FALSE(o_Open.empty());
  ASSERT_FALSE(o_Typed.empty());
  ASSERT_TRUE(m_po_Server->b_SetClient(CT_LumivarServer::sn_FirstVersion, CT_LumivarServer::es_Word9, 9));
  const struct
  {
    const char* qccz_Name;
    et_Command eo_Command;
    int i_Argument;
    int i_Reply;
  } aso_Cases[] = {
    {"set, close, open next: no further unit", es_SetCloseOpenGet, 0, -9},
    {"close and save", es_Close, 1, -1},
    {"close without saving", es_Close, 0, -1},
    {"set", es_Set, 0, -1},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    m_po_Error->v_ClearMessage();
    sv_Put(o_Open);
    // No hit (-101) until a case has stored the typed target (-103).
    const int i_Open = m_po_Server->i_Open(true, nullptr);
    ASSERT_TRUE(i_Open == -101 || i_Open == -103) << i_Open << " message " << m_po_Error->n_GetLastCode();
    sv_Put(o_Typed);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const int i_Reply = LumivarServerRun(m_po_Server.get(), {so.eo_Command, so.i_Argument, ""});
    EXPECT_EQ(i_Reply, so.i_Reply) << "message " << m_po_Error->n_GetLastCode() << " error " << sn_PendingError();
    EXPECT_NE(m_po_Error->n_GetLastCode(), 6036u);
    EXPECT_EQ(sn_PendingError(), 0u);
    if (so.eo_Command == es_Set)
      continue;
    // Written back closed: the typed target in the unit, the note kept,
    // the cursor after the unit.
    const std::string o_Written = so_Written(i_Reply);
    const size_t n_Target = o_Written.find("Bananen wachsen an hohen Stauden.");
    const size_t n_End = o_Written.find("<0\\}");
    ASSERT_NE(n_Target, std::string::npos) << o_Written;
    ASSERT_NE(n_End, std::string::npos) << o_Written;
    EXPECT_LT(n_Target, n_End);
    EXPECT_GT(o_Written.find(so_Cursor), n_End) << o_Written;
    EXPECT_NE(o_Written.find("A note of the writer."), std::string::npos) << o_Written;
  }
}

// The unit holding the footnote, closed with its typed target by
// SetCloseOpenGet, then opened again from Writer's paragraph (writer/
// footnote-closed: Writer gives the closed source back hidden run by run,
// parted by the note and the link). The unit finds its own TU exactly: it
// agrees with the TM (no 6069 "New Translation Unit!"), the reply is the
// exact hit's, by the active application, with the footnote's -100, and
// the source is shown again, no longer hidden.
TEST_F(LumivarServer, AClosedWriterUnitWithAFootnoteFindsItselfWhenOpenedAgain)
{
  const auto o_Writer = [](const char* qccz_Name) {
    std::ifstream o_In(std::string(QUELIX_SHELL_TEST_DATA) + "/server/writer/" + qccz_Name + ".rtf", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
  };
  const std::string o_Closed = o_Writer("footnote-closed");
  ASSERT_FALSE(o_Closed.empty());
  ASSERT_TRUE(m_po_Server->b_SetClient(CT_LumivarServer::sn_FirstVersion, CT_LumivarServer::es_Word9, 9));
  sv_Put(o_Writer("footnote-open"));
  ASSERT_EQ(m_po_Server->i_Open(true, nullptr), -101);
  sv_Put(o_Writer("footnote-typed"));
  ASSERT_EQ(m_po_Server->i_SetCloseOpenGet(), -9);
  for (const bool b_Active : {false, true})
  {
    SCOPED_TRACE(b_Active ? "active" : "another application active");
    m_o_Server.b_Active = b_Active;
    m_po_Error->v_ClearMessage();
    sv_Put(o_Closed);
    const int i_Reply = m_po_Server->i_Open(true, nullptr);
    EXPECT_EQ(i_Reply, b_Active ? -103 : -104) << "message " << m_po_Error->n_GetLastCode();
    EXPECT_EQ(m_po_Error->n_GetLastCode(), 0u);
    EXPECT_EQ(m_po_Server->pco_GetMatch()->pcco_GetHits()->n_GetScoreAt(1), 100u);
    const std::string o_Written = so_Written(i_Reply);
    const size_t n_Source = o_Written.find("\\{0>");
    const size_t n_Delimiter = o_Written.find("<\\}0\\{>");
    ASSERT_NE(n_Source, std::string::npos) << o_Written;
    ASSERT_NE(n_Delimiter, std::string::npos) << o_Written;
    const std::string o_Source = o_Written.substr(n_Source, n_Delimiter - n_Source);
    // Only the sub-segment's markers stay hidden: not the runs, the note's
    // anchor or the link's text.
    for (const char* qccz_Hidden : {"{\\v Open", "{\\v  Click", "\\super\\v", "\\ulc0\\v"})
      EXPECT_EQ(o_Source.find(qccz_Hidden), std::string::npos) << qccz_Hidden << "\n" << o_Source;
    EXPECT_NE(o_Source.find("Open the file before you print it."), std::string::npos) << o_Source;
    EXPECT_NE(o_Source.find("the link"), std::string::npos) << o_Source;
    EXPECT_NE(o_Written.find("A note of the writer."), std::string::npos) << o_Written;
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
}

// A note placed into the target leaves "fn" (or "en") in the source, which
// the word processor gives back as plain superscript text. Read again it is
// the note's placeholder, so the pair stored is the same whichever way the
// source holds the note, and the unit opened again finds its own TU
// exactly (no 6069 "New Translation Unit!"), by the active application or
// not, with the footnote's -100. (Without it the pair was new at every
// store: two documents translated in turn stored it twice.)
TEST_F(LumivarServer, APlacedNoteFindsItsOwnPair)
{
  const std::string o_Mark = "{\\v\\{1>}", o_End = "{\\v <1\\}}";
  const std::string o_Note = "{\\chftn{\\footnote \\pard\\chftn A note.}}";
  const std::string o_Placed =
    o_Document("\\pard " +
               o_Unit("The printer needs ink" + o_Mark + "{\\super fn}" + o_End + " now.", 0,
                      "Der Drucker braucht Tinte" + o_Mark + o_Note + o_End + " " + so_Cursor + "jetzt.") +
               "\\par");
  ASSERT_TRUE(m_po_Server->b_SetClient(CT_LumivarServer::sn_FirstVersion, CT_LumivarServer::es_Word9, 9));
  sv_Put(o_Placed);
  ASSERT_EQ(m_po_Server->i_Set(), -1) << "message " << m_po_Error->n_GetLastCode();
  for (const bool b_Active : {false, true})
  {
    SCOPED_TRACE(b_Active ? "active" : "another application active");
    m_o_Server.b_Active = b_Active;
    m_po_Server->pco_GetMatch()->v_Reset();
    m_po_Error->v_ClearMessage();
    sv_Put(o_Placed);
    EXPECT_EQ(m_po_Server->i_Open(true, nullptr), b_Active ? -103 : -104) << "message " << m_po_Error->n_GetLastCode();
    EXPECT_EQ(m_po_Error->n_GetLastCode(), 0u);
    EXPECT_EQ(m_po_Server->pco_GetMatch()->pcco_GetHits()->n_GetScoreAt(1), 100u);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
}

// Each unit stores its own pair, whichever unit was searched last: the
// unit closed right after its own lookup, after another unit was opened
// (in the same paragraph, or in another document), or after a restart of
// the program (a fresh server) while it stayed open. The TM then holds the
// unit's source with its target, and the other unit's source without it;
// the other unit, closed afterwards, stores its own pair too.
TEST_F(LumivarServer, EachUnitStoresItsOwnPair)
{
  enum et_Between
  {
    es_Nothing,
    es_OtherDocument,
    es_SameParagraph,
    es_Restart,
  };
  const struct st_Case
  {
    const char* qccz_Name;
    std::string o_Source, o_Target;  // the unit closed and its typed target
    et_Between eo_Between;
    std::string o_Other, o_OtherTarget;  // the unit opened in between
    et_Command eo_Store;
    int i_Reply;
  } aso_Cases[] = {
    {"the unit searched last", "Red bananas grow on tall plants.", "Rote Bananen wachsen hoch.", es_Nothing, "", "",
     es_Close, -1},
    {"another document's unit searched since", "Green bananas grow on tall plants.", "Gruene Bananen wachsen hoch.",
     es_OtherDocument, "Green cherries grow on small trees.", "Gruene Kirschen wachsen klein.", es_Close, -1},
    {"set after another document's unit", "Blue bananas grow on tall plants.", "Blaue Bananen wachsen hoch.",
     es_OtherDocument, "Blue cherries grow on small trees.", "Blaue Kirschen wachsen klein.", es_Set, -1},
    {"set, close, open next after another document's unit", "Pink bananas grow on tall plants.",
     "Rosa Bananen wachsen hoch.", es_OtherDocument, "Pink cherries grow on small trees.",
     "Rosa Kirschen wachsen klein.", es_SetCloseOpenGet, -9},
    {"the same paragraph's next unit searched since", "Black bananas grow on tall plants.",
     "Schwarze Bananen wachsen hoch.", es_SameParagraph, "Black cherries grow on small trees.",
     "Schwarze Kirschen wachsen klein.", es_Close, -1},
    // An exact unit after another exact one: the TU of the unit searched
    // last keeps its target.
    {"an exact unit after another exact one", "The printer is out of paper.", "Im Drucker ist kein Papier mehr.",
     es_OtherDocument, "The scanner is out of order.", "Der Scanner ist defekt.", es_Close, -1},
    {"left open over a restart", "White bananas grow on tall plants.", "Weisse Bananen wachsen hoch.", es_Restart, "",
     "", es_Close, -1},
    {"set, close, open next over a restart", "Brown bananas grow on tall plants.", "Braune Bananen wachsen hoch.",
     es_Restart, "", "", es_SetCloseOpenGet, -9},
  };
  // The targets of the TUs stored under the sentence.
  const auto ao_Targets = [this](const std::string& o_Sentence) {
    std::vector<std::string> ao;
    for (const unsigned n : an_TUsOf(o_Source(o_Sentence)))
      ao.emplace_back(po_Read(n)->pc_GetTargetSegment());
    return ao;
  };
  const auto b_Holds = [](const std::vector<std::string>& ao, const std::string& o_Target) {
    return std::any_of(ao.begin(), ao.end(),
                       [&](const std::string& o) { return o.find(o_Target) != std::string::npos; });
  };
  const auto i_Run = [this](et_Command eo, int i_Argument, const std::string& o_Body) {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return LumivarServerRun(m_po_Server.get(), {eo, i_Argument, "\\pard " + o_Body + "\\par"});
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    m_po_Error->v_ClearMessage();
    const std::vector<std::string> ao_OtherBefore =
      so.o_Other.empty() ? std::vector<std::string>() : ao_Targets(so.o_Other);
    const std::string o_Open = o_Unit(so.o_Source, 0, "");
    const std::string o_Typed = o_Unit(so.o_Source, 0, so_Cursor + so.o_Target);
    ASSERT_LT(i_Run(es_Open, 0, so_Cursor + so.o_Source), 0);
    std::string o_Closing = o_Typed;
    std::string o_OtherClosing = o_Unit(so.o_Other, 0, so_Cursor + so.o_OtherTarget);
    switch (so.eo_Between)
    {
    case es_Nothing:
      break;
    case es_OtherDocument:
      ASSERT_LT(i_Run(es_Open, 0, so_Cursor + so.o_Other), 0);
      break;
    case es_SameParagraph:
      ASSERT_LT(i_Run(es_Open, 0, o_Open + " " + so_Cursor + so.o_Other), 0);
      o_Closing = o_Typed + " " + o_Unit(so.o_Other, 0, "");
      o_OtherClosing = o_Unit(so.o_Source, 0, so.o_Target) + " " + o_Unit(so.o_Other, 0, so_Cursor + so.o_OtherTarget);
      break;
    case es_Restart:
      m_po_Server = std::make_unique<CT_LumivarServer>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, &m_o_Server);
      m_po_Server->v_SetTMSet(&m_o_Set);
      ASSERT_TRUE(m_po_Server->b_SetClient(CT_LumivarServer::sn_FirstVersion, CT_LumivarServer::es_Word9, 9));
      break;
    }
    EXPECT_EQ(i_Run(so.eo_Store, 1, o_Closing), so.i_Reply)
      << "message " << m_po_Error->n_GetLastCode() << " error " << sn_PendingError();
    EXPECT_EQ(sn_PendingError(), 0u);
    const std::vector<std::string> ao_Own = ao_Targets(so.o_Source);
    EXPECT_TRUE(b_Holds(ao_Own, so.o_Target)) << ao_Own.size();
    if (so.o_Other.empty())
      continue;
    // The unit searched in between is untouched, and then stores its own.
    EXPECT_EQ(ao_Targets(so.o_Other), ao_OtherBefore);
    EXPECT_EQ(i_Run(es_Close, 1, o_OtherClosing), -1);
    EXPECT_TRUE(b_Holds(ao_Targets(so.o_Other), so.o_OtherTarget));
    EXPECT_FALSE(b_Holds(ao_Targets(so.o_Other), so.o_Target));
  }
}

// Next Placeable on a page-number field: the field goes to the clipboard
// holding its result alone, not a blank inside the group ("{\fldrslt 1} }"
// read "Page 1  of" once pasted before a blank) nor after it.
TEST_F(LumivarServer, APlaceableFieldComesWithoutABlank)
{
  sv_Put(
    o_Document("\\pard " + so_Cursor + "Print page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of the document.\\par"));
  ASSERT_LT(m_po_Server->i_Open(false, nullptr), 0);
  ASSERT_EQ(m_po_Server->i_GetPlaceable(1, true), -1) << sn_PendingError();
  const std::string o_Written = so_Clipboard();
  const size_t n_Result = o_Written.find("\\fldrslt");
  ASSERT_NE(n_Result, std::string::npos) << o_Written;
  const std::string o_Tail = o_Written.substr(n_Result);
  EXPECT_NE(o_Tail.find("1}}"), std::string::npos) << o_Tail;
  EXPECT_EQ(o_Tail.find("1 "), std::string::npos) << o_Tail;
  EXPECT_EQ(o_Tail.find("} }"), std::string::npos) << o_Tail;
}

// The blank the match keeps at the end of a placeable group's content
// leaves the group; only a tag's goes after it (InsertBlankAfterTag).
TEST(LumivarServerPlaceable, TheBlankLeavesTheGroup)
{
  const struct
  {
    const char* qccz_Name;
    std::u16string o_Content;
    unsigned n_UserType;
    std::u16string o_Inside;
    unsigned n_Items;  // in the text afterwards: the group, and a blank after a tag
  } aso_Cases[] = {
    {"a field's result and the blank", u"1 ", 0, u"1", 1},
    {"the blank alone", u" ", 0, u"", 1},
    {"a tag", u"<b> ", CT_TextTokenStream::es_Tag, u"<b>", 2},
    {"no blank", u"4711", 0, u"4711", 1},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    CT_Token o_Token(so.o_Content);
    o_Token.v_SetUserType(so.n_UserType);
    CT_RTF_Text o_Text;
    auto* pco_Group = new CT_RTF_Group;
    pco_Group->v_SetData(&o_Token);
    auto* pco_String = new CT_RTF_StringItem;
    pco_String->pco_GetString()->v_Set(so.o_Content.c_str());
    pco_Group->pcco_GetContent()->v_InTakeItem(0, pco_String);
    o_Text.v_InTakeItem(0, pco_Group);
    CT_LumivarServer::sv_TakeOutBlank(&o_Text);
    ASSERT_EQ(o_Text.n_GetItems(), so.n_Items);
    std::u16string o_Inside;
    const CT_RTF_Text* pcco_Content = pco_Group->pcco_GetContent();
    for (unsigned n = 1; n <= pcco_Content->n_GetItems(); ++n)
      o_Inside += static_cast<const CT_RTF_StringItem*>(pcco_Content->pco_AtGetItem(n))->pco_GetString()->o_GetText();
    EXPECT_EQ(so_Utf8(o_Inside), so_Utf8(so.o_Inside));
    if (so.n_Items == 2)
    {
      EXPECT_EQ(so_Utf8(static_cast<CT_RTF_StringItem*>(o_Text.pco_AtGetItem(2))->pco_GetString()->o_GetText()), " ");
    }
  }
}
