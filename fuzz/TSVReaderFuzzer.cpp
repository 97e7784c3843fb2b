// Fuzz target for the pairs (TSV) reader (ExchangeReaderFuzz.h).
#include "ExchangeReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  static constexpr int sai_Formats[] = {es_FormatTSV};
  return si_FuzzExchangeReader(pcb_Data, n_Size, sai_Formats, 1);
}
