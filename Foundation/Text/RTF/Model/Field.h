// Index entries, table-of-contents entries, fields and black boxes: groups
// whose content mixes control words, translatable text and fixed parts.
//
// CT_RTF_IndexEntry (\xe, "XE")  the text split into levels by sub-entry
//     separators (\:), with an optional page-reference text (\txe) and
//     bookmark range (\rxe);
// CT_RTF_ContentsEntry (\tc, "TC")  the text as one level;
// CT_RTF_Field (\field)  the instruction (\fldinst) and result (\fldrslt);
//     its ID is the field type word of the instruction in upper case
//     ("HYPERLINK", "PAGE"), empty when there is none;
// CT_RTF_BlackBox  a group with an opaque byte buffer that is similar to
//     anything; nothing in the system makes one.
//
// vv_SetContent sorts the content once, so that clients find the
// translatable stretches by item ranges: the control items of an entry are
// merged into one controls item, which goes to the end of the content (for
// a field it goes first, after a paragraph marker at the head, so that
// reading the sorted content again changes nothing); an index entry's \txe
// and \rxe groups go to the end before it; strings of one formatting that
// come to stand side by side where an entry's items were taken out are
// joined, as writing and reading them back would. The ranges and pointers
// refer to the group's own content and stay valid while the content changes
// only through vv_SetContent; copies rebuild them. The scan starts after a paragraph
// marker at the head of the content. vv_SetControl and vv_SetID change
// nothing for the three structured kinds.
//
// Similarity: entries compare as groups. Fields need equal IDs, similar
// instructions (formatting ignored) and similar results, except that two
// HYPERLINK fields are similar whatever their results (the match
// evaluation relies on it).
//
// Failures: reading a field's instruction stops, with the location added,
// when an error is pending after making its controls item. Nothing else is
// reported. Threads: as for the document model; the handles are looked up
// at load.
#pragma once

#include "Foundation/Text/RTF/Model/Group.h"
#include "Platform/Basis/Containers/Buffer.h"

#include <vector>

class QLX_TEXT_API CT_RTF_IndexEntry : public CT_RTF_Group
{
  QLX_TYPE(CT_RTF_IndexEntry)
  QLX_CLASS_POOL
public:
  CT_RTF_IndexEntry();
  // The group copy; the content is read again.
  explicit CT_RTF_IndexEntry(const CT_RTF_IndexEntry* pcco_Other);
  explicit CT_RTF_IndexEntry(CT_Type* pco_Type);
  ~CT_RTF_IndexEntry() override = default;
  CT_RTF_IndexEntry(const CT_RTF_IndexEntry&) = delete;
  CT_RTF_IndexEntry& operator=(const CT_RTF_IndexEntry&) = delete;

  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // The group print, "<indexentry> ", then the controls' index, each level's
  // range and the reference's index.
  void vv_Print(unsigned n_Level) const override;
  void vv_SetControl(unsigned) override {}
  void vv_SetID(const char*, unsigned) override {}
  void vv_SetContent(const CT_RTF_Text* pcco_Text) override;

  void v_Copy(const CT_RTF_IndexEntry* pcco_Other);
  CT_RTF_ControlItem* pco_GetControls() const { return m_pco_Controls; }
  unsigned n_GetLevels() const { return static_cast<unsigned>(m_aso_Levels.size()); }
  // The range of level n (1-based, not checked) and the content; null when
  // the level is empty (to < from).
  const CT_RTF_Text* pcco_AtGetLevel(unsigned n_Level, unsigned* pn_From, unsigned* pn_To) const;
  // The \txe group's content with the range 1..its count; null (outputs
  // untouched) without a \txe group or with an empty one.
  const CT_RTF_Text* pcco_GetReference(unsigned* pn_From, unsigned* pn_To) const;

  static void sv_Init();

private:
  struct st_Level
  {
    uint32_t n_From;  // item indices of the content; to < from is empty
    uint32_t n_To;
  };
  static_assert(sizeof(st_Level) == 8, "a level is a pair of 32-bit indices");

  CT_RTF_ControlItem* m_pco_Controls = nullptr;  // in the content; null without
  std::vector<st_Level> m_aso_Levels;
  CT_RTF_Group* m_pco_Reference = nullptr;  // the \txe group, in the content; null without
};

class QLX_TEXT_API CT_RTF_ContentsEntry : public CT_RTF_Group
{
  QLX_TYPE(CT_RTF_ContentsEntry)
  QLX_CLASS_POOL
public:
  CT_RTF_ContentsEntry();
  explicit CT_RTF_ContentsEntry(const CT_RTF_ContentsEntry* pcco_Other);
  explicit CT_RTF_ContentsEntry(CT_Type* pco_Type);
  ~CT_RTF_ContentsEntry() override = default;
  CT_RTF_ContentsEntry(const CT_RTF_ContentsEntry&) = delete;
  CT_RTF_ContentsEntry& operator=(const CT_RTF_ContentsEntry&) = delete;

  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // The group print, "<contentsentry> ", the controls' index and the range.
  void vv_Print(unsigned n_Level) const override;
  void vv_SetControl(unsigned) override {}
  void vv_SetID(const char*, unsigned) override {}
  void vv_SetContent(const CT_RTF_Text* pcco_Text) override;

  void v_Copy(const CT_RTF_ContentsEntry* pcco_Other);
  CT_RTF_ControlItem* pco_GetControls() const { return m_pco_Controls; }
  // The content with the entry's range; null (outputs untouched) when the
  // entry has no text.
  const CT_RTF_Text* pcco_GetLevel(unsigned* pn_From, unsigned* pn_To) const;

  static void sv_Init();

private:
  CT_RTF_ControlItem* m_pco_Controls = nullptr;  // in the content; null without
  uint32_t m_n_From = 0;                         // 0: no text
  uint32_t m_n_To = 0;
};

class QLX_TEXT_API CT_RTF_Field : public CT_RTF_Group
{
  QLX_TYPE(CT_RTF_Field)
  QLX_CLASS_POOL
public:
  CT_RTF_Field();
  explicit CT_RTF_Field(const CT_RTF_Field* pcco_Other);
  explicit CT_RTF_Field(CT_Type* pco_Type);
  ~CT_RTF_Field() override = default;
  CT_RTF_Field(const CT_RTF_Field&) = delete;
  CT_RTF_Field& operator=(const CT_RTF_Field&) = delete;

  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The group print, "<field> ", then the indices of controls, instruction
  // and result.
  void vv_Print(unsigned n_Level) const override;
  void vv_SetControl(unsigned) override {}
  void vv_SetID(const char*, unsigned) override {}
  // Sorts the content: the first control item becomes the controls item
  // and goes first (after a head paragraph marker), later ones are merged
  // into it; the last \fldinst group
  // is the instruction (its type word names the field, and a \fldalt in it
  // moves to the controls item), the last \fldrslt group the result;
  // earlier ones are deleted.
  void vv_SetContent(const CT_RTF_Text* pcco_Text) override;

  void v_Copy(const CT_RTF_Field* pcco_Other);
  CT_RTF_ControlItem* pco_GetControls() const { return m_pco_Controls; }
  const CT_RTF_Group* pcco_GetInstruction() const { return m_pco_Instruction; }
  const CT_RTF_Group* pcco_GetResult() const { return m_pco_Result; }
  // The group's content with the range 1..its count; null (outputs
  // untouched) without the group or with an empty one.
  const CT_RTF_Text* pcco_GetInstruction(unsigned* pn_From, unsigned* pn_To) const;
  const CT_RTF_Text* pcco_GetResult(unsigned* pn_From, unsigned* pn_To) const;

  // Makes the prototype and looks up the handles.
  static void sv_Init();

private:
  // Reads the type word and moves \fldalt; false with an error pending.
  bool b_ReadInstruction();
  // The controls item, made and put into the content when there is none;
  // null when it cannot be made.
  CT_RTF_ControlItem* pco_NeedControls();

  CT_RTF_ControlItem* m_pco_Controls = nullptr;  // in the content; null without
  CT_RTF_Group* m_pco_Instruction = nullptr;     // in the content; null without
  CT_RTF_Group* m_pco_Result = nullptr;          // in the content; null without
};

class QLX_TEXT_API CT_RTF_BlackBox : public CT_RTF_Group
{
  QLX_TYPE(CT_RTF_BlackBox)
  QLX_CLASS_POOL
public:
  // An empty group with an empty buffer; control word and ID are the
  // creator's to set.
  CT_RTF_BlackBox() = default;
  explicit CT_RTF_BlackBox(const CT_RTF_BlackBox* pcco_Other);
  explicit CT_RTF_BlackBox(CT_Type* pco_Type) : CT_RTF_Group(pco_Type) {}
  ~CT_RTF_BlackBox() override = default;
  CT_RTF_BlackBox(const CT_RTF_BlackBox&) = delete;
  CT_RTF_BlackBox& operator=(const CT_RTF_BlackBox&) = delete;

  // (vv_Set is the group's: the buffer stays.)
  CT_RTF_Item* vpco_Copy() const override;
  // Always true.
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The group print, then "<blackbox:N> " with the buffer's size.
  void vv_Print(unsigned n_Level) const override;

  // The group copy and a copy of the buffer.
  void v_Copy(const CT_RTF_BlackBox* pcco_Other);
  // The bytes, which the creator fills; kept and copied unread.
  CT_Buffer* pco_GetBuffer() { return &m_o_Buffer; }
  const CT_Buffer* pco_GetBuffer() const { return &m_o_Buffer; }

  static void sv_Init();

private:
  CT_Buffer m_o_Buffer;
};
