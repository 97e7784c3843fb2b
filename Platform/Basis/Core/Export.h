// Symbol export for the shared libraries of the tree.
//
// Every library builds with hidden visibility; what another deliverable may
// call carries its library's export macro. On ELF the same attribute serves
// for the definition and for the users, so the macros only name the library.
#pragma once

#define QLX_EXPORT __attribute__((visibility("default")))

#define QLX_BASIS_API QLX_EXPORT
