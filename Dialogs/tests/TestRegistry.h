// The registry store of the dialogs' tests: a private folder per test and
// the US English user locale (kept apart from the window layer's headers,
// whose error constants the store's header defines too).
#pragma once

#include <string>

// Points the store at the folder and the user locale at 0x0409.
void sv_UseTestRegistry(const std::string& o_Folder);
// Back to the store and locale there were.
void sv_LeaveTestRegistry();
// A text value of the application's profile.
bool sb_WriteTestProfileString(const char* qccz_Section, const char* qccz_Key, const std::u16string& o_Value);
