// The stored setup block and the scrambler (TMSetupBlock.h).
#include "TranslationMemory/TMSetupBlock.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstring>

namespace
{
// Turns the setup structure into its fixed stored block and back, scrambles resource bytes, and
// fills single text and password fields. sv_Write and sb_Read each drive one cursor through the
// fields in stored order; no offset is named, so the sequence and width of the calls are the
// format, and both methods must change together. The cursor checks no bounds: sb_Read tests the
// size before it starts, and the caller of sv_Write must supply the whole block. Scrambling is a
// separate step, made by the callers on the finished bytes.
static_assert(CT_TMSetupBlock::sn_SetupBlockSize == sizeof(st_TMSetup));

// The writer and the reader walk the same field list, one cursor each
// (B: uint8_t to write, const uint8_t to read).
template <class B>
class CT_Cursor
{
public:
  explicit CT_Cursor(B* pb) : m_pb(pb) {}

  void v_Put(uint32_t n)
  {
    v_WriteU32(m_pb + m_n, n);
    m_n += 4;
  }
  uint32_t n_Get()
  {
    const uint32_t n = n_ReadU32(m_pb + m_n);
    m_n += 4;
    return n;
  }
  // 8-bit text: cut to the field with its terminator; the rest zero.
  void v_PutText(const char* pc, size_t n_Width)
  {
    // One byte is kept for the terminator: a 15-byte password field takes at most 14 characters.
    // Clearing the whole field first keeps old buffer content out of the stored tail.
    const size_t n_Length = strnlen(pc, n_Width - 1);
    std::memset(m_pb + m_n, 0, n_Width);
    std::memcpy(m_pb + m_n, pc, n_Length);
    m_n += n_Width;
  }
  void v_GetText(char* pc, size_t n_Width)
  {
    std::memcpy(pc, m_pb + m_n, n_Width);
    // The stored field may fill its width without a terminator; overwriting the last byte ends the
    // text inside the array.
    pc[n_Width - 1] = 0;
    m_n += n_Width;
  }
  // UTF-16 text, little-endian units, same rule.
  void v_PutText(const char16_t* pu, size_t n_Units)
  {
    size_t n_Length = 0;
    while (n_Length + 1 < n_Units && pu[n_Length] != 0)
      ++n_Length;
    // The width counts units, but the cursor moves two bytes for each: a font name of 32 units
    // takes 64 bytes.
    for (size_t k = 0; k < n_Units; ++k, m_n += 2)
      v_WriteU16(m_pb + m_n, k < n_Length ? pu[k] : 0);
  }
  void v_GetText(char16_t* pu, size_t n_Units)
  {
    for (size_t k = 0; k < n_Units; ++k, m_n += 2)
      pu[k] = u_ReadU16(m_pb + m_n);
    pu[n_Units - 1] = 0;
  }
  void v_Zero(size_t n_Width)
  {
    std::memset(m_pb + m_n, 0, n_Width);
    m_n += n_Width;
  }
  void v_Skip(size_t n_Width) { m_n += n_Width; }

private:
  B* m_pb;
  size_t m_n = 0;
};

// Takes the width from the array type, so a call follows the field's declaration; for UTF-16
// fields it gives units, as the matching cursor overloads expect.
template <size_t N>
constexpr size_t sn_Width(const char (&)[N])
{
  return N;
}
template <size_t N>
constexpr size_t sn_Width(const char16_t (&)[N])
{
  return N;
}

void sv_PutLanguage(CT_Cursor<uint8_t>* po, const st_TMLanguage& so)
{
  po->v_Put(so.n_Primary);
  po->v_Put(so.n_Sub);
  po->v_PutText(so.au_Font, sn_Width(so.au_Font));
}

void sv_GetLanguage(CT_Cursor<const uint8_t>* po, st_TMLanguage* pso)
{
  pso->n_Primary = po->n_Get();
  pso->n_Sub = po->n_Get();
  po->v_GetText(pso->au_Font, sn_Width(pso->au_Font));
}
}  // namespace

void CT_TMSetupBlock::sv_Write(const st_TMSetup* pcso, uint8_t* pb_Out)
{
  CT_Cursor<uint8_t> o(pb_Out);
  o.v_Put(pcso->n_SystemFields);
  o.v_Put(pcso->n_Placeables);
  o.v_Put(pcso->n_Targets);
  o.v_Put(pcso->n_TextFields);
  o.v_Put(pcso->n_Attributes);
  o.v_PutText(pcso->ac_SuperuserPassword, sn_Width(pcso->ac_SuperuserPassword));
  o.v_PutText(pcso->ac_ExclusivePassword, sn_Width(pcso->ac_ExclusivePassword));
  o.v_PutText(pcso->ac_ReadOnlyPassword, sn_Width(pcso->ac_ReadOnlyPassword));
  o.v_PutText(pcso->ac_ReadWritePassword, sn_Width(pcso->ac_ReadWritePassword));
  sv_PutLanguage(&o, pcso->so_Source);
  // All 16 target slots are written whatever n_Targets says, which keeps the later fields at fixed
  // offsets: 152 + 16 * 72 = 1304 for the creation time.
  for (const st_TMLanguage& so : pcso->aso_Targets)
    sv_PutLanguage(&o, so);
  o.v_Put(pcso->n_CreationTime);
  o.v_PutText(pcso->au_Creator, sn_Width(pcso->au_Creator));
  o.v_Put(pcso->n_ReorganisationTime);
  o.v_Put(pcso->n_ReorganisationRows);
  o.v_Put(pcso->n_DatabaseVersion);
  o.v_Put(pcso->n_UseableUntil);
  o.v_Put(pcso->n_FixedTargetFont);
  o.v_Put(pcso->n_SourceFont);
  o.v_Put(pcso->n_TargetFont);
  o.v_Put(pcso->n_ProjectPasswords);
  // Reserved bytes are stored as zeros, whatever the structure holds there.
  o.v_Zero(sizeof(pcso->an_Reserved1384));
  o.v_PutText(pcso->ac_Name, sn_Width(pcso->ac_Name));
  o.v_PutText(pcso->ac_Copyright, sn_Width(pcso->ac_Copyright));
  o.v_PutText(pcso->ac_Description, sn_Width(pcso->ac_Description));
  o.v_Zero(sizeof(pcso->an_Reserved2568));
}

bool CT_TMSetupBlock::sb_Read(const uint8_t* pcb_In, size_t n_Size, st_TMSetup* pso_Setup)
{
  // Only a short block is refused here; bytes past the block size are ignored.
  if (pcb_In == nullptr || n_Size < sn_SetupBlockSize)
    return false;
  CT_Cursor<const uint8_t> o(pcb_In);
  // Filled aside and copied out at the end, so a refusal halfway leaves the caller's structure
  // unchanged. The braces also zero the reserved fields, which are skipped below.
  st_TMSetup so{};
  so.n_SystemFields = o.n_Get();
  so.n_Placeables = o.n_Get();
  so.n_Targets = o.n_Get();
  so.n_TextFields = o.n_Get();
  so.n_Attributes = o.n_Get();
  // Later code loops up to these counts, so they are checked before anything relies on them: 16
  // targets pass, 17 are refused.
  if (so.n_Targets > st_TMSetup::sn_MaxTargets || so.n_TextFields > CT_TranslationMemory::sn_MaxTextFields ||
      so.n_Attributes > CT_TranslationMemory::sn_MaxAttributes)
    return false;
  o.v_GetText(so.ac_SuperuserPassword, sn_Width(so.ac_SuperuserPassword));
  o.v_GetText(so.ac_ExclusivePassword, sn_Width(so.ac_ExclusivePassword));
  o.v_GetText(so.ac_ReadOnlyPassword, sn_Width(so.ac_ReadOnlyPassword));
  o.v_GetText(so.ac_ReadWritePassword, sn_Width(so.ac_ReadWritePassword));
  sv_GetLanguage(&o, &so.so_Source);
  for (st_TMLanguage& rso : so.aso_Targets)
    sv_GetLanguage(&o, &rso);
  so.n_CreationTime = o.n_Get();
  o.v_GetText(so.au_Creator, sn_Width(so.au_Creator));
  so.n_ReorganisationTime = o.n_Get();
  so.n_ReorganisationRows = o.n_Get();
  so.n_DatabaseVersion = o.n_Get();
  so.n_UseableUntil = o.n_Get();
  so.n_FixedTargetFont = o.n_Get();
  so.n_SourceFont = o.n_Get();
  so.n_TargetFont = o.n_Get();
  so.n_ProjectPasswords = o.n_Get();
  o.v_Skip(sizeof(so.an_Reserved1384));
  o.v_GetText(so.ac_Name, sn_Width(so.ac_Name));
  o.v_GetText(so.ac_Copyright, sn_Width(so.ac_Copyright));
  o.v_GetText(so.ac_Description, sn_Width(so.ac_Description));
  *pso_Setup = so;
  return true;
}

void CT_TMSetupBlock::sv_Scramble(uint8_t* pb, size_t n_Size)
{
  // The state restarts from the seed on each call, so a resource must be passed whole, from its
  // first byte. Another seed or constant would make stored resources unreadable.
  uint32_t n_State = sn_ScrambleSeed;
  for (size_t k = 1; k < n_Size; ++k)
  {
    // Unsigned arithmetic wraps at 2^32 as the generator needs. The first state is 7093 * 214013 +
    // 2531011 = 1520525220; shifted right by 16 that is 23201, whose low byte 0xA1 is XORed into
    // byte 1.
    n_State = n_State * 214013u + 2531011u;
    pb[k] ^= static_cast<uint8_t>((n_State >> 16) & 0x7FFF);
  }
}

void CT_TMSetupBlock::sv_Scramble(CT_Buffer* pco_Buffer)
{
  sv_Scramble(static_cast<uint8_t*>(pco_Buffer->pv_GetData()), pco_Buffer->n_GetSize());
}

void CT_TMSetupBlock::sv_SetText(char16_t* pu_Field, size_t n_Width, std::u16string_view o_Text)
{
  // Without this, n_Width - 1 would wrap to the largest size and the copy would run past the
  // field.
  if (n_Width == 0)
    return;
  const size_t n = std::min(o_Text.size(), n_Width - 1);
  // copy_n returns the end of the copied text, where the zeros start. In a field of 22 units a
  // text of 30 keeps 21 and gets one zero.
  std::fill(std::copy_n(o_Text.begin(), n, pu_Field), pu_Field + n_Width, u'\0');
}

bool CT_TMSetupBlock::sb_SetPassword(char (&ac_Slot)[15], std::u16string_view o_Password)
{
  // The slot's text ends at its first zero, so a password containing one could not be kept whole.
  if (o_Password.find(u'\0') != std::u16string_view::npos)
    return false;
  const CT_UString o_Given(o_Password);
  CT_CString o_Stored;
  o_Stored.v_Set(&o_Given);
  // A character the page lacks comes back as another one.
  if (o_Stored.vn_GetLength() >= sizeof ac_Slot || CT_UString(o_Stored).o_GetText() != o_Password)
    return false;
  // Reached only after both checks, so a refused password leaves the old one in the slot.
  std::fill(std::copy_n(o_Stored.qccz_GetString(), o_Stored.vn_GetLength(), ac_Slot), std::end(ac_Slot), '\0');
  return true;
}
