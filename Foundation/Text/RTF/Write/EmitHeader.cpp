// The header and table writers (EmitHeader.h).
#include "Foundation/Text/RTF/Write/EmitHeader.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Platform/Basis/Streams/Output.h"

#include <set>
#include <string>

namespace
{
// Writes an RTF header and its colour, font, style and file tables, each by a writer that does its
// work in its constructor. The header writer puts out the character set, code page and defaults,
// then walks the header's own text; when that walk meets the group of a table it has an object
// for, a short-lived table writer on the same output takes over. The tables therefore stand where
// the header text has them. The font writer also looks into the style sheet, so that fonts named
// only by styles survive a used-only run.
unsigned sh_Known(const char* qccz_Name)
{
  return CT_RTF_Control::sh_GetKnownControl(qccz_Name);
}

// "red" with 255 gives \red255. No blank follows, so the caller must end the number with a blank,
// a semicolon or the next backslash before any text.
std::string o_Number(const char* qccz_Word, int i_Value)
{
  return std::string("\\") + qccz_Word + std::to_string(i_Value);
}

// "\name" with the number, the way kind words stand in a style entry.
std::string o_KindWord(unsigned h_Kind, int i_Number)
{
  // Without a control for the handle the result is empty, so the number is left out along with the
  // word.
  const CT_RTF_Control* pcco_Kind = CT_RTF_Control::spcco_GetControl(h_Kind);
  return pcco_Kind != nullptr ? o_Number(pcco_Kind->qccz_GetText(), i_Number) + " " : std::string();
}

void v_EmitWhole(CT_RTF_Emit* pco_Emit, const CT_RTF_Text* pcco_Text)
{
  // Items count from 1 and both ends are included, so an empty text passes the range 1 to 0. The
  // call is virtual: the overrides of the writer passed in decide how its items come out.
  pco_Emit->vv_Emit(pcco_Text, 1, pcco_Text->n_GetItems());
}

// The numbers of the fonts that the styles of the sheet name with \f or \af.
std::set<int> so_StyleFonts(const CT_RTF_StyleSheet* pcco_Sheet)
{
  // Looked up on the first call and kept, so the loops below compare handles instead of names.
  static const unsigned sh_F = sh_Known("f");
  static const unsigned sh_AF = sh_Known("af");
  std::set<int> o_Fonts;
  for (unsigned n = 1; n <= pcco_Sheet->n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco_Style = pcco_Sheet->pco_AtGetStyle(n);
    // On and off items both count, and the style's use count plays no part. Only control items
    // standing directly in these texts are searched, not those inside a group.
    for (const CT_RTF_Text* pcco_Text : {pcco_Style->pcco_GetOnText(), pcco_Style->pcco_GetOffText()})
      for (unsigned n_Item = 1; n_Item <= pcco_Text->n_GetItems(); ++n_Item)
        if (const auto* pcco_Item = pco_IsA<const CT_RTF_ControlItem>(pcco_Text->pco_AtGetItem(n_Item)))
        {
          const CT_RTF_Controls* pcco_Controls = pcco_Item->pco_GetControls();
          for (unsigned n_Pair = 1; n_Pair <= pcco_Controls->n_GetItems(); ++n_Pair)
          {
            unsigned h_Control = 0;
            int i_Value = 0;
            pcco_Controls->v_AtGetItem(n_Pair, &h_Control, &i_Value);
            if (h_Control == sh_F || h_Control == sh_AF)
              o_Fonts.insert(i_Value);
          }
        }
  }
  return o_Fonts;
}
}  // namespace

CT_RTF_EmitHeader::CT_RTF_EmitHeader(CT_Output& o_Output, const CT_RTF_Header* pcco_Header, int b_UsedFontsOnly,
                                     int b_UsedStylesOnly, CT_RTF_StyleNumbers* pco_StyleNumbers)
  : CT_RTF_Emit(o_Output), m_pcco_Header(pcco_Header), m_b_UsedFontsOnly(b_UsedFontsOnly != 0),
    m_b_UsedStylesOnly(b_UsedStylesOnly != 0), m_pco_StyleNumbers(pco_StyleNumbers)
{
  // The map is set here for the items this writer puts out itself; the member copy is for the
  // style sheet writer that vv_EmitGroup creates.
  v_SetStyleNumbers(pco_StyleNumbers);
  if (pcco_Header->h_GetCharacterSet() != 0)
    v_EmitControlWord(pcco_Header->h_GetCharacterSet(), 0);
  // 1 stands for "not read"; a real page is above it.
  std::string o_Numbers;
  if (pcco_Header->i_GetANSICPG() > 1)
    o_Numbers = o_Number("ansicpg", pcco_Header->i_GetANSICPG());
  // Page 1252, default font 0 and language 1033 give \ansicpg1252\deff0\deflang1033 and a blank.
  // The blank ends the last word, so that text after it is not read as part of the number.
  o_Numbers += o_Number("deff", pcco_Header->i_GetDEFF()) + o_Number("deflang", pcco_Header->i_GetDEFLANG()) + " ";
  v_Append(o_Numbers.data(), o_Numbers.size());
  // This walk reaches vv_EmitGroup, which reads the header, the used-only flags and the style map
  // from the members, so they have to be set before it.
  v_EmitWhole(this, pcco_Header->pcco_GetText());
}

void CT_RTF_EmitHeader::vv_EmitGroup(const CT_RTF_Group* pcco_Group)
{
  static const unsigned sh_ColorTable = sh_Known("colortbl");
  static const unsigned sh_FontTable = sh_Known("fonttbl");
  static const unsigned sh_StyleSheet = sh_Known("stylesheet");
  static const unsigned sh_FileTable = sh_Known("filetbl");
  const unsigned h_Control = pcco_Group->h_GetControl();
  // Settled first, so that a group without a word is never compared with the table handles.
  if (h_Control == 0)
    return CT_RTF_Emit::vv_EmitGroup(pcco_Group);
  // Each table writer here is an unnamed object: its constructor writes the whole table, and it is
  // gone at the end of the statement.
  if (h_Control == sh_ColorTable && m_pcco_Header->pco_GetColorTable() != nullptr)
    CT_RTF_EmitColorTable(ro_GetOutput(), m_pcco_Header->pco_GetColorTable());
  else if (h_Control == sh_FontTable && m_pcco_Header->pco_GetFontTable() != nullptr)
    CT_RTF_EmitFontTable(ro_GetOutput(), m_pcco_Header->pco_GetFontTable(), m_b_UsedFontsOnly,
                         m_pcco_Header->pco_GetStyleSheet());
  else if (h_Control == sh_StyleSheet && m_pcco_Header->pco_GetStyleSheet() != nullptr)
    CT_RTF_EmitStyleSheet(ro_GetOutput(), m_pcco_Header->pco_GetStyleSheet(), 0, m_b_UsedStylesOnly,
                          m_pco_StyleNumbers);
  else if (h_Control == sh_FileTable && m_pcco_Header->pco_GetFileTable() != nullptr)
    CT_RTF_EmitFileTable(ro_GetOutput(), m_pcco_Header->pco_GetFileTable());
  else
    CT_RTF_Emit::vv_EmitGroup(pcco_Group);
}

CT_RTF_EmitColorTable::CT_RTF_EmitColorTable(CT_Output& o_Output, const CT_RTF_ColorTable* pcco_Table)
  : CT_RTF_Emit(o_Output)
{
  // The colours need not stand in number order, so the highest number is searched for. It stays -1
  // when no colour has a number of 0 or more, and the loop below then writes no entry.
  int i_Highest = -1;
  for (unsigned n = 1; n <= pcco_Table->n_GetColors(); ++n)
    if (pcco_Table->pco_AtGetColor(n)->i_GetNumber() > i_Highest)
      i_Highest = pcco_Table->pco_AtGetColor(n)->i_GetNumber();
  std::string o_Out = "\r\n{\\colortbl ";
  for (int i = 0; i <= i_Highest; ++i)
  {
    // Found by number, not by place in the table. A reader numbers colours by counting semicolons,
    // so a gap must still give one: with colours 0 and 2 only, a lone semicolon stands for 1 and
    // keeps 2 at its number.
    const CT_RTF_Color* pcco_Color = pcco_Table->pco_GetColor(i);
    if (pcco_Color != nullptr && !pcco_Color->b_IsAuto())
      o_Out += o_Number("red", pcco_Color->i_GetRed()) + o_Number("green", pcco_Color->i_GetGreen()) +
               o_Number("blue", pcco_Color->i_GetBlue());
    o_Out += ';';
  }
  o_Out += '}';
  v_Append(o_Out.data(), o_Out.size());
}

CT_RTF_EmitFontTable::CT_RTF_EmitFontTable(CT_Output& o_Output, const CT_RTF_FontTable* pcco_Table, int b_UsedOnly,
                                           const CT_RTF_StyleSheet* pcco_Sheet)
  : CT_RTF_Emit(o_Output)
{
  // Without a sheet the set is empty and the use count alone decides.
  const std::set<int> o_StyleFonts = pcco_Sheet != nullptr ? so_StyleFonts(pcco_Sheet) : std::set<int>();
  v_Append("\r\n{\\fonttbl ");
  for (unsigned n = 1; n <= pcco_Table->n_GetFonts(); ++n)
  {
    const CT_RTF_Font* pcco_Font = pcco_Table->pco_AtGetFont(n);
    // A font 4 with use count 0 is dropped unless a style names it with \f4 or \af4; dropping it
    // then would leave the style with a number the table lacks.
    if (b_UsedOnly != 0 && pcco_Font->i_GetUse() == 0 && o_StyleFonts.count(pcco_Font->i_GetNumber()) == 0)
      continue;
    const std::string o_Open = "\r\n{" + o_Number("f", pcco_Font->i_GetNumber()) + " ";
    v_Append(o_Open.data(), o_Open.size());
    v_EmitWhole(this, pcco_Font->pcco_GetText());
    const std::string o_Set = o_Number("fcharset", pcco_Font->i_GetCharacterSet()) + " ";
    v_Append(o_Set.data(), o_Set.size());
    // In the font's own page: the reader decodes the entry by its \fcharset.
    const std::u16string_view o_Name = pcco_Font->pcco_GetName()->o_GetText();
    v_EmitText(o_Name.data(), o_Name.size(), static_cast<uint32_t>(pcco_Font->i_GetCodePage()));
    v_Append(";}");
  }
  v_Append("}");
}

CT_RTF_EmitStyleSheet::CT_RTF_EmitStyleSheet(CT_Output& o_Output, const CT_RTF_StyleSheet* pcco_Sheet,
                                             int b_OwnNotation, int b_UsedOnly, CT_RTF_StyleNumbers* pco_StyleNumbers)
  : CT_RTF_Emit(o_Output)
{
  // Has to precede the loop, because the entries below take their numbers through the map.
  v_SetStyleNumbers(pco_StyleNumbers);
  v_Append("\r\n{\\stylesheet ");
  for (unsigned n = 1; n <= pcco_Sheet->n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco_Style = pcco_Sheet->pco_AtGetStyle(n);
    if (b_UsedOnly != 0 && pcco_Style->i_GetUse() == 0)
      continue;
    if (b_OwnNotation != 0)
      v_EmitOwn(pcco_Style);
    else
      v_EmitRTF(pcco_Style);
  }
  v_Append("}");
}

// The off items and the description are not written in this notation; only v_EmitOwn keeps them.
void CT_RTF_EmitStyleSheet::v_EmitRTF(const CT_RTF_Style* pcco_Style)
{
  // A style of kind s whose mapped number is 3 opens with {\s3 and a blank; one without a kind
  // opens with the brace alone.
  const std::string o_Open = "\r\n{" + o_KindWord(pcco_Style->h_GetControl(), i_StyleNumber(pcco_Style->i_GetNumber()));
  v_Append(o_Open.data(), o_Open.size());
  v_EmitWhole(this, pcco_Style->pcco_GetOtherText());
  v_EmitWhole(this, pcco_Style->pcco_GetOnText());
  const std::u16string_view o_Name = pcco_Style->pcco_GetName()->o_GetText();
  v_EmitText(o_Name.data(), o_Name.size(), static_cast<uint32_t>(pcco_Style->i_GetCodePage()));
  v_Append(";}");
}

void CT_RTF_EmitStyleSheet::v_EmitPart(const char* qccz_Open, const CT_RTF_Text* pcco_Text)
{
  if (pcco_Text->n_GetItems() == 0)
    return;
  v_Append(qccz_Open);
  v_EmitWhole(this, pcco_Text);
  v_Append("}");
}

void CT_RTF_EmitStyleSheet::v_EmitOwn(const CT_RTF_Style* pcco_Style)
{
  const std::string o_Open =
    "\r\n{\\St " + o_KindWord(pcco_Style->h_GetControl(), i_StyleNumber(pcco_Style->i_GetNumber()));
  v_Append(o_Open.data(), o_Open.size());
  v_EmitWhole(this, pcco_Style->pcco_GetOtherText());
  v_EmitPart("{\\StB ", pcco_Style->pcco_GetOnText());
  v_EmitPart("{\\StE ", pcco_Style->pcco_GetOffText());
  const uint32_t n_CodePage = static_cast<uint32_t>(pcco_Style->i_GetCodePage());
  const std::u16string_view o_Description = pcco_Style->pcco_GetDescription()->o_GetText();
  // An empty description leaves no group behind, while the name group below is written even when
  // the name is empty.
  if (!o_Description.empty())
  {
    v_Append("{\\StD ");
    v_EmitText(o_Description.data(), o_Description.size(), n_CodePage);
    v_Append("}");
  }
  const std::u16string_view o_Name = pcco_Style->pcco_GetName()->o_GetText();
  v_Append("{\\StN ");
  v_EmitText(o_Name.data(), o_Name.size(), n_CodePage);
  // The first brace closes the name's group, the second the \St group opened at the top.
  v_Append("}}");
}

// There is no used-only choice here: every entry is written in table order, and an empty table
// still gives its opening word and closing brace.
CT_RTF_EmitFileTable::CT_RTF_EmitFileTable(CT_Output& o_Output, const CT_RTF_FileTable* pcco_Table)
  : CT_RTF_Emit(o_Output)
{
  v_Append("\r\n{\\filetbl ");
  for (unsigned n = 1; n <= pcco_Table->n_GetFiles(); ++n)
  {
    v_Append("\r\n{\\file ");
    v_EmitWhole(this, pcco_Table->pco_AtGetFile(n)->pcco_GetText());
    v_Append("}");
  }
  v_Append("}");
}
