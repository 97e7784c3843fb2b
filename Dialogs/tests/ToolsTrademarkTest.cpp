// The Trademark check dialog against the terminology stand-in served in
// this process: the index lists with 0, 1 and 3 indexes, the index numbers
// a start hands to the job, the terminology program stopped (interactive
// and unattended), the job file's index names, and a run on a document.
#include "Dialogs/ToolsTrademark.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/ToolsTestSupport.h"

#include "GUI/Batch/TrademarkCheck.h"
#include "GUI/Shell/LVGlobals.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "StandIns/Glossary/GlossaryTerminology.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace tools_test;
using D = CT_DialogTrademarkCheck;
using CT_Trademark = CT_Scripted<CT_DialogTrademarkCheck>;
// The DDE client's error when nobody serves the service.
constexpr uint32_t sn_NotServed = 29000;

// A glossary with the named indexes, one entry each; index 1 holds the
// trademark "LibreOffice" (no approved wording), index 2 "Debian".
std::string so_Glossary(const std::vector<std::string>& ao_Names)
{
  std::string o;
  for (size_t n = 0; n < ao_Names.size(); ++n)
    o += "#index " + std::to_string(n + 1) + " " + ao_Names[n] + "\n";
  const char* const saqccz_Entries[] = {"LibreOffice\t\t1\t1\tTDF", "Debian\t\t1\t1\t", "Third\tdrei\t1\t1\t"};
  for (size_t n = 0; n < ao_Names.size(); ++n)
    o += std::to_string(n + 1) + "\t" + saqccz_Entries[std::min<size_t>(n, 2)] + "\n";
  return o;
}

class TrademarkDialog : public ToolsFixture
{
protected:
  void SetUp() override
  {
    ToolsFixture::SetUp();
    m_o_Runtime.emplace(o_Path("run"));
  }
  void TearDown() override
  {
    m_o_Terms.v_Stop();
    m_o_Runtime.reset();
    ToolsFixture::TearDown();
  }
  // The terminology program over the indexes (b_Running false: stopped)
  // and the link to it.
  void v_Terminology(const std::vector<std::string>& ao_Names, bool b_Running = true)
  {
    m_o_Terms.v_Stop();
    ASSERT_TRUE(m_o_Terms.ro_GetGlossary().b_Read(so_Glossary(ao_Names), nullptr));
    m_o_Terms.v_Serve(b_Running);
    m_pco_Link = m_o_Terms.pco_MakeLink(0x401, 70, 20);
    ASSERT_EQ(sn_PendingError(), 0u);
  }
  INT_PTR i_Run(const std::function<void(CT_Trademark&)>& f_Script)
  {
    CT_Trademark o_Dialog(f_Script, nullptr, nullptr, m_po_Error.get(), &m_o_Set, m_pco_Link, nullptr);
    return o_Dialog.b_Dialog();
  }
  INT_PTR i_RunJob(const std::string& o_Text)
  {
    sv_WriteFile(o_Path("job.ini"), o_Text);
    const CT_JobFile o_File(o_Path16("job.ini"));
    CT_DialogTrademarkCheck o_Dialog(nullptr, nullptr, m_po_Error.get(), &m_o_Set, m_pco_Link, &o_File);
    return o_Dialog.b_Dialog();
  }
  static std::vector<std::u16string> sao_Entries(const CT_Trademark& ro, unsigned n_List)
  {
    std::vector<std::u16string> ao;
    const LRESULT i_Count = ro.n_Send(static_cast<int>(n_List), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < i_Count; ++i)
    {
      std::u16string o(64, u'\0');
      const LRESULT i_Length =
        ro.n_Send(static_cast<int>(n_List), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(o.data()));
      o.resize(static_cast<size_t>(i_Length));
      ao.push_back(o);
    }
    return ao;
  }
  std::string o_Document()
  {
    const std::string o = o_Path("install.rtf");
    sv_WriteFile(o, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0 Install LibreOffice on Debian "
                    "before the course starts.\\par}\n");
    return o;
  }

  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
  CT_GlossaryTerminology m_o_Terms;
  CT_GlossariaInterface* m_pco_Link = nullptr;
};

TEST_F(TrademarkDialog, LayoutAndPicture)
{
  v_Terminology({"Trademarks", "Approved"});
  i_Run([&](CT_Trademark& ro) {
    sv_CheckLayout(ro.h_GetWindow(), "TrademarkChecker");
    std::u16string o_Caption(64, u'\0');
    o_Caption.resize(static_cast<size_t>(GetWindowTextW(ro.h_GetWindow(), o_Caption.data(), 64)));
    EXPECT_EQ(o_Caption, u"Trademark Checker (English)");
    EXPECT_EQ(IsDlgButtonChecked(ro.h_GetWindow(), D::sn_PerFile), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(ro.h_GetWindow(), D::sn_PerJob), BST_CHECKED);
    EXPECT_EQ(ro.o_Text(D::sn_FirstCount + 3), u"0");
    // Help shows the dialog's own topic and leaves the dialog open.
    static std::vector<unsigned> san_Topics;
    san_Topics.clear();
    CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
    const std::string o_HelpFile = pco_Globals->qccz_GetHelpFilePath();
    pco_Globals->v_SetHelp(o_HelpFile.c_str(), [](unsigned n_Topic) { san_Topics.push_back(n_Topic); });
    EXPECT_FALSE(ro.b_Press(CT_DialogTools::sn_Help));
    pco_Globals->v_SetHelp(o_HelpFile.c_str(), nullptr);
    EXPECT_EQ(san_Topics, std::vector<unsigned>{D::sn_HelpContext});
    SetDlgItemTextW(ro.h_GetWindow(), CT_DialogTools::sn_LogFile, u"/home/ann/jobs/tm.log");
    sv_CompareWithGolden(ro.h_GetWindow(), "trademark-checker");
  });
}

// Both lists hold every index; the trademark list selects the first, the
// approved-words list the second; the job gets 1-based numbers, 0 for no
// selection.
TEST_F(TrademarkDialog, IndexListsWithZeroOneAndThreeIndexes)
{
  struct st_Case
  {
    std::vector<std::string> ao_Names;
    std::vector<std::u16string> ao_Listed;
    int i_Trademarks, i_Approved;
  };
  const st_Case aso_Cases[] = {
    {{}, {}, 0, 0},
    {{"Trademarks"}, {u"Trademarks"}, 1, 0},
    {{"Trademarks", "Approved", "Names 2003"}, {u"Trademarks", u"Approved", u"Names 2003"}, 1, 2},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.ao_Names.size());
    v_Terminology(rso.ao_Names);
    i_Run([&](CT_Trademark& ro) {
      EXPECT_EQ(sn_PendingError(), 0u);
      EXPECT_EQ(sao_Entries(ro, D::sn_Trademarks), rso.ao_Listed);
      EXPECT_EQ(sao_Entries(ro, D::sn_ApprovedWords), rso.ao_Listed);
      EXPECT_EQ(ro.i_SelectedIndex(D::sn_Trademarks), rso.i_Trademarks);
      EXPECT_EQ(ro.i_SelectedIndex(D::sn_ApprovedWords), rso.i_Approved);
    });
  }
}

// Interactive: the error for 8 seconds, empty lists, the dialog stays.
// Unattended: the dialog ends at once with 0, the error pending.
TEST_F(TrademarkDialog, TheTerminologyProgramStopped)
{
  v_Terminology({"Trademarks", "Approved"}, false);
  EXPECT_EQ(i_Run([&](CT_Trademark& ro) {
              EXPECT_TRUE(IsWindowVisible(ro.h_GetWindow()));
              EXPECT_TRUE(sao_Entries(ro, D::sn_Trademarks).empty());
              EXPECT_EQ(ro.i_SelectedIndex(D::sn_Trademarks), 0);
              EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
              EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), sn_NotServed);
            }),
            77);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();

  const auto o_Start = std::chrono::steady_clock::now();
  EXPECT_EQ(
    i_RunJob("[Trademark Check]\nFiles=1\nFile1=" + o_Document() + "\nTrademarks=Trademarks\nApprovedWords=Approved\n"),
    0);
  EXPECT_LT(std::chrono::steady_clock::now() - o_Start, std::chrono::seconds(5));
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
  EXPECT_EQ(sn_TakeError(), sn_NotServed);
  sv_ExpectNoQuestions();
}

// Index names are matched whole and case-blind: "trademarks" is not
// "Trademarks 2003"; an unknown name makes the file invalid.
TEST_F(TrademarkDialog, JobFileIndexNames)
{
  v_Terminology({"Trademarks 2003", "Trademarks", "Approved"});
  const std::string o_Head = "[Trademark Check]\nFiles=1\nFile1=" + o_Document() + "\n";
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_Keys;
    INT_PTR i_Result;
    uint32_t n_Error;
  };
  const st_Case aso_Cases[] = {
    {"whole names, any case", "Trademarks=trademarks\nApprovedWords=APPROVED\nPerFile=0\n", 1, 0},
    {"a prefix is no name", "Trademarks=Trade\nApprovedWords=Approved\n", 0, 50100},
    {"the approved words missing", "Trademarks=Trademarks\n", 0, 50100},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    EXPECT_EQ(i_RunJob(o_Head + rso.o_Keys + "LogFile=" + o_Path("run.log") + "\n"), rso.i_Result);
    EXPECT_EQ(sn_TakeError(), rso.n_Error);
  }
  // The first run (trademarks index 2, per job only) listed the trademark.
  EXPECT_NE(so_ReadFile(o_Path("run.tm")).find("LibreOffice"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(o_Path("install.tm")));
  sv_ExpectNoQuestions();
}

// An interactive run with the default choices: the trademark counted, the
// per-document and per-job lists written.
TEST_F(TrademarkDialog, ARunCountsTheTrademark)
{
  v_Terminology({"Trademarks", "Approved"});
  const std::string o_File = o_Document();
  i_Run([&](CT_Trademark& ro) {
    SetDlgItemTextW(ro.h_GetWindow(), CT_DialogTools::sn_LogFile, o_Path16("run.log").c_str());
    ro.b_AddDocument(so_U(o_File));
    EnableWindow(ro.h(CT_DialogTools::sn_Start), TRUE);
    ro.b_Press(CT_DialogTools::sn_Start);
    EXPECT_EQ(sn_TakeError(), 0u);
    EXPECT_EQ(ro.o_Text(D::sn_FirstCount + 2), u"1");
    EXPECT_NE(ro.o_Text(D::sn_FirstCount + 3), u"0");
  });
  EXPECT_NE(so_ReadFile(o_Path("run.tm")).find("LibreOffice"), std::string::npos);
  EXPECT_NE(so_ReadFile(o_Path("install.tm")).find("LibreOffice"), std::string::npos);
  EXPECT_EQ(so_ReadFile(o_Path("run.ptl")).find("Debian"), std::string::npos);
}
}  // namespace
