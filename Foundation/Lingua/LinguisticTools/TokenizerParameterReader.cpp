/*
 * Turns the lines of a rule file into calls that fill one CT_TokenizerParameters object. Control
 * goes from sb_Read to sb_ReadFile, which calls itself for an include and hands the other rule
 * lines to sb_ParseLine; that method looks up the class and passes the rest of the line to the
 * parser for its keyword. Lines take effect in file order, so a class must be defined before a
 * rule names it. Each parser builds its automaton or word list completely and then gives it away
 * to the parameters. A false result travels up through all callers and stops the read.
 */
#include "Foundation/Lingua/LinguisticTools/TokenizerParameterReader.h"

#include "Foundation/Lingua/FSA/FSADeterminize.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/LinguaError.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Foundation/Lingua/Stemmer/RuleTextFileInt.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/File.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

namespace
{
CT_ErrorManager* const spco_Errors = CT_ErrorManager::spco_ErrorManager;

// The result is false on purpose, so that a caller can report and leave in one expression, as in
// "return sb_Fail(34202)" or behind "||".
bool sb_Fail(unsigned n_Code)
{
  spco_Errors->v_SetError(n_Code, CT_LinguaError::sqcuz_GetErrorMessage(n_Code, 0));
  QLX_ADD_LOCATION();
  return false;
}

// The user class a class value names (0 for a built-in class) and the
// token type of its classifiers.
CT_Token::et_Type seo_Type(unsigned n_Class)
{
  return n_Class < CT_TokenClass::sn_FirstUserClass ? static_cast<CT_Token::et_Type>(n_Class)
                                                    : CT_Token::es_UserDefined;
}
// Works as a pair with seo_Type: class 5 gives type 5 and user class 0, class 40 gives
// es_UserDefined and user class 40. Both must be called with the same class value for a
// classifier.
unsigned sn_UserClass(unsigned n_Class)
{
  return n_Class < CT_TokenClass::sn_FirstUserClass ? 0 : n_Class;
}

// The symbol of a class in the grouping automaton's alphabet.
char16_t su_GroupingSymbol(unsigned n_Class)
{
  // With the first user class at 33, built-in classes keep the symbols 0 to 32 and user classes
  // start at 80, so the two groups do not overlap.
  return static_cast<char16_t>(n_Class < CT_TokenClass::sn_FirstUserClass ? n_Class : n_Class + 47);
}

std::string so_Utf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

// A file name of a rule line, relative to the folder of the file naming it.
std::string so_Resolve(const std::string& o_Folder, std::u16string_view o_Name)
{
  const std::string o_Path = so_Utf8(o_Name);
  // The emptiness test guards the access to the first character. An empty name gives the folder
  // itself, which the include check then turns down because it is not a regular file.
  return !o_Path.empty() && o_Path[0] == '/' ? o_Path : o_Folder + o_Path;
}

std::string so_Folder(const std::string& o_Path)
{
  const size_t n_Slash = o_Path.rfind('/');
  // The slash stays on the folder so that a name can be joined directly: "rules/en.txt" gives
  // "rules/", and "en.txt" gives an empty folder, which leaves names relative to the working
  // directory.
  return n_Slash == std::string::npos ? std::string() : o_Path.substr(0, n_Slash + 1);
}

// The lines of a rule or list file (UTF-16 with a mark, or UTF-8); false
// with the error pending when it cannot be read.
bool sb_ReadLines(const std::string& o_Path, std::vector<std::u16string>* pao_Lines)
{
  CT_UString o_Text;
  if (!sb_ReadRuleText(o_Path.c_str(), &o_Text))
    return false;
  const std::u16string_view o_All = o_Text.o_GetText();
  size_t n_Start = 0;
  while (n_Start < o_All.size())
  {
    size_t n_End = o_All.find_first_of(u"\r\n", n_Start);
    if (n_End == std::u16string_view::npos)
      n_End = o_All.size();
    pao_Lines->emplace_back(o_All.substr(n_Start, n_End - n_Start));
    // CR LF counts as one line end, a lone CR or LF also as one. For "a\r\nb" the first line ends
    // at 1 and the next starts at 3; the last one ends at 4, the start becomes 5 and the loop
    // stops. Blank lines are kept as empty entries, which the callers skip.
    n_Start = n_End + (o_All.substr(n_End, 2) == u"\r\n" ? 2 : 1);
  }
  return true;
}

// Reads the next element of a line after blanks: a run of characters the
// test accepts. False (34203) when it is longer than the limit.
bool sb_ReadWord(std::u16string_view* po_Rest, bool (*pf_Accept)(char16_t), std::u16string* po_Word)
{
  // A reference to the caller's view: what is consumed here is gone for the next call, so a line
  // is read by calling this repeatedly on the same view.
  std::u16string_view& o = *po_Rest;
  while (!o.empty() && CT_CharProperties::sb_IsSpace(o.front()))
    o.remove_prefix(1);
  size_t n = 0;
  while (n < o.size() && pf_Accept(o[n]))
    ++n;
  if (n > CT_TokenizerParameterReader::sn_MaxWordLength)
    return sb_Fail(34203);
  // A word of length zero is a success here. The caller decides what it means: an empty name
  // becomes 34206, an empty keyword falls through to 34204.
  po_Word->assign(o.substr(0, n));
  o.remove_prefix(n);
  return true;
}

// Used for keywords, which therefore end at the first digit: "rx2" is read as the keyword "rx"
// followed by a name that starts with "2".
bool sb_IsLetter(char16_t u)
{
  return CT_CharProperties::sb_IsAlpha(u);
}
bool sb_IsLetterOrDigit(char16_t u)
{
  return CT_CharProperties::sb_IsAlNum(u);
}

// Folds the letters A to Z only, which is enough for the keywords compared here. Class names are
// passed on as written.
std::u16string so_Lower(std::u16string o_Word)
{
  for (char16_t& u : o_Word)
    if (u >= u'A' && u <= u'Z')
      u = static_cast<char16_t>(u - u'A' + u'a');
  return o_Word;
}
}  // namespace

int CT_TokenizerParameterReader::sb_Read(CT_File* pco_File, CT_TokenizerParameters* pco_Parameters)
{
  // Done before the file is looked for, so a missing file also resets the parameters.
  pco_Parameters->v_Set();
  // The error-code forms: a name the system cannot look up (too long, no
  // permission) counts as missing instead of throwing out of the library.
  const std::string o_Path = pco_File->o_GetSystemPath();
  std::error_code o_Error;
  if (!std::filesystem::exists(o_Path, o_Error))
    return false;
  return sb_ReadFile(o_Path, pco_Parameters, 0);
}

bool CT_TokenizerParameterReader::sb_ReadFile(const std::string& o_Path, CT_TokenizerParameters* pco_Parameters,
                                              unsigned n_Depth)
{
  // The top file has depth 0, so depth 16 is still read and depth 17 is refused.
  if (n_Depth > sn_MaxIncludeDepth)
    return false;  // the including line reports 34212
  std::vector<std::u16string> ao_Lines;
  if (!sb_ReadLines(o_Path, &ao_Lines))
    return false;
  const std::string o_Folder = so_Folder(o_Path);
  // The blank at the end belongs to the prefix: "#include" followed directly by a quote or a tab
  // is taken as a comment.
  static constexpr std::u16string_view so_Include = u"#include ";
  for (const std::u16string& o_Line : ao_Lines)
  {
    if (o_Line.empty())
      continue;
    // Must be tested before the comment test below, since both kinds of line start with "#".
    if (o_Line.starts_with(so_Include))
    {
      std::u16string_view o_Name = std::u16string_view(o_Line).substr(so_Include.size());
      // Quotes are removed only as a pair; the length test keeps a single quote character from
      // counting as both ends.
      if (o_Name.size() >= 2 && o_Name.front() == u'"' && o_Name.back() == u'"')
        o_Name = o_Name.substr(1, o_Name.size() - 2);
      const std::string o_Included = so_Resolve(o_Folder, o_Name);
      std::error_code o_Error;  // a name too long for the system is as missing
      if (!std::filesystem::is_regular_file(o_Included, o_Error))
        return sb_Fail(34211);
      if (!sb_ReadFile(o_Included, pco_Parameters, n_Depth + 1))
        return sb_Fail(34212);
      continue;
    }
    if (o_Line.front() == u'#')
      continue;
    // Only a completely empty line is skipped above. A line of blanks arrives here, yields an
    // empty keyword and ends the read with 34204.
    if (!sb_ParseLine(o_Line, o_Folder, pco_Parameters))
    {
      QLX_ADD_LOCATION();
      return false;
    }
  }
  return true;
}

bool CT_TokenizerParameterReader::sb_ParseLine(std::u16string_view o_Line, const std::string& o_Folder,
                                               CT_TokenizerParameters* pco_Parameters)
{
  std::u16string_view o_Rest = o_Line;
  std::u16string o_Keyword;
  if (!sb_ReadWord(&o_Rest, &sb_IsLetter, &o_Keyword))
    return false;
  o_Keyword = so_Lower(o_Keyword);
  std::u16string o_Name;
  if (o_Keyword == u"define")
  {
    std::u16string o_Class;
    if (!sb_ReadWord(&o_Rest, &sb_IsLetter, &o_Class))
      return false;
    if (so_Lower(o_Class) != u"class")
      return sb_Fail(34205);
    if (!sb_ReadWord(&o_Rest, &sb_IsLetterOrDigit, &o_Name))
      return false;
    if (o_Name.empty())
      return sb_Fail(34206);
    // A built-in name (UNDEFINED among them) cannot become a user class: a
    // user class of that name would hide the built-in one.
    const CT_UString o_ClassName(o_Name);
    const unsigned n_Known = pco_Parameters->n_FindClass(&o_ClassName);
    // UNDEFINED is compared by name because the test on n_Known lets 0 through. A name that is
    // already a user class passes this check and is left to n_AddClass.
    if ((n_Known != 0 && n_Known < CT_TokenClass::sn_FirstUserClass) || o_Name == u"UNDEFINED")
      return sb_Fail(34207);
    return pco_Parameters->n_AddClass(&o_ClassName, nullptr) != 0 || sb_Fail(34207);
  }
  static constexpr std::u16string_view sao_Keywords[] = {u"complex",   u"rx",  u"list", u"trie",
                                                         u"automaton", u"dfa", u"nfa"};
  // The keyword is checked before the class name is read, so a line with both wrong reports 34204.
  if (std::find(std::begin(sao_Keywords), std::end(sao_Keywords), std::u16string_view(o_Keyword)) ==
      std::end(sao_Keywords))
    return sb_Fail(34204);
  if (!sb_ReadWord(&o_Rest, &sb_IsLetterOrDigit, &o_Name))
    return false;
  if (o_Name.empty())
    return sb_Fail(34206);
  const CT_UString o_ClassName(o_Name);
  const unsigned n_Class = pco_Parameters->n_FindClass(&o_ClassName);
  if (n_Class == 0)
    return sb_Fail(34202);
  // Everything after these blanks is one argument. For list and trie it is the file name up to the
  // end of the line, and quotes are not removed from it as they are for includes.
  while (!o_Rest.empty() && CT_CharProperties::sb_IsSpace(o_Rest.front()))
    o_Rest.remove_prefix(1);

  if (o_Keyword == u"complex")
    return sb_ParseTokenClassRX(o_Rest, n_Class, pco_Parameters);
  if (o_Keyword == u"rx")
    return sb_ParseRX(o_Rest, n_Class, pco_Parameters);
  if (o_Keyword == u"list")
    return sb_ParseList(so_Resolve(o_Folder, o_Rest), n_Class, pco_Parameters);
  if (o_Keyword == u"trie")
    return sb_ParseTrie(so_Resolve(o_Folder, o_Rest), n_Class, pco_Parameters);
  // Left over here are automaton, dfa and nfa; the first two ask for a deterministic result.
  return sb_ParseAutomaton(o_Rest, n_Class, pco_Parameters, false, o_Keyword != u"nfa");
}

bool CT_TokenizerParameterReader::sb_ParseRX(std::u16string_view o_Expression, unsigned n_Class,
                                             CT_TokenizerParameters* pco_Parameters)
{
  CT_RX o_RX;
  const CT_UString o_Pattern(o_Expression);
  unsigned n_Position = 0;
  if (o_RX.eo_Set(&o_Pattern, &n_Position, 0) != CT_RX::es_OK)
    return sb_Fail(34000);
  CT_UncompiledFSA* pco_Fsa = CT_RX2NFA::spco_CompileDFA(&o_RX, 0);
  if (!pco_Fsa)
    return sb_Fail(34000);
  // The final states carry the class, and the hand-over below names it once more as token type and
  // user class.
  pco_Fsa->v_SetFinalStatesUserValue(n_Class);
  pco_Parameters->v_TakeClassifier(pco_Fsa, seo_Type(n_Class), sn_UserClass(n_Class));
  return true;
}

bool CT_TokenizerParameterReader::sb_ParseAutomaton(std::u16string_view o_Expression, unsigned n_Class,
                                                    CT_TokenizerParameters* pco_Parameters, bool b_Grouping,
                                                    bool b_Deterministic)
{
  CT_RX o_RX;
  const CT_UString o_Pattern(o_Expression);
  unsigned n_Position = 0;
  if (o_RX.eo_Set(&o_Pattern, &n_Position, 0) != CT_RX::es_OK)
    return sb_Fail(34000);
  auto po_Fsa = std::make_unique<CT_UncompiledFSA>();
  if (!CT_RX2NFA::sb_CompileNFA(&o_RX, po_Fsa.get()))
    return sb_Fail(34000);
  // Has to come before the union: afterwards it would also overwrite the class on the final states
  // of the earlier alternatives.
  po_Fsa->v_SetFinalStatesUserValue(n_Class);
  if (b_Grouping)
  {
    // Every complex line adds an alternative to the one grouping automaton.
    CT_FSA* pco_Old = pco_Parameters->pco_GiveGroupingAutomaton();
    if (auto* pco_OldUncompiled = dynamic_cast<CT_UncompiledFSA*>(pco_Old))
    {
      // The new alternative is merged into the old automaton; the reset that follows frees the new
      // one and makes po_Fsa the owner of the union.
      CT_FSAOps::sv_Union(pco_OldUncompiled, po_Fsa.get());
      po_Fsa.reset(pco_OldUncompiled);
    }
    else
    {
      delete pco_Old;
    }
  }
  // Epsilon transitions are removed before determinizing. In the last branch the argument is
  // computed before reset frees the source, and a null result is caught by the check below.
  if (!CT_FSAOps::sb_EliminateEpsTransitions(po_Fsa.get()))
    po_Fsa.reset();
  else if (b_Deterministic)
    po_Fsa.reset(CT_FSADeterminize().pco_Determinize(po_Fsa.get()));
  if (!po_Fsa)
    return sb_Fail(34000);
  if (b_Grouping)
    pco_Parameters->v_TakeGroupingAutomaton(po_Fsa.release());
  else
    pco_Parameters->v_TakeAutomaton(po_Fsa.release(), 0);
  return true;
}

bool CT_TokenizerParameterReader::sb_ParseTokenClassRX(std::u16string_view o_Expression, unsigned n_Class,
                                                       CT_TokenizerParameters* pco_Parameters)
{
  // Rewrites class names as symbols and copies the operators between them. If PHONE is user class
  // 33, "PHONE {2}" becomes "\P{2}": 33 + 47 is 80, the code of "P", and the blank is dropped.
  std::u16string o_Characters;
  for (size_t i = 0; i < o_Expression.size();)
  {
    const char16_t u = o_Expression[i];
    if (CT_CharProperties::sb_IsBlank(u))
    {
      ++i;
      continue;
    }
    if (u == u'{')
    {
      // A count ("NUM{2,3}") is copied as it stands: its digits are no class.
      const size_t n_Close = o_Expression.find(u'}', i);
      // Without a closing brace the rest of the line is copied, and the expression parser decides
      // whether it is valid.
      const size_t n_End = n_Close == std::u16string_view::npos ? o_Expression.size() : n_Close + 1;
      o_Characters += o_Expression.substr(i, n_End - i);
      i = n_End;
      continue;
    }
    if (!CT_CharProperties::sb_IsAlNum(u))
    {
      o_Characters += u;
      ++i;
      continue;
    }
    size_t n_End = i;
    while (n_End < o_Expression.size() && CT_CharProperties::sb_IsAlNum(o_Expression[n_End]))
      ++n_End;
    const CT_UString o_Name(o_Expression.substr(i, n_End - i));
    const unsigned n_Named = pco_Parameters->n_FindClass(&o_Name);
    if (n_Named == 0)
      return sb_Fail(34202);
    // User class 77 shows why the backslash is needed: its symbol is 124, the code of "|".
    o_Characters += u'\\';
    o_Characters += su_GroupingSymbol(n_Named);
    i = n_End;
  }
  // The union with the earlier complex lines is determinized again for each such line.
  return sb_ParseAutomaton(o_Characters, n_Class, pco_Parameters, true, true);
}

bool CT_TokenizerParameterReader::sb_ParseList(const std::string& o_Path, unsigned n_Class,
                                               CT_TokenizerParameters* pco_Parameters)
{
  std::vector<std::u16string> ao_Lines;
  if (!sb_ReadLines(o_Path, &ao_Lines))
    return false;
  auto po_List = std::make_unique<CT_CompList>(2, 0, 0, 0, 128, 0);
  // Entries go in exactly as written, with any blanks at their ends. A line that starts with "#"
  // is an entry too, as comments exist only in rule files.
  for (const std::u16string& o_Line : ao_Lines)
    if (!o_Line.empty())
      po_List->b_Add(o_Line.c_str(), 0, o_Line.size());
  pco_Parameters->v_TakeClassifier(po_List.release(), seo_Type(n_Class), sn_UserClass(n_Class));
  return true;
}

bool CT_TokenizerParameterReader::sb_ParseTrie(const std::string& o_Path, unsigned n_Class,
                                               CT_TokenizerParameters* pco_Parameters)
{
  std::string o_Bytes;
  if (!sb_ReadFileBytes(o_Path.c_str(), &o_Bytes))
    return false;
  const CT_Buffer o_Image(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
  auto po_List = std::make_unique<CT_CompList>(&o_Image);
  // The constructor has no return value, so a bad image shows only as a pending error. This relies
  // on no older error being pending when the line is read.
  if (spco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  if (po_List->n_GetElementSize() != 2)
    return sb_Fail(34201);
  pco_Parameters->v_TakeClassifier(po_List.release(), seo_Type(n_Class), sn_UserClass(n_Class));
  return true;
}
