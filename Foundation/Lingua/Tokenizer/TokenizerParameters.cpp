/*
 * Holds the rules that cut, type and join tokens, and builds automata from regular expressions for
 * them. A pattern is parsed, turned into an automaton, marked on its final states and compiled,
 * and then lands either in the list of recognising automata or in the list of classifiers.
 * Borrowed and owned objects sit in the same lists, told apart by a flag that decides what v_Clear
 * and v_CompileFSAs may delete. Word-list classifiers serve twice: eo_Classify looks up single
 * words in them, and v_FindMWLs looks up runs of untyped tokens.
 */
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSADeterminize.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Foundation/Lingua/Tokenizer/TokenizerLocale.h"
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Locale/LocaleInfo.h"

#include <string>

QLX_DEFINE_CLASS_POOL(CT_TokenizerParameters, 64)

const unsigned CT_TokenizerParameters::san_MonthNames[] = {0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,   0x3E,
                                                           0x3F, 0x40, 0x41, 0x42, 0x43, 0x100E, 0};
const unsigned CT_TokenizerParameters::san_AbbrMonthNames[] = {0x44, 0x45, 0x46, 0x47, 0x48, 0x49,   0x4A,
                                                               0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x100F, 0};
const unsigned CT_TokenizerParameters::san_DayNames[] = {0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0};
const unsigned CT_TokenizerParameters::san_AbbrDayNames[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0};

CT_TokenizerParameters::CT_TokenizerParameters() : m_aso_Classifiers(8), m_aso_Automata(8)
{
  // Each type starts mapped to itself, for example 6 to 6; the 16 slots match the bound that the
  // mapping accessors test.
  for (unsigned n = 0; n < 16; ++n)
    m_aeo_Mapping[n] = static_cast<CT_Token::et_Type>(n);
}

// The delegated constructor gives empty rules first, so a null source yields a usable empty
// object. Otherwise the source is written to a buffer and read back into this object, which is why
// the copy shares no automaton or list with its source.
CT_TokenizerParameters::CT_TokenizerParameters(const CT_TokenizerParameters* pcco_Source) : CT_TokenizerParameters()
{
  if (!pcco_Source)
    return;
  CT_Buffer o_Buffer;
  CT_TokenizerParameterBinaryIO::sb_Emit(pcco_Source, &o_Buffer);
  // A failed emission leaves a buffer without its magic: the reader refuses
  // it without adding anything, and the emission's error stays the pending one.
  CT_TokenizerParameterBinaryIO::sb_Read(this, &o_Buffer);
  // Copied directly and outside the emission's result, so the mapping arrives even when the rules
  // could not be written.
  for (unsigned n = 0; n < 16; ++n)
    m_aeo_Mapping[n] = pcco_Source->m_aeo_Mapping[n];
}

CT_TokenizerParameters::~CT_TokenizerParameters()
{
  v_Clear();
}

// Owned and borrowed automata share one const pointer field; the cast is for the owned ones, so
// callers must have checked ownership. Null is allowed, as deleting null does nothing.
void CT_TokenizerParameters::sv_DeleteFsa(const CT_FSA* pcco_Fsa)
{
  delete const_cast<CT_FSA*>(pcco_Fsa);
}

// Frees owned objects and empties the lists, the grouping automaton, the user classes and the
// scratch interpreter. Language and mapping are left alone; v_Set resets those as well.
void CT_TokenizerParameters::v_Clear()
{
  ++m_n_Revision;
  for (unsigned n = 1; n <= m_aso_Classifiers.n_GetCount(); ++n)
  {
    const st_Classifier* pcso = m_aso_Classifiers.pco_GetAt(n);
    if (!pcso->b_Owned)
      continue;
    // An owned classifier has either a list or an automaton; the other pointer is null and its
    // delete has no effect.
    delete const_cast<CT_CompList*>(pcso->pcco_List);
    sv_DeleteFsa(pcso->pcco_Fsa);
  }
  m_aso_Classifiers.v_RemoveAll();
  for (unsigned n = 1; n <= m_aso_Automata.n_GetCount(); ++n)
  {
    const st_Automaton* pcso = m_aso_Automata.pco_GetAt(n);
    if (pcso->b_Owned)
      sv_DeleteFsa(pcso->pcco_Fsa);
  }
  m_aso_Automata.v_RemoveAll();
  if (m_b_GroupingOwned)
    sv_DeleteFsa(m_pcco_Grouping);
  // Pointer and flag are reset together, since a flag left true would make a later clear delete
  // the same automaton again.
  m_pcco_Grouping = nullptr;
  m_b_GroupingOwned = false;
  m_o_Classes.v_Set();
  m_o_Interpreter.v_Set();
}

void CT_TokenizerParameters::v_Set()
{
  v_Clear();
  m_eo_Primary = CT_Language::eo_PrimaryNeutral;
  m_eo_Sub = CT_Language::eo_SubNeutral;
  for (unsigned n = 0; n < 16; ++n)
    m_aeo_Mapping[n] = static_cast<CT_Token::et_Type>(n);
}

// ---- recognising automata

void CT_TokenizerParameters::v_PutAutomaton(const CT_FSA* pcco_Fsa, unsigned n_Index, bool b_Owned)
{
  // Raised before the index is checked, so a bad index also counts as a change; that costs a
  // tokenizer no more than preparing its runners again.
  ++m_n_Revision;
  const st_Automaton o_Entry{pcco_Fsa, b_Owned};
  if (n_Index == 0)
  {
    m_aso_Automata.v_Insert(o_Entry);
    return;
  }
  const st_Automaton* pcso_Old = m_aso_Automata.pco_GetAt(n_Index);
  if (!pcso_Old)
  {
    // No such entry: an owned automaton must not be lost.
    if (b_Owned)
      sv_DeleteFsa(pcco_Fsa);
    return;
  }
  // When the same automaton is put again, only its ownership changes. Deleting it here would leave
  // the new entry pointing at freed memory.
  if (pcso_Old->b_Owned && pcso_Old->pcco_Fsa != pcco_Fsa)
    sv_DeleteFsa(pcso_Old->pcco_Fsa);
  m_aso_Automata.v_SetAt(n_Index, o_Entry);
}

void CT_TokenizerParameters::v_SetAutomaton(const CT_FSA* pcco_Fsa, unsigned n_Index)
{
  v_PutAutomaton(pcco_Fsa, n_Index, false);
}

void CT_TokenizerParameters::v_TakeAutomaton(CT_FSA* pco_Fsa, unsigned n_Index)
{
  // Taking null stores an empty entry marked as not owned, or empties an existing one.
  v_PutAutomaton(pco_Fsa, n_Index, pco_Fsa != nullptr);
}

const CT_FSA* CT_TokenizerParameters::pcco_GetAutomaton(unsigned n_Index) const
{
  const st_Automaton* pcso = m_aso_Automata.pco_GetAt(n_Index);
  return pcso ? pcso->pcco_Fsa : nullptr;
}

CT_FSA* CT_TokenizerParameters::pco_GiveAutomaton(unsigned n_Index)
{
  const st_Automaton* pcso = m_aso_Automata.pco_GetAt(n_Index);
  if (!pcso || !pcso->b_Owned)
    return nullptr;
  // The pointer is read before the removal, because pcso points into the array and must not be
  // used after it. Removing the entry also drops the ownership flag, so the automaton is not
  // deleted here later.
  CT_FSA* pco_Fsa = const_cast<CT_FSA*>(pcso->pcco_Fsa);
  m_aso_Automata.v_RemoveAt(n_Index);
  return pco_Fsa;
}

// ---- grouping automaton

void CT_TokenizerParameters::v_SetGroupingAutomaton(const CT_FSA* pcco_Fsa)
{
  ++m_n_Revision;
  // The old automaton is freed only if it is owned and really replaced; setting the same one again
  // turns it into a borrowed one and leaves its deletion to the caller.
  if (m_b_GroupingOwned && m_pcco_Grouping != pcco_Fsa)
    sv_DeleteFsa(m_pcco_Grouping);
  m_pcco_Grouping = pcco_Fsa;
  m_b_GroupingOwned = false;
}

void CT_TokenizerParameters::v_TakeGroupingAutomaton(CT_FSA* pco_Fsa)
{
  // The order matters: the setter frees the old automaton by the old flag and then clears that
  // flag, so ownership of the new one can be recorded only afterwards.
  v_SetGroupingAutomaton(pco_Fsa);
  m_b_GroupingOwned = pco_Fsa != nullptr;
}

CT_FSA* CT_TokenizerParameters::pco_GiveGroupingAutomaton()
{
  if (!m_b_GroupingOwned)
    return nullptr;
  CT_FSA* pco_Fsa = const_cast<CT_FSA*>(m_pcco_Grouping);
  m_pcco_Grouping = nullptr;
  m_b_GroupingOwned = false;
  return pco_Fsa;
}

// ---- classifiers

void CT_TokenizerParameters::v_AppendClassifier(et_ClassifierKind eo_Kind, CT_Token::et_Type eo_Type,
                                                unsigned n_UserClass, bool b_Owned, const CT_CompList* pcco_List,
                                                const CT_FSA* pcco_Fsa, pf_Classify pf_Function)
{
  // A user class given with another type is dropped: type 6 with class 35 is stored with class 0,
  // while type 15 keeps 35.
  const st_Classifier o_Record{eo_Kind,    eo_Type,   eo_Type == CT_Token::es_UserDefined ? n_UserClass : 0u,
                               b_Owned,    pcco_List, pcco_Fsa,
                               pf_Function};
  // Inserted at the end, which fixes the priority, as eo_Classify stops at the first classifier
  // that gives a type.
  m_aso_Classifiers.v_Insert(o_Record);
}

void CT_TokenizerParameters::v_AddClassifier(const CT_CompList* pcco_List, CT_Token::et_Type eo_Type,
                                             unsigned n_UserClass)
{
  v_AppendClassifier(ek_WordList, eo_Type, n_UserClass, false, pcco_List, nullptr, nullptr);
}

void CT_TokenizerParameters::v_TakeClassifier(CT_CompList* pco_List, CT_Token::et_Type eo_Type, unsigned n_UserClass)
{
  v_AppendClassifier(ek_WordList, eo_Type, n_UserClass, true, pco_List, nullptr, nullptr);
}

void CT_TokenizerParameters::v_AddClassifier(const CT_FSA* pcco_Fsa, CT_Token::et_Type eo_Type, unsigned n_UserClass)
{
  v_AppendClassifier(ek_Automaton, eo_Type, n_UserClass, false, nullptr, pcco_Fsa, nullptr);
}

void CT_TokenizerParameters::v_TakeClassifier(CT_FSA* pco_Fsa, CT_Token::et_Type eo_Type, unsigned n_UserClass)
{
  v_AppendClassifier(ek_Automaton, eo_Type, n_UserClass, true, nullptr, pco_Fsa, nullptr);
}

void CT_TokenizerParameters::v_AddClassifier(pf_Classify pf_Function, CT_Token::et_Type eo_Type, unsigned n_UserClass)
{
  v_AppendClassifier(ek_Function, eo_Type, n_UserClass, false, nullptr, nullptr, pf_Function);
}

void CT_TokenizerParameters::v_AddClassifier(const CT_UString* pcco_Pattern, CT_Token::et_Type eo_Type,
                                             unsigned n_UserClass, int b_Transducer, int b_Recogniser, int n_Option,
                                             int b_Deterministic)
{
  // Each step below either passes its result on or frees what it built and returns, so a failed
  // pattern leaves both lists as they were.
  CT_RX o_RX;
  unsigned n_Position = 0;
  if (o_RX.eo_Set(pcco_Pattern, &n_Position, b_Transducer) != CT_RX::es_OK)
    return;
  CT_UncompiledFSA* pco_Fsa = nullptr;
  if (b_Deterministic)
    pco_Fsa = CT_RX2NFA::spco_CompileDFA(&o_RX, n_Option);
  else
  {
    pco_Fsa = new CT_UncompiledFSA;
    // Epsilon transitions are removed here because the non-deterministic automaton is compiled
    // directly, without the determinising step that the other branch gets.
    if (!CT_RX2NFA::sb_CompileNFA(&o_RX, pco_Fsa) || !CT_FSAOps::sb_EliminateEpsTransitions(pco_Fsa))
    {
      delete pco_Fsa;
      return;
    }
  }
  if (!pco_Fsa)
    return;
  const unsigned n_UserClassKept = eo_Type == CT_Token::es_UserDefined ? n_UserClass : 0u;
  const bool b_TypeValue = b_Recogniser && eo_Type != CT_Token::es_UserDefined;
  // The value tells a later match what it found. A recogniser of type 6 gets 6; a recogniser of
  // type 15 with class 35 gets 35; a classifier of type 6 gets 0, as its type is kept in the
  // classifier record instead.
  pco_Fsa->v_SetFinalStatesUserValue(b_TypeValue ? static_cast<uint32_t>(eo_Type) : n_UserClassKept);
  CT_CompiledFSA* pco_Compiled = new CT_CompiledFSA;
  const bool b_Compiled = pco_Compiled->b_Compile(pco_Fsa);
  // The compiled form stands on its own, so the source automaton goes whether or not the
  // compilation worked.
  delete pco_Fsa;
  if (!b_Compiled)
  {
    delete pco_Compiled;
    return;
  }
  // Both calls hand over ownership; index 0 appends, so earlier recognisers keep their precedence
  // on equal lengths.
  if (b_Recogniser)
    v_TakeAutomaton(pco_Compiled, 0);
  else
    v_TakeClassifier(pco_Compiled, eo_Type, n_UserClass);
}

bool CT_TokenizerParameters::b_AddDefaultClassifier(unsigned n_LanguageId, CT_Token::et_Type eo_Type, int,
                                                    int b_Deterministic)
{
  const unsigned n_Locale = CT_LocaleInfo::sn_MakeLocaleID(n_LanguageId, 0);
  if (!CT_LocaleInfo::sb_LocaleIsInstalled(n_Locale))
    return false;
  switch (eo_Type)
  {
  case CT_Token::es_Num:
  case CT_Token::es_Date:
  case CT_Token::es_Time:
  case CT_Token::es_Measure:
  case CT_Token::es_Money:
    v_AddSpecialFormats(eo_Type, n_Locale, b_Deterministic);
    // True says that type and locale were accepted. A locale without a pattern for the type also
    // ends here, with no automaton added.
    return true;
  default:
    return false;
  }
}

void CT_TokenizerParameters::v_AddSpecialFormats(CT_Token::et_Type eo_Type, unsigned n_Locale, int b_Deterministic)
{
  CT_UString o_Pattern;
  if (!CT_TokenizerLocale::sb_GetPattern(eo_Type, n_Locale, &o_Pattern))
    return;
  // The pattern is parsed as a transducer, so that a match also writes the value for the token,
  // and is added as a recogniser with no user class.
  v_AddClassifier(&o_Pattern, eo_Type, 0, 1, 1, CT_TokenizerLocale::si_GetOption(eo_Type), b_Deterministic);
}

// ---- classification

CT_Token::et_Type CT_TokenizerParameters::eo_Classify(const CT_UString* pcco_Word, unsigned* pn_UserClass)
{
  *pn_UserClass = 0;
  if (!pcco_Word || pcco_Word->vn_GetLength() == 0)
    return CT_Token::es_Undefined;
  // Walks in insertion order, so of two classifiers that match the same word the earlier one
  // decides.
  for (unsigned n = 1; n <= m_aso_Classifiers.n_GetCount(); ++n)
  {
    const st_Classifier* pcso = m_aso_Classifiers.pco_GetAt(n);
    bool b_Match = false;
    switch (pcso->eo_Kind)
    {
    case ek_WordList:
      b_Match =
        pcso->pcco_List && pcso->pcco_List->b_Search(pcco_Word->qcuz_GetString(), nullptr, pcco_Word->vn_GetLength());
      break;
    case ek_Automaton:
      // Case handling follows each automaton's own setting. The shared interpreter is working
      // storage, which is why this method is not const and one object must not classify in two
      // threads at once.
      b_Match = pcso->pcco_Fsa && CT_FSAMatcher::sb_Match(pcso->pcco_Fsa, pcco_Word, nullptr, &m_o_Interpreter,
                                                          pcso->pcco_Fsa->vb_GetCaseIndependent(), nullptr);
      break;
    case ek_Function:
      b_Match = pcso->pf_Function && pcso->pf_Function(pcco_Word) != es_NoMatch;
      break;
    }
    // A match without a type settles nothing, so a later classifier may still type the word.
    if (!b_Match || pcso->eo_Type == CT_Token::es_Undefined)
      continue;
    if (pcso->eo_Type == CT_Token::es_UserDefined)
      *pn_UserClass = pcso->n_UserClass;
    return pcso->eo_Type;
  }
  return CT_Token::es_Undefined;
}

CT_Token::et_Type CT_TokenizerParameters::eo_Classify(const CT_Token* pcco_Token, unsigned* pn_UserClass)
{
  // A null token becomes a null word, which the other overload answers with es_Undefined and class
  // 0.
  return eo_Classify(pcco_Token ? pcco_Token->vpcco_GetString() : nullptr, pn_UserClass);
}

// ---- compilation

namespace
{
// An epsilon-free deterministic copy compiled; null when a step fails.
CT_CompiledFSA* spco_CompileDeterministic(CT_UncompiledFSA* pco_Fsa)
{
  // This changes the caller's automaton itself; the deterministic one made next is a separate
  // object, freed here once it is compiled. The caller keeps its automaton in either case and
  // deletes it only on success.
  if (!CT_FSAOps::sb_EliminateEpsTransitions(pco_Fsa))
    return nullptr;
  CT_FSADeterminize o_Determinize;
  CT_UncompiledFSA* pco_Deterministic = o_Determinize.pco_Determinize(pco_Fsa);
  if (!pco_Deterministic)
    return nullptr;
  CT_CompiledFSA* pco_Compiled = new CT_CompiledFSA;
  const bool b_Compiled = pco_Compiled->b_Compile(pco_Deterministic);
  delete pco_Deterministic;
  if (b_Compiled)
    return pco_Compiled;
  delete pco_Compiled;
  return nullptr;
}

CT_CompiledFSA* spco_CompileAsItIs(const CT_UncompiledFSA* pcco_Fsa)
{
  CT_CompiledFSA* pco_Compiled = new CT_CompiledFSA;
  if (pco_Compiled->b_Compile(pcco_Fsa))
    return pco_Compiled;
  delete pco_Compiled;
  return nullptr;
}

CT_UncompiledFSA* spco_Uncompiled(const CT_FSA* pcco_Fsa)
{
  // The type test is what makes the downcast below valid. Null and already compiled automata both
  // give null, so compiling the rules twice leaves compiled entries alone.
  if (!pcco_Fsa || pcco_Fsa->veo_GetType() != CT_FSA::ea_Uncompiled)
    return nullptr;
  return static_cast<CT_UncompiledFSA*>(const_cast<CT_FSA*>(pcco_Fsa));
}
}  // namespace

void CT_TokenizerParameters::v_CompileFSAs()
{
  ++m_n_Revision;
  for (unsigned n = 1; n <= m_aso_Automata.n_GetCount(); ++n)
  {
    st_Automaton* pso = m_aso_Automata.po_GetAt(n);
    // Borrowed automata are passed over, because replacing one would mean deleting an object that
    // belongs to someone else.
    CT_UncompiledFSA* pco_Fsa = pso->b_Owned ? spco_Uncompiled(pso->pcco_Fsa) : nullptr;
    if (!pco_Fsa)
      continue;
    if (CT_CompiledFSA* pco_Compiled = spco_CompileAsItIs(pco_Fsa))
    {
      // The source is deleted only once its replacement exists; after a failure the entry still
      // holds its uncompiled automaton. The ownership flag stays true and now covers the compiled
      // one.
      delete pco_Fsa;
      pso->pcco_Fsa = pco_Compiled;
    }
  }
  if (CT_UncompiledFSA* pco_Fsa = m_b_GroupingOwned ? spco_Uncompiled(m_pcco_Grouping) : nullptr)
  {
    if (CT_CompiledFSA* pco_Compiled = spco_CompileDeterministic(pco_Fsa))
    {
      delete pco_Fsa;
      m_pcco_Grouping = pco_Compiled;
    }
  }
  for (unsigned n = 1; n <= m_aso_Classifiers.n_GetCount(); ++n)
  {
    st_Classifier* pso = m_aso_Classifiers.po_GetAt(n);
    // The kind is tested too, since word-list and function classifiers have no automaton to
    // compile.
    CT_UncompiledFSA* pco_Fsa = pso->b_Owned && pso->eo_Kind == ek_Automaton ? spco_Uncompiled(pso->pcco_Fsa) : nullptr;
    if (!pco_Fsa)
      continue;
    if (CT_CompiledFSA* pco_Compiled = spco_CompileDeterministic(pco_Fsa))
    {
      delete pco_Fsa;
      pso->pcco_Fsa = pco_Compiled;
    }
  }
  // The scratch interpreter may last have run on an automaton that was just replaced, so it starts
  // afresh.
  m_o_Interpreter.v_Set();
}

// ---- multi-word lexemes

void CT_TokenizerParameters::v_FindMWLs(CT_TokenArray* pco_Tokens) const
{
  // For each start the text grows token by token while some list still knows it as an entry or as
  // the beginning of one; the longest entry found is then melted into one token.
  const char16_t u_Separator = pco_Tokens->u_GetTokenSeparator();
  // Without a word list no run can match, so the tokens need not be walked at all.
  bool b_Lists = false;
  for (unsigned n = 1; n <= m_aso_Classifiers.n_GetCount() && !b_Lists; ++n)
  {
    const st_Classifier* pcso = m_aso_Classifiers.pco_GetAt(n);
    b_Lists = pcso->eo_Kind == ek_WordList && pcso->pcco_List;
  }
  if (!b_Lists)
    return;
  // One scratch text for every start: its storage is reused.
  std::u16string o_Joined;
  // Stopping before the last token keeps n_Start + 1 valid. The count is read anew each round
  // because melting shortens the array.
  for (unsigned n_Start = 1; n_Start < pco_Tokens->n_GetCount(); ++n_Start)
  {
    const CT_Token* pcco_First = pco_Tokens->pcco_GetAt(n_Start);
    // A run of one untyped token joins nothing.
    if (pcco_First->eo_GetType() != CT_Token::es_Undefined ||
        pco_Tokens->pcco_GetAt(n_Start + 1)->eo_GetType() != CT_Token::es_Undefined)
      continue;
    o_Joined.assign(pcco_First->vpcco_GetString()->o_GetText());
    // Counts the tokens after the first that belong to the longest entry so far; 0 means nothing
    // is joined.
    unsigned n_Best = 0;
    for (unsigned n_Extra = 1;; ++n_Extra)
    {
      const CT_Token* pcco_Next = pco_Tokens->pcco_GetAt(n_Start + n_Extra);
      if (!pcco_Next || pcco_Next->eo_GetType() != CT_Token::es_Undefined)
        break;
      // A separator of 0 means that the texts are joined directly, with nothing between them.
      if (u_Separator != 0)
        o_Joined.push_back(u_Separator);
      o_Joined.append(pcco_Next->vpcco_GetString()->o_GetText());
      bool b_GoOn = false;
      for (unsigned n = 1; n <= m_aso_Classifiers.n_GetCount() && !b_GoOn; ++n)
      {
        const st_Classifier* pcso = m_aso_Classifiers.pco_GetAt(n);
        if (pcso->eo_Kind != ek_WordList || !pcso->pcco_List)
          continue;
        unsigned n_Matched = 0;
        // With a space as separator and the entry "New York City", the text "New York" is no
        // entry, but all 8 of its characters match, so the run goes on. "New York City" is then
        // found and n_Best becomes 2.
        if (pcso->pcco_List->b_Search(o_Joined.c_str(), &n_Matched, static_cast<unsigned>(o_Joined.size())))
        {
          // A hit does not end the search, as a longer entry may begin with this one; if none
          // does, the shorter length stays in n_Best.
          n_Best = n_Extra;
          b_GoOn = true;
        }
        else if (n_Matched == o_Joined.size())
          b_GoOn = true;
      }
      // No list contains the text or an entry starting with it, so adding more tokens cannot help.
      if (!b_GoOn)
        break;
    }
    // Each melt joins the token at n_Start with its successor, so the index stays the same: an
    // n_Best of 2 melts twice and makes three tokens one. A refused melt ends the joining for this
    // start.
    for (unsigned n = 0; n < n_Best; ++n)
      if (!pco_Tokens->b_Melt(n_Start))
        break;
  }
}
