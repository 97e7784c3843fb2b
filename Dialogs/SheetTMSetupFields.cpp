// The Fields page of the TM setup sheet.
#include "Dialogs/SheetTMSetupFields.h"

#include "GUI/Shell/StatusLine.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AttributeValueSet.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cctype>

namespace
{
// Edits the names of text fields, attributes and attribute values, which stored data refers to by
// number, that is, by place in the list. The list boxes hold the names being edited, and
// m_ao_Attributes runs parallel to the attribute list with each attribute's values. The value list
// shows one attribute at a time, and v_SyncValues copies it back before another takes its place or
// the page is stored. m_i_List and m_i_Index name the current row, which the one edit field
// renames. vv_Open finds the highest numbers in use, v_UpdateDelete decides from them what may go,
// and OnOK replaces the TM's lists.
std::u16string so_Folded(std::u16string_view o)
{
  std::u16string o_Out(o);
  // Only ASCII letters are folded, so Client and CLIENT count as one name while names differing in
  // the case of an accented letter stay distinct.
  for (char16_t& u : o_Out)
    if (u < 0x80)
      u = static_cast<char16_t>(std::tolower(static_cast<int>(u)));
  return o_Out;
}

// Keeping just the highest number is enough: deleting a row moves down only the rows after it, so
// whatever lies above the highest number in use can go without renumbering anything in use.
void sv_Raise(unsigned* pn, unsigned n)
{
  *pn = std::max(*pn, n);
}
}  // namespace

void CT_PageTMFields::vv_Open()
{
  m_b_NoTUs = m_pco_TM->n_GetTUCount() == 0;
  n_Send(si_Field, EM_LIMITTEXT, sn_MaxName, 0);
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  m_n_StoredTextFields = pcso->n_TextFields;
  m_n_StoredAttributes = pcso->n_Attributes;
  for (unsigned a = 1; a <= pcso->n_Attributes; ++a)
  {
    st_Attribute so;
    // The values are copied, so edits do not reach the TM before OnOK. An attribute without a
    // value map gets an empty one.
    so.po_Values = std::make_unique<CT_StringOrdinalMap>(8);
    if (const CT_StringOrdinalMap* pcco = m_pco_TM->pcco_GetValueMap(a))
      *so.po_Values = *pcco;
    so.n_StoredValues = so.po_Values->n_GetCount();
    m_ao_Attributes.push_back(std::move(so));
  }
  // What stored data names by number: project-password keys, and every
  // user's sets as stored and as the open user holds them.
  if (m_b_NoTUs)
  {
    auto v_Name = [&](unsigned n_Attribute, unsigned n_Value) {
      sv_Raise(&m_n_UsedAttributes, n_Attribute);
      // A number beyond the known attributes still raises the attribute mark but has no value mark
      // to raise; the test keeps the index in range.
      if (n_Attribute >= 1 && n_Attribute <= m_ao_Attributes.size())
        sv_Raise(&m_ao_Attributes[n_Attribute - 1].n_UsedValues, n_Value);
    };
    auto v_NameSet = [&](const CT_AttributeValueSet* pcco_Set) {
      for (unsigned n = 1; pcco_Set != nullptr && n <= pcco_Set->n_GetCount(); ++n)
      {
        const st_AttributeValues* pcso_Entry = pcco_Set->pcso_GetAt(n);
        // Value 0 records the attribute alone, so an entry that lists no values still protects its
        // attribute.
        v_Name(static_cast<unsigned>(pcso_Entry->i_Attribute), 0);
        for (unsigned v = 1; v <= pcso_Entry->n_GetCount(); ++v)
          v_Name(static_cast<unsigned>(pcso_Entry->i_Attribute), pcso_Entry->n_GetValueAt(v));
      }
    };
    const CT_StringNumberMap* pcco_Keys = m_pco_TM->pco_GetProjectPasswords();
    // Splits the project key: 0x30002 names attribute 2 and value 3.
    for (unsigned n = 1; n <= pcco_Keys->n_GetCount(); ++n)
      v_Name(pcco_Keys->n_GetNumberAt(n) & 0xFFFFu, pcco_Keys->n_GetNumberAt(n) >> 16);
    CT_AttributeValueSet o_Stored;
    std::vector<unsigned> an_TextFields;
    if (!m_pco_TM->b_GetUserRecordNames(&o_Stored, &an_TextFields))
    {
      // Records that cannot be read may name anything: nothing stored is
      // deleted then.
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      // With the marks level with the stored counts, no stored row lies above them. The sets read
      // below can only raise the marks, never lower them.
      m_n_UsedAttributes = m_n_StoredAttributes;
      m_n_UsedTextFields = m_n_StoredTextFields;
      for (st_Attribute& ro : m_ao_Attributes)
        ro.n_UsedValues = ro.n_StoredValues;
    }
    v_NameSet(&o_Stored);
    v_NameSet(m_pco_TM->pco_GetProjectValues());
    v_NameSet(m_pco_TM->pco_GetFilterValues());
    for (const unsigned n : an_TextFields)
      sv_Raise(&m_n_UsedTextFields, n);
    const CT_StringNumberMap* pcco_Fields = m_pco_TM->pco_GetProjectTextFields();
    for (unsigned n = 1; n <= pcco_Fields->n_GetCount(); ++n)
      sv_Raise(&m_n_UsedTextFields, pcco_Fields->n_GetNumberAt(n));
  }
  v_Map2ListBox(m_pco_TM->pco_GetTextFieldNames(), si_TextFields);
  v_Map2ListBox(m_pco_TM->pco_GetAttributeNames(), si_Attributes);
  if (m_ao_Attributes.empty())
  {
    // Makes Add create an attribute although no row is there to select.
    m_i_List = si_Attributes;
    v_NoEntry();
  }
  else
    v_SetCurSel(si_Attributes, 0);
}

// An index of -1 makes v_FieldChanged and v_Delete do nothing. m_i_List is kept, so Add still
// knows which list to extend.
void CT_PageTMFields::v_NoEntry()
{
  m_i_Index = -1;
  v_Enable(si_Field, false);
  v_Enable(si_Delete, false);
  v_Enable(si_Add, true);
}

unsigned CT_PageTMFields::n_Count(int i_List) const
{
  const LRESULT i = n_Send(i_List, LB_GETCOUNT, 0, 0);
  return i > 0 ? static_cast<unsigned>(i) : 0;
}

// Rows below this count were in the TM when the page opened, apart from the first value v_Select
// gives a new attribute; rows from it on were added since. For the value list it depends on the
// attribute shown, and is 0 when there is none.
unsigned CT_PageTMFields::n_Stored(int i_List) const
{
  if (i_List == si_TextFields)
    return m_n_StoredTextFields;
  if (i_List == si_Attributes)
    return m_n_StoredAttributes;
  return m_i_Attribute >= 0 ? m_ao_Attributes[static_cast<size_t>(m_i_Attribute)].n_StoredValues : 0;
}

unsigned CT_PageTMFields::n_Used(int i_List) const
{
  if (i_List == si_TextFields)
    return m_n_UsedTextFields;
  if (i_List == si_Attributes)
    return m_n_UsedAttributes;
  return m_i_Attribute >= 0 ? m_ao_Attributes[static_cast<size_t>(m_i_Attribute)].n_UsedValues : 0;
}

// A row added since the page opened can be deleted at once. A stored row can go only if the TM has
// no TUs, it is not the last row, and its number is above the highest in use. With 5 stored and 3
// in use, index 2 (number 3) is refused with a message and index 3 (number 4) is allowed.
void CT_PageTMFields::v_UpdateDelete()
{
  bool b_Delete = false;
  if (m_i_Index >= 0)
  {
    const unsigned n_Index = static_cast<unsigned>(m_i_Index);
    if (n_Index >= n_Stored(m_i_List))
      b_Delete = true;
    else if (m_b_NoTUs && n_Count(m_i_List) > 1)
    {
      b_Delete = n_Index + 1 > n_Used(m_i_List);
      if (!b_Delete)
        v_Status(sn_InUse, CT_LV_StatusLine::es_ModeUrgent, CT_LV_Error::sn_BriefSeconds);
    }
  }
  v_Enable(si_Delete, b_Delete);
}

void CT_PageTMFields::v_SyncValues()
{
  if (m_i_Attribute >= 0 && m_ao_Attributes[static_cast<size_t>(m_i_Attribute)].po_Values)
    v_ListBox2Map(m_ao_Attributes[static_cast<size_t>(m_i_Attribute)].po_Values.get(), si_Values);
}

void CT_PageTMFields::v_Select(int i_List)
{
  if (m_i_List != i_List && m_i_List != 0)
  {
    // Must run while m_i_Attribute still names the attribute whose values are listed; further down
    // it may change and the list be refilled.
    if (m_i_List == si_Values)
      v_SyncValues();
    n_Send(m_i_List, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  m_i_List = i_List;
  const LRESULT i_Index = n_Send(i_List, LB_GETCURSEL, 0, 0);
  if (i_Index < 0)
  {
    v_NoEntry();
    return;
  }
  m_i_Index = static_cast<int>(i_Index);
  if (i_List == si_Attributes)
  {
    // The attribute's values become the value list first, so that Delete
    // and the field see the attribute they belong to.
    m_i_Attribute = m_i_Index;
    st_Attribute& ro = m_ao_Attributes[static_cast<size_t>(m_i_Attribute)];
    if (!ro.po_Values)
    {
      ro.po_Values = std::make_unique<CT_StringOrdinalMap>(8);
      ro.po_Values->v_Insert(std::u16string_view(sqcuz_NewValue));
      // Counted as stored, this value cannot be deleted while it is the only one: index 0 is below
      // 1, and v_UpdateDelete then asks for more than one row.
      ro.n_StoredValues = 1;
    }
    v_Map2ListBox(ro.po_Values.get(), si_Values);
  }
  // Setting the text can raise EN_CHANGE, and v_FieldChanged works on m_i_List and m_i_Index, so
  // both are set before this. The text equals the row, so the row is not rewritten.
  v_SetText(si_Field, o_GetListText(i_List, m_i_Index));
  v_UpdateDelete();
  v_Enable(si_Field, true);
}

void CT_PageTMFields::v_Add()
{
  struct st_Limit
  {
    int i_List;
    unsigned n_Maximum, n_Message;
  };
  static constexpr st_Limit sao_Limits[] = {
    {si_TextFields, CT_TranslationMemory::sn_MaxTextFields, sn_TooManyTextFields},
    {si_Attributes, CT_TranslationMemory::sn_MaxAttributes, sn_TooManyAttributes},
    {si_Values, CT_TranslationMemory::sn_MaxValues, sn_TooManyValues},
  };
  for (const st_Limit& ro : sao_Limits)
    if (ro.i_List == m_i_List && n_Count(m_i_List) >= ro.n_Maximum)
    {
      v_Status(ro.n_Message, CT_LV_StatusLine::es_ModeUrgent, CT_LV_StatusLine::sn_Held, ro.n_Maximum);
      return;
    }
  const LRESULT i_New = n_Send(m_i_List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
  // The parallel entry must exist before the row is selected, because v_Select indexes
  // m_ao_Attributes by row.
  if (m_i_List == si_Attributes)
    m_ao_Attributes.emplace_back();
  // The field becomes empty, and its EN_CHANGE disables OK, Add and the lists.
  v_SetCurSel(static_cast<unsigned>(m_i_List), static_cast<unsigned>(i_New));
  v_SetValid(false);
  v_Enable(si_Field, true);
  v_SetFocus(si_Field);
}

void CT_PageTMFields::v_Delete()
{
  if (m_i_Index < 0)
    return;
  const unsigned n_Index = static_cast<unsigned>(m_i_Index);
  // Taken before any count changes. A deleted stored row lowers the stored count, so the rows
  // after it are still told apart correctly.
  const bool b_Stored = n_Index < n_Stored(m_i_List);
  n_Send(m_i_List, LB_DELETESTRING, n_Index, 0);
  if (m_i_List == si_TextFields && b_Stored)
    --m_n_StoredTextFields;
  else if (m_i_List == si_Attributes)
  {
    m_ao_Attributes.erase(m_ao_Attributes.begin() + m_i_Index);
    if (b_Stored)
      --m_n_StoredAttributes;
    // The value list has lost its owner. If the index stayed, v_SyncValues could write these
    // values into the attribute that moved up into its place.
    m_i_Attribute = -1;
    n_Send(si_Values, LB_RESETCONTENT, 0, 0);
  }
  else if (m_i_List == si_Values && b_Stored)
    --m_ao_Attributes[static_cast<size_t>(m_i_Attribute)].n_StoredValues;
  if (n_Count(m_i_List) == 0)
  {
    v_NoEntry();
    vv_Validate();
    return;
  }
  // Selects the row before the deleted one: after deleting row 3 it is row 2, after deleting row 0
  // the new row 0.
  v_SetCurSel(static_cast<unsigned>(m_i_List), n_Index == 0 ? 0 : n_Index - 1);
  vv_Validate();
}

std::vector<std::u16string> CT_PageTMFields::ao_ListNames(int i_List) const
{
  std::vector<std::u16string> ao;
  for (unsigned n = 0; n < n_Count(i_List); ++n)
    ao.push_back(o_GetListText(i_List, static_cast<int>(n)));
  return ao;
}

// Sorting the folded names puts equal ones side by side, so one pass finds duplicates: Client and
// client make the list invalid. An empty list is valid.
bool CT_PageTMFields::b_ListIsValid(const std::vector<std::u16string>& ao_Names) const
{
  std::vector<std::u16string> ao_Folded;
  for (const std::u16string& o : ao_Names)
  {
    if (o.empty() || o.size() > sn_MaxName || o.find(CT_TranslationMemory::su_ListSeparator) != std::u16string::npos)
      return false;
    ao_Folded.push_back(so_Folded(o));
  }
  std::sort(ao_Folded.begin(), ao_Folded.end());
  return std::adjacent_find(ao_Folded.begin(), ao_Folded.end()) == ao_Folded.end();
}

void CT_PageTMFields::vv_Validate()
{
  bool b_Valid = b_ListIsValid(ao_ListNames(si_TextFields)) && b_ListIsValid(ao_ListNames(si_Attributes)) &&
                 b_ListIsValid(ao_ListNames(si_Values));
  for (size_t n = 0; b_Valid && n < m_ao_Attributes.size(); ++n)
  {
    // The shown attribute was checked from the list box, as its map may lag behind until
    // v_SyncValues. An attribute without a map has no values to check yet.
    if (static_cast<int>(n) == m_i_Attribute || !m_ao_Attributes[n].po_Values)
      continue;
    std::vector<std::u16string> ao;
    for (unsigned v = 1; v <= m_ao_Attributes[n].po_Values->n_GetCount(); ++v)
      ao.emplace_back(m_ao_Attributes[n].po_Values->pcco_Get(v)->o_GetText());
    b_Valid = b_ListIsValid(ao);
  }
  v_SetValid(b_Valid);
}

void CT_PageTMFields::v_FieldChanged()
{
  if (m_i_Index < 0)
    return;
  const std::u16string o_Text = o_GetText(si_Field, sn_MaxName);
  const std::u16string o_Folded = so_Folded(o_Text);
  const std::vector<std::u16string> ao_Names = ao_ListNames(m_i_List);
  // A name already used by another row makes the page invalid and leaves the current row with its
  // previous text.
  for (size_t n = 0; n < ao_Names.size(); ++n)
    if (static_cast<int>(n) != m_i_Index && so_Folded(ao_Names[n]) == o_Folded)
    {
      v_SetValid(false);
      return;
    }
  const bool b_Named = !o_Text.empty();
  // While the name is empty, Add and all three lists are off, so the user cannot move to another
  // row and leave an unnamed one behind.
  for (const int i : {si_Add, si_TextFields, si_Attributes, si_Values})
    v_Enable(i, b_Named);
  if (ao_Names[static_cast<size_t>(m_i_Index)] != o_Text)
  {
    const WPARAM n_Index = static_cast<WPARAM>(m_i_Index);
    n_Send(m_i_List, LB_DELETESTRING, n_Index, 0);
    n_Send(m_i_List, LB_INSERTSTRING, n_Index, reinterpret_cast<LPARAM>(o_Text.c_str()));
    // LB_SETCURSEL sends no LBN_SELCHANGE, so v_Select does not run and reset the field in the
    // middle of typing.
    n_Send(m_i_List, LB_SETCURSEL, n_Index, 0);
  }
  vv_Validate();
}

int CT_PageTMFields::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  const int i_Id = static_cast<int>(n_Id);
  if ((i_Id == si_TextFields || i_Id == si_Attributes || i_Id == si_Values) && n_NotifyCode == LBN_SELCHANGE)
    v_Select(i_Id);
  else if (i_Id == si_Field && n_NotifyCode == EN_CHANGE)
    v_FieldChanged();
  else if (i_Id == si_Add && n_NotifyCode == BN_CLICKED)
    v_Add();
  else if (i_Id == si_Delete && n_NotifyCode == BN_CLICKED)
    v_Delete();
  else
    return CT_SheetTMSetupPage::vb_Command(n_Id, n_NotifyCode, h_Control);
  return 1;
}

void CT_PageTMFields::OnOK()
{
  st_TMSetup* pso = m_pco_TM->pso_GetSetup();
  v_ListBox2Map(m_pco_TM->pco_GetTextFieldNames(), si_TextFields);
  pso->n_TextFields = m_pco_TM->pco_GetTextFieldNames()->n_GetCount();
  m_pco_TM->v_ClearAttributeValueMaps();
  // The values on show may be newer than their map, so they are copied back before the maps are
  // handed over.
  v_SyncValues();
  for (st_Attribute& ro : m_ao_Attributes)
  {
    // A new attribute that was never selected has no map yet. It gets one here, so that the maps
    // appended stay in step with the attribute numbers.
    if (!ro.po_Values)
    {
      ro.po_Values = std::make_unique<CT_StringOrdinalMap>(8);
      ro.po_Values->v_Insert(std::u16string_view(sqcuz_NewValue));
    }
    // release gives up the page's ownership, so the page no longer deletes the map.
    m_pco_TM->v_AppendAttributeValueMap(ro.po_Values.release());
  }
  m_ao_Attributes.clear();
  v_ListBox2Map(m_pco_TM->pco_GetAttributeNames(), si_Attributes);
  pso->n_Attributes = m_pco_TM->pco_GetAttributeNames()->n_GetCount();
}
