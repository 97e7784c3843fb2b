// Fuzz target for stored segment text: read as one side of a unit, written
// in the stored form, read and written again.
//
// The first byte chooses the start type (bit 0: source or target), whether
// notes become the placeholder (bit 1) and the language the text is read in
// (bits 2-3: none, Russian, Japanese, Greek); the rest is the stored text.
//
// Invariants:
//   - reading raises no error but the parser's (60001, 60017) and the
//     coarse segmentation's (33200-33206); a text that reads cleanly is
//     written;
//   - what the writer wrote reads back without any error;
//   - the written form settles: within five writings, reading and writing
//     again gives the same bytes (the first writing reduces the text; an
//     index or contents entry written with "\v" comes back with it in its
//     formatting, which the next writing puts around the group; and an
//     entry's word the reader kept among formatting words is written as a
//     formatting group, which reads back as the entry, one round more);
//     every text read stays valid and similar to its copy.
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"

#include <cstdint>
#include <cstdio>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// Aborts with the line of the broken invariant on standard error.
void sv_CheckAt(bool b_Condition, int i_Line)
{
  if (b_Condition)
    return;
  std::fprintf(stderr, "stored_segment_fuzzer: invariant of line %d broken\n", i_Line);
  std::abort();
}
#define sv_Check(b_Condition) sv_CheckAt((b_Condition), __LINE__)

CT_RTF_Header* pco_Header()
{
  static CT_RTF_Header* const spco = [] {
    auto* pco = new CT_RTF_Header;
    pco->v_TakeFontTable(new CT_RTF_FontTable);
    int i_Number = 0;
    for (int i_CharacterSet : {0, 238, 204, 128, 134, 161})
    {
      auto* pco_Font = new CT_RTF_Font;
      pco_Font->v_SetNumber(i_Number++);
      pco_Font->v_SetCharacterSet(i_CharacterSet);
      pco->pco_GetFontTable()->v_AtTakeFont(0, pco_Font);
    }
    return pco;
  }();
  return spco;
}

// Reads the stored text as one side and writes it; the error code of the
// reading (0 when clean), the bytes only when it was clean.
unsigned n_ReadWrite(std::string_view o_Rtf, CT_RTF_CoarseSegment::et_Type eo_Type, int b_Notes, int i_Language,
                     std::string* po_Written)
{
  o_Errors.v_ClearError();
  CT_RTF_Text o_Text;
  CT_RTF_ParseParagraph::sb_ParseFragment(o_Rtf, &o_Text, i_Language, pco_Header(), pco_Header(), nullptr, 1);
  if (!o_Errors.b_IsPending())
    CT_RTF_BuildCoarseSegments(nullptr, &o_Text, eo_Type, 1, 0);
  const unsigned n_Error = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
  o_Errors.v_ClearError();
  sv_Check(o_Text.b_IsValid());
  if (n_Error != 0)
    return n_Error;
  sv_Check(o_Text.n_GetPositions() >= 2);
  const unsigned n_From = o_Text.pco_AtGetPosition(1)->n_GetTextItem() + 1;
  const unsigned n_To = o_Text.pco_AtGetPosition(o_Text.n_GetPositions())->n_GetTextItem() - 1;
  CT_MemoryOutput o_Out;
  CT_RTF_EmitDatabase(o_Out, &o_Text, n_From, n_To, b_Notes);
  sv_Check(!o_Errors.b_IsPending());
  *po_Written = o_Out.o_GetBytes();
  const std::unique_ptr<CT_RTF_Text> po_Copy(o_Text.pco_Copy());
  sv_Check(po_Copy->b_IsSimilar(&o_Text, CT_RTF_Text::es_CompareAll));
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size < 1 || n_Size > 16384)
    return 0;
  static const int sai_Languages[] = {0, 1049, 1041, 1032};
  const auto eo_Type = (pb_Data[0] & 1) != 0 ? CT_RTF_CoarseSegment::es_Target : CT_RTF_CoarseSegment::es_Source;
  const int b_Notes = (pb_Data[0] >> 1) & 1;
  const int i_Language = sai_Languages[(pb_Data[0] >> 2) & 3];
  const std::string_view o_Rtf(reinterpret_cast<const char*>(pb_Data + 1), n_Size - 1);

  CT_RTF_Control::sv_ResetRunTimeWords();
  std::string o_Once;
  const unsigned n_Error = n_ReadWrite(o_Rtf, eo_Type, b_Notes, i_Language, &o_Once);
  sv_Check(n_Error == 0 || n_Error == 60001 || n_Error == 60017 || (n_Error >= 33200 && n_Error <= 33206));
  if (n_Error != 0)
    return 0;
  std::string o_Last = o_Once;
  bool b_Settled = false;
  for (int i_Writing = 2; i_Writing <= 5 && !b_Settled; ++i_Writing)
  {
    std::string o_Next;
    sv_Check(n_ReadWrite(o_Last, eo_Type, b_Notes, i_Language, &o_Next) == 0);
    b_Settled = o_Next == o_Last;
    o_Last = std::move(o_Next);
  }
  sv_Check(b_Settled);
  return 0;
}
