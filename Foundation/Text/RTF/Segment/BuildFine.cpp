#include "Foundation/Text/RTF/Segment/BuildFine.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace
{
using st_Properties = CT_RTF_FineSegment::st_StopProperties;

st_Properties& so_Properties(CT_RTF_FineSegment* pco)
{
  return *pco->pso_GetStopProperties();
}

bool sb_Contains(const CT_UString& o_Set, char16_t u)
{
  return o_Set.o_GetText().find(u) != std::u16string_view::npos;
}

// Moves a possible stop from the sure stops to the end of the could stops.
bool b_Sure2Could(CT_UString* pco_Sure, CT_UString* pco_Could, char16_t u)
{
  const size_t n = pco_Sure->o_GetText().find(u);
  if (n == std::u16string_view::npos)
    return false;
  pco_Sure->vv_Remove(n, 1);
  pco_Could->v_Append(u);
  return true;
}

// The group flags of a pattern group: by its ID and its value.
uint32_t sn_GroupFlags(const CT_RTF_Group* pcco_Group)
{
  const std::string_view o_ID = pcco_Group->qccz_GetID();
  const int i_Value = pcco_Group->i_GetValue();
  uint32_t n = 0;
  if (o_ID == "TAG")
    n |= CT_RTF_FineSegment::ef_Tag;
  else if (o_ID == "EXTERNAL")
    n |= CT_RTF_FineSegment::ef_External;
  if (i_Value == 0 || (i_Value & 4) != 0)
    n |= CT_RTF_FineSegment::ef_ParagraphLike;
  else
  {
    if (i_Value & 1)
      n |= CT_RTF_FineSegment::ef_Sticky;
    if (i_Value & 2)
      n |= CT_RTF_FineSegment::ef_ValueBit1;
  }
  return n;
}

// The anchor of a drawing object: a shape or a group of shapes, an old
// drawing object, or the SHAPE field a word processor wraps a shape in. It
// is no text of the sentence around it (a sentence holding it would not
// match its translation); a text box in it is walked apart, after the
// paragraph's units. Like a picture it stands between sentences.
bool sb_IsDrawingObject(const CT_RTF_Item* pcco_Item)
{
  if (const auto* pcco_Field = pco_IsA<const CT_RTF_Field>(pcco_Item))
    return std::string_view(pcco_Field->qccz_GetID()) == "SHAPE";
  const auto* pcco_Group = pco_IsA<const CT_RTF_Group>(pcco_Item);
  if (!pcco_Group)
    return false;
  static const unsigned sah_Words[] = {CT_RTF_Control::sh_GetKnownControl("shp"),
                                       CT_RTF_Control::sh_GetKnownControl("shpgrp"),
                                       CT_RTF_Control::sh_GetKnownControl("do")};
  const unsigned h = pcco_Group->h_GetControl();
  return h != 0 && std::find(std::begin(sah_Words), std::end(sah_Words), h) != std::end(sah_Words);
}

bool sb_IsPlainPosition(const CT_RTF_Item* pcco_Item)
{
  const auto* pcco = pco_IsA<const CT_RTF_Position>(pcco_Item);
  if (!pcco)
    return false;
  const CT_RTF_Mark* pcco_Mark = pcco->pco_GetMark();
  return !pcco_Mark || (!pcco_Mark->vpv_IsA(CT_RTF_CoarseSegment::spcco_GetType()) &&
                        !pcco_Mark->vpv_IsA(CT_RTF_FineSegment::spcco_GetType()));
}
}  // namespace

CT_RTF_BuildFineSegments::~CT_RTF_BuildFineSegments()
{
  delete m_pco_Open;
  v_FireTools();
}

void CT_RTF_BuildFineSegments::v_FireTools()
{
  if (m_b_Hired)
    CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()->v_Fire(m_pcco_Tools);
  m_pcco_Tools = nullptr;
  m_b_Hired = false;
}

void CT_RTF_BuildFineSegments::v_SetStopCharacters(const CT_UString* pcco_Stops)
{
  m_o_CouldStops.v_Set(u"");
  m_o_SureStops = *pcco_Stops;
  m_b_Dot = b_Sure2Could(&m_o_SureStops, &m_o_CouldStops, u'.');
  m_b_Exclamation = b_Sure2Could(&m_o_SureStops, &m_o_CouldStops, u'!');
  m_b_Question = b_Sure2Could(&m_o_SureStops, &m_o_CouldStops, u'?');
  m_b_Colon = b_Sure2Could(&m_o_SureStops, &m_o_CouldStops, u':');
  // Tabs are white space that ends a piece, never a sure stop.
  for (size_t n; (n = m_o_SureStops.o_GetText().find(u'\t')) != std::u16string_view::npos;)
    m_o_SureStops.vv_Remove(n, 1);
}

bool CT_RTF_BuildFineSegments::b_IsCouldStop(char16_t u) const
{
  return sb_Contains(m_o_CouldStops, u);
}

bool CT_RTF_BuildFineSegments::b_IsSureStop(char16_t u) const
{
  return sb_Contains(m_o_SureStops, u);
}

bool CT_RTF_BuildFineSegments::b_IsSurrounder(char16_t u)
{
  static constexpr std::u16string_view so_Surrounders =
    u"\"'()<>[]{}\u201A\u201E\u2039\u2018\u2019\u201C\u201D\u203A\u00AB\u00BB";
  return so_Surrounders.find(u) != std::u16string_view::npos;
}

char16_t CT_RTF_BuildFineSegments::su_MapSpecial(const CT_RTF_Item* pcco_Item)
{
  using S = CT_RTF_SpecialItem;
  switch (static_cast<const S*>(pcco_Item)->eo_GetID())
  {
  case S::es_AnnotationReference:
  case S::es_LeftDoubleQuote:
  case S::es_LeftSingleQuote:
  case S::es_NoteReference:
  case S::es_RightDoubleQuote:
  case S::es_RightSingleQuote:
    return u'"';
  case S::es_Backslash:
    return u'\\';
  case S::es_Bullet:
    return 149;
  case S::es_ClosingBrace:
    return u'}';
  case S::es_OpeningBrace:
    return u'{';
  case S::es_ColumnBreak:
  case S::es_EmSpace:
  case S::es_EnSpace:
  case S::es_EndNoteReference:
    return u' ';
  case S::es_EmDash:
  case S::es_EnDash:
  case S::es_NonBreakingHyphen:
  case S::es_NonBreakingSpace:
    return u'-';
  case S::es_LineBreak:
    return u'\v';
  case S::es_PageBreak:
    return u'\n';
  case S::es_Tab:
    return u'\t';
  default:
    return 0;
  }
}

CT_RTF_FineSegment* CT_RTF_BuildFineSegments::pco_Build(CT_RTF_Text* pco_Text, CT_RTF_Item* pco_Cursor,
                                                        CT_RTF_CoarseSegment* pco_Segment)
{
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return nullptr;
  }
  delete m_pco_Open;
  m_pco_Open = nullptr;
  m_pco_Text = pco_Text;
  m_pco_Segment = pco_Segment;
  m_pco_Cursor = pco_Cursor;
  m_pco_Result = nullptr;
  m_pco_Closed = nullptr;
  m_u_Previous = 0;
  m_pco_EndItem = nullptr;
  m_n_EndOffset = 0;
  m_n_Chain = 0;
  m_pco_ChainStart = nullptr;
  m_eo_State = m_eo_NextState = ew_None;
  m_o_Word.v_Set(u"");
  m_u_PendingStop = 0;
  m_b_AfterBracket = false;
  m_n_OpenBrackets = 0;
  m_pco_LowerCaseTarget = m_pco_OrdinalTarget = nullptr;
  m_n_Cut = 0;
  m_b_Failed = false;

  if (pco_Segment->pco_GetText() == pco_Text && pco_Segment->pco_AtGetPosition(1) && pco_Segment->pco_AtGetPosition(2))
    v_BuildItems();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return nullptr;
  }
  return m_pco_Result;
}

void CT_RTF_BuildFineSegments::v_SetLanguage(const CT_RTF_Item* pcco_Start)
{
  int i_Language = m_i_DefaultLanguage;
  if (i_Language == 0)
  {
    // The paragraph the segment stands in: the last marker at or before it.
    const auto* pcco_Paragraph = pcco_Start ? static_cast<const CT_RTF_Paragraph*>(m_pco_Text->pco_GetParagraphAt(
                                                static_cast<int>(pcco_Start->n_GetTextItem())))
                                            : nullptr;
    static const unsigned sh_Lang = CT_RTF_Control::sh_GetControl("lang");
    if (pcco_Paragraph)
      pcco_Paragraph->pco_GetFormatting()->pcco_GetControls()->n_GetItem(sh_Lang, &i_Language);
  }
  if (m_pcco_Tools && i_Language == m_i_Language)
    return;
  v_FireTools();
  m_i_Language = i_Language;
  if (m_pcco_TestTools)
    m_pcco_Tools = m_pcco_TestTools;
  else if (i_Language > 0)
  {
    CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
    m_pcco_Tools = pco_Manager->pco_Hire(static_cast<unsigned>(i_Language));
    m_b_Hired = true;
    // Tools that could not be loaded (the user has been told): the text is
    // cut without word lists, as for a language without tools.
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      v_FireTools();
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
    }
  }
}

void CT_RTF_BuildFineSegments::v_BuildItems()
{
  CT_RTF_Position* pco_Start = m_pco_Segment->pco_AtGetPosition(1);
  CT_RTF_Position* pco_End = m_pco_Segment->pco_AtGetPosition(2);
  v_SetLanguage(pco_Start);

  // Items are inserted while the walk goes on (positions, split strings),
  // so it follows the live indexes of the current item and of the end.
  for (unsigned n = pco_Start->n_GetTextItem() + 1; n < pco_End->n_GetTextItem(); ++n)
  {
    CT_RTF_Item* pco_Item = m_pco_Text->pco_AtGetItem(n);
    if (auto* pco_String = pco_IsA<CT_RTF_StringItem>(pco_Item))
    {
      // Deleted text is no part of a sentence: a stop before it ends the
      // sentence as if it were not there, and it stays between the units.
      if (pco_String->b_IsDeletedRevision())
        continue;
      m_pco_Item = pco_String;
      m_n_Cut = 0;
      m_qcu_Chars = pco_String->pco_GetString()->qcuz_GetString();
      m_n_Chars = static_cast<unsigned>(pco_String->pco_GetString()->vn_GetLength());
    }
    else if (pco_Item->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType()))
    {
      m_u_Special = su_MapSpecial(pco_Item);
      if (m_u_Special == 0)
        continue;
      m_pco_Item = pco_Item;
      m_qcu_Chars = &m_u_Special;
      m_n_Chars = 1;
    }
    else
    {
      if (!pco_Item->vpv_IsA(CT_RTF_Position::spcco_GetType()))
        v_BuildItemPiece(pco_Item);
      n = pco_Item->n_GetTextItem();
      continue;
    }
    v_BuildCharacters();
    v_DropCut();
    n = m_pco_Item->n_GetTextItem();
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return;
    }
  }

  v_ResolveOrdinalTarget();
  if (m_pco_Open)
  {
    v_EndOpenPiece();
    if (m_b_Failed)
      return;
    // The paragraph end follows at once: no white space after the stop.
    so_Properties(m_pco_Closed).n_BlanksAfter = 0;
    so_Properties(m_pco_Closed).n_TabsAfter = 0;
  }
  // The paragraph end: an empty piece at the segment's end.
  if (CT_RTF_FineSegment* pco = pco_Enclose(pco_End, nullptr))
    so_Properties(pco).u_StopCharacter = u'\n';
}

void CT_RTF_BuildFineSegments::v_BuildItemPiece(CT_RTF_Item* pco_Item)
{
  // The word after an ordinal number ends here as well.
  v_ResolveOrdinalTarget();
  if (m_pco_Open)
    v_EndOpenPiece();
  if (pco_Item->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
    return;
  // A drawing object where a sentence may end (first, or after a stop)
  // stands between sentences; one inside a sentence stays in it, which
  // would otherwise be cut in two.
  const bool b_BetweenSentences = !m_pco_Closed || so_Properties(m_pco_Closed).u_StopCharacter != 0;
  CT_RTF_FineSegment* pco = pco_Enclose(pco_Item, pco_Item);
  if (!pco)
    return;
  st_Properties& so = so_Properties(pco);
  if (const auto* pcco_Group = pco_IsA<const CT_RTF_Group>(pco_Item); pcco_Group && pcco_Group->h_GetControl() == 0)
    so.n_GroupFlags = sn_GroupFlags(pcco_Group);
  else if (b_BetweenSentences && sb_IsDrawingObject(pco_Item))
    so.n_GroupFlags = CT_RTF_FineSegment::ef_ParagraphLike;
  if (so.n_GroupFlags & CT_RTF_FineSegment::ef_ParagraphLike)
  {
    so.u_StopCharacter = u'\n';
    // A word goes on across other groups, but none across one that stands
    // between sentences: the text after it starts a sentence, and a piece
    // that counted no word of its own would be passed over as none.
    m_eo_State = ew_None;
  }
}

void CT_RTF_BuildFineSegments::v_BuildCharacters()
{
  for (m_i_Index = 0; m_i_Index < static_cast<int>(m_n_Chars); ++m_i_Index)
  {
    char16_t u = m_qcu_Chars[m_i_Index];
    // A non-breaking space or hyphen inside a string reads as the special
    // items do: it joins, it never ends a piece ("5 km").
    if (u == 0x00A0 || u == 0x2011)
      u = u'-';
    const bool b_White = CT_CharProperties::sb_IsSpace(u);
    const bool b_Sure = b_IsSureStop(u);

    if (!m_pco_Open)
    {
      if (b_White || b_Sure)
      {
        if (m_pco_Closed)
        {
          st_Properties& so = so_Properties(m_pco_Closed);
          if (u == u'\t')
            ++so.n_TabsAfter;
          else if (b_White)
            ++so.n_BlanksAfter;
          so.b_GuessedAbbreviation = 0;
        }
        m_u_Previous = u;
        continue;
      }
      v_StartPiece();
      if (m_b_Failed)
        return;
    }

    st_Properties& so = so_Properties(m_pco_Open);
    if (u == u'(')
      ++m_n_OpenBrackets;
    else if (u == u')' && m_n_OpenBrackets > 0)
      --m_n_OpenBrackets;
    if (m_b_AfterBracket)
    {
      if (b_IsCouldStop(u))
      {
        m_pco_EndItem = m_pco_Item;
        m_n_EndOffset = static_cast<unsigned>(m_i_Index + 1);
        m_u_Previous = u;
        continue;
      }
      m_b_AfterBracket = false;
    }
    if (m_pco_LowerCaseTarget && !b_White)
    {
      so_Properties(m_pco_LowerCaseTarget).b_FollowedByLowerCase = CT_CharProperties::sb_IsLower(u);
      m_pco_LowerCaseTarget = nullptr;
    }
    if (!CT_CharProperties::sb_IsAlpha(u))
      v_ResolveOrdinalTarget();
    ++so.n_Characters;

    if (b_White && !b_Sure)
    {
      v_BuildSpace(u);
      if (m_b_Failed)
        return;
      m_u_PendingStop = 0;
      m_u_Previous = u;
      continue;
    }
    m_pco_EndItem = m_pco_Item;
    m_n_EndOffset = static_cast<unsigned>(m_i_Index + 1);
    if (b_Sure)
    {
      v_BuildSureStop(u);
      if (m_b_Failed)
        return;
    }
    else if (b_IsCouldStop(u))
      v_BuildCouldStop(u);
    else if (b_IsSurrounder(u))
      m_eo_State = m_eo_State == ew_WordDot || m_eo_State == ew_WordDotQuote ? ew_WordDotQuote : ew_None;
    else if (CT_CharProperties::sb_IsAlpha(u))
    {
      v_BuildLetter(u);
      m_u_PendingStop = 0;
    }
    else if (CT_CharProperties::sb_IsDigit(u))
    {
      v_BuildDigit();
      m_u_PendingStop = 0;
    }
    else
    {
      m_eo_State = m_eo_State == ew_WordDot && u == u'-' ? ew_WordDotHyphen : ew_None;
      m_u_PendingStop = 0;
    }
    m_u_Previous = u;
  }
}

void CT_RTF_BuildFineSegments::v_ResolveOrdinalTarget()
{
  if (!m_pco_OrdinalTarget)
    return;
  if (m_eo_State == ew_Word && m_pcco_Tools)
    so_Properties(m_pco_OrdinalTarget).b_OrdinalFollower = m_pcco_Tools->b_IsOrdinalFollower(m_o_Word.qcuz_GetString());
  m_pco_OrdinalTarget = nullptr;
}

void CT_RTF_BuildFineSegments::v_BuildLetter(char16_t u)
{
  st_Properties& so = so_Properties(m_pco_Open);
  switch (m_eo_State)
  {
  case ew_Number:
  case ew_NumberDot:
  case ew_NumberMore:
    m_eo_State = ew_Mixed;
    ++so.n_Words;
    break;
  case ew_Mixed:
    break;
  case ew_Word:
    m_o_Word.v_Append(u);
    break;
  case ew_WordDot:
  case ew_WordDotHyphen:
    // Letters right after "word." keep the earlier letters and dots ("e.g").
    m_eo_State = ew_Word;
    ++so.n_Words;
    m_o_Word.v_Append(u);
    break;
  default:
    if (m_eo_State != ew_WordDotBlank)
    {
      m_n_Chain = 0;
      m_pco_ChainStart = nullptr;
    }
    m_eo_State = ew_Word;
    m_o_Word.v_Set(&u, 1);
    ++so.n_Words;
    break;
  }
}

void CT_RTF_BuildFineSegments::v_BuildDigit()
{
  switch (m_eo_State)
  {
  case ew_Word:
  case ew_WordDot:
  case ew_WordDotHyphen:
  case ew_Mixed:
    m_eo_State = ew_Mixed;
    break;
  case ew_NumberDot:
    m_eo_State = ew_NumberMore;
    break;
  case ew_Number:
  case ew_NumberMore:
    break;
  default:
    m_eo_State = ew_Number;
    break;
  }
}

void CT_RTF_BuildFineSegments::v_BuildCouldStop(char16_t u)
{
  st_Properties& so = so_Properties(m_pco_Open);
  if (m_u_Previous == u'(')
  {
    // "(?)": a stop right after an opening bracket is none.
    m_b_AfterBracket = true;
    return;
  }
  if (u == u'.' && m_b_Dot)
  {
    so.n_Dots = m_u_Previous == u'.' ? so.n_Dots + 1 : 1;
    if (m_eo_State == ew_Word)
    {
      if (m_n_Chain == 0)
        m_pco_ChainStart = m_pco_Open;
      ++m_n_Chain;
      m_eo_State = ew_WordDot;
      m_o_Word.v_Append(u'.');
    }
    else
      m_eo_State = m_eo_State == ew_Number ? ew_NumberDot : ew_None;
    m_u_PendingStop = u'.';
    return;
  }
  so.n_Dots = 0;
  m_eo_State = ew_None;
  if ((u == u'!' || u == 0xFF01) && m_b_Exclamation)
    m_u_PendingStop = u'!';
  else if ((u == u'?' || u == 0xFF1F) && m_b_Question)
    m_u_PendingStop = u'?';
  // "Simple Example (libffi: the library)": a colon inside brackets the
  // piece opened introduces what follows within them.
  else if (u == u':' && m_b_Colon && m_n_OpenBrackets == 0)
    m_u_PendingStop = u':';
}

void CT_RTF_BuildFineSegments::v_BuildSureStop(char16_t u)
{
  st_Properties& so = so_Properties(m_pco_Open);
  so.u_StopCharacter = u;
  --so.n_Characters;
  so.n_Words = 1;
  if (m_eo_State == ew_Number || m_eo_State == ew_NumberDot || m_eo_State == ew_NumberMore)
    so.b_NumberStop = 1;
  m_pco_LowerCaseTarget = m_pco_Open;
  m_eo_State = ew_None;
  v_EndPiece();
}

void CT_RTF_BuildFineSegments::v_BuildSpace(char16_t u)
{
  st_Properties& so = so_Properties(m_pco_Open);
  if (!m_u_PendingStop && u != u'\t')
  {
    // A blank inside the sentence.
    m_eo_State = ew_None;
    return;
  }
  m_pco_LowerCaseTarget = m_pco_Open;
  m_eo_NextState = ew_None;
  if (m_u_PendingStop)
  {
    so.n_BlanksAfter = 1;
    so.u_StopCharacter = m_u_PendingStop;
    --so.n_Characters;
  }
  else
    so.u_StopCharacter = u'\t';
  if (u == u'\t')
    so.n_TabsAfter = 1;
  else if (m_eo_State == ew_Number || m_eo_State == ew_NumberDot || m_eo_State == ew_NumberMore)
  {
    so.b_NumberStop = 1;
    if (m_eo_State == ew_NumberDot)
    {
      so.b_OrdinalNumber = 1;
      m_pco_OrdinalTarget = m_pco_Open;
    }
  }
  else if (m_eo_State == ew_WordDot || m_eo_State == ew_WordDotQuote)
  {
    so.b_SingleLetterDot = m_o_Word.vn_GetLength() == 2;
    CT_CharMappings::sv_ToLower(&m_o_Word);
    so.b_ListAbbreviation = m_pcco_Tools && m_pcco_Tools->b_IsAbbreviation(m_o_Word.qcuz_GetString());
    so.b_GuessedAbbreviation = m_n_Chain > 1;
    if (so.b_GuessedAbbreviation && m_pco_ChainStart)
    {
      so_Properties(m_pco_ChainStart).b_GuessedAbbreviation = 1;
      m_pco_ChainStart = nullptr;
    }
    if (m_eo_State == ew_WordDot)
      m_eo_NextState = ew_WordDotBlank;
  }
  --so.n_Characters;
  v_EndPiece();
  m_eo_State = m_eo_NextState;
}

void CT_RTF_BuildFineSegments::v_OutOfMemory()
{
  m_b_Failed = true;
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  if (!pco->b_IsPending())
    pco->v_SetError(8, u"Not enough memory");
  QLX_ADD_LOCATION();
}

bool CT_RTF_BuildFineSegments::b_MayAllocate()
{
  if (m_i_TestAllocations == 0)
    return false;
  if (m_i_TestAllocations > 0)
    --m_i_TestAllocations;
  return true;
}

CT_RTF_StringItem* CT_RTF_BuildFineSegments::pco_CutHead(unsigned n_At)
{
  auto* pco_String = static_cast<CT_RTF_StringItem*>(m_pco_Item);
  CT_UString* pco_Chars = pco_String->pco_GetString();
  if (m_n_Cut == 0)
  {
    // The item's text in a block of its own, so that dropping the cut
    // characters later moves them in place and cannot fail.
    pco_Chars->v_SetAt(0, m_qcu_Chars[0]);
    m_qcu_Chars = pco_Chars->qcuz_GetString();
  }
  // A copy keeps the class, formatting and placeholder mark, and shares the
  // text until one of the two is set.
  auto* pco_Copy = CT_ErrorManager::spco_ErrorManager->b_IsPending() || !b_MayAllocate()
                     ? nullptr
                     : static_cast<CT_RTF_StringItem*>(pco_String->vpco_Copy());
  CT_UString o_Head(std::u16string_view(m_qcu_Chars, n_At));
  if (!pco_Copy || o_Head.vn_GetLength() != n_At)
  {
    delete pco_Copy;
    v_OutOfMemory();
    return nullptr;
  }
  CT_RTF_StringItem* pco_Head = pco_Copy;
  if (m_n_Cut == 0)
  {
    // The first cut: the item keeps its first characters (as the old item
    // always does when a string is split), and the copy, holding the whole
    // block, takes the rest after it; the walk goes on there.
    pco_Head = pco_String;
    *pco_Chars = std::move(o_Head);
    m_pco_Text->v_InTakeItem(static_cast<int>(pco_String->n_GetTextItem()) + 1, pco_Copy);
    m_pco_Item = pco_Copy;
  }
  else
  {
    *pco_Copy->pco_GetString() = std::move(o_Head);
    m_pco_Text->v_InTakeItem(static_cast<int>(pco_String->n_GetTextItem()), pco_Copy);
  }
  m_n_Cut += n_At;
  m_qcu_Chars += n_At;
  m_n_Chars -= n_At;
  m_i_Index -= static_cast<int>(n_At);
  return pco_Head;
}

void CT_RTF_BuildFineSegments::v_DropCut()
{
  if (m_n_Cut == 0)
    return;
  static_cast<CT_RTF_StringItem*>(m_pco_Item)->pco_GetString()->vv_Remove(0, m_n_Cut);
  m_n_Cut = 0;
}

void CT_RTF_BuildFineSegments::v_StartPiece()
{
  // A piece that starts inside the string: its characters before go into
  // an item of their own before it.
  if (m_i_Index > 0 && !pco_CutHead(static_cast<unsigned>(m_i_Index)))
    return;
  auto* pco = b_MayAllocate() ? new CT_RTF_FineSegment : nullptr;
  if (!pco)
  {
    v_OutOfMemory();
    return;
  }
  m_pco_Open = pco;
  m_n_OpenBrackets = 0;
  b_InsertStart(pco, m_pco_Item);
}

CT_RTF_FineSegment* CT_RTF_BuildFineSegments::pco_Enclose(CT_RTF_Item* pco_First, CT_RTF_Item* pco_Last)
{
  auto* pco = b_MayAllocate() ? new CT_RTF_FineSegment : nullptr;
  if (!pco)
  {
    v_OutOfMemory();
    return nullptr;
  }
  if (!b_InsertStart(pco, pco_First) || !b_InsertEnd(pco, pco_Last))
  {
    delete pco;
    return nullptr;
  }
  v_Close(pco);
  return pco;
}

bool CT_RTF_BuildFineSegments::b_InsertStart(CT_RTF_FineSegment* pco_Segment, CT_RTF_Item* pco_Item)
{
  // Back over plain positions (a cursor right before the first character
  // lies inside the piece), never over a segment's position.
  unsigned n_At = pco_Item->n_GetTextItem();
  while (n_At > 1 && sb_IsPlainPosition(m_pco_Text->pco_AtGetItem(n_At - 1)))
    --n_At;
  return b_InsertPosition(pco_Segment, 1, n_At);
}

bool CT_RTF_BuildFineSegments::b_InsertEnd(CT_RTF_FineSegment* pco_Segment, CT_RTF_Item* pco_Item)
{
  return b_InsertPosition(
    pco_Segment, 2, pco_Item ? pco_Item->n_GetTextItem() + 1 : m_pco_Segment->pco_AtGetPosition(2)->n_GetTextItem());
}

bool CT_RTF_BuildFineSegments::b_InsertPosition(CT_RTF_FineSegment* pco_Segment, unsigned n_Slot, unsigned n_At)
{
  auto* pco_Position = b_MayAllocate() ? new CT_RTF_Position : nullptr;
  if (!pco_Position)
  {
    v_OutOfMemory();
    return false;
  }
  m_pco_Text->v_InTakeItem(static_cast<int>(n_At), pco_Position);
  pco_Segment->v_AtTakePosition(n_Slot, pco_Position);
  return true;
}

void CT_RTF_BuildFineSegments::v_Close(CT_RTF_FineSegment* pco_Segment)
{
  if (m_pco_Cursor && m_pco_Cursor->n_GetTextItem() < pco_Segment->n_InGetPosition(2))
  {
    m_pco_Result = pco_Segment;
    m_pco_Cursor = nullptr;
  }
  m_pco_Closed = pco_Segment;
}

void CT_RTF_BuildFineSegments::v_EndOpenPiece()
{
  st_Properties& so = so_Properties(m_pco_Open);
  if (so.u_StopCharacter == 0 && m_u_PendingStop)
  {
    so.u_StopCharacter = m_u_PendingStop;
    --so.n_Characters;
  }
  // The walk has left the characters of the item in hand: a split of it
  // must not move the walk.
  CT_RTF_Item* pco_Current = m_pco_Item;
  m_pco_Item = nullptr;
  v_EndPiece();
  m_pco_Item = pco_Current;
}

void CT_RTF_BuildFineSegments::v_EndPiece()
{
  CT_RTF_Item* pco_Last = m_pco_EndItem;
  if (auto* pco_String = pco_IsA<CT_RTF_StringItem>(pco_Last))
  {
    if (pco_Last == m_pco_Item)
    {
      // Inside the string in hand: its characters up to the end go into an
      // item of their own, and the walk goes on in the rest.
      if (m_n_EndOffset < m_n_Chars && !(pco_Last = pco_CutHead(m_n_EndOffset)))
        return;
    }
    else if (m_n_EndOffset < pco_String->pco_GetString()->vn_GetLength() &&
             !pco_String->pco_CreateSplitOf(m_n_EndOffset))
    {
      // A string the walk has left: only its white space follows the end.
      v_OutOfMemory();
      return;
    }
  }
  CT_RTF_FineSegment* pco = m_pco_Open;
  if (!b_InsertEnd(pco, pco_Last))
    return;
  m_pco_Open = nullptr;
  v_Close(pco);
}
