// The rule list of CT_RTF_Segmentator: editing, the rules text and the
// default rules (Segmentator.h).
#include "Foundation/Text/RTF/Segment/Segmentator.h"

#include "Foundation/Memory/Heap.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Platform/Basis/Locale/Language.h"

#include <string_view>

namespace
{
constexpr char16_t su_Record = u'\f';
constexpr char16_t su_Field = u'\r';
// Nine: the exception, then the conditions, so index n in the flags field is also condition number
// n.
constexpr unsigned sn_FlagsLength = 1 + CT_RTF_Segmentator::sn_Conditions;

// The leading decimal digits of a field, wrapping at 32 bits; 0 without any.
uint32_t sn_ReadNumber(std::u16string_view o_Field)
{
  uint32_t n = 0;
  for (char16_t u : o_Field)
  {
    if (u < u'0' || u > u'9')
      break;
    // "12a" gives 12; 4294967296 wraps to 0.
    n = n * 10 + static_cast<uint32_t>(u - u'0');
  }
  return n;
}

// The next piece of the text up to the separator (or its end); the text is
// left after the separator.
std::u16string_view so_Cut(std::u16string_view* po_Text, char16_t u_Separator)
{
  const size_t n = po_Text->find(u_Separator);
  const std::u16string_view o_Piece = po_Text->substr(0, n);
  // Without a separator the whole rest is the piece and the text becomes empty, so further cuts
  // give empty fields. The npos case needs its own branch: npos + 1 wraps to 0, nothing would be
  // removed, and the record loop in v_ReadRules would not end.
  po_Text->remove_prefix(n == std::u16string_view::npos ? po_Text->size() : n + 1);
  return o_Piece;
}

void sv_AppendNumber(CT_UString* pco_Text, uint32_t n)
{
  // Ten places hold the largest value, 4294967295. Digits arrive lowest first and are written back
  // to front; the do loop makes 0 come out as "0" rather than as an empty field.
  char16_t au[10];
  size_t n_Digits = 0;
  do
  {
    au[n_Digits++] = static_cast<char16_t>(u'0' + n % 10);
    n /= 10;
  } while (n);
  while (n_Digits)
    pco_Text->v_Append(au[--n_Digits]);
  pco_Text->v_Append(su_Field);
}

// A tri-state condition against a property.
bool sb_Meets(uint8_t n_Condition, uint32_t n_Property)
{
  // The property may be a count: condition 1 holds for three tabs after the stop as well as for
  // one.
  return n_Condition == 0 ? n_Property == 0 : n_Condition == 1 ? n_Property != 0 : true;
}
}  // namespace

// The standard rules: a full stop, a colon and the marks followed by white
// space, a tab and the paragraph end end a sentence; a semicolon never.
const char16_t CT_RTF_Segmentator::sauz_DefaultSegmentationRules[] = u"\r\r\f"
                                                                     u"Full Stop\r.\r0\r1\r1\r1\r000000200\f"
                                                                     u"Tabulator\r\t\r0\r1\r0\r0\r022222222\f"
                                                                     u"Colon\r:\r0\r1\r1\r0\r022222222\f"
                                                                     u"Marks\r?!\r0\r1\r1\r0\r022222202\f"
                                                                     u"End of Paragraph\r\n\r0\r1\r0\r0\r022222222\f"
                                                                     u"Semicolon\r;\r0\r0\r0\r0\r122222222\f";

// Chinese, Japanese and Korean: the ideographic full stop ends a sentence
// without white space after it; so do the full-width marks.
const char16_t CT_RTF_Segmentator::sauz_DefaultSegmentationRulesFE[] = u"\r\r\f"
                                                                       u"Full Stop\r\u3002\r0\r1\r0\r1\r022222222\f"
                                                                       u"Colon\r\uFF1A:\r0\r1\r1\r1\r022222222\f"
                                                                       u"Marks\r\uFF1F\uFF01?!\r0\r1\r1\r1\r022222222\f"
                                                                       u"Tabulator\r\t\r0\r1\r0\r0\r022222222\f"
                                                                       u"End of Paragraph\r\n\r0\r1\r0\r0\r022222222\f"
                                                                       u"Semicolon\r\uFF1B;\r0\r0\r0\r0\r122222222\f";

const CT_UString CT_RTF_Segmentator::sco_NonTranslatable(u"# + A > ! @ ");

// Because this is noexcept, the language checks the result: on null, the new expression yields
// null and the constructor does not run.
void* CT_RTF_Segmentator::st_Rule::operator new(size_t n_Bytes) noexcept
{
  return CT_Heap::spv_NewNoThrow(n_Bytes);
}

void CT_RTF_Segmentator::st_Rule::operator delete(void* pv_Block) noexcept
{
  CT_Heap::sv_Delete(pv_Block);
}

void CT_RTF_Segmentator::st_Rule::v_Set()
{
  o_Name.v_Set(u"");
  o_StopCharacters.v_Set(u"");
  i_Exception = 0;
  n_LeadingCharacters = 0;
  n_LeadingWords = 0;
  // These two ones apply to rules built in code. v_ReadRules overwrites both, so a field missing
  // from a text gives 0 there.
  n_TrailingWhiteSpace = 1;
  n_NumberOfDots = 1;
  // v_ReadRules relies on this: it sets only the conditions whose flags are present, and the
  // others stay as they are here.
  for (uint8_t& n : an_Conditions)
    n = sn_NoCondition;
}

void* CT_RTF_Segmentator::operator new(size_t n_Bytes) noexcept
{
  return CT_Heap::spv_NewNoThrow(n_Bytes);
}

void CT_RTF_Segmentator::operator delete(void* pv_Block) noexcept
{
  CT_Heap::sv_Delete(pv_Block);
}

CT_RTF_Segmentator::~CT_RTF_Segmentator()
{
  v_Set();
}

void CT_RTF_Segmentator::v_Set()
{
  while (!m_apso_Rules.empty())
  {
    delete m_apso_Rules.back();
    m_apso_Rules.pop_back();
  }
  m_o_StopCharacters.v_Set(u"");
  m_o_AbbreviationFile.v_Set(u"");
  m_o_OrdinalFollowerFile.v_Set(u"");
}

// Takes the same way as a stored rules text. The default texts open with an empty first record, so
// both file names end up empty.
void CT_RTF_Segmentator::v_Set(unsigned n_Language)
{
  CT_UString o_Text;
  sv_GetDefaultRules(&o_Text, n_Language);
  v_ReadRules(&o_Text);
}

void CT_RTF_Segmentator::v_Set(const CT_RTF_Segmentator* pcco_Other)
{
  // Without this check v_Set() would delete the very rules that are to be copied.
  if (pcco_Other == this)
    return;
  v_Set();
  // The stop characters can be copied as they stand, since the rules they were computed from
  // follow in the same order.
  m_o_StopCharacters = pcco_Other->m_o_StopCharacters;
  m_o_AbbreviationFile = pcco_Other->m_o_AbbreviationFile;
  m_o_OrdinalFollowerFile = pcco_Other->m_o_OrdinalFollowerFile;
  m_apso_Rules.reserve(pcco_Other->m_apso_Rules.size());
  for (const st_Rule* pcco : pcco_Other->m_apso_Rules)
  {
    auto* pso = new st_Rule;
    pso->v_Set(pcco);
    m_apso_Rules.push_back(pso);
  }
}

int CT_RTF_Segmentator::i_Index(int i_Position, unsigned n_Count) const
{
  // With six rules, 1 gives index 0, -1 gives 6 + 1 - 1 = 6 and so index 5, while 0 gives 7 and -7
  // gives 0, both outside. The wider type keeps the sum from overflowing.
  const long long n = i_Position > 0 ? i_Position : static_cast<long long>(n_Count) + 1 + i_Position;
  return n >= 1 && n <= static_cast<long long>(n_Count) ? static_cast<int>(n - 1) : -1;
}

// Changing the stops or the exception of a lent rule does not recompute the stop characters;
// taking, giving and reading rules does.
CT_RTF_Segmentator::st_Rule* CT_RTF_Segmentator::pso_GetRuleAt(int i_Position) const
{
  const int i = i_Index(i_Position, n_GetRules());
  return i < 0 ? nullptr : m_apso_Rules[static_cast<size_t>(i)];
}

// v_Set() will delete the rule later, so it must come from new and must not be in a segmentator's
// list already.
void CT_RTF_Segmentator::v_TakeRuleAt(st_Rule* pso_Rule, int i_Position)
{
  if (!pso_Rule)
    return;
  // Resolved against the rules there are, so 0 is the append place.
  const long long n_Count = n_GetRules();
  // Unlike i_Index, this clamps. With six rules, 0 gives 7 and appends, -1 gives 6 and lands
  // before the present last rule, 9 is cut to 7, and -9 gives -2, which is raised to 1.
  long long n = i_Position > 0 ? i_Position : n_Count + 1 + i_Position;
  n = n < 1 ? 1 : n > n_Count + 1 ? n_Count + 1 : n;
  m_apso_Rules.insert(m_apso_Rules.begin() + static_cast<ptrdiff_t>(n - 1), pso_Rule);
  v_SetStopCharacters();
}

CT_RTF_Segmentator::st_Rule* CT_RTF_Segmentator::pso_GiveRuleAt(int i_Position)
{
  const int i = i_Index(i_Position, n_GetRules());
  if (i < 0)
    return nullptr;
  st_Rule* pso = m_apso_Rules[static_cast<size_t>(i)];
  // Only the pointer leaves the list; from here on the caller has to delete the rule.
  m_apso_Rules.erase(m_apso_Rules.begin() + i);
  v_SetStopCharacters();
  return pso;
}

void CT_RTF_Segmentator::v_SetStopCharacters()
{
  // The standard rules give full stop, tab, colon, question mark, exclamation mark and line feed.
  // The semicolon is left out because its rule has exception 1.
  std::u16string o_Stops;
  for (const st_Rule* pcco : m_apso_Rules)
    if (pcco->i_Exception == 0)
      for (char16_t u : pcco->o_StopCharacters.o_GetText())
        if (o_Stops.find(u) == std::u16string::npos)
          o_Stops += u;
  m_o_StopCharacters = o_Stops;
}

void CT_RTF_Segmentator::v_ReadRules(const CT_UString* pcco_Text)
{
  // This empties the segmentator's own strings, so the text passed in must not be one of them. The
  // pieces cut below are views into that text, which must stay unchanged until the end.
  v_Set();
  std::u16string_view o_Text = pcco_Text->o_GetText();
  // The file names come from the first record only, so that a first record
  // without its CRs cannot take rules into a file name.
  std::u16string_view o_Files = so_Cut(&o_Text, su_Record);
  m_o_AbbreviationFile = so_Cut(&o_Files, su_Field);
  m_o_OrdinalFollowerFile = so_Cut(&o_Files, su_Field);

  while (!o_Text.empty())
  {
    std::u16string_view o_Record = so_Cut(&o_Text, su_Record);
    // Whatever follows an empty record is ignored. A last record without its closing FF is still
    // read, because the cut then takes the rest of the text.
    if (o_Record.empty())
      break;
    auto* pso = new st_Rule;
    // Each cut consumes one field, so these statements must keep the order of the text, where
    // white space comes before dots; the members of st_Rule are declared the other way round.
    pso->o_Name = so_Cut(&o_Record, su_Field);
    pso->o_StopCharacters = so_Cut(&o_Record, su_Field);
    pso->n_LeadingCharacters = sn_ReadNumber(so_Cut(&o_Record, su_Field));
    pso->n_LeadingWords = sn_ReadNumber(so_Cut(&o_Record, su_Field));
    pso->n_TrailingWhiteSpace = sn_ReadNumber(so_Cut(&o_Record, su_Field));
    pso->n_NumberOfDots = sn_ReadNumber(so_Cut(&o_Record, su_Field));
    // The standard full stop has "000000200": exception 0, condition 6 (tabs after) not tested,
    // and the other seven properties must be absent, so a lower-case letter after the stop
    // prevents an end.
    const std::u16string_view o_Flags = so_Cut(&o_Record, su_Field);
    // A short flags field: an end rule, and no condition for the rest.
    pso->i_Exception = o_Flags.empty() ? 0 : static_cast<int32_t>(o_Flags[0]) - u'0';
    // The first bound drops surplus flags; v_SetCondition does not check its index, so a tenth
    // flag would write past the array.
    for (unsigned n = 1; n < sn_FlagsLength && n < o_Flags.size(); ++n)
      pso->v_SetCondition(n, static_cast<uint8_t>(o_Flags[n] - u'0'));
    m_apso_Rules.push_back(pso);
  }
  v_SetStopCharacters();
}

void CT_RTF_Segmentator::v_EmitRules(CT_UString* pco_Text) const
{
  CT_UString o;
  o.v_Append(m_o_AbbreviationFile.o_GetText());
  o.v_Append(su_Field);
  o.v_Append(m_o_OrdinalFollowerFile.o_GetText());
  o.v_Append(su_Field);
  // Written even when both names are empty, since v_ReadRules takes the first record for the names
  // and would otherwise swallow the first rule.
  o.v_Append(su_Record);
  for (const st_Rule* pcco : m_apso_Rules)
  {
    o.v_Append(pcco->o_Name.o_GetText());
    // The field ends are written even for empty fields, so a rule without a name or stops is no
    // empty record and does not end the list on reading.
    o.v_Append(su_Field);
    o.v_Append(pcco->o_StopCharacters.o_GetText());
    o.v_Append(su_Field);
    sv_AppendNumber(&o, pcco->n_LeadingCharacters);
    sv_AppendNumber(&o, pcco->n_LeadingWords);
    sv_AppendNumber(&o, pcco->n_TrailingWhiteSpace);
    sv_AppendNumber(&o, pcco->n_NumberOfDots);
    // One character whatever the value: exception 12 is written as '<' and reads back as 12.
    o.v_Append(static_cast<char16_t>(u'0' + pcco->i_Exception));
    for (uint8_t n : pcco->an_Conditions)
      o.v_Append(static_cast<char16_t>(u'0' + n));
    o.v_Append(su_Record);
  }
  *pco_Text = o;
}

void CT_RTF_Segmentator::v_GetRuleFiles(CT_String* pco_Abbreviations, CT_String* pco_OrdinalFollowers) const
{
  if (pco_Abbreviations)
    pco_Abbreviations->v_Set(&m_o_AbbreviationFile);
  if (pco_OrdinalFollowers)
    pco_OrdinalFollowers->v_Set(&m_o_OrdinalFollowerFile);
}

void CT_RTF_Segmentator::v_SetRuleFiles(const CT_String* pcco_Abbreviations, const CT_String* pcco_OrdinalFollowers)
{
  if (pcco_Abbreviations)
    m_o_AbbreviationFile.v_Set(pcco_Abbreviations);
  if (pcco_OrdinalFollowers)
    m_o_OrdinalFollowerFile.v_Set(pcco_OrdinalFollowers);
}

void CT_RTF_Segmentator::sv_GetDefaultRules(CT_UString* pco_Text, unsigned n_Language)
{
  unsigned n_Primary = 0;
  unsigned n_Sub = 0;
  CT_Language::sv_GetLanguages(n_Language, &n_Primary, &n_Sub);
  // Only the primary language decides; the sub-language is fetched but not used.
  const bool b_FarEastern = n_Primary == 4 || n_Primary == 17 || n_Primary == 18;
  pco_Text->v_Set(b_FarEastern ? sauz_DefaultSegmentationRulesFE : sauz_DefaultSegmentationRules);
}

bool CT_RTF_Segmentator::b_CheckRule(unsigned n_Characters, unsigned n_Words, const st_Rule* pcco_Rule,
                                     const CT_RTF_FineSegment* pcco_Segment)
{
  const CT_RTF_FineSegment::st_StopProperties& so = *pcco_Segment->pso_GetStopProperties();
  // The counts run from the sentence's start and are kept by pco_DetermineSegment; they are not
  // those of this piece alone.
  if (n_Characters < pcco_Rule->n_LeadingCharacters || n_Words < pcco_Rule->n_LeadingWords)
    return false;
  if (so.u_StopCharacter == 0 ||
      pcco_Rule->o_StopCharacters.o_GetText().find(so.u_StopCharacter) == std::u16string_view::npos)
    return false;
  if (!sb_Meets(pcco_Rule->n_GetCondition(ec_FollowedByLowerCase), so.b_FollowedByLowerCase) ||
      !sb_Meets(pcco_Rule->n_GetCondition(ec_NumberStop), so.b_NumberStop))
    return false;
  // At a tab the rule's white space, dots and remaining conditions are not looked at.
  if (so.u_StopCharacter == u'\t')
    return true;
  // Blanks and tabs are added up, so a single tab satisfies a least white space of 1.
  if (!sb_Meets(pcco_Rule->n_GetCondition(ec_TabsAfter), so.n_TabsAfter) ||
      so.n_BlanksAfter + so.n_TabsAfter < pcco_Rule->n_TrailingWhiteSpace)
    return false;
  // Only the ASCII full stop goes on to the dot and abbreviation tests. The ideographic full stop
  // is accepted here, so the dot count in its default rule has no effect on it.
  if (so.u_StopCharacter != u'.')
    return true;
  return so.n_Dots >= pcco_Rule->n_NumberOfDots &&
         sb_Meets(pcco_Rule->n_GetCondition(ec_GuessedAbbreviation), so.b_GuessedAbbreviation) &&
         sb_Meets(pcco_Rule->n_GetCondition(ec_ListAbbreviation), so.b_ListAbbreviation) &&
         sb_Meets(pcco_Rule->n_GetCondition(ec_SingleLetterDot), so.b_SingleLetterDot) &&
         sb_Meets(pcco_Rule->n_GetCondition(ec_OrdinalFollower), so.b_OrdinalFollower);
}

// pco_DetermineSegment asks for an end rule first and for a skip rule only when one was found; it
// uses just whether the answer is null. The rule returned stays owned by the list.
const CT_RTF_Segmentator::st_Rule* CT_RTF_Segmentator::pcco_FindRule(bool b_Skip, unsigned n_Characters,
                                                                     unsigned n_Words,
                                                                     const CT_RTF_FineSegment* pcco_Segment) const
{
  // Exceptions are compared as zero or not zero, so 1 and 5 are both skip rules.
  for (auto it = m_apso_Rules.rbegin(); it != m_apso_Rules.rend(); ++it)
    if (((*it)->i_Exception != 0) == b_Skip && b_CheckRule(n_Characters, n_Words, *it, pcco_Segment))
      return *it;
  return nullptr;
}
