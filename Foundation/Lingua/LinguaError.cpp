/*
 * Turns the library's error numbers into fixed texts and expands those texts with a caller's
 * arguments. Formatting finds its text through the same lookup as a plain query, so both know the
 * same codes, and it builds the whole result in a temporary string before cutting it to the
 * caller's buffer.
 */
#include "Foundation/Lingua/LinguaError.h"

#include <string>

// The row with code 0 must stay last, since the lookup has no row count and an unmatched search
// stops only there. The other rows may stand in any order; if a code appeared twice, the first row
// would win. Each text also serves as a format string.
const CT_LinguaError::st_ErrorMessage CT_LinguaError::saso_ErrorMessage[] = {
  {34000, u"Error in regular expression"},
  {34100, u"Stemming Rule: affix length exceeded"},
  {34101, u"Stemming Rule: replacement length exceeded"},
  {34102, u"Stemming Rule: error in variable-type rule"},
  {34103, u"Stemming Rule: error in standard-type rule"},
  {34201, u"Tokenizer Rule: file format error (unicode)"},
  {34202, u"Tokenizer Rule: unknown token class"},
  {34203, u"Tokenizer Rule: keyword length exceeded"},
  {34204, u"Tokenizer Rule: unknown keyword in rule"},
  {34205, u"Tokenizer Rule: syntax error (<class> expected after <define>)"},
  {34206, u"Tokenizer Rule: syntax error (token class name expected)"},
  {34207, u"Tokenizer Rule: syntax error (cannot add class)"},
  {34209, u"Tokenizer Rule: syntax error (double quote expected)"},
  {34210, u"Tokenizer Rule: syntax error (semicolon expected)"},
  {34211, u"Tokenizer Rule: included file missing"},
  {34212, u"Tokenizer Rule: error in included file"},
  {34213, u"Tokenizer Rule: file format/data error"},
  {34214, u"Tokenizer Rule: corrupt data (magic number mismatch)"},
  {34215, u"Tokenizer Rule: corrupt data (partial data)"},
  {34216, u"Tokenizer Rule: corrupt data (size overflow)"},
  {34217, u"Tokenizer Rule: corrupt data (error in component header)"},
  {34218, u"Tokenizer Rule: corrupt data (component marker missing)"},
  {34219, u"Tokenizer Rule: corrupt data (illegal component size)"},
  {34220, u"Tokenizer Rule: corrupt data (CFSA)"},
  {34221, u"Tokenizer Rule: corrupt data (complex CFSA)"},
  {34222, u"Tokenizer Rule: corrupt data (complist)"},
  {34223, u"Tokenizer Rule: corrupt data (classifying CFSA)"},
  {34224, u"Tokenizer Rule: corrupt data (illegal component type)"},
  {34225, u"Tokenizer Rule: cannot emit this type of automaton"},
  {34226, u"Tokenizer Rule: cannot emit this type of classifier"},
  {34231, u"Automaton too large: construction from the regular expression"},
  {34232, u"Automaton too large: epsilon elimination"},
  {34233, u"Automaton too large: expansion of character sets"},
  {34234, u"Automaton too large: determinisation"},
  {34235, u"Automaton too large: compilation"},
  {34300, u"Spell Checker not ready"},
  {0, nullptr},
};

const char16_t* CT_LinguaError::sqcuz_GetErrorMessage(unsigned n_Code, unsigned)
{
  // The end test comes before the comparison, so code 0 never matches the closing row; 34208,
  // which has no row, walks to that row and gives null.
  for (const st_ErrorMessage* pso = saso_ErrorMessage; pso->n_Code != 0; ++pso)
    if (pso->n_Code == n_Code)
      return pso->qcuz_Text;
  return nullptr;
}

void CT_LinguaError::sv_FormatErrorArgs(char16_t* pu_Buffer, unsigned n_Capacity, unsigned n_Code, CT_ArgList o_Args)
{
  if (!pu_Buffer || n_Capacity == 0)
    return;
  const char16_t* qcuz_Format = sqcuz_GetErrorMessage(n_Code, 0);
  if (!qcuz_Format)
    qcuz_Format = u"Unspecified Lingua Error";
  std::u16string o_Text;
  v_FormatArgs(o_Text, qcuz_Format, o_Args.ao_Get());
  // With the 23-unit text "Spell Checker not ready", a capacity of 8 copies "Spell Ch" and no
  // terminator, while 24 copies all 23 units and puts the terminator at index 23.
  const size_t n_Copy = o_Text.size() < n_Capacity ? o_Text.size() : n_Capacity;
  o_Text.copy(pu_Buffer, n_Copy);
  if (n_Copy < n_Capacity)
    pu_Buffer[n_Copy] = u'\0';
}
