// The leaves of the document model: control, formatting, string and
// special-character items.
//
// CT_RTF_ControlItem   the paragraph-, section- or document-level control
//                      words met at a place, in the order met, with the
//                      scope letter of the words it holds.
// CT_RTF_FormattingItem  character formatting, font number, code page and
//                      language: the base of every text-bearing item and of
//                      the groups.
// CT_RTF_StringItem    a run of UTF-16 text.
// CT_RTF_SpecialItem   one RTF symbol (tab, breaks, quotes, dashes, spaces,
//                      note references, escaped braces), named by an ID of
//                      the special-character table, by its control word or by
//                      its character code.
//
// Each class has its type record and prototype (Text.h) and takes its
// objects from a fixed-size pool of its own. vpco_Copy gives a copy made by
// the class's copy constructor: formatting is copied without saved levels.
//
// Similarity: a control item compares its pairs as a multiset; formatting
// items compare their formattings unless the flags ask to ignore them (font,
// code page and language never count); strings compare their text exactly;
// special items their ID, control, value and character code.
//
// Nothing is reported. Threads: as for the document model.
#pragma once

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class QLX_TEXT_API CT_RTF_ControlItem : public CT_RTF_Item
{
  QLX_TYPE(CT_RTF_ControlItem)
  QLX_CLASS_POOL
public:
  CT_RTF_ControlItem() = default;
  // Data pointer, scope and a copy of the pairs (no saved levels).
  explicit CT_RTF_ControlItem(const CT_RTF_ControlItem* pcco_Other);
  explicit CT_RTF_ControlItem(CT_Type* pco_Type) : CT_RTF_Item(pco_Type) {}
  ~CT_RTF_ControlItem() override = default;
  CT_RTF_ControlItem(const CT_RTF_ControlItem&) = delete;
  CT_RTF_ControlItem& operator=(const CT_RTF_ControlItem&) = delete;

  // Empties the pairs, resets the item part and the scope.
  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // Same type and equal pairs (as multisets); the flags do not matter.
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The item print, then the pairs.
  void vv_Print(unsigned n_Level) const override;

  void v_SetScope(CT_RTF_Control::et_Scope eo_Scope) { m_eo_Scope = eo_Scope; }
  CT_RTF_Control::et_Scope eo_GetScope() const { return m_eo_Scope; }
  CT_RTF_Controls* pco_GetControls() { return &m_o_Controls; }
  const CT_RTF_Controls* pco_GetControls() const { return &m_o_Controls; }
  // Data pointer, scope and pairs of the other.
  void v_Copy(const CT_RTF_ControlItem* pcco_Other);

  static void sv_Init();

private:
  CT_RTF_Control::et_Scope m_eo_Scope = CT_RTF_Control::es_ScopeNone;
  CT_RTF_Controls m_o_Controls;
};

class QLX_TEXT_API CT_RTF_FormattingItem : public CT_RTF_Item
{
  QLX_TYPE(CT_RTF_FormattingItem)
  QLX_CLASS_POOL
public:
  CT_RTF_FormattingItem() = default;
  // Data pointer, formatting (no saved levels), font, code page, language.
  explicit CT_RTF_FormattingItem(const CT_RTF_FormattingItem* pcco_Other);
  explicit CT_RTF_FormattingItem(CT_Type* pco_Type) : CT_RTF_Item(pco_Type) {}
  ~CT_RTF_FormattingItem() override = default;
  CT_RTF_FormattingItem(const CT_RTF_FormattingItem&) = delete;
  CT_RTF_FormattingItem& operator=(const CT_RTF_FormattingItem&) = delete;

  // Empties the formatting and resets the item part; font, code page and
  // language keep their values.
  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // Same type; then equal formattings unless the flags ignore formatting.
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The item print, then the formatting's pairs.
  void vv_Print(unsigned n_Level) const override;

  CT_RTF_Formatting* pco_GetFormatting() { return &m_o_Formatting; }
  const CT_RTF_Formatting* pco_GetFormatting() const { return &m_o_Formatting; }
  // A copy without saved levels.
  void v_SetFormatting(const CT_RTF_Formatting* pcco_Formatting) { m_o_Formatting.v_Set(pcco_Formatting, 0); }
  void v_SetFont(int i_Font) { m_i_Font = i_Font; }
  int i_GetFont() const { return m_i_Font; }
  void v_SetCodePage(int i_CodePage) { m_i_CodePage = i_CodePage; }
  int i_GetCodePage() const { return m_i_CodePage; }
  void v_SetLanguage(int i_Language) { m_i_Language = i_Language; }
  int i_GetLanguage() const { return m_i_Language; }
  // Data pointer, formatting, font, code page and language of the other.
  void v_Copy(const CT_RTF_FormattingItem* pcco_Other);

  static void sv_Init();

private:
  CT_RTF_Formatting m_o_Formatting;
  int32_t m_i_Font = 0;      // the \f value, a key of the font table
  int32_t m_i_CodePage = 0;  // of the text
  int32_t m_i_Language = 0;  // the \lang value
};

class QLX_TEXT_API CT_RTF_StringItem : public CT_RTF_FormattingItem
{
  QLX_TYPE(CT_RTF_StringItem)
  QLX_CLASS_POOL
public:
  CT_RTF_StringItem() = default;
  explicit CT_RTF_StringItem(const CT_RTF_StringItem* pcco_Other)
    : CT_RTF_FormattingItem(pcco_Other), m_o_String(pcco_Other->m_o_String),
      m_b_NotePlaceholder(pcco_Other->m_b_NotePlaceholder)
  {
  }
  explicit CT_RTF_StringItem(CT_Type* pco_Type) : CT_RTF_FormattingItem(pco_Type) {}
  ~CT_RTF_StringItem() override = default;
  CT_RTF_StringItem(const CT_RTF_StringItem&) = delete;
  CT_RTF_StringItem& operator=(const CT_RTF_StringItem&) = delete;

  // Empties the string and clears the placeholder mark, then the
  // formatting-item reset.
  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // The formatting-item test and exactly equal text (the placeholder mark
  // is not compared).
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The formatting-item print, then <"text"> (the text in the system page).
  void vv_Print(unsigned n_Level) const override;

  CT_UString* pco_GetString() { return &m_o_String; }
  const CT_UString* pco_GetString() const { return &m_o_String; }
  void v_Copy(const CT_RTF_StringItem* pcco_Other);

  // The mark of a footnote placeholder: the string stands for a note whose
  // text is kept elsewhere (as a sub-segment). Set by the code that puts
  // the placeholder in; stored segment text writes a marked item as the
  // note placeholder, whatever its characters. Copies and splits keep it.
  bool b_IsNotePlaceholder() const { return m_b_NotePlaceholder; }
  void v_SetNotePlaceholder(bool b) { m_b_NotePlaceholder = b; }

  // True for text deleted under tracked changes (\deleted in its
  // formatting): it stays in the document as a deletion, but is no text of
  // a sentence (segmentation, stored segment text and counting pass over it).
  bool b_IsDeletedRevision() const;

  // Splits the item at character offset n_At: a copy with the characters
  // from n_At on goes into the item's text right after it, and this item
  // keeps the characters before n_At. Both keep formatting, font, code page
  // and language; each part's text is a block of its own size. O(length).
  // Returns the copy, owned by the text; null (and nothing changed) when
  // the item is in no text, or when memory runs out (error 8 "Not enough
  // memory", unless an error is pending).
  CT_RTF_StringItem* pco_CreateSplitOf(unsigned n_At);

  static void sv_Init();

private:
  CT_UString m_o_String;
  bool m_b_NotePlaceholder = false;
};

class QLX_TEXT_API CT_RTF_SpecialItem : public CT_RTF_FormattingItem
{
  QLX_TYPE(CT_RTF_SpecialItem)
  QLX_CLASS_POOL
public:
  // The special characters; the names (sqccz_GetText) are in byte order.
  enum et_ID : uint32_t
  {
    es_None = 0,
    es_AnnotationReference,
    es_Backslash,
    es_Bullet,
    es_ClosingBrace,
    es_ColumnBreak,
    es_EmDash,
    es_EmSpace,
    es_EnDash,
    es_EnSpace,
    es_EndNoteReference,
    es_LeftDoubleQuote,
    es_LeftSingleQuote,
    es_LineBreak,
    es_NonBreakingHyphen,
    es_NonBreakingSpace,
    es_NoteReference,
    es_OpeningBrace,
    es_OptionalHyphen,
    es_PageBreak,
    es_ParagraphBreak,
    es_RightDoubleQuote,
    es_RightSingleQuote,
    es_SectionBreak,
    es_Subentry,
    es_Tab,
  };
  static constexpr unsigned sn_IDs = 26;

  CT_RTF_SpecialItem() = default;
  explicit CT_RTF_SpecialItem(const CT_RTF_SpecialItem* pcco_Other);
  explicit CT_RTF_SpecialItem(CT_Type* pco_Type) : CT_RTF_FormattingItem(pco_Type) {}
  ~CT_RTF_SpecialItem() override = default;
  CT_RTF_SpecialItem(const CT_RTF_SpecialItem&) = delete;
  CT_RTF_SpecialItem& operator=(const CT_RTF_SpecialItem&) = delete;

  // Clears ID, control, value, code and character flag, then the
  // formatting-item reset.
  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // The formatting-item test and equal ID, control, value and character code
  // (the character flag does not count).
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The formatting-item print, then by what names the item: its ID
  // (" <\Name5>" with a value, " <'Name'>" without), else its control word
  // (" <\word5>", " <\word>"), else its code (" <\'07>" outside 32..127,
  // " <\c>" inside).
  void vv_Print(unsigned n_Level) const override;

  // ID, the table's control and code for it, value 0, character flag 0.
  void v_SetID(et_ID eo_ID);
  // Control, the first ID with that control (0 none) and value 0; code and
  // character flag stay.
  void v_SetControl(unsigned h_Control);
  // Sets the code; a code of 33..127 also sets the first ID with that code
  // (0 none) and its control.
  void v_SetCharacterCode(int i_Code);
  et_ID eo_GetID() const { return m_eo_ID; }
  unsigned h_GetControl() const { return m_h_Control; }
  int i_GetCharacterCode() const { return m_i_Code; }
  void v_SetValue(int i_Value) { m_i_Value = i_Value; }
  int i_GetValue() const { return m_i_Value; }
  // Set: the item is written as its character code, not its control word.
  void v_SetCharacter(int b_Character) { m_b_Character = b_Character != 0; }
  bool b_GetCharacter() const { return m_b_Character; }
  void v_Copy(const CT_RTF_SpecialItem* pcco_Other);

  // ---- the special-character table (an ID outside it reads as 0) ----
  // Makes the prototype and looks up the table's control handles.
  static void sv_Init();
  static const char* sqccz_GetText(et_ID eo_ID);
  static unsigned sh_GetControl(et_ID eo_ID);
  static int si_GetCharacterCode(et_ID eo_ID);
  static const char16_t* sqcuz_GetDisplay(et_ID eo_ID);
  // By name (binary search), by control handle, by character code; the
  // first match from ID 0 on, 0 when none.
  static et_ID seo_GetID(const char* qccz_Name);
  static et_ID seo_GetID(unsigned h_Control);
  static et_ID seo_GetID(int i_Code);

private:
  et_ID m_eo_ID = es_None;
  uint32_t m_h_Control = 0;  // 0 none
  int32_t m_i_Value = 0;     // of the control word
  int32_t m_i_Code = 0;      // Windows-1252 code of the character
  bool m_b_Character = false;
};
