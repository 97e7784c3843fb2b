// CRC-32 of stored bytes: the one checksum of the record file, the
// reorganisation marker and the linguistic resource file (docs/formats/).
//
// The IEEE 802.3 polynomial, reflected (0xEDB88320), with the register
// started and finished inverted: the value zip, PNG and zlib compute
// ("123456789" gives 0xCBF43926). sn_Crc32 continues a checksum, so a
// checksum over several pieces is sn_Crc32(sn_Crc32(0, a, n), b, m); start
// with 0. A piece of 256 bytes or more is folded 64 bytes per step by
// carry-less multiplication where the CPU has it (about 10 GB/s); the rest,
// and every piece elsewhere, eight bytes per step by tables (slicing by
// eight, about 2 GB/s). Pure: thread-safe, nothing fails.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>
#include <cstdint>

QLX_BASIS_API uint32_t sn_Crc32(uint32_t n_Crc, const void* pv_Bytes, size_t n_Length);
// sn_Crc32(0, pv_Bytes, 16) in one carry-less reduction where the CPU has
// it (two table steps elsewhere), for a caller that checks many 16-byte
// pieces one at a time (the fuzzy index's rows).
QLX_BASIS_API uint32_t sn_Crc32Of16(const void* pv_Bytes);
