// RTF character formatting onto a layout or a font-properties record, and
// the stand-in pictures (Text2MFC.h).
#include "GUI/Panes/Text2MFC.h"

#include "Foundation/Interface/MultiFont/LayoutModel.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Read/Defaults.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Data/FontProperties.h"
#include "Platform/Win32/Resource.h"

QLX_DEFINE_CLASS_POOL(CT_RTF_Text2MFC, 32)

const unsigned CT_RTF_Text2MFC::sh_B = CT_RTF_Control::sh_GetControl("b");
// The handles are looked up once, when the program's statics are set up, and the mapping then
// compares numbers instead of names. Static initialisers in other files must not count on them
// being set yet.
const unsigned CT_RTF_Text2MFC::sh_CAPS = CT_RTF_Control::sh_GetControl("caps");
const unsigned CT_RTF_Text2MFC::sh_CF = CT_RTF_Control::sh_GetControl("cf");
const unsigned CT_RTF_Text2MFC::sh_DN = CT_RTF_Control::sh_GetControl("dn");
const unsigned CT_RTF_Text2MFC::sh_DO = CT_RTF_Control::sh_GetControl("do");
const unsigned CT_RTF_Text2MFC::sh_F = CT_RTF_Control::sh_GetControl("f");
const unsigned CT_RTF_Text2MFC::sh_FS = CT_RTF_Control::sh_GetControl("fs");
const unsigned CT_RTF_Text2MFC::sh_FLDRSLT = CT_RTF_Control::sh_GetControl("fldrslt");
const unsigned CT_RTF_Text2MFC::sh_I = CT_RTF_Control::sh_GetControl("i");
const unsigned CT_RTF_Text2MFC::sh_NOSUPERSUB = CT_RTF_Control::sh_GetControl("nosupersub");
const unsigned CT_RTF_Text2MFC::sh_PICT = CT_RTF_Control::sh_GetControl("pict");
const unsigned CT_RTF_Text2MFC::sh_SCAPS = CT_RTF_Control::sh_GetControl("scaps");
const unsigned CT_RTF_Text2MFC::sh_STRIKE = CT_RTF_Control::sh_GetControl("strike");
const unsigned CT_RTF_Text2MFC::sh_STRIKED = CT_RTF_Control::sh_GetControl("striked");
const unsigned CT_RTF_Text2MFC::sh_SUPER = CT_RTF_Control::sh_GetControl("super");
const unsigned CT_RTF_Text2MFC::sh_SUB = CT_RTF_Control::sh_GetControl("sub");
const unsigned CT_RTF_Text2MFC::sh_UL = CT_RTF_Control::sh_GetControl("ul");
const unsigned CT_RTF_Text2MFC::sh_ULD = CT_RTF_Control::sh_GetControl("uld");
const unsigned CT_RTF_Text2MFC::sh_ULDB = CT_RTF_Control::sh_GetControl("uldb");
const unsigned CT_RTF_Text2MFC::sh_ULNONE = CT_RTF_Control::sh_GetControl("ulnone");
const unsigned CT_RTF_Text2MFC::sh_ULW = CT_RTF_Control::sh_GetControl("ulw");
const unsigned CT_RTF_Text2MFC::sh_UP = CT_RTF_Control::sh_GetControl("up");

int CT_RTF_Text2MFC::sb_Caps = 0;

namespace
{
// The stand-in pictures by resource name, in the order of the getters.
enum et_Picture : unsigned
{
  es_Drawing,
  es_LineBreak,
  es_Tab,
  es_Picture,
  es_Hyperlink,
  // Comes last, so its value is the number of pictures and sizes both arrays.
  es_Pictures
};
// h_Picture uses the enum value as index into the handles loaded from these names, so a new
// picture needs its place in both lists.
constexpr const char16_t* sauz_PictureNames[es_Pictures] = {u"DRAWING", u"LINEBRK", u"TAB", u"PICTURE", u"HYPERLINK"};
HBITMAP sah_Pictures[es_Pictures] = {};
// Kept apart from the handles because a null handle may also mean that loading failed. With the
// flag, a picture that cannot be loaded is not tried again at every call.
bool sb_PicturesLoaded = false;

HBITMAP h_Picture(et_Picture e)
{
  if (!sb_PicturesLoaded)
    CT_RTF_Text2MFC::sv_Init();
  return sah_Pictures[e];
}

// Where the mapping writes: the layout's current formatting.
struct st_LayoutSink
{
  // Borrowed for the length of one mapping call. The members have the same names and parameters as
  // those of st_PropertiesSink, which is all v_Map asks of a sink; a new property needs a member
  // in both.
  CT_MultiFontLayout* pco;
  void v_Bold(int i) { pco->v_SetBold(i != 0); }
  void v_Italic(int i) { pco->v_SetItalic(i != 0); }
  void v_Underline(int i) { pco->v_SetUnderline(i != 0); }
  void v_StrikeOut(int i) { pco->v_SetStrikeOut(i != 0); }
  void v_Points(unsigned n) { pco->v_SetPoints(n); }
  void v_Position(int i) { pco->v_SetPosition(i); }
  // The number is passed through as it is: v_Map writes 0 for normal, 1 for superscript and 2 for
  // subscript, so the enum has to keep these values.
  void v_Script(unsigned n) { pco->v_SetScript(static_cast<CT_MFL_FontField::et_Script>(n)); }
  void v_Colour(COLORREF n) { pco->v_SetTextColor(n); }
  void v_Typeface(const CT_UString& ro) { pco->v_SetTypeface(&ro); }
};

// Where the mapping writes: a font-properties record and a colour.
struct st_PropertiesSink
{
  XMFC::CT_FontProperties* pso;
  unsigned* pn_Colour;
  void v_Bold(int i) { pso->i_Bold = i != 0; }
  void v_Italic(int i) { pso->i_Italic = i != 0; }
  void v_Underline(int i) { pso->i_Underline = i != 0; }
  void v_StrikeOut(int i) { pso->i_StrikeOut = i != 0; }
  void v_Points(unsigned n) { pso->n_Points = n; }
  void v_Position(int i) { pso->i_Position = i; }
  void v_Script(unsigned n) { pso->e_Script = static_cast<XMFC::CT_FontProperties::et_Script>(n); }
  void v_Colour(COLORREF n)
  {
    // The record has no part in the colour, so a caller that passes no pointer simply does not get
    // it.
    if (pn_Colour)
      *pn_Colour = n;
  }
  void v_Typeface(const CT_UString& ro) { pso->o_Typeface = ro.o_GetText(); }
};

template <class Sink>
void v_Reset(Sink& ro)
{
  ro.v_Bold(0);
  ro.v_Italic(0);
  ro.v_Underline(0);
  ro.v_StrikeOut(0);
  ro.v_Position(0);
  ro.v_Script(0);
  ro.v_Points(12);
  ro.v_Colour(static_cast<COLORREF>(-1));
  // An empty name stands for the default face.
  ro.v_Typeface(CT_UString());
}

// The walk runs from the last pair to the first, so that the first pair of
// a word is written last and wins. Sub- and superscript show without bold
// wherever their word stands: bold text read from RTF keeps \b before
// \super, and the walk alone would let the bold win.
template <class Sink>
void v_Map(const CT_RTF_Formatting* pcco_Formatting, const CT_RTF_FontTable* pcco_FontTable, Sink& ro)
{
  using C = CT_RTF_Text2MFC;
  const CT_RTF_Controls* pcco_Controls = pcco_Formatting->pcco_GetControls();
  bool b_Script = false;  // the script the walk wrote last is sub- or superscript
  // Pairs count from 1. The test against 1 ends the unsigned count before it could wrap, and an
  // empty list is never entered.
  for (unsigned n = pcco_Controls->n_GetItems(); n >= 1; --n)
  {
    unsigned h = 0;
    int v = 0;
    pcco_Controls->v_AtGetItem(n, &h, &v);
    if (h == C::sh_B)
      ro.v_Bold(v);
    else if (h == C::sh_I)
      ro.v_Italic(v);
    else if (h == C::sh_UL || h == C::sh_ULD || h == C::sh_ULDB || h == C::sh_ULW)
      ro.v_Underline(1);
    else if (h == C::sh_ULNONE)
      ro.v_Underline(0);
    else if (h == C::sh_STRIKE || h == C::sh_STRIKED)
      ro.v_StrikeOut(v);
    else if (h == C::sh_FS)
      ro.v_Points(static_cast<unsigned>(v / 2));
    else if (h == C::sh_F)
    {
      // The number after \f names a font and is not its place in the table. n_GetFont finds the
      // place, and 0 means that there is none, which leaves the face as it was.
      const unsigned n_At = pcco_FontTable ? pcco_FontTable->n_GetFont(v) : 0;
      if (n_At)
      {
        const CT_UString* pcco_Name = pcco_FontTable->pco_AtGetFont(n_At)->pcco_GetName();
        // Looked up by face name; without an entry the table's own name is used.
        const CT_UString* pcco_Substitute = C::spco_GetVuzera3Fonts()->pcco_Get(pcco_Name->o_GetText());
        ro.v_Typeface(pcco_Substitute ? *pcco_Substitute : *pcco_Name);
      }
    }
    else if (h == C::sh_SUPER || h == C::sh_SUB)
    {
      ro.v_Script(h == C::sh_SUPER ? 1 : 2);
      b_Script = true;
    }
    else if (h == C::sh_NOSUPERSUB)
    {
      ro.v_Script(0);
      // With \nosupersub listed before \super, the walk meets \super first and ends here, so the
      // script is normal and bold is left alone.
      b_Script = false;
    }
    else if (h == C::sh_UP)
      ro.v_Position(v / 2);
    else if (h == C::sh_DN)
      ro.v_Position(-(v / 2));
    else if (h == C::sh_CF)
    {
      const CT_RTF_ColorTable* pcco_Colours = CT_RTF_Defaults::spcco_GetColorTable();
      const unsigned n_At = pcco_Colours ? pcco_Colours->n_GetColor(v) : 0;
      if (n_At)
        ro.v_Colour(pcco_Colours->pco_AtGetColor(n_At)->n4_GetRGB());
    }
  }
  // For \b \super the walk sets the script, then bold; this last step takes bold away again.
  if (b_Script)
    ro.v_Bold(0);
}
}  // namespace

void CT_RTF_Text2MFC::sv_Init()
{
  // Frees what an earlier call loaded, so calling this twice leaks nothing.
  sv_Exit();
  for (unsigned n = 0; n < es_Pictures; ++n)
    sah_Pictures[n] = LoadBitmapW(nullptr, sauz_PictureNames[n]);
  sb_PicturesLoaded = true;
}

void CT_RTF_Text2MFC::sv_Exit()
{
  for (HBITMAP& rh : sah_Pictures)
  {
    if (rh)
      DeleteObject(rh);
    // Cleared so that a second sv_Exit does not delete the same bitmap again.
    rh = nullptr;
  }
  sb_PicturesLoaded = false;
}

HBITMAP CT_RTF_Text2MFC::sh_GetDrawing()
{
  return h_Picture(es_Drawing);
}
HBITMAP CT_RTF_Text2MFC::sh_GetLineBreak()
{
  return h_Picture(es_LineBreak);
}
HBITMAP CT_RTF_Text2MFC::sh_GetTab()
{
  return h_Picture(es_Tab);
}
HBITMAP CT_RTF_Text2MFC::sh_GetPicture()
{
  return h_Picture(es_Picture);
}
HBITMAP CT_RTF_Text2MFC::sh_GetHyperlink()
{
  return h_Picture(es_Hyperlink);
}

CT_StringStringMap* CT_RTF_Text2MFC::spco_GetVuzera3Fonts()
{
  // Built at the first call and shared from then on. Callers fill it through the returned pointer
  // but do not own it.
  static CT_StringStringMap so_Map(4);
  return &so_Map;
}

void CT_RTF_Text2MFC::sv_Format2MFC(const CT_RTF_Formatting* pcco_Formatting, const CT_RTF_FontTable* pcco_FontTable,
                                    CT_MultiFontLayout* pco_Layout, int b_Reset)
{
  st_LayoutSink so{pco_Layout};
  if (b_Reset)
    v_Reset(so);
  // A null formatting is allowed: with b_Reset the defaults stay, without it nothing changes.
  if (pcco_Formatting)
    v_Map(pcco_Formatting, pcco_FontTable, so);
}

void CT_RTF_Text2MFC::sv_Format2FontProperties(const CT_RTF_Formatting* pcco_Formatting,
                                               const CT_RTF_FontTable* pcco_FontTable,
                                               XMFC::CT_FontProperties* pso_Properties, int b_Reset,
                                               unsigned* pn_Colour)
{
  st_PropertiesSink so{pso_Properties, pn_Colour};
  if (b_Reset)
  {
    // The record resets itself here instead of going through v_Reset. The colour lies outside it
    // and needs its own step.
    pso_Properties->v_Set();
    so.v_Colour(static_cast<COLORREF>(-1));
  }
  if (pcco_Formatting)
    v_Map(pcco_Formatting, pcco_FontTable, so);
}
