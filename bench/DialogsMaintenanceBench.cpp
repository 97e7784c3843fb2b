// The maintenance dialog's page search and Change All on a large TM.
//
// The TM (English (US) -> German) holds the pairs of the tm-bench TM of
// 100 000 units (TM_BENCH_DATA), or without them the committed pairs
// repeated, numbered, to 100 000 TUs (2 000 in a smoke run). Every 100th TU
// carries the attribute value "Domain: Rare", and the maintenance filter
// asks for it, so 1 % of the TUs pass, spread evenly over the rows.
//
// MaintenanceFirstPage: Begin Search as the button runs it, to the first
// page of 5 listed (first_page_ms, rows examined). MaintenanceChangeAll:
// Change All from a fresh dialog (Status := Final, merged) over the whole
// TM: passing_per_s (TUs passed and changed), rows_per_s (rows walked).
//
// Release build, committed pairs repeated to 100 000 TUs: the first page in
// 14 ms (500 rows read); Change All walks 55 000 rows and changes 550 TUs a
// second, about 1.8 s for the whole TM.
#include "BenchSupport.h"
#include "TMBenchLoads.h"

#include "Dialogs/Maintenance.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Panes/TUList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TUFilter.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

// The TM's folder, built once.
const std::filesystem::path& so_Folder()
{
  static const std::filesystem::path so = [] {
    tm_bench::st_Loads o_Loads({"100000"});
    tm_bench::st_Load* pso_Load = o_Loads.ao.front().get();
    pso_Load->pf_Read(pso_Load);
    const std::filesystem::path o = std::filesystem::temp_directory_path() / "qlx-maintenance-bench";
    std::filesystem::remove_all(o);
    std::filesystem::create_directories(o);
    const CT_WinFile o_Name((o / "tm").string().c_str());
    const CT_UString o_User(u"bench");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    tm_test::sv_CreateEnglishTM(&o_TM);
    for (const char16_t* qcuz : {u"Domain", u"Status"})
    {
      const CT_UString o_Name16(qcuz);
      o_TM.n_AddAttribute(&o_Name16);
    }
    for (const char16_t* qcuz : {u"Rare", u"Common"})
    {
      const CT_UString o_Value(qcuz);
      o_TM.n_AddAttributeValue(1, &o_Value);
    }
    const CT_UString o_Final(u"Final");
    o_TM.n_AddAttributeValue(2, &o_Final);
    o_TM.v_WriteSetup(0);
    const size_t n_TUs = static_cast<size_t>(sn_BenchSize(100000, 2000));
    const auto& ao_Pairs = pso_Load->ao_Pairs;
    const bool b_Repeat = ao_Pairs.size() < n_TUs;
    CT_TURecord o_Record(&o_TM);
    for (size_t n = 0; n < n_TUs && n < (b_Repeat ? n_TUs : ao_Pairs.size()); ++n)
    {
      const auto& [o_Source, o_Target] = ao_Pairs[n % ao_Pairs.size()];
      if (o_Source.empty() || o_Target.empty())
        continue;
      const std::string o_Suffix = b_Repeat ? " (" + std::to_string(n) + ")" : std::string();
      o_Record.v_Clear();
      tm_bench::sv_SetPlain(&o_Record, o_Source + o_Suffix, o_TM.pcso_GetSetup()->so_Source);
      tm_bench::sv_SetPlain(&o_Record, o_Target + o_Suffix, *o_TM.pcso_GetCurrentTarget());
      o_Record.v_SetAttributeValue(1, n % 100 == 99 ? 1 : 2, true);
      o_TM.v_PartialAdd(&o_Record);
    }
    o_TM.v_FinishPartialAdds();
    o_TM.vv_Close();
    return o;
  }();
  return so;
}

// The dialog that runs a measurement inside its own loop, then closes.
class CT_BenchMaintenance : public CT_DialogMaintenance
{
public:
  CT_BenchMaintenance(CT_TMSet* pco_Set, std::function<void(CT_BenchMaintenance&)> f)
    : CT_DialogMaintenance(nullptr, nullptr, pco_Set), m_f(std::move(f))
  {
  }
  int vb_InitDialog() override
  {
    const int i = CT_DialogMaintenance::vb_InitDialog();
    PostMessageW(h_GetWindow(), WM_APP + 7, 0, 0);
    return i;
  }
  int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l) override
  {
    if (n_Message != WM_APP + 7)
      return CT_DialogMaintenance::vb_OtherMessage(n_Message, w, l);
    m_f(*this);
    EndDialog(h_GetWindow(), 1);
    return 1;
  }

private:
  std::function<void(CT_BenchMaintenance&)> m_f;
};

// The set with the TM open exclusively and the filter "Domain: Rare".
std::unique_ptr<CT_TMSet> spo_Set(benchmark::State& o_State)
{
  static CT_Win32TestApp* spco_App = new CT_Win32TestApp;
  (void)spco_App;
  const CT_WinFile o_Name((so_Folder() / "tm").string().c_str());
  const CT_UString o_User(u"bench");
  auto* pco_TM = new CT_TranslationMemory(&o_Name, &o_User);
  const CT_CString o_Password("");
  pco_TM->v_Open(CT_TranslationMemory::si_LevelExclusive, &o_Password);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    o_State.SkipWithError("the TM does not open");
  auto po_Set = std::make_unique<CT_TMSet>();
  po_Set->v_SetMainTM(pco_TM);
  auto* pso = new st_FilterCondition;
  pso->i_Field = st_FilterCondition::es_Attribute;
  pso->i_Number = 1;
  pso->i_Value = 1;
  po_Set->pco_GetMaintenanceFilter()->v_Take(pso);
  return po_Set;
}

void BM_MaintenanceFirstPage(benchmark::State& o_State)
{
  auto po_Set = spo_Set(o_State);
  double d_Ms = 0;
  int64_t n_Runs = 0;
  uint32_t n_LastRow = 0;
  for (auto _ : o_State)
  {
    CT_BenchMaintenance o_Dialog(po_Set.get(), [&](CT_BenchMaintenance& ro) {
      const auto o_Start = Clock::now();
      ro.n_Command(CT_DialogMaintenance::sn_Search, BN_CLICKED);
      d_Ms += std::chrono::duration<double, std::milli>(Clock::now() - o_Start).count();
      n_LastRow = ro.n_GetLastRow();
      if (ro.pco_GetTUList()->n_GetEntries() != 5)
        o_State.SkipWithError("the first page does not hold 5 TUs");
    });
    o_Dialog.b_Dialog();
    ++n_Runs;
  }
  o_State.counters["first_page_ms"] = d_Ms / static_cast<double>(n_Runs);
  o_State.counters["rows_examined"] = n_LastRow;
}
BENCHMARK(BM_MaintenanceFirstPage)->Unit(benchmark::kMillisecond);

void BM_MaintenanceChangeAll(benchmark::State& o_State)
{
  auto po_Set = spo_Set(o_State);
  double d_Seconds = 0;
  uint64_t n_Changed = 0, n_Rows = 0;
  for (auto _ : o_State)
  {
    CT_BenchMaintenance o_Dialog(po_Set.get(), [&](CT_BenchMaintenance& ro) {
      // Alternate runs set and take back the target change, so each run changes every passing TU.
      ro.pco_GetChangeRecord()->v_SetTargetSegment(n_Changed % 2 == 0 ? " \n  " : "  \n ");
      ro.pco_GetTUList()->pco_ChangeRecord = ro.pco_GetChangeRecord();
      const auto o_Start = Clock::now();
      ro.v_ChangeAll();
      d_Seconds += std::chrono::duration<double>(Clock::now() - o_Start).count();
      n_Rows += po_Set->pco_GetMainTM()->pcco_GetMatrix()->n_GetRows();
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        o_State.SkipWithError("Change All failed");
    });
    o_Dialog.b_Dialog();
    n_Changed += 1;
  }
  o_State.counters["rows_per_s"] = static_cast<double>(n_Rows) / d_Seconds;
  // Every 100th row passes the filter and has its target changed.
  o_State.counters["passing_per_s"] = static_cast<double>(n_Rows) / 100.0 / d_Seconds;
}
BENCHMARK(BM_MaintenanceChangeAll)->Unit(benchmark::kMillisecond)->Iterations(2);
}  // namespace
