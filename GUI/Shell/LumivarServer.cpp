// The command server's commands (LumivarServer.h).
#include "GUI/Shell/LumivarServer.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/ServerDisplay.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string>

namespace
{
// Messages.
constexpr unsigned sn_NoWriteRight = 4194;
constexpr unsigned sn_CursorInTarget = 6032;
constexpr unsigned sn_NoSubSegment = 6033;
constexpr unsigned sn_SubSegmentPlaced = 6034;
constexpr unsigned sn_InvalidSubSegment = 6035;
constexpr unsigned sn_NonTranslatable = 6038;
constexpr unsigned sn_CannotResize = 6041;
constexpr unsigned sn_NoSubSegmentResize = 6042;
constexpr unsigned sn_EmptyTarget = 6046;
constexpr unsigned sn_EmptySource = 6047;
constexpr unsigned sn_DifferentTarget = 6067;
constexpr unsigned sn_NewUnit = 6069;
// The engine's refusal to write a TU.
constexpr uint32_t sn_NoWritePermission = 50001;
// The first item of a parsed stored target that is text: the stored form
// opens with the group and its formatting.
constexpr int si_TargetFirst = 3;

// Fetches the singleton at each call, so nothing here reads the pointer during static
// initialisation.
CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

// Item positions are unsigned, while the text calls take signed indices in which a negative value
// counts from the end, as the -1 and -2 in the range calls show.
int i(unsigned n)
{
  return static_cast<int>(n);
}

// The segment's first and last inner item.
int i_Inner1(const CT_RTF_CoarseSegment* pcco)
{
  // Positions 1 and 2 of a segment are its opening and closing marker items. With markers at 5 and
  // 9 the inner items are 6 to 8. With markers at 5 and 6 nothing lies between, and the pair of
  // helpers gives 6 and 5; a first item above the last one is how an empty segment shows.
  return i(pcco->n_InGetPosition(1)) + 1;
}
int i_Inner2(const CT_RTF_CoarseSegment* pcco)
{
  return i(pcco->n_InGetPosition(2)) - 1;
}

}  // namespace

// The match controller starts without a main match; v_SetTMSet or the first v_SetSegment makes
// one. The pointers passed in are borrowed.
CT_LumivarServer::CT_LumivarServer(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                                   CT_LV_ServerDisplay* pco_Display, CT_GlossariaInterface* pco_Terms,
                                   CT_LV_LinkHost* pco_Host)
  : m_pco_Error(pco_Error), m_pco_Settings(pco_Settings), m_po_Context(std::make_unique<CT_RTFClipboardContext>()),
    m_o_Match(pco_Error, pco_TMSet, pco_Settings, pco_Display), m_pco_TMSet(pco_TMSet), m_pco_Display(pco_Display),
    m_pco_Terms(pco_Terms), m_pco_Host(pco_Host)
{
  v_SetTextColors(pco_Settings);
}

CT_LumivarServer::~CT_LumivarServer() = default;

// Rebinds the clipboard context first and the match controller second. The set must not be null
// here, because its main TM is read without a test, although the main TM itself may be missing.
void CT_LumivarServer::v_SetTMSet(CT_TMSet* pco_TMSet)
{
  m_pco_TMSet = pco_TMSet;
  v_SetContextTM(pco_TMSet->pco_GetMainTM());
  m_o_Match.v_SetTMSet(pco_TMSet);
}

// ---- shared steps

int CT_LumivarServer::i_OpenUnit(const CT_Buffer* pcco_Buffer)
{
  // A reply of -1 means that a unit was read; anything else is handed on as the command's reply.
  // Commands test for >= 0 to give up, so -1 has to stay the sole negative reply: another one
  // would let them run on with the three pointers null.
  const int i_Read = i_ReadClipboard(pcco_Buffer);
  if (i_Read == -1)
  {
    // These pointers are borrowed from the context and hold for as long as it keeps the unit. They
    // have to be fetched again after the next read.
    m_pco_Source = m_po_Context->pco_GetSource();
    m_pco_Target = m_po_Context->pco_GetTarget();
    m_pco_UnitText = m_po_Context->pco_GetText();
    // Clients above es_Word7 carry footnotes and endnotes as real notes. The flag steers the
    // emitting, comparing and storing of the unit, so it is set before any of them runs.
    m_b_Notes = m_i_Client > es_Word7;
    if (m_b_Notes)
      v_MarkNotePlaceholders();
  }
  else
  {
    m_pco_Source = nullptr;
    m_pco_Target = nullptr;
    m_pco_UnitText = nullptr;
  }
  return i_Read;
}

void CT_LumivarServer::v_MarkNotePlaceholders()
{
  // When i_SubSegment moves a real note into the target, it leaves the text "fn" or "en" in the
  // note's place in the source. On the next read that text is plain, and this loop gives it back
  // its placeholder flag.
  for (unsigned c = 1; c <= m_pco_Source->n_GetSubSegments(); ++c)
  {
    const CT_RTF_CoarseSegment* pcco_Sub = m_pco_Source->pco_GetSubSegmentAt(c);
    const unsigned n_First = pcco_Sub->n_InGetPosition(1);
    const CT_RTF_Group* pcco_Moved = m_pco_Target->pco_GetSubSegmentTextItem(pcco_Sub->n_GetNumber());
    // Qualifies just a sub-segment with one item between its markers, say markers 10 and 12 around
    // item 11, whose number belongs to a note in the target. An "fn" typed as ordinary text
    // elsewhere is thus left alone.
    if (pcco_Sub->n_InGetPosition(2) != n_First + 2 || !pcco_Moved || !pco_IsA<const CT_RTF_Note>(pcco_Moved))
      continue;
    auto* pco_String = pco_IsA<CT_RTF_StringItem>(m_pco_UnitText->pco_AtGetItem(n_First + 1));
    if (pco_String &&
        (pco_String->pco_GetString()->o_GetText() == u"fn" || pco_String->pco_GetString()->o_GetText() == u"en"))
      pco_String->v_SetNotePlaceholder(true);
  }
}

// Writes the unit out and forgets it; a null m_pco_Source is what tells i_RestoreSource that no
// unit is open. The result is added to the command's reply. Since 0 stands both for a failure and
// for a write without transfer file, callers ask the error manager again.
int CT_LumivarServer::i_WriteBack(unsigned n_SourceShade, unsigned n_TargetShade)
{
  bool b_Transfer = false;
  v_WriteClipboard(n_SourceShade, n_TargetShade, &b_Transfer);
  m_pco_Source = nullptr;
  m_pco_Target = nullptr;
  m_pco_UnitText = nullptr;
  if (pco_Errors()->b_IsPending())
    return 0;
  return b_Transfer ? si_TransferFile : 0;
}

// Clears the current place before the items are worked on. i_SubSegment leaves this step out,
// because it needs the cursor to know where the copy goes.
void CT_LumivarServer::v_RemoveCursor()
{
  m_po_Context->v_SetCurrent(nullptr, 0);
}

// The position is an item index, so it has to be worked out after the last insertion or removal in
// front of it.
void CT_LumivarServer::v_PlaceCursor(unsigned n)
{
  m_po_Context->v_SetCurrent(m_pco_UnitText, n);
}

// Works in two ways. With an item it classes that item: footnote, endnote or, for anything that is
// not a note, entry. With null it looks for a note from the start of the source to the end of the
// target and answers by the type of the one found, or 0 when there is none or no unit is open.
int CT_LumivarServer::n_GetNoteCode(const CT_RTF_Item* pcco_Item) const
{
  if (pcco_Item)
  {
    if (const auto* pcco_Note = pco_IsA<const CT_RTF_Note>(pcco_Item))
      return pcco_Note->eo_GetType() == CT_RTF_Note::es_Footnote ? si_IsFootnote : si_IsEndnote;
    return si_Entry;
  }
  if (!m_pco_Source || !m_pco_Target)
    return 0;
  const CT_RTF_Item* pcco_Note = m_pco_UnitText->pco_InGetItem(
    i(m_pco_Source->n_InGetPosition(1)), i(m_pco_Target->n_InGetPosition(2)), 1, {&CT_RTF_Note::sco_Type});
  if (!pcco_Note)
    return 0;
  return static_cast<const CT_RTF_Note*>(pcco_Note)->eo_GetType() == CT_RTF_Note::es_Footnote ? si_HoldsFootnote
                                                                                              : si_HoldsEndnote;
}

// Text taken from the TM refers to the TM's own font and style tables, so what it uses has to be
// added to the context before the write. An empty range is skipped: a missing text gives a last
// item of -1 or 0, below the first item 3.
void CT_LumivarServer::v_AddUsedFontsStyles(const CT_RTF_Text* pcco_Text, int i_First, int i_Last)
{
  CT_TranslationMemory* pco_TM = m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr;
  if (!pco_TM || !pcco_Text || i_First > i_Last)
    return;
  m_po_Context->v_AddUsedFontsStyles(pco_TM->pco_GetFontTable(), pco_TM->pco_GetStyleSheet(), pcco_Text, i_First,
                                     i_Last);
}

// The menu item needs a main TM with at least two targets, whatever is asked for. i_Open turns it
// off and v_EndUnit on again.
void CT_LumivarServer::v_EnableTargetLanguage(bool b_Enable)
{
  if (!m_pco_Display)
    return;
  const CT_TranslationMemory* pcco_TM = m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr;
  m_pco_Display->vv_EnableMenuItem(CT_LV_ServerDisplay::sn_MenuTargetLanguage,
                                   b_Enable && pcco_TM && pcco_TM->pcso_GetSetup()->n_Targets >= 2);
}

void CT_LumivarServer::v_ClearPanes()
{
  if (!m_pco_Display)
    return;
  const CT_TranslationMemory* pcco_TM = m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr;
  m_pco_Display->vv_ClearPanes(pcco_TM ? pcco_TM->pcso_GetSetup()->n_SystemFields : 0);
}

// Keeps the unit's text beyond the life of the unit in the context. The segment is found again in
// the copy by index: the item at the source's first marker must be a position item, whose mark is
// the segment. If it is not, the copy is dropped as well, so the two members are either both set
// or both empty.
void CT_LumivarServer::v_KeepSourceCopy()
{
  v_DropSourceCopy();
  if (!m_pco_UnitText || !m_pco_Source)
    return;
  // The copy holds a copy of every mark that lies wholly in the text, the
  // source segment's among them, at the same item indices.
  m_po_SourceCopy.reset(m_pco_UnitText->pco_Copy());
  const CT_RTF_Item* pcco_First = m_po_SourceCopy->pco_InGetItem(static_cast<int>(m_pco_Source->n_InGetPosition(1)));
  if (const auto* pcco_Position = pcco_First ? pco_IsA<const CT_RTF_Position>(pcco_First) : nullptr)
    m_pcco_SourceCopy = pcco_Position->pco_GetMark();
  if (!m_pcco_SourceCopy)
    m_po_SourceCopy.reset();
}

void CT_LumivarServer::v_DropSourceCopy()
{
  // This pointer leads into the copied text, so it is cleared before its owner is.
  m_pcco_SourceCopy = nullptr;
  m_po_SourceCopy.reset();
}

// Run by i_Close and i_RestoreSource after a write-back without error; a failed write leaves the
// menu item and the TM's pending output as they were.
void CT_LumivarServer::v_EndUnit()
{
  v_EnableTargetLanguage(true);
  v_CancelTermRecognition();
  if (CT_TranslationMemory* pco_TM = m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr)
    pco_TM->vv_Flush();
}

// Emits the inner items in the form the TM stores. The range test matters because the indices
// become unsigned for the emitter. For an empty segment nothing is emitted, and the output string
// is still set, to an empty text, so a string used before keeps no old content.
void CT_LumivarServer::v_StoredText(const CT_RTF_CoarseSegment* pcco_Segment, CT_CString* pco_Out) const
{
  CT_MemoryOutput o_Out;
  const int i_First = i_Inner1(pcco_Segment);
  const int i_Last = i_Inner2(pcco_Segment);
  if (i_First <= i_Last)
    CT_RTF_EmitDatabase(o_Out, m_pco_UnitText, static_cast<unsigned>(i_First), static_cast<unsigned>(i_Last),
                        m_b_Notes ? 1 : 0);
  const std::string_view o_Bytes = o_Out.o_GetBytes();
  pco_Out->v_Set(o_Bytes.data(), o_Bytes.size(), CT_String::si_OwnCodePage);
}

// Gives the target of the document TU, not that of the found TU. The current match is that of the
// selected slot, so while a sub-segment is selected this is the sub-segment's translation.
const CT_RTF_Text* CT_LumivarServer::pcco_PreparedTarget() const
{
  const CT_TUMatch* pcco_Match = m_o_Match.pco_GetCurrentMatch();
  if (!pcco_Match || !pcco_Match->pco_GetDocument())
    return nullptr;
  return pcco_Match->pco_GetDocument()->pco_GetTargetText();
}

// An exact match without penalty outranks a machine translation. With b_MachineCounts false a
// machine match gets the fuzzy shade, as when the source was copied rather than the match taken.
unsigned CT_LumivarServer::n_MatchShade(bool b_MachineCounts) const
{
  if (m_o_Match.b_IsExactMatchWithoutPenalty())
    return sn_ShadeExact;
  if (b_MachineCounts && m_o_Match.b_IsMTMatch())
    return sn_ShadeMachine;
  return sn_ShadeFuzzy;
}

void CT_LumivarServer::v_PlaceNotes()
{
  if (m_b_Notes)
    m_po_Context->v_PlaceFootnotes();
  else
    m_po_Context->v_CopyFootnoteStyle();
}

// The target agrees if it is similar to either of two texts: the target prepared for the document,
// or the target as the found TU holds it. The second may agree where the first does not, since
// preparing can change the text.
bool CT_LumivarServer::b_TargetAgrees() const
{
  const int i_From = i_Inner1(m_pco_Target);
  const int i_To = i_Inner2(m_pco_Target);
  if (CT_LumivarMatch::sb_SegmentsSimilar(pcco_PreparedTarget(), m_pco_UnitText, i_From, i_To, m_b_Notes))
    return true;
  const CT_TUMatch* pcco_Match = m_o_Match.pco_GetCurrentMatch();
  return pcco_Match && pcco_Match->pco_GetFound() &&
         CT_LumivarMatch::sb_SegmentsSimilar(pcco_Match->pco_GetFound()->pco_GetTargetText(), m_pco_UnitText, i_From,
                                             i_To, m_b_Notes);
}

// ---- Open and the lookup

int CT_LumivarServer::i_Open(bool b_Put, const CT_Buffer* pcco_Buffer)
{
  v_EnableTargetLanguage(false);
  const int i_Read = i_OpenUnit(pcco_Buffer);
  if (i_Read >= 0)
    return i_Read;
  v_RemoveCursor();
  // A unit handed over in a buffer is looked up without being written back; one read from the
  // clipboard is written back.
  return i_LookUpSegment(b_Put, pcco_Buffer == nullptr);
}

// Leaves either a text with a note copy or a text with the copy reset, so the copy tells later
// steps which kind of unit this is. The copy is owned by the caller and outlives the unit in the
// context. Passing in local variables, as b_IsSearchedUnit does, leaves the remembered text and
// copy untouched.
void CT_LumivarServer::v_UnitSourceText(CT_CString* pco_Text, std::unique_ptr<CT_RTF_Group>* ppo_NoteCopy) const
{
  // A segment that is one note or entry is translated by its content.
  if (CT_RTF_Group* pco_Item = m_pco_Source->pco_GetSubSegmentTextItem())
  {
    unsigned n_From = 0;
    unsigned n_To = 0;
    CT_TextActors::spco_GetSubSegmentText(pco_Item, &n_From, &n_To, pco_Text);
    ppo_NoteCopy->reset(static_cast<CT_RTF_Group*>(pco_Item->vpco_Copy()));
  }
  else
  {
    v_StoredText(m_pco_Source, pco_Text);
    ppo_NoteCopy->reset();
  }
}

// Success is si_NothingPut, which has to stay negative: callers take any reply >= 0 as a failure.
// The source text and note copy set here are what i_Get, i_Resize and i_StoreTarget rely on later.
int CT_LumivarServer::i_SearchUnit()
{
  m_po_NoteCopy.reset();
  if (!m_pco_Source->b_IsEmpty())
    v_UnitSourceText(&m_o_SourceText, &m_po_NoteCopy);
  // The segment is tested again because, when it is empty, m_o_SourceText still holds the text of
  // an earlier unit. The second test catches a segment with items but no text, such as a note
  // without content.
  if (m_pco_Source->b_IsEmpty() || m_o_SourceText.vb_IsEmpty())
  {
    m_pco_Error->v_Message(sn_EmptySource);
    return 0;
  }
  m_o_Match.v_SetSegment(&m_o_SourceText, m_pco_Source, m_pco_Target,
                         m_po_Context->pco_GetNewHeader()->pco_GetFontTable());
  v_KeepSourceCopy();
  if (!pco_Errors()->b_IsPending())
    m_o_Match.v_Search(m_pco_Source, 0);
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  return si_NothingPut;
}

// Tells units apart by source text alone. Two units with the same source count as one, which does
// no harm to a store, as the target then goes under an equal source. Selecting a sub-segment
// leaves m_o_SourceText alone, so the unit is still recognised afterwards.
bool CT_LumivarServer::b_IsSearchedUnit() const
{
  if (!m_o_Match.b_HasSourceSegment() || m_pco_Source->b_IsEmpty())
    return false;
  CT_CString o_Own;
  std::unique_ptr<CT_RTF_Group> po_NoteCopy;
  v_UnitSourceText(&o_Own, &po_NoteCopy);
  return o_Own.o_GetText() == m_o_SourceText.o_GetText();
}

// The shared end of i_Open and i_SetCloseOpenGet: search, work out the reply, then fill a new unit
// or compare an existing one. The reply is built up as a sum, to which the note code and the
// transfer-file flag are added. A paragraph in a non-translatable style is refused with 2 before
// any search.
int CT_LumivarServer::i_LookUpSegment(bool b_Put, bool b_Write)
{
  m_po_NoteCopy.reset();
  CT_RTFClipboardContext* pco = m_po_Context.get();
  if (b_IsNonXlatableParagraph())
  {
    m_pco_Error->v_MessageEx(sn_NonTranslatable, CT_LV_StatusLine::es_ModeNormal, CT_LV_Error::sn_BriefSeconds);
    pco->v_Drop();
    return 2;
  }
  if (i_SearchUnit() >= 0)
  {
    pco->v_Drop();
    return 0;
  }
  unsigned n_Shade = sn_ShadeFuzzy;
  int i_Value = i_FirstReply(b_Put, &n_Shade);
  if (pco->b_IsVirginSource())
    v_FillNewUnit(b_Put, b_Write, &i_Value);
  else
    n_Shade = n_CompareExistingUnit(&i_Value);
  v_AddNoteCodes(&i_Value);
  if (!b_Write)
  {
    pco->v_Drop();
    return pco_Errors()->b_IsPending() ? 0 : i_Value;
  }
  // Comes after the filling, which may move items, and puts the cursor right behind the target's
  // opening marker.
  v_PlaceCursor(m_pco_Target->n_InGetPosition(1) + 1);
  const int i_Written = i_WriteBack(sn_ShadeSource, n_Shade);
  return pco_Errors()->b_IsPending() ? 0 : i_Value + i_Written;
}

// The style number belongs to the document, so it is turned into a name through the document's
// style sheet, and the TM is asked by that name. Wherever a link is missing (TM, paragraph, style
// number, sheet, style) the paragraph counts as translatable.
bool CT_LumivarServer::b_IsNonXlatableParagraph() const
{
  const CT_TranslationMemory* pcco_TM = m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr;
  // A unit read from a damaged paragraph may have no paragraph item at all.
  const auto* pcco_ParagraphItem = m_pco_UnitText->pco_GetParagraph();
  const auto* pcco_Paragraph = pcco_ParagraphItem ? pco_IsA<const CT_RTF_Paragraph>(pcco_ParagraphItem) : nullptr;
  if (!pcco_TM || !pcco_Paragraph || !pcco_Paragraph->b_GetValue())
    return false;
  const CT_RTF_StyleSheet* pcco_Sheet = m_po_Context->pco_GetNewHeader()->pco_GetStyleSheet();
  const CT_RTF_Style* pcco_Style = pcco_Sheet ? pcco_Sheet->pco_GetStyle(0, pcco_Paragraph->i_GetValue()) : nullptr;
  return pcco_Style && pcco_TM->b_IsNonXlatableStyle(pcco_Style->pcco_GetName());
}

// The machine test comes before the exact one, so a hit by a machine-translation user gets the
// machine shade whatever its score. Without b_Put the shade stays as the caller set it. Without a
// display the exact reply is the one for an inactive application.
int CT_LumivarServer::i_FirstReply(bool b_Put, unsigned* pn_Shade) const
{
  const bool b_Hits = m_o_Match.pcco_GetHits()->n_GetHits() != 0;
  if (!b_Put)
    return m_po_Context->b_IsVirginSource() ? si_NothingPut : si_Put;
  if (b_Hits && m_o_Match.b_IsMTMatch())
  {
    *pn_Shade = sn_ShadeMachine;
    return si_Put;
  }
  if (b_Hits && m_o_Match.b_IsExactMatchWithoutPenalty())
  {
    *pn_Shade = sn_ShadeExact;
    return m_pco_Display && m_pco_Display->vb_IsActiveApplication() ? si_ExactActive : si_ExactInactive;
  }
  return b_Hits ? si_Put : si_NothingPut;
}

// Fills the target of a unit opened for the first time, in one of three ways: a note or entry
// copied whole, the prepared target, or the source itself when nothing was found and CopySource is
// set. If none applies the target stays as it is.
void CT_LumivarServer::v_FillNewUnit(bool b_Put, bool b_Write, int* pi_Value)
{
  CT_RTFClipboardContext* pco = m_po_Context.get();
  const CT_RTF_Text* pcco_Prepared = pcco_PreparedTarget();
  const int i_PreparedLast = pcco_Prepared ? i(pcco_Prepared->n_GetItems()) : 0;
  const bool b_PutTarget = b_Put && *pi_Value <= si_Put && pcco_Prepared;
  if (m_po_NoteCopy && b_Write)
  {
    // A second copy is made because the text takes ownership of the one inserted, while
    // m_po_NoteCopy is needed again by i_Get and i_StoreTarget. The copy still holds the source
    // content, so without a target to put it is emptied just when CopySource is 0.
    auto* pco_Copy = static_cast<CT_RTF_Group*>(m_po_NoteCopy->vpco_Copy());
    m_pco_UnitText->v_InTakeItem(i(m_pco_Target->n_InGetPosition(2)), pco_Copy);
    if (b_PutTarget)
    {
      // The stored form has two leading items and a closing one, which must not get into the note.
      // Of a prepared target with 7 items, items 3 to 6 are taken.
      CT_TextActors::sb_SetSubSegmentText(pco_Copy, pcco_Prepared, si_TargetFirst, i_PreparedLast - 1);
      v_AddUsedFontsStyles(pcco_Prepared, si_TargetFirst, i_PreparedLast - 1);
    }
    else if (m_pco_Settings->i_CopySource == 0)
      CT_TextActors::sb_SetSubSegmentText(pco_Copy, nullptr, 0, 0);
    *pi_Value += n_GetNoteCode(pco_Copy);
  }
  else if (b_PutTarget)
  {
    pco->v_SetTargetText(si_TargetFirst, -1, pcco_Prepared);
    v_AddUsedFontsStyles(pcco_Prepared, si_TargetFirst, i_PreparedLast);
  }
  else if (b_Put && *pi_Value == si_NothingPut && m_pco_Settings->i_CopySource != 0)
  {
    pco->v_SetTargetText(i_Inner1(m_pco_Source), i_Inner2(m_pco_Source), m_pco_UnitText);
    m_pco_Target->pco_GetFormatting()->v_Set(m_pco_Source->pco_GetFormatting(), 0);
  }
  // Without hits the similarity keeps the value the unit came with. The test below reads it back,
  // so this has to come first.
  if (m_o_Match.pcco_GetHits()->n_GetHits() != 0)
    m_pco_Source->v_SetSimilarity(m_o_Match.pcco_GetHits()->n_GetScoreAt(1));
  CT_TranslationMemory* pco_TM = m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr;
  // For es_WordPerfect6 the TM's target formatting is made when the similarity is not 0; for other
  // clients it is made regardless. It runs after the source's formatting was copied, so it works
  // on the result of that step.
  if ((m_pco_Source->n_GetSimilarity() != 0 || m_i_Client != es_WordPerfect6) && pco_TM)
    pco_TM->v_MakeTargetFormatting(m_pco_Target->pco_GetFormatting(), pco->pco_GetNewHeader()->pco_GetFontTable());
}

// Judges a unit that already has a translation and changes none of its text: just the reply, the
// shade and the message tell the outcome.
unsigned CT_LumivarServer::n_CompareExistingUnit(int* pi_Value)
{
  const CT_MatrixHits* pcco_Hits = m_o_Match.pcco_GetHits();
  // The existing translation is compared when the first hit scores 100. With a lower score, or
  // without hits, there is nothing to hold it against, and the unit is reported as new.
  if (pcco_Hits->n_GetHits() == 0 || pcco_Hits->n_GetScoreAt(1) != 100)
  {
    m_pco_Error->v_MessageEx(sn_NewUnit, CT_LV_StatusLine::es_ModeNormal, 0);
    const CT_RTF_Group* pcco_Item = m_po_NoteCopy ? m_pco_Target->pco_GetSubSegmentTextItem() : nullptr;
    *pi_Value = (pcco_Item ? n_GetNoteCode(pcco_Item) : 0) + si_ExactActive;
    return sn_ShadeFuzzy;
  }
  bool b_Agrees = false;
  if (m_po_NoteCopy)
  {
    const CT_RTF_Text* pcco_Prepared = pcco_PreparedTarget();
    const CT_RTF_Group* pcco_Item = m_pco_Target->pco_GetSubSegmentTextItem();
    // The note's content has no leading or closing items, so its whole range, 1 to -1, is held
    // against items 3 to second-last of the prepared target. A target without the note item counts
    // as different.
    if (pcco_Item && pcco_Prepared)
      b_Agrees = pcco_Prepared->b_ItemsSimilar(si_TargetFirst, i(pcco_Prepared->n_GetItems()) - 1,
                                               pcco_Item->pcco_GetContent(), 1, -1, CT_RTF_Text::es_CompareAll);
    *pi_Value += pcco_Item ? n_GetNoteCode(pcco_Item) : 0;
  }
  else
    b_Agrees = b_TargetAgrees();
  if (b_Agrees)
    return sn_ShadeExact;
  m_pco_Error->v_MessageEx(sn_DifferentTarget, CT_LV_StatusLine::es_ModeNormal, 0);
  // Has to follow the search, because setting the segment clears the flag. The next step keeps the
  // tens of the reply and puts -3 in place of its last digit: a reply of -2, for instance, gives 0
  // - 3 = -3 and one of -12 gives -10 - 3 = -13, since the division cuts towards zero.
  m_o_Match.v_SetDifferentTarget(1);
  *pi_Value = *pi_Value / 10 * 10 - 3;
  return sn_ShadeFuzzy;
}

// Adds the code for a note found inside the unit. A reply at or below si_IsFootnote is left as it
// is, so this test depends on the numeric order of the reply codes.
void CT_LumivarServer::v_AddNoteCodes(int* pi_Value)
{
  if (*pi_Value <= si_IsFootnote)
    return;
  const int i_Notes = n_GetNoteCode(nullptr);
  if (i_Notes != 0)
  {
    *pi_Value += i_Notes;
    v_PlaceNotes();
  }
}

// ---- Get and CopySource

int CT_LumivarServer::i_Get(bool b_Get)
{
  // Serves both Get (b_Get true) and CopySource. Get without a match is refused before the
  // clipboard is read; copying the source needs no match.
  if (b_Get && !m_o_Match.b_HasMatch())
    return 1;
  const int i_Read = i_OpenUnit(nullptr);
  if (i_Read >= 0)
    return i_Read;
  v_RemoveCursor();
  CT_RTFClipboardContext* pco = m_po_Context.get();
  const CT_TUMatch* pcco_Match = m_o_Match.pco_GetCurrentMatch();
  const CT_RTF_Text* pcco_Text = nullptr;
  if (b_Get)
    pcco_Text = pcco_PreparedTarget();
  else
  {
    // For a selected sub-segment this is the source of that sub-segment, not of the whole unit.
    if (pcco_Match && pcco_Match->pco_GetDocument())
      pcco_Text = pcco_Match->pco_GetDocument()->pco_GetSourceText();
    m_pco_Target->pco_GetFormatting()->v_Set(m_pco_Source->pco_GetFormatting(), 0);
  }
  const int i_Last = pcco_Text ? i(pcco_Text->n_GetItems()) : 0;
  int i_Value = si_NothingPut;
  const unsigned n_Slot = m_o_Match.n_GetSelectedSlot();
  if (n_Slot != 0)
  {
    // The slot number is also the sub-segment's number, so the item is looked for in the target
    // under it. It is missing while the sub-segment has not been placed there, and then nothing is
    // written.
    CT_RTF_Group* pco_Item = m_pco_Target->pco_GetSubSegmentTextItem(n_Slot);
    if (!pco_Item)
    {
      m_pco_Error->v_MessageBrief(sn_NoSubSegment);
      pco->v_Drop();
      return 1;
    }
    // A false result has two meanings: with an error pending it is a failure, without one the item
    // cannot take the text, and the user is told.
    if (!CT_TextActors::sb_SetSubSegmentText(pco_Item, pcco_Text, si_TargetFirst, i_Last - 1))
    {
      pco->v_Drop();
      if (pco_Errors()->b_IsPending())
        return 0;
      m_pco_Error->v_MessageBrief(sn_InvalidSubSegment);
      return 2;
    }
    v_AddUsedFontsStyles(pcco_Text, si_TargetFirst, i_Last - 1);
    i_Value = n_GetNoteCode(pco_Item) - 1;
    v_PlaceCursor(pco_Item->n_GetTextItem() + 1);
  }
  else
  {
    if (m_po_NoteCopy)
    {
      // The target is emptied before its closing position is read for the insertion; the other way
      // round the index would be out of date.
      pco->v_SetTargetText(0, -1, nullptr);
      auto* pco_Copy = static_cast<CT_RTF_Group*>(m_po_NoteCopy->vpco_Copy());
      m_pco_UnitText->v_InTakeItem(i(m_pco_Target->n_InGetPosition(2)), pco_Copy);
      CT_TextActors::sb_SetSubSegmentText(pco_Copy, pcco_Text, si_TargetFirst, i_Last - 1);
      v_AddUsedFontsStyles(pcco_Text, si_TargetFirst, i_Last - 1);
      i_Value = n_GetNoteCode(pco_Copy) - 1;
    }
    else
    {
      // Has to run before the target text is replaced, while the notes standing in the target can
      // still be found.
      if (m_b_Notes)
        pco->v_RestoreFootnotes(0);
      if (b_Get)
      {
        pco->v_SetTargetText(si_TargetFirst, -1, pcco_Text);
        v_AddUsedFontsStyles(pcco_Text, si_TargetFirst, i_Last - 1);
      }
      else
      {
        pco->v_SetTargetText(0, -1, nullptr);
        // Copies within one text. The source lies in front of the target, so inserting into the
        // target does not shift the source items being copied.
        m_pco_UnitText->v_InCopyItems(i(m_pco_Target->n_InGetPosition(1)) + 1, i_Inner1(m_pco_Source),
                                      i_Inner2(m_pco_Source), m_pco_UnitText);
      }
      const int i_Notes = n_GetNoteCode(nullptr);
      if (i_Notes != 0)
      {
        i_Value = i_Notes - 1;
        v_PlaceNotes();
      }
    }
    // Copied source text has no match behind it and gets 0. The sub-segment branch leaves the
    // unit's similarity alone, as it describes the main segment.
    m_pco_Source->v_SetSimilarity(b_Get && pcco_Match ? static_cast<unsigned>(pcco_Match->n_GetScore()) : 0);
    v_PlaceCursor(m_pco_Target->n_InGetPosition(1) + 1);
  }
  const int i_Written = i_WriteBack(sn_ShadeSource, n_MatchShade(b_Get));
  return pco_Errors()->b_IsPending() ? 0 : i_Value + i_Written;
}

// ---- storing

int CT_LumivarServer::i_Set()
{
  const int i_Read = i_OpenUnit(nullptr);
  if (i_Read >= 0)
    return i_Read;
  v_RemoveCursor();
  const int i_Stored = i_StoreTarget();
  // Set writes nothing back.
  m_po_Context->v_Drop();
  m_pco_Source = nullptr;
  m_pco_Target = nullptr;
  m_pco_UnitText = nullptr;
  // A negative reply from i_StoreTarget means stored; 0 and above are refusals or errors and pass
  // through.
  return i_Stored < 0 ? si_NothingPut : i_Stored;
}

// Returns si_NothingPut (negative) once the pair is stored, 1 for an empty target and 0 for other
// failures. It neither writes nor drops the unit; that is left to the caller.
int CT_LumivarServer::i_StoreTarget()
{
  // The unit stores its own pair. A unit other than the one searched last
  // (another was opened meanwhile, in this document or another, or the
  // program was restarted while the unit stayed open) is searched first,
  // as Open searches it, so its target never lands under another source.
  if (!b_IsSearchedUnit())
  {
    // Besides the hits, the search renews m_po_NoteCopy, which decides below whether the target is
    // read as a note's content or as a segment.
    const int i_Searched = i_SearchUnit();
    if (i_Searched >= 0)
      return i_Searched;
  }
  CT_CString o_Text;
  if (!m_pco_Target->b_IsEmpty())
  {
    if (m_po_NoteCopy)
    {
      const CT_RTF_Group* pcco_Item = m_pco_Target->pco_GetSubSegmentTextItem();
      if (!pcco_Item)
        return 0;
      unsigned n_From = 0;
      unsigned n_To = 0;
      CT_TextActors::spco_GetSubSegmentText(pcco_Item, &n_From, &n_To, &o_Text);
    }
    else
      v_StoredText(m_pco_Target, &o_Text);
  }
  // A std::string must not be built from a null pointer, hence the fallback to an empty text. A
  // target of exactly one blank counts as empty; two blanks would be stored.
  const std::string o_Bytes(o_Text.qccz_GetString() ? o_Text.qccz_GetString() : "");
  if (o_Bytes.empty() || o_Bytes == " ")
  {
    m_pco_Error->v_MessageBrief(sn_EmptyTarget);
    return 1;
  }
  m_o_Match.v_StoreTranslation(&o_Text, m_b_Notes);
  if (!pco_Errors()->b_IsPending())
    return si_NothingPut;
  // A refused write is an answer for the user, not a fault of the program: it becomes a message,
  // and the error is cleared. Other errors stay pending for the caller, so the reply 0 alone does
  // not tell the two apart.
  if (pco_Errors()->n_GetErrorCode() == sn_NoWritePermission)
  {
    pco_Errors()->v_ClearError();
    m_pco_Error->v_MessageBrief(sn_NoWriteRight);
  }
  else
    QLX_ADD_LOCATION();
  return 0;
}

// ---- closing

int CT_LumivarServer::i_Close(bool b_Save)
{
  // With b_Save the unit is stored and closed, otherwise just closed. An empty target is refused
  // when saving; without saving it means that the unit was not translated, and the source text is
  // restored.
  const int i_Read = i_OpenUnit(nullptr);
  if (i_Read >= 0)
    return i_Read;
  v_RemoveCursor();
  CT_RTFClipboardContext* pco = m_po_Context.get();
  if (m_pco_Target->b_IsEmpty())
  {
    if (!b_Save)
      return i_RestoreSource();
    m_pco_Error->v_MessageBrief(sn_EmptyTarget);
    pco->v_Drop();
    return 1;
  }
  if (b_Save)
  {
    // If the store fails, nothing is written back and the segment is not reset, so the unit stays
    // open in the document and the command can be given again.
    const int i_Stored = i_StoreTarget();
    if (i_Stored >= 0)
    {
      pco->v_Drop();
      return i_Stored;
    }
  }
  else if (!m_o_Match.b_IsExactMatchWithoutPenalty())
    pco->v_SetTextColors(m_pco_Settings->n_SourceColor, m_pco_Settings->n_FuzzyTargetColor,
                         m_pco_Settings->n_FuzzyTargetColor);
  // Ends the segment after the store and the exactness test above, both of which still need the
  // match.
  m_o_Match.v_Reset();
  v_DropSourceCopy();
  v_PlaceCursor(m_pco_Target->n_InGetPosition(2) + 1);
  v_ClearPanes();
  const int i_Written = i_WriteBack(0, 0);
  // The fuzzy colour served this write only, whatever its outcome.
  v_SetTextColors(m_pco_Settings);
  if (pco_Errors()->b_IsPending())
    return 0;
  v_EndUnit();
  return si_NothingPut + i_Written;
}

// A null m_pco_Source is the sign that no unit is open. Called from i_Close, it must not read the
// clipboard again, as the context already holds the unit.
int CT_LumivarServer::i_RestoreSource()
{
  // Entered from Close with the unit open; else the unit is read here.
  if (!m_pco_Source)
  {
    const int i_Read = i_OpenUnit(nullptr);
    if (i_Read >= 0)
      return i_Read;
    v_RemoveCursor();
  }
  CT_RTFClipboardContext* pco = m_po_Context.get();
  // The notes go back before the next line empties the target they may have been moved to.
  if (m_b_Notes)
    pco->v_RestoreFootnotes(1);
  pco->v_SetTargetText(0, -1, nullptr);
  m_o_Match.v_Reset();
  v_DropSourceCopy();
  v_PlaceCursor(m_pco_Target->n_InGetPosition(2) + 1);
  v_ClearPanes();
  const int i_Written = i_WriteBack(0, 0);
  if (pco_Errors()->b_IsPending())
    return 0;
  v_EndUnit();
  return si_NothingPut + i_Written;
}

// Puts the text colours straight into the formatting of both segments, because i_SetCloseOpenGet
// goes on to the next unit before anything is written. A colour of 0 leaves the text as it is. The
// exact colour is used for the target, whose pair has just been stored.
void CT_LumivarServer::v_GiveColors()
{
  static const unsigned sh_CF = CT_RTF_Control::sh_GetControl("cf");
  CT_RTFClipboardContext* pco = m_po_Context.get();
  if (pco->n_GetSourceTextColor() != 0)
    m_pco_Source->pco_GetFormatting()->n_TakeMeltItem(CT_RTF_Formatting::es_Melt, sh_CF, i(pco->n_GetSourceTextColor()),
                                                      nullptr);
  if (pco->n_GetExactTargetTextColor() != 0)
    m_pco_Target->pco_GetFormatting()->n_TakeMeltItem(CT_RTF_Formatting::es_Melt, sh_CF,
                                                      i(pco->n_GetExactTargetTextColor()), nullptr);
}

// Stores, closes and opens the next unit with a single write-back at the end. The order counts:
// the colours have to be given before the next unit is fetched, because m_pco_Source and
// m_pco_Target then point to that unit.
int CT_LumivarServer::i_SetCloseOpenGet()
{
  const int i_Read = i_OpenUnit(nullptr);
  if (i_Read >= 0)
    return i_Read;
  v_RemoveCursor();
  CT_RTFClipboardContext* pco = m_po_Context.get();
  const int i_Stored = i_StoreTarget();
  if (i_Stored >= 0)
  {
    pco->v_Drop();
    return i_Stored;
  }
  m_o_Match.v_Reset();
  v_DropSourceCopy();
  v_GiveColors();
  if (pco->vb_GetNextUnit())
  {
    m_pco_Source = pco->pco_GetSource();
    m_pco_Target = pco->pco_GetTarget();
    // For a client with real notes, a next unit that is just a note is not looked up here. The
    // cursor is put at its source, and the reply tells the client.
    if (m_b_Notes && m_pco_Source->pco_GetSubSegmentTextItem() &&
        pco_IsA<CT_RTF_Note>(m_pco_Source->pco_GetSubSegmentTextItem()))
    {
      v_PlaceCursor(m_pco_Source->n_InGetPosition(1));
      const int i_Written = i_WriteBack(0, 0);
      return pco_Errors()->b_IsPending() ? 0 : si_NextIsNote + i_Written;
    }
    return i_LookUpSegment(true, true);
  }
  // No next unit can mean a failure or the end of the text; the pending error decides which.
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    pco->v_Drop();
    return 0;
  }
  // No unit left: the old one is the current one no more; the paragraph
  // goes back closed with the cursor at its end.
  v_PlaceCursor(m_pco_UnitText->n_GetItems() + 1);
  const int i_Written = i_WriteBack(0, 0);
  return pco_Errors()->b_IsPending() ? 0 : si_LastUnit + i_Written;
}

// ---- search, scroll, resize, main segment and sub-segments

int CT_LumivarServer::i_Search(int i_Argument)
{
  // The unit is read to make sure that there is one and then dropped at once. The search works on
  // the segment set earlier, and i_Get reads the unit again for itself.
  const int i_Read = i_OpenUnit(nullptr);
  if (i_Read >= 0)
    return i_Read;
  m_po_Context->v_Drop();
  m_o_Match.v_Search(nullptr, 0);
  if (pco_Errors()->b_IsPending())
    return 0;
  return i_Argument != 0 ? i_Get(true) : si_NothingPut;
}

// Works on the hit list alone, without touching the clipboard. -1 stands for no move, be it for
// lack of hits, the end of the list or an error, and 1 for a hit shown.
int CT_LumivarServer::i_ScrollMatch(int i_Step)
{
  if (!m_o_Match.b_ScrollMatch(i_Step, nullptr))
    return -1;
  return pco_Errors()->b_IsPending() ? 0 : 1;
}

// Refused while a sub-segment is selected or when the unit is a single note or entry. The text can
// therefore be read below as a plain segment.
int CT_LumivarServer::i_Resize(int i_Argument)
{
  if (m_o_Match.n_GetSelectedSlot() != 0 || m_po_NoteCopy)
  {
    m_pco_Error->v_MessageBrief(sn_NoSubSegmentResize);
    return 1;
  }
  const int i_Read = i_OpenUnit(nullptr);
  if (i_Read >= 0)
    return i_Read;
  v_RemoveCursor();
  CT_RTFClipboardContext* pco = m_po_Context.get();
  // Just the sign of the argument counts: 5 has the same effect as 1, and 0 the same as -1.
  if (!pco->b_AlterSourceFineSegments(i_Argument > 0 ? 1 : -1))
  {
    if (pco_Errors()->b_IsPending())
    {
      QLX_ADD_LOCATION();
      pco->v_Drop();
      return 0;
    }
    m_pco_Error->v_MessageEx(sn_CannotResize, CT_LV_StatusLine::es_ModeError, CT_LV_Error::sn_BriefSeconds);
    pco->v_Drop();
    return 2;
  }
  v_StoredText(m_pco_Source, &m_o_SourceText);
  m_o_Match.v_SetSegment(&m_o_SourceText, m_pco_Source, m_pco_Target, pco->pco_GetNewHeader()->pco_GetFontTable());
  v_KeepSourceCopy();
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    pco->v_Drop();
    return 0;
  }
  v_PlaceCursor(m_pco_Target->n_InGetPosition(1) + 1);
  // The old score belonged to the old extent of the source. No search follows here, so the unit
  // goes back with 0 and the fuzzy shade.
  m_pco_Source->v_SetSimilarity(0);
  const int i_Written = i_WriteBack(sn_ShadeSource, sn_ShadeFuzzy);
  return pco_Errors()->b_IsPending() ? 0 : si_NothingPut + i_Written;
}

// Leads back from a sub-segment to the whole segment: setting the segment deletes the slots and
// selects slot 0. The unit is read for its source and dropped without a write.
int CT_LumivarServer::i_MainSegment()
{
  const int i_Read = i_OpenUnit(nullptr);
  if (i_Read >= 0)
    return i_Read;
  CT_RTFClipboardContext* pco = m_po_Context.get();
  v_StoredText(m_pco_Source, &m_o_SourceText);
  m_o_Match.v_SetSegment(&m_o_SourceText, m_pco_Source, m_pco_Target, pco->pco_GetNewHeader()->pco_GetFontTable());
  v_KeepSourceCopy();
  if (!pco_Errors()->b_IsPending())
    m_o_Match.v_Search(m_pco_Source, 0);
  // Has to be asked before the unit is dropped, since without the segment pointers the answer is
  // 0.
  const int i_Notes = n_GetNoteCode(nullptr);
  pco->v_Drop();
  m_pco_Source = nullptr;
  m_pco_Target = nullptr;
  m_pco_UnitText = nullptr;
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  return i_Notes + (m_o_Match.b_IsExactMatchWithoutPenalty() ? si_MainExact : si_MainFuzzy);
}

// Places sub-segment n_Number at the cursor in the target. A real note is moved there, leaving a
// placeholder in the source; anything else is copied and filled with its own translation. Replies
// 1 to 5 are refusals.
int CT_LumivarServer::i_SubSegment(unsigned n_Number)
{
  const int i_Read = i_OpenUnit(nullptr);
  if (i_Read >= 0)
    return i_Read;
  CT_RTFClipboardContext* pco = m_po_Context.get();
  CT_RTF_Text* pco_CursorText = nullptr;
  unsigned n_Cursor = 0;
  pco->v_GetCurrent(&pco_CursorText, &n_Cursor);
  // Drops the unit unwritten. Each refusal comes before the first change to the text.
  auto v_Refuse = [&](unsigned n_Message, int i_Reply) {
    m_pco_Error->v_MessageBrief(n_Message);
    pco->v_Drop();
    return i_Reply;
  };
  // The cursor must stand strictly between the target's markers: with markers at 20 and 30,
  // positions 21 to 29 will do.
  if (pco_CursorText != m_pco_UnitText || n_Cursor <= m_pco_Target->n_InGetPosition(1) ||
      n_Cursor >= m_pco_Target->n_InGetPosition(2))
    return v_Refuse(sn_CursorInTarget, 1);
  CT_RTF_CoarseSegment* pco_Sub = m_pco_Source->pco_GetSubSegment(n_Number);
  if (!pco_Sub)
    return v_Refuse(sn_NoSubSegment, 2);
  if (m_pco_Target->pco_GetSubSegment(n_Number))
    return v_Refuse(sn_SubSegmentPlaced, 3);
  const unsigned n_First = pco_Sub->n_InGetPosition(1);
  // Exactly one item must lie between the markers, for instance markers 8 and 10 around item 9.
  // The copying below relies on this when it takes three items from n_First.
  if (pco_Sub->n_InGetPosition(2) != n_First + 2)
    return v_Refuse(sn_InvalidSubSegment, 4);
  CT_RTF_Item* pco_Item = m_pco_UnitText->pco_AtGetItem(n_First + 1);
  int i_Value = si_NothingPut;
  unsigned n_Shade = sn_ShadeFuzzy;
  // The copy goes in right before the cursor item, which so stays after it.
  // (Taking the cursor out first would join the texts it parts, and the
  // place would be lost: the copy would land after the next word.)
  const int i_At = i(n_Cursor);
  if (m_b_Notes && pco_IsA<CT_RTF_Note>(pco_Item))
  {
    m_pco_UnitText->v_InCopyItems(i_At, i(n_First), i(n_First) + 2, m_pco_UnitText);
    auto* pco_Placeholder = new CT_RTF_StringItem;
    // Read before the note is deleted further down.
    const bool b_Foot = static_cast<CT_RTF_Note*>(pco_Item)->eo_GetType() == CT_RTF_Note::es_Footnote;
    pco_Placeholder->pco_GetString()->v_Set(b_Foot ? u"fn" : u"en");
    pco_Placeholder->v_SetNotePlaceholder(true);
    const int i_Item = i(pco_Item->n_GetTextItem());
    // The text gives up ownership of the note here, so it has to be deleted. The placeholder goes
    // in at the same index, which keeps the later positions unchanged.
    delete m_pco_UnitText->pco_InGiveItem(i_Item);
    m_pco_UnitText->v_InTakeItem(i_Item, pco_Placeholder);
  }
  else
  {
    CT_CString o_Content;
    unsigned n_From = 0;
    unsigned n_To = 0;
    CT_TextActors::spco_GetSubSegmentText(pco_Item, &n_From, &n_To, &o_Content);
    if (o_Content.vb_IsEmpty())
      return v_Refuse(sn_InvalidSubSegment, 5);
    m_o_Match.v_SelectSubSegment(&o_Content, n_Number);
    if (!pco_Errors()->b_IsPending())
      m_o_Match.v_Search(m_pco_Source, 0);
    if (pco_Errors()->b_IsPending())
    {
      QLX_ADD_LOCATION();
      pco->v_Drop();
      return 0;
    }
    // The copy goes in after the search succeeded, so a failed lookup leaves the target alone.
    m_pco_UnitText->v_InCopyItems(i_At, i(n_First), i(n_First) + 2, m_pco_UnitText);
    // The three copied items start at the cursor's old place. With the cursor at 25 the markers
    // land at 25 and 27, the item at 26, and the cursor moves to 28.
    CT_RTF_Item* pco_Copy = m_pco_UnitText->pco_AtGetItem(static_cast<unsigned>(i_At) + 1);
    const CT_RTF_Text* pcco_Text = pcco_PreparedTarget();
    const int i_Last = pcco_Text ? i(pcco_Text->n_GetItems()) : 0;
    CT_TextActors::sb_SetSubSegmentText(pco_Copy, pcco_Text, si_TargetFirst, i_Last - 1);
    if (i_Last - 1 >= si_TargetFirst)
      v_AddUsedFontsStyles(pcco_Text, si_TargetFirst, i_Last - 1);
    i_Value += n_GetNoteCode(pco_Copy);
    n_Shade = n_MatchShade(true);
  }
  const int i_Written = i_WriteBack(sn_ShadeSource, n_Shade);
  return pco_Errors()->b_IsPending() ? 0 : i_Value + i_Written;
}
