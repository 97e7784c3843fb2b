// Fuzz target for the tokenizer rule files (the text form the resource
// builder compiles).
//
// The input is written as "rules.txt" into a private folder that also holds
// a word list, a stored word-list image and a rule file to include, so that
// list, trie and include lines can name real files. Inputs naming anything
// outside the folder (a '/' or '\' anywhere) are skipped: a device such as
// /dev/zero would be a line that never ends, which is the caller's choice of
// file, not a fault of the reader.
//
// A refused file must leave an error pending (one of the linguistic error
// table, or the file error of a list that cannot be read). Accepted rules,
// once compiled, must store as binary rules that read back and tokenize a
// short text.
#include "FuzzSupport.h"
#include "Foundation/Lingua/LinguisticTools/TokenizerParameterReader.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "fuzz/TokenizeSample.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
void sv_Write(const std::string& o_Path, const void* pv_Data, size_t n_Size)
{
  FILE* ph = std::fopen(o_Path.c_str(), "wb");
  sv_Check(ph && std::fwrite(pv_Data, 1, n_Size, ph) == n_Size && std::fclose(ph) == 0);
}

// The folder with the files a rule file may name, made once per process and
// removed at its exit.
const std::string& so_Folder()
{
  static const std::string so_Path = [] {
    const std::string& o_Folder = so_FuzzFolder("qlx-rulefile-fuzz");
    static constexpr char sac_Words[] = "km\nkg\nGmbH\n";
    sv_Write(o_Folder + "/words.txt", sac_Words, std::strlen(sac_Words));
    static constexpr char sac_Include[] = "define class Unit\ndfa NUM [0-9]+\n";
    sv_Write(o_Folder + "/common.txt", sac_Include, std::strlen(sac_Include));
    CT_CompList o_Trie;
    o_Trie.b_Add(u"GmbH", 0);
    CT_Buffer o_Image;
    o_Trie.v_GetImage(&o_Image);
    sv_Write(o_Folder + "/forms.tri", o_Image.pcv_GetData(), o_Image.n_GetSize());
    return o_Folder;
  }();
  return so_Path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  // Long inputs only make the automaton constructions slower.
  if (n_Size > 4096 || std::memchr(pcb_Data, '/', n_Size) || std::memchr(pcb_Data, '\\', n_Size))
    return 0;
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_ClearError();
  const std::string o_Path = so_Folder() + "/rules.txt";
  sv_Write(o_Path, pcb_Data, n_Size);

  auto po_Rules = std::make_unique<CT_TokenizerParameters>();
  CT_WinFile o_File(o_Path.c_str());
  if (!CT_TokenizerParameterReader::sb_Read(&o_File, po_Rules.get()))
  {
    sv_Check(pco_Errors->b_IsPending());
    sv_Check(pco_Errors->n_GetErrorCode() != 0);
    pco_Errors->v_ClearError();
    return 0;
  }
  sv_Check(!pco_Errors->b_IsPending());

  po_Rules->v_CompileFSAs();
  CT_Buffer o_Stored;
  sv_Check(CT_TokenizerParameterBinaryIO::sb_Emit(po_Rules.get(), &o_Stored));
  auto po_Read = std::make_unique<CT_TokenizerParameters>();
  sv_Check(CT_TokenizerParameterBinaryIO::sb_Read(po_Read.get(), &o_Stored));

  sv_TokenizeSample(po_Read.release());
  pco_Errors->v_ClearError();
  return 0;
}
