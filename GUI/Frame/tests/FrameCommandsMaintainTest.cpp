// Reorganise, import, export and setup of the open TM: the question before
// a large reorganisation, the rebuild beside the TM, busy mode around each
// long operation (the windows served meanwhile), the refusal of an import
// that took nothing, and the setup sheet's caption.
#include "GUI/Frame/tests/FrameCommandsTestSupport.h"

#include "Foundation/Database/Database/FlatDataFile.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "GUI/Shell/BusyFlag.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/Exchange/TMXFile.h"

#include <algorithm>
#include <fstream>

namespace
{
using C = CT_LV_FrameCommands;
using TM = CT_TranslationMemory;

// Calls the function on every notification it hears.
class CT_Spy final : public CT_Forum
{
public:
  explicit CT_Spy(std::function<void(unsigned)> f) : m_f(std::move(f)) {}
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList) override { m_f(n_Code); }

private:
  std::function<void(unsigned)> m_f;
};

class FrameCommandsMaintainTest : public FrameCommandsTest
{
protected:
  // The names in the TM's folder that start with "$QLX".
  std::vector<std::string> ao_Temporary() const
  {
    std::vector<std::string> ao;
    for (const auto& ro : std::filesystem::directory_iterator(m_o_Folder))
      if (ro.path().filename().string().rfind("$QLX", 0) == 0)
        ao.push_back(ro.path().filename().string());
    return ao;
  }
  void v_OpenExclusively()
  {
    m_po_Settings->n_AccessMode = 5;
    ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  }
};

TEST_F(FrameCommandsMaintainTest, ReorganisingAThousandTUsAsksNothingAndBuildsBesideTheTM)
{
  v_MakeTM(sao_Sources(1000));
  v_OpenExclusively();
  ASSERT_EQ(pco_Main()->n_GetTUCount(), 1000u);
  const uint32_t n_Before = pco_Main()->pcso_GetSetup()->n_ReorganisationTime;
  m_o_Clock.v_Advance(60000);
  std::vector<std::string> ao_During;
  bool b_BusyDuring = true;
  CT_Spy o_Spy([&](unsigned) {
    b_BusyDuring = b_BusyDuring && m_po_UI->b_IsBusy();
    if (ao_During.empty())
      ao_During = ao_Temporary();
  });
  pco_Main()->vv_AddListener(&o_Spy);
  ASSERT_TRUE(b_Run(C::sn_Reorganise));
  for (const st_MessageBoxRecord& ro : CT_MessageBox::sao_GetRecords())
    EXPECT_TRUE(ro.b_Beep) << "asked: " << so_Narrow(ro.o_Text);
  EXPECT_FALSE(sb_Pending());
  // The rebuild's file set is made beside the TM.
  ASSERT_FALSE(ao_During.empty());
  for (const std::string& ro : ao_During)
    EXPECT_EQ(ro.substr(0, 13), ao_During[0].substr(0, 13)) << ro;
  EXPECT_TRUE(b_BusyDuring);
  EXPECT_FALSE(m_po_UI->b_IsBusy());
  EXPECT_TRUE(ao_Temporary().empty());
  EXPECT_NE(pco_Main()->pcso_GetSetup()->n_ReorganisationTime, n_Before);
  EXPECT_EQ(pco_Main()->n_GetTUCount(), 1000u);
  EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), TM::si_LevelSuperuser);
}

TEST_F(FrameCommandsMaintainTest, ReorganisingMoreAsksFirstAndNoStops)
{
  v_MakeTM(sao_Sources(1001));
  v_OpenExclusively();
  const uint32_t n_Before = pco_Main()->pcso_GetSetup()->n_ReorganisationTime;
  m_o_Clock.v_Advance(60000);
  CT_MessageBox::sv_QueueAnswers({IDNO});
  ASSERT_TRUE(b_Run(C::sn_Reorganise));
  std::vector<st_MessageBoxRecord> ao;
  for (const st_MessageBoxRecord& ro : CT_MessageBox::sao_GetRecords())
    if (!ro.b_Beep)
      ao.push_back(ro);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(ao[0].o_Text, u"About to reorganise 1001 records. This might take a while.\nDo you want to continue?");
  EXPECT_EQ(ao[0].o_Caption, u" MORVEX Lumivar");
  EXPECT_EQ(ao[0].n_Type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(pco_Main()->pcso_GetSetup()->n_ReorganisationTime, n_Before);
  // Yes goes on.
  CT_MessageBox::sv_QueueAnswers({IDYES});
  ASSERT_TRUE(b_Run(C::sn_Reorganise));
  EXPECT_NE(pco_Main()->pcso_GetSetup()->n_ReorganisationTime, n_Before);
  EXPECT_EQ(pco_Main()->n_GetTUCount(), 1001u);
  EXPECT_TRUE(ao_Temporary().empty());
}

// An import in which no unit could be taken (pairs read as TM-WIN find no
// unit; lines of the wrong number of columns are all invalid) is refused as
// the failure it is, never told as a success; the same pairs read as pairs
// come in.
TEST_F(FrameCommandsMaintainTest, AnImportThatTakesNoUnitIsRefused)
{
  v_MakeTM();
  v_OpenExclusively();
  const std::string o_Pairs = o_Path("pairs.txt");
  std::ofstream(o_Pairs) << "The dog barks.\tDer Hund bellt.\nThe bird sings.\tDer Vogel singt.\n";
  const std::string o_Columns = o_Path("columns.tsv");
  std::ofstream(o_Columns) << "one\ttwo\tthree\tfour\nfive\n";
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_File;
    int i_Format;
    const char* qccz_Refusal;  // null: the units come in
    unsigned n_TUs;
  };
  const st_Case aso_Cases[] = {
    {"pairs read as TM-WIN", o_Pairs, es_FormatTMWIN,
     "1:Nothing imported: pairs.txt holds no translation unit of the chosen type.", 1},
    {"no line of two or three columns", o_Columns, es_FormatTSV,
     "1:Nothing imported: none of the 2 translation units read could be used.", 1},
    {"pairs read as pairs", o_Pairs, es_FormatTSV, nullptr, 3},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    m_o_Status.ao_Calls.clear();
    m_po_Commands->f_Import = [&](st_TMExchangeSettings* pso) {
      pso->o_File = CT_WinFile(rso.o_File.c_str());
      pso->i_Format = rso.i_Format;
      return true;
    };
    ASSERT_TRUE(b_Run(C::sn_Import));
    EXPECT_FALSE(sb_Pending());
    EXPECT_EQ(pco_Main()->n_GetTUCount(), rso.n_TUs);
    if (rso.qccz_Refusal != nullptr)
    {
      ASSERT_FALSE(m_o_Status.ao_Calls.empty());
      EXPECT_EQ(m_o_Status.ao_Calls.back(), rso.qccz_Refusal);
    }
    else
      for (const std::string& ro : m_o_Status.ao_Calls)
        EXPECT_EQ(ro.find("Nothing imported"), std::string::npos) << ro;
  }
}

TEST_F(FrameCommandsMaintainTest, ImportRunsInBusyModeAndKeepsTheChoicesInTheSettings)
{
  v_MakeTM();
  v_OpenExclusively();
  const std::string o_File = o_Path("pairs.txt");
  std::ofstream(o_File) << "The dog barks.\tDer Hund bellt.\nThe bird sings.\tDer Vogel singt.\n";
  m_po_Settings->n_ImportUpdateMode = 2;
  st_TMExchangeSettings so_Seen;
  m_po_Commands->f_Import = [&](st_TMExchangeSettings* pso) {
    so_Seen.i_ExistingTUMode = pso->i_ExistingTUMode;
    so_Seen.o_UserName = pso->o_UserName;
    so_Seen.i_Format = pso->i_Format;
    pso->o_File = CT_WinFile(o_File.c_str());
    pso->i_Format = es_FormatTSV;
    pso->i_ExistingTUMode = 3;
    return true;
  };
  ASSERT_TRUE(b_Run(C::sn_Import));
  EXPECT_EQ(so_Seen.i_ExistingTUMode, 2);
  EXPECT_EQ(so_Seen.o_UserName.o_GetText(), u"ANNA");
  EXPECT_EQ(so_Seen.i_Format, es_FormatNone);
  EXPECT_EQ(m_po_Settings->n_ImportUpdateMode, 3u);
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(pco_Main()->n_GetTUCount(), 3u);
  EXPECT_GT(m_po_Commands->po_Probe->n_Heard, 0u);
  EXPECT_TRUE(m_po_Commands->po_Probe->ao_NotBusy.empty());
  EXPECT_FALSE(m_po_UI->b_IsBusy());
}

// A long import serves the windows as it goes: a message posted before it
// is handled and a window painted before the import ends, the progress is
// told, and the word-processor link is refused meanwhile; keys and clicks
// to the windows are dropped, so none reaches a pane that would search the
// TM being written. The engine's pump is gone after.
TEST_F(FrameCommandsMaintainTest, ALongImportKeepsTheWindowsServedAndTheLinkBusy)
{
  v_MakeTM();
  v_OpenExclusively();
  const std::string o_File = o_Path("pairs.txt");
  {
    std::ofstream o_Out(o_File);
    for (unsigned n = 0; n < 400; ++n)
      o_Out << "Sentence number " << n << " of the file.\tSatz Nummer " << n << " der Datei.\n";
  }
  CT_LV_BusyFlag o_Link;
  CT_LV_Globals::spco_GetGlobals()->v_SetBusyFlag(&o_Link);
  CT_MessageLog o_Log(u"QlxImportServed");
  const HWND h_Window = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
  CT_Win32TestApp::sv_PumpUntilIdle();
  o_Log.v_Clear();
  const auto b_Served = [&] {
    const std::vector<UINT> an = o_Log.an_Numbers(h_Window);
    return std::find(an.begin(), an.end(), static_cast<UINT>(WM_USER)) != an.end();
  };
  unsigned n_Progress = 0;
  bool b_ServedDuring = false, b_LinkBusy = true;
  CT_Spy o_Spy([&](unsigned n_Code) {
    if (n_Code != CT_MatrixDatabase::sn_NotifyImportProgress)
      return;
    ++n_Progress;
    b_ServedDuring = b_ServedDuring || b_Served();
    b_LinkBusy = b_LinkBusy && o_Link.b_IsBusy();
  });
  pco_Main()->vv_AddListener(&o_Spy);
  m_po_Commands->f_Import = [&](st_TMExchangeSettings* pso) {
    pso->o_File = CT_WinFile(o_File.c_str());
    pso->i_Format = es_FormatTSV;
    PostMessageW(h_Window, WM_USER, 0, 0);
    PostMessageW(h_Window, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(h_Window, WM_CHAR, 'a', 1);
    PostMessageW(h_Window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PostMessageW(h_Window, WM_LBUTTONUP, 0, 0);
    InvalidateRect(h_Window, nullptr, FALSE);
    return true;
  };
  ASSERT_TRUE(b_Run(C::sn_Import));
  const std::vector<UINT> an_Heard = o_Log.an_Numbers(h_Window);
  EXPECT_NE(std::find(an_Heard.begin(), an_Heard.end(), static_cast<UINT>(WM_PAINT)), an_Heard.end());
  for (const UINT n_Input : {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP})
    EXPECT_EQ(std::find(an_Heard.begin(), an_Heard.end(), n_Input), an_Heard.end()) << n_Input;
  CT_LV_Globals::spco_GetGlobals()->v_SetBusyFlag(nullptr);
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(pco_Main()->n_GetTUCount(), 401u);
  EXPECT_GE(n_Progress, 8u);
  EXPECT_TRUE(b_ServedDuring);
  EXPECT_TRUE(b_LinkBusy);
  EXPECT_FALSE(o_Link.b_IsBusy());
  // No pump is left behind: a message posted now waits through another
  // engine loop.
  o_Log.v_Clear();
  PostMessageW(h_Window, WM_USER, 0, 0);
  CT_MatrixDatabase::sv_PumpMessages();
  EXPECT_FALSE(b_Served());
  CT_Win32TestApp::sv_PumpUntilIdle();
  DestroyWindow(h_Window);
}

TEST_F(FrameCommandsMaintainTest, ExportRunsInBusyModeIntoTheChosenFile)
{
  v_MakeTM({"The cat sleeps.", "The dog barks."});
  v_OpenExclusively();
  const std::string o_File = o_Path("out.tmx");
  m_po_Commands->f_Export = [&](TM* pco_TM, std::unique_ptr<CT_TMFile>* ppo) {
    const CT_WinFile o_Name(o_File.c_str());
    CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
    ppo->reset(new CT_TMXFile(&o_Database, pco_TM, nullptr));
    return true;
  };
  ASSERT_TRUE(b_Run(C::sn_Export));
  EXPECT_FALSE(sb_Pending());
  const std::string o_Bytes = so_ReadFile(o_File);
  EXPECT_NE(o_Bytes.find("The dog barks."), std::string::npos);
  EXPECT_GT(m_po_Commands->po_Probe->n_Heard, 0u);
  EXPECT_TRUE(m_po_Commands->po_Probe->ao_NotBusy.empty());
  EXPECT_FALSE(m_po_UI->b_IsBusy());
  // Cancel exports nothing.
  std::filesystem::remove(o_File);
  m_po_Commands->f_Export = nullptr;
  ASSERT_TRUE(b_Run(C::sn_Export));
  EXPECT_FALSE(std::filesystem::exists(o_File));
}

TEST_F(FrameCommandsMaintainTest, SetupShowsTheTMsPathInItsCaption)
{
  v_MakeTM();
  v_OpenExclusively();
  ASSERT_TRUE(b_Run(C::sn_Setup));
  CT_UString o_Short;
  CT_FileSystem::sv_MakeDisplayString(&o_Short, CT_UString(CT_WinFile::so_FromUtf8(o_Path("tm.tmq"))), 64);
  EXPECT_EQ(m_po_Commands->o_SetupCaption, u"Setup " + std::u16string(o_Short.o_GetText()));
}
}  // namespace
