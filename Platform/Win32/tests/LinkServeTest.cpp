// The link in the GUI program: a DDE request from another process is
// answered while a modal dialog's nested loop runs, and the clipboard is
// shared with the link's.
#include "Harness.h"

#include "Platform/Basis/IPC/DDEServer.h"
#include "Platform/Basis/IPC/tests/LinkTestSupport.h"
#include "Platform/Win32/Desktop/LinkClipboardShare.h"

#include <QClipboard>
#include <QGuiApplication>

namespace
{
// Checks that the DDE server answers another process while a modal loop runs, and that the program
// and the link read one clipboard. The server subclass records each request together with whether
// the loop was running at the time. The first test's window handler gets that server through its
// void pointer and spins the nested loop until the record is no longer empty. The second test
// writes the clipboard from three sides in turn, moves the test clock between the writes, and
// after each one expects the newest text.
class CT_CountingServer : public CT_DDEServer
{
public:
  CT_CountingServer() : CT_DDEServer("Quelix") {}
  bool vb_Request(uint32_t n_Conv, const char* qccz_Item, uint32_t) override
  {
    ao_Served.push_back(std::string(qccz_Item) + (b_InModal ? " in the modal loop" : ""));
    // The length counts the terminator: two characters and the null make 3.
    v_SendData(n_Conv, qccz_Item, "-1", 3);
    return true;
  }
  std::vector<std::string> ao_Served;
  bool b_InModal = false;
};

class LinkServe : public Win32Test
{
protected:
  link_test::CT_PrivateRuntime m_o_Runtime;
};
}  // namespace

TEST_F(LinkServe, ARequestIsServedWhileAModalLoopRuns)
{
  CT_CountingServer o_Server;
  ASSERT_TRUE(o_Server.b_IsRegistered());
  CT_MessageLog o_Log;
  const std::string o_Out = m_o_Runtime.o_Path + "/client.out";
  o_Log.v_SetHandler(
    [](HWND, UINT n_Message, WPARAM, LPARAM, LRESULT*, void* pv) {
      // The handler also gets the messages of the window's creation and destruction; only WM_USER
      // may start the loop.
      if (n_Message != WM_USER)
        return false;
      auto& o = *static_cast<CT_CountingServer*>(pv);
      o.b_InModal = true;
      // The dialog's loop runs until the request has been served.
      QLX_RunModalLoop([&o] { return o.ao_Served.empty(); });
      o.b_InModal = false;
      return false;
    },
    &o_Server);
  HWND h_Dialog =
    CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  link_test::CT_PythonPeer o_Client({"request", "Quelix", "203#Word9#English", "Clear"}, o_Out);
  ASSERT_TRUE(o_Client.b_Started());
  SendMessageW(h_Dialog, WM_USER, 0, 0);
  DestroyWindow(h_Dialog);
  // The client is reaped before its output file is read, so that its line is there in full.
  o_Client.b_Reap(true);
  EXPECT_EQ(o_Server.ao_Served, std::vector<std::string>{"Clear in the modal loop"});
  EXPECT_EQ(link_test::so_ReadAll(o_Out), "data -1\n");
}

// The program's clipboard: the desktop's and the link's together.
TEST_F(LinkServe, TheSharedClipboardReadsWhicheverWasSetLast)
{
  CT_LinkClipboardShare o_Share;
  CT_LinkClipboard o_Link;
  auto o_Read = [](uint32_t n_Format) {
    CT_Buffer o;
    CT_Clipboard::sv_Get(&o, n_Format);
    // Drops any error the read left, so that it cannot carry over into the next step.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
  };
  // Clipboard text is kept with its terminator, so "ours" is 5 bytes and the comparisons give the
  // length explicitly.
  const CT_Buffer o_Ours("ours", 5);
  CT_Clipboard::sv_Set(&o_Ours, CF_TEXT);
  CT_Buffer o_Got;
  ASSERT_EQ(o_Link.veo_Get(CF_TEXT, &o_Got), CT_ClipboardBackend::et_Ok) << "the macros see it";
  EXPECT_EQ(std::string(static_cast<const char*>(o_Got.pcv_GetData()), o_Got.n_GetSize()), std::string("ours", 5));
  EXPECT_EQ(o_Read(CF_TEXT), std::string("ours", 5));

  o_TestApp().o_GetClock().v_Advance(10);
  const CT_Buffer o_Macro("macro", 6);
  const st_ClipboardItem so_Item{CF_TEXT, &o_Macro};
  ASSERT_EQ(o_Link.veo_Set(&so_Item, 1), CT_ClipboardBackend::et_Ok);
  EXPECT_EQ(o_Read(CF_TEXT), std::string("macro", 6));

  o_TestApp().o_GetClock().v_Advance(10);
  // Qt gets the text without a terminator, yet the read gives 8 bytes: seven letters and the null.
  QGuiApplication::clipboard()->setText(QStringLiteral("desktop"));
  EXPECT_EQ(o_Read(CF_TEXT), std::string("desktop", 8));
}
