// The context menu: the command chosen with keys sent to the open menu, the
// notifications while it is open, F1, and a menu that does not load.
#include "Foundation/Interface/PopupMenu.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Testing/MenuDriver.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <vector>

namespace
{
// These ids must match the items of the menu QLXTESTPOPUPMENU, where Copy is the first item and
// Paste starts out grey.
constexpr unsigned sn_Copy = 301, sn_Paste = 302, sn_Delete = 303;

struct st_Heard
{
  unsigned n_Code;
  std::vector<uint64_t> an_Args;
  bool operator==(const st_Heard&) const = default;
};

class CT_Ear : public CT_Forum
{
public:
  // The argument list is copied into the record, so it can be compared after the menu has closed.
  // Every code is kept here, 2001 included; the test does the filtering.
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    st_Heard so{n_Code, {}};
    for (size_t n = 0; n < o_Args.n_GetCount(); ++n)
      so.an_Args.push_back(o_Args.n_GetUnsigned(n));
    m_aso.push_back(so);
  }
  std::vector<st_Heard> m_aso;
};

class PopupMenuTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The error manager is shared by all tests, so an error left pending by an earlier one would
    // fail the b_IsPending checks here.
    ro_WindowTestApp();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  void TearDown() override { CT_Win32TestApp::sv_PumpUntilIdle(); }
};

TEST_F(PopupMenuTest, KeysSentToTheOpenMenuDecideTheAnswer)
{
  struct st_Case
  {
    const char* qccz_Name;
    int b_F1Closes;
    std::function<void(CT_PopupMenu&)> f_Keys;  // run once the menu is open
    // 0 stands for a menu closed without a command.
    unsigned n_Answer;
    std::vector<st_Heard> aso_Heard;  // 2000 and 2002 only
  };
  const st_Case aso_Cases[] = {
    {"Esc", 0, [](CT_PopupMenu&) { CT_TestInput::sv_Key(Qt::Key_Escape); }, 0, {}},
    {"a choice",
     0,
     [](CT_PopupMenu&) {
       CT_TestInput::sv_Key(Qt::Key_Down);
       CT_TestInput::sv_Key(Qt::Key_Return);
     },
     sn_Copy,
     {{2000, {sn_Copy, 1}}}},
    {"a grey item highlighted",
     0,
     [](CT_PopupMenu&) {
       // A grey item is still announced when highlighted, with 0 as its second argument where an
       // enabled item has 1.
       CT_MenuDriver::sb_Hover("Paste");
       CT_TestInput::sv_Key(Qt::Key_Escape);
     },
     0,
     {{2000, {sn_Paste, 0}}}},
    {"F1 with the flag",
     1,
     [](CT_PopupMenu&) {
       // Only the key press is sent, because F1 itself closes the menu here; the release follows
       // after n_GetSelection has returned.
       CT_MenuDriver::sb_Hover("Delete");
       CT_TestInput::sv_KeyDown(Qt::Key_F1);
     },
     0,
     {{2000, {sn_Delete, 1}}, {2002, {sn_Delete}}}},
    // The item that opens a sub-pop-up announces its position, not a
    // command: it is no item (Esc posted to the owner closes both levels).
    {"an item that opens a sub-pop-up",
     0,
     [](CT_PopupMenu& ro) {
       CT_MenuDriver::sb_Hover("More");
       PostMessageW(ro.h_GetWindow(), WM_KEYDOWN, static_cast<WPARAM>(VK_ESCAPE), 0);
     },
     0,
     {}},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    CT_PopupMenu o_Menu(nullptr, nullptr);
    const CT_CString o_Name("QLXTESTPOPUPMENU");
    o_Menu.v_Initialize(&o_Name, rso.b_F1Closes);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    CT_Ear o_Ear;
    o_Menu.vv_AddListener(&o_Ear);
    unsigned n_OpenWhileShown = 0;
    // n_GetSelection returns only once the menu has closed, so the keys are queued beforehand and
    // run from the menu's own message loop. A failed ASSERT_TRUE leaves only this lambda, not the
    // test.
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(CT_MenuDriver::sb_PopupOpen());
      rso.f_Keys(o_Menu);
      n_OpenWhileShown = o_Menu.b_IsOpen();
    });
    EXPECT_EQ(o_Menu.n_GetSelection(200, 150), rso.n_Answer);
    CT_TestInput::sv_KeyUp(Qt::Key_F1);
    EXPECT_FALSE(CT_MenuDriver::sb_PopupOpen());
    EXPECT_EQ(o_Menu.b_IsOpen(), 0u);
    // b_IsOpen was read after the keys were sent but before n_GetSelection returned. It is
    // expected to be nonzero just for the rows that announce an item, so it is 0 for plain Esc and
    // for More, although a pop-up was shown.
    EXPECT_EQ(n_OpenWhileShown != 0, !rso.aso_Heard.empty());
    std::vector<st_Heard> aso_Heard;
    // Repeats are dropped after 2001 is skipped: 2000 {301, 1}, 2001, 2000 {301, 1} counts as one
    // notification.
    for (const st_Heard& rso_Heard : o_Ear.m_aso)
      if (rso_Heard.n_Code != 2001 && (aso_Heard.empty() || !(aso_Heard.back() == rso_Heard)))
        aso_Heard.push_back(rso_Heard);
    EXPECT_EQ(aso_Heard, rso.aso_Heard);
    // The menu closing takes the highlight away.
    ASSERT_FALSE(o_Ear.m_aso.empty());
    EXPECT_EQ(o_Ear.m_aso.back().n_Code, 2001u);
  }
}

TEST_F(PopupMenuTest, ItemsCanBeGreyedAndDeleted)
{
  CT_PopupMenu o_Menu(nullptr, nullptr);
  const CT_CString o_Name("QLXTESTPOPUPMENU");
  o_Menu.v_Initialize(&o_Name, 0);
  // The second argument is 1 to enable and 0 to grey. Paste is grey in the resource, so getting
  // sn_Paste back below shows that enabling worked.
  o_Menu.v_EnableMenuItem(sn_Paste, 1);
  o_Menu.v_EnableMenuItem(sn_Copy, 0);
  o_Menu.v_DeleteMenuItem(sn_Delete);
  QStringList ao_Items;
  QTimer::singleShot(0, [&] {
    // The items have to be read first, since choosing one closes the menu.
    ao_Items = CT_MenuDriver::sao_PopupItems();
    CT_MenuDriver::sb_Choose("Paste");
  });
  EXPECT_EQ(o_Menu.n_GetSelection(10, 10), sn_Paste);
  // A greyed item stays in the list; only the deleted one is gone.
  EXPECT_EQ(ao_Items, QStringList({"Copy", "Paste", "More"}));
}

TEST_F(PopupMenuTest, AMenuThatDoesNotLoadLeavesTheErrorPending)
{
  CT_PopupMenu o_Menu(nullptr, nullptr);
  const CT_CString o_Name("NOSUCHMENU");
  o_Menu.v_Initialize(&o_Name, 0);
  EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(o_Menu.h_GetWindow(), nullptr);
  // No timer is queued to close a menu, so this call has to return 0 by itself.
  EXPECT_EQ(o_Menu.n_GetSelection(10, 10), 0u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}
}  // namespace
