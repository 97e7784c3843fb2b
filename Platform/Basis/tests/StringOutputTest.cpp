/*
 * Checks the outputs that gather bytes in memory, either in a caller's string or in a buffer of
 * their own. One writer sends the same fifteen bytes through the base class to each kind, so the
 * results differ only by where the bytes land. Errors go to a shared manager, which the fixture
 * clears around each test.
 */
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

class StringOutput : public ::testing::Test
{
protected:
  void SetUp() override { o_Errors.v_ClearError(); }
  void TearDown() override { o_Errors.v_ClearError(); }
};

// What an emitter writes: 7-bit RTF, a NUL and a byte above 0x7F.
void sv_Write(CT_Output& o_Sink)
{
  // The run with the NUL shows that the given size counts and not a terminator. The empty run with
  // a null pointer must add nothing.
  o_Sink.vv_Append("{\\rtf1\\ansi ", 12);
  o_Sink.vv_Append(nullptr, 0);
  o_Sink.vv_Append("\0\xE9}", 3);
}
}  // namespace

TEST_F(StringOutput, AppendsBytesToAn8BitString)
{
  CT_CString o_Text("head:", CT_String::sn_ToEnd, 1251);
  CT_StringOutput o_Output(&o_Text);
  sv_Write(o_Output);
  EXPECT_EQ(o_Text, std::string_view("head:{\\rtf1\\ansi \0\xE9}", 20));
  EXPECT_EQ(o_Text.n_GetCodePage(), 1251u);  // the bytes are taken as they are
  EXPECT_EQ(o_Output.pco_GetString(), &o_Text);
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(StringOutput, AppendsOneUnitPerByteToAUTF16String)
{
  CT_UString o_Text(u"head:");
  CT_StringOutput o_Output(&o_Text);
  sv_Write(o_Output);
  // Each byte becomes the unit of equal value without any code page, so 0xE9 becomes U+00E9.
  EXPECT_EQ(o_Text, std::u16string_view(u"head:{\\rtf1\\ansi \0\u00E9}", 20));
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(StringOutput, FailsOnceWithoutAString)
{
  CT_StringOutput o_Output(nullptr);
  o_Output.vv_Append("x", 1);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u);
  o_Errors.v_ClearError();
  o_Output.vv_Append("y", 1);
  EXPECT_FALSE(o_Errors.b_IsPending());  // failed already: reported once
}

TEST_F(StringOutput, MemoryOutputHandsOutItsBuffer)
{
  CT_MemoryOutput o_Output;
  sv_Write(o_Output);
  const CT_Buffer* pcco_Buffer = o_Output.pcco_GetBuffer();
  ASSERT_EQ(pcco_Buffer->n_GetSize(), 15u);
  EXPECT_EQ(std::string_view(static_cast<const char*>(pcco_Buffer->pcv_GetData()), 15),
            std::string_view("{\\rtf1\\ansi \0\xE9}", 15));
  EXPECT_EQ(o_Output.o_GetBytes(), std::string_view("{\\rtf1\\ansi \0\xE9}", 15));

  // A copy shares the bytes and keeps them when the output goes on.
  CT_Buffer o_Copy;
  o_Copy.v_Set(pcco_Buffer);
  EXPECT_EQ(o_Copy.n_GetUseCount(), 2u);
  // The buffer is shared at this point, so the output has to part from the copy before it writes:
  // the copy stays at 15 bytes while the output reaches 19.
  o_Output.vv_Append("more", 4);
  EXPECT_EQ(o_Copy.n_GetSize(), 15u);
  EXPECT_EQ(o_Output.o_GetBytes().size(), 19u);

  // An empty output has an empty buffer.
  const CT_MemoryOutput o_Empty;
  EXPECT_TRUE(o_Empty.pcco_GetBuffer()->b_IsEmpty());
  EXPECT_TRUE(o_Empty.o_GetBytes().empty());
}
