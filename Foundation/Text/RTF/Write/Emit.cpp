// The RTF writer's visitor: dispatch, formatting groups and the base rules
// per item kind (Emit.h).
#include "Foundation/Text/RTF/Write/Emit.h"

#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/ShapeWords.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/RTF/Write/StyleNumbers.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Strings/String.h"

#include <cstring>

namespace
{
// Turns the items of a text into RTF bytes on one output. The range form of vv_Emit walks a text
// and hands single items to the dispatching form, which picks an operation by class; groups,
// paragraphs, notes and annotations come back to the range form for their content. Two members
// carry state from item to item: the formatting whose group is open and the direction of the
// current paragraph. The range form saves and restores both, so nested content cannot disturb the
// text around it.
unsigned sh_Known(const char* qccz_Name)
{
  return CT_RTF_Control::sh_GetKnownControl(qccz_Name);
}

// The direction words and the words of the complex script's ("associated")
// formatting.
struct st_DirectionWords
{
  unsigned h_RTLCH = sh_Known("rtlch");
  unsigned h_LTRCH = sh_Known("ltrch");
  unsigned ah_Associated[19] = {sh_Known("ab"),      sh_Known("acaps"), sh_Known("acf"),    sh_Known("adn"),
                                sh_Known("aexpnd"),  sh_Known("af"),    sh_Known("afs"),    sh_Known("ai"),
                                sh_Known("alang"),   sh_Known("aoutl"), sh_Known("ascaps"), sh_Known("ashad"),
                                sh_Known("astrike"), sh_Known("aul"),   sh_Known("auld"),   sh_Known("auldb"),
                                sh_Known("aulnone"), sh_Known("aulw"),  sh_Known("aup")};

  // Compares handles, not names, in a plain scan of the table; the direction words themselves are
  // not in it, so callers test for them separately.
  bool b_IsAssociated(unsigned h_Control) const
  {
    for (unsigned h : ah_Associated)
      if (h == h_Control)
        return true;
    return false;
  }
};

const st_DirectionWords& so_DirectionWords()
{
  // Built on the first call, so the handles are looked up then and not at program start; the
  // language makes this initialisation safe across threads, and the object is const afterwards.
  static const st_DirectionWords so;
  return so;
}

// The direction the list leaves in effect: its last direction word's, else
// the one given.
bool sb_RightToLeftAfter(const CT_RTF_Controls* pcco_Controls, bool b_Before)
{
  const st_DirectionWords& so = so_DirectionWords();
  for (unsigned n = 1; n <= pcco_Controls->n_GetItems(); ++n)
  {
    unsigned h_Control = 0;
    int i_Value = 0;
    pcco_Controls->v_AtGetItem(n, &h_Control, &i_Value);
    // Each direction word overwrites the one before: "\rtlch\ab\ltrch\b" ends as false whatever
    // b_Before was, while "\b\ab" hands b_Before back.
    if (h_Control == so.h_RTLCH || h_Control == so.h_LTRCH)
      b_Before = h_Control == so.h_RTLCH;
  }
  return b_Before;
}

// True when an associated word of the list does not stand after a \rtlch
// of the list itself (with no \ltrch between).
bool sb_AssociatedUndirected(const CT_RTF_Controls* pcco_Controls)
{
  const st_DirectionWords& so = so_DirectionWords();
  // Starts as false even in a right-to-left paragraph, because only a \rtlch in the list itself
  // counts. "\rtlch\ab\ltrch\b" gives false, "\rtlch\ltrch\ab" gives true; one such word is
  // enough.
  bool b_RightToLeft = false;
  for (unsigned n = 1; n <= pcco_Controls->n_GetItems(); ++n)
  {
    unsigned h_Control = 0;
    int i_Value = 0;
    pcco_Controls->v_AtGetItem(n, &h_Control, &i_Value);
    if (h_Control == so.h_RTLCH || h_Control == so.h_LTRCH)
      b_RightToLeft = h_Control == so.h_RTLCH;
    else if (!b_RightToLeft && so.b_IsAssociated(h_Control))
      return true;
  }
  return false;
}
}  // namespace

void CT_RTF_Emit::v_Append(const char* qcc_Bytes, size_t n_Length)
{
  if (n_Length != 0)
    m_pco_Output->vv_Append(qcc_Bytes, n_Length);
}

void CT_RTF_Emit::v_Append(const char* qccz_Bytes)
{
  v_Append(qccz_Bytes, std::strlen(qccz_Bytes));
}

int CT_RTF_Emit::i_StyleNumber(int i_Number) const
{
  return m_pco_StyleNumbers != nullptr ? m_pco_StyleNumbers->i_Written(i_Number) : i_Number;
}

void CT_RTF_Emit::v_EmitControlWord(unsigned h_Control, int i_Value)
{
  // Only the values of style words go through the map. Font sizes, colours and the like must pass
  // unchanged, even when they happen to equal a style number.
  if (m_pco_StyleNumbers != nullptr && CT_RTF_StyleNumbers::sb_IsStyleWord(h_Control))
    i_Value = m_pco_StyleNumbers->i_Written(i_Value);
  sv_EmitControlWord(m_pco_Output, h_Control, i_Value);
}

void CT_RTF_Emit::v_EmitControls(const CT_RTF_Controls* pcco_Controls)
{
  if (m_b_DocumentRuns && sb_AssociatedUndirected(pcco_Controls))
    return v_EmitDirectedControls(pcco_Controls);
  // With neither a style map nor document runs the static writer does the whole job. An empty list
  // goes there too, since the code below would still write its closing blank.
  if ((m_pco_StyleNumbers == nullptr && !m_b_DocumentRuns) || pcco_Controls->n_GetItems() == 0)
    return sv_EmitControls(m_pco_Output, pcco_Controls);
  for (unsigned n = 1; n <= pcco_Controls->n_GetItems(); ++n)
  {
    unsigned h_Control = 0;
    int i_Value = 0;
    pcco_Controls->v_AtGetItem(n, &h_Control, &i_Value);
    // Script font words are held back here: document RTF gets them after the loop, a writer with
    // only a style map not at all.
    if (!sb_IsScriptFontWord(h_Control))
      v_EmitControlWord(h_Control, i_Value);
  }
  if (m_b_DocumentRuns)
    sv_EmitScriptFonts(m_pco_Output, pcco_Controls);
  // The blank ends the last control word; without it, letters or digits that follow would be read
  // as part of the word.
  v_Append(" ", 1);
}

// Goes through the list twice, associated words first, then the rest. In a left-to-right paragraph
// "\b\ab\fs24\afs24" becomes "\rtlch\ab\afs24\ltrch\b\fs24 "; in a right-to-left one a second
// \rtlch stands before the blank.
void CT_RTF_Emit::v_EmitDirectedControls(const CT_RTF_Controls* pcco_Controls)
{
  const st_DirectionWords& so = so_DirectionWords();
  const bool b_RightToLeft = sb_RightToLeftAfter(pcco_Controls, m_b_RightToLeft);
  const unsigned n_Items = pcco_Controls->n_GetItems();
  v_EmitControlWord(so.h_RTLCH, 1);
  bool b_Western = false;
  for (unsigned n = 1; n <= n_Items; ++n)
  {
    unsigned h_Control = 0;
    int i_Value = 0;
    pcco_Controls->v_AtGetItem(n, &h_Control, &i_Value);
    // The list's own direction words are dropped in both passes, as new ones are written around
    // the two parts. Script font words do set b_Western, so a list with no other western words
    // still gets its western part.
    if (so.b_IsAssociated(h_Control))
      v_EmitControlWord(h_Control, i_Value);
    else if (h_Control != so.h_RTLCH && h_Control != so.h_LTRCH)
      b_Western = true;
  }
  // A left-to-right run needs the \ltrch even without western words, or its text would stay under
  // the \rtlch above. A right-to-left run without them can simply leave that \rtlch in effect.
  if (b_Western || !b_RightToLeft)
  {
    v_EmitControlWord(so.h_LTRCH, 1);
    for (unsigned n = 1; n <= n_Items; ++n)
    {
      unsigned h_Control = 0;
      int i_Value = 0;
      pcco_Controls->v_AtGetItem(n, &h_Control, &i_Value);
      if (!so.b_IsAssociated(h_Control) && h_Control != so.h_RTLCH && h_Control != so.h_LTRCH &&
          !sb_IsScriptFontWord(h_Control))
        v_EmitControlWord(h_Control, i_Value);
    }
    sv_EmitScriptFonts(m_pco_Output, pcco_Controls);
    if (b_RightToLeft)
      v_EmitControlWord(so.h_RTLCH, 1);
  }
  v_Append(" ", 1);
}

void CT_RTF_Emit::v_EmitParagraphFormatting(const CT_RTF_Formatting* pcco_Formatting)
{
  v_Append("\\plain ");
  // Cleared first so that this list is not written by the direction of the previous paragraph. The
  // value set at the end then holds for the runs that follow, until the next paragraph formatting
  // or the end of the range.
  m_b_RightToLeft = false;
  v_EmitControls(pcco_Formatting->pcco_GetControls());
  m_b_RightToLeft = sb_RightToLeftAfter(pcco_Formatting->pcco_GetControls(), false);
}

void CT_RTF_Emit::vv_Emit(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To)
{
  const bool b_SavedRightToLeft = m_b_RightToLeft;
  const CT_RTF_Text* pcco_SavedText = m_pcco_Text;
  const CT_RTF_Formatting* pcco_SavedOpen = m_pcco_Open;
  m_pcco_Text = pcco_Text;
  // Forgets the enclosing group without writing "}": it stays open in the output, and the first
  // item here is not taken to be covered by it already.
  m_pcco_Open = nullptr;
  // The range is cut to the items there are, and a start of 0 counts as 1: 0 to 99 on a text of
  // three items writes items 1 to 3.
  const unsigned n_Last = n_To < pcco_Text->n_GetItems() ? n_To : pcco_Text->n_GetItems();
  for (unsigned n = n_From == 0 ? 1 : n_From; n <= n_Last; ++n)
    vv_Emit(pcco_Text->pco_AtGetItem(n));
  // Has to come before the restore below; afterwards m_pcco_Open would name the enclosing group,
  // and the "}" would be written or left out for the wrong one.
  v_CloseFormatting();
  m_pcco_Text = pcco_SavedText;
  m_pcco_Open = pcco_SavedOpen;
  m_b_RightToLeft = b_SavedRightToLeft;
}

void CT_RTF_Emit::vv_Emit(const CT_RTF_Item* pcco_Item)
{
  if (const auto* pcco_String = pco_IsA<CT_RTF_StringItem>(pcco_Item))
    return vv_EmitStringItem(pcco_String);
  if (const auto* pcco_Special = pco_IsA<CT_RTF_SpecialItem>(pcco_Item))
    return vv_EmitSpecialItem(pcco_Special);
  if (const auto* pcco_Position = pco_IsA<CT_RTF_Position>(pcco_Item))
    return vv_EmitPosition(pcco_Position);
  if (const auto* pcco_Controls = pco_IsA<CT_RTF_ControlItem>(pcco_Item))
    return vv_EmitControlItem(pcco_Controls);
  if (const auto* pcco_Paragraph = pco_IsA<CT_RTF_Paragraph>(pcco_Item))
    return vv_EmitParagraph(pcco_Paragraph);
  if (const auto* pcco_Section = pco_IsA<CT_RTF_Section>(pcco_Item))
    return vv_EmitSection(pcco_Section);
  if (const auto* pcco_Field = pco_IsA<CT_RTF_Field>(pcco_Item))
    return vv_EmitField(pcco_Field);
  if (const auto* pcco_Index = pco_IsA<CT_RTF_IndexEntry>(pcco_Item))
    return vv_EmitIndexEntry(pcco_Index);
  if (const auto* pcco_Contents = pco_IsA<CT_RTF_ContentsEntry>(pcco_Item))
    return vv_EmitContentsEntry(pcco_Contents);
  if (const auto* pcco_Note = pco_IsA<CT_RTF_Note>(pcco_Item))
    return vv_EmitNote(pcco_Note);
  if (const auto* pcco_Annotation = pco_IsA<CT_RTF_Annotation>(pcco_Item))
    return vv_EmitAnnotation(pcco_Annotation);
  // The order matters from here on. Fields, entries, notes and annotations are groups and groups
  // are formatting items, so each wider test must follow the narrower ones or it would take their
  // items.
  if (const void* pcv_Group = pcco_Item->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()))
    return vv_EmitGroup(static_cast<const CT_RTF_Group*>(pcv_Group));
  if (const void* pcv_Formatted = pcco_Item->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()))
    return vv_EmitFormattingItem(static_cast<const CT_RTF_FormattingItem*>(pcv_Formatted));
  vv_EmitItem(pcco_Item);
}

void CT_RTF_Emit::v_CloseFormatting()
{
  if (m_pcco_Open == nullptr)
    return;
  v_Append("}", 1);
  // Cleared with the "}", so a second call writes nothing and the braces stay balanced.
  m_pcco_Open = nullptr;
}

void CT_RTF_Emit::v_EmitEscaped(const char* qccz_Bytes)
{
  for (const char* qcc = qccz_Bytes; *qcc != '\0'; ++qcc)
  {
    // Unsigned, because where char is signed a byte such as 0xE4 would be negative and fall
    // through every test. The bytes 41 05 7B E4 come out as "A\{\'e4", with 05 left out.
    const unsigned char c = static_cast<unsigned char>(*qcc);
    if (c == '\\' || c == '{' || c == '}')
      sv_EmitControlSymbol(m_pco_Output, c);
    else if (c >= 0x80)
      sv_EmitCharacterCode(m_pco_Output, c);
    else if (c >= 0x20 && c != 0x7F)
      v_Append(qcc, 1);
  }
}

void CT_RTF_Emit::v_EmitTag(const char* qccz_Tag, const CT_RTF_Formatting* pcco_Formatting)
{
  v_Append("\r\n{\\plain ");
  if (pcco_Formatting != nullptr)
  {
    const bool b_SavedRightToLeft = m_b_RightToLeft;
    // The tag starts from \plain, so its formatting is judged without the surrounding paragraph's
    // direction, which is put back for the runs after it.
    m_b_RightToLeft = false;
    v_EmitControls(pcco_Formatting->pcco_GetControls());
    m_b_RightToLeft = b_SavedRightToLeft;
  }
  v_Append(qccz_Tag);
  v_Append("}", 1);
}

void CT_RTF_Emit::vv_EmitFormattingItem(const CT_RTF_FormattingItem* pcco_Item)
{
  if (m_b_Bare)
    return;
  const CT_RTF_Formatting* pcco_Formatting = pcco_Item->pco_GetFormatting();
  const bool b_Words = pcco_Formatting->pcco_GetControls()->n_GetItems() != 0;
  // Nothing to do when the open group already has this formatting, or when none is open and the
  // item has no words. Bold "a", bold "b", unformatted "c", italic "d" give "{\b ab}c{\i d}".
  if (m_pcco_Open != nullptr ? m_pcco_Open->n_Compare(pcco_Formatting, 0) == 0 : !b_Words)
    return;
  v_CloseFormatting();
  if (!b_Words)
    return;
  v_Append("{", 1);
  v_EmitControls(pcco_Formatting->pcco_GetControls());
  // Only the pointer is kept, so the formatting object must live until its group is closed or
  // replaced.
  m_pcco_Open = pcco_Formatting;
}

void CT_RTF_Emit::vv_EmitControlItem(const CT_RTF_ControlItem* pcco_Item)
{
  // No formatting switch here: the words go into whatever group is open, and their effect ends
  // with it.
  v_EmitControls(pcco_Item->pco_GetControls());
}

void CT_RTF_Emit::vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item)
{
  vv_EmitFormattingItem(pcco_Item);
  vv_EmitCharacters(pcco_Item, 0, pcco_Item->pco_GetString()->o_GetText().size());
}

void CT_RTF_Emit::vv_EmitCharacters(const CT_RTF_StringItem* pcco_Item, size_t n_From, size_t n_Length)
{
  const std::u16string_view o_Text = pcco_Item->pco_GetString()->o_GetText();
  // No range check: n_From plus n_Length must lie within the string. Both count 16-bit units, not
  // characters.
  v_EmitText(o_Text.data() + n_From, n_Length, static_cast<uint32_t>(pcco_Item->i_GetCodePage()));
}

void CT_RTF_Emit::vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item)
{
  vv_EmitFormattingItem(pcco_Item);
  v_EmitSpecial(pcco_Item);
}

void CT_RTF_Emit::v_EmitSpecial(const CT_RTF_SpecialItem* pcco_Item)
{
  const unsigned h_Control = pcco_Item->h_GetControl();
  const int i_Code = pcco_Item->i_GetCharacterCode();
  if (!pcco_Item->b_GetCharacter() && h_Control != 0)
  {
    const CT_RTF_Control* pcco_Control = CT_RTF_Control::spcco_GetControl(h_Control);
    const bool b_Inline = pcco_Control != nullptr && pcco_Control->eo_GetContent() == CT_RTF_Control::es_ContentInline;
    if (b_Inline)
      v_Append("{", 1);
    v_EmitControlWord(h_Control, 0);
    // In the inline form the first blank only ends the word; the second is the content of the
    // destination.
    v_Append(b_Inline ? "  }" : " ");
  }
  else if (i_Code >= 0x20 && i_Code <= 0x7F && i_Code != '{' && i_Code != '}' && i_Code != '\\')
  {
    // Code 0x7E is written "~" as a character and "\~" as a symbol. Braces, the backslash and
    // codes outside 0x20 to 0x7F take the branch below, so '{' becomes "\'7b".
    if (pcco_Item->b_GetCharacter())
    {
      const char c = static_cast<char>(i_Code);
      v_Append(&c, 1);
    }
    else
      sv_EmitControlSymbol(m_pco_Output, i_Code);
  }
  else
    sv_EmitCharacterCode(m_pco_Output, i_Code);
}

void CT_RTF_Emit::v_EmitContent(const CT_RTF_Group* pcco_Group)
{
  const CT_RTF_Text* pcco_Content = pcco_Group->pcco_GetContent();
  vv_Emit(pcco_Content, 1, pcco_Content->n_GetItems());
}

void CT_RTF_Emit::vv_EmitGroup(const CT_RTF_Group* pcco_Group)
{
  const unsigned h_Control = pcco_Group->h_GetControl();
  if (h_Control == 0 && pcco_Group->qccz_GetID()[0] != '\0')
  {
    // Made by a group pattern: only its content, into the open formatting.
    const CT_RTF_Text* pcco_Content = pcco_Group->pcco_GetContent();
    // Calls the dispatcher directly, not v_EmitContent, which would begin with no open group and
    // close its own at the end. This way bold content inside bold text goes on in the same group.
    for (unsigned n = 1; n <= pcco_Content->n_GetItems(); ++n)
      vv_Emit(pcco_Content->pco_AtGetItem(n));
    return;
  }
  vv_EmitFormattingItem(pcco_Group);
  v_Append("{", 1);
  if (pcco_Group->b_GetIgnoreUnknown())
    v_Append("\\*", 2);
  if (h_Control != 0)
  {
    static const unsigned sh_Xe = sh_Known("xe");
    static const unsigned sh_Tc = sh_Known("tc");
    v_EmitControlWord(h_Control, pcco_Group->i_GetValue());
    if (h_Control == sh_Xe || h_Control == sh_Tc)
      v_Append("\\v", 2);
    v_Append(" ", 1);
  }
  const bool b_SavedBare = m_b_Bare;
  // Set from this group's word alone, not combined with the outer value, which is how a text
  // destination inside a drawing object gets its formatting groups back. The group's own switch
  // above still used the outer value.
  m_b_Bare = sb_IsShapeProperty(h_Control);
  v_EmitContent(pcco_Group);
  m_b_Bare = b_SavedBare;
  v_Append("}", 1);
}

void CT_RTF_Emit::vv_EmitField(const CT_RTF_Field* pcco_Field)
{
  // A virtual step of its own, so a derived writer can treat fields apart from other groups; the
  // two entry kinds below work the same way.
  vv_EmitGroup(pcco_Field);
}
void CT_RTF_Emit::vv_EmitIndexEntry(const CT_RTF_IndexEntry* pcco_Entry)
{
  vv_EmitGroup(pcco_Entry);
}
void CT_RTF_Emit::vv_EmitContentsEntry(const CT_RTF_ContentsEntry* pcco_Entry)
{
  vv_EmitGroup(pcco_Entry);
}

void CT_RTF_Emit::vv_EmitParagraph(const CT_RTF_Paragraph* pcco_Paragraph)
{
  // Inside an open group the paragraph's words and the \plain would lose their effect at its "}".
  v_CloseFormatting();
  v_EmitContent(pcco_Paragraph);
  // Must follow the content: the range writer puts the old direction back when it ends, which
  // would undo the one set here.
  v_EmitParagraphFormatting(pcco_Paragraph->pco_GetFormatting());
}

void CT_RTF_Emit::vv_EmitNote(const CT_RTF_Note* pcco_Note)
{
  vv_EmitFormattingItem(pcco_Note);
  const CT_RTF_Text* pcco_Reference = pcco_Note->pcco_GetTextReference();
  const CT_RTF_StringItem* pcco_Last = nullptr;
  for (unsigned n = 1; n <= pcco_Reference->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco_Item = pcco_Reference->pco_AtGetItem(n);
    if (const auto* pcco_String = pco_IsA<CT_RTF_StringItem>(pcco_Item))
    {
      pcco_Last = pcco_String;
      // An empty string has no mark to write, and asking for one unit of it would read past its
      // end.
      if (!pcco_String->pco_GetString()->o_GetText().empty())
        vv_EmitCharacters(pcco_String, 0, 1);
    }
    else if (const auto* pcco_Special = pco_IsA<CT_RTF_SpecialItem>(pcco_Item))
    {
      // A mark without a word (a control character) is written as such;
      // its word alone would write nothing and lose the mark.
      if (pcco_Special->h_GetControl() != 0)
        v_EmitControlWord(pcco_Special->h_GetControl(), 0);
      else
        v_EmitSpecial(pcco_Special);
    }
  }
  v_Append("{", 1);
  v_EmitControlWord(pcco_Note->h_GetControl(), 0);
  if (pcco_Note->eo_GetType() == CT_RTF_Note::es_Endnote)
    v_Append("\\ftnalt");
  v_Append(" ", 1);
  // The body is a text of its own, so a group opened for the mark is still open after the "}" and
  // also covers the text after the mark. A single reference string "1 see" gives "1{\footnote ...}
  // see".
  v_EmitContent(pcco_Note);
  v_Append("}", 1);
  // The rest of the reference string is text that followed the mark.
  if (pcco_Last != nullptr && pcco_Last->pco_GetString()->o_GetText().size() > 1)
    vv_EmitCharacters(pcco_Last, 1, pcco_Last->pco_GetString()->o_GetText().size() - 1);
}

void CT_RTF_Emit::vv_EmitAnnotation(const CT_RTF_Annotation* pcco_Annotation)
{
  static const unsigned sh_AtnRef = sh_Known("atnref");
  const CT_RTF_Text* pcco_Reference = pcco_Annotation->pcco_GetTextReference();
  const CT_RTF_Group* pcco_AtnRef = nullptr;
  for (unsigned n = 1; n <= pcco_Reference->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco_Item = pcco_Reference->pco_AtGetItem(n);
    const auto* pcco_Group = pco_IsA<CT_RTF_Group>(pcco_Item);
    // Held back because it belongs inside the annotation's braces; if there are several, the last
    // one is kept. The other reference items are written at once, ahead of the annotation.
    if (pcco_Group != nullptr && pcco_Group->h_GetControl() == sh_AtnRef)
      pcco_AtnRef = pcco_Group;
    else
      vv_Emit(pcco_Item);
  }
  vv_EmitFormattingItem(pcco_Annotation);
  v_Append("{", 1);
  v_EmitControlWord(pcco_Annotation->h_GetControl(), 0);
  v_Append(" ", 1);
  if (pcco_AtnRef != nullptr)
  {
    const CT_RTF_Formatting* pcco_Saved = m_pcco_Open;
    // The annotation's "{" is already written. With the outer formatting still noted as open, a
    // switch for this group could write a "}" that ends the annotation instead.
    m_pcco_Open = nullptr;
    vv_Emit(pcco_AtnRef);
    v_CloseFormatting();
    m_pcco_Open = pcco_Saved;
  }
  v_EmitContent(pcco_Annotation);
  v_Append("}", 1);
}
