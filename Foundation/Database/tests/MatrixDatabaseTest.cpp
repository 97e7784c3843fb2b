// CT_MatrixDatabase in one process: the lock wait on a fake clock, opening
// damaged sets, rows and records, find, failures at each step of the record
// and file-set operations, and the set's invariant under random work.
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Foundation/Database/tests/MatrixDatabaseTestSupport.h"
#include "Foundation/Database/tests/LockWaitListener.h"
#include "Platform/Basis/Files/File.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Time/Clock.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
using et_Lock = CT_DatabaseFile::et_Lock;
constexpr et_Lock eo_None = CT_DatabaseFile::et_LockNone;
constexpr et_Lock eo_Read = CT_DatabaseFile::et_LockRead;
constexpr et_Lock eo_Write = CT_DatabaseFile::et_LockWrite;
constexpr et_Lock eo_Exclusive = CT_DatabaseFile::et_LockExclusive;

const char* const sapcz_Extensions[] = {"tmq", "iix", "mdf", "mtf", "mwf"};

// Lowers a resource limit of this process for its lifetime: a file may not
// grow past a size (writes fail with EFBIG rather than raising SIGXFSZ), or
// no descriptor at or above a number is handed out.
class CT_ScopedLimit
{
public:
  CT_ScopedLimit(int i_Resource, rlim_t n_Limit) : m_i_Resource(i_Resource)
  {
    ::getrlimit(m_i_Resource, &m_so_Old);
    rlimit so = m_so_Old;
    so.rlim_cur = n_Limit;
    if (m_i_Resource == RLIMIT_FSIZE)
      ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(m_i_Resource, &so);
  }
  ~CT_ScopedLimit()
  {
    ::setrlimit(m_i_Resource, &m_so_Old);
    if (m_i_Resource == RLIMIT_FSIZE)
      ::signal(SIGXFSZ, SIG_DFL);
  }
  CT_ScopedLimit(const CT_ScopedLimit&) = delete;
  CT_ScopedLimit& operator=(const CT_ScopedLimit&) = delete;

private:
  int m_i_Resource;
  rlimit m_so_Old{};
};

std::vector<unsigned> san_Rounds(unsigned n_From, unsigned n_To)
{
  std::vector<unsigned> an;
  for (unsigned n = n_From; n <= n_To; ++n)
    an.push_back(n);
  return an;
}

// A lock wait's listener (or none) with its answers, the rounds it hears
// and the time the wait sleeps before it gives up.
struct st_WaitCase
{
  const char* qccz_Name;
  bool b_Listener;
  std::function<unsigned(unsigned)> pf_Answer;
  std::vector<unsigned> an_Heard;
  uint64_t n_SleptMs;
};

// A listener that goes on in every round (the wait gives up after its 59
// rounds), that gives up in round 4, and that starts the count again once,
// in round 3.
std::vector<st_WaitCase> sao_ListenerCases()
{
  std::vector<unsigned> an_Restarted = san_Rounds(1, 3);
  for (unsigned n : san_Rounds(1, 59))
    an_Restarted.push_back(n);
  return {
    {"always 1", true, [](unsigned) { return 1u; }, san_Rounds(1, 59), 60 * 5 * 100},
    {"3 in round 4", true, [](unsigned n) { return n == 4 ? 3u : 1u; }, san_Rounds(1, 4), 4 * 5 * 100},
    {"2 once in round 3", true, [n_Calls = 0](unsigned n) mutable { return n == 3 && n_Calls++ == 0 ? 2u : 1u; },
     an_Restarted, 63 * 5 * 100},
  };
}

class MatrixDatabaseTest : public MatrixDatabaseTestBase
{
protected:
  // Holds a file of the set open without sharing, as another user would.
  std::unique_ptr<CT_WinFile> po_Hold(const char* qccz_Extension) const
  {
    auto po = std::make_unique<CT_WinFile>(o_Path(std::string("tm.") + qccz_Extension).c_str());
    po->vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareNone);
    EXPECT_FALSE(sb_Pending()) << qccz_Extension;
    return po;
  }
  std::map<std::string, std::string> o_Bytes(const std::string& o_Base = "tm") const
  {
    std::map<std::string, std::string> o;
    for (const char* qccz : sapcz_Extensions)
      if (std::filesystem::exists(o_Path(o_Base + "." + qccz)))
        o[qccz] = so_ReadFile(o_Path(o_Base + "." + qccz));
    return o;
  }
  // A shared set with a few near sentences; their references in order.
  std::vector<unsigned> v_Fill(const std::vector<std::u16string>& ao_Texts)
  {
    std::vector<unsigned> an;
    for (const auto& o : ao_Texts)
      an.push_back(sn_Add(m_po.get(), o));
    EXPECT_FALSE(sb_Pending()) << sn_Code();
    return an;
  }

  // What a lock wait that gives up says of the set's data file.
  std::u16string o_LockText() const
  {
    return u"the file " + CT_WinFile::so_FromUtf8(CT_WinFile::so_Resolve(o_Path("tm.tmq"))) +
           u" is in use by another user. Please try again later.";
  }

  // A read lock of m_po while another holds the set, with the case's
  // listener (or none): refused with 31001 after the rounds the listener
  // hears and the sleeps of those rounds, with no lock left. The error's
  // text (empty when no error is pending) for the caller to judge; the error
  // is cleared after.
  std::u16string o_LockRefused(const st_WaitCase& so)
  {
    CT_FakeClock o_Clock;
    CT_ScopedClock o_Scope(&o_Clock);
    CT_WaitListener o_Listener(so.pf_Answer);
    if (so.b_Listener)
      m_po->vv_AddListener(&o_Listener);
    m_po->vv_Lock(eo_Read, 1, 1);
    EXPECT_EQ(sn_Code(), 31001u) << so.qccz_Name;
    EXPECT_TRUE(sb_Pending()) << so.qccz_Name;
    const std::u16string o_Text = sb_Pending() ? std::u16string(o_Errors.pso_GetError()->o_Text) : u"";
    EXPECT_EQ(o_Listener.m_an_Rounds, so.an_Heard) << so.qccz_Name;
    EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), so.n_SleptMs) << so.qccz_Name;
    EXPECT_EQ(m_po->pcco_GetDataFile()->eo_GetLock(), eo_None) << so.qccz_Name;
    m_po->vv_RemoveListener(&o_Listener);
    sv_Clear();
    return o_Text;
  }

  // A write lock of m_po while another holds the set, which pf_LetGo ends
  // in the wait's second round: the lock is had with no error, and nothing
  // of the wait is left behind.
  void v_LockHadWhenLetGo(const std::function<void()>& pf_LetGo)
  {
    CT_FakeClock o_Clock;
    CT_ScopedClock o_Scope(&o_Clock);
    CT_WaitListener o_Listener([&](unsigned n) {
      if (n == 2)
        pf_LetGo();
      return 1u;
    });
    m_po->vv_AddListener(&o_Listener);
    m_po->vv_Lock(eo_Write, 1, 1);
    EXPECT_FALSE(sb_Pending());
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 0u);
    EXPECT_EQ(o_Listener.m_an_Rounds, san_Rounds(1, 2));
    EXPECT_EQ(m_po->pcco_GetDataFile()->eo_GetLock(), eo_Write);
    m_po->vv_Unlock(1, 1);
    EXPECT_EQ(m_po->pcco_GetDataFile()->eo_GetLock(), eo_None);
    m_po->vv_RemoveListener(&o_Listener);
  }
};

const std::vector<std::u16string> sao_Near = {
  u"The printer driver could not load the paper tray settings",
  u"The printer driver could not load the paper tray defaults",
  u"The scanner driver could not load the paper tray settings",
  u"Close the window and press the button to print the page",
};

// ---- Lock wait

TEST_F(MatrixDatabaseTest, LockWaitRoundsAndAnswers)
{
  v_MakeSet();
  std::vector<st_WaitCase> aso = sao_ListenerCases();
  aso.push_back({"nobody answers", false, nullptr, {}, 60 * 5 * 100});
  // Another process holds the data file (open for writing) until told to
  // let go ('G'); it answers 'C' when it has.
  int ah_ToChild[2], ah_ToParent[2];
  ASSERT_EQ(::pipe(ah_ToChild), 0);
  ASSERT_EQ(::pipe(ah_ToParent), 0);
  const pid_t i_Holder = ::fork();
  ASSERT_GE(i_Holder, 0);
  if (i_Holder == 0)
  {
    auto po_Holder = po_New();
    sv_Open(po_Holder.get(), eo_Write);
    char c = sb_Pending() ? 'E' : 'H';
    if (::write(ah_ToParent[1], &c, 1) != 1 || ::read(ah_ToChild[0], &c, 1) != 1)
      ::_exit(2);
    po_Holder->vv_Close();
    ::_exit(::write(ah_ToParent[1], "C", 1) == 1 ? 0 : 3);
  }
  const auto c_Read = [&] {
    char c = 0;
    return ::read(ah_ToParent[0], &c, 1) == 1 ? c : '\0';
  };
  ASSERT_EQ(c_Read(), 'H');
  m_po = po_New();
  sv_Open(m_po.get(), eo_None);
  ASSERT_FALSE(sb_Pending());
  for (const auto& so : aso)
  {
    const std::u16string o_Text = o_LockRefused(so);
    if (so.pf_Answer && so.an_Heard.size() == 4)
    {
      EXPECT_EQ(o_Text, o_LockText());
    }
  }
  // The holder lets go during the wait.
  v_LockHadWhenLetGo([&] {
    EXPECT_EQ(::write(ah_ToChild[1], "G", 1), 1);
    EXPECT_EQ(c_Read(), 'C');
  });
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Holder, &i_Status, 0), i_Holder);
  EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
  for (int h : {ah_ToChild[0], ah_ToChild[1], ah_ToParent[0], ah_ToParent[1]})
    ::close(h);
}

// A reorganisation marker that stays while a rebuild runs in the folder
// (it holds the folder's guard, so recovery leaves the marker alone) is
// waited for as a held lock is: the same rounds and sleeps, each round
// heard by the listeners, who may give up or start the count again; when
// the rebuild ends, the lock is had and nothing of the wait is left.
TEST_F(MatrixDatabaseTest, AMarkerOfARebuildUnderWayIsWaitedForAsALockIs)
{
  v_MakeSet();
  m_po = po_New();
  sv_Open(m_po.get(), eo_None);
  ASSERT_FALSE(sb_Pending());
  const CT_UString o_TM(o_Path16("tm.tmq"));
  const std::vector<unsigned char> ab_Marker = CT_ReorganizeMarker::sab_Encode({.o_Target = "~QLX0000ABCD"});
  std::ofstream(o_Path("tm.reorg"), std::ios::binary)
    .write(reinterpret_cast<const char*>(ab_Marker.data()), static_cast<std::streamsize>(ab_Marker.size()));
  auto po_Guard = std::make_unique<CT_ReorganizeMarker::CT_Guard>(o_TM, CT_ReorganizeMarker::es_Rebuild);
  ASSERT_TRUE(po_Guard->b_IsHeld());
  for (const auto& so : sao_ListenerCases())
  {
    const std::u16string o_Text = o_LockRefused(so);
    ASSERT_FALSE(o_Text.empty()) << so.qccz_Name;
    EXPECT_NE(o_Text.find(o_LockText()), std::u16string::npos) << so.qccz_Name;
    EXPECT_TRUE(std::filesystem::exists(o_Path("tm.reorg"))) << so.qccz_Name;
  }
  // The rebuild gives up in round 2 (its marker and guard go).
  v_LockHadWhenLetGo([&] {
    std::filesystem::remove(o_Path("tm.reorg"));
    po_Guard.reset();
  });
}

// ---- Opening, creating, the exclusive set

TEST_F(MatrixDatabaseTest, CreatedSetIsExclusiveAndLocksNothing)
{
  m_po = po_New();
  sv_Create(m_po.get());
  ASSERT_FALSE(sb_Pending());
  EXPECT_TRUE(m_po->b_IsExclusive());
  EXPECT_EQ(m_po->eo_GetPrimary(), CT_Language::eo_English);
  const int i_Count = m_po->pcco_GetDataFile()->i_GetLockCount();
  m_po->vv_Lock(eo_Write, 1, 1);
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(m_po->pcco_GetDataFile()->i_GetLockCount(), i_Count);
  m_po->vv_Unlock(1, 1);
  EXPECT_EQ(m_po->pcco_GetDataFile()->i_GetLockCount(), i_Count);
  // Another user cannot get at it meanwhile.
  auto po_Other = po_New();
  sv_Open(po_Other.get(), eo_Read);
  EXPECT_TRUE(sb_Pending());
  sv_Clear();
  m_po->vv_Close();
  EXPECT_FALSE(m_po->b_IsExclusive());
  m_po->vv_Close();  // harmless twice
  EXPECT_FALSE(sb_Pending());
}

// A lock queue that its only waiter left when killed (tickets all dead)
// goes at the next open of any level.
TEST_F(MatrixDatabaseTest, OpenRemovesAnIdleLockQueue)
{
  m_po = po_New();
  sv_Create(m_po.get());
  m_po->vv_Close();
  ASSERT_FALSE(sb_Pending());
  const std::string o_Queue = o_Path("tm.queue");
  {
    std::ofstream o_File(o_Queue, std::ios::binary);
    o_File << std::string(16, '\1');
  }
  sv_Open(m_po.get(), eo_Read);
  ASSERT_FALSE(sb_Pending());
  EXPECT_FALSE(std::filesystem::exists(o_Queue));
  m_po->vv_Close();
}

// A damaged index: at level 3 the set opens exclusively with the damage
// pending (to be rebuilt); below it does not open at all.
TEST_F(MatrixDatabaseTest, DamagedIndexOpensOnlyExclusively)
{
  for (const char* qccz_Damaged : {"mdf", "iix"})
    for (const et_Lock eo_Level : {eo_Exclusive, eo_Write})
    {
      v_MakeSet();
      m_po = po_New();
      sv_Open(m_po.get(), eo_Write);
      sn_Add(m_po.get(), sao_Near[0]);
      m_po->vv_Close();
      ASSERT_FALSE(sb_Pending());
      std::string o_Bytes = so_ReadFile(o_Path(std::string("tm.") + qccz_Damaged));
      for (size_t n = 0; n < 16 && n < o_Bytes.size(); ++n)
        o_Bytes[n] = static_cast<char>(0xA5);
      sv_WriteFile(o_Path(std::string("tm.") + qccz_Damaged), o_Bytes);

      m_po = po_New();
      sv_Open(m_po.get(), eo_Level);
      EXPECT_TRUE(sb_Pending()) << qccz_Damaged << " " << eo_Level;
      if (eo_Level == eo_Exclusive)
      {
        EXPECT_TRUE(m_po->b_IsExclusive()) << qccz_Damaged;
        EXPECT_TRUE(m_po->pcco_GetDataFile()->vb_IsOpen()) << qccz_Damaged;
        sv_Clear();
        // The records are there to be rebuilt from.
        EXPECT_EQ(so_Records(m_po.get()).size(), 1u) << qccz_Damaged;
      }
      else
      {
        EXPECT_FALSE(m_po->b_IsExclusive());
        EXPECT_FALSE(m_po->pcco_GetDataFile()->vb_IsOpen()) << qccz_Damaged;
      }
      sv_Clear();
      m_po.reset();
      for (const char* qccz : sapcz_Extensions)
        std::filesystem::remove(o_Path(std::string("tm.") + qccz));
    }
}

// ---- Records and find

TEST_F(MatrixDatabaseTest, RowsAreNeverReused)
{
  v_MakeSet();
  m_po = po_New();
  sv_Open(m_po.get(), eo_None);
  const auto an = v_Fill({sao_Near[0], sao_Near[3]});
  // The space of the set between its operations, when it holds no file.
  uint64_t n_Bytes = 0;
  for (const char* qccz : {"tmq", "iix", "mdf", "mtf"})
    n_Bytes += std::filesystem::file_size(o_Path(std::string("tm.") + qccz));
  EXPECT_EQ(m_po->vn_GetOccupiedDiskSpace(), n_Bytes);
  CT_SentenceRecord o(m_po->pcco_GetDataFile());
  o.vv_Get(an[0]);
  EXPECT_EQ(o.vn_GetMatrixRow(), 1u);
  o.vv_Get(an[1]);
  EXPECT_EQ(o.vn_GetMatrixRow(), 2u);
  sv_Delete(m_po.get(), an[0]);
  const unsigned n_Third = sn_Add(m_po.get(), sao_Near[1]);
  o.vv_Get(n_Third);
  EXPECT_EQ(o.vn_GetMatrixRow(), 3u);
  EXPECT_EQ(so_Check(m_po.get(), nullptr), "");
}

// A set without undo journals (v_KeepNoUndoJournals), or a scratch set
// (v_MakeScratch: no journals, records and words committed at a flush or
// close only), changes its fuzzy index and identity index without undo
// journals, through the page cache and the mapping; a set that keeps them
// has both journals beside it while it is open. Every way the set closes
// whole: reopened, it holds exactly its records.
TEST_F(MatrixDatabaseTest, ScratchSetKeepsNoUndoJournals)
{
  enum et_Kind
  {
    et_Journaled,
    et_NoJournals,
    et_Scratch
  };
  for (const CT_Matrix::et_MatrixSource eo_Source : {CT_Matrix::et_SourceFile, CT_Matrix::et_SourceMapped})
    for (const et_Kind eo_Kind : {et_Journaled, et_NoJournals, et_Scratch})
    {
      const bool b_Scratch = eo_Kind != et_Journaled;
      SCOPED_TRACE(std::to_string(eo_Source) + " kind " + std::to_string(eo_Kind));
      m_po = po_New();
      m_po->vv_Create(CT_Language::eo_English, CT_Language::eo_SubDefault, eo_Source, 0, sn_HeaderSize, sn_BlockSize,
                      sn_Resources);
      ASSERT_FALSE(sb_Pending());
      if (eo_Kind == et_NoJournals)
        m_po->v_KeepNoUndoJournals();
      if (eo_Kind == et_Scratch)
        m_po->v_MakeScratch();
      EXPECT_EQ(m_po->b_IsScratch(), eo_Kind == et_Scratch);
      const auto an = v_Fill({sao_Near[0], sao_Near[1], sao_Near[2], sao_Near[3]});
      sv_Delete(m_po.get(), an[1]);
      ASSERT_FALSE(sb_Pending());
      for (const char* qccz : {"mdf", "iix"})
        EXPECT_EQ(std::filesystem::exists(o_Path(std::string("tm.") + qccz + ".jnl")), !b_Scratch) << qccz;
      m_po->vv_Close();
      ASSERT_FALSE(sb_Pending());
      for (const char* qccz : {"mdf", "iix"})
        EXPECT_FALSE(std::filesystem::exists(o_Path(std::string("tm.") + qccz + ".jnl"))) << qccz;
      m_po = po_New();
      sv_Open(m_po.get(), eo_None);
      ASSERT_FALSE(sb_Pending()) << sn_Code();
      const std::map<unsigned, std::u16string> o_Expected = {
        {an[0], sao_Near[0]}, {an[2], sao_Near[2]}, {an[3], sao_Near[3]}};
      EXPECT_EQ(so_Check(m_po.get(), &o_Expected), "");
      const auto an_Found = san_Fuzzy(m_po.get(), sao_Near[2]);
      ASSERT_FALSE(an_Found.empty());
      EXPECT_EQ(an_Found.front(), an[2]);
      m_po->vv_Delete();
      m_po.reset();
      sv_Clear();
    }
}

// A replace puts the new record in the old one's place with its key and its
// row, shared or held alone, and leaves no pending delete; a new record
// without features (32013) and a replace inside a store group (87) change
// nothing.
TEST_F(MatrixDatabaseTest, ReplaceMovesTheRecordWithItsKeyAndRow)
{
  struct st_Case
  {
    const char* qccz_Name;
    et_Lock eo_Level;
    const char16_t* qcuz_New;
    bool b_InStoreGroup;
    uint32_t n_Code;
  };
  const st_Case aso_Cases[] = {
    {"shared", eo_None, u"An edited sentence stands here now", false, 0},
    {"held alone", eo_Exclusive, u"An edited sentence stands here now", false, 0},
    {"no features", eo_None, u" ; ", false, 32013},
    {"in a store group", eo_None, u"An edited sentence stands here now", true, 87},
  };
  for (const st_Case& so : aso_Cases)
  {
    v_MakeSet();
    m_po = po_New();
    sv_Open(m_po.get(), so.eo_Level);
    const auto an = v_Fill(sao_Near);
    auto o_Expected = so_Records(m_po.get());
    CT_SentenceRecord o_Old(m_po->pcco_GetDataFile()), o_New(m_po->pcco_GetDataFile());
    o_Old.vv_Get(an[1]);
    o_New.v_SetText(so.qcuz_New);
    if (so.b_InStoreGroup)
      m_po->v_BeginStoreGroup();
    m_po->vv_ReplaceRecord(&o_Old, &o_New);
    EXPECT_EQ(sn_Code(), so.n_Code) << so.qccz_Name;
    sv_Clear();
    if (so.b_InStoreGroup)
      m_po->v_EndStoreGroup();
    if (so.n_Code == 0)
    {
      o_Expected.erase(an[1]);
      o_Expected[o_New.n_GetReference()] = so.qcuz_New;
      EXPECT_EQ(san_Exact(m_po.get(), sao_Near[1]), std::vector<unsigned>{}) << so.qccz_Name;
      const auto an_Fuzzy = san_Fuzzy(m_po.get(), so.qcuz_New);
      EXPECT_EQ(std::count(an_Fuzzy.begin(), an_Fuzzy.end(), o_New.n_GetReference()), 1) << so.qccz_Name;
    }
    EXPECT_EQ(so_Check(m_po.get(), &o_Expected), "") << so.qccz_Name;
    m_po->vv_Lock(eo_Read, 0, 0);
    EXPECT_FALSE(m_po->pcco_GetDataFile()->vb_HasResource(CT_MatrixDatabase::sn_PendingDeleteResource)) << so.qccz_Name;
    m_po->vv_Unlock(0, 0);
    m_po->vv_Delete();
    m_po.reset();
    sv_Clear();
  }
}

// A delete that meets a record whose row is gone still removes its identity
// entry and the record, and reports 31150; so does a second delete.
TEST_F(MatrixDatabaseTest, DeleteWithoutRowStillRemovesTheRest)
{
  v_MakeSet();
  m_po = po_New();
  sv_Open(m_po.get(), eo_None);
  const auto an = v_Fill(sao_Near);
  CT_SentenceRecord o(m_po->pcco_GetDataFile());
  o.vv_Get(an[0]);
  m_po->vv_Lock(eo_Write, 1, 0);
  m_po->pcco_GetMatrix()->vv_Delete(o.vpcco_GetMatrixString(), o.vn_GetMatrixRow());
  m_po->vv_Unlock(1, 0);
  ASSERT_FALSE(sb_Pending());
  m_po->vv_DeleteRecord(&o);
  EXPECT_EQ(sn_Code(), CT_MatrixDatabase::sn_RowDeleted);
  EXPECT_EQ(std::u16string(o_Errors.pso_GetError()->o_Text), u"Matrix row has been already deleted");
  sv_Clear();
  EXPECT_EQ(san_Exact(m_po.get(), sao_Near[0]), std::vector<unsigned>{});
  const auto an_Fuzzy = san_Fuzzy(m_po.get(), sao_Near[0]);
  EXPECT_EQ(std::count(an_Fuzzy.begin(), an_Fuzzy.end(), an[0]), 0);
  auto o_Expected = so_Records(m_po.get());
  EXPECT_EQ(o_Expected.count(an[0]), 0u);
  EXPECT_EQ(so_Check(m_po.get(), &o_Expected), "");

  // The second delete of a record.
  o.vv_Get(an[1]);
  m_po->vv_DeleteRecord(&o);
  ASSERT_FALSE(sb_Pending());
  o.v_SetReference(an[1]);
  m_po->vv_DeleteRecord(&o);
  EXPECT_EQ(sn_Code(), CT_MatrixDatabase::sn_RowDeleted);
  sv_Clear();
  o_Expected.erase(an[1]);
  EXPECT_EQ(so_Check(m_po.get(), &o_Expected), "");
}

TEST_F(MatrixDatabaseTest, FindCutsAndClears)
{
  v_MakeSet();
  m_po = po_New();
  sv_Open(m_po.get(), eo_None);
  // 25 candidates of falling likeness to the query.
  const std::u16string o_Query = u"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima";
  std::vector<std::u16string> ao_Texts;
  const char* const sapcz_Other[] = {"mike",   "november", "oscar",   "papa",   "quebec",  "romeo",
                                     "sierra", "tango",    "uniform", "victor", "whiskey", "xray"};
  for (unsigned n = 0; n < 25; ++n)
  {
    std::u16string o = o_Query;
    for (unsigned i = 0; i < n % 5; ++i)
    {
      o += u' ';
      o.append(sapcz_Other[i], sapcz_Other[i] + std::strlen(sapcz_Other[i]));
    }
    o += u" n" + std::u16string(1, static_cast<char16_t>(u'a' + n));
    ao_Texts.push_back(o);
  }
  v_Fill(ao_Texts);
  const auto an_All = san_Fuzzy(m_po.get(), o_Query, 25, 10);
  ASSERT_EQ(an_All.size(), 25u);
  const auto an_Ten = san_Fuzzy(m_po.get(), o_Query, 10, 10);
  EXPECT_EQ(an_Ten, std::vector<unsigned>(an_All.begin(), an_All.begin() + 10));

  // More asked for than the list holds: cut to its capacity.
  CT_MatrixHits o_Small(5);
  const CT_UString o(o_Query);
  EXPECT_EQ(m_po->vn_Find(&o, &o_Small, 20, 10, CT_KVTMatrix::et_ScoreDice), 5u);
  EXPECT_EQ(o_Small.n_GetHits(), 5u);

  // A sentence without features finds nothing, and no error is left.
  for (const char16_t* qcuz : {u"", u" . , ; "})
  {
    const CT_UString o_Empty(qcuz);
    EXPECT_EQ(m_po->vn_Find(&o_Empty, &o_Small, 5, 10, CT_KVTMatrix::et_ScoreDice), 0u);
    EXPECT_FALSE(sb_Pending());
    EXPECT_EQ(o_Small.n_GetHits(), 0u);
  }
}

// ---- Failures at each step leave the set as before

class MatrixDatabaseFailureTest : public MatrixDatabaseTest
{
protected:
  struct st_State
  {
    std::map<unsigned, std::u16string> o_Records;
    std::vector<std::vector<unsigned>> aan_Exact, aan_Fuzzy;
    bool operator==(const st_State&) const = default;
  };
  st_State so_State()
  {
    st_State so;
    so.o_Records = so_Records(m_po.get());
    for (const auto& o : sao_Near)
    {
      so.aan_Exact.push_back(san_Exact(m_po.get(), o));
      so.aan_Fuzzy.push_back(san_Fuzzy(m_po.get(), o));
    }
    EXPECT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_EQ(so_Check(m_po.get(), &so.o_Records), "");
    return so;
  }
};

TEST_F(MatrixDatabaseFailureTest, AddAndDeleteFailAtEachStep)
{
  v_MakeSet();
  m_po = po_New();
  sv_Open(m_po.get(), eo_None);
  const auto an = v_Fill({sao_Near[0], sao_Near[1]});
  CT_FakeClock o_Clock;
  CT_ScopedClock o_Scope(&o_Clock);
  CT_WaitListener o_GiveUp([](unsigned) { return CT_MatrixDatabase::sn_AnswerGiveUp; });
  m_po->vv_AddListener(&o_GiveUp);
  struct
  {
    const char* qccz_Step;
    const char* qccz_Held;  // the file another user holds
    std::u16string o_Text;  // the sentence to add
    bool b_DataFileFull;    // the data file may not grow by the record
    uint32_t n_Code;
  } const aso[] = {
    {"data-file lock", "tmq", sao_Near[2], false, 31001},
    {"record write", nullptr, std::u16string(40000, u'w'), true, 27},
    {"fuzzy-index lock", "mdf", sao_Near[2], false, 32},
    {"fuzzy-index row", nullptr, u" ; ", false, 32013},
    {"identity entry", "iix", sao_Near[2], false, 31001},
  };
  for (const auto& so : aso)
  {
    const st_State so_Before = so_State();
    std::unique_ptr<CT_WinFile> po_Held;
    if (so.qccz_Held)
      po_Held = po_Hold(so.qccz_Held);
    {
      std::optional<CT_ScopedLimit> o_Limit;
      if (so.b_DataFileFull)
        o_Limit.emplace(RLIMIT_FSIZE, std::filesystem::file_size(o_Path("tm.tmq")) + so.o_Text.size());
      EXPECT_EQ(sn_Add(m_po.get(), so.o_Text), 0u) << so.qccz_Step;
    }
    EXPECT_EQ(sn_Code(), so.n_Code) << so.qccz_Step;
    sv_Clear();
    // The delete of a record meets the same.
    if (so.qccz_Held)
    {
      sv_Delete(m_po.get(), an[0]);
      EXPECT_NE(sn_Code(), 0u) << so.qccz_Step;
      sv_Clear();
    }
    po_Held.reset();
    EXPECT_EQ(so_State(), so_Before) << so.qccz_Step;
  }
  // A row delete that fails (the record no longer gives the row's
  // features) keeps the identity entry too.
  {
    const st_State so_Before = so_State();
    CT_SentenceRecord o(m_po->pcco_GetDataFile());
    o.vv_Get(an[0]);
    o.v_SetMatrixText(sao_Near[3]);
    m_po->vv_DeleteRecord(&o);
    EXPECT_TRUE(sb_Pending());
    sv_Clear();
    EXPECT_EQ(so_State(), so_Before);
  }
  // The identity map's error reaches the caller without its tag word.
  {
    auto po_Held = po_Hold("iix");
    sn_Add(m_po.get(), sao_Near[2]);
    ASSERT_TRUE(sb_Pending());
    EXPECT_EQ(std::u16string(o_Errors.pso_GetError()->o_Text).rfind(u"the file ", 0), 0u);
    sv_Clear();
  }
  m_po->vv_RemoveListener(&o_GiveUp);
}

// Create, delete and rename of a set some file of which another user holds
// are refused before anything changes; so is a rename onto existing files.
TEST_F(MatrixDatabaseFailureTest, FileSetOperationsRefusedWhole)
{
  v_MakeSet();
  m_po = po_New();
  sv_Open(m_po.get(), eo_None);
  v_Fill(sao_Near);
  m_po->vv_Close();
  const auto o_Before = o_Bytes();
  ASSERT_EQ(o_Before.size(), 5u);
  const CT_UString o_NewName(o_Path16("renamed.tmq"));
  for (const char* qccz_Held : sapcz_Extensions)
  {
    auto po_Held = po_Hold(qccz_Held);
    m_po->vv_Delete();
    EXPECT_EQ(sn_Code(), 32u) << "delete, " << qccz_Held;
    sv_Clear();
    m_po->vv_Rename(&o_NewName);
    EXPECT_EQ(sn_Code(), 32u) << "rename, " << qccz_Held;
    sv_Clear();
    auto po_Other = po_New();
    sv_Create(po_Other.get());
    EXPECT_EQ(sn_Code(), 32u) << "create, " << qccz_Held;
    sv_Clear();
    po_Other.reset();
    EXPECT_EQ(o_Bytes(), o_Before) << qccz_Held;
    EXPECT_TRUE(o_Bytes("renamed").empty()) << qccz_Held;
  }
  // A create that fails after it made the fuzzy index (a block size of 0
  // for the data file) puts the set there was back, and leaves nothing else.
  {
    auto po_Other = po_New();
    po_Other->vv_Create(CT_Language::eo_English, CT_Language::eo_SubDefault, CT_Matrix::et_SourceFile, 0, sn_HeaderSize,
                        0, sn_Resources);
    EXPECT_EQ(sn_Code(), 87u);
    sv_Clear();
    EXPECT_EQ(o_Bytes(), o_Before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_o_Folder), {}), 5);
  }
  for (const char* qccz_Taken : sapcz_Extensions)
  {
    sv_WriteFile(o_Path(std::string("renamed.") + qccz_Taken), "x");
    m_po->vv_Rename(&o_NewName);
    EXPECT_EQ(sn_Code(), 80u) << qccz_Taken;
    sv_Clear();
    EXPECT_EQ(o_Bytes(), o_Before) << qccz_Taken;
    std::filesystem::remove(o_Path(std::string("renamed.") + qccz_Taken));
  }
  // Without its fuzzy index, a set is not deleted at all.
  std::filesystem::rename(o_Path("tm.mdf"), o_Path("keep.mdf"));
  m_po->vv_Delete();
  EXPECT_EQ(sn_Code(), 2u);
  sv_Clear();
  EXPECT_EQ(o_Bytes().size(), 4u);
  std::filesystem::rename(o_Path("keep.mdf"), o_Path("tm.mdf"));

  // And then all of it works.
  m_po->vv_Rename(&o_NewName);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  EXPECT_TRUE(o_Bytes().empty());
  EXPECT_EQ(o_Bytes("renamed").size(), 5u);
  auto po_Renamed =
    std::make_unique<CT_MatrixDatabase>(std::make_unique<CT_WinFile>(o_Path("renamed.tmq").c_str()).get(), m_po.get());
  sv_Open(po_Renamed.get(), eo_None);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  EXPECT_EQ(san_Exact(po_Renamed.get(), sao_Near[3]).size(), 1u);
  EXPECT_EQ(so_Check(po_Renamed.get(), nullptr), "");
  po_Renamed->vv_Delete();
  EXPECT_FALSE(sb_Pending()) << sn_Code();
  EXPECT_TRUE(o_Bytes("renamed").empty());
}

// A create that runs out of file descriptors at any of its opens (the
// last to fail is the identity index's, the last file made) leaves the set
// there was, byte for byte, and nothing else.
TEST_F(MatrixDatabaseFailureTest, CreateFailsAtEachOpen)
{
  v_MakeSet();
  m_po = po_New();
  sv_Open(m_po.get(), eo_None);
  v_Fill(sao_Near);
  m_po->vv_Close();
  const auto o_Before = o_Bytes();
  const int i_FirstFree = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(i_FirstFree, 0);
  ::close(i_FirstFree);
  // The sanitizer's type check of a thrown fuzzy-index error needs a pipe
  // the first time it meets the type: meet it while descriptors are free.
  try
  {
    throw CT_ExcCache(2, u"");
  }
  catch (const CT_ExcBase& o)
  {
    EXPECT_EQ(o.n_GetCode(), 2u);
  }
  auto po_Other = po_New();
  unsigned n_Failed = 0;
  for (rlim_t n_Limit = static_cast<rlim_t>(i_FirstFree);; ++n_Limit)
  {
    ASSERT_LT(n_Limit, static_cast<rlim_t>(i_FirstFree) + 64) << "create never succeeded";
    {
      CT_ScopedLimit o_Limit(RLIMIT_NOFILE, n_Limit);
      sv_Create(po_Other.get());
    }
    if (!sb_Pending())
      break;
    ++n_Failed;
    sv_Clear();
    EXPECT_EQ(o_Bytes(), o_Before) << "limit " << n_Limit;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_o_Folder), {}), 5) << "limit " << n_Limit;
  }
  EXPECT_GE(n_Failed, 5u);
  // The create that got through made a new, empty set.
  EXPECT_TRUE(san_Exact(po_Other.get(), sao_Near[0]).empty());
  EXPECT_EQ(so_Check(po_Other.get(), nullptr), "");
}

// ---- The invariant under random work

// A short run in CI; QLX_MATRIX_DATABASE_OPERATIONS=10000 for the long one.
unsigned sn_RandomOperations()
{
  const char* qccz = std::getenv("QLX_MATRIX_DATABASE_OPERATIONS");
  return qccz ? static_cast<unsigned>(std::atoi(qccz)) : 300;
}

TEST_F(MatrixDatabaseTest, InvariantUnderRandomWork)
{
  const unsigned n_Operations = sn_RandomOperations();
  for (const bool b_Exclusive : {false, true})
  {
    std::mt19937 o_Random(b_Exclusive ? 17 : 7);
    m_po = po_New();
    sv_Create(m_po.get());
    ASSERT_FALSE(sb_Pending());
    if (!b_Exclusive)
    {
      m_po->vv_Close();
      sv_Open(m_po.get(), eo_None);
    }
    std::map<unsigned, std::u16string> o_Model;
    std::vector<unsigned> an_Live;
    for (unsigned n = 0; n < n_Operations; ++n)
    {
      const unsigned n_Kind = o_Random() % 10;
      if (n_Kind < 6 || an_Live.empty())
      {
        const std::u16string o_Text = so_Sentence(o_Random);
        const unsigned n_Reference = sn_Add(m_po.get(), o_Text);
        ASSERT_NE(n_Reference, 0u) << n << " " << sn_Code();
        o_Model[n_Reference] = o_Text;
        an_Live.push_back(n_Reference);
        continue;
      }
      const size_t n_At = o_Random() % an_Live.size();
      const unsigned n_Reference = an_Live[n_At];
      CT_SentenceRecord o(m_po->pcco_GetDataFile());
      o.vv_Get(n_Reference);
      if (n_Kind < 9)
      {
        m_po->vv_DeleteRecord(&o);
        o_Model.erase(n_Reference);
        an_Live.erase(an_Live.begin() + static_cast<long>(n_At));
      }
      else
        m_po->vv_UpdateRecord(&o);  // the same bytes: the indexes stay right
      ASSERT_FALSE(sb_Pending()) << n << " " << sn_Code();
    }
    EXPECT_EQ(so_Check(m_po.get(), &o_Model), "") << "exclusive " << b_Exclusive;
    // A record is found by its own text, exactly and fuzzily.
    for (const auto& [n_Reference, o_Text] : o_Model)
    {
      const auto an_Fuzzy = san_Fuzzy(m_po.get(), o_Text, 10, 90);
      ASSERT_EQ(std::count(an_Fuzzy.begin(), an_Fuzzy.end(), n_Reference), 1) << n_Reference;
    }
    m_po->vv_Delete();
    ASSERT_FALSE(sb_Pending()) << sn_Code();
  }
}
}  // namespace
