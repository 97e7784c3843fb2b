// Symbol export of the QuelixMarkup library (TMX model, parser and writer).
#pragma once

#include "Platform/Basis/Core/Export.h"

#define QLX_MARKUP_API QLX_EXPORT
