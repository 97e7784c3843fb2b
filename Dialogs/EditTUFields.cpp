// CT_DialogEditTUFields: the field values of a TU (EditTUFields.h).
#include "Dialogs/EditTUFields.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Text the date and count fields are read up to, as the user can type it.
constexpr size_t sn_FieldChars = 128;

unsigned sn_Bits(const CT_TranslationMemory* pcco_TM)
{
  return pcco_TM->pcso_GetSetup()->n_SystemFields;
}
}  // namespace

CT_DialogEditTUFields::CT_DialogEditTUFields(const char* qccz_TemplateName, HINSTANCE h_Instance, HWND h_Parent,
                                             CT_TranslationMemory* pco_TM, int b_WithMessageWindow)
  : CT_Dialog(qccz_TemplateName, h_Instance, h_Parent, b_WithMessageWindow), m_pco_TM(pco_TM)
{
}

CT_DialogEditTUFields::~CT_DialogEditTUFields() = default;

// Copies the record's values into members and leaves the record itself unchanged. It has to run
// before vb_InitDialog, which fills the controls from these members.
void CT_DialogEditTUFields::v_SetRecord(const CT_TURecord* pcco_Record)
{
  m_n_CreationDate = pcco_Record->n_GetSystemField(CT_TURecord::es_CreationDate);
  m_n_ChangeDate = pcco_Record->n_GetSystemField(CT_TURecord::es_ChangeDate);
  m_n_UsageDate = pcco_Record->n_GetSystemField(CT_TURecord::es_UsageDate);
  m_i_UsageCount = static_cast<int>(pcco_Record->n_GetSystemField(CT_TURecord::es_UsageCount));
  // A number the TM's user list lacks (50052, a damaged list) shows as no
  // name, and no error is left behind for the dialog's first save to show.
  for (const auto& [n_Code, po_Name] : {std::pair{CT_TURecord::es_CreationUser, &m_o_CreationUser},
                                        std::pair{CT_TURecord::es_ChangeUser, &m_o_ChangeUser}})
    if (!pcco_Record->b_GetUserName(n_Code, po_Name))
    {
      // The name is cleared so that nothing of an earlier record remains. Any error code other
      // than the one tested next stays pending.
      po_Name->vv_Clear();
      if (CT_ErrorManager::spco_ErrorManager->n_GetErrorCode() == es_AppInconsistentData)
        CT_ErrorManager::spco_ErrorManager->v_ClearError();
    }
  m_o_TextFields.v_Set(8);
  unsigned n_Number = 0;
  const char* pcc_Cursor = nullptr;
  while (pcco_Record->b_GetNextTextField(&n_Number, &pcc_Cursor))
    m_o_TextFields.v_Insert(CT_UString(pcc_Cursor).o_GetText(), n_Number);
  m_o_Attributes.v_Assign(pcco_Record->pcco_GetAttributes());
  // The old pointer led into the attributes just replaced; v_SelectAttribute sets it anew.
  m_pso_Attribute = nullptr;
}

unsigned CT_DialogEditTUFields::n_GetDate(unsigned n_Code) const
{
  switch (n_Code)
  {
  case CT_TURecord::es_CreationDate:
    return m_n_CreationDate;
  case CT_TURecord::es_ChangeDate:
    return m_n_ChangeDate;
  case CT_TURecord::es_UsageDate:
    return m_n_UsageDate;
  default:
    return 0;
  }
}

CT_UString CT_DialogEditTUFields::o_ControlText(unsigned n_Id) const
{
  const HWND h = h_Control(n_Id);
  if (h == nullptr)
    return {};
  // The reported length can be greater than the text, and GetWindowTextW also writes a terminating
  // zero: hence the one extra unit and the cut to the count really copied.
  const int i_Length = GetWindowTextLengthW(h);
  std::u16string o(static_cast<size_t>(i_Length) + 1, u'\0');
  const int i_Got = GetWindowTextW(h, reinterpret_cast<WCHAR*>(o.data()), i_Length + 1);
  o.resize(static_cast<size_t>(i_Got > 0 ? i_Got : 0));
  return CT_UString(std::u16string_view(o));
}

CT_UString CT_DialogEditTUFields::o_FieldText(unsigned n_Id) const
{
  const CT_UString o_Text = o_ControlText(n_Id);
  return CT_UString(o_Text.o_GetText().substr(0, sn_FieldChars));
}

void CT_DialogEditTUFields::v_EnableStart(bool b_Enable) const
{
  if (m_h_Start != nullptr)
    EnableWindow(m_h_Start, b_Enable ? TRUE : FALSE);
}

// A field the TM does not keep is disabled with its label and given no text. For the others an
// empty text stands for no value: a date of 0 shows blank, as does a usage count of 0, while -1,
// the mark v_ChangeUsageCount sets for a zero, shows "0".
void CT_DialogEditTUFields::v_ShowSystemField(unsigned n_Bit, unsigned n_Id, unsigned n_LabelId)
{
  const HWND h = h_Control(n_Id);
  if (h == nullptr)
    return;
  if ((sn_Bits(m_pco_TM) & n_Bit) == 0)
  {
    EnableWindow(h, FALSE);
    if (const HWND h_Label = h_Control(n_LabelId))
      EnableWindow(h_Label, FALSE);
    return;
  }
  CT_UString o_Text;
  switch (n_Bit)
  {
  case CT_TURecord::es_CreationDate:
  case CT_TURecord::es_ChangeDate:
  case CT_TURecord::es_UsageDate:
    if (const unsigned n_Date = n_GetDate(n_Bit); n_Date != 0)
      CT_Time::sv_Format(&o_Text, n_Date, ", ", CT_Time::sn_FORMAT_STANDARD);
    break;
  case CT_TURecord::es_CreationUser:
    o_Text = m_o_CreationUser;
    break;
  case CT_TURecord::es_ChangeUser:
    o_Text = m_o_ChangeUser;
    break;
  case CT_TURecord::es_UsageCount:
    if (m_i_UsageCount == -1)
      o_Text = u"0";
    else if (m_i_UsageCount != 0)
      o_Text = std::u16string_view(CT_UString(std::to_string(m_i_UsageCount)).o_GetText());
    break;
  default:
    break;
  }
  // Sends EN_CHANGE, which parses the value back unchanged.
  SetWindowTextW(h, reinterpret_cast<const WCHAR*>(o_Text.qcuz_GetString()));
}

int CT_DialogEditTUFields::vb_InitDialog()
{
  // Set before the fields are filled, since filling them sends EN_CHANGE and the handlers enable
  // or disable this button.
  m_h_Start = h_Control(IDOK);
  v_ShowSystemField(CT_TURecord::es_CreationDate, sn_CreationDate, 4098);
  v_ShowSystemField(CT_TURecord::es_ChangeDate, sn_ChangeDate, 4099);
  v_ShowSystemField(CT_TURecord::es_UsageDate, sn_UsageDate, 4100);
  v_ShowSystemField(CT_TURecord::es_CreationUser, sn_CreationUser, 4102);
  v_ShowSystemField(CT_TURecord::es_ChangeUser, sn_ChangeUser, 4103);
  v_ShowSystemField(CT_TURecord::es_UsageCount, sn_UsageCount, 4101);
  if (h_Control(sn_TextFieldContent) != nullptr)
    n_Send(sn_TextFieldContent, EM_LIMITTEXT, sn_MaxTextFieldContent, 0);
  m_n_TextField = 0;
  m_n_Attribute = 0;
  if (h_Control(sn_TextFieldList) != nullptr)
  {
    v_Map2ListBox(m_pco_TM->pco_GetTextFieldNames(), sn_TextFieldList);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the command is sent by hand to make
    // v_SelectTextField load the first field's content. With an empty list nothing gets selected,
    // the field number stays 0 and typing into the content box is ignored.
    n_Send(sn_TextFieldList, LB_SETCURSEL, 0, 0);
    n_Command(sn_TextFieldList, LBN_SELCHANGE);
  }
  if (h_Control(sn_AttributeList) != nullptr)
  {
    v_Map2ListBox(m_pco_TM->pco_GetAttributeNames(), sn_AttributeList);
    n_Send(sn_AttributeList, LB_SETCURSEL, 0, 0);
    n_Command(sn_AttributeList, LBN_SELCHANGE);
  }
  // Without a summary view this does nothing, so a dialog that wants one filled here calls
  // v_CreateSummaryView first.
  v_RefreshSummary();
  return 1;
}

// Places the view under the picklist, from the left edge of the attribute list to 5 pixels short
// of the picklist's right edge. With a client height of 400, a picklist ending at 250 and
// i_BottomRoom 40 it starts at 260 and is 110 high, ending at 370: the gap of 10 above it comes
// out of the bottom room.
void CT_DialogEditTUFields::v_CreateSummaryView(int i_BottomRoom)
{
  const HWND h_Attributes = h_Control(sn_AttributeList), h_Picklist = h_Control(sn_Picklist);
  if (h_Attributes == nullptr || h_Picklist == nullptr)
    return;
  RECT so_Attributes{}, so_Picklist{}, so_Client{};
  GetWindowRect(h_Attributes, &so_Attributes);
  GetWindowRect(h_Picklist, &so_Picklist);
  // Window rectangles are in screen coordinates, while the view is placed in the dialog's client
  // coordinates. A RECT counts as two points.
  MapWindowPoints(nullptr, m_h_Dialog, reinterpret_cast<POINT*>(&so_Attributes), 2);
  MapWindowPoints(nullptr, m_h_Dialog, reinterpret_cast<POINT*>(&so_Picklist), 2);
  GetClientRect(m_h_Dialog, &so_Client);
  const int i_Height = so_Client.bottom - so_Picklist.bottom - i_BottomRoom;
  const int i_Width = so_Picklist.right - 5 - so_Attributes.left;
  m_po_Summary = std::make_unique<CT_MultiFontControl>(m_h_Instance);
  m_po_Summary->v_Create(m_h_Dialog, so_Attributes.left, so_Picklist.bottom + 10,
                         static_cast<unsigned>(i_Width > 0 ? i_Width : 0),
                         static_cast<unsigned>(i_Height > 0 ? i_Height : 0), true, false, 0x800000, 0xBEBEBE);
  CT_UString o_Face;
  int i_Size = 0;
  CT_FontManager::sv_GetSystemDefaultFont(&o_Face, &i_Size);
  m_po_Summary->v_SetTypeface(&o_Face);
  m_po_Summary->v_SetPoints(static_cast<unsigned>(i_Size));
}

// Rebuilds the view from m_o_TextFields and m_o_Attributes, so the handlers that change one of
// these call it afterwards. The DC fetched here serves all the steps and is released at the end.
void CT_DialogEditTUFields::v_RefreshSummary()
{
  if (m_po_Summary == nullptr || m_po_Summary->h_GetWindow() == nullptr)
    return;
  HDC h_DC = m_po_Summary->h_GetDC();
  m_po_Summary->v_Set(h_DC, false);
  auto v_Entry = [this, h_DC](const CT_String& o_Name, const CT_String& o_Value) {
    CT_UString o_Heading;
    o_Heading.v_Append(o_Name);
    o_Heading.v_Append(u": ");
    m_po_Summary->pv_AddParagraph(h_DC, 1, 0, 1, 1, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, CLR_INVALID, CLR_INVALID);
    m_po_Summary->pv_AddText(h_DC, &o_Heading, nullptr, nullptr, CLR_INVALID, CLR_INVALID, false);
    m_po_Summary->pv_AddParagraph(h_DC, 0, 1, 10, 1, 0, 5, 0, nullptr, CT_MFL_Field::es_Left, CLR_INVALID, CLR_INVALID);
    m_po_Summary->pv_AddText(h_DC, &o_Value, nullptr, nullptr, CLR_INVALID, CLR_INVALID, false);
  };
  const CT_StringOrdinalMap* pcco_FieldNames = m_pco_TM->pco_GetTextFieldNames();
  // n is a place in the map, not a field number; a field whose number has no name in the TM is
  // left out of the view but stays in the map.
  for (unsigned n = 1; n <= m_o_TextFields.n_GetCount(); ++n)
    if (const CT_UString* pcco_Name = pcco_FieldNames->pcco_Get(m_o_TextFields.n_GetNumberAt(n)))
      v_Entry(*pcco_Name, *m_o_TextFields.pcco_GetTextAt(n));
  for (unsigned n = 1; n <= m_o_Attributes.n_GetCount(); ++n)
  {
    CT_UString o_Name, o_Values;
    m_pco_TM->v_AppendAttributes(&o_Name, &m_o_Attributes, static_cast<int>(n), 0);
    m_pco_TM->v_AppendAttributeValues(&o_Values, &m_o_Attributes, static_cast<int>(n), -1);
    v_Entry(o_Name, o_Values);
  }
  m_po_Summary->v_Refresh(h_DC);
  m_po_Summary->v_ReleaseDC(h_DC);
}

int CT_DialogEditTUFields::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND /*h_Control*/)
{
  switch (n_Id)
  {
  case sn_CreationDate:
  case sn_ChangeDate:
  case sn_UsageDate:
    if (n_NotifyCode == EN_CHANGE)
      v_ChangeDate(n_Id);
    return 1;
  case sn_UsageCount:
    if (n_NotifyCode == EN_CHANGE)
      v_ChangeUsageCount();
    return 1;
  case sn_CreationUser:
  case sn_ChangeUser:
    v_ChangeUser(n_Id);
    return 1;
  case sn_TextFieldList:
    if (n_NotifyCode == LBN_SELCHANGE)
      v_SelectTextField();
    return 1;
  case sn_TextFieldContent:
    if (n_NotifyCode == EN_CHANGE)
      v_ChangeTextField();
    return 1;
  case sn_AttributeList:
    if (n_NotifyCode == LBN_SELCHANGE)
      v_SelectAttribute();
    return 1;
  case sn_Picklist:
    if (n_NotifyCode == LBN_SELCHANGE)
      v_SelectValues();
    return 1;
  default:
    return 0;
  }
}

// Runs on every change of the text, so a half-typed date that does not parse disables OK, and the
// member keeps its last valid value meanwhile. An emptied field is valid and means no date, held
// as 0.
void CT_DialogEditTUFields::v_ChangeDate(unsigned n_Id)
{
  const CT_UString o_Text = o_FieldText(n_Id);
  unsigned n_Value = 0;
  if (o_Text.vn_GetLength() != 0)
  {
    CT_Time o_Time(0u);
    if (!o_Time.b_Set(&o_Text))
    {
      CT_UString o_Mask;
      CT_Time::sv_GetInputMask(&o_Mask);
      vv_Message(sn_InvalidDateMessage, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held, o_Mask);
      v_EnableStart(false);
      return;
    }
    n_Value = o_Time.n_GetTime();
  }
  if (n_Id == sn_CreationDate)
    m_n_CreationDate = n_Value;
  else if (n_Id == sn_ChangeDate)
    m_n_ChangeDate = n_Value;
  else
    m_n_UsageDate = n_Value;
  v_ClearMessage();
  v_EnableStart(true);
}

// Leading digits count and what follows is ignored: "12x" gives 12. "x" and "-5" give 0 without
// starting with a 0 and are refused, while "0" and an empty field are accepted and held as -1.
void CT_DialogEditTUFields::v_ChangeUsageCount()
{
  const CT_UString o_Text = o_ControlText(sn_UsageCount);
  const std::u16string_view o = o_Text.o_GetText();
  long long i_Value = 0;
  size_t n = 0;
  // Stopping at the limit keeps the product far inside long long; 99999999999 stops after ten
  // digits and is cut to 0x7FFFFFFF.
  while (n < o.size() && o[n] >= u'0' && o[n] <= u'9' && i_Value < 0x7FFFFFFF)
    i_Value = i_Value * 10 + (o[n++] - u'0');
  if (i_Value > 0x7FFFFFFF)
    i_Value = 0x7FFFFFFF;
  if (!o.empty() && i_Value == 0 && o.front() != u'0')
  {
    vv_Message(sn_NotNumericMessage, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
    v_EnableStart(false);
    return;
  }
  m_i_UsageCount = i_Value == 0 ? -1 : static_cast<int>(i_Value);
  v_ClearMessage();
  v_EnableStart(true);
}

// The name is not checked while it is being typed; CT_DialogEditTU::b_Save asks b_IsKnownUser when
// saving.
void CT_DialogEditTUFields::v_ChangeUser(unsigned n_Id)
{
  const CT_UString o_Text = o_FieldText(n_Id);
  (n_Id == sn_CreationUser ? m_o_CreationUser : m_o_ChangeUser) = o_Text;
}

void CT_DialogEditTUFields::v_SelectTextField()
{
  const LRESULT i_Selected = n_Send(sn_TextFieldList, LB_GETCURSEL, 0, 0);
  // List index i stands for field number i + 1, so the list must keep the order of the name map.
  // The number is set before the content box is filled: an EN_CHANGE from that runs
  // v_ChangeTextField, which would otherwise write the new text under the field selected before.
  m_n_TextField = i_Selected < 0 ? 0 : static_cast<unsigned>(i_Selected) + 1;
  const CT_UString* pcco_Value = m_n_TextField == 0 ? nullptr : m_o_TextFields.pcco_Get(m_n_TextField);
  const CT_UString o_Empty;
  if (h_Control(sn_TextFieldContent) != nullptr)
    SetWindowTextW(h_Control(sn_TextFieldContent),
                   reinterpret_cast<const WCHAR*>((pcco_Value ? pcco_Value : &o_Empty)->qcuz_GetString()));
}

void CT_DialogEditTUFields::v_ChangeTextField()
{
  if (m_n_TextField == 0)
    return;
  const CT_UString o_Text = o_ControlText(sn_TextFieldContent);
  const unsigned n_Place = m_o_TextFields.n_FindNumber(m_n_TextField);
  if (n_Place != 0)
  {
    // An emptied field is taken out of the map, not kept with an empty text, so that b_Save finds
    // it missing and writes the removal.
    if (o_Text.vn_GetLength() != 0)
      m_o_TextFields.v_SetTextAt(n_Place, o_Text.o_GetText());
    else
      m_o_TextFields.v_RemoveAt(n_Place);
  }
  else if (o_Text.vn_GetLength() != 0)
    m_o_TextFields.v_Insert(o_Text.o_GetText(), m_n_TextField);
  v_RefreshSummary();
}

void CT_DialogEditTUFields::v_SelectAttribute()
{
  const LRESULT i_Selected = n_Send(sn_AttributeList, LB_GETCURSEL, 0, 0);
  m_n_Attribute = i_Selected < 0 ? 0 : static_cast<unsigned>(i_Selected) + 1;
  // Cleared first so that the early returns below leave no pointer to the attribute shown before.
  m_pso_Attribute = nullptr;
  if (h_Control(sn_Picklist) == nullptr)
    return;
  n_Send(sn_Picklist, LB_RESETCONTENT, 0, 0);
  if (m_n_Attribute == 0)
    return;
  CT_UString o_Name;
  v_GetListText(&o_Name, static_cast<int>(sn_AttributeList), m_n_Attribute - 1);
  if (const CT_StringOrdinalMap* pcco_Values = m_pco_TM->pco_GetAttributeValueMap(&o_Name))
    v_Map2ListBox(pcco_Values, static_cast<int>(sn_Picklist));
  // Points into m_o_Attributes, or is null when the TU has no value of this attribute;
  // v_SelectValues uses that to see whether there is an entry to remove.
  m_pso_Attribute = m_o_Attributes.pso_GetAttribute(static_cast<int>(m_n_Attribute));
  if (m_pso_Attribute == nullptr)
    return;
  // Silent by the layer's rule: values the TU holds are shown, not checked.
  for (unsigned n = 1; n <= m_pso_Attribute->n_GetCount(); ++n)
    n_Send(sn_Picklist, LB_SETSEL, TRUE, static_cast<LPARAM>(m_pso_Attribute->n_GetValueAt(n)) - 1);
}

// Takes the picklist's selection as the attribute's complete new set of values. With the
// permission check on, protected values are deselected again with a message. What remains replaces
// the old entry; if nothing remains, the entry is removed altogether.
void CT_DialogEditTUFields::v_SelectValues()
{
  v_ClearMessage();
  if (m_n_Attribute == 0)
    return;
  auto ao_Selected = [this] {
    const LRESULT i_Count = n_Send(sn_Picklist, LB_GETSELCOUNT, 0, 0);
    std::vector<int> ai(static_cast<size_t>(i_Count > 0 ? i_Count : 0));
    if (!ai.empty())
      n_Send(sn_Picklist, LB_GETSELITEMS, ai.size(), reinterpret_cast<LPARAM>(ai.data()));
    return ai;
  };
  std::vector<int> ai_Items = ao_Selected();
  if (!ai_Items.empty() && m_b_PermissionCheck)
  {
    const CT_Array<uint32_t>* pcco_Protected = m_pco_TM->pcco_GetProtectedValues();
    for (const int i : ai_Items)
    {
      // Value in the high half, attribute in the low half: the third item (i = 2) of attribute 5
      // gives 0x00030005.
      const uint32_t n_Key = (static_cast<uint32_t>(i + 1) & 0xFFFF) << 16 | (m_n_Attribute & 0xFFFF);
      for (unsigned n = 1; n <= pcco_Protected->n_GetCount(); ++n)
        if (pcco_Protected->o_GetAt(n) == n_Key)
        {
          vv_Message(sn_NoPermissionMessage, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
          n_Send(sn_Picklist, LB_SETSEL, FALSE, i);
          break;
        }
    }
    // Read again, because the loop may have deselected some items that the old vector still lists.
    ai_Items = ao_Selected();
  }
  if (!ai_Items.empty())
  {
    st_AttributeValues o_Entry(static_cast<int>(m_n_Attribute));
    for (const int i : ai_Items)
      o_Entry.v_AddValue(static_cast<uint8_t>(i + 1));
    // Removed before the merge, so that values the user has just deselected do not survive in the
    // old entry. The pointer is fetched again afterwards because the entry it led to is gone.
    m_o_Attributes.v_RemoveAttribute(static_cast<int>(m_n_Attribute));
    m_o_Attributes.v_Merge(&o_Entry);
    m_pso_Attribute = m_o_Attributes.pso_GetAttribute(static_cast<int>(m_n_Attribute));
  }
  else if (m_pso_Attribute != nullptr)
  {
    m_o_Attributes.v_RemoveAttribute(static_cast<int>(m_n_Attribute));
    m_pso_Attribute = nullptr;
  }
  v_RefreshSummary();
}

bool CT_DialogEditTUFields::b_IsKnownUser(const CT_UString* pcco_Name) const
{
  return m_pco_TM->pco_GetUsers()->n_Get(pcco_Name) != 0;
}

// Selecting the whole name (0 to -1) lets the next key typed replace it.
void CT_DialogEditTUFields::v_SelectUser(unsigned n_Id)
{
  n_Send(static_cast<int>(n_Id), EM_SETSEL, 0, -1);
  v_SetFocus(n_Id);
  vv_ErrorMessage(sn_UnknownUserMessage);
}
