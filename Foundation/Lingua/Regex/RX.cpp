/*
 * Keeps a parsed expression's tree and character sets, and offers helpers for escaping text and
 * for error messages. eo_Set passes this object to a parser, which empties it, stores bracket sets
 * through n_Take while it reads, and installs the tree with v_SetTree at the end. Labels in the
 * tree name sets by position, so the order of the set table must not change while a tree exists.
 */
#include "Foundation/Lingua/Regex/RX.h"

#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/Regex/RXParserInt.h"

#include <string>

namespace
{
const char16_t* const sqcuz_Messages[] = {
  u"OK",
  u"Bad pattern",
  u"Empty pattern",
  u"Illegal character class",
  u"Trailing backslash",
  u"Invalid back reference",
  u"Unmatched left parenthesis",
  u"Unmatched left bracket",
  u"Unmatched left angle bracket",
  u"Imbalanced parenthesis",
  u"Unmatched brace",
  u"Invalid brace",
  u"Invalid transducer upper symbol",
  u"Invalid transducer lower symbol",
  u"Invalid transducer symbol syntax",
  u"Transducer symbols disabled in RX compiler",
  u"Invalid range end",
  u"Dangling repetition",
  u"Premature end of expression",
  u"Trailing garbage",
  u"Feature not yet implemented",
};
constexpr unsigned sn_Messages = sizeof(sqcuz_Messages) / sizeof(sqcuz_Messages[0]);
// Messages are looked up by error value, so their order must follow the enum; this check sees a
// missing entry but not two swapped ones.
static_assert(sn_Messages == CT_RX::es_NotImplemented + 1);
}  // namespace

CT_RX::~CT_RX()
{
  v_Set();
}

void CT_RX::v_Set()
{
  delete m_pco_Root;
  m_pco_Root = nullptr;
  for (unsigned n = 1; n <= m_apco_Sets.n_GetCount(); ++n)
    delete m_apco_Sets.o_GetAt(n);
  m_apco_Sets.v_RemoveAll();
}

void CT_RX::v_SetTree(CT_RXNode* pco_Root)
{
  delete m_pco_Root;
  m_pco_Root = pco_Root;
}

CT_RX::et_Error CT_RX::eo_Set(const CT_UString* pcco_Pattern, unsigned* pn_Position, int b_Transducer)
{
  CT_RXParser o_Parser(this, pcco_Pattern, b_Transducer);
  return o_Parser.eo_Parse(pn_Position);
}

const CT_UncompiledCharSet* CT_RX::pcco_GetSet(unsigned n_Set) const
{
  return n_Set >= 1 && n_Set <= m_apco_Sets.n_GetCount() ? m_apco_Sets.o_GetAt(n_Set) : nullptr;
}

uint32_t CT_RX::n_Take(CT_UncompiledCharSet* pco_Set)
{
  if (!pco_Set)
    return 0;
  // With two different sets held, a third gets es_CharSetBase + 3; a later equal one is deleted
  // and gets the same label.
  for (unsigned n = 1; n <= m_apco_Sets.n_GetCount(); ++n)
    if (m_apco_Sets.o_GetAt(n)->b_IsEqual(pco_Set))
    {
      delete pco_Set;
      return CT_FSA::es_CharSetBase + n;
    }
  const unsigned n_Count = m_apco_Sets.n_GetCount();
  m_apco_Sets.v_Insert(pco_Set);
  // An unchanged count means the insertion failed, so the set still belongs to this call.
  if (m_apco_Sets.n_GetCount() != n_Count + 1)
  {
    delete pco_Set;
    return 0;
  }
  return CT_FSA::es_CharSetBase + n_Count + 1;
}

bool CT_RX::sb_IsSpecial(char16_t u)
{
  if (u == 0)
    return false;
  for (const char16_t* qcu = u"\\(){}[]<>|*+-?.^$#"; *qcu; ++qcu)
    if (*qcu == u)
      return true;
  return false;
}

void CT_RX::sv_EscapeSpecial(CT_UString* pco_Text)
{
  if (!pco_Text)
    return;
  // For example, "a+b" becomes "a\+b".
  std::u16string o;
  for (char16_t u : pco_Text->o_GetText())
  {
    if (sb_IsSpecial(u))
      o += u'\\';
    o += u;
  }
  *pco_Text = o;
}

const char16_t* CT_RX::sqcuz_GetMessage(et_Error eo_Error)
{
  return eo_Error < sn_Messages ? sqcuz_Messages[eo_Error] : nullptr;
}
