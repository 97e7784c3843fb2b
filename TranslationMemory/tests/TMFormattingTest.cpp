// The target formatting a TM makes from a source formatting, the record's
// paragraph formattings built on it, and the paragraph styles not to
// translate.
#include "TURecordTestSupport.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Locale/FontManager.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
unsigned sh(const char* qccz)
{
  return CT_RTF_Control::sh_GetControl(qccz);
}

// The value of the word, or -1 when the formatting lacks it.
int si_Value(const CT_RTF_Formatting* pcco, const char* qccz_Word)
{
  int i = 0;
  return pcco->pcco_GetControls()->n_GetItem(sh(qccz_Word), &i) ? i : -1;
}

void sv_AddFonts(CT_RTF_FontTable* pco_Table, std::initializer_list<std::pair<const char16_t*, int>> ao)
{
  for (const auto& [qcuz_Name, i_Number] : ao)
  {
    const CT_UString o_Name(qcuz_Name);
    CT_TextActors::spco_AddFont(pco_Table, &o_Name, 0)->v_SetNumber(i_Number);
  }
}
}  // namespace

TEST(TMTargetFormatting, Cases)
{
  enum et_Setup
  {
    es_Plain,
    es_Pair,         // Arial -> Tahoma on the Fonts page, Tahoma in the TM
    es_PairMissing,  // Arial -> Verdana, Verdana not in the TM
    es_Fixed,        // fixed target font (setup target font 2)
  };
  const struct
  {
    const char* qccz_Name;
    unsigned n_TargetPrimary, n_TargetSub;
    et_Setup eo_Setup;
    int i_Font;         // the source's \f, -1 none
    int i_Expected;     // the target's \f, -1 none
    int i_RightToLeft;  // the target's \rtlch, -1 none
    bool b_DocumentTable;
    int i_DocumentFont;  // the number of "Arial CE" in the document table, -1 none
  } aso_Cases[] = {
    {"Hebrew adds rtlch alone", 13, 1, es_Plain, -1, -1, 1, false, -1},
    {"font pair found", 7, 1, es_Pair, 5, 7, -1, false, -1},
    {"font pair missing falls to the fixed font", 7, 1, es_PairMissing, 5, 2, -1, false, -1},
    {"fixed font without a font", 7, 1, es_Fixed, -1, 2, -1, false, -1},
    {"same ANSI code page keeps the font", 7, 1, es_Plain, 5, 5, -1, false, -1},
    {"charset variant in the TM", 21, 1, es_Plain, 5, 9, -1, false, -1},
    {"charset variant into the document", 21, 1, es_Plain, 5, 4, -1, true, 4},
    {"unknown font is left", 21, 1, es_Plain, 77, 77, -1, true, -1},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    auto po_TM = spo_MakeTM();
    st_TMSetup* pso = po_TM->pso_GetSetup();
    pso->aso_Targets[0].n_Primary = so.n_TargetPrimary;
    pso->aso_Targets[0].n_Sub = so.n_TargetSub;
    sv_AddFonts(po_TM->pco_GetFontTable(), {{u"Arial", 5}, {u"Tahoma", 7}, {u"Arial CE", 9}});
    if (so.eo_Setup == es_Pair || so.eo_Setup == es_PairMissing)
    {
      po_TM->pco_GetSourceFonts()->v_Insert(u"Arial");
      po_TM->pco_GetTargetFonts()->v_Insert(so.eo_Setup == es_Pair ? u"Tahoma" : u"Verdana");
    }
    if (so.eo_Setup == es_PairMissing || so.eo_Setup == es_Fixed)
      pso->n_FixedTargetFont = 1;
    CT_RTF_Formatting o;
    o.n_TakeItem(sh("b"), 1, nullptr);
    if (so.i_Font >= 0)
      o.n_TakeItem(sh("f"), so.i_Font, nullptr);
    CT_RTF_FontTable o_Document;
    sv_AddFonts(&o_Document, {{u"Times New Roman", 3}});
    po_TM->v_MakeTargetFormatting(&o, so.b_DocumentTable ? &o_Document : nullptr);
    EXPECT_EQ(si_Value(&o, "f"), so.i_Expected);
    EXPECT_EQ(si_Value(&o, "rtlch"), so.i_RightToLeft);
    EXPECT_EQ(si_Value(&o, "b"), 1);
    const CT_RTF_Font* pcco_Added = o_Document.pco_GetFont(u"Arial CE");
    EXPECT_EQ(pcco_Added ? pcco_Added->i_GetNumber() : -1, so.i_DocumentFont);
    if (pcco_Added != nullptr)
    {
      EXPECT_EQ(pcco_Added->i_GetCharacterSet(), 238);
      EXPECT_EQ(pcco_Added->i_GetUse(), 1);
    }
  }
}

TEST(TMTargetFormatting, RecordFormattingsTakeNoSuperSubAndTheTargetIsAdapted)
{
  auto po_TM = spo_MakeTM();
  po_TM->pso_GetSetup()->aso_Targets[0].n_Primary = CT_Language::eo_Hebrew;
  CT_TURecord o_Record(po_TM.get());
  CT_RTF_Formatting o;
  o.n_TakeItem(sh("super"), 1, nullptr);
  o.n_TakeItem(sh("i"), 1, nullptr);
  o_Record.v_SetFormatting(&o);
  const CT_RTF_Formatting* pcco_Source = o_Record.pcco_GetSourceFormatting();
  const CT_RTF_Formatting* pcco_Target = o_Record.pcco_GetTargetFormatting();
  EXPECT_EQ(si_Value(pcco_Source, "super"), -1);
  EXPECT_EQ(si_Value(pcco_Source, "nosupersub"), 1);
  EXPECT_EQ(si_Value(pcco_Source, "rtlch"), -1);
  EXPECT_EQ(si_Value(pcco_Target, "i"), 1);
  EXPECT_EQ(si_Value(pcco_Target, "rtlch"), 1);
}

TEST(TMNonXlatableStyles, CaseBlindWholeNames)
{
  auto po_TM = spo_MakeTM();
  po_TM->pco_GetNonXlatableParagraphStyles()->v_Insert(u"Code");
  po_TM->pco_GetNonXlatableParagraphStyles()->v_Insert(u"\u00C4nderung");
  const struct
  {
    const char16_t* qcuz_Style;
    bool b_Expected;
  } aso_Cases[] = {
    {u"Code", true}, {u"CODE", true},    {u"code", true}, {u"\u00E4nderung", true},
    {u"Cod", false}, {u"Code 2", false}, {u"", false},
  };
  for (const auto& so : aso_Cases)
  {
    const CT_UString o(so.qcuz_Style);
    EXPECT_EQ(po_TM->b_IsNonXlatableStyle(&o), so.b_Expected) << std::u16string_view(so.qcuz_Style).size();
  }
}

// The display fonts of the panes and dialogs: the TM's font of the source
// or current target language in the language's character set, larger for
// Chinese, Japanese and Korean, the language's default face when the setup
// names none.
TEST(TMDisplayFonts, TheTMsFontOfEachLanguage)
{
  const struct
  {
    const char* qccz_Name;
    int i_Source;
    unsigned n_Primary, n_Sub;  // of the language asked for
    const char16_t* qcuz_Font;  // the setup's font of that language
    const char16_t* qcuz_Face;  // the face hired
    int i_Charset;
    unsigned n_Points;
  } aso_Cases[] = {
    {"English source", 1, CT_Language::eo_English, CT_Language::eo_EnglishUS, u"Arial", u"Arial", 0, 10},
    {"Japanese target", 0, CT_Language::eo_Japanese, 1, u"Noto Sans CJK JP", u"Noto Sans CJK JP", 128, 12},
    {"Russian target", 0, CT_Language::eo_Russian, 1, u"Times New Roman", u"Times New Roman", 204, 10},
    {"Greek source", 1, 8, 1, u"Arial", u"Arial", 161, 10},
    {"no font in the setup: the language's face", 0, CT_Language::eo_Korean, 1, u"", u"Noto Sans CJK KR", 129, 12},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    auto po_TM = spo_MakeTM();
    st_TMSetup* pso = po_TM->pso_GetSetup();
    st_TMLanguage& ro = so.i_Source != 0 ? pso->so_Source : pso->aso_Targets[0];
    ro.n_Primary = so.n_Primary;
    ro.n_Sub = so.n_Sub;
    std::fill(std::begin(ro.au_Font), std::end(ro.au_Font), u'\0');
    std::char_traits<char16_t>::copy(ro.au_Font, so.qcuz_Font, std::char_traits<char16_t>::length(so.qcuz_Font));
    const CT_LogicalFont* pcco_Font = po_TM->pco_HireFont(so.i_Source);
    ASSERT_NE(pcco_Font, nullptr);
    EXPECT_EQ(pcco_Font->rco_GetFace().o_GetText(), std::u16string_view(so.qcuz_Face));
    EXPECT_EQ(pcco_Font->n_GetPoints(), so.n_Points);
    EXPECT_EQ(pcco_Font->i_GetCharset(), so.i_Charset);
    CT_FontManager::sv_Fire(pcco_Font);
  }
}
