// The batch tool Clean up on documents Translate made from LibreOffice
// documents and small RTF texts, against the analysis fixture's TM.
#include "DocumentToolSupport.h"

#include "GUI/Batch/FileCleanup.h"
#include "GUI/Batch/FileTranslate.h"

#include <csignal>
#include <cstdlib>
#include <utility>

#include <sys/resource.h>

namespace
{
using C = st_LV_Counts;

constexpr const char* sqccz_Printer = "The printer is connected to the office network.";
constexpr const char* sqccz_Scanner = "Turn off the scanner before you move it.";
constexpr const char* sqccz_PrinterDE = "Der Drucker ist mit dem B\\'fcronetz verbunden.";
constexpr const char* sqccz_ChangedDE = "Der Drucker h\\'e4ngt am B\\'fcronetz.";

class Cleanup : public DocumentToolFixture
{
protected:
  // Translates the document in place (segment unknown: every sentence gets
  // a translation).
  void v_Translate(const std::string& o_Document, bool b_Unknown = false, unsigned n_Minimum = 100)
  {
    CT_LV_FileTranslate o_Job(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, nullptr);
    o_Job.v_SetOptions(0, 0, n_Minimum, b_Unknown);
    sv_Run(&o_Job, {o_Document}, o_Path("translate.log"), "Translate");
    ASSERT_EQ(sn_PendingError(), 0u);
  }
  std::unique_ptr<CT_LV_FileCleanup> po_Run(const std::vector<std::string>& ao_Documents, unsigned n_Update)
  {
    auto po = std::make_unique<CT_LV_FileCleanup>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set);
    po->v_SetOptions(n_Update);
    sv_Run(po.get(), ao_Documents, o_Path("run.log"), "Clean Up");
    EXPECT_EQ(sn_PendingError(), 0u) << so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
    return po;
  }
  // A translated document whose printer sentence has a changed target.
  std::string o_ChangedDocument(const std::string& o_Name)
  {
    const std::string o = o_WriteDocument(so_Document({sqccz_Printer, sqccz_Scanner}), o_Name);
    v_Translate(o);
    std::string o_Text = so_ReadFile(o);
    o_Text.replace(o_Text.find(sqccz_PrinterDE), std::string(sqccz_PrinterDE).size(), sqccz_ChangedDE);
    sv_WriteFile(o, o_Text);
    return o;
  }
  static unsigned sn_Segments(const st_LV_Counts& rso) { return rso.an_Counts[C::es_Segments]; }
  // The German of the printer sentence a fresh translation gets now.
  std::string o_TMTranslation()
  {
    const std::string o = o_WriteDocument(so_Document({sqccz_Printer}), "probe.rtf");
    v_Translate(o);
    return o_Body(o);
  }
};

TEST_F(Cleanup, TranslatedLibreOfficeDocumentKeepsTheTargetsOnly)
{
  const std::string o_Document = o_CopyDocument("analyse/golden-a.rtf", "a.rtf");
  v_Translate(o_Document);
  auto po = po_Run({o_Document}, CT_LV_FileCleanup::es_UpdateNone);
  const CT_LV_CleanupCounter* pcco = po->pcco_GetCleanupCounter();
  EXPECT_EQ(sn_Segments(pcco->m_o_JobCleaned), 2u);
  EXPECT_EQ(sn_Segments(pcco->m_o_JobUpdated), 0u);
  sv_ExpectGolden(o_Masked(o_Path("run.log")), "cleanup/golden.log");
  sv_ExpectGolden(o_Masked(o_Path("run.csv")), "cleanup/golden.csv");
  const std::string o_Body = this->o_Body(o_Document);
  EXPECT_EQ(o_Body.find("\\{0>"), std::string::npos) << o_Body;
  EXPECT_EQ(o_Body.find("\\v"), std::string::npos) << o_Body;
  EXPECT_EQ(o_Body.find(sqccz_Printer), std::string::npos) << o_Body;
  EXPECT_NE(o_Body.find(sqccz_PrinterDE), std::string::npos) << o_Body;
  EXPECT_EQ(n_ReadAgain(o_Document), 4u);

  // The other readers: LibreOffice's plain text of the result holds the
  // targets and the untranslated sentences, and unrtf reads it.
  if (std::system("command -v soffice > /dev/null && command -v unrtf > /dev/null") != 0)
    GTEST_SKIP() << "LibreOffice or unrtf is not installed: the outside readers were not tried";
  const std::string o_Profile = o_Path("lo-profile");
  const std::string o_Command = "cd '" + m_o_Folder.string() + "' && soffice -env:UserInstallation=file://" +
                                o_Profile + " --headless --convert-to txt:Text --outdir out a.rtf > /dev/null 2>&1";
  ASSERT_EQ(std::system(o_Command.c_str()), 0);
  sv_ExpectGolden(so_ReadFile(o_Path("out/a.txt")), "cleanup/golden-a.txt");
  EXPECT_EQ(std::system(("unrtf --text '" + o_Document + "' > /dev/null 2>&1").c_str()), 0);
}

TEST_F(Cleanup, ReadOnlyTMCountsAnExactHitAndSkipsADocumentWithoutOne)
{
  const std::string o_Changed = o_ChangedDocument("changed.rtf");
  // A sentence the TM does not know, translated by a copy of its source.
  const std::string o_Unknown = o_WriteDocument(so_Document({"Nobody knows this sentence at all."}), "unknown.rtf");
  v_Translate(o_Unknown, true);
  const std::string o_UnknownBefore = so_ReadFile(o_Unknown);
  pco_TM()->vv_Close();
  const CT_UString o_NoPassword;
  pco_TM()->v_Open(CT_TranslationMemory::si_LevelReadOnly, &o_NoPassword);
  ASSERT_EQ(sn_PendingError(), 0u);
  const unsigned n_TUs = pco_TM()->n_GetTUCount();

  auto po = po_Run({o_Changed, o_Unknown}, CT_LV_FileCleanup::es_UpdateTM);
  const CT_LV_CleanupCounter* pcco = po->pcco_GetCleanupCounter();
  // The changed unit counts as updated, the other as cleaned; nothing is
  // stored.
  EXPECT_EQ(sn_Segments(pcco->m_o_JobUpdated), 1u);
  EXPECT_EQ(sn_Segments(pcco->m_o_JobCleaned), 1u);
  EXPECT_EQ(pco_TM()->n_GetTUCount(), n_TUs);
  EXPECT_NE(o_Body(o_Changed).find(sqccz_ChangedDE), std::string::npos);
  EXPECT_EQ(o_Body(o_Changed).find("\\{0>"), std::string::npos);
  // The document without an exact hit is skipped whole, with its line.
  EXPECT_EQ(so_ReadFile(o_Unknown), o_UnknownBefore);
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find(" File skipped!"), std::string::npos) << o_Log;
  EXPECT_NE(so_ReadFile(o_Path("run.csv")).find("unknown.rtf;File skipped;"), std::string::npos);
  EXPECT_NE(o_TMTranslation().find(sqccz_PrinterDE), std::string::npos);
}

TEST_F(Cleanup, UpdateModesOnAChangedTranslation)
{
  struct st_Case
  {
    unsigned n_Update;
    unsigned n_Cleaned, n_Updated;
    bool b_Markers;            // the document keeps markers
    const char* qccz_Printer;  // the printer sentence's German afterwards
    const char* qccz_TM;       // and the TM's
  } aso_Cases[] = {
    {CT_LV_FileCleanup::es_UpdateNone, 2, 0, false, sqccz_ChangedDE, sqccz_PrinterDE},
    {CT_LV_FileCleanup::es_NoCleanup, 1, 0, true, sqccz_ChangedDE, sqccz_PrinterDE},
    {CT_LV_FileCleanup::es_UpdateDocument, 1, 1, false, sqccz_PrinterDE, sqccz_PrinterDE},
    {CT_LV_FileCleanup::es_UpdateTM, 1, 1, false, sqccz_ChangedDE, sqccz_ChangedDE},
  };
  m_po_Settings->n_SourceColor = 2;
  m_po_Settings->n_FuzzyTargetColor = 14;
  for (const st_Case& so : aso_Cases)
  {
    const std::string o_Document = o_ChangedDocument("doc" + std::to_string(so.n_Update) + ".rtf");
    auto po = po_Run({o_Document}, so.n_Update);
    const CT_LV_CleanupCounter* pcco = po->pcco_GetCleanupCounter();
    EXPECT_EQ(sn_Segments(pcco->m_o_JobCleaned), so.n_Cleaned) << so.n_Update;
    EXPECT_EQ(sn_Segments(pcco->m_o_JobUpdated), so.n_Updated) << so.n_Update;
    const std::string o_Body = this->o_Body(o_Document);
    EXPECT_EQ(o_Body.find("\\{0>") != std::string::npos, so.b_Markers) << so.n_Update << o_Body;
    EXPECT_NE(o_Body.find(so.qccz_Printer), std::string::npos) << so.n_Update << o_Body;
    if (so.b_Markers)
    {
      // The unit that stays is coloured: source and fuzzy colours.
      EXPECT_NE(o_Body.find("\\cf2"), std::string::npos) << o_Body;
      EXPECT_NE(o_Body.find("\\cf14"), std::string::npos) << o_Body;
    }
    EXPECT_NE(o_TMTranslation().find(so.qccz_TM), std::string::npos) << so.n_Update;
  }
}

// Update TM stores every new translation, whether the TM is shared (the
// units of a document then store in groups, committed before the document
// is written) or held alone: a sentence stored by the first document is an
// exact hit for the second, and every stored TU has its fuzzy-index row.
TEST_F(Cleanup, UpdateTMStoresEveryNewTranslation)
{
  struct st_Case
  {
    int i_Level;
    const char* qccz_Name;
  } aso_Cases[] = {
    {CT_TranslationMemory::si_LevelReadWrite, "shared"},
    {CT_TranslationMemory::si_LevelExclusive, "alone"},
  };
  for (const st_Case& so : aso_Cases)
  {
    pco_TM()->vv_Close();
    const CT_UString o_NoPassword;
    pco_TM()->v_Open(so.i_Level, &o_NoPassword);
    ASSERT_EQ(sn_PendingError(), 0u) << so.qccz_Name;
    const std::string o_Name = so.qccz_Name;
    // Sentences of the case's own, new to the TM.
    const std::string o_A = o_Name + " alpha sentences are new to the memory.";
    const std::string o_B = o_Name + " bravo sentences are new to the memory as well.";
    const std::string o_C = o_Name + " charlie sentences come last of all.";
    const std::string o_First = o_WriteDocument(so_Document({o_A, o_B}), o_Name + "1.rtf");
    const std::string o_Second = o_WriteDocument(so_Document({o_B, o_C}), o_Name + "2.rtf");
    // Translated by copies of their sources: the TM knows none of them.
    v_Translate(o_First, true);
    v_Translate(o_Second, true);
    const unsigned n_TUs = pco_TM()->n_GetTUCount();

    auto po = po_Run({o_First, o_Second}, CT_LV_FileCleanup::es_UpdateTM);
    const CT_LV_CleanupCounter* pcco = po->pcco_GetCleanupCounter();
    EXPECT_EQ(sn_Segments(pcco->m_o_JobUpdated), 3u) << so.qccz_Name;
    EXPECT_EQ(sn_Segments(pcco->m_o_JobCleaned), 1u) << so.qccz_Name;
    EXPECT_EQ(pco_TM()->n_GetTUCount(), n_TUs + 3) << so.qccz_Name;
    EXPECT_EQ(pco_TM()->n_GetRows(), pco_TM()->n_GetTUCount()) << so.qccz_Name;
    for (const std::string& o_Sentence : {o_A, o_B, o_C})
    {
      const std::string o_Probe = o_WriteDocument(so_Document({o_Sentence}), o_Name + "-probe.rtf");
      v_Translate(o_Probe);
      const std::string o_Body = this->o_Body(o_Probe);
      EXPECT_NE(o_Body.find("\\{0>"), std::string::npos) << so.qccz_Name << ": " << o_Sentence << o_Body;
    }
    EXPECT_EQ(o_Body(o_Second).find("\\{0>"), std::string::npos) << so.qccz_Name;
  }
}

// Lets no file grow from the end of a document's last unit on, so that the
// store group's commit at the end of the walk fails; the next document's
// first unit, or the skip of the document, lifts the limit.
class GroupCommitBreaker final : public CT_Forum
{
public:
  explicit GroupCommitBreaker(unsigned n_Units) : m_n_Units(n_Units) {}
  ~GroupCommitBreaker() override { v_Lift(); }
  GroupCommitBreaker(const GroupCommitBreaker&) = delete;
  GroupCommitBreaker& operator=(const GroupCommitBreaker&) = delete;
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList) override
  {
    if (n_Code == CT_LV_FileProcessing::sn_NotifyError)
      v_Lift();
    if (n_Code != CT_LV_FileProcessing::sn_NotifySegmentDone || ++m_n_Done != m_n_Units)
      return;
    ::getrlimit(RLIMIT_FSIZE, &m_so_Old);
    rlimit so = m_so_Old;
    so.rlim_cur = 0;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &so);
    m_b_Set = true;
  }
  unsigned vn_Listen(CT_Forum*, unsigned, CT_ArgList) override { return 0; }
  void v_Lift()
  {
    if (!std::exchange(m_b_Set, false))
      return;
    ::setrlimit(RLIMIT_FSIZE, &m_so_Old);
    ::signal(SIGXFSZ, SIG_DFL);
  }

private:
  unsigned m_n_Units;
  unsigned m_n_Done = 0;
  bool m_b_Set = false;
  rlimit m_so_Old{};
};

// A store group whose commit fails stored none of its units: the document
// is skipped with the commit's error, and no unit of it counts as updated.
TEST_F(Cleanup, FailedStoreGroupCountsNoUnitAsStored)
{
  pco_TM()->vv_Close();
  const CT_UString o_NoPassword;
  pco_TM()->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
  ASSERT_EQ(sn_PendingError(), 0u);
  const std::string o_Document = o_WriteDocument(
    so_Document({"Delta sentences are new to the memory.", "Echo sentences are new as well."}), "lost.rtf");
  v_Translate(o_Document, true);
  const std::string o_Before = so_ReadFile(o_Document);
  const unsigned n_TUs = pco_TM()->n_GetTUCount();

  auto po = std::make_unique<CT_LV_FileCleanup>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set);
  po->v_SetOptions(CT_LV_FileCleanup::es_UpdateTM);
  GroupCommitBreaker o_Breaker(2);
  po->vv_AddListener(&o_Breaker);
  sv_Run(po.get(), {o_Document}, o_Path("run.log"), "Clean Up");
  o_Breaker.v_Lift();
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  po->vv_RemoveListener(&o_Breaker);

  EXPECT_EQ(sn_Segments(po->pcco_GetCleanupCounter()->m_o_JobUpdated), 0u);
  EXPECT_EQ(pco_TM()->n_GetTUCount(), n_TUs);
  EXPECT_EQ(so_ReadFile(o_Document), o_Before);
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find(" File skipped!"), std::string::npos) << o_Log;
}

TEST_F(Cleanup, ExactMatchOfAMachineTranslationUserCountsAsChanged)
{
  // A TU of the machine-translation user, while its penalty is not 0.
  pco_TM()->pso_GetPenalties()->n_MachineTranslation = 5;
  sv_WriteFile(o_Path("mt.tmx"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header creationtool=\"t\" "
               "creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"t\" adminlang=\"en-US\" srclang=\"en-US\" "
               "datatype=\"plaintext\"/><body><tu creationid=\"mtbot\">"
               "<tuv xml:lang=\"en-US\"><seg>The toner is empty.</seg></tuv>"
               "<tuv xml:lang=\"de-DE\"><seg>Der Toner ist leer.</seg></tuv>"
               "</tu></body></tmx>\n");
  sv_Import(pco_TM(), o_Path("mt.tmx"));
  ASSERT_EQ(sn_PendingError(), 0u);
  const std::string o_Document = o_WriteDocument(so_Document({sqccz_Printer, "The toner is empty."}), "doc.rtf");
  // The penalised hit is put in as a fuzzy match.
  v_Translate(o_Document, false, 90);
  ASSERT_NE(o_Body(o_Document).find("Der Toner ist leer."), std::string::npos);
  auto po = po_Run({o_Document}, CT_LV_FileCleanup::es_NoCleanup);
  // The printer sentence is cleaned; the toner sentence, equal to its TU
  // but by the machine, stays for a translator to check.
  EXPECT_EQ(sn_Segments(po->pcco_GetCleanupCounter()->m_o_JobCleaned), 1u);
  const std::string o_Body = this->o_Body(o_Document);
  EXPECT_EQ(o_Body.find(sqccz_Printer), std::string::npos) << o_Body;
  EXPECT_NE(o_Body.find("The toner is empty."), std::string::npos) << o_Body;
}

TEST_F(Cleanup, LatinTargetFromJapaneseSourceGetsTheBlankBetweenSentences)
{
  // Japanese to English, translated and then the blank between the two
  // units taken out again: the clean document separates the sentences.
  v_UseJapaneseEnglishTM();
  const std::string o_Document = o_WriteDocument(so_Document({so_JapaneseSentences}), "jaen.rtf");
  v_Translate(o_Document);
  std::string o_Text = so_ReadFile(o_Document);
  const size_t n_Blank = o_Text.find("<0\\}}\r\n ");
  ASSERT_NE(n_Blank, std::string::npos) << o_Text;
  o_Text.erase(n_Blank + 6, 3);
  sv_WriteFile(o_Document, o_Text);
  auto po = po_Run({o_Document}, CT_LV_FileCleanup::es_UpdateNone);
  EXPECT_EQ(po->eo_GetBlankMode(), CT_LV_FileProcessing::es_BlankAdd);
  EXPECT_EQ(sn_Segments(po->pcco_GetCleanupCounter()->m_o_JobCleaned), 2u);
  const std::string o_Body = this->o_Body(o_Document);
  const size_t n_First = o_Body.find("The printer is ready.");
  const size_t n_Second = o_Body.find("The scanner is ready.");
  ASSERT_NE(n_First, std::string::npos) << o_Body;
  ASSERT_NE(n_Second, std::string::npos) << o_Body;
  // The blank stands as text between the two sentences' groups.
  EXPECT_NE(o_Body.substr(n_First, n_Second - n_First).find("} "), std::string::npos) << o_Body;
}

// The program's styles stay only where a document uses them: a translated
// document keeps the marker style of its markers and no other, a cleaned
// one none (with or without "StripQuelixStyles"); the document's own
// styles stay.
TEST_F(Cleanup, ProgramsStylesStayOnlyWhereUsed)
{
  const auto o_Sheet = [](const std::string& o_Document) {
    const std::string o_Text = so_ReadFile(o_Document);
    const size_t n_Sheet = o_Text.find("{\\stylesheet");
    return n_Sheet == std::string::npos ? std::string()
                                        : o_Text.substr(n_Sheet, o_Text.find("{\\*\\generator") - n_Sheet);
  };
  for (const bool b_Strip : {false, true})
  {
    m_po_Settings->i_StripQuelixStyles = b_Strip ? 1 : 0;
    const std::string o_Document = o_CopyDocument("analyse/golden-a.rtf", b_Strip ? "strip.rtf" : "keep.rtf");
    v_Translate(o_Document);
    const std::string o_Translated = o_Sheet(o_Document);
    EXPECT_NE(o_Translated.find("quelixMark;"), std::string::npos) << o_Translated;
    for (const char* qccz :
         {"quelixJump", "quelixExternal", "quelixInternal", "quelixTerm", "quelixError", "quelixPopup"})
      EXPECT_EQ(o_Translated.find(qccz), std::string::npos) << qccz << o_Translated;
    po_Run({o_Document}, CT_LV_FileCleanup::es_UpdateNone);
    const std::string o_Cleaned = o_Sheet(o_Document);
    ASSERT_FALSE(o_Cleaned.empty());
    EXPECT_EQ(o_Cleaned.find("quelix"), std::string::npos) << o_Cleaned;
    for (const char* qccz : {"Normal;", "Heading;", "Text Body;", "List;", "Caption;", "Index;"})
      EXPECT_NE(o_Cleaned.find(qccz), std::string::npos) << qccz << o_Cleaned;
    EXPECT_EQ(n_ReadAgain(o_Document), 4u);
  }
}
}  // namespace
