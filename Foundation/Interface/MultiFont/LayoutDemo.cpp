// The demonstration layout.
#include "Foundation/Interface/MultiFont/LayoutDemo.h"

#include "Platform/Win32/GDI/Gdi.h"

#include <vector>

namespace
{
// Real colours keep the top byte 0, so this value can't clash with one and marks a colour left to
// the defaults.
constexpr COLORREF sn_Unset = static_cast<COLORREF>(-1);

// The add call takes no font, so face, size and weight are set on the layout first. Script is left
// alone and stays as the caller set it; the returned field anchors marks.
void* spv_Text(CT_MultiFontLayout* pco, const char16_t* qcuz_Face, unsigned n_Points, bool b_Bold,
               const char16_t* qcuz_Text, COLORREF n_Color = sn_Unset)
{
  const CT_UString o_Face(qcuz_Face), o_Text(qcuz_Text);
  pco->v_SetTypeface(&o_Face);
  pco->v_SetPoints(n_Points);
  pco->v_SetBold(b_Bold);
  return pco->pv_AddText(nullptr, &o_Text, nullptr, nullptr, n_Color, sn_Unset, false);
}
}  // namespace

HBITMAP CT_LayoutDemo::sh_MakeBitmap()
{
  // Pixels in a 32-bit bitmap are 0xRRGGBB, the reverse of a COLORREF: 0x0000C0 is blue here but
  // red as the text colour in sv_Fill.
  std::vector<uint32_t> an(16 * 16, 0x0000C0);
  // Row 3 sets columns 3 and 12, one on each diagonal.
  for (int n = 0; n < 16; ++n)
    an[static_cast<size_t>(n * 16 + n)] = an[static_cast<size_t>(n * 16 + 15 - n)] = 0xFFFF00;
  return CreateBitmap(16, 16, 1, 32, an.data());
}

void CT_LayoutDemo::sv_Fill(CT_MultiFontLayout* pco, HBITMAP h_Bitmap)
{
  pco->v_Set(true);
  pco->v_Zoom(nullptr, 100);
  pco->v_SetBracketDimensions(4, 1, 3, 3);
  pco->v_SetDefaultBackgroundColor(0xFFFFFF);
  pco->v_SetDefaultTextColor(0);
  pco->v_Size(si_Width, si_Height);
  pco->pv_AddParagraph(nullptr, 2, 4, 6, 6, 0, 0, 1, nullptr, CT_MFL_Field::es_Left, sn_Unset, sn_Unset);
  void* pv_First = spv_Text(pco, u"Liberation Sans", 10, false, u"The memory proposes a sentence with ");
  void* pv_Differ = spv_Text(pco, u"Liberation Sans", 10, true, u"changed", 0x0000C0);
  void* pv_Serif = spv_Text(pco, u"Liberation Serif", 12, false, u" words in another face and size, and ");
  void* pv_Mono = spv_Text(pco, u"Liberation Mono", 10, false, u"code 42", 0x804000);
  // Script persists across spv_Text, so it must be set back before the next ordinary text.
  pco->v_SetScript(CT_MFL_FontField::es_Superscript);
  spv_Text(pco, u"Liberation Sans", 10, false, u"2");
  pco->v_SetScript(CT_MFL_FontField::es_Normal);
  void* pv_Last = spv_Text(pco, u"Liberation Sans", 10, false, u" before a graphic ");
  pco->pv_AddGraphic(nullptr, h_Bitmap, 16, 16, nullptr, nullptr, CT_MFL_Field::es_OnBaseline, sn_Unset, false);
  pco->pv_AddBreak(nullptr, nullptr);
  pco->pv_AddParagraph(nullptr, 6, 2, 20, 6, 0, 0, 1, nullptr, CT_MFL_Field::es_Left, sn_Unset, 0xF0F0F0);
  void* pv_Second =
    spv_Text(pco, u"Liberation Serif", 12, false, u"A second paragraph on grey, its words selected in part.");
  pco->v_SetMark(nullptr, pco->pv_AddBackgroundMark(nullptr, 0xA0FFFF), pv_Differ, 0, pv_Differ,
                 static_cast<unsigned>(-1));
  // Runs from "memory" (offset 4) up to the end of " before", whose 7 characters include the
  // space.
  pco->v_SetMark(
    nullptr,
    pco->pv_AddBracketMark(nullptr, 0x0000FF, CT_MFL_Mark::es_Top | CT_MFL_Mark::es_Dotted | CT_MFL_Mark::es_Selected),
    pv_First, 4, pv_Last, 7);
  // Without es_Top this is a bottom bracket, tracked apart from the top one, so the two may
  // overlap.
  pco->v_SetMark(nullptr, pco->pv_AddBracketMark(nullptr, 0x008000, 0), pv_Serif, 1, pv_Mono, 4);
  pco->v_SetMark(nullptr, pco->pv_AddSelectionMark(nullptr), pv_Second, 9, pv_Second, 30);
}

HDC CT_LayoutDemo::sh_Draw(CT_MultiFontLayout* pco)
{
  HDC h_DC = CreateCompatibleDC(nullptr);
  SelectObject(h_DC, CreateCompatibleBitmap(nullptr, si_Width, si_Height));
  const RECT so{0, 0, si_Width, si_Height};
  // Formats the layout against this DC first if that is still pending.
  pco->v_Draw(h_DC, &so);
  return h_DC;
}
