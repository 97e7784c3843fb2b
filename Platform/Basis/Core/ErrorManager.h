// The sticky error: how failures travel through the system.
//
// Each thread has one error record: a code, a message text, the source
// locations the error passed on its way up, and a held flag. An error is
// *pending* while a record exists and is not held. The rules:
//   - v_SetError sets a record only when no error is pending: the first error
//     wins, later ones on the same road are dropped;
//   - every caller on the way tests pso_GetError(), adds its location with
//     v_AddLocation (QLX_ADD_LOCATION) and returns;
//   - the top of the road reports the error and then holds it (v_HoldError:
//     still readable, no longer pending, and a new error may replace it) or
//     clears it (v_ClearError).
// Records never cross threads; each thread sees only its own. The map
// function (one per process) turns codes into message texts for display.
//
// There is one manager, reached through CT_ErrorManager::spco_ErrorManager.
// Every member is safe to call from any thread; v_SetMapFunction is meant for
// start-up, before other threads report errors.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Text/Format.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct st_ErrorLocation
{
  std::string o_File;  // source file as the compiler named it
  unsigned n_Line;
};

struct st_Error
{
  st_Error() = default;
  st_Error(const st_Error&) = delete;  // the arguments point into the record's own texts
  st_Error& operator=(const st_Error&) = delete;

  // The arguments the error was set with; texts are the record's own copies.
  CT_ArgList o_GetArgs() const { return CT_ArgList(ao_Args); }

  uint32_t n_Code = 0;
  std::u16string o_Text;                       // the formatted text given when the error was set
  std::vector<st_ErrorLocation> ao_Locations;  // innermost first
  bool b_Held = false;

  std::vector<st_FormatArg> ao_Args;
  std::deque<std::string> ao_Texts8;  // deques: appending never moves a kept text
  std::deque<std::u16string> ao_Texts16;
};

class QLX_BASIS_API CT_ErrorManager
{
public:
  // Gives the message text of a code from the error's arguments; returns
  // false when the code is not the map's own (the error's text is used).
  using pf_MapFunction = bool (*)(std::u16string& o_Message, uint32_t n_Code, CT_ArgList o_Args);

  static CT_ErrorManager* const spco_ErrorManager;

  // Sets the error unless one is pending or errors are ignored. The text is
  // a format (Format.h) applied to the arguments; the record keeps copies of
  // the arguments for the map function.
  template <class... A>
  void v_SetError(uint32_t n_Code, const char16_t* qcuz_Format, const A&... args)
  {
    v_SetErrorVA(n_Code, qcuz_Format, CT_ArgPack<A...>(args...));
  }
  void v_SetErrorVA(uint32_t n_Code, const char16_t* qcuz_Format, CT_ArgList o_Args);
  // Sets the error with a finished text (no arguments) unless one is pending
  // or errors are ignored.
  void v_SetErrorText(uint32_t n_Code, std::u16string o_Text);
  // Sets the error from errno (code = errno, text = its description) unless
  // one is pending; errno 0 gives code 0 with the text "Unknown error 0".
  void v_SetSystemError();

  // Adds a location to the pending error; nothing when none is pending.
  void v_AddLocation(const char* qccz_File, unsigned n_Line);

  // The pending error, or null.
  const st_Error* pso_GetError() const;
  bool b_IsPending() const { return pso_GetError() != nullptr; }
  // The code of the thread's record, held or not; 0 without a record.
  uint32_t n_GetErrorCode() const;
  // The message of the thread's record: the map function's text for its code
  // when it has one, else the record's own text; empty without a record. The
  // pointer stays valid until the thread's record changes.
  const char16_t* qcuz_GetErrorMessage() const;

  // Makes the error no longer pending; it stays readable. Nothing without a record.
  void v_HoldError();
  bool b_IsHoldError() const;
  // Removes the thread's record.
  void v_ClearError();
  // Takes the thread's record away (null without one), and puts a taken
  // record back as the thread's (replacing any): for a caller that met an
  // error ahead of its turn and must finish earlier work first.
  std::unique_ptr<st_Error> po_TakeError();
  void v_PutError(std::unique_ptr<st_Error> po_Record);

  // While set, every v_SetError* of the calling thread does nothing: a
  // map function sets it while it loads texts so that a failure there cannot
  // replace the error being mapped.
  void v_SetIgnoreError(bool b_Ignore);

  // Installs the map function (null removes it) and returns the previous
  // one. With a thread id (gettid()) the map serves only that thread's
  // messages; 0 serves every thread.
  pf_MapFunction v_SetMapFunction(pf_MapFunction pf_Map, uint64_t n_ThreadId = 0);

  // Writes the thread's record (code, text, locations) to standard error.
  void v_Dump() const;

private:
  CT_ErrorManager() = default;
  // Sets the record from a finished text (po_Text) or from the format.
  void v_SetErrorVA(uint32_t n_Code, const char16_t* qcuz_Format, CT_ArgList o_Args, std::u16string* po_Text);
  static CT_ErrorManager so_Manager;
};

// Adds the current source location to the pending error.
#define QLX_ADD_LOCATION() CT_ErrorManager::spco_ErrorManager->v_AddLocation(__FILE__, __LINE__)

// When an error is pending: adds the location and returns `value` (nothing
// for a void function: QLX_RETURN_IF_ERROR()).
#define QLX_RETURN_IF_ERROR(...)                                                                                       \
  do                                                                                                                   \
  {                                                                                                                    \
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())                                                             \
    {                                                                                                                  \
      QLX_ADD_LOCATION();                                                                                              \
      return __VA_ARGS__;                                                                                              \
    }                                                                                                                  \
  } while (false)
