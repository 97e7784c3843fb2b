// Export macro of the QuelixText library. The library's headers include
// this one rather than the module class (TextDLLMain.h), so that the stage
// folders below Foundation/Text/RTF depend on nothing above them but this.
#pragma once

#include "Platform/Basis/Core/Export.h"

#define QLX_TEXT_API QLX_EXPORT
