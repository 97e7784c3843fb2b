// Posting lists read whole: the block decoders against the bitwise reader.
//
// One list per code width (2 to 16) of 20000 postings with gaps of 1 to 3
// rows (and now and then a long one, which writes advances), in 256-byte
// blocks, held in a heap image. FastTab/<w> takes every row from the block
// decoders, Bitwise/<w> from CT_MatrixImp::n_NextRow; items are postings.
#include "Foundation/Database/Matrix/FastTab.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/RAMIO.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr uint32_t sn_Postings = 20000;

struct st_Lists
{
  std::filesystem::path o_Folder;
  std::unique_ptr<CT_MatrixImp> pco_Imp;

  st_Lists()
  {
    char acz_Template[] = "/tmp/quelix-fasttab-XXXXXX";
    o_Folder = ::mkdtemp(acz_Template);
    // Widens byte by byte, which is right only while the path is ASCII, as the template above is.
    const auto o_Name = [&](const char* qccz) {
      const std::string o = (o_Folder / qccz).string();
      return std::u16string(o.begin(), o.end());
    };
    pco_Imp = std::make_unique<CT_MatrixImp>(std::make_unique<CT_RAMIO>(o_Name("b.mdf"), CT_Cache::et_Create),
                                             std::make_unique<CT_RAMIO>(o_Name("b.mtf"), CT_Cache::et_Create));
    pco_Imp->v_InitHeader(17, 4);
    for (unsigned n_Width = 2; n_Width <= 16; ++n_Width)
    {
      st_ColumnCursor so_Cursor;
      // The width doubles as the column number, so a benchmark's argument picks the list and its
      // code width at once.
      pco_Imp->v_StartList(so_Cursor, n_Width, n_Width, 11);
      uint32_t n_Row = 0;
      for (uint32_t n = 0; n < sn_Postings; ++n)
      {
        // Rows strictly ascend. For width 2 the gaps start 8, 2, 3, 1; each 97th posting, the
        // first included, jumps by twice 2^width. At width 16 that is 207 jumps of 131072, about
        // 27 million in all, well within 32 bits.
        n_Row += n % 97 == 0 ? (1u << n_Width) * 2 : 1 + n % 3;
        pco_Imp->v_AppendRow(so_Cursor, n_Row);
      }
      so_Cursor.n_Count = sn_Postings;
      pco_Imp->v_StoreCursor(so_Cursor, n_Width);
    }
  }
  ~st_Lists()
  {
    // Close while the folder still exists, then remove it with whatever the close left there.
    pco_Imp->v_Close();
    std::filesystem::remove_all(o_Folder);
  }
};

st_Lists& so_Lists()
{
  static st_Lists so;
  return so;
}

void BM_FastTab(benchmark::State& o_State)
{
  CT_MatrixImp& o_Imp = *so_Lists().pco_Imp;
  const uint32_t n_Column = static_cast<uint32_t>(o_State.range(0));
  const uint32_t n_First = o_Imp.n_GetListStart(n_Column);
  for (auto _ : o_State)
  {
    // Made again in each pass because v_Take uses the postings up, so its setup is part of the
    // time. Slot 11 matches the last argument of v_StartList above.
    auto pco_Tab =
      KVTMatrix::pco_CreateFastTab(o_Imp.o_GetDataCache(), n_First, o_Imp.n_GetBlockSpaceStart(), o_Imp.n_GetSlot(11));
    uint32_t n_Left = pco_Tab->n_Remaining();
    uint64_t n_Sum = 0;
    while (n_Left != 0)
    {
      // Capped by what the list still holds: with 5 left and 8 available, 5 are taken.
      const uint32_t n_Take = std::min(n_Left, pco_Tab->n_Available());
      for (const uint32_t* pn = pco_Tab->pn_Begin(); pn != pco_Tab->pn_Begin() + n_Take; ++pn)
        n_Sum += *pn;
      pco_Tab->v_Take(n_Take);
      n_Left -= n_Take;
      // The next block is asked for only while postings remain; if there is none, the loop must
      // end here or it could spin without progress.
      if (n_Left != 0 && !pco_Tab->b_NextBlock(o_Imp.o_GetDataCache()))
        break;
    }
    benchmark::DoNotOptimize(n_Sum);
  }
  o_State.SetItemsProcessed(o_State.iterations() * sn_Postings);
}

void BM_Bitwise(benchmark::State& o_State)
{
  CT_MatrixImp& o_Imp = *so_Lists().pco_Imp;
  const uint32_t n_Column = static_cast<uint32_t>(o_State.range(0));
  const uint32_t n_First = o_Imp.n_GetListStart(n_Column);
  for (auto _ : o_State)
  {
    st_ColumnCursor so_Cursor;
    o_Imp.n_OpenCursor(so_Cursor, n_First, 0, 0);
    // 64 bits, since the sum of 20000 row numbers in the millions overflows 32.
    uint64_t n_Sum = 0;
    for (uint32_t n = 0; n < so_Cursor.n_Count; ++n)
      n_Sum += o_Imp.n_NextRow(so_Cursor);
    benchmark::DoNotOptimize(n_Sum);
  }
  o_State.SetItemsProcessed(o_State.iterations() * sn_Postings);
}

// The range must stay within the widths st_Lists builds; other columns have no list.
BENCHMARK(BM_FastTab)->DenseRange(2, 16);
BENCHMARK(BM_Bitwise)->DenseRange(2, 16);
}  // namespace
