#include "Foundation/Lingua/Tokenizer/Tokenizer.h"

#include "Foundation/Lingua/FSA/DeterministicTableInt.h"
#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/Tokenizer/TokenizerCharsInt.h"
#include "Foundation/Lingua/Tokenizer/TokenizerDebug.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"

#include <algorithm>
#include <string>

QLX_DEFINE_CLASS_POOL(CT_Tokenizer, 64)

namespace
{
constexpr unsigned sn_InputStep = 128;

using CT_Chars = CT_TokenizerChars;

// Does any record of the automaton write output on a consumed character?
bool sb_WritesOutput(const CT_FSA* pcco_Fsa)
{
  for (unsigned n_State = 1; n_State <= pcco_Fsa->vn_NumberOfStates(); ++n_State)
  {
    const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
    const unsigned n_Records = pcv_Records ? pcco_Fsa->vn_GetNrStateTransitions(n_State) : 0;
    for (unsigned n = 0; n < n_Records; ++n)
    {
      const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
      const uint32_t n_Label = o.n_GetLabel();
      if (n_Label == CT_FSA::es_Epsilon || CT_FSA::sb_IsAnchor(n_Label))
        continue;
      const uint32_t n_Output = o.n_GetOutput();
      if (n_Output == CT_FSA::es_Identity || (n_Output > 0 && n_Output < CT_FSA::es_None))
        return true;
    }
  }
  return false;
}

// The partner a quote at the start of a run waits for; null when the
// character is no quote.
bool (*spf_LeadingPartner(char16_t u))(char16_t)
{
  if (CT_Chars::sb_IsGuillemet(u))
    return &CT_Chars::sb_IsGuillemet;
  if (CT_Chars::sb_IsSingleQuote(u))
    return &CT_Chars::sb_IsSingleQuote;
  if (CT_Chars::sb_IsApostrophe(u))
    return &CT_Chars::sb_IsApostrophe;
  if (CT_Chars::sb_IsDoubleQuote(u))
    return &CT_Chars::sb_IsDoubleQuote;
  if (CT_Chars::sb_IsOpeningQuote(u))
    return &CT_Chars::sb_IsClosingQuote;
  return nullptr;
}

// The partner a quote at the end of a run looks back for.
bool (*spf_TrailingPartner(char16_t u))(char16_t)
{
  if (CT_Chars::sb_IsGuillemet(u))
    return &CT_Chars::sb_IsGuillemet;
  if (CT_Chars::sb_IsSingleQuote(u))
    return &CT_Chars::sb_IsSingleQuote;
  if (CT_Chars::sb_IsDoubleQuote(u))
    return &CT_Chars::sb_IsDoubleQuote;
  if (CT_Chars::sb_IsClosingQuote(u))
    return &CT_Chars::sb_IsOpeningQuote;
  if (CT_Chars::sb_IsApostrophe(u))
    return &CT_Chars::sb_IsApostrophe;
  return nullptr;
}

// A letter that no punctuation rule splits off a run's edge: every letter
// but the modifier letter apostrophe, which pairs as a quote.
bool sb_IsEdgeLetter(char16_t u)
{
  const CT_CharProperties::et_UnicodeProperty eo = CT_CharProperties::seo_GetUnicodeProperty(u);
  // The only apostrophe that is a letter.
  return eo >= CT_CharProperties::es_Lu && eo <= CT_CharProperties::es_Lo && u != u'\u02BC';
}

const CT_CharProperties::et_UnicodeBlock seo_BasicLatin = CT_CharProperties::seo_GetUnicodeBlock(u'a');

bool sb_IsAsciiAlnum(char16_t u)
{
  return static_cast<unsigned>((u | 0x20) - u'a') < 26u || static_cast<unsigned>(u - u'0') < 10u;
}

// Trace texts are written as UTF-8.
std::string so_Utf8(const CT_UString* pcco_Text)
{
  return std::string(CT_CString(*pcco_Text, 65001).o_GetText());
}
}  // namespace

CT_Tokenizer::CT_Tokenizer()
{
  m_aso_Input.reserve(sn_InputStep);
}

CT_Tokenizer::CT_Tokenizer(CT_TokenizerParameters* pco_Parameters) : CT_Tokenizer()
{
  v_Take(pco_Parameters);
}

CT_Tokenizer::~CT_Tokenizer()
{
  v_Drop();
}

void CT_Tokenizer::v_Drop()
{
  v_Reset();
  for (CT_Token* pco : m_apco_Spare)
    delete pco;
  m_apco_Spare.clear();
  for (st_Runner& o : m_aso_Runners)
    delete o.pco_Interpreter;
  m_aso_Runners.clear();
  m_apn_Starters.clear();
  delete m_pco_Interpreter;
  m_pco_Interpreter = nullptr;
  delete m_pco_Parameters;
  m_pco_Parameters = nullptr;
  m_n_TypeMask = 0;
}

void CT_Tokenizer::v_Take(CT_TokenizerParameters* pco_Parameters)
{
  v_Drop();
  m_pco_Parameters = pco_Parameters;
  if (!pco_Parameters)
    return;
  m_n_Revision = pco_Parameters->n_GetRevision();
  m_pco_Interpreter = new CT_FSAInterpreter;
  m_pco_Interpreter->v_SetLanguage(pco_Parameters->eo_GetPrimaryLanguage(), pco_Parameters->eo_GetSubLanguage());
}

void CT_Tokenizer::v_Set(const CT_TokenizerParameters* pcco_Parameters)
{
  v_Take(pcco_Parameters ? new CT_TokenizerParameters(pcco_Parameters) : nullptr);
}

CT_TokenizerParameters* CT_Tokenizer::pco_GiveParameters()
{
  CT_TokenizerParameters* pco_Parameters = m_pco_Parameters;
  m_pco_Parameters = nullptr;
  // The runners are bound to automata the parameters own.
  for (st_Runner& o : m_aso_Runners)
    delete o.pco_Interpreter;
  m_aso_Runners.clear();
  m_apn_Starters.clear();
  return pco_Parameters;
}

void CT_Tokenizer::v_Reset()
{
  for (st_TokenStreamItem& o : m_aso_Input)
  {
    delete o.pco_Position;
    delete o.pco_Token;
  }
  m_aso_Input.clear();
  if (!m_ao_Shared.empty())
    decltype(m_ao_Shared)().swap(m_ao_Shared);
  m_b_Share = false;
  m_pco_Plain = nullptr;
  m_b_Indexes = false;
  if (m_pcco_Source != nullptr)
    m_pcco_Source->v_Release();
  m_pcco_Source = nullptr;
  m_n_Items = 0;
  if (m_aso_Input.capacity() > sn_InputStep)
  {
    std::vector<st_TokenStreamItem>().swap(m_aso_Input);
    m_aso_Input.reserve(sn_InputStep);
  }
  if (m_au_Items.capacity() > sn_InputStep + 2)
  {
    std::vector<char16_t>().swap(m_au_Items);
    m_so_Index = CT_RecogniserPrefilter::st_Index();
    std::u16string().swap(m_o_Read);
  }
}

// The runners are bound to the automata by address; when the parameters'
// automata changed since (a replacement may sit at the old address), every
// runner is bound again before the next use.
void CT_Tokenizer::v_FollowParameters()
{
  if (!m_pco_Parameters || m_pco_Parameters->n_GetRevision() == m_n_Revision)
    return;
  m_n_Revision = m_pco_Parameters->n_GetRevision();
  for (st_Runner& o : m_aso_Runners)
    o.pcco_Fsa = nullptr;
  m_apn_Starters.clear();
  if (m_pco_Interpreter)
    m_pco_Interpreter->v_Set();
}

unsigned CT_Tokenizer::n_Tokenize(CT_TokenArray* pco_Tokens, CT_TokenStream* pco_Stream)
{
  v_FollowParameters();
  pco_Tokens->v_SetKeepingTokens(u' ', &m_apco_Spare, sn_MaxSpare);
  m_pco_Tokens = pco_Tokens;
  v_ReadInput(pco_Stream);
  // A compact array holds no token texts: nothing to share.
  if (m_b_Indexes && n_Items() > m_n_CompactFrom)
    pco_Tokens->v_StartCompact(m_n_IndexBase, m_pcco_Source);
  m_b_Share = n_Items() > m_n_ShareFrom && !pco_Tokens->b_IsCompact();
  for (st_Runner& o : m_aso_Runners)
    o.o_Filter.v_Restart();
  m_b_Automata = m_pco_Parameters && m_pco_Parameters->n_NrAutomata() > 0;
  // Every step consumes at least one item (a blank, a ready-made token or
  // the characters of a token), so the loop ends and nothing is left over.
  for (unsigned n_Pos = 1; n_Pos <= n_Items();)
  {
    if (m_b_Automata)
      n_LongestMatch(n_Pos);
    else
      n_LongestMatchFallback(0, n_Pos, er_NoAutomata);
  }
  if (m_pco_Parameters)
    m_pco_Parameters->v_FindMWLs(pco_Tokens);
  v_Classify(pco_Tokens);
  if (pco_Tokens->n_GetCount() > 1 && m_pco_Parameters && m_pco_Parameters->pcco_GetGroupingAutomaton())
    v_CombineComplexTokens(pco_Tokens);
  m_pco_Tokens = nullptr;
  v_Reset();
  return pco_Tokens->n_GetCount();
}

void CT_Tokenizer::v_ReadInput(CT_TokenStream* pco_Stream)
{
  m_n_Upper = 0;
  m_n_Lower = 0;
  m_b_Indexes = false;
  m_au_Items.assign(1, 0);
  m_o_Read.clear();
  const bool b_Trace = CT_TokenizerDebug::sn_GetLog() != 0;
  if (b_Trace)
    CT_TokenizerDebug::sv_Print("Reading...\n");
  // The trace shows every item as it is read, so it reads item by item.
  std::u16string_view o_Plain;
  if (!b_Trace && pco_Stream->vb_TakePlainText(&o_Plain))
  {
    v_ReadPlain(pco_Stream, o_Plain);
    return;
  }
  for (;;)
  {
    char16_t u = 0;
    CT_Token* pco_Token = nullptr;
    CT_TokenStreamPosition* pco_Position = pco_Stream->vpco_GetNext(&u, &pco_Token);
    if (!pco_Position)
      break;
    if (!pco_Token && u == 0)
      u = u' ';
    // Doubling (at least one step): a text far longer than a segment would
    // otherwise be copied once per step.
    if (m_aso_Input.size() == m_aso_Input.capacity())
      m_aso_Input.reserve(m_aso_Input.size() + std::max<size_t>(sn_InputStep, m_aso_Input.size()));
    m_aso_Input.push_back(st_TokenStreamItem{pco_Position, u, pco_Token});
    m_au_Items.push_back(pco_Token ? 0 : CT_CharProperties::sb_IsBlank(u) ? u' ' : u);
    if (b_Trace)
      CT_TokenizerDebug::sv_Print("ReadInput: [%c (0x%.4x), %s]\n", u >= 0x21 && u <= 0x7E ? static_cast<char>(u) : '?',
                                  static_cast<unsigned>(u),
                                  pco_Token ? so_Utf8(pco_Token->vpcco_GetString()).c_str() : "<Z>");
    if (pco_Token)
    {
      m_o_Read.append(pco_Token->vpcco_GetString()->o_GetText());
      continue;
    }
    m_o_Read.push_back(u);
    if (CT_CharProperties::sb_IsUpper(u))
      ++m_n_Upper;
    else if (CT_CharProperties::sb_IsLower(u))
      ++m_n_Lower;
  }
  m_n_Items = static_cast<unsigned>(m_aso_Input.size());
  m_au_Items.push_back(0);
  CT_RecogniserPrefilter::sv_Index(m_au_Items.data(), n_Items(), &m_so_Index);
  m_pco_Tokens->v_SetText(m_o_Read);
  m_o_Read.clear();
}

void CT_Tokenizer::v_ReadPlain(CT_TokenStream* pco_Stream, std::u16string_view o_Text)
{
  m_pco_Plain = pco_Stream;
  m_b_Indexes = pco_Stream->vb_PositionsAreIndexes(&m_n_IndexBase);
  if (!m_b_Indexes)
  {
    // Offsets in the text taken, made into positions by the stream's
    // source when a caller asks.
    m_pcco_Source = pco_Stream->vpcco_SharePositions();
    m_b_Indexes = m_pcco_Source != nullptr;
    m_n_IndexBase = 0;
  }
  m_n_Items = static_cast<unsigned>(o_Text.size());
  m_au_Items.resize(o_Text.size() + 2);
  bool b_Zero = false;
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    const char16_t u = o_Text[n];
    // Kana and ideographs (U+3041 to U+9FFF) are no blank and have no case.
    if (u >= u'\u3041' && u <= u'\u9FFF')
    {
      m_au_Items[n + 1] = u;
      continue;
    }
    if (u == 0)
      b_Zero = true;
    m_au_Items[n + 1] = u == 0 || CT_CharProperties::sb_IsBlank(u) ? u' ' : u;
    if (CT_CharProperties::sb_IsUpper(u))
      ++m_n_Upper;
    else if (CT_CharProperties::sb_IsLower(u))
      ++m_n_Lower;
  }
  m_au_Items.back() = 0;
  CT_RecogniserPrefilter::sv_Index(m_au_Items.data(), n_Items(), &m_so_Index);
  // The array's text is the text read, a blank 0 as a space; the stream's
  // own string when it has one (a long segment's text is then held once).
  if (!b_Zero)
  {
    if (const CT_UString* pcco_Plain = pco_Stream->vpcco_PlainString())
      m_pco_Tokens->v_ShareText(pcco_Plain);
    else
      m_pco_Tokens->v_SetText(o_Text);
    return;
  }
  m_o_Read.assign(o_Text);
  std::replace(m_o_Read.begin(), m_o_Read.end(), u'\0', u' ');
  m_pco_Tokens->v_SetText(m_o_Read);
  m_o_Read.clear();
}

void CT_Tokenizer::v_TakePositions(unsigned n_From, unsigned n_To, CT_TokenStreamPosition** ppco_From,
                                   CT_TokenStreamPosition** ppco_Into)
{
  CT_TokenStreamPosition* pco_From = nullptr;
  CT_TokenStreamPosition* pco_Into = nullptr;
  if (m_pco_Plain)
  {
    if (n_From < n_To && n_From <= n_Items())
      pco_From = m_pco_Plain->vpco_MakePosition(n_From - 1);
    if (n_To - n_From > 1 && n_To - 1 <= n_Items())
      pco_Into = m_pco_Plain->vpco_MakePosition(n_To - 2);
  }
  else
    for (unsigned n = n_From; n < n_To && n <= n_Items(); ++n)
    {
      // The positions inside the token are not kept.
      st_TokenStreamItem& o = m_aso_Input[n - 1];
      if (n == n_From)
        pco_From = o.pco_Position;
      else if (n == n_To - 1)
        pco_Into = o.pco_Position;
      else
        delete o.pco_Position;
      o.pco_Position = nullptr;
    }
  // A token of one item starts and ends at the same position.
  *ppco_From = pco_From;
  *ppco_Into = n_To - n_From == 1 ? pco_From : pco_Into;
}

void CT_Tokenizer::v_AppendReadyMade(unsigned n_Item)
{
  st_TokenStreamItem& o = m_aso_Input[n_Item - 1];
  CT_Token* pco_Token = o.pco_Token;
  o.pco_Token = nullptr;
  // The ready-made token keeps the positions it came with; the step's own
  // position goes with the input.
  delete o.pco_Position;
  o.pco_Position = nullptr;
  v_AddToken(pco_Token);
}

CT_Tokenizer::st_Runner* CT_Tokenizer::pso_BindRunner(unsigned n_Index)
{
  const CT_FSA* pcco_Fsa = m_pco_Parameters->pcco_GetAutomaton(n_Index);
  if (!pcco_Fsa)
    return nullptr;
  if (m_aso_Runners.size() < n_Index)
    m_aso_Runners.resize(n_Index);
  st_Runner& o = m_aso_Runners[n_Index - 1];
  if (o.pcco_Fsa != pcco_Fsa || !o.pco_Interpreter)
  {
    if (!o.pco_Interpreter)
    {
      o.pco_Interpreter = new CT_FSAInterpreter;
      o.pco_Interpreter->v_SetLanguage(m_pco_Parameters->eo_GetPrimaryLanguage(),
                                       m_pco_Parameters->eo_GetSubLanguage());
    }
    o.pcco_Fsa = pcco_Fsa;
    o.pco_Interpreter->v_Set(pcco_Fsa);
    o.b_Output = sb_WritesOutput(pcco_Fsa);
    o.o_Filter.v_Build(pcco_Fsa, o.pco_Interpreter->b_GetCaseIndependent());
    o.o_Steps.b_Bind(o.pco_Interpreter);
    o.pco_Interpreter->v_SetTrace(false);
    o.pco_Interpreter->vv_Start();
    o.pcco_Table = o.pco_Interpreter->pcco_GetRunTable();
    o.ao_Outputs.clear();
  }
  return &o;
}

uint64_t CT_Tokenizer::n_FindStartersOf(char16_t u)
{
  if (m_apn_Starters.empty())
    m_apn_Starters.resize(0x10000 / sn_StarterPage);
  std::unique_ptr<uint64_t[]>& pn_Page = m_apn_Starters[u / sn_StarterPage];
  if (!pn_Page)
    pn_Page = std::make_unique<uint64_t[]>(sn_StarterPage);
  uint64_t& n_Starters = pn_Page[u % sn_StarterPage];
  if ((n_Starters & sn_StartersKnown) == 0)
  {
    n_Starters = sn_StartersKnown;
    for (unsigned n_Index = 1; n_Index <= m_pco_Parameters->n_NrAutomata(); ++n_Index)
    {
      const st_Runner* pcso = pso_GetRunner(n_Index);
      if (pcso && (!pcso->pcco_Fsa->vb_HasFirstSet() ||
                   pcso->pcco_Fsa->vb_FirstContains(u, pcso->pco_Interpreter->b_GetCaseIndependent())))
        n_Starters |= uint64_t{1} << (n_Index - 1);
    }
  }
  return n_Starters & 0xFFFFFFFFu;
}

unsigned CT_Tokenizer::n_LongestMatch(unsigned& n_Pos)
{
  v_SkipWhiteSpace(n_Pos);
  const unsigned n_Start = n_Pos;
  if (n_Start > n_Items())
    return 0;
  if (b_IsReadyMade(n_Start))
  {
    v_AppendReadyMade(n_Start);
    n_Pos = n_Start + 1;
    return 1;
  }
  unsigned n_BestIndex = 0;
  unsigned n_Greatest = 0;
  const unsigned n_Best = n_Match(n_Start, &n_BestIndex, &n_Greatest);
  if (n_Best > 0)
  {
    const CT_FSA* pcco_Fsa = m_aso_Runners[n_BestIndex - 1].pcco_Fsa;
    v_AddToken(pco_CreateToken(n_Start, n_Start + n_Best, pcco_Fsa, &m_o_BestStates, CT_Token::es_LongestMatch,
                               &m_o_BestOutput));
    n_Pos = n_Start + n_Best;
    return 1;
  }
  et_FallbackReason eo_Reason = er_NoMatch;
  if (n_Greatest > 0 && n_Start + n_Greatest > n_Items())
    eo_Reason = er_PastInput;
  else if (n_Greatest > 0 && b_IsReadyMade(n_Start + n_Greatest))
  {
    eo_Reason = er_ReadyMade;
    n_Pos = n_Start + n_Greatest;
  }
  return n_LongestMatchFallback(n_Start, n_Pos, eo_Reason);
}

unsigned CT_Tokenizer::n_Match(unsigned n_Start, unsigned* pn_BestIndex, unsigned* pn_Greatest)
{
  const char16_t u_First = u_GetCharacterAt(n_Start);
  unsigned n_Best = 0;
  unsigned& n_BestIndex = *pn_BestIndex;
  n_BestIndex = 0;
  *pn_Greatest = 0;
  const CT_RecogniserPrefilter::st_Text so_Text{m_au_Items.data(), &m_so_Index};
  // One automaton's try; a longer accepted run makes it the best.
  auto v_Try = [&](st_Runner* pso, unsigned n_Index) {
    if (pso->o_Filter.b_Skips(n_Start, so_Text))
      return;
    if (pso->pcco_Table)
      v_MatchByTable(pso, n_Index, n_Start, &n_Best, pn_BestIndex, pn_Greatest);
    else if (pso->o_Steps.b_IsBound())
      v_MatchByCache(pso, n_Index, n_Start, &n_Best, pn_BestIndex, pn_Greatest);
    else
      v_MatchByInterpreter(pso, n_Index, n_Start, &n_Best, pn_BestIndex, pn_Greatest);
  };
  const unsigned n_Automata = m_pco_Parameters->n_NrAutomata();
  if (n_Automata <= sn_MaxStarters && u_First != 0)
  {
    // The automata whose first set holds the first character, looked up
    // once per character, in the order they are listed.
    for (uint64_t n_Starters = n_StartersOf(u_First); n_Starters != 0; n_Starters &= n_Starters - 1)
    {
      const unsigned n_Index = static_cast<unsigned>(__builtin_ctzll(n_Starters)) + 1;
      if (st_Runner* pso = pso_GetRunner(n_Index))
        v_Try(pso, n_Index);
    }
  }
  else
    for (unsigned n_Index = 1; n_Index <= n_Automata; ++n_Index)
    {
      st_Runner* pso = pso_GetRunner(n_Index);
      if (pso && !(pso->pcco_Fsa->vb_HasFirstSet() && u_First != 0 &&
                   !pso->pcco_Fsa->vb_FirstContains(u_First, pso->pco_Interpreter->b_GetCaseIndependent())))
        v_Try(pso, n_Index);
    }
  m_o_BestOutput.vv_Clear();
  if (n_BestIndex != 0 && m_aso_Runners[n_BestIndex - 1].b_Output)
    v_ReadOutput(&m_aso_Runners[n_BestIndex - 1], n_Start, n_Best);
  return n_Best;
}

void CT_Tokenizer::v_ReadOutput(st_Runner* pso, unsigned n_Start, unsigned n_Length)
{
  // The output depends on the characters of the match and the one after it
  // (the end anchors look at it): runs of the same text give the same
  // output, so the answers of recent matches are kept.
  std::u16string& o_Key = m_o_OutputKey;
  o_Key.assign(m_au_Items.data() + n_Start, n_Length);
  o_Key.push_back(u_GetCharacterAt(n_Start + n_Length));
  const auto it = pso->ao_Outputs.find(o_Key);
  if (it != pso->ao_Outputs.end())
  {
    m_o_BestOutput = it->second;
    return;
  }
  // Reading the output at every longer match would make a long run
  // quadratic: the kept match is run again, with the trace.
  CT_FSAInterpreter* pco_Run = pso->pco_Interpreter;
  pco_Run->v_SetTrace(true);
  pco_Run->vv_Start();
  for (unsigned n_Item = n_Start; n_Item < n_Start + n_Length; ++n_Item)
    pco_Run->vb_MakeTransition(u_GetCharacterAt(n_Item), u_GetCharacterAt(n_Item + 1));
  if (!pco_Run->b_ComputeOutputString(&m_o_BestOutput))
    m_o_BestOutput.vv_Clear();
  if (pso->ao_Outputs.size() >= sn_MaxOutputs)
    pso->ao_Outputs.clear();
  pso->ao_Outputs.emplace(o_Key, m_o_BestOutput);
}

void CT_Tokenizer::v_MatchByInterpreter(st_Runner* pso, unsigned n_Index, unsigned n_Start, unsigned* pn_Best,
                                        unsigned* pn_BestIndex, unsigned* pn_Greatest)
{
  CT_FSAInterpreter* pco_Run = pso->pco_Interpreter;
  pco_Run->v_SetTrace(false);
  pco_Run->vv_Start();
  if (pco_Run->n_ActiveStates() == 0)
    return;
  for (unsigned n_Item = n_Start;; ++n_Item)
  {
    const char16_t u = u_GetCharacterAt(n_Item);
    if (u == 0)
      break;
    if (pco_Run->vb_MakeTransition(u, u_GetCharacterAt(n_Item + 1)) == 0)
      break;
    const unsigned n_Length = n_Item - n_Start + 1;
    if (n_Length > *pn_Greatest)
      *pn_Greatest = n_Length;
    if (n_Length <= *pn_Best || !pco_Run->b_IsInFinalState(nullptr))
      continue;
    pco_Run->v_GetFinalStates(&m_o_States);
    if (m_n_TypeMask != 0 && !b_AssignClass(n_DetermineTokenClass(pso->pcco_Fsa, &m_o_States)))
      continue;
    *pn_Best = n_Length;
    *pn_BestIndex = n_Index;
    m_o_BestStates = m_o_States;
  }
}

void CT_Tokenizer::v_MatchByCache(st_Runner* pso, unsigned n_Index, unsigned n_Start, unsigned* pn_Best,
                                  unsigned* pn_BestIndex, unsigned* pn_Greatest)
{
  // As the interpreter's run, from the steps the cache remembers.
  CT_StepCache& o_Steps = pso->o_Steps;
  const char16_t u_First = u_GetCharacterAt(n_Start);
  unsigned n_Set = u_First != 0 ? o_Steps.n_Start(u_First) : 0;
  for (unsigned n_Item = n_Start; n_Set != 0; ++n_Item)
  {
    const char16_t u = u_GetCharacterAt(n_Item);
    if (u == 0)
      break;
    n_Set = o_Steps.n_Step(n_Set, u, u_GetCharacterAt(n_Item + 1));
    if (n_Set == 0)
      break;
    const unsigned n_Length = n_Item - n_Start + 1;
    if (n_Length > *pn_Greatest)
      *pn_Greatest = n_Length;
    if (n_Length <= *pn_Best || !o_Steps.b_IsFinal(n_Set))
      continue;
    const CT_BitSet* pcco_Final = o_Steps.pcco_GetFinalStates(n_Set);
    if (m_n_TypeMask != 0 && !b_AssignClass(n_DetermineTokenClass(pso->pcco_Fsa, pcco_Final)))
      continue;
    *pn_Best = n_Length;
    *pn_BestIndex = n_Index;
    m_o_BestStates = *pcco_Final;
  }
}

void CT_Tokenizer::v_MatchByTable(st_Runner* pso, unsigned n_Index, unsigned n_Start, unsigned* pn_Best,
                                  unsigned* pn_BestIndex, unsigned* pn_Greatest)
{
  // As the interpreter's run, read from its step table: the active state is
  // the one current state, and the final states of a step are that state.
  const CT_DeterministicTable& o_Table = *pso->pcco_Table;
  const CT_FSA* pcco_Fsa = pso->pcco_Fsa;
  unsigned n_BestState = 0;
  unsigned n_State = o_Table.n_GetInitial();
  for (unsigned n_Item = n_Start; n_State != 0; ++n_Item)
  {
    const char16_t u = u_GetCharacterAt(n_Item);
    if (u == 0)
      break;
    n_State = o_Table.so_Step(n_State, u).n_Target;
    if (n_State == 0)
      break;
    const unsigned n_Length = n_Item - n_Start + 1;
    if (n_Length > *pn_Greatest)
      *pn_Greatest = n_Length;
    if (n_Length <= *pn_Best || !o_Table.b_IsFinal(n_State))
      continue;
    if (m_n_TypeMask != 0 && !b_AssignClass(pcco_Fsa->vn_GetFinalStateUserValue(n_State)))
      continue;
    *pn_Best = n_Length;
    *pn_BestIndex = n_Index;
    n_BestState = n_State;
  }
  if (n_BestState == 0)
    return;
  m_o_BestStates.v_SetSize(o_Table.n_GetStates());
  m_o_BestStates.v_SetBit(n_BestState - 1);
}

unsigned CT_Tokenizer::n_LongestMatchFallback(unsigned n_Start, unsigned& n_Pos, et_FallbackReason eo_Reason)
{
  unsigned n_Limit = 0;
  if (eo_Reason == er_ReadyMade)
  {
    n_Limit = n_Pos;
    n_Pos = n_Start;
  }
  else if (eo_Reason != er_NoAutomata)
    n_Pos = n_Start;
  if (n_Limit == 0)
    v_SkipWhiteSpace(n_Pos);
  const unsigned n_Begin = n_Pos;

  enum et_Stop
  {
    es_End,
    es_ReadyMade,
    es_Blank,
    es_Terminator,
    es_ScriptChange,
    es_Recognised,
  } eo_Stop = es_End;
  CT_CharProperties::et_UnicodeBlock eo_Previous = CT_CharProperties::es_NoBlock;
  const unsigned n_End = n_Limit != 0 ? std::min(n_Limit, n_Items() + 1) : n_Items() + 1;
  for (;; ++n_Pos)
  {
    if (n_Pos >= n_End)
    {
      eo_Stop = es_End;
      break;
    }
    const char16_t u = m_au_Items[n_Pos];
    // An ASCII letter or digit inside a Basic Latin run ends nothing.
    if (eo_Previous == seo_BasicLatin && sb_IsAsciiAlnum(u))
      continue;
    // Nor does a kana or an ideograph inside a run of its own block: from
    // U+3041 to U+9FFF no unit is a blank, terminator or placeholder opener.
    if (u >= u'\u3041' && u <= u'\u9FFF' && CT_CharProperties::seo_GetUnicodeBlock(u) == eo_Previous)
      continue;
    if (b_IsReadyMade(n_Pos))
    {
      eo_Stop = es_ReadyMade;
      break;
    }
    if (u == u' ')
    {
      eo_Stop = es_Blank;
      break;
    }
    if (CT_Chars::sb_IsTerminator(u))
    {
      eo_Stop = es_Terminator;
      break;
    }
    // A placeholder glued to the marks before it ("%s"(%s), e=%ld, [%d,%d])
    // ends the run, so that the automata take it from there.
    unsigned n_Index = 0;
    unsigned n_Greatest = 0;
    if (n_Pos > n_Begin && m_b_Automata && CT_Chars::sb_IsPlaceholderOpener(u) &&
        n_Match(n_Pos, &n_Index, &n_Greatest) > 0)
    {
      eo_Stop = es_Recognised;
      break;
    }
    const CT_CharProperties::et_UnicodeBlock eo_Block = CT_CharProperties::seo_GetUnicodeBlock(u);
    if (eo_Previous != CT_CharProperties::es_NoBlock && eo_Block != eo_Previous)
    {
      const CT_CharProperties::et_Script eo_Script = CT_CharProperties::seo_GetScript(eo_Block);
      if (eo_Script == CT_CharProperties::es_Symbol || eo_Script != CT_CharProperties::seo_GetScript(eo_Previous))
      {
        eo_Stop = es_ScriptChange;
        break;
      }
    }
    eo_Previous = eo_Block;
  }

  unsigned n_Made = 0;
  if (n_Pos > n_Begin && sb_IsEdgeLetter(m_au_Items[n_Begin]) && sb_IsEdgeLetter(m_au_Items[n_Pos - 1]))
  {
    // Letters at both ends: nothing to split off, the run is one token.
    v_AddToken(pco_CreateToken(n_Begin, n_Pos, CT_Token::es_Undefined, CT_Token::es_FallBack, nullptr));
    n_Made = 1;
  }
  else if (n_Pos > n_Begin)
  {
    if (b_SeparatePunctuation(n_Begin, n_Pos))
    {
      // The rest of the run is offered to the automata again.
      n_Pos = n_Begin + 1;
      return 1;
    }
    n_Made = n_SeparatePunctuation(n_Begin, n_Pos);
  }
  else if (eo_Stop == es_Terminator)
  {
    n_Made = n_SeparatePunctuation(n_Begin, n_Begin + 1);
    ++n_Pos;
    return n_Made;
  }
  if (eo_Stop == es_ReadyMade)
  {
    v_AppendReadyMade(n_Pos);
    ++n_Pos;
    ++n_Made;
  }
  else if (eo_Stop == es_Blank)
    ++n_Pos;
  return n_Made;
}

bool CT_Tokenizer::b_LookFor(unsigned n_From, unsigned n_To, bool (*pf_Test)(char16_t)) const
{
  for (unsigned n = n_From + 1; n < n_To; ++n)
    if (pf_Test(u_GetCharacterAt(n)))
      return true;
  return false;
}

bool CT_Tokenizer::b_LookFor(unsigned n_From, unsigned n_To, CT_CharProperties::et_UnicodeProperty eo_Category) const
{
  for (unsigned n = n_From + 1; n < n_To; ++n)
    if (CT_CharProperties::seo_GetUnicodeProperty(u_GetCharacterAt(n)) == eo_Category)
      return true;
  return false;
}

bool CT_Tokenizer::b_SeparatePunctuation(unsigned n_From, unsigned n_To)
{
  const char16_t u = u_GetCharacterAt(n_From);
  const unsigned n_Last = n_To - 1;
  if (bool (*pf_Partner)(char16_t) = spf_LeadingPartner(u))
  {
    if (b_LookFor(n_From, n_Last, pf_Partner))
      return false;
  }
  else
  {
    const CT_CharProperties::et_UnicodeProperty eo_Category = CT_CharProperties::seo_GetUnicodeProperty(u);
    if (eo_Category == CT_CharProperties::es_Ps)
    {
      if (b_LookFor(n_From, n_Last, CT_CharProperties::es_Pe))
        return false;
    }
    else if (eo_Category < CT_CharProperties::es_Pe || eo_Category > CT_CharProperties::es_So)
      return false;
  }
  v_AddToken(pco_CreateToken(n_From, n_From + 1, CT_Token::es_Punct, CT_Token::es_FallBack, nullptr));
  return true;
}

unsigned CT_Tokenizer::n_SeparatePunctuation(unsigned n_From, unsigned n_To)
{
  using CP = CT_CharProperties;
  unsigned n_First = n_From;
  unsigned n_Last = n_To - 1;
  unsigned n_Made = 0;
  for (bool b_Changed = true; b_Changed && n_First < n_Last;)
  {
    b_Changed = false;
    const char16_t u_Lead = u_GetCharacterAt(n_First);
    bool b_Split = false;
    if (bool (*pf_Partner)(char16_t) = spf_LeadingPartner(u_Lead))
      b_Split = !b_LookFor(n_First, n_Last, pf_Partner);
    else
    {
      const CP::et_UnicodeProperty eo_Category = CP::seo_GetUnicodeProperty(u_Lead);
      if (eo_Category == CP::es_Ps)
        b_Split = !b_LookFor(n_First, n_Last, CP::es_Pe);
      else
        b_Split = eo_Category >= CP::es_Pd && eo_Category <= CP::es_So;
    }
    if (b_Split)
    {
      v_AddToken(pco_CreateToken(n_First, n_First + 1, CT_Token::es_Punct, CT_Token::es_FallBack, nullptr));
      ++n_Made;
      ++n_First;
      b_Changed = true;
      continue;
    }

    const char16_t u_Trail = u_GetCharacterAt(n_Last);
    bool b_Cut = false;
    const CP::et_UnicodeProperty eo_Category = CP::seo_GetUnicodeProperty(u_Trail);
    if (bool (*pf_Partner)(char16_t) = spf_TrailingPartner(u_Trail))
      b_Cut = !b_LookFor(n_First, n_Last, pf_Partner);
    else if (eo_Category == CP::es_Pe)
      b_Cut = !b_LookFor(n_First, n_Last, CP::es_Ps);
    else if (eo_Category == CP::es_Po && CT_Chars::sb_IsDot(u_Trail))
    {
      b_Cut = true;
      if (!CP::sb_IsPunct(u_GetCharacterAt(n_Last - 1)) && m_pco_Parameters)
      {
        // An abbreviation or a number the rules know keeps its dot.
        v_CreateTokenString(&m_o_Text, n_First, n_Last + 1);
        unsigned n_Class = 0;
        const CT_Token::et_Type eo_Type = m_pco_Parameters->eo_Classify(&m_o_Text, &n_Class);
        b_Cut = eo_Type != CT_Token::es_Abbr && eo_Type != CT_Token::es_Num;
      }
    }
    else if (eo_Category == CP::es_Po)
      b_Cut = !CT_Chars::sb_IsPercent(u_Trail);
    else
      b_Cut = eo_Category >= CP::es_Sm && eo_Category <= CP::es_So;
    if (b_Cut)
    {
      --n_Last;
      b_Changed = true;
    }
  }
  if (n_First <= n_Last)
  {
    v_AddToken(pco_CreateToken(n_First, n_Last + 1, CT_Token::es_Undefined, CT_Token::es_FallBack, nullptr));
    ++n_Made;
  }
  for (unsigned n_Item = n_Last + 1; n_Item < n_To;)
  {
    unsigned n_End = n_Item + 1;
    if (CT_Chars::sb_IsDot(u_GetCharacterAt(n_Item)))
      while (n_End < n_To && CT_Chars::sb_IsDot(u_GetCharacterAt(n_End)))
        ++n_End;
    v_AddToken(pco_CreateToken(n_Item, n_End, CT_Token::es_Punct, CT_Token::es_FallBack, nullptr));
    ++n_Made;
    n_Item = n_End;
  }
  return n_Made;
}
