/*
 * Parses a pattern by recursive descent with one current token. v_Scan puts the next token into
 * m_eo_Token and m_u_Value, and eo_Parse starts the descent from so_Expression through so_Term and
 * so_Factor to so_Atom, which re-enters so_Expression for parentheses. Each level returns a
 * st_Part: a node it hands over, plus the size that node will have once its repetitions are
 * written out. The first error is kept in m_eo_Error and stops the scanner, so loops end and
 * callers delete what they hold. Only a complete tree without an error reaches the CT_RX.
 */
#include "Foundation/Lingua/Regex/RXParserInt.h"

#include "Foundation/Lingua/FSA/FSA.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/HexDigit.h"

namespace
{
// Callers also record es_BadPattern, since this alone does not stop the parser.
void sv_OutOfMemory()
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory");
}
}  // namespace

// Only a pointer into the pattern is kept, so the text must outlive the parser unchanged. A null
// pattern reads as length 0.
CT_RXParser::CT_RXParser(CT_RX* pco_RX, const CT_UString* pcco_Pattern, int b_Transducer)
  : m_pco_RX(pco_RX), m_qcu_Pattern(pcco_Pattern ? pcco_Pattern->qcuz_GetString() : u""),
    m_n_Length(pcco_Pattern ? static_cast<unsigned>(pcco_Pattern->vn_GetLength()) : 0),
    m_b_Transducer(b_Transducer != 0)
{
}

// The first error wins: in "[[:alpha:\" the scanner's es_TrailingBackslash survives whatever
// b_NamedClass reports afterwards.
void CT_RXParser::v_SetError(CT_RX::et_Error eo_Error)
{
  if (m_eo_Error == CT_RX::es_OK)
    m_eo_Error = eo_Error;
}

void CT_RXParser::v_Scan()
{
  // After an error nothing moves, so the position stays at the failure for eo_Parse to report.
  if (m_eo_Error != CT_RX::es_OK)
    return;
  m_b_Escaped = false;
  if (m_n_Position >= m_n_Length)
  {
    m_eo_Token = ek_End;
    m_u_Value = 0;
    return;
  }
  const char16_t* qcu = m_qcu_Pattern + m_n_Position;
  const unsigned n_Left = m_n_Length - m_n_Position;
  const char16_t u = qcu[0];
  // The unit is kept for operator tokens too; brackets and transducer symbols rely on it to read a
  // "*" as a plain character.
  m_u_Value = u;
  // At least six units must be left, which makes the four digit positions readable. U+002A yields
  // 0x2A as a character, so it is not a repetition; without four digits the "U" is an ordinary
  // letter.
  if (u == u'U' && n_Left >= 6 && qcu[1] == u'+')
  {
    int i_Value = 0;
    unsigned n = 2;
    for (; n < 6 && i_HexDigit(qcu[n]) >= 0; ++n)
      i_Value = i_Value * 16 + i_HexDigit(qcu[n]);
    if (n == 6)
    {
      m_eo_Token = ek_Char;
      m_u_Value = static_cast<char16_t>(i_Value);
      m_n_Position += 6;
      return;
    }
  }
  if (u == u'\\')
  {
    if (n_Left < 2)
    {
      v_SetError(CT_RX::es_TrailingBackslash);
      return;
    }
    m_eo_Token = ek_Char;
    // Whatever follows the backslash stands for itself: "\n" is the letter n, "\*" a star.
    m_u_Value = qcu[1];
    m_b_Escaped = true;
    m_n_Position += 2;
    return;
  }
  if (u == u'#' && n_Left >= 2 && (qcu[1] == u'<' || qcu[1] == u'>'))
  {
    m_eo_Token = qcu[1] == u'<' ? ek_BeginOfWord : ek_EndOfWord;
    m_n_Position += 2;
    return;
  }
  ++m_n_Position;
  switch (u)
  {
  case u'(':
    m_eo_Token = ek_LeftParen;
    break;
  case u')':
    m_eo_Token = ek_RightParen;
    break;
  case u'{':
    m_eo_Token = ek_LeftBrace;
    break;
  case u'}':
    m_eo_Token = ek_RightBrace;
    break;
  case u'[':
    m_eo_Token = ek_LeftBracket;
    break;
  case u']':
    m_eo_Token = ek_RightBracket;
    break;
  case u'<':
    m_eo_Token = ek_LeftAngle;
    break;
  case u'>':
    m_eo_Token = ek_RightAngle;
    break;
  case u'|':
    m_eo_Token = ek_Bar;
    break;
  case u'*':
    m_eo_Token = ek_Star;
    break;
  case u'+':
    m_eo_Token = ek_Plus;
    break;
  case u'?':
    m_eo_Token = ek_Question;
    break;
  case u'.':
    m_eo_Token = ek_Dot;
    break;
  case u'^':
    m_eo_Token = ek_Caret;
    break;
  case u'$':
    m_eo_Token = ek_Dollar;
    break;
  default:
    m_eo_Token = ek_Char;
    break;
  }
}

// A token not listed ends the term without an error here. In "a**" the second star ends it, and
// eo_Parse then reports es_TrailingGarbage.
bool CT_RXParser::b_CanStartFactor() const
{
  switch (m_eo_Token)
  {
  case ek_Char:
  case ek_LeftParen:
  case ek_LeftBracket:
  case ek_Dot:
  case ek_Caret:
  case ek_Dollar:
  case ek_BeginOfWord:
  case ek_EndOfWord:
  case ek_LeftAngle:
  case ek_RightAngle:
    return true;
  default:
    return false;
  }
}

CT_RX::et_Error CT_RXParser::eo_Parse(unsigned* pn_Position)
{
  m_pco_RX->v_Set();
  v_Scan();
  if (m_eo_Error == CT_RX::es_OK && m_eo_Token == ek_End)
    v_SetError(CT_RX::es_EmptyPattern);
  st_Part so_Root;
  if (m_eo_Error == CT_RX::es_OK)
    so_Root = so_Expression(0);
  if (m_eo_Error == CT_RX::es_OK && m_eo_Token != ek_End)
    v_SetError(CT_RX::es_TrailingGarbage);
  if (m_eo_Error == CT_RX::es_OK)
    m_pco_RX->v_SetTree(so_Root.pco_Node);
  else
    delete so_Root.pco_Node;
  if (pn_Position)
    *pn_Position = m_n_Position;
  return m_eo_Error;
}

// Takes both nodes whatever happens: they end up in the new node or are deleted. A part without a
// node, as left by an error, yields an empty part.
CT_RXParser::st_Part CT_RXParser::so_Join(CT_RXNode::et_Type eo_Type, st_Part so_Left, st_Part so_Right)
{
  if (m_eo_Error == CT_RX::es_OK && so_Left.pco_Node && so_Right.pco_Node &&
      b_CheckWeight(so_Left.n_Weight + so_Right.n_Weight, so_Left.n_Records + so_Right.n_Records))
  {
    CT_RXNode* pco = new CT_RXBinaryNode(eo_Type, so_Left.pco_Node, so_Right.pco_Node);
    if (pco)
      return {pco, so_Left.n_Weight + so_Right.n_Weight, so_Left.n_Records + so_Right.n_Records};
    sv_OutOfMemory();
    v_SetError(CT_RX::es_BadPattern);
  }
  delete so_Left.pco_Node;
  delete so_Right.pco_Node;
  return {};
}

// Both limits are inclusive. so_Join checks them too, so a pattern of 65537 plain characters also
// ends in es_InvalidBrace.
bool CT_RXParser::b_CheckWeight(uint64_t n_Weight, uint64_t n_Records)
{
  if (n_Weight <= CT_RX::sn_MaxExpansion && n_Records <= CT_RX::sn_MaxRecords)
    return true;
  v_SetError(CT_RX::es_InvalidBrace);
  return false;
}

CT_RXParser::st_Part CT_RXParser::so_Char(uint32_t n_Label, uint32_t n_Output)
{
  uint64_t n_Records = 1;
  const CT_UncompiledCharSet* pcco_Set =
    CT_FSA::sb_IsCharSetLabel(n_Label) ? m_pco_RX->pcco_GetSet(n_Label - CT_FSA::es_CharSetBase) : nullptr;
  if (pcco_Set)
  {
    // Equal brackets share a label, so each set is counted once.
    const auto [it, b_New] = m_o_SetRecords.try_emplace(n_Label, 1);
    if (b_New)
    {
      CT_UString o_Members;
      pcco_Set->v_GetMembers(&o_Members);
      // An empty set counts as 1, so repeating it still raises the record total.
      it->second = o_Members.vn_GetLength() > 0 ? o_Members.vn_GetLength() : 1;
    }
    n_Records = it->second;
  }
  CT_RXNode* pco = new CT_RXCharNode(n_Label, n_Output);
  if (!pco)
  {
    sv_OutOfMemory();
    v_SetError(CT_RX::es_BadPattern);
    return {};
  }
  return {pco, 1, n_Records};
}

CT_RXParser::st_Part CT_RXParser::so_Expression(unsigned n_Depth)
{
  st_Part so = so_Term(n_Depth);
  while (m_eo_Error == CT_RX::es_OK && m_eo_Token == ek_Bar)
  {
    v_Scan();
    if (m_eo_Error == CT_RX::es_OK && m_eo_Token == ek_End)
      v_SetError(CT_RX::es_PrematureEnd);
    st_Part so_Right;
    if (m_eo_Error == CT_RX::es_OK)
      so_Right = so_Term(n_Depth);
    // Called after an error too, so that so_Join deletes the left part.
    so = so_Join(CT_RXNode::en_Alternation, so, so_Right);
  }
  return so;
}

CT_RXParser::st_Part CT_RXParser::so_Term(unsigned n_Depth)
{
  if (m_eo_Token == ek_End)
  {
    v_SetError(CT_RX::es_PrematureEnd);
    return {};
  }
  st_Part so = so_Factor(n_Depth);
  // Each new factor becomes the right child, so "abc" gives (ab)c.
  while (m_eo_Error == CT_RX::es_OK && b_CanStartFactor())
    so = so_Join(CT_RXNode::en_Concatenation, so, so_Factor(n_Depth));
  return so;
}

CT_RXParser::st_Part CT_RXParser::so_Factor(unsigned n_Depth)
{
  st_Part so = so_Atom(n_Depth);
  // The scan past an atom can fail after its node was made: in "a\" the node for a exists when the
  // backslash is reported.
  if (m_eo_Error != CT_RX::es_OK)
  {
    delete so.pco_Node;
    return {};
  }
  uint32_t n_Min = 0;
  uint32_t n_Max = 0;
  switch (m_eo_Token)
  {
  case ek_Star:
    n_Max = CT_RXRepetitiveNode::sn_Unbounded;
    v_Scan();
    break;
  case ek_Plus:
    n_Min = 1;
    n_Max = CT_RXRepetitiveNode::sn_Unbounded;
    v_Scan();
    break;
  case ek_Question:
    n_Max = 1;
    v_Scan();
    break;
  case ek_LeftBrace:
    if (!b_Bounds(&n_Min, &n_Max))
    {
      delete so.pco_Node;
      return {};
    }
    break;
  default:
    return so;
  }
  // The automaton builder writes out every copy of a counted repetition:
  // m copies and then n - m optional ones, or one more under a star.
  const bool b_Unbounded = n_Max == CT_RXRepetitiveNode::sn_Unbounded;
  // {2,4} needs 4 copies, {2,} needs 3 and "*" needs 1.
  const uint64_t n_Copies = b_Unbounded ? uint64_t{n_Min} + 1 : n_Max;
  // Nested repetitions multiply: (a{100}){100} weighs 10000, and a further {100} gives 1000000,
  // beyond 65536. Earlier checks hold the weight to 2^16 and the records to 2^22, and the copies
  // are below 2^32, so the 64-bit products cannot overflow.
  const uint64_t n_Weight = so.n_Weight * (n_Copies == 0 ? 1 : n_Copies);
  const uint64_t n_Records = so.n_Records * (n_Copies == 0 ? 1 : n_Copies);
  if (!b_CheckWeight(n_Weight, n_Records))
  {
    delete so.pco_Node;
    return {};
  }
  CT_RXNode* pco = new CT_RXRepetitiveNode(so.pco_Node, n_Min, n_Max);
  if (!pco)
  {
    sv_OutOfMemory();
    v_SetError(CT_RX::es_BadPattern);
    delete so.pco_Node;
    return {};
  }
  return {pco, n_Weight, n_Records};
}

// Starts on the "{" and on success leaves the token after the "}" current. The results are written
// only for valid bounds.
bool CT_RXParser::b_Bounds(uint32_t* pn_Min, uint32_t* pn_Max)
{
  const auto b_Number = [this](bool* pb_Given, uint32_t* pn_Value) {
    *pb_Given = false;
    uint64_t n = 0;
    while (m_eo_Error == CT_RX::es_OK && m_eo_Token == ek_Char && m_u_Value >= u'0' && m_u_Value <= u'9')
    {
      n = n * 10 + (m_u_Value - u'0');
      // Checked at every digit, so n cannot overflow and a written number never equals
      // sn_Unbounded; 4294967294 is the largest accepted.
      if (n >= CT_RXRepetitiveNode::sn_Unbounded)
        return false;
      *pb_Given = true;
      v_Scan();
    }
    *pn_Value = static_cast<uint32_t>(n);
    return true;
  };
  v_Scan();
  bool b_HasMin = false;
  bool b_HasMax = false;
  bool b_Comma = false;
  uint32_t n_Min = 0;
  uint32_t n_Max = 0;
  bool b_Ok = b_Number(&b_HasMin, &n_Min);
  if (b_Ok && m_eo_Token == ek_Char && m_u_Value == u',')
  {
    b_Comma = true;
    v_Scan();
    b_Ok = b_Number(&b_HasMax, &n_Max);
  }
  if (m_eo_Error != CT_RX::es_OK)
    return false;
  if (b_Ok && m_eo_Token == ek_RightBrace)
  {
    if (!b_Comma)
      n_Max = n_Min;
    else if (!b_HasMax)
      n_Max = CT_RXRepetitiveNode::sn_Unbounded;
    // Rejects {0}, {0,0} and {3,2}, so a repetition allows at least one copy.
    if (n_Max != 0 && n_Min <= n_Max)
    {
      *pn_Min = n_Min;
      *pn_Max = n_Max;
      v_Scan();
      return m_eo_Error == CT_RX::es_OK;
    }
  }
  v_SetError(CT_RX::es_InvalidBrace);
  return false;
}

CT_RXParser::st_Part CT_RXParser::so_Atom(unsigned n_Depth)
{
  const uint32_t n_CharOutput = m_b_Transducer ? CT_FSA::es_Identity : CT_FSA::es_Epsilon;
  uint32_t n_Label = 0;
  uint32_t n_Output = n_CharOutput;
  switch (m_eo_Token)
  {
  case ek_LeftParen:
  {
    // The outermost parenthesis is met at depth 0, so 256 levels pass and the 257th fails; this
    // bounds the recursion.
    if (n_Depth >= CT_RX::sn_MaxDepth)
    {
      v_SetError(CT_RX::es_BadPattern);
      return {};
    }
    v_Scan();
    st_Part so = so_Expression(n_Depth + 1);
    if (m_eo_Error == CT_RX::es_OK && m_eo_Token != ek_RightParen)
      v_SetError(CT_RX::es_UnmatchedLeftParenthesis);
    if (m_eo_Error != CT_RX::es_OK)
    {
      delete so.pco_Node;
      return {};
    }
    v_Scan();
    return so;
  }
  case ek_Char:
  case ek_RightAngle:
    n_Label = m_u_Value;
    break;
  case ek_LeftAngle:
    if (m_b_Transducer)
    {
      v_Scan();
      return so_TransducerSymbol();
    }
    n_Label = m_u_Value;
    break;
  case ek_Dot:
    n_Label = CT_FSA::es_Any;
    break;
  case ek_Caret:
    n_Label = CT_FSA::es_BeginOfLine;
    n_Output = CT_FSA::es_Epsilon;
    break;
  case ek_Dollar:
    n_Label = CT_FSA::es_EndOfLine;
    n_Output = CT_FSA::es_Epsilon;
    break;
  case ek_BeginOfWord:
    n_Label = CT_FSA::es_BeginOfWord;
    n_Output = CT_FSA::es_Epsilon;
    break;
  case ek_EndOfWord:
    n_Label = CT_FSA::es_EndOfWord;
    n_Output = CT_FSA::es_Epsilon;
    break;
  case ek_LeftBracket:
    v_Scan();
    n_Label = n_Bracket();
    if (n_Label == 0)
      return {};
    // n_Bracket has already moved past the "]", so the common scan below must be skipped.
    return so_Char(n_Label, n_CharOutput);
  case ek_End:
    v_SetError(CT_RX::es_PrematureEnd);
    return {};
  default:
    v_SetError(CT_RX::es_BadPattern);
    return {};
  }
  v_Scan();
  return so_Char(n_Label, n_Output);
}

// Starts on the token after "[" and reads through the closing "]". Returns the set's label, or 0
// with an error recorded.
uint32_t CT_RXParser::n_Bracket()
{
  CT_UncompiledCharSet* pco_Set = new CT_UncompiledCharSet();
  if (!pco_Set)
  {
    sv_OutOfMemory();
    v_SetError(CT_RX::es_BadPattern);
    return 0;
  }
  if (m_eo_Token == ek_Caret || (m_eo_Token == ek_Char && m_u_Value == u'^'))
  {
    pco_Set->v_SetNegated(1);
    v_Scan();
  }
  while (m_eo_Error == CT_RX::es_OK)
  {
    if (m_eo_Token == ek_End)
    {
      v_SetError(CT_RX::es_UnmatchedLeftBracket);
      break;
    }
    // Closes even in first place, so "[]" is an empty set; as a member it is written "\]".
    if (m_eo_Token == ek_RightBracket)
    {
      v_Scan();
      break;
    }
    // Only "[:" opens a named class. In "[[a]" the inner bracket is added as a member and a is
    // left for the next round.
    if (m_eo_Token == ek_LeftBracket)
    {
      v_Scan();
      if (m_eo_Error == CT_RX::es_OK && m_eo_Token == ek_End)
        v_SetError(CT_RX::es_PrematureEnd);
      else if (b_IsUnescapedChar(u':'))
      {
        v_Scan();
        // The result can be ignored because each failure also sets m_eo_Error, which ends the
        // loop.
        b_NamedClass(pco_Set);
      }
      else
        pco_Set->v_Add(u'[');
      continue;
    }
    if (m_eo_Token == ek_BeginOfWord || m_eo_Token == ek_EndOfWord)
    {
      // "#<" and "#>" stand for both of their characters here.
      pco_Set->v_Add(u'#');
      pco_Set->v_Add(m_eo_Token == ek_BeginOfWord ? u'<' : u'>');
      v_Scan();
      continue;
    }
    // Saved because the look ahead for "-" overwrites it. Operator tokens arrive here as well, so
    // "[.*]" holds a dot and a star.
    const char16_t u_First = m_u_Value;
    v_Scan();
    if (m_eo_Error != CT_RX::es_OK || !b_IsUnescapedChar(u'-'))
    {
      pco_Set->v_Add(u_First);
      continue;
    }
    v_Scan();
    if (m_eo_Error != CT_RX::es_OK)
      break;
    // A hyphen before the closing bracket is no range: "[a-]" holds a and the hyphen.
    if (m_eo_Token == ek_RightBracket)
    {
      pco_Set->v_Add(u_First);
      pco_Set->v_Add(u'-');
      v_Scan();
      break;
    }
    if (m_eo_Token == ek_End)
    {
      v_SetError(CT_RX::es_UnmatchedLeftBracket);
      break;
    }
    pco_Set->v_Add(u_First, m_eo_Token == ek_BeginOfWord || m_eo_Token == ek_EndOfWord ? u'#' : m_u_Value);
    v_Scan();
  }
  if (m_eo_Error != CT_RX::es_OK)
  {
    delete pco_Set;
    return 0;
  }
  // n_Take owns the set from here, also when it returns 0, so it is not deleted again.
  const uint32_t n_Label = m_pco_RX->n_Take(pco_Set);
  if (n_Label == 0)
  {
    sv_OutOfMemory();
    v_SetError(CT_RX::es_BadPattern);
  }
  return n_Label;
}

// Starts after "[:" and consumes the class's own ":]", leaving the outer bracket open.
bool CT_RXParser::b_NamedClass(CT_UncompiledCharSet* pco_Set)
{
  char16_t au_Name[16] = {};
  unsigned n_Length = 0;
  // At most 15 letters fit, keeping the last element as the terminating zero; a sixteenth letter
  // fails the test for ":" below.
  while (m_eo_Error == CT_RX::es_OK && n_Length < 15 && m_eo_Token == ek_Char && m_u_Value >= u'a' && m_u_Value <= u'z')
  {
    au_Name[n_Length++] = m_u_Value;
    v_Scan();
  }
  if (m_eo_Error != CT_RX::es_OK)
    return false;
  if (n_Length == 0 || !(m_eo_Token == ek_Char && m_u_Value == u':'))
  {
    v_SetError(CT_RX::es_IllegalCharClass);
    return false;
  }
  v_Scan();
  const CT_StandardCharClass::et_Class eo_Class = CT_StandardCharClass::seo_FindClass(au_Name);
  if (eo_Class == CT_StandardCharClass::es_None)
  {
    v_SetError(CT_RX::es_IllegalCharClass);
    return false;
  }
  if (m_eo_Error != CT_RX::es_OK || m_eo_Token != ek_RightBracket)
  {
    v_SetError(CT_RX::es_BadPattern);
    return false;
  }
  v_Scan();
  pco_Set->v_Add(eo_Class);
  return m_eo_Error == CT_RX::es_OK;
}

// Starts after the "<". A side left blank keeps es_Epsilon, so "<:b>" writes b without reading and
// "<a:>" reads a and writes nothing.
CT_RXParser::st_Part CT_RXParser::so_TransducerSymbol()
{
  uint32_t n_Input = CT_FSA::es_Epsilon;
  uint32_t n_Output = CT_FSA::es_Epsilon;
  if (m_eo_Error == CT_RX::es_OK && !(m_eo_Token == ek_Char && m_u_Value == u':'))
  {
    if (m_eo_Token == ek_End)
      v_SetError(CT_RX::es_InvalidTransducerSymbolSyntax);
    else if (!b_TransducerLabel(&n_Input))
      return {};
  }
  if (m_eo_Error == CT_RX::es_OK && !(m_eo_Token == ek_Char && m_u_Value == u':'))
    v_SetError(CT_RX::es_InvalidTransducerSymbolSyntax);
  v_Scan();
  if (m_eo_Error == CT_RX::es_OK && m_eo_Token != ek_RightAngle)
  {
    // The error tells how far the symbol got: "<a" lacks its colon and gives
    // es_InvalidTransducerSymbolSyntax, while "<a:" gives es_UnmatchedLeftAngleBracket.
    if (m_eo_Token == ek_End)
      v_SetError(CT_RX::es_UnmatchedLeftAngleBracket);
    else if (!b_TransducerLabel(&n_Output))
      return {};
  }
  if (m_eo_Error == CT_RX::es_OK && m_eo_Token != ek_RightAngle)
    v_SetError(CT_RX::es_UnmatchedLeftAngleBracket);
  if (m_eo_Error != CT_RX::es_OK)
    return {};
  v_Scan();
  return so_Char(n_Input, n_Output);
}

bool CT_RXParser::b_TransducerLabel(uint32_t* pn_Label)
{
  switch (m_eo_Token)
  {
  case ek_LeftBracket:
    v_Scan();
    *pn_Label = n_Bracket();
    // Returns without the scan below, as n_Bracket has consumed the "]"; label 0 means it failed.
    return *pn_Label != 0;
  case ek_Dot:
    *pn_Label = CT_FSA::es_Any;
    break;
  case ek_Caret:
    *pn_Label = CT_FSA::es_BeginOfLine;
    break;
  case ek_Dollar:
    *pn_Label = CT_FSA::es_EndOfLine;
    break;
  case ek_BeginOfWord:
    *pn_Label = CT_FSA::es_BeginOfWord;
    break;
  case ek_EndOfWord:
    *pn_Label = CT_FSA::es_EndOfWord;
    break;
  default:
    *pn_Label = m_u_Value;
    break;  // a character, or any other token as its character
  }
  v_Scan();
  return m_eo_Error == CT_RX::es_OK;
}
