// Font objects: LOGFONT to a pinned family, the fixed rendering set-up, the
// metrics and advances, family enumeration and the font backend the
// foundation measures with.
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Win32/GDI/GdiInt.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
// Faces the program names that are not installed, and the pinned family
// that stands for each.
struct st_Alias
{
  std::u16string_view o_Face;
  std::u16string_view o_Family;
};
// so_ResolveFamily searches this table before the installed families, so these names give the
// pinned family even on a machine that has the real face.
constexpr st_Alias saso_Aliases[] = {
  {u"Arial", u"Liberation Sans"},  {u"Helvetica", u"Liberation Sans"},   {u"Times New Roman", u"Liberation Serif"},
  {u"Times", u"Liberation Serif"}, {u"Courier New", u"Liberation Mono"}, {u"Courier", u"Liberation Mono"},
};
constexpr std::u16string_view so_DefaultFamily = u"DejaVu Sans";
// Japanese and the CJK ideographs, which the pinned families lack, are drawn
// from this pinned family (fonts-ipafont-gothic) whatever family was asked
// for, rather than from whichever font fontconfig would find on the machine.
constexpr std::u16string_view so_CJKFamily = u"IPAGothic";

// Ignores case for A to Z only; other characters must match exactly. The size test comes first
// because std::equal is given no end for the second range and would read past a shorter name.
bool sb_SameName(std::u16string_view a, std::u16string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

QString so_ToQString(std::u16string_view o)
{
  return QString(reinterpret_cast<const QChar*>(o.data()), static_cast<qsizetype>(o.size()));
}

std::u16string so_FromQString(const QString& o)
{
  return std::u16string(reinterpret_cast<const char16_t*>(o.utf16()), static_cast<size_t>(o.size()));
}

// Turns DEFAULT_CHARSET into the character set of the user's default locale; any other value
// passes through unchanged.
int si_ResolvedCharset(int i_Charset)
{
  if (i_Charset != DEFAULT_CHARSET)
    return i_Charset;
  return static_cast<int>(CT_LocaleInfo::sn_GetDefaultCharset(CT_LocaleInfo::sn_GetUserDefaultLCID()));
}

// The QFont of a family at an em, with the one rendering set-up: no
// antialiasing, no hinting, no kerning.
QFont so_MakeQFont(std::u16string_view o_Family, int i_Em, const st_FontRequest& ro)
{
  QFont o(so_ToQString(o_Family));
  // The order is the fallback order: the asked family first, then the CJK family for characters
  // the first one lacks.
  o.setFamilies({so_ToQString(o_Family), so_ToQString(so_CJKFamily)});
  // Qt refuses a pixel size of zero or less, so the em is held at 1 or more.
  o.setPixelSize(std::max(1, i_Em));
  // The cast works because Qt's weights use the same scale as LOGFONT, where 400 is normal and 700
  // bold.
  o.setWeight(static_cast<QFont::Weight>(ro.i_Weight));
  o.setItalic(ro.b_Italic);
  o.setUnderline(ro.b_Underline);
  o.setStrikeOut(ro.b_StrikeOut);
  o.setKerning(false);
  o.setHintingPreference(QFont::PreferNoHinting);
  o.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  return o;
}

// The family a face resolves to.
std::u16string so_ResolveFamily(std::u16string_view o_Face)
{
  CT_UString o_Name(o_Face);
  CT_FontManager::sv_StripCharsetSpecifier(&o_Name);
  std::u16string_view o_Stripped = o_Name.o_GetText();
  for (const st_Alias& so : saso_Aliases)
    if (sb_SameName(so.o_Face, o_Stripped))
      return std::u16string(so.o_Family);
  if (!o_Stripped.empty())
  {
    // The font database needs a GUI application object, so one must exist before the families are
    // listed.
    sv_EnsureGuiApplication();
    for (const QString& o : QFontDatabase::families())
      if (sb_SameName(so_FromQString(o), o_Stripped))
        return so_FromQString(o);
  }
  return std::u16string(so_DefaultFamily);
}

st_FontRequest so_RequestOf(const LOGFONTW& ro)
{
  st_FontRequest so;
  // The name ends at the first 0, or after all 32 characters if there is none.
  so.o_Face.assign(ro.lfFaceName,
                   static_cast<size_t>(std::find(ro.lfFaceName, ro.lfFaceName + LF_FACESIZE, 0) - ro.lfFaceName));
  so.i_Charset = ro.lfCharSet;
  so.i_Height = ro.lfHeight;
  // FW_DONTCARE becomes 400; other weights are clamped, so 50 gives 100 and 1000 gives 900.
  so.i_Weight = ro.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(static_cast<int>(ro.lfWeight), 100, 900);
  so.b_Italic = ro.lfItalic != 0;
  so.b_Underline = ro.lfUnderline != 0;
  so.b_StrikeOut = ro.lfStrikeOut != 0;
  return so;
}

// The reverse of so_RequestOf for the fields a request holds; width, escapement, orientation and
// the rest stay 0. At most 31 characters of the name are copied, so the zeroed last one still ends
// it.
LOGFONTW so_LogFontOf(const st_FontRequest& ro)
{
  LOGFONTW so{};
  so.lfHeight = ro.i_Height;
  so.lfWeight = ro.i_Weight;
  so.lfItalic = ro.b_Italic;
  so.lfUnderline = ro.b_Underline;
  so.lfStrikeOut = ro.b_StrikeOut;
  so.lfCharSet = static_cast<BYTE>(ro.i_Charset);
  std::copy_n(ro.o_Face.begin(), std::min<size_t>(ro.o_Face.size(), LF_FACESIZE - 1), so.lfFaceName);
  return so;
}

// A face measured by Qt on the pinned fonts. Its measures may be asked from
// any thread (the foundation's fonts are shared); its handle, a drawing
// object, on the GUI thread only.
class CT_QtFontFace final : public CT_FontFace
{
public:
  // The order matters: the application must exist before fonts are measured, the family must be
  // known before a sample can be made, and the em before the final font.
  explicit CT_QtFontFace(const st_FontRequest& ro_Request) : m_so_Request(ro_Request)
  {
    sv_EnsureGuiApplication();
    m_o_Family = so_ResolveFamily(ro_Request.o_Face);
    int i_Em = CT_FontBackend::si_EmOfHeight(ro_Request.i_Height, 1, 1);
    if (ro_Request.i_Height > 0)
    {
      // A cell height: scaled by the family's em to cell ratio.
      QFontMetrics o_Sample(so_MakeQFont(m_o_Family, 100, ro_Request));
      // A sample at 100 pixels gives the ratio of em to cell. If its ascent and descent add up to
      // 116, a cell height of 16 asks for an em of about 13.8 (16 * 100 / 116).
      i_Em = CT_FontBackend::si_EmOfHeight(ro_Request.i_Height, 100, o_Sample.ascent() + o_Sample.descent());
    }
    m_o_QFont = so_MakeQFont(m_o_Family, i_Em, ro_Request);
    QFontMetrics o_Metrics(m_o_QFont);
    st_FontMetrics& ro = m_so_Metrics;
    ro.i_Ascent = o_Metrics.ascent();
    ro.i_Descent = o_Metrics.descent();
    ro.i_Height = ro.i_Ascent + ro.i_Descent;
    // The part of the cell beyond the em: a height of 19 at an em of 16 gives 3. It is held at 0
    // when the cell is smaller than the em.
    ro.i_InternalLeading = std::max(0, ro.i_Height - i_Em);
    ro.i_ExternalLeading = std::max(0, o_Metrics.leading());
    ro.i_AverageWidth = o_Metrics.averageCharWidth();
    ro.i_MaxWidth = o_Metrics.maxWidth();
    ro.i_Weight = ro_Request.i_Weight;
    ro.b_Italic = ro_Request.b_Italic;
    // The metrics report the resolved character set, while m_so_Request keeps the one asked for,
    // so the handle made from it still carries DEFAULT_CHARSET.
    ro.i_Charset = si_ResolvedCharset(ro_Request.i_Charset);
  }
  // The face owns the handle it made for itself; if none was ever asked for, there is nothing to
  // delete.
  ~CT_QtFontFace() override
  {
    if (m_h_Font)
      DeleteObject(m_h_Font);
  }

  const st_FontMetrics& vrco_GetMetrics() const override { return m_so_Metrics; }
  int vi_GetAdvance(char32_t c) const override
  {
    // Held over the lookup, the measuring and the insertion, since any thread may ask and all of
    // them share the map. Each character is measured once, alone, and then served from the map.
    std::lock_guard o_Guard(m_o_Lock);
    auto it = m_o_Advances.find(c);
    if (it == m_o_Advances.end())
      it = m_o_Advances.emplace(c, QFontMetrics(m_o_QFont).horizontalAdvance(QString::fromUcs4(&c, 1))).first;
    return it->second;
  }
  bool vb_HasGlyph(char32_t c) const override
  {
    std::lock_guard o_Guard(m_o_Lock);
    return QRawFont::fromFont(m_o_QFont).supportsCharacter(c);
  }
  std::u16string vo_GetFamily() const override { return m_o_Family; }
  // A font object of this layer for the same request, made at the first call.
  void* vpv_GetHandle() const override
  {
    // The new font object only stores the LOGFONT and opens its own face at first use, so making
    // it here does not lead back into this constructor. A null result is not remembered as final:
    // the next call tries again.
    if (m_h_Font == nullptr)
    {
      LOGFONTW so = so_LogFontOf(m_so_Request);
      m_h_Font = CreateFontIndirectW(&so);
    }
    return m_h_Font;
  }

  const QFont& ro_GetQFont() const { return m_o_QFont; }

private:
  st_FontRequest m_so_Request;
  std::u16string m_o_Family;
  QFont m_o_QFont;
  st_FontMetrics m_so_Metrics;
  mutable std::mutex m_o_Lock;
  mutable std::unordered_map<char32_t, int> m_o_Advances;
  mutable HFONT m_h_Font = nullptr;
};

class CT_QtFontBackend final : public CT_FontBackend
{
public:
  // The caller owns the new face; CT_GdiFont::ro_Face keeps it in m_pco_Face.
  CT_FontFace* vpco_Open(const st_FontRequest& ro) override { return new CT_QtFontFace(ro); }
  std::vector<std::u16string> vao_GetFamilies() const override
  {
    sv_EnsureGuiApplication();
    std::vector<std::u16string> ao;
    for (const QString& o : QFontDatabase::families())
      ao.push_back(so_FromQString(o));
    // Sorted by UTF-16 code unit, so enumeration has a fixed order that does not depend on Qt's;
    // capitals come before small letters.
    std::sort(ao.begin(), ao.end());
    return ao;
  }
};

CT_QtFontBackend so_QtBackend;

void sv_InstallBackend()
{
  CT_FontBackend::spco_SetBackend(&so_QtBackend);
}

void sv_RemoveBackend()
{
  // Clears the backend only if it is still this one, so a backend installed later by someone else
  // stays in place.
  if (CT_FontBackend::spco_GetBackend() == &so_QtBackend)
    CT_FontBackend::spco_SetBackend(nullptr);
}

const st_StartupHook sast_Hooks[] = {
  {"CT_QtFontBackend", &sv_InstallBackend, &sv_RemoveBackend},
};
CT_ModuleStartup so_Startup("QuelixWin32 fonts", sast_Hooks);
}  // namespace

void sv_EnsureGuiApplication()
{
  if (QCoreApplication::instance())
    return;
  // Without a display, draw offscreen rather than fail.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to the count and the argument array, so both must outlive it;
  // hence statics rather than locals.
  static int si_Argc = 1;
  static char sac_Name[] = "quelix";
  static char* sapc_Argv[] = {sac_Name, nullptr};
  // Lives as long as the process.
  new QApplication(si_Argc, sapc_Argv);
}

std::unique_ptr<CT_GdiFont> spco_MakeFont(const LOGFONTW& ro_LogFont)
{
  auto pco = std::make_unique<CT_GdiFont>();
  pco->m_so_LogFont = ro_LogFont;
  // Cuts an unterminated name to 31 characters, so later readers of the stored copy always find
  // its end.
  pco->m_so_LogFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return pco;
}

// Opens the face at first use and again whenever the current backend is a different one. A backend
// must be installed by then. Reopening destroys the old face, so references to it, and QFont
// pointers from pcco_GetQFont, do not survive a change of backend.
const CT_FontFace& CT_GdiFont::ro_Face() const
{
  const CT_FontBackend* pcco_Backend = CT_FontBackend::spco_GetBackend();
  if (m_pco_Face == nullptr || m_pcco_Backend != pcco_Backend)
  {
    m_pco_Face.reset(CT_FontBackend::spco_GetBackend()->vpco_Open(so_RequestOf(m_so_LogFont)));
    m_pcco_Backend = pcco_Backend;
  }
  return *m_pco_Face;
}

// Null when the face came from a backend other than the Qt one, so callers must be ready to do
// without a QFont.
const QFont* CT_GdiFont::pcco_GetQFont() const
{
  const auto* pcco = dynamic_cast<const CT_QtFontFace*>(&ro_Face());
  return pcco ? &pcco->ro_GetQFont() : nullptr;
}

HFONT CreateFontIndirectW(const LOGFONTW* pso_Font)
{
  if (pso_Font == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return static_cast<HFONT>(sh_AddObject(spco_MakeFont(*pso_Font)));
}

HFONT CreateFontIndirectA(const LOGFONTA* pso_Font)
{
  if (pso_Font == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTW so{};
  // The two records have the same layout up to the face name, so everything before it can be
  // copied as bytes. The name itself must be decoded from the ANSI code page.
  std::memcpy(&so, pso_Font, offsetof(LOGFONTA, lfFaceName));
  std::u16string o_Face;
  CT_CodePage::sb_ToUnicode(CT_CodePage::sn_AnsiCodePage, pso_Font->lfFaceName,
                            strnlen(pso_Font->lfFaceName, LF_FACESIZE), o_Face);
  std::copy_n(o_Face.begin(), std::min<size_t>(o_Face.size(), LF_FACESIZE - 1), so.lfFaceName);
  return CreateFontIndirectW(&so);
}

HFONT CreateFontW(int i_Height, int i_Width, int i_Escapement, int i_Orientation, int i_Weight, DWORD n_Italic,
                  DWORD n_Underline, DWORD n_StrikeOut, DWORD n_Charset, DWORD n_OutPrecision, DWORD n_ClipPrecision,
                  DWORD n_Quality, DWORD n_PitchAndFamily, const WCHAR* qcuz_Face)
{
  // The values are matched to the fields by position, so this list must keep the order of
  // LOGFONTW. The DWORD arguments keep only their low byte.
  LOGFONTW so{i_Height,
              i_Width,
              i_Escapement,
              i_Orientation,
              i_Weight,
              static_cast<BYTE>(n_Italic),
              static_cast<BYTE>(n_Underline),
              static_cast<BYTE>(n_StrikeOut),
              static_cast<BYTE>(n_Charset),
              static_cast<BYTE>(n_OutPrecision),
              static_cast<BYTE>(n_ClipPrecision),
              static_cast<BYTE>(n_Quality),
              static_cast<BYTE>(n_PitchAndFamily),
              {}};
  // A null face leaves the name empty, which resolves to the default family.
  if (qcuz_Face)
  {
    std::u16string_view o_Face(qcuz_Face);
    std::copy_n(o_Face.begin(), std::min<size_t>(o_Face.size(), LF_FACESIZE - 1), so.lfFaceName);
  }
  return CreateFontIndirectW(&so);
}

int EnumFontFamiliesExW(HDC h_Dc, const LOGFONTW* pso_Font, FONTENUMPROCW pf_Proc, LPARAM i_Param, DWORD)
{
  if (spo_Find<CT_GdiDc>(h_Dc) == nullptr)
    return 0;
  if (pso_Font == nullptr || pf_Proc == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* qcu_Face = pso_Font->lfFaceName;
  const WCHAR* qcu_End = std::find(qcu_Face, qcu_Face + LF_FACESIZE, 0);
  std::u16string_view o_Wanted(qcu_Face, static_cast<size_t>(qcu_End - qcu_Face));
  // Stays 1 if no family matches and the procedure is never called.
  int i_Answer = 1;
  for (const std::u16string& o_Family : CT_FontBackend::spco_GetBackend()->vao_GetFamilies())
  {
    // The wanted name is compared as given, without the alias table, so "Arial" is found only if
    // the backend lists a family of that name.
    if (!o_Wanted.empty() && !sb_SameName(o_Wanted, o_Family))
      continue;
    // Lives only for this turn of the loop, so the procedure must copy what it wants to keep.
    // Fields not set below, heights and widths among them, reach it as 0.
    ENUMLOGFONTEXW so{};
    so.elfLogFont.lfCharSet = static_cast<BYTE>(si_ResolvedCharset(pso_Font->lfCharSet));
    so.elfLogFont.lfWeight = FW_NORMAL;
    so.elfLogFont.lfPitchAndFamily = VARIABLE_PITCH;
    std::copy_n(o_Family.begin(), std::min<size_t>(o_Family.size(), LF_FACESIZE - 1), so.elfLogFont.lfFaceName);
    std::copy_n(o_Family.begin(), std::min<size_t>(o_Family.size(), LF_FULLFACESIZE - 1), so.elfFullName);
    TEXTMETRICW so_Metrics{};
    so_Metrics.tmCharSet = so.elfLogFont.lfCharSet;
    so_Metrics.tmWeight = FW_NORMAL;
    i_Answer = pf_Proc(&so.elfLogFont, &so_Metrics, TRUETYPE_FONTTYPE, i_Param);
    if (i_Answer == 0)
      break;
  }
  return i_Answer;
}
