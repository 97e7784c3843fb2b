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

#include "Platform/Basis/Export.h"
#include "Platform/Basis/Format.h"

#include <cstdint>
#include <string>
#include <vector>

struct st_ErrorLocation
{
  std::string o_File;  // source file as the compiler named it
  unsigned n_Line;
};

struct st_Error
{
  uint32_t n_Code = 0;
  std::u16string o_Text;                   // the text given when the error was set
  std::vector<st_ErrorLocation> ao_Locations;  // innermost first
  bool b_Held = false;
};

class QLX_BASIS_API CT_ErrorManager
{
public:
  // Gives the message text of a code; returns false to keep the error's own text.
  using pf_MapFunction = bool (*)(uint32_t n_Code, std::u16string& o_Message);

  static CT_ErrorManager* const spco_ErrorManager;

  // Sets the error unless one is pending. The text is a format (Format.h)
  // applied to the arguments.
  template <class... A>
  void v_SetError(uint32_t n_Code, const char16_t* qcuz_Format, const A&... args)
  {
    if (!b_IsPending())
      v_SetErrorText(n_Code, s_Format(qcuz_Format, args...));
  }
  // Sets the error with a finished text unless one is pending.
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

  // Installs the map function (null removes it) and returns the previous one.
  pf_MapFunction v_SetMapFunction(pf_MapFunction pf_Map);

  // Writes the thread's record (code, text, locations) to standard error.
  void v_Dump() const;

private:
  CT_ErrorManager() = default;
  static CT_ErrorManager so_Manager;
};

// Adds the current source location to the pending error.
#define QLX_ADD_LOCATION() CT_ErrorManager::spco_ErrorManager->v_AddLocation(__FILE__, __LINE__)

// When an error is pending: adds the location and returns `value` (nothing
// for a void function: QLX_RETURN_IF_ERROR()).
#define QLX_RETURN_IF_ERROR(...)                               \
  do                                                           \
  {                                                            \
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())     \
    {                                                          \
      QLX_ADD_LOCATION();                                      \
      return __VA_ARGS__;                                      \
    }                                                          \
  } while (false)
