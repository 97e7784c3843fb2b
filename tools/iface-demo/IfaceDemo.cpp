// qlx-iface-demo: the window utilities in one dialog run on CT_Dialog, drawn
// headless at 96 dpi with the pinned fonts and saved to a PNG file: a status
// strip with fields of 0 (the rest), 61 and 80 pixels and an error shown, a
// slider with its edit, a row of language flags, three progress bars at 0,
// 47 and 100 %, a button and a context menu (opened by the button; the
// picture shows the dialog only).
#include "Foundation/Interface/BitmapManager.h"
#include "Foundation/Interface/Button.h"
#include "Foundation/Interface/Dialog.h"
#include "Foundation/Interface/PopupMenu.h"
#include "Foundation/Interface/ProgressIndicator.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Testing/SampleDialog.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Window.h"
#include "tools/ToolHelp.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Runs one modal dialog full of window controls, takes its picture, writes it as a PNG file and
// can then compare it with a stored picture. The constructor only names the dialog; vb_InitDialog
// makes the controls and posts sn_Shoot to the dialog itself. When that message arrives,
// vb_OtherMessage shows an error, grabs the window into m_o_Picture and ends the dialog with 1.
// main takes the picture over only on that result, before the dialog is destroyed.
const char sqccz_Help[] = "usage: qlx-iface-demo [--compare GOLDEN.png] OUT.png\n"
                          "Draws the window utilities' demonstration dialog and saves it to OUT.png.\n"
                          "  --compare GOLDEN.png  also compares the picture with GOLDEN.png pixel\n"
                          "                        for pixel; exit status 1 when any pixel differs\n";

constexpr int si_Edit = 101, si_Trackbar = 102, si_MenuButton = 103;
// A message of the dialog's own, taken from the WM_APP range so that it cannot collide with a
// system message.
constexpr UINT sn_Shoot = WM_APP + 1;

class CT_DemoDialog : public CT_Dialog
{
public:
  CT_DemoDialog() : CT_Dialog("IDD_IfaceDemo", nullptr, nullptr, 1), m_o_Menu(nullptr, nullptr) {}
  // Pairs the pco_Hire calls of vb_InitDialog with one v_Fire per slot.
  ~CT_DemoDialog() override
  {
    for (CT_Bitmap* pco : m_apco_Flags)
      CT_BitmapManager::spco_GetBitmapManager()->v_Fire(pco);
  }

  int vb_InitDialog() override
  {
    m_po_Slider = std::make_unique<CT_SliderEditBox>(this, si_Edit, si_Trackbar, 65, 30, 100);
    m_po_Slider->v_InitDialog();

    // The flags, one per field of a strip of their own.
    m_po_Flags = std::make_unique<CT_MessageWindow>(m_h_Instance);
    // The strip starts without fields, so it is filled and then sized below before any text or
    // flag goes into it.
    m_po_Flags->v_Create(m_h_Dialog, 8, 66, 336);
    static const std::array<const char*, 5> saqccz_Flags{"FLAGDE_DE", "FLAGEN_GB", "FLAGFR_FR", "FLAGIT_IT", "FLAGUNO"};
    const CT_UString o_Label(u"Languages:");
    // Width 0 gives the label what the flags leave over: 336 - 5 * 44 = 116 pixels, before any
    // borders or gaps.
    m_po_Flags->v_AddMessageField(1, 0, 0, false);
    // Field 1 is the label, so flag n belongs in field n + 2: the first in field 2, the last in
    // field 6.
    for (unsigned n = 0; n < saqccz_Flags.size(); ++n)
      m_po_Flags->v_AddMessageField(n + 2, 44, 0, false);
    // Position and width stay as created; the call is there for the sizing, which makes the strip
    // lay out the fields just added and gives it its own height.
    SetWindowPos(m_po_Flags->h_GetWindow(), nullptr, 8, 66, 336, static_cast<int>(m_po_Flags->n_GetHeight()),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    m_po_Flags->v_Message(1, &o_Label, CT_MessageWindow::es_Normal, CT_MessageWindow::sn_Held);
    for (unsigned n = 0; n < saqccz_Flags.size(); ++n)
    {
      CT_Bitmap* pco = CT_BitmapManager::spco_GetBitmapManager()->pco_Hire(saqccz_Flags[n]);
      m_apco_Flags[n] = pco;
      // A bitmap that cannot be hired leaves its field empty, and the dialog is still drawn.
      if (pco != nullptr)
        m_po_Flags->v_Message(n + 2, pco->h_Get(), CT_MessageWindow::es_Normal, CT_MessageWindow::sn_Held);
    }

    // Needs one entry for each element of m_ao_Bars, because the loop counts the bars and uses the
    // same index here.
    static const std::array<unsigned, 3> san_Percent{0, 47, 100};
    for (unsigned n = 0; n < m_ao_Bars.size(); ++n)
    {
      // Bars 18 pixels high at steps of 22 have their tops at 100, 122 and 144, which leaves gaps
      // of 4 pixels.
      m_ao_Bars[n].v_Create(m_h_Instance, m_h_Dialog, 8, 100 + static_cast<int>(n) * 22, 240, 18, RGB(0, 0, 128),
                            RGB(255, 255, 255));
      m_ao_Bars[n].v_SetPercent(san_Percent[n]);
    }

    const CT_UString o_Text(u"Menu...");
    // For a child window the menu parameter carries the control id, by which vb_Command later
    // knows the button.
    m_o_Button.v_Create(m_h_Dialog, &o_Text, BS_PUSHBUTTON, 262, 100, 80, 24,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(si_MenuButton)));
    const CT_CString o_Menu("IFACEDEMOMENU");
    m_o_Menu.v_Initialize(&o_Menu, 0);

    // Fields 2 and 3 with texts of their own; the error comes once the
    // controls have settled (the slider clears field 1 when it moves).
    const CT_UString o_Ready(u"Ready"), o_Count(u"3 files");
    // Needs the message window and its fields 2 and 3 to exist by now; vv_CreateMessageWindow adds
    // them.
    pco_GetMessageWindow()->v_Message(2, &o_Ready, CT_MessageWindow::es_Normal, CT_MessageWindow::sn_Held);
    pco_GetMessageWindow()->v_Message(3, &o_Count, CT_MessageWindow::es_Right, CT_MessageWindow::sn_Held);
    // Posted rather than sent, so the picture is taken from the message loop after this method has
    // returned, not in the middle of the set-up.
    PostMessageW(m_h_Dialog, sn_Shoot, 0, 0);
    return 1;
  }

  // Extends the strip that the base class makes. The base call has to come first, because
  // pco_GetMessageWindow is used straight after it to add fields 2 and 3.
  void vv_CreateMessageWindow() override
  {
    CT_Dialog::vv_CreateMessageWindow();
    CT_MessageWindow* pco = pco_GetMessageWindow();
    pco->v_AddMessageField(2, 61, 0, true);
    pco->v_AddMessageField(3, 80, 0, true);
    RECT so_Client{};
    GetClientRect(m_h_Dialog, &so_Client);
    // Lay the fields out again: the strip does so when it is sized.
    SetWindowPos(pco->h_GetWindow(), nullptr, 0, 0, so_Client.right - 1, static_cast<int>(pco->n_GetHeight()),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // Sizing alone does not place the strip (SWP_NOMOVE ignores the zeros above); this call puts
    // it in place for the full client area.
    v_PlaceMessageWindow(so_Client.right, so_Client.bottom);
  }

  // Returns 1 for the two controls handled here and leaves all other commands to the base class.
  int vb_Command(unsigned n_Id, unsigned n_Code, HWND h_Control) override
  {
    if (static_cast<int>(n_Id) == si_Edit)
    {
      // Every notification of the edit is passed on with its code, and the slider object decides
      // which of them matter.
      m_po_Slider->v_Command(n_Code);
      return 1;
    }
    if (static_cast<int>(n_Id) == si_MenuButton)
    {
      // The menu opens at the button's lower left corner, in the screen coordinates GetWindowRect
      // gives. The selection is not used.
      RECT so{};
      GetWindowRect(h_Control, &so);
      m_o_Menu.n_GetSelection(static_cast<unsigned>(so.left), static_cast<unsigned>(so.bottom));
      return 1;
    }
    return CT_Dialog::vb_Command(n_Id, n_Code, h_Control);
  }
  // The dialog has a single scrolling control, so the window handle is not looked at.
  int vb_Scroll(unsigned n_Code, unsigned n_Position, HWND) override
  {
    m_po_Slider->v_Scroll(n_Code, n_Position);
    return 1;
  }
  int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l) override
  {
    if (n_Message != sn_Shoot)
      return CT_Dialog::vb_OtherMessage(n_Message, w, l);
    // Handles what is still queued first; otherwise a late slider message could clear field 1
    // after the error has been written there.
    CT_Win32TestApp::sv_PumpUntilIdle();
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(2, u"The file cannot be found.");
    v_DisplayError(CT_MessageWindow::sn_Held);
    // The second pump lets the strip repaint with the error text before the window is grabbed.
    CT_Win32TestApp::sv_PumpUntilIdle();
    m_o_Picture = CT_SampleDialog::so_Grab(m_h_Dialog);
    // The 1 is what main expects from b_Dialog; the picture must be stored before this.
    EndDialog(m_h_Dialog, 1);
    return 1;
  }

  // Stays a null image until sn_Shoot has been handled; main reads it after b_Dialog returns.
  QImage m_o_Picture;

private:
  std::unique_ptr<CT_SliderEditBox> m_po_Slider;
  std::unique_ptr<CT_MessageWindow> m_po_Flags;
  std::array<CT_Bitmap*, 5> m_apco_Flags{};
  std::array<CT_ProgressIndicator, 3> m_ao_Bars;
  CT_Button m_o_Button{HINSTANCE{}};
  CT_PopupMenu m_o_Menu;
};
}  // namespace

int main(int i_Argc, char** aqcz_Argv)
{
  if (tool_help::sb_PrintHelp(i_Argc, aqcz_Argv, sqccz_Help))
    return tool_help::si_Done;
  const char* qccz_Golden = nullptr;
  const char* qccz_Out = nullptr;
  bool b_Wrong = false;
  // Accepts one output name and an optional --compare with its value. A --compare in last place
  // has no value, falls through to the final branch and counts as wrong usage, as does a second
  // output name.
  for (int i = 1; i < i_Argc && !b_Wrong; ++i)
  {
    if (std::strcmp(aqcz_Argv[i], "--compare") == 0 && i + 1 < i_Argc)
      qccz_Golden = aqcz_Argv[++i];
    else if (aqcz_Argv[i][0] != '-' && qccz_Out == nullptr)
      qccz_Out = aqcz_Argv[i];
    else
      b_Wrong = true;
  }
  if (b_Wrong || qccz_Out == nullptr)
  {
    std::fputs(sqccz_Help, stderr);
    return tool_help::si_Usage;
  }
  CT_Win32TestApp o_App;
  QImage o_Picture;
  {
    // The block ends the dialog's life here, so its controls are gone and its bitmaps given back
    // before the error is cleared and the file written.
    CT_DemoDialog o_Dialog;
    if (o_Dialog.b_Dialog() == 1)
      o_Picture = o_Dialog.m_o_Picture;
  }
  // The error set for the picture is part of the demonstration and must not stay pending.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  if (o_Picture.isNull())
  {
    std::fputs("qlx-iface-demo: the dialog could not be made\n", stderr);
    return tool_help::si_Failed;
  }
  if (!o_Picture.save(QString::fromUtf8(qccz_Out), "PNG"))
  {
    std::fprintf(stderr, "qlx-iface-demo: cannot write %s\n", qccz_Out);
    return tool_help::si_Failed;
  }
  if (qccz_Golden == nullptr)
    return tool_help::si_Done;
  // Both pictures are brought to RGB32 so that a different storage format in the file does not
  // count as a difference. A golden file that cannot be read gives a null image, which is reported
  // as differing. OUT.png is already written by then and remains for inspection.
  const QImage o_Golden = QImage(QString::fromUtf8(qccz_Golden)).convertToFormat(QImage::Format_RGB32);
  if (o_Golden != o_Picture.convertToFormat(QImage::Format_RGB32))
  {
    std::fprintf(stderr, "qlx-iface-demo: %s differs from %s\n", qccz_Out, qccz_Golden);
    return tool_help::si_Failed;
  }
  return tool_help::si_Done;
}
