/*
 * Decides whether a UTF-16 unit belongs to a class, and finds classes by name. Built-in classes go
 * from a number to a character property test, with a name table in the order of the numbers.
 * User-defined ones try a callback and then a member list, and repeat both with the other letter
 * case when asked. Named classes enter a hash table keyed by the address of their own name, so
 * they must outlive their entry.
 */
#include "Foundation/Lingua/FSA/CharClass.h"

#include "Platform/Basis/Containers/Compare.h"
#include "Platform/Basis/Containers/HashFunction.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"

QLX_DEFINE_CLASS_POOL(CT_StandardCharClass, 64)
QLX_DEFINE_CLASS_POOL(CT_UserDefinedCharClass, 64)
QLX_DEFINE_CLASS_POOL(CT_NamedCharClass, 64)

namespace
{
// Indexed by et_Class, so the order must follow the enum; the assertion below catches a wrong
// count but not two swapped names.
const char16_t* const sqcuz_ClassNames[] = {
  u"alnum",  u"alpha", u"cntrl", u"digit", u"graph", u"lower", u"print", u"punct", u"space", u"upper",
  u"xdigit", u"mn",    u"mc",    u"me",    u"nd",    u"nl",    u"no",    u"zs",    u"zl",    u"zp",
  u"cc",     u"cf",    u"cs",    u"co",    u"cn",    u"lu",    u"ll",    u"lt",    u"lm",    u"lo",
  u"pc",     u"pd",    u"ps",    u"pe",    u"po",    u"sm",    u"sc",    u"sk",    u"so",
};
static_assert(sizeof(sqcuz_ClassNames) / sizeof(sqcuz_ClassNames[0]) == CT_StandardCharClass::es_None);

bool sb_SameText(const char16_t* qcuz_A, const char16_t* qcuz_B)
{
  while (*qcuz_A && *qcuz_A == *qcuz_B)
  {
    ++qcuz_A;
    ++qcuz_B;
  }
  // Equal here only if both texts ended together, so "al" does not match "alpha".
  return *qcuz_A == *qcuz_B;
}
}  // namespace

CT_CharClass::~CT_CharClass() = default;

bool CT_StandardCharClass::vb_IsMember(char16_t u, int b_CaseIndependent) const
{
  return sb_IsMember(m_eo_Class, u, b_CaseIndependent);
}

bool CT_StandardCharClass::sb_IsMember(et_Class eo_Class, char16_t u, int b_CaseIndependent)
{
  using P = CT_CharProperties;
  switch (eo_Class)
  {
  case es_Alnum:
    return P::sb_IsAlDig(u);
  case es_Alpha:
    return P::sb_IsAlpha(u);
  case es_Cntrl:
    return P::sb_IsCntrl(u);
  case es_Digit:
    return P::sb_IsDigit(u);
  case es_Graph:
    return P::sb_IsGraph(u);
  case es_Lower:
    return P::sb_IsLower(u) || (b_CaseIndependent && P::sb_IsUpper(u));
  case es_Print:
    return P::sb_IsPrint(u);
  case es_Punct:
    return P::sb_IsPunct(u);
  case es_Space:
    return P::sb_IsSpace(u);
  case es_Upper:
    return P::sb_IsUpper(u) || (b_CaseIndependent && P::sb_IsLower(u));
  case es_XDigit:
    return P::sb_IsXDigit(u);
  default:
    break;
  }
  // Turns away es_None and larger numbers, which the subtraction below would turn into values past
  // that of es_So.
  if (eo_Class > es_So)
    return false;
  const unsigned n_Category = P::seo_GetUnicodeProperty(u);
  // Relies on the property numbers running from 0 in the order es_Mn to es_So: es_Lu is 25, so 25
  // - 11 = 14 is wanted.
  const unsigned n_Wanted = eo_Class - es_Mn;
  if (n_Category == n_Wanted)
    return true;
  if (!b_CaseIndependent)
    return false;
  // Only lu and ll widen to each other; a titlecase letter (lt) joins neither.
  return (eo_Class == es_Lu && n_Category == P::es_Ll) || (eo_Class == es_Ll && n_Category == P::es_Lu);
}

CT_StandardCharClass::et_Class CT_StandardCharClass::seo_FindClass(const char16_t* qcuz_Name)
{
  if (!qcuz_Name)
    return es_None;
  for (unsigned n = 0; n < es_None; ++n)
    if (sb_SameText(qcuz_Name, sqcuz_ClassNames[n]))
      return static_cast<et_Class>(n);
  return es_None;
}

const char16_t* CT_StandardCharClass::qcuz_ClassName(et_Class eo_Class)
{
  return eo_Class < es_None ? sqcuz_ClassNames[eo_Class] : u"UNKNOWN";
}

void CT_UserDefinedCharClass::v_Set()
{
  m_o_Members.vv_Clear();
  m_pf_Test = nullptr;
}

void CT_UserDefinedCharClass::v_Set(const CT_UString* pcco_Members)
{
  v_SetMembers(pcco_Members);
  // v_SetMembers leaves the callback in place, so it has to be dropped here.
  m_pf_Test = nullptr;
}

void CT_UserDefinedCharClass::v_Set(pf_Test pf_Callback)
{
  m_o_Members.vv_Clear();
  m_pf_Test = pf_Callback;
}

void CT_UserDefinedCharClass::v_SetMembers(const CT_UString* pcco_Members)
{
  if (pcco_Members)
    m_o_Members = *pcco_Members;
  else
    m_o_Members.vv_Clear();
}

void CT_UserDefinedCharClass::v_AddMembers(const CT_UString* pcco_Members)
{
  if (pcco_Members)
    m_o_Members.v_Append(pcco_Members->o_GetText());
}

void CT_UserDefinedCharClass::v_AddMember(char16_t u)
{
  if (m_o_Members.o_GetText().find(u) == std::u16string_view::npos)
    m_o_Members.v_Append(u);
}

bool CT_UserDefinedCharClass::b_Accepts(char16_t u) const
{
  // Any nonzero result accepts; a refusal still leaves the list to decide.
  if (m_pf_Test && m_pf_Test(u) != 0)
    return true;
  return m_o_Members.o_GetText().find(u) != std::u16string_view::npos;
}

bool CT_UserDefinedCharClass::vb_IsMember(char16_t u, int b_CaseIndependent) const
{
  if (b_Accepts(u))
    return true;
  if (!b_CaseIndependent)
    return false;
  // With "a" as the only member, 'A' maps to 'a' and is accepted. A unit that is neither upper nor
  // lower case has no second form to try.
  char16_t u_Other;
  if (CT_CharProperties::sb_IsUpper(u))
    u_Other = CT_CharMappings::su_ToLower(u);
  else if (CT_CharProperties::sb_IsLower(u))
    u_Other = CT_CharMappings::su_ToUpper(u);
  else
    return false;
  return b_Accepts(u_Other);
}

void CT_NamedCharClass::v_SetName(const CT_UString* pcco_Name)
{
  if (pcco_Name)
    m_o_Name = *pcco_Name;
  else
    m_o_Name.vv_Clear();
}

CT_CharClassSet::CT_CharClassSet()
  : m_o_Table(&CT_HashFunction::sn_HashUStringPPCO, &CT_Compare::si_CompareUStringPPCO, 13)
{
}

bool CT_CharClassSet::b_Insert(const CT_NamedCharClass* pcco_Class)
{
  return pcco_Class && m_o_Table.b_Insert(pcco_Class->pcco_GetName(), pcco_Class);
}

bool CT_CharClassSet::b_Remove(const CT_NamedCharClass* pcco_Class)
{
  // Goes by name, so the entry is removed even if it holds a different object with the same name.
  return pcco_Class && m_o_Table.b_Remove(pcco_Class->pcco_GetName());
}

const CT_NamedCharClass* CT_CharClassSet::pcco_Get(const CT_UString* pcco_Name) const
{
  return pcco_Name ? m_o_Table.o_Get(pcco_Name) : nullptr;
}
