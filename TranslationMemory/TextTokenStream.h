// CT_TextTokenStream: the characters and placeables of an RTF text as a
// token stream, for the tokenizers of the linguistic library.
//
// What a stream delivers, item by item over its range of the text:
//   - a string item: its characters, one per call, each with the position
//     (item, character offset);
//   - a symbol item: the first character of its display text, with
//     position (item, 0); an optional hyphen delivers nothing, so a word
//     split by one stays one token;
//   - a group that is not a paragraph or section unit: one ready token, a
//     CT_PredefinedToken whose class name is the group's identifier and
//     whose class number is the placeable kind below, with character 0
//     (the token holds its own position, equal to the one returned);
//     a "HYPERLINK" field with a result is followed by the characters of
//     its result;
//   - anything else (units, control and formatting items): nothing.
//
// Placeable kinds (the token text is "{" identifier "}" unless said):
//   1 a plain group whose identifier is none of TAG, POPUP, JUMP;
//   2 a field; 3 a plain group "TAG"; 5 a plain group "POPUP" or "JUMP";
//   6 a footnote (text " fn ") or endnote (" en "); 7 an index entry;
//   8 a table-of-contents entry; 0 any other group kind.
// Identifiers are compared exactly.
//
// Contract of the stream: as CT_TokenStream (TokenStream.h); positions and
// tokens handed out belong to the caller. The text must outlive the stream
// and stay unchanged while it is read. One thread at a time. Each call is
// O(1) but for a group, which allocates its token.
//
// A range whose remaining items deliver characters of string items only
// (no symbol, no group) is handed out at once (vb_TakePlainText): the view
// is the one string's own text, or the strings joined in a buffer of the
// stream, and a position is made only when the reader asks for it, the same
// (item, offset) the character-by-character reading gives. This keeps the
// tokenizer from holding one position object per character of a long text.
// What makes those positions is shared (vpcco_SharePositions), so that the
// tokens keep two offsets each and make their positions only when a caller
// asks for them (the placeables of a match), while the text lives.
#pragma once

#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Text/RTF/Model/Text.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CT_TextTokenStreamPosition : public CT_TokenStreamPosition
{
  QLX_TYPE(CT_TextTokenStreamPosition)
public:
  CT_TextTokenStreamPosition(const CT_RTF_Item* pcco_Item, unsigned n_Offset)
    : m_pcco_Item(pcco_Item), m_n_Offset(n_Offset)
  {
  }
  CT_TextTokenStreamPosition(const CT_TextTokenStreamPosition& o)
    : CT_TokenStreamPosition(), m_pcco_Item(o.m_pcco_Item), m_n_Offset(o.m_n_Offset)
  {
  }
  CT_TextTokenStreamPosition& operator=(const CT_TextTokenStreamPosition& o)
  {
    m_pcco_Item = o.m_pcco_Item;
    m_n_Offset = o.m_n_Offset;
    return *this;
  }
  // The type's prototype.
  explicit CT_TextTokenStreamPosition(CT_Type* pco_Type);
  ~CT_TextTokenStreamPosition() override;

  // The position as one of this kind; null for none or another kind.
  static const CT_TextTokenStreamPosition* spcco_Of(const CT_TokenStreamPosition* pcco_Position)
  {
    return pcco_Position == nullptr ? nullptr
                                    : static_cast<const CT_TextTokenStreamPosition*>(
                                        pcco_Position->vpv_IsKindOf(CT_TextTokenStreamPosition::spcco_GetType()));
  }

  const CT_RTF_Item* pcco_Get() const { return m_pcco_Item; }
  unsigned n_Get() const { return m_n_Offset; }
  void v_Set(unsigned n_Offset) { m_n_Offset = n_Offset; }

private:
  const CT_RTF_Item* m_pcco_Item = nullptr;  // not owned
  unsigned m_n_Offset = 0;
};

class CT_TextTokenStream : public CT_TokenStream
{
public:
  // The placeable kinds.
  enum et_Kind : unsigned
  {
    es_Other = 0,
    es_Group = 1,
    es_Field = 2,
    es_Tag = 3,
    es_PopupJump = 5,
    es_Note = 6,
    es_IndexEntry = 7,
    es_ContentsEntry = 8,
  };

  // No text: the stream is at its end.
  CT_TextTokenStream() = default;
  // Items first..last of the text (In rule: 0 and below count from the end).
  CT_TextTokenStream(const CT_RTF_Text* pcco_Text, int i_First, int i_Last) { v_Set(pcco_Text, i_First, i_Last); }
  // Copies text, range and scan state; a nested stream is not taken over.
  CT_TextTokenStream(const CT_TextTokenStream& o);
  CT_TextTokenStream& operator=(const CT_TextTokenStream& o);
  ~CT_TextTokenStream() override;

  void v_Set(const CT_RTF_Text* pcco_Text, int i_First, int i_Last);
  CT_TokenStreamPosition* vpco_GetNext(char16_t* pu_Char, CT_Token** ppco_Token) override;
  bool vb_TakePlainText(std::u16string_view* po_Text) override;
  CT_TokenStreamPosition* vpco_MakePosition(unsigned n_Offset) override;
  const CT_TokenPositionSource* vpcco_SharePositions() override;
  // The string item's string when the text taken is the whole of one.
  const CT_UString* vpcco_PlainString() const override { return m_pcco_Plain; }

  // The kind of a group item (es_Other for items that are none).
  static et_Kind seo_GetKind(const CT_RTF_Item* pcco_Item);

private:
  // The token of a group, and the nested stream of a HYPERLINK result.
  CT_TokenStreamPosition* pco_MakeToken(const CT_RTF_Item* pcco_Group, char16_t* pu_Char, CT_Token** ppco_Token);

  const CT_RTF_Text* m_pcco_Text = nullptr;   // not owned
  const CT_RTF_Item* m_pcco_Item = nullptr;   // the current item
  const CT_UString* m_pcco_String = nullptr;  // the string being delivered, or null
  int m_i_Last = 0;
  int m_i_Current = 0;
  unsigned m_n_Offset = 0;
  std::unique_ptr<CT_TextTokenStream> m_po_Nested;  // a HYPERLINK result
  // After vb_TakePlainText: what makes the positions of the text taken
  // (one use held; null before), and the joined text when there were
  // several string items.
  class CT_Pieces;
  void v_DropPieces();
  const CT_Pieces* m_pcco_Pieces = nullptr;
  std::u16string m_o_Joined;
  const CT_UString* m_pcco_Plain = nullptr;  // see vpcco_PlainString
};
