#include "GUI/Batch/FileProcessing.h"

#include "GUI/Batch/MarkupConversion.h"

#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarMatch.h"
#include "GUI/Shell/TMSet.h"

#include "Convert/Files/DocumentFile.h"
#include "Convert/RTF/RTFFileReader.h"

#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Write/EmitClipboard.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/CountText.h"
#include "TranslationMemory/TextTokenStream.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/XlateTM.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace
{
CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

std::string so_Utf8(const CT_WinFile& o_File)
{
  return CT_WinFile::so_ToUtf8(o_File.o_GetPath().o_GetText());
}

// The file a path names, however it is spelt ("docs/a.rtf",
// "./docs/../docs/a.rtf", a link to its folder): absolute, with its links
// resolved as far as they exist.
std::string so_FileKey(const std::string& o_Path)
{
  std::error_code o_Error;
  std::filesystem::path o = std::filesystem::weakly_canonical(std::filesystem::absolute(o_Path, o_Error), o_Error);
  return o_Error ? std::filesystem::path(o_Path).lexically_normal().string() : o.string();
}

// The backup of a document under its own name with the extension "BAK".
std::string so_PlainBackup(const std::string& o_Document)
{
  return std::filesystem::path(o_Document).replace_extension("BAK").string();
}

// Removes a file when it is there, keeping the caller's error as it was.
void sv_RemoveQuietly(const CT_String& o_Name)
{
  if (o_Name.vb_IsEmpty() || !CT_FileSystem::sb_IsExistent(o_Name))
    return;
  std::unique_ptr<st_Error> po_Kept = pco_Errors()->po_TakeError();
  CT_FileSystem::sb_Remove(o_Name);
  pco_Errors()->v_PutError(std::move(po_Kept));
}

// "$QLX", 8 hex digits, a dot and an extension: ".RTF" (a working or output
// file of a job), ".$" (a document being assembled by a file context) or a
// document's own (a conversion back into its format).
bool sb_IsJobTemporary(const std::string& o_Leaf)
{
  if (o_Leaf.size() < 14 || o_Leaf.compare(0, 4, "$QLX") != 0 || o_Leaf[12] != '.')
    return false;
  for (size_t n = 4; n < 12; ++n)
    if (!std::isxdigit(static_cast<unsigned char>(o_Leaf[n])))
      return false;
  return o_Leaf.find('.', 13) == std::string::npos;
}

// Removes what a job killed in this folder left behind. A file that another
// process has open (a job assembling a document now) refuses the exclusive
// open and is left alone.
void sv_RemoveLeftovers(const std::string& o_Folder, std::set<std::string>* pao_Done)
{
  if (!pao_Done->insert(o_Folder).second)
    return;
  std::error_code o_Error;
  std::vector<std::string> ao_Names;
  for (std::filesystem::directory_iterator o_It(o_Folder.empty() ? "." : o_Folder, o_Error), o_End;
       !o_Error && o_It != o_End; o_It.increment(o_Error))
    if (sb_IsJobTemporary(o_It->path().filename().string()))
      ao_Names.push_back(o_It->path().string());
  std::unique_ptr<st_Error> po_Kept = pco_Errors()->po_TakeError();
  for (const std::string& o_Name : ao_Names)
  {
    CT_WinFile o_File(o_Name.c_str());
    o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareNone);
    const bool b_Free = !pco_Errors()->b_IsPending();
    o_File.vv_Close();
    pco_Errors()->v_ClearError();
    if (b_Free)
      CT_FileSystem::sb_Remove(CT_UString(CT_WinFile::so_FromUtf8(o_Name)));
    pco_Errors()->v_ClearError();
  }
  pco_Errors()->v_PutError(std::move(po_Kept));
}

bool sb_IsMarkerError(uint32_t n_Code)
{
  return n_Code >= 33200 && n_Code <= 33249;
}

// The header writer writes the style sheet where the header's text holds
// its group: a document that had none gets one after its other tables, or
// the styles the tools add would be named in the text and defined nowhere.
void sv_PlaceStyleSheet(CT_RTF_Header* pco_Header)
{
  static const unsigned sh_StyleSheet = CT_RTF_Control::sh_GetKnownControl("stylesheet");
  static const unsigned ah_Before[] = {CT_RTF_Control::sh_GetKnownControl("fonttbl"),
                                       CT_RTF_Control::sh_GetKnownControl("filetbl"),
                                       CT_RTF_Control::sh_GetKnownControl("colortbl")};
  CT_RTF_Text* pco_Text = pco_Header->pco_GetText();
  if (pco_Text->pco_GetGroup(1, -1, {sh_StyleSheet}))
    return;
  int i_At = 1;
  for (unsigned n = 1; n <= pco_Text->n_GetItems(); ++n)
    if (const auto* pcco = pco_IsA<const CT_RTF_Group>(pco_Text->pco_AtGetItem(n)))
      if (std::find(std::begin(ah_Before), std::end(ah_Before), pcco->h_GetControl()) != std::end(ah_Before))
        i_At = static_cast<int>(n) + 1;
  auto* pco_Group = new CT_RTF_Group;
  pco_Group->vv_SetControl(sh_StyleSheet);
  pco_Text->v_InTakeItem(i_At, pco_Group);
}
}  // namespace

CT_LV_FileProcessing::CT_LV_FileProcessing(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, unsigned n_Mode,
                                           CT_TMSet* pco_TMSet)
  : m_pco_Settings(pco_Settings), m_pco_TM(pco_TMSet->pco_GetMainTM()), m_n_Mode(n_Mode),
    m_po_Match(std::make_unique<CT_LumivarMatch>(pco_Error, pco_TMSet, pco_Settings, nullptr)),
    m_po_Markup(std::make_unique<CT_LV_MarkupConversion>(pco_Settings, m_pco_TM)),
    m_b_MultiSegmentFootnotes(pco_Settings->i_MultiSegmentFootnotes)
{
}

CT_LV_FileProcessing::~CT_LV_FileProcessing()
{
  m_po_Context.reset();
  m_po_Match.reset();
  m_po_Markup.reset();
}

void CT_LV_FileProcessing::v_SetLogFile(const CT_String& o_Path)
{
  if (o_Path.vb_IsEmpty())
  {
    m_o_TextLog = CT_WinFile();
    m_o_CSVLog = CT_WinFile();
    return;
  }
  m_o_TextLog = CT_WinFile(o_Path);
  m_o_CSVLog = CT_WinFile(o_Path);
  m_o_CSVLog.v_SetExtension(CT_UString(u"csv"));
}

std::string CT_LV_FileProcessing::so_CSVField(std::string_view o_Text)
{
  if (o_Text.find_first_of(";\"\r\n") == std::string_view::npos)
    return std::string(o_Text);
  std::string o_Field = "\"";
  for (char c : o_Text)
  {
    if (c == '"')
      o_Field += '"';
    o_Field += c;
  }
  return o_Field + '"';
}

void CT_LV_FileProcessing::vv_ProcessSegment(CT_RTF_CoarseSegment*, CT_RTF_CoarseSegment*) {}

void CT_LV_FileProcessing::v_TokenizeSegment(const CT_RTF_CoarseSegment* pcco_Segment, CT_TokenArray* pco_Tokens)
{
  pco_Tokens->v_Set(u' ');
  CT_Tokenizer* pco_Tokenizer = m_pco_TM->pco_GetSourceTokenizer();
  if (pcco_Segment == nullptr || pcco_Segment->pco_GetText() == nullptr || pco_Tokenizer == nullptr)
    return;
  const unsigned n_From = pcco_Segment->n_InGetPosition(1), n_To = pcco_Segment->n_InGetPosition(2);
  if (n_From == 0 || n_To < n_From)
    return;
  CT_TextTokenStream o_Stream(pcco_Segment->pco_GetText(), static_cast<int>(n_From), static_cast<int>(n_To));
  pco_Tokenizer->n_Tokenize(pco_Tokens, &o_Stream);
}

void CT_LV_FileProcessing::vv_BeginFile(const CT_WinFile&) {}
void CT_LV_FileProcessing::vv_EndFile(const CT_WinFile&) {}
void CT_LV_FileProcessing::vv_WriteTotals(bool) {}

void CT_LV_FileProcessing::v_WriteLog(std::string_view o_Text)
{
  if (m_o_TextLog.b_IsOpen())
    m_o_TextLog.vn_Write(o_Text.data(), unsigned(o_Text.size()));
}

void CT_LV_FileProcessing::v_WriteCSV(std::string_view o_Text)
{
  if (m_o_CSVLog.b_IsOpen())
    m_o_CSVLog.vn_Write(o_Text.data(), unsigned(o_Text.size()));
}

void CT_LV_FileProcessing::v_WriteTime()
{
  // The ctime layout without its line end: "Sun Dec 13 22:04:41 2026".
  const std::time_t n_Now = std::time(nullptr);
  std::tm so_Local{};
  localtime_r(&n_Now, &so_Local);
  char ac_Text[64];
  const size_t n_Length = std::strftime(ac_Text, sizeof ac_Text, "%a %b %e %H:%M:%S %Y", &so_Local);
  v_WriteLog(std::string_view(ac_Text, n_Length));
}

unsigned CT_LV_FileProcessing::sn_Percent(uint64_t n_Part, uint64_t n_Whole)
{
  if (n_Whole == 0)
    return 0;
  return unsigned(std::min<uint64_t>(n_Part, n_Whole) * 100 / n_Whole);
}

void CT_LV_FileProcessing::v_SpeakProgress(uint64_t n_FilePercent)
{
  vv_Speak(nullptr, sn_NotifyProgress, unsigned(n_FilePercent),
           sn_Percent(m_pco_Counter->m_n_JobPosition, m_pco_Counter->m_n_JobSize),
           static_cast<const void*>(m_pco_Counter));
}

void CT_LV_FileProcessing::v_ProcessFiles(const char* qccz_Title, bool b_StopOnSizingError)
{
  CT_ErrorManager* pco = pco_Errors();
  const std::string o_Title(qccz_Title);
  m_pco_Counter->vv_Reset();
  m_ao_Backups.clear();
  m_ao_SharedBackups.clear();
  {
    // The backup names that two documents of the list would share.
    std::map<std::string, std::string> ao_Owner;
    for (unsigned n = 1; n <= m_o_FileList.n_GetCount(); ++n)
    {
      const std::string o_Document = CT_WinFile::so_ToUtf8(m_o_FileList.pcco_Get(n)->o_GetText());
      const std::string o_Key = so_FileKey(so_PlainBackup(o_Document));
      const auto [it, b_New] = ao_Owner.emplace(o_Key, so_FileKey(o_Document));
      if (!b_New && it->second != so_FileKey(o_Document))
        m_ao_SharedBackups.insert(o_Key);
    }
  }
  m_n_Skipped = 0;
  const auto v_CloseLogs = [this] {
    if (m_o_TextLog.b_IsOpen())
      m_o_TextLog.vv_Close();
    if (m_o_CSVLog.b_IsOpen())
      m_o_CSVLog.vv_Close();
  };

  if (!m_o_TextLog.o_GetPath().vb_IsEmpty())
  {
    // The log is appended to and the CSV made anew: neither may be the
    // job's TM, another TM's file or a document.
    if (!b_MayWriteLogs())
      return;
    CT_UString o_Folder;
    m_o_TextLog.v_GetFolder(&o_Folder);
    if (!o_Folder.vb_IsEmpty() && !CT_FileSystem::sb_IsExistent(o_Folder))
    {
      pco->v_SetError(50104, u"Folder does not exist, was moved or renamed (%s)", o_Folder.qcuz_GetString());
      QLX_ADD_LOCATION();
      return;
    }
    // A folder under the log's name (or its CSV's) would only be "access
    // denied" to the open; the user is told what stands there.
    for (const CT_WinFile* pcco_Log : {&m_o_TextLog, &m_o_CSVLog})
    {
      std::error_code o_Code;
      if (std::filesystem::is_directory(so_Utf8(*pcco_Log), o_Code))
      {
        pco->v_SetError(5, u"Access is denied: %s is a folder; the log must be a file",
                        pcco_Log->o_GetPath().qcuz_GetString());
        QLX_ADD_LOCATION();
        return;
      }
    }
    m_o_TextLog.vv_Open(2, CT_File::et_Append, CT_File::et_ShareRead);
    if (!pco->b_IsPending())
      m_o_CSVLog.vv_Open(2, CT_File::et_CreateAlways, CT_File::et_ShareRead);
    if (pco->b_IsPending())
    {
      QLX_ADD_LOCATION();
      v_CloseLogs();
      return;
    }
  }

  for (unsigned n = 1; n <= m_o_FileList.n_GetCount(); ++n)
  {
    uint64_t n_Size = 0;
    if (CT_FileSystem::sb_GetSize(*m_o_FileList.pcco_Get(n), &n_Size))
      m_pco_Counter->m_n_JobSize += n_Size;
    else if (b_StopOnSizingError)
    {
      QLX_ADD_LOCATION();
      v_CloseLogs();
      return;
    }
    else
      pco->v_ClearError();
  }

  vv_BeginJob();
  if (pco->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_CloseLogs();
    return;
  }
  v_WriteLog("Start " + o_Title + ": ");
  v_WriteTime();
  const CT_WinFile* pcco_TMFile = m_pco_TM->pco_GetDataFile() ? m_pco_TM->pco_GetDataFile()->vpcco_GetFile() : nullptr;
  v_WriteLog("\r\n\r\nTranslation Memory: " + (pcco_TMFile ? so_Utf8(*pcco_TMFile) : std::string()) + "\r\n\r\n");
  vv_WriteCSVHeader();
  if (pco->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_CloseLogs();
    return;
  }

  // A run killed earlier may have left its temporary files beside the
  // documents; the documents themselves are whole (see the header). Runs
  // that only read documents convert them into working files there too, so
  // every run sweeps.
  std::set<std::string> ao_Folders;
  for (unsigned n = 1; n <= m_o_FileList.n_GetCount(); ++n)
    sv_RemoveLeftovers(
      std::filesystem::path(CT_WinFile::so_ToUtf8(m_o_FileList.pcco_Get(n)->o_GetText())).parent_path().string(),
      &ao_Folders);

  m_b_Abort = false;
  m_po_RunError.reset();
  m_b_Running = true;
  m_n_DoneBefore = 0;
  m_ao_Processed.clear();
  for (unsigned n = 1; n <= m_o_FileList.n_GetCount() && !m_b_Abort; ++n)
  {
    vv_Speak(nullptr, sn_NotifyFileStart, n);
    m_o_Working = CT_WinFile(*m_o_FileList.pcco_Get(n));
    m_o_Listed = m_o_Working;
    const std::string o_Path = so_Utf8(m_o_Working);
    v_WriteLog(o_Path + "\r\n\r\n");
    v_WriteCSV("\r\n" + so_CSVField(o_Path) + ";");
    m_b_SubDocument = false;
    // A listed document named again in a file table is not walked twice.
    m_ao_Processed.insert(std::u16string(m_o_Working.o_GetPath().o_GetText()));
    if (b_ProcessDocument())
      v_ProcessSubDocuments(std::move(m_ao_SubDocuments));
    else
    {
      QLX_ADD_LOCATION();
      v_SkipDocument();
    }
  }

  m_pco_Counter->m_n_JobPosition = m_pco_Counter->m_n_JobSize;
  vv_Speak(nullptr, sn_NotifyProgress, 0u, 100u, static_cast<const void*>(m_pco_Counter));
  v_WriteLog(o_Title + " Total\r\n\r\n");
  vv_WriteTotals(false);
  // The closing line tells whether every document went through.
  v_WriteLog(o_Title + (m_b_Abort          ? std::string(" aborted! ")
                        : m_n_Skipped == 0 ? std::string(" finished successfully! ")
                                           : " finished with " + so_Counted(m_n_Skipped, "document") + " skipped "));
  v_WriteTime();
  v_WriteLog("\r\n" + std::string(80, '=') + "\r\n\r\n");
  v_CloseLogs();
  v_EndHold(false);
  vv_EndJob();
  m_b_Running = false;
  if (m_po_RunError)
  {
    m_po_RunError->b_Held = false;
    pco->v_PutError(std::move(m_po_RunError));
  }
  QLX_ADD_LOCATION();
}

void CT_LV_FileProcessing::v_MakeContext()
{
  m_po_Context = std::make_unique<CT_RTFFileContext>();
  m_po_Context->v_SetTextColors(m_pco_Settings->n_SourceColor, m_pco_Settings->n_ExactTargetColor,
                                m_pco_Settings->n_FuzzyTargetColor);
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  m_po_Context->v_SetSourceDEFLANG(
    static_cast<int>(CT_Language::sn_MakeLanguageID(pcso->so_Source.n_Primary, pcso->so_Source.n_Sub)));
  if (const st_TMLanguage* pcso_Target = m_pco_TM->pcso_GetCurrentTarget())
    m_po_Context->v_SetTargetDEFLANG(
      static_cast<int>(CT_Language::sn_MakeLanguageID(pcso_Target->n_Primary, pcso_Target->n_Sub)));
  m_pco_TM->v_SetupSegmentator(m_po_Context->pco_GetSegmentator(), nullptr);
  m_pco_TM->v_MakeGroupPatterns(m_po_Context->pco_GetGroupPatterns());
}

bool CT_LV_FileProcessing::b_Prepare()
{
  CT_ErrorManager* pco = pco_Errors();
  m_b_Converted = false;
  m_n_ListedSize = 0;
  m_o_Output = CT_WinFile();
  uint64_t n_Size = 0;
  m_n_Type = n_GetFileType(m_o_Listed.o_GetPath(), &n_Size);
  QLX_RETURN_IF_ERROR(false);
  if (n_Size == 0)
  {
    pco->v_SetError(50101, u"File empty");
    QLX_ADD_LOCATION();
    return false;
  }
  if (!sb_IsSupported(m_n_Type))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // A document replaced under its own name must be one that may be
  // written: the rename that puts the result in place would not ask.
  if (m_n_Mode != es_ModeAnalyse && b_BacksUp() && CT_FileSystem::sb_IsReadOnly(m_o_Listed.o_GetPath()))
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_AccessDenied, m_o_Listed.o_GetSystemPath());
    QLX_ADD_LOCATION();
    return false;
  }
  if (m_n_Type != QuelixBatch::et_TypeRTF)
  {
    // A conversion may take long: the TM is not held through it (the
    // analysis holds it from document to document otherwise); the first
    // unit walked takes it again.
    v_EndHold(false);
    QLX_RETURN_IF_ERROR(false);
    m_n_ListedSize = n_Size;
    if (!b_ConvertToRTF() || !CT_FileSystem::sb_GetSize(m_o_Working.o_GetPath(), &n_Size))
    {
      QLX_ADD_LOCATION();
      return false;
    }
  }
  // The whole working RTF is read into memory, at about ten times its
  // size: past the bound it is refused, as the conversion reader refuses it.
  if (n_Size > CT_RTFFileReader::sn_MaxInputBytes)
  {
    pco->v_SetError(sn_Convert_FileRefused, u"%s holds %llu bytes of RTF, more than the %llu a document may have",
                    m_o_Listed.o_GetPath().qcuz_GetString(), static_cast<unsigned long long>(n_Size),
                    static_cast<unsigned long long>(CT_RTFFileReader::sn_MaxInputBytes));
    QLX_ADD_LOCATION();
    return false;
  }
  m_pco_Counter->m_n_FileSize = n_Size;
  if (m_b_SubDocument)
    m_pco_Counter->m_n_JobSize += m_b_Converted ? m_n_ListedSize : n_Size;
  if (!m_po_Context)
    v_MakeContext();
  QLX_RETURN_IF_ERROR(false);
  if (m_n_Mode != es_ModeAnalyse)
  {
    CT_UString o_Name(m_o_Working.o_GetPath());
    CT_FileSystem::sv_MakeTemporaryName(&o_Name, u"$QLX", u"RTF", 0);
    QLX_RETURN_IF_ERROR(false);
    m_o_Output = CT_WinFile(o_Name);
  }
  m_n_TaggingErrors = 0;
  return true;
}

bool CT_LV_FileProcessing::b_Open()
{
  m_po_Context->vv_Open(&m_o_Working, m_n_Mode != es_ModeAnalyse ? &m_o_Output : nullptr, m_b_MultiSegmentFootnotes);
  QLX_RETURN_IF_ERROR(false);
  m_b_ContextOpen = true;
  v_CollectSubDocuments();
  vv_BeginFile(m_b_Converted ? m_o_Listed : m_o_Working);
  QLX_RETURN_IF_ERROR(false);
  if (CT_TranslationMemory* pco_TM = vpco_MappingTM())
    v_MapOntoTM(pco_TM);
  QLX_RETURN_IF_ERROR(false);
  vv_FileReady();
  QLX_RETURN_IF_ERROR(false);
  return true;
}

void CT_LV_FileProcessing::v_MapOntoTM(CT_TranslationMemory* pco_TM)
{
  CT_RTFFileContext* pco = m_po_Context.get();
  CT_RTF_Header* pco_Old = pco->pco_GetOldHeader();
  CT_RTF_Header* pco_New = pco->pco_GetNewHeader();
  CT_RTF_XlateTM o_Xlate;
  o_Xlate.v_MakeXlateFontTable(pco_New->pco_GetFontTable(), pco_TM);
  QLX_RETURN_IF_ERROR();
  o_Xlate.v_MakeXlateStyleSheet(pco_New->pco_GetStyleSheet(), pco_Old->pco_GetStyleSheet(), pco_TM,
                                pco_Old->pco_GetFontTable());
  QLX_RETURN_IF_ERROR();
  pco_New->v_XlateFonts(pco_Old->pco_GetFontTable());
  // The colours the tools and their styles name (\cf1 to \cf16, the
  // settings' text colours among them) index the document's own table,
  // which may have fewer entries: a missing number gets its default
  // colour; the document's entries stay.
  CT_RTF_EmitClipboard::sv_CompleteColors(pco_New);
  CT_RTF_StyleSheet* pco_Sheet = pco_New->pco_GetStyleSheet();
  pco_TM->v_AddOwnStyles(1, pco_Sheet);
  QLX_RETURN_IF_ERROR();
  if (const CT_RTF_Style* pcco_Mark = pco_Sheet->pco_GetStyle(u"quelixMark"))
    pco->v_SetTagFormatting(pcco_Mark);
  if (const CT_RTF_Style* pcco_Error = pco_Sheet->pco_GetStyle(u"quelixError"))
    pco->v_SetErrorFormatting(pcco_Error);
  // The tools' own styles stay only where the document uses them (its
  // markers, terms, error marks): a cleaned document keeps none of them.
  if (m_n_Mode != es_ModeAnalyse)
    pco->v_SetStylesWrittenWhereUsed(u"quelix");
  sv_PlaceStyleSheet(pco_New);
}

void CT_LV_FileProcessing::v_CollectSubDocuments()
{
  m_ao_SubDocuments.clear();
  const CT_RTF_FileTable* pcco_Table = m_po_Context->pco_GetOldHeader()->pco_GetFileTable();
  if (!pcco_Table)
    return;
  CT_UString o_Folder;
  m_o_Working.v_GetFolder(&o_Folder);
  for (unsigned n = 1; n <= pcco_Table->n_GetFiles(); ++n)
  {
    const CT_UString o_Name(*pcco_Table->pco_AtGetFile(n)->pcco_GetFile());
    if (o_Name.vb_IsEmpty())
      continue;
    // The file object turns a Windows path into the system's form.
    CT_WinFile o_File(o_Name);
    std::u16string o_Path(o_File.o_GetPath().o_GetText());
    if (o_Path.front() != u'/')
      o_Path = std::u16string(o_Folder.o_GetText()) + o_Path;
    m_ao_SubDocuments.push_back(std::move(o_Path));
  }
}

void CT_LV_FileProcessing::v_ProcessSubDocuments(std::vector<std::u16string> ao_Table)
{
  for (size_t n = 0; n < ao_Table.size() && !m_b_Abort; ++n)
  {
    if (!m_ao_Processed.insert(ao_Table[n]).second)
      continue;
    m_o_Working = CT_WinFile(ao_Table[n]);
    m_o_Listed = m_o_Working;
    v_WriteLog("SubDocument " + so_Utf8(m_o_Working) + "\r\n\r\n");
    v_WriteCSV(";");
    m_b_SubDocument = true;
    if (b_ProcessDocument())
      v_ProcessSubDocuments(std::move(m_ao_SubDocuments));
    else
    {
      QLX_ADD_LOCATION();
      v_SkipDocument();
    }
  }
}

bool CT_LV_FileProcessing::b_Walk()
{
  const bool b_Walked = b_WalkParagraphs();
  if (m_n_Mode != es_ModeAnalyse || !b_Walked)
    v_EndHold(false);
  return b_Walked && !pco_Errors()->b_IsPending();
}

void CT_LV_FileProcessing::v_HoldUnit()
{
  const bool b_Taking = !m_o_Hold.b_IsHeld();
  m_o_Hold.v_BeforeUnit(m_pco_TM, vb_StoresInTM());
  if (!b_Taking || !m_o_Hold.b_IsStoring())
    return;
  for (bool b_Job : {false, true})
    if (const st_LV_Counts* pcso = vpso_StoredCounts(b_Job))
      m_aso_BeforeGroup[b_Job ? 1 : 0] = *pcso;
}

void CT_LV_FileProcessing::v_EndHold(bool b_AfterUnit)
{
  if (b_AfterUnit ? m_o_Hold.b_AfterUnit() : m_o_Hold.b_Release())
    return;
  // The group's units were counted as stored, one by one: none of them is.
  for (bool b_Job : {false, true})
    if (st_LV_Counts* pso = vpso_StoredCounts(b_Job))
      *pso = m_aso_BeforeGroup[b_Job ? 1 : 0];
}

bool CT_LV_FileProcessing::b_WalkParagraphs()
{
  CT_ErrorManager* pco = pco_Errors();
  CT_LV_Counter* pco_Counter = m_pco_Counter;
  while (!m_b_Abort)
  {
    if (!m_po_Context->vb_GetNextParagraph(1))
    {
      if (!pco->b_IsPending())
        break;
      QLX_ADD_LOCATION();
      const uint32_t n_Code = pco->n_GetErrorCode();
      const bool b_TooLong = n_Code == CT_TextContext::sn_ParagraphTooLong;
      if (!sb_IsMarkerError(n_Code) && !b_TooLong)
        return false;
      pco->v_HoldError();
      const std::u16string o_Message(pco->qcuz_GetErrorMessage());
      if (b_TooLong)
        v_WriteLog("\r\n Paragraph at offset " + std::to_string(m_po_Context->vn_GetOffset()) +
                   " skipped: " + CT_WinFile::so_ToUtf8(o_Message) + ".\r\n");
      else
      {
        ++m_n_TaggingErrors;
        v_WriteLog("\r\n Tagging error \"" + CT_WinFile::so_ToUtf8(o_Message) + "\" at offset " +
                   std::to_string(m_po_Context->vn_GetOffset()) + ". Paragraph skipped!\r\n");
      }
      vv_Speak(nullptr, sn_NotifyError, o_Message.c_str());
    }
    else
    {
      bool b_First = true;
      while (!m_b_Abort && m_po_Context->vb_GetNextUnit())
      {
        if (m_f_Pump)
          m_f_Pump();
        v_HoldUnit();
        QLX_RETURN_IF_ERROR(false);
        vv_ProcessSegment(m_po_Context->pco_GetSource(), m_po_Context->pco_GetTarget());
        QLX_RETURN_IF_ERROR(false);
        v_EndHold(true);
        QLX_RETURN_IF_ERROR(false);
        vv_Speak(nullptr, sn_NotifySegmentDone, static_cast<const void*>(pco_Counter));
        if (std::exchange(b_First, false))
        {
          ++pco_Counter->m_o_File.an_Counts[st_LV_Counts::es_Paragraphs];
          ++pco_Counter->m_o_Job.an_Counts[st_LV_Counts::es_Paragraphs];
        }
      }
      QLX_RETURN_IF_ERROR(false);
    }
    // Progress, in 64 bits: a position times 100 does not fit 32 bits past
    // 42.9 MB.
    m_po_Context->v_SetCurrent(nullptr, 0);
    pco_Counter->m_n_FilePosition = m_po_Context->vn_GetOffset();
    const uint64_t n_FilePercent = sn_Percent(pco_Counter->m_n_FilePosition, pco_Counter->m_n_FileSize);
    if (m_b_Converted)
      pco_Counter->m_n_FilePosition = n_FilePercent * m_n_ListedSize / 100;
    pco_Counter->m_n_JobPosition = m_n_DoneBefore + pco_Counter->m_n_FilePosition;
    v_SpeakProgress(n_FilePercent);
  }
  vv_EndText();
  QLX_RETURN_IF_ERROR(false);
  return true;
}

bool CT_LV_FileProcessing::b_MakeBackup()
{
  // "<name>.BAK"; "<name>.<ext>.BAK" for each of the documents of the list
  // that would share "<name>.BAK" (a.rtf and a.docx in one list), whatever
  // their order, for a document meeting a backup this run made of another
  // one (a sub-document), and for a document named "<name>.BAK" itself.
  const std::string o_Listed = so_Utf8(m_o_Listed), o_Document = so_FileKey(o_Listed);
  std::string o_Name = so_PlainBackup(o_Listed), o_Key = so_FileKey(o_Name);
  const auto it_Made = m_ao_Backups.find(o_Key);
  if (o_Key == o_Document || m_ao_SharedBackups.count(o_Key) != 0 ||
      (it_Made != m_ao_Backups.end() && it_Made->second != o_Document))
  {
    o_Name = o_Listed + ".BAK";
    o_Key = so_FileKey(o_Name);
  }
  // A document the run met before (listed twice) keeps the backup of how
  // it was before the run.
  if (const auto it = m_ao_Backups.find(o_Key); it != m_ao_Backups.end() && it->second == o_Document)
    return true;
  // A copy, put into place atomically over an older backup: the document
  // itself stays under its name until the result replaces it.
  if (!CT_FileSystem::sb_Copy(m_o_Listed.o_GetPath(), CT_UString(CT_WinFile::so_FromUtf8(o_Name)), false))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  m_ao_Backups[o_Key] = o_Document;
  return true;
}

bool CT_LV_FileProcessing::b_ConvertToRTF()
{
  CT_UString o_Name(m_o_Listed.o_GetPath());
  CT_FileSystem::sv_MakeTemporaryName(&o_Name, u"$QLX", u"RTF", 0);
  QLX_RETURN_IF_ERROR(false);
  m_o_Working = CT_WinFile(o_Name);
  m_b_Converted = true;
  if (QuelixBatch::sn_TypeKind(m_n_Type) == QuelixBatch::et_TypeWordProcessor)
    v_ConvertWithWord(m_o_Listed.o_GetPath(), m_o_Working.o_GetPath());
  else
    m_po_Markup->b_ToRTF(m_n_Type, so_Utf8(m_o_Listed), so_Utf8(m_o_Working));
  QLX_RETURN_IF_ERROR(false);
  return true;
}

bool CT_LV_FileProcessing::b_WriteBack()
{
  if (QuelixBatch::sn_TypeKind(m_n_Type) != QuelixBatch::et_TypeWordProcessor)
  {
    const bool b_Done = m_n_Mode == es_ModeTranslate
                          ? m_po_Markup->b_WriteBilingual(m_n_Type, so_Utf8(m_o_Listed), so_Utf8(m_o_Working))
                          : m_po_Markup->b_WriteBack(m_n_Type, so_Utf8(m_o_Listed), so_Utf8(m_o_Working));
    if (!b_Done)
      QLX_ADD_LOCATION();
    return b_Done;
  }
  // Into a file of the document's own format beside it, then renamed over
  // it: the document is whole at every moment.
  CT_UString o_Extension;
  m_o_Listed.v_GetExtension(&o_Extension);
  CT_UString o_Name(m_o_Listed.o_GetPath());
  CT_FileSystem::sv_MakeTemporaryName(&o_Name, u"$QLX", std::u16string_view(o_Extension.o_GetText()), 0);
  QLX_RETURN_IF_ERROR(false);
  v_ConvertWithWord(m_o_Working.o_GetPath(), o_Name);
  if (pco_Errors()->b_IsPending() || !CT_FileSystem::sb_RenameReplacing(o_Name, m_o_Listed.o_GetPath()))
  {
    QLX_ADD_LOCATION();
    sv_RemoveQuietly(o_Name);
    return false;
  }
  return true;
}

bool CT_LV_FileProcessing::b_BacksUp() const
{
  const unsigned n_Kind = QuelixBatch::sn_TypeKind(m_n_Type);
  const bool b_Page = n_Kind == QuelixBatch::et_TypeHTML || n_Kind == QuelixBatch::et_TypeSGML;
  return n_Kind == QuelixBatch::et_TypeRTF || n_Kind == QuelixBatch::et_TypeWordProcessor ||
         (b_Page && m_n_Mode == es_ModeCleanUp);
}

bool CT_LV_FileProcessing::b_Finish()
{
  m_po_Context->vv_Close(m_pco_Settings->i_StripUnusedFonts, m_pco_Settings->i_StripUnusedStyles);
  m_b_ContextOpen = false;
  QLX_RETURN_IF_ERROR(false);
  if (m_n_Mode != es_ModeAnalyse)
  {
    if (m_b_Abort)
      sv_RemoveQuietly(m_o_Output.o_GetPath());
    else
    {
      if (m_pco_Settings->i_KeepBackup && b_BacksUp() && !b_MakeBackup())
        return false;
      // One rename puts the result in place: the document is never missing.
      if (!CT_FileSystem::sb_RenameReplacing(m_o_Output.o_GetPath(), m_o_Working.o_GetPath()))
      {
        QLX_ADD_LOCATION();
        return false;
      }
    }
    m_o_Output = CT_WinFile();
  }
  if (m_b_Converted)
  {
    const bool b_Written = m_n_Mode == es_ModeAnalyse || m_b_Abort || b_WriteBack();
    sv_RemoveQuietly(m_o_Working.o_GetPath());
    if (!b_Written)
      return false;
  }
  CT_LV_Counter* pco_Counter = m_pco_Counter;
  m_n_DoneBefore += m_b_Converted ? m_n_ListedSize : pco_Counter->m_n_FileSize;
  pco_Counter->m_n_JobPosition = m_n_DoneBefore;
  v_SpeakProgress(100);
  vv_WriteTotals(true);
  pco_Counter->vv_ResetFile();
  vv_EndFile(m_b_Converted ? m_o_Listed : m_o_Working);
  QLX_RETURN_IF_ERROR(false);
  return true;
}

void CT_LV_FileProcessing::v_SkipDocument()
{
  CT_ErrorManager* pco = pco_Errors();
  ++m_n_Skipped;
  pco->v_HoldError();
  const std::u16string o_Message(pco->qcuz_GetErrorMessage());
  v_RemoveTemporaries();
  vv_Speak(nullptr, sn_NotifyError, o_Message.c_str());
  const std::string o_Text = CT_WinFile::so_ToUtf8(o_Message);
  v_WriteLog(" " + o_Text + "\r\n File skipped!\r\n\r\n");
  v_WriteCSV("File skipped;" + so_CSVField(o_Text));
  if (pco->n_GetErrorCode() == CT_DatabaseError::sn_LockFailed)
  {
    m_po_RunError = pco->po_TakeError();
    m_b_Abort = true;
  }
}

void CT_LV_FileProcessing::v_RemoveTemporaries()
{
  // An open context is released without writing; the next document makes
  // a fresh one.
  if (m_b_ContextOpen)
  {
    std::unique_ptr<st_Error> po_Kept = pco_Errors()->po_TakeError();
    m_po_Context.reset();
    pco_Errors()->v_PutError(std::move(po_Kept));
    m_b_ContextOpen = false;
  }
  sv_RemoveQuietly(m_o_Output.o_GetPath());
  m_o_Output = CT_WinFile();
  if (m_b_Converted)
    sv_RemoveQuietly(m_o_Working.o_GetPath());
}
