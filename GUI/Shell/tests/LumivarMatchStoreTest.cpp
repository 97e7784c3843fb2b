// Storing translations through the match controller: what an exact hit's TU
// keeps and changes, when a new TU is added instead, the attribute policies
// of WhenChanged and WhenUsed, machine translations taken over by the
// translator, and the sub-segments of a paragraph.
#include "MatchTestSupport.h"

#include "Platform/Basis/Time/Clock.h"

#include <functional>
#include <string>
#include <vector>

class LumivarMatchStore : public MatchFixture
{
protected:
  // 2023-11-14 22:13:20 UTC, after every date of the fixture.
  static constexpr int64_t si_Now = 1700000000000;
  static constexpr unsigned sn_Now = 1700000000;

  void SetUp() override
  {
    MatchFixture::SetUp();
    m_po_ScopedClock = std::make_unique<CT_ScopedClock>(&m_o_Clock);
    const CT_UString o_Domain(u"Domain"), o_Law(u"Law"), o_Tax(u"Tax");
    m_n_Domain = pco_TM()->n_AddAttribute(&o_Domain);
    m_n_Law = pco_TM()->n_AddAttributeValue(m_n_Domain, &o_Law);
    m_n_Tax = pco_TM()->n_AddAttributeValue(m_n_Domain, &o_Tax);
    ASSERT_NE(m_n_Tax, 0u);
  }
  void TearDown() override
  {
    m_po_ScopedClock.reset();
    MatchFixture::TearDown();
  }

  // Searches the English text exactly and stores the German text; the
  // reference of the TU found (0 without).
  unsigned n_SearchAndStore(const std::string& o_English, const std::string& o_German)
  {
    v_Search(o_English, 70);
    EXPECT_EQ(sn_PendingError(), 0u) << o_English;
    const unsigned n_Found = m_po_Match->b_IsExactMatch() ? m_po_Match->pcco_GetHits()->n_GetReferenceAt(1) : 0;
    const CT_CString o_Translation = o_Target(o_German);
    m_po_Match->v_StoreTranslation(&o_Translation, false);
    EXPECT_EQ(sn_PendingError(), 0u) << o_English;
    return n_Found;
  }

  // "Law", "Tax", "Law,Tax" or "" for the TU's Domain values.
  std::string o_Domains(const CT_TURecord& o) const
  {
    std::string o_Out;
    if (o.b_HasAttributeValue(m_n_Domain, m_n_Law))
      o_Out = "Law";
    if (o.b_HasAttributeValue(m_n_Domain, m_n_Tax))
      o_Out += o_Out.empty() ? "Tax" : ",Tax";
    return o_Out;
  }

  void v_SetProject(const std::string& o_Domains)
  {
    CT_AttributeValueSet* pco = pco_TM()->pco_GetProjectValues();
    pco->v_RemoveAll();
    if (o_Domains.find("Law") != std::string::npos)
      pco->v_AddValue(static_cast<int>(m_n_Domain), static_cast<uint8_t>(m_n_Law));
    if (o_Domains.find("Tax") != std::string::npos)
      pco->v_AddValue(static_cast<int>(m_n_Domain), static_cast<uint8_t>(m_n_Tax));
  }

  static std::string so_User(const CT_TURecord& o, unsigned n_Code)
  {
    CT_UString o_Name;
    return o.b_GetUserName(n_Code, &o_Name) ? so_Utf8(o_Name.o_GetText()) : "?";
  }

  CT_FakeClock m_o_Clock{si_Now};
  std::unique_ptr<CT_ScopedClock> m_po_ScopedClock;
  unsigned m_n_Domain = 0, m_n_Law = 0, m_n_Tax = 0;
};

TEST_F(LumivarMatchStore, StoreWithoutSearch)
{
  const CT_CString o = o_Target("Hallo.");
  m_po_Match->v_StoreTranslation(&o, false);
  EXPECT_EQ(sn_PendingError(), 50300u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  EXPECT_EQ(pco_TM()->n_GetTUCount(), sn_FixtureUnits);
}

TEST_F(LumivarMatchStore, MainSegment)
{
  const struct st_Case
  {
    const char* qccz_Name;
    const char* qccz_English;
    const char* qccz_German;
    const char* qccz_Project;  // Domain values of the project
    unsigned n_NewTUs;         // TUs added by the store
    // The TU found, read back (nothing checked when none was found).
    const char* qccz_StoredTarget;
    unsigned n_UsageCount;
    const char* qccz_ChangeUser;
    bool b_ChangedNow;
  } aso_Cases[] = {
    {"unchanged exact hit: usage only", "Close the window.", "Schließen Sie das Fenster.", "", 0,
     "Schließen Sie das Fenster.", 1, "", false},
    {"changed exact hit updated", "The password is too short.", "Das Passwort ist zu kurz.", "", 0,
     "Das Passwort ist zu kurz.", 1, "tina", true},
    {"changed exact hit without the project's values: a new TU", "The disk is full.", "Die Festplatte ist voll.", "Law",
     1, "Der Datenträger ist voll.", 0, "", false},
    {"unchanged exact hit without the project's values: usage only", "Select a font size.",
     "Wählen Sie eine Schriftgröße.", "Law", 0, "Wählen Sie eine Schriftgröße.", 1, "", false},
    {"fuzzy hit: a new TU", "The printer is out of ink.", "Im Drucker ist keine Tinte.", "Law", 1, nullptr, 0, nullptr,
     false},
    {"no hit: a new TU", "Bananas grow on tall plants.", "Bananen wachsen an hohen Stauden.", "", 1, nullptr, 0,
     nullptr, false},
  };
  m_po_Settings->n_WhenChanged = 0;
  m_po_Settings->n_WhenUsed = 0;
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    v_SetProject(so.qccz_Project);
    const unsigned n_Before = pco_TM()->n_GetTUCount();
    const CT_CString o_English = o_Source(so.qccz_English);
    const std::vector<unsigned> an_Before = an_TUsOf(o_English);
    const unsigned n_Found = n_SearchAndStore(so.qccz_English, so.qccz_German);
    EXPECT_EQ(pco_TM()->n_GetTUCount(), n_Before + so.n_NewTUs);
    if (so.qccz_StoredTarget != nullptr)
    {
      ASSERT_NE(n_Found, 0u);
      const auto po = po_Read(n_Found);
      EXPECT_EQ(std::string(po->pc_GetTargetSegment()), o_Target(so.qccz_StoredTarget).qccz_GetString());
      EXPECT_EQ(po->n_GetSystemField(CT_TURecord::es_UsageCount), so.n_UsageCount);
      EXPECT_EQ(po->n_GetSystemField(CT_TURecord::es_UsageDate) == sn_Now, so.n_UsageCount != 0);
      EXPECT_EQ(so_User(*po, CT_TURecord::es_ChangeUser), so.qccz_ChangeUser);
      EXPECT_EQ(po->n_GetSystemField(CT_TURecord::es_ChangeDate) == sn_Now, so.b_ChangedNow);
      EXPECT_NE(so_User(*po, CT_TURecord::es_CreationUser), "tina");
    }
    if (so.n_NewTUs != 0)
    {
      // The new TU: the translator's, now, with the project's values.
      const std::vector<unsigned> an_After = an_TUsOf(o_English);
      ASSERT_EQ(an_After.size(), an_Before.size() + 1);
      const auto po = po_Read(*std::max_element(an_After.begin(), an_After.end()));
      EXPECT_EQ(std::string(po->pc_GetTargetSegment()), o_Target(so.qccz_German).qccz_GetString());
      EXPECT_EQ(so_User(*po, CT_TURecord::es_CreationUser), "tina");
      EXPECT_EQ(po->n_GetSystemField(CT_TURecord::es_CreationDate), sn_Now);
      EXPECT_EQ(o_Domains(*po), so.qccz_Project);
    }
  }
}

TEST_F(LumivarMatchStore, AttributePolicies)
{
  const struct st_Case
  {
    const char* qccz_Name;
    uint32_t n_WhenChanged, n_WhenUsed;
    bool b_Changed;
    const char* qccz_Before;
    const char* qccz_Project;
    const char* qccz_After;
  } aso_Cases[] = {
    {"used, left alone", 2, 0, false, "Tax", "Law", "Tax"},
    {"used, merged", 2, 1, false, "Tax", "Law", "Law,Tax"},
    {"used, replaced", 0, 2, false, "Tax", "Law", "Law"},
    {"used, replaced by no project values: kept", 0, 2, false, "Tax", "", "Tax"},
    {"changed, left alone", 0, 2, true, "Law,Tax", "Law", "Law,Tax"},
    // A changed TU that lacks a project value is stored as a new TU (see
    // MainSegment): merging has nothing to add to one that is updated.
    {"changed, merged", 1, 0, true, "Law,Tax", "Tax", "Law,Tax"},
    {"changed, replaced", 2, 0, true, "Law,Tax", "Law", "Law"},
  };
  unsigned n_Round = 0;
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    m_po_Settings->n_WhenChanged = so.n_WhenChanged;
    m_po_Settings->n_WhenUsed = so.n_WhenUsed;
    // The TU's values before, written straight into the TM.
    const CT_CString o_English = o_Source("Select a paper size.");
    const unsigned n_TU = an_TUsOf(o_English).at(0);
    {
      const auto po = po_Read(n_TU);
      v_SetProject(so.qccz_Before);
      po->v_SetAttributes(pco_TM()->pco_GetProjectValues());
      pco_TM()->vv_UpdateRecord(po.get());
      ASSERT_EQ(sn_PendingError(), 0u);
    }
    v_SetProject(so.qccz_Project);
    // A changed translation differs from every one before it.
    const std::string o_German =
      so.b_Changed ? "Wählen Sie das Papierformat " + std::to_string(++n_Round) + "." : std::string();
    v_Search("Select a paper size.", 70);
    ASSERT_TRUE(m_po_Match->b_IsExactMatch());
    const CT_CString o_Translation =
      so.b_Changed ? o_Target(o_German)
                   : CT_CString(m_po_Match->pco_GetCurrentMatch()->pco_GetFound()->pc_GetTargetSegment());
    m_po_Match->v_StoreTranslation(&o_Translation, false);
    ASSERT_EQ(sn_PendingError(), 0u);
    EXPECT_EQ(an_TUsOf(o_English), std::vector<unsigned>{n_TU});
    EXPECT_EQ(o_Domains(*po_Read(n_TU)), so.qccz_After);
  }
}

// The project's text fields: merged into the existing text, or in place of
// every field.
TEST_F(LumivarMatchStore, ProjectTextFields)
{
  const CT_UString o_Client(u"Client");
  const unsigned n_Field = pco_TM()->n_AddTextField(&o_Client);
  ASSERT_NE(n_Field, 0u);
  pco_TM()->pco_GetProjectTextFields()->v_Insert(u"Acme", n_Field);
  const CT_CString o_English = o_Source("Choose a name for the new folder.");
  const unsigned n_TU = an_TUsOf(o_English).at(0);
  for (const uint32_t n_Policy : {1u, 2u})
  {
    SCOPED_TRACE(n_Policy);
    {
      const auto po = po_Read(n_TU);
      const CT_CString o_Old("Old");
      po->b_SetTextField(&o_Old, n_Field);
      pco_TM()->vv_UpdateRecord(po.get());
    }
    m_po_Settings->n_WhenUsed = n_Policy;
    n_SearchAndStore("Choose a name for the new folder.", "Wählen Sie einen Namen für den neuen Ordner.");
    CT_CString o_Text;
    EXPECT_TRUE(po_Read(n_TU)->b_GetTextField(&o_Text, n_Field));
    EXPECT_EQ(std::string(o_Text.qccz_GetString()), n_Policy == 1 ? "Old, Acme" : "Acme");
  }
}

// A machine translation the translator keeps becomes the translator's.
TEST_F(LumivarMatchStore, MachineTranslationTakenOver)
{
  v_Search("The connection to the server was lost.", 70);
  ASSERT_TRUE(m_po_Match->b_IsExactMatch());
  EXPECT_TRUE(m_po_Match->b_IsMTMatch());
  EXPECT_FALSE(m_po_Match->b_IsExactMatchWithoutPenalty());
  const unsigned n_TU = m_po_Match->pcco_GetHits()->n_GetReferenceAt(1);
  const CT_CString o_Same(m_po_Match->pco_GetCurrentMatch()->pco_GetFound()->pc_GetTargetSegment());
  m_po_Match->v_StoreTranslation(&o_Same, false);
  ASSERT_EQ(sn_PendingError(), 0u);
  const auto po = po_Read(n_TU);
  CT_UString o_User;
  ASSERT_TRUE(po->b_GetUser(&o_User));
  EXPECT_EQ(so_Utf8(o_User.o_GetText()), "tina");
  EXPECT_EQ(po->n_GetSystemField(CT_TURecord::es_ChangeDate), sn_Now);
  EXPECT_EQ(po->n_GetSystemField(CT_TURecord::es_UsageCount), 1u);
  EXPECT_EQ(so_User(*po, CT_TURecord::es_CreationUser), "mtbot");
  v_Search("The connection to the server was lost.", 70);
  EXPECT_FALSE(m_po_Match->b_IsMTMatch());
}

// A paragraph with fourteen footnotes: sub-segments 11 down to 1 are
// stored, each against the TU that holds its text exactly when there is
// one; footnotes that travel as real notes are not stored apart.
TEST_F(LumivarMatchStore, SubSegments)
{
  // Words, not numbers: numbers are variables of the exact lookup.
  static const char* const saqccz_Words[] = {"",      "alpha", "two",    "charlie", "delta", "five", "foxtrot", "golf",
                                             "hotel", "india", "juliet", "kilo",    "lima",  "mike", "november"};
  const auto o_Note = [](unsigned n) { return std::string("Note ") + saqccz_Words[n] + "."; };
  const auto o_Fussnote = [&](unsigned n) {
    // Note 2 is translated anew, note 5 as the TM has it.
    const std::string o = n == 2   ? std::string("Fussnote zwei neu.")
                          : n == 5 ? std::string("Fußnote fünf.")
                                   : std::string("Fussnote ") + saqccz_Words[n] + ".";
    return std::string(o_Target(o).qccz_GetString());
  };
  const auto o_Paragraph = [](const std::string& o_Words, const std::function<std::string(unsigned)>& pf_Note) {
    std::string o = o_Words;
    for (unsigned n = 1; n <= 14; ++n)
      o += " \\{" + std::to_string(n) + ">\\chftn{\\footnote \\chftn " + pf_Note(n) + "}<" + std::to_string(n) + "\\}";
    return o + ".";
  };
  for (const bool b_RealNotes : {true, false})
  {
    SCOPED_TRACE(b_RealNotes);
    const unsigned n_Before = pco_TM()->n_GetTUCount();
    const CT_CString o_English(o_Paragraph(b_RealNotes ? "Read the short manual" : "Read the manual", o_Note).c_str());
    const CT_CString o_German(o_Paragraph("Lesen Sie das Handbuch", o_Fussnote).c_str());
    m_po_Match->v_SetSegment(&o_English, nullptr, nullptr, nullptr);
    m_po_Match->v_Search(nullptr, 70);
    ASSERT_EQ(sn_PendingError(), 0u);
    m_po_Match->v_StoreTranslation(&o_German, b_RealNotes);
    ASSERT_EQ(sn_PendingError(), 0u);
    EXPECT_EQ(an_TUsOf(o_English).size(), 1u);
    if (b_RealNotes)
    {
      EXPECT_EQ(pco_TM()->n_GetTUCount(), n_Before + 1);
      continue;
    }
    // The paragraph and nine new notes; notes 2 and 5 were known.
    EXPECT_EQ(pco_TM()->n_GetTUCount(), n_Before + 10);
    unsigned n_Previous = 0;
    for (unsigned n = 11; n >= 1; --n)
    {
      const std::vector<unsigned> an = an_TUsOf(o_Source(o_Note(n)));
      ASSERT_EQ(an.size(), 1u) << n;
      const auto po = po_Read(an[0]);
      EXPECT_EQ(std::string(po->pc_GetTargetSegment()), o_Fussnote(n)) << n;
      if (n == 2)
        EXPECT_EQ(so_User(*po, CT_TURecord::es_ChangeUser), "tina");
      else if (n == 5)
        EXPECT_EQ(po->n_GetSystemField(CT_TURecord::es_UsageCount), 1u);
      else
      {
        // Added from the last to the first.
        EXPECT_GT(an[0], n_Previous) << n;
        n_Previous = an[0];
        EXPECT_EQ(so_User(*po, CT_TURecord::es_CreationUser), "tina");
      }
    }
    for (unsigned n = 12; n <= 14; ++n)
      EXPECT_TRUE(an_TUsOf(o_Source(o_Note(n))).empty()) << n;
  }
}
