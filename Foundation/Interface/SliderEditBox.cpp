// The trackbar coupled with an edit field (Dialog.h).
#include "Foundation/Interface/Dialog.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

// Keeps one number in step between an edit field and a trackbar of a dialog, with m_i_Value as the
// last accepted value. The constructor looks the trackbar up, so the dialog's window must already
// exist; v_InitDialog then fills both controls. Typing comes in through v_Command and moves the
// trackbar, while v_Scroll takes the trackbar's requests and rewrites the field.
CT_SliderEditBox::CT_SliderEditBox(CT_Dialog* pco_Dialog, int i_EditId, int i_TrackbarId, int i_Value, int i_Minimum,
                                   int i_Maximum)
  : m_pco_Dialog(pco_Dialog), m_h_Trackbar(GetDlgItem(pco_Dialog->h_GetWindow(), i_TrackbarId)), m_i_EditId(i_EditId),
    m_i_Minimum(i_Minimum), m_i_Maximum(i_Maximum), m_i_Value(i_Value)
{
}

void CT_SliderEditBox::v_InitDialog()
{
  m_pco_Dialog->v_SetNumber(m_i_EditId, m_i_Value);
  // The range goes before the position, because a trackbar holds a position within its current
  // range: 150 would stop at 100 if the range still ended there.
  SendMessageW(m_h_Trackbar, TBM_SETRANGEMIN, TRUE, m_i_Minimum);
  SendMessageW(m_h_Trackbar, TBM_SETRANGEMAX, TRUE, m_i_Maximum);
  SendMessageW(m_h_Trackbar, TBM_SETPOS, TRUE, m_i_Value);
}

void CT_SliderEditBox::v_Command(unsigned n_NotifyCode)
{
  m_pco_Dialog->v_ClearMessage();
  if (n_NotifyCode == EN_KILLFOCUS)
    m_pco_Dialog->v_SetNumber(m_i_EditId, m_i_Value);
  else if (n_NotifyCode == EN_CHANGE)
  {
    int i_Value = 0;
    // Rejected input leaves m_i_Value alone. With a range of 1 to 50 and the value 20, typing 99
    // shows the range message, and leaving the field puts 20 back.
    if (!m_pco_Dialog->b_GetNumber(m_i_EditId, &i_Value))
      m_pco_Dialog->vv_Message(CT_Dialog::sn_GetNotNumericMessage(), CT_MessageWindow::es_Urgent,
                               CT_MessageWindow::sn_Held);
    else if (i_Value < m_i_Minimum || i_Value > m_i_Maximum)
      m_pco_Dialog->vv_Message(CT_Dialog::sn_GetInvalidRangeMessage(), CT_MessageWindow::es_Urgent,
                               CT_MessageWindow::sn_Held, static_cast<long>(m_i_Minimum),
                               static_cast<long>(m_i_Maximum));
    else
      v_SetValue(i_Value);
  }
}

void CT_SliderEditBox::v_Scroll(unsigned n_Code, unsigned n_Position)
{
  m_pco_Dialog->v_ClearMessage();
  // Wide enough that a step from either end of the int range cannot wrap.
  int64_t i_Value = m_i_Value;
  switch (n_Code)
  {
  case SB_LINEUP:
    i_Value -= 1;
    break;
  case SB_LINEDOWN:
    i_Value += 1;
    break;
  case SB_PAGEUP:
    i_Value -= m_i_Maximum / 5;
    break;
  case SB_PAGEDOWN:
    i_Value += m_i_Maximum / 5;
    break;
  case SB_THUMBPOSITION:
  case SB_THUMBTRACK:
    i_Value = static_cast<int>(n_Position);
    break;
  case SB_TOP:
    i_Value = m_i_Minimum;
    break;
  case SB_BOTTOM:
    i_Value = m_i_Maximum;
    break;
  default:
    break;
  }
  // The limits are ints, so the clamped result fits one: from 95 with a maximum of 100, a page
  // down gives 115 and stores 100.
  m_i_Value = static_cast<int>(std::clamp<int64_t>(i_Value, m_i_Minimum, m_i_Maximum));
  m_pco_Dialog->v_SetNumber(m_i_EditId, m_i_Value);
  SendMessageW(m_h_Trackbar, TBM_SETPOS, TRUE, m_i_Value);
}

// Leaves the edit field untouched, since v_Command passes the number just typed there, already
// checked against the range.
void CT_SliderEditBox::v_SetValue(int i_Value)
{
  m_i_Value = i_Value;
  SendMessageW(m_h_Trackbar, TBM_SETPOS, TRUE, m_i_Value);
}
