// CT_LV_FileProcessing: the steps the tools that change documents share
// (FileProcessing.h, "for the tools that edit units"): the stored text of
// a segment, the blank between two units, fonts and styles of TM texts,
// colours and single controls.
#include "GUI/Batch/FileProcessing.h"

#include "GUI/Shell/LumivarMatch.h"

#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
// The coarse segment a position item belongs to; null for any other item.
const CT_RTF_CoarseSegment* spcco_SegmentAt(const CT_RTF_Text* pcco_Text, unsigned n_Index)
{
  // Items are numbered from 1. Callers pass the index before a position, which is 0 when that
  // position is the first item.
  if (n_Index == 0)
    return nullptr;
  const CT_RTF_Item* pcco_Item = pcco_Text->pco_InGetItem(static_cast<int>(n_Index));
  const auto* pcco_Position = pcco_Item ? pco_IsA<const CT_RTF_Position>(pcco_Item) : nullptr;
  return pcco_Position ? CT_RTF_CoarseSegment::spco_OfPosition(pcco_Position) : nullptr;
}

// The tag groups among items first..last of a text and inside its groups.
unsigned sn_Tags(const CT_RTF_Text* pcco_Text, unsigned n_First, unsigned n_Last)
{
  unsigned n_Tags = 0;
  // The upper bound is also held to the number of items, and a range whose end lies before its
  // start counts 0.
  for (unsigned n = n_First; n <= n_Last && n <= pcco_Text->n_GetItems(); ++n)
  {
    const auto* pcco_Group = pco_IsA<const CT_RTF_Group>(pcco_Text->pco_AtGetItem(n));
    if (pcco_Group == nullptr)
      continue;
    // A tag group counts as one and is not searched further; any other group is searched through
    // all its content, at every depth.
    if (std::string_view(pcco_Group->qccz_GetID()) == "TAG")
      ++n_Tags;
    else
      n_Tags += sn_Tags(pcco_Group->pcco_GetContent(), 1, pcco_Group->pcco_GetContent()->n_GetItems());
  }
  return n_Tags;
}

bool sb_IsBlanks(const CT_RTF_Item* pcco_Item)
{
  const auto* pcco_String = pcco_Item ? pco_IsA<const CT_RTF_StringItem>(pcco_Item) : nullptr;
  if (!pcco_String || pcco_String->b_IsNotePlaceholder())
    return false;
  const std::u16string_view o_Text = pcco_String->pco_GetString()->o_GetText();
  // Only the plain space counts. An empty string, a tab or a no-break space makes the answer no.
  return !o_Text.empty() && o_Text.find_first_not_of(u' ') == std::u16string_view::npos;
}
}  // namespace

// The output is cleared first, so false always goes with an empty text, whether the segment is
// null or has no content.
bool CT_LV_FileProcessing::b_SegmentText(const CT_RTF_CoarseSegment* pcco_Segment, CT_CString* pco_Text) const
{
  pco_Text->vv_Clear();
  if (pcco_Segment == nullptr)
    return false;
  if (const CT_RTF_Group* pcco_Item = pcco_Segment->pco_GetSubSegmentTextItem())
  {
    unsigned n_From = 0, n_To = 0;
    CT_TextActors::spco_GetSubSegmentText(pcco_Item, &n_From, &n_To, pco_Text);
  }
  else if (const CT_RTF_Text* pcco_Text = pcco_Segment->pco_GetText())
  {
    // The content lies strictly between the two position items: positions 4 and 9 give items 5 to
    // 8. Adjacent positions 4 and 5 give 5 to 4, an empty range that is not written out.
    const unsigned n_First = pcco_Segment->n_InGetPosition(1) + 1;
    const unsigned n_Last = pcco_Segment->n_InGetPosition(2) - 1;
    if (n_First <= n_Last)
    {
      CT_MemoryOutput o_Out;
      CT_RTF_EmitDatabase(o_Out, pcco_Text, n_First, n_Last, m_b_MultiSegmentFootnotes);
      const std::string_view o_Bytes = o_Out.o_GetBytes();
      pco_Text->v_Set(o_Bytes.data(), o_Bytes.size(), CT_String::si_OwnCodePage);
    }
  }
  return !pco_Text->vb_IsEmpty();
}

// The result and the index belong together. True means *pn_Index is the blank item; false with an
// index above 0 means a blank could be inserted there; false with 0 means there is no place for
// one.
bool CT_LV_FileProcessing::b_GetBlankBeforeSegment(const CT_RTF_CoarseSegment* pcco_Source, unsigned* pn_Index) const
{
  *pn_Index = 0;
  const CT_RTF_Text* pcco_Text = pcco_Source->pco_GetText();
  const unsigned n_First = pcco_Source->n_InGetPosition(1);
  if (pcco_Text == nullptr || n_First <= 1)
    return false;
  const CT_RTF_CoarseSegment* pcco_Before = spcco_SegmentAt(pcco_Text, n_First - 1);
  // The item directly before the unit must be a position of a segment numbered 0. Anything else
  // there gives no place for a blank.
  if (pcco_Before == nullptr || pcco_Before->n_GetNumber() != 0)
    return false;
  const unsigned n_Start = pcco_Before->n_InGetPosition(1), n_End = pcco_Before->n_InGetPosition(2);
  if (pcco_Before->eo_GetType() == CT_RTF_CoarseSegment::es_Virgin)
  {
    // Text before the unit: the walk leaves an empty stretch where
    // nothing stands, also at a paragraph's start, where no blank goes.
    if (n_End == n_Start + 1 && spcco_SegmentAt(pcco_Text, n_Start - 1) == nullptr)
      return false;
    // Exactly one item stands between the positions, for example item 8 between 7 and 9, and it
    // consists of spaces only. Its index is handed back so that it can be deleted.
    if (n_End == n_Start + 2 && sb_IsBlanks(pcco_Text->pco_InGetItem(static_cast<int>(n_Start + 1))))
    {
      *pn_Index = n_Start + 1;
      return true;
    }
    // Text that ends in a blank already needs none.
    const CT_RTF_Item* pcco_Item =
      n_End > n_Start + 1 ? pcco_Text->pco_InGetItem(static_cast<int>(n_End - 1)) : nullptr;
    const auto* pcco_Last = pcco_Item ? pco_IsA<const CT_RTF_StringItem>(pcco_Item) : nullptr;
    if (pcco_Last && pcco_Last->pco_GetString()->o_GetText().ends_with(u' '))
      return false;
  }
  *pn_Index = n_End + 1;
  // The index set above lies directly behind the neighbour's closing position: if that is item 11,
  // a blank goes in as item 12, between the two segments and inside neither.
  return false;
}

void CT_LV_FileProcessing::v_AdjustBlank(const CT_RTF_CoarseSegment* pcco_Source, et_Blank eo_Blank)
{
  if (eo_Blank == es_BlankKeep)
    return;
  unsigned n_Index = 0;
  const bool b_Blank = b_GetBlankBeforeSegment(pcco_Source, &n_Index);
  CT_RTF_Text* pco_Text = pcco_Source->pco_GetText();
  // The whole item is deleted, so several spaces held in one item go together.
  if (eo_Blank == es_BlankRemove && b_Blank)
    pco_Text->v_DeleteItemsMarks(static_cast<int>(n_Index), static_cast<int>(n_Index));
  else if (eo_Blank == es_BlankAdd && !b_Blank && n_Index != 0)
  {
    // The new item is not deleted here; v_InTakeItem receives it for the text.
    auto* pco_Blank = new CT_RTF_StringItem;
    pco_Blank->pco_GetString()->v_Set(u" ", 1);
    pco_Text->v_InTakeItem(static_cast<int>(n_Index), pco_Blank);
  }
}

bool CT_LV_FileProcessing::sb_IsCJK(unsigned n_Primary)
{
  return n_Primary == CT_Language::eo_Chinese || n_Primary == CT_Language::eo_Japanese ||
         n_Primary == CT_Language::eo_Korean;
}

CT_LV_FileProcessing::et_Blank CT_LV_FileProcessing::eo_ScriptBlankRule() const
{
  const st_TMLanguage* pcso_Target = m_pco_TM->pcso_GetCurrentTarget();
  if (pcso_Target == nullptr)
    return es_BlankKeep;
  const bool b_Source = sb_IsCJK(m_pco_TM->n_GetSourcePrimary());
  const bool b_Target = sb_IsCJK(pcso_Target->n_Primary);
  // Only a change between the two groups of languages matters: English to Japanese removes the
  // blank, Japanese to English adds one, and Japanese to Chinese or English to German keeps what
  // is there.
  return b_Target && !b_Source ? es_BlankRemove : b_Source && !b_Target ? es_BlankAdd : es_BlankKeep;
}

void CT_LV_FileProcessing::v_AddUsedFontsStyles(const CT_RTF_Text* pcco_Text, int i_First, int i_Last)
{
  // A segment without content yields a first index above the last, and there is nothing to add.
  if (pcco_Text == nullptr || i_First > i_Last)
    return;
  m_po_Context->v_AddUsedFontsStyles(m_pco_TM->pco_GetFontTable(), m_pco_TM->pco_GetStyleSheet(), pcco_Text, i_First,
                                     i_Last);
}

void CT_LV_FileProcessing::sv_SetColour(CT_RTF_Formatting* pco_Formatting, unsigned n_Colour)
{
  // Colour 0 stands for no change, so this method cannot be used to set the control to 0.
  if (n_Colour != 0)
    sv_SetControl(pco_Formatting, "cf", static_cast<int>(n_Colour));
}

void CT_LV_FileProcessing::sv_SetControl(CT_RTF_Formatting* pco_Formatting, const char* qccz_Control, int i_Value)
{
  pco_Formatting->n_TakeMeltItem(CT_RTF_Formatting::es_Melt, CT_RTF_Control::sh_GetControl(qccz_Control), i_Value,
                                 nullptr);
}

const CT_RTF_Text* CT_LV_FileProcessing::pcco_PreparedTarget() const
{
  // The number of hits is tested before the current match is asked for. Null means there is no
  // stored target, and both callers below answer false to it.
  if (m_po_Match->pcco_GetHits()->n_GetHits() == 0)
    return nullptr;
  const CT_TUMatch* pcco_Current = m_po_Match->pco_GetCurrentMatch();
  return pcco_Current && pcco_Current->pco_GetDocument() ? pcco_Current->pco_GetDocument()->pco_GetTargetText()
                                                         : nullptr;
}

bool CT_LV_FileProcessing::b_TargetAgrees(const CT_RTF_CoarseSegment* pcco_Target) const
{
  // The stored form opens with the group and its formatting, and ends
  // with the group's end.
  constexpr int si_TextFirst = 3;
  const CT_RTF_Text* pcco_Hit = pcco_PreparedTarget();
  if (pcco_Hit == nullptr)
    return false;
  // For a note, items 3 to the last but one of the stored form are compared with the whole content
  // of the note. An ordinary unit is compared between its two positions.
  if (const CT_RTF_Group* pcco_Note = pcco_Target->pco_GetSubSegmentTextItem())
    return pcco_Hit->b_ItemsSimilar(si_TextFirst, static_cast<int>(pcco_Hit->n_GetItems()) - 1,
                                    pcco_Note->pcco_GetContent(), 1, -1, CT_RTF_Text::es_CompareAll);
  return CT_LumivarMatch::sb_SegmentsSimilar(
    pcco_Hit, pcco_Target->pco_GetText(), static_cast<int>(pcco_Target->n_InGetPosition(1)) + 1,
    static_cast<int>(pcco_Target->n_InGetPosition(2)) - 1, m_b_MultiSegmentFootnotes != 0);
}

bool CT_LV_FileProcessing::b_TargetKeepsTags(const CT_RTF_CoarseSegment* pcco_Source) const
{
  // The stored form opens with the group and its formatting, and ends
  // with the group's end.
  constexpr unsigned sn_TextFirst = 3;
  const CT_RTF_Text* pcco_Hit = pcco_PreparedTarget();
  const CT_RTF_Text* pcco_Text = pcco_Source->pco_GetText();
  if (pcco_Hit == nullptr || pcco_Text == nullptr)
    return false;
  const unsigned n_Hit = pcco_Hit->n_GetItems();
  // Only the number of tags counts, not their kind or order. With two tags in the source, a stored
  // target with three passes and one with a single tag fails. The test for n_Hit keeps the
  // unsigned subtraction from wrapping on an empty text.
  return sn_Tags(pcco_Hit, sn_TextFirst, n_Hit > 0 ? n_Hit - 1 : 0) >=
         sn_Tags(pcco_Text, pcco_Source->n_InGetPosition(1) + 1, pcco_Source->n_InGetPosition(2) - 1);
}

bool CT_LV_FileProcessing::b_LookUpUnit(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target,
                                        CT_CString* pco_Text, st_LV_Counts* pso_Segment)
{
  CT_RTFFileContext* pco = pco_GetContext();
  // A unit without text is dissolved here, so the caller only has to return. After an error
  // further down the result is also false, but the unit is not dissolved.
  if (!b_SegmentText(pco_Source, pco_Text))
  {
    pco->v_DissolveUnit();
    return false;
  }
  CT_LumivarMatch* pco_Match = pco_GetMatch();
  // The match must be set before the count, because the tokens counted below are those of its main
  // match.
  pco_Match->v_SetSegment(pco_Text, pco_Source, pco_Target, pco->pco_GetNewHeader()->pco_GetFontTable());
  QLX_RETURN_IF_ERROR(false);
  pso_Segment->v_Clear();
  v_CountTokens(pco_Match->pco_GetMainMatch()->pco_GetDocument()->pcco_GetSourceTokens(), pso_Segment);
  QLX_RETURN_IF_ERROR(false);
  // Totals for file and job grow only after the count has ended without an error, so a failed
  // lookup adds to neither.
  m_pco_Counter->m_o_File.v_Add(*pso_Segment);
  m_pco_Counter->m_o_Job.v_Add(*pso_Segment);
  return true;
}
