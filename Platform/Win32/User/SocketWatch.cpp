// Ready sockets become queue entries; the loops serve them in order.
#include "Platform/Win32/User/SocketWatch.h"

#include "Platform/Win32/User/WindowTable.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace qlx_win32
{
namespace
{
// The map owns this record and the record owns its notifiers, so erasing a map entry deletes both
// notifiers and their connections.
struct st_Watch
{
  // Tells this watch from an earlier one on the same descriptor number, which the system may hand
  // out again after a close.
  uint64_t n_Serial = 0;
  QLX_SocketCallback pf_Callback;
  std::unique_ptr<QSocketNotifier> pco_Read;
  std::unique_ptr<QSocketNotifier> pco_Write;
};

std::map<int, st_Watch>& ao_Watches()
{
  static std::map<int, st_Watch> sao_The;
  return sao_The;
}

uint64_t sn_NextSerial = 1;

// A notifier that fired stops watching and queues one entry.
void v_Ready(int i_Fd, uint64_t n_Serial, unsigned n_Kind, QSocketNotifier* pco_Notifier)
{
  // Left enabled, a level-triggered notifier would fire again on each turn of the event loop and
  // pile up entries. The callback is not run here, so it cannot delete the notifier from inside
  // that notifier's own signal.
  pco_Notifier->setEnabled(false);
  st_State& o_State = so_State();
  {
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    st_QueueEntry o_Entry;
    o_Entry.b_Socket = true;
    o_Entry.i_Fd = i_Fd;
    o_Entry.n_WatchSerial = n_Serial;
    // v_ServeSocket reads this bit back to choose the notifier to re-enable and to tell the
    // callback what is ready.
    o_Entry.so_Msg.wParam = n_Kind;
    o_State.o_Queue.push_back(o_Entry);
  }
}

std::unique_ptr<QSocketNotifier> pco_MakeNotifier(int i_Fd, uint64_t n_Serial, QSocketNotifier::Type n_Type,
                                                  unsigned n_Kind)
{
  auto pco_Notifier = std::make_unique<QSocketNotifier>(i_Fd, n_Type);
  QSocketNotifier* pco_Raw = pco_Notifier.get();
  // The notifier is also the context of its own connection, so the captured raw pointer cannot
  // outlive it.
  QObject::connect(pco_Raw, &QSocketNotifier::activated, pco_Raw,
                   [i_Fd, n_Serial, n_Kind, pco_Raw] { v_Ready(i_Fd, n_Serial, n_Kind, pco_Raw); });
  return pco_Notifier;
}
}  // namespace

void v_ServeSocket(const st_QueueEntry& o_Entry)
{
  const auto it = ao_Watches().find(o_Entry.i_Fd);
  if (it == ao_Watches().end() || it->second.n_Serial != o_Entry.n_WatchSerial)
    return;
  st_Watch& o_Watch = it->second;
  QSocketNotifier* pco_Notifier =
    o_Entry.so_Msg.wParam == QLX_SOCKET_READ ? o_Watch.pco_Read.get() : o_Watch.pco_Write.get();
  // This must come before the callback, which may delete the notifier.
  if (pco_Notifier != nullptr)
    pco_Notifier->setEnabled(true);
  // A copy: the callback may end or replace its own watch.
  const QLX_SocketCallback pf_Callback = o_Watch.pf_Callback;
  // Neither the iterator nor o_Watch may be used after this call.
  pf_Callback(o_Entry.i_Fd, static_cast<unsigned>(o_Entry.so_Msg.wParam));
}
void v_UnwatchAll()
{
  // Starts again from the first entry each time, because each call erases the entry it was given.
  while (!ao_Watches().empty())
    QLX_UnwatchSocket(ao_Watches().begin()->first);
}
}  // namespace qlx_win32

using namespace qlx_win32;

bool QLX_WatchSocket(int i_Fd, unsigned n_Events, QLX_SocketCallback pf_Callback)
{
  if (i_Fd < 0 || (n_Events & (QLX_SOCKET_READ | QLX_SOCKET_WRITE)) == 0 || !pf_Callback ||
      QCoreApplication::instance() == nullptr)
    return false;
  // Done only after the checks, so a refused call leaves an existing watch as it was.
  QLX_UnwatchSocket(i_Fd);
  st_Watch& o_Watch = ao_Watches()[i_Fd];
  o_Watch.n_Serial = sn_NextSerial++;
  o_Watch.pf_Callback = std::move(pf_Callback);
  if ((n_Events & QLX_SOCKET_READ) != 0)
    o_Watch.pco_Read = pco_MakeNotifier(i_Fd, o_Watch.n_Serial, QSocketNotifier::Read, QLX_SOCKET_READ);
  if ((n_Events & QLX_SOCKET_WRITE) != 0)
    o_Watch.pco_Write = pco_MakeNotifier(i_Fd, o_Watch.n_Serial, QSocketNotifier::Write, QLX_SOCKET_WRITE);
  return true;
}

bool QLX_UnwatchSocket(int i_Fd)
{
  const auto it = ao_Watches().find(i_Fd);
  if (it == ao_Watches().end())
    return false;
  // Entries already queued find no watch of their serial and are skipped.
  ao_Watches().erase(it);
  st_State& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  std::erase_if(o_State.o_Queue,
                [&](const st_QueueEntry& o_Entry) { return o_Entry.b_Socket && o_Entry.i_Fd == i_Fd; });
  return true;
}
