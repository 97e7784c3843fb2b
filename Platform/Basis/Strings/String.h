// The foundation's strings: CT_String (abstract), CT_CString (8-bit text in a
// code page) and CT_UString (UTF-16).
//
// Text: a string holds code units (bytes in a CT_CString, UTF-16 units in a
// CT_UString), always followed by a 0 unit, so qccz_GetString() and
// qcuz_GetString() are valid C strings. A 0 unit inside the text is allowed;
// lengths and positions count code units, positions from 0. Sizes count
// bytes with the terminator: vn_GetSize() == (length + 1) * unit size.
//
// Lengths: a length of sn_ToEnd (SIZE_MAX, which is what -1 converts to)
// means "up to the terminator" for a raw text and "to the end" for a range.
// Any length of 2^31 or more means the same, so an unsigned -1 works too;
// no string is longer than sn_MaxLength units. Positions past the end are
// clamped to the end; lengths past the end to the end.
//
// Cost: copies share the text (copy-on-write): a copy is one pointer and an
// atomic increment; the first write to a shared text copies it (O(length)).
// Capacity grows in steps of 32 units and at least by half its size, so
// appends are amortised O(1). Every other operation is linear in the text.
//
// Code pages: a CT_CString carries the code page of its bytes (CodePage.h; 0
// is the system ANSI page, resolved at each conversion, so a change of the
// system page applies to code-page-0 strings at once). Text crossing between
// the widths is converted through the 8-bit side's page: assigning a
// CT_UString to a CT_CString converts with the CT_CString's page, and the
// other way round. Copying a CT_CString copies its page; v_SetCodePage only
// relabels the bytes. Text put into a CT_CString (set, append, replace) is
// converted into its page when it comes from another page; compare, find,
// match and strip look at two 8-bit texts byte for byte whatever their
// pages, and at mixed pairs in UTF-16.
//
// Threads: a string may be copied to another thread freely (the use count
// is atomic); one string object is used by one thread at a time. Reading
// through shared copies on many threads is safe.
//
// Failure: operations never throw. A text that would exceed sn_MaxLength or
// a failed allocation sets error 8 and leaves the string unchanged; an
// unsupported code page sets error 87 and leaves it unchanged (CodePage.h).
//
// Polymorphism: callers pass `const CT_String*` and test the class with
// vpv_IsA(CT_UString::spcco_GetType()). Every operation of CT_String works
// on any pair of string classes. System classes derive from CT_UString.
//
// Behaviour of compare, match, strip and number formatting: docs/strings.md.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Strings/StringDataInt.h"
#include "Platform/Basis/Text/Format.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class CT_CString;
class CT_UString;

// A read-only look at a string's units, valid until the string changes.
struct st_TextView
{
  const void* pv_Units = nullptr;  // n_Length units and a 0 unit
  size_t n_Length = 0;             // code units
  uint32_t n_CodePage = 0;         // the page of 8-bit units
  bool b_Wide = false;             // UTF-16 units, else bytes

  std::string_view o_Bytes() const { return {static_cast<const char*>(pv_Units), b_Wide ? 0 : n_Length}; }
  std::u16string_view o_Wide() const { return {static_cast<const char16_t*>(pv_Units), b_Wide ? n_Length : 0}; }
  // The unit at n_Index (a byte as 0..255); 0 past the end.
  unsigned n_GetUnit(size_t n_Index) const
  {
    if (n_Index >= n_Length)
      return 0;
    return b_Wide ? static_cast<const char16_t*>(pv_Units)[n_Index]
                  : static_cast<const unsigned char*>(pv_Units)[n_Index];
  }
};

class QLX_BASIS_API CT_String
{
  QLX_TYPE_ROOT(CT_String)
public:
  static constexpr size_t sn_ToEnd = SIZE_MAX;
  static constexpr size_t sn_MaxLength = CT_StringData<char>::sn_MaxLength;
  // vi_Compare flag: compare through CT_CharMappings::su_ToLower.
  static constexpr unsigned sn_IgnoreCase = 1;
  // v_Set code-page argument: keep the receiving string's own page.
  static constexpr int si_OwnCodePage = -2;

  virtual ~CT_String();

  // ---- Reading
  virtual st_TextView vo_GetView() const = 0;
  virtual size_t vn_GetLength() const = 0;
  // Bytes with the terminator.
  virtual size_t vn_GetSize() const;
  virtual bool vb_IsEmpty() const { return vn_GetLength() == 0; }
  // The unit at n_Index; 0 past the end.
  virtual unsigned vn_GetAt(size_t n_Index) const { return vo_GetView().n_GetUnit(n_Index); }

  // Compares this string from i_Start over i_Length units (negative: to the
  // end) with o_Other from its first unit over the same count (negative: all
  // of it). <0, 0 or >0 by code unit, a proper prefix first. Flag
  // sn_IgnoreCase compares through su_ToLower. Mixed widths compare in UTF-16.
  virtual int vi_Compare(const CT_String& o_Other, int i_Start = 0, int i_Length = -1, unsigned n_Flags = 0) const;
  // Position of the first occurrence of o_Text at or after i_Start; -1 when
  // absent. An empty text is found at i_Start when that is within the string.
  virtual int vn_Find(const CT_String& o_Text, int i_Start = 0) const;
  // Wildcard match of the whole string: * any run, ? one unit, @ a run of
  // units outside printable ASCII (see docs/strings.md). Case-sensitive.
  virtual bool vb_Match(const CT_String& o_Pattern) const;

  // ---- Editing
  virtual void vv_Clear() = 0;
  virtual void vv_Append(const CT_String& o_Text) { vv_Replace(sn_ToEnd, 0, o_Text); }
  // Replaces n_Length units at n_Start by o_Text (converted to this width).
  virtual void vv_Replace(size_t n_Start, size_t n_Length, const CT_String& o_Text);
  // Replaces n_Length units at n_Start by n_Count copies of u_Char (in a
  // CT_CString, the character's bytes in its code page).
  virtual void vv_Replace(size_t n_Start, size_t n_Length, char16_t u_Char, size_t n_Count);
  virtual void vv_Remove(size_t n_Start, size_t n_Length);
  // Keeps the first n_Length units.
  virtual void vv_Truncate(size_t n_Length);
  // Removes blanks (space, tab, CR, LF, VT, FF) from both ends.
  virtual void vv_Strip();
  // Removes units of the set from both ends; a null set means blanks.
  virtual void vv_Strip(const CT_String* pcco_Set);

  void v_Insert(size_t n_Position, const CT_String& o_Text) { vv_Replace(n_Position, 0, o_Text); }
  void v_Insert(size_t n_Position, char16_t u_Char, size_t n_Count = 1) { vv_Replace(n_Position, 0, u_Char, n_Count); }

  // Sets the text to the first i_Length units of pcco_Text (negative: all);
  // null empties the string. i_CodePage names the page of a receiving
  // CT_CString: si_OwnCodePage keeps its page, a page >= 0 becomes its page;
  // the text is converted into that page unless it is already 8-bit text in it.
  void v_Set(const CT_String* pcco_Text, int i_Length = -1, int i_CodePage = si_OwnCodePage);
  // Sets the text to n_Length bytes (sn_ToEnd: to the terminator) in the
  // page i_CodePage (si_OwnCodePage: the receiver's own page, the system
  // ANSI page for a CT_UString). A CT_CString takes the bytes unchanged and
  // adopts a page >= 0; a CT_UString converts them. Null empties the string.
  void v_Set(const char* qcc_Text, size_t n_Length, int i_CodePage);
  // Sets the text to n_Length UTF-16 units (converted for a CT_CString).
  void v_Set(const char16_t* qcu_Text, size_t n_Length = sn_ToEnd);

  // Sets the text to the formatted arguments (Format.h). The output has this
  // string's width; a format of the other width is formatted in its own
  // width and converted. An 8-bit string lends its code page to %S and to
  // 8-bit arguments without one.
  template <class... A>
  void v_Format(const char* qccz_Format, const A&... args)
  {
    CT_ArgPack<A...> o_Args{args...};
    vv_FormatArgs(qccz_Format, o_Args);
  }
  template <class... A>
  void v_Format(const char16_t* qcuz_Format, const A&... args)
  {
    CT_ArgPack<A...> o_Args{args...};
    vv_FormatArgs(qcuz_Format, o_Args);
  }
  virtual void vv_FormatArgs(const char* qccz_Format, CT_ArgList o_Args);
  virtual void vv_FormatArgs(const char16_t* qcuz_Format, CT_ArgList o_Args);

protected:
  CT_String() = default;
  CT_String(const CT_String&) = default;
  CT_String& operator=(const CT_String&) = default;

  // The storage primitives every algorithm above is built on.
  // Replaces n_Remove units at n_Start (both within the text) by n_Repeat
  // copies of n_Count units of this string's width (may point into it).
  virtual void vv_Splice(size_t n_Start, size_t n_Remove, const void* pv_Units, size_t n_Count, size_t n_Repeat) = 0;
  // The units for writing in place, unshared; null with error 8 pending.
  virtual void* vpv_GetWritable() = 0;
  // A CT_CString takes the page; other classes ignore it.
  virtual void vv_AdoptCodePage(uint32_t n_CodePage) { (void)n_CodePage; }

  // Case mapping of whole strings writes through the primitives.
  friend class CT_CharMappings;

private:
  // Replaces n_Length units at n_Start (clamped) by o_Text, converted into
  // this width (an 8-bit receiver: into n_TargetPage). False on failure.
  bool b_ReplaceView(size_t n_Start, size_t n_Length, const st_TextView& o_Text, uint32_t n_TargetPage);
  void v_SetView(const st_TextView& o_Text, int i_CodePage);
};

class QLX_BASIS_API CT_CString : public CT_String
{
  QLX_TYPE(CT_CString)
public:
  CT_CString() noexcept = default;  // empty, code page 0
  CT_CString(const char* qcc_Text, size_t n_Length = sn_ToEnd, uint32_t n_CodePage = 0);
  CT_CString(std::string_view o_Text, uint32_t n_CodePage = 0);
  // Converted into n_CodePage.
  explicit CT_CString(const char16_t* qcu_Text, size_t n_Length = sn_ToEnd, uint32_t n_CodePage = 0);
  explicit CT_CString(std::u16string_view o_Text, uint32_t n_CodePage = 0);
  explicit CT_CString(const CT_UString& o_Text, uint32_t n_CodePage = 0);
  CT_CString(const CT_CString& o) noexcept = default;
  CT_CString(CT_CString&& o) noexcept = default;
  ~CT_CString() override;

  CT_CString& operator=(const CT_CString& o) noexcept = default;
  CT_CString& operator=(CT_CString&& o) noexcept = default;
  // The bytes, in this string's page.
  CT_CString& operator=(const char* qccz_Text);
  CT_CString& operator=(std::string_view o_Text);
  // Converted into this string's page.
  CT_CString& operator=(std::u16string_view o_Text);
  CT_CString& operator=(const CT_UString& o_Text);

  const char* qccz_GetString() const { return m_o_Data.p_Get(); }
  std::string_view o_GetText() const { return {m_o_Data.p_Get(), m_o_Data.n_GetLength()}; }
  operator std::string_view() const { return o_GetText(); }
  // The byte at n_Index; 0 past the end.
  char operator[](size_t n_Index) const { return n_Index < m_o_Data.n_GetLength() ? m_o_Data.p_Get()[n_Index] : '\0'; }
  // Sets the byte at n_Index; nothing past the end.
  void v_SetAt(size_t n_Index, char c);

  uint32_t n_GetCodePage() const { return m_n_CodePage; }
  // Relabels the bytes; nothing is converted.
  void v_SetCodePage(uint32_t n_CodePage) { m_n_CodePage = n_CodePage; }

  // Sets the text to n_Length UTF-16 units (0xFFFFFFFF: to the terminator)
  // converted into this string's page.
  virtual void vv_Init(const char16_t* qcu_Text, unsigned n_Length);

  using CT_String::v_Insert;
  void v_Append(std::string_view o_Bytes) { vv_Splice(m_o_Data.n_GetLength(), 0, o_Bytes.data(), o_Bytes.size(), 1); }
  void v_Append(char c) { vv_Splice(m_o_Data.n_GetLength(), 0, &c, 1, 1); }
  void v_Append(const CT_String& o_Text) { vv_Append(o_Text); }
  void v_Insert(size_t n_Position, std::string_view o_Bytes);

  st_TextView vo_GetView() const override;
  size_t vn_GetLength() const override { return m_o_Data.n_GetLength(); }
  void vv_Clear() override { m_o_Data.v_Clear(); }

  // Owners of the text (for tests and diagnostics).
  uint32_t n_GetUses() const { return m_o_Data.n_GetUses(); }

  friend bool operator==(const CT_CString& a, std::string_view b) { return a.o_GetText() == b; }

protected:
  void vv_Splice(size_t n_Start, size_t n_Remove, const void* pv_Units, size_t n_Count, size_t n_Repeat) override;
  void* vpv_GetWritable() override { return m_o_Data.p_GetWritable(); }
  void vv_AdoptCodePage(uint32_t n_CodePage) override { m_n_CodePage = n_CodePage; }

private:
  CT_StringData<char> m_o_Data;
  uint32_t m_n_CodePage = 0;
};

class QLX_BASIS_API CT_UString : public CT_String
{
  QLX_TYPE(CT_UString)
public:
  CT_UString() noexcept = default;
  CT_UString(const char16_t* qcu_Text, size_t n_Length = sn_ToEnd);
  CT_UString(std::u16string_view o_Text);
  // Converted from n_CodePage.
  explicit CT_UString(const char* qcc_Text, size_t n_Length = sn_ToEnd, uint32_t n_CodePage = 0);
  explicit CT_UString(std::string_view o_Text, uint32_t n_CodePage = 0);
  // Converted from the string's page.
  explicit CT_UString(const CT_CString& o_Text);
  CT_UString(const CT_UString& o) noexcept = default;
  CT_UString(CT_UString&& o) noexcept = default;
  ~CT_UString() override;

  CT_UString& operator=(const CT_UString& o) noexcept = default;
  CT_UString& operator=(CT_UString&& o) noexcept = default;
  CT_UString& operator=(const char16_t* qcuz_Text);
  CT_UString& operator=(std::u16string_view o_Text);
  // Converted from the string's page.
  CT_UString& operator=(const CT_CString& o_Text);

  const char16_t* qcuz_GetString() const { return m_o_Data.p_Get(); }
  std::u16string_view o_GetText() const { return {m_o_Data.p_Get(), m_o_Data.n_GetLength()}; }
  operator std::u16string_view() const { return o_GetText(); }
  // The unit at n_Index; 0 past the end.
  char16_t operator[](size_t n_Index) const
  {
    return n_Index < m_o_Data.n_GetLength() ? m_o_Data.p_Get()[n_Index] : u'\0';
  }
  // Sets the unit at n_Index; nothing past the end.
  void v_SetAt(size_t n_Index, char16_t u);

  using CT_String::v_Insert;
  void v_Append(std::u16string_view o_Text) { vv_Splice(m_o_Data.n_GetLength(), 0, o_Text.data(), o_Text.size(), 1); }
  void v_Append(char16_t u) { vv_Splice(m_o_Data.n_GetLength(), 0, &u, 1, 1); }
  void v_Append(const CT_String& o_Text) { vv_Append(o_Text); }
  // Replaces the whole text by the units (which may lie in this text): in
  // place, without the general splice, when this string alone holds a block
  // large enough (a text set again and again keeps its block).
  void v_Assign(std::u16string_view o_Text)
  {
    if (!m_o_Data.b_AssignInPlace(o_Text.data(), o_Text.size()))
      vv_Splice(0, m_o_Data.n_GetLength(), o_Text.data(), o_Text.size(), 1);
  }
  void v_Insert(size_t n_Position, std::u16string_view o_Text);

  st_TextView vo_GetView() const override;
  size_t vn_GetLength() const override { return m_o_Data.n_GetLength(); }
  void vv_Clear() override { m_o_Data.v_Clear(); }

  uint32_t n_GetUses() const { return m_o_Data.n_GetUses(); }

  friend bool operator==(const CT_UString& a, std::u16string_view b) { return a.o_GetText() == b; }

protected:
  void vv_Splice(size_t n_Start, size_t n_Remove, const void* pv_Units, size_t n_Count, size_t n_Repeat) override;
  void* vpv_GetWritable() override { return m_o_Data.p_GetWritable(); }

private:
  CT_StringData<char16_t> m_o_Data;
};

// Strings as formatting arguments (found by argument-dependent lookup). The
// text is referenced, not copied: the string must not change while the
// captured arguments are in use.
inline st_FormatArg so_ToFormatArg(const CT_CString& o)
{
  st_FormatArg o_Arg = so_MakeFormatArg(st_FormatArg::et_Text8);
  o_Arg.qccz_Text = o.qccz_GetString();
  o_Arg.n_CodePage = o.n_GetCodePage();
  return o_Arg;
}
inline st_FormatArg so_ToFormatArg(const CT_UString& o)
{
  return so_ToFormatArg(o.qcuz_GetString());
}
inline st_FormatArg so_ToFormatArg(const CT_String& o)
{
  const st_TextView o_View = o.vo_GetView();
  if (o_View.b_Wide)
    return so_ToFormatArg(static_cast<const char16_t*>(o_View.pv_Units));
  st_FormatArg o_Arg = so_ToFormatArg(static_cast<const char*>(o_View.pv_Units));
  o_Arg.n_CodePage = o_View.n_CodePage;
  return o_Arg;
}
