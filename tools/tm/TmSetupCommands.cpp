// qlx-tm create and info (TmTool.cpp).
#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/CountText.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/TMSetupBlock.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/tm/TmTool.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <vector>

namespace tm_tool
{
namespace
{
// Makes new TMs from the command line and prints what an existing one holds. Both commands parse
// their arguments into st_Arguments, get a TM object from spo_NewTM and work through it, create by
// filling the setup in memory before v_Create, info by a read-only open followed by printing.
// Errors arrive as a pending state in so_Errors, not as return values, so a step that can fail is
// followed by a report or a clear; an error left pending would be blamed on a later step. Creation
// settles replacement, passwords and languages before it makes a folder.
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

std::string so_LanguageText(unsigned n_Primary, unsigned n_Sub)
{
  std::u16string o_Code, o_Name;
  CT_Language::sv_MakeLanguageCode(o_Code, n_Primary, n_Sub);
  CT_Language::sv_MakeLanguageString(o_Name, n_Primary, n_Sub);
  return so_Utf8(o_Code) + " " + so_Utf8(o_Name) + " (" + std::to_string(n_Primary) + ", " + std::to_string(n_Sub) +
         ")";
}

// A time of 0 means that none was recorded, and the caller gives the wording for it: "unknown",
// "never" or "no limit". Callers that have already ruled out 0 pass "".
std::string so_TimeText(unsigned n_Seconds, const char* qccz_Zero)
{
  if (n_Seconds == 0)
    return qccz_Zero;
  CT_UString o;
  CT_Time::sv_FormatCTime(&o, n_Seconds);
  return so_Utf8(o.o_GetText());
}

// Ordinals in the map start at 1, so the loop runs from 1 up to and including the count. An empty
// map gives "none".
std::string so_List(const CT_StringOrdinalMap* pcco_Map)
{
  std::string o;
  for (unsigned n = 1; n <= pcco_Map->n_GetCount(); ++n)
    o += (n > 1 ? ", " : "") + so_Utf8(pcco_Map->pcco_Get(n));
  return o.empty() ? "none" : o;
}

// The files of the TM's set that exist (the path may end in ".tmq").
std::vector<std::string> sao_ExistingFiles(std::string o_Path)
{
  // A path shorter than four characters is taken whole, since substr must not start before the
  // beginning.
  std::string o_Tail = o_Path.substr(o_Path.size() >= 4 ? o_Path.size() - 4 : 0);
  // The lambda takes unsigned char because tolower is undefined for negative values, which the
  // bytes of non-ASCII UTF-8 letters would be as signed char.
  std::transform(o_Tail.begin(), o_Tail.end(), o_Tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // "mem.TMQ" becomes "mem", to which the extensions are then added. A path that is only ".tmq"
  // stays as it is, because cutting it would leave an empty name.
  if (o_Path.size() > 4 && o_Tail == ".tmq")
    o_Path.resize(o_Path.size() - 4);
  std::vector<std::string> ao;
  // On a case-sensitive file system the two spellings of an extension are different files, so each
  // is looked for under the name as listed and in capitals.
  for (const char* qccz_Extension : CT_ReorganizeMarker::sapcc_Extensions)
    for (const bool b_Upper : {false, true})
    {
      std::string o_Extension = qccz_Extension;
      if (b_Upper)
        std::transform(o_Extension.begin(), o_Extension.end(), o_Extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      // The struct keyword is needed here, because stat also names the function called below.
      struct stat so_Stat
      {
      };
      if (::stat((o_Path + "." + o_Extension).c_str(), &so_Stat) == 0)
        ao.push_back(o_Path + "." + o_Extension);
    }
  return ao;
}

// Whether an existing TM may be replaced: --force given, no other process
// has it open, and the TM's superuser password when it has one
// (--old-password). A TM that cannot be opened for another reason (a
// damaged set) may be replaced with --force.
bool sb_MayReplace(const st_Arguments& so, const std::vector<std::string>& ao_Files)
{
  if (!so.b_Has("force"))
  {
    // ao_Files must not be empty, as its first entry is named here; sn_Create asks only when it
    // found files.
    std::fprintf(stderr, "qlx-tm: %s: a TM exists there (%s%s); --force replaces it and everything it holds\n",
                 so.ao_Positional[0].c_str(), ao_Files[0].c_str(), ao_Files.size() > 1 ? " and more" : "");
    return false;
  }
  auto po = spo_NewTM(so.ao_Positional[0], so_UserName(so.o_Last("user")));
  // A TM another process has open (at any level) is refused at once, not
  // after the wait for its lock that the look at its passwords would take.
  if (!po->b_IsFree())
  {
    // b_IsFree leaves its reason as the pending error. It is printed and cleared here because
    // sn_Create returns si_Failed on a refusal without reporting anything itself.
    std::fprintf(stderr, "qlx-tm: %s: %s (%u)\n", so.ao_Positional[0].c_str(),
                 so_Utf8(so_Errors.qcuz_GetErrorMessage()).c_str(), so_Errors.n_GetErrorCode());
    so_Errors.v_ClearError();
    return false;
  }
  const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Last("old-password")));
  // Asks only for the read-only level; the level actually granted then shows whether the password
  // given was worth the superuser's.
  po->v_Open(CT_TranslationMemory::si_LevelReadOnlyFile, &o_Password);
  // Noted before the clear, after which a failed open could no longer be told from a good one.
  const bool b_Open = !so_Errors.b_IsPending();
  so_Errors.v_ClearError();
  const bool b_Superuser = b_Open && po->i_GetGrantedLevel() >= CT_TranslationMemory::si_LevelSuperuser;
  // Two signs of protection: the open succeeded below the superuser's level, or the setup holds a
  // superuser password. The second also counts when the open failed, so a wrong password is
  // refused if the setup shows one. A damaged TM whose setup shows none gives false here and may
  // be replaced.
  const bool b_Protected = (b_Open && !b_Superuser) || po->pcso_GetSetup()->ac_SuperuserPassword[0] != 0;
  po->vv_Close();
  // What the close left is dropped too, or sn_Create's next sn_ReportError would take it for a
  // failure of the creation.
  so_Errors.v_ClearError();
  if (b_Protected && !b_Superuser)
  {
    std::fprintf(stderr,
                 "qlx-tm: %s: the TM has a superuser password; give it with --old-password to replace "
                 "the TM\n",
                 so.ao_Positional[0].c_str());
    return false;
  }
  return true;
}

// Makes the folders of the TM's path that are missing, as mkdir -p does, so
// that a TM can be made where no folder stands yet; false (the folder named)
// when one cannot be made.
bool sb_MakeFolders(const std::string& o_Path)
{
  // Empty for a bare file name such as "mem", which lies in the current folder, so there is
  // nothing to make.
  const std::filesystem::path o_Folder = std::filesystem::path(o_Path).parent_path();
  // With an error_code argument the filesystem calls report failure through it instead of
  // throwing.
  std::error_code o_Error;
  if (o_Folder.empty() || std::filesystem::is_directory(o_Folder, o_Error))
    return true;
  std::filesystem::create_directories(o_Folder, o_Error);
  // Judged by the folder standing there, not by the return value of create_directories, which is
  // also false when the folder already existed.
  if (!o_Error && std::filesystem::is_directory(o_Folder, o_Error))
    return true;
  std::fprintf(stderr, "qlx-tm: %s: cannot make the folder %s: %s\n", o_Path.c_str(), o_Folder.c_str(),
               (o_Error ? o_Error : std::make_error_code(std::errc::not_a_directory)).message().c_str());
  return false;
}
}  // namespace

// Returns si_Usage for arguments it cannot use, si_Failed when replacing is refused or a folder
// cannot be made, and otherwise what sn_ReportError gives, or 0.
int sn_Create(const std::vector<std::string>& ao_Arguments)
{
  st_Arguments so;
  if (!sb_Parse(ao_Arguments, {"password", "user", "old-password"}, {"force"}, &so) || so.ao_Positional.size() != 3)
    return si_Usage;
  unsigned n_SourcePrimary = 0, n_SourceSub = 0, n_TargetPrimary = 0, n_TargetSub = 0;
  if (!sb_Language(so.ao_Positional[1], &n_SourcePrimary, &n_SourceSub) ||
      !sb_Language(so.ao_Positional[2], &n_TargetPrimary, &n_TargetSub))
    return si_Usage;
  if (const std::vector<std::string> ao_Files = sao_ExistingFiles(so.ao_Positional[0]);
      !ao_Files.empty() && !sb_MayReplace(so, ao_Files))
    return si_Failed;
  // A new object, separate from the one sb_MayReplace opened and closed, so nothing of the old
  // TM's setup carries over.
  auto po = spo_NewTM(so.ao_Positional[0], so_UserName(so.o_Last("user")));
  st_TMSetup* pso = po->pso_GetSetup();
  // The values point at the arrays inside the setup itself, so setting a password writes straight
  // into what v_Create stores. The pointer type keeps the size of 15: 14 characters and the
  // closing zero.
  const std::map<std::string, char(*)[15]> o_Slots = {{"superuser", &pso->ac_SuperuserPassword},
                                                      {"exclusive", &pso->ac_ExclusivePassword},
                                                      {"read-only", &pso->ac_ReadOnlyPassword},
                                                      {"read-write", &pso->ac_ReadWritePassword}};
  // The option can be repeated, once for each slot to be filled.
  const auto it_Passwords = so.o_Options.equal_range("password");
  for (auto it = it_Passwords.first; it != it_Passwords.second; ++it)
  {
    // Only the first '=' splits, so a password may contain more: "superuser=a=b" sets the
    // superuser slot to "a=b".
    const size_t n_Equals = it->second.find('=');
    const auto it_Slot = o_Slots.find(it->second.substr(0, n_Equals));
    // A missing '=' must be caught even when the text is a slot name. With npos, n_Equals + 1
    // wraps to 0 and the whole argument would become the password.
    if (n_Equals == std::string::npos || it_Slot == o_Slots.end())
    {
      std::fprintf(stderr,
                   "qlx-tm: --password %s: give SLOT=TEXT, SLOT one of superuser, exclusive, read-only, "
                   "read-write\n",
                   it->second.c_str());
      return si_Usage;
    }
    // Kept in the one stored form the opening compares with, whatever
    // the terminal's encoding (arguments are read as UTF-8).
    if (!CT_TMSetupBlock::sb_SetPassword(*it_Slot->second, CT_WinFile::so_FromUtf8(it->second.substr(n_Equals + 1))))
    {
      std::fprintf(stderr, "qlx-tm: --password %s: a password holds at most 14 characters of code page 1252\n",
                   it->second.c_str());
      return si_Usage;
    }
  }
  // The system fields every new TM keeps: dates, usage and users.
  pso->n_SystemFields = 0xFF;
  po->b_SetSourceLanguage(n_SourcePrimary, n_SourceSub, nullptr);
  po->b_AddTargetLanguage(n_TargetPrimary, n_TargetSub, nullptr, 1);
  // The results of the two calls above are not looked at; a count still at 0 is the sign that the
  // target was not taken.
  if (pso->n_Targets == 0)
  {
    std::fprintf(stderr, "qlx-tm: the target language is the source language\n");
    return si_Usage;
  }
  // Comes after the last usage check, so mistyped arguments leave no new folders behind.
  if (!sb_MakeFolders(so.ao_Positional[0]))
    return si_Failed;
  po->v_Create(static_cast<CT_Language::et_Primary>(n_SourcePrimary), static_cast<CT_Language::et_Sub>(n_SourceSub));
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  po->vv_Close();
  // The close can fail on its own, so success is printed only after this second check.
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  std::printf("created %s: %s -> %s\n", so.ao_Positional[0].c_str(), so.ao_Positional[1].c_str(),
              so.ao_Positional[2].c_str());
  return 0;
}

// Prints as it goes, so an error partway leaves the lines already written. Index damage it finds
// is told in the text and does not by itself change the exit value.
int sn_Info(const std::vector<std::string>& ao_Arguments)
{
  st_Arguments so;
  if (!sb_Parse(ao_Arguments, {"password", "user"}, {}, &so) || so.ao_Positional.size() != 1)
    return si_Usage;
  const std::string& o_Path = so.ao_Positional[0];
  auto po = spo_NewTM(o_Path, so_UserName(so.o_Last("user")));
  // Read-only: a reader's logon writes nothing.
  const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Last("password")));
  po->v_Open(CT_TranslationMemory::si_LevelReadOnlyFile, &o_Password);
  if (const int i = sn_ReportError(o_Path))
    return i;
  const st_TMSetup& so_Setup = *po->pcso_GetSetup();
  // Tells only whether a slot is filled; the password itself is not printed.
  const auto o_Slot = [](const char* qcc) { return qcc[0] ? "set" : "none"; };
  std::printf("TM: %s\n", o_Path.c_str());
  std::printf("Name: %s\nCopyright: %s\nDescription: %s\n", so_Setup.ac_Name, so_Setup.ac_Copyright,
              so_Setup.ac_Description);
  std::printf("Source language: %s, font %s\n",
              so_LanguageText(so_Setup.so_Source.n_Primary, so_Setup.so_Source.n_Sub).c_str(),
              so_Utf8(so_Setup.so_Source.au_Font).c_str());
  std::printf("Target languages: %u\n", so_Setup.n_Targets);
  // The count comes from the stored setup, so the second condition keeps the index inside the
  // array whatever was stored. Targets count from 0 here and in i_GetCurrentTarget, but are
  // printed from 1.
  for (unsigned n = 0; n < so_Setup.n_Targets && n < st_TMSetup::sn_MaxTargets; ++n)
    std::printf("  %u: %s, font %s%s\n", n + 1,
                so_LanguageText(so_Setup.aso_Targets[n].n_Primary, so_Setup.aso_Targets[n].n_Sub).c_str(),
                so_Utf8(so_Setup.aso_Targets[n].au_Font).c_str(),
                static_cast<int>(n) == po->i_GetCurrentTarget() ? " (current)" : "");
  std::printf("Fixed target font: %s; font numbers: source %u, target %u\n", so_Setup.n_FixedTargetFont ? "yes" : "no",
              so_Setup.n_SourceFont, so_Setup.n_TargetFont);
  std::printf("Creator: %s\nCreated: %s\n", so_Utf8(so_Setup.au_Creator).c_str(),
              so_TimeText(so_Setup.n_CreationTime, "unknown").c_str());
  // The rows the fuzzy index had at its last rebuild; what it holds now is
  // shown with the TU count below.
  if (so_Setup.n_ReorganisationTime == 0)
    std::printf("Last reorganisation: never\n");
  else
    std::printf("Last reorganisation: %s (the fuzzy index then had %s)\n",
                so_TimeText(so_Setup.n_ReorganisationTime, "").c_str(),
                so_Counted(so_Setup.n_ReorganisationRows, "row").c_str());
  std::printf("Useable until: %s\n", so_TimeText(so_Setup.n_UseableUntil, "no limit").c_str());
  std::printf("Passwords: superuser %s, exclusive %s, read-only %s, read-write %s; project passwords %u\n",
              o_Slot(so_Setup.ac_SuperuserPassword), o_Slot(so_Setup.ac_ExclusivePassword),
              o_Slot(so_Setup.ac_ReadOnlyPassword), o_Slot(so_Setup.ac_ReadWritePassword),
              po->pco_GetProjectPasswords()->n_GetCount());
  std::printf("System fields: 0x%X; placeables: 0x%X\n", so_Setup.n_SystemFields, so_Setup.n_Placeables);
  const unsigned n_TUs = po->n_GetTUCount();
  if (const int i = sn_ReportError(o_Path))
    return i;
  if (po->b_IsIndexDamaged())
    std::printf("Translation units: %u; fuzzy index damaged: %s\n"
                "Fuzzy index: fuzzy lookups and every change are refused until `qlx-tm check %s` rebuilds it\n",
                n_TUs, so_Utf8(po->o_GetIndexDamage()).c_str(), o_Path.c_str());
  else
  {
    std::printf("Translation units: %u; fuzzy-index rows: %u\n", n_TUs, po->n_GetRows());
    // One read of the table file: a row that fails its check is named here
    // before a lookup meets it.
    const unsigned n_BadRow = po->n_FindDamagedRowRecord();
    // Separates a scan that failed from one that found a bad row; 0 with no error means that no
    // row failed.
    if (const int i = sn_ReportError(o_Path))
      return i;
    if (n_BadRow != 0)
      std::printf("Fuzzy index: row %u of the table file (.mtf) is damaged; fuzzy lookups that meet it are refused "
                  "until `qlx-tm check %s` rebuilds the index\n",
                  n_BadRow, o_Path.c_str());
    else if (!po->b_HasRowChecks())
      std::printf("Fuzzy index: table file without row checks (older format; the next rebuild adds them)\n");
  }
  if (const std::string o_Identity = so_IdentityDamage(po.get(), o_Path); !o_Identity.empty())
    std::printf("Identity index: %s\n", o_Identity.c_str());
  // A damaged index is not asked how far it is behind; 0 skips the message below.
  const unsigned n_Behind = po->b_IsIndexDamaged() ? 0 : po->n_GetRowsBehind();
  if (const int i = sn_ReportError(o_Path))
    return i;
  if (n_Behind != 0)
    std::printf("Fuzzy index: %s behind the data file (fuzzy lookups miss them until the next write-level "
                "open brings the index up to date)\n",
                so_Counted(n_Behind, "unit").c_str());
  std::printf("Text fields: %s\n", so_List(po->pco_GetTextFieldNames()).c_str());
  std::printf("Attributes: %u\n", po->pco_GetAttributeNames()->n_GetCount());
  for (unsigned a = 1; a <= po->pco_GetAttributeNames()->n_GetCount(); ++a)
  {
    const CT_StringOrdinalMap* pcco_Values = po->pcco_GetValueMap(a);
    // An attribute without a value map reads the same as one whose map is empty.
    std::printf("  %u: %s: %s\n", a, so_Utf8(po->pco_GetAttributeNames()->pcco_Get(a)).c_str(),
                pcco_Values ? so_List(pcco_Values).c_str() : "none");
  }
  std::printf("Users: %u\n", po->pco_GetUsers()->n_GetCount());
  for (unsigned u = 1; u <= po->pco_GetUsers()->n_GetCount(); ++u)
  {
    CT_UString o_Name;
    unsigned n_Saved = 0, n_Stamp = 0;
    po->v_GetUserInfo(&o_Name, &n_Saved, &n_Stamp, u);
    // A stamp of 0 means logged off; otherwise it is the logon time. The temporary strings live
    // until printf returns, so their c_str() pointers hold.
    std::printf("  %u %s: last saved %s; %s%s\n", u, so_Utf8(o_Name.o_GetText()).c_str(),
                so_TimeText(n_Saved, "never").c_str(), n_Stamp ? "logged on since " : "logged off",
                n_Stamp ? so_TimeText(n_Stamp, "").c_str() : "");
  }
  // The resources present: the fixed numbers and the numbered families.
  std::string o_Resources;
  // Reads a resource in full to learn its size. An error counts as not present and is cleared, so
  // that it neither spoils the next probe nor reaches the final sn_ReportError.
  const auto v_Probe = [&](unsigned n_Resource) {
    CT_Buffer o_Bytes;
    po->pco_GetDataFile()->vv_GetResource(n_Resource, &o_Bytes);
    if (so_Errors.b_IsPending())
      return so_Errors.v_ClearError();
    // The longest text, with eight hex digits and a ten-digit size, takes 30 characters and the
    // closing zero.
    char ac[40];
    // Fixed numbers appear in decimal and family numbers in hex, where the base stays visible:
    // user 2 is 0x60002.
    std::snprintf(ac, sizeof ac, n_Resource < 0x100 ? " %u (%u bytes)" : " 0x%X (%u bytes)", n_Resource,
                  o_Bytes.n_GetSize());
    o_Resources += ac;
  };
  for (unsigned n = 1; n <= 14; ++n)
    v_Probe(n);
  for (unsigned a = 1; a <= so_Setup.n_Attributes; ++a)
    v_Probe(0x40000 + a);
  for (unsigned u = 1; u <= po->pco_GetUsers()->n_GetCount(); ++u)
    v_Probe(0x60000 + u);
  std::printf("Resources:%s\n", o_Resources.c_str());
  po->vv_Close();
  return sn_ReportError(o_Path);
}
}  // namespace tm_tool
