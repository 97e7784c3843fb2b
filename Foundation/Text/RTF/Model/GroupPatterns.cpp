/*
 * Builds and keeps the ordered list of formatting patterns by which runs of text are recognised as
 * structure. The list owns its patterns through raw pointers: taking one in passes ownership to
 * the list, giving one out passes it back, and clearing deletes the rest. The defaults come from a
 * fixed table filtered by the character styles a style sheet holds, and are appended behind
 * whatever the list already contains.
 */
#include "Foundation/Text/RTF/Model/GroupPatterns.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Style.h"

CT_RTF_GroupPattern::CT_RTF_GroupPattern(const CT_RTF_GroupPattern* pcco_Other)
  : m_i_Value(pcco_Other->m_i_Value), m_o_ID(pcco_Other->m_o_ID), m_i_GroupCS(pcco_Other->m_i_GroupCS),
    m_o_Prefix(&pcco_Other->m_o_Prefix, 0), m_o_Group(&pcco_Other->m_o_Group, 0), m_o_Suffix(&pcco_Other->m_o_Suffix, 0)
{
}

bool CT_RTF_GroupPattern::b_IsValid() const
{
  // Equal formatting would leave no border between the run and its neighbour. An empty prefix or
  // suffix passes, because the group formatting is known to hold a word by then.
  return m_o_Group.pcco_GetControls()->n_GetItems() > 0 && m_o_Group.n_Compare(&m_o_Prefix, 0) != 0 &&
         m_o_Group.n_Compare(&m_o_Suffix, 0) != 0;
}

void CT_RTF_GroupPatterns::v_Set()
{
  while (!m_apco_Patterns.empty())
  {
    delete m_apco_Patterns.back();
    m_apco_Patterns.pop_back();
  }
}

void CT_RTF_GroupPatterns::v_Set(const CT_RTF_GroupPatterns* pcco_Other)
{
  // Without this test, clearing the list would delete the patterns about to be copied.
  if (pcco_Other == this)
    return;
  v_Set();
  if (!pcco_Other)
    return;
  m_apco_Patterns.reserve(pcco_Other->m_apco_Patterns.size());
  for (const CT_RTF_GroupPattern* pcco : pcco_Other->m_apco_Patterns)
    m_apco_Patterns.push_back(new CT_RTF_GroupPattern(pcco));
}

CT_RTF_GroupPattern* CT_RTF_GroupPatterns::pco_AtGivePattern(unsigned n_At)
{
  CT_RTF_GroupPattern* pco = m_apco_Patterns[n_At - 1];
  // Erasing the pointer is what ends the list's ownership; otherwise a later v_Set would delete a
  // pattern the caller holds.
  m_apco_Patterns.erase(m_apco_Patterns.begin() + (n_At - 1));
  return pco;
}

void CT_RTF_GroupPatterns::v_AtTakePattern(unsigned n_At, CT_RTF_GroupPattern* pco_Pattern)
{
  m_apco_Patterns.insert(n_At ? m_apco_Patterns.begin() + (n_At - 1) : m_apco_Patterns.end(), pco_Pattern);
}

void CT_RTF_GroupPatterns::sv_AppendDefaults(CT_RTF_GroupPatterns* pco_List, const CT_RTF_StyleSheet* pcco_Sheet)
{
  if (!pcco_Sheet)
    return;
  static const unsigned sh_CS = CT_RTF_Control::sh_GetControl("cs");
  static const unsigned sh_V = CT_RTF_Control::sh_GetControl("v");
  struct st_Default
  {
    const char16_t* qcuz_Style;
    const char* qccz_ID;
    int i_Value;
    const char* qccz_Prefix;  // null: the group formatting is the style's \cs
  };
  static const st_Default sast_Defaults[] = {
    {u"quelixInternal", "TAG", 3, nullptr}, {u"quelixExternal", "EXTERNAL", 0, nullptr},
    {u"quelixPopup", "POPUP", 1, "ul"},     {u"quelixPopup", "POPUP", 1, "uld"},
    {u"quelixPopup", "POPUP", 1, "ulw"},    {u"quelixJump", "JUMP", 1, "strike"},
    {u"quelixJump", "JUMP", 1, "uldb"},
  };
  for (const st_Default& so : sast_Defaults)
  {
    const CT_RTF_Style* pcco_Style = pcco_Sheet->pco_GetStyle(so.qcuz_Style);
    // A style of the right name that is not a character style is skipped like a missing one, and
    // the remaining rows are still tried. A sheet with just quelixPopup yields three patterns.
    if (!pcco_Style || pcco_Style->h_GetControl() != sh_CS)
      continue;
    auto* pco = new CT_RTF_GroupPattern;
    pco->v_SetValue(so.i_Value);
    *pco->pco_GetID() = so.qccz_ID;
    pco->v_SetGroupCS(pcco_Style->i_GetNumber());
    if (so.qccz_Prefix)
    {
      // A row with a prefix describes hidden text after a run with that word. A row without one
      // matches the style itself: number 15 gives the group formatting \cs15 and an empty prefix.
      pco->pco_GetPrefix()->n_MeltItem(CT_RTF_Control::sh_GetControl(so.qccz_Prefix), 1, nullptr);
      pco->pco_GetGroup()->n_MeltItem(sh_V, 1, nullptr);
    }
    else
      pco->pco_GetGroup()->n_MeltItem(sh_CS, pcco_Style->i_GetNumber(), nullptr);
    // Position 0 appends, so the patterns keep the order of the table. Calling this twice on one
    // list adds them twice.
    pco_List->v_AtTakePattern(0, pco);
  }
}
