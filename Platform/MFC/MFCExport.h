// Symbol export of the QuelixMFC library (the application, frame, dialog and
// property-sheet classes).
#pragma once

#include "Platform/Basis/Core/Export.h"

#define QLX_MFC_API QLX_EXPORT
