/*
 * Decodes compiled resource bytes by moving one CT_ByteCursor over them from front to back. The
 * readers need not test each read: a failure sticks in the cursor, later reads give zeros, and for
 * dialogs, menus and accelerators n_Answer turns the final state into the result. Faults the
 * bounds cannot show, such as unknown flag bits or negative sizes, go through v_Fail and end the
 * same way. n_CheckResource runs these readers into objects it then drops.
 */
#include "Platform/Basis/Services/ResourceFormat.h"

#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Services/Resources.h"

#include <cstring>

namespace
{
// A bounded cursor with a sticky failure: once a read would pass the end,
// every later read answers zeros and b_Failed stays set.
class CT_ByteCursor
{
public:
  CT_ByteCursor(const unsigned char* qcb, size_t n_Size) : m_qcb(qcb), m_nSize(n_Size) {}

  bool b_Take(size_t n)
  {
    // Written as a subtraction because m_nPos + n could wrap; m_nPos never exceeds m_nSize. With
    // 10 bytes and position 8, taking 3 fails since 2 < 3.
    if (m_bFailed || m_nSize - m_nPos < n)
    {
      m_bFailed = true;
      return false;
    }
    m_nPos += n;
    return true;
  }
  // b_Take has already moved the position, so the value lies just behind it.
  uint8_t n_U8() { return b_Take(1) ? m_qcb[m_nPos - 1] : 0; }
  uint16_t n_U16() { return b_Take(2) ? n_ReadU16(m_qcb + m_nPos - 2) : 0; }
  int16_t n_I16() { return static_cast<int16_t>(n_U16()); }
  uint32_t n_U32() { return b_Take(4) ? n_ReadU32(m_qcb + m_nPos - 4) : 0; }
  std::u16string o_Text()
  {
    // The count is in 16-bit units: 3 takes 6 bytes. The string is sized only after b_Take has
    // found them all.
    const size_t n_Units = n_U16();
    std::u16string o;
    if (!b_Take(n_Units * 2))
      return o;
    o.resize(n_Units);
    for (size_t i = 0; i < n_Units; ++i)
      o[i] = u_ReadU16(m_qcb + m_nPos - n_Units * 2 + i * 2);
    return o;
  }
  void v_Fail() { m_bFailed = true; }
  // Read cleanly to the last byte.
  bool b_Done() const { return !m_bFailed && m_nPos == m_nSize; }
  const unsigned char* qcb_Here() const { return m_qcb + m_nPos; }
  size_t n_Left() const { return m_nSize - m_nPos; }
  bool b_Failed() const { return m_bFailed; }

private:
  const unsigned char* m_qcb;
  size_t m_nSize;
  size_t m_nPos = 0;
  bool m_bFailed = false;
};

bool b_Header(CT_ByteCursor& o, uint16_t n_Kind)
{
  // The && chain fixes the order of the four reads. A mismatch stops it part-way through the
  // header, so v_Fail must keep later reads from using that position.
  const bool b = o.n_U8() == 'Q' && o.n_U8() == 'R' && o.n_U8() == n_Kind && o.n_U8() == 1;
  if (!b)
    o.v_Fail();
  return b;
}

uint32_t n_Answer(const CT_ByteCursor& o)
{
  return o.b_Done() ? 0 : sn_ResourceDataNotFound;
}

void v_ReadMenuList(CT_ByteCursor& o, std::vector<st_ResourceMenuItem>& ao_Items, uint32_t n_Depth)
{
  // The top list is depth 1, so pop-ups may nest seven levels below it; this bounds the recursion.
  if (n_Depth > sn_MenuMaxDepth)
    return o.v_Fail();
  // The 6 bytes are flags, id and the count of an empty text, so 20 bytes left allow at most 3
  // items.
  const uint16_t n_Count = o.n_U16();
  // Each item takes at least 6 bytes: a count past that is damage, found
  // before anything is reserved for it.
  if (n_Count > o.n_Left() / 6)
    return o.v_Fail();
  ao_Items.resize(n_Count);
  for (st_ResourceMenuItem& ro : ao_Items)
  {
    ro.n_Flags = o.n_U16();
    ro.n_Id = o.n_U16();
    ro.o_Text = o.o_Text();
    // The allowed bits make 0x0819, so flags of 0x0002 fail.
    if (o.b_Failed() || (ro.n_Flags & ~(sn_MenuGrayed | sn_MenuChecked | sn_MenuPopup | sn_MenuSeparator)) != 0 ||
        ((ro.n_Flags & sn_MenuPopup) && (ro.n_Flags & sn_MenuSeparator)))
      return o.v_Fail();
    // A pop-up's items come right after it and before its next sibling, so they must be read here,
    // inside the loop.
    if (ro.n_Flags & sn_MenuPopup)
      v_ReadMenuList(o, ro.ao_Items, n_Depth + 1);
  }
}

bool b_PictureSignature(const unsigned char* qcb, size_t n_Size)
{
  static const unsigned char sacb_Png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return (n_Size >= sizeof sacb_Png && std::memcmp(qcb, sacb_Png, sizeof sacb_Png) == 0) ||
         (n_Size >= 2 && qcb[0] == 'B' && qcb[1] == 'M');
}
}  // namespace

uint32_t n_ReadResourceDialog(const unsigned char* qcb, size_t n_Size, st_ResourceDialog* pso_Out)
{
  CT_ByteCursor o(qcb, n_Size);
  st_ResourceDialog& ro = *pso_Out;
  // The result can be ignored: after a bad header the count reads as zero and n_Answer reports the
  // failure.
  b_Header(o, sn_ResourceDialog);
  ro.n_Style = o.n_U32();
  ro.n_X = o.n_I16();
  ro.n_Y = o.n_I16();
  ro.n_Cx = o.n_I16();
  ro.n_Cy = o.n_I16();
  ro.n_FontPoints = o.n_U16();
  ro.o_Caption = o.o_Text();
  ro.o_Face = o.o_Text();
  // The 20 bytes are a class of one unit with its count (4), id (2), style (4), position and size
  // (8) and an empty text's count (2). With 45 bytes left, 2 controls pass and 3 fail.
  const uint16_t n_Count = o.n_U16();
  // A control takes at least 20 bytes.
  if (ro.n_Cx < 0 || ro.n_Cy < 0 || (ro.n_FontPoints == 0 && !ro.o_Face.empty()) || n_Count > o.n_Left() / 20)
    o.v_Fail();
  ro.ao_Controls.clear();
  for (uint16_t i = 0; i < n_Count && !o.b_Failed(); ++i)
  {
    st_ResourceControl& rc = ro.ao_Controls.emplace_back();
    rc.o_Class = o.o_Text();
    rc.n_Id = o.n_U16();
    rc.n_Style = o.n_U32();
    rc.n_X = o.n_I16();
    rc.n_Y = o.n_I16();
    rc.n_Cx = o.n_I16();
    rc.n_Cy = o.n_I16();
    rc.o_Text = o.o_Text();
    if (rc.o_Class.empty() || rc.n_Cx < 0 || rc.n_Cy < 0)
      o.v_Fail();
  }
  return n_Answer(o);
}

uint32_t n_ReadResourceMenu(const unsigned char* qcb, size_t n_Size, std::vector<st_ResourceMenuItem>* pao_Out)
{
  CT_ByteCursor o(qcb, n_Size);
  pao_Out->clear();
  if (b_Header(o, sn_ResourceMenu))
    v_ReadMenuList(o, *pao_Out, 1);
  return n_Answer(o);
}

uint32_t n_ReadResourceAccelerators(const unsigned char* qcb, size_t n_Size,
                                    std::vector<st_ResourceAccelerator>* pao_Out)
{
  CT_ByteCursor o(qcb, n_Size);
  pao_Out->clear();
  b_Header(o, sn_ResourceAccelerators);
  const uint16_t n_Count = o.n_U16();
  // Records have a fixed size, so the count must match exactly. The division drops a remainder: 13
  // bytes left pass with a count of 2, and b_Done then refuses the odd byte.
  if (n_Count != o.n_Left() / 6)
    o.v_Fail();
  for (uint16_t i = 0; i < n_Count && !o.b_Failed(); ++i)
  {
    st_ResourceAccelerator& ra = pao_Out->emplace_back();
    ra.n_Flags = o.n_U8();
    const uint8_t n_Pad = o.n_U8();
    ra.n_Key = o.n_U16();
    ra.n_Command = o.n_U16();
    // The allowed flags make 0x1D, so 0x02 fails.
    if (n_Pad != 0 || ra.n_Key == 0 ||
        (ra.n_Flags & ~(sn_AccelVirtKey | sn_AccelShift | sn_AccelControl | sn_AccelAlt)) != 0)
      o.v_Fail();
  }
  return n_Answer(o);
}

uint32_t n_ReadResourcePicture(uint16_t n_Kind, const unsigned char* qcb, size_t n_Size, st_ResourcePicture* pso_Out)
{
  // Needed because n_CheckResource sends every kind it does not list here.
  if (n_Kind != sn_ResourceBitmap && n_Kind != sn_ResourceIcon && n_Kind != sn_ResourceCursor)
    return sn_ResourceDataNotFound;
  CT_ByteCursor o(qcb, n_Size);
  b_Header(o, n_Kind);
  if (n_Kind == sn_ResourceCursor)
  {
    pso_Out->n_HotX = o.n_U16();
    pso_Out->n_HotY = o.n_U16();
  }
  // b_Failed comes first, since after a bad header the cursor does not stand at the picture.
  if (o.b_Failed() || !b_PictureSignature(o.qcb_Here(), o.n_Left()))
    return sn_ResourceDataNotFound;
  // Everything left is the picture file, so there is no check for leftover bytes.
  pso_Out->qcb_File = o.qcb_Here();
  pso_Out->n_Size = static_cast<uint32_t>(o.n_Left());
  return 0;
}

uint32_t n_CheckResource(uint16_t n_Kind, const unsigned char* qcb, size_t n_Size)
{
  switch (n_Kind)
  {
  case sn_ResourceDialog:
  {
    st_ResourceDialog o;
    return n_ReadResourceDialog(qcb, n_Size, &o);
  }
  case sn_ResourceMenu:
  {
    std::vector<st_ResourceMenuItem> ao;
    return n_ReadResourceMenu(qcb, n_Size, &ao);
  }
  case sn_ResourceAccelerators:
  {
    std::vector<st_ResourceAccelerator> ao;
    return n_ReadResourceAccelerators(qcb, n_Size, &ao);
  }
  default:
  {
    st_ResourcePicture o;
    return n_ReadResourcePicture(n_Kind, qcb, n_Size, &o);
  }
  }
}
