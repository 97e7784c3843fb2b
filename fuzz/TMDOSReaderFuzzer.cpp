// Fuzz target for the TM-DOS reader (ExchangeReaderFuzz.h).
#include "ExchangeReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  static constexpr int sai_Formats[] = {es_FormatTMDOS};
  return si_FuzzExchangeReader(pcb_Data, n_Size, sai_Formats, 1);
}
