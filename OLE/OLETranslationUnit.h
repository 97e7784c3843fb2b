// CT_LV_OLETranslationUnit: the automation TU object, a view of the match
// controller's current match (no copy: two reads of Source give different
// texts when a lookup ran in between, by the client or by the user).
//
// Members, dispatch ids in table order (1-based). "test" members answer an
// empty text, 0 or FALSE without an error unless a segment was looked up
// and had hits (the match test).
//    1 Term               get/put object a new term object; put accepted
//    2 Source             get BSTR  test; the found TU's source
//    3 Target             get BSTR  test; the prepared target
//    4 Score              get I4    test; match value less penalties
//    5 CreationUser       get BSTR  test; the found TU's creation user
//    6 ChangeUser         get BSTR  test; its change user
//    7 TermCount          get I4    terms recognised last
//    8 ChangeDate         get BSTR  test; "yyyy-MM-dd, HH:mm:ss", "" when
//                                   the TU was never changed
//    9 CreationDate       get BSTR  test
//   10 UsedDate           get BSTR  test
//   11 UsageCounter       get I4    test
//   12 Save               (text)    stores the translation of the segment
//   13 Next               () BOOL   the next hit; FALSE at the last
//   14 Previous           () BOOL   the previous hit
//   15 Placeable          (step) BSTR  the current match's placeable moved
//                                      by the step's sign, as an RTF document
//   16 RichTarget         get BSTR  test; the prepared target as an RTF
//                                   document ("\pard\plain\lang<id>" first)
//   17 MachineTranslation get BOOL  test
//   18 ChangedTarget      get BOOL  test; the document's target differs
//                                   from the TM's exact target
//   19 PlaceableCount     get I4    placeables of the current match, 0
//                                   without one
//   20 GetTextFieldValue  (name) BSTR         raises 50004
//   21 GetAttributeValue  (name, value) BOOL  raises 50004
//
// Save checks the busy flag (6043) and the open main TM (50251) first,
// then writes the characters the target code page lacks as \uN and parses
// the text as RTF (a document or a fragment; it is not escaped, clients may
// pass RTF) into the stored form, which the match controller stores (50300
// without a lookup). CreationUser, ChangeUser, Next, Previous and the two
// 50004 members clear an old pending error first.
//
// The object keeps no pointer: every member asks the component registry for
// the command server's match controller at the call, so a client that
// holds the object past the main frame's cleanup gets empty answers (and
// Next nothing) instead of a controller that is gone. GUI thread only.
#pragma once

#include "Platform/Automation/AutoObject.h"

class CT_LumivarMatch;

class CT_LV_OLETranslationUnit final : public CT_AutoObject
{
public:
  CT_LV_OLETranslationUnit();
  // The command server's match controller now; null without one.
  static CT_LumivarMatch* spco_GetMatch();

private:
  ~CT_LV_OLETranslationUnit() override = default;

  static HRESULT shr_Term(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Text(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Number(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_User(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Date(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Save(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Scroll(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Placeable(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_RichTarget(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Flag(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_NotImplemented(CT_AutoObject& o_Self, st_AutoCall& o_Call);

  // The match test (see above).
  static bool sb_HasMatch();

  static const st_Member sao_Members[];
};
