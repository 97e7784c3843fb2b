// The font-table and style-sheet viewers (Viewers.h).
#include "Dialogs/Viewers.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "GUI/Panes/Text2MFC.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string>

namespace
{
// One line of a list: the entry's RTF number, a tab and its name.
CT_UString so_Line(int i_Number, const CT_UString* pcco_Name)
{
  // The number is converted to narrow text first and then taken over as UTF-16. Number 12 with the
  // name "Arial" gives "12", a tab and "Arial".
  CT_UString o(CT_UString(std::to_string(i_Number)).o_GetText());
  o.v_Append(u'\t');
  o.v_Append(*pcco_Name);
  return o;
}

// The system default font's face and size into the layout's formatting.
void sv_SystemFont(CT_MultiFontControl* pco_View, unsigned n_Points)
{
  // The reset comes before the face and size so that it cannot undo them.
  CT_UString o_Face;
  CT_FontManager::sv_GetSystemDefaultFont(&o_Face, nullptr);
  pco_View->v_ResetFormatting();
  pco_View->v_SetTypeface(&o_Face);
  pco_View->v_SetPoints(n_Points);
}

// Asks for the size alone: the null first argument leaves out the face, just as sv_SystemFont
// leaves out the size.
unsigned sn_SystemPoints()
{
  int i_Size = 0;
  CT_FontManager::sv_GetSystemDefaultFont(nullptr, &i_Size);
  return static_cast<unsigned>(i_Size);
}
}  // namespace

CT_DialogTableViewer::CT_DialogTableViewer(const char* qccz_TemplateName, HINSTANCE h_Instance, HWND h_Parent,
                                           CT_TranslationMemory* pco_TM, unsigned n_ListId, unsigned n_HelpContext)
  : CT_Dialog(qccz_TemplateName, h_Instance, h_Parent, 0), m_pco_TM(pco_TM), m_n_ListId(n_ListId),
    m_n_HelpContext(n_HelpContext)
{
}

CT_DialogTableViewer::~CT_DialogTableViewer() = default;

// The order matters: the list is filled before its first entry is selected, and the sample view is
// created before the selection is announced, because v_ShowSample does nothing without a view.
int CT_DialogTableViewer::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // The stop is in dialog units, a quarter of the average character width each, so the names line
  // up in a column after numbers of different lengths.
  const int ai_TabStops[] = {18};
  n_Send(static_cast<int>(m_n_ListId), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(ai_TabStops));
  vv_FillList();

  RECT so_Example{}, so_Help{}, so_List{};
  GetWindowRect(GetDlgItem(m_h_Dialog, static_cast<int>(sn_Example)), &so_Example);
  GetWindowRect(GetDlgItem(m_h_Dialog, static_cast<int>(sn_Help)), &so_Help);
  GetWindowRect(GetDlgItem(m_h_Dialog, static_cast<int>(m_n_ListId)), &so_List);
  // GetWindowRect gives screen coordinates, but a child window is placed in the dialog's client
  // coordinates. Each RECT is converted as two points, its top left and bottom right corners.
  for (RECT* pso : {&so_Example, &so_Help, &so_List})
    MapWindowPoints(nullptr, m_h_Dialog, reinterpret_cast<POINT*>(pso), 2);
  const int i_Width = so_Help.right - so_Example.left, i_Height = so_List.bottom - so_Example.bottom;
  m_po_Sample = std::make_unique<CT_MultiFontControl>(m_h_Instance);
  // The sizes are unsigned, so a negative difference is raised to 0 first; a width of -5 would
  // otherwise turn into a huge number.
  m_po_Sample->v_Create(m_h_Dialog, so_Example.left, so_Example.bottom,
                        static_cast<unsigned>(i_Width > 0 ? i_Width : 0),
                        static_cast<unsigned>(i_Height > 0 ? i_Height : 0), true, false, 0x800000, CLR_INVALID);

  // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the notification is issued by hand to
  // draw the first sample. In an empty list the selection fails and the view stays blank.
  n_Send(static_cast<int>(m_n_ListId), LB_SETCURSEL, 0, 0);
  n_Command(m_n_ListId, LBN_SELCHANGE);
  v_SetFocus(m_n_ListId);
  return 0;
}

int CT_DialogTableViewer::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND /*h_Control*/)
{
  // Both buttons end with the same result, since a viewer has nothing to accept or discard.
  if (n_Id == IDOK || n_Id == IDCANCEL)
  {
    EndDialog(m_h_Dialog, 1);
    return 1;
  }
  if (n_Id == sn_Help)
  {
    v_Help(m_n_HelpContext);
    return 1;
  }
  if (n_Id == m_n_ListId)
  {
    if (n_NotifyCode == LBN_SELCHANGE)
      v_ShowSample();
    return 1;
  }
  return 0;
}

void CT_DialogTableViewer::v_ShowSample()
{
  // Covers a notification that arrives before the view exists, and a view whose window could not
  // be created.
  if (m_po_Sample == nullptr || m_po_Sample->h_GetWindow() == nullptr)
    return;
  HDC h_DC = m_po_Sample->h_GetDC();
  // Clearing comes before the selection is looked at, so the old sample also disappears when
  // nothing is selected.
  m_po_Sample->v_Set(h_DC, false);
  // List positions count from 0 and table entries from 1: position 0 draws entry 1. LB_ERR is -1
  // and draws nothing.
  const LRESULT i_Selected = n_Send(static_cast<int>(m_n_ListId), LB_GETCURSEL, 0, 0);
  if (i_Selected >= 0)
    vv_DrawSample(static_cast<unsigned>(i_Selected) + 1, h_DC);
  m_po_Sample->v_Refresh(h_DC);
  m_po_Sample->v_ReleaseDC(h_DC);
}

CT_DialogFontTable::CT_DialogFontTable(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM)
  : CT_DialogTableViewer("FontTable", h_Instance, h_Parent, pco_TM, sn_List, 7002)
{
}

CT_DialogFontTable::~CT_DialogFontTable()
{
  CT_FontManager::sv_FreeUnused();
}

void CT_DialogFontTable::vv_FillList()
{
  // v_ShowSample derives the table entry from the list position alone, so the lines must stay in
  // table order; a sorted list box would show the wrong samples. A null table leaves the list
  // empty.
  const CT_RTF_FontTable* pcco_Table = pco_ViewedTM()->pco_GetFontTable();
  for (unsigned n = 1; pcco_Table != nullptr && n <= pcco_Table->n_GetFonts(); ++n)
  {
    const CT_RTF_Font* pcco = pcco_Table->pco_AtGetFont(n);
    const CT_UString o_Line = so_Line(pcco->i_GetNumber(), pcco->pcco_GetName());
    n_LBAddString(sn_List, &o_Line, 0);
  }
}

void CT_DialogFontTable::vv_DrawSample(unsigned n_Entry, HDC h_DC)
{
  const CT_RTF_FontTable* pcco_Table = pco_ViewedTM()->pco_GetFontTable();
  if (pcco_Table == nullptr || n_Entry > pcco_Table->n_GetFonts())
    return;
  const CT_RTF_Font* pcco_Font = pcco_Table->pco_AtGetFont(n_Entry);
  CT_MultiFontControl* pco_View = pco_GetSampleView();
  // Read once before the loop, as the size labels of all three passes use the same system size.
  const unsigned n_System = sn_SystemPoints();
  CT_UString o_Sample;
  // The text follows the font's character set, so that the sample shows characters the font is
  // meant for.
  CT_FontManager::sv_GetFontSampleText(&o_Sample, pcco_Font->i_GetCharacterSet());
  for (const unsigned n_Points : {10u, 14u, 18u})
  {
    // The pass before left the view in the sample font at its own size, so each pass goes back to
    // the system font before writing its label "10", "14" or "18".
    sv_SystemFont(pco_View, n_System);
    const CT_UString o_Size(CT_UString(std::to_string(n_Points)).o_GetText());
    pco_View->pv_AddText(h_DC, &o_Size, nullptr, nullptr, CLR_INVALID, CLR_INVALID, false);
    pco_View->pv_AddParagraph(h_DC, 0, 0, 24, 0, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, CLR_INVALID, CLR_INVALID);
    pco_View->v_SetPoints(n_Points);
    pco_View->v_SetTypeface(pcco_Font->pcco_GetName());
    // The locale is derived from the same character set as the sample text, so text and locale
    // agree.
    pco_View->v_SetLocale(
      CT_LocaleInfo::sn_GetDefaultCharsetLocale(static_cast<unsigned>(pcco_Font->i_GetCharacterSet())));
    pco_View->pv_AddText(h_DC, &o_Sample, nullptr, nullptr, CLR_INVALID, CLR_INVALID, false);
    // Paragraphs separate the samples: the passes for 10 and 14 points add one, the last does not,
    // which avoids an empty paragraph at the end.
    if (n_Points != 18)
      pco_View->pv_AddParagraph(h_DC, 1, 0, 0, 0, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, CLR_INVALID, CLR_INVALID);
  }
}

CT_DialogStyleSheet::CT_DialogStyleSheet(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM)
  : CT_DialogTableViewer("StyleSheet", h_Instance, h_Parent, pco_TM, sn_List, 7003)
{
}

void CT_DialogStyleSheet::vv_FillList()
{
  // Works as in the font table: table order is kept for the lookup by position, and a null style
  // sheet gives an empty list.
  const CT_RTF_StyleSheet* pcco_Sheet = pco_ViewedTM()->pco_GetStyleSheet();
  for (unsigned n = 1; pcco_Sheet != nullptr && n <= pcco_Sheet->n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco = pcco_Sheet->pco_AtGetStyle(n);
    const CT_UString o_Line = so_Line(pcco->i_GetNumber(), pcco->pcco_GetName());
    n_LBAddString(sn_List, &o_Line, 0);
  }
}

// Builds three paragraphs, aligned left, centred and right: a rule, the style's name and a second
// rule. Each pv_AddParagraph call comes before the text it applies to.
void CT_DialogStyleSheet::vv_DrawSample(unsigned n_Entry, HDC h_DC)
{
  const CT_RTF_StyleSheet* pcco_Sheet = pco_ViewedTM()->pco_GetStyleSheet();
  if (pcco_Sheet == nullptr || n_Entry > pcco_Sheet->n_GetStyles())
    return;
  const CT_RTF_Style* pcco_Style = pcco_Sheet->pco_AtGetStyle(n_Entry);
  CT_MultiFontControl* pco_View = pco_GetSampleView();
  const CT_UString o_Rule(u"_____");
  sv_SystemFont(pco_View, 10);
  pco_View->pv_AddParagraph(h_DC, 30, 0, 0, 0, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, CLR_INVALID, CLR_INVALID);
  pco_View->pv_AddText(h_DC, &o_Rule, nullptr, nullptr, CLR_INVALID, CLR_INVALID, false);
  pco_View->pv_AddParagraph(h_DC, 0, 0, 0, 0, 0, 0, 0, nullptr, CT_MFL_Field::es_Centred, CLR_INVALID, CLR_INVALID);
  // The font table goes along because RTF formatting names its font by a number in that table.
  CT_RTF_Text2MFC::sv_Format2MFC(pcco_Style->pcco_GetOnFormatting(), pco_ViewedTM()->pco_GetFontTable(), pco_View, 0);
  pco_View->pv_AddText(h_DC, pcco_Style->pcco_GetName(), nullptr, nullptr, CLR_INVALID, CLR_INVALID, false);
  // Returns to the plain system font; otherwise the second rule would take on the style's
  // formatting and no longer match the first.
  sv_SystemFont(pco_View, 10);
  pco_View->pv_AddParagraph(h_DC, 0, 0, 0, 0, 0, 0, 0, nullptr, CT_MFL_Field::es_Right, CLR_INVALID, CLR_INVALID);
  pco_View->pv_AddText(h_DC, &o_Rule, nullptr, nullptr, CLR_INVALID, CLR_INVALID, false);
}
