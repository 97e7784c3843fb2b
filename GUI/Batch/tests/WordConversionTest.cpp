// The word-processor road of the batch jobs against a converter of the
// test's own: a DDE service "WinWord"/"System" in this process that reads
// the request from Quelix.INI and "converts" between RTF and a made-up
// document format (a "FAKEDOC" line before the RTF text).
#include "BatchTestSupport.h"

#include "Platform/Basis/IPC/DDEServer.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/Settings/IniFile.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace
{
// A document in the made-up format is these eight characters followed by the RTF text, so
// converting means adding or cutting exactly this prefix.
const std::string so_Head = "FAKEDOC\n";

// A file that can't be opened gives an empty string and no error, so callers that care check for
// the file first.
std::string so_Bytes(const std::string& o_File)
{
  std::ifstream o_In(o_File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(o_In), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// vb_Execute acknowledges the command.
void sv_Put(const std::string& o_File, const std::string& o_Bytes)
{
  std::ofstream(o_File, std::ios::binary) << o_Bytes;
}

class FakeWord final : public CT_DDEServer
{
public:
  enum et_Behaviour
  {
    es_Convert,
    es_Refuse,       // NACKs the command
    es_WriteNothing  // ACKs without writing
  };
  FakeWord() : CT_DDEServer("WinWord") {}

  // The base class gets the service name; the topic is checked here, and any other topic is turned
  // down.
  bool vb_Initiate(uint32_t, const char* qccz_Topic) override { return std::string(qccz_Topic) == "System"; }

  bool vb_Execute(uint32_t, const char* qccz_Command) override
  {
    // Recorded before anything can fail, so refused commands are listed too. The command text
    // doesn't steer the conversion: both WordBasic forms do the same work here.
    ao_Commands.emplace_back(qccz_Command);
    char16_t au_Input[1024], au_Output[1024];
    // Both paths are read again on each command, because the way to RTF and the way back are two
    // requests with different files.
    GetPrivateProfileStringW(u"RTF Conversion", u"Input", u"", au_Input, 1024, u"Quelix.INI");
    GetPrivateProfileStringW(u"RTF Conversion", u"Output", u"", au_Output, 1024, u"Quelix.INI");
    const std::string o_Input = so_Utf8(au_Input), o_Output = so_Utf8(au_Output);
    // A temporary name as "$QLX" and its extension.
    std::string o_Leaf = std::filesystem::path(o_Input).filename().string();
    // The rest of a temporary name varies from run to run and would spoil an exact comparison:
    // "$QLX12.RTF" is recorded as "$QLX.RTF". The search from position 0 tests for a prefix.
    if (o_Leaf.rfind("$QLX", 0) == 0)
      o_Leaf = "$QLX" + std::filesystem::path(o_Leaf).extension().string();
    // The output is recorded by its extension alone, which is enough to show the direction, as in
    // "letter.doc -> .RTF".
    ao_Requests.push_back(o_Leaf + " -> " + std::filesystem::path(o_Output).extension().string());
    if (eo_Behaviour == es_Refuse)
      return false;
    // Two cases leave here without output: es_WriteNothing returns true and so claims success,
    // while es_Convert with a missing input returns false and refuses.
    if (eo_Behaviour == es_WriteNothing || !std::filesystem::exists(o_Input))
      return eo_Behaviour == es_WriteNothing;
    const std::string o_Bytes = so_Bytes(o_Input);
    // The output's extension decides the direction. The comparison is case-sensitive, so ".rtf"
    // would be taken for the way back into the document format.
    if (std::filesystem::path(o_Output).extension() == ".RTF")
    {
      if (o_Bytes.rfind(so_Head, 0) != 0)
        return false;  // not a document of ours: the macro fails
      sv_Put(o_Output, o_Bytes.substr(so_Head.size()));
    }
    else
      sv_Put(o_Output, so_Head + o_Bytes);
    return true;
  }

  // Read anew on each command, so a test can change it between the two conversions of one
  // document.
  et_Behaviour eo_Behaviour = es_Convert;
  std::vector<std::string> ao_Commands;
  std::vector<std::string> ao_Requests;
};

class WordConversion : public BatchFixture
{
protected:
  void SetUp() override
  {
    BatchFixture::SetUp();
    // The link endpoints in a folder of the test's own.
    m_o_Runtime.emplace(o_Path("runtime"));
  }
  void TearDown() override
  {
    // The reverse of SetUp: the server goes while the private runtime it registered in still
    // stands, and the base fixture goes last.
    m_po_Word.reset();
    m_o_Runtime.reset();
    BatchFixture::TearDown();
  }

  // The fixture owns the server; the pointer is good until m_po_Word is reset or replaced. The new
  // server is built before the assignment destroys an old one, so a test that needs a second
  // server resets m_po_Word first.
  FakeWord* pco_Word()
  {
    m_po_Word = std::make_unique<FakeWord>();
    EXPECT_TRUE(m_po_Word->b_IsRegistered());
    return m_po_Word.get();
  }

  // Runs a job over the documents; the CSV report comes back.
  std::string o_Run(unsigned n_Mode, const std::vector<std::string>& ao_Names,
                    RecordingListener* pco_Listener = nullptr)
  {
    // The log is set to "run.log", but the results are read from "run.csv", the report of the same
    // base name beside it. A skipped document shows up in that report and must not leave an error
    // pending, hence the check before reading.
    auto po = po_Job(n_Mode, pco_Listener);
    for (const std::string& o_Name : ao_Names)
      po->v_Add(o_Path(o_Name));
    po->v_SetLogFile(CT_UString(o_Path16("run.log")));
    po->v_ProcessFiles("Convert", false);
    EXPECT_EQ(sn_PendingError(), 0u);
    return so_ReadFile(o_Path("run.csv"));
  }

  // Two paragraphs with three sentences in all, which is why the tests look for ";2;3" after a
  // document's path in the report.
  const std::string m_o_Rtf = so_Document({"First sentence. Second sentence.", "Another paragraph."});
  std::unique_ptr<FakeWord> m_po_Word;
  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
};

TEST_F(WordConversion, DocumentsGoThroughTheWordProcessorAndBack)
{
  FakeWord* pco = pco_Word();
  sv_WriteFile(o_Path("letter.doc"), so_Head + m_o_Rtf);
  sv_WriteFile(o_Path("Отчёт.docx"), so_Head + m_o_Rtf);
  // Keeps the original beside the result, under the same base name with ".BAK"; the checks further
  // down compare it byte for byte.
  m_po_Settings->i_KeepBackup = 1;
  RecordingListener o_Listener;
  const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeCleanUp, {"letter.doc", "Отчёт.docx"}, &o_Listener);

  // Each document to RTF, walked, and back into its own format, the paths
  // reaching the converter whole (a Cyrillic name too).
  EXPECT_EQ(pco->ao_Requests, (std::vector<std::string>{"letter.doc -> .RTF", "$QLX.RTF -> .doc", "Отчёт.docx -> .RTF",
                                                        "$QLX.RTF -> .docx"}));
  EXPECT_NE(o_Csv.find(o_Path("letter.doc") + ";2;3"), std::string::npos) << o_Csv;
  EXPECT_NE(o_Csv.find(o_Path("Отчёт.docx") + ";2;3"), std::string::npos) << o_Csv;
  for (const char* qccz : {"letter.doc", "Отчёт.docx"})
  {
    const std::string o_Result = so_ReadFile(o_Path(qccz));
    EXPECT_EQ(o_Result.rfind(so_Head + "{\\rtf1", 0), 0u) << qccz;
    EXPECT_NE(o_Result.find("Another paragraph."), std::string::npos) << qccz;
  }
  EXPECT_EQ(so_ReadFile(o_Path("letter.BAK")), so_Head + m_o_Rtf);
  EXPECT_EQ(so_ReadFile(o_Path("Отчёт.BAK")), so_Head + m_o_Rtf);
  EXPECT_TRUE(ao_Temporaries().empty());
  // The request file is UTF-8, so the converter reads the name as it is.
  EXPECT_EQ(so_ReadFile(o_Path("Quelix.INI")).rfind("\xEF\xBB\xBF[RTF Conversion]", 0), 0u);

  // 1000500 and 1000501 around every conversion, in order.
  std::vector<std::string> ao_Conversions;
  // Other notifications are dropped. 1000401 is matched by its prefix because its line carries the
  // document's number (":1", ":2"); the other two are compared whole.
  for (const std::string& o_Line : o_Listener.ao_Lines)
    if (o_Line == "1000500" || o_Line == "1000501" || o_Line.rfind("1000401", 0) == 0)
      ao_Conversions.push_back(o_Line);
  EXPECT_EQ(ao_Conversions, (std::vector<std::string>{"1000401:1", "1000500", "1000501", "1000500", "1000501",
                                                      "1000401:2", "1000500", "1000501", "1000500", "1000501"}));
}

TEST_F(WordConversion, TheCommandFollowsLocalizedWordBasic)
{
  FakeWord* pco = pco_Word();
  sv_WriteFile(o_Path("a.doc"), so_Head + m_o_Rtf);
  o_Run(CT_LV_FileProcessing::es_ModeAnalyse, {"a.doc"});
  // The first run uses the setting as the fixture leaves it. The same server takes both runs, so
  // its list ends with one command of each form.
  m_po_Settings->v_SetLocalizedWordBasic(1);
  o_Run(CT_LV_FileProcessing::es_ModeAnalyse, {"a.doc"});
  // Mode 0: one conversion to RTF each, nothing written back.
  EXPECT_EQ(pco->ao_Commands,
            (std::vector<std::string>{"[ToolsMacro .Name=\"quelixRTFConvert\", .Run]", "[quelixRTFConvert]"}));
  EXPECT_EQ(so_ReadFile(o_Path("a.doc")), so_Head + m_o_Rtf);
  EXPECT_TRUE(ao_Temporaries().empty());
}

TEST_F(WordConversion, FailuresSkipTheDocumentAndLeaveItWhole)
{
  // Without a server the behaviour isn't used, so its value in the first row has no effect. That
  // row expects a different message from the other three, where the server is reached but no RTF
  // comes of it.
  struct st_Case
  {
    const char* qccz_Name;
    bool b_Server;
    FakeWord::et_Behaviour eo_Behaviour;
    std::string o_Content;
    const char* qccz_Message;
  } ao_Cases[] = {
    {"no word processor", false, FakeWord::es_Convert, so_Head + m_o_Rtf, "WinWord not loaded"},
    {"command refused", true, FakeWord::es_Refuse, so_Head + m_o_Rtf,
     "WinWord didn't perform RTF conversion. Check Quelix.dot!"},
    {"macro fails on the document", true, FakeWord::es_Convert, "garbage",
     "WinWord didn't perform RTF conversion. Check Quelix.dot!"},
    {"done but nothing written", true, FakeWord::es_WriteNothing, so_Head + m_o_Rtf,
     "WinWord didn't perform RTF conversion. Check Quelix.dot!"},
  };
  for (const st_Case& so : ao_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    // The old server must be gone before the case begins: the first case needs none at all, and
    // the others need the name free for a new one.
    m_po_Word.reset();
    if (so.b_Server)
      pco_Word()->eo_Behaviour = so.eo_Behaviour;
    sv_WriteFile(o_Path("a.doc"), so.o_Content);
    // The second document needs no word processor. It shows that the job goes on after a skipped
    // document, and it is written again for each case so that all start from the same files.
    sv_WriteFile(o_Path("b.rtf"), m_o_Rtf);
    RecordingListener o_Listener;
    const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeCleanUp, {"a.doc", "b.rtf"}, &o_Listener);
    // The message goes through the report's own field function, so the check holds whatever
    // quoting the text needs.
    EXPECT_NE(o_Csv.find(o_Path("a.doc") + ";File skipped;" + CT_LV_FileProcessing::so_CSVField(so.qccz_Message)),
              std::string::npos)
      << o_Csv;
    EXPECT_NE(o_Csv.find(o_Path("b.rtf") + ";2;3"), std::string::npos) << o_Csv;
    EXPECT_EQ(so_ReadFile(o_Path("a.doc")), so.o_Content);
    EXPECT_TRUE(ao_Temporaries().empty());
    // Only a conversion that was asked for is announced, and then whole.
    const auto n_Starts = std::count(o_Listener.ao_Lines.begin(), o_Listener.ao_Lines.end(), "1000500");
    // A failed way to RTF ends the document, so there is one start and not two; "b.rtf" adds none.
    // Without a server the count is 0, as no conversion gets as far as its start.
    EXPECT_EQ(n_Starts, so.b_Server ? 1 : 0);
    EXPECT_EQ(std::count(o_Listener.ao_Lines.begin(), o_Listener.ao_Lines.end(), "1000501"), n_Starts);
  }
}

TEST_F(WordConversion, AFailedWriteBackKeepsTheOriginal)
{
  // The conversion to RTF works; the one back is refused.
  class BackRefused final : public CT_Forum
  {
  public:
    explicit BackRefused(FakeWord* pco) : m_pco(pco) {}
    void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList) override
    {
      // This notification comes after the document is in RTF and before it is written back. The
      // first command is therefore acknowledged and the second refused; setting the value again
      // for later segments changes nothing.
      if (n_Code == CT_LV_FileProcessing::sn_NotifySegmentDone)
        m_pco->eo_Behaviour = FakeWord::es_Refuse;
    }

  private:
    FakeWord* m_pco;
  };
  FakeWord* pco = pco_Word();
  // Declared before the job and so destroyed after it, which matters because the job keeps a
  // pointer to the listener and the listener is not removed.
  BackRefused o_Listener(pco);
  sv_WriteFile(o_Path("a.doc"), so_Head + m_o_Rtf);
  auto po = po_Job(CT_LV_FileProcessing::es_ModeCleanUp);
  po->vv_AddListener(&o_Listener);
  po->v_Add(o_Path("a.doc"));
  po->v_SetLogFile(CT_UString(o_Path16("run.log")));
  po->v_ProcessFiles("Convert", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_NE(so_ReadFile(o_Path("run.csv")).find(";File skipped;"), std::string::npos);
  EXPECT_EQ(so_ReadFile(o_Path("a.doc")), so_Head + m_o_Rtf);
  EXPECT_TRUE(ao_Temporaries().empty());
}
}  // namespace
