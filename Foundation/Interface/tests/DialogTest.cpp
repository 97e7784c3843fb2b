// The dialog base: its dialog procedure and registry, the numeric fields and
// their messages, the slider, the list helpers, dropped files, the default
// button, help and centring. Each modal test runs its checks from inside
// the dialog's loop (a script run at a message the dialog posts itself).
#include "Foundation/Interface/Dialog.h"
#include "Foundation/Interface/tests/ShownText.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Menu/Help.h"
#include "Platform/Win32/Testing/PressControl.h"
#include "Platform/Win32/Testing/TestDrop.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Control ids in the template. si_Other is a second push button, used where a button other than OK
// is to be guarded or made the default.
constexpr int si_Number = 100, si_SliderEdit = 101, si_Trackbar = 102, si_List = 103, si_Other = 3;
// Taken from the WM_APP range, which Windows leaves to applications, so no system message can
// start the script by accident.
constexpr UINT sn_RunScript = WM_APP + 17;
const char sqccz_Template[] = "IDD_QlxDialogBase";

// A dialog that runs a script once it is up, then ends with 77 unless the
// script ended it. It records which handler saw which message.
class CT_ScriptedDialog : public CT_Dialog
{
public:
  using f_Script = std::function<void(CT_ScriptedDialog&)>;
  // The parent matters for nested dialogs; with none given the dialog stands alone.
  CT_ScriptedDialog(f_Script f, HWND h_Parent = nullptr, const char* qccz_Name = sqccz_Template)
    : CT_Dialog(qccz_Name, nullptr, h_Parent, 1), m_f_Script(std::move(f))
  {
  }

  // Posted, not sent: the script then runs from the dialog's message loop, after initialisation
  // has finished.
  int vb_InitDialog() override
  {
    m_an_Seen.push_back(WM_INITDIALOG);
    PostMessageW(m_h_Dialog, sn_RunScript, 0, 0);
    return 1;
  }
  // Once a slider exists, notifications from its edit field go to it and not to the base. Until
  // then, and for other controls, the base class handles them.
  int vb_Command(unsigned n_Id, unsigned n_Code, HWND h) override
  {
    m_an_Seen.push_back(WM_COMMAND);
    if (m_po_Slider && static_cast<int>(n_Id) == si_SliderEdit)
    {
      m_po_Slider->v_Command(n_Code);
      return 1;
    }
    // Noted before the base class is called, because that call ends the dialog and the script's
    // epilogue must know of it.
    if (n_Id == IDOK)
      m_b_OkSeen = true;
    return CT_Dialog::vb_Command(n_Id, n_Code, h);
  }
  // Only scrolling from the slider's own bar is passed on. Unlike the other handlers this one adds
  // nothing to m_an_Seen.
  int vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h) override
  {
    if (m_po_Slider && h == m_po_Slider->h_GetWindow())
      m_po_Slider->v_Scroll(n_Code, n_Position);
    return 1;
  }
  int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l) override
  {
    m_an_Seen.push_back(n_Message);
    if (n_Message != sn_RunScript)
      return CT_Dialog::vb_OtherMessage(n_Message, w, l);
    // The script runs to its end inside this one message. An assertion failing in it leaves only
    // the script, so the EndDialog below still closes the dialog and the test cannot hang.
    m_f_Script(*this);
    // After OK the dialog has already been ended with its own result, which a second EndDialog
    // would replace with 77.
    if (!m_b_OkSeen)
      EndDialog(m_h_Dialog, 77);
    return 1;
  }

  // The text on show in field 1 of the message strip, where the tests look for error messages. It
  // needs the strip to exist.
  std::u16string o_Shown() const { return so_ShownText(pco_GetMessageWindow()->pcco_GetField(1)->rcco_GetView()); }
  std::u16string o_ListText(unsigned n) const
  {
    CT_UString o;
    v_GetListText(&o, si_List, n);
    return std::u16string(o.o_GetText());
  }
  unsigned n_ListCount() const { return static_cast<unsigned>(n_Send(si_List, LB_GETCOUNT, 0, 0)); }

  // Public and replaceable until the dialog runs; the nesting test wraps it to catch the window
  // handle.
  f_Script m_f_Script;
  // Null until a script makes one, since the slider needs the dialog's controls; the handlers
  // above test for that.
  std::unique_ptr<CT_SliderEditBox> m_po_Slider;
  // Messages in order of arrival. Tests look at the first entry or at whether the list has grown.
  std::vector<UINT> m_an_Seen;
  bool m_b_OkSeen = false;
};

class DialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_WindowTestApp();
    // The error manager is shared by all tests, so an error left pending by an earlier one must go
    // first.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  void TearDown() override { CT_Win32TestApp::sv_PumpUntilIdle(); }
};

// Setting the text makes a single-line edit send EN_CHANGE to its parent, so for the dialog this
// is the same as typing.
void sv_SetText(HWND h_Dialog, int i_Id, const char16_t* qcuz_Text)
{
  SetDlgItemTextW(h_Dialog, i_Id, reinterpret_cast<const WCHAR*>(qcuz_Text));
}

// Reads at most 63 characters, enough for the short values in these fields.
std::u16string so_Text(HWND h_Dialog, int i_Id)
{
  WCHAR au[64] = {};
  GetDlgItemTextW(h_Dialog, i_Id, au, 64);
  return std::u16string(reinterpret_cast<const char16_t*>(au));
}

TEST_F(DialogTest, NumericFieldsShowTheirMessageAndGuardTheButton)
{
  const std::u16string o_NotNumeric = u"Value is not numeric.";
  struct st_Case
  {
    const char16_t* qcuz_Text;
    unsigned n_Minimum;
    std::u16string o_Message;  // empty: accepted
  };
  const std::u16string o_Range1 = u"Invalid value. Select a value in the range of 1 and 50.";
  const std::u16string o_Range0 = u"Invalid value. Select a value in the range of 0 and 50.";
  // An empty field is not numeric even where 0 is allowed, while "-1" is a number out of range.
  // "4294967297" is 2^32 + 1: cut to 32 bits it would be 1 and pass, so it must be refused before
  // any such cut.
  const st_Case aso_Cases[] = {
    {u"", 1, o_NotNumeric}, {u"abc", 1, o_NotNumeric}, {u"0", 1, o_Range1},  {u"1", 1, u""},
    {u"50", 1, u""},        {u"51", 1, o_Range1},      {u"-1", 1, o_Range1}, {u"4294967297", 1, o_Range1},
    {u"", 0, o_NotNumeric}, {u"abc", 0, o_NotNumeric}, {u"0", 0, u""},       {u"1", 0, u""},
    {u"50", 0, u""},        {u"51", 0, o_Range0},      {u"-1", 0, o_Range0}, {u"4294967297", 0, o_Range0},
  };
  CT_ScriptedDialog o_Dialog([&](CT_ScriptedDialog& ro) {
    HWND h = ro.h_GetWindow();
    for (const st_Case& rso : aso_Cases)
    {
      // The arguments are the id, minimum, maximum, starting value and the button to guard; a
      // button of 0 stands for OK, as the check on IDOK below shows. The same id is registered
      // anew for each case.
      ro.v_RegisterNumericEditField(si_Number, rso.n_Minimum, 50, 7, 0);
      EXPECT_EQ(so_Text(h, si_Number), u"7");
      sv_SetText(h, si_Number, u"9");  // a valid start, so each case shows its own change
      sv_SetText(h, si_Number, rso.qcuz_Text);
      SCOPED_TRACE(std::string(QString::fromStdU16String(rso.qcuz_Text).toStdString()) + " min " +
                   std::to_string(rso.n_Minimum));
      EXPECT_EQ(ro.o_Shown(), rso.o_Message);
      // The message and the button go together: OK is disabled exactly while a message is on show.
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE, rso.o_Message.empty());
    }
    // The field registered last with the id answers.
    sv_SetText(h, si_Number, u"42");
    EXPECT_EQ(ro.n_GetValue(si_Number), 42u);
    // An id that was never registered gives 0.
    EXPECT_EQ(ro.n_GetValue(999), 0u);
    // The field's text is limited to the maximum's digits.
    EXPECT_EQ(ro.n_Send(si_Number, EM_GETLIMITTEXT, 0, 0), 2);
  });
  EXPECT_EQ(o_Dialog.b_Dialog(), 77);
}

TEST_F(DialogTest, ValueFromEditFieldChecksSignedRange)
{
  struct st_Case
  {
    const char* qccz_Text;
    int b_Valid;
    int i_Value;
  };
  // The range is -10 to 10, so "-5" must keep its sign, and "4294967297" must not slip in as 1.
  const st_Case aso_Cases[] = {{"-5", 1, -5}, {"10", 1, 10}, {"11", 0, 0},        {"-11", 0, 0},
                               {"x", 0, 0},   {"0", 1, 0},   {"4294967297", 0, 0}};
  CT_ScriptedDialog o_Dialog([&](CT_ScriptedDialog& ro) {
    HWND h_Button = GetDlgItem(ro.h_GetWindow(), si_Other);
    for (const st_Case& rso : aso_Cases)
    {
      SCOPED_TRACE(rso.qccz_Text);
      // A value outside the range, so an untouched result can be told from a written one: a
      // refused text must leave it at 12345.
      int i_Out = 12345;
      const CT_CString o_Text(rso.qccz_Text);
      EXPECT_EQ(ro.b_GetValueFromEditField(&i_Out, &o_Text, -10, 10, h_Button), rso.b_Valid);
      EXPECT_EQ(i_Out, rso.b_Valid ? rso.i_Value : 12345);
      // The button is set on each call, not only on failure: after "x" has disabled it, "0" has to
      // enable it again and clear the message.
      EXPECT_EQ(IsWindowEnabled(h_Button) != FALSE, rso.b_Valid != 0);
      EXPECT_EQ(ro.o_Shown().empty(), rso.b_Valid != 0);
    }
  });
  o_Dialog.b_Dialog();
}

TEST_F(DialogTest, SliderAndEditMoveTogether)
{
  CT_ScriptedDialog o_Dialog([](CT_ScriptedDialog& ro) {
    HWND h = ro.h_GetWindow();
    ro.m_po_Slider = std::make_unique<CT_SliderEditBox>(&ro, si_SliderEdit, si_Trackbar, 35, 30, 100);
    // Connects the slider to the two controls; the bar's handle is asked for only after this.
    ro.m_po_Slider->v_InitDialog();
    HWND h_Bar = ro.m_po_Slider->h_GetWindow();
    ASSERT_NE(h_Bar, nullptr);
    struct st_Step
    {
      WORD n_Code;
      WORD n_Position;
      int i_Start;
      int i_Expected;
    };
    // The range is 30 to 100 and results are clamped to it: a page up from 35 stops at 30, a page
    // down from 95 at 100. A line is one step, 50 to 49. The two thumb codes take the position
    // from the message, so 57 is used as it is and 12 becomes 30; SB_ENDSCROLL moves nothing.
    const st_Step aso_Steps[] = {
      {SB_PAGEUP, 0, 35, 30},    {SB_PAGEDOWN, 0, 95, 100}, {SB_LINEUP, 0, 50, 49},      {SB_LINEDOWN, 0, 100, 100},
      {SB_TOP, 0, 60, 30},       {SB_BOTTOM, 0, 60, 100},   {SB_THUMBTRACK, 57, 60, 57}, {SB_THUMBPOSITION, 12, 60, 30},
      {SB_ENDSCROLL, 0, 64, 64},
    };
    for (const st_Step& rso : aso_Steps)
    {
      SCOPED_TRACE(rso.n_Code);
      ro.m_po_Slider->v_SetValue(rso.i_Start);
      // The same message a trackbar sends its parent, with the bar's handle in lParam; vb_Scroll
      // uses that handle to recognise the slider.
      SendMessageW(h, WM_HSCROLL, MAKEWPARAM(rso.n_Code, rso.n_Position), reinterpret_cast<LPARAM>(h_Bar));
      // The stored value, the edit field and the bar must agree after each step, whichever way the
      // value was changed.
      EXPECT_EQ(ro.m_po_Slider->i_GetValue(), rso.i_Expected);
      EXPECT_EQ(so_Text(h, si_SliderEdit), QString::number(rso.i_Expected).toStdU16String());
      EXPECT_EQ(SendMessageW(h_Bar, TBM_GETPOS, 0, 0), rso.i_Expected);
    }
    // Typing moves the bar; a bad entry shows its message and is undone when
    // the edit loses the focus.
    sv_SetText(h, si_SliderEdit, u"44");
    EXPECT_EQ(SendMessageW(h_Bar, TBM_GETPOS, 0, 0), 44);
    sv_SetText(h, si_SliderEdit, u"abc");
    EXPECT_EQ(ro.o_Shown(), u"Value is not numeric.");
    sv_SetText(h, si_SliderEdit, u"101");
    EXPECT_EQ(ro.o_Shown(), u"Invalid value. Select a value in the range of 30 and 100.");
    // Neither "abc" nor "101" replaced the last good value, which is what the lost focus then puts
    // back.
    EXPECT_EQ(ro.m_po_Slider->i_GetValue(), 44);
    // Sends the notification directly, so the test does not have to move the real focus.
    ro.n_Command(si_SliderEdit, EN_KILLFOCUS);
    EXPECT_EQ(so_Text(h, si_SliderEdit), u"44");
    EXPECT_EQ(ro.o_Shown(), u"");
  });
  o_Dialog.b_Dialog();
}

TEST_F(DialogTest, NoHandlerRunsBeforeInitDialogAndTheStripSitsAtTheBottom)
{
  CT_ScriptedDialog o_Dialog([](CT_ScriptedDialog& ro) {
    RECT so_Client{}, so_Strip{};
    GetClientRect(ro.h_GetWindow(), &so_Client);
    HWND h_Strip = ro.pco_GetMessageWindow()->h_GetWindow();
    GetWindowRect(h_Strip, &so_Strip);
    // GetWindowRect answers in screen coordinates, so the corner is converted before it is
    // compared with the client area.
    POINT so_Top{so_Strip.left, so_Strip.top};
    ScreenToClient(ro.h_GetWindow(), &so_Top);
    EXPECT_EQ(so_Top.x, 0);
    EXPECT_EQ(so_Top.y, so_Client.bottom - static_cast<int>(ro.pco_GetMessageWindow()->n_GetHeight()));
    // The client area starts at 0, so its right edge is also its width: the strip must span the
    // whole of it.
    EXPECT_EQ(so_Strip.right - so_Strip.left, so_Client.right);
  });
  EXPECT_EQ(o_Dialog.b_Dialog(), 77);
  ASSERT_FALSE(o_Dialog.m_an_Seen.empty());
  // Windows sends a dialog procedure messages such as WM_SETFONT before WM_INITDIALOG. None of
  // them may reach a handler, as the handlers could count on what initialisation sets up.
  EXPECT_EQ(o_Dialog.m_an_Seen.front(), static_cast<UINT>(WM_INITDIALOG));
}

TEST_F(DialogTest, NestedDialogsAreRegisteredUntilTheirCallReturns)
{
  // Only shows that the outer script got as far as making the inner dialog; it is compared with
  // null later, never followed.
  CT_Dialog* pco_Inner = nullptr;
  CT_ScriptedDialog o_Outer([&](CT_ScriptedDialog& ro_Outer) {
    EXPECT_EQ(CT_Dialog::spco_GetDialog(ro_Outer.h_GetWindow()), &ro_Outer);
    HWND h_InnerWindow = nullptr;
    CT_ScriptedDialog o_Inner(
      [&](CT_ScriptedDialog& ro_Inner) {
        h_InnerWindow = ro_Inner.h_GetWindow();
        // While the inner dialog runs, both windows must be found, each with its own object.
        EXPECT_EQ(CT_Dialog::spco_GetDialog(ro_Outer.h_GetWindow()), &ro_Outer);
        EXPECT_EQ(CT_Dialog::spco_GetDialog(h_InnerWindow), &ro_Inner);
      },
      ro_Outer.h_GetWindow());
    pco_Inner = &o_Inner;
    EXPECT_EQ(o_Inner.b_Dialog(), 77);
    // The window is gone by now and its handle serves only as a key, which must no longer lead to
    // the inner object on the stack.
    EXPECT_EQ(CT_Dialog::spco_GetDialog(h_InnerWindow), nullptr);
    EXPECT_EQ(CT_Dialog::spco_GetDialog(ro_Outer.h_GetWindow()), &ro_Outer);
  });
  HWND h_Outer = nullptr;
  // Wraps the first script to keep the outer window's handle for the last check, since it can no
  // longer be asked for once the dialog has ended. f is copied out before the assignment replaces
  // the member.
  o_Outer.m_f_Script = [f = o_Outer.m_f_Script, &h_Outer](CT_ScriptedDialog& ro) {
    h_Outer = ro.h_GetWindow();
    f(ro);
  };
  EXPECT_EQ(o_Outer.b_Dialog(), 77);
  EXPECT_NE(pco_Inner, nullptr);
  EXPECT_EQ(CT_Dialog::spco_GetDialog(h_Outer), nullptr);
}

TEST_F(DialogTest, AMissingTemplateLeavesTheCallingDialogWorking)
{
  CT_ScriptedDialog o_Outer([](CT_ScriptedDialog& ro) {
    CT_Dialog o_Missing("IDD_QlxNoSuchDialog", nullptr, ro.h_GetWindow(), 0);
    // No window is made, so the call gives -1 and no script or handler runs.
    EXPECT_EQ(o_Missing.b_Dialog(), -1);
    // The mark for a dialog being created must be taken back on failure too, or it would still
    // stand while the outer dialog goes on working.
    EXPECT_FALSE(CT_Dialog::sb_IsInCreation());
    // OK still reaches the dialog's handler, which ends it with 0.
    EXPECT_TRUE(sb_PressControl(ro.h_GetWindow(), IDOK));
    EXPECT_TRUE(ro.m_b_OkSeen);
  });
  // 0 comes from the handling of OK; 77 would mean the script's own ending had overridden it.
  EXPECT_EQ(o_Outer.b_Dialog(), 0);
}

TEST_F(DialogTest, ListBoxAndMapRoundTrip)
{
  // 600 characters, to show that an entry of that length passes through both copies without being
  // cut.
  const std::u16string o_Long(600, u'x');
  CT_ScriptedDialog o_Dialog([&](CT_ScriptedDialog& ro) {
    CT_StringOrdinalMap o_Map;
    for (std::u16string_view o : {std::u16string_view(u"beta"), std::u16string_view(u"alpha"),
                                  std::u16string_view(o_Long), std::u16string_view(u"gamma")})
      o_Map.v_Insert(o);
    ro.n_LBAddString(si_List, nullptr, 0);  // emptied by v_Map2ListBox
    ro.v_Map2ListBox(&o_Map, si_List);
    ASSERT_EQ(ro.n_ListCount(), 4u);
    // Each item carries its map ordinal as item data. Ordinals start at 1 and list items at 0, so
    // item 0 holds 1.
    for (unsigned n = 0; n < 4; ++n)
      EXPECT_EQ(ro.n_Send(si_List, LB_GETITEMDATA, n, 0), static_cast<LRESULT>(n + 1));
    CT_StringOrdinalMap o_Back;
    // An entry that must disappear: a count of 5 below would mean the map had been added to, not
    // refilled.
    o_Back.v_Insert(u"stale");
    ro.v_ListBox2Map(&o_Back, si_List);
    ASSERT_EQ(o_Back.n_GetCount(), 4u);
    // Compared ordinal by ordinal, so the order must survive the trip as well as the texts.
    for (unsigned n = 1; n <= 4; ++n)
      EXPECT_EQ(o_Back.pcco_Get(n)->o_GetText(), o_Map.pcco_Get(n)->o_GetText());

    // The selection clamps to the last item and tells the dialog.
    const size_t n_Seen = ro.m_an_Seen.size();
    ro.v_SetCurSel(si_List, 99);
    EXPECT_EQ(ro.n_Send(si_List, LB_GETCURSEL, 0, 0), 3);
    // LB_SETCURSEL by itself sends no notification, so a grown list shows that v_SetCurSel tells
    // the dialog on its own account.
    EXPECT_GT(ro.m_an_Seen.size(), n_Seen);
  });
  o_Dialog.b_Dialog();
}

class DialogFilesTest : public DialogTest
{
protected:
  // The base part comes first; it readies the application and the error manager for these tests as
  // well.
  void SetUp() override
  {
    DialogTest::SetUp();
    ASSERT_TRUE(m_o_Dir.isValid());
  }
  // A file (made with its folders) of the size given, sparse.
  std::u16string o_File(const QString& o_Relative, uintmax_t n_Size = 0)
  {
    const QString o_Path = m_o_Dir.path() + "/" + o_Relative;
    std::filesystem::create_directories(std::filesystem::path(o_Path.toStdString()).parent_path());
    // Creates the file empty; resize_file then sets the length without writing any data, so files
    // of several gigabytes cost almost nothing.
    std::ofstream(o_Path.toStdString()).close();
    std::filesystem::resize_file(o_Path.toStdString(), n_Size);
    return o_Path.toStdU16String();
  }
  QTemporaryDir m_o_Dir;
};

TEST_F(DialogFilesTest, DroppedPathsAreAddedWholeAndOnlyOnce)
{
  // A path of over 600 characters, in folders of legal length.
  const QString o_Folder = QString(200, 'd') + "/" + QString(200, 'e') + "/" + QString(200, 'f');
  const std::u16string o_LongPath = o_File(o_Folder + "/long.rtf");
  // Checks the test's own premise, so a shorter path cannot make it pass without proving anything.
  ASSERT_GT(o_LongPath.size(), 600u);
  // Names chosen to catch a loose search for duplicates: "a.rtf" is the beginning of "a.rtf.bak",
  // and "A.rtf" differs from it only in case. All three count as different files.
  const std::u16string o_Bak = o_File("a.rtf.bak"), o_Rtf = o_File("a.rtf"), o_Upper = o_File("A.rtf");

  CT_ScriptedDialog o_Dialog([&](CT_ScriptedDialog& ro) {
    HWND h = ro.h_GetWindow();
    const CT_UString o_BakText(o_Bak);
    ro.n_LBAddString(si_List, &o_BakText, 0);
    // Drops the paths as file URLs on a point in the dialog and tells whether the drop was taken.
    // The queue is pumped before returning, so the list is up to date when it is checked.
    auto f_Drop = [&](std::initializer_list<std::u16string> ao_Paths) {
      QList<QUrl> ao_Urls;
      for (const std::u16string& o : ao_Paths)
        ao_Urls << QUrl::fromLocalFile(QString::fromStdU16String(o));
      const bool b_Taken = CT_TestDrop::sb_Drop(h, 10, 60, ao_Urls);
      CT_Win32TestApp::sv_PumpUntilIdle();
      return b_Taken;
    };
    // Before drops are enabled nothing is taken.
    EXPECT_FALSE(f_Drop({o_Rtf}));
    ro.v_EnableDragAndDrop(si_List);
    EXPECT_TRUE(f_Drop({o_Rtf, o_LongPath}));
    // The first path is already listed and only the second is added, yet the drop as a whole is
    // taken. That makes 1 + 2 + 1 = 4 entries, in order of arrival.
    EXPECT_TRUE(f_Drop({o_Rtf, o_Upper}));
    ASSERT_EQ(ro.n_ListCount(), 4u);
    EXPECT_EQ(ro.o_ListText(0), o_Bak);
    EXPECT_EQ(ro.o_ListText(1), o_Rtf);
    EXPECT_EQ(ro.o_ListText(2), o_LongPath);
    EXPECT_EQ(ro.o_ListText(3), o_Upper);
  });
  o_Dialog.b_Dialog();
}

TEST_F(DialogFilesTest, FilesSizeSumsPastFourGigabytes)
{
  // Each file is about 3 GiB, so either size fits in 32 bits but the sum of 6 GiB + 5 does not;
  // cut to 32 bits it would come out as 2 GiB + 5. The shift is done in uintmax_t because it would
  // overflow an int.
  const std::u16string o_One = o_File("one.rtf", uintmax_t{3} << 30),
                       o_Two = o_File("two.rtf", (uintmax_t{3} << 30) + 5);
  const std::u16string o_Missing = (m_o_Dir.path() + "/missing.rtf").toStdU16String();
  CT_ScriptedDialog o_Dialog([&](CT_ScriptedDialog& ro) {
    for (const std::u16string& o : {o_One, o_Two})
    {
      const CT_UString o_Text(o);
      ro.n_LBAddString(si_List, &o_Text, 0);
    }
    EXPECT_EQ(ro.n_GetFilesSize(si_List), (uint64_t{6} << 30) + 5);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    const CT_UString o_Text(o_Missing);
    ro.n_LBAddString(si_List, &o_Text, 0);
    // One file that cannot be measured makes the whole total 0, not the sum of the others; the
    // pending error tells this apart from an empty list.
    EXPECT_EQ(ro.n_GetFilesSize(si_List), 0u);
    EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  });
  o_Dialog.b_Dialog();
}

TEST_F(DialogTest, DefaultButtonSwitchesAndHelpCarriesTheContext)
{
  CT_ScriptedDialog o_Dialog([](CT_ScriptedDialog& ro) {
    HWND h = ro.h_GetWindow();
    // The button's kind is only part of its style, so the other bits are masked off.
    auto f_Kind = [h](int i_Id) { return GetWindowLongPtrW(GetDlgItem(h, i_Id), GWL_STYLE) & BS_TYPEMASK; };
    EXPECT_EQ(f_Kind(IDOK), static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
    ro.v_SetDefaultButton(si_Other);
    // The reply holds the id in its low word and DC_HASDEFID in the high one. The styles are
    // checked as well, because the old default button must also lose its look.
    EXPECT_EQ(SendMessageW(h, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKEWPARAM(si_Other, DC_HASDEFID)));
    EXPECT_EQ(f_Kind(IDOK), static_cast<LONG_PTR>(BS_PUSHBUTTON));
    EXPECT_EQ(f_Kind(si_Other), static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));

    QLX_ClearHelpCalls();
    CT_Dialog::sv_SetHelpFileName("/opt/quelix/help/quelix.hlp");
    ro.v_Help(7012);
    const std::vector<st_HelpCall> aso = QLX_GetHelpCalls();
    ASSERT_EQ(aso.size(), 1u);
    EXPECT_EQ(aso[0].h_Window, h);
    EXPECT_EQ(aso[0].o_HelpFile, u"/opt/quelix/help/quelix.hlp");
    EXPECT_EQ(aso[0].n_Command, HELP_CONTEXT);
    EXPECT_EQ(aso[0].n_Data, 7012u);
    // The help file name is static and would otherwise carry over into later tests.
    CT_Dialog::sv_SetHelpFileName(nullptr);
  });
  o_Dialog.b_Dialog();
}

TEST_F(DialogTest, CentringKeepsTheDialogOnTheDesktop)
{
  RECT so_Desktop{};
  GetWindowRect(GetDesktopWindow(), &so_Desktop);
  struct st_Case
  {
    RECT so_Over;
    int x, y;  // expected; -1: the desktop's edge minus the size
  };
  // First case: the window of 300 by 100 goes over one of 400 by 300 at 100, 100, so x = 100 +
  // (400 - 300) / 2 = 150 and y = 100 + (300 - 100) / 2 = 200. In the second, centring gives right
  // - 250, which would stick out by 50 and is moved back to right - 300. In the third it gives
  // -200 and -100, both raised to 0.
  const st_Case aso_Cases[] = {
    {{100, 100, 500, 400}, 150, 200},                                                                  // plain centre
    {{so_Desktop.right - 200, so_Desktop.bottom - 100, so_Desktop.right, so_Desktop.bottom}, -1, -1},  // edges
    {{-100, -100, 0, 0}, 0, 0},  // negative becomes 0
  };
  CT_MessageLog o_Log;
  for (const st_Case& rso : aso_Cases)
  {
    HWND h_Over = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP, rso.so_Over.left, rso.so_Over.top,
                                  rso.so_Over.right - rso.so_Over.left, rso.so_Over.bottom - rso.so_Over.top, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND h_Window =
      CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    CT_Dialog::sv_CenterDialog(h_Window, h_Over);
    RECT so{};
    GetWindowRect(h_Window, &so);
    EXPECT_EQ(so.left, rso.x < 0 ? so_Desktop.right - 300 : rso.x);
    EXPECT_EQ(so.top, rso.y < 0 ? so_Desktop.bottom - 100 : rso.y);
    // Centring may move the window but not resize it.
    EXPECT_EQ(so.right - so.left, 300);
    DestroyWindow(h_Window);
    DestroyWindow(h_Over);
  }
}

TEST_F(DialogTest, AWindowMadeElsewhereUsesTheServices)
{
  // A modeless dialog made with its own procedure, attached afterwards as a
  // property page or framework dialog is.
  HWND h = CreateDialogParamA(
    nullptr, sqccz_Template, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
  ASSERT_NE(h, nullptr);
  {
    // An inner block, so the CT_Dialog object ends while the window it was attached to still
    // exists; the window is destroyed separately below.
    CT_Dialog o_Dialog(1);
    o_Dialog.v_InitDialog(nullptr, h, nullptr);
    EXPECT_EQ(o_Dialog.h_GetWindow(), h);
    // Attaching to a window does not make a message strip; the owner has to ask for one.
    EXPECT_EQ(o_Dialog.pco_GetMessageWindow(), nullptr);
    o_Dialog.vv_ErrorMessage(6012);  // nothing without a strip
    o_Dialog.vv_CreateMessageWindow();
    ASSERT_NE(o_Dialog.pco_GetMessageWindow(), nullptr);
    // The range is 1 to 9, so the 12 typed next is refused. With si_Other named as the guarded
    // button, OK must stay enabled.
    o_Dialog.v_RegisterNumericEditField(si_Number, 1, 9, 5, si_Other);
    sv_SetText(h, si_Number, u"12");
    // The owner of the window forwards WM_COMMAND itself.
    o_Dialog.vb_Command(si_Number, EN_CHANGE, GetDlgItem(h, si_Number));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, si_Other)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(2, u"The file is not there.");
    // Showing the error as held must mark it in both places, in the error manager and in field 1
    // of the strip.
    o_Dialog.v_DisplayError(CT_MessageWindow::sn_Held);
    EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
    EXPECT_TRUE(o_Dialog.pco_GetMessageWindow()->pcco_GetField(1)->b_IsErrorHeld());
  }
  // The held error belongs to the shared manager and outlives the dialog object, so it is removed
  // here.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  DestroyWindow(h);
}
}  // namespace
