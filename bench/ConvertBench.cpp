// The conversion library on a large page: an HTML page of about 5 MB (a
// LibreOffice-style head, then paragraphs with inline tags, references,
// a table and comments) to the working RTF as the batch tools make it
// (HTML reader, line-end filter, RTF emitter), and the working RTF back to
// the page (RTF file reader, markup emitter). Figures in MB/s of the page.
#include "BenchSupport.h"
#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/RTF/RTFEmitter.h"
#include "Convert/RTF/RTFFileReader.h"
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// The page: n_Bytes of body (about), in UTF-8 with some non-ASCII text.
std::string so_Page(size_t n_Bytes)
{
  std::string o =
    "<!DOCTYPE html>\n<html>\n<head>\n\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\n"
    "\t<title>Large page</title>\n\t<style type=\"text/css\">p { margin-bottom: 0.1in } a:link { color: #000080 }"
    "</style>\n\t<script>if (a < b) { document.write(\"<p>x</p>\"); }</script>\n</head>\n<body lang=\"en-US\">\n";
  static const char* const saqccz_Paragraphs[] = {
    "<p class=\"western\" style=\"margin-bottom: 0in\">The printer is out of paper &amp; the tray is\n"
    "open; close it <b>before</b> you print the <i>whole</i> document again.</p>\n",
    "<p class=\"western\"><font face=\"DejaVu Sans\">Caf\xC3\xA9 cr\xC3\xA8me &eacute;t\xC3\xA9 &#8364; 5 &ndash; "
    "<a href=\"https://example.org/page\">a link</a> and <span lang=\"de\">Gr\xC3\xBC\xC3\x9F"
    "e</span>.</font></p>\n",
    "<!-- a comment between paragraphs -->\n<table><tr><td><p>Cell one</p></td><td><p>Cell <br/>two</p></td></tr>"
    "</table>\n",
    "<ul><li>First item<li>Second item with <code>code</code></ul>\n<pre>line one\n  line two</pre>\n",
  };
  for (size_t n = 0; o.size() < n_Bytes; ++n)
    o += saqccz_Paragraphs[n % 4];
  return o + "</body>\n</html>\n";
}

struct st_Fixture
{
  st_Fixture() : o_Page(so_Page(static_cast<size_t>(sn_BenchSize(5 << 20, 64 << 10))))
  {
    CT_Convert_ReaderSettings& ro = o_Settings.ro_GetReaderSettings();
    for (const char16_t* qcuz : {u"b", u"i", u"a", u"br", u"span", u"font", u"code"})
      ro.v_SetClass(qcuz, et_Convert_ElementClass::es_Internal);
    ro.v_SetClass(u"script", et_Convert_ElementClass::es_Protected);
    ro.v_SetClass(u"style", et_Convert_ElementClass::es_Protected);
    ro.v_SetClass(u"pre", et_Convert_ElementClass::es_PreserveSpace);
    ro.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
    o_Rtf = so_ToRtf();
  }
  std::string so_ToRtf() const
  {
    const CT_Convert_ReaderSettings& ro = o_Settings.ro_GetReaderSettings();
    CT_MemoryOutput o_Output;
    CT_RTFEmitter o_Emitter(&o_Output, 1, 1, 1);
    Filter::CT_CRLFFilter o_Filter(&o_Emitter, Filter::CT_CRLFFilter::es_Blanks, &ro);
    CT_HTMLReader(&o_Filter, "", &ro).b_ReadBytes(o_Page);
    return std::string(o_Output.o_GetBytes());
  }

  std::string o_Page;
  CT_Convert_SGMLSettings o_Settings;
  std::string o_Rtf;
};

const st_Fixture& sro_Fixture()
{
  static const st_Fixture so;
  return so;
}

void sv_Done(benchmark::State& o_State)
{
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    o_State.SkipWithError("conversion failed");
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(sro_Fixture().o_Page.size()));
  o_State.counters["page MB"] = static_cast<double>(sro_Fixture().o_Page.size()) / 1e6;
}

// The page to the working RTF, as the batch tools' preparation makes it.
void BM_HTMLToRtf(benchmark::State& o_State)
{
  const st_Fixture& ro = sro_Fixture();
  for (auto _ : o_State)
    benchmark::DoNotOptimize(ro.so_ToRtf());
  sv_Done(o_State);
}
BENCHMARK(BM_HTMLToRtf)->Unit(benchmark::kMillisecond);

// The same page through the SGML tokenizer, for comparison.
void BM_SGMLReaderToRtf(benchmark::State& o_State)
{
  const st_Fixture& ro = sro_Fixture();
  const CT_Convert_ReaderSettings& ro_Settings = ro.o_Settings.ro_GetReaderSettings();
  for (auto _ : o_State)
  {
    CT_MemoryOutput o_Output;
    CT_RTFEmitter o_Emitter(&o_Output, 1, 1, 1);
    Filter::CT_CRLFFilter o_Filter(&o_Emitter, Filter::CT_CRLFFilter::es_Blanks, &ro_Settings);
    CT_SGMLReader(&o_Filter, "", &ro_Settings).b_ReadBytes(ro.o_Page);
    benchmark::DoNotOptimize(o_Output.o_GetBytes().size());
  }
  sv_Done(o_State);
}
BENCHMARK(BM_SGMLReaderToRtf)->Unit(benchmark::kMillisecond);

// The working RTF back to the page, as Clean up writes it.
void BM_RtfToHTML(benchmark::State& o_State)
{
  const st_Fixture& ro = sro_Fixture();
  for (auto _ : o_State)
  {
    CT_MemoryOutput o_Output;
    CT_SGMLEmitter o_Emitter(&o_Output, &ro.o_Settings.ro_GetReaderSettings(), -1);
    CT_RTFFileReader(&o_Emitter, "").b_ReadBytes(ro.o_Rtf);
    benchmark::DoNotOptimize(o_Output.o_GetBytes().size());
  }
  sv_Done(o_State);
}
BENCHMARK(BM_RtfToHTML)->Unit(benchmark::kMillisecond);
}  // namespace
