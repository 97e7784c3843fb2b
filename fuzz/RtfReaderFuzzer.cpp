// Fuzz target for the RTF readers: the scanner, the header parser with all
// four tables, the text parser, and the whole reader (header, document,
// section and paragraph parsers with finishing and group patterns) with the
// plain-text view of what it read.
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
//   - the header parser reads the header into all four tables; the header's
//     text and every entry's text keep the model's invariants, its copy is
//     alike, free font and style numbers are not in use, and renumbering
//     fonts against the copy's table keeps the numbers;
//   - the parsed text keeps the document model's invariants, and its copy
//     is similar to it;
//   - every paragraph the whole reader makes, and every paragraph of the
//     input read as a fragment with the default group patterns, keeps the
//     model's invariants, its copy is similar to it, and its plain text is
//     written with and without groups and contents; a paragraph item comes
//     after section and document words only;
//   - every paragraph of the whole reader written by the base writer reads
//     back as a paragraph, and from the second writing on what is read is
//     similar to what was written (the first reading settles what the
//     document left open: the scope of a word the reader met before the
//     paragraph's, formatting carried into a shape's text). The only error
//     allowed is 60001, for a paragraph that holds a paragraph break inside
//     a group (an input that ended inside the group): read again, the break
//     ends the paragraph there; such a paragraph is not compared, nor is
//     one holding a header destination (a header cut short leaves its
//     tables in the body, and inside those a formatting group reads back
//     as a plain group).
#include "Foundation/Text/RTF/Write/Emit.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Read/ParseHeader.h"
#include "Foundation/Text/RTF/Read/ParseText.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Streams/Output.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// Aborts with the line of the broken invariant on standard error.
void sv_CheckAt(bool b_Condition, int i_Line)
{
  if (b_Condition)
    return;
  std::fprintf(stderr, "rtf_reader_fuzzer: invariant of line %d broken\n", i_Line);
  std::abort();
}
#define sv_Check(b_Condition) sv_CheckAt((b_Condition), __LINE__)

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
  return x.n_Start == y.n_Start && x.n_End == y.n_End && x.i_Level == y.i_Level && x.h_Destination == y.h_Destination &&
         x.i_DestinationLevel == y.i_DestinationLevel && x.eo_Content == y.eo_Content && x.eo_Kind == y.eo_Kind &&
         x.b_Ignorable == y.b_Ignorable && x.h_Control == y.h_Control && x.b_HasValue == y.b_HasValue &&
         x.i_Value == y.i_Value && x.c_Terminator == y.c_Terminator && a.o_Data == b.o_Data;
}

void sv_CheckErrorAndClear()
{
  const unsigned n_Error = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
  sv_Check(n_Error == 0 || n_Error == 60001 || n_Error == 60017);
  o_Errors.v_ClearError();
}

// Reads the header into all four tables and checks what it built.
void sv_CheckHeader(CT_RTF_Scanner* pco_Scanner, CT_RTF_Header* pco_Header)
{
  pco_Header->v_TakeColorTable(new CT_RTF_ColorTable);
  pco_Header->v_TakeFontTable(new CT_RTF_FontTable);
  pco_Header->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  pco_Header->v_TakeFileTable(new CT_RTF_FileTable);
  CT_RTF_ParseHeader().b_Parse(pco_Scanner, pco_Header);
  sv_CheckErrorAndClear();
  sv_Check(pco_Header->pcco_GetText()->b_IsValid());
  const CT_RTF_FontTable* pcco_Fonts = pco_Header->pco_GetFontTable();
  for (unsigned n = 1; n <= pcco_Fonts->n_GetFonts(); ++n)
    sv_Check(pcco_Fonts->pco_AtGetFont(n)->pcco_GetText()->b_IsValid() &&
             !pcco_Fonts->pco_AtGetFont(n)->pcco_GetName()->vb_IsEmpty());
  sv_Check(pcco_Fonts->n_GetFont(pcco_Fonts->i_GetFreeNumber()) == 0);
  const CT_RTF_StyleSheet* pcco_Styles = pco_Header->pco_GetStyleSheet();
  for (unsigned n = 1; n <= pcco_Styles->n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco = pcco_Styles->pco_AtGetStyle(n);
    sv_Check(pcco->pcco_GetOnText()->b_IsValid() && pcco->pcco_GetOffText()->b_IsValid() &&
             pcco->pcco_GetOtherText()->b_IsValid());
  }
  sv_Check(pcco_Styles->n_GetStyle(0, pcco_Styles->i_GetFreeNumber()) == 0);
  const CT_RTF_ColorTable* pcco_Colors = pco_Header->pco_GetColorTable();
  for (unsigned n = 1; n <= pcco_Colors->n_GetColors(); ++n)
    sv_Check(pcco_Colors->pco_AtGetColor(n)->i_GetNumber() == static_cast<int>(n - 1));
  sv_Check(pcco_Colors->n_GetColor(pcco_Colors->i_GetFreeNumber()) == 0);
  const CT_RTF_FileTable* pcco_Files = pco_Header->pco_GetFileTable();
  for (unsigned n = 1; n <= pcco_Files->n_GetFiles(); ++n)
    sv_Check(pcco_Files->pco_AtGetFile(n)->pcco_GetText()->b_IsValid());

  CT_RTF_Header o_Copy(pco_Header);
  sv_Check(o_Copy.pcco_GetText()->b_IsSimilar(pco_Header->pcco_GetText(), CT_RTF_Text::es_CompareAll));
  sv_Check(o_Copy.pco_GetStyleSheet()->n_GetStyles() == pcco_Styles->n_GetStyles());
  // The same fonts by the same numbers: renumbering changes nothing, unless
  // two fonts share a name (the later one's number wins).
  const int i_DEFF = o_Copy.i_GetDEFF();
  o_Copy.v_XlateFonts(pcco_Fonts);
  sv_Check(o_Copy.i_GetDEFF() == pco_Header->i_XlateFont(pcco_Fonts, i_DEFF));
  pco_Header->v_Print(0);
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
// Paragraphs the reader made: the model's rules, copies, the plain text.
void sv_CheckParagraph(const CT_RTF_Text* pcco)
{
  sv_Check(pcco->b_IsValid());
  const std::unique_ptr<CT_RTF_Text> po_Copy(pcco->pco_Copy());
  sv_Check(po_Copy->b_IsSimilar(pcco, CT_RTF_Text::es_CompareAll));
  const unsigned n_Start = rtf_document::n_TextStart(pcco);
  for (unsigned n = 1; n + 1 < n_Start; ++n)
  {
    const CT_RTF_Item* pcco_Item = pcco->pco_AtGetItem(n);
    const CT_RTF_Group* pcco_Group =
      static_cast<const CT_RTF_Group*>(pcco_Item->vpv_IsA(CT_RTF_Group::spcco_GetType()));
    sv_Check(pcco_Item->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()) || (pcco_Group && pcco_Group->h_GetControl()));
  }
  CT_UString o_Plain;
  for (int b_Groups = 0; b_Groups < 2; ++b_Groups)
    for (int b_Contents = 0; b_Contents < 2; ++b_Contents)
      CT_RTF_Text2Plain().v_Emit(pcco, n_Start, 0, &o_Plain, b_Groups, b_Contents);
}

// True when a group of a header destination (\fonttbl, \listtable, ...)
// stands in the text at any depth; walked with a stack, not by recursion.
bool sb_HoldsHeaderGroup(const CT_RTF_Text* pcco_Text)
{
  std::vector<const CT_RTF_Text*> apcco = {pcco_Text};
  while (!apcco.empty())
  {
    const CT_RTF_Text* pcco = apcco.back();
    apcco.pop_back();
    for (unsigned n = 1; n <= pcco->n_GetItems(); ++n)
    {
      const auto* pcco_Group =
        static_cast<const CT_RTF_Group*>(pcco->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()));
      if (pcco_Group == nullptr)
        continue;
      const CT_RTF_Control* pcco_Word = CT_RTF_Control::spcco_GetControl(pcco_Group->h_GetControl());
      if (pcco_Word != nullptr && pcco_Word->eo_GetScope() == CT_RTF_Control::es_ScopeHeader)
        return true;
      apcco.push_back(pcco_Group->pcco_GetContent());
    }
  }
  return false;
}

// The paragraph written by the base writer and read again against the
// document's header and patterns; false when the reading raised 60001.
bool sb_WriteRead(const CT_RTF_Text* pcco, rtf_document::st_Document* pso, CT_RTF_Text* pco_Again)
{
  CT_MemoryOutput o_Written;
  CT_RTF_Emit(o_Written).vv_Emit(pcco, 1, pcco->n_GetItems());
  o_Errors.v_ClearError();
  CT_RTF_ParseParagraph::sb_ParseFragment(o_Written.o_GetBytes(), pco_Again, 0, &pso->o_Header, &pso->o_Header,
                                          &pso->o_Patterns, 0);
  const unsigned n_Error = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
  o_Errors.v_ClearError();
  sv_Check(n_Error == 0 || n_Error == 60001);
  sv_Check(pco_Again->b_IsValid());
  return n_Error == 0;
}

// A header whose style sheet holds the system's character styles (made per
// input: styles live in class pools, whose pages the leak checker does not
// scan, so a static one would read as a leak).
std::unique_ptr<CT_RTF_Header> po_PatternHeader()
{
  static const char sac[] = "{\\rtf1{\\stylesheet{Normal;}{\\*\\cs20 quelixPopup;}{\\*\\cs21 quelixJump;}"
                            "{\\*\\cs22\\cf2 quelixInternal;}{\\*\\cs23 quelixExternal;}}}";
  auto po = std::make_unique<CT_RTF_Header>();
  po->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  CT_MemoryInput o_Input(sac, sizeof sac - 1);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseHeader().b_Parse(&o_Scanner, po.get());
  o_Errors.v_ClearError();
  return po;
}

// The default patterns of those styles.
const CT_RTF_GroupPatterns& so_Patterns()
{
  static const CT_RTF_GroupPatterns* const spcco = [] {
    auto* pco = new CT_RTF_GroupPatterns;
    CT_RTF_GroupPatterns::sv_AppendDefaults(pco, po_PatternHeader()->pco_GetStyleSheet());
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

  // The header with all four tables, then the body against it.
  CT_RTF_Control::sv_ResetRunTimeWords();
  o_Errors.v_ClearError();
  CT_MemoryInput o_HeaderInput(pb, n, n_Chunk);
  CT_RTF_Scanner o_HeaderScanner;
  o_HeaderScanner.v_SetInput(&o_HeaderInput);
  CT_RTF_Header o_Header;
  sv_CheckHeader(&o_HeaderScanner, &o_Header);
  CT_RTF_ParseText o_Body;
  o_Body.v_Set(&o_HeaderScanner, -1, &o_Header);
  CT_RTF_Text o_BodyText;
  o_Body.b_Parse(&o_BodyText);
  sv_CheckErrorAndClear();
  sv_Check(o_BodyText.b_IsValid());

  // The whole reader, and the input as a fragment with the patterns.
  CT_RTF_Control::sv_ResetRunTimeWords();
  rtf_document::st_Document so_Document;
  rtf_document::v_Read(std::string_view(reinterpret_cast<const char*>(pb), n), &so_Document, n_Chunk);
  sv_Check(so_Document.n_Error == 0 || so_Document.n_Error == 60001 || so_Document.n_Error == 60017);
  sv_Check(so_Document.o_Preamble.b_IsValid());
  for (const auto& po : so_Document.apo_Paragraphs)
  {
    sv_CheckParagraph(po.get());
    CT_RTF_Text o_Once, o_Twice;
    if (sb_WriteRead(po.get(), &so_Document, &o_Once) && sb_WriteRead(&o_Once, &so_Document, &o_Twice) &&
        !sb_HoldsHeaderGroup(po.get()))
      sv_Check(o_Twice.b_IsSimilar(&o_Once, CT_RTF_Text::es_CompareAll));
  }
  CT_RTF_Control::sv_ResetRunTimeWords();
  const std::unique_ptr<CT_RTF_Header> po_FragmentHeader = po_PatternHeader();
  CT_RTF_Text o_Fragment;
  CT_RTF_ParseParagraph::sb_ParseFragment(std::string_view(reinterpret_cast<const char*>(pb), n), &o_Fragment,
                                          b_StoredText ? 1049 : 0, po_FragmentHeader.get(), po_FragmentHeader.get(),
                                          &so_Patterns(), b_StoredText);
  sv_CheckErrorAndClear();
  sv_CheckParagraph(&o_Fragment);
  CT_RTF_Control::sv_ResetRunTimeWords();
  return 0;
}
