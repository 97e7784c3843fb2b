// The text parser: items built from tokens, strings and their code pages,
// \u with its fallback and its values out of range, the verbatim list-level
// text, errors, and real documents read whole.
#include "Foundation/Text/tests/RtfParseFixture.h"
#include "Foundation/Text/tests/RtfReadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

using namespace rtf_read_test;

namespace
{
using RTFParseTextTest = RTFParseFixture;

unsigned h(const char* qccz_Word)
{
  return CT_RTF_Control::sh_GetControl(qccz_Word);
}

// A header whose font table holds fonts of the given numbers and character
// sets.
std::unique_ptr<CT_RTF_Header> po_Header(std::initializer_list<std::pair<int, int>> ao_Fonts, int i_ANSICPG = 1)
{
  auto po = std::make_unique<CT_RTF_Header>();
  po->v_SetANSICPG(i_ANSICPG);
  po->v_TakeFontTable(new CT_RTF_FontTable);
  for (const auto& [i_Number, i_CharacterSet] : ao_Fonts)
  {
    auto* pco = new CT_RTF_Font;
    pco->v_SetNumber(i_Number);
    pco->v_SetCharacterSet(i_CharacterSet);
    po->pco_GetFontTable()->v_AtTakeFont(0, pco);
  }
  return po;
}

std::string o_Read(const std::filesystem::path& o_Path)
{
  std::ifstream o_In(o_Path, std::ios::binary);
  std::ostringstream o;
  o << o_In.rdbuf();
  return o.str();
}

// The first control item value of a word anywhere in the text's top level.
bool b_FindValue(const CT_RTF_Text& o_Text, unsigned h_Control, int* pi_Value)
{
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
    if (const auto* pcco =
          static_cast<const CT_RTF_ControlItem*>(o_Text.pco_AtGetItem(n)->vpv_IsA(CT_RTF_ControlItem::spcco_GetType())))
      if (pcco->pco_GetControls()->n_GetItem(h_Control, pi_Value))
        return true;
  return false;
}

// A document's header as the header reader will fill it: \ansicpg, \deff,
// \deflang and the fonts of \fonttbl, each built from its entry.
std::unique_ptr<CT_RTF_Header> po_ReadHeader(const CT_RTF_Text& o_Document)
{
  auto po = std::make_unique<CT_RTF_Header>();
  const CT_RTF_Group* pcco_Rtf = o_Document.pco_GetGroup(1, -1, {h("rtf")});
  if (!pcco_Rtf)
    return po;
  const CT_RTF_Text& o_Top = *pcco_Rtf->pcco_GetContent();
  int i = 0;
  if (b_FindValue(o_Top, h("ansicpg"), &i))
    po->v_SetANSICPG(i);
  if (b_FindValue(o_Top, h("deff"), &i))
    po->v_SetDEFF(i);
  if (b_FindValue(o_Top, h("deflang"), &i))
    po->v_SetDEFLANG(i);
  po->v_TakeFontTable(new CT_RTF_FontTable);
  if (const CT_RTF_Group* pcco_Fonts = o_Top.pco_GetGroup(1, -1, {h("fonttbl")}))
    for (unsigned n = 1; n <= pcco_Fonts->pcco_GetContent()->n_GetItems(); ++n)
      if (const auto* pcco_Entry = static_cast<const CT_RTF_Group*>(
            pcco_Fonts->pcco_GetContent()->pco_AtGetItem(n)->vpv_IsA(CT_RTF_Group::spcco_GetType())))
      {
        auto* pco_Font = new CT_RTF_Font;
        pco_Font->v_Set(pcco_Entry->pcco_GetContent());
        po->pco_GetFontTable()->v_AtTakeFont(0, pco_Font);
      }
  return po;
}

// The characters of a document's body: header tables, pictures, shape
// properties and \* groups (but a text box's \shpinst) left out; \par,
// \line and \row a line break, tabs a tab, \cell a "|".
void v_Extract(const CT_RTF_Text& o_Text, std::u16string* po_Out)
{
  static const unsigned sah_Skipped[] = {h("fonttbl"), h("colortbl"), h("stylesheet"), h("info"), h("pict"), h("sp")};
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    if (const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
    {
      const unsigned h_Control = pcco_Group->h_GetControl();
      if (std::find(std::begin(sah_Skipped), std::end(sah_Skipped), h_Control) != std::end(sah_Skipped) ||
          (pcco_Group->b_GetIgnoreUnknown() && h_Control != h("shpinst")))
        continue;
      v_Extract(*pcco_Group->pcco_GetContent(), po_Out);
    }
    else if (const auto* pcco_String =
               static_cast<const CT_RTF_StringItem*>(pcco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
      *po_Out += pcco_String->pco_GetString()->o_GetText();
    else if (const auto* pcco_Special =
               static_cast<const CT_RTF_SpecialItem*>(pcco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
    {
      const unsigned h_Control = pcco_Special->h_GetControl();
      if (h_Control == h("par") || h_Control == h("line"))
        *po_Out += u'\n';
      else if (h_Control == h("tab"))
        *po_Out += u'\t';
      else if (h_Control == h("cell"))
        *po_Out += u'|';
    }
    else if (const auto* pcco_Controls =
               static_cast<const CT_RTF_ControlItem*>(pcco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType())))
    {
      if (pcco_Controls->pco_GetControls()->n_GetItem(h("row"), static_cast<int*>(nullptr)))
        *po_Out += u'\n';
    }
  }
}

}  // namespace

TEST_F(RTFParseTextTest, ItemsOfSmallInputs)
{
  using namespace std::string_literals;
  const struct
  {
    std::string o_Rtf;
    const char* qccz_Items;
  } aso_Cases[] = {
    // Text runs: data, escapes and character codes make one string.
    {R"(ab\\cd\{x\}\'41)", R"("ab\cd{x}A")"},
    {R"(a\'00b)", R"("ab")"},
    {R"(\'00a)", R"("a")"},
    // A backslash before a byte above 0x7F is that byte, as \'hh.
    {"a\\\xe4"
     "b\\\xe4"s,
     "\"a\xC3\xA4"
     "b\xC3\xA4\""},
    // Other control characters are special items inside a run as at its
    // start (a written special item must not join the string before it).
    {R"(a\'01b)", R"("a" <'01> "b")"},
    // Words go into control items by scope; \f and \lang too.
    {R"(\pard\ql\b\fs20 x)", R"([p:\pard0 \ql0] [c:\b1 \fs20] "x")"},
    {R"(\fs24Hello)", R"([c:\fs24] "Hello")"},
    {R"(\af1\loch\hich\dbch x)", R"("x")"},
    // Groups: plain ones carry the brace; destinations their word.
    {R"({\b bold})", R"({: [c:\b1] "bold"})"},
    {R"({\*\unknownword data})", R"({\unknownword1 *: "data"})"},
    {R"({\field{\*\fldinst x}})", R"({FIELD \field: {\fldinst *: "x"}})"},
    // Specials: symbol words, inline destinations, codes below 32.
    {R"(a\tab b\par)", R"("a" <Tab> "b" <ParagraphBreak>)"},
    {"a\tb", R"("a" <Tab> "b")"},
    {R"({\emspace}x)", R"(<EmSpace> "x")"},
    {R"(a\'09b)", R"("a" <Tab> "b")"},
    {R"(\'0d)", R"(<'0d>)"},
    // \u: the character, its fallback skipped.
    {R"(\u1055\'3f)", R"("П")"},
    {R"(a\u1055?b)", R"("aПb")"},
    {R"(\uc0\u12488)", R"("ト")"},
    {R"(\uc2\u1055\'3f\'3fx)", R"("Пx")"},
    {R"(\uc2\u1055?ab)", R"("Пb")"},
    {R"(\u-3913?)", "\"\xEF\x82\xB7\""},
    {R"(\u-10179?\u-8704?)", "\"\xF0\x9F\x98\x80\""},
    {R"(\u-32768?)", "\"\xE8\x80\x80\""},
    // Outside the signed 16-bit reading, 0 and the two non-characters:
    // U+FFFD, and the text goes on after it.
    {R"(a\u0?b)", "\"a\xEF\xBF\xBD"
                  "b\""},
    {R"(a\u65536?b)", "\"a\xEF\xBF\xBD"
                      "b\""},
    {R"(a\u131072?b)", "\"a\xEF\xBF\xBD"
                       "b\""},
    {R"(a\u2147483648?b)", "\"a\xEF\xBF\xBD"
                           "b\""},
    {R"(a\u-32769?b)", "\"a\xEF\xBF\xBD"
                       "b\""},
    {R"(a\u-2147483649?b)", "\"a\xEF\xBF\xBD"
                            "b\""},
    {R"(a\u-1?b)", "\"a\xEF\xBF\xBD"
                   "b\""},
    {R"(a\u-2?b)", "\"a\xEF\xBF\xBD"
                   "b\""},
    {R"(a\u65533?b\par c)", "\"a\xEF\xBF\xBD"
                            "b\" <ParagraphBreak> \"c\""},
    {R"({\uc2\u1055?}x)", R"({: "П"} "x")"},
    {R"({\uc2 a}\u1055xy)", R"({: "a"} "Пy")"},
    {R"(\u1055\b x)", R"("Пx")"},
    {R"(\u1055\'3f\b x)", R"("П" [c:\b1] "x")"},
    // The list-level text stays verbatim.
    {R"({\leveltext\leveltemplateid5\'02\'00.;}x)",
     R"({\leveltext: [?:\leveltemplateid5] <'02> <'00> <'2e> <'3b>} "x")"},
    {R"({\leveltext\uc0\u8226 ;})", R"({\leveltext: [?:\uc0 \u8226] <'3b>})"},
    // Braces in it open and close groups as anywhere.
    {R"({\leveltext\'01{\*\p{\p x}}{a}.})", R"({\leveltext: <'01> {\p1 *: {\p1: "x"}} {: <'61>} <'2e>})"},
    // A picture's \bin bytes come back as hex.
    {"{\\pict\\wmetafile8\\bin3 \x01\x7b\xff}"s, R"({PICT \pict: [?:\wmetafile8] "017bff"})"},
    // Errors: the scanner's refusal of a bad \bin.
    {"x{\\pict\\bin9 ab}"s, R"("x" {PICT \pict:} E60017)"},
  };
  for (const auto& so : aso_Cases)
    EXPECT_EQ(o_Parse(so.o_Rtf), so.qccz_Items) << so.o_Rtf;
}

TEST_F(RTFParseTextTest, TabCodeIsTheTabWord)
{
  // \'09 and \tab give the same item (the writer writes it back as \tab);
  // a tab character after a backslash stays a special of that code.
  const auto po_Code = po_ParseText("\\'09");
  const auto po_Word = po_ParseText("\\tab ");
  EXPECT_TRUE(po_Code->b_IsSimilar(po_Word.get(), CT_RTF_Text::es_CompareAll));
  EXPECT_FALSE(po_ParseText("\\\t")->b_IsSimilar(po_Word.get(), CT_RTF_Text::es_CompareAll));
}

TEST_F(RTFParseTextTest, WordsOfTodaysWritersAreRegistered)
{
  // Session ids leave no item; the other words land in the control item of
  // their scope.
  EXPECT_EQ(o_Parse(R"(\insrsid5977403\charrsid1 x\pararsid2\sectrsid3\tblrsid4\styrsid5\delrsid6)"), R"("x")");
  EXPECT_EQ(o_Parse(R"(\fcs0\langfe1033\langnp1033\langfenp1033\noproof\ulc2 x)"),
            R"([c:\fcs0 \langfe1033 \langnp1033 \langfenp1033 \noproof1 \ulc2] "x")");
  EXPECT_EQ(o_Parse(R"(\rin0\lin0\itap0\wrapdefault\tql\brdrnone\trpaddl108\clpadfl3 x)"),
            R"([p:\rin0 \lin0 \itap0 \wrapdefault0 \tql0 \brdrnone0 \trpaddl108 \clpadfl3] "x")");
  EXPECT_EQ(o_Parse(R"({\*\rsidtbl \rsid1913478}{\*\generator Writer;})"),
            R"({\rsidtbl *: [h:\rsid1913478]} {\generator *: "Writer;"})");

  // Every one of them: a control item of its scope, a group of its own
  // when it opens a destination, nothing for the session ids.
  const std::set<std::string> ao_Dropped = {"insrsid",  "charrsid", "delrsid", "pararsid",
                                            "sectrsid", "tblrsid",  "styrsid"};
  for (unsigned h_Word = CT_RTF_Control::sn_GetKnownControls() + 1;
       h_Word <= CT_RTF_Control::sn_GetRegisteredControls(); ++h_Word)
  {
    const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h_Word);
    const std::string o_Name = pcco->qccz_GetText();
    // The paragraph parser's words for the fonts of the scripts are read
    // as the two words they stand for.
    if (o_Name.find('\\') != std::string::npos)
      continue;
    if (pcco->eo_GetType() == CT_RTF_Control::es_TypeDestination)
    {
      EXPECT_EQ(o_Parse("{\\*\\" + o_Name + " x}"), "{\\" + o_Name + " *: \"x\"}");
      continue;
    }
    const std::string o_Items = o_Parse("\\" + o_Name + "7 x");
    if (ao_Dropped.contains(o_Name))
      EXPECT_EQ(o_Items, "\"x\"");
    else
      EXPECT_EQ(o_Items, std::string("[") + static_cast<char>(pcco->eo_GetScope()) + ":\\" + o_Name + "7] \"x\"");
  }

  // They follow the known words, and a reset keeps them.
  const unsigned h_Fcs = h("fcs");
  EXPECT_GT(h_Fcs, CT_RTF_Control::sn_GetKnownControls());
  EXPECT_LE(h_Fcs, CT_RTF_Control::sn_GetRegisteredControls());
  CT_RTF_Control::sv_ResetRunTimeWords();
  EXPECT_EQ(h("fcs"), h_Fcs);
  EXPECT_EQ(CT_RTF_Control::spcco_GetControl(h_Fcs)->eo_GetScope(), CT_RTF_Control::es_ScopeCharacter);
}

TEST_F(RTFParseTextTest, StringsSplitByChunksMergeIntoOne)
{
  EXPECT_EQ(o_Parse(R"(abc\\def\'41ghi)", nullptr, false, 2), R"("abc\defAghi")");
}

// A string of hundreds of kilobytes reads as a short one does, in a page
// of one byte per character (decoded as it comes) and in a double-byte page
// (whose pairs must not be cut), and so do the strings after it: the
// document of many pieces reads as that of one piece with the others'
// characters before it.
TEST_F(RTFParseTextTest, LongStringsReadWhole)
{
  const auto po_Fonts = po_Header({{0, 0}, {2, 128}});
  const struct
  {
    const char* qccz_Font;
    const char* qccz_Piece;
    const char16_t* qcuz_Piece;
  } aso_Cases[] = {
    {R"(\f0 )", R"(ab \'e9\u8364?)", u"ab \u00e9\u20ac"},
    {R"(\f2 )", R"(\'93\'fax)", u"\u65e5x"},
    {R"(\f2 )", "y\\'93\\'fa", u"y\u65e5"},
  };
  const auto o_Chars = [&](const char* qccz_Font, const char* qccz_Piece, unsigned n_Pieces) {
    std::string o_Rtf = qccz_Font;
    for (unsigned k = 0; k < n_Pieces; ++k)
      o_Rtf += qccz_Piece;
    o_Rtf += R"(\par \f0 tail\par \f2 \'93\'fa)";
    const auto po_Text = po_ParseText(o_Rtf, po_Fonts.get());
    std::u16string o;
    v_Extract(*po_Text, &o);
    return o;
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Piece);
    const std::u16string o_One = o_Chars(so.qccz_Font, so.qccz_Piece, 1);
    ASSERT_TRUE(o_One.starts_with(so.qcuz_Piece));
    std::u16string o_Expected;
    for (unsigned k = 1; k < 40000; ++k)
      o_Expected += so.qcuz_Piece;
    o_Expected += o_One;
    const std::u16string o_Long = o_Chars(so.qccz_Font, so.qccz_Piece, 40000);
    EXPECT_TRUE(o_Long == o_Expected) << o_Long.size() << " characters, " << o_Expected.size() << " expected";
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
}

TEST_F(RTFParseTextTest, CodePageOfTheCurrentFont)
{
  const auto po_Latin = po_Header({{0, 0}, {1, 204}, {2, 128}});
  const struct
  {
    const char* qccz_Rtf;
    bool b_LanguageCodePage;
    const char* qccz_Text;
  } aso_Cases[] = {
    // A document decodes in the font's page, whatever the language.
    {R"(\f0\lang1049 abc \'e9 def)", false, "abc é def"},
    // Stored segment text: a 1252 string under Russian reads as 1251.
    {R"(\f0\lang1049 abc \'e9 def)", true, "abc й def"},
    {R"(\f1 \'e9)", false, "й"},
    {R"(\f2 \'93\'fa\'96\'7b)", false, "日本"},
    // An unknown font falls back to the system page.
    {R"(\f9 \'e9)", false, "é"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const std::string o_Rtf = so.qccz_Rtf;
    CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
    CT_RTF_Scanner o_Scanner;
    o_Scanner.v_SetInput(&o_Input);
    CT_RTF_ParseText o_Parser;
    o_Parser.v_Set(&o_Scanner, -1, po_Latin.get());
    o_Parser.v_SetLanguageCodePage(so.b_LanguageCodePage);
    CT_RTF_Text o_Text;
    ASSERT_TRUE(o_Parser.b_Parse(&o_Text)) << o_Rtf;
    std::u16string o_Chars;
    v_Extract(o_Text, &o_Chars);
    EXPECT_EQ(o_Utf8(o_Chars), so.qccz_Text) << o_Rtf;
    if (o_Rtf.starts_with("\\f0"))
    {
      // The string item records the font's page either way.
      const auto* pcco = static_cast<const CT_RTF_StringItem*>(o_Text.pco_InGetItem(-1));
      EXPECT_EQ(pcco->i_GetCodePage(), 1252);
      EXPECT_EQ(pcco->i_GetLanguage(), 1049);
    }
  }
  // Without fonts, the document's \ansicpg.
  EXPECT_EQ(o_Parse(R"(\'e9)", po_Header({}, 1251).get()), R"("й")");
}

TEST_F(RTFParseTextTest, ClosingsBelowTheParserLevel)
{
  // A closing that leaves the parser's level is handed back, no error.
  const std::string o_Rtf = "{a}b";
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  ASSERT_NE(o_Scanner.pcso_GetNextToken(), nullptr);
  CT_RTF_ParseText o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, nullptr);
  CT_RTF_Text o_Text;
  EXPECT_TRUE(o_Parser.b_Parse(&o_Text));
  EXPECT_EQ(o_Describe(o_Text), R"("a")");
  const CT_RTF_Scanner::st_Token* pcso = o_Scanner.pcso_GetNextToken();
  ASSERT_NE(pcso, nullptr);
  EXPECT_EQ(pcso->eo_Kind, CT_RTF_Scanner::es_GroupClosing);

  // A parser set below the scanner's level meets a closing while its text
  // is the root: 60001.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_MemoryInput o_Again(o_Rtf.data(), o_Rtf.size());
  o_Scanner.v_SetInput(&o_Again);
  ASSERT_NE(o_Scanner.pcso_GetNextToken(), nullptr);
  o_Parser.v_Set(&o_Scanner, 0, nullptr);
  CT_RTF_Text o_Second;
  EXPECT_FALSE(o_Parser.b_Parse(&o_Second));
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 60001u);
  EXPECT_EQ(o_Describe(o_Second), R"("a")");
  CT_ErrorManager::spco_ErrorManager->v_ClearError();

  // Without a text the parser reads to the end of its level.
  EXPECT_EQ(o_Parse("}x"), "");
}

TEST_F(RTFParseTextTest, DeepNestingIsRefusedNotOverflowed)
{
  const auto o_Nested = [](int n) {
    return std::string(static_cast<size_t>(n), '{') + "x" + std::string(static_cast<size_t>(n), '}');
  };
  // 256 levels parse, copy, compare and print.
  const std::string o_Deepest = o_Nested(CT_RTF_Scanner::sn_MaxLevel);
  const auto po_Text = po_ParseText(o_Deepest);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  std::unique_ptr<CT_RTF_Text> po_Copy(po_Text->pco_Copy());
  EXPECT_TRUE(po_Copy->b_IsSimilar(po_Text.get(), CT_RTF_Text::es_CompareAll));
  po_Copy->v_Print(0);

  // One more, and a long run of openings: the error, and what was built is
  // freed with the text.
  for (const std::string& o_Rtf : {o_Nested(CT_RTF_Scanner::sn_MaxLevel + 1), std::string(1000000, '{')})
  {
    const auto po = po_ParseText(o_Rtf, nullptr, 4096);
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 60001u);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
}

TEST_F(RTFParseTextTest, DocumentsComeInWhole)
{
  unsigned n_Documents = 0;
  for (const auto& o : std::filesystem::directory_iterator(QUELIX_TEXT_TEST_DATA "/documents"))
  {
    if (o.path().extension() != ".rtf")
      continue;
    ++n_Documents;
    const std::string o_Rtf = o_Read(o.path());
    std::filesystem::path o_Expected = o.path();
    o_Expected.replace_extension(".txt");
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const auto po_First = po_ParseText(o_Rtf);
    const std::unique_ptr<CT_RTF_Header> po_Header = po_ReadHeader(*po_First);
    ASSERT_GT(po_Header->pco_GetFontTable()->n_GetFonts(), 0u) << o.path();
    for (size_t n_Chunk : {0, 1, 4096})
    {
      const auto po_Text = po_ParseText(o_Rtf, po_Header.get(), n_Chunk);
      ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending()) << o.path();
      ASSERT_TRUE(po_Text->b_IsValid());
      std::u16string o_Chars;
      v_Extract(*po_Text, &o_Chars);
      EXPECT_EQ(o_Utf8(o_Chars), o_Read(o_Expected)) << o.path() << " chunk " << n_Chunk;
    }
  }
  EXPECT_GE(n_Documents, 4u);
}
