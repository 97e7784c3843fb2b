// The frame of qlx-tm shared by its commands: the command table entry,
// argument helpers and the report of the pending error.
#pragma once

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
// A command: its name, its usage line and its function, which gets the
// arguments after the name and returns the exit status.
struct st_Command
{
  const char* qccz_Name;
  const char* qccz_Usage;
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
struct st_Arguments;
// import TM FILE of an exchange format (TmExchangeCommands.cpp): the
// parsed arguments and the format's command-line name; -1 for a name the
// tool does not know.
int sn_ImportExchange(const st_Arguments& so, const std::string& o_Format);

// The positional arguments and the options ("--name value", repeatable).
struct st_Arguments
{
  std::vector<std::string> ao_Positional;
  std::multimap<std::string, std::string> o_Options;
  std::string o_Last(const std::string& o_Name) const
  {
    const auto it = o_Options.equal_range(o_Name);
    return it.first == it.second ? std::string() : std::prev(it.second)->second;
  }
};
// Splits the arguments; false for an option not in the list or without
// its value.
bool sb_Parse(const std::vector<std::string>& ao, const std::vector<std::string>& ao_Known, st_Arguments* pso);

// Writes "qlx-tm: <what>: <error text> (<code>)" for the pending error to
// standard error, clears it and returns 2; 0 when none is pending.
int sn_ReportError(std::string_view o_What);
// Text of any string as UTF-8.
std::string so_Utf8(const CT_String* pcco_Text);
std::string so_Utf8(std::u16string_view o_Text);
// The user name: the --user option, else $USER, else empty (the TM's
// anonymous user).
std::u16string so_UserName(const std::string& o_Option);
// A TM object for the file set named by the path (no extension needed).
std::unique_ptr<CT_TranslationMemory> spo_NewTM(const std::string& o_Path, const std::u16string& o_User);
}  // namespace tm_tool
