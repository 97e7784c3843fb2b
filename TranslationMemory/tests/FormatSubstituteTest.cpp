// Format substitution: which formatting differences between a document
// segment and a TU source are carried into the TU's target, which count,
// and that the walk stays inside both texts.
#include "TURecordTestSupport.h"

#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "TranslationMemory/FormatSubstitute.h"

using namespace rtf_paragraph_test;

namespace
{
struct st_Substituted
{
  unsigned n_Count;
  std::string o_Target;  // the target's items after the call
};

st_Substituted so_Substitute(const char* qccz_Document, const char* qccz_Source, const char* qccz_Target,
                             CT_TranslationMemory* pco_TM = nullptr, void (*pf_Edit)(CT_RTF_Text*) = nullptr)
{
  CT_RTF_Text o_A, o_B, o_C;
  o_Read(qccz_Document, &o_A);
  o_Read(qccz_Source, &o_B);
  o_Read(qccz_Target, &o_C);
  if (pf_Edit != nullptr)
    pf_Edit(&o_B);
  CT_RTF_FormatSubstitute o;
  const unsigned n = o.n_Substitute(&o_A, &o_B, &o_C, pco_TM);
  return {n, o_Formatted(o_C)};
}

// Empties the formatting of the TU source's item that holds "hello".
void sv_PlainHello(CT_RTF_Text* pco_Text)
{
  for (unsigned n = 1; n <= pco_Text->n_GetItems(); ++n)
    if (auto* pco =
          static_cast<CT_RTF_StringItem*>(pco_Text->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_StringItem::spcco_GetType())))
      if (*pco->pco_GetString() == u"hello")
        pco->pco_GetFormatting()->v_Set();
}
}  // namespace

TEST(FormatSubstitute, Cases)
{
  const struct
  {
    const char* qccz_Document;
    const char* qccz_Source;
    const char* qccz_Target;
    unsigned n_Count;
    const char* qccz_Result;  // the target afterwards; null: unchanged
    void (*pf_Edit)(CT_RTF_Text*);
  } aso_Cases[] = {
    // Identical texts: nothing to do.
    {"Say {\\b hello} now", "Say {\\b hello} now", "Sag {\\b hallo} jetzt", 0, nullptr, nullptr},
    // Italics in the document where the TU has bold: the target's bold
    // run takes the italics.
    {"Say {\\i hello} now", "Say {\\b hello} now", "Sag {\\b hallo} jetzt", 0,
     "{S \\s:} \"Sag \" \"hallo\"/\\i1/ \" jetzt\"", nullptr},
    // Each target run is used once: the second bold word stays bold and counts.
    {"{\\i one} and {\\i two} end", "{\\b one} and {\\b two} end", "{\\b eins} und zwei", 1,
     "{S \\s:} \"eins\"/\\i1/ \" und zwei\"", nullptr},
    // A TU source formatting without any control word cannot be found in
    // the target: it counts and the target stays.
    {"Say {\\i hello} now", "Say {\\b hello} now", "Sag hallo jetzt", 1, nullptr, sv_PlainHello},
    // An extra word in its own formatting: the re-alignment counts the
    // changes it passes and goes on at the next shared word.
    {"{\\b Say} {\\i very} {\\b hello} now", "{\\b Say} {\\b hello} now", "{\\b Sag} hallo", 2, nullptr, nullptr},
    // The document ends while the re-alignment searches: the change counts,
    // and so does every TU item left that is not in the document's last
    // formatting (all but "two").
    {"Say {\\i other} end", "Say {\\b one} {\\i two} {\\b three} end", "x", 5, nullptr, nullptr},
    // The TU source ends first, after a group both texts have: the
    // document's items left count against the TU's last formatting (only
    // "more" differs), and nothing past the TU source is read.
    {"Say {\\b hello}{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} and {\\i more} words .",
     "Say {\\b hello}{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}", "x", 1, nullptr, nullptr},
    // A plain TU source: the formatted words go to the same words of the
    // target, in another case where the target capitalises them; a run over
    // the whole source formats the whole target.
    {"Open {\\b Quelix} and {\\i K2} now", "Open Quelix and K2 now", "K2 und Quelix jetzt", 0,
     "{S \\s:} \"K2\"/\\i1/ \" und \" \"Quelix\"/\\b1/ \" jetzt\"", nullptr},
    {"The {\\b scanner} works", "The scanner works", "Der Scanner geht", 0,
     "{S \\s:} \"Der \" \"Scanner\"/\\b1/ \" geht\"", nullptr},
    {"{\\i Say hello now}.", "Say hello now.", "Sag hallo jetzt.", 0, "{S \\s:} \"Sag hallo jetzt.\"/\\i1/", nullptr},
    // Words the target does not hold, holds twice, or holds only inside a
    // longer word cannot be placed: each counts, the target stays.
    {"Say {\\b hello} now", "Say hello now", "Sag hallo jetzt", 1, nullptr, nullptr},
    {"Open {\\b Quelix} now", "Open Quelix now", "Quelix, Quelix", 1, nullptr, nullptr},
    {"Open {\\b Lix} now", "Open Lix now", "Quelix jetzt", 1, nullptr, nullptr},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Document);
    CT_RTF_Text o_Before;
    const std::string o_Unchanged = o_Read(so.qccz_Target, &o_Before);
    const st_Substituted so_Result =
      so_Substitute(so.qccz_Document, so.qccz_Source, so.qccz_Target, nullptr, so.pf_Edit);
    EXPECT_EQ(so_Result.n_Count, so.n_Count);
    EXPECT_EQ(so_Result.o_Target, so.qccz_Result ? std::string(so.qccz_Result) : o_Unchanged);
  }
}

TEST(FormatSubstitute, CarriedFormattingIsAdaptedToTheTarget)
{
  // A Hebrew target: the carried formatting reads right to left.
  auto po_TM = spo_MakeTM();
  po_TM->pso_GetSetup()->aso_Targets[0].n_Primary = CT_Language::eo_Hebrew;
  po_TM->pso_GetSetup()->aso_Targets[0].n_Sub = 1;
  const st_Substituted so = so_Substitute("Say {\\i hello} now", "Say {\\b hello} now", "{\\b x} y", po_TM.get());
  EXPECT_EQ(so.n_Count, 0u);
  EXPECT_EQ(so.o_Target, "{S \\s:} \"x\"/\\i1\\rtlch1/ \" y\"");
}
