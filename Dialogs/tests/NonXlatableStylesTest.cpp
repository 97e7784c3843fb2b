// The non-translatable styles: the Non Xlatable Text page of the TM setup
// sheet (character styles with kinds) and the Non Translatable Paragraphs
// dialog (paragraph styles), driven by control id. Most cases run on both
// through one host that hides which of the two it is.
#include "Dialogs/tests/SheetTMSetupTestSupport.h"
#include "Dialogs/tests/TMAccessTestSupport.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TestRegistry.h"
#include "Dialogs/tests/FileDialogAnswer.h"

#include "Dialogs/NonTranslatableParagraphs.h"
#include "Dialogs/SheetTMSetupNonTranslatable.h"
#include "Dialogs/StyleList.h"
#include "Dialogs/StyleListDocument.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "GUI/Batch/FileConversion.h"
#include "GUI/Shell/LVSettings.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Services/LoadString.h"
#include "StandIns/Testing/WinWordProcess.h"
#include "TranslationMemory/TMResourceNumbers.h"

#include <filesystem>

namespace
{
using E = CT_StyleListEditor;

// Three character styles, two paragraph styles.
const char* const sqccz_Mixed =
  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
  "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 Heading;}{\\*\\cs10 Default Paragraph Font;}"
  "{\\*\\cs11 Code;}{\\*\\cs12 note;}}\r\n"
  "\\pard\\plain Some {\\cs11 code} here.\\par}";
// Character styles only.
const char* const sqccz_CharacterOnly = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
                                        "{\\stylesheet{\\*\\cs10 Default Paragraph Font;}{\\*\\cs11 Code;}}\r\n"
                                        "\\pard\\plain Text.\\par}";

// What a script sees of the page or the dialog.
struct st_Host
{
  CT_Dialog* pco_Dialog;
  bool b_Page;
  const CT_LV_Error* pcco_Reporter;  // the page's status line

  HWND h_Window() const { return pco_Dialog->h_GetWindow(); }
  HWND h(int i_Id) const { return GetDlgItem(h_Window(), i_Id); }
  LRESULT n_Send(int i_Id, UINT n_Message, WPARAM w, LPARAM l) const
  {
    return pco_Dialog->n_Send(i_Id, n_Message, w, l);
  }
  void v_Notify(int i_Id, unsigned n_Code) const
  {
    SendMessageW(h_Window(), WM_COMMAND, MAKEWPARAM(i_Id, n_Code), reinterpret_cast<LPARAM>(h(i_Id)));
  }
  void v_Click(int i_Id) const { sb_PressControl(h_Window(), i_Id); }
  void v_Type(std::u16string_view o_Text) const { SetWindowTextW(h(E::si_Name), std::u16string(o_Text).c_str()); }
  void v_Add(std::u16string_view o_Name) const
  {
    v_Type(o_Name);
    v_Click(E::si_Add);
  }
  void v_Choose(int i_Item) const
  {
    n_Send(E::si_Styles, LB_SETCURSEL, static_cast<WPARAM>(i_Item), 0);
    v_Notify(E::si_Styles, LBN_SELCHANGE);
  }
  void v_Pick(std::initializer_list<int> ai_Items) const
  {
    n_Send(E::si_Document, LB_SETSEL, FALSE, -1);
    for (const int i : ai_Items)
      n_Send(E::si_Document, LB_SETSEL, TRUE, i);
    v_Notify(E::si_Document, LBN_SELCHANGE);
  }
  std::vector<std::u16string> ao_Items(int i_Id) const
  {
    return sao_ListLines(*pco_Dialog, static_cast<unsigned>(i_Id));
  }
  // The style list's names, without the page's kinds.
  std::vector<std::u16string> ao_Names() const
  {
    std::vector<std::u16string> ao = ao_Items(E::si_Styles);
    if (b_Page)
      for (std::u16string& o : ao)
        o.erase(0, 3);
    return ao;
  }
  std::u16string o_Text(int i_Id) const
  {
    const int i = GetWindowTextLengthW(h(i_Id));
    std::u16string o(static_cast<size_t>(i) + 1, u'\0');
    GetWindowTextW(h(i_Id), o.data(), i + 1);
    o.resize(static_cast<size_t>(i));
    return o;
  }
  bool b_Enabled(int i_Id) const { return IsWindowEnabled(h(i_Id)) != 0; }
  // What the page's status line or the dialog's strip shows now.
  std::u16string o_Shown() const
  {
    return b_Page ? std::u16string(pcco_Reporter->o_GetLastText().o_GetText()) : so_StripText(*pco_Dialog);
  }
  // Open File... with the path typed into the open-file dialog.
  void v_OpenFile(const std::string& o_Path) const
  {
    sv_AnswerFileDialog(o_Path);
    v_Click(E::si_OpenFile);
  }
  bool b_Open(const std::string& o_Path) const
  {
    E& ro = b_Page ? static_cast<CT_PageNonXlatableText*>(pco_Dialog)->ro_GetEditor()
                   : static_cast<CT_DialogSkippedParagraphs*>(pco_Dialog)->ro_GetEditor();
    return ro.b_OpenDocument(CT_UString(CT_WinFile::so_FromUtf8(o_Path)));
  }
};

std::u16string so_Title(const std::string& o_Path)
{
  CT_UString o_Shown, o_Title;
  CT_FileSystem::sv_MakeDisplayString(&o_Shown, CT_UString(CT_WinFile::so_FromUtf8(o_Path)), E::sn_TitlePathLength);
  CT_LoadString::sv_LoadStringVA(&o_Title, CT_Dialog::sh_GetResource(), E::sn_TitleMessage, o_Shown.qcuz_GetString());
  return std::u16string(o_Title.o_GetText());
}

class NonXlatableStylesTest : public SheetTMSetupTest
{
protected:
  void TearDown() override
  {
    m_o_Word.si_Stop();
    m_o_Env.v_Restore();
    if (m_b_Registry)
      sv_LeaveTestRegistry();
    SheetTMSetupTest::TearDown();
  }

  // Runs the script on the page (in the sheet) or the dialog; OK at the
  // end when asked, else Cancel. The result of the dialog or sheet.
  INT_PTR i_Host(bool b_Page, bool b_OK, const std::function<void(st_Host&)>& f_Script)
  {
    if (b_Page)
      return i_Run([&](CT_SheetDriver& ro) {
        ro.h_Show(CT_SheetTMSetup::es_NonXlatableText);
        st_Host so{ro.m_pco_Sheet->pco_GetTab(CT_SheetTMSetup::es_NonXlatableText), true, &m_o_Reporter};
        f_Script(so);
        ro.v_Press(b_OK ? PSBTN_OK : PSBTN_CANCEL);
      });
    CT_FrameworkScripted<CT_DialogSkippedParagraphs> o_Dialog(
      [&](CT_Scripted<CT_DialogSkippedParagraphs>& ro) {
        st_Host so{&ro, false, nullptr};
        f_Script(so);
        ro.b_Press(b_OK ? IDOK : IDCANCEL);
      },
      m_po_TM.get(), nullptr);
    return o_Dialog.DoModal();
  }

  // The names of the TM's list (without kinds on the page's).
  std::vector<std::u16string> ao_TMNames(bool b_Page) const
  {
    std::vector<std::u16string> ao =
      ao_Map(b_Page ? m_po_TM->pco_GetNonXlatableCharStyles() : m_po_TM->pco_GetNonXlatableParagraphStyles());
    if (b_Page)
      for (std::u16string& o : ao)
        o.erase(0, 1);
    return ao;
  }

  std::vector<std::string> ao_Temporaries(const std::string& o_Folder) const
  {
    std::vector<std::string> ao;
    for (const auto& o_Entry : std::filesystem::directory_iterator(o_Folder))
      if (o_Entry.path().filename().string().rfind("$QLX", 0) == 0)
        ao.push_back(o_Entry.path().filename().string());
    return ao;
  }

  // The link endpoints, the settings and the temporary files in folders of
  // the test's own.
  void v_PrivateFolders()
  {
    for (const char* qccz : {"xdg/MORVEX/Quelix", "runtime", "temp"})
      std::filesystem::create_directories(o_Path(qccz));
    m_o_Env.v_Set("XDG_CONFIG_HOME", o_Path("xdg"));
    m_o_Env.v_Set("XDG_RUNTIME_DIR", o_Path("runtime"));
    m_o_Env.v_Set("TMPDIR", o_Path("temp"));
    sv_UseTestRegistry(o_Path("xdg/MORVEX/Quelix"));
    m_b_Registry = true;
  }
  CT_WinWordProcess m_o_Word;
  bool m_b_Registry = false;
  CT_EnvironmentGuard m_o_Env;
};

class NonXlatableStylesBoth : public NonXlatableStylesTest, public testing::WithParamInterface<bool>
{
};
}  // namespace

TEST(StyleListInsertion, ByteOrderWithoutDuplicates)
{
  const std::vector<std::u16string> ao_Listed = {u"Code", u"Note", u"Tag", u"note"};
  struct st_Case
  {
    const char16_t* qcuz_Name;
    size_t n_At;
    bool b_Listed;
  } const kao_Cases[] = {
    {u"Note", 1, true},                             // listed: its own place, nothing inserted
    {u"note", 3, true},                             // case makes another name
    {u"NOTE", 1, false},                            // capitals sort before small letters
    {u"Abstract", 0, false}, {u"Code2", 1, false},  // a longer name after its prefix
    {u"Cod", 0, false},      {u"zeta", 4, false},  {u"\u00C4nderung", 4, false},  // beyond ASCII by code unit
  };
  for (const st_Case& ro : kao_Cases)
  {
    bool b_Listed = !ro.b_Listed;
    EXPECT_EQ(E::sn_InsertPosition(ao_Listed, ro.qcuz_Name, &b_Listed), ro.n_At)
      << CT_CString(CT_UString(ro.qcuz_Name)).qccz_GetString();
    EXPECT_EQ(b_Listed, ro.b_Listed);
  }
  bool b_Listed = true;
  EXPECT_EQ(E::sn_InsertPosition({}, u"Any", &b_Listed), 0u);
  EXPECT_FALSE(b_Listed);
}

INSTANTIATE_TEST_SUITE_P(PageAndDialog, NonXlatableStylesBoth, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& ro) { return ro.param ? "Page" : "Dialog"; });

// Add, Copy and Delete on the two lists; Cancel keeps the TM's list.
TEST_P(NonXlatableStylesBoth, AddCopyDeleteAndCancelKeepsTheTM)
{
  const bool b_Page = GetParam();
  v_MakeTM();
  const std::vector<std::u16string> ao_Before = ao_TMNames(b_Page);
  const std::string o_Document = o_Path("mixed.rtf");
  sv_WriteFile(o_Document, sqccz_Mixed);
  EXPECT_EQ(
    i_Host(b_Page, false,
           [&](st_Host& ro) {
             EXPECT_EQ(ro.ao_Names(), ao_Before);
             EXPECT_EQ(ro.o_Text(E::si_Title), u"");
             for (const char16_t* qcuz : {u"note", u"Note", u"Code", u"Note", u""})
               ro.v_Add(qcuz);
             std::vector<std::u16string> ao_Expected = ao_Before;
             for (const char16_t* qcuz : {u"Code", u"Note", u"note"})
               ao_Expected.insert(std::lower_bound(ao_Expected.begin(), ao_Expected.end(), qcuz), qcuz);
             EXPECT_EQ(ro.ao_Names(), ao_Expected);
             // Adding selects the entry, listed already or not.
             const auto i_Note = std::find(ao_Expected.begin(), ao_Expected.end(), u"Note") - ao_Expected.begin();
             EXPECT_EQ(ro.n_Send(E::si_Styles, LB_GETCURSEL, 0, 0), i_Note);
             EXPECT_TRUE(ro.b_Enabled(E::si_Delete));

             ASSERT_TRUE(ro.b_Open(o_Document));
             const std::vector<std::u16string> ao_Document =
               b_Page ? std::vector<std::u16string>{u"Code", u"Default Paragraph Font", u"note"}
                      : std::vector<std::u16string>{u"Heading", u"Normal"};
             EXPECT_EQ(ro.ao_Items(E::si_Document), ao_Document);
             EXPECT_EQ(ro.o_Text(E::si_Title), so_Title(o_Document));
             // Selecting in the document list takes the style
             // list's selection; Copy inserts what is not listed.
             ro.v_Pick({0, 1});
             EXPECT_EQ(ro.n_Send(E::si_Styles, LB_GETCURSEL, 0, 0), LB_ERR);
             ro.v_Click(E::si_Copy);
             for (size_t n = 0; n < 2; ++n)
               if (std::find(ao_Expected.begin(), ao_Expected.end(), ao_Document[n]) == ao_Expected.end())
                 ao_Expected.insert(std::lower_bound(ao_Expected.begin(), ao_Expected.end(), ao_Document[n]),
                                    ao_Document[n]);
             EXPECT_EQ(ro.ao_Names(), ao_Expected);
             // Delete works on the list selected last: here the
             // document's, whose selected styles go.
             ro.v_Click(E::si_Delete);
             EXPECT_EQ(ro.ao_Items(E::si_Document),
                       std::vector<std::u16string>(ao_Document.begin() + 2, ao_Document.end()));
             EXPECT_EQ(ro.ao_Names(), ao_Expected);
             // On the style list: the entry at the same place is
             // selected next, the one before when it was the last.
             ro.v_Choose(0);
             EXPECT_EQ(ro.o_Text(E::si_Name), ao_Expected[0]);
             EXPECT_EQ(ro.n_Send(E::si_Document, LB_GETSELCOUNT, 0, 0), 0);
             ro.v_Click(E::si_Delete);
             ao_Expected.erase(ao_Expected.begin());
             EXPECT_EQ(ro.ao_Names(), ao_Expected);
             EXPECT_EQ(ro.n_Send(E::si_Styles, LB_GETCURSEL, 0, 0), 0);
             ro.v_Choose(static_cast<int>(ao_Expected.size()) - 1);
             ro.v_Click(E::si_Delete);
             ao_Expected.pop_back();
             EXPECT_EQ(ro.n_Send(E::si_Styles, LB_GETCURSEL, 0, 0), static_cast<LRESULT>(ao_Expected.size()) - 1);
             EXPECT_EQ(ro.ao_Names(), ao_Expected);
           }),
    IDCANCEL);
  EXPECT_EQ(ao_TMNames(b_Page), ao_Before);
  v_Reopen();
  EXPECT_EQ(ao_TMNames(b_Page), ao_Before);
}

// A document with character styles only, chosen in the open-file dialog:
// the page lists them, the dialog lists nothing but titles the list.
TEST_P(NonXlatableStylesBoth, DocumentWithCharacterStylesOnly)
{
  const bool b_Page = GetParam();
  v_MakeTM();
  const std::string o_Document = o_Path("chars.rtf");
  sv_WriteFile(o_Document, sqccz_CharacterOnly);
  i_Host(b_Page, false, [&](st_Host& ro) {
    ro.v_OpenFile(o_Document);
    const std::vector<std::u16string> ao_Expected =
      b_Page ? std::vector<std::u16string>{u"Code", u"Default Paragraph Font"} : std::vector<std::u16string>{};
    EXPECT_EQ(ro.ao_Items(E::si_Document), ao_Expected);
    EXPECT_EQ(ro.o_Text(E::si_Title), so_Title(o_Document));
  });
}

// A document that cannot be read shows a clear error and changes nothing:
// neither list, nor the title, nor the TM.
TEST_P(NonXlatableStylesBoth, UnreadableDocumentsShowTheErrorAndChangeNothing)
{
  const bool b_Page = GetParam();
  v_MakeTM();
  v_PrivateFolders();  // nobody serves the word processor here
  const std::string o_Good = o_Path("mixed.rtf");
  sv_WriteFile(o_Good, sqccz_Mixed);
  // Groups nested deeper than any reader follows, inside the style sheet.
  sv_WriteFile(o_Path("deep.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\*\\cs10 " +
                                     std::string(300, '{') + "Code;" + std::string(301, '}') + "}\\par}");
  sv_WriteFile(o_Path("letter.doc"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));
  sv_WriteFile(o_Path("old.wpd"), std::string("\xFFWPC\x10\x00\x00\x00\x01\x0A", 10));
  const std::vector<std::u16string> ao_Before = ao_TMNames(b_Page);
  struct st_Case
  {
    const char* qccz_File;
    const char16_t* qcuz_Shown;  // a part of the message shown
  } const kao_Cases[] = {
    {"missing.rtf", u"missing.rtf"},
    {"deep.rtf", u"nested too deeply"},
    {"letter.doc", u"WinWord not loaded"},
    {"old.wpd", u"WordPerfect not yet supported"},
  };
  i_Host(b_Page, true, [&](st_Host& ro) {
    ASSERT_TRUE(ro.b_Open(o_Good));
    const std::vector<std::u16string> ao_Listed = ro.ao_Items(E::si_Document);
    const std::u16string o_Title = ro.o_Text(E::si_Title);
    for (const st_Case& ro_Case : kao_Cases)
    {
      SCOPED_TRACE(ro_Case.qccz_File);
      EXPECT_FALSE(ro.b_Open(o_Path(ro_Case.qccz_File)));
      EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
      EXPECT_FALSE(ro.o_Shown().empty());
      EXPECT_NE(ro.o_Shown().find(ro_Case.qcuz_Shown), std::u16string::npos)
        << CT_CString(CT_UString(ro.o_Shown())).qccz_GetString();
      EXPECT_EQ(ro.ao_Items(E::si_Document), ao_Listed);
      EXPECT_EQ(ro.o_Text(E::si_Title), o_Title);
    }
    EXPECT_TRUE(ao_Temporaries(o_Path("temp")).empty());
  });
  EXPECT_EQ(ao_TMNames(b_Page), ao_Before);
}

// A Word document goes through the word processor; its temporary RTF file
// is gone afterwards. The document is made by the word processor from the
// RTF fixture, so its styles are known.
TEST_P(NonXlatableStylesBoth, WordDocumentIsConvertedAndItsTemporaryFileRemoved)
{
  if (!sb_HaveOffice())
    GTEST_SKIP() << "soffice is not installed (Debian: libreoffice-writer-nogui)";
  const bool b_Page = GetParam();
  v_MakeTM();
  v_PrivateFolders();
  m_o_Word.v_Start(QUELIX_WINWORD);
  // The conversions wait on the process clock, which must be the real one
  // here.
  const CT_ScopedClock o_RealClock(CT_SystemClock::spco_GetInstance());
  const std::string o_Document = o_Path("letter.doc");
  sv_WriteFile(o_Path("mixed.rtf"), sqccz_Mixed);
  CT_LV_FileConversion o_Word;
  o_Word.v_ConvertWithWord(CT_UString(CT_WinFile::so_FromUtf8(o_Path("mixed.rtf"))),
                           CT_UString(CT_WinFile::so_FromUtf8(o_Document)));
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  i_Host(b_Page, false, [&](st_Host& ro) {
    ASSERT_TRUE(ro.b_Open(o_Document)) << CT_CString(CT_UString(ro.o_Shown())).qccz_GetString();
    const std::vector<std::u16string> ao = ro.ao_Items(E::si_Document);
    const std::u16string o_Expected = b_Page ? u"Code" : u"Heading";
    EXPECT_NE(std::find(ao.begin(), ao.end(), o_Expected), ao.end());
    EXPECT_EQ(ro.o_Text(E::si_Title), so_Title(o_Document));
    EXPECT_TRUE(ao_Temporaries(o_Path("temp")).empty());
  });
}

// An HTML page is read through the conversion library, as the batch jobs
// read it, never by the RTF reader as it stands; the conversion's own
// character styles come back.
TEST_F(NonXlatableStylesTest, HTMLPageIsReadThroughTheConversionLibrary)
{
  v_MakeTM();
  v_PrivateFolders();
  CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
  o_Settings.o_HTMLSettingsFile.v_Set(CT_WinFile::so_FromUtf8(QUELIX_CONVERT_HTML4_INI).c_str());
  const std::string o_Page = o_Path("page.html");
  std::filesystem::copy_file(std::string(QUELIX_SOURCE_DIR) + "/Convert/tests/data/libreoffice/libreoffice-writer.html",
                             o_Page);
  std::vector<std::u16string> ao_Names;
  ASSERT_TRUE(b_ReadDocumentStyles(CT_UString(CT_WinFile::so_FromUtf8(o_Page)), CT_RTF_Control::sh_GetControl("cs"),
                                   &o_Settings, m_po_TM.get(), nullptr, &ao_Names));
  EXPECT_NE(std::find(ao_Names.begin(), ao_Names.end(), u"quelixExternal"), ao_Names.end());
  EXPECT_TRUE(ao_Temporaries(o_Path("temp")).empty());
  // Handed to the RTF reader as it stands, the page is refused.
  EXPECT_FALSE(
    b_ReadRTFStyles(CT_UString(CT_WinFile::so_FromUtf8(o_Page)), CT_RTF_Control::sh_GetControl("cs"), &ao_Names));
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

// The page's kinds: the radio buttons set the selected entry's kind; a
// listed name added with the other kind keeps its own. OK writes the list
// and the new styles at once; the reopened TM shows them.
TEST_F(NonXlatableStylesTest, PageKindsRoundTripThroughTheTMsFile)
{
  v_MakeTM();
  m_po_TM->pco_GetNonXlatableCharStyles()->v_Insert(u"1Tag");
  m_po_TM->v_UpdateNonXlatableStyles();
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(i_Host(true, true,
                   [&](st_Host& ro) {
                     EXPECT_EQ(ro.ao_Items(E::si_Styles), std::vector<std::u16string>{u"ex\tTag"});
                     // The first entry selected with its kind; adding goes
                     // with "Internal" until the kind is changed.
                     EXPECT_EQ(ro.o_Text(E::si_Name), u"Tag");
                     EXPECT_EQ(ro.n_Send(E::si_External, BM_GETCHECK, 0, 0), BST_CHECKED);
                     ro.v_Click(E::si_Internal);
                     ro.v_Add(u"Code");
                     ro.v_Click(E::si_External);  // Code becomes external
                     ro.v_Add(u"Tag");            // listed: stays internal
                     ro.v_Click(E::si_Internal);
                     ro.v_Add(u"Note");
                     ro.v_Add(u"note");
                     EXPECT_EQ(ro.ao_Items(E::si_Styles),
                               (std::vector<std::u16string>{u"ex\tCode", u"in\tNote", u"in\tTag", u"in\tnote"}));
                     EXPECT_EQ(ro.n_Send(E::si_Styles, LB_GETITEMDATA, 0, 0), 1);
                     EXPECT_EQ(ro.n_Send(E::si_Styles, LB_GETITEMDATA, 2, 0), 0);
                   }),
            IDOK);
  v_Reopen();
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetNonXlatableCharStyles()),
            (std::vector<std::u16string>{u"1Code", u"0Note", u"0Tag", u"0note"}));
  const unsigned h_Character = CT_RTF_Control::sh_GetControl("cs");
  for (const char16_t* qcuz : {u"Code", u"Note", u"Tag", u"note"})
  {
    const CT_RTF_Style* pcco = m_po_TM->pco_GetStyleSheet()->pco_GetStyle(qcuz);
    ASSERT_NE(pcco, nullptr) << CT_CString(CT_UString(qcuz)).qccz_GetString();
    EXPECT_EQ(pcco->h_GetControl(), h_Character);
  }
}

// A page looked at and left with OK writes nothing: the TM's resources stay
// byte for byte, also when the TM keeps its list in another order.
TEST_F(NonXlatableStylesTest, UntouchedPageWritesNothing)
{
  v_MakeTM();
  for (const char16_t* qcuz : {u"1Tag", u"0Code"})
    m_po_TM->pco_GetNonXlatableCharStyles()->v_Insert(qcuz);
  m_po_TM->v_UpdateNonXlatableStyles();
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  auto ao_Resources = [&] {
    std::vector<std::string> ao;
    for (const unsigned n : {tm_resources::sn_Setup, tm_resources::sn_StyleSheet, tm_resources::sn_Styles})
    {
      CT_Buffer o;
      m_po_TM->pcco_GetDataFile()->vv_GetResource(n, &o);
      ao.emplace_back(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
    }
    return ao;
  };
  const auto ao_Before = ao_Resources();
  unsigned n_Locks = 0;
  EXPECT_EQ(i_Host(true, true,
                   [&](st_Host& ro) {
                     EXPECT_EQ(ro.ao_Items(E::si_Styles), (std::vector<std::u16string>{u"in\tCode", u"ex\tTag"}));
                     // Clicking the kind an entry has already is no change.
                     ro.v_Click(E::si_Internal);
                     n_Locks = m_po_TM->m_n_Locks;
                   }),
            IDOK);
  EXPECT_EQ(m_po_TM->m_n_Locks, n_Locks);
  v_Apply(2);
  EXPECT_EQ(ao_Resources(), ao_Before);
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetNonXlatableCharStyles()), (std::vector<std::u16string>{u"1Tag", u"0Code"}));
}

// The dialog's OK changes the TM's list in memory only; closing the TM
// stores it in the user's record.
TEST_F(NonXlatableStylesTest, DialogListIsStoredWithTheUsersRecord)
{
  v_MakeTM();
  const std::vector<std::u16string> ao_Before = ao_Map(m_po_TM->pco_GetNonXlatableParagraphStyles());
  const std::string o_Document = o_Path("mixed.rtf");
  sv_WriteFile(o_Document, sqccz_Mixed);
  unsigned n_Locks = 0;
  EXPECT_EQ(i_Host(false, true,
                   [&](st_Host& ro) {
                     ro.v_Add(u"Code Listing");
                     ASSERT_TRUE(ro.b_Open(o_Document));
                     ro.v_Pick({0});
                     ro.v_Click(E::si_Copy);
                     n_Locks = m_po_TM->m_n_Locks;
                   }),
            IDOK);
  EXPECT_EQ(m_po_TM->m_n_Locks, n_Locks);
  std::vector<std::u16string> ao_Expected = ao_Before;
  for (const char16_t* qcuz : {u"Code Listing", u"Heading"})
    ao_Expected.insert(std::lower_bound(ao_Expected.begin(), ao_Expected.end(), qcuz), qcuz);
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetNonXlatableParagraphStyles()), ao_Expected);
  v_Reopen();
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetNonXlatableParagraphStyles()), ao_Expected);
}

TEST_F(NonXlatableStylesTest, PageAndDialogLookAsTheGoldens)
{
  v_MakeTM();
  m_po_TM->pco_GetNonXlatableCharStyles()->v_Insert(u"1Code");
  m_po_TM->pco_GetNonXlatableCharStyles()->v_Insert(u"0Tag");
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(CT_SheetTMSetup::es_NonXlatableText);
    CT_Win32TestApp::sv_PumpUntilIdle();
    sv_CompareWithGolden(ro.m_pco_Sheet->m_hWnd, "tm-setup-non-xlatable-text");
  });
  i_Host(false, false, [&](st_Host& ro) {
    CT_Win32TestApp::sv_PumpUntilIdle();
    sv_CompareWithGolden(ro.h_Window(), "non-translatable-paragraphs");
  });
}
