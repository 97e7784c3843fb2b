// Shared by the shell's tests: a private settings folder per test, and the
// registry store's values read back from its text file.
#pragma once

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <map>
#include <string>
#include <utility>

// Every test gets an empty registry store of its own and the US English
// user locale.
class ShellSettingsFolder : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    CT_Registry::sv_SetConfigFolder(m_o_Folder.c_str());
    m_n_Locale = CT_LocaleInfo::sn_GetUserDefaultLCID();
    CT_LocaleInfo::sb_SetUserDefaultLCID(0x0409);
  }
  void TearDown() override
  {
    CT_LocaleInfo::sb_SetUserDefaultLCID(m_n_Locale);
    CT_Registry::sv_SetConfigFolder("");
    FileTestFolder::TearDown();
  }

  // The profile's values as the store file writes them: ("Section", "Key")
  // to the data of the value line ("dword 5", "sz \"text\"").
  std::map<std::pair<std::string, std::string>, std::string> ao_StoredValues() const
  {
    std::map<std::pair<std::string, std::string>, std::string> ao_Values;
    const std::string o_Prefix = "key \"HKEY_CURRENT_USER\" \"Software\" \"MORVEX\" \"Quelix\" \"";
    const std::string o_Text = o_StoreText();
    std::string o_Section;  // empty outside the profile's sections
    for (size_t n_Start = 0, n_End; n_Start < o_Text.size(); n_Start = n_End + 1)
    {
      n_End = o_Text.find('\n', n_Start);
      if (n_End == std::string::npos)
        n_End = o_Text.size();
      const std::string o_Line = o_Text.substr(n_Start, n_End - n_Start);
      if (o_Line.rfind("key ", 0) == 0)
      {
        const bool b_Profile = o_Line.rfind(o_Prefix, 0) == 0 && o_Line.back() == '"' &&
                               o_Line.find('"', o_Prefix.size()) == o_Line.size() - 1;
        o_Section = b_Profile ? o_Line.substr(o_Prefix.size(), o_Line.size() - o_Prefix.size() - 1) : "";
      }
      else if (!o_Section.empty() && o_Line.rfind("value \"", 0) == 0)
      {
        const size_t n_Quote = o_Line.find('"', 7);
        ao_Values[{o_Section, o_Line.substr(7, n_Quote - 7)}] = o_Line.substr(n_Quote + 2);
      }
    }
    return ao_Values;
  }

  // One value's data; empty when it is not stored.
  std::string o_StoredValue(const std::string& o_Section, const std::string& o_Key) const
  {
    const auto ao_Values = ao_StoredValues();
    const auto it = ao_Values.find({o_Section, o_Key});
    return it == ao_Values.end() ? std::string() : it->second;
  }

  std::string o_StoreText() const { return so_ReadFile(o_Path("registry.txt")); }

private:
  unsigned m_n_Locale = 0x0409;
};
