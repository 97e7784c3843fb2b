// qlx-tokens: prints the tokens of a sentence as the tool set of a
// language cuts and classifies it.
//
//   qlx-tokens <language> [<sentence>]
//
// <language> is anything CT_Language::sb_GetLanguages reads ("de",
// "de-CH", "German"); the sentence is UTF-8, read from standard input
// (all of it, line ends included) when it is not given. Each token is one line: its
// type name, a tab and its text; the tokens of a group follow it, indented
// by two spaces. The tool set comes from the resource file beside the
// linguistic library.
//
// Exit status 0 on success, 1 for an unknown language or a tool set that
// could not be loaded (the resource file is missing or damaged), 2 on
// wrong usage.
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenClass.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
std::string so_Utf8(const CT_UString& o_Text)
{
  const CT_CString o_Bytes(o_Text, CT_CodePage::sn_Utf8);
  return std::string(o_Bytes.o_GetText());
}

std::string so_ReadInput()
{
  std::string o_Text;
  char ac_Block[65536];
  for (size_t n; (n = std::fread(ac_Block, 1, sizeof ac_Block, stdin)) > 0;)
    o_Text.append(ac_Block, n);
  return o_Text;
}

std::string so_TypeName(const CT_Token& o_Token)
{
  if (o_Token.eo_GetType() == CT_Token::es_UserDefined)
    return "USER" + std::to_string(o_Token.n_GetUserType());
  const char16_t* qcuz_Name = CT_TokenClass::sqcuz_BuiltinGetName(o_Token.eo_GetType());
  return qcuz_Name ? so_Utf8(CT_UString(qcuz_Name)) : "TYPE" + std::to_string(o_Token.eo_GetType());
}

void sv_Print(const CT_TokenArray& o_Tokens, const std::string& o_Indent)
{
  for (unsigned n = 1; n <= o_Tokens.n_GetCount(); ++n)
  {
    const CT_Token* pcco_Token = o_Tokens.pcco_GetAt(n);
    std::printf("%s%s\t%s\n", o_Indent.c_str(), so_TypeName(*pcco_Token).c_str(),
                so_Utf8(*pcco_Token->vpcco_GetString()).c_str());
    if (const auto* pcco_Group = dynamic_cast<const CT_AggregateToken*>(pcco_Token))
      sv_Print(*pcco_Group, o_Indent + "  ");
  }
}
}  // namespace

int main(int i_Count, char** aqccz_Arguments)
{
  if (tool_help::sb_PrintHelp(i_Count, aqccz_Arguments,
                              "usage: qlx-tokens <language> [<sentence>]\n"
                              "Prints the tokens of the sentence (UTF-8; standard input when not given) as the language's\n"
                              "tool set cuts them: type, tab, text; a group's tokens indented below it.\n"
                              "  <language>  a code or English name (de, de-CH, German)\n"
                              "Exit status: 0 done; 1 unknown language or no tool set; 2 a wrong command line.\n"))
    return 0;
  if (i_Count != 2 && i_Count != 3)
  {
    std::fprintf(stderr, "usage: qlx-tokens <language> [<sentence>]\n");
    return 2;
  }
  unsigned n_Primary = 0, n_Sub = 0;
  if (!CT_Language::sb_GetLanguages(std::string_view(aqccz_Arguments[1]), &n_Primary, &n_Sub))
  {
    std::fprintf(stderr, "qlx-tokens: unknown language \"%s\"\n", aqccz_Arguments[1]);
    return 1;
  }
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(static_cast<CT_Language::et_Primary>(n_Primary),
                                                        static_cast<CT_Language::et_Sub>(n_Sub));
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    std::fprintf(stderr, "qlx-tokens: %s\n",
                 so_Utf8(CT_UString(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage())).c_str());
    pco_Manager->v_Fire(pco_Tools);
    return 1;
  }
  std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
  const CT_UString o_Sentence(i_Count == 3 ? std::string(aqccz_Arguments[2]) : so_ReadInput(), CT_CodePage::sn_Utf8);
  CT_StringTokenStream o_Stream(&o_Sentence);
  CT_TokenArray o_Tokens;
  po_Tokenizer->n_Tokenize(&o_Tokens, &o_Stream);
  sv_Print(o_Tokens, "");
  po_Tokenizer.reset();
  pco_Manager->v_Fire(pco_Tools);
  return 0;
}
