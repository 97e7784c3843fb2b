// The colour table and the file table of a document header.
//
// CT_RTF_Color       one entry of \colortbl: its colour number (the N of
//                    \cfN) and red, green and blue 0..255, or automatic:
//                    an entry read without a component (";" alone), which
//                    a reader shows in its own text colour, not black; it
//                    is written back as ";" alone. Setting a component
//                    makes a colour no longer automatic.
// CT_RTF_ColorTable  the colours in table order; owns them. The reader
//                    numbers them 0, 1, 2, ... as they come, so the empty
//                    first entry (";" alone, the automatic colour) is 0.
// CT_RTF_File        one entry of \filetbl: the entry's items as a text, and
//                    \fidN, \frelativeN and the file name taken from them.
// CT_RTF_FileTable   the files in table order; owns them.
//
// Positions are 1-based and unchecked ("At" rule of Text.h); At-Take with
// position 0 appends. Lookups search from the last position to the first,
// so when a number repeats the later entry wins, and answer 0 or null when
// nothing is found. Copies (copying constructors, v_Set(other)) are deep.
// Nothing here reports an error.
//
// Costs: short vectors searched linearly; entries from the general heap.
// Threads: one thread at a time per object.
#pragma once

#include "Foundation/Text/RTF/Model/OwnedTable.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/TextExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class QLX_TEXT_API CT_RTF_Color
{
public:
  CT_RTF_Color() = default;
  // Number 0.
  CT_RTF_Color(int i_Red, int i_Green, int i_Blue) { v_Set(i_Red, i_Green, i_Blue); }
  explicit CT_RTF_Color(const CT_RTF_Color* pcco_Other) { v_Set(pcco_Other); }

  // All four 0, not automatic.
  void v_Set() { *this = CT_RTF_Color(); }
  void v_Set(int i_Red, int i_Green, int i_Blue);
  void v_Set(const CT_RTF_Color* pcco_Other) { *this = *pcco_Other; }
  void v_Get(int* pi_Red, int* pi_Green, int* pi_Blue) const;

  int i_GetNumber() const { return m_i_Number; }
  void v_SetNumber(int i) { m_i_Number = i; }
  int i_GetRed() const { return m_i_Red; }
  void v_SetRed(int i)
  {
    m_i_Red = i;
    m_b_Auto = false;
  }
  int i_GetGreen() const { return m_i_Green; }
  void v_SetGreen(int i)
  {
    m_i_Green = i;
    m_b_Auto = false;
  }
  int i_GetBlue() const { return m_i_Blue; }
  void v_SetBlue(int i)
  {
    m_i_Blue = i;
    m_b_Auto = false;
  }
  bool b_IsAuto() const { return m_b_Auto; }
  // Automatic: the components 0, written as ";" alone.
  void v_SetAuto()
  {
    m_i_Red = m_i_Green = m_i_Blue = 0;
    m_b_Auto = true;
  }
  // Red in bits 0-7, green in 8-15, blue in 16-23 (each cut to 8 bits).
  uint32_t n4_GetRGB() const;

  // "[number] \redR \greenG \blueB ;"
  void v_Print(unsigned n_Level) const;

private:
  int32_t m_i_Number = 0;
  int32_t m_i_Red = 0;
  int32_t m_i_Green = 0;
  int32_t m_i_Blue = 0;
  bool m_b_Auto = false;
};

class QLX_TEXT_API CT_RTF_ColorTable
{
public:
  CT_RTF_ColorTable() = default;
  explicit CT_RTF_ColorTable(const CT_RTF_ColorTable* pcco_Other) { v_Set(pcco_Other); }
  CT_RTF_ColorTable(const CT_RTF_ColorTable&) = delete;
  CT_RTF_ColorTable& operator=(const CT_RTF_ColorTable&) = delete;

  // Deletes every colour, last first.
  void v_Set();
  // The same, then appends copies of the other's colours in order.
  void v_Set(const CT_RTF_ColorTable* pcco_Other);

  unsigned n_GetColors() const { return m_o_Colors.n_Get(); }
  CT_RTF_Color* pco_AtGetColor(unsigned n_At) const { return m_o_Colors.pco_AtGet(n_At); }
  CT_RTF_Color* pco_AtGiveColor(unsigned n_At) { return m_o_Colors.pco_AtGive(n_At); }
  void v_AtTakeColor(unsigned n_At, CT_RTF_Color* pco_Color) { m_o_Colors.v_AtTake(n_At, pco_Color); }

  // The position of the last colour with the number; 0 when none.
  unsigned n_GetColor(int i_Number) const;
  CT_RTF_Color* pco_GetColor(int i_Number) const { return m_o_Colors.pco_Get(n_GetColor(i_Number)); }
  // The lowest number 1..count+1 no colour has; 1 when empty.
  int i_GetFreeNumber() const;
  // The colour number of the entry closest to the COLORREF value (sum of
  // the three component distances); among equally close entries the first
  // in the table. 0 when the table is empty.
  unsigned n_GetClosestColor(unsigned long n_RGB) const;

  // "[colortbl]", every colour one level down, then a line break.
  void v_Print(unsigned n_Level) const;

private:
  CT_RTF_OwnedTable<CT_RTF_Color> m_o_Colors;
};

class QLX_TEXT_API CT_RTF_File
{
public:
  CT_RTF_File() = default;
  explicit CT_RTF_File(const CT_RTF_File* pcco_Other) { v_Set(pcco_Other); }
  CT_RTF_File(const CT_RTF_File&) = delete;
  CT_RTF_File& operator=(const CT_RTF_File&) = delete;

  // Empty text and name, fid and frelative 0.
  void v_Set();
  void v_Set(const CT_RTF_File* pcco_Other);

  const CT_RTF_Text* pcco_GetText() const { return &m_o_Text; }
  CT_RTF_Text* pco_GetText() { return &m_o_Text; }
  int i_GetFID() const { return m_i_FID; }
  void v_SetFID(int i) { m_i_FID = i; }
  const CT_CString* pcco_GetFile() const { return &m_o_File; }
  void v_SetFile(const CT_CString* pcco_File) { m_o_File = *pcco_File; }
  int i_GetFRELATIVE() const { return m_i_FRelative; }
  void v_SetFRELATIVE(int i) { m_i_FRelative = i; }

  // "{\file \fidN \frelativeN name}", then "[", the text and "]" one level
  // down.
  void v_Print(unsigned n_Level) const;

private:
  CT_RTF_Text m_o_Text;       // the entry's items
  int32_t m_i_FID = 0;        // \fidN
  CT_CString m_o_File;        // the name's bytes as written
  int32_t m_i_FRelative = 0;  // \frelativeN
};

class QLX_TEXT_API CT_RTF_FileTable
{
public:
  CT_RTF_FileTable() = default;
  explicit CT_RTF_FileTable(const CT_RTF_FileTable* pcco_Other) { v_Set(pcco_Other); }
  CT_RTF_FileTable(const CT_RTF_FileTable&) = delete;
  CT_RTF_FileTable& operator=(const CT_RTF_FileTable&) = delete;

  void v_Set();
  void v_Set(const CT_RTF_FileTable* pcco_Other);

  unsigned n_GetFiles() const { return m_o_Files.n_Get(); }
  CT_RTF_File* pco_AtGetFile(unsigned n_At) const { return m_o_Files.pco_AtGet(n_At); }
  CT_RTF_File* pco_AtGiveFile(unsigned n_At) { return m_o_Files.pco_AtGive(n_At); }
  void v_AtTakeFile(unsigned n_At, CT_RTF_File* pco_File) { m_o_Files.v_AtTake(n_At, pco_File); }

  // The position of the last entry with the fid, or with the whole name;
  // 0 when none.
  unsigned n_GetFile(int i_FID) const;
  unsigned n_GetFile(const CT_CString* pcco_Name) const;
  CT_RTF_File* pco_GetFile(int i_FID) const { return m_o_Files.pco_Get(n_GetFile(i_FID)); }
  CT_RTF_File* pco_GetFile(const CT_CString* pcco_Name) const { return m_o_Files.pco_Get(n_GetFile(pcco_Name)); }

  // "[filetbl]", every file one level down, then a line break.
  void v_Print(unsigned n_Level) const;

private:
  CT_RTF_OwnedTable<CT_RTF_File> m_o_Files;
};
