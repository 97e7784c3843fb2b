// CT_DialogCreateTM (template "CreateTM"): a new TM with its source and
// target languages, the system fields its TUs keep (the six boxes; bits 64
// and 128 always), and its name, copyright notice and description; or, after
// Copy..., with the languages, fields, texts, fonts and the rest of the setup
// of an existing TM (the copy source).
//
// Lists: 1006 the source languages (one), 1007 the targets (extended
// selection), both sorted by display name with the language id as item
// data. A selection change keeps the two apart: a source equal to the
// target list's caret entry moves to a neighbour, a caret target equal to
// the source is deselected for its neighbour, and the last target cannot be
// deselected. Code that selects (opening, Copy...) selects silently, as the
// controls do.
//
// Create... asks for the file (the save dialog asks before replacing an
// existing one) and makes the TM in one step a kill cannot half-do
// (CT_TranslationMemory::v_Create). A path whose data file is one of the
// program's open TMs is refused with the "in use" error (32) and its files
// stay as they were; one that another process holds exclusively the engine
// refuses so. A target equal to
// the source is left out. The three "Last Session" values of the settings
// take the languages and boxes chosen. b_Dialog: 1 with the created TM,
// open exclusively, in the caller's slot (the caller owns it); 0 on Cancel.
//
// Copy... reads the chosen TM's setup; a superuser password is asked for
// through the password dialog (level 4, mode fixed), and when the
// maintenance password was given the copy carries no superuser password.
// The copy starts with no users but the creator. A Copy that fails (read,
// password, open) leaves no copy source and no fonts from it.
//
// Errors show in the dialog's strip; the dialog stays open. The settings
// and the set of open TMs come from the component registry (the settings
// must be there). GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"

#include <map>
#include <memory>

class CT_LV_Settings;
class CT_TranslationMemory;
class CT_WinFile;

class CT_DialogCreateTM : public CT_Dialog
{
public:
  static constexpr unsigned sn_Sources = 1006, sn_Targets = 1007;
  static constexpr unsigned sn_CreationDate = 1008, sn_ChangeDate = 1009, sn_UsageCounter = 1010, sn_UsedDate = 1011;
  static constexpr unsigned sn_ChangeUser = 1012, sn_CreationUser = 1013;
  static constexpr unsigned sn_Name = 1000, sn_Copyright = 1255, sn_Description = 1254;
  static constexpr unsigned sn_Help = 1005, sn_Copy = 1056, sn_HelpContext = 2049;
  // File dialogs: title and key, and the filter.
  static constexpr unsigned sn_CreateTitle = 4004, sn_OpenTitle = 4003, sn_Filter = 4002;
  // Bits every new TM keeps besides the boxes.
  static constexpr unsigned sn_AlwaysFields = 64 | 128;

  // *ppco_Created receives the created TM.
  CT_DialogCreateTM(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory** ppco_Created);
  ~CT_DialogCreateTM() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  const CT_TranslationMemory* pcco_GetCopySource() const { return m_po_CopySource.get(); }
  // The font the copy source gave the language; null when none.
  const CT_UString* pcco_GetCopyFont(unsigned n_LanguageID) const;

  // The two steps of the buttons, on a file already chosen (the buttons
  // ask for it first).
  void v_Create(const CT_WinFile& o_File);
  void v_Copy(const CT_WinFile& o_File);

private:
  void v_FillLists();
  void v_SourceChanged();
  void v_TargetChanged();
  // The system-field bits of the six boxes, and the boxes from bits.
  unsigned n_GetBoxes() const;
  void v_SetBoxes(unsigned n_Bits);
  // True when the file's data file belongs to one of the program's open
  // TMs; the error 32 is then pending.
  bool b_RefuseOpenTM(const CT_WinFile& o_File) const;
  void v_DropCopySource();
  void v_ShowCopySource();

  CT_LV_Settings* m_pco_Settings;
  CT_TranslationMemory** m_ppco_Created;
  std::unique_ptr<CT_TranslationMemory> m_po_CopySource;
  // Language id -> the copy source's default font of that language.
  std::map<unsigned, CT_UString> m_ao_Fonts;
  int m_i_LastSource = -1;
  int m_i_LastTarget = -1;
};
