// The global changes dialog (GlobalChanges.h).
#include "Dialogs/GlobalChanges.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string_view>

// Lets the user edit a change record in place. On opening, the record's options and segments go
// into the controls and its other values into the base class's own copies. While the dialog runs,
// the base handles its own controls and this class deals only with OK, Cancel and Help. On OK the
// names are checked, the record is cleared and then rebuilt from the base's copies and from the
// controls, so nothing may be read back from the record after the clearing. The TM supplies the
// languages, from which the code pages and the display fonts follow.
CT_DialogGlobalChanges::CT_DialogGlobalChanges(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM,
                                               CT_TURecord* pco_Changes)
  : CT_DialogEditTUFields("GlobalChanges", h_Instance, h_Parent, pco_TM, 1), m_pco_Changes(pco_Changes)
{
}

// Gives the ANSI code page of one side's language. v_ShowSide decodes with it and v_StoreSide
// encodes with it, so both must keep using this one function or a stored text would read back
// differently. The TM must have a current target when the target side is asked for.
unsigned CT_DialogGlobalChanges::n_CodePage(bool b_Source) const
{
  const CT_TranslationMemory* pcco_TM = pco_FieldsTM();
  const unsigned n_Primary = b_Source ? pcco_TM->n_GetSourcePrimary() : pcco_TM->pcso_GetCurrentTarget()->n_Primary;
  const unsigned n_Sub = b_Source ? pcco_TM->n_GetSourceSub() : pcco_TM->pcso_GetCurrentTarget()->n_Sub;
  return CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub));
}

// Splits the segment at its first line feed: "colour\ncolor" shows "colour" and "color". Without a
// line feed the whole segment is the find text and the replacement is empty. A side without a
// segment leaves both fields as they are.
void CT_DialogGlobalChanges::v_ShowSide(bool b_Source, unsigned n_Find, unsigned n_Replace)
{
  const char* pcc = b_Source ? m_pco_Changes->pc_GetSourceSegment() : m_pco_Changes->pc_GetTargetSegment();
  if (pcc == nullptr)
    return;
  const std::string_view o(pcc);
  const size_t n_Break = o.find('\n');
  const unsigned n_Page = n_CodePage(b_Source);
  const CT_UString o_Find(o.substr(0, n_Break), n_Page);
  const CT_UString o_Replace(n_Break == std::string_view::npos ? std::string_view() : o.substr(n_Break + 1), n_Page);
  SetDlgItemTextW(m_h_Dialog, static_cast<int>(n_Find), o_Find.qcuz_GetString());
  SetDlgItemTextW(m_h_Dialog, static_cast<int>(n_Replace), o_Replace.qcuz_GetString());
}

int CT_DialogGlobalChanges::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  const unsigned n_Options = m_pco_Changes->n_GetSystemField(CT_TURecord::es_Field2048);
  // Merge is the choice whenever the overwrite bit is not set, so a record without options opens
  // with it.
  CheckRadioButton(m_h_Dialog, sn_Merge, sn_Overwrite,
                   (n_Options & CT_TURecord::sn_Replace) != 0 ? sn_Overwrite : sn_Merge);
  CheckDlgButton(m_h_Dialog, sn_MatchCase, (n_Options & CT_TURecord::sn_MatchCase) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_h_Dialog, sn_WholeWords,
                 (n_Options & CT_TURecord::sn_WholeWords) != 0 ? BST_CHECKED : BST_UNCHECKED);
  // The limit holds for what the user types; it does not shorten text that is set by code.
  for (const unsigned n_Id : {sn_SourceFind, sn_SourceReplace, sn_TargetFind, sn_TargetReplace})
    n_Send(static_cast<int>(n_Id), EM_LIMITTEXT, sn_MaxSegmentText, 0);
  v_ShowSide(true, sn_SourceFind, sn_SourceReplace);
  v_ShowSide(false, sn_TargetFind, sn_TargetReplace);
  // The results are kept in members so that they last as long as the dialog object, not just to
  // the end of this method.
  m_po_SourceFont = so_SetSegmentFont(m_h_Dialog, pco_FieldsTM(), 1, {sn_SourceFind, sn_SourceReplace});
  m_po_TargetFont = so_SetSegmentFont(m_h_Dialog, pco_FieldsTM(), 0, {sn_TargetFind, sn_TargetReplace});
  v_SetRecord(m_pco_Changes);
  return CT_DialogEditTUFields::vb_InitDialog();
}

int CT_DialogGlobalChanges::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  if (CT_DialogEditTUFields::vb_Command(n_Id, n_NotifyCode, h_Control))
    return 1;
  switch (n_Id)
  {
  case IDOK:
    // A refused store leaves the dialog open for correction; the command still counts as handled.
    if (b_Store())
      EndDialog(m_h_Dialog, 1);
    return 1;
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    return CT_Dialog::vb_Command(n_Id, n_NotifyCode, h_Control);
  }
}

// Must run after the record was cleared: with an empty find text it returns without touching the
// segment, and only the clearing makes that mean "no segment". An empty replacement is kept, as
// "colour\n", which v_ShowSide splits back into "colour" and nothing.
void CT_DialogGlobalChanges::v_StoreSide(bool b_Source, unsigned n_Find, unsigned n_Replace)
{
  const CT_UString o_Find = o_ControlText(n_Find);
  if (o_Find.vn_GetLength() == 0)
    return;
  const unsigned n_Page = n_CodePage(b_Source);
  CT_UString o_Text(o_Find);
  o_Text.v_Append(u"\n");
  o_Text.v_Append(o_ControlText(n_Replace));
  CT_CString o_Bytes("", 0, n_Page);
  o_Bytes.v_Set(&o_Text, -1, static_cast<int>(n_Page));
  if (b_Source)
    m_pco_Changes->v_SetSourceSegment(&o_Bytes);
  else
    m_pco_Changes->v_SetTargetSegment(&o_Bytes);
}

bool CT_DialogGlobalChanges::b_Store()
{
  // Every name is checked before anything is stored, so a refused OK
  // leaves the record as it was.
  if (pcco_GetCreationUser()->vn_GetLength() != 0 && !b_IsKnownUser(pcco_GetCreationUser()))
  {
    v_SelectUser(sn_CreationUser);
    return false;
  }
  // An empty name passes unchecked, since it stands for no change of user. If both names are
  // unknown, the creation user is reported first.
  if (pcco_GetChangeUser()->vn_GetLength() != 0 && !b_IsKnownUser(pcco_GetChangeUser()))
  {
    v_SelectUser(sn_ChangeUser);
    return false;
  }
  // The record is written anew: a segment with nothing to find is left
  // out rather than stored empty.
  m_pco_Changes->v_Clear();
  for (const unsigned n_Code : {CT_TURecord::es_CreationDate, CT_TURecord::es_ChangeDate, CT_TURecord::es_UsageDate})
    m_pco_Changes->n_SetSystemField(n_Code, n_GetDate(n_Code));
  // Here an empty count leaves the TUs' counts alone; only a typed 0 (kept
  // as -1) sets them to 0.
  const bool b_CountGiven = o_ControlText(sn_UsageCount).vn_GetLength() != 0;
  // A typed 5 is stored as 5, a typed 0 as -1 in unsigned form, and an empty field as 0. The
  // control is asked because the base keeps -1 for a field that was emptied as well as for a typed
  // 0.
  m_pco_Changes->n_SetSystemField(CT_TURecord::es_UsageCount,
                                  b_CountGiven ? static_cast<unsigned>(i_GetUsageCount()) : 0u);
  m_pco_Changes->n_SetSystemField(CT_TURecord::es_CreationUser, pcco_GetCreationUser());
  m_pco_Changes->n_SetSystemField(CT_TURecord::es_ChangeUser, pcco_GetChangeUser());
  m_pco_Changes->v_SetTextFields(pcco_GetTextFields(), false);
  m_pco_Changes->v_SetAttributes(pcco_GetAttributes());
  // The bits are combined from the buttons as they stand now; overwrite with whole words gives 1 |
  // 4 = 5.
  const unsigned n_Options =
    (IsDlgButtonChecked(m_h_Dialog, sn_Overwrite) == BST_CHECKED ? CT_TURecord::sn_Replace : 0) |
    (IsDlgButtonChecked(m_h_Dialog, sn_MatchCase) == BST_CHECKED ? CT_TURecord::sn_MatchCase : 0) |
    (IsDlgButtonChecked(m_h_Dialog, sn_WholeWords) == BST_CHECKED ? CT_TURecord::sn_WholeWords : 0);
  m_pco_Changes->n_SetSystemField(CT_TURecord::es_Field2048, n_Options);
  v_StoreSide(true, sn_SourceFind, sn_SourceReplace);
  v_StoreSide(false, sn_TargetFind, sn_TargetReplace);
  return true;
}
