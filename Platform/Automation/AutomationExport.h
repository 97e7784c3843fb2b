// Symbol export of the QuelixAutomation library (variants, dispatch tables,
// class registration).
#pragma once

#include "Platform/Basis/Core/Export.h"

#define QLX_AUTOMATION_API QLX_EXPORT
