// A DDE server for the link tests that answers by the text it is given:
// topics and items name what to do, so a test (or a peer in another process)
// provokes every answer by what it asks for.
//
//   initiate  "refuse" refused; "nodb" refused with 29002; others accepted
//   request   "nack" refused; "nofuzzy" refused with 29003; "nodata"
//             accepted with no data (the client sees a NACK); others
//             answered "<prefix>:<item>:<format>" with its NUL
//   execute   accepted when the command starts "[ok"; every command kept
//   poke      refused for the item "no"; the item and data kept as
//             "<item>=<data>"; the after-poke names the item
//   terminate the conversation's number kept
//
// Single-threaded: it runs on the poll loop of the test's thread.
#pragma once

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/IPC/DDEServer.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace link_test
{
class CT_ScriptServer : public CT_DDEServer
{
public:
  // qccz_Prefix starts every answer, so a test tells its server's answers
  // from a peer's.
  CT_ScriptServer(const char* qccz_Service, const char* qccz_Prefix = "echo")
    : CT_DDEServer(qccz_Service), m_o_Prefix(qccz_Prefix)
  {
  }

  bool vb_Initiate(uint32_t n_Conv, const char* qccz_Topic) override
  {
    const std::string o(qccz_Topic);
    ai_Clients.insert(i_GetClientProcess(n_Conv));
    if (o == "nodb")
      v_SetRefusal(n_Conv, 29002);
    return o != "refuse" && o != "nodb";
  }
  bool vb_Request(uint32_t n_Conv, const char* qccz_Item, uint32_t n_Format) override
  {
    const std::string o(qccz_Item);
    if (pf_OnRequest && !pf_OnRequest(n_Conv, o))
      return false;
    if (o == "nack")
      return false;
    if (o == "nodata")
      return true;
    if (o == "nofuzzy")
    {
      v_SetRefusal(n_Conv, 29003);
      return false;
    }
    const std::string o_Reply = m_o_Prefix + ":" + o + ":" + std::to_string(n_Format);
    v_SendData(n_Conv, qccz_Item, o_Reply.c_str(), static_cast<unsigned>(o_Reply.size() + 1));
    return true;
  }
  bool vb_Execute(uint32_t, const char* qccz_Command) override
  {
    ao_Executed.push_back(qccz_Command);
    return std::string(qccz_Command).rfind("[ok", 0) == 0;
  }
  bool vb_Poke(uint32_t, const char* qccz_Item, uint32_t, const CT_Buffer* pcco_Data) override
  {
    o_Poked = std::string(qccz_Item) + "=" +
              std::string(static_cast<const char*>(pcco_Data->pcv_GetData()), pcco_Data->n_GetSize());
    return std::string(qccz_Item) != "no";
  }
  void vv_AfterPoke(uint32_t, const char* qccz_Item) override { o_AfterPoke = qccz_Item; }
  void vv_Terminate(uint32_t n_Conv) override { an_Terminated.push_back(n_Conv); }

  // Runs first for every request; false refuses it.
  std::function<bool(uint32_t, const std::string&)> pf_OnRequest;
  std::vector<std::string> ao_Executed;
  std::string o_Poked;
  std::string o_AfterPoke;
  std::vector<uint32_t> an_Terminated;
  std::set<int> ai_Clients;  // the process of every conversation asked for

private:
  std::string m_o_Prefix;
};
}  // namespace link_test
