// The Segmentation Rules page of the TM setup sheet.
#include "Dialogs/SheetTMSetupSegmentation.h"

#include "Dialogs/UserLists.h"
#include "GUI/Shell/StatusLine.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>

namespace
{
// The stored characters and the words that show them.
struct st_Spelling
{
  char16_t u_Stored;
  std::u16string_view o_Shown;
};
constexpr st_Spelling sao_Spellings[] = {{u'\t', u"Tab"}, {u'\v', u"NewLine"}, {u'\n', u"\u00B6"}};
// The drop-down list of the stop-character field, in its order.
constexpr const char16_t* saqcuz_StopChoices[] = {u".", u"?", u"!", u":", u";", u"Tab", u"NewLine", u"\u00B6"};

constexpr unsigned sn_ReadLength = 255;  // what a name field is read up to
constexpr unsigned sn_MaxLeading = 99, sn_MaxShort = 9;

void sv_ReplaceFirst(std::u16string* po, std::u16string_view o_What, std::u16string_view o_By)
{
  const size_t n = po->find(o_What);
  if (n != std::u16string::npos)
    po->replace(n, o_What.size(), o_By);
}

bool sb_HasDot(const CT_RTF_Segmentator::st_Rule& ro)
{
  return ro.o_StopCharacters.o_GetText().find(u'.') != std::u16string_view::npos;
}

// A condition as its three-state box shows it, and back.
WPARAM sn_BoxState(uint8_t n_Value)
{
  // Every value other than 0 and 1 shows grey, so different stored values can share one box state;
  // v_StoreChecks therefore compares states, not values.
  return n_Value == 0 ? BST_UNCHECKED : n_Value == 1 ? BST_CHECKED : BST_INDETERMINATE;
}
}  // namespace

CT_PageSegmentationRules::~CT_PageSegmentationRules() = default;

std::u16string CT_PageSegmentationRules::so_ShowStops(std::u16string_view o_Stored)
{
  // For example a stored full stop, tab and line feed come out as ".Tab¶". Characters without an
  // entry in the table pass through unchanged.
  std::u16string o(o_Stored);
  for (const st_Spelling& ro : sao_Spellings)
    sv_ReplaceFirst(&o, std::u16string_view(&ro.u_Stored, 1), ro.o_Shown);
  return o;
}

std::u16string CT_PageSegmentationRules::so_StoreStops(std::u16string_view o_Shown)
{
  // Runs the same table the other way: ".Tab" becomes a full stop and a tab.
  std::u16string o(o_Shown);
  for (const st_Spelling& ro : sao_Spellings)
    sv_ReplaceFirst(&o, ro.o_Shown, std::u16string_view(&ro.u_Stored, 1));
  return o;
}

unsigned CT_PageSegmentationRules::sn_LeastTrailingWhiteSpace(unsigned n_SourcePrimary, std::u16string_view o_Stops)
{
  // Far-Eastern text runs on without blanks after a sentence.
  if (n_SourcePrimary == CT_Language::eo_Chinese || n_SourcePrimary == CT_Language::eo_Japanese ||
      n_SourcePrimary == CT_Language::eo_Korean)
    return 0;
  // One of the four characters is enough: "?;" gives 1, while ";" alone or an empty set gives 0.
  return o_Stops.find_first_of(u".!?:") != std::u16string_view::npos ? 1 : 0;
}

unsigned CT_PageSegmentationRules::n_SourcePrimary() const
{
  return m_pco_TM->pcso_GetSetup()->so_Source.n_Primary;
}

// ---- opening and loading

void CT_PageSegmentationRules::vv_Open()
{
  CT_UString o_Text;
  // An absent rules text is treated as an empty one.
  if (m_pcso_Context->pco_Rules != nullptr)
    o_Text = *m_pcso_Context->pco_Rules;
  {
    // This reader is used for the two file names only. v_Load parses the text again for the rules,
    // which lets v_Reset call it without touching the names.
    CT_RTF_Segmentator o_Reader;
    o_Reader.v_ReadRules(&o_Text);
    o_Reader.v_GetRuleFiles(&m_o_AbbreviationFile, &m_o_OrdinalFollowerFile);
  }
  v_ShowFiles();
  // These limits bound typing only, not text set by the program: two digits are enough for 99, one
  // for 9. A larger value from the rules text is still shown in full and then found out of range.
  n_Send(si_Name, EM_LIMITTEXT, sn_MaxName, 0);
  n_Send(si_LeadingCharacters, EM_LIMITTEXT, 2, 0);
  n_Send(si_LeadingWords, EM_LIMITTEXT, 2, 0);
  n_Send(si_TrailingWhiteSpace, EM_LIMITTEXT, 1, 0);
  n_Send(si_NumberOfDots, EM_LIMITTEXT, 1, 0);
  for (const char16_t* qcuz : saqcuz_StopChoices)
    n_Send(si_Stops, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qcuz));
  v_Load(o_Text);
  v_ShowKind(0);
  // Without this flag OnOK does nothing, so a page that was never opened cannot replace the rules
  // text with its empty arrays.
  m_b_Open = true;
}

void CT_PageSegmentationRules::v_Load(const CT_UString& ro_Text)
{
  // The pointer refers into the arrays cleared next. Dropping it first also makes the
  // v_StoreChecks call in the following v_ShowKind do nothing.
  m_pso_Current = nullptr;
  for (std::vector<po_Rule>& rao : m_aao_Rules)
    rao.clear();
  CT_RTF_Segmentator o_Reader;
  o_Reader.v_ReadRules(&ro_Text);
  // Rules count from 1. Each goes into a new record of the page, because o_Reader ends with this
  // method.
  for (unsigned n = 1; n <= o_Reader.n_GetRules(); ++n)
  {
    po_Rule po(new st_Rule);
    po->v_Set(o_Reader.pso_GetRuleAt(static_cast<int>(n)));
    // Any non-zero i_Exception counts as a skip rule.
    m_aao_Rules[po->i_Exception != 0 ? 1 : 0].push_back(std::move(po));
  }
}

void CT_PageSegmentationRules::v_ShowFiles()
{
  const std::pair<int, const CT_UString*> ao[] = {{si_AbbreviationFile, &m_o_AbbreviationFile},
                                                  {si_OrdinalFollowerFile, &m_o_OrdinalFollowerFile}};
  for (const auto& [i_Id, pcco_Name] : ao)
  {
    CT_UString o_Shown;
    if (pcco_Name->vn_GetLength() != 0)
      CT_FileSystem::sv_MakeDisplayString(&o_Shown, *pcco_Name, sn_FileDisplayLength);
    v_SetText(i_Id, o_Shown.o_GetText());
  }
}

// ---- kinds and selection

void CT_PageSegmentationRules::v_ShowKind(int i_Kind)
{
  // Has to come before the pointer is dropped, since v_StoreChecks does nothing without a current
  // rule, and before m_i_Kind changes the array that is shown.
  v_StoreChecks();
  m_pso_Current = nullptr;
  m_i_Kind = i_Kind;
  // BM_SETCHECK sends no BN_CLICKED, so setting the two buttons does not come back through
  // vb_Command.
  n_Send(si_EndRules, BM_SETCHECK, i_Kind == 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  n_Send(si_SkipRules, BM_SETCHECK, i_Kind == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
  n_Send(si_Rules, LB_RESETCONTENT, 0, 0);
  // List entry i stands for rao_Shown()[i]. v_Select, v_Add, v_Delete and v_NameChanged rely on
  // this, so list and array must change together.
  for (const po_Rule& po : rao_Shown())
    n_LBAddString(si_Rules, &po->o_Name, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, hence the direct call of v_Select. On an empty list it
  // selects nothing.
  n_Send(si_Rules, LB_SETCURSEL, 0, 0);
  v_Select();
}

void CT_PageSegmentationRules::v_StoreChecks()
{
  if (m_pso_Current == nullptr)
    return;
  // A box is written back only when its state differs from what the stored value shows: a 1 left
  // checked is not touched, a 1 turned grey becomes sn_NoCondition, and a grey one that is cleared
  // becomes 0.
  for (size_t n = 0; n < std::size(sai_Conditions); ++n)
  {
    const LRESULT i_State = n_Send(sai_Conditions[n], BM_GETCHECK, 0, 0);
    // A grey box keeps any "no condition" value as it was read.
    if (static_cast<WPARAM>(i_State) != sn_BoxState(m_pso_Current->n_GetCondition(san_Conditions[n])))
      m_pso_Current->v_SetCondition(san_Conditions[n], i_State == BST_CHECKED     ? 1
                                                       : i_State == BST_UNCHECKED ? 0
                                                                                  : CT_RTF_Segmentator::sn_NoCondition);
  }
}

void CT_PageSegmentationRules::v_EnableRule(bool b_Rule, bool b_Dot)
{
  for (const int i_Id :
       {si_Stops, si_StopsLabel, si_LeadingCharacters, si_LeadingCharactersLabel, si_LeadingWords, si_LeadingWordsLabel,
        si_TrailingWhiteSpace, si_TrailingWhiteSpaceLabel, si_NumberStop, si_FollowedByLowerCase, si_FollowedByTab})
    v_Enable(i_Id, b_Rule);
  for (const int i_Id : {si_DotGroup, si_NumberOfDots, si_NumberOfDotsLabel, si_SingleLetterDot, si_OrdinalFollower,
                         si_GuessedAbbreviation, si_ListAbbreviation})
    v_Enable(i_Id, b_Rule && b_Dot);
}

void CT_PageSegmentationRules::v_Select()
{
  // Takes the boxes of the rule being left while m_pso_Current still points to it; further down
  // they are overwritten with the new rule's conditions.
  v_StoreChecks();
  const LRESULT i = n_Send(si_Rules, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL returns -1 when nothing is selected, which means no current rule.
  const bool b_Rule = i >= 0 && static_cast<size_t>(i) < rao_Shown().size();
  // A default record supplies what the disabled fields show when there is no rule.
  const st_Rule so_Fresh;
  // Current before the fields are filled: their change handlers store into
  // it what it already holds.
  m_pso_Current = b_Rule ? rao_Shown()[static_cast<size_t>(i)].get() : nullptr;
  const st_Rule& rcso = b_Rule ? *m_pso_Current : so_Fresh;
  // The handler finds the list text already equal and leaves the list alone. For a rule just
  // added, the empty name also locks Add, the list and the kind buttons.
  v_SetText(si_Name, rcso.o_Name.o_GetText());
  // The field first, so that the trailing whitespace is checked against
  // this rule's stops; the list's choice follows the field.
  const std::u16string o_Stops = so_ShowStops(rcso.o_StopCharacters.o_GetText());
  // A set that is not among the choices gives -1, and CB_SETCURSEL with -1 empties the edit field
  // as well. That is why the text is set after it.
  n_Send(si_Stops, CB_SETCURSEL,
         static_cast<WPARAM>(
           n_Send(si_Stops, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(o_Stops.c_str()))),
         0);
  v_SetText(si_Stops, o_Stops);
  const std::pair<int, uint32_t> ao_Numbers[] = {{si_LeadingCharacters, rcso.n_LeadingCharacters},
                                                 {si_LeadingWords, rcso.n_LeadingWords},
                                                 {si_NumberOfDots, rcso.n_NumberOfDots},
                                                 {si_TrailingWhiteSpace, rcso.n_TrailingWhiteSpace}};
  for (const auto& [i_Id, n_Value] : ao_Numbers)
    v_SetText(i_Id, std::u16string(CT_UString(std::to_string(n_Value)).o_GetText()));
  for (size_t n = 0; n < std::size(sai_Conditions); ++n)
    n_Send(sai_Conditions[n], BM_SETCHECK, sn_BoxState(rcso.n_GetCondition(san_Conditions[n])), 0);
  v_Enable(si_Name, b_Rule);
  v_Enable(si_Delete, b_Rule);
  v_EnableRule(b_Rule, sb_HasDot(rcso));
  // v_NameChanged returns early without a current rule, so it cannot undo the lock of an empty
  // name, for instance after an unnamed new rule is deleted as the last of its kind.
  if (!b_Rule)
  {
    // Nothing to name: the list and its buttons are free again.
    for (const int i_Id : {si_Add, si_Rules, si_EndRules, si_SkipRules})
      v_Enable(i_Id, true);
    v_ClearStatus();
  }
  else
  {
    // A later valid field clears the status line; a shown value out of
    // range is told again.
    for (const auto& [i_Id, n_Value] : ao_Numbers)
      if (!b_NumberIsValid(i_Id))
      {
        v_NumberChanged(i_Id);
        // One message at a time: a second bad number would overwrite the first.
        break;
      }
  }
  vv_Validate();
}

// ---- list buttons

void CT_PageSegmentationRules::v_Add()
{
  po_Rule po(new st_Rule);
  // Has to match the array the record goes into, because v_Load sorts the emitted rules by it when
  // the text is read again.
  po->i_Exception = m_i_Kind;
  // Array and list both grow at index 0 and so stay in step. The insertion moves only the owning
  // pointers, so m_pso_Current still points to the previous rule and v_Select can store its boxes.
  rao_Shown().insert(rao_Shown().begin(), std::move(po));
  n_Send(si_Rules, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u""));
  n_Send(si_Rules, LB_SETCURSEL, 0, 0);
  v_Select();
  v_SetFocus(si_Name);
}

void CT_PageSegmentationRules::v_Delete()
{
  const LRESULT i = n_Send(si_Rules, LB_GETCURSEL, 0, 0);
  if (m_pso_Current == nullptr || i < 0 || static_cast<size_t>(i) >= rao_Shown().size())
    return;
  // The record goes now; nothing may be stored into it afterwards.
  m_pso_Current = nullptr;
  rao_Shown().erase(rao_Shown().begin() + i);
  n_Send(si_Rules, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  // Selects the entry above, or the new first one: after deleting index 2 it is 1, after deleting
  // 0 it is 0. When the list is now empty nothing gets selected, and v_Select shows no rule.
  n_Send(si_Rules, LB_SETCURSEL, static_cast<WPARAM>(i == 0 ? 0 : i - 1), 0);
  v_Select();
}

// Replaces both kinds, not just the one shown, by the defaults for the TM's source language and
// goes back to the end rules. The two user list names stay as they are.
void CT_PageSegmentationRules::v_Reset()
{
  const st_TMLanguage& rcso = m_pco_TM->pcso_GetSetup()->so_Source;
  CT_UString o_Text;
  CT_RTF_Segmentator::sv_GetDefaultRules(&o_Text, CT_Language::sn_MakeLanguageID(rcso.n_Primary, rcso.n_Sub));
  v_Load(o_Text);
  v_ShowKind(0);
}

void CT_PageSegmentationRules::v_UserLists()
{
  CT_UString o_TMPath;
  if (m_pco_TM->pcco_GetFile() != nullptr)
    o_TMPath = m_pco_TM->pcco_GetFile()->o_GetPath();
  // The dialog works on the page's own two names through these pointers, so they are shown again
  // whatever DoModal returns.
  CT_DialogUserLists o_Dialog(&m_o_AbbreviationFile, &m_o_OrdinalFollowerFile, o_TMPath, this);
  o_Dialog.DoModal();
  v_ShowFiles();
}

// ---- field changes

bool CT_PageSegmentationRules::b_NameIsValid(const std::u16string& o_Name) const
{
  return !o_Name.empty() && o_Name.size() <= sn_MaxName && o_Name[0] != u' ' && o_Name[0] != u'\t';
}

void CT_PageSegmentationRules::v_NameChanged()
{
  if (m_pso_Current == nullptr)
    return;
  // Reads further than sn_MaxName, so that an overlong name from the rules text is found invalid
  // and not silently cut.
  const std::u16string o_Name = o_GetText(si_Name, sn_ReadLength);
  const bool b_Valid = b_NameIsValid(o_Name);
  for (const int i_Id : {si_Add, si_Rules, si_EndRules, si_SkipRules})
    v_Enable(i_Id, b_Valid);
  const std::vector<po_Rule>& rao = rao_Shown();
  // Looks up the record itself, so the index does not depend on what the list has selected.
  const auto it = std::find_if(rao.begin(), rao.end(), [&](const po_Rule& po) { return po.get() == m_pso_Current; });
  const WPARAM n_Index = static_cast<WPARAM>(it - rao.begin());
  // A list box cannot change an entry's text, so the entry is deleted and inserted at the same
  // index. The deletion loses the selection, which is why it is set again.
  if (o_GetListText(si_Rules, static_cast<int>(n_Index)) != o_Name)
  {
    n_Send(si_Rules, LB_DELETESTRING, n_Index, 0);
    n_Send(si_Rules, LB_INSERTSTRING, n_Index, reinterpret_cast<LPARAM>(o_Name.c_str()));
    n_Send(si_Rules, LB_SETCURSEL, n_Index, 0);
  }
  // An invalid name is stored too; vv_Validate then keeps the page invalid until it is corrected.
  m_pso_Current->o_Name = CT_UString(o_Name);
  vv_Validate();
}

void CT_PageSegmentationRules::v_StopsChanged(const std::u16string& o_Shown)
{
  if (m_pso_Current == nullptr)
    return;
  // Stored first because both calls below read the stops from the record. With an English source,
  // changing ";" to "?" raises the least trailing whitespace from 0 to 1, so a field holding 0
  // becomes invalid at once.
  m_pso_Current->o_StopCharacters = CT_UString(so_StoreStops(o_Shown));
  v_EnableRule(true, sb_HasDot(*m_pso_Current));
  // What the trailing whitespace may be depends on the stops.
  v_NumberChanged(si_TrailingWhiteSpace);
}

CT_PageSegmentationRules::st_Range CT_PageSegmentationRules::so_Range(int i_Id) const
{
  switch (i_Id)
  {
  case si_LeadingCharacters:
  case si_LeadingWords:
    return {0, sn_MaxLeading};
  case si_TrailingWhiteSpace:
    return {m_pso_Current == nullptr
              ? 0
              : sn_LeastTrailingWhiteSpace(n_SourcePrimary(), m_pso_Current->o_StopCharacters.o_GetText()),
            sn_MaxShort};
  default:
    return {0, sn_MaxShort};
  }
}

bool CT_PageSegmentationRules::b_NumberIsValid(int i_Id) const
{
  int i_Value = 0;
  const st_Range so = so_Range(i_Id);
  // Both bounds are allowed values. They are compared as int, so that a negative entry counts as
  // below the minimum and not as a huge unsigned number.
  return b_GetNumber(i_Id, &i_Value) != 0 && i_Value >= static_cast<int>(so.n_Minimum) &&
         i_Value <= static_cast<int>(so.n_Maximum);
}

void CT_PageSegmentationRules::v_NumberChanged(int i_Id)
{
  if (m_pso_Current == nullptr)
    return;
  int i_Value = 0;
  const st_Range so = so_Range(i_Id);
  // A refused entry is only reported: the record keeps its last valid number, while the field
  // keeps the text that makes vv_Validate fail.
  if (b_GetNumber(i_Id, &i_Value) == 0)
    v_Status(sn_GetNotNumericMessage(), CT_LV_StatusLine::es_ModeUrgent, CT_LV_StatusLine::sn_Held);
  else if (i_Value < static_cast<int>(so.n_Minimum) || i_Value > static_cast<int>(so.n_Maximum))
    v_Status(sn_GetInvalidRangeMessage(), CT_LV_StatusLine::es_ModeUrgent, CT_LV_StatusLine::sn_Held,
             static_cast<long>(so.n_Minimum), static_cast<long>(so.n_Maximum));
  else
  {
    // The range check has already ruled out negative values.
    const auto n_Value = static_cast<uint32_t>(i_Value);
    switch (i_Id)
    {
    case si_LeadingCharacters:
      m_pso_Current->n_LeadingCharacters = n_Value;
      break;
    case si_LeadingWords:
      m_pso_Current->n_LeadingWords = n_Value;
      break;
    case si_NumberOfDots:
      m_pso_Current->n_NumberOfDots = n_Value;
      break;
    // Any id without a case ends up in the trailing whitespace, so a new number field needs its
    // own case here and in so_Range.
    default:
      m_pso_Current->n_TrailingWhiteSpace = n_Value;
      break;
    }
    v_ClearStatus();
  }
  vv_Validate();
}

void CT_PageSegmentationRules::vv_Validate()
{
  bool b_Valid = true;
  if (m_pso_Current != nullptr)
  {
    // The current rule is judged by its fields, because its record may still hold the last valid
    // number behind a refused entry.
    b_Valid = b_NameIsValid(o_GetText(si_Name, sn_ReadLength));
    for (const int i_Id : {si_LeadingCharacters, si_LeadingWords, si_NumberOfDots, si_TrailingWhiteSpace})
      b_Valid = b_Valid && b_NumberIsValid(i_Id);
  }
  // A rule left with its stops changed under its trailing whitespace.
  for (const std::vector<po_Rule>& rao : m_aao_Rules)
    for (const po_Rule& po : rao)
      if (po.get() != m_pso_Current &&
          (po->n_TrailingWhiteSpace < sn_LeastTrailingWhiteSpace(n_SourcePrimary(), po->o_StopCharacters.o_GetText()) ||
           po->n_TrailingWhiteSpace > sn_MaxShort))
        b_Valid = false;
  v_SetValid(b_Valid);
}

int CT_PageSegmentationRules::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  const int i_Id = static_cast<int>(n_Id);
  switch (i_Id)
  {
  case si_Rules:
    if (n_NotifyCode != LBN_SELCHANGE)
      break;
    v_Select();
    return 1;
  case si_Name:
    if (n_NotifyCode != EN_CHANGE)
      break;
    v_NameChanged();
    return 1;
  case si_Stops:
    if (n_NotifyCode == CBN_EDITCHANGE)
      v_StopsChanged(o_GetText(si_Stops, sn_ReadLength));
    else if (n_NotifyCode == CBN_CLOSEUP)
    {
      // A choice from the list replaces the whole set.
      const LRESULT i = n_Send(si_Stops, CB_GETCURSEL, 0, 0);
      // The list was closed with nothing chosen, so the stops stay as they are.
      if (i < 0)
        return 1;
      const LRESULT i_Length = n_Send(si_Stops, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      // One character more for the null that CB_GETLBTEXT appends; the resize below cuts it off. A
      // length of -1, the error result, counts as 0.
      std::u16string o(static_cast<size_t>(std::max<LRESULT>(i_Length, 0)) + 1, u'\0');
      n_Send(si_Stops, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(o.data()));
      o.resize(static_cast<size_t>(std::max<LRESULT>(i_Length, 0)));
      v_StopsChanged(o);
    }
    else
      break;
    return 1;
  case si_LeadingCharacters:
  case si_LeadingWords:
  case si_NumberOfDots:
  case si_TrailingWhiteSpace:
    if (n_NotifyCode != EN_CHANGE)
      break;
    v_NumberChanged(i_Id);
    return 1;
  default:
    if (n_NotifyCode != BN_CLICKED)
      break;
    switch (i_Id)
    {
    case si_EndRules:
      v_ShowKind(0);
      return 1;
    case si_SkipRules:
      v_ShowKind(1);
      return 1;
    case si_Add:
      v_Add();
      return 1;
    case si_Delete:
      v_Delete();
      return 1;
    case si_Reset:
      v_Reset();
      return 1;
    case si_UserLists:
      v_UserLists();
      return 1;
    default:
      break;
    }
    break;
  }
  return CT_SheetTMSetupPage::vb_Command(n_Id, n_NotifyCode, h_Control);
}

void CT_PageSegmentationRules::OnOK()
{
  // Once per run: the page owns no rule afterwards.
  if (!m_b_Open)
    return;
  m_b_Open = false;
  // The last rule's boxes have not been stored yet, and its record is about to be handed over.
  v_StoreChecks();
  m_pso_Current = nullptr;
  CT_RTF_Segmentator o_Writer;
  for (std::vector<po_Rule>& rao : m_aao_Rules)
  {
    // release() passes ownership to the writer, so the page no longer deletes the record. The end
    // rules go first, as element 0 of the array.
    for (po_Rule& po : rao)
      o_Writer.v_TakeRuleAt(po.release(), 0);
    // Only null pointers are left here, so no record is deleted.
    rao.clear();
  }
  // Has to precede v_EmitRules, so that the emitted text carries the names.
  o_Writer.v_SetRuleFiles(&m_o_AbbreviationFile, &m_o_OrdinalFollowerFile);
  if (m_pcso_Context->pco_Rules != nullptr)
    o_Writer.v_EmitRules(m_pcso_Context->pco_Rules);
}
