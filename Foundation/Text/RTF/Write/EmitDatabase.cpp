// Stored segment text (EmitDatabase.h).
#include "Foundation/Text/RTF/Write/EmitDatabase.h"

#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>

#include <cstring>
#include <string>

namespace
{
// Writes a range of a text's items as a bare RTF fragment, without a header, for segment text that
// is stored. The constructor does the whole job: it notes how footnotes are wanted, checks the
// range for a group with the ID "TAG" and starts the inherited walk, whose overrides shorten or
// drop what the fragment does not keep. m_b_TagGroup is the state they share: while it is set,
// strings go out without their formatting, and vv_EmitGroup lifts it for the inside of a group.
constexpr char sac_NotePlaceholder[] = "{\\chftn {\\footnote \\chftn fn}}";

// The page the stored text's reader decodes a string's bytes in. With a
// font word written before the string, the font's page, except that a
// Western (1252) font is read in the ANSI page of the language in effect
// (the rule stored text has always been read under); without one, the
// reader starts from the unit's language, which the string shares.
uint32_t sn_ReaderPage(const CT_RTF_StringItem* pcco_Item, uint32_t n_Page, bool b_FontWritten)
{
  // A string in a 1251 font is read in 1251. A 1252 font on a string whose language has the ANSI
  // page 1250 is read in 1250.
  if (b_FontWritten && n_Page != 1252)
    return n_Page;
  // A negative language is raised to 0 first; cast directly, -1 would become a huge language
  // number.
  return CT_LocaleInfo::sn_GetDefaultANSICodePage(static_cast<unsigned>(std::max(pcco_Item->i_GetLanguage(), 0)));
}

// Compares exactly, case included, and needs a group whose ID is not null.
bool sb_IsID(const CT_RTF_Group* pcco_Group, const char* qccz_ID)
{
  return std::strcmp(pcco_Group->qccz_GetID(), qccz_ID) == 0;
}
}  // namespace

// The output is complete when the constructor returns. Virtual calls made during construction
// reach the overrides of this class but not those of a class derived from it.
CT_RTF_EmitDatabase::CT_RTF_EmitDatabase(CT_Output& o_Output, const CT_RTF_Text* pcco_Text, unsigned n_From,
                                         unsigned n_To, int b_NotesAsPlaceholders)
  : CT_RTF_Emit(o_Output), m_b_NotesAsPlaceholders(b_NotesAsPlaceholders != 0)
{
  // Keeps the search inside the text: with 5 items, a range of 0 to 9 is searched as 1 to 5. Only
  // groups that are items of this text count, not groups nested in them.
  const unsigned n_Last = n_To < pcco_Text->n_GetItems() ? n_To : pcco_Text->n_GetItems();
  for (unsigned n = n_From == 0 ? 1 : n_From; n <= n_Last && !m_b_TagGroup; ++n)
  {
    const auto* pcco_Group = pco_IsA<CT_RTF_Group>(pcco_Text->pco_AtGetItem(n));
    m_b_TagGroup = pcco_Group != nullptr && sb_IsID(pcco_Group, "TAG");
  }
  vv_Emit(pcco_Text, n_From, n_To);
}

void CT_RTF_EmitDatabase::vv_EmitPosition(const CT_RTF_Position* pcco_Position)
{
  const CT_RTF_CoarseSegment* pcco_Segment = CT_RTF_CoarseSegment::spco_OfPosition(pcco_Position);
  // Main segments leave no marker in stored text; only sub-segments do, number 2 as "\{2>" and
  // "<2\}".
  if (pcco_Segment == nullptr || pcco_Segment->n_GetNumber() == 0)
    return;
  v_CloseFormatting();
  const std::string o_Number = std::to_string(pcco_Segment->n_GetNumber());
  const std::string o_Marker =
    pcco_Position->n_GetMarkPosition() == 1 ? "\\{" + o_Number + ">" : "<" + o_Number + "\\}";
  v_Append(o_Marker.data(), o_Marker.size());
}

// The placeholder test comes first, so such a string becomes a footnote group and its own
// characters are not written.
void CT_RTF_EmitDatabase::vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item)
{
  if (pcco_Item->b_IsNotePlaceholder())
    return v_Append(sac_NotePlaceholder);
  // Text deleted under tracked changes is no text of the segment.
  if (pcco_Item->b_IsDeletedRevision())
    return;
  if (!m_b_TagGroup)
    vv_EmitFormattingItem(pcco_Item);
  vv_EmitCharacters(pcco_Item, 0, pcco_Item->pco_GetString()->o_GetText().size());
}

void CT_RTF_EmitDatabase::vv_EmitCharacters(const CT_RTF_StringItem* pcco_Item, size_t n_From, size_t n_Length)
{
  static const unsigned sh_F = CT_RTF_Control::sh_GetKnownControl("f");
  // The font counts only if its word really goes out; with m_b_TagGroup set no formatting is
  // written, so the reader will not see the font.
  const bool b_FontWritten =
    !m_b_TagGroup && pcco_Item->pco_GetFormatting()->pcco_GetControls()->n_GetItem(sh_F, nullptr) != 0;
  // Characters whose bytes the reader would decode in another page go as
  // \uN (a font the paragraph shares is not part of a segment's text).
  const uint32_t n_Page = CT_CodePage::sn_Resolve(static_cast<uint32_t>(pcco_Item->i_GetCodePage()));
  const bool b_HighAsUnicode = sn_ReaderPage(pcco_Item, n_Page, b_FontWritten) != n_Page;
  const std::u16string_view o_Text = pcco_Item->pco_GetString()->o_GetText();
  CT_RTF_Emit::sv_EmitStoredText(&ro_GetOutput(), o_Text.data() + n_From, n_Length, n_Page, b_HighAsUnicode);
}

void CT_RTF_EmitDatabase::vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item)
{
  static const unsigned sh_Tab = CT_RTF_Control::sh_GetKnownControl("tab");
  if (pcco_Item->h_GetControl() != sh_Tab || pcco_Item->i_GetValue() == 0)
    return CT_RTF_Emit::vv_EmitSpecialItem(pcco_Item);
  // Writes the tab's value as the word's number: 720 gives "\tab720 ". A tab with value 0 is left
  // to the base rule.
  const std::string o_Tab = "\\tab" + std::to_string(pcco_Item->i_GetValue()) + " ";
  v_Append(o_Tab.data(), o_Tab.size());
}

void CT_RTF_EmitDatabase::vv_EmitGroup(const CT_RTF_Group* pcco_Group)
{
  static const unsigned sh_DataField = CT_RTF_Control::sh_GetKnownControl("datafield");
  static const unsigned sh_Txe = CT_RTF_Control::sh_GetKnownControl("txe");
  const unsigned h_Control = pcco_Group->h_GetControl();
  if (h_Control != 0 && h_Control == sh_DataField)
    return;
  // Such a group shrinks to its control word and value, and its content is dropped. Groups without
  // a control word, and \txe groups, go on to the tests below.
  if (pco_IsA<CT_RTF_Group>(pcco_Group) != nullptr && h_Control != 0 && h_Control != sh_Txe)
  {
    vv_EmitFormattingItem(pcco_Group);
    v_Append("{");
    v_EmitControlWord(h_Control, pcco_Group->i_GetValue());
    v_Append("}");
    return;
  }
  if (sb_IsID(pcco_Group, "PICT"))
  {
    // Marks the place of a picture without its data.
    vv_EmitFormattingItem(pcco_Group);
    v_Append("{\\pict}");
    return;
  }
  if (!m_b_TagGroup)
    return CT_RTF_Emit::vv_EmitGroup(pcco_Group);
  // Inside the group, strings write their formatting as usual. The run must be closed before the
  // flag is set again, because strings after the group no longer touch the formatting and would
  // land inside a run left open.
  m_b_TagGroup = false;
  CT_RTF_Emit::vv_EmitGroup(pcco_Group);
  v_CloseFormatting();
  m_b_TagGroup = true;
}

void CT_RTF_EmitDatabase::vv_EmitParagraph(const CT_RTF_Paragraph* pcco_Paragraph)
{
  // A paragraph owned by a note or annotation writes nothing, so stored notes carry no paragraph
  // properties.
  const CT_RTF_Group* pcco_Owner = pcco_GetText() != nullptr ? pcco_GetText()->pco_GetGroup() : nullptr;
  if (pcco_Owner != nullptr &&
      (pco_IsA<CT_RTF_Note>(pcco_Owner) != nullptr || pco_IsA<CT_RTF_Annotation>(pcco_Owner) != nullptr))
    return;
  CT_RTF_Emit::vv_EmitParagraph(pcco_Paragraph);
}

void CT_RTF_EmitDatabase::vv_EmitField(const CT_RTF_Field* pcco_Field)
{
  vv_EmitFormattingItem(pcco_Field);
  // Other fields keep only their ID: "PAGE" gives "{\field {\fldinst PAGE}}", and the result is
  // dropped.
  if (!sb_IsID(pcco_Field, "HYPERLINK"))
  {
    v_Append("{\\field {\\fldinst ");
    v_EmitEscaped(pcco_Field->qccz_GetID());
    v_Append("}}");
    return;
  }
  v_Append("{\\field ");
  // The run open outside is set aside, so that formatting inside the field starts afresh and is
  // not measured against a run beyond the field's brace.
  const CT_RTF_Formatting* pcco_Outer = pcco_GetOpenFormatting();
  v_SetOpenFormatting(nullptr);
  // Called on the base class by name: this class's own vv_EmitGroup would cut a group with a
  // control word down to that word and lose the link.
  if (const CT_RTF_Group* pcco_Instruction = pcco_Field->pcco_GetInstruction())
    CT_RTF_Emit::vv_EmitGroup(pcco_Instruction);
  if (const CT_RTF_Group* pcco_Result = pcco_Field->pcco_GetResult())
    CT_RTF_Emit::vv_EmitGroup(pcco_Result);
  // Order matters: the inner run is closed while it is still the open one, and only then is the
  // outer run put back, so each brace closes its own group.
  v_CloseFormatting();
  v_SetOpenFormatting(pcco_Outer);
  v_Append("}");
}

// The placeholder is the same text that vv_EmitStringItem writes for a placeholder string, so both
// forms of a note are stored alike.
void CT_RTF_EmitDatabase::vv_EmitNote(const CT_RTF_Note* pcco_Note)
{
  if (m_b_NotesAsPlaceholders)
    v_Append(sac_NotePlaceholder);
  else
    CT_RTF_Emit::vv_EmitNote(pcco_Note);
}
