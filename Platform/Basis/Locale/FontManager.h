// Fonts: what the system needs to know of a font without drawing it.
//
// CT_FontManager answers the Windows code page that belongs to a font's
// character set (the N of an RTF \fcharsetN), so that the bytes written in
// that font can be decoded. The answer comes from the locale tables
// (CT_LocaleInfo::sn_GetCodePageOfCharset): 0 -> 1252, 238 -> 1250,
// 204 -> 1251, 128 -> 932, ...; a set without an ANSI page of its own
// (DEFAULT_CHARSET 1, SYMBOL_CHARSET 2, the Mac and OEM sets) and every
// unknown or negative number answer 0, the system ANSI page.
//
// Charset specifiers: the script suffix of the fonts that carry one script
// of a larger font under a name of their own ("Times New Roman CE"): 238
// "CE", 204 "Cyr", 161 "Greek", 162 "Tur", 186 "Baltic", 177 "(Hebrew)",
// 178 "(Arabic)", 163 "(Vietnamese)"; a name carries one after a blank,
// matched exactly. The western set and the sets whose faces are named
// otherwise have none. sb_GetCharset answers the character set a face name
// stands for where the suffix tells it; any other name is not known: there
// is no font enumeration to ask, so the caller decides (the text library
// takes the default character set of the document's language).
//
// sv_GetSystemDefaultFont answers the system's default face and point size
// for a language: the pinned "DejaVu Sans" at 8 points, except for Chinese
// (simplified or traditional by region), Japanese and Korean, which get the
// matching Noto Sans CJK face, since the pinned faces hold no ideographs.
//
// Logical fonts: spco_Hire gives a CT_LogicalFont for a face, character
// set, point size and style, measured by the installed font backend
// (FontBackend.h) at 96 dpi. Hiring the same attributes again (the face
// compared case-blind, as given) gives the same object while it is hired, and
// counts; sv_Fire gives one hire back; a font nobody hires stays kept until
// sv_FreeUnused deletes it, so a font that comes and goes is not re-opened
// each time. spcco_GetSystemDefaultFont is hired for the process and never
// given back. An empty or null face asks for the system default face.
//
// Sample texts: sv_GetFontSampleText gives a few letters of a character
// set's script ("AaBbYyZz" for the western set) for font dialogs to show.
//
// Costs: the charset members scan a table of fifteen rows; a hire scans the
// kept fonts (a few dozen) and opens a face at most once. Threads: every
// member may be called from any thread; a hired font may be used from any
// thread while it is hired. Nothing fails: a face the backend does not know
// resolves to its default face.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Strings/String.h"

#include <memory>
#include <string_view>

// A hired font: its attributes as asked and its measures as the backend
// gives them. Widths and heights are pixels; the extent of a text is the sum
// of its characters' advances (a surrogate pair is one character).
class QLX_BASIS_API CT_LogicalFont
{
public:
  CT_LogicalFont(const CT_LogicalFont&) = delete;
  CT_LogicalFont& operator=(const CT_LogicalFont&) = delete;
  ~CT_LogicalFont();

  const CT_UString& rco_GetFace() const { return m_o_Face; }
  // The family the face resolved to.
  std::u16string o_GetFamily() const { return m_pco_Face->vo_GetFamily(); }
  unsigned n_GetPoints() const { return m_n_Points; }
  unsigned n_GetWeight() const { return static_cast<unsigned>(m_pco_Face->vrco_GetMetrics().i_Weight); }
  bool b_GetItalic() const { return m_so_Request.b_Italic; }
  bool b_GetUnderline() const { return m_so_Request.b_Underline; }
  bool b_GetStrikeOut() const { return m_so_Request.b_StrikeOut; }
  // The character set the face has (DEFAULT_CHARSET resolved to the user's).
  int i_GetCharset() const { return m_pco_Face->vrco_GetMetrics().i_Charset; }
  // The code page of that character set (CT_FontManager::sn_GetCodePage).
  int i_GetCodePage() const;

  const st_FontMetrics& rco_GetMetrics() const { return m_pco_Face->vrco_GetMetrics(); }
  unsigned n_GetAscent() const { return static_cast<unsigned>(rco_GetMetrics().i_Ascent); }
  unsigned n_GetDescent() const { return static_cast<unsigned>(rco_GetMetrics().i_Descent); }
  unsigned n_GetHeight() const { return static_cast<unsigned>(rco_GetMetrics().i_Height); }
  unsigned n_GetAverageWidth() const { return static_cast<unsigned>(rco_GetMetrics().i_AverageWidth); }

  unsigned n_GetTextExtent(const char16_t* qcu_Text, size_t n_Length) const;
  unsigned n_GetTextExtent(std::u16string_view o_Text) const { return n_GetTextExtent(o_Text.data(), o_Text.size()); }
  // The extent of 8-bit text in the font's code page.
  unsigned n_GetTextExtent(const char* qcc_Text, size_t n_Length) const;
  // True when the family has glyphs for the script of a Windows locale.
  bool b_IsLocaleSupported(unsigned n_Locale) const;
  // What a device context of the window layer selects (null with no window system).
  void* pv_GetHandle() const { return m_pco_Face->vpv_GetHandle(); }

private:
  friend class CT_FontManager;
  CT_LogicalFont(const CT_FontBackend* pcco_Backend, const st_FontRequest& ro_Request, unsigned n_Points);

  const CT_FontBackend* m_pcco_Backend;  // the backend that opened the face (part of the key)
  st_FontRequest m_so_Request;
  CT_UString m_o_Face;
  unsigned m_n_Points;
  std::unique_ptr<CT_FontFace> m_pco_Face;
  unsigned m_n_Hires = 0;
};

class QLX_BASIS_API CT_FontManager
{
public:
  static int sn_GetCodePage(int i_CharacterSet);
  // True with the set in *pi_CharacterSet when the face name has a script
  // suffix; false (the output untouched) for any other name.
  static bool sb_GetCharset(std::u16string_view o_FaceName, int* pi_CharacterSet);
  // The specifier of the character set into the string; false (the string
  // untouched) for a set without one.
  static bool sb_GetCharsetSpecifier(int i_CharacterSet, CT_String* pco_Specifier);
  // Removes a trailing blank and charset specifier from a font name
  // ("Arial CE" becomes "Arial"); other names stay as they are.
  static void sv_StripCharsetSpecifier(CT_String* pco_Name);
  // The default face into *pco_Face and its size into *pi_Size (either may
  // be null) for a Windows language id; 0 asks for the user's language.
  static void sv_GetSystemDefaultFont(CT_String* pco_Face, int* pi_Size, unsigned n_LanguageID = 0);

  // A font with these attributes, hired once more; never null.
  static CT_LogicalFont* spco_Hire(const CT_String* pcco_Face, int i_Charset, unsigned n_Points, bool b_Bold,
                                   bool b_Italic, bool b_Underline, bool b_StrikeOut);
  // Gives one hire back; null and fonts not hired are ignored.
  static void sv_Fire(const CT_LogicalFont* pcco_Font);
  // Deletes the kept fonts that nobody hires.
  static void sv_FreeUnused();
  // The system default font of the user's language, hired for the process.
  static const CT_LogicalFont* spcco_GetSystemDefaultFont();
  // A few letters of the character set's script into the string.
  static void sv_GetFontSampleText(CT_String* pco_Text, int i_Charset);
  // The number of kept fonts, hired or not (for tests).
  static size_t sn_GetKeptFontCount();
};
