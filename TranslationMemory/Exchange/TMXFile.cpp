/*
 * Reads a TMX document unit by unit into the TM's record, and writes records out as one. Reading
 * is sequential: unit 1 opens the parser and fetches the header, and any other number just means
 * the next unit. Writing opens the document with the first record added, and v_CloseOutput must
 * follow to complete it. Both directions share m_pcco_Header, which owns nothing: it points into
 * the parser while units are read, and to m_pco_OwnHeader after the last unit or during output.
 * What an import cannot keep is collected as notes on the unit.
 */
#include "TranslationMemory/Exchange/TMXFile.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Markup/TMXOutput.h"
#include "Platform/Markup/TMXParseAhead.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/Exchange/TMXConvert.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <string>
#include <vector>

QLX_DEFINE_TYPE(CT_TMXFile, CT_TMFile)

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// Constructed once at program start through the type constructor, which registers the object as
// the prototype of its type.
CT_TMXFile so_Prototype(&CT_TMXFile::sco_Type);

constexpr uint32_t sn_HeaderError = 50400;
// The end of the units is reported as an error too: b_ReadUnit answers false with this code
// pending, which is how a caller tells the end from a failure.
constexpr uint32_t sn_EndOfFile = 50403;

std::string so_Utf8(std::u16string_view o)
{
  return CT_WinFile::so_ToUtf8(o);
}

// The element name of an inline part, null for text.
const char* sqccz_InlineKind(const CT_TMXSegPart* pcco)
{
  // Text is not markup and must not be listed as lost, hence the null. A part that fits none of
  // the tests ends up as "sub".
  if (pco_IsA<CT_TMXText>(pcco) != nullptr)
    return nullptr;
  if (pco_IsA<CT_TMXBpt>(pcco) != nullptr)
    return "bpt";
  if (pco_IsA<CT_TMXEpt>(pcco) != nullptr)
    return "ept";
  if (pco_IsA<CT_TMXIt>(pcco) != nullptr)
    return "it";
  if (pco_IsA<CT_TMXPh>(pcco) != nullptr)
    return "ph";
  if (pco_IsA<CT_TMXUt>(pcco) != nullptr)
    return "ut";
  return "sub";
}

// Cuts off the prefix: "Att::Domain" with "Att::" leaves "Domain". Without a match *pco_Rest keeps
// its old value.
bool sb_StartsWith(std::u16string_view o_Text, std::u16string_view o_Prefix, CT_UString* pco_Rest)
{
  if (!o_Text.starts_with(o_Prefix))
    return false;
  *pco_Rest = o_Text.substr(o_Prefix.size());
  return true;
}
}  // namespace

CT_TMXFile::CT_TMXFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings)
  : CT_DatabaseFile(pco_Database), CT_TMFile(pco_Database, pco_TM, pso_Settings)
{
}

CT_TMXFile::CT_TMXFile(CT_Type* pco_Type) : CT_DatabaseFile(nullptr), CT_TMFile(pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_TMXFile::~CT_TMXFile()
{
  v_Release();
}

void CT_TMXFile::v_Release()
{
  // The pointer goes first because it may point into the parser or the own header. The writer goes
  // before the output it was built on. Calling this twice does no harm, and the destructor relies
  // on that after v_CloseOutput.
  m_pcco_Header = nullptr;
  m_pco_OwnHeader.reset();
  m_pco_Writer.reset();
  m_pco_Output.reset();
  m_pco_Parser.reset();
}

// The result points into the current header. It must not be kept across b_ReadUnit, which replaces
// the header at unit 1 and again when the document ends.
const CT_UString* CT_TMXFile::pcco_FindHeaderProp(std::u16string_view o_Type) const
{
  if (m_pcco_Header != nullptr)
    for (const CT_TMXProp& o : m_pcco_Header->ao_Props)
      if (o.o_Type.o_GetText() == o_Type)
        return &o.o_Value;
  return nullptr;
}

const CT_UString* CT_TMXFile::pco_FindHeaderFontTable() const
{
  return pcco_FindHeaderProp(u"FontTable");
}

const CT_UString* CT_TMXFile::pco_FindHeaderStyleSheet() const
{
  return pcco_FindHeaderProp(u"StyleSheet");
}

bool CT_TMXFile::b_ReadUnit(unsigned n_Id)
{
  if (n_Id == 1)
  {
    // Asking for unit 1 again starts over: the old parser and header are dropped and the file is
    // opened anew.
    v_Release();
    m_pco_Parser = std::make_unique<CT_TMXParseAhead>(CT_CString(pcco_GetTarget()->o_GetSystemPath(), 65001));
    if (m_pco_TM != nullptr)
      m_pco_Parser->v_SetSourceLanguage(m_pco_TM->n_GetSourcePrimary(), m_pco_TM->n_GetSourceSub());
    m_pcco_Header = m_pco_Parser->pcco_GetTMXHeader();
    QLX_RETURN_IF_ERROR(false);
    // No header and no pending error would otherwise look like success, so an error is raised
    // here.
    if (m_pcco_Header == nullptr)
    {
      sv_RaiseAppError(sn_HeaderError);
      QLX_ADD_LOCATION();
      return false;
    }
  }
  if (!m_pco_Parser)
  {
    sv_RaiseAppError(sn_EndOfFile);  // asked for a next unit before the first
    QLX_ADD_LOCATION();
    return false;
  }
  v_BeginUnit();
  const CT_TMXTU* pcco_Unit = m_pco_Parser->pcco_GetNextTU();
  QLX_RETURN_IF_ERROR(false);
  if (pcco_Unit == nullptr)
  {
    // The document is read: the parser goes with what it holds of the last
    // units (a long segment twice), the header stays.
    m_pco_OwnHeader = std::make_unique<CT_TMXHeader>(*m_pcco_Header);
    // The copy is made and the pointer moved to it before the parser is destroyed; in another
    // order the pointer would be left dangling. Header props can thus still be looked up after the
    // last unit, and a further call finds no parser and reports the end again.
    m_pcco_Header = m_pco_OwnHeader.get();
    m_pco_Parser.reset();
    sv_RaiseAppError(sn_EndOfFile);
    QLX_ADD_LOCATION();
    return false;
  }
  // The parser is kept after a refused unit, so once the error is cleared the next call goes on
  // with the unit that follows.
  if (const char* qccz_Refusal = m_pco_Parser->qccz_GetRefusal())
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(es_AppUnitRefused, u"Error in TMX Translation Unit in line %u: %S",
                                                   m_pco_Parser->n_GetLine(), qccz_Refusal);
    QLX_ADD_LOCATION();
    return false;
  }
  m_n_UnitLine = pcco_Unit->n_Line;
  std::vector<const CT_TMXTUV*> apcco_Skipped;
  // The answer is not used, since the pending error tested next tells of a failure.
  CT_TURecordConverter::b_TMXToTURecord(pcco_Unit, m_pcco_Header, &m_o_Record, b_CheckSubLanguages() ? 1 : 0,
                                        &apcco_Skipped);
  QLX_RETURN_IF_ERROR(false);
  v_NoteLosses(pcco_Unit, apcco_Skipped);
  CT_UString o_Name;
  for (const CT_TMXProp& o : pcco_Unit->ao_Props)
  {
    // A name the TM may not take (new names ignored, a full list) is
    // dropped and noted.
    bool b_Taken = false;
    if (sb_StartsWith(o.o_Type.o_GetText(), u"Att::", &o_Name))
      b_Taken = b_SetAttributeValues(&o_Name, &o.o_Value);
    else if (sb_StartsWith(o.o_Type.o_GetText(), u"Txt::", &o_Name))
      b_Taken = b_AddTextFieldValue(&o_Name, &o.o_Value);
    else
    {
      m_ao_UnitNotes.push_back(
        {CT_ExchangeReport::es_NotKept, "prop \"" + so_Utf8(o.o_Type.o_GetText()) + "\" not kept"});
      continue;
    }
    // Separates the two kinds of false: a pending error ends the unit, while a name merely not
    // taken costs this prop and a note.
    QLX_RETURN_IF_ERROR(false);
    if (!b_Taken)
      m_ao_UnitNotes.push_back({CT_ExchangeReport::es_Dropped,
                                "prop \"" + so_Utf8(o.o_Type.o_GetText()) + "\" dropped: the TM takes no such name"});
  }
  v_EndUnit();
  QLX_RETURN_IF_ERROR(false);
  return true;
}

void CT_TMXFile::v_NoteLosses(const CT_TMXTU* pcco_Unit, const std::vector<const CT_TMXTUV*>& apcco_Skipped)
{
  for (const CT_TMXTUV* pcco : apcco_Skipped)
  {
    const std::string o_Code = pcco->o_Language.vn_GetLength() != 0 ? so_Utf8(pcco->o_Language.o_GetText()) : "?";
    // Counted by language over the units read, while the note below belongs to this unit alone.
    ++m_o_SkippedLanguages[o_Code];
    m_ao_UnitNotes.push_back(
      {CT_ExchangeReport::es_SkippedLanguage, "variant in " + o_Code + " skipped: not a language of the TM"});
  }
  // Inline markup of the variants taken: dropped with its content, but for
  // the stored code of the program's own file.
  const bool b_OwnCodes = CT_TURecordConverter::sb_KeepsCodes(m_pcco_Header);
  std::string o_Kinds;
  for (const auto& pco_Variant : pcco_Unit->apco_Variants)
  {
    // A skipped variant is already noted as a whole, so its markup is not listed a second time.
    if (!pco_Variant || std::find(apcco_Skipped.begin(), apcco_Skipped.end(), pco_Variant.get()) != apcco_Skipped.end())
      continue;
    for (const auto& pco_Part : pco_Variant->apco_Content)
    {
      const char* qccz_Kind = sqccz_InlineKind(pco_Part.get());
      if (b_OwnCodes && pco_IsA<CT_TMXPh>(pco_Part.get()) != nullptr)
        continue;
      // Each kind is listed once, however often it occurs: three bpt parts and one ph give "<bpt>,
      // <ph>".
      if (qccz_Kind != nullptr && o_Kinds.find(std::string("<") + qccz_Kind + ">") == std::string::npos)
        o_Kinds += std::string(o_Kinds.empty() ? "" : ", ") + "<" + qccz_Kind + ">";
    }
  }
  if (!o_Kinds.empty())
    m_ao_UnitNotes.push_back({CT_ExchangeReport::es_LostMarkup, "inline markup dropped with its content: " + o_Kinds});
  if (pcco_Unit->o_TUID.vn_GetLength() != 0)
    m_ao_UnitNotes.push_back(
      {CT_ExchangeReport::es_NotKept, "tuid \"" + so_Utf8(pcco_Unit->o_TUID.o_GetText()) + "\" not kept"});
  if (pcco_Unit->n_Notes != 0)
    m_ao_UnitNotes.push_back({CT_ExchangeReport::es_NotKept, std::to_string(pcco_Unit->n_Notes) + " note(s) not kept"});
}

void CT_TMXFile::vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer)
{
  v_Deliver(b_ReadUnit(n_Id), pco_Buffer);
}

void CT_TMXFile::v_OpenOutput()
{
  if (m_pco_TM == nullptr)
    return;
  // Ends any reading in progress, because the header members serve both directions.
  v_Release();
  m_pco_OwnHeader = std::make_unique<CT_TMXHeader>();
  m_pcco_Header = m_pco_OwnHeader.get();
  CT_TURecordConverter::b_TMToTMXHeader(m_pco_TM, m_pco_OwnHeader.get());
  m_pco_Output = std::make_unique<CT_FileOutput>(pco_GetWinFile());
  m_pco_Writer = std::make_unique<CT_TMXOutput>(m_pco_Output.get());
  m_pco_Writer->v_EmitTMXOpen();
  m_pco_Writer->v_EmitHeader(m_pcco_Header);
  if (so_Errors.b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_TMXFile::v_CloseOutput()
{
  // Without a writer there is no open document, so no closing tag is written.
  if (m_pco_Writer)
  {
    m_pco_Writer->v_EmitTMXClose();
    m_pco_Output->vv_Close();
  }
  v_Release();
  if (so_Errors.b_IsPending())
    QLX_ADD_LOCATION();
}

unsigned CT_TMXFile::vn_AddRecord(const CT_Buffer* pcco_Buffer)
{
  m_o_Record.vv_SetRecord(pcco_Buffer);
  QLX_RETURN_IF_ERROR(0);
  // The document is opened by the first record and not earlier, so the header is built from the
  // TM's setup as it stands at that moment.
  if (!m_pco_Writer)
    v_OpenOutput();
  QLX_RETURN_IF_ERROR(0);
  CT_TMXTU o_Unit;
  if (!CT_TURecordConverter::b_TURecordToTMX(&m_o_Record, m_pco_TM, &o_Unit))
  {
    QLX_RETURN_IF_ERROR(0);
    return 0;
  }
  // The answer is the number of units written. A record that yields no variant counts as 0 without
  // an error, and the output goes on with the next one.
  if (o_Unit.apco_Variants.empty())
    return 0;
  m_pco_Writer->v_EmitTU(&o_Unit);
  QLX_RETURN_IF_ERROR(0);
  return 1;
}
