// The demonstration layout: what a translation pane shows, in a few lines.
//
// Paragraphs in three faces and two sizes, a coloured word, a selection over
// two fields, a background mark over a differing word, a bracket mark over
// two lines (dotted and selected), a superscript and a graphic. The
// mfl-demo tool draws it to a PNG and the drawing tests compare it with a
// golden image; both draw it at 400 x 160 pixels.
#pragma once

#include "Foundation/Interface/MultiFont/LayoutModel.h"

class QLX_INTERFACE_API CT_LayoutDemo
{
public:
  static constexpr int si_Width = 400, si_Height = 160;
  // Empties the layout and fills it; h_Bitmap (borrowed) is the graphic.
  static void sv_Fill(CT_MultiFontLayout* pco_Layout, HBITMAP h_Bitmap);
  // A 16 x 16 bitmap for the graphic: a blue square with a yellow cross. The caller deletes it.
  static HBITMAP sh_MakeBitmap();
  // Draws the filled layout into an image DC of the demo's size (the caller deletes the DC and its bitmap).
  static HDC sh_Draw(CT_MultiFontLayout* pco_Layout);
};
