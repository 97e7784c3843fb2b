/*
 * Builds a new automaton by the subset construction, where a result state stands for a list of
 * source states. pco_Determinize first has b_ComputeClasses group the code units that the labels
 * treat alike. b_Construct then expands the subsets in the order they are found:
 * v_ComputeInstructions gathers target lists per class and output, v_Distinct and v_EpsClosure
 * complete them, and n_AddState finds or makes their states. The passes share member tables, which
 * v_Reset empties before and after a run, and the classes must exist before the construction reads
 * them.
 */
#include "Foundation/Lingua/FSA/FSADeterminize.h"

#include "Platform/Basis/Text/CharMappings.h"

#include <algorithm>
#include <new>

void CT_FSADeterminize::v_Reset()
{
  m_an_UnitClass.clear();
  m_aau_ClassUnits.clear();
  m_aan_SetClasses.clear();
  m_an_ClassMark.clear();
  m_n_ClassMark = 0;
  m_ab_Final.clear();
  m_an_Mark.clear();
  m_o_Closures = CT_EpsClosures();
  m_aan_Subsets.clear();
  m_o_SubsetIndex.clear();
  m_aso_Instructions.clear();
  m_o_InstructionIndex.clear();
  m_o_TargetIndex.clear();
  m_ao_Records = {};
}

// The half-built result hangs on a member while b_Construct works, so it can still be reached and
// deleted when an allocation throws midway.
CT_UncompiledFSA* CT_FSADeterminize::pco_Determinize(CT_UncompiledFSA* pco_Source,
                                                     const CT_FSABudget::st_Limits* pcso_Limits)
{
  if (!pco_Source)
    return nullptr;
  v_Reset();
  m_pco_Source = pco_Source;
  m_b_CaseIndependent = pco_Source->vb_GetCaseIndependent();
  if (!b_ComputeClasses(pcso_Limits))
  {
    m_pco_Source = nullptr;
    v_Reset();
    return nullptr;
  }
  CT_FSABudget o_Budget(CT_FSABudget::es_Determinization, pcso_Limits);
  m_pco_Budget = &o_Budget;
  m_n_Records = 0;
  bool b_Done = false;
  bool b_OutOfMemory = false;
  try
  {
    m_pco_Result = new CT_UncompiledFSA();
    b_Done = b_Construct();
  }
  catch (const std::bad_alloc&)
  {
    b_OutOfMemory = true;
  }
  CT_UncompiledFSA* pco_Result = m_pco_Result;
  m_pco_Result = nullptr;
  m_pco_Source = nullptr;
  m_pco_Budget = nullptr;
  v_Reset();
  // The stage's error is set once what it built is given back, so that its
  // report finds memory again.
  if (b_OutOfMemory)
  {
    delete pco_Result;
    pco_Result = nullptr;
    o_Budget.b_Fail();
  }
  if (!o_Budget.b_Finish() || !b_Done)
  {
    delete pco_Result;
    return nullptr;
  }
  // State 1 is the start subset, which b_Construct adds before the others. This block lies outside
  // the first try, so a failed allocation has to delete the result here as well.
  try
  {
    // The properties are computed on demand, which allocates.
    pco_Result->v_MakeInitial(1, 1);
    pco_Result->v_MarkChanged();
    // A result state may hold a character beside es_Any, or one label with two outputs, so the
    // computed answer can come out false; the property is then set by hand.
    if (!pco_Result->vb_IsDeterministic())
      pco_Result->vv_SetProperty(CT_FSA::ep_Deterministic, 1);
  }
  catch (const std::bad_alloc&)
  {
    delete pco_Result;
    o_Budget.b_Fail();
    return nullptr;
  }
  return pco_Result;
}

// A label below es_None is the code unit itself; a larger one is taken as a set, so callers must
// pass only those two kinds. With the case flag on, 'a' gives 'a' and 'A'.
void CT_FSADeterminize::v_LabelUnits(uint32_t n_Label, std::vector<char16_t>* pau_Units) const
{
  const auto v_Add = [&](char16_t u) {
    pau_Units->push_back(u);
    if (!m_b_CaseIndependent)
      return;
    const char16_t u_Upper = CT_CharMappings::su_ToUpper(u);
    const char16_t u_Lower = CT_CharMappings::su_ToLower(u);
    if (u_Upper != 0 && u_Upper != u)
      pau_Units->push_back(u_Upper);
    if (u_Lower != 0 && u_Lower != u)
      pau_Units->push_back(u_Lower);
  };
  if (n_Label < CT_FSA::es_None)
  {
    v_Add(static_cast<char16_t>(n_Label));
    return;
  }
  // A case-independent source takes the members as a case-independent run
  // tests them: the complement of a negated set leaves out both cases of
  // its letters, and each member then brings its other case forms.
  CT_UString o_Members;
  m_pco_Source->pcco_GetCharSet(n_Label - CT_FSA::es_CharSetBase)
    ->v_GetMembers(&o_Members, m_b_CaseIndependent ? 1 : 0);
  for (char16_t u : o_Members.o_GetText())
    v_Add(u);
}

void CT_FSADeterminize::v_UnitClasses(const std::vector<char16_t>& au_Units, std::vector<uint32_t>* pan_Classes)
{
  // A class is already listed when its stamp equals the current mark, so nothing is cleared
  // between calls. Once the counter wraps to 0, old stamps could match again and are wiped.
  if (++m_n_ClassMark == 0)
  {
    std::fill(m_an_ClassMark.begin(), m_an_ClassMark.end(), 0u);
    m_n_ClassMark = 1;
  }
  for (const char16_t u : au_Units)
  {
    const uint32_t n_Class = m_an_UnitClass[u];
    if (m_an_ClassMark[n_Class] != m_n_ClassMark)
    {
      m_an_ClassMark[n_Class] = m_n_ClassMark;
      pan_Classes->push_back(n_Class);
    }
  }
}

// Each label splits every class into the units it names and the others
// (partition refinement); the classes are then numbered densely, and each
// set keeps the list of classes it covers.
bool CT_FSADeterminize::b_ComputeClasses(const CT_FSABudget::st_Limits* pcso_Limits)
{
  CT_FSABudget o_Budget(CT_FSABudget::es_SetExpansion, pcso_Limits);
  try
  {
    const unsigned n_Sets = m_pco_Source->n_NumberOfCharSets();
    constexpr size_t sn_Units = size_t{CT_FSA::es_None};
    // Set n has its flag at sn_Units + n; sets are numbered from 1, hence the extra slot.
    std::vector<unsigned char> ab_Labelled(sn_Units + n_Sets + 1, 0);  // units, then sets
    std::vector<uint64_t> an_SetSize(n_Sets + 1, 0);
    std::vector<std::vector<char16_t>> aau_SetUnits(n_Sets + 1);
    for (unsigned n = 1; n <= n_Sets; ++n)
    {
      v_LabelUnits(CT_FSA::es_CharSetBase + n, &aau_SetUnits[n]);
      CT_UString o_Members;
      m_pco_Source->pcco_GetCharSet(n)->v_GetMembers(&o_Members, m_b_CaseIndependent ? 1 : 0);
      // Counts the members alone, without the other case forms that v_LabelUnits appends.
      an_SetSize[n] = o_Members.vn_GetLength();
    }
    // The records the sets become, known before anything is built: a set
    // label is as many records as its members.
    uint64_t n_Records = 0;
    for (unsigned n_State = 1; n_State <= m_pco_Source->vn_NumberOfStates(); ++n_State)
      if (const CT_FSAState* pcco_State = m_pco_Source->pco_GetState(n_State))
        for (unsigned n = 1; n <= pcco_State->n_NumberOfTransitions(); ++n)
        {
          const uint32_t n_Label = pcco_State->o_GetTransition(n).n_GetLabel();
          const bool b_Set = n_Label > CT_FSA::es_CharSetBase && n_Label - CT_FSA::es_CharSetBase <= n_Sets;
          n_Records += b_Set ? an_SetSize[n_Label - CT_FSA::es_CharSetBase] : 1;
          if (n_Label < CT_FSA::es_None)
            ab_Labelled[n_Label] = 1;
          else if (b_Set)
            ab_Labelled[sn_Units + n_Label - CT_FSA::es_CharSetBase] = 1;
        }
    // Checked before the refinement starts: 10 records on a set of 26 members count as 260.
    if (!o_Budget.b_SetSize(m_pco_Source->vn_NumberOfStates(), n_Records))
      return false;

    m_an_UnitClass.assign(sn_Units, 0);
    // An entry of an_Split holds only while its mark equals n_Mark. New classes get mark 0, which
    // is never current because n_Mark is raised before each pass.
    std::vector<uint32_t> an_Split(1, 0);  // by class: the class its named units move to
    std::vector<uint32_t> an_SplitMark(1, 0);
    uint32_t n_Mark = 0;
    std::vector<char16_t> au_Units;
    // The first named unit met in a class opens a new class, and later ones from the old class
    // follow it. With label 'a' and then a set of a and b, 'a' goes from 0 to 1 to 2 and 'b' from
    // 0 to 3. Class 1 ends empty, which is why the numbers are made dense below.
    const auto v_Refine = [&](const std::vector<char16_t>& au) {
      ++n_Mark;
      for (const char16_t u : au)
      {
        const uint32_t n_Old = m_an_UnitClass[u];
        if (an_SplitMark[n_Old] != n_Mark)
        {
          an_SplitMark[n_Old] = n_Mark;
          an_Split[n_Old] = static_cast<uint32_t>(an_Split.size());
          an_Split.push_back(0);
          an_SplitMark.push_back(0);
        }
        m_an_UnitClass[u] = an_Split[n_Old];
      }
    };
    for (size_t n = 0; n < ab_Labelled.size(); ++n)
    {
      if (!ab_Labelled[n])
        continue;
      au_Units.clear();
      if (n < sn_Units)
        v_LabelUnits(static_cast<uint32_t>(n), &au_Units);
      const std::vector<char16_t>& au = n < sn_Units ? au_Units : aau_SetUnits[n - sn_Units];
      if (!o_Budget.b_Charge(4 * au.size(), au.size()))
        return false;
      v_Refine(au);
    }
    // Dense numbers, in the order of the classes' first units.
    std::vector<uint32_t> an_Dense(an_Split.size(), UINT32_MAX);
    for (size_t u = 0; u < sn_Units; ++u)
    {
      // In the example at v_Refine, 'a' ends as class 1 and 'b' as class 2, with the remaining
      // units in class 0.
      uint32_t& n_Dense = an_Dense[m_an_UnitClass[u]];
      if (n_Dense == UINT32_MAX)
      {
        n_Dense = static_cast<uint32_t>(m_aau_ClassUnits.size());
        m_aau_ClassUnits.emplace_back();
      }
      // Each entry is read once, on its own turn, so it can be overwritten in place. Going up
      // through the units keeps each class's list ascending.
      m_an_UnitClass[u] = n_Dense;
      m_aau_ClassUnits[n_Dense].push_back(static_cast<char16_t>(u));
    }
    m_an_ClassMark.assign(m_aau_ClassUnits.size(), 0);
    m_aan_SetClasses.assign(n_Sets + 1, {});
    // A set that some record uses was refined, so one unit found stands for its whole class. Sets
    // without a record were not, and may cover a listed class only in part; no instruction reads
    // their lists.
    for (unsigned n = 1; n <= n_Sets; ++n)
      v_UnitClasses(aau_SetUnits[n], &m_aan_SetClasses[n]);
  }
  catch (const std::bad_alloc&)
  {
    o_Budget.b_Fail();
  }
  return o_Budget.b_Finish();
}

// Closures and final flags are worked out once for the whole source, and expanding a state only
// looks them up. On false, m_pco_Result may be partly built, and the caller deletes it.
bool CT_FSADeterminize::b_Construct()
{
  m_b_HasEpsilon = m_pco_Source->vb_HasEpsTransitions();
  if (m_b_HasEpsilon && !m_o_Closures.b_Compute(m_pco_Source, m_pco_Budget))
    return false;

  const unsigned n_States = m_pco_Source->vn_NumberOfStates();
  m_ab_Final.assign(size_t{n_States} + 1, 0);
  m_an_Mark.assign(size_t{n_States} + 1, 0);
  m_n_Mark = 0;
  std::vector<unsigned> an_Start;
  for (unsigned n = 1; n <= n_States; ++n)
  {
    m_ab_Final[n] = m_pco_Source->vb_IsFinalState(n) ? 1 : 0;
    if (m_pco_Source->vb_IsInitialState(n))
      an_Start.push_back(n);
  }
  m_pco_Result->vv_SetProperty(CT_FSA::ep_CaseExpanded, m_b_CaseIndependent);
  // an_Start was filled in ascending order, as v_EpsClosure needs: it skips its sort when it adds
  // nothing.
  if (m_b_HasEpsilon)
    v_EpsClosure(&an_Start);

  // An empty start list still makes state 1, which is not final and gets no records.
  if (n_AddState(std::move(an_Start)) == 0)
    return false;
  // m_aan_Subsets is also the work queue: n_AddState appends new subsets to it, so its size is
  // read afresh on each turn and the loop ends once it has caught up.
  for (unsigned n_State = 1; n_State <= m_aan_Subsets.size(); ++n_State)
  {
    // The reference must not be kept past this call, since n_AddState may grow the vector and move
    // its elements.
    v_ComputeInstructions(m_aan_Subsets[n_State - 1]);
    if (m_pco_Budget->b_Failed())
      return false;
    // Instructions are distinct pairs of label and output, so their records
    // are appended without a search for an equal one.
    for (st_Instruction& so : m_aso_Instructions)
    {
      v_Distinct(&so.an_Targets);
      // A list not met before in this expansion gets 0, which is no state number. Targets 3, 1, 3
      // and targets 1, 3 both arrive here as 1, 3, so they share one closure and one lookup.
      unsigned& n_Target = m_o_TargetIndex[so.an_Targets];
      if (n_Target == 0)
      {
        std::vector<unsigned> an_Subset = so.an_Targets;
        if (m_b_HasEpsilon)
          v_EpsClosure(&an_Subset);
        n_Target = n_AddState(std::move(an_Subset));
      }
      if (n_Target == 0)
        return false;
      CT_FSAState* pco_State = m_pco_Result->pco_GetState(n_State);
      if (!(so.n_Label & sn_ClassLabel))
      {
        if (!m_pco_Budget->b_SetSize(m_aan_Subsets.size(), ++m_n_Records))
          return false;
        pco_State->v_AppendTransition(CT_FSATransition(so.n_Label, n_Target, so.n_Output));
        continue;
      }
      const std::vector<char16_t>& au_Units = m_aau_ClassUnits[so.n_Label & ~sn_ClassLabel];
      // The count is raised and checked before the records are made, so a large class that passes
      // the budget never fills m_ao_Records.
      m_n_Records += au_Units.size();
      if (!m_pco_Budget->b_SetSize(m_aan_Subsets.size(), m_n_Records))
        return false;
      m_ao_Records.clear();
      for (const char16_t u : au_Units)
        m_ao_Records.emplace_back(u, n_Target, so.n_Output);
      pco_State->v_AppendTransitions(m_ao_Records.data(), static_cast<unsigned>(m_ao_Records.size()));
    }
    // The instruction index holds positions in m_aso_Instructions, so the two must be emptied
    // together. Dropping the target lists as well limits their memory to one expansion.
    m_aso_Instructions.clear();
    m_o_InstructionIndex.clear();
    m_o_TargetIndex.clear();
  }
  return true;
}

// Opens a new round on m_an_Mark, which v_Distinct and v_EpsClosure share. A state belongs to the
// current round when its entry equals the mark, so two rounds cannot overlap.
uint32_t CT_FSADeterminize::n_NextMark()
{
  if (++m_n_Mark == 0)
  {
    std::fill(m_an_Mark.begin(), m_an_Mark.end(), 0u);
    m_n_Mark = 1;
  }
  return m_n_Mark;
}

// A list of records' targets may hold each state many times (a state of an
// automaton without epsilon records reaches many states on one label): the
// duplicates go by mark, and only the distinct states are sorted.
void CT_FSADeterminize::v_Distinct(std::vector<unsigned>* pan_States)
{
  const uint32_t n_Mark = n_NextMark();
  size_t n_Kept = 0;
  // n_Kept never gets ahead of the element being read, so the list is compacted in place.
  for (const unsigned n_State : *pan_States)
    if (m_an_Mark[n_State] != n_Mark)
    {
      m_an_Mark[n_State] = n_Mark;
      (*pan_States)[n_Kept++] = n_State;
    }
  pan_States->resize(n_Kept);
  std::sort(pan_States->begin(), pan_States->end());
}

void CT_FSADeterminize::v_EpsClosure(std::vector<unsigned>* pan_Subset)
{
  n_NextMark();
  // Only the states present at the start are looked up, as their closures already reach what the
  // added ones would. The count is fixed here because push_back lengthens the list.
  const size_t n_Members = pan_Subset->size();
  for (size_t n = 0; n < n_Members; ++n)
    m_an_Mark[(*pan_Subset)[n]] = m_n_Mark;
  uint64_t n_Work = 0;
  for (size_t n = 0; n < n_Members; ++n)
  {
    const std::span<const unsigned> an_Closure = m_o_Closures.an_Get((*pan_Subset)[n]);
    n_Work += an_Closure.size();
    for (const unsigned n_State : an_Closure)
      if (m_an_Mark[n_State] != m_n_Mark)
      {
        m_an_Mark[n_State] = m_n_Mark;
        pan_Subset->push_back(n_State);
      }
  }
  if (!m_pco_Budget->b_Charge(0, n_Work))
    return;
  if (pan_Subset->size() != n_Members)
    std::sort(pan_Subset->begin(), pan_Subset->end());
}

void CT_FSADeterminize::v_AddInstruction(uint32_t n_Label, uint32_t n_Output, unsigned n_Target)
{
  // Label and output share one key, label in the upper half: label 0x80000002 with output 5 gives
  // 0x8000000200000005.
  const uint64_t n_Key = (uint64_t{n_Label} << 32) | n_Output;
  // The index offered is the slot that push_back fills next; a pair already known keeps its old
  // one.
  const auto [it, b_Made] = m_o_InstructionIndex.try_emplace(n_Key, static_cast<unsigned>(m_aso_Instructions.size()));
  if (b_Made)
    m_aso_Instructions.push_back({n_Label, n_Output, {}});
  m_aso_Instructions[it->second].an_Targets.push_back(n_Target);
}

// A passed budget returns with the instructions half gathered, which is why b_Construct tests
// b_Failed straight after the call.
void CT_FSADeterminize::v_ComputeInstructions(const std::vector<unsigned>& an_Subset)
{
  std::vector<uint32_t> an_Classes;
  for (const unsigned n_Member : an_Subset)
  {
    const CT_FSAState* pcco_State = m_pco_Source->pco_GetState(n_Member);
    if (!pcco_State)
      continue;
    if (!m_pco_Budget->b_Charge(0, pcco_State->n_NumberOfTransitions()))
      return;
    const CT_FSATransition* pcco_Records = pcco_State->qcco_GetTransitions();
    for (unsigned n = 0; n < pcco_State->n_NumberOfTransitions(); ++n)
    {
      const CT_FSATransition& o = pcco_Records[n];
      const uint32_t n_Label = o.n_GetLabel();
      const unsigned n_Target = o.n_GetTargetState();
      // Epsilon targets are already in the subset through the closure. Targets outside the source
      // are dropped because m_an_Mark is later indexed by them without a check.
      if (n_Label == CT_FSA::es_Epsilon || n_Target == 0 || n_Target > m_pco_Source->vn_NumberOfStates())
        continue;
      // Points at the scratch list for a character and at the stored list for a set, so a set's
      // classes are not copied for each record.
      const std::vector<uint32_t>* pcan_Classes = &an_Classes;
      if (n_Label < CT_FSA::es_None)
      {
        an_Classes.clear();
        an_Classes.push_back(m_an_UnitClass[n_Label]);
        // These must be the forms v_LabelUnits gave, since the classes were split by them. 'a' and
        // 'A' may share a class, which is then listed twice; v_Distinct removes the doubled
        // target.
        if (m_b_CaseIndependent)
        {
          const char16_t u_Upper = CT_CharMappings::su_ToUpper(static_cast<char16_t>(n_Label));
          const char16_t u_Lower = CT_CharMappings::su_ToLower(static_cast<char16_t>(n_Label));
          if (u_Upper != 0 && u_Upper != n_Label)
            an_Classes.push_back(m_an_UnitClass[u_Upper]);
          if (u_Lower != 0 && u_Lower != n_Label)
            an_Classes.push_back(m_an_UnitClass[u_Lower]);
        }
      }
      else if (n_Label > CT_FSA::es_CharSetBase)
      {
        if (n_Label - CT_FSA::es_CharSetBase >= m_aan_SetClasses.size())
          continue;
        pcan_Classes = &m_aan_SetClasses[n_Label - CT_FSA::es_CharSetBase];
      }
      else
      {
        v_AddInstruction(n_Label, o.n_GetOutput(), n_Target);
        continue;
      }
      if (!m_pco_Budget->b_Charge(0, pcan_Classes->size()))
        return;
      // The bit tells b_Construct to write one record per unit of the class instead of the label
      // itself.
      for (const uint32_t n_Class : *pcan_Classes)
        v_AddInstruction(sn_ClassLabel | n_Class, o.n_GetOutput(), n_Target);
    }
  }
}

// Folds in whole state numbers by xor and multiply, in the manner of FNV-1a. The order counts, so
// equal subsets hash alike only when both are sorted.
size_t CT_FSADeterminize::st_SubsetHash::operator()(const std::vector<unsigned>& an) const
{
  uint64_t n_Hash = 0xCBF29CE484222325ull;
  for (unsigned n : an)
    n_Hash = (n_Hash ^ n) * 0x100000001B3ull;
  return static_cast<size_t>(n_Hash);
}

// Different subsets can share a hash, so the members are compared too. The index holds only state
// numbers, and each subset is stored once, in m_aan_Subsets.
unsigned CT_FSADeterminize::n_AddState(std::vector<unsigned>&& an_Subset)
{
  const size_t n_Hash = st_SubsetHash()(an_Subset);
  const auto [it_First, it_Last] = m_o_SubsetIndex.equal_range(n_Hash);
  for (auto it = it_First; it != it_Last; ++it)
    if (m_aan_Subsets[it->second - 1] == an_Subset)
      return it->second;
  if (!m_pco_Budget->b_SetSize(m_aan_Subsets.size() + 1, m_n_Records) ||
      !m_pco_Budget->b_Charge(4 * an_Subset.size(), an_Subset.size()))
    return 0;
  // The new number must be the subset's place in m_aan_Subsets plus 1: the lookup above and the
  // queue in b_Construct count on it.
  const unsigned n_State = m_pco_Result->n_AddState();
  if (n_State == 0)
    return 0;
  // The highest value of the subset's final states (0 when none is final).
  bool b_Final = false;
  // Final members with values 2 and 7 give 7. A final state may have value 0, so b_Final is kept
  // apart from the value.
  uint32_t n_Value = 0;
  for (unsigned n : an_Subset)
    if (m_ab_Final[n])
    {
      b_Final = true;
      const uint32_t n_StateValue = m_pco_Source->vn_GetFinalStateUserValue(n);
      n_Value = n_StateValue > n_Value ? n_StateValue : n_Value;
    }
  if (b_Final)
  {
    m_pco_Result->v_MakeFinal(n_State, 1);
    m_pco_Result->v_SetFinalStateUserValue(n_State, n_Value);
  }
  m_aan_Subsets.push_back(std::move(an_Subset));
  m_o_SubsetIndex.emplace(n_Hash, n_State);
  return n_State;
}
