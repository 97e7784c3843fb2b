#include "Foundation/Lingua/FSA/SharedTablesInt.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"

#include <algorithm>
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
  size_t n_SweepAt = 64;  // expired entries are dropped when the map reaches this size
};

// Never destroyed: automata may be set up or dropped during static
// destruction.
st_Registry& so_Registry()
{
  static st_Registry* const spso = new st_Registry;
  return *spso;
}
}  // namespace

std::shared_ptr<const st_SharedTable> CT_SharedTables::spo_Get(const CT_CompiledFSA* pcco_Fsa)
{
  const CT_Buffer& o_Bytes = *pcco_Fsa->pcco_GetBuffer();
  const std::string_view o_Key = so_View(o_Bytes);
  const size_t n_Hash = std::hash<std::string_view>{}(o_Key);
  st_Registry& o = so_Registry();
  {
    const std::lock_guard<std::mutex> o_Guard(o.o_Lock);
    const auto [it_First, it_Last] = o.o_Tables.equal_range(n_Hash);
    for (auto it = it_First; it != it_Last; ++it)
      if (std::shared_ptr<const st_SharedTable> po = it->second.lock(); po && so_View(po->o_Bytes) == o_Key)
        return po;
  }
  std::shared_ptr<st_SharedTable> po_New;
  try
  {
    po_New = std::make_shared<st_SharedTable>();
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;  // the automaton runs without a table
  }
  po_New->o_Bytes.v_Set(&o_Bytes);
  po_New->o_Table.b_Build(pcco_Fsa);

  const std::lock_guard<std::mutex> o_Guard(o.o_Lock);
  try
  {
    // An entry of these bytes whose table has died takes the new one: an
    // automaton set again after its last user went keeps one entry, not one
    // per setting until the next sweep.
    const auto [it_First, it_Last] = o.o_Tables.equal_range(n_Hash);
    const auto it_Dead = std::find_if(it_First, it_Last, [](const auto& o_Entry) { return o_Entry.second.expired(); });
    if (it_Dead != it_Last)
    {
      it_Dead->second = po_New;
      return po_New;
    }
    if (o.o_Tables.size() >= o.n_SweepAt)
    {
      std::erase_if(o.o_Tables, [](const auto& o_Entry) { return o_Entry.second.expired(); });
      o.n_SweepAt = std::max<size_t>(64, 2 * o.o_Tables.size());
    }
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
  const std::lock_guard<std::mutex> o_Guard(o.o_Lock);
  return o.o_Tables.size();
}
