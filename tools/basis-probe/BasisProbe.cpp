// qlx-basis-probe: shows what the foundation library does, by example.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/Text/Format.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <string>

namespace
{
// UTF-16 to UTF-8 for the terminal.
std::string s_Show(const std::u16string& o_Text)
{
  std::string o_Utf8;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Utf8);
  return o_Utf8;
}

// Decodes one fixed byte string under each page in turn, so that only the page number changes
// between the printed rows: 0xC4 comes out as Ä in 1252, Д in 1251, Δ in 1253 and ─ in 437.
void v_ShowCodePages()
{
  std::printf("== code pages: the same bytes in four pages\n");
  const char acz_Bytes[] = "\x80 \xC4\xE4 \xE0";
  for (uint32_t n_Page : {1252u, 1251u, 1253u, 437u})
  {
    std::u16string o_Text;
    // The length is 7 - 1 = 6, which keeps the literal's closing null out of the decoded text.
    CT_CodePage::sb_ToUnicode(n_Page, acz_Bytes, sizeof acz_Bytes - 1, o_Text);
    std::printf("  %5u: %s\n", n_Page, s_Show(o_Text).c_str());
  }
  std::string o_Sjis;
  // SIZE_MAX takes the place of a counted length, so the text has to end with a null.
  CT_CodePage::sb_FromUnicode(932, u"翻訳メモリ", SIZE_MAX, o_Sjis);
  std::printf("  932 bytes of 翻訳メモリ:");
  // Unsigned matters here: where char is signed, a byte such as 0x96 would be widened with its
  // sign and print as FFFFFF96.
  for (unsigned char c : o_Sjis)
    std::printf(" %02X", c);
  std::printf("\n");
}

void v_ShowCharacters()
{
  std::printf("== characters: category, upper, lower, base letter\n");
  // The loop steps by UTF-16 unit, so a sample character must fit in one; a surrogate pair would
  // print as two broken rows. Each mapping also gives back a single unit, so ß cannot show as SS.
  for (char16_t u : std::u16string(u"Aé5 ß€Σ«ｱ"))
    std::printf("  U+%04X %s: category %2d upper %s lower %s base %s vowel %d\n", u,
                s_Show(std::u16string(1, u)).c_str(), CT_CharProperties::seo_GetUnicodeProperty(u),
                s_Show(std::u16string(1, CT_CharMappings::su_ToUpper(u))).c_str(),
                s_Show(std::u16string(1, CT_CharMappings::su_ToLower(u))).c_str(),
                s_Show(std::u16string(1, CT_CharMappings::su_ToBase(u))).c_str(), CT_CharProperties::sb_IsVowel(u));
}

void v_ShowFormatting()
{
  std::printf("== formatting with checked arguments\n");
  // %S is paired with a char string, %s (as in the error example below) with a char16_t one, and
  // %ld needs the L suffix.
  std::printf("  %s\n",
              s_Show(s_Format(u"Import finished. %ld TUs read: %ld added; file %S", 120L, 7L, "tm.tmq")).c_str());
  std::printf("  an error, shown on purpose (a format whose arguments are missing gives empty fields):\n");
  std::printf("  %s\n", s_Show(s_Format(u"missing argument: [%d] [%s]")).c_str());
}

class CT_Printer : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    std::printf("  heard %u with %zu value(s), first %lld\n", n_Code, o_Args.n_GetCount(),
                static_cast<long long>(o_Args.i_GetInteger(0)));
  }
};

void v_ShowForum()
{
  std::printf("== speaker and listener\n");
  CT_Forum o_Speaker;
  CT_Printer o_Listener;
  // Must come before vv_Speak. The listener then gets 5001 as the code and 42 as value 0, the one
  // it prints as an integer.
  o_Speaker.vv_AddListener(&o_Listener);
  o_Speaker.vv_Speak(nullptr, 5001, 42, u"progress");
}

void v_ShowErrors()
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  std::printf("== sticky error: the first error wins, callers add their location\n");
  std::printf("  an error, shown on purpose (no file is missing; the dump below is the example):\n");
  o_Errors.v_SetError(31001, u"Cannot open the data file %s.", u"demo.tmq");
  QLX_ADD_LOCATION();
  o_Errors.v_SetErrorText(31002, u"a later error on the same road is dropped");
  // Pushes out the buffered lines first, so that they stay ahead of the dump even if it writes
  // through another stream.
  std::fflush(stdout);
  o_Errors.v_Dump();
  // A sticky error would otherwise stay pending after this function.
  o_Errors.v_ClearError();
}
}  // namespace

int main(int argc, char** argv)
{
  // Has to precede the argc test, which would turn away "--help" (argc 2) with status 2.
  if (tool_help::sb_PrintHelp(
        argc, argv,
        "usage: qlx-basis-probe\n"
        "Shows what the foundation library does, by example: code pages, characters, formatting,\n"
        "speakers and listeners, the sticky error.\n"
        "Exit status: 0 done; 2 a wrong command line.\n"))
    return 0;
  if (argc != 1)
  {
    std::fprintf(stderr, "usage: qlx-basis-probe\n");
    return tool_help::si_Usage;
  }
  v_ShowCodePages();
  v_ShowCharacters();
  v_ShowFormatting();
  v_ShowForum();
  v_ShowErrors();
  return 0;
}
