// Match values of TU pairs on the English tools (English -> German): the
// exact value and its auto-substitutions with the adapted target, the
// penalties a pair is charged and the two values made of them (the net
// value shown, the lookup's ordering value), the description line, and
// the localisation of variable values.
#include "TURecordTestSupport.h"

#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "TranslationMemory/TMOptions.h"
#include "TranslationMemory/ShellServices.h"
#include "TranslationMemory/TUMatch.h"

namespace
{
std::string so_Narrow(const CT_String& o)
{
  std::string o_Out;
  for (size_t n = 0; n < o.vn_GetLength(); ++n)
    o_Out += o.vn_GetAt(n) < 128 ? static_cast<char>(o.vn_GetAt(n)) : '?';
  return o_Out;
}

// Options a test can change, read by the engine while the object lives,
// as a shell's would be.
class TestOptions final : public CT_TMShellServices
{
public:
  TestOptions() { CT_TMShellServices::sv_Install(this); }
  ~TestOptions() override { CT_TMShellServices::sv_Install(nullptr); }
  TestOptions(const TestOptions&) = delete;
  TestOptions& operator=(const TestOptions&) = delete;
  const CT_TMOptions* pcco_GetSettings() const override { return &m_o_Settings; }
  CT_TMOptions m_o_Settings;
};
}  // namespace

class TUMatchFixture : public TURecordErrors
{
protected:
  void SetUp() override
  {
    TURecordErrors::SetUp();
    m_po_TM = spo_MakeTM();
    m_po_TM->pso_GetSetup()->n_SystemFields = CT_TURecord::es_CreationUser | CT_TURecord::es_ChangeUser;
    m_po_TM->v_LoadSourceTools();
    m_po_TM->v_LoadTargetTools();
    m_o_Options.m_o_Settings.pso_GetPenalties(m_po_TM->pso_GetPenalties());
    ASSERT_EQ(sn_Error(), 0u);
  }

  // A TU of this TM with the source, the target (null: none) and the user.
  CT_TURecord* po_TU(const char* qccz_Source, const char* qccz_Target = nullptr, const char16_t* qcuz_User = nullptr)
  {
    auto* po = new CT_TURecord(m_po_TM.get());
    po->v_SetSourceSegment(qccz_Source);
    if (qccz_Target != nullptr)
      po->v_SetTargetSegment(qccz_Target);
    if (qcuz_User != nullptr)
    {
      const CT_UString o_User(qcuz_User);
      po->n_SetSystemField(CT_TURecord::es_CreationUser, &o_User);
    }
    return po;
  }

  // Evaluates the document source against the found TU.
  void v_Evaluate(CT_TUMatch* pco_Match, const char* qccz_Document, const char* qccz_Source, const char* qccz_Target,
                  const char16_t* qcuz_User = nullptr)
  {
    pco_Match->v_SetRecords(po_TU(qccz_Document), po_TU(qccz_Source, qccz_Target, qcuz_User));
    pco_Match->pco_GetDocument()->n_EvaluateMatch(nullptr, 0, 0, pco_Match);
  }

  std::string o_Target(CT_TURecord* pco)
  {
    const char* pcc = pco->pc_GetTargetSegment();
    return pcc != nullptr ? pcc : "(none)";
  }

  std::string o_Description(const CT_TUMatch& o_Match)
  {
    CT_UString o;
    o_Match.v_MakeDescription(&o, 4135);
    return so_Narrow(o);
  }

  TestOptions m_o_Options;
  std::unique_ptr<CT_TranslationMemory> m_po_TM;
};

// One row: the document's source against a found TU, and what the pair is
// worth with the default penalties.
TEST_F(TUMatchFixture, ExactValuesAndAdaptedTargets)
{
  const struct
  {
    const char* qccz_Document;
    const char* qccz_Source;
    const char* qccz_Target;
    int i_Value;
    int i_AutoSubstitutions;
    const char* qccz_Adapted;
  } aso_Cases[] = {
    {"Open the file.", "Open the file.", "Datei \\'f6ffnen.", 100, 0, "Datei \\'f6ffnen."},
    // One number differs and the target holds the found one: the
    // document's number is written there in German.
    {"Step 27 of the setup", "Step 28 of the setup", "Schritt 28 der Einrichtung", 100, 1,
     "Schritt 27 der Einrichtung"},
    {"Total 1,234.5 items", "Total 99 items", "Insgesamt 99 Posten", 100, 1, "Insgesamt 1.234,5 Posten"},
    // A number written without grouping stays without.
    {"Total 1234.5 items", "Total 99 items", "Insgesamt 99 Posten", 100, 1, "Insgesamt 1234,5 Posten"},
    // Two numbers change places in the target; each finds its own.
    {"From 3 to 8", "From 4 to 9", "Von 4 bis 9", 100, 2, "Von 3 bis 8"},
    // The target does not hold the found number: one point less, nothing
    // substituted.
    {"Step 27 of the setup", "Step 28 of the setup", "Schritt der Einrichtung", 99, 0, "Schritt der Einrichtung"},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Document);
    CT_TUMatch o_Match;
    v_Evaluate(&o_Match, so.qccz_Document, so.qccz_Source, so.qccz_Target);
    EXPECT_EQ(sn_Error(), 0u);
    EXPECT_EQ(o_Match.i_GetValue(), so.i_Value);
    EXPECT_EQ(o_Match.i_GetAutoSubstitutions(), so.i_AutoSubstitutions);
    EXPECT_EQ(o_Target(o_Match.pco_GetDocument()), so.qccz_Adapted);
    // The found TU is never changed.
    EXPECT_EQ(o_Target(o_Match.pco_GetFound()), so.qccz_Target);
  }
}

TEST_F(TUMatchFixture, DifferentSourcesTakeTheSimilarity)
{
  CT_TUMatch o_Match;
  v_Evaluate(&o_Match, "Open the file now.", "Open the file.", "Datei \\'f6ffnen.");
  EXPECT_GT(o_Match.i_GetValue(), 0);
  EXPECT_LT(o_Match.i_GetValue(), 100);
  // A differing word is not variable: never an exact value.
  CT_TUMatch o_Word;
  v_Evaluate(&o_Word, "Close the file.", "Open the file.", "Datei \\'f6ffnen.");
  EXPECT_LT(o_Word.i_GetValue(), 100);
  EXPECT_EQ(o_Word.i_GetAutoSubstitutions(), 0);
  EXPECT_EQ(sn_Error(), 0u);
}

TEST_F(TUMatchFixture, AutoSubstitutionCostsOnePointOnlyWithItsSwitch)
{
  for (uint32_t n_Switch : {0u, 5u})
  {
    SCOPED_TRACE(n_Switch);
    m_po_TM->pso_GetPenalties()->n_AutoSubstitution = n_Switch;
    CT_TUMatch o_Match;
    v_Evaluate(&o_Match, "Step 27 of the setup", "Step 28 of the setup", "Schritt 28 der Einrichtung");
    EXPECT_EQ(o_Match.pcso_GetPenalties()->n_AutoSubstitution, n_Switch != 0 ? 1u : 0u);
    EXPECT_EQ(o_Match.n_GetScore(), n_Switch != 0 ? 99 : 100);
    EXPECT_EQ(o_Match.b_IsExactMatch(), n_Switch == 0);
    // The lookup's value loses the same single point.
    EXPECT_EQ(o_Match.n_ApplyPenalties(100, 70, m_po_TM->pso_GetPenalties(), false), n_Switch != 0 ? 99u : 100u);
  }
}

// The user penalty is the one of the user's kind, also when the MT and the
// alignment penalty are equal.
TEST_F(TUMatchFixture, UserPenaltiesByKind)
{
  const struct
  {
    const char16_t* qcuz_User;
    uint32_t n_Alignment, n_MachineTranslation;  // TM settings
    uint32_t n_ChargedAlignment, n_ChargedMT;
  } aso_Cases[] = {
    {u"MT!", 3, 15, 0, 15}, {u"ALIGN!", 3, 15, 3, 0}, {u"PARVOL!", 5, 5, 5, 0},
    {u"MT!", 5, 5, 0, 5},   {u"anna", 3, 15, 0, 0},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so_Narrow(CT_UString(so.qcuz_User)));
    m_po_TM->pso_GetPenalties()->n_Alignment = so.n_Alignment;
    m_po_TM->pso_GetPenalties()->n_MachineTranslation = so.n_MachineTranslation;
    CT_TUMatch o_Match;
    v_Evaluate(&o_Match, "Open the file.", "Open the file.", "Datei", so.qcuz_User);
    ASSERT_EQ(sn_Error(), 0u);
    EXPECT_EQ(o_Match.pcso_GetPenalties()->n_Alignment, so.n_ChargedAlignment);
    EXPECT_EQ(o_Match.pcso_GetPenalties()->n_MachineTranslation, so.n_ChargedMT);
    EXPECT_EQ(o_Match.n_GetScore(), 100 - static_cast<int>(so.n_ChargedAlignment + so.n_ChargedMT));
    // The lookup's value: the same penalty, none with the skip switch.
    const unsigned n_Charged = so.n_ChargedAlignment + so.n_ChargedMT;
    EXPECT_EQ(o_Match.n_ApplyPenalties(100, 0, m_po_TM->pso_GetPenalties(), false), 100 - n_Charged);
    EXPECT_EQ(o_Match.n_ApplyPenalties(100, 0, m_po_TM->pso_GetPenalties(), true), 100u);
  }
}

TEST_F(TUMatchFixture, FilterValuesTheFoundTULacksCostTheAttributePenalty)
{
  const CT_UString o_Client(u"Client"), o_Acme(u"ACME"), o_Beta(u"Beta");
  m_po_TM->n_AddAttribute(&o_Client);
  m_po_TM->n_AddAttributeValue(1, &o_Acme);
  m_po_TM->n_AddAttributeValue(1, &o_Beta);
  auto* pco_Filter = const_cast<CT_AttributeValueSet*>(m_po_TM->pco_GetFilterValues());
  pco_Filter->v_AddValue(1, 1);
  pco_Filter->v_AddValue(1, 2);
  CT_TUMatch o_Match;
  o_Match.v_SetRecords(po_TU("Open the file."), po_TU("Open the file.", "Datei"));
  o_Match.pco_GetFound()->v_SetAttributeValue(1, 1u, true);
  o_Match.pco_GetDocument()->n_EvaluateMatch(nullptr, 0, 0, &o_Match);
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(o_Match.pcso_GetPenalties()->n_Attribute, 2u);
  EXPECT_EQ(o_Match.n_GetScore(), 98);
  EXPECT_EQ(o_Match.n_ApplyPenalties(100, 0, m_po_TM->pso_GetPenalties(), false), 98u);
  EXPECT_EQ(o_Description(o_Match), "Exact Match, -2% Attributes   Filter: Client: ACME, Beta");
}

// The lookup's value stops at the minimum: below it, no further penalty is
// taken (the caller drops the hit anyway).
TEST_F(TUMatchFixture, ApplyPenaltiesStopsBelowTheMinimum)
{
  m_po_TM->pso_GetPenalties()->n_AutoSubstitution = 1;
  CT_TUMatch o_Match;
  v_Evaluate(&o_Match, "Step 27 of the setup", "Step 28 of the setup", "Schritt 28 der Einrichtung", u"MT!");
  ASSERT_EQ(o_Match.i_GetAutoSubstitutions(), 1);
  // 100 - 15 = 85, below 90: the auto-substitution point is still taken
  // (it is the last step), nothing else.
  EXPECT_EQ(o_Match.n_ApplyPenalties(100, 90, m_po_TM->pso_GetPenalties(), false), 84u);
  // Already below the minimum: the user penalty is not taken.
  EXPECT_EQ(o_Match.n_ApplyPenalties(80, 90, m_po_TM->pso_GetPenalties(), false), 79u);
  // A value the user penalty eats completely stays 0.
  EXPECT_EQ(o_Match.n_ApplyPenalties(10, 0, m_po_TM->pso_GetPenalties(), false), 0u);
}

TEST(TUMatchScore, NetValueAndExactness)
{
  const struct
  {
    int i_Value;
    st_MatchPenalties so_Penalties;
    int i_SubSegmentDelta;
    int i_Score;
    bool b_Exact;
  } aso_Cases[] = {
    {0, {3, 15, 2, 1, 2, 0, 0, 1}, 0, 0, false},
    {100, {0, 0, 0, 1, 0, 0, 0, 0}, 0, 99, false},
    {100, {3, 0, 0, 0, 0, 0, 0, 0}, 0, 97, true},
    // Slot 5 is a switch, never subtracted.
    {100, {0, 0, 0, 0, 0, 7, 0, 0}, 0, 100, true},
    // The delta is not part of the net value, but an exact match has none.
    {100, {0, 0, 0, 0, 0, 0, 0, 0}, -16, 100, false},
    // Never below 0.
    {10, {0, 15, 0, 0, 0, 0, 0, 0}, 0, 0, false},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.i_Value);
    CT_TUMatch o_Match(nullptr, new CT_TURecord());
    o_Match.v_SetValue(so.i_Value);
    *o_Match.pso_GetPenalties() = so.so_Penalties;
    o_Match.v_SetSubSegmentDelta(so.i_SubSegmentDelta);
    EXPECT_EQ(o_Match.n_GetScore(), so.i_Score);
    EXPECT_EQ(o_Match.b_IsExactMatch(), so.b_Exact);
  }
}

TEST(TUMatchDescription, NamesTheRawValueAndEveryPenalty)
{
  const struct
  {
    int i_Value;
    st_MatchPenalties so_Penalties;
    int i_Delta;
    const char* qccz_Line;
  } aso_Cases[] = {
    {0, {}, 0, "Exact Match"},  // the given text (here 4135)
    {100, {0, 0, 0, 1, 0, 0, 0, 0}, 0, "Exact Match, -1% Formatting"},
    {87,
     {3, 15, 2, 1, 4, 0, 0, 1},
     7,
     "87% Fuzzy Match, -1% Formatting, -2% Attributes, -4% Placeables, -1% AutoSubstitution, "
     "-3% Alignment Penalty, -15% MT Penalty, +7% Subsegment Match"},
    {75, {}, -16, "75% Fuzzy Match, -16% Subsegment Mismatch"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_TUMatch o_Match;
    o_Match.v_SetValue(so.i_Value);
    *o_Match.pso_GetPenalties() = so.so_Penalties;
    o_Match.v_SetSubSegmentDelta(so.i_Delta);
    CT_UString o;
    o_Match.v_MakeDescription(&o, 4135);
    EXPECT_EQ(so_Narrow(o), so.qccz_Line);
  }
}

TEST(TUMatchPlaceables, MoveWrapsBothWays)
{
  CT_TUMatch o_Match;
  EXPECT_EQ(o_Match.n_MovePlaceable(1), 0);  // nothing to step through
  for (int n = 0; n < 3; ++n)
  {
    auto* pco = new CT_RTF_StringItem;
    pco->pco_GetString()->v_Set(u"x");
    o_Match.pco_GetPlaceables()->v_InTakeItem(0, pco);
  }
  o_Match.v_SetCurrentPlaceable(3);
  EXPECT_EQ(o_Match.n_MovePlaceable(1), 1);
  EXPECT_EQ(o_Match.n_MovePlaceable(-1), 3);
  EXPECT_EQ(o_Match.n_MovePlaceable(-1), 2);
  EXPECT_EQ(o_Match.n_MovePlaceable(0), 2);
}

TEST(TUMatchSettings, PenaltiesComeFromTheOptionsInSlotOrder)
{
  CT_TMOptions o_Settings;
  st_MatchPenalties so{};
  so.n_Unused = 9;
  EXPECT_EQ(o_Settings.pso_GetPenalties(&so), &so);
  const st_MatchPenalties so_Expected{3, 15, 2, 1, 2, 0, 9, 0};
  EXPECT_EQ(std::memcmp(&so, &so_Expected, sizeof so), 0);
}

// Variable values written for German with the default options.
TEST_F(TUMatchFixture, LocalizedValues)
{
  const struct
  {
    const char* qccz_Source;  // one token of the class
    CT_Token::et_Type eo_Type;
    const char16_t* qcuz_Written;
    bool b_Changed;
  } aso_Cases[] = {
    {"1,234.5", CT_Token::es_Num, u"1.234,5", true},
    {"1234.5", CT_Token::es_Num, u"1234,5", true},
    {"12", CT_Token::es_Num, u"12", false},
    {"10:30:15", CT_Token::es_Time, u"10:30:15", false},
    {"1:05 PM", CT_Token::es_Time, u"13:05:00", true},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Source);
    std::unique_ptr<CT_TURecord> po(po_TU(so.qccz_Source));
    const CT_TokenArray* pcco = po->pcco_GetSourceTokens();
    ASSERT_EQ(pcco->n_GetCount(), 1u);
    ASSERT_EQ(pcco->pcco_GetAt(1)->eo_GetType(), so.eo_Type);
    CT_UString o;
    EXPECT_EQ(CT_TURecord::sb_LocalizeToken(&o, pcco->pcco_GetAt(1), 0x0407), so.b_Changed);
    EXPECT_EQ(std::u16string(o.o_GetText()), so.qcuz_Written);
  }
  // Switched off: the text as it is.
  m_o_Options.m_o_Settings.i_LocalizeNumbers = 0;
  std::unique_ptr<CT_TURecord> po(po_TU("1234.5"));
  CT_UString o;
  EXPECT_FALSE(CT_TURecord::sb_LocalizeToken(&o, po->pcco_GetSourceTokens()->pcco_GetAt(1), 0x0407));
  EXPECT_EQ(std::u16string(o.o_GetText()), u"1234.5");
}

// Formatting the found target cannot take: one point per difference.
TEST_F(TUMatchFixture, FormattingPenaltyOfAnExactPair)
{
  CT_TUMatch o_Three;
  v_Evaluate(&o_Three, "Open {\\b the} file {\\i now} please {\\ul here}.", "Open the file now please here.",
             "Datei jetzt bitte hier \\'f6ffnen.");
  EXPECT_EQ(o_Three.i_GetValue(), 100);
  EXPECT_EQ(o_Three.pcso_GetPenalties()->n_Formatting, 3u);
  EXPECT_EQ(o_Three.n_GetScore(), 97);
  EXPECT_EQ(o_Description(o_Three), "Exact Match, -3% Formatting");
  std::string o_Bold, o_Plain;
  for (unsigned n = 0; n < 120; ++n)
  {
    o_Bold += "{\\b word} word ";
    o_Plain += "word word ";
  }
  CT_TUMatch o_Many;
  v_Evaluate(&o_Many, o_Bold.c_str(), o_Plain.c_str(), "Wort");
  EXPECT_GE(o_Many.pcso_GetPenalties()->n_Formatting, 100u);
  EXPECT_EQ(o_Many.n_GetScore(), 0);
  EXPECT_EQ(sn_Error(), 0u);
}
