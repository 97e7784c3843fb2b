// The word processor stand-in: serves the DDE service "WinWord" (topic
// "System") for the batch jobs' document conversion, converting with
// LibreOffice (WinWordService.h, OfficeConverter.h).
//
//   WinWord [--office PROGRAM | --no-office] [--idle-exit SECONDS] [--ready]
//     --office PROGRAM    the soffice to use (default: soffice on PATH)
//     --no-office         act as a machine without the word processor:
//                         every conversation is refused
//     --idle-exit SECONDS end after that long with no conversation open
//                         (default 600; 0: never)
//     --ready             print "ready" once the service listens
// Without soffice (none on PATH) it refuses every conversation, as a
// machine without the word processor does. It ends on SIGTERM or SIGINT
// or the command "[FileExit]", taking its soffice with it; started on
// demand by another program (DDEServices.h), also once that program and
// every other that held a conversation with it have ended and no
// conversation is open. Exit status 3 when the service is served
// already, 1 for a usage error.
#include "StandIns/winword/OfficeConverter.h"
#include "StandIns/winword/WinWordService.h"

#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/IPC/LinkReactor.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
std::atomic<bool> sb_Stop{false};

void sv_OnSignal(int)
{
  sb_Stop = true;
}

// The folder this program lives in.
std::filesystem::path so_ProgramFolder()
{
  std::error_code o_Error;
  return std::filesystem::read_symlink("/proc/self/exe", o_Error).parent_path();
}
}  // namespace

int main(int argc, char** argv)
{
  std::string o_Office = CT_OfficeConverter::so_FindOffice();
  unsigned n_IdleSeconds = 600;
  bool b_Ready = false;
  for (int i = 1; i < argc; ++i)
  {
    const std::string o(argv[i]);
    if (o == "--office" && i + 1 < argc)
      o_Office = argv[++i];
    else if (o == "--no-office")
      o_Office.clear();
    else if (o == "--idle-exit" && i + 1 < argc)
      n_IdleSeconds = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    else if (o == "--ready")
      b_Ready = true;
    else
    {
      std::fprintf(stderr, "usage: WinWord [--office PROGRAM | --no-office] [--idle-exit SECONDS] [--ready]\n");
      return 1;
    }
  }
  std::signal(SIGTERM, sv_OnSignal);
  std::signal(SIGINT, sv_OnSignal);

  // Profile and scratch files in a folder of this process's own.
  std::string o_Work = (std::filesystem::temp_directory_path() / "quelix-winword-XXXXXX").string();
  if (mkdtemp(o_Work.data()) == nullptr)
  {
    std::perror("WinWord: cannot make a work folder");
    return 2;
  }
  int i_Exit = 0;
  {
    std::unique_ptr<CT_OfficeConverter> po_Converter;
    if (!o_Office.empty() && access(o_Office.c_str(), X_OK) == 0)
      po_Converter = std::make_unique<CT_OfficeConverter>(o_Office, o_Work,
                                                          (so_ProgramFolder() / "quelix_office_convert.py").string());
    CT_WinWordService o_Service(po_Converter.get());
    if (!o_Service.b_IsRegistered())
    {
      std::fprintf(stderr, "WinWord: the service is already served\n");
      i_Exit = 3;
    }
    else
    {
      if (b_Ready)
      {
        std::printf("ready\n");
        std::fflush(stdout);
      }
      // Started on demand by a program (a batch tool, the desktop program),
      // it serves that program and any other that comes meanwhile (a second
      // batch job), and ends with the last of them: once all are gone and
      // no conversation is open, nobody is left to wait for.
      if (const int i_Starter = qlx_link::i_GetStarter(); i_Starter != 0)
        o_Service.v_FollowClients(i_Starter);
      const auto b_Unused = [&] { return o_Service.n_GetOpen() == 0 && o_Service.b_ClientsGone(); };
      const auto b_Idle = [&] {
        return b_Unused() ||
               (o_Service.n_GetOpen() == 0 && n_IdleSeconds != 0 &&
                std::chrono::steady_clock::now() - o_Service.o_GetLastActivity() > std::chrono::seconds(n_IdleSeconds));
      };
      while (!sb_Stop && !o_Service.b_ExitAsked() && !b_Idle())
        CT_PollLoop::spco_GetInstance()->b_RunUntil([&] { return sb_Stop || o_Service.b_ExitAsked() || b_Unused(); },
                                                    1000);
    }
  }
  std::error_code o_Ignored;
  std::filesystem::remove_all(o_Work, o_Ignored);
  return i_Exit;
}
