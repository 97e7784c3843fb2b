// qlx-tm COMMAND ARGUMENTS...: translation memories from the command line.
// The commands, their options and what they refuse are in the table below
// and in README.md; `qlx-tm help COMMAND` prints them.
//
// Exit status: 0 done; 1 refused or failed, with a message on standard
// error ("qlx-tm: <what>: <text>"); 2 a wrong command line, with the usage.
#include "tools/tm/TmTool.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/IndexFile/IndexFile.h"
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Strings/CountText.h"
#include "TranslationMemory/TranslationMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tm_tool
{
namespace
{
// sn_Help puts this after a command's own help text when its usage line mentions "--user" and that
// help text does not explain it. The help of create describes its own --password and --user, so it
// goes without.
const char sqccz_Access[] = "  --password TEXT  the password of the access level asked for\n"
                            "  --user NAME      the user name (default: $USER)\n";

// The one table behind dispatch in main, the usage list and the help texts; the usage list keeps
// its order. Its texts do not steer the parsing: sb_Parse accepts the option and flag lists its
// caller passes, so a changed option has to be changed here as well, or help and behaviour part.
const st_Command saso_Commands[] = {
  {"create", "create TM SOURCE TARGET [--force [--old-password TEXT]] [--password SLOT=TEXT]... [--user NAME]",
   "Creates the TM (files TM.tmq, .iix, .mdf, .mtf, .mwf) with the source and target languages given as codes\n"
   "(en-US, de-DE, ja; `qlx-tm help languages` lists them), making the folders of its path that are missing.\n"
   "A TM of which any file exists is never replaced\n"
   "unless --force is given; one with a superuser password only when that password is given too; one that\n"
   "another process has open (at any access level) never.\n"
   "  --force               replace an existing TM (everything it holds is lost)\n"
   "  --old-password TEXT   the superuser password of the TM replaced\n"
   "  --password SLOT=TEXT  sets a password of the new TM; SLOT is superuser, exclusive, read-only or\n"
   "                        read-write, TEXT at most 14 characters\n"
   "  --user NAME           the creator (default: $USER)\n",
   &sn_Create},
  {"info", "info TM [--password TEXT] [--user NAME]",
   "Opens the TM read-only (nothing is written) and shows its setup, languages and fonts, counts, the last\n"
   "reorganisation, users with their logon stamps and the resources present.\n",
   &sn_Info},
  {"import",
   "import TM FILE [--format tsv|tmx|tmwin|tmdos|tm2|logos|systran] [--mode 0-4] [--report FILE] [--progress] "
   "[--password TEXT] [--user NAME]",
   "Imports the units of FILE (\"-\": standard input). The format comes from the extension (.tmx TMX, .tsv and\n"
   "anything else pairs) unless --format is given; pairs are UTF-8 lines \"source TAB target\" or\n"
   "\"id TAB source TAB target\". A unit whose source sentence the TM holds already is left unchanged (mode 0),\n"
   "merged (1), overwritten (2), kept when more recent (3) or kept when older (4). Ends with a summary: read,\n"
   "added, updated, the same (merged: nothing new), left alone (the sentence is stored with another\n"
   "translation), invalid; and what units lost (languages skipped, markup dropped, names dropped, ids and\n"
   "notes not kept). Refuses a gettext catalog and a file of another format; an import that adds and updates\n"
   "nothing ends with status 1 and the reason (a fuzzy index left behind by a stopped import catches up all the\n"
   "same). Units are cut into words on one thread per processor the\n"
   "program may run on (taskset -c limits them); the TM is the same with any number.\n"
   "  --format NAME  the file's format (any letter case)\n"
   "  --mode N       what a unit whose sentence is stored does (default 0: leave the stored TU unchanged)\n"
   "  --report FILE  writes a line per unit that was invalid, the same, left alone or lost something:\n"
   "                 line, unit, outcome, reason, source (tab-separated)\n"
   "  --progress     shows progress also when standard error is not a terminal\n",
   &sn_Import},
  {"lookup",
   "lookup TM [--] SENTENCE | --batch QUERIES.txt --out OUT.tsv [--minimum 70] [--maximum 5] [--length 255] "
   "[--level N] [--index only] [--password TEXT] [--user NAME]",
   "Looks the sentence up, exactly and then fuzzily, and shows every hit: values, description, source and\n"
   "adapted target, and the time. With --batch, one query a line (\"-\": standard input) and a row per query\n"
   "into --out (\"-\": standard output), then one \"QLX_LOOKUP ...\" line of figures. A sentence starting with\n"
   "\"-\" follows \"--\". On a TM whose word list is damaged (check says so) the answer lacks the lost words\n"
   "and comes with a warning on standard error. On a TM whose fuzzy index is behind its data file (an import\n"
   "was stopped; an open at --level 3 or above catches it up) an answer that asked the fuzzy index is called\n"
   "incomplete and the lookup ends with status 1.\n"
   "  --minimum N   the least match value shown, 0 to 100 (default 70)\n"
   "  --maximum N   the most hits shown, 1 to 1000 (default 5)\n"
   "  --length N    the longest source considered, 1 to 65535 (default 255)\n"
   "  --level N     the access level: 1 read-only file, 2 read-only, 3 read-write, 4 exclusive, 5 superuser\n"
   "                (default: 2, batch 4)\n"
   "  --index only  the fuzzy index's own candidates (a probe of the index: no exact lookup, no comparison)\n",
   &sn_Lookup},
  {"export",
   "export TM FILE [--format tmx|tmwin|tmwin1|tmdos|logos|systran] [--lossy] [--progress] [--password TEXT] "
   "[--user NAME]",
   "Opens the TM read-only and writes it into FILE (\"-\": standard output); the file is replaced only by a\n"
   "complete export. The format comes from the extension (.tmx TMX, .txt TM-WIN, .dos TM-DOS) unless --format\n"
   "is given. A unit with a character the format cannot carry (TM-DOS and TM-WIN in a code page without it) is\n"
   "reported and not exported, and the export ends with status 1, unless --lossy is given. A damaged record of\n"
   "the TM is stepped over and named, every readable unit exported, and the export ends with status 1.\n"
   "  --format NAME  the format (any letter case)\n"
   "  --lossy        write such units anyway, with the character as an escape or a substitute\n"
   "  --progress     shows progress also when standard error is not a terminal\n",
   &sn_Export},
  {"check", "check TM [--password TEXT] [--user NAME]",
   "Opens the TM exclusively (as superuser), which removes what killed processes left (a damaged\n"
   "reorganisation marker TM.reorg is moved to TM.reorg.damaged); reports damage of the\n"
   "data file, the identity index and the fuzzy index, and a fuzzy index behind its data file; rebuilds both\n"
   "indexes from the data file when either is damaged or behind. Exit status 1 when damage was found.\n",
   &sn_Check},
  {"salvage", "salvage TM OUT.tmx [--password TEXT] [--user NAME]",
   "Writes every unit whose record can be read into a TMX file, stepping over damaged records and without\n"
   "the indexes.\n",
   &sn_Salvage},
};

// Help that was asked for goes to standard output and ends with status 0; after a wrong command
// line the same text goes to standard error, so that it does not mix with a command's output.
void sv_PrintUsage(FILE* p_To)
{
  std::fprintf(p_To, "usage:\n");
  for (const st_Command& so : saso_Commands)
    std::fprintf(p_To, "  qlx-tm %s\n", so.qccz_Usage);
  std::fprintf(p_To, "  qlx-tm help [COMMAND | languages]\n"
                     "Exit status: 0 done; 1 refused or failed (with a message); 2 a wrong command line.\n");
}

void sv_PrintLanguages()
{
  std::printf("Language codes the TM commands take (a bare code stands for the language's default variant):\n");
  // Primary languages are numbered from 1 to the count inclusive, hence the "<=".
  for (unsigned n_Primary = 1; n_Primary <= CT_Language::sn_GetPrimaryCount(); ++n_Primary)
  {
    // A number without a code is left out: nobody could type it, and a null pointer must not reach
    // the "%-12s" below.
    if (CT_Language::sqccz_GetLanguageCode(n_Primary) == nullptr || *CT_Language::sqccz_GetLanguageCode(n_Primary) == 0)
      continue;
    std::string o_Line;
    const unsigned n_Count = CT_Language::sn_GetSubCount(n_Primary);
    // Variants count from 1. A language with three gives n = 1, 2, 3; one with none gets a single
    // pass with n = 0, so that it is still asked for one code.
    for (unsigned n = n_Count == 0 ? 0 : 1; n <= n_Count; ++n)
    {
      std::string o_Code;
      CT_Language::sv_MakeLanguageCode(o_Code, n_Primary, CT_Language::seo_GetSubAt(n_Primary, n));
      // The blanks on both sides make the search compare whole codes: " de " is not found in "
      // de-DE ", while a second "de-DE" is found and not listed twice. An empty code is passed
      // over.
      if (!o_Code.empty() && o_Line.find(" " + o_Code + " ") == std::string::npos)
        o_Line += " " + o_Code + " ";
    }
    std::printf("  %-12s %s:%s\n", CT_Language::sqccz_GetLanguageCode(n_Primary),
                CT_Language::sqccz_GetLanguage(n_Primary), o_Line.c_str());
  }
}

int sn_Help(const std::vector<std::string>& ao)
{
  if (ao.empty())
  {
    sv_PrintUsage(stdout);
    return si_Done;
  }
  // Tested before the table is searched, so a command named "languages" could not get its help
  // shown this way.
  if (ao[0] == "languages")
  {
    sv_PrintLanguages();
    return si_Done;
  }
  for (const st_Command& so : saso_Commands)
    if (ao[0] == so.qccz_Name)
    {
      // The third text is either the shared access options or empty. For info the usage line has
      // "--user" and the help has not, so they are added; for create both have it, so nothing is.
      std::printf("usage: qlx-tm %s\n%s%s", so.qccz_Usage, so.qccz_Help,
                  std::strstr(so.qccz_Usage, "--user") != nullptr && std::strstr(so.qccz_Help, "--user") == nullptr
                    ? sqccz_Access
                    : "");
      return si_Done;
    }
  // An unknown name after "help" counts as a wrong command line: status 2, with the full usage on
  // standard error.
  std::fprintf(stderr, "qlx-tm: help %s: no such command\n", ao[0].c_str());
  sv_PrintUsage(stderr);
  return si_Usage;
}
}  // namespace

// Works on the program's one error manager, so it reports whatever error is pending there,
// whichever call raised it. As the error is cleared at the end, a second call straight after
// returns si_Done; keep the first result if the exit status depends on it.
int sn_ReportError(std::string_view o_What)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!pco_Errors->b_IsPending())
    return si_Done;
  const uint32_t n_Code = pco_Errors->n_GetErrorCode();
  // The name is a string_view and need not end in a zero byte, so its length goes along through
  // "%.*s". The lock-failure prefix comes before the error's own text, and the code in brackets
  // ends the line.
  std::fprintf(stderr, "qlx-tm: %.*s: %s%s (%u)\n", static_cast<int>(o_What.size()), o_What.data(),
               n_Code == CT_DatabaseError::sn_LockFailed ? "gave up waiting for the TM, another process holds it: "
                                                         : "",
               so_Utf8(pco_Errors->qcuz_GetErrorMessage()).c_str(), n_Code);
  // The advice follows the error line as a line of its own. This one concerns the fuzzy index
  // alone, which can be rebuilt from the data file; the next one covers a damaged file of the TM
  // and so names salvage as well.
  if (n_Code == CT_ExcBase::sn_Corrupt)
    std::fprintf(stderr, "qlx-tm: the TM's fuzzy index is damaged; `qlx-tm check` on the TM rebuilds its indexes "
                         "from its data file\n");
  if (n_Code == CT_DatabaseError::sn_Damaged || n_Code == CT_IndexFile::sn_ErrorNotIndex)
    std::fprintf(stderr, "qlx-tm: a file of the TM is damaged; `qlx-tm check` on the TM reports the damage and "
                         "rebuilds its indexes from its data file, `qlx-tm salvage` writes every readable unit\n");
  // Cleared last, because the message and the code printed above are read from the pending error.
  pco_Errors->v_ClearError();
  return si_Failed;
}

// Goes from the TM to its matrix, on to the encoder and then to the word list. A matrix or encoder
// of another kind makes its dynamic_cast null, and a missing word list is null too; each of these
// gives false, so false also stands for "no word list to ask".
bool sb_WordListWorn(const CT_TranslationMemory* pcco_TM)
{
  const auto* pcco_Sentences = dynamic_cast<const CT_SentenceMatrix*>(pcco_TM->pcco_GetMatrix());
  const auto* pcco_Encoder =
    pcco_Sentences ? dynamic_cast<const CT_WordMatrixEncoder*>(pcco_Sentences->pco_GetEncoder()) : nullptr;
  return pcco_Encoder && pcco_Encoder->pcco_GetWordListDB() && pcco_Encoder->pcco_GetWordListDB()->b_IsWorn();
}

void sv_WarnIfWordListWorn(const CT_TranslationMemory* pcco_TM)
{
  if (sb_WordListWorn(pcco_TM))
    std::fprintf(stderr, "qlx-tm: warning: the TM's word list is damaged: its damaged entries were skipped, so "
                         "fuzzy hits on their words may be missing; `qlx-tm check` on the TM rebuilds its indexes "
                         "from its data file\n");
}

std::string so_IdentityDamage(const CT_TranslationMemory* pcco_TM, const std::string& o_Path)
{
  if (!pcco_TM->b_IsIdentityDamaged())
    return std::string();
  // The cause is set in brackets in the middle of a sentence, so its closing full stop is taken
  // off: "Page 3 is bad." becomes "(Page 3 is bad)". The check for an empty text must come first,
  // as back() needs a character.
  std::string o_Cause = so_Utf8(pcco_TM->o_GetIdentityDamage());
  if (!o_Cause.empty() && o_Cause.back() == '.')
    o_Cause.pop_back();
  return "the identity index (.iix) is damaged (" + o_Cause +
         "): exact lookups and the unit count are answered from the data file, more slowly, and every change is "
         "refused until `qlx-tm check " +
         o_Path + "` rebuilds it";
}

// One pass from left to right, with positional arguments and options in any mix. For "tm --mode 2
// -" the positional ones become "tm" and "-", and the options hold mode = "2". On failure pso
// keeps what was read before the bad argument. How many positional arguments there are is not
// checked here.
bool sb_Parse(const std::vector<std::string>& ao, const std::vector<std::string>& ao_Options,
              const std::vector<std::string>& ao_Flags, st_Arguments* pso)
{
  bool b_OptionsEnded = false;
  for (size_t n = 0; n < ao.size(); ++n)
  {
    // Fewer than two characters covers "-", which commands use for standard input or output, and
    // the empty text; both are positional. After "--" everything is, including a second "--".
    if (b_OptionsEnded || ao[n].size() < 2 || ao[n][0] != '-')
    {
      pso->ao_Positional.push_back(ao[n]);
      continue;
    }
    if (ao[n] == "--")
    {
      b_OptionsEnded = true;
      continue;
    }
    // Only two leading dashes make a name. "-x" leaves it empty and is refused below as an unknown
    // option.
    const std::string o_Name = ao[n].rfind("--", 0) == 0 ? ao[n].substr(2) : std::string();
    if (std::find(ao_Flags.begin(), ao_Flags.end(), o_Name) != ao_Flags.end())
    {
      // The value "1" is only there to fill the map; b_Has is the question to ask of a flag.
      pso->o_Options.emplace(o_Name, "1");
      continue;
    }
    if (o_Name.empty() || std::find(ao_Options.begin(), ao_Options.end(), o_Name) == ao_Options.end())
    {
      std::fprintf(stderr, "qlx-tm: %s: no such option (a text starting with \"-\" goes after \"--\")\n",
                   ao[n].c_str());
      return false;
    }
    // Only an option at the very end of the line lacks its value; any argument after it would be
    // taken as one.
    if (n + 1 >= ao.size())
    {
      std::fprintf(stderr, "qlx-tm: %s: the option needs a value\n", ao[n].c_str());
      return false;
    }
    // The next argument is the value whatever it looks like, so a password may start with "-", and
    // in "--password --user" the text "--user" is the password. The increment keeps it from being
    // read again. Equal names stay in the order given, which is what lets o_Last return the last
    // one.
    pso->o_Options.emplace(o_Name, ao[++n]);
  }
  return true;
}

// On failure *pn is left untouched, so a caller must test the result before using the number. The
// default is stored as it is, without a check against the range.
bool sb_Number(const st_Arguments& so, const char* qccz_Name, unsigned n_Default, unsigned n_Least, unsigned n_Most,
               unsigned* pn)
{
  const std::string o = so.o_Last(qccz_Name);
  // o_Last returns an empty text both for an option not given and for one given as "". Asking
  // b_Has tells them apart: the first takes the default, the second is refused below.
  if (!so.b_Has(qccz_Name))
  {
    *pn = n_Default;
    return true;
  }
  unsigned long long n_Value = 0;
  // Ten digits are enough for the largest 32-bit value, 4294967295, and can never overflow the
  // 64-bit result of strtoull. 9999999999 therefore converts correctly and is then refused by the
  // range; an eleven-digit text is refused even when it is padded with zeros.
  bool b_Good = !o.empty() && o.size() <= 10;
  // strtoull alone would skip blanks, accept a sign and stop at the first letter, so "-1" would
  // wrap to a huge number and "70x" would pass as 70. The cast is needed because isdigit is
  // undefined for negative char values.
  for (const char c : o)
    b_Good = b_Good && std::isdigit(static_cast<unsigned char>(c));
  if (b_Good)
    n_Value = std::strtoull(o.c_str(), nullptr, 10);
  if (!b_Good || n_Value < n_Least || n_Value > n_Most)
  {
    std::fprintf(stderr, "qlx-tm: --%s %s: give a whole number from %u to %u\n", qccz_Name, o.c_str(), n_Least, n_Most);
    return false;
  }
  *pn = static_cast<unsigned>(n_Value);
  return true;
}

bool sb_Language(const std::string& o_Code, unsigned* pn_Primary, unsigned* pn_Sub)
{
  // Codes only: two letters, then parts after "-" or "_"; names are not
  // codes even where the table knows them.
  bool b_Code = o_Code.size() >= 2 && std::isalpha(static_cast<unsigned char>(o_Code[0])) &&
                std::isalpha(static_cast<unsigned char>(o_Code[1])) &&
                (o_Code.size() == 2 || o_Code[2] == '-' || o_Code[2] == '_');
  // The shape is tested before the table is asked: "english" fails on its third character, "g",
  // though the table may know the name, while "de-DE" and "de_DE" go on to the lookup. Two letters
  // alone pass the shape, and the table then decides.
  if (b_Code && CT_Language::sb_GetLanguages(std::string_view(o_Code), pn_Primary, pn_Sub))
    return true;
  std::fprintf(stderr,
               "qlx-tm: %s: not a language code; give a two-letter code (de, fr, ja) or a code with its region\n"
               "(de-DE, de-CH, en-US, en-GB, fr-FR, pt-BR); `qlx-tm help languages` lists every one\n",
               o_Code.c_str());
  return false;
}

std::string so_Utf8(std::u16string_view o_Text)
{
  return CT_WinFile::so_ToUtf8(o_Text);
}

std::string so_Utf8(const CT_String* pcco_Text)
{
  // A null pointer is allowed here: nothing is set and the fresh string is converted. Otherwise
  // the copy brings the text into the UTF-16 form that the other overload takes.
  CT_UString o;
  if (pcco_Text)
    o.v_Set(pcco_Text);
  return so_Utf8(o.o_GetText());
}

std::u16string so_UserName(const std::string& o_Option)
{
  // An empty --user counts as not given, so $USER is used for it too. getenv returns null when the
  // variable is unset, hence the test before the conversion.
  const char* qccz = !o_Option.empty() ? o_Option.c_str() : std::getenv("USER");
  return qccz ? CT_WinFile::so_FromUtf8(qccz) : std::u16string();
}

std::unique_ptr<CT_TranslationMemory> spo_NewTM(const std::string& o_Path, const std::u16string& o_User)
{
  const CT_WinFile o_Name(o_Path.c_str());
  const CT_UString o_UserName(o_User);
  return std::make_unique<CT_TranslationMemory>(&o_Name, &o_UserName);
}

// The returned pointer is never null and says nothing about success. The caller has to look for a
// pending error, as sn_ReportError does, before it uses the TM. The first positional argument is
// read without a check, so the caller must have made sure that there is one.
std::unique_ptr<CT_TranslationMemory> spo_Open(const st_Arguments& so, int i_Level, CT_Watch* pco_Watch,
                                               bool b_PastDamage)
{
  auto po = spo_NewTM(so.ao_Positional[0], so_UserName(so.o_Last("user")));
  // Added before the open, which may itself wait for a lock or catch up an index; a listener added
  // later would miss those notifications.
  po->vv_AddListener(pco_Watch);
  const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Last("password")));
  if (b_PastDamage)
    po->v_OpenPastDamage(i_Level, &o_Password);
  else
    po->v_Open(i_Level, &o_Password);
  return po;
}

bool sb_ShowProgress(const st_Arguments& so)
{
  return so.b_Has("progress") || ::isatty(STDERR_FILENO) != 0;
}

// ---- the watch

CT_Watch::CT_Watch(bool b_Progress) : m_b_Progress(b_Progress) {}

// Progress lines pass two gates: progress must be wanted, and a second must have gone by since the
// last line shown. Of progress lines at 0.0, 0.4 and 1.1 seconds the first and the third appear.
// b_Always passes both gates, yet also restarts the second, so progress stays quiet for a moment
// after a lock message.
void CT_Watch::v_Show(const std::string& o_Line, bool b_Always)
{
  // The steady clock only moves forward, so setting the system time can neither stop the lines nor
  // let them flood.
  const auto o_Now = std::chrono::steady_clock::now();
  if (!b_Always && (!m_b_Progress || o_Now - m_o_Last < std::chrono::seconds(1)))
    return;
  m_o_Last = o_Now;
  std::fprintf(stderr, "%s\n", o_Line.c_str());
  std::fflush(stderr);
}

// v_Show ends each line with its own line break, so there is no break to add here, only output to
// push out.
void CT_Watch::v_EndLine()
{
  std::fflush(stderr);
}

void CT_Watch::vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args)
{
  const auto& ao = o_Args.ao_Get();
  // An argument the notification did not bring reads as 0, so a short list is never read past its
  // end.
  const auto n_At = [&](size_t n) { return n < ao.size() ? static_cast<unsigned long long>(ao[n].n_Unsigned) : 0ull; };
  switch (n_Code)
  {
  case CT_MatrixDatabase::sn_NotifyImportProgress:
    // Argument 1 is the number of units read, argument 0 the number stored. Nothing is shown until
    // a unit has been read.
    if (n_At(1) != 0)
      v_Show("importing: " + so_Counted(n_At(1), "unit") + " read, " + std::to_string(n_At(0)) + " added or updated",
             false);
    break;
  case CT_MatrixDatabase::sn_NotifyAnalyseProgress:
    v_Show("reorganising: " + std::to_string(n_At(0)) + " TUs", false);
    break;
  case CT_MatrixDatabase::sn_NotifyExportProgress:
    // The arguments are printed in the reverse of their order: number 1, the records read, comes
    // first, then number 0, those exported.
    v_Show("exporting: " + std::to_string(n_At(1)) + " TUs read, " + std::to_string(n_At(0)) + " exported", false);
    break;
  default:
    break;
  }
}

unsigned CT_Watch::vn_Listen(CT_Forum*, unsigned n_Code, CT_ArgList)
{
  // The flag is set at the first wait and never reset, so one watch prints the line once however
  // many locks it waits for, and b_Waited stays true afterwards. The line is shown without
  // --progress too, as the program would otherwise seem to hang.
  if (n_Code == CT_MatrixDatabase::sn_NotifyLockWait && !m_b_Waited)
  {
    m_b_Waited = true;
    v_Show("waiting for the TM: another process is using it (an import, a reorganisation or an exclusive user)", true);
  }
  return 0;
}
}  // namespace tm_tool

int main(int argc, char** argv)
{
  using namespace tm_tool;
  // The import and the reorganisation cut units into words on a thread per
  // processor. Left to itself the C library gives each such thread a heap
  // arena of its own, 64 MiB of address space reserved whatever it holds,
  // so that on a machine of many processors the threads alone took more
  // than a cap on the address space (ulimit -v) of 1 GB left a program
  // that needs a tenth of it. Two arenas, the program's and one the threads
  // share, cost no speed (their small blocks come from per-thread caches)
  // and make what the program reserves the same on any machine.
  mallopt(M_ARENA_MAX, 2);
  if (argc < 2)
  {
    sv_PrintUsage(stderr);
    return si_Usage;
  }
  // argc is at least 2 here, so argv + 2 is at most argv + argc; with a command alone the range is
  // empty.
  const std::vector<std::string> ao_Arguments(argv + 2, argv + argc);
  const std::string o_Command = argv[1];
  if (o_Command == "--help" || o_Command == "-h" || o_Command == "help")
    return sn_Help(ao_Arguments);
  for (const st_Command& so : saso_Commands)
    if (o_Command == so.qccz_Name)
    {
      // "--help" anywhere among the arguments shows the command's help instead of running it. A
      // "--" anywhere switches that off, since what follows it may be plain text: "lookup TM --
      // --help" looks up the sentence "--help".
      if (std::find(ao_Arguments.begin(), ao_Arguments.end(), "--help") != ao_Arguments.end() &&
          std::find(ao_Arguments.begin(), ao_Arguments.end(), "--") == ao_Arguments.end())
        return sn_Help({o_Command});
      // The command's result is the exit status of the program. For si_Usage the usage line is
      // added after whatever reason the command has already printed, so commands need not print it
      // themselves.
      const int i = so.pf_Run(ao_Arguments);
      if (i == si_Usage)
        std::fprintf(stderr, "usage: qlx-tm %s\n(qlx-tm help %s explains it)\n", so.qccz_Usage, so.qccz_Name);
      return i;
    }
  std::fprintf(stderr, "qlx-tm: %s: no such command\n", o_Command.c_str());
  sv_PrintUsage(stderr);
  return si_Usage;
}
