// The written clipboard paragraphs in the word processor: each case of
// documents/clipboard is a paragraph the clipboard context wrote (<name>.rtf,
// checked against what it writes now), LibreOffice's flat text of it
// (<name>.fodt: the open form shows the source paragraph above the target
// paragraph, the closed form the unit inline) and the paragraph opened and
// saved by LibreOffice (<name>.lo.rtf), which must read back with the same
// units, numbers, match values and texts, a unit shown open found open and
// closed again. Where soffice is installed both LibreOffice steps are done
// again here; QUELIX_WRITE_CLIPBOARD_FIXTURES=1 rewrites <name>.rtf (then run
// make-clipboard.sh there for the LibreOffice files).
#include "Foundation/Text/tests/ClipboardContextFixture.h"
#include "Foundation/Text/tests/ClipboardDocuments.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Foundation/Text/tests/DocumentUnits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace clipboard_test;

namespace
{
const std::string so_Paragraph =
  "\\pard\\plain One. {\\v\\{0>}{\\v Hel\\_\\{\\}\\_lo.}{\\v <\\}90\\{>}Hallo.{\\v <0\\}} Two {\\v\\{0>}{\\v "
  "Good.}{\\v <\\}80\\{>}Gut.{\\v <0\\}} three.\\par";

struct st_Case
{
  const char* qccz_Name;
  std::string o_Paragraph;
  unsigned n_Source, n_Target;  // the colours of the close
  const char* qccz_Source;      // the unit's texts (the target upper-cased)
  const char* qccz_Target;
};

const st_Case aso_Cases[] = {
  {"tagged-closed", so_Paragraph, 0, 0, "Hello.", "HELLO."},
  {"tagged-open", so_Paragraph, 3, 4, "Hello.", "HELLO."},
  {"virgin-open", "\\pard\\plain One. Two thr\\_\\{\\}\\_ee. Four.\\par", 3, 4, "Two three.", "TWO THREE."},
};

std::string o_Written(const st_Case& so)
{
  CT_TestClipboardContext o;
  return so_Request(&o, so_Header + so.o_Paragraph + "}", false, so.n_Source, so.n_Target, v_TranslateUpper).o_Written;
}

// The TU segments of a written document, one line each.
std::string o_UnitLines(const std::string& o_Rtf)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
  const rtf_units::st_Units so_Units = rtf_units::so_Segment(&so.apo_Paragraphs);
  std::string o;
  if (so_Units.n_Error)
  {
    o += 'E';
    o += std::to_string(so_Units.n_Error);
    o += '\n';
  }
  for (const rtf_units::st_Segment& so_Segment : so_Units.aso_Segments)
    if (so_Segment.eo_Type == CT_RTF_CoarseSegment::es_Source || so_Segment.eo_Type == CT_RTF_CoarseSegment::es_Target)
      o += rtf_units::o_Line(so_Segment) + "\n";
  return o;
}

// The texts of the flat file's paragraphs (markup left out, hidden text
// kept), one a line.
std::string o_FlatParagraphs(const std::string& o_Fodt)
{
  std::string o;
  const size_t n_Body = o_Fodt.find("<office:text");
  for (size_t n = o_Fodt.find("<text:p", n_Body); n != std::string::npos; n = o_Fodt.find("<text:p", n + 1))
  {
    const size_t n_End = o_Fodt.find("</text:p>", n);
    const size_t n_Open = o_Fodt.find('>', n);
    if (n_End == std::string::npos || o_Fodt[n_Open - 1] == '/')
      continue;
    std::string o_Line;
    bool b_InTag = false;
    for (size_t m = n_Open + 1; m < n_End; ++m)
    {
      if (o_Fodt[m] == '<')
        b_InTag = true;
      else if (o_Fodt[m] == '>')
        b_InTag = false;
      else if (!b_InTag)
        o_Line += o_Fodt[m];
    }
    for (const auto& [qccz_Entity, qccz_Character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
      for (size_t m = o_Line.find(qccz_Entity); m != std::string::npos; m = o_Line.find(qccz_Entity, m + 1))
        o_Line.replace(m, std::string(qccz_Entity).size(), qccz_Character);
    o += o_Line + "\n";
  }
  return o;
}

// Checks a paragraph saved by LibreOffice against the one written: the same
// units (closed form); read through the context the unit at the cursor has the same
// texts, and closing it gives the same units as closing the original.
void v_CheckResaved(const st_Case& so_Case, const std::string& o_Original, const std::string& o_Resaved)
{
  // Paragraph by paragraph only a closed form holds whole units.
  if (so_Case.n_Source == 0)
  {
    EXPECT_EQ(o_UnitLines(o_Resaved), o_UnitLines(o_Original));
  }
  for (const std::string* po : {&o_Original, &o_Resaved})
  {
    CT_TestClipboardContext o;
    const st_Result so = so_Request(&o, *po, false, 0, 0);
    EXPECT_EQ(so.n_Error, 0u);
    EXPECT_EQ(so.o_Source, so_Case.qccz_Source);
    EXPECT_EQ(so.o_Target, so_Case.qccz_Target);
    // Closed now: no box is left.
    EXPECT_EQ(so.o_Written.find("\\box"), std::string::npos);
    EXPECT_EQ(so.o_Written.find("\\v1"), std::string::npos);
  }
}

void v_CheckFlat(const st_Case& so_Case, const std::string& o_Fodt)
{
  const std::string o = o_FlatParagraphs(o_Fodt);
  if (so_Case.n_Source != 0)
  {
    const size_t n_Source = o.find(std::string(so_Case.qccz_Source) + "\n");
    const size_t n_Target = o.find(std::string(so_Case.qccz_Target) + "\n");
    // Open: the source's paragraph, then the target's.
    ASSERT_NE(n_Source, std::string::npos) << o;
    ASSERT_NE(n_Target, std::string::npos) << o;
    EXPECT_LT(n_Source, n_Target) << o;
  }
  else
  {
    // Closed: one paragraph holds the unit inline with its markers (and
    // the cursor mark, U+2011 { } U+2011, at the target's start).
    const std::string o_Unit =
      "{0>" + std::string(so_Case.qccz_Source) + "<}90{>\u2011{}\u2011" + so_Case.qccz_Target + "<0}";
    EXPECT_NE(o.find(o_Unit), std::string::npos) << o;
    EXPECT_EQ(o.find('\n'), o.size() - 1) << o;
  }
}
}  // namespace

TEST(ClipboardLibreOfficeTest, CommittedFilesMatchTheWriterAndReadBack)
{
  const bool b_Write = std::getenv("QUELIX_WRITE_CLIPBOARD_FIXTURES") != nullptr;
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    const std::string o_Rtf = o_Written(so_Case);
    const std::filesystem::path o_Base = so_DocumentFolder / so_Case.qccz_Name;
    if (b_Write)
      std::ofstream(o_Base.string() + ".rtf", std::ios::binary) << o_Rtf;
    EXPECT_EQ(o_ReadFile(o_Base.string() + ".rtf"), o_Rtf);
    v_CheckFlat(so_Case, o_ReadFile(o_Base.string() + ".fodt"));
    v_CheckResaved(so_Case, o_Rtf, o_ReadFile(o_Base.string() + ".lo.rtf"));
  }
}

TEST(ClipboardLibreOfficeTest, LibreOfficeKeepsTheUnits)
{
  if (!b_HasSoffice())
    GTEST_SKIP() << "soffice is not installed";
  const std::filesystem::path o_Work = o_MakeWorkFolder("qlx-clipboard");
  std::string o_Files;
  for (const st_Case& so_Case : aso_Cases)
  {
    const std::filesystem::path o_Path = o_Work / (std::string(so_Case.qccz_Name) + ".rtf");
    std::ofstream(o_Path, std::ios::binary) << o_Written(so_Case);
    o_Files += ' ';
    o_Files += o_Path.string();
  }
  for (const std::string o_Format : {"rtf", "fodt"})
    ASSERT_TRUE(b_Convert(o_Work, o_Format, o_Files));
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    const std::string o_Name = so_Case.qccz_Name;
    v_CheckFlat(so_Case, o_ReadFile(o_Work / "out" / (o_Name + ".fodt")));
    v_CheckResaved(so_Case, o_ReadFile(o_Work / (o_Name + ".rtf")), o_ReadFile(o_Work / "out" / (o_Name + ".rtf")));
  }
  std::filesystem::remove_all(o_Work);
}
