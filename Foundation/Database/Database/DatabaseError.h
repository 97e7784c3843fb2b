// CT_DatabaseError: the message texts of the database library's error codes
// (the 31000 and 32000 blocks, and the file-cache codes 22, 32 and 4402).
//
// Every text is a format with exactly one %s, the file the error concerns,
// and begins with the tag word "Database:" and a blank. Code that fails sets
// the sticky error with a code and this text formatted with its file:
//   o_Errors.v_SetError(n, CT_DatabaseError::sqcuz_GetErrorMessage(n, 0), path);
// Callers that pass a held text on under a code of their own (the lock wait,
// the undo of a failed add) drop the tag with so_DropTag, so the user reads
// the sentence without it.
//
// The table is constant data: every member is thread-safe and never fails.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Text/Format.h"

#include <cstdint>
#include <string>
#include <string_view>

class QLX_DATABASE_API CT_DatabaseError
{
public:
  static constexpr unsigned sn_LockFailed = 31001;
  static constexpr unsigned sn_ReleaseFailed = 31002;
  static constexpr unsigned sn_Damaged = 31005;
  // A rebuild committed whose files are not all in place: the next open
  // of the set puts them there (the cause follows the text).
  static constexpr unsigned sn_SwitchPending = 31010;
  // Hits of a find made before another program replaced the set's files
  // (a rebuild numbers the records anew): the search is to be made again.
  static constexpr unsigned sn_HitsStale = 31011;
  static constexpr unsigned sn_NotRecordFile = 31050;
  static constexpr unsigned sn_NoRecord = 31051;

  // The tag word every text of the table begins with, blank included.
  static constexpr std::u16string_view so_Tag = u"Database: ";

  // The format of a code, or null for a code without one (and for 0). The
  // second argument does not change the result; callers pass 0.
  static const char16_t* sqcuz_GetErrorMessage(unsigned n_Code, unsigned n_Unused);

  // The code's text formatted with the file's path (an empty text when the
  // code has none).
  static std::u16string so_Format(unsigned n_Code, std::u16string_view o_Path);

  // The text without its first word when that word is the tag; any other
  // text (another layer's, an empty one) comes back whole.
  static std::u16string_view so_DropTag(std::u16string_view o_Text);
};

// The pending error taken aside while clean-up steps run (which may fail in
// turn), then put back as the one pending error: the caller sees the
// failure that started the clean-up. Code and text are kept; the locations
// are not.
class QLX_DATABASE_API CT_SavedError
{
public:
  // Takes the pending error (none: restores nothing) and clears it.
  CT_SavedError();
  // Clears whatever is pending and sets the saved error again; with
  // b_DropTag its text loses the tag word (so_DropTag), as a text passed on
  // under another layer's name.
  void v_Restore(bool b_DropTag = false) const;

private:
  uint32_t m_n_Code = 0;
  std::u16string m_o_Text;
  bool m_b_Saved = false;
};
