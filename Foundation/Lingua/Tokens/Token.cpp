/*
 * Holds a piece of text with its type, an optional class name and its start and end positions, and
 * compares tokens. The positions live in a union: either two indexes with the source that can
 * build them, or the finished objects, with m_b_Pending telling which. v_SetIndexes stores the
 * cheap form and v_MakeIndexedPositions turns it into objects. The token owns those objects, and
 * start and end may be one and the same, so the methods that delete, give or take a position check
 * for that. Predefined tokens compare by class name and user type.
 */
#include "Foundation/Lingua/Tokens/Token.h"

#include "Foundation/Lingua/Tokens/TokenClass.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Text/CharProperties.h"

QLX_DEFINE_TYPE_ROOT(CT_Token)
QLX_DEFINE_TYPE(CT_PredefinedToken, CT_Token)
QLX_DEFINE_CLASS_POOL(CT_Token, 128)

// A segment's tokens are counted in the hundred thousands: a token is one
// block of 64 bytes of its class pool (the text's block aside).
static_assert(sizeof(CT_Token) <= 56, "a token outgrew its 56 bytes");
QLX_DEFINE_CLASS_POOL(CT_PredefinedToken, 64)

CT_Token::CT_Token(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into)
  : m_uo_Positions{st_Made{pco_From, pco_Into}}
{
  // A null string leaves the text empty. The positions now belong to the token, and both pointers
  // may name one object.
  if (pcco_String)
    m_o_String = *pcco_String;
}

CT_Token::CT_Token(CT_Type* pco_Type)
{
  // The type keeps hold of this object, so a prototype has to outlive its use; sv_Init makes it a
  // static for that reason.
  pco_Type->v_SetPrototype(this);
}

CT_Token::~CT_Token()
{
  v_DropPositions();
  delete m_pco_Class;
}

void CT_Token::v_DeletePositions()
{
  // The flag decides which union member may be read. Pending indexes own no objects, just a use of
  // their source, which is given back here.
  if (m_b_Pending)
  {
    if (const CT_TokenPositionSource* pcco_Source = m_uo_Positions.so_Pending.pcco_Source)
      pcco_Source->v_Release();
    m_b_Pending = false;
  }
  else
  {
    const st_Made so = m_uo_Positions.so_Made;
    // One object serving as both ends is deleted once.
    if (so.pco_Into != so.pco_From)
      delete so.pco_Into;
    delete so.pco_From;
  }
  // Null pointers make a second call harmless, since deleting null does nothing.
  m_uo_Positions.so_Made = st_Made{nullptr, nullptr};
}

void CT_Token::v_SetIndexes(uint32_t n_From, uint32_t n_Into, const CT_TokenPositionSource* pcco_Source)
{
  v_DropPositions();
  // The use keeps the source available until the positions are built or dropped;
  // v_MakeIndexedPositions and v_DeletePositions each give it back.
  if (pcco_Source != nullptr)
    pcco_Source->v_AddUse();
  m_uo_Positions.so_Pending = st_Pending{n_From, n_Into, pcco_Source};
  m_b_Pending = true;
}

void CT_Token::v_MakeIndexedPositions() const
{
  // Works on a copy, because writing so_Made below overwrites the same storage. The indexes must
  // still be pending when this runs.
  const st_Pending so = m_uo_Positions.so_Pending;
  // Allocation failure leaves a null position, as a stream's would.
  const auto pco_Make = [&so](uint32_t n_Index) -> CT_TokenStreamPosition* {
    if (so.pcco_Source != nullptr)
      return so.pcco_Source->vpco_Make(n_Index);
    return new CT_StringTokenStreamPosition(n_Index);
  };
  CT_TokenStreamPosition* pco_From = pco_Make(so.n_From);
  // Equal indexes share one object, the case the other position methods test for.
  CT_TokenStreamPosition* pco_Into = so.n_Into == so.n_From ? pco_From : pco_Make(so.n_Into);
  // The source is let go after both positions exist, as making them still needs it.
  if (so.pcco_Source != nullptr)
    so.pcco_Source->v_Release();
  m_uo_Positions.so_Made = st_Made{pco_From, pco_Into};
  m_b_Pending = false;
}

void CT_Token::v_Reuse(std::u16string_view o_Text)
{
  // The token has no positions after this; the caller has to set new ones.
  v_DropPositions();
  // In place when the token alone holds a block that fits.
  m_o_String.v_Assign(o_Text);
  m_n_Type = es_Undefined;
  m_n_UserType = 0;
  m_n_Classification = es_NotClassified;
  m_n_Tokenization = es_NotSet;
  delete m_pco_Class;
  m_pco_Class = nullptr;
}

void CT_Token::sv_Init()
{
  static CT_Token so_Prototype(&sco_Type);
}

// Class name and user type do not count here, so tokens that differ in those alone are equal for
// CT_Token.
bool CT_Token::b_SameTypeAndText(const CT_Token* pcco_Other) const
{
  return pcco_Other && vpcco_GetType() == pcco_Other->vpcco_GetType() && m_n_Type == pcco_Other->m_n_Type &&
         vpcco_GetString()->vi_Compare(*pcco_Other->vpcco_GetString(), 0, -1, 0) == 0;
}

bool CT_Token::vb_IsEqual(const CT_Token* pcco_Other) const
{
  return b_SameTypeAndText(pcco_Other);
}

void CT_Token::v_SetString(const CT_UString* pcco_String)
{
  if (pcco_String)
    m_o_String = *pcco_String;
  else
    m_o_String.vv_Clear();
}

void CT_Token::v_SetClass(const char16_t* qcuz_Class)
{
  // Null and empty both remove the class name, after which qcuz_GetClass answers with the built-in
  // name for the token's type.
  if (!qcuz_Class || !*qcuz_Class)
  {
    delete m_pco_Class;
    m_pco_Class = nullptr;
    return;
  }
  if (!m_pco_Class)
    m_pco_Class = new CT_UString(qcuz_Class);
  else
    *m_pco_Class = qcuz_Class;
}

void CT_Token::v_SetClass(const CT_UString* pcco_Class)
{
  // The cast picks the other overload; a bare nullptr would fit both.
  if (!pcco_Class || pcco_Class->vb_IsEmpty())
    v_SetClass(static_cast<const char16_t*>(nullptr));
  else if (!m_pco_Class)
    m_pco_Class = new CT_UString(*pcco_Class);
  else
    *m_pco_Class = *pcco_Class;
}

const char16_t* CT_Token::qcuz_GetClass() const
{
  if (m_pco_Class)
    return m_pco_Class->qcuz_GetString();
  return CT_TokenClass::sqcuz_BuiltinGetTransmemName(eo_GetType());
}

CT_TokenStreamPosition* CT_Token::pco_GiveFrom()
{
  // Pending indexes have to become objects before one can be handed out. The caller owns the
  // result.
  v_MakePositions();
  const st_Made so = m_uo_Positions.so_Made;
  // If one object served as both ends, both pointers are cleared, or the destructor would delete
  // what the caller now owns. A later pco_GiveInto then returns null.
  m_uo_Positions.so_Made = st_Made{nullptr, so.pco_Into == so.pco_From ? nullptr : so.pco_Into};
  return so.pco_From;
}

CT_TokenStreamPosition* CT_Token::pco_GiveInto()
{
  v_MakePositions();
  const st_Made so = m_uo_Positions.so_Made;
  m_uo_Positions.so_Made = st_Made{so.pco_From == so.pco_Into ? nullptr : so.pco_From, nullptr};
  return so.pco_Into;
}

void CT_Token::v_TakeFrom(CT_TokenStreamPosition* pco_From)
{
  // Builds pending positions first, so that the end position survives the change of the start.
  v_MakePositions();
  const st_Made so = m_uo_Positions.so_Made;
  // The old start is deleted unless it is also the end or is the very object being passed in.
  if (so.pco_From != so.pco_Into && so.pco_From != pco_From)
    delete so.pco_From;
  m_uo_Positions.so_Made = st_Made{pco_From, so.pco_Into};
}

void CT_Token::v_TakeInto(CT_TokenStreamPosition* pco_Into)
{
  v_MakePositions();
  const st_Made so = m_uo_Positions.so_Made;
  if (so.pco_Into != so.pco_From && so.pco_Into != pco_Into)
    delete so.pco_Into;
  m_uo_Positions.so_Made = st_Made{so.pco_From, pco_Into};
}

bool CT_Token::b_IsCapitalized() const
{
  const CT_UString* pcco_String = vpcco_GetString();
  return pcco_String && !pcco_String->vb_IsEmpty() && CT_CharProperties::sb_IsUpper((*pcco_String)[0]);
}

CT_PredefinedToken::CT_PredefinedToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From,
                                       CT_TokenStreamPosition* pco_Into)
  : CT_Token(pcco_String, pco_From, pco_Into)
{
  v_SetType(es_Predefined);
}

CT_PredefinedToken::CT_PredefinedToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From,
                                       CT_TokenStreamPosition* pco_Into, const CT_UString* pcco_Class,
                                       unsigned n_UserType)
  : CT_Token(pcco_String, pco_From, pco_Into)
{
  v_SetType(es_Predefined);
  v_SetClass(pcco_Class);
  v_SetUserType(n_UserType);
}

CT_PredefinedToken::CT_PredefinedToken(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_PredefinedToken::~CT_PredefinedToken() = default;

void CT_PredefinedToken::sv_Init()
{
  static CT_PredefinedToken so_Prototype(&sco_Type);
}

bool CT_PredefinedToken::vb_IsSimilar(const CT_Token* pcco_Other) const
{
  if (!pcco_Other || vpcco_GetType() != pcco_Other->vpcco_GetType() || n_GetUserType() != pcco_Other->n_GetUserType())
    return false;
  // The text plays no part: two predefined tokens with different texts are similar when class name
  // and user type agree.
  const char16_t* qcuz_Mine = qcuz_GetClass();
  const char16_t* qcuz_Theirs = pcco_Other->qcuz_GetClass();
  // The same pointer settles it at once, and so do two nulls; past the next check both names can
  // be read.
  if (qcuz_Mine == qcuz_Theirs)
    return true;
  if (!qcuz_Mine || !qcuz_Theirs)
    return false;
  return std::u16string_view(qcuz_Mine) == std::u16string_view(qcuz_Theirs);
}

bool CT_PredefinedToken::vb_IsEqual(const CT_Token* pcco_Other) const
{
  // vb_IsSimilar comes first because it also turns away a null token before its text is read.
  return vb_IsSimilar(pcco_Other) && vpcco_GetString()->vi_Compare(*pcco_Other->vpcco_GetString(), 0, -1, 0) == 0;
}
