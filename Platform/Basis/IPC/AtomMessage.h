// The atom message: another process asks a window of this one, found by
// its class, to handle a message that carries a text as an atom, as
// FindWindow plus SendMessage with a global atom would.
//
// Serving side: CT_AtomMessageServer listens at "wnd/<window class>"
// (LinkSocket.h; class names compared case-blind) and is served by the
// process reactor. For each message that arrives, the text becomes an atom
// of this process (CT_AtomTable::sn_Add) and the handler runs with the
// message number and the atom. The handler's result goes back. When the
// result is an atom that was added while the handler ran (a reply atom),
// its text goes back with it and that atom is deleted; the incoming atom is
// deleted too, unless the handler deleted it already. So neither atom
// outlives the message.
//
// Sending side: sb_Send connects, sends and waits for the result up to the
// time given, on the process clock. Errors: 2 when no window of that class
// is served, 1460 (time-out) when no result came in time or the server
// went away, 87 for a text that is empty or over 255 bytes.
//
// One thread (the reactor's) for the server; sb_Send may be called from
// any thread that can wait. On the reactor's thread its wait serves this
// process's endpoints (the window layer's: pumps the GUI queue), so a
// window of this process answers; on another thread it waits on its socket
// alone, and the reactor's thread must be serving for such a window to
// answer.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qlx_link
{
class CT_LinkService;
struct st_Message;
}  // namespace qlx_link

struct st_AtomAnswer
{
  int32_t i_Result = 0;
  bool b_HasText = false;  // the result was a reply atom; o_Text is its text
  std::string o_Text;
};

class QLX_BASIS_API CT_AtomMessageServer
{
public:
  static constexpr uint32_t sn_ErrorTimeout = 1460;
  using pf_Handler = std::function<int32_t(uint32_t n_Message, uint16_t n_Atom)>;

  CT_AtomMessageServer(const char* qccz_WindowClass, pf_Handler pf_Handle);
  ~CT_AtomMessageServer();
  CT_AtomMessageServer(const CT_AtomMessageServer&) = delete;
  CT_AtomMessageServer& operator=(const CT_AtomMessageServer&) = delete;

  // False (error pending) when the endpoint could not be served.
  bool b_IsRegistered() const;
  void v_ServeReady();

  static bool sb_Send(const char* qccz_WindowClass, uint32_t n_Message, const char* qccz_Text, unsigned n_TimeoutMs,
                      st_AtomAnswer* pso_Answer);

private:
  void v_Handle(uint32_t n_Connection, const qlx_link::st_Message& so_Message);

  pf_Handler m_pf_Handle;
  std::unique_ptr<qlx_link::CT_LinkService> m_pco_Service;
};
