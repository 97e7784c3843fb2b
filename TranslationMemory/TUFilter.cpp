// CT_TUFilter (TUFilter.h).
#include "TranslationMemory/TUFilter.h"

#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TURecord.h"

// Holds a list of filter conditions and tests translation unit records against it. The conditions
// between two Or entries must all hold, and one such group is enough for a match. The filter owns
// its conditions through raw pointers, so copying clones each one and removal deletes them.
// Evaluation writes to a scratch string of the filter, so one filter must not test records on two
// threads at once.
void CT_TUFilter::v_RemoveAll()
{
  for (unsigned n = m_apso_Conditions.n_GetCount(); n >= 1; --n)
    delete m_apso_Conditions.o_GetAt(n);
  m_apso_Conditions.v_RemoveAll();
}

void CT_TUFilter::v_AppendAll(const CT_Array<st_FilterCondition*>* pcco_Conditions)
{
  // Cloned, because both filters delete their own conditions.
  for (unsigned n = 1; n <= pcco_Conditions->n_GetCount(); ++n)
    m_apso_Conditions.v_Insert(new st_FilterCondition(pcco_Conditions->o_GetAt(n)));
}

void CT_TUFilter::v_Assign(const CT_TUFilter* pcco_Other)
{
  // Assigning a filter to itself would otherwise delete the conditions before they are copied.
  if (pcco_Other == this)
    return;
  v_RemoveAll();
  v_AppendAll(&pcco_Other->m_apso_Conditions);
}

char CT_TUFilter::c_GetFilterOperator(int i_Operator)
{
  switch (i_Operator)
  {
  case st_FilterCondition::es_Or:
    return '|';
  case st_FilterCondition::es_Less:
    return '<';
  case st_FilterCondition::es_Greater:
    return '>';
  case st_FilterCondition::es_Not:
    return '!';
  default:
    return 0;
  }
}

// An empty filter matches every record. With A, B, Or, C, a record that fails A skips B, starts
// afresh at Or and is decided by C; one that passes A and B returns true at Or.
bool CT_TUFilter::b_Matches(const CT_TURecord* pcco_Record)
{
  bool b_Result = true;
  for (unsigned n = 1; n <= m_apso_Conditions.n_GetCount(); ++n)
  {
    const st_FilterCondition* pcso = m_apso_Conditions.o_GetAt(n);
    if (pcso->i_Operator == st_FilterCondition::es_Or)
    {
      if (b_Result)
        return true;
      b_Result = true;  // the next alternative
      continue;
    }
    if (b_Result)
      b_Result = b_Evaluate(pcso, pcco_Record, b_Result);
  }
  return b_Result;
}

bool CT_TUFilter::b_Evaluate(const st_FilterCondition* pcso, const CT_TURecord* pcco_Record, bool b_Result)
{
  const bool b_Not = pcso->i_Operator == st_FilterCondition::es_Not;
  switch (pcso->i_Field)
  {
  case st_FilterCondition::es_Attribute:
    // The range is checked before the cast, which would turn 256 into 0. Comparing with b_Not
    // inverts the outcome, so a value out of range satisfies a Not condition.
    return b_Not !=
           (pcso->i_Value >= 0 && pcso->i_Value <= 255 &&
            pcco_Record->pcco_GetAttributes()->b_HasValue(pcso->i_Number, static_cast<uint8_t>(pcso->i_Value)));
  case st_FilterCondition::es_TextField:
    return b_Not !=
           (pcso->i_Number > 0 && pcco_Record->b_GetTextField(&m_o_Scratch, static_cast<unsigned>(pcso->i_Number)) &&
            m_o_Scratch.vb_Match(pcso->o_Pattern));
  case st_FilterCondition::es_SourceText:
  case st_FilterCondition::es_TargetText:
  {
    unsigned n_Primary = 0, n_Sub = 0;
    CT_Language::sv_GetLanguages(static_cast<unsigned>(pcso->i_Number), &n_Primary, &n_Sub);
    // Without a segment in that language, a plain condition fails, and a negated one holds just
    // for an empty pattern or "*". Not "*" thus finds records lacking the language.
    if (pcco_Record->pc_GetSegment(n_Primary, n_Sub) == nullptr)
      return b_Not && (pcso->o_Pattern.vn_GetLength() == 0 || pcso->o_Pattern == u"*");
    const CT_TokenArray* pcco_Tokens = pcso->i_Field == st_FilterCondition::es_SourceText
                                         ? pcco_Record->pcco_GetSourceTokens()
                                         : pcco_Record->pcco_GetTargetTokens();
    return b_Not != pcco_Tokens->pcco_GetString()->vb_Match(pcso->o_Pattern);
  }
  case CT_TURecord::es_CreationUser:
  case CT_TURecord::es_ChangeUser:
    // Cleared first, since the result of the name lookup is ignored and text from an earlier
    // condition could otherwise be matched.
    m_o_Scratch.vv_Clear();
    pcco_Record->b_GetUserName(static_cast<unsigned>(pcso->i_Field), &m_o_Scratch);
    return b_Not != m_o_Scratch.vb_Match(pcso->o_Pattern);
  default:
    break;
  }
  const bool b_Numeric = (pcso->i_Field > 0 && pcso->i_Field <= 32) || pcso->i_Field == CT_TURecord::es_Field1024 ||
                         pcso->i_Field == CT_TURecord::es_Field2048;
  // An unknown field leaves the result as it was, so the condition has no effect.
  if (!b_Numeric)
    return b_Result;
  const unsigned n_Field = pcco_Record->n_GetSystemField(static_cast<unsigned>(pcso->i_Field));
  const unsigned n_Value = static_cast<unsigned>(pcso->i_Value);
  switch (pcso->i_Operator)
  {
  case st_FilterCondition::es_Equal:
    return n_Field == n_Value;
  case st_FilterCondition::es_Less:
    return n_Field < n_Value;
  case st_FilterCondition::es_Greater:
    return n_Field > n_Value;
  default:
    return b_Result;
  }
}
