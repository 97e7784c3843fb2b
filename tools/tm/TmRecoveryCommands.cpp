// qlx-tm check and salvage: what is damaged in a TM, its indexes rebuilt
// from its data file, and every readable unit written out (TmTool.cpp).
#include "Foundation/Database/IndexFile/MorvexIndexFile.h"
#include "Foundation/Database/Matrix/DatabaseMatrix.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/CountText.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/tm/TmTool.h"

#include <cstdio>

namespace tm_tool
{
namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The pending error as one line, cleared.
std::string so_TakeError()
{
  const std::string o =
    so_Utf8(so_Errors.qcuz_GetErrorMessage()) + " (" + std::to_string(so_Errors.n_GetErrorCode()) + ")";
  so_Errors.v_ClearError();
  return o;
}

// Counts the records the data file yields, walking strictly (the walk
// stops at the first damage: *pb_Whole false) or stepping over damage.
unsigned sn_CountRecords(CT_TranslationMemory* po, bool b_Robust, bool* pb_Whole)
{
  CT_DatabaseDataFile* pco = po->pcco_GetDataFile();
  unsigned n = 0;
  CT_Buffer o_Bytes;
  for (unsigned n_Id = pco->vn_GetNextRecord(0, &o_Bytes, b_Robust); n_Id != 0 && !so_Errors.b_IsPending();
       n_Id = pco->vn_GetNextRecord(n_Id, &o_Bytes, b_Robust))
    ++n;
  *pb_Whole = !so_Errors.b_IsPending();
  so_Errors.v_ClearError();
  return n;
}

// Keeps the counts of the export's last notification.
class CT_Counts : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (n_Code == CT_MatrixDatabase::sn_NotifyExportDone && o_Args.ao_Get().size() == 2)
    {
      m_n_Written = o_Args.ao_Get()[0].n_Unsigned;
      m_n_Read = o_Args.ao_Get()[1].n_Unsigned;
    }
  }
  uint64_t m_n_Written = 0, m_n_Read = 0;
};

// Whether the password grants the superuser's level, judged on the setup
// as stored without opening the TM and without looking at the marker
// (a damaged one refuses every open and every lock of a set).
bool sb_IsSuperuser(const st_Arguments& so)
{
  auto po = spo_NewTM(so.ao_Positional[0], so_UserName(so.o_Last("user")));
  po->v_LeaveMarkerAlone();
  po->v_ReadSetupRecord();
  const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Last("password")));
  const bool b =
    !so_Errors.b_IsPending() && po->n_GetAccessLevel(&o_Password) >= CT_TranslationMemory::si_LevelSuperuser;
  so_Errors.v_ClearError();
  return b;
}

// Opens the TM exclusively as superuser for a repair; null (the error
// reported) when not even that opens, or when the disk is full (the open's
// own rebuild found no room: no damage, and no repair could be written).
// *po_Damage gets the error the open left (an index it could not open),
// empty when none.
std::unique_ptr<CT_TranslationMemory> spo_OpenForRepair(const st_Arguments& so, std::string* po_Damage)
{
  auto po = spo_NewTM(so.ao_Positional[0], so_UserName(so.o_Last("user")));
  const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Last("password")));
  po->v_OpenForRepair(CT_TranslationMemory::si_LevelSuperuser, &o_Password);
  if (so_Errors.b_IsPending() && (!po->b_IsOpen() || so_Errors.n_GetErrorCode() == CT_FileSystem::sn_DiskFull))
  {
    sn_ReportError(so.ao_Positional[0]);
    return nullptr;
  }
  if (so_Errors.b_IsPending())
    *po_Damage = so_TakeError();
  return po;
}
}  // namespace

int sn_Check(const std::vector<std::string>& ao_Arguments)
{
  st_Arguments so;
  if (!sb_Parse(ao_Arguments, {"password", "user"}, {}, &so) || so.ao_Positional.size() != 1)
    return si_Usage;
  const std::string& o_Path = so.ao_Positional[0];
  // The open's recovery removes what killed processes left: count it.
  const CT_UString o_Name(CT_WinFile::so_FromUtf8(o_Path));
  const size_t n_Reserved = CT_ReorganizeMarker::sao_FindReservations(o_Name).size();
  // A damaged reorganisation marker (or anything else planted under its
  // name) would refuse every open, this one too: it is set aside, and the
  // indexes are rebuilt from the data file, which is whole whichever way
  // the rebuild that wrote the marker had come.
  // Only for the superuser, whom the open below asks for.
  std::string o_Aside;
  if (sb_IsSuperuser(so) && !CT_ReorganizeMarker::sb_SetAsideDamaged(o_Name, &o_Aside))
    return sn_ReportError(o_Path);
  if (!o_Aside.empty())
    std::printf("reorganisation marker damaged: moved to %s; the indexes are rebuilt from the data file\n",
                o_Aside.c_str());
  std::string o_Damage;
  auto po = spo_OpenForRepair(so, &o_Damage);
  if (!po)
    return 1;
  const size_t n_Left = CT_ReorganizeMarker::sao_FindReservations(o_Name).size();
  if (n_Reserved > n_Left)
    std::printf("removed %zu stray reserved names\n", n_Reserved - n_Left);
  bool b_Damaged = !o_Damage.empty() || !o_Aside.empty();
  bool b_Rebuild = b_Damaged;
  if (!o_Damage.empty())
    std::printf("index damaged: %s\n", o_Damage.c_str());

  bool b_Whole = true;
  const unsigned n_Strict = sn_CountRecords(po.get(), false, &b_Whole);
  bool b_RobustWhole = true;
  const unsigned n_Records = sn_CountRecords(po.get(), true, &b_RobustWhole);
  if (!b_Whole || n_Strict != n_Records)
  {
    std::printf("data file damaged: %u readable records (a strict walk stops after %u)\n", n_Records, n_Strict);
    b_Damaged = b_Rebuild = true;
  }
  if (const CT_IdentityMap* pcco_Map = po->pcco_GetIdentityMap(); pcco_Map && pcco_Map->b_IsOpen())
  {
    const auto* pcco_Index = dynamic_cast<const CT_MorvexIndexFile*>(pcco_Map->pcco_GetIndexFile());
    if (pcco_Index && !pcco_Index->pco_GetIndex()->b_IsValid())
    {
      std::printf("identity index damaged: %s\n", so_Errors.b_IsPending() ? so_TakeError().c_str() : "check failed");
      b_Damaged = b_Rebuild = true;
    }
  }
  if (CT_DatabaseMatrix* pco_Matrix = po->pcco_GetMatrix(); pco_Matrix && pco_Matrix->b_IsOpen())
  {
    if (const unsigned n_BadRow = po->n_FindDamagedRowRecord(); n_BadRow != 0)
    {
      std::printf("fuzzy index damaged: row %u of the table file fails its check\n", n_BadRow);
      b_Damaged = b_Rebuild = true;
    }
    else if (!pco_Matrix->b_Verify() || so_Errors.b_IsPending())
    {
      std::printf("fuzzy index damaged: %s\n", so_Errors.b_IsPending() ? so_TakeError().c_str() : "check failed");
      b_Damaged = b_Rebuild = true;
    }
    // A word list read past damage or a dead writer's mark costs words
    // and takes none: the rebuild makes it whole.
    if (sb_WordListWorn(po.get()))
    {
      std::printf("word list damaged: read in part, the words of its damaged entries lost\n");
      b_Damaged = b_Rebuild = true;
    }
    const unsigned n_Stray = po->n_CountStrayRows();
    if (n_Stray != 0 || so_Errors.b_IsPending())
    {
      if (so_Errors.b_IsPending())
        std::printf("fuzzy index damaged: %s\n", so_TakeError().c_str());
      else
        std::printf("fuzzy index damaged: %s with the data file\n",
                    (so_Counted(n_Stray, "row") + (n_Stray == 1 ? " disagrees" : " disagree")).c_str());
      b_Damaged = b_Rebuild = true;
    }
    const unsigned n_Behind = po->n_GetRowsBehind();
    so_Errors.v_ClearError();
    if (n_Behind != 0)
    {
      std::printf("fuzzy index: %s behind the data file\n", so_Counted(n_Behind, "unit").c_str());
      b_Rebuild = true;
    }
  }
  if (b_Rebuild)
  {
    // The data file is what the indexes are made from: a reorganisation
    // learns both anew from its readable records.
    po->v_FinishPartialAdds();
    if (const int i = sn_ReportError(o_Path))
      return i;
    std::printf("indexes rebuilt from the data file: %u translation units\n", po->n_GetTUCount());
  }
  po->vv_Close();
  if (const int i = sn_ReportError(o_Path))
    return i;
  std::printf("%s: %s\n", o_Path.c_str(), b_Damaged ? "damage found" : "no damage found");
  return b_Damaged ? 1 : 0;
}

int sn_Salvage(const std::vector<std::string>& ao_Arguments)
{
  st_Arguments so;
  if (!sb_Parse(ao_Arguments, {"password", "user"}, {}, &so) || so.ao_Positional.size() != 2)
    return si_Usage;
  std::string o_Damage;
  auto po = spo_OpenForRepair(so, &o_Damage);
  if (!po)
    return 1;
  if (!o_Damage.empty())
    std::printf("index damaged (not needed to salvage): %s\n", o_Damage.c_str());
  st_TMExchangeSettings so_Settings;
  so_Settings.i_Format = es_FormatTMX;
  so_Settings.o_File = CT_WinFile(so.ao_Positional[1].c_str());
  CT_Counts o_Counts;
  po->vv_AddListener(&o_Counts);
  po->v_ExportFile(&so_Settings, true);
  po->vv_RemoveListener(&o_Counts);
  if (const int i = sn_ReportError(so.ao_Positional[1]))
    return i;
  std::printf("salvaged %s of %s into %s (tmx)\n", so_Counted(o_Counts.m_n_Written, "unit").c_str(),
              so_Counted(o_Counts.m_n_Read, "readable record").c_str(), so.ao_Positional[1].c_str());
  po->vv_Close();
  return sn_ReportError(so.ao_Positional[0]);
}
}  // namespace tm_tool
