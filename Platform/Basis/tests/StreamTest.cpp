#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <stdlib.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

class Stream : public FileTestFolder
{
};

// Bytes of every value, longer than two default blocks and not a multiple of 3.
std::string so_Sample()
{
  std::string o_Bytes;
  for (size_t n = 0; n < 10001; ++n)
    o_Bytes.push_back(static_cast<char>((n * 7 + n / 256) & 0xFF));
  return o_Bytes;
}

// Reads the input to its end, checking chunk sizes and offsets on the way.
std::string so_ReadAll(CT_Input& o_Input, size_t n_MaxChunk)
{
  std::string o_Read;
  const uint8_t* pb_Data = nullptr;
  size_t n_Size = 99;
  while (o_Input.vb_GetNextBuffer(&pb_Data, &n_Size))
  {
    EXPECT_GT(n_Size, 0u);
    EXPECT_LE(n_Size, n_MaxChunk);
    o_Read.append(reinterpret_cast<const char*>(pb_Data), n_Size);
    EXPECT_EQ(o_Input.vn_GetOffset(), o_Read.size());
  }
  EXPECT_EQ(n_Size, 0u);
  EXPECT_FALSE(o_Input.vb_GetNextBuffer(&pb_Data, &n_Size));  // the end stays the end
  return o_Read;
}
}  // namespace

TEST_F(Stream, InputsDeliverTheBytesInChunks)
{
  const std::string o_Bytes = so_Sample();
  const std::string o_File = o_Path("input.bin");
  sv_WriteFile(o_File, o_Bytes);

  struct st_Case
  {
    size_t n_BlockSize;
    size_t n_MemoryMax;  // largest chunk a memory input may deliver
    size_t n_FileMax;    // the same for a file input (0 there means 4096)
  };
  const st_Case ao_Cases[] = {
    {1, 1, 1},
    {3, 3, 3},
    {4096, 4096, 4096},
    {0, o_Bytes.size(), 4096},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.n_BlockSize);
    CT_MemoryInput o_Memory(o_Bytes.data(), o_Bytes.size(), o_Case.n_BlockSize);
    EXPECT_EQ(so_ReadAll(o_Memory, o_Case.n_MemoryMax), o_Bytes);

    CT_FileInput o_FileInput(o_File, o_Case.n_BlockSize);
    ASSERT_TRUE(o_FileInput.vb_Open());
    EXPECT_EQ(so_ReadAll(o_FileInput, o_Case.n_FileMax), o_Bytes);
    // Opening again starts over.
    ASSERT_TRUE(o_FileInput.vb_Open());
    EXPECT_EQ(o_FileInput.vn_GetOffset(), 0u);
    EXPECT_EQ(so_ReadAll(o_FileInput, o_Case.n_FileMax), o_Bytes);
  }
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(Stream, EmptyInputsEndAtOnce)
{
  const std::string o_File = o_Path("empty.bin");
  sv_WriteFile(o_File, "");
  CT_MemoryInput o_Memory(nullptr, 5, 4);  // no bytes at all, whatever the size says
  CT_FileInput o_FileInput(o_File);
  ASSERT_TRUE(o_FileInput.vb_Open());
  for (CT_Input* pco_Input : {static_cast<CT_Input*>(&o_Memory), static_cast<CT_Input*>(&o_FileInput)})
    EXPECT_EQ(so_ReadAll(*pco_Input, 1), "");
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(Stream, FileInputErrorsAreSticky)
{
  CT_FileInput o_Missing(o_Path("missing.bin"));
  EXPECT_FALSE(o_Missing.vb_Open());
  ASSERT_TRUE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(ENOENT));
  EXPECT_FALSE(o_Errors.pso_GetError()->ao_Locations.empty());
  o_Errors.v_ClearError();

  // Reading an input that is not open fails, and keeps failing.
  const uint8_t* pb_Data = nullptr;
  size_t n_Size = 0;
  EXPECT_FALSE(o_Missing.vb_GetNextBuffer(&pb_Data, &n_Size));
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(EBADF));
  o_Errors.v_ClearError();
  EXPECT_FALSE(o_Missing.vb_GetNextBuffer(&pb_Data, &n_Size));
  EXPECT_FALSE(o_Errors.b_IsPending());  // failed already: reported once

  // A folder opens but cannot be read.
  CT_FileInput o_Folder(m_o_Folder.string());
  ASSERT_TRUE(o_Folder.vb_Open());
  EXPECT_FALSE(o_Folder.vb_GetNextBuffer(&pb_Data, &n_Size));
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(EISDIR));
}

TEST_F(Stream, MemoryOutputCollectsTheBytes)
{
  CT_MemoryOutput o_Output;
  CT_Output& o_Sink = o_Output;
  o_Sink.vv_Append("{\\rtf1", 6);
  o_Sink.vv_Append(nullptr, 0);
  o_Sink.vv_Append("\0}", 2);
  EXPECT_EQ(o_Output.o_GetBytes(), std::string_view("{\\rtf1\0}", 8));
}

TEST_F(Stream, FileOutputCreatesAndAppends)
{
  const std::string o_File = o_Path("output.bin");
  const std::string o_Bytes = so_Sample();
  sv_WriteFile(o_File, "old contents");

  // Small runs and runs larger than the output's block, mixed.
  std::string o_Expected;
  {
    CT_FileOutput o_Output(o_File, CT_FileOutput::et_Create);
    ASSERT_TRUE(o_Output.vb_Open());
    for (size_t n_Run : {size_t{1}, size_t{5000}, CT_FileOutput::sn_BlockSize + 3, size_t{7}})
      for (size_t n = 0; n < 20; ++n)
      {
        std::string o_Piece;
        for (size_t i = 0; i < n_Run; ++i)
          o_Piece.push_back(o_Bytes[(n * 13 + i) % o_Bytes.size()]);
        o_Output.vv_Append(o_Piece.data(), o_Piece.size());
        o_Expected += o_Piece;
      }
    o_Output.vv_Close();
  }
  EXPECT_EQ(so_ReadFile(o_File), o_Expected);

  {
    CT_FileOutput o_Output(o_File, CT_FileOutput::et_Append);
    ASSERT_TRUE(o_Output.vb_Open());
    o_Output.vv_Append("tail", 4);
  }  // the destructor writes what is gathered
  EXPECT_EQ(so_ReadFile(o_File), o_Expected + "tail");

  {
    CT_FileOutput o_Output(o_File);  // creating empties the file
    ASSERT_TRUE(o_Output.vb_Open());
    o_Output.vv_Append("new", 3);
    EXPECT_TRUE(o_Output.vb_Flush());
    EXPECT_EQ(so_ReadFile(o_File), "new");
  }
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(Stream, FileOutputErrors)
{
  // Appending to an output that is not open, or no longer open.
  CT_FileOutput o_Output(o_Path("closed.bin"));
  o_Output.vv_Append("x", 1);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(EBADF));
  o_Errors.v_ClearError();
  ASSERT_TRUE(o_Output.vb_Open());
  o_Output.vv_Close();
  o_Output.vv_Append("x", 1);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(EBADF));
  o_Errors.v_ClearError();

  // A file that cannot be created.
  CT_FileOutput o_NoFolder(o_Path("no-such-folder/out.bin"));
  EXPECT_FALSE(o_NoFolder.vb_Open());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(ENOENT));
  o_Errors.v_ClearError();

  // A full device: the gathered bytes fail when they are written, at the latest on close.
  CT_FileOutput o_Full("/dev/full", CT_FileOutput::et_Append);
  ASSERT_TRUE(o_Full.vb_Open());
  o_Full.vv_Append("abc", 3);
  EXPECT_FALSE(o_Errors.b_IsPending());
  o_Full.vv_Close();
  ASSERT_TRUE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), static_cast<uint32_t>(ENOSPC));
  EXPECT_FALSE(o_Errors.pso_GetError()->ao_Locations.empty());
}
