/*
 * Checks how forums deliver notifications to registered listeners, and that a shared counter keeps
 * its total across threads. Recorders append "name:code" to a trace owned by the test, so
 * comparing the trace shows who was called and in what order. An action hooked into a recorder
 * changes registrations, speaks again or destroys a forum while a round is still running. Later
 * tests pass a notification through a relay and use a forum as a virtual base. In these tests the
 * trace is declared before the recorders that refer to it, so it outlives them.
 */
#include "Platform/Basis/Core/Counter.h"
#include "Platform/Basis/Core/Forum.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A listener that writes what it hears to a shared trace, answers a fixed
// value and can run an action on each notification.
class CT_Recorder : public CT_Forum
{
public:
  // An answer of 0 lets a vn_Speak round go on to the next listener; a non-zero one ends it.
  CT_Recorder(std::vector<std::string>& ao_Trace, std::string o_Name, unsigned n_Answer = 0)
    : m_ao_Trace(ao_Trace), m_o_Name(std::move(o_Name)), m_n_Answer(n_Answer)
  {
  }

  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override
  {
    v_Record(pco_Speaker, n_Code, o_Args);
  }
  unsigned vn_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override
  {
    v_Record(pco_Speaker, n_Code, o_Args);
    // Reads a member after the action has run, so an action used with vn_Speak may destroy the
    // speaker but must leave this recorder alive.
    return m_n_Answer;
  }

  std::function<void()> m_pf_Action;
  CT_Forum* m_pco_LastSpeaker = nullptr;
  int64_t m_i_FirstArg = 0;
  std::u16string m_o_TextArg;

private:
  // Stores everything before running the action, because afterwards this object may be gone.
  // Nothing after the action may touch a member.
  void v_Record(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
  {
    m_ao_Trace.push_back(m_o_Name + ":" + std::to_string(n_Code));
    m_pco_LastSpeaker = pco_Speaker;
    // The captured values themselves, so the test needs none of the readers.
    const std::span<const st_FormatArg> ao_Args = o_Args.ao_Get();
    // Without arguments the field goes back to 0, so a value from an earlier round cannot pass for
    // a new one.
    m_i_FirstArg = !ao_Args.empty() ? ao_Args[0].n_Signed : 0;
    // The kind is tested before the text member is read. The text is copied into the string, so
    // the test can compare it after the round is over.
    m_o_TextArg = ao_Args.size() > 1 && ao_Args[1].eo_Kind == st_FormatArg::et_Text16 ? ao_Args[1].qcuz_Text : u"";
    // A copy runs: the action may replace itself or destroy this listener.
    if (const std::function<void()> pf_Action = m_pf_Action)
      pf_Action();
  }

  std::vector<std::string>& m_ao_Trace;
  std::string m_o_Name;
  unsigned m_n_Answer;
};

using Strings = std::vector<std::string>;
}  // namespace

TEST(Forum, ListenersHearInOrderWithSpeakerAndArguments)
{
  Strings ao_Trace;
  CT_Forum o_Speaker, o_Origin;
  CT_Recorder o_A(ao_Trace, "A"), o_B(ao_Trace, "B");
  // B goes in before A so that the expected trace shows registration order, not name or
  // declaration order.
  o_Speaker.vv_AddListener(&o_B);
  o_Speaker.vv_AddListener(&o_A);
  o_Speaker.vv_AddListener(&o_B);  // once only
  o_Speaker.vv_AddListener(nullptr);
  o_Speaker.vv_RemoveListener(&o_Origin);  // not registered: nothing
  EXPECT_EQ(o_Speaker.n_GetListenerCount(), 2u);

  o_Speaker.vv_Speak(nullptr, 5006, 42, u"file.tmx");
  EXPECT_EQ(ao_Trace, (Strings{"B:5006", "A:5006"}));
  EXPECT_EQ(o_A.m_pco_LastSpeaker, &o_Speaker);  // no origin: the forum itself
  EXPECT_EQ(o_A.m_i_FirstArg, 42);
  EXPECT_EQ(o_A.m_o_TextArg, u"file.tmx");

  // Speaking without arguments also has to replace the 42 and "file.tmx" left from the round
  // before.
  o_Speaker.vv_Speak(&o_Origin, 1000);
  EXPECT_EQ(o_B.m_pco_LastSpeaker, &o_Origin);
  EXPECT_EQ(o_B.m_i_FirstArg, 0);
  EXPECT_EQ(o_B.m_o_TextArg, u"");
}

// For the answers 0, 2, 3 the first listener lets the round go on and the second ends it with 2.
// The third is not asked, so the trace holds two entries.
TEST(Forum, FirstNonZeroAnswerEndsTheRound)
{
  struct st_Case
  {
    std::vector<unsigned> an_Answers;
    unsigned n_Expected;
    size_t n_Asked;
  };
  const st_Case ao_Cases[] = {
    {{}, 0, 0},
    {{0, 0}, 0, 2},
    {{0, 2, 3}, 2, 2},
    {{3, 1}, 3, 1},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    Strings ao_Trace;
    CT_Forum o_Speaker;
    // The speaker is given raw pointers, so each listener has its own allocation and keeps its
    // address while the vector grows. Declared after the speaker, the listeners are destroyed
    // before it.
    std::vector<std::unique_ptr<CT_Recorder>> apo_Listeners;
    for (unsigned n_Answer : o_Case.an_Answers)
    {
      apo_Listeners.push_back(std::make_unique<CT_Recorder>(ao_Trace, "L", n_Answer));
      o_Speaker.vv_AddListener(apo_Listeners.back().get());
    }
    EXPECT_EQ(o_Speaker.vn_Speak(nullptr, 5011, 7u), o_Case.n_Expected);
    EXPECT_EQ(ao_Trace.size(), o_Case.n_Asked);
  }
}

TEST(Forum, ChangesDuringARound)
{
  // Listeners A, B and C; A acts while the first round runs; then a second
  // round shows the registrations that remain.
  struct st_Case
  {
    const char* qccz_Name;
    // Receives the speaker, then A, B, C and D. D is not registered when the round starts.
    std::function<void(CT_Forum&, CT_Recorder&, CT_Recorder&, CT_Recorder&, CT_Recorder&)> pf_Act;
    Strings ao_First;
    Strings ao_Second;
  };
  const st_Case ao_Cases[] = {
    {"A removes itself",
     [](CT_Forum& o_S, CT_Recorder& o_A, CT_Recorder&, CT_Recorder&, CT_Recorder&) { o_S.vv_RemoveListener(&o_A); },
     {"A:1", "B:1", "C:1"},
     {"B:2", "C:2"}},
    {"A removes B",
     [](CT_Forum& o_S, CT_Recorder&, CT_Recorder& o_B, CT_Recorder&, CT_Recorder&) { o_S.vv_RemoveListener(&o_B); },
     {"A:1", "C:1"},
     {"A:2", "C:2"}},
    {"A adds D",
     [](CT_Forum& o_S, CT_Recorder&, CT_Recorder&, CT_Recorder&, CT_Recorder& o_D) { o_S.vv_AddListener(&o_D); },
     {"A:1", "B:1", "C:1"},
     {"A:2", "B:2", "C:2", "D:2"}},
    {"A removes and adds back C",
     [](CT_Forum& o_S, CT_Recorder&, CT_Recorder&, CT_Recorder& o_C, CT_Recorder&) {
       // The new registration counts as one made during the round, as with D above: C misses round
       // 1 and is heard in round 2.
       o_S.vv_RemoveListener(&o_C);
       o_S.vv_AddListener(&o_C);
     },
     {"A:1", "B:1"},
     {"A:2", "B:2", "C:2"}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    Strings ao_Trace;
    CT_Forum o_Speaker;
    CT_Recorder o_A(ao_Trace, "A"), o_B(ao_Trace, "B"), o_C(ao_Trace, "C"), o_D(ao_Trace, "D");
    for (CT_Recorder* pco : {&o_A, &o_B, &o_C})
      o_Speaker.vv_AddListener(pco);
    o_A.m_pf_Action = [&] {
      // Left in place, the action would run again in round 2. The last case would then take C out
      // once more and the second trace would lack "C:2".
      o_A.m_pf_Action = nullptr;  // act in the first round only
      o_Case.pf_Act(o_Speaker, o_A, o_B, o_C, o_D);
    };
    o_Speaker.vv_Speak(nullptr, 1);
    EXPECT_EQ(ao_Trace, o_Case.ao_First) << o_Case.qccz_Name;
    ao_Trace.clear();
    o_Speaker.vv_Speak(nullptr, 2);
    EXPECT_EQ(ao_Trace, o_Case.ao_Second) << o_Case.qccz_Name;
  }
}

TEST(Forum, DestroyingEitherSideEndsTheRegistration)
{
  Strings ao_Trace;
  auto po_Speaker = std::make_unique<CT_Forum>();
  auto po_A = std::make_unique<CT_Recorder>(ao_Trace, "A");
  auto po_B = std::make_unique<CT_Recorder>(ao_Trace, "B");
  CT_Recorder o_C(ao_Trace, "C");
  po_Speaker->vv_AddListener(po_A.get());
  po_Speaker->vv_AddListener(po_B.get());
  po_Speaker->vv_AddListener(&o_C);

  // A destroys B mid-round: B is not called and no dangling entry stays.
  po_A->m_pf_Action = [&] { po_B.reset(); };
  po_Speaker->vv_Speak(nullptr, 1);
  EXPECT_EQ(ao_Trace, (Strings{"A:1", "C:1"}));
  EXPECT_EQ(po_Speaker->n_GetListenerCount(), 2u);

  // A listener destroyed outside a round leaves the speaker.
  po_A.reset();
  EXPECT_EQ(po_Speaker->n_GetListenerCount(), 1u);

  // C destroys the speaker mid-round; C outlives it and must not touch it later.
  ao_Trace.clear();
  CT_Recorder o_Late(ao_Trace, "late");
  // Registered behind C, so its missing entry shows that the round stops once the speaker is gone.
  po_Speaker->vv_AddListener(&o_Late);
  o_C.m_pf_Action = [&] { po_Speaker.reset(); };
  po_Speaker->vv_Speak(nullptr, 2);
  EXPECT_EQ(ao_Trace, (Strings{"C:2"}));
}

// A answers 0, which would normally pass the question on to B. B's missing entry therefore comes
// from the speaker's destruction, and the call still has to return A's 0.
TEST(Forum, SpeakerDestroyedWhileAnsweringReturnsTheAnswer)
{
  Strings ao_Trace;
  auto po_Speaker = std::make_unique<CT_Forum>();
  CT_Recorder o_A(ao_Trace, "A", 0), o_B(ao_Trace, "B", 0);
  po_Speaker->vv_AddListener(&o_A);
  po_Speaker->vv_AddListener(&o_B);
  o_A.m_pf_Action = [&] { po_Speaker.reset(); };
  EXPECT_EQ(po_Speaker->vn_Speak(nullptr, 5011, 1u), 0u);
  EXPECT_EQ(ao_Trace, (Strings{"A:5011"}));
}

namespace
{
// A pane that passes on what it hears as its own notification.
class CT_Relay : public CT_Forum
{
public:
  // The null origin makes the relay itself the speaker its listeners see. The captured arguments
  // are handed on as they came.
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override { vv_SpeakVA(nullptr, n_Code, o_Args); }
  unsigned vn_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    return vn_SpeakVA(nullptr, n_Code, o_Args);
  }
};
}  // namespace

TEST(Forum, RelayPassesArgumentsOnAsTheSpeaker)
{
  Strings ao_Trace;
  CT_Forum o_Control;
  CT_Relay o_Pane;
  CT_Recorder o_Hub(ao_Trace, "hub", 2);
  o_Control.vv_AddListener(&o_Pane);
  o_Pane.vv_AddListener(&o_Hub);

  o_Control.vv_Speak(nullptr, 1009, -5, u"selection");
  EXPECT_EQ(o_Hub.m_pco_LastSpeaker, &o_Pane);
  EXPECT_EQ(o_Hub.m_i_FirstArg, -5);
  EXPECT_EQ(o_Hub.m_o_TextArg, u"selection");
  // The hub's 2 travels back through the relay's vn_Listen and becomes the answer of the control's
  // own round.
  EXPECT_EQ(o_Control.vn_Speak(nullptr, 5011, 3u), 2u);
}

TEST(Forum, NestedRoundsOnOneSpeaker)
{
  Strings ao_Trace;
  CT_Forum o_Speaker;
  CT_Recorder o_A(ao_Trace, "A"), o_B(ao_Trace, "B");
  o_Speaker.vv_AddListener(&o_A);
  o_Speaker.vv_AddListener(&o_B);
  // A makes the speaker speak again and removes B inside the inner round;
  // the outer round must skip B too.
  o_A.m_pf_Action = [&] {
    // The replacement has to be in place before the inner vv_Speak. Otherwise A would run the
    // outer action again in the inner round and recurse without end.
    o_A.m_pf_Action = [&] { o_Speaker.vv_RemoveListener(&o_B); };
    o_Speaker.vv_Speak(nullptr, 2);
  };
  o_Speaker.vv_Speak(nullptr, 1);
  EXPECT_EQ(ao_Trace, (Strings{"A:1", "A:2"}));
  EXPECT_EQ(o_Speaker.n_GetListenerCount(), 1u);
}

namespace
{
// A diamond on a virtual forum base, as the panes and dialogs are built.
class CT_Window : public virtual CT_Forum
{
  QLX_TYPE(CT_Window)
};

class CT_Part : public virtual CT_Forum
{
  QLX_TYPE(CT_Part)
};

class CT_Pane : public CT_Window, public CT_Part
{
  QLX_TYPE(CT_Pane)
public:
  // The single override serves both branches of the diamond, since they share one forum part.
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList) override
  {
    m_pco_Speaker = pco_Speaker;
    m_n_Code = n_Code;
  }
  CT_Forum* m_pco_Speaker = nullptr;
  unsigned m_n_Code = 0;
};
}  // namespace

QLX_DEFINE_TYPE(CT_Window, CT_Forum)
QLX_DEFINE_TYPE(CT_Part, CT_Forum)
QLX_DEFINE_TYPE(CT_Pane, CT_Window)

TEST(Forum, WorksAsAVirtualBase)
{
  CT_Pane o_Pane;
  CT_Forum* pco_Forum = &o_Pane;
  EXPECT_EQ(pco_Forum->vpcco_GetType(), CT_Pane::spcco_GetType());
  // The result is compared as a bare address because a virtual base cannot be cast down with
  // static_cast. vpv_IsA matches the exact type only, while vpv_IsKindOf also accepts a base and
  // returns the address of that base's part.
  EXPECT_EQ(pco_Forum->vpv_IsA(CT_Pane::spcco_GetType()), static_cast<void*>(&o_Pane));
  EXPECT_EQ(pco_Forum->vpv_IsKindOf(CT_Window::spcco_GetType()), static_cast<void*>(static_cast<CT_Window*>(&o_Pane)));
  EXPECT_EQ(pco_Forum->vpv_IsKindOf(CT_Forum::spcco_GetType()), static_cast<void*>(pco_Forum));
  EXPECT_EQ(pco_Forum->vpv_IsA(CT_Forum::spcco_GetType()), nullptr);
  // The forum part is shared: not at the object's own address, and one only.
  EXPECT_NE(static_cast<void*>(pco_Forum), static_cast<void*>(&o_Pane));
  EXPECT_EQ(static_cast<CT_Forum*>(static_cast<CT_Window*>(&o_Pane)),
            static_cast<CT_Forum*>(static_cast<CT_Part*>(&o_Pane)));

  CT_Forum o_Control;
  o_Control.vv_AddListener(&o_Pane);
  o_Control.vv_Speak(nullptr, 3001);
  EXPECT_EQ(o_Pane.m_n_Code, 3001u);
  EXPECT_EQ(o_Pane.m_pco_Speaker, &o_Control);
}

TEST(Counter, CountsUsesFromManyThreads)
{
  CT_Counter o_Count;
  EXPECT_EQ(o_Count.n_Get(), 0u);
  EXPECT_EQ(o_Count.n_Increment(), 1u);
  EXPECT_EQ(o_Count.n_Decrement(), 0u);

  constexpr int n_Threads = 4, n_Rounds = 20000;
  std::vector<std::thread> ao_Threads;
  for (int n = 0; n < n_Threads; ++n)
    ao_Threads.emplace_back([&] {
      for (int i = 0; i < n_Rounds; ++i)
      {
        // Each pass adds a net 1, and no thread's own share drops below zero, so the unsigned
        // count cannot wrap. Four threads of 20000 passes must end at 80000; a lost update would
        // change that total.
        o_Count.n_Increment();
        o_Count.n_Increment();
        o_Count.n_Decrement();
      }
    });
  // The threads use the counter by reference, so they must be joined before it is read or
  // destroyed.
  for (std::thread& o_Thread : ao_Threads)
    o_Thread.join();
  EXPECT_EQ(o_Count.n_Get(), static_cast<uint32_t>(n_Threads * n_Rounds));
}
