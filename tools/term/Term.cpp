// qlx-term: tries a glossary file through the terminology link, as the
// program uses it. The glossary is served in this process by the
// terminology stand-in (or by a Glossaria already running), and recognition
// runs on the stand-in's term server.
//
//   qlx-term [--language ID] FILE check
//   qlx-term [--language ID] FILE lookup TERM       targets and fields of every equal entry
//   qlx-term [--language ID] FILE recognize TEXT    the terms of a sentence
// ID is a language id (e.g. 0x0419); it sets the link's code page. Exit
// status (tools/ToolHelp.h): 0 done; 1 the glossary cannot be read (line
// and reason on standard error) or the link failed (its error there); 2 a
// wrong command line.
#include "GUI/Shell/GlossariaInterface.h"
#include "StandIns/Glossary/GlossaryTerminology.h"
#include "tools/ToolHelp.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::string so_Utf8(std::u16string_view o)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o.data(), o.size(), o_Out);
  return o_Out;
}

std::u16string so_Utf16(const char* qccz)
{
  std::u16string o_Out;
  CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, qccz, SIZE_MAX, o_Out);
  return o_Out;
}

int i_Failed()
{
  CT_ErrorManager& o = *CT_ErrorManager::spco_ErrorManager;
  std::fprintf(stderr, "qlx-term: error %u: %s\n", o.n_GetErrorCode(), so_Utf8(o.qcuz_GetErrorMessage()).c_str());
  return tool_help::si_Failed;
}

// The targets and fields of every entry equal to the term.
int i_Lookup(CT_GlossariaInterface& o_Link, const std::u16string& o_Term)
{
  o_Link.v_Connect();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    return i_Failed();
  const CT_UString o_Text(o_Term);
  unsigned n = 1;
  for (;; ++n)
  {
    CT_UString o_Target;
    if (!o_Link.b_GetTarget(&o_Text, n, 0, &o_Target))
    {
      const uint32_t n_Code = CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
      if (n_Code == CT_GlossariaInterface::es_TermNotFound)
        break;
      if (n_Code != CT_GlossariaInterface::es_NoTarget && n_Code != CT_GlossariaInterface::es_AccessDenied)
        return i_Failed();
      std::printf("%u\t(%s)\n", n, so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage()).c_str());
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
    }
    else
      std::printf("%u\t%s\n", n, so_Utf8(o_Target.o_GetText()).c_str());
    for (;;)
    {
      CT_Buffer o_Reply;
      o_Link.v_Request("gl_field_info", &o_Reply);
      const std::string o_Info(o_Link.o_GetRequestText().o_GetText());
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        return i_Failed();
      if (o_Info.empty() || o_Info[0] == 'I')
        break;
      o_Link.v_Request("gl_next_field", &o_Reply);
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        return i_Failed();
      const CT_UString o_Content(o_Link.o_GetRequestText());
      if (o_Link.o_GetRequestText().o_GetText() == "gl_no")
        break;
      const CT_UString o_InfoText(CT_CString(o_Info, o_Link.n_GetCodePage()));
      std::printf("\t%s\t%s\n", so_Utf8(o_InfoText.o_GetText()).c_str(), so_Utf8(o_Content.o_GetText()).c_str());
    }
  }
  o_Link.v_Disconnect();
  if (n == 1)
  {
    std::printf("not found\n");
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return 0;
}

int i_Recognize(CT_GlossariaInterface& o_Link, const std::u16string& o_Text)
{
  const CT_UString o_Segment(o_Text);
  o_Link.v_RecognizeTermsAsync(&o_Segment);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending() ||
      (!o_Link.b_FetchResults() && CT_ErrorManager::spco_ErrorManager->b_IsPending()))
    return i_Failed();
  for (unsigned n = 1; n <= o_Link.n_GetTermCount(); ++n)
  {
    const CT_RecognizedTerm* pcco = o_Link.pcco_GetTerm(n);
    std::printf("%s", so_Utf8(pcco->o_GetText()).c_str());
    for (unsigned i = 1; i + 1 <= pcco->o_Occurrences.n_GetCount(); i += 2)
    {
      uint32_t n_Start = 0, n_Length = 0;
      pcco->o_Occurrences.v_GetAt(i, &n_Start);
      pcco->o_Occurrences.v_GetAt(i + 1, &n_Length);
      std::printf(" @%u+%u", n_Start, n_Length);
    }
    std::printf("\n");
    for (unsigned i = 1; i <= pcco->n_GetEntryCount(); ++i)
      std::printf("\t%s%s\n", so_Utf8(pcco->pcco_GetEntry(i)->o_GetText()).c_str(),
                  pcco->pcco_GetEntry(i)->b_HasFilterMatch() ? "" : "\t(filtered out)");
  }
  if (o_Link.n_GetTermCount() == 0)
    std::printf("no terms\n");
  return 0;
}

// The usage is the help's first line.
const char sqccz_Help[] = "usage: qlx-term [--language ID] FILE check | lookup TERM | recognize TEXT\n"
                          "Tries a tab-separated glossary (docs/formats/glossary-tsv.md) through the terminology\n"
                          "link, as the program uses it.\n"
                          "  check           reads the file and counts its entries\n"
                          "  lookup TERM     the targets and fields of every entry equal to the term\n"
                          "  recognize TEXT  the glossary's terms in the text, with their places\n"
                          "  --language ID   a language id (0x0419) that sets the link's code page\n";

int i_Usage()
{
  std::fwrite(sqccz_Help, 1, static_cast<size_t>(std::strchr(sqccz_Help, '\n') + 1 - sqccz_Help), stderr);
  return tool_help::si_Usage;
}
}  // namespace

int main(int argc, char** argv)
{
  if (tool_help::sb_PrintHelp(argc, argv, sqccz_Help))
    return tool_help::si_Done;
  int i = 1;
  unsigned n_Language = 0;
  if (i + 1 < argc && std::string(argv[i]) == "--language")
  {
    char* pc_End = nullptr;
    n_Language = static_cast<unsigned>(std::strtoul(argv[i + 1], &pc_End, 0));
    if (pc_End == argv[i + 1] || *pc_End != '\0')
    {
      std::fprintf(stderr, "qlx-term: --language %s: not a language id\n", argv[i + 1]);
      return i_Usage();
    }
    i += 2;
  }
  const int n_Left = argc - i;
  const std::string o_Command = n_Left >= 2 ? argv[i + 1] : "";
  if (!((n_Left == 2 && o_Command == "check") || (n_Left == 3 && (o_Command == "lookup" || o_Command == "recognize"))))
    return i_Usage();
  CT_GlossaryTerminology o_Terms;
  const CT_Glossary& o_Glossary = o_Terms.ro_GetGlossary();
  std::string o_Error;
  if (!o_Terms.ro_GetGlossary().b_ReadFile(argv[i], &o_Error))
  {
    std::fprintf(stderr, "qlx-term: %s: %s\n", argv[i], o_Error.c_str());
    return tool_help::si_Failed;
  }
  if (o_Command == "check")
  {
    std::printf("%zu entries, code page %u\n", o_Glossary.n_GetEntryCount(), o_Glossary.n_GetCodePage());
    return 0;
  }
  // Served here unless a terminology program already serves it.
  o_Terms.v_Serve(true);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_GlossariaInterface& o_Link = *o_Terms.pco_MakeLink(0x401, 70, 20);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    return i_Failed();
  if (n_Language != 0)
    o_Link.v_SetLanguage(n_Language);
  const std::u16string o_Argument = so_Utf16(argv[i + 2]);
  return o_Command == "lookup" ? i_Lookup(o_Link, o_Argument) : i_Recognize(o_Link, o_Argument);
}
