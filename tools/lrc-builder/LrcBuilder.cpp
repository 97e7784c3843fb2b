// qlx-lrc-builder <data folder> <output file>
//
// Compiles the linguistic data sources (data/lingua/README.md) into the
// linguistic resource file (docs/formats/lrc.md). Every folder named by an
// ISO 639-1 code is a language, stored under sub-language 1 (the tokenizer
// rules also under each variant whose locale formats differ):
//   abbreviations, frequent, base-vocabulary, prefixes, ordinal-followers
//   .txt -> word lists
//   stemming.txt -> the binary stemming rule set
//   tokenizer.txt -> the binary tokenizer rules: the rule file, then a
//                   recogniser of the abbreviations (so "Dr." is one token)
//                   and the number, date, time, measure and money
//                   recognisers of the language's default locale
//   alphabet.txt -> merged into the 256-byte alphabet of the language's
//                   ANSI code page (one table per code page)
// The output depends only on the sources: the same sources give the same
// bytes. Any fault in a source stops the builder with the file and the
// fault, and no output is written.
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/LinguisticTools/ResourceImage.h"
#include "Foundation/Lingua/LinguisticTools/TokenizerParameterReader.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleText.h"
#include "Foundation/Lingua/Tokenizer/TokenizerLocale.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct st_Fault
{
  std::string o_Text;
};

[[noreturn]] void sv_Fail(const fs::path& o_Path, const std::string& o_Fault)
{
  throw st_Fault{o_Path.string() + ": " + o_Fault};
}

std::string so_Utf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

// A line quoted for a message.
std::string so_Quoted(std::u16string_view o_Text)
{
  std::string o_Out(1, '\'');
  o_Out += so_Utf8(o_Text);
  o_Out += '\'';
  return o_Out;
}

// The lines of a UTF-8 source (LF line ends; a final line without one
// counts too); nullopt when the file does not exist.
std::optional<std::vector<std::u16string>> so_ReadLines(const fs::path& o_Path)
{
  std::ifstream o_File(o_Path, std::ios::binary);
  if (!o_File)
    return std::nullopt;
  std::ostringstream o_Bytes;
  o_Bytes << o_File.rdbuf();
  std::u16string o_Text;
  const std::string o_Raw = o_Bytes.str();
  if (!CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, o_Raw.data(), o_Raw.size(), o_Text) ||
      o_Text.find(u'\uFFFD') != std::u16string::npos || so_Utf8(o_Text) != o_Raw)
    sv_Fail(o_Path, "not valid UTF-8");
  std::vector<std::u16string> ao_Lines;
  size_t n_Start = 0;
  while (n_Start < o_Text.size())
  {
    size_t n_End = o_Text.find(u'\n', n_Start);
    if (n_End == std::u16string::npos)
      n_End = o_Text.size();
    ao_Lines.push_back(o_Text.substr(n_Start, n_End - n_Start));
    n_Start = n_End + 1;
  }
  return ao_Lines;
}

// An entry of a word list: not empty, no tab or CR, and a blank only
// between two parts ("z. b."), single, when the list allows blanks.
bool sb_IsEntry(std::u16string_view o_Line, bool b_Blanks)
{
  if (o_Line.empty() || o_Line.find_first_of(u"\t\r") != std::u16string_view::npos)
    return false;
  if (!b_Blanks)
    return o_Line.find(u' ') == std::u16string_view::npos;
  return o_Line.front() != u' ' && o_Line.back() != u' ' && o_Line.find(u"  ") == std::u16string_view::npos;
}

// A word list: one entry a line, no blank line, no entry twice.
void sv_AddWordList(CT_ResourceImageWriter* pco_Writer, const fs::path& o_Path, uint32_t n_Number,
                    bool b_Blanks = false)
{
  const std::optional<std::vector<std::u16string>> ao_Lines = so_ReadLines(o_Path);
  if (!ao_Lines)
    return;
  CT_CompList o_List(2, 0, 0, 0, 128, 0);
  for (size_t i = 0; i < ao_Lines->size(); ++i)
  {
    const std::u16string& o_Line = (*ao_Lines)[i];
    if (!sb_IsEntry(o_Line, b_Blanks))
      sv_Fail(o_Path, "line " + std::to_string(i + 1) + " is not a single entry");
    if (!o_List.b_Add(o_Line.c_str(), 0, o_Line.size()))
      sv_Fail(o_Path, "line " + std::to_string(i + 1) + " repeats an entry");
  }
  CT_Buffer o_Image;
  o_List.v_GetImage(&o_Image);
  pco_Writer->b_Add(n_Number, o_Image.pcv_GetData(), o_Image.n_GetSize());
}

void sv_AddStemmingRules(CT_ResourceImageWriter* pco_Writer, const fs::path& o_Path, uint32_t n_Number)
{
  if (!fs::exists(o_Path))
    return;
  CT_StemmingRuleSet o_Set;
  if (!CT_StemmingRuleIOAsText::sb_ReadFile(&o_Set, o_Path.c_str()))
  {
    const std::u16string o_Message = CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage();
    sv_Fail(o_Path, so_Utf8(o_Message));
  }
  CT_Buffer o_Image;
  o_Set.v_Get(&o_Image);
  pco_Writer->b_Add(n_Number, o_Image.pcv_GetData(), o_Image.n_GetSize());
}

[[noreturn]] void sv_FailWithError(const fs::path& o_Path)
{
  const char16_t* qcuz_Message = CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage();
  sv_Fail(o_Path, qcuz_Message ? so_Utf8(qcuz_Message) : std::string("cannot be read"));
}

// An abbreviation is cut whole, in any case ("Dr.", "DR.", "dr."), by one
// recogniser of every entry of the list, and only where a word ends after
// it: "dir.c" and "fr.po" are file names, not "dir." and "fr." and a letter.
void sv_AddAbbreviations(CT_TokenizerParameters* pco_Parameters, const fs::path& o_Path)
{
  const std::optional<std::vector<std::u16string>> ao_Lines = so_ReadLines(o_Path);
  if (!ao_Lines || ao_Lines->empty())
    return;
  std::u16string o_Pattern;
  for (const std::u16string& o_Line : *ao_Lines)
  {
    CT_UString o_Entry(o_Line);
    CT_RX::sv_EscapeSpecial(&o_Entry);
    o_Pattern += (o_Pattern.empty() ? u"(" : u"|") + std::u16string(o_Entry.o_GetText());
  }
  o_Pattern += u")#>";
  const CT_UString o_RX(o_Pattern);
  pco_Parameters->v_AddClassifier(&o_RX, CT_Token::es_Abbr, 0, 0, 1, 1, 1);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    sv_FailWithError(o_Path);
}

constexpr CT_Token::et_Type sao_LocaleTypes[] = {CT_Token::es_Num, CT_Token::es_Date, CT_Token::es_Time,
                                                 CT_Token::es_Measure, CT_Token::es_Money};

// The locale recognisers' patterns of a language variant, in one text.
std::u16string so_LocalePatterns(unsigned n_Primary, unsigned n_Sub)
{
  const unsigned n_Locale = CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0);
  std::u16string o_All;
  for (const CT_Token::et_Type eo_Type : sao_LocaleTypes)
  {
    CT_UString o_Pattern;
    CT_TokenizerLocale::sb_GetPattern(eo_Type, n_Locale, &o_Pattern);
    o_All.append(o_Pattern.o_GetText()).push_back(u'\n');
  }
  return o_All;
}

void sv_AddTokenizerRules(CT_ResourceImageWriter* pco_Writer, const fs::path& o_Folder, unsigned n_Primary,
                          unsigned n_Sub)
{
  const fs::path o_Path = o_Folder / "tokenizer.txt";
  if (!fs::exists(o_Path))
    return;
  CT_TokenizerParameters o_Parameters;
  CT_WinFile o_File(o_Path.c_str());
  if (!CT_TokenizerParameterReader::sb_Read(&o_File, &o_Parameters))
    sv_FailWithError(o_Path);
  o_Parameters.v_SetPrimaryLanguage(static_cast<CT_Language::et_Primary>(n_Primary));
  o_Parameters.v_SetSubLanguage(static_cast<CT_Language::et_Sub>(n_Sub));
  sv_AddAbbreviations(&o_Parameters, o_Folder / "abbreviations.txt");
  for (const CT_Token::et_Type eo_Type : sao_LocaleTypes)
    o_Parameters.b_AddDefaultClassifier(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), eo_Type, 0, 1);
  o_Parameters.v_CompileFSAs();
  CT_Buffer o_Image;
  if (!CT_TokenizerParameterBinaryIO::sb_Emit(&o_Parameters, &o_Image))
    sv_FailWithError(o_Path);
  pco_Writer->b_Add(
    CT_LinguisticToolsManager::sn_MakeResourceNumber(n_Primary, n_Sub, CT_LinguisticToolsManager::eo_TokenizerRules),
    o_Image.pcv_GetData(), o_Image.n_GetSize());
}

// The tokenizer rules of the language (sub-language 1, which every variant
// falls back to) and of each variant whose number, date, time, measure or
// money formats differ from sub-language 1's: en-GB writes 24/12/2003,
// de-CH 1'234.50, es-MX $1,234.50, zh-CN (2) other patterns than zh-TW (1).
void sv_AddTokenizerVariants(CT_ResourceImageWriter* pco_Writer, const fs::path& o_Folder, unsigned n_Primary)
{
  sv_AddTokenizerRules(pco_Writer, o_Folder, n_Primary, 1);
  const std::u16string o_First = so_LocalePatterns(n_Primary, 1);
  for (unsigned n_Index = 1; n_Index <= CT_Language::sn_GetSubCount(n_Primary); ++n_Index)
  {
    const unsigned n_Sub = CT_Language::seo_GetSubAt(n_Primary, n_Index);
    const unsigned n_Locale = CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0);
    if (n_Sub > 1 && CT_LocaleInfo::sb_LocaleIsInstalled(n_Locale) && so_LocalePatterns(n_Primary, n_Sub) != o_First)
      sv_AddTokenizerRules(pco_Writer, o_Folder, n_Primary, n_Sub);
  }
}

// An alphabet: every character of a line becomes the line's first
// character, as a byte of the code page. Merged into the page's table; a
// character that two languages map differently is a fault.
void sv_MergeAlphabet(std::map<uint32_t, std::array<unsigned char, 256>>* pao_Tables, const fs::path& o_Path,
                      uint32_t n_CodePage)
{
  const std::optional<std::vector<std::u16string>> ao_Lines = so_ReadLines(o_Path);
  if (!ao_Lines)
    return;
  std::array<unsigned char, 256>& ab_Table = (*pao_Tables)[n_CodePage];
  for (const std::u16string& o_Line : *ao_Lines)
  {
    if (o_Line.starts_with(u'#'))
      continue;
    std::string o_Bytes;
    bool b_Default = false;
    if (o_Line.empty() || !CT_CodePage::sb_FromUnicode(n_CodePage, o_Line.data(), o_Line.size(), o_Bytes, &b_Default) ||
        b_Default || o_Bytes.size() != o_Line.size())
      sv_Fail(o_Path, so_Quoted(o_Line) + " is empty or not in code page " + std::to_string(n_CodePage));
    const auto c_Symbol = static_cast<unsigned char>(o_Bytes[0]);
    for (const char c : o_Bytes)
    {
      unsigned char& c_Entry = ab_Table[static_cast<unsigned char>(c)];
      if (c_Entry != 0 && c_Entry != c_Symbol)
        sv_Fail(o_Path, so_Quoted(o_Line) + " maps a character another language maps otherwise");
      c_Entry = c_Symbol;
    }
  }
}

void sv_Build(const fs::path& o_Root, std::vector<unsigned char>* pab_Out)
{
  std::vector<fs::path> ao_Folders;
  for (const fs::directory_entry& o_Entry : fs::directory_iterator(o_Root))
    if (o_Entry.is_directory())
      ao_Folders.push_back(o_Entry.path());
  std::sort(ao_Folders.begin(), ao_Folders.end());
  if (ao_Folders.empty())
    sv_Fail(o_Root, "no language folder");

  CT_ResourceImageWriter o_Writer;
  std::map<uint32_t, std::array<unsigned char, 256>> ao_Alphabets;
  for (const fs::path& o_Folder : ao_Folders)
  {
    unsigned n_Primary = 0;
    unsigned n_Sub = 0;
    const std::string o_Code = o_Folder.filename().string();
    if (o_Code.size() != 2 || !CT_Language::sb_GetLanguages(std::string_view(o_Code), &n_Primary, &n_Sub))
      sv_Fail(o_Folder, "not a language code");
    using M = CT_LinguisticToolsManager;
    const auto n_Number = [&](M::et_Resource eo_Kind) { return M::sn_MakeResourceNumber(n_Primary, 1, eo_Kind); };
    sv_AddWordList(&o_Writer, o_Folder / "abbreviations.txt", n_Number(M::eo_Abbreviations), true);
    sv_AddWordList(&o_Writer, o_Folder / "frequent.txt", n_Number(M::eo_FrequentWords));
    sv_AddWordList(&o_Writer, o_Folder / "base-vocabulary.txt", n_Number(M::eo_BaseVocabulary));
    sv_AddWordList(&o_Writer, o_Folder / "prefixes.txt", n_Number(M::eo_Prefixes));
    sv_AddWordList(&o_Writer, o_Folder / "ordinal-followers.txt", n_Number(M::eo_OrdinalFollowers));
    sv_AddStemmingRules(&o_Writer, o_Folder / "stemming.txt", n_Number(M::eo_StemmingRules));
    sv_AddTokenizerVariants(&o_Writer, o_Folder, n_Primary);
    const uint32_t n_CodePage = CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_Language::sn_MakeLanguageID(n_Primary, 1));
    sv_MergeAlphabet(&ao_Alphabets, o_Folder / "alphabet.txt", n_CodePage);
  }
  for (const auto& [n_CodePage, ab_Table] : ao_Alphabets)
    o_Writer.b_Add(CT_LinguisticToolsManager::sn_AlphabetBase + n_CodePage, ab_Table.data(), ab_Table.size());
  if (!o_Writer.b_Write(pab_Out))
    sv_Fail(o_Root, "the resources do not fit the file format");
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: qlx-lrc-builder <data folder> <output file>\n");
    return 2;
  }
  std::vector<unsigned char> ab_Out;
  try
  {
    sv_Build(argv[1], &ab_Out);
  }
  catch (const st_Fault& o_Fault)
  {
    std::fprintf(stderr, "qlx-lrc-builder: %s\n", o_Fault.o_Text.c_str());
    return 1;
  }
  catch (const fs::filesystem_error& o_Error)
  {
    std::fprintf(stderr, "qlx-lrc-builder: %s\n", o_Error.what());
    return 1;
  }
  // Written under a temporary name and renamed, so a failed run never
  // leaves a half-written file where the library looks for it.
  const std::string o_Temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream o_File(o_Temporary, std::ios::binary | std::ios::trunc);
    o_File.write(reinterpret_cast<const char*>(ab_Out.data()), static_cast<std::streamsize>(ab_Out.size()));
    if (!o_File.flush())
    {
      std::fprintf(stderr, "qlx-lrc-builder: cannot write %s\n", o_Temporary.c_str());
      return 1;
    }
  }
  std::error_code o_Error;
  fs::rename(o_Temporary, argv[2], o_Error);
  if (o_Error)
  {
    std::fprintf(stderr, "qlx-lrc-builder: cannot write %s: %s\n", argv[2], o_Error.message().c_str());
    return 1;
  }
  return 0;
}
