// Profile (INI) files with the semantics of the private-profile calls of the
// system the program was written for: job files, Quelix.INI, settings
// files of the converters.
//
// A file is lines of "[section]" headers and "key=value" entries. Section and
// key names are matched case-blind (through CT_CharMappings); names and
// values lose their leading and trailing blanks, and a value enclosed in a
// pair of double or single quotes loses the quotes. Lines starting with ';'
// are comments. Only the first section of a name is read; a key repeated
// within it gives its first value. Details and the choices made where the
// original calls are vague: docs/settings.md.
//
// Files: a bare name lives in the settings folder
// ($XDG_CONFIG_HOME/MORVEX/Quelix, see Registry.h); a name with a folder
// part ('/' or '\', or a drive) names that file, converted and found
// case-blind as every file name (WinFile.h). A file is 8-bit text in the system ANSI code
// page unless it starts with a byte-order mark: FF FE (UTF-16
// little-endian) or EF BB BF (UTF-8). A write keeps the file's encoding,
// its line ends and every line it does not change; a new file is 8-bit with
// CR LF line ends. Writes replace the file atomically under a folder lock
// (SettingsFileInt.h), so concurrent writers in other processes lose nothing.
//
// Cost: every call reads the whole file (no cache, so another process's
// change is seen at once). A read passes over it once, decoding only the
// section headers and the lines of the section asked for; a list keeps a
// hash of the names seen and stops when the caller's buffer is full. A
// write parses every line and rewrites the file. Thread-safe.
// Failures are reported by the return values, as the callers expect; the
// sticky error is left alone.
#pragma once
#include <string>

#include "Platform/Basis/Core/Export.h"

#include <cstdint>

// Copies the value of a key, or the default (null: empty) when the key or
// section is missing, truncated to n_Size - 1 characters and terminated;
// returns the number of characters copied without the terminator.
// A null section lists the section names, a null key the key names of the
// section: each name terminated, the list ended by a second terminator. A
// list that does not fit is cut, its last name truncated and followed by
// two terminators, and the result is n_Size - 2. n_Size 0 copies nothing.
// Sizes count characters of the buffer's width.
QLX_BASIS_API uint32_t GetPrivateProfileStringA(const char* qccz_Section, const char* qccz_Key,
                                                const char* qccz_Default, char* qc_Buffer, uint32_t n_Size,
                                                const char* qccz_File);
QLX_BASIS_API uint32_t GetPrivateProfileStringW(const char16_t* qcuz_Section, const char16_t* qcuz_Key,
                                                const char16_t* qcuz_Default, char16_t* qu_Buffer, uint32_t n_Size,
                                                const char16_t* qcuz_File);

// The number at the start of a key's value: an optional sign and the decimal
// digits that follow it (0 when there are none, so "abc" gives 0; "12ab"
// gives 12; "-5" gives 0xFFFFFFFB). The default when the key is missing or
// its value is empty. Digits beyond 32 bits wrap.
QLX_BASIS_API uint32_t GetPrivateProfileIntA(const char* qccz_Section, const char* qccz_Key, int32_t i_Default,
                                             const char* qccz_File);
QLX_BASIS_API uint32_t GetPrivateProfileIntW(const char16_t* qcuz_Section, const char16_t* qcuz_Key, int32_t i_Default,
                                             const char16_t* qcuz_File);

// Sets a key's value (creating the section and the file as needed); a null
// value deletes the key, a null key deletes the whole section. Deleting what
// is not there succeeds without touching the file. All three null: nothing
// to do, true. False when the file cannot be written (read-only by its mode
// bits included) or the section is null with a key given.
QLX_BASIS_API bool WritePrivateProfileStringA(const char* qccz_Section, const char* qccz_Key, const char* qccz_Value,
                                              const char* qccz_File);
QLX_BASIS_API bool WritePrivateProfileStringW(const char16_t* qcuz_Section, const char16_t* qcuz_Key,
                                              const char16_t* qcuz_Value, const char16_t* qcuz_File);

// As WritePrivateProfileStringW, but a file in the 8-bit code page, or a new
// one, is first turned into UTF-8 with a byte-order mark (every line keeps
// its text), so a value the code page cannot hold, such as a path in
// Cyrillic, is stored whole instead of becoming '?'. A UTF-16 or UTF-8 file
// keeps its encoding.
// The system path a profile file's name stands for (a bare name: in the
// settings folder), for a caller that locks the file around a request
// written through it.
QLX_BASIS_API std::string so_GetProfilePath(const char16_t* qcuz_File);

QLX_BASIS_API bool WriteUnicodeProfileString(const char16_t* qcuz_Section, const char16_t* qcuz_Key,
                                             const char16_t* qcuz_Value, const char16_t* qcuz_File);
