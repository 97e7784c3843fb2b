// Stored segment text (EmitDatabase.h).
#include "Foundation/Text/RTF/EmitDatabase.h"

#include "Foundation/Text/RTF/CoarseSegment.h"
#include "Foundation/Text/RTF/Field.h"
#include "Foundation/Text/RTF/Group.h"
#include "Foundation/Text/RTF/Items.h"
#include "Foundation/Text/RTF/Note.h"
#include "Foundation/Text/RTF/Text.h"
#include "Foundation/Text/RTF/Unit.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Strings/String.h"

#include <cstring>
#include <string>

namespace
{
// Writes a range of RTF text in the compact form kept for stored segments. The constructor does
// the whole job: it looks for a TAG group, then runs the base emitter, which calls the overrides
// below item by item. They shorten what need not be stored in full: groups with a control word,
// pictures and most fields become stubs, and sub-segment borders become numbered markers.
// m_b_TagGroup links them, as it stops strings from writing their formatting.
constexpr char sac_NotePlaceholder[] = "{\\chftn {\\footnote \\chftn fn}}";

// Stored text is read under the rule that bytes in a Western (1252) font are
// decoded in the ANSI page of the language in effect. Western text tagged
// with another language (read from a document, or edited) would come back
// as other characters, so its high characters go as \uN.
bool sb_ReadInLanguagePage(const CT_RTF_StringItem* pcco_Item)
{
  // Russian (1049) has ANSI page 1251, so 1252 text tagged with it gives true; US English (1033)
  // has 1252 itself and gives false.
  return pcco_Item->i_GetCodePage() == 1252 && pcco_Item->i_GetLanguage() > 0 &&
         CT_LocaleInfo::sn_GetDefaultANSICodePage(static_cast<unsigned>(pcco_Item->i_GetLanguage())) != 1252;
}

bool sb_IsID(const CT_RTF_Group* pcco_Group, const char* qccz_ID)
{
  return std::strcmp(pcco_Group->qccz_GetID(), qccz_ID) == 0;
}
}  // namespace

CT_RTF_EmitDatabase::CT_RTF_EmitDatabase(CT_Output& o_Output, const CT_RTF_Text* pcco_Text, unsigned n_From,
                                         unsigned n_To, int b_NotesAsPlaceholders)
  : CT_RTF_Emit(o_Output), m_b_NotesAsPlaceholders(b_NotesAsPlaceholders != 0)
{
  const unsigned n_Last = n_To < pcco_Text->n_GetItems() ? n_To : pcco_Text->n_GetItems();
  // Items count from 1, so a start of 0 is raised to 1. The search must finish before anything is
  // written, since the flag already affects the first string.
  for (unsigned n = n_From == 0 ? 1 : n_From; n <= n_Last && !m_b_TagGroup; ++n)
  {
    const auto* pcco_Group = pco_IsA<CT_RTF_Group>(pcco_Text->pco_AtGetItem(n));
    m_b_TagGroup = pcco_Group != nullptr && sb_IsID(pcco_Group, "TAG");
  }
  // Virtual calls made during construction reach this class's overrides, but not those of a class
  // derived from it.
  vv_Emit(pcco_Text, n_From, n_To);
}

void CT_RTF_EmitDatabase::vv_EmitPosition(const CT_RTF_Position* pcco_Position)
{
  const CT_RTF_CoarseSegment* pcco_Segment = CT_RTF_CoarseSegment::spco_OfPosition(pcco_Position);
  if (pcco_Segment == nullptr || pcco_Segment->n_GetNumber() == 0)
    return;
  // Open formatting is closed first so that the marker stands outside it.
  v_CloseFormatting();
  const std::string o_Number = std::to_string(pcco_Segment->n_GetNumber());
  // Sub-segment 3 starts with \{3> and ends with <3\}; the backslashes make the braces text rather
  // than group borders.
  const std::string o_Marker =
    pcco_Position->n_GetMarkPosition() == 1 ? "\\{" + o_Number + ">" : "<" + o_Number + "\\}";
  v_Append(o_Marker.data(), o_Marker.size());
}

void CT_RTF_EmitDatabase::vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item)
{
  if (!m_b_TagGroup)
    vv_EmitFormattingItem(pcco_Item);
  const std::u16string_view o_Text = pcco_Item->pco_GetString()->o_GetText();
  CT_MemoryOutput o_Bytes;
  CT_RTF_Emit::sv_EmitStoredText(&o_Bytes, o_Text.data(), o_Text.size(),
                                 static_cast<uint32_t>(pcco_Item->i_GetCodePage()), sb_ReadInLanguagePage(pcco_Item));
  v_Append(o_Bytes.o_GetBytes().data(), o_Bytes.o_GetBytes().size());
}

void CT_RTF_EmitDatabase::vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item)
{
  static const unsigned sh_Tab = CT_RTF_Control::sh_GetKnownControl("tab");
  // Only a tab with a value needs its own form, such as \tab2 and a blank that ends the control
  // word.
  if (pcco_Item->h_GetControl() != sh_Tab || pcco_Item->i_GetValue() == 0)
    return CT_RTF_Emit::vv_EmitSpecialItem(pcco_Item);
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
  // Such a group keeps its control word and loses its content; txe is exempt and is written with
  // its content.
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
    vv_EmitFormattingItem(pcco_Group);
    v_Append("{\\pict}");
    return;
  }
  if (!m_b_TagGroup)
    return CT_RTF_Emit::vv_EmitGroup(pcco_Group);
  // Inside the group strings write their formatting again. It is closed before the flag returns,
  // because the strings that follow write none and would otherwise fall under it.
  m_b_TagGroup = false;
  CT_RTF_Emit::vv_EmitGroup(pcco_Group);
  v_CloseFormatting();
  m_b_TagGroup = true;
}

void CT_RTF_EmitDatabase::vv_EmitParagraph(const CT_RTF_Paragraph* pcco_Paragraph)
{
  // A paragraph mark that belongs to a note's or annotation's own text is left out; text owned by
  // no group keeps its marks.
  const CT_RTF_Group* pcco_Owner = pcco_GetText() != nullptr ? pcco_GetText()->pco_GetGroup() : nullptr;
  if (pcco_Owner != nullptr &&
      (pco_IsA<CT_RTF_Note>(pcco_Owner) != nullptr || pco_IsA<CT_RTF_Annotation>(pcco_Owner) != nullptr))
    return;
  CT_RTF_Emit::vv_EmitParagraph(pcco_Paragraph);
}

void CT_RTF_EmitDatabase::vv_EmitField(const CT_RTF_Field* pcco_Field)
{
  vv_EmitFormattingItem(pcco_Field);
  // Fields other than hyperlinks keep only their ID; the result text is dropped.
  if (!sb_IsID(pcco_Field, "HYPERLINK"))
  {
    v_Append("{\\field {\\fldinst ");
    v_Append(pcco_Field->qccz_GetID());
    v_Append("}}");
    return;
  }
  v_Append("{\\field ");
  // The field's content starts with no open formatting and closes its own before the brace, so the
  // outer state is valid again after it.
  const CT_RTF_Formatting* pcco_Outer = pcco_GetOpenFormatting();
  v_SetOpenFormatting(nullptr);
  if (const CT_RTF_Group* pcco_Instruction = pcco_Field->pcco_GetInstruction())
    CT_RTF_Emit::vv_EmitGroup(pcco_Instruction);
  if (const CT_RTF_Group* pcco_Result = pcco_Field->pcco_GetResult())
    CT_RTF_Emit::vv_EmitGroup(pcco_Result);
  v_CloseFormatting();
  v_SetOpenFormatting(pcco_Outer);
  v_Append("}");
}

void CT_RTF_EmitDatabase::vv_EmitNote(const CT_RTF_Note* pcco_Note)
{
  // The placeholder is the same for every note, whatever its text.
  if (m_b_NotesAsPlaceholders)
    v_Append(sac_NotePlaceholder);
  else
    CT_RTF_Emit::vv_EmitNote(pcco_Note);
}
