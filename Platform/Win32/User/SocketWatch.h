// Serving sockets from the GUI loop.
//
// The inter-process transport registers its descriptors here. When one is
// ready, a Qt socket notifier on the GUI thread puts an entry in the message
// queue behind the messages already posted; the callback runs when a loop
// takes that entry: GetMessage, PeekMessage with PM_REMOVE, QLX_PumpPending,
// QLX_RunModalLoop. So a request is served on the GUI thread, in order with
// posted messages, and never while no loop pumps.
//
// Readiness is level-triggered: after an entry is queued the descriptor is
// not watched again until its callback runs, and it is watched again just
// before that, so a callback that pumps may be called again, nested, for
// readiness that arrives meanwhile (or for bytes it has not read yet: read
// non-blocking and expect nothing). Guarding its own state against such
// nesting is the callback's business.
//
// GUI thread only. Watching a descriptor again replaces its watch; after
// QLX_UnwatchSocket the callback is never called again, not even for entries
// already queued.
#pragma once

#include "Platform/Win32/Win32Export.h"

#include <functional>

constexpr unsigned QLX_SOCKET_READ = 1;
constexpr unsigned QLX_SOCKET_WRITE = 2;

// Called with the descriptor and what it is ready for (one QLX_SOCKET_* bit).
using QLX_SocketCallback = std::function<void(int i_Fd, unsigned n_Ready)>;

// false for a negative descriptor, no events, no callback, or no
// application.
QLX_WIN32_API bool QLX_WatchSocket(int i_Fd, unsigned n_Events, QLX_SocketCallback pf_Callback);
// false when the descriptor was not watched.
QLX_WIN32_API bool QLX_UnwatchSocket(int i_Fd);
