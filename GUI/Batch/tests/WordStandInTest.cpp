// The word-processor road with the real stand-in: the WinWord program
// serving "WinWord"/"System" and converting with LibreOffice. Documents made
// by LibreOffice (data/word, from letter.fodt) go to RTF, are walked, and go
// back into their own format. Skipped where soffice is not installed.
#include "BatchTestSupport.h"

#include "StandIns/Testing/WinWordProcess.h"

#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/Settings/Registry.h"

#include <cstdlib>
#include <fstream>

namespace
{
const std::string so_Data = std::string(QUELIX_BATCH_TEST_DATA) + "/word/";

class WordStandIn : public BatchFixture
{
protected:
  void SetUp() override
  {
    if (!sb_HaveOffice())
      GTEST_SKIP() << "soffice is not installed (Debian: libreoffice-writer-nogui)";
    BatchFixture::SetUp();
    // The stand-in finds Quelix.INI where the job writes it, and the link
    // endpoints in a folder of the test's own.
    m_o_Env.v_Set("XDG_CONFIG_HOME", o_Path("xdg"));
    m_o_Env.v_Set("XDG_RUNTIME_DIR", o_Path("runtime"));
    std::filesystem::create_directories(o_Path("xdg/MORVEX/Quelix"));
    std::filesystem::create_directories(o_Path("runtime"));
    CT_Registry::sv_SetConfigFolder(o_Path("xdg/MORVEX/Quelix").c_str());
  }
  void TearDown() override
  {
    if (IsSkipped())
      return;
    v_Stop();
    m_o_Env.v_Restore();
    BatchFixture::TearDown();
  }

  // Starts the stand-in and waits until it listens.
  void v_Start(const std::vector<std::string>& ao_Switches = {}) { m_o_Word.v_Start(QUELIX_WINWORD, ao_Switches); }
  void v_Stop()
  {
    const int i_Status = m_o_Word.si_Stop();
    EXPECT_TRUE(i_Status == -1 || (WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0))
      << "the stand-in ends cleanly on SIGTERM";
  }

  std::string o_Run(unsigned n_Mode, const std::vector<std::string>& ao_Names)
  {
    auto po = po_Job(n_Mode);
    for (const std::string& o_Name : ao_Names)
      po->v_Add(o_Path(o_Name));
    po->v_SetLogFile(CT_UString(o_Path16("run.log")));
    po->v_ProcessFiles("Convert", false);
    EXPECT_EQ(sn_PendingError(), 0u);
    return so_ReadFile(o_Path("run.csv"));
  }

  CT_WinWordProcess m_o_Word;
  CT_EnvironmentGuard m_o_Env;
};

TEST_F(WordStandIn, DocumentsComeBackInTheirOwnFormatWithTheirText)
{
  v_Start();
  struct st_Case
  {
    const char* qccz_Source;
    const char* qccz_Name;
    std::string o_Magic;  // how the format starts
  } ao_Cases[] = {
    {"letter.docx", "letter.docx", "PK\x03\x04"},
    {"letter.doc", "letter.doc", "\xD0\xCF\x11\xE0"},
    {"letter.odt", "letter.odt", "PK\x03\x04"},
    {"letter.docx", "Письмо.docx", "PK\x03\x04"},
  };
  std::vector<std::string> ao_Names;
  for (const st_Case& so : ao_Cases)
  {
    std::filesystem::copy_file(so_Data + so.qccz_Source, o_Path(so.qccz_Name));
    ao_Names.emplace_back(so.qccz_Name);
  }
  const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeCleanUp, ao_Names);
  EXPECT_TRUE(ao_Temporaries().empty());
  for (const st_Case& so : ao_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    // Walked: three paragraphs, four sentences.
    EXPECT_NE(o_Csv.find(o_Path(so.qccz_Name) + ";3;4"), std::string::npos) << o_Csv;
    EXPECT_EQ(so_ReadFile(o_Path(so.qccz_Name)).rfind(so.o_Magic, 0), 0u);
    // LibreOffice opens the result and finds the same text.
    CT_LV_FileConversion o_Conversion;
    const std::string o_Rtf = o_Path(std::string(so.qccz_Name) + ".check.rtf");
    o_Conversion.v_ConvertWithWord(CT_UString(CT_WinFile::so_FromUtf8(o_Path(so.qccz_Name))),
                                   CT_UString(CT_WinFile::so_FromUtf8(o_Rtf)));
    ASSERT_EQ(sn_PendingError(), 0u);
    const std::string o_Text = so_ReadFile(o_Rtf);
    for (const char* qccz : {"The harvest was early this year.", "Every farmer in the valley agreed.",
                             "Prices rose in the autumn.", "\\u1059"})
      EXPECT_NE(o_Text.find(qccz), std::string::npos) << qccz;
  }
}

TEST_F(WordStandIn, BothCommandFormsConvert)
{
  v_Start();
  std::filesystem::copy_file(so_Data + "letter.docx", o_Path("a.docx"));
  for (int b_Localized : {0, 1})
  {
    m_po_Settings->v_SetLocalizedWordBasic(b_Localized);
    EXPECT_NE(o_Run(CT_LV_FileProcessing::es_ModeAnalyse, {"a.docx"}).find(o_Path("a.docx") + ";3;4"),
              std::string::npos)
      << b_Localized;
  }
  EXPECT_EQ(so_ReadFile(o_Path("a.docx")), so_ReadFile(so_Data + "letter.docx"));
}

// Whether the job holds its TM when each conversion starts.
class HoldAtConversion final : public CT_Forum
{
public:
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList) override
  {
    if (n_Code == CT_LV_FileConversion::sn_NotifyConversionStart)
      ab_Held.push_back(dynamic_cast<CT_LV_FileProcessing*>(pco_Speaker)->rco_GetTMHold().b_IsHeld());
  }
  unsigned vn_Listen(CT_Forum*, unsigned, CT_ArgList) override { return 0; }
  std::vector<bool> ab_Held;
};

// The analysis holds its TM from document to document, but not through a
// document's conversion, which may take long while a writer waits: the
// first unit of the converted document takes the TM again.
TEST_F(WordStandIn, AnalysisHoldsNoTMThroughAConversion)
{
  v_Start();
  sv_WriteFile(o_Path("first.rtf"), so_Document({"The printer is ready.", "The scanner is ready."}));
  std::filesystem::copy_file(so_Data + "letter.docx", o_Path("a.docx"));
  HoldAtConversion o_Listener;
  auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse);
  po->vv_AddListener(&o_Listener);
  for (const char* qccz : {"first.rtf", "a.docx"})
    po->v_Add(o_Path(qccz));
  po->v_SetLogFile(CT_UString(o_Path16("run.log")));
  po->v_ProcessFiles("Analyse", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(o_Listener.ab_Held, std::vector<bool>{false});
  EXPECT_EQ(po->rco_GetTMHold().n_GetTakes(), 2u);
  EXPECT_NE(so_ReadFile(o_Path("run.csv")).find(o_Path("a.docx") + ";3;4"), std::string::npos);
  po->vv_RemoveListener(&o_Listener);
}

TEST_F(WordStandIn, RefusalsAndFailuresSkipTheDocument)
{
  // A file LibreOffice reads, with an extension no filter writes: to RTF
  // works, back fails.
  sv_WriteFile(o_Path("notes.xyz"), "Plain notes. Nothing else.");
  v_Start();
  const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeCleanUp, {"notes.xyz"});
  EXPECT_NE(o_Csv.find(o_Path("notes.xyz") + ";File skipped;WinWord didn't perform RTF conversion. Check Quelix.dot!"),
            std::string::npos)
    << o_Csv;
  EXPECT_EQ(so_ReadFile(o_Path("notes.xyz")), "Plain notes. Nothing else.");
  EXPECT_TRUE(ao_Temporaries().empty());
  v_Stop();

  // A stand-in without the office refuses as a machine without the word
  // processor does.
  v_Start({"--no-office"});
  EXPECT_NE(o_Run(CT_LV_FileProcessing::es_ModeCleanUp, {"notes.xyz"})
              .find(o_Path("notes.xyz") + ";File skipped;WinWord not loaded"),
            std::string::npos);
}
TEST_F(WordStandIn, TheRegisteredStandInIsStartedOnFirstNeed)
{
  std::filesystem::copy_file(so_Data + "letter.docx", o_Path("a.docx"));
  const auto b_Registered = [] {
    HKEY h_Key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, qlx_link::sqccz_ServicesKey, 0, KEY_ALL_ACCESS, &h_Key) != 0)
      return false;
    const bool b = RegQueryValueExA(h_Key, "WinWord", nullptr, nullptr, nullptr, nullptr) == 0;
    RegCloseKey(h_Key);
    return b;
  };
  CT_LV_FileConversion::sv_RegisterWordProcessor(std::filesystem::path(QUELIX_WINWORD).parent_path().string());
  EXPECT_TRUE(b_Registered());
  EXPECT_NE(o_Run(CT_LV_FileProcessing::es_ModeAnalyse, {"a.docx"}).find(o_Path("a.docx") + ";3;4"), std::string::npos);

  // The program started by the client ends when asked, as the word
  // processor does.
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("WinWord", "System");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(o_Client.b_DDEExecute(h, "[FileExit]", 5000));
  o_Client.v_DDETerminate(h);

  // A folder without the program changes nothing; without LibreOffice the
  // stand-in is not registered, and nobody converts.
  CT_LV_FileConversion::sv_RegisterWordProcessor(o_Path("nowhere"));
  EXPECT_TRUE(b_Registered());
  const std::string o_OldPath = std::getenv("PATH");
  setenv("PATH", o_Path("nowhere").c_str(), 1);
  CT_LV_FileConversion::sv_RegisterWordProcessor(std::filesystem::path(QUELIX_WINWORD).parent_path().string());
  setenv("PATH", o_OldPath.c_str(), 1);
  EXPECT_FALSE(b_Registered());
  bool b_Gone = false;
  for (int n = 0; n < 100 && !b_Gone; ++n)
  {
    CT_DDEConversation* h_Again = o_Client.h_DDEInitiate("WinWord", "System");
    b_Gone = h_Again == nullptr;
    o_Client.v_DDETerminate(h_Again);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    if (!b_Gone)
      usleep(100000);
  }
  EXPECT_TRUE(b_Gone);
  EXPECT_NE(o_Run(CT_LV_FileProcessing::es_ModeAnalyse, {"a.docx"}).find(";File skipped;WinWord not loaded"),
            std::string::npos);
}
}  // namespace
