#include "Platform/Basis/Core/ErrorManager.h"

#include <cerrno>
#include <mutex>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// Reporting never throws: when memory runs out while a record is made (its
// text, its copies of the arguments), the error set is the out-of-memory
// error (8) without a text, in a record each thread keeps in reserve; a
// location that finds no memory is left out.
namespace
{
constexpr uint32_t sn_OutOfMemory = 8;

// The record of the calling thread; empty without an error.
thread_local std::unique_ptr<st_Error> to_Record;
// The record an error takes when no memory is left to make one, made after
// the thread's first record (and again after it was taken).
thread_local std::unique_ptr<st_Error> to_Reserve;
// The mapped message of the record, kept so qcuz_GetErrorMessage can hand out a pointer.
thread_local std::u16string to_Message;
thread_local bool tb_Ignore = false;

// The map function and the thread it serves, set together under the mutex.
std::mutex so_MapMutex;
CT_ErrorManager::pf_MapFunction spf_Map = nullptr;
uint64_t sn_MapThread = 0;

uint64_t n_CurrentThreadId()
{
  return static_cast<uint64_t>(gettid());
}

// Copies the arguments into the record, texts included, so they outlive the call.
void v_KeepArgs(st_Error& o_Record, CT_ArgList o_Args)
{
  for (st_FormatArg o_Arg : o_Args.ao_Get())
  {
    if (o_Arg.eo_Kind == st_FormatArg::et_Text8 && o_Arg.qccz_Text != nullptr)
      o_Arg.qccz_Text = o_Record.ao_Texts8.emplace_back(o_Arg.qccz_Text).c_str();
    else if (o_Arg.eo_Kind == st_FormatArg::et_Text16 && o_Arg.qcuz_Text != nullptr)
      o_Arg.qcuz_Text = o_Record.ao_Texts16.emplace_back(o_Arg.qcuz_Text).c_str();
    o_Record.ao_Args.push_back(o_Arg);
  }
}

std::u16string s_Widen(const char* qccz_Ascii)
{
  std::u16string o_Text;
  for (const char* p = qccz_Ascii; *p != '\0'; ++p)
    o_Text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return o_Text;
}
}  // namespace

CT_ErrorManager CT_ErrorManager::so_Manager;
CT_ErrorManager* const CT_ErrorManager::spco_ErrorManager = &CT_ErrorManager::so_Manager;

void CT_ErrorManager::v_SetErrorText(uint32_t n_Code, std::u16string o_Text)
{
  v_SetErrorVA(n_Code, nullptr, CT_ArgList(), &o_Text);
}

void CT_ErrorManager::v_SetErrorVA(uint32_t n_Code, const char16_t* qcuz_Format, CT_ArgList o_Args)
{
  v_SetErrorVA(n_Code, qcuz_Format, o_Args, nullptr);
}

void CT_ErrorManager::v_SetErrorVA(uint32_t n_Code, const char16_t* qcuz_Format, CT_ArgList o_Args,
                                   std::u16string* po_Text)
{
  if (b_IsPending() || tb_Ignore)
    return;
  // The new record is complete before the old one goes: its text and
  // arguments may point into the held record being replaced.
  std::unique_ptr<st_Error> po_Record;
  try
  {
    po_Record = std::make_unique<st_Error>();
    po_Record->n_Code = n_Code;
    if (po_Text != nullptr)
      po_Record->o_Text = std::move(*po_Text);
    else
      v_FormatArgs(po_Record->o_Text, qcuz_Format != nullptr ? qcuz_Format : u"", o_Args.ao_Get());
    v_KeepArgs(*po_Record, o_Args);
  }
  catch (const std::bad_alloc&)
  {
    // The failure is told as what it has become: no memory. Emptying the
    // record's parts frees them and allocates nothing.
    if (!po_Record)
      po_Record = std::move(to_Reserve);
    if (!po_Record)
      return;
    po_Record->n_Code = sn_OutOfMemory;
    std::u16string().swap(po_Record->o_Text);
    po_Record->ao_Locations.clear();
    po_Record->ao_Args.clear();
    po_Record->ao_Texts8.clear();
    po_Record->ao_Texts16.clear();
  }
  to_Record = std::move(po_Record);
  if (!to_Reserve)
    try
    {
      to_Reserve = std::make_unique<st_Error>();
    }
    catch (const std::bad_alloc&)
    {
      // Made with a later error.
    }
}

std::unique_ptr<st_Error> CT_ErrorManager::po_TakeError()
{
  return std::move(to_Record);
}

void CT_ErrorManager::v_PutError(std::unique_ptr<st_Error> po_Record)
{
  to_Record = std::move(po_Record);
}

void CT_ErrorManager::v_SetIgnoreError(bool b_Ignore)
{
  tb_Ignore = b_Ignore;
}

void CT_ErrorManager::v_SetSystemError()
{
  const int i_Errno = errno;
  if (b_IsPending())
    return;
  // strerror texts of glibc are ASCII in the C locale the library runs in.
  char acz_Text[256];
  const char* qccz_Text = strerror_r(i_Errno, acz_Text, sizeof acz_Text);
  v_SetErrorText(static_cast<uint32_t>(i_Errno), s_Widen(qccz_Text));
}

void CT_ErrorManager::v_AddLocation(const char* qccz_File, unsigned n_Line)
{
  if (!b_IsPending())
    return;
  try
  {
    to_Record->ao_Locations.push_back({qccz_File != nullptr ? qccz_File : "", n_Line});
  }
  catch (const std::bad_alloc&)
  {
    // Locations only help to read a report: the error travels on without it.
  }
}

const st_Error* CT_ErrorManager::pso_GetError() const
{
  return to_Record && !to_Record->b_Held ? to_Record.get() : nullptr;
}

uint32_t CT_ErrorManager::n_GetErrorCode() const
{
  return to_Record ? to_Record->n_Code : 0;
}

const char16_t* CT_ErrorManager::qcuz_GetErrorMessage() const
{
  to_Message.clear();
  if (!to_Record)
    return to_Message.c_str();
  pf_MapFunction pf_Map = nullptr;
  {
    std::lock_guard o_Lock(so_MapMutex);
    if (sn_MapThread == 0 || sn_MapThread == n_CurrentThreadId())
      pf_Map = spf_Map;
  }
  if (pf_Map == nullptr || !pf_Map(to_Message, to_Record->n_Code, to_Record->o_GetArgs()))
    to_Message = to_Record->o_Text;
  return to_Message.c_str();
}

void CT_ErrorManager::v_HoldError()
{
  if (to_Record)
    to_Record->b_Held = true;
}

bool CT_ErrorManager::b_IsHoldError() const
{
  return to_Record && to_Record->b_Held;
}

void CT_ErrorManager::v_ClearError()
{
  to_Record.reset();
}

CT_ErrorManager::pf_MapFunction CT_ErrorManager::v_SetMapFunction(pf_MapFunction pf_Map, uint64_t n_ThreadId)
{
  std::lock_guard o_Lock(so_MapMutex);
  const pf_MapFunction pf_Previous = spf_Map;
  spf_Map = pf_Map;
  sn_MapThread = n_ThreadId;
  return pf_Previous;
}

void CT_ErrorManager::v_Dump() const
{
  if (!to_Record)
  {
    std::fprintf(stderr, "no error\n");
    return;
  }
  std::string o_Text;
  for (char16_t c : to_Record->o_Text)
    o_Text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  std::fprintf(stderr, "error %u%s: %s\n", to_Record->n_Code, to_Record->b_Held ? " (held)" : "", o_Text.c_str());
  for (const st_ErrorLocation& o_Location : to_Record->ao_Locations)
    std::fprintf(stderr, "  at %s:%u\n", o_Location.o_File.c_str(), o_Location.n_Line);
}
