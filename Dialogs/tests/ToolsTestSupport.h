// Shared by the batch tool dialogs' tests: the window-layer application,
// a private settings folder, settings at their defaults in the component
// registry, an error reporter, a set of open TMs with a new TM as its main
// TM (English (US) -> German (Germany), as "anna"), and the word-processor
// link's busy flag.
#pragma once

#include "Dialogs/tests/EditTUTestSupport.h"

#include "GUI/Shell/BusyFlag.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Testing/TestDrop.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TMOptions.h"
#include "TranslationMemory/tests/EnglishTM.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <initializer_list>
#include <memory>
#include <string>

// The documents and the TM (eight TUs) of the analysis tests.
inline std::string so_AnalyseData(const std::string& o_Name)
{
  return std::string(QUELIX_SOURCE_DIR) + "/GUI/Batch/tests/data/analyse/" + o_Name;
}

inline uint32_t sn_PendingError()
{
  const CT_ErrorManager* pcco = CT_ErrorManager::spco_ErrorManager;
  return pcco->b_IsPending() ? pcco->n_GetErrorCode() : 0;
}

// The settings store in the folder (empty: the user's own again); in a file
// of its own, as the store's header and the window layer's cannot meet.
void sv_UseSettingsFolder(const std::string& o_Folder);

class ToolsFixture : public FileTestFolder
{
protected:
  void SetUp() override
  {
    ro_DialogsTestApp();
    FileTestFolder::SetUp();
    sv_UseSettingsFolder(m_o_Folder.string());
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    m_po_Settings->v_SetUserID(CT_UString(u"tina"));
    m_po_Error = std::make_unique<CT_LV_Error>(static_cast<CT_LV_StatusLine*>(nullptr));
    v_MakeTM();
    CT_LV_Globals* pco = CT_LV_Globals::spco_GetGlobals();
    pco->v_Set(m_po_Settings.get(), nullptr, nullptr, nullptr, m_po_Error.get(), nullptr, &m_o_Set, nullptr);
    pco->v_SetBusyFlag(&m_o_Busy);
    CT_MessageBox::sv_ClearAnswers();
    CT_MessageBox::sv_ClearRecords();
  }
  void TearDown() override
  {
    CT_LV_Globals* pco = CT_LV_Globals::spco_GetGlobals();
    pco->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    pco->v_SetBusyFlag(nullptr);
    CT_Win32TestApp::sv_PumpUntilIdle();
    m_o_Set.v_DeleteAll();
    m_po_Error.reset();
    m_po_Settings.reset();
    CT_MessageBox::sv_ClearAnswers();
    sv_UseSettingsFolder("");
    FileTestFolder::TearDown();
  }

  // The main TM, named "tm" (no extension) unless another name is given.
  void v_MakeTM(const std::string& o_File = "tm")
  {
    const CT_WinFile o_Name(o_Path(o_File).c_str());
    const CT_UString o_User(u"anna");
    auto* pco = new CT_TranslationMemory(&o_Name, &o_User);
    tm_test::sv_CreateEnglishTM(pco);
    CT_TMOptions().pso_GetPenalties(pco->pso_GetPenalties());
    ASSERT_EQ(sn_PendingError(), 0u);
    m_o_Set.v_SetMainTM(pco);
  }
  // The analysis tests' TM content.
  void v_ImportAnalyseTM()
  {
    st_TMExchangeSettings so;
    so.i_Format = es_FormatTMX;
    so.o_File = CT_WinFile(so_AnalyseData("analyse-tm.tmx").c_str());
    pco_TM()->v_Import(&so);
    ASSERT_EQ(sn_PendingError(), 0u);
  }

  CT_TranslationMemory* pco_TM() const { return m_o_Set.pco_GetMainTM(); }

  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  std::unique_ptr<CT_LV_Error> m_po_Error;
  CT_TMSet m_o_Set;
  CT_LV_BusyFlag m_o_Busy;
};

// Shared by the Clean up, Translate and Trademark check dialogs' tests.
namespace tools_test
{
inline std::u16string so_U(const std::string& o)
{
  return CT_WinFile::so_FromUtf8(o);
}

// The id of the checked button among the ids (0: none).
inline unsigned sn_Checked(HWND h_Dialog, std::initializer_list<unsigned> an_Ids)
{
  for (const unsigned n : an_Ids)
    if (IsDlgButtonChecked(h_Dialog, static_cast<int>(n)) == BST_CHECKED)
      return n;
  return 0;
}

// Fails the test for any question a dialog asked (beeps are no questions).
inline void sv_ExpectNoQuestions()
{
  for (const st_MessageBoxRecord& rso : CT_MessageBox::sao_GetRecords())
    if (!rso.b_Beep)
      ADD_FAILURE() << "asked: " << CT_WinFile::so_ToUtf8(rso.o_Caption) << ": " << CT_WinFile::so_ToUtf8(rso.o_Text);
}

// Documents dropped from the file manager onto the dialog's list, as a
// person adds them: the start button becomes ready, so a press of it
// reaches the dialog through the button (documents added by code leave it
// grey, and a grey button cannot be pressed).
template <class D>
void sv_DropDocuments(D& ro, std::initializer_list<std::u16string> ao_Paths)
{
  QList<QUrl> ao_Urls;
  for (const std::u16string& ro_Path : ao_Paths)
    ao_Urls.append(QUrl::fromLocalFile(QString::fromStdU16String(ro_Path)));
  EXPECT_TRUE(CT_TestDrop::sb_Drop(ro.h(CT_DialogTools::sn_List), 5, 5, ao_Urls));
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_TRUE(ro.b_Enabled(CT_DialogTools::sn_Start)) << "the drop readied the start button";
}

// The pending error's code, cleared (0: none).
inline uint32_t sn_TakeError()
{
  const uint32_t n = sn_PendingError();
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return n;
}
}  // namespace tools_test
