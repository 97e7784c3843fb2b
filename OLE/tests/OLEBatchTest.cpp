// The TM object's batch methods: the Analyse dialog run unattended on a job
// file writes its log and CSV; a second client's Close while the dialog
// holds the link busy is refused and the run completes; the tools without
// a dialog runner raise 50004; a job file that fails reaches the client.
#include "OLETestSupport.h"

#include "Dialogs/JobFile.h"

#include "Platform/Basis/Services/MessageBox.h"

#include <filesystem>

namespace
{
std::string so_AnalyseData(const std::string& o_Name)
{
  return std::string(QUELIX_BATCH_TEST_DATA) + "/analyse/" + o_Name;
}
}  // namespace

class OLEBatch : public OLEFixture
{
protected:
  void SetUp() override
  {
    OLEFixture::SetUp();
    // The analysis tests' TM in place of the fixture's.
    v_CloseTM();
    {
      const CT_WinFile o_Name(o_Path("analyse").c_str());
      const CT_UString o_User(u"anna");
      CT_TranslationMemory o_TM(&o_Name, &o_User);
      tm_test::sv_CreateEnglishTM(&o_TM);
      st_TMExchangeSettings so;
      so.i_Format = es_FormatTMX;
      so.o_File = CT_WinFile(so_AnalyseData("analyse-tm.tmx").c_str());
      o_TM.v_Import(&so);
      ASSERT_EQ(sn_OLEPendingError(), 0u);
    }
    ASSERT_TRUE(b_OpenTM(o_Path("analyse"), nullptr));
    m_pco_App = new CT_LV_OLEApplication(false);
    const st_Answer so_TM = so_Call(m_pco_App, u"TranslationMemory");
    m_pco_TM = so_TM.o_Result.pco_Dispatch();
    m_pco_TM->n_AddRef();
    CT_MessageBox::sv_ClearRecords();
  }
  void TearDown() override
  {
    m_pco_TM->n_Release();
    m_pco_App->n_Release();
    OLEFixture::TearDown();
  }

  std::string o_Job(const std::vector<std::string>& ao_Documents) const
  {
    std::string o = "[Analyze]\nTasks=1\nLogFile=" + o_Path("run.log") +
                    "\n[Task1]\nTask=Analyze\nFiles=" + std::to_string(ao_Documents.size()) + "\n";
    for (size_t n = 0; n < ao_Documents.size(); ++n)
      o += "File" + std::to_string(n + 1) + "=" + ao_Documents[n] + "\n";
    return o;
  }

  CT_AutoObject* m_pco_App = nullptr;
  CT_AutoObject* m_pco_TM = nullptr;
};

TEST_F(OLEBatch, AnalyzeFilesRunsTheJobAndASecondClientsCloseIsRefusedMeanwhile)
{
  sv_WriteFile(o_Path("job.ini"), o_Job({so_AnalyseData("golden-a.rtf"), so_AnalyseData("golden-b.rtf")}));
  // The second client's call arrives through the message loop while the
  // dialog runs.
  CT_Ref o_Second(so_Call(m_pco_App, u"TranslationMemory"));
  st_Answer so_Close;
  bool b_Busy = false;
  pf_OnRunCall = [&] {
    b_Busy = m_po_DDE->pco_GetBusyFlag()->b_IsBusy();
    so_Close = so_Call(o_Second.get(), u"Close");
  };
  PostMessage(m_h_Main, sn_RunCall, 0, 0);
  EXPECT_EQ(so_Call(m_pco_TM, u"AnalyzeFiles", {so_Text(o_Path("job.ini"))}).o_Raised(), "ok");
  EXPECT_TRUE(b_Busy);
  EXPECT_EQ(so_Close.o_Raised(), "6043 1006043 Previous request not yet finished.");
  EXPECT_NE(pco_TM(), nullptr) << "the TM the job read stays open";
  EXPECT_FALSE(m_po_DDE->pco_GetBusyFlag()->b_IsBusy());
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  const std::string o_Csv = so_ReadFile(o_Path("run.csv"));
  for (const char* qccz : {"golden-a.rtf", "golden-b.rtf"})
  {
    EXPECT_NE(o_Log.find(qccz), std::string::npos) << qccz;
    EXPECT_NE(o_Csv.find(qccz), std::string::npos) << qccz;
  }
  EXPECT_NE(o_Log.find("Repetitions"), std::string::npos);
  for (const st_MessageBoxRecord& rso : CT_MessageBox::sao_GetRecords())
    if (!rso.b_Beep)
      ADD_FAILURE() << "asked: " << CT_WinFile::so_ToUtf8(rso.o_Text);
  // Once the run is over the second client may close.
  EXPECT_EQ(so_Call(o_Second.get(), u"Close").o_Raised(), "ok");
  EXPECT_EQ(pco_TM(), nullptr);
}

TEST_F(OLEBatch, AFailingJobReachesTheClient)
{
  // A job file that names no documents is invalid.
  sv_WriteFile(o_Path("job.ini"), "[Analyze]\nTasks=1\n[Task1]\nTask=Analyze\nFiles=0\n");
  const st_Answer so = so_Call(m_pco_TM, u"AnalyzeFiles", {so_Text(o_Path("job.ini"))});
  EXPECT_EQ(so.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(so.o_Exception.i_Code, 50100);
  EXPECT_EQ(so.o_Exception.n_HelpContext, 1050100u);
  EXPECT_FALSE(m_po_DDE->pco_GetBusyFlag()->b_IsBusy());
}

// Each tool method runs its own tool on the job file, and a tool's failure
// reaches the client as its exception.
TEST_F(OLEBatch, EachMethodRunsItsToolAndRaisesItsFailure)
{
  sv_WriteFile(o_Path("job.ini"), "[Cleanup]\n");
  std::vector<std::string> ao_Runs;
  auto& rapf = CT_LV_OLEApplication::sro_GetFrame().apf_RunTool;
  for (unsigned n = 1; n < rapf.size(); ++n)
    rapf[n] = [&ao_Runs, n](const CT_JobFile& ro_JobFile) -> intptr_t {
      ao_Runs.push_back(std::to_string(n) + " " + CT_WinFile::so_ToUtf8(ro_JobFile.o_GetPath()));
      if (n == 3)
        CT_ErrorManager::spco_ErrorManager->v_SetError(50102, u"the tool failed");
      return n == 3 ? 0 : 1;
    };
  EXPECT_EQ(so_Call(m_pco_TM, u"CleanupFiles", {so_Text(o_Path("job.ini"))}).o_Raised(), "ok");
  EXPECT_EQ(so_Call(m_pco_TM, u"TranslateFiles", {so_Text(o_Path("job.ini"))}).o_Raised(), "ok");
  EXPECT_EQ(so_Call(m_pco_TM, u"TrademarkCheckFiles", {so_Text(o_Path("job.ini"))}).o_Raised(),
            "50102 1050102 the tool failed");
  EXPECT_EQ(ao_Runs,
            (std::vector<std::string>{"1 " + o_Path("job.ini"), "2 " + o_Path("job.ini"), "3 " + o_Path("job.ini")}));
}
