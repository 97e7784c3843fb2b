// Fuzz target for the record file (CT_RecordManager).
//
// The input is a record file. Opening must either refuse it (31050, file
// closed) or open it, damaged or not. An undamaged file must walk its
// records in ascending id order and give each one again by id, and both
// walks keep ascending ids; a damaged one
// must refuse normal reads with 31005 and still walk robustly. Then the
// file is opened for writing and, when sound, must take a new record and
// a resource that read back after reopening. Every open state reads a list
// of ids in one batch exactly as it reads each id alone: the same bytes and
// the same error code.
#include "FuzzSupport.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Records/RecordManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

const std::string& so_File()
{
  static const std::string so = so_FuzzFolder("qlx-record-fuzz") + "/fuzz.tmq";
  return so;
}

std::string o_Str(const CT_Buffer& o)
{
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}

std::map<unsigned, std::string> ao_Walk(CT_RecordManager& o_File, bool b_Robust)
{
  std::map<unsigned, std::string> ao;
  CT_Buffer o;
  unsigned n_Last = 0;
  for (unsigned n_Id = 0;;)
  {
    n_Id = b_Robust ? o_File.n_GetNextRecordRobust(n_Id, &o) : o_File.n_GetNextRecord(n_Id, &o);
    if (n_Id == 0)
      break;
    sv_Check(n_Id > n_Last);
    n_Last = n_Id;
    ao[n_Id] = o_Str(o);
  }
  return ao;
}
// Ids 0 to a few past the last, and the last again, read in one batch and
// each alone.
void v_CheckBatch(CT_RecordManager& o_File)
{
  std::vector<unsigned> an_Ids;
  const unsigned n_Last = std::min(o_File.n_GetLastRecordId(), 300u);
  for (unsigned n_Id = 0; n_Id <= n_Last + 2; ++n_Id)
    an_Ids.push_back(n_Id);
  an_Ids.push_back(n_Last);
  std::vector<CT_Buffer> ao(an_Ids.size());
  std::vector<CT_Buffer*> apco;
  for (CT_Buffer& o : ao)
    apco.push_back(&o);
  std::vector<std::unique_ptr<st_Error>> apo_Errors(an_Ids.size());
  o_File.v_GetRecords(an_Ids.data(), static_cast<unsigned>(an_Ids.size()), apco.data(), apo_Errors.data());
  sv_Check(!o_Errors.b_IsPending());
  for (size_t i = 0; i < an_Ids.size(); ++i)
  {
    CT_Buffer o;
    o_File.v_GetRecord(an_Ids[i], &o);
    const uint32_t n_Code = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
    o_Errors.v_ClearError();
    sv_Check(n_Code == (apo_Errors[i] ? apo_Errors[i]->n_Code : 0));
    sv_Check(o_Str(o) == o_Str(ao[i]));
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  const std::string& o_Path = so_File();
  std::ofstream(o_Path, std::ios::binary | std::ios::trunc)
    .write(reinterpret_cast<const char*>(pb_Data), static_cast<std::streamsize>(n_Size));
  o_Errors.v_ClearError();

  CT_RecordManager o_File(o_Path.c_str());
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  if (o_Errors.b_IsPending())
  {
    sv_Check(o_Errors.n_GetErrorCode() == CT_RecordManager::sn_ErrorNotRecordFile);
    sv_Check(!o_File.b_IsOpen());
    o_Errors.v_ClearError();
    return 0;
  }
  v_CheckBatch(o_File);
  CT_Buffer o;
  if (o_File.b_IsDamaged())
  {
    o_File.v_GetRecord(1, &o);
    sv_Check(o_Errors.n_GetErrorCode() == CT_RecordManager::sn_ErrorDamaged);
    o_Errors.v_ClearError();
    ao_Walk(o_File, true);
    o_Errors.v_ClearError();
    for (unsigned n_Resource : {0u, 1u, 5u, 0x40001u})
      o_File.v_GetResourceRobust(n_Resource, &o);
    o_Errors.v_ClearError();
    return 0;
  }
  const std::map<unsigned, std::string> ao_Records = ao_Walk(o_File, false);
  const bool b_Sound = !o_Errors.b_IsPending();  // an entry that fails its check is 31005
  o_Errors.v_ClearError();
  if (b_Sound)
  {
    sv_Check(ao_Records.size() == o_File.n_GetRecordCount());
    for (const auto& [n_Id, o_Bytes] : ao_Records)
    {
      o_File.v_GetRecord(n_Id, &o);
      sv_Check(!o_Errors.b_IsPending() && o_Str(o) == o_Bytes);
    }
  }
  // A snapshot may name entries the walk of the log steps over, so the
  // robust walk is held only to its order.
  ao_Walk(o_File, true);
  o_Errors.v_ClearError();
  o_File.v_GetResource(0x40001, &o);
  o_Errors.v_ClearError();
  o_File.v_GetResourceRobust(0x40001, &o);
  o_Errors.v_ClearError();

  o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
  if (o_Errors.b_IsPending() || !b_Sound)
  {
    o_Errors.v_ClearError();
    return 0;
  }
  const unsigned n_Id = o_File.n_AddRecord(&o);
  o_File.v_AddResource(0x60001, &o);
  const bool b_Added = !o_Errors.b_IsPending();
  o_Errors.v_ClearError();
  o_File.v_Close(1);
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  if (!o_Errors.b_IsPending())
    v_CheckBatch(o_File);
  if (n_Id != 0)
  {
    CT_Buffer o_Back;
    o_File.v_GetRecord(n_Id, &o_Back);
    sv_Check(!o_Errors.b_IsPending() && o_Back.b_IsEqual(&o));
  }
  if (b_Added)
  {
    CT_Buffer o_Back;
    o_File.v_GetResource(0x60001, &o_Back);
    sv_Check(!o_Errors.b_IsPending() && o_Back.b_IsEqual(&o));
  }
  o_Errors.v_ClearError();
  return 0;
}
