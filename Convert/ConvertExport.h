// Symbol export of the QuelixConvert library (markup readers and emitters).
#pragma once

#include "Platform/Basis/Core/Export.h"

#define QLX_CONVERT_API QLX_EXPORT
