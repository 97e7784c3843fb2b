// The term pane (TermWindow.h).
#include "GUI/Panes/TermWindow.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Shell/StatusLine.h"

#include "Foundation/Interface/BitmapManager.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>

// Fills the pane's control with one block of fields per glossary entry and keeps the raw field
// handles in m_apo_Entries, so that later steps can find, show, hide or extend each block.
// v_AddTerm only lays out the heading; the lines below it are fetched on demand through b_Loaded,
// which selecting a term, stepping through targets and clicking all use. v_Create must have made
// the control and v_SetGlossaria must have set the link before anything can be loaded. The current
// entry and target are 1-based numbers shared by v_SelectTerm and n_GetTerm, and vv_Clear must
// reset them together with the handles.
QLX_DEFINE_TYPE(CT_LV_TermWindow, CT_LV_Window)

namespace
{
CT_LV_TermWindow so_Prototype(&CT_LV_TermWindow::sco_Type);

// Passed wherever a field gets no colour of its own. An RGB COLORREF has a zero high byte, so this
// value cannot collide with a real colour.
constexpr COLORREF sn_Inherit = static_cast<COLORREF>(-1);

CT_ErrorManager& so_Errors()
{
  return *CT_ErrorManager::spco_ErrorManager;
}
// Packs a term number into the data pointer of a field. The result is a number, not an address,
// and must not be dereferenced.
void* pv_Term(unsigned n)
{
  return reinterpret_cast<void*>(uintptr_t{n});
}
}  // namespace

CT_LV_TermWindow::CT_LV_TermWindow(CT_LV_StatusLine* pco_StatusLine) : m_pco_StatusLine(pco_StatusLine)
{
  // Without a bitmap manager both labels stay null, and v_AddTerm then builds entries without a
  // label graphic.
  if (CT_BitmapManager* pco = CT_BitmapManager::spco_GetBitmapManager())
  {
    m_pco_Book = pco->pco_Hire("GLBOOK");
    m_pco_Filter = pco->pco_Hire("GLFILTER");
  }
}

CT_LV_TermWindow::CT_LV_TermWindow(CT_Type* pco_Type) : m_pco_StatusLine(nullptr)
{
  pco_Type->v_SetPrototype(this);
}

CT_LV_TermWindow::~CT_LV_TermWindow()
{
  if (CT_BitmapManager* pco = CT_BitmapManager::spco_GetBitmapManager())
  {
    pco->v_Fire(m_pco_Book);
    pco->v_Fire(m_pco_Filter);
  }
}

void CT_LV_TermWindow::v_Create(HWND h_Parent)
{
  CT_LV_Window::v_Create(h_Parent, true, true, WS_BORDER, sn_Inherit);
  // Returns before the control is touched, leaving the error pending for the caller.
  if (so_Errors().b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  pco_GetControl()->v_SetBracketDimensions(0, 0, 0, 0);
}

void CT_LV_TermWindow::vv_Clear()
{
  // The entries hold raw handles to fields of the control, so they go before the base class
  // empties it; kept any longer, they would point to deleted fields.
  m_apo_Entries.clear();
  m_n_CurrentEntry = m_n_CurrentTarget = 0;
  // Emptying the control deletes its marks: the target mark is made anew.
  m_pv_Mark = nullptr;
  m_b_MarkMade = 0;
  CT_LV_Window::vv_Clear();
}

const CT_LV_TermWindow::st_Entry* CT_LV_TermWindow::pcso_GetEntry(unsigned n) const
{
  // Testing n >= 1 first keeps n - 1 from wrapping for 0, so a current entry of 0 can be passed in
  // and yields null.
  return n >= 1 && n <= m_apo_Entries.size() ? m_apo_Entries[n - 1].get() : nullptr;
}

void CT_LV_TermWindow::v_Redraw()
{
  CT_MultiFontControl* pco = pco_GetControl();
  if (pco && pco->h_GetWindow())
    pco->v_Refresh();
}

void CT_LV_TermWindow::v_Report(unsigned n_StringId, unsigned n_Mode)
{
  if (!m_pco_StatusLine)
    return;
  CT_UString o_Text;
  sv_LV_LoadText(&o_Text, n_StringId);
  m_pco_StatusLine->vv_Message(CT_LV_StatusLine::sn_MessageField, o_Text, n_Mode, 0);
}

// Appends the fields in a fixed order: label, indented paragraph, text, closing paragraph.
// v_ShowEntry relies on this order, as it walks the index range from the label to the closing
// paragraph. Without a control nothing is added.
void CT_LV_TermWindow::v_AddTerm(const CT_String* pcco_EntryText, unsigned n_Index, int b_Filter, unsigned n_Term)
{
  CT_MultiFontControl* pco = pco_GetControl();
  if (!pco)
    return;
  HDC h = pco->h_GetDC();
  auto po = std::make_unique<st_Entry>();
  po->n_Term = n_Term;
  po->n_Index = n_Index;
  const CT_Bitmap* pcco_Label = b_Filter ? m_pco_Book : m_pco_Filter;
  po->pv_Label = pcco_Label
                   ? pco->pv_AddGraphic(h, pcco_Label->h_Get(), pcco_Label->n_GetWidth(), pcco_Label->n_GetHeight(),
                                        pv_Term(n_Term), nullptr, CT_MFL_Field::es_Left, sn_Inherit, true)
                   : nullptr;
  pco->pv_AddParagraph(h, 0, 0, 25, 1, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, sn_Inherit, sn_Inherit);
  // Formatting, typeface and locale are set before the text is added. The locale is the TM's
  // source language, since the entry text is a source term; b_LoadEntry switches it to the target
  // language for the lines.
  pco->v_ResetFormatting();
  pco->v_SetTypeface(&m_o_Typeface);
  if (const CT_TranslationMemory* pcco_TM = pco_GetTM())
    pco->v_SetLocale(CT_Language::sn_MakeLanguageID(pcco_TM->pcso_GetSetup()->so_Source.n_Primary,
                                                    pcco_TM->pcso_GetSetup()->so_Source.n_Sub));
  po->pv_Text = pco->pv_AddText(h, pcco_EntryText, pv_Term(n_Term), nullptr, b_Filter ? sn_Inherit : sn_FilteredColour,
                                sn_Inherit, false);
  // This handle is the insertion point for pv_AddLine, so lines loaded later land inside their own
  // entry even when other entries have been appended after it.
  po->pv_Closing = pco->pv_AddParagraph(h, 2, 0, 1, 0, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, sn_Inherit, sn_Inherit);
  if (h)
    pco->v_ReleaseDC(h);
  m_apo_Entries.push_back(std::move(po));
  // One mark serves the whole pane and is moved from target to target. The flag limits its making
  // to once per filling, until vv_Clear resets it.
  if (!m_b_MarkMade)
  {
    m_pv_Mark = pco->pv_AddBackgroundMark(nullptr, sn_TargetMark);
    m_b_MarkMade = 1;
  }
}

// Inserts a paragraph and a text field before the closing paragraph. Both go into apv_Lines, so
// they are shown and hidden together; only the text of a target line goes into apv_Targets as
// well, where its position plus one is the target number n_GetTerm uses.
void* CT_LV_TermWindow::pv_AddLine(st_Entry* pso, const CT_String* pcco_Text, const CT_String* pcco_Typeface,
                                   bool b_Target)
{
  CT_MultiFontControl* pco = pco_GetControl();
  HDC h = pco->h_GetDC();
  void* pv_Paragraph =
    b_Target
      ? pco->pv_AddParagraph(h, 1, 0, 25, 0, 0, 0, 0, pso->pv_Closing, CT_MFL_Field::es_Left, sn_Inherit, sn_Inherit)
      : pco->pv_AddParagraph(h, 0, 0, 25, 0, 0, 8, 0, pso->pv_Closing, CT_MFL_Field::es_Left, sn_Inherit, sn_Inherit);
  if (pcco_Typeface && !pcco_Typeface->vb_IsEmpty())
    pco->v_SetTypeface(pcco_Typeface);
  void* pv_Text = pco->pv_AddText(h, pcco_Text, pv_Term(pso->n_Term), pso->pv_Closing,
                                  b_Target ? sn_Inherit : sn_AttributeColour, sn_Inherit, false);
  if (h)
    pco->v_ReleaseDC(h);
  pso->apv_Lines.push_back(pv_Paragraph);
  pso->apv_Lines.push_back(pv_Text);
  if (b_Target)
    pso->apv_Targets.push_back(pv_Text);
  return pv_Text;
}

// Fetches the entry's lines but leaves b_Loaded and b_Open alone; b_Loaded() sets them on success.
// After a failure the entry therefore still counts as not loaded, and the next use asks again.
bool CT_LV_TermWindow::b_LoadEntry(st_Entry* pso)
{
  CT_MultiFontControl* pco = pco_GetControl();
  if (!pco || !m_pco_Link)
    return false;
  CT_UString o_Term;
  pco->v_GetText(&o_Term, pso->pv_Text);
  if (const CT_TranslationMemory* pcco_TM = pco_GetTM())
    if (const st_TMLanguage* pcso = pcco_TM->pcso_GetCurrentTarget())
      pco->v_SetLocale(CT_Language::sn_MakeLanguageID(pcso->n_Primary, pcso->n_Sub));
  m_pco_Link->v_Connect();
  // A failed connect returns before so_Disconnect exists, so only a conversation that was opened
  // is closed.
  if (so_Errors().b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // Every road closes the conversation, whatever it answered.
  struct st_Disconnect
  {
    CT_GlossariaInterface* pco;
    ~st_Disconnect()
    {
      // The pending error is set aside while disconnecting and put back afterwards, so the checks
      // that follow in the callers still see why loading failed.
      auto po_Error = CT_ErrorManager::spco_ErrorManager->po_TakeError();
      pco->v_Disconnect();
      if (po_Error)
        CT_ErrorManager::spco_ErrorManager->v_PutError(std::move(po_Error));
    }
  } so_Disconnect{m_pco_Link};
  CT_UString o_Target;
  if (!m_pco_Link->b_GetTarget(&o_Term, pso->n_Index, 0, &o_Target))
  {
    // The three expected answers clear the error, so the caller gets false with nothing pending
    // and a walk in n_GetTerm goes on to the next entry.
    switch (so_Errors().n_GetErrorCode())
    {
    case CT_GlossariaInterface::es_TermNotFound:
      so_Errors().v_ClearError();
      v_Report(sn_TextNotFound, CT_LV_StatusLine::es_ModeUrgent);
      break;
    case CT_GlossariaInterface::es_NoTarget:
      so_Errors().v_ClearError();
      break;
    case CT_GlossariaInterface::es_AccessDenied:
      so_Errors().v_ClearError();
      v_Report(sn_TextNoAccess, CT_LV_StatusLine::es_ModeUrgent | 0x40);
      break;
    default:
      QLX_ADD_LOCATION();
      if (CT_LV_Error* pco_Error = CT_LV_Globals::spco_GetGlobals()->pco_GetError())
        pco_Error->v_ShowError();
      break;
    }
    return false;
  }
  // Starts as the pane's typeface and is carried from field to field: faces "", "Symbol", "" give
  // Arial, Symbol, Symbol.
  CT_UString o_Typeface(m_o_Typeface);
  for (unsigned n = 0; n < sn_MaxFields; ++n)
  {
    std::u16string o_Info, o_Face, o_Text;
    char16_t u_Kind = 0;
    // The order matters: the info describes the field whose text is requested next. A failed
    // request and the regular end, "gl_no", both leave the loop here; the error check after it
    // tells them apart.
    if (!m_pco_Link->b_RequestText(u"gl_field_info", &o_Info) ||
        !CT_GlossariaInterface::sb_ParseFieldInfo(o_Info, &u_Kind, &o_Face) ||
        !m_pco_Link->b_RequestText(u"gl_next_field", &o_Text) || o_Text == u"gl_no")
      break;
    // Skipped only after its text was requested, so each round makes the same pair of requests.
    // Its typeface is not taken over.
    if (u_Kind == u'D')
      continue;
    if (!o_Face.empty())
      o_Typeface.v_Assign(o_Face);
    const CT_UString o_Field(o_Text);
    // A field of another kind adds no line, though a typeface it named stays in force for the
    // fields after it.
    if (u_Kind == u'A' || u_Kind == u'T')
      pv_AddLine(pso, &o_Field, &o_Typeface, u_Kind == u'T');
  }
  if (so_Errors().b_IsPending())
  {
    QLX_ADD_LOCATION();
    if (CT_LV_Error* pco_Error = CT_LV_Globals::spco_GetGlobals()->pco_GetError())
      pco_Error->v_ShowError();
    return false;
  }
  return true;
}

bool CT_LV_TermWindow::b_Loaded(st_Entry* pso)
{
  if (pso->b_Loaded)
    return true;
  if (!b_LoadEntry(pso))
    return false;
  pso->b_Loaded = 1;
  pso->b_Open = 1;
  return true;
}

// Changes only what the control displays, not b_Open, so lines hidden because another term is
// selected come back when their term is selected again.
void CT_LV_TermWindow::v_ShowLines(st_Entry* pso, bool b_Visible)
{
  CT_MultiFontControl* pco = pco_GetControl();
  for (void* pv : pso->apv_Lines)
    b_Visible ? pco->v_ShowField(pv) : pco->v_HideField(pv);
}

void CT_LV_TermWindow::v_ShowEntry(st_Entry* pso, bool b_Visible)
{
  CT_MultiFontControl* pco = pco_GetControl();
  // The entry's own fields: its label up to its closing paragraph, without
  // the lines loaded in between.
  const unsigned n_From = pco->n_GetFieldIndex(pso->pv_Label ? pso->pv_Label : pso->pv_Text);
  const unsigned n_Upto = pco->n_GetFieldIndex(pso->pv_Closing);
  // An index of 0 ends the loop at once, so nothing is touched when the first field has no index.
  for (unsigned n = n_From; n && n <= n_Upto; ++n)
  {
    void* pv = pco->pv_GetField(n);
    // Loaded lines are left out here because they also depend on b_Open; v_ShowLines handles them
    // below.
    if (std::find(pso->apv_Lines.begin(), pso->apv_Lines.end(), pv) == pso->apv_Lines.end())
      b_Visible ? pco->v_ShowField(pv) : pco->v_HideField(pv);
  }
  v_ShowLines(pso, b_Visible && pso->b_Open && pso->b_Loaded);
}

// Loads every entry of the term, then shows these and hides all others. With b_Reset the term's
// first entry becomes current: for entries of terms 1, 1, 2, selecting term 2 makes entry 3
// current. Without it an existing current entry is kept, even one of another term. The current
// target is not changed.
void CT_LV_TermWindow::v_SelectTerm(unsigned n_Term, int b_Reset)
{
  if (b_Reset)
    m_n_CurrentEntry = 0;
  for (unsigned n = 1; n <= m_apo_Entries.size(); ++n)
  {
    st_Entry* pso = m_apo_Entries[n - 1].get();
    if (pso->n_Term != n_Term)
      continue;
    b_Loaded(pso);
    if (m_n_CurrentEntry == 0)
      m_n_CurrentEntry = n;
  }
  // A second pass, after all loading, so that freshly inserted lines get the right visibility too.
  for (const auto& po : m_apo_Entries)
    v_ShowEntry(po.get(), po->n_Term == n_Term);
  v_Redraw();
}

int CT_LV_TermWindow::n_GetTerm(int i_Step, CT_String* pco_Text)
{
  if (m_apo_Entries.empty() || m_n_CurrentEntry == 0)
    return 0;
  const unsigned n_Count = static_cast<unsigned>(m_apo_Entries.size());
  unsigned n_Entry = m_n_CurrentEntry;
  const auto n_Targets = [this](unsigned n) { return static_cast<unsigned>(m_apo_Entries[n - 1]->apv_Targets.size()); };
  bool b_Move = false;
  if (i_Step == 0)
  {
    if (m_n_CurrentTarget == 0)
      m_n_CurrentTarget = 1;
  }
  else if (i_Step > 0)
  {
    // An entry without targets fails this test as well (0 < 0), so a forward step leaves it at
    // once.
    if (m_n_CurrentTarget < n_Targets(n_Entry))
      ++m_n_CurrentTarget;
    else
      b_Move = true;
  }
  else if (m_n_CurrentTarget > 1)
    --m_n_CurrentTarget;
  else
    b_Move = true;
  if (b_Move)
  {
    // Forward from the last wraps to the first, backward from the first to
    // the last; the walk stops at the first entry with targets, at its
    // start, or at the second change of term (then the first entry of the
    // next term is taken, with or without targets).
    unsigned n_Candidate = 0, n_Changes = 0;
    unsigned n_Previous = n_Entry;
    unsigned n = n_Entry;
    for (;;)
    {
      n = i_Step > 0 ? (n == n_Count ? 1 : n + 1) : (n == 1 ? n_Count : n - 1);
      // A full round without a hit ends here. With a single entry this happens immediately: at
      // target 3 of 3, a step forward stays on the entry and wraps to target 1.
      if (n == m_n_CurrentEntry)
      {
        n_Entry = n_Candidate ? n_Candidate : n;
        break;
      }
      b_Loaded(m_apo_Entries[n - 1].get());
      // Leaves before the current entry and target are written, so a failed step keeps the old
      // position.
      if (so_Errors().b_IsPending())
        return 0;
      // Compares neighbours, not the starting entry, and counts only when the term differs. The
      // first change fixes the candidate, the first entry met of the adjoining term.
      if (m_apo_Entries[n - 1]->n_Term != m_apo_Entries[n_Previous - 1]->n_Term && ++n_Changes == 1)
        n_Candidate = n;
      if (n_Targets(n) != 0)
      {
        n_Entry = n;
        break;
      }
      // Example: entries of terms 1, 1, 2, 3, none with targets, stepping forward from entry 1.
      // Entry 3 is the first change and becomes the candidate, entry 4 is the second change, so
      // entry 3 is taken. Had entry 4 targets, the test above would have taken it first.
      if (n_Changes >= 2)
      {
        n_Entry = n_Candidate;
        break;
      }
      n_Previous = n;
    }
    m_n_CurrentEntry = n_Entry;
    // Going backward, 0 stands for the last target and is resolved below.
    m_n_CurrentTarget = i_Step > 0 ? 1 : 0;
  }
  st_Entry* pso = m_apo_Entries[n_Entry - 1].get();
  if (!pso->apv_Targets.empty())
  {
    // Also catches a number left from another entry, since v_SelectTerm can change the entry but
    // not the target: target 3 on an entry with two targets becomes 2.
    if (m_n_CurrentTarget == 0 || m_n_CurrentTarget > pso->apv_Targets.size())
      m_n_CurrentTarget = static_cast<unsigned>(pso->apv_Targets.size());
    void* pv_Target = pso->apv_Targets[m_n_CurrentTarget - 1];
    CT_MultiFontControl* pco = pco_GetControl();
    if (pco_Text)
      pco->v_GetText(pco_Text, pv_Target);
    if (m_pv_Mark)
    {
      HDC h = pco->h_GetDC();
      pco->v_SetMark(h, m_pv_Mark, pv_Target, 0, pv_Target, static_cast<unsigned>(-1));
      if (h)
        pco->v_ReleaseDC(h);
    }
  }
  else
  {
    if (pco_Text)
      pco_Text->vv_Clear();
    v_Report(sn_TextNoTarget, CT_LV_StatusLine::es_ModeUrgent);
  }
  // Passing 0 keeps the entry just chosen; a reset would jump back to the term's first entry.
  // Listeners are told only afterwards, when position, mark and visibility are up to date.
  v_SelectTerm(pso->n_Term, 0);
  vv_Speak(nullptr, sn_NotifyTermMark, pso->n_Term);
  return pco_Text && pco_Text->vb_IsEmpty() ? 0 : 1;
}

bool CT_LV_TermWindow::b_GetCurrentTermText(CT_String* pco_Text) const
{
  const st_Entry* pcso = pcso_GetEntry(m_n_CurrentEntry);
  // Also null without a link, so the method answers false in that case too.
  const CT_RecognizedTerm* pcco_Term = pcso && m_pco_Link ? m_pco_Link->pcco_GetTerm(pcso->n_Term) : nullptr;
  if (!pcco_Term)
    return false;
  pco_Text->v_Set(pcco_Term);
  return true;
}

bool CT_LV_TermWindow::b_GetCurrentEntryText(CT_String* pco_Text) const
{
  const st_Entry* pcso = pcso_GetEntry(m_n_CurrentEntry);
  if (!pcso)
    return false;
  pco_GetControl()->v_GetText(pco_Text, pcso->pv_Text);
  return true;
}

unsigned CT_LV_TermWindow::n_EntryOfField(const void* pv_Field) const
{
  // The null test is needed because an entry without a label holds a null pv_Label, which a null
  // field would otherwise match.
  for (unsigned n = 1; n <= m_apo_Entries.size(); ++n)
    if (pv_Field && (m_apo_Entries[n - 1]->pv_Label == pv_Field || m_apo_Entries[n - 1]->pv_Text == pv_Field))
      return n;
  return 0;
}

void CT_LV_TermWindow::vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
{
  if (n_Code == CT_MultiFontControl::sn_NotifyClickField || n_Code == CT_MultiFontControl::sn_NotifyDoubleClickField)
  {
    if (const unsigned n = n_EntryOfField(o_Args.pv_GetPointer(0)))
    {
      st_Entry* pso = m_apo_Entries[n - 1].get();
      if (n_Code == CT_MultiFontControl::sn_NotifyClickField)
      {
        // A click on an entry not yet loaded loads and opens it; only later clicks toggle. While
        // the other program's window is shown, a click on an open entry just hides that window and
        // leaves the lines open.
        if (pso->b_Loaded && pso->b_Open && m_pco_Link && m_pco_Link->m_b_WindowShown)
          m_pco_Link->v_HideEntry();
        else if (pso->b_Loaded)
          pso->b_Open = !pso->b_Open;
        else
          b_Loaded(pso);
        v_ShowLines(pso, pso->b_Open && pso->b_Loaded);
        v_Redraw();
      }
      else
      {
        // The result is not tested: even when loading fails, the link is still asked to show the
        // entry.
        b_Loaded(pso);
        pso->b_Open = 1;
        v_ShowLines(pso, pso->b_Loaded != 0);
        v_Redraw();
        if (m_pco_Link)
        {
          CT_UString o_Term;
          pco_GetControl()->v_GetText(&o_Term, pso->pv_Text);
          m_pco_Link->v_ShowEntry(&o_Term, pso->n_Index);
        }
      }
    }
  }
  // Reached for every code, including the clicks handled above, so the base class sees them all.
  CT_LV_Window::vv_Listen(pco_Speaker, n_Code, o_Args);
}
