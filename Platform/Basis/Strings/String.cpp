/*
 * Holds the algorithms both string classes share, written against vo_GetView for reading and
 * vv_Splice for writing. Compare, find and match bring the other operand into a comparable form
 * and then run one template over bytes or UTF-16 units. Edits clamp their range, convert the new
 * text and splice last, so a failed conversion leaves the string as it was. The v_Set overloads
 * describe their source as a st_TextView and meet in v_SetView, which calls b_ReplaceView and then
 * adopts a named page. A view's pointer is valid only until the next splice.
 */
#include "Platform/Basis/Strings/String.h"

#include "Platform/Basis/Strings/StringConvert.h"
#include "Platform/Basis/Strings/TextLengthInt.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

QLX_DEFINE_TYPE_ROOT(CT_String)

namespace
{
// Lengths from 2^31 up mean "to the end" (see String.h and TextLengthInt.h).
size_t n_Clamp(size_t n, size_t n_Max)
{
  // The result never exceeds n_Max: with n_Max 4, both sn_ToEnd and 10 give 4, while 3 stays 3.
  return n >= sn_TextToTerminator || n > n_Max ? n_Max : n;
}

// A plain char may be signed. Going through unsigned char makes byte 0xE9 the value 233, which the
// ordering and the tests against 0x80 and 0x7F rely on.
unsigned n_Unit(char c)
{
  return static_cast<unsigned char>(c);
}
unsigned n_Unit(char16_t u)
{
  return u;
}

// Orders by the first differing unit, then by length, so "ab" sorts before "abc". Case folding
// treats a unit as a UTF-16 unit, so callers with raw bytes pass false for b_NoCase.
template <class T>
int i_CompareUnits(std::basic_string_view<T> a, std::basic_string_view<T> b, bool b_NoCase)
{
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
  {
    unsigned ca = n_Unit(a[i]);
    unsigned cb = n_Unit(b[i]);
    if (b_NoCase && ca != cb)
    {
      ca = CT_CharMappings::su_ToLower(static_cast<char16_t>(ca));
      cb = CT_CharMappings::su_ToLower(static_cast<char16_t>(cb));
    }
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Case-blind compare of two 8-bit texts: ASCII directly; from the first
// non-ASCII byte on, both rests are decoded with their pages. Earlier bytes
// were ASCII on both sides, so the rests start on character boundaries.
int i_CompareBytesNoCase(const st_TextView& a, const st_TextView& b)
{
  const std::string_view o_A = a.o_Bytes();
  const std::string_view o_B = b.o_Bytes();
  const size_t n = std::min(o_A.size(), o_B.size());
  for (size_t i = 0; i < n; ++i)
  {
    const unsigned ca = n_Unit(o_A[i]);
    const unsigned cb = n_Unit(o_B[i]);
    if (ca >= 0x80 || cb >= 0x80)
    {
      // The copies keep page and width; only pointer and length move past the i bytes already
      // found equal.
      st_TextView o_RestA = a, o_RestB = b;
      o_RestA.pv_Units = o_A.data() + i;
      o_RestA.n_Length -= i;
      o_RestB.pv_Units = o_B.data() + i;
      o_RestB.n_Length -= i;
      std::u16string o_StoreA, o_StoreB;
      std::u16string_view o_WideA, o_WideB;
      // If either rest cannot be decoded, the raw bytes decide, so the result still has a defined
      // order.
      if (!CT_StringConvert::sb_GetWide(o_RestA, o_StoreA, o_WideA) ||
          !CT_StringConvert::sb_GetWide(o_RestB, o_StoreB, o_WideB))
        return i_CompareUnits(o_A.substr(i), o_B.substr(i), false);
      return i_CompareUnits(o_WideA, o_WideB, true);
    }
    const unsigned la = CT_CharMappings::su_ToLower(static_cast<char16_t>(ca));
    const unsigned lb = CT_CharMappings::su_ToLower(static_cast<char16_t>(cb));
    if (la != lb)
      return la < lb ? -1 : 1;
  }
  return o_A.size() < o_B.size() ? -1 : o_A.size() > o_B.size() ? 1 : 0;
}

// Characters `@` stands for: controls other than tab, LF and CR, and every
// unit from 0x7F up (binary heads, such as a file's marker bytes).
bool b_IsMarker(unsigned u)
{
  return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u >= 0x7F;
}

// Wildcard match by dynamic programming over the pattern positions: O(text x
// pattern) time, O(pattern) space, no recursion and no exponential backtracking.
template <class T>
bool b_MatchUnits(std::basic_string_view<T> o_Text, std::basic_string_view<T> o_Pattern)
{
  const size_t m = o_Pattern.size();
  // A pattern with @ is a signature: it may also start after a marker run.
  const bool b_Signature = o_Pattern.find(T('@')) != o_Pattern.npos;
  // One allocation holds both rows. Each has m + 1 cells because cell 0 stands for the empty
  // pattern prefix.
  std::vector<char> ab_Rows(2 * (m + 1), 0);
  char* ab_Cur = ab_Rows.data();  // ab_Cur[j]: pattern[0, j) matches the text read so far
  char* ab_Next = ab_Cur + m + 1;
  ab_Cur[0] = 1;
  // Row for the empty text: only leading * and @ can match nothing, so "*a" starts as 1, 1, 0.
  for (size_t j = 0; j < m; ++j)
    ab_Cur[j + 1] = ab_Cur[j] && (o_Pattern[j] == T('*') || o_Pattern[j] == T('@'));
  for (const T t : o_Text)
  {
    const unsigned u = n_Unit(t);
    // Staying alive in cell 0 means the text so far was all markers and is skipped before a
    // signature. Without @ in the pattern, the cell drops to 0 at the first unit.
    ab_Next[0] = b_Signature && ab_Cur[0] && b_IsMarker(u);
    bool b_Any = ab_Next[0] != 0;
    for (size_t j = 0; j < m; ++j)
    {
      const T p = o_Pattern[j];
      char b;
      // A star either matches nothing here (ab_Next[j]) or swallows this unit too (ab_Cur[j + 1]).
      // ab_Next[j] belongs to the current unit, so j must run upwards. For "a*" on "ab" the rows
      // go 1,0,0, then 0,1,1, then 0,0,1: a match.
      if (p == T('*'))
        b = ab_Next[j] || ab_Cur[j + 1];
      else if (p == T('@'))
        b = ab_Next[j] || (ab_Cur[j + 1] && b_IsMarker(u));
      else if (p == T('?'))
        b = ab_Cur[j];
      else
        b = ab_Cur[j] && p == t;
      ab_Next[j + 1] = b;
      b_Any = b_Any || b;
    }
    // With no live cell, later units cannot revive one, so the match has failed.
    if (!b_Any)
      return false;
    // The old row needs no clearing, since the next pass rewrites all its cells.
    std::swap(ab_Cur, ab_Next);
  }
  return ab_Cur[m] != 0;
}

template <class T>
int i_Find(std::basic_string_view<T> o_Text, std::basic_string_view<T> o_What, size_t n_Start)
{
  // A start equal to the size is allowed, so an empty text is found at 3 in "abc"; a start of 4
  // gives -1.
  if (n_Start > o_Text.size())
    return -1;
  const size_t n = o_Text.find(o_What, n_Start);
  return n == o_Text.npos ? -1 : static_cast<int>(n);
}

template <class T>
void v_StripRange(std::basic_string_view<T> o_Text, std::basic_string_view<T> o_Set, size_t& n_First, size_t& n_End)
{
  n_First = 0;
  n_End = o_Text.size();
  while (n_First < n_End && o_Set.find(o_Text[n_First]) != o_Set.npos)
    ++n_First;
  // Stopping at n_First keeps the range valid when all units are in the set: both ends then equal
  // the size.
  while (n_End > n_First && o_Set.find(o_Text[n_End - 1]) != o_Set.npos)
    --n_End;
}

constexpr char16_t sau_Blanks[] = u" \t\r\n\v\f";
constexpr char sac_Blanks[] = " \t\r\n\v\f";

// The units of a view in the width of `o_Own` for a comparison: two 8-bit
// texts as they are, other pairs through UTF-16. False when the text cannot
// be expressed in the receiver's width (a failed conversion or a character
// without a mapping in its page), which means "no match".
bool b_GetComparable(const st_TextView& o_Own, const st_TextView& o_Text, std::string& o_Bytes, std::u16string& o_Wide,
                     st_TextView& o_Out)
{
  // Copying the receiver's view gives the result its width and page; pointer and length are
  // replaced below. They may refer to o_Bytes or o_Wide, so the caller must keep those alive while
  // it uses o_Out.
  o_Out = o_Own;
  if (o_Own.b_Wide)
  {
    std::u16string_view o_View;
    if (!CT_StringConvert::sb_GetWide(o_Text, o_Wide, o_View))
      return false;
    o_Out.pv_Units = o_View.data() ? static_cast<const void*>(o_View.data()) : u"";
    o_Out.n_Length = o_View.size();
    return true;
  }
  std::string_view o_View;
  bool b_Default = false;
  // A default character put in for an unmapped one could match by accident, so it counts as
  // failure.
  if (!CT_StringConvert::sb_GetBytes(o_Text, o_Own.n_CodePage, true, o_Bytes, o_View, &b_Default) || b_Default)
    return false;
  o_Out.pv_Units = o_View.data() ? o_View.data() : "";
  o_Out.n_Length = o_View.size();
  return true;
}
}  // namespace

CT_String::~CT_String() = default;

size_t CT_String::vn_GetSize() const
{
  const st_TextView o_View = vo_GetView();
  // "abc" takes 4 bytes in an 8-bit string and 8 in a UTF-16 one.
  return (o_View.n_Length + 1) * (o_View.b_Wide ? 2 : 1);
}

int CT_String::vi_Compare(const CT_String& o_Other, int i_Start, int i_Length, unsigned n_Flags) const
{
  st_TextView a = vo_GetView();
  st_TextView b = o_Other.vo_GetView();
  const size_t n_Start = i_Start < 0 ? 0 : std::min(static_cast<size_t>(i_Start), a.n_Length);
  // pv_Units is untyped, so the offset is counted in bytes: two per UTF-16 unit.
  a.pv_Units = static_cast<const char*>(a.pv_Units) + n_Start * (a.b_Wide ? 2 : 1);
  a.n_Length -= n_Start;
  if (i_Length >= 0)
  {
    // Both sides are cut to the same count: "abcdef" from 2 over 3 units against "cdeXY" compares
    // "cde" with "cde" and gives 0.
    a.n_Length = std::min(a.n_Length, static_cast<size_t>(i_Length));
    b.n_Length = std::min(b.n_Length, static_cast<size_t>(i_Length));
  }
  const bool b_NoCase = (n_Flags & sn_IgnoreCase) != 0;
  if (!a.b_Wide && !b.b_Wide)
    return b_NoCase ? i_CompareBytesNoCase(a, b) : i_CompareUnits(a.o_Bytes(), b.o_Bytes(), false);
  std::u16string o_StoreA, o_StoreB;
  std::u16string_view o_A, o_B;
  // Exactly one side is wide here. Ranking the wide one higher makes the sign flip when the
  // operands are swapped.
  if (!CT_StringConvert::sb_GetWide(a, o_StoreA, o_A) || !CT_StringConvert::sb_GetWide(b, o_StoreB, o_B))
    return a.b_Wide ? 1 : -1;  // an undecodable 8-bit side: unequal, in a stable order
  return i_CompareUnits(o_A, o_B, b_NoCase);
}

int CT_String::vn_Find(const CT_String& o_Text, int i_Start) const
{
  const st_TextView o_Own = vo_GetView();
  std::string o_Bytes;
  std::u16string o_Wide;
  st_TextView o_What;
  if (!b_GetComparable(o_Own, o_Text.vo_GetView(), o_Bytes, o_Wide, o_What))
    return -1;
  // Start and result both count the receiver's units from its beginning, so the result is not
  // relative to i_Start.
  const size_t n_Start = i_Start < 0 ? 0 : static_cast<size_t>(i_Start);
  return o_Own.b_Wide ? i_Find(o_Own.o_Wide(), o_What.o_Wide(), n_Start)
                      : i_Find(o_Own.o_Bytes(), o_What.o_Bytes(), n_Start);
}

bool CT_String::vb_Match(const CT_String& o_Pattern) const
{
  const st_TextView o_Own = vo_GetView();
  std::string o_Bytes;
  std::u16string o_Wide;
  st_TextView o_Pat;
  if (!b_GetComparable(o_Own, o_Pattern.vo_GetView(), o_Bytes, o_Wide, o_Pat))
    return false;
  // In an 8-bit receiver ? consumes one byte, so a two-byte character needs two of them.
  return o_Own.b_Wide ? b_MatchUnits(o_Own.o_Wide(), o_Pat.o_Wide()) : b_MatchUnits(o_Own.o_Bytes(), o_Pat.o_Bytes());
}

bool CT_String::b_ReplaceView(size_t n_Start, size_t n_Length, const st_TextView& o_Text, uint32_t n_TargetPage)
{
  const st_TextView o_Own = vo_GetView();
  // The start is clamped first because the room left depends on it; otherwise the subtraction
  // could wrap. With 10 units, start 8 and length 5, the length becomes 2.
  n_Start = n_Clamp(n_Start, o_Own.n_Length);
  n_Length = n_Clamp(n_Length, o_Own.n_Length - n_Start);
  if (o_Own.b_Wide)
  {
    std::u16string o_Store;
    std::u16string_view o_Units;
    if (!CT_StringConvert::sb_GetWide(o_Text, o_Store, o_Units))
      return false;
    // The units may lie in this very string, which vv_Splice permits.
    vv_Splice(n_Start, n_Length, o_Units.data(), o_Units.size(), 1);
  }
  else
  {
    std::string o_Store;
    std::string_view o_Units;
    if (!CT_StringConvert::sb_GetBytes(o_Text, n_TargetPage, false, o_Store, o_Units))
      return false;
    vv_Splice(n_Start, n_Length, o_Units.data(), o_Units.size(), 1);
  }
  return true;
}

void CT_String::vv_Replace(size_t n_Start, size_t n_Length, const CT_String& o_Text)
{
  b_ReplaceView(n_Start, n_Length, o_Text.vo_GetView(), vo_GetView().n_CodePage);
}

void CT_String::vv_Replace(size_t n_Start, size_t n_Length, char16_t u_Char, size_t n_Count)
{
  const st_TextView o_Own = vo_GetView();
  n_Start = n_Clamp(n_Start, o_Own.n_Length);
  n_Length = n_Clamp(n_Length, o_Own.n_Length - n_Start);
  if (o_Own.b_Wide)
  {
    vv_Splice(n_Start, n_Length, &u_Char, 1, n_Count);
    return;
  }
  std::string o_Bytes;
  // One character can become several bytes, and the whole sequence is repeated: a two-byte
  // character with n_Count 3 inserts 6 bytes.
  if (CT_CodePage::sb_FromUnicode(o_Own.n_CodePage, &u_Char, 1, o_Bytes))
    vv_Splice(n_Start, n_Length, o_Bytes.data(), o_Bytes.size(), n_Count);
}

void CT_String::vv_Remove(size_t n_Start, size_t n_Length)
{
  const size_t n_Total = vn_GetLength();
  n_Start = n_Clamp(n_Start, n_Total);
  vv_Splice(n_Start, n_Clamp(n_Length, n_Total - n_Start), nullptr, 0, 0);
}

void CT_String::vv_Truncate(size_t n_Length)
{
  const size_t n_Total = vn_GetLength();
  // A length at or past the end, sn_ToEnd included, changes nothing and skips the splice.
  if (n_Length < n_Total)
    vv_Splice(n_Length, n_Total - n_Length, nullptr, 0, 0);
}

void CT_String::vv_Strip()
{
  vv_Strip(nullptr);
}

void CT_String::vv_Strip(const CT_String* pcco_Set)
{
  const st_TextView o_Own = vo_GetView();
  std::string o_Bytes = sac_Blanks;
  std::u16string o_Wide = sau_Blanks;
  if (pcco_Set && !CT_StringConvert::sb_GetSet(o_Own, pcco_Set->vo_GetView(), o_Bytes, o_Wide))
    return;
  size_t n_First = 0, n_End = 0;
  if (o_Own.b_Wide)
    v_StripRange(o_Own.o_Wide(), std::u16string_view(o_Wide), n_First, n_End);
  else
    v_StripRange(o_Own.o_Bytes(), std::string_view(o_Bytes), n_First, n_End);
  // The tail goes first because n_End counts from the original start. For "  ab " the range is 2
  // to 4: one unit is removed at 4, then two at 0. If all units are stripped, only the second
  // splice runs.
  if (n_End < o_Own.n_Length)
    vv_Splice(n_End, o_Own.n_Length - n_End, nullptr, 0, 0);
  if (n_First > 0)
    vv_Splice(0, n_First, nullptr, 0, 0);
}

void CT_String::v_SetView(const st_TextView& o_Text, int i_CodePage)
{
  const uint32_t n_Page = i_CodePage >= 0 ? static_cast<uint32_t>(i_CodePage) : vo_GetView().n_CodePage;
  // The page is adopted only after the conversion succeeded, so after a failed one the old text
  // keeps its old label.
  if (b_ReplaceView(0, sn_ToEnd, o_Text, n_Page) && i_CodePage >= 0)
    vv_AdoptCodePage(n_Page);
}

void CT_String::v_Set(const CT_String* pcco_Text, int i_Length, int i_CodePage)
{
  if (!pcco_Text)
  {
    vv_Clear();
    // Even an emptied string takes a named page, which then applies to text set later.
    if (i_CodePage >= 0)
      vv_AdoptCodePage(static_cast<uint32_t>(i_CodePage));
    return;
  }
  st_TextView o_Text = pcco_Text->vo_GetView();
  // Only the local view is shortened; the source string is not touched.
  if (i_Length >= 0)
    o_Text.n_Length = std::min(o_Text.n_Length, static_cast<size_t>(i_Length));
  v_SetView(o_Text, i_CodePage);
}

void CT_String::v_Set(const char* qcc_Text, size_t n_Length, int i_CodePage)
{
  st_TextView o_Text;
  o_Text.pv_Units = qcc_Text ? qcc_Text : "";
  o_Text.n_Length = sn_TextLength(qcc_Text, n_Length);
  const st_TextView o_Own = vo_GetView();
  // The bytes are in the named page, or in the receiver's own one; an 8-bit
  // receiver takes them unchanged and adopts a named page.
  o_Text.n_CodePage = i_CodePage >= 0 ? static_cast<uint32_t>(i_CodePage) : o_Own.b_Wide ? 0 : o_Own.n_CodePage;
  // For an 8-bit receiver the source page and the target page are the same here. With own page
  // 1252 and i_CodePage 65001, both are 65001, the bytes go in as they are, and the label then
  // changes to 65001.
  v_SetView(o_Text, i_CodePage);
}

void CT_String::v_Set(const char16_t* qcu_Text, size_t n_Length)
{
  st_TextView o_Text;
  o_Text.b_Wide = true;
  o_Text.pv_Units = qcu_Text ? qcu_Text : u"";
  o_Text.n_Length = sn_TextLength(qcu_Text, n_Length);
  v_SetView(o_Text, si_OwnCodePage);
}

void CT_String::vv_FormatArgs(const char* qccz_Format, CT_ArgList o_Args)
{
  const st_TextView o_Own = vo_GetView();
  const uint32_t n_Page = o_Own.b_Wide ? 0 : o_Own.n_CodePage;
  std::string o_Out;
  // Output is built in a separate buffer because arguments refer to their text without copying it.
  // A string can thus be an argument of its own v_Format, as its text stays intact until v_Set.
  v_FormatArgs(o_Out, qccz_Format ? qccz_Format : "", o_Args.ao_Get(), n_Page);
  // For a wide receiver v_Set decodes with page 0, the same page given to the formatter above; the
  // two must agree.
  v_Set(o_Out.data(), o_Out.size(), si_OwnCodePage);
}

void CT_String::vv_FormatArgs(const char16_t* qcuz_Format, CT_ArgList o_Args)
{
  const st_TextView o_Own = vo_GetView();
  std::u16string o_Out;
  v_FormatArgs(o_Out, qcuz_Format ? qcuz_Format : u"", o_Args.ao_Get(), o_Own.b_Wide ? 0 : o_Own.n_CodePage);
  // An 8-bit receiver gets the UTF-16 result converted into its own page here.
  v_Set(o_Out.data(), o_Out.size());
}
