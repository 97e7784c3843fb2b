// CT_LV_TermWindow: the term pane of the main window: the glossary entries
// of the terms recognised in the current segment, each with its target
// terms, fetched from the terminology program when an entry is first
// shown.
//
// An entry is a line: its label (a book when it passes the terminology
// filter, a funnel when not, selectable, data the term number), a
// paragraph indented 25 pixels with the entry text (grey when filtered
// out, data the term number), and a closing paragraph; loading inserts its
// attribute lines (magenta) and target lines before the closing paragraph.
// Only the entries of one term are visible at a time (v_SelectTerm).
//
// Current entry and target (1-based, 0 none): n_GetTerm steps through the
// targets of the visible entries and on into the next or previous entry
// that has targets, wrapping at either end; the current target carries a
// yellow background mark. Each step speaks 1000200 (sn_NotifyTermMark)
// with the term number, for the source pane to mark the term.
//
// Loading an entry (b_LoadEntry) asks the terminology link for the entry's
// target and walks its fields ("gl_field_info", "gl_next_field") for at
// most sn_MaxFields fields, so that a terminology program that never ends
// the walk cannot hold the GUI thread; the conversation is closed again on
// every road. A term that is not found shows 6003, an unreadable target
// 6006, a missing target nothing; other errors go to the error reporter of
// the component registry (or stay pending without one).
//
// Notifications: 1012 (Enter or click on an entry's label) opens or closes
// the entry's target lines (hiding the terminology program's window instead
// of closing while it shows an entry), 1013 (double click) opens them and
// has the terminology program show the entry; every notification of the
// control is then spoken again unchanged.
//
// The pane owns its entries and control, hires its two labels from the
// bitmap manager and gives them back; the link, TM and status line are
// borrowed. GUI thread only.
#pragma once

#include "GUI/Panes/LVWindow.h"

#include "Platform/Basis/Strings/String.h"

#include <memory>
#include <vector>

class CT_Bitmap;
class CT_GlossariaInterface;
class CT_LV_StatusLine;

class CT_LV_TermWindow : public CT_LV_Window
{
  QLX_TYPE(CT_LV_TermWindow)
public:
  static constexpr unsigned sn_NotifyTermMark = 1000200;
  static constexpr unsigned sn_MaxFields = 1000;
  static constexpr COLORREF sn_TargetMark = 0x00FFFF;  // yellow
  static constexpr COLORREF sn_AttributeColour = 0xFF00FF;
  static constexpr COLORREF sn_FilteredColour = 0x7F7F7F;
  static constexpr unsigned sn_TextNotFound = 6003;
  static constexpr unsigned sn_TextNoTarget = 6005;
  static constexpr unsigned sn_TextNoAccess = 6006;

  // One glossary entry of a recognised term.
  struct st_Entry
  {
    unsigned n_Term;                 // 1-based number of the recognised term
    void* pv_Text;                   // the entry's text field
    void* pv_Label;                  // its label
    void* pv_Closing;                // its closing paragraph
    unsigned n_Index;                // the index entry within the glossary entry
    int b_Loaded = 0;                // targets fetched
    int b_Open = 1;                  // target lines shown
    std::vector<void*> apv_Lines;    // every field of the attribute and target lines
    std::vector<void*> apv_Targets;  // the target text fields, in order
  };

  explicit CT_LV_TermWindow(CT_LV_StatusLine* pco_StatusLine);
  // The prototype object of the type record.
  explicit CT_LV_TermWindow(CT_Type* pco_Type);
  ~CT_LV_TermWindow() override;

  // The pane with a bare control (no TU list).
  void v_Create(HWND h_Parent);
  void v_SetGlossaria(CT_GlossariaInterface* pco_Link) { m_pco_Link = pco_Link; }

  // Entries deleted, current entry and target 0, the control emptied.
  void vv_Clear() override;

  void v_AddTerm(const CT_String* pcco_EntryText, unsigned n_Index, int b_Filter, unsigned n_Term);
  void v_SelectTerm(unsigned n_Term, int b_Reset);
  // Steps the current target by -1, 0 or 1 (see above) and puts its text
  // into *pco_Text when given. 1 done; 0 without entries, on an error, or
  // when a text was asked for and there is none.
  int n_GetTerm(int i_Step, CT_String* pco_Text);
  // False with a message shown or the error reported (see above).
  bool b_LoadEntry(st_Entry* pso_Entry);
  // The current entry's recognised term as the link holds it, and its text
  // as the pane shows it; false without a current entry.
  bool b_GetCurrentTermText(CT_String* pco_Text) const;
  bool b_GetCurrentEntryText(CT_String* pco_Text) const;

  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;

  unsigned n_GetEntries() const { return static_cast<unsigned>(m_apo_Entries.size()); }
  // Entry 1..n, or null.
  const st_Entry* pcso_GetEntry(unsigned n) const;
  unsigned n_GetCurrentEntry() const { return m_n_CurrentEntry; }
  unsigned n_GetCurrentTarget() const { return m_n_CurrentTarget; }
  void* pv_GetTargetMark() const { return m_pv_Mark; }

private:
  // Shows the entry's label and text, and its lines when open; or hides all.
  void v_ShowEntry(st_Entry* pso_Entry, bool b_Visible);
  void v_ShowLines(st_Entry* pso_Entry, bool b_Visible);
  // Loads the entry unless it is; false when loading failed.
  bool b_Loaded(st_Entry* pso_Entry);
  // Adds one attribute or target line before the entry's closing paragraph.
  void* pv_AddLine(st_Entry* pso_Entry, const CT_String* pcco_Text, const CT_String* pcco_Typeface, bool b_Target);
  void v_Report(unsigned n_StringId, unsigned n_Mode);
  // The entry whose label or text is the field; 0 when none.
  unsigned n_EntryOfField(const void* pv_Field) const;
  void v_Redraw();

  CT_LV_StatusLine* m_pco_StatusLine;  // borrowed, may be null
  CT_Bitmap* m_pco_Book = nullptr;     // hired
  CT_Bitmap* m_pco_Filter = nullptr;   // hired
  void* m_pv_Mark = nullptr;
  int m_b_MarkMade = 0;
  unsigned m_n_CurrentEntry = 0;
  unsigned m_n_CurrentTarget = 0;
  CT_GlossariaInterface* m_pco_Link = nullptr;  // borrowed
  std::vector<std::unique_ptr<st_Entry>> m_apo_Entries;
  CT_UString m_o_Typeface{u"Arial"};
};
