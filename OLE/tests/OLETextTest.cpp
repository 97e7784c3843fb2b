// Client text to the RTF bytes of a code page and stored segments back:
// escapes of plain text, \uN for characters the page lacks, and the
// characters given back from \uN.
#include "OLE/OLEText.h"

#include "Platform/Basis/Files/WinFile.h"

#include <gtest/gtest.h>

TEST(OLEText, ClientTextToRtfBytes)
{
  struct st_Case
  {
    const char* qccz_Text;
    uint32_t n_CodePage;
    bool b_Escape;
    const char* qccz_Bytes;
  };
  const st_Case aso_Cases[] = {
    {"abc", 1252, true, "abc"},
    {"a {b} c", 1252, true, "a \\{b\\} c"},
    {"C:\\temp", 1252, true, "C:\\\\temp"},
    {"{\\b bold}", 1252, false, "{\\b bold}"},  // RTF passes
    {"Grüße", 1252, true,
     "Gr\xFC\xDF"
     "e"},
    {"Łódź", 1252, false,
     "\\u321?\xF3"
     "d\\u378?"},  // the German page lacks Ł and ź
    {"Łódź", 1250, false,
     "\xA3\xF3"
     "d\x9F"},
    {"€ 5", 1252, true, "\x80 5"},
    {"😀", 1252, true, "\\u-10179?\\u-8704?"},
  };
  for (const st_Case& rso : aso_Cases)
  {
    const CT_CString o = so_ToRtfBytes(CT_WinFile::so_FromUtf8(rso.qccz_Text), rso.n_CodePage, rso.b_Escape);
    EXPECT_EQ(std::string(o.o_GetText()), rso.qccz_Bytes) << rso.qccz_Text;
  }
}

TEST(OLEText, StoredSegmentsGiveTheirCharactersBack)
{
  struct st_Case
  {
    const char* qccz_Stored;
    const char* qccz_Text;
  };
  const st_Case aso_Cases[] = {
    {"plain", "plain"},
    {"Gr\xFC\xDF"
     "e",
     "Grüße"},
    {"\\u321?\xF3"
     "d\\u378?",
     "Łódź"},
    {"\\u321\\'3f next", "Ł next"},  // a hex fallback
    {"\\u-10179?\\u-8704?", "😀"},
    {"a \\{b\\} c \\\\u12", "a \\{b\\} c \\\\u12"},  // escapes stay; an escaped backslash is no \u
    {"{\\ul under}", "{\\ul under}"},
    {"\\u65", "A"},  // no fallback at the end
  };
  for (const st_Case& rso : aso_Cases)
    EXPECT_EQ(CT_WinFile::so_ToUtf8(so_FromStored(rso.qccz_Stored, 1252)), rso.qccz_Text) << rso.qccz_Stored;
  EXPECT_EQ(so_FromStored(nullptr, 1252), u"");
}
