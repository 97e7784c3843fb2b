// The tools manager's cache of tool sets: least recently hired eviction,
// held sets that are never evicted, the growing maximum, refused fires, the
// shutdown of held sets, and the language helpers.
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using M = CT_LinguisticToolsManager;
// The manager reports refused fires here. A test that provokes an error clears it again, or the
// error would still be pending in the next test and keep its sets out of the cache.
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// Ten languages with resources of their own.
constexpr CT_Language::et_Primary sao_Languages[] = {
  CT_Language::eo_German,  CT_Language::eo_English,    CT_Language::eo_French,  CT_Language::eo_Spanish,
  CT_Language::eo_Italian, CT_Language::eo_Dutch,      CT_Language::eo_Russian, CT_Language::eo_Japanese,
  CT_Language::eo_Chinese, CT_Language::eo_Portuguese,
};

// The id under which the cache lists a set hired through spco_Hire.
unsigned sn_Id(CT_Language::et_Primary eo_Primary)
{
  return CT_Language::sn_MakeLanguageID(eo_Primary, CT_Language::eo_SubDefault);
}

// Hires the default variant. Each call adds a hold on the set that one v_Fire must give back.
CT_LinguisticTools* spco_Hire(M* pco_Manager, CT_Language::et_Primary eo_Primary)
{
  return pco_Manager->pco_Hire(eo_Primary, CT_Language::eo_SubDefault);
}

// The language ids of the cache, most recently hired first.
std::vector<unsigned> san_Cache(const M& o_Manager)
{
  // Cache positions start at 1, and a language id of 0 marks the end of the list.
  std::vector<unsigned> an;
  for (unsigned n = 1; o_Manager.n_GetLanguageAt(n) != 0; ++n)
    an.push_back(o_Manager.n_GetLanguageAt(n));
  return an;
}
}  // namespace

TEST(ToolsManager, HeldSetsAreNeverEvictedTheMaximumGrowsInstead)
{
  // Eight is the starting maximum. The nine hires below are not fired in between, so the ninth
  // finds no set that may go and the maximum rises to 9.
  M o_Manager(8);
  std::vector<CT_LinguisticTools*> apco;
  for (int i = 0; i < 9; ++i)
    apco.push_back(spco_Hire(&o_Manager, sao_Languages[i]));
  EXPECT_EQ(o_Manager.n_GetCount(), 9u);
  EXPECT_EQ(o_Manager.n_GetMaximum(), 9u);
  // All nine pointers must still lead to their own language, so no held set was replaced or
  // reused.
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(apco[i]->n_GetLanguageID(), sn_Id(sao_Languages[i]));
  for (CT_LinguisticTools* pco : apco)
    o_Manager.v_Fire(pco);
  // The maximum stays: a tenth language evicts the least recently hired.
  o_Manager.v_Fire(spco_Hire(&o_Manager, sao_Languages[9]));
  // Firing left all nine sets in the cache, so the tenth language takes one place and frees one.
  EXPECT_EQ(o_Manager.n_GetCount(), 9u);
  // Language 0 was hired first and is the one evicted, which leaves language 1 as the oldest.
  // Firing the sets did not change their order; hiring alone does.
  EXPECT_EQ(san_Cache(o_Manager).back(), sn_Id(sao_Languages[1]));
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST(ToolsManager, EvictsTheLeastRecentlyHiredSetNobodyHolds)
{
  M o_Manager(8);
  // The pointer is kept after the fire to compare it with a later hire: a fired set stays in the
  // cache and is handed out again.
  const CT_LinguisticTools* pco_First = spco_Hire(&o_Manager, sao_Languages[0]);
  o_Manager.v_Fire(pco_First);
  for (int i = 1; i < 8; ++i)
    o_Manager.v_Fire(spco_Hire(&o_Manager, sao_Languages[i]));
  // Hiring the first again puts it first; holding the second keeps it.
  EXPECT_EQ(spco_Hire(&o_Manager, sao_Languages[0]), pco_First);
  o_Manager.v_Fire(pco_First);
  // This hire is not fired until the end of the test, so language 1 is held during both evictions
  // below.
  CT_LinguisticTools* pco_Second = spco_Hire(&o_Manager, sao_Languages[1]);
  o_Manager.v_Fire(spco_Hire(&o_Manager, sao_Languages[0]));
  EXPECT_EQ(san_Cache(o_Manager).front(), sn_Id(sao_Languages[0]));

  // The cache now reads 0, 1, 7, 6, 5, 4, 3, 2 by index, most recent first. Language 8 pushes out
  // 2, the last one, and the order becomes 8, 0, 1, 7, 6, 5, 4, 3.
  o_Manager.v_Fire(spco_Hire(&o_Manager, sao_Languages[8]));
  std::vector<unsigned> an = san_Cache(o_Manager);
  EXPECT_EQ(an.size(), 8u);
  EXPECT_EQ(std::count(an.begin(), an.end(), sn_Id(sao_Languages[2])), 0) << "the least recently hired unheld set goes";
  EXPECT_EQ(std::count(an.begin(), an.end(), sn_Id(sao_Languages[1])), 1);
  // An unheld set could make room, so the maximum had no reason to grow.
  EXPECT_EQ(o_Manager.n_GetMaximum(), 8u);

  // The evicted language is built anew on its next hire.
  o_Manager.v_Fire(spco_Hire(&o_Manager, sao_Languages[2]));
  an = san_Cache(o_Manager);
  EXPECT_EQ(an.front(), sn_Id(sao_Languages[2]));
  // Bringing language 2 back needs a place too, and by then 3 stands last.
  EXPECT_EQ(std::count(an.begin(), an.end(), sn_Id(sao_Languages[3])), 0);
  o_Manager.v_Fire(pco_Second);
}

TEST(ToolsManager, OneSetPerLanguageWhicheverWayItIsNamed)
{
  M o_Manager(8);
  CT_LinguisticTools* pco_Pair = o_Manager.pco_Hire(CT_Language::eo_English, CT_Language::eo_EnglishUS);
  // In a language id the sub-language stands above the low ten bits: 0x0409 is 1 * 1024 + 9,
  // sub-language 1 of primary language 9.
  CT_LinguisticTools* pco_Id = o_Manager.pco_Hire(0x0409);
  CT_LinguisticTools* pco_Default = o_Manager.pco_Hire(CT_Language::eo_English, CT_Language::eo_SubDefault);
  EXPECT_EQ(pco_Pair, pco_Id);
  EXPECT_EQ(pco_Pair, pco_Default) << "sub-language 1 is the default variant's id";
  // 0x0809 is 2 * 1024 + 9: the same primary language with sub-language 2, and so a set of its
  // own.
  CT_LinguisticTools* pco_UK = o_Manager.pco_Hire(0x0809);
  EXPECT_NE(pco_UK, pco_Pair);
  EXPECT_EQ(pco_UK->eo_GetSubLanguage(), CT_Language::eo_EnglishUK);
  EXPECT_TRUE(pco_UK->b_IsAbbreviation(u"dr.")) << "falls back to sub-language 1";
  // The first three pointers are one set hired three times, so it needs three fires. Afterwards
  // both sets are still cached, unheld.
  for (CT_LinguisticTools* pco : {pco_Pair, pco_Id, pco_Default, pco_UK})
    o_Manager.v_Fire(pco);
  EXPECT_EQ(o_Manager.n_GetCount(), 2u);
}

TEST(ToolsManager, RefusesFiresItDidNotHandOut)
{
  M o_Manager(8);
  CT_LinguisticTools* pco = spco_Hire(&o_Manager, CT_Language::eo_German);
  // Firing null is allowed and does nothing, so a caller need not test its pointer first.
  o_Manager.v_Fire(nullptr);
  EXPECT_FALSE(o_Errors.b_IsPending());
  o_Manager.v_Fire(pco);
  EXPECT_FALSE(o_Errors.b_IsPending());
  // The set is still in the cache but its hold count is down to zero, so one more fire is an error
  // and must not push the count below zero.
  o_Manager.v_Fire(pco);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u) << "a second fire of one hire";
  o_Errors.v_ClearError();

  // Same language, but built directly: the manager has to recognise a set by its address, as the
  // language alone would match its own cached set.
  CT_LinguisticTools o_Stranger(CT_Language::eo_German, CT_Language::eo_SubDefault);
  o_Manager.v_Fire(&o_Stranger);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u) << "a set of another manager";
  o_Errors.v_ClearError();

  // The refused fires did not unlock anything: one hire, one fire, and
  // the set is still the cached one for a new hire.
  EXPECT_EQ(spco_Hire(&o_Manager, CT_Language::eo_German), pco);
  o_Manager.v_Fire(pco);
}

// A flush (as at unload) deletes what nobody holds; a held set stays valid
// and works until its last fire deletes it.
TEST(ToolsManager, FlushKeepsHeldSetsUntilTheirLastFire)
{
  M o_Manager(8);
  // Two hires of German make two holds on one set. French is hired and fired at once, so the flush
  // meets both a held set and an unheld one.
  CT_LinguisticTools* pco_Held = spco_Hire(&o_Manager, CT_Language::eo_German);
  CT_LinguisticTools* pco_Twice = o_Manager.pco_Hire(CT_Language::eo_German, CT_Language::eo_SubDefault);
  o_Manager.v_Fire(spco_Hire(&o_Manager, CT_Language::eo_French));
  o_Manager.v_Flush();
  // The held set leaves the cache as well; it lives on outside until its holders are done.
  EXPECT_EQ(o_Manager.n_GetCount(), 0u);
  EXPECT_TRUE(pco_Held->b_IsAbbreviation(u"z.b."));
  o_Manager.v_Fire(pco_Held);
  // One of the two holds is still open after the first fire, so the set must still work.
  EXPECT_TRUE(pco_Twice->b_IsFrequentWord(u"und"));

  CT_LinguisticTools* pco_New = spco_Hire(&o_Manager, CT_Language::eo_German);
  // The old set is still alive here, so the new one cannot have been given the same address and
  // the comparison is sound.
  EXPECT_NE(pco_New, pco_Twice) << "a flushed language is built anew";
  o_Manager.v_Fire(pco_New);
  o_Manager.v_Fire(pco_Twice);
  // The set was deleted by the fire before, so the manager can compare this pointer with those it
  // knows but must not read through it.
  o_Manager.v_Fire(pco_Twice);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u) << "the orphan is gone after its last fire";
  o_Errors.v_ClearError();
}

// An error left pending on the hiring thread makes the load look failed; the
// set built then must not be what every later hire of the language gets.
TEST(ToolsManager, SetsBuiltUnderAnEarlierErrorAreNotCached)
{
  M o_Manager(8);
  o_Errors.v_SetError(5, u"left over");
  // The caller still gets a set that it holds and must fire, although the set is kept out of the
  // cache.
  CT_LinguisticTools* pco_First = spco_Hire(&o_Manager, CT_Language::eo_German);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 5u) << "the earlier error stays the caller's";
  EXPECT_EQ(o_Manager.n_GetCount(), 0u);
  // With the error still pending, the next set would be kept out of the cache too.
  o_Errors.v_ClearError();

  CT_LinguisticTools* pco_Second = spco_Hire(&o_Manager, CT_Language::eo_German);
  // The first set is still held, so a different address proves that a new one was built.
  EXPECT_NE(pco_Second, pco_First);
  EXPECT_TRUE(pco_Second->b_IsFrequentWord(u"und"));
  EXPECT_FALSE(o_Errors.b_IsPending());
  o_Manager.v_Fire(pco_First);
  o_Manager.v_Fire(pco_First);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u) << "the uncached set is gone after its last fire";
  o_Errors.v_ClearError();
  o_Manager.v_Fire(pco_Second);
  // The second set, built without a pending error, stays cached after its fire; the first left
  // nothing behind.
  EXPECT_EQ(o_Manager.n_GetCount(), 1u);
}

TEST(ToolsManager, WordTerminatorsAndGender)
{
  EXPECT_TRUE(M::sb_IsWordTerminator(u'a', CT_Language::eo_Japanese, 1));
  // Under these primary languages even a plain letter ends a word, so a word scan stops at each
  // character.
  for (const unsigned n_Primary : {4u, 17u, 18u, 30u})
    EXPECT_TRUE(M::sb_IsWordTerminator(u'x', n_Primary, 1)) << n_Primary;
  EXPECT_FALSE(M::sb_IsWordTerminator(u'a', CT_Language::eo_English, 1));
  EXPECT_FALSE(M::sb_IsWordTerminator(u'7', CT_Language::eo_English, 1));
  // The terminating zero counts as an end of word, so a scan stops at the end of a string, and so
  // does the no-break space.
  for (const char16_t u : {u' ', u'\t', u',', u'.', u'\0', u'\u00A0'})
    EXPECT_TRUE(M::sb_IsWordTerminator(u, CT_Language::eo_English, 1)) << static_cast<unsigned>(u);

  // The expected values are what the guess gives, not what a dictionary says: "Haus", "liberté"
  // and "vie" come out masculine because masculine is the answer when nothing in the word points
  // elsewhere. The same answer covers the English word and the null pointer.
  const struct
  {
    unsigned n_Primary;
    const char16_t* qcuz_Word;
    CT_Grammar::et_Gender eo_Gender;
  } ao_Cases[] = {
    {7, u"Zeitung", CT_Grammar::eo_Feminine},   {7, u"Freundschaft", CT_Grammar::eo_Feminine},
    {7, u"Mädchen", CT_Grammar::eo_Neuter},     {7, u"Haus", CT_Grammar::eo_Masculine},
    {7, u"Heizung", CT_Grammar::eo_Feminine},   {7, u"Tisch", CT_Grammar::eo_Masculine},
    {12, u"liberté", CT_Grammar::eo_Masculine}, {12, u"nation", CT_Grammar::eo_Feminine},
    {12, u"vie", CT_Grammar::eo_Masculine},     {10, u"casa", CT_Grammar::eo_Feminine},
    {10, u"canción", CT_Grammar::eo_Feminine},  {10, u"mes", CT_Grammar::eo_Masculine},
    {9, u"nation", CT_Grammar::eo_Masculine},   {7, nullptr, CT_Grammar::eo_Masculine},
  };
  for (const auto& o : ao_Cases)
    EXPECT_EQ(M::seo_GuessGender(o.n_Primary, o.qcuz_Word), o.eo_Gender) << o.n_Primary;
  // The set passes its own language to the guess, so the caller gives just the word. Built on the
  // stack, it needs no manager and no fire.
  const CT_LinguisticTools o_German(CT_Language::eo_German, CT_Language::eo_SubDefault);
  EXPECT_EQ(o_German.eo_GuessGender(u"Königtum"), CT_Grammar::eo_Neuter);
}
