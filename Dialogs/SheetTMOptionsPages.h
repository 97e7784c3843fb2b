// The five pages of the TM options sheet (SheetTMOptions.h) and their
// shared base.
//
//   CT_PageTMOptionsGeneral        template 154: minimum match, hits, four
//                                  switches, what happens to used and
//                                  changed TUs
//   CT_PageTMOptionsPenalties      template 156: the match penalties
//   CT_PageTMOptionsSubstitutions  template 157: localisation of dates,
//                                  times, numbers, measurements and names,
//                                  with live samples in the locale of the
//                                  open TM's current target language
//   CT_PageTMOptionsConcordance    template 159: the concordance options
//                                  (ConcordanceOptions.h binds them)
//   CT_PageTMOptionsTools          template 173: document-tool switches and
//                                  the HTML and SGML settings files
//
// Every page takes the user settings from the component registry when it
// is built, fills its controls from them when its tab is first shown and
// writes them back at OK; a page never shown writes nothing, and Cancel
// writes nothing on any page. Pages have no status strip: their messages go
// to the main window's status line through the error reporter. An invalid
// number in a slider's edit is not taken and says why there while it is
// typed; leaving the edit puts the last valid value back and says why again
// (the range, or that it was no number). GUI thread only.
#pragma once

#include "Foundation/Interface/FrameworkDialog.h"

#include "Platform/MFC/PropertySheet.h"

#include <memory>
#include <string>
#include <vector>

class CT_LV_Settings;
class CT_TranslationMemory;
class CT_ConcordanceOptionsBinder;

// A text of the program's string tables, in the dialog language when its
// module has it.
std::u16string so_LoadOptionsText(unsigned n_Id);

class CT_PageTMOptions : public CT_FrameworkDialog<CPropertyPage>
{
public:
  // The settings are taken from the component registry; they must exist
  // when the page is shown.
  explicit CT_PageTMOptions(UINT n_Template);
  ~CT_PageTMOptions() override;

  // The open TM (null: none); only the substitution page reads it.
  void v_SetTM(CT_TranslationMemory* pco_TM) { m_pco_TM = pco_TM; }
  CT_LV_Settings* pco_GetSettings() const { return m_pco_Settings; }

  // Shared steps: the framework's and the dialog base's initialisation, the
  // sliders of an earlier run dropped.
  BOOL OnInitDialog() override;
  // A slider's edit notifications go to that slider; the sheet's message
  // field (and the status line) tells why an entry is not taken while it
  // is typed, and a box over the sheet tells it when leaving the edit puts
  // the last good value back.
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  // The dialog base's messages go to the sheet's message field and to the
  // main window's status line (which the sheet mostly covers).
  void vv_MessageVA(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args) override;
  // The sheet's message field: a text in the sheet, left of its buttons,
  // made by the first page that tells something, hidden while empty.
  static constexpr int si_MessageField = 0x7F00;
  // The trackbar that sent the scroll message moves its slider.
  int vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control) override;
  // The sheet's Help button shows the sheet's help topic.
  int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l) override;

protected:
  // Makes a slider (edit and trackbar), shows its value and keeps it.
  CT_SliderEditBox* pco_AddSlider(int i_EditId, int i_TrackbarId, int i_Value, int i_Minimum, int i_Maximum);
  int i_SliderValue(int i_EditId) const;
  bool b_Checked(int i_Id) const;
  void v_Check(int i_Id, bool b_Checked);
  // The position of the checked button among i_First..i_Last (0 when none).
  unsigned n_CheckedRadio(int i_First, int i_Last) const;
  std::u16string o_Text(int i_Id) const;
  void v_SetText(int i_Id, std::u16string_view o_Text);
  void v_Enable(int i_Id, bool b_Enable);

  CT_LV_Settings* m_pco_Settings;
  CT_TranslationMemory* m_pco_TM = nullptr;

private:
  struct st_Slider
  {
    int i_EditId;
    int i_Minimum, i_Maximum;
    std::unique_ptr<CT_SliderEditBox> po;
  };
  // Whether the slider's edit holds a number in its range.
  bool b_HoldsValue(const st_Slider& rso) const;
  // Shows the text in the sheet's message field (empty: clears it).
  void v_ShowInSheet(const CT_UString& ro_Text) const;
  std::vector<st_Slider> m_aso_Sliders;
  // The next message also goes into a box over the sheet.
  bool m_b_MessageInBox = false;
};

class CT_PageTMOptionsGeneral final : public CT_PageTMOptions
{
public:
  static constexpr unsigned sn_Template = 154;
  CT_PageTMOptionsGeneral();
  BOOL OnInitDialog() override;
  void OnOK() override;
};

class CT_PageTMOptionsPenalties final : public CT_PageTMOptions
{
public:
  static constexpr unsigned sn_Template = 156;
  CT_PageTMOptionsPenalties();
  BOOL OnInitDialog() override;
  void OnOK() override;
};

class CT_PageTMOptionsSubstitutions final : public CT_PageTMOptions
{
public:
  static constexpr unsigned sn_Template = 157;
  CT_PageTMOptionsSubstitutions();
  BOOL OnInitDialog() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The locale of the formats: the open TM's current target language, else
  // the user's locale; taken when the page is first shown.
  unsigned n_GetLocale() const { return m_n_Locale; }

  // The character a stored one-byte symbol stands for (code page 1252), and
  // the byte stored for a symbol shown in a combo: its 1252 byte, the
  // no-break space 0xA0 for a character 1252 lacks, 0 for an empty text.
  static char16_t su_SymbolCharacter(char c_Stored);
  static char sc_SymbolByte(const std::u16string& o_Text);

private:
  // Fills a format combo with the offered formats and selects the stored
  // one: found by exact comparison, else put first; an empty stored format
  // selects the first offered.
  void v_FillFormats(int i_Combo, const std::vector<std::u16string>& ao_Offered, const std::u16string& o_Stored);
  void v_FillSymbol(int i_Combo, char16_t u_Locale, char c_Stored);
  // The combo's text as the last notification left it: the chosen item on
  // a close-up, the edit text otherwise.
  std::u16string o_ComboText(int i_Combo, bool b_Chosen) const;
  void v_DateSample(int i_Combo, int i_Sample, bool b_Chosen);
  void v_TimeSample(bool b_Chosen);
  void v_NumberSample(int i_Changed, bool b_Chosen);
  void v_EnableGroups();

  unsigned m_n_Locale = 0;
  unsigned m_n_Switches = 0;  // the TM's substitution switches; all with no TM
  unsigned m_n_Calendar = 0;  // 0 the locale's calendar, 1 its alternate
  bool m_b_TwoCalendars = false;
};

class CT_PageTMOptionsConcordance final : public CT_PageTMOptions
{
public:
  static constexpr unsigned sn_Template = 159;
  CT_PageTMOptionsConcordance();
  ~CT_PageTMOptionsConcordance() override;
  BOOL OnInitDialog() override;
  // A background TM path that does not exist is reported in the status
  // line (50009) and the previous path kept; the other values are stored.
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  int vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control) override;

private:
  std::unique_ptr<CT_ConcordanceOptionsBinder> m_po_Binder;
};

class CT_PageTMOptionsTools final : public CT_PageTMOptions
{
public:
  static constexpr unsigned sn_Template = 173;
  CT_PageTMOptionsTools();
  BOOL OnInitDialog() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

private:
  void v_ChooseFile(int i_Edit, unsigned n_Title);
};
