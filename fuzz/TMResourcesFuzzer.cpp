// Fuzz target for the readers of a TM's resources: the setup record, the
// whole setup read by an open, the logon with its user list and user
// record, the user information of every user, and the names every user
// record refers to.
//
// The input replaces resources of a sound TM (English (US) -> German
// (Germany), two attributes, a text field, users "anna" and "ben") before
// it is opened. It is a list of entries [slot][length, u16 little-endian]
// [bytes]; the slot (modulo the table below) picks the resource. Resources
// 1 and 14 are given plain and stored scrambled, as the TM stores them.
// Then the setup reads and a logon run as an open runs them (the read-only
// logon is left to the unit tests: only an open gives that level). Damage
// must be an error, never a crash: the reads either fail or leave a setup
// within its limits, and a user record saved again reads back.
#include "FuzzSupport.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/AttributeValueSet.h"
#include "TranslationMemory/TMSetupBlock.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr unsigned san_Resources[] = {1, 2, 3, 0x40001, 0x40002, 5, 7, 8, 9, 10, 11, 12, 13, 14, 0x60001, 0x60002};

std::unique_ptr<CT_TranslationMemory> spo_New(const std::string& o_Path, const char16_t* qcuz_User)
{
  const CT_WinFile o_Name(o_Path.c_str());
  const CT_UString o_User(qcuz_User);
  return std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
}

// The sound TM, made once in a folder of its own, and the bytes of its
// files, put back before every input.
struct st_Pristine
{
  st_Pristine()
  {
    // In memory when the system has a memory file system: every resource
    // write is synced to disk, which would take most of each run.
    o_Folder = so_FuzzFolder("tm-resources-fuzz", true);
    o_Path = (o_Folder / "tm").string();
    // Made by a child process: the linguistic tools it hires would stay in
    // this process's tools cache, whose blocks a leak check takes for lost.
    const pid_t i_Child = ::fork();
    sv_Check(i_Child >= 0);
    if (i_Child == 0)
    {
      {
        auto po = spo_New(o_Path, u"anna");
        po->b_SetSourceLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS, nullptr);
        po->b_AddTargetLanguage(CT_Language::eo_German, CT_Language::eo_GermanGermany, nullptr, 1);
        po->pso_GetSetup()->n_SystemFields = 0xFF;
        for (const char16_t* qcuz : {u"Client", u"Project"})
        {
          const CT_UString o(qcuz);
          po->n_AddAttribute(&o);
        }
        const CT_UString o_Value(u"ACME"), o_Field(u"Note");
        po->n_AddAttributeValue(1, &o_Value);
        po->n_AddTextField(&o_Field);
        po->pco_GetProjectPasswords()->v_Insert(u"a\nb", 1 | 1 << 16);
        po->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
        po->pco_GetProjectValues()->v_AddValue(1, 1);
      }
      {
        auto po = spo_New(o_Path, u"ben");
        const CT_CString o_Empty;
        po->v_Open(3, &o_Empty);
      }
      ::_exit(o_Errors.b_IsPending() ? 1 : 0);
    }
    int i_Status = 0;
    sv_Check(::waitpid(i_Child, &i_Status, 0) == i_Child && WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
    for (const auto& ro : std::filesystem::directory_iterator(o_Folder))
    {
      std::ifstream o_In(ro.path(), std::ios::binary);
      o_Files[ro.path().string()] = std::string(std::istreambuf_iterator<char>(o_In), {});
    }
  }
  void v_Restore() const
  {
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
  {
    auto po = spo_New(so.o_Path, u"ben");
    po->vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
    for (size_t n = 0; n + 3 <= n_Size;)
    {
      const unsigned n_Resource = san_Resources[pcb_Data[n] % std::size(san_Resources)];
      const size_t n_Length = std::min<size_t>(pcb_Data[n + 1] | pcb_Data[n + 2] << 8, n_Size - n - 3);
      CT_Buffer o_Bytes(pcb_Data + n + 3, static_cast<unsigned>(n_Length));
      if (n_Resource == 1 || n_Resource == 14)
        CT_TranslationMemory::v_Scramble(&o_Bytes);
      po->pco_GetDataFile()->vv_AddResource(n_Resource, &o_Bytes);
      n += 3 + n_Length;
    }
    po->vv_Unlock(0, 0);
    sv_Check(!o_Errors.b_IsPending());
  }
  // The readers an open runs, without the indexes (whose open would take
  // most of the time).
  auto po = spo_New(so.o_Path, u"ben");
  po->v_ReadSetupRecord();
  if (!o_Errors.b_IsPending())
    po->v_ReadSetup();
  if (!o_Errors.b_IsPending())
    po->b_LogOn();
  if (o_Errors.b_IsPending())
  {
    o_Errors.v_ClearError();
    return 0;
  }
  const st_TMSetup* pcso = po->pcso_GetSetup();
  sv_Check(pcso->n_Targets <= st_TMSetup::sn_MaxTargets &&
           pcso->n_Attributes <= CT_TranslationMemory::sn_MaxAttributes &&
           pcso->n_TextFields <= CT_TranslationMemory::sn_MaxTextFields);
  sv_Check(po->i_GetCurrentTarget() >= 0 && po->i_GetCurrentTarget() < 16);
  sv_Check(po->n_GetValueMapCount() == pcso->n_Attributes);
  po->b_IsUsedByOthers();
  o_Errors.v_ClearError();
  CT_AttributeValueSet o_Named;
  std::vector<unsigned> an_TextFields;
  po->b_GetUserRecordNames(&o_Named, &an_TextFields);
  o_Errors.v_ClearError();
  for (unsigned u = 0; u <= po->pco_GetUsers()->n_GetCount() + 1; ++u)
  {
    CT_UString o_Name;
    unsigned n_Saved = 1, n_Stamp = 1;
    po->v_GetUserInfo(&o_Name, &n_Saved, &n_Stamp, u);
    o_Errors.v_ClearError();
  }
  // The record as loaded is saved again and must read back.
  po->v_SaveUserRecord(0);
  if (!o_Errors.b_IsPending())
    sv_Check(po->b_LogOn());
  o_Errors.v_ClearError();
  po->vv_Close();
  o_Errors.v_ClearError();
  return 0;
}
