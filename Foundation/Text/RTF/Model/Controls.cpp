/*
 * Numbers RTF control words, finds them by name or handle, and formats them with their value.
 * Known words sit in a sorted constant table, where the handle is the index plus 1. Other words
 * are heap records numbered after them, the dialect words first, and are found through a hash
 * index. All functions share one dictionary object, which sv_Init builds and the name lookups
 * build on demand. Its longest-name length and its format buffer must change together, since
 * qccz_Format derives the buffer's size from that length.
 */
#include "Foundation/Text/RTF/Model/Controls.h"

#include "Foundation/Text/RTF/Model/Trace.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
using C = CT_RTF_Control;
constexpr auto es_TypeFlag = C::es_TypeFlag;
constexpr auto es_TypeValue = C::es_TypeValue;
constexpr auto es_TypeToggle = C::es_TypeToggle;
constexpr auto es_TypeDestination = C::es_TypeDestination;
constexpr auto es_TypeSymbol = C::es_TypeSymbol;
constexpr auto es_ScopeCharacter = C::es_ScopeCharacter;
constexpr auto es_ScopeParagraph = C::es_ScopeParagraph;
constexpr auto es_ScopeSection = C::es_ScopeSection;
constexpr auto es_ScopeDocument = C::es_ScopeDocument;
constexpr auto es_ScopeHeader = C::es_ScopeHeader;
constexpr auto es_ScopeSingle = C::es_ScopeSingle;
constexpr auto es_ScopeNone = C::es_ScopeNone;
constexpr auto es_ContentText = C::es_ContentText;
constexpr auto es_ContentParagraphs = C::es_ContentParagraphs;
constexpr auto es_ContentClosed = C::es_ContentClosed;
constexpr auto es_ContentContinued = C::es_ContentContinued;
constexpr auto es_ContentData = C::es_ContentData;
constexpr auto es_ContentInline = C::es_ContentInline;
constexpr auto es_ContentNone = C::es_ContentNone;
constexpr auto es_BindingStart = C::es_BindingStart;
constexpr auto es_BindingLink = C::es_BindingLink;
constexpr auto es_BindingNone = C::es_BindingNone;
constexpr auto es_TaskFrame = C::es_TaskFrame;
constexpr auto es_TaskNone = C::es_TaskNone;
constexpr auto es_TaskNoLetter = C::es_TaskNoLetter;

// Known records are never written: only run-time words are reachable
// writable (spco_GetControl), so the table can stay in read-only data.
const C::st_Control saso_KnownContent[] = {
#include "Foundation/Text/RTF/Model/ControlTable.inc"
};
// Handles up to sn_KnownCount index this table and higher ones the run-time words, so a wrong
// count would shift one range into the other.
static_assert(std::size(saso_KnownContent) == C::sn_KnownCount);

// The words of today's writers, registered right after the known words.
const C::st_Control saso_DialectContent[] = {
#include "Foundation/Text/RTF/Model/DialectTable.inc"
};
constexpr unsigned cn_DialectCount = static_cast<unsigned>(std::size(saso_DialectContent));

// A word met at run time: its own name and record.
struct st_RunTimeWord
{
  // Relies on the order of the members: the record points into o_Name and the control at the
  // record, so each must be made after the one it points to.
  explicit st_RunTimeWord(const char* qccz_Name)
    : o_Name(qccz_Name), so_Record{o_Name.c_str(), 0,          C::es_TypeUnknown, es_ScopeNone, es_ContentNone,
                                   es_BindingNone, es_TaskNone},
      o_Control(&so_Record)
  {
  }
  // A word with the properties of a table row.
  explicit st_RunTimeWord(const C::st_Control& so_Row) : st_RunTimeWord(so_Row.qccz_Name)
  {
    // Copying the row also overwrites the name pointer, so the next line points it back at this
    // word's own string. o_Control needs no change, as it still points at so_Record.
    so_Record = so_Row;
    so_Record.qccz_Name = o_Name.c_str();
  }
  // A copy would hold pointers into the object it was copied from.
  st_RunTimeWord(const st_RunTimeWord&) = delete;
  st_RunTimeWord& operator=(const st_RunTimeWord&) = delete;

  const std::string o_Name;
  C::st_Control so_Record;
  CT_RTF_Control o_Control;
};

// The dictionary's state. Run-time words are found through a hash index:
// a fuzz run or a long-running program meets many, and a linear search would
// make reading them quadratic.
struct st_Dictionary
{
  bool b_Ready = false;
  unsigned n_MaxLength = 0;
  std::unique_ptr<char[]> qc_Buffer;  // "\" + name + signed 32-bit value + NUL
  std::vector<CT_RTF_Control> ao_Known;
  // Held by pointer, so that growth of the vector moves neither the names that the index views nor
  // the controls handed out.
  std::vector<std::unique_ptr<st_RunTimeWord>> apso_RunTime;
  // The keys are views of o_Name in the words, so an entry must go before its word does.
  std::unordered_map<std::string_view, unsigned> o_RunTimeIndex;  // name -> handle
};
// Made on first use and never destroyed: the start-up and exit hooks run
// in whatever order the files' statics are made and destroyed.
st_Dictionary& so_Dictionary()
{
  static st_Dictionary& so = *new st_Dictionary;
  return so;
}

constexpr unsigned cn_ValueDigits = 11;  // "-2147483648"

// Sized for the longest name. The old buffer is freed, so text returned earlier by qccz_Format is
// no longer valid.
void v_AllocateBuffer()
{
  so_Dictionary().qc_Buffer.reset(new char[1 + so_Dictionary().n_MaxLength + cn_ValueDigits + 1]);
}

unsigned n_KnownMaxLength()
{
  size_t n = 0;
  for (const C::st_Control& so : saso_KnownContent)
    n = std::max(n, strlen(so.qccz_Name));
  for (const C::st_Control& so : saso_DialectContent)
    n = std::max(n, strlen(so.qccz_Name));
  return static_cast<unsigned>(n);
}

// Adds a word after the last one; the caller checks the handle range.
unsigned h_AddWord(std::unique_ptr<st_RunTimeWord> pso_Word)
{
  // Computed before the word is pushed: with no run-time words yet the result is 1030 + 0 + 1 =
  // 1031.
  const unsigned h_New = C::sn_KnownCount + static_cast<unsigned>(so_Dictionary().apso_RunTime.size()) + 1;
  // emplace keeps an existing entry, so if a name is added twice, lookups go on finding the first
  // handle.
  so_Dictionary().o_RunTimeIndex.emplace(pso_Word->o_Name, h_New);
  so_Dictionary().apso_RunTime.push_back(std::move(pso_Word));
  return h_New;
}

// Drops every word after the pre-registered ones; with b_All those too.
void v_DropRunTimeWords(bool b_All)
{
  const size_t n_Keep = b_All ? 0 : std::min<size_t>(cn_DialectCount, so_Dictionary().apso_RunTime.size());
  // The index entries go first, because erasing needs the names that the resize below destroys.
  for (size_t n = n_Keep; n < so_Dictionary().apso_RunTime.size(); ++n)
    so_Dictionary().o_RunTimeIndex.erase(so_Dictionary().apso_RunTime[n]->o_Name);
  so_Dictionary().apso_RunTime.resize(n_Keep);
}
}  // namespace

void CT_RTF_Control::sv_Init()
{
  if (so_Dictionary().b_Ready)
    return;
  so_Dictionary().ao_Known.clear();
  so_Dictionary().ao_Known.reserve(sn_KnownCount);
  // The record pointer is writable by type only; spco_GetControl never hands
  // a known word out writable.
  for (const st_Control& so : saso_KnownContent)
    so_Dictionary().ao_Known.emplace_back(const_cast<st_Control*>(&so));
  // The dialect words must be the first run-time words, or their handles would not start right
  // after the known ones.
  v_DropRunTimeWords(true);
  for (const st_Control& so : saso_DialectContent)
    h_AddWord(std::make_unique<st_RunTimeWord>(so));
  so_Dictionary().n_MaxLength = n_KnownMaxLength();
  for (const auto& pso : so_Dictionary().apso_RunTime)
    so_Dictionary().n_MaxLength = std::max(so_Dictionary().n_MaxLength, static_cast<unsigned>(pso->o_Name.size()));
  v_AllocateBuffer();
  so_Dictionary().b_Ready = true;
}

void CT_RTF_Control::sv_Exit()
{
  if (!so_Dictionary().b_Ready)
    return;
  so_Dictionary().ao_Known.clear();
  so_Dictionary().qc_Buffer.reset();
  // Cleared before the words whose names it views. Handles of known and dialect words mean the
  // same after a rebuild, since both tables are added in a fixed order.
  so_Dictionary().o_RunTimeIndex.clear();
  so_Dictionary().apso_RunTime.clear();
  so_Dictionary().n_MaxLength = 0;
  so_Dictionary().b_Ready = false;
}

bool CT_RTF_Control::sb_IsReady()
{
  return so_Dictionary().b_Ready;
}

void CT_RTF_Control::sv_ResetRunTimeWords()
{
  // Before the dictionary is built nothing is registered yet.
  v_DropRunTimeWords(!so_Dictionary().b_Ready);
  if (so_Dictionary().b_Ready)
  {
    // Back to the length of the registered names, with a buffer to match.
    so_Dictionary().n_MaxLength = n_KnownMaxLength();
    v_AllocateBuffer();
  }
}

bool CT_RTF_Control::sb_IsScriptFont(unsigned h_Control)
{
  static const unsigned ash_Words[] = {sh_GetKnownControl("af"), sh_GetKnownControl("loch"), sh_GetKnownControl("hich"),
                                       sh_GetKnownControl("dbch")};
  // 0 is ruled out first: a name that the table lacked would put 0 in the list, and "no word"
  // would then match.
  return h_Control != 0 && std::find(std::begin(ash_Words), std::end(ash_Words), h_Control) != std::end(ash_Words);
}

// Binary search, which needs the table sorted by unsigned bytes. It uses only the static table and
// so works before sv_Init. The first probe is index 0 + 1030 / 2 = 515; a greater name goes on
// with 516 to 1029.
unsigned CT_RTF_Control::sh_GetKnownControl(const char* qccz_Name)
{
  int i_Low = 0;
  int i_High = static_cast<int>(sn_KnownCount) - 1;
  while (i_Low <= i_High)
  {
    const int i_Middle = i_Low + (i_High - i_Low + 1) / 2;
    // strcmp compares as unsigned bytes.
    const int i_Order = strcmp(qccz_Name, saso_KnownContent[i_Middle].qccz_Name);
    if (i_Order == 0)
      return static_cast<unsigned>(i_Middle) + 1;
    if (i_Order > 0)
      i_Low = i_Middle + 1;
    else
      i_High = i_Middle - 1;
  }
  return 0;
}

unsigned CT_RTF_Control::sh_GetControl(const char* qccz_Name)
{
  if (!so_Dictionary().b_Ready)
    sv_Init();
  // The known table comes first, so a known word wins over a run-time word of the same name.
  if (const unsigned h = sh_GetKnownControl(qccz_Name))
    return h;
  const auto it = so_Dictionary().o_RunTimeIndex.find(qccz_Name);
  return it == so_Dictionary().o_RunTimeIndex.end() ? 0 : it->second;
}

// The dictionary is built first, so that the new word is numbered after the dialect words.
unsigned CT_RTF_Control::sh_TakeControl(const char* qccz_Name)
{
  if (!so_Dictionary().b_Ready)
    sv_Init();
  const unsigned h_New = sn_KnownCount + static_cast<unsigned>(so_Dictionary().apso_RunTime.size()) + 1;
  // Checked before anything is added, so a refusal leaves the dictionary as it was. The last
  // handle given out is 65535, the 64505th run-time word.
  if (h_New > sn_MaxHandle)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(60001, u"%S", "too many control words");
    QLX_ADD_LOCATION();
    return 0;
  }
  auto pso_Word = std::make_unique<st_RunTimeWord>(qccz_Name);
  // The buffer grows before the word can be reached by a handle, so qccz_Format does not meet a
  // name longer than the buffer allows for.
  if (pso_Word->o_Name.size() > so_Dictionary().n_MaxLength)
  {
    so_Dictionary().n_MaxLength = static_cast<unsigned>(pso_Word->o_Name.size());
    v_AllocateBuffer();
  }
  return h_AddWord(std::move(pso_Word));
}

const CT_RTF_Control* CT_RTF_Control::spcco_GetControl(unsigned h_Control)
{
  if (h_Control == 0)
    return nullptr;
  // Until the dictionary is built ao_Known is empty, and a known handle gives null.
  if (h_Control <= sn_KnownCount)
    return h_Control <= so_Dictionary().ao_Known.size() ? &so_Dictionary().ao_Known[h_Control - 1] : nullptr;
  return spco_GetControl(h_Control);
}

CT_RTF_Control* CT_RTF_Control::spco_GetControl(unsigned h_Control)
{
  // The first test keeps the unsigned subtraction from wrapping. Handle 1031 passes both when a
  // run-time word exists and leads to index 0.
  if (h_Control <= sn_KnownCount || h_Control - sn_KnownCount > so_Dictionary().apso_RunTime.size())
    return nullptr;
  return &so_Dictionary().apso_RunTime[h_Control - sn_KnownCount - 1]->o_Control;
}

unsigned CT_RTF_Control::sn_GetKnownControls()
{
  return static_cast<unsigned>(so_Dictionary().ao_Known.size());
}

// Made of constants, so it is right even before the dictionary is built.
unsigned CT_RTF_Control::sn_GetRegisteredControls()
{
  return sn_KnownCount + cn_DialectCount;
}

unsigned CT_RTF_Control::sn_GetControls()
{
  return sn_GetKnownControls() + static_cast<unsigned>(so_Dictionary().apso_RunTime.size());
}

unsigned CT_RTF_Control::sn_GetMaxLength()
{
  return so_Dictionary().n_MaxLength;
}

// The result lies in the shared buffer and lasts until the next call or until the buffer is
// replaced, so callers use it at once.
const char* CT_RTF_Control::qccz_Format(int i_Value) const
{
  if (!so_Dictionary().b_Ready)
    sv_Init();
  bool b_WithValue = false;
  switch (eo_GetType())
  {
  case es_TypeToggle:
    // Only an "off" that differs from the default is written with its number; a toggle with value
    // 5 comes out as the bare word.
    b_WithValue = i_Value == 0 && i_Value != i_GetDefault();
    break;
  case es_TypeValue:
  case es_TypeDestination:
    b_WithValue = i_Value != i_GetDefault();
    break;
  // Flags, symbols and words of unknown type lose their value: a new run-time word with value 7
  // gives just its name.
  default:
    break;
  }
  // The same sum as in v_AllocateBuffer. For a longest name of 10 it is 1 + 10 + 11 + 1 = 23, the
  // backslash and the closing NUL included.
  const size_t n_Size = 1 + so_Dictionary().n_MaxLength + cn_ValueDigits + 1;
  char* qc = so_Dictionary().qc_Buffer.get();
  if (b_WithValue)
    snprintf(qc, n_Size, "\\%s%d", qccz_GetText(), i_Value);
  else
    snprintf(qc, n_Size, "\\%s", qccz_GetText());
  return qc;
}

void CT_RTF_Control::v_Emit(CT_String* pco_Out, int i_Value) const
{
  pco_Out->vv_Append(CT_CString(qccz_Format(i_Value)));
}

void CT_RTF_Control::v_Print(int i_Value) const
{
  CT_RTF_Out::sv_Output("%s", qccz_Format(i_Value));
}
