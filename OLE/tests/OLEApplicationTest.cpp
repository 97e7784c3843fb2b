// The automation application object, and the member tables of the four
// objects as a client finds them by name: dispatch id, kinds and the type
// of the answer.
#include "OLETestSupport.h"

#include "OLE/OLEStartup.h"
#include "OLE/OLETerm.h"
#include "OLE/OLETranslationMemory.h"
#include "OLE/OLETranslationUnit.h"

#include "TranslationMemory/AppError.h"

namespace
{
// Short forms for the table rows below; G | P marks a property that can be both read and written.
constexpr uint16_t M = DISPATCH_METHOD, G = DISPATCH_PROPERTYGET, P = DISPATCH_PROPERTYPUT;

struct st_Row
{
  const char16_t* qcuz_Name;
  // Compared for equality, so a member that gains or loses a call kind fails the test even if its
  // name and id stay the same.
  uint16_t n_Kinds;
};

// Every member in table order: its dispatch id is its position.
void v_CheckTable(CT_AutoObject* pco, std::initializer_list<st_Row> ao_Rows)
{
  // Incremented before each check, so the first row is tested as id 1. After the loop it holds the
  // number of rows, which the out-of-range check below relies on.
  DISPID n_Id = 0;
  for (const st_Row& rso : ao_Rows)
  {
    ++n_Id;
    // Starts at -1, which is no valid position, so a lookup that fails without writing an id
    // cannot match by accident.
    DISPID n_Found = -1;
    EXPECT_EQ(pco->hr_GetIDOfName(rso.qcuz_Name, &n_Found), S_OK) << CT_WinFile::so_ToUtf8(rso.qcuz_Name);
    EXPECT_EQ(n_Found, n_Id) << CT_WinFile::so_ToUtf8(rso.qcuz_Name);
    EXPECT_EQ(pco->n_GetMemberKinds(n_Id), rso.n_Kinds) << CT_WinFile::so_ToUtf8(rso.qcuz_Name);
  }
  DISPID n_Unknown = 0;
  EXPECT_EQ(pco->hr_GetIDOfName(u"NoSuchMember", &n_Unknown), DISP_E_UNKNOWNNAME);
  CT_Variant o_Result;
  // The id just past the last row must not exist. For the translation unit, with 21 rows, that is
  // id 22, so a member appended to the object but not to the expected rows is noticed here.
  EXPECT_EQ(pco->hr_Invoke(n_Id + 1, G, {}, &o_Result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
  // Id 0 is the COM default member (DISPID_VALUE); these objects have none.
  EXPECT_EQ(pco->hr_Invoke(0, G, {}, &o_Result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}
}  // namespace

using OLEApplication = OLEFixture;

// Walks down the object chain as a client would, each object being obtained from the one before:
// application, translation memory, translation unit, term. The rows pin ids that clients may have
// stored, so new members belong at the end of a table.
TEST_F(OLEApplication, MemberTablesOfTheFourObjects)
{
  CT_Ref o_App(pco_NewApp());
  v_CheckTable(o_App.get(), {{u"PinOnTop", G | P},
                             {u"TranslationMemory", G | P},
                             {u"EnableInteraction", G | P},
                             {u"CopySource", G | P},
                             {u"Quit", M},
                             {u"Clear", M},
                             {u"RegisterClient", M},
                             {u"OpenLastTM", M},
                             {u"Build", G},
                             {u"Version", G},
                             {u"VersionEx", G},
                             {u"VersionStatus", G}});
  CT_Ref o_TM(so_Call(o_App.get(), u"TranslationMemory"));
  // ASSERT ends the test here, since the table check would otherwise dereference a null object.
  // The same holds for the two objects below.
  ASSERT_NE(o_TM.get(), nullptr);
  v_CheckTable(o_TM.get(), {{u"TranslationUnit", G | P},
                            {u"HitCount", G},
                            {u"Filename", G},
                            {u"SourceLanguage", G},
                            {u"TargetLanguage", G},
                            {u"AnalyzeFiles", M},
                            {u"CleanupFiles", M},
                            {u"Close", M},
                            {u"Concordance", M},
                            {u"Open", M},
                            {u"Search", M},
                            {u"TranslateFiles", M},
                            {u"FindSegment", M},
                            {u"SourceDefaultFont", G},
                            {u"TargetDefaultFont", G},
                            {u"ResizeSegment", M},
                            {u"Reorganize", M},
                            {u"Export", M},
                            {u"TrademarkCheckFiles", M},
                            {u"Import", M}});
  CT_Ref o_TU(so_Call(o_TM.get(), u"TranslationUnit"));
  ASSERT_NE(o_TU.get(), nullptr);
  // These positions also back the es_ constants in OLETranslationUnit.cpp: Next is row 13 here and
  // es_Next is 13 there. Reordering the table means changing both.
  v_CheckTable(o_TU.get(), {{u"Term", G | P},
                            {u"Source", G},
                            {u"Target", G},
                            {u"Score", G},
                            {u"CreationUser", G},
                            {u"ChangeUser", G},
                            {u"TermCount", G},
                            {u"ChangeDate", G},
                            {u"CreationDate", G},
                            {u"UsedDate", G},
                            {u"UsageCounter", G},
                            {u"Save", M},
                            {u"Next", M},
                            {u"Previous", M},
                            {u"Placeable", M},
                            {u"RichTarget", G},
                            {u"MachineTranslation", G},
                            {u"ChangedTarget", G},
                            {u"PlaceableCount", G},
                            {u"GetTextFieldValue", M},
                            {u"GetAttributeValue", M}});
  CT_Ref o_Term(so_Call(o_TU.get(), u"Term"));
  ASSERT_NE(o_Term.get(), nullptr);
  v_CheckTable(o_Term.get(), {{u"Source", G}, {u"Target", G}, {u"Found", G}, {u"Next", M}, {u"Previous", M}});
}

TEST_F(OLEApplication, VersionMembers)
{
  CT_Ref o_App(pco_NewApp());
  const st_Answer so_Build = so_Call(o_App.get(), u"Build", {}, G);
  EXPECT_EQ(so_Build.o_Result, CT_Variant::so_I4(78));
  for (const char16_t* qcuz : {u"Version", u"VersionEx"})
  {
    const st_Answer so = so_Call(o_App.get(), qcuz, {}, G);
    EXPECT_EQ(so.o_Result.n_Type(), VT_BSTR);
    EXPECT_EQ(so.o_Text(), "2.2.4.78");
    // Ties the answer to the program's own version string, so the literal above and that string
    // cannot drift apart unnoticed.
    EXPECT_EQ(so.o_Text(), sqccz_GetVersionString());
  }
  EXPECT_EQ(so_Call(o_App.get(), u"VersionStatus", {}, G).o_Result, CT_Variant::so_Bool(true));
}

// Each get makes a new TM object with the client kind of the moment;
// objects made before keep theirs; codes other than the two change nothing.
TEST_F(OLEApplication, RegisterClientSetsTheKindOfLaterTMObjects)
{
  // Kept as the concrete type because the end of the test reads i_GetClientKind from the
  // application itself.
  auto* pco_App = new CT_LV_OLEApplication(false);
  CT_Ref o_App(pco_App);
  // The cast is unchecked, so pass it nothing but references to translation memory objects.
  const auto i_KindOf = [](const CT_Ref& ro) {
    return static_cast<CT_LV_OLETranslationMemory*>(ro.get())->i_GetClientKind();
  };
  CT_Ref o_Before(so_Call(pco_App, u"TranslationMemory"));
  CT_Ref o_Second(so_Call(pco_App, u"TranslationMemory"));
  EXPECT_NE(o_Before.get(), o_Second.get());
  // A count of 2 would mean that the property get kept its creator's reference and the object
  // would outlive its client.
  EXPECT_EQ(o_Before->n_RefCount(), 1u) << "the client holds the only reference";
  // 6 is the kind in force before any RegisterClient call.
  EXPECT_EQ(i_KindOf(o_Before), 6);

  struct st_Case
  {
    int32_t i_Code;
    int i_Kind;
  };
  // The cases run in order and build on each other: 57 sets kind 7, 99 is unknown and leaves 7,
  // 714205 sets 8, 0 leaves 8, and 57 goes back to 7. Each unknown code follows a different kind,
  // which shows that it keeps the present one and does not fall back to a fixed default.
  for (const st_Case& rso : {st_Case{57, 7}, {99, 7}, {714205, 8}, {0, 8}, {57, 7}})
  {
    EXPECT_EQ(so_Call(pco_App, u"RegisterClient", {CT_Variant::so_I4(rso.i_Code)}).o_Raised(), "ok");
    CT_Ref o_TM(so_Call(pco_App, u"TranslationMemory"));
    EXPECT_EQ(i_KindOf(o_TM), rso.i_Kind) << rso.i_Code;
  }
  // The application has changed kind several times by now, yet the first object still has the one
  // it was made with.
  EXPECT_EQ(i_KindOf(o_Before), 6);
  // A put is accepted and changes nothing.
  EXPECT_EQ(so_Put(pco_App, u"TranslationMemory", CT_Variant::so_Dispatch(o_Before.get())).o_Raised(), "ok");
  // Still 7 from the last registration, although the object just put has kind 6: the put does not
  // take over its kind.
  EXPECT_EQ(pco_App->i_GetClientKind(), 7);
}

// The three BOOL properties read and write their settings: before any put
// a get answers the setting, a put stores it and a later get answers it.
TEST_F(OLEApplication, SettingsBehindThePropertiesAndTheTopmostWindow)
{
  CT_Ref o_App(pco_NewApp());
  const struct
  {
    const char16_t* qcuz_Name;
    // A pointer to member lets one loop read and write a different settings field for each
    // property.
    int CT_LV_Settings::*pi_Setting;
  } aso_Properties[] = {
    {u"PinOnTop", &CT_LV_Settings::i_PinOnTop},
    {u"CopySource", &CT_LV_Settings::i_CopySource},
    {u"EnableInteraction", &CT_LV_Settings::i_InteractionEnabled},
  };
  for (const auto& rso : aso_Properties)
  {
    SCOPED_TRACE(CT_WinFile::so_ToUtf8(rso.qcuz_Name));
    for (int i_Setting : {1, 0})
    {
      // Writes the setting behind the property's back, so the get that follows must read the live
      // setting and not a value cached in the object.
      m_po_Settings.get()->*rso.pi_Setting = i_Setting;
      EXPECT_EQ(so_Call(o_App.get(), rso.qcuz_Name, {}, G).o_Result, CT_Variant::so_Bool(i_Setting != 0));
    }
    for (bool b : {true, false})
    {
      EXPECT_EQ(so_Put(o_App.get(), rso.qcuz_Name, CT_Variant::so_Bool(b)).o_Raised(), "ok");
      // The setting has to hold exactly 1 or 0. The automation value for true is -1
      // (VARIANT_TRUE), so storing it unconverted would fail here.
      EXPECT_EQ(m_po_Settings.get()->*rso.pi_Setting, b ? 1 : 0);
      EXPECT_EQ(so_Call(o_App.get(), rso.qcuz_Name, {}, G).o_Result, CT_Variant::so_Bool(b));
    }
  }
  // PinOnTop also pins the main window.
  EXPECT_EQ(so_Put(o_App.get(), u"PinOnTop", CT_Variant::so_Bool(true)).o_Raised(), "ok");
  // Reads the style from the window itself, since the stored setting alone would not show that the
  // window was pinned.
  EXPECT_NE(GetWindowLongPtr(m_h_Main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(so_Put(o_App.get(), u"PinOnTop", CT_Variant::so_Bool(false)).o_Raised(), "ok");
  EXPECT_EQ(GetWindowLongPtr(m_h_Main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// Quit leaves every client disconnected, then asks the main window to
// close; the last release runs the frame's cleanup.
TEST_F(OLEApplication, QuitDisconnectsEveryClientThenClosesTheMainWindow)
{
  // Held as a raw pointer and not in a CT_Ref because the test counts the releases by hand: one
  // reference from the creation and one from the added client.
  CT_AutoObject* pco_App = pco_NewApp();
  pco_App->n_AddRef();  // a second client
  EXPECT_EQ(so_Call(pco_App, u"Quit").o_Raised(), "ok");
  // The object is still alive through its two references, but a call on it is now refused as
  // disconnected.
  EXPECT_EQ(so_Call(pco_App, u"Build", {}, G).hr, RPC_E_DISCONNECTED);
  EXPECT_EQ(n_Closes, 0u) << "posted, not sent";
  // Runs the message loop so that the posted close request is delivered; before this the close
  // count has to be 0.
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(n_Closes, 1u);
  pco_App->n_Release();
  // One client still holds the object, so the cleanup must wait for the second release.
  EXPECT_EQ(n_Cleanups, 0u);
  pco_App->n_Release();
  EXPECT_EQ(n_Cleanups, 1u);
}

// The error routine: code, the error manager's text, help context
// code + 1000000; the error stays, held, and the reporter showed it.
TEST_F(OLEApplication, AnErrorReachesTheClientWithItsCodeTextAndHelpContext)
{
  std::vector<uint32_t> an_Shown;
  struct CT_Listener : CT_Forum
  {
    // A local class cannot use the local variables of the function around it, so the vector
    // reaches it through this pointer, which must be set before the listener is added.
    std::vector<uint32_t>* pan;
    void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList) override { pan->push_back(n_Code); }
  } o_Listener;
  o_Listener.pan = &an_Shown;
  m_po_Error->vv_AddListener(&o_Listener);
  // With no TM open, HitCount has nothing to answer from and raises 50251.
  v_CloseTM();
  CT_Ref o_App(pco_NewApp());
  CT_Ref o_TM(so_Call(o_App.get(), u"TranslationMemory"));
  const st_Answer so = so_Call(o_TM.get(), u"HitCount", {}, G);
  EXPECT_EQ(so.hr, DISP_E_EXCEPTION);
  // The text lists the code, the help context and the message; the help context is 50251 + 1000000
  // = 1050251.
  EXPECT_EQ(so.o_Raised(), "50251 1050251 No translation memory is open");
  // Comparing the whole vector also proves that the error was shown once and that no other
  // notification came.
  EXPECT_EQ(an_Shown, std::vector<uint32_t>{CT_LV_Error::es_ErrorShown});
  EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 50251u);
  // The listener lives on this stack frame, so it has to be removed before the test returns. The
  // checks above use EXPECT, which carries on after a failure, so this line is still reached.
  m_po_Error->vv_RemoveListener(&o_Listener);
}

// The interactive start registers one active object; clients find it and
// share it; the end revokes it.
TEST_F(OLEApplication, TheInteractiveStartRegistersTheActiveObject)
{
  ASSERT_TRUE(b_LV_StartAutomation(false, u"/opt/quelix/quelix"));
  CT_LV_OLEApplication* pco_App = spco_LV_GetAutomationApplication();
  ASSERT_NE(pco_App, nullptr);
  EXPECT_NE(pco_App->n_GetRegistration(), 0u);
  CT_AutoObject* pco_Found = nullptr;
  // A successful lookup hands out a reference of its own, which the release below gives back;
  // without that release the application would stay alive after the end.
  ASSERT_EQ(GetActiveObject(CT_LV_OLEApplication::sco_Clsid, &pco_Found), S_OK);
  EXPECT_EQ(pco_Found, pco_App);
  pco_Found->n_Release();
  CLSID o_Clsid;
  EXPECT_EQ(CLSIDFromProgID(u"Quelix.Application", &o_Clsid), S_OK);
  EXPECT_EQ(o_Clsid, CT_LV_OLEApplication::sco_Clsid);
  std::u16string o_Command;
  EXPECT_EQ(CT_ClassRegistry::shr_GetLocalServer(o_Clsid, &o_Command), S_OK);
  // The registered command is the program path given at the start, followed by the switch
  // /Automation.
  EXPECT_EQ(o_Command, u"/opt/quelix/quelix /Automation");
  v_LV_EndAutomation();
  EXPECT_EQ(spco_LV_GetAutomationApplication(), nullptr);
  EXPECT_EQ(GetActiveObject(CT_LV_OLEApplication::sco_Clsid, &pco_Found), MK_E_UNAVAILABLE);
  // Ending twice must do no harm: the application is already gone at this point.
  v_LV_EndAutomation();
}

// OpenLastTM runs the frame's procedure; Clear the command server's Clear,
// which resets the panes. Neither raises.
TEST_F(OLEApplication, OpenLastTMAndClearReachTheFrameAndTheCommandServer)
{
  CT_Ref o_App(pco_NewApp());
  unsigned n_Opens = 0;
  // The frame record is shared and outlives this test, while the lambda refers to a local counter.
  // The procedure must therefore be reset before the test returns.
  CT_LV_OLEApplication::sro_GetFrame().pf_OpenLastTM = [&n_Opens] { ++n_Opens; };
  EXPECT_EQ(so_Call(o_App.get(), u"OpenLastTM").o_Raised(), "ok");
  EXPECT_EQ(n_Opens, 1u);
  // Setting up the fixture may already have reset the panes, so the check compares with this
  // starting count and not with a fixed number.
  const unsigned n_Resets = m_o_Display.n_PaneResets;
  EXPECT_EQ(so_Call(o_App.get(), u"Clear").o_Raised(), "ok");
  EXPECT_EQ(m_o_Display.n_PaneResets, n_Resets + 1);
  CT_LV_OLEApplication::sro_GetFrame().pf_OpenLastTM = nullptr;
  // With no procedure set, OpenLastTM does nothing and still answers without an error.
  EXPECT_EQ(so_Call(o_App.get(), u"OpenLastTM").o_Raised(), "ok");
}
