// qlx-mfc-demo: a small program on the framework classes: a frame with a
// menu, keyboard shortcuts and a status line, a dialog and a two-page
// sheet, all from its compiled resources, or from a dialog-language module
// given with --lng. With --shot it runs headless, opens the File menu,
// points at its first item (so the status line shows its prompt) and saves
// the frame with the open menu below it as a PNG; the golden pictures are
// made with it.
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/MFC/Controls.h"
#include "Platform/MFC/Dialog.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/MFC/PropertySheet.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/Testing/MenuDriver.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/Testing/GoldenImage.h"
#include "tools/ToolHelp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Turns the command line into either an interactive run or a picture. main makes a --lng module
// the resource handle, then calls AfxWinMain or o_Shot, which starts the same application object
// itself. Both ways lead through CT_DemoApp::InitInstance, which leaves the loaded frame in
// m_pMainWnd, and the message maps carry menu commands to the handlers. The resource handle must
// be set before the frame is loaded and cleared before the module is unloaded.
const char sqccz_Help[] = "usage: qlx-mfc-demo [--lng MODULE] [--shot OUT.png [--compare GOLDEN.png]]\n"
                          "Runs the framework demo: a frame with a menu, shortcuts (Ctrl+F find,\n"
                          "Ctrl+P options, F1 help), a status line, a dialog and a two-page sheet.\n"
                          "  --lng MODULE          takes menus, shortcuts and dialogs from the\n"
                          "                        dialog-language module MODULE (a .lng file)\n"
                          "  --shot OUT.png        runs headless, opens the File menu and saves the\n"
                          "                        frame with the open menu to OUT.png\n"
                          "  --compare GOLDEN.png  also compares the picture with GOLDEN.png by the\n"
                          "                        rule of the picture tests (a pixel differs when a\n"
                          "                        colour is off by more than 48; at most 0.5% may);\n"
                          "                        exit status 1 when it does not match\n";

// LoadFrame looks up the frame's resources under kn_Frame and the message map answers the command
// ids, so a --lng module must use the same numbers.
constexpr UINT kn_Frame = 100;
constexpr UINT kn_Find = 32771;
constexpr UINT kn_Options = 32772;
constexpr UINT kn_Wrap = 32773;
constexpr UINT kn_FindDialog = 200;
constexpr int ki_FrameCx = 420;
constexpr int ki_FrameCy = 260;
constexpr int ki_StatusCy = 20;

class CT_FindDialog : public CDialog
{
public:
  CT_FindDialog() : CDialog(kn_FindDialog) {}
  std::u16string m_o_Text;
  int m_i_MatchCase = 0;
  // Runs in both directions: pDX says whether the members fill the controls, as when the dialog
  // opens, or the controls fill the members, as on OK.
  void DoDataExchange(CDataExchange* pDX) override
  {
    DDX_Text(pDX, 1000, m_o_Text);
    DDX_Check(pDX, 1001, m_i_MatchCase);
  }
};

class CT_GeneralPage : public CPropertyPage
{
public:
  CT_GeneralPage() : CPropertyPage(301) {}
  std::u16string m_o_Name = u"Quelix";
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1100, m_o_Name); }
};

class CT_ViewPage : public CPropertyPage
{
public:
  CT_ViewPage() : CPropertyPage(302) {}
  int m_i_Status = BST_CHECKED;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Check(pDX, 1200, m_i_Status); }
};

class CT_DemoFrame : public CFrameWnd
{
public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override
  {
    cs.x = 0;
    cs.y = 0;
    cs.cx = ki_FrameCx;
    cs.cy = ki_FrameCy;
    return CFrameWnd::PreCreateWindow(cs);
  }
  // The status line is a plain STATIC child, known by the id AFX_IDW_STATUS_BAR, which for a child
  // window travels in the menu argument. It starts with no size until OnSize places it. Returning
  // 0 lets the creation go on; -1 would stop it.
  int OnCreate(CREATESTRUCTW*)
  {
    CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0, 0, 0, m_hWnd,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(AFX_IDW_STATUS_BAR)), nullptr, nullptr);
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    return 0;
  }
  // For a client area of 400 x 200 the status line sits at x 4, y 200 - 20 + 3 = 183, 392 wide and
  // 16 high, so it ends one pixel above the bottom.
  void OnSize(UINT, int cx, int cy)
  {
    ::MoveWindow(::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR), 4, cy - ki_StatusCy + 3, cx - 8, ki_StatusCy - 4, TRUE);
  }
  void OnFind()
  {
    CT_FindDialog o;
    if (o.DoModal() == IDOK)
      std::printf("find: %s\n", QString::fromStdU16String(o.m_o_Text).toUtf8().constData());
  }
  // The sheet keeps pointers to the pages, so they are declared before it and outlive it. All are
  // locals, so each opening starts from the members' initial values.
  void OnOptions()
  {
    CT_GeneralPage o_General;
    CT_ViewPage o_View;
    CPropertySheet o_Sheet(u"Options", this);
    o_Sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    o_Sheet.AddPage(&o_General);
    o_Sheet.AddPage(&o_View);
    o_Sheet.DoModal();
  }
  void OnWrap() { m_b_Wrap = !m_b_Wrap; }
  // The framework calls this before it shows the menu, so OnWrap need only flip the flag and the
  // check mark follows.
  void OnUpdateWrap(CCmdUI* pco) { pco->SetCheck(m_b_Wrap ? 1 : 0); }

private:
  bool m_b_Wrap = true;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CT_DemoFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_COMMAND(kn_Find, OnFind)
ON_COMMAND(kn_Options, OnOptions)
ON_COMMAND(kn_Wrap, OnWrap)
ON_UPDATE_COMMAND_UI(kn_Wrap, OnUpdateWrap)
END_MESSAGE_MAP()

class CT_DemoApp : public CWinApp
{
public:
  CT_DemoApp() : CWinApp("MfcDemo") {}
  BOOL InitInstance() override
  {
    auto* pco_Frame = new CT_DemoFrame;
    // FALSE ends the interactive run before its message loop and makes o_Shot return a null
    // picture.
    if (!pco_Frame->LoadFrame(kn_Frame))
      return FALSE;
    m_pMainWnd = pco_Frame;
    pco_Frame->ShowWindow(m_nCmdShow);
    pco_Frame->UpdateWindow();
    return TRUE;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CT_DemoApp, CWinApp)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
END_MESSAGE_MAP()

CT_DemoApp so_TheApp;

// The frame with its File menu open and the first item pointed at: the
// window above, the pop-up below it. Null when the menu did not open.
QImage o_Shot()
{
  CT_Win32TestApp o_Desktop;
  if (!so_TheApp.InitInstance())
    return QImage();
  const HWND h_Frame = so_TheApp.m_pMainWnd->m_hWnd;
  SetForegroundWindow(h_Frame);
  // The pumps let queued events take effect, so the frame is up before F10 arrives and the pop-up
  // is open before its items are read.
  CT_Win32TestApp::sv_PumpUntilIdle();
  CT_TestInput::sv_Key(Qt::Key_F10);
  CT_Win32TestApp::sv_PumpUntilIdle();
  QImage o_Picture;
  const QStringList ao_Items = CT_MenuDriver::sao_PopupItems();
  if (!ao_Items.isEmpty() && CT_MenuDriver::sb_Hover(ao_Items.front()))
  {
    CT_Win32TestApp::sv_PumpUntilIdle();
    const QImage o_Window = QLX_GetWindowWidget(h_Frame)->grab().toImage();
    const QImage o_Popup = QApplication::activePopupWidget()->grab().toImage();
    // Fits the wider part and the sum of the heights: a window of 420 x 260 and a pop-up of 200 x
    // 150 give 420 x 410. A new QImage has undefined pixels, so without the fill they would show
    // beside the narrower part.
    o_Picture =
      QImage(std::max(o_Window.width(), o_Popup.width()), o_Window.height() + o_Popup.height(), QImage::Format_RGB32);
    o_Picture.fill(Qt::white);
    QPainter o_Painter(&o_Picture);
    o_Painter.drawImage(0, 0, o_Window);
    o_Painter.drawImage(0, o_Window.height(), o_Popup);
  }
  // Also reached when no pop-up was found, so the frame is taken down either way. The first Escape
  // closes the pop-up, the second leaves the menu bar.
  CT_TestInput::sv_Key(Qt::Key_Escape);
  CT_TestInput::sv_Key(Qt::Key_Escape);
  CT_Win32TestApp::sv_PumpUntilIdle();
  DestroyWindow(h_Frame);
  CT_Win32TestApp::sv_PumpUntilIdle();
  return o_Picture;
}
}  // namespace

int main(int i_Argc, char** aqcz_Argv)
{
  if (tool_help::sb_PrintHelp(i_Argc, aqcz_Argv, sqccz_Help))
    return tool_help::si_Done;
  const char* qccz_Lng = nullptr;
  const char* qccz_Out = nullptr;
  const char* qccz_Golden = nullptr;
  bool b_Wrong = false;
  for (int i = 1; i < i_Argc && !b_Wrong; ++i)
  {
    // An option counts only when a value follows it. In "--shot a.png --compare" the last word has
    // none, falls through to the else and ends in the usage text. A repeated option keeps its last
    // value.
    if (std::strcmp(aqcz_Argv[i], "--lng") == 0 && i + 1 < i_Argc)
      qccz_Lng = aqcz_Argv[++i];
    else if (std::strcmp(aqcz_Argv[i], "--shot") == 0 && i + 1 < i_Argc)
      qccz_Out = aqcz_Argv[++i];
    else if (std::strcmp(aqcz_Argv[i], "--compare") == 0 && i + 1 < i_Argc)
      qccz_Golden = aqcz_Argv[++i];
    else
      b_Wrong = true;
  }
  if (b_Wrong || (qccz_Golden != nullptr && qccz_Out == nullptr))
  {
    std::fputs(sqccz_Help, stderr);
    return tool_help::si_Usage;
  }
  void* pv_Module = nullptr;
  if (qccz_Lng != nullptr)
  {
    // RTLD_NOW makes unresolved symbols fail here and not later. dlopen looks for a name without a
    // slash on the library search path, not in the current folder.
    pv_Module = dlopen(qccz_Lng, RTLD_NOW | RTLD_LOCAL);
    if (pv_Module == nullptr)
    {
      std::fprintf(stderr, "qlx-mfc-demo: cannot load %s: %s\n", qccz_Lng, dlerror());
      return tool_help::si_Failed;
    }
    AfxSetResourceHandle(CT_LoadString::sh_GetModuleOfHandle(pv_Module));
  }
  int i_Status = tool_help::si_Done;
  // The count of 1 passes on the program name alone, so the framework does not see the options
  // handled above.
  if (qccz_Out == nullptr)
    i_Status = AfxWinMain(1, aqcz_Argv);
  else
  {
    const QImage o_Picture = o_Shot();
    if (o_Picture.isNull())
    {
      std::fputs("qlx-mfc-demo: the frame or its menu could not be made\n", stderr);
      i_Status = tool_help::si_Failed;
    }
    else if (!o_Picture.save(QString::fromUtf8(qccz_Out), "PNG"))
    {
      std::fprintf(stderr, "qlx-mfc-demo: cannot write %s\n", qccz_Out);
      i_Status = tool_help::si_Failed;
    }
    else if (qccz_Golden != nullptr)
    {
      // The picture is already saved here, so it can be looked at after a mismatch. For out.png
      // the difference goes to out.png.diff.png.
      const std::string o_Diff = std::string(qccz_Out) + ".diff.png";
      const st_GoldenComparison so = so_CompareWithGolden(o_Picture, QImage(QString::fromUtf8(qccz_Golden)), o_Diff);
      if (!so.b_Matches())
      {
        std::fprintf(stderr, "qlx-mfc-demo: %s differs from %s (%ld pixels; see %s)\n", qccz_Out, qccz_Golden,
                     so.n_Differing, o_Diff.c_str());
        i_Status = tool_help::si_Failed;
      }
    }
  }
  AfxSetResourceHandle(nullptr);
  if (pv_Module != nullptr)
    dlclose(pv_Module);
  return i_Status;
}
