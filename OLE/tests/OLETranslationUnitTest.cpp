// The automation TU and term objects on the fixture TM: the match test's
// empty answers, stepping through hits, saving a translation and finding
// it again (also with a character the target code page lacks), the rich
// target, placeables, and Save without a TM.
#include "OLETestSupport.h"

#include "GUI/Shell/LumivarMatch.h"

namespace
{
constexpr uint16_t G = DISPATCH_PROPERTYGET;
}  // namespace

class OLETranslationUnit : public OLEFixture
{
protected:
  void SetUp() override
  {
    OLEFixture::SetUp();
    m_pco_App = new CT_LV_OLEApplication(false);
    const st_Answer so_TM = so_Call(m_pco_App, u"TranslationMemory");
    m_pco_TM = so_TM.o_Result.pco_Dispatch();
    m_pco_TM->n_AddRef();
    const st_Answer so_TU = so_Call(m_pco_TM, u"TranslationUnit");
    m_pco_TU = so_TU.o_Result.pco_Dispatch();
    m_pco_TU->n_AddRef();
  }
  void TearDown() override
  {
    m_pco_TU->n_Release();
    m_pco_TM->n_Release();
    m_pco_App->n_Release();
    OLEFixture::TearDown();
  }
  st_Answer so_Search(const std::string& o_Text) { return so_Call(m_pco_TM, u"Search", {so_Text(o_Text)}); }
  st_Answer so_Get(const char16_t* qcuz_Member) { return so_Call(m_pco_TU, qcuz_Member, {}, G); }

  CT_AutoObject* m_pco_App = nullptr;
  CT_AutoObject* m_pco_TM = nullptr;
  CT_AutoObject* m_pco_TU = nullptr;
};

// Before a lookup and after one without hits the reading members answer
// empty values and raise nothing.
TEST_F(OLETranslationUnit, WithoutAHitTheMembersAnswerEmpty)
{
  for (const char* qccz_Search : {static_cast<const char*>(nullptr), "Nothing like this is stored anywhere."})
  {
    if (qccz_Search != nullptr)
    {
      EXPECT_EQ(so_Search(qccz_Search).o_Raised(), "ok");
    }
    for (const char16_t* qcuz : {u"Source", u"Target", u"RichTarget", u"CreationUser", u"ChangeUser", u"ChangeDate",
                                 u"CreationDate", u"UsedDate"})
      EXPECT_EQ(so_Get(qcuz).o_Result, CT_Variant::so_Text(u"")) << CT_WinFile::so_ToUtf8(qcuz);
    for (const char16_t* qcuz : {u"Score", u"UsageCounter", u"PlaceableCount", u"TermCount"})
      EXPECT_EQ(so_Get(qcuz).o_Result, CT_Variant::so_I4(0)) << CT_WinFile::so_ToUtf8(qcuz);
    for (const char16_t* qcuz : {u"MachineTranslation", u"ChangedTarget"})
      EXPECT_EQ(so_Get(qcuz).o_Result, CT_Variant::so_Bool(false)) << CT_WinFile::so_ToUtf8(qcuz);
    EXPECT_EQ(so_Call(m_pco_TU, u"Placeable", {CT_Variant::so_I4(1)}).o_Result, CT_Variant::so_Text(u""));
  }
  EXPECT_EQ(sn_OLEPendingError(), 0u);
}

TEST_F(OLETranslationUnit, NextAndPreviousStepThroughTheHits)
{
  EXPECT_EQ(so_Call(m_pco_TU, u"Next").o_Raised(), "50300 1050300 Attempt to write without previous search");
  EXPECT_EQ(so_Search("The printer is out of ink.").o_Raised(), "ok");
  const int32_t i_Hits = so_Call(m_pco_TM, u"HitCount", {}, G).o_Result.n_I4();
  ASSERT_GE(i_Hits, 2);
  const std::string o_First = so_Get(u"Source").o_Text();
  for (int32_t n = 2; n <= i_Hits; ++n)
    EXPECT_EQ(so_Call(m_pco_TU, u"Next").o_Result, CT_Variant::so_Bool(true)) << n;
  EXPECT_NE(so_Get(u"Source").o_Text(), o_First);
  const st_Answer so_Last = so_Call(m_pco_TU, u"Next");
  EXPECT_EQ(so_Last.o_Raised(), "ok");
  EXPECT_EQ(so_Last.o_Result, CT_Variant::so_Bool(false));
  for (int32_t n = 2; n <= i_Hits; ++n)
    EXPECT_EQ(so_Call(m_pco_TU, u"Previous").o_Result, CT_Variant::so_Bool(true)) << n;
  EXPECT_EQ(so_Call(m_pco_TU, u"Previous").o_Result, CT_Variant::so_Bool(false));
  EXPECT_EQ(so_Get(u"Source").o_Text(), o_First);
  // An old error does not make them fail.
  CT_ErrorManager::spco_ErrorManager->v_SetError(31000, u"old");
  EXPECT_EQ(so_Call(m_pco_TU, u"Next").o_Raised(), "ok");
}

TEST_F(OLETranslationUnit, AnExactHitShowsItsTUAndItsPreparedTarget)
{
  EXPECT_EQ(so_Search("The printer is out of paper.").o_Raised(), "ok");
  EXPECT_EQ(so_Get(u"Source").o_Text(), "The printer is out of paper.");
  EXPECT_EQ(so_Get(u"Target").o_Text(), "Im Drucker ist kein Papier.");
  EXPECT_EQ(so_Get(u"Score").o_Result, CT_Variant::so_I4(100));
  EXPECT_EQ(so_Get(u"CreationDate").o_Text().size(), std::string("2024-03-05, 14:30:00").size());
  EXPECT_EQ(so_Get(u"UsedDate").o_Text(), "") << "never used";
  const std::string o_Rich = so_Get(u"RichTarget").o_Text();
  EXPECT_EQ(o_Rich.rfind("{\\rtf1\\ansi", 0), 0u) << o_Rich;
  EXPECT_NE(o_Rich.find("\\pard\\plain\\lang1031"), std::string::npos) << o_Rich;
  EXPECT_NE(o_Rich.find("Im Drucker ist kein Papier."), std::string::npos) << o_Rich;
  EXPECT_EQ(o_Rich.back(), '}');
  EXPECT_EQ(so_Get(u"PlaceableCount").o_Result, CT_Variant::so_I4(0));
  EXPECT_EQ(so_Call(m_pco_TU, u"GetTextFieldValue", {so_Text("Project")}).o_Raised(),
            "50004 1050004 Not yet implemented");
  EXPECT_EQ(so_Call(m_pco_TU, u"GetAttributeValue", {so_Text("Domain"), so_Text("Law")}).o_Raised(),
            "50004 1050004 Not yet implemented");
}

// A saved translation is found exactly and keeps a character the target
// code page lacks; saving over an exact hit counts that TU as used.
TEST_F(OLETranslationUnit, SaveThenSearchFindsTheTranslation)
{
  struct st_Case
  {
    const char* qccz_Source;
    int32_t i_Usage;
    const char16_t* qcuz_User;  // a new TU names its creator, an updated one its changer
  };
  for (const st_Case& rso :
       {st_Case{"The plotter is out of ink.", 0, u"CreationUser"}, {"The printer is out of paper.", 1, u"ChangeUser"}})
  {
    SCOPED_TRACE(rso.qccz_Source);
    EXPECT_EQ(so_Search(rso.qccz_Source).o_Raised(), "ok");
    EXPECT_EQ(so_Get(u"UsageCounter").o_Result, CT_Variant::so_I4(0));
    EXPECT_EQ(so_Call(m_pco_TU, u"Save", {so_Text("Es fehlt etwas, sagt Łukasz.")}).o_Raised(), "ok");
    EXPECT_EQ(so_Search(rso.qccz_Source).o_Raised(), "ok");
    EXPECT_EQ(so_Get(u"Score").o_Result, CT_Variant::so_I4(100));
    EXPECT_EQ(so_Get(u"UsageCounter").o_Result, CT_Variant::so_I4(rso.i_Usage));
    EXPECT_EQ(so_Get(u"Target").o_Text(), "Es fehlt etwas, sagt Łukasz.");
    EXPECT_EQ(so_Get(rso.qcuz_User).o_Text(), "tina");
  }
}

TEST_F(OLETranslationUnit, SaveWithoutAnOpenTMRaises50251)
{
  EXPECT_EQ(so_Search("The printer is out of paper.").o_Raised(), "ok");
  v_CloseTM();
  EXPECT_EQ(so_Call(m_pco_TU, u"Save", {so_Text("Ziel")}).o_Raised(), "50251 1050251 No translation memory is open");
  EXPECT_EQ(so_Get(u"PlaceableCount").o_Result, CT_Variant::so_I4(0));
}

// Placeables of the current match, as RTF documents, cycling.
TEST_F(OLETranslationUnit, PlaceablesCycle)
{
  EXPECT_EQ(so_Search("Open the file 12 before you print page 7.").o_Raised(), "ok");
  const int32_t i_Count = so_Get(u"PlaceableCount").o_Result.n_I4();
  if (i_Count == 0)
    GTEST_SKIP() << "the fixture's best hit has no placeables";
  std::vector<std::string> ao_Seen;
  for (int32_t n = 0; n <= i_Count; ++n)
  {
    const st_Answer so = so_Call(m_pco_TU, u"Placeable", {CT_Variant::so_I4(1)});
    EXPECT_EQ(so.o_Raised(), "ok");
    EXPECT_EQ(so.o_Text().rfind("{\\rtf1\\ansi", 0), 0u) << so.o_Text();
    ao_Seen.push_back(so.o_Text());
  }
  EXPECT_EQ(ao_Seen.front(), ao_Seen.back()) << "from the last back to the first";
}

// Without a term pane the term object answers empty texts and raises nothing.
TEST_F(OLETranslationUnit, TermObjectWithoutATermPane)
{
  CT_Ref o_Term(so_Call(m_pco_TU, u"Term"));
  ASSERT_NE(o_Term.get(), nullptr);
  for (const char16_t* qcuz : {u"Source", u"Target", u"Found"})
    EXPECT_EQ(so_Call(o_Term.get(), qcuz, {}, G).o_Result, CT_Variant::so_Text(u""));
  EXPECT_EQ(so_Call(o_Term.get(), u"Next").o_Raised(), "ok");
  EXPECT_EQ(so_Call(o_Term.get(), u"Previous").o_Raised(), "ok");
}

// A client may hold a TU object past the main frame's cleanup: it then
// finds no components and answers empty, instead of reading a controller
// that is gone.
TEST_F(OLETranslationUnit, AfterTheComponentsAreGoneTheObjectAnswersEmpty)
{
  EXPECT_EQ(so_Search("The printer is out of paper.").o_Raised(), "ok");
  EXPECT_EQ(so_Get(u"Score").o_Result, CT_Variant::so_I4(100));
  CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  CT_LV_Globals::spco_GetGlobals()->v_SetBusyFlag(nullptr);
  m_po_DDE.reset();
  EXPECT_EQ(so_Get(u"Score").o_Result, CT_Variant::so_I4(0));
  EXPECT_EQ(so_Get(u"Source").o_Text(), "");
  EXPECT_EQ(so_Get(u"PlaceableCount").o_Result, CT_Variant::so_I4(0));
  EXPECT_EQ(so_Call(m_pco_TU, u"Next").o_Raised(), "ok");
  EXPECT_EQ(so_Call(m_pco_TU, u"Placeable", {CT_Variant::so_I4(1)}).o_Text(), "");
  EXPECT_EQ(so_Call(m_pco_TU, u"Save", {so_Text("Ziel")}).o_Raised(), "50251 1050251 No translation memory is open");
  EXPECT_EQ(so_Call(m_pco_TM, u"Search", {so_Text("abc")}).o_Raised(), "50251 1050251 No translation memory is open");
}
