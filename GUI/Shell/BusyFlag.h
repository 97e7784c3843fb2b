// CT_LV_BusyFlag: the word-processor link's busy state, held by any number
// of owners at once.
//
// A long word-processor command holds it while it runs, and every batch tool
// dialog holds it from its opening to its destruction; while anyone holds it,
// word-processor requests are refused ("Previous request not yet finished.").
// A count instead of one value, so that a command that pumps messages while a
// dialog opens (or a dialog that closes inside a command) cannot clear the
// other owner's hold: the link is idle again only when the last hold is
// given back.
//
// v_Take adds a hold, v_Give removes one (a give without a hold is ignored,
// so a double release cannot make the count negative); CT_LV_BusyHold takes
// one for a scope. One thread (the GUI thread); nothing fails.
#pragma once

class CT_LV_BusyFlag
{
public:
  void v_Take() { ++m_n_Holds; }
  void v_Give()
  {
    if (m_n_Holds > 0)
      --m_n_Holds;
  }
  bool b_IsBusy() const { return m_n_Holds > 0; }
  unsigned n_GetHolds() const { return m_n_Holds; }

private:
  unsigned m_n_Holds = 0;
};

// One hold for the lifetime of the object; a null flag holds nothing.
class CT_LV_BusyHold
{
public:
  explicit CT_LV_BusyHold(CT_LV_BusyFlag* pco_Flag) : m_pco_Flag(pco_Flag)
  {
    if (m_pco_Flag)
      m_pco_Flag->v_Take();
  }
  ~CT_LV_BusyHold()
  {
    if (m_pco_Flag)
      m_pco_Flag->v_Give();
  }
  CT_LV_BusyHold(const CT_LV_BusyHold&) = delete;
  CT_LV_BusyHold& operator=(const CT_LV_BusyHold&) = delete;

private:
  CT_LV_BusyFlag* m_pco_Flag;
};
