// The registry store's folder for the tests, apart from the window layer's
// headers (the store's error constants have types of their own).
#pragma once

#include <string>

void v_UseConfigFolder(const char* qccz_Folder);
std::string o_RegistryStorePath();
