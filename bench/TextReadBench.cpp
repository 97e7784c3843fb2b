// Reading RTF: the scanner alone and the scanner with the text parser, over
// a generated document of ordinary paragraphs (formatting runs, escapes,
// \u characters), read whole and in 4 KiB chunks as files are read.
#include "Foundation/Text/RTF/Header.h"
#include "Foundation/Text/RTF/ParseText.h"
#include "Foundation/Text/RTF/Scanner.h"
#include "Foundation/Text/RTF/Text.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const std::string& so_Document()
{
  static const std::string so = [] {
    std::string o = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                    "{\\f1\\fswiss\\fcharset204 Arial Cyr;}}\n";
    for (int n = 0; n < 4000; ++n)
      o += "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa160\\widctlpar\\wrapdefault\\rin0\\lin0\\itap0 "
           "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\f0\\fs22\\insrsid5977403 The quick brown fox jumps over the "
           "lazy dog, caf\\'e9 na\\u239\\'efve }{\\b\\f1 \\'d1\\'fa\\'e5\\'f8\\'fc}{\\f0  and more text.\\par }\n";
    return o + "}";
  }();
  return so;
}

void BM_Scan(benchmark::State& o_State)
{
  const std::string& o = so_Document();
  for (auto _ : o_State)
  {
    CT_MemoryInput o_Input(o.data(), o.size(), static_cast<size_t>(o_State.range(0)));
    CT_RTF_Scanner o_Scanner;
    o_Scanner.v_SetInput(&o_Input);
    unsigned n = 0;
    while (o_Scanner.pcso_GetNextToken())
      ++n;
    benchmark::DoNotOptimize(n);
  }
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o.size()));
}
BENCHMARK(BM_Scan)->Arg(0)->Arg(4096);

void BM_ParseText(benchmark::State& o_State)
{
  const std::string& o = so_Document();
  CT_RTF_Header o_Header;
  o_Header.v_TakeFontTable(new CT_RTF_FontTable);
  for (int i_Set : {0, 204})
  {
    auto* pco = new CT_RTF_Font;
    pco->v_SetNumber(i_Set ? 1 : 0);
    pco->v_SetCharacterSet(i_Set);
    o_Header.pco_GetFontTable()->v_AtTakeFont(0, pco);
  }
  for (auto _ : o_State)
  {
    CT_MemoryInput o_Input(o.data(), o.size(), static_cast<size_t>(o_State.range(0)));
    CT_RTF_Scanner o_Scanner;
    o_Scanner.v_SetInput(&o_Input);
    CT_RTF_ParseText o_Parser;
    o_Parser.v_Set(&o_Scanner, -1, &o_Header);
    CT_RTF_Text o_Text;
    o_Parser.b_Parse(&o_Text);
    benchmark::DoNotOptimize(o_Text.n_GetItems());
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o.size()));
}
BENCHMARK(BM_ParseText)->Arg(0)->Arg(4096);
}  // namespace
