// The TM export dialog: rows and conditions in both directions, the row
// buttons and the criterion checks under the window layer's notification
// rules, and exports made through it.
#include "Dialogs/TMExport.h"
#include "Dialogs/tests/ExchangeDialogsSupport.h"
#include "Dialogs/tests/GoldenSupport.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TUFilter.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using D = CT_DialogTMExport;
using CT_Export = CT_Scripted<CT_WithChooser<CT_DialogTMExport>>;

// Item data of a field: the kind in the low word and its number in the high word. For a language
// that number is its id, so English (US) gives 0x04090100.
constexpr uintptr_t sn_Source = static_cast<uintptr_t>(0x0409) << 16 | 256;  // English (US)
constexpr uintptr_t sn_Target = static_cast<uintptr_t>(0x0407) << 16 | 512;  // German (Germany)
// Here the high word is the ordinal of the attribute or text field, counted from 1. Domain is
// 65536 + 64 = 65600, while Project has the same ordinal but kind 128.
constexpr uintptr_t sn_Domain = 1u << 16 | 64, sn_Status = 2u << 16 | 64, sn_Project = 1u << 16 | 128;

// A row of the constraints list, compared by its text, tabs included, and by its item data.
struct st_Row
{
  std::u16string o_Text;
  uintptr_t n_Data;
  bool operator==(const st_Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of st_Row.
// Its use lies inside templates, hence the attribute against an unused warning.
[[maybe_unused]] void PrintTo(const st_Row& ro, std::ostream* po)
{
  *po << CT_CString(CT_UString(ro.o_Text)).qccz_GetString() << " #" << ro.n_Data;
}

// Every TU of the TM as "source | target", sorted.
std::vector<std::string> sao_TUs(CT_TranslationMemory* pco_TM)
{
  std::vector<std::string> ao;
  CT_Buffer o_Bytes;
  // Starts from 0 and asks for the record after the last one seen. The loop ends when 0 comes back
  // or an error is pending.
  for (unsigned n_Id = 0;;)
  {
    n_Id = pco_TM->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0);
    if (n_Id == 0 || CT_ErrorManager::spco_ErrorManager->b_IsPending())
      break;
    // A record without bytes holds no TU, so it is passed over before decoding.
    if (o_Bytes.n_GetSize() == 0)
      continue;
    CT_TURecord o(pco_TM);
    o.vv_SetRecord(&o_Bytes);
    const char* pcc_Target = o.pc_GetSegment(CT_Language::eo_German, CT_Language::eo_GermanGermany);
    // A missing segment is written as "-", since a string cannot be built from a null pointer.
    ao.push_back(std::string(o.pc_GetSourceSegment() ? o.pc_GetSourceSegment() : "-") + " | " +
                 (pcc_Target ? pcc_Target : "-"));
  }
  // Two TMs may hold the same TUs in a different record order; sorting makes their lists
  // comparable.
  std::sort(ao.begin(), ao.end());
  return ao;
}

// Reads the rows back from the list box itself, so the tests check what the user sees and not the
// dialog's own data.
std::vector<st_Row> ao_Rows(CT_Export& ro)
{
  std::vector<st_Row> ao;
  const LRESULT i_Count = ro.n_Send(D::sn_Constraints, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
  {
    CT_UString o;
    ro.v_GetListText(&o, D::sn_Constraints, static_cast<unsigned>(i));
    ao.push_back({std::u16string(o.o_GetText()),
                  static_cast<uintptr_t>(ro.n_Send(D::sn_Constraints, LB_GETITEMDATA, static_cast<WPARAM>(i), 0))});
  }
  return ao;
}

std::u16string so_Caption(CT_Export& ro)
{
  // Room for 63 characters and the terminator; a longer caption would be cut. The resize drops the
  // unused rest.
  std::u16string o(64, u'\0');
  o.resize(static_cast<size_t>(GetWindowTextW(ro.h_GetWindow(), reinterpret_cast<WCHAR*>(o.data()), 64)));
  return o;
}

// Chooses the field with the item data in the field list, as a click does.
void sv_ChooseField(CT_Export& ro, uintptr_t n_Data)
{
  const LRESULT i_Count = ro.n_Send(D::sn_Fields, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
    if (static_cast<uintptr_t>(ro.n_Send(D::sn_Fields, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == n_Data)
    {
      ro.v_Choose(D::sn_Fields, static_cast<int>(i));
      return;
    }
  // Marks the test as failed but does not stop it, so the script goes on with the former choice.
  ADD_FAILURE() << "no field " << n_Data;
}

// Operators as the rows show them: 0 is a bare value, 1 [Or], 2 "=", 3 "<", 4 ">" and 5 "!".
// i_Field is the kind, i_Number the attribute, text field or language, and i_Value a number, a
// date or the ordinal of a picklist value.
st_FilterCondition so_Condition(int i_Operator, int i_Field, int i_Number, int i_Value, std::u16string_view o = {})
{
  st_FilterCondition so;
  so.i_Operator = i_Operator;
  so.i_Field = i_Field;
  so.i_Number = i_Number;
  so.i_Value = i_Value;
  so.o_Pattern = CT_UString(o);
  return so;
}

// Writes the filter as one string, a condition being operator, field, number, value and pattern.
// Usage below 12 becomes "3,8,0,12,;". Positions count from 1.
std::string so_Dump(const CT_TUFilter& ro)
{
  std::string o;
  const auto* pcco = ro.pcco_GetConditions();
  for (unsigned n = 1; n <= pcco->n_GetCount(); ++n)
  {
    const st_FilterCondition* pcso = pcco->o_GetAt(n);
    o += std::to_string(pcso->i_Operator) + "," + std::to_string(pcso->i_Field) + "," + std::to_string(pcso->i_Number) +
         "," + std::to_string(static_cast<unsigned>(pcso->i_Value)) + "," +
         CT_CString(pcso->o_Pattern).qccz_GetString() + ";";
  }
  return o;
}

class TMExportTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    v_MakeTM();
  }
  // Without a slot the dialog edits constraints only; with one it is the export dialog and OK also
  // asks for a file. Returns 1 after OK and 0 after Cancel. The filter is a member, so what OK
  // stores is there for the next run.
  int i_Run(const std::function<void(CT_Export&)>& f, std::unique_ptr<CT_TMFile>* ppo_Slot = nullptr)
  {
    CT_Export o_Dialog([&](CT_Export& ro) { f(ro); }, nullptr, nullptr, m_po_TM.get(), &m_o_Filter, ppo_Slot);
    return static_cast<int>(o_Dialog.b_Dialog());
  }
  // Formats with the library's own function, so the expected rows follow its date format.
  static std::u16string so_Date(unsigned n)
  {
    CT_UString o;
    CT_Time::sv_Format(&o, n, ", ", CT_Time::sn_FORMAT_STANDARD);
    return std::u16string(o.o_GetText());
  }
  CT_TUFilter m_o_Filter;
};

// Each field kind with each operator it takes: the row the condition
// shows, and the same condition stored again by OK. A bare number or date
// is stored as equality.
TEST_F(TMExportTest, ConditionsShowAsRowsAndComeBackUnchanged)
{
  const unsigned n_Date = 1709649000;  // 2024-03-05 14:30:00
  struct st_Case
  {
    st_FilterCondition so;
    st_Row o_Row;
  };
  const std::u16string o_Date = so_Date(n_Date);
  std::u16string o_English;
  CT_Language::sv_MakeLanguageString(o_English, CT_Language::eo_English, CT_Language::eo_EnglishUS);
  const std::vector<st_Case> aso_Cases = {
    {so_Condition(3, 1, 0, n_Date), {u"Created on:\t<" + o_Date, 1}},
    {so_Condition(2, 2, 0, n_Date), {u"Changed on:\t=" + o_Date, 2}},
    {so_Condition(4, 4, 0, n_Date), {u"Last Used:\t>" + o_Date, 4}},
    {so_Condition(3, 8, 0, 5), {u"Usage:\t<5", 8}},
    {so_Condition(2, 8, 0, 5), {u"Usage:\t=5", 8}},
    {so_Condition(4, 8, 0, 0), {u"Usage:\t>0", 8}},
    {so_Condition(0, 16, 0, 0, u"ANNA*"), {u"Created by:\tANNA*", 16}},
    {so_Condition(5, 32, 0, 0, u"CARL"), {u"Changed by:\t!CARL", 32}},
    {so_Condition(1, 0, 0, 0), {u"\t\t[Or]", 0}},
    {so_Condition(5, 64, 1, 3), {u"Domain\t!Tax", sn_Domain}},
    {so_Condition(0, 64, 2, 1), {u"Status\tDraft", sn_Status}},
    {so_Condition(0, 128, 1, 0, u"Spring*"), {u"Project\tSpring*", sn_Project}},
    {so_Condition(5, 256, 0x0409, 0, u"*file*"), {o_English + u"\t!*file*", sn_Source}},
    {so_Condition(0, 512, 0x0407, 0, u"*Datei*"), {u"German (Germany)\t*Datei*", sn_Target}},
  };
  std::vector<st_Row> ao_Expected;
  for (const st_Case& ro : aso_Cases)
  {
    // The filter is handed a new copy, as the table is constant and still needed for the expected
    // rows.
    m_o_Filter.v_Take(new st_FilterCondition(&ro.so));
    ao_Expected.push_back(ro.o_Row);
  }
  const std::string o_Before = so_Dump(m_o_Filter);
  // The second round starts from what OK stored in the first, so a slow drift in the conversion
  // would show up as well.
  for (int i_Round = 0; i_Round < 2; ++i_Round)
  {
    EXPECT_EQ(i_Run([&](CT_Export& ro) {
                EXPECT_EQ(ao_Rows(ro), ao_Expected);
                EXPECT_TRUE(ro.b_Press(IDOK));
              }),
              1);
    EXPECT_EQ(so_Dump(m_o_Filter), o_Before) << "round " << i_Round;
  }

  // Bare numbers and dates mean equality.
  m_o_Filter.v_RemoveAll();
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(0, 8, 0, 5)));
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(0, 1, 0, n_Date)));
  i_Run([&](CT_Export& ro) {
    EXPECT_EQ(ao_Rows(ro), (std::vector<st_Row>{{u"Usage:\t5", 8}, {u"Created on:\t" + o_Date, 1}}));
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  // Operator 0 has become 2 in both conditions, though the rows were shown without "=".
  EXPECT_EQ(so_Dump(m_o_Filter), "2,8,0,5,;2,1,0," + std::to_string(n_Date) + ",;");
}

// Selecting rows writes their criteria into 1070 while it is disabled and
// their values into the picklist by code: nothing of a row changes.
TEST_F(TMExportTest, SelectingRowsInTurnChangesNoRow)
{
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(4, 1, 0, 1709649000)));
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(2, 8, 0, 7)));
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(1, 0, 0, 0)));
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(5, 64, 1, 2)));
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(0, 16, 0, 0, u"AN*")));
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(0, 512, 0x0407, 0, u"Datei")));
  i_Run([&](CT_Export& ro) {
    EXPECT_EQ(so_Caption(ro), u"Constraints");
    // Compared again after each selection below, since writing the criterion by code could
    // otherwise be taken for typing and rewrite a row.
    const std::vector<st_Row> ao_Before = ao_Rows(ro);
    struct st_Case
    {
      int i_Row;
      bool b_Criterion, b_Picklist, b_Not;
      std::u16string o_Criterion;
    };
    // substr(12) cuts off "Created on:" and the tab, 11 + 1 characters, and leaves the criterion.
    // Rows 3 and 0 come up a second time, so that they are also reached from a row of another
    // kind.
    for (const st_Case& rc : std::vector<st_Case>{{0, true, false, false, ao_Before[0].o_Text.substr(12)},
                                                  {1, true, false, false, u"=7"},
                                                  {2, false, false, false, u""},
                                                  {3, false, true, true, u""},
                                                  {4, true, false, true, u"AN*"},
                                                  {5, true, false, true, u"Datei"},
                                                  {3, false, true, true, u""},
                                                  {0, true, false, false, ao_Before[0].o_Text.substr(12)}})
    {
      ro.v_Choose(D::sn_Constraints, rc.i_Row);
      EXPECT_EQ(ro.b_Enabled(D::sn_Criterion), rc.b_Criterion) << rc.i_Row;
      EXPECT_EQ(ro.b_Enabled(D::sn_Picklist), rc.b_Picklist) << rc.i_Row;
      EXPECT_EQ(ro.b_Enabled(D::sn_Not), rc.b_Not) << rc.i_Row;
      // The criterion is filled for text, number and date rows and emptied for [Or] and attribute
      // rows, so nothing remains from the row chosen before.
      EXPECT_EQ(ro.o_Text(D::sn_Criterion), rc.o_Criterion) << rc.i_Row;
      EXPECT_TRUE(ro.b_Enabled(D::sn_Delete));
      EXPECT_EQ(ao_Rows(ro), ao_Before) << rc.i_Row;
    }
    // The attribute row's value is selected in the picklist.
    ro.v_Choose(D::sn_Constraints, 3);
    // The condition stores value 2 counted from 1, which is item 1 of the list box.
    EXPECT_EQ(ro.n_Send(D::sn_Picklist, LB_GETCURSEL, 0, 0), 1);
  });
}

// Typing into the enabled criterion rewrites the row after the checks;
// picking a value renames an attribute row.
TEST_F(TMExportTest, TypedCriteriaAreCheckedAndRewriteTheRow)
{
  i_Run([&](CT_Export& ro) {
    sv_ChooseField(ro, 16);
    // Not is offered for patterns and attributes. Numbers and dates use "<", "=" and ">" instead,
    // and it is greyed for them below.
    EXPECT_TRUE(ro.b_Enabled(D::sn_Not));
    ro.b_Press(D::sn_Add);
    ro.v_Type(D::sn_Criterion, u"anna*");
    // The typed user name is put in capitals when the row is rewritten.
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Created by:\tANNA*", 16}));

    sv_ChooseField(ro, 8);
    EXPECT_FALSE(ro.b_Enabled(D::sn_Not));
    ro.b_Press(D::sn_Add);
    // A new usage row starts as ">0", so it is a valid condition before anything is typed.
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Usage:\t>0", 8}));
    ro.v_Type(D::sn_Criterion, u"<many");
    EXPECT_TRUE(ro.b_Shown(CT_Dialog::sn_DefaultNotNumericMessage));
    // The criterion is checked before the row is touched: "<many" raises the message and the last
    // valid text stays.
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Usage:\t>0", 8}));
    ro.v_Type(D::sn_Criterion, u"<12");
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Usage:\t<12", 8}));

    sv_ChooseField(ro, 2);
    ro.b_Press(D::sn_Add);
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Changed on:\t>" + so_Date(D::sn_DefaultDate), 2}));
    EXPECT_FALSE(ro.b_Enabled(D::sn_Not));
    // There is no month 13, so the message appears and the row keeps its default date.
    ro.v_Type(D::sn_Criterion, u"<2024-13-01");
    EXPECT_TRUE(ro.b_Shown(6017));
    EXPECT_EQ(ao_Rows(ro).back().o_Text, u"Changed on:\t>" + so_Date(D::sn_DefaultDate));
    ro.v_Type(D::sn_Criterion, u">2024-01-01");
    EXPECT_EQ(ao_Rows(ro).back().o_Text, u"Changed on:\t>2024-01-01");

    sv_ChooseField(ro, sn_Status);
    ro.b_Press(D::sn_Add);
    // A new attribute row takes the first value of the attribute, and the picklist replaces the
    // criterion field as the way to change it.
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Status\tDraft", sn_Status}));
    EXPECT_TRUE(ro.b_Enabled(D::sn_Picklist));
    EXPECT_FALSE(ro.b_Enabled(D::sn_Criterion));
    ro.v_Choose(D::sn_Picklist, 1);
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Status\tFinal", sn_Status}));
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  // The rejected entries left no trace. The date without a time is stored as midnight, 1704067200,
  // and "Final" as value 2 of attribute 2.
  EXPECT_EQ(so_Dump(m_o_Filter), "0,16,0,0,ANNA*;3,8,0,12,;4,2,0,1704067200,;0,64,2,2,;");
}

// Not works as a toggle on the current row. Delete always has to leave a neighbour selected, so
// that it can be pressed again until the list is empty.
TEST_F(TMExportTest, NotTwiceRestoresTheRowAndDeleteSelectsTheNeighbour)
{
  i_Run([&](CT_Export& ro) {
    sv_ChooseField(ro, sn_Project);
    ro.b_Press(D::sn_Add);
    ro.v_Type(D::sn_Criterion, u"Spring");
    ro.b_Press(D::sn_Not);
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Project\t!Spring", sn_Project}));
    ro.b_Press(D::sn_Not);
    EXPECT_EQ(ao_Rows(ro).back(), (st_Row{u"Project\tSpring", sn_Project}));
    ro.b_Press(D::sn_Or);
    sv_ChooseField(ro, sn_Domain);
    ro.b_Press(D::sn_Add);
    EXPECT_EQ(ao_Rows(ro).size(), 3u);
    EXPECT_EQ(ao_Rows(ro)[1], (st_Row{u"\t\t[Or]", 0}));
    // The last row deleted: the one before it is current.
    ro.b_Press(D::sn_Delete);
    EXPECT_EQ(ro.n_Send(D::sn_Constraints, LB_GETCURSEL, 0, 0), 1);
    // The current row is now the [Or] itself, and a second one next to it is not offered.
    EXPECT_FALSE(ro.b_Enabled(D::sn_Or));
    ro.v_Choose(D::sn_Constraints, 0);
    ro.b_Press(D::sn_Delete);
    // No row is chosen in between: the first Delete has moved the selection to the [Or] row, which
    // this one removes.
    ro.b_Press(D::sn_Delete);
    EXPECT_TRUE(ao_Rows(ro).empty());
    EXPECT_FALSE(ro.b_Enabled(D::sn_Delete));
  });
}

// Rows A, [Or], B pass the TUs that pass A or B.
TEST_F(TMExportTest, RowsAroundAnOrPassEitherSide)
{
  i_Run([&](CT_Export& ro) {
    sv_ChooseField(ro, sn_Source);
    ro.b_Press(D::sn_Add);
    ro.v_Type(D::sn_Criterion, u"*file*");
    ro.b_Press(D::sn_Or);
    sv_ChooseField(ro, sn_Target);
    ro.b_Press(D::sn_Add);
    ro.v_Type(D::sn_Criterion, u"*Ordner*");
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  struct st_Case
  {
    const char *qccz_Source, *qccz_Target;
    bool b_Passes;
  };
  // The first TU passes by its source, the second by its target although its source lacks "file",
  // and the third fails both sides.
  for (const st_Case& rc :
       {st_Case{"Open the file.", "Datei oeffnen.", true}, st_Case{"Open the folder.", "Ordner oeffnen.", true},
        st_Case{"Close the window.", "Fenster schliessen.", false}})
  {
    CT_TURecord o(m_po_TM.get());
    o.v_SetSourceSegment(rc.qccz_Source);
    o.v_SetTargetSegment(rc.qccz_Target);
    EXPECT_EQ(m_o_Filter.b_Matches(&o), rc.b_Passes) << rc.qccz_Source;
  }
}

TEST_F(TMExportTest, CancelLeavesTheFilterAndTheSaveChoosersCancelKeepsTheDialogOpen)
{
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(0, 16, 0, 0, u"ANNA")));
  std::unique_ptr<CT_TMFile> po_Slot;
  EXPECT_EQ(i_Run(
              [&](CT_Export& ro) {
                EXPECT_EQ(so_Caption(ro), u"Export");
                // Or is offered once a row is chosen.
                ro.v_Choose(D::sn_Constraints, 0);
                // Adds a row that must vanish again: the dump after Cancel holds the single
                // condition from the start.
                ro.b_Press(D::sn_Or);
                // No path has been set for the chooser, so it counts as cancelled. OK then fails,
                // the dialog remains open, and the real Cancel follows.
                EXPECT_FALSE(ro.b_Press(IDOK));
                EXPECT_EQ(ro.m_n_Chooser, 1u);
                EXPECT_TRUE(ro.b_Press(IDCANCEL));
              },
              &po_Slot),
            0);
  // The slot is filled by a successful export alone, so it is still empty here.
  EXPECT_EQ(po_Slot, nullptr);
  EXPECT_EQ(so_Dump(m_o_Filter), "0,16,0,0,ANNA;");
}

// The TM's own files are refused as export targets and stay as they were.
TEST_F(TMExportTest, TheTMsOwnFilesAreRefused)
{
  n_Add("Open the file.", "Datei oeffnen.");
  // Brings the new TU to disk before the bytes are read for the later comparison.
  m_po_TM->vv_Flush();
  const std::string o_Data = so_ReadFile(o_DataFile());
  std::unique_ptr<CT_TMFile> po_Slot;
  // "TM.IIX" shows that the TM's own names are recognised without regard to case.
  for (const char* qccz : {"tm.tmq", "TM.IIX", "tm.mwf"})
  {
    i_Run(
      [&](CT_Export& ro) {
        ro.m_o_ChosenPath = o_Path(qccz);
        ro.m_n_ChosenEntry = 4;
        EXPECT_FALSE(ro.b_Press(IDOK)) << qccz;
        EXPECT_TRUE(ro.b_Shown(D::sn_OwnFileMessage));
      },
      &po_Slot);
    EXPECT_EQ(po_Slot, nullptr);
  }
  // A link gives the data file a harmless name. Comparing names would not catch it, so the file
  // behind the path has to be recognised.
  std::filesystem::create_symlink(o_DataFile(), o_Path("alias.txt"));
  i_Run(
    [&](CT_Export& ro) {
      ro.m_o_ChosenPath = o_Path("alias.txt");
      EXPECT_FALSE(ro.b_Press(IDOK));
    },
    &po_Slot);
  // A refusal that came after the target was opened for writing would already have damaged the
  // file; equal bytes rule that out.
  EXPECT_EQ(so_ReadFile(o_DataFile()), o_Data);
}

// Fifty TUs exported through the dialog in each format come back through
// the import as they were.
TEST_F(TMExportTest, ExportsInEachFormatImportBackEqual)
{
  // Distinct sentences, so that the import cannot merge any and the count of 50 is meaningful.
  for (int n = 0; n < 50; ++n)
    n_Add(("Sentence number " + std::to_string(n) + ".").c_str(), ("Satz Nummer " + std::to_string(n) + ".").c_str());
  struct st_Case
  {
    unsigned n_Entry;
    const char* qccz_File;
    int i_ImportFormat;
  };
  // The entry is the file type picked in the chooser. Entries 1 and 2 are both read back as
  // es_FormatTMWIN, so four exports need three import formats.
  for (const st_Case& rc : {st_Case{1, "out2.txt", es_FormatTMWIN}, st_Case{2, "out1.txt", es_FormatTMWIN},
                            st_Case{3, "out.asc", es_FormatTMDOS}, st_Case{4, "out.tmx", es_FormatTMX}})
  {
    std::unique_ptr<CT_TMFile> po_Slot;
    ASSERT_EQ(i_Run(
                [&](CT_Export& ro) {
                  ro.m_o_ChosenPath = o_Path(rc.qccz_File);
                  ro.m_n_ChosenEntry = rc.n_Entry;
                  EXPECT_TRUE(ro.b_Press(IDOK));
                },
                &po_Slot),
              1);
    ASSERT_NE(po_Slot, nullptr);
    // The dialog only hands over the open file in the slot; the export itself is made here, with
    // the filter the dialog stored. It has no conditions, so all fifty TUs pass.
    m_po_TM->v_Export(po_Slot.get(), &m_o_Filter);
    // Lets go of the file before the import below opens it, so that what was written is complete.
    po_Slot.reset();
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending()) << rc.qccz_File;

    // A new TM for each format, named by its entry number, so TUs from an earlier pass cannot hide
    // a missing one.
    auto po_Other = po_Create(u"carl", {}, {}, (std::string("back") + std::to_string(rc.n_Entry)).c_str());
    CT_CountingReport o_Report;
    st_TMExchangeSettings so;
    so.pco_Report = &o_Report;
    so.i_Format = rc.i_ImportFormat;
    so.o_File = CT_WinFile(o_Path(rc.qccz_File).c_str());
    po_Other->v_Import(&so);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending()) << rc.qccz_File;
    EXPECT_EQ(o_Report.so_Counts.n_Added, 50u) << rc.qccz_File;
    // Equal counts could still hide altered text, so the segments themselves are compared too.
    EXPECT_EQ(sao_TUs(po_Other.get()), sao_TUs(m_po_TM.get())) << rc.qccz_File;
  }
}

TEST_F(TMExportTest, TheTemplateMatchesItsGoldenPicture)
{
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(4, 1, 0, D::sn_DefaultDate)));
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(1, 0, 0, 0)));
  m_o_Filter.v_Take(new st_FilterCondition(so_Condition(0, 64, 1, 2)));
  // Passing a slot gives the picture of the export form of the dialog, not the constraints one.
  // The three conditions show a date, an [Or] and an attribute row.
  std::unique_ptr<CT_TMFile> po_Slot;
  i_Run([](CT_Export& ro) { sv_CompareWithGolden(ro.h_GetWindow(), "tm-export"); }, &po_Slot);
}
}  // namespace
