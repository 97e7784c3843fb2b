// CT_TMSet: the translation memories the program has open.
//
// The main TM is the one every lookup, store, import, export and
// maintenance works on; further TMs are kept in a list; the background TM
// is the concordance search's, made over its file set but opened only by
// the concordance search when it needs it. Two TU filters live here so that
// the export and the maintenance work find them again between calls (the
// main frame empties the export filter when the main TM is closed).
//
// Ownership: the set is the only owner of every TM it holds and deletes a
// TM exactly when it leaves the set (deleting a TM closes it). The main
// frame makes one set at start-up and deletes it at shut-down; the command
// server, the match controller, the batch jobs and the dialogs borrow it.
//
// Nothing here reports errors: deleting never fails, and a background TM is
// only constructed. One thread (the GUI thread).
#pragma once

#include "TranslationMemory/TUFilter.h"

#include <memory>
#include <vector>

class CT_String;
class CT_TranslationMemory;

class CT_TMSet
{
public:
  // A main TM whose fuzzy index has more rows than this is "large": a
  // lookup in it may take long enough to tell the user it is running.
  static constexpr unsigned sn_LargeRows = 1000;

  CT_TMSet();
  // v_DeleteAll.
  ~CT_TMSet();
  CT_TMSet(const CT_TMSet&) = delete;
  CT_TMSet& operator=(const CT_TMSet&) = delete;

  // Deletes the main TM, then the further TMs from the last to the first,
  // then the background TM; afterwards the set holds none.
  void v_DeleteAll();

  // Deletes the current main TM and takes the given one (null: none).
  void v_SetMainTM(CT_TranslationMemory* pco_TM);
  CT_TranslationMemory* pco_GetMainTM() const { return m_pco_Main.get(); }

  // Appends a further TM, which the set then owns.
  void v_AddTM(CT_TranslationMemory* pco_TM);
  unsigned n_GetTMCount() const { return static_cast<unsigned>(m_apo_Further.size()); }
  // The further TM at the 1-based position; null outside 1..count.
  CT_TranslationMemory* pco_GetTMAt(unsigned n) const;

  // Deletes the current background TM; for a non-empty file name makes a
  // new one bound to that file set and user, not opened. A null or empty
  // name leaves none.
  void v_SetBackgroundTM(const CT_String* pcco_File, const CT_String* pcco_User);
  CT_TranslationMemory* pco_GetBackgroundTM() const { return m_pco_Background.get(); }

  // True when there is an open main TM whose fuzzy index has more than
  // sn_LargeRows rows; false without one (and never an error).
  bool b_IsMainTMLarge() const;
  // True when there is a main TM and it is open (at any access level).
  bool b_IsMainTMOpen() const;

  CT_TUFilter* pco_GetExportFilter() { return &m_o_ExportFilter; }
  CT_TUFilter* pco_GetMaintenanceFilter() { return &m_o_MaintenanceFilter; }

private:
  std::unique_ptr<CT_TranslationMemory> m_pco_Main;
  std::vector<std::unique_ptr<CT_TranslationMemory>> m_apo_Further;
  std::unique_ptr<CT_TranslationMemory> m_pco_Background;
  CT_TUFilter m_o_ExportFilter;
  CT_TUFilter m_o_MaintenanceFilter;
};
