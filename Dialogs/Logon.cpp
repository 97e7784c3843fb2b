// The user-id and password dialogs (Logon.h).
#include "Dialogs/Logon.h"

#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVText.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string>

// ---------------------------------------------------------------- user id

CT_DialogUserid::CT_DialogUserid(HINSTANCE h_Instance, HWND h_Parent, CT_String* pco_UserID, unsigned n_MaxLength,
                                 bool b_TMOpen)
  : CT_Dialog("Userid", h_Instance, h_Parent, 1), m_pco_UserID(pco_UserID), m_n_MaxLength(n_MaxLength),
    m_b_TMOpen(b_TMOpen)
{
}

int CT_DialogUserid::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // EM_LIMITTEXT only restrains typing and pasting; an id set from code may be longer and is then
  // shown whole, and vb_Command cuts it to the maximum on OK.
  n_Send(sn_Field, EM_LIMITTEXT, m_n_MaxLength, 0);
  CT_UString o_UserID;
  o_UserID.v_Set(m_pco_UserID);
  SetDlgItemTextW(m_h_Dialog, static_cast<int>(sn_Field), reinterpret_cast<const WCHAR*>(o_UserID.qcuz_GetString()));
  if (m_b_TMOpen)
  {
    // The field is disabled after its text is set, and 4041 is shown after both, because an
    // EN_CHANGE from setting the text runs v_FieldChanged, which clears the message for a
    // non-empty id. A disabled control cannot hold the focus, so it goes to OK.
    EnableWindow(GetDlgItem(m_h_Dialog, static_cast<int>(sn_Field)), FALSE);
    vv_Message(sn_TMOpenMessage, CT_MessageWindow::es_Normal, 0);
    v_SetFocus(IDOK);
  }
  else
  {
    // Selects the whole id, so that the first key typed replaces it.
    n_Send(sn_Field, EM_SETSEL, 0, -1);
    v_SetFocus(sn_Field);
  }
  // The focus was placed above; 0 is the answer WM_INITDIALOG expects in that case.
  return 0;
}

// Works from the length alone, so a field holding only blanks counts as filled and enables OK.
void CT_DialogUserid::v_FieldChanged()
{
  const bool b_Empty = GetWindowTextLengthW(GetDlgItem(m_h_Dialog, static_cast<int>(sn_Field))) == 0;
  if (b_Empty)
    vv_Message(sn_NoUseridMessage, CT_MessageWindow::es_Normal, 0);
  else
    v_ClearMessage();
  EnableWindow(GetDlgItem(m_h_Dialog, IDOK), b_Empty ? FALSE : TRUE);
}

int CT_DialogUserid::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  switch (n_Id)
  {
  case sn_Field:
    // Other notifications of the field are also answered with 1, but only a text change needs the
    // message and OK brought up to date.
    if (n_NotifyCode == EN_CHANGE)
      v_FieldChanged();
    return 1;
  case IDOK:
  {
    if (m_b_TMOpen)
    {
      EndDialog(m_h_Dialog, 0);
      return 1;
    }
    // One character more than the maximum for the terminator: with a maximum of 20 the buffer has
    // 21, and GetDlgItemTextW copies at most 20.
    std::u16string o_Text(m_n_MaxLength + 1, u'\0');
    const int i_Length = GetDlgItemTextW(m_h_Dialog, static_cast<int>(sn_Field),
                                         reinterpret_cast<WCHAR*>(o_Text.data()), static_cast<int>(o_Text.size()));
    // Drops the terminator and the unused rest of the buffer. A length of 0, for an empty field or
    // a failed read, gives an empty id.
    o_Text.resize(static_cast<size_t>(i_Length > 0 ? i_Length : 0));
    CT_UString o_UserID(o_Text);
    CT_CharMappings::sv_ToUpper(&o_UserID);
    m_pco_UserID->v_Set(&o_UserID);
    EndDialog(m_h_Dialog, 1);
    return 1;
  }
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    return 0;
  }
}

// ---------------------------------------------------------------- password

CT_DialogPassword::CT_DialogPassword(CT_TranslationMemory* pco_TM, CT_String* pco_Password, int* pi_Level,
                                     bool b_LockMode, CWnd* pco_Parent)
  : CT_FrameworkDialog<CDialog>(1, sn_Template, pco_Parent), m_pco_TM(pco_TM), m_pco_Password(pco_Password),
    m_pi_Level(pi_Level), m_b_LockMode(b_LockMode)
{
}

BOOL CT_DialogPassword::OnInitDialog()
{
  CT_FrameworkDialog<CDialog>::OnInitDialog();
  // The entries are added in the order of et_Mode, because the list index is used directly as the
  // mode: 4178 is 0, 4179 is 1 and 4177 is 2. Changing one order without the other would ask for
  // the wrong access.
  for (const unsigned n_Text : {sn_CaptionReadOnly, 4179u, 4177u})
  {
    CT_UString o_Text;
    sv_LV_LoadText(&o_Text, n_Text);
    n_Send(sn_Mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Text.qcuz_GetString()));
  }
  // A TM whose data file is read-only opens read-only or not at all: that
  // is the access offered, whatever was asked for (unless the mode is fixed).
  const int i_Level = *m_pi_Level;
  // Levels 1 and 2 preselect Read-Only, 3 Read-Write, and 4 and above Exclusive, as does a level
  // of 0 or less. With the mode locked, the state of the data file is not considered here.
  const et_Mode eo_Mode = !m_b_LockMode && m_pco_TM->b_IsFileReadOnly()        ? es_ReadOnly
                          : i_Level <= 0                                       ? es_Exclusive
                          : i_Level <= CT_TranslationMemory::si_LevelReadOnly  ? es_ReadOnly
                          : i_Level == CT_TranslationMemory::si_LevelReadWrite ? es_ReadWrite
                                                                               : es_Exclusive;
  n_Send(sn_Mode, CB_SETCURSEL, static_cast<WPARAM>(eo_Mode), 0);
  if (m_b_LockMode)
    ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(sn_Mode)), FALSE);
  // Must follow CB_SETCURSEL, since the caption is derived from the selected mode.
  v_ApplyTextRule();
  SetDlgItemTextW(m_hWnd, static_cast<int>(sn_User),
                  reinterpret_cast<const WCHAR*>(m_pco_TM->pcco_GetUserName()->qcuz_GetString()));
  return TRUE;
}

CT_DialogPassword::et_Mode CT_DialogPassword::eo_GetMode() const
{
  // With nothing selected CB_GETCURSEL gives CB_ERR (-1), which falls through to Exclusive.
  const LRESULT i = n_Send(sn_Mode, CB_GETCURSEL, 0, 0);
  return i == es_ReadOnly ? es_ReadOnly : i == es_ReadWrite ? es_ReadWrite : es_Exclusive;
}

void CT_DialogPassword::v_ApplyTextRule()
{
  const et_Mode eo_Mode = eo_GetMode();
  unsigned n_Message = sn_ProtectedMessage;
  m_n_Caption = sn_CaptionPassword;
  // A read-only data file: the caption says the only access there is,
  // whichever is selected.
  if (m_pco_TM->b_IsFileReadOnly())
  {
    m_n_Caption = sn_CaptionReadOnly;
    n_Message = sn_ReadOnlyFileMessage;
  }
  else if (eo_Mode == es_Exclusive)
    m_n_Caption = sn_CaptionExclusive;
  CT_UString o_Caption;
  sv_LV_LoadText(&o_Caption, m_n_Caption);
  SetWindowTextW(m_hWnd, reinterpret_cast<const WCHAR*>(o_Caption.qcuz_GetString()));
  CT_UString o_Name;
  m_pco_TM->pcco_GetFile()->v_GetName(&o_Name);
  CT_UString o_Message;
  CT_LoadString::sv_LoadStringVA(&o_Message, sh_LV_TextModule(n_Message), n_Message, o_Name);
  SetDlgItemTextW(m_hWnd, static_cast<int>(sn_Message), reinterpret_cast<const WCHAR*>(o_Message.qcuz_GetString()));
}

void CT_DialogPassword::OnOK()
{
  std::u16string o_Typed(sn_MaxPassword + 1, u'\0');
  const int i_Length = GetDlgItemTextW(m_hWnd, static_cast<int>(sn_Password), reinterpret_cast<WCHAR*>(o_Typed.data()),
                                       static_cast<int>(o_Typed.size()));
  o_Typed.resize(static_cast<size_t>(i_Length > 0 ? i_Length : 0));
  const CT_UString o_Password(o_Typed);
  const et_Mode eo_Mode = eo_GetMode();
  int i_Asked = eo_Mode == es_ReadOnly    ? CT_TranslationMemory::si_LevelReadOnly
                : eo_Mode == es_ReadWrite ? CT_TranslationMemory::si_LevelReadWrite
                                          : CT_TranslationMemory::si_LevelExclusive;
  // Refused before the password is tried, so neither m_n_Failures nor the caller's level changes
  // and the dialog stays open.
  if (i_Asked != CT_TranslationMemory::si_LevelReadOnly && m_pco_TM->b_IsFileReadOnly())
  {
    vv_ErrorMessage(sn_SelectReadOnlyMessage);
    v_SetFocus(sn_Mode);
    return;
  }
  // The granted level is stored before it is judged, so the caller also receives it when the
  // password is not enough.
  const int i_Granted = m_pco_TM->n_GetAccessLevel(&o_Password);
  *m_pi_Level = i_Granted;
  // A read-only data file grants level 1, below the 2 that Read-Only asks for. Lowering the
  // request to 1 lets the comparison below succeed.
  if (i_Granted == CT_TranslationMemory::si_LevelReadOnlyFile && i_Asked == CT_TranslationMemory::si_LevelReadOnly)
    i_Asked = CT_TranslationMemory::si_LevelReadOnlyFile;
  // A password may grant more than was asked for. Granted 5 with Read-Write asked gives level 3;
  // with Exclusive asked, the granted 5 stays.
  if (i_Granted >= i_Asked)
  {
    if (i_Asked < CT_TranslationMemory::si_LevelExclusive)
      *m_pi_Level = i_Asked;
    m_pco_Password->v_Set(&o_Password);
    EndDialog(IDOK);
    return;
  }
  // Counts before comparing: the first three failures leave the dialog open for another try, the
  // fourth closes it.
  if (++m_n_Failures >= sn_Attempts)
  {
    EndDialog(IDCANCEL);
    return;
  }
  n_Send(sn_Password, EM_SETSEL, 0, -1);
  v_SetFocus(sn_Password);
  v_ApplyTextRule();
  vv_ErrorMessage(sn_InvalidPasswordMessage);
}

int CT_DialogPassword::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  if (n_Id == sn_Mode && n_NotifyCode == CBN_SELCHANGE)
  {
    v_ApplyTextRule();
    return 1;
  }
  if (n_Id == sn_Help && n_NotifyCode == BN_CLICKED)
  {
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_Template);
    return 1;
  }
  return 0;
}
