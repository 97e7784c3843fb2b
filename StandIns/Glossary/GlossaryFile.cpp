// The glossary file reader (GlossaryFile.h).
#include "StandIns/Glossary/GlossaryFile.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
constexpr size_t sn_FixedColumns = 6;
constexpr size_t sn_FieldColumns = 4;

std::vector<std::string_view> ao_Split(std::string_view o_Line)
{
  std::vector<std::string_view> ao;
  size_t n_Start = 0;
  for (;;)
  {
    const size_t n_Tab = o_Line.find('\t', n_Start);
    ao.push_back(o_Line.substr(n_Start, n_Tab == std::string_view::npos ? std::string_view::npos : n_Tab - n_Start));
    if (n_Tab == std::string_view::npos)
      return ao;
    n_Start = n_Tab + 1;
  }
}

bool sb_Number(std::string_view o, unsigned n_Min, unsigned n_Max, unsigned* pn)
{
  unsigned n = 0;
  const auto so = std::from_chars(o.data(), o.data() + o.size(), n);
  if (o.empty() || so.ec != std::errc() || so.ptr != o.data() + o.size() || n < n_Min || n > n_Max)
    return false;
  *pn = n;
  return true;
}

// UTF-8 to UTF-16; false for bytes that are not UTF-8 or hold a control character.
bool sb_Text(std::string_view o, std::u16string* po)
{
  po->clear();
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
  const bool b = CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, o.data(), o.size(), *po);
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  if (!b)
    return false;
  return std::none_of(po->begin(), po->end(), [](char16_t u) { return u < 0x20 || u == 0xFFFD; });
}

bool sb_Flag(std::string_view o, bool* pb)
{
  if (o != "0" && o != "1")
    return false;
  *pb = o == "1";
  return true;
}

// One entry line; the reason when it is broken.
bool sb_ParseEntry(std::string_view o_Line, st_GlossaryEntry* pso, std::string* po_Reason)
{
  const std::vector<std::string_view> ao = ao_Split(o_Line);
  if (ao.size() < sn_FixedColumns || (ao.size() - sn_FixedColumns) % sn_FieldColumns != 0)
  {
    *po_Reason = "expected 6 columns and then 4 per field, found " + std::to_string(ao.size());
    return false;
  }
  if (!sb_Number(ao[0], 1, CT_Glossary::sn_MaxIndex, &pso->n_Index))
    return *po_Reason = "the index is not a number from 1 to 999", false;
  if (!sb_Text(ao[1], &pso->o_Text) || pso->o_Text.empty())
    return *po_Reason = "the entry text is empty or not UTF-8 text", false;
  if (!sb_Text(ao[2], &pso->o_Target))
    return *po_Reason = "the target term is not UTF-8 text", false;
  if (!sb_Flag(ao[3], &pso->b_Filter))
    return *po_Reason = "the filter flag is not 0 or 1", false;
  if (!sb_Flag(ao[4], &pso->b_Access))
    return *po_Reason = "the access flag is not 0 or 1", false;
  if (!sb_Text(ao[5], &pso->o_Owner))
    return *po_Reason = "the owner is not UTF-8 text", false;
  for (size_t n = sn_FixedColumns; n < ao.size(); n += sn_FieldColumns)
  {
    st_GlossaryField so;
    if (ao[n].size() != 1 || std::string_view("ATDI").find(ao[n][0]) == std::string_view::npos)
      return *po_Reason = "a field kind is not A, T, D or I", false;
    so.c_Kind = ao[n][0];
    if (!sb_Text(ao[n + 1], &so.o_Typeface) || so.o_Typeface.find(u':') != std::u16string::npos)
      return *po_Reason = "a field's typeface is not UTF-8 text without \":\"", false;
    if (!sb_Text(ao[n + 2], &so.o_Name) || !sb_Text(ao[n + 3], &so.o_Content))
      return *po_Reason = "a field's name or content is not UTF-8 text", false;
    pso->ao_Fields.push_back(std::move(so));
  }
  pso->o_Key = CT_Glossary::so_LetterKey(pso->o_Text);
  return true;
}

const std::vector<st_GlossaryEntry> sao_NoEntries;
}  // namespace

std::u16string CT_Glossary::so_LetterKey(std::u16string_view o_Text)
{
  std::u16string o;
  for (char16_t u : o_Text)
    if (CT_CharProperties::sb_IsAlpha(u))
      o.push_back(CT_CharMappings::su_ToBase(CT_CharMappings::su_ToLower(u)));
  return o;
}

bool CT_Glossary::b_Read(std::string_view o_Bytes, std::string* po_Error)
{
  uint32_t n_CodePage = sn_DefaultCodePage;
  std::vector<std::vector<st_GlossaryEntry>> aao;
  std::map<unsigned, std::u16string> ao_Names;
  unsigned n_Line = 0;
  bool b_SeenEntry = false;
  auto pf_Fail = [&](const std::string& o_Reason) {
    if (po_Error != nullptr)
      *po_Error = "line " + std::to_string(n_Line) + ": " + o_Reason;
    return false;
  };
  if (o_Bytes.substr(0, 3) == "\xEF\xBB\xBF")
    o_Bytes.remove_prefix(3);
  while (!o_Bytes.empty())
  {
    ++n_Line;
    const size_t n_End = o_Bytes.find('\n');
    std::string_view o_Line = o_Bytes.substr(0, n_End);
    o_Bytes.remove_prefix(n_End == std::string_view::npos ? o_Bytes.size() : n_End + 1);
    if (!o_Line.empty() && o_Line.back() == '\r')
      o_Line.remove_suffix(1);
    if (o_Line.size() > sn_MaxLineBytes)
      return pf_Fail("the line is longer than 8192 bytes");
    if (o_Line.empty())
      continue;
    if (o_Line[0] == '#')
    {
      constexpr std::string_view o_CodePage = "#codepage ", o_IndexName = "#index ";
      if (o_Line.substr(0, o_IndexName.size()) == o_IndexName)
      {
        // "#index N NAME": the index's name (one blank between).
        const std::string_view o_Rest = o_Line.substr(o_IndexName.size());
        const size_t n_Blank = o_Rest.find(' ');
        unsigned n = 0;
        std::u16string o_Name;
        if (n_Blank == std::string_view::npos || !sb_Number(o_Rest.substr(0, n_Blank), 1, sn_MaxIndex, &n))
          return pf_Fail("an index name needs an index number from 1 to 999 and a name");
        if (!sb_Text(o_Rest.substr(n_Blank + 1), &o_Name) || o_Name.empty())
          return pf_Fail("the index name is empty or not UTF-8 text");
        ao_Names[n] = std::move(o_Name);
        continue;
      }
      if (o_Line.substr(0, o_CodePage.size()) != o_CodePage)
        continue;
      unsigned n = 0;
      if (b_SeenEntry)
        return pf_Fail("the code page must come before the first entry");
      if (!sb_Number(o_Line.substr(o_CodePage.size()), 2, 65535, &n) || !CT_CodePage::sb_IsSupported(n))
        return pf_Fail("the code page is not a supported code page number");
      n_CodePage = n;
      continue;
    }
    st_GlossaryEntry so;
    std::string o_Reason;
    if (!sb_ParseEntry(o_Line, &so, &o_Reason))
      return pf_Fail(o_Reason);
    so.n_Line = n_Line;
    b_SeenEntry = true;
    if (aao.size() < so.n_Index)
      aao.resize(so.n_Index);
    aao[so.n_Index - 1].push_back(std::move(so));
  }
  for (std::vector<st_GlossaryEntry>& ao : aao)
    std::stable_sort(ao.begin(), ao.end(), [](const st_GlossaryEntry& a, const st_GlossaryEntry& b) {
      return a.o_Key != b.o_Key ? a.o_Key < b.o_Key : a.o_Text < b.o_Text;
    });
  m_n_CodePage = n_CodePage;
  m_aao_Indexes = std::move(aao);
  m_ao_IndexNames = std::move(ao_Names);
  return true;
}

std::u16string CT_Glossary::o_GetIndexName(unsigned n_Index) const
{
  const auto it = m_ao_IndexNames.find(n_Index);
  if (it != m_ao_IndexNames.end())
    return it->second;
  const std::string o = "Index " + std::to_string(n_Index);
  return std::u16string(o.begin(), o.end());
}

bool CT_Glossary::b_ReadFile(const std::string& o_Path, std::string* po_Error)
{
  std::ifstream o_File(o_Path, std::ios::binary);
  if (!o_File)
  {
    if (po_Error != nullptr)
      *po_Error = "cannot open " + o_Path;
    return false;
  }
  std::ostringstream o_Text;
  o_Text << o_File.rdbuf();
  return b_Read(o_Text.str(), po_Error);
}

const std::vector<st_GlossaryEntry>& CT_Glossary::ao_GetIndex(unsigned n_Index) const
{
  return n_Index >= 1 && n_Index <= m_aao_Indexes.size() ? m_aao_Indexes[n_Index - 1] : sao_NoEntries;
}

size_t CT_Glossary::n_GetEntryCount() const
{
  size_t n = 0;
  for (const std::vector<st_GlossaryEntry>& ao : m_aao_Indexes)
    n += ao.size();
  return n;
}

size_t CT_Glossary::n_FindNearest(unsigned n_Index, std::u16string_view o_Text) const
{
  const std::vector<st_GlossaryEntry>& ao = ao_GetIndex(n_Index);
  const std::u16string o_Key = so_LetterKey(o_Text);
  return static_cast<size_t>(
    std::lower_bound(ao.begin(), ao.end(), o_Key,
                     [](const st_GlossaryEntry& a, const std::u16string& k) { return a.o_Key < k; }) -
    ao.begin());
}
