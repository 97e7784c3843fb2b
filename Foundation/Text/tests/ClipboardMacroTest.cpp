// The word processor's road end to end: a stand-in for its macro
// (WordProcessorStandIn.h) translates a LibreOffice document
// (documents/clipboard/macro-source.lo.rtf) sentence by sentence through
// the clipboard context. Afterwards each sentence is a unit whose target is
// its source upper-cased, and LibreOffice's flat text of the document
// (macro-translated.fodt against macro-source.fodt), read with every unit
// taken back to its source, is what it was: text, notes and bookmarks (a
// bookmark may move to its paragraph's edge, out of the units). The
// translated document is committed (macro-translated.rtf, checked against
// what the stand-in makes now; QUELIX_WRITE_CLIPBOARD_FIXTURES=1 rewrites
// it) and its flat text redone where soffice is installed.
#include "Foundation/Text/tests/ClipboardContextFixture.h"
#include "Foundation/Text/tests/ClipboardDocuments.h"
#include "Foundation/Text/tests/DocumentUnits.h"
#include "Foundation/Text/tests/WordProcessorStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace
{
using clipboard_test::b_Convert;
using clipboard_test::b_HasSoffice;
using clipboard_test::o_MakeWorkFolder;
using clipboard_test::o_ReadFile;
using clipboard_test::so_DocumentFolder;

std::string o_Translate()
{
  word_processor::CT_StandIn o_StandIn(o_ReadFile(so_DocumentFolder / "macro-source.lo.rtf"));
  clipboard_test::CT_TestClipboardContext o_Context;
  o_Context.v_SetTextColors(0, 0, 0);
  EXPECT_EQ(o_StandIn.n_TranslateAll(&o_Context), 0u);
  return o_StandIn.o_Write();
}

// The flat file's body as text, a paragraph a line: a note as "{note:"
// its paragraphs "}", bookmarks listed at the end of their paragraph's line
// (their place may change), every unit "{0>source<}NN{>target<0}" as its
// source.
std::string o_FlatText(const std::string& o_Fodt)
{
  const size_t n_Begin = o_Fodt.find("<office:text");
  std::string o = o_Fodt.substr(n_Begin, o_Fodt.find("</office:text>") - n_Begin);
  auto v_Replace = [&o](const char* qccz_Pattern, const char* qccz_With) {
    o = std::regex_replace(o, std::regex(qccz_Pattern), qccz_With);
  };
  // The file's own line breaks and indentation between elements.
  v_Replace(">\n\\s*<", "><");
  v_Replace("<text:note-citation>[^<]*</text:note-citation>", "");
  v_Replace("<text:note [^>]*>", "{note:");
  v_Replace("</text:note>", "}");
  v_Replace("<text:bookmark(-start)? text:name=\"([^\"]*)\"/>", "\x01$2\x02");
  v_Replace("</text:p>", "\n");
  v_Replace("<[^>]*>", "");
  v_Replace("&lt;", "<");
  v_Replace("&gt;", ">");
  v_Replace("&amp;", "&");
  v_Replace("\\{0>([\\s\\S]*?)<\\}[0-9]+\\{>[\\s\\S]*?<0\\}", "$1");
  v_Replace("\\{[0-9]+>|<[0-9]+\\}", "");
  // Bookmark names to the end of their line, sorted.
  std::string o_Out;
  std::istringstream o_Lines(o);
  for (std::string o_Line; std::getline(o_Lines, o_Line);)
  {
    std::vector<std::string> ao_Names;
    for (size_t n = o_Line.find('\x01'); n != std::string::npos; n = o_Line.find('\x01'))
    {
      const size_t n_End = o_Line.find('\x02', n);
      ao_Names.push_back(o_Line.substr(n + 1, n_End - n - 1));
      o_Line.erase(n, n_End - n + 1);
    }
    std::sort(ao_Names.begin(), ao_Names.end());
    for (const std::string& o_Name : ao_Names)
      o_Line += " [" + o_Name + "]";
    o_Out += o_Line + "\n";
  }
  return o_Out;
}

// Each unit of the document: its source and whether the target is the
// source upper-cased.
std::string o_Units(const std::string& o_Rtf)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
  const rtf_units::st_Units so_Units = rtf_units::so_Segment(&so.apo_Paragraphs);
  EXPECT_EQ(so_Units.n_Error, 0u);
  std::string o;
  std::u16string o_Source;
  for (const rtf_units::st_Segment& so_Segment : so_Units.aso_Segments)
  {
    if (so_Segment.n_Number != 0)
      continue;
    if (so_Segment.eo_Type == CT_RTF_CoarseSegment::es_Source)
      o_Source = so_Segment.o_Text;
    else if (so_Segment.eo_Type == CT_RTF_CoarseSegment::es_Target)
    {
      std::u16string o_Upper = o_Source;
      for (char16_t& u : o_Upper)
        if (u >= u'a' && u <= u'z')
          u = static_cast<char16_t>(u - 32);
      o += rtf_units::o_Utf8(o_Source) +
           (so_Segment.o_Text == o_Upper ? "" : " (target " + rtf_units::o_Utf8(so_Segment.o_Text) + ")") + "\n";
    }
  }
  return o;
}

const char sacc_Units[] = "Intro:\n"
                          "the first sentence.\n"
                          "The second one has a note{FN} in it.\n"
                          "A title with a bookmark\n"
                          "Last paragraph.\n"
                          "Really the last.\n";
}  // namespace

TEST(ClipboardMacroTest, TranslatesTheDocumentSentenceBySentence)
{
  const std::string o_Translated = o_Translate();
  if (std::getenv("QUELIX_WRITE_CLIPBOARD_FIXTURES"))
    std::ofstream(so_DocumentFolder / "macro-translated.rtf", std::ios::binary) << o_Translated;
  EXPECT_EQ(o_ReadFile(so_DocumentFolder / "macro-translated.rtf"), o_Translated);
  EXPECT_EQ(o_Units(o_Translated), sacc_Units);
  // LibreOffice's flat text: everything but the units as it was.
  const std::string o_Before = o_FlatText(o_ReadFile(so_DocumentFolder / "macro-source.fodt"));
  EXPECT_NE(o_Before.find("{note:A note here."), std::string::npos) << o_Before;
  EXPECT_NE(o_Before.find("[intro]"), std::string::npos) << o_Before;
  EXPECT_EQ(o_FlatText(o_ReadFile(so_DocumentFolder / "macro-translated.fodt")), o_Before);
}

TEST(ClipboardMacroTest, LibreOfficeShowsEverythingElseUnchanged)
{
  if (!b_HasSoffice())
    GTEST_SKIP() << "soffice is not installed";
  const std::filesystem::path o_Work = o_MakeWorkFolder("qlx-macro");
  std::ofstream(o_Work / "macro-translated.rtf", std::ios::binary) << o_Translate();
  const std::string o_Input = (o_Work / "macro-translated.rtf").string();
  ASSERT_TRUE(b_Convert(o_Work, "fodt", " " + o_Input));
  EXPECT_EQ(o_FlatText(o_ReadFile(o_Work / "out" / "macro-translated.fodt")),
            o_FlatText(o_ReadFile(so_DocumentFolder / "macro-source.fodt")));
  std::filesystem::remove_all(o_Work);
}
