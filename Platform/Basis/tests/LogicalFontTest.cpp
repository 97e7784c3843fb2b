// Hired fonts measured by the fake backend: sharing and counting of hires,
// metrics and extents, script coverage, sample texts.
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

namespace
{
class LogicalFontTest : public testing::Test
{
protected:
  void SetUp() override
  {
    CT_FontManager::sv_FreeUnused();
    m_pco_Previous = CT_FontBackend::spco_SetBackend(&m_o_Fake);
  }
  void TearDown() override
  {
    for (CT_LogicalFont* pco : m_apco_Hired)
      CT_FontManager::sv_Fire(pco);
    CT_FontManager::sv_FreeUnused();
    CT_FontBackend::spco_SetBackend(m_pco_Previous);
  }
  CT_LogicalFont* pco_Hire(const char16_t* qcuz_Face, int i_Charset, unsigned n_Points, bool b_Bold = false)
  {
    CT_UString o_Face(qcuz_Face);
    CT_LogicalFont* pco = CT_FontManager::spco_Hire(&o_Face, i_Charset, n_Points, b_Bold, false, false, false);
    m_apco_Hired.push_back(pco);
    return pco;
  }

  CT_FakeFontBackend m_o_Fake;
  CT_FontBackend* m_pco_Previous = nullptr;
  std::vector<CT_LogicalFont*> m_apco_Hired;
};
}  // namespace

TEST_F(LogicalFontTest, HiresOfTheSameAttributesShareOneFontUntilFreed)
{
  size_t n_Kept = CT_FontManager::sn_GetKeptFontCount();
  CT_LogicalFont* pco_A = pco_Hire(u"Arial", 0, 10);
  CT_LogicalFont* pco_B = pco_Hire(u"ARIAL", 0, 10);
  CT_LogicalFont* pco_Bold = pco_Hire(u"Arial", 0, 10, true);
  CT_LogicalFont* pco_Cyr = pco_Hire(u"Arial", 204, 10);
  EXPECT_EQ(pco_A, pco_B);
  EXPECT_NE(pco_A, pco_Bold);
  EXPECT_NE(pco_A, pco_Cyr);
  EXPECT_EQ(CT_FontManager::sn_GetKeptFontCount(), n_Kept + 3);

  // One of two hires given back: the font stays; both given back: it is
  // kept until freed, and a hire meanwhile gets it again.
  CT_FontManager::sv_Fire(pco_A);
  CT_FontManager::sv_FreeUnused();
  EXPECT_EQ(CT_FontManager::sn_GetKeptFontCount(), n_Kept + 3);
  CT_FontManager::sv_Fire(pco_B);
  EXPECT_EQ(pco_Hire(u"arial", 0, 10), pco_A);
  CT_FontManager::sv_Fire(pco_A);
  CT_FontManager::sv_Fire(pco_Bold);
  CT_FontManager::sv_Fire(pco_Bold);  // more fires than hires change nothing
  CT_FontManager::sv_FreeUnused();
  EXPECT_EQ(CT_FontManager::sn_GetKeptFontCount(), n_Kept + 1);
  m_apco_Hired = {pco_Cyr};
}

TEST_F(LogicalFontTest, MetricsAndExtentsOfTheFakeBackend)
{
  // 8 points at 96 dpi is an 11-pixel em: ascent 9, descent 2; advances 5.
  CT_LogicalFont* pco = pco_Hire(u"Unknown face", 0, 8);
  EXPECT_EQ(pco->o_GetFamily(), u"DejaVu Sans");
  EXPECT_EQ(pco->n_GetAscent(), 9u);
  EXPECT_EQ(pco->n_GetDescent(), 2u);
  EXPECT_EQ(pco->n_GetHeight(), 11u);
  EXPECT_EQ(pco->n_GetPoints(), 8u);
  EXPECT_EQ(pco->n_GetWeight(), 400u);
  EXPECT_EQ(pco->n_GetTextExtent(u"Hello"), 25u);
  // A surrogate pair is one character.
  EXPECT_EQ(pco->n_GetTextExtent(u"a\U0001F600b"), 15u);

  m_o_Fake.v_SetAdvance(u'W', 12);
  CT_LogicalFont* pco_Bold = pco_Hire(u"Liberation Serif", 0, 15, true);  // em 20
  EXPECT_EQ(pco_Bold->o_GetFamily(), u"Liberation Serif");
  EXPECT_EQ(pco_Bold->n_GetWeight(), 700u);
  EXPECT_EQ(pco_Bold->n_GetTextExtent(u"Wi"), 25u + 11u);

  // A size no page can hold (a damaged document's \fs) is the largest size.
  for (unsigned n_Points : {1639u, 555555562u, 0xFFFFFFFFu})
    EXPECT_EQ(pco_Hire(u"Arial", 0, n_Points)->n_GetHeight(), pco_Hire(u"Arial", 0, 1638)->n_GetHeight()) << n_Points;

  // 8-bit text is decoded in the code page of the font's character set.
  CT_LogicalFont* pco_Cyr = pco_Hire(u"Arial", 204, 8);
  EXPECT_EQ(pco_Cyr->i_GetCodePage(), 1251);
  EXPECT_EQ(pco_Cyr->n_GetTextExtent("\xC4\xE0", 2), 10u);
}

TEST_F(LogicalFontTest, LocaleSupportFollowsTheFamilysCoverage)
{
  CT_LogicalFont* pco = pco_Hire(u"DejaVu Sans", 0, 10);
  const struct
  {
    unsigned n_Locale;
    bool b_Before, b_After;  // before and after CJK coverage is added
  } aso_Cases[] = {
    {0x0409, true, true},   {0x0419, true, true},   {0x0408, true, true},    // English, Russian, Greek
    {0x0411, false, true},  {0x0804, false, true},  {0x0412, false, false},  // Japanese, Chinese, Korean
    {0x0439, false, false}, {0x040D, false, false},                          // Hindi, Hebrew
  };
  for (const auto& so : aso_Cases)
    EXPECT_EQ(pco->b_IsLocaleSupported(so.n_Locale), so.b_Before) << std::hex << so.n_Locale;
  m_o_Fake.v_SetCoverage(0x3040, 0x9FFF, true);
  for (const auto& so : aso_Cases)
    EXPECT_EQ(pco->b_IsLocaleSupported(so.n_Locale), so.b_After) << std::hex << so.n_Locale;
}

TEST_F(LogicalFontTest, SystemDefaultFontAndSampleTexts)
{
  const CT_LogicalFont* pcco = CT_FontManager::spcco_GetSystemDefaultFont();
  EXPECT_EQ(pcco, CT_FontManager::spcco_GetSystemDefaultFont());
  EXPECT_EQ(pcco->rco_GetFace(), u"DejaVu Sans");
  EXPECT_EQ(pcco->n_GetHeight(), 11u);

  CT_UString o_Text;
  CT_FontManager::sv_GetFontSampleText(&o_Text, 0);
  EXPECT_EQ(o_Text, u"AaBbYyZz");
  CT_FontManager::sv_GetFontSampleText(&o_Text, 204);
  EXPECT_EQ(o_Text, u"AaBbБбФф");
  CT_FontManager::sv_GetFontSampleText(&o_Text, 99);
  EXPECT_EQ(o_Text, u"AaBbYyZz");
}
