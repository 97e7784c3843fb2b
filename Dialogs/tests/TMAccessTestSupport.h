// Shared by the tests of the dialogs that create a TM and log on to one:
// the scripted runner for the framework dialogs, and the text of a
// dialog's message strip.
#pragma once

#include "Dialogs/tests/EditTUTestSupport.h"

#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/MultiFont/MultiFontWindow.h"
#include "Foundation/Interface/tests/ShownText.h"

#include <string>

// CT_Scripted for a dialog the framework runs (DoModal): the script is
// posted from OnInitDialog instead of vb_InitDialog. A dialog that ends
// inside its initialisation never runs it.
template <class D>
class CT_FrameworkScripted : public CT_Scripted<D>
{
public:
  using CT_Scripted<D>::CT_Scripted;
  BOOL OnInitDialog() override
  {
    const BOOL b = D::OnInitDialog();
    if (IsWindow(this->m_hWnd))
      PostMessageW(this->m_hWnd, CT_Scripted<D>::sn_RunScript, 0, 0);
    return b;
  }
};

// The text of field 1 of the dialog's strip; "<none>" without a strip.
inline std::u16string so_StripText(const CT_Dialog& ro)
{
  if (ro.pco_GetMessageWindow() == nullptr)
    return u"<none>";
  return so_ShownText(ro.pco_GetMessageWindow()->pcco_GetField(1)->rcco_GetView());
}

inline std::u16string so_WindowText(HWND h)
{
  const int i = GetWindowTextLengthW(h);
  std::u16string o(static_cast<size_t>(i) + 1, u'\0');
  GetWindowTextW(h, reinterpret_cast<WCHAR*>(o.data()), i + 1);
  o.resize(static_cast<size_t>(i));
  return o;
}
