/*
 * Checks the byte buffer whose copies share one block until one of them is written, watched
 * through contents, use count and data pointer. o_Make builds a buffer from text and s_Bytes reads
 * one back through the const pointer, which does not split a shared block. The tests cover writes
 * to a copy, release, sources inside the buffer itself, growth, the size limit, searching and
 * copies made on several threads.
 */
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string s_Bytes(const CT_Buffer& o_Buffer)
{
  const char* pc = static_cast<const char*>(o_Buffer.pcv_GetData());
  return pc ? std::string(pc, o_Buffer.n_GetSize()) : std::string();
}

CT_Buffer o_Make(const std::string& o_Text, unsigned n_Growth = 32)
{
  return CT_Buffer(o_Text.data(), static_cast<unsigned>(o_Text.size()), n_Growth);
}
}  // namespace

TEST(Buffer, WritesToACopyLeaveTheOriginalUnchanged)
{
  struct st_Case
  {
    const char* qccz_Name;
    void (*pf_Write)(CT_Buffer&);
    std::string o_Expected;  // the copy afterwards
  };
  // "remove tail" asks for 9 bytes where 2 are left. "grow size" expects zero bytes and gives its
  // length explicitly, as the literal alone would end at the first zero.
  const st_Case ast_Cases[] = {
    {"append", [](CT_Buffer& o) { o.v_Append("XY", 2); }, "abcdefXY"},
    {"insert", [](CT_Buffer& o) { o.v_Insert(2, "XY", 2); }, "abXYcdef"},
    {"remove middle", [](CT_Buffer& o) { o.v_Remove(1, 2); }, "adef"},
    {"remove tail", [](CT_Buffer& o) { o.v_Remove(4, 9); }, "abcd"},
    {"grow size", [](CT_Buffer& o) { o.v_SetSize(8); }, std::string("abcdef\0\0", 8)},
    {"shrink size", [](CT_Buffer& o) { o.v_SetSize(3); }, "abc"},
    {"write through data", [](CT_Buffer& o) { static_cast<char*>(o.pv_GetData())[0] = 'Z'; }, "Zbcdef"},
    {"set bytes", [](CT_Buffer& o) { o.v_Set("xyz", 3, 8); }, "xyz"},
    {"clear then append",
     [](CT_Buffer& o) {
       o.v_Clear();
       o.v_Append("q", 1);
     },
     "q"},
    {"reserve then write",
     [](CT_Buffer& o) {
       // Reserving must carry the six shared bytes over, since the write then replaces just the
       // last.
       o.v_Reserve(1000);
       static_cast<char*>(o.pv_GetData())[5] = '!';
     },
     "abcde!"},
    {"move-assign over it", [](CT_Buffer& o) { o = o_Make("new"); }, "new"},
  };
  for (const st_Case& o_Case : ast_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    CT_Buffer o_Original = o_Make("abcdef");
    CT_Buffer o_Copy(o_Original);
    EXPECT_EQ(o_Original.n_GetUseCount(), 2u);
    EXPECT_EQ(o_Copy.pcv_GetData(), o_Original.pcv_GetData());  // shared, not copied
    o_Case.pf_Write(o_Copy);
    EXPECT_EQ(s_Bytes(o_Original), "abcdef");
    const std::string& o_Expected = o_Case.o_Expected;
    EXPECT_EQ(s_Bytes(o_Copy), o_Expected);
    // The original, written now, must not leak into the copy either.
    static_cast<char*>(o_Original.pv_GetData())[0] = 'W';
    EXPECT_EQ(s_Bytes(o_Copy), o_Expected);
    EXPECT_EQ(o_Original.n_GetUseCount(), 1u);
  }
}

TEST(Buffer, SharingFollowsAssignmentAndRelease)
{
  CT_Buffer o_A = o_Make("shared");
  {
    CT_Buffer o_B;
    o_B.v_Set(&o_A);
    CT_Buffer o_C = o_B;
    EXPECT_EQ(o_A.n_GetUseCount(), 3u);
    // Source and target are one buffer; the count must end at 3 again, neither raised nor lowered.
    o_C = o_C;  // self-assignment keeps the bytes
    o_C.v_Set(&o_C);
    EXPECT_EQ(s_Bytes(o_C), "shared");
    EXPECT_EQ(o_A.n_GetUseCount(), 3u);
  }
  EXPECT_EQ(o_A.n_GetUseCount(), 1u);
  o_A.v_Set(static_cast<const CT_Buffer*>(nullptr));
  EXPECT_TRUE(o_A.b_IsEmpty());
  EXPECT_EQ(o_A.pcv_GetData(), nullptr);
}

TEST(Buffer, SourceInsideTheBufferIsReadBeforeItMoves)
{
  CT_Buffer o_Buffer = o_Make("abcd", 1);  // capacity 4: the append must reallocate
  o_Buffer.v_Append(o_Buffer.pcv_GetData(), 4);
  EXPECT_EQ(s_Bytes(o_Buffer), "abcdabcd");
  // The source, "abc" at offset 4, lies behind the insertion point and moves up by 3. Read after
  // the shift, offset 4 would give "bcd".
  o_Buffer.v_Insert(1, static_cast<const char*>(o_Buffer.pcv_GetData()) + 4, 3);
  EXPECT_EQ(s_Bytes(o_Buffer), "aabcbcdabcd");
  o_Buffer.v_Set(static_cast<const char*>(o_Buffer.pcv_GetData()) + 2, 3, 1);
  EXPECT_EQ(s_Bytes(o_Buffer), "bcb");
}

TEST(Buffer, GrowthIsGeometricAndFollowsTheStep)
{
  CT_Buffer o_Buffer(32);
  unsigned n_Reallocations = 0;
  unsigned n_Capacity = 0;
  for (unsigned n = 0; n < 100000; ++n)
  {
    const unsigned char b = static_cast<unsigned char>(n);
    o_Buffer.v_Append(&b, 1);
    if (o_Buffer.n_GetCapacity() != n_Capacity)
    {
      n_Capacity = o_Buffer.n_GetCapacity();
      ++n_Reallocations;
      EXPECT_EQ(n_Capacity % 32, 0u);
    }
  }
  EXPECT_LE(n_Reallocations, 20u);  // doubling from 32 reaches 100000 in 12 steps
  const unsigned char* pb = static_cast<const unsigned char*>(o_Buffer.pcv_GetData());
  EXPECT_EQ(pb[99999], static_cast<unsigned char>(99999));

  CT_Buffer o_Reserved(32);
  o_Reserved.v_Reserve(100);
  // 100 is rounded up to four steps of 32, and reserving leaves the size at 0.
  EXPECT_EQ(o_Reserved.n_GetCapacity(), 128u);
  EXPECT_EQ(o_Reserved.n_GetSize(), 0u);
}

TEST(Buffer, SizesPastFourGigabytesAreRefused)
{
  // The error manager is shared, so a leftover error is cleared first and this test's own at the
  // end.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_Buffer o_Buffer = o_Make("abc");
  // 3 + 0xFFFFFFFF would wrap to 2 in 32 bits. The source is far shorter than the length claims,
  // so the refusal must come before the bytes are copied.
  o_Buffer.v_Insert(0, "x", 0xFFFFFFFFu);
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 8u);
  EXPECT_EQ(s_Bytes(o_Buffer), "abc");
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

TEST(Buffer, FindGivesTheFirstOffsetOrAllOnes)
{
  struct st_Case
  {
    const char* qccz_Data;
    const char* qccz_Pattern;
    unsigned n_Start;
    unsigned n_Expected;
  };
  const unsigned X = CT_Buffer::sn_NotFound;
  // Offsets count from the buffer's start, not from n_Start: "abc" searched from 1 is found at 3.
  // An empty pattern is found at the end, offset 3, but not past it.
  const st_Case ast_Cases[] = {
    {"abcabc", "abc", 0, 0}, {"abcabc", "abc", 1, 3}, {"abcabc", "bc", 5, X}, {"abcabc", "c", 5, 5},
    {"aaab", "aab", 0, 1},   {"abc", "abcd", 0, X},   {"abc", "x", 0, X},     {"", "a", 0, X},
    {"abc", "", 3, 3},       {"abc", "", 4, X},       {"abc", "a", 9, X},     {"xxabxab", "ab", 3, 5},
  };
  for (const st_Case& o_Case : ast_Cases)
  {
    SCOPED_TRACE(std::string(o_Case.qccz_Data) + " / " + o_Case.qccz_Pattern);
    const CT_Buffer o_Buffer = o_Make(o_Case.qccz_Data);
    EXPECT_EQ(
      o_Buffer.n_Find(o_Case.qccz_Pattern, static_cast<unsigned>(std::strlen(o_Case.qccz_Pattern)), o_Case.n_Start),
      o_Case.n_Expected);
  }
  // Bytes 0 and 150 are ordinary bytes.
  const unsigned char ab_Data[] = {1, 0, 150, 7, 0, 150, 9};
  // Offset 1 matches two bytes and fails on 7 against 9; the search must go on to 4.
  const unsigned char ab_Pattern[] = {0, 150, 9};
  CT_Buffer o_Binary(ab_Data, sizeof ab_Data);
  EXPECT_EQ(o_Binary.n_Find(ab_Pattern, 3, 0), 4u);
}

TEST(Buffer, CopiesWrittenOnOtherThreadsStayApart)
{
  const CT_Buffer o_Source = o_Make(std::string(1000, 'a'));
  std::vector<std::thread> ao_Threads;
  std::vector<std::string> ao_Results(8);
  // The results vector has its full size before the threads start, and each thread writes its own
  // slot; n is captured by copy because the loop changes it.
  for (unsigned n = 0; n < ao_Results.size(); ++n)
    ao_Threads.emplace_back([&, n] {
      for (int i = 0; i < 200; ++i)
      {
        CT_Buffer o_Copy(o_Source);
        const char c = static_cast<char>('0' + n);
        o_Copy.v_Append(&c, 1);
        ao_Results[n] = s_Bytes(o_Copy);
      }
    });
  for (std::thread& o_Thread : ao_Threads)
    o_Thread.join();
  // After the joins the 1600 short-lived copies are gone; a lost update of the count would leave
  // it off 1.
  EXPECT_EQ(o_Source.n_GetUseCount(), 1u);
  for (unsigned n = 0; n < ao_Results.size(); ++n)
    EXPECT_EQ(ao_Results[n], std::string(1000, 'a') + static_cast<char>('0' + n));
}
