// Fuzz target for the word-processor link's server (CT_LV_DDEServer): the
// texts a macro sends. The first byte modulo 3 chooses the road, the rest
// is text:
//   0: a DDE conversation: the text up to the first newline is the topic,
//      the rest the request item ("###" put in front, as a request is
//      read);
//   1: the atom channel: the text becomes an atom that i_RunAtomRequest
//      handles;
//   2: a whole request text straight to b_RunCommand with the header read
//      from it.
// Before each run the clipboard holds a paragraph with a cursor, so the
// segment commands have something to read; the TM knows one sentence and
// the term pane one target. Nothing may crash, leak or read outside its
// bytes; the busy flag is free again afterwards; no atom outlives the
// request; a refused request leaves the reply at 0.
#include "FuzzLinkSupport.h"

#include "GUI/Shell/LVDDEServer.h"
#include "GUI/Shell/tests/QuietServerDisplay.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/AtomTable.h"

#include <memory>
#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

const std::string so_Paragraph = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard The printer is out of "
                                 "\\_\\{\\}\\_paper. Close the window.\\par}";

struct st_World : st_LinkFuzzWorld
{
  st_World() : st_LinkFuzzWorld("link_request_fuzzer")
  {
    // The term pane holds one target.
    o_Display.pf_Term = [](int, CT_String* pco_Text) {
      if (pco_Text)
        pco_Text->v_Set(u"Drucker");
      return 1;
    };
    po_Server =
      std::make_unique<CT_LV_DDEServer>(po_Error.get(), po_Settings.get(), &o_Set, &o_Display, nullptr, nullptr);
    po_Server->pco_GetServer()->v_SetTMSet(&o_Set);
    // One unit stored through the link itself.
    sv_PutClipboardRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard \\_\\{\\}\\_{\\v\\{0>}The printer is out of paper."
                       "{\\v <\\}0\\{>}Kein Papier.{\\v <0\\}}\\par}");
    int i_Reply = 0;
    CT_CString o_Text;
    po_Server->v_SetClientHeader("203#Word8#English");
    po_Server->b_RunCommand("###Close#1", &i_Reply, &o_Text);
    o_Errors.v_ClearError();
  }
  CT_QuietServerDisplay o_Display;
  std::unique_ptr<CT_LV_DDEServer> po_Server;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  static st_World so_World;
  if (n_Size == 0)
    return 0;
  CT_LV_DDEServer* pco = so_World.po_Server.get();
  // Texts travel with a terminator: a NUL ends them.
  std::string o_Text(reinterpret_cast<const char*>(pcb_Data) + 1, n_Size - 1);
  o_Text = o_Text.c_str();
  sv_PutClipboardRtf(so_Paragraph);
  o_Errors.v_ClearError();
  int i_Reply = 0;
  CT_CString o_Reply;
  switch (pcb_Data[0] % 3)
  {
  case 0:
  {
    const size_t n_Break = o_Text.find('\n');
    pco->vb_Initiate(1, o_Text.substr(0, n_Break).c_str());
    const std::string o_Item = n_Break == std::string::npos ? std::string() : o_Text.substr(n_Break + 1);
    // No conversation 1 is open, so the answer is made and dropped.
    pco->vb_Request(1, o_Item.c_str(), 1);
    break;
  }
  case 1:
  {
    const uint16_t n_Atom = CT_AtomTable::sn_Add(o_Text.c_str());
    o_Errors.v_ClearError();
    if (n_Atom == 0)
      break;
    const int32_t i_Result = pco->i_RunAtomRequest(n_Atom);
    // The reply atom is the sender's to read and delete; the incoming
    // one is deleted by whoever serves the window when the handler has
    // not done so.
    if (i_Result >= CT_AtomTable::sn_First && i_Result <= 0xFFFF &&
        CT_AtomTable::sn_GetCount(static_cast<uint16_t>(i_Result)) != 0 && i_Result != n_Atom)
      sv_Check(CT_AtomTable::sn_Delete(static_cast<uint16_t>(i_Result)) == 0);
    if (CT_AtomTable::sn_GetCount(n_Atom) != 0)
      CT_AtomTable::sn_Delete(n_Atom);
    sv_Check(CT_AtomTable::sn_Find(o_Text.c_str()) == 0);
    break;
  }
  default:
  {
    pco->v_SetClientHeader(o_Text.c_str());
    if (!pco->b_RunCommand(o_Text.c_str(), &i_Reply, &o_Reply))
      sv_Check(o_Reply.vb_IsEmpty() || CT_LV_DDEServer::so_Field(o_Text.c_str(), 4) == "GetTerm");
    break;
  }
  }
  sv_Check(!pco->pco_GetBusyFlag()->b_IsBusy());
  o_Errors.v_ClearError();
  pco->pco_GetServer()->pco_GetMatch()->v_Reset();
  return 0;
}
