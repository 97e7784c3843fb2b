// The batch tool Trademark check on small RTF documents, against the
// analysis fixture's TM (English source) and the glossary stand-ins: index
// 1 holds the trademarks (an entry with a target has an approved wording),
// index 2 the approved words.
#include "DocumentToolSupport.h"

#include "GUI/Batch/TrademarkCheck.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdlib>
#include <regex>

namespace
{
using K = CT_LV_TrademarkCheckCounter;

// "Acme" and "Zorbly Max" are trademarks with owners; "Windows" has an
// approved wording; "Glimmex" may not be read; "Qwertronic" is an approved
// word.
constexpr const char* sqccz_Glossary = "1\tAcme\t\t1\t1\t\tA\tArial\tDefinition\ta maker\tA\tArial\tOWNER\tAcme Corp.\n"
                                       "1\tWindows\tWindows operating system\t1\t1\t\n"
                                       "1\tZorbly Max\t\t1\t1\t\tA\tArial\tOwner\tZorbly Inc.\n"
                                       "1\tGlimmex\t\t1\t0\t\n"
                                       "2\tQwertronic\t\t1\t1\t\n";

constexpr const char* sqccz_Trademarks = "Hello, the Acme printer runs Windows and Zorbly Max.";

class TrademarkCheck : public DocumentToolFixture
{
protected:
  std::unique_ptr<CT_LV_TrademarkCheck> po_Job(CT_GlossariaInterface* pco_Link, bool b_FileLists = true,
                                               bool b_JobLists = true)
  {
    auto po = std::make_unique<CT_LV_TrademarkCheck>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, pco_Link);
    po->v_SetOptions(1, 2, b_FileLists, b_JobLists);
    return po;
  }
  // Checks the documents with the glossary; the job for its counts.
  std::unique_ptr<CT_LV_TrademarkCheck> po_Run(const std::vector<std::string>& ao_Documents)
  {
    auto po = po_Job(pco_Link());
    sv_Run(po.get(), ao_Documents, o_Path("run.log"), "TrademarkChecker");
    EXPECT_EQ(sn_PendingError(), 0u) << so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
    return po;
  }
  CT_GlossariaInterface* pco_Link()
  {
    if (m_pco_Link == nullptr)
      pco_Terminology(sqccz_Glossary);
    return m_pco_Link;
  }
  // The lines of a list file.
  static std::vector<std::string> sao_Lines(const std::string& o_File)
  {
    std::vector<std::string> ao;
    const std::string o = so_ReadFile(o_File);
    for (size_t n = 0, n_End; (n_End = o.find("\r\n", n)) != std::string::npos; n = n_End + 2)
      ao.push_back(o.substr(n, n_End - n));
    return ao;
  }
  // The first field of every line after the header.
  static std::vector<std::string> sao_Words(const std::string& o_File)
  {
    std::vector<std::string> ao;
    for (const std::string& o : sao_Lines(o_File))
      ao.push_back(o.substr(0, o.find('\t')));
    if (!ao.empty())
      ao.erase(ao.begin());
    return ao;
  }
  // The texts of the body that the style with that number marks: each
  // mark is a group "{\csN\... text" up to the line's end.
  static std::vector<std::string> sao_Marked(const std::string& o_Body, const std::string& o_Style)
  {
    std::vector<std::string> ao;
    const std::string o_Open = "{\\" + o_Style + "\\";
    for (size_t n = 0; (n = o_Body.find(o_Open, n)) != std::string::npos; ++n)
    {
      const size_t n_Text = o_Body.find(' ', n) + 1;
      ao.push_back(o_Body.substr(n_Text, o_Body.find('\r', n_Text) - n_Text));
    }
    return ao;
  }
  // The texts LibreOffice's flat text shows in the character style.
  static std::vector<std::string> sao_Styled(const std::string& o_Flat, const std::string& o_Style)
  {
    static const std::regex so_Span("^(<text:span[^>]*>)?([^<]*)<");
    std::vector<std::string> ao;
    const std::string o_Open = "text:style-name=\"" + o_Style + "\">";
    for (size_t n = 0; (n = o_Flat.find(o_Open, n)) != std::string::npos; ++n)
    {
      std::smatch o_Match;
      const std::string o_Rest = o_Flat.substr(n + o_Open.size(), 200);
      if (std::regex_search(o_Rest, o_Match, so_Span))
        ao.push_back(o_Match[2]);
    }
    return ao;
  }
  // "csN" of the document's style with the name.
  static std::string so_Style(const std::string& o_Document, const std::string& o_Name)
  {
    const size_t n_Name = o_Document.find(" " + o_Name + ";}");
    const size_t n_Open = o_Document.rfind("{\\cs", n_Name);
    if (n_Name == std::string::npos || n_Open == std::string::npos)
      return "none";
    return o_Document.substr(n_Open + 2, o_Document.find_first_of(" \\", n_Open + 2) - n_Open - 2);
  }
  static uint32_t sn_Count(const CT_LV_TrademarkCheck* pcco, K::et_Kind eo)
  {
    return pcco->pcco_GetTrademarkCounter()->m_an_Job[eo];
  }
};

TEST_F(TrademarkCheck, TenDocumentsListEachWordOnceAndMarkIt)
{
  std::vector<std::string> ao_Documents;
  ao_Documents.push_back(o_WriteDocument(
    so_Document({sqccz_Trademarks, "LASER units from McDonald hold 300 Qwertronic parts since 12/05/2020, said X.",
                 "Glimmex biologies were fixturing Acme."}),
    "doc0.rtf"));
  for (unsigned n = 1; n < 10; ++n)
    ao_Documents.push_back(o_WriteDocument(so_Document({sqccz_Trademarks, "Document " + std::to_string(n) + " ends."}),
                                           "doc" + std::to_string(n) + ".rtf"));
  auto po = po_Run(ao_Documents);
  // Acme 11 times, Zorbly Max 10 times; McDonald and Glimmex.
  EXPECT_EQ(sn_Count(po.get(), K::es_Trademark), 21u);
  EXPECT_EQ(sn_Count(po.get(), K::es_Potential), 2u);

  // The run's lists hold every word once, the owner beside a trademark;
  // numbers, dates, one-letter words and ordinary words never.
  sv_ExpectGolden(so_ReadFile(o_Path("run.tm")), "trademark/golden-run.tm");
  sv_ExpectGolden(so_ReadFile(o_Path("run.ptl")), "trademark/golden-run.ptl");
  sv_ExpectGolden(so_ReadFile(o_Path("doc0.tm")), "trademark/golden-doc0.tm");
  sv_ExpectGolden(so_ReadFile(o_Path("doc0.ptl")), "trademark/golden-doc0.ptl");
  sv_ExpectGolden(o_Masked(o_Path("run.log")), "trademark/golden.log");
  sv_ExpectGolden(o_Masked(o_Path("run.csv")), "trademark/golden.csv");
  EXPECT_EQ(sao_Words(o_Path("run.tm")), (std::vector<std::string>{"Acme", "Zorbly Max"}));
  EXPECT_EQ(sao_Words(o_Path("run.ptl")), (std::vector<std::string>{"McDonald", "Glimmex"}));
  for (unsigned n = 1; n < 10; ++n)
  {
    const std::string o_Name = "doc" + std::to_string(n);
    EXPECT_EQ(sao_Words(o_Path(o_Name + ".tm")), (std::vector<std::string>{"Acme", "Zorbly Max"})) << n;
    EXPECT_EQ(sao_Words(o_Path(o_Name + ".ptl")), std::vector<std::string>{}) << n;
  }

  // The marks: the two styles on exactly those words, every document
  // read again whole.
  const std::string o_Document = so_ReadFile(ao_Documents[0]);
  const std::string o_Trademark = so_Style(o_Document, "quelixTrademark");
  const std::string o_Potential = so_Style(o_Document, "quelixPotential");
  EXPECT_NE(o_Document.find("{\\" + o_Trademark + " \\b\\cf5 quelixTrademark;}"), std::string::npos) << o_Document;
  EXPECT_NE(o_Document.find("{\\" + o_Potential + " \\cf2 quelixPotential;}"), std::string::npos) << o_Document;
  const std::string o_Body = this->o_Body(ao_Documents[0]);
  EXPECT_EQ(sao_Marked(o_Body, o_Trademark), (std::vector<std::string>{"Acme", "Zorbly Max", "Acme"})) << o_Body;
  EXPECT_EQ(sao_Marked(o_Body, o_Potential), (std::vector<std::string>{"McDonald", "Glimmex"})) << o_Body;
  EXPECT_EQ(o_Body.find("{0>"), std::string::npos) << "units left as plain text";
  for (const std::string& o : ao_Documents)
    EXPECT_EQ(n_ReadAgain(o), o == ao_Documents[0] ? 3u : 2u) << o;
  // The key indexes went with their lists.
  for (const char* qccz : {"run.ix1", "run.ix2", "run.ix1.jnl", "run.ix2.jnl"})
    EXPECT_FALSE(std::filesystem::exists(o_Path(qccz))) << qccz;
  EXPECT_EQ(ao_Temporaries(), std::vector<std::string>{});
}

TEST_F(TrademarkCheck, DocumentWithoutTrademarks)
{
  const std::string o_Document =
    o_WriteDocument(so_Document({"The printer is connected to the office network."}), "plain.rtf");
  const std::string o_Before = o_Body(o_Document);
  auto po = po_Run({o_Document});
  EXPECT_EQ(sn_Count(po.get(), K::es_Trademark), 0u);
  EXPECT_EQ(sn_Count(po.get(), K::es_Potential), 0u);
  EXPECT_EQ(sn_Count(po.get(), K::es_Total), 8u);
  // Headers only; the text unchanged but for the document's new styles.
  EXPECT_EQ(sao_Lines(o_Path("plain.tm")), std::vector<std::string>{"TM\tCONTEXT\tCHANGE\tOWNER"});
  EXPECT_EQ(sao_Lines(o_Path("plain.ptl")), std::vector<std::string>{"POTENTIAL\tCONTEXT\tCHANGE\tCATEGORY"});
  EXPECT_NE(o_Body(o_Document).find("The printer is connected to the office network."), std::string::npos);
  EXPECT_EQ(o_Body(o_Document).find("{\\cs"), std::string::npos) << o_Body(o_Document);
  EXPECT_EQ(n_ReadAgain(o_Document), 1u);
}

TEST_F(TrademarkCheck, OrdinaryWordsOfTheLanguage)
{
  const CT_LinguisticTools* pcco_Tools = pco_TM()->pcco_GetSourceTools();
  ASSERT_NE(pcco_Tools, nullptr);
  struct st_Case
  {
    const char16_t* qcuz_Word;
    bool b_Ordinary;
  } aso_Cases[] = {
    {u"printer", true},   {u"Hello", true},      // a capital at a sentence's start
    {u"LASER", true},                            // five capitals: lower-cased too
    {u"McDonald", false},                        // mixed: stays as it is
    {u"Frobnix", false},  {u"biologies", true},  // "-ies" for "-y"
    {u"fixturing", true},                        // "-ing" for "-e"
    {u"Biologies", true},                        // both rules
  };
  for (const st_Case& so : aso_Cases)
    EXPECT_EQ(CT_LV_TrademarkCheck::sb_IsOrdinaryWord(pcco_Tools, so.qcuz_Word), so.b_Ordinary)
      << so_Utf8(so.qcuz_Word);
  EXPECT_FALSE(CT_LV_TrademarkCheck::sb_IsOrdinaryWord(nullptr, u"printer"));
}

TEST_F(TrademarkCheck, SuffixRules)
{
  // Each rule of each ending with a word it serves (the form that is the
  // word's base is the one the vocabulary then holds).
  struct st_Case
  {
    const char16_t* qcuz_Word;
    std::vector<std::u16string> ao_Forms;
  } aso_Cases[] = {
    {u"cats", {u"cat"}},
    {u"boxes", {u"boxe", u"box"}},
    {u"ponies", {u"ponie", u"poni", u"pony"}},
    {u"baked", {u"bake", u"bak"}},
    {u"jumped", {u"jumpe", u"jump"}},
    {u"carried", {u"carrie", u"carri", u"carry"}},
    {u"stopped", {u"stoppe", u"stopp", u"stop"}},
    {u"bigger", {u"bigge", u"bigg", u"big"}},
    {u"nicest", {u"nice", u"nic"}},
    {u"fastest", {u"faste", u"fast"}},
    {u"biggest", {u"bigge", u"bigg", u"big"}},
    {u"walking", {u"walk", u"walke"}},
    {u"making", {u"mak", u"make"}},
    {u"dying", {u"dy", u"de"}},
    {u"seeing", {u"see", u"se"}},
    // No rule, or only some: too short, another ending, a single "e"
    // before "-ing", "-er" without a doubled consonant.
    {u"bus", {}},
    {u"printer", {u"printe", u"print"}},
    {u"garden", {}},
    {u"hoeing", {u"hoe"}},
  };
  for (const st_Case& so : aso_Cases)
    EXPECT_EQ(CT_LV_TrademarkCheck::sao_SuffixForms(so.qcuz_Word), so.ao_Forms) << so_Utf8(so.qcuz_Word);
}

TEST_F(TrademarkCheck, NoTerminologyEndsTheRunBeforeItStarts)
{
  const std::string o_Document = o_WriteDocument(so_Document({sqccz_Trademarks}), "doc.rtf");
  const std::string o_Before = so_ReadFile(o_Document);
  struct st_Case
  {
    bool b_Link;
    uint32_t n_Error;
  } aso_Cases[] = {
    {false, CT_GlossariaInterface::es_NotLoaded},  // no link at all
    {true, 29000u},                                // a link, but no terminology program answers: the DDE client's code
  };
  for (const st_Case& so : aso_Cases)
  {
    m_o_Terms.v_Stop();
    m_pco_Link = nullptr;
    CT_GlossariaInterface* pco = so.b_Link ? pco_Terminology(sqccz_Glossary, false) : nullptr;
    auto po = po_Job(pco);
    sv_Run(po.get(), {o_Document}, o_Path("run.log"), "TrademarkChecker");
    EXPECT_EQ(sn_PendingError(), so.n_Error);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    EXPECT_EQ(so_ReadFile(o_Document), o_Before);
    EXPECT_FALSE(std::filesystem::exists(o_Path("run.tm")));
  }
}

TEST_F(TrademarkCheck, ListsThatCannotBeMade)
{
  const std::string o_Document = o_WriteDocument(so_Document({sqccz_Trademarks}), "doc.rtf");
  const std::string o_Before = so_ReadFile(o_Document);
  {
    // The run's list: the run ends before the first document.
    std::filesystem::create_directory(o_Path("run.tm"));
    auto po = po_Job(pco_Link());
    sv_Run(po.get(), {o_Document}, o_Path("run.log"), "TrademarkChecker");
    EXPECT_NE(sn_PendingError(), 0u);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    EXPECT_EQ(so_ReadFile(o_Document), o_Before);
    EXPECT_FALSE(std::filesystem::exists(o_Path("run.ix1")));
    std::filesystem::remove(o_Path("run.tm"));
  }
  {
    // A document's list: that document is skipped, the next one checked.
    const std::string o_Other = o_WriteDocument(so_Document({sqccz_Trademarks}), "other.rtf");
    std::filesystem::create_directory(o_Path("doc.ptl"));
    auto po = po_Run({o_Document, o_Other});
    EXPECT_EQ(so_ReadFile(o_Document), o_Before);
    EXPECT_NE(so_ReadFile(o_Other), o_Before);
    EXPECT_NE(so_ReadFile(o_Path("run.log")).find("File skipped!"), std::string::npos);
    EXPECT_EQ(sao_Words(o_Path("other.tm")), (std::vector<std::string>{"Acme", "Zorbly Max"}));
    EXPECT_FALSE(std::filesystem::exists(o_Path("run.ix2")));
    EXPECT_EQ(n_ReadAgain(o_Other), 1u);
  }
}

TEST_F(TrademarkCheck, ReadOnlyDocumentOrTM)
{
  {
    // A document that may not be written is skipped and stays as it was.
    const std::string o_Document = o_WriteDocument(so_Document({sqccz_Trademarks}), "locked.rtf");
    const std::string o_Before = so_ReadFile(o_Document);
    std::filesystem::permissions(o_Document, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    po_Run({o_Document});
    EXPECT_EQ(so_ReadFile(o_Document), o_Before);
    EXPECT_NE(so_ReadFile(o_Path("run.log")).find("File skipped!"), std::string::npos);
  }
  {
    // The check only reads the TM: a read-only one serves it.
    const CT_UString o_NoPassword;
    pco_TM()->vv_Close();
    pco_TM()->v_Open(CT_TranslationMemory::si_LevelReadOnly, &o_NoPassword);
    ASSERT_EQ(sn_PendingError(), 0u);
    const std::string o_Document = o_WriteDocument(so_Document({sqccz_Trademarks}), "doc.rtf");
    auto po = po_Run({o_Document});
    EXPECT_EQ(sn_Count(po.get(), K::es_Trademark), 2u);
    EXPECT_EQ(n_ReadAgain(o_Document), 1u);
  }
}

TEST_F(TrademarkCheck, WithoutLogOnlyTheDocumentsLists)
{
  const std::string o_Document = o_WriteDocument(so_Document({sqccz_Trademarks}), "doc.rtf");
  auto po = po_Job(pco_Link());
  po->pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_Document));
  po->v_ProcessFiles("TrademarkChecker", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(sao_Words(o_Path("doc.tm")), (std::vector<std::string>{"Acme", "Zorbly Max"}));
  EXPECT_FALSE(std::filesystem::exists(o_Path("doc.ix2")));
  EXPECT_EQ(n_ReadAgain(o_Document), 1u);
}

TEST_F(TrademarkCheck, FootnoteBodiesAreChecked)
{
  const std::string o_Document = o_WriteDocument(
    so_Document({"The printer runs.{\\super\\chftn}{\\footnote \\pard\\plain {\\super\\chftn} Frobnix of Acme "
                 "makes it.}"}),
    "note.rtf");
  auto po = po_Run({o_Document});
  EXPECT_EQ(sn_Count(po.get(), K::es_Trademark), 1u);
  EXPECT_EQ(sn_Count(po.get(), K::es_Potential), 1u);
  EXPECT_EQ(sao_Lines(o_Path("note.tm")).at(1), "Acme\tFrobnix of Acme makes it.\t\tAcme Corp.");
  const std::string o_Body = this->o_Body(o_Document);
  const size_t n_Note = o_Body.find("{\\footnote");
  ASSERT_NE(n_Note, std::string::npos) << o_Body;
  // The mark stays superscript: the note is written inside its group.
  EXPECT_NE(o_Body.find("{\\super \\chftn{\\footnote"), std::string::npos) << o_Body;
  EXPECT_NE(o_Body.find("\\b\\cf5 Acme", n_Note), std::string::npos) << o_Body;
  EXPECT_NE(o_Body.find("\\cf2 Frobnix", n_Note), std::string::npos) << o_Body;
  EXPECT_EQ(n_ReadAgain(o_Document), 2u);
}

TEST_F(TrademarkCheck, LibreOfficeShowsTheStyles)
{
  const std::string o_Document = o_WriteDocument(so_Document({sqccz_Trademarks, "Frobnix is new."}), "marked.rtf");
  po_Run({o_Document});
  EXPECT_EQ(n_ReadAgain(o_Document), 2u);
  if (std::system("command -v soffice > /dev/null") != 0)
    GTEST_SKIP() << "LibreOffice is not installed: its reading was not tried";
  const std::string o_Profile = (m_o_Folder / "profile").string();
  const std::string o_Command = "cd '" + m_o_Folder.string() + "' && soffice -env:UserInstallation=file://" +
                                o_Profile + " --headless --convert-to fodt marked.rtf > /dev/null 2>&1";
  ASSERT_EQ(std::system(o_Command.c_str()), 0);
  const std::string o_Flat = so_ReadFile(o_Path("marked.fodt"));
  // The character styles by name, bold magenta and blue, on exactly the
  // marked words.
  const std::regex so_Trademark("style:name=\"quelixTrademark\" style:family=\"text\">\\s*"
                                "<style:text-properties fo:color=\"#ff00ff\"[^>]*fo:font-weight=\"bold\"");
  const std::regex so_Potential("style:name=\"quelixPotential\" style:family=\"text\">\\s*"
                                "<style:text-properties fo:color=\"#0000ff\"");
  EXPECT_TRUE(std::regex_search(o_Flat, so_Trademark)) << o_Flat;
  EXPECT_TRUE(std::regex_search(o_Flat, so_Potential));
  EXPECT_EQ(sao_Styled(o_Flat, "quelixTrademark"), (std::vector<std::string>{"Acme", "Zorbly Max"}));
  EXPECT_EQ(sao_Styled(o_Flat, "quelixPotential"), (std::vector<std::string>{"Frobnix"}));
}
}  // namespace
