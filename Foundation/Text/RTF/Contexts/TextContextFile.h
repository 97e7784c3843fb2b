// The file contexts: whole RTF documents walked paragraph by paragraph and,
// inside each paragraph, unit by unit (TextContext.h), footnote bodies and
// text boxes included, and written back whole.
//
// CT_FileContext holds what does not depend on the RTF syntax: the input and
// output files, the body file, the paragraph and unit walk, and the nested
// context that walks footnote bodies and text boxes. CT_GenericContext is
// that nested context: it walks a text already in memory (a note's body, a
// text box's content) with the same unit walk, without files or parsing.
// CT_RTFFileContext reads the document (header, document preamble, section
// preambles, body paragraphs) and writes the result.
//
// A paragraph is the items from "next start" up to its terminator (\par,
// \cell or \sect; a \par is appended when a text ends without one). Building
// it reads the TU markers of those items into coarse segments (errors
// 33200..33206 leave their marks in the error formatting) and makes the
// first unit current: a source tagged before, or one cut from virgin text
// by the segmentation rules.
//
// The walk of a batch tool:
//   vv_Open(input, output or null, footnotes)
//   while vb_GetNextParagraph(1):       1: a paragraph is ready
//     while vb_GetNextUnit():           1: a unit is current
//       pco_GetSource(), pco_GetTarget(), v_SetTargetText(...), ...
//     v_SetCurrent(null, 0)
//   vv_Close(only used fonts, only used styles)
// vb_GetNextParagraph answers 0 at the end of the document (no error
// pending) and on errors: an error of the marker build (33200..33249) or of
// the sentence build leaves the context open, and the next call writes that
// paragraph unchanged and goes on; any other error closes the context.
//
// Order: the paragraphs of the groups of the document and section preambles
// whose content is paragraphs (headers, footers) come before the body; with
// footnotes on, a unit that holds a footnote is delivered, then the units of
// the footnote's body, then the paragraph's next unit, and a unit that is
// nothing but one footnote is not delivered but its body is walked; the text
// boxes of a paragraph (\shp, \shpinst, \shptxt) come after the paragraph's
// own units. While a footnote or a text box is current, the unit accessors
// and edits below work on the nested context.
//
// Writing: every paragraph, changed or not, goes to a body file when the
// next one is read; the body file has no name (CT_File::v_OpenUnnamed, in
// the output's folder), so the system frees it however the process ends.
// Styles keep the document's own numbers in what is written, whatever the
// new header renumbered (StyleNumbers.h: a style the new header gained
// keeps its number unless the document uses it).
// vv_Close writes "{\rtf1 ", the new header (which may have gained fonts
// and styles meanwhile; styles set to be written where used only are left
// out when the body names them nowhere), the body and "}" into a temporary file
// "$QLX<8 hex digits>.$" in the output's folder, flushes it to the device
// and renames it over the output only then, in one atomic step. Until that
// step the output is untouched: a failure of any step leaves it as it was,
// removes the temporary file and leaves the error pending with the step's
// location; a process killed at any point leaves the output either as it
// was or the complete new document (and, killed during the close, at most
// the temporary file beside it). The output may be the input; a read-only output is refused with
// error 5, as a write open would refuse it. A walk stopped before the end (a user's
// cancel) is finished at vv_Close: with an output, the rest of the
// document is read and written unchanged, so the output is never cut short.
//
// Errors: the sticky error; the location is added on every way back.
// Costs: the walk is linear in the document (each paragraph's steps are
// linear in its items); writing copies the body once more at the close.
// Ownership: the context does not own the input and output file objects
// (the caller's, alive from vv_Open to vv_Close); it owns its input stream,
// body file, error formatting and nested context. The texts it walks are
// its own (the RTF file context's document, section and paragraph texts)
// or the caller's (a generic context's).
// Threads: one context on one thread at a time.
#pragma once

#include "Foundation/Text/RTF/Contexts/TextContext.h"
#include "Foundation/Text/RTF/Contexts/TextContextReader.h"
#include "Foundation/Text/RTF/Write/StyleNumbers.h"
#include "Platform/Basis/Files/WinFile.h"

#include <string>

class CT_File;
class CT_FileInput;
class CT_RTF_SpecialItem;

class QLX_TEXT_API CT_FileContext : public virtual CT_TextContext
{
public:
  CT_FileContext() = default;
  // Deletes the input stream, the error formatting and the nested context;
  // files are neither closed nor removed.
  ~CT_FileContext() override;
  CT_FileContext(const CT_FileContext&) = delete;
  CT_FileContext& operator=(const CT_FileContext&) = delete;

  // Takes the files and the footnotes flag, names the body file beside the
  // output (with an output) and opens an input stream on the input.
  virtual void vv_Open(CT_File* pco_Input, CT_File* pco_Output, int b_Footnotes);
  // 1 with the next paragraph ready (built when b_Build is set); 0 here.
  virtual int vb_GetNextParagraph(int b_Build);
  // 1 with the next unit of the paragraph current; 0 when there is none
  // (with footnotes on: also before a footnote's body is walked, which the
  // next vb_GetNextParagraph starts).
  virtual int vb_GetNextUnit();
  // Releases the input, the nested context and the body file (removed).
  virtual void vv_Close(int b_UsedFontsOnly, int b_UsedStylesOnly);

  // The error marks' formatting: \cs with the style's number, then the
  // style's on formatting.
  void v_SetErrorFormatting(const CT_RTF_Style* pcco_Style);
  const CT_RTF_Formatting* pcco_GetErrorFormatting() const { return m_pco_ErrorFormatting; }

  // ---- the current unit, in the innermost context ----
  CT_RTF_CoarseSegment* pco_GetSource() const { return pcco_Innermost()->CT_TextContext::pco_GetSource(); }
  CT_RTF_CoarseSegment* pco_GetTarget() const { return pcco_Innermost()->CT_TextContext::pco_GetTarget(); }
  int b_IsVirginSource() const { return pcco_Innermost()->CT_TextContext::b_IsVirginSource(); }
  CT_RTF_Text* pco_GetText() const { return pcco_Innermost()->CT_TextContext::pco_GetText(); }
  void v_SetSourceText(int i_From, int i_To, const CT_RTF_Text* pcco_Text);
  // With footnotes on, the footnotes go back into the source first and are
  // placed into the new target afterwards.
  void v_SetTargetText(int i_From, int i_To, const CT_RTF_Text* pcco_Text);
  // Only while no footnote or text box is current.
  void v_PlaceFootnotes();
  void v_RestoreFootnotes(int b_Clean);

  // The current unit becomes virgin text again, its items as they were
  // read (sub-segments untagged, the segments' shared formatting given
  // back to the items): what a tool does with a unit it leaves, such as
  // the units of a paragraph in a style not to be translated. The walk
  // goes on after it.
  void v_DissolveUnit();

  int b_InFootnote() const { return m_pco_Footnote != nullptr; }
  int b_InTextBox() const { return m_pco_TextBox != nullptr; }

protected:
  // Builds the units of the paragraph at next start and makes the first
  // one current; 0 when it holds none, or with an error pending.
  int b_BuildParagraph();
  // The item at the index when it is \par, \cell or \sect; else null.
  CT_RTF_SpecialItem* pco_IsParagraphTerminator(unsigned n_Index) const;
  // The first terminator from the index on; null when none.
  CT_RTF_SpecialItem* pco_FindTerminator(unsigned n_From) const;
  // Moves next start over terminators and paragraph markers: a paragraph
  // holds something else.
  void v_SkipParagraphBreaks();
  // Appends a \par to the current text and makes it the terminator.
  void v_AppendTerminator();
  // The innermost context while a footnote or text box is current.
  const CT_FileContext* pcco_Innermost() const;
  CT_FileContext* pco_Innermost() { return const_cast<CT_FileContext*>(pcco_Innermost()); }
  // The nested context, made on first need from this context's settings.
  class CT_GenericContext* pco_GetNested();
  // The next paragraph of the footnotes of the current unit: 1 with one
  // ready, also when the footnotes ran out (the paragraph's own units go
  // on); 0 with an error pending.
  int b_NextFootnoteParagraph();
  // Gives the walked note its content back (its body and references are
  // found again) and forgets it.
  void v_LeaveFootnote();
  // The next note (exact type) among the current text's items from..to;
  // null when none.
  CT_RTF_Item* pco_FindNote(unsigned n_From, unsigned n_To) const;

  CT_File* pco_GetInputFile() const { return m_pco_InputFile; }
  CT_File* pco_GetOutputFile() const { return m_pco_OutputFile; }
  CT_WinFile* pco_GetBodyFile() { return &m_o_BodyFile; }

  unsigned m_n_NextStart = 0;                      // where the next paragraph starts
  CT_RTF_SpecialItem* m_pco_Terminator = nullptr;  // ends the current paragraph
  unsigned m_n_UnitCounter = 0;                    // vb_GetNextUnit calls + 1 once built
  unsigned m_n_FootnoteUnit = 0;                   // counter of the last unit delivered; 0 none
  int32_t m_b_Footnotes = 0;
  CT_FileContext* m_pco_Nested = nullptr;  // owned; a generic context
  CT_RTF_Item* m_pco_Footnote = nullptr;   // the note whose body the nested context walks
  CT_RTF_Group* m_pco_TextBox = nullptr;   // the \shptxt group the nested context walks

private:
  CT_FileInput* m_pco_Stream = nullptr;                // owned; the input file's bytes (the base's input)
  CT_File* m_pco_InputFile = nullptr;                  // not owned
  CT_File* m_pco_OutputFile = nullptr;                 // not owned; null when only reading
  CT_WinFile m_o_BodyFile;                             // open without a name while writing
  CT_RTF_Formatting* m_pco_ErrorFormatting = nullptr;  // owned; may be null
};

class QLX_TEXT_API CT_GenericContext : public CT_FileContext
{
public:
  CT_GenericContext() = default;
  // The model's settings (CT_TextContext's copying constructor).
  explicit CT_GenericContext(const CT_TextContext* pcco_Model) : CT_TextContext(pcco_Model) {}

  // Walks the text from the item at n_Start on.
  void v_Open(CT_RTF_Text* pco_Text, unsigned n_Start);
  // 1 with the next paragraph built (also one without units); 0 at the end
  // of the text or with an error pending. The argument is not used.
  int vb_GetNextParagraph(int b_Build) override;
  // Deletes the \par this context appended, if any.
  void v_Close();

private:
  int32_t m_b_Appended = 0;
};

class QLX_TEXT_API CT_RTFFileContext : public CT_FileContext
{
public:
  CT_RTFFileContext();
  // An open context is released without writing (its body file removed).
  ~CT_RTFFileContext() override;

  // Opens the body file (with an output) and reads the document's header
  // into the old header; the new header is a copy of it. On error the
  // context is closed again.
  void vv_Open(CT_File* pco_Input, CT_File* pco_Output, int b_Footnotes) override;
  int vb_GetNextParagraph(int b_Build) override;
  // Finishes the walk and, with an output, assembles it (see above; the
  // new header's unused fonts and styles left out as asked), then releases
  // everything.
  void vv_Close(int b_UsedFontsOnly, int b_UsedStylesOnly) override;
  // The bytes the scanner has read from the input.
  uint64_t vn_GetOffset() const override;
  // Styles whose name begins with the prefix go into the style sheet
  // written only where the text written names them (the styles the tools
  // add to every document); with none set, every style is written.
  void v_SetStylesWrittenWhereUsed(std::u16string o_Prefix) { m_o_WhereUsed = std::move(o_Prefix); }
  // 1 while the document preamble (section preamble) is walked.
  int vb_IsInDocument() const override { return m_b_InDocument; }
  int vb_IsInSection() const override { return m_b_InSection; }

private:
  // The steps of vb_GetNextParagraph; false with an error pending (the
  // context then closed).
  bool b_ReadDocument();
  bool b_ReadSection();
  // The parser's preamble into the text, which becomes the current one.
  bool b_ReadPreamble(CT_RTF_ParseParagraph* pco_Parser, CT_RTF_Text* pco_Text);
  // The next paragraph of the groups of the document or section text whose
  // content is paragraphs (headers, footers); 0 when there is none left.
  int b_GetParagraph();
  // The first group (kind test) from the index on whose word's content is
  // paragraphs.
  CT_RTF_Group* pco_GetParagraphsGroup(CT_RTF_Text* pco_Text, unsigned n_From) const;
  // The text boxes of the walked paragraph: 1 when the nested context
  // stands on a paragraph of one; 0 when there are no more.
  int b_NextTextBox();
  // A text box: a \shptxt group inside \shpinst inside \shp, or the text of
  // an old drawing object (\dptxbxtext).
  static bool sb_IsTextBox(const CT_RTF_Group* pcco_Group);
  // The first text box among the items from..to of the text, in document
  // order at any depth (a shape stands in a field's result, in a group of
  // shapes, in a plain group); notes and annotations are not searched.
  static CT_RTF_Group* pco_FindTextBox(CT_RTF_Text* pco_Text, unsigned n_From, unsigned n_To);
  // The text box that follows the one walked: inside it, then after it up
  // to item n_To of the paragraph's text.
  static CT_RTF_Group* pco_FindTextBoxAfter(CT_RTF_Group* pco_Box, CT_RTF_Text* pco_Paragraph, unsigned n_To);
  // Writes a whole text to the body file (nothing without an output).
  void v_WriteText(const CT_RTF_Text* pcco_Text);
  // The output assembled beside the output file and renamed over it.
  void v_Assemble(int b_UsedFontsOnly, int b_UsedStylesOnly);
  // Takes the styles written only where used that the body names nowhere
  // out of the new header's style sheet.
  void v_DropStylesNotWritten();
  // Closes the input and the nested context and removes the body file.
  void v_Release();

  CT_RTFContext m_o_Reader;
  // The document's own style numbers for the new header's (see Writing).
  CT_RTF_StyleNumbers m_o_StyleNumbers{pco_GetOldHeader(), pco_GetNewHeader()};
  int32_t m_b_InDocument = 0;
  int32_t m_b_InSection = 0;
  int32_t m_b_AtEnd = 0;         // the last paragraph has been read
  int32_t m_b_Open = 0;          // between a successful open and the close
  std::u16string m_o_WhereUsed;  // prefix of the styles written only where used
};
