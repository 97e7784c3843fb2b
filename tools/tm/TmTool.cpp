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
//        resources present;
//   import TM FILE.tsv
//        adds the pairs of a tab-separated file, "source TAB target" or
//        "id TAB source TAB target" a line (the id is not stored), as plain
//        text; the TUs go in as a large import does (partial adds, then a
//        reorganisation that learns the fuzzy index);
//   import TM FILE [--format tmx|tmwin|tmdos|tm2|logos|systran|tsv] [--mode 0-4]
//        imports an exchange file (the format defaults to TMX for a ".tmx"
//        file, to pairs for any other); a unit whose source the TM holds is
//        left (0), merged (1, the default), overwritten (2), kept when most
//        recent (3) or oldest (4); prints the counts read, updated, added
//        and invalid;
//   lookup TM SENTENCE
//        looks the sentence up, exactly and then fuzzily, and shows every
//        hit: values, description, source and adapted target, and the time;
//   lookup TM --batch QUERIES.txt --out OUT.tsv
//        one query a line; writes a row per query and prints one
//        "QLX_LOOKUP ..." line of figures (TmLookupCommands.cpp). A batch
//        opens the TM exclusively (level 4), a single lookup read-only
//        (level 2); --level chooses another. With --index only, the fuzzy
//        index's candidates alone (a probe of the index: no exact lookup,
//        no comparison, the index's order and scores).
//   export TM FILE --format tmdos|tmwin|tmwin1|logos|systran|tmx
//        opens the TM read-only and writes it into the exchange file in
//        that format (TM-DOS, TM-WIN 2.x or 1.x, the machine-translation
//        variants, TMX); the file is replaced only by a complete export.
//   check TM
//        opens the TM exclusively (as superuser), which removes what killed
//        processes left; reports damage of the data file, the identity
//        index and the fuzzy index, and a fuzzy index behind its data
//        file; rebuilds both indexes from the data file when either is
//        damaged or behind. Exit status 1 when damage was found;
//   salvage TM OUT.tmx
//        writes every unit whose record can be read into a TMX file,
//        stepping over damaged records and without the indexes;
// Errors go to standard error as "qlx-tm: <what>: <text> (<code>)", exit
// status 2; a wrong command line gives the usage, exit status 1.
#include "tools/tm/TmTool.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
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
  {"import",
   "import TM FILE [--format tmx|tmwin|tmdos|tm2|logos|systran|tsv] [--mode 0-4] [--password TEXT] [--user NAME]",
   &sn_Import},
  {"lookup", "lookup TM SENTENCE | --batch QUERIES.txt --out OUT.tsv [--minimum 70] [--maximum 5] [--length 255] "
             "[--level N] [--index only] [--password TEXT] [--user NAME]",
   &sn_Lookup},
  {"export", "export TM FILE --format tmdos|tmwin|tmwin1|logos|systran|tmx [--password TEXT] [--user NAME]", &sn_Export},
  {"check", "check TM [--password TEXT] [--user NAME]", &sn_Check},
  {"salvage", "salvage TM OUT.tmx [--password TEXT] [--user NAME]", &sn_Salvage},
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

bool sb_Parse(const std::vector<std::string>& ao, const std::vector<std::string>& ao_Known, st_Arguments* pso)
{
  for (size_t n = 0; n < ao.size(); ++n)
  {
    if (ao[n].rfind("--", 0) != 0)
    {
      pso->ao_Positional.push_back(ao[n]);
      continue;
    }
    const std::string o_Name = ao[n].substr(2);
    if (std::find(ao_Known.begin(), ao_Known.end(), o_Name) == ao_Known.end() || n + 1 >= ao.size())
      return false;
    pso->o_Options.emplace(o_Name, ao[++n]);
  }
  return true;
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
