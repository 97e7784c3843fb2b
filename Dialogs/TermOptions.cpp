/*
 * Lets the user edit two numeric settings of term recognition, each through an edit field coupled
 * with a trackbar. Initialisation builds both couples from the settings, and commands and scroll
 * messages are passed on to the couple concerned. The couples hold the working values, and only OK
 * copies them back.
 */
#include "Dialogs/TermOptions.h"

#include "GUI/Shell/LVSettings.h"

#include "Platform/Win32/User/Window.h"

CT_DialogTermOptions::CT_DialogTermOptions(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Settings* pco_Settings)
  : CT_Dialog("TermOptions", h_Instance, h_Parent, 1), m_pco_Settings(pco_Settings)
{
}

CT_DialogTermOptions::~CT_DialogTermOptions() = default;

int CT_DialogTermOptions::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  m_po_MinMatch = std::make_unique<CT_SliderEditBox>(this, si_MinMatch, si_MinMatchTrackbar,
                                                     static_cast<int>(m_pco_Settings->n_TermMinMatch), 30, 100);
  m_po_MinMatch->v_InitDialog();
  m_po_Depth = std::make_unique<CT_SliderEditBox>(this, si_Depth, si_DepthTrackbar,
                                                  static_cast<int>(m_pco_Settings->n_TermSearchDepth), 10, 999);
  m_po_Depth->v_InitDialog();
  v_SetFocus(si_MinMatch);
  return 0;
}

int CT_DialogTermOptions::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  switch (static_cast<int>(n_Id))
  {
  case IDOK:
    m_pco_Settings->n_TermMinMatch = static_cast<uint32_t>(m_po_MinMatch->i_GetValue());
    m_pco_Settings->n_TermSearchDepth = static_cast<uint32_t>(m_po_Depth->i_GetValue());
    EndDialog(h_GetWindow(), 1);
    return 1;
  case IDCANCEL:
    EndDialog(h_GetWindow(), 0);
    return 1;
  case static_cast<int>(sn_Help):
    v_Help(sn_HelpContext);
    return 1;
  case si_MinMatch:
    // A notification may arrive before vb_InitDialog has built the object, hence the test. The
    // message counts as handled either way.
    if (m_po_MinMatch)
      m_po_MinMatch->v_Command(n_NotifyCode);
    return 1;
  case si_Depth:
    if (m_po_Depth)
      m_po_Depth->v_Command(n_NotifyCode);
    return 1;
  default:
    return 0;
  }
}

int CT_DialogTermOptions::vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control)
{
  if (!m_po_MinMatch || !m_po_Depth)
    return 0;
  // Any control other than the first trackbar is taken to be the second, so a third scrolling
  // control would need its own test here.
  CT_SliderEditBox* pco = m_po_MinMatch->h_GetWindow() == h_Control ? m_po_MinMatch.get() : m_po_Depth.get();
  pco->v_Scroll(n_Code, n_Position);
  return 1;
}
