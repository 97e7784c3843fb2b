/*
 * Serves spell checking through Microsoft Word, driven by late-bound COM calls. Construction
 * initialises COM, attaches to a running Word or starts one, and adds a document; the engine
 * counts as ready only while it holds both the application and the document. Each operation tests
 * that first, then reaches Word through b_Call, or through pco_Object when the answer is an object
 * the caller must release. Failed calls are recorded in the error manager with the line of the
 * calling step, and the operation answers 0 or stops.
 */
#include "Foundation/Lingua/SpellChecker/WordSpellChecker.h"

#include "Foundation/Lingua/LinguaError.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"

namespace
{
constexpr uint32_t sn_NotReady = 34300;
constexpr HRESULT shr_NoObject = static_cast<HRESULT>(0x80004003u);  // E_POINTER

void v_SetComError(HRESULT hr, unsigned n_Line)
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(static_cast<uint32_t>(hr), u"COM Error");
  CT_ErrorManager::spco_ErrorManager->v_AddLocation("WordSpellChecker", n_Line);
}

// Fills the places of optional parameters, so that Word uses its own defaults for them.
std::vector<CT_Variant> v_Missing(size_t n_Count)
{
  return std::vector<CT_Variant>(n_Count, CT_Variant::so_Missing());
}

// The word followed by n_Optional missing arguments.
std::vector<CT_Variant> v_WordCall(const char16_t* qcu_First, const char16_t* qcu_End, size_t n_Optional)
{
  std::vector<CT_Variant> v_Args = v_Missing(n_Optional + 1);
  v_Args[0] = CT_Variant::so_Text(std::u16string(qcu_First, qcu_End));
  return v_Args;
}

// Takes the pointer by reference and clears it, so a second release of the same member does
// nothing.
void v_Release(CT_AutoObject*& rpco_Object)
{
  if (rpco_Object != nullptr)
    rpco_Object->n_Release();
  rpco_Object = nullptr;
}
}  // namespace

CT_WordSpellChecker::CT_WordSpellChecker()
{
  v_Init();
}

CT_WordSpellChecker::~CT_WordSpellChecker()
{
  // Closed here while this engine still exists; the base cannot.
  v_CloseCustomDictionaries();
  v_Exit();
}

void CT_WordSpellChecker::v_Init()
{
  // CoInitialize also succeeds when the thread was already initialised, and each success needs its
  // own CoUninitialize; a failure must not be balanced. The flag carries that to v_Exit.
  b_Initialised = SUCCEEDED(CoInitialize(nullptr));
  static constexpr std::u16string_view sqcu_ProgID = u"Word.Application";
  CLSID o_Clsid;
  HRESULT hr =
    sqcu_ProgID.front() == u'{' ? CLSIDFromString(sqcu_ProgID, &o_Clsid) : CLSIDFromProgID(sqcu_ProgID, &o_Clsid);
  // A running Word is preferred. b_Started is set only when Word is created here, and v_Exit
  // relies on it to leave a Word that was already running open.
  if (SUCCEEDED(hr) && FAILED(GetActiveObject(o_Clsid, &pco_Application)))
  {
    b_Started = SUCCEEDED(CoCreateInstance(o_Clsid, &pco_Application));
    if (!b_Started)
      pco_Application = nullptr;
  }
  if (pco_Application == nullptr)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(sn_NotReady, CT_LinguaError::sqcuz_GetErrorMessage(sn_NotReady, 0));
    CT_ErrorManager::spco_ErrorManager->v_AddLocation("WordSpellChecker", __LINE__);
    return;
  }
  CT_AutoObject* pco_Documents = pco_Object(pco_Application, u"Documents", DISPATCH_PROPERTYGET, {}, __LINE__);
  if (pco_Documents != nullptr)
  {
    // Only the document is kept; the collection is released at once. When Add fails the document
    // is null and the checker stays not ready.
    pco_Document = pco_Object(pco_Documents, u"Add", DISPATCH_METHOD, v_Missing(2), __LINE__);
    pco_Documents->n_Release();
  }
}

void CT_WordSpellChecker::v_Exit()
{
  if (b_Started && pco_Application != nullptr)
  {
    // The leading false declines saving, so Word does not stop to ask about the document. b_Call
    // takes its arguments by value, so one list serves both Close and Quit.
    std::vector<CT_Variant> v_NoSave = v_Missing(3);
    v_NoSave[0] = CT_Variant::so_Bool(false);
    if (pco_Document != nullptr)
      b_Call(pco_Document, u"Close", DISPATCH_METHOD, v_NoSave, nullptr, __LINE__);
    b_Call(pco_Application, u"Quit", DISPATCH_METHOD, v_NoSave, nullptr, __LINE__);
  }
  // Every reference goes before the library is uninitialised.
  v_Release(pco_Document);
  v_Release(pco_Application);
  if (b_Initialised)
    CoUninitialize();
  b_Initialised = false;
}

int CT_WordSpellChecker::vb_IsReady() const
{
  return pco_Application != nullptr && pco_Document != nullptr ? 1 : 0;
}

// Unlike vb_IsReady, which only answers, this also records an error, so an operation refused for
// lack of Word leaves a trace.
bool CT_WordSpellChecker::b_Ready(unsigned n_Line)
{
  if (vb_IsReady() == 0)
    v_SetComError(shr_NoObject, n_Line);
  return vb_IsReady() != 0;
}

bool CT_WordSpellChecker::b_Call(CT_AutoObject* pco_Target, std::u16string_view qcu_Name, uint16_t n_Kind,
                                 std::vector<CT_Variant> v_Args, CT_Variant* po_Result, unsigned n_Line)
{
  // A null target is turned into E_POINTER instead of being called, so it is reported like any
  // other failed call.
  HRESULT hr =
    pco_Target != nullptr ? hr_CallByName(pco_Target, qcu_Name, n_Kind, std::move(v_Args), po_Result) : shr_NoObject;
  if (FAILED(hr))
    v_SetComError(hr, n_Line);
  return SUCCEEDED(hr);
}

// Calls a member whose answer is an object and returns that object with a reference of its own, or
// null with the error recorded. A call that succeeds but yields no object counts as a failure too.
CT_AutoObject* CT_WordSpellChecker::pco_Object(CT_AutoObject* pco_From, std::u16string_view qcu_Name, uint16_t n_Kind,
                                               std::vector<CT_Variant> v_Args, unsigned n_Line)
{
  CT_Variant o_Answer;
  if (!b_Call(pco_From, qcu_Name, n_Kind, std::move(v_Args), &o_Answer, n_Line))
    return nullptr;
  CT_AutoObject* pco_Answer = o_Answer.pco_Dispatch();
  if (pco_Answer == nullptr)
  {
    v_SetComError(shr_NoObject, n_Line);
    return nullptr;
  }
  // The variant holding the answer ends with this function, so the caller needs a reference that
  // outlives it.
  pco_Answer->n_AddRef();
  return pco_Answer;
}

void CT_WordSpellChecker::vv_DoSetOptions(uint32_t n_Options)
{
  if (!b_Ready(__LINE__))
    return;
  CT_AutoObject* pco_Options = pco_Object(pco_Application, u"Options", DISPATCH_PROPERTYGET, {}, __LINE__);
  if (pco_Options == nullptr)
    return;
  // Each switch is written whether its bit is set or not, and other bits are ignored: options 0x5
  // turn the first two on and the third off. A failure ends the loop, leaving the switches already
  // written as they are.
  static constexpr std::pair<const char16_t*, uint32_t> sao_Switches[] = {
    {u"IgnoreUppercase", 0x1}, {u"IgnoreMixedDigits", 0x4}, {u"SuggestFromMainDictionaryOnly", 0x40000}};
  for (const auto& [qcuz_Name, n_Bit] : sao_Switches)
    if (!b_Call(pco_Options, qcuz_Name, DISPATCH_PROPERTYPUT, {CT_Variant::so_Bool((n_Options & n_Bit) != 0)}, nullptr,
                __LINE__))
      break;
  pco_Options->n_Release();
}

// Replaces Word's whole list of custom dictionaries with the paths the base holds at this moment,
// in the order added. It relies on the base changing its list before it asks the engine.
int CT_WordSpellChecker::b_RebuildCustomDictionaries()
{
  if (!b_Ready(__LINE__))
    return 0;
  CT_AutoObject* pco_Dictionaries =
    pco_Object(pco_Application, u"CustomDictionaries", DISPATCH_PROPERTYGET, {}, __LINE__);
  if (pco_Dictionaries == nullptr)
    return 0;
  bool b_Done = b_Call(pco_Dictionaries, u"ClearAll", DISPATCH_METHOD, {}, nullptr, __LINE__);
  // A failed ClearAll is caught by the test at the top of the loop, so nothing is added. Each
  // added dictionary is made the active one, which leaves the last path active; after a failure
  // the earlier ones stay loaded.
  for (const CT_UString& qco_Path : qcv_GetCustomDictionaries())
  {
    if (!b_Done)
      break;
    CT_Variant o_Added;
    b_Done = b_Call(pco_Dictionaries, u"Add", DISPATCH_METHOD, {CT_Variant::so_Text(std::u16string(qco_Path))},
                    &o_Added, __LINE__) &&
             b_Call(pco_Dictionaries, u"ActiveCustomDictionary", DISPATCH_PROPERTYPUT, {o_Added}, nullptr, __LINE__);
  }
  pco_Dictionaries->n_Release();
  return b_Done ? 1 : 0;
}

// Answers 0 for a misspelled word and also when the check could not be made; a failed call can be
// told apart by the error it records.
int CT_WordSpellChecker::vb_DoCheck(const char16_t* qcu_First, const char16_t* qcu_End)
{
  if (!b_Ready(__LINE__))
    return 0;
  CT_Variant o_Answer;
  if (!b_Call(pco_Application, u"CheckSpelling", DISPATCH_METHOD, v_WordCall(qcu_First, qcu_End, 12), &o_Answer,
              __LINE__))
    return 0;
  CT_Variant o_Bool;
  return SUCCEEDED(o_Answer.hr_ChangeType(VT_BOOL, &o_Bool)) && o_Bool.b_Bool() ? 1 : 0;
}

int CT_WordSpellChecker::vb_DoSuggest(const char16_t* qcu_First, const char16_t* qcu_End,
                                      ct_SpellSuggestions* pco_Suggestions)
{
  if (!b_Ready(__LINE__))
    return 0;
  CT_AutoObject* pco_List = pco_Object(pco_Application, u"GetSpellingSuggestions", DISPATCH_METHOD,
                                       v_WordCall(qcu_First, qcu_End, 13), __LINE__);
  if (pco_List == nullptr)
    return 0;
  CT_Variant o_Count;
  CT_Variant o_Number;
  int b_Delivered = 0;
  // The count arrives in whatever type Word chose, so it is converted before use. A count of 0
  // answers 0 and leaves the caller's list untouched.
  if (b_Call(pco_List, u"Count", DISPATCH_PROPERTYGET, {}, &o_Count, __LINE__) &&
      SUCCEEDED(o_Count.hr_ChangeType(VT_I4, &o_Number)) && o_Number.n_I4() > 0)
  {
    // Collected first, so a failure half-way leaves the caller's list alone.
    std::vector<std::u16string> v_Words;
    // Automation collections count from 1, so the last index equals the count.
    for (int32_t i = 1; i <= o_Number.n_I4(); ++i)
    {
      CT_AutoObject* pco_Item = pco_Object(pco_List, u"Item", DISPATCH_METHOD, {CT_Variant::so_I4(i)}, __LINE__);
      CT_Variant o_Name;
      bool b_Named = pco_Item != nullptr && b_Call(pco_Item, u"Name", DISPATCH_PROPERTYGET, {}, &o_Name, __LINE__);
      // The item is needed only for its name, so it is released in every round, before the break
      // below can be reached.
      if (pco_Item != nullptr)
        pco_Item->n_Release();
      CT_Variant o_Text;
      if (!b_Named || FAILED(o_Name.hr_ChangeType(VT_BSTR, &o_Text)))
        break;
      v_Words.push_back(o_Text.qcu_Text());
    }
    // A break above leaves fewer words than announced: with a count of 5 and a failure at the
    // third item, 2 is not 5 and nothing is delivered.
    if (v_Words.size() == static_cast<size_t>(o_Number.n_I4()))
    {
      // Suggestions from an earlier word are replaced, not added to.
      pco_Suggestions->v_RemoveAll();
      for (const std::u16string& qcu_Word : v_Words)
        pco_Suggestions->v_Add(qcu_Word);
      b_Delivered = 1;
    }
  }
  pco_List->n_Release();
  return b_Delivered;
}
