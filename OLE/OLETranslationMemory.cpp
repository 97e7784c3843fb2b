/*
 * Maps the rows of one member table to static handlers that work on the program's shared server,
 * settings and TM set. A handler typically runs its checks, lets QLX_OLE_RAISE turn an error they
 * left into an exception, does the work, and raises again before it stores a result. Open departs
 * from this, because the main window may already have shown and held the error, which the macro
 * passes over. The object's own state is the client kind, which Search and the segment members
 * read.
 */
#include "OLE/OLETranslationMemory.h"

#include "OLE/OLEApplication.h"
#include "OLE/OLEError.h"
#include "OLE/OLEText.h"
#include "OLE/OLETranslationUnit.h"

#include "Dialogs/JobFile.h"
#include "Dialogs/ToolsAnalyze.h"
#include "Dialogs/ToolsCleanup.h"
#include "Dialogs/ToolsTrademark.h"
#include "Dialogs/ToolsTranslate.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string_view>

namespace
{
constexpr VARTYPE san_Text[] = {VT_BSTR};
// The two VARIANT arguments may be left out; b_OptionalText checks their type when Open runs.
constexpr VARTYPE san_Open[] = {VT_BSTR, VT_BSTR, VT_VARIANT | CT_AutoObject::sn_Optional,
                                VT_VARIANT | CT_AutoObject::sn_Optional};
constexpr VARTYPE san_FindSegment[] = {VT_BSTR, VT_I4, VT_I4 | VT_BYREF, VT_I4 | VT_BYREF};
constexpr VARTYPE san_ResizeSegment[] = {VT_BSTR, VT_I4, VT_I4};

// The macro version the lookup presents; every automation client passes it.
constexpr unsigned sn_MacroVersion = 203;
// An open that failed without an error of its own (a question cancelled):
// no TM is open.
constexpr uint32_t sn_CodeNotOpened = 50251;

// These ids are the 1-based rows of sao_Members, and shared handlers branch on them. A row
// inserted in the middle would shift the ids below it and send calls to the wrong branch.
enum : DISPID
{
  es_SourceLanguage = 4,
  es_AnalyzeFiles = 6,
  es_CleanupFiles = 7,
  es_TranslateFiles = 12,
  es_FindSegment = 13,
  es_SourceDefaultFont = 14,
  es_TrademarkCheckFiles = 19,
};

// The cast holds because the handlers are private and reached through the table that this class's
// constructor passes on.
int i_Kind(CT_AutoObject& o_Self)
{
  return static_cast<CT_LV_OLETranslationMemory&>(o_Self).i_GetClientKind();
}

// An optional VARIANT argument of Open: text, or left out. Anything else
// sets 50250.
bool b_OptionalText(const CT_Variant& rco_Arg, bool* pb_Given, CT_UString* pco_Text)
{
  *pb_Given = false;
  // The flag is already false here, so a missing argument succeeds as "not given" and Open then
  // passes null for it.
  if (rco_Arg.b_IsMissing())
    return true;
  if (rco_Arg.n_Type() != VT_BSTR)
  {
    sv_RaiseAppError(50250);
    QLX_ADD_LOCATION();
    return false;
  }
  *pb_Given = true;
  pco_Text->v_Set(rco_Arg.qcu_Text().data(), rco_Arg.qcu_Text().size());
  return true;
}
}  // namespace

// The rows that raise 50004 hold their place in the numbering: without Reorganize and Export,
// TrademarkCheckFiles would move from 19 to 17.
const CT_AutoObject::st_Member CT_LV_OLETranslationMemory::sao_Members[] = {
  {"TranslationUnit", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, VT_DISPATCH, shr_TranslationUnit},
  {"HitCount", DISPATCH_PROPERTYGET, {}, VT_I4, shr_HitCount},
  {"Filename", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Filename},
  {"SourceLanguage", DISPATCH_PROPERTYGET, {}, VT_I4, shr_Language},
  {"TargetLanguage", DISPATCH_PROPERTYGET, {}, VT_I4, shr_Language},
  {"AnalyzeFiles", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_BatchTool},
  {"CleanupFiles", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_BatchTool},
  {"Close", DISPATCH_METHOD, {}, VT_EMPTY, shr_Close},
  {"Concordance", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_Concordance},
  {"Open", DISPATCH_METHOD, san_Open, VT_EMPTY, shr_Open},
  {"Search", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_Search},
  {"TranslateFiles", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_BatchTool},
  {"FindSegment", DISPATCH_METHOD, san_FindSegment, VT_BOOL, shr_Segment},
  {"SourceDefaultFont", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_DefaultFont},
  {"TargetDefaultFont", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_DefaultFont},
  {"ResizeSegment", DISPATCH_METHOD, san_ResizeSegment, VT_I4, shr_Segment},
  {"Reorganize", DISPATCH_METHOD, {}, VT_EMPTY, shr_NotImplemented},
  {"Export", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_NotImplemented},
  {"TrademarkCheckFiles", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_BatchTool},
  {"Import", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_NotImplemented},
};

CT_LV_OLETranslationMemory::CT_LV_OLETranslationMemory(int i_ClientKind)
  : CT_AutoObject(sao_Members), m_i_ClientKind(i_ClientKind)
{
}

HRESULT CT_LV_OLETranslationMemory::shr_TranslationUnit(CT_AutoObject&, st_AutoCall& o_Call)
{
  // A put succeeds and changes nothing; a later get still makes a new object.
  if (o_Call.n_Kind == DISPATCH_PROPERTYPUT)
    return S_OK;
  auto* pco_TU = new CT_LV_OLETranslationUnit();
  o_Call.o_Result = CT_Variant::so_Dispatch(pco_TU);
  // Gives up the reference that came with new. It must follow the line that stores the object in
  // the result, or the object could be deleted before the client gets it.
  pco_TU->n_Release();
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_HitCount(CT_AutoObject&, st_AutoCall& o_Call)
{
  // The return value is not needed: a failed guard leaves its error pending, and the next line
  // ends the call with it.
  sb_Guard();
  QLX_OLE_RAISE(o_Call);
  CT_LumivarServer* pco_Server = spco_GetServer();
  o_Call.o_Result = CT_Variant::so_I4(
    pco_Server != nullptr ? static_cast<int32_t>(pco_Server->pco_GetMatch()->pcco_GetHits()->n_GetHits()) : 0);
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_Filename(CT_AutoObject&, st_AutoCall& o_Call)
{
  // Asks the set itself and not spco_GetOpenMainTM, which would give null for a main TM that is
  // not open.
  const CT_TMSet* pcco_Set = CT_LV_Globals::spco_GetGlobals()->pco_GetTMSet();
  const CT_TranslationMemory* pcco_TM = pcco_Set != nullptr ? pcco_Set->pco_GetMainTM() : nullptr;
  const CT_WinFile* pcco_File = pcco_TM != nullptr ? pcco_TM->pcco_GetFile() : nullptr;
  o_Call.o_Result =
    CT_Variant::so_Text(pcco_File != nullptr ? std::u16string(pcco_File->o_GetPath().o_GetText()) : std::u16string());
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_Language(CT_AutoObject&, st_AutoCall& o_Call)
{
  const CT_TranslationMemory* pcco_TM = spco_GetOpenMainTM();
  // There is no guard here: without an open main TM the client gets 0, not an exception. The null
  // test on pcso below covers a missing TM and a missing target language alike.
  const st_TMLanguage* pcso = pcco_TM == nullptr                 ? nullptr
                              : o_Call.n_Id == es_SourceLanguage ? &pcco_TM->pcso_GetSetup()->so_Source
                                                                 : pcco_TM->pcso_GetCurrentTarget();
  o_Call.o_Result = CT_Variant::so_I4(pcso != nullptr ? static_cast<int32_t>(sn_LanguageIdOf(*pcso)) : 0);
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_DefaultFont(CT_AutoObject&, st_AutoCall& o_Call)
{
  const CT_TranslationMemory* pcco_TM = spco_GetOpenMainTM();
  const st_TMLanguage* pcso = pcco_TM == nullptr                    ? nullptr
                              : o_Call.n_Id == es_SourceDefaultFont ? &pcco_TM->pcso_GetSetup()->so_Source
                                                                    : pcco_TM->pcso_GetCurrentTarget();
  std::u16string o_Font;
  if (pcso != nullptr)
  {
    // The view spans the whole array, so a name that fills it without a terminator is read to the
    // array's end and no further: find then gives npos and substr keeps everything.
    const std::u16string_view o_Field(pcso->au_Font, std::size(pcso->au_Font));
    o_Font = o_Field.substr(0, o_Field.find(u'\0'));
  }
  o_Call.o_Result = CT_Variant::so_Text(std::move(o_Font));
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_BatchTool(CT_AutoObject&, st_AutoCall& o_Call)
{
  // The guard is skipped while a tool runs, so the client gets 6043. Either check leaves its error
  // pending for the raise below.
  if (!sb_IsBusy())
    sb_Guard();
  QLX_OLE_RAISE(o_Call);
  const et_LV_BatchTool eo_Tool = o_Call.n_Id == es_AnalyzeFiles     ? et_LV_BatchTool::es_Analyze
                                  : o_Call.n_Id == es_CleanupFiles   ? et_LV_BatchTool::es_Cleanup
                                  : o_Call.n_Id == es_TranslateFiles ? et_LV_BatchTool::es_Translate
                                                                     : et_LV_BatchTool::es_TrademarkCheck;
  const CT_JobFile o_JobFile(o_Call.v_Args[0].qcu_Text());
  // A runner set by the frame takes precedence over the dialogs below. The array is indexed by the
  // enum's value, so its order must follow et_LV_BatchTool.
  const auto& pf_Run = CT_LV_OLEApplication::sro_GetFrame().apf_RunTool[static_cast<unsigned>(eo_Tool)];
  if (pf_Run)
    pf_Run(o_JobFile);
  else
  {
    // The dialog runs the job by itself and ends; the client's call waits.
    CT_LV_Globals* pco = CT_LV_Globals::spco_GetGlobals();
    const HINSTANCE h = pco->h_GetInstanceHandle();
    const HWND h_Parent = pco->h_GetMainWindow();
    // The dialogs get the address of o_JobFile, which lives in this call; it must outlast
    // b_Dialog.
    switch (eo_Tool)
    {
    case et_LV_BatchTool::es_Analyze:
      CT_DialogAnalyze(h, h_Parent, pco->pco_GetError(), pco->pco_GetTMSet(), &o_JobFile).b_Dialog();
      break;
    case et_LV_BatchTool::es_Cleanup:
      CT_DialogCleanup(h, h_Parent, pco->pco_GetError(), pco->pco_GetTMSet(), &o_JobFile).b_Dialog();
      break;
    case et_LV_BatchTool::es_Translate:
      CT_DialogTranslate(h, h_Parent, pco->pco_GetError(), pco->pco_GetTMSet(), pco->pco_GetGlossaria(), &o_JobFile)
        .b_Dialog();
      break;
    case et_LV_BatchTool::es_TrademarkCheck:
      CT_DialogTrademarkCheck(h, h_Parent, pco->pco_GetError(), pco->pco_GetTMSet(), pco->pco_GetGlossaria(),
                              &o_JobFile)
        .b_Dialog();
      break;
    }
  }
  // Reports what the runner or dialog left pending. An error that is already held does not count
  // here, so the call then returns S_OK.
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_Close(CT_AutoObject&, st_AutoCall& o_Call)
{
  // The close command is reached only when both checks pass; otherwise the raise below reports the
  // one that failed.
  if (!sb_IsBusy() && sb_Guard())
    if (const auto& pf_Close = CT_LV_OLEApplication::sro_GetFrame().pf_CloseTM)
      pf_Close();
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_Concordance(CT_AutoObject&, st_AutoCall& o_Call)
{
  // sb_IsBusy is not asked, so a client can search the concordance while a batch tool runs.
  if (sb_Guard())
    if (CT_LumivarServer* pco_Server = spco_GetServer())
    {
      const CT_UString o_Text(o_Call.v_Args[0].qcu_Text());
      pco_Server->i_SearchConcordance(&o_Text);
    }
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_Open(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  CT_UString o_Password, o_Mode;
  bool b_Password = false, b_Mode = false;
  // The checks stop at the first failure, so a busy program or a wrongly typed argument leaves the
  // user ID and the open TM as they were.
  if (!sb_IsBusy() && b_OptionalText(o_Call.v_Args[2], &b_Password, &o_Password) &&
      b_OptionalText(o_Call.v_Args[3], &b_Mode, &o_Mode))
  {
    // The upper-cased user ID is in the settings before pf_Open runs, and it stays there when the
    // open fails.
    if (CT_LV_Settings* pco_Settings = CT_LV_Globals::spco_GetGlobals()->pco_GetSettings())
    {
      CT_UString o_User(o_Call.v_Args[1].qcu_Text());
      CT_CharMappings::sv_ToUpper(&o_User);
      pco_Settings->v_SetUserID(o_User);
    }
    const CT_UString o_Path(o_Call.v_Args[0].qcu_Text());
    if (const auto& pf_Open = CT_LV_OLEApplication::sro_GetFrame().pf_OpenTM)
    {
      // An error held from an earlier call was answered then; one held
      // after this open is the open's own.
      if (ro_Errors.b_IsHoldError())
        ro_Errors.v_ClearError();
      // A failed open ends in one of three ways. A pending error skips this block and is raised at
      // the end of the method. A held error is raised here as it stands. With neither, 50251 is
      // set first.
      if (!pf_Open(&o_Path, b_Password ? &o_Password : nullptr, b_Mode ? &o_Mode : nullptr) && !ro_Errors.b_IsPending())
      {
        // The frame has shown the failure to the person at the window and
        // held its error (or the person cancelled a question): the client
        // learns of it too, with no TM open.
        if (!ro_Errors.b_IsHoldError())
          ro_Errors.v_SetError(sn_CodeNotOpened, u"The translation memory %s was not opened.", o_Path.qcuz_GetString());
        // QLX_OLE_RAISE passes over a held error and would let the call return S_OK, so the
        // exception is recorded directly.
        QLX_ADD_LOCATION();
        v_RaiseAutomationError(o_Call);
        return DISP_E_EXCEPTION;
      }
    }
  }
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_Search(CT_AutoObject& o_Self, st_AutoCall& o_Call)
{
  CT_LumivarServer* pco_Server = spco_GetServer();
  if (!sb_IsBusy() && sb_Guard() && pco_Server != nullptr)
  {
    // The client's kind is given to the server before the lookup starts.
    pco_Server->b_SetClient(sn_MacroVersion, i_Kind(o_Self), 0);
    const CT_TranslationMemory* pcco_TM = spco_GetOpenMainTM();
    const std::u16string& ro_Text = o_Call.v_Args[0].qcu_Text();
    // The main TM is used without a null test because sb_Guard has just passed.
    const uint32_t n_CodePage = sn_CodePageOf(pcco_TM->pcso_GetSetup()->so_Source);
    CT_CString o_Rtf;
    // Just the start of the text decides, and the comparison is exact: a leading blank makes it
    // plain text.
    if (ro_Text.starts_with(u"{\\rtf1"))
      o_Rtf = so_ToRtfBytes(ro_Text, n_CodePage, false);
    else
    {
      // The wrapper is added outside the escaping, so its own braces stay RTF: the text a {b}
      // becomes {\rtf1 a \{b\}}.
      o_Rtf = CT_CString(std::string_view("{\\rtf1 "), n_CodePage);
      o_Rtf.v_Append(so_ToRtfBytes(ro_Text, n_CodePage, true).o_GetText());
      o_Rtf.v_Append('}');
    }
    // o_Rtf is declared outside the branches, so its bytes last until i_Open has returned.
    const CT_Buffer o_Document(o_Rtf.o_GetText().data(), static_cast<unsigned>(o_Rtf.vn_GetLength()));
    pco_Server->i_Open(false, &o_Document);
    QLX_OLE_RAISE(o_Call);
    // Reached only when the lookup left no pending error; a failed one starts no term recognition.
    pco_Server->v_StartTermRecognition();
    return S_OK;
  }
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_Segment(CT_AutoObject& o_Self, st_AutoCall& o_Call)
{
  const bool b_Find = o_Call.n_Id == es_FindSegment;
  const int i_Client = i_Kind(o_Self);
  // This comes before the guard, so other clients get FALSE or 0 even without an open TM, and no
  // exception.
  if (i_Client != CT_LV_OLEApplication::si_ClientSylvaro && i_Client != CT_LV_OLEApplication::si_ClientPelmora)
  {
    o_Call.o_Result = b_Find ? CT_Variant::so_Bool(false) : CT_Variant::so_I4(0);
    return S_OK;
  }
  sb_Guard();
  QLX_OLE_RAISE(o_Call);
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  CT_LumivarServer* pco_Server = pco_Globals->pco_GetServer();
  // This changes the program's shared setting and does not put it back, so it outlasts the call.
  // ResizeSegment leaves it alone.
  if (b_Find && i_Client == CT_LV_OLEApplication::si_ClientSylvaro && pco_Globals->pco_GetSettings() != nullptr)
    pco_Globals->pco_GetSettings()->i_InsertBlankAfterTag = 0;
  const st_TMLanguage& rcso_Source = spco_GetOpenMainTM()->pcso_GetSetup()->so_Source;
  // The text counts as RTF here, so backslashes and braces pass unescaped, unlike plain text given
  // to Search.
  const CT_CString o_Rtf = so_ToRtfBytes(o_Call.v_Args[0].qcu_Text(), sn_CodePageOf(rcso_Source), false);
  // A negative offset is raised to 0 first; the cast alone would turn -1 into 4294967295.
  const unsigned n_Offset = static_cast<unsigned>(std::max(o_Call.v_Args[1].n_I4(), 0));
  // Null without a server or a context, and handed to CT_TextActors like that.
  const CT_RTF_Segmentator* pcco_Segmentator = pco_Server != nullptr && pco_Server->pco_GetContext() != nullptr
                                                 ? pco_Server->pco_GetContext()->pco_GetSegmentator()
                                                 : nullptr;
  const unsigned n_Language = sn_LanguageIdOf(rcso_Source);
  if (b_Find)
  {
    unsigned n_Start = 0, n_End = 0;
    const int b_Found = CT_TextActors::sb_Segment(&o_Rtf, n_Offset, pcco_Segmentator, n_Language, &n_Start, &n_End);
    // Raised before the by-reference arguments are written, so after an error the client's start
    // and end keep their values. They also keep them when no segment is found.
    QLX_OLE_RAISE(o_Call);
    if (b_Found != 0)
    {
      *o_Call.v_Args[2].po_Target() = CT_Variant::so_I4(static_cast<int32_t>(n_Start));
      *o_Call.v_Args[3].po_Target() = CT_Variant::so_I4(static_cast<int32_t>(n_End));
    }
    o_Call.o_Result = CT_Variant::so_Bool(b_Found != 0);
    return S_OK;
  }
  // The direction is the client's third argument but the first one here.
  const unsigned n_End =
    CT_TextActors::sn_ResizeSegment(o_Call.v_Args[2].n_I4(), &o_Rtf, n_Offset, pcco_Segmentator, n_Language);
  QLX_OLE_RAISE(o_Call);
  o_Call.o_Result = CT_Variant::so_I4(static_cast<int32_t>(n_End));
  return S_OK;
}

HRESULT CT_LV_OLETranslationMemory::shr_NotImplemented(CT_AutoObject&, st_AutoCall& o_Call)
{
  // The error takes the usual pending road, so the client gets an exception and not a silent
  // success.
  sv_RaiseAppError(50004);
  QLX_ADD_LOCATION();
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}
