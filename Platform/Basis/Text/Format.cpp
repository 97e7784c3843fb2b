// The printf-style formatter: one template over the output width.
//
// This file's external interface is v_FormatArgs (both widths) and the
// CT_ArgList readers. A directive is parsed in full before anything is
// written, so an unknown or incomplete one can be copied out verbatim. Every
// argument is read through its kind; the rules for missing and mismatched
// arguments are in docs/formatting.md.
#include "Platform/Basis/Text/Format.h"

#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <type_traits>
#include <vector>

int64_t CT_ArgList::i_GetInteger(size_t n_Index) const
{
  if (n_Index >= m_ao_Args.size())
    return 0;
  const st_FormatArg& o_Arg = m_ao_Args[n_Index];
  if (o_Arg.eo_Kind == st_FormatArg::et_Signed)
    return o_Arg.n_Signed;
  if (o_Arg.eo_Kind == st_FormatArg::et_Unsigned)
    return static_cast<int64_t>(o_Arg.n_Unsigned);
  return 0;
}

double CT_ArgList::r_GetDouble(size_t n_Index) const
{
  if (n_Index >= m_ao_Args.size() || m_ao_Args[n_Index].eo_Kind != st_FormatArg::et_Double)
    return 0.0;
  return m_ao_Args[n_Index].d_Value;
}

const void* CT_ArgList::pv_GetPointer(size_t n_Index) const
{
  if (n_Index >= m_ao_Args.size() || m_ao_Args[n_Index].eo_Kind != st_FormatArg::et_Pointer)
    return nullptr;
  return m_ao_Args[n_Index].pv_Value;
}

const char* CT_ArgList::qccz_GetText8(size_t n_Index) const
{
  if (n_Index >= m_ao_Args.size() || m_ao_Args[n_Index].eo_Kind != st_FormatArg::et_Text8)
    return nullptr;
  return m_ao_Args[n_Index].qccz_Text;
}

const char16_t* CT_ArgList::qcuz_GetText16(size_t n_Index) const
{
  if (n_Index >= m_ao_Args.size() || m_ao_Args[n_Index].eo_Kind != st_FormatArg::et_Text16)
    return nullptr;
  return m_ao_Args[n_Index].qcuz_Text;
}

namespace
{
// Widths and precisions above this are cut to it, so a format cannot ask for
// more memory than a few pages per directive.
constexpr int sn_MaxField = 4096;

// What an argument of the wrong kind prints.
constexpr char sac_Marker[] = "(?)";
constexpr char sac_Null[] = "(null)";

// The bits of an integer argument, whichever member holds them.
uint64_t n_RawBits(const st_FormatArg& o)
{
  return o.eo_Kind == st_FormatArg::et_Signed ? static_cast<uint64_t>(o.n_Signed) : o.n_Unsigned;
}

bool b_IsHighSurrogate(char16_t u)
{
  return u >= 0xD800 && u <= 0xDBFF;
}
bool b_IsLowSurrogate(char16_t u)
{
  return u >= 0xDC00 && u <= 0xDFFF;
}

// How a code page splits bytes into characters, for cutting text at a
// precision without leaving half a character.
enum et_PageKind : uint8_t
{
  et_SingleByte,
  et_Utf8,
  et_DoubleByte,
};

// The page to convert with: the one named when it is supported, else the
// system ANSI page. Checking first keeps the formatter from leaving an error
// pending: formatting never fails.
uint32_t n_UsablePage(uint32_t n_CodePage)
{
  uint32_t n_Page = CT_CodePage::sn_Resolve(n_CodePage);
  return CT_CodePage::sb_IsSupported(n_Page) ? n_Page : CT_CodePage::sn_GetSystemAnsi();
}

et_PageKind eo_KindOf(uint32_t n_Page)
{
  if (n_Page == CT_CodePage::sn_Utf8)
    return et_Utf8;
  return CT_CodePage::sb_IsSingleByte(n_Page) ? et_SingleByte : et_DoubleByte;
}

// Bytes of the character at `qc` (at least 1). Reads at most `n_Avail` bytes
// and never past a 0 byte. A character that would run past `n_Avail` reports
// its full length, so a caller cutting at `n_Avail` drops it whole.
size_t n_CharBytes(et_PageKind eo_Kind, uint32_t n_Page, const char* qc, size_t n_Avail)
{
  auto n_Byte = [qc](size_t i) { return static_cast<uint8_t>(qc[i]); };
  if (eo_Kind == et_SingleByte)
    return 1;
  if (eo_Kind == et_DoubleByte)
  {
    if (!CT_CodePage::sb_IsLeadByte(n_Page, n_Byte(0)))
      return 1;
    if (n_Avail < 2)
      return 2;
    return n_Byte(1) == 0 ? 1 : 2;
  }
  uint8_t n_Lead = n_Byte(0);
  size_t n_Need = n_Lead >= 0xC2 && n_Lead <= 0xDF   ? 2
                  : n_Lead >= 0xE0 && n_Lead <= 0xEF ? 3
                  : n_Lead >= 0xF0 && n_Lead <= 0xF4 ? 4
                                                     : 1;
  size_t k = 1;
  while (k < n_Need && k < n_Avail && (n_Byte(k) & 0xC0) == 0x80)
    ++k;
  if (k < n_Need && k == n_Avail)
    return n_Need;
  return k;  // a broken sequence counts as its valid prefix
}

// Bytes of the first `n_Chars` characters of terminated 8-bit text.
size_t n_ScanChars8(uint32_t n_Page, const char* qc, size_t n_Chars)
{
  et_PageKind eo_Kind = eo_KindOf(n_Page);
  size_t n_Pos = 0;
  for (size_t n = 0; n < n_Chars && qc[n_Pos] != 0; ++n)
    n_Pos += n_CharBytes(eo_Kind, n_Page, qc + n_Pos, SIZE_MAX);
  return n_Pos;
}

// Units of UTF-16 text to read for a precision of `n_Units`: stops at the
// terminator and never reads beyond `n_Units`; a high surrogate at the cut is
// dropped, since its partner (if any) lies past what may be read.
size_t n_ScanUnits16(const char16_t* qu, size_t n_Units)
{
  size_t n = 0;
  while (n < n_Units && qu[n] != 0)
    ++n;
  if (n == n_Units && n > 0 && b_IsHighSurrogate(qu[n - 1]))
    --n;
  return n;
}

// Shortens what was appended after `n_From` to at most `n_Max` units, not
// splitting a surrogate pair.
void v_Cut(std::u16string& out, size_t n_From, size_t n_Max)
{
  if (out.size() - n_From <= n_Max)
    return;
  size_t n_End = n_From + n_Max;
  if (n_Max > 0 && b_IsHighSurrogate(out[n_End - 1]) && b_IsLowSurrogate(out[n_End]))
    --n_End;
  out.resize(n_End);
}

// Bytes of the whole characters of `n_Page` within the first `n_Avail` bytes.
size_t n_FitBytes(uint32_t n_Page, const char* qc, size_t n_Avail)
{
  et_PageKind eo_Kind = eo_KindOf(n_Page);
  size_t n_Pos = 0;
  while (n_Pos < n_Avail)
  {
    size_t n_Len = n_CharBytes(eo_Kind, n_Page, qc + n_Pos, n_Avail - n_Pos);
    if (n_Pos + n_Len > n_Avail)
      break;
    n_Pos += n_Len;
  }
  return n_Pos;
}

// Shortens what was appended after `n_From` to at most `n_Max` bytes, not
// splitting a character of `n_Page`.
void v_Cut(std::string& out, size_t n_From, size_t n_Max, uint32_t n_Page)
{
  if (out.size() - n_From > n_Max)
    out.resize(n_From + n_FitBytes(n_Page, out.data() + n_From, n_Max));
}

// Text arguments into UTF-16 output. `n_Max` is the precision (SIZE_MAX: none).
void v_AppendText(std::u16string& out, const char16_t* qu, size_t n_Max, uint32_t)
{
  out.append(qu, n_Max == SIZE_MAX ? std::char_traits<char16_t>::length(qu) : n_ScanUnits16(qu, n_Max));
}

void v_AppendText(std::u16string& out, const char* qc, uint32_t n_ArgPage, size_t n_Max, uint32_t n_FormatPage)
{
  uint32_t n_Page = n_UsablePage(n_ArgPage != 0 ? n_ArgPage : n_FormatPage);
  if (n_Max == SIZE_MAX)
  {
    CT_CodePage::sb_ToUnicode(n_Page, qc, SIZE_MAX, out);
    return;
  }
  // Every character gives at least one unit, so n_Max characters are enough.
  size_t n_From = out.size();
  CT_CodePage::sb_ToUnicode(n_Page, qc, n_ScanChars8(n_Page, qc, n_Max), out);
  v_Cut(out, n_From, n_Max);
}

// Text arguments into 8-bit output.
void v_AppendText(std::string& out, const char16_t* qu, size_t n_Max, uint32_t n_FormatPage)
{
  uint32_t n_Page = n_UsablePage(n_FormatPage);
  size_t n_From = out.size();
  // Every unit gives at least one byte, so n_Max units are enough.
  size_t n_Units = n_Max == SIZE_MAX ? std::char_traits<char16_t>::length(qu) : n_ScanUnits16(qu, n_Max);
  CT_CodePage::sb_FromUnicode(n_Page, qu, n_Units, out);
  if (n_Max != SIZE_MAX)
    v_Cut(out, n_From, n_Max, n_Page);
}

void v_AppendText(std::string& out, const char* qc, uint32_t n_ArgPage, size_t n_Max, uint32_t n_FormatPage)
{
  // Only an argument that names a page of its own, and a different one, is
  // converted; text without a page is taken to be in the output's page.
  bool b_Convert = false;
  uint32_t n_OutPage = 0;
  uint32_t n_InPage = 0;
  if (n_ArgPage != 0)
  {
    n_OutPage = n_UsablePage(n_FormatPage);
    n_InPage = n_UsablePage(n_ArgPage);
    b_Convert = n_InPage != n_OutPage;
  }
  if (!b_Convert)
  {
    out.append(qc,
               n_Max == SIZE_MAX ? std::strlen(qc) : n_FitBytes(n_UsablePage(n_FormatPage), qc, strnlen(qc, n_Max)));
    return;
  }
  size_t n_From = out.size();
  std::u16string o_Wide;
  CT_CodePage::sb_ToUnicode(n_InPage, qc, n_Max == SIZE_MAX ? SIZE_MAX : n_ScanChars8(n_InPage, qc, n_Max), o_Wide);
  CT_CodePage::sb_FromUnicode(n_OutPage, o_Wide.data(), o_Wide.size(), out);
  if (n_Max != SIZE_MAX)
    v_Cut(out, n_From, n_Max, n_OutPage);
}

// One character given as a number: a unit of UTF-16 or a byte of the page.
void v_AppendChar16(std::u16string& out, char16_t u, uint32_t)
{
  out.push_back(u);
}
void v_AppendChar16(std::string& out, char16_t u, uint32_t n_Page)
{
  CT_CodePage::sb_FromUnicode(n_UsablePage(n_Page), &u, 1, out);
}
void v_AppendChar8(std::u16string& out, char c, uint32_t n_Page)
{
  CT_CodePage::sb_ToUnicode(n_UsablePage(n_Page), &c, 1, out);
}
void v_AppendChar8(std::string& out, char c, uint32_t)
{
  out.push_back(c);
}

// The C locale, so the decimal point is "." whatever the process's locale.
locale_t h_CLocale()
{
  static const locale_t sh_Locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return sh_Locale;
}

struct st_Directive
{
  bool b_Left = false;
  bool b_Plus = false;
  bool b_Space = false;
  bool b_Alt = false;
  bool b_Zero = false;
  int n_Width = 0;
  int n_Precision = -1;  // -1: none
  int n_Bits = 32;       // integer size asked for by the prefix
  int n_CharWidth = 0;   // 8 or 16 when h, l or w fixes the width of %c/%s; 0: by the letter
};

template <class C>
class CT_Formatter
{
public:
  CT_Formatter(std::basic_string<C>& out, std::span<const st_FormatArg> ao_Args, uint32_t n_CodePage)
    : m_o_Out(out), m_ao_Args(ao_Args), m_n_CodePage(n_CodePage)
  {
  }

  void v_Run(const C* q)
  {
    while (*q != 0)
    {
      if (*q != '%')
      {
        const C* q_Start = q;
        while (*q != 0 && *q != '%')
          ++q;
        m_o_Out.append(q_Start, q);
        continue;
      }
      q = q_Directive(q);
    }
  }

private:
  static constexpr bool sb_Wide = std::is_same_v<C, char16_t>;

  std::basic_string<C>& m_o_Out;
  std::span<const st_FormatArg> m_ao_Args;
  uint32_t m_n_CodePage;
  size_t m_n_Next = 0;  // index of the next argument; may pass the end

  // The next argument, or null when the caller gave too few.
  const st_FormatArg* pso_Next()
  {
    size_t n = m_n_Next++;
    return n < m_ao_Args.size() ? &m_ao_Args[n] : nullptr;
  }

  // A '*' argument; false when it is missing or not an integer.
  bool b_NextInteger(int64_t& i_Value)
  {
    const st_FormatArg* pso = pso_Next();
    if (pso == nullptr || (pso->eo_Kind != st_FormatArg::et_Signed && pso->eo_Kind != st_FormatArg::et_Unsigned))
      return false;
    i_Value = pso->eo_Kind == st_FormatArg::et_Signed
                ? pso->n_Signed
                : static_cast<int64_t>(std::min<uint64_t>(pso->n_Unsigned, sn_MaxField));
    return true;
  }

  static int n_Capped(int64_t i_Value)
  {
    return static_cast<int>(
      std::min<uint64_t>(i_Value < 0 ? 0 - static_cast<uint64_t>(i_Value) : i_Value, sn_MaxField));
  }

  static bool sb_IsDigit(C c) { return c >= '0' && c <= '9'; }

  static const C* sq_Number(const C* q, int& n_Value)
  {
    n_Value = 0;
    for (; sb_IsDigit(*q); ++q)
      n_Value = std::min(n_Value * 10 + (*q - '0'), sn_MaxField);
    return q;
  }

  void v_AppendAscii(const char* qc, size_t n)
  {
    for (size_t i = 0; i < n; ++i)
      m_o_Out.push_back(static_cast<C>(static_cast<unsigned char>(qc[i])));
  }

  void v_Marker() { v_AppendAscii(sac_Marker, sizeof sac_Marker - 1); }

  // Pads what was appended after `n_From` to the width.
  void v_Pad(size_t n_From, const st_Directive& so)
  {
    size_t n_Len = m_o_Out.size() - n_From;
    size_t n_Width = static_cast<size_t>(so.n_Width);
    if (n_Len >= n_Width)
      return;
    if (so.b_Left)
      m_o_Out.append(n_Width - n_Len, C(' '));
    else
      m_o_Out.insert(n_From, n_Width - n_Len, C(' '));
  }

  // Handles the directive at `q` (a '%'); returns where the text goes on.
  const C* q_Directive(const C* q_Start)
  {
    const C* q = q_Start + 1;
    size_t n_FirstArg = m_n_Next;
    st_Directive so;
    for (;; ++q)
    {
      if (*q == '-')
        so.b_Left = true;
      else if (*q == '+')
        so.b_Plus = true;
      else if (*q == ' ')
        so.b_Space = true;
      else if (*q == '#')
        so.b_Alt = true;
      else if (*q == '0')
        so.b_Zero = true;
      else
        break;
    }
    if (*q == '*')
    {
      ++q;
      int64_t i_Width = 0;
      if (b_NextInteger(i_Width))
      {
        so.b_Left = so.b_Left || i_Width < 0;
        so.n_Width = n_Capped(i_Width);
      }
    }
    else
    {
      q = sq_Number(q, so.n_Width);
    }
    if (*q == '.')
    {
      ++q;
      if (*q == '*')
      {
        ++q;
        int64_t i_Precision = 0;
        if (b_NextInteger(i_Precision) && i_Precision >= 0)
          so.n_Precision = n_Capped(i_Precision);
      }
      else
      {
        q = sq_Number(q, so.n_Precision);
      }
    }
    q = q_SizePrefix(q, so);

    C c_Conv = *q;
    if (c_Conv == 0)
    {
      // The format ends inside the directive: it is copied as written.
      m_n_Next = n_FirstArg;
      m_o_Out.append(q_Start, q);
      return q;
    }
    ++q;
    switch (c_Conv)
    {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      v_Integer(so, static_cast<char>(c_Conv));
      break;
    case 'c':
    case 'C':
      v_Char(so, c_Conv == 'C');
      break;
    case 's':
    case 'S':
      v_Text(so);
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      v_Double(so, static_cast<char>(c_Conv));
      break;
    case 'p':
      v_Pointer(so);
      break;
    case '%':
      m_o_Out.push_back(C('%'));
      break;
    default:
      // Unknown (including %n, which would write through a pointer): copied
      // as written, and the arguments it might have taken stay for the next.
      m_n_Next = n_FirstArg;
      m_o_Out.append(q_Start, q);
      break;
    }
    return q;
  }

  static const C* q_SizePrefix(const C* q, st_Directive& so)
  {
    switch (*q)
    {
    case 'h':
      if (q[1] == 'h')
      {
        so.n_Bits = 8;
        return q + 2;
      }
      so.n_Bits = 16;
      so.n_CharWidth = 8;
      return q + 1;
    case 'l':
      if (q[1] == 'l')
      {
        so.n_Bits = 64;
        return q + 2;
      }
      so.n_CharWidth = 16;  // long is 32 bits, as on the system the formats come from
      return q + 1;
    case 'w':
      so.n_CharWidth = 16;
      return q + 1;
    case 'I':
      if (q[1] == '6' && q[2] == '4')
      {
        so.n_Bits = 64;
        return q + 3;
      }
      if (q[1] == '3' && q[2] == '2')
        return q + 3;
      so.n_Bits = 64;
      return q + 1;
    case 'L':
    case 'j':
    case 'z':
    case 't':
      so.n_Bits = 64;
      return q + 1;
    default:
      return q;
    }
  }

  static bool sb_IsInteger(const st_FormatArg& o)
  {
    return o.eo_Kind == st_FormatArg::et_Signed || o.eo_Kind == st_FormatArg::et_Unsigned;
  }

  // A value prints exactly; only a negative value under an unsigned
  // conversion takes the two's complement of the conversion's size (of 64
  // bits when it does not fit 32), and h / hh cut the value as C does.
  static void sv_Magnitude(const st_FormatArg& o, bool b_Signed, int n_Bits, bool& b_Negative, uint64_t& n_Magnitude)
  {
    bool b_ArgSigned = o.eo_Kind == st_FormatArg::et_Signed;
    uint64_t n_Raw = n_RawBits(o);
    b_Negative = false;
    if (n_Bits < 32)
    {
      uint64_t n_Mask = (uint64_t{1} << n_Bits) - 1;
      n_Raw &= n_Mask;
      if (b_Signed && (n_Raw >> (n_Bits - 1)) != 0)
      {
        b_Negative = true;
        n_Raw = (n_Mask + 1) - n_Raw;
      }
      n_Magnitude = n_Raw;
      return;
    }
    if (!b_ArgSigned || o.n_Signed >= 0)
    {
      n_Magnitude = n_Raw;
      return;
    }
    if (b_Signed)
    {
      b_Negative = true;
      n_Magnitude = 0 - n_Raw;
      return;
    }
    bool b_Fits32 = o.n_Signed >= INT32_MIN;
    n_Magnitude = n_Bits == 32 && b_Fits32 ? n_Raw & 0xFFFFFFFFu : n_Raw;
  }

  void v_Integer(const st_Directive& so, char c_Conv)
  {
    const st_FormatArg* pso = pso_Next();
    if (pso == nullptr)
      return;
    if (!sb_IsInteger(*pso))
    {
      v_Marker();
      return;
    }
    bool b_Signed = c_Conv == 'd' || c_Conv == 'i';
    bool b_Negative = false;
    uint64_t n_Value = 0;
    sv_Magnitude(*pso, b_Signed, so.n_Bits, b_Negative, n_Value);

    unsigned n_Base = c_Conv == 'o' ? 8 : (c_Conv == 'x' || c_Conv == 'X') ? 16 : 10;
    const char* qc_Digits = c_Conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char ac_Digits[24];  // reversed; 22 octal digits hold 64 bits
    int n_Digits = 0;
    if (n_Value != 0 || so.n_Precision != 0)
      for (uint64_t n = n_Value; n_Digits == 0 || n != 0; n /= n_Base)
        ac_Digits[n_Digits++] = qc_Digits[n % n_Base];

    char ac_Prefix[2];
    int n_Prefix = 0;
    if (b_Signed && (b_Negative || so.b_Plus || so.b_Space))
      ac_Prefix[n_Prefix++] = b_Negative ? '-' : so.b_Plus ? '+' : ' ';
    if (n_Base == 16 && so.b_Alt && n_Value != 0)
    {
      ac_Prefix[n_Prefix++] = '0';
      ac_Prefix[n_Prefix++] = c_Conv;
    }
    int n_Zeros = std::max(0, so.n_Precision - n_Digits);
    if (n_Base == 8 && so.b_Alt && n_Zeros == 0 && (n_Digits == 0 || ac_Digits[n_Digits - 1] != '0'))
      n_Zeros = 1;
    if (so.b_Zero && !so.b_Left && so.n_Precision < 0)
      n_Zeros = std::max(n_Zeros, so.n_Width - n_Prefix - n_Digits);

    size_t n_From = m_o_Out.size();
    v_AppendAscii(ac_Prefix, static_cast<size_t>(n_Prefix));
    m_o_Out.append(static_cast<size_t>(n_Zeros), C('0'));
    while (n_Digits > 0)
      m_o_Out.push_back(static_cast<C>(ac_Digits[--n_Digits]));
    v_Pad(n_From, so);
  }

  void v_Char(const st_Directive& so, bool b_OtherWidth)
  {
    const st_FormatArg* pso = pso_Next();
    if (pso == nullptr)
      return;
    if (!sb_IsInteger(*pso))
    {
      v_Marker();
      return;
    }
    bool b_Char16 = so.n_CharWidth != 0 ? so.n_CharWidth == 16 : sb_Wide != b_OtherWidth;
    size_t n_From = m_o_Out.size();
    // A zero character writes nothing: the output is text, and a terminator
    // inside it would cut it short for every reader.
    if (b_Char16)
    {
      char16_t u = static_cast<char16_t>(n_RawBits(*pso) & 0xFFFF);
      if (u != 0)
        v_AppendChar16(m_o_Out, u, m_n_CodePage);
    }
    else
    {
      char c = static_cast<char>(n_RawBits(*pso) & 0xFF);
      if (c != 0)
        v_AppendChar8(m_o_Out, c, m_n_CodePage);
    }
    v_Pad(n_From, so);
  }

  void v_Text(const st_Directive& so)
  {
    const st_FormatArg* pso = pso_Next();
    if (pso == nullptr)
      return;
    size_t n_Max = so.n_Precision < 0 ? SIZE_MAX : static_cast<size_t>(so.n_Precision);
    size_t n_From = m_o_Out.size();
    // The argument's kind, not the letter, tells the width of its text: %s
    // and %S differ only for arguments that carry no kind.
    if (pso->eo_Kind == st_FormatArg::et_Text16 && pso->qcuz_Text != nullptr)
    {
      v_AppendText(m_o_Out, pso->qcuz_Text, n_Max, m_n_CodePage);
    }
    else if (pso->eo_Kind == st_FormatArg::et_Text8 && pso->qccz_Text != nullptr)
    {
      v_AppendText(m_o_Out, pso->qccz_Text, pso->n_CodePage, n_Max, m_n_CodePage);
    }
    else if (pso->eo_Kind == st_FormatArg::et_Text8 || pso->eo_Kind == st_FormatArg::et_Text16 ||
             (sb_IsInteger(*pso) && n_RawBits(*pso) == 0))
    {
      v_AppendAscii(sac_Null, std::min(sizeof sac_Null - 1, n_Max));
    }
    else
    {
      v_Marker();
      return;
    }
    v_Pad(n_From, so);
  }

  void v_Double(const st_Directive& so, char c_Conv)
  {
    const st_FormatArg* pso = pso_Next();
    if (pso == nullptr)
      return;
    if (pso->eo_Kind != st_FormatArg::et_Double)
    {
      v_Marker();
      return;
    }
    char ac_Spec[32];
    int n_Spec = 0;
    ac_Spec[n_Spec++] = '%';
    for (auto [b_Flag, c_Flag] : {std::pair{so.b_Left, '-'}, std::pair{so.b_Plus, '+'}, std::pair{so.b_Space, ' '},
                                  std::pair{so.b_Alt, '#'}, std::pair{so.b_Zero, '0'}})
      if (b_Flag)
        ac_Spec[n_Spec++] = c_Flag;
    if (so.n_Width > 0)
      n_Spec += std::snprintf(ac_Spec + n_Spec, sizeof ac_Spec - static_cast<size_t>(n_Spec), "%d", so.n_Width);
    if (so.n_Precision >= 0)
      n_Spec += std::snprintf(ac_Spec + n_Spec, sizeof ac_Spec - static_cast<size_t>(n_Spec), ".%d", so.n_Precision);
    ac_Spec[n_Spec++] = c_Conv;
    ac_Spec[n_Spec] = 0;

    locale_t h_Previous = uselocale(h_CLocale());
    char ac_Small[128];
    int n_Len = std::snprintf(ac_Small, sizeof ac_Small, ac_Spec, pso->d_Value);
    if (n_Len < 0)
    {
      uselocale(h_Previous);
      v_Marker();
      return;
    }
    if (static_cast<size_t>(n_Len) < sizeof ac_Small)
    {
      uselocale(h_Previous);
      v_AppendAscii(ac_Small, static_cast<size_t>(n_Len));
      return;
    }
    std::vector<char> ac_Large(static_cast<size_t>(n_Len) + 1);
    std::snprintf(ac_Large.data(), ac_Large.size(), ac_Spec, pso->d_Value);
    uselocale(h_Previous);
    v_AppendAscii(ac_Large.data(), static_cast<size_t>(n_Len));
  }

  void v_Pointer(const st_Directive& so)
  {
    const st_FormatArg* pso = pso_Next();
    if (pso == nullptr)
      return;
    uint64_t n_Value = 0;
    switch (pso->eo_Kind)
    {
    case st_FormatArg::et_Pointer:
      n_Value = reinterpret_cast<uintptr_t>(pso->pv_Value);
      break;
    case st_FormatArg::et_Text8:
      n_Value = reinterpret_cast<uintptr_t>(pso->qccz_Text);
      break;
    case st_FormatArg::et_Text16:
      n_Value = reinterpret_cast<uintptr_t>(pso->qcuz_Text);
      break;
    case st_FormatArg::et_Signed:
    case st_FormatArg::et_Unsigned:
      n_Value = n_RawBits(*pso);
      break;
    case st_FormatArg::et_Double:
      v_Marker();
      return;
    }
    size_t n_From = m_o_Out.size();
    for (int n_Shift = 60; n_Shift >= 0; n_Shift -= 4)
      m_o_Out.push_back(static_cast<C>("0123456789ABCDEF"[(n_Value >> n_Shift) & 0xF]));
    v_Pad(n_From, so);
  }
};
}  // namespace

void v_FormatArgs(std::u16string& out, const char16_t* qcuz_Format, std::span<const st_FormatArg> ao_Args,
                  uint32_t n_CodePage)
{
  if (qcuz_Format != nullptr)
    CT_Formatter<char16_t>(out, ao_Args, n_CodePage).v_Run(qcuz_Format);
}

void v_FormatArgs(std::string& out, const char* qccz_Format, std::span<const st_FormatArg> ao_Args, uint32_t n_CodePage)
{
  if (qccz_Format != nullptr)
    CT_Formatter<char>(out, ao_Args, n_CodePage).v_Run(qccz_Format);
}
