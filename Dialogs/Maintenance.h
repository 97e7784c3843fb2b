// CT_DialogMaintenance: the browser of the open TM (template "Maintenance",
// resizable). It pages through the TUs that pass the maintenance filter, a
// given number (1200, 1..99) at a time, shows them in an embedded TU list
// whose context menu edits, changes or deletes single TUs, and applies a
// prepared global change to the listed TUs (Change) or to every TU that
// passes the filter (Change All). The constraints (1198) edit the filter in
// the export dialog's constraints use; Global Changes (1199) edits the
// change record, which lives as long as this dialog.
//
// Search states: 1 nothing shown ("&Begin Search"), 2 a page search runs
// ("&Stop Search"), 3 a page is shown or the end was reached ("&Reset
// Search"). A page search walks the rows of the TM's fuzzy index forward
// from the last row shown or backward from the first, reading each row's
// 4-byte user data (the TU's record; 0xFFFFFFFF for a deleted TU, passed
// over and not counted), and takes the TUs the filter passes until the page
// is full. It holds the TM's read lock (with the fuzzy index) for that one
// page, and empties the message queue before every TU so that Stop (a
// click on 1206) is seen; all other buttons are disabled meanwhile.
//
// The word-processor link is held busy while a page search or Change All
// runs: a request served from inside the pump could otherwise store into
// the TM and wait on the lock this thread holds.
//
// Change All needs the TM open for exclusive use (else 6059, nothing
// changed). It starts with the page shown (with the first page in state
// 1), changes the listed TUs, then pages forward and changes each page
// until no page follows, and reports the total changed and examined (4170).
//
// Size: the window never gets narrower than it opened nor lower than 260
// pixels; the TU list fills the room below the buttons.
//
// Borrowed: the TM, its fuzzy index and the filter (the set of open TMs
// owns them). Owned: the change record and the TU list. GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"
#include "Platform/Basis/Core/Forum.h"
#include "Platform/Win32/User/Window.h"

#include <cstdint>
#include <memory>

class CT_Matrix;
class CT_TMSet;
class CT_TUFilter;
class CT_TUList;
class CT_TURecord;
class CT_TranslationMemory;

class CT_DialogMaintenance : public CT_Dialog
{
public:
  static constexpr unsigned sn_Help = 1005, sn_HelpContext = 2057;
  static constexpr unsigned sn_Constraints = 1198, sn_GlobalChanges = 1199, sn_PageSize = 1200, sn_ShowInfo = 1224,
                            sn_Search = 1206, sn_Previous = 1202, sn_Next = 1203, sn_Change = 1204, sn_ChangeAll = 1205;
  static constexpr unsigned sn_MinimumHeight = 260;
  static constexpr uint32_t sn_DeletedRow = 0xFFFFFFFFu;
  // Messages and captions.
  static constexpr unsigned sn_TextBegin = 4161, sn_TextStop = 4162, sn_TextReset = 4163, sn_NoneFound = 4164,
                            sn_NoMore = 4165, sn_Progress = 4166, sn_Caption = 4167, sn_CaptionRows = 4168,
                            sn_Changed = 4170, sn_NotExclusive = 6059;

  enum et_State : int
  {
    es_Begin = 1,
    es_Stop = 2,
    es_Reset = 3,
  };

  CT_DialogMaintenance(HINSTANCE h_Instance, HWND h_Parent, CT_TMSet* pco_TMSet);
  ~CT_DialogMaintenance() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l) override;
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;

  // One page forward or backward over rows up to n_Rows; true when TUs
  // were found (the list holds them).
  bool b_SearchPage(bool b_Forward, uint32_t n_Rows);
  void v_Page(bool b_Forward);
  void v_Change();
  void v_ChangeAll();
  // True when the change record holds something to apply.
  bool b_HasChanges() const;

  CT_TURecord* pco_GetChangeRecord() const { return m_po_ChangeRecord.get(); }
  CT_TUList* pco_GetTUList() const { return m_po_List.get(); }
  int i_GetState() const { return m_i_State; }
  uint32_t n_GetFirstRow() const { return m_n_FirstRow; }
  uint32_t n_GetLastRow() const { return m_n_LastRow; }
  int b_GetNextPossible() const { return m_b_Next; }
  int b_GetPreviousPossible() const { return m_b_Previous; }

protected:
  // Runs the Global Changes dialog on the change record; true after OK.
  virtual bool vb_EditChanges();
  // Runs the constraints dialog on the filter.
  virtual void vv_EditConstraints();

private:
  void v_SetSearchState(int i_State);
  void v_DisableButtons();
  void v_EnableButtons();
  void v_SearchButton();
  void v_SetCaption(unsigned n_Id, uint32_t n_First = 0, uint32_t n_Last = 0);
  // The next row holding a TU after (or before) the row, within 1..n_Rows;
  // 0 when none is left. The TU's record in *pn_Record.
  uint32_t n_NextRow(uint32_t n_Row, uint32_t n_Rows, uint32_t* pn_Record) const;
  uint32_t n_PreviousRow(uint32_t n_Row, uint32_t* pn_Record) const;
  int i_MessageHeight() const;
  int i_SearchBottom() const;

  CT_TranslationMemory* m_pco_TM;
  CT_Matrix* m_pco_Matrix;
  std::unique_ptr<CT_TURecord> m_po_ChangeRecord;
  CT_TUFilter* m_pco_Filter;
  int m_i_MinimumWidth = 0;
  int m_i_MinimumHeight = sn_MinimumHeight;
  int m_i_State = es_Begin;
  int m_b_StopRequest = 0;
  int m_b_ChangesDefined = 0;
  int m_b_Next = 0, m_b_Previous = 0;
  uint32_t m_n_FirstRow = 0, m_n_LastRow = 0;
  std::unique_ptr<CT_TUList> m_po_List;
};
