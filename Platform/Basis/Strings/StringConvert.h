// Conversions between 8-bit text in a code page and UTF-16, for the string
// classes and their callers.
//
// The page rules are CodePage.h's: 0 is the system ANSI page; an unsupported
// page fails with error 87 pending and leaves the output unchanged; bad
// input never fails (U+FFFD or the page's default character). Lengths are
// code units; -1 means up to the terminator. Cost is linear in the text.
// Thread-safe: no state.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

class CT_CString;
class CT_UString;
struct st_TextView;

class QLX_BASIS_API CT_StringConvert
{
public:
  // Sets *pco_Out to i_Length bytes of qcc_Text decoded with n_CodePage.
  // Returns the length of the result in UTF-16 units; -1 on failure.
  static int si_MultiToWide(uint32_t n_CodePage, const char* qcc_Text, int i_Length, CT_UString* pco_Out);
  // Sets *pco_Out to i_Length units of qcu_Text encoded in n_CodePage, which
  // becomes its page. Returns the length in bytes; -1 on failure.
  static int si_WideToMulti(uint32_t n_CodePage, const char16_t* qcu_Text, int i_Length, CT_CString* pco_Out);

  // The units of a string view in UTF-16: o_Out views the text itself when it
  // is UTF-16, else o_Store holding it decoded from its page.
  static bool sb_GetWide(const st_TextView& o_Text, std::u16string& o_Store, std::u16string_view& o_Out);
  // The units of a string view as bytes of n_CodePage: 8-bit text as it is
  // when b_Raw is set or its page is n_CodePage (after resolving 0 and 1),
  // else converted through UTF-16 into o_Store. *pb_UsedDefault (when given)
  // tells whether a character had no mapping in the page.
  static bool sb_GetBytes(const st_TextView& o_Text, uint32_t n_CodePage, bool b_Raw, std::string& o_Store,
                          std::string_view& o_Out, bool* pb_UsedDefault = nullptr);
  // A set of characters (o_Set) in the width of o_Own: UTF-16 into o_Wide for
  // a UTF-16 string, bytes of its page into o_Bytes for an 8-bit one (an
  // 8-bit set as it is; characters without a form in the page are dropped,
  // as they cannot occur in it). False on failure.
  static bool sb_GetSet(const st_TextView& o_Own, const st_TextView& o_Set, std::string& o_Bytes,
                        std::u16string& o_Wide);
};
