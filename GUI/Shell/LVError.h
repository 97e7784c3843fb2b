// CT_LV_Error: the error reporter, and the error message map.
//
// Errors travel as the sticky error of CT_ErrorManager. At the top of a
// road the handler calls v_ShowError: the reporter holds the error (so that
// no caller further up reports it again), shows its message in field 1 of
// the status line in the error mode until something replaces it, and speaks
// 1000300 (code u32, text const char16_t*). The v_Message family shows a
// string-table text (formatted with typed arguments) the same way and
// speaks 1000301 (string id u32, text const char16_t*); only v_Message
// touches the error manager (it holds a pending error, so a later
// v_ShowError of the same error up the road does not overwrite the message).
// The spoken texts live only during the notification.
//
// Texts load from the current resource module (the dialog language, through
// the component registry). Without a status line the reporter only keeps
// the last text and speaks. It never fails.
//
// sb_LV_MapErrorMessage is the map function the main frame installs in the
// error manager: it gives the program's own texts, in the dialog language,
// for the engine's error codes that name a string (tried first) and for the
// codes of the terminology link, the record files and the document markers;
// a fuzzy index that cannot be used (32002 with its file and the cause)
// gets 6103, which says how the TM is repaired.
//
// One instance lives on the GUI thread, from the main frame's initialisation
// to its cleanup; the registry refers to it.
#pragma once

#include "GUI/Shell/StatusLine.h"

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/Format.h"

#include <cstdint>
#include <string>

class CT_LV_Error : public CT_Forum
{
  QLX_TYPE(CT_LV_Error)
public:
  enum et_Notification : unsigned
  {
    es_ErrorShown = 1000300,    // code, text
    es_MessageShown = 1000301,  // string id, text
  };
  static constexpr unsigned sn_BriefSeconds = 5;

  // The status line is not owned; null shows nothing.
  explicit CT_LV_Error(CT_LV_StatusLine* pco_StatusLine);
  // The prototype object of the type record.
  explicit CT_LV_Error(CT_Type* pco_Type);
  ~CT_LV_Error() override;

  // Shows the error the error manager holds (see above). A held error may be
  // shown again; it is held once.
  void v_ShowError();

  // A string-table message in the error mode with no time limit; holds a
  // pending error first.
  template <class... A>
  void v_Message(unsigned n_StringID, const A&... args)
  {
    v_MessageVA(n_StringID, CT_ArgPack<A...>(args...));
  }
  void v_MessageVA(unsigned n_StringID, CT_ArgList o_Args);
  // The same for sn_BriefSeconds, leaving the error manager alone.
  template <class... A>
  void v_MessageBrief(unsigned n_StringID, const A&... args)
  {
    v_Show(n_StringID, CT_LV_StatusLine::es_ModeError, sn_BriefSeconds, CT_ArgPack<A...>(args...));
  }
  // The same with the caller's mode and duration.
  template <class... A>
  void v_MessageEx(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, const A&... args)
  {
    v_Show(n_StringID, n_Mode, n_Duration, CT_ArgPack<A...>(args...));
  }
  // Shows a text the caller has loaded for the string id, as v_MessageEx
  // shows a loaded one.
  void v_ShowText(unsigned n_StringID, const CT_UString& o_Text, unsigned n_Mode, unsigned n_Duration);
  // Loads the message, keeps it as the last text and speaks 1000301;
  // shows nothing.
  void v_SetMessage(unsigned n_StringID, CT_ArgList o_Args);
  // Empties field 1.
  void v_ClearMessage();

  const CT_UString& o_GetLastText() const { return m_o_LastText; }
  uint32_t n_GetLastCode() const { return m_n_LastCode; }
  // How many errors and messages were told so far (each one speaks once):
  // a caller compares two counts to learn whether a step told any.
  uint32_t n_GetToldCount() const { return m_n_Told; }

private:
  void v_Show(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args);
  // Loads the message as the last text and its id as the last code.
  void v_Load(unsigned n_StringID, CT_ArgList o_Args);
  void v_Display(unsigned n_Mode, unsigned n_Duration);
  // Counts the last text and speaks it with the notification.
  void v_Tell(unsigned n_Notification);

  CT_LV_StatusLine* m_pco_StatusLine = nullptr;
  CT_UString m_o_LastText;
  uint32_t m_n_LastCode = 0;
  uint32_t m_n_Told = 0;
};

// The error message map (CT_ErrorManager::pf_MapFunction): writes the
// program's text for the code and returns true, or returns false when the
// code is not the map's own or no module has its text.
bool sb_LV_MapErrorMessage(std::u16string& o_Message, uint32_t n_Code, CT_ArgList o_Args);
