// printf-style formatting with the conventions of Windows wide printf,
// type-checked and bounded.
//
// Arguments are captured as st_FormatArg values (kind + value) by the variadic
// front ends, so the formatter always knows how many arguments there are and
// what they hold: it never reads past the last one and never reinterprets
// memory. The rules for a missing argument or one of the wrong kind are in
// docs/formatting.md.
//
// Conversions: %s is text of the format's own width (UTF-16 in a UTF-16
// format, 8-bit in an 8-bit format), %S text of the other width (a text
// argument's kind still decides how it is read); %c a character of the
// format's width, %C one of the other width; %d %i %u %x %X %o integers, with
// the hh, h, l, ll, I64, I32 and I size prefixes (l is 32 bits, as on the
// system the formats come from); %e %E %f %F %g %G %a %A floating point, with
// "." as decimal point whatever the locale; %p a pointer as 16 hex digits;
// %% a percent sign. Flags - + space # 0, widths and precisions, including *,
// as in C; widths and precisions are capped at 4096.
//
// Text of the other width is converted through a code page: an 8-bit
// argument's own page, else the page given to the formatter; see CodePage.h.
// Precision on text counts units of the output and never splits a character;
// with a precision, text is read no further than the output needs.
//
// Cost: linear in the output; no allocation beyond the output string except
// when text changes width or a double needs more than 128 characters.
// Thread-safe: the functions keep no state. Never fails and never sets the
// sticky error.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <span>
#include <string>

struct st_FormatArg
{
  enum et_Kind : uint8_t
  {
    et_Signed,    // n_Signed
    et_Unsigned,  // n_Unsigned
    et_Double,    // d_Value
    et_Pointer,   // pv_Value
    et_Text8,     // qccz_Text: 8-bit text, terminated, in code page n_CodePage (0 = system ANSI)
    et_Text16,    // qcuz_Text: UTF-16 text, terminated
  };

  et_Kind eo_Kind = et_Signed;
  uint32_t n_CodePage = 0;
  union
  {
    int64_t n_Signed = 0;
    uint64_t n_Unsigned;
    double d_Value;
    const void* pv_Value;
    const char* qccz_Text;
    const char16_t* qcuz_Text;
  };
};

inline st_FormatArg so_MakeFormatArg(st_FormatArg::et_Kind eo_Kind)
{
  st_FormatArg o{};
  o.eo_Kind = eo_Kind;
  return o;
}

// Captures one argument. Overloads for the foundation's string classes live
// beside them (found by argument-dependent lookup), so any type with an
// so_ToFormatArg overload can be passed to the variadic front ends.
inline st_FormatArg so_ToFormatArg(int n)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Signed);
  o.n_Signed = n;
  return o;
}
inline st_FormatArg so_ToFormatArg(long n)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Signed);
  o.n_Signed = n;
  return o;
}
inline st_FormatArg so_ToFormatArg(long long n)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Signed);
  o.n_Signed = n;
  return o;
}
inline st_FormatArg so_ToFormatArg(short n)
{
  return so_ToFormatArg(static_cast<int>(n));
}
inline st_FormatArg so_ToFormatArg(signed char n)
{
  return so_ToFormatArg(static_cast<int>(n));
}
inline st_FormatArg so_ToFormatArg(unsigned n)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Unsigned);
  o.n_Unsigned = n;
  return o;
}
inline st_FormatArg so_ToFormatArg(unsigned long n)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Unsigned);
  o.n_Unsigned = n;
  return o;
}
inline st_FormatArg so_ToFormatArg(unsigned long long n)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Unsigned);
  o.n_Unsigned = n;
  return o;
}
inline st_FormatArg so_ToFormatArg(unsigned short n)
{
  return so_ToFormatArg(static_cast<unsigned>(n));
}
inline st_FormatArg so_ToFormatArg(unsigned char n)
{
  return so_ToFormatArg(static_cast<unsigned>(n));
}
inline st_FormatArg so_ToFormatArg(bool b)
{
  return so_ToFormatArg(static_cast<int>(b));
}
inline st_FormatArg so_ToFormatArg(char c)
{
  return so_ToFormatArg(static_cast<unsigned>(static_cast<unsigned char>(c)));
}
inline st_FormatArg so_ToFormatArg(char16_t c)
{
  return so_ToFormatArg(static_cast<unsigned>(c));
}
inline st_FormatArg so_ToFormatArg(double d)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Double);
  o.d_Value = d;
  return o;
}
inline st_FormatArg so_ToFormatArg(float d)
{
  return so_ToFormatArg(static_cast<double>(d));
}
inline st_FormatArg so_ToFormatArg(const char* q)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Text8);
  o.qccz_Text = q;
  return o;
}
inline st_FormatArg so_ToFormatArg(const char16_t* q)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Text16);
  o.qcuz_Text = q;
  return o;
}
inline st_FormatArg so_ToFormatArg(const std::string& s)
{
  return so_ToFormatArg(s.c_str());
}
inline st_FormatArg so_ToFormatArg(const std::u16string& s)
{
  return so_ToFormatArg(s.c_str());
}
inline st_FormatArg so_ToFormatArg(const void* pv)
{
  st_FormatArg o = so_MakeFormatArg(st_FormatArg::et_Pointer);
  o.pv_Value = pv;
  return o;
}

// A list of captured arguments: what the "VA" forms of the system take in
// place of a C va_list (a speaker's notification values, an error's
// arguments, the values of a string-table text). It only views the array of
// the call that captured it, so it lives no longer than that call. Readers
// count from 0; an index past the end, or an argument of another kind, reads
// as 0 or null, never as stray memory.
class QLX_BASIS_API CT_ArgList
{
public:
  CT_ArgList() = default;
  explicit CT_ArgList(std::span<const st_FormatArg> ao_Args) : m_ao_Args(ao_Args) {}

  size_t n_GetCount() const { return m_ao_Args.size(); }
  std::span<const st_FormatArg> ao_Get() const { return m_ao_Args; }

  // Integers of either signedness, converted as C converts them; every other
  // reader takes only its own kind.
  int64_t i_GetInteger(size_t n_Index) const;
  uint64_t n_GetUnsigned(size_t n_Index) const { return static_cast<uint64_t>(i_GetInteger(n_Index)); }
  double r_GetDouble(size_t n_Index) const;
  const void* pv_GetPointer(size_t n_Index) const;
  const char* qccz_GetText8(size_t n_Index) const;
  const char16_t* qcuz_GetText16(size_t n_Index) const;

private:
  std::span<const st_FormatArg> m_ao_Args;
};

// Captures the arguments of a variadic call for as long as it lives:
//   CT_ArgPack o_Args(n_Count, qcuz_Name);  pco_Forum->vv_SpeakVA(this, 5001, o_Args);
template <class... A>
class CT_ArgPack
{
public:
  explicit CT_ArgPack(const A&... args) : m_ao_Args{so_ToFormatArg(args)..., so_ToFormatArg(0)} {}
  operator CT_ArgList() const { return CT_ArgList(std::span<const st_FormatArg>(m_ao_Args, sizeof...(A))); }

private:
  st_FormatArg m_ao_Args[sizeof...(A) + 1];  // one spare so an empty pack is a valid array
};

// Appends the formatted text to `out`. Text arguments of the other width are
// converted through n_CodePage. Never fails: see docs/formatting.md for what a
// bad format or argument produces.
QLX_BASIS_API void v_FormatArgs(std::u16string& out, const char16_t* qcuz_Format, std::span<const st_FormatArg> ao_Args,
                                uint32_t n_CodePage = 0);
QLX_BASIS_API void v_FormatArgs(std::string& out, const char* qccz_Format, std::span<const st_FormatArg> ao_Args,
                                uint32_t n_CodePage = 0);

// Variadic front ends: capture the arguments and format.
template <class... A>
std::u16string s_Format(const char16_t* qcuz_Format, const A&... args)
{
  std::u16string o_Out;
  v_FormatArgs(o_Out, qcuz_Format, CT_ArgList(CT_ArgPack<A...>(args...)).ao_Get());
  return o_Out;
}

template <class... A>
std::string s_Format(const char* qccz_Format, const A&... args)
{
  std::string o_Out;
  v_FormatArgs(o_Out, qccz_Format, CT_ArgList(CT_ArgPack<A...>(args...)).ao_Get());
  return o_Out;
}
