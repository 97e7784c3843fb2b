// Batch reads of one record file from several threads at once, each thread
// with its own record manager (and so its own ring): every batch gives what
// lone reads gave, a damaged and a missing record included. Run under
// ThreadSanitizer by scripts/test.sh.
#include "Platform/Basis/Files/BatchRead.h"
#include "Platform/Basis/Records/RecordManager.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using RecordBatchThreads = FileTestFolder;

// A record's bytes, or the code of the error its read met.
struct st_Outcome
{
  std::string o_Bytes;
  uint32_t n_Code = 0;
  bool operator==(const st_Outcome&) const = default;
};

TEST_F(RecordBatchThreads, EachThreadReadsWhatLoneReadsGive)
{
  constexpr unsigned n_Records = 400, n_Threads = 4;
  const std::string o_Name = o_Path("tm.tmq");
  {
    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_Create(0, 64, 4);
    for (unsigned n = 1; n <= n_Records; ++n)
    {
      const std::string o(20 + n % 300, static_cast<char>('a' + n % 26));
      const CT_Buffer o_Record(o.data(), static_cast<unsigned>(o.size()));
      o_File.n_AddRecord(&o_Record);
    }
    o_File.v_DeleteRecord(9);
    o_File.v_Close(1);
  }
  // Each thread's object reads the table now and keeps it over its close,
  // so the damage made next is met by the reads, not by the opens.
  std::vector<std::unique_ptr<CT_RecordManager>> apo_Files;
  for (unsigned n = 0; n < n_Threads; ++n)
  {
    apo_Files.push_back(std::make_unique<CT_RecordManager>(o_Name.c_str()));
    apo_Files.back()->v_Open(CT_RecordManager::et_ModeRead, 1);
    apo_Files.back()->v_Close();
  }
  std::string o_Bytes = so_ReadFile(o_Name);
  const size_t n_At = o_Bytes.find(std::string(27, static_cast<char>('a' + 7)));  // record 7's payload
  ASSERT_NE(n_At, std::string::npos);
  o_Bytes[n_At] ^= 1;
  sv_WriteFile(o_Name, o_Bytes);

  std::vector<st_Outcome> aso_Expected(n_Records + 2);
  for (unsigned n_Id = 0; n_Id < n_Records + 2; ++n_Id)
  {
    apo_Files[0]->v_Open(CT_RecordManager::et_ModeRead, 1);
    CT_Buffer o;
    apo_Files[0]->v_GetRecord(n_Id, &o);
    aso_Expected[n_Id] = {std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize()), sn_Code()};
    sv_Clear();
    apo_Files[0]->v_Close();
  }
  ASSERT_EQ(aso_Expected[7].n_Code, CT_RecordManager::sn_ErrorDamaged);
  ASSERT_EQ(aso_Expected[9].n_Code, CT_RecordManager::sn_ErrorNoRecord);

  std::vector<std::thread> ao_Threads;
  std::vector<unsigned> an_Wrong(n_Threads, 0);
  for (unsigned t = 0; t < n_Threads; ++t)
    ao_Threads.emplace_back([&, t] {
      CT_RecordManager& o_File = *apo_Files[t];
      o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
      std::mt19937 o_Random(t);
      for (unsigned n_Round = 0; n_Round < 40; ++n_Round)
      {
        std::vector<unsigned> an_Ids(300);
        for (unsigned& n_Id : an_Ids)
          n_Id = o_Random() % (n_Records + 2);
        an_Ids[0] = 7;
        an_Ids[1] = 9;
        std::vector<CT_Buffer> ao(an_Ids.size());
        std::vector<CT_Buffer*> apco;
        for (CT_Buffer& o : ao)
          apco.push_back(&o);
        std::vector<std::unique_ptr<st_Error>> apo_Errors(an_Ids.size());
        o_File.v_GetRecords(an_Ids.data(), static_cast<unsigned>(an_Ids.size()), apco.data(), apo_Errors.data());
        for (size_t i = 0; i < an_Ids.size(); ++i)
        {
          const st_Outcome so{std::string(static_cast<const char*>(ao[i].pcv_GetData()), ao[i].n_GetSize()),
                              apo_Errors[i] ? apo_Errors[i]->n_Code : 0};
          an_Wrong[t] += so == aso_Expected[an_Ids[i]] ? 0 : 1;
        }
      }
      o_File.v_Close();
    });
  for (std::thread& o : ao_Threads)
    o.join();
  EXPECT_EQ(an_Wrong, std::vector<unsigned>(n_Threads, 0));
  EXPECT_FALSE(sb_Pending());
}
}  // namespace
