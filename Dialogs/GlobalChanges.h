// CT_DialogGlobalChanges: edits the change record of the maintenance
// dialog (template "GlobalChanges"): the new system-field values (0 leave,
// a usage count of -1 sets 0), new users, text-field and attribute values
// to merge (1062) or put in place (1063), and a find and replacement text
// for the source (1217, 1220) and the target (1218, 1219), each in the
// TM's display font of its language, with match case (1222) and whole
// words only (1221).
//
// An empty usage count leaves the TUs' counts as they are; a typed 0 sets
// them to 0 (kept as -1).
//
// The record is a TU record of the TM used as a description of a change:
// a segment holds "find LF replacement", header field 2048 the options
// (1 overwrite, 2 match case, 4 whole words). A segment is stored only
// when its find text is not empty, so an OK with nothing to find leaves no
// segment and the change counts as defined only for what was entered.
//
// OK refuses a user name that is not in the TM's user list (4195, the name
// selected) before anything is stored; Cancel leaves the record as it was.
// Result of b_Dialog: 1 when the record was stored, 0 after Cancel. The TM
// and the record are borrowed. GUI thread only.
#pragma once

#include "Dialogs/EditTUFields.h"
#include "Dialogs/SegmentFont.h"

class CT_DialogGlobalChanges : public CT_DialogEditTUFields
{
public:
  static constexpr unsigned sn_Help = 1005, sn_HelpContext = 3014;
  static constexpr unsigned sn_Merge = 1062, sn_Overwrite = 1063, sn_SourceFind = 1217, sn_SourceReplace = 1220,
                            sn_TargetFind = 1218, sn_TargetReplace = 1219, sn_MatchCase = 1222, sn_WholeWords = 1221;
  static constexpr unsigned sn_MaxSegmentText = 4095;

  CT_DialogGlobalChanges(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM, CT_TURecord* pco_Changes);

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

private:
  bool b_Store();
  // Shows "find LF replacement" of the side in the two fields.
  void v_ShowSide(bool b_Source, unsigned n_Find, unsigned n_Replace);
  // Stores the two fields as the side's "find LF replacement" (nothing to
  // find: no segment).
  void v_StoreSide(bool b_Source, unsigned n_Find, unsigned n_Replace);
  unsigned n_CodePage(bool b_Source) const;

  CT_TURecord* m_pco_Changes;
  CT_HiredFont m_po_SourceFont, m_po_TargetFont;  // on the find and replacement fields (SegmentFont.h)
};
