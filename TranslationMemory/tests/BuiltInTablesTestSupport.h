// The font table and style sheet a new TM starts from (the text actors'
// built-in tables), as the TM writes them into exchange files.
#pragma once

#include <string>
#include <utility>

// "{\fonttbl ...}" with a line break before each font.
inline std::string so_BuiltInFontTable()
{
  return "{\\fonttbl \r\n{\\f1 \\fmodern\\fprq1 \\fcharset0 Courier New;}\r\n"
         "{\\f2 \\fswiss\\fprq2 \\fcharset0 Arial;}}";
}

// "{\stylesheet ...}" in the own style notation (b_Own) or in RTF, with a
// line break before each style.
inline std::string so_BuiltInStyleSheet(bool b_Own)
{
  // The character styles after "Normal": name and formatting.
  static const std::pair<const char*, const char*> saso_Styles[] = {
    {"quelixMark", "\\v\\f1\\fs24\\sub\\cf12 "},
    {"quelixError", "\\cf4\\fs40\\f1 "},
    {"quelixPopup", "\\f1\\cf11\\lang1024 "},
    {"quelixJump", "\\f1\\cf10\\lang1024 "},
    {"quelixExternal", "\\f1\\cf15\\lang1024 "},
    {"quelixInternal", "\\f1\\cf6\\lang1024 "},
    {"quelixTerm", "\\cf2 "},
  };
  std::string o = b_Own ? "{\\stylesheet \r\n{\\St \\s0 {\\StN Normal}}" : "{\\stylesheet \r\n{\\s0 Normal;}";
  int i = 1;
  for (const auto& [pcz_Name, pcz_Formatting] : saso_Styles)
  {
    const std::string o_Number = "\\cs" + std::to_string(i++) + " ";
    o += b_Own ? "\r\n{\\St " + o_Number + "{\\StB " + pcz_Formatting + "}{\\StN " + pcz_Name + "}}"
               : "\r\n{" + o_Number + pcz_Formatting + pcz_Name + ";}";
  }
  return o + "}";
}

// The text with each carriage return as the character reference XML
// writers give it.
inline std::string so_WithCarriageReturnReferences(const std::string& o_Text)
{
  std::string o;
  for (char c : o_Text)
    o += c == '\r' ? std::string("&#xD;") : std::string(1, c);
  return o;
}
