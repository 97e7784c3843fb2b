// qlx-tm-writer TM COMMAND...: the changes that qlx-tm has no command for
// (deleting units, changing their targets, a reorganisation on its own),
// for the tests that run them as a process of their own beside others.
//
// Runs each command (TMCommands.h, one argument each, e.g. "delete 3 7")
// in turn on one TM object and prints its answer, a line each. Exit
// status: 0 every answer "ok" (or a lookup's); 1 a command answered
// "error <code>" (the commands after it still run); 2 no TM or commands.
#include "TranslationMemory/tests/TMCommands.h"

#include "Platform/Basis/Files/WinFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: qlx-tm-writer TM COMMAND...\n");
    return 2;
  }
  const CT_WinFile o_Name(argv[1]);
  const char* qccz_User = std::getenv("USER");
  const CT_UString o_User(CT_WinFile::so_FromUtf8(qccz_User ? qccz_User : "quelix"));
  CT_TranslationMemory o_TM(&o_Name, &o_User);
  int i_Status = 0;
  for (int i = 2; i < argc; ++i)
  {
    const std::string o_Answer = tm_commands::so_Run(&o_TM, argv[i]);
    std::printf("%s\n", o_Answer.c_str());
    std::fflush(stdout);
    if (o_Answer.starts_with("error "))
      i_Status = 1;
  }
  o_TM.vv_Close();
  return i_Status;
}
