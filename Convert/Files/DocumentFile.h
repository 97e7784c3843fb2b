// Reading a document file whole, as the conversion readers do, refusing
// what is no document before it is read.
//
// sb_Convert_CheckDocumentFile(path): true when the path names a regular
// file (links followed). A FIFO, a device, a socket or a folder is refused
// with sn_Convert_FileRefused ("... is not a regular file") without being
// opened: opening a FIFO for reading waits for a writer, and a device may
// never end. A path that cannot be looked at: the system error, with the
// path in its text.
//
// sb_Convert_ReadDocumentFile(path, max bytes, bytes out): the same check,
// then reads the file whole. It opens without waiting and checks the open
// file again (a path swapped between the two looks cannot make it block);
// a file larger than the bound is refused with sn_Convert_FileRefused
// before anything is read. False with the error pending.
//
// Costs: one stat, one read of the file. No state; any thread.
#pragma once

#include "Convert/ConvertExport.h"

#include <cstdint>
#include <string>

inline constexpr uint32_t sn_Convert_FileRefused = 36003;

QLX_CONVERT_API bool sb_Convert_CheckDocumentFile(const std::string& o_Path);
QLX_CONVERT_API bool sb_Convert_ReadDocumentFile(const std::string& o_Path, uint64_t n_MaxBytes, std::string* po_Bytes);
