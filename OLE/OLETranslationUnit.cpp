/*
 * Answers the calls of an automation client that reads or edits the translation unit of the latest
 * lookup. Names resolve through one member table, and its static handlers, several of them shared,
 * tell members apart by dispatch id. Handlers fetch the match controller anew and put their answer
 * into the call record. Plain reads fall back to an empty text, 0 or FALSE when the match test
 * fails, while the members that can fail hand a pending error to the client. Two members build
 * small RTF documents, so they share the helpers that open and close one.
 */
#include "OLE/OLETranslationUnit.h"

#include "OLE/OLEError.h"
#include "OLE/OLEText.h"
#include "OLE/OLETerm.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarMatch.h"
#include "GUI/Shell/LumivarServer.h"

#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Write/Emit.h"
#include "Foundation/Text/RTF/Write/EmitFile.h"
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <memory>
#include <string>

namespace
{
// Dispatch ids that the shared handlers compare against. They must equal the 1-based row numbers
// of sao_Members: Score is the fourth row, so es_Score is 4. Ids left out here, such as 6
// (ChangeUser), 10 (UsedDate), 14 (Previous) and 18 (ChangedTarget), are handled by the else
// branch of their handler.
enum : DISPID
{
  es_Source = 2,
  es_Target = 3,
  es_Score = 4,
  es_CreationUser = 5,
  es_TermCount = 7,
  es_ChangeDate = 8,
  es_CreationDate = 9,
  es_UsageCounter = 11,
  es_Next = 13,
  es_MachineTranslation = 17,
  es_PlaceableCount = 19,
};

// System-field codes of the TU header.
constexpr unsigned sn_FieldCreated = 1, sn_FieldChanged = 2, sn_FieldUsed = 4, sn_FieldUsage = 8, sn_FieldCreator = 16,
                   sn_FieldChanger = 32;

// Parameter lists for the rows of sao_Members. Save and GetTextFieldValue share san_Text,
// Placeable takes san_Step and GetAttributeValue san_TwoTexts.
constexpr VARTYPE san_Text[] = {VT_BSTR};
constexpr VARTYPE san_Step[] = {VT_I4};
constexpr VARTYPE san_TwoTexts[] = {VT_BSTR, VT_BSTR};

// The two TU records of the controller's main match: the TU read from the
// TM and the document segment with its prepared target.
const CT_TURecord* pcco_Found(const CT_LumivarMatch* pcco_Match)
{
  // Null without a main match. sb_HasMatch tests this result, so handlers may dereference it once
  // that test has passed.
  const CT_TUMatch* pcco = pcco_Match->pco_GetMainMatch();
  return pcco != nullptr ? pcco->pco_GetFound() : nullptr;
}
const CT_TURecord* pcco_Document(const CT_LumivarMatch* pcco_Match)
{
  const CT_TUMatch* pcco = pcco_Match->pco_GetMainMatch();
  return pcco != nullptr ? pcco->pco_GetDocument() : nullptr;
}

std::u16string o_Widen(std::string_view o_Ascii)
{
  // Copies each byte into one UTF-16 unit without applying a code page, so the input has to be
  // pure ASCII. RTF suits this as long as other characters are written as escapes.
  return std::u16string(o_Ascii.begin(), o_Ascii.end());
}

// "{\rtf1\ansi" and the fonts and character styles of the TM that the text
// uses: the font table and the style sheet (plain RTF form), each left out
// when b_SkipEmpty and it has no entry.
void v_EmitHeader(CT_Output& ro_Out, const CT_RTF_Text* pcco_Text, bool b_SkipEmpty)
{
  // Leaves the group open on purpose: the caller appends its content and must then call v_Close,
  // or the braces do not balance.
  static constexpr std::string_view so_Open = "{\\rtf1\\ansi";
  ro_Out.vv_Append(so_Open.data(), so_Open.size());
  CT_RTF_FontTable o_Fonts;
  CT_RTF_StyleSheet o_Styles;
  // Without an open TM or its header both tables stay empty. The caller's flag then decides
  // whether empty tables are written or dropped.
  const CT_TranslationMemory* pcco_TM = spco_GetOpenMainTM();
  const CT_RTF_Header* pcco_Header = pcco_TM != nullptr ? pcco_TM->pco_GetHeader() : nullptr;
  if (pcco_Header != nullptr)
    CT_TextActors::sv_GetUsedFontsStyles(pcco_Text, pcco_Header->pco_GetFontTable(), pcco_Header->pco_GetStyleSheet(),
                                         &o_Fonts, &o_Styles);
  if (!b_SkipEmpty || o_Fonts.n_GetFonts() != 0)
    CT_RTF_EmitFontTable(ro_Out, &o_Fonts, 0);
  if (!b_SkipEmpty || o_Styles.n_GetStyles() != 0)
    CT_RTF_EmitStyleSheet(ro_Out, &o_Styles, 0, 0);
}

void v_Close(CT_Output& ro_Out)
{
  ro_Out.vv_Append("}", 1);
}
}  // namespace

// The position of a row is its dispatch id, so a row inserted in the middle renumbers the ones
// after it and breaks clients that kept ids, as well as the es_ constants above. Columns are name,
// call kinds, parameter types, result type and handler.
const CT_AutoObject::st_Member CT_LV_OLETranslationUnit::sao_Members[] = {
  {"Term", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, VT_DISPATCH, shr_Term},
  {"Source", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Text},
  {"Target", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Text},
  {"Score", DISPATCH_PROPERTYGET, {}, VT_I4, shr_Number},
  {"CreationUser", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_User},
  {"ChangeUser", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_User},
  {"TermCount", DISPATCH_PROPERTYGET, {}, VT_I4, shr_Number},
  {"ChangeDate", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Date},
  {"CreationDate", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Date},
  {"UsedDate", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Date},
  {"UsageCounter", DISPATCH_PROPERTYGET, {}, VT_I4, shr_Number},
  {"Save", DISPATCH_METHOD, san_Text, VT_EMPTY, shr_Save},
  {"Next", DISPATCH_METHOD, {}, VT_BOOL, shr_Scroll},
  {"Previous", DISPATCH_METHOD, {}, VT_BOOL, shr_Scroll},
  {"Placeable", DISPATCH_METHOD, san_Step, VT_BSTR, shr_Placeable},
  {"RichTarget", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_RichTarget},
  {"MachineTranslation", DISPATCH_PROPERTYGET, {}, VT_BOOL, shr_Flag},
  {"ChangedTarget", DISPATCH_PROPERTYGET, {}, VT_BOOL, shr_Flag},
  {"PlaceableCount", DISPATCH_PROPERTYGET, {}, VT_I4, shr_Number},
  {"GetTextFieldValue", DISPATCH_METHOD, san_Text, VT_BSTR, shr_NotImplemented},
  {"GetAttributeValue", DISPATCH_METHOD, san_TwoTexts, VT_BOOL, shr_NotImplemented},
};

CT_LV_OLETranslationUnit::CT_LV_OLETranslationUnit() : CT_AutoObject(sao_Members) {}

CT_LumivarMatch* CT_LV_OLETranslationUnit::spco_GetMatch()
{
  CT_LumivarServer* pco_Server = spco_GetServer();
  return pco_Server != nullptr ? pco_Server->pco_GetMatch() : nullptr;
}

bool CT_LV_OLETranslationUnit::sb_HasMatch()
{
  const CT_LumivarMatch* pcco_Match = spco_GetMatch();
  // The order matters: the null test guards the calls after it, and the found TU is looked for
  // last, once there are hits. A true answer means spco_GetMatch and pcco_Found both give non-null
  // pointers for the rest of the handler.
  return pcco_Match != nullptr && pcco_Match->b_HasSourceSegment() && pcco_Match->pcco_GetHits()->n_GetHits() != 0 &&
         pcco_Found(pcco_Match) != nullptr;
}

HRESULT CT_LV_OLETranslationUnit::shr_Term(CT_AutoObject&, st_AutoCall& o_Call)
{
  // A put is accepted and its value ignored, so no term object is made for it.
  if (o_Call.n_Kind == DISPATCH_PROPERTYPUT)
    return S_OK;
  auto* pco_Term = new CT_LV_OLETerm();
  o_Call.o_Result = CT_Variant::so_Dispatch(pco_Term);
  // Drops the creator's reference after the variant has taken its own, which leaves the client as
  // the sole owner. Releasing before the variant is built would destroy the object.
  pco_Term->n_Release();
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_Text(CT_AutoObject&, st_AutoCall& o_Call)
{
  std::u16string o_Text;
  const CT_TranslationMemory* pcco_TM = spco_GetOpenMainTM();
  if (sb_HasMatch() && pcco_TM != nullptr)
  {
    const CT_LumivarMatch* pcco_Match = spco_GetMatch();
    // Each side needs its own code page: the source uses the language of the TM's setup, the
    // target the currently selected target language. With no target language selected, Target
    // stays empty.
    if (o_Call.n_Id == es_Source)
      o_Text = so_FromStored(pcco_Found(pcco_Match)->pc_GetSourceSegment(),
                             sn_CodePageOf(pcco_TM->pcso_GetSetup()->so_Source));
    else if (const st_TMLanguage* pcso_Target = pcco_TM->pcso_GetCurrentTarget())
      o_Text = so_FromStored(pcco_Document(pcco_Match)->pc_GetTargetSegment(), sn_CodePageOf(*pcso_Target));
  }
  o_Call.o_Result = CT_Variant::so_Text(std::move(o_Text));
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_Number(CT_AutoObject&, st_AutoCall& o_Call)
{
  const CT_LumivarMatch* pcco_Match = spco_GetMatch();
  int64_t i_Value = 0;
  // TermCount and PlaceableCount are tested before the match test because they do not depend on
  // it: terms can be counted without any hit.
  if (o_Call.n_Id == es_TermCount)
  {
    if (const CT_GlossariaInterface* pcco_Terms = CT_LV_Globals::spco_GetGlobals()->pco_GetGlossaria())
      i_Value = pcco_Terms->n_GetTermCount();
  }
  else if (o_Call.n_Id == es_PlaceableCount)
  {
    // No current match: no placeables, rather than a read of nothing.
    if (CT_TUMatch* pco_Current = pcco_Match != nullptr ? pcco_Match->pco_GetCurrentMatch() : nullptr)
      i_Value = pco_Current->pco_GetPlaceables()->n_GetItems();
  }
  else if (sb_HasMatch())
  {
    // Score belongs to the current match, which Next and Previous move, while the usage counter is
    // read from the found TU of the main match.
    if (o_Call.n_Id == es_Score)
      i_Value = pcco_Match->pco_GetCurrentMatch()->n_GetScore();
    else if (o_Call.n_Id == es_UsageCounter)
      i_Value = pcco_Found(pcco_Match)->n_GetSystemField(sn_FieldUsage);
  }
  o_Call.o_Result = CT_Variant::so_I4(static_cast<int32_t>(i_Value));
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_User(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_UString o_Name;
  if (sb_HasMatch())
  {
    sv_ClearPending();
    // A failed lookup of the name resets o_Name, so the client gets an empty text and not whatever
    // the call may have left there.
    if (!pcco_Found(spco_GetMatch())
           ->b_GetUserName(o_Call.n_Id == es_CreationUser ? sn_FieldCreator : sn_FieldChanger, &o_Name))
      o_Name.v_Set(u"");
  }
  o_Call.o_Result = CT_Variant::so_Text(std::u16string(o_Name.o_GetText()));
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_Date(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_UString o_Date;
  if (sb_HasMatch())
  {
    // Id 8 selects the change stamp, id 9 the creation stamp, and the remaining id routed here, 10
    // (UsedDate), the stamp of last use.
    const unsigned n_Field = o_Call.n_Id == es_ChangeDate     ? sn_FieldChanged
                             : o_Call.n_Id == es_CreationDate ? sn_FieldCreated
                                                              : sn_FieldUsed;
    CT_Time::sv_FormatStamp(&o_Date, pcco_Found(spco_GetMatch())->n_GetSystemField(n_Field), ", ", 14);
  }
  o_Call.o_Result = CT_Variant::so_Text(std::u16string(o_Date.o_GetText()));
  return S_OK;
}

// Works in three stages, guard, parse and store, with a pending error handed on after each, so a
// text that fails to parse is reported before the controller is asked to store it.
HRESULT CT_LV_OLETranslationUnit::shr_Save(CT_AutoObject&, st_AutoCall& o_Call)
{
  // The open main TM first: its target language gives the code page.
  if (sb_IsBusy() || !sb_Guard())
  {
    QLX_OLE_RAISE(o_Call);
    return S_OK;
  }
  CT_TranslationMemory* pco_TM = spco_GetOpenMainTM();
  // Needs the guard above: pco_TM is dereferenced without a null test because sb_Guard has
  // confirmed an open main TM.
  const st_TMLanguage* pcso_Target = pco_TM->pcso_GetCurrentTarget();
  CT_CString o_Stored =
    so_ToRtfBytes(o_Call.v_Args[0].qcu_Text(), pcso_Target != nullptr ? sn_CodePageOf(*pcso_Target) : 0, false);
  {
    CT_RTF_Text o_Parsed;
    // The parser reads its input from one string and writes the stored form to another. o_Stored
    // serves as the output, so the input has to be a separate copy.
    const CT_CString o_Rtf = o_Stored;
    pco_TM->pco_ParseText(&o_Parsed, &o_Rtf, pcso_Target != nullptr ? sn_LanguageIdOf(*pcso_Target) : 0, &o_Stored);
  }
  QLX_OLE_RAISE(o_Call);
  CT_LumivarMatch* pco_Match = spco_GetMatch();
  const CT_LV_Settings* pcco_Settings = CT_LV_Globals::spco_GetGlobals()->pco_GetSettings();
  if (pco_Match != nullptr)
    pco_Match->v_StoreTranslation(&o_Stored, pcco_Settings != nullptr && pcco_Settings->i_MultiSegmentFootnotes != 0);
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_Scroll(CT_AutoObject&, st_AutoCall& o_Call)
{
  sv_ClearPending();
  CT_LumivarMatch* pco_Match = spco_GetMatch();
  // Next (id 13) steps by 1 and Previous (id 14) by -1. Without a controller nothing moves and the
  // answer is FALSE.
  const bool b_Moved = pco_Match != nullptr && pco_Match->b_ScrollMatch(o_Call.n_Id == es_Next ? 1 : -1, nullptr);
  QLX_OLE_RAISE(o_Call);
  o_Call.o_Result = CT_Variant::so_Bool(b_Moved);
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_Placeable(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_LumivarServer* pco_Server = spco_GetServer();
  CT_LumivarMatch* pco_Match = spco_GetMatch();
  CT_CString o_Rtf;
  // i_GetPlaceable does the actual move, by the client's step, and must come first; the block
  // below then reads where it ended. When it returns 0 the answer is an empty text.
  if (pco_Server != nullptr && pco_Match != nullptr && pco_Server->i_GetPlaceable(o_Call.v_Args[0].n_I4(), false) != 0)
  {
    CT_TUMatch* pco_Current = pco_Match->pco_GetCurrentMatch();
    // A move by zero leaves the placeable where it is and returns its position.
    const int i_Placeable = pco_Current->n_MovePlaceable(0);
    CT_RTF_Text o_Item;
    // First and last index are equal, so exactly one item is copied. It goes to the front of the
    // empty text and becomes item 1, which is the range 1 to 1 emitted below.
    o_Item.v_InCopyItems(0, i_Placeable, i_Placeable, pco_Current->pco_GetPlaceables());
    CT_StringOutput o_Out(&o_Rtf);
    // Passing false keeps the font table and style sheet even when they are empty, unlike
    // RichTarget, which leaves empty ones out.
    v_EmitHeader(o_Out, &o_Item, false);
    CT_RTF_EmitFile(o_Out, &o_Item, 1, 1, nullptr);
    v_Close(o_Out);
  }
  QLX_OLE_RAISE(o_Call);
  o_Call.o_Result = CT_Variant::so_Text(o_Widen(o_Rtf.o_GetText()));
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_RichTarget(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_CString o_Rtf;
  const CT_TranslationMemory* pcco_TM = spco_GetOpenMainTM();
  const CT_RTF_Text* pcco_Text = sb_HasMatch() ? pcco_Document(spco_GetMatch())->pco_GetTargetText() : nullptr;
  const st_TMLanguage* pcso_Target = pcco_TM != nullptr ? pcco_TM->pcso_GetCurrentTarget() : nullptr;
  // Both are needed: the text for the content and the target language for the \lang control. If
  // either is missing the client gets an empty text, not an empty RTF document.
  if (pcco_Text != nullptr && pcso_Target != nullptr)
  {
    CT_StringOutput o_Out(&o_Rtf);
    v_EmitHeader(o_Out, pcco_Text, true);
    // For German, language id 1031, this gives "\pard\plain\lang1031".
    const std::string o_Start = "\\pard\\plain\\lang" + std::to_string(sn_LanguageIdOf(*pcso_Target));
    o_Out.vv_Append(o_Start.data(), o_Start.size());
    // The stored form opens with two paragraph items and closes with one:
    // only the content between them is written, in the paragraph's
    // formatting.
    const unsigned n_Items = pcco_Text->n_GetItems();
    const auto* pcco_Paragraph = dynamic_cast<const CT_RTF_FormattingItem*>(pcco_Text->pco_GetParagraph());
    // Item numbers are 1-based and the range includes both ends. With 5 items, 1 and 2 open the
    // paragraph, 5 closes it, and items 3 to 4 are written. With 3 items there is no content, so
    // the body is skipped and the document holds just its header and language.
    if (n_Items > 3 && pcco_Paragraph != nullptr)
    {
      CT_RTF_Emit::sv_EmitControls(&o_Out, pcco_Paragraph->pco_GetFormatting()->pcco_GetControls());
      CT_RTF_EmitFile(o_Out, pcco_Text, 3, n_Items - 1, nullptr);
    }
    v_Close(o_Out);
  }
  o_Call.o_Result = CT_Variant::so_Text(o_Widen(o_Rtf.o_GetText()));
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_Flag(CT_AutoObject&, st_AutoCall& o_Call)
{
  bool b_Flag = false;
  if (sb_HasMatch())
  {
    const CT_LumivarMatch* pcco_Match = spco_GetMatch();
    // ChangedTarget is the other id routed here; its integer answer is reduced to a BOOL.
    b_Flag = o_Call.n_Id == es_MachineTranslation ? pcco_Match->b_IsMTMatch() : pcco_Match->i_GetDifferentTarget() != 0;
  }
  o_Call.o_Result = CT_Variant::so_Bool(b_Flag);
  return S_OK;
}

HRESULT CT_LV_OLETranslationUnit::shr_NotImplemented(CT_AutoObject&, st_AutoCall& o_Call)
{
  // Clears first so that 50004 is the error the client receives, not one left over from an earlier
  // call.
  sv_ClearPending();
  sv_RaiseAppError(50004);
  QLX_ADD_LOCATION();
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}
