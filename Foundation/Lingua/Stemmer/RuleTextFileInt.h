// Reading and writing stemming-rule text files. Internal to the library.
//
// A rule file is UTF-16 with a byte-order mark (either order) or UTF-8 (with
// or without its mark); it is written as UTF-16LE with a mark. A UTF-16
// text of an odd number of bytes is cut and refused (EILSEQ). Read whole
// into memory. Failures set the system error (errno) with the location and
// return false.
#pragma once

#include <string>

class CT_UString;

// The bytes of a regular file; a folder (EISDIR), a device or pipe (EINVAL)
// or a file over 2 GB (EFBIG) is refused, so a wrong name cannot make a
// read that never ends.
bool sb_ReadFileBytes(const char* qccz_Path, std::string* po_Bytes);
bool sb_ReadRuleText(const char* qccz_Path, CT_UString* pco_Text);
bool sb_WriteRuleText(const char* qccz_Path, const CT_UString& o_Text);
