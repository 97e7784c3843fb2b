// CT_FSAAnchors: answers the anchor questions of a run (begin and end of a
// word or a line) from the characters before and after the position.
//
// The run-time steps of the automata (FSA.h) ask it whether an anchor
// transition may be followed. This base knows no language: the previous or
// next character 0 stands for the edge of the text, and a word ends only
// there. A runner that knows the language's word terminators derives from
// it and answers the word anchors its own way.
//
// Cheap, no allocation; one object per run, used by one thread.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>

class QLX_LINGUA_API CT_FSAAnchors
{
public:
  CT_FSAAnchors() = default;
  virtual ~CT_FSAAnchors();
  CT_FSAAnchors(const CT_FSAAnchors&) = default;
  CT_FSAAnchors& operator=(const CT_FSAAnchors&) = default;

  // The characters around the position; 0 for none.
  void v_SetContext(char16_t u_Previous, char16_t u_Next)
  {
    m_u_Previous = u_Previous;
    m_u_Next = u_Next;
  }
  char16_t u_GetPrevious() const { return m_u_Previous; }
  char16_t u_GetNext() const { return m_u_Next; }

  // Begin of word or line: no previous character; end of word or line: no
  // next character; any other label: never.
  virtual bool vb_AtAnchor(uint32_t n_Label) const;

protected:
  char16_t m_u_Previous = 0;
  char16_t m_u_Next = 0;
};
