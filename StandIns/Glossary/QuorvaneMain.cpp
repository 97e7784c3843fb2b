// The term recognition server stand-in: registers its one object as the
// active object of the class {FE2F0640-8C1D-11D1-9417-00805F4B7E84} and
// answers the interface's slots 3 to 9 by recognising the terms of a
// glossary file (TermRecognizer.h). Ends when a client calls Quit (slot 9),
// once its last client released the object or ended (killed or not), or
// when the program that started it on demand ended, so it never outlives
// that program.
//
//   Quorvane /Embedding [switches]
//     --glossary FILE   the glossary (default: $QUELIX_GLOSSARY; none: no terms)
//     --stale           every result carries an older request number
//     --refuse N        every search is refused with the number N
//     --malformed       every result array is cut short
//     --ready           print "ready" once the object is registered
#include "StandIns/Glossary/TermRecognizer.h"

#include "GUI/Shell/GlossariaInterface.h"

#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/IPC/LinkReactor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr std::string_view sqcc_Interface = ITermRecognitionServer::sqccz_InterfaceId;

class CT_Quorvane final : public CT_AutoObject
{
public:
  CT_Quorvane(const CT_Glossary* pcco, st_TermServerOptions so_Options)
    : CT_AutoObject({}), m_o_Server(pcco, nullptr, so_Options)
  {
  }

  HRESULT hr_CallSlot(std::string_view qcc_InterfaceId, unsigned n_Slot, std::span<CT_Variant> o_Args,
                      CT_Variant*) override
  {
    if (b_IsDisconnected())
      return RPC_E_DISCONNECTED;
    if (qcc_InterfaceId != sqcc_Interface)
      return E_NOINTERFACE;
    auto pf_Out = [&](size_t n) {
      return n < o_Args.size() && (o_Args[n].n_Type() & VT_BYREF) != 0 ? o_Args[n].po_Target() : nullptr;
    };
    auto pf_Count = [&](size_t n) { return o_Args.size() == n; };
    switch (n_Slot)
    {
    case 3:
      if (CT_Variant* po = pf_Out(2); pf_Count(3) && po != nullptr)
      {
        int32_t i_Message = 0;
        const HRESULT h = m_o_Server.Search(o_Args[0].qcu_Text(), o_Args[1].n_I2(), &i_Message);
        *po = CT_Variant::so_I4(i_Message);
        return h;
      }
      break;
    case 4:
      if (CT_Variant* po = pf_Out(0); pf_Count(1) && po != nullptr)
      {
        std::vector<uint8_t> ab;
        const HRESULT h = m_o_Server.GetResults(&ab);
        *po = CT_Variant::so_Bytes(std::move(ab));
        return h;
      }
      break;
    case 5:
      return m_o_Server.Reset();
    case 6:
      if (pf_Count(2))
        return m_o_Server.SetOptions(o_Args[0].n_I4(), o_Args[1].n_I4());
      break;
    case 7:
      if (CT_Variant* po = pf_Out(0); pf_Count(1) && po != nullptr)
      {
        std::u16string o;
        const HRESULT h = m_o_Server.GetMessage(&o);
        *po = CT_Variant::so_Text(std::move(o));
        return h;
      }
      break;
    case 8:
      if (pf_Count(5))
        return m_o_Server.RecognizeAsync(o_Args[0].qcu_Text(), o_Args[1].n_I2(), o_Args[2].n_I4(), o_Args[3].n_I2(),
                                         o_Args[4].n_I4());
      break;
    case 9:
      b_Quit = true;
      return m_o_Server.Quit();
    default:
      break;
    }
    return E_INVALIDARG;
  }

  bool b_Quit = false;

private:
  CT_GlossaryTermServer m_o_Server;
};
}  // namespace

int main(int argc, char** argv)
{
  st_TermServerOptions so_Options;
  std::string o_Path = std::getenv("QUELIX_GLOSSARY") != nullptr ? std::getenv("QUELIX_GLOSSARY") : "";
  bool b_Ready = false;
  for (int i = 1; i < argc; ++i)
  {
    const std::string o(argv[i]);
    if (o == "/Embedding" || o == "-Embedding")
      continue;
    if (o == "--glossary" && i + 1 < argc)
      o_Path = argv[++i];
    else if (o == "--stale")
      so_Options.b_StaleRequest = true;
    else if (o == "--refuse" && i + 1 < argc)
      so_Options.i_Refusal = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
    else if (o == "--malformed")
      so_Options.b_Malformed = true;
    else if (o == "--ready")
      b_Ready = true;
    else
    {
      std::fprintf(stderr,
                   "usage: Quorvane /Embedding [--glossary FILE] [--stale] [--refuse N] [--malformed] [--ready]\n");
      return 1;
    }
  }
  CT_Glossary o_Glossary;
  std::string o_Error;
  if (!o_Path.empty() && !o_Glossary.b_ReadFile(o_Path, &o_Error))
  {
    std::fprintf(stderr, "Quorvane: %s: %s\n", o_Path.c_str(), o_Error.c_str());
    return 2;
  }
  CoInitialize(nullptr);
  CLSID so_Clsid{};
  const std::string_view o_Id = CT_GlossariaInterface::sqccz_ClassId;
  uint32_t n_Cookie = 0;
  auto* pco = new CT_Quorvane(&o_Glossary, so_Options);
  if (FAILED(CLSIDFromString(std::u16string(o_Id.begin(), o_Id.end()), &so_Clsid)) ||
      FAILED(RegisterActiveObject(pco, so_Clsid, &n_Cookie)))
  {
    std::fprintf(stderr, "Quorvane: cannot register the active object\n");
    return 3;
  }
  if (b_Ready)
  {
    std::printf("ready\n");
    std::fflush(stdout);
  }
  CT_PollLoop* pco_Loop = CT_PollLoop::spco_GetInstance();
  CT_AutoServer& o_Server = CT_AutoServer::so_Get();
  o_Server.v_QuitOnLastRelease();
  bool b_StarterGone = false;
  qlx_link::b_WatchStarter([&] { b_StarterGone = true; });
  while (!pco->b_Quit && !o_Server.b_QuitRequested() && !b_StarterGone)
    pco_Loop->b_RunOnce(-1);
  RevokeActiveObject(n_Cookie);
  pco->n_Release();
  CT_AutoServer::so_Get().v_Shutdown();
  CoUninitialize();
  return 0;
}
