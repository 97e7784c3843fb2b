// The pieces the resource compilers share (qlx-rc-strings, qlx-rc): the
// quoted texts with their escapes (docs/formats/string-table.md), the fault
// that stops a compiler with a line and a message, and writing the generated
// source so that a failed run leaves no half-written file behind.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>

struct st_Fault
{
  size_t n_Line;
  std::string o_What;
};

// Reads the lines of a compiler's input: skips a byte-order mark, CR before
// LF, blank lines and comments ("#" after optional blanks), checks that the
// first other line is qccz_Header, and calls fn(line, line number, column of
// its first non-blank) with every line after it.
void v_ForEachLine(std::istream& o_In, const char* qccz_Header,
                   const std::function<void(const std::string&, size_t, size_t)>& fn);

// Reads one quoted part starting at the '"' at o_Line[n_Pos], appends its
// characters to o_Text and answers the position after the closing quote.
// Throws st_Fault on an unknown escape, malformed UTF-8, a control character
// or a missing closing quote.
size_t n_ReadQuotedPart(const std::string& o_Line, size_t n_Pos, std::u32string& o_Text, size_t n_LineNo);

// Reads the quoted parts from n_Pos to the end of the line (blanks between
// them) into o_Text; at least one is needed.
void v_ReadQuoted(const std::string& o_Line, size_t n_Pos, std::u32string& o_Text, size_t n_LineNo);

// o_Text as the body of a C++ string literal (quotes and backslashes escaped).
std::string o_CppEscaped(const std::string& o_Text);

// Writes o_Code to the path through a temporary file and a rename; on
// failure names the path on standard error and answers 1, else 0.
int i_WriteGenerated(const std::string& o_Path, const std::string& o_Code);
