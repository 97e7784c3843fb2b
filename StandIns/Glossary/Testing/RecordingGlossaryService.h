// The glossary stand-in's DDE service, keeping every item it is asked for
// (in order) before it answers as the stand-in does.
#pragma once

#include "StandIns/Glossary/GlossaryService.h"

#include <cstdint>
#include <string>
#include <vector>

class CT_RecordingService : public CT_GlossaryService
{
public:
  using CT_GlossaryService::CT_GlossaryService;
  bool vb_Request(uint32_t n_Conversation, const char* qccz_Item, uint32_t n_Format) override
  {
    ao_Items.emplace_back(qccz_Item);
    return CT_GlossaryService::vb_Request(n_Conversation, qccz_Item, n_Format);
  }
  std::vector<std::string> ao_Items;
};
