// The languages of a TM and their default fonts: adding and refusing
// targets, finding languages with any sub-language, selecting the current
// target, fonts chosen and cut.
#include "TURecordTestSupport.h"

namespace
{
std::u16string so_Font(const st_TMLanguage& so)
{
  return std::u16string(so.au_Font);
}

std::unique_ptr<CT_TranslationMemory> spo_NewTM()
{
  const CT_UString o_User(u"anna");
  auto po = std::make_unique<CT_TranslationMemory>(nullptr, &o_User);
  po->b_SetSourceLanguage(9, 28, nullptr);
  return po;
}
}  // namespace

class TMLanguages : public TURecordErrors
{
};

TEST_F(TMLanguages, AddingTargetsAndTheirFonts)
{
  auto po = spo_NewTM();
  const st_TMSetup* pcso = po->pcso_GetSetup();
  EXPECT_EQ(so_Font(pcso->so_Source), u"Arial");
  const CT_UString o_Times(u"Times New Roman");
  EXPECT_TRUE(po->b_AddTargetLanguage(7, 23, &o_Times, 1));
  EXPECT_EQ(so_Font(pcso->aso_Targets[0]), u"Times New Roman");
  EXPECT_EQ(pcso->n_FixedTargetFont, 0u);
  // The source language, or a target already there, is refused with the
  // refuse flag; (9, 0) stands for any English.
  EXPECT_FALSE(po->b_AddTargetLanguage(9, 0, nullptr, 1));
  EXPECT_FALSE(po->b_AddTargetLanguage(7, 23, nullptr, 1));
  EXPECT_TRUE(po->b_AddTargetLanguage(7, 23, nullptr, 0));
  // A Japanese target without a font gets the system font and fixes the
  // target font.
  EXPECT_TRUE(po->b_AddTargetLanguage(17, 1, nullptr, 1));
  EXPECT_EQ(so_Font(pcso->aso_Targets[2]), u"Noto Sans CJK JP");
  EXPECT_EQ(pcso->n_FixedTargetFont, 1u);
  // Names are cut to 31 characters.
  const CT_UString o_Long(u"An Extraordinarily Long Font Family Name");
  po->v_SetTargetFont(1, &o_Long);
  EXPECT_EQ(so_Font(pcso->aso_Targets[1]), u"An Extraordinarily Long Font Fa");
  EXPECT_EQ(po->n_SetTargetFontByLanguage(17, 1, &o_Times), 3u);
  EXPECT_EQ(so_Font(pcso->aso_Targets[2]), u"Times New Roman");
  EXPECT_EQ(po->n_SetTargetFontByLanguage(17, 0, &o_Times), 0u);
  // 16 targets at most.
  for (unsigned n = pcso->n_Targets; n < 16; ++n)
    EXPECT_TRUE(po->b_AddTargetLanguage(12, 59, nullptr, 0)) << n;
  EXPECT_FALSE(po->b_AddTargetLanguage(10, 1, nullptr, 0));
  EXPECT_EQ(pcso->n_Targets, 16u);
}

// A table of setups and queries: the answer and the sub-language written
// back.
TEST_F(TMLanguages, FindAndSelect)
{
  const struct
  {
    const char* qccz_Case;
    bool b_ClearTargets;  // the targets are cleared after they were added
    unsigned n_Primary, n_Sub;
    bool b_Found;        // b_FindLanguage
    unsigned n_Written;  // the sub-language written back when found
    bool b_Selected;     // b_SetCurrentTarget
    int i_Current;
  } aso[] = {
    {"any English finds the source", false, 9, 0, true, 28, false, 0},
    {"any German finds the target", false, 7, 2, true, 23, true, 0},
    {"exact German", false, 7, 23, true, 23, true, 0},
    {"German (Switzerland) is not there", false, 7, 30, false, 30, false, 0},
    {"any French finds the second target", false, 12, 1, true, 59, true, 1},
    {"cleared targets: only the source", true, 7, 0, false, 0, false, 0},
    {"cleared targets: a cleared entry is not selectable", true, 12, 59, false, 59, false, 0},
  };
  for (const auto& so : aso)
  {
    auto po = spo_NewTM();
    po->b_AddTargetLanguage(7, 23, nullptr, 1);
    po->b_AddTargetLanguage(12, 59, nullptr, 1);
    if (so.b_ClearTargets)
      po->v_ClearTargetLanguages();
    unsigned n_Sub = so.n_Sub;
    EXPECT_EQ(po->b_FindLanguage(so.n_Primary, &n_Sub), so.b_Found) << so.qccz_Case;
    EXPECT_EQ(n_Sub, so.n_Written) << so.qccz_Case;
    EXPECT_EQ(po->b_SetCurrentTarget(so.n_Primary, so.n_Sub), so.b_Selected) << so.qccz_Case;
    EXPECT_EQ(po->i_GetCurrentTarget(), so.i_Current) << so.qccz_Case;
    if (so.b_Selected)
    {
      ASSERT_NE(po->pcco_GetTargetTools(), nullptr) << so.qccz_Case;
      unsigned n_Target = 0;
      EXPECT_TRUE(po->b_IsTargetLanguage(so.n_Primary, &n_Target)) << so.qccz_Case;
      EXPECT_EQ(n_Target, so.n_Written) << so.qccz_Case;
    }
    EXPECT_EQ(sn_Error(), 0u) << so.qccz_Case;
  }
}

TEST_F(TMLanguages, DoubleByteLanguagesAndSourceFont)
{
  auto po = spo_NewTM();
  EXPECT_FALSE(po->b_IsSourceDBCS());
  po->b_SetSourceLanguage(4, 20, nullptr);
  EXPECT_EQ(so_Font(po->pcso_GetSetup()->so_Source), u"Noto Sans CJK SC");
  EXPECT_EQ(po->pcso_GetSetup()->n_FixedTargetFont, 1u);
  EXPECT_TRUE(po->b_IsSourceDBCS());
  po->b_AddTargetLanguage(18, 1, nullptr, 1);
  EXPECT_TRUE(po->b_IsTargetDBCS());
  const CT_UString o_Font(u"Batang");
  po->v_SetSourceFont(&o_Font);
  po->v_SetSourceFont(nullptr);
  EXPECT_EQ(so_Font(po->pcso_GetSetup()->so_Source), u"Batang");
}
