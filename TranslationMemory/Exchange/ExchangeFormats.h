// The exchange formats by their codes (TMFile.h, et_ExchangeFormat).
#pragma once

#include "TranslationMemory/Exchange/TMFile.h"

// The exchange-file object of the code for an import or an export, made
// over the database with the TM and the settings (null for an export), in
// the variant the code names. Import takes 0, 1, 2, 3, 5, 6, 8; export 0, 1,
// 2, 4, 5, 6. Another code raises 50007 (import) or 50008 (export) and gives
// null; nothing is opened. The caller deletes the object.
CT_TMFile* spco_MakeExchangeFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM,
                                 st_TMExchangeSettings* pso_Settings, int i_Format, bool b_Import);
