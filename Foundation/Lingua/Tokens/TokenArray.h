// CT_TokenArray: the tokens of one segment, in text order, with the
// segment's surface text and the separator that joins token texts.
//
// The tokenizer fills it, the token diff aligns two of them, the fuzzy-index
// encoders read it and the engine keeps one per segment. It is also the
// array part of CT_AggregateToken. Positions count from 1.
//
// Ownership: the array owns every token in it and deletes them (last to
// first) when it is emptied or destroyed; pco_GiveAt hands one back, and
// v_SetKeepingTokens hands plain tokens to a spare list for reuse.
// Costs: append and access O(1) amortised; v_TakeAt, pco_GiveAt, v_RemoveAt
// and b_Melt O(count); v_Update and n_SurfaceForms linear in the tokens'
// texts (n_SurfaceForms recurses into nested aggregates).
// A long text's array may hold its plain tokens compactly (v_StartCompact,
// CompactTokens.h): a token is then made when asked for, and a pointer from
// pcco_GetAt stays valid while no token whose position is a multiple of 64
// away is asked for and no token is put in or taken out: any 64 neighbours
// at once, enough for forward scans; callers that keep many pointers (a
// token diff) use a plain array.
// An array belongs to one thread at a time. Calls with a position outside
// the array do nothing (getters give null). Nothing fails but allocation.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CT_CompactTokens;
class CT_Token;
class CT_TokenPositionSource;

class QLX_LINGUA_API CT_TokenArray
{
public:
  // An empty array; a separator 0 joins token texts without one.
  explicit CT_TokenArray(char16_t u_Separator = u' ');
  ~CT_TokenArray();
  CT_TokenArray(const CT_TokenArray&) = delete;
  CT_TokenArray& operator=(const CT_TokenArray&) = delete;

  // Deletes every token, empties the surface text and sets the separator.
  void v_Set(char16_t u_Separator);
  // v_Set, except that the tokens of exactly CT_Token (no derived type) go
  // to the back of *papco_Spare while it holds fewer than n_MaxSpare, for
  // the caller to reuse and delete (the rest are deleted), and the surface
  // text stays as it is (for v_SetText to replace).
  void v_SetKeepingTokens(char16_t u_Separator, std::vector<CT_Token*>* papco_Spare, size_t n_MaxSpare);
  void v_SetTokenSeparator(char16_t u_Separator) { m_u_Separator = u_Separator; }
  char16_t u_GetTokenSeparator() const { return m_u_Separator; }

  unsigned n_GetCount() const { return m_po_Compact ? n_CompactCount() : static_cast<unsigned>(m_apco_Tokens.size()); }
  // From now on (the array empty, its text set) plain tokens whose text is
  // the stretch of the surface text between their offsets (from n_Base, made
  // into positions by the source) are held compactly, until the array is
  // emptied.
  void v_StartCompact(uint32_t n_Base, const CT_TokenPositionSource* pcco_Source);
  bool b_IsCompact() const { return m_po_Compact != nullptr; }
  // The surface text as it stands (v_Update rebuilds it).
  const CT_UString* pcco_GetString() const { return &m_o_String; }
  void v_Append(char16_t u_Char) { m_o_String.v_Append(u_Char); }
  void v_Append(const CT_String* pcco_Text) { m_o_String.vv_Append(*pcco_Text); }
  // Replaces the surface text (in its own block when that is not shared).
  void v_SetText(std::u16string_view o_Text) { m_o_String.v_Assign(o_Text); }
  // Replaces the surface text by the string's, shared, not copied.
  void v_ShareText(const CT_UString* pcco_Text) { m_o_String = *pcco_Text; }
  // Appended to an empty surface text, the text is shared, not copied.
  void v_Append(const CT_UString* pcco_Text)
  {
    if (m_o_String.vn_GetLength() == 0)
      m_o_String = *pcco_Text;
    else
      m_o_String.vv_Append(*pcco_Text);
  }

  // Appends a token and takes it.
  void v_Take(CT_Token* pco_Token)
  {
    if (m_po_Compact)
      v_TakeCompact(pco_Token);
    else
      m_apco_Tokens.push_back(pco_Token);
  }
  // Inserts a token before a position (count + 1 appends) and takes it.
  void v_TakeAt(CT_Token* pco_Token, unsigned n_Position);
  // The token at a position; the array keeps it.
  const CT_Token* pcco_GetAt(unsigned n_Position) const
  {
    if (m_po_Compact)
      return pcco_CompactAt(n_Position);
    return n_Position - 1 < m_apco_Tokens.size() ? m_apco_Tokens[n_Position - 1] : nullptr;
  }
  // Removes the token at a position and hands it to the caller.
  CT_Token* pco_GiveAt(unsigned n_Position);
  // Removes the token at a position and deletes it.
  void v_RemoveAt(unsigned n_Position);

  // Tokens count 1 each, aggregates the surface forms of their own array.
  unsigned n_SurfaceForms() const;
  // Rebuilds the surface text: the tokens' texts joined by the separator.
  void v_Update();
  // Merges the tokens at n_Position and n_Position + 1 into one plain token
  // with the first's start, the second's end, the texts joined by the
  // separator and the first's type, class and methods. Refused (false) at
  // the last position and next to a predefined or user-class token. The
  // surface text is not touched.
  bool b_Melt(unsigned n_Position);

  // Checks the array and the arrays of the aggregates in it: every slot
  // holds a token, no token is held twice (anywhere in the nesting, which
  // also rules out an aggregate inside itself), and every type is one of
  // et_Type. O(tokens, nested ones included).
  bool b_IsValid() const;

private:
  void v_DeleteAll();
  unsigned n_CompactCount() const;
  const CT_Token* pcco_CompactAt(unsigned n_Position) const;
  void v_TakeCompact(CT_Token* pco_Token);

  std::vector<CT_Token*> m_apco_Tokens;            // position n at index n - 1; empty while compact
  std::unique_ptr<CT_CompactTokens> m_po_Compact;  // null: the tokens are in m_apco_Tokens
  CT_UString m_o_String;
  char16_t m_u_Separator;
};
