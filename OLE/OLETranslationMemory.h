// CT_LV_OLETranslationMemory: the automation TM object. It opens and closes
// the main TM, looks segments up, searches concordances, cuts text into
// sentences for the maker's own clients and runs the batch tools from job
// files. It keeps only its client kind; every member works on the
// program's command server, match controller, set of open TMs and settings
// (CT_LV_Globals), which the interactive user shares.
//
// Members, dispatch ids in table order (1-based):
//    1 TranslationUnit     get/put object a new TU object; put accepted
//    2 HitCount            get I4   guard; hits of the last lookup
//    3 Filename            get BSTR the main TM's path (open or not), else ""
//    4 SourceLanguage      get I4   the main TM's source language id, 0
//                                   without an open main TM
//    5 TargetLanguage      get I4   as 4, the current target language
//    6 AnalyzeFiles        (job file)        the Analyse dialog on the job
//    7 CleanupFiles        (job file)        the Clean up dialog
//    8 Close               ()                the Close TM command
//    9 Concordance         (text)            a concordance search
//   10 Open                (path, user, [password], [mode])
//   11 Search              (text)            a lookup of the plain text
//   12 TranslateFiles      (job file)        the Translate dialog
//   13 FindSegment         (text, offset, byref start, byref end) BOOL
//   14 SourceDefaultFont   get BSTR ("" without an open main TM)
//   15 TargetDefaultFont   get BSTR
//   16 ResizeSegment       (text, offset, direction) I4
//   17 Reorganize          ()                raises 50004
//   18 Export              (text)            raises 50004
//   19 TrademarkCheckFiles (job file)        the Trademark check dialog
//   20 Import              (text)            raises 50004
//
// Errors reach the client as automation exceptions (OLEError.h): 50251
// without an open main TM (the guard), 50250 for an optional Open argument
// of the wrong type, 6043 for Open, Close, Search and the batch tools while
// a batch tool runs, and whatever the called step leaves pending. An Open
// that fails raises the error the main window showed the person (it holds
// it), or 50251 naming the path when a question was cancelled: a client
// is never told a TM opened that did not.
//
// Search takes plain text: "\", "{" and "}" are escaped and characters the
// source code page lacks written as \uN before it is wrapped as the RTF
// fragment "{\rtf1 ...}"; a text that starts with "{\rtf1" is RTF already
// and passed unchanged. FindSegment and ResizeSegment answer FALSE and 0 at
// once (writing nothing) unless the client registered as kind 7 or 8.
//
// GUI thread only. The object is deleted at its last release.
#pragma once

#include "Platform/Automation/AutoObject.h"

class CT_LV_OLETranslationMemory final : public CT_AutoObject
{
public:
  explicit CT_LV_OLETranslationMemory(int i_ClientKind);
  int i_GetClientKind() const { return m_i_ClientKind; }

private:
  ~CT_LV_OLETranslationMemory() override = default;

  static HRESULT shr_TranslationUnit(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_HitCount(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Filename(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Language(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_BatchTool(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Close(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Concordance(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Open(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Search(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Segment(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_DefaultFont(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_NotImplemented(CT_AutoObject& o_Self, st_AutoCall& o_Call);

  static const st_Member sao_Members[];

  int m_i_ClientKind;
};
