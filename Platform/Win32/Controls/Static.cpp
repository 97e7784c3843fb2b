// "STATIC": a text label. It takes no input and never notifies; its
// mnemonic ("&" before a letter) is the dialog manager's, which gives the
// focus to the next tab stop after the label.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/User/SystemTables.h"

#include <QLabel>

namespace qlx_win32
{
namespace
{
// The label's text as shown: "&&" is one ampersand, a single "&" only
// marks the mnemonic.
QString o_Shown(const std::u16string& o_Text, bool b_NoPrefix)
{
  if (b_NoPrefix)
    return o_ToQt(o_Text);
  std::u16string o_Out;
  for (size_t i = 0; i < o_Text.size(); ++i)
  {
    if (o_Text[i] == u'&' && i + 1 < o_Text.size())
      ++i;
    o_Out.push_back(o_Text[i]);
  }
  return o_ToQt(o_Out);
}

class CT_Static final : public CT_Control
{
public:
  CT_Static(HWND h_Window) : CT_Control(h_Window) {}

  LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l) override
  {
    switch (n_Message)
    {
    case WM_CREATE:
    {
      auto* pco_Label = new QLabel;
      const DWORD n_Align = n_Style() & SS_TYPEMASK;
      pco_Label->setAlignment((n_Align == SS_CENTER  ? Qt::AlignHCenter
                               : n_Align == SS_RIGHT ? Qt::AlignRight
                                                     : Qt::AlignLeft) |
                              Qt::AlignTop);
      pco_Label->setWordWrap(n_Align != SS_LEFTNOWORDWRAP);
      v_Adopt(pco_Label);
      v_Show();
      break;
    }
    case WM_SETTEXT:
    {
      const LRESULT i_Result = CT_Control::i_Handle(n_Message, w, l);
      v_Show();
      return i_Result;
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      break;
    }
    return CT_Control::i_Handle(n_Message, w, l);
  }

  UINT n_CtlColorMessage() const override { return WM_CTLCOLORSTATIC; }
  int i_DefaultBackground() const override { return COLOR_BTNFACE; }

private:
  void v_Show()
  {
    if (auto* pco_Label = qobject_cast<QLabel*>(pco_Widget()))
      pco_Label->setText(o_Shown(o_WindowText(), (n_Style() & SS_NOPREFIX) != 0));
  }
};
}  // namespace

CT_Control* pco_NewStatic(HWND h_Window, const CREATESTRUCTW&)
{
  return new CT_Static(h_Window);
}
}  // namespace qlx_win32
