// CT_LumivarServer: the command server of the word-processor link.
//
// The word processor's macro asks for one command at a time (Open, Get,
// CopySource, Set, Close, RestoreSource, SetCloseOpenGet, Search,
// ScrollMatch, Resize, MainSegment, SubSegment). The server reads the
// paragraph at the cursor from the clipboard ("Rich Text Format"), finds
// the translation unit at the cursor, looks its source up through the
// match controller, edits the unit and gives the paragraph back: on the
// clipboard, or, when the clipboard cannot carry it (list numbering; a
// field for a macro that runs in another language than English), in the
// transfer file "$xfer.rtf" of the link's private folder. Every command
// answers one integer, the reply the macro reads; docs/word-processor-link.md
// lists the reply digits and every command's refusals.
//
// The clipboard half (LumivarServerClipboard.cpp): which word processor is
// connected and its macro version (b_SetClient), the clipboard context
// prepared for the main TM (v_SetContextTM), reading the unit
// (i_ReadClipboard) and writing the paragraph back (v_WriteClipboard). A
// WordPerfect client is served by the same RTF context as every other
// client; it never gets the transfer file.
//
// The transfer file is written under a temporary name in the private
// folder ("$xfer.rtf.part": a stale one removed, then made anew and
// exclusively with mode 0600, never through a symbolic link) and renamed
// into place; sb_ReadTransferFile reads it without following a symbolic
// link.
//
// Errors: refusals answer their small positive code after a message
// through the error reporter; failures leave the sticky error pending with
// a location and answer 0. The text colours of the context are the
// settings' after every Close, also when the write-back failed.
//
// The term, placeable and concordance commands (LumivarServerTerms.cpp):
// GetTerm hands the macro the term pane's current target, GetPlaceable a
// placeable of the current match, Concordance searches the text the macro
// put on the clipboard, Clear resets the display. Term recognition runs
// after the reply: v_StartTermRecognition and v_CancelTermRecognition post
// the host's term-recognition message (LinkHost.h) when the setting
// TermRecognition is on, and the main window's handler calls
// v_RecognizeTerms or v_ResetTermRecognition; the terminology link's
// result message leads to v_ShowRecognizedTerms. A cancel always advances
// the terminology link's request number, so a late result for an older
// segment is dropped.
//
// The reporter, settings, set, display, terminology link and host are
// borrowed and must outlive the server; the display, the link and the host
// may be null. The server owns its clipboard
// context and the note copy. One thread (the GUI thread).
#pragma once

#include "GUI/Shell/LumivarMatch.h"
#include "Platform/Basis/Strings/String.h"

#include <memory>
#include <string>

class CT_Buffer;
class CT_GlossariaInterface;
class CT_LV_Error;
class CT_LV_LinkHost;
class CT_LV_ServerDisplay;
class CT_LV_Settings;
class CT_RTFClipboardContext;
class CT_RTF_CoarseSegment;
class CT_RTF_Group;
class CT_RTF_Item;
class CT_RTF_Mark;
class CT_RTF_Text;
class CT_TMSet;
class CT_TranslationMemory;

class CT_LumivarServer
{
public:
  // Word-processor numbers (v_GetClientName gives their names).
  enum et_Client : int
  {
    es_NoClient = 0,
    es_WordPerfect6 = 1,
    es_Word6 = 2,
    es_Word7 = 3,
    es_Word8 = 4,
    es_Word9 = 5,
    es_OLE = 6,
    es_Sylvaro = 7,
    es_Pelmora = 8,
  };
  // The client language of a macro that runs in English.
  static constexpr int si_English = 9;
  // The first macro versions accepted.
  static constexpr unsigned sn_FirstWordPerfectVersion = 114;
  static constexpr unsigned sn_FirstVersion = 203;

  // Reply parts (see docs/word-processor-link.md).
  static constexpr int si_NothingPut = -1;
  static constexpr int si_Put = -2;
  static constexpr int si_ExactActive = -3;
  static constexpr int si_ExactInactive = -4;
  static constexpr int si_Entry = -10;
  static constexpr int si_HoldsFootnote = -100;
  static constexpr int si_IsFootnote = -200;
  static constexpr int si_HoldsEndnote = -300;
  static constexpr int si_IsEndnote = -400;
  static constexpr int si_TransferFile = -1000;
  static constexpr int si_NextIsNote = -8;
  static constexpr int si_LastUnit = -9;
  static constexpr int si_MainFuzzy = -10001;
  static constexpr int si_MainExact = -10004;

  // Shading (pattern colours) of the unit written back open.
  static constexpr unsigned sn_ShadeSource = 3;
  static constexpr unsigned sn_ShadeExact = 4;
  static constexpr unsigned sn_ShadeFuzzy = 7;
  static constexpr unsigned sn_ShadeMachine = 16;

  // Client 0, language 0; a new clipboard context with the settings'
  // colours. The controller is bound to the set.
  CT_LumivarServer(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                   CT_LV_ServerDisplay* pco_Display, CT_GlossariaInterface* pco_Terms = nullptr,
                   CT_LV_LinkHost* pco_Host = nullptr);
  ~CT_LumivarServer();
  CT_LumivarServer(const CT_LumivarServer&) = delete;
  CT_LumivarServer& operator=(const CT_LumivarServer&) = delete;

  // ---- the clipboard half
  // Keeps the settings and gives the context their three colours again.
  void v_SetTextColors(CT_LV_Settings* pco_Settings);
  // Prepares the context for the TM (languages, group patterns,
  // segmentation rules); null: no TM.
  void v_SetContextTM(CT_TranslationMemory* pco_TM);
  // Stores client and language (writing LocalizedWordBasic when either
  // changed) and the version; true when the request may run, else message
  // 6058 (WordPerfect) or 6044 (every other client, 0 included).
  bool b_SetClient(unsigned n_Version, int i_Client, int i_Language);
  void v_GetClientName(CT_UString* pco_Name) const;
  int i_GetClient() const { return m_i_Client; }
  int i_GetClientLanguage() const { return m_i_ClientLanguage; }
  unsigned n_GetMacroVersion() const { return m_n_MacroVersion; }
  // Reads the document (from the buffer, else the clipboard) and finds the
  // unit at the cursor: -1 found, 1 nothing to translate, 0 failure.
  int i_ReadClipboard(const CT_Buffer* pcco_Buffer);
  // Writes the current unit's paragraph back; *pb_Transfer tells whether
  // the transfer file was written.
  void v_WriteClipboard(unsigned n_SourceShade, unsigned n_TargetShade, bool* pb_Transfer);
  // Writes items first..last of the text in the same way.
  void v_WriteText(const CT_RTF_Text* pcco_Text, unsigned n_First, unsigned n_Last, bool* pb_Transfer);
  // The clipboard cannot carry the items: list numbering in the text's
  // paragraph, or a field for a macro in another language than English. A
  // WordPerfect client never needs the file.
  bool b_NeedsTransferFile(const CT_RTF_Text* pcco_Text, unsigned n_First, unsigned n_Last) const;
  // Reads the transfer file without following a symbolic link; false with
  // the error pending.
  static bool sb_ReadTransferFile(std::string* po_Bytes);

  // ---- the commands (replies as docs/word-processor-link.md)
  void v_SetTMSet(CT_TMSet* pco_TMSet);
  int i_Open(bool b_Put, const CT_Buffer* pcco_Buffer);
  int i_Get(bool b_Get);
  int i_Set();
  int i_Close(bool b_Save);
  int i_RestoreSource();
  int i_SetCloseOpenGet();
  int i_Search(int i_Argument);
  int i_ScrollMatch(int i_Step);
  int i_Resize(int i_Argument);
  int i_MainSegment();
  int i_SubSegment(unsigned n_Number);

  // ---- term recognition, terms, placeables, concordance, Clear
  // Posts the start message (TermRecognition on).
  void v_StartTermRecognition();
  // Advances the request number; posts the cancel message (TermRecognition
  // on).
  void v_CancelTermRecognition();
  // Nothing for a machine-translation match; else the term pane emptied
  // and the current match's document source tokens sent for recognition.
  void v_RecognizeTerms();
  // Fetches the link's results; new ones are shown.
  void v_ShowRecognizedTerms();
  void v_ResetTermRecognition();
  // GetTerm (step -1, 0, 1): clients 1 to 3 get the target in *pco_Reply
  // (8-bit, the target language's code page); -1, or 0 for WordPerfect
  // with a Russian or Greek target. Other clients get it on the clipboard
  // (CF_UNICODETEXT when the TM's target font covers the language, else
  // CF_TEXT in its code page) and -1. 0 without a display or a target.
  int i_GetTerm(int i_Step, CT_CString* pco_Reply);
  // The term pane's target moved (0 without a display).
  int i_MoveTerm(int i_Step);
  // As i_MoveTerm, giving the target's text; an 8-bit text takes the
  // target language's code page first.
  int i_GetTermText(int i_Step, CT_String* pco_Text);
  // GetPlaceable: the current match's placeable moved by the step's sign
  // (wrapping) and selected in the source pane; with b_Write it goes to
  // the clipboard (-1) or the transfer file (-2) after "\pard\plain\fs20",
  // without a blank inside a group (sv_TakeOutBlank).
  // Without b_Write -1. 0 without a match, without placeables or on an
  // error.
  int i_GetPlaceable(int i_Step, bool b_Write);
  // The blank the match keeps at the end of a placeable group's content
  // (the group last in the text) taken out, so a pasted field holds its
  // result alone; the blank after a tag (InsertBlankAfterTag) goes after
  // the group instead.
  static void sv_TakeOutBlank(CT_RTF_Text* pco_Text);
  // Concordance: the selection on the clipboard ("Rich Text Format") read
  // with a context of its own and its plain text searched; a selection of
  // one item searches nothing. Errors stay pending with a location.
  void v_Concordance();
  // Searches the main (and background) TM; the number of hits, shown in a
  // new concordance window; 0 with message 6007 (no TM), 6001 (no hit) or
  // an error pending.
  int i_SearchConcordance(const CT_UString* pcco_Text);
  // Clear: panes reset, term recognition cancelled, main TM flushed; -1.
  int i_Clear();

  CT_LumivarMatch* pco_GetMatch() { return &m_o_Match; }
  // The open unit's source segment in a copy of its paragraph that the
  // server keeps from the lookup until the unit is closed, for evaluating
  // the match again after the request's clipboard context has gone; null
  // without an open unit.
  const CT_RTF_Mark* pcco_GetSourceCopy() const { return m_pcco_SourceCopy; }
  CT_RTFClipboardContext* pco_GetContext() const { return m_po_Context.get(); }

private:
  // Shared steps.
  int i_OpenUnit(const CT_Buffer* pcco_Buffer);
  // A note moved into the target leaves "fn" or "en" in its source
  // sub-segment; the word processor gives that back as plain text. It is
  // the note's placeholder again (stored and looked up as the note itself
  // is) when the target's sub-segment of the same number holds a note.
  void v_MarkNotePlaceholders();
  int i_WriteBack(unsigned n_SourceShade, unsigned n_TargetShade);
  // The lookup of the open unit and the reply, in its steps: the
  // paragraph's style is one the TM keeps untranslated; the first reply
  // value (shading into *pn_Shade) by the put flag and the hits; a new
  // unit's target filled from the match or the source; an existing unit's
  // target compared with the TM's (its shading answered); the notes' codes
  // added and the notes placed.
  int i_LookUpSegment(bool b_Put, bool b_Write);
  bool b_IsNonXlatableParagraph() const;
  int i_FirstReply(bool b_Put, unsigned* pn_Shade) const;
  void v_FillNewUnit(bool b_Put, bool b_Write, int* pi_Value);
  unsigned n_CompareExistingUnit(int* pi_Value);
  void v_AddNoteCodes(int* pi_Value);
  // The open unit's source in the stored notation, or the content of the
  // note or entry that is the whole source (a copy of which goes to the
  // note copy given).
  void v_UnitSourceText(CT_CString* pco_Text, std::unique_ptr<CT_RTF_Group>* ppo_NoteCopy) const;
  // The open unit becomes the match controller's segment and is searched:
  // -1; 0 after message 6047 (empty source) or with an error pending.
  int i_SearchUnit();
  // The open unit is the one searched last (its source text is the one
  // the match controller holds).
  bool b_IsSearchedUnit() const;
  // Stores the open unit's target under its own source (searching the
  // unit first when it is not the one searched last): -1 stored, else the
  // refusal (1 empty target) or 0.
  int i_StoreTarget();
  int n_GetNoteCode(const CT_RTF_Item* pcco_Item) const;
  void v_AddUsedFontsStyles(const CT_RTF_Text* pcco_Text, int i_First, int i_Last);
  void v_EnableTargetLanguage(bool b_Enable);
  // The context's cursor item removed.
  void v_RemoveCursor();
  // The cursor item before item n of the unit text.
  void v_PlaceCursor(unsigned n);
  // Panes reset, target language enabled, term recognition cancelled,
  // TM flushed: the end of a unit.
  void v_ClearPanes();
  void v_EndUnit();
  // The source copy taken after a new segment, dropped with the segment.
  void v_KeepSourceCopy();
  void v_DropSourceCopy();
  // The items between the segment's positions in the stored notation.
  void v_StoredText(const CT_RTF_CoarseSegment* pcco_Segment, CT_CString* pco_Out) const;
  // The prepared target of the current match: its document TU's target
  // text (null when there is none).
  const CT_RTF_Text* pcco_PreparedTarget() const;
  // The main TM's current target language (primary, sub); false without.
  bool b_TargetLanguage(unsigned* pn_Primary, unsigned* pn_Sub) const;
  void v_PostTermMessage(uintptr_t n_WParam) const;
  // The shading of a unit written with the current match.
  unsigned n_MatchShade(bool b_MachineCounts) const;
  // Notes placed (notes flag) or the footnote style copied.
  void v_PlaceNotes();
  // Exact target or source colour written into the segments' formatting.
  void v_GiveColors();
  // The TM's target agrees with the document's target.
  bool b_TargetAgrees() const;

  CT_LV_Error* m_pco_Error;
  CT_LV_Settings* m_pco_Settings;
  int m_i_Client = es_NoClient;
  int m_i_ClientLanguage = 0;
  unsigned m_n_MacroVersion = 0;
  std::unique_ptr<CT_RTFClipboardContext> m_po_Context;
  CT_TranslationMemory* m_pco_ContextTM = nullptr;

  CT_LumivarMatch m_o_Match;
  CT_TMSet* m_pco_TMSet;
  CT_LV_ServerDisplay* m_pco_Display;
  CT_GlossariaInterface* m_pco_Terms;
  CT_LV_LinkHost* m_pco_Host;
  CT_RTF_CoarseSegment* m_pco_Source = nullptr;  // of the open unit, in the context's text
  CT_RTF_CoarseSegment* m_pco_Target = nullptr;
  CT_RTF_Text* m_pco_UnitText = nullptr;
  CT_CString m_o_SourceText;
  std::unique_ptr<CT_RTF_Group> m_po_NoteCopy;
  std::unique_ptr<CT_RTF_Text> m_po_SourceCopy;
  const CT_RTF_Mark* m_pcco_SourceCopy = nullptr;  // in m_po_SourceCopy
  bool m_b_Notes = false;
};
