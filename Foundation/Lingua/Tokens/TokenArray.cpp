/*
 * Keeps a segment's tokens in one of two stores: a vector of owned pointers, or a CT_CompactTokens
 * once v_StartCompact has run on an empty array. The methods that put in, take out or read a token
 * branch on m_po_Compact, while counting surface forms, joining texts and melting go through
 * n_GetCount and pcco_GetAt and so work on either store. Emptying the array drops the compact
 * store, which makes it a plain vector until the next v_StartCompact. The surface text lies beside
 * the tokens and follows changes to them only when v_Update is called.
 */
#include "Foundation/Lingua/Tokens/TokenArray.h"

#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/CompactTokens.h"
#include "Foundation/Lingua/Tokens/Token.h"

#include <unordered_set>

CT_TokenArray::CT_TokenArray(char16_t u_Separator) : m_u_Separator(u_Separator) {}

CT_TokenArray::~CT_TokenArray()
{
  v_DeleteAll();
}

void CT_TokenArray::v_DeleteAll()
{
  m_po_Compact.reset();
  for (auto it = m_apco_Tokens.rbegin(); it != m_apco_Tokens.rend(); ++it)
    delete *it;
  m_apco_Tokens.clear();
}

void CT_TokenArray::v_Set(char16_t u_Separator)
{
  v_DeleteAll();
  m_o_String.vv_Clear();
  m_u_Separator = u_Separator;
}

void CT_TokenArray::v_SetKeepingTokens(char16_t u_Separator, std::vector<CT_Token*>* papco_Spare, size_t n_MaxSpare)
{
  m_po_Compact.reset();
  const CT_Type* pcco_Plain = CT_Token::spcco_GetType();
  // The walk goes from last to first, so a caller that takes these tokens from the back of the
  // spare list gets them in text order again. Tokens of the compact store went with the reset
  // above and do not reach the list.
  for (auto it = m_apco_Tokens.rbegin(); it != m_apco_Tokens.rend(); ++it)
  {
    if (*it && (*it)->vpcco_GetType() == pcco_Plain && papco_Spare->size() < n_MaxSpare)
      papco_Spare->push_back(*it);
    else
      delete *it;
  }
  m_apco_Tokens.clear();
  m_u_Separator = u_Separator;
}

void CT_TokenArray::v_StartCompact(uint32_t n_Base, const CT_TokenPositionSource* pcco_Source)
{
  // An array that already holds tokens stays as it is, since nothing here moves tokens from the
  // vector into the compact store.
  if (n_GetCount() == 0)
    m_po_Compact = std::make_unique<CT_CompactTokens>(m_o_String, n_Base, pcco_Source);
}

unsigned CT_TokenArray::n_CompactCount() const
{
  return m_po_Compact->n_Count();
}

const CT_Token* CT_TokenArray::pcco_CompactAt(unsigned n_Position) const
{
  return m_po_Compact->pco_At(n_Position);
}

void CT_TokenArray::v_TakeCompact(CT_Token* pco_Token)
{
  m_po_Compact->v_Insert(pco_Token, m_po_Compact->n_Count() + 1);
}

void CT_TokenArray::v_TakeAt(CT_Token* pco_Token, unsigned n_Position)
{
  if (m_po_Compact)
  {
    m_po_Compact->v_Insert(pco_Token, n_Position);
    return;
  }
  // Position 1 inserts before the first token and count + 1 appends. On any other position the
  // token is not taken and still belongs to the caller.
  if (n_Position == 0 || n_Position > m_apco_Tokens.size() + 1)
    return;
  m_apco_Tokens.insert(m_apco_Tokens.begin() + (n_Position - 1), pco_Token);
}

CT_Token* CT_TokenArray::pco_GiveAt(unsigned n_Position)
{
  if (m_po_Compact)
    return m_po_Compact->pco_Remove(n_Position);
  // Position 0 gives null as well, because 0 - 1 wraps to the largest unsigned value. The erase
  // below therefore runs only for a slot that exists.
  CT_Token* pco_Token = const_cast<CT_Token*>(pcco_GetAt(n_Position));
  if (pco_Token)
    m_apco_Tokens.erase(m_apco_Tokens.begin() + (n_Position - 1));
  return pco_Token;
}

void CT_TokenArray::v_RemoveAt(unsigned n_Position)
{
  delete pco_GiveAt(n_Position);
}

unsigned CT_TokenArray::n_SurfaceForms() const
{
  unsigned n_Forms = 0;
  // A word, an aggregate of three words and another word give 1 + 3 + 1 = 5. An empty slot counts
  // 1.
  for (unsigned n = 1; n <= n_GetCount(); ++n)
  {
    const CT_Token* pcco_Token = pcco_GetAt(n);
    const void* pv_Aggregate = pcco_Token ? pcco_Token->vpv_IsKindOf(CT_AggregateToken::spcco_GetType()) : nullptr;
    n_Forms += pv_Aggregate ? static_cast<const CT_AggregateToken*>(pv_Aggregate)->n_SurfaceForms() : 1;
  }
  return n_Forms;
}

namespace
{
// Adds the array's tokens (and the arrays of its aggregates) to the seen
// set; false at the first fault.
bool sb_Check(const CT_TokenArray& o_Array, std::unordered_set<const void*>* po_Seen);

// One token of an array (held as an object): sb_Check's test.
bool sb_CheckToken(const CT_Token* pcco_Token, std::unordered_set<const void*>* po_Seen)
{
  // The insert comes last in the test and fails when the pointer was seen before, which is how a
  // token held twice is found.
  if (!pcco_Token || pcco_Token->eo_GetType() > CT_Token::es_UserDefined || !po_Seen->insert(pcco_Token).second)
    return false;
  // An aggregate is known by its token part and by its array part.
  const void* pv_Aggregate = pcco_Token->vpv_IsKindOf(CT_AggregateToken::spcco_GetType());
  if (!pv_Aggregate)
    return true;
  const CT_TokenArray* pcco_Array = static_cast<const CT_AggregateToken*>(pv_Aggregate);
  // The array is recorded before its tokens are visited, so a nesting that leads back to it stops
  // at the failed insert instead of recursing for ever.
  return po_Seen->insert(pcco_Array).second && sb_Check(*pcco_Array, po_Seen);
}

bool sb_Check(const CT_TokenArray& o_Array, std::unordered_set<const void*>* po_Seen)
{
  for (unsigned n = 1; n <= o_Array.n_GetCount(); ++n)
    if (!sb_CheckToken(o_Array.pcco_GetAt(n), po_Seen))
      return false;
  return true;
}
}  // namespace

bool CT_TokenArray::b_IsValid() const
{
  // The set starts with this array, so an aggregate further down whose array part is this one
  // counts as a repeat.
  std::unordered_set<const void*> o_Seen{this};
  // A compact array's entries are no objects: only their types are checked.
  if (m_po_Compact)
    return m_po_Compact->b_Check([&](const CT_Token* pcco) { return sb_CheckToken(pcco, &o_Seen); },
                                 [](unsigned n_Type) { return n_Type <= CT_Token::es_UserDefined; });
  return sb_Check(*this, &o_Seen);
}

void CT_TokenArray::v_Update()
{
  m_o_String.vv_Clear();
  for (unsigned n = 1; n <= n_GetCount(); ++n)
  {
    const CT_Token* pcco_Token = pcco_GetAt(n);
    if (!pcco_Token)
      continue;
    if (n > 1 && m_u_Separator != 0)
      m_o_String.v_Append(m_u_Separator);
    m_o_String.vv_Append(*pcco_Token->vpcco_GetString());
  }
}

namespace
{
// May these two tokens be melted (b_Melt)?
bool sb_Meltable(const CT_Token* pcco_First, const CT_Token* pcco_Second)
{
  if (!pcco_First || !pcco_Second)
    return false;
  const CT_Type* pcco_Predefined = CT_PredefinedToken::spcco_GetType();
  if (pcco_First->vpv_IsA(pcco_Predefined) || pcco_Second->vpv_IsA(pcco_Predefined))
    return false;
  // The type field is tested besides the run-time type, because v_SetType can give a plain token
  // either of these types.
  for (const CT_Token* pcco : {pcco_First, pcco_Second})
    if (pcco->eo_GetType() == CT_Token::es_Predefined || pcco->eo_GetType() == CT_Token::es_UserDefined)
      return false;
  return true;
}
}  // namespace

bool CT_TokenArray::b_Melt(unsigned n_Position)
{
  if (n_Position == 0 || n_Position >= n_GetCount())
    return false;
  // Both made at once (in a compact array neighbours never share a slot).
  CT_Token* pco_First = const_cast<CT_Token*>(pcco_GetAt(n_Position));
  CT_Token* pco_Second = const_cast<CT_Token*>(pcco_GetAt(n_Position + 1));
  if (!sb_Meltable(pco_First, pco_Second))
    return false;

  CT_UString o_Text(*pco_First->vpcco_GetString());
  if (m_u_Separator != 0)
    o_Text.v_Append(m_u_Separator);
  o_Text.vv_Append(*pco_Second->vpcco_GetString());
  auto* pco_Melted = new CT_Token(&o_Text, nullptr, nullptr);
  // Offsets not made yet stay offsets (made alike when asked for), so that
  // a compact array can hold the melted token as an entry too.
  uint32_t n_From = 0, n_FirstInto = 0, n_SecondFrom = 0, n_Into = 0;
  const CT_TokenPositionSource* pcco_FirstSource = nullptr;
  const CT_TokenPositionSource* pcco_SecondSource = nullptr;
  // Offsets 10 to 14 and 15 to 19 melt into 10 to 19. Both tokens must still be unmade and share
  // one source, as a token holds just one. Equal outer offsets take the other branch, since
  // v_SetIndexes would make one object serve as both ends.
  if (pco_First->b_GetIndexes(&n_From, &n_FirstInto, &pcco_FirstSource) &&
      pco_Second->b_GetIndexes(&n_SecondFrom, &n_Into, &pcco_SecondSource) && pcco_FirstSource == pcco_SecondSource &&
      n_From != n_Into)
    pco_Melted->v_SetIndexes(n_From, n_Into, pcco_FirstSource);
  else
  {
    // Giving the positions away first keeps them alive when the two old tokens are deleted below.
    pco_Melted->v_TakeFrom(pco_First->pco_GiveFrom());
    pco_Melted->v_TakeInto(pco_Second->pco_GiveInto());
  }
  // The type has to be set before the class number, because v_SetType resets that number to 0.
  pco_Melted->v_SetType(pco_First->eo_GetType());
  pco_Melted->v_SetUserType(pco_First->n_GetUserType());
  pco_Melted->v_SetClassificationMethod(pco_First->eo_GetClassificationMethod());
  pco_Melted->v_SetTokenizationMethod(pco_First->eo_GetTokenizationMethod());
  // The name is copied while the first token still exists. A first token without its own class
  // name passes on the exchange name of its built-in type, which the melted token then holds as
  // its own.
  pco_Melted->v_SetClass(pco_First->qcuz_GetClass());

  if (m_po_Compact)
  {
    // The later position goes first, so that n_Position still names the first token. The two old
    // pointers are not used from here on, as a removal may end their validity.
    v_RemoveAt(n_Position + 1);
    v_RemoveAt(n_Position);
    v_TakeAt(pco_Melted, n_Position);
    return true;
  }
  delete pco_First;
  // Position n lies at index n - 1, so index n_Position is the second token. Melting at 2
  // overwrites index 1 and erases index 2.
  m_apco_Tokens[n_Position - 1] = pco_Melted;
  m_apco_Tokens.erase(m_apco_Tokens.begin() + n_Position);
  delete pco_Second;
  return true;
}
