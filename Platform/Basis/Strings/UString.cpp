/*
 * Builds, assigns and edits UTF-16 strings. Constructors and assignments hand their source to
 * v_Set or v_Append, while v_SetAt, vo_GetView and vv_Splice work on m_o_Data directly, and
 * v_Insert goes through vv_Splice.
 */
#include "Platform/Basis/Strings/String.h"

QLX_DEFINE_TYPE(CT_UString, CT_String)

CT_UString::CT_UString(const char16_t* qcu_Text, size_t n_Length)
{
  v_Set(qcu_Text, n_Length);
}

CT_UString::CT_UString(std::u16string_view o_Text)
{
  v_Append(o_Text);
}

CT_UString::CT_UString(const char* qcc_Text, size_t n_Length, uint32_t n_CodePage)
{
  v_Set(qcc_Text, n_Length, static_cast<int>(n_CodePage));
}

CT_UString::CT_UString(std::string_view o_Text, uint32_t n_CodePage)
{
  v_Set(o_Text.data(), o_Text.size(), static_cast<int>(n_CodePage));
}

CT_UString::CT_UString(const CT_CString& o_Text)
{
  v_Set(&o_Text);
}

CT_UString::~CT_UString() = default;

CT_UString& CT_UString::operator=(const char16_t* qcuz_Text)
{
  v_Set(qcuz_Text);
  return *this;
}

CT_UString& CT_UString::operator=(std::u16string_view o_Text)
{
  v_Set(o_Text.data(), o_Text.size());
  return *this;
}

CT_UString& CT_UString::operator=(const CT_CString& o_Text)
{
  v_Set(&o_Text);
  return *this;
}

void CT_UString::v_SetAt(size_t n_Index, char16_t u)
{
  // An index equal to the length is refused too, so this can neither lengthen the text nor write
  // behind its last unit.
  if (n_Index >= m_o_Data.n_GetLength())
    return;
  if (char16_t* p = m_o_Data.p_GetWritable())
    p[n_Index] = u;
}

void CT_UString::v_Insert(size_t n_Position, std::u16string_view o_Text)
{
  // A position past the end is clamped: 9 in a text of 4 units inserts at 4, which appends.
  vv_Splice(std::min(n_Position, m_o_Data.n_GetLength()), 0, o_Text.data(), o_Text.size(), 1);
}

st_TextView CT_UString::vo_GetView() const
{
  st_TextView o;
  o.pv_Units = m_o_Data.p_Get();
  o.n_Length = m_o_Data.n_GetLength();
  o.b_Wide = true;
  return o;
}

void CT_UString::vv_Splice(size_t n_Start, size_t n_Remove, const void* pv_Units, size_t n_Count, size_t n_Repeat)
{
  // The cast requires pv_Units to point to char16_t units.
  m_o_Data.b_Splice(n_Start, n_Remove, static_cast<const char16_t*>(pv_Units), n_Count, n_Repeat);
}
