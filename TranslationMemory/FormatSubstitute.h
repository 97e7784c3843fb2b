// CT_RTF_FormatSubstitute: carries the character formatting of a document
// segment over into the target of a TU found for it.
//
// A TU may hold the same words as the document's source in another
// formatting (bold where the document has italics, another font). The walk
// goes over the items of the document source A and the TU source B side by
// side: string items with equal strings, and special items of the same
// kind, correspond. Where corresponding items differ in formatting, the
// first not yet used formatting item of the target C whose formatting is
// the TU source's takes the document's formatting (adapted to the TM's
// current target language when a TM is given); a difference that cannot be
// carried over counts one. Where the texts diverge the walk re-aligns at
// the next string or special item of A that B holds from its current place
// on, counting one for each change of formatting passed over. When either
// text ends first, every item left in the other whose formatting differs
// from the ended text's last formatting counts one. The last item of A (the
// end of the segment) is never compared.
//
// A TU source without any formatting gives the walk nothing to find in the
// target; when it counted differences there, the formatted words of the
// document source are placed in the target by their text instead
// (FormatWords.h), and the count is what could not be placed.
//
// n_Substitute returns the count; with a null target nothing is changed and
// only the differences are counted. Costs: O(|A| x |B|) at worst (each
// re-alignment searches B from its place), O(|A| + |B|) for texts that stay
// aligned; every carried formatting searches the target once.
//
// Ownership: the texts and the TM are borrowed for one call; the object
// holds nothing between calls. One thread at a time.
#pragma once

class CT_RTF_Formatting;
class CT_RTF_Item;
class CT_RTF_Text;
class CT_TranslationMemory;

class CT_RTF_FormatSubstitute
{
public:
  CT_RTF_FormatSubstitute() = default;

  // The number of formatting differences between the document source and
  // the TU source that were not carried into the target (may be null).
  unsigned n_Substitute(const CT_RTF_Text* pcco_Document, const CT_RTF_Text* pcco_Source, CT_RTF_Text* pco_Target,
                        CT_TranslationMemory* pco_TM);

private:
  // Re-aligns the cursors after a divergence.
  void v_SyncFields(unsigned* pn_I, unsigned* pn_J);
  // Counts the items of the text from n_From to n_To whose formatting is
  // missing or differs from the formatting given.
  void v_CountRest(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To, const CT_RTF_Formatting* pcco_Last);
  // The item's character formatting, null for an item without one.
  static const CT_RTF_Formatting* spcco_GetFormatting(const CT_RTF_Item* pcco_Item);

  unsigned m_n_Count = 0;
  const CT_RTF_Text* m_pcco_A = nullptr;
  const CT_RTF_Text* m_pcco_B = nullptr;
  CT_RTF_Text* m_pco_C = nullptr;
};
