// The terminology program stand-in: serves the DDE service "GLOSSARIA"
// over a tab-separated glossary file until it is killed or, when it was
// started on demand, until the program that started it and every other
// that opened a conversation with it have ended and no conversation is
// open (a second client mid-conversation keeps it).
//
//   Glossaria [switches] <glossary file>
//     --no-database     refuse every conversation ("No database opened")
//     --delay MS        wait MS milliseconds before every answer
//     --mute-after N    stop answering after N requests
//     --drop-after N    end after N requests, without a word
//     --ready           print "ready" once the service listens
// A glossary file that cannot be read gives its line and reason on standard
// error and exit status 2.
#include "StandIns/Common/ClientWatch.h"
#include "StandIns/Glossary/GlossaryService.h"

#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/IPC/LinkReactor.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// The service, following the processes it serves (ClientWatch.h).
class CT_FollowingService final : public CT_GlossaryService
{
public:
  using CT_GlossaryService::CT_GlossaryService;
  bool vb_Initiate(uint32_t n_Conversation, const char* qccz_Topic) override
  {
    if (!CT_GlossaryService::vb_Initiate(n_Conversation, qccz_Topic))
      return false;
    o_Clients.v_Follow(i_GetClientProcess(n_Conversation));
    ++n_Open;
    return true;
  }
  void vv_Terminate(uint32_t n_Conversation) override
  {
    CT_GlossaryService::vv_Terminate(n_Conversation);
    if (n_Open > 0)
      --n_Open;
  }
  CT_ClientWatch o_Clients;
  unsigned n_Open = 0;
};
}  // namespace

int main(int argc, char** argv)
{
  st_GlossaryServiceOptions so_Options;
  std::string o_Path;
  bool b_Ready = false;
  for (int i = 1; i < argc; ++i)
  {
    const std::string o(argv[i]);
    auto pf_Number = [&](unsigned* pn) {
      if (i + 1 >= argc)
        return false;
      *pn = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
      return true;
    };
    if (o == "--no-database")
      so_Options.b_NoDatabase = true;
    else if (o == "--ready")
      b_Ready = true;
    else if ((o == "--delay" && pf_Number(&so_Options.n_DelayMs)) ||
             (o == "--mute-after" && pf_Number(&so_Options.n_MuteAfter)) ||
             (o == "--drop-after" && pf_Number(&so_Options.n_DropAfter)))
      continue;
    else if (!o.starts_with("-") && o_Path.empty())
      o_Path = o;
    else
    {
      std::fprintf(stderr,
                   "usage: Glossaria [--no-database] [--delay MS] [--mute-after N] [--drop-after N] [--ready] FILE\n");
      return 1;
    }
  }
  if (o_Path.empty())
  {
    std::fprintf(stderr, "Glossaria: no glossary file given\n");
    return 1;
  }
  CT_Glossary o_Glossary;
  std::string o_Error;
  if (!o_Glossary.b_ReadFile(o_Path, &o_Error))
  {
    std::fprintf(stderr, "Glossaria: %s: %s\n", o_Path.c_str(), o_Error.c_str());
    return 2;
  }
  CT_FollowingService o_Service(&o_Glossary, so_Options);
  if (!o_Service.b_IsRegistered())
  {
    std::fprintf(stderr, "Glossaria: the service is already served\n");
    return 3;
  }
  if (b_Ready)
  {
    std::printf("ready\n");
    std::fflush(stdout);
  }
  if (const int i_Starter = qlx_link::i_GetStarter(); i_Starter != 0)
    o_Service.o_Clients.v_Start(i_Starter);
  while (!o_Service.o_Clients.b_AllGone() || o_Service.n_Open != 0)
    CT_PollLoop::spco_GetInstance()->b_RunOnce(-1);
  return 0;
}
