/*
 * Converts stemming rules and the limits of a rule set between objects and a line-based text.
 * Reading splits the text into lines, skips those starting with #, and treats each other line as a
 * limit setting or as a rule; CT_LineScanner takes such a line apart from left to right. The
 * keyword tables serve both directions: the scanner's lower-cased words are matched against one
 * column, and the writer prints the other. Writing puts the limits first and then the rules in set
 * order. The file functions wrap the same two conversions.
 */
#include "Foundation/Lingua/Stemmer/StemmingRuleText.h"

#include "Foundation/Lingua/Stemmer/RuleTextFileInt.h"
#include "Foundation/Lingua/Stemmer/StemmingErrorsInt.h"
#include "Foundation/Lingua/Stemmer/StemmingRule.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace
{
constexpr size_t sn_MaxWord = 63;
constexpr size_t sn_MaxDigits = 63;

// Reads the elements of one line, skipping blanks before each.
class CT_LineScanner
{
public:
  // Holds only a view, so the line's text must outlive the scanner. A failed read does not go back
  // to where it started; callers give up the line then. b_Next is the exception: on false it has
  // passed nothing but blanks, so another element can be tried.
  explicit CT_LineScanner(std::u16string_view o_Line) : m_o_Line(o_Line) {}

  // A run of letters, lower-cased; false when there is none or it is too long.
  bool b_Word(std::u16string& o_Word)
  {
    v_SkipBlanks();
    // The run ends at the first character that is not a letter, so from "stop;" this takes "stop"
    // and leaves the semicolon for b_Next.
    o_Word.clear();
    while (m_n_At < m_o_Line.size() && CT_CharProperties::sb_IsAlpha(m_o_Line[m_n_At]))
      o_Word.push_back(CT_CharMappings::su_ToLower(m_o_Line[m_n_At++]));
    return !o_Word.empty() && o_Word.size() <= sn_MaxWord;
  }
  bool b_Keyword(std::u16string_view o_Keyword)
  {
    std::u16string o_Word;
    return b_Word(o_Word) && o_Word == o_Keyword;
  }
  // A run of decimal digits that fits 32 bits.
  bool b_Number(uint32_t& n_Value)
  {
    v_SkipBlanks();
    uint64_t n = 0;
    size_t n_Digits = 0;
    while (m_n_At < m_o_Line.size() && m_o_Line[m_n_At] >= u'0' && m_o_Line[m_n_At] <= u'9')
    {
      n = n * 10 + (m_o_Line[m_n_At++] - u'0');
      // Checked after every digit, so n never exceeds 32 bits before the next step and n * 10 + 9
      // cannot overflow 64 bits. 4294967295 is accepted, 4294967296 is not.
      if (n > UINT32_MAX)
        return false;
      ++n_Digits;
    }
    n_Value = static_cast<uint32_t>(n);
    // Leading zeros do not enlarge the value but do count here, so the digit limit matters only
    // for them.
    return n_Digits > 0 && n_Digits <= sn_MaxDigits;
  }
  // A double-quoted text of at most 15 characters.
  bool b_Quoted(std::u16string& o_Text)
  {
    v_SkipBlanks();
    if (!b_Take(u'"'))
      return false;
    // The first quote after the opening one closes the text; there is no escape. Two quotes in a
    // row give an empty text, which is accepted, and unlike words the text keeps its case.
    const size_t n_Close = m_o_Line.find(u'"', m_n_At);
    if (n_Close == std::u16string_view::npos || n_Close - m_n_At > CT_StemmingRule::sn_MaxText)
      return false;
    o_Text.assign(m_o_Line.substr(m_n_At, n_Close - m_n_At));
    // Continue behind the closing quote.
    m_n_At = n_Close + 1;
    return true;
  }
  // The next non-blank character is u (it is then consumed).
  bool b_Next(char16_t u)
  {
    v_SkipBlanks();
    return b_Take(u);
  }

private:
  void v_SkipBlanks()
  {
    while (m_n_At < m_o_Line.size() && CT_CharProperties::sb_IsSpace(m_o_Line[m_n_At]))
      ++m_n_At;
  }
  bool b_Take(char16_t u)
  {
    if (m_n_At >= m_o_Line.size() || m_o_Line[m_n_At] != u)
      return false;
    ++m_n_At;
    return true;
  }

  std::u16string_view m_o_Line;
  size_t m_n_At = 0;
};

struct st_Kind
{
  // Must be lower case letters only, because b_Word delivers nothing else.
  const char16_t* qcuz_Word;  // the keyword (after "replace" for replacements)
  const char16_t* qcuz_Name;  // as written
  CT_StemmingRule::et_AffixType eo_Type;
};

// The kinds that carry an affix and a replacement. A type needs an entry in this table or the next
// one to be both readable and writable.
constexpr st_Kind saso_Replacements[] = {
  {u"prefix", u"Replace Prefix", CT_StemmingRule::es_Prefix},
  {u"suffix", u"Replace Suffix", CT_StemmingRule::es_Suffix},
  {u"infix", u"Replace Infix", CT_StemmingRule::es_Infix},
  {u"properinfix", u"Replace ProperInfix", CT_StemmingRule::es_ProperInfix},
  {u"circumfix", u"Replace Circumfix", CT_StemmingRule::es_Circumfix},
  {u"form", u"Replace Form", CT_StemmingRule::es_Form},
  {u"prefixedinfix", u"Replace PrefixedInfix", CT_StemmingRule::es_PrefixedInfix},
};
// The kinds written without texts. Their types are 7 to 11, the same range that sv_Write tests to
// leave the quoted texts out.
constexpr st_Kind saso_Plain[] = {
  {u"tolower", u"Tolower", CT_StemmingRule::es_ToLower},
  {u"stripdiacritics", u"StripDiacritics", CT_StemmingRule::es_StripDiacritics},
  {u"deletelastdoubleconsonants", u"DeleteLastDoubleConsonants", CT_StemmingRule::es_DeleteLastDoubleConsonants},
  {u"deletelastdoublevowels", u"DeleteLastDoubleVowels", CT_StemmingRule::es_DeleteLastDoubleVowels},
  {u"testonbaseword", u"TestOnBaseWord", CT_StemmingRule::es_TestOnBaseWord},
};

template <size_t N>
const st_Kind* spso_FindKind(const st_Kind (&aso_Kinds)[N], std::u16string_view o_Word)
{
  for (const st_Kind& so_Kind : aso_Kinds)
    if (o_Word == so_Kind.qcuz_Word)
      return &so_Kind;
  // Null tells sb_Read that the keyword is unknown; otherwise the result points into the static
  // table.
  return nullptr;
}

const char16_t* sqcuz_KindName(CT_StemmingRule::et_AffixType eo_Type)
{
  for (const st_Kind& so_Kind : saso_Replacements)
    if (so_Kind.eo_Type == eo_Type)
      return so_Kind.qcuz_Name;
  for (const st_Kind& so_Kind : saso_Plain)
    if (so_Kind.eo_Type == eo_Type)
      return so_Kind.qcuz_Name;
  // Reached for a type in neither table, such as the 0 of a default-constructed rule.
  return u"";
}

// The lines of a text: split at LF, a CR before it dropped; no empty line
// after a final LF.
template <class F>
bool sb_ForEachLine(std::u16string_view o_Text, F f_Line)
{
  size_t n_Start = 0;
  while (n_Start < o_Text.size())
  {
    size_t n_End = o_Text.find(u'\n', n_Start);
    // Taken before n_End is moved to the end of the text for a last line without LF. For "a", CR,
    // LF, "b", LF the callback gets "a" and "b"; an empty line in between is passed on as an empty
    // view.
    const size_t n_Next = n_End == std::u16string_view::npos ? o_Text.size() : n_End + 1;
    if (n_End == std::u16string_view::npos)
      n_End = o_Text.size();
    std::u16string_view o_Line = o_Text.substr(n_Start, n_End - n_Start);
    if (!o_Line.empty() && o_Line.back() == u'\r')
      o_Line.remove_suffix(1);
    // The callback ends the walk by returning false, and that becomes the result. An empty text
    // gives true without a call.
    if (!f_Line(o_Line))
      return false;
    n_Start = n_Next;
  }
  return true;
}
}  // namespace

// Parses one line such as: Replace Suffix "ies" with "y" priority 40 and restart at 30; This gives
// type es_Suffix, priority 40, es_Restart and continuation priority 30. Keywords match in any
// case. Whatever follows the semicolon is not looked at.
bool CT_StemmingRuleIOAsText::sb_Read(CT_StemmingRule* pco_Rule, const CT_UString* pcco_Line)
{
  CT_LineScanner o_Scan(pcco_Line->o_GetText());
  std::u16string o_Word;
  if (!o_Scan.b_Word(o_Word))
    return false;
  const st_Kind* pso_Kind = nullptr;
  std::u16string o_Affix;
  std::u16string o_Replacement;
  if (o_Word == u"replace")
  {
    // Only after "replace" is the second word looked up, in the table of kinds with texts. A plain
    // kind has to stand first on its line.
    if (!o_Scan.b_Word(o_Word) || !(pso_Kind = spso_FindKind(saso_Replacements, o_Word)))
      return false;
    if (!o_Scan.b_Quoted(o_Affix) || !o_Scan.b_Keyword(u"with") || !o_Scan.b_Quoted(o_Replacement))
      return false;
  }
  else if (!(pso_Kind = spso_FindKind(saso_Plain, o_Word)))
  {
    return false;
  }

  uint32_t n_Priority = 0;
  if (!o_Scan.b_Keyword(u"priority") || !o_Scan.b_Number(n_Priority) || !o_Scan.b_Keyword(u"and") ||
      !o_Scan.b_Word(o_Word))
    return false;
  CT_StemmingRule::et_Continuation eo_Success;
  if (o_Word == u"continue")
    eo_Success = CT_StemmingRule::es_Continue;
  else if (o_Word == u"restart")
    eo_Success = CT_StemmingRule::es_Restart;
  else if (o_Word == u"stop")
    eo_Success = CT_StemmingRule::es_Stop;
  else
    return false;
  uint32_t n_ContinuationPriority = 0;
  // Either the semicolon follows at once and the continuation priority stays 0, or "at" and a
  // number must come before it. After "stop" no "at" is accepted, since no rule follows.
  if (!o_Scan.b_Next(u';'))
  {
    if (eo_Success == CT_StemmingRule::es_Stop || !o_Scan.b_Keyword(u"at") ||
        !o_Scan.b_Number(n_ContinuationPriority) || !o_Scan.b_Next(u';'))
      return false;
  }

  // For the plain kinds both strings are still empty here. The text has no word for the
  // continuation after failure, so it is always es_Continue; that is also what allows the rule set
  // to index suffix and form rules by their ending.
  const CT_UString o_AffixString(o_Affix);
  const CT_UString o_ReplacementString(o_Replacement);
  const CT_StemmingRule o_Rule(pso_Kind->eo_Type, eo_Success, CT_StemmingRule::es_Continue, &o_AffixString,
                               &o_ReplacementString, n_Priority, n_ContinuationPriority);
  // pco_Rule is assigned only after this last check, so every failure leaves the caller's rule
  // untouched.
  if (!o_Rule.b_IsValid())
    return false;  // a circumfix without its bar
  *pco_Rule = o_Rule;
  return true;
}

bool CT_StemmingRuleIOAsText::sb_IsVariableSetting(const CT_UString* pcco_Line)
{
  const std::u16string_view o_Line = pcco_Line->o_GetText();
  size_t n = 0;
  while (n < o_Line.size() && CT_CharProperties::sb_IsSpace(o_Line[n]))
    ++n;
  // The blank belongs to the test, so that a longer word beginning with these three letters is not
  // taken for a setting.
  return o_Line.substr(n).starts_with(u"set ");
}

bool CT_StemmingRuleIOAsText::sb_ParseVariableSetting(CT_StemmingRuleSet* pco_Set, const CT_UString* pcco_Line)
{
  CT_LineScanner o_Scan(pcco_Line->o_GetText());
  std::u16string o_Name;
  uint32_t n_Value = 0;
  // From "set MinWordLength 4;" this yields the name "minwordlength" and the value 4, which is why
  // the names below are in lower case.
  if (!o_Scan.b_Keyword(u"set") || !o_Scan.b_Word(o_Name) || !o_Scan.b_Number(n_Value))
    return false;
  if (o_Name == u"minwordlength")
    pco_Set->v_SetMinWordLength(n_Value);
  else if (o_Name == u"minstemlength")
    pco_Set->v_SetMinStemLength(n_Value);
  else if (o_Name == u"minstempercentage")
    pco_Set->v_SetMinStemPercentage(n_Value);
  else if (o_Name == u"maxruleapplications")
    pco_Set->v_SetMaxRuleApplications(n_Value);
  else
    return false;
  return o_Scan.b_Next(u';');
}

bool CT_StemmingRuleIOAsText::sb_Read(CT_StemmingRuleSet* pco_Set, const CT_UString* pcco_Text)
{
  // Stops at the first line that cannot be read. Limits and rules from the lines before it stay in
  // the set, which is added to and not cleared first.
  return sb_ForEachLine(pcco_Text->o_GetText(), [pco_Set](std::u16string_view o_View) {
    // A comment is recognised only when # is the very first character, with no blanks before it.
    if (!o_View.empty() && o_View[0] == u'#')
      return true;
    const CT_UString o_Line(o_View);
    if (sb_IsVariableSetting(&o_Line))
    {
      if (sb_ParseVariableSetting(pco_Set, &o_Line))
        return true;
      QLX_STEMMING_ERROR(es_BadSettingLine);
      return false;
    }
    CT_StemmingRule o_Rule;
    if (!sb_Read(&o_Rule, &o_Line))
    {
      QLX_STEMMING_ERROR(es_BadRuleLine);
      return false;
    }
    // The set takes ownership and deletes its rules itself, so it needs a heap copy and not the
    // local rule.
    pco_Set->v_TakeRule(new CT_StemmingRule(&o_Rule));
    return true;
  });
}

bool CT_StemmingRuleIOAsText::sb_ReadFile(CT_StemmingRuleSet* pco_Set, const char* qccz_Path)
{
  CT_UString o_Text;
  if (!sb_ReadRuleText(qccz_Path, &o_Text))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // sb_Read has already set the error for the bad line; only the location is added here.
  if (!sb_Read(pco_Set, &o_Text))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

void CT_StemmingRuleIOAsText::sv_Write(const CT_StemmingRule* pcco_Rule, CT_UString* pco_Text)
{
  const CT_StemmingRule::et_AffixType eo_Type = pcco_Rule->eo_GetType();
  CT_UString o_Part;
  *pco_Text = sqcuz_KindName(eo_Type);
  // Types 1 to 6 and 12 carry texts and fall outside this range, so they get the quoted affix and
  // replacement, even when these are empty.
  if (eo_Type < CT_StemmingRule::es_ToLower || eo_Type > CT_StemmingRule::es_TestOnBaseWord)
  {
    o_Part.v_Format(u" \"%s\" with \"%s\"", pcco_Rule->qcuz_GetAffix(), pcco_Rule->qcuz_GetReplacement());
    pco_Text->v_Append(o_Part);
  }
  o_Part.v_Format(u" priority %u and ", pcco_Rule->n_GetPriority());
  pco_Text->v_Append(o_Part);
  switch (pcco_Rule->eo_GetSuccessContinuation())
  {
  case CT_StemmingRule::es_Continue:
    pco_Text->v_Append(std::u16string_view(u"continue"));
    break;
  case CT_StemmingRule::es_Restart:
    pco_Text->v_Append(std::u16string_view(u"restart"));
    break;
  case CT_StemmingRule::es_Stop:
    pco_Text->v_Append(std::u16string_view(u"stop"));
    break;
  }
  // 0 is what sb_Read leaves when there is no "at", so leaving it out here reads back as the same
  // value.
  if (pcco_Rule->n_GetContinuationPriority() != 0)
  {
    o_Part.v_Format(u" at %u", pcco_Rule->n_GetContinuationPriority());
    pco_Text->v_Append(o_Part);
  }
  pco_Text->v_Append(u';');
}

// The output can be read again by sb_Read: the first and last lines start with #, the limits use
// the "set" form, and the CR before each LF is dropped. Because rules are written in set order,
// rules equal in priority and length keep their order when taken again.
void CT_StemmingRuleIOAsText::sv_Write(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Text)
{
  CT_UString o_Part;
  o_Part.v_Format(u"# Stemmer Rule dump\r\nset MinWordLength %u;\r\nset MinStemLength %u;\r\n"
                  u"set MinStemPercentage %u;\r\nset MaxRuleApplications %u;\r\n",
                  pcco_Set->n_GetMinWordLength(), pcco_Set->n_GetMinStemLength(), pcco_Set->n_GetMinStemPercentage(),
                  pcco_Set->n_GetMaxRuleApplications());
  *pco_Text = o_Part;
  // The count is 0 for an invalid set, so only its limits are written then.
  for (unsigned n = 1; n <= pcco_Set->n_GetCount(); ++n)
  {
    // sv_Write assigns its target before appending, so o_Part can be reused without being emptied.
    sv_Write(pcco_Set->pcco_GetRule(n), &o_Part);
    pco_Text->v_Append(o_Part);
    pco_Text->v_Append(std::u16string_view(u"\r\n"));
  }
  pco_Text->v_Append(std::u16string_view(u"# End of Rule Dump\r\n"));
}

void CT_StemmingRuleIOAsText::sv_WriteFile(const CT_StemmingRuleSet* pcco_Set, const char* qccz_Path)
{
  CT_UString o_Text;
  sv_Write(pcco_Set, &o_Text);
  if (!sb_WriteRuleText(qccz_Path, o_Text))
    QLX_ADD_LOCATION();
}
