/*
 * Gives the stream interface default answers that decline each optional shortcut, and implements
 * streaming for a string held as a copy. The string stream runs on one cursor, m_n_Next: reading
 * moves it by one, and taking the rest moves it to m_n_Length after saving its old value in
 * m_n_Taken. Positions made from an offset add it to m_n_Taken, so the take has to come first.
 */
#include "Foundation/Lingua/Tokens/TokenStream.h"

QLX_DEFINE_TYPE_ROOT(CT_TokenStreamPosition)
QLX_DEFINE_CLASS_POOL(CT_StringTokenStreamPosition, 128)

CT_TokenStreamPosition::~CT_TokenStreamPosition() = default;

CT_TokenStreamPosition::CT_TokenStreamPosition(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

void CT_TokenStreamPosition::sv_Init()
{
  // Built once, on the first call; the constructor enters it in the type record.
  static CT_TokenStreamPosition so_Prototype(&sco_Type);
}

CT_TokenStream::~CT_TokenStream() = default;

bool CT_TokenStream::vb_TakePlainText(std::u16string_view*)
{
  return false;
}

CT_TokenStreamPosition* CT_TokenStream::vpco_MakePosition(unsigned)
{
  return nullptr;
}

bool CT_TokenStream::vb_PositionsAreIndexes(unsigned*) const
{
  return false;
}

const CT_TokenPositionSource* CT_TokenStream::vpcco_SharePositions()
{
  return nullptr;
}

const CT_UString* CT_TokenStream::vpcco_PlainString() const
{
  return nullptr;
}

CT_TokenPositionSource::~CT_TokenPositionSource() = default;

CT_StringTokenStreamPosition::~CT_StringTokenStreamPosition() = default;

CT_StringTokenStream::~CT_StringTokenStream() = default;

void CT_StringTokenStream::v_Set(const CT_UString* pcco_String)
{
  if (pcco_String)
    m_o_String = *pcco_String;
  else
    m_o_String.vv_Clear();
  m_n_Length = static_cast<uint32_t>(m_o_String.vn_GetLength());
  m_n_Next = 0;
}

CT_TokenStreamPosition* CT_StringTokenStream::vpco_GetNext(char16_t* pu_Char, CT_Token** ppco_Token)
{
  if (m_n_Next == sn_NoString || m_n_Next >= m_n_Length)
    return nullptr;
  CT_StringTokenStreamPosition* pco_Position = new CT_StringTokenStreamPosition(m_n_Next);
  if (!pco_Position)
    return nullptr;
  *pu_Char = m_o_String[m_n_Next];
  *ppco_Token = nullptr;
  ++m_n_Next;
  return pco_Position;
}

bool CT_StringTokenStream::vb_TakePlainText(std::u16string_view* po_Text)
{
  // With nothing left the call still succeeds: the view is empty and m_n_Taken keeps its value.
  if (m_n_Next == sn_NoString || m_n_Next >= m_n_Length)
  {
    *po_Text = std::u16string_view();
    return true;
  }
  *po_Text = m_o_String.o_GetText().substr(m_n_Next);
  // Saved before the cursor moves: after two reads of "abcd" the view is "cd", m_n_Taken is 2 and
  // offset 1 means index 3.
  m_n_Taken = m_n_Next;
  m_n_Next = m_n_Length;
  return true;
}

const CT_UString* CT_StringTokenStream::vpcco_PlainString() const
{
  // A take that began past the first character covers only part of the string, so the whole cannot
  // stand for it.
  return m_n_Taken == 0 && m_n_Length > 0 && m_n_Next == m_n_Length ? &m_o_String : nullptr;
}

CT_TokenStreamPosition* CT_StringTokenStream::vpco_MakePosition(unsigned n_Offset)
{
  return new CT_StringTokenStreamPosition(m_n_Taken + n_Offset);
}

bool CT_StringTokenStream::vb_PositionsAreIndexes(unsigned* pn_Base) const
{
  *pn_Base = m_n_Taken;
  return true;
}
