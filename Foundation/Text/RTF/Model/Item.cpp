/*
 * Gives the base text item and the position item their life cycle: prototype registration, leaving
 * a text, copying, comparing and printing. An item knows its text and its index there, and uses
 * both to take itself out when it is destroyed or reset. A position has a second link, to a mark,
 * which has to be undone as well.
 */
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Trace.h"

QLX_DEFINE_TYPE_ROOT(CT_RTF_Item)
QLX_DEFINE_TYPE(CT_RTF_Position, CT_RTF_Item)
QLX_DEFINE_CLASS_POOL(CT_RTF_Position, 32)

// ---- CT_RTF_Item ----

CT_RTF_Item::CT_RTF_Item(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_RTF_Item::~CT_RTF_Item()
{
  if (m_pco_Text)
    m_pco_Text->pco_InGiveItem(static_cast<int>(n_GetTextItem()));
}

void CT_RTF_Item::sv_Init()
{
  // A function-local static is built on the first call, so calling sv_Init again registers nothing
  // new.
  static CT_RTF_Item so_Object(&sco_Type);
}

void CT_RTF_Item::vv_Set()
{
  if (m_pco_Text)
    m_pco_Text->pco_InGiveItem(static_cast<int>(n_GetTextItem()));
  m_pv_Data = nullptr;
}

CT_RTF_Item* CT_RTF_Item::vpco_Copy() const
{
  return new CT_RTF_Item(this);
}

bool CT_RTF_Item::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags) const
{
  // Type objects are compared by address. Derived classes call this first, and a true result is
  // what permits their static_cast.
  return pcco_Other && pcco_Other->vpcco_GetType() == vpcco_GetType();
}

void CT_RTF_Item::vv_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("(%d) ", static_cast<int>(n_GetTextItem()));
}

// ---- CT_RTF_Position ----

CT_RTF_Position::CT_RTF_Position(CT_Type* pco_Type) : CT_RTF_Item(pco_Type) {}

CT_RTF_Position::~CT_RTF_Position()
{
  v_Leave();
}

void CT_RTF_Position::sv_Init()
{
  static CT_RTF_Position so_Object(&sco_Type);
}

void CT_RTF_Position::v_Leave()
{
  if (m_pco_Mark)
    m_pco_Mark->n_GivePosition(this);
  if (CT_RTF_Text* pco_Text = pco_GetText())
    pco_Text->pco_InGiveItem(static_cast<int>(n_GetTextItem()));
}

void CT_RTF_Position::vv_Set()
{
  // Must come before the fields are cleared, since v_Leave still needs the mark pointer.
  v_Leave();
  v_SetTextPosition(0, 0);
  m_pco_Mark = nullptr;
  m_n_MarkPosition = 0;
  CT_RTF_Item::vv_Set();
}

CT_RTF_Item* CT_RTF_Position::vpco_Copy() const
{
  return new CT_RTF_Position(this);
}

bool CT_RTF_Position::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  if (!CT_RTF_Item::vb_IsSimilar(pcco_Other, eo_Flags))
    return false;
  const auto* pcco = static_cast<const CT_RTF_Position*>(pcco_Other);
  // Two positions without a mark are similar; one with and one without are not.
  if (!m_pco_Mark || !pcco->m_pco_Mark)
    return !m_pco_Mark && !pcco->m_pco_Mark;
  return m_n_MarkPosition == pcco->m_n_MarkPosition && m_pco_Mark->vb_IsSimilar(pcco->m_pco_Mark);
}

void CT_RTF_Position::vv_Print(unsigned n_Level) const
{
  CT_RTF_Item::vv_Print(n_Level);
  CT_RTF_Out::sv_Output(" <position:%d>", static_cast<int>(m_n_MarkPosition));
  if (m_pco_Mark)
    m_pco_Mark->vv_Print();
}
