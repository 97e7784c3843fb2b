// Symbol export of the QuelixWin32 library (the Win32-shaped window layer).
#pragma once

#include "Platform/Basis/Core/Export.h"

#define QLX_WIN32_API QLX_EXPORT
