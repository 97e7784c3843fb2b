// The TU filter of an exchange run: an export writes only the TUs it
// passes; an import adds as new only the units it passes, while merges and
// replacements of existing TUs are not filtered.
#include "TMXTestSupport.h"

#include "TranslationMemory/TUFilter.h"

namespace
{
// The counts of 5010 (exported, read).
class CT_ExportCounts : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (n_Code != CT_MatrixDatabase::sn_NotifyExportDone)
      return;
    m_an.clear();
    for (const st_FormatArg& so_Arg : o_Args.ao_Get())
      m_an.push_back(so_Arg.n_Unsigned);
  }
  std::vector<uint64_t> m_an;
};

struct st_Condition
{
  int i_Operator;
  int i_Field;
  int i_Number;
  int i_Value;
};

void sv_Fill(CT_TUFilter* pco_Filter, const std::vector<st_Condition>& ao)
{
  for (const st_Condition& o : ao)
  {
    auto* pso = new st_FilterCondition;
    pso->i_Operator = o.i_Operator;
    pso->i_Field = o.i_Field;
    pso->i_Number = o.i_Number;
    pso->i_Value = o.i_Value;
    pco_Filter->v_Take(pso);
  }
}

// Attribute 1 is Domain (1 Law, 2 Tax), attribute 2 Client (1 Acme).
constexpr st_Condition so_Law{st_FilterCondition::es_Equal, st_FilterCondition::es_Attribute, 1, 1};
constexpr st_Condition so_NotLaw{st_FilterCondition::es_Not, st_FilterCondition::es_Attribute, 1, 1};
constexpr st_Condition so_Tax{st_FilterCondition::es_Equal, st_FilterCondition::es_Attribute, 1, 2};
constexpr st_Condition so_Acme{st_FilterCondition::es_Equal, st_FilterCondition::es_Attribute, 2, 1};
constexpr st_Condition so_Or{st_FilterCondition::es_Or, 0, 0, 0};
}  // namespace

using ExchangeFilter = TMXFolder;

// The fixture: "Tom & Jerry ..." (Tax), "Only the source" (no value, no
// target), "Open the file." (Law).
TEST_F(ExchangeFilter, ExportWritesOnlyWhatTheFilterPasses)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::vector<st_Condition> ao_Filter;
    std::vector<uint64_t> an_Counts;  // exported, read
    std::vector<const char*> aqccz_Sources;
  } ao_Cases[] = {
    {"empty filter", {}, {3, 3}, {"Tom &amp; Jerry", "Only the source", "Open the file."}},
    {"law", {so_Law}, {1, 3}, {"Open the file."}},
    {"not law", {so_NotLaw}, {2, 3}, {"Tom &amp; Jerry", "Only the source"}},
    {"law or tax", {so_Law, so_Or, so_Tax}, {2, 3}, {"Tom &amp; Jerry", "Open the file."}},
    {"nobody's", {so_Acme}, {0, 3}, {}},
  };
  auto po_TM = po_Fixture();
  ASSERT_FALSE(sb_Pending());
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Name);
    CT_TUFilter o_Filter;
    sv_Fill(&o_Filter, o.ao_Filter);
    st_TMExchangeSettings o_Settings;
    o_Settings.i_Format = es_FormatTMX;
    o_Settings.o_File = CT_WinFile(o_Path("out.tmx").c_str());
    o_Settings.pco_Filter = &o_Filter;
    CT_ExportCounts o_Counts;
    po_TM->vv_AddListener(&o_Counts);
    po_TM->v_ExportFile(&o_Settings);
    po_TM->vv_RemoveListener(&o_Counts);
    ASSERT_FALSE(sb_Pending());
    EXPECT_EQ(o_Counts.m_an, o.an_Counts);
    const std::string o_File = so_ReadFile(o_Path("out.tmx"));
    size_t n_Units = 0;
    for (size_t n = o_File.find("<tu "); n != std::string::npos; n = o_File.find("<tu ", n + 1))
      ++n_Units;
    EXPECT_EQ(n_Units, o.aqccz_Sources.size()) << o_File;
    for (const char* qccz : o.aqccz_Sources)
      EXPECT_NE(o_File.find(qccz), std::string::npos) << qccz;
  }
}

// The fixture's export imported under a filter: into a new TM only the
// passed units are added (the unit without a target stays invalid); into a
// TM holding "Open the file." with another target, overwrite replaces it
// whatever the filter says.
TEST_F(ExchangeFilter, ImportAddsOnlyWhatTheFilterPasses)
{
  auto po_Fixture_ = po_Fixture();
  v_Export(po_Fixture_.get(), "out.tmx");
  ASSERT_FALSE(sb_Pending());
  const std::string o_Tom = "Tom & Jerry < Spike > Tyke \\u8594? | Tom & Jerry | Domain: Tax | checked";
  const std::string o_Open = "Open the file. | \xd6"
                             "ffnen Sie die Datei. | Domain: Law | ";
  struct st_Case
  {
    const char* qccz_Name;
    bool b_Holding;  // the TM holds "Open the file." -> "Alt." (Law)
    std::vector<st_Condition> ao_Filter;
    std::vector<uint64_t> an_Counts;  // read, updated, added, invalid
    std::vector<std::string> ao_TUs;
  } ao_Cases[] = {
    {"empty filter", false, {}, {3, 0, 2, 1}, {o_Tom, o_Open}},
    {"law", false, {so_Law}, {3, 0, 1, 1}, {o_Open}},
    {"tax or law", false, {so_Tax, so_Or, so_Law}, {3, 0, 2, 1}, {o_Tom, o_Open}},
    {"nobody's", false, {so_Acme}, {3, 0, 0, 1}, {}},
    {"replace unfiltered", true, {so_Acme}, {3, 1, 0, 1}, {o_Open}},
  };
  unsigned n_Case = 0;
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Name);
    auto po_Into = po_CreateTM("into" + std::to_string(++n_Case));
    sv_AddNames(po_Into.get());
    if (o.b_Holding)
      sv_AddUnits(po_Into.get(), {{"Open the file.", "Alt.", nullptr, 1, nullptr}});
    ASSERT_FALSE(sb_Pending());
    CT_TUFilter o_Filter;
    sv_Fill(&o_Filter, o.ao_Filter);
    st_TMExchangeSettings o_Settings;
    o_Settings.i_Format = es_FormatTMX;
    o_Settings.i_ExistingTUMode = 2;
    o_Settings.o_UserName = u"carl";
    o_Settings.o_File = CT_WinFile(o_Path("out.tmx").c_str());
    o_Settings.pco_Filter = &o_Filter;
    CT_ImportHearer o_Hearer;
    po_Into->vv_AddListener(&o_Hearer);
    po_Into->v_Import(&o_Settings);
    po_Into->vv_RemoveListener(&o_Hearer);
    ASSERT_FALSE(sb_Pending());
    const auto aan = o_Hearer.Numbers(CT_MatrixDatabase::sn_NotifyImportDone);
    ASSERT_EQ(aan.size(), 1u);
    EXPECT_EQ(aan.back(), o.an_Counts);
    EXPECT_EQ(sao_TUs(po_Into.get()), o.ao_TUs);
  }
}
