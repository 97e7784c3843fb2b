// CT_RTF_Text2MFC: shows a stored segment (a TU's source or target, read
// into the RTF document model) as fields of a multi-font layout, with its
// fonts, sizes, colours and character styles.
//
// What a layout cannot show as text becomes a small stand-in picture:
// pictures ("PICTURE"), drawing objects ("DRAWING"), hyperlinks
// ("HYPERLINK", followed by the link's result text), line breaks ("LINEBRK",
// followed by a layout break) and tabs ("TAB"). Notes show their mark in
// superscript (a tab, the mark text, blanks; " fn " or " en " for a mark
// character), other fields and groups their ID in braces ("{PAGE}", "{}").
//
// Field data: text fields carry the caller's data, except the result text of
// a hyperlink, which carries sh_FLDRSLT; every stand-in picture carries
// sh_PICT. Callers find pictures and link results by these handles
// (pv_GetField with the handle as data).
//
// Formatting: sv_Format2MFC applies one RTF character formatting to the
// layout's current formatting. Its control list is walked from the last pair
// to the first, so the first pair of a word wins; \super and \sub switch
// bold off wherever they stand; \fs is half points, \up and \dn half
// points of shift; \cf picks from the default colour table (a number it
// lacks keeps the colour); \f names the face through the TM's font table
// and the substitution map; other words change nothing.
// sv_Format2FontProperties writes the same mapping into a font-properties
// record.
//
// Stand-in pictures: program resources, loaded once (sv_Init, or the first
// emission that needs them) and deleted by sv_Exit; the layout borrows
// their handles. A picture that cannot be loaded leaves its place empty, the
// field still carrying sh_PICT.
//
// Device context: an emission measures on the control's own DC, or on a
// cache DC of the control's window that it gives back before it returns.
//
// Nesting: hyperlink results and (when expanded) TAG groups are emitted in
// place, at most sn_MaxNesting deep; deeper ones show as their ID in braces.
//
// Ownership: the font table is borrowed and must outlive the renderer. GUI
// thread only: the statics are shared without locks. Nothing is reported.
#pragma once

#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

class CT_MultiFontControl;
class CT_MultiFontLayout;
class CT_RTF_FontTable;
class CT_RTF_Formatting;
class CT_RTF_Text;
class CT_StringStringMap;

namespace XMFC
{
struct CT_FontProperties;
}

class CT_RTF_Text2MFC
{
  QLX_CLASS_POOL
public:
  // Nested emissions (link results, TAG groups) deeper than this show as
  // their ID; the reader nests groups no deeper either.
  static constexpr unsigned sn_MaxNesting = 256;

  // The font table may be null (no face changes); b_ExpandTags nonzero
  // shows the content of TAG groups in place instead of "{TAG}".
  CT_RTF_Text2MFC(const CT_RTF_FontTable* pcco_FontTable, int b_ExpandTags);
  ~CT_RTF_Text2MFC();
  CT_RTF_Text2MFC(const CT_RTF_Text2MFC&) = delete;
  CT_RTF_Text2MFC& operator=(const CT_RTF_Text2MFC&) = delete;

  // Loads the stand-in pictures (again after sv_Exit); sv_Exit deletes them.
  static void sv_Init();
  static void sv_Exit();

  // Applies the formatting to the current formatting of the control's
  // layout; b_Reset first sets the defaults: no styles, 12 points, the
  // inherited colour (-1), the default face.
  static void sv_Format2MFC(const CT_RTF_Formatting* pcco_Formatting, const CT_RTF_FontTable* pcco_FontTable,
                            CT_MultiFontLayout* pco_Layout, int b_Reset);
  // The same mapping into a record; b_Reset first resets it (v_Set) and, with
  // a colour pointer, stores -1 there. The colour is written only through a
  // non-null pointer.
  static void sv_Format2FontProperties(const CT_RTF_Formatting* pcco_Formatting, const CT_RTF_FontTable* pcco_FontTable,
                                       XMFC::CT_FontProperties* pso_Properties, int b_Reset, unsigned* pn_Colour);

  // Adds items n_From..n_To (1-based, both included; n_To 0 is the last) of
  // the text to the control's layout, each new field in front of pv_Before
  // (null appends). pcco_BaseFormatting, when given, lies under every item's
  // own formatting; without one the first paragraph item's formatting
  // becomes the base. Text fields carry pv_Data. The layout's current
  // formatting is left as the last item set it.
  void v_Emit(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To, CT_MultiFontControl* pco_Control,
              void* pv_Before, const CT_RTF_Formatting* pcco_BaseFormatting, void* pv_Data);

  // The typeface substitution map consulted for every \f (empty: no change).
  static CT_StringStringMap* spco_GetVuzera3Fonts();

  // The handles of the control words the mapping reads.
  static const unsigned sh_B, sh_CAPS, sh_CF, sh_DN, sh_DO, sh_F, sh_FS, sh_FLDRSLT, sh_I, sh_NOSUPERSUB, sh_PICT,
    sh_SCAPS, sh_STRIKE, sh_STRIKED, sh_SUPER, sh_SUB, sh_UL, sh_ULD, sh_ULDB, sh_ULNONE, sh_ULW, sh_UP;

  // Upper-cases string items while set; every emission clears it before each item.
  static int sb_Caps;

  // The stand-in pictures (null before sv_Init or when one cannot be loaded).
  static HBITMAP sh_GetDrawing();
  static HBITMAP sh_GetLineBreak();
  static HBITMAP sh_GetTab();
  static HBITMAP sh_GetPicture();
  static HBITMAP sh_GetHyperlink();

private:
  struct st_Emission;

  void v_EmitRange(st_Emission& ro, const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To,
                   const CT_RTF_Formatting* pcco_BaseFormatting, void* pv_Data, unsigned n_Depth);
  void v_AddWorkText(st_Emission& ro, void* pv_Data);
  void v_SetWorkID(const char* qccz_ID);

  const CT_RTF_FontTable* m_pcco_FontTable;  // borrowed; may be null
  int m_b_ExpandTags;
  CT_UString m_o_Work;  // placeholder and note-mark text, reused by every emission
};
