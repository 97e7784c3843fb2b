// CT_PageTMFonts: the Fonts page of the TM setup sheet (template 139). It
// edits the default font of the source language and of each target
// language, the TM's font translation list (pairs of a source font and the
// target font that replaces it when a translation is written) and the
// switch that turns every other font into the target's default.
//
// The font lists and the two default-font boxes offer the font families of
// the context (the installed ones unless a list is given); a name typed in
// a default-font box that is not installed is kept as typed. The boxes
// take at most 31 characters, what the TM keeps. The translation list
// shows each pair as "source\t-->\ttarget"; Add inserts the selected pair
// before the selected entry (at the end without one), also a pair listed
// already, and Delete is enabled only while the list holds a pair.
//
// With WordPerfect as the connected word processor the font lists are
// labelled by character set: for Russian and Greek current targets the
// source fonts are WordPerfect's and the target fonts ISO, the other way
// round for every other target.
//
// OK sets the source and target default fonts that were edited, the two font lists in
// translation-list order and the switch. The page never changes which
// languages the TM has. GUI thread only.
#pragma once

#include "Dialogs/SheetTMSetup.h"

#include <string>
#include <vector>

class CT_PageTMFonts : public CT_SheetTMSetupPage
{
public:
  static constexpr UINT sn_Template = 139;
  static constexpr int si_SourceDefault = 1018, si_Targets = 1021, si_TargetDefault = 1020, si_SourceLabel = 1196,
                       si_SourceFonts = 1024, si_TargetLabel = 1197, si_TargetFonts = 1025, si_Add = 1017,
                       si_Pairs = 1127, si_Delete = 1019, si_OtherFonts = 1128;
  static constexpr unsigned sn_SourceFontLabel = 4125, sn_TargetFontLabel = 4126, sn_IsoFontLabel = 4127,
                            sn_WordPerfectFontLabel = 4128;
  static constexpr int si_WordPerfect = 1;
  static constexpr const char16_t* sqcuz_Joint = u"\t-->\t";

  CT_PageTMFonts() : CT_SheetTMSetupPage(sn_Template) {}

  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

protected:
  void vv_Open() override;

private:
  void v_FillFonts();
  void v_Label(int i_Id, unsigned n_StringID);
  int i_SelectedTarget() const;
  void v_PairChosen();
  void v_Add();
  void v_Delete();
  std::u16string o_ComboText(int i_Id) const;

  std::vector<std::u16string> m_ao_TargetFonts;       // by target index, as edited
  std::vector<std::u16string> m_ao_ShownTargetFonts;  // as shown at opening
  std::u16string m_o_ShownSource;
};
