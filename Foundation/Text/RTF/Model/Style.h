// The style sheet: paragraph, character and section styles.
//
// CT_RTF_Style holds one style: its kind (the handle of \s, \cs or \ds, 0 in
// a new style) and number, the items that switch it on and (own notation
// only) off, each with the character formatting built from them, the other
// items of its entry (\sbasedon, \snext, \additive, other destinations),
// the code page its name and description are written in, its description,
// its name (without the closing ";" and blanks) and a use count that
// clients keep.
//
// A style is built from the items of one style-sheet entry in one of two
// notations:
//   - the RTF notation of documents:  {\s2\sbasedon0 \snext0 \b\fs28 heading 2;}
//     an entry without a style word is paragraph style 0; control items of
//     header scope and every non-control item go to the other text, the
//     rest (without the style word) to the on text; the name comes from the
//     string items (the rule of CT_RTF_Font::sn_FindName), which then leave
//     the other text;
//   - the system's own notation, in which translation memories keep their
//     sheets: {\St \cs7 {\StB \cf2 }{\StE ...}{\StD description}{\StN name}}
//     (\Style, \StyleOn, \StyleOff, \StyleDescription and \StyleName are the
//     long forms); it is chosen when the entry's first item is a control
//     item holding \St or \Style.
// The on and off formattings take the pairs of the character-scope control
// items of their texts: a character style takes them as they are, other
// styles melt them in. The fonts of other scripts (\af after \rtlch,
// \hich, \dbch or \loch) are left out: only their order tells them apart,
// so they stay in the text, and are written back, as the entry had them.
//
// CT_RTF_StyleSheet holds the styles in sheet order and owns them;
// positions are 1-based and unchecked, lookups search from the last
// position to the first and answer 0 or null when nothing matches.
//
// Errors: nothing here sets one; the building operations add their location
// to an error left pending by the texts they fill. Costs: styles come from
// a class pool, the sheet is a vector searched linearly. Threads: one
// thread at a time per object.
#pragma once

#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/OwnedTable.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/TextExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class QLX_TEXT_API CT_RTF_Style
{
  QLX_CLASS_POOL
public:
  CT_RTF_Style() = default;
  // A deep copy of every field.
  explicit CT_RTF_Style(const CT_RTF_Style* pcco_Other) { v_Set(pcco_Other); }
  CT_RTF_Style(const CT_RTF_Style&) = delete;
  CT_RTF_Style& operator=(const CT_RTF_Style&) = delete;

  // Looks up the words of both notations once (at load).
  static void sv_Init();

  // Back to the empty style (the code page stays).
  void v_Set();
  void v_Set(const CT_RTF_Style* pcco_Other);
  // Empties the style and builds it from the items of one entry (see
  // above); an empty entry leaves it empty.
  void v_Set(const CT_RTF_Text* pcco_Entry);

  unsigned h_GetControl() const { return m_h_Kind; }
  int i_GetNumber() const { return m_i_Number; }
  void v_SetStyleControlValue(unsigned h_Kind, int i_Number)
  {
    m_h_Kind = h_Kind;
    m_i_Number = i_Number;
  }

  const CT_RTF_Text* pcco_GetOnText() const { return &m_o_OnText; }
  const CT_RTF_Formatting* pcco_GetOnFormatting() const { return &m_o_OnFormatting; }
  const CT_RTF_Text* pcco_GetOffText() const { return &m_o_OffText; }
  const CT_RTF_Formatting* pcco_GetOffFormatting() const { return &m_o_OffFormatting; }
  const CT_RTF_Text* pcco_GetOtherText() const { return &m_o_OtherText; }
  // Copy the text (unless it is the style's own) and rebuild the formatting.
  void v_SetOnText(const CT_RTF_Text* pcco_Text);
  void v_SetOffText(const CT_RTF_Text* pcco_Text);
  void v_SetOtherText(const CT_RTF_Text* pcco_Text);

  const CT_UString* pcco_GetName() const { return &m_o_Name; }
  // Never null: "" when there is no name.
  const char16_t* qcuz_GetName() const { return m_o_Name.qcuz_GetString(); }
  // Assign, then strip blanks from both ends.
  void v_SetName(const CT_UString* pcco_Name);
  void v_SetName(const char16_t* qcu_Characters, unsigned n_Length);
  const CT_UString* pcco_GetDescription() const { return &m_o_Description; }
  const char16_t* qcuz_GetDescription() const { return m_o_Description.qcuz_GetString(); }
  // Assign as given (blanks kept).
  void v_SetDescription(const CT_UString* pcco_Description) { m_o_Description = *pcco_Description; }
  void v_SetDescription(const char16_t* qcu_Characters, unsigned n_Length)
  {
    m_o_Description = std::u16string_view(qcu_Characters, n_Length);
  }

  int i_GetCodePage() const { return m_i_CodePage; }
  void v_SetCodePage(int i_CodePage) { m_i_CodePage = i_CodePage; }
  int i_GetUse() const { return m_i_Use; }
  void v_SetUse(int i_Use) { m_i_Use = i_Use; }
  void v_ChangeUse(int i_Delta) { m_i_Use += i_Delta; }

  // "[kind:number:name]", then "[other]", "[on]" and "[off]" with their
  // formattings and texts on the levels below.
  void v_Print(unsigned n_Level) const;

private:
  void v_SetRTF(const CT_RTF_Text* pcco_Entry);
  void v_SetOwn(const CT_RTF_Text* pcco_Entry);
  // Rebuilds the formatting from the character-scope pairs of the text.
  void v_BuildFormatting(const CT_RTF_Text* pcco_Text, CT_RTF_Formatting* pco_Formatting) const;

  uint32_t m_h_Kind = 0;  // \s, \cs or \ds; 0 in a new style
  int32_t m_i_Number = 0;
  CT_RTF_Text m_o_OnText;
  CT_RTF_Formatting m_o_OnFormatting;
  CT_RTF_Text m_o_OffText;  // own notation only
  CT_RTF_Formatting m_o_OffFormatting;
  CT_RTF_Text m_o_OtherText;
  int32_t m_i_CodePage = 0;    // of name and description; 0 the system ANSI page
  CT_UString m_o_Description;  // own notation only
  CT_UString m_o_Name;
  int32_t m_i_Use = 0;  // references counted by clients
};

class QLX_TEXT_API CT_RTF_StyleSheet
{
public:
  CT_RTF_StyleSheet() = default;
  explicit CT_RTF_StyleSheet(const CT_RTF_StyleSheet* pcco_Other) { v_Set(pcco_Other); }
  CT_RTF_StyleSheet(const CT_RTF_StyleSheet&) = delete;
  CT_RTF_StyleSheet& operator=(const CT_RTF_StyleSheet&) = delete;

  // Deletes every style, last first.
  void v_Set() { m_o_Styles.v_Clear(); }
  // The same, then appends deep copies of the other's styles in order.
  void v_Set(const CT_RTF_StyleSheet* pcco_Other);

  unsigned n_GetStyles() const { return m_o_Styles.n_Get(); }
  CT_RTF_Style* pco_AtGetStyle(unsigned n_At) const { return m_o_Styles.pco_AtGet(n_At); }
  CT_RTF_Style* pco_AtGiveStyle(unsigned n_At) { return m_o_Styles.pco_AtGive(n_At); }
  void v_AtTakeStyle(unsigned n_At, CT_RTF_Style* pco_Style) { m_o_Styles.v_AtTake(n_At, pco_Style); }

  // The position of the last style with the number and (unless h_Kind is
  // 0) the kind; 0 when none.
  unsigned n_GetStyle(unsigned h_Kind, int i_Number) const { return n_GetStyle(h_Kind, i_Number, nullptr); }
  // The position of the last style with the whole name; 0 when none.
  unsigned n_GetStyle(const char16_t* qcuz_Name) const { return n_GetStyle(0, 0, qcuz_Name ? qcuz_Name : u""); }
  CT_RTF_Style* pco_GetStyle(unsigned h_Kind, int i_Number) const
  {
    return m_o_Styles.pco_Get(n_GetStyle(h_Kind, i_Number));
  }
  CT_RTF_Style* pco_GetStyle(const char16_t* qcuz_Name) const { return m_o_Styles.pco_Get(n_GetStyle(qcuz_Name)); }
  // A number no style of any kind has: the highest plus 1 (numbers below 0
  // count as 0; 1 when empty); when the highest is the largest number, the
  // lowest number from 0 up that is not in use.
  int i_GetFreeNumber() const;

  // "[stylesheet]", every style one level down, then a line break.
  void v_Print(unsigned n_Level) const;

private:
  unsigned n_GetStyle(unsigned h_Kind, int i_Number, const char16_t* qcuz_Name) const;

  CT_RTF_OwnedTable<CT_RTF_Style> m_o_Styles;
};
