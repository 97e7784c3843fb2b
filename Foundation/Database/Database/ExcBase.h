// Exceptions of the fuzzy-index engine.
//
// Inside the engine (the matrix file caches, the file pair and its posting
// lists) every failure is thrown: CT_ExcBase carries a numeric code, and
// CT_ExcCache, for failures of the files themselves, adds the file's name.
// The engine's one client catches CT_ExcBase at its border and turns it into
// the sticky error; nothing else in the system throws these.
//
// Codes of CT_ExcBase: 22 bad argument, 32000 wrong magic or letters in the
// data file's header, 32001 version above 1, 32002 damaged data (any stored
// field, slot, entry, list header or link that breaks the format), 32003 a
// list ending before the data needed, 32004 a row missing from a list.
// Codes of CT_ExcCache: the Windows error number of the failing file call
// (2 not found, 5 access denied, 6 not open, 32 sharing violation, 112 disk
// full, ...), 1117 for a cache that still holds changes it could not write
// back when told to drop its pages, or 4402 for a cache made without a file
// name or with a page budget of 2075 bytes or less.
//
// Both are plain values: copying is cheap and never throws a second time.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <cstdint>
#include <string>

class QLX_DATABASE_API CT_ExcBase
{
public:
  explicit CT_ExcBase(uint32_t n_Code) noexcept : m_n_Code(n_Code) {}
  virtual ~CT_ExcBase();
  uint32_t n_GetCode() const noexcept { return m_n_Code; }

  static constexpr uint32_t sn_BadArgument = 22;
  static constexpr uint32_t sn_BadMagic = 32000;
  static constexpr uint32_t sn_BadVersion = 32001;
  static constexpr uint32_t sn_Corrupt = 32002;
  static constexpr uint32_t sn_ListEnds = 32003;
  static constexpr uint32_t sn_RowMissing = 32004;
  static constexpr uint32_t sn_WrongState = 32005;
  static constexpr uint32_t sn_ReadOnly = 32006;
  static constexpr uint32_t sn_LockTooLow = 32009;
  static constexpr uint32_t sn_UserBlockTooLong = 32010;

private:
  uint32_t m_n_Code;
};

class QLX_DATABASE_API CT_ExcCache : public CT_ExcBase
{
public:
  // o_Name: the file's name; empty for a cache made without one.
  CT_ExcCache(uint32_t n_Code, std::u16string o_Name) : CT_ExcBase(n_Code), m_o_Name(std::move(o_Name)) {}
  ~CT_ExcCache() override;
  const std::u16string& o_GetName() const noexcept { return m_o_Name; }

  static constexpr uint32_t sn_BadCache = 4402;
  static constexpr uint32_t sn_ChangesNotWritten = 1117;

private:
  std::u16string m_o_Name;
};

// Throws CT_ExcBase(n_Code); out of line so that the throwing sites stay short.
[[noreturn]] QLX_DATABASE_API void sv_ThrowMatrix(uint32_t n_Code);
