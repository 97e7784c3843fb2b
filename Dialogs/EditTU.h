// CT_DialogEditTU: edits one TU of the open TM (its source and target as
// stored, in the TM's RTF subset, its system fields, text fields and
// attribute values) and stores the result back (template "EditTU").
//
// Segment text: the stored bytes are shown decoded in the code page of the
// segment's language (932 for Japanese, 1251 for Russian), in the TM's
// display font of that language (CT_TranslationMemory::pco_HireFont); a
// Chinese, Japanese or Korean segment first has its hex escapes turned
// back into bytes. Saving encodes with the same page; a character the page cannot
// hold is written \uN? (the stored-segment writer's rule), and conflicting
// double-byte characters are escaped again. The edits take the whole
// stored text, however long; a segment is compared and saved whole, so a
// TU saved after a field edit keeps its segments byte for byte.
//
// Saving (b_Save) works on a copy of the TU; the caller's record takes the
// new bytes only once the TM holds them. Nothing changed: no lock, no
// write. Otherwise, under the TM's write lock (with both indexes when the
// source changed), the TU is read again and compared with the bytes the
// dialog was opened on; a TU gone or changed meanwhile gives 6026 and
// nothing is stored. A changed source is a new key: the new TU is added
// first and the old one deleted after; when the delete fails the new one
// is removed again, so the TM holds either the old TU or the new one.
// Only system fields changed: the header alone is rewritten.
//
// Messages: 6027 unbalanced braces (the brace selected), 4195 a user name
// the TM does not know (the name selected), 6026 as above; TM errors are
// shown without a time limit, among them a failed read or write of the TM's
// user list that a user field needs (nothing is stored then). The dialog
// stays open after each.
//
// Read-only: without exclusive access the system fields are disabled; a
// TU the user may not change opens with Save and the editable fields
// disabled. GUI thread only.
#pragma once

#include "Dialogs/EditTUFields.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Dialogs/SegmentFont.h"

#include <string>
#include <string_view>

class CT_TURecord;

class CT_DialogEditTU : public CT_DialogEditTUFields
{
public:
  static constexpr unsigned sn_Source = 1006, sn_Target = 1007, sn_SourceLabel = 1090, sn_TargetLabel = 1091,
                            sn_Help = 1005, sn_StyleSheet = 2003, sn_FontTable = 2004;
  static constexpr unsigned sn_HelpContext = 3012;
  static constexpr unsigned sn_ChangedMeanwhileMessage = 6026, sn_BracesMessage = 6027;

  // The TU is borrowed and changed by a successful save; the user name is
  // the one the TM was opened under.
  CT_DialogEditTU(HINSTANCE h_Instance, HWND h_Parent, CT_TURecord* pco_TU, const CT_String* pcco_CurrentUser);
  ~CT_DialogEditTU() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // Checks and stores; true when the TU was stored or nothing had to be.
  bool b_Save();

  // The byte position of the first unbalanced brace of stored text, or -1.
  // Backslashes escape the next byte; lead bytes of the code page (0: none)
  // take their trail byte with them.
  static int si_FindUnmatchedBrace(std::string_view o_Text, unsigned n_CodePage);
  // Stored bytes as the edit shows them, and back (see above).
  static std::u16string so_Decode(std::string_view o_Bytes, unsigned n_CodePage, bool b_DBCS);
  static std::string so_Encode(std::u16string_view o_Text, unsigned n_CodePage, bool b_DBCS);
  // The ANSI code page of a language.
  static unsigned sn_CodePage(unsigned n_Primary, unsigned n_Sub);

private:
  // The edit's text as stored bytes; false with 6027 shown on a brace.
  bool b_ReadSegment(unsigned n_Id, unsigned n_CodePage, bool b_DBCS, std::string* po_Out);
  // Stores the changed copy under the lock; false with the message shown.
  bool b_Store(CT_TURecord* pco_New, bool b_SourceChanged, bool b_ContentChanged);
  void v_ShowPendingError();

  CT_TURecord* m_pco_TU;
  CT_TranslationMemory* m_pco_TM;
  const CT_String* m_pcco_CurrentUser;
  CT_Buffer m_o_Opened;  // the bytes the dialog was opened on
  unsigned m_n_SourcePage = 0, m_n_TargetPage = 0;
  bool m_b_SourceDBCS = false, m_b_TargetDBCS = false;
  CT_HiredFont m_po_SourceFont, m_po_TargetFont;  // on 1006 and 1007 (SegmentFont.h)
};
