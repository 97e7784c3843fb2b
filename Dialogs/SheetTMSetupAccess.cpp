// The Access Rights page of the TM setup sheet.
#include "Dialogs/SheetTMSetupAccess.h"

#include "GUI/Shell/StatusLine.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TMSetupBlock.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstring>

namespace
{
// Edits the logon passwords of a TM and the project passwords of its attribute values through
// dialog controls. vv_Open fills the controls and copies the project passwords into m_o_Projects.
// Add and Delete change the password list box first, v_StorePasswords then rebuilds the map entry
// from that list, and v_Mark sets the star from the map, so the three steps must keep this order.
// The logon passwords stay in their edit controls until OnOK writes them and the edited map to the
// TM.
constexpr int sai_PasswordFields[] = {CT_PageAccessRights::si_Superuser, CT_PageAccessRights::si_Maintenance,
                                      CT_PageAccessRights::si_ReadWrite, CT_PageAccessRights::si_ReadOnly};
constexpr int si_ValueTabStop = 10;

std::u16string so_Slot(const char (&ac)[15])
{
  // strnlen stops at the end of the 15-byte slot, so a slot filled without a terminating zero is
  // not read past its end.
  const CT_UString o(std::string_view(ac, strnlen(ac, sizeof ac)));
  return std::u16string(o.o_GetText());
}
}  // namespace

void CT_PageAccessRights::vv_Open()
{
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  for (const int i : {si_Superuser, si_Confirm, si_Maintenance, si_ReadWrite, si_ReadOnly, si_Password})
    n_Send(i, EM_LIMITTEXT, sn_MaxPassword, 0);
  v_SetText(si_Confirm, so_Slot(pcso->ac_SuperuserPassword));
  v_SetText(si_Superuser, so_Slot(pcso->ac_SuperuserPassword));
  v_SetText(si_ReadOnly, so_Slot(pcso->ac_ReadOnlyPassword));
  v_SetText(si_ReadWrite, so_Slot(pcso->ac_ReadWritePassword));
  v_SetText(si_Maintenance, so_Slot(pcso->ac_ExclusivePassword));
  // Add and Delete work on this copy; the TM's own map stays as it was until OnOK copies it back.
  m_o_Projects = *m_pco_TM->pco_GetProjectPasswords();
  n_Send(si_Values, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&si_ValueTabStop));
  const CT_StringOrdinalMap* pcco_Attributes = m_pco_TM->pco_GetAttributeNames();
  for (unsigned a = 1; a <= pcco_Attributes->n_GetCount(); ++a)
  {
    const CT_StringOrdinalMap* pcco_Values = m_pco_TM->pcco_GetValueMap(a);
    for (unsigned v = 1; pcco_Values != nullptr && v <= pcco_Values->n_GetCount(); ++v)
    {
      // Both numbers count from 1, so a row's key is never 0: value 3 of attribute 2 gives
      // 0x30002. The row carries the key as item data because its text holds only the names.
      const uint32_t n_Key = (v << 16) | a;
      const std::u16string o = std::u16string(m_o_Projects.n_FindNumber(n_Key) != 0 ? u"*" : u"") + u"\t" +
                               std::u16string(pcco_Attributes->pcco_Get(a)->o_GetText()) + u"->" +
                               std::u16string(pcco_Values->pcco_Get(v)->o_GetText());
      const LRESULT i = n_Send(si_Values, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.c_str()));
      n_Send(si_Values, LB_SETITEMDATA, static_cast<WPARAM>(i), n_Key);
    }
  }
  if (n_Send(si_Values, LB_GETCOUNT, 0, 0) > 0)
    v_SetCurSel(si_Values, 0);
  else
    v_Enable(si_Delete, false);
  v_SuperuserChanged();
}

// Tries each password on a scratch slot, so the TM is not touched. The confirmation is left out
// because vv_Validate already requires it to equal the superuser password.
bool CT_PageAccessRights::b_AllStorable() const
{
  for (const int i : sai_PasswordFields)
  {
    char ac_Slot[15] = {};
    if (!CT_TMSetupBlock::sb_SetPassword(ac_Slot, o_GetText(i, sn_MaxPassword)))
      return false;
  }
  return true;
}

void CT_PageAccessRights::vv_Validate()
{
  v_SetValid(o_GetText(si_Superuser, sn_MaxPassword) == o_GetText(si_Confirm, sn_MaxPassword) && b_AllStorable());
}

// Two empty fields count as confirmed, so the page can be valid without a superuser password while
// the project controls are off. m_o_Projects is not changed here, which is why the project
// passwords outlast a cleared field.
void CT_PageAccessRights::v_SuperuserChanged()
{
  const std::u16string o_Password = o_GetText(si_Superuser, sn_MaxPassword);
  const bool b_Confirmed = o_Password == o_GetText(si_Confirm, sn_MaxPassword);
  for (const int i : {si_Values, si_Password, si_Passwords, si_Add})
    v_Enable(i, b_Confirmed && !o_Password.empty());
  vv_Validate();
}

// Without a selection LB_GETCURSEL gives -1; the index is then negative and the key 0. Callers
// test the index before they use the key.
uint32_t CT_PageAccessRights::n_SelectedKey(int* pi_Index) const
{
  const LRESULT i = n_Send(si_Values, LB_GETCURSEL, 0, 0);
  *pi_Index = static_cast<int>(i);
  return i < 0 ? 0 : static_cast<uint32_t>(n_Send(si_Values, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

void CT_PageAccessRights::v_ValueChosen()
{
  n_Send(si_Passwords, LB_RESETCONTENT, 0, 0);
  int i_Index = -1;
  const uint32_t n_Key = n_SelectedKey(&i_Index);
  const unsigned n_At = i_Index < 0 ? 0 : m_o_Projects.n_FindNumber(n_Key);
  if (n_At == 0)
  {
    v_Enable(si_Delete, false);
    v_SetText(si_Password, u"");
    return;
  }
  const std::u16string_view o_Text = m_o_Projects.pcco_GetTextAt(n_At)->o_GetText();
  // Takes the text apart at its line feeds. For abc and xyz, each with its line feed, the size is
  // 8: the passes start at 0 and 4, and the loop ends at 8. Empty lines are skipped, and a last
  // password without a line feed is still taken because n_End is capped at the size.
  for (size_t n_Start = 0; n_Start < o_Text.size();)
  {
    const size_t n_End = std::min(o_Text.find(u'\n', n_Start), o_Text.size());
    if (n_End > n_Start)
    {
      const std::u16string o(o_Text.substr(n_Start, n_End - n_Start));
      n_Send(si_Passwords, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.c_str()));
    }
    n_Start = n_End + 1;
  }
  v_SetCurSel(si_Passwords, 0);
  v_Enable(si_Delete, true);
}

// Rebuilds the entry from the whole list box, so the list must be changed before the call. An
// empty list removes the entry, because v_Mark and v_Add read the mere presence of an entry as
// having passwords.
void CT_PageAccessRights::v_StorePasswords(uint32_t n_Key)
{
  std::u16string o_Text;
  const int i_Count = static_cast<int>(n_Send(si_Passwords, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < i_Count; ++i)
    o_Text += o_GetListText(si_Passwords, i) + u'\n';
  const unsigned n_At = m_o_Projects.n_FindNumber(n_Key);
  if (o_Text.empty())
  {
    if (n_At != 0)
      m_o_Projects.v_RemoveAt(n_At);
  }
  else if (n_At != 0)
    m_o_Projects.v_SetTextAt(n_At, o_Text);
  else
    m_o_Projects.v_Insert(o_Text, n_Key);
}

// A list box has no message to change a row's text, so the row is deleted and inserted again at
// the same index. That loses the item data and the selection, so the key is read first and both
// are set again.
void CT_PageAccessRights::v_Mark(int i_Index)
{
  const uint32_t n_Key = static_cast<uint32_t>(n_Send(si_Values, LB_GETITEMDATA, static_cast<WPARAM>(i_Index), 0));
  std::u16string o = o_GetListText(si_Values, i_Index);
  // An old star is taken off before the map decides on a new one, so repeated calls cannot pile up
  // stars. The tab stays in either case and keeps the names in their column.
  if (o.size() >= 2 && o[0] == u'*' && o[1] == u'\t')
    o.erase(0, 1);
  if (m_o_Projects.n_FindNumber(n_Key) != 0)
    o.insert(o.begin(), u'*');
  n_Send(si_Values, LB_DELETESTRING, static_cast<WPARAM>(i_Index), 0);
  n_Send(si_Values, LB_INSERTSTRING, static_cast<WPARAM>(i_Index), reinterpret_cast<LPARAM>(o.c_str()));
  n_Send(si_Values, LB_SETITEMDATA, static_cast<WPARAM>(i_Index), n_Key);
  n_Send(si_Values, LB_SETCURSEL, static_cast<WPARAM>(i_Index), 0);
}

void CT_PageAccessRights::v_Add()
{
  int i_Index = -1;
  const uint32_t n_Key = n_SelectedKey(&i_Index);
  const std::u16string o_Password = o_GetText(si_Password, sn_MaxPassword);
  if (i_Index < 0 || o_Password.empty())
    return;
  // Passwords are compared exactly at logon, so duplicates are too (list
  // box searches ignore case).
  const int i_Count = static_cast<int>(n_Send(si_Passwords, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < i_Count; ++i)
    if (o_GetListText(si_Passwords, i) == o_Password)
      return;
  const LRESULT i_New = n_Send(si_Passwords, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Password.c_str()));
  n_Send(si_Passwords, LB_SETCURSEL, static_cast<WPARAM>(i_New), 0);
  // Asked before v_StorePasswords, which creates the entry; afterwards the answer would always be
  // no. A second or later password leaves the row's star as it is.
  const bool b_First = m_o_Projects.n_FindNumber(n_Key) == 0;
  v_StorePasswords(n_Key);
  if (b_First)
    v_Mark(i_Index);
  v_Enable(si_Delete, true);
  v_SetText(si_Password, u"");
  v_SetFocus(si_Password);
}

void CT_PageAccessRights::v_Delete()
{
  int i_Index = -1;
  const uint32_t n_Key = n_SelectedKey(&i_Index);
  const LRESULT i = n_Send(si_Passwords, LB_GETCURSEL, 0, 0);
  if (i_Index < 0 || i < 0)
    return;
  n_Send(si_Passwords, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  v_StorePasswords(n_Key);
  const LRESULT i_Left = n_Send(si_Passwords, LB_GETCOUNT, 0, 0);
  if (i_Left > 0)
  {
    // Keeps a row selected so that Delete can be pressed again: deleting row 2 of three leaves two
    // rows and selects row 1, while deleting row 0 selects the new row 0.
    n_Send(si_Passwords, LB_SETCURSEL, static_cast<WPARAM>(std::min(i, i_Left - 1)), 0);
    return;
  }
  // The last password is gone and v_StorePasswords has removed the entry, so v_Mark now takes the
  // star off.
  v_Mark(i_Index);
  v_SetText(si_Password, u"");
  v_Enable(si_Delete, false);
  v_SetDefaultButton(si_Add);
}

int CT_PageAccessRights::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  const int i_Id = static_cast<int>(n_Id);
  if ((i_Id == si_Superuser || i_Id == si_Confirm) && n_NotifyCode == EN_CHANGE)
    v_SuperuserChanged();
  else if ((i_Id == si_Maintenance || i_Id == si_ReadWrite || i_Id == si_ReadOnly) && n_NotifyCode == EN_CHANGE)
    vv_Validate();
  else if (i_Id == si_Values && n_NotifyCode == LBN_SELCHANGE)
    v_ValueChosen();
  else if (i_Id == si_Passwords && n_NotifyCode == LBN_SELCHANGE)
  {
    const LRESULT i = n_Send(si_Passwords, LB_GETCURSEL, 0, 0);
    v_SetText(si_Password, i < 0 ? u"" : o_GetListText(si_Passwords, static_cast<int>(i)));
    v_Select(si_Password);
  }
  else if (i_Id == si_Add && n_NotifyCode == BN_CLICKED)
    v_Add();
  else if (i_Id == si_Delete && n_NotifyCode == BN_CLICKED)
    v_Delete();
  else
    return CT_SheetTMSetupPage::vb_Command(n_Id, n_NotifyCode, h_Control);
  // Of the edit controls, only the logon passwords and the confirmation get this far; a change in
  // the project password field has already gone to the base class.
  if (i_Id != si_Values && i_Id != si_Passwords && n_NotifyCode == EN_CHANGE && !b_AllStorable())
    v_Status(sn_CannotStore, CT_LV_StatusLine::es_ModeUrgent, CT_LV_StatusLine::sn_Held);
  return 1;
}

// The confirmation is not written, since a valid page has it equal to the superuser password. The
// setup's count is taken from the same map that is copied to the TM, so the two agree.
void CT_PageAccessRights::OnOK()
{
  struct st_Slot
  {
    int i_Id;
    unsigned n_Kind;
  };
  for (const st_Slot& ro : {st_Slot{si_Superuser, CT_TranslationMemory::es_SuperuserPassword},
                            st_Slot{si_ReadOnly, CT_TranslationMemory::es_ReadOnlyPassword},
                            st_Slot{si_ReadWrite, CT_TranslationMemory::es_ReadWritePassword},
                            st_Slot{si_Maintenance, CT_TranslationMemory::es_MaintenancePassword}})
  {
    const CT_UString o(o_GetText(ro.i_Id, sn_MaxPassword));
    m_pco_TM->b_SetSetupText(ro.n_Kind, &o);
  }
  *m_pco_TM->pco_GetProjectPasswords() = m_o_Projects;
  m_pco_TM->pso_GetSetup()->n_ProjectPasswords = m_o_Projects.n_GetCount();
}
