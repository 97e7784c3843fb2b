// qlx-link-server: serves the word-processor link without the main window,
// so the macros can be tried and tested against a TM from the command line.
//
//   qlx-link-server [--glossary FILE] [--user NAME] TM
//
// Opens the TM read-write, serves the DDE service "Quelix" and the main
// window's atom channel ("Quelix2Class") with the command server and its
// match controller, and reads and writes the link clipboard (there is no
// desktop clipboard here). With --glossary the terminology stand-in serves
// the glossary in this process and recognises terms after each reply.
// What the program would show goes to standard output, one line each:
// "ready" once the link is served, "status N: TEXT" for status field N,
// "beep", "terms: A, B" after a recognition, "concordance: N hits" ("1 hit").
// The settings are the user's, read and never written; the TM takes their
// match penalties, as in the program.
//
// Ends on SIGTERM or SIGINT (the TM closed properly). Exit status
// (tools/ToolHelp.h): 0 ended; 1 the TM or the glossary cannot be opened,
// or the link cannot be served (another program serves it already: error
// 183), the reason on standard error; 2 a wrong command line.
#include "GUI/Shell/ConcordanceSearch.h"
#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVDDEServer.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LinkHost.h"
#include "GUI/Shell/ServerDisplay.h"
#include "GUI/Shell/TMSet.h"
#include "StandIns/Glossary/GlossaryTerminology.h"
#include "tools/ToolHelp.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/IPC/AtomMessage.h"
#include "Platform/Basis/IPC/LinkClipboard.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/Strings/CountText.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Basis/Text/CodePage.h"
#include "TranslationMemory/TranslationMemory.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

namespace
{
volatile std::sig_atomic_t sb_Stop = 0;

void sv_OnSignal(int)
{
  sb_Stop = 1;
}

std::string so_Utf8(std::u16string_view o)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o.data(), o.size(), o_Out);
  return o_Out;
}

const char sqccz_Help[] = "usage: qlx-link-server [--glossary FILE] [--user NAME] TM\n"
                          "Serves the word-processor link (DDE service \"Quelix\" and the atom channel) over the\n"
                          "TM, opened read-write, without the main window, until SIGTERM or SIGINT. What the\n"
                          "program would show goes to standard output, a line each (\"ready\" once served).\n"
                          "  --glossary FILE  serves a tab-separated glossary through the terminology stand-in\n"
                          "  --user NAME      the user the TM is opened under (default: $USER)\n";

int i_Failed(const char* qccz_What)
{
  CT_ErrorManager& o = *CT_ErrorManager::spco_ErrorManager;
  std::fprintf(stderr, "qlx-link-server: %s: %s (%u)\n", qccz_What, so_Utf8(o.qcuz_GetErrorMessage()).c_str(),
               o.n_GetErrorCode());
  return tool_help::si_Failed;
}

void v_Say(const std::string& o_Line)
{
  std::printf("%s\n", o_Line.c_str());
  std::fflush(stdout);
}

// The main window without a window: status messages, recognised terms and
// concordance hits as lines.
class CT_LineDisplay final : public CT_LV_ServerDisplay
{
public:
  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned) override
  {
    if ((n_Mode & es_ModeClear) == 0 && !o_Text.vb_IsEmpty())
      v_Say("status " + std::to_string(n_Field) + ": " + so_Utf8(o_Text.o_GetText()));
  }
  void vv_ShowSource(CT_TUMatch*) override {}
  void vv_ShowDifferences(CT_TUMatch*) override {}
  void vv_ShowTM(CT_TUMatch*) override {}
  void vv_ShowInfo(const CT_TURecord*, bool) override {}
  void vv_ClearInfo(unsigned) override {}
  void vv_ShowMatchValues(const CT_MatrixHits*) override {}
  void vv_ClearPanes(unsigned) override {}
  void vv_EnableMenuItem(unsigned, bool) override {}
  bool vb_IsActiveApplication() const override { return false; }
  void vv_ShowRecognizedTerms() override
  {
    std::string o_Line = "terms:";
    for (unsigned n = 1; pco_Link && n <= pco_Link->n_GetTermCount(); ++n)
      o_Line += (n == 1 ? " " : ", ") + so_Utf8(pco_Link->pcco_GetTerm(n)->o_GetText());
    v_Say(o_Line);
  }
  bool vb_ShowConcordance(const CT_ConcordanceSearch* pcco_Search) override
  {
    v_Say("concordance: " + so_Counted(pcco_Search->n_GetHits(), "hit"));
    return true;
  }
  const CT_GlossariaInterface* pco_Link = nullptr;
};

// The main window's message queue: what the link posts is handled after
// the request that posted it has been answered.
class CT_QueueHost final : public CT_LV_LinkHost
{
public:
  void vv_PostMessage(unsigned n_Message, uintptr_t n_WParam) override { ao_Queue.push_back({n_Message, n_WParam}); }
  void vv_Beep() override { v_Say("beep"); }
  void vv_SetWaitCursor(bool) override {}

  struct st_Posted
  {
    unsigned n_Message;
    uintptr_t n_WParam;
  };
  std::deque<st_Posted> ao_Queue;
};

constexpr unsigned sn_MessageTermResult = 0x401;  // WM_USER + 1
}  // namespace

int main(int argc, char** argv)
{
  if (tool_help::sb_PrintHelp(argc, argv, sqccz_Help))
    return tool_help::si_Done;
  std::string o_Glossary;
  std::string o_User = std::getenv("USER") ? std::getenv("USER") : "quelix";
  std::string o_TMPath;
  bool b_Usage = false;
  for (int i = 1; i < argc && !b_Usage; ++i)
  {
    const std::string o(argv[i]);
    if (o == "--glossary" && i + 1 < argc)
      o_Glossary = argv[++i];
    else if (o == "--user" && i + 1 < argc)
      o_User = argv[++i];
    else if (o_TMPath.empty() && !o.empty() && o[0] != '-')
      o_TMPath = o;
    else
      b_Usage = true;
  }
  if (b_Usage || o_TMPath.empty())
  {
    // The usage is the help's first line.
    std::fwrite(sqccz_Help, 1, static_cast<size_t>(std::strchr(sqccz_Help, '\n') + 1 - sqccz_Help), stderr);
    return tool_help::si_Usage;
  }
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;

  // The macros put the paragraph on the link clipboard and read it back there.
  CT_LinkClipboard o_Clipboard;
  const struct st_Installed
  {
    explicit st_Installed(CT_ClipboardBackend* pco) : pco_Old(CT_Clipboard::spco_SetBackend(pco)) {}
    ~st_Installed() { CT_Clipboard::spco_SetBackend(pco_Old); }
    CT_ClipboardBackend* pco_Old;
  } so_Clipboard(&o_Clipboard);

  CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
  CT_LineDisplay o_Display;
  CT_LV_Error o_Error(&o_Display);
  CT_QueueHost o_Host;
  CT_TMSet o_Set;
  {
    const CT_WinFile o_Name(o_TMPath.c_str());
    const CT_UString o_UserName(CT_WinFile::so_FromUtf8(o_User));
    auto po_TM = std::make_unique<CT_TranslationMemory>(&o_Name, &o_UserName);
    po_TM->v_Open(3, nullptr);
    if (ro_Errors.b_IsPending())
      return i_Failed(o_TMPath.c_str());
    // Lookups score as the program's do.
    o_Settings.v_GivePenalties(po_TM.get());
    o_Set.v_SetMainTM(po_TM.release());
  }

  // The terminology stand-in's recognizer, in this process; its results are
  // posted like the real server's.
  CT_GlossaryTerminology o_Terms;
  CT_GlossariaInterface* pco_Link = nullptr;
  if (!o_Glossary.empty())
  {
    std::string o_Why;
    if (!o_Terms.ro_GetGlossary().b_ReadFile(o_Glossary, &o_Why))
    {
      std::fprintf(stderr, "qlx-link-server: %s: %s\n", o_Glossary.c_str(), o_Why.c_str());
      return tool_help::si_Failed;
    }
    o_Terms.v_Serve(true, [&o_Host](int32_t, int16_t i_Message, int32_t) {
      o_Host.vv_PostMessage(static_cast<unsigned>(i_Message), 0);
    });
    ro_Errors.v_ClearError();  // a terminology program that serves it already is used instead
    pco_Link = o_Terms.pco_MakeLink(static_cast<uint16_t>(sn_MessageTermResult), o_Settings.n_TermMinMatch,
                                    o_Settings.n_TermSearchDepth);
    if (ro_Errors.b_IsPending())
      return i_Failed(o_Glossary.c_str());
    o_Display.pco_Link = pco_Link;
  }

  CT_LV_DDEServer o_Server(&o_Error, &o_Settings, &o_Set, &o_Display, pco_Link, &o_Host);
  if (!o_Server.b_IsRegistered())
    return i_Failed("the link");
  o_Server.pco_GetServer()->v_SetTMSet(&o_Set);
  CT_AtomMessageServer o_Window("Quelix2Class", [&o_Server](uint32_t n_Message, uint16_t n_Atom) {
    return n_Message == CT_LV_DDEServer::sn_MessageAtomRequest ? o_Server.i_RunAtomRequest(n_Atom) : 0;
  });
  if (!o_Window.b_IsRegistered())
    return i_Failed("the atom channel");
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  pco_Globals->v_Set(&o_Settings, &o_Server, o_Server.pco_GetServer(), nullptr, &o_Error, nullptr, &o_Set, pco_Link);
  pco_Globals->v_SetBusyFlag(o_Server.pco_GetBusyFlag());

  std::signal(SIGTERM, sv_OnSignal);
  std::signal(SIGINT, sv_OnSignal);
  v_Say("ready");
  CT_PollLoop* pco_Loop = CT_PollLoop::spco_GetInstance();
  while (!sb_Stop)
  {
    pco_Loop->b_RunOnce(200);
    while (!o_Host.ao_Queue.empty())
    {
      const CT_QueueHost::st_Posted so = o_Host.ao_Queue.front();
      o_Host.ao_Queue.pop_front();
      CT_LumivarServer* pco = o_Server.pco_GetServer();
      if (so.n_Message == CT_LV_LinkHost::sn_MessageTermRecognition)
      {
        if (so.n_WParam == CT_LV_LinkHost::sn_StartRecognition)
          pco->v_RecognizeTerms();
        else
          pco->v_ResetTermRecognition();
      }
      else if (so.n_Message == sn_MessageTermResult)
        pco->v_ShowRecognizedTerms();
      if (ro_Errors.b_IsPending())
        o_Error.v_ShowError();
    }
  }
  pco_Globals->v_SetBusyFlag(nullptr);
  pco_Globals->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return 0;
}
