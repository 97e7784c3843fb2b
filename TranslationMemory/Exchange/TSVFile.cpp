// CT_TSVFile: pairs of plain text (TSVFile.h).
#include "TranslationMemory/Exchange/TSVFile.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/TranslationMemory.h"

#include <unicode/utf8.h>

#include <string>
#include <string_view>
#include <vector>

// Turns a tab-separated text file into translation units, one record per call. vv_GetRecord drives
// it: id 1 rewinds, then b_ReadUnit takes the next non-blank line and either fills m_o_Record or
// leaves a reason in m_o_UnitProblem, and v_Deliver hands on the outcome. Other ids do not seek,
// so records come in file order whatever the id says.
QLX_DEFINE_TYPE(CT_TSVFile, CT_TMFile)

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

CT_TSVFile so_Prototype(&CT_TSVFile::sco_Type);

// The views point into the caller's line, which must outlive them unchanged. Empty columns are
// kept: "a\t\tb" gives "a", "" and "b".
std::vector<std::string_view> sao_SplitTabs(std::string_view o_Line)
{
  std::vector<std::string_view> ao;
  for (size_t n_From = 0;;)
  {
    const size_t n_Tab = o_Line.find('\t', n_From);
    ao.push_back(o_Line.substr(n_From, n_Tab == std::string_view::npos ? std::string_view::npos : n_Tab - n_From));
    if (n_Tab == std::string_view::npos)
      return ao;
    n_From = n_Tab + 1;
  }
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). A replacement character written in the file is text like any
// other, so the bytes are checked, not the decoded result.
bool sb_IsUtf8(std::string_view o)
{
  for (size_t n_Pos = 0; n_Pos < o.size();)
  {
    UChar32 i_Char = 0;
    U8_NEXT(o.data(), n_Pos, o.size(), i_Char);
    if (i_Char < 0)
      return false;
  }
  return true;
}

bool sb_IsBlank(std::string_view o)
{
  return o.find_first_not_of(" \t\r\n") == std::string_view::npos;
}
}  // namespace

// CT_DatabaseFile is a virtual base, so the most derived class has to construct it here.
CT_TSVFile::CT_TSVFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings)
  : CT_DatabaseFile(pco_Database), CT_TMFile(pco_Database, pco_TM, pso_Settings)
{
}

CT_TSVFile::CT_TSVFile(CT_Type* pco_Type) : CT_DatabaseFile(nullptr), CT_TMFile(pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

bool CT_TSVFile::b_ReadUnit()
{
  std::string o_Line;
  bool b_TooLong = false;
  do
  {
    if (!b_ReadLine(&o_Line, sn_MaxLineBytes, &b_TooLong))
      return false;
    // Counts blank lines too, so reported numbers match the file. The mark goes before the blank
    // test, so a first line holding nothing else is skipped.
    if (++m_n_Line == 1 && o_Line.starts_with("\xEF\xBB\xBF"))
      o_Line.erase(0, 3);
  } while (!b_TooLong && sb_IsBlank(o_Line));
  v_BeginUnit();
  m_n_UnitLine = m_n_Line;
  // Read over, never held whole: its segments could not be stored anyway.
  if (b_TooLong)
  {
    sv_RefuseTooLong();
    return true;
  }
  std::vector<std::string_view> ao_Fields = sao_SplitTabs(o_Line);
  // "7\tHaus\thouse" becomes "Haus" and "house"; the dropped id is therefore never checked for
  // UTF-8.
  if (ao_Fields.size() == 3)
    ao_Fields.erase(ao_Fields.begin());
  if (ao_Fields.size() != 2)
  {
    m_o_UnitProblem = std::to_string(sao_SplitTabs(o_Line).size()) + " columns, not 2 or 3";
    return true;
  }
  // Only a zero-length column is refused here; one made of spaces passes.
  if (ao_Fields[0].empty() || ao_Fields[1].empty())
  {
    m_o_UnitProblem = ao_Fields[0].empty() ? "empty source" : "empty target";
    return true;
  }
  if (!sb_IsUtf8(ao_Fields[0]) || !sb_IsUtf8(ao_Fields[1]))
  {
    m_o_UnitProblem = "not UTF-8 text";
    return true;
  }
  const std::u16string o_Source = CT_WinFile::so_FromUtf8(ao_Fields[0]);
  const std::u16string o_Target = CT_WinFile::so_FromUtf8(ao_Fields[1]);
  // Reached only after the UTF-8 check, so ill-formed pairs are not counted.
  ++m_n_PairLines;
  const st_TMLanguage& ro_Source = m_pcso_Setup->so_Source;
  const st_TMLanguage* pcso_Target = m_pco_TM->pcso_GetCurrentTarget();
  sv_SetPlainSegment(&m_o_Record, o_Source, ro_Source.n_Primary, ro_Source.n_Sub);
  sv_SetPlainSegment(&m_o_Record, o_Target, pcso_Target->n_Primary, pcso_Target->n_Sub);
  return true;
}

void CT_TSVFile::vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer)
{
  if (n_Id == 1)
  {
    pco_GetWinFile()->vn_Seek(0);
    m_n_Line = m_n_PairLines = 0;
  }
  // The order matters: without a TM, or with an error pending, no line is consumed.
  const bool b_Read = m_pco_TM != nullptr && !so_Errors.b_IsPending() && b_ReadUnit();
  if (so_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  // A unusable line is delivered without items, so the import counts it.
  if (b_Read && !m_o_UnitProblem.empty())
    m_o_Record.v_Clear();
  v_Deliver(b_Read, pco_Buffer);
}
