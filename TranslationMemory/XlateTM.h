// CT_RTF_XlateTM: maps a document's font table and style sheet onto a TM's,
// so that the document's segments speak the TM's numbering and the targets
// taken from the TM fit into the document.
//
// It is the font table and style sheet merge (CT_RTF_Xlate) bound to a TM:
// - fonts: every document font gets the number of the TM's font of the same
//   name; a font the TM lacks is added to the TM's table and the table is
//   stored. Then the document table gains, through sv_AddFont, the fonts
//   the TM's targets will need: "Courier New", the current target's and the
//   source's default fonts, and the pairs of the TM's font lists.
// - styles: only character styles (kinds other than \s and \ds) are mapped
//   by name; a style the TM lacks is added to the TM's sheet as a \cs style
//   with the sheet's next free number (\lang taken out), an empty TM style
//   takes the document's on text; the sheet is stored once when anything
//   was added or filled. Paragraph and section styles with a number other
//   than 0 are renumbered consecutively, in sheet order, from the TM
//   sheet's next free number on, and stay out of the TM; based-on and
//   next-style references are re-pointed through the old sheet.
// - a style name holding "," under the list separator ";" stops the style
//   mapping with error 60001.
//
// Several processes may map documents onto one TM at once. When a mapping
// must add fonts or styles, it takes the TM's write lock, reloads the TM's
// table from the data file, maps against what is stored (adding only what
// is still missing) and writes the table back before it releases the lock:
// so the numbers another process has given stay its own. A mapping that
// finds everything in the TM's table neither locks, reloads nor writes.
//
// Errors: reads and writes of the TM's tables and the list-separator check
// stop the mapping with the error pending (the document's tables may then be
// partly renumbered). Stateless; the tables and the TM are borrowed.
#pragma once

class CT_RTF_FontTable;
class CT_RTF_StyleSheet;
class CT_RTF_Text;
class CT_TranslationMemory;

class CT_RTF_XlateTM
{
public:
  void v_MakeXlateFontTable(CT_RTF_FontTable* pco_Document, CT_TranslationMemory* pco_TM);
  void v_MakeXlateFontTable(CT_RTF_FontTable* pco_Document, CT_RTF_FontTable* pco_Target);
  // The document fonts (may be null) renumber the font references of the
  // styles' texts into the TM's font table.
  void v_MakeXlateStyleSheet(const CT_RTF_StyleSheet* pcco_Document, const CT_RTF_StyleSheet* pcco_OldSheet,
                             CT_TranslationMemory* pco_TM, const CT_RTF_FontTable* pcco_DocumentFonts);
  // The same steps onto a sheet and font table of their own: no reload and
  // no write-back.
  void v_MakeXlateStyleSheet(const CT_RTF_StyleSheet* pcco_Document, const CT_RTF_StyleSheet* pcco_OldSheet,
                             CT_RTF_StyleSheet* pco_Target, const CT_RTF_FontTable* pcco_DocumentFonts,
                             const CT_RTF_FontTable* pcco_TargetFonts);

private:
  // The style steps; with a TM, what must be added is added under its lock.
  void v_MakeStyles(const CT_RTF_StyleSheet* pcco_Document, const CT_RTF_StyleSheet* pcco_OldSheet,
                    CT_RTF_StyleSheet* pco_Target, const CT_RTF_FontTable* pcco_DocumentFonts,
                    const CT_RTF_FontTable* pcco_TargetFonts, CT_TranslationMemory* pco_TM);
};
