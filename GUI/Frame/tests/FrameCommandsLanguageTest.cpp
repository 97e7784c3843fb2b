// The Dialog Language command: its lines (a module with a problem shows
// the problem, a Japanese module needs a font that writes Japanese), the
// warning when the chosen module cannot be used, the choice still stored,
// and the switch to German and back, after which every dialog and text
// comes in the chosen language.
#include "GUI/Frame/tests/FrameCommandsTestSupport.h"

#include "GUI/Frame/FramePanes.h"
#include "GUI/Panes/Localize.h"
#include "GUI/Shell/LVText.h"

#include "Foundation/Interface/Dialog.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/MFC/Dialog.h"
#include "Platform/MFC/PropertySheet.h"
#include "Platform/Win32/CommonDialog/FileDialog.h"
#include "Platform/Win32/Dialog/Dialog.h"

#include <cstring>
#include <functional>

namespace
{
using C = CT_LV_FrameCommands;

// Builds a module record by hand, so the line texts can be tested without module files. The path
// is copied without its terminator, which the zero-initialised record supplies. No length check is
// made, so the path must be shorter than auz_Path.
st_LocalizeModule so_Module(uint16_t n_Language, int32_t i_State, const char16_t* qcuz_Path)
{
  st_LocalizeModule so{};
  so.n_Language = n_Language;
  so.i_State = i_State;
  std::memcpy(so.auz_Path, qcuz_Path, std::char_traits<char16_t>::length(qcuz_Path) * sizeof(char16_t));
  return so;
}

class FrameCommandsLanguageTest : public FrameCommandsTest
{
protected:
  // The localisation parameters are static and outlive the fixture, so they are put back to
  // defaults here. Otherwise a later test would still look for modules beside this test's program
  // path.
  void TearDown() override
  {
    CT_Localize::sv_Exit();
    CT_Localize::sv_SetParameters(st_LocalizeParameters());
    FrameCommandsTest::TearDown();
  }
};

TEST_F(FrameCommandsLanguageTest, LinesNameTheLanguageOrTheProblemAndJapaneseNeedsItsFont)
{
  // The four modules with a problem carry language 0, so their lines can be built from the state
  // and the path alone.
  const std::vector<st_LocalizeModule> ao = {
    so_Module(0x0407, CT_Localize::eo_Usable, u"/p/lng/QuelixDEU.lng"),
    so_Module(0x0411, CT_Localize::eo_Usable, u"/p/lng/QuelixJPN.lng"),
    so_Module(0, CT_Localize::eo_WrongVersion, u"/p/lng/QuelixOLD.lng"),
    so_Module(0, CT_Localize::eo_WrongBuild, u"/p/lng/QuelixBLD.lng"),
    so_Module(0, CT_Localize::eo_NoLanguage, u"/p/lng/QuelixNOL.lng"),
    so_Module(0, CT_Localize::eo_CannotLoad, u"/p/lng/QuelixBAD.lng"),
  };
  std::vector<size_t> an;
  std::vector<std::string> ao_Lines;
  for (const CT_UString& ro : C::sao_LanguageLines(ao, false, &an))
    ao_Lines.push_back(so_Narrow(ro.o_GetText()));
  ASSERT_EQ(ao_Lines.size(), 5u);
  EXPECT_EQ(an, (std::vector<size_t>{0, 2, 3, 4, 5}));
  EXPECT_NE(ao_Lines[0].find("German"), std::string::npos) << ao_Lines[0];
  EXPECT_EQ(ao_Lines[1], "Wrong version: '/p/lng/QuelixOLD.lng'");
  EXPECT_EQ(ao_Lines[2], "Wrong build number:  '/p/lng/QuelixBLD.lng'");
  EXPECT_EQ(ao_Lines[3], "No valid dialog language:  '/p/lng/QuelixNOL.lng'");
  EXPECT_EQ(ao_Lines[4], "Cannot load '/p/lng/QuelixBAD.lng'");
  // With a Japanese font the Japanese module is listed.
  EXPECT_EQ(C::sao_LanguageLines(ao, true, &an).size(), 6u);
  // The same vector is passed again, and its second entry changes from 2 to 1. This shows that the
  // call replaces the old contents and does not append to them.
  EXPECT_EQ(an[1], 1u);
}

// The coverage is added one range at a time: no Japanese range, then kana (3040 to 30FF), then
// kanji (4E00 to 9FFF) as well. Kana alone must still give false, so a check that looked at one
// range would fail here.
TEST_F(FrameCommandsLanguageTest, AJapaneseFontIsOneThatWritesKanaAndKanji)
{
  CT_FakeFontBackend o_Backend;
  o_Backend.v_SetFamilies({u"Plain Sans"});
  CT_FontBackend* pco_Previous = CT_FontBackend::spco_SetBackend(&o_Backend);
  EXPECT_FALSE(C::sb_HasJapaneseFont());
  o_Backend.v_SetCoverage(0x3040, 0x30FF, true);
  EXPECT_FALSE(C::sb_HasJapaneseFont());
  o_Backend.v_SetCoverage(0x4E00, 0x9FFF, true);
  EXPECT_TRUE(C::sb_HasJapaneseFont());
  // The fake backend is a local object, so the previous one must be back before the test returns.
  // The checks above are EXPECT and not ASSERT, so a failure cannot skip this line.
  CT_FontBackend::spco_SetBackend(pco_Previous);
}

// Runs the command twice: once to read the lines it offers, then with the faulty module chosen.
// The warning must not stop the choice from being stored.
TEST_F(FrameCommandsLanguageTest, AModuleOfAnotherBuildWarnsAndTheChoiceIsStillStored)
{
  std::filesystem::create_directory(m_o_Folder / "lng");
  const std::filesystem::path o_Module = m_o_Folder / "lng" / "QuelixBLD.lng";
  std::filesystem::copy_file(QUELIX_TEST_LNG_BUILD2, o_Module);
  st_LocalizeParameters so;
  so.o_ProgramPath = CT_WinFile::so_FromUtf8(o_Path("quelix"));
  CT_Localize::sv_SetParameters(so);
  // Starts from a value other than 0, so that the 0 stored at the end can only come from the
  // choice.
  m_po_Settings->n_DialogLanguage = 0x0409;
  // Cancel changes nothing.
  ASSERT_TRUE(b_Run(C::sn_DialogLanguage));
  ASSERT_FALSE(m_po_Commands->ao_LanguageLines.empty());
  EXPECT_EQ(m_po_Settings->n_DialogLanguage, 0x0409u);
  const std::string o_Line = "Wrong build number:  '" + o_Module.string() + "'";
  // Choices count from 1, because 0 stands for leaving the dialog without choosing. A match at
  // index 2 gives 3, and 0 after the loop means that the line was not offered.
  unsigned n_Line = 0;
  for (unsigned n = 0; n < m_po_Commands->ao_LanguageLines.size(); ++n)
    if (m_po_Commands->ao_LanguageLines[n] == o_Line)
      n_Line = n + 1;
  ASSERT_NE(n_Line, 0u) << m_po_Commands->ao_LanguageLines[0];
  m_po_Commands->n_LanguageChoice = n_Line;
  ASSERT_TRUE(b_Run(C::sn_DialogLanguage));
  // Beeps are recorded in the same list as message boxes. They are left out, so that the count of
  // one covers just the warning.
  std::vector<st_MessageBoxRecord> ao;
  for (const st_MessageBoxRecord& ro : CT_MessageBox::sao_GetRecords())
    if (!ro.b_Beep)
      ao.push_back(ro);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(so_Narrow(ao[0].o_Text), "The dialog language file '" + o_Module.string() +
                                       "' has a wrong build number. Please select another one.");
  EXPECT_EQ(ao[0].o_Caption, u" MORVEX Lumivar");
  // The module's language (none, 0) is stored as chosen.
  EXPECT_EQ(m_po_Settings->n_DialogLanguage, 0u);
  // The resources stay the program's own.
  EXPECT_EQ(CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(),
            CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle());
}

class FrameCommandsGermanTest : public FrameCommandsLanguageTest
{
protected:
  // The base SetUp must come first, as the folder, the layout and the commands used below belong
  // to it. The module is copied and the program path set before a test runs the command, which
  // looks for modules in the lng folder beside the program.
  void SetUp() override
  {
    FrameCommandsLanguageTest::SetUp();
    std::filesystem::create_directory(m_o_Folder / "lng");
    std::filesystem::copy_file(QUELIX_LNG_GERMAN, m_o_Folder / "lng" / "QuelixDEU.lng");
    st_LocalizeParameters so;
    so.o_ProgramPath = CT_WinFile::so_FromUtf8(o_Path("quelix"));
    CT_Localize::sv_SetParameters(so);
    m_po_Modules = std::make_unique<CT_LV_FramePanes>(m_po_UI.get());
    m_po_Commands->v_SetLanguageModules(m_po_Modules.get());
  }
  // The resource handle is held in three places, and all three are reset before the base TearDown
  // ends the localisation, so none still refers to the German module. The panes object was made
  // with the layout's pointer and goes before the base fixture is torn down.
  void TearDown() override
  {
    // The program's own resources again for the tests that follow.
    AfxSetResourceHandle(nullptr);
    CT_LV_Globals::spco_GetGlobals()->v_SetResourceHandle(nullptr);
    CT_Dialog::sv_SetResource(nullptr);
    m_po_Modules.reset();
    FrameCommandsLanguageTest::TearDown();
  }

  // Chooses the line that reads o_Line in the Dialog Language command.
  void v_Choose(const std::string& o_Line)
  {
    // The first run cancels and serves to collect the lines on offer; the second makes the choice.
    // A line found at index 1 is chosen as 2. A failed ASSERT leaves this helper but not the
    // calling test, whose own checks then go on.
    m_po_Commands->n_LanguageChoice = 0;
    ASSERT_TRUE(b_Run(C::sn_DialogLanguage));
    const std::vector<std::string>& ao = m_po_Commands->ao_LanguageLines;
    const auto it = std::find(ao.begin(), ao.end(), o_Line);
    ASSERT_NE(it, ao.end()) << o_Line;
    m_po_Commands->n_LanguageChoice = static_cast<unsigned>(it - ao.begin() + 1);
    ASSERT_TRUE(b_Run(C::sn_DialogLanguage));
  }

  // Opens the dialog as the commands would (a sheet's page inside the main
  // window) and gives its caption and the text of one control.
  std::pair<std::string, std::string> so_Texts(const WCHAR* qcuz_Template, int i_Control)
  {
    CDialog o_Dialog(qcuz_Template);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a pair.
    EXPECT_TRUE(o_Dialog.Create(qcuz_Template, m_pco_Window));
    WCHAR auz[256] = {};
    GetWindowTextW(o_Dialog.m_hWnd, auz, 256);
    std::pair<std::string, std::string> o(so_Narrow(reinterpret_cast<const char16_t*>(auz)), "");
    GetDlgItemTextW(o_Dialog.m_hWnd, i_Control, auz, 256);
    o.second = so_Narrow(reinterpret_cast<const char16_t*>(auz));
    o_Dialog.DestroyWindow();
    return o;
  }
  // The own buttons of a property sheet run as the commands run one (OK,
  // Cancel, Apply) and of the file dialog (Open, Cancel, Help), read once
  // they show; each is left by Cancel.
  std::vector<std::string> ao_OwnButtons()
  {
    std::vector<std::string> ao;
    // Cancel is posted and not sent, so the dialog finishes the step it is in before its modal
    // loop handles the message. The texts are read first, while the buttons still exist.
    const auto v_Read = [&ao](HWND h_Dialog, std::initializer_list<int> ai_Ids) {
      WCHAR auz[64] = {};
      for (int i_Id : ai_Ids)
      {
        GetDlgItemTextW(h_Dialog, i_Id, auz, 64);
        ao.push_back(so_Narrow(reinterpret_cast<const char16_t*>(auz)));
      }
      PostMessageW(h_Dialog, WM_COMMAND, IDCANCEL, 0);
    };
    // A page is told that it becomes active once its sheet has its buttons, so this is where they
    // can be read. The page's parent window is the sheet. The callback is kept by value because
    // the one passed in may be a temporary.
    class CT_Page : public CPropertyPage
    {
    public:
      explicit CT_Page(const std::function<void(HWND)>& pf_Shown) : CPropertyPage(154), m_pf_Shown(pf_Shown) {}
      BOOL OnSetActive() override
      {
        m_pf_Shown(::GetParent(m_hWnd));
        return CPropertyPage::OnSetActive();
      }

    private:
      std::function<void(HWND)> m_pf_Shown;
    };
    CT_Page o_Page([&](HWND h_Sheet) { v_Read(h_Sheet, {IDOK, IDCANCEL, ID_APPLY_NOW}); });
    CPropertySheet o_Sheet(u"Sheet", m_pco_Window);
    o_Sheet.AddPage(&o_Page);
    EXPECT_EQ(o_Sheet.DoModal(), IDCANCEL);

    // The hook is a plain function pointer and its lambda can capture nothing, so it reaches
    // v_Read through this static. It is assigned anew on each call, because it refers to locals
    // that end with the call; an initialiser would run the first time only.
    static std::function<void(HWND)> spf_Hooked;
    spf_Hooked = [&](HWND h_Dialog) { v_Read(h_Dialog, {IDOK, IDCANCEL, pshHelp}); };
    std::u16string o_File(260, u'\0');
    OPENFILENAMEW so{};
    so.lStructSize = sizeof so;
    so.hwndOwner = m_pco_Window->m_hWnd;
    so.hInstance = AfxGetResourceHandle();
    so.lpstrFile = o_File.data();
    so.nMaxFile = static_cast<DWORD>(o_File.size());
    // The Help button appears only with OFN_SHOWHELP, and the hook is called only with
    // OFN_ENABLEHOOK.
    so.Flags = OFN_ENABLEHOOK | OFN_SHOWHELP;
    so.lpfnHook = [](HWND h_Hook, UINT n_Message, WPARAM, LPARAM) -> UINT_PTR {
      if (n_Message == WM_INITDIALOG)
        spf_Hooked(::GetParent(h_Hook));
      // Zero leaves the message to the dialog's default handling.
      return 0;
    };
    EXPECT_FALSE(GetOpenFileNameW(&so));
    return ao;
  }
  static std::string o_Text(unsigned n_Id)
  {
    CT_UString o;
    sv_LV_LoadText(&o, n_Id);
    return so_Narrow(o.o_GetText());
  }

  std::unique_ptr<CT_LV_FramePanes> m_po_Modules;
};

// Dialogs of several groups (the languages, TM import, maintenance, the TM
// options' first page), the info pane's labels, status texts and the
// messages: German after the switch, English again after the switch back.
TEST_F(FrameCommandsGermanTest, EveryDialogAndTextFollowsTheSwitchAndTheSwitchBack)
{
  struct st_Case
  {
    const WCHAR* qcuz_Template;
    int i_Control;
    std::pair<std::string, std::string> o_English, o_German;
  };
  // Templates are given by number or by name. The expected pairs hold the caption first and the
  // control's text second, in the order so_Texts returns them.
  const st_Case ao_Dialogs[] = {
    {MAKEINTRESOURCEW(161), IDCANCEL, {"Dialog Language", "Cancel"}, {"Dialogsprache", "Abbrechen"}},
    {reinterpret_cast<const WCHAR*>(u"TMImport"),
     1061,
     {"Import", "Kee&p Oldest"},
     {"Importieren", "Ä&lteste behalten"}},
    {reinterpret_cast<const WCHAR*>(u"Maintenance"),
     1206,
     {"Translation Memory Maintenance", "&Begin Search"},
     {"Translation-Memory-Wartung", "&Suche starten"}},
    {MAKEINTRESOURCEW(154), 1053, {"General", "Display &Time"}, {"Allgemein", "&Zeit anzeigen"}},
  };
  struct st_TextCase
  {
    unsigned n_Id;
    const char* qccz_English;
    const char* qccz_German;
  };
  // The texts are compared unformatted, so the placeholders are checked too. Both languages keep
  // them in the same number and order, which the arguments filled in later depend on.
  const st_TextCase ao_Texts[] = {
    {4098, "Created on:", "Erstellt am:"},  // an info pane label
    {4021, "Import finished successfully. %ld TUs read: %ld updated, %ld added, %ld invalid.",
     "Import erfolgreich beendet. %ld Einheiten gelesen: %ld aktualisiert, %ld hinzugefügt, %ld ungültig."},
    {6103,
     "Run qlx-tm check on the TM to rebuild its indexes: its fuzzy index %s cannot be used (%s), and fuzzy lookups "
     "and changes are refused until then.",
     "Mit qlx-tm check die Indizes des TM neu aufbauen: Der Fuzzy-Index %s des TM ist nicht verwendbar (%s), und "
     "Fuzzy-Suchen und Änderungen werden bis dahin abgelehnt."},
  };
  // The names the language lists, captions and labels show; the stored
  // pair stays the same.
  struct st_NameCase
  {
    unsigned n_Primary, n_Sub;
    const char* qccz_English;
    const char* qccz_German;
  };
  // The second part shows in the name for some pairs only: 7/23 gives a country, while 54/82 reads
  // just Galician, as 12 does with no second part.
  const st_NameCase ao_Names[] = {
    {7, 23, "German (Germany)", "Deutsch (Deutschland)"},
    {9, 28, "English (United States)", "Englisch (USA)"},
    {12, 0, "French", "Französisch"},
    {54, 82, "Galician", "Galicisch"},
    {20, 70, "Norwegian (Bokm\u00E5l)", "Norwegisch (Bokmål)"},
  };
  // Uses EXPECT throughout, so one wrong text does not hide the others. It reads live dialogs and
  // strings on each call and can be repeated after each switch.
  const auto v_Expect = [&](bool b_German) {
    for (const st_NameCase& ro : ao_Names)
    {
      std::u16string o;
      CT_LanguageNames::sv_MakeName(o, ro.n_Primary, ro.n_Sub);
      EXPECT_EQ(so_Narrow(o), b_German ? ro.qccz_German : ro.qccz_English) << ro.n_Primary << "/" << ro.n_Sub;
    }
    for (const st_Case& ro : ao_Dialogs)
      EXPECT_EQ(so_Texts(ro.qcuz_Template, ro.i_Control), b_German ? ro.o_German : ro.o_English)
        << reinterpret_cast<uintptr_t>(ro.qcuz_Template);
    for (const st_TextCase& ro : ao_Texts)
      EXPECT_EQ(o_Text(ro.n_Id), b_German ? ro.qccz_German : ro.qccz_English) << ro.n_Id;
    // The first three are the sheet's buttons and the last three the file dialog's, in the order
    // ao_OwnButtons reads them, so Cancel appears twice.
    const std::vector<std::string> ao_English = {"OK", "Cancel", "&Apply", "&Open", "Cancel", "&Help"};
    const std::vector<std::string> ao_German = {"OK", "Abbrechen", "Ü&bernehmen", "Ö&ffnen", "Abbrechen", "&Hilfe"};
    EXPECT_EQ(ao_OwnButtons(), b_German ? ao_German : ao_English);
  };

  m_po_Settings->n_DialogLanguage = 0x0409;
  // Checks the English state before the first switch, so the German results below are known to
  // come from the switch.
  v_Expect(false);
  // The languages are named in the language in force.
  v_Choose("German");
  EXPECT_EQ(m_po_Settings->n_DialogLanguage, 0x0407u);
  v_Expect(true);
  // With German in force the list shows English under its German name, so the line to look for is
  // Englisch. The lng folder holds just the German module; English needs no file there.
  v_Choose("Englisch");
  EXPECT_EQ(m_po_Settings->n_DialogLanguage, 0x0409u);
  v_Expect(false);
}
}  // namespace
