// Reading RTF: the scanner alone and the scanner with the text parser, over
// a generated document of ordinary paragraphs (formatting runs, escapes,
// \u characters), read whole and in 4 KiB chunks as files are read.
//
// The whole reader (header, preambles, paragraphs with finishing and the
// default group patterns, each paragraph dropped once read, as the file
// contexts do) on a real document: the body of the LibreOffice fixture
// repeated to 50 MB, beside the scanner alone and `unrtf --text` (Debian
// unrtf, skipped when absent) on the same file. And a document whose
// paragraphs carry pictures in hex, read at 10 and 100 MB: the reader must
// stay linear. Under the sanitizers the sizes are a tenth.
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Read/ParseText.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include "Foundation/Text/tests/DocumentReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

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

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t cn_MB = 100 * 1024;  // a tenth: smoke runs under the sanitizers
#else
constexpr size_t cn_MB = 1024 * 1024;
#endif

// The LibreOffice fixture with its body (from the first \pard to the
// closing brace) repeated until the document holds at least n bytes.
std::string o_RepeatedFixture(size_t n)
{
  std::ifstream o_File(QUELIX_TEXT_DOCUMENTS "/libreoffice-writer.rtf", std::ios::binary);
  std::stringstream o_Stream;
  o_Stream << o_File.rdbuf();
  const std::string o_Rtf = o_Stream.str();
  const size_t n_Body = o_Rtf.find("\\pard");
  const size_t n_End = o_Rtf.rfind('}');
  if (n_Body == std::string::npos || n_End == std::string::npos || n_End < n_Body)
    return o_Rtf;
  std::string o = o_Rtf.substr(0, n_Body);
  o.reserve(n + o_Rtf.size());
  while (o.size() < n)
    o.append(o_Rtf, n_Body, n_End - n_Body);
  return o + "}";
}

const std::string& so_LargeDocument()
{
  static const std::string so = o_RepeatedFixture(50 * cn_MB);
  return so;
}

// Paragraphs of text, each with a 64 KiB picture in hex, to n bytes.
std::string o_PictureDocument(size_t n)
{
  std::string o = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n";
  std::string o_Hex;
  for (size_t k = 0; k < 32 * 1024; ++k)
    o_Hex += "0123456789abcdef"[(k * 7 + k / 13) & 15], o_Hex += "0123456789abcdef"[(k * 11) & 15];
  while (o.size() < n)
  {
    o += "\\pard\\plain A picture {\\b here}: {\\*\\shppict{\\pict\\pngblip\\picw100\\pich100\n";
    for (size_t k = 0; k < o_Hex.size(); k += 128)
      o.append(o_Hex, k, 128) += '\n';
    o += "}}{\\nonshppict{\\pict\\wmetafile8 0102}} and text after it.\\par\n";
  }
  return o + "}";
}

// The whole reader over the text, each paragraph dropped once read.
size_t n_ReadWhole(const std::string& o)
{
  CT_MemoryInput o_Input(o.data(), o.size(), 4096);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_Header o_Header;
  o_Header.v_TakeColorTable(new CT_RTF_ColorTable);
  o_Header.v_TakeFontTable(new CT_RTF_FontTable);
  o_Header.v_TakeStyleSheet(new CT_RTF_StyleSheet);
  o_Header.v_TakeFileTable(new CT_RTF_FileTable);
  CT_RTF_ParseHeader().b_Parse(&o_Scanner, &o_Header);
  CT_RTF_GroupPatterns o_Patterns;
  CT_RTF_GroupPatterns::sv_AppendDefaults(&o_Patterns, o_Header.pco_GetStyleSheet());
  CT_RTF_Text o_Text;
  CT_RTF_ParseDocument o_Document;
  o_Document.v_Set(&o_Scanner, -1, -1, &o_Header, &o_Header, nullptr);
  o_Document.b_Parse(&o_Text);
  CT_RTF_ParseSection o_Section;
  o_Section.v_Set(&o_Scanner, -1, -1, &o_Header, &o_Header, nullptr);
  o_Section.b_Parse(&o_Text);
  CT_RTF_ParseParagraph o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, -1, &o_Header, &o_Header, &o_Patterns);
  size_t n_Paragraphs = 0;
  for (o_Text.v_Set(); o_Parser.b_Parse(&o_Text); o_Text.v_Set())
    ++n_Paragraphs;
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return n_Paragraphs;
}

void BM_RealDocumentScan(benchmark::State& o_State)
{
  const std::string& o = so_LargeDocument();
  for (auto _ : o_State)
  {
    CT_MemoryInput o_Input(o.data(), o.size(), 4096);
    CT_RTF_Scanner o_Scanner;
    o_Scanner.v_SetInput(&o_Input);
    unsigned n = 0;
    while (o_Scanner.pcso_GetNextToken())
      ++n;
    benchmark::DoNotOptimize(n);
  }
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o.size()));
}
BENCHMARK(BM_RealDocumentScan)->Unit(benchmark::kMillisecond);

void BM_RealDocumentRead(benchmark::State& o_State)
{
  const std::string& o = so_LargeDocument();
  for (auto _ : o_State)
    benchmark::DoNotOptimize(n_ReadWhole(o));
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o.size()));
}
BENCHMARK(BM_RealDocumentRead)->Unit(benchmark::kMillisecond);

// The same file through `unrtf --text`, for scale.
void BM_RealDocumentUnrtf(benchmark::State& o_State)
{
  if (std::system("command -v unrtf > /dev/null 2>&1") != 0)
  {
    o_State.SkipWithError("unrtf is not installed");
    return;
  }
  const std::string& o = so_LargeDocument();
  char ac_Path[] = "/tmp/qlx-text-bench-XXXXXX";
  const int i_File = mkstemp(ac_Path);
  if (i_File < 0 || write(i_File, o.data(), o.size()) != static_cast<ssize_t>(o.size()))
  {
    o_State.SkipWithError("cannot write the document");
    return;
  }
  close(i_File);
  const std::string o_Command = std::string("unrtf --text ") + ac_Path + " > /dev/null 2>&1";
  for (auto _ : o_State)
  {
    const auto o_Start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(std::system(o_Command.c_str()));
    o_State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - o_Start).count());
  }
  unlink(ac_Path);
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o.size()));
}
BENCHMARK(BM_RealDocumentUnrtf)->UseManualTime()->Unit(benchmark::kMillisecond);

// Pictures at 10 and 100 MB: the time must grow with the size only.
void BM_PictureDocumentRead(benchmark::State& o_State)
{
  const std::string o = o_PictureDocument(static_cast<size_t>(o_State.range(0)) * cn_MB);
  for (auto _ : o_State)
    benchmark::DoNotOptimize(n_ReadWhole(o));
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o.size()));
}
BENCHMARK(BM_PictureDocumentRead)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
}  // namespace
