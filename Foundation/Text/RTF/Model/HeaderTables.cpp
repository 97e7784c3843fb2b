/*
 * Fills, copies, searches and prints the colour and file tables of an RTF header. The tables leave
 * storage to an owned table and add searches that match on the number, fid or name kept in an
 * entry. Those answer with a 1-based position for use with the At methods, while the
 * closest-colour search answers with a colour number instead. Numbers are independent of
 * positions, and nothing here keeps them unique. Printing passes from table to entry with the
 * level raised by one.
 */
#include "Foundation/Text/RTF/Model/HeaderTables.h"

#include "Foundation/Text/RTF/Model/Trace.h"

#include <cstdlib>
#include <limits>

// ---- CT_RTF_Color ----

void CT_RTF_Color::v_Set(int i_Red, int i_Green, int i_Blue)
{
  // The number goes back to 0 too, so a caller that reuses an entry has to set its number after
  // the colour, not before.
  m_i_Number = 0;
  m_i_Red = i_Red;
  m_i_Green = i_Green;
  m_i_Blue = i_Blue;
  m_b_Auto = false;
}

void CT_RTF_Color::v_Get(int* pi_Red, int* pi_Green, int* pi_Blue) const
{
  *pi_Red = m_i_Red;
  *pi_Green = m_i_Green;
  *pi_Blue = m_i_Blue;
}

uint32_t CT_RTF_Color::n4_GetRGB() const
{
  // The mask keeps the low 8 bits and does not clamp: a red of 300 gives 44. Red 255, green 128
  // and blue 0 give 0x0080FF.
  return (static_cast<uint32_t>(m_i_Red) & 0xFF) | (static_cast<uint32_t>(m_i_Green) & 0xFF) << 8 |
         (static_cast<uint32_t>(m_i_Blue) & 0xFF) << 16;
}

void CT_RTF_Color::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[%d] \\red%d \\green%d \\blue%d ;", m_i_Number, m_i_Red, m_i_Green, m_i_Blue);
}

// ---- CT_RTF_ColorTable ----

void CT_RTF_ColorTable::v_Set()
{
  m_o_Colors.v_Clear();
}

void CT_RTF_ColorTable::v_Set(const CT_RTF_ColorTable* pcco_Other)
{
  // If both were the same object, clearing would delete the very colours to be copied.
  if (pcco_Other == this)
    return;
  m_o_Colors.v_Clear();
  m_o_Colors.v_CopyFrom(pcco_Other->m_o_Colors);
}

unsigned CT_RTF_ColorTable::n_GetColor(int i_Number) const
{
  return m_o_Colors.n_FindLast([i_Number](const CT_RTF_Color& o) { return o.i_GetNumber() == i_Number; });
}

int CT_RTF_ColorTable::i_GetFreeNumber() const
{
  // Count colours can take at most count of the numbers 1..count+1, so one is free. The two extra
  // slots are index 0 and index count+1; the latter is never marked and so ends the search below.
  // Colours numbered 0, 1 and 2 give count 3, mark 1 and 2, and return 3.
  const unsigned n_Count = n_GetColors();
  std::vector<bool> ab_Used(n_Count + 2, false);
  for (const CT_RTF_Color* pcco : m_o_Colors.ao_Get())
  {
    // Compared unsigned, so negative numbers are ignored.
    const auto n = static_cast<unsigned>(pcco->i_GetNumber());
    if (n >= 1 && n <= n_Count)
      ab_Used[n] = true;
  }
  unsigned n = 1;
  while (ab_Used[n])
    ++n;
  return static_cast<int>(n);
}

unsigned CT_RTF_ColorTable::n_GetClosestColor(unsigned long n_RGB) const
{
  const int i_Red = static_cast<int>(n_RGB & 0xFF);
  const int i_Green = static_cast<int>((n_RGB >> 8) & 0xFF);
  const int i_Blue = static_cast<int>((n_RGB >> 16) & 0xFF);
  // From the last to the first, keeping ties: the first of equally close
  // entries wins.
  const CT_RTF_Color* pcco_Best = nullptr;
  int64_t n_Best = std::numeric_limits<int64_t>::max();
  const auto& apco = m_o_Colors.ao_Get();
  for (size_t n = apco.size(); n >= 1; --n)
  {
    const CT_RTF_Color* pcco = apco[n - 1];
    // Added up in 64 bits because the stored components are not limited to 0..255, and a 32-bit
    // difference or sum could overflow.
    const int64_t n_Distance = std::llabs(static_cast<int64_t>(pcco->i_GetRed()) - i_Red) +
                               std::llabs(static_cast<int64_t>(pcco->i_GetGreen()) - i_Green) +
                               std::llabs(static_cast<int64_t>(pcco->i_GetBlue()) - i_Blue);
    if (n_Distance <= n_Best)
    {
      n_Best = n_Distance;
      pcco_Best = pcco;
    }
  }
  // 0 is also a valid colour number, so a caller that must recognise an empty table has to ask
  // n_GetColors.
  return pcco_Best ? static_cast<unsigned>(pcco_Best->i_GetNumber()) : 0;
}

void CT_RTF_ColorTable::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[colortbl]");
  for (const CT_RTF_Color* pcco : m_o_Colors.ao_Get())
    pcco->v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
}

// ---- CT_RTF_File ----

void CT_RTF_File::v_Set()
{
  m_o_Text.v_Set();
  m_i_FID = 0;
  m_o_File.vv_Clear();
  m_i_FRelative = 0;
}

void CT_RTF_File::v_Set(const CT_RTF_File* pcco_Other)
{
  if (pcco_Other == this)
    return;
  m_o_Text.v_Set(&pcco_Other->m_o_Text);
  m_i_FID = pcco_Other->m_i_FID;
  m_o_File = pcco_Other->m_o_File;
  m_i_FRelative = pcco_Other->m_i_FRelative;
}

void CT_RTF_File::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("{\\file \\fid%d \\frelative%d %s}", m_i_FID, m_i_FRelative, m_o_File.qccz_GetString());
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level + 1));
  CT_RTF_Out::sv_Output("[");
  m_o_Text.v_Print(n_Level + 1);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level + 1));
  CT_RTF_Out::sv_Output("]");
}

// ---- CT_RTF_FileTable ----

void CT_RTF_FileTable::v_Set()
{
  m_o_Files.v_Clear();
}

void CT_RTF_FileTable::v_Set(const CT_RTF_FileTable* pcco_Other)
{
  if (pcco_Other == this)
    return;
  m_o_Files.v_Clear();
  m_o_Files.v_CopyFrom(pcco_Other->m_o_Files);
}

unsigned CT_RTF_FileTable::n_GetFile(int i_FID) const
{
  return m_o_Files.n_FindLast([i_FID](const CT_RTF_File& o) { return o.i_GetFID() == i_FID; });
}

unsigned CT_RTF_FileTable::n_GetFile(const CT_CString* pcco_Name) const
{
  // The view borrows the bytes of pcco_Name, which must not be null or change during the search.
  // The comparison is byte for byte, so upper and lower case differ.
  const std::string_view o_Name = pcco_Name->o_GetText();
  return m_o_Files.n_FindLast([o_Name](const CT_RTF_File& o) { return o.pcco_GetFile()->o_GetText() == o_Name; });
}

void CT_RTF_FileTable::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[filetbl]");
  for (const CT_RTF_File* pcco : m_o_Files.ao_Get())
    pcco->v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
}
