// The plain-text view: special characters, groups with and without their
// IDs and contents, and ranges.
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Foundation/Text/tests/ParagraphFixture.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

namespace
{
std::string o_Plain(std::string_view o_Rtf, unsigned n_From, unsigned n_To, int b_Groups, int b_Contents)
{
  CT_RTF_Text o_Text;
  o_Read(o_Rtf, &o_Text);
  CT_UString o_Out(u"stale");
  CT_RTF_Text2Plain().v_Emit(&o_Text, n_From, n_To, &o_Out, b_Groups, b_Contents);
  return o_Utf8(o_Out.o_GetText());
}

TEST(RTFText2PlainTest, ItemsGroupsAndRanges)
{
  struct st_Case
  {
    const char* qccz_Rtf;
    unsigned n_From, n_To;
    int b_Groups, b_Contents;
    const char* qccz_Plain;
  };
  const st_Case aso[] = {
    // Items after the paragraph item (2 on); the quotes straight.
    {"Hello\\tab\\rdblquote", 2, 0, 0, 0, "Hello\t\""},
    {"\\lquote a\\rquote\\ldblquote\\emdash\\endash\\bullet\\~\\_\\line", 2, 0, 0, 0, "'a'\"—–• - "},
    // The paragraph break shows as a pilcrow; an optional hyphen as nothing.
    {"hy\\-phen\\par", 2, 0, 0, 0, "hyphen\u00B6"},
    {"{\\emspace}{\\enspace}|", 2, 0, 0, 0, "     |"},
    // Groups: nothing while their flag is off.
    {"a{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}b", 2, 0, 0, 0, "ab"},
    {"a{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}b", 2, 0, 1, 0, "a{HYPERLINK link}b"},
    {"a{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}b", 2, 0, 1, 1, "a{PAGE}b"},
    {"a{\\*\\bkmkstart x}b", 2, 0, 1, 0, "a{BKMKSTART}b"},
    // Contents: a note's body, an index entry's levels, a contents entry.
    {"a\\chftn{\\footnote \\chftn  body}b", 2, 0, 1, 0, "a{FN}b"},
    {"a\\chftn{\\footnote \\chftn  body}b", 2, 0, 1, 1, "a{FN body}b"},
    {"a{\\xe {one\\:two}}b", 2, 0, 1, 1, "a{XE one:two}b"},
    {"a{\\tc {Heading}}b", 2, 0, 1, 1, "a{TC Heading}b"},
    // Ranges: to 0 runs to the end; from after to gives nothing.
    {"a\\tab b", 3, 3, 0, 0, "\t"},
    {"a\\tab b", 3, 2, 0, 0, ""},
  };
  for (const st_Case& so : aso)
    EXPECT_EQ(o_Plain(so.qccz_Rtf, so.n_From, so.n_To, so.b_Groups, so.b_Contents), so.qccz_Plain) << so.qccz_Rtf;
}
}  // namespace
