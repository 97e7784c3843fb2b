// CT_RTF_FormatWords: carries the character formatting of a document
// segment into the target of a TU whose source holds no formatting.
//
// The item-by-item substitution (FormatSubstitute.h) can only move a
// formatting onto the target items that hold the TU source's own; a plain
// TU has none to find, so a sentence with one bold word would reach the
// document with a plain target. Here the document source is read as runs
// of text in one formatting, and each run that carries any control word is
// placed in the target:
// - a run that covers all the source's text (blanks aside) formats the
//   whole target;
// - otherwise the run's text (blanks at its ends left out) is looked for as
//   whole words: it must stand once in the document source, once in the TU
//   source and once in the target (the same letters, or failing that the
//   same letters in another case, as a noun capitalised in the target),
//   and not overlap a stretch already placed. Words that match like this
//   (names, numbers, product terms) are the ones a translation keeps.
// A run that cannot be placed counts one. Groups (fields, notes) are no
// text here and break the runs; their formatting travels with them. The
// document source's last item ends the segment and is not read, as in the
// item walk.
//
// Each placed formatting is adapted to the TM's current target language
// when a TM is given. Costs: O(|A| + |B| + |C|) to read the texts, then one
// search of the three texts for every run.
//
// Ownership: the texts and the TM are borrowed for one call. One thread at
// a time.
#pragma once

class CT_RTF_Text;
class CT_TranslationMemory;

class CT_RTF_FormatWords
{
public:
  // True when no string or special item of the text carries a control word.
  static bool sb_IsPlain(const CT_RTF_Text* pcco_Text);

  // The number of formatted runs of the document source that could not be
  // placed in the target; the target takes the others.
  static unsigned sn_Carry(const CT_RTF_Text* pcco_Document, const CT_RTF_Text* pcco_Source, CT_RTF_Text* pco_Target,
                           CT_TranslationMemory* pco_TM);
};
