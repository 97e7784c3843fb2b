// qlx-tm COMMAND ARGUMENTS...
//
// A developer's tool for translation memories:
//   create TM SOURCE TARGET [--password SLOT=TEXT]... [--user NAME]
//        creates the TM (files TM.tmq, .iix, .mdf, .mtf, .mwf) with the
//        source and target languages given as codes (en-US, de-DE, ja);
//        SLOT is superuser, exclusive, read-only or read-write;
//   info TM [--password TEXT] [--user NAME]
//        opens the TM read-only (nothing is written) and shows its setup,
//        languages and fonts, counts, users with their logon stamps and the
//        resources present.
// Errors go to standard error as "qlx-tm: <what>: <text> (<code>)", exit
// status 2; a wrong command line gives the usage, exit status 1.
#include "tools/tm/TmTool.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tm_tool
{
namespace
{
const st_Command saso_Commands[] = {
  {"create", "create TM SOURCE TARGET [--password SLOT=TEXT]... [--user NAME]", &sn_Create},
  {"info", "info TM [--password TEXT] [--user NAME]", &sn_Info},
};

int sn_Usage()
{
  std::fprintf(stderr, "usage:\n");
  for (const st_Command& so : saso_Commands)
    std::fprintf(stderr, "  qlx-tm %s\n", so.qccz_Usage);
  return 1;
}
}  // namespace

int sn_ReportError(std::string_view o_What)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!pco_Errors->b_IsPending())
    return 0;
  std::fprintf(stderr, "qlx-tm: %.*s: %s (%u)\n", static_cast<int>(o_What.size()), o_What.data(),
               so_Utf8(pco_Errors->qcuz_GetErrorMessage()).c_str(), pco_Errors->n_GetErrorCode());
  pco_Errors->v_ClearError();
  return 2;
}

std::string so_Utf8(std::u16string_view o_Text) { return CT_WinFile::so_ToUtf8(o_Text); }

std::string so_Utf8(const CT_String* pcco_Text)
{
  CT_UString o;
  if (pcco_Text)
    o.v_Set(pcco_Text);
  return so_Utf8(o.o_GetText());
}

std::u16string so_UserName(const std::string& o_Option)
{
  const char* qccz = !o_Option.empty() ? o_Option.c_str() : std::getenv("USER");
  return qccz ? CT_WinFile::so_FromUtf8(qccz) : std::u16string();
}

std::unique_ptr<CT_TranslationMemory> spo_NewTM(const std::string& o_Path, const std::u16string& o_User)
{
  const CT_WinFile o_Name(o_Path.c_str());
  const CT_UString o_UserName(o_User);
  return std::make_unique<CT_TranslationMemory>(&o_Name, &o_UserName);
}
}  // namespace tm_tool

int main(int argc, char** argv)
{
  if (argc < 2)
    return tm_tool::sn_Usage();
  const std::vector<std::string> ao_Arguments(argv + 2, argv + argc);
  for (const tm_tool::st_Command& so : tm_tool::saso_Commands)
    if (std::strcmp(argv[1], so.qccz_Name) == 0)
    {
      const int i = so.pf_Run(ao_Arguments);
      return i < 0 ? tm_tool::sn_Usage() : i;
    }
  return tm_tool::sn_Usage();
}
