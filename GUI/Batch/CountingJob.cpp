/*
 * Counts the tokens of each source segment of a batch run, without using the target segment. Each
 * segment's counts go into the document's and the job's block alike, from which the totals are
 * later written.
 */
#include "GUI/Batch/CountingJob.h"

#include "Foundation/Lingua/Tokens/TokenArray.h"

#include <string>

CT_LV_CountingJob::CT_LV_CountingJob(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, unsigned n_Mode,
                                     CT_TMSet* pco_TMSet)
  : CT_LV_FileProcessing(pco_Error, pco_Settings, n_Mode, pco_TMSet)
{
  // Called in the body, when the member m_o_Counter is already constructed; the base works on this
  // object.
  v_SetCounter(&m_o_Counter);
}

void CT_LV_CountingJob::vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment*)
{
  CT_TokenArray o_Tokens;
  v_TokenizeSegment(pco_Source, &o_Tokens);
  st_LV_Counts o_Segment;
  v_CountTokens(&o_Tokens, &o_Segment);
  m_o_Counter.m_o_File.v_Add(o_Segment);
  m_o_Counter.m_o_Job.v_Add(o_Segment);
}

void CT_LV_CountingJob::vv_WriteCSVHeader()
{
  v_WriteCSV("File;Paragraphs;Segments");
}

// The log gets both kinds of totals, the CSV file a row for documents alone.
void CT_LV_CountingJob::vv_WriteTotals(bool b_File)
{
  const st_LV_Counts& rso = b_File ? m_o_Counter.m_o_File : m_o_Counter.m_o_Job;
  const std::string o_Paragraphs = std::to_string(rso.an_Counts[st_LV_Counts::es_Paragraphs]);
  const std::string o_Segments = std::to_string(rso.an_Counts[st_LV_Counts::es_Segments]);
  v_WriteLog(" Paragraphs: " + o_Paragraphs + "\r\n Segments: " + o_Segments + "\r\n\r\n");
  if (b_File)
    v_WriteCSV(o_Paragraphs + ";" + o_Segments);
}
