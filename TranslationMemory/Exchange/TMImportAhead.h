// CT_ImportAhead: the units of an exchange file read ahead of the import
// loop (TMImport.cpp), with the identity keys of their sources built on
// other threads.
//
// The loop asks for units one by one (ro_Next) and deals with each in
// turn; meanwhile this object has read the next batches through the
// unit record (CT_TURecord::vv_Get with 1, 2, 3, ... as the loop would
// have), kept of each what the loop reads of a delivery (how the read
// ended, the bytes, the reader's line, problem and notes, the count of
// names the TM held after it) and, for a unit, parsed its source on this
// thread and had a crew build its tokens and identity key (the record's
// views, TURecord.h). Before the loop deals with a unit it puts the unit's
// bytes back into the unit record and hands it the key, so the record is
// as the read left it and the key as the record would make it.
//
// A read that ends the file, or fails, ends the reading ahead; the failure
// itself is kept (CT_ErrorManager::po_TakeError) and given back when the
// loop reaches it, after every unit before it. A unit record with headers
// of its own (a TM-WIN preamble maps its text as it is parsed) gets no
// views and is read one unit at a time.
//
// The reader adds the names it meets to the TM as it reads, so those of
// units read ahead are in the TM before their units are dealt with; each
// unit's count says what the TM held after its own read. Ownership: the
// unit record and the file are borrowed. One thread drives it, and the
// engine's message pump (MatrixDatabase.h) is called on that thread while
// it reads a batch and while it waits for the crew.
#pragma once

#include "Foundation/Database/MatrixDatabase/MatrixRecord.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/Exchange/TMFile.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CT_TURecord;
class CT_WorkerCrew;

class CT_ImportAhead
{
public:
  enum et_Read
  {
    es_Unit,     // a unit was delivered
    es_Empty,    // a record without items was delivered (an unusable unit)
    es_Refused,  // a unit beyond the size limits (n_Code, o_Why)
    es_End,      // the reader's own end of the file
    es_Failed,   // the read failed: ro_Next puts its error back
  };
  struct st_Read
  {
    et_Read e_Read = es_End;
    uint32_t n_Code = 0;
    std::u16string o_Why;
    std::unique_ptr<st_Error> po_Error;
    CT_Buffer o_Bytes;
    unsigned n_Reference = 0;
    unsigned n_Line = 0;
    std::string o_Problem;
    std::vector<CT_TMFile::st_UnitNote> ao_Notes;
    unsigned n_Names = 0;
    std::unique_ptr<CT_MatrixRecord::CT_Views> po_Views;
  };

  // f_CountNames: the names the TM holds (see above).
  CT_ImportAhead(CT_TURecord* pco_Unit, CT_TMFile* pco_File, std::function<unsigned()> f_CountNames);
  ~CT_ImportAhead();
  CT_ImportAhead(const CT_ImportAhead&) = delete;
  CT_ImportAhead& operator=(const CT_ImportAhead&) = delete;

  // The next delivery, its unit (es_Unit) in the unit record with its key,
  // a failure's error pending again; valid until the next call.
  st_Read& ro_Next();

private:
  struct st_Batch
  {
    std::vector<st_Read> ao;
    // The deliveries of the batch taken before, freed by the crew with
    // this batch's items (their keys and views were made there).
    std::vector<st_Read> ao_Spent;
    uint64_t n_Ticket = 0;
    size_t n_Taken = 0;
  };
  void v_ReadBatch();
  void v_Read(st_Read* pso);

  CT_TURecord* m_pco_Unit;
  CT_TMFile* m_pco_File;
  std::function<unsigned()> m_f_CountNames;
  std::vector<std::unique_ptr<CT_MatrixRecord::CT_ViewBuilder>> m_apo_Builders;
  std::deque<st_Batch> m_ao_Batches;
  std::vector<st_Read> m_ao_Spent;           // the last batch taken, for the next batch's crew to free
  std::unique_ptr<CT_WorkerCrew> m_po_Crew;  // after the batches: goes first
  unsigned m_n_Delivered = 0;                // units the reader delivered so far
  bool m_b_ReadEnd = false;
};
