// CT_MatrixDatabase's import, export and reorganisation: counts, rows and
// notifications; refusals that leave the TM unchanged; and a reorganisation
// that, failed or killed at any step, leaves the old TM byte for byte or the
// new one whole, with no file of the rebuild behind.
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Foundation/Database/tests/MatrixDatabaseTestSupport.h"
#include "Foundation/Database/tests/SequentialFile.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Marker = CT_ReorganizeMarker;

// One notification: its code, its numbers and its texts.
struct st_Heard
{
  unsigned n_Code;
  std::vector<uint64_t> an_Numbers;
  std::vector<std::u16string> ao_Texts;
};

class CT_Hearer : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    st_Heard so{n_Code, {}, {}};
    for (const st_FormatArg& so_Arg : o_Args.ao_Get())
      if (so_Arg.eo_Kind == st_FormatArg::et_Text16)
        so.ao_Texts.emplace_back(so_Arg.qcuz_Text);
      else
        so.an_Numbers.push_back(so_Arg.n_Unsigned);
    m_aso_Heard.push_back(so);
  }
  // The numbers heard with the code, one list per notification.
  std::vector<std::vector<uint64_t>> Numbers(unsigned n_Code) const
  {
    std::vector<std::vector<uint64_t>> a;
    for (const st_Heard& so : m_aso_Heard)
      if (so.n_Code == n_Code)
        a.push_back(so.an_Numbers);
    return a;
  }
  std::vector<unsigned> Codes() const
  {
    std::vector<unsigned> a;
    for (const st_Heard& so : m_aso_Heard)
      if (so.n_Code != CT_MatrixDatabase::sn_NotifyAnalyseProgress &&
          so.n_Code != CT_MatrixDatabase::sn_NotifyExportProgress)
        a.push_back(so.n_Code);
    return a;
  }
  std::vector<st_Heard> m_aso_Heard;
};

unsigned sn_Pumped = 0;
// The pump touches windows: only the thread that runs the operation may
// call it, never a helper of the rebuild or of a crew.
std::thread::id so_PumpThread;
std::atomic<bool> sb_PumpedElsewhere{false};

// A punctuation-only sentence gives the English encoder no features.
const std::u16string so_Featureless = u"... !!! ---";

class MatrixDatabaseBulkTest : public MatrixDatabaseTestBase
{
protected:
  void SetUp() override
  {
    MatrixDatabaseTestBase::SetUp();
    sn_Pumped = 0;
    so_PumpThread = std::this_thread::get_id();
    sb_PumpedElsewhere = false;
    CT_MatrixDatabase::sv_SetMessagePump([] {
      if (std::this_thread::get_id() != so_PumpThread)
        sb_PumpedElsewhere = true;
      else
        ++sn_Pumped;
    });
  }
  void TearDown() override
  {
    CT_MatrixDatabase::sv_SetMessagePump(nullptr);
    EXPECT_FALSE(sb_PumpedElsewhere);
    Marker::TESTING_ONLY_sv_SetStepHook(nullptr);
    MatrixDatabaseTestBase::TearDown();
  }
  // The folder's files and their bytes; in a fuzzy-index data file the
  // update stamp, which every write lock raises, reads as 0.
  std::map<std::string, std::string> Files() const
  {
    std::map<std::string, std::string> ao;
    for (const auto& o_Entry : std::filesystem::directory_iterator(m_o_Folder))
      if (o_Entry.is_regular_file())
      {
        std::string o_Bytes = so_ReadFile(o_Entry.path().string());
        if (o_Entry.path().extension() == ".mdf" && o_Bytes.size() >= 76)
          o_Bytes.replace(68, 8, 8, '\0');
        ao[o_Entry.path().filename().string()] = o_Bytes;
      }
    return ao;
  }
  // A new open set of the texts (added one by one; those without features
  // are left out), returned as the expected records.
  std::map<unsigned, std::u16string> MakeTM(const std::vector<std::u16string>& ao_Texts)
  {
    m_po = po_New();
    sv_Create(m_po.get());
    std::map<unsigned, std::u16string> o_Records;
    for (const auto& o : ao_Texts)
    {
      const unsigned n = sn_Add(m_po.get(), o);
      if (sn_Code() == CT_SentenceMatrix::sn_ErrorNoFeatures)
        sv_Clear();
      else
        o_Records[n] = o;
    }
    EXPECT_FALSE(sb_Pending());
    return o_Records;
  }
  // Reserves a target name beside the TM, as the callers do, and makes the
  // target set for it.
  std::unique_ptr<CT_MatrixDatabase> Target(const std::string& o_Folder = "")
  {
    CT_UString o_Name(o_Path16(o_Folder.empty() ? "tm.tmq" : o_Folder + "/tm.tmq"));
    CT_FileSystem::sv_MakeTemporaryName(&o_Name, u"~QLX", u"TMQ", 0);
    EXPECT_FALSE(sb_Pending());
    const CT_WinFile o_File(o_Name);
    return std::make_unique<CT_MatrixDatabase>(&o_File, m_po.get());
  }
  // Reorganises the open set; the error code, 0 for success.
  unsigned Reorganize(CT_Hearer* pco_Hearer = nullptr)
  {
    auto po_Target = Target();
    CT_SentenceRecord o_Record(nullptr);
    if (pco_Hearer)
      m_po->vv_AddListener(pco_Hearer);
    m_po->vv_ReOrganize(po_Target.get(), &o_Record);
    if (pco_Hearer)
      m_po->vv_RemoveListener(pco_Hearer);
    return sb_Pending() ? sn_Code() : 0;
  }
  // The new state: the records' texts are the expected ones (in order),
  // rows run 1..n, and every record is found exactly and fuzzily.
  std::string CheckRebuilt(const std::vector<std::u16string>& ao_Texts)
  {
    const auto o_Records = so_Records(m_po.get());
    std::vector<std::u16string> ao_Found;
    for (const auto& [n, o] : o_Records)
      ao_Found.push_back(o);
    if (ao_Found != ao_Texts)
      return "records differ";
    if (m_po->n_GetRows() != ao_Texts.size())
      return "rows " + std::to_string(m_po->n_GetRows());
    std::map<unsigned, std::u16string> o_Expected = o_Records;
    std::string o_Breach = so_Check(m_po.get(), &o_Expected);
    if (!o_Breach.empty())
      return o_Breach;
    for (const auto& [n, o] : o_Records)
    {
      // Many catalog messages share one key: look past the usual ten hits.
      const auto an = san_Fuzzy(m_po.get(), o, 1000, 100);
      if (std::find(an.begin(), an.end(), n) == an.end())
        return "record " + std::to_string(n) + " not found fuzzily";
    }
    return "";
  }
  static std::vector<std::u16string> Sentences(unsigned n, unsigned n_Seed)
  {
    std::mt19937 o_Random(n_Seed);
    std::vector<std::u16string> ao;
    for (unsigned k = 0; k < n; ++k)
    {
      std::u16string o = so_Sentence(o_Random) + u' ';
      for (const char c : std::to_string(k))
        o += static_cast<char16_t>(c);
      ao.push_back(o);
    }
    return ao;
  }
  // Files a reorganisation could leave behind.
  std::vector<std::string> Leftovers() const
  {
    std::vector<std::string> ao;
    for (const auto& [o_Name, o_Bytes] : Files())
      if (o_Name.rfind("tm.", 0) != 0 || o_Name.find("reorg") != std::string::npos)
        ao.push_back(o_Name);
    return ao;
  }
};

// Import: 120 records, 3 without a matrix string and 2 without features,
// give rows 1..115, the counts (120, 0, 115, 5), progress at 50 and 100, and
// one pump per record.
TEST_F(MatrixDatabaseBulkTest, ImportCountsRowsAndNotifications)
{
  auto ao_Texts = Sentences(120, 1);
  for (unsigned k : {9u, 39u, 69u})
    ao_Texts[k].clear();
  for (unsigned k : {19u, 89u})
    ao_Texts[k] = so_Featureless;
  const CT_WinFile o_Name(o_Path("in.flat").c_str());
  CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
  CT_SequentialFile o_In(&o_Database);
  o_In.vv_Create(0, 0, 0);
  {
    CT_SentenceRecord o(&o_In);
    for (const auto& o_Text : ao_Texts)
    {
      o.v_SetText(o_Text);
      o_In.vn_AddRecord(o.pcco_GetRecord());
    }
  }
  o_In.vv_Close(0);
  ASSERT_FALSE(sb_Pending());

  MakeTM({});
  CT_Hearer o_Hearer;
  m_po->vv_AddListener(&o_Hearer);
  CT_SentenceRecord o_Record(&o_In);
  m_po->vv_Import(&o_Record);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  EXPECT_EQ(o_Hearer.Codes(), (std::vector<unsigned>{5000, 5002, 5007}));
  EXPECT_EQ(o_Hearer.m_aso_Heard.front().ao_Texts, std::vector<std::u16string>{o_Path16("in.flat")});
  EXPECT_EQ(o_Hearer.Numbers(5001), (std::vector<std::vector<uint64_t>>{{50}, {100}}));
  EXPECT_EQ(o_Hearer.Numbers(5007), (std::vector<std::vector<uint64_t>>{{120, 0, 115, 5}}));
  // At least once per record read (more around the commits and the
  // learning pass's long stretches).
  EXPECT_GE(sn_Pumped, 120u);

  std::vector<std::u16string> ao_Kept;
  for (const auto& o : ao_Texts)
    if (!o.empty() && o != so_Featureless)
      ao_Kept.push_back(o);
  EXPECT_EQ(CheckRebuilt(ao_Kept), "");
  // Rows follow the order of import.
  CT_SentenceRecord o(m_po->pcco_GetDataFile());
  unsigned n_Expected = 1;
  for (const auto& [n_Reference, o_Text] : so_Records(m_po.get()))
  {
    o.vv_Get(n_Reference);
    EXPECT_EQ(o.vn_GetMatrixRow(), n_Expected++);
  }
}

// Import into a TM that holds records, or that is not held exclusively, is
// refused with every file unchanged.
TEST_F(MatrixDatabaseBulkTest, ImportRefusesAFilledOrSharedTM)
{
  const CT_WinFile o_Name(o_Path("in.flat").c_str());
  CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
  CT_SequentialFile o_In(&o_Database);
  o_In.vv_Create(0, 0, 0);
  o_In.vv_Close(0);
  MakeTM({u"the printer could not load the paper tray"});
  m_po->vv_Close();
  for (const auto eo_Level : {CT_DatabaseFile::et_LockExclusive, CT_DatabaseFile::et_LockWrite})
  {
    sv_Open(m_po.get(), eo_Level);
    ASSERT_FALSE(sb_Pending());
    if (eo_Level == CT_DatabaseFile::et_LockWrite)
    {
      // Empty it, so only the sharing refuses.
      sv_Delete(m_po.get(), so_Records(m_po.get()).begin()->first);
      ASSERT_FALSE(sb_Pending());
    }
    m_po->vv_Close();
    const auto ao_Then = Files();
    sv_Open(m_po.get(), eo_Level);
    CT_SentenceRecord o_Record(&o_In);
    sn_Pumped = 0;  // the open and the close serve the windows; the refused import does not
    m_po->vv_Import(&o_Record);
    const unsigned n_PumpedByImport = sn_Pumped;
    EXPECT_EQ(sn_Code(), Marker::sn_ErrorTarget);
    sv_Clear();
    m_po->vv_Close();
    const auto ao_Now = Files();
    for (const auto& [o_File, o_Bytes] : ao_Now)
      EXPECT_TRUE(ao_Then.count(o_File) && ao_Then.at(o_File) == o_Bytes) << o_File << " level " << eo_Level;
    EXPECT_EQ(ao_Now.size(), ao_Then.size());
    EXPECT_EQ(n_PumpedByImport, 0u);
  }
}

// Export: every record in order, progress every 50, the count at the end;
// an empty TM still makes the file and says 0; a walk that fails says no
// 5010.
TEST_F(MatrixDatabaseBulkTest, Export)
{
  for (const unsigned n_Records : {0u, 60u})
  {
    SCOPED_TRACE(n_Records);
    const auto ao_Texts = Sentences(n_Records, 2);
    MakeTM(ao_Texts);
    const CT_WinFile o_Name(o_Path("out.flat").c_str());
    CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
    CT_SequentialFile o_Out(&o_Database);
    CT_SentenceRecord o_Record(&o_Out);
    CT_Hearer o_Hearer;
    m_po->vv_AddListener(&o_Hearer);
    sn_Pumped = 0;
    m_po->vv_Export(&o_Record);
    ASSERT_FALSE(sb_Pending());
    EXPECT_EQ(o_Hearer.Codes(), (std::vector<unsigned>{5008, 5010}));
    EXPECT_EQ(o_Hearer.m_aso_Heard.front().ao_Texts, std::vector<std::u16string>{o_Path16("tm.tmq")});
    EXPECT_EQ(o_Hearer.Numbers(5010), (std::vector<std::vector<uint64_t>>{{n_Records}}));
    EXPECT_EQ(o_Hearer.Numbers(5009).size(), n_Records / 50);
    EXPECT_EQ(sn_Pumped, n_Records);
    EXPECT_FALSE(o_Out.vb_IsOpen());
    o_Out.vv_Open(CT_DatabaseFile::et_LockRead, 1);
    std::vector<std::u16string> ao_Read;
    CT_SentenceRecord o(&o_Out);
    for (o.vv_Get(0); o.n_GetLength() != 0 && !sb_Pending(); o.vv_Get(0))
      ao_Read.push_back(o.o_GetText());
    o_Out.vv_Close(0);
    EXPECT_EQ(ao_Read, ao_Texts);
    m_po->vv_RemoveListener(&o_Hearer);
    m_po.reset();
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
  }

  // The third record's write fails: the error stays, no 5010, file closed.
  struct CT_Failing : CT_SentenceRecord
  {
    using CT_SentenceRecord::CT_SentenceRecord;
    unsigned vn_Add(unsigned n_Row) override
    {
      if (++n_Adds == 3)
      {
        CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_DiskFull, "out.flat");
        return 0;
      }
      return CT_SentenceRecord::vn_Add(n_Row);
    }
    unsigned n_Adds = 0;
  };
  MakeTM(Sentences(5, 3));
  const CT_WinFile o_Name(o_Path("out.flat").c_str());
  CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
  CT_SequentialFile o_Out(&o_Database);
  CT_Failing o_Record(&o_Out);
  CT_Hearer o_Hearer;
  m_po->vv_AddListener(&o_Hearer);
  m_po->vv_Export(&o_Record);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_DiskFull);
  EXPECT_EQ(o_Hearer.Codes(), (std::vector<unsigned>{5008}));
  EXPECT_FALSE(o_Out.vb_IsOpen());
}

// Reorganisation: deleted records leave no gap, a record without features
// is dropped and not counted, rows run 1..n, 5004 says n, the set is open
// exclusively again, and only the TM's own files remain.
TEST_F(MatrixDatabaseBulkTest, ReorganizeRenumbersAndDrops)
{
  const auto ao_Texts = Sentences(12, 4);
  const auto o_Records = MakeTM(ao_Texts);
  std::vector<std::u16string> ao_Kept;
  unsigned k = 0;
  for (const auto& [n_Reference, o_Text] : o_Records)
    if (k++ % 4 == 1)
      sv_Delete(m_po.get(), n_Reference);
    else
      ao_Kept.push_back(o_Text);
  // A record without a fuzzy row and without features (as a partial add
  // leaves it).
  CT_SentenceRecord o(m_po->pcco_GetDataFile());
  o.v_SetText(so_Featureless);
  m_po->vv_PartialAddRecord(&o, 0);
  ASSERT_FALSE(sb_Pending());

  CT_Hearer o_Hearer;
  ASSERT_EQ(Reorganize(&o_Hearer), 0u);
  EXPECT_EQ(o_Hearer.Codes(), (std::vector<unsigned>{5000, 5002, 5004}));
  EXPECT_EQ(o_Hearer.Numbers(5004), (std::vector<std::vector<uint64_t>>{{ao_Kept.size()}}));
  EXPECT_EQ(o_Hearer.m_aso_Heard.front().ao_Texts, std::vector<std::u16string>{u""});
  EXPECT_TRUE(m_po->b_IsExclusive());
  // At least once per record walked and once at the end (more between the
  // switch's steps).
  EXPECT_GE(sn_Pumped, ao_Kept.size() + 1);
  EXPECT_EQ(CheckRebuilt(ao_Kept), "");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Records past the fuzzy index's rows (partial adds) stay when they were
// filed under their identity keys and are dropped and counted when not (a
// writer killed between the record and its key), also when other records
// share their key or an unfiled one shares a filed one's.
TEST_F(MatrixDatabaseBulkTest, ReorganizeKeepsFiledPartialAddsOnly)
{
  const auto ao_Texts = Sentences(6, 7);
  MakeTM(std::vector<std::u16string>(ao_Texts.begin(), ao_Texts.begin() + 2));
  std::vector<std::u16string> ao_Kept(ao_Texts.begin(), ao_Texts.begin() + 2);
  unsigned n_Row = m_po->n_GetRows();
  const struct
  {
    std::u16string o_Text;
    bool b_Filed;
  } aso_Adds[] = {
    {ao_Texts[2], true}, {ao_Texts[3], false}, {ao_Texts[2], true},
    {ao_Texts[4], true}, {ao_Texts[2], false}, {ao_Texts[5], false},
  };
  for (const auto& so : aso_Adds)
  {
    CT_SentenceRecord o(m_po->pcco_GetDataFile());
    o.v_SetText(so.o_Text);
    if (so.b_Filed)
    {
      m_po->vv_PartialAddRecord(&o, ++n_Row);
      ao_Kept.push_back(so.o_Text);
    }
    else
      o.vn_Add(++n_Row);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
  }
  ASSERT_EQ(Reorganize(), 0u);
  EXPECT_EQ(m_po->n_GetUnfinishedAdds(), 3u);
  EXPECT_EQ(CheckRebuilt(ao_Kept), "");
}

// A target outside the TM's folder is refused with 22 before anything is
// made; with the temporary folder on another file system the rebuild, whose
// spill file goes there, still succeeds.
TEST_F(MatrixDatabaseBulkTest, ReorganizeTargetAndTemporaryFolder)
{
  const auto ao_Texts = Sentences(8, 5);
  MakeTM(ao_Texts);
  std::filesystem::create_directory(o_Path("elsewhere"));
  auto po_Target = Target("elsewhere");
  const auto ao_Before = Files();
  CT_SentenceRecord o_Record(nullptr);
  m_po->vv_ReOrganize(po_Target.get(), &o_Record);
  EXPECT_EQ(sn_Code(), Marker::sn_ErrorTarget);
  EXPECT_TRUE(Files() == ao_Before);
  EXPECT_TRUE(m_po->b_IsExclusive());
  sv_Clear();

  if (!std::filesystem::is_directory("/dev/shm"))
    GTEST_SKIP() << "no /dev/shm";
  const char* qccz_Old = std::getenv("TMPDIR");
  const std::string o_Old = qccz_Old ? qccz_Old : "";
  ::setenv("TMPDIR", "/dev/shm", 1);
  const unsigned n_Code = Reorganize();
  if (qccz_Old)
    ::setenv("TMPDIR", o_Old.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  ASSERT_EQ(n_Code, 0u);
  EXPECT_EQ(CheckRebuilt(ao_Texts), "");
}

// The extra columns of a rebuild: 0x10000 in place of 0x8000 above 100000
// records, above 50000 for German; any other suggestion is kept.
TEST_F(MatrixDatabaseBulkTest, ExtraFeatures)
{
  struct
  {
    unsigned n_Suggested, n_Records, n_Primary, n_Expected;
  } const aso_Cases[] = {
    {0x8000, 100000, 9, 0x8000},   {0x8000, 100001, 9, 0x10000}, {0x8000, 50000, 7, 0x8000},
    {0x8000, 50001, 7, 0x10000},   {0x8000, 50001, 9, 0x8000},   {0, 200000, 7, 0},
    {0x18000, 200000, 9, 0x18000},
  };
  for (const auto& so : aso_Cases)
    EXPECT_EQ(CT_MatrixDatabase::sn_ExtraFeatures(so.n_Suggested, so.n_Records, CT_Language::et_Primary(so.n_Primary)),
              so.n_Expected)
      << so.n_Records << " " << so.n_Primary;
}

// A failure at each step of a reorganisation in turn (each create, record,
// build step, sync, marker write and rename): the next open gives the old
// TM byte for byte or the new one whole, and no file of the rebuild remains.
// A single failure in the switch, after the commit, is overcome by the
// switch's second try.
TEST_F(MatrixDatabaseBulkTest, FailureAtEveryStep)
{
  static unsigned sn_Step, sn_FailAt;
  static std::vector<std::string>* spao_Names;
  const auto ao_Texts = Sentences(5, 6);
  MakeTM(ao_Texts);
  m_po->vv_Close();
  const auto ao_Old = Files();
  Marker::TESTING_ONLY_sv_SetStepHook([](const char* qccz) {
    if (spao_Names)
      spao_Names->push_back(qccz);
    return ++sn_Step != sn_FailAt;
  });
  std::vector<std::string> ao_Names;
  spao_Names = &ao_Names;
  sn_Step = 0;
  sn_FailAt = 0;
  sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
  ASSERT_EQ(Reorganize(), 0u);
  spao_Names = nullptr;
  const unsigned n_Steps = sn_Step;
  ASSERT_GT(n_Steps, ao_Texts.size() + 10);
  // The switch begins with its first rename; the steps before it commit.
  const unsigned n_Commit =
    static_cast<unsigned>(std::find(ao_Names.begin(), ao_Names.end(), "rename file") - ao_Names.begin());
  unsigned n_New = 0;
  for (sn_FailAt = 1; sn_FailAt <= n_Steps; ++sn_FailAt)
  {
    SCOPED_TRACE(sn_FailAt);
    m_po.reset();
    for (const auto& [o_Name, o_Bytes] : Files())
      std::filesystem::remove(o_Path(o_Name));
    for (const auto& [o_Name, o_Bytes] : ao_Old)
      sv_WriteFile(o_Path(o_Name), o_Bytes);
    m_po = po_New();
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
    ASSERT_FALSE(sb_Pending());
    sn_Step = 0;
    EXPECT_EQ(Reorganize(), sn_FailAt > n_Commit ? 0u : CT_FileSystem::sn_DiskFull);
    sv_Clear();
    m_po.reset();
    // The next open, unaided.
    m_po = po_New();
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    m_po->vv_Close();
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    if (Files() == ao_Old)
      continue;
    ++n_New;
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
    EXPECT_EQ(CheckRebuilt(ao_Texts), "");
    m_po->vv_Close();
  }
  EXPECT_GT(n_New, 0u);
}
}  // namespace

namespace
{
// The kill test's TUs: the English sources of the installed German
// catalogs when $QLX_REORGANIZE_TUS asks for more than the default, else
// generated sentences.
std::vector<std::u16string> sao_KillTestTexts(unsigned n)
{
  std::vector<std::u16string> ao;
  if (n > 100)
  {
    std::vector<std::u16string> ao_All;
    sn_ReadInstalledCatalogs("de", &ao_All, ek_Originals);
    std::set<std::u16string> ao_Seen;
    for (std::u16string& o : ao_All)
    {
      for (char16_t& u : o)
        if (u == u'\n' || u == u'\t' || u == u'\r')
          u = u' ';
      if (o.find_first_not_of(u' ') != std::u16string::npos && o.find(u'\uFFFD') == std::u16string::npos &&
          o.size() < 400 && ao_Seen.insert(o).second)
        ao.push_back(o);
      if (ao.size() == n)
        break;
    }
    return ao;
  }
  std::mt19937 o_Random(7);
  for (unsigned k = 0; k < n; ++k)
  {
    std::u16string o = so_Sentence(o_Random) + u' ';
    for (const char c : std::to_string(k))
      o += static_cast<char16_t>(c);
    ao.push_back(o);
  }
  return ao;
}

unsigned sn_EnvOr(const char* qccz_Name, unsigned n_Default)
{
  const char* qccz = std::getenv(qccz_Name);
  return qccz && *qccz ? unsigned(std::strtoul(qccz, nullptr, 10)) : n_Default;
}
}  // namespace

// Kill -9 at random points of a reorganisation: at random moments, and at
// random steps outside the record walk (creating, building, syncing, the
// marker and the renames of the switch). The next open, unaided, gives the
// old TM byte for byte or the new one whole, and no file of the rebuild
// remains beside it. The default is a short run; by
// hand: QLX_REORGANIZE_KILLS=20 QLX_REORGANIZE_TUS=10000.
TEST_F(MatrixDatabaseBulkTest, KillAtRandomPoints)
{
  static unsigned sn_Step, sn_KillAt;
  static std::vector<std::string>* spao_Steps;
  const unsigned n_Kills = sn_EnvOr("QLX_REORGANIZE_KILLS", 6);
  const auto ao_Given = sao_KillTestTexts(sn_EnvOr("QLX_REORGANIZE_TUS", 30));
  std::filesystem::create_directory(o_Path("temp"));
  const char* qccz_OldTemp = std::getenv("TMPDIR");
  const std::string o_OldTemp = qccz_OldTemp ? qccz_OldTemp : "";
  ::setenv("TMPDIR", o_Path("temp").c_str(), 1);

  std::vector<std::u16string> ao_Texts;
  for (const auto& [n, o] : MakeTM(ao_Given))
    ao_Texts.push_back(o);
  m_po->vv_Close();
  m_po.reset();
  const auto ao_Old = Files();

  // A first run names the steps and times the whole.
  std::vector<std::string> ao_Steps;
  spao_Steps = &ao_Steps;
  Marker::TESTING_ONLY_sv_SetStepHook([](const char* qccz) {
    if (spao_Steps)
      spao_Steps->push_back(qccz);
    if (++sn_Step == sn_KillAt)
      kill_test::sv_DieHere();
    return true;
  });
  const auto o_Restore = [&] {
    m_po.reset();
    for (const auto& [o_Name, o_Bytes] : Files())
      std::filesystem::remove(o_Path(o_Name));
    for (const auto& [o_Name, o_Bytes] : ao_Old)
      sv_WriteFile(o_Path(o_Name), o_Bytes);
  };
  const auto i_Run = [&](unsigned n_KillAt) {
    sn_Step = 0;
    sn_KillAt = n_KillAt;
    spao_Steps = nullptr;
    m_po = po_New();
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
    return sb_Pending() || Reorganize() != 0 ? 1 : 0;
  };
  const auto o_Start = std::chrono::steady_clock::now();
  {
    sn_Step = 0;
    sn_KillAt = 0;
    m_po = po_New();
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
    ASSERT_EQ(Reorganize(), 0u);
  }
  const auto n_Micros =
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - o_Start).count();
  spao_Steps = nullptr;
  std::vector<unsigned> an_Switch;  // the steps outside the record walk, 1-based
  for (unsigned k = 0; k < ao_Steps.size(); ++k)
    if (ao_Steps[k] != "record")
      an_Switch.push_back(k + 1);

  std::mt19937 o_Random(sn_EnvOr("QLX_REORGANIZE_SEED", 28));
  unsigned n_Old = 0, n_New = 0, n_Reserved = 0;
  for (unsigned n_Kill = 0; n_Kill < n_Kills; ++n_Kill)
  {
    o_Restore();
    const bool b_AtStep = n_Kill % 2 == 0;
    const unsigned n_KillAt = b_AtStep ? an_Switch[o_Random() % an_Switch.size()] : 0;
    SCOPED_TRACE(b_AtStep ? "step " + std::to_string(n_KillAt) + " " + ao_Steps[n_KillAt - 1] : "at a moment");
    kill_test::CT_KillChild o_Child([&] { return i_Run(n_KillAt); });
    ASSERT_TRUE(o_Child.b_Started());
    if (!b_AtStep)
      o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % uint64_t(n_Micros + 1)));
    const kill_test::st_End so_End = o_Child.so_Wait();
    EXPECT_TRUE(so_End.b_Killed || so_End.b_ExitedWith(0));

    // The next open, unaided.
    sv_Clear();
    m_po = po_New();
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    m_po->vv_Close();
    // A kill after the caller reserved the target's name and before the
    // rebuild's marker names it leaves that empty reservation: the caller's,
    // which nothing can tell from another caller's fresh one. Anything else
    // is a file of the rebuild.
    std::vector<std::string> ao_Left;
    for (const std::string& o_Name : Leftovers())
      if (o_Name.rfind("~QLX", 0) == 0 && o_Name.find('.') == o_Name.rfind('.') &&
          std::filesystem::file_size(o_Path(o_Name)) == 0)
      {
        std::filesystem::remove(o_Path(o_Name));
        ++n_Reserved;
      }
      else
        ao_Left.push_back(o_Name);
    EXPECT_EQ(ao_Left, std::vector<std::string>{});
    // Nor in the temporary folder: the spill file has no name there once
    // open. A kill in the instant between naming it and dropping the name
    // leaves it empty under its name, holding nothing; that one is the
    // temporary folder's to clean, like any killed program's.
    std::vector<std::string> ao_Temp;
    for (const auto& o_Entry : std::filesystem::directory_iterator(o_Path("temp")))
    {
      const std::string o_Name = o_Entry.path().filename().string();
      if (!(o_Name.rfind("$QLX", 0) == 0 && o_Entry.path().extension() == ".pfa" &&
            std::filesystem::file_size(o_Entry.path()) == 0))
        ao_Temp.push_back(o_Name);
      std::filesystem::remove(o_Entry.path());
    }
    EXPECT_EQ(ao_Temp, std::vector<std::string>{});
    if (Files() == ao_Old)
    {
      ++n_Old;
      continue;
    }
    ++n_New;
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
    EXPECT_EQ(CheckRebuilt(ao_Texts), "");
  }
  std::cout << n_Kills << " kills of a reorganisation of " << ao_Texts.size() << " TUs: " << n_Old << " old, " << n_New
            << " new, " << n_Reserved << " before the marker\n";
  if (qccz_OldTemp)
    ::setenv("TMPDIR", o_OldTemp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// A TM whose fuzzy index, word list or identity index is refused as damaged
// still opens at level 3 (the error pending) and reorganises into a whole TM
// built from its data file.
TEST_F(MatrixDatabaseBulkTest, ReorganizeRebuildsADamagedTM)
{
  struct
  {
    const char* qccz_File;
    size_t n_At;  // the byte overwritten with 0xFF
  } const aso_Cases[] = {
    {"tm.mdf", 196},  // the change mark: a writer died in a change
    {"tm.mwf", 0},    // the word list's magic
    {"tm.iix", 0},    // the identity index's magic
  };
  const auto ao_Texts = Sentences(20, 8);
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_File);
    MakeTM(ao_Texts);
    m_po->vv_Close();
    std::string o_Bytes = so_ReadFile(o_Path(so.qccz_File));
    ASSERT_GT(o_Bytes.size(), so.n_At);
    o_Bytes[so.n_At] = '\xFF';
    sv_WriteFile(o_Path(so.qccz_File), o_Bytes);
    m_po = po_New();
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockExclusive);
    EXPECT_TRUE(sb_Pending());
    EXPECT_TRUE(m_po->b_IsExclusive());
    sv_Clear();
    ASSERT_EQ(Reorganize(), 0u);
    EXPECT_EQ(CheckRebuilt(ao_Texts), "");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    m_po.reset();
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
  }
}

// A reorganised TM of the installed catalogs' English sources finds the
// original of a query with one word dropped among its first five hits (the
// engine's query: Dice, threshold 56, 10 hits) at least as often as the TM
// grown record by record did. Skipped when too few catalogs are installed.
TEST_F(MatrixDatabaseBulkTest, ReorganizedRecallAtLeastAsGood)
{
  // Sentences of at least four words.
  std::vector<std::u16string> ao_Given;
  for (const auto& o : sao_KillTestTexts(30000))
    if (std::count(o.begin(), o.end(), u' ') >= 3 && ao_Given.size() < 4000)
      ao_Given.push_back(o);
  if (ao_Given.size() < 3000)
    GTEST_SKIP() << "fewer than 3000 English sentences of German catalogs are installed";
  MakeTM(ao_Given);
  // 400 queries, each a stored sentence without its middle word, spread
  // over the TM.
  std::vector<std::pair<std::u16string, std::u16string>> ao_All;  // original, query
  for (const auto& [n_Reference, o] : so_Records(m_po.get()))
  {
    std::vector<size_t> an_Blanks;
    for (size_t k = 0; k < o.size(); ++k)
      if (o[k] == u' ')
        an_Blanks.push_back(k);
    if (an_Blanks.size() < 3)
      continue;
    const size_t n_From = an_Blanks[an_Blanks.size() / 2 - 1], n_To = an_Blanks[an_Blanks.size() / 2];
    ao_All.emplace_back(o, o.substr(0, n_From) + o.substr(n_To));
  }
  std::vector<std::pair<std::u16string, std::u16string>> ao_Queries;
  for (size_t k = 0; k < ao_All.size() && ao_Queries.size() < 400; k += std::max<size_t>(ao_All.size() / 400, 1))
    ao_Queries.push_back(ao_All[k]);
  const auto n_Recall = [&] {
    const auto o_Records = so_Records(m_po.get());
    unsigned n_Found = 0;
    for (const auto& [o_Original, o_Query] : ao_Queries)
    {
      const auto an = san_Fuzzy(m_po.get(), o_Query, 10, 56);
      for (size_t k = 0; k < std::min<size_t>(an.size(), 5); ++k)
        if (o_Records.at(an[k]) == o_Original)
        {
          ++n_Found;
          break;
        }
    }
    sv_Clear();
    return n_Found;
  };
  const unsigned n_Before = n_Recall();
  ASSERT_EQ(Reorganize(), 0u);
  const unsigned n_After = n_Recall();
  std::cout << ao_Queries.size() << " queries with a word dropped, originals among the first five: " << n_Before
            << " grown, " << n_After << " reorganised\n";
  EXPECT_GE(n_After, n_Before);
}
