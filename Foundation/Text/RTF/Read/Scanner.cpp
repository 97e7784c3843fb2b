/*
 * Turns RTF bytes into tokens one at a time and tracks the open groups while doing so. Bytes come
 * through i_Char and v_GetNextCharacter, which pull the next chunk from the input on demand.
 * pcso_GetNextToken has b_GetNextToken scan a raw token, stamps it with the group state in
 * m_so_State, and then lets the brace handlers change that state. An opening brace reads ahead, so
 * a pushed-back token, the lookahead and fresh bytes are served in that order. Without an input
 * from v_SetInput the scan just ends.
 */
#include "Foundation/Text/RTF/Read/Scanner.h"

#include "Foundation/Text/RTF/Model/Trace.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Text/HexDigit.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Bytes that end a data run: NUL, tab, line feed, carriage return, "\", "{"
// and "}".
constexpr std::array<bool, 256> sab_DataStop = [] {
  // The index is the unsigned byte value, so bytes from 128 up count as data. NUL stops a run
  // because b_ScanOneToken drops NULs between tokens.
  std::array<bool, 256> ab{};
  for (unsigned char c : {'\0', '\t', '\n', '\r', '\\', '{', '}'})
    ab[c] = true;
  return ab;
}();

bool b_IsLetter(int c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool b_IsDigit(int c)
{
  return c >= '0' && c <= '9';
}

void v_SetError(unsigned n_Code, const char* qccz_Argument)
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(n_Code, u"%S", qccz_Argument);
}
}  // namespace

CT_RTF_Scanner::CT_RTF_Scanner()
{
  m_o_Word.reserve(CT_RTF_Control::sn_GetMaxLength() + 1);
  std::fill(std::begin(m_an_UnicodeSkip), std::end(m_an_UnicodeSkip), 1u);
}

CT_RTF_Scanner::~CT_RTF_Scanner() = default;

void CT_RTF_Scanner::v_SetInput(CT_Input* pco_Input)
{
  m_pco_Input = pco_Input;
  if (!pco_Input)
    return;
  m_pb_First = m_pb_Last = m_pb_Current = nullptr;
  m_n_ChunkOffset = 0;
  // An invalid chunk together with a null m_pb_First makes b_ScanOneToken fetch the first chunk;
  // nothing is read from the input here.
  m_b_ChunkValid = false;
  m_b_End = false;
  m_b_Failed = false;
  m_i_Tokens = 0;
  m_so_Token = m_so_State = m_so_Saved = m_so_Lookahead = st_Token();
  m_b_Lookahead = m_b_Pushed = m_b_Reget = false;
  m_aso_Stack.clear();
  std::fill(std::begin(m_an_UnicodeSkip), std::end(m_an_UnicodeSkip), 1u);
}

unsigned CT_RTF_Scanner::n_GetOffset() const
{
  if (!m_pb_Current)
    return static_cast<unsigned>(m_n_ChunkOffset);
  // Chunk start plus index, plus one at the end of the input, where m_pb_Current rests on the last
  // byte. A single chunk of 10 bytes thus ends at 0 + 9 + 1 = 10.
  return static_cast<unsigned>(m_n_ChunkOffset + static_cast<uint64_t>(m_pb_Current - m_pb_First) + (m_b_End ? 1 : 0));
}

// ---- reading bytes ----

bool CT_RTF_Scanner::b_NextChunk()
{
  const uint8_t* pb = nullptr;
  size_t n = 0;
  // A buffer of zero bytes counts as the end of the input. The pointers stay on the old chunk, so
  // n_GetOffset still works.
  if (!m_pco_Input || !m_pco_Input->vb_GetNextBuffer(&pb, &n) || n == 0)
  {
    // The offset of the end is one past the last byte read.
    m_b_End = true;
    return false;
  }
  // The old chunk's length is added before its pointers are replaced: after a first chunk of 4096
  // bytes the second starts at offset 4096.
  if (m_pb_First)
    m_n_ChunkOffset += static_cast<uint64_t>(m_pb_Last - m_pb_First) + 1;
  m_pb_First = m_pb_Current = pb;
  m_pb_Last = pb + n - 1;
  m_b_ChunkValid = true;
  return true;
}

// Steps to the next byte and fetches a chunk when the current one is used up or marked invalid. At
// the end of the input further calls change nothing.
void CT_RTF_Scanner::v_GetNextCharacter()
{
  if (m_b_End)
    return;
  if (m_b_ChunkValid && m_pb_Current < m_pb_Last)
  {
    ++m_pb_Current;
    return;
  }
  if (!b_NextChunk() && m_pb_Current)
  {
    // Stay on the last byte read; n_GetOffset counts one past it.
    m_pb_Current = m_pb_Last;
  }
}

// ---- scanning one token ----

bool CT_RTF_Scanner::b_GetNextToken(st_Token* pso)
{
  // A \bin0 gives no data: the token after it is scanned instead.
  do
  {
    // A plain run has at least one byte, as b_ScanOneToken handles the stop bytes itself, so an
    // empty data token can only come from b_ScanBinary.
    if (!b_ScanOneToken(pso))
      return false;
  } while (pso->eo_Kind == es_Data && pso->n_Length == 0);
  return true;
}

// Skips line breaks and NULs, then picks the scanner by the first byte. False means the end of the
// input, or an error if m_b_Failed is set.
bool CT_RTF_Scanner::b_ScanOneToken(st_Token* pso)
{
  *pso = st_Token();
  // Either nothing has been read yet, or the last data run used up its chunk and left the fetch of
  // the next one to this call.
  if (!m_b_ChunkValid && !m_b_End)
  {
    if (!m_pb_First)
      b_NextChunk();
    else
      v_GetNextCharacter();
  }
  for (int c = i_Char(); c == '\r' || c == '\n' || c == 0; c = i_Char())
    v_GetNextCharacter();
  // Taken after the skipping, so a token's start is its own first byte.
  pso->n_Start = n_GetOffset();
  switch (const int c = i_Char())
  {
  case -1:
    return false;
  case '\t':
  {
    // The dictionary is asked once per process; later tabs reuse the handle.
    static const unsigned sh_Tab = CT_RTF_Control::sh_GetControl("tab");
    pso->eo_Kind = es_Word;
    pso->h_Control = sh_Tab;
    pso->n_End = pso->n_Start;
    v_GetNextCharacter();
    break;
  }
  case '{':
  case '}':
    pso->eo_Kind = c == '{' ? es_GroupOpening : es_GroupClosing;
    pso->i_Value = c;
    pso->b_HasValue = 1;
    pso->n_End = pso->n_Start;
    v_GetNextCharacter();
    break;
  case '\\':
    // The backslash is consumed here, so v_ScanControl starts on the byte after it while n_Start
    // stays on the backslash.
    v_GetNextCharacter();
    v_ScanControl(pso);
    break;
  default:
    v_ScanData(pso);
    break;
  }
  // The bool results of the word and \bin scanners are dropped on the way here, so their errors
  // are picked up from the error manager. m_b_Failed keeps the scan ended even if the pending
  // error is cleared later.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    m_b_Failed = true;
    return false;
  }
  return true;
}

void CT_RTF_Scanner::v_ScanData(st_Token* pso)
{
  pso->eo_Kind = es_Data;
  pso->pb_Data = m_pb_Current;
  const uint8_t* pb = m_pb_Current;
  while (pb <= m_pb_Last && !sab_DataStop[*pb])
    ++pb;
  pso->n_Length = static_cast<uint32_t>(pb - m_pb_Current);
  // n_End is inclusive: "Hello" at offset 100 has length 5 and ends at 104.
  pso->n_End = pso->n_Start + pso->n_Length - 1;
  if (pb > m_pb_Last)
  {
    // The run reaches the chunk's end: the token keeps pointing into this
    // chunk, and the next token starts with the next chunk.
    m_pb_Current = m_pb_Last;
    // Fetching now could invalidate the bytes pb_Data points to. Until the next scan m_pb_Current
    // rests on a byte that is already consumed.
    m_b_ChunkValid = false;
    return;
  }
  m_pb_Current = pb;
}

void CT_RTF_Scanner::v_ScanControl(st_Token* pso)
{
  const int c = i_Char();
  if (b_IsLetter(c))
  {
    b_ScanControlWord(pso);
    return;
  }
  // Right for a backslash and one more byte; the end, NUL and character code cases set their own
  // end.
  pso->n_End = n_GetOffset();
  switch (c)
  {
  case -1:
  case 0:
    // "\" at the end, or before a NUL: nothing to name.
    pso->eo_Kind = es_Invalid;
    pso->n_End = pso->n_Start;
    return;
  case '\r':
  case '\n':
  {
    static const unsigned sh_Par = CT_RTF_Control::sh_GetControl("par");
    pso->eo_Kind = es_Word;
    pso->h_Control = sh_Par;
    // Only one byte of a CR LF pair is taken; the line feed is skipped before the next token, so
    // the pair gives one \par.
    v_GetNextCharacter();
    return;
  }
  case '\'':
    v_GetNextCharacter();
    v_ScanCharacterCode(pso);
    return;
  default:
    pso->eo_Kind = es_Symbol;
    pso->i_Value = c;
    pso->b_HasValue = 1;
    v_GetNextCharacter();
    return;
  }
}

// Reads the letters, then the parameter, then the terminator. A word the dictionary lacks is added
// on the spot, so a delivered word has a handle other than 0.
bool CT_RTF_Scanner::b_ScanControlWord(st_Token* pso)
{
  pso->eo_Kind = es_Word;
  m_o_Word.clear();
  for (int c = i_Char(); b_IsLetter(c); c = i_Char())
  {
    m_o_Word.push_back(static_cast<char>(c));
    v_GetNextCharacter();
  }
  bool b_RunTime = false;
  unsigned h = CT_RTF_Control::sh_GetControl(m_o_Word.c_str());
  if (h == 0)
  {
    h = CT_RTF_Control::sh_TakeControl(m_o_Word.c_str());
    if (h == 0)
    {
      QLX_ADD_LOCATION();
      return false;
    }
    b_RunTime = true;
  }
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h);
  pso->h_Control = h;
  // Words added earlier at run time also pass as such, because their handles lie above the known
  // ones.
  v_ScanValue(pso, pcco, b_RunTime || h > CT_RTF_Control::sn_GetKnownControls());

  // The terminator: the byte after word and parameter; a space is consumed.
  pso->n_End = n_GetOffset() - 1;
  const int c = i_Char();
  pso->c_Terminator = c < 0 ? '\0' : static_cast<char>(c);
  if (c == ' ')
    v_GetNextCharacter();

  static const unsigned sh_Bin = CT_RTF_Control::sh_GetControl("bin");
  // Tested only after the space is consumed: the binary bytes begin right after that one
  // delimiter.
  if (h == sh_Bin)
    return b_ScanBinary(pso);
  return true;
}

// Sets the value from the parameter or, for a bare word, from its type and default. A run-time
// word of unknown type gets its type here from its first use, and later uses leave it alone.
void CT_RTF_Scanner::v_ScanValue(st_Token* pso, const CT_RTF_Control* pcco, bool b_RunTime)
{
  int c = i_Char();
  const bool b_Negative = c == '-';
  if (b_Negative)
  {
    v_GetNextCharacter();
    c = i_Char();
  }
  // A "-" without a digit after it is consumed as well and gives the value 0.
  if (b_Negative || b_IsDigit(c))
  {
    // Clamped to 32 bits: the magnitude stops growing past 2^31.
    constexpr uint64_t cn_Limit = uint64_t{1} << 31;
    uint64_t n = 0;
    for (; b_IsDigit(c); c = i_Char())
    {
      // Clamping at each digit keeps n * 10 + 9 far below the 64-bit limit, however many digits
      // follow. \fs99999999999 ends as 2147483647, and with a minus sign as -2147483648.
      n = std::min(n * 10 + static_cast<unsigned>(c - '0'), cn_Limit);
      v_GetNextCharacter();
    }
    pso->i_Value =
      b_Negative ? static_cast<int32_t>(-static_cast<int64_t>(n)) : static_cast<int32_t>(std::min(n, cn_Limit - 1));
    pso->b_HasValue = 1;
    if (b_RunTime && pcco->eo_GetType() == CT_RTF_Control::es_TypeUnknown)
      CT_RTF_Control::spco_GetControl(pso->h_Control)->v_SetType(CT_RTF_Control::es_TypeValue);
    return;
  }
  if (b_RunTime && pcco->eo_GetType() == CT_RTF_Control::es_TypeUnknown)
  {
    CT_RTF_Control* pco = CT_RTF_Control::spco_GetControl(pso->h_Control);
    pco->v_SetType(CT_RTF_Control::es_TypeToggle);
    pco->v_SetDefault(1);
  }
  if (pcco->eo_GetType() == CT_RTF_Control::es_TypeToggle)
  {
    // A toggle written bare is on, whatever its default.
    pso->i_Value = 1;
    pso->b_HasValue = 1;
  }
  else if (pcco->i_GetDefault() != 0)
  {
    pso->i_Value = pcco->i_GetDefault();
    pso->b_HasValue = 1;
  }
}

// Starts behind the quote. A byte that is no hex digit is not consumed: \'4g at offset 10 gives an
// invalid token 10..12, and "g" starts the next token.
void CT_RTF_Scanner::v_ScanCharacterCode(st_Token* pso)
{
  const int i_High = i_HexDigit(i_Char());
  if (i_High < 0)
  {
    pso->eo_Kind = es_Invalid;
    pso->n_End = n_GetOffset() - 1;
    return;
  }
  v_GetNextCharacter();
  const int i_Low = i_HexDigit(i_Char());
  if (i_Low < 0)
  {
    pso->eo_Kind = es_Invalid;
    pso->n_End = n_GetOffset() - 1;
    return;
  }
  pso->eo_Kind = es_CharacterCode;
  // \'e4 gives 14 * 16 + 4 = 228.
  pso->i_Value = i_High * 16 + i_Low;
  pso->b_HasValue = 1;
  pso->n_End = n_GetOffset();
  v_GetNextCharacter();
}

bool CT_RTF_Scanner::b_ScanBinary(st_Token* pso)
{
  if (pso->i_Value < 0)
  {
    v_SetError(60017, "'\\bin'");
    QLX_ADD_LOCATION();
    return false;
  }
  static constexpr char sac_Hex[] = "0123456789abcdef";
  const uint32_t n_Bytes = static_cast<uint32_t>(pso->i_Value);
  m_o_Binary.clear();
  for (uint32_t n = 0; n < n_Bytes; ++n)
  {
    // Stepping before every byte but the first leaves the place on the last data byte, which n_End
    // needs, and consumes nothing for \bin0.
    if (n > 0)
      v_GetNextCharacter();
    if (m_b_End)
    {
      v_SetError(60017, "'\\bin'");
      QLX_ADD_LOCATION();
      return false;
    }
    // High half first: the byte 0x4A becomes "4a".
    m_o_Binary.push_back(sac_Hex[*m_pb_Current >> 4]);
    m_o_Binary.push_back(sac_Hex[*m_pb_Current & 15]);
  }
  if (n_Bytes > 0)
  {
    pso->n_End = n_GetOffset();
    v_GetNextCharacter();
  }
  // The word token is turned into a data token. n_Start stays on the backslash of \bin, so the
  // offsets span the source bytes while n_Length counts hex digits.
  pso->eo_Kind = es_Data;
  pso->h_Control = 0;
  pso->b_HasValue = 0;
  pso->i_Value = 0;
  pso->c_Terminator = 0;
  pso->pb_Data = reinterpret_cast<const uint8_t*>(m_o_Binary.data());
  // Twice the largest N, 2147483647, still fits 32 bits.
  pso->n_Length = static_cast<uint32_t>(m_o_Binary.size());
  return true;
}

// ---- delivering tokens ----

void CT_RTF_Scanner::v_Stamp(st_Token* pso) const
{
  pso->i_Level = m_so_State.i_Level;
  pso->h_Destination = m_so_State.h_Destination;
  pso->i_DestinationLevel = m_so_State.i_DestinationLevel;
  pso->eo_Content = m_so_State.eo_Content;
}

const CT_RTF_Scanner::st_Token* CT_RTF_Scanner::pcso_GetNextToken()
{
  if (m_b_Pushed)
  {
    m_b_Pushed = false;
    ++m_i_Tokens;
    if (m_b_Reget)
    {
      m_b_Reget = false;
      return &m_so_Token;
    }
    // v_UngetToken parked the state after the brace on top of the stack; taking it back applies
    // the brace again without scanning.
    if (m_so_Token.eo_Kind == es_GroupOpening || m_so_Token.eo_Kind == es_GroupClosing)
    {
      m_so_State = m_aso_Stack.back();
      m_aso_Stack.pop_back();
    }
    return &m_so_Token;
  }
  if (m_b_Failed)
    return nullptr;
  if (m_b_Lookahead)
  {
    // Copied out and cleared before v_GroupOpening runs, since that overwrites m_so_Lookahead when
    // this token is itself a "{".
    m_so_Token = m_so_Lookahead;
    m_b_Lookahead = false;
  }
  else if (!b_GetNextToken(&m_so_Token))
    return nullptr;

  // Stamped before the brace handlers run, so an opening carries the state outside its group,
  // while a lookahead token, stamped only now, carries the state inside.
  v_Stamp(&m_so_Token);
  if (m_so_Token.eo_Kind == es_GroupOpening)
  {
    v_GroupOpening(&m_so_Token);
    if (m_b_Failed)
      return nullptr;
  }
  else if (m_so_Token.eo_Kind == es_GroupClosing)
    v_GroupClosing(&m_so_Token);
  ++m_i_Tokens;
  return &m_so_Token;
}

void CT_RTF_Scanner::v_GroupOpening(st_Token* pso)
{
  if (m_so_State.i_Level >= sn_MaxLevel)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(60001, u"%S", "groups nested too deeply");
    QLX_ADD_LOCATION();
    m_b_Failed = true;
    return;
  }
  m_so_Saved = m_so_State;
  // The slot follows the level, so the parent's count must be read before the level rises. Writing
  // it to the new slot also replaces what an earlier group at that level left there.
  const unsigned n_ParentSkip = n_GetUnicodeSkip();
  ++m_so_State.i_Level;
  v_SetUnicodeSkip(n_ParentSkip);

  if (!b_GetNextToken(&m_so_Lookahead))
  {
    // When the input ends right after the brace, the opening is still delivered and the next call
    // gives null. After an error nothing is pushed.
    if (!m_b_Failed)
      m_aso_Stack.push_back(*pso);
    return;
  }
  if (m_so_Lookahead.eo_Kind == es_Symbol && m_so_Lookahead.i_Value == '*')
  {
    pso->b_Ignorable = 1;
    if (!b_GetNextToken(&m_so_Lookahead))
    {
      if (m_b_Failed)
        return;
      m_aso_Stack.push_back(*pso);
      return;
    }
    // Only run-time words without a scope are changed; words of the table keep their type. The
    // change is made in the shared dictionary, so the word opens a destination without \* from
    // then on.
    if (m_so_Lookahead.eo_Kind == es_Word && m_so_Lookahead.h_Control > CT_RTF_Control::sn_GetKnownControls())
    {
      CT_RTF_Control* pco = CT_RTF_Control::spco_GetControl(m_so_Lookahead.h_Control);
      if (pco && pco->eo_GetType() != CT_RTF_Control::es_TypeDestination &&
          pco->eo_GetScope() == CT_RTF_Control::es_ScopeNone)
        pco->v_SetType(CT_RTF_Control::es_TypeDestination);
    }
  }
  m_b_Lookahead = true;
  if (m_so_Lookahead.eo_Kind == es_Word)
  {
    const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(m_so_Lookahead.h_Control);
    if (pcco && pcco->eo_GetType() == CT_RTF_Control::es_TypeDestination)
    {
      m_so_State.h_Destination = m_so_Lookahead.h_Control;
      m_so_State.i_DestinationLevel = m_so_State.i_Level;
      // A destination without a content letter of its own keeps the one it inherits.
      if (pcco->eo_GetContent() != CT_RTF_Control::es_ContentNone)
        m_so_State.eo_Content = pcco->eo_GetContent();
      // The opening now reaches to the end of the word: "{\fonttbl" at offset 10 ends at 18. A
      // word that is no destination stays in the lookahead and comes out as the next token.
      pso->n_End = m_so_Lookahead.n_End;
      pso->h_Control = m_so_Lookahead.h_Control;
      pso->i_Value = m_so_Lookahead.i_Value;
      pso->b_HasValue = m_so_Lookahead.b_HasValue;
      pso->c_Terminator = m_so_Lookahead.c_Terminator;
      m_b_Lookahead = false;
    }
  }
  // The stack keeps the opening as delivered: stamped with the state
  // outside the group.
  m_aso_Stack.push_back(*pso);
}

void CT_RTF_Scanner::v_GroupClosing(st_Token* pso)
{
  m_so_Saved = m_so_State;
  // An excess closing has no opening to copy from, so it keeps the stamp it got from the caller.
  if (m_aso_Stack.empty())
  {
    --m_so_State.i_Level;
    return;
  }
  // The stacked opening serves twice: its stamp is the state outside the group, and its word
  // fields are copied to the closing below. n_End stays the closing brace's own offset.
  m_so_State = m_aso_Stack.back();
  m_aso_Stack.pop_back();
  v_Stamp(pso);
  pso->n_Start = m_so_State.n_Start;
  pso->h_Control = m_so_State.h_Control;
  pso->b_Ignorable = m_so_State.b_Ignorable;
  pso->i_Value = m_so_State.i_Value;
  pso->b_HasValue = m_so_State.b_HasValue;
}

// Works for one token at a time, because m_so_Saved holds the state before the last brace only.
void CT_RTF_Scanner::v_UngetToken()
{
  --m_i_Tokens;
  m_b_Pushed = true;
  m_b_Reget = false;
  if (m_so_Token.eo_Kind == es_GroupOpening || m_so_Token.eo_Kind == es_GroupClosing)
  {
    // For a closing this puts the opening back on the stack; for an opening it parks the inner
    // state above it. Either way one pop on redelivery restores things.
    m_aso_Stack.push_back(m_so_State);
    m_so_State = m_so_Saved;
  }
}

// ---- debug output ----

void CT_RTF_Scanner::sv_PrintToken(const st_Token* pcso)
{
  const auto v_Word = [pcso] {
    const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(pcso->h_Control);
    if (!pcco)
      return;
    CT_RTF_Out::sv_Output("%u'\\%s", pcso->h_Control, pcco->qccz_GetText());
    if (pcso->b_HasValue)
      CT_RTF_Out::sv_Output("%d", pcso->i_Value);
    CT_RTF_Out::sv_Output("%c' ", pcso->c_Terminator ? pcso->c_Terminator : ' ');
  };
  const CT_RTF_Control* pcco_Destination = CT_RTF_Control::spcco_GetControl(pcso->h_Destination);
  CT_RTF_Out::sv_Output("[l:%d, d:%s, dl:%d, c:%c] ", pcso->i_Level,
                        pcco_Destination ? pcco_Destination->qccz_GetText() : "-", pcso->i_DestinationLevel,
                        static_cast<char>(pcso->eo_Content));
  switch (pcso->eo_Kind)
  {
  case es_GroupOpening:
    CT_RTF_Out::sv_Output("{ ");
    if (pcso->b_Ignorable)
      CT_RTF_Out::sv_Output("\\* ");
    v_Word();
    break;
  case es_GroupClosing:
    v_Word();
    if (pcso->b_Ignorable)
      CT_RTF_Out::sv_Output("\\* ");
    CT_RTF_Out::sv_Output("} ");
    break;
  case es_CharacterCode:
    CT_RTF_Out::sv_Output("\\('%c')%02x ", pcso->i_Value >= 32 && pcso->i_Value < 127 ? pcso->i_Value : '.',
                          static_cast<unsigned>(pcso->i_Value));
    break;
  case es_Symbol:
    CT_RTF_Out::sv_Output("\\%c ", pcso->i_Value);
    break;
  case es_Word:
    v_Word();
    break;
  case es_Data:
    // The length limits the output because the run has no NUL at its end.
    CT_RTF_Out::sv_Output("<%.*s> ", static_cast<int>(pcso->n_Length), reinterpret_cast<const char*>(pcso->pb_Data));
    break;
  case es_Invalid:
    break;
  }
  CT_RTF_Out::sv_Output("[%u..%u] ", pcso->n_Start, pcso->n_End);
}

void CT_RTF_Scanner::v_PrintToken() const
{
  CT_RTF_Out::sv_Output("t");
  sv_PrintToken(&m_so_Token);
}

void CT_RTF_Scanner::v_PrintNextToken() const
{
  CT_RTF_Out::sv_Output("nt");
  // What is printed is the group state; its kind and word fields are left over from the opening of
  // a closed group.
  sv_PrintToken(&m_so_State);
}

void CT_RTF_Scanner::v_PrintLookahead() const
{
  CT_RTF_Out::sv_Output("l");
  sv_PrintToken(&m_so_Lookahead);
}
