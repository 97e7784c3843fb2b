// Importing a TM-WIN file whose preamble numbers fonts and styles its own
// way: the units are stored in the TM's numbering, the fonts and styles the
// TM lacked are added once, and malformed preambles map nothing.
#include "TMXTestSupport.h"

#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"

#include <string>

namespace
{
// Cuts one segment line out of an exported file: from the first place the tag occurs up to, but
// not including, the next CR LF. A tag that does not occur gives an empty string, so the searches
// for text that must be there then fail. Without a CR LF the length is larger than the rest, and
// substr stops at the end of the text.
std::string so_Stored(const std::string& o_Export, const std::string& o_Tag)
{
  const size_t n = o_Export.find(o_Tag);
  return n == std::string::npos ? std::string() : o_Export.substr(n, o_Export.find("\r\n", n) - n);
}
}  // namespace

using TMWINPreamble = TMXFolder;

TEST_F(TMWINPreamble, ForeignNumbersAreStoredInTheTMsNumbering)
{
  auto po_TM = po_CreateTM("tm");
  const std::string o_Unit = "<TrU>\r\n<Seg L=en-US>Start {\\cs15\\f9\\lang1031 Quorvane} now\r\n"
                             "<Seg L=de-DE>Starten Sie {\\cs15\\f9 Quorvane} jetzt\r\n</TrU>\r\n";
  // Font 9 and character style 15 have a meaning only through this preamble; both segments of the
  // unit refer to them by these numbers.
  sv_WriteFile(o_Path("in.txt"), "<RTF Preamble>\r\n<FontTable>{\\fonttbl{\\f0 Arial;}{\\f9 Gill Sans;}}\r\n"
                                 "<StyleSheet>{\\stylesheet{\\s0 Normal;}{\\*\\cs15\\i Product;}}\r\n"
                                 "</RTF Preamble>\r\n" +
                                   o_Unit);
  EXPECT_EQ(an_Import(po_TM.get(), "in.txt", 1, 0, es_FormatTMWIN), (std::vector<uint64_t>{1, 0, 1, 0}));
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  // Looked up by name, since the number the TM gives the font is not known beforehand.
  const CT_RTF_Font* pcco_Font = po_TM->pco_GetFontTable()->pco_GetFont(u"Gill Sans");
  const CT_RTF_Style* pcco_Style = po_TM->pco_GetStyleSheet()->pco_GetStyle(u"Product");
  ASSERT_NE(pcco_Font, nullptr);
  ASSERT_NE(pcco_Style, nullptr);
  const std::string o_Font = "\\f" + std::to_string(pcco_Font->i_GetNumber());
  const std::string o_Style = "\\cs" + std::to_string(pcco_Style->i_GetNumber());
  // If the TM had happened to pick 9 or 15 itself, the loop below would demand and forbid the same
  // code, and the test could not tell mapped numbers from copied ones.
  ASSERT_NE(o_Font, "\\f9");
  ASSERT_NE(o_Style, "\\cs15");

  st_TMExchangeSettings o_Settings;
  o_Settings.i_Format = es_FormatTMWIN;
  o_Settings.o_File = CT_WinFile(o_Path("out.txt").c_str());
  po_TM->v_ExportFile(&o_Settings);
  ASSERT_FALSE(sb_Pending());
  const std::string o_Export = so_ReadFile(o_Path("out.txt"));
  for (const char* qccz_Tag : {"<Seg L=en-US>", "<Seg L=de-DE>"})
  {
    const std::string o = so_Stored(o_Export, qccz_Tag);
    EXPECT_NE(o.find(o_Font), std::string::npos) << o;
    EXPECT_NE(o.find(o_Style), std::string::npos) << o;
    EXPECT_EQ(o.find("\\f9"), std::string::npos) << o;
    EXPECT_EQ(o.find("\\cs15"), std::string::npos) << o;
    // Only the English input has a language code, \lang1031; it must not come out again.
    EXPECT_EQ(o.find("\\lang"), std::string::npos) << o;
    EXPECT_NE(o.find("Quorvane"), std::string::npos) << o;
  }

  // The same file again: the unit is the same TU, nothing more is added.
  const unsigned n_Fonts = po_TM->pco_GetFontTable()->n_GetFonts();
  // Both counts are taken after the first import, so they already include Gill Sans and Product.
  const unsigned n_Styles = po_TM->pco_GetStyleSheet()->n_GetStyles();
  // The third figure was 1 on the first import and is 0 now that the unit is known.
  EXPECT_EQ(an_Import(po_TM.get(), "in.txt", 1, 0, es_FormatTMWIN), (std::vector<uint64_t>{1, 0, 0, 0}));
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  EXPECT_EQ(po_TM->pco_GetFontTable()->n_GetFonts(), n_Fonts);
  EXPECT_EQ(po_TM->pco_GetStyleSheet()->n_GetStyles(), n_Styles);
}

// Preambles the reader cannot use leave the units' text as it comes.
TEST_F(TMWINPreamble, IncompletePreamblesMapNothing)
{
  const struct
  {
    const char* qccz_Name;
    std::string o_Preamble;
  } ao_Cases[] = {
    {"no end tag", "<RTF Preamble>\r\n<FontTable>{\\fonttbl{\\f9 Gill Sans;}}\r\n"},
    {"tag broken by a line end",
     "<RTF Preamble>\r\n<FontTable>{\\fonttbl{\\f9 Gill Sans;}}\r\n</RTF \r\nPreamble>\r\n"},
    {"no preamble", ""},
  };
  for (const auto& ro : ao_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    // The loop variable is a reference into the array, so the pointer difference is the case's
    // index: tm-0, tm-1, tm-2. With a TM of its own, no case finds the unit or a font left by an
    // earlier one.
    auto po_TM = po_CreateTM(std::string("tm-") + std::to_string(&ro - ao_Cases));
    sv_WriteFile(o_Path("in.txt"), ro.o_Preamble + "<TrU>\r\n<Seg L=en-US>Start {\\f9 Quorvane}\r\n"
                                                   "<Seg L=de-DE>Starten {\\f9 Quorvane}\r\n</TrU>\r\n");
    // The unit is still imported as a new one; only the preamble is lost.
    EXPECT_EQ(an_Import(po_TM.get(), "in.txt", 1, 0, es_FormatTMWIN), (std::vector<uint64_t>{1, 0, 1, 0}));
    EXPECT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_EQ(po_TM->pco_GetFontTable()->pco_GetFont(u"Gill Sans"), nullptr);
  }
}
