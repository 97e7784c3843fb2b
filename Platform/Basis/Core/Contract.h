// QuelixBasis: the rules every interface of the library keeps. Each header
// states its own contract on top of these and names only its exceptions.
//
// Positions and lengths
//   - Texts count code units (bytes of a code page, or UTF-16 units) and
//     positions in a text count from 0. Containers (arrays, sorted arrays,
//     hash tables, string maps, token arrays) count positions from 1; 0 is
//     "none" and a position past the end is "none" too.
//   - A length argument of SIZE_MAX, or any length from 2^31 up, means "up to
//     the terminating zero" for a raw text and "to the end" for a range
//     (Strings/TextLengthInt.h). Positions and lengths past the end are
//     clamped; nothing reads or writes outside the object.
//   - Stored numbers are little-endian at any offset (Core/LittleEndian.h).
//
// Failure
//   - A call that can fail for a reason the caller could not rule out (a
//     file, damaged input, a refused request) sets the thread's sticky error
//     (Core/ErrorManager.h) and returns false, 0 or null; the first error on
//     a road wins and each caller adds its location and returns. A return
//     code alone (a bool with no error set) answers a question: "not found",
//     "already held", "refused by the rules of the call"; the header says
//     which of the two a call does.
//   - Damaged stored data is refused whole: the object keeps what it held
//     before, and the error text names what was wrong.
//   - Allocation failure of the library's own containers ends the process;
//     the memory manager's pools report theirs through the sticky error.
//   - Nothing throws across the library's interface.
//   - A broken invariant is a bug, never a reaction to input: it is checked
//     with QLX_ASSERT (Core/Assert.h), and whole structures offer b_IsValid()
//     for their tests, fuzz targets and expensive assertions.
//
// Threads
//   - An object belongs to one thread at a time unless its header says
//     otherwise; const members of containers may run on several threads at
//     once while nobody changes the object.
//   - Process-wide services (the error manager, the clock, the registry, the
//     message-box service, type records) are safe from any thread; their
//     set-up calls (installing a map function, a backend or a fake clock) are
//     made at start-up, before other threads use them.
//
// Ownership
//   - A function that hands out an object it created says so; the caller then
//     deletes it. A pointer handed in is borrowed unless the function's name
//     says it takes it (v_Take..., ...Take...).
#pragma once
