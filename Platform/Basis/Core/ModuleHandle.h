// A loaded module: the program itself or a dialog-language module.
//
// One declaration for every layer that names modules (string tables,
// resources, window classes), so a file may include any of them together.
// The handle is the address the module's image was mapped at; nothing outside
// the loader looks inside it.
#pragma once

struct st_ModuleImage;
using HINSTANCE = st_ModuleImage*;
using HMODULE = HINSTANCE;
