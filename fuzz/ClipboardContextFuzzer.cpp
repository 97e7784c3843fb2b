// Fuzz target for the word processor's link: a clipboard document through
// the clipboard context's open, unit at the cursor, next unit, set target
// and close, and the written document read again.
//
// Input: the first byte holds the choices (bit 0: the bytes are given
// rather than read from the clipboard; bit 1: the unit walk goes one unit
// further; bit 2: the unit is closed with colours 0 and 0 rather than shown
// open), the rest is the document.
//
// Invariants:
//   - every step keeps the model's invariants of the paragraph text;
//   - a unit found has its source before its target;
//   - a close after a failed read writes nothing;
//   - the written document reads again through a fresh context from the
//     clipboard with the invariants kept, and for a whole document (its
//     groups closed) within five rounds of reading and writing the bytes
//     settle (up to the order of adjacent control words).
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/Clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

void sv_Check(bool b_Condition, int i_Line)
{
  if (!b_Condition)
  {
    std::fprintf(stderr, "clipboard_context_fuzzer: check at line %d failed\n", i_Line);
    std::abort();
  }
}
#define CHECK(x) sv_Check((x), __LINE__)

class CT_FuzzContext : public CT_RTFClipboardContext
{
public:
  CT_FuzzContext()
  {
    pco_GetSegmentator()->v_Set(1033u);
    v_SetSourceDEFLANG(1033);
    v_SetTargetDEFLANG(1037);
    v_SetTextColors(1, 2, 3);
  }
};

std::string o_Clipboard()
{
  CT_Buffer o;
  CT_Clipboard::sv_Get(&o, CT_ClipboardContext::sacc_Format);
  o_Errors.v_ClearError();
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}

// The source's items copied into the target.
void v_Translate(CT_FuzzContext* pco)
{
  const CT_RTF_CoarseSegment* pcco_Source = pco->pco_GetSource();
  CT_RTF_Text o_Target;
  o_Target.v_InCopyItems(0, static_cast<int>(pcco_Source->n_InGetPosition(1)) + 1,
                         static_cast<int>(pcco_Source->n_InGetPosition(2)) - 1, pco->pco_GetText());
  pco->v_SetTargetText(1, -1, &o_Target);
  pco->v_SetCurrent(pco->pco_GetText(), pco->pco_GetTarget()->n_InGetPosition(1) + 1);
}

// The bytes with each run of adjacent control words in sorted order: taking
// a side's shared formatting out and putting it back may reorder words
// whose order means nothing (\b\cs10 and \cs10\b).
std::string o_Canonical(const std::string& o)
{
  std::string o_Out;
  std::vector<std::string> ao_Run;
  auto v_Flush = [&] {
    std::sort(ao_Run.begin(), ao_Run.end());
    for (const std::string& o_Word : ao_Run)
      o_Out += o_Word;
    ao_Run.clear();
  };
  for (size_t n = 0; n < o.size();)
  {
    if (o[n] == '\\' && n + 1 < o.size() && std::isalpha(static_cast<unsigned char>(o[n + 1])))
    {
      size_t m = n + 1;
      while (m < o.size() && std::isalpha(static_cast<unsigned char>(o[m])))
        ++m;
      if (m < o.size() && o[m] == '-')
        ++m;
      while (m < o.size() && std::isdigit(static_cast<unsigned char>(o[m])))
        ++m;
      ao_Run.push_back(o.substr(n, m - n));
      n = m;
      continue;
    }
    v_Flush();
    o_Out += o[n++];
  }
  v_Flush();
  return o_Out;
}

// The groups of the bytes close where they open (the macro sends whole
// documents): "\{" and "\}" are characters, a "}" with none open counts as
// unbalanced.
bool b_Balanced(const std::string& o)
{
  int i_Depth = 0;
  for (size_t n = 0; n < o.size(); ++n)
  {
    if (o[n] == '\\')
      ++n;
    else if (o[n] == '{')
      ++i_Depth;
    else if (o[n] == '}' && --i_Depth < 0)
      return false;
  }
  return i_Depth == 0;
}

// One request; the bytes written ("" when nothing was).
std::string o_Request(const std::string& o_Rtf, unsigned n_Choices)
{
  o_Errors.v_ClearError();
  CT_Clipboard::sv_Empty();
  CT_FuzzContext o;
  const CT_Buffer o_Bytes(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
  if (n_Choices & 1)
    o.vv_Open(&o_Bytes);
  else
  {
    CT_Clipboard::sv_Set(&o_Bytes, CT_ClipboardContext::sacc_Format);
    o.vv_Open(nullptr);
  }
  const bool b_Read = o.vb_GetNextUnit() != 0;
  const bool b_Failed = o_Errors.b_IsPending() || !b_Read;
  // The walk's end, or a failed step of it, keeps the unit it stood on.
  const bool b_Unit = b_Read && ((n_Choices & 2) == 0 || o.vb_GetNextUnit() != 0);
  if (o.pco_GetText())
    CHECK(o.pco_GetText()->b_IsValid());
  if (b_Unit)
  {
    CHECK(o.pco_GetSource()->n_InGetPosition(2) < o.pco_GetTarget()->n_InGetPosition(1));
    v_Translate(&o);
    CHECK(o.pco_GetText()->b_IsValid());
  }
  o_Errors.v_ClearError();
  CT_Clipboard::sv_Empty();
  if (n_Choices & 4)
    o.vv_Close(0, 0);
  else
    o.vv_Close(3, 4);
  const std::string o_Written = o_Clipboard();
  if (b_Failed)
    CHECK(o_Written.empty());
  return o_Written;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size < 1 || n_Size > 4096)
    return 0;
  const unsigned n_Choices = pb_Data[0];
  const std::string o_Rtf(reinterpret_cast<const char*>(pb_Data + 1), n_Size - 1);
  const std::string o_First = o_Request(o_Rtf, n_Choices);
  // A group the input leaves open gains a level at each reading and
  // writing; only whole documents must settle.
  if (o_First.empty() || !b_Balanced(o_Rtf))
    return 0;
  // Read again from the clipboard as the next request does, round after
  // round: the reader makes formatting explicit that the paragraph marker
  // held (after "\plain" its defaults), so the bytes settle after a few
  // rounds and then stay.
  std::string o_Last = o_First;
  for (int i_Round = 0; i_Round < 5; ++i_Round)
  {
    const std::string o_Next = o_Request(o_Last, n_Choices & ~3u);
    if (o_Next.empty() || o_Canonical(o_Next) == o_Canonical(o_Last))
      return 0;
    o_Last = o_Next;
  }
  CHECK(!"the written bytes settle within five rounds");
  o_Errors.v_ClearError();
  return 0;
}
