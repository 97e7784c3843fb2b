// The Fonts page of the TM setup sheet.
#include "Dialogs/SheetTMSetupFonts.h"

#include "GUI/Shell/LVGlobals.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
// Fills the font controls from the TM's setup and font maps, keeps target font edits in memory
// while the sheet is open, and writes to the TM in OnOK. vv_Open must load the families first and
// m_ao_TargetFonts before a target is selected, because vb_Command reads that vector on selection
// changes. The other state lives in the controls: the rows of the pair list are the translation
// list, and OnOK parses them back into the two maps. Edited default fonts are found by comparing
// with the texts recorded at opening.
constexpr unsigned sn_Russian = 25, sn_Greek = 8;
// A pair row holds two tabs, so two stops are set: the arrow starts at the first and the target
// font at the second. LB_SETTABSTOPS takes them in dialog template units.
constexpr int sai_TabStops[2] = {106, 123};

// EnumFontFamiliesExW calls this back for each font it finds; i_Param carries the address of the
// vector that collects the names.
int si_CollectFamily(const LOGFONTW* pso_Font, const TEXTMETRICW*, DWORD, LPARAM i_Param)
{
  reinterpret_cast<std::vector<std::u16string>*>(i_Param)->emplace_back(
    reinterpret_cast<const char16_t*>(pso_Font->lfFaceName));
  // Zero would end the enumeration after this font.
  return 1;
}

// A null map entry becomes an empty text, so its row still gets the arrow and its other font.
std::u16string so_Text(const CT_UString* pcco)
{
  return pcco != nullptr ? std::u16string(pcco->o_GetText()) : u"";
}
}  // namespace

// Offers the same families in all four controls. A list function in the context takes precedence,
// and the installed fonts are enumerated only without one.
void CT_PageTMFonts::v_FillFonts()
{
  std::vector<std::u16string> ao_Families;
  if (m_pcso_Context->f_FontFamilies)
    ao_Families = m_pcso_Context->f_FontFamilies();
  else
  {
    const HDC h_Dc = GetDC(m_hWnd);
    LOGFONTW so_Font{};
    // DEFAULT_CHARSET with no face name set asks for the families of every character set, not just
    // one.
    so_Font.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(h_Dc, &so_Font, &si_CollectFamily, reinterpret_cast<LPARAM>(&ao_Families), 0);
    ReleaseDC(m_hWnd, h_Dc);
  }
  for (const std::u16string& o : ao_Families)
  {
    const LPARAM l = reinterpret_cast<LPARAM>(o.c_str());
    n_Send(si_SourceFonts, LB_ADDSTRING, 0, l);
    n_Send(si_TargetFonts, LB_ADDSTRING, 0, l);
    n_Send(si_SourceDefault, CB_ADDSTRING, 0, l);
    n_Send(si_TargetDefault, CB_ADDSTRING, 0, l);
  }
}

void CT_PageTMFonts::v_Label(int i_Id, unsigned n_StringID)
{
  CT_UString o;
  CT_LoadString::sv_LoadString(&o, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), n_StringID);
  v_SetText(i_Id, o.o_GetText());
}

// Builds the page from the TM. The order matters: families, then the per-target fonts, then the
// selection and the texts OnOK compares with.
void CT_PageTMFonts::vv_Open()
{
  const st_TMSetup* pcso = m_pco_TM->pcso_GetSetup();
  v_FillFonts();
  n_Send(si_SourceDefault, CB_LIMITTEXT, CT_TranslationMemory::sn_MaxFontName, 0);
  n_Send(si_TargetDefault, CB_LIMITTEXT, CT_TranslationMemory::sn_MaxFontName, 0);
  // Clamps the current target into the setup's range: a negative one becomes 0, and with 3 targets
  // a current one of 5 becomes 2. Without targets the result is 0, which must not be used as an
  // index.
  const unsigned n_Current = std::min<unsigned>(static_cast<unsigned>(std::max(m_pco_TM->i_GetCurrentTarget(), 0)),
                                                pcso->n_Targets == 0 ? 0 : pcso->n_Targets - 1);
  for (unsigned t = 0; t < pcso->n_Targets; ++t)
  {
    const st_TMLanguage& ro = pcso->aso_Targets[t];
    m_ao_TargetFonts.emplace_back(ro.au_Font, std::char_traits<char16_t>::length(ro.au_Font));
    std::u16string o_Name;
    CT_LanguageNames::sv_MakeName(o_Name, ro.n_Primary, ro.n_Sub);
    const LRESULT i = n_Send(si_Targets, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Name.c_str()));
    // The item data ties the row to its target index, so the row's position in the list need not
    // equal that index.
    n_Send(si_Targets, LB_SETITEMDATA, static_cast<WPARAM>(i), t);
  }
  // Searches by item data for the row of the current target, since its position may differ from
  // its index.
  for (unsigned t = 0; t < pcso->n_Targets; ++t)
    if (static_cast<unsigned>(n_Send(si_Targets, LB_GETITEMDATA, t, 0)) == n_Current)
      v_SetCurSel(si_Targets, t);
  // The baseline for OnOK: only what differs from this copy is written as an edited target font.
  m_ao_ShownTargetFonts = m_ao_TargetFonts;
  m_o_ShownSource.assign(pcso->so_Source.au_Font, std::char_traits<char16_t>::length(pcso->so_Source.au_Font));
  v_SetText(si_SourceDefault, m_o_ShownSource);
  n_Send(si_Pairs, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(sai_TabStops));
  const CT_StringOrdinalMap* pcco_Sources = m_pco_TM->pco_GetSourceFonts();
  const CT_StringOrdinalMap* pcco_Targets = m_pco_TM->pco_GetTargetFonts();
  // The maps are numbered from 1, and equal numbers form a pair. The loop ends with the shorter
  // map: 5 sources and 4 targets give 4 rows.
  for (unsigned n = 1; n <= pcco_Sources->n_GetCount() && n <= pcco_Targets->n_GetCount(); ++n)
  {
    const std::u16string o = so_Text(pcco_Sources->pcco_Get(n)) + sqcuz_Joint + so_Text(pcco_Targets->pcco_Get(n));
    n_Send(si_Pairs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.c_str()));
  }
  n_Send(si_OtherFonts, BM_SETCHECK, pcso->n_FixedTargetFont != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  unsigned n_SourceLabel = sn_SourceFontLabel, n_TargetLabel = sn_TargetFontLabel;
  if (m_pcso_Context->i_Client == si_WordPerfect)
  {
    // The check on n_Targets keeps a TM without targets from reading a target entry; it then gets
    // the labels of the non-Russian, non-Greek case. The labels follow the TM's current target and
    // do not change with the target list's selection.
    const unsigned n_Primary = pcso->n_Targets != 0 ? pcso->aso_Targets[n_Current].n_Primary : 0;
    const bool b_Iso = n_Primary == sn_Russian || n_Primary == sn_Greek;
    n_SourceLabel = b_Iso ? sn_WordPerfectFontLabel : sn_IsoFontLabel;
    n_TargetLabel = b_Iso ? sn_IsoFontLabel : sn_WordPerfectFontLabel;
  }
  v_Label(si_SourceLabel, n_SourceLabel);
  v_Label(si_TargetLabel, n_TargetLabel);
  // LB_SETCURSEL raises no LBN_SELCHANGE. The first font of each list is preselected so that Add
  // has a pair to work with.
  n_Send(si_SourceFonts, LB_SETCURSEL, 0, 0);
  n_Send(si_TargetFonts, LB_SETCURSEL, 0, 0);
  v_Enable(si_Delete, n_Send(si_Pairs, LB_GETCOUNT, 0, 0) > 0);
  if (n_Send(si_Pairs, LB_GETCOUNT, 0, 0) > 0)
    v_SetCurSel(si_Pairs, 0);
}

// Returns the target index from the row's item data, not the row's position; -1 when no row is
// selected.
int CT_PageTMFonts::i_SelectedTarget() const
{
  const LRESULT i = n_Send(si_Targets, LB_GETCURSEL, 0, 0);
  return i < 0 ? -1 : static_cast<int>(n_Send(si_Targets, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

std::u16string CT_PageTMFonts::o_ComboText(int i_Id) const
{
  return o_GetText(i_Id, CT_TranslationMemory::sn_MaxFontName);
}

// Shows the selected pair in the two font lists by splitting its row at the first two tabs:
// "Arial\t-->\tTimes" gives "Arial" and "Times". Without a selection it just disables Delete.
void CT_PageTMFonts::v_PairChosen()
{
  const LRESULT i = n_Send(si_Pairs, LB_GETCURSEL, 0, 0);
  if (i < 0)
  {
    v_Enable(si_Delete, false);
    return;
  }
  const std::u16string o_Entry = o_GetListText(si_Pairs, static_cast<int>(i));
  const size_t n_First = o_Entry.find(u'\t');
  const size_t n_Second = n_First == std::u16string::npos ? n_First : o_Entry.find(u'\t', n_First + 1);
  const std::u16string o_Source = o_Entry.substr(0, n_First);
  const std::u16string o_Target = n_Second == std::u16string::npos ? u"" : o_Entry.substr(n_Second + 1);
  // A font that matches no entry leaves the selection of its list as it was.
  n_Send(si_SourceFonts, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(o_Source.c_str()));
  n_Send(si_TargetFonts, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(o_Target.c_str()));
  v_Enable(si_Delete, true);
}

void CT_PageTMFonts::v_Add()
{
  const LRESULT i_Source = n_Send(si_SourceFonts, LB_GETCURSEL, 0, 0);
  const LRESULT i_Target = n_Send(si_TargetFonts, LB_GETCURSEL, 0, 0);
  if (i_Source < 0 || i_Target < 0)
    return;
  const std::u16string o = o_GetListText(si_SourceFonts, static_cast<int>(i_Source)) + sqcuz_Joint +
                           o_GetListText(si_TargetFonts, static_cast<int>(i_Target));
  // Without a selection this is LB_ERR, which is -1, and LB_INSERTSTRING takes -1 as the end of
  // the list. The value can therefore be passed on unchecked.
  const LRESULT i_At = n_Send(si_Pairs, LB_GETCURSEL, 0, 0);
  const LRESULT i_New =
    n_Send(si_Pairs, LB_INSERTSTRING, static_cast<WPARAM>(i_At), reinterpret_cast<LPARAM>(o.c_str()));
  // The new row becomes the selected one, so the next Add goes in front of it: adding A and then B
  // gives B, A.
  v_SetCurSel(si_Pairs, static_cast<unsigned>(i_New));
}

void CT_PageTMFonts::v_Delete()
{
  const LRESULT i = n_Send(si_Pairs, LB_GETCURSEL, 0, 0);
  if (i < 0)
    return;
  n_Send(si_Pairs, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  // Selects the row before the deleted one, or the new first row if the first was deleted: after
  // deleting row 3, row 2 is selected.
  if (n_Send(si_Pairs, LB_GETCOUNT, 0, 0) > 0)
    v_SetCurSel(si_Pairs, i == 0 ? 0 : static_cast<unsigned>(i - 1));
  else
    v_Enable(si_Delete, false);
}

// Returns 1 for the notifications handled here and leaves the others to the base page.
int CT_PageTMFonts::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  const int i_Id = static_cast<int>(n_Id);
  if (i_Id == si_Targets && n_NotifyCode == LBN_SELCHANGE)
  {
    const int i_Target = i_SelectedTarget();
    if (i_Target >= 0 && static_cast<size_t>(i_Target) < m_ao_TargetFonts.size())
      v_SetText(si_TargetDefault, m_ao_TargetFonts[static_cast<size_t>(i_Target)]);
  }
  else if (i_Id == si_TargetDefault && (n_NotifyCode == CBN_EDITCHANGE || n_NotifyCode == CBN_SELCHANGE))
  {
    const int i_Target = i_SelectedTarget();
    // Without a selected target there is no slot to store the font in, so the edit is dropped but
    // still counts as handled.
    if (i_Target < 0 || static_cast<size_t>(i_Target) >= m_ao_TargetFonts.size())
      return 1;
    std::u16string o_Font = o_ComboText(si_TargetDefault);
    if (n_NotifyCode == CBN_SELCHANGE)
    {
      // The field takes the chosen text only after the notification.
      const LRESULT i = n_Send(si_TargetDefault, CB_GETCURSEL, 0, 0);
      const LRESULT i_Length = i < 0 ? CB_ERR : n_Send(si_TargetDefault, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      if (i_Length != CB_ERR)
      {
        // CB_GETLBTEXT also writes a terminating zero, which the length from CB_GETLBTEXTLEN
        // leaves out, hence one character more. The resize below removes it again and cuts the
        // name to what the TM keeps.
        o_Font.assign(static_cast<size_t>(i_Length) + 1, u'\0');
        n_Send(si_TargetDefault, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(o_Font.data()));
        o_Font.resize(std::min<size_t>(static_cast<size_t>(i_Length), CT_TranslationMemory::sn_MaxFontName));
      }
    }
    m_ao_TargetFonts[static_cast<size_t>(i_Target)] = o_Font;
  }
  else if (i_Id == si_Pairs && n_NotifyCode == LBN_SELCHANGE)
    v_PairChosen();
  else if (i_Id == si_Add && n_NotifyCode == BN_CLICKED)
    v_Add();
  else if (i_Id == si_Delete && n_NotifyCode == BN_CLICKED)
    v_Delete();
  else
    return CT_SheetTMSetupPage::vb_Command(n_Id, n_NotifyCode, h_Control);
  return 1;
}

void CT_PageTMFonts::OnOK()
{
  // Only fonts that were edited: the TM gives an empty name a default font,
  // so setting an unchanged empty one would change the setup.
  const CT_UString o_Source(o_ComboText(si_SourceDefault));
  if (o_Source.o_GetText() != m_o_ShownSource)
    m_pco_TM->v_SetSourceFont(&o_Source);
  // The vector was filled in setup order, so t is also the target index the TM expects.
  for (size_t t = 0; t < m_ao_TargetFonts.size(); ++t)
  {
    const CT_UString o_Font(m_ao_TargetFonts[t]);
    if (m_ao_TargetFonts[t] != m_ao_ShownTargetFonts[t])
      m_pco_TM->v_SetTargetFont(static_cast<unsigned>(t), &o_Font);
  }
  CT_StringOrdinalMap* pco_Sources = m_pco_TM->pco_GetSourceFonts();
  CT_StringOrdinalMap* pco_Targets = m_pco_TM->pco_GetTargetFonts();
  pco_Sources->v_Set(8);
  pco_Targets->v_Set(8);
  const int i_Count = static_cast<int>(n_Send(si_Pairs, LB_GETCOUNT, 0, 0));
  const std::u16string_view o_Joint(sqcuz_Joint);
  // Each row inserts once into both maps, even when its target is empty, because vv_Open pairs the
  // maps by number. For "Arial\t-->\tTimes" the joint is found at 5 and is 5 characters long, so
  // the target starts at 10.
  for (int i = 0; i < i_Count; ++i)
  {
    const std::u16string o_Entry = o_GetListText(si_Pairs, i);
    const size_t n_At = o_Entry.find(o_Joint);
    pco_Sources->v_Insert(std::u16string_view(o_Entry).substr(0, n_At));
    pco_Targets->v_Insert(n_At == std::u16string::npos ? std::u16string_view()
                                                       : std::u16string_view(o_Entry).substr(n_At + o_Joint.size()));
  }
  m_pco_TM->pso_GetSetup()->n_FixedTargetFont = n_Send(si_OtherFonts, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}
