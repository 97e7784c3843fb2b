// CT_FontProperties: the character formatting of a piece of text as the
// data library keeps it, apart from any layout or window: a typeface, a
// size, the four styles, a baseline shift and sub- or superscript.
//
// A plain record of values; it owns its typeface text. Nothing fails. Any
// thread may use a record of its own.
#pragma once

#include <string>

namespace XMFC
{
struct CT_FontProperties
{
  // 0 normal, 1 superscript, 2 subscript.
  enum et_Script : int
  {
    es_Normal = 0,
    es_Superscript = 1,
    es_Subscript = 2,
  };

  std::u16string o_Typeface;  // empty: the default face
  unsigned n_Points = 12;
  int i_Bold = 0;       // 0 or 1
  int i_Italic = 0;     // 0 or 1
  int i_Underline = 0;  // 0 or 1
  int i_StrikeOut = 0;  // 0 or 1
  int i_Position = 0;   // points; above the baseline when positive
  et_Script e_Script = es_Normal;

  // The defaults: no face, 12 points, no style, on the baseline.
  void v_Set() { *this = CT_FontProperties(); }
};
}  // namespace XMFC
