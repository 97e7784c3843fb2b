// Double-byte quoting of 8-bit RTF text, for the writers: every double-byte
// character whose trail byte is '\', '{' or '}' becomes the two escapes
// "\'ll\'tt" (lower-case hex), so that a reader does not take the trail byte
// for RTF syntax. Lead bytes are those of the string's own code page; a
// single-byte page leaves the string as it is; other double-byte characters
// are stepped over as pairs, and a lead byte at the end ends the walk.
// CT_TextActors::sv_QuoteConflictingDBCSChars (TextActors.h) is this for the
// callers above the writers. Pure on its argument; nothing fails.
#pragma once

class CT_CString;

void v_QuoteConflictingDBCSChars(CT_CString* pco_String);
