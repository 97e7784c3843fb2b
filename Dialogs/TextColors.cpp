/*
 * Lets the user choose the text colours for source, exact and fuzzy matches, and shows the choice
 * in a sample document. Colours are kept as indexes into one table: the constructor takes them
 * from the settings into working copies, the combo boxes and the suggestion button change the
 * copies, and each change redraws the sample. Only OK writes the copies back.
 */
#include "Dialogs/TextColors.h"

#include "Dialogs/SheetTMOptionsPages.h"

#include "GUI/Shell/LVSettings.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

// The settings store positions in this table, and the combo boxes list the names in the same
// order. Moving an entry would change the meaning of stored settings. The first two entries are
// both black but remain separate choices.
const std::array<COLORREF, CT_DialogColors::sn_Colours> CT_DialogColors::sao_RGB = {
  RGB(0, 0, 0),     RGB(0, 0, 0),     RGB(0, 0, 255),     RGB(0, 255, 255),   RGB(0, 255, 0),    RGB(255, 0, 255),
  RGB(255, 0, 0),   RGB(255, 255, 0), RGB(255, 255, 255), RGB(0, 0, 128),     RGB(0, 128, 128),  RGB(0, 128, 0),
  RGB(128, 0, 128), RGB(128, 0, 0),   RGB(128, 128, 0),   RGB(128, 128, 128), RGB(192, 192, 192)};

namespace
{
constexpr unsigned sn_ComboIds[] = {CT_DialogColors::sn_Source, CT_DialogColors::sn_Exact, CT_DialogColors::sn_Fuzzy};

// An index from the settings, kept inside the table.
unsigned sn_Index(uint32_t n)
{
  // A stored index past the end becomes the last entry. The constructor applies this, so OK writes
  // the corrected index back even if nothing was chosen.
  return std::min<uint32_t>(n, CT_DialogColors::sn_Colours - 1);
}
}  // namespace

CT_DialogColors::CT_DialogColors(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Settings* pco_Settings)
  : CT_Dialog("TextColors", h_Instance, h_Parent, 0), m_pco_Settings(pco_Settings),
    m_n_Source(sn_Index(pco_Settings->n_SourceColor)), m_n_Exact(sn_Index(pco_Settings->n_ExactTargetColor)),
    m_n_Fuzzy(sn_Index(pco_Settings->n_FuzzyTargetColor))
{
}

CT_DialogColors::~CT_DialogColors() = default;

int CT_DialogColors::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  const HWND h = h_GetWindow();
  // The sample fills the client area below "Suggestion", 10 pixels in.
  RECT so_Client{}, so_Button{};
  GetClientRect(h, &so_Client);
  GetWindowRect(GetDlgItem(h, sn_Suggestion), &so_Button);
  // Turns the button's screen coordinates into client coordinates; the 2 stands for the two corner
  // points of the RECT.
  MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&so_Button), 2);
  const int i_Top = so_Button.bottom + 15;
  m_po_Sample = std::make_unique<CT_MultiFontControl>(m_h_Instance);
  // Leaves 10 pixels on each side: a client width of 400 gives 380. The lower bound 0 matters
  // because a negative size would become a huge number when cast to unsigned.
  const auto n_Width = static_cast<unsigned>(std::max<LONG>(0, so_Client.right - 20));
  const auto n_Height = static_cast<unsigned>(std::max<LONG>(0, so_Client.bottom - 10 - i_Top));
  m_po_Sample->v_Create(h, 10, i_Top, n_Width, n_Height, false, false, WS_BORDER, static_cast<COLORREF>(-1));

  // The names, "|" apart, in index order.
  const std::u16string o_Names = so_LoadOptionsText(sn_TextNames);
  size_t n_Start = 0;
  for (unsigned n = 0; n < sn_Colours; ++n)
  {
    // After the last name find returns npos, which min cuts to the length of the text.
    const size_t n_End = std::min(o_Names.find(u'|', n_Start), o_Names.size());
    // n_Start can lie one past the end, where substr would throw. For "A|BC", of length 4, it runs
    // 0, 2, 5; the 5 is cut to 4 and gives an empty name.
    const size_t n_From = std::min(n_Start, o_Names.size());
    const std::u16string o_Name = o_Names.substr(n_From, n_End - n_From);
    // Each box gets one entry per colour, even an empty one, so that the position in the box
    // equals the index in the table. The boxes must therefore not sort their entries.
    for (const unsigned n_Id : sn_ComboIds)
      n_Send(static_cast<int>(n_Id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Name.c_str()));
    n_Start = n_End + 1;
  }
  v_Select();
  v_DrawSample();
  v_SetFocus(sn_Source);
  return 0;
}

// Shows the working copies in the boxes, which must be filled by then. CB_SETCURSEL sends no
// CBN_SELCHANGE, so callers redraw the sample themselves.
void CT_DialogColors::v_Select()
{
  n_Send(sn_Source, CB_SETCURSEL, m_n_Source, 0);
  n_Send(sn_Exact, CB_SETCURSEL, m_n_Exact, 0);
  n_Send(sn_Fuzzy, CB_SETCURSEL, m_n_Fuzzy, 0);
}

int CT_DialogColors::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  switch (n_Id)
  {
  case IDOK:
    m_pco_Settings->n_SourceColor = m_n_Source;
    m_pco_Settings->n_ExactTargetColor = m_n_Exact;
    m_pco_Settings->n_FuzzyTargetColor = m_n_Fuzzy;
    EndDialog(h_GetWindow(), 1);
    return 1;
  case IDCANCEL:
    EndDialog(h_GetWindow(), 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  case sn_Source:
  case sn_Exact:
  case sn_Fuzzy:
    if (n_NotifyCode == CBN_SELCHANGE)
    {
      const LRESULT i = n_Send(static_cast<int>(n_Id), CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL gives -1 when nothing is selected; the test keeps such a value from being
      // used as an index into sao_RGB.
      if (i >= 0 && i < static_cast<LRESULT>(sn_Colours))
      {
        unsigned* const pn = n_Id == sn_Source ? &m_n_Source : n_Id == sn_Exact ? &m_n_Exact : &m_n_Fuzzy;
        *pn = static_cast<unsigned>(i);
        v_DrawSample();
      }
    }
    return 1;
  case sn_Suggestion:
    // Changes only the working copies, so Cancel still drops the suggested colours.
    m_n_Source = sn_SuggestedSource;
    m_n_Exact = sn_SuggestedExact;
    m_n_Fuzzy = sn_SuggestedFuzzy;
    v_Select();
    v_DrawSample();
    return 1;
  default:
    return 0;
  }
}

// A document as the program leaves it: a skipped sentence, a 100% and a
// fuzzy TU between their markers, and an untranslated sentence.
void CT_DialogColors::v_DrawSample()
{
  if (m_po_Sample == nullptr || m_po_Sample->h_GetWindow() == nullptr)
    return;
  CT_MultiFontControl& ro = *m_po_Sample;
  // The one device context serves all the calls below and has to be released at the end.
  const HDC h_DC = ro.h_GetDC();
  ro.v_Set(true);
  const CT_UString o_Arial(u"Arial"), o_Courier(u"Courier New");
  ro.v_SetPoints(12);
  ro.v_SetTypeface(&o_Arial);
  ro.pv_AddParagraph(h_DC, 10, 0, 5, 5, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, static_cast<COLORREF>(-1),
                     static_cast<COLORREF>(-1));
  // Both helpers set typeface and position anew, because the other one changes them; text and
  // markers can thus follow in any order. n_Index is a table position, not a colour value.
  const auto f_Text = [&](const char16_t* qcuz, unsigned n_Index) {
    ro.v_SetTypeface(&o_Arial);
    ro.v_SetPosition(0);
    const CT_UString o(qcuz);
    ro.pv_AddText(h_DC, &o, nullptr, nullptr, sao_RGB[n_Index], static_cast<COLORREF>(-1), false);
  };
  const auto f_Marker = [&](const char16_t* qcuz) {
    ro.v_SetTypeface(&o_Courier);
    ro.v_SetPosition(2);
    const CT_UString o(qcuz);
    ro.pv_AddText(h_DC, &o, nullptr, nullptr, sao_RGB[sn_MarkerColour], static_cast<COLORREF>(-1), false);
  };
  f_Text(u"This sentence has been skipped. ", 0);
  f_Marker(u"{0>");
  f_Text(u"This English sentence is difficult to translate.", m_n_Source);
  // The number between the markers is the match value: the sentence after 100 takes the exact
  // colour, the one after 90 the fuzzy colour.
  f_Marker(u"<}100{>");
  f_Text(u"Dieser deutsche Satz ist schwer zu übersetzen.", m_n_Exact);
  f_Marker(u"<0}");
  ro.pv_AddBreak(h_DC, nullptr);
  f_Marker(u"{0>");
  f_Text(u"This English sentence is hard to translate.", m_n_Source);
  f_Marker(u"<}90{>");
  f_Text(u"Dieser deutsche Satz ist schwer zu übersetzen.", m_n_Fuzzy);
  f_Marker(u"<0}");
  f_Text(u"This sentence still has to be translated.", 0);
  ro.v_ReleaseDC(h_DC);
  ro.v_Refresh();
}
