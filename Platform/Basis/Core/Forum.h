// Speakers and listeners: the notification base of the system.
//
// A CT_Forum speaks numbered notifications to the forums registered with it
// as listeners. Every forum can be both: a pane listens to its control and
// speaks what it hears on to its own listeners. A notification is a code plus
// a typed argument list (CT_ArgList, Format.h); listeners tell speakers apart
// by the speaker's run-time type.
//
// Speaking:
//   vv_Speak(origin, code, args...)  every listener, in the order it was
//                                    added, hears vv_Listen(speaker, code, args).
//   vn_Speak(origin, code, args...)  the listeners are asked in the same order
//                                    through vn_Listen; the first non-zero
//                                    answer ends the round and is returned, 0
//                                    when nobody answers. One answer decides
//                                    (a lock wait goes on, restarts or gives
//                                    up), so later listeners are not asked:
//                                    they would otherwise, say, prompt the
//                                    user a second time for nothing.
//   The speaker the listeners see is `origin` when it is not null, else the
//   speaking forum itself; a forum that passes on a notification it heard
//   speaks with a null origin so its listeners see it as the speaker.
//   vv_Speak and vn_Speak are templates that capture their arguments and call
//   the virtual forms vv_SpeakVA and vn_SpeakVA, which take the captured list
//   (a forum re-speaks what it heard by handing its list to the VA form). The
//   argument list lives only as long as the round that carries it.
//
// Changes during a round (a listener may add or remove listeners, or destroy
// forums, from inside vv_Listen/vn_Listen):
//   - a listener removed (or destroyed) before its turn is not called;
//   - a listener added during a round first hears the next round, even one
//     that was removed and added again in the same round;
//   - a speaker destroyed by one of its listeners ends the round at once; the
//     remaining listeners are not called and vn_Speak returns that listener's
//     answer;
//   - rounds may nest (a listener may make the same forum speak again).
//
// Lifetime: registrations are tracked in both directions, so destroying either
// side ends them. A destroyed listener leaves every speaker it was registered
// with, and a destroyed speaker releases its listeners. The forum part is
// destroyed after the derived parts of the object, so a listener that must
// not hear anything while its own destructor runs removes itself first.
// Adding a listener that is already registered does nothing; removing one that
// is not registered does nothing.
//
// Cost: adding, removing and speaking are linear in the number of listeners
// (a handful in practice). Forums are not copyable: registrations belong to
// one object.
//
// Thread-safety: none. A forum, its listeners and its speakers belong to one
// thread; notifications are delivered synchronously on the speaking thread.
//
// Type: CT_Forum is the root of a type hierarchy (Type.h) and is meant to be
// usable as a virtual base class.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Text/Format.h"

#include <vector>

class QLX_BASIS_API CT_Forum
{
  QLX_TYPE_ROOT(CT_Forum)
public:
  CT_Forum() = default;
  // Ends every registration of this forum, as speaker and as listener.
  virtual ~CT_Forum();
  CT_Forum(const CT_Forum&) = delete;
  CT_Forum& operator=(const CT_Forum&) = delete;

  // Brings the forum up to date with what it shows or holds. The base has
  // nothing to update and does nothing.
  virtual void vv_Update();

  // Hears a notification of `pco_Speaker`. The base ignores it.
  virtual void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args);
  // Hears a notification that wants an answer; 0 means "no answer" and lets
  // the next listener answer. The base answers 0.
  virtual unsigned vn_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args);

  // Registers `pco_Listener` at the end of the listener order; nothing when it
  // is null or already registered.
  virtual void vv_AddListener(CT_Forum* pco_Listener);
  // Ends the registration of `pco_Listener`; nothing when it is not registered.
  virtual void vv_RemoveListener(CT_Forum* pco_Listener);

  // Speaks to every listener (template front end of vv_SpeakVA).
  template <class... A>
  void vv_Speak(CT_Forum* pco_Origin, unsigned n_Code, const A&... args)
  {
    vv_SpeakVA(pco_Origin, n_Code, CT_ArgPack<A...>(args...));
  }
  virtual void vv_SpeakVA(CT_Forum* pco_Origin, unsigned n_Code, CT_ArgList o_Args);

  // Asks the listeners until one answers (template front end of vn_SpeakVA).
  template <class... A>
  unsigned vn_Speak(CT_Forum* pco_Origin, unsigned n_Code, const A&... args)
  {
    return vn_SpeakVA(pco_Origin, n_Code, CT_ArgPack<A...>(args...));
  }
  virtual unsigned vn_SpeakVA(CT_Forum* pco_Origin, unsigned n_Code, CT_ArgList o_Args);

  // The number of registered listeners.
  size_t n_GetListenerCount() const;

private:
  struct st_Round;

  // Calls one listener per turn; stops at a non-zero answer when b_Ask.
  unsigned n_Deliver(CT_Forum* pco_Origin, unsigned n_Code, CT_ArgList o_Args, bool b_Ask);
  // Drops `pco_Listener` from the listener list without touching its own
  // lists; false when it was not registered.
  bool b_DropListener(CT_Forum* pco_Listener);

  // Listeners in the order they were added. While a round runs, a removed
  // listener leaves a null entry behind so the positions of the round stay
  // valid; the outermost round compacts the list when it ends.
  std::vector<CT_Forum*> m_apco_Listeners;
  // The forums this one is registered with, each once.
  std::vector<CT_Forum*> m_apco_Speakers;
  // The innermost round running on this forum; null when it is silent.
  st_Round* m_pso_Round = nullptr;
};
