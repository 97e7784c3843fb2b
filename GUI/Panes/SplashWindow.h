// CT_LV_SplashWindow: the window shown while the program starts: the
// product picture in a white frame two pixels wide and, below it, a caption
// with the version and build (string 4193).
//
// A modeless dialog on template 172. b_Create makes it (the application
// passes the desktop); its initialisation sets the system default font,
// makes the picture (CT_BigBitmap of bitmaps 10300 for 16-colour displays
// and 10301 for the others, control 111, at (2, 2)), sizes the window to
// the picture (width + 2 * 2 + 2, height + the caption's height + 20)
// whatever the template says, puts the caption (control 1022) 7 pixels
// above the bottom, and centres the window on the desktop.
//
// When the picture cannot be made (its bitmap missing or damaged: the
// sticky error says which), b_Create destroys the dialog and answers false;
// nothing is left on the screen. The owner deletes the object, which
// destroys the window if it still stands. GUI thread only.
#pragma once

#include "GUI/Panes/BigBitmap.h"

#include "Platform/MFC/Dialog.h"

#include <memory>

class CT_LV_SplashWindow : public CDialog
{
public:
  static constexpr UINT sn_Template = 172;
  static constexpr int sn_CaptionId = 1022;
  static constexpr int sn_PictureId = 111;

  CT_LV_SplashWindow();
  ~CT_LV_SplashWindow() override;

  bool b_Create(CWnd* pco_Parent);
  CT_BigBitmap* pco_GetPicture() const { return m_po_Picture.get(); }

  BOOL OnInitDialog() override;
  void OnPaint();

protected:
  DECLARE_MESSAGE_MAP()

private:
  std::unique_ptr<CT_BigBitmap> m_po_Picture;
  int m_i_Border = 2;
  bool m_b_PictureFailed = false;
};
