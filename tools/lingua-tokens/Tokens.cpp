// qlx-tokens: prints the tokens of a sentence as the tool set of a
// language cuts and classifies it; with --against, how the sentence
// compares with a stored one, token by token.
//
//   qlx-tokens <language> [<sentence>]
//   qlx-tokens <language> <sentence> --against <stored sentence>
//
// <language> is anything CT_Language::sb_GetLanguages reads ("de",
// "de-CH", "German"); the sentence is UTF-8, read from standard input
// (all of it, line ends included) when it is not given. Each token is one line: its
// type name, a tab and its text; the tokens of a group follow it, indented
// by two spaces. The tool set comes from the resource file beside the
// linguistic library.
//
// With --against the sentence is the document's segment and the other the
// stored source, compared as a lookup compares them (the token diff with
// the language's word tools): the line "value V: penalty P over N tokens",
// then each token of both, followed by a tab and its status (aligned or
// moved with its partner's position, changed with its partner's position,
// the pair's score and cost, unmatched with its cost). It tells which rule
// a match value comes from.
//
// Exit status 0 on success, 1 for an unknown language or a tool set that
// could not be loaded (the resource file is missing or damaged), 2 on
// wrong usage.
#include "Foundation/Lingua/Compare/TokenDiff.h"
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

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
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

// Prints the tokens; o_Note (when given) adds a tab and its text to the
// line of the token at a position of the top level.
void sv_Print(const CT_TokenArray& o_Tokens, const std::string& o_Indent,
              const std::function<std::string(unsigned)>& o_Note = nullptr)
{
  for (unsigned n = 1; n <= o_Tokens.n_GetCount(); ++n)
  {
    const CT_Token* pcco_Token = o_Tokens.pcco_GetAt(n);
    std::string o_Tail;
    if (o_Note)
    {
      o_Tail.push_back('\t');
      o_Tail.append(o_Note(n));
    }
    std::printf("%s%s\t%s%s\n", o_Indent.c_str(), so_TypeName(*pcco_Token).c_str(),
                so_Utf8(*pcco_Token->vpcco_GetString()).c_str(), o_Tail.c_str());
    if (const auto* pcco_Group = dynamic_cast<const CT_AggregateToken*>(pcco_Token))
      sv_Print(*pcco_Group, o_Indent + "  ");
  }
}

unsigned sn_ChangedCost(unsigned n_Score)
{
  return n_Score >= 90 ? 2 : (n_Score >= 70 ? 3 : 6);
}

// What became of the token at a position of one of the compared arrays.
std::string so_Status(const CT_TokenDiff& o_Diff, bool b_First, unsigned n_Position)
{
  unsigned n_Partner = 0;
  const CT_TokenDiff::et_Status eo_Status =
    b_First ? o_Diff.eo_GetDiff1At(n_Position, &n_Partner) : o_Diff.eo_GetDiff2At(n_Position, &n_Partner);
  const CT_TokenArray* pcco_Own = b_First ? o_Diff.pcco_GetTokens1() : o_Diff.pcco_GetTokens2();
  switch (eo_Status)
  {
  case CT_TokenDiff::es_Aligned:
    return "aligned " + std::to_string(n_Partner);
  case CT_TokenDiff::es_Moved:
    return "moved " + std::to_string(n_Partner) + ", costs 2 a pair";
  case CT_TokenDiff::es_Changed:
  {
    const unsigned n_Score =
      b_First ? o_Diff.n_GetPairScore(n_Position, n_Partner) : o_Diff.n_GetPairScore(n_Partner, n_Position);
    return "changed " + std::to_string(n_Partner) + ", score " + std::to_string(n_Score) + ", costs " +
           std::to_string(sn_ChangedCost(n_Score)) + " a pair";
  }
  case CT_TokenDiff::es_Unmatched:
    return "unmatched, costs " +
           std::to_string(CT_TokenDiff::sn_TokenPenalty(pcco_Own->pcco_GetAt(n_Position), b_First));
  default:
    return "undecided";
  }
}

void sv_PrintComparison(CT_LinguisticTools* pco_Tools, CT_Tokenizer* pco_Tokenizer, const CT_UString& o_Document,
                        const CT_UString& o_Stored)
{
  CT_TokenArray ao_Tokens[2];
  const CT_UString* apcco_Texts[2] = {&o_Document, &o_Stored};
  for (int n = 0; n < 2; ++n)
  {
    CT_StringTokenStream o_Stream(apcco_Texts[n]);
    pco_Tokenizer->n_Tokenize(&ao_Tokens[n], &o_Stream);
  }
  CT_TokenDiff o_Diff(&ao_Tokens[0], &ao_Tokens[1], pco_Tools);
  const unsigned n_Value = o_Diff.n_Diff();
  std::printf("value %u: penalty %" PRIu64 " over %u tokens\n", n_Value, o_Diff.n_GetPenaltySum(),
              ao_Tokens[0].n_GetCount() + ao_Tokens[1].n_GetCount());
  std::printf("document:\n");
  sv_Print(ao_Tokens[0], "  ", [&](unsigned n) { return so_Status(o_Diff, true, n); });
  std::printf("stored:\n");
  sv_Print(ao_Tokens[1], "  ", [&](unsigned n) { return so_Status(o_Diff, false, n); });
}
}  // namespace

int main(int i_Count, char** aqccz_Arguments)
{
  if (tool_help::sb_PrintHelp(
        i_Count, aqccz_Arguments,
        "usage: qlx-tokens <language> [<sentence>]\n"
        "       qlx-tokens <language> <sentence> --against <stored sentence>\n"
        "Prints the tokens of the sentence (UTF-8; standard input when not given) as the language's\n"
        "tool set cuts them: type, tab, text; a group's tokens indented below it.\n"
        "With --against, the sentence compared with a stored one as a lookup compares them: the\n"
        "value, the penalty sum and the token count it comes from, and each token's status.\n"
        "  <language>  a code or English name (de, de-CH, German)\n"
        "Exit status: 0 done; 1 unknown language or no tool set; 2 a wrong command line.\n"))
    return 0;
  const bool b_Against = i_Count == 5 && std::strcmp(aqccz_Arguments[3], "--against") == 0;
  if (i_Count != 2 && i_Count != 3 && !b_Against)
  {
    std::fprintf(stderr, "usage: qlx-tokens <language> [<sentence> [--against <stored sentence>]]\n");
    return 2;
  }
  unsigned n_Primary = 0, n_Sub = 0;
  if (!CT_Language::sb_GetLanguages(std::string_view(aqccz_Arguments[1]), &n_Primary, &n_Sub))
  {
    std::fprintf(stderr, "qlx-tokens: unknown language \"%s\"\n", aqccz_Arguments[1]);
    return 1;
  }
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools =
    pco_Manager->pco_Hire(static_cast<CT_Language::et_Primary>(n_Primary), static_cast<CT_Language::et_Sub>(n_Sub));
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    std::fprintf(stderr, "qlx-tokens: %s\n",
                 so_Utf8(CT_UString(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage())).c_str());
    pco_Manager->v_Fire(pco_Tools);
    return 1;
  }
  std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
  const CT_UString o_Sentence(i_Count >= 3 ? std::string(aqccz_Arguments[2]) : so_ReadInput(), CT_CodePage::sn_Utf8);
  if (b_Against)
    sv_PrintComparison(pco_Tools, po_Tokenizer.get(), o_Sentence,
                       CT_UString(std::string(aqccz_Arguments[4]), CT_CodePage::sn_Utf8));
  else
  {
    CT_StringTokenStream o_Stream(&o_Sentence);
    CT_TokenArray o_Tokens;
    po_Tokenizer->n_Tokenize(&o_Tokens, &o_Stream);
    sv_Print(o_Tokens, "");
  }
  po_Tokenizer.reset();
  pco_Manager->v_Fire(pco_Tools);
  return 0;
}
