// Shared by the fuzz targets of the word-processor link: the clipboard
// holding an RTF text, and the world the link runs in: a configuration
// folder of the target's own, default settings, an error reporter without a
// status line and a TM set whose main TM keeps its files in that folder
// (the lookup needs the indexes a file-less TM lacks), English (US) into
// German (Germany). A target's world derives from st_LinkFuzzWorld and adds
// its server, which goes before the set does.
#pragma once

#include "FuzzSupport.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Basis/Settings/Registry.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdlib>
#include <memory>
#include <string>

// Puts the RTF text on the clipboard as the word processor's macros do.
inline void sv_PutClipboardRtf(const std::string& o_Rtf)
{
  const CT_Buffer o(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
  CT_Clipboard::sv_Set(&o, CT_ClipboardContext::sacc_Format);
}

struct st_LinkFuzzWorld
{
  explicit st_LinkFuzzWorld(const char* qccz_Target)
  {
    const std::string o_Folder = so_FuzzFolder(qccz_Target);
    CT_Registry::sv_SetConfigFolder(o_Folder.c_str());
    setenv("XDG_RUNTIME_DIR", o_Folder.c_str(), 1);
    po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    po_Error = std::make_unique<CT_LV_Error>(static_cast<CT_LV_StatusLine*>(nullptr));
    const CT_WinFile o_Name((o_Folder + "/tm").c_str());
    const CT_UString o_User(u"fuzz");
    auto* pco_TM = new CT_TranslationMemory(&o_Name, &o_User);
    st_TMSetup* pso = pco_TM->pso_GetSetup();
    pso->n_Targets = 1;
    pso->aso_Targets[0].n_Primary = CT_Language::eo_German;
    pso->aso_Targets[0].n_Sub = CT_Language::eo_GermanGermany;
    pco_TM->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    o_Set.v_SetMainTM(pco_TM);
  }
  ~st_LinkFuzzWorld()
  {
    o_Set.v_DeleteAll();
    // The settings write themselves back as they go: into this world's
    // folder, never into the one the override hands back to.
    po_Error.reset();
    po_Settings.reset();
    CT_Registry::sv_SetConfigFolder("");
  }
  st_LinkFuzzWorld(const st_LinkFuzzWorld&) = delete;
  st_LinkFuzzWorld& operator=(const st_LinkFuzzWorld&) = delete;

  std::unique_ptr<CT_LV_Settings> po_Settings;
  std::unique_ptr<CT_LV_Error> po_Error;
  CT_TMSet o_Set;
};
