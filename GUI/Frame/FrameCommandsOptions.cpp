// The Settings and Options menus, the batch tools, the dialog language and
// the about box (FrameCommands.h).
#include "GUI/Frame/FrameCommands.h"

#include "Dialogs/Concordance.h"
#include "Dialogs/SheetTMOptions.h"
#include "Dialogs/Maintenance.h"
#include "Dialogs/Settings.h"
#include "Dialogs/TMProperties.h"
#include "Dialogs/TermOptions.h"
#include "Dialogs/TextColors.h"
#include "Dialogs/ToolsAnalyze.h"
#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVPanes.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Panes/Localize.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Interface/Dialog.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <memory>

namespace
{
// The build number the version text ends with.
constexpr int si_BuildNumber = 78;

// The languages dialog-language modules come in, each named by a text of the
// dialog language in force, so that the list reads "Deutsch" under German
// and "German" under English. Other languages show the locale table's name.
struct st_LanguageName
{
  // Primary language id: the low ten bits of a Windows language id, without the sublanguage.
  unsigned n_Primary;
  unsigned n_Text;
};
constexpr st_LanguageName sao_LanguageNames[] = {{0x07, 62490}, {0x09, 62491}, {0x0A, 62492}, {0x0C, 62493},
                                                 {0x10, 62494}, {0x11, 62495}, {0x13, 62496}};

// Splits the id into primary language and sublanguage and looks the primary up in the table. For
// 0x0411 the primary is 0x11, which gives text 62495, and the sublanguage, 0x0411 >> 10 = 1,
// counts only in the fallback.
void sv_LanguageName(CT_UString* pco_Out, unsigned n_Language)
{
  const unsigned n_Primary = n_Language & 0x3FF;
  for (const st_LanguageName& ro : sao_LanguageNames)
    if (ro.n_Primary == n_Primary)
    {
      sv_LV_LoadText(pco_Out, ro.n_Text);
      // A text that loads empty does not end the search: no other entry has the same primary, so
      // the loop runs out and the locale table names the language.
      if (!pco_Out->vb_IsEmpty())
        return;
    }
  CT_LanguageNames::sv_MakeName(pco_Out, n_Primary, n_Language >> 10);
}
}  // namespace

// Without an open TM the dialog is skipped, yet a pending error is still reported. The handlers
// for project settings, filter, analysis and concordance follow the same pattern.
void CT_LV_FrameCommands::OnProperties()
{
  if (b_TMOpen())
    vi_RunDialog(sn_Properties);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnProjectSettings()
{
  if (b_TMOpen())
    vi_RunDialog(sn_ProjectSettings);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnFilter()
{
  if (b_TMOpen())
    vi_RunDialog(sn_Filter);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnTargetLanguage()
{
  if (!b_TMOpen())
    return;
  // Result 1 is IDOK. An error raised while the dialog ran skips both updates even after OK and is
  // left to the report at the end.
  if (vi_RunDialog(sn_TargetLanguage) == 1 && !CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    if (m_so_Frame.pco_Server != nullptr)
      m_so_Frame.pco_Server->v_SetTMSet(m_so_Frame.pco_TMSet);
    if (m_so_Frame.pco_UI != nullptr)
      m_so_Frame.pco_UI->v_ShowTitle(pco_MainTM());
  }
  b_ReportPending();
}

// Unlike most handlers here it also runs without an open TM: the dialog then gets null, and the
// steps that need a TM are left out.
void CT_LV_FrameCommands::OnTMOptions()
{
  CT_TranslationMemory* pco_TM = b_TMOpen() ? pco_MainTM() : nullptr;
  if (!vb_RunTMOptions(pco_TM))
  {
    b_ReportPending();
    return;
  }
  if (pco_TM != nullptr)
  {
    // The TM's penalties go to the settings, and v_TMOpened gives the settings' penalties to the
    // next TM opened, so a change here carries over.
    m_so_Frame.pco_Settings->pso_GetPenalties(pco_TM->pso_GetPenalties());
    // The options may have changed the concordance TM, so the background TM is set again from the
    // settings; an empty path there removes it.
    v_SetBackgroundTM();
  }
  b_ReportPending();
}

void CT_LV_FrameCommands::OnTermOptions()
{
  if (vi_RunDialog(sn_TermOptions) == 1 && m_so_Frame.pco_Glossaria != nullptr)
    m_so_Frame.pco_Glossaria->v_SetOptions(m_so_Frame.pco_Settings->n_TermMinMatch,
                                           m_so_Frame.pco_Settings->n_TermSearchDepth);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnTextColours()
{
  if (vi_RunDialog(sn_TextColours) == 1 && m_so_Frame.pco_Server != nullptr)
    m_so_Frame.pco_Server->v_SetTextColors(m_so_Frame.pco_Settings);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnAnalyse()
{
  if (b_TMOpen())
    vi_RunDialog(sn_Analyse);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnConcordance()
{
  if (b_TMOpen())
    vi_RunDialog(sn_Concordance);
  b_ReportPending();
}

// One handler for several commands: the command id is passed on as the id of the dialog to run, so
// the two must stay equal.
void CT_LV_FrameCommands::OnTool(UINT n_Id)
{
  if (!b_TMOpen())
    return;
  vi_RunDialog(n_Id);
  b_ReportPending();
}

// ---- dialog language

bool CT_LV_FrameCommands::sb_HasJapaneseFont()
{
  CT_FontBackend* pco_Backend = CT_FontBackend::spco_GetBackend();
  for (const std::u16string& ro_Family : pco_Backend->vao_GetFamilies())
  {
    st_FontRequest so;
    so.o_Face = ro_Family;
    so.i_Charset = 128;
    // The pointer owns the face for one pass, so each is freed before the next family is tried. A
    // family that cannot be opened gives null and is passed over.
    const std::unique_ptr<CT_FontFace> po_Face(pco_Backend->vpco_Open(so));
    // Hiragana "a" and the ideograph "day": a face with both writes Japanese.
    if (po_Face != nullptr && po_Face->vb_HasGlyph(U'\u3042') && po_Face->vb_HasGlyph(U'\u65E5'))
      return true;
  }
  return false;
}

// Builds the lines of the language list and, in step with them, the module index behind each line,
// since skipped modules make the two differ. With German, Japanese and an unusable module, and no
// Japanese font, there are two lines and the records are {0, 2}.
std::vector<CT_UString> CT_LV_FrameCommands::sao_LanguageLines(const std::vector<st_LocalizeModule>& ro_Modules,
                                                               bool b_JapaneseFont, std::vector<size_t>* pan_Records)
{
  std::vector<CT_UString> ao_Lines;
  pan_Records->clear();
  for (size_t n = 0; n < ro_Modules.size(); ++n)
  {
    const st_LocalizeModule& ro = ro_Modules[n];
    CT_UString o_Line;
    if (ro.i_State == CT_Localize::eo_Usable)
    {
      // Only a usable Japanese module is hidden for want of a font; an unusable one keeps its
      // line, which shows its state.
      if ((ro.n_Language & 0x3FF) == sn_JapanesePrimary && !b_JapaneseFont)
        continue;
      sv_LanguageName(&o_Line, ro.n_Language);
    }
    else
      CT_Localize::sv_GetStateText(&o_Line, ro, false);
    ao_Lines.push_back(o_Line);
    pan_Records->push_back(n);
  }
  return ao_Lines;
}

void CT_LV_FrameCommands::OnDialogLanguage()
{
  CT_LV_Settings* pco_Settings = m_so_Frame.pco_Settings;
  if (pco_Settings == nullptr)
    return;
  // 1. The lines.
  const std::vector<st_LocalizeModule>* pcco_Modules = CT_Localize::spco_GetLanguages();
  if (pcco_Modules == nullptr)
    return;
  std::vector<size_t> an_Records;
  const std::vector<CT_UString> ao_Lines = sao_LanguageLines(*pcco_Modules, sb_HasJapaneseFont(), &an_Records);
  // The choice counts from 1. It starts on the last line, which stays preselected when no usable
  // module has the language of the settings; an empty list gives 0.
  unsigned n_Choice = static_cast<unsigned>(ao_Lines.size());
  for (size_t n = 0; n < an_Records.size(); ++n)
    if ((*pcco_Modules)[an_Records[n]].n_Language == pco_Settings->n_DialogLanguage &&
        (*pcco_Modules)[an_Records[n]].i_State == CT_Localize::eo_Usable)
    {
      n_Choice = static_cast<unsigned>(n + 1);
      break;
    }
  // 2. The choice.
  if (!vb_RunDialogLanguage(ao_Lines, &n_Choice) || n_Choice == 0 || n_Choice > an_Records.size())
    return;
  // The check above keeps the choice between 1 and the number of records, so subtracting 1 cannot
  // wrap. With records {0, 2}, choice 2 leads to module 2.
  const st_LocalizeModule& ro_Chosen = (*pcco_Modules)[an_Records[n_Choice - 1]];
  pco_Settings->n_DialogLanguage = ro_Chosen.n_Language;
  if (ro_Chosen.i_State == CT_Localize::eo_Usable)
  {
    if (m_so_Frame.pco_UI != nullptr && m_pco_Modules != nullptr)
      m_so_Frame.pco_UI->v_SwitchDialogLanguage(m_pco_Modules);
    // The handle is fetched again after the switch, so that the frame does not keep the one from
    // before it.
    m_so_Frame.h_DialogResources = CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle();
  }
  else
  {
    CT_UString o_Warning;
    // The list asks for the state text with false, the warning box with true.
    CT_Localize::sv_GetStateText(&o_Warning, ro_Chosen, true);
    i_Box(o_Warning, sn_TextTitle, MB_OK | MB_ICONEXCLAMATION);
  }
  // 3. Help, labels and panes in the language now in force.
  CT_Dialog::sv_SetHelpFileName(CT_LV_Globals::spco_GetGlobals()->qccz_GetHelpFilePath());
  CT_TranslationMemory* pco_TM = b_TMOpen() ? pco_MainTM() : nullptr;
  if (pco_TM != nullptr && m_so_Frame.pco_UI != nullptr)
  {
    // The labels are measured before the layout, the same order as in v_TMOpened.
    CT_LV_InfoWindow::sv_MeasureLabels(pco_TM->pcso_GetSetup()->n_SystemFields);
    m_so_Frame.pco_UI->v_Layout();
    if (CT_LV_InfoWindow* pco_Info = m_so_Frame.pco_UI->pco_GetInfoPane())
      pco_Info->v_SetSystemFields(pco_TM->pcso_GetSetup()->n_SystemFields);
  }
  b_ReportPending();
}

// ---- about

void CT_LV_FrameCommands::OnAbout()
{
  vv_ShowAbout();
}

void CT_LV_FrameCommands::vv_ShowAbout()
{
  CT_UString o_Text;
  // The handle is asked for at each call, so the text follows a change of dialog language. The
  // version string and the build number fill its placeholders in this order, which each
  // translation must match.
  CT_LoadString::sv_LoadStringVA(&o_Text, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), sn_TextAboutText,
                                 sqccz_GetVersionString(), si_BuildNumber);
  i_Box(o_Text, sn_TextAboutCaption, MB_OK | MB_ICONINFORMATION);
}
