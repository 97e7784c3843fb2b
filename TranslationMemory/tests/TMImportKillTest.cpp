// An import killed (SIGKILL) at random points: the TM opens again,
// every number a TU holds (attributes, values, text fields, users) has its
// name, and running the same import again in mode 0 brings in every unit.
#include "TMXTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>

namespace
{
constexpr int sn_Units = 60;

// Units that bring new names as they go: values, attributes, text fields
// and users.
std::string so_NamingTMX()
{
  std::string o = "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header srclang=\"en-US\"/><body>\n";
  for (int n = 0; n < sn_Units; ++n)
  {
    const std::string o_Word = std::string(1, static_cast<char>('a' + n / 26)) + static_cast<char>('a' + n % 26);
    o += "<tu creationid=\"user" + std::to_string(n % 13) + "\"><prop type=\"Att::Kind" + std::to_string(n % 5) +
         "\">V" + std::to_string(n % 30) + "</prop><prop type=\"Txt::Note" + std::to_string(n % 7) + "\">n</prop>" +
         "<tuv xml:lang=\"en\"><seg>Sentence " + o_Word + " here.</seg></tuv><tuv xml:lang=\"de\"><seg>Satz " + o_Word +
         " hier.</seg></tuv></tu>\n";
  }
  return o + "</body></tmx>\n";
}

// Whether every number of the record's bytes has a name in the TM.
bool sb_AllNamed(const CT_TranslationMemory* pcco_TM, const CT_Buffer& o_Bytes, std::string* po_Why)
{
  const auto* pcb = static_cast<const uint8_t*>(o_Bytes.pcv_GetData());
  const size_t n_Size = o_Bytes.n_GetSize();
  CT_TURecord o(const_cast<CT_TranslationMemory*>(pcco_TM));
  o.vv_SetRecord(&o_Bytes);
  for (unsigned n_Code : {16u, 32u})
    if (o.n_GetSystemField(n_Code) > pcco_TM->pco_GetUsers()->n_GetCount())
      return *po_Why = "user " + std::to_string(o.n_GetSystemField(n_Code)), false;
  for (size_t i = CT_TURecord::sn_HeaderSize; i + 1 < n_Size && pcb[i] == 0;)
  {
    const unsigned n_Tag = pcb[i + 1];
    size_t e = i + 2;
    while (e < n_Size && pcb[e] != 0)
      ++e;
    if (n_Tag >= 1 && n_Tag < CT_TURecord::sn_FirstFieldTag)
    {
      if (n_Tag > pcco_TM->pco_GetAttributeNames()->n_GetCount())
        return *po_Why = "attribute " + std::to_string(n_Tag), false;
      for (size_t v = i + 2; v < e; ++v)
        if (pcb[v] > pcco_TM->pcco_GetValueMap(n_Tag)->n_GetCount())
          return *po_Why = "value " + std::to_string(pcb[v]) + " of " + std::to_string(n_Tag), false;
    }
    else if (n_Tag >= CT_TURecord::sn_FirstFieldTag && n_Tag < CT_TURecord::sn_SegmentTag &&
             n_Tag - CT_TURecord::sn_FirstFieldTag > pcco_TM->pco_GetTextFieldNames()->n_GetCount())
      return *po_Why = "field " + std::to_string(n_Tag - CT_TURecord::sn_FirstFieldTag), false;
    i = e;
  }
  return true;
}
}  // namespace

class TMImportKill : public TMXFolder
{
protected:
  // A new empty TM "tm", closed; the files of an earlier one removed.
  void v_NewTM()
  {
    for (const auto& o : std::filesystem::directory_iterator(m_o_Folder))
      if (o.path().filename() != "in.tmx")
        std::filesystem::remove_all(o.path());
    po_CreateTM("tm")->vv_Close();
  }

  std::unique_ptr<CT_TranslationMemory> po_OpenTM()
  {
    const CT_WinFile o_File(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    auto po = std::make_unique<CT_TranslationMemory>(&o_File, &o_User);
    const CT_CString o_Password("");
    po->v_Open(5, &o_Password);
    return po;
  }

  // Kills the import (small or large) at 20 random points of its length;
  // after each kill the TM opens (a fuzzy index or key index caught in the
  // middle of a change is taken back by its journal), every TU's numbers
  // have names, and the same import run again in mode 0 brings in every
  // unit, each then found by its identity key, and no two records carry
  // one fuzzy-index row.
  void v_KillAtRandomPoints(int i_Large)
  {
    sv_WriteFile(o_Path("in.tmx"), so_NamingTMX());
    std::mt19937 o_Random(20261213 + i_Large);
    // The length of a whole import, for the kill points.
    v_NewTM();
    const auto o_Start = std::chrono::steady_clock::now();
    v_ImportInChild(i_Large, {}, false);
    const auto o_Whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - o_Start);
    for (int k = 0; k < 20; ++k)
    {
      SCOPED_TRACE("point " + std::to_string(k));
      v_NewTM();
      const auto o_Delay = std::chrono::microseconds(o_Random() % (o_Whole.count() + 1));
      v_ImportInChild(i_Large, o_Delay, true);

      auto po = po_OpenTM();
      ASSERT_FALSE(sb_Pending()) << CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
      CT_Buffer o_Bytes;
      for (unsigned n_Id = 0;;)
      {
        n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0);
        ASSERT_FALSE(sb_Pending());
        if (n_Id == 0)
          break;
        std::string o_Why;
        if (o_Bytes.n_GetSize() != 0)
        {
          ASSERT_TRUE(sb_AllNamed(po.get(), o_Bytes, &o_Why)) << o_Why;
        }
      }
      const auto an = an_Import(po.get(), "in.tmx", 0, i_Large);
      ASSERT_FALSE(sb_Pending()) << CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
      ASSERT_EQ(an.size(), 4u);
      EXPECT_EQ(an[0], unsigned{sn_Units});
      // Every unit once: a large import's rebuild leaves out the record of
      // an add the kill stopped before its identity key was filed; a small
      // import's next add takes such a record back.
      EXPECT_EQ(an[3], 0u);
      EXPECT_EQ(po->n_GetTUCount(), unsigned{sn_Units});
      std::set<unsigned> an_Rows;
      for (unsigned n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0;
           n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0))
      {
        CT_TURecord o(po.get());
        o.vv_SetRecord(&o_Bytes);
        EXPECT_TRUE(an_Rows.insert(o.vn_GetMatrixRow()).second) << "row " << o.vn_GetMatrixRow() << " twice";
      }
      // Every unit is found by its key now: a third run adds nothing.
      EXPECT_EQ(an_Import(po.get(), "in.tmx", 0, i_Large), (std::vector<uint64_t>{sn_Units, 0, 0, 0}));
      po->vv_Close();
    }
  }

  // Runs the import in a child process killed after the delay (none: to the end).
  void v_ImportInChild(int i_Large, std::chrono::microseconds o_Delay, bool b_Kill)
  {
    kill_test::CT_KillChild o_Child([&] {
      auto po = po_OpenTM();
      if (!sb_Pending())
        an_Import(po.get(), "in.tmx", 1, i_Large);
      return sb_Pending() ? 1 : 0;
    });
    ASSERT_TRUE(o_Child.b_Started());
    if (b_Kill)
      o_Child.v_KillAfter(o_Delay);
    const kill_test::st_End so_End = o_Child.so_Wait();
    if (!b_Kill)
    {
      ASSERT_TRUE(so_End.b_ExitedWith(0));
    }
  }
};

// A small import adds every unit with its fuzzy-index row and identity key
// as it goes; a large one appends records and keys, and rebuilds the fuzzy
// index at its end.
TEST_F(TMImportKill, KilledSmallImportLeavesAnOpenableTMAndCompletesWhenRunAgain)
{
  v_KillAtRandomPoints(0);
}

TEST_F(TMImportKill, KilledLargeImportLeavesAnOpenableTMAndCompletesWhenRunAgain)
{
  v_KillAtRandomPoints(1);
}

// An import stores the names it adds with a setup write: the setup block,
// which counts the attributes, then the name lists and each attribute's
// value list. Killed before each of those resources in turn, the TM opens
// with the names it had before (a kill after the block and before the new
// attribute's value list once left a TM whose open failed with 31051); the
// write done whole gives the new attribute, its value and the new field.
TEST_F(TMImportKill, KilledSetupWriteLeavesTheNamesItHadBefore)
{
  struct st_Puts
  {
    unsigned n_Count = 0;
    unsigned n_KillAt = 0;  // 0: none
  };
  const CT_CString o_Attribute("Kind"), o_Value("Plain"), o_Field("Remark");
  // Adds the names and writes the setup; the spy kills the process before
  // the n_KillAt-th resource is stored. The resources stored, counted.
  const auto n_Write = [&](unsigned n_KillAt) {
    auto po = po_OpenTM();
    const unsigned n_Known = po->pco_GetAttributeNames()->n_GetCount();
    po->n_AddAttributeValue(po->n_AddAttribute(&o_Attribute), &o_Value);
    po->n_AddTextField(&o_Field);
    st_Puts so{0, n_KillAt};
    po->TESTING_ONLY_v_SetResourceSpy(
      [](void* pv, bool, unsigned) {
        auto* pso = static_cast<st_Puts*>(pv);
        if (++pso->n_Count == pso->n_KillAt)
          kill_test::sv_DieHere();
      },
      &so);
    po->v_WriteSetup(n_Known);
    EXPECT_FALSE(sb_Pending());
    po->vv_Close();
    return so.n_Count;
  };
  v_NewTM();
  const unsigned n_Puts = n_Write(0);
  ASSERT_GT(n_Puts, 4u);
  for (unsigned k = 1; k <= n_Puts; ++k)
  {
    SCOPED_TRACE("killed before resource " + std::to_string(k));
    v_NewTM();
    kill_test::CT_KillChild o_Child([&] { n_Write(k); });
    ASSERT_TRUE(o_Child.so_Wait().b_Killed);
    auto po = po_OpenTM();
    ASSERT_FALSE(sb_Pending()) << CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
    EXPECT_EQ(po->n_GetAttributeNumber(&o_Attribute), 0u);
    EXPECT_EQ(po->pco_GetTextFieldNames()->n_Get(&o_Field), 0u);
    po->vv_Close();
  }
  n_Write(0);
  auto po = po_OpenTM();
  ASSERT_FALSE(sb_Pending());
  const unsigned n_Attribute = po->n_GetAttributeNumber(&o_Attribute);
  ASSERT_NE(n_Attribute, 0u);
  EXPECT_EQ(po->pcco_GetValueMap(n_Attribute)->n_Get(&o_Value), 1u);
  EXPECT_NE(po->pco_GetTextFieldNames()->n_Get(&o_Field), 0u);
  po->vv_Close();
}
