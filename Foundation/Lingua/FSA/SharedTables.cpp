#include "Foundation/Lingua/FSA/SharedTablesInt.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"

#include <functional>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

namespace
{
std::string_view so_View(const CT_Buffer& o_Bytes)
{
  return {static_cast<const char*>(o_Bytes.pcv_GetData()), o_Bytes.n_GetSize()};
}

struct st_Registry
{
  std::mutex o_Lock;
  std::unordered_multimap<size_t, std::weak_ptr<const st_SharedTable>> o_Tables;
};

// Never destroyed: automata may be set up or dropped during static
// destruction.
st_Registry& so_Registry()
{
  static st_Registry* const spso = new st_Registry;
  return *spso;
}

// Set while this thread holds the registry's lock: a table that dies then
// (the last other user went while a lookup held it) cannot take the lock
// again; its entry is left expired and dropped by that lookup.
thread_local bool tl_b_Holding = false;

class CT_Hold
{
public:
  explicit CT_Hold(st_Registry& o) : m_o_Guard(o.o_Lock) { tl_b_Holding = true; }
  ~CT_Hold() { tl_b_Holding = false; }
  CT_Hold(const CT_Hold&) = delete;
  CT_Hold& operator=(const CT_Hold&) = delete;

private:
  std::lock_guard<std::mutex> m_o_Guard;
};

// Drops the expired entries of a hash (under the lock).
void sv_DropExpired(st_Registry& o, size_t n_Hash)
{
  auto [it, it_Last] = o.o_Tables.equal_range(n_Hash);
  while (it != it_Last)
    it = it->second.expired() ? o.o_Tables.erase(it) : std::next(it);
}

// The table's end: its entry leaves the registry with it, so the registry
// holds exactly the living tables.
void sv_Destroy(const st_SharedTable* pcso)
{
  const size_t n_Hash = pcso->n_Hash;
  delete pcso;
  if (tl_b_Holding)
    return;
  st_Registry& o = so_Registry();
  const CT_Hold o_Hold(o);
  sv_DropExpired(o, n_Hash);
}
}  // namespace

std::shared_ptr<const st_SharedTable> CT_SharedTables::spo_Get(const CT_CompiledFSA* pcco_Fsa)
{
  const CT_Buffer& o_Bytes = *pcco_Fsa->pcco_GetBuffer();
  const std::string_view o_Key = so_View(o_Bytes);
  const size_t n_Hash = std::hash<std::string_view>{}(o_Key);
  st_Registry& o = so_Registry();
  {
    const CT_Hold o_Hold(o);
    std::shared_ptr<const st_SharedTable> po_Found;
    const auto [it_First, it_Last] = o.o_Tables.equal_range(n_Hash);
    for (auto it = it_First; it != it_Last && !po_Found; ++it)
      if (std::shared_ptr<const st_SharedTable> po = it->second.lock(); po && so_View(po->o_Bytes) == o_Key)
        po_Found = std::move(po);
    sv_DropExpired(o, n_Hash);
    if (po_Found)
      return po_Found;
  }
  std::shared_ptr<st_SharedTable> po_New;
  try
  {
    st_SharedTable* pso = new st_SharedTable;
    pso->n_Hash = n_Hash;
    po_New = std::shared_ptr<st_SharedTable>(pso, sv_Destroy);  // a failure here destroys pso
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;  // the automaton runs without a table
  }
  po_New->o_Bytes.v_Set(&o_Bytes);
  po_New->o_Table.b_Build(pcco_Fsa);

  const CT_Hold o_Hold(o);
  try
  {
    o.o_Tables.emplace(n_Hash, po_New);
  }
  catch (const std::bad_alloc&)
  {
    // Not shared, still used by this automaton.
  }
  return po_New;
}

size_t CT_SharedTables::sn_Entries()
{
  st_Registry& o = so_Registry();
  const CT_Hold o_Hold(o);
  return o.o_Tables.size();
}
