// The Create TM dialog (CreateTM.h).
#include "Dialogs/CreateTM.h"

#include "Dialogs/Logon.h"

#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/TMSet.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// The box of each system-field bit.
struct st_Box
{
  unsigned n_Id;
  unsigned n_Bit;
};
// The bits are combined with or: creation date and usage counter give 1 | 8 = 9. Reading and
// setting the boxes both walk this table, so they agree on the meaning of a bit.
constexpr st_Box saso_Boxes[] = {
  {CT_DialogCreateTM::sn_CreationDate, 1},  {CT_DialogCreateTM::sn_ChangeDate, 2},
  {CT_DialogCreateTM::sn_UsedDate, 4},      {CT_DialogCreateTM::sn_UsageCounter, 8},
  {CT_DialogCreateTM::sn_CreationUser, 16}, {CT_DialogCreateTM::sn_ChangeUser, 32},
};

// The text limits of the setup's name, copyright notice and description
// (fields of 80, 80 and 512 bytes, zero-terminated within).
constexpr unsigned sn_NameLimit = 80, sn_DescriptionLimit = 512;

// The neighbour a selection moves to when it may not stay on entry b: up
// on the last entry, or below the previous selection unless on the first;
// down otherwise. b itself when the list has no other entry.
int si_Neighbour(int b, int i_Count, int i_Previous)
{
  // With 5 entries and 1 as the previous selection, entry 3 moves up to 2, entry 0 down to 1 and
  // entry 4 up to 3.
  const bool b_Up = b == i_Count - 1 || (b != 0 && b > i_Previous);
  const int i = b_Up ? b - 1 : b + 1;
  // In a list of one entry, b is 0 and counts as the last, so i becomes -1 and the range test
  // gives b back.
  return i >= 0 && i < i_Count ? i : b;
}

// A UTF-16 text into an 8-bit setup field of n_Size bytes, cut to leave
// the terminator.
void sv_PutText(char* pc_Field, size_t n_Size, const CT_UString& o_Text)
{
  CT_CString o_Bytes;
  o_Bytes.v_Set(&o_Text);
  // Zeroing the whole field first supplies the terminator and leaves no old bytes behind a shorter
  // text. At most n_Size - 1 bytes are copied, 79 for a field of 80.
  std::memset(pc_Field, 0, n_Size);
  const std::string_view o = o_Bytes.o_GetText();
  std::memcpy(pc_Field, o.data(), std::min(o.size(), n_Size - 1));
}

// An 8-bit setup field as UTF-16.
CT_UString so_GetText(const char* pc_Field, size_t n_Size)
{
  // strnlen stops at the end of the field, so a field without a terminator is not read past its
  // size.
  const CT_CString o_Bytes(pc_Field, strnlen(pc_Field, n_Size));
  CT_UString o;
  o.v_Set(&o_Bytes);
  return o;
}

// The data file's path without extension, made absolute, for comparing.
std::string so_SetKey(const CT_WinFile& o_File)
{
  // The extension is removed from a copy; the caller's file keeps its own.
  CT_WinFile o_Base(o_File);
  o_Base.v_RemoveExtension();
  // weakly_canonical also takes a path whose last parts don't exist, as is usual for a TM about to
  // be created.
  return std::filesystem::weakly_canonical(o_Base.o_GetSystemPath()).string();
}
}  // namespace

// The globals must exist by now, since they are dereferenced without a check. The pointer behind
// ppco_Created is written only when v_Create succeeds, so after Cancel it is as the caller left
// it.
CT_DialogCreateTM::CT_DialogCreateTM(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory** ppco_Created)
  : CT_Dialog("CreateTM", h_Instance, h_Parent, 1), m_pco_Settings(CT_LV_Globals::spco_GetGlobals()->pco_GetSettings()),
    m_ppco_Created(ppco_Created)
{
}

CT_DialogCreateTM::~CT_DialogCreateTM() = default;

const CT_UString* CT_DialogCreateTM::pcco_GetCopyFont(unsigned n_LanguageID) const
{
  // Null means that no font is known: the language does not occur in the copied TM, or nothing was
  // copied. The pointer refers into the map and is good until v_DropCopySource clears it.
  const auto it = m_ao_Fonts.find(n_LanguageID);
  return it == m_ao_Fonts.end() ? nullptr : &it->second;
}

int CT_DialogCreateTM::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  v_FillLists();
  // The boxes start with the choice v_Create last stored; copying a TM replaces it.
  v_SetBoxes(m_pco_Settings->n_CreateSystemFields);
  n_Send(sn_Name, EM_LIMITTEXT, sn_NameLimit, 0);
  n_Send(sn_Copyright, EM_LIMITTEXT, sn_NameLimit, 0);
  n_Send(sn_Description, EM_LIMITTEXT, sn_DescriptionLimit, 0);
  v_SetFocus(sn_Sources);
  return 0;
}

namespace
{
// The entry whose item data is the language id; -1 when none.
int si_FindLanguage(const CT_Dialog& ro, unsigned n_List, unsigned n_LanguageID)
{
  // An error result of -1 from the list box ends the loop at once and gives -1, the same as a
  // language not found.
  const LRESULT i_Count = ro.n_Send(static_cast<int>(n_List), LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
    if (static_cast<unsigned>(ro.n_Send(static_cast<int>(n_List), LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
        n_LanguageID)
      return static_cast<int>(i);
  return -1;
}

unsigned sn_Language(const CT_Dialog& ro, unsigned n_List, int i_Entry)
{
  // A negative index, such as LB_GETCURSEL gives without a selection, yields 0 in place of a
  // language id.
  return i_Entry < 0 ? 0u
                     : static_cast<unsigned>(
                         ro.n_Send(static_cast<int>(n_List), LB_GETITEMDATA, static_cast<WPARAM>(i_Entry), 0));
}
}  // namespace

void CT_DialogCreateTM::v_FillLists()
{
  for (unsigned n_Primary = 1; n_Primary <= CT_Language::sn_GetPrimaryCount(); ++n_Primary)
  {
    // Primary ids have gaps; a number with an empty name is no language and is passed over.
    if (*CT_Language::sqccz_GetLanguage(n_Primary) == '\0')
      continue;
    // A language without sublanguages still gets one pass, with position 0. One with 3
    // sublanguages gets the positions 1, 2 and 3.
    const unsigned n_Subs = std::max(1u, CT_Language::sn_GetSubCount(n_Primary));
    for (unsigned n = 1; n <= n_Subs; ++n)
    {
      const unsigned n_Sub = CT_Language::seo_GetSubAt(n_Primary, CT_Language::sn_GetSubCount(n_Primary) == 0 ? 0 : n);
      const unsigned n_ID = CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
      // Primary language 54 is exempt from the check and is listed even when its locale is not
      // installed.
      if (n_Primary != 54 && !CT_LocaleInfo::sb_LocaleIsInstalled(n_ID))
        continue;
      CT_UString o_Name;
      CT_LanguageNames::sv_MakeName(&o_Name, n_Primary, n_Sub);
      // Source and target are permitted separately, so the two lists may differ and the same index
      // may mean different languages. That is why the lists are compared by item data and not by
      // position.
      if (m_pco_Settings->b_IsLanguageAllowed(n_ID, true))
        n_LBAddString(sn_Sources, &o_Name, n_ID);
      if (m_pco_Settings->b_IsLanguageAllowed(n_ID, false))
        n_LBAddString(sn_Targets, &o_Name, n_ID);
    }
  }
  // The entries are found by their language id, not by a prefix of their
  // names: "English" would otherwise find the first English variant.
  m_i_LastSource = si_FindLanguage(*this, sn_Sources, m_pco_Settings->n_CreateSourceLanguage);
  // Without the stored language the first source is taken. In an empty list the index stays -1,
  // which LB_SETCURSEL takes as no selection.
  if (m_i_LastSource < 0 && n_Send(sn_Sources, LB_GETCOUNT, 0, 0) > 0)
    m_i_LastSource = 0;
  n_Send(sn_Sources, LB_SETCURSEL, static_cast<WPARAM>(m_i_LastSource), 0);
  m_i_LastTarget = si_FindLanguage(*this, sn_Targets, m_pco_Settings->n_CreateTargetLanguage);
  // Targets have no such fallback: when the stored language is not listed, nothing is preselected
  // and m_i_LastTarget stays -1.
  if (m_i_LastTarget >= 0)
  {
    n_Send(sn_Targets, LB_SETSEL, TRUE, m_i_LastTarget);
    // The caret goes along with the selection, because both change handlers read the caret entry
    // as the current target.
    n_Send(sn_Targets, LB_SETCARETINDEX, static_cast<WPARAM>(m_i_LastTarget), 0);
  }
}

void CT_DialogCreateTM::v_SourceChanged()
{
  int b = static_cast<int>(n_Send(sn_Sources, LB_GETCURSEL, 0, 0));
  if (b < 0)
    return;
  // Only the target at the caret is compared. Other selected targets may still equal the new
  // source; v_Create leaves those out.
  const int i_Caret = static_cast<int>(n_Send(sn_Targets, LB_GETCARETINDEX, 0, 0));
  if (i_Caret >= 0 && sn_Language(*this, sn_Sources, b) == sn_Language(*this, sn_Targets, i_Caret))
  {
    // A single step onto the target's language goes back where it came from: from 2 to 3 returns
    // to 2, and from 4 to 3 returns to 4. A jump from 0 to 3 ends on 2.
    b = si_Neighbour(b, static_cast<int>(n_Send(sn_Sources, LB_GETCOUNT, 0, 0)), m_i_LastSource);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not call the handler again, and the final
    // index has to be remembered by hand below.
    n_Send(sn_Sources, LB_SETCURSEL, static_cast<WPARAM>(b), 0);
  }
  m_i_LastSource = b;
}

void CT_DialogCreateTM::v_TargetChanged()
{
  // The target list allows several selections, so the caret tells which entry the user just acted
  // on.
  const int b = static_cast<int>(n_Send(sn_Targets, LB_GETCARETINDEX, 0, 0));
  if (b < 0)
    return;
  const int i_Source = static_cast<int>(n_Send(sn_Sources, LB_GETCURSEL, 0, 0));
  if (n_Send(sn_Targets, LB_GETSELCOUNT, 0, 0) > 0 &&
      sn_Language(*this, sn_Targets, b) == sn_Language(*this, sn_Sources, i_Source))
  {
    // Only the clashing entry is deselected and replaced by its neighbour; the other selected
    // targets stay.
    n_Send(sn_Targets, LB_SETSEL, FALSE, b);
    const int i = si_Neighbour(b, static_cast<int>(n_Send(sn_Targets, LB_GETCOUNT, 0, 0)), m_i_LastTarget);
    n_Send(sn_Targets, LB_SETSEL, TRUE, i);
    n_Send(sn_Targets, LB_SETCARETINDEX, static_cast<WPARAM>(i), 0);
    m_i_LastTarget = i;
    return;
  }
  // A click that clears the last selected target is undone, so the user can't empty the selection
  // by clicking.
  if (n_Send(sn_Targets, LB_GETSELCOUNT, 0, 0) == 0)
    n_Send(sn_Targets, LB_SETSEL, TRUE, b);
  m_i_LastTarget = b;
}

unsigned CT_DialogCreateTM::n_GetBoxes() const
{
  unsigned n_Bits = 0;
  for (const st_Box& so : saso_Boxes)
    if (n_Send(static_cast<int>(so.n_Id), BM_GETCHECK, 0, 0) == BST_CHECKED)
      n_Bits |= so.n_Bit;
  return n_Bits;
}

void CT_DialogCreateTM::v_SetBoxes(unsigned n_Bits)
{
  // Boxes are cleared as well as checked, and bits without a row in the table have no effect. The
  // value 5 checks creation date and used date and clears the other four.
  for (const st_Box& so : saso_Boxes)
    n_Send(static_cast<int>(so.n_Id), BM_SETCHECK, (n_Bits & so.n_Bit) != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CT_DialogCreateTM::b_RefuseOpenTM(const CT_WinFile& o_File) const
{
  const CT_TMSet* pcco_Set = CT_LV_Globals::spco_GetGlobals()->pco_GetTMSet();
  if (pcco_Set == nullptr)
    return false;
  // Either pointer may be null, which the loop below skips. A TM that is also in the numbered set
  // is merely compared twice.
  std::vector<const CT_TranslationMemory*> apcco_Open = {pcco_Set->pco_GetMainTM(), pcco_Set->pco_GetBackgroundTM()};
  for (unsigned n = 1; n <= pcco_Set->n_GetTMCount(); ++n)
    apcco_Open.push_back(pcco_Set->pco_GetTMAt(n));
  // With the extension removed, a name that differs from an open TM only in its extension is
  // refused too.
  const std::string o_Key = so_SetKey(o_File);
  for (const CT_TranslationMemory* pcco : apcco_Open)
    if (pcco != nullptr && pcco->pcco_GetFile() != nullptr && so_SetKey(*pcco->pcco_GetFile()) == o_Key)
    {
      // The refusal is raised as a sharing violation, so v_Create can show it like any other
      // pending error.
      CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_SharingViolation, o_File.o_GetSystemPath());
      QLX_ADD_LOCATION();
      return true;
    }
  return false;
}

void CT_DialogCreateTM::v_Create(const CT_WinFile& o_File)
{
  // The check comes before any TM object is made for the file, so a refused name leaves the open
  // TM alone.
  if (b_RefuseOpenTM(o_File))
  {
    v_DisplayError(CT_MessageWindow::sn_Held);
    return;
  }
  std::unique_ptr<CT_TranslationMemory> po_TM;
  if (m_po_CopySource)
  {
    po_TM = std::make_unique<CT_TranslationMemory>(&o_File, m_po_CopySource.get());
    // The copying constructor is given no user, unlike the one in the other branch, so the user is
    // set separately.
    po_TM->v_SetUserName(&m_pco_Settings->o_GetUserID());
    po_TM->pco_GetUsers()->v_Set(8);
  }
  else
    po_TM = std::make_unique<CT_TranslationMemory>(&o_File, &m_pco_Settings->o_GetUserID());
  // On failure the new object is destroyed on return, while the dialog and the copy source remain,
  // so the user can press OK again.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_DisplayError(CT_MessageWindow::sn_Held);
    return;
  }
  st_TMSetup* pso = po_TM->pso_GetSetup();
  // The new TM starts with no reorganisation on record, whether or not it is made from a copy.
  pso->n_ReorganisationTime = 0;
  pso->n_ReorganisationRows = 0;
  const unsigned n_Boxes = n_GetBoxes();
  // The settings remember the plain box bits; sn_AlwaysFields goes into the TM's setup alone. The
  // choice is remembered even when the creation fails later.
  m_pco_Settings->n_CreateSystemFields = n_Boxes;
  pso->n_SystemFields = n_Boxes | sn_AlwaysFields;
  // The default attribute and text field are added only to a TM made from nothing. The attribute
  // comes first, since its number is needed to add the values.
  if (!m_po_CopySource)
  {
    const CT_UString o_Status(u"Status");
    const unsigned n_Status = po_TM->n_AddAttribute(&o_Status);
    for (const char16_t* qcuz : {u"New", u"Approved", u"Read Only"})
    {
      const CT_UString o_Value(qcuz);
      po_TM->n_AddAttributeValue(n_Status, &o_Value);
    }
    const CT_UString o_Field(u"Text Field");
    po_TM->n_AddTextField(&o_Field);
  }

  const unsigned n_Source = sn_Language(*this, sn_Sources, static_cast<int>(n_Send(sn_Sources, LB_GETCURSEL, 0, 0)));
  // Emptied before the loop, so the targets come from the list selection and are not added to any
  // the TM already has.
  po_TM->v_ClearTargetLanguages();
  const LRESULT i_Count = n_Send(sn_Targets, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
  {
    const unsigned n_ID = sn_Language(*this, sn_Targets, static_cast<int>(i));
    // A shift range may reach over the source language: it is no target.
    if (n_Send(sn_Targets, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0 || n_ID == n_Source)
      continue;
    // Each target overwrites the one before, so the last in list order is remembered: with entries
    // 3 and 7 selected, the language of entry 7.
    m_pco_Settings->n_CreateTargetLanguage = n_ID;
    unsigned n_Primary = 0, n_Sub = 0;
    CT_Language::sv_GetLanguages(n_ID, &n_Primary, &n_Sub);
    po_TM->b_AddTargetLanguage(n_Primary, n_Sub, pcco_GetCopyFont(n_ID), 0);
  }
  m_pco_Settings->n_CreateSourceLanguage = n_Source;
  CT_Language::et_Primary eo_Primary{};
  CT_Language::et_Sub eo_Sub{};
  CT_Language::sv_GetLanguages(n_Source, &eo_Primary, &eo_Sub);
  po_TM->b_SetSourceLanguage(eo_Primary, eo_Sub, pcco_GetCopyFont(n_Source));

  const auto pf_Field = [this](unsigned n_Id) {
    // The extra character makes room for the terminator. The count returned leaves it out, so the
    // resize below cuts it off, and an empty control gives an empty string.
    std::u16string o(static_cast<size_t>(GetWindowTextLengthW(GetDlgItem(m_h_Dialog, static_cast<int>(n_Id)))) + 1,
                     u'\0');
    const int i = GetDlgItemTextW(m_h_Dialog, static_cast<int>(n_Id), reinterpret_cast<WCHAR*>(o.data()),
                                  static_cast<int>(o.size()));
    o.resize(static_cast<size_t>(std::max(i, 0)));
    return CT_UString(o);
  };
  sv_PutText(pso->ac_Name, sizeof pso->ac_Name, pf_Field(sn_Name));
  sv_PutText(pso->ac_Copyright, sizeof pso->ac_Copyright, pf_Field(sn_Copyright));
  sv_PutText(pso->ac_Description, sizeof pso->ac_Description, pf_Field(sn_Description));

  // Languages, fields and texts must all be in the setup by now, as this call creates the TM from
  // it.
  po_TM->v_Create(eo_Primary, eo_Sub);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_DisplayError(CT_MessageWindow::sn_Held);
    return;
  }
  *m_ppco_Created = po_TM.release();
  // Ownership has passed to the caller, so a result of 1 means that the caller's pointer is set
  // and the TM is the caller's to delete.
  EndDialog(m_h_Dialog, 1);
}

void CT_DialogCreateTM::v_DropCopySource()
{
  // Source and fonts go together: a font left behind would be given to a TM that is no longer made
  // from that source.
  m_po_CopySource.reset();
  m_ao_Fonts.clear();
}

void CT_DialogCreateTM::v_Copy(const CT_WinFile& o_File)
{
  // The former source is dropped first, so after a failed or cancelled copy OK creates a TM from
  // nothing. The controls keep what they showed.
  v_DropCopySource();
  // Held in a local until every step has succeeded, so that m_po_CopySource is either null or
  // complete.
  auto po_Source = std::make_unique<CT_TranslationMemory>(&o_File, &m_pco_Settings->o_GetUserID());
  // Shows a pending error and returns true, so each step below can leave at once; without an error
  // it does nothing.
  const auto pf_Failed = [this] {
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
      return false;
    QLX_ADD_LOCATION();
    v_DisplayError(CT_MessageWindow::sn_Held);
    return true;
  };
  if (pf_Failed())
    return;
  // The setup is read ahead of the open, because it decides whether a password must be asked for.
  po_Source->v_ReadSetupRecord();
  if (pf_Failed())
    return;
  CT_CString o_Password;
  bool b_DropSuperuser = false;
  const st_TMSetup* pcso = po_Source->pcso_GetSetup();
  if (pcso->ac_SuperuserPassword[0] != '\0')
  {
    int i_Level = CT_TranslationMemory::si_LevelExclusive;
    CT_DialogPassword o_Ask(po_Source.get(), &o_Password, &i_Level, true);
    if (o_Ask.DoModal() != IDOK)
      return;
    const std::string_view o_Superuser(pcso->ac_SuperuserPassword,
                                       strnlen(pcso->ac_SuperuserPassword, sizeof pcso->ac_SuperuserPassword));
    // A password other than the superuser's may still open the TM. The copy is then allowed, but
    // the superuser password is not taken over into it.
    b_DropSuperuser = o_Password.o_GetText() != o_Superuser;
  }
  po_Source->v_Open(CT_TranslationMemory::si_LevelReadOnly, &o_Password);
  if (pf_Failed())
    return;
  // The file is open just for this moment. The closed object is kept, and v_Create builds the new
  // TM from it.
  po_Source->vv_Close();
  if (pf_Failed())
    return;
  // The open read the setup anew from the file: the superuser password goes
  // from the copy only now.
  if (b_DropSuperuser)
    std::memset(po_Source->pso_GetSetup()->ac_SuperuserPassword, 0,
                sizeof po_Source->pso_GetSetup()->ac_SuperuserPassword);
  // Must come before v_ShowCopySource, which reads from the member.
  m_po_CopySource = std::move(po_Source);
  v_ShowCopySource();
}

void CT_DialogCreateTM::v_ShowCopySource()
{
  const st_TMSetup* pcso = m_po_CopySource->pcso_GetSetup();
  v_SetBoxes(pcso->n_SystemFields);
  // The converted text is a temporary that lives until the call ends, which is enough because the
  // control takes its own copy.
  for (const auto& [n_Id, pcc_Field, n_Size] :
       {std::tuple{sn_Name, pcso->ac_Name, sizeof pcso->ac_Name},
        std::tuple{sn_Copyright, pcso->ac_Copyright, sizeof pcso->ac_Copyright},
        std::tuple{sn_Description, pcso->ac_Description, sizeof pcso->ac_Description}})
    SetDlgItemTextW(m_h_Dialog, static_cast<int>(n_Id),
                    reinterpret_cast<const WCHAR*>(so_GetText(pcc_Field, n_Size).qcuz_GetString()));
  // An index of -1 addresses the whole list, so the earlier selection is gone before the copied
  // targets are selected.
  n_Send(sn_Targets, LB_SETSEL, FALSE, -1);
  // The limit keeps the index within aso_Targets even when the record gives a larger count.
  for (unsigned n = 0; n < std::min<unsigned>(pcso->n_Targets, st_TMSetup::sn_MaxTargets); ++n)
  {
    const st_TMLanguage& ro = pcso->aso_Targets[n];
    const unsigned n_ID = CT_Language::sn_MakeLanguageID(ro.n_Primary, ro.n_Sub);
    const int i = si_FindLanguage(*this, sn_Targets, n_ID);
    // A target that is not listed here can't be selected, so the new TM won't get it. Its font is
    // recorded below all the same.
    if (i >= 0)
    {
      n_Send(sn_Targets, LB_SETSEL, TRUE, i);
      n_Send(sn_Targets, LB_SETCARETINDEX, static_cast<WPARAM>(i), 0);
      m_i_LastTarget = i;
    }
    m_ao_Fonts[n_ID] = CT_UString(std::u16string_view(ro.au_Font, std::char_traits<char16_t>::length(ro.au_Font)));
  }
  const st_TMLanguage& ro_Source = pcso->so_Source;
  const unsigned n_Source = CT_Language::sn_MakeLanguageID(ro_Source.n_Primary, ro_Source.n_Sub);
  // When the copied source language is not listed, the selection made earlier stays.
  if (const int i = si_FindLanguage(*this, sn_Sources, n_Source); i >= 0)
  {
    n_Send(sn_Sources, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // Updated by hand, because selecting by message does not run v_SourceChanged.
    m_i_LastSource = i;
  }
  // Fonts are stored by language id, so the copied font is used only if the new TM has that
  // language. Another choice gets null from pcco_GetCopyFont.
  m_ao_Fonts[n_Source] =
    CT_UString(std::u16string_view(ro_Source.au_Font, std::char_traits<char16_t>::length(ro_Source.au_Font)));
}

int CT_DialogCreateTM::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  switch (n_Id)
  {
  case sn_Sources:
    // Other notifications of the list, such as focus changes, are reported as handled without any
    // action.
    if (n_NotifyCode == LBN_SELCHANGE)
      v_SourceChanged();
    return 1;
  case sn_Targets:
    if (n_NotifyCode == LBN_SELCHANGE)
      v_TargetChanged();
    return 1;
  case IDOK:
  {
    CT_WinFile o_File;
    // The file name is asked for at each OK. Cancelling the file dialog, or an error in v_Create,
    // leads back to this dialog with its entries kept.
    if (CT_LV_UI::sb_GetFilename(m_h_Dialog, sn_CreateTitle, true, sn_CreateTitle, sn_Filter, "tmq", &o_File))
      v_Create(o_File);
    return 1;
  }
  case sn_Copy:
  {
    CT_WinFile o_File;
    if (CT_LV_UI::sb_GetFilename(m_h_Dialog, sn_OpenTitle, false, sn_OpenTitle, sn_Filter, "tmq", &o_File))
      v_Copy(o_File);
    return 1;
  }
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    return 0;
  }
}
