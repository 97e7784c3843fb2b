// Gettext text for tests and benchmarks: the committed extract of catalogs
// (data/gettext-corpus.README.md: one message a line, "<language> TAB
// <text escaped as in a C string>"), and the catalogs installed on the
// machine, read through msgunfmt.
#pragma once

#include "Platform/Basis/Strings/String.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// The text of a C-escaped string (\n, \t, octal and the other escapes);
// an unknown escape gives the character itself.
inline std::string so_Unescape(std::string_view o)
{
  std::string o_Out;
  for (size_t n = 0; n < o.size(); ++n)
  {
    if (o[n] != '\\' || n + 1 == o.size())
    {
      o_Out += o[n];
      continue;
    }
    const char c = o[++n];
    switch (c)
    {
    case 'n':
      o_Out += '\n';
      break;
    case 't':
      o_Out += '\t';
      break;
    case 'r':
      o_Out += '\r';
      break;
    case 'a':
      o_Out += '\a';
      break;
    case 'b':
      o_Out += '\b';
      break;
    case 'f':
      o_Out += '\f';
      break;
    case 'v':
      o_Out += '\v';
      break;
    default:
      if (c >= '0' && c <= '7')
      {
        int i_Value = 0;
        size_t n_Digits = 0;
        for (; n_Digits < 3 && n < o.size() && o[n] >= '0' && o[n] <= '7'; ++n_Digits, ++n)
          i_Value = i_Value * 8 + (o[n] - '0');
        --n;
        o_Out += static_cast<char>(i_Value);
      }
      else
        o_Out += c;
    }
  }
  return o_Out;
}

// The messages of the extract at o_Path (those of one language when
// o_Language is given, e.g. "de"), or none when it cannot be read.
inline std::vector<std::u16string> sao_ReadGettextExtract(const std::string& o_Path, std::string_view o_Language = {})
{
  std::ifstream o_File(o_Path);
  std::vector<std::u16string> ao_Texts;
  for (std::string o_Line; std::getline(o_File, o_Line);)
  {
    const size_t n_Tab = o_Line.find('\t');
    if (n_Tab != std::string::npos && (o_Language.empty() || std::string_view(o_Line).substr(0, n_Tab) == o_Language))
      ao_Texts.emplace_back(CT_UString(so_Unescape(std::string_view(o_Line).substr(n_Tab + 1)), 65001).o_GetText());
  }
  return ao_Texts;
}

// Which messages of a catalog sb_ReadGettextCatalog appends.
enum et_CatalogPart
{
  ek_AllMessages,   // msgid, msgid_plural and msgstr
  ek_Originals,     // msgid and msgid_plural (the English sources)
  ek_Translations,  // msgstr
};

// Messages of an installed catalog, through msgunfmt (package gettext); the
// catalog header is left out. False when msgunfmt cannot read the file.
inline bool sb_ReadGettextCatalog(const std::filesystem::path& o_Path, std::vector<std::u16string>* pao_Texts,
                                  et_CatalogPart eo_Part = ek_AllMessages)
{
  const std::string o_Command = "msgunfmt --no-wrap '" + o_Path.string() + "' 2>/dev/null";
  std::FILE* po_Pipe = popen(o_Command.c_str(), "r");
  if (!po_Pipe)
    return false;
  std::string o_Po;
  char ac[65536];
  for (size_t n; (n = std::fread(ac, 1, sizeof ac, po_Pipe)) > 0;)
    o_Po.append(ac, n);
  if (pclose(po_Pipe) != 0)
    return false;
  std::string o_Current;
  bool b_Message = false;
  bool b_Original = false;
  bool b_Header = false;  // the last msgid was empty: its msgstr is the header
  auto v_Flush = [&]() {
    if (b_Original)
      b_Header = o_Current.empty();
    else if (b_Message && b_Header)
      b_Message = false;
    if (b_Message && !o_Current.empty())
      pao_Texts->emplace_back(CT_UString(o_Current, 65001).o_GetText());
    o_Current.clear();
    b_Message = false;
  };
  size_t n_Start = 0;
  while (n_Start < o_Po.size())
  {
    size_t n_End = o_Po.find('\n', n_Start);
    if (n_End == std::string::npos)
      n_End = o_Po.size();
    const std::string_view o_Line(o_Po.data() + n_Start, n_End - n_Start);
    n_Start = n_End + 1;
    const size_t n_Quote = o_Line.find('"');
    if (o_Line.empty() || o_Line[0] == '#' || n_Quote == std::string_view::npos || o_Line.back() != '"')
      continue;
    const std::string_view o_Body = o_Line.substr(n_Quote + 1, o_Line.size() - n_Quote - 2);
    if (n_Quote != 0)
    {
      v_Flush();
      b_Original = o_Line.starts_with("msgid");
      const bool b_Translation = o_Line.starts_with("msgstr");
      b_Message = eo_Part == ek_AllMessages ? b_Original || b_Translation
                                            : (eo_Part == ek_Originals ? b_Original : b_Translation);
    }
    o_Current += so_Unescape(o_Body);
  }
  v_Flush();
  return true;
}

// The installed catalogs the tests read, by name: those of the base system
// and of the build's own tools, so that what else a machine has installed
// cannot change what a test sees. The paths of those of a locale folder
// name ("ja", "zh_CN") that are installed, in the order of the names.
inline std::vector<std::filesystem::path> sao_PinnedCatalogs(const char* qccz_Locale)
{
  static constexpr const char* saqccz_Names[] = {
    "apt",           "bash",   "binutils", "coreutils", "diffutils", "dpkg", "findutils",     "gettext-runtime",
    "gettext-tools", "glib20", "gnupg2",   "grep",      "gtk20",     "ld",   "libapt-pkg6.0", "libc",
    "make",          "sed",    "shadow",   "systemd",   "tar",       "wget",
  };
  std::vector<std::filesystem::path> ao;
  for (const char* qccz_Name : saqccz_Names)
  {
    const std::filesystem::path o_Path =
      std::filesystem::path("/usr/share/locale") / qccz_Locale / "LC_MESSAGES" / (std::string(qccz_Name) + ".mo");
    std::error_code o_Error;
    if (std::filesystem::is_regular_file(o_Path, o_Error))
      ao.push_back(o_Path);
  }
  return ao;
}

// Reads the pinned catalogs of a locale folder name installed under
// /usr/share/locale; returns the number of catalogs read.
inline size_t sn_ReadInstalledCatalogs(const char* qccz_Locale, std::vector<std::u16string>* pao_Texts,
                                       et_CatalogPart eo_Part = ek_AllMessages)
{
  size_t n_Catalogs = 0;
  for (const std::filesystem::path& o_Path : sao_PinnedCatalogs(qccz_Locale))
    if (sb_ReadGettextCatalog(o_Path, pao_Texts, eo_Part))
      ++n_Catalogs;
  return n_Catalogs;
}
