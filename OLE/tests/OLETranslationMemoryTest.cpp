// The automation TM object against the fixture TM: Open with its optional
// arguments, the members on a closed TM, lookups of plain text (escaped,
// so the segment looked up is the one given), the segment services by
// client kind, the members that are not implemented, and the refusal while
// a batch tool runs.
#include "OLETestSupport.h"

#include "GUI/Shell/LumivarMatch.h"

namespace
{
constexpr uint16_t G = DISPATCH_PROPERTYGET;
}  // namespace

class OLETranslationMemory : public OLEFixture
{
protected:
  void SetUp() override
  {
    OLEFixture::SetUp();
    m_pco_App = new CT_LV_OLEApplication(false);
  }
  void TearDown() override
  {
    m_pco_App->n_Release();
    OLEFixture::TearDown();
  }
  // A new TM object after RegisterClient with the code (0: none).
  CT_AutoObject* pco_NewTM(int32_t i_Code = 0)
  {
    if (i_Code != 0)
      so_Call(m_pco_App, u"RegisterClient", {CT_Variant::so_I4(i_Code)});
    const st_Answer so = so_Call(m_pco_App, u"TranslationMemory");
    CT_AutoObject* pco = so.o_Result.pco_Dispatch();
    pco->n_AddRef();
    return pco;
  }
  st_Answer so_Score(CT_AutoObject* pco_TM, const char16_t* qcuz_Member)
  {
    CT_Ref o_TU(so_Call(pco_TM, u"TranslationUnit"));
    return so_Call(o_TU.get(), qcuz_Member, {}, G);
  }

  CT_LV_OLEApplication* m_pco_App = nullptr;
};

TEST_F(OLETranslationMemory, OpenTakesTextOrNothingForItsOptionalArguments)
{
  v_CloseTM();
  CT_Ref o_TM(pco_NewTM());
  const CT_Variant o_TMPath = so_Text(o_Path("tm"));
  // A number as password: refused before anything is opened.
  EXPECT_EQ(so_Call(o_TM.get(), u"Open", {o_TMPath, so_Text("maria"), CT_Variant::so_I4(1234)}).o_Raised(),
            "50250 1050250 Invalid OLE parameter");
  EXPECT_EQ(
    so_Call(o_TM.get(), u"Open", {o_TMPath, so_Text("maria"), CT_Variant::so_Missing(), CT_Variant::so_Bool(true)})
      .o_Raised(),
    "50250 1050250 Invalid OLE parameter");
  EXPECT_TRUE(ao_Opened.empty());
  EXPECT_EQ(so_Call(o_TM.get(), u"Filename", {}, G).o_Text(), "");

  // Left out (or missing): opened without one; the user id upper-cased.
  EXPECT_EQ(so_Call(o_TM.get(), u"Open", {o_TMPath, so_Text("maria")}).o_Raised(), "ok");
  EXPECT_EQ(so_Call(o_TM.get(), u"Open", {o_TMPath, so_Text("Jo"), CT_Variant::so_Missing(), CT_Variant::so_Missing()})
              .o_Raised(),
            "ok");
  EXPECT_EQ(so_Call(o_TM.get(), u"Open", {o_TMPath, so_Text("jo"), so_Text("secret")}).o_Raised(), "ok");
  EXPECT_EQ(ao_Opened, (std::vector<std::string>{o_Path("tm") + " as MARIA", o_Path("tm") + " as JO",
                                                 o_Path("tm") + " as JO with a password"}));
  EXPECT_EQ(so_Call(o_TM.get(), u"Filename", {}, G).o_Text(), o_Path("tm"));
  EXPECT_EQ(so_Call(o_TM.get(), u"SourceLanguage", {}, G).o_Result, CT_Variant::so_I4(0x0409));
  EXPECT_EQ(so_Call(o_TM.get(), u"TargetLanguage", {}, G).o_Result, CT_Variant::so_I4(0x0407));
  const CT_UString o_Font(u"Liberation Serif");
  pco_TM()->v_SetSourceFont(&o_Font);
  EXPECT_EQ(so_Call(o_TM.get(), u"SourceDefaultFont", {}, G).o_Text(), "Liberation Serif");

  // A failed open reaches the client with the opener's error.
  EXPECT_EQ(so_Call(o_TM.get(), u"Open", {so_Text(o_Path("missing")), so_Text("jo")}).o_Exception.n_HelpContext,
            static_cast<uint32_t>(
              so_Call(o_TM.get(), u"Open", {so_Text(o_Path("missing")), so_Text("jo")}).o_Exception.i_Code) +
              1000000u);
}

// The main window's open reports a failure to the person at the window
// and holds the error, or answers false after a cancelled question; the
// client is told either way. An error held from an earlier call does not
// make a good open fail.
TEST_F(OLETranslationMemory, AnOpenTheFrameReportedAsFailedRaises)
{
  v_CloseTM();
  CT_Ref o_TM(pco_NewTM());
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  st_LV_OLEFrame& rso_Frame = CT_LV_OLEApplication::sro_GetFrame();
  const struct
  {
    const char* qccz_Case;
    std::function<bool(const CT_String*, const CT_String*, const CT_String*)> pf_Open;
    std::string o_Raised;
  } aso_Cases[] = {
    {"shown and held",
     [&ro_Errors](const CT_String*, const CT_String*, const CT_String*) {
       const char16_t* qcuz_Path = u"/x/missing.tmq";
       ro_Errors.v_SetError(2, u"The system cannot find the file specified. (%s)", qcuz_Path);
       ro_Errors.v_HoldError();
       return false;
     },
     "2 1000002 The system cannot find the file specified. (/x/missing.tmq)"},
    {"cancelled", [](const CT_String*, const CT_String*, const CT_String*) { return false; },
     "50251 1050251 The translation memory /x/missing.tmq was not opened."},
  };
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Case);
    rso_Frame.pf_OpenTM = rso.pf_Open;
    EXPECT_EQ(so_Call(o_TM.get(), u"Open", {so_Text("/x/missing.tmq"), so_Text("jo")}).o_Raised(), rso.o_Raised);
    EXPECT_TRUE(ro_Errors.b_IsHoldError());
  }
  rso_Frame.pf_OpenTM = [this](const CT_String* pcco_Path, const CT_String* pcco_Password, const CT_String*) {
    return b_OpenTM(CT_WinFile::so_ToUtf8(CT_WinFile::so_GetText(*pcco_Path)), pcco_Password);
  };
  EXPECT_EQ(so_Call(o_TM.get(), u"Open", {so_Text(o_Path("tm")), so_Text("jo")}).o_Raised(), "ok");
  EXPECT_EQ(so_Call(o_TM.get(), u"HitCount", {}, G).o_Raised(), "ok");
}

TEST_F(OLETranslationMemory, WithoutAnOpenTMMembersRaise50251OrAnswerEmpty)
{
  CT_Ref o_TM(pco_NewTM(57));
  for (bool b_MainTM : {true, false})
  {
    SCOPED_TRACE(b_MainTM ? "a closed main TM" : "no main TM");
    v_CloseTM();
    if (b_MainTM)
    {
      const CT_WinFile o_Name(o_Path("tm").c_str());
      const CT_UString o_User(u"anna");
      m_o_Set.v_SetMainTM(new CT_TranslationMemory(&o_Name, &o_User));
    }
    struct st_Case
    {
      const char16_t* qcuz_Member;
      std::vector<CT_Variant> ao_Args;
    };
    const st_Case aso_Raising[] = {
      {u"HitCount", {}},
      {u"Search", {so_Text("abc")}},
      {u"Close", {}},
      {u"Concordance", {so_Text("printer")}},
      {u"AnalyzeFiles", {so_Text(o_Path("job.ini"))}},
      {u"CleanupFiles", {so_Text(o_Path("job.ini"))}},
      {u"TranslateFiles", {so_Text(o_Path("job.ini"))}},
      {u"TrademarkCheckFiles", {so_Text(o_Path("job.ini"))}},
      {u"ResizeSegment", {so_Text("One. Two."), CT_Variant::so_I4(0), CT_Variant::so_I4(1)}},
    };
    for (const st_Case& rso : aso_Raising)
      EXPECT_EQ(so_Call(o_TM.get(), rso.qcuz_Member, rso.ao_Args).o_Raised(),
                "50251 1050251 No translation memory is open")
        << CT_WinFile::so_ToUtf8(rso.qcuz_Member);
    EXPECT_EQ(so_Call(o_TM.get(), u"SourceLanguage", {}, G).o_Result, CT_Variant::so_I4(0));
    EXPECT_EQ(so_Call(o_TM.get(), u"TargetLanguage", {}, G).o_Result, CT_Variant::so_I4(0));
    EXPECT_EQ(so_Call(o_TM.get(), u"SourceDefaultFont", {}, G).o_Text(), "");
    EXPECT_EQ(so_Call(o_TM.get(), u"TargetDefaultFont", {}, G).o_Text(), "");
    EXPECT_EQ(so_Call(o_TM.get(), u"Filename", {}, G).o_Text(), b_MainTM ? o_Path("tm") : "");
  }
}

TEST_F(OLETranslationMemory, ReorganizeExportAndImportAreNotImplemented)
{
  CT_Ref o_TM(pco_NewTM());
  for (bool b_Open : {true, false})
  {
    if (!b_Open)
      v_CloseTM();
    EXPECT_EQ(so_Call(o_TM.get(), u"Reorganize").o_Raised(), "50004 1050004 Not yet implemented");
    EXPECT_EQ(so_Call(o_TM.get(), u"Export", {so_Text("x.tmx")}).o_Raised(), "50004 1050004 Not yet implemented");
    EXPECT_EQ(so_Call(o_TM.get(), u"Import", {so_Text("x.tmx")}).o_Raised(), "50004 1050004 Not yet implemented");
  }
}

// Search takes plain text: braces and backslashes are text, so what is
// saved under a text is found again under the same text (Source answers
// the stored form). A text that starts as an RTF document is RTF.
TEST_F(OLETranslationMemory, SearchLooksUpThePlainTextGiven)
{
  CT_Ref o_TM(pco_NewTM());
  EXPECT_EQ(so_Call(o_TM.get(), u"Search", {so_Text("The printer is out of paper.")}).o_Raised(), "ok");
  EXPECT_GE(so_Call(o_TM.get(), u"HitCount", {}, G).o_Result.n_I4(), 1);
  EXPECT_EQ(so_Score(o_TM.get(), u"Score").o_Result, CT_Variant::so_I4(100));
  EXPECT_EQ(so_Score(o_TM.get(), u"Source").o_Text(), "The printer is out of paper.");
  EXPECT_EQ(pco_Server()->i_GetClient(), 6) << "the lookup runs for the automation client";

  EXPECT_EQ(so_Call(o_TM.get(), u"Search", {so_Text("abc")}).o_Raised(), "ok");
  EXPECT_EQ(so_Call(o_TM.get(), u"HitCount", {}, G).o_Result, CT_Variant::so_I4(0));

  struct st_Case
  {
    const char* qccz_Text;
    const char* qccz_Stored;
  };
  for (const st_Case& rso : {st_Case{"a {b} c", "a \\{b\\} c"},
                             {"Copy C:\\temp\\new to D:", "Copy C:\\\\temp\\\\new to D:"},
                             {"{\\rtf1 is a header", "is a header"}})
  {
    const char* qccz = rso.qccz_Text;
    SCOPED_TRACE(qccz);
    EXPECT_EQ(so_Call(o_TM.get(), u"Search", {so_Text(qccz)}).o_Raised(), "ok");
    EXPECT_EQ(so_Call(o_TM.get(), u"HitCount", {}, G).o_Result, CT_Variant::so_I4(0));
    CT_Ref o_TU(so_Call(o_TM.get(), u"TranslationUnit"));
    EXPECT_EQ(so_Call(o_TU.get(), u"Save", {so_Text("Ziel")}).o_Raised(), "ok");
    EXPECT_EQ(so_Call(o_TM.get(), u"Search", {so_Text(qccz)}).o_Raised(), "ok");
    EXPECT_EQ(so_Score(o_TM.get(), u"Score").o_Result, CT_Variant::so_I4(100));
    EXPECT_EQ(so_Score(o_TM.get(), u"Source").o_Text(), rso.qccz_Stored);
  }
}

// Only the maker's own clients (kinds 7 and 8) get the segment services;
// others get FALSE or 0 at once, their arguments untouched.
TEST_F(OLETranslationMemory, SegmentServicesByClientKind)
{
  const std::string o_Text = "First one here. Second one there.";
  struct st_Case
  {
    int32_t i_Code;
    bool b_Served;
    int i_BlankAfterTag;
  };
  for (const st_Case& rso : {st_Case{0, false, 1}, {57, true, 0}, {714205, true, 1}})
  {
    SCOPED_TRACE(rso.i_Code);
    m_po_Settings->i_InsertBlankAfterTag = 1;
    CT_Ref o_TM(pco_NewTM(rso.i_Code));
    CT_Variant o_Start = CT_Variant::so_I4(-5), o_End = CT_Variant::so_I4(-6);
    const st_Answer so =
      so_Call(o_TM.get(), u"FindSegment",
              {so_Text(o_Text), CT_Variant::so_I4(20), CT_Variant::so_ByRef(&o_Start), CT_Variant::so_ByRef(&o_End)});
    EXPECT_EQ(so.o_Raised(), "ok");
    EXPECT_EQ(so.o_Result, CT_Variant::so_Bool(rso.b_Served));
    EXPECT_EQ(o_Start.n_I4(), rso.b_Served ? 16 : -5);
    EXPECT_EQ(o_End.n_I4(), rso.b_Served ? 33 : -6);
    EXPECT_EQ(m_po_Settings->i_InsertBlankAfterTag, rso.i_BlankAfterTag);
    const st_Answer so_Resize =
      so_Call(o_TM.get(), u"ResizeSegment", {so_Text(o_Text), CT_Variant::so_I4(3), CT_Variant::so_I4(1)});
    EXPECT_EQ(so_Resize.o_Raised(), "ok");
    EXPECT_EQ(so_Resize.o_Result, CT_Variant::so_I4(rso.b_Served ? 15 : 0));
    const st_Answer so_Same =
      so_Call(o_TM.get(), u"ResizeSegment", {so_Text(o_Text), CT_Variant::so_I4(3), CT_Variant::so_I4(0)});
    EXPECT_EQ(so_Same.o_Result, CT_Variant::so_I4(rso.b_Served ? 3 : 0));
  }
}

// While a batch tool holds the link busy, nothing may open, close or change
// the TM it reads.
TEST_F(OLETranslationMemory, MembersThatChangeTheTMSetRefuseWhileABatchToolRuns)
{
  CT_Ref o_TM(pco_NewTM());
  EXPECT_EQ(so_Call(o_TM.get(), u"Search", {so_Text("The printer is out of paper.")}).o_Raised(), "ok");
  CT_Ref o_TU(so_Call(o_TM.get(), u"TranslationUnit"));
  {
    CT_LV_BusyHold o_Hold(m_po_DDE->pco_GetBusyFlag());
    const std::string o_Busy = "6043 1006043 Previous request not yet finished.";
    EXPECT_EQ(so_Call(o_TM.get(), u"Open", {so_Text(o_Path("tm")), so_Text("jo")}).o_Raised(), o_Busy);
    EXPECT_EQ(so_Call(o_TM.get(), u"Close").o_Raised(), o_Busy);
    EXPECT_EQ(so_Call(o_TM.get(), u"Search", {so_Text("abc")}).o_Raised(), o_Busy);
    EXPECT_EQ(so_Call(o_TM.get(), u"AnalyzeFiles", {so_Text(o_Path("job.ini"))}).o_Raised(), o_Busy);
    EXPECT_EQ(so_Call(o_TU.get(), u"Save", {so_Text("Ziel")}).o_Raised(), o_Busy);
    // Reading goes on.
    EXPECT_EQ(so_Call(o_TM.get(), u"HitCount", {}, G).o_Raised(), "ok");
    EXPECT_TRUE(ao_Opened.empty());
    EXPECT_NE(pco_TM(), nullptr);
  }
  EXPECT_EQ(so_Call(o_TM.get(), u"Close").o_Raised(), "ok");
  EXPECT_EQ(pco_TM(), nullptr);
}

// A concordance search shows its hits (or says there are none) and raises
// nothing of its own.
TEST_F(OLETranslationMemory, ConcordanceSearchesTheMainTM)
{
  CT_Ref o_TM(pco_NewTM());
  EXPECT_EQ(so_Call(o_TM.get(), u"Concordance", {so_Text("printer")}).o_Raised(), "ok");
  EXPECT_EQ(so_Call(o_TM.get(), u"Concordance", {so_Text("xylophone")}).o_Raised(), "ok");
  EXPECT_EQ(sn_OLEPendingError(), 0u);
}
