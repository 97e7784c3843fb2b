// CT_LinguisticResources: what every tool set shares, the reader of the
// linguistic resource file and the global automata loaded from it once.
// Internal to the library.
//
// Made by the tools manager at start-up (and when a test points it at
// another file); each tool set keeps a reference, so the automata and the
// reader live until the manager has let go of them and the last tool set
// built on them is gone, whatever order the shutdown runs in.
//
// After construction nothing changes but the reader's open count (locked
// inside the reader), so any thread may use one object.
#pragma once

#include "Foundation/Lingua/LinguisticTools/ResourceFileInt.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CT_FSA;

class CT_LinguisticResources
{
public:
  static constexpr unsigned sn_Automata = 16;
  static constexpr uint32_t sn_AutomatonBase = 0x100000;

  // Opens the file at the path, loads automata 0x100000 + t for t = 0..15
  // and closes it again. A missing or damaged file leaves no automaton and
  // no error pending (each tool-set load reports it); a missing, empty or
  // damaged automaton leaves its slot null.
  explicit CT_LinguisticResources(std::string o_Path);
  ~CT_LinguisticResources();
  CT_LinguisticResources(const CT_LinguisticResources&) = delete;
  CT_LinguisticResources& operator=(const CT_LinguisticResources&) = delete;

  CT_ResourceFile* pco_GetFile() const { return m_po_File.get(); }
  // The global automaton of a token type 0..15; null when none was loaded.
  const CT_FSA* pcco_GetFSA(unsigned n_Type) const { return n_Type < sn_Automata ? m_apco_FSAs[n_Type] : nullptr; }

private:
  std::unique_ptr<CT_ResourceFile> m_po_File;
  std::array<CT_FSA*, sn_Automata> m_apco_FSAs{};  // owned
};

using CT_SharedResources = std::shared_ptr<const CT_LinguisticResources>;
