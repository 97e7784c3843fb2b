// CT_RecordManager::v_GetRecords: many records read at once
// (RecordManager.h).
//
// Every record the table places is read as one piece of CT_File::sn_JumpFill
// bytes at its entry, up to sn_Chunk pieces in one batch, into the thread's
// scratch; 99 % of a TM's records fit a piece (they are mostly below 300
// bytes). A piece that holds its whole entry is checked as a lone read
// checks it (head, kind, key, checksum, zero padding) and its payload copied
// to the caller's buffer. A record whose sound head says it is longer than
// its piece, up to 64 KiB, is read whole in a second batch of the chunk's
// long records (a lone read would take two reads for it) and checked the
// same way. Every
// other record (missing from the table, or failing any check) is read
// again by itself,
// which finds its bytes or meets the very error a lone read meets: the
// batch only ever saves reads, it decides nothing a lone read would decide
// otherwise.
//
// A record kept by the read cache (CT_RecordCache) at the offset the table
// gives is handed out from there, without a read; every record a batch
// reads soundly is kept.
//
// The scratch (sn_Chunk pieces, 128 KB) is kept by each thread that reads a
// batch, for its next one: the kernel writing into memory it wrote into
// before costs a third of writing into fresh heap pages on this kind of
// virtual machine (a weak lookup's 250 reads: about 0.25 against 2.5 ms of
// system time), and the heap is spared the allocation and the trim.
#include "Platform/Basis/Files/BatchRead.h"
#include "Platform/Basis/Records/RecordFormatInt.h"
#include "Platform/Basis/Records/RecordManager.h"

#include <algorithm>
#include <vector>

using namespace RecordFormat;

namespace
{
constexpr unsigned sn_Piece = CT_File::sn_JumpFill;
constexpr unsigned sn_Chunk = 256;

struct st_Scratch
{
  std::vector<unsigned char> ab_Bytes = std::vector<unsigned char>(sn_Chunk * sn_Piece);
  std::vector<CT_BatchRead::st_Piece> aso_Pieces;
  std::vector<unsigned> an_Records;    // the record (index into the call's list) of each piece
  std::vector<unsigned char> ab_Long;  // the long records' whole entries (grown as needed, kept)
  std::vector<CT_BatchRead::st_Piece> aso_Long;
  std::vector<unsigned> an_LongRecords;
  std::vector<bool> ab_Alone;  // per record of the call: to be read by itself
};
thread_local st_Scratch so_Scratch;
}  // namespace

void CT_RecordManager::sv_PrepareBatches()
{
  // The scratch is made (and its pages written) at its first use here.
  static_cast<void>(so_Scratch.ab_Bytes.size());
  CT_BatchRead::sv_Prepare();
}

void CT_RecordManager::v_GetRecords(const unsigned* an_Ids, unsigned n_Count, CT_Buffer* const* apco_Out,
                                    std::unique_ptr<st_Error>* apo_Errors)
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  const auto v_ReadAlone = [&](unsigned i) {
    apco_Out[i]->v_Clear();
    v_GetRecord(an_Ids[i], apco_Out[i]);
    apo_Errors[i] = o_Errors.b_IsPending() ? o_Errors.po_TakeError() : nullptr;
  };
  // A file closed or damaged (salvage reading included) fails or serves
  // each record by itself.
  if (!b_IsOpen() || m_b_Damaged || n_Count < 2)
  {
    for (unsigned i = 0; i < n_Count; ++i)
      v_ReadAlone(i);
    return;
  }

  const uint64_t n_Limit = m_so_Header.n_LogEnd;
  st_Scratch& so = so_Scratch;
  so.ab_Alone.assign(n_Count, false);
  for (unsigned n_First = 0; n_First < n_Count; n_First += sn_Chunk)
  {
    const unsigned n_End = std::min(n_Count, n_First + sn_Chunk);
    so.aso_Pieces.clear();
    so.an_Records.clear();
    for (unsigned i = n_First; i < n_End; ++i)
    {
      apo_Errors[i].reset();
      const uint64_t* pcn_Offset = m_ao_Records.pn_Find(an_Ids[i]);
      if (pcn_Offset == nullptr || !sb_EntryPlaceSound(*pcn_Offset, n_Limit))
      {
        so.ab_Alone[i] = true;
        continue;
      }
      uint32_t n_Kept = 0;
      if (const unsigned char* pcb_Kept = m_o_Cache.pcb_Find(an_Ids[i], *pcn_Offset, &n_Kept))
      {
        apco_Out[i]->v_Set(pcb_Kept, n_Kept, apco_Out[i]->n_GetGrowth());
        // A buffer without memory for the record: the lone read meets it again.
        if (!o_Errors.b_IsPending())
          continue;
        o_Errors.v_ClearError();
        so.ab_Alone[i] = true;
        continue;
      }
      void* pv = so.ab_Bytes.data() + size_t(sn_Piece) * so.aso_Pieces.size();
      so.aso_Pieces.push_back({*pcn_Offset, pv, sn_Piece, 0});
      so.an_Records.push_back(i);
    }
    CT_BatchRead::sv_Read(h_GetHandle(), so.aso_Pieces.data(), static_cast<unsigned>(so.aso_Pieces.size()));

    // Checks the piece of record i and hands its payload out; false when
    // the piece does not hold a sound entry whole (with its head in
    // *pso_Head when that much is sound).
    const auto b_Take = [&](const CT_BatchRead::st_Piece& so_Piece, unsigned i, st_EntryHead* pso_Head) {
      const auto* pb = static_cast<const unsigned char*>(so_Piece.pv_Buffer);
      st_EntryHead& so_Head = *pso_Head;
      uint32_t n_Crc = 0;
      const bool b_Sound =
        so_Piece.i_Result >= static_cast<int64_t>(sn_EntryHeaderSize) &&
        sb_ReadEntryHead(pb, so_Piece.n_Offset, n_Limit, &so_Head) && so_Head.n_Kind == et_RecordPut &&
        so_Head.n_Key == an_Ids[i] && sn_EntryHeaderSize + so_Head.n_Padded <= so_Piece.i_Result &&
        (n_Crc = so_Head.n_Crc, sb_PaddedPayloadSound(pb + sn_EntryHeaderSize, 0, so_Head.n_Padded, so_Head, &n_Crc)) &&
        n_Crc == so_Head.n_StoredCrc;
      CT_Buffer* pco = apco_Out[i];
      if (b_Sound)
      {
        pco->v_Set(pb + sn_EntryHeaderSize, so_Head.n_Length, pco->n_GetGrowth());
        m_o_Cache.v_Put(an_Ids[i], so_Piece.n_Offset, pb + sn_EntryHeaderSize, so_Head.n_Length);
      }
      // A buffer without memory for the record: the lone read meets it again.
      if (!b_Sound || o_Errors.b_IsPending())
      {
        o_Errors.v_ClearError();
        return false;
      }
      return true;
    };
    so.aso_Long.clear();
    so.an_LongRecords.clear();
    size_t n_LongBytes = 0;
    for (size_t k = 0; k < so.aso_Pieces.size(); ++k)
    {
      const CT_BatchRead::st_Piece& so_Piece = so.aso_Pieces[k];
      const unsigned i = so.an_Records[k];
      st_EntryHead so_Head;
      so_Head.n_Kind = 0;
      if (b_Take(so_Piece, i, &so_Head))
        continue;
      // A full piece with a sound head of the record, too short for its
      // entry: read whole in the second batch, up to one check chunk (a
      // longer one is read alone, which checks it in chunks before it
      // allocates what a damaged length may state).
      const uint64_t n_Size = uint64_t(sn_EntryHeaderSize) + so_Head.n_Padded;
      if (so_Head.n_Kind == et_RecordPut && so_Head.n_Key == an_Ids[i] &&
          so_Piece.i_Result == static_cast<int64_t>(sn_Piece) && n_Size > sn_Piece && n_Size <= sn_CheckChunk)
      {
        so.aso_Long.push_back({so_Piece.n_Offset, nullptr, static_cast<unsigned>(n_Size), 0});
        so.an_LongRecords.push_back(i);
        n_LongBytes += n_Size;
      }
      else
        so.ab_Alone[i] = true;
    }
    if (so.aso_Long.empty())
      continue;
    if (so.ab_Long.size() < n_LongBytes)
      so.ab_Long.resize(n_LongBytes);
    unsigned char* pb_Long = so.ab_Long.data();
    for (CT_BatchRead::st_Piece& so_Piece : so.aso_Long)
    {
      so_Piece.pv_Buffer = pb_Long;
      pb_Long += so_Piece.n_Length;
    }
    CT_BatchRead::sv_Read(h_GetHandle(), so.aso_Long.data(), static_cast<unsigned>(so.aso_Long.size()));
    for (size_t k = 0; k < so.aso_Long.size(); ++k)
    {
      st_EntryHead so_Head;
      if (!b_Take(so.aso_Long[k], so.an_LongRecords[k], &so_Head))
        so.ab_Alone[so.an_LongRecords[k]] = true;
    }
  }
  for (unsigned i = 0; i < n_Count; ++i)
    if (so.ab_Alone[i])
      v_ReadAlone(i);
}
