// The parser base: a loop that pulls tokens from a scanner.
//
// CT_RTF_Parse hands each token of its scanner to vb_Parse until vb_Parse
// declines one or the group the parser started in is closed. Parsers share
// one scanner in turn: each is set to the level it starts at and hands the
// closing token of that level back to the scanner (v_UngetToken), so the
// next parser reads it again.
//
// b_Parse answers true when it took at least one token; false when it took
// none or an error is pending (the sticky error, with this location added).
//
// Ownership: the scanner is not owned. Threads: one parse on one thread.
#pragma once

#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/TextExport.h"

#include <cstdint>

class QLX_TEXT_API CT_RTF_Parse
{
public:
  CT_RTF_Parse() = default;
  virtual ~CT_RTF_Parse() = default;
  CT_RTF_Parse(const CT_RTF_Parse&) = delete;
  CT_RTF_Parse& operator=(const CT_RTF_Parse&) = delete;

  // Sets the scanner; i_Level -1 means the scanner's current level. The
  // token count starts from the scanner's.
  void v_Set(CT_RTF_Scanner* pco_Scanner, int i_Level);
  // Runs the loop (see above).
  bool b_Parse();
  // Default: a closing that brings the scanner below the parser's level is
  // pushed back and ends the parse (false); every other token is taken.
  virtual bool vb_Parse(const CT_RTF_Scanner::st_Token* pcso_Token);
  // Reads tokens up to the closing of the group in effect at the call (the
  // first token whose level is below the scanner's level now) and returns
  // it; null at the end of the input or on an error.
  const CT_RTF_Scanner::st_Token* pcso_SkipIntoClosing();

protected:
  const CT_RTF_Parse* pcco_GetParent() const { return m_pcco_Parent; }
  CT_RTF_Scanner* pco_GetScanner() const { return m_pco_Scanner; }
  uint32_t n4_GetTokens() const { return m_n_Tokens; }
  int i_GetLevel() const { return m_i_Level; }

private:
  const CT_RTF_Parse* m_pcco_Parent = nullptr;  // an enclosing parser; none sets it yet
  CT_RTF_Scanner* m_pco_Scanner = nullptr;      // not owned
  uint32_t m_n_Tokens = 0;                      // the scanner's count at the start or last end
  int32_t m_i_Level = 0;                        // a closing below it ends the parse
};
