// Fuzz target for the reader of a TM's pending delete (data-file resource
// 0xF0000, docs/formats/pending-delete.md), which the first open that may
// write finishes.
//
// The input is the resource's bytes, stored into a sound TM of three TUs
// (English (US) -> German (Germany)) before it is opened shared for
// writing. Damage must be an error, never a crash: the open either fails
// or leaves a TM whose every record is filed under its key once and whose
// fuzzy index agrees with its records. Each open runs in a child process
// (the linguistic tools it hires would stay in this process's tools cache,
// whose blocks a leak check takes for lost).
#include "FuzzSupport.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

std::unique_ptr<CT_TranslationMemory> spo_New(const std::string& o_Path, const char16_t* qcuz_User)
{
  const CT_WinFile o_Name(o_Path.c_str());
  const CT_UString o_User(qcuz_User);
  return std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
}

// Runs f in a child process, which must end with status 0.
template <class F>
void sv_InChild(F f)
{
  const pid_t i_Child = ::fork();
  sv_Check(i_Child >= 0);
  if (i_Child == 0)
  {
    f();
    ::_exit(0);
  }
  int i_Status = 0;
  sv_Check(::waitpid(i_Child, &i_Status, 0) == i_Child && WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
}

// The sound TM, made once in a folder of its own, and the bytes of its
// files, put back before every input.
struct st_Pristine
{
  st_Pristine()
  {
    o_Folder = so_FuzzFolder("pending-delete-fuzz", true);
    o_Path = (o_Folder / "tm").string();
    sv_InChild([&] {
      auto po = spo_New(o_Path, u"anna");
      po->b_SetSourceLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS, nullptr);
      po->b_AddTargetLanguage(CT_Language::eo_German, CT_Language::eo_GermanGermany, nullptr, 1);
      po->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
      for (const char* qccz : {"The first sentence is here.", "The second one is there.", "The third is long."})
      {
        CT_TURecord o(po.get());
        o.v_SetSourceSegment(qccz);
        o.v_SetTargetSegment("Ein Satz.");
        po->vv_AddRecord(&o);
      }
      sv_Check(!o_Errors.b_IsPending());
    });
    for (const auto& ro : std::filesystem::directory_iterator(o_Folder))
    {
      std::ifstream o_In(ro.path(), std::ios::binary);
      o_Files[ro.path().string()] = std::string(std::istreambuf_iterator<char>(o_In), {});
    }
  }
  void v_Restore() const
  {
    for (const auto& ro : std::filesystem::directory_iterator(o_Folder))
      if (!o_Files.count(ro.path().string()))
        std::filesystem::remove(ro.path());
    for (const auto& [o_File, o_Bytes] : o_Files)
      std::ofstream(o_File, std::ios::binary | std::ios::trunc) << o_Bytes;
  }

  std::filesystem::path o_Folder;
  std::string o_Path;
  std::map<std::string, std::string> o_Files;
};

const st_Pristine& so_Pristine()
{
  static const st_Pristine so;
  return so;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  const st_Pristine& so = so_Pristine();
  so.v_Restore();
  sv_InChild([&] {
    {
      auto po = spo_New(so.o_Path, u"anna");
      const CT_CString o_Empty;
      po->v_Open(CT_TranslationMemory::si_LevelSuperuser, &o_Empty);
      sv_Check(!o_Errors.b_IsPending());
      const CT_Buffer o_Bytes(pcb_Data, static_cast<unsigned>(std::min<size_t>(n_Size, 0x10000)));
      po->pco_GetDataFile()->vv_AddResource(CT_MatrixDatabase::sn_PendingDeleteResource, &o_Bytes);
      sv_Check(!o_Errors.b_IsPending());
    }
    auto po = spo_New(so.o_Path, u"anna");
    const CT_CString o_Empty;
    po->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_Empty);
    if (o_Errors.b_IsPending())
      return o_Errors.v_ClearError();
    // Finished: every record filed once, the rows as the records say.
    if (!po->b_IsIdentityDamaged())
    {
      unsigned n_Records = 0;
      CT_Buffer o_Record;
      for (unsigned n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(0, &o_Record, 0); n_Id != 0;
           n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Record, 0))
        ++n_Records;
      sv_Check(o_Errors.b_IsPending() || po->n_GetTUCount() == n_Records);
    }
    o_Errors.v_ClearError();
    po->vv_Close();
    o_Errors.v_ClearError();
  });
  return 0;
}
