/*
 * Turns HTML, SGML and TMX documents into an RTF working file and turns the processed RTF back
 * into a bilingual TMX file or into the document's own format. Each conversion is a chain in which
 * a reader sends events to an emitter that writes the output. b_ToRTF has to run first for a
 * document: it leaves the data type, the encoding and, for TMX, the header and file extension in
 * members that the later steps read. The HTML and SGML settings are loaded once at first need and
 * shared by the documents after that. Failures come back as false or null with the error pending.
 */
#include "GUI/Batch/MarkupConversion.h"

#include "GUI/Batch/DocumentType.h"
#include "GUI/Shell/LVSettings.h"

#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/RTF/RTFEmitter.h"
#include "Convert/RTF/RTFFileReader.h"
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/TMX/TMXEmitter.h"
#include "Convert/TMX/TMXReader.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <ctime>
#include <filesystem>

namespace
{
// Read at each call, so the manager is looked up when it is needed and not while the program's
// statics are being set up.
CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

// Paths travel through this code as UTF-8 strings, while the file system functions used here take
// a CT_UString.
CT_UString so_Name(const std::string& o_Path)
{
  return CT_UString(CT_WinFile::so_FromUtf8(o_Path));
}

// Forwards every event, noting whether the document was a Unicode file.
class CT_UnicodeWatch final : public CT_Convert_Emitter
{
public:
  // The next emitter is only borrowed and must live as long as the watch.
  explicit CT_UnicodeWatch(CT_Convert_Emitter* pco_Next) : m_pco_Next(pco_Next) {}
  // False until the document has begun, so it is asked after the reader has run.
  bool b_WasUnicode() const { return m_b_Unicode; }

  void vv_BeginDocument(int32_t i_CodePage, bool b_Unicode) override
  {
    m_b_Unicode = b_Unicode;
    m_pco_Next->vv_BeginDocument(i_CodePage, b_Unicode);
  }
  void vv_Text(std::u16string_view o_Text) override { m_pco_Next->vv_Text(o_Text); }
  void vv_Tag(std::u16string_view o_Tag, et_TagKind eo_Kind) override { m_pco_Next->vv_Tag(o_Tag, eo_Kind); }
  void vv_LineBreak() override { m_pco_Next->vv_LineBreak(); }
  void vv_EndParagraph() override { m_pco_Next->vv_EndParagraph(); }
  void vv_BeginUnit() override { m_pco_Next->vv_BeginUnit(); }
  void vv_UnitTarget(uint32_t n_Value) override { m_pco_Next->vv_UnitTarget(n_Value); }
  void vv_EndUnit() override { m_pco_Next->vv_EndUnit(); }
  void vv_EndDocument() override { m_pco_Next->vv_EndDocument(); }

private:
  CT_Convert_Emitter* m_pco_Next;
  bool m_b_Unicode = false;
};

// Runs a road into a file made anew; false with the error pending.
template <class F>
bool sb_WriteInto(const std::string& o_Path, F&& f_Road)
{
  // The inner block closes the file before the result is judged, so an error raised by the closing
  // also makes the conversion fail.
  bool b_Done = false;
  {
    CT_FileOutput o_File(o_Path);
    b_Done = o_File.vb_Open() && f_Road(static_cast<CT_Output*>(&o_File));
    o_File.vv_Close();
  }
  if (!b_Done || pco_Errors()->b_IsPending())
  {
    // A road may fail without saying why; it then gets a general error, so that false always comes
    // with an error pending. A more exact error that is already there is kept.
    if (!pco_Errors()->b_IsPending())
      pco_Errors()->v_SetError(1, u"The conversion of %S failed", o_Path.c_str());
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

// Runs a road into a temporary file beside o_Path and renames it over
// o_Path: the file there stays whole until the new one replaces it.
template <class F>
bool sb_WriteReplacing(const std::string& o_Path, F&& f_Road)
{
  CT_UString o_Temporary(so_Name(o_Path));
  CT_FileSystem::sv_MakeTemporaryName(&o_Temporary, u"$QLX", u"$", 0);
  QLX_RETURN_IF_ERROR(false);
  // The rename is tried only after the whole file was written and closed without an error;
  // otherwise the file at o_Path is not touched.
  if (sb_WriteInto(CT_WinFile::so_ToUtf8(o_Temporary.o_GetText()), f_Road) &&
      CT_FileSystem::sb_RenameReplacing(o_Temporary, so_Name(o_Path)))
    return true;
  QLX_ADD_LOCATION();
  // The error is put aside while the temporary file is removed, so that a failing removal cannot
  // take the place of the real cause.
  std::unique_ptr<st_Error> po_Kept = pco_Errors()->po_TakeError();
  CT_FileSystem::sb_Remove(o_Temporary);
  pco_Errors()->v_PutError(std::move(po_Kept));
  return false;
}

// Asks for the kind of the content, not of the file: a TMX file whose header names HTML as its
// data type counts as markup and is written back as such.
bool sb_IsMarkup(unsigned n_DataType)
{
  return n_DataType == CT_TMXHeader::eo_DataHTML || n_DataType == CT_TMXHeader::eo_DataSGML;
}

std::u16string so_Face(const st_TMLanguage* pcso)
{
  // Without a current target language the face is empty.
  if (pcso == nullptr)
    return {};
  const size_t n = std::char_traits<char16_t>::length(pcso->au_Font);
  return std::u16string(pcso->au_Font, std::min<size_t>(n, std::size(pcso->au_Font)));
}
}  // namespace

// The settings and the TM are used by later calls through these pointers, so both must stay alive
// as long as the conversion is in use.
CT_LV_MarkupConversion::CT_LV_MarkupConversion(const CT_LV_Settings* pcco_Settings, CT_TranslationMemory* pco_TM)
  : m_pcco_Settings(pcco_Settings), m_pco_TM(pco_TM)
{
}

// CT_Convert_SGMLSettings is a complete type at this point, which the owning pointers need to
// delete their settings.
CT_LV_MarkupConversion::~CT_LV_MarkupConversion() = default;

// Gives 0 for the target when the TM has no current target language.
unsigned CT_LV_MarkupConversion::n_Language(bool b_Target) const
{
  const st_TMLanguage* pcso = b_Target ? m_pco_TM->pcso_GetCurrentTarget() : &m_pco_TM->pcso_GetSetup()->so_Source;
  return pcso ? CT_Language::sn_MakeLanguageID(pcso->n_Primary, pcso->n_Sub) : 0;
}

// The settings stay owned by this object, and callers get the same object each time. Changes made
// through the pointer, such as the code pages set in b_ToRTF, are therefore seen by later uses
// too.
CT_Convert_SGMLSettings* CT_LV_MarkupConversion::pco_GetSettings(bool b_HTML)
{
  std::unique_ptr<CT_Convert_SGMLSettings>& ro_Settings = b_HTML ? m_po_HTMLSettings : m_po_SGMLSettings;
  if (ro_Settings)
    return ro_Settings.get();
  const CT_UString& ro_File = b_HTML ? m_pcco_Settings->o_HTMLSettingsFile : m_pcco_Settings->o_SGMLSettingsFile;
  // Filled as a local object and moved into the member only on success, so a half-read file never
  // ends up as the shared settings.
  auto po_Settings = std::make_unique<CT_Convert_SGMLSettings>();
  if (!CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(
        po_Settings.get(), CT_WinFile::so_ToUtf8(ro_File.o_GetText()).c_str(),
        CT_Convert_SGMLSettingsFunctions::es_DTDFromFile, nullptr, 1, 1, 0))
  {
    // Left unmade: the next document tries the file again. A file that is
    // not there is named missing: the user's mend differs (install or point
    // to it, not repair it). A bare name is looked up beside the program.
    std::string o_Name = CT_WinFile::so_ToUtf8(ro_File.o_GetText());
    // A name with a slash or backslash is taken as it stands; only a bare one gets the program
    // folder in front. The result serves the check for a missing file alone, and the messages show
    // the name as the user set it.
    if (!o_Name.empty() && o_Name.find_first_of("/\\") == std::string::npos)
      o_Name = CT_WinFile::so_ToUtf8(CT_LV_Settings::so_GetProgramFolder()) + o_Name;
    std::error_code o_Code;
    // With the error code this test does not throw; a path that cannot be examined gives false and
    // is reported as missing.
    const bool b_Missing = !std::filesystem::exists(CT_WinFile::so_Resolve(o_Name), o_Code);
    // The loader's own error is replaced by one of the two below, which name the settings file.
    pco_Errors()->v_ClearError();
    if (b_Missing)
      pco_Errors()->v_SetError(50009, u"File not found: %s", ro_File.qcuz_GetString());
    else
      pco_Errors()->v_SetError(50102, u"Invalid DTD settings file %s", ro_File.qcuz_GetString());
    QLX_ADD_LOCATION();
    return nullptr;
  }
  ro_Settings = std::move(po_Settings);
  return ro_Settings.get();
}

bool CT_LV_MarkupConversion::b_ToRTF(unsigned n_Type, const std::string& o_Listed, const std::string& o_Working)
{
  const unsigned n_Kind = QuelixBatch::sn_TypeKind(n_Type);
  if (n_Kind == QuelixBatch::et_TypeTMX)
  {
    return sb_WriteInto(o_Working, [&](CT_Output* pco_Output) {
      CT_RTFEmitter o_Rtf(pco_Output, 1, 1, 1);
      CT_TMXReader o_Reader(&o_Rtf, o_Listed);
      const bool b_Read = o_Reader.b_Read();
      // The reader lives only inside this function, so the header and the extension are copied out
      // for the later steps. This happens whether or not the reading succeeded.
      m_o_Description = *o_Reader.pcco_GetHeader();
      m_o_TMXExtension = o_Reader.o_GetExtension();
      return b_Read;
    });
  }
  const bool b_HTML = n_Kind == QuelixBatch::et_TypeHTML;
  CT_Convert_SGMLSettings* pco_Settings = pco_GetSettings(b_HTML);
  if (pco_Settings == nullptr)
  {
    QLX_ADD_LOCATION();
    return false;
  }
  CT_Convert_ReaderSettings& ro_Reader = pco_Settings->ro_GetReaderSettings();
  // The document is still in the source language here, so that language's ANSI code page applies.
  // It is set for every document because the settings object is shared.
  const unsigned n_CodePage = CT_LocaleInfo::sn_GetDefaultANSICodePage(n_Language(false));
  for (const auto eo : {CT_Convert_ReaderSettings::es_Document, CT_Convert_ReaderSettings::es_Fallback,
                        CT_Convert_ReaderSettings::es_Write})
    ro_Reader.v_SetCodePage(eo, n_CodePage);
  bool b_Unicode = (n_Type & QuelixBatch::et_TypeUnicodeBit) != 0;
  const bool b_Done = sb_WriteInto(o_Working, [&](CT_Output* pco_Output) {
    CT_RTFEmitter o_Rtf(pco_Output, 1, 1, 1);
    Filter::CT_CRLFFilter o_Filter(&o_Rtf, Filter::CT_CRLFFilter::es_Blanks, &ro_Reader);
    // Events go from the reader through the watch and the line break filter to the RTF emitter.
    // The watch stands first and so gets the reader's own report about the encoding.
    CT_UnicodeWatch o_Watch(&o_Filter);
    const bool b_Read = b_HTML ? CT_HTMLReader(&o_Watch, o_Listed, &ro_Reader).b_Read()
                               : CT_SGMLReader(&o_Watch, o_Listed, &ro_Reader).b_Read();
    // Either sign is enough: a file listed without the Unicode bit still counts as Unicode when
    // its reader finds it to be so.
    b_Unicode = b_Unicode || o_Watch.b_WasUnicode();
    return b_Read;
  });
  // Clears what the previous document left, such as the header of a TMX file, before this
  // document's values go in.
  m_o_Description.v_Set();
  m_o_Description.n_DataType = b_HTML ? CT_TMXHeader::eo_DataHTML : CT_TMXHeader::eo_DataSGML;
  // b_WriteBack later chooses its output encoding by this value, so a Unicode document is written
  // back as Unicode.
  m_o_Description.n_OEncoding = b_Unicode ? CT_TMXHeader::eo_EncodingUnicode : 0;
  return b_Done;
}

bool CT_LV_MarkupConversion::b_WriteBilingual(unsigned n_Type, const std::string& o_Listed,
                                              const std::string& o_Working)
{
  const unsigned n_DataType = m_o_Description.n_DataType;
  // For markup the formats of tags and text come from the settings; for other data only the TM's
  // source font is set.
  CT_3StTagFormat o_Source;
  std::string o_DTDFile;
  if (sb_IsMarkup(n_DataType))
  {
    const bool b_HTML = n_DataType == CT_TMXHeader::eo_DataHTML;
    const CT_Convert_SGMLSettings* pcco_Settings = pco_GetSettings(b_HTML);
    if (pcco_Settings == nullptr)
    {
      QLX_ADD_LOCATION();
      return false;
    }
    o_Source = pcco_Settings->ro_GetTagFormat();
    o_DTDFile = CT_WinFile::so_ToUtf8(
      (b_HTML ? m_pcco_Settings->o_HTMLSettingsFile : m_pcco_Settings->o_SGMLSettingsFile).o_GetText());
  }
  else
    o_Source.v_SetFace(so_Face(&m_pco_TM->pcso_GetSetup()->so_Source), CT_3StTagFormat::es_Text);
  // The target starts as a copy of the source format, so tags look the same on both sides and only
  // the text font differs.
  CT_3StTagFormat o_Target = o_Source;
  o_Target.v_SetFace(so_Face(m_pco_TM->pcso_GetCurrentTarget()), CT_3StTagFormat::es_Text);
  // A TMX document's header is its own; otherwise the file is this
  // program's, made now.
  const bool b_FromTMX = QuelixBatch::sn_TypeKind(n_Type) == QuelixBatch::et_TypeTMX;
  // The ending is added to the full name: "a.html" gives "a.html.bif", so documents that differ
  // only in their extension do not share a bilingual file.
  return sb_WriteReplacing(o_Listed + ".bif", [&](CT_Output* pco_Output) {
    CT_TMXEmitter o_Tmx(pco_Output, n_Language(false), n_Language(true), o_Source, o_Target, o_Listed, o_DTDFile);
    // The header is changed in place and must be complete before the reader below starts to send
    // the document through the emitter.
    CT_TMXHeader& ro_Header = o_Tmx.ro_GetHeader();
    if (b_FromTMX)
      ro_Header = m_o_Description;
    else
    {
      ro_Header.o_CreationTool.v_Set(u"MORVEX Lumivar for Windows");
      ro_Header.o_CreationToolVersion.v_Set(CT_WinFile::so_FromUtf8(sqccz_GetVersionString()).c_str());
      ro_Header.n_SegType = CT_TMXHeader::eo_SegSentence;
      ro_Header.n_AdminLang = 0x0409;
      ro_Header.n_DataType = n_DataType;
      // Only Unicode is carried over from the description; anything else is written as 0.
      ro_Header.n_OEncoding =
        m_o_Description.n_OEncoding == CT_TMXHeader::eo_EncodingUnicode ? CT_TMXHeader::eo_EncodingUnicode : 0;
      ro_Header.o_CreationDate = CT_Time(static_cast<unsigned>(std::time(nullptr)));
    }
    return CT_RTFFileReader(&o_Tmx, o_Working).b_Read();
  });
}

// For a TMX file the name depends on the extension found by b_ToRTF, so it holds only after that
// call for the same document.
std::string CT_LV_MarkupConversion::o_WrittenBackName(unsigned n_Type, const std::string& o_Listed) const
{
  if (QuelixBatch::sn_TypeKind(n_Type) != QuelixBatch::et_TypeTMX)
    return o_Listed;
  // A TMX file that names no document gives an RTF document.
  const std::u16string o_Extension = m_o_TMXExtension.empty() ? u"rtf" : m_o_TMXExtension;
  return CT_WinFile::so_ToUtf8(QuelixBatch::o_WrittenBackName(CT_WinFile::so_FromUtf8(o_Listed), o_Extension));
}

bool CT_LV_MarkupConversion::b_WriteBack(unsigned n_Type, const std::string& o_Listed, const std::string& o_Working)
{
  const std::string o_Name = o_WrittenBackName(n_Type, o_Listed);
  const unsigned n_DataType = m_o_Description.n_DataType;
  // The content decides here, so a TMX file with RTF data also takes this way. The rename uses up
  // the working file; b_WriteBilingual, which reads it, has to come before.
  if (!sb_IsMarkup(n_DataType))
  {
    // The processed RTF is the result.
    if (CT_FileSystem::sb_RenameReplacing(so_Name(o_Working), so_Name(o_Name)))
      return true;
    QLX_ADD_LOCATION();
    return false;
  }
  const CT_Convert_SGMLSettings* pcco_Settings = pco_GetSettings(n_DataType == CT_TMXHeader::eo_DataHTML);
  if (pcco_Settings == nullptr)
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // The text is now in the target language, so a document that was not Unicode gets that
  // language's ANSI code page instead of the one it was read with. From English to Russian, for
  // example, that means read as 1252 and written as 1251.
  const int32_t i_CodePage = m_o_Description.n_OEncoding == CT_TMXHeader::eo_EncodingUnicode
                               ? CT_Convert_Emitter::si_Unicode
                               : static_cast<int32_t>(CT_LocaleInfo::sn_GetDefaultANSICodePage(n_Language(true)));
  // For HTML and SGML documents o_Name is the listed document itself. Writing through a temporary
  // file keeps the original whole if the conversion fails halfway.
  return sb_WriteReplacing(o_Name, [&](CT_Output* pco_Output) {
    CT_SGMLEmitter o_Markup(pco_Output, &pcco_Settings->ro_GetReaderSettings(), i_CodePage);
    return CT_RTFFileReader(&o_Markup, o_Working).b_Read();
  });
}
