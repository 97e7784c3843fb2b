// CT_TUList: translation units of one TM shown one below the other in a
// multi-font control: per TU a label (the source language's flag, or a
// named bitmap), the source text in its own fonts, optionally a second
// label with the target text and the TU's system fields. It marks words in
// the shown TUs (match differences, concordance hits, strings), and its
// context menu edits, changes or deletes the TU under the pointer, itself
// or by asking its owner.
//
// Entries: one per listed TU, 1-based, each with the TU's record number, its
// fuzzy-index row and the first and last layout field of its display; the
// first field is the paragraph that opens it (top distance 1 for the first
// entry of the layout, 20 for every other). The entry is the data of its
// label graphics, so a click on a label leads back to it.
//
// Notifications spoken (origin null): 1000000 a TU was deleted (or, with
// forward requests, the user asked to delete it): record, row; 1000001 a
// TU was changed: record, row before the change; 1000002 with forward
// requests the user asked to edit (record, row), else the saved edited
// record. Everything else the control says is spoken on unchanged, and a
// context-menu request (1009) when the pointer is not on a label.
//
// Locks: a delete and a change hold the TM's write lock (with both indexes)
// for the one command; an edit holds the read lock only while it loads the
// TU, never while the edit dialog waits for a person. Every lock taken is
// released on every road.
//
// Failure: TM errors are reported in the message window (field 1, held),
// or in a message box without one; a TU that no longer exists (31051)
// shows 6026 instead of the database's text. GUI thread only.
#pragma once

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class CT_Bitmap;
class CT_MessageWindow;
class CT_MultiFontControl;
class CT_RTF_Text2MFC;
class CT_TokenArray;
class CT_TokenDiff;
class CT_TranslationMemory;
class CT_TURecord;
template <class T>
class CT_Array;

class CT_TUList : public virtual CT_Forum
{
  QLX_TYPE(CT_TUList)
public:
  enum : unsigned
  {
    sn_NotifyDeleteTU = 1000000,
    sn_NotifyTUChanged = 1000001,
    sn_NotifyEditTU = 1000002,
  };
  // The context menu's commands.
  enum : unsigned
  {
    sn_CommandEdit = 3012,
    sn_CommandDelete = 3013,
    sn_CommandChange = 40032,
  };
  // Difference statuses and their background colours.
  static constexpr COLORREF sn_MovedColour = 0xFFFF00, sn_UnmatchedColour = 0xC0C0C0, sn_ChangedColour = 0x00FFFF;
  static constexpr COLORREF sn_ConcordanceColour = 0x00FFFF;

  struct st_Entry
  {
    uint32_t n_Record;
    uint32_t n_Row;
    void* pv_First;
    void* pv_Last;
  };

  // What the context menu offers for a TM at an access level.
  struct st_MenuState
  {
    bool b_ChangeShown;
    bool b_ChangeEnabled;
    bool b_DeleteEnabled;
  };
  static st_MenuState so_MenuState(int i_AccessLevel, bool b_ChangesAllowed, bool b_HasChangeRecord);

  // The edit dialog: edits the record in place and answers true for OK.
  // The dialog installs itself; without one, Edit changes nothing.
  using pf_EditTU = bool (*)(HWND h_Parent, CT_TURecord* pco_Record);
  static pf_EditTU spf_SetEditor(pf_EditTU pf_Editor);

  // The commands on one TU of a TM, for the list and for the panes that
  // carry out what the list forwards. Delete: under the write lock with both
  // indexes, the TU read and deleted; false with the error pending. Edit:
  // the TU read into the record under the read lock (released before the
  // dialog), then the edit dialog; true when the user confirmed, false when
  // not, without a dialog, or with the error pending (the read failed).
  static bool sb_DeleteTU(CT_TranslationMemory* pco_TM, unsigned n_Reference);
  static bool sb_EditTU(CT_TranslationMemory* pco_TM, unsigned n_Reference, HWND h_Parent, CT_TURecord* pco_Record);

  // Set by the owners.
  int b_ForwardRequests = 0;
  CT_MessageWindow* pco_MessageWindow = nullptr;  // borrowed
  int b_ShowTargets = 1;
  int i_InfoMode = 1;                       // 2: each TU's system fields below it
  CT_TURecord* pco_ChangeRecord = nullptr;  // borrowed: the prepared global change
  int b_ChangesAllowed = 0;

  CT_TUList();
  // The prototype object of the type record.
  explicit CT_TUList(CT_Type* pco_Type);
  ~CT_TUList() override;
  CT_TUList(const CT_TUList&) = delete;
  CT_TUList& operator=(const CT_TUList&) = delete;

  // Makes the control in the parent, the creation values passed through,
  // and listens to it. Failure: the pending error, control without window.
  void v_Create(HWND h_Parent, int x, int y, unsigned n_Width, unsigned n_Height, int b_ScrollBar, int b_Interactive,
                DWORD n_ExtraStyles, COLORREF n_Background);
  void v_Resize(unsigned n_Width, unsigned n_Height);
  void v_Refresh();

  // Binds a TM (borrowed): drops the entries (not their fields), hires the
  // language labels again when they are in use, renews the renderer.
  void v_SetTM(CT_TranslationMemory* pco_TM);
  // Drops the entries and the concordance text and empties the layout.
  void v_Clear();
  void v_UseLanguageLabels(int b_Selectable);
  // Named labels (either may be null: no label).
  void v_SetLabels(const CT_String* pcco_Source, const CT_String* pcco_Target, int b_Selectable);
  void v_SetConcordance(const CT_String* pcco_Text, unsigned n_MinimumSimilarity);

  // Appends the TU (position 0) or inserts it before the 1-based entry.
  void v_AddTU(const CT_TURecord* pcco_Record, unsigned n_Position);

  // Background marks: the differences of one side of an evaluated match
  // (all earlier background marks go); concordance hits at the listed
  // token numbers.
  void v_MarkDifferences(unsigned n_Entry, int b_FirstSide, const CT_TokenDiff* pcco_Diff);
  void v_MarkConcordance(unsigned n_Entry, const CT_TokenArray* pcco_Tokens, const CT_Array<unsigned>* pcco_Positions,
                         COLORREF n_Colour);
  // Bracket marks over the strings, ids from n_FirstMark on.
  void v_MarkStrings(unsigned n_Entry, const std::vector<const CT_String*>& ro_Strings, unsigned n_FirstMark,
                     unsigned n_Attributes, COLORREF n_Colour);

  // The context-menu commands on an entry.
  void v_Edit(unsigned n_Entry);
  void v_Delete(unsigned n_Entry);
  void v_Change(unsigned n_Entry);
  // Applies the change record to every entry; the number of changed TUs.
  unsigned n_ApplyChanges();

  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;

  CT_MultiFontControl* pco_GetControl() const { return m_po_Control.get(); }
  CT_TranslationMemory* pco_GetTM() const { return m_pco_TM; }
  unsigned n_GetEntries() const { return static_cast<unsigned>(m_apo_Entries.size()); }
  // Entry 1..n, or null.
  const st_Entry* pcso_GetEntry(unsigned n_Entry) const;
  unsigned n_GetLabelWidth() const { return m_n_LabelWidth; }

private:
  void v_HireLanguageLabels();
  void v_FireLabels();
  unsigned n_EntryOf(const void* pv_Entry) const;
  // Places a text of the entry from the current place (see TUList.cpp).
  struct st_Place;
  bool b_Place(const CT_String& ro_Text, unsigned n_LastField, st_Place* pso_Place, bool* pb_Picture) const;
  void v_ReplaceEntry(unsigned n_Entry, const CT_TURecord* pcco_Record);
  // Loads the entry's TU; false with the error pending.
  bool b_Load(unsigned n_Entry, CT_TURecord* pco_Record);
  static bool sb_Load(unsigned n_Reference, CT_TURecord* pco_Record);
  void v_ReportError();
  void v_DeleteEntryFields(unsigned n_Entry);
  // Gives the entry's opening paragraph the top distance: 1 for the first
  // entry, 20 for every other (the room between two TUs).
  void v_SetTopDistance(st_Entry* pso_Entry, unsigned n_Top, HDC h);
  // Runs the popup menu at the client point; the command chosen, 0 for none.
  unsigned n_RunMenu(int x, int y);
  HDC h_DC() const;
  void v_ReleaseDC(HDC h) const;

  CT_Bitmap* m_pco_SourceLabel = nullptr;  // hired
  CT_Bitmap* m_pco_TargetLabel = nullptr;  // hired
  unsigned m_n_LabelWidth = 1;
  int m_b_LanguageLabels = 1;
  int m_b_LabelsSelectable = 1;
  std::unique_ptr<CT_MultiFontControl> m_po_Control;
  CT_TranslationMemory* m_pco_TM = nullptr;  // borrowed
  std::unique_ptr<CT_RTF_Text2MFC> m_po_Renderer;
  std::vector<std::unique_ptr<st_Entry>> m_apo_Entries;
  std::unique_ptr<CT_UString> m_po_Concordance;
  unsigned m_n_MinimumSimilarity = 70;
};
