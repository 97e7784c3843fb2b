// Fuzz target for the TM-WIN reader, in its plain form and both
// machine-translation variants (ExchangeReaderFuzz.h).
#include "ExchangeReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  static constexpr int sai_Formats[] = {es_FormatTMWIN, es_FormatLogos, es_FormatSystran};
  return si_FuzzExchangeReader(pcb_Data, n_Size, sai_Formats, 3);
}
