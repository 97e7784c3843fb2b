/*
 * Keeps the process's current font backend, converts font heights, and supplies a fake backend
 * that measures by formula. A fake face holds a reference to its backend and asks it again for an
 * advance or a glyph, but computes its metrics once, when opened. A width set after that changes
 * vi_GetAdvance and not i_AverageWidth, so set the fake up before opening faces.
 */
#include "Platform/Basis/Locale/FontBackend.h"

#include "Platform/Basis/Locale/LocaleInfo.h"

#include <algorithm>
#include <atomic>

namespace
{
constexpr int si_DefaultEm = 11;

std::atomic<CT_FontBackend*> sapco_Backend{nullptr};

CT_FakeFontBackend& sro_BuiltInFake()
{
  // Never destroyed: faces opened by it may be released during exit.
  static CT_FakeFontBackend* spco_Fake = new CT_FakeFontBackend;
  return *spco_Fake;
}

// Folds ASCII letters only, so accented letters must match exactly; names of different lengths are
// never equal.
bool sb_SameFace(std::u16string_view a, std::u16string_view b)
{
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

class CT_FakeFace final : public CT_FontFace
{
public:
  CT_FakeFace(const CT_FakeFontBackend& rco_Backend, const st_FontRequest& ro_Request, std::u16string o_Family)
    : m_rco_Backend(rco_Backend), m_o_Family(std::move(o_Family)), m_b_Bold(ro_Request.i_Weight >= 600)
  {
    // The em must be set before i_Advance is called below, since advances derive from it. The
    // 10/10 sample makes cell and em equal, so the leading stays 0. A height of -11 gives em 11,
    // descent 2, ascent 9 and an average width of 5, or 6 in bold.
    m_i_Em = CT_FontBackend::si_EmOfHeight(ro_Request.i_Height, 10, 10);
    m_so_Metrics.i_Descent = m_i_Em / 5;
    m_so_Metrics.i_Ascent = m_i_Em - m_so_Metrics.i_Descent;
    m_so_Metrics.i_Height = m_i_Em;
    m_so_Metrics.i_AverageWidth = i_Advance(u'x');
    m_so_Metrics.i_MaxWidth = std::max(i_Advance(u'W'), m_so_Metrics.i_AverageWidth);
    m_so_Metrics.i_Weight = m_b_Bold ? 700 : 400;
    m_so_Metrics.b_Italic = ro_Request.b_Italic;
    m_so_Metrics.i_Charset = ro_Request.i_Charset;
    if (ro_Request.i_Charset == 1)
      m_so_Metrics.i_Charset =
        static_cast<int>(CT_LocaleInfo::sn_GetDefaultCharset(CT_LocaleInfo::sn_GetUserDefaultLCID()));
  }

  const st_FontMetrics& vrco_GetMetrics() const override { return m_so_Metrics; }
  int vi_GetAdvance(char32_t c) const override { return i_Advance(c); }
  bool vb_HasGlyph(char32_t c) const override { return m_rco_Backend.b_Covers(c); }
  std::u16string vo_GetFamily() const override { return m_o_Family; }
  void* vpv_GetHandle() const override { return nullptr; }

private:
  int i_Advance(char32_t c) const { return m_rco_Backend.i_GetAdvance(c, m_i_Em, m_b_Bold); }

  const CT_FakeFontBackend& m_rco_Backend;
  std::u16string m_o_Family;
  bool m_b_Bold;
  int m_i_Em = 0;
  st_FontMetrics m_so_Metrics;
};
}  // namespace

CT_FontFace::~CT_FontFace() = default;
CT_FontBackend::~CT_FontBackend() = default;

CT_FontBackend* CT_FontBackend::spco_SetBackend(CT_FontBackend* pco_Backend)
{
  return sapco_Backend.exchange(pco_Backend);
}

CT_FontBackend* CT_FontBackend::spco_GetBackend()
{
  CT_FontBackend* pco = sapco_Backend.load();
  return pco ? pco : &sro_BuiltInFake();
}

int CT_FontBackend::si_EmOfHeight(int i_Height, int i_SampleEm, int i_SampleCell)
{
  if (i_Height == 0)
    return si_DefaultEm;
  if (i_Height < 0)
    return -i_Height;
  // Half a cell is added to round to the nearest pixel: height 20 with em 10 in cell 12 gives 206
  // / 12 = 17. The outer maximum keeps a tiny height from giving an em of 0.
  return std::max(1, (i_Height * i_SampleEm + i_SampleCell / 2) / std::max(1, i_SampleCell));
}

int CT_FontBackend::si_HeightOfPoints(int i_Points)
{
  // Sizes come from documents and stored segments: one that no page can
  // hold is taken as the largest, so the pixel arithmetic cannot overflow.
  i_Points = std::clamp(i_Points, 0, si_MaxPoints);
  // The 36 is half of 72 and rounds to nearest: 8 points give 804 / 72 = 11, so -11. 0 points give
  // height 0, which si_EmOfHeight reads as the default em.
  return -((i_Points * 96 + 36) / 72);
}

CT_FakeFontBackend::CT_FakeFontBackend()
  : m_ao_Coverage{{{0, 0x058F}, true}}, m_ao_Families{u"DejaVu Sans", u"Liberation Mono", u"Liberation Sans",
                                                      u"Liberation Serif"}
{
}

CT_FakeFontBackend::~CT_FakeFontBackend() = default;

CT_FontFace* CT_FakeFontBackend::vpco_Open(const st_FontRequest& ro_Request)
{
  // The default is this fixed name, not an entry of the list; a match takes the list's spelling,
  // not the caller's.
  std::u16string o_Family = u"DejaVu Sans";
  for (const std::u16string& o : m_ao_Families)
    if (sb_SameFace(o, ro_Request.o_Face))
      o_Family = o;
  return new CT_FakeFace(*this, ro_Request, std::move(o_Family));
}

std::vector<std::u16string> CT_FakeFontBackend::vao_GetFamilies() const
{
  return m_ao_Families;
}

void CT_FakeFontBackend::v_SetAdvance(char32_t c, int i_WidthAt10)
{
  m_o_Advances[c] = i_WidthAt10;
}

void CT_FakeFontBackend::v_SetCoverage(char32_t c_From, char32_t c_To, bool b_Covered)
{
  m_ao_Coverage.push_back({{c_From, c_To}, b_Covered});
}

void CT_FakeFontBackend::v_SetFamilies(std::vector<std::u16string> ao_Families)
{
  std::sort(ao_Families.begin(), ao_Families.end());
  m_ao_Families = std::move(ao_Families);
}

int CT_FakeFontBackend::i_GetAdvance(char32_t c, int i_Em, bool b_Bold) const
{
  auto it = m_o_Advances.find(c);
  // At em 11 an unset character is 5 wide, and one set to 6 is 66 / 10 = 6. Bold's pixel is added
  // after scaling, so it does not grow with the em.
  int i_Width = it == m_o_Advances.end() ? i_Em / 2 : it->second * i_Em / 10;
  return i_Width + (b_Bold ? 1 : 0);
}

bool CT_FakeFontBackend::b_Covers(char32_t c) const
{
  // The scan runs to the end because later ranges override earlier ones: after v_SetCoverage('A',
  // 'Z', false), 'A' is uncovered while 'a' keeps the initial range's answer.
  bool b = false;
  for (const auto& so : m_ao_Coverage)
    if (c >= so.first.first && c <= so.first.second)
      b = so.second;
  return b;
}
