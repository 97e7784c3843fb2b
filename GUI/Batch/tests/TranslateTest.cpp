// The batch tool Translate on LibreOffice-made documents and small RTF
// texts, against the analysis fixture's TM (English to German) and, for
// terms, the glossary stand-ins.
#include "DocumentToolSupport.h"

#include "GUI/Batch/FileAnalyze.h"
#include "GUI/Batch/FileTranslate.h"
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"
#include "TranslationMemory/TMSetup.h"

namespace
{
using C = st_LV_Counts;

constexpr const char* sqccz_Printer = "The printer is connected to the office network.";
constexpr const char* sqccz_PrinterDE = "Der Drucker ist mit dem B\\'fcronetz verbunden.";

class Translate : public DocumentToolFixture
{
protected:
  std::unique_ptr<CT_LV_FileTranslate> po_Job(unsigned n_Update, unsigned n_Terms, unsigned n_Minimum, bool b_Unknown,
                                              CT_GlossariaInterface* pco_Link = nullptr)
  {
    auto po = std::make_unique<CT_LV_FileTranslate>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, pco_Link);
    po->v_SetOptions(n_Update, n_Terms, n_Minimum, b_Unknown);
    return po;
  }
  // Translates the documents; the job for its counts.
  std::unique_ptr<CT_LV_FileTranslate> po_Run(const std::vector<std::string>& ao_Documents, unsigned n_Update = 0,
                                              unsigned n_Minimum = 100, bool b_Unknown = false)
  {
    auto po = po_Job(n_Update, 0, n_Minimum, b_Unknown);
    sv_Run(po.get(), ao_Documents, o_Path("run.log"), "Translate");
    EXPECT_EQ(sn_PendingError(), 0u) << so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
    return po;
  }
  static unsigned sn_Count(const st_LV_Counts& rso, C::et_Count eo = C::es_Segments) { return rso.an_Counts[eo]; }
};

TEST_F(Translate, GoldenReportsOfTwoLibreOfficeDocuments)
{
  const std::string o_A = o_CopyDocument("analyse/golden-a.rtf", "a.rtf");
  const std::string o_B = o_CopyDocument("analyse/golden-b.rtf", "b.rtf");
  auto po = po_Run({o_A, o_B});
  const CT_LV_TranslateCounter* pcco = po->pcco_GetTranslateCounter();
  EXPECT_GT(sn_Count(pcco->m_o_JobTranslated), 0u);
  EXPECT_EQ(sn_Count(pcco->m_o_JobUpdated), 0u);
  sv_ExpectGolden(o_Masked(o_Path("run.log")), "translate/golden.log");
  sv_ExpectGolden(o_Masked(o_Path("run.csv")), "translate/golden.csv");
  // The known sentence carries its translation between the markers, the
  // source hidden; the unknown one is untouched text.
  const std::string o_Body = this->o_Body(o_A);
  EXPECT_NE(o_Body.find("{\\v "), std::string::npos);
  EXPECT_NE(o_Body.find("\n" + std::string(sqccz_PrinterDE) + "}"), std::string::npos) << o_Body;
  EXPECT_NE(o_Body.find("<\\}100\\{>"), std::string::npos);
  EXPECT_NE(o_Body.find("\nNobody has translated this odd remark yet.\\par"), std::string::npos) << o_Body;
  // Both documents read again, with the same units.
  EXPECT_EQ(n_ReadAgain(o_A) + n_ReadAgain(o_B), sn_Count(pcco->m_o_Job));
}

TEST_F(Translate, MinimumValueAndSegmentUnknown)
{
  // The sentence without its full stop: a 95-99 hit.
  const std::string o_Sentence = "The printer is connected to the office network";
  struct st_Case
  {
    unsigned n_Minimum;
    bool b_Unknown;
    unsigned n_Translated;
    const char* qccz_Expected;  // in the document's body afterwards
  } aso_Cases[] = {
    {100, false, 0, "\nThe printer is connected to the office network\\par"},
    {100, true, 0, "<\\}0\\{>"},
    {90, false, 1, "Der Drucker ist mit dem B\\'fcronetz verbunden."},
  };
  for (const st_Case& so : aso_Cases)
  {
    const std::string o_Document = o_WriteDocument(so_Document({o_Sentence}), "doc.rtf");
    auto po = po_Run({o_Document}, 0, so.n_Minimum, so.b_Unknown);
    EXPECT_EQ(sn_Count(po->pcco_GetTranslateCounter()->m_o_JobTranslated), so.n_Translated) << so.n_Minimum;
    const std::string o_Body = this->o_Body(o_Document);
    EXPECT_NE(o_Body.find(so.qccz_Expected), std::string::npos) << so.n_Minimum << so.b_Unknown << o_Body;
    if (so.b_Unknown)
    {
      // The copy of the source is the target: the sentence stands twice,
      // once hidden.
      const size_t n_First = o_Body.find(o_Sentence);
      EXPECT_NE(o_Body.find(o_Sentence, n_First + 1), std::string::npos) << o_Body;
    }
    EXPECT_EQ(n_ReadAgain(o_Document), 1u);
  }
}

TEST_F(Translate, UpdateModesOnTranslatedDocument)
{
  const std::string o_Original = o_WriteDocument(so_Document({sqccz_Printer}), "original.rtf");
  po_Run({o_Original});
  const std::string o_Translated = so_ReadFile(o_Original);
  ASSERT_NE(o_Translated.find(sqccz_PrinterDE), std::string::npos);
  // The document had no colour table: it gets one with the default colours
  // the marks and colours name (0: automatic, 15: dark grey).
  EXPECT_NE(o_Translated.find("{\\colortbl ;\\red0\\green0\\blue0;"), std::string::npos) << o_Translated;
  EXPECT_NE(o_Translated.find("\\red128\\green128\\blue128;\\red192\\green192\\blue192;}"), std::string::npos);
  std::string o_Changed = o_Translated;
  o_Changed.replace(o_Changed.find(sqccz_PrinterDE), std::string(sqccz_PrinterDE).size(),
                    "Der Drucker h\\'e4ngt am B\\'fcronetz.");
  const unsigned n_TUs = pco_TM()->n_GetTUCount();

  // Mode 2 on a target equal to the TM's: nothing stored, nothing updated.
  const std::string o_Same = o_WriteDocument(o_Translated, "same.rtf");
  auto po = po_Run({o_Same}, CT_LV_FileTranslate::es_UpdateTM);
  EXPECT_EQ(sn_Count(po->pcco_GetTranslateCounter()->m_o_JobUpdated), 0u);
  EXPECT_EQ(pco_TM()->n_GetTUCount(), n_TUs);

  // Mode 3 on a changed target: the TM's text comes back.
  const std::string o_Document = o_WriteDocument(o_Changed, "document.rtf");
  po = po_Run({o_Document}, CT_LV_FileTranslate::es_UpdateDocument);
  EXPECT_EQ(sn_Count(po->pcco_GetTranslateCounter()->m_o_JobUpdated), 1u);
  EXPECT_NE(o_Body(o_Document).find(sqccz_PrinterDE), std::string::npos);
  EXPECT_EQ(o_Body(o_Document).find("h\\'e4ngt"), std::string::npos);

  // Mode 0 on a changed target: only coloured.
  const std::string o_Kept = o_WriteDocument(o_Changed, "kept.rtf");
  po = po_Run({o_Kept}, CT_LV_FileTranslate::es_UpdateNone);
  EXPECT_EQ(sn_Count(po->pcco_GetTranslateCounter()->m_o_JobUpdated), 0u);
  EXPECT_NE(o_Body(o_Kept).find("h\\'e4ngt"), std::string::npos);

  // Mode 2 on a changed target: counted as updated, and the TM holds the
  // change (a fresh document is translated with it).
  const std::string o_Stored = o_WriteDocument(o_Changed, "stored.rtf");
  po = po_Run({o_Stored}, CT_LV_FileTranslate::es_UpdateTM);
  EXPECT_EQ(sn_Count(po->pcco_GetTranslateCounter()->m_o_JobUpdated), 1u);
  const std::string o_Fresh = o_WriteDocument(so_Document({sqccz_Printer}), "fresh.rtf");
  po_Run({o_Fresh});
  EXPECT_NE(o_Body(o_Fresh).find("h\\'e4ngt"), std::string::npos) << o_Body(o_Fresh);
}

TEST_F(Translate, ChineseJapaneseOrKoreanTargetLosesTheBlankBetweenUnits)
{
  // English to Japanese: two known sentences with a blank between them.
  m_o_Set.v_DeleteAll();
  m_o_Set.v_SetMainTM(spco_CreateTM(o_Path("ja"), CT_Language::eo_Japanese, 1));
  sv_WriteFile(
    o_Path("ja.tmx"),
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header creationtool=\"t\" "
    "creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"t\" adminlang=\"en-US\" srclang=\"en-US\" "
    "datatype=\"plaintext\"/><body>"
    "<tu><tuv xml:lang=\"en-US\"><seg>The printer is ready.</seg></tuv>"
    "<tuv xml:lang=\"ja-JP\"><seg>\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF\xE3\x80\x82</seg></tuv></tu>"
    "<tu><tuv xml:lang=\"en-US\"><seg>The scanner is ready.</seg></tuv>"
    "<tuv xml:lang=\"ja-JP\"><seg>\xE3\x82\xB9\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\x8A\xE3\x80\x82</seg></tuv></tu>"
    "</body></tmx>\n");
  sv_Import(pco_TM(), o_Path("ja.tmx"));
  ASSERT_EQ(sn_PendingError(), 0u);
  const std::string o_Document =
    o_WriteDocument(so_Document({"The printer is ready. The scanner is ready."}), "ja.rtf");
  auto po = po_Run({o_Document});
  EXPECT_EQ(sn_Count(po->pcco_GetTranslateCounter()->m_o_JobTranslated), 2u);
  const std::string o_Body = this->o_Body(o_Document);
  // The first unit's end marker is followed directly by the second unit:
  // no text (a line of its own) between them.
  const size_t n_End = o_Body.find("<0\\}");
  ASSERT_NE(n_End, std::string::npos) << o_Body;
  const size_t n_Next = o_Body.find("\\{0>", n_End);
  ASSERT_NE(n_Next, std::string::npos);
  EXPECT_EQ(o_Body.substr(n_End, n_Next - n_End), "<0\\}}\r\n{\\plain \\cs1\\v\\f1\\fs24\\sub\\cf12 ") << o_Body;
  EXPECT_EQ(n_ReadAgain(o_Document), 2u);
}

TEST_F(Translate, LatinTargetFromJapaneseSourceGetsABlankBetweenUnits)
{
  // Japanese to English: two known sentences with nothing between them.
  v_UseJapaneseEnglishTM();
  const std::string o_Document = o_WriteDocument(so_Document({so_JapaneseSentences}), "jaen.rtf");
  auto po = po_Run({o_Document});
  EXPECT_EQ(sn_Count(po->pcco_GetTranslateCounter()->m_o_JobTranslated), 2u);
  const std::string o_Body = this->o_Body(o_Document);
  // One blank, a text of its own, between the first unit's end marker and
  // the second unit.
  const size_t n_End = o_Body.find("<0\\}");
  ASSERT_NE(n_End, std::string::npos) << o_Body;
  const size_t n_Next = o_Body.find("\\{0>", n_End);
  ASSERT_NE(n_Next, std::string::npos);
  EXPECT_NE(o_Body.substr(n_End, n_Next - n_End).find("\n "), std::string::npos) << o_Body;
  EXPECT_EQ(n_ReadAgain(o_Document), 2u);
}

TEST_F(Translate, TermsReplacedOnceOrAnnotated)
{
  // "printer" has an approved target and a field of each kind; "scanner"
  // has a target; neither sentence is in the TM.
  CT_GlossariaInterface* pco_Link = pco_Terminology(
    "1\tprinter\tDrucker\t1\t1\tanna\tA\tArial\tDefinition\tprinting device\tT\tArial\tTarget\tDrucker\n"
    "1\tscanner\tAbtaster\t1\t1\t\n");
  const std::vector<std::string> ao_Sentences = {"A printer stands beside the old scanner today.",
                                                 "The printer and the printer are broken."};
  {
    const std::string o_Document = o_WriteDocument(so_Document(ao_Sentences), "replace.rtf");
    auto po = po_Job(0, CT_LV_FileTranslate::es_TermsReplace, 100, false, pco_Link);
    sv_Run(po.get(), {o_Document}, o_Path("run.log"), "Translate");
    ASSERT_EQ(sn_PendingError(), 0u) << so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
    EXPECT_EQ(po->pcco_GetTranslateCounter()->m_n_JobTerms, 2u);
    const std::string o_Body = this->o_Body(o_Document);
    // Met once: replaced, in the quelixTerm style; met twice: left.
    EXPECT_EQ(o_Body.find("A printer"), std::string::npos) << o_Body;
    EXPECT_NE(o_Body.find("Drucker"), std::string::npos) << o_Body;
    EXPECT_NE(o_Body.find("Abtaster"), std::string::npos) << o_Body;
    EXPECT_NE(o_Body.find("The printer and the printer are broken."), std::string::npos) << o_Body;
    EXPECT_EQ(n_ReadAgain(o_Document), 2u);
  }
  {
    const std::string o_Document = o_WriteDocument(so_Document({ao_Sentences[0]}), "annotate.rtf");
    auto po = po_Job(0, CT_LV_FileTranslate::es_TermsAnnotate, 100, false, pco_Link);
    sv_Run(po.get(), {o_Document}, o_Path("run.log"), "Translate");
    ASSERT_EQ(sn_PendingError(), 0u) << so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
    EXPECT_EQ(po->pcco_GetTranslateCounter()->m_n_JobTerms, 2u);
    const std::string o_Body = this->o_Body(o_Document);
    // One annotation per term, by "lv" and the user; the sentence itself
    // stays as it was.
    EXPECT_NE(o_Body.find("A printer stands beside the old scanner today."), std::string::npos) << o_Body;
    size_t n_Notes = 0;
    for (size_t n = 0; (n = o_Body.find("\\annotation", n)) != std::string::npos; ++n)
      ++n_Notes;
    EXPECT_EQ(n_Notes, 2u) << o_Body;
    EXPECT_NE(o_Body.find("lv}"), std::string::npos) << o_Body;
    EXPECT_NE(o_Body.find("tina}"), std::string::npos) << o_Body;
    // The term bold, the "A" field italic, both and the reference mark in
    // the target language's font.
    const std::string o_Font = "\\f" + std::to_string(pco_TM()->pcso_GetSetup()->n_TargetFont);
    EXPECT_NE(o_Body.find("{\\b\\fs18" + o_Font + "  \r\nprinter}"), std::string::npos) << o_Body;
    EXPECT_NE(o_Body.find("{" + o_Font + "\\i\\cf5\\fs16  printing device"), std::string::npos) << o_Body;
    EXPECT_NE(o_Body.find("\\fs16" + o_Font + " \\chatn }{\\annotation"), std::string::npos) << o_Body;
    // Read again: the sentence and the text of each annotation.
    EXPECT_EQ(n_ReadAgain(o_Document), 3u);
  }
}

// Takes the TM for itself, as another process opening it exclusively
// would, when the second document starts; gives up every wait for the
// TM at once (as a user answering the lock question with Cancel), and
// counts the waits.
class TMTaker final : public CT_Forum
{
public:
  explicit TMTaker(const std::string& o_Path) : m_o_Name(o_Path.c_str()) {}
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (n_Code != CT_LV_FileProcessing::sn_NotifyFileStart || o_Args.n_GetUnsigned(0) != 2)
      return;
    const CT_UString o_User(u"other"), o_NoPassword;
    po_Other = std::make_unique<CT_TranslationMemory>(&m_o_Name, &o_User);
    po_Other->v_Open(CT_TranslationMemory::si_LevelExclusive, &o_NoPassword);
  }
  unsigned vn_Listen(CT_Forum*, unsigned n_Code, CT_ArgList) override
  {
    if (n_Code != CT_MatrixDatabase::sn_NotifyLockWait)
      return 0;
    ++n_Waits;
    return 3;
  }
  std::unique_ptr<CT_TranslationMemory> po_Other;
  unsigned n_Waits = 0;

private:
  const CT_WinFile m_o_Name;
};

TEST_F(Translate, TMTakenByAnotherEndsTheRun)
{
  // The job's TM shared for reading and writing, as the program opens it.
  pco_TM()->vv_Close();
  const CT_UString o_NoPassword;
  pco_TM()->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
  ASSERT_EQ(sn_PendingError(), 0u);
  std::vector<std::string> ao_Documents, ao_Before;
  for (const char* qccz : {"first.rtf", "second.rtf", "third.rtf"})
  {
    ao_Documents.push_back(o_WriteDocument(so_Document({sqccz_Printer}), qccz));
    ao_Before.push_back(so_ReadFile(ao_Documents.back()));
  }
  TMTaker o_Taker(o_Path("tm"));
  pco_TM()->vv_AddListener(&o_Taker);
  auto po = po_Job(0, 0, 100, false);
  po->vv_AddListener(&o_Taker);
  sv_Run(po.get(), ao_Documents, o_Path("run.log"), "Translate");

  // The run ended at the second document with the lock error: one wait
  // given up, not one per document left; the third was never opened.
  EXPECT_EQ(sn_PendingError(), CT_DatabaseError::sn_LockFailed);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  EXPECT_EQ(o_Taker.n_Waits, 1u);
  EXPECT_NE(so_ReadFile(ao_Documents[0]).find(sqccz_PrinterDE), std::string::npos);
  EXPECT_EQ(so_ReadFile(ao_Documents[1]), ao_Before[1]);
  EXPECT_EQ(so_ReadFile(ao_Documents[2]), ao_Before[2]);
  EXPECT_TRUE(ao_Temporaries().empty());
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find("second.rtf\r\n\r\n the file " + o_Path("tm.tmq") + " is in use"), std::string::npos) << o_Log;
  EXPECT_EQ(o_Log.find("third.rtf"), std::string::npos) << o_Log;
  EXPECT_NE(o_Log.find("Translate aborted! "), std::string::npos) << o_Log;
  pco_TM()->vv_RemoveListener(&o_Taker);
  o_Taker.po_Other->vv_Close();
}

TEST_F(Translate, TermsWithoutTerminologyProgramEndTheRunBeforeItStarts)
{
  const std::string o_Document = o_WriteDocument(so_Document({"A printer stands here."}), "doc.rtf");
  const std::string o_Before = so_ReadFile(o_Document);
  {
    // No link at all.
    auto po = po_Job(0, CT_LV_FileTranslate::es_TermsReplace, 100, false, nullptr);
    sv_Run(po.get(), {o_Document}, o_Path("run.log"), "Translate");
    EXPECT_EQ(sn_PendingError(), CT_GlossariaInterface::es_NotLoaded);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  {
    // A link, but no terminology program answers: the DDE client's error.
    CT_GlossariaInterface* pco_Link = pco_Terminology("1\tprinter\tDrucker\t1\t1\t\n", false);
    auto po = po_Job(0, CT_LV_FileTranslate::es_TermsAnnotate, 100, false, pco_Link);
    sv_Run(po.get(), {o_Document}, o_Path("run.log"), "Translate");
    EXPECT_EQ(sn_PendingError(), 29000u);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  EXPECT_EQ(so_ReadFile(o_Document), o_Before);
}
// A translator's round trip: Analyse exports the sentences the TM lacks,
// the translator fills in the targets (keeping the placeholders), the file
// is imported, and Translate then translates every sentence of the
// document, the footnote's included, keeping the footnote and the fields.
TEST_F(Translate, UnknownSegmentsExportedTranslatedAndImportedTranslateEverySentence)
{
  const std::string o_Document = o_CopyDocument("translate/footnote-field.rtf", "doc.rtf");
  const std::string o_Export = o_Path("unknown.tmx");
  {
    CT_LV_FileAnalyze o_Analyse(m_po_Error.get(), m_po_Settings.get(), &m_o_Set);
    sv_Run(&o_Analyse, {o_Document}, o_Path("analyse.log"), "Analyse");
    ASSERT_EQ(sn_PendingError(), 0u);
    o_Analyse.v_ExportUnknownPhrases(74, CT_UString(CT_WinFile::so_FromUtf8(o_Export)), es_FormatTMX);
    ASSERT_EQ(sn_PendingError(), 0u);
  }
  // Each target: the source with "DE: " before it, placeholders kept.
  std::string o_Tmx = so_ReadFile(o_Export);
  // The footnote's markers and the fields as placeholders, not as text.
  EXPECT_NE(o_Tmx.find("Open the tray<ph>\\{1&gt;"), std::string::npos) << o_Tmx;
  EXPECT_NE(o_Tmx.find("Printed on <ph>{\\field"), std::string::npos) << o_Tmx;
  const std::string o_Source = "<tuv xml:lang=\"en-US\"><seg>", o_NoTarget = "<seg>n/a</seg>";
  unsigned n_Units = 0;
  for (size_t n = 0; (n = o_Tmx.find(o_Source, n)) != std::string::npos; ++n_Units)
  {
    n += o_Source.size();
    const std::string o_Segment = o_Tmx.substr(n, o_Tmx.find("</seg>", n) - n);
    const size_t n_Target = o_Tmx.find(o_NoTarget, n);
    ASSERT_NE(n_Target, std::string::npos);
    o_Tmx.replace(n_Target, o_NoTarget.size(), "<seg>DE: " + o_Segment + "</seg>");
  }
  EXPECT_EQ(n_Units, 5u) << o_Tmx;
  sv_WriteFile(o_Export, o_Tmx);
  sv_Import(pco_TM(), o_Export);
  ASSERT_EQ(sn_PendingError(), 0u);

  auto po = po_Run({o_Document});
  const CT_LV_TranslateCounter* pcco = po->pcco_GetTranslateCounter();
  EXPECT_EQ(sn_Count(pcco->m_o_JobTranslated), 5u);
  EXPECT_EQ(sn_Count(pcco->m_o_JobTranslated), sn_Count(pcco->m_o_Job));
  // Each translation stands after its hidden source, fields and footnote in
  // it; the footnote's text is translated where the footnote now stands.
  const std::string o_Body = this->o_Body(o_Document);
  const std::string o_Hit = "<\\}100\\{>}\r\n{\\lang1031 \r\nDE: ";
  for (const char* qccz : {"Open the tray\r\n{\\plain \\cs1\\v\\f1\\fs24\\sub\\cf12 \\{1>}{\\super \\chftn{\\footnote ",
                           "Use plain paper only.}", "Printed on \r\n{\\field \r\n{\\*\\fldinst \r\nDATE",
                           "Ask \r\n{\\field \r\n{\\*\\fldinst \r\nHYPERLINK \"http://example.org\"}\r\n{\\fldrslt "
                           "\r\nthe office}}\r\n for toner.}",
                           "The toner lasts a year.}"})
    EXPECT_NE(o_Body.find(o_Hit + qccz), std::string::npos) << qccz << "\n" << o_Body;
  EXPECT_EQ(n_ReadAgain(o_Document), 5u);
}
}  // namespace
