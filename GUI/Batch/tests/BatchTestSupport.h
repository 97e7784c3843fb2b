// Shared by the batch engine's tests: the counting job, recording the
// hooks the engine calls (in Clean-up mode it writes every document back),
// a listener that records the notifications, and a fixture with a TM,
// settings at their defaults and a folder of RTF documents.
#pragma once

#include "GUI/Batch/CountingJob.h"
#include "GUI/Shell/tests/MatchTestSupport.h"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

class CT_CountingJob final : public CT_LV_CountingJob
{
public:
  using CT_LV_CountingJob::CT_LV_CountingJob;
  void v_Add(const std::string& o_Path) { pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_Path)); }

  // The hooks the engine called, in order.
  std::vector<std::string> ao_Hooks;

protected:
  void vv_BeginJob() override { ao_Hooks.emplace_back("BeginJob"); }
  void vv_BeginFile(const CT_WinFile& o) override
  {
    ao_Hooks.push_back("BeginFile " +
                       std::filesystem::path(CT_WinFile::so_ToUtf8(o.o_GetPath().o_GetText())).filename().string());
  }
  void vv_EndText() override { ao_Hooks.emplace_back("EndText"); }
  void vv_EndFile(const CT_WinFile&) override { ao_Hooks.emplace_back("EndFile"); }
  void vv_EndJob() override { ao_Hooks.emplace_back("EndJob"); }
};

// Records "code" or "code:args" per notification; aborts the job at the
// n-th 1000402 when asked.
class RecordingListener final : public CT_Forum
{
public:
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override
  {
    std::string o_Line = std::to_string(n_Code);
    if (n_Code == CT_LV_FileProcessing::sn_NotifyFileStart)
      o_Line += ":" + std::to_string(o_Args.n_GetUnsigned(0));
    else if (n_Code == CT_LV_FileProcessing::sn_NotifyProgress)
      o_Line += ":" + std::to_string(o_Args.n_GetUnsigned(0)) + "," + std::to_string(o_Args.n_GetUnsigned(1));
    else if (n_Code == CT_LV_FileProcessing::sn_NotifyError)
      o_Line += ":" + so_Utf8(o_Args.qcuz_GetText16(0));
    ao_Lines.push_back(o_Line);
    if (n_Code == CT_LV_FileProcessing::sn_NotifySegmentDone && ++m_n_Segments == n_AbortAt)
      dynamic_cast<CT_LV_FileProcessing*>(pco_Speaker)->v_Abort();
  }
  std::vector<std::string> ao_Lines;
  unsigned n_AbortAt = 0;

private:
  unsigned m_n_Segments = 0;
};

class BatchFixture : public ShellSettingsFolder
{
protected:
  void SetUp() override
  {
    ShellSettingsFolder::SetUp();
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    m_po_Error = std::make_unique<CT_LV_Error>(&m_o_Display);
    m_o_Set.v_SetMainTM(spco_CreateTM(o_Path("tm")));
    ASSERT_EQ(sn_PendingError(), 0u);
  }
  void TearDown() override
  {
    m_o_Set.v_DeleteAll();
    m_po_Error.reset();
    m_po_Settings.reset();
    ShellSettingsFolder::TearDown();
  }

  std::unique_ptr<CT_CountingJob> po_Job(unsigned n_Mode, RecordingListener* pco_Listener = nullptr)
  {
    auto po = std::make_unique<CT_CountingJob>(m_po_Error.get(), m_po_Settings.get(), n_Mode, &m_o_Set);
    if (pco_Listener)
      po->vv_AddListener(pco_Listener);
    return po;
  }

  // A small RTF document of the given paragraphs (RTF body text each).
  static std::string so_Document(const std::vector<std::string>& ao_Paragraphs)
  {
    std::string o = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\r\n";
    for (const std::string& o_Paragraph : ao_Paragraphs)
      o += "\\pard " + o_Paragraph + "\\par\r\n";
    return o + "}";
  }

  // The log with its times masked: "Start T: <time>" and the closing line.
  static std::string so_Masked(std::string o_Text)
  {
    static const std::regex so_Time("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
    return std::regex_replace(o_Text, so_Time, "<time>");
  }

  // Names in the folder that start with "$QLX".
  std::vector<std::string> ao_Temporaries() const
  {
    std::vector<std::string> ao;
    for (const auto& o_Entry : std::filesystem::directory_iterator(m_o_Folder))
      if (o_Entry.path().filename().string().rfind("$QLX", 0) == 0)
        ao.push_back(o_Entry.path().filename().string());
    return ao;
  }

  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  RecordingDisplay m_o_Display;
  std::unique_ptr<CT_LV_Error> m_po_Error;
  CT_TMSet m_o_Set;
};
