// Shared by the dialogs' tests: one window-layer application for the
// process, a TM on a private folder (English (US) -> a target chosen by the
// test, every system field kept, open exclusively) whose database calls
// are counted and whose deletes and locks can be made to fail, a runner that drives
// a dialog from inside its own loop, and the lines of a dialog's list box.
#pragma once

#include "TranslationMemory/tests/TMFileTestSupport.h"

#include "Foundation/Interface/Dialog.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/AppError.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Testing/PressControl.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/tests/EnglishTM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>
#include <memory>
#include <string>

inline CT_Win32TestApp& ro_DialogsTestApp()
{
  static CT_Win32TestApp* spco = new CT_Win32TestApp;
  return *spco;
}

// A user's click on a button, through the button: it checks an automatic
// radio button or check box and tells the dialog BN_CLICKED; a hidden or
// disabled button fails the test.
inline void sv_Click(HWND h_Dialog, unsigned n_Id)
{
  sb_PressControl(h_Dialog, static_cast<int>(n_Id));
}

// The lines of the dialog's list box, in list order.
inline std::vector<std::u16string> sao_ListLines(const CT_Dialog& ro, unsigned n_List)
{
  std::vector<std::u16string> ao;
  const LRESULT i_Count = ro.n_Send(static_cast<int>(n_List), LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
  {
    CT_UString o;
    ro.v_GetListText(&o, static_cast<int>(n_List), static_cast<unsigned>(i));
    ao.emplace_back(o.o_GetText());
  }
  return ao;
}

// A TM that counts what the dialogs ask of its database.
class CT_SpyTM final : public CT_TranslationMemory
{
public:
  using CT_TranslationMemory::CT_TranslationMemory;
  using CT_TranslationMemory::vv_UpdateRecord;
  void vv_Lock(et_Lock eo_Level, int i_Matrix, int i_Identity) override
  {
    ++m_n_Locks;
    if (m_b_FailLock)
    {
      m_b_FailLock = false;
      sv_RaiseAppError(es_AppNoWritePermission);
      return;
    }
    CT_TranslationMemory::vv_Lock(eo_Level, i_Matrix, i_Identity);
  }
  void vv_AddRecord(CT_MatrixRecord* pco_Record) override
  {
    ++m_n_Adds;
    CT_TranslationMemory::vv_AddRecord(pco_Record);
  }
  void vv_DeleteRecord(CT_MatrixRecord* pco_Record) override
  {
    ++m_n_Deletes;
    CT_TranslationMemory::vv_DeleteRecord(pco_Record);
  }
  void vv_ReplaceRecord(CT_MatrixRecord* pco_Old, CT_MatrixRecord* pco_New) override
  {
    ++m_n_Replaces;
    if (m_b_FailReplace)
    {
      m_b_FailReplace = false;
      sv_RaiseAppError(es_AppNoWritePermission);
      return;
    }
    CT_TranslationMemory::vv_ReplaceRecord(pco_Old, pco_New);
  }
  void vv_UpdateRecord(CT_MatrixRecord* pco_Record) override
  {
    ++m_n_Updates;
    CT_TranslationMemory::vv_UpdateRecord(pco_Record);
  }
  void v_Reset() { m_n_Locks = m_n_Adds = m_n_Deletes = m_n_Replaces = m_n_Updates = 0; }
  unsigned n_Writes() const { return m_n_Adds + m_n_Deletes + m_n_Replaces + m_n_Updates; }

  unsigned m_n_Locks = 0, m_n_Adds = 0, m_n_Deletes = 0, m_n_Replaces = 0, m_n_Updates = 0;
  bool m_b_FailReplace = false;
  bool m_b_FailLock = false;  // the next lock fails, as one another process holds would
};

class DialogsTMTest : public TMFileTest
{
protected:
  void SetUp() override
  {
    // The application's clock first, so that the test's fake clock is the
    // one in force.
    ro_DialogsTestApp();
    TMFileTest::SetUp();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  void TearDown() override
  {
    m_po_TM.reset();
    CT_Win32TestApp::sv_PumpUntilIdle();
    TMFileTest::TearDown();
  }

  // Creates the TM as "anna" with the target language, two text fields
  // ("Project", "Client") and two attributes ("Domain": Law, Medicine,
  // Tax; "Status": Draft, Final).
  void v_MakeTM(unsigned n_TargetPrimary = CT_Language::eo_German, unsigned n_TargetSub = CT_Language::eo_GermanGermany,
                unsigned n_SystemFields = 0x3F)
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    m_po_TM = std::make_unique<CT_SpyTM>(&o_Name, &o_User);
    tm_test::sv_CreateEnglishTM(m_po_TM.get(), n_TargetPrimary, n_TargetSub, n_SystemFields);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    for (const char16_t* qcuz : {u"Project", u"Client"})
    {
      const CT_UString o(qcuz);
      m_po_TM->n_AddTextField(&o);
    }
    for (const char16_t* qcuz : {u"Domain", u"Status"})
    {
      const CT_UString o(qcuz);
      m_po_TM->n_AddAttribute(&o);
    }
    for (const char16_t* qcuz : {u"Law", u"Medicine", u"Tax"})
    {
      const CT_UString o(qcuz);
      m_po_TM->n_AddAttributeValue(1, &o);
    }
    for (const char16_t* qcuz : {u"Draft", u"Final"})
    {
      const CT_UString o(qcuz);
      m_po_TM->n_AddAttributeValue(2, &o);
    }
    m_po_TM->v_WriteSetup(0);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }

  // Adds a TU as "anna" at the fake clock's time; its reference.
  unsigned n_Add(const char* qccz_Source, const char* qccz_Target)
  {
    const unsigned n = sn_AddTU(m_po_TM.get(), qccz_Source, qccz_Target);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    return n;
  }

  // The TU stored under the reference (empty when gone).
  std::unique_ptr<CT_TURecord> po_Read(unsigned n_Reference)
  {
    auto po = std::make_unique<CT_TURecord>(m_po_TM.get());
    po->vv_Get(n_Reference);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return po;
  }

  // The number of TUs stored under the source.
  unsigned n_Exact(const char* qccz_Source)
  {
    CT_TURecord o(m_po_TM.get());
    o.v_SetSourceSegment(qccz_Source);
    unsigned n_Count = 0;
    m_po_TM->po_SearchIdentity(o.vpcco_GetIdentityKey(), CT_TranslationMemory::sn_IdentityFirstCapacity, &n_Count);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return n_Count;
  }

  std::unique_ptr<CT_SpyTM> m_po_TM;
};

// Runs the dialog class D modally and the script from inside its loop;
// the dialog ends with 77 unless the script ended it. The message ids the
// dialog showed are recorded.
template <class D>
class CT_Scripted : public D
{
public:
  using f_Script = std::function<void(CT_Scripted&)>;
  template <class... A>
  requires(!requires { typename D::t_ToolsBase; }) explicit CT_Scripted(f_Script f, A&&... args)
    : D(std::forward<A>(args)...), m_f_Script(std::move(f))
  {
  }
  // A tool dialog on a virtual base: this class, the most derived one,
  // constructs that base as the dialog's own constructor would.
  template <class I, class P, class E, class S, class J>
  requires requires { typename D::t_ToolsBase; }
  CT_Scripted(f_Script f, I h_Instance, P h_Parent, E pco_Error, S pco_Set, J pcco_JobFile)
    : D::t_ToolsBase(D::sqccz_Template, h_Instance, h_Parent, D::spco_MainTM(pco_Set), pcco_JobFile),
      D(h_Instance, h_Parent, pco_Error, pco_Set, pcco_JobFile), m_f_Script(std::move(f))
  {
  }
  int vb_InitDialog() override
  {
    const int i = D::vb_InitDialog();
    PostMessageW(this->h_GetWindow(), sn_RunScript, 0, 0);
    return i;
  }
  int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l) override
  {
    if (n_Message != sn_RunScript)
      return D::vb_OtherMessage(n_Message, w, l);
    m_f_Script(*this);
    if (IsWindowVisible(this->h_GetWindow()))
      EndDialog(this->h_GetWindow(), 77);
    return 1;
  }
  void vv_MessageVA(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args) override
  {
    m_an_Messages.push_back(n_StringID);
    D::vv_MessageVA(n_StringID, n_Mode, n_Duration, o_Args);
  }

  // Control helpers.
  HWND h(unsigned n_Id) const { return GetDlgItem(this->h_GetWindow(), static_cast<int>(n_Id)); }
  // Writes the text as typing would leave it: a single-line edit tells the
  // dialog by itself (WM_SETTEXT sends EN_CHANGE), a multi-line one is
  // told here.
  void v_Type(unsigned n_Id, std::u16string_view o_Text)
  {
    const std::u16string o(o_Text);
    SetWindowTextW(h(n_Id), reinterpret_cast<const WCHAR*>(o.c_str()));
    if ((GetWindowLongPtrW(h(n_Id), GWL_STYLE) & ES_MULTILINE) != 0)
      this->n_Command(n_Id, EN_CHANGE);
  }
  std::u16string o_Text(unsigned n_Id) const
  {
    const int i = GetWindowTextLengthW(h(n_Id));
    std::u16string o(static_cast<size_t>(i) + 1, u'\0');
    GetWindowTextW(h(n_Id), reinterpret_cast<WCHAR*>(o.data()), i + 1);
    o.resize(static_cast<size_t>(i));
    return o;
  }
  bool b_Enabled(unsigned n_Id) const { return IsWindowEnabled(h(n_Id)) != 0; }
  // A user's click on the picklist: the items selected, then LBN_SELCHANGE.
  void v_Pick(unsigned n_Id, std::initializer_list<int> ai_Items)
  {
    this->n_Send(static_cast<int>(n_Id), LB_SETSEL, FALSE, -1);
    for (const int i : ai_Items)
      this->n_Send(static_cast<int>(n_Id), LB_SETSEL, TRUE, i);
    this->n_Command(n_Id, LBN_SELCHANGE);
  }
  void v_Choose(unsigned n_Id, int i_Item)
  {
    this->n_Send(static_cast<int>(n_Id), LB_SETCURSEL, static_cast<WPARAM>(i_Item), 0);
    this->n_Command(n_Id, LBN_SELCHANGE);
  }
  // True when the press, through the button itself, ended the dialog.
  bool b_Press(unsigned n_Id)
  {
    return sb_PressControl(this->h_GetWindow(), static_cast<int>(n_Id)) && !IsWindowVisible(this->h_GetWindow());
  }
  bool b_Shown(unsigned n_Message) const
  {
    return std::find(m_an_Messages.begin(), m_an_Messages.end(), n_Message) != m_an_Messages.end();
  }

  static constexpr UINT sn_RunScript = WM_APP + 23;
  f_Script m_f_Script;
  std::vector<unsigned> m_an_Messages;
};
