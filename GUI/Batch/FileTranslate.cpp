// CT_LV_FileTranslate: one unit at a time (FileTranslate.h); the reports
// are at the end, the terms in FileTranslateTerms.cpp.
#include "GUI/Batch/FileTranslate.h"
#include "GUI/Batch/ReportFormat.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarMatch.h"

#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

using namespace QuelixReport;

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The first item of a stored TM text that is text: the stored form opens
// with the group and its formatting.
constexpr int si_TextFirst = 3;
// The language of text that is not in the target language yet.
constexpr int si_NoLanguage = 1024;

// Item counts and positions come as unsigned, while the item ranges passed on here are int; the
// signed type also lets an end lie below its start.
int i(unsigned n)
{
  return static_cast<int>(n);
}
// Positions 1 and 2 are the items that bound the segment, so its content lies strictly between
// them: bounds at 4 and 9 give items 5 to 8. Neighbouring bounds such as 4 and 5 give 5 to 4, an
// empty range.
int i_Inner1(const CT_RTF_CoarseSegment* pcco)
{
  return i(pcco->n_InGetPosition(1)) + 1;
}
int i_Inner2(const CT_RTF_CoarseSegment* pcco)
{
  return i(pcco->n_InGetPosition(2)) - 1;
}
}  // namespace

// The mode is fixed to Translate. The counter is a member and is not yet constructed while the
// base constructor runs, so the base gets its address only in the body.
CT_LV_FileTranslate::CT_LV_FileTranslate(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                                         CT_GlossariaInterface* pco_Glossaria)
  : CT_LV_FileProcessing(pco_Error, pco_Settings, es_ModeTranslate, pco_TMSet), m_pco_Glossaria(pco_Glossaria)
{
  v_SetCounter(&m_o_Counter);
}

CT_LV_FileTranslate::~CT_LV_FileTranslate() = default;

// A value out of range is replaced by a default, not moved to the nearest limit: a minimum of 0 or
// of 150 both become 100, so only full matches are accepted. An unknown update or terms option
// switches that feature off.
void CT_LV_FileTranslate::v_SetOptions(unsigned n_Update, unsigned n_Terms, unsigned n_Minimum, bool b_SegmentUnknown)
{
  m_n_Update = n_Update == es_UpdateTM || n_Update == es_UpdateDocument ? n_Update : es_UpdateNone;
  m_n_Terms = n_Terms <= es_TermsAnnotate ? n_Terms : es_TermsNone;
  m_n_Minimum = n_Minimum >= 1 && n_Minimum <= 100 ? n_Minimum : 100;
  m_b_SegmentUnknown = b_SegmentUnknown;
}

// The blank rule is worked out once for the whole job from the TM's languages, so the target
// language must be set before the run starts.
void CT_LV_FileTranslate::vv_BeginJob()
{
  m_eo_Blank = eo_ScriptBlankRule();
  if (m_n_Terms != es_TermsNone)
    v_BeginTerms();
}

// Tests the same option as vv_BeginJob, so m_n_Terms must not change during a run, or v_BeginTerms
// and v_EndTerms would no longer pair up.
void CT_LV_FileTranslate::vv_EndJob()
{
  if (m_n_Terms != es_TermsNone)
    v_EndTerms();
}

void CT_LV_FileTranslate::vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target)
{
  st_LV_Counts so_Segment;
  if (!b_LookUpUnit(pco_Source, pco_Target, &m_o_Text, &so_Segment))
    return;
  CT_RTFFileContext* pco = pco_GetContext();
  if (pco->b_IsVirginSource())
    v_Pretranslate(pco_Source, pco_Target, so_Segment);
  else
    v_CheckTranslation(pco_Source, pco_Target, so_Segment);
  QLX_ADD_LOCATION();
}

// A unit ends in one of three ways: the best hit is put in, the source is copied into the target
// (m_b_SegmentUnknown), or the unit is dissolved. Terms are handled only in the last two.
void CT_LV_FileTranslate::v_Pretranslate(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target,
                                         const st_LV_Counts& rso_Segment)
{
  CT_LumivarMatch* pco_Match = pco_GetMatch();
  pco_Match->v_Search(pco_Source, m_n_Minimum);
  QLX_RETURN_IF_ERROR();
  // A hit that would drop the page's tags (a link, code) is left for the
  // translator, as a sentence without a hit.
  if (b_TargetKeepsTags(pco_Source))
  {
    v_PutHit(pco_Source, pco_Target);
    QLX_RETURN_IF_ERROR();
    // Counted only after v_PutHit has left no error, so a unit that failed does not appear as
    // translated.
    m_o_Counter.m_o_FileTranslated.v_Add(rso_Segment);
    m_o_Counter.m_o_JobTranslated.v_Add(rso_Segment);
    return;
  }
  // Terms go into the target when the source is copied there, which leaves the source text as it
  // was. Without segmenting they go into the source, so pco_Source must stay usable after
  // v_DissolveUnit.
  CT_RTF_CoarseSegment* pco_TermSegment = pco_Source;
  if (m_b_SegmentUnknown)
  {
    v_CopySource(pco_Source, pco_Target);
    pco_TermSegment = pco_Target;
  }
  else
    pco_GetContext()->v_DissolveUnit();
  QLX_RETURN_IF_ERROR();
  if (m_n_Terms != es_TermsNone)
    v_HandleTerms(pco_TermSegment);
}

// Needs a hit, since pcco_PreparedTarget gives null without one; v_Pretranslate makes sure of it
// because b_TargetKeepsTags is false without a hit.
void CT_LV_FileTranslate::v_PutHit(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target)
{
  CT_RTFFileContext* pco = pco_GetContext();
  CT_TranslationMemory* pco_TM = pco_GetTM();
  const CT_RTF_Text* pcco_Hit = pcco_PreparedTarget();
  const int i_Last = i(pcco_Hit->n_GetItems());
  const unsigned n_Value = pco_GetMatch()->pcco_GetHits()->n_GetScoreAt(1);
  if (const CT_RTF_Group* pcco_Note = pco_Source->pco_GetSubSegmentTextItem())
  {
    // A unit that is one note or entry: a copy of it, with the TM's text
    // as its content, goes into the target.
    auto* pco_Copy = static_cast<CT_RTF_Group*>(pcco_Note->vpco_Copy());
    // Inserted at the target's end bound, so the copy becomes the last item inside the target. It
    // is filled afterwards through the same pointer.
    pco_Target->pco_GetText()->v_InTakeItem(i(pco_Target->n_InGetPosition(2)), pco_Copy);
    CT_TextActors::sb_SetSubSegmentText(pco_Copy, pcco_Hit, si_TextFirst, i_Last - 1);
    v_AddUsedFontsStyles(pcco_Hit, si_TextFirst, i_Last - 1);
  }
  else
  {
    pco->v_SetTargetText(si_TextFirst, -1, pcco_Hit);
    v_AddUsedFontsStyles(pcco_Hit, si_TextFirst, i_Last - 1);
    if (b_GetMultiSegmentFootnotes())
      pco->v_PlaceFootnotes();
    else
      pco->v_CopyFootnoteStyle();
  }
  QLX_RETURN_IF_ERROR();
  pco_TM->v_MakeTargetFormatting(pco_Target->pco_GetFormatting(), pco->pco_GetNewHeader()->pco_GetFontTable());
  // v_CheckTranslation chooses between the exact and fuzzy colours by this value when nothing is
  // to be updated: 100 gives exact, 85 fuzzy.
  pco_Source->v_SetSimilarity(n_Value);
  sv_SetControl(pco_Source->pco_GetFormatting(), "lang", si_NoLanguage);
  sv_SetColour(pco_Source->pco_GetFormatting(), pco->n_GetSourceTextColor());
  sv_SetColour(pco_Target->pco_GetFormatting(),
               n_Value >= 100 ? pco->n_GetExactTargetTextColor() : pco->n_GetFuzzyTargetTextColor());
  // Comes last because it can add or remove an item before the source, which shifts the positions
  // the steps above rely on.
  v_AdjustBlank(pco_Source, m_eo_Blank);
}

void CT_LV_FileTranslate::v_CopySource(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target)
{
  CT_RTFFileContext* pco = pco_GetContext();
  if (const CT_RTF_Group* pcco_Note = pco_Source->pco_GetSubSegmentTextItem())
    pco_Target->pco_GetText()->v_InTakeItem(i(pco_Target->n_InGetPosition(2)),
                                            static_cast<CT_RTF_Group*>(pcco_Note->vpco_Copy()));
  else
  {
    pco->v_SetTargetText(i_Inner1(pco_Source), i_Inner2(pco_Source), pco_Source->pco_GetText());
    if (b_GetMultiSegmentFootnotes())
      pco->v_PlaceFootnotes();
  }
  QLX_RETURN_IF_ERROR();
  // The target takes the source's formatting before the source gets its "lang" and colour below;
  // in the other order the target would inherit both. v_MakeTargetFormatting then adapts the copy,
  // so it has to follow.
  pco_Target->pco_GetFormatting()->v_Set(pco_Source->pco_GetFormatting(), 0);
  pco_GetTM()->v_MakeTargetFormatting(pco_Target->pco_GetFormatting(), pco->pco_GetNewHeader()->pco_GetFontTable());
  pco_Source->v_SetSimilarity(0);
  sv_SetControl(pco_Source->pco_GetFormatting(), "lang", si_NoLanguage);
  sv_SetColour(pco_Source->pco_GetFormatting(), pco->n_GetSourceTextColor());
}

void CT_LV_FileTranslate::v_AddUpdated(const st_LV_Counts& rso_Segment)
{
  m_o_Counter.m_o_FileUpdated.v_Add(rso_Segment);
  m_o_Counter.m_o_JobUpdated.v_Add(rso_Segment);
}

// Handles a unit that already has a translation. A difference from the TM is settled in favour of
// the document (es_UpdateTM) or of the TM (es_UpdateDocument); only those two cases count as
// updated.
void CT_LV_FileTranslate::v_CheckTranslation(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target,
                                             const st_LV_Counts& rso_Segment)
{
  CT_RTFFileContext* pco = pco_GetContext();
  CT_LumivarMatch* pco_Match = pco_GetMatch();
  CT_RTF_Formatting* pco_TargetFormatting = pco_Target->pco_GetFormatting();
  sv_SetColour(pco_Source->pco_GetFormatting(), pco->n_GetSourceTextColor());
  const unsigned n_Exact = pco->n_GetExactTargetTextColor();
  const unsigned n_Fuzzy = pco->n_GetFuzzyTargetTextColor();
  if (m_n_Update == es_UpdateNone)
  {
    sv_SetColour(pco_TargetFormatting, pco_Source->n_GetSimilarity() >= 100 ? n_Exact : n_Fuzzy);
    return;
  }
  // Asks for 100 whatever m_n_Minimum says: a fuzzy hit must not overwrite an existing
  // translation.
  pco_Match->v_Search(pco_Source, 100);
  QLX_RETURN_IF_ERROR();
  const bool b_HasText = b_SegmentText(pco_Target, &m_o_TargetText);
  const bool b_Exact = pco_Match->b_IsExactMatch();
  if (b_Exact && b_TargetAgrees(pco_Target))
  {
    sv_SetColour(pco_TargetFormatting, n_Exact);
    return;
  }
  // Taken both when the TM has no exact match and when its target differs. An empty target is not
  // stored and ends in the fuzzy colour below.
  if (m_n_Update == es_UpdateTM && b_HasText)
    pco_Match->v_StoreTranslation(&m_o_TargetText, b_GetMultiSegmentFootnotes() != 0);
  else if (m_n_Update == es_UpdateDocument && b_Exact)
  {
    const CT_RTF_Text* pcco_Hit = pcco_PreparedTarget();
    const int i_Last = i(pcco_Hit->n_GetItems());
    if (CT_RTF_Group* pco_Note = pco_Target->pco_GetSubSegmentTextItem())
      CT_TextActors::sb_SetSubSegmentText(pco_Note, pcco_Hit, si_TextFirst, i_Last - 1);
    else
      pco->v_SetTargetText(si_TextFirst, -1, pcco_Hit);
    v_AddUsedFontsStyles(pcco_Hit, si_TextFirst, i_Last - 1);
  }
  else
  {
    // Also reached with es_UpdateDocument when the TM has no exact match: the document's
    // translation stays and is only coloured.
    sv_SetColour(pco_TargetFormatting, n_Fuzzy);
    return;
  }
  QLX_RETURN_IF_ERROR();
  sv_SetColour(pco_TargetFormatting, n_Exact);
  v_AddUpdated(rso_Segment);
}

// ---- reports

std::string CT_LV_FileTranslate::o_TotalsTable(bool b_File) const
{
  const CT_LV_TranslateCounter& ro = m_o_Counter;
  const st_LV_Counts* apcso_Rows[] = {b_File ? &ro.m_o_FileTranslated : &ro.m_o_JobTranslated,
                                      b_File ? &ro.m_o_FileUpdated : &ro.m_o_JobUpdated,
                                      b_File ? &ro.m_o_File : &ro.m_o_Job};
  // Each name is padded to 17 characters. With the widths 10, 12, 11 and 12 the columns end at 27,
  // 39, 50 and 62, just where the heading's words end; change names, widths and heading together.
  // The order must match apcso_Rows.
  constexpr const char* sqccz_Names[] = {" Translated      ", " Updated         ", " Total           "};
  std::string o = " Terms translated" + so_Number(b_File ? ro.m_n_FileTerms : ro.m_n_JobTerms, 12) +
                  "\r\n\r\n                   Segments       Words Chars/Word  Placeables\r\n";
  for (unsigned n = 0; n < 3; ++n)
  {
    const st_LV_Counts& rso = *apcso_Rows[n];
    o += sqccz_Names[n];
    o += so_Number(rso.an_Counts[st_LV_Counts::es_Segments], 10);
    o += so_Number(rso.an_Counts[st_LV_Counts::es_Words], 12);
    o += so_Number(sn_CharsPerWord(rso), 11, true);
    o += so_Number(rso.an_Counts[st_LV_Counts::es_Placeables], 12);
    o += "\r\n";
  }
  return o + "\r\n\r\n\r\n\r\n";
}

std::string CT_LV_FileTranslate::o_CSVFields() const
{
  // The order must follow the columns of vv_WriteCSVHeader after "File". No separator is put after
  // the two blocks here, so so_CSVBlock has to supply it.
  return std::to_string(n_GetTaggingErrors()) + ";" + so_CSVCharsPerWord(m_o_Counter.m_o_File) + ";" +
         so_CSVBlock(m_o_Counter.m_o_FileTranslated) + so_CSVBlock(m_o_Counter.m_o_FileUpdated) +
         std::to_string(m_o_Counter.m_n_FileTerms);
}

void CT_LV_FileTranslate::vv_WriteCSVHeader()
{
  // "Translated" and "Updated" stand over the first of their three columns, the 4th and 7th;
  // "Terms", the 10th, is named in the first line only.
  v_WriteCSV(";;;Translated;;;Updated;;;Terms;\r\n"
             "File;Tagging Errors;Chars/Word;Segments; Words;Placeables;Segments; Words;Placeables");
}

void CT_LV_FileTranslate::vv_WriteTotals(bool b_File)
{
  // The text log decides for both logs. The CSV log gets fields per document only; the job's
  // totals go to the text log alone.
  if (!pco_GetTextLog()->b_IsOpen())
    return;
  v_WriteLog(o_TotalsTable(b_File));
  if (b_File)
    v_WriteCSV(o_CSVFields());
}
