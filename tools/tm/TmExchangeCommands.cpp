// qlx-tm export, and import of exchange files: a TM into and from the
// exchange formats (TmTool.cpp).
#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Files/WinFile.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/tm/TmTool.h"

#include <cstdio>
#include <cstring>

namespace tm_tool
{
namespace
{
// The format names of the command line and their codes (the drivers refuse
// a code their direction lacks).
constexpr struct
{
  const char* qccz_Name;
  int i_Format;
} saso_Formats[] = {
  {"tmdos", es_FormatTMDOS}, {"tmwin", es_FormatTMWIN},     {"tmwin1", es_FormatTMWIN1},
  {"logos", es_FormatLogos}, {"systran", es_FormatSystran}, {"tm2", es_FormatTM2},
  {"tmx", es_FormatTMX},
};

int sn_FormatCode(const std::string& o_Name)
{
  for (const auto& so_Format : saso_Formats)
    if (o_Name == so_Format.qccz_Name)
      return so_Format.i_Format;
  return -1;
}

// Keeps the counts of the export's last notification.
class CT_ExportCounts : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (n_Code != CT_MatrixDatabase::sn_NotifyExportDone || o_Args.ao_Get().size() != 2)
      return;
    m_n_Exported = o_Args.ao_Get()[0].n_Unsigned;
    m_n_Read = o_Args.ao_Get()[1].n_Unsigned;
    m_b_Done = true;
  }
  uint64_t m_n_Exported = 0, m_n_Read = 0;
  bool m_b_Done = false;
};

// Keeps the counts of the import's last notification: read, updated,
// added, invalid; says on the error output why a unit was refused.
class CT_ImportCounts : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (n_Code == CT_MatrixDatabase::sn_NotifyImportRefused && o_Args.n_GetCount() == 3)
    {
      std::fprintf(stderr, "qlx-tm: unit %u refused: %s (%u)\n", static_cast<unsigned>(o_Args.n_GetUnsigned(0)),
                   so_Utf8(o_Args.qcuz_GetText16(2)).c_str(), static_cast<unsigned>(o_Args.n_GetUnsigned(1)));
      return;
    }
    if (n_Code != CT_MatrixDatabase::sn_NotifyImportDone || o_Args.ao_Get().size() != 4)
      return;
    for (size_t i = 0; i < 4; ++i)
      m_an[i] = o_Args.ao_Get()[i].n_Unsigned;
  }
  uint64_t m_an[4] = {};
};
}  // namespace

int sn_Export(const std::vector<std::string>& ao_Arguments)
{
  st_Arguments so;
  if (!sb_Parse(ao_Arguments, {"format", "password", "user"}, &so) || so.ao_Positional.size() != 2)
    return -1;
  const std::string o_Format = so.o_Last("format");
  const int i_Format = sn_FormatCode(o_Format);
  if (i_Format < 0)
    return -1;
  auto po = spo_NewTM(so.ao_Positional[0], so_UserName(so.o_Last("user")));
  const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Last("password")));
  po->v_Open(CT_TranslationMemory::si_LevelReadOnly, &o_Password);
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  st_TMExchangeSettings so_Settings;
  so_Settings.i_Format = i_Format;
  so_Settings.o_File = CT_WinFile(so.ao_Positional[1].c_str());
  CT_ExportCounts o_Counts;
  po->vv_AddListener(&o_Counts);
  po->v_ExportFile(&so_Settings);
  po->vv_RemoveListener(&o_Counts);
  if (const int i = sn_ReportError(so.ao_Positional[1]))
    return i;
  std::printf("exported %llu of %llu records into %s (%s)\n", static_cast<unsigned long long>(o_Counts.m_n_Exported),
              static_cast<unsigned long long>(o_Counts.m_n_Read), so.ao_Positional[1].c_str(), o_Format.c_str());
  po->vv_Close();
  return sn_ReportError(so.ao_Positional[0]);
}

int sn_ImportExchange(const st_Arguments& so, const std::string& o_Format)
{
  const int i_Format = sn_FormatCode(o_Format);
  const std::string o_Mode = so.o_Last("mode");
  if (i_Format < 0 || (!o_Mode.empty() && (o_Mode.size() != 1 || o_Mode[0] < '0' || o_Mode[0] > '4')))
    return -1;
  const std::u16string o_User = so_UserName(so.o_Last("user"));
  auto po = spo_NewTM(so.ao_Positional[0], o_User);
  const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Last("password")));
  po->v_Open(CT_TranslationMemory::si_LevelExclusive, &o_Password);
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  st_TMExchangeSettings so_Settings;
  so_Settings.i_Format = i_Format;
  if (!o_Mode.empty())
    so_Settings.i_ExistingTUMode = o_Mode[0] - '0';
  so_Settings.o_UserName = o_User;
  so_Settings.o_File = CT_WinFile(so.ao_Positional[1].c_str());
  CT_ImportCounts o_Counts;
  po->vv_AddListener(&o_Counts);
  po->v_Import(&so_Settings);
  po->vv_RemoveListener(&o_Counts);
  if (const int i = sn_ReportError(so.ao_Positional[1]))
  {
    po->vv_Close();
    return i;
  }
  po->vv_Close();
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  std::printf("imported %s into %s (%s): read %llu, updated %llu, added %llu, invalid %llu\n",
              so.ao_Positional[1].c_str(), so.ao_Positional[0].c_str(), o_Format.c_str(),
              static_cast<unsigned long long>(o_Counts.m_an[0]), static_cast<unsigned long long>(o_Counts.m_an[1]),
              static_cast<unsigned long long>(o_Counts.m_an[2]), static_cast<unsigned long long>(o_Counts.m_an[3]));
  return 0;
}
}  // namespace tm_tool
