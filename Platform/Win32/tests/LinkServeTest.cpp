// The link served by the GUI loop: a DDE request from another process is
// answered while a modal dialog's nested loop runs.
#include "Harness.h"

#include "Platform/Basis/IPC/DDEServer.h"
#include "Platform/Basis/IPC/tests/LinkTestSupport.h"


namespace
{
class CT_CountingServer : public CT_DDEServer
{
public:
  CT_CountingServer() : CT_DDEServer("Quelix") {}
  bool vb_Request(uint32_t n_Conv, const char* qccz_Item, uint32_t) override
  {
    ao_Served.push_back(std::string(qccz_Item) + (b_InModal ? " in the modal loop" : ""));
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
  HWND h_Dialog = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
  link_test::CT_PythonPeer o_Client({"request", "Quelix", "203#Word9#English", "Clear"}, o_Out);
  ASSERT_TRUE(o_Client.b_Started());
  SendMessageW(h_Dialog, WM_USER, 0, 0);
  DestroyWindow(h_Dialog);
  o_Client.b_Reap(true);
  EXPECT_EQ(o_Server.ao_Served, std::vector<std::string>{"Clear in the modal loop"});
  EXPECT_EQ(link_test::so_ReadAll(o_Out), "data -1\n");
}
