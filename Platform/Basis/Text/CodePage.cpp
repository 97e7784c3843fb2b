// Code page conversion: single-byte pages by fixed table, double-byte pages
// through ICU converters kept per thread, UTF-8 by hand.
#include "Platform/Basis/Text/CodePage.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/TextLengthInt.h"
#include "Platform/Basis/Text/CodePageTablesInt.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
constexpr char16_t su_Replacement = 0xFFFD;
constexpr char sc_Default = '?';

std::atomic<uint32_t> so_SystemAnsi{1252};
std::atomic<uint32_t> so_SystemOem{437};

void sv_SetParameterError()
{
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(87, u"The parameter is incorrect.");
}

bool sb_IsSurrogate(char16_t u)
{
  return (u & 0xF800) == 0xD800;
}
bool sb_IsLeadSurrogate(char16_t u)
{
  return (u & 0xFC00) == 0xD800;
}
bool sb_IsTrailSurrogate(char16_t u)
{
  return (u & 0xFC00) == 0xDC00;
}

// ---------------------------------------------------------------------------
// Single-byte pages

const st_SingleBytePage* spso_FindSingleByte(uint32_t n_CodePage)
{
  const st_SingleBytePage* pso_End = st_SingleBytePage::sao_Pages + st_SingleBytePage::sn_Pages;
  const st_SingleBytePage* pso_Page =
    std::lower_bound(st_SingleBytePage::sao_Pages, pso_End, n_CodePage,
                     [](const st_SingleBytePage& o_Page, uint32_t n_Key) { return o_Page.n_CodePage < n_Key; });
  return pso_Page != pso_End && pso_Page->n_CodePage == n_CodePage ? pso_Page : nullptr;
}

// The inverse of one page's table in two levels: the high byte of a UTF-16
// unit picks a block of 256 bytes, the low byte the page's byte in it. Block
// 0 is all zeros and stands for every high byte the page has no character
// under. A zero byte means "no mapping" except for U+0000 itself.
class CT_SingleByteEncoder
{
public:
  explicit CT_SingleByteEncoder(const st_SingleBytePage& o_Page) : m_an_Bytes(256, 0)
  {
    for (unsigned n_Byte = 1; n_Byte < 256; ++n_Byte)
    {
      const char16_t u_Char = o_Page.au_ToUnicode[n_Byte];
      if (u_Char == su_Replacement)
        continue;
      uint16_t& n_Block = m_an_Block[u_Char >> 8];
      if (n_Block == 0)
      {
        n_Block = static_cast<uint16_t>(m_an_Bytes.size() / 256);
        m_an_Bytes.resize(m_an_Bytes.size() + 256, 0);
      }
      m_an_Bytes[size_t{n_Block} * 256 + (u_Char & 0xFF)] = static_cast<uint8_t>(n_Byte);
    }
  }

  // The byte of `u_Char`, or -1 when the page has none.
  int i_Encode(char16_t u_Char) const
  {
    const uint8_t n_Byte = m_an_Bytes[size_t{m_an_Block[u_Char >> 8]} * 256 + (u_Char & 0xFF)];
    return n_Byte != 0 || u_Char == 0 ? n_Byte : -1;
  }

private:
  uint16_t m_an_Block[256] = {};
  std::vector<uint8_t> m_an_Bytes;
};

// The encoders of all single-byte pages, in table order; built on first use.
const CT_SingleByteEncoder& spco_GetEncoder(const st_SingleBytePage* pso_Page)
{
  static const std::vector<CT_SingleByteEncoder> so_Encoders = [] {
    std::vector<CT_SingleByteEncoder> ao_Encoders;
    ao_Encoders.reserve(st_SingleBytePage::sn_Pages);
    for (size_t n_Index = 0; n_Index < st_SingleBytePage::sn_Pages; ++n_Index)
      ao_Encoders.emplace_back(st_SingleBytePage::sao_Pages[n_Index]);
    return ao_Encoders;
  }();
  return so_Encoders[static_cast<size_t>(pso_Page - st_SingleBytePage::sao_Pages)];
}

void sv_DecodeSingleByte(const st_SingleBytePage& o_Page, const char* qcc_Bytes, size_t n_Length, std::u16string& o_Out)
{
  const size_t n_Start = o_Out.size();
  o_Out.resize(n_Start + n_Length);
  char16_t* pu_Out = o_Out.data() + n_Start;
  for (size_t n_Index = 0; n_Index < n_Length; ++n_Index)
    pu_Out[n_Index] = o_Page.au_ToUnicode[static_cast<uint8_t>(qcc_Bytes[n_Index])];
}

void sv_EncodeSingleByte(const st_SingleBytePage& o_Page, const char16_t* qcu_Text, size_t n_Length, std::string& o_Out,
                         bool& b_UsedDefault)
{
  const CT_SingleByteEncoder& o_Encoder = spco_GetEncoder(&o_Page);
  const size_t n_Start = o_Out.size();
  o_Out.resize(n_Start + n_Length);  // at most one byte per unit
  char* pc_Out = o_Out.data() + n_Start;
  for (size_t n_Index = 0; n_Index < n_Length; ++n_Index)
  {
    const char16_t u_Char = qcu_Text[n_Index];
    const int i_Byte = o_Encoder.i_Encode(u_Char);
    if (i_Byte >= 0)
    {
      *pc_Out++ = static_cast<char>(i_Byte);
      continue;
    }
    // A surrogate pair is one character: one default byte for both units.
    if (sb_IsLeadSurrogate(u_Char) && n_Index + 1 < n_Length && sb_IsTrailSurrogate(qcu_Text[n_Index + 1]))
      ++n_Index;
    *pc_Out++ = sc_Default;
    b_UsedDefault = true;
  }
  o_Out.resize(static_cast<size_t>(pc_Out - o_Out.data()));
}

// ---------------------------------------------------------------------------
// Double-byte pages

struct st_DoubleBytePage
{
  uint32_t n_CodePage;
  const char* qccz_Converter;  // ICU's table with the Windows mapping
  // Lead bytes: [n_Lead1, n_LeadEnd1] and [n_Lead2, n_LeadEnd2].
  uint8_t n_Lead1, n_LeadEnd1, n_Lead2, n_LeadEnd2;
};

const st_DoubleBytePage sao_DoubleBytePages[] = {
  {932, "ibm-943_P15A-2003", 0x81, 0x9F, 0xE0, 0xFC},
  {936, "windows-936-2000", 0x81, 0xFE, 0x81, 0xFE},
  {949, "windows-949-2000", 0x81, 0xFE, 0x81, 0xFE},
  {950, "windows-950-2000", 0x81, 0xFE, 0x81, 0xFE},
};
constexpr size_t sn_DoubleBytePages = sizeof(sao_DoubleBytePages) / sizeof(sao_DoubleBytePages[0]);

const st_DoubleBytePage* spso_FindDoubleByte(uint32_t n_CodePage)
{
  for (const st_DoubleBytePage& o_Page : sao_DoubleBytePages)
    if (o_Page.n_CodePage == n_CodePage)
      return &o_Page;
  return nullptr;
}

// Invalid or unassigned byte sequences become U+FFFD (ICU's own substitute
// would give U+001A for a single byte in some tables).
void U_CALLCONV sv_ToUnicodeReplace(const void*, UConverterToUnicodeArgs* pso_Args, const char*, int32_t,
                                    UConverterCallbackReason eo_Reason, UErrorCode* pi_Status)
{
  if (eo_Reason > UCNV_IRREGULAR)  // reset, close, clone: nothing to write
    return;
  *pi_Status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(pso_Args, &su_Replacement, 1, 0, pi_Status);
}

// A character the page cannot hold (or a lone surrogate) becomes '?' and
// raises the flag the context points to.
void U_CALLCONV sv_FromUnicodeDefault(const void* pv_Context, UConverterFromUnicodeArgs* pso_Args, const UChar*,
                                      int32_t, UChar32, UConverterCallbackReason eo_Reason, UErrorCode* pi_Status)
{
  if (eo_Reason > UCNV_IRREGULAR)
    return;
  *pi_Status = U_ZERO_ERROR;
  *static_cast<bool*>(const_cast<void*>(pv_Context)) = true;
  ucnv_cbFromUWriteBytes(pso_Args, &sc_Default, 1, 0, pi_Status);
}

// ICU converters are not thread-safe; each thread opens its own on first use
// (ICU shares the table data) and closes them when it ends. A conversion
// from a thread-local destructor that runs after the cache's own gets a
// converter for that conversion alone. The two flags are trivially
// destructible, so they stay valid until the thread is gone.
thread_local bool tb_CacheGone = false;
thread_local bool tb_UsedDefault = false;  // the from-Unicode callback's context

struct st_ConverterCache
{
  UConverter* ah_Converters[sn_DoubleBytePages] = {};

  st_ConverterCache() = default;
  st_ConverterCache(const st_ConverterCache&) = delete;
  st_ConverterCache& operator=(const st_ConverterCache&) = delete;
  ~st_ConverterCache()
  {
    for (UConverter*& h_Converter : ah_Converters)
    {
      ucnv_close(h_Converter);
      h_Converter = nullptr;
    }
    tb_CacheGone = true;
  }
};

thread_local st_ConverterCache so_Cache;

// A new converter of the page with the system's callbacks; null when ICU
// cannot open it.
UConverter* sh_OpenConverter(const st_DoubleBytePage& o_Page)
{
  UErrorCode i_Status = U_ZERO_ERROR;
  UConverter* h_New = ucnv_open(o_Page.qccz_Converter, &i_Status);
  ucnv_setToUCallBack(h_New, sv_ToUnicodeReplace, nullptr, nullptr, nullptr, &i_Status);
  ucnv_setFromUCallBack(h_New, sv_FromUnicodeDefault, &tb_UsedDefault, nullptr, nullptr, &i_Status);
  if (U_FAILURE(i_Status))
  {
    ucnv_close(h_New);
    return nullptr;
  }
  return h_New;
}

// The thread's converter of the page for one conversion, reset; null when
// ICU cannot open it.
class CT_ConverterUse
{
public:
  explicit CT_ConverterUse(const st_DoubleBytePage& o_Page)
  {
    if (tb_CacheGone)
    {
      m_h_Converter = sh_OpenConverter(o_Page);
      m_b_Owned = true;
      return;
    }
    UConverter*& h_Cached = so_Cache.ah_Converters[&o_Page - sao_DoubleBytePages];
    if (h_Cached != nullptr)
      ucnv_reset(h_Cached);
    else
      h_Cached = sh_OpenConverter(o_Page);
    m_h_Converter = h_Cached;
  }
  ~CT_ConverterUse()
  {
    if (m_b_Owned)
      ucnv_close(m_h_Converter);
  }
  CT_ConverterUse(const CT_ConverterUse&) = delete;
  CT_ConverterUse& operator=(const CT_ConverterUse&) = delete;

  UConverter* h_Get() const { return m_h_Converter; }

private:
  UConverter* m_h_Converter = nullptr;
  bool m_b_Owned = false;
};

bool sb_DecodeDoubleByte(const st_DoubleBytePage& o_Page, const char* qcc_Bytes, size_t n_Length, std::u16string& o_Out)
{
  if (n_Length == 0)
    return true;
  const CT_ConverterUse o_Use(o_Page);
  UConverter* h_Converter = o_Use.h_Get();
  if (h_Converter == nullptr)
    return false;
  const char* qcc_Source = qcc_Bytes;
  const char* const qcc_End = qcc_Bytes + n_Length;
  size_t n_Used = o_Out.size();
  // One unit per byte is enough for these pages; the loop only guards that.
  o_Out.resize(n_Used + n_Length + 1);
  for (;;)
  {
    char16_t* pu_Target = o_Out.data() + n_Used;
    UErrorCode i_Status = U_ZERO_ERROR;
    ucnv_toUnicode(h_Converter, &pu_Target, o_Out.data() + o_Out.size(), &qcc_Source, qcc_End, nullptr, true,
                   &i_Status);
    n_Used = static_cast<size_t>(pu_Target - o_Out.data());
    if (i_Status != U_BUFFER_OVERFLOW_ERROR)
      break;
    o_Out.resize(o_Out.size() + static_cast<size_t>(qcc_End - qcc_Source) + 16);
  }
  o_Out.resize(n_Used);
  return true;
}

bool sb_EncodeDoubleByte(const st_DoubleBytePage& o_Page, const char16_t* qcu_Text, size_t n_Length, std::string& o_Out,
                         bool& b_UsedDefault)
{
  if (n_Length == 0)
    return true;
  const CT_ConverterUse o_Use(o_Page);
  UConverter* h_Converter = o_Use.h_Get();
  if (h_Converter == nullptr)
    return false;
  tb_UsedDefault = false;
  const char16_t* qcu_Source = qcu_Text;
  const char16_t* const qcu_End = qcu_Text + n_Length;
  size_t n_Used = o_Out.size();
  o_Out.resize(n_Used + 2 * n_Length + 1);  // at most two bytes per unit
  for (;;)
  {
    char* pc_Target = o_Out.data() + n_Used;
    UErrorCode i_Status = U_ZERO_ERROR;
    ucnv_fromUnicode(h_Converter, &pc_Target, o_Out.data() + o_Out.size(), &qcu_Source, qcu_End, nullptr, true,
                     &i_Status);
    n_Used = static_cast<size_t>(pc_Target - o_Out.data());
    if (i_Status != U_BUFFER_OVERFLOW_ERROR)
      break;
    o_Out.resize(o_Out.size() + 2 * static_cast<size_t>(qcu_End - qcu_Source) + 16);
  }
  o_Out.resize(n_Used);
  b_UsedDefault = b_UsedDefault || tb_UsedDefault;
  return true;
}

// ---------------------------------------------------------------------------
// UTF-8

void sv_DecodeUtf8(const char* qcc_Bytes, size_t n_Length, std::u16string& o_Out)
{
  const size_t n_Start = o_Out.size();
  o_Out.resize(n_Start + n_Length);  // never more units than bytes
  char16_t* pu_Out = o_Out.data() + n_Start;
  size_t n_Index = 0;
  while (n_Index < n_Length)
  {
    const uint8_t n_Byte = static_cast<uint8_t>(qcc_Bytes[n_Index]);
    if (n_Byte < 0x80)
    {
      *pu_Out++ = n_Byte;
      ++n_Index;
      continue;
    }
    // An ill-formed sequence gives one U+FFFD per maximal invalid part.
    UChar32 i_Char;
    U8_NEXT_OR_FFFD(qcc_Bytes, n_Index, n_Length, i_Char);
    if (i_Char <= 0xFFFF)
      *pu_Out++ = static_cast<char16_t>(i_Char);
    else
    {
      *pu_Out++ = static_cast<char16_t>(0xD7C0 + (i_Char >> 10));
      *pu_Out++ = static_cast<char16_t>(0xDC00 | (i_Char & 0x3FF));
    }
  }
  o_Out.resize(static_cast<size_t>(pu_Out - o_Out.data()));
}

void sv_EncodeUtf8(const char16_t* qcu_Text, size_t n_Length, std::string& o_Out, bool& b_UsedDefault)
{
  const size_t n_Start = o_Out.size();
  o_Out.resize(n_Start + 3 * n_Length);  // a pair of units gives four bytes, one unit three at most
  char* pc_Out = o_Out.data() + n_Start;
  for (size_t n_Index = 0; n_Index < n_Length; ++n_Index)
  {
    uint32_t n_Char = qcu_Text[n_Index];
    if (n_Char < 0x80)
    {
      *pc_Out++ = static_cast<char>(n_Char);
      continue;
    }
    if (sb_IsSurrogate(static_cast<char16_t>(n_Char)))
    {
      if (sb_IsLeadSurrogate(static_cast<char16_t>(n_Char)) && n_Index + 1 < n_Length &&
          sb_IsTrailSurrogate(qcu_Text[n_Index + 1]))
        n_Char = 0x10000 + ((n_Char - 0xD800) << 10) + (qcu_Text[++n_Index] - 0xDC00u);
      else
      {
        // A lone surrogate has no UTF-8 form.
        n_Char = su_Replacement;
        b_UsedDefault = true;
      }
    }
    if (n_Char < 0x800)
    {
      *pc_Out++ = static_cast<char>(0xC0 | (n_Char >> 6));
    }
    else if (n_Char < 0x10000)
    {
      *pc_Out++ = static_cast<char>(0xE0 | (n_Char >> 12));
      *pc_Out++ = static_cast<char>(0x80 | ((n_Char >> 6) & 0x3F));
    }
    else
    {
      *pc_Out++ = static_cast<char>(0xF0 | (n_Char >> 18));
      *pc_Out++ = static_cast<char>(0x80 | ((n_Char >> 12) & 0x3F));
      *pc_Out++ = static_cast<char>(0x80 | ((n_Char >> 6) & 0x3F));
    }
    *pc_Out++ = static_cast<char>(0x80 | (n_Char & 0x3F));
  }
  o_Out.resize(static_cast<size_t>(pc_Out - o_Out.data()));
}

}  // namespace

uint32_t CT_CodePage::sn_Resolve(uint32_t n_CodePage)
{
  if (n_CodePage == sn_AnsiCodePage)
    return sn_GetSystemAnsi();
  if (n_CodePage == sn_OemCodePage)
    return sn_GetSystemOem();
  return n_CodePage;
}

uint32_t CT_CodePage::sn_GetSystemAnsi()
{
  return so_SystemAnsi.load(std::memory_order_relaxed);
}

uint32_t CT_CodePage::sn_GetSystemOem()
{
  return so_SystemOem.load(std::memory_order_relaxed);
}

void CT_CodePage::sv_SetSystemAnsi(uint32_t n_CodePage)
{
  if (n_CodePage <= sn_OemCodePage || !sb_IsSupported(n_CodePage))
  {
    sv_SetParameterError();
    return;
  }
  so_SystemAnsi.store(n_CodePage, std::memory_order_relaxed);
}

void CT_CodePage::sv_SetSystemOem(uint32_t n_CodePage)
{
  if (n_CodePage <= sn_OemCodePage || !sb_IsSupported(n_CodePage))
  {
    sv_SetParameterError();
    return;
  }
  so_SystemOem.store(n_CodePage, std::memory_order_relaxed);
}

bool CT_CodePage::sb_IsSupported(uint32_t n_CodePage)
{
  n_CodePage = sn_Resolve(n_CodePage);
  return n_CodePage == sn_Utf8 || spso_FindSingleByte(n_CodePage) != nullptr ||
         spso_FindDoubleByte(n_CodePage) != nullptr;
}

bool CT_CodePage::sb_IsSingleByte(uint32_t n_CodePage)
{
  return spso_FindSingleByte(sn_Resolve(n_CodePage)) != nullptr;
}

bool CT_CodePage::sb_IsLeadByte(uint32_t n_CodePage, uint8_t c)
{
  const st_DoubleBytePage* pso_Page = spso_FindDoubleByte(sn_Resolve(n_CodePage));
  return pso_Page != nullptr && ((c >= pso_Page->n_Lead1 && c <= pso_Page->n_LeadEnd1) ||
                                 (c >= pso_Page->n_Lead2 && c <= pso_Page->n_LeadEnd2));
}

bool CT_CodePage::sb_ToUnicode(uint32_t n_CodePage, const char* qcc_Bytes, size_t n_Length, std::u16string& o_Out)
{
  if (qcc_Bytes == nullptr && n_Length != 0)
  {
    sv_SetParameterError();
    return false;
  }
  n_Length = sn_TextLength(qcc_Bytes, n_Length);
  n_CodePage = sn_Resolve(n_CodePage);
  if (const st_SingleBytePage* pso_Page = spso_FindSingleByte(n_CodePage))
  {
    sv_DecodeSingleByte(*pso_Page, qcc_Bytes, n_Length, o_Out);
    return true;
  }
  if (n_CodePage == sn_Utf8)
  {
    sv_DecodeUtf8(qcc_Bytes, n_Length, o_Out);
    return true;
  }
  const st_DoubleBytePage* pso_Page = spso_FindDoubleByte(n_CodePage);
  if (pso_Page == nullptr || !sb_DecodeDoubleByte(*pso_Page, qcc_Bytes, n_Length, o_Out))
  {
    sv_SetParameterError();
    return false;
  }
  return true;
}

bool CT_CodePage::sb_FromUnicode(uint32_t n_CodePage, const char16_t* qcu_Text, size_t n_Length, std::string& o_Out,
                                 bool* pb_UsedDefault)
{
  if (qcu_Text == nullptr && n_Length != 0)
  {
    sv_SetParameterError();
    return false;
  }
  n_Length = sn_TextLength(qcu_Text, n_Length);
  n_CodePage = sn_Resolve(n_CodePage);
  bool b_UsedDefault = false;
  bool b_Done = true;
  if (const st_SingleBytePage* pso_Page = spso_FindSingleByte(n_CodePage))
    sv_EncodeSingleByte(*pso_Page, qcu_Text, n_Length, o_Out, b_UsedDefault);
  else if (n_CodePage == sn_Utf8)
    sv_EncodeUtf8(qcu_Text, n_Length, o_Out, b_UsedDefault);
  else if (const st_DoubleBytePage* pso_Double = spso_FindDoubleByte(n_CodePage))
    b_Done = sb_EncodeDoubleByte(*pso_Double, qcu_Text, n_Length, o_Out, b_UsedDefault);
  else
    b_Done = false;
  if (!b_Done)
  {
    sv_SetParameterError();
    return false;
  }
  if (pb_UsedDefault != nullptr)
    *pb_UsedDefault = b_UsedDefault;
  return true;
}
