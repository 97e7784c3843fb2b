// The TM import dialog: the choices shown from the record and written back
// to it, the chooser's filter entry as the format, and an import run on the
// record the dialog filled.
#include "Dialogs/TMImport.h"
#include "Dialogs/tests/ExchangeDialogsSupport.h"
#include "Dialogs/tests/GoldenSupport.h"

#include "TranslationMemory/Exchange/TMFile.h"

#include <array>
#include <filesystem>
#include <string>

namespace
{
using D = CT_DialogTMImport;
using CT_Import = CT_Scripted<CT_WithChooser<CT_DialogTMImport>>;

// Drives the TM import dialog from inside its own run and checks what it leaves in the exchange
// record. Each test fills a record and hands it to i_Run with a script that clicks buttons, sets
// the chooser's answer and presses OK or Cancel. Checks inside the script see the open dialog,
// those after i_Run the record once it has closed. SetUp makes the TM that i_Run passes on, and
// the last import test replaces that TM before each run.
class TMImportTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    v_MakeTM();
  }
  // Runs the dialog on the record with the script.
  int i_Run(st_TMExchangeSettings* pso, const std::function<void(CT_Import&)>& f)
  {
    CT_Import o_Dialog([&](CT_Import& ro) { f(ro); }, nullptr, nullptr, m_po_TM.get(), pso);
    return static_cast<int>(o_Dialog.b_Dialog());
  }
};

// The path ends in .rtf for every entry, so the format can only come from the chooser's entry:
// entry 6 gives es_FormatTMX for in.rtf. Entry 9 has no format of its own, yet OK still closes the
// dialog with 1.
TEST_F(TMImportTest, FilterEntriesGiveTheirFormats)
{
  struct st_Case
  {
    unsigned n_Entry;
    int i_Format;
  };
  for (const st_Case& ro : std::array<st_Case, 8>{{{1, es_FormatTMWIN},
                                                   {2, es_FormatTMDOS},
                                                   {3, es_FormatTM2},
                                                   {4, es_FormatSystran},
                                                   {5, es_FormatLogos},
                                                   {6, es_FormatTMX},
                                                   {7, es_FormatTSV},
                                                   {9, es_FormatNone}}})
  {
    st_TMExchangeSettings so;
    // Starts at 1 so that the 0 expected below shows the dialog wrote the field.
    so.i_Lossy = 1;
    const int i = i_Run(&so, [&](CT_Import& ro_Dialog) {
      ro_Dialog.m_o_ChosenPath = o_Path("in.rtf");
      ro_Dialog.m_n_ChosenEntry = ro.n_Entry;
      EXPECT_TRUE(ro_Dialog.b_Press(IDOK));
    });
    EXPECT_EQ(i, 1) << ro.n_Entry;
    EXPECT_EQ(so.i_Format, ro.i_Format) << ro.n_Entry;
    EXPECT_EQ(so.i_Lossy, 0);
    EXPECT_EQ(so.o_File.o_GetPath().o_GetText(), CT_UString(o_Path("in.rtf").c_str()).o_GetText());
  }
}

// Each stored choice checks its button; clicking the others sets the
// record only at OK. Buttons checked by code send nothing, so opening the
// dialog changes no working copy.
TEST_F(TMImportTest, RadioButtonsFollowAndSetTheChoices)
{
  struct st_Mode
  {
    int i_Mode;
    unsigned n_Button;
  };
  // Mode 9 has no button of its own and shows as sn_Leave, so that button stands in two rows.
  const std::array<st_Mode, 6> aso_Modes{{{0, D::sn_Leave},
                                          {1, D::sn_Merge},
                                          {2, D::sn_Overwrite},
                                          {3, D::sn_KeepRecent},
                                          {4, D::sn_KeepOldest},
                                          {9, D::sn_Leave}}};
  for (const st_Mode& ro : aso_Modes)
  {
    st_TMExchangeSettings so;
    so.i_ExistingTUMode = ro.i_Mode;
    // The parity of the mode covers both states of the three flags: modes 1, 3 and 9 set them,
    // modes 0, 2 and 4 clear them.
    so.i_LargeImport = ro.i_Mode % 2;
    so.i_IgnoreNewFields = ro.i_Mode % 2;
    so.i_CheckSubLanguages = ro.i_Mode % 2;
    i_Run(&so, [&](CT_Import& ro_Dialog) {
      const HWND h = ro_Dialog.h_GetWindow();
      // Compares buttons, not modes: for mode 9 both sn_Leave rows must read as checked and the
      // other four as unchecked.
      for (const st_Mode& ro_Other : aso_Modes)
        EXPECT_EQ(sb_Checked(h, ro_Other.n_Button), ro_Other.n_Button == ro.n_Button) << ro.i_Mode;
      EXPECT_EQ(sb_Checked(h, D::sn_Large), ro.i_Mode % 2 == 1);
      EXPECT_EQ(sb_Checked(h, D::sn_Small), ro.i_Mode % 2 == 0);
      EXPECT_EQ(sb_Checked(h, D::sn_IgnoreNew), ro.i_Mode % 2 == 1);
      EXPECT_EQ(sb_Checked(h, D::sn_AddNew), ro.i_Mode % 2 == 0);
      EXPECT_EQ(sb_Checked(h, D::sn_CheckSubLanguages), ro.i_Mode % 2 == 1);
      ro_Dialog.m_o_ChosenPath = o_Path("in.tmx");
      ro_Dialog.m_n_ChosenEntry = 6;
      EXPECT_TRUE(ro_Dialog.b_Press(IDOK));
    });
    // An out-of-range mode is passed on as the mode shown.
    EXPECT_EQ(so.i_ExistingTUMode, ro.i_Mode > 4 ? 0 : ro.i_Mode);
    EXPECT_EQ(so.i_LargeImport, ro.i_Mode % 2);
    EXPECT_EQ(so.i_IgnoreNewFields, ro.i_Mode % 2);
    EXPECT_EQ(so.i_CheckSubLanguages, ro.i_Mode % 2);
  }
  // The other direction: the record starts at mode 1 and the click decides what OK writes. The row
  // of mode 9 clicks sn_Leave and so expects 0.
  for (const st_Mode& ro : aso_Modes)
  {
    st_TMExchangeSettings so;
    so.i_ExistingTUMode = 1;
    i_Run(&so, [&](CT_Import& ro_Dialog) {
      const HWND h = ro_Dialog.h_GetWindow();
      sv_Click(h, ro.n_Button);
      sv_Click(h, D::sn_Large);
      sv_Click(h, D::sn_IgnoreNew);
      sv_Click(h, D::sn_CheckSubLanguages);
      EXPECT_TRUE(sb_Checked(h, ro.n_Button));
      ro_Dialog.m_o_ChosenPath = o_Path("in.tmx");
      EXPECT_TRUE(ro_Dialog.b_Press(IDOK));
    });
    EXPECT_EQ(so.i_ExistingTUMode, ro.i_Mode > 4 ? 0 : ro.i_Mode);
    EXPECT_EQ(so.i_LargeImport, 1);
    EXPECT_EQ(so.i_IgnoreNewFields, 1);
    EXPECT_EQ(so.i_CheckSubLanguages, 1);
  }
}

// The script sets no chosen path, which makes the chooser end without a file. OK then returns
// false and the dialog stays open with the clicked button still checked.
TEST_F(TMImportTest, CancelInTheChooserKeepsTheDialogOpenAndTheRecordAsItWas)
{
  st_TMExchangeSettings so;
  so.i_ExistingTUMode = 2;
  const int i = i_Run(&so, [&](CT_Import& ro) {
    sv_Click(ro.h_GetWindow(), D::sn_KeepOldest);
    EXPECT_FALSE(ro.b_Press(IDOK));
    EXPECT_EQ(ro.m_n_Chooser, 1u);
    EXPECT_TRUE(sb_Checked(ro.h_GetWindow(), D::sn_KeepOldest));
    // The record is read while the dialog is open: it still holds 2 although the button for mode 4
    // is checked.
    EXPECT_EQ(so.i_ExistingTUMode, 2);
    EXPECT_EQ(so.i_Format, es_FormatNone);
    EXPECT_TRUE(ro.b_Press(IDCANCEL));
  });
  EXPECT_EQ(i, 0);
  EXPECT_EQ(so.i_ExistingTUMode, 2);
}

// A TMX file of 1,000 TUs, 100 of whose sources the TM already holds with
// another translation, comes in through the record the dialog filled just
// as through a record made by hand, in every update mode.
TEST_F(TMImportTest, AnImportOnTheDialogsRecordCountsAsOneMadeByHand)
{
  // One day (86400000 ms) after si_Start, so the file's TUs are newer than those added to the TM
  // below; the modes that keep the recent or the oldest TU need the difference.
  m_o_Clock.v_SetUniversalMilliseconds(si_Start + 86400000);
  auto po_Source = po_Create(u"carl", {}, {}, "source");
  for (int n = 0; n < 1000; ++n)
    sn_AddTU(po_Source.get(), ("Unit number " + std::to_string(n) + ".").c_str(),
             ("Einheit Nummer " + std::to_string(n) + ".").c_str());
  st_TMExchangeSettings so_Export;
  so_Export.i_Format = es_FormatTMX;
  so_Export.o_File = CT_WinFile(o_Path("in.tmx").c_str());
  po_Source->v_ExportFile(&so_Export);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  po_Source.reset();

  // Builds the TM afresh for each call, so no import sees the results of an earlier one, and
  // returns the counts as an array that compares in one step.
  const auto pf_Import = [&](int i_Mode, bool b_ThroughDialog) {
    // The TM must let go of its files before they are deleted. Only files with the stem "tm" go;
    // in.tmx has the stem "in" and stays for the next call.
    m_po_TM.reset();
    for (const auto& ro_Entry : std::filesystem::directory_iterator(m_o_Folder))
      if (ro_Entry.path().stem() == "tm")
        std::filesystem::remove(ro_Entry.path());
    m_o_Clock.v_SetUniversalMilliseconds(si_Start);
    v_MakeTM();
    // Adds n = 0, 10, ... 990: 100 sources that the file also holds, with another translation.
    for (int n = 0; n < 1000; n += 10)
      n_Add(("Unit number " + std::to_string(n) + ".").c_str(), "Alt.");
    CT_CountingReport o_Report;
    st_TMExchangeSettings so;
    so.pco_Report = &o_Report;
    so.o_UserName = u"carl";
    if (b_ThroughDialog)
    {
      so.i_ExistingTUMode = 1;
      i_Run(&so, [&](CT_Import& ro) {
        // The index is the mode, so the order must follow the mode values: 3 picks sn_KeepRecent.
        const std::array<unsigned, 5> an_Buttons = {D::sn_Leave, D::sn_Merge, D::sn_Overwrite, D::sn_KeepRecent,
                                                    D::sn_KeepOldest};
        sv_Click(ro.h_GetWindow(), an_Buttons[static_cast<size_t>(i_Mode)]);
        ro.m_o_ChosenPath = o_Path("in.tmx");
        ro.m_n_ChosenEntry = 6;
        EXPECT_TRUE(ro.b_Press(IDOK));
      });
    }
    else
    {
      so.i_ExistingTUMode = i_Mode;
      so.i_Format = es_FormatTMX;
      so.o_File = CT_WinFile(o_Path("in.tmx").c_str());
    }
    // The dialog only fills the record; the import itself runs here, on the same path for both
    // kinds of record.
    m_po_TM->v_Import(&so);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    const st_ImportCounts& ro = o_Report.so_Counts;
    return std::array<unsigned, 6>{ro.n_Read, ro.n_Added, ro.n_Updated, ro.n_Same, ro.n_LeftAlone, ro.n_Invalid};
  };
  for (int i_Mode = 0; i_Mode <= 4; ++i_Mode)
  {
    const auto an_Dialog = pf_Import(i_Mode, true);
    EXPECT_EQ(an_Dialog[0], 1000u);
    // 1000 read less the 100 sources already present leaves 900 added in every mode. How the other
    // 100 are counted may vary with the mode, so they are only compared between the two runs.
    EXPECT_EQ(an_Dialog[1], 900u) << i_Mode;
    EXPECT_EQ(an_Dialog, pf_Import(i_Mode, false)) << i_Mode;
  }
}

TEST_F(TMImportTest, TheTemplateMatchesItsGoldenPicture)
{
  st_TMExchangeSettings so;
  i_Run(&so, [](CT_Import& ro) { sv_CompareWithGolden(ro.h_GetWindow(), "tm-import"); });
}
}  // namespace
