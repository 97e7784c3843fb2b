// Where a loaded module (the program or a shared library) lives on disk.
//
// CT_ModulePath finds the file that contains a given code address, through
// the dynamic loader. Construct one as a function-local static with the
// address of any function of the module; it never fails: an address the
// loader does not know gives an empty path.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <string>

class QLX_BASIS_API CT_ModulePath
{
public:
  explicit CT_ModulePath(const void* pv_CodeAddress);

  const char* qccz_Get() const { return m_Path.c_str(); }

private:
  std::string m_Path;
};
