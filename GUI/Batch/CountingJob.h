// CT_LV_CountingJob: the simplest batch job. It walks the documents without
// changing them and counts, per document and for the run, the paragraphs
// that hold translation units and the units themselves, and every count of
// the units' source tokens (v_CountTokens) in the counter. The text log gets
// " Paragraphs: N" and " Segments: N" per document and for the run; the
// CSV report has the columns File;Paragraphs;Segments.
// It is the engine's job of the command-line tool until the tools' own jobs
// (Analyse and the others) take over, and the engine's tests use it.
#pragma once

#include "GUI/Batch/FileProcessing.h"

class CT_LV_CountingJob : public CT_LV_FileProcessing
{
public:
  CT_LV_CountingJob(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, unsigned n_Mode, CT_TMSet* pco_TMSet);

protected:
  void vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target) override;
  void vv_WriteCSVHeader() override;
  void vv_WriteTotals(bool b_File) override;

private:
  CT_LV_Counter m_o_Counter;
};
