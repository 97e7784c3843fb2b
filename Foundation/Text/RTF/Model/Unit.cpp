/*
 * Keeps the group value of paragraph and section markers equal to the style word inside their
 * content. New content goes through v_SetContent, which stores it and reads the value out; a new
 * value goes through v_SetValue, which edits the content and then records the value. Both find the
 * words with pco_GetStyleControls, so reading and writing agree on which style word is in force.
 * The derived classes add only their own pair of handles, filled by sv_Init before the first
 * default-constructed marker uses them.
 */
#include "Foundation/Text/RTF/Model/Unit.h"

#include "Foundation/Text/RTF/Model/Trace.h"

#include <cstring>

QLX_DEFINE_TYPE(CT_RTF_Unit, CT_RTF_Group)
QLX_DEFINE_TYPE(CT_RTF_Section, CT_RTF_Unit)
QLX_DEFINE_CLASS_POOL(CT_RTF_Section, 32)
QLX_DEFINE_TYPE(CT_RTF_Paragraph, CT_RTF_Unit)
QLX_DEFINE_CLASS_POOL(CT_RTF_Paragraph, 32)

// Known handles never change, so they are looked up once (at load, or at
// the first marker made before that).
unsigned CT_RTF_Section::sh_Reset = 0;
// Zero also means that sv_Init has not run yet: the default constructor tests this handle.
unsigned CT_RTF_Section::sh_Style = 0;
unsigned CT_RTF_Paragraph::sh_Reset = 0;
unsigned CT_RTF_Paragraph::sh_Style = 0;

// ---- CT_RTF_Unit ----

void CT_RTF_Unit::sv_Init()
{
  static CT_RTF_Unit so_Object(&sco_Type);
}

// Each derived class overrides this; otherwise its copy would be a plain CT_RTF_Unit, which
// vb_IsSimilar tells apart from the original.
CT_RTF_Item* CT_RTF_Unit::vpco_Copy() const
{
  return new CT_RTF_Unit(this);
}

bool CT_RTF_Unit::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags) const
{
  return pcco_Other && pcco_Other->vpcco_GetType() == vpcco_GetType();
}

void CT_RTF_Unit::v_SetFixed(unsigned h_Control, const char* qccz_ID)
{
  // The calls name the group's setters because the unit's own overrides do nothing.
  CT_RTF_Group::vv_SetControl(h_Control);
  CT_RTF_Group::vv_SetID(qccz_ID, static_cast<unsigned>(strlen(qccz_ID)));
}

CT_RTF_Controls* CT_RTF_Unit::pco_GetStyleControls(unsigned h_Reset, unsigned* pn_ResetPlace, unsigned h_Style,
                                                   unsigned* pn_StylePlace)
{
  *pn_ResetPlace = 0;
  *pn_StylePlace = 0;
  CT_RTF_Text* pco_Content = pcco_GetContent();
  // Runs from the last item down, so the first hit is the item in force. Places are 1-based, and 0
  // ends the loop.
  for (unsigned n = pco_Content->n_GetItems(); n > 0; --n)
  {
    auto* pco_Item =
      static_cast<CT_RTF_ControlItem*>(pco_Content->pco_AtGetItem(n)->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()));
    if (!pco_Item)
      continue;
    CT_RTF_Controls* pco_Controls = pco_Item->pco_GetControls();
    *pn_StylePlace = pco_Controls->n_GetItem(h_Style, static_cast<int*>(nullptr));
    *pn_ResetPlace = pco_Controls->n_GetItem(h_Reset, static_cast<int*>(nullptr));
    // The order inside one item decides: \s3\pard gives places 1 and 2, so the style place becomes
    // 0, while \pard\s3 keeps both.
    if (*pn_StylePlace && *pn_ResetPlace && *pn_StylePlace < *pn_ResetPlace)
      *pn_StylePlace = 0;
    if (*pn_StylePlace || *pn_ResetPlace)
      return pco_Controls;
  }
  return nullptr;
}

void CT_RTF_Unit::v_SetContent(unsigned h_Reset, unsigned h_Style, const CT_RTF_Text* pcco_Text)
{
  // Stored first, because the search below reads the unit's own content.
  CT_RTF_Group::vv_SetContent(pcco_Text);
  unsigned n_Reset = 0, n_Style = 0;
  const CT_RTF_Controls* pcco = pco_GetStyleControls(h_Reset, &n_Reset, h_Style, &n_Style);
  if (!pcco)
  {
    // The group's setter is named here and below: the virtual one leads to v_SetValue, which would
    // edit the content just stored.
    CT_RTF_Group::vv_SetValue();
    return;
  }
  // Stays 0 when only a reset word is in force, so \pard alone sets the flag with value 0.
  int i_Value = 0;
  if (n_Style)
    pcco->v_AtGetItem(n_Style, nullptr, &i_Value);
  CT_RTF_Group::vv_SetValue(i_Value);
}

void CT_RTF_Unit::v_SetValue(unsigned h_Reset, unsigned h_Style, int i_Number)
{
  if (b_GetValue() && i_GetValue() == i_Number)
    return;
  // The search runs whatever the flag says: a marker whose style was removed
  // may still hold its reset word, and a style word put before it would be
  // cancelled by it on the next reading.
  unsigned n_Reset = 0, n_Style = 0;
  if (CT_RTF_Controls* pco = pco_GetStyleControls(h_Reset, &n_Reset, h_Style, &n_Style))
  {
    if (n_Style)
    {
      // Taken out and put back at the same place, so the words around it keep their order.
      pco->v_AtGiveItem(n_Style, nullptr, nullptr);
      pco->v_AtTakeItem(n_Style, h_Style, i_Number);
    }
    else
    {
      // Style words before the reset word are cancelled by it: they go, and
      // the new one follows the reset word.
      for (unsigned n; (n = pco->n_GetItem(h_Style, static_cast<int*>(nullptr))) != 0 && n < n_Reset; --n_Reset)
        pco->v_AtGiveItem(n, nullptr, nullptr);
      // n_Reset went down with each word removed before it and still points at the reset word: for
      // \s1\s2\pard and number 7 it falls from 3 to 1, and the result is \pard\s7.
      pco->v_AtTakeItem(n_Reset + 1, h_Style, i_Number);
    }
  }
  else
  {
    // Being first does no harm: no other control item names either word, so the backward search
    // still ends here.
    auto* pco_Item = new CT_RTF_ControlItem;
    pco_Item->pco_GetControls()->v_AtTakeItem(0, h_Style, i_Number);
    pcco_GetContent()->v_InTakeItem(1, pco_Item);
  }
  // Calling the virtual setter here would come back into this method without end.
  CT_RTF_Group::vv_SetValue(i_Number);
}

void CT_RTF_Unit::v_SetValue(unsigned h_Reset, unsigned h_Style)
{
  if (!b_GetValue())
    return;
  unsigned n_Reset = 0, n_Style = 0;
  // A reset word alone also sets the flag; then there is no style word to take out and only the
  // value is cleared.
  if (CT_RTF_Controls* pco = pco_GetStyleControls(h_Reset, &n_Reset, h_Style, &n_Style); pco && n_Style)
    pco->v_AtGiveItem(n_Style, nullptr, nullptr);
  CT_RTF_Group::vv_SetValue();
}

// ---- CT_RTF_Section ----

void CT_RTF_Section::sv_Init()
{
  // Uses the type constructor, which does not test sh_Style; the default one would call sv_Init
  // again while this static is still being built.
  static CT_RTF_Section so_Object(&sco_Type);
  sh_Reset = CT_RTF_Control::sh_GetKnownControl("sectd");
  sh_Style = CT_RTF_Control::sh_GetKnownControl("ds");
}

CT_RTF_Section::CT_RTF_Section()
{
  if (!sh_Style)
    sv_Init();
  v_SetFixed(sh_Style, "DS");
}

CT_RTF_Section::CT_RTF_Section(const CT_RTF_Section* pcco_Other) : CT_RTF_Unit(pcco_Other)
{
  v_SetFixed(sh_Style, "DS");
  // Virtual calls made while the base is being built do not reach this class, so the value is read
  // here, with this class's handles.
  v_SetContent(sh_Reset, sh_Style, pcco_GetContent());
}

void CT_RTF_Section::vv_Set()
{
  CT_RTF_Unit::vv_Set();
  // Set after the group's reset, so the fixed word and ID hold whatever that reset does to them.
  v_SetFixed(sh_Style, "DS");
}

CT_RTF_Item* CT_RTF_Section::vpco_Copy() const
{
  return new CT_RTF_Section(this);
}

void CT_RTF_Section::vv_SetValue(int i_Number)
{
  v_SetValue(sh_Reset, sh_Style, i_Number);
}

void CT_RTF_Section::vv_SetValue()
{
  v_SetValue(sh_Reset, sh_Style);
}

void CT_RTF_Section::vv_SetContent(const CT_RTF_Text* pcco_Text)
{
  v_SetContent(sh_Reset, sh_Style, pcco_Text);
}

void CT_RTF_Section::vv_Print(unsigned n_Level) const
{
  CT_RTF_Group::vv_Print(n_Level);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  if (b_GetValue())
    CT_RTF_Out::sv_Output("<section:%d> ", i_GetValue());
  else
    CT_RTF_Out::sv_Output("<section> ");
}

// ---- CT_RTF_Paragraph ----

void CT_RTF_Paragraph::sv_Init()
{
  static CT_RTF_Paragraph so_Object(&sco_Type);
  sh_Reset = CT_RTF_Control::sh_GetKnownControl("pard");
  sh_Style = CT_RTF_Control::sh_GetKnownControl("s");
}

CT_RTF_Paragraph::CT_RTF_Paragraph()
{
  if (!sh_Style)
    sv_Init();
  v_SetFixed(sh_Style, "S");
}

// The list level is copied by hand because it is a plain field and cannot be read back from the
// content.
CT_RTF_Paragraph::CT_RTF_Paragraph(const CT_RTF_Paragraph* pcco_Other)
  : CT_RTF_Unit(pcco_Other), m_n_ListLevel(pcco_Other->m_n_ListLevel)
{
  v_SetFixed(sh_Style, "S");
  v_SetContent(sh_Reset, sh_Style, pcco_GetContent());
}

void CT_RTF_Paragraph::vv_Set()
{
  CT_RTF_Unit::vv_Set();
  v_SetFixed(sh_Style, "S");
  m_n_ListLevel = 0;
}

CT_RTF_Item* CT_RTF_Paragraph::vpco_Copy() const
{
  return new CT_RTF_Paragraph(this);
}

void CT_RTF_Paragraph::vv_SetValue(int i_Number)
{
  v_SetValue(sh_Reset, sh_Style, i_Number);
}

void CT_RTF_Paragraph::vv_SetValue()
{
  v_SetValue(sh_Reset, sh_Style);
}

void CT_RTF_Paragraph::vv_SetContent(const CT_RTF_Text* pcco_Text)
{
  v_SetContent(sh_Reset, sh_Style, pcco_Text);
}

void CT_RTF_Paragraph::vv_Print(unsigned n_Level) const
{
  CT_RTF_Group::vv_Print(n_Level);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  if (b_GetValue())
    CT_RTF_Out::sv_Output("<paragraph:%d [%u]> ", i_GetValue(), m_n_ListLevel);
  else
    CT_RTF_Out::sv_Output("<paragraph> [%u]", m_n_ListLevel);
}
