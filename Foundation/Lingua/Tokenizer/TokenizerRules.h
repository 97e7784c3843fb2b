// CT_TokenizerParameterBinaryIO: the binary form of tokenizer rules, as the
// linguistic resource file stores a language's rules and as every deep copy
// of CT_TokenizerParameters travels (layout: docs/formats/tokenizer-rules.md).
//
// A 24-byte header (magic, total size, reserved, component count, primary
// and sub-language), then components back to back, each a 12-byte header
// (marker, type, data size) and its data: recognising automata (1), the
// grouping automaton (2), word-list classifiers (3), automaton classifiers
// (4) and the user token classes (5). Automata are compiled automaton
// buffers, word lists CT_CompList images, user classes the image of
// CT_TokenClassBinaryIO.
//
// Order: emission writes the recognising automata from the last list entry
// to the first and reading appends them, so a written-and-read copy lists
// them in reverse (classifiers keep their order); two copies give the
// original order and the original bytes back.
//
// Failures set the sticky error of the linguistic table (unless one is
// pending) and return false: the reader refuses a buffer whose sizes,
// counts, markers, types or contents do not hold (34213 to 34224; every
// size is checked without overflow, so any byte string is safe to read);
// the writer refuses uncompiled automata (34225) and classification
// functions (34226) and then leaves a buffer without its magic, which the
// reader refuses. A failed read leaves the components read before the
// failure in the parameters.
//
// Costs: linear in the size of the buffer (plus each component's own
// check). Static members only; the parameters and buffer belong to the
// calling thread.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>

class CT_Buffer;
class CT_CompList;
class CT_FSA;
class CT_TokenizerParameters;

class QLX_LINGUA_API CT_TokenizerParameterBinaryIO
{
public:
  static constexpr uint32_t sn_Magic = 0x0130BB0C;
  static constexpr uint32_t sn_ComponentMarker = 0x1234ABCD;
  static constexpr unsigned sn_HeaderSize = 24;
  static constexpr unsigned sn_ComponentHeaderSize = 12;

  enum et_Component : uint32_t
  {
    ec_Automaton = 1,
    ec_GroupingAutomaton = 2,
    ec_WordList = 3,
    ec_ClassifyingAutomaton = 4,
    ec_UserClasses = 5,
  };

  // Replaces the buffer's content by the binary form of the parameters.
  static bool sb_Emit(const CT_TokenizerParameters* pcco_Parameters, CT_Buffer* pco_Buffer);
  // Adds the rules of the buffer to the parameters and sets their language.
  static bool sb_Read(CT_TokenizerParameters* pco_Parameters, const CT_Buffer* pcco_Buffer);

private:
  // Each appends its bytes and returns how many: the compiled buffer of a
  // compiled automaton (0 for any other or null), a list's image, a buffer.
  static unsigned sn_Append(CT_Buffer* pco_Buffer, const CT_FSA* pcco_Fsa);
  static unsigned sn_Append(CT_Buffer* pco_Buffer, const CT_CompList* pcco_List);
  static unsigned sn_Append(CT_Buffer* pco_Buffer, const CT_Buffer* pcco_Data);
};
