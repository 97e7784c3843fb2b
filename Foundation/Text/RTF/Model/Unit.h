// Paragraph and section markers.
//
// A CT_RTF_Paragraph stands in the text at the start of each paragraph and
// holds, as its content, the paragraph-level words that open it (\pard, \sN,
// \ql, \li..., borders, tab groups and the list-text and bookmark groups that
// follow them); a CT_RTF_Section does the same for a section (\sectd, \dsN,
// ...). The paragraph's text follows the marker in the same text; the marker
// does not contain it.
//
// Both derive from CT_RTF_Unit, which holds their shared rule: the group's
// value is the style number, read from and written into the style word (\s,
// \ds) inside the marker's control items. The value flag is set when the
// last control item that names the style word or the reset word (\pard,
// \sectd) does so; the value is then the style word's, or 0 when the reset
// word stands alone or after the style word (a reset cancels an earlier
// style word). Naming neither leaves the flag clear.
//
// A unit's control word and ID are fixed (\s and "S", \ds and "DS"):
// vv_SetControl and vv_SetID change nothing, and vv_Set keeps them. Any
// two units of one class are similar, whatever their styles and contents.
//
// Paragraphs and sections take their objects from pools of their own. Nothing
// is reported. Threads: as for the document model.
#pragma once

#include "Foundation/Text/RTF/Model/Group.h"

class QLX_TEXT_API CT_RTF_Unit : public CT_RTF_Group
{
  QLX_TYPE(CT_RTF_Unit)
public:
  CT_RTF_Unit() = default;
  explicit CT_RTF_Unit(const CT_RTF_Unit* pcco_Other) : CT_RTF_Group(pcco_Other) {}
  explicit CT_RTF_Unit(CT_Type* pco_Type) : CT_RTF_Group(pco_Type) {}
  ~CT_RTF_Unit() override = default;
  CT_RTF_Unit(const CT_RTF_Unit&) = delete;
  CT_RTF_Unit& operator=(const CT_RTF_Unit&) = delete;

  CT_RTF_Item* vpco_Copy() const override;
  // Exactly the same run-time type.
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // Fixed in units: nothing changes.
  void vv_SetControl(unsigned) override {}
  void vv_SetID(const char*, unsigned) override {}

  static void sv_Init();

protected:
  // The control list of the last control item of the content that names
  // the style word or the reset word, with their 1-based places in it (0
  // absent; a style word before the reset word counts as absent). Null and
  // both places 0 when no control item names either.
  CT_RTF_Controls* pco_GetStyleControls(unsigned h_Reset, unsigned* pn_ResetPlace, unsigned h_Style,
                                        unsigned* pn_StylePlace);
  // The marker names no style from now on: the style word in force is taken
  // out, flag and value cleared. A unit without value is left unchanged.
  void v_SetValue(unsigned h_Reset, unsigned h_Style);
  // The marker names style i_Number from now on: the style word in force is
  // replaced in place; with only a reset word in force the style word goes
  // right after it (and style words before the reset, which it cancels,
  // go); with neither a new first control item holds the style word.
  void v_SetValue(unsigned h_Reset, unsigned h_Style, int i_Number);
  // The content becomes a copy of the text (nothing copied for the own
  // content) and the value is read from it.
  void v_SetContent(unsigned h_Reset, unsigned h_Style, const CT_RTF_Text* pcco_Text);
  // Control word and ID of the kind (the group's own setters).
  void v_SetFixed(unsigned h_Control, const char* qccz_ID);
};

class QLX_TEXT_API CT_RTF_Section : public CT_RTF_Unit
{
  QLX_TYPE(CT_RTF_Section)
  QLX_CLASS_POOL
public:
  // Control \ds, ID "DS", no value.
  CT_RTF_Section();
  // A copy of the other's content with the value read from it again.
  explicit CT_RTF_Section(const CT_RTF_Section* pcco_Other);
  explicit CT_RTF_Section(CT_Type* pco_Type) : CT_RTF_Unit(pco_Type) {}
  ~CT_RTF_Section() override = default;
  CT_RTF_Section(const CT_RTF_Section&) = delete;
  CT_RTF_Section& operator=(const CT_RTF_Section&) = delete;

  // The group reset; the control word and ID stay.
  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // The group print, then "<section:N> " or "<section> ".
  void vv_Print(unsigned n_Level) const override;
  void vv_SetValue(int i_Number) override;
  void vv_SetValue() override;
  void vv_SetContent(const CT_RTF_Text* pcco_Text) override;

  // Looks up \sectd and \ds.
  static void sv_Init();

private:
  static unsigned sh_Reset;
  static unsigned sh_Style;
};

class QLX_TEXT_API CT_RTF_Paragraph : public CT_RTF_Unit
{
  QLX_TYPE(CT_RTF_Paragraph)
  QLX_CLASS_POOL
public:
  // Control \s, ID "S", no value, list level 0.
  CT_RTF_Paragraph();
  // A copy of the other's content with the value read from it again, and
  // its list level.
  explicit CT_RTF_Paragraph(const CT_RTF_Paragraph* pcco_Other);
  explicit CT_RTF_Paragraph(CT_Type* pco_Type) : CT_RTF_Unit(pco_Type) {}
  ~CT_RTF_Paragraph() override = default;
  CT_RTF_Paragraph(const CT_RTF_Paragraph&) = delete;
  CT_RTF_Paragraph& operator=(const CT_RTF_Paragraph&) = delete;

  // The group reset and list level 0; the control word and ID stay.
  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  // The group print, then "<paragraph:N [L]> " or "<paragraph> [L]".
  void vv_Print(unsigned n_Level) const override;
  void vv_SetValue(int i_Number) override;
  void vv_SetValue() override;
  void vv_SetContent(const CT_RTF_Text* pcco_Text) override;

  // The list level as the paragraph reader tracks it.
  unsigned n_GetListLevel() const { return m_n_ListLevel; }
  void v_SetListLevel(unsigned n_Level) { m_n_ListLevel = n_Level; }

  // Looks up \pard and \s.
  static void sv_Init();

private:
  static unsigned sh_Reset;
  static unsigned sh_Style;

  uint32_t m_n_ListLevel = 0;
};
