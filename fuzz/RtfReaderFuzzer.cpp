// Fuzz target for the RTF readers: the scanner and the text parser.
//
// The first byte chooses the chunk size of the input (1..127 bytes, or whole
// for 0) and whether stored-text code pages are used; the rest is RTF. Each
// input starts with the run-time words of the last one dropped.
//
// Invariants:
//   - the scanner gives the same tokens (consecutive data tokens joined),
//     offsets, group state and error whole and in chunks;
//   - levels never pass the nesting cap;
//   - the only errors are the readers' own (60001 groups, 60017 \bin);
//   - the parsed text keeps the document model's invariants, and its copy
//     is similar to it.
#include "Foundation/Text/RTF/Header.h"
#include "Foundation/Text/RTF/ParseText.h"
#include "Foundation/Text/RTF/Scanner.h"
#include "Foundation/Text/RTF/Text.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

void sv_Check(bool b_Condition)
{
  if (!b_Condition)
    std::abort();
}

struct st_Seen
{
  CT_RTF_Scanner::st_Token so_Token;
  std::string o_Data;
};

std::vector<st_Seen> ao_Scan(const uint8_t* pb, size_t n, size_t n_Chunk, unsigned* pn_Error)
{
  o_Errors.v_ClearError();
  CT_MemoryInput o_Input(pb, n, n_Chunk);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  std::vector<st_Seen> ao;
  while (const CT_RTF_Scanner::st_Token* pcso = o_Scanner.pcso_GetNextToken())
  {
    sv_Check(pcso->i_Level <= CT_RTF_Scanner::sn_MaxLevel && o_Scanner.i_GetLevel() <= CT_RTF_Scanner::sn_MaxLevel);
    const std::string o_Data = pcso->eo_Kind == CT_RTF_Scanner::es_Data
                                 ? std::string(reinterpret_cast<const char*>(pcso->pb_Data), pcso->n_Length)
                                 : std::string();
    if (pcso->eo_Kind == CT_RTF_Scanner::es_Data && !ao.empty() &&
        ao.back().so_Token.eo_Kind == CT_RTF_Scanner::es_Data && ao.back().so_Token.n_End + 1 == pcso->n_Start)
    {
      ao.back().so_Token.n_End = pcso->n_End;
      ao.back().o_Data += o_Data;
      continue;
    }
    ao.push_back({*pcso, o_Data});
  }
  *pn_Error = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
  o_Errors.v_ClearError();
  return ao;
}

bool b_Same(const st_Seen& a, const st_Seen& b)
{
  const CT_RTF_Scanner::st_Token& x = a.so_Token;
  const CT_RTF_Scanner::st_Token& y = b.so_Token;
  return x.n_Start == y.n_Start && x.n_End == y.n_End && x.i_Level == y.i_Level &&
         x.h_Destination == y.h_Destination && x.i_DestinationLevel == y.i_DestinationLevel &&
         x.eo_Content == y.eo_Content && x.eo_Kind == y.eo_Kind && x.b_Ignorable == y.b_Ignorable &&
         x.h_Control == y.h_Control && x.b_HasValue == y.b_HasValue && x.i_Value == y.i_Value &&
         x.c_Terminator == y.c_Terminator && a.o_Data == b.o_Data;
}

const CT_RTF_Header& so_Header()
{
  static const CT_RTF_Header* const spcco = [] {
    auto* pco = new CT_RTF_Header;
    pco->v_TakeFontTable(new CT_RTF_FontTable);
    int i_Number = 0;
    for (int i_CharacterSet : {0, 238, 204, 128, 134, 2, 130})
    {
      auto* pco_Font = new CT_RTF_Font;
      pco_Font->v_SetNumber(i_Number++);
      pco_Font->v_SetCharacterSet(i_CharacterSet);
      pco->pco_GetFontTable()->v_AtTakeFont(0, pco_Font);
    }
    return pco;
  }();
  return *spcco;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size < 1 || n_Size > 65536)
    return 0;
  const size_t n_Chunk = pb_Data[0] & 0x7F;
  const bool b_StoredText = (pb_Data[0] & 0x80) != 0;
  const uint8_t* pb = pb_Data + 1;
  const size_t n = n_Size - 1;

  CT_RTF_Control::sv_ResetRunTimeWords();
  unsigned n_WholeError = 0;
  unsigned n_ChunkError = 0;
  const std::vector<st_Seen> ao_Whole = ao_Scan(pb, n, 0, &n_WholeError);
  CT_RTF_Control::sv_ResetRunTimeWords();
  const std::vector<st_Seen> ao_Chunked = ao_Scan(pb, n, n_Chunk, &n_ChunkError);
  sv_Check(n_WholeError == n_ChunkError);
  sv_Check(n_WholeError == 0 || n_WholeError == 60001 || n_WholeError == 60017);
  sv_Check(ao_Whole.size() == ao_Chunked.size());
  for (size_t i = 0; i < ao_Whole.size(); ++i)
    sv_Check(b_Same(ao_Whole[i], ao_Chunked[i]));

  CT_RTF_Control::sv_ResetRunTimeWords();
  o_Errors.v_ClearError();
  CT_MemoryInput o_Input(pb, n, n_Chunk);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseText o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, &so_Header());
  o_Parser.v_SetLanguageCodePage(b_StoredText);
  CT_RTF_Text o_Text;
  o_Parser.b_Parse(&o_Text);
  const unsigned n_Error = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
  sv_Check(n_Error == 0 || n_Error == 60001 || n_Error == 60017);
  o_Errors.v_ClearError();
  sv_Check(o_Text.b_IsValid());
  const std::unique_ptr<CT_RTF_Text> po_Copy(o_Text.pco_Copy());
  sv_Check(po_Copy->b_IsSimilar(&o_Text, CT_RTF_Text::es_CompareAll));
  o_Text.v_Print(0);
  CT_RTF_Control::sv_ResetRunTimeWords();
  return 0;
}
