// Helpers of the TU record tests: byte strings of records and a TM on
// English (US) -> German (Germany) without files.
#pragma once

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using t_Bytes = std::vector<uint8_t>;

// The 56 zero bytes of a header, then the given item bytes.
inline t_Bytes so_Record(const t_Bytes& ao_Items)
{
  // Filling with zeros first leaves the header zero once the items are copied in behind it: three
  // item bytes give 59 bytes with the items from offset 56, and no items give a bare header.
  t_Bytes ao(CT_TURecord::sn_HeaderSize + ao_Items.size(), 0);
  std::copy(ao_Items.begin(), ao_Items.end(), ao.begin() + CT_TURecord::sn_HeaderSize);
  return ao;
}

inline t_Bytes so_Text(const char* qccz)
{
  // Stops at the first zero byte and leaves the terminator out, so zeros inside a record have to
  // be joined on with operator+.
  return t_Bytes(qccz, qccz + std::strlen(qccz));
}

// The left side is taken by value, so the caller's bytes stay as they were and sums can be
// chained.
inline t_Bytes operator+(t_Bytes a, const t_Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline t_Bytes so_BytesOf(const CT_TURecord& o)
{
  const auto* pcb = static_cast<const uint8_t*>(o.pcco_GetRecord()->pcv_GetData());
  // The record's own length sets the end, not the size of its buffer.
  return t_Bytes(pcb, pcb + o.n_GetLength());
}

inline void sv_SetBytes(CT_TURecord* pco, const t_Bytes& ao)
{
  const CT_Buffer o(ao.data(), static_cast<unsigned>(ao.size()));
  pco->vv_SetRecord(&o);
}

inline std::unique_ptr<CT_TranslationMemory> spo_MakeTM()
{
  const CT_UString o_User(u"anna");
  auto po = std::make_unique<CT_TranslationMemory>(nullptr, &o_User);
  st_TMSetup* pso = po->pso_GetSetup();
  pso->so_Source.n_Primary = CT_Language::eo_English;
  pso->so_Source.n_Sub = CT_Language::eo_EnglishUS;
  // Must agree with the target slots filled below, here just index 0.
  pso->n_Targets = 1;
  pso->aso_Targets[0].n_Primary = CT_Language::eo_German;
  pso->aso_Targets[0].n_Sub = CT_Language::eo_GermanGermany;
  return po;
}

class TURecordErrors : public ::testing::Test
{
protected:
  // The error manager is shared by all tests in the process, so an error left pending by one would
  // show up in the next.
  void SetUp() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
  void TearDown() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
  static uint32_t sn_Error()
  {
    return CT_ErrorManager::spco_ErrorManager->b_IsPending() ? CT_ErrorManager::spco_ErrorManager->n_GetErrorCode() : 0;
  }
};
