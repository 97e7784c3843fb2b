// CT_LV_TrademarkCheck: the job's course (the terminology conversation, the
// lists and their key indexes, the document's two styles) and the reports
// (TrademarkCheck.h). The units are examined in TrademarkCheckUnit.cpp.
#include "GUI/Batch/TrademarkCheck.h"
#include "GUI/Batch/ReportFormat.h"

#include "GUI/Shell/GlossariaInterface.h"

#include "Foundation/Database/IndexFile/IndexFile.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Text/CodePage.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TMSetup.h"
#include "TranslationMemory/TranslationMemory.h"

using namespace QuelixReport;

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The two styles every checked document gets.
constexpr const char sacz_Styles[] = "{\\stylesheet {\\cs1\\b\\cf5 quelixTrademark;} {\\cs2\\cf2 quelixPotential;}}";
constexpr const char16_t* sqcuz_Trademark = u"quelixTrademark";
constexpr const char16_t* sqcuz_Potential = u"quelixPotential";

constexpr const char* sqccz_PotentialHeader = "POTENTIAL\tCONTEXT\tCHANGE\tCATEGORY\r\n";
constexpr const char* sqccz_TrademarkHeader = "TM\tCONTEXT\tCHANGE\tOWNER\r\n";

// Runs f with the pending error (if any) put aside, and puts it back.
template <class F>
void sv_KeepingError(F f)
{
  std::unique_ptr<st_Error> po_Kept = so_Errors.po_TakeError();
  f();
  so_Errors.v_ClearError();
  so_Errors.v_PutError(std::move(po_Kept));
}

void sv_Write(CT_WinFile* pco_File, std::string_view o_Text)
{
  pco_File->vn_Write(o_Text.data(), static_cast<unsigned>(o_Text.size()));
}
}  // namespace

CT_LV_TrademarkCheck::CT_LV_TrademarkCheck(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                                           CT_GlossariaInterface* pco_Glossaria)
  : CT_LV_FileProcessing(pco_Error, pco_Settings, es_ModeCleanUp, pco_TMSet), m_pco_Glossaria(pco_Glossaria)
{
  v_SetCounter(&m_o_Counter);
}

CT_LV_TrademarkCheck::~CT_LV_TrademarkCheck()
{
  sv_CloseLists(&m_so_FileLists);
  sv_CloseLists(&m_so_JobLists);
  if (m_b_Connected)
    sv_KeepingError([this] { m_pco_Glossaria->v_Disconnect(); });
}

void CT_LV_TrademarkCheck::v_SetOptions(int i_TrademarkIndex, int i_ApprovedIndex, bool b_FileLists, bool b_JobLists)
{
  m_i_TrademarkIndex = i_TrademarkIndex;
  m_i_ApprovedIndex = i_ApprovedIndex;
  m_b_FileLists = b_FileLists;
  m_b_JobLists = b_JobLists;
}

// ---- the job's course

void CT_LV_TrademarkCheck::vv_BeginJob()
{
  if (m_pco_Glossaria == nullptr)
  {
    sv_RaiseAppError(CT_GlossariaInterface::es_NotLoaded);
    QLX_ADD_LOCATION();
    return;
  }
  const CT_TranslationMemory* pcco_TM = pco_GetTM();
  const st_TMSetup* pcso_Setup = pcco_TM->pcso_GetSetup();
  m_pco_Glossaria->v_SetLanguage(
    CT_Language::sn_MakeLanguageID(pcso_Setup->so_Source.n_Primary, pcso_Setup->so_Source.n_Sub));
  m_pco_Glossaria->v_Connect();
  QLX_RETURN_IF_ERROR();
  m_b_Connected = true;
  m_pcco_Tools = pcco_TM->pcco_GetSourceTools();
  m_n_CodePage = m_pcco_Tools ? m_pcco_Tools->n_GetDefaultCodePage() : 0;
  m_pco_Glossaria->v_SetTarget(m_i_ApprovedIndex);
  if (!so_Errors.b_IsPending() && m_b_JobLists && !pco_GetTextLog()->o_GetPath().vb_IsEmpty())
    v_OpenLists(&m_so_JobLists, *pco_GetTextLog(), *pco_GetTextLog(), u"ix1");
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    sv_KeepingError([this] { m_pco_Glossaria->v_Disconnect(); });
    m_b_Connected = false;
  }
}

void CT_LV_TrademarkCheck::vv_EndJob()
{
  sv_CloseLists(&m_so_FileLists);
  sv_CloseLists(&m_so_JobLists);
  if (m_b_Connected)
    sv_KeepingError([this] { m_pco_Glossaria->v_Disconnect(); });
  m_b_Connected = false;
}

void CT_LV_TrademarkCheck::vv_BeginFile(const CT_WinFile& o_Document)
{
  // A document skipped before its end left its lists open.
  sv_CloseLists(&m_so_FileLists);
  if (!m_b_FileLists)
    return;
  const CT_WinFile* pcco_Log = pco_GetTextLog();
  v_OpenLists(&m_so_FileLists, o_Document, pcco_Log->o_GetPath().vb_IsEmpty() ? o_Document : *pcco_Log, u"ix2");
  QLX_ADD_LOCATION();
}

void CT_LV_TrademarkCheck::vv_EndFile(const CT_WinFile&)
{
  sv_CloseLists(&m_so_FileLists);
}

std::unique_ptr<CT_RTF_Formatting> CT_LV_TrademarkCheck::po_StyleFormatting(const char16_t* qcuz_Name) const
{
  const CT_RTF_StyleSheet* pcco_Sheet = pco_GetContext()->pco_GetNewHeader()->pco_GetStyleSheet();
  const CT_RTF_Style* pcco_Style = pcco_Sheet ? pcco_Sheet->pco_GetStyle(qcuz_Name) : nullptr;
  if (pcco_Style == nullptr)
    return nullptr;
  auto po = std::make_unique<CT_RTF_Formatting>();
  po->n_TakeItem(CT_RTF_Control::sh_GetControl("cs"), pcco_Style->i_GetNumber(), nullptr);
  po->v_Take(pcco_Style->pcco_GetOnFormatting());
  return po;
}

void CT_LV_TrademarkCheck::vv_FileReady()
{
  static const unsigned sh_CS = CT_RTF_Control::sh_GetControl("cs");
  CT_RTF_Header* pco_Header = pco_GetContext()->pco_GetNewHeader();
  if (pco_Header->pco_GetStyleSheet() == nullptr)
    pco_Header->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  CT_RTF_StyleSheet* pco_Sheet = pco_Header->pco_GetStyleSheet();
  CT_RTF_StyleSheet o_Own;
  const CT_CString o_Rtf(sacz_Styles);
  CT_TextActors::sv_BuildStyleSheet(&o_Own, &o_Rtf);
  QLX_RETURN_IF_ERROR();
  // The document's own styles keep their numbers: a style it lacks takes
  // a number none of its styles has.
  for (unsigned n = 1; n <= o_Own.n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco_Own = o_Own.pco_AtGetStyle(n);
    if (pco_Sheet->pco_GetStyle(pcco_Own->qcuz_GetName()) != nullptr)
      continue;
    auto* pco_New = new CT_RTF_Style(pcco_Own);
    pco_New->v_SetStyleControlValue(sh_CS, pco_Sheet->i_GetFreeNumber());
    pco_New->v_ChangeUse(1);
    pco_Sheet->v_AtTakeStyle(0, pco_New);
  }
  m_po_Trademark = po_StyleFormatting(sqcuz_Trademark);
  m_po_Potential = po_StyleFormatting(sqcuz_Potential);
}

// ---- lists and key indexes

std::string CT_LV_TrademarkCheck::o_To8(std::u16string_view o) const
{
  std::string o_Bytes;
  // A character the page lacks becomes its default character; a page the
  // system cannot convert leaves the bytes empty (and no error: a list
  // line is never worth a skipped document).
  sv_KeepingError([&] { CT_CodePage::sb_FromUnicode(m_n_CodePage, o.data(), o.size(), o_Bytes); });
  return o_Bytes;
}

void CT_LV_TrademarkCheck::v_OpenLists(st_Lists* pso, const CT_WinFile& o_Named, const CT_WinFile& o_KeysNamed,
                                       std::u16string_view o_KeysExtension)
{
  const CT_TranslationMemory* pcco_TM = pco_GetTM();
  CT_WinFile o_Keys(o_KeysNamed);
  o_Keys.v_SetExtension(CT_UString(o_KeysExtension));
  pso->po_Keys = std::make_unique<CT_IndexFile>(&o_Keys);
  const st_TMSetup* pcso_Setup = pcco_TM->pcso_GetSetup();
  pso->po_Keys->v_Create(CT_IndexFile::et_KeyNarrow,
                         CT_Language::sn_MakeLanguageID(pcso_Setup->so_Source.n_Primary, pcso_Setup->so_Source.n_Sub),
                         0);
  pso->o_Potential = CT_WinFile(o_Named);
  pso->o_Potential.v_SetExtension(CT_UString(u"ptl"));
  pso->o_Trademarks = CT_WinFile(o_Named);
  pso->o_Trademarks.v_SetExtension(CT_UString(u"tm"));
  for (auto [pco_File, qccz_Header] :
       {std::pair{&pso->o_Potential, sqccz_PotentialHeader}, std::pair{&pso->o_Trademarks, sqccz_TrademarkHeader}})
  {
    if (so_Errors.b_IsPending())
      break;
    pco_File->vv_Open(2, CT_File::et_CreateAlways, CT_File::et_ShareRead);
    if (!so_Errors.b_IsPending())
      sv_Write(pco_File, qccz_Header);
  }
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    sv_CloseLists(pso);
  }
}

void CT_LV_TrademarkCheck::sv_CloseLists(st_Lists* pso)
{
  sv_KeepingError([pso] {
    for (CT_WinFile* pco_File : {&pso->o_Potential, &pso->o_Trademarks})
      if (pco_File->b_IsOpen())
        pco_File->vv_Close();
    if (!pso->po_Keys)
      return;
    const CT_WinFile o_Keys(*pso->po_Keys->pcco_GetFile());
    pso->po_Keys.reset();
    CT_FileSystem::sb_Remove(o_Keys.o_GetPath());
  });
}

bool CT_LV_TrademarkCheck::sb_AddKey(st_Lists* pso, const std::string& o_Key)
{
  if (!pso->b_Open())
    return false;
  CT_Buffer o_Buffer;
  o_Buffer.v_Append(o_Key.c_str(), static_cast<unsigned>(o_Key.size() + 1));
  pso->po_Keys->v_AddKey(&o_Buffer, 1);
  if (so_Errors.b_IsPending() && so_Errors.n_GetErrorCode() == CT_IndexFile::sn_ErrorDuplicate)
  {
    so_Errors.v_ClearError();
    return false;
  }
  return !so_Errors.b_IsPending();
}

std::string CT_LV_TrademarkCheck::o_ListField(std::u16string_view o) const
{
  // A tab or a line end would break the list's columns.
  std::u16string o_Field(o);
  for (char16_t& u : o_Field)
    if (u == u'\t' || u == u'\r' || u == u'\n')
      u = u' ';
  return o_To8(o_Field);
}

void CT_LV_TrademarkCheck::v_ListPotential(std::u16string_view o_Word)
{
  const std::string o_Key = o_ListField(o_Word);
  const bool b_Job = sb_AddKey(&m_so_JobLists, o_Key);
  QLX_RETURN_IF_ERROR();
  const bool b_File = sb_AddKey(&m_so_FileLists, o_Key);
  QLX_RETURN_IF_ERROR();
  const std::string o_Line = o_Key + "\t" + o_ListField(m_o_Context) + "\t\t\r\n";
  if (b_Job)
    sv_Write(&m_so_JobLists.o_Potential, o_Line);
  if (b_File)
    sv_Write(&m_so_FileLists.o_Potential, o_Line);
  QLX_ADD_LOCATION();
}

void CT_LV_TrademarkCheck::v_ListTrademark(std::u16string_view o_Entry)
{
  const std::string o_Field = o_ListField(o_Entry);
  // "\n" keeps a trademark's key apart from the same word listed as a
  // potential trademark.
  const std::string o_Key = "\n" + o_Field;
  const bool b_Job = sb_AddKey(&m_so_JobLists, o_Key);
  QLX_RETURN_IF_ERROR();
  const bool b_File = sb_AddKey(&m_so_FileLists, o_Key);
  QLX_RETURN_IF_ERROR();
  if (!b_Job && !b_File)
    return;
  const std::u16string o_OwnerText = o_Owner();
  QLX_RETURN_IF_ERROR();
  const std::string o_Line = o_Field + "\t" + o_ListField(m_o_Context) + "\t\t" + o_ListField(o_OwnerText) + "\r\n";
  if (b_Job)
    sv_Write(&m_so_JobLists.o_Trademarks, o_Line);
  if (b_File)
    sv_Write(&m_so_FileLists.o_Trademarks, o_Line);
  QLX_ADD_LOCATION();
}

std::u16string CT_LV_TrademarkCheck::o_Owner()
{
  std::u16string o_Reply;
  if (!m_pco_Glossaria->b_RequestText(u"gl_sort", &o_Reply))
    return {};
  // Each field's content comes first, its description after it. A
  // terminology program that never ends the fields cannot hold the job.
  for (unsigned n = 0; n < sn_MaxFields; ++n)
  {
    std::u16string o_Content, o_Info;
    if (!m_pco_Glossaria->b_RequestText(u"gl_next_field", &o_Content))
      return {};
    const size_t n_First = o_Content.find_first_not_of(u" \t\r\n");
    o_Content = n_First == std::u16string::npos
                  ? std::u16string()
                  : o_Content.substr(n_First, o_Content.find_last_not_of(u" \t\r\n") - n_First + 1);
    if (o_Content == u"gl_no" || !m_pco_Glossaria->b_RequestText(u"gl_field_info", &o_Info))
      return {};
    const std::u16string_view o_Name = std::u16string_view(o_Info).substr(o_Info.rfind(u':') + 1);
    if (o_Name == u"OWNER" || o_Name == u"Owner")
      return o_Content;
  }
  return {};
}

// ---- reports

std::string CT_LV_TrademarkCheck::o_Totals(bool b_File) const
{
  using K = CT_LV_TrademarkCheckCounter;
  const std::array<uint32_t, K::es_Kinds>& an = b_File ? m_o_Counter.m_an_File : m_o_Counter.m_an_Job;
  constexpr const char* sqccz_Names[] = {" Normal Words    ", " Potential       ", " Trademarks!     ",
                                         " Total           "};
  std::string o;
  for (unsigned n = 0; n < K::es_Kinds; ++n)
    o += std::string(sqccz_Names[n]) + so_Number(an[n], 10) + "\r\n";
  const st_LV_Counts& rso = b_File ? m_o_Counter.m_o_File : m_o_Counter.m_o_Job;
  o += "\r\n\r\n";
  o += " Placeables      " + so_Number(rso.an_Counts[st_LV_Counts::es_Placeables], 10) + "\r\n";
  o += " Chars/Word      " + so_Number(sn_CharsPerWord(rso), 10, true) + "\r\n";
  o += " Segments        " + so_Number(rso.an_Counts[st_LV_Counts::es_Segments], 10) + "\r\n";
  return o + "\r\n\r\n\r\n\r\n";
}

std::string CT_LV_TrademarkCheck::o_CSVFields() const
{
  using K = CT_LV_TrademarkCheckCounter;
  const std::array<uint32_t, K::es_Kinds>& an = m_o_Counter.m_an_File;
  return so_CSVCharsPerWord(m_o_Counter.m_o_File) + ";" + so_CSVBlock(m_o_Counter.m_o_File) +
         std::to_string(an[K::es_Normal]) + ";" + std::to_string(an[K::es_Potential]) + ";" +
         std::to_string(an[K::es_Trademark]);
}

void CT_LV_TrademarkCheck::vv_WriteCSVHeader()
{
  v_WriteCSV("File;Chars/Word;Segments; Words;Placeables;Normal Words;Potential;Trademarks!;");
}

void CT_LV_TrademarkCheck::vv_WriteTotals(bool b_File)
{
  if (!pco_GetTextLog()->b_IsOpen())
    return;
  v_WriteLog(o_Totals(b_File));
  if (b_File)
    v_WriteCSV(o_CSVFields());
}
