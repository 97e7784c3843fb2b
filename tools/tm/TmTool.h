// The frame of qlx-tm shared by its commands: the command table entry,
// argument helpers, the progress and lock-wait listener and the report of
// the pending error.
//
// Exit status of every command: 0 done; 1 refused or failed, with a
// message on standard error; 2 a wrong command line, with the usage.
#pragma once

#include "Platform/Basis/Core/Forum.h"

#include <chrono>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CT_String;
class CT_TranslationMemory;

namespace tm_tool
{
constexpr int si_Done = 0;
constexpr int si_Failed = 1;
constexpr int si_Usage = 2;

// A command: its name, its usage line, what it does and its options (shown
// by help), and its function, which gets the arguments after the name and
// returns the exit status (si_Usage prints the command's usage).
struct st_Command
{
  const char* qccz_Name;
  const char* qccz_Usage;
  const char* qccz_Help;
  int (*pf_Run)(const std::vector<std::string>& ao_Arguments);
};

int sn_Create(const std::vector<std::string>& ao_Arguments);
int sn_Info(const std::vector<std::string>& ao_Arguments);
int sn_Import(const std::vector<std::string>& ao_Arguments);
int sn_Lookup(const std::vector<std::string>& ao_Arguments);
int sn_Export(const std::vector<std::string>& ao_Arguments);
// check and salvage (TmRecoveryCommands.cpp).
int sn_Check(const std::vector<std::string>& ao_Arguments);
int sn_Salvage(const std::vector<std::string>& ao_Arguments);

// The positional arguments and the options ("--name value", repeatable;
// flags "--name" alone).
struct st_Arguments
{
  std::vector<std::string> ao_Positional;
  std::multimap<std::string, std::string> o_Options;
  std::string o_Last(const std::string& o_Name) const
  {
    const auto it = o_Options.equal_range(o_Name);
    return it.first == it.second ? std::string() : std::prev(it.second)->second;
  }
  bool b_Has(const std::string& o_Name) const { return o_Options.count(o_Name) != 0; }
};
// Splits the arguments: options take a value, flags none; "--" ends the
// options (what follows is positional, "-" is always positional). False,
// with the reason on standard error, for an unknown option or one without
// its value.
bool sb_Parse(const std::vector<std::string>& ao, const std::vector<std::string>& ao_Options,
              const std::vector<std::string>& ao_Flags, st_Arguments* pso);
// The option's number, or n_Default when it is not given; false, with the
// reason on standard error, for text that is not a whole number from
// n_Least to n_Most.
bool sb_Number(const st_Arguments& so, const char* qccz_Name, unsigned n_Default, unsigned n_Least, unsigned n_Most,
               unsigned* pn);
// A language argument: a code from the language table ("de", "de-DE",
// "en-US", "ja"). False, with the accepted forms on standard error, for
// anything else (names such as "english" included).
bool sb_Language(const std::string& o_Code, unsigned* pn_Primary, unsigned* pn_Sub);

// Writes "qlx-tm: <what>: <error text> (<code>)" for the pending error to
// standard error, clears it and returns si_Failed; si_Done when none is
// pending.
int sn_ReportError(std::string_view o_What);
// Whether the TM's word list was read in part (damaged entries skipped,
// their words lost to fuzzy lookups until check rebuilds the indexes).
bool sb_WordListWorn(const CT_TranslationMemory* pcco_TM);
// After a lookup: on a worn word list, a warning on standard error that
// fuzzy hits may be missing and how to mend it; the answer stands.
void sv_WarnIfWordListWorn(const CT_TranslationMemory* pcco_TM);
// On a damaged identity index, what it costs and how to mend it (one
// sentence without the program's prefix); empty when the index is sound.
std::string so_IdentityDamage(const CT_TranslationMemory* pcco_TM, const std::string& o_Path);
// Text of any string as UTF-8.
std::string so_Utf8(const CT_String* pcco_Text);
std::string so_Utf8(std::u16string_view o_Text);
// The user name: the --user option, else $USER, else empty (the TM's
// anonymous user).
std::u16string so_UserName(const std::string& o_Option);
// A TM object for the file set named by the path (no extension needed).
std::unique_ptr<CT_TranslationMemory> spo_NewTM(const std::string& o_Path, const std::u16string& o_User);
class CT_Watch;
// Opens the TM at the level with the --password and --user options; the
// watch (kept by the caller until the TM is gone) listens from the start.
// With b_PastDamage a damaged data file is read past its damage
// (CT_TranslationMemory::v_OpenPastDamage) instead of refused.
std::unique_ptr<CT_TranslationMemory> spo_Open(const st_Arguments& so, int i_Level, CT_Watch* pco_Watch,
                                               bool b_PastDamage = false);

// Listens to a TM: the progress of imports, exports and reorganisations as
// a line on standard error at most once a second (on a terminal, or
// everywhere with --progress), and one line when a lock is waited for.
class CT_Watch : public CT_Forum
{
public:
  explicit CT_Watch(bool b_Progress);
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;
  unsigned vn_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;
  // Ends a progress line left open.
  void v_EndLine();
  // Whether a lock was waited for (its time-out then gets its own message).
  bool b_Waited() const { return m_b_Waited; }

private:
  void v_Show(const std::string& o_Line, bool b_Always);
  bool m_b_Progress;
  bool m_b_Open = false;
  bool m_b_Waited = false;
  std::chrono::steady_clock::time_point m_o_Last{};
};
// Whether progress is shown: standard error is a terminal or --progress.
bool sb_ShowProgress(const st_Arguments& so);
}  // namespace tm_tool
