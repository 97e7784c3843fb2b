// The info pane, the writing of a TU's information and its popup (InfoWindow.h).
#include "GUI/Panes/InfoWindow.h"

#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVText.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AttributeValueSet.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <memory>

// Lays out a TU's system fields, attributes and text fields in multi-font controls, for a lasting
// pane and for a short-lived popup. In the pane, v_SetSystemFields first builds the label lines
// with placeholder values tagged by field code; v_ShowTU then finds those tags, changes the values
// and replaces the named lines below them. The popup writes its text once through sv_WriteTUInfo,
// measures it, and only then takes its place on the screen. Both indent values by the shared label
// width, so sv_MeasureLabels has to run with the wanted codes before anything is laid out.
QLX_DEFINE_TYPE(CT_LV_InfoWindow, CT_LV_Window)

namespace
{
CT_LV_InfoWindow so_Prototype(&CT_LV_InfoWindow::sco_Type);

// Passed where a colour is expected. Its high byte is set, so it can never equal a colour made by
// RGB.
constexpr COLORREF sn_Inherit = static_cast<COLORREF>(-1);
constexpr char16_t sauz_Class[] = u"TMInfoWindowClass";
constexpr char16_t sauz_DateSample[] = u"12.12.1999, 12:12";

// A label line's distance above: a paragraph with one starts a line of its
// own. Without it a label continues the line of the value before it when a
// short value leaves room ("ANNAChanged on:").
constexpr unsigned sn_LabelTop = 1;

unsigned sn_LabelWidth = 5;  // widest label + 5
unsigned sn_DateWidth = 0;
// Set right after the popup is created and cleared in its WM_NCDESTROY, together with the control
// below. The two describe the same popup and must change together.
HWND sh_Popup = nullptr;
std::unique_ptr<CT_MultiFontControl> spo_PopupControl;

const CT_LogicalFont* spcco_Font()
{
  return CT_FontManager::spcco_GetSystemDefaultFont();
}

// The layout's formatting: the system default font, plain.
void sv_UseSystemFont(CT_MultiFontControl* pco)
{
  pco->v_ResetFormatting();
  pco->v_SetTypeface(&spcco_Font()->rco_GetFace());
  pco->v_SetPoints(spcco_Font()->n_GetPoints());
}

// Appends the text, or inserts it in front of pv_Before when that is given. pv_Data is a tag by
// which the field can be found again with pv_GetField.
void* pv_Text(CT_MultiFontControl* pco, const CT_String& ro_Text, void* pv_Data = nullptr, void* pv_Before = nullptr,
              COLORREF n_Colour = sn_Inherit)
{
  return pco->pv_AddText(nullptr, &ro_Text, pv_Data, pv_Before, n_Colour, sn_Inherit, false);
}

void* pv_Paragraph(CT_MultiFontControl* pco, unsigned n_Top, int i_Left, unsigned n_Hanging = 0,
                   void* pv_Before = nullptr)
{
  return pco->pv_AddParagraph(nullptr, n_Top, 0, i_Left, 1, 0, n_Hanging, 0, pv_Before, CT_MFL_Field::es_Left,
                              sn_Inherit, sn_Inherit);
}

// The value of a system field as shown; false when the record has none (a
// user field the TM does not keep).
bool sb_FieldValue(const CT_TURecord* pcco, unsigned n_Code, const char* qccz_Separator, CT_String* pco_Out)
{
  switch (n_Code)
  {
  case 1:
  case 2:
  case 4:
    CT_Time::sv_FormatStamp(pco_Out, pcco->n_GetSystemField(n_Code), qccz_Separator, CT_Time::sn_FORMAT_STANDARD);
    return true;
  case 8:
    pco_Out->v_Format("%d", static_cast<int>(pcco->n_GetSystemField(8)));
    return true;
  default:
    return pcco->b_GetUserName(n_Code, pco_Out);
  }
}

// The record's attributes and text fields: calls the sink with each name
// (with ": " for attributes) and value.
template <class F>
void sv_ForEachNamedValue(const CT_TURecord* pcco, F&& f_Sink)
{
  // Names are looked up in the TM, so a record without one yields nothing, not even its values.
  const CT_TranslationMemory* pcco_TM = pcco->pco_GetTM();
  if (!pcco_TM)
    return;
  const CT_AttributeValueSet* pcco_Set = pcco->pcco_GetAttributes();
  // Attributes are numbered from 1 and come before the text fields. The sink's last argument is
  // true for attributes and false for text fields.
  for (unsigned n = 1; n <= pcco_Set->n_GetCount(); ++n)
  {
    CT_UString o_Name, o_Value;
    pcco_TM->v_AppendAttributes(&o_Name, pcco_Set, static_cast<int>(n), 0);
    o_Name.v_Append(u": ");
    pcco_TM->v_AppendAttributeValues(&o_Value, pcco_Set, static_cast<int>(n), -1);
    f_Sink(o_Name, o_Value, true);
  }
  unsigned n_Field = 0;
  const char* pcc_Cursor = nullptr;
  // The field number and the cursor carry the position from one call to the next and have to start
  // at 0 and null. A field whose name the TM does not know is still reported, with just the colon
  // as its name.
  while (pcco->b_GetNextTextField(&n_Field, &pcc_Cursor))
  {
    CT_UString o_Name, o_Value;
    if (const CT_UString* pcco_Name = pcco_TM->pco_GetTextFieldNames()->pcco_Get(n_Field))
      o_Name.v_Set(pcco_Name);
    o_Name.v_Append(u": ");
    pcco->b_GetTextField(&o_Value, n_Field);
    f_Sink(o_Name, o_Value, false);
  }
}
}  // namespace

CT_LV_InfoWindow::CT_LV_InfoWindow()
{
  m_o_Typeface.v_Set(&spcco_Font()->rco_GetFace());
  m_i_Points = static_cast<int>(spcco_Font()->n_GetPoints());
  // With mask 0 no label is measured, so the shared label width is 5 until sv_MeasureLabels is
  // called with real codes.
  sv_MeasureLabels(0);
}

// Runs for so_Prototype during static initialisation, so it takes no font and measures nothing,
// unlike the default constructor.
CT_LV_InfoWindow::CT_LV_InfoWindow(CT_Type* pco_Type) : CT_LV_Window(pco_Type) {}

CT_LV_InfoWindow::~CT_LV_InfoWindow() = default;

// Each code is a single bit, and the six add up to sn_AllFields: 1 + 16 + 2 + 32 + 4 + 8 = 63. A
// combination such as 3 is not a code and gives 0.
unsigned CT_LV_InfoWindow::sn_GetSystemFieldLabel(unsigned n_Code)
{
  switch (n_Code)
  {
  case 1:
    return 4098;
  case 2:
    return 4099;
  case 4:
    return 4100;
  case 8:
    return 4101;
  case 16:
    return 4102;
  case 32:
    return 4103;
  default:
    return 0;
  }
}

// Bits of the mask outside san_FieldOrder are ignored. If the widest chosen label takes 60, the
// label width becomes 65. Lines already laid out keep their old indent, so v_SetSystemFields has
// to run again after a change.
void CT_LV_InfoWindow::sv_MeasureLabels(unsigned n_Mask)
{
  unsigned n_Widest = 0;
  for (unsigned n_Code : san_FieldOrder)
    if (n_Mask & n_Code)
    {
      CT_UString o_Label;
      sv_LV_LoadText(&o_Label, sn_GetSystemFieldLabel(n_Code));
      n_Widest = std::max(n_Widest, spcco_Font()->n_GetTextExtent(o_Label.o_GetText()));
    }
  sn_LabelWidth = n_Widest + 5;
  sn_DateWidth = spcco_Font()->n_GetTextExtent(sauz_DateSample);
}

unsigned CT_LV_InfoWindow::sn_GetLabelWidth()
{
  return sn_LabelWidth;
}
unsigned CT_LV_InfoWindow::sn_GetDateWidth()
{
  return sn_DateWidth;
}

void CT_LV_InfoWindow::v_Create(HWND h_Parent, COLORREF n_Background)
{
  CT_LV_Window::v_Create(h_Parent, true, true, 0, n_Background);
  if (CT_MultiFontControl* pco = pco_GetControl())
    pco->v_SetBracketDimensions(0, 0, 0, 0);
}

void CT_LV_InfoWindow::v_SetSystemFields(unsigned n_Mask)
{
  CT_MultiFontControl* pco = pco_GetControl();
  m_n_Mask = n_Mask;
  // Emptying the control below removes the line this points to. Left set, it would make the next
  // v_ShowTU delete from a field that is gone.
  m_pv_FirstLine = nullptr;
  if (!pco)
    return;
  pco->v_Set(true);
  pco->v_SetTypeface(&m_o_Typeface);
  pco->v_SetPoints(static_cast<unsigned>(m_i_Points));
  // The value starts as a blank so that a tagged field exists for v_ShowTU to change.
  const CT_UString o_Blank(u" ");
  for (unsigned n_Code : san_FieldOrder)
    if (n_Mask & n_Code)
    {
      CT_UString o_Label;
      const unsigned n_Id = sn_GetSystemFieldLabel(n_Code);
      sv_LV_LoadText(&o_Label, n_Id);
      pv_Paragraph(pco, sn_LabelTop, 1);
      // The offset keeps label tags apart from value tags. For code 16 the label is tagged 4102 +
      // 10000 = 14102 and the value 16, so a search for the code finds the value.
      pv_Text(pco, o_Label, reinterpret_cast<void*>(uintptr_t{n_Id} + 10000));
      // A top distance of 0 lets the value continue on the label's line, indented by the label
      // width. The equal hanging indent keeps wrapped lines under the value.
      pv_Paragraph(pco, 0, static_cast<int>(sn_LabelWidth), sn_LabelWidth);
      pv_Text(pco, o_Blank, reinterpret_cast<void*>(uintptr_t{n_Code}));
    }
  if (pco->h_GetWindow())
    pco->v_Refresh();
}

void CT_LV_InfoWindow::v_ShowTU(const CT_TURecord* pcco_Record, bool b_Time)
{
  CT_MultiFontControl* pco = pco_GetControl();
  if (!pco || !pcco_Record)
    return;
  for (unsigned n_Code : san_FieldOrder)
  {
    if (!(m_n_Mask & n_Code))
      continue;
    // Finds the placeholder by its code. The mask tested above is the one stored by
    // v_SetSystemFields, so the two must not get out of step.
    void* pv_Field = pco->pv_GetField(reinterpret_cast<void*>(uintptr_t{n_Code}), 0);
    CT_UString o_Value;
    if (pv_Field && sb_FieldValue(pcco_Record, n_Code, b_Time ? ", " : nullptr, &o_Value))
    {
      // An empty value is shown as a blank, the same content the placeholder had.
      if (o_Value.vn_GetLength() == 0)
        o_Value.v_Set(u" ");
      pco->v_ChangeText(nullptr, pv_Field, &o_Value, sn_Inherit, sn_Inherit, false);
    }
  }
  // Removes the named lines of the record shown before, from the first one to the last field in
  // the control. This has to happen before the new lines are appended, because the range runs to
  // the end.
  if (m_pv_FirstLine)
  {
    pco->v_DeleteFields(m_pv_FirstLine, pco->pv_GetField(pco->n_GetFieldsUsed()));
    m_pv_FirstLine = nullptr;
  }
  sv_ForEachNamedValue(pcco_Record, [&](const CT_UString& ro_Name, const CT_UString& ro_Value, bool) {
    // The first named line stands 5 below the system fields, later ones 1 below each other. Its
    // pointer is kept as the start of the range to delete next time; a record with no such lines
    // leaves it null.
    void* pv_Line = pv_Paragraph(pco, m_pv_FirstLine ? sn_LabelTop : 5, 1);
    if (!m_pv_FirstLine)
      m_pv_FirstLine = pv_Line;
    pv_Text(pco, ro_Name);
    pv_Paragraph(pco, 0, static_cast<int>(sn_LabelWidth), sn_LabelWidth);
    pv_Text(pco, ro_Value);
  });
  if (pco->h_GetWindow())
    pco->v_Refresh();
}

// Each piece goes in front of the same pv_Before, so the pieces end up in the order they are
// written. Mode 1 sets a label and an indented value per line; another mode strings them together,
// with trailing blanks as the only gap between entries.
void CT_LV_InfoWindow::sv_WriteTUInfo(const CT_TURecord* pcco_Record, CT_MultiFontControl* pco, int i_Mode,
                                      CT_MessageWindow*, void* pv_Before)
{
  if (!pcco_Record || !pco)
    return;
  sv_UseSystemFont(pco);
  const CT_TranslationMemory* pcco_TM = pcco_Record->pco_GetTM();
  // Without a TM the mask is 0 and sv_ForEachNamedValue yields nothing either, so no text is
  // written at all.
  const unsigned n_Kept = pcco_TM ? pcco_TM->pcso_GetSetup()->n_SystemFields : 0;
  const CT_UString o_Three(u"   "), o_Two(u"  ");
  for (unsigned n_Code : san_FieldOrder)
  {
    CT_UString o_Label, o_Value;
    if (!(n_Kept & n_Code) || !sb_FieldValue(pcco_Record, n_Code, ", ", &o_Value))
      continue;
    sv_LV_LoadText(&o_Label, sn_GetSystemFieldLabel(n_Code));
    if (i_Mode == 1)
    {
      pv_Paragraph(pco, 2, 2, 0, pv_Before);
      pv_Text(pco, o_Label, nullptr, pv_Before);
      pv_Paragraph(pco, 0, static_cast<int>(sn_LabelWidth), sn_LabelWidth, pv_Before);
      pv_Text(pco, o_Value, nullptr, pv_Before);
    }
    else
    {
      o_Label.v_Append(u' ');
      pv_Text(pco, o_Label, nullptr, pv_Before, sn_LabelGrey);
      o_Value.v_Append(o_Three);
      pv_Text(pco, o_Value, nullptr, pv_Before);
    }
  }
  bool b_First = true;
  sv_ForEachNamedValue(pcco_Record, [&](const CT_UString& ro_Name, const CT_UString& ro_Value, bool b_Attribute) {
    if (i_Mode == 1)
    {
      // The wider distance of 6 sets the first attribute or text field apart from the system
      // fields above it.
      pv_Paragraph(pco, b_First ? 6 : 2, 2, 0, pv_Before);
      pv_Text(pco, ro_Name, nullptr, pv_Before);
      pv_Paragraph(pco, 0, static_cast<int>(sn_LabelWidth), sn_LabelWidth, pv_Before);
      pv_Text(pco, ro_Value, nullptr, pv_Before);
    }
    else
    {
      pv_Text(pco, ro_Name, nullptr, pv_Before, sn_LabelGrey);
      CT_UString o_Value(ro_Value);
      o_Value.v_Append(b_Attribute ? o_Two : o_Three);
      pv_Text(pco, o_Value, nullptr, pv_Before);
    }
    b_First = false;
  });
}

CT_LV_InfoWindow::st_PopupPlace CT_LV_InfoWindow::so_PlacePopup(int y, int i_TextHeight, int i_Border,
                                                                int i_ScreenHeight)
{
  // Text height plus both borders and 2 spare pixels: a text of 50 with borders of 1 gives 54.
  const int i_Height = i_TextHeight + 2 * i_Border + 2;
  int i_Top = y + si_PopupOffset;
  // With that height of 54 and a screen of 1000, y = 100 gives top 120 and stays below the point.
  // For y = 950 the bottom would be 970 + 54 = 1024, so the top becomes 950 + 2 - 54 - 20 = 878.
  // Just touching the bottom already moves the popup up.
  if (i_Top + i_Height >= i_ScreenHeight)
    i_Top = y + 2 * i_Border - i_Height - si_PopupOffset;
  return {i_Top, i_Height};
}

HWND CT_LV_InfoWindow::sh_GetPopup()
{
  return sh_Popup;
}

HWND CT_LV_InfoWindow::sh_ShowTUPopup(HWND h_Parent, const CT_TURecord* pcco_Record, int x, int y)
{
  const HINSTANCE h_Instance = CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle();
  // DestroyWindow sends WM_NCDESTROY before it returns, so the old control and handle are cleared
  // by the time the new popup is made. The old popup is gone even if the new one then fails.
  if (sh_Popup)
    DestroyWindow(sh_Popup);
  WNDCLASSEXW so_Existing{};
  so_Existing.cbSize = sizeof so_Existing;
  if (!GetClassInfoExW(h_Instance, sauz_Class, &so_Existing))
  {
    WNDCLASSW so_Class{};
    so_Class.lpfnWndProc = sl_PopupProc;
    so_Class.hInstance = h_Instance;
    so_Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    so_Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    so_Class.lpszClassName = sauz_Class;
    if (!RegisterClassW(&so_Class))
    {
      CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(),
                                                         u"The TU information window class cannot be registered");
      QLX_ADD_LOCATION();
      return nullptr;
    }
  }
  // Created hidden at a provisional height; the real height is known only after the text has been
  // laid out.
  HWND h = CreateWindowExW(0, sauz_Class, nullptr, WS_POPUP | WS_BORDER, x, y + si_PopupOffset, si_PopupWidth,
                           si_PopupHeight, h_Parent, nullptr, h_Instance, nullptr);
  if (!h)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(), u"The TU information window cannot be created");
    QLX_ADD_LOCATION();
    return nullptr;
  }
  // Stored after creation, so the WM_SIZE messages sent during CreateWindowExW do not match it and
  // are ignored by sl_PopupProc.
  sh_Popup = h;
  const int i_Border = GetSystemMetrics(SM_CXBORDER);
  spo_PopupControl = std::make_unique<CT_MultiFontControl>(h_Instance);
  spo_PopupControl->v_Create(h, 0, 0, static_cast<unsigned>(si_PopupWidth - 2 * i_Border), si_PopupHeight, false, false,
                             0, sn_Inherit);
  sv_WriteTUInfo(pcco_Record, spo_PopupControl.get(), 1, nullptr);
  HDC h_DC = spo_PopupControl->h_GetDC();
  spo_PopupControl->v_Format(h_DC);
  spo_PopupControl->v_ReleaseDC(h_DC);
  const st_PopupPlace so = so_PlacePopup(y, static_cast<int>(spo_PopupControl->n_GetYTotal()),
                                         GetSystemMetrics(SM_CYBORDER), GetSystemMetrics(SM_CYFULLSCREEN));
  // The size change sends WM_SIZE, through which sl_PopupProc fits the control to the new client
  // area. The handle and the control must both be set by now.
  SetWindowPos(h, nullptr, x, so.i_Top, si_PopupWidth, so.i_Height, SWP_NOZORDER);
  ShowWindow(h, SW_SHOW);
  // The popup closes on losing the focus or on a key, so it has to hold the focus first; without
  // it neither message would come.
  SetFocus(h);
  spo_PopupControl->v_Refresh();
  return h;
}

LRESULT CALLBACK CT_LV_InfoWindow::sl_PopupProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  switch (n_Message)
  {
  case WM_SIZE:
    // The control is missing while the popup is being created, and it may exist for a moment
    // before it has a window of its own.
    if (spo_PopupControl && h_Window == sh_Popup && spo_PopupControl->h_GetWindow())
      SetWindowPos(spo_PopupControl->h_GetWindow(), nullptr, 0, 0, LOWORD(l), HIWORD(l), SWP_NOMOVE | SWP_NOZORDER);
    return 0;
  case WM_KILLFOCUS:
  case WM_KEYDOWN:
    DestroyWindow(h_Window);
    return 0;
  case WM_NCDESTROY:
    // The control's window went with the popup's children; the object goes now.
    if (h_Window == sh_Popup)
    {
      spo_PopupControl.reset();
      sh_Popup = nullptr;
    }
    return 0;
  default:
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
}
