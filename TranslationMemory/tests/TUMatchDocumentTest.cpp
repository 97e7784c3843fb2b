// A document TU evaluated against found TUs of a TM file set with the
// English tools (English -> German), its document text given: pictures and
// fields carried into the adapted target and what they cost; the texts of
// footnotes matched as sub-segments (the delta, the target's sub-segments
// filled, kept or deleted); the lookup's value with the delta added.
#include "TURecordTestSupport.h"

#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Platform/Basis/Streams/Output.h"
#include "TMFileTestSupport.h"
#include "TranslationMemory/TUMatch.h"

#include <cstring>
#include <string>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}

std::string so_Narrow(const CT_String& o)
{
  std::string o_Out;
  for (size_t n = 0; n < o.vn_GetLength(); ++n)
    o_Out += o.vn_GetAt(n) < 128 ? static_cast<char>(o.vn_GetAt(n)) : '?';
  return o_Out;
}

// The parsed target in stored form (notes in full; a picture without its
// data).
std::string so_Stored(const CT_RTF_Text* pcco_Text)
{
  CT_MemoryOutput o_Out;
  if (pcco_Text->n_GetItems() >= 2)
    CT_RTF_EmitDatabase(o_Out, pcco_Text, 2, pcco_Text->n_GetItems(), 0);
  return std::string(o_Out.o_GetBytes());
}

// The data of the first picture of the text (its strings); "(none)"
// without one.
std::string so_Picture(const CT_RTF_Text* pcco_Text)
{
  for (unsigned n = 1; n <= pcco_Text->n_GetItems(); ++n)
    if (const auto* pcco = pco_IsA<CT_RTF_Group>(pcco_Text->pco_AtGetItem(n)))
      if (std::strcmp(pcco->qccz_GetID(), "PICT") == 0)
      {
        std::string o_Data;
        const CT_RTF_Text* pcco_Content = pcco->pcco_GetContent();
        for (unsigned i = 1; i <= pcco_Content->n_GetItems(); ++i)
          if (const auto* pcco_String = pco_IsA<CT_RTF_StringItem>(pcco_Content->pco_AtGetItem(i)))
            o_Data += so_Narrow(*pcco_String->pco_GetString());
        return o_Data;
      }
  return "(none)";
}

// The words, a footnote in sub-segment 1 with the text, and a full stop,
// as stored text is written (eight words: ten source tokens).
std::string so_Footnoted(const char* qccz_Words, const char* qccz_Note)
{
  return std::string(qccz_Words) + "\\{1>\\chftn{\\footnote \\chftn " + qccz_Note + "}<1\\}.";
}
}  // namespace

class TUMatchDocument : public TMFileFixture<CT_TranslationMemory, CT_TURecord::es_CreationUser>
{
protected:
  // The match of the document source and a found TU, not yet evaluated.
  std::unique_ptr<CT_TUMatch> po_Pair(const std::string& o_Document, const std::string& o_Source,
                                      const std::string& o_Target)
  {
    auto* pco_Document = new CT_TURecord(m_po_TM.get());
    pco_Document->v_SetSourceSegment(o_Document.c_str());
    auto* pco_Found = new CT_TURecord(m_po_TM.get());
    pco_Found->v_SetSourceSegment(o_Source.c_str());
    pco_Found->v_SetTargetSegment(o_Target.c_str());
    return std::make_unique<CT_TUMatch>(pco_Document, pco_Found);
  }

  // The pair evaluated with the document text: the document source itself.
  std::unique_ptr<CT_TUMatch> po_Evaluated(const std::string& o_Document, const std::string& o_Source,
                                           const std::string& o_Target)
  {
    std::unique_ptr<CT_TUMatch> po = po_Pair(o_Document, o_Source, o_Target);
    CT_TURecord* pco_Document = po->pco_GetDocument();
    pco_Document->n_EvaluateMatch(pco_Document->pco_GetSourceText(), 1, -1, po.get());
    return po;
  }

  // The lookup's value of v for the pair, aligned as the fuzzy lookup
  // aligns a candidate.
  unsigned n_LookupValue(CT_TUMatch* pco_Match, unsigned v)
  {
    CT_TokenDiff* pco_Diff = pco_Match->pco_GetDiff();
    pco_Diff->v_Set(pco_Match->pco_GetDocument()->pcco_GetSourceTokens(),
                    pco_Match->pco_GetFound()->pcco_GetSourceTokens(), m_po_TM->pcco_GetSourceTools());
    pco_Diff->n_Diff();
    return pco_Match->n_ApplyPenalties(v, 0, m_po_TM->pso_GetPenalties(), false);
  }

  static std::string so_Description(const CT_TUMatch& o_Match)
  {
    CT_UString o;
    o_Match.v_MakeDescription(&o, 4135);
    return so_Narrow(o);
  }
};

// Pictures and fields of the document in the found target, with the
// default placeable penalty (2) and with the placeable-difference switch.
TEST_F(TUMatchDocument, PlaceablesCarriedIntoTheTarget)
{
  const char* const qccz_Link = "See {\\field{\\*\\fldinst HYPERLINK \"http://%s.example\"}{\\fldrslt the site}} now.";
  auto o_Link = [&](const char* qccz_Host, const char* qccz_Frame = nullptr) {
    char ac[160];
    std::snprintf(ac, sizeof ac, qccz_Frame != nullptr ? qccz_Frame : qccz_Link, qccz_Host);
    return std::string(ac);
  };
  const char* const qccz_Jump = "See {\\field{\\*\\fldinst HYPERLINK \\\\l \"%s\"}{\\fldrslt %s}} now.";
  auto o_Jump = [&](const char* qccz_Mark, const char* qccz_Shown) {
    char ac[160];
    std::snprintf(ac, sizeof ac, qccz_Jump, qccz_Mark, qccz_Shown);
    return std::string(ac);
  };
  const struct
  {
    const char* qccz_Name;
    std::string o_Document, o_Source, o_Target;
    uint32_t n_TagDiffer;
    uint32_t n_Placeable;      // charged
    const char* qccz_Picture;  // the target's picture data after evaluation, or null
    std::string o_Adapted;     // the target after evaluation, or empty
  } aso_Cases[] = {
    // The document's picture replaces the target's; it costs only with the
    // switch.
    {"picture", "Click {\\pict 0102} here to start.", "Click {\\pict 0a0b} here to start.",
     "Klicken Sie {\\pict 0a0b} hier.", 0, 0, "0102", ""},
    {"picture, switch set", "Click {\\pict 0102} here to start.", "Click {\\pict 0a0b} here to start.",
     "Klicken Sie {\\pict 0a0b} hier.", 1, 2, "0102", ""},
    // A target without the picture: the placeable costs, nothing changes.
    {"picture missing in the target", "Click {\\pict 0102} here to start.", "Click {\\pict 0a0b} here to start.",
     "Klicken Sie hier.", 0, 2, "(none)", ""},
    // An outside link that differs: one placeable, the target keeps its own.
    {"HYPERLINK without \\l", o_Link("one"), o_Link("two"),
     o_Link("two", "Siehe {\\field{\\*\\fldinst HYPERLINK \"http://%s.example\"}{\\fldrslt die Seite}} jetzt."), 0, 2,
     nullptr, "Siehe {\\field {\\*\\fldinst HYPERLINK \"http://two.example\"}{\\fldrslt die Seite}} jetzt."},
    // Equal links cost nothing and change nothing.
    {"equal HYPERLINK", o_Link("one"), o_Link("one"),
     o_Link("one", "Siehe {\\field{\\*\\fldinst HYPERLINK \"http://%s.example\"}{\\fldrslt die Seite}} jetzt."), 0, 0,
     nullptr, "Siehe {\\field {\\*\\fldinst HYPERLINK \"http://one.example\"}{\\fldrslt die Seite}} jetzt."},
    // A link inside the document takes the document's mark and keeps the
    // translated text shown for it.
    {"HYPERLINK with \\l", o_Jump("intro", "here"), o_Jump("setup", "here"), o_Jump("setup", "hier"), 0, 0, nullptr,
     "See {\\field {\\*\\fldinst HYPERLINK \\\\l \"intro\"}{\\fldrslt hier}} now."},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    m_po_TM->pso_GetPenalties()->n_PlaceableDifference = so.n_TagDiffer;
    std::unique_ptr<CT_TUMatch> po = po_Evaluated(so.o_Document, so.o_Source, so.o_Target);
    ASSERT_EQ(sn_Error(), 0u);
    EXPECT_EQ(po->i_GetValue(), 100);
    EXPECT_EQ(po->pcso_GetPenalties()->n_Placeable, so.n_Placeable);
    EXPECT_EQ(po->n_GetScore(), 100 - static_cast<int>(so.n_Placeable));
    EXPECT_EQ(so_Description(*po), so.n_Placeable == 0 ? "Exact Match" : "Exact Match, -2% Placeables");
    const CT_RTF_Text* pcco_Adapted = po->pco_GetDocument()->pco_GetTargetText();
    if (so.qccz_Picture != nullptr)
    {
      EXPECT_EQ(so_Picture(pcco_Adapted), so.qccz_Picture);
    }
    if (!so.o_Adapted.empty())
    {
      EXPECT_EQ(so_Stored(pcco_Adapted), so.o_Adapted);
    }
    // The found TU keeps its own.
    EXPECT_EQ(po->pco_GetFound()->pc_GetTargetSegment(), so.o_Target);
    // The lookup's value takes the same penalty.
    EXPECT_EQ(n_LookupValue(po.get(), 100), 100 - so.n_Placeable);
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// Footnote texts as sub-segments: ten source tokens on each side, so one
// unknown text (-13) gives 100 x -13 / (4 x 20) = -16.
TEST_F(TUMatchDocument, SubSegmentDeltas)
{
  v_Add("The note we know.", "Die bekannte Anmerkung.");
  const char* const qccz_Words = "One two three four five six seven eight";
  const char* const qccz_German = "Eins zwei drei vier f\xfcnf sechs sieben acht";
  const struct
  {
    const char* qccz_Name;
    std::string o_Document, o_Source, o_Target;
    int i_Delta;
    std::string o_Adapted;
  } aso_Cases[] = {
    // The document's note differs from the found one, and the TM does not
    // know its text: the target keeps the found note's translation.
    {"unknown note", so_Footnoted(qccz_Words, "A note nobody knows."), so_Footnoted(qccz_Words, "Another note."),
     so_Footnoted(qccz_German, "Eine andere Anmerkung."), -16, so_Footnoted(qccz_German, "Eine andere Anmerkung.")},
    // The TM knows the text: the target's note takes its translation.
    {"known note", so_Footnoted(qccz_Words, "The note we know."), so_Footnoted(qccz_Words, "Another note."),
     so_Footnoted(qccz_German, "Eine andere Anmerkung."), 0, so_Footnoted(qccz_German, "Die bekannte Anmerkung.")},
    // Equal notes: nothing to do.
    {"equal note", so_Footnoted(qccz_Words, "Another note."), so_Footnoted(qccz_Words, "Another note."),
     so_Footnoted(qccz_German, "Eine andere Anmerkung."), 0, so_Footnoted(qccz_German, "Eine andere Anmerkung.")},
    // Index entries: the TM knows the document's entry, the target's entry
    // becomes the document's (hidden text) with the translation; a target
    // whose sub-segment holds a note instead takes it into the note.
    {"known index entry", std::string(qccz_Words) + "\\{1>{\\xe {The note we know.}}<1\\}.",
     std::string(qccz_Words) + "\\{1>{\\xe {Another note.}}<1\\}.",
     std::string(qccz_German) + "\\{1>{\\xe {Eine andere Anmerkung.}}<1\\}.", 0,
     std::string(qccz_German) + "\\{1>{\\xe\\v Die bekannte Anmerkung.}<1\\}."},
    {"index entry against a target note", std::string(qccz_Words) + "\\{1>{\\xe {The note we know.}}<1\\}.",
     std::string(qccz_Words) + "\\{1>{\\xe {Another note.}}<1\\}.", so_Footnoted(qccz_German, "Eine Anmerkung."), 0,
     so_Footnoted(qccz_German, "Die bekannte Anmerkung.")},
    // The document has no note: the target's goes, which is worth +7 on
    // the scale of 9 + 10 tokens: 700 / 76 = 9.
    {"orphan target note", std::string(qccz_Words) + ".", so_Footnoted(qccz_Words, "Another note."),
     so_Footnoted(qccz_German, "Eine andere Anmerkung."), 9, std::string(qccz_German) + "."},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    std::unique_ptr<CT_TUMatch> po = po_Evaluated(so.o_Document, so.o_Source, so.o_Target);
    ASSERT_EQ(sn_Error(), 0u);
    EXPECT_EQ(po->i_GetSubSegmentDelta(), so.i_Delta);
    const char* pcc_Adapted = po->pco_GetDocument()->pc_GetTargetSegment();
    ASSERT_NE(pcc_Adapted, nullptr);
    EXPECT_EQ(std::string(pcc_Adapted), so.o_Adapted);
    EXPECT_EQ(po->pco_GetFound()->pc_GetTargetSegment(), so.o_Target);
  }
  std::unique_ptr<CT_TUMatch> po = po_Evaluated(aso_Cases[0].o_Document, aso_Cases[0].o_Source, aso_Cases[0].o_Target);
  EXPECT_EQ(so_Description(*po), "Exact Match, -16% Subsegment Mismatch");
  EXPECT_FALSE(po->b_IsExactMatch());
  EXPECT_EQ(sn_Error(), 0u);
}

// The lookup's value adds the delta and stays within 0..100. On 12 + 13
// source tokens the delta is the raw sum: -13 for an unknown note, +7 for
// a target note without a counterpart.
TEST_F(TUMatchDocument, LookupValueAddsTheSubSegmentDelta)
{
  const char* const qccz_Ten = "One two three four five six seven eight nine ten";
  const char* const qccz_Eleven = "One two three four five six seven eight nine ten eleven";
  const std::string o_Target = so_Footnoted("Eins zwei drei", "Eine Anmerkung.");
  std::unique_ptr<CT_TUMatch> po_Unknown =
    po_Pair(so_Footnoted(qccz_Ten, "A note nobody knows."), so_Footnoted(qccz_Eleven, "Another note."), o_Target);
  EXPECT_EQ(n_LookupValue(po_Unknown.get(), 10), 0u);
  EXPECT_EQ(n_LookupValue(po_Unknown.get(), 13), 0u);
  EXPECT_EQ(n_LookupValue(po_Unknown.get(), 90), 77u);
  // No note in the document.
  std::unique_ptr<CT_TUMatch> po_Orphan =
    po_Pair(std::string(qccz_Eleven) + ".", so_Footnoted(qccz_Eleven, "Another note."), o_Target);
  EXPECT_EQ(n_LookupValue(po_Orphan.get(), 98), 100u);
  EXPECT_EQ(n_LookupValue(po_Orphan.get(), 80), 87u);
  EXPECT_EQ(sn_Error(), 0u);
  // The found TU is never changed by the lookup.
  EXPECT_EQ(po_Orphan->pco_GetFound()->pc_GetTargetSegment(), o_Target);
}

// The placeable text of a document segment, and the evaluation over it:
// the document's picture and number reach the found target through it.
TEST_F(TUMatchDocument, PlaceableTextOfTheSegment)
{
  const char* const qccz_Document =
    "Click {\\pict 0102} to pay 1,234.5 on {\\field{\\*\\fldinst HYPERLINK \"http://a.example\"}{\\fldrslt the site}}.";
  std::unique_ptr<CT_TUMatch> po = po_Pair(
    qccz_Document,
    "Click {\\pict 0a0b} to pay 99 on {\\field{\\*\\fldinst HYPERLINK \"http://a.example\"}{\\fldrslt the site}}.",
    "Klicken Sie {\\pict 0a0b}, um 99 auf {\\field{\\*\\fldinst HYPERLINK \"http://a.example\"}"
    "{\\fldrslt der Seite}} zu zahlen.");
  CT_TURecord* pco_Document = po->pco_GetDocument();
  auto* pco_Segment = pco_IsA<CT_RTF_CoarseSegment>(pco_Document->pco_GetSourceText()->pco_OfGetMark(1, nullptr));
  ASSERT_NE(pco_Segment, nullptr);
  po->v_BuildDocumentSegment(pco_Segment, pco_Segment, nullptr, false);
  ASSERT_EQ(sn_Error(), 0u);

  // In token order: the picture (ending in a blank), the number written for
  // German, the link.
  const CT_RTF_Text* pcco_Placeables = po->pco_GetPlaceables();
  ASSERT_EQ(pcco_Placeables->n_GetItems(), 3u);
  EXPECT_EQ(po->i_GetCurrentPlaceable(), 1);
  EXPECT_EQ(po->i_GetAutoSubstitutions(), 1);
  const auto* pcco_Picture = pco_IsA<CT_RTF_Group>(pcco_Placeables->pco_AtGetItem(1));
  ASSERT_NE(pcco_Picture, nullptr);
  EXPECT_STREQ(pcco_Picture->qccz_GetID(), "PICT");
  EXPECT_EQ(pcco_Picture->pv_GetData(), pco_Document->pcco_GetSourceTokens()->pcco_GetAt(2));
  const auto* pcco_Blank = pco_IsA<CT_RTF_StringItem>(pcco_Picture->pcco_GetContent()->pco_InGetItem(-1));
  ASSERT_NE(pcco_Blank, nullptr);
  EXPECT_EQ(so_Narrow(*pcco_Blank->pco_GetString()), " ");
  const auto* pcco_Number = pco_IsA<CT_RTF_StringItem>(pcco_Placeables->pco_AtGetItem(2));
  ASSERT_NE(pcco_Number, nullptr);
  EXPECT_EQ(so_Narrow(*pcco_Number->pco_GetString()), "1.234,5");
  int i_Language = 0;
  EXPECT_NE(
    pcco_Number->pco_GetFormatting()->pcco_GetControls()->n_GetItem(CT_RTF_Control::sh_GetControl("lang"), &i_Language),
    0u);
  EXPECT_EQ(i_Language, 0x0407);
  const auto* pcco_Link = pco_IsA<CT_RTF_Field>(pcco_Placeables->pco_AtGetItem(3));
  ASSERT_NE(pcco_Link, nullptr);
  EXPECT_STREQ(pcco_Link->qccz_GetID(), "HYPERLINK");

  // Evaluated over the placeable text: the document's picture goes in.
  po->n_Evaluate(nullptr);
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->i_GetValue(), 100);
  EXPECT_EQ(po->pcso_GetPenalties()->n_Placeable, 0u);
  EXPECT_EQ(so_Picture(pco_Document->pco_GetTargetText()), "0102 ");
  // Over the segment in its text: the same, with the document's own item.
  po->n_Evaluate(pco_Segment);
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->i_GetValue(), 100);
  EXPECT_EQ(so_Picture(pco_Document->pco_GetTargetText()), "0102");
  EXPECT_EQ(po->i_GetAutoSubstitutions(), 1);
}

TEST_F(TUMatchDocument, ParagraphFormattingOfBothTUs)
{
  std::unique_ptr<CT_TUMatch> po = po_Pair("Open the file.", "Open the file.", "Datei \\'f6ffnen.");
  CT_RTF_Formatting o_Bold;
  o_Bold.n_TakeItem(CT_RTF_Control::sh_GetControl("b"), 1, nullptr);
  po->v_SetFormatting(&o_Bold);
  const unsigned h_Bold = CT_RTF_Control::sh_GetControl("b");
  for (const CT_TURecord* pcco : {po->pco_GetDocument(), po->pco_GetFound()})
  {
    EXPECT_NE(pcco->pcco_GetSourceFormatting()->pcco_GetControls()->n_GetItem(h_Bold, nullptr), 0u);
    EXPECT_NE(pcco->pcco_GetTargetFormatting()->pcco_GetControls()->n_GetItem(h_Bold, nullptr), 0u);
  }
  // An empty formatting, or none, gives both their defaults again.
  const CT_RTF_Formatting o_Empty;
  for (const CT_RTF_Formatting* pcco_Formatting : {static_cast<const CT_RTF_Formatting*>(nullptr), &o_Empty})
  {
    po->v_SetFormatting(&o_Bold);
    po->v_SetFormatting(pcco_Formatting);
    for (const CT_TURecord* pcco : {po->pco_GetDocument(), po->pco_GetFound()})
      EXPECT_EQ(pcco->pcco_GetSourceFormatting()->pcco_GetControls()->n_GetItem(h_Bold, nullptr), 0u);
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// The lookups value their candidates with the placeables and sub-segments
// of the pair: a picture the target lacks costs the placeable penalty, an
// unknown note the sub-segment mismatch, which drops an exact candidate
// below 92 and leaves it to the fuzzy lookup.
TEST_F(TUMatchDocument, LookupsChargePlaceablesAndSubSegments)
{
  v_Add("Click {\\pict 0a0b} here to start.", "Klicken Sie hier.");
  v_Add("Click {\\pict 0c0d} here to start.", "Klicken Sie {\\pict 0c0d} hier.");
  auto* pco_Picture = new CT_TURecord(m_po_TM.get());
  pco_Picture->v_SetSourceSegment("Click {\\pict 0102} here to start.");
  CT_TUMatch o_Picture(pco_Picture, new CT_TURecord(m_po_TM.get()));
  CT_MatrixHits o_Hits(10);
  ASSERT_EQ(m_po_TM->n_FindExact(&o_Picture, &o_Hits, 70, 5), 2u);
  EXPECT_EQ(o_Hits.n_GetScoreAt(1), 100u);
  EXPECT_EQ(o_Hits.n_GetScoreAt(2), 98u);

  const std::string o_German = so_Footnoted("Eins zwei drei vier f\xfcnf sechs sieben acht", "Eine Anmerkung.");
  v_Add(so_Footnoted("One two three four five six seven eight", "Another note.").c_str(), o_German.c_str());
  auto* pco_Note = new CT_TURecord(m_po_TM.get());
  pco_Note->v_SetSourceSegment(so_Footnoted("One two three four five six seven eight", "A note nobody knows.").c_str());
  CT_TUMatch o_Note(pco_Note, new CT_TURecord(m_po_TM.get()));
  EXPECT_EQ(m_po_TM->n_FindExact(&o_Note, &o_Hits, 70, 5), 0u);
  ASSERT_EQ(m_po_TM->n_FindFuzzy(&o_Note, &o_Hits, 70, 5, 255), 1u);
  EXPECT_EQ(o_Hits.n_GetScoreAt(1), 84u);
  EXPECT_EQ(sn_Error(), 0u);
}
