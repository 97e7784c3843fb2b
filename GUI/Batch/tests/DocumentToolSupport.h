// Shared by the tests of the tools that change documents (Translate, Clean
// up, Trademark check): a TM from the analysis fixture's TMX file, the
// LibreOffice-made documents copied into the test's folder, the documents
// read again after a run, golden files, and the terminology stand-ins
// (the glossary's DDE service and term recognition over the same glossary,
// both in this process).
#pragma once

#include "BatchTestSupport.h"

#include "StandIns/Glossary/GlossaryTerminology.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "TranslationMemory/TMSetup.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline std::string so_BatchData(const std::string& o_Name)
{
  return std::string(QUELIX_BATCH_TEST_DATA) + "/" + o_Name;
}

// "プリンタは準備完了。スキャナは準備完了。" as RTF Unicode escapes: the two
// sentences of v_UseJapaneseEnglishTM, without a blank between them.
inline const std::string so_JapaneseSentences =
  "\\u12503?\\u12522?\\u12531?\\u12479?\\u12399?\\u28310?\\u20633?\\u23436?\\u20102?\\u12290?"
  "\\u12473?\\u12461?\\u12515?\\u12490?\\u12399?\\u28310?\\u20633?\\u23436?\\u20102?\\u12290?";

class DocumentToolFixture : public BatchFixture
{
protected:
  // The job's TM becomes a Japanese to English one that knows two
  // sentences: "The printer is ready." and "The scanner is ready.".
  void v_UseJapaneseEnglishTM()
  {
    m_o_Set.v_DeleteAll();
    const CT_WinFile o_Name(o_Path("jaen").c_str());
    const CT_UString o_User(u"anna");
    auto* pco = new CT_CountingTM(&o_Name, &o_User);
    st_TMSetup* pso = pco->pso_GetSetup();
    pso->n_SystemFields = 0x3F;
    pso->n_Targets = 1;
    pso->aso_Targets[0].n_Primary = CT_Language::eo_English;
    pso->aso_Targets[0].n_Sub = CT_Language::eo_EnglishUS;
    pco->v_Create(CT_Language::eo_Japanese, static_cast<CT_Language::et_Sub>(1));
    m_o_Set.v_SetMainTM(pco);
    ASSERT_EQ(sn_PendingError(), 0u);
    sv_WriteFile(o_Path("jaen.tmx"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header creationtool=\"t\" "
                 "creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"t\" adminlang=\"en-US\" "
                 "srclang=\"ja-JP\" datatype=\"plaintext\"/><body>"
                 "<tu><tuv xml:lang=\"ja-JP\"><seg>\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF"
                 "\xE3\x81\xAF\xE6\xBA\x96\xE5\x82\x99\xE5\xAE\x8C\xE4\xBA\x86\xE3\x80\x82</seg></tuv>"
                 "<tuv xml:lang=\"en-US\"><seg>The printer is ready.</seg></tuv></tu>"
                 "<tu><tuv xml:lang=\"ja-JP\"><seg>\xE3\x82\xB9\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\x8A"
                 "\xE3\x81\xAF\xE6\xBA\x96\xE5\x82\x99\xE5\xAE\x8C\xE4\xBA\x86\xE3\x80\x82</seg></tuv>"
                 "<tuv xml:lang=\"en-US\"><seg>The scanner is ready.</seg></tuv></tu>"
                 "</body></tmx>\n");
    sv_Import(pco_TM(), o_Path("jaen.tmx"));
    ASSERT_EQ(sn_PendingError(), 0u);
  }

  void SetUp() override
  {
    BatchFixture::SetUp();
    m_po_Settings->v_SetUserID(CT_UString(u"tina"));
    sv_Import(pco_TM(), so_BatchData("analyse/analyse-tm.tmx"));
    ASSERT_EQ(sn_PendingError(), 0u);
    m_o_Runtime.emplace(o_Path("run"));
  }
  void TearDown() override
  {
    m_o_Terms.v_Stop();
    m_o_Runtime.reset();
    BatchFixture::TearDown();
  }

  CT_TranslationMemory* pco_TM() const { return m_o_Set.pco_GetMainTM(); }

  // A fixture document (or RTF text) written into the test's folder under
  // the name; its path.
  std::string o_CopyDocument(const std::string& o_Fixture, const std::string& o_Name) const
  {
    const std::string o = o_Path(o_Name);
    std::filesystem::copy_file(so_BatchData(o_Fixture), o, std::filesystem::copy_options::overwrite_existing);
    return o;
  }
  std::string o_WriteDocument(const std::string& o_Text, const std::string& o_Name) const
  {
    const std::string o = o_Path(o_Name);
    sv_WriteFile(o, o_Text);
    return o;
  }

  // The job with its documents and the log "run.log"; runs it and expects
  // no error left pending.
  static void sv_Run(CT_LV_FileProcessing* pco_Job, const std::vector<std::string>& ao_Documents,
                     const std::string& o_Log, const char* qccz_Title)
  {
    for (const std::string& o : ao_Documents)
      pco_Job->pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o));
    pco_Job->v_SetLogFile(CT_UString(CT_WinFile::so_FromUtf8(o_Log)));
    pco_Job->v_ProcessFiles(qccz_Title, false);
  }

  // The document walked again by the RTF reader: its units, no tagging
  // error, nothing pending.
  unsigned n_ReadAgain(const std::string& o_Document)
  {
    CT_CountingJob o_Job(m_po_Error.get(), m_po_Settings.get(), CT_LV_FileProcessing::es_ModeAnalyse, &m_o_Set);
    o_Job.v_Add(o_Document);
    o_Job.v_ProcessFiles("Read", false);
    EXPECT_EQ(sn_PendingError(), 0u) << o_Document;
    EXPECT_EQ(o_Job.n_GetTaggingErrors(), 0u) << o_Document;
    return o_Job.pco_GetCounter()->m_o_Job.an_Counts[st_LV_Counts::es_Segments];
  }

  // Compares the text with the committed golden file; with
  // QUELIX_UPDATE_GOLDEN set the file is written instead.
  static void sv_ExpectGolden(const std::string& o_Text, const std::string& o_Name)
  {
    const std::string o_File = so_BatchData(o_Name);
    if (std::getenv("QUELIX_UPDATE_GOLDEN"))
      sv_WriteFile(o_File, o_Text);
    EXPECT_EQ(o_Text, so_ReadFile(o_File)) << o_Name;
  }

  // The log or CSV with times and the test's folder masked.
  std::string o_Masked(const std::string& o_File) const
  {
    std::string o = so_Masked(so_ReadFile(o_File));
    const std::string o_Folder = m_o_Folder.string() + "/";
    for (size_t n; (n = o.find(o_Folder)) != std::string::npos;)
      o.replace(n, o_Folder.size(), "<dir>/");
    return o;
  }

  // The terminology program's service (unless b_Running is false) and the
  // term recognition server over the glossary text; the link to them.
  CT_GlossariaInterface* pco_Terminology(const std::string& o_Glossary, bool b_Running = true)
  {
    m_o_Terms.v_Stop();
    EXPECT_TRUE(m_o_Terms.ro_GetGlossary().b_Read(o_Glossary, nullptr));
    m_o_Terms.v_Serve(b_Running);
    m_pco_Link = m_o_Terms.pco_MakeLink(0x401, 70, 20);
    EXPECT_EQ(sn_PendingError(), 0u);
    return m_pco_Link;
  }

  // The RTF body of the document from its first paragraph on, as bytes.
  std::string o_Body(const std::string& o_Document) const
  {
    const std::string o = so_ReadFile(o_Document);
    const size_t n = o.find("\\pard");
    return n == std::string::npos ? o : o.substr(n);
  }

  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
  CT_GlossaryTerminology m_o_Terms;
  CT_GlossariaInterface* m_pco_Link = nullptr;  // the link of pco_Terminology, held by m_o_Terms
};
