/*
 * Maps character sets to face name suffixes, sample letters and default faces, and keeps a
 * process-wide table of opened fonts counted by hires. spco_Hire finds or opens a font through the
 * current backend, sv_Fire lowers its count, and sv_FreeUnused deletes those at zero. The table's
 * mutex covers the list and the counts but not measuring, so a caller must hold a hire for as long
 * as it uses a font. The sample letters also serve to test whether a font covers a locale's
 * script.
 */
#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct st_Specifier
{
  int i_CharacterSet;
  std::u16string_view o_Text;
};
constexpr st_Specifier saso_Specifiers[] = {
  {238, u"CE"},     {204, u"Cyr"},      {161, u"Greek"},    {162, u"Tur"},
  {186, u"Baltic"}, {177, u"(Hebrew)"}, {178, u"(Arabic)"}, {163, u"(Vietnamese)"},
};

// The entry whose specifier ends the name after a blank, or null.
const st_Specifier* spcso_SpecifierOf(std::u16string_view o_Name)
{
  // The size test demands at least one character before the blank, so " CE" alone is no match. In
  // "Arial CE" the blank is found at 8 - 2 - 1 = 5; "SPACE" ends with the same letters but has 'A'
  // there and is refused.
  for (const st_Specifier& so : saso_Specifiers)
    if (o_Name.size() > so.o_Text.size() + 1 && o_Name.ends_with(so.o_Text) &&
        o_Name[o_Name.size() - so.o_Text.size() - 1] == u' ')
      return &so;
  return nullptr;
}
struct st_Sample
{
  int i_CharacterSet;
  std::u16string_view o_Text;
};
// The first row must stay the western one: so_SampleOf falls back to it for a set that has no row.
constexpr st_Sample saso_Samples[] = {
  {0, u"AaBbYyZz"},     {238, u"AaBbÁáÔô"},   {204, u"AaBbБбФф"},   {161, u"AaBbΑαΒβ"},
  {162, u"AaBbĞğŞş"},   {186, u"AaBbĀāŠš"},   {177, u"אבגדהו"},     {178, u"أبجد هوز"},
  {163, u"AaBbƯưƠơ"},   {222, u"AaBbกขคง"},   {128, u"Aaあア亜宇"}, {129, u"Aa가나다라"},
  {130, u"Aa가나다라"}, {134, u"Aa中文字体"}, {136, u"Aa中文字體"}, {2, u"Symbol"},
};

std::u16string_view so_SampleOf(int i_CharacterSet)
{
  for (const st_Sample& so : saso_Samples)
    if (so.i_CharacterSet == i_CharacterSet)
      return so.o_Text;
  return saso_Samples[0].o_Text;
}

// Letters of the scripts whose locales have no character set of their own
// (Unicode-only locales), by primary language.
struct st_ScriptLetters
{
  unsigned n_PrimaryLanguage;
  std::u16string_view o_Letters;
};
constexpr st_ScriptLetters saso_UnicodeOnlyScripts[] = {
  {0x39, u"कखग"}, {0x4E, u"कखग"}, {0x4F, u"कखग"}, {0x57, u"कखग"}, {0x45, u"কখগ"}, {0x46, u"ਕਖਗ"}, {0x47, u"કખગ"},
  {0x48, u"କଖଗ"}, {0x49, u"கஙச"}, {0x4A, u"కఖగ"}, {0x4B, u"ಕಖಗ"}, {0x4C, u"കഖഗ"}, {0x2B, u"ԱԲԳ"}, {0x37, u"აბგ"},
};

// The letters that show whether a font covers a locale's script: the
// non-ASCII letters of its character set's sample, else its script's.
std::u16string so_ScriptLettersOf(unsigned n_Locale)
{
  unsigned n_Charset = CT_LocaleInfo::sn_GetDefaultCharset(n_Locale);
  std::u16string o_Letters;
  if (n_Charset == 1)
  {
    for (const st_ScriptLetters& so : saso_UnicodeOnlyScripts)
      if (so.n_PrimaryLanguage == (n_Locale & 0x3FF))
        o_Letters = so.o_Letters;
  }
  else
    for (char16_t c : so_SampleOf(static_cast<int>(n_Charset)))
      if (c > 0x7F && c != u' ')
        o_Letters += c;
  // Nothing is collected for the western set, whose sample is all ASCII, or for a Unicode-only
  // language without a row above; such locales are judged by "A" alone.
  return o_Letters.empty() ? u"A" : o_Letters;
}

// Calls f with each character (a surrogate pair as one).
template <class F>
void sv_ForEachCharacter(const char16_t* qcu_Text, size_t n_Length, F f)
{
  for (size_t i = 0; i < n_Length; ++i)
  {
    char32_t c = qcu_Text[i];
    // The bound is tested before the next unit is read, so a high surrogate at the end is passed
    // on as it stands, as is any other unpaired one. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600, and the increment skips the low half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n_Length && qcu_Text[i + 1] >= 0xDC00 && qcu_Text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (qcu_Text[++i] - 0xDC00);
    f(c);
  }
}

bool sb_SameFaceName(const CT_UString& a, const CT_UString& b)
{
  return a.vi_Compare(b, 0, -1, CT_String::sn_IgnoreCase) == 0;
}

// o_Lock guards the list, the system font pointer and the m_n_Hires of the listed fonts.
struct st_FontTable
{
  std::mutex o_Lock;
  std::vector<CT_LogicalFont*> apco_Fonts;
  const CT_LogicalFont* pcco_SystemFont = nullptr;
};

st_FontTable& sro_Fonts()
{
  // Never destroyed: fonts may be given back while the process exits.
  static st_FontTable* spso_Table = new st_FontTable;
  return *spso_Table;
}
}  // namespace

// Leaves m_pco_Face empty, though the measuring methods dereference it unchecked; spco_Hire fills
// it before the font enters the table.
CT_LogicalFont::CT_LogicalFont(const CT_FontBackend* pcco_Backend, const st_FontRequest& ro_Request, unsigned n_Points)
  : m_pcco_Backend(pcco_Backend), m_so_Request(ro_Request), m_n_Points(n_Points)
{
  m_o_Face.v_Set(ro_Request.o_Face.data(), ro_Request.o_Face.size());
}

CT_LogicalFont::~CT_LogicalFont() = default;

int CT_LogicalFont::i_GetCodePage() const
{
  return CT_FontManager::sn_GetCodePage(i_GetCharset());
}

unsigned CT_LogicalFont::n_GetTextExtent(const char16_t* qcu_Text, size_t n_Length) const
{
  int i_Sum = 0;
  sv_ForEachCharacter(qcu_Text, n_Length, [&](char32_t c) { i_Sum += m_pco_Face->vi_GetAdvance(c); });
  return static_cast<unsigned>(i_Sum);
}

unsigned CT_LogicalFont::n_GetTextExtent(const char* qcc_Text, size_t n_Length) const
{
  // n_Length counts bytes, but advances belong to characters, so the text is decoded first; a
  // double-byte character then adds one advance, not two.
  std::u16string o_Text;
  CT_CodePage::sb_ToUnicode(static_cast<uint32_t>(i_GetCodePage()), qcc_Text, n_Length, o_Text);
  return n_GetTextExtent(o_Text.data(), o_Text.size());
}

bool CT_LogicalFont::b_IsLocaleSupported(unsigned n_Locale) const
{
  std::u16string o_Letters = so_ScriptLettersOf(n_Locale);
  bool b_All = true;
  // Glyphs are asked for rather than advances, because a fallback font would supply an advance for
  // a missing letter too. One missing letter makes the answer false.
  sv_ForEachCharacter(o_Letters.data(), o_Letters.size(),
                      [&](char32_t c) { b_All = b_All && m_pco_Face->vb_HasGlyph(c); });
  return b_All;
}

int CT_FontManager::sn_GetCodePage(int i_CharacterSet)
{
  // Tested before the cast, which would turn -1 into a huge unsigned set number.
  if (i_CharacterSet < 0)
    return 0;
  return static_cast<int>(CT_LocaleInfo::sn_GetCodePageOfCharset(static_cast<unsigned>(i_CharacterSet)));
}

bool CT_FontManager::sb_GetCharset(std::u16string_view o_FaceName, int* pi_CharacterSet)
{
  const st_Specifier* pcso = spcso_SpecifierOf(o_FaceName);
  if (pcso == nullptr)
    return false;
  *pi_CharacterSet = pcso->i_CharacterSet;
  return true;
}

bool CT_FontManager::sb_GetCharsetSpecifier(int i_CharacterSet, CT_String* pco_Specifier)
{
  for (const st_Specifier& so : saso_Specifiers)
    if (so.i_CharacterSet == i_CharacterSet)
    {
      pco_Specifier->v_Set(so.o_Text.data(), so.o_Text.size());
      return true;
    }
  return false;
}

void CT_FontManager::sv_StripCharsetSpecifier(CT_String* pco_Name)
{
  CT_UString o_Name;
  o_Name.v_Set(pco_Name);
  // The extra 1 takes the blank away too: "Arial CE" is cut to 8 - 2 - 1 = 5 characters.
  if (const st_Specifier* pcso = spcso_SpecifierOf(o_Name.o_GetText()))
    pco_Name->vv_Truncate(o_Name.vn_GetLength() - pcso->o_Text.size() - 1);
}

void CT_FontManager::sv_GetSystemDefaultFont(CT_String* pco_Face, int* pi_Size, unsigned n_LanguageID)
{
  if (n_LanguageID == 0)
    n_LanguageID = CT_LocaleInfo::sn_GetUserDefaultLangID();
  const char16_t* qcuz_Face = u"DejaVu Sans";
  // The low ten bits hold the primary language, so regional variants share a case: 0x0404 and
  // 0x0804 both reach 0x04, where the full id then chooses between traditional and simplified.
  switch (n_LanguageID & 0x3FF)
  {
  case 0x04:
    // Taiwan, Hong Kong and Macao write traditional characters.
    qcuz_Face = n_LanguageID == 0x0404 || n_LanguageID == 0x0C04 || n_LanguageID == 0x1404 ? u"Noto Sans CJK TC"
                                                                                           : u"Noto Sans CJK SC";
    break;
  case 0x11:
    qcuz_Face = u"Noto Sans CJK JP";
    break;
  case 0x12:
    qcuz_Face = u"Noto Sans CJK KR";
    break;
  default:
    break;
  }
  if (pco_Face)
    pco_Face->v_Set(qcuz_Face);
  if (pi_Size)
    *pi_Size = 8;
}

CT_LogicalFont* CT_FontManager::spco_Hire(const CT_String* pcco_Face, int i_Charset, unsigned n_Points, bool b_Bold,
                                          bool b_Italic, bool b_Underline, bool b_StrikeOut)
{
  // The default name is filled in before the search, so a hire without a face shares its font with
  // a hire that names the default face.
  CT_UString o_Face;
  if (pcco_Face && !pcco_Face->vb_IsEmpty())
    o_Face.v_Set(pcco_Face);
  else
    sv_GetSystemDefaultFont(&o_Face, nullptr);
  st_FontRequest so_Request;
  so_Request.o_Face = o_Face.o_GetText();
  so_Request.i_Charset = i_Charset;
  // The minimum is taken while the value is still unsigned, since a huge size could turn negative
  // in the cast and end up as 0 points. The key keeps the size as asked: 2000 and 3000 points are
  // separate fonts of equal height.
  so_Request.i_Height =
    CT_FontBackend::si_HeightOfPoints(static_cast<int>(std::min<unsigned>(n_Points, CT_FontBackend::si_MaxPoints)));
  so_Request.i_Weight = b_Bold ? 700 : 400;
  so_Request.b_Italic = b_Italic;
  so_Request.b_Underline = b_Underline;
  so_Request.b_StrikeOut = b_StrikeOut;
  CT_FontBackend* pco_Backend = CT_FontBackend::spco_GetBackend();

  st_FontTable& ro_Table = sro_Fonts();
  // Held over both the search and the opening, so two threads hiring the same attributes cannot
  // each add a font.
  std::lock_guard o_Guard(ro_Table.o_Lock);
  for (CT_LogicalFont* pco : ro_Table.apco_Fonts)
  {
    // The key is what was asked for, not what it resolved to: character set 1 and the set it
    // resolves to give two fonts. The backend is part of it, so a newly installed backend does not
    // get faces opened by the former one.
    const st_FontRequest& ro = pco->m_so_Request;
    if (pco->m_pcco_Backend == pco_Backend && pco->m_n_Points == n_Points && ro.i_Charset == i_Charset &&
        ro.i_Weight == so_Request.i_Weight && ro.b_Italic == b_Italic && ro.b_Underline == b_Underline &&
        ro.b_StrikeOut == b_StrikeOut && sb_SameFaceName(pco->m_o_Face, o_Face))
    {
      // This also revives a font whose count had fallen to 0 but which sv_FreeUnused has not yet
      // removed.
      ++pco->m_n_Hires;
      return pco;
    }
  }
  auto* pco_Font = new CT_LogicalFont(pco_Backend, so_Request, n_Points);
  pco_Font->m_pco_Face.reset(pco_Backend->vpco_Open(so_Request));
  pco_Font->m_n_Hires = 1;
  ro_Table.apco_Fonts.push_back(pco_Font);
  return pco_Font;
}

void CT_FontManager::sv_Fire(const CT_LogicalFont* pcco_Font)
{
  st_FontTable& ro_Table = sro_Fonts();
  std::lock_guard o_Guard(ro_Table.o_Lock);
  // The pointer is only compared, not followed, so null or a font already deleted simply finds no
  // entry. Further calls at count 0 change nothing.
  for (CT_LogicalFont* pco : ro_Table.apco_Fonts)
    if (pco == pcco_Font && pco->m_n_Hires > 0)
      --pco->m_n_Hires;
}

void CT_FontManager::sv_FreeUnused()
{
  st_FontTable& ro_Table = sro_Fonts();
  std::vector<CT_LogicalFont*> apco_Unused;
  {
    // Unused fonts leave the table under the lock, after which no hire can find them. They are
    // deleted once it is released, so the backend's face destructors do not run while other
    // threads wait for the table.
    std::lock_guard o_Guard(ro_Table.o_Lock);
    std::erase_if(ro_Table.apco_Fonts, [&](CT_LogicalFont* pco) {
      if (pco->m_n_Hires > 0)
        return false;
      apco_Unused.push_back(pco);
      return true;
    });
  }
  for (CT_LogicalFont* pco : apco_Unused)
    delete pco;
}

const CT_LogicalFont* CT_FontManager::spcco_GetSystemDefaultFont()
{
  st_FontTable& ro_Table = sro_Fonts();
  {
    std::lock_guard o_Guard(ro_Table.o_Lock);
    // After a change of backend the cached font no longer fits and a new one is hired. The former
    // one keeps its hire, so sv_FreeUnused does not delete it under callers that still hold it.
    if (ro_Table.pcco_SystemFont && ro_Table.pcco_SystemFont->m_pcco_Backend == CT_FontBackend::spco_GetBackend())
      return ro_Table.pcco_SystemFont;
  }
  // The lock has to be released by here, because spco_Hire takes the same non-recursive mutex. Two
  // threads may both get this far; they receive the same font with its count raised twice, which
  // does no harm as this hire is not given back.
  CT_UString o_Face;
  int i_Size = 0;
  sv_GetSystemDefaultFont(&o_Face, &i_Size);
  unsigned n_Charset = CT_LocaleInfo::sn_GetDefaultCharset(CT_LocaleInfo::sn_GetUserDefaultLCID());
  const CT_LogicalFont* pcco_Font =
    spco_Hire(&o_Face, static_cast<int>(n_Charset), static_cast<unsigned>(i_Size), false, false, false, false);
  std::lock_guard o_Guard(ro_Table.o_Lock);
  ro_Table.pcco_SystemFont = pcco_Font;
  return pcco_Font;
}

void CT_FontManager::sv_GetFontSampleText(CT_String* pco_Text, int i_Charset)
{
  // A set without a row, such as 1, gets the western letters, so the text is never left empty.
  std::u16string_view o_Sample = so_SampleOf(i_Charset);
  pco_Text->v_Set(o_Sample.data(), o_Sample.size());
}

size_t CT_FontManager::sn_GetKeptFontCount()
{
  st_FontTable& ro_Table = sro_Fonts();
  std::lock_guard o_Guard(ro_Table.o_Lock);
  return ro_Table.apco_Fonts.size();
}
