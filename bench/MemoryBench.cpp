// The memory manager against the C library's malloc and mimalloc, in one run:
// class-pool blocks (compared with 48-byte blocks, the pooled objects' size),
// small blocks (8 to 256 bytes) and medium blocks (257 to 4096 bytes),
// single-threaded and with 4 threads, the 4 threads on one pool and on a pool
// each. Each iteration allocates a batch of 64 blocks of varying sizes and
// frees them again, so that free lists and not only one hot slot are
// exercised; items are allocate+free pairs.
//
// Every figure is taken in a process that already has a second thread, as
// every real program has (the window toolkit starts threads): allocators
// that skip their locks while a process has one thread would otherwise show
// figures no program sees.
#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Memory/Heap.h"

#include <benchmark/benchmark.h>
#include <mimalloc.h>

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <thread>
#include <type_traits>

namespace
{
constexpr int si_Batch = 64;

// A thread that sleeps until the process ends, started before the first
// benchmark runs. It waits in pause(), not on a static condition variable:
// exit destroys statics while the thread still waits, and destroying a
// condition variable with a waiter blocks for ever.
const bool sb_SecondThread = [] {
  std::thread([] {
    for (;;)
      pause();
  }).detach();
  return true;
}();

// The batch's pointers, 2 KB into a 4 KB-aligned area for every allocator.
// On the stack they would lie wherever the environment's size puts them; at
// 4 KB offsets 0 to 31 their stores falsely alias the hot fields of page
// headers and cost 2x in some runs and not in others.
template <class Pointer>
struct alignas(4096) st_Slots
{
  char ac_Gap[2048];
  Pointer ap[si_Batch];
};

// The C library's own malloc and free, looked up in the C library itself:
// the mimalloc library linked beside it replaces the process's malloc and
// free (and their __libc_ aliases), so the plain names would measure
// mimalloc twice.
struct st_Glibc
{
  using pf_Malloc = void* (*)(size_t);
  using pf_Free = void (*)(void*);
  static inline void* spv_Libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  static inline pf_Malloc spf_Malloc = reinterpret_cast<pf_Malloc>(dlsym(spv_Libc, "malloc"));
  static inline pf_Free spf_Free = reinterpret_cast<pf_Free>(dlsym(spv_Libc, "free"));
  static void* spv_Alloc(size_t n) { return spf_Malloc(n); }
  static void sv_Free(void* pv) { spf_Free(pv); }
};

struct st_Mimalloc
{
  static void* spv_Alloc(size_t n) { return mi_malloc(n); }
  static void sv_Free(void* pv) { mi_free(pv); }
};

struct st_Quelix
{
  static void* spv_Alloc(size_t n) { return CT_Heap::spv_Malloc(n); }
  static void sv_Free(void* pv) { CT_Heap::sv_Free(pv); }
};

// The same heap with per-thread default pools (the one-processor mode), for
// comparison: threads then rarely meet on one pool's lock.
struct st_QuelixPerThread : st_Quelix
{
};

// Objects of pooled classes, as the libraries declare them; one class per
// benchmark thread, because one thread owns the objects of a pooled class.
#define QLX_BENCH_POOLED_CLASS(Class)                                                                                  \
  class Class                                                                                                          \
  {                                                                                                                    \
    QLX_CLASS_POOL                                                                                                     \
  public:                                                                                                              \
    char ac_Payload[48];                                                                                               \
  };                                                                                                                   \
  QLX_DEFINE_CLASS_POOL(Class, 64)
QLX_BENCH_POOLED_CLASS(CT_PooledObject0)
QLX_BENCH_POOLED_CLASS(CT_PooledObject1)
QLX_BENCH_POOLED_CLASS(CT_PooledObject2)
QLX_BENCH_POOLED_CLASS(CT_PooledObject3)

// Sizes spread over a range, fixed per run.
struct st_Sizes
{
  size_t an[si_Batch];
  st_Sizes(size_t n_Min, size_t n_Max)
  {
    uint32_t n_Seed = 12345;
    for (size_t& n : an)
    {
      n_Seed = n_Seed * 1103515245u + 12345u;
      n = n_Min + (n_Seed >> 8) % (n_Max - n_Min + 1);
    }
  }
};

template <class Allocator>
void sv_Batches(benchmark::State& o_State, const st_Sizes& so_Sizes)
{
  CT_Heap::sv_TestingOnlyForceOneProcessor(std::is_same_v<Allocator, st_QuelixPerThread>);
  st_Slots<void*> so_Slots;
  void** apv = so_Slots.ap;
  for (auto _ : o_State)
  {
    for (int i = 0; i < si_Batch; ++i)
      apv[i] = Allocator::spv_Alloc(so_Sizes.an[i]);
    benchmark::DoNotOptimize(apv);
    for (int i = 0; i < si_Batch; ++i)
      Allocator::sv_Free(apv[(i * 7) % si_Batch]);  // not in allocation order
  }
  o_State.SetItemsProcessed(o_State.iterations() * si_Batch);
}

template <class Allocator>
void BM_Small(benchmark::State& o_State)
{
  static const st_Sizes so_Sizes(8, 256);
  sv_Batches<Allocator>(o_State, so_Sizes);
}

template <class Allocator>
void BM_Medium(benchmark::State& o_State)
{
  static const st_Sizes so_Sizes(257, 4096);
  sv_Batches<Allocator>(o_State, so_Sizes);
}

template <class Allocator>
void BM_Fixed48(benchmark::State& o_State)
{
  static const st_Sizes so_Sizes(48, 48);
  sv_Batches<Allocator>(o_State, so_Sizes);
}

template <class Object>
void sv_ClassBatches(benchmark::State& o_State)
{
  st_Slots<Object*> so_Slots;
  Object** apo = so_Slots.ap;
  for (auto _ : o_State)
  {
    for (int i = 0; i < si_Batch; ++i)
      apo[i] = new Object;
    benchmark::DoNotOptimize(apo);
    for (int i = 0; i < si_Batch; ++i)
      delete apo[(i * 7) % si_Batch];
  }
  o_State.SetItemsProcessed(o_State.iterations() * si_Batch);
}

// All threads on one class pool.
void BM_ClassPoolShared(benchmark::State& o_State)
{
  sv_ClassBatches<CT_PooledObject0>(o_State);
}

// Every thread has its own class here, so the pools' locks are uncontended.
void BM_ClassPool(benchmark::State& o_State)
{
  switch (o_State.thread_index() % 4)
  {
  case 0:
    sv_ClassBatches<CT_PooledObject0>(o_State);
    break;
  case 1:
    sv_ClassBatches<CT_PooledObject1>(o_State);
    break;
  case 2:
    sv_ClassBatches<CT_PooledObject2>(o_State);
    break;
  default:
    sv_ClassBatches<CT_PooledObject3>(o_State);
    break;
  }
}
}  // namespace

BENCHMARK(BM_ClassPool)->Threads(1)->Threads(4);
BENCHMARK(BM_ClassPoolShared)->Threads(4);
BENCHMARK_TEMPLATE(BM_Fixed48, st_Glibc)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Fixed48, st_Mimalloc)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Fixed48, st_Quelix)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Fixed48, st_QuelixPerThread)->Threads(4);
BENCHMARK_TEMPLATE(BM_Small, st_Glibc)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Small, st_Mimalloc)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Small, st_Quelix)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Small, st_QuelixPerThread)->Threads(4);
BENCHMARK_TEMPLATE(BM_Medium, st_Glibc)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Medium, st_Mimalloc)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Medium, st_Quelix)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(BM_Medium, st_QuelixPerThread)->Threads(4);
