// The measuring of fonts, behind a small backend so that the foundation
// needs no window system.
//
// A backend opens faces: a request names a face, a character set, a pixel
// height in the LOGFONT convention (negative: the character height, the em;
// positive: the cell height, ascent + descent; 0: the default, an 11-pixel
// em) and a style. An open face answers its metrics, the advance of each
// character in whole pixels and whether its family has a glyph for a
// character. The extent of a text is always the sum of its characters'
// advances (no kerning, no fractional advances): layouts measure a word once
// and add.
//
// Backends: the window layer installs its own at start-up (the pinned fonts
// through the window system, at 96 dpi). Until then, and in programs without
// windows, CT_FakeFontBackend answers: fixed metrics, nothing drawn.
//
// Ownership: vpco_Open's face belongs to the caller. A backend that is
// installed is not owned; it must outlive the faces it opened. Threads:
// installing is atomic; the installed backend and its faces must accept calls
// from any thread (the fake is read-only once set up: set it up before use).
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct st_FontRequest
{
  std::u16string o_Face;  // empty: the default face
  int i_Charset = 0;      // a Windows character set (0 ANSI, 1 default, 128 Shift-JIS ...)
  int i_Height = 0;       // pixels, LOGFONT convention (see above)
  int i_Weight = 400;     // 400 normal, 700 bold
  bool b_Italic = false;
  bool b_Underline = false;
  bool b_StrikeOut = false;
};

// Pixels at 96 dpi, as a text-metric record gives them. i_Height =
// i_Ascent + i_Descent; i_InternalLeading = i_Height - the em.
struct st_FontMetrics
{
  int i_Height = 0;
  int i_Ascent = 0;
  int i_Descent = 0;
  int i_InternalLeading = 0;
  int i_ExternalLeading = 0;
  int i_AverageWidth = 0;
  int i_MaxWidth = 0;
  int i_Weight = 400;
  bool b_Italic = false;
  int i_Charset = 0;  // the face's character set: the requested one, DEFAULT_CHARSET resolved
};

class QLX_BASIS_API CT_FontFace
{
public:
  virtual ~CT_FontFace();
  virtual const st_FontMetrics& vrco_GetMetrics() const = 0;
  // The advance of one character in pixels (the fallback's advance when the
  // family has no glyph for it).
  virtual int vi_GetAdvance(char32_t c) const = 0;
  // True when the family itself (not a fallback) has a glyph for c.
  virtual bool vb_HasGlyph(char32_t c) const = 0;
  // The family the face resolved to ("Arial" may be "Liberation Sans").
  virtual std::u16string vo_GetFamily() const = 0;
  // A handle a device context of the window layer can select (its HFONT);
  // null when the backend draws nothing.
  virtual void* vpv_GetHandle() const = 0;
};

class QLX_BASIS_API CT_FontBackend
{
public:
  virtual ~CT_FontBackend();
  // Never null: a face the backend cannot find resolves to its default face.
  virtual CT_FontFace* vpco_Open(const st_FontRequest& ro_Request) = 0;
  // The installed families, sorted.
  virtual std::vector<std::u16string> vao_GetFamilies() const = 0;

  // Installs a backend (null: the built-in fake) and returns the previous one
  // (null when the built-in fake was installed).
  static CT_FontBackend* spco_SetBackend(CT_FontBackend* pco_Backend);
  // The installed backend, the built-in fake when none is.
  static CT_FontBackend* spco_GetBackend();

  // The em in pixels of a LOGFONT height; i_CellToEm scales a positive (cell)
  // height by the face's em / cell ratio, given as em and cell of one size.
  static int si_EmOfHeight(int i_Height, int i_SampleEm, int i_SampleCell);
  // The LOGFONT height of a point size at 96 dpi: -(points * 96 / 72), rounded.
  // Sizes are taken in 0..si_MaxPoints (the largest a word processor sets).
  static constexpr int si_MaxPoints = 1638;
  static int si_HeightOfPoints(int i_Points);
};

// Fixed metrics, for tests of layouts and for programs without windows. For
// an em of E pixels: ascent = E - E / 5, descent = E / 5, no leading; every
// character's advance is E / 2 unless set (a set width is the advance at an
// em of 10 pixels and scales with E: width * E / 10). Bold adds 1 to every
// advance. Coverage: the characters below U+0590 (Latin, Greek, Cyrillic)
// unless changed. Families: "DejaVu Sans", "Liberation Mono", "Liberation
// Sans", "Liberation Serif" unless changed. Every face is one of them: an
// unknown face resolves to "DejaVu Sans". The handle is null.
class QLX_BASIS_API CT_FakeFontBackend : public CT_FontBackend
{
public:
  CT_FakeFontBackend();
  ~CT_FakeFontBackend() override;

  CT_FontFace* vpco_Open(const st_FontRequest& ro_Request) override;
  std::vector<std::u16string> vao_GetFamilies() const override;

  void v_SetAdvance(char32_t c, int i_WidthAt10);
  // Characters from..to (inclusive) are covered or not.
  void v_SetCoverage(char32_t c_From, char32_t c_To, bool b_Covered);
  void v_SetFamilies(std::vector<std::u16string> ao_Families);

  int i_GetAdvance(char32_t c, int i_Em, bool b_Bold) const;
  bool b_Covers(char32_t c) const;

private:
  std::map<char32_t, int> m_o_Advances;
  // Ranges applied in order; the last that holds c decides.
  std::vector<std::pair<std::pair<char32_t, char32_t>, bool>> m_ao_Coverage;
  std::vector<std::u16string> m_ao_Families;
};
