/*
 * Implements group items: copying, resetting, comparing and printing them, and finding a nested
 * group by a path of control handles. The constructors and v_Copy keep the group registered as
 * owner of its content. Setters store a field or the content, and v_Copy writes the fields
 * directly, then ends in the virtual vv_SetContent so that a derived kind sees the new content.
 * Comparison checks the group's fields first and then treats the content according to the control
 * word. The path search belongs to the text class and recurses through the contents of groups that
 * match.
 */
#include "Foundation/Text/RTF/Model/Group.h"

#include "Foundation/Text/RTF/Model/Trace.h"
#include "Platform/Basis/Containers/Array.h"

#include <algorithm>

QLX_DEFINE_TYPE(CT_RTF_Group, CT_RTF_FormattingItem)
QLX_DEFINE_CLASS_POOL(CT_RTF_Group, 32)

CT_RTF_Group::CT_RTF_Group(const CT_RTF_Group* pcco_Other)
  : CT_RTF_FormattingItem(pcco_Other), m_b_IgnoreUnknown(pcco_Other->m_b_IgnoreUnknown),
    m_h_Control(pcco_Other->m_h_Control), m_b_HasValue(pcco_Other->m_b_HasValue), m_i_Value(pcco_Other->m_i_Value),
    m_o_ID(pcco_Other->m_o_ID)
{
  // The owner is set before the items arrive, the same order the other constructors give, since
  // the base copy does not touch the content.
  v_Keep();
  m_o_Content.v_Set(&pcco_Other->m_o_Content);
}

CT_RTF_Group::~CT_RTF_Group()
{
  m_o_Content.v_Set();
}

void CT_RTF_Group::sv_Init()
{
  // A function-local static: it is built on the first call, later calls do nothing, and it lives
  // until the program ends.
  static CT_RTF_Group so_Object(&sco_Type);
}

void CT_RTF_Group::vv_Set()
{
  m_o_Content.v_Set();
  m_o_ID.vv_Clear();
  CT_RTF_FormattingItem::vv_Set();
  m_b_IgnoreUnknown = false;
  m_h_Control = 0;
  m_b_HasValue = false;
  m_i_Value = 0;
}

CT_RTF_Item* CT_RTF_Group::vpco_Copy() const
{
  return new CT_RTF_Group(this);
}

void CT_RTF_Group::vv_SetControl(unsigned h_Control)
{
  m_h_Control = h_Control;
}

void CT_RTF_Group::vv_SetValue(int i_Value)
{
  m_b_HasValue = true;
  m_i_Value = i_Value;
}

void CT_RTF_Group::vv_SetValue()
{
  m_b_HasValue = false;
  m_i_Value = 0;
}

void CT_RTF_Group::vv_SetID(const char* qcc_ID, unsigned n_Length)
{
  if (qcc_ID)
    m_o_ID.v_Set(qcc_ID, n_Length, CT_String::si_OwnCodePage);
  else
    m_o_ID.vv_Clear();
}

void CT_RTF_Group::vv_SetContent(const CT_RTF_Text* pcco_Text)
{
  // v_Copy passes the group's own content to announce a change. There is nothing to copy then, but
  // an override still runs and can re-read it.
  if (pcco_Text != &m_o_Content)
    m_o_Content.v_Set(pcco_Text);
}

void CT_RTF_Group::v_Copy(const CT_RTF_Group* pcco_Other)
{
  // Null or the group itself skips the assignments but still reaches the two calls at the end.
  if (pcco_Other && pcco_Other != this)
  {
    CT_RTF_FormattingItem::v_Copy(pcco_Other);
    // The fields are assigned directly, so overrides of vv_SetControl, vv_SetValue and vv_SetID do
    // not run during a copy.
    m_b_IgnoreUnknown = pcco_Other->m_b_IgnoreUnknown;
    m_h_Control = pcco_Other->m_h_Control;
    m_b_HasValue = pcco_Other->m_b_HasValue;
    m_i_Value = pcco_Other->m_i_Value;
    m_o_Content.v_Set(&pcco_Other->m_o_Content);
    m_o_ID = pcco_Other->m_o_ID;
  }
  v_Keep();
  vv_SetContent(&m_o_Content);
}

namespace
{
unsigned sh_Word(const char* qccz_Name)
{
  return CT_RTF_Control::sh_GetKnownControl(qccz_Name);
}
}  // namespace

bool CT_RTF_Group::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  // Formatting is ignored for the group item itself; the caller's own flags are kept for the
  // content comparison below.
  if (!CT_RTF_FormattingItem::vb_IsSimilar(pcco_Other, CT_RTF_Text::seo_AddIgnoreFormatting(eo_Flags)))
    return false;
  const auto* pcco = static_cast<const CT_RTF_Group*>(pcco_Other->vpv_IsKindOf(&sco_Type));
  if (!pcco || m_b_IgnoreUnknown != pcco->m_b_IgnoreUnknown || m_h_Control != pcco->m_h_Control ||
      m_b_HasValue != pcco->m_b_HasValue || m_i_Value != pcco->m_i_Value ||
      m_o_ID.o_GetText() != pcco->m_o_ID.o_GetText())
    return false;
  // The handles are looked up once, at the first comparison that gets this far, and then reused.
  static const unsigned sh_Pict = sh_Word("pict");
  static const unsigned sh_Object = sh_Word("object");
  static const unsigned sh_FieldInstruction = sh_Word("fldinst");
  static const unsigned sh_DataField = sh_Word("datafield");
  if (m_h_Control == sh_Pict || m_h_Control == sh_Object)
    return true;
  const CT_RTF_Text* pcco_Content = &pcco->m_o_Content;
  if (m_h_Control == sh_FieldInstruction)
  {
    // A trailing data field (and what follows it) is left out.
    int n = static_cast<int>(m_o_Content.n_GetItems());
    for (int k = n; k >= 1; --k)
    {
      const CT_RTF_Item* pcco_Item = m_o_Content.pco_AtGetItem(static_cast<unsigned>(k));
      if (const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco_Item->vpv_IsA(&sco_Type));
          pcco_Group && pcco_Group->m_h_Control == sh_DataField)
      {
        // With five items and the data field at 4, n becomes 3 and items 1 to 3 are compared. A
        // data field at 1 leaves n at the full count.
        if (k > 1)
          n = k - 1;
        break;
      }
    }
    // n is 0 here only when this content has no items, so the other must be empty as well.
    if (n == 0)
      return pcco_Content->n_GetItems() == 0;
    // The other side needs at least n items and what it holds beyond them is not looked at. The
    // data field is searched in this group alone, so the result can depend on which of the two is
    // asked.
    return static_cast<int>(pcco_Content->n_GetItems()) >= n &&
           m_o_Content.b_ItemsSimilar(1, n, pcco_Content, 1, n, CT_RTF_Text::seo_AddIgnoreFormatting(eo_Flags));
  }
  const auto eo_Content = m_h_Control == 0 ? CT_RTF_Text::seo_AddIgnoreFormatting(eo_Flags) : eo_Flags;
  return m_o_Content.b_IsSimilar(pcco_Content, eo_Content);
}

void CT_RTF_Group::vv_Print(unsigned n_Level) const
{
  CT_RTF_FormattingItem::vv_Print(n_Level);
  CT_RTF_Out::sv_Output("\"%s\" {", qccz_GetID());
  if (m_b_IgnoreUnknown)
    CT_RTF_Out::sv_Output("\\* ");
  if (const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(m_h_Control))
    pcco->v_Print(m_i_Value);
  CT_RTF_Out::sv_Output("} ");
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level) + 1);
  CT_RTF_Out::sv_Output("[content]");
  m_o_Content.v_Print(n_Level + 2);
}

// ---- finding a group by a path of destination words ----

CT_RTF_Group* CT_RTF_Text::pco_GetGroup(int i_From, int i_To, std::initializer_list<unsigned> o_Path) const
{
  if (o_Path.size() == 0)
    return nullptr;
  CT_Array<unsigned> o_Handles;
  for (unsigned h : o_Path)
    o_Handles.v_Insert(h);
  // The range is clamped to 1 up to the item count before the casts to unsigned. An empty text
  // gives n_To of 0 at most, which is below n_From, so the answer is null.
  const int n_From = std::max(n_At(i_From), 1);
  const int n_To = std::min(n_At(i_To), static_cast<int>(n_GetItems()));
  if (n_To < n_From)
    return nullptr;
  return pco_GetGroup(static_cast<unsigned>(n_From), static_cast<unsigned>(n_To), &o_Handles, 1);
}

// Depth-first search for the path word at n_Level, counted from 1. Groups with another word are
// passed over without searching their content.
CT_RTF_Group* CT_RTF_Text::pco_GetGroup(unsigned n_From, unsigned n_To, const CT_Array<unsigned>* pcco_Path,
                                        unsigned n_Level) const
{
  const unsigned h_Wanted = pcco_Path->o_GetAt(n_Level);
  const bool b_Last = n_Level >= pcco_Path->n_GetCount();
  for (unsigned n = n_From; n <= n_To && n <= n_GetItems();)
  {
    auto* pco_Group = static_cast<CT_RTF_Group*>(
      pco_InGetItem(static_cast<int>(n), static_cast<int>(n_To), 0, {CT_RTF_Group::spcco_GetType()}));
    if (!pco_Group)
      return nullptr;
    if (pco_Group->h_GetControl() == h_Wanted)
    {
      if (b_Last)
        return pco_Group;
      const CT_RTF_Text* pcco_Content = pco_Group->pcco_GetContent();
      // A match without the rest of the path below it does not end the search. For the path A, B,
      // a first A lacking B is left and a later A holding B still gives its B.
      if (pcco_Content->n_GetItems() > 0)
        if (CT_RTF_Group* pco = pcco_Content->pco_GetGroup(1, pcco_Content->n_GetItems(), pcco_Path, n_Level + 1))
          return pco;
    }
    // Continues right behind the group just examined, so n grows on each round and the loop ends.
    n = pco_Group->n_GetTextItem() + 1;
  }
  return nullptr;
}
