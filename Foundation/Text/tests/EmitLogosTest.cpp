// Machine-translation text: LGS tags around fields and groups, named by
// the blank before them; the link text of a hyperlink outside the tags;
// formatting only inside tags.
#include "Foundation/Text/RTF/Write/EmitLogos.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

TEST(RTFEmitLogosTest, WrapsFieldsAndGroupsInTags)
{
  const std::pair<const char*, std::string_view> aao[] = {
    // A field after a blank and not; the flag is cleared after it.
    {"Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}} of", "Page <LGS-INTR>{\\field {\\fldinst PAGE}}</LGS-INTR> of"},
    {"Page{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}x", "Page<LGS-INTL>{\\field {\\fldinst PAGE}}</LGS-INTL>x"},
    // A hyperlink: the link text between a closing and an opening tag.
    {"See {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt the site }}.",
     "See <LGS-INTR>{\\field {\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt </LGS-INTR>the site <LGS-INTR>}}</LGS-INTR>."},
    {"See{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt {\\b site}}}",
     "See<LGS-INTL>{\\field {\\*\\fldinst HYPERLINK \"u\"}{\\b {\\fldrslt </LGS-INTL>site<LGS-INTL>}}}</LGS-INTL>"},
    // A plain group keeps its word only; formatting only inside tags; a
    // pair's two tags carry one name.
    {"a {\\*\\bkmkstart x}{\\b b}", "a <LGS-INTR>{\\bkmkstart}</LGS-INTR>b"},
    {"{\\i a }{\\xe {\\b x}}", "a <LGS-INTR>{\\b {\\xe\\v x}}</LGS-INTR>"},
    // Special items as their display text, escaped where RTF needs it.
    {"a\\bullet\\tab b\\emdash ", "a\x95\\u9?b\x97"},
    {"x\\'7b\\'5c", "x\\{\\\\"},
  };
  for (const auto& [qccz_Rtf, o_Expected] : aao)
  {
    CT_RTF_Text o_Text;
    o_Read(qccz_Rtf, &o_Text);
    CT_MemoryOutput o_Out;
    CT_RTF_EmitLogos(o_Out, &o_Text, 1, o_Text.n_GetItems());
    EXPECT_EQ(o_Out.o_GetBytes(), o_Expected) << qccz_Rtf << "\n" << o_Formatted(o_Text);
  }
}
