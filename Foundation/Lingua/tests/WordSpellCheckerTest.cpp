/*
 * Runs CT_WordSpellChecker against an in-process fake of the word processor and checks its
 * results, the sticky error and the exact order of the automation calls it makes. The fixture
 * gives each test its own settings and link folder, and v_Install registers the class with, on
 * request, a factory that creates the fake application. That object and the children it hands out
 * write to one shared log. The checker lives in an inner scope where its destructor's calls
 * matter, so that the log is compared after them.
 */
#include "Foundation/Lingua/SpellChecker/WordSpellChecker.h"

#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using tp_Log = std::vector<std::string>;

std::string s_Narrow(const std::u16string& qcu_Text)
{
  return std::string(qcu_Text.begin(), qcu_Text.end());  // the fake's texts are ASCII
}

// A recording stand-in for the word processor: every object of it (the
// application, its collections and their items) is one class that writes
// "Role.Member(arguments)" to a shared log and answers as the word
// processor would. CheckSpelling knows "colour" as wrong; suggestions for
// any word are "receive" and "relieve".
class CT_FakeWord : public CT_AutoObject
{
public:
  // s_FailOn is a bare member name without a role; o_Make passes it on, so the call fails on
  // whichever object of the tree receives it.
  CT_FakeWord(std::string s_ObjectRole, tp_Log* pv_Log, std::string s_FailOn = "")
    : CT_AutoObject(sao_Members), s_Role(std::move(s_ObjectRole)), pv_Calls(pv_Log), s_Fail(std::move(s_FailOn))
  {
  }

private:
  // Only the application logs its end, which shows that the last reference to it was dropped. The
  // log must therefore outlive the application.
  void vv_OnFinalRelease() override
  {
    if (s_Role == "Application")
      pv_Calls->push_back("Application gone");
    CT_AutoObject::vv_OnFinalRelease();
  }

  // Gives "-" for a missing argument, "Role:Name" for an object, such as "Dictionary:/d/a.dic",
  // and otherwise the value changed to text, so that a Boolean reads "True" or "False".
  static std::string s_Show(const CT_Variant& qco_Value)
  {
    if (qco_Value.b_IsMissing())
      return "-";
    // The cast holds only while every object passed as an argument is one of the fake's own.
    if (qco_Value.n_Type() == VT_DISPATCH)
      return static_cast<CT_FakeWord*>(qco_Value.pco_Dispatch())->s_Role + ":" +
             static_cast<CT_FakeWord*>(qco_Value.pco_Dispatch())->s_Name;
    CT_Variant o_Text;
    return SUCCEEDED(qco_Value.hr_ChangeType(VT_BSTR, &o_Text)) ? s_Narrow(o_Text.qcu_Text()) : "?";
  }

  CT_Variant o_Make(std::string s_ChildRole, std::string s_ChildName = "")
  {
    auto* po_Child = new CT_FakeWord(std::move(s_ChildRole), pv_Calls, s_Fail);
    po_Child->s_Name = std::move(s_ChildName);
    CT_Variant o_Child = CT_Variant::so_Dispatch(po_Child);
    // The variant holds its own reference, so the one from creation is given up here and the child
    // lives as long as its variants.
    po_Child->n_Release();
    return o_Child;
  }

  // Serves every row of sao_Members: it finds the member's name from the call's id, logs the call,
  // then refuses or answers it.
  static HRESULT shr_Any(CT_AutoObject& o, st_AutoCall& o_Call)
  {
    auto& o_Self = static_cast<CT_FakeWord&>(o);
    std::string s_Member = o.qccz_GetMemberName(o_Call.n_Id);
    std::string s_Entry = o_Self.s_Role + "." + s_Member;
    // The value assigned by a property put is the last argument.
    if (o_Call.n_Kind == DISPATCH_PROPERTYPUT)
      s_Entry += "=" + s_Show(o_Call.v_Args.back());
    else if (o_Call.n_Kind == DISPATCH_METHOD)
    {
      s_Entry += "(";
      // Parameters a caller left off arrive as missing, so show as "-".
      for (size_t n = 0; n < o_Call.v_Args.size(); ++n)
        s_Entry += (n > 0 ? "," : "") + s_Show(o_Call.v_Args[n]);
      s_Entry += ")";
    }
    // These reads stay out of the log, so the expected logs do not depend on how often a caller
    // reads them.
    if (s_Member != "Count" && s_Member != "Item" && s_Member != "Name")
      o_Self.pv_Calls->push_back(s_Entry);
    // Comes after the logging, so a refused call still appears in the log.
    if (s_Member == o_Self.s_Fail)
      return o_Call.hr_Raise(5102, u"refused", 0);

    // Add depends on the role: Documents gives a document, the dictionaries give one named after
    // the path, so that a later assignment can show which one it was. Item counts from 1: 1 is
    // "receive", any other index "relieve".
    if (s_Member == "Documents")
      o_Call.o_Result = o_Self.o_Make("Documents");
    else if (s_Member == "Options")
      o_Call.o_Result = o_Self.o_Make("Options");
    else if (s_Member == "CustomDictionaries")
      o_Call.o_Result = o_Self.o_Make("Dictionaries");
    else if (s_Member == "Add")
      o_Call.o_Result = o_Self.s_Role == "Documents" ? o_Self.o_Make("Document")
                                                     : o_Self.o_Make("Dictionary", s_Show(o_Call.v_Args[0]));
    else if (s_Member == "CheckSpelling")
      o_Call.o_Result = CT_Variant::so_Bool(s_Show(o_Call.v_Args[0]) != "colour");
    else if (s_Member == "GetSpellingSuggestions")
      o_Call.o_Result = o_Self.o_Make("Suggestions");
    else if (s_Member == "Count")
      o_Call.o_Result = CT_Variant::so_I4(2);
    else if (s_Member == "Item")
      o_Call.o_Result = o_Self.o_Make("Suggestion", o_Call.v_Args[0].n_I4() == 1 ? "receive" : "relieve");
    else if (s_Member == "Name")
      o_Call.o_Result = CT_Variant::so_Text(std::u16string(o_Self.s_Name.begin(), o_Self.s_Name.end()));
    // Members without a branch above, such as Close, Quit and the option assignments, succeed with
    // o_Result untouched.
    return S_OK;
  }

  static constexpr VARTYPE sn_Any = VT_VARIANT | sn_Optional;
  // Sized for the longest parameter list, that of GetSpellingSuggestions; the other rows use the
  // first few entries.
  static constexpr VARTYPE san_Fourteen[14] = {sn_Any, sn_Any, sn_Any, sn_Any, sn_Any, sn_Any, sn_Any,
                                               sn_Any, sn_Any, sn_Any, sn_Any, sn_Any, sn_Any, sn_Any};
  static constexpr uint16_t sn_Every = DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;
  // The parameter counts show in the log: Add has 2, so a call without arguments reads
  // "Documents.Add(-,-)". A new member needs a row here and, if it returns something, a branch in
  // shr_Any.
  static constexpr st_Member sao_Members[] = {
    {"Documents", sn_Every, {}, VT_VARIANT, shr_Any},
    {"Add", DISPATCH_METHOD, {san_Fourteen, 2}, VT_VARIANT, shr_Any},
    {"Close", DISPATCH_METHOD, {san_Fourteen, 3}, VT_VARIANT, shr_Any},
    {"Quit", DISPATCH_METHOD, {san_Fourteen, 3}, VT_VARIANT, shr_Any},
    {"CheckSpelling", DISPATCH_METHOD, {san_Fourteen, 13}, VT_VARIANT, shr_Any},
    {"GetSpellingSuggestions", DISPATCH_METHOD, {san_Fourteen, 14}, VT_VARIANT, shr_Any},
    {"Count", sn_Every, {}, VT_VARIANT, shr_Any},
    {"Item", DISPATCH_METHOD, {san_Fourteen, 1}, VT_VARIANT, shr_Any},
    {"Name", sn_Every, {}, VT_VARIANT, shr_Any},
    {"CustomDictionaries", sn_Every, {}, VT_VARIANT, shr_Any},
    {"ClearAll", DISPATCH_METHOD, {}, VT_VARIANT, shr_Any},
    {"ActiveCustomDictionary", sn_Every, {}, VT_VARIANT, shr_Any},
    {"Options", sn_Every, {}, VT_VARIANT, shr_Any},
    {"IgnoreUppercase", sn_Every, {}, VT_VARIANT, shr_Any},
    {"IgnoreMixedDigits", sn_Every, {}, VT_VARIANT, shr_Any},
    {"SuggestFromMainDictionaryOnly", sn_Every, {}, VT_VARIANT, shr_Any},
  };

  std::string s_Role;
  std::string s_Name;
  // Borrowed from the test and shared by the whole object tree.
  tp_Log* pv_Calls;
  std::string s_Fail;
};

class WordSpellChecker : public FileTestFolder
{
protected:
  void SetUp() override
  {
    // Must come first: the folder used by the next steps is the base fixture's.
    FileTestFolder::SetUp();
    CT_Registry::sv_SetConfigFolder(m_o_Folder.c_str());
    // The running objects it publishes in the test's own link folder: another
    // run's fake word processor is never found, nor this one by another run.
    m_o_Runtime.emplace(o_Path("run"));
  }
  void TearDown() override
  {
    // The factory captures this fixture and writes to its log, so it must not stay registered
    // beyond the test. n_Factory is still 0 when none was installed.
    if (n_Factory != 0)
      CoRevokeClassObject(n_Factory);
    m_o_Runtime.reset();
    CT_Registry::sv_SetConfigFolder(nullptr);
    FileTestFolder::TearDown();
  }

  // Registers the class; with b_Startable a factory that "starts" it.
  void v_Install(bool b_Startable, std::string s_FailOn = "")
  {
    // A failing ASSERT leaves only v_Install, not the test that called it.
    ASSERT_EQ(CLSIDFromString(u"{000209FF-0000-0000-C000-000000000046}", &o_Clsid), S_OK);
    ASSERT_EQ(
      CT_ClassRegistry::shr_RegisterLocalServer(u"Word.Application", o_Clsid, u"/usr/bin/fake-word", u"/Automation"),
      S_OK);
    if (!b_Startable)
      return;
    // s_FailOn is captured by value because the factory runs after v_Install has returned.
    auto o_Start = [this, s_FailOn](CT_AutoObject** ppco) {
      // Tells a started application from one that was found running.
      v_Log.push_back("start");
      *ppco = new CT_FakeWord("Application", &v_Log, s_FailOn);
      return S_OK;
    };
    ASSERT_EQ(CoRegisterClassObject(o_Clsid, o_Start, &n_Factory), S_OK);
  }

  static void sv_ExpectError(uint32_t n_Code, const char16_t* qcuz_Text)
  {
    const st_Error* pso_Error = CT_ErrorManager::spco_ErrorManager->pso_GetError();
    ASSERT_NE(pso_Error, nullptr);
    EXPECT_EQ(pso_Error->n_Code, n_Code);
    EXPECT_EQ(pso_Error->o_Text, qcuz_Text);
  }

  CLSID o_Clsid;
  uint32_t n_Factory = 0;
  tp_Log v_Log;
  // Optional because it needs the folder's path, which exists only once SetUp runs.
  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
};

TEST_F(WordSpellChecker, StartedWordProcessorIsDrivenInOrderAndQuit)
{
  v_Install(true);
  // CheckSpelling takes 13 parameters: the word and these twelve left off. GetSpellingSuggestions
  // takes one more, hence the extra ",-" below.
  const std::string s_Twelve = ",-,-,-,-,-,-,-,-,-,-,-,-";
  {
    CT_WordSpellChecker o_Checker;
    ASSERT_EQ(o_Checker.b_IsReady(), 1);
    CT_UString o_Wrong(u"colour");
    CT_UString o_Right(u"color");
    EXPECT_EQ(o_Checker.b_CheckWord(&o_Wrong), 0);
    EXPECT_EQ(o_Checker.b_CheckWord(&o_Right), 1);
    CT_SpellChecker::ct_SpellSuggestions o_Suggestions;
    // The count of 2 below proves that old entries are removed before the suggestions are added.
    o_Suggestions.v_Add(u"stale");
    CT_UString o_Word(u"recieve");
    ASSERT_EQ(o_Checker.b_SuggestWord(&o_Word, &o_Suggestions), 1);
    ASSERT_EQ(o_Suggestions.n_GetCount(), 2u);
    EXPECT_EQ(o_Suggestions.qco_Get(0).o_GetText(), u"receive");
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"/d/a.dic")), 1);
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"/d/b.dic")), 1);
    o_Checker.v_SetOptions(0x40001);
  }
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->pso_GetError(), nullptr);
  // The whole log is compared, so one extra, absent or reordered call fails the test. Each change
  // to the dictionaries clears the collection and adds the remaining ones again: without b only a
  // is added, without a nothing is.
  EXPECT_EQ(v_Log, (tp_Log{
                     "start",
                     "Application.Documents",
                     "Documents.Add(-,-)",
                     "Application.CheckSpelling(colour" + s_Twelve + ")",
                     "Application.CheckSpelling(color" + s_Twelve + ")",
                     "Application.GetSpellingSuggestions(recieve" + s_Twelve + ",-)",
                     "Application.CustomDictionaries",
                     "Dictionaries.ClearAll()",
                     "Dictionaries.Add(/d/a.dic,-)",
                     "Dictionaries.ActiveCustomDictionary=Dictionary:/d/a.dic",
                     "Application.CustomDictionaries",
                     "Dictionaries.ClearAll()",
                     "Dictionaries.Add(/d/a.dic,-)",
                     "Dictionaries.ActiveCustomDictionary=Dictionary:/d/a.dic",
                     "Dictionaries.Add(/d/b.dic,-)",
                     "Dictionaries.ActiveCustomDictionary=Dictionary:/d/b.dic",
                     "Application.Options",
                     "Options.IgnoreUppercase=True",
                     "Options.IgnoreMixedDigits=False",
                     "Options.SuggestFromMainDictionaryOnly=True",
                     // Destruction: the dictionaries closed last first, then close and quit.
                     "Application.CustomDictionaries",
                     "Dictionaries.ClearAll()",
                     "Dictionaries.Add(/d/a.dic,-)",
                     "Dictionaries.ActiveCustomDictionary=Dictionary:/d/a.dic",
                     "Application.CustomDictionaries",
                     "Dictionaries.ClearAll()",
                     "Document.Close(False,-,-)",
                     "Application.Quit(False,-,-)",
                     "Application gone",
                   }));
}

TEST_F(WordSpellChecker, RunningWordProcessorIsUsedAndLeftRunning)
{
  // A factory is installed too, so the absence of "start" in the log shows that the running
  // application is preferred.
  v_Install(true);
  auto* po_Running = new CT_FakeWord("Application", &v_Log);
  uint32_t n_Active = 0;
  ASSERT_EQ(RegisterActiveObject(po_Running, o_Clsid, &n_Active), S_OK);
  {
    CT_WordSpellChecker o_Checker;
    EXPECT_EQ(o_Checker.b_IsReady(), 1);
  }
  // Neither Close nor Quit may appear, although the checker has been destroyed.
  EXPECT_EQ(v_Log, (tp_Log{"Application.Documents", "Documents.Add(-,-)"}));
  EXPECT_EQ(po_Running->n_RefCount(), 2u);  // ours and the table's: nothing kept
  // Drops the table's reference, so that the release below is the last one.
  RevokeActiveObject(n_Active);
  po_Running->n_Release();
  EXPECT_EQ(v_Log.back(), "Application gone");
}

TEST_F(WordSpellChecker, WithoutTheWordProcessorItIsNotReady)
{
  // The unregistered case must come first, as the registration made in the second pass stays for
  // the rest of the test.
  for (bool b_Registered : {false, true})
  {
    SCOPED_TRACE(b_Registered ? "registered, cannot start" : "not registered");
    // Removes the error of the first pass, so that the second must set its own.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    if (b_Registered)
      v_Install(false);
    CT_WordSpellChecker o_Checker;
    sv_ExpectError(34300, u"Spell Checker not ready");
    EXPECT_EQ(o_Checker.b_IsReady(), 0);
    CT_UString o_Word(u"word");
    EXPECT_EQ(o_Checker.b_CheckWord(&o_Word), 0);
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"/d/a.dic")), 0);
    EXPECT_TRUE(o_Checker.qcv_GetCustomDictionaries().empty());
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

TEST_F(WordSpellChecker, FailingCallSetsTheStickyErrorWithItsResult)
{
  // Only CheckSpelling fails, so the checker still gets its application and document.
  v_Install(true, "CheckSpelling");
  {
    CT_WordSpellChecker o_Checker;
    CT_UString o_Word(u"color");
    // The same 0 as for a misspelt word, though the fake would accept "color"; only the error
    // tells the two apart.
    EXPECT_EQ(o_Checker.b_CheckWord(&o_Word), 0);
    // The code is DISP_E_EXCEPTION, the result of the raised call, not the 5102 given to hr_Raise.
    sv_ExpectError(0x80020009u, u"COM Error");
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  // A failed call must not keep the checker from letting go of the application.
  EXPECT_EQ(v_Log.back(), "Application gone");
}
}  // namespace
