// Export macro of the QuelixLingua library. The library's headers include
// this one rather than the module class (LinguaDLLMain.h), so that the
// folders below Foundation/Lingua depend on nothing above them but this.
#pragma once

#include "Platform/Basis/Core/Export.h"

#define QLX_LINGUA_API QLX_EXPORT
