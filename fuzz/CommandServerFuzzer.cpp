// Fuzz target for the word-processor link's command server
// (CT_LumivarServer): the input is the clipboard's "Rich Text Format" data.
// Each run puts it on the clipboard and runs Open 1, Set, SetCloseOpenGet
// and Close 0 on it (the clipboard filled anew before each), with a small
// TM that knows two sentences, for a Word8 client with an English macro
// (a non-English one for inputs of odd length, so fields take the transfer
// file). Every reply is 0, a refusal code 1..5 or a sum of the documented
// parts; nothing may crash, leak or read outside its bytes.
#include "FuzzLinkSupport.h"

#include "GUI/Shell/LumivarServer.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <memory>
#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// A reply is 0, a refusal, or -1..-4 plus note, entry and transfer parts,
// or one of the special values.
bool sb_IsReply(int i)
{
  if (i >= 0)
    return i <= 5;
  if (i == -8 || i == -9 || i == -1008 || i == -1009)
    return true;
  const int n = -i;
  const int n_Units = n % 10;
  const int n_Tens = (n / 10) % 10;
  const int n_Hundreds = (n / 100) % 10;
  const int n_Thousands = n / 1000;
  return n_Units <= 4 && (n_Tens == 0 || n_Tens == 1) && n_Hundreds <= 4 && n_Thousands <= 1;
}

struct st_World : st_LinkFuzzWorld
{
  st_World() : st_LinkFuzzWorld("command_server_fuzzer")
  {
    po_Server = std::make_unique<CT_LumivarServer>(po_Error.get(), po_Settings.get(), &o_Set, nullptr);
    po_Server->v_SetTMSet(&o_Set);
    // Two units stored through the server itself.
    for (const char* qccz : {"{\\v\\{0>}The printer is out of paper.{\\v <\\}0\\{>}Kein Papier.{\\v <0\\}}",
                             "{\\v\\{0>}Close the window.{\\v <\\}0\\{>}Fenster zu.{\\v <0\\}}"})
    {
      po_Server->b_SetClient(203, CT_LumivarServer::es_Word8, 9);
      sv_PutClipboardRtf(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard \\_\\{\\}\\_") + qccz + "\\par}");
      po_Server->i_Open(false, nullptr);
      sv_PutClipboardRtf(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard \\_\\{\\}\\_") + qccz + "\\par}");
      po_Server->i_Set();
      o_Errors.v_ClearError();
    }
  }
  std::unique_ptr<CT_LumivarServer> po_Server;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  static st_World so_World;
  CT_LumivarServer* pco = so_World.po_Server.get();
  const std::string o_Rtf(reinterpret_cast<const char*>(pcb_Data), n_Size);
  pco->b_SetClient(203, CT_LumivarServer::es_Word8, n_Size % 2 == 0 ? 9 : 7);
  using t_Command = int (*)(CT_LumivarServer*);
  const t_Command af_Commands[] = {
    [](CT_LumivarServer* p) { return p->i_Open(true, nullptr); },
    [](CT_LumivarServer* p) { return p->i_Set(); },
    [](CT_LumivarServer* p) { return p->i_SetCloseOpenGet(); },
    [](CT_LumivarServer* p) { return p->i_Close(false); },
  };
  for (t_Command f : af_Commands)
  {
    o_Errors.v_ClearError();
    sv_PutClipboardRtf(o_Rtf);
    sv_Check(sb_IsReply(f(pco)));
  }
  o_Errors.v_ClearError();
  // The TM keeps what the fuzzer stored no longer than this input.
  pco->pco_GetMatch()->v_Reset();
  return 0;
}
