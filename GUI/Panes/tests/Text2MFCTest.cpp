// Stored segments shown as multi-font text: stored-segment snippets read
// with the TM's reader and emitted into a control's layout, compared as a
// list of fields; the formatting mapping on its own; the stand-in pictures.
#include "GUI/Panes/Text2MFC.h"
#include "GUI/Panes/tests/ShellWindowTestApp.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/OS.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Data/FontProperties.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
char sc_Data;  // the caller's data of text fields

std::string o_Utf8(std::u16string_view o)
{
  std::string s;
  for (char16_t u : o)
  {
    if (u == u'\t')
      s += "\\t";
    else if (u < 0x80)
      s += static_cast<char>(u);
    else
    {
      char ac[12];
      std::snprintf(ac, sizeof ac, "\\u%04X", static_cast<unsigned>(u));
      s += ac;
    }
  }
  return s;
}

// The layout's data fields, one word each, blank-separated:
//   "text"[b][i][u][s] pt=N [sup|sub] [pos=N] [face=F] [col=RRGGBB-as-COLORREF] [D|R]
//   <PICTURE> <TAB> <LINEBRK> <DRAWING> <HYPERLINK> (a picture that does not
//   carry sh_PICT gets "!"), BR for a break.
// D: the caller's data; R: a hyperlink result (sh_FLDRSLT).
std::string o_Fields(const CT_MultiFontLayout& ro)
{
  std::string o;
  for (unsigned n = 1; n <= ro.n_GetFieldsUsed(); ++n)
  {
    const auto* pcco_Field = static_cast<const CT_MFL_Field*>(ro.pv_GetField(n));
    const CT_MFL_DataField* pcco_Data = pco_AsDataField(pcco_Field);
    if (!pcco_Data)
      continue;
    if (!o.empty())
      o += ' ';
    const void* pv_Data = pcco_Data->pv_GetData();
    if (const CT_MFL_GraphicField* pcco_Graphic = pco_AsGraphicField(pcco_Field))
    {
      const HBITMAP h = pcco_Graphic->h_GetBitmapHandle();
      o += h == CT_RTF_Text2MFC::sh_GetPicture()     ? "<PICTURE>"
           : h == CT_RTF_Text2MFC::sh_GetTab()       ? "<TAB>"
           : h == CT_RTF_Text2MFC::sh_GetLineBreak() ? "<LINEBRK>"
           : h == CT_RTF_Text2MFC::sh_GetDrawing()   ? "<DRAWING>"
           : h == CT_RTF_Text2MFC::sh_GetHyperlink() ? "<HYPERLINK>"
                                                     : "<?>";
      if (pv_Data != reinterpret_cast<void*>(static_cast<uintptr_t>(CT_RTF_Text2MFC::sh_PICT)))
        o += '!';
      continue;
    }
    if (pco_AsBreakField(pcco_Field))
    {
      o += "BR";
      continue;
    }
    const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco_Field);
    const CT_LogicalFont* pcco_Font = pcco_Text->pcco_GetNormFont();
    o += '"' + o_Utf8(pcco_Text->pcco_GetText()->o_GetText()) + '"';
    if (pcco_Font->n_GetWeight() >= 600)
      o += 'b';
    if (pcco_Font->b_GetItalic())
      o += 'i';
    if (pcco_Font->b_GetUnderline())
      o += 'u';
    if (pcco_Font->b_GetStrikeOut())
      o += 's';
    const int i_Script = pcco_Text->i_GetScriptSize();
    o += " pt=" +
         std::to_string(i_Script ? (i_Script < 0 ? -i_Script : i_Script) : static_cast<int>(pcco_Font->n_GetPoints()));
    if (i_Script)
      o += i_Script > 0 ? " sup" : " sub";
    else if (pcco_Text->i_GetPosition() != 0)
      o += " pos=" + std::to_string(pcco_Text->i_GetPosition());
    if (pcco_Font->rco_GetFace().o_GetText() != u"DejaVu Sans")  // the default face
      o += " face=" + o_Utf8(pcco_Font->rco_GetFace().o_GetText());
    if (pcco_Text->n_GetTextColor() != static_cast<COLORREF>(-1))
    {
      char ac[16];
      std::snprintf(ac, sizeof ac, " col=%06X", static_cast<unsigned>(pcco_Text->n_GetTextColor()));
      o += ac;
    }
    if (pv_Data == &sc_Data)
      o += " D";
    else if (pv_Data == reinterpret_cast<void*>(static_cast<uintptr_t>(CT_RTF_Text2MFC::sh_FLDRSLT)))
      o += " R";
    else if (pv_Data)
      o += " ?";
  }
  return o;
}

class Text2MFCTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_ShellWindowTestApp();
    m_pco_Previous = CT_FontBackend::spco_SetBackend(&m_o_Backend);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    m_pco_Header = std::make_unique<CT_RTF_Header>();
    m_pco_Header->v_TakeFontTable(new CT_RTF_FontTable);
  }
  void TearDown() override
  {
    m_pco_Control.reset();
    CT_FontManager::sv_FreeUnused();
    CT_FontBackend::spco_SetBackend(m_pco_Previous);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }

  // The stored segment read as the TM reads it (English).
  void v_Read(std::string_view o_Stored, CT_RTF_Text* pco_Text)
  {
    const CT_CString o_Bytes(o_Stored);
    CT_TranslationMemory::sv_ParseStoredText(pco_Text, &o_Bytes, 0x409, nullptr, nullptr, nullptr);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending()) << o_Stored;
  }
  // A control without a window: the layout measures on no DC.
  CT_MultiFontControl* pco_Control()
  {
    m_pco_Control = std::make_unique<CT_MultiFontControl>(nullptr);
    return m_pco_Control.get();
  }
  // The stored segment's fields, over the given base formatting or, without
  // one, over the paragraph's.
  std::string o_Emit(std::string_view o_Stored, const CT_RTF_Formatting* pcco_Base = nullptr)
  {
    CT_RTF_Text o_Text;
    v_Read(o_Stored, &o_Text);
    CT_MultiFontControl* pco = pco_Control();
    CT_RTF_Text2MFC o_Renderer(m_pco_Header->pco_GetFontTable(), 0);
    o_Renderer.v_Emit(&o_Text, 1, 0, pco, nullptr, pcco_Base, &sc_Data);
    return o_Fields(*pco);
  }

  CT_FakeFontBackend m_o_Backend;
  CT_FontBackend* m_pco_Previous = nullptr;
  std::unique_ptr<CT_RTF_Header> m_pco_Header;
  std::unique_ptr<CT_MultiFontControl> m_pco_Control;
};

TEST_F(Text2MFCTest, StoredSegmentsAsFields)
{
  struct st_Case
  {
    const char* qcc_Stored;
    const char* qcc_Fields;
  };
  const st_Case aso_Cases[] = {
    {"plain {\\b bold} {\\i\\ul it}", "\"plain \" pt=10 D \"bold\"b pt=10 D \" \" pt=10 D \"it\"iu pt=10 D"},
    {"{\\strike gone} {\\ulw w}{\\ulnone n}", "\"gone\"s pt=10 D \" \" pt=10 D \"w\"u pt=10 D \"n\" pt=10 D"},
    // Half points, integer division.
    {"{\\fs25 big}", "\"big\" pt=12 D"},
    {"{\\dn5 low}{\\up6 high}", "\"low\" pt=10 pos=-2 D \"high\" pt=10 pos=3 D"},
    {"{\\super sup}{\\sub sub}", "\"sup\" pt=10 sup D \"sub\" pt=10 sub D"},
    // Colours come from the default table: 2 is blue, 6 red.
    {"{\\cf2 blue}{\\cf6 red}", "\"blue\" pt=10 col=FF0000 D \"red\" pt=10 col=0000FF D"},
    // The mark of a stored note: a footnote and an endnote.
    {"a{\\chftn {\\footnote \\chftn fn}}", "\"a\" pt=10 D \" fn \" pt=10 sup D"},
    {"a{\\chftn {\\footnote\\ftnalt \\chftn en}}", "\"a\" pt=10 D \" en \" pt=10 sup D"},
    // A literal mark: a tab, the mark placed to end two blanks from the end.
    {"a1{\\footnote 1 note}", "\"a\" pt=10 D \"\\t 1 \" pt=10 sup D"},
    // A hyperlink: its picture, then its result carrying the result handle.
    {"see {\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}{\\fldrslt {\\ul here}}} now",
     "\"see \" pt=10 D <HYPERLINK> \"here\"u pt=10 R \" now\" pt=10 D"},
    // Other fields show their type word, an empty one nothing between braces.
    {"p{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}", "\"p\" pt=10 D \"{PAGE}\" pt=10 D"},
    {"p{\\field{\\*\\fldinst }{\\fldrslt 3}}", "\"p\" pt=10 D \"{}\" pt=10 D"},
    // The optional hyphen shows nothing; a tab and a line break their pictures.
    {"in\\-di\\-vis\\-ible", "\"in\" pt=10 D \"di\" pt=10 D \"vis\" pt=10 D \"ible\" pt=10 D"},
    {"a\\tab b\\line c", "\"a\" pt=10 D <TAB> \"b\" pt=10 D <LINEBRK> BR \"c\" pt=10 D"},
    {"x{\\pict}y", "\"x\" pt=10 D <PICTURE> \"y\" pt=10 D"},
  };
  for (const st_Case& ro : aso_Cases)
    EXPECT_EQ(o_Emit(ro.qcc_Stored), ro.qcc_Fields) << ro.qcc_Stored;
}

// The walk runs from the last pair to the first: the first pair of a word wins.
TEST_F(Text2MFCTest, TheFirstPairOfAWordWins)
{
  using C = CT_RTF_Text2MFC;
  struct st_Case
  {
    std::vector<std::pair<unsigned, int>> ao_Pairs;
    XMFC::CT_FontProperties so_Expected;
  };
  auto so_Props = [](int i_Bold, int i_Script, unsigned n_Points = 12) {
    XMFC::CT_FontProperties so;
    so.i_Bold = i_Bold;
    so.e_Script = static_cast<XMFC::CT_FontProperties::et_Script>(i_Script);
    so.n_Points = n_Points;
    return so;
  };
  const st_Case aso_Cases[] = {
    {{{C::sh_B, 1}, {C::sh_B, 0}}, so_Props(1, 0)},
    {{{C::sh_B, 0}, {C::sh_B, 1}}, so_Props(0, 0)},
    // Sub- and superscript switch bold off wherever they stand.
    {{{C::sh_SUPER, 1}, {C::sh_B, 1}}, so_Props(0, 1)},
    {{{C::sh_B, 1}, {C::sh_SUPER, 1}}, so_Props(0, 1)},
    {{{C::sh_SUB, 1}, {C::sh_FS, 17}}, so_Props(0, 2, 8)},
    {{{C::sh_NOSUPERSUB, 1}, {C::sh_SUB, 1}}, so_Props(0, 0)},
  };
  for (const st_Case& ro : aso_Cases)
  {
    CT_RTF_Formatting o;
    CT_RTF_Controls* pco_Controls = const_cast<CT_RTF_Controls*>(o.pcco_GetControls());
    for (const auto& [h, v] : ro.ao_Pairs)
      pco_Controls->v_AtTakeItem(0, h, v);
    XMFC::CT_FontProperties so;
    unsigned n_Colour = 5;
    C::sv_Format2FontProperties(&o, nullptr, &so, 1, &n_Colour);
    EXPECT_EQ(so.i_Bold, ro.so_Expected.i_Bold);
    EXPECT_EQ(so.e_Script, ro.so_Expected.e_Script);
    EXPECT_EQ(so.n_Points, ro.so_Expected.n_Points);
    EXPECT_EQ(n_Colour, 0xFFFFFFFFu);
  }
}

TEST_F(Text2MFCTest, BoldAndSuperscriptFromAStoredSegment)
{
  // Bold read before or after \super: superscript without bold. A bold
  // switched off again in the same group is no bold.
  EXPECT_EQ(o_Emit("{\\b\\super x}"), "\"x\" pt=10 sup D");
  EXPECT_EQ(o_Emit("{\\super\\b x}"), "\"x\" pt=10 sup D");
  EXPECT_EQ(o_Emit("{\\b1\\b0 x}"), "\"x\" pt=10 D");
}

TEST_F(Text2MFCTest, ColoursFontsAndTheBase)
{
  // A colour the default table lacks keeps the colour the base gave.
  CT_RTF_Formatting o_Blue;
  o_Blue.n_TakeItem(CT_RTF_Text2MFC::sh_CF, 2, nullptr);
  o_Blue.n_TakeItem(CT_RTF_Text2MFC::sh_FS, 20, nullptr);
  EXPECT_EQ(o_Emit("a{\\cf99 x}", &o_Blue), "\"a\" pt=10 col=FF0000 D \"x\" pt=10 col=FF0000 D");
  EXPECT_EQ(o_Emit("a{\\cf6 x}", &o_Blue), "\"a\" pt=10 col=FF0000 D \"x\" pt=10 col=0000FF D");

  // \f through the TM's font table, then the substitution map.
  auto* pco_Font = new CT_RTF_Font;
  pco_Font->v_SetNumber(3);
  pco_Font->v_SetName(u"Liberation Serif", 16);
  m_pco_Header->pco_GetFontTable()->v_AtTakeFont(0, pco_Font);
  EXPECT_EQ(o_Emit("{\\f3 serif}{\\f4 none}"), "\"serif\" pt=10 face=Liberation Serif D \"none\" pt=10 D");
  CT_RTF_Text2MFC::spco_GetVuzera3Fonts()->v_Insert(u"Liberation Serif", u"DejaVu Serif");
  EXPECT_EQ(o_Emit("{\\f3 serif}"), "\"serif\" pt=10 face=DejaVu Serif D");
  CT_RTF_Text2MFC::spco_GetVuzera3Fonts()->v_Set(4);
}

// What the formatting of an item is applied over: after a nested emission
// (a link's result, a TAG group) the layout holds the nested formatting, so
// the next item applies its own again even when it equals the last one.
TEST_F(Text2MFCTest, FormattingIsAppliedAgainAfterNestedText)
{
  EXPECT_EQ(o_Emit("{\\b a{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt {\\i l}}}b}"),
            "\"a\"b pt=10 D <HYPERLINK> \"l\"bi pt=10 R \"b\"b pt=10 D");

  // A TAG group: its ID, or its content in place when tags are expanded.
  CT_RTF_Text o_Content;
  v_Read("x{\\i tagged}", &o_Content);
  CT_RTF_Text o_Text;
  v_Read("x{\\b a}", &o_Text);
  auto* pco_Tag = new CT_RTF_Group;
  pco_Tag->vv_SetID("TAG", 3);
  pco_Tag->vv_SetContent(&o_Content);
  o_Text.v_InTakeItem(-1, pco_Tag);  // in front of "a"
  for (int b_Expand : {0, 1})
  {
    CT_MultiFontControl* pco = pco_Control();
    CT_RTF_Text2MFC(nullptr, b_Expand).v_Emit(&o_Text, 1, 0, pco, nullptr, nullptr, &sc_Data);
    EXPECT_EQ(o_Fields(*pco), b_Expand ? "\"x\" pt=10 D \"x\" pt=10 D \"tagged\"i pt=10 D \"a\"b pt=10 D"
                                       : "\"x\" pt=10 D \"{TAG}\" pt=10 D \"a\"b pt=10 D");
  }
}

// Fields go in front of the given field, in item order; a range of items.
TEST_F(Text2MFCTest, InsertsBeforeAFieldAndEmitsARange)
{
  CT_RTF_Text o_Text;
  v_Read("one {\\b two} three", &o_Text);
  CT_MultiFontControl* pco = pco_Control();
  const CT_UString o_End(u"end");
  void* pv_End =
    pco->pv_AddText(nullptr, &o_End, nullptr, nullptr, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), false);
  CT_RTF_Text2MFC o_Renderer(nullptr, 0);
  // Item 1 is the segment's paragraph mark.
  o_Renderer.v_Emit(&o_Text, 3, 4, pco, pv_End, nullptr, &sc_Data);
  EXPECT_EQ(o_Fields(*pco), "\"two\"b pt=10 D \" three\" pt=10 D \"end\" pt=10");
}

// The stand-in pictures are the program's resources, and an emission works
// on a control whose window has no DC of its own (an old system past ten
// controls), measuring on a cache DC of the window.
TEST_F(Text2MFCTest, PicturesAndACacheDC)
{
  CT_RTF_Text2MFC::sv_Init();
  for (HBITMAP h : {CT_RTF_Text2MFC::sh_GetDrawing(), CT_RTF_Text2MFC::sh_GetLineBreak(), CT_RTF_Text2MFC::sh_GetTab(),
                    CT_RTF_Text2MFC::sh_GetPicture(), CT_RTF_Text2MFC::sh_GetHyperlink()})
  {
    ASSERT_NE(h, nullptr);
    BITMAP so{};
    ASSERT_NE(GetObjectW(h, sizeof so, &so), 0);
    EXPECT_EQ(so.bmWidth, 12);
    EXPECT_EQ(so.bmHeight, 12);
  }

  CT_MessageLog o_Log{u"QlxText2MFCTest"};
  HWND h_Top = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr,
                               nullptr, nullptr, nullptr);
  CT_OS::sv_SetIsWindowsNT(false);
  CT_MultiFontControl::sv_Init(nullptr);
  std::vector<std::unique_ptr<CT_MultiFontControl>> apco;
  for (int k = 0; k < 11; ++k)
  {
    apco.push_back(std::make_unique<CT_MultiFontControl>(nullptr));
    apco.back()->v_Create(h_Top, 0, 0, 100, 50, false, false, 0, static_cast<COLORREF>(-1));
  }
  CT_MultiFontControl* pco_Last = apco.back().get();
  ASSERT_FALSE(pco_Last->b_HasOwnDC());
  CT_RTF_Text o_Text;
  v_Read("a\\tab b", &o_Text);
  for (int k = 0; k < 3; ++k)
    CT_RTF_Text2MFC(nullptr, 0).v_Emit(&o_Text, 1, 0, pco_Last, nullptr, nullptr, nullptr);
  EXPECT_EQ(pco_Last->n_GetFieldsUsed(), 10u);  // the default paragraph and three times three fields
  apco.clear();
  DestroyWindow(h_Top);
  CT_Win32TestApp::sv_PumpUntilIdle();
  CT_OS::sv_Reset();
  CT_MultiFontControl::sv_Init(nullptr);
}
}  // namespace
