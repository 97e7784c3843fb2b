// Reading and writing stemming-rule text files. Internal to the library.
//
// A rule file is UTF-16 with a byte-order mark (either order) or UTF-8 (with
// or without its mark); it is written as UTF-16LE with a mark. Read whole
// into memory. Failures set the system error (errno) with the location and
// return false.
#pragma once

class CT_UString;

bool sb_ReadRuleText(const char* qccz_Path, CT_UString* pco_Text);
bool sb_WriteRuleText(const char* qccz_Path, const CT_UString& o_Text);
