// CT_LV_FileCleanup: one unit at a time, the style sheet at the end of a
// document, and the reports (FileCleanup.h).
#include "GUI/Batch/FileCleanup.h"
#include "GUI/Batch/ReportFormat.h"

#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarMatch.h"

#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

using namespace QuelixReport;

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The first item of a stored TM text that is text.
constexpr int si_TextFirst = 3;

// The blank rule of the TM's languages: the settings' lists first, then
// the scripts.
CT_LV_FileProcessing::et_Blank seo_BlankMode(const CT_LV_Settings* pcco_Settings, const CT_TranslationMemory* pcco_TM)
{
  const st_TMLanguage* pcso_Target = pcco_TM->pcso_GetCurrentTarget();
  // Without a current target language there is nothing to decide by, so blanks stay as they are.
  if (pcso_Target == nullptr)
    return CT_LV_FileProcessing::es_BlankKeep;
  const unsigned n_Target = CT_Language::sn_MakeLanguageID(pcso_Target->n_Primary, pcso_Target->n_Sub);
  const bool b_SourceCJK = CT_LV_FileProcessing::sb_IsCJK(pcco_TM->n_GetSourcePrimary());
  const bool b_TargetCJK = CT_LV_FileProcessing::sb_IsCJK(pcso_Target->n_Primary);
  // The lists outrank the scripts, and the add list outranks the remove list: a language in both
  // gets blanks added, and so does a listed Japanese target with an English source.
  if (pcco_Settings->b_IsAddSpaceLanguage(n_Target))
    return CT_LV_FileProcessing::es_BlankAdd;
  if (pcco_Settings->b_IsRemoveSpaceLanguage(n_Target) || (b_TargetCJK && !b_SourceCJK))
    return CT_LV_FileProcessing::es_BlankRemove;
  // Reached when neither list names the target. Japanese to English adds blanks; English to German
  // and Japanese to Chinese keep them. English to Japanese has already returned above.
  return b_SourceCJK && !b_TargetCJK ? CT_LV_FileProcessing::es_BlankAdd : CT_LV_FileProcessing::es_BlankKeep;
}
}  // namespace

CT_LV_NoUserPenalties::CT_LV_NoUserPenalties(CT_TranslationMemory* pco_TM) : m_pco_TM(pco_TM)
{
  m_pco_TM->v_SetUserPenaltySwitch(1);
}

// Sets the switch to 0 rather than to its former value, so two of these objects for one TM must
// not nest: the inner one's end would also end the outer one's effect.
CT_LV_NoUserPenalties::~CT_LV_NoUserPenalties()
{
  m_pco_TM->v_SetUserPenaltySwitch(0);
}

// The base class is built first, so pco_GetTM() can already be asked for the languages here. The
// blank rule is worked out once and holds for the object's whole life.
CT_LV_FileCleanup::CT_LV_FileCleanup(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet)
  : CT_LV_FileProcessing(pco_Error, pco_Settings, es_ModeCleanUp, pco_TMSet),
    m_eo_Blank(seo_BlankMode(pco_Settings, pco_GetTM()))
{
  // The counter is a member and doesn't exist yet while the base class is built, so it is handed
  // over in the body.
  v_SetCounter(&m_o_Counter);
}

CT_LV_FileCleanup::~CT_LV_FileCleanup() = default;

void CT_LV_FileCleanup::vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target)
{
  st_LV_Counts so_Segment;
  if (!b_LookUpUnit(pco_Source, pco_Target, &m_o_Text, &so_Segment))
    return;
  CT_RTFFileContext* pco = pco_GetContext();
  if (pco->b_IsVirginSource())
  {
    // Not translated yet: it stays as it was.
    pco->v_DissolveUnit();
    return;
  }
  // Done before the comparison, so a unit that ends up unchanged in the document because it
  // differs from the TM has its blank set as well.
  v_AdjustBlank(pco_Source, m_eo_Blank);
  // Update mode 0 needs no TM search, so the unit goes straight to cleaning.
  const et_Outcome eo = m_n_Update == es_UpdateNone ? es_Cleaned : eo_Compare(pco_Source, pco_Target);
  // The outcome means nothing while an error is pending. The unit is neither counted nor cleaned.
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  // The colours show the user which units still differ. Returning here keeps the unit out of both
  // blocks and leaves its source and markers.
  if (eo == es_Changed)
  {
    sv_SetColour(pco_Source->pco_GetFormatting(), pco->n_GetSourceTextColor());
    sv_SetColour(pco_Target->pco_GetFormatting(), pco->n_GetFuzzyTargetTextColor());
    return;
  }
  st_LV_Counts& rso_File = eo == es_Updated ? m_o_Counter.m_o_FileUpdated : m_o_Counter.m_o_FileCleaned;
  st_LV_Counts& rso_Job = eo == es_Updated ? m_o_Counter.m_o_JobUpdated : m_o_Counter.m_o_JobCleaned;
  rso_File.v_Add(so_Segment);
  rso_Job.v_Add(so_Segment);
  v_Clean(pco_Target);
  QLX_ADD_LOCATION();
}

bool CT_LV_FileCleanup::b_HitByPenalisedUser() const
{
  const CT_TUMatch* pcco_Match = pco_GetMatch()->pco_GetCurrentMatch();
  CT_UString o_User;
  // A hit without a TU or without a stored user counts as unpenalised. eo_Compare asks this after
  // its search scope has ended, when the penalty switch is back at 0.
  return pcco_Match && pcco_Match->pco_GetFound() && pcco_Match->pco_GetFound()->b_GetUser(&o_User) &&
         pco_GetTM()->n_GetUserPenalty(&o_User) != 0;
}

CT_LV_FileCleanup::et_Outcome CT_LV_FileCleanup::eo_Compare(CT_RTF_CoarseSegment* pco_Source,
                                                            CT_RTF_CoarseSegment* pco_Target)
{
  CT_LumivarMatch* pco_Match = pco_GetMatch();
  {
    // The inner block ends the scope right after the search, so storing and the penalty test below
    // run with the switch back at 0.
    const CT_LV_NoUserPenalties o_Scope(pco_GetTM());
    pco_Match->v_Search(pco_Source, 100);
  }
  // The value returned is only a filler: vv_ProcessSegment looks at the pending error before it
  // uses the outcome.
  QLX_RETURN_IF_ERROR(es_Cleaned);
  const bool b_HasText = b_SegmentText(pco_Target, &m_o_TargetText);
  // Without an exact hit, mode 1 leaves the unit alone. Mode 3 has no TM target to put in, and
  // mode 2 nothing to store when the target is empty; both just clean.
  if (!pco_Match->b_IsExactMatch())
  {
    if (m_n_Update == es_UpdateTM && b_HasText)
    {
      // Every error of storing ends the unit here, a refusal to write too.
      pco_Match->v_StoreTranslation(&m_o_TargetText, b_GetMultiSegmentFootnotes() != 0);
      return es_Updated;
    }
    return m_n_Update == es_NoCleanup ? es_Changed : es_Cleaned;
  }
  // A penalised user's hit is treated as different even when its text agrees, so mode 2 stores the
  // document's translation again and mode 1 keeps the unit.
  if (!b_HitByPenalisedUser() && b_TargetAgrees(pco_Target))
    return es_Cleaned;
  switch (m_n_Update)
  {
  case es_UpdateTM:
    if (b_HasText)
    {
      pco_Match->v_StoreTranslation(&m_o_TargetText, b_GetMultiSegmentFootnotes() != 0);
      // A TM that may not be written keeps its TU; the document's
      // translation stays.
      if (so_Errors.b_IsPending() && so_Errors.n_GetErrorCode() == es_AppNoWritePermission)
        so_Errors.v_ClearError();
    }
    return es_Updated;
  case es_UpdateDocument:
  {
    const CT_RTF_Text* pcco_Hit = pcco_PreparedTarget();
    const int i_Last = static_cast<int>(pcco_Hit->n_GetItems());
    // The hit comes from the TM and may use fonts and styles that the document lacks, so they are
    // added before its text goes in. With 10 items the calls get the range 3 to 9.
    v_AddUsedFontsStyles(pcco_Hit, si_TextFirst, i_Last - 1);
    // A target that lies in a sub-segment has its text replaced inside that group; otherwise the
    // context's current unit is changed.
    if (CT_RTF_Group* pco_Note = pco_Target->pco_GetSubSegmentTextItem())
      CT_TextActors::sb_SetSubSegmentText(pco_Note, pcco_Hit, si_TextFirst, i_Last - 1);
    else
      pco_GetContext()->v_SetTargetText(si_TextFirst, -1, pcco_Hit);
    return es_Updated;
  }
  // Mode 1 ends here. Mode 0 never does, since the caller skips the comparison for it.
  default:
    return es_Changed;
  }
}

void CT_LV_FileCleanup::v_Clean(CT_RTF_CoarseSegment* pco_Target)
{
  CT_RTFFileContext* pco = pco_GetContext();
  // The source has to be emptied before the unit is dissolved, or its text would stay in the
  // document beside the translation.
  pco->v_SetSourceText(1, -1, nullptr);
  pco->v_UntagSubSegments(pco_Target);
  // Both sides become text: the source is empty, the target is the
  // translation with its own formatting and no marker.
  pco->v_DissolveUnit();
}

void CT_LV_FileCleanup::vv_EndText()
{
  if (!pco_GetSettings()->i_StripQuelixStyles)
    return;
  CT_RTF_StyleSheet* pco_Sheet = pco_GetContext()->pco_GetNewHeader()->pco_GetStyleSheet();
  if (pco_Sheet == nullptr)
    return;
  // Styles are numbered from 1 and visited from the last to the first, so that removing one can't
  // shift a style not yet visited. After style 3 of 5 goes, the loop continues with 2.
  for (unsigned n = pco_Sheet->n_GetStyles(); n >= 1; --n)
  {
    const CT_UString* pcco_Name = pco_Sheet->pco_AtGetStyle(n)->pcco_GetName();
    // The comparison is case-sensitive, and a style without a name is kept. The sheet gives the
    // style up, so it is deleted here.
    if (pcco_Name && pcco_Name->o_GetText().starts_with(u"quelix"))
      delete pco_Sheet->pco_AtGiveStyle(n);
  }
}

// ---- reports

std::string CT_LV_FileCleanup::o_TotalsTable(bool b_File) const
{
  const CT_LV_CleanupCounter& ro = m_o_Counter;
  // The rows stand in the order of the names below. Total is the counter's own figure, not the sum
  // of the two rows above it: units left as changed are in neither.
  const st_LV_Counts* apcso_Rows[] = {b_File ? &ro.m_o_FileCleaned : &ro.m_o_JobCleaned,
                                      b_File ? &ro.m_o_FileUpdated : &ro.m_o_JobUpdated,
                                      b_File ? &ro.m_o_File : &ro.m_o_Job};
  constexpr const char* sqccz_Names[] = {" Cleaned ", " Updated ", " Total   "};
  std::string o = "           Segments       Words Chars/Word Placeables\r\n";
  for (unsigned n = 0; n < 3; ++n)
  {
    const st_LV_Counts& rso = *apcso_Rows[n];
    o += sqccz_Names[n];
    // Nine characters of name and the widths 10, 12, 11 and 11 match the heading's columns.
    o += so_Number(rso.an_Counts[st_LV_Counts::es_Segments], 10);
    o += so_Number(rso.an_Counts[st_LV_Counts::es_Words], 12);
    o += so_Number(sn_CharsPerWord(rso), 11, true);
    o += so_Number(rso.an_Counts[st_LV_Counts::es_Placeables], 11);
    o += "\r\n";
  }
  return o + "\r\n\r\n\r\n\r\n";
}

// Gives the eight columns after File: errors, characters per word, then three each for cleaned and
// updated. The document's total has no block of its own.
std::string CT_LV_FileCleanup::o_CSVFields() const
{
  return std::to_string(n_GetTaggingErrors()) + ";" + so_CSVCharsPerWord(m_o_Counter.m_o_File) + ";" +
         so_CSVBlock(m_o_Counter.m_o_FileCleaned) + so_CSVBlock(m_o_Counter.m_o_FileUpdated);
}

void CT_LV_FileCleanup::vv_WriteCSVHeader()
{
  v_WriteCSV(";;;Cleaned;;;Updated\r\n"
             "File;Tagging Errors;Chars/Word;Segments; Words;Placeables;Segments; Words;Placeables");
}

void CT_LV_FileCleanup::vv_WriteTotals(bool b_File)
{
  // As long as the log is closed, the CSV row is left out too; the job's totals never get a row.
  if (!pco_GetTextLog()->b_IsOpen())
    return;
  v_WriteLog(o_TotalsTable(b_File));
  if (b_File)
    v_WriteCSV(o_CSVFields());
}
