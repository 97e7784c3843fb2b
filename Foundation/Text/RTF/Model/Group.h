// Groups: an RTF group ("{...}") that the reader keeps as one item.
//
// A CT_RTF_Group carries the destination word that opens it (control handle,
// 0 for a plain group, with its value when it had one), the "\*" mark
// (ignore unknown), a short single-byte ID naming it for the system's own
// purposes, the character formatting in force at the group (its formatting-
// item part) and its content: a CT_RTF_Text owned by the group, whose owner
// group is this group from construction on. Group kinds (notes, fields,
// paragraph and section markers, ...) derive from it and override the
// setters to keep their own view of the content; every setter that changes
// the content ends in vv_SetContent(own content) so they can re-read it.
//
// Copies are deep: content items, positions and marks. Similarity: the same
// run-time type, mark, control, value and ID; pict and object groups are then
// similar whatever their content; a field instruction compares its content
// up to a trailing data field; other groups compare their contents (a plain
// group ignoring formatting). The group's own formatting never counts.
//
// Nothing is reported. Copies, similarity and printing descend through
// nested contents; the scanner bounds the nesting at 256 groups.
//
// Threads: as for the document model.
#pragma once

#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Strings/String.h"

class QLX_TEXT_API CT_RTF_Group : public CT_RTF_FormattingItem
{
  QLX_TYPE(CT_RTF_Group)
  QLX_CLASS_POOL
public:
  // No control, no value, empty ID, content and formatting.
  CT_RTF_Group() { m_o_Content.v_SetGroup(this); }
  // The formatting-item copy, then mark, control, value, a copy of the
  // content and of the ID.
  explicit CT_RTF_Group(const CT_RTF_Group* pcco_Other);
  explicit CT_RTF_Group(CT_Type* pco_Type) : CT_RTF_FormattingItem(pco_Type) { m_o_Content.v_SetGroup(this); }
  // Empties the content (its items and marks) and the ID.
  ~CT_RTF_Group() override;
  CT_RTF_Group(const CT_RTF_Group&) = delete;
  CT_RTF_Group& operator=(const CT_RTF_Group&) = delete;

  // Empties content and ID, resets the formatting-item part (the group
  // leaves its text), then clears mark, control and value.
  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The formatting-item print, "\"ID\" ", "{", "\* " when marked, the
  // destination word, "} ", then "[content]" on the next level and the
  // content two levels down.
  void vv_Print(unsigned n_Level) const override;

  virtual void vv_SetControl(unsigned h_Control);
  // Has value, with the value; and without (value 0).
  virtual void vv_SetValue(int i_Value);
  virtual void vv_SetValue();
  // The first n_Length bytes of the id; a null id empties the ID.
  virtual void vv_SetID(const char* qcc_ID, unsigned n_Length);
  // The content becomes a copy of the text; given the group's own content
  // it changes nothing here (kinds re-read their view of it).
  virtual void vv_SetContent(const CT_RTF_Text* pcco_Text);

  // Another group's formatting-item part, fields and content as the copy
  // constructor takes them; then, in every case, vv_SetContent(own content).
  void v_Copy(const CT_RTF_Group* pcco_Other);

  void v_SetIgnoreUnknown(int b_Ignore) { m_b_IgnoreUnknown = b_Ignore != 0; }
  bool b_GetIgnoreUnknown() const { return m_b_IgnoreUnknown; }
  unsigned h_GetControl() const { return m_h_Control; }
  int i_GetValue() const { return m_i_Value; }
  // The has-value flag.
  bool b_GetValue() const { return m_b_HasValue; }
  const CT_CString* pcco_GetID() const { return &m_o_ID; }
  // The ID's text; "" when empty.
  const char* qccz_GetID() const { return m_o_ID.qccz_GetString(); }
  CT_RTF_Text* pcco_GetContent() { return &m_o_Content; }
  const CT_RTF_Text* pcco_GetContent() const { return &m_o_Content; }

  static void sv_Init();

private:
  // Makes the group the owner of its content.
  void v_Keep() { m_o_Content.v_SetGroup(this); }

  bool m_b_IgnoreUnknown = false;  // the group began with "\*"
  uint32_t m_h_Control = 0;        // destination word; 0 for a plain group
  bool m_b_HasValue = false;
  int32_t m_i_Value = 0;  // 0 without a value
  CT_CString m_o_ID;
  CT_RTF_Text m_o_Content;  // owner group: this
};
