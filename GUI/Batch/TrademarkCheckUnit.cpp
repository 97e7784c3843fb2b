// CT_LV_TrademarkCheck: one unit at a time, and the words of the language
// (TrademarkCheck.h).
#include "GUI/Batch/TrademarkCheck.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LumivarMatch.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"

#include <algorithm>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

int i(unsigned n)
{
  return static_cast<int>(n);
}

// Reads a 32-bit value out of an untyped array, so it fits only arrays whose elements are that
// wide. The value starts at 0, which is what comes back if v_GetAt writes nothing.
uint32_t sn_At(const CT_VoidArray& ro, unsigned n)
{
  uint32_t n_Value = 0;
  ro.v_GetAt(n, &n_Value);
  return n_Value;
}

// The answers of the terminology program that say something about the word
// rather than about the conversation.
bool sb_IsAnswer(uint32_t n_Code)
{
  // Codes accepted here are cleared by b_Answered and the pass goes on; a failure with another
  // code stays pending and ends the pass.
  return n_Code == CT_GlossariaInterface::es_TermNotFound || n_Code == CT_GlossariaInterface::es_NoTarget ||
         n_Code == CT_GlossariaInterface::es_AccessDenied;
}

// The word lower-cased when it starts with a capital and the rest is not
// mixed: all small ("Hello") or all capitals, digits and signs ("NASDA",
// "B2B"); a word such as "McDonald" stays.
std::u16string so_VocabularyForm(std::u16string_view o_Word)
{
  std::u16string o(o_Word);
  // The empty test has to come first, because o[0] is read right after it.
  if (o.empty() || !CT_CharProperties::sb_IsUpper(o[0]))
    return o;
  const std::u16string_view o_Rest = o_Word.substr(1);
  const bool b_Capital = std::any_of(o_Rest.begin(), o_Rest.end(), CT_CharProperties::sb_IsUpper);
  const bool b_Small = std::any_of(o_Rest.begin(), o_Rest.end(), CT_CharProperties::sb_IsLower);
  // Digits and signs are neither upper nor lower. "B2B" therefore has only a capital in its rest
  // and becomes "b2b", while the rest of "McDonald" holds both kinds and the word is returned
  // unchanged.
  if (b_Capital && b_Small)
    return o;
  for (char16_t& u : o)
    u = CT_CharMappings::su_ToLower(u);
  return o;
}
}  // namespace

// ---- the words of the language

std::vector<std::u16string> CT_LV_TrademarkCheck::sao_SuffixForms(std::u16string_view o_Word)
{
  const size_t L = o_Word.size();
  // The branches below look back as far as the fourth letter from the end. With fewer than four
  // letters L - n would wrap around.
  if (L < 4)
    return {};
  // The n-th letter from the end (1: the last).
  const auto u_End = [&](size_t n) { return o_Word[L - n]; };
  const auto o_Keep = [&](size_t n, std::u16string_view o_Add = u"") {
    return std::u16string(o_Word.substr(0, n)) + std::u16string(o_Add);
  };
  std::vector<std::u16string> ao;
  if (o_Word.ends_with(u"est"))
  {
    // "largest" gives "large" and "larg". Forms that are no words may be produced, since the
    // caller only looks each one up.
    ao = {o_Keep(L - 2), o_Keep(L - 3)};
    if (L > 5 && u_End(4) == u_End(5))
      ao.push_back(o_Keep(L - 4));  // "biggest"
  }
  else if (o_Word.ends_with(u"s"))
  {
    // "parties" gives "partie", then "parti", then "party" from the "ies" rule.
    ao.push_back(o_Keep(L - 1));
    if (o_Word.ends_with(u"es"))
      ao.push_back(o_Keep(L - 2));
    if (o_Word.ends_with(u"ies"))
      ao.push_back(o_Keep(L - 3, u"y"));
  }
  else if (o_Word.ends_with(u"ed") || o_Word.ends_with(u"er"))
  {
    ao = {o_Keep(L - 1), o_Keep(L - 2)};
    // "tried" gives "trie", "tri" and here "try". The doubled consonant is tested only when this
    // ending does not apply.
    if (o_Word.ends_with(u"ied"))
      ao.push_back(o_Keep(L - 3, u"y"));
    else if (u_End(3) == u_End(4))
      ao.push_back(o_Keep(L - 3));  // "stopped", "bigger"
  }
  else if (o_Word.ends_with(u"ing"))
  {
    ao.push_back(o_Keep(L - 3));
    if (u_End(4) == u'y')
      ao.push_back(o_Keep(L - 4, u"e"));
    else if (u_End(4) == u'e')
    {
      if (L > 5 && u_End(5) == u'e')
        ao.push_back(o_Keep(L - 4));
    }
    else
      ao.push_back(o_Keep(L - 3, u"e"));  // "making"
  }
  return ao;
}

// The word is tested in its vocabulary form first, then in each form with a suffix undone:
// "Largest" becomes "largest" and is ordinary if "large" is a basic word. Without linguistic tools
// no word is ordinary, so the decision falls to the index of approved words.
bool CT_LV_TrademarkCheck::sb_IsOrdinaryWord(const CT_LinguisticTools* pcco_Tools, std::u16string_view o_Word)
{
  if (pcco_Tools == nullptr)
    return false;
  const std::u16string o = so_VocabularyForm(o_Word);
  if (pcco_Tools->b_IsBasicWord(o.c_str()))
    return true;
  for (const std::u16string& o_Form : sao_SuffixForms(o))
    if (pcco_Tools->b_IsBasicWord(o_Form.c_str()))
      return true;
  return false;
}

// Token numbers start at 1 and refer to the current match, so the unit or note must have been
// looked up or selected before this is called.
bool CT_LV_TrademarkCheck::b_IsCandidate(unsigned n_Token) const
{
  const CT_TokenArray* pcco_Tokens = pco_GetMatch()->pco_GetCurrentMatch()->pco_GetDocument()->pcco_GetSourceTokens();
  const CT_Token* pcco = pcco_Tokens->pcco_GetAt(n_Token);
  // Numbers, dates, amounts, punctuation and the like are ruled out by token type alone, before
  // any text is read.
  switch (pcco->eo_GetType())
  {
  case CT_Token::es_Predefined:
  case CT_Token::es_Num:
  case CT_Token::es_Nrng:
  case CT_Token::es_Punct:
  case CT_Token::es_Date:
  case CT_Token::es_Time:
  case CT_Token::es_Measure:
  case CT_Token::es_Money:
    return false;
  default:
    break;
  }
  const CT_UString* pcco_Text = pcco->vpcco_GetString();
  // Single characters never qualify. Without linguistic tools the test for frequent words drops
  // out and every longer word is a candidate.
  return pcco_Text->vn_GetLength() > 1 && !(m_pcco_Tools && m_pcco_Tools->b_IsFrequentWord(pcco_Text));
}

// ---- one unit

void CT_LV_TrademarkCheck::vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target)
{
  st_LV_Counts so_Segment;
  // A false result means an empty unit, already dissolved by b_LookUpUnit, or a pending error. In
  // both cases there are no tokens to examine.
  if (!b_LookUpUnit(pco_Source, pco_Target, &m_o_Text, &so_Segment))
    return;
  m_o_Counter.v_Count(CT_LV_TrademarkCheckCounter::es_Total, so_Segment.an_Counts[st_LV_Counts::es_Words]);
  if (CT_RTF_Group* pco_Item = pco_Source->pco_GetSubSegmentTextItem())
  {
    // A note or entry that is a unit of its own: its content.
    unsigned n_From = 0, n_To = 0;
    // The text was already fetched by the lookup, so only the place of the content is asked for.
    // The const is cast away because marks are written into this very text.
    if (auto* pco_Content =
          const_cast<CT_RTF_Text*>(CT_TextActors::spco_GetSubSegmentText(pco_Item, &n_From, &n_To, nullptr)))
      v_Examine(pco_Content, i(n_From), nullptr);
  }
  else
    v_Examine(pco_Source->pco_GetText(), i(pco_Source->n_InGetPosition(1)) + 1, pco_Source);
  QLX_RETURN_IF_ERROR();
  // The notes and entries inside the sentence, from the last to the first.
  CT_LumivarMatch* pco_Match = pco_GetMatch();
  // The sentence itself has been examined by now, since selecting a note below changes which
  // tokens v_Examine works on. The unsigned counter stops at 0, and a unit without sub-segments
  // skips the loop.
  for (unsigned c = pco_Source->n_GetSubSegments(); c >= 1; --c)
  {
    CT_RTF_Group* pco_Item = pco_Source->pco_GetSubSegmentTextItemAt(c);
    const unsigned n_Number = pco_Source->pco_GetSubSegmentAt(c)->n_GetNumber();
    // An item must exist and its number must lie within 1 to sn_MaxSubSegment before it can be
    // selected. With multi-segment footnotes on, notes are left out here, while other entries are
    // still examined.
    if (pco_Item == nullptr || n_Number < 1 || n_Number > CT_LumivarMatch::sn_MaxSubSegment ||
        (b_GetMultiSegmentFootnotes() && pco_IsA<CT_RTF_Note>(pco_Item) != nullptr))
      continue;
    unsigned n_From = 0, n_To = 0;
    CT_CString o_Text;
    auto* pco_Content =
      const_cast<CT_RTF_Text*>(CT_TextActors::spco_GetSubSegmentText(pco_Item, &n_From, &n_To, &o_Text));
    if (pco_Content == nullptr || o_Text.vb_IsEmpty())
      continue;
    // v_Examine takes its tokens from the current match, so the note must be selected before the
    // call; otherwise the words of another text would be searched for in this one.
    pco_Match->v_SelectSubSegment(&o_Text, n_Number);
    QLX_RETURN_IF_ERROR();
    v_Examine(pco_Content, i(n_From), nullptr);
    QLX_RETURN_IF_ERROR();
  }
  // The unit is plain text again, its marks kept.
  pco_GetContext()->v_DissolveUnit();
  QLX_ADD_LOCATION();
}

void CT_LV_TrademarkCheck::sv_Mark(CT_RTF_Text* pco_Text, int* pi_From, const CT_RTF_CoarseSegment* pcco_Segment,
                                   const CT_UString& o_Word, const CT_RTF_Formatting* pcco_Formatting)
{
  // The end is read again on each call, because marking can cut items and so move the closing
  // position of the segment. A note has no segment, and -1 is passed instead.
  const int i_To = pcco_Segment ? i(pcco_Segment->n_InGetPosition(2)) - 1 : -1;
  CT_RTF_Item *pco_First = nullptr, *pco_Last = nullptr;
  unsigned n_FirstOffset = 0, n_LastOffset = 0;
  // If there is no formatting or the word is not found, *pi_From stays where it was. The callers
  // list and count the word even then.
  if (pcco_Formatting == nullptr ||
      !pco_Text->b_Find(&o_Word, *pi_From, i_To, &pco_First, &n_FirstOffset, &pco_Last, &n_LastOffset))
    return;
  // The occurrence becomes items of its own: a string item cut at the
  // occurrence's start keeps what stands before it, and the occurrence
  // follows it.
  const bool b_CutAtStart = pco_First == pco_Last && n_FirstOffset != 0 && pco_IsA<CT_RTF_StringItem>(pco_First);
  // b_CutAtStart must be worked out before this call, as formatting cuts the items. If item 5
  // holds "See Acme now" and "Acme" starts at offset 4, item 5 keeps "See " and item 6 becomes
  // "Acme", so the next search starts at 5 + 2 = 7. This way a repeated word is marked at its next
  // place and not twice at the first.
  pco_Text->v_Format(pcco_Formatting, pco_First, n_FirstOffset, pco_Last, n_LastOffset);
  *pi_From = b_CutAtStart ? i(pco_First->n_GetTextItem()) + 2 : i(pco_Last->n_GetTextItem()) + 1;
}

// Prepares the state both passes share, then runs them in a fixed order: the trademark pass sets
// m_ab_Handled and the potential pass skips what is set there. A trademark pass that fails keeps
// the second one from running.
void CT_LV_TrademarkCheck::v_Examine(CT_RTF_Text* pco_Text, int i_From, const CT_RTF_CoarseSegment* pcco_Segment)
{
  const CT_TokenArray* pcco_Tokens = pco_GetMatch()->pco_GetCurrentMatch()->pco_GetDocument()->pcco_GetSourceTokens();
  const CT_UString* pcco_Plain = pcco_Tokens->pcco_GetString();
  const std::u16string_view o_Plain = pcco_Plain->o_GetText();
  m_o_Context = o_Plain;
  const unsigned n_Tokens = pcco_Tokens->n_GetCount();
  // Both arrays have one slot more than there are tokens, because tokens are numbered from 1; slot
  // 0 is not used.
  m_ab_Handled.assign(n_Tokens + 1, false);
  m_an_Offsets.assign(n_Tokens + 1, 0);
  size_t n_At = 0;
  for (unsigned t = 1; t <= n_Tokens; ++t)
  {
    const std::u16string_view o_Token = pcco_Tokens->pcco_GetAt(t)->vpcco_GetString()->o_GetText();
    // The search resumes behind the previous token, so repeated words get offsets of their own:
    // the tokens of "a b a" get 0, 2 and 4. A token that is empty or not found takes the current
    // offset and does not advance it.
    const size_t n_Found = o_Token.empty() ? std::u16string_view::npos : o_Plain.find(o_Token, n_At);
    m_an_Offsets[t] = n_Found == std::u16string_view::npos ? n_At : n_Found;
    n_At = m_an_Offsets[t] + (n_Found == std::u16string_view::npos ? 0 : o_Token.size());
  }
  if (b_TrademarkPass(pco_Text, i_From, pcco_Segment))
    b_PotentialPass(pco_Text, i_From, pcco_Segment);
  QLX_ADD_LOCATION();
}

bool CT_LV_TrademarkCheck::b_TrademarkPass(CT_RTF_Text* pco_Text, int i_From, const CT_RTF_CoarseSegment* pcco_Segment)
{
  using K = CT_LV_TrademarkCheckCounter;
  const CT_TokenArray* pcco_Tokens = pco_GetMatch()->pco_GetCurrentMatch()->pco_GetDocument()->pcco_GetSourceTokens();
  // The recognition and the target queries below all refer to this index. The second pass sets
  // another one, so each pass must set its own first.
  m_pco_Glossaria->v_SetIndex(m_i_TrademarkIndex);
  QLX_RETURN_IF_ERROR(false);
  m_pco_Glossaria->v_RecognizeTerms(pcco_Tokens->pcco_GetString());
  QLX_RETURN_IF_ERROR(false);
  // The recognised terms by the start of their first occurrence.
  struct st_Term
  {
    size_t n_Start, n_End;
    const CT_RecognizedTerm* pcco;
  };
  // Only an occurrence that starts where a token does and ends where one
  // does (or before a stop that ends the token, "Max.") is the term: a name
  // inside a longer token (a URL, a host name, a mail address) is not.
  std::vector<size_t> an_Starts, an_Ends;
  for (unsigned t = 1; t <= pcco_Tokens->n_GetCount(); ++t)
  {
    an_Starts.push_back(m_an_Offsets[t]);
    an_Ends.push_back(m_an_Offsets[t] + pcco_Tokens->pcco_GetAt(t)->vpcco_GetString()->vn_GetLength());
  }
  const auto b_Among = [](const std::vector<size_t>& an, size_t n) {
    return std::find(an.begin(), an.end(), n) != an.end();
  };
  // With the token "Max." the term "Max" ends at 3, one short of the token's end. It is accepted
  // because a stop stands at 3 and a space or the end of the text follows. In "max.com" a letter
  // follows the stop, so it is refused.
  const auto b_EndsWord = [&](size_t n) {
    if (b_Among(an_Ends, n))
      return true;
    return n < m_o_Context.size() && !CT_CharProperties::sb_IsAlDig(m_o_Context[n]) &&
           (n + 1 == m_o_Context.size() || CT_CharProperties::sb_IsSpace(m_o_Context[n + 1]));
  };
  std::vector<st_Term> aso_Terms;
  for (unsigned n = 1; n <= m_pco_Glossaria->n_GetTermCount(); ++n)
  {
    const CT_RecognizedTerm* pcco = m_pco_Glossaria->pcco_GetTerm(n);
    // Terms without an entry are dropped here, which is what allows entry 1 to be read without a
    // test later.
    if (pcco->n_GetEntryCount() == 0)
      continue;
    // Occurrences are stored flat as pairs of start and length, counted from 1, and an incomplete
    // last pair is ignored. Only the first occurrence that fits the token borders is kept; later
    // ones are met as single words.
    for (unsigned o = 1; o + 1 <= pcco->o_Occurrences.n_GetCount(); o += 2)
    {
      const size_t n_Start = sn_At(pcco->o_Occurrences, o);
      const size_t n_End = n_Start + sn_At(pcco->o_Occurrences, o + 1);
      if (b_Among(an_Starts, n_Start) && b_EndsWord(n_End))
      {
        aso_Terms.push_back({n_Start, n_End, pcco});
        break;
      }
    }
  }
  // Sorting by start lets the token loop walk the terms with one counter. Terms with the same
  // start stay in the order in which they were recognised.
  std::stable_sort(aso_Terms.begin(), aso_Terms.end(),
                   [](const st_Term& a, const st_Term& b) { return a.n_Start < b.n_Start; });

  // To be called only after a query has failed. An answer about the word is cleared so that later
  // error tests do not end the pass; any other error stays pending for the caller.
  const auto b_Answered = [](uint32_t* pn_Code) {
    *pn_Code = so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
    if (!sb_IsAnswer(*pn_Code))
      return false;
    so_Errors.v_ClearError();
    return true;
  };
  // The mark goes on the spelling found in the text, while the list receives the spelling of the
  // entry.
  const auto v_Trademark = [&](const CT_UString& o_Occurrence, std::u16string_view o_Entry, int* pi_Search) {
    sv_Mark(pco_Text, pi_Search, pcco_Segment, o_Occurrence, m_po_Trademark.get());
    v_ListTrademark(o_Entry);
    m_o_Counter.v_Count(K::es_Trademark);
  };

  // This position only moves forward, so marks have to be made in reading order, which the sorted
  // terms and the ascending token loop provide.
  int i_Search = i_From;
  size_t n_Term = 0;
  for (unsigned t = 1; t <= pcco_Tokens->n_GetCount(); ++t)
  {
    if (m_ab_Handled[t])
      continue;
    CT_UString o_Target;
    uint32_t n_Code = 0;
    // Terms whose start lies before this token begin here (or were passed).
    if (n_Term < aso_Terms.size() && m_an_Offsets[t] >= aso_Terms[n_Term].n_Start)
    {
      const st_Term& so = aso_Terms[n_Term++];
      const CT_TermEntry* pcco_Entry = so.pcco->pcco_GetEntry(1);
      // What the index says about a target decides the case: an entry with a target is a normal
      // term, one that answers es_NoTarget is a trademark.
      if (m_pco_Glossaria->b_GetTarget(pcco_Entry, 1, 1, &o_Target))
        m_o_Counter.v_Count(K::es_Normal);
      else if (!b_Answered(&n_Code))
        return false;
      else if (n_Code == CT_GlossariaInterface::es_NoTarget)
        // Marked as it stands there: a name of other case inside a longer
        // token earlier in the segment is not taken for it.
        v_Trademark(CT_UString(m_o_Context.substr(so.n_Start, so.n_End - so.n_Start)), pcco_Entry->o_GetText(),
                    &i_Search);
      else
      {
        // Not a trademark entry (or one that may not be read): its words
        // are looked at one by one.
        --t;
        // The term was already consumed by n_Term++, so going back one token does not loop: the
        // same token meets the next term or is looked up as a word.
        continue;
      }
      QLX_RETURN_IF_ERROR(false);
      // In "The Blue Ocean sells" the term "Blue Ocean" ends at 14. The tokens at 4 and 9 are set
      // as handled, the one at 15 is not.
      for (unsigned u = t; u <= pcco_Tokens->n_GetCount() && m_an_Offsets[u] < so.n_End; ++u)
        m_ab_Handled[u] = true;
      continue;
    }
    const CT_UString* pcco_Word = pcco_Tokens->pcco_GetAt(t)->vpcco_GetString();
    // Words passed over here stay unhandled, so b_PotentialPass still sees them.
    if (!b_IsCandidate(t) || (m_pcco_Tools && m_pcco_Tools->b_IsBasicWord(pcco_Word)))
      continue;
    if (m_pco_Glossaria->b_GetTarget(pcco_Word, 1, 0, &o_Target))
    {
      m_ab_Handled[t] = true;
      m_o_Counter.v_Count(K::es_Normal);
      continue;
    }
    if (!b_Answered(&n_Code))
      return false;
    // A word that is not found or may not be read is no trademark, but it stays open for the
    // second pass.
    if (n_Code != CT_GlossariaInterface::es_NoTarget)
      continue;
    m_ab_Handled[t] = true;
    v_Trademark(*pcco_Word, pcco_Word->o_GetText(), &i_Search);
    QLX_RETURN_IF_ERROR(false);
  }
  return true;
}

bool CT_LV_TrademarkCheck::b_PotentialPass(CT_RTF_Text* pco_Text, int i_From, const CT_RTF_CoarseSegment* pcco_Segment)
{
  using K = CT_LV_TrademarkCheckCounter;
  const CT_TokenArray* pcco_Tokens = pco_GetMatch()->pco_GetCurrentMatch()->pco_GetDocument()->pcco_GetSourceTokens();
  m_pco_Glossaria->v_SetIndex(m_i_ApprovedIndex);
  QLX_RETURN_IF_ERROR(false);
  // The search starts over at the front, because potential words may stand before trademarks
  // already marked. Cuts made by the first pass lie at or behind this index, so it still holds.
  int i_Search = i_From;
  for (unsigned t = 1; t <= pcco_Tokens->n_GetCount(); ++t)
  {
    if (m_ab_Handled[t] || !b_IsCandidate(t))
      continue;
    const CT_UString* pcco_Word = pcco_Tokens->pcco_GetAt(t)->vpcco_GetString();
    // The dictionary is asked first, so only words that are not ordinary cause a query to the
    // terminology program.
    if (sb_IsOrdinaryWord(m_pcco_Tools, pcco_Word->o_GetText()) || m_pco_Glossaria->b_FindEntry(pcco_Word, 1, 0))
    {
      m_o_Counter.v_Count(K::es_Normal);
      continue;
    }
    // A false from b_FindEntry may come from a failed query, so the error is tested before the
    // word is marked as potential.
    QLX_RETURN_IF_ERROR(false);
    sv_Mark(pco_Text, &i_Search, pcco_Segment, *pcco_Word, m_po_Potential.get());
    v_ListPotential(pcco_Word->o_GetText());
    QLX_RETURN_IF_ERROR(false);
    m_o_Counter.v_Count(K::es_Potential);
  }
  return true;
}
