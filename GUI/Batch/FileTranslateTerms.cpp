// CT_LV_FileTranslate: the terms of a unit that found nothing in the TM
// (FileTranslate.h). The recognised terms come from the term recognition
// server through the terminology link; their targets from the terminology
// program, on the conversation the job holds open from its start to its end.
#include "GUI/Batch/FileTranslate.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarMatch.h"

#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TMSetup.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The annotation's author initials.
constexpr const char* sqccz_Initials = "lv";
// Colours of the annotation's lines: a term none of whose entries passes
// the terminology program's filter, and the "A" fields.
constexpr int si_UnfilteredColour = 15;
constexpr int si_FieldColour = 5;

// Callers count positions from 1. The value is set to 0 beforehand, so a read that stores nothing
// counts as an unset flag.
uint32_t sn_At(const CT_VoidArray& ro, unsigned n)
{
  uint32_t n_Value = 0;
  ro.v_GetAt(n, &n_Value);
  return n_Value;
}

int i(unsigned n)
{
  return static_cast<int>(n);
}

// The text without blanks at its ends.
std::u16string_view so_Stripped(std::u16string_view o)
{
  // The result is a view into the caller's string, which must outlive it; a text of blanks only
  // gives an empty view. For "  Haus \n" the first character kept is at 2 and the last at 5, so
  // the length is 5 - 2 + 1 = 4.
  const size_t n_First = o.find_first_not_of(u" \t\r\n");
  if (n_First == std::u16string_view::npos)
    return {};
  return o.substr(n_First, o.find_last_not_of(u" \t\r\n") - n_First + 1);
}

// Builds a formatting from pairs of control name and value, taken in the order given.
CT_RTF_Formatting so_Formatting(std::initializer_list<std::pair<const char*, int>> ao_Controls)
{
  CT_RTF_Formatting o;
  for (const auto& [qccz, i_Value] : ao_Controls)
    o.n_TakeItem(CT_RTF_Control::sh_GetControl(qccz), i_Value, nullptr);
  return o;
}
}  // namespace

void CT_LV_FileTranslate::v_BeginTerms()
{
  // Without a link the run gets an error here instead of going on without terms.
  if (m_pco_Glossaria == nullptr)
  {
    sv_RaiseAppError(CT_GlossariaInterface::es_NotLoaded);
    QLX_ADD_LOCATION();
    return;
  }
  const CT_TranslationMemory* pcco_TM = pco_GetTM();
  const st_TMSetup* pcso_Setup = pcco_TM->pcso_GetSetup();
  // Either a fixed target font or a non-empty target font list counts as target fonts.
  // v_ReplaceTerms adapts the font of a replacement only when this is set.
  m_b_TargetFonts = pcso_Setup->n_FixedTargetFont != 0 ||
                    (pcco_TM->pco_GetTargetFonts() != nullptr && pcco_TM->pco_GetTargetFonts()->n_GetCount() != 0);
  m_i_TargetFont = i(pcso_Setup->n_TargetFont);
  // Kept as a member in 8-bit form because the annotation's constructor takes the author as a
  // plain char pointer.
  m_o_User = CT_CString(pco_GetSettings()->o_GetUserID()).qccz_GetString();
  // Terms are recognised in the source language.
  m_pco_Glossaria->v_SetLanguage(
    CT_Language::sn_MakeLanguageID(pcso_Setup->so_Source.n_Primary, pcso_Setup->so_Source.n_Sub));
  // The language is set before connecting. A failed connection stays pending as the error of this
  // method.
  m_pco_Glossaria->v_Connect();
  QLX_ADD_LOCATION();
}

void CT_LV_FileTranslate::v_EndTerms()
{
  if (m_pco_Glossaria == nullptr)
    return;
  // An error that is already pending is put aside while the link is closed. Whatever the
  // disconnect raises is dropped, so the cause of an aborted job is still the one reported
  // afterwards.
  std::unique_ptr<st_Error> po_Kept = so_Errors.po_TakeError();
  m_pco_Glossaria->v_Disconnect();
  so_Errors.v_ClearError();
  so_Errors.v_PutError(std::move(po_Kept));
}

void CT_LV_FileTranslate::vv_FileReady()
{
  // The style number belongs to one document's style sheet, so the formatting of the previous
  // document must go first. A document without the style leaves the pointer null, and
  // v_ReplaceTerms then leaves its replacements unformatted.
  m_po_TermFormatting.reset();
  const CT_RTF_StyleSheet* pcco_Sheet = pco_GetContext()->pco_GetNewHeader()->pco_GetStyleSheet();
  const CT_RTF_Style* pcco_Style = pcco_Sheet ? pcco_Sheet->pco_GetStyle(u"quelixTerm") : nullptr;
  if (pcco_Style == nullptr)
    return;
  m_po_TermFormatting = std::make_unique<CT_RTF_Formatting>();
  // The reference to the style ("cs" with its number) is set together with the style's own
  // controls, so the text both names the style and carries its look.
  m_po_TermFormatting->n_TakeItem(CT_RTF_Control::sh_GetControl("cs"), pcco_Style->i_GetNumber(), nullptr);
  m_po_TermFormatting->v_Take(pcco_Style->pcco_GetOnFormatting());
}

void CT_LV_FileTranslate::v_CountTerm()
{
  ++m_o_Counter.m_n_FileTerms;
  ++m_o_Counter.m_n_JobTerms;
}

void CT_LV_FileTranslate::v_HandleTerms(CT_RTF_CoarseSegment* pco_Segment)
{
  // Recognition works on the plain source of the document's TU, even when the text changed below
  // is the copy in the target.
  const CT_TUMatch* pcco_Main = pco_GetMatch()->pco_GetMainMatch();
  const CT_UString* pcco_Plain = pcco_Main->pco_GetDocument()->pcco_GetSourceTokens()->pcco_GetString();
  m_pco_Glossaria->v_RecognizeTerms(pcco_Plain);
  QLX_RETURN_IF_ERROR();
  if (m_pco_Glossaria->n_GetTermCount() == 0)
    return;
  // A note or entry that is a unit of its own is handled in its content. Replacement works there
  // too, while annotations are put only into ordinary segments, so in annotate mode such a unit
  // stays unchanged.
  CT_RTF_Group* pco_Note = pco_Segment->pco_GetSubSegmentTextItem();
  CT_RTF_Text* pco_Text = pco_Note ? pco_Note->pcco_GetContent() : pco_Segment->pco_GetText();
  if (m_n_Terms == es_TermsReplace)
    v_ReplaceTerms(pco_Segment, pco_Text, pco_Note != nullptr);
  else if (pco_Note == nullptr)
    v_AnnotateTerms(pco_Segment, pco_Text);
  QLX_ADD_LOCATION();
}

void CT_LV_FileTranslate::v_ReplaceTerms(CT_RTF_CoarseSegment* pco_Segment, CT_RTF_Text* pco_Text, bool b_Content)
{
  // The segment's range, taken anew after each change.
  const auto i_End = [&] { return b_Content ? -1 : i(pco_Segment->n_InGetPosition(2)) - 1; };
  // The search covers the items strictly between the segment's two marks. With the marks at 4 and
  // 9 it runs from item 5 to item 8. For a note's content it starts at item 1, and -1 stands in
  // place of an end position.
  int i_From = b_Content ? 1 : i(pco_Segment->n_InGetPosition(1)) + 1;
  for (unsigned n = 1; n <= m_pco_Glossaria->n_GetTermCount(); ++n)
  {
    const CT_RecognizedTerm* pcco_Term = m_pco_Glossaria->pcco_GetTerm(n);
    // A term met more than once in the segment is left: which occurrence
    // means what is the translator's call.
    if (pcco_Term->o_Occurrences.n_GetCount() >= 4 || !pcco_Term->b_HasFilterMatch())
      continue;
    // The first entry that passes the filter supplies the target; later matching entries are not
    // looked at.
    const CT_TermEntry* pcco_Entry = nullptr;
    for (unsigned e = 1; e <= pcco_Term->n_GetEntryCount() && !pcco_Entry; ++e)
      if (pcco_Term->pcco_GetEntry(e)->b_HasFilterMatch())
        pcco_Entry = pcco_Term->pcco_GetEntry(e);
    // Finds the entry's first index entry whose flag is set. Flags 0, 0, 1 give index 3. The loop
    // stops at the last index without testing it, since the entry is known to have a match.
    unsigned n_Index = 1;
    while (n_Index < pcco_Entry->o_FilterFlags.n_GetCount() && sn_At(pcco_Entry->o_FilterFlags, n_Index) == 0)
      ++n_Index;
    CT_UString o_Target;
    if (!m_pco_Glossaria->b_GetTarget(pcco_Entry, n_Index, 0, &o_Target))
    {
      // No approved target: the term stays as it is.
      so_Errors.v_ClearError();
      continue;
    }
    // b_Find gives the place as a first and a last item with offsets, because formatting can split
    // a term over several items. A term not found in the remaining range is left and not counted.
    CT_RTF_Item *pco_First = nullptr, *pco_Last = nullptr;
    unsigned n_FirstOffset = 0, n_LastOffset = 0;
    if (!pco_Text->b_Find(pcco_Term, i_From, i_End(), &pco_First, &n_FirstOffset, &pco_Last, &n_LastOffset))
      continue;
    // The position is noted before the replacement, because the item pointers are not relied on
    // after it; the item is fetched anew by this number.
    const int i_Item = i(pco_First->n_GetTextItem());
    pco_Text->v_Replace(&o_Target, pco_First, n_FirstOffset, pco_Last, n_LastOffset);
    // The replacement stands in the first item from the same offset on.
    pco_First = pco_Text->pco_InGetItem(i_Item);
    pco_Last = pco_First;
    // The end follows from the length of the new text: a target of 7 characters put in at offset 5
    // ends at 12.
    n_LastOffset = n_FirstOffset + unsigned(o_Target.o_GetText().size());
    if (m_po_TermFormatting && pco_First && pco_IsA<CT_RTF_StringItem>(pco_First))
    {
      // A copy for this one replacement, since the font adaptation below changes it and the
      // document's formatting must stay as it is for the next term.
      CT_RTF_Formatting o_Formatting(m_po_TermFormatting.get(), 0);
      if (m_b_TargetFonts)
      {
        // The font of the item that received the replacement goes in first, as the starting point
        // for the adaptation to the TM's target fonts.
        o_Formatting.n_TakeItem(CT_RTF_Control::sh_GetControl("f"),
                                static_cast<CT_RTF_StringItem*>(pco_First)->i_GetFont(), nullptr);
        pco_GetTM()->v_MakeTargetFormatting(&o_Formatting, pco_GetContext()->pco_GetNewHeader()->pco_GetFontTable());
      }
      pco_Text->v_Format(&o_Formatting, pco_First, n_FirstOffset, pco_Last, n_LastOffset);
    }
    // Checked before the count, so a replacement that failed is not counted as a term.
    QLX_RETURN_IF_ERROR();
    // Past the replacement: the formatted part is an item of its own now
    // (or the rest of the first one).
    i_From = i_Item + 1;
    v_CountTerm();
  }
}

void CT_LV_FileTranslate::v_AnnotateTerms(CT_RTF_CoarseSegment* pco_Segment, CT_RTF_Text* pco_Text)
{
  for (unsigned n = m_pco_Glossaria->n_GetTermCount(); n >= 1; --n)
  {
    // From the last to the first, each right after the segment's start:
    // the annotations stand in the terms' order.
    v_AnnotateTerm(m_pco_Glossaria->pcco_GetTerm(n), pco_Text, pco_Segment->n_InGetPosition(1) + 1);
    QLX_RETURN_IF_ERROR();
  }
}

void CT_LV_FileTranslate::sv_AppendString(CT_RTF_Text* pco_Content, std::u16string_view o_Text,
                                          const CT_RTF_Formatting& ro_Formatting)
{
  // The new item is handed over to the text. Position 0 means the end here, so repeated calls
  // build up the content in reading order.
  auto* pco_Item = new CT_RTF_StringItem;
  pco_Item->pco_GetString()->v_Set(o_Text.data(), o_Text.size());
  pco_Item->v_SetFormatting(&ro_Formatting);
  pco_Content->v_InTakeItem(0, pco_Item);
}

void CT_LV_FileTranslate::v_AnnotateTerm(const CT_RecognizedTerm* pcco_Term, CT_RTF_Text* pco_Text, unsigned n_At)
{
  // Decides which entries are shown. When the term has a filter match, only matching entries and
  // their flagged index entries are used: flags 0, 1, 0 give index entry 2 alone. When nothing
  // matches, all unflagged index entries are taken and the term line gets its own colour.
  const bool b_Filter = pcco_Term->b_HasFilterMatch();
  std::unique_ptr<CT_RTF_Annotation> po_Note;
  CT_RTF_Text o_Content;
  for (unsigned e = 1; e <= pcco_Term->n_GetEntryCount(); ++e)
  {
    const CT_TermEntry* pcco_Entry = pcco_Term->pcco_GetEntry(e);
    if (pcco_Entry->b_HasFilterMatch() != b_Filter)
      continue;
    for (unsigned k = 1; k <= pcco_Entry->o_FilterFlags.n_GetCount(); ++k)
    {
      if ((sn_At(pcco_Entry->o_FilterFlags, k) != 0) != b_Filter)
        continue;
      // The entry must be made current first, because the target and field requests that follow
      // name no entry. A failed request gives up the whole annotation; the note built so far is
      // freed with its pointer.
      if (!m_pco_Glossaria->b_FindEntry(pcco_Entry, k, 0))
        return;
      std::u16string o_Reply;
      if (!m_pco_Glossaria->b_RequestText(u"gl_target", &o_Reply))
        return;
      const std::u16string_view o_Target = so_Stripped(o_Reply);
      // These replies mean that the index entry has no target to show; the other index entries are
      // still tried.
      if (o_Target.empty() || o_Target == u"gl_no" || o_Target == u"gl_access_denied")
        continue;
      // The note is made at the first usable target only, so a term without one leaves the text
      // untouched. Further index entries add their fields to the same note, below a single term
      // heading.
      if (!po_Note)
      {
        po_Note = std::make_unique<CT_RTF_Annotation>(sqccz_Initials, m_o_User.c_str());
        // The content is built up in a separate text that starts from the new note's own content
        // and is put back into the note at the end.
        o_Content.v_Set(po_Note->pcco_GetContent());
        CT_RTF_Formatting o_Term = so_Formatting({{"b", 1}, {"fs", 18}, {"f", m_i_TargetFont}});
        if (!b_Filter)
          o_Term.n_TakeItem(CT_RTF_Control::sh_GetControl("cf"), si_UnfilteredColour, nullptr);
        sv_AppendString(&o_Content, u" " + std::u16string(pcco_Term->o_GetText()), o_Term);
        auto* pco_Tab = new CT_RTF_SpecialItem;
        pco_Tab->v_SetID(CT_RTF_SpecialItem::es_Tab);
        o_Content.v_InTakeItem(0, pco_Tab);
        v_CountTerm();
      }
      v_AppendFields(&o_Content);
      QLX_RETURN_IF_ERROR();
    }
  }
  if (!po_Note)
    return;
  // The reference mark in the target language's font.
  CT_RTF_Text o_Reference(po_Note->pcco_GetTextReference());
  for (unsigned n = 1; n <= o_Reference.n_GetItems(); ++n)
    if (auto* pco_Mark = pco_IsA<CT_RTF_SpecialItem>(o_Reference.pco_InGetItem(i(n))))
      pco_Mark->pco_GetFormatting()->n_TakeItem(CT_RTF_Control::sh_GetControl("f"), m_i_TargetFont, nullptr);
  po_Note->v_SetTextReference(&o_Reference);
  po_Note->vv_SetContent(&o_Content);
  // Ownership passes to the text only here, once the note is complete.
  pco_Text->v_InTakeItem(i(n_At), po_Note.release());
}

void CT_LV_FileTranslate::v_AppendFields(CT_RTF_Text* pco_Content)
{
  const CT_RTF_Formatting o_Field =
    so_Formatting({{"f", m_i_TargetFont}, {"i", 1}, {"cf", si_FieldColour}, {"fs", 16}});
  // The target font is adapted to the document's font table once, before the walk, and then serves
  // all targets of the entry.
  CT_RTF_Formatting o_Target = so_Formatting({{"f", m_i_TargetFont}, {"fs", 18}});
  pco_GetTM()->v_MakeTargetFormatting(&o_Target, pco_GetContext()->pco_GetNewHeader()->pco_GetFontTable());
  // Starts anew with each index entry, so commas join only targets of the same one: the targets
  // "Haus" and "Heim" become "Haus, Heim".
  bool b_FirstTarget = true;
  // Each field: its description (the kind first), then its content. A
  // terminology program that never ends the fields cannot hold the job.
  for (unsigned n = 0; n < sn_MaxFields; ++n)
  {
    // The two requests must alternate, description first. The walk ends at a failed request, an
    // empty description or one that begins with I; an error left pending is seen by the caller's
    // check.
    std::u16string o_Info, o_Content;
    if (!m_pco_Glossaria->b_RequestText(u"gl_field_info", &o_Info) || o_Info.empty() || o_Info.front() == u'I' ||
        !m_pco_Glossaria->b_RequestText(u"gl_next_field", &o_Content))
      return;
    const std::u16string_view o_Text = so_Stripped(o_Content);
    if (o_Text == u"gl_no")
      return;
    // Fields of other kinds are read and dropped, because only reading their content moves the
    // program on to the next field.
    if (o_Info.front() == u'A')
      sv_AppendString(pco_Content, u" " + std::u16string(o_Text), o_Field);
    else if (o_Info.front() == u'T')
    {
      sv_AppendString(pco_Content, (b_FirstTarget ? u"" : u", ") + std::u16string(o_Text), o_Target);
      b_FirstTarget = false;
    }
  }
}
