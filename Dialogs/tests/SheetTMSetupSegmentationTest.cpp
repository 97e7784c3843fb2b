// The Segmentation Rules page of the TM setup sheet and its User Lists
// dialog, driven by control id.
#include "Dialogs/tests/SheetTMSetupTestSupport.h"

#include "Dialogs/SheetTMSetupSegmentation.h"
#include "Dialogs/UserLists.h"
#include "Dialogs/tests/FileDialogAnswer.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMAccessTestSupport.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Foundation/Text/tests/FineSegmentFixture.h"
#include "GUI/Shell/LVGlobals.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Win32/CommonDialog/FileDialog.h"
#include "Platform/Win32/Testing/DialogDriver.h"
#include "Platform/Win32/User/Input.h"
#include "TranslationMemory/TMResourceNumbers.h"

#include <QTimer>

#include <filesystem>
#include <functional>

namespace
{
using P = CT_PageSegmentationRules;
using U = CT_DialogUserLists;
constexpr auto es_Segmentation = CT_SheetTMSetup::es_SegmentationRules;

// End and skip rules, user lists, a kept condition 3 and a "no condition"
// value other than 2: as the system writes such a text.
const char16_t sauz_Fixture[] = u"abbr.abr\rords.ord\r\f"
                                u"Full Stop\r.\r0\r1\r1\r1\r000000200\f"
                                u"Bang\r!\r3\r2\r1\r0\r012922222\f"
                                u"Tabs\r\t\r0\r0\r0\r0\r022222222\f"
                                u"Skip Abbreviations\r.\r0\r0\r1\r2\r122220222\f"
                                u"Semicolon\r;\r0\r0\r0\r0\r122222222\f";

// ASCII as it is, any other unit as <hex>.
std::string so_Ascii(std::u16string_view o)
{
  std::string o_Out;
  for (const char16_t u : o)
    if (u >= 0x20 && u < 0x7F)
      o_Out += static_cast<char>(u);
    else
    {
      char ac[12];
      std::snprintf(ac, sizeof ac, "<%x>", static_cast<unsigned>(u));
      o_Out += ac;
    }
  return o_Out;
}

// The rules of a text as the segmentator reads them, one line each:
// "name|stops|characters words trailing dots|exception conditions".
std::vector<std::string> sao_Rules(const CT_UString& ro_Text)
{
  CT_RTF_Segmentator o;
  o.v_ReadRules(&ro_Text);
  std::vector<std::string> ao;
  for (unsigned n = 1; n <= o.n_GetRules(); ++n)
  {
    const CT_RTF_Segmentator::st_Rule* pcso = o.pso_GetRuleAt(static_cast<int>(n));
    std::string o_Line = so_Ascii(pcso->o_Name.o_GetText()) + "|" + so_Ascii(pcso->o_StopCharacters.o_GetText()) + "|" +
                         std::to_string(pcso->n_LeadingCharacters) + " " + std::to_string(pcso->n_LeadingWords) + " " +
                         std::to_string(pcso->n_TrailingWhiteSpace) + " " + std::to_string(pcso->n_NumberOfDots) + "|" +
                         std::to_string(pcso->i_Exception) + " ";
    for (unsigned c = 1; c <= CT_RTF_Segmentator::sn_Conditions; ++c)
      o_Line += std::to_string(pcso->n_GetCondition(c));
    ao.push_back(o_Line);
  }
  return ao;
}

std::pair<std::string, std::string> so_Files(const CT_UString& ro_Text)
{
  CT_RTF_Segmentator o;
  o.v_ReadRules(&ro_Text);
  CT_UString o_Abbreviations, o_Ordinals;
  o.v_GetRuleFiles(&o_Abbreviations, &o_Ordinals);
  return {so_Ascii(o_Abbreviations.o_GetText()), so_Ascii(o_Ordinals.o_GetText())};
}

CT_UString so_DefaultRules(unsigned n_Primary)
{
  CT_UString o;
  CT_RTF_Segmentator::sv_GetDefaultRules(&o, CT_Language::sn_MakeLanguageID(n_Primary, CT_Language::eo_SubDefault));
  return o;
}

// A choice from the stop-character list, as closing the list on it tells.
void sv_ChooseStops(CT_SheetDriver& ro, const std::u16string& o_Item)
{
  const LRESULT i =
    ro.n_Send(P::si_Stops, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(o_Item.c_str()));
  ASSERT_GE(i, 0) << so_Ascii(o_Item);
  ro.n_Send(P::si_Stops, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  ro.v_Notify(P::si_Stops, CBN_CLOSEUP);
}

// Runs the User Lists dialog from the page: the script gets the dialog
// once it shows.
void sv_UserLists(CT_SheetDriver& ro, const std::function<void(HWND, const CT_DialogDriver&)>& f_Script)
{
  QTimer::singleShot(0, [f_Script] {
    const HWND h_Dialog = GetActiveWindow();
    const CT_DialogDriver o_Driver(h_Dialog);
    o_Driver.v_Pump();
    f_Script(h_Dialog, o_Driver);
    if (IsWindow(h_Dialog) && IsWindowVisible(h_Dialog))
      PostMessageW(h_Dialog, WM_COMMAND, IDCANCEL, 0);
    else
      PostMessageW(h_Dialog, WM_NULL, 0, 0);
  });
  ro.v_Click(P::si_UserLists);
}

std::u16string so_Field(HWND h_Dialog, int i_Id)
{
  return so_WindowText(GetDlgItem(h_Dialog, i_Id));
}
}  // namespace

TEST(SegmentationStops, TabLineBreakAndLineFeedAreSpelledFirstOccurrenceOnly)
{
  struct st_Case
  {
    std::u16string_view o_Stored, o_Shown;
  } const kao_Cases[] = {
    {u".", u"."},
    {u"\t", u"Tab"},
    {u"\v", u"NewLine"},
    {u"\n", u"\u00B6"},
    {u".\t!\v?\n", u".Tab!NewLine?\u00B6"},
    {u"\t\t", u"Tab\t"},
    {u"\n\v\n\v", u"\u00B6NewLine\n\v"},
    {u"", u""},
  };
  for (const st_Case& ro : kao_Cases)
  {
    EXPECT_EQ(P::so_ShowStops(ro.o_Stored), ro.o_Shown) << so_Ascii(ro.o_Stored);
    EXPECT_EQ(P::so_StoreStops(ro.o_Shown), ro.o_Stored) << so_Ascii(ro.o_Shown);
  }
  // Typed words: only the first of each becomes its character.
  EXPECT_EQ(P::so_StoreStops(u"TabTab"), u"\tTab");
  EXPECT_EQ(P::so_StoreStops(u"\u00B6\u00B6NewLine"), u"\n\u00B6\v");
}

TEST_F(SheetTMSetupTest, SegmentationLoadThenEmitChangesNothing)
{
  v_MakeTM();
  struct st_Case
  {
    unsigned n_Primary;
    const char16_t* qcuz_Text;  // null: the language's default rules
  } const kao_Cases[] = {
    {CT_Language::eo_English, nullptr},  {CT_Language::eo_German, nullptr},       {CT_Language::eo_French, nullptr},
    {CT_Language::eo_Japanese, nullptr}, {CT_Language::eo_English, sauz_Fixture},
  };
  for (const st_Case& ro_Case : kao_Cases)
  {
    m_po_TM->pso_GetSetup()->so_Source.n_Primary = ro_Case.n_Primary;
    m_o_Rules = ro_Case.qcuz_Text != nullptr ? CT_UString(ro_Case.qcuz_Text) : so_DefaultRules(ro_Case.n_Primary);
    const std::u16string o_Before(m_o_Rules.o_GetText());
    EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
                ro.h_Show(es_Segmentation);
                EXPECT_TRUE(ro.b_OkEnabled()) << ro_Case.n_Primary;
                // Both kinds shown, a rule of each selected: nothing changes.
                ro.v_Click(P::si_SkipRules);
                ro.v_Choose(P::si_Rules, 0);
                ro.v_Click(P::si_EndRules);
                ro.v_Press(PSBTN_OK);
              }),
              IDOK);
    EXPECT_EQ(so_Ascii(m_o_Rules.o_GetText()), so_Ascii(o_Before)) << ro_Case.n_Primary;
  }
}

// Edits through the controls reach the rules text the segmentator reads,
// and a reopened page shows them.
TEST_F(SheetTMSetupTest, SegmentationEditsRoundTripThroughTheRulesText)
{
  v_MakeTM();
  m_o_Rules = CT_UString(sauz_Fixture);
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Segmentation);
              EXPECT_EQ(ro.ao_Items(P::si_Rules), (std::vector<std::u16string>{u"Full Stop", u"Bang", u"Tabs"}));
              EXPECT_EQ(ro.o_Text(P::si_AbbreviationFile), u"abbr.abr");
              EXPECT_EQ(ro.o_Text(P::si_OrdinalFollowerFile), u"ords.ord");
              // "Bang": shown values, then edited.
              ro.v_Choose(P::si_Rules, 1);
              EXPECT_EQ(ro.o_Text(P::si_Name), u"Bang");
              EXPECT_EQ(ro.o_Text(P::si_Stops), u"!");
              EXPECT_EQ(ro.o_Text(P::si_LeadingCharacters), u"3");
              EXPECT_EQ(ro.n_Send(P::si_SingleLetterDot, BM_GETCHECK, 0, 0), BST_CHECKED);
              EXPECT_EQ(ro.n_Send(P::si_NumberStop, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
              EXPECT_FALSE(ro.b_Enabled(P::si_NumberOfDots));
              ro.v_Type(P::si_Name, u"Exclamation");
              EXPECT_EQ(ro.ao_Items(P::si_Rules)[1], u"Exclamation");
              ro.v_TypeCombo(P::si_Stops, u"!Tab");
              ro.v_Type(P::si_LeadingCharacters, u"12");
              ro.v_Type(P::si_LeadingWords, u"4");
              ro.v_Type(P::si_TrailingWhiteSpace, u"2");
              ro.n_Send(P::si_NumberStop, BM_SETCHECK, BST_UNCHECKED, 0);
              ro.n_Send(P::si_FollowedByLowerCase, BM_SETCHECK, BST_CHECKED, 0);
              // "Tabs" shows a tab as a word; choosing "¶" replaces it.
              ro.v_Choose(P::si_Rules, 2);
              EXPECT_EQ(ro.o_Text(P::si_Stops), u"Tab");
              sv_ChooseStops(ro, u"\u00B6");
              // "Full Stop": its dot controls, and a changed dot count.
              ro.v_Choose(P::si_Rules, 0);
              EXPECT_TRUE(ro.b_Enabled(P::si_NumberOfDots));
              EXPECT_TRUE(ro.b_Enabled(P::si_SingleLetterDot));
              ro.v_Type(P::si_NumberOfDots, u"3");
              ro.n_Send(P::si_GuessedAbbreviation, BM_SETCHECK, BST_INDETERMINATE, 0);
              // A skip rule loses its condition; the other kind is untouched.
              ro.v_Click(P::si_SkipRules);
              EXPECT_EQ(ro.ao_Items(P::si_Rules), (std::vector<std::u16string>{u"Skip Abbreviations", u"Semicolon"}));
              ro.n_Send(P::si_FollowedByLowerCase, BM_SETCHECK, BST_UNCHECKED, 0);
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  EXPECT_EQ(sao_Rules(m_o_Rules), (std::vector<std::string>{
                                    "Full Stop|.|0 1 1 3|0 00002200",
                                    "Exclamation|!<9>|12 4 2 0|0 10922212",
                                    "Tabs|<a>|0 0 0 0|0 22222222",
                                    "Skip Abbreviations|.|0 0 1 2|1 22220202",
                                    "Semicolon|;|0 0 0 0|1 22222222",
                                  }));
  EXPECT_EQ(so_Files(m_o_Rules), (std::pair<std::string, std::string>{"abbr.abr", "ords.ord"}));
  // Reopened: the edits show.
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Segmentation);
    ro.v_Choose(P::si_Rules, 1);
    EXPECT_EQ(ro.o_Text(P::si_Stops), u"!Tab");
    EXPECT_EQ(ro.n_Send(P::si_FollowedByLowerCase, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(ro.n_Send(P::si_NumberStop, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  });
}

// The dot controls follow the stops; a choice from the list replaces the
// set, typing converts the words.
TEST_F(SheetTMSetupTest, SegmentationDotControlsFollowTheStops)
{
  v_MakeTM();
  m_o_Rules = so_DefaultRules(CT_Language::eo_English);
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Segmentation);
    struct st_Case
    {
      const char16_t* qcuz_Typed;
      bool b_Dot;
    } const kao_Cases[] = {{u".!?", true}, {u"!?", false}, {u"?.", true}, {u"Tab", false}, {u"", false}};
    for (const st_Case& ro_Case : kao_Cases)
    {
      ro.v_TypeCombo(P::si_Stops, ro_Case.qcuz_Typed);
      for (const int i_Id : {P::si_DotGroup, P::si_NumberOfDots, P::si_NumberOfDotsLabel, P::si_SingleLetterDot,
                             P::si_OrdinalFollower, P::si_GuessedAbbreviation, P::si_ListAbbreviation})
        EXPECT_EQ(ro.b_Enabled(i_Id), ro_Case.b_Dot) << so_Ascii(ro_Case.qcuz_Typed) << " " << i_Id;
      EXPECT_TRUE(ro.b_Enabled(P::si_NumberStop));
    }
    ro.v_TypeCombo(P::si_Stops, u".");
    // Chosen with the keys: F4, the arrows and Enter close the list on it.
    const CT_DialogDriver o_Keys(ro.m_h_Page);
    EXPECT_TRUE(o_Keys.b_Choose(P::si_Stops, u"NewLine"));
    EXPECT_EQ(ro.o_Text(P::si_Stops), u"NewLine");
    EXPECT_FALSE(ro.b_Enabled(P::si_SingleLetterDot));
    ro.v_Type(P::si_TrailingWhiteSpace, u"0");
    sv_ChooseStops(ro, u".");
    EXPECT_FALSE(ro.b_OkEnabled());
    sv_ChooseStops(ro, u"Tab");
    EXPECT_FALSE(ro.b_Enabled(P::si_SingleLetterDot));
    ro.v_Type(P::si_TrailingWhiteSpace, u"0");
    ro.v_Press(PSBTN_OK);
  });
  EXPECT_EQ(sao_Rules(m_o_Rules)[0], "Full Stop|<9>|0 1 0 1|0 00000200");
}

// Trailing whitespace: 1 to 9 after ". ! ? :" unless the source language is
// Chinese, Japanese or Korean, else 0 to 9; numbers out of range or not
// numeric show their message and keep OK disabled until corrected.
TEST_F(SheetTMSetupTest, SegmentationInvalidNumbersDisableOkWithTheirMessage)
{
  v_MakeTM();
  // The window utilities' texts, shown in the sheet's status line.
  const char16_t* const kqcuz_Range = u"Invalid value. Select a value in the range of 1 and 9.";
  const char16_t* const kqcuz_NotNumeric = u"Value is not numeric.";
  struct st_Case
  {
    unsigned n_Primary;
    const char16_t* qcuz_Stops;
    int i_Field;
    const char16_t* qcuz_Value;
    unsigned n_Message;          // 0: accepted
    const char16_t* qcuz_Shown;  // the status line's text
  } const kao_Cases[] = {
    {CT_Language::eo_English, u".", P::si_TrailingWhiteSpace, u"0", 6013, kqcuz_Range},
    {CT_Language::eo_English, u".", P::si_TrailingWhiteSpace, u"1", 0, u""},
    {CT_Language::eo_English, u"!?", P::si_TrailingWhiteSpace, u"0", 6013, kqcuz_Range},
    {CT_Language::eo_English, u":", P::si_TrailingWhiteSpace, u"0", 6013, kqcuz_Range},
    {CT_Language::eo_English, u";", P::si_TrailingWhiteSpace, u"0", 0, u""},
    {CT_Language::eo_English, u"Tab", P::si_TrailingWhiteSpace, u"0", 0, u""},
    {CT_Language::eo_Japanese, u".", P::si_TrailingWhiteSpace, u"0", 0, u""},
    {CT_Language::eo_Chinese, u"?", P::si_TrailingWhiteSpace, u"0", 0, u""},
    {CT_Language::eo_Korean, u":", P::si_TrailingWhiteSpace, u"0", 0, u""},
    {CT_Language::eo_German, u".", P::si_TrailingWhiteSpace, u"0", 6013, kqcuz_Range},
    {CT_Language::eo_English, u".", P::si_LeadingCharacters, u"99", 0, u""},
    {CT_Language::eo_English, u".", P::si_LeadingWords, u"x", 6012, kqcuz_NotNumeric},
    {CT_Language::eo_English, u".", P::si_LeadingWords, u"", 6012, kqcuz_NotNumeric},
    {CT_Language::eo_English, u".", P::si_NumberOfDots, u"0", 0, u""},
  };
  for (const st_Case& ro_Case : kao_Cases)
  {
    m_po_TM->pso_GetSetup()->so_Source.n_Primary = ro_Case.n_Primary;
    m_o_Rules = so_DefaultRules(CT_Language::eo_English);
    const std::string o_Label = std::to_string(ro_Case.n_Primary) + " " + so_Ascii(ro_Case.qcuz_Stops) + " " +
                                std::to_string(ro_Case.i_Field) + " " + so_Ascii(ro_Case.qcuz_Value);
    i_Run([&](CT_SheetDriver& ro) {
      ro.h_Show(es_Segmentation);
      m_o_Reporter.v_ClearMessage();
      ro.v_TypeCombo(P::si_Stops, ro_Case.qcuz_Stops);
      ro.v_Type(ro_Case.i_Field, ro_Case.qcuz_Value);
      EXPECT_EQ(ro.b_OkEnabled(), ro_Case.n_Message == 0) << o_Label;
      if (ro_Case.n_Message != 0)
      {
        EXPECT_EQ(m_o_Reporter.n_GetLastCode(), ro_Case.n_Message) << o_Label;
        EXPECT_EQ(std::u16string(m_o_Reporter.o_GetLastText().o_GetText()), ro_Case.qcuz_Shown) << o_Label;
      }
    });
  }
}

// A change of the stops checks the trailing whitespace again, and a rule
// left out of range keeps OK disabled.
TEST_F(SheetTMSetupTest, SegmentationStopChangeChecksTheTrailingWhitespaceAgain)
{
  v_MakeTM();
  m_o_Rules = so_DefaultRules(CT_Language::eo_English);
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Segmentation);
              ro.v_Click(P::si_SkipRules);
              ASSERT_EQ(ro.o_Text(P::si_Stops), u";");
              EXPECT_EQ(ro.o_Text(P::si_TrailingWhiteSpace), u"0");
              EXPECT_TRUE(ro.b_OkEnabled());
              m_o_Reporter.v_ClearMessage();
              sv_ChooseStops(ro, u".");
              EXPECT_FALSE(ro.b_OkEnabled());
              EXPECT_EQ(m_o_Reporter.n_GetLastCode(), 6013u);
              // Leaving the rule does not make it valid.
              ro.v_Click(P::si_EndRules);
              EXPECT_FALSE(ro.b_OkEnabled());
              ro.v_Click(P::si_SkipRules);
              EXPECT_FALSE(ro.b_OkEnabled());
              EXPECT_EQ(m_o_Reporter.n_GetLastCode(), 6013u);
              ro.v_Type(P::si_TrailingWhiteSpace, u"1");
              EXPECT_TRUE(ro.b_OkEnabled());
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  EXPECT_EQ(sao_Rules(m_o_Rules).back(), "Semicolon|.|0 0 1 0|1 22222222");
}

TEST_F(SheetTMSetupTest, SegmentationNewRuleIsListedFirstAndNeedsAName)
{
  v_MakeTM();
  m_o_Rules = so_DefaultRules(CT_Language::eo_English);
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Segmentation);
              ro.v_Click(P::si_SkipRules);
              ro.v_Click(P::si_Add);
              EXPECT_EQ(ro.ao_Items(P::si_Rules), (std::vector<std::u16string>{u"", u"Semicolon"}));
              EXPECT_EQ(ro.n_Send(P::si_Rules, LB_GETCURSEL, 0, 0), 0);
              EXPECT_EQ(GetFocus(), ro.h(P::si_Name));
              // Unnamed: OK, Add, the list and the kinds wait for a name.
              for (const std::u16string_view o_Name : {u"", u" Leading blank", u"\tTab first"})
              {
                ro.v_Type(P::si_Name, o_Name);
                EXPECT_FALSE(ro.b_OkEnabled()) << so_Ascii(o_Name);
                for (const int i_Id : {P::si_Add, P::si_Rules, P::si_EndRules, P::si_SkipRules})
                  EXPECT_FALSE(ro.b_Enabled(i_Id)) << so_Ascii(o_Name) << " " << i_Id;
                EXPECT_TRUE(ro.b_Enabled(P::si_Delete));
              }
              ro.v_Type(P::si_Name, u"Colon Skip");
              EXPECT_TRUE(ro.b_OkEnabled());
              for (const int i_Id : {P::si_Add, P::si_Rules, P::si_EndRules, P::si_SkipRules})
                EXPECT_TRUE(ro.b_Enabled(i_Id)) << i_Id;
              EXPECT_EQ(ro.ao_Items(P::si_Rules)[0], u"Colon Skip");
              sv_ChooseStops(ro, u":");
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  // A new rule has the fresh values and the kind it was added to.
  const std::vector<std::string> ao = sao_Rules(m_o_Rules);
  ASSERT_EQ(ao.size(), 7u);
  EXPECT_EQ(ao[5], "Colon Skip|:|0 0 1 1|1 22222222");
  EXPECT_EQ(ao[6], "Semicolon|;|0 0 0 0|1 22222222");
}

// Delete and Reset discard rule records; what follows (a kind switch, a
// selection, OK) never touches them again (AddressSanitizer watches).
TEST_F(SheetTMSetupTest, SegmentationDeleteAndResetLeaveNoRuleBehind)
{
  v_MakeTM();
  m_o_Rules = CT_UString(sauz_Fixture);
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Segmentation);
              // The last entry deleted selects the one before it.
              ro.v_Choose(P::si_Rules, 2);
              ro.v_Click(P::si_Delete);
              EXPECT_EQ(ro.ao_Items(P::si_Rules), (std::vector<std::u16string>{u"Full Stop", u"Bang"}));
              EXPECT_EQ(ro.n_Send(P::si_Rules, LB_GETCURSEL, 0, 0), 1);
              EXPECT_EQ(ro.o_Text(P::si_Name), u"Bang");
              // The first deleted selects the new first.
              ro.v_Choose(P::si_Rules, 0);
              ro.v_Click(P::si_Delete);
              EXPECT_EQ(ro.o_Text(P::si_Name), u"Bang");
              ro.v_Click(P::si_SkipRules);
              ro.v_Click(P::si_EndRules);
              // The last one gone: nothing current, Add still there.
              ro.v_Click(P::si_Delete);
              EXPECT_TRUE(ro.ao_Items(P::si_Rules).empty());
              EXPECT_FALSE(ro.b_Enabled(P::si_Name));
              EXPECT_FALSE(ro.b_Enabled(P::si_Delete));
              EXPECT_FALSE(ro.b_Enabled(P::si_Stops));
              EXPECT_TRUE(ro.b_Enabled(P::si_Add));
              EXPECT_TRUE(ro.b_OkEnabled());
              ro.v_Click(P::si_SkipRules);
              // An unnamed new rule deleted frees the list again.
              ro.v_Click(P::si_Add);
              EXPECT_FALSE(ro.b_OkEnabled());
              ro.v_Click(P::si_Delete);
              EXPECT_TRUE(ro.b_OkEnabled());
              EXPECT_TRUE(ro.b_Enabled(P::si_Rules));
              EXPECT_TRUE(ro.b_Enabled(P::si_EndRules));
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  EXPECT_EQ(sao_Rules(m_o_Rules),
            (std::vector<std::string>{"Skip Abbreviations|.|0 0 1 2|1 22220222", "Semicolon|;|0 0 0 0|1 22222222"}));

  // Reset: the language's default rules, the user lists kept.
  m_o_Rules = CT_UString(sauz_Fixture);
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Segmentation);
              ro.v_Choose(P::si_Rules, 1);
              ro.v_Click(P::si_Reset);
              EXPECT_EQ(ro.n_Send(P::si_EndRules, BM_GETCHECK, 0, 0), BST_CHECKED);
              EXPECT_EQ(ro.ao_Items(P::si_Rules).size(), 5u);
              ro.v_Choose(P::si_Rules, 2);
              ro.v_Click(P::si_SkipRules);
              ro.v_Click(P::si_Reset);
              ro.v_Choose(P::si_Rules, 1);
              EXPECT_EQ(ro.o_Text(P::si_AbbreviationFile), u"abbr.abr");
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  CT_UString o_Expected = so_DefaultRules(CT_Language::eo_English);
  EXPECT_EQ(sao_Rules(m_o_Rules), sao_Rules(o_Expected));
  EXPECT_EQ(so_Files(m_o_Rules), (std::pair<std::string, std::string>{"abbr.abr", "ords.ord"}));
}

// Cancel keeps the rules text; an untouched page keeps the TM's setup and
// resources byte for byte through the apply step.
TEST_F(SheetTMSetupTest, SegmentationCancelOrNoEditsKeepTheTM)
{
  v_MakeTM();
  CT_RTF_Segmentator o_Segmentator;
  m_po_TM->v_SetupSegmentator(&o_Segmentator, nullptr);
  o_Segmentator.v_EmitRules(&m_o_Rules);
  const std::u16string o_Before(m_o_Rules.o_GetText());
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Segmentation);
    ro.v_Click(P::si_Delete);
    ro.v_Click(P::si_Reset);
    ro.v_Type(P::si_Name, u"Other");
  });
  EXPECT_EQ(m_o_Rules.o_GetText(), o_Before);

  auto ao_Resources = [&] {
    std::vector<std::string> ao;
    for (const unsigned n : {tm_resources::sn_Setup, tm_resources::sn_Rules})
    {
      CT_Buffer o;
      m_po_TM->pcco_GetDataFile()->vv_GetResource(n, &o);
      EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending()) << n;
      ao.emplace_back(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
    }
    return ao;
  };
  const auto ao_Before = ao_Resources();
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Segmentation);
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  EXPECT_EQ(m_o_Rules.o_GetText(), o_Before);
  ASSERT_TRUE(b_ApplyTMSetup(m_po_TM.get(), &m_o_Rules, 2, &o_Segmentator, nullptr, nullptr, &m_o_Reporter));
  EXPECT_EQ(ao_Resources(), ao_Before);
}

// Rules edited on the page and applied as the main frame applies them cut
// text as the edits say: a word of the user's abbreviation list stops
// ending a sentence once the list is named, and a listed abbreviation ends
// one again once the full-stop rule no longer asks about it.
TEST_F(SheetTMSetupTest, SegmentationAppliedRulesCutAsEdited)
{
  v_MakeTM();
  sv_WriteFile(o_Path("titles.abr"), "zqv.\n");
  CT_RTF_Segmentator o_Segmentator;
  m_po_TM->v_SetupSegmentator(&o_Segmentator, nullptr);
  o_Segmentator.v_EmitRules(&m_o_Rules);
  auto ao_Cut = [&](const char16_t* qcuz_Text) {
    fine_test::st_Paragraph o({fine_test::so_Text(qcuz_Text)});
    CT_RTF_BuildFineSegments o_Builder;
    o_Builder.TESTING_ONLY_v_SetTools(m_po_TM->pcco_GetSourceTools());
    o_Builder.v_SetStopCharacters(o_Segmentator.pcco_GetStopCharacters());
    o_Builder.pco_Build(&o.o_Text, o.pco_Cursor, o.pco_Segment);
    return fine_test::ao_Sentences(o, o_Segmentator);
  };
  auto v_Apply = [&] {
    ASSERT_TRUE(b_ApplyTMSetup(m_po_TM.get(), &m_o_Rules, 2, &o_Segmentator, nullptr, nullptr, &m_o_Reporter));
  };
  const char16_t* const qcuz_Listed = u"Zqv. Jones left. She ran.";
  const char16_t* const qcuz_Doctor = u"Dr. Smith arrived. He sat.";
  EXPECT_EQ(ao_Cut(qcuz_Listed), (std::vector<std::string>{"Zqv.", "Jones left.", "She ran."}));
  EXPECT_EQ(ao_Cut(qcuz_Doctor), (std::vector<std::string>{"Dr. Smith arrived.", "He sat."}));

  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Segmentation);
              sv_UserLists(ro, [&](HWND, const CT_DialogDriver& ro_Dialog) {
                ro_Dialog.b_Type(U::si_Abbreviations, "titles.abr");
                ro_Dialog.b_Click(IDOK);
              });
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply();
  EXPECT_EQ(ao_Cut(qcuz_Listed), (std::vector<std::string>{"Zqv. Jones left.", "She ran."}));

  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Segmentation);
              ASSERT_EQ(ro.o_Text(P::si_Name), u"Full Stop");
              ro.n_Send(P::si_ListAbbreviation, BM_SETCHECK, BST_INDETERMINATE, 0);
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply();
  EXPECT_EQ(ao_Cut(qcuz_Doctor), (std::vector<std::string>{"Dr.", "Smith arrived.", "He sat."}));
  EXPECT_EQ(ao_Cut(qcuz_Listed), (std::vector<std::string>{"Zqv.", "Jones left.", "She ran."}));
}

// ---- the User Lists dialog

// The names a run of the dialog stores: bare in the TM's folder, a full
// path elsewhere, empty for none; the page shows them and OK writes them.
TEST_F(SheetTMSetupTest, SegmentationUserListsAreStoredAndReadBack)
{
  v_MakeTM();
  const std::string o_Other = o_Path("lists");
  std::filesystem::create_directory(o_Other);
  sv_WriteFile(o_Path("mine.abr"), "approx.\n");
  sv_WriteFile(o_Path("mine.ord"), "century\n");
  sv_WriteFile(o_Other + "/shared.abr", "etc.\n");
  const std::string o_Shared = o_Other + "/shared.abr";
  struct st_Case
  {
    std::string o_Abbreviations, o_Ordinals;  // as typed
    std::string o_StoredAbbreviations, o_StoredOrdinals;
  } const kao_Cases[] = {
    {"mine.abr", "mine.ord", "mine.abr", "mine.ord"},
    {o_Path("mine.abr"), "", "mine.abr", ""},
    {o_Shared, o_Shared, o_Shared, o_Shared},
    {"", "", "", ""},
  };
  for (const st_Case& ro_Case : kao_Cases)
  {
    m_o_Rules = CT_UString(sauz_Fixture);
    EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
                ro.h_Show(es_Segmentation);
                sv_UserLists(ro, [&](HWND h_Dialog, const CT_DialogDriver& ro_Dialog) {
                  EXPECT_EQ(so_Field(h_Dialog, U::si_Abbreviations), u"abbr.abr");
                  // Typing nothing leaves a field as it was: emptied here.
                  for (const auto& [i_Id, o_Typed] : {std::pair{U::si_Abbreviations, ro_Case.o_Abbreviations},
                                                      std::pair{U::si_OrdinalFollowers, ro_Case.o_Ordinals}})
                    if (o_Typed.empty())
                      SetDlgItemTextW(h_Dialog, i_Id, reinterpret_cast<const WCHAR*>(u""));
                    else
                      ro_Dialog.b_Type(i_Id, QString::fromStdString(o_Typed));
                  ro_Dialog.b_Click(IDOK);
                  EXPECT_FALSE(IsWindow(h_Dialog) && IsWindowVisible(h_Dialog)) << ro_Case.o_Abbreviations;
                });
                if (ro_Case.o_StoredAbbreviations.size() <= P::sn_FileDisplayLength)
                {
                  EXPECT_EQ(so_Ascii(ro.o_Text(P::si_AbbreviationFile)), ro_Case.o_StoredAbbreviations);
                }
                ro.v_Press(PSBTN_OK);
              }),
              IDOK);
    EXPECT_EQ(so_Files(m_o_Rules),
              (std::pair<std::string, std::string>{ro_Case.o_StoredAbbreviations, ro_Case.o_StoredOrdinals}))
      << ro_Case.o_Abbreviations;
    EXPECT_EQ(sao_Rules(m_o_Rules), sao_Rules(CT_UString(sauz_Fixture)));
  }
  // A bare name reaches the TM's linguistic tools from its folder.
  {
    CT_RTF_Segmentator o;
    const CT_UString o_Defaults = so_DefaultRules(CT_Language::eo_English);
    o.v_ReadRules(&o_Defaults);
    const CT_UString o_Name(u"mine.abr");
    o.v_SetRuleFiles(&o_Name, nullptr);
    o.v_EmitRules(&m_o_Rules);
  }
  CT_RTF_Segmentator o_Segmentator;
  ASSERT_TRUE(b_ApplyTMSetup(m_po_TM.get(), &m_o_Rules, 2, &o_Segmentator, nullptr, nullptr, &m_o_Reporter));
  const CT_CompList* pcco_User = m_po_TM->pcco_GetSourceTools()->pcco_GetUserAbbreviations();
  ASSERT_NE(pcco_User, nullptr);
  EXPECT_TRUE(pcco_User->b_Search(u"approx."));
}

// The dialog alone on the TM's folder: a list that does not open keeps it
// open with the error in its strip and the field selected and focused;
// Browse fills the field that last had the focus; Cancel writes nothing.
TEST_F(SheetTMSetupTest, SegmentationUserListsDialogChecksAndBrowses)
{
  sv_WriteFile(o_Path("mine.abr"), "approx.\n");
  sv_WriteFile(o_Path("mine.ord"), "century\n");
  const CT_UString o_TMPath(o_Path("tm.tmq"));
  using CT_Lists = CT_FrameworkScripted<U>;
  for (const int i_Bad : {U::si_Abbreviations, U::si_OrdinalFollowers})
  {
    CT_UString o_Abbreviations(u"abbr.abr"), o_Ordinals(u"ords.ord");
    CT_Lists o_Dialog(
      [&](CT_Scripted<U>& ro) {
        EXPECT_EQ(GetFocus(), ro.h(U::si_Abbreviations));
        ro.v_Type(U::si_Abbreviations, i_Bad == U::si_Abbreviations ? u"missing.abr" : u"mine.abr");
        ro.v_Type(U::si_OrdinalFollowers, i_Bad == U::si_OrdinalFollowers ? u"missing.ord" : u"");
        ASSERT_FALSE(ro.b_Press(IDOK)) << i_Bad;
        EXPECT_EQ(GetFocus(), ro.h(static_cast<unsigned>(i_Bad))) << i_Bad;
        DWORD n_Start = 1, n_End = 0;
        SendMessageW(ro.h(static_cast<unsigned>(i_Bad)), EM_GETSEL, reinterpret_cast<WPARAM>(&n_Start),
                     reinterpret_cast<LPARAM>(&n_End));
        EXPECT_EQ(n_Start, 0u);
        EXPECT_EQ(n_End, static_cast<DWORD>(ro.o_Text(static_cast<unsigned>(i_Bad)).size()));
        EXPECT_NE(so_StripText(ro).find(i_Bad == U::si_Abbreviations ? u"missing.abr" : u"missing.ord"),
                  std::u16string::npos)
          << so_Ascii(so_StripText(ro));
        EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
        EXPECT_TRUE(ro.b_Press(IDCANCEL));
      },
      &o_Abbreviations, &o_Ordinals, o_TMPath);
    EXPECT_EQ(o_Dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(o_Abbreviations.o_GetText(), u"abbr.abr");
    EXPECT_EQ(o_Ordinals.o_GetText(), u"ords.ord");
  }

  // Help shows the dialog's page, by its template. Browse: the ordinal
  // field had the focus last, so it gets the file.
  static std::vector<unsigned> san_HelpShown;
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp("", [](unsigned n) { san_HelpShown.push_back(n); });
  CT_UString o_Abbreviations(u"abbr.abr"), o_Ordinals;
  CT_Lists o_Dialog(
    [&](CT_Scripted<U>& ro) {
      ro.b_Press(U::si_Help);
      SetFocus(ro.h(U::si_OrdinalFollowers));
      const std::string o_Chosen = o_Path("mine.ord");
      sv_AnswerFileDialog(o_Chosen);
      ro.b_Press(U::si_Browse);
      EXPECT_EQ(ro.o_Text(U::si_OrdinalFollowers), u"mine.ord");
      EXPECT_EQ(ro.o_Text(U::si_Abbreviations), u"abbr.abr");
      EXPECT_EQ(LOWORD(SendMessageW(ro.h_GetWindow(), DM_GETDEFID, 0, 0)), IDOK);
      ro.v_Type(U::si_Abbreviations, u"");
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    &o_Abbreviations, &o_Ordinals, o_TMPath);
  EXPECT_EQ(o_Dialog.DoModal(), IDOK);
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp("", nullptr);
  EXPECT_EQ(san_HelpShown, std::vector<unsigned>{U::sn_Template});
  EXPECT_EQ(o_Abbreviations.o_GetText(), u"");
  EXPECT_EQ(o_Ordinals.o_GetText(), u"mine.ord");
}

TEST_F(SheetTMSetupTest, SegmentationPageAndUserListsLookAsTheGoldens)
{
  v_MakeTM();
  m_o_Rules = CT_UString(sauz_Fixture);
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Segmentation);
    CT_Win32TestApp::sv_PumpUntilIdle();
    sv_CompareWithGolden(ro.m_pco_Sheet->m_hWnd, "tm-setup-segmentation-rules");
    sv_UserLists(ro, [&](HWND h_Dialog, const CT_DialogDriver&) {
      CT_Win32TestApp::sv_PumpUntilIdle();
      sv_CompareWithGolden(h_Dialog, "user-lists");
    });
  });
}
