// CT_TURecord: the placeables and sub-segments of a document TU matched
// against a found TU, and the found target adapted to them (TURecord.h).
//
// Placeables (pictures, objects, tags, fields) go into the target as the
// document has them; sub-segments (the texts of notes, index entries and
// contents entries) are renumbered as the document numbers them, filled
// from the TM when it knows their text exactly, and dropped from the
// target when the document has no counterpart.
#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TextTokenStream.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// What an unknown sub-segment text costs, and what a target sub-segment
// without a counterpart in the document brings back: points on a scale of
// four per source token.
constexpr int si_SubSegmentMismatch = 13;
constexpr int si_SubSegmentOrphan = 7;
// Hits asked of the TM for a sub-segment text.
constexpr unsigned sn_SubSegmentHits = 10;

bool sb_HasID(const CT_RTF_Group* pcco_Group, const char* qccz_ID)
{
  return std::strcmp(pcco_Group->qccz_GetID(), qccz_ID) == 0;
}

// A field's instruction holds the switch "\l" (a link inside the document).
bool sb_IsLocalLink(const CT_RTF_Field* pcco_Field)
{
  unsigned n_From = 0, n_To = 0;
  const CT_RTF_Text* pcco_Text = pcco_Field->pcco_GetInstruction(&n_From, &n_To);
  if (pcco_Text == nullptr)
    return false;
  std::u16string o_Instruction;
  for (unsigned n = n_From; n <= n_To; ++n)
    if (const auto* pcco_String = pco_IsA<CT_RTF_StringItem>(pcco_Text->pco_AtGetItem(n)))
      o_Instruction += pcco_String->pco_GetString()->o_GetText();
  return o_Instruction.find(u"\\l") != std::u16string::npos;
}

// The instructions of two fields hold similar items (formatting aside).
bool sb_SameInstruction(const CT_RTF_Field* pcco_A, const CT_RTF_Field* pcco_B)
{
  unsigned n_FromA = 0, n_ToA = 0, n_FromB = 0, n_ToB = 0;
  const CT_RTF_Text* pcco_A_Text = pcco_A->pcco_GetInstruction(&n_FromA, &n_ToA);
  const CT_RTF_Text* pcco_B_Text = pcco_B->pcco_GetInstruction(&n_FromB, &n_ToB);
  if (pcco_A_Text == nullptr || pcco_B_Text == nullptr)
    return pcco_A_Text == pcco_B_Text;
  return pcco_A_Text->b_ItemsSimilar(static_cast<int>(n_FromA), static_cast<int>(n_ToA), pcco_B_Text,
                                     static_cast<int>(n_FromB), static_cast<int>(n_ToB),
                                     CT_RTF_Text::es_IgnoreFormatting);
}

// The sub-segment number of the coarse segment an item stands in; 0 in a
// main segment or in none.
unsigned sn_SubSegmentOf(const CT_RTF_Item* pcco_Item)
{
  const CT_RTF_CoarseSegment* pcco = CT_RTF_CoarseSegment::spco_GetCoarseSegment(pcco_Item);
  return pcco != nullptr ? pcco->n_GetNumber() : 0;
}

// The main coarse segment of a segment text: its first mark.
CT_RTF_CoarseSegment* spco_MainSegment(const CT_RTF_Text* pcco_Text)
{
  CT_RTF_Mark* pco_Mark = pcco_Text->pco_OfGetMark(1, nullptr);
  return pco_Mark != nullptr ? pco_IsA<CT_RTF_CoarseSegment>(pco_Mark) : nullptr;
}
}  // namespace

const CT_RTF_Item* CT_TURecord::spcco_TokenItem(const CT_Token* pcco_Token)
{
  const CT_TextTokenStreamPosition* pcco = CT_TextTokenStreamPosition::spcco_Of(pcco_Token->vpcco_GetFrom());
  return pcco != nullptr ? pcco->pcco_Get() : nullptr;
}

void CT_TURecord::v_StoreTargetText()
{
  // The parsed target stays what it is (stored text keeps no picture data);
  // its tokens are made anew when next asked for.
  m_o_TargetTokens.v_Set(u' ');
  m_b_TargetTokenized = false;
  if (m_pco_TM == nullptr || m_o_TargetText.n_GetItems() < 2)
    return;
  CT_MemoryOutput o_Out;
  CT_RTF_EmitDatabase(o_Out, &m_o_TargetText, 2, m_o_TargetText.n_GetItems(), 0);
  const std::string o_Bytes(o_Out.o_GetBytes());
  if (o_Bytes.empty())
    return;
  const st_TMLanguage* pcso = m_pco_TM->pcso_GetCurrentTarget();
  v_SetSegment(o_Bytes.c_str(), pcso->n_Primary, pcso->n_Sub, false);
  QLX_RETURN_IF_ERROR();
}

unsigned CT_TURecord::n_MatchPlaceables(const CT_RTF_Text* pcco_Document, int i_First, int i_Last,
                                        const CT_TURecord* pcco_Found, CT_TokenDiff* pco_Diff)
{
  const CT_TokenArray* pcco_Mine = pcco_GetSourceTokens();
  const CT_TokenArray* pcco_Theirs = pcco_Found->pcco_GetSourceTokens();
  QLX_RETURN_IF_ERROR(0);
  if (pcco_Document == nullptr)
    return 0;
  const int i_From = pcco_Document->n_At(i_First);
  const int i_To = pcco_Document->n_At(i_Last);
  const bool b_CountTaken = m_pco_TM != nullptr && m_pco_TM->pso_GetPenalties()->n_PlaceableDifference != 0;
  int i_Count = 0;
  const CT_RTF_Item* pcco_Previous = nullptr;  // the document item of the previous placeable
  std::set<const CT_RTF_Item*> ao_Taken;       // target items already replaced
  bool b_Changed = false;
  for (unsigned i = 1; i <= pcco_Mine->n_GetCount(); ++i)
  {
    unsigned d = 0;
    const CT_Token* pcco_Token = pcco_Mine->pcco_GetAt(i);
    if (pco_Diff->eo_GetDiff1At(i, &d) != CT_TokenDiff::es_Aligned || !CT_TUMatch::sb_IsPlaceableToken(pcco_Token) ||
        d == 0 || d > pcco_Theirs->n_GetCount())
      continue;
    const CT_RTF_Item* f = spcco_TokenItem(pcco_Token);
    const CT_RTF_Item* o = spcco_TokenItem(pcco_Theirs->pcco_GetAt(d));
    if (f == nullptr || o == nullptr || f->vpcco_GetType() != o->vpcco_GetType())
      continue;
    // The document's own item: the next of its class after the previous
    // placeable's.
    const int i_Start = pcco_Previous != nullptr ? static_cast<int>(pcco_Previous->n_GetTextItem()) + 1 : i_From;
    const CT_RTF_Item* pcco_Item =
      i_Start <= i_To ? pcco_Document->pco_InGetItem(i_Start, i_To, 1, {f->vpcco_GetType()}) : nullptr;
    pcco_Previous = pcco_Item;
    if (pcco_Item == nullptr)
      continue;
    const auto* pcco_DocumentGroup = static_cast<const CT_RTF_Group*>(pcco_Item);
    const auto* pcco_Group = static_cast<const CT_RTF_Group*>(o);
    const auto* pcco_Field = pco_IsA<CT_RTF_Field>(o);
    // Does the placeable need the document's version in the target?
    bool b_LocalLink = false;
    if (pcco_Field == nullptr)
    {
      static const unsigned sh_Object = CT_RTF_Control::sh_GetControl("object");
      if (pcco_Group->h_GetControl() != sh_Object && !sb_HasID(pcco_Group, "PICT") &&
          o->vb_IsSimilar(f, CT_RTF_Text::es_IgnoreFormatting))
        continue;
    }
    else if (sb_HasID(pcco_Field, "HYPERLINK"))
    {
      if (o->vb_IsSimilar(f, CT_RTF_Text::es_IgnoreFormatting))
        continue;
      // A link out of the document keeps the target's address: it costs,
      // and the target is left as it is.
      if (!sb_IsLocalLink(pcco_Field))
      {
        ++i_Count;
        continue;
      }
      b_LocalLink = true;
    }
    ++i_Count;
    pco_GetTargetText();
    QLX_RETURN_IF_ERROR(0);
    for (unsigned t = 1; t <= m_o_TargetText.n_GetItems(); ++t)
    {
      CT_RTF_Item* pco_Target = m_o_TargetText.pco_AtGetItem(t);
      if (pco_Target->vpcco_GetType() != f->vpcco_GetType() || ao_Taken.count(pco_Target) != 0)
        continue;
      auto* pco_TargetGroup = static_cast<CT_RTF_Group*>(pco_Target);
      if (pcco_Field == nullptr)
      {
        if (!o->vb_IsSimilar(pco_Target, CT_RTF_Text::es_IgnoreFormatting))
          continue;
        pco_TargetGroup->v_Copy(pcco_DocumentGroup);
        if (!b_CountTaken)
          --i_Count;
      }
      else
      {
        auto* pco_TargetField = static_cast<CT_RTF_Field*>(pco_Target);
        if (b_LocalLink ? !sb_HasID(pco_TargetField, "HYPERLINK") || !sb_SameInstruction(pco_TargetField, pcco_Field)
                        : pco_TargetField->pcco_GetID()->vi_Compare(*pcco_Field->pcco_GetID()) != 0)
          continue;
        // A link inside the document takes the document's target and keeps
        // the text the translation shows for it.
        std::unique_ptr<CT_RTF_Text> po_Result;
        if (b_LocalLink && pco_TargetField->pcco_GetResult() != nullptr)
          po_Result.reset(pco_TargetField->pcco_GetResult()->pcco_GetContent()->pco_Copy());
        pco_TargetField->v_Copy(static_cast<const CT_RTF_Field*>(pcco_DocumentGroup));
        if (po_Result != nullptr && pco_TargetField->pcco_GetResult() != nullptr)
          const_cast<CT_RTF_Group*>(pco_TargetField->pcco_GetResult())->vv_SetContent(po_Result.get());
        --i_Count;
      }
      ao_Taken.insert(pco_Target);
      b_Changed = true;
      break;
    }
  }
  if (b_Changed)
  {
    // The target's tokens named the replaced items' old contents.
    m_o_TargetTokens.v_Set(u' ');
    m_b_TargetTokenized = false;
  }
  return static_cast<unsigned>(i_Count);
}

int CT_TURecord::i_MatchSubSegments(const CT_TURecord* pcco_Found, CT_TUMatch* pco_Match, bool b_Apply)
{
  const CT_TokenArray* pcco_Mine = pcco_GetSourceTokens();
  const CT_TokenArray* pcco_Theirs = pcco_Found->pcco_GetSourceTokens();
  const CT_RTF_Text* pcco_Target = b_Apply ? pco_GetTargetText() : pcco_Found->pco_GetTargetText();
  QLX_RETURN_IF_ERROR(0);
  if (pcco_Target == nullptr || m_pco_TM == nullptr)
    return 0;
  CT_RTF_CoarseSegment* pco_Main = spco_MainSegment(pcco_Target);
  CT_TokenDiff* pco_Diff = pco_Match->pco_GetDiff();
  int i_Accumulated = 0;
  bool b_Changed = false;
  std::set<const CT_RTF_Item*> ao_Used;  // target sub-segment groups that have a counterpart

  // The exact lookups of sub-segment texts: a scratch pair and its hits.
  CT_TUMatch o_Scratch(new CT_TURecord(this), new CT_TURecord(this));
  CT_MatrixHits o_Hits(sn_SubSegmentHits);
  CT_CString o_Text;

  for (unsigned i = 1; i <= pcco_Mine->n_GetCount(); ++i)
  {
    const CT_Token* pcco_Token = pcco_Mine->pcco_GetAt(i);
    const unsigned n_Kind = pcco_Token->n_GetUserType();
    if (pcco_Token->eo_GetType() != CT_Token::es_Predefined || n_Kind < CT_TextTokenStream::es_Note ||
        n_Kind > CT_TextTokenStream::es_ContentsEntry)
      continue;
    const CT_RTF_Item* g = spcco_TokenItem(pcco_Token);
    if (g == nullptr)
      continue;
    const unsigned n = sn_SubSegmentOf(g);

    // Its partner in the found source, and the target sub-segment of it.
    unsigned d = 0;
    CT_RTF_Group* pco_TargetGroup = nullptr;
    if (pco_Diff->eo_GetDiff1At(i, &d) == CT_TokenDiff::es_Aligned && d >= 1 && d <= pcco_Theirs->n_GetCount())
    {
      const CT_RTF_Item* h = spcco_TokenItem(pcco_Theirs->pcco_GetAt(d));
      const unsigned k = h != nullptr ? sn_SubSegmentOf(h) : 0;
      pco_TargetGroup = k != 0 && pco_Main != nullptr ? pco_Main->pco_GetSubSegmentTextItem(k) : nullptr;
      if (pco_TargetGroup == nullptr)
        continue;
      if (g->vb_IsSimilar(h, CT_RTF_Text::es_CompareAll))
      {
        // The same text: the target's sub-segment takes the document's number
        // (above 100 until every number is placed), when the document's
        // note stands in a sub-segment of its own.
        if (b_Apply && n != 0 && n != k)
        {
          pco_Main->pco_GetSubSegment(k)->v_SetNumber(n + 100);
          b_Changed = true;
        }
        ao_Used.insert(pco_TargetGroup);
        continue;
      }
    }
    else
      d = 0;

    // The document's text of the sub-segment, looked up exactly in the TM.
    unsigned n_From = 0, n_To = 0;
    if (CT_TextActors::spco_GetSubSegmentText(g, &n_From, &n_To, &o_Text) == nullptr ||
        (n_Kind == CT_TextTokenStream::es_Note && d == 0))
      continue;
    QLX_RETURN_IF_ERROR(0);
    const bool b_Empty = o_Text.vn_GetLength() == 0;
    unsigned n_Hits = 0;
    // A TM without files knows no text.
    if (!b_Empty && m_pco_TM->pcco_GetIdentityMap() != nullptr)
    {
      CT_TURecord* pco_Query = o_Scratch.pco_GetDocument();
      pco_Query->v_Clear();
      pco_Query->v_SetSourceSegment(o_Text.qccz_GetString());
      *o_Scratch.pso_GetPenalties() = *pco_Match->pcso_GetPenalties();
      n_Hits = m_pco_TM->n_FindExact(&o_Scratch, &o_Hits, 100, sn_SubSegmentHits);
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
      {
        QLX_ADD_LOCATION();
        return 0;
      }
    }
    if (b_Empty || n_Hits != 0)
    {
      if (d == 0)
      {
        ++i_Accumulated;
        continue;
      }
      ao_Used.insert(pco_TargetGroup);
      if (!b_Apply)
        continue;
      // An index entry takes the document's whole (its page reference and
      // bookmark), then the translated text.
      const auto* pcco_Entry = pco_IsA<CT_RTF_IndexEntry>(g);
      auto* pco_TargetEntry = pco_IsA<CT_RTF_IndexEntry>(pco_TargetGroup);
      if (pcco_Entry != nullptr && pco_TargetEntry != nullptr)
        pco_TargetEntry->v_Copy(pcco_Entry);
      if (n_Hits != 0)
      {
        // The TM's translation of the text, adapted to the document's.
        CT_TURecord* pco_Query = o_Scratch.pco_GetDocument();
        CT_TURecord* pco_Hit = o_Scratch.pco_GetFound();
        m_pco_TM->vv_GetRecordAt(pco_Hit, &o_Hits, 1);
        QLX_RETURN_IF_ERROR(0);
        pco_Query->n_EvaluateMatch(nullptr, 0, 0, &o_Scratch);
        QLX_RETURN_IF_ERROR(0);
        const CT_RTF_Text* pcco_Translation = pco_Query->pco_GetTargetText();
        QLX_RETURN_IF_ERROR(0);
        const CT_RTF_CoarseSegment* pcco_Segment = spco_MainSegment(pcco_Translation);
        if (pcco_Segment != nullptr)
          CT_TextActors::sb_SetSubSegmentText(pco_TargetGroup, pcco_Translation,
                                              static_cast<int>(pcco_Segment->n_InGetPosition(1)) + 1,
                                              static_cast<int>(pcco_Segment->n_InGetPosition(2)) - 1);
        else
          CT_TextActors::sb_SetSubSegmentText(pco_TargetGroup, nullptr, 0, 0);
      }
      else
        CT_TextActors::sb_SetSubSegmentText(pco_TargetGroup, nullptr, 0, 0);
      b_Changed = true;
      continue;
    }
    if (d != 0)
    {
      // A text the TM does not know: the pair stands as changed, and the
      // target keeps its (now stale) translation of the partner, which has
      // its counterpart and so is no orphan.
      pco_Diff->v_SetDiff1At(CT_TokenDiff::es_Changed, i, 0);
      pco_Diff->v_SetDiff2At(CT_TokenDiff::es_Changed, d);
      ao_Used.insert(pco_TargetGroup);
      i_Accumulated -= si_SubSegmentMismatch;
    }
  }

  if (pco_Main != nullptr)
    for (unsigned s = pco_Main->n_GetSubSegments(); s >= 1; --s)
    {
      CT_RTF_CoarseSegment* pco_Sub = pco_Main->pco_GetSubSegmentAt(s);
      if (b_Apply && pco_Sub->n_GetNumber() > 100)
        pco_Sub->v_SetNumber(pco_Sub->n_GetNumber() - 100);
      if (ao_Used.count(pco_Main->pco_GetSubSegmentTextItemAt(s)) != 0)
        continue;
      // A target sub-segment the document has nothing for.
      i_Accumulated += si_SubSegmentOrphan;
      if (b_Apply)
      {
        m_o_TargetText.v_DeleteItemsMarks(static_cast<int>(pco_Sub->n_InGetPosition(1)),
                                          static_cast<int>(pco_Sub->n_InGetPosition(2)));
        b_Changed = true;
      }
    }
  if (b_Changed)
    v_StoreTargetText();
  QLX_RETURN_IF_ERROR(0);

  const int i_Tokens = std::max(2, static_cast<int>(pcco_Mine->n_GetCount() + pcco_Theirs->n_GetCount()));
  return i_Accumulated * 100 / (4 * i_Tokens);
}
