// CT_ImportAhead (TMImportAhead.h).
#include "TranslationMemory/Exchange/TMImportAhead.h"

#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Core/WorkerCrew.h"
#include "Platform/Markup/TMXParser.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TURecord.h"

#include <algorithm>
#include <chrono>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr size_t sn_Batch = 256;  // units per batch
constexpr size_t sn_Ahead = 3;    // batches read ahead
// The longest the caller waits for the crew without serving its windows.
constexpr std::chrono::milliseconds so_PumpEvery{50};
constexpr uint32_t sn_TMXEndOfFile = 50403;
constexpr uint32_t sn_TMXHeaderError = 50400;
}  // namespace

CT_ImportAhead::CT_ImportAhead(CT_TURecord* pco_Unit, CT_TMFile* pco_File, std::function<unsigned()> f_CountNames)
  : m_pco_Unit(pco_Unit), m_pco_File(pco_File), m_f_CountNames(std::move(f_CountNames))
{
  const unsigned n_Threads = CT_MatrixDatabase::sn_GetBulkThreads();
  for (unsigned n = 0; n < n_Threads; ++n)
    if (auto po = m_pco_Unit->vpo_MakeViewBuilder())
      m_apo_Builders.push_back(std::move(po));
  if (m_apo_Builders.size() != n_Threads)
    m_apo_Builders.clear();
  m_po_Crew = std::make_unique<CT_WorkerCrew>(m_apo_Builders.empty() ? 0 : n_Threads - 1);
  m_po_Crew->v_SetPump(&CT_MatrixDatabase::sv_PumpMessages, so_PumpEvery);
}

CT_ImportAhead::~CT_ImportAhead() = default;

void CT_ImportAhead::v_Read(st_Read* pso)
{
  m_pco_Unit->vv_Get(m_n_Delivered + 1);
  pso->n_Line = m_pco_File ? m_pco_File->n_GetUnitLine() : 0;
  if (!so_Errors.b_IsPending())
    pso->e_Read = es_Unit;
  else
  {
    const uint32_t n_Code = so_Errors.n_GetErrorCode();
    if (n_Code == es_AppEmptySegment || n_Code == sn_TMXEndOfFile)
      pso->e_Read = es_End;
    else if (n_Code == es_AppEmptyRecord)
      pso->e_Read = es_Empty;
    else if (n_Code == es_AppUnitRefused || n_Code == es_AppSegmentTooLong)
    {
      pso->e_Read = es_Refused;
      pso->n_Code = n_Code;
      pso->o_Why = so_Errors.pso_GetError()->o_Text;
    }
    else
    {
      pso->e_Read = es_Failed;
      if (n_Code == CT_TMXParser::sn_InputError)
      {
        // Malformed TMX: the parser's text (with its line) follows.
        const std::u16string o_Parser = so_Errors.qcuz_GetErrorMessage();
        so_Errors.v_ClearError();
        so_Errors.v_SetErrorText(sn_TMXHeaderError, u"Error in TMX input: " + o_Parser);
      }
      pso->po_Error = so_Errors.po_TakeError();
    }
    so_Errors.v_ClearError();
  }
  if (pso->e_Read == es_End || pso->e_Read == es_Failed)
  {
    m_b_ReadEnd = true;
    return;
  }
  ++m_n_Delivered;
  if (m_pco_File)
  {
    pso->o_Problem = m_pco_File->o_GetUnitProblem();
    pso->ao_Notes = m_pco_File->ao_GetUnitNotes();
  }
  pso->n_Names = m_f_CountNames();
  if (pso->e_Read != es_Unit)
    return;
  // A failed read leaves the record as it was: only a delivered unit's
  // bytes are put back.
  pso->o_Bytes = *m_pco_Unit->pcco_GetRecord();
  pso->n_Reference = m_pco_Unit->n_GetReference();
  if (!m_apo_Builders.empty() && pso->o_Problem.empty())
    pso->po_Views = m_pco_Unit->vpo_StartViews();
}

void CT_ImportAhead::v_ReadBatch()
{
  st_Batch& ro = m_ao_Batches.emplace_back();
  // Without views a unit is read in its turn: nothing is gained ahead.
  const size_t n_Size = m_apo_Builders.empty() ? 1 : sn_Batch;
  ro.ao.reserve(n_Size);
  // Reading a batch is the caller's own work: its windows are served
  // meanwhile (the first batches of a large file take seconds).
  while (ro.ao.size() < n_Size && !m_b_ReadEnd)
  {
    CT_MatrixDatabase::sv_PumpMessages();
    v_Read(&ro.ao.emplace_back());
  }
  if (m_apo_Builders.empty())
    return;
  ro.ao_Spent = std::move(m_ao_Spent);
  m_ao_Spent.clear();
  const size_t n_Items = std::max(ro.ao.size(), ro.ao_Spent.size());
  ro.n_Ticket = m_po_Crew->n_Start(static_cast<unsigned>(n_Items), [this, &ro](unsigned n, unsigned n_Member) {
    if (n < ro.ao_Spent.size())
      ro.ao_Spent[n] = st_Read();
    if (n >= ro.ao.size())
      return;
    CT_MatrixRecord::CT_Views* pco = ro.ao[n].po_Views.get();
    if (pco == nullptr)
      return;
    m_apo_Builders[n_Member]->vv_Build(pco);
    // Only the key is asked for.
    pco->vv_Shrink();
  });
}

CT_ImportAhead::st_Read& CT_ImportAhead::ro_Next()
{
  if (!m_ao_Batches.empty() && m_ao_Batches.front().n_Taken == m_ao_Batches.front().ao.size())
  {
    if (!m_apo_Builders.empty())
      m_ao_Spent = std::move(m_ao_Batches.front().ao);
    m_ao_Batches.pop_front();
  }
  while (!m_b_ReadEnd && m_ao_Batches.size() < sn_Ahead)
    v_ReadBatch();
  st_Batch& ro = m_ao_Batches.front();
  if (ro.n_Taken == 0 && ro.n_Ticket != 0)
    m_po_Crew->v_Wait(ro.n_Ticket);
  st_Read& so = ro.ao[ro.n_Taken++];
  if (so.e_Read == es_Unit)
  {
    m_pco_Unit->vv_SetRecord(&so.o_Bytes);
    // The record's bytes its own, so that the row it is given does not
    // copy them.
    so.o_Bytes = CT_Buffer();
    m_pco_Unit->v_SetReference(so.n_Reference);
    if (so.po_Views && so.po_Views->pcco_Key)
      m_pco_Unit->v_TakeIdentityKey(so.po_Views->pcco_Key);
  }
  if (so.po_Error)
    so_Errors.v_PutError(std::move(so.po_Error));
  return so;
}
