// The numbers of the batch reports (ReportFormat.h).
#include "GUI/Batch/ReportFormat.h"

#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/StringTools.h"

#include <algorithm>

namespace QuelixReport
{
namespace
{
std::string so_Format(uint64_t n_Value, unsigned n_Width, unsigned n_Format)
{
  CT_UString o_Text;
  CT_StringTools::sv_FormatNumber(&o_Text, static_cast<int64_t>(n_Value), n_Width, n_Format, u',', u'.');
  return CT_WinFile::so_ToUtf8(o_Text.o_GetText());
}
}  // namespace

std::string so_Number(uint64_t n_Value, unsigned n_Width, bool b_Hundredths)
{
  return so_Format(n_Value, n_Width, b_Hundredths ? CT_StringTools::en_TwoDecimals : CT_StringTools::en_Integer);
}

uint64_t sn_CharsPerWord(const st_LV_Counts& rso)
{
  const uint64_t n_Words = rso.an_Counts[st_LV_Counts::es_Words];
  return n_Words == 0 ? 0 : uint64_t{rso.an_Counts[st_LV_Counts::es_Characters]} * 100 / n_Words;
}

std::string so_CSVCharsPerWord(const st_LV_Counts& rso)
{
  // "." before two decimals and no grouping, so that a spreadsheet reads
  // it as a number in every locale.
  std::string o = so_Format(sn_CharsPerWord(rso), 11, CT_StringTools::en_TwoDecimalsPlain);
  o.erase(std::remove(o.begin(), o.end(), ' '), o.end());
  return o;
}

std::string so_CSVBlock(const st_LV_Counts& rso)
{
  return std::to_string(rso.an_Counts[st_LV_Counts::es_Segments]) + ";" +
         std::to_string(rso.an_Counts[st_LV_Counts::es_Words]) + ";" +
         std::to_string(rso.an_Counts[st_LV_Counts::es_Placeables]) + ";";
}
}  // namespace QuelixReport
