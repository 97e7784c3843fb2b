// The RTF scanner: bytes in, tokens out.
//
// CT_RTF_Scanner reads an input (CT_Input, in chunks of the input's size) and
// cuts it into tokens: group openings and closings, control words with their
// parameter, control symbols, \'hh character codes and runs of plain data.
// Every reader of RTF in the system goes through one scanner; code pages are
// the parsers' business, the scanner reads bytes only.
//
// Beside cutting tokens it keeps the group structure:
//   - the level: a "{" at level 0 opens level 1 and carries level 0 itself,
//     its "}" carries level 0 again; an excess "}" carries the level before
//     it and leaves the level one lower (it may go below 0);
//   - the destination in effect (the word that opened the innermost
//     destination group), the level it was opened at and its content letter
//     ('p' before any destination);
//   - a group opening absorbs the destination word after it ("{\fonttbl" and
//     "{\*\foo" are one token each) and a closing carries the word, value,
//     ignorable flag and start offset of the opening it closes;
//   - the \ucN count of each open group (1 unless set), which the parsers
//     set and read: the number of fallback characters after a \uN.
// One token can be pushed back (v_UngetToken); the group state is rewound
// with it and re-applied when the token is delivered again.
//
// Values: a parameter is clamped to 32 bits (-2147483648..2147483647). A
// known toggle written bare reads 1; another known word written bare reads
// its table default (\fs is 24), or has no value when that is 0. A word the
// table does not know is added as a run-time word: with a parameter it
// becomes a value word, without one a toggle with default 1, after "{\*" a
// destination. Letters directly after a parameter end the word and are text
// (\fs24Hello is \fs24 and "Hello"). A space ending a word is consumed.
//
// \binN takes the next N bytes as the data of its group: they are delivered
// as one data token of 2N hexadecimal digits (lower case), so a picture read
// this way is written back as hex. N below 0, or N past the end of the
// input, is error 60017.
//
// Skipped without a token: carriage returns and line feeds between tokens,
// and NUL bytes. A raw tab gives the word \tab, "\" before a line break the
// word \par.
//
// Depth: at most sn_MaxLevel (256) groups are open at once; the opening of
// one more is error 60001 "groups nested too deeply". Everything built from
// the tokens (copies, comparisons and printing of nested groups recurse)
// can rely on that bound.
//
// Errors: the sticky error (CT_ErrorManager); the call that meets it
// delivers no token (null) and adds its location. The first error also ends
// the scan for good: later calls deliver null.
//
// Tokens: pcso_GetNextToken hands out a pointer to a token inside the
// scanner, valid until the next call that reads a token; a data token's
// bytes point into the input's chunk (or the scanner's \bin buffer) and are
// valid as long.
//
// Costs: a data run is scanned with one table test per byte and not copied;
// a control word is one dictionary lookup; only group tokens are copied
// (onto the group stack).
//
// Ownership: the scanner does not own its input; the caller keeps it alive.
// Threads: a scanner belongs to one thread; the run-time words it adds go
// into the process-wide dictionary (Controls.h), which is not guarded.
#pragma once

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/TextExport.h"

#include <cstdint>
#include <string>
#include <vector>

class CT_Input;

class QLX_TEXT_API CT_RTF_Scanner
{
public:
  enum et_Kind : uint32_t
  {
    es_Invalid = 0,  // a \' not followed by two hex digits
    es_GroupOpening = 1,
    es_GroupClosing = 2,
    es_CharacterCode = 3,  // \'hh: value 0..255
    es_Symbol = 4,         // \ and a non-letter: value the character
    es_Word = 5,
    es_Data = 6,
  };

  struct st_Token
  {
    uint32_t n_Start = 0;        // offset of the first byte; for a closing its opening's
    uint32_t n_End = 0;          // offset of the last byte
    int32_t i_Level = 0;         // braces: the level outside their group
    uint32_t h_Destination = 0;  // in effect where the token stands; 0 none
    int32_t i_DestinationLevel = 0;
    CT_RTF_Control::et_Content eo_Content = CT_RTF_Control::es_ContentParagraphs;
    et_Kind eo_Kind = es_Invalid;
    int32_t b_Ignorable = 0;  // group opened with \*
    uint32_t h_Control = 0;   // words; braces of a destination group; 0 none
    int32_t b_HasValue = 0;
    int32_t i_Value = 0;               // see the header comment; "{" 123, excess "}" 125
    char c_Terminator = 0;             // the byte that ended a word; 0 at the end
    const uint8_t* pb_Data = nullptr;  // data tokens
    uint32_t n_Length = 0;             // data tokens
  };

  static constexpr int sn_MaxLevel = 256;

  CT_RTF_Scanner();
  ~CT_RTF_Scanner();
  CT_RTF_Scanner(const CT_RTF_Scanner&) = delete;
  CT_RTF_Scanner& operator=(const CT_RTF_Scanner&) = delete;

  // Starts over on the input (null only forgets the old one): offset 0,
  // level 0, no destination, content 'p', no token pending, \uc 1.
  void v_SetInput(CT_Input* pco_Input);

  // The next token; null at the end of the input or on an error (pending).
  const st_Token* pcso_GetNextToken();
  // Pushes the token just delivered back, rewinding the group state.
  void v_UngetToken();
  // Delivers the current (non-brace) token again, counted again, without
  // touching the group state; for a caller that shortened it in place.
  void v_RegetToken()
  {
    m_b_Pushed = true;
    m_b_Reget = true;
  }
  // The current token, writable for v_RegetToken's callers.
  st_Token* pso_GetToken() { return &m_so_Token; }

  CT_Input* pco_GetInput() const { return m_pco_Input; }
  // Offset of the current byte.
  unsigned n_GetOffset() const;
  // Tokens delivered (a token pushed back and delivered again counts once).
  unsigned n_GetTokens() const { return static_cast<unsigned>(m_i_Tokens); }
  // The group state after the last token delivered.
  int i_GetLevel() const { return m_so_State.i_Level; }
  unsigned h_GetDestination() const { return m_so_State.h_Destination; }
  int i_GetDestinationLevel() const { return m_so_State.i_DestinationLevel; }
  CT_RTF_Control::et_Content eo_GetContent() const { return m_so_State.eo_Content; }

  // The \ucN count of the group in effect (a new group starts with its
  // parent's), and setting it for that group.
  unsigned n_GetUnicodeSkip() const { return m_an_UnicodeSkip[n_LevelSlot()]; }
  void v_SetUnicodeSkip(unsigned n_Count) { m_an_UnicodeSkip[n_LevelSlot()] = n_Count; }

  // Debug output of the current token, the group state and the lookahead
  // through CT_RTF_Out, after "t", "nt" and "l".
  void v_PrintToken() const;
  void v_PrintNextToken() const;
  void v_PrintLookahead() const;
  // One token in the trace form.
  static void sv_PrintToken(const st_Token* pcso_Token);

private:
  // Scans one raw token; false at the end of input or on an error.
  bool b_GetNextToken(st_Token* pso_Token);
  bool b_ScanOneToken(st_Token* pso_Token);
  // The byte at the current place; -1 at the end of the input.
  int i_Char() const { return m_b_End ? -1 : *m_pb_Current; }
  void v_GetNextCharacter();
  bool b_NextChunk();
  void v_ScanData(st_Token* pso_Token);
  void v_ScanControl(st_Token* pso_Token);
  bool b_ScanControlWord(st_Token* pso_Token);
  void v_ScanValue(st_Token* pso_Token, const CT_RTF_Control* pcco_Control, bool b_RunTime);
  void v_ScanCharacterCode(st_Token* pso_Token);
  bool b_ScanBinary(st_Token* pso_Token);
  void v_GroupOpening(st_Token* pso_Token);
  void v_GroupClosing(st_Token* pso_Token);
  void v_Stamp(st_Token* pso_Token) const;
  size_t n_LevelSlot() const
  {
    const int i = m_so_State.i_Level;
    return i < 0 ? 0 : i > sn_MaxLevel ? sn_MaxLevel : static_cast<size_t>(i);
  }

  CT_Input* m_pco_Input = nullptr;  // not owned
  // The current chunk: [first, last]; the current byte at m_pb_Current.
  const uint8_t* m_pb_First = nullptr;
  const uint8_t* m_pb_Last = nullptr;
  const uint8_t* m_pb_Current = nullptr;
  uint64_t m_n_ChunkOffset = 0;  // offset of the chunk's first byte
  bool m_b_ChunkValid = false;
  bool m_b_End = false;     // no byte left
  bool m_b_Failed = false;  // an error ended the scan

  int32_t m_i_Tokens = 0;
  st_Token m_so_Token;  // the token being delivered
  st_Token m_so_State;  // the group state (see the header comment)
  st_Token m_so_Saved;  // the group state before the last brace
  st_Token m_so_Lookahead;
  bool m_b_Lookahead = false;
  bool m_b_Pushed = false;
  bool m_b_Reget = false;
  std::vector<st_Token> m_aso_Stack;           // the opening of each open group, innermost last
  std::string m_o_Word;                        // the control word being read
  std::string m_o_Binary;                      // hex text of the last \bin
  unsigned m_an_UnicodeSkip[sn_MaxLevel + 1];  // \uc per level
};
