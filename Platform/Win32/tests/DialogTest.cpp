// The dialog manager: templates in dialog units, the keyboard interface
// (with real Qt keys), and modal runs.
#include "Harness.h"

#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/Resources.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/Testing/DialogDriver.h"
#include "Platform/Win32/Testing/GoldenTest.h"
#include "Platform/Win32/Testing/SampleDialog.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/QtBridge.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace
{
using CT = CT_SampleDialog;
constexpr int ki_Name = CT::kn_Name;
constexpr int ki_Verbose = CT::kn_Verbose;
constexpr int ki_Left = CT::kn_Left;
constexpr int ki_Right = CT::kn_Right;
constexpr int ki_Top = CT::kn_Top;
constexpr int ki_Bottom = CT::kn_Bottom;
constexpr int ki_List = CT::kn_List;
constexpr int ki_Notes = CT::kn_Notes;
constexpr int ki_Kind = CT::kn_Kind;
const DLGTEMPLATE& kso_Sample = CT::sro_Template();

// The clicks the dialog procedure heard: (id, BN_CLICKED).
std::vector<std::pair<int, int>> sao_Commands;

INT_PTR CALLBACK si_Record(HWND h_Dialog, UINT n_Message, WPARAM w, LPARAM)
{
  if (n_Message == WM_INITDIALOG)
    CT_SampleDialog::sv_Fill(h_Dialog);
  if (n_Message == WM_COMMAND && HIWORD(w) == BN_CLICKED)
    sao_Commands.emplace_back(LOWORD(w), HIWORD(w));
  return n_Message == WM_INITDIALOG ? TRUE : FALSE;
}

class Dialog : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    sao_Commands.clear();
    m_h_Dialog = CreateDialogIndirectParamW(nullptr, &kso_Sample, nullptr, si_Record, 0);
    ASSERT_NE(m_h_Dialog, nullptr);
    m_o_Driver = CT_DialogDriver(m_h_Dialog);
    SetForegroundWindow(m_h_Dialog);
    v_Pump();
  }
  void TearDown() override
  {
    DestroyWindow(m_h_Dialog);
    Win32Test::TearDown();
  }
  void v_Pump() const { m_o_Driver.v_Pump(); }
  void v_Key(int i_Key, Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier) const
  {
    m_o_Driver.v_Key(i_Key, n_Modifiers);
  }
  int i_FocusId() const { return GetDlgCtrlID(GetFocus()); }

  HWND m_h_Dialog = nullptr;
  CT_DialogDriver m_o_Driver{nullptr};
};
}  // namespace

TEST_F(Dialog, TabWalksTheTabStopsBothWays)
{
  EXPECT_EQ(i_FocusId(), ki_Name);  // WM_INITDIALOG answered TRUE
  std::vector<int> ai_Forward;
  for (int i = 0; i < 10; ++i)
  {
    v_Key(Qt::Key_Tab);
    ai_Forward.push_back(i_FocusId());
  }
  EXPECT_THAT(ai_Forward,
              ElementsAre(ki_Verbose, ki_Kind, ki_Left, ki_Top, ki_List, ki_Notes, IDOK, IDCANCEL, IDHELP, ki_Name));
  std::vector<int> ai_Back;
  for (int i = 0; i < 2; ++i)
  {
    v_Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ai_Back.push_back(i_FocusId());
  }
  EXPECT_THAT(ai_Back, ElementsAre(IDHELP, IDCANCEL));
}

TEST_F(Dialog, ArrowsStayInsideTheRadioGroup)
{
  SetFocus(GetDlgItem(m_h_Dialog, ki_Left));
  std::vector<int> ai_Seen;
  for (int i = 0; i < 3; ++i)
  {
    v_Key(Qt::Key_Down);
    ai_Seen.push_back(i_FocusId());
  }
  EXPECT_THAT(ai_Seen, ElementsAre(ki_Right, ki_Left, ki_Right));
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Right), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Left), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Top), BST_UNCHECKED);
}

TEST_F(Dialog, EnterEscAndTheCloseBox)
{
  CT_TestInput::sv_Type(QStringLiteral("ab"));
  v_Key(Qt::Key_Return);
  EXPECT_THAT(sao_Commands, ::testing::Contains(std::make_pair(int{IDOK}, int{BN_CLICKED})));
  EXPECT_EQ(GetDlgItemInt(m_h_Dialog, ki_Name, nullptr, FALSE), 0u);

  // A multi-line edit with ES_WANTRETURN takes Enter as a new line.
  SetFocus(GetDlgItem(m_h_Dialog, ki_Notes));
  sao_Commands.clear();
  CT_TestInput::sv_Type(QStringLiteral("x"));
  v_Key(Qt::Key_Return);
  CT_TestInput::sv_Type(QStringLiteral("y"));
  v_Pump();
  WCHAR au_Notes[16] = {};
  GetDlgItemTextW(m_h_Dialog, ki_Notes, au_Notes, 16);
  EXPECT_EQ(std::u16string(au_Notes), u"x\r\ny");

  // Enter on a focused push button is that button's command.
  SetFocus(GetDlgItem(m_h_Dialog, IDHELP));
  v_Key(Qt::Key_Return);
  v_Key(Qt::Key_Escape);
  EXPECT_THAT(sao_Commands, ElementsAre(std::make_pair(int{IDHELP}, int{BN_CLICKED}),
                                        std::make_pair(int{IDCANCEL}, int{BN_CLICKED})));

  // With Cancel disabled, Esc and the close box do nothing.
  sao_Commands.clear();
  EnableWindow(GetDlgItem(m_h_Dialog, IDCANCEL), FALSE);
  SetFocus(GetDlgItem(m_h_Dialog, ki_Name));
  v_Key(Qt::Key_Escape);
  SendMessageW(m_h_Dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(sao_Commands.empty());
}

TEST_F(Dialog, MnemonicsReachTheirControls)
{
  v_Key(Qt::Key_V, Qt::AltModifier);
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Verbose), BST_CHECKED);
  EXPECT_EQ(i_FocusId(), ki_Verbose);
  // A plain letter acts when the focus control types no characters.
  v_Key(Qt::Key_V);
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Verbose), BST_UNCHECKED);
  // A label's mnemonic focuses the field after it.
  v_Key(Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(i_FocusId(), ki_Name);
  // In an edit a plain letter is typed, not a mnemonic.
  v_Key(Qt::Key_V);
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Verbose), BST_UNCHECKED);
}

TEST_F(Dialog, DriverTypesClicksAndChoosesById)
{
  EXPECT_TRUE(m_o_Driver.b_Type(ki_Name, QStringLiteral("Terms")));
  WCHAR au_Text[16] = {};
  GetDlgItemTextW(m_h_Dialog, ki_Name, au_Text, 16);
  EXPECT_EQ(std::u16string(au_Text), u"Terms");  // the text there before was replaced
  EXPECT_TRUE(m_o_Driver.b_Click(ki_Verbose));
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Verbose), BST_CHECKED);
  EXPECT_TRUE(m_o_Driver.b_Choose(ki_List, u"memory"));
  EXPECT_EQ(SendDlgItemMessageW(m_h_Dialog, ki_List, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(m_o_Driver.b_Choose(ki_Kind, u"Project"));
  EXPECT_TRUE(m_o_Driver.b_Choose(ki_Kind, u"Glossary"));
  EXPECT_EQ(SendDlgItemMessageW(m_h_Dialog, ki_Kind, CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(m_o_Driver.b_Choose(ki_Kind, u"Nothing"));
  EXPECT_FALSE(m_o_Driver.b_Click(999));
  // The check box's click was heard; the Enter that closed the list did
  // not reach the dialog as IDOK.
  EXPECT_THAT(sao_Commands, ElementsAre(std::make_pair(ki_Verbose, int{BN_CLICKED})));
}

TEST_F(Dialog, DefaultButtonMovesWithDmSetDefId)
{
  EXPECT_EQ(SendMessageW(m_h_Dialog, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));
  SendMessageW(m_h_Dialog, DM_SETDEFID, IDHELP, 0);
  EXPECT_EQ(SendDlgItemMessageW(m_h_Dialog, IDHELP, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(SendDlgItemMessageW(m_h_Dialog, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  v_Key(Qt::Key_Return);  // from the edit
  EXPECT_THAT(sao_Commands, ElementsAre(std::make_pair(int{IDHELP}, int{BN_CLICKED})));
}

// The frame of the default button goes with the focus among push buttons
// and back to the dialog's default when the focus leaves them; Enter
// follows the frame, and the dialog's default id stays.
TEST_F(Dialog, DefaultFrameFollowsTheFocus)
{
  const auto i_Framed = [this]() {
    std::vector<int> ai;
    for (int i_Id : {int{IDOK}, int{IDCANCEL}, int{IDHELP}})
      if ((SendDlgItemMessageW(m_h_Dialog, i_Id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0)
        ai.push_back(i_Id);
    return ai;
  };
  EXPECT_THAT(i_Framed(), ElementsAre(IDOK));
  v_Key(Qt::Key_Backtab, Qt::ShiftModifier);  // the edit to Help
  EXPECT_THAT(i_Framed(), ElementsAre(IDHELP));
  v_Key(Qt::Key_Backtab, Qt::ShiftModifier);  // to Cancel
  EXPECT_THAT(i_Framed(), ElementsAre(IDCANCEL));
  EXPECT_EQ(SendMessageW(m_h_Dialog, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));
  v_Key(Qt::Key_Return);
  v_Key(Qt::Key_Tab);
  v_Key(Qt::Key_Tab);  // Help, then round to the edit
  EXPECT_EQ(i_FocusId(), ki_Name);
  EXPECT_THAT(i_Framed(), ElementsAre(IDOK));
  // A click gives the focus, and so the frame.
  ASSERT_TRUE(m_o_Driver.b_Click(IDHELP));
  EXPECT_THAT(i_Framed(), ElementsAre(IDHELP));
  SetFocus(GetDlgItem(m_h_Dialog, ki_List));
  EXPECT_THAT(i_Framed(), ElementsAre(IDOK));
  v_Key(Qt::Key_Return);
  EXPECT_THAT(sao_Commands,
              ElementsAre(std::make_pair(int{IDCANCEL}, int{BN_CLICKED}), std::make_pair(int{IDHELP}, int{BN_CLICKED}),
                          std::make_pair(int{IDOK}, int{BN_CLICKED})));
}

// Tab and Shift+Tab into a radio group land on its checked button, or on
// the group's tab stop when none is checked.
TEST_F(Dialog, TabIntoARadioGroupLandsOnTheCheckedButton)
{
  CheckRadioButton(m_h_Dialog, ki_Left, ki_Right, ki_Right);
  SetFocus(GetDlgItem(m_h_Dialog, ki_Kind));
  v_Key(Qt::Key_Tab);
  EXPECT_EQ(i_FocusId(), ki_Right);
  v_Key(Qt::Key_Tab);
  EXPECT_EQ(i_FocusId(), ki_Top);  // nothing checked in this group
  CheckRadioButton(m_h_Dialog, ki_Top, ki_Bottom, ki_Bottom);
  SetFocus(GetDlgItem(m_h_Dialog, ki_List));
  v_Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(i_FocusId(), ki_Bottom);
  // Landing does not click: the checks stay as they were.
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Right), BST_CHECKED);
  EXPECT_TRUE(sao_Commands.empty());
}

TEST_F(Dialog, ItemCallsByIdAndDialogUnits)
{
  EXPECT_TRUE(SetDlgItemInt(m_h_Dialog, ki_Name, static_cast<UINT>(-42), TRUE));
  BOOL b_Ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(m_h_Dialog, ki_Name, &b_Ok, TRUE)), -42);
  EXPECT_TRUE(b_Ok);
  GetDlgItemInt(m_h_Dialog, ki_Name, &b_Ok, FALSE);
  EXPECT_FALSE(b_Ok);
  EXPECT_TRUE(CheckRadioButton(m_h_Dialog, ki_Top, ki_Bottom, ki_Bottom));
  EXPECT_EQ(IsDlgButtonChecked(m_h_Dialog, ki_Bottom), BST_CHECKED);
  EXPECT_EQ(GetDlgItem(m_h_Dialog, 999), nullptr);
  EXPECT_FALSE(SetDlgItemTextW(m_h_Dialog, 999, u"x"));

  // The template's 200 x 130 units in pixels, from the font measured here.
  QFont o_Font(QStringLiteral("DejaVu Sans"));
  o_Font.setPixelSize(11);  // 8 points at 96 dpi
  const QFontMetrics o_Metrics(o_Font);
  const int i_BaseX =
    (o_Metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
  const int i_BaseY = o_Metrics.ascent() + o_Metrics.descent();
  RECT so_Client{};
  GetClientRect(m_h_Dialog, &so_Client);
  EXPECT_EQ(so_Client.right, 200 * i_BaseX / 4);
  EXPECT_EQ(so_Client.bottom, 130 * i_BaseY / 8);
  RECT so_Units{0, 0, 100, 50};
  ASSERT_TRUE(MapDialogRect(m_h_Dialog, &so_Units));
  EXPECT_EQ(so_Units, (RECT{0, 0, 100 * i_BaseX / 4, 50 * i_BaseY / 8}));
}

namespace
{
struct st_Run
{
  int i_Depth = 0;
  bool b_Shown = false;
  // Whether the owner was enabled, seen from inside each dialog, and then
  // from the outer dialog once the inner call returned.
  std::vector<BOOL> ab_OwnerEnabled;
  INT_PTR i_Inner = 0;
};
st_Run so_Run;

INT_PTR CALLBACK si_EndAtInit(HWND h_Dialog, UINT n_Message, WPARAM w, LPARAM)
{
  if (n_Message == WM_SHOWWINDOW && w != FALSE)
    so_Run.b_Shown = true;
  if (n_Message != WM_INITDIALOG)
    return FALSE;
  EndDialog(h_Dialog, 7);
  return TRUE;
}

// The outer dialog opens an inner one from its loop; each ends itself.
INT_PTR CALLBACK si_Nest(HWND h_Dialog, UINT n_Message, WPARAM, LPARAM)
{
  if (n_Message == WM_INITDIALOG)
  {
    PostMessageW(h_Dialog, WM_APP, 0, 0);
    return TRUE;
  }
  if (n_Message != WM_APP)
    return FALSE;
  so_Run.ab_OwnerEnabled.push_back(IsWindowEnabled(GetParent(h_Dialog)));
  if (++so_Run.i_Depth == 1)
  {
    DLGTEMPLATE so_Inner = kso_Sample;
    so_Inner.cdit = 0;
    so_Run.i_Inner = DialogBoxIndirectParamW(nullptr, &so_Inner, h_Dialog, si_Nest, 0);
    so_Run.ab_OwnerEnabled.push_back(IsWindowEnabled(h_Dialog));
    EndDialog(h_Dialog, 20);
  }
  else
    EndDialog(h_Dialog, 21);
  return TRUE;
}
}  // namespace

TEST_F(Dialog, ModalRuns)
{
  CT_MessageLog o_Log;
  so_Run = st_Run{};
  const HWND h_Owner = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                       nullptr, nullptr, nullptr, nullptr);
  // Ended at WM_INITDIALOG: the value returns, nothing was shown.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kso_Sample, h_Owner, si_EndAtInit, 0), 7);
  EXPECT_FALSE(so_Run.b_Shown);
  EXPECT_TRUE(IsWindowEnabled(h_Owner));
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, h_Owner, si_EndAtInit, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(h_Owner));

  // A modal dialog inside a modal dialog: each owner is disabled while its
  // dialog runs and enabled again when the call returns.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kso_Sample, h_Owner, si_Nest, 0), 20);
  EXPECT_EQ(so_Run.i_Inner, 21);
  EXPECT_THAT(so_Run.ab_OwnerEnabled, ElementsAre(FALSE, FALSE, TRUE));
  EXPECT_TRUE(IsWindowEnabled(h_Owner));
  DestroyWindow(h_Owner);
}

// The sample dialog as the screen shows it, against golden/dialog-sample.png
// (what qlx-dialog-shot draws; QUELIX_UPDATE_GOLDEN=1 writes it instead).
TEST_F(Dialog, PictureMatchesTheGoldenImage)
{
  const char* qccz_Source = std::getenv("QUELIX_TEST_DATA");
  ASSERT_NE(qccz_Source, nullptr) << "QUELIX_TEST_DATA names the source tree";
  const std::string o_Golden = std::string(qccz_Source) + "/Platform/Win32/tests/golden/dialog-sample.png";
  const QImage o_First = CT_SampleDialog::so_Grab(m_h_Dialog);
  ASSERT_FALSE(o_First.isNull());
  ASSERT_TRUE(o_First == CT_SampleDialog::so_Grab(m_h_Dialog)) << "two pictures of one dialog differ";
  if (sb_ExpectMatchesGolden(o_First, o_Golden))
    GTEST_SKIP() << "golden image written: " << o_Golden;
}

namespace
{
// A damaged dialog record, registered with this program beside the dialogs
// compiled from ResourceTest.rc.
const unsigned char sacb_CutDialog[] = {'Q', 'R', 5, 1, 0, 0, 0x80, 0x80, 0, 0};
const st_ResourceEntry sao_CutDialog[] = {{5, 0, "CUT", sacb_CutDialog, sizeof sacb_CutDialog, 0x0409}};
const st_ResourceTable so_CutDialog = {sao_CutDialog, 1, "damaged"};

INT_PTR CALLBACK si_Quiet(HWND, UINT n_Message, WPARAM, LPARAM)
{
  return n_Message == WM_INITDIALOG ? TRUE : FALSE;
}

std::u16string o_Caption(HWND h_Window)
{
  WCHAR au_Text[64] = {};
  GetWindowTextW(h_Window, au_Text, 64);
  return au_Text;
}

class DialogResources : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    CT_Resources::sv_RegisterTable(&so_CutDialog);
  }
  void TearDown() override
  {
    CT_Resources::sv_UnregisterTable(&so_CutDialog);
    Win32Test::TearDown();
  }
};
}  // namespace

TEST_F(DialogResources, MadeByNameOrNumberFromTheProgram)
{
  for (const bool b_Ansi : {false, true})
  {
    SCOPED_TRACE(b_Ansi ? "ANSI name" : "wide name");
    const HWND h_Dialog = b_Ansi ? CreateDialogParamA(nullptr, "IDD_FIND", nullptr, si_Quiet, 0)
                                 : CreateDialogParamW(nullptr, u"idd_find", nullptr, si_Quiet, 0);
    ASSERT_NE(h_Dialog, nullptr);
    EXPECT_EQ(o_Caption(h_Dialog), u"Find");
    // The template's caption is the title on the desktop as well.
    EXPECT_EQ(QLX_GetWindowWidget(h_Dialog)->windowTitle(), QString("Find"));
    EXPECT_EQ(GetFocus(), GetDlgItem(h_Dialog, 100));
    EXPECT_EQ(SendMessageW(h_Dialog, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));
    EXPECT_EQ(o_Caption(GetDlgItem(h_Dialog, IDCANCEL)), u"Cancel");
    // The record's size in units, in the record's font.
    RECT so_Units{0, 0, 120, 40};
    ASSERT_TRUE(MapDialogRect(h_Dialog, &so_Units));
    RECT so_Client{};
    GetClientRect(h_Dialog, &so_Client);
    EXPECT_EQ(so_Client, so_Units);
    DestroyWindow(h_Dialog);
  }
  so_Run = st_Run{};
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(200), nullptr, si_EndAtInit, 0), 7);
  EXPECT_EQ(DialogBoxParamA(nullptr, reinterpret_cast<const char*>(MAKEINTRESOURCEW(200)), nullptr, si_EndAtInit, 0),
            7);
}

TEST_F(DialogResources, MissingOrDamagedDialogsFailWithTheirError)
{
  // A module with no dialog at all answers as one without that dialog.
  const HINSTANCE h_Libc = CT_LoadString::sh_GetModuleOfAddress(reinterpret_cast<const void*>(&dlopen));
  struct st_Case
  {
    HINSTANCE h_Module;
    const WCHAR* qcuz_Name;
    DWORD n_Error;
  } ao_Cases[] = {
    {nullptr, u"IDD_NONE", ERROR_RESOURCE_NAME_NOT_FOUND},
    {nullptr, MAKEINTRESOURCEW(201), ERROR_RESOURCE_NAME_NOT_FOUND},
    {nullptr, nullptr, ERROR_RESOURCE_NAME_NOT_FOUND},
    {h_Libc, u"IDD_FIND", ERROR_RESOURCE_NAME_NOT_FOUND},
    {nullptr, u"cut", ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const st_Case& o : ao_Cases)
  {
    so_Run = st_Run{};
    SetLastError(0);
    EXPECT_EQ(DialogBoxParamW(o.h_Module, o.qcuz_Name, nullptr, si_EndAtInit, 0), -1);
    EXPECT_EQ(GetLastError(), o.n_Error);
    SetLastError(0);
    EXPECT_EQ(CreateDialogParamW(o.h_Module, o.qcuz_Name, nullptr, si_Quiet, 0), nullptr);
    EXPECT_EQ(GetLastError(), o.n_Error);
    EXPECT_FALSE(so_Run.b_Shown);
  }
}

// A dialog-language module's dialog comes and goes with the module.
TEST_F(DialogResources, MadeFromAnOpenedModule)
{
  void* pv_Module = dlopen(QLX_TEST_DIALOG_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pv_Module, nullptr) << dlerror();
  const HINSTANCE h_Module = CT_LoadString::sh_GetModuleOfHandle(pv_Module);
  const HWND h_Dialog = CreateDialogParamW(h_Module, u"IDD_FIND", nullptr, si_Quiet, 0);
  ASSERT_NE(h_Dialog, nullptr);
  EXPECT_EQ(o_Caption(h_Dialog), u"Suchen");
  EXPECT_EQ(GetDlgItem(h_Dialog, 100), nullptr);
  DestroyWindow(h_Dialog);
  ASSERT_EQ(dlclose(pv_Module), 0);
  SetLastError(0);
  EXPECT_EQ(CreateDialogParamW(h_Module, u"IDD_FIND", nullptr, si_Quiet, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

// What the desktop shows as a window's title (a window manager's frame,
// xdotool): the caption it was made with, before any WM_SETTEXT.
TEST_F(Dialog, DesktopTitleIsTheCaptionFromTheStart)
{
  EXPECT_EQ(QLX_GetWindowWidget(m_h_Dialog)->windowTitle(), QStringLiteral("Sample"));
  SetWindowTextW(m_h_Dialog, u"Renamed");
  EXPECT_EQ(QLX_GetWindowWidget(m_h_Dialog)->windowTitle(), QStringLiteral("Renamed"));
}
