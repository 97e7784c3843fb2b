#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/TextFixture.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace text_test;

namespace
{
std::string so_ReadFile(const std::filesystem::path& o_Path)
{
  std::ifstream o_In(o_Path, std::ios::binary);
  std::ostringstream o;
  o << o_In.rdbuf();
  return o.str();
}

// Opens the trace channel on a memory stream for the test's duration and
// gives back what was written; a private temporary folder for file outputs.
class Trace : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char* qccz_Old = getenv("TMPDIR");
    m_o_OldTmp = qccz_Old ? qccz_Old : "";
    m_b_HadTmp = qccz_Old != nullptr;
    m_o_Folder = std::filesystem::temp_directory_path() / ("qlx-trace-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_o_Folder);
    setenv("TMPDIR", m_o_Folder.c_str(), 1);
    CT_MessageBox::sv_ClearRecords();
  }
  void TearDown() override
  {
    CT_RTF_Out::sv_Exit();
    if (m_b_HadTmp)
      setenv("TMPDIR", m_o_OldTmp.c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::filesystem::remove_all(m_o_Folder);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }

  void v_Open() { CT_RTF_Out::sv_Init(open_memstream(&m_qc_Memory, &m_n_Memory)); }
  std::string o_Close()
  {
    CT_RTF_Out::sv_Exit();  // closes and flushes the stream
    std::string o(m_qc_Memory, m_n_Memory);
    free(m_qc_Memory);
    m_qc_Memory = nullptr;
    return o;
  }

  std::filesystem::path m_o_Folder;
  std::string m_o_OldTmp;
  bool m_b_HadTmp = false;
  char* m_qc_Memory = nullptr;
  size_t m_n_Memory = 0;
};
}  // namespace

// A small text with plain items, an unmarked position and positions in an
// unbounded and a bounded mark, a mark printed for one position, and a
// control set: the trace is the golden file.
TEST_F(Trace, SmallTextPrintsAsTheGoldenFile)
{
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "1 a1 . B2 a2 6");
  CT_RTF_Controls o_Controls;
  o_Controls.v_AtTakeItem(0, CT_RTF_Control::sh_GetControl("b"), 0);
  o_Controls.v_AtTakeItem(0, CT_RTF_Control::sh_GetControl("fs"), 24);
  o_Controls.v_AtTakeItem(0, CT_RTF_Control::sh_GetControl("fs"), 20);
  o_Controls.v_AtTakeItem(0, CT_RTF_Control::sh_GetControl("par"), 0);

  v_Open();
  o_Text.v_Print(1);
  CT_RTF_Out::sv_PrintLevel(0);
  o_Text.pco_AtGetPosition(1)->pco_GetMark()->v_Print(o_Text.pco_AtGetPosition(1));
  CT_RTF_Out::sv_PrintLevel(0);
  o_Controls.v_Print();
  CT_RTF_Out::sv_Output("|\n");
  EXPECT_EQ(o_Close(), so_ReadFile(QUELIX_TEXT_TEST_DATA "/small-text.trace"));
}

// Every item kind: control, formatting, string and special items (named by
// ID, by ID with a value, by control word with and without a value, by code
// inside and outside 32..127), a group with an empty ID and nested content,
// a marked ignorable destination, and paragraph and section markers with
// and without style.
TEST_F(Trace, EveryItemKindPrintsAsTheGoldenFile)
{
  const auto h = [](const char* qccz) { return CT_RTF_Control::sh_GetControl(qccz); };
  CT_RTF_Text o_Text;
  auto* pco_Controls = new CT_RTF_ControlItem;
  pco_Controls->pco_GetControls()->v_AtTakeItem(0, h("sectd"), 0);
  pco_Controls->pco_GetControls()->v_AtTakeItem(0, h("cols"), 2);
  o_Text.v_InTakeItem(0, pco_Controls);
  auto* pco_Formatting = new CT_RTF_FormattingItem;
  pco_Formatting->pco_GetFormatting()->n_TakeItem(h("b"), 1, nullptr);
  o_Text.v_InTakeItem(0, pco_Formatting);
  auto* pco_String = new CT_RTF_StringItem;
  *pco_String->pco_GetString() = u"Caf\u00e9";
  pco_String->pco_GetFormatting()->n_TakeItem(h("i"), 1, nullptr);
  pco_String->pco_GetFormatting()->n_TakeItem(h("fs"), 20, nullptr);
  o_Text.v_InTakeItem(0, pco_String);
  const auto v_Special = [&](void (*pf_Set)(CT_RTF_SpecialItem*)) {
    auto* pco = new CT_RTF_SpecialItem;
    pf_Set(pco);
    o_Text.v_InTakeItem(0, pco);
  };
  v_Special([](CT_RTF_SpecialItem* p) { p->v_SetID(CT_RTF_SpecialItem::es_Tab); });
  v_Special([](CT_RTF_SpecialItem* p) {
    p->v_SetID(CT_RTF_SpecialItem::es_NoteReference);
    p->v_SetValue(2);
  });
  v_Special([](CT_RTF_SpecialItem* p) { p->v_SetControl(CT_RTF_Control::sh_GetControl("b")); });
  v_Special([](CT_RTF_SpecialItem* p) {
    p->v_SetControl(CT_RTF_Control::sh_GetControl("b"));
    p->v_SetValue(-1);
  });
  v_Special([](CT_RTF_SpecialItem* p) { p->v_SetCharacterCode(7); });
  v_Special([](CT_RTF_SpecialItem* p) { p->v_SetCharacterCode(233); });
  v_Special([](CT_RTF_SpecialItem* p) { p->v_SetCharacterCode(33); });

  auto* pco_Group = new CT_RTF_Group;
  auto* pco_Inner = new CT_RTF_Group;
  pco_Inner->vv_SetControl(h("pict"));
  pco_Inner->vv_SetValue(3);
  pco_Inner->v_SetIgnoreUnknown(1);
  pco_Inner->vv_SetID("P", 1);
  pco_Inner->pcco_GetContent()->v_InTakeItem(0, new CT_RTF_StringItem);
  pco_Group->pcco_GetContent()->v_InTakeItem(0, new CT_RTF_Position);
  pco_Group->pcco_GetContent()->v_InTakeItem(0, pco_Inner);
  o_Text.v_InTakeItem(0, pco_Group);

  auto* pco_Paragraph = new CT_RTF_Paragraph;
  pco_Paragraph->vv_SetValue(4);
  pco_Paragraph->v_SetListLevel(1);
  o_Text.v_InTakeItem(0, pco_Paragraph);
  o_Text.v_InTakeItem(0, new CT_RTF_Paragraph);
  o_Text.v_InTakeItem(0, new CT_RTF_Section);

  v_Open();
  o_Text.v_Print(1);
  CT_RTF_Out::sv_Output("|\n");
  EXPECT_EQ(o_Close(), so_ReadFile(QUELIX_TEXT_TEST_DATA "/item-kinds.trace"));
}

TEST_F(Trace, PrintLevelWritesALineBreakAndOneMarkPerLevel)
{
  const struct
  {
    int i_Level;
    const char* qccz_Expected;
  } ast_Cases[] = {{-2, "\n- - "}, {0, "\n"}, {3, "\n+ + + "}};
  for (const auto& so : ast_Cases)
  {
    v_Open();
    CT_RTF_Out::sv_PrintLevel(so.i_Level);
    EXPECT_EQ(o_Close(), so.qccz_Expected) << so.i_Level;
  }
}

TEST_F(Trace, LongOutputIsCutAndClosedChannelWritesNothing)
{
  CT_RTF_Out::sv_Output("%s", "nowhere");  // closed: nothing happens
  const std::string o_Long(10000, 'x');
  v_Open();
  CT_RTF_Out::sv_Output("%s", o_Long.c_str());
  CT_RTF_Out::sv_Output("%s", o_Long.substr(0, 8191).c_str());
  EXPECT_EQ(o_Close(), o_Long.substr(0, 8191) + o_Long.substr(0, 8191));
}

TEST_F(Trace, FileGoesToTheTemporaryFolderAndFailuresAreShown)
{
  CT_RTF_Out::sv_Init("rtf.trace");
  EXPECT_EQ(std::filesystem::path(CT_RTF_Out::sqccz_GetPath()), m_o_Folder / "rtf.trace");
  CT_RTF_Out::sv_Output("(%d) ", 7);
  CT_RTF_Out::sv_Exit();
  EXPECT_EQ(so_ReadFile(m_o_Folder / "rtf.trace"), "(7) ");
  EXPECT_TRUE(CT_MessageBox::sao_GetRecords().empty());

  // A file that cannot be made: one box now, one for each later output.
  CT_RTF_Out::sv_Init("missing/rtf.trace");
  CT_RTF_Out::sv_Output("abc");
  const auto ao = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao.size(), 2u);
  EXPECT_EQ(ao[0].o_Text, u"Can't open file '" + std::u16string((m_o_Folder / "missing/rtf.trace").u16string()) + u"'");
  EXPECT_EQ(ao[0].o_Caption, u"");
  EXPECT_EQ(ao[1].o_Text, u"3 -1");

  // A path of 256 characters or more is refused, not cut.
  CT_MessageBox::sv_ClearRecords();
  CT_RTF_Out::sv_Init(std::string(300, 'n').c_str());
  EXPECT_EQ(CT_MessageBox::sao_GetRecords().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(m_o_Folder / std::string(200, 'n')));
}

TEST_F(Trace, DebugLogWritesToTheCurrentOutputAndTheOnesBelow)
{
  CT_Debug::sv_OpenScreen();
  CT_Debug::sv_OpenCreate("debug.log");  // a bare name: the temporary folder
  testing::internal::CaptureStderr();
  CT_Debug::sv_Print(1, "one %d;", 1);  // the file and the debugger below it
  CT_Debug::sv_Print(0, "two;");        // the file only
  CT_Debug::sv_Close();                 // back to the screen opened first
  CT_Debug::sv_Print(5, "three;");      // and the debugger below it, the bottom
  CT_Debug::sv_Close();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "one 1;three;three;");
  EXPECT_EQ(so_ReadFile(m_o_Folder / "debug.log"), "one 1;two;");

  // Appending keeps what is there; a file that cannot be opened falls back to
  // the debugger without leaving an error.
  CT_Debug::sv_OpenAppend("debug.log");
  CT_Debug::sv_Buffer(4);
  CT_Debug::sv_Print(0, "four;");  // cut to the buffer size less one
  CT_Debug::sv_Buffer(1024);
  CT_Debug::sv_Close();
  EXPECT_EQ(so_ReadFile(m_o_Folder / "debug.log"), "one 1;two;fou");
  CT_Debug::sv_OpenCreate((m_o_Folder / "missing/debug.log").c_str());
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  testing::internal::CaptureStderr();
  CT_Debug::sv_Print(0, "five;");
  CT_Debug::sv_Close();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "five;");
}
