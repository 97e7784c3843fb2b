// Measuring and writing a line of text in a DC's font: the common part of
// ExtTextOut and DrawText.
#pragma once

#include "Platform/Win32/GDI/GdiInt.h"

#include <string>
#include <vector>

// A line of UTF-16 text with the advance of each unit (the second unit of
// a surrogate pair advances 0) and their sum.
struct st_TextLine
{
  std::u16string o_Text;
  std::vector<int> ai_Advances;
  int i_Width = 0;
};

// The DC's selected font.
CT_GdiFont& sro_DcFont(CT_GdiDc& ro_Dc);
// Measures text in the font; pi_Dx (per unit, may be null) replaces the advances.
st_TextLine so_MeasureLine(const CT_GdiFont& ro_Font, std::u16string_view o_Text, const int* pi_Dx);
// Writes the line with its cell's top-left corner at (x, y) in the DC's text
// colour; in OPAQUE mode its cell is filled with the background colour first.
// A non-null clip limits the pixels written.
void sv_WriteLine(CT_GdiDc& ro_Dc, const CT_GdiFont& ro_Font, int x, int y, const st_TextLine& ro_Line,
                  const QRect* pco_Clip);
