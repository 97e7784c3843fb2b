// The TM export and constraints dialog (TMExport.h).
#include "Dialogs/TMExport.h"

#include "Foundation/Database/Database/FlatDataFile.h"
#include "Foundation/Interface/MessageWindow.h"
#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Panes/LVUI.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "TranslationMemory/Exchange/TMDOSFile.h"
#include "TranslationMemory/Exchange/TMWINFile.h"
#include "TranslationMemory/Exchange/TMXFile.h"
#include "TranslationMemory/TUFilter.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// Shows a TM filter as rows of a list box, lets the user edit them, and on OK turns the rows back
// into conditions, choosing an export file first when the caller asked for one. A row's text is
// the field name, a tab and the criterion; its item data packs the field code into the low 16 bits
// and a number above them, with 0 for an OR row. v_SelectConstraint records the selected row in
// m_n_Constraint and m_n_ConstraintData, which the editing steps then work on through
// v_RewriteRow. The filter itself stays untouched until b_Store.
constexpr uintptr_t sn_CodeMask = 0xFFFF;
// The same values serve twice: as bits tested against the setup's n_SystemFields and as field
// codes in the item data.
constexpr unsigned sn_Date1 = 1, sn_Date2 = 2, sn_Date4 = 4, sn_Usage = 8, sn_User16 = 16, sn_User32 = 32;
// The system fields in list order.
constexpr std::array<unsigned, 6> san_SystemFields = {1, 2, 4, 8, 16, 32};
// The files a TM is made of, by extension.
constexpr std::array<const char16_t*, 5> saqcuz_TMExtensions = {u"tmq", u"iix", u"mdf", u"mtf", u"mwf"};

bool sb_IsDate(unsigned n_Code)
{
  return n_Code == sn_Date1 || n_Code == sn_Date2 || n_Code == sn_Date4;
}
bool sb_IsNumeric(unsigned n_Code)
{
  return sb_IsDate(n_Code) || n_Code == sn_Usage;
}
unsigned sn_Code(uintptr_t n_Data)
{
  return static_cast<unsigned>(n_Data & sn_CodeMask);
}
// Undoes the packing: the third attribute is stored as 3 << 16 | es_Attribute, and the shift gives
// 3 again. For source and target text the number is a language ID.
unsigned sn_Number(uintptr_t n_Data)
{
  return static_cast<unsigned>(n_Data >> 16);
}

// The text after the first tab; empty without one.
std::u16string_view so_AfterTab(std::u16string_view o_Row)
{
  // "Name\t>5" gives ">5". An OR row gives a text still starting with a tab, which does no harm
  // because rows with data 0 are recognised before their text is looked at.
  const size_t n = o_Row.find(u'\t');
  return n == std::u16string_view::npos ? std::u16string_view() : o_Row.substr(n + 1);
}

// The leading decimal number; true when there is one or the text begins with "0".
bool sb_LeadingNumber(std::u16string_view o_Text, unsigned* pn_Value)
{
  // Collected in 64 bits and capped after every digit, so a long number stops at 4294967295
  // instead of wrapping round.
  uint64_t n = 0;
  size_t i = 0;
  for (; i < o_Text.size() && o_Text[i] >= u'0' && o_Text[i] <= u'9'; ++i)
    n = std::min<uint64_t>(n * 10 + static_cast<unsigned>(o_Text[i] - u'0'), 0xFFFFFFFFu);
  *pn_Value = static_cast<unsigned>(n);
  // "12abc" gives 12 and true, "abc" and an empty text give 0 and false. Text after the digits is
  // ignored.
  return i > 0;
}

// Works one code unit at a time, so surrogates are left out: half of a pair has no upper case of
// its own. What towupper does beyond ASCII depends on the C locale.
std::u16string so_Upper(std::u16string_view o_Text)
{
  std::u16string o(o_Text);
  for (char16_t& u : o)
    if (u < 0xD800 || u > 0xDFFF)
      u = static_cast<char16_t>(std::towupper(static_cast<wint_t>(u)));
  return o;
}

// Folds A to Z only, whatever the locale; b_IsOwnFile uses it to compare extensions and file
// names.
std::u16string so_Lower(std::u16string o)
{
  for (char16_t& u : o)
    if (u >= u'A' && u <= u'Z')
      u = static_cast<char16_t>(u + (u'a' - u'A'));
  return o;
}
}  // namespace

// A null ppo_Export makes this the constraints dialog: vb_InitDialog picks the other title and
// b_Store asks for no file. The TM and the filter are kept as plain pointers and must outlive the
// dialog.
CT_DialogTMExport::CT_DialogTMExport(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM,
                                     CT_TUFilter* pco_Filter, std::unique_ptr<CT_TMFile>* ppo_Export)
  : CT_Dialog("TMExport", h_Instance, h_Parent, 1), m_pco_TM(pco_TM), m_ppo_Export(ppo_Export), m_pco_Filter(pco_Filter)
{
}

CT_DialogTMExport::~CT_DialogTMExport() = default;

// What n_Number means depends on the code: a position counted from 1 in the TM's name map for
// attributes and text fields, a language ID for source and target text, nothing for system fields.
// A number the map does not know gives an empty name.
CT_UString CT_DialogTMExport::o_FieldName(unsigned n_Code, unsigned n_Number) const
{
  CT_UString o;
  switch (n_Code)
  {
  case st_FilterCondition::es_Attribute:
    if (const CT_UString* pcco = m_pco_TM->pco_GetAttributeNames()->pcco_Get(n_Number))
      o = *pcco;
    break;
  case st_FilterCondition::es_TextField:
    if (const CT_UString* pcco = m_pco_TM->pco_GetTextFieldNames()->pcco_Get(n_Number))
      o = *pcco;
    break;
  case st_FilterCondition::es_SourceText:
  case st_FilterCondition::es_TargetText:
  {
    unsigned n_Primary = 0, n_Sub = 0;
    CT_Language::sv_GetLanguages(n_Number, &n_Primary, &n_Sub);
    CT_LanguageNames::sv_MakeName(&o, n_Primary, n_Sub);
    break;
  }
  default:
    if (const unsigned n_Label = CT_LV_InfoWindow::sn_GetSystemFieldLabel(n_Code); n_Label != 0)
      sv_LV_LoadText(&o, n_Label);
    break;
  }
  return o;
}

void CT_DialogTMExport::v_AddField(const CT_UString& o_Name, uintptr_t n_Data)
{
  n_LBAddString(sn_Fields, &o_Name, n_Data);
}

// Headings carry data 0, the mark by which v_SelectField and v_Add recognise a line that is no
// field.
void CT_DialogTMExport::v_AddHeading(unsigned n_StringId)
{
  CT_UString o_Name;
  sv_LV_LoadText(&o_Name, n_StringId);
  CT_UString o(u"[");
  o.v_Append(o_Name);
  o.v_Append(u"]");
  v_AddField(o, 0);
}

// Writes a condition in the notation v_RowToCondition reads back, operator first: a usage count
// above 5 becomes ">5".
CT_UString CT_DialogTMExport::o_Criterion(const st_FilterCondition* pcso) const
{
  const unsigned n_Code = static_cast<unsigned>(pcso->i_Field);
  std::u16string o;
  if (pcso->i_Operator == st_FilterCondition::es_Equal)
    o = u"=";  // the engine's operator character leaves equality unmarked
  else if (const char c = CT_TUFilter::c_GetFilterOperator(pcso->i_Operator); c != 0)
    o = static_cast<char16_t>(c);
  if (n_Code == st_FilterCondition::es_Attribute)
  {
    // An attribute condition holds numbers, so its text is found in steps: number to name, name to
    // value map, value number to text. If a step finds nothing, the criterion is just the
    // operator.
    if (const CT_UString* pcco_Name =
          m_pco_TM->pco_GetAttributeNames()->pcco_Get(static_cast<unsigned>(pcso->i_Number)))
      if (const CT_StringOrdinalMap* pcco_Values = m_pco_TM->pco_GetAttributeValueMap(pcco_Name))
        if (const CT_UString* pcco_Value = pcco_Values->pcco_Get(static_cast<unsigned>(pcso->i_Value)))
          o += pcco_Value->o_GetText();
  }
  else if (n_Code == sn_Usage)
    o += CT_UString(std::to_string(static_cast<unsigned>(pcso->i_Value))).o_GetText();
  else if (sb_IsDate(n_Code))
  {
    CT_UString o_Date;
    CT_Time::sv_Format(&o_Date, static_cast<unsigned>(pcso->i_Value), ", ", CT_Time::sn_FORMAT_STANDARD);
    o += o_Date.o_GetText();
  }
  else
    o += pcso->o_Pattern.o_GetText();
  return CT_UString(o);
}

// Expects pso with operator 0, since a bare value is recognised by that. For the usage count, ">5"
// gives es_Greater and 5, while "5" gives es_Equal and 5.
void CT_DialogTMExport::v_RowToCondition(uintptr_t n_Data, std::u16string_view o_Text, st_FilterCondition* pso) const
{
  // Data 0 is an OR row; its text is for display and is not parsed.
  if (n_Data == 0)
  {
    pso->i_Operator = st_FilterCondition::es_Or;
    return;
  }
  const unsigned n_Code = sn_Code(n_Data);
  pso->i_Field = static_cast<int>(n_Code);
  pso->i_Number = static_cast<int>(sn_Number(n_Data));
  // The "!" is taken off before the field kinds part, so attribute values and patterns are looked
  // up and stored without it.
  if (!o_Text.empty() && o_Text.front() == u'!')
  {
    pso->i_Operator = st_FilterCondition::es_Not;
    o_Text.remove_prefix(1);
  }
  if (n_Code == st_FilterCondition::es_Attribute)
  {
    const CT_UString* pcco_Name = m_pco_TM->pco_GetAttributeNames()->pcco_Get(sn_Number(n_Data));
    const CT_StringOrdinalMap* pcco_Values =
      pcco_Name != nullptr ? m_pco_TM->pco_GetAttributeValueMap(pcco_Name) : nullptr;
    // The condition keeps the value's number in the attribute's map, not its text; without a map
    // it is 0.
    pso->i_Value = pcco_Values != nullptr ? static_cast<int>(pcco_Values->n_Get(o_Text)) : 0;
    return;
  }
  // From here up the text is a pattern and is kept as it stands, even with a leading "<" or "=".
  // Below remain the dates and the usage count, which take a comparison sign.
  if (n_Code >= sn_User16)
  {
    pso->o_Pattern = CT_UString(o_Text);
    return;
  }
  if (!o_Text.empty())
    switch (o_Text.front())
    {
    case u'<':
      pso->i_Operator = st_FilterCondition::es_Less;
      o_Text.remove_prefix(1);
      break;
    case u'=':
      pso->i_Operator = st_FilterCondition::es_Equal;
      o_Text.remove_prefix(1);
      break;
    case u'>':
      pso->i_Operator = st_FilterCondition::es_Greater;
      o_Text.remove_prefix(1);
      break;
    default:
      break;
    }
  // A bare value asks for equality; a numeric field has no "not".
  const bool b_Bare = pso->i_Operator == 0 || pso->i_Operator == st_FilterCondition::es_Not;
  bool b_Value = false;
  if (n_Code == sn_Usage)
  {
    unsigned n = 0;
    b_Value = sb_LeadingNumber(o_Text, &n);
    pso->i_Value = static_cast<int>(n);
  }
  else
  {
    CT_Time o_Time(0u);
    const CT_UString o_Date(o_Text);
    // A text that is no date leaves i_Value untouched and b_Value false.
    if (!o_Text.empty() && o_Time.b_Set(&o_Date))
    {
      pso->i_Value = static_cast<int>(o_Time.n_GetTime());
      b_Value = true;
    }
  }
  // A bare value that could not be read ends with operator 0, and a "!" in front of a number or
  // date is dropped: "!5" becomes equal to 5.
  if (b_Bare)
    pso->i_Operator = b_Value ? st_FilterCondition::es_Equal : 0;
}

int CT_DialogTMExport::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  m_h_Add = GetDlgItem(m_h_Dialog, sn_Add);
  m_h_Delete = GetDlgItem(m_h_Dialog, sn_Delete);
  m_h_Or = GetDlgItem(m_h_Dialog, sn_Or);
  m_h_Not = GetDlgItem(m_h_Dialog, sn_Not);
  m_h_Constraints = GetDlgItem(m_h_Dialog, sn_Constraints);
  m_h_Picklist = GetDlgItem(m_h_Dialog, sn_Picklist);
  m_h_Fields = GetDlgItem(m_h_Dialog, sn_Fields);
  m_h_Criterion = GetDlgItem(m_h_Dialog, sn_Criterion);
  n_Send(sn_Criterion, EM_LIMITTEXT, sn_MaxCriterion, 0);
  // The criterion of a field row starts at the first stop; the two tabs of an OR row carry its
  // word to the second.
  const std::array<int, 2> ai_Stops = {110, 170};
  n_Send(sn_Constraints, LB_SETTABSTOPS, ai_Stops.size(), reinterpret_cast<LPARAM>(ai_Stops.data()));

  // The field list.
  const st_TMSetup* pcso = m_pco_TM->pso_GetSetup();
  // This heading takes index 0 and the source language index 1, which is why index 1 is selected
  // at the end.
  v_AddHeading(4109);
  v_AddField(o_FieldName(st_FilterCondition::es_SourceText,
                         CT_Language::sn_MakeLanguageID(pcso->so_Source.n_Primary, pcso->so_Source.n_Sub)),
             static_cast<uintptr_t>(CT_Language::sn_MakeLanguageID(pcso->so_Source.n_Primary, pcso->so_Source.n_Sub))
                 << 16 |
               st_FilterCondition::es_SourceText);
  // The second bound keeps the index inside aso_Targets whatever count the setup holds.
  for (unsigned n = 0; n < pcso->n_Targets && n < st_TMSetup::sn_MaxTargets; ++n)
  {
    const unsigned n_Id = CT_Language::sn_MakeLanguageID(pcso->aso_Targets[n].n_Primary, pcso->aso_Targets[n].n_Sub);
    v_AddField(o_FieldName(st_FilterCondition::es_TargetText, n_Id),
               static_cast<uintptr_t>(n_Id) << 16 | st_FilterCondition::es_TargetText);
  }
  // The blank separator has data 0 like a heading, so it cannot be added as a constraint.
  v_AddField(CT_UString(u""), 0);
  v_AddHeading(4104);
  // Offers just the system fields whose bit is set in this TM's setup, in the order of the array.
  for (const unsigned n_Bit : san_SystemFields)
    if ((pcso->n_SystemFields & n_Bit) != 0)
      v_AddField(o_FieldName(n_Bit, 0), n_Bit);
  const CT_StringOrdinalMap* pcco_TextFields = m_pco_TM->pco_GetTextFieldNames();
  if (pcco_TextFields != nullptr && pcco_TextFields->n_GetCount() != 0)
  {
    v_AddField(CT_UString(u""), 0);
    v_AddHeading(4105);
    // The number packed here is the map position counted from 1, the same one o_FieldName and the
    // conditions use.
    for (unsigned n = 1; n <= pcco_TextFields->n_GetCount(); ++n)
      v_AddField(*pcco_TextFields->pcco_Get(n), static_cast<uintptr_t>(n) << 16 | st_FilterCondition::es_TextField);
  }
  const CT_StringOrdinalMap* pcco_Attributes = m_pco_TM->pco_GetAttributeNames();
  if (pcco_Attributes != nullptr && pcco_Attributes->n_GetCount() != 0)
  {
    v_AddField(CT_UString(u""), 0);
    v_AddHeading(4106);
    for (unsigned n = 1; n <= pcco_Attributes->n_GetCount(); ++n)
      v_AddField(*pcco_Attributes->pcco_Get(n), static_cast<uintptr_t>(n) << 16 | st_FilterCondition::es_Attribute);
  }

  // The rows of the filter.
  const CT_Array<st_FilterCondition*>* pcco_Conditions = m_pco_Filter->pcco_GetConditions();
  // Rows follow the order of the conditions, and b_Store reads them in that order again, so the OR
  // rows keep their places between the others.
  for (unsigned n = 1; n <= pcco_Conditions->n_GetCount(); ++n)
  {
    const st_FilterCondition* pcso_Condition = pcco_Conditions->o_GetAt(n);
    if (pcso_Condition->i_Operator == st_FilterCondition::es_Or)
    {
      CT_UString o_Or;
      sv_LV_LoadText(&o_Or, sn_OrText);
      CT_UString o(u"\t\t");
      o.v_Append(o_Or);
      n_LBAddString(sn_Constraints, &o, 0);
      continue;
    }
    CT_UString o =
      o_FieldName(static_cast<unsigned>(pcso_Condition->i_Field), static_cast<unsigned>(pcso_Condition->i_Number));
    o.v_Append(u"\t");
    o.v_Append(o_Criterion(pcso_Condition));
    // Packed exactly as in the field list, because v_SelectConstraint finds the field of a row by
    // comparing the whole value. The cast to unsigned comes before the widening, so a negative
    // number would not fill the upper half of a 64-bit value.
    n_LBAddString(sn_Constraints, &o,
                  static_cast<uintptr_t>(static_cast<unsigned>(pcso_Condition->i_Number)) << 16 |
                    (static_cast<unsigned>(pcso_Condition->i_Field) & sn_CodeMask));
  }

  // These controls act on a constraint row and stay disabled until one is selected.
  EnableWindow(m_h_Delete, FALSE);
  EnableWindow(m_h_Or, FALSE);
  EnableWindow(m_h_Criterion, FALSE);
  EnableWindow(m_h_Picklist, FALSE);
  CT_UString o_Caption;
  sv_LV_LoadText(&o_Caption, m_ppo_Export != nullptr ? sn_TitleExport : sn_TitleConstraints);
  SetWindowTextW(m_h_Dialog, o_Caption.qcuz_GetString());
  v_SetCurSel(sn_Fields, 1);
  SetFocus(m_h_Fields);
  return 0;
}

CT_UString CT_DialogTMExport::o_RowText(unsigned n_Index) const
{
  CT_UString o;
  v_GetListText(&o, sn_Constraints, n_Index);
  return o;
}

int CT_DialogTMExport::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  // A message about an earlier input goes away with the next command, before that command can show
  // its own.
  v_ClearMessage();
  switch (n_Id)
  {
  case sn_Fields:
    v_SelectField(n_NotifyCode);
    return 1;
  case sn_Constraints:
    if (n_NotifyCode == LBN_SELCHANGE)
      v_SelectConstraint();
    return 1;
  case sn_Add:
    v_Add();
    return 1;
  case sn_Delete:
    v_Delete();
    return 1;
  case sn_Or:
    v_Or();
    return 1;
  case sn_Not:
    v_Not();
    return 1;
  case sn_Criterion:
    // The enabled state works as a gate: v_SelectConstraint fills the field while it is disabled,
    // and that write must not come back as an edit of the row.
    if (n_NotifyCode == EN_CHANGE && IsWindowEnabled(m_h_Criterion))
      v_ChangeCriterion();
    return 1;
  case sn_Picklist:
    if (n_NotifyCode == LBN_SELCHANGE && IsWindowEnabled(m_h_Picklist))
      v_SelectValue();
    return 1;
  case IDOK:
    // When b_Store fails, for example because the file choice was cancelled, the dialog stays open
    // with its rows.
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

void CT_DialogTMExport::v_SelectField(unsigned n_NotifyCode)
{
  // For notifications other than a new selection, such as a double click, the data is read for the
  // field selected last.
  m_n_FieldCode = static_cast<uintptr_t>(n_Send(sn_Fields, LB_GETITEMDATA, m_n_Field, 0));
  if (n_NotifyCode == LBN_SELCHANGE)
  {
    const LRESULT i = n_Send(sn_Fields, LB_GETCURSEL, 0, 0);
    // No selection is treated like a heading: code 0, which disables Add and Not.
    m_n_Field = i < 0 ? 0 : static_cast<unsigned>(i);
    m_n_FieldCode = i < 0 ? 0 : static_cast<uintptr_t>(n_Send(sn_Fields, LB_GETITEMDATA, m_n_Field, 0));
    EnableWindow(m_h_Add, m_n_FieldCode != 0);
    // Dates and the usage count have no negation, so Not is kept for the other fields.
    EnableWindow(m_h_Not, m_n_FieldCode != 0 && !sb_IsNumeric(sn_Code(m_n_FieldCode)));
    // Criterion and value list belong to a selected constraint, not to a field; v_SelectConstraint
    // enables the right one again.
    EnableWindow(m_h_Criterion, FALSE);
    EnableWindow(m_h_Picklist, FALSE);
  }
  else if (n_NotifyCode == LBN_DBLCLK && m_n_FieldCode != 0)
    n_Command(sn_Add, BN_CLICKED);
}

void CT_DialogTMExport::v_SelectConstraint()
{
  const LRESULT i_Count = n_Send(sn_Constraints, LB_GETCOUNT, 0, 0);
  if (i_Count <= 0)
  {
    // An empty list is given the data of an OR row, so the branch for data 0 below resets the
    // controls for both.
    m_n_ConstraintData = 0;
    EnableWindow(m_h_Delete, FALSE);
  }
  else
  {
    const LRESULT i = n_Send(sn_Constraints, LB_GETCURSEL, 0, 0);
    m_n_Constraint = i < 0 ? 0 : static_cast<unsigned>(i);
    m_n_ConstraintData = static_cast<uintptr_t>(n_Send(sn_Constraints, LB_GETITEMDATA, m_n_Constraint, 0));
    EnableWindow(m_h_Delete, TRUE);
  }
  // The criterion is written while its field is disabled, so that the
  // EN_CHANGE of the write leaves the row alone.
  EnableWindow(m_h_Criterion, FALSE);
  if (m_n_ConstraintData == 0)
  {
    EnableWindow(m_h_Or, FALSE);
    EnableWindow(m_h_Not, FALSE);
    EnableWindow(m_h_Picklist, FALSE);
    SetWindowTextW(m_h_Criterion, u"");
    n_Send(sn_Picklist, LB_RESETCONTENT, 0, 0);
    return;
  }
  // Or is available from a field row but not from an OR row, so this button does not put one OR
  // directly after another.
  EnableWindow(m_h_Or, TRUE);
  const unsigned n_Code = sn_Code(m_n_ConstraintData);
  EnableWindow(m_h_Not, !sb_IsNumeric(n_Code));
  const CT_UString o_Row = o_RowText(m_n_Constraint);
  std::u16string_view o_Value = so_AfterTab(o_Row.o_GetText());
  if (n_Code == st_FilterCondition::es_Attribute)
  {
    SetWindowTextW(m_h_Criterion, u"");
    n_Send(sn_Picklist, LB_RESETCONTENT, 0, 0);
    const CT_UString* pcco_Name = m_pco_TM->pco_GetAttributeNames()->pcco_Get(sn_Number(m_n_ConstraintData));
    if (const CT_StringOrdinalMap* pcco_Values =
          pcco_Name != nullptr ? m_pco_TM->pco_GetAttributeValueMap(pcco_Name) : nullptr)
      v_Map2ListBox(pcco_Values, sn_Picklist);
    // The value map has no "!", so "!Red" is looked up as "Red"; the row itself keeps its mark.
    if (!o_Value.empty() && o_Value.front() == u'!')
      o_Value.remove_prefix(1);
    const CT_UString o_Find(o_Value);
    // Starting at -1 searches from the top. If nothing matches, the result LB_ERR is -1 too, and
    // LB_SETCURSEL with -1 clears the selection.
    const LRESULT i_Found = n_Send(sn_Picklist, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(o_Find.qcuz_GetString()));
    n_Send(sn_Picklist, LB_SETCURSEL, static_cast<WPARAM>(i_Found), 0);
    EnableWindow(m_h_Picklist, TRUE);
  }
  else
  {
    EnableWindow(m_h_Picklist, FALSE);
    n_Send(sn_Picklist, LB_RESETCONTENT, 0, 0);
    const CT_UString o_Criterion(o_Value);
    SetWindowTextW(m_h_Criterion, o_Criterion.qcuz_GetString());
    EnableWindow(m_h_Criterion, TRUE);
  }
  // The field of the row becomes the current field.
  const LRESULT i_Fields = n_Send(sn_Fields, LB_GETCOUNT, 0, 0);
  // Compares code and number together, so two attributes, which share a code, are told apart. If
  // no field matches, the current field stays.
  for (LRESULT i = 0; i < i_Fields; ++i)
    if (static_cast<uintptr_t>(n_Send(sn_Fields, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == m_n_ConstraintData)
    {
      n_Send(sn_Fields, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      m_n_Field = static_cast<unsigned>(i);
      m_n_FieldCode = m_n_ConstraintData;
      break;
    }
}

void CT_DialogTMExport::v_InsertRow(const CT_UString& o_Text, uintptr_t n_Data)
{
  const LRESULT i_Count = n_Send(sn_Constraints, LB_GETCOUNT, 0, 0);
  // A new row goes right behind the current one: with index 2 selected it gets index 3. In an
  // empty list the remembered index means nothing, so 0 is used.
  const WPARAM n_At = i_Count <= 0 ? 0 : m_n_Constraint + 1;
  const LRESULT i = n_Send(sn_Constraints, LB_INSERTSTRING, n_At, reinterpret_cast<LPARAM>(o_Text.qcuz_GetString()));
  // The data is set before the row is selected, so that the row is complete by the time its
  // selection is read.
  n_Send(sn_Constraints, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(n_Data));
  v_SetCurSel(sn_Constraints, static_cast<unsigned>(i));
}

// Starts the row with a usable criterion where the field kind has one: a date gets ">" and the
// default date, the usage count ">0", an attribute its first value. Text and user fields start
// empty.
void CT_DialogTMExport::v_Add()
{
  if (m_n_FieldCode == 0)
    return;
  CT_UString o;
  v_GetListText(&o, sn_Fields, m_n_Field);
  o.v_Append(u"\t");
  const unsigned n_Code = sn_Code(m_n_FieldCode);
  if (sb_IsDate(n_Code))
  {
    CT_UString o_Date;
    CT_Time::sv_Format(&o_Date, sn_DefaultDate, ", ", CT_Time::sn_FORMAT_STANDARD);
    o.v_Append(u">");
    o.v_Append(o_Date);
  }
  else if (n_Code == sn_Usage)
    o.v_Append(u">0");
  else if (n_Code == st_FilterCondition::es_Attribute)
  {
    const CT_UString* pcco_Name = m_pco_TM->pco_GetAttributeNames()->pcco_Get(sn_Number(m_n_FieldCode));
    const CT_StringOrdinalMap* pcco_Values =
      pcco_Name != nullptr ? m_pco_TM->pco_GetAttributeValueMap(pcco_Name) : nullptr;
    if (pcco_Values != nullptr && pcco_Values->n_GetCount() != 0)
      o.v_Append(*pcco_Values->pcco_Get(1));
  }
  v_InsertRow(o, m_n_FieldCode);
  // The focus goes to where the criterion is changed: the value list for an attribute, the edit
  // field otherwise.
  SetFocus(n_Code == st_FilterCondition::es_Attribute ? m_h_Picklist : m_h_Criterion);
  v_SetDefaultButton(IDOK);
}

void CT_DialogTMExport::v_Delete()
{
  const LRESULT i_Count = n_Send(sn_Constraints, LB_GETCOUNT, 0, 0);
  if (i_Count > 0)
  {
    n_Send(sn_Constraints, LB_DELETESTRING, m_n_Constraint, 0);
    // i_Count is the count before the deletion. Of three rows, deleting index 0 selects 0 again (0
    // < 2), while deleting index 2 selects 1, the new last row.
    if (i_Count > 1)
      n_Send(sn_Constraints, LB_SETCURSEL,
             m_n_Constraint < static_cast<unsigned>(i_Count - 1) ? m_n_Constraint : m_n_Constraint - 1, 0);
    // LB_SETCURSEL sends no notification, so the command is sent by hand. It must run for an
    // emptied list too, to reset m_n_ConstraintData and the controls.
    n_Command(sn_Constraints, LBN_SELCHANGE);
  }
  v_SetDefaultButton(IDOK);
  SetFocus(m_h_Fields);
}

void CT_DialogTMExport::v_Or()
{
  CT_UString o_Or;
  sv_LV_LoadText(&o_Or, sn_OrText);
  // Two tabs leave the name and criterion columns empty. Data 0, not the word, is what b_Store
  // later recognises as OR.
  CT_UString o(u"\t\t");
  o.v_Append(o_Or);
  v_InsertRow(o, 0);
  v_SetDefaultButton(IDOK);
  SetFocus(m_h_Fields);
}

void CT_DialogTMExport::v_Not()
{
  // The Not button can be enabled by the selected field while the current row is an OR or a
  // numeric one, so the row is checked here again.
  if (m_n_ConstraintData == 0 || sb_IsNumeric(sn_Code(m_n_ConstraintData)))
    return;
  // This copy has to live to the end of the function, because o_Value is a view into it.
  const CT_UString o_Row = o_RowText(m_n_Constraint);
  const std::u16string_view o_Value = so_AfterTab(o_Row.o_GetText());
  // Toggles the mark: "Red" becomes "!Red" and the next click makes it "Red" again. An empty
  // criterion gets none.
  if (!o_Value.empty())
  {
    if (o_Value.front() == u'!')
      v_RewriteRow(o_Value.substr(1));
    else
      v_RewriteRow(u"!" + std::u16string(o_Value));
  }
  v_SetDefaultButton(IDOK);
  SetFocus(m_h_Constraints);
}

void CT_DialogTMExport::v_ChangeCriterion()
{
  CT_UString o_Text;
  {
    const int i = GetWindowTextLengthW(m_h_Criterion);
    // One unit more than the length, for the null GetWindowTextW writes; the resize below removes
    // it and applies the same limit as EM_LIMITTEXT.
    std::u16string o(static_cast<size_t>(i) + 1, u'\0');
    GetWindowTextW(m_h_Criterion, reinterpret_cast<WCHAR*>(o.data()), i + 1);
    o.resize(std::min<size_t>(static_cast<size_t>(i), sn_MaxCriterion));
    o_Text = CT_UString(o);
  }
  std::u16string o_Criterion(o_Text.o_GetText());
  const unsigned n_Code = sn_Code(m_n_ConstraintData);
  // Codes above the user fields are free text and go into the row as typed.
  if (n_Code <= sn_User32)
  {
    // The comparison sign is skipped for the check alone; the row receives the whole text, sign
    // included.
    const size_t n_Start =
      !o_Criterion.empty() && (o_Criterion[0] == u'<' || o_Criterion[0] == u'=' || o_Criterion[0] == u'>') ? 1 : 0;
    const std::u16string_view o_Value = std::u16string_view(o_Criterion).substr(n_Start);
    // An empty value and "0" pass without the date check, so the field can be emptied.
    if (sb_IsDate(n_Code) && !o_Value.empty() && o_Value != u"0")
    {
      CT_Time o_Time(0u);
      const CT_UString o_Date(o_Value);
      if (!o_Time.b_Set(&o_Date))
      {
        CT_UString o_Mask;
        CT_Time::sv_GetInputMask(&o_Mask);
        CT_UString o_Shown(u"[<,>,=]");
        o_Shown.v_Append(o_Mask);
        vv_Message(6017, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held, o_Shown);
        // The row keeps the last criterion that was accepted. As this runs on every change, a
        // half-typed date shows the mask and reaches the row once it can be read.
        return;
      }
    }
    else if (n_Code == sn_User16 || n_Code == sn_User32)
      o_Criterion = so_Upper(o_Criterion);
    else if (n_Code == sn_Usage)
    {
      unsigned n = 0;
      // An emptied usage count has no digits either and is turned down here, unlike an empty date.
      if (!sb_LeadingNumber(o_Value, &n))
      {
        vv_Message(sn_GetNotNumericMessage(), CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
        return;
      }
    }
  }
  v_RewriteRow(o_Criterion);
}

void CT_DialogTMExport::v_SelectValue()
{
  const LRESULT i = n_Send(sn_Picklist, LB_GETCURSEL, 0, 0);
  // No value is selected, so the row stays as it is.
  if (i < 0)
    return;
  CT_UString o_Value;
  v_GetListText(&o_Value, sn_Picklist, static_cast<unsigned>(i));
  // The value replaces the entire criterion, so a "!" before the old one goes with it.
  v_RewriteRow(o_Value.o_GetText());
}

// Replaces what follows the first tab of the current row and keeps the field name before it. The
// list box cannot change an item's text, so a new item takes the old one's place, with redrawing
// switched off to avoid flicker.
void CT_DialogTMExport::v_RewriteRow(std::u16string_view o_Criterion)
{
  const CT_UString o_Row = o_RowText(m_n_Constraint);
  const std::u16string_view o_Text = o_Row.o_GetText();
  const size_t n_Tab = o_Text.find(u'\t');
  std::u16string o(o_Text.substr(0, n_Tab == std::u16string_view::npos ? o_Text.size() : n_Tab));
  o += u'\t';
  o += o_Criterion;
  const CT_UString o_New(o);
  SendMessageW(m_h_Constraints, WM_SETREDRAW, FALSE, 0);
  // The new row is inserted behind the old one and moves to its index when that is deleted, so
  // m_n_Constraint stays valid. It starts without the field's data, which is therefore set again.
  n_Send(sn_Constraints, LB_INSERTSTRING, m_n_Constraint + 1, reinterpret_cast<LPARAM>(o_New.qcuz_GetString()));
  n_Send(sn_Constraints, LB_DELETESTRING, m_n_Constraint, 0);
  n_Send(sn_Constraints, LB_SETITEMDATA, m_n_Constraint, static_cast<LPARAM>(m_n_ConstraintData));
  SendMessageW(m_h_Constraints, WM_SETREDRAW, TRUE, 0);
  // Restores the selection without a notification; running v_SelectConstraint here would write to
  // the criterion field while the user is typing in it.
  n_Send(sn_Constraints, LB_SETCURSEL, m_n_Constraint, 0);
}

// *pn_Entry receives the chosen filter entry, from which b_MakeExportFile picks the file format.
bool CT_DialogTMExport::vb_ChooseFile(CT_WinFile* pco_File, unsigned* pn_Entry)
{
  return CT_LV_UI::sb_GetFilename(m_h_Dialog, sn_HelpContext, true, sn_SaveTitle, sn_SaveFilter, "txt", pco_File, 0,
                                  nullptr, pn_Entry);
}

// Tells whether the chosen path is one of the files that make up the TM, which an export would
// otherwise write over.
bool CT_DialogTMExport::b_IsOwnFile(const CT_WinFile* pcco_File) const
{
  namespace fs = std::filesystem;
  const fs::path o_Chosen(CT_WinFile::so_ToSystemPath(pcco_File->o_GetPath().o_GetText()));
  fs::path o_Base(CT_WinFile::so_ToSystemPath(m_pco_TM->pcco_GetFile()->o_GetPath().o_GetText()));
  const std::u16string o_BaseExtension = so_Lower(o_Base.extension().u16string());
  // The extension is cut only when it is one of the TM's, so a name such as "proj.v2" keeps its
  // ".v2".
  for (const char16_t* qcuz : saqcuz_TMExtensions)
    if (o_BaseExtension == std::u16string(u".") + qcuz)
      o_Base.replace_extension();
  // With an error code the calls below report trouble without throwing; a path that does not exist
  // simply does not match.
  std::error_code o_Error;
  const fs::path o_ChosenWhole = fs::weakly_canonical(o_Chosen, o_Error);
  for (const char16_t* qcuz : saqcuz_TMExtensions)
  {
    fs::path o_Own = o_Base;
    // Appends instead of replacing: "proj.v2" has to become "proj.v2.tmq", not "proj.tmq".
    o_Own += u".";
    o_Own += qcuz;
    // Compares the files themselves, so another spelling of the path or a link to the same file is
    // found as well.
    if (fs::equivalent(o_Chosen, o_Own, o_Error))
      return true;
    // The same name with the TM's extension, whatever the case (the file
    // may not exist yet where the TM's index was never built).
    const fs::path o_OwnWhole = fs::weakly_canonical(o_Own, o_Error);
    if (o_ChosenWhole.parent_path() == o_OwnWhole.parent_path() &&
        so_Lower(o_ChosenWhole.filename().u16string()) == so_Lower(o_OwnWhole.filename().u16string()))
      return true;
  }
  return false;
}

bool CT_DialogTMExport::b_MakeExportFile()
{
  // Emptied first, so a cancelled or refused choice leaves the caller without an export file from
  // an earlier try.
  m_ppo_Export->reset();
  CT_WinFile o_File;
  unsigned n_Entry = 1;
  if (!vb_ChooseFile(&o_File, &n_Entry))
    return false;
  if (b_IsOwnFile(&o_File))
  {
    vv_Message(sn_OwnFileMessage, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
    return false;
  }
  CT_FlatFileDatabase o_Database(&o_File, 1, 0);
  // Entries 1 and 2 create the same class and differ in its fourth argument, 1 or 0. Any entry
  // other than 2, 3 and 4 is treated like the first.
  switch (n_Entry)
  {
  case 2:
    m_ppo_Export->reset(new CT_TMWINFile(&o_Database, m_pco_TM, nullptr, 0, nullptr, 0));
    break;
  case 3:
    m_ppo_Export->reset(new CT_TMDOSFile(&o_Database, m_pco_TM, nullptr));
    break;
  case 4:
    m_ppo_Export->reset(new CT_TMXFile(&o_Database, m_pco_TM, nullptr));
    break;
  default:
    m_ppo_Export->reset(new CT_TMWINFile(&o_Database, m_pco_TM, nullptr, 1, nullptr, 0));
    break;
  }
  return true;
}

int CT_DialogTMExport::b_Store()
{
  // The file is settled before the filter is touched, so returning 0 here leaves the old
  // conditions in place.
  if (m_ppo_Export != nullptr && !b_MakeExportFile())
    return 0;
  m_pco_Filter->v_RemoveAll();
  const LRESULT i_Count = n_Send(sn_Constraints, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
  {
    const uintptr_t n_Data = static_cast<uintptr_t>(n_Send(sn_Constraints, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    const CT_UString o_Row = o_RowText(static_cast<unsigned>(i));
    // Not deleted here: the condition is handed to the filter by v_Take.
    auto* pso = new st_FilterCondition;
    v_RowToCondition(n_Data, so_AfterTab(o_Row.o_GetText()), pso);
    m_pco_Filter->v_Take(pso);
  }
  return 1;
}
