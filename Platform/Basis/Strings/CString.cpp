/*
 * Implements the 8-bit string as a block of bytes plus the code page that labels them.
 * Constructors store the page first and then fill the empty block, because v_Set reads that page
 * back through vo_GetView to know what to convert into. Insertions and replacements end in
 * vv_Splice, which passes them on to m_o_Data.
 */
#include "Platform/Basis/Strings/String.h"

QLX_DEFINE_TYPE(CT_CString, CT_String)

CT_CString::CT_CString(const char* qcc_Text, size_t n_Length, uint32_t n_CodePage) : m_n_CodePage(n_CodePage)
{
  v_Set(qcc_Text, n_Length, si_OwnCodePage);
}

CT_CString::CT_CString(std::string_view o_Text, uint32_t n_CodePage) : m_n_CodePage(n_CodePage)
{
  // Appending to the empty block takes the view's size literally, whereas v_Set runs its length
  // through sn_TextLength.
  v_Append(o_Text);
}

CT_CString::CT_CString(const char16_t* qcu_Text, size_t n_Length, uint32_t n_CodePage) : m_n_CodePage(n_CodePage)
{
  v_Set(qcu_Text, n_Length);
}

CT_CString::CT_CString(std::u16string_view o_Text, uint32_t n_CodePage) : m_n_CodePage(n_CodePage)
{
  v_Set(o_Text.data(), o_Text.size());
}

CT_CString::CT_CString(const CT_UString& o_Text, uint32_t n_CodePage) : m_n_CodePage(n_CodePage)
{
  v_Set(&o_Text);
}

CT_CString::~CT_CString() = default;

CT_CString& CT_CString::operator=(const char* qccz_Text)
{
  v_Set(qccz_Text, sn_ToEnd, si_OwnCodePage);
  return *this;
}

CT_CString& CT_CString::operator=(std::string_view o_Text)
{
  v_Set(o_Text.data(), o_Text.size(), si_OwnCodePage);
  return *this;
}

CT_CString& CT_CString::operator=(std::u16string_view o_Text)
{
  v_Set(o_Text.data(), o_Text.size());
  return *this;
}

CT_CString& CT_CString::operator=(const CT_UString& o_Text)
{
  v_Set(&o_Text);
  return *this;
}

void CT_CString::v_SetAt(size_t n_Index, char c)
{
  if (n_Index >= m_o_Data.n_GetLength())
    return;
  // Asking for the writable block unshares the text first, so copies that share it keep the old
  // byte; on null nothing is written.
  if (char* p = m_o_Data.p_GetWritable())
    p[n_Index] = c;
}

void CT_CString::vv_Init(const char16_t* qcu_Text, unsigned n_Length)
{
  v_Set(qcu_Text, n_Length);
}

void CT_CString::v_Insert(size_t n_Position, std::string_view o_Bytes)
{
  // vv_Splice needs a start within the text, so position 9 in "abc" becomes 3 and the bytes are
  // appended.
  vv_Splice(std::min(n_Position, m_o_Data.n_GetLength()), 0, o_Bytes.data(), o_Bytes.size(), 1);
}

st_TextView CT_CString::vo_GetView() const
{
  st_TextView o;
  o.pv_Units = m_o_Data.p_Get();
  o.n_Length = m_o_Data.n_GetLength();
  o.n_CodePage = m_n_CodePage;
  o.b_Wide = false;
  return o;
}

void CT_CString::vv_Splice(size_t n_Start, size_t n_Remove, const void* pv_Units, size_t n_Count, size_t n_Repeat)
{
  m_o_Data.b_Splice(n_Start, n_Remove, static_cast<const char*>(pv_Units), n_Count, n_Repeat);
}
