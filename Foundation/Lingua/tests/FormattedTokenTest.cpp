/*
 * Checks how date and time tokens turn a surface and a value text into a format picture and a
 * value, and how tokens compare. The helpers build a token, set its type and then hand it the
 * value text with a locale; the tests read picture, validity and date or time back from it. Table
 * rows mark a value that must not be valid by a year of 0 or by ~0u seconds.
 */
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Platform/Basis/Locale/Language.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr unsigned sn_US = 0x0409, sn_Germany = 0x0407, sn_Spain = 0x0C0A;

template <class T>
std::unique_ptr<T> spo_Make(std::u16string_view o_Surface, std::u16string_view o_Value, unsigned n_Locale,
                            CT_Token::et_Type eo_Type)
{
  const CT_UString o_Text(o_Surface);
  std::unique_ptr<T> po_Token(new T(&o_Text, nullptr, nullptr));
  po_Token->v_SetType(eo_Type);
  const CT_UString o_ValueText(o_Value);
  po_Token->vv_SetValue(&o_ValueText, n_Locale);
  return po_Token;
}

auto spo_Date(std::u16string_view o_Surface, std::u16string_view o_Value, unsigned n_Locale = sn_Germany)
{
  return spo_Make<CT_DateToken>(o_Surface, o_Value, n_Locale, CT_Token::es_Date);
}

auto spo_Time(std::u16string_view o_Surface, std::u16string_view o_Value, unsigned n_Locale = sn_US)
{
  return spo_Make<CT_TimeToken>(o_Surface, o_Value, n_Locale, CT_Token::es_Time);
}

CT_Time::st_Fields so_Fields(const CT_Time& o_Time)
{
  return o_Time.o_GetFields();
}
}  // namespace

// The plain class accepts a value text but takes neither picture nor value from it; here only
// v_SetFormat changes the picture.
TEST(FormattedToken, BaseKeepsNoValue)
{
  auto po_Token = spo_Make<CT_FormattedToken>(u"abc", u"xyz", sn_US, CT_Token::es_Word);
  EXPECT_FALSE(po_Token->b_IsValid());
  EXPECT_EQ(*po_Token->pcco_GetFormat(), u"");
  po_Token->v_SetFormat(u"pic");
  EXPECT_EQ(*po_Token->pcco_GetFormat(), u"pic");
  // A null picture empties the one set before.
  po_Token->v_SetFormat(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(*po_Token->pcco_GetFormat(), u"");
  EXPECT_NE(po_Token->vpv_IsKindOf(CT_Token::spcco_GetType()), nullptr);
}

TEST(FormattedToken, TypeRecordsPrototypesAndPools)
{
  struct st_Case
  {
    const CT_Type* pcco_Type;
    const char* qccz_Name;
    const CT_Type* pcco_Base;
    st_MemPool* pso_Pool;
  };
  const st_Case ao_Cases[] = {
    {CT_FormattedToken::spcco_GetType(), "CT_FormattedToken", CT_Token::spcco_GetType(),
     CT_FormattedToken::spso_GetMemPool()},
    {CT_DateToken::spcco_GetType(), "CT_DateToken", CT_FormattedToken::spcco_GetType(),
     CT_DateToken::spso_GetMemPool()},
    {CT_TimeToken::spcco_GetType(), "CT_TimeToken", CT_FormattedToken::spcco_GetType(),
     CT_TimeToken::spso_GetMemPool()},
    {CT_NumericToken::spcco_GetType(), "CT_NumericToken", CT_FormattedToken::spcco_GetType(),
     CT_NumericToken::spso_GetMemPool()},
    {CT_MeasureToken::spcco_GetType(), "CT_MeasureToken", CT_NumericToken::spcco_GetType(),
     CT_MeasureToken::spso_GetMemPool()},
    {CT_MoneyToken::spcco_GetType(), "CT_MoneyToken", CT_NumericToken::spcco_GetType(),
     CT_MoneyToken::spso_GetMemPool()},
  };
  for (const st_Case& o : ao_Cases)
  {
    EXPECT_STREQ(o.pcco_Type->qccz_GetName(), o.qccz_Name);
    EXPECT_EQ(o.pcco_Type->pcco_GetBase(), o.pcco_Base) << o.qccz_Name;
    EXPECT_NE(o.pcco_Type->pv_GetPrototype(), nullptr) << o.qccz_Name;
    EXPECT_NE(o.pso_Pool, nullptr) << o.qccz_Name;
  }
  // A class without its own spso_GetMemPool would answer with that of its base, so if both lacked
  // one they would share a pool and fail here.
  EXPECT_NE(CT_DateToken::spso_GetMemPool(), CT_TimeToken::spso_GetMemPool());
}

// In these rows each value letter covers one surface character: in the Spanish one dd takes 12,
// LLLL the four characters of " de " and NNNNN marzo. The picture writes the month as MMMM for
// both Juni and marzo, puts literals in quotes and doubles an apostrophe inside them. Fields the
// surface lacks come out as 1970 and 1, so "on 7" is 7 January 1970.
TEST(FormattedToken, DatePictures)
{
  struct st_Case
  {
    const char16_t* qcuz_Surface;
    const char16_t* qcuz_Value;
    unsigned n_Locale;
    const char16_t* qcuz_Picture;
    bool b_Long;
    int i_Year, i_Month, i_Day;  // 0: not valid
  };
  const st_Case ao_Cases[] = {
    {u"24.12.2003", u"dd.MM.yyyy", sn_Germany, u"dd.MM.yyyy", false, 2003, 12, 24},
    {u"3.4.99", u"d.M.yy", sn_Germany, u"d.M.yy", false, 1999, 4, 3},
    {u"Samstag, 3. Juni 2000", u"EEEEEEE, d. NNNN yyyy", sn_Germany, u"dddd, d. MMMM yyyy", true, 2000, 6, 3},
    {u"12 de marzo de 1999", u"ddLLLLNNNNNLLLLyyyy", sn_Spain, u"dd' de 'MMMM' de 'yyyy", true, 1999, 3, 12},
    {u"Sat, Jun 3 2000", u"eee, nnn d yyyy", sn_US, u"ddd, MMM d yyyy", false, 2000, 6, 3},
    // A literal directly before a one-letter field loses nothing.
    {u"on 7", u"LLLd", sn_US, u"'on 'd", false, 1970, 1, 7},
    {u"it's 7", u"LLLLLd", sn_US, u"'it''s 'd", false, 1970, 1, 7},
    // A surface that does not fit its picture.
    {u"31.02.2003", u"dd.MM.yyyy", sn_Germany, u"dd.MM.yyyy", false, 0, 0, 0},
    {u"", u"", sn_Germany, u"", false, 0, 0, 0},
  };
  for (const st_Case& o : ao_Cases)
  {
    auto po_Token = spo_Date(o.qcuz_Surface, o.qcuz_Value, o.n_Locale);
    SCOPED_TRACE(CT_CString(CT_UString(o.qcuz_Surface), 65001).qccz_GetString());
    // Checked for invalid rows too, since the picture is kept when the value fails: 31.02.2003
    // still has dd.MM.yyyy.
    EXPECT_EQ(*po_Token->pcco_GetFormat(), o.qcuz_Picture);
    EXPECT_EQ(po_Token->b_GetLong(), o.b_Long);
    EXPECT_EQ(po_Token->b_IsValid(), o.i_Year != 0);
    if (o.i_Year == 0)
      continue;
    const CT_Time::st_Fields o_Date = so_Fields(*po_Token->pcco_GetDate());
    EXPECT_EQ(o_Date.i_Year, o.i_Year);
    EXPECT_EQ(o_Date.i_Month, o.i_Month);
    EXPECT_EQ(o_Date.i_Day, o.i_Day);
  }
}

TEST(FormattedToken, TimePictures)
{
  struct st_Case
  {
    const char16_t* qcuz_Surface;
    const char16_t* qcuz_Value;
    const char16_t* qcuz_Picture;
    unsigned n_Seconds;  // of the day; ~0u: not valid
  };
  // The tt field moves the hour to the afternoon: 02:15 PM is 14 * 3600 + 15 * 60 = 51300. An L
  // over the letter h gives a quoted 'h' in the picture. 25:00 keeps its picture but has no time,
  // as the hour is past 23.
  const st_Case ao_Cases[] = {
    {u"02:15 PM", u"hh:mm tt", u"hh:mm tt", 14 * 3600 + 15 * 60},
    {u"2:15pm", u"h:mmtt", u"h:mmtt", 14 * 3600 + 15 * 60},
    {u"9.05", u"H.mm", u"H.mm", 9 * 3600 + 5 * 60},
    {u"23:59:58", u"HH:mm:ss", u"HH:mm:ss", 23 * 3600 + 59 * 60 + 58},
    {u"14 h 30", u"HH L mm", u"HH 'h' mm", 14 * 3600 + 30 * 60},
    {u"25:00", u"HH:mm", u"HH:mm", ~0u},
  };
  for (const st_Case& o : ao_Cases)
  {
    auto po_Token = spo_Time(o.qcuz_Surface, o.qcuz_Value);
    SCOPED_TRACE(CT_CString(CT_UString(o.qcuz_Surface)).qccz_GetString());
    EXPECT_EQ(*po_Token->pcco_GetFormat(), o.qcuz_Picture);
    // ~0u cannot clash with a real time, since the last second of a day is 86399.
    EXPECT_EQ(po_Token->b_IsValid(), o.n_Seconds != ~0u);
    if (o.n_Seconds != ~0u)
    {
      EXPECT_EQ(po_Token->pcco_GetTime()->n_GetTime(), o.n_Seconds);
    }
  }
}

TEST(FormattedToken, SimilarityComparesValuesOfOneClass)
{
  auto po_Short = spo_Date(u"3.4.1999", u"d.M.yyyy");
  auto po_Padded = spo_Date(u"03.04.1999", u"dd.MM.yyyy");
  auto po_Other = spo_Date(u"04.04.1999", u"dd.MM.yyyy");
  // Four year digits do not fit yy, so this token is invalid although its surface is the same as
  // that of po_Short.
  auto po_Invalid = spo_Date(u"3.4.1999", u"d.M.yy");
  ASSERT_TRUE(po_Short->b_IsValid());
  ASSERT_FALSE(po_Invalid->b_IsValid());
  EXPECT_TRUE(po_Short->vb_IsSimilar(po_Padded.get()));
  // Equality is stricter than similarity: both tokens mean 3 April 1999, but their surfaces
  // differ.
  EXPECT_FALSE(po_Short->vb_IsEqual(po_Padded.get()));
  EXPECT_FALSE(po_Short->vb_IsSimilar(po_Other.get()));
  // An invalid token falls back to surface equality.
  EXPECT_TRUE(po_Short->vb_IsSimilar(po_Invalid.get()));
  EXPECT_FALSE(po_Padded->vb_IsSimilar(po_Invalid.get()));

  // Both times read as 3:04, with and without padding, so they must be similar.
  auto po_Time = spo_Time(u"3.4", u"H.m");
  auto po_Time2 = spo_Time(u"03.04", u"HH.mm");
  ASSERT_TRUE(po_Time->b_IsValid());
  EXPECT_TRUE(po_Time->vb_IsSimilar(po_Time2.get()));
  // A date and a time of one surface are not alike.
  EXPECT_FALSE(po_Time->vb_IsSimilar(spo_Date(u"3.4", u"d.M").get()));
  // Asked from both sides, because the token on the left is the one that answers.
  EXPECT_FALSE(spo_Date(u"3.4", u"d.M")->vb_IsSimilar(po_Time.get()));

  // The language-pair form reads with the pair's locale.
  const CT_UString o_Surface(u"05/04/2001"), o_Value(u"dd/MM/yyyy");
  CT_DateToken o_British(&o_Surface, nullptr, nullptr);
  o_British.vv_SetValue(&o_Value, CT_Language::eo_English, 29);
  // The value text puts the day first, so 05/04/2001 is 5 April; with day and month swapped this
  // would be 5.
  EXPECT_EQ(so_Fields(*o_British.pcco_GetDate()).i_Month, 4);
}
