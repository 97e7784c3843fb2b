#include "Foundation/Lingua/Stemmer/RuleTextFile.h"

#include "Platform/Basis/CodePage.h"
#include "Platform/Basis/ErrorManager.h"
#include "Platform/Basis/String.h"
#include "Platform/Basis/StringConvert.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>

bool sb_ReadRuleText(const char* qccz_Path, CT_UString* pco_Text)
{
  std::ifstream o_File(qccz_Path, std::ios::binary);
  if (!o_File)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
    return false;
  }
  const std::string o_Bytes((std::istreambuf_iterator<char>(o_File)), std::istreambuf_iterator<char>());
  if (o_File.bad() || o_Bytes.size() > INT_MAX)
  {
    errno = o_File.bad() ? EIO : EFBIG;
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
    return false;
  }
  auto n_Byte = [&o_Bytes](size_t n) { return static_cast<unsigned char>(o_Bytes[n]); };
  const bool b_Little = o_Bytes.size() >= 2 && n_Byte(0) == 0xFF && n_Byte(1) == 0xFE;
  const bool b_Big = o_Bytes.size() >= 2 && n_Byte(0) == 0xFE && n_Byte(1) == 0xFF;
  if (b_Little || b_Big)
  {
    std::u16string o_Units;
    for (size_t n = 2; n + 1 < o_Bytes.size(); n += 2)
      o_Units.push_back(static_cast<char16_t>(b_Little ? n_Byte(n) | n_Byte(n + 1) << 8 : n_Byte(n) << 8 | n_Byte(n + 1)));
    *pco_Text = o_Units;
    return true;
  }
  const size_t n_Skip = o_Bytes.size() >= 3 && n_Byte(0) == 0xEF && n_Byte(1) == 0xBB && n_Byte(2) == 0xBF ? 3 : 0;
  if (CT_StringConvert::si_MultiToWide(CT_CodePage::sn_Utf8, o_Bytes.data() + n_Skip,
                                       static_cast<int>(o_Bytes.size() - n_Skip), pco_Text) < 0)
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool sb_WriteRuleText(const char* qccz_Path, const CT_UString& o_Text)
{
  std::string o_Bytes("\xFF\xFE");
  for (char16_t u : o_Text.o_GetText())
  {
    o_Bytes.push_back(static_cast<char>(u & 0xFF));
    o_Bytes.push_back(static_cast<char>(u >> 8));
  }
  std::ofstream o_File(qccz_Path, std::ios::binary | std::ios::trunc);
  if (o_File)
    o_File.write(o_Bytes.data(), static_cast<std::streamsize>(o_Bytes.size()));
  if (o_File)
    o_File.close();
  if (!o_File)
  {
    if (errno == 0)
      errno = EIO;
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}
