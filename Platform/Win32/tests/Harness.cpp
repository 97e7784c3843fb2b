/*
 * Holds the one application object behind a pointer that a global googletest environment deletes
 * and clears, so it ends within the test run and not at static destruction. SetUp and TearDown
 * drain the queue around each window test.
 */
#include "Harness.h"

#include "Platform/Win32/User/Window.h"

namespace
{
CT_Win32TestApp* spco_App = nullptr;

class CT_AppEnvironment : public ::testing::Environment
{
public:
  void TearDown() override
  {
    delete spco_App;
    spco_App = nullptr;
  }
};

// googletest takes ownership of the environment; the pointer's initializer is what registers it
// before main.
[[maybe_unused]] ::testing::Environment* const spco_Environment =
  ::testing::AddGlobalTestEnvironment(new CT_AppEnvironment);
}  // namespace

CT_Win32TestApp& o_TestApp()
{
  if (spco_App == nullptr)
    spco_App = new CT_Win32TestApp();
  return *spco_App;
}

void Win32Test::SetUp()
{
  o_TestApp();
  CT_Win32TestApp::sv_PumpUntilIdle();
  MSG so_Msg;
  while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
  {
  }
}

void Win32Test::TearDown()
{
  CT_Win32TestApp::sv_PumpUntilIdle();
  MSG so_Msg;
  // A quit left over by a test must not end the next one's loops.
  while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
  {
  }
}
