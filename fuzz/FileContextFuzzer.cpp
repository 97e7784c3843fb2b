// Fuzz target for the file contexts: a fuzzed RTF file walked with
// footnotes on, every unit given a target (its source upper-cased), the
// result written, and the written file walked again.
//
// Invariants:
//   - the walk ends: at most a few paragraphs and units per input byte;
//   - a walk without errors writes a whole document ("{\rtf1 " ... "}")
//     and leaves no temporary file; a failed one leaves the output as it
//     was (here: absent);
//   - the written document is read again to its end; when that read
//     meets no error, it holds no more tagged units than the walk
//     delivered. Errors of that read are not findings here: where the
//     reader and the writers do not round-trip a broken document's
//     structure (a control symbol of a byte above 0x7F written as that
//     character; preamble items with character formatting written inside
//     a formatting group, which moves the destinations after them into
//     the body; header text written so that it reads back with an excess
//     closing), the text comes back elsewhere or not at all.
#include "FuzzSupport.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/tests/FileContextWalk.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

const std::string& o_Folder()
{
  return so_FuzzFolder("qlx-file-context-fuzz");
}

struct st_Result
{
  bool b_MarkerError = false;
  bool b_Failed = false;  // an error other than a marker error ended the walk
  unsigned n_Units = 0;   // units delivered
  unsigned n_Tagged = 0;  // of them, units tagged before
};

st_Result so_Walk(const std::string& o_Input, const std::string& o_Output, bool b_Translate, size_t n_Bound)
{
  st_Result so;
  o_Errors.v_ClearError();
  CT_WinFile o_In(o_Input.c_str());
  CT_WinFile o_Out(o_Output.c_str());
  CT_RTFFileContext o_Context;
  o_Context.pco_GetSegmentator()->v_Set(1033u);
  o_Context.v_SetSourceDEFLANG(1033);
  o_Context.v_SetTargetDEFLANG(1031);
  o_Context.vv_Open(&o_In, o_Output.empty() ? nullptr : &o_Out, 1);
  size_t n_Steps = 0;
  while (!o_Errors.b_IsPending())
  {
    sv_Check(++n_Steps < n_Bound);
    if (!o_Context.vb_GetNextParagraph(1))
    {
      if (!o_Errors.b_IsPending())
        break;
      const unsigned n_Code = o_Errors.n_GetErrorCode();
      if (n_Code < 33200 || n_Code > 33249)
        break;
      so.b_MarkerError = true;
      o_Errors.v_HoldError();
      continue;
    }
    while (o_Context.vb_GetNextUnit())
    {
      sv_Check(++n_Steps < n_Bound);
      ++so.n_Units;
      so.n_Tagged += o_Context.b_IsVirginSource() ? 0 : 1;
      if (b_Translate)
        file_context_test::v_UpperCaseTarget(&o_Context);
    }
    if (o_Errors.b_IsPending())
      break;
    o_Context.v_SetCurrent(nullptr, 0);
  }
  if (!o_Errors.b_IsPending())
    o_Context.vv_Close(0, 0);
  so.b_Failed = o_Errors.b_IsPending();
  o_Errors.v_ClearError();
  return so;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  const std::string o_Input = o_Folder() + "/in.rtf";
  const std::string o_Output = o_Folder() + "/out.rtf";
  std::filesystem::remove(o_Output);
  {
    std::ofstream o(o_Input, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(pb_Data), static_cast<std::streamsize>(n_Size));
  }
  const size_t n_Bound = 64 + 8 * n_Size;
  const st_Result so = so_Walk(o_Input, o_Output, true, n_Bound);
  size_t n_Files = 0;
  for (const auto& o : std::filesystem::directory_iterator(o_Folder()))
    n_Files += o.is_regular_file() ? 1 : 0;
  if (so.b_Failed)
  {
    sv_Check(!std::filesystem::exists(o_Output));
    sv_Check(n_Files == 1);
    return 0;
  }
  sv_Check(n_Files == 2);
  std::ifstream o_File(o_Output, std::ios::binary);
  const std::string o_Written((std::istreambuf_iterator<char>(o_File)), std::istreambuf_iterator<char>());
  sv_Check(o_Written.compare(0, 7, "{\\rtf1 ") == 0 && o_Written.back() == '}');
  const st_Result so_Again = so_Walk(o_Output, "", false, 64 + 8 * o_Written.size());
  if (so_Again.b_MarkerError || so_Again.b_Failed)
    return 0;
  sv_Check(so_Again.n_Tagged <= so.n_Units);
  return 0;
}
