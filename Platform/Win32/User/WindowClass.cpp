// Window classes: registration per instance, look-up by name or atom, and
// the class data.
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Basis/Text/CodePage.h"

namespace qlx_win32
{
namespace
{
// A name below 0x10000 is an atom given as a name.
bool b_IsAtom(const void* pv_Name)
{
  // Null counts as an atom here too, so a caller that has ruled out atoms may read the name.
  return reinterpret_cast<uintptr_t>(pv_Name) < 0x10000;
}

char16_t cu_Fold(char16_t u)
{
  // Folds only the 26 ASCII capitals: "EDIT" matches "Edit", but accented letters match only
  // themselves.
  return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u - u'A' + u'a') : u;
}

bool b_SameName(const std::u16string& o_A, const std::u16string& o_B)
{
  // The length test comes first because the loop indexes o_B by o_A's size.
  if (o_A.size() != o_B.size())
    return false;
  for (size_t n = 0; n < o_A.size(); ++n)
    if (cu_Fold(o_A[n]) != cu_Fold(o_B[n]))
      return false;
  return true;
}
}  // namespace

// Walks the classes in table order. A match of the instance itself ends the search at once; a
// global match is only kept, since the instance's own class may still follow and takes precedence.
std::shared_ptr<st_Class> pso_FindClass(const WCHAR* qcuz_Name, HINSTANCE h_Instance)
{
  st_State& o_State = so_State();
  const bool b_Atom = b_IsAtom(qcuz_Name);
  // An atom is a number in a pointer's clothing, so it must not be read as text; the name stays
  // empty and only the atoms are compared. A null name becomes atom 0, which no registered class
  // has.
  const std::u16string o_Name = b_Atom ? std::u16string() : std::u16string(qcuz_Name);
  std::shared_ptr<st_Class> pso_Global;
  for (const std::shared_ptr<st_Class>& pso_Class : o_State.apso_Classes)
  {
    const bool b_Match = b_Atom ? pso_Class->n_Atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(qcuz_Name))
                                : b_SameName(pso_Class->o_Name, o_Name);
    if (!b_Match)
      continue;
    if (pso_Class->h_Instance == h_Instance)
      return pso_Class;
    if ((pso_Class->n_Style & CS_GLOBALCLASS) != 0)
      pso_Global = pso_Class;
  }
  return pso_Global;
}

// Null gives an empty string, so a caller that must tell the two apart has to test before the
// call.
std::u16string o_FromAnsi(const char* qccz_Text)
{
  std::u16string o_Text;
  if (qccz_Text != nullptr)
    CT_CodePage::sb_ToUnicode(0, qccz_Text, SIZE_MAX, o_Text);
  return o_Text;
}
}  // namespace qlx_win32

using namespace qlx_win32;

ATOM RegisterClassExW(const WNDCLASSEXW* pso_Class)
{
  // The order matters: b_IsAtom turns away null and atoms before the first character is read.
  // Negative byte counts must stop here, as n_ExtraWords would turn -8 into a huge unsigned size.
  if (pso_Class == nullptr || pso_Class->lpfnWndProc == nullptr || b_IsAtom(pso_Class->lpszClassName) ||
      pso_Class->lpszClassName[0] == 0 || pso_Class->cbClsExtra < 0 || pso_Class->cbWndExtra < 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  st_State& o_State = so_State();
  // The look-up yields a class of this instance or a global one. A private class of the same name
  // in another instance does not stand in the way.
  const std::shared_ptr<st_Class> pso_Existing = pso_FindClass(pso_Class->lpszClassName, pso_Class->hInstance);
  if (pso_Existing && (pso_Existing->h_Instance == pso_Class->hInstance || (pso_Class->style & CS_GLOBALCLASS) != 0 ||
                       (pso_Existing->n_Style & CS_GLOBALCLASS) != 0))
  {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // The counter is 16 bits wide and starts at 0xC000. Giving out 0xFFFF wraps it to 0, which marks
  // the atoms as used up: 0x4000 registrations in all, as unregistering returns none.
  if (o_State.n_NextAtom == 0)
  {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto pso_New = std::make_shared<st_Class>();
  pso_New->n_Atom = o_State.n_NextAtom++;
  pso_New->o_Name = pso_Class->lpszClassName;
  pso_New->h_Instance = pso_Class->hInstance;
  pso_New->n_Style = pso_Class->style;
  pso_New->pf_Proc = pso_Class->lpfnWndProc;
  pso_New->h_Background = pso_Class->hbrBackground;
  pso_New->h_Cursor = pso_Class->hCursor;
  pso_New->h_Icon = pso_Class->hIcon;
  // Counts slots, not bytes: 10 bytes give (10 + 3) / 4 = 3 slots, at offsets 0, 4 and 8.
  pso_New->n_WindowExtraWords = n_ExtraWords(pso_Class->cbWndExtra);
  pso_New->ai_Extra.assign(n_ExtraWords(pso_Class->cbClsExtra), 0);
  o_State.apso_Classes.push_back(pso_New);
  return pso_New->n_Atom;
}

ATOM RegisterClassExA(const WNDCLASSEXA* pso_Class)
{
  if (pso_Class == nullptr || pso_Class->lpszClassName == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Must outlive the call below, which gets a pointer into it; the class record then takes its own
  // copy of the text.
  const std::u16string o_Name = o_FromAnsi(pso_Class->lpszClassName);
  WNDCLASSEXW so_Wide{
    sizeof(WNDCLASSEXW),  pso_Class->style,  pso_Class->lpfnWndProc, pso_Class->cbClsExtra,    pso_Class->cbWndExtra,
    pso_Class->hInstance, pso_Class->hIcon,  pso_Class->hCursor,     pso_Class->hbrBackground, nullptr,
    o_Name.c_str(),       pso_Class->hIconSm};
  return RegisterClassExW(&so_Wide);
}

ATOM RegisterClassW(const WNDCLASSW* pso_Class)
{
  if (pso_Class == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW so_Ex{sizeof(WNDCLASSEXW),      pso_Class->style,        pso_Class->lpfnWndProc,   pso_Class->cbClsExtra,
                    pso_Class->cbWndExtra,    pso_Class->hInstance,    pso_Class->hIcon,         pso_Class->hCursor,
                    pso_Class->hbrBackground, pso_Class->lpszMenuName, pso_Class->lpszClassName, nullptr};
  return RegisterClassExW(&so_Ex);
}

ATOM RegisterClassA(const WNDCLASSA* pso_Class)
{
  if (pso_Class == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA so_Ex{sizeof(WNDCLASSEXA),      pso_Class->style,        pso_Class->lpfnWndProc,   pso_Class->cbClsExtra,
                    pso_Class->cbWndExtra,    pso_Class->hInstance,    pso_Class->hIcon,         pso_Class->hCursor,
                    pso_Class->hbrBackground, pso_Class->lpszMenuName, pso_Class->lpszClassName, nullptr};
  // Passes through the extended ANSI call, so the class name is converted in one place only.
  return RegisterClassExA(&so_Ex);
}

BOOL UnregisterClassW(const WCHAR* qcuz_Class, HINSTANCE h_Instance)
{
  st_State& o_State = so_State();
  const std::shared_ptr<st_Class> pso_Class = qcuz_Class ? pso_FindClass(qcuz_Class, h_Instance) : nullptr;
  // The look-up may answer a global class of another instance; only the instance that registered
  // it may remove it.
  if (!pso_Class || pso_Class->h_Instance != h_Instance)
  {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (pso_Class->n_Windows > 0)
  {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // Drops the table's reference only; the record lives on while another shared pointer holds it.
  std::erase(o_State.apso_Classes, pso_Class);
  return TRUE;
}

// Extra bytes come back rounded up to whole slots: 10 registered bytes read as 12. The name points
// into the class record, so it is valid only as long as that record.
BOOL GetClassInfoExW(HINSTANCE h_Instance, const WCHAR* qcuz_Class, WNDCLASSEXW* pso_Class)
{
  const std::shared_ptr<st_Class> pso_Found = qcuz_Class ? pso_FindClass(qcuz_Class, h_Instance) : nullptr;
  if (!pso_Found || pso_Class == nullptr)
  {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *pso_Class = WNDCLASSEXW{sizeof(WNDCLASSEXW),
                           pso_Found->n_Style,
                           pso_Found->pf_Proc,
                           static_cast<int>(pso_Found->ai_Extra.size() * 4),
                           static_cast<int>(pso_Found->n_WindowExtraWords * 4),
                           pso_Found->h_Instance,
                           pso_Found->h_Icon,
                           pso_Found->h_Cursor,
                           pso_Found->h_Background,
                           nullptr,
                           pso_Found->o_Name.c_str(),
                           nullptr};
  // The atom serves as TRUE, since a registered class never has atom 0.
  return pso_Found->n_Atom;
}

ULONG_PTR GetClassLongPtrW(HWND h_Window, int i_Index)
{
  st_Window* pso_Window = pso_Find(h_Window);
  // A window without a class answers 0 and leaves the last error as it was; for a bad handle
  // pso_Find has set it.
  if (pso_Window == nullptr || !pso_Window->pso_Class)
    return 0;
  st_Class& o_Class = *pso_Window->pso_Class;
  switch (i_Index)
  {
  case GCLP_HBRBACKGROUND:
    return reinterpret_cast<ULONG_PTR>(o_Class.h_Background);
  case GCLP_HCURSOR:
    return reinterpret_cast<ULONG_PTR>(o_Class.h_Cursor);
  case GCL_STYLE:
    return o_Class.n_Style;
  case GCLP_WNDPROC:
    return reinterpret_cast<ULONG_PTR>(o_Class.pf_Proc);
  case GCL_CBWNDEXTRA:
    return o_Class.n_WindowExtraWords * 4;
  case GCL_CBCLSEXTRA:
    return o_Class.ai_Extra.size() * 4;
  default:
    // Offsets 0, 4, 8 reach successive slots; 6 or an unknown negative index gives null. A slot
    // holding 0 also answers 0, without touching the last error.
    if (LONG_PTR* pi_Word = pi_ExtraWord(o_Class.ai_Extra, i_Index))
      return static_cast<ULONG_PTR>(*pi_Word);
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
}

ULONG_PTR SetClassLongPtrW(HWND h_Window, int i_Index, LONG_PTR i_Value)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || !pso_Window->pso_Class)
    return 0;
  // The record is shared, so a change made through one window shows through every window of the
  // class.
  st_Class& o_Class = *pso_Window->pso_Class;
  ULONG_PTR n_Old = 0;
  switch (i_Index)
  {
  case GCLP_HBRBACKGROUND:
    n_Old = reinterpret_cast<ULONG_PTR>(o_Class.h_Background);
    o_Class.h_Background = reinterpret_cast<HBRUSH>(i_Value);
    return n_Old;
  case GCLP_HCURSOR:
    n_Old = reinterpret_cast<ULONG_PTR>(o_Class.h_Cursor);
    o_Class.h_Cursor = reinterpret_cast<HCURSOR>(i_Value);
    return n_Old;
  case GCL_STYLE:
    n_Old = o_Class.n_Style;
    // pso_FindClass reads the style at each look-up, so changing CS_GLOBALCLASS here changes at
    // once which instances find the class.
    o_Class.n_Style = static_cast<UINT>(i_Value);
    return n_Old;
  case GCLP_WNDPROC:
    n_Old = reinterpret_cast<ULONG_PTR>(o_Class.pf_Proc);
    // Changes the class's procedure alone; each window record has a pf_Proc of its own, which
    // stays as it is.
    o_Class.pf_Proc = reinterpret_cast<WNDPROC>(i_Value);
    return n_Old;
  // The two extra-byte counts can be read but not set: their indexes are negative, so they end in
  // ERROR_INVALID_INDEX.
  default:
    if (LONG_PTR* pi_Word = pi_ExtraWord(o_Class.ai_Extra, i_Index))
    {
      n_Old = static_cast<ULONG_PTR>(*pi_Word);
      *pi_Word = i_Value;
      return n_Old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
}

int GetClassNameW(HWND h_Window, WCHAR* qu_Name, int i_Max)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return 0;
  // A window without a class answers the name Windows gives the desktop's class.
  const std::u16string o_Name = pso_Window->pso_Class ? pso_Window->pso_Class->o_Name : u"#32769";
  return i_CopyText(o_Name, qu_Name, i_Max);
}
