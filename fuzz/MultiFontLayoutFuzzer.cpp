// Builds a multi-font layout from the bytes (field kinds, texts of any code
// unit, sizes, margins, zoom, marks, brackets, field data), formats it,
// changes it and formats it again; the layout's whole-structure check and the
// agreement of its lookups with its lines must hold after each pass, and the
// field walkers must end.
//
// Input: width (2 bytes, little-endian), zoom (1 byte), then commands of one
// byte each followed by their operands; a command short of operands ends the
// input.
#include "Foundation/Interface/MultiFont/LayoutDump.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace
{
class CT_Bytes
{
public:
  CT_Bytes(const uint8_t* pcn, size_t n) : m_pcn(pcn), m_n(n) {}
  bool b_Empty() const { return m_n == 0; }
  bool b_Take(size_t n, unsigned* pn)
  {
    if (m_n < n)
      return false;
    *pn = 0;
    for (size_t k = 0; k < n; ++k)
      *pn |= unsigned{m_pcn[k]} << (8 * k);
    m_pcn += n;
    m_n -= n;
    return true;
  }

private:
  const uint8_t* m_pcn;
  size_t m_n;
};

char sac_Data[4];  // the caller's data of fields and marks

void v_Build(CT_Bytes& ro, CT_MultiFontLayout* pco_Layout)
{
  static constexpr unsigned san_Locales[] = {0, 0x409, 0x411, 0x804, 0x412, 0x419};
  void* pv_Last = nullptr;
  unsigned n_Command = 0, a = 0, b = 0, c = 0, d = 0;
  while (ro.b_Take(1, &n_Command))
  {
    switch (n_Command % 9)
    {
    case 0:  // paragraph: distances, margins, indents, alignment
      if (!ro.b_Take(2, &a) || !ro.b_Take(2, &b) || !ro.b_Take(2, &c) || !ro.b_Take(1, &d))
        return;
      pv_Last = pco_Layout->pv_AddParagraph(nullptr, a & 0x3f, (a >> 6) & 0x3f, static_cast<int16_t>(b),
                                            static_cast<int16_t>(c), static_cast<int8_t>(a >> 8), d & 0x3f, d >> 6,
                                            nullptr, static_cast<CT_MFL_Field::et_Alignment>(d & 0x38), 0, 0);
      break;
    case 1:  // text: a length, then that many UTF-16 code units
    {
      if (!ro.b_Take(1, &a))
        return;
      std::u16string o;
      for (unsigned n = 0; n < a % 32 && ro.b_Take(2, &b); ++n)
        o += static_cast<char16_t>(b);
      const CT_UString o_Text(o);
      if (void* pv = pco_Layout->pv_AddText(nullptr, &o_Text, nullptr, nullptr, 0, 0, false))
        pv_Last = pv;
      break;
    }
    case 2:
      pv_Last = pco_Layout->pv_AddBreak(nullptr, nullptr);
      break;
    case 3:  // graphic: width, height, alignment
      if (!ro.b_Take(2, &a) || !ro.b_Take(1, &b) || !ro.b_Take(1, &c))
        return;
      pv_Last = pco_Layout->pv_AddGraphic(nullptr, nullptr, a % 1000, b, nullptr, nullptr,
                                          static_cast<CT_MFL_Field::et_Alignment>(c % 8), 0, false);
      break;
    case 4:
      if (pv_Last)
        pco_Layout->v_HideField(pv_Last);
      break;
    case 5:  // font: points, locale, script
      if (!ro.b_Take(1, &a) || !ro.b_Take(1, &b))
        return;
      pco_Layout->v_SetPoints(a % 64);
      pco_Layout->v_SetLocale(san_Locales[b % std::size(san_Locales)]);
      pco_Layout->v_SetScript(static_cast<CT_MFL_FontField::et_Script>((b >> 4) % 3));
      pco_Layout->v_SetBold(b & 0x80);
      break;
    case 6:  // a mark over two fields
    {
      if (!ro.b_Take(1, &a) || !ro.b_Take(1, &b))
        return;
      void* pv_Mark = pco_Layout->pv_AddSelectionMark(nullptr);
      pco_Layout->v_SetMark(nullptr, pv_Mark, pco_Layout->pv_GetField(a % 16), a >> 4, pco_Layout->pv_GetField(b % 16),
                            b >> 4);
      break;
    }
    case 7:  // a bracket over two fields, with data shared by every fourth one; then one selected
    {
      if (!ro.b_Take(1, &a) || !ro.b_Take(1, &b) || !ro.b_Take(1, &c))
        return;
      void* pv_Mark = pco_Layout->pv_AddBracketMark(&sac_Data[c % 4], 0, c >> 4);
      pco_Layout->v_SetMark(nullptr, pv_Mark, pco_Layout->pv_GetField(a % 16), a >> 4, pco_Layout->pv_GetField(b % 16),
                            b >> 4);
      pco_Layout->v_SelectBracket(pco_Layout->pv_GetMark(&sac_Data[(c >> 2) % 4]), c & 3);
      break;
    }
    default:  // field data on the last field, or a new picture for it
      if (!ro.b_Take(2, &a))
        return;
      if (a & 1)
        pco_Layout->v_SetFieldData(pv_Last, &sac_Data[(a >> 1) % 4]);
      else
        pco_Layout->v_ChangeGraphic(nullptr, pv_Last, nullptr, (a >> 1) % 500, a >> 10, CT_MFL_Field::es_Top, 0, true);
    }
  }
}
// The lookups of a formatted layout for a view scrolled by the zoom byte,
// and the field walkers, which must end.
void v_Walk(CT_MultiFontLayout& ro, unsigned n_Zoom)
{
  ro.v_SetYOffset(ro.n_GetYTotal() * n_Zoom / 255);
  sv_Check(CT_LayoutDescription::sb_CheckLookups(ro, nullptr));
  unsigned n_Steps = 0;
  for (void* pv = ro.pv_GetField(1); pv; ++n_Steps)
  {
    sv_Check(n_Steps <= ro.n_GetFieldsUsed());
    CT_UString o_Text;
    ro.v_GetText(&o_Text, pv);
    sv_Check(o_Text.vn_GetLength() == ro.n_GetTextLength(pv));
    void* pv_Next = ro.pv_GetNextField(pv);
    pv = pv_Next == pv ? nullptr : pv_Next;
  }
  for (const char& rc : sac_Data)
  {
    for (void* pv = ro.pv_GetField(&rc, 0); pv; pv = ro.pv_GetField(&rc, ro.n_GetFieldIndex(pv) + 1))
      sv_Check(ro.pv_GetFieldData(pv) == &rc);
    if (void* pv_Mark = ro.pv_GetMark(&rc))
      sv_Check(ro.pv_GetMarkData(pv_Mark) == &rc);
  }
  void* pv_Field = nullptr;
  unsigned n_Offset = 0;
  ro.v_GetTopLeftField(&pv_Field, &n_Offset);
  sv_Check(pv_Field || ro.pcco_GetTopLine() == nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcn_Data, size_t n_Size)
{
  static CT_FakeFontBackend so_Backend;
  static const bool sb_Installed = (CT_FontBackend::spco_SetBackend(&so_Backend), true);
  (void)sb_Installed;
  if (n_Size > 4096)
    return 0;
  CT_Bytes o_Bytes(pcn_Data, n_Size);
  unsigned n_Width = 0, n_Zoom = 0;
  if (!o_Bytes.b_Take(2, &n_Width) || !o_Bytes.b_Take(1, &n_Zoom))
    return 0;
  CT_MultiFontLayout o_Layout;
  o_Layout.v_Size(n_Width, 300);
  o_Layout.v_Zoom(nullptr, n_Zoom * 2);
  v_Build(o_Bytes, &o_Layout);
  o_Layout.v_Format(nullptr);
  sv_Check(o_Layout.b_IsValid());
  v_Walk(o_Layout, n_Zoom);
  // Change every text to its own second half, and format again at another zoom.
  for (unsigned n = 1; n <= o_Layout.n_GetFieldsUsed(); ++n)
    if (const CT_MFL_TextField* pcco = pco_AsTextField(static_cast<CT_MFL_Field*>(o_Layout.pv_GetField(n))))
    {
      const CT_UString o_Half(pcco->pcco_GetText()->o_GetText().substr(pcco->vn_GetLength() / 2));
      o_Layout.v_ChangeText(nullptr, o_Layout.pv_GetField(n), &o_Half, 0, 0, false);
    }
  o_Layout.v_Zoom(nullptr, 100 + n_Zoom);
  o_Layout.v_Format(nullptr);
  sv_Check(o_Layout.b_IsValid());
  v_Walk(o_Layout, n_Zoom);
  CT_FontManager::sv_FreeUnused();
  return 0;
}
