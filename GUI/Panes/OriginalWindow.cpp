// The source pane (OriginalWindow.h).
#include "GUI/Panes/OriginalWindow.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/TermWindow.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"

#include <vector>

QLX_DEFINE_TYPE(CT_LV_OriginalWindow, CT_LV_Window)

namespace
{
CT_LV_OriginalWindow so_Prototype(&CT_LV_OriginalWindow::sco_Type);

void* pv_Id(uintptr_t n)
{
  // The control's marks are identified by pointer-typed values; these are plain numbers used as
  // tags, not addresses.
  return reinterpret_cast<void*>(n);
}

uint32_t n_FlagAt(const CT_VoidArray& ro, unsigned n)
{
  // Preset to 0, so an element that is not delivered reads as an unset flag or a zero length, and
  // v_MarkTerms skips an occurrence of zero length. Callers count from 1.
  uint32_t n_Value = 0;
  ro.v_GetAt(n, &n_Value);
  return n_Value;
}
}  // namespace

CT_LV_OriginalWindow::CT_LV_OriginalWindow(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

void CT_LV_OriginalWindow::v_Create(HWND h_Parent)
{
  v_CreateWithTUList(h_Parent, true, true, WS_BORDER, static_cast<COLORREF>(-1));
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  pco_GetControl()->v_SetBracketDimensions(3, 1, 1, 4);
  // This pane shows the document's side alone, so targets stay off.
  pco_GetTUList()->b_ShowTargets = 0;
}

void CT_LV_OriginalWindow::vv_Clear()
{
  CT_LV_Window::vv_Clear();
  m_pco_Match = nullptr;
}

void CT_LV_OriginalWindow::v_SetMatch(CT_TUMatch* pco_Match)
{
  m_pco_Match = pco_Match;
  v_SetTM(pco_Match ? pco_Match->pco_GetFound()->pco_GetTM() : nullptr);
}

void CT_LV_OriginalWindow::v_Redraw()
{
  if (CT_TUList* pco = pco_GetTUList())
    pco->v_Refresh();
}

void CT_LV_OriginalWindow::v_ShowSource()
{
  CT_TUList* pco_List = pco_GetTUList();
  if (!pco_List)
    return;
  pco_List->v_Clear();
  // Without a match the list has just been emptied; the redraw makes that visible, and the label
  // stays as it was.
  if (!m_pco_Match)
  {
    v_Redraw();
    return;
  }
  CT_UString o_Name;
  if (const CT_LumivarServer* pcco_Server = CT_LV_Globals::spco_GetGlobals()->pco_GetServer())
    pcco_Server->v_GetClientName(&o_Name);
  // m_o_Label remembers the name last given to the list, so the labels are set again only when the
  // client's name changes.
  if (o_Name.vi_Compare(m_o_Label) != 0)
  {
    m_o_Label.v_Set(&o_Name);
    pco_List->v_SetLabels(&m_o_Label, nullptr, 0);
  }
  // This becomes entry 1, the one that the marking methods address. They therefore have to run
  // after this method, and again after each new call, since it clears the list.
  pco_List->v_AddTU(m_pco_Match->pco_GetDocument(), 0);
  v_Redraw();
}

void CT_LV_OriginalWindow::v_MarkDifferences()
{
  // Needs a match and the entry made by v_ShowSource; without a list or a match it does nothing.
  if (CT_TUList* pco = pco_GetTUList(); pco && m_pco_Match)
  {
    pco->v_MarkDifferences(1, 1, m_pco_Match->pco_GetDiff());
    // Shown now, as the TM pane shows its marks: no repaint may be due.
    v_Redraw();
  }
}

void CT_LV_OriginalWindow::v_MarkPlaceables()
{
  CT_TUList* pco_List = pco_GetTUList();
  if (!pco_List || !m_pco_Match)
    return;
  const CT_RTF_Text* pcco_Placeables = m_pco_Match->pco_GetPlaceables();
  if (pcco_Placeables->n_GetItems() == 0)
    return;
  std::vector<const CT_String*> apcco_Strings;
  for (unsigned n = 1; n <= pcco_Placeables->n_GetItems(); ++n)
  {
    const auto* pcco_Token =
      static_cast<const CT_Token*>(pcco_Placeables->pco_InGetItem(static_cast<int>(n))->pv_GetData());
    // A placeable without a token still takes its place as null. The marks are later found by
    // position, so leaving one out would shift the number of every placeable after it.
    apcco_Strings.push_back(pcco_Token ? pcco_Token->vpcco_GetString() : nullptr);
  }
  pco_List->v_MarkStrings(1, apcco_Strings, sn_FirstPlaceableMark, sn_PlaceableAttributes, sn_PlaceableColour);
  CT_MultiFontControl* pco = pco_GetControl();
  // The first placeable starts out as the selected one.
  pco->v_SelectBracket(pco->pv_GetMark(pv_Id(sn_FirstPlaceableMark)), sn_PlaceableAttributes);
}

void CT_LV_OriginalWindow::v_SelectPlaceable(unsigned n)
{
  if (!m_pco_Match || n == 0)
    return;
  m_pco_Match->v_SetCurrentPlaceable(static_cast<int>(n));
  CT_MultiFontControl* pco = pco_GetControl();
  // Placeables count from 1 and the first has the id sn_FirstPlaceableMark, hence the -1: n = 3
  // asks for sn_FirstPlaceableMark + 2. The value 0 was turned away above.
  pco->v_SelectBracket(pco->pv_GetMark(pv_Id(sn_FirstPlaceableMark - 1 + n)), sn_PlaceableAttributes);
  v_Redraw();
}

void CT_LV_OriginalWindow::v_SelectTermMark(unsigned n_Term)
{
  CT_MultiFontControl* pco = pco_GetControl();
  if (!pco)
    return;
  // The id is the term's number as v_MarkTerms assigned it. A term whose text was not found there
  // has no mark, and the selection then stays as it is.
  if (void* pv_Mark = pco->pv_GetMark(pv_Id(n_Term)))
  {
    pco->v_SelectBracket(pv_Mark, sn_TermAttributes);
    v_Redraw();
  }
}

void CT_LV_OriginalWindow::v_MarkTerms(const CT_GlossariaInterface* pcco_Link, CT_LV_TermWindow* pco_TermPane)
{
  CT_TUList* pco_List = pco_GetTUList();
  const CT_TUList::st_Entry* pcso_Entry = pco_List ? pco_List->pcso_GetEntry(1) : nullptr;
  // Entry 1 must exist, so v_ShowSource has to come first; its first and last field bound the
  // search below.
  if (!pcco_Link || !m_pco_Match || !pcso_Entry)
    return;
  CT_MultiFontControl* pco = pco_GetControl();
  const CT_UString* pcco_Plain = m_pco_Match->pco_GetDocument()->pcco_GetSourceTokens()->pcco_GetString();
  const std::u16string_view o_Plain = pcco_Plain->o_GetText();
  const unsigned n_First = pco->n_GetFieldIndex(pcso_Entry->pv_First);
  const unsigned n_Last = pco->n_GetFieldIndex(pcso_Entry->pv_Last);
  void* pv_FirstMark = nullptr;
  // One device context serves all the marks and is released after the loop, so the loop must not
  // be left by a return.
  HDC h = pco->h_GetDC();
  for (unsigned i = 1; i <= pcco_Link->n_GetTermCount(); ++i)
  {
    const CT_RecognizedTerm* pcco_Term = pcco_Link->pcco_GetTerm(i);
    // Chooses which lines the term gives: if it has a filter match, only the matching ones are
    // listed, otherwise the unmatched ones.
    const bool b_Filter = pcco_Term->b_HasFilterMatch();
    unsigned n_Lines = 0;
    for (unsigned e = 1; e <= pcco_Term->n_GetEntryCount(); ++e)
    {
      const CT_TermEntry* pcco_Entry = pcco_Term->pcco_GetEntry(e);
      if (pcco_Entry->b_HasFilterMatch() != b_Filter)
        continue;
      // With b_Filter true the flags 1, 0, 1 give lines for k = 1 and 3; with it false the flags
      // 0, 0 give both.
      for (unsigned k = 1; k <= pcco_Entry->o_FilterFlags.n_GetCount(); ++k)
        if ((n_FlagAt(pcco_Entry->o_FilterFlags, k) != 0) == b_Filter)
        {
          if (pco_TermPane)
            pco_TermPane->v_AddTerm(pcco_Entry, k, b_Filter ? 1 : 0, i);
          ++n_Lines;
        }
    }
    // A term that added no line is not marked in the text either. Its number is still used up, so
    // mark ids and term numbers stay equal.
    if (n_Lines == 0)
      continue;
    // Each occurrence after the previous one of the same term: the first
    // from the segment's start.
    unsigned n_Field = n_First, n_Offset = 0;
    // Occurrences are stored as pairs of start and length: four values are read at p = 1 and p =
    // 3. The test on p + 1 ignores a last value without a partner.
    for (unsigned p = 1; p + 1 <= pcco_Term->o_Occurrences.n_GetCount(); p += 2)
    {
      const uint32_t n_Start = n_FlagAt(pcco_Term->o_Occurrences, p),
                     n_Length = n_FlagAt(pcco_Term->o_Occurrences, p + 1);
      // Written as a subtraction so that a large start plus length cannot wrap round. With 10
      // characters, start 8 and length 3 are skipped, since only 2 remain.
      if (n_Length == 0 || n_Start >= o_Plain.size() || n_Length > o_Plain.size() - n_Start)
        continue;
      const CT_UString o_Occurrence(o_Plain.substr(n_Start, n_Length));
      void *pv_From = nullptr, *pv_Upto = nullptr;
      unsigned n_From = 0, n_Upto = 0;
      // The stored position serves only to cut out the words; where they stand in the control is
      // found by searching. A failed search leaves the starting point unchanged for the next
      // occurrence.
      if (!pco->b_Find(&o_Occurrence, false, n_Field, n_Offset, n_Last, &pv_From, &n_From, &pv_Upto, &n_Upto))
        continue;
      // All occurrences of a term share the id i, the number that v_SelectTermMark looks up.
      void* pv_Mark = pco->pv_AddBracketMark(pv_Id(i), sn_TermColour, sn_TermAttributes);
      pco->v_SetMark(h, pv_Mark, pv_From, n_From, pv_Upto, n_Upto);
      if (!pv_FirstMark)
        pv_FirstMark = pv_Mark;
      n_Field = pco->n_GetFieldIndex(pv_Upto);
      n_Offset = n_Upto;
    }
  }
  if (h)
    pco->v_ReleaseDC(h);
  if (pco_TermPane)
    pco_TermPane->v_SelectTerm(1, 1);
  // Selects the first occurrence marked, which belongs to a later term when the first term's text
  // was not found.
  if (pv_FirstMark)
    pco->v_SelectBracket(pv_FirstMark, sn_TermAttributes);
  v_Redraw();
}
