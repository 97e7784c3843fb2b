// The decoding of a markup document's bytes to UTF-16, shared by the
// markup readers.
//
// Order of decision:
//   1. a byte-order mark (UTF-8, UTF-16 either order);
//   2. the encoding the document declares: an XML declaration's encoding,
//      else the first "charset=" of the prescan (HTML's meta charset, direct
//      or in an http-equiv content). The prescan covers the first 1024
//      bytes and, when the document has a head, the whole head: a writer
//      that turns characters of the title into references can push the
//      declaration past byte 1024, and the page must still read as written;
//   3. the settings' document page (XML without a declaration: UTF-8).
// A declared page the system does not support reads in the settings'
// fallback page. A malformed sequence becomes U+FFFD, as a lone surrogate
// of UTF-16 does.
//
// Costs: one pass over the bytes. No state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CT_Convert_ReaderSettings;

struct st_Convert_DecodedDocument
{
  std::u16string o_Text;
  int32_t i_CodePage = -1;  // the Windows page read, or -1 (si_Unicode) for UTF-8 and UTF-16
  bool b_Unicode = true;    // the document was UTF-8 or UTF-16
};

// Decodes o_Bytes into pso (which it overwrites). b_XML: the document is XML.
void sv_Convert_DecodeDocument(std::string_view o_Bytes, const CT_Convert_ReaderSettings& ro_Settings, bool b_XML,
                               st_Convert_DecodedDocument* pso);
