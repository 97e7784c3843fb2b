// The walk of a reorganisation (MatrixDatabase.h): every readable record of
// this set goes into the target's data file, identity map and combined
// build, in the order of this data file.
//
// Most of a record's cost is its tokens and its fuzzy-index key (the
// stems), which need nothing of the set. So the walk runs as a pipeline of
// batches: this thread reads a batch of records and starts their views
// (the record's part: a TU parses its text here), the crew builds the
// views (tokens, identity key) and plans and prepares the keys on other
// threads, and this thread then files the batch's records one by one, in
// order, exactly as a walk of one record at a time would: every write,
// every step of the reorganisation marker and every notification comes
// in the same order with the same values. A record whose views cannot be
// made (an error reading, parsing or tokenizing it) is filed the
// one-at-a-time way, which meets the same error at the same point; a
// failed read ends the read-ahead and is made again in its turn. This
// thread serves the windows (the message pump) per record read and filed
// and while it waits for the crew.
#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"
#include "Foundation/Database/MatrixDatabase/IdentityMap.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Foundation/Database/MatrixDatabase/MatrixRecord.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/WorkerCrew.h"
#include "Platform/Basis/Strings/String.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

std::atomic<unsigned> sn_Threads{0};

constexpr unsigned sn_Batch = 256;  // records per batch
constexpr size_t sn_Ahead = 3;      // batches read ahead of the one being filed
// The longest this thread waits for the crew without serving the windows.
constexpr std::chrono::milliseconds so_PumpEvery{50};

// One record read ahead.
struct st_Ahead
{
  unsigned n_Id = 0;  // its id; for a failed read, the id the read followed
  bool b_ReadAgain = false;
  CT_Buffer o_Bytes;
  std::unique_ptr<CT_MatrixRecord::CT_Views> po_Views;  // null or not built: the record's own
  std::unique_ptr<CT_KeyPlan> po_Plan;                  // null: keyed from the tokens
};

struct st_Batch
{
  std::vector<st_Ahead> ao;
  // The records of a batch filed before, freed by the crew with this
  // batch's items: what their views and plans hold was mostly made on the
  // crew's threads, and freeing it cost the walk's thread as much as
  // filing.
  std::vector<st_Ahead> ao_Spent;
  uint64_t n_Ticket = 0;
};
}  // namespace

void CT_MatrixDatabase::sv_SetBulkThreads(unsigned n_Threads)
{
  sn_Threads = n_Threads;
}

unsigned CT_MatrixDatabase::sn_GetBulkThreads()
{
  const unsigned n = sn_Threads;
  return n != 0 ? n : CT_WorkerCrew::sn_AvailableCores();
}

void CT_MatrixDatabase::v_RebuildWalk(CT_MatrixDatabase* pco_Target, CT_MatrixRecord* pco_Record,
                                      unsigned n_IndexedRows, unsigned* pn_Row)
{
  CT_DatabaseMatrix* pco_Matrix = pco_Target->m_pco_Matrix.get();
  // A view builder for each thread (0: this one), none when the records
  // cannot have their views built elsewhere; one key memo for all.
  const unsigned n_Threads = sn_GetBulkThreads();
  std::vector<std::unique_ptr<CT_MatrixRecord::CT_ViewBuilder>> apo_Builders;
  for (unsigned n = 0; n < n_Threads; ++n)
    if (auto po = pco_Record->vpo_MakeViewBuilder())
      apo_Builders.push_back(std::move(po));
  if (apo_Builders.size() != n_Threads)
    apo_Builders.clear();
  const std::unique_ptr<CT_KeyMemo> po_Memo = pco_Matrix->vpo_MakeKeyMemo();
  // The batches, builders and memo outlive the crew, which waits for the
  // batches still queued.
  std::deque<st_Batch> ao_Batches;
  CT_WorkerCrew o_Crew(apo_Builders.empty() ? 0 : n_Threads - 1);
  // A wait for a batch is served too: under load the crew's threads can
  // leave this one waiting for a long while.
  o_Crew.v_SetPump(&sv_PumpMessages, so_PumpEvery);
  unsigned n_ReadId = 0;           // the last id read ahead
  bool b_ReadEnd = false;          // no more to read ahead (the end, or a failed read)
  std::vector<st_Ahead> ao_Spent;  // the last batch filed, for the next batch's crew to free
  // Whether a record past the indexed rows was filed under its key: the
  // identity index read whole at the first such record (a search per
  // record cost the walk's thread more than the index holds), sorted.
  std::vector<uint64_t> an_Filed;
  bool b_FiledRead = false;
  // A replace's new record may be stored before its key (a kill before its
  // pending delete was finished): it is no unfinished add. A pending delete
  // that does not read stops no rebuild.
  unsigned n_Replaced = 0, n_Replacing = 0;
  if (!b_ReadPendingDelete(&n_Replaced, &n_Replacing, nullptr))
    o_Errors.v_ClearError();
  const auto b_Filed = [&](uint32_t n_KeyHash, unsigned n_Id) {
    if (!b_FiledRead)
    {
      b_FiledRead = true;
      m_pco_IdentityMap->v_GetEntries(&an_Filed);
      if (o_Errors.b_IsPending())
        return true;
      std::sort(an_Filed.begin(), an_Filed.end());
    }
    return std::binary_search(an_Filed.begin(), an_Filed.end(), uint64_t{n_KeyHash} << 32 | n_Id);
  };

  // Reads and plans a batch; the crew prepares its plans.
  const auto v_ReadBatch = [&] {
    st_Batch& ro = ao_Batches.emplace_back();
    ro.ao_Spent = std::move(ao_Spent);
    ao_Spent.clear();
    ro.ao.reserve(sn_Batch);
    // Reading and parsing a batch is this thread's own work: the windows
    // are served meanwhile, as while filing.
    while (ro.ao.size() < sn_Batch)
    {
      sv_PumpMessages();
      st_Ahead& so = ro.ao.emplace_back();
      const unsigned n_Id = m_pco_DataFile->vn_GetNextRecord(n_ReadId, &so.o_Bytes, 1);
      if (o_Errors.b_IsPending() || n_Id == 0)
      {
        b_ReadEnd = true;
        if (!o_Errors.b_IsPending())
        {
          ro.ao.pop_back();  // the end of the data file
          break;
        }
        o_Errors.v_ClearError();
        so.b_ReadAgain = true;
        so.n_Id = n_ReadId;
        break;
      }
      so.n_Id = n_ReadId = n_Id;
      if (apo_Builders.empty())
        continue;
      pco_Record->vv_SetRecord(&so.o_Bytes);
      if (!o_Errors.b_IsPending())
        so.po_Views = pco_Record->vpo_StartViews();
      o_Errors.v_ClearError();
      // The walk files the key by its hash only.
      if (so.po_Views)
        so.po_Views->b_KeyHashOnly = true;
    }
    const size_t n_Items = std::max(ro.ao.size(), ro.ao_Spent.size());
    ro.n_Ticket = o_Crew.n_Start(
      static_cast<unsigned>(n_Items), [&ro, &apo_Builders, &po_Memo, pco_Matrix](unsigned n, unsigned n_Member) {
        if (n < ro.ao_Spent.size())
          ro.ao_Spent[n] = st_Ahead();
        if (n >= ro.ao.size())
          return;
        st_Ahead& so = ro.ao[n];
        if (!so.po_Views)
          return;
        apo_Builders[n_Member]->vv_Build(so.po_Views.get());
        if (!so.po_Views->pcco_Tokens || !(so.po_Views->pcco_Key || so.po_Views->b_KeyHashed))
          return;
        so.po_Plan = pco_Matrix->vpo_PlanKey(so.po_Views->pcco_Tokens);
        if (!so.po_Plan)
          return;
        // A plan holds what it needs of the tokens: they go here, off the
        // walk's way, and before the plan's strings are made, so that a long
        // segment never holds both.
        so.po_Views->vv_Shrink();
        // A plan whose preparation fails is dropped: the record is keyed on
        // the walk's thread, which meets the error in its turn.
        so.po_Plan->vv_Prepare(po_Memo.get());
        if (o_Errors.b_IsPending())
        {
          o_Errors.v_ClearError();
          so.po_Plan.reset();
        }
        // A plan that left out strings its key would need is dropped too (a
        // long segment of many empty stems).
        if (so.po_Plan && !pco_Matrix->vb_TakesPlan(so.po_Plan.get()))
          so.po_Plan.reset();
      });
  };

  // Files one record; false when the walk stops (an error pending, or the
  // marker's step refused).
  const auto b_File = [&](st_Ahead& so) {
    if (so.b_ReadAgain)
    {
      // The read that failed ahead, made again in its turn.
      so.n_Id = m_pco_DataFile->vn_GetNextRecord(so.n_Id, &so.o_Bytes, 1);
      if (o_Errors.b_IsPending() || so.n_Id == 0)
        return false;
      n_ReadId = so.n_Id;
      b_ReadEnd = false;
    }
    sv_PumpMessages();
    if (!CT_ReorganizeMarker::sb_Step("record"))
      return false;
    pco_Record->vv_SetRecord(&so.o_Bytes);
    if (o_Errors.b_IsPending())
      return false;
    // The record's bytes its own, so that the row it is given does not
    // copy them.
    so.o_Bytes = CT_Buffer();
    const bool b_Built =
      so.po_Views && (so.po_Views->pcco_Key || so.po_Views->b_KeyHashed) && (so.po_Plan || so.po_Views->pcco_Tokens);
    // The key's hash, from the views or from the record's own key.
    const auto n_KeyHash = [&] {
      if (b_Built && so.po_Views->b_KeyHashed)
        return so.po_Views->n_KeyHash;
      return CT_IdentityMap::sn_Hash(b_Built ? so.po_Views->pcco_Key : pco_Record->vpcco_GetIdentityKey());
    };
    if (pco_Record->vn_GetMatrixRow() > n_IndexedRows && so.n_Id != n_Replacing && !b_Filed(n_KeyHash(), so.n_Id))
    {
      ++m_n_UnfinishedAdds;
      return true;
    }
    if (o_Errors.b_IsPending())
      return false;
    const unsigned n_Reference = pco_Record->vn_Add(*pn_Row);
    if (o_Errors.b_IsPending())
      return false;
    uint32_t n_Added = 0;
    if (so.po_Plan)
      n_Added = pco_Matrix->vn_AddCombined(so.po_Plan.get(), n_Reference);
    else if (b_Built)
      n_Added = pco_Matrix->vn_AddCombined(so.po_Views->pcco_Tokens, n_Reference);
    else if (const CT_TokenArray* pcco_Tokens = pco_Record->vpcco_GetMatrixTokens())
      n_Added = pco_Matrix->vn_AddCombined(pcco_Tokens, n_Reference);
    else
      n_Added = pco_Matrix->vn_AddCombined(pco_Record->vpcco_GetMatrixString(), n_Reference);
    if (n_Added != 0)
      ++*pn_Row;
    if (sb_IsNoFeatures())
    {
      o_Errors.v_ClearError();
      ++m_n_FeaturelessDrops;
      pco_Record->vv_Delete();
      return !o_Errors.b_IsPending();
    }
    if (o_Errors.b_IsPending())
      return false;
    if (pco_Target->m_pco_IdentityMap)
    {
      pco_Target->m_pco_IdentityMap->v_AddHashReference(n_KeyHash(), n_Reference);
      if (o_Errors.b_IsPending())
        return false;
    }
    if (*pn_Row % sn_NotifyEvery == 0)
      vv_Speak(nullptr, sn_NotifyAnalyseProgress, *pn_Row);
    return true;
  };

  for (;;)
  {
    while (!b_ReadEnd && ao_Batches.size() < sn_Ahead)
      v_ReadBatch();
    if (ao_Batches.empty())
      return;
    st_Batch& ro = ao_Batches.front();
    o_Crew.v_Wait(ro.n_Ticket);
    for (st_Ahead& so : ro.ao)
      if (!b_File(so))
        return;
    ao_Spent = std::move(ro.ao);
    ao_Batches.pop_front();
  }
}
