// Checks of the linguistic data sources under data/lingua: every file has
// the shape its reader expects, the stemming rules parse and conflate the
// inflected forms of each language, and the word lists hold what sentence
// segmentation and word comparison rely on.
#include "Foundation/Lingua/Stemmer/Stemmer.h"
#include "Foundation/Lingua/Stemmer/StemmingRule.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleText.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Text/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// Which sources each language has, and the ANSI code page its matrix
// alphabet is built for (0: the language has no alphabet, its fuzzy index
// works on scripts, not on a byte alphabet).
struct st_Language
{
  const char* qccz_Code;
  bool b_Inflects;  // has stemming rules and a prefix list
  bool b_OrdinalFollowers;
  uint32_t n_CodePage;
};
constexpr st_Language sao_Languages[] = {
  {"en", true, true, 1252}, {"de", true, true, 1252}, {"fr", true, true, 1252}, {"es", true, true, 1252},
  {"it", true, true, 1252}, {"nl", true, true, 1252}, {"pt", true, true, 1252}, {"ru", true, true, 1251},
  {"ja", false, false, 0},  {"zh", false, false, 0},
};

std::string so_Path(const std::string& o_Language, const char* qccz_Kind)
{
  const char* qccz_Root = std::getenv("QUELIX_TEST_DATA");
  return std::string(qccz_Root ? qccz_Root : ".") + "/data/lingua/" + o_Language + "/" + qccz_Kind + ".txt";
}

std::optional<std::string> so_ReadBytes(const std::string& o_Path)
{
  std::ifstream o_File(o_Path, std::ios::binary);
  if (!o_File)
    return std::nullopt;
  std::ostringstream o_Bytes;
  o_Bytes << o_File.rdbuf();
  return o_Bytes.str();
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF)
// into UTF-16; nullopt for anything else.
std::optional<std::u16string> so_DecodeUtf8(const std::string& o_Bytes)
{
  std::u16string o_Text;
  for (size_t i = 0; i < o_Bytes.size();)
  {
    const unsigned char c = static_cast<unsigned char>(o_Bytes[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > o_Bytes.size())
      return std::nullopt;
    char32_t u = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k)
    {
      const unsigned char d = static_cast<unsigned char>(o_Bytes[i + k]);
      if ((d >> 6) != 2)
        return std::nullopt;
      u = (u << 6) | (d & 0x3F);
    }
    static constexpr char32_t san_Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (u < san_Least[n] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
      return std::nullopt;
    if (u >= 0x10000)
    {
      o_Text += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
      o_Text += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
    }
    else
    {
      o_Text += static_cast<char16_t>(u);
    }
    i += n;
  }
  return o_Text;
}

std::string so_Utf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

// The lines of a source file (LF line ends, the last line ended too).
std::vector<std::u16string> so_Lines(const std::u16string& o_Text)
{
  std::vector<std::u16string> ao_Lines;
  size_t n_Start = 0;
  for (size_t n_End; (n_End = o_Text.find(u'\n', n_Start)) != std::u16string::npos; n_Start = n_End + 1)
    ao_Lines.push_back(o_Text.substr(n_Start, n_End - n_Start));
  return ao_Lines;
}

// Reads a word list and checks the file conventions every list shares:
// UTF-8 without a byte-order mark, LF line ends with the last line ended,
// one entry a line, no blank or padded entry, no white space inside an
// entry (but the one blank between the parts of an abbreviation), no
// comment, no entry twice.
std::vector<std::u16string> so_ReadWordList(const std::string& o_Language, const char* qccz_Kind)
{
  const std::string o_Path = so_Path(o_Language, qccz_Kind);
  const std::optional<std::string> o_Bytes = so_ReadBytes(o_Path);
  if (!o_Bytes)
  {
    ADD_FAILURE() << "missing " << o_Path;
    return {};
  }
  const std::optional<std::u16string> o_Text = so_DecodeUtf8(*o_Bytes);
  if (!o_Text)
  {
    ADD_FAILURE() << o_Path << " is not valid UTF-8";
    return {};
  }
  EXPECT_FALSE(o_Text->starts_with(u"\xFEFF")) << o_Path << " starts with a byte-order mark";
  EXPECT_EQ(o_Text->find(u'\r'), std::u16string::npos) << o_Path << " has a CR";
  EXPECT_TRUE(o_Text->ends_with(u"\n")) << o_Path << " does not end its last line";
  const std::vector<std::u16string> ao_Lines = so_Lines(*o_Text);
  EXPECT_FALSE(ao_Lines.empty()) << o_Path << " is empty";
  std::set<std::u16string> ao_Seen;
  for (size_t i = 0; i < ao_Lines.size(); ++i)
  {
    const std::u16string& o_Entry = ao_Lines[i];
    const std::string o_Where = o_Path + ":" + std::to_string(i + 1) + " '" + so_Utf8(o_Entry) + "'";
    EXPECT_FALSE(o_Entry.empty()) << o_Where << " blank entry";
    EXPECT_FALSE(o_Entry.starts_with(u'#')) << o_Where << " lists have no comments";
    // Only an abbreviation written in parts holds a blank, single, between
    // two parts ("z. b.").
    const bool b_Parts = std::string_view(qccz_Kind) == "abbreviations";
    for (size_t n = 0; n < o_Entry.size(); ++n)
      EXPECT_FALSE(CT_CharProperties::sb_IsSpace(o_Entry[n]) &&
                   !(b_Parts && o_Entry[n] == u' ' && n > 0 && o_Entry[n - 1] == u'.' && n + 1 < o_Entry.size() &&
                     o_Entry[n + 1] != u' '))
        << o_Where << " has white space";
    EXPECT_TRUE(ao_Seen.insert(o_Entry).second) << o_Where << " is listed twice";
  }
  return ao_Lines;
}

std::unique_ptr<CT_StemmingRuleSet> spo_ReadRules(const std::string& o_Language)
{
  auto po_Set = std::make_unique<CT_StemmingRuleSet>();
  const std::string o_Path = so_Path(o_Language, "stemming");
  EXPECT_TRUE(CT_StemmingRuleIOAsText::sb_ReadFile(po_Set.get(), o_Path.c_str())) << o_Path;
  EXPECT_FALSE(o_Errors.b_IsPending()) << o_Path;
  o_Errors.v_ClearError();
  return po_Set;
}

bool sb_StripsDiacritics(const CT_StemmingRuleSet& o_Set)
{
  for (unsigned i = 1; i <= o_Set.n_GetCount(); ++i)
    if (o_Set.pcco_GetRule(i)->eo_GetType() == CT_StemmingRule::es_StripDiacritics)
      return true;
  return false;
}

std::u16string so_Stem(const CT_StemmingRuleSet& o_Set, std::u16string_view o_Word)
{
  CT_UString o(o_Word);
  CT_Stemmer::sv_Stem(&o_Set, &o);
  return std::u16string(o.o_GetText());
}

void sv_Fill(CT_CompList* pco_List, const std::vector<std::u16string>& ao_Words)
{
  for (const std::u16string& o_Word : ao_Words)
    pco_List->b_Add(o_Word.c_str(), 0, o_Word.size());
}

class LinguaData : public ::testing::Test
{
protected:
  void SetUp() override { o_Errors.v_ClearError(); }
  void TearDown() override { o_Errors.v_ClearError(); }
};
}  // namespace

TEST_F(LinguaData, WordListsKeepTheFileConventions)
{
  for (const st_Language& o_Language : sao_Languages)
  {
    SCOPED_TRACE(o_Language.qccz_Code);
    so_ReadWordList(o_Language.qccz_Code, "abbreviations");
    so_ReadWordList(o_Language.qccz_Code, "frequent");
    if (o_Language.b_OrdinalFollowers)
      so_ReadWordList(o_Language.qccz_Code, "ordinal-followers");
  }
}

// Sentence segmentation looks a word up lower-cased, with its dots, and only
// when the word is made of letters and dots; an entry of another shape can
// never be found.
TEST_F(LinguaData, AbbreviationsHaveTheFormSegmentationAsksFor)
{
  for (const st_Language& o_Language : sao_Languages)
    for (const std::u16string& o_Entry : so_ReadWordList(o_Language.qccz_Code, "abbreviations"))
    {
      const std::string o_Where = std::string(o_Language.qccz_Code) + " '" + so_Utf8(o_Entry) + "'";
      EXPECT_TRUE(o_Entry.ends_with(u'.')) << o_Where;
      EXPECT_TRUE(o_Entry.size() >= 2) << o_Where;
      for (const char16_t u : o_Entry)
      {
        EXPECT_TRUE(u == u'.' || u == u' ' || CT_CharProperties::sb_IsAlpha(u)) << o_Where;
        EXPECT_EQ(CT_CharMappings::su_ToLower(u), u) << o_Where;
      }
    }
}

TEST_F(LinguaData, AbbreviationListsHoldTheCommonAbbreviations)
{
  // As written in a text; the lookup lower-cases them the way segmentation does.
  const std::map<std::string, std::vector<std::u16string>> ao_MustHave = {
    {"en", {u"Dr.", u"Mr.", u"Mrs.", u"e.g.", u"i.e.", u"etc.", u"Inc.", u"No.", u"Jan.", u"approx."}},
    {"de", {u"z.B.", u"bzw.", u"Nr.", u"Dr.", u"usw.", u"d.h.", u"ca.", u"vgl.", u"Str.", u"ggf."}},
    {"fr", {u"M.", u"Mme.", u"MM.", u"Mlle.", u"etc.", u"p.ex.", u"cf.", u"av.", u"janv.", u"Dr."}},
    {"es", {u"Sr.", u"Sra.", u"Dr.", u"etc.", u"p.ej.", u"pág.", u"núm.", u"Avda.", u"Ud.", u"S.A."}},
    {"it", {u"Sig.", u"Dott.", u"Prof.", u"ecc.", u"pag.", u"n.", u"S.p.A.", u"tel.", u"cfr.", u"Ing."}},
    {"nl", {u"dhr.", u"mevr.", u"bijv.", u"o.a.", u"d.w.z.", u"enz.", u"nr.", u"blz.", u"B.V.", u"t.a.v."}},
    {"pt", {u"Sr.", u"Sra.", u"Dr.", u"etc.", u"pág.", u"p.ex.", u"Av.", u"Ltda.", u"Exmo.", u"S.A."}},
    {"ru", {u"т.е.", u"т.д.", u"г.", u"гг.", u"см.", u"напр.", u"ул.", u"руб.", u"тыс.", u"др."}},
    {"ja", {u"Co.", u"Ltd.", u"Inc.", u"No.", u"e.g."}},
    {"zh", {u"Co.", u"Ltd.", u"Inc.", u"No.", u"e.g."}},
  };
  for (const auto& [o_Language, ao_Words] : ao_MustHave)
  {
    CT_CompList o_List;
    sv_Fill(&o_List, so_ReadWordList(o_Language, "abbreviations"));
    for (const std::u16string& o_Word : ao_Words)
    {
      CT_UString o_Lower(o_Word);
      CT_CharMappings::sv_ToLower(&o_Lower);
      EXPECT_TRUE(o_List.b_Search(o_Lower.qcuz_GetString())) << o_Language << " '" << so_Utf8(o_Word) << "'";
    }
  }
}

// Segmentation asks about the letters of the word after an ordinal number
// as written ("am 3. Mai"); the frequent words are asked lower-cased, German
// courtesy forms as written.
TEST_F(LinguaData, ListsHoldTheWordsTheirCallersAskFor)
{
  struct st_Case
  {
    const char* qccz_Language;
    const char* qccz_Kind;
    std::vector<std::u16string> ao_Words;
  };
  const st_Case ao_Cases[] = {
    {"de", "ordinal-followers", {u"Mai", u"Januar", u"März", u"Jahrhundert", u"Auflage", u"Klasse"}},
    {"en", "ordinal-followers", {u"May", u"January"}},
    {"ru", "ordinal-followers", {u"мая", u"января"}},
    {"en", "frequent", {u"the", u"and", u"of", u"would"}},
    {"de", "frequent", {u"der", u"und", u"nicht", u"Sie", u"Ihnen"}},
    {"fr", "frequent", {u"le", u"et", u"pas", u"une"}},
    {"ru", "frequent", {u"и", u"не", u"что"}},
    {"ja", "frequent", {u"の", u"です"}},
    {"zh", "frequent", {u"的", u"這個", u"这个"}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    const std::vector<std::u16string> ao_Entries = so_ReadWordList(o_Case.qccz_Language, o_Case.qccz_Kind);
    const std::set<std::u16string> ao_Set(ao_Entries.begin(), ao_Entries.end());
    for (const std::u16string& o_Word : o_Case.ao_Words)
      EXPECT_TRUE(ao_Set.count(o_Word)) << o_Case.qccz_Language << " " << o_Case.qccz_Kind << " '" << so_Utf8(o_Word)
                                        << "'";
  }
  for (const st_Language& o_Language : sao_Languages)
  {
    if (!o_Language.b_OrdinalFollowers)
      continue;
    for (const std::u16string& o_Entry : so_ReadWordList(o_Language.qccz_Code, "ordinal-followers"))
      for (const char16_t u : o_Entry)
        EXPECT_TRUE(CT_CharProperties::sb_IsAlpha(u)) << o_Language.qccz_Code << " '" << so_Utf8(o_Entry) << "'";
  }
}

TEST_F(LinguaData, StemmingRulesParse)
{
  for (const st_Language& o_Language : sao_Languages)
  {
    if (!o_Language.b_Inflects)
    {
      EXPECT_FALSE(so_ReadBytes(so_Path(o_Language.qccz_Code, "stemming"))) << o_Language.qccz_Code;
      continue;
    }
    const std::unique_ptr<CT_StemmingRuleSet> po_Set = spo_ReadRules(o_Language.qccz_Code);
    EXPECT_GT(po_Set->n_GetCount(), 10u) << o_Language.qccz_Code;
    EXPECT_EQ(po_Set->pcco_GetRule(1)->eo_GetType(), CT_StemmingRule::es_ToLower) << o_Language.qccz_Code;
  }
}

// Each row: the forms that must meet in one stem, and that stem.
TEST_F(LinguaData, StemmingConflatesInflectedForms)
{
  struct st_Group
  {
    const char* qccz_Language;
    std::u16string o_Stem;
    std::vector<std::u16string> ao_Words;
  };
  const st_Group ao_Groups[] = {
    {"en", u"connect", {u"connect", u"connected", u"connecting", u"connection", u"connections", u"Connects"}},
    {"en", u"mak", {u"make", u"makes", u"making", u"made"}},
    {"en", u"run", {u"run", u"runs", u"running", u"ran"}},
    {"en", u"study", {u"study", u"studies", u"studied", u"studying"}},
    {"en", u"happy", {u"happy", u"happily", u"happiness"}},
    {"en", u"cre", {u"create", u"created", u"creation", u"creative", u"creator"}},
    {"en", u"comput", {u"computer", u"computers", u"compute", u"computing", u"computation"}},
    {"en", u"control", {u"control", u"controlled", u"controlling"}},
    {"en", u"use", {u"use", u"used", u"uses"}},
    {"en", u"class", {u"class", u"classes"}},
    {"en", u"writ", {u"write", u"writes", u"writing", u"wrote", u"written"}},
    {"en", u"bring", {u"bring", u"brings", u"bringing", u"brought"}},
    {"de", u"hau", {u"Haus", u"Hauses", u"Häuser", u"Häusern"}},
    {"de", u"kind", {u"Kind", u"Kindes", u"Kinder", u"Kindern"}},
    {"de", u"mach", {u"machen", u"mache", u"gemacht", u"gemachte"}},
    {"de", u"lehr", {u"Lehrer", u"Lehrern", u"Lehrers", u"Lehrerin", u"Lehrerinnen"}},
    {"de", u"mog", {u"möglich", u"mögliche", u"möglichen", u"Möglichkeit", u"Möglichkeiten"}},
    {"de", u"wohn", {u"wohnen", u"Wohnung", u"Wohnungen"}},
    {"de", u"stras", {u"Straße", u"Straßen", u"Strasse"}},
    {"de", u"inform", {u"Information", u"Informationen", u"informieren"}},
    {"de", u"frag", {u"Frage", u"Fragen", u"fragen", u"gefragt"}},
    {"de", u"geh", {u"gehen", u"ging", u"gingen", u"gegangen"}},
    {"fr",
     u"chant",
     {u"chanteuses", u"chanteuse", u"chanteur", u"chanteurs", u"chanter", u"chanté", u"chantons", u"chantait"}},
    {"fr", u"journal", {u"journal", u"journaux"}},
    {"fr", u"act", {u"actif", u"active", u"actives", u"activité"}},
    {"fr", u"polit", {u"politique", u"politiques"}},
    {"fr", u"inform", {u"information", u"informations", u"informer"}},
    {"fr", u"rapid", {u"rapide", u"rapides", u"rapidement"}},
    {"fr", u"homm", {u"homme", u"hommes", u"l'homme", u"l’homme"}},
    {"fr", u"fin", {u"finir", u"fini", u"finie", u"finissons"}},
    {"es",
     u"habl",
     {u"hablar", u"hablo", u"hablas", u"habla", u"hablamos", u"hablan", u"hablaba", u"hablando", u"hablado",
      u"hablaron"}},
    {"es", u"nuev", {u"nuevo", u"nueva", u"nuevos", u"nuevas"}},
    {"es", u"can", {u"canción", u"canciones"}},
    {"es", u"luz", {u"luz", u"luces"}},
    {"es", u"inform", {u"información", u"informar"}},
    {"es", u"rap", {u"rápido", u"rápida", u"rápidamente"}},
    {"it", u"libr", {u"libro", u"libri"}},
    {"it", u"parl", {u"parlare", u"parliamo", u"parlato", u"parlando"}},
    {"it", u"nazion", {u"nazione", u"nazioni"}},
    {"it", u"rapid", {u"rapido", u"rapida", u"rapidamente"}},
    {"it", u"att", {u"attivo", u"attività"}},
    {"nl", u"boek", {u"boek", u"boeken"}},
    {"nl", u"mak", {u"maken", u"maak", u"gemaakt"}},
    {"nl", u"huis", {u"huis", u"huizen", u"huisje", u"huisjes"}},
    {"nl", u"kind", {u"kind", u"kinderen"}},
    {"nl", u"grot", {u"groot", u"groter", u"grootste"}},
    {"nl", u"moge", {u"mogelijk", u"mogelijkheid", u"mogelijkheden"}},
    {"nl", u"tafel", {u"tafel", u"tafels"}},
    {"pt", u"fal", {u"falar", u"falamos", u"falou", u"falando", u"falado"}},
    {"pt", u"nacao", {u"nação", u"nações"}},
    {"pt", u"inform", {u"informação", u"informações", u"informar"}},
    {"pt", u"animal", {u"animal", u"animais"}},
    {"pt", u"papel", {u"papel", u"papéis"}},
    {"pt", u"hom", {u"homem", u"homens"}},
    {"pt", u"nov", {u"novo", u"nova", u"novos", u"novas"}},
    {"ru", u"книг", {u"книга", u"книги", u"книгу", u"книгой", u"книгах"}},
    {"ru", u"нов", {u"новый", u"новая", u"новое", u"новые", u"новых", u"новыми"}},
    {"ru", u"чита", {u"читать", u"читаю", u"читает", u"читают"}},
    {"ru", u"дом", {u"дом", u"дома", u"домов"}},
    {"ru", u"сложн", {u"сложный", u"сложность", u"сложности"}},
    {"ru", u"решен", {u"решение", u"решения"}},
    {"ru", u"елк", {u"ёлка", u"елка", u"Ёлки"}},
    {"en", u"locale", {u"locale", u"locales"}},
    {"en", u"locat", {u"location", u"locations", u"located"}},
    {"en", u"operator", {u"operator", u"operators"}},
    {"de", u"aender", {u"Änderung", u"Änderungen", u"geändert"}},
    {"es", u"estar", {u"está", u"estar", u"estoy"}},
    {"es", u"estad", {u"estado", u"estados"}},
    {"fr", u"commit", {u"commit", u"commits"}},
  };
  std::map<std::string, std::unique_ptr<CT_StemmingRuleSet>> ao_Sets;
  for (const st_Group& o_Group : ao_Groups)
  {
    std::unique_ptr<CT_StemmingRuleSet>& po_Set = ao_Sets[o_Group.qccz_Language];
    if (!po_Set)
      po_Set = spo_ReadRules(o_Group.qccz_Language);
    for (const std::u16string& o_Word : o_Group.ao_Words)
      EXPECT_EQ(so_Utf8(so_Stem(*po_Set, o_Word)), so_Utf8(o_Group.o_Stem))
        << o_Group.qccz_Language << " '" << so_Utf8(o_Word) << "'";
  }
}

// The rule set passes the stemmer over rules that cannot apply to a word as
// it stands: every rule it passes over must fail on the word and go on to
// the next. Checked for each language's rules on its frequent words, with
// every suffix of the set added and in upper case, from every position.
TEST_F(LinguaData, StemmingPassesOverOnlyRulesThatFail)
{
  for (const st_Language& o_Language : sao_Languages)
  {
    if (!o_Language.b_Inflects)
      continue;
    const std::unique_ptr<CT_StemmingRuleSet> po_Set = spo_ReadRules(o_Language.qccz_Code);
    const unsigned n_Count = po_Set->n_GetCount();
    std::vector<std::u16string> ao_Endings{u""};
    for (unsigned n = 1; n <= n_Count; ++n)
      if (po_Set->pcco_GetRule(n)->eo_GetType() == CT_StemmingRule::es_Suffix)
        ao_Endings.emplace_back(po_Set->pcco_GetRule(n)->qcuz_GetAffix());
    std::vector<std::u16string> ao_Words;
    for (const std::u16string& o_Word : so_ReadWordList(o_Language.qccz_Code, "frequent"))
      for (const std::u16string& o_Ending : ao_Endings)
      {
        ao_Words.push_back(o_Word + o_Ending);
        std::u16string o_Upper = ao_Words.back();
        CT_CharMappings::sv_ToUpper(o_Upper.data(), o_Upper.size());
        ao_Words.push_back(o_Upper);
      }
    // an_Applies[n]: the rules from n on that may apply (not a suffix or
    // form rule failing on the word and going on to the next).
    std::vector<unsigned> an_Applies(n_Count + 2);
    for (const std::u16string& o_Word : ao_Words)
    {
      for (unsigned n = n_Count; n >= 1; --n)
      {
        const CT_StemmingRule* pcco_Rule = po_Set->pcco_GetRule(n);
        const std::u16string_view o_Affix(pcco_Rule->qcuz_GetAffix());
        const bool b_Fails = pcco_Rule->eo_GetFailContinuation() == CT_StemmingRule::es_Continue && !o_Affix.empty() &&
                             ((pcco_Rule->eo_GetType() == CT_StemmingRule::es_Suffix && !o_Word.ends_with(o_Affix)) ||
                              (pcco_Rule->eo_GetType() == CT_StemmingRule::es_Form && o_Word != o_Affix));
        an_Applies[n] = an_Applies[n + 1] + (b_Fails ? 0 : 1);
      }
      for (unsigned n = 1; n <= n_Count + 1; ++n)
      {
        const unsigned n_Next = po_Set->n_NextCandidate(n, o_Word);
        ASSERT_TRUE(n_Next >= n && n_Next <= n_Count + 1) << o_Language.qccz_Code << " " << so_Utf8(o_Word);
        ASSERT_EQ(an_Applies[n], an_Applies[n_Next])
          << o_Language.qccz_Code << " '" << so_Utf8(o_Word) << "' passes over a rule from " << n << " to " << n_Next;
      }
    }
  }
}

// Frequent words of software text that look alike keep stems of their own:
// equal stems would make their fuzzy features equal.
// The English base vocabulary: the list conventions, lower-case letters
// only, sorted.
TEST_F(LinguaData, EnglishBaseVocabularyIsLowerCaseWords)
{
  const std::vector<std::u16string> ao_Words = so_ReadWordList("en", "base-vocabulary");
  EXPECT_GT(ao_Words.size(), 60000u);
  EXPECT_TRUE(std::is_sorted(ao_Words.begin(), ao_Words.end()));
  for (const std::u16string& o_Word : ao_Words)
    for (const char16_t u : o_Word)
      ASSERT_TRUE(CT_CharProperties::sb_IsLower(u)) << so_Utf8(o_Word);
}

TEST_F(LinguaData, StemmingKeepsFrequentLookAlikesApart)
{
  struct st_Group
  {
    const char* qccz_Language;
    std::vector<std::u16string> ao_Words;  // each with a stem of its own
  };
  const st_Group ao_Groups[] = {
    {"en", {u"local", u"locale", u"location"}},
    {"en", {u"operator", u"operation"}},
    {"de", {u"Änderungen", u"anderen"}},
    {"es", {u"está", u"este", u"estado"}},
    {"fr", {u"comme", u"commit"}},
  };
  for (const st_Group& o_Group : ao_Groups)
  {
    const std::unique_ptr<CT_StemmingRuleSet> po_Set = spo_ReadRules(o_Group.qccz_Language);
    std::set<std::u16string> ao_Stems;
    for (const std::u16string& o_Word : o_Group.ao_Words)
      EXPECT_TRUE(ao_Stems.insert(so_Stem(*po_Set, o_Word)).second)
        << o_Group.qccz_Language << " '" << so_Utf8(o_Word) << "' stems as another word of its group";
  }
}

// Word comparison removes a listed prefix from the stem of a word; the
// prefixes are therefore written as the rules leave stems (lower case, and
// without accents where the rules strip them), and a prefixed word loses
// exactly its prefix against the stem of the plain word.
TEST_F(LinguaData, PrefixesMatchTheStemsTheyAreCutFrom)
{
  for (const st_Language& o_Language : sao_Languages)
  {
    if (!o_Language.b_Inflects)
      continue;
    const std::unique_ptr<CT_StemmingRuleSet> po_Set = spo_ReadRules(o_Language.qccz_Code);
    const bool b_Strips = sb_StripsDiacritics(*po_Set);
    for (const std::u16string& o_Prefix : so_ReadWordList(o_Language.qccz_Code, "prefixes"))
      for (const char16_t u : o_Prefix)
      {
        const std::string o_Where = std::string(o_Language.qccz_Code) + " '" + so_Utf8(o_Prefix) + "'";
        EXPECT_TRUE(CT_CharProperties::sb_IsAlpha(u)) << o_Where;
        EXPECT_EQ(CT_CharMappings::su_ToLower(u), u) << o_Where;
        if (b_Strips)
        {
          EXPECT_EQ(CT_CharMappings::su_ToBase(u), u) << o_Where;
        }
      }
  }

  const std::pair<const char*, std::pair<std::u16string, std::u16string>> ao_Pairs[] = {
    {"en", {u"disconnected", u"connected"}},  {"en", {u"rewrite", u"write"}},    {"de", {u"verkaufen", u"kaufen"}},
    {"de", {u"Unglück", u"Glück"}},           {"de", {u"ausgehen", u"gehen"}},   {"fr", {u"défaire", u"faire"}},
    {"fr", {u"reconstruire", u"construire"}}, {"es", {u"deshacer", u"hacer"}},   {"es", {u"reconstruir", u"construir"}},
    {"pt", {u"desfazer", u"fazer"}},          {"nl", {u"verkopen", u"kopen"}},   {"nl", {u"ontdekken", u"dekken"}},
    {"ru", {u"переписать", u"писать"}},       {"ru", {u"прочитать", u"читать"}},
  };
  for (const auto& [qccz_Language, o_Pair] : ao_Pairs)
  {
    const std::unique_ptr<CT_StemmingRuleSet> po_Set = spo_ReadRules(qccz_Language);
    CT_CompList o_Prefixes;
    sv_Fill(&o_Prefixes, so_ReadWordList(qccz_Language, "prefixes"));
    const std::u16string o_Prefixed = so_Stem(*po_Set, o_Pair.first);
    unsigned n_Matched = 0;
    o_Prefixes.b_Search(o_Prefixed.c_str(), &n_Matched);
    ASSERT_TRUE(n_Matched > 0 && n_Matched < o_Prefixed.size()) << qccz_Language << " " << so_Utf8(o_Prefixed);
    EXPECT_EQ(so_Utf8(o_Prefixed.substr(n_Matched)), so_Utf8(so_Stem(*po_Set, o_Pair.second))) << qccz_Language;
  }
}

// The alphabet of a code page is the union of the alphabets of its
// languages: a character becomes one symbol whichever language lists it,
// both cases of a letter become the same symbol (word tokens keep their
// case), every character has a byte in the page, and a table holds at most
// 255 symbols.
TEST_F(LinguaData, AlphabetsMergeIntoOneTablePerCodePage)
{
  std::map<uint32_t, std::map<char16_t, char16_t>> ao_Tables;  // page -> character -> symbol
  for (const st_Language& o_Language : sao_Languages)
  {
    const std::string o_Path = so_Path(o_Language.qccz_Code, "alphabet");
    const std::optional<std::string> o_Bytes = so_ReadBytes(o_Path);
    if (o_Language.n_CodePage == 0)
    {
      EXPECT_FALSE(o_Bytes) << o_Path;
      continue;
    }
    ASSERT_TRUE(o_Bytes) << o_Path;
    const std::optional<std::u16string> o_Text = so_DecodeUtf8(*o_Bytes);
    ASSERT_TRUE(o_Text) << o_Path;
    std::map<char16_t, char16_t> ao_Own;
    for (const std::u16string& o_Line : so_Lines(*o_Text))
    {
      if (o_Line.starts_with(u'#'))
        continue;
      ASSERT_FALSE(o_Line.empty()) << o_Path;
      const std::string o_Where = o_Path + " '" + so_Utf8(o_Line) + "'";
      std::string o_Page;
      bool b_Default = false;
      ASSERT_TRUE(CT_CodePage::sb_FromUnicode(o_Language.n_CodePage, o_Line.data(), o_Line.size(), o_Page, &b_Default));
      EXPECT_FALSE(b_Default) << o_Where << " has a character outside code page " << o_Language.n_CodePage;
      EXPECT_EQ(o_Page.size(), o_Line.size()) << o_Where;
      for (const char16_t u : o_Line)
      {
        EXPECT_TRUE(ao_Own.emplace(u, o_Line[0]).second) << o_Where << " lists a character twice";
        const auto [it, b_New] = ao_Tables[o_Language.n_CodePage].emplace(u, o_Line[0]);
        EXPECT_EQ(it->second, o_Line[0]) << o_Where << " disagrees with another language of the page";
      }
    }
    for (const auto& [u, u_Symbol] : ao_Own)
    {
      const auto it = ao_Own.find(CT_CharMappings::su_ToLower(u));
      EXPECT_TRUE(it != ao_Own.end() && it->second == u_Symbol) << o_Path << " " << so_Utf8(std::u16string(1, u));
    }
    for (char16_t u = u'a'; u <= u'z'; ++u)
      EXPECT_TRUE(ao_Own.count(u)) << o_Path << " lacks " << static_cast<char>(u);
    for (char16_t u = u'0'; u <= u'9'; ++u)
      EXPECT_TRUE(ao_Own.count(u)) << o_Path << " lacks " << static_cast<char>(u);
  }
  for (const auto& [n_Page, ao_Table] : ao_Tables)
  {
    std::set<char16_t> ao_Symbols;
    for (const auto& [u, u_Symbol] : ao_Table)
      ao_Symbols.insert(u_Symbol);
    EXPECT_LE(ao_Symbols.size(), 255u) << n_Page;
  }
}
