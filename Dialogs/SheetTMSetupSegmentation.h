// CT_PageSegmentationRules: the Segmentation Rules page of the TM setup
// sheet (template 141). It edits the rules that cut documents into
// sentences (CT_RTF_Segmentator, docs/formats/segmentation-rules.md) and
// names the user's abbreviation and ordinal-follower lists the rules use.
//
// The page reads the sheet's rules text when it opens and keeps the rules
// as two arrays of records it owns, end rules and skip rules, each in text
// order; the radio buttons choose which array the list shows. On OK it
// emits the end rules, then the skip rules, with the two file names into
// the sheet's rules text (the order between the kinds does not matter to
// the segmentator, which looks for each kind separately), and owns no rule
// afterwards. The page never touches the TM; b_ApplyTMSetup hands the text
// to the segmentator and the TM.
//
// The current rule is the one selected in the list, or none. Every edit
// goes to it at once: the name and the stop characters as they change, the
// numbers when valid, the condition boxes whenever the page leaves the rule
// (another selection, a kind switch, OK). Deleting a rule or Reset
// discards records, and the current rule with them, before anything else
// is selected, so nothing is ever stored into a discarded record.
//
// The conditions are three-state boxes: checked the property must hold,
// unchecked it must not, grey (the default rules' value 2) no condition.
// Condition 3 is not shown and kept as read.
//
// Stop characters are shown with tab, line break (11) and line feed spelled
// "Tab", "NewLine" and "¶"; the first occurrence of each is converted, in
// either direction (so_ShowStops, so_StoreStops). The dot controls are
// enabled only while the stops hold a full stop.
//
// Validity (the sheet's OK): the current rule's name is 1 to 32 characters
// and does not start with a blank (while it does not, Add, the list and the
// kind buttons are disabled too, so an unnamed rule cannot be left); its
// numbers are numeric and in range (6012, 6013 in the status line): 0 to
// 99 leading characters and words, 0 to 9 dots, and trailing whitespace 1
// to 9 while the source language is not Chinese, Japanese or Korean and
// the stops hold one of ". ! ? :", else 0 to 9. A change of the stops
// checks the trailing whitespace again. Every other rule's trailing
// whitespace must fit its own stops too, so OK never emits a record the
// page would refuse. GUI thread only.
#pragma once

#include "Dialogs/SheetTMSetup.h"

#include "Foundation/Text/RTF/Segment/Segmentator.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CT_PageSegmentationRules : public CT_SheetTMSetupPage
{
public:
  using st_Rule = CT_RTF_Segmentator::st_Rule;

  static constexpr UINT sn_Template = 141;
  static constexpr int si_EndRules = 1107, si_SkipRules = 1106, si_Rules = 1119, si_Name = 1021, si_Add = 1017,
                       si_Delete = 1019, si_Reset = 1126, si_UserLists = 1120, si_Stops = 1030, si_StopsLabel = 1033,
                       si_LeadingCharacters = 1105, si_LeadingCharactersLabel = 1122, si_LeadingWords = 1108,
                       si_LeadingWordsLabel = 1123, si_TrailingWhiteSpace = 1110, si_TrailingWhiteSpaceLabel = 1121,
                       si_NumberOfDots = 1109, si_NumberOfDotsLabel = 1125, si_DotGroup = 1032,
                       si_SingleLetterDot = 1118, si_NumberStop = 1117, si_ListAbbreviation = 1116,
                       si_GuessedAbbreviation = 1115, si_FollowedByTab = 1114, si_FollowedByLowerCase = 1113,
                       si_OrdinalFollower = 1111, si_AbbreviationFile = 1029, si_OrdinalFollowerFile = 1031;
  // The condition boxes and the condition each shows.
  static constexpr int sai_Conditions[7] = {si_SingleLetterDot,     si_NumberStop,    si_ListAbbreviation,
                                            si_GuessedAbbreviation, si_FollowedByTab, si_FollowedByLowerCase,
                                            si_OrdinalFollower};
  static constexpr unsigned san_Conditions[7] = {
    CT_RTF_Segmentator::ec_SingleLetterDot,  CT_RTF_Segmentator::ec_NumberStop,
    CT_RTF_Segmentator::ec_ListAbbreviation, CT_RTF_Segmentator::ec_GuessedAbbreviation,
    CT_RTF_Segmentator::ec_TabsAfter,        CT_RTF_Segmentator::ec_FollowedByLowerCase,
    CT_RTF_Segmentator::ec_OrdinalFollower};
  static constexpr unsigned sn_MaxName = 32, sn_FileDisplayLength = 40;

  CT_PageSegmentationRules() : CT_SheetTMSetupPage(sn_Template) {}
  ~CT_PageSegmentationRules() override;

  void vv_Validate() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The stop characters as the field shows them, and back.
  static std::u16string so_ShowStops(std::u16string_view o_Stored);
  static std::u16string so_StoreStops(std::u16string_view o_Shown);
  // The least trailing whitespace a rule with these stops may ask for
  // (0 or 1), for a source language of this primary id.
  static unsigned sn_LeastTrailingWhiteSpace(unsigned n_SourcePrimary, std::u16string_view o_Stops);

  // The user list names as the page holds them (bare in the TM's folder).
  const CT_UString& ro_GetAbbreviationFile() const { return m_o_AbbreviationFile; }
  const CT_UString& ro_GetOrdinalFollowerFile() const { return m_o_OrdinalFollowerFile; }

protected:
  void vv_Open() override;

private:
  using po_Rule = std::unique_ptr<st_Rule>;
  struct st_Range
  {
    unsigned n_Minimum, n_Maximum;
  };

  std::vector<po_Rule>& rao_Shown() { return m_aao_Rules[static_cast<size_t>(m_i_Kind)]; }
  void v_Load(const CT_UString& ro_Text);
  void v_ShowFiles();
  void v_ShowKind(int i_Kind);
  void v_Select();
  void v_StoreChecks();
  void v_EnableRule(bool b_Rule, bool b_Dot);
  void v_Add();
  void v_Delete();
  void v_Reset();
  void v_UserLists();
  void v_NameChanged();
  void v_StopsChanged(const std::u16string& o_Shown);
  void v_NumberChanged(int i_Id);
  st_Range so_Range(int i_Id) const;
  bool b_NameIsValid(const std::u16string& o_Name) const;
  bool b_NumberIsValid(int i_Id) const;
  std::u16string o_StopsText() const;
  unsigned n_SourcePrimary() const;

  std::array<std::vector<po_Rule>, 2> m_aao_Rules;  // [0] end rules, [1] skip rules
  int m_i_Kind = 0;                                 // the array the list shows
  st_Rule* m_pso_Current = nullptr;                 // in rao_Shown(), or none
  CT_UString m_o_AbbreviationFile, m_o_OrdinalFollowerFile;
  bool m_b_Open = false;  // opened and not yet emitted by OK
};
