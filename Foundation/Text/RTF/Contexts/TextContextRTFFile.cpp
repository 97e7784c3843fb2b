// The RTF file context: reading the document paragraph by paragraph, its
// text boxes, and writing the result (TextContextFile.h).
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"

#include "Foundation/Text/RTF/Write/EmitFile.h"
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Contexts/TextContextInt.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Streams/Output.h"

using namespace text_context;

namespace
{
// Where a text's first paragraph starts: after its head paragraph item,
// at its first item without one.
unsigned n_ParagraphStart(const CT_RTF_Text* pcco_Text)
{
  // Item indexes start at 1, so a head paragraph item at index 1 gives 2.
  const CT_RTF_Item* pcco = pcco_Text->pco_GetParagraph();
  return pcco ? pcco->n_GetTextItem() + 1 : 1;
}

bool sb_Pending()
{
  return CT_ErrorManager::spco_ErrorManager->b_IsPending();
}
}  // namespace

CT_RTFFileContext::CT_RTFFileContext() = default;

CT_RTFFileContext::~CT_RTFFileContext()
{
  if (m_b_Open)
    v_Release();
}

uint64_t CT_RTFFileContext::vn_GetOffset() const
{
  return m_o_Reader.n_GetOffset();
}

// ---- open and close ----

void CT_RTFFileContext::vv_Open(CT_File* pco_Input, CT_File* pco_Output, int b_Footnotes)
{
  // Opening again drops a walk still under way without writing it; a caller that wants its result
  // has to call vv_Close first.
  if (m_b_Open)
    v_Release();
  m_b_InDocument = m_b_InSection = m_b_AtEnd = 0;
  // Set before the first step that can fail, so the error paths below and the destructor find a
  // context to release; v_Release clears it again.
  m_b_Open = 1;
  CT_FileContext::vv_Open(pco_Input, pco_Output, b_Footnotes);
  if (sb_Pending())
  {
    QLX_ADD_LOCATION();
    v_Release();
    return;
  }
  if (pco_Output)
  {
    pco_GetBodyFile()->v_OpenUnnamed();
    if (sb_Pending())
    {
      QLX_ADD_LOCATION();
      v_Release();
      return;
    }
  }
  m_o_Reader.v_SetInput(pco_GetInput());
  CT_RTF_Header* pco_Old = pco_GetOldHeader();
  // The old header gets empty tables before the read, so a context opened a second time does not
  // carry over fonts, colours or styles of the document before.
  pco_Old->pco_GetText()->v_Set();
  pco_Old->v_Set();
  pco_Old->v_TakeColorTable(new CT_RTF_ColorTable);
  pco_Old->v_TakeFontTable(new CT_RTF_FontTable);
  pco_Old->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  pco_Old->v_TakeFileTable(new CT_RTF_FileTable);
  m_o_Reader.b_ReadHeader(pco_Old);
  if (sb_Pending())
  {
    QLX_ADD_LOCATION();
    v_Release();
    return;
  }
  pco_GetNewHeader()->pco_GetText()->v_Set();
  pco_GetNewHeader()->v_Set(pco_Old);
  // Built again here because the member's own initializer ran at construction, before either
  // header held this document's styles.
  m_o_StyleNumbers = CT_RTF_StyleNumbers(pco_Old, pco_GetNewHeader());
  // A null current text tells vb_GetNextParagraph that the document preamble is still to be read.
  v_SetText(nullptr);
  m_o_Reader.v_SetUpAll(1, this);
  // The document is written back whole: its runs keep the fonts of their
  // scripts.
  for (CT_RTF_ParseParagraph* pco_Parser :
       {static_cast<CT_RTF_ParseParagraph*>(m_o_Reader.pco_GetDocumentParser()),
        static_cast<CT_RTF_ParseParagraph*>(m_o_Reader.pco_GetSectionParser()), m_o_Reader.pco_GetParagraphParser()})
    pco_Parser->v_KeepScriptFonts(true);
}

void CT_RTFFileContext::v_Release()
{
  // The qualified call reaches the base's release only; a virtual call would come back to this
  // class's vv_Close, which itself ends here.
  CT_FileContext::vv_Close(1, 0);
  // The reader was given the stream that the base has just released, so it must not keep it.
  m_o_Reader.v_SetInput(nullptr);
  v_SetCurrent(nullptr, 0);
  v_SetText(nullptr);
  m_o_Reader.v_ClearTexts();
  m_b_InDocument = m_b_InSection = 0;
  m_b_Open = 0;
}

void CT_RTFFileContext::vv_Close(int b_UsedFontsOnly, int b_UsedStylesOnly)
{
  // With an error already pending nothing is assembled: the context is only released and the
  // output stays as it is.
  if (m_b_Open && pco_GetOutputFile() && !sb_Pending())
  {
    // A walk stopped early: the rest of the document goes out unchanged.
    if (m_pco_Footnote)
      v_LeaveFootnote();
    // The nested context takes back the \par it may have appended to the box, which would
    // otherwise go out with the paragraph.
    if (m_pco_TextBox)
    {
      static_cast<CT_GenericContext*>(m_pco_Nested)->v_Close();
      m_pco_TextBox = nullptr;
    }
    // Zero makes vb_GetNextParagraph pass over the text boxes of the paragraph where the walk
    // stopped.
    m_n_UnitCounter = 0;
    // The first call writes the paragraph the walk stopped on, with the edits made so far; the
    // later ones read and write the rest without building units.
    while (vb_GetNextParagraph(0))
      ;
    if (sb_Pending())
      QLX_ADD_LOCATION();
    else
      v_Assemble(b_UsedFontsOnly, b_UsedStylesOnly);
  }
  // A read that failed in the loop has already released the context and cleared the flag, so this
  // does not release twice.
  if (m_b_Open)
    v_Release();
}

void CT_RTFFileContext::v_WriteText(const CT_RTF_Text* pcco_Text)
{
  if (!pco_GetOutputFile())
    return;
  CT_FileOutput o_Output(pco_GetBodyFile());
  // Every text goes through the same number table, which v_DropStylesNotWritten later asks what
  // was written. It can therefore answer only after the last text is out.
  CT_RTF_EmitFile(o_Output, pcco_Text, 1, pcco_Text->n_GetItems(), pcco_GetTagFormatting(), &m_o_StyleNumbers);
  o_Output.vv_Close();
  if (sb_Pending())
    QLX_ADD_LOCATION();
}

void CT_RTFFileContext::v_Assemble(int b_UsedFontsOnly, int b_UsedStylesOnly)
{
  CT_File* pco_Output = pco_GetOutputFile();
  // The body is read from its descriptor: it has no name to open.
  const CT_WinFile* pcco_Body = pco_GetBodyFile();
  // An output that may not be written is not replaced either.
  if (CT_FileSystem::sb_IsExistent(pco_Output->o_GetPath()) && CT_FileSystem::sb_IsReadOnly(pco_Output->o_GetPath()))
  {
    // Sets the error a refused write would give, since a rename alone might replace a file marked
    // read-only.
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_AccessDenied, pco_Output->o_GetSystemPath());
    QLX_ADD_LOCATION();
    return;
  }
  // The whole document goes into a file of its own beside the output and
  // replaces the output only once it is complete on the device.
  v_DropStylesNotWritten();
  CT_UString o_Name(pco_Output->o_GetPath());
  CT_FileSystem::sv_MakeTemporaryName(&o_Name, u"$QLX", u"$", 0);
  QLX_RETURN_IF_ERROR();
  CT_WinFile o_Whole(o_Name);
  o_Whole.vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone, 1, 0);
  if (!sb_Pending())
  {
    CT_FileOutput o_Output(&o_Whole);
    // Seven bytes: the brace, one backslash (escaped in the literal), r, t, f, 1 and the blank
    // that ends the control word.
    o_Output.vv_Append("{\\rtf1 ", 7);
    CT_RTF_EmitHeader(o_Output, pco_GetNewHeader(), b_UsedFontsOnly, b_UsedStylesOnly, &m_o_StyleNumbers);
    // Closed before the body is appended directly to the file, so that header bytes still held by
    // the output cannot land behind the body.
    o_Output.vv_Close();
    if (sb_Pending())
      QLX_ADD_LOCATION();
  }
  if (!sb_Pending())
  {
    o_Whole.v_Append(pcco_Body, 4096);
    if (sb_Pending())
      QLX_ADD_LOCATION();
  }
  if (!sb_Pending())
  {
    // Ends the group opened by the first seven bytes. The flush follows the last write, so the
    // rename below never puts a file in place that is not yet on the device.
    o_Whole.vn_Write("}", 1);
    if (!sb_Pending())
      o_Whole.vv_Flush();
    if (sb_Pending())
      QLX_ADD_LOCATION();
  }
  if (!sb_Pending())
  {
    // The file was opened without sharing, so its handle is given up before the rename; an error
    // in closing also keeps the output from being replaced.
    o_Whole.vv_Close();
    if (!sb_Pending() && !CT_FileSystem::sb_RenameReplacing(o_Name, pco_Output->o_GetPath()))
      QLX_ADD_LOCATION();
  }
  if (sb_Pending())
  {
    // The output stays as it was; the error of the failed step is kept.
    o_Whole.vv_Close();
    // The removal can fail as well, for instance when the file was never created; ignoring its
    // error keeps the first one pending for the caller.
    CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
    CT_FileSystem::sb_Remove(o_Name);
    CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  }
}

void CT_RTFFileContext::v_DropStylesNotWritten()
{
  CT_RTF_StyleSheet* pco_Sheet = pco_GetNewHeader()->pco_GetStyleSheet();
  // Every name starts with an empty prefix, so without this test a context with no prefix set
  // would lose all named styles the body does not use.
  if (m_o_WhereUsed.empty() || pco_Sheet == nullptr)
    return;
  // Counts down because taking a style out moves the ones behind it: with five styles, removing
  // number 4 can only shift number 5, which has been looked at.
  for (unsigned n = pco_Sheet->n_GetStyles(); n >= 1; --n)
  {
    const CT_RTF_Style* pcco = pco_Sheet->pco_AtGetStyle(n);
    const CT_UString* pcco_Name = pcco->pcco_GetName();
    if (pcco_Name && pcco_Name->o_GetText().starts_with(m_o_WhereUsed) &&
        !m_o_StyleNumbers.b_IsWritten(pcco->i_GetNumber()))
      delete pco_Sheet->pco_AtGiveStyle(n);
  }
}

// ---- reading ----

bool CT_RTFFileContext::b_ReadDocument()
{
  // Stays set while the groups of the document preamble are walked, until b_ReadSection clears it.
  m_b_InDocument = 1;
  return b_ReadPreamble(m_o_Reader.pco_GetDocumentParser(), m_o_Reader.pco_GetDocumentText());
}

bool CT_RTFFileContext::b_ReadSection()
{
  m_b_InDocument = 0;
  m_b_InSection = 1;
  return b_ReadPreamble(m_o_Reader.pco_GetSectionParser(), m_o_Reader.pco_GetSectionText());
}

bool CT_RTFFileContext::b_ReadPreamble(CT_RTF_ParseParagraph* pco_Parser, CT_RTF_Text* pco_Text)
{
  v_SetText(pco_Text);
  pco_Text->v_Set();
  // The parser's answer is not used: only a pending error counts as failure.
  pco_Parser->b_Parse(pco_Text);
  if (!sb_Pending())
    return true;
  QLX_ADD_LOCATION();
  v_Release();
  return false;
}

CT_RTF_Group* CT_RTFFileContext::pco_GetParagraphsGroup(CT_RTF_Text* pco_Text, unsigned n_From) const
{
  for (unsigned n = n_From; n <= pco_Text->n_GetItems(); ++n)
  {
    auto* pco = static_cast<CT_RTF_Group*>(pco_Text->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()));
    // A group without a control word has no entry to ask for its kind of content. Groups inside
    // other groups are not searched here.
    if (!pco || !pco->h_GetControl())
      continue;
    const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(pco->h_GetControl());
    if (pcco && pcco->eo_GetContent() == CT_RTF_Control::es_ContentParagraphs)
      return pco;
  }
  return nullptr;
}

int CT_RTFFileContext::b_GetParagraph()
{
  // The walk's place is kept in the current text: if it belongs to a group, that group is being
  // walked; if not, the preamble itself is current and its first group is looked for.
  CT_RTF_Group* pco_Group = CT_TextContext::pco_GetText()->pco_GetGroup();
  if (!pco_Group)
  {
    pco_Group = pco_GetParagraphsGroup(CT_TextContext::pco_GetText(), 1);
    if (!pco_Group)
      return 0;
    v_SetText(pco_Group->pcco_GetContent());
    m_n_NextStart = n_ParagraphStart(pco_Group->pcco_GetContent());
    m_pco_Terminator = nullptr;
  }
  else if (m_pco_Terminator)
    m_n_NextStart = m_pco_Terminator->n_GetTextItem() + 1;
  for (;;)
  {
    v_SkipParagraphBreaks();
    // With the last terminator at item 7 the next start is 8; in a group of 7 items that lies past
    // the end, and the walk leaves the group.
    if (m_n_NextStart <= CT_TextContext::pco_GetText()->n_GetItems())
      break;
    CT_RTF_Text* pco_Holder = pco_Group->pco_GetText();
    // Back to the text that holds the group; the search goes on behind the group's own item, so no
    // group is walked twice.
    v_SetText(pco_Holder);
    pco_Group = pco_GetParagraphsGroup(pco_Holder, pco_Group->n_GetTextItem() + 1);
    if (!pco_Group)
      return 0;
    v_SetText(pco_Group->pcco_GetContent());
    m_n_NextStart = n_ParagraphStart(pco_Group->pcco_GetContent());
    // The old terminator lies in the group just left, and its index means nothing in this one.
    m_pco_Terminator = nullptr;
  }
  m_pco_Terminator = pco_FindTerminator(m_n_NextStart);
  if (!m_pco_Terminator)
    v_AppendTerminator();
  return 1;
}

int CT_RTFFileContext::b_NextTextBox()
{
  // Only the walked paragraph's items: a header's content holds more.
  CT_RTF_Text* pco_Text = CT_TextContext::pco_GetText();
  const unsigned n_To = m_pco_Terminator ? m_pco_Terminator->n_GetTextItem() : pco_Text->n_GetItems();
  CT_RTF_Group* pco_Box = nullptr;
  if (!m_pco_TextBox)
    pco_Box = pco_FindTextBox(pco_Text, m_n_NextStart, n_To);
  for (;;)
  {
    if (m_pco_TextBox)
    {
      // One paragraph of the box is handed out per call; the box stays current between calls.
      if (m_pco_Nested->vb_GetNextParagraph(1))
        return 1;
      // On an error the box stays current, so once the caller has cleared the error the next call
      // goes on in the same box.
      QLX_RETURN_IF_ERROR(0);
      static_cast<CT_GenericContext*>(m_pco_Nested)->v_Close();
      // Searched after the nested close, which removes an appended \par, and before the pointer is
      // cleared, since the search starts from the box just walked.
      pco_Box = pco_FindTextBoxAfter(m_pco_TextBox, pco_Text, n_To);
      m_pco_TextBox = nullptr;
    }
    if (!pco_Box)
      return 0;
    m_pco_TextBox = pco_Box;
    // The next turn of the loop asks for the box's first paragraph; a box that yields none is left
    // again for the one after it.
    static_cast<CT_GenericContext*>(pco_GetNested())->v_Open(pco_Box->pcco_GetContent(), 1);
  }
}

bool CT_RTFFileContext::sb_IsTextBox(const CT_RTF_Group* pcco_Group)
{
  const st_Words& so = so_Words();
  const unsigned h = pcco_Group->h_GetControl();
  if (h == so.h_DPTXBXTEXT)
    return true;
  if (h != so.h_SHPTXT)
    return false;
  // Climbs two levels through the texts that hold the groups: the box's text must belong to
  // \shpinst, and that group's text to \shp. A \shptxt standing anywhere else is no text box.
  const CT_RTF_Group* pcco_Instance = pcco_Group->pco_GetText()->pco_GetGroup();
  const CT_RTF_Group* pcco_Shape = pcco_Instance ? pcco_Instance->pco_GetText()->pco_GetGroup() : nullptr;
  return pcco_Instance && pcco_Shape && pcco_Instance->h_GetControl() == so.h_SHPINST &&
         pcco_Shape->h_GetControl() == so.h_SHP;
}

CT_RTF_Group* CT_RTFFileContext::pco_FindTextBox(CT_RTF_Text* pco_Text, unsigned n_From, unsigned n_To)
{
  for (unsigned n = n_From; n <= n_To && n <= pco_Text->n_GetItems(); ++n)
  {
    auto* pco_Group =
      static_cast<CT_RTF_Group*>(pco_Text->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()));
    // Notes and annotations are no place for a box the walk would reach:
    // footnote bodies have a walk of their own.
    if (!pco_Group || pco_IsA<CT_RTF_Note>(pco_Group) || pco_IsA<CT_RTF_Annotation>(pco_Group))
      continue;
    // An outer box is returned before its content is searched; pco_FindTextBoxAfter finds the
    // boxes inside it once it has been walked.
    if (sb_IsTextBox(pco_Group))
      return pco_Group;
    // n_To limits only the level the caller named; the content of a group is searched whole.
    CT_RTF_Text* pco_Content = pco_Group->pcco_GetContent();
    if (CT_RTF_Group* pco = pco_FindTextBox(pco_Content, 1, pco_Content->n_GetItems()))
      return pco;
  }
  return nullptr;
}

CT_RTF_Group* CT_RTFFileContext::pco_FindTextBoxAfter(CT_RTF_Group* pco_Box, CT_RTF_Text* pco_Paragraph, unsigned n_To)
{
  // A box inside the box (its units are walked, its content as it is now),
  // then the boxes after it, level by level up to the paragraph's text.
  CT_RTF_Text* pco_Content = pco_Box->pcco_GetContent();
  if (CT_RTF_Group* pco = pco_FindTextBox(pco_Content, 1, pco_Content->n_GetItems()))
    return pco;
  // For a box whose shape is item 3 of a paragraph ending at item 9, this searches the rest of
  // \shpinst, then the rest of \shp, then items 4 to 9 of the paragraph.
  for (CT_RTF_Group* pco_Group = pco_Box; pco_Group;)
  {
    CT_RTF_Text* pco_Holder = pco_Group->pco_GetText();
    const bool b_Paragraph = pco_Holder == pco_Paragraph;
    if (CT_RTF_Group* pco =
          pco_FindTextBox(pco_Holder, pco_Group->n_GetTextItem() + 1, b_Paragraph ? n_To : pco_Holder->n_GetItems()))
      return pco;
    if (b_Paragraph)
      return nullptr;
    pco_Group = pco_Holder->pco_GetGroup();
  }
  return nullptr;
}

int CT_RTFFileContext::vb_GetNextParagraph(int b_Build)
{
  // At the end of the document the context stays open, because vv_Close still has to assemble the
  // output.
  if (!m_b_Open || m_b_AtEnd)
    return 0;
  QLX_RETURN_IF_ERROR(0);
  if (m_pco_Footnote)
    return b_NextFootnoteParagraph();
  // A paragraph taken without building has a zero counter, and its text boxes are not visited.
  if (m_n_UnitCounter != 0)
  {
    if (b_NextTextBox())
      return 1;
    QLX_RETURN_IF_ERROR(0);
  }
  v_SetCurrent(nullptr, 0);
  if (!CT_TextContext::pco_GetText() && !b_ReadDocument())
    return 0;
  CT_RTF_Text* pco_Paragraph = m_o_Reader.pco_GetParagraphText();
  bool b_Read = true;  // a paragraph of the body is to be read
  for (;;)
  {
    CT_RTF_Text* pco_Text = CT_TextContext::pco_GetText();
    // While a header or footer is walked the current text is the group's content; the text holding
    // the group tells which preamble it belongs to.
    if (pco_Text->pco_GetGroup())
      pco_Text = pco_Text->pco_GetGroup()->pco_GetText();
    if (pco_Text == m_o_Reader.pco_GetDocumentText() || pco_Text == m_o_Reader.pco_GetSectionText())
    {
      if (b_GetParagraph())
      {
        b_Read = false;
        break;
      }
      // The preamble is written only when its groups have no paragraph left, so edits made in
      // headers and footers are in it.
      v_WriteText(pco_Text);
      if (sb_Pending())
      {
        QLX_ADD_LOCATION();
        v_Release();
        return 0;
      }
      if (pco_Text == m_o_Reader.pco_GetDocumentText())
      {
        if (!b_ReadSection())
          return 0;
        continue;
      }
      // The section preamble is done. b_Read is still true, so the section's first body paragraph
      // is read below.
      m_b_InSection = 0;
      v_SetText(pco_Paragraph);
      break;
    }
    // The body paragraph just walked.
    v_WriteText(pco_Paragraph);
    if (sb_Pending())
    {
      QLX_ADD_LOCATION();
      v_Release();
      return 0;
    }
    const unsigned n_Items = pco_Paragraph->n_GetItems();
    const CT_RTF_Item* pcco_Last = n_Items ? pco_Paragraph->pco_AtGetItem(n_Items) : nullptr;
    const auto* pcco_Special = pcco_Last ? pco_IsA<const CT_RTF_SpecialItem>(pcco_Last) : nullptr;
    // Decides from the last item: after \par or \cell the next body paragraph follows, while \sect
    // or an empty text leads to a new section preamble, whose headers and footers are walked
    // before its body.
    const bool b_SameSection = pcco_Last && (pcco_Last->vpv_IsA(CT_RTF_Item::spcco_GetType()) ||
                                             (pcco_Special && pcco_Special->h_GetControl() != so_Words().h_SECT));
    if (b_SameSection)
      break;
    if (!b_ReadSection())
      return 0;
  }
  if (b_Read)
  {
    v_SetText(pco_Paragraph);
    // The paragraph text is used again for each body paragraph, so the one before must have been
    // written by now.
    pco_Paragraph->v_Set();
    if (!m_o_Reader.pco_GetParagraphParser()->b_Parse(pco_Paragraph))
    {
      if (sb_Pending())
      {
        QLX_ADD_LOCATION();
        v_Release();
        return 0;
      }
      // No paragraph and no error means the end of the body; the flag keeps later calls from
      // writing the last paragraph again.
      m_b_AtEnd = 1;
      return 0;
    }
    m_n_NextStart = n_ParagraphStart(pco_Paragraph);
    m_pco_Terminator = nullptr;
  }
  if (b_Build)
  {
    // The result is not used: a paragraph without units still counts as the next one, and only a
    // pending error makes the answer 0.
    b_BuildParagraph();
    QLX_RETURN_IF_ERROR(0);
  }
  return 1;
}
