// The emitter interface (Emitter.h): its destructor, out of line so the
// type is the library's own.
#include "Convert/Events/Emitter.h"

CT_Convert_Emitter::~CT_Convert_Emitter() = default;
