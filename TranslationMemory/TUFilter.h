// CT_TUFilter: which TUs an export, an import, the analysis tools and the
// set of open TMs take.
//
// A filter is a list of conditions evaluated in order. The conditions
// between two OR markers must all hold (AND); the filter holds when any of
// the alternatives holds; an empty filter holds for every TU, and so does a
// filter that begins with an OR marker (its first alternative is empty).
//
// A condition tests one field of the TU:
//   system fields 1, 2, 4, 8, 1024, 2048 (dates, usage count, the two
//     reserved numbers): compared with the value by operator 2 (=), 3 (<)
//     or 4 (>) as unsigned numbers; any other operator leaves the result;
//   users 16, 32: the user's name matches the pattern;
//   64 attribute: the TU holds the attribute with the value ordinal (0: any
//     value);
//   128 text field: the TU has the field and its text matches the pattern;
//   256 source text, 512 target text: the TU has a segment in the
//     condition's language and the plain text of the side matches the
//     pattern; a TU without such a segment fails, except that a negated
//     condition with the pattern "*" or an empty pattern holds.
// Operator 5 negates the pattern and attribute tests. Patterns are the
// foundation's wildcard patterns (CT_String::vb_Match: * any run, ? one
// character; case-sensitive). Unknown field codes leave the result.
//
// Ownership: the filter owns its conditions. One thread at a time (the
// filter keeps a scratch string).
#pragma once

#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Strings/String.h"

class CT_TURecord;

struct st_FilterCondition
{
  enum et_Operator : int
  {
    es_Or = 1,
    es_Equal = 2,
    es_Less = 3,
    es_Greater = 4,
    es_Not = 5,
  };
  enum et_Field : int
  {
    es_Attribute = 64,
    es_TextField = 128,
    es_SourceText = 256,
    es_TargetText = 512,
  };

  st_FilterCondition() = default;
  explicit st_FilterCondition(const st_FilterCondition* pcso_Other) { *this = *pcso_Other; }

  int i_Operator = 0;
  int i_Field = 0;
  int i_Number = 0;  // attribute, text field or language id
  int i_Value = 0;   // value ordinal (64) or the number compared
  CT_UString o_Pattern;
};

class CT_TUFilter
{
public:
  CT_TUFilter() = default;
  explicit CT_TUFilter(const CT_TUFilter* pcco_Other) { v_AppendAll(&pcco_Other->m_apso_Conditions); }
  ~CT_TUFilter() { v_RemoveAll(); }
  CT_TUFilter(const CT_TUFilter&) = delete;
  CT_TUFilter& operator=(const CT_TUFilter&) = delete;

  // Deletes every condition.
  void v_RemoveAll();
  // Appends a copy of each condition, in order.
  void v_AppendAll(const CT_Array<st_FilterCondition*>* pcco_Conditions);
  void v_Assign(const CT_TUFilter* pcco_Other);
  // Takes the condition (appended; the filter owns it).
  void v_Take(st_FilterCondition* pso_Condition) { m_apso_Conditions.v_Insert(pso_Condition); }
  const CT_Array<st_FilterCondition*>* pcco_GetConditions() const { return &m_apso_Conditions; }

  bool b_Matches(const CT_TURecord* pcco_Record);
  // The display character of an operator: '|', '<', '>', '!' for 1, 3, 4,
  // 5; 0 for any other (= included).
  static char c_GetFilterOperator(int i_Operator);

private:
  // The result of one condition that is not an OR marker; b_Result is the
  // result so far (left by the codes that test nothing).
  bool b_Evaluate(const st_FilterCondition* pcso, const CT_TURecord* pcco_Record, bool b_Result);

  CT_Array<st_FilterCondition*> m_apso_Conditions;  // owned, 1-based
  CT_UString m_o_Scratch;
};
