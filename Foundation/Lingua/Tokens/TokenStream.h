// Token streams: where the tokenizer takes its input from.
//
// A stream hands out items one at a time, in source order. An item is one
// character or a token the stream made itself (a placeable of a document),
// and each comes with a new position object that says where in the source it
// stands. Positions travel on into the tokens as their start and end, so a
// caller can map every token back to its place.
//
// The contract of vpco_GetNext(pu_Char, ppco_Token), kept by every stream:
//   - null means the end of the stream; nothing is written then, and every
//     later call returns null too until the stream is set again;
//   - otherwise the call returns a new position, owned by the caller, and
//     writes either a character into *pu_Char and null into *ppco_Token, or
//     a ready-made token (owned by the caller too) into *ppco_Token, whose
//     character is then not used; a character 0 without a token is a blank;
//   - positions of consecutive items need not be comparable.
//
// A stream of characters only may also hand out all its remaining items at
// once (vb_TakePlainText): a reader that takes them so makes a position only
// where it needs one (vpco_MakePosition), instead of one per character.
// Taking them ends the stream as reading them one by one would. A stream
// may also share what makes those positions (vpco_SharePositions, a
// CT_TokenPositionSource): tokens then keep two offsets and make their
// positions only when a caller asks, after the stream is gone.
//
// CT_StringTokenStream streams the characters of a string it copies; each
// call costs O(1) and one position allocation from the position class pool.
// It hands out its text at once too, with positions that are plain indexes.
// Streams and positions belong to one thread at a time.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Strings/String.h"

#include <atomic>
#include <cstdint>
#include <string_view>

class CT_Token;

// Where an item stands in its source. Derived streams add their own data;
// the token that holds a position deletes it through the virtual destructor.
class QLX_LINGUA_API CT_TokenStreamPosition
{
  QLX_TYPE_ROOT(CT_TokenStreamPosition)
public:
  virtual ~CT_TokenStreamPosition();
  // The prototype of the type record.
  explicit CT_TokenStreamPosition(CT_Type* pco_Type);
  CT_TokenStreamPosition(const CT_TokenStreamPosition&) = delete;
  CT_TokenStreamPosition& operator=(const CT_TokenStreamPosition&) = delete;

  // Start-up hook: makes the prototype.
  static void sv_Init();

protected:
  CT_TokenStreamPosition() = default;
};

// What makes the positions of a text taken at once, shared by the stream
// and the tokens that keep offsets into that text. Counted: it is made with
// one use, each holder adds one and releases it, and the last release
// deletes it (any thread). It must not outlive what its positions point at
// (a stream's source text), as the positions themselves must not.
class QLX_LINGUA_API CT_TokenPositionSource
{
public:
  CT_TokenPositionSource() = default;
  CT_TokenPositionSource(const CT_TokenPositionSource&) = delete;
  CT_TokenPositionSource& operator=(const CT_TokenPositionSource&) = delete;

  void v_AddUse() const { m_n_Uses.fetch_add(1, std::memory_order_relaxed); }
  void v_Release() const
  {
    if (m_n_Uses.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  // A new position, owned by the caller, of the character at n_Offset of
  // the text taken; null when there is none.
  virtual CT_TokenStreamPosition* vpco_Make(unsigned n_Offset) const = 0;

protected:
  virtual ~CT_TokenPositionSource();

private:
  mutable std::atomic<uint32_t> m_n_Uses{1};
};

class QLX_LINGUA_API CT_TokenStream
{
public:
  virtual ~CT_TokenStream();
  // The next item; see the contract above.
  virtual CT_TokenStreamPosition* vpco_GetNext(char16_t* pu_Char, CT_Token** ppco_Token) = 0;
  // When every remaining item is a character: sets *po_Text to them (a
  // blank may be 0, as from vpco_GetNext), moves the stream to its end and
  // returns true. The view holds until the stream is set or destroyed.
  // False (the default) leaves the stream as it was.
  virtual bool vb_TakePlainText(std::u16string_view* po_Text);
  // After vb_TakePlainText: a new position, owned by the caller, of the
  // character at n_Offset of the text taken; the same position
  // vpco_GetNext would have made for it.
  virtual CT_TokenStreamPosition* vpco_MakePosition(unsigned n_Offset);
  // After vb_TakePlainText: true when vpco_MakePosition(n) makes nothing but
  // a CT_StringTokenStreamPosition of *pn_Base + n, so that a reader may keep
  // the index and make the position only when it is asked for
  // (CT_Token::v_SetIndexes). False (the default) otherwise.
  virtual bool vb_PositionsAreIndexes(unsigned* pn_Base) const;
  // After vb_TakePlainText: the source of the positions vpco_MakePosition
  // makes, with one use for the caller to release; null (the default) when
  // the stream shares none.
  virtual const CT_TokenPositionSource* vpcco_SharePositions();
  // After vb_TakePlainText: a string whose whole text is the text taken,
  // for a reader to share instead of copying it; null (the default) when
  // the text is no such string.
  virtual const CT_UString* vpcco_PlainString() const;

protected:
  CT_TokenStream() = default;
  CT_TokenStream(const CT_TokenStream&) = default;
  CT_TokenStream& operator=(const CT_TokenStream&) = default;
};

// The index of a character in the streamed string. It answers the type
// queries of CT_TokenStreamPosition: it has no type record of its own.
class QLX_LINGUA_API CT_StringTokenStreamPosition : public CT_TokenStreamPosition
{
  QLX_CLASS_POOL
public:
  explicit CT_StringTokenStreamPosition(unsigned n_Index) : m_n_Index(n_Index) {}
  ~CT_StringTokenStreamPosition() override;

  unsigned n_Get() const { return m_n_Index; }
  void v_Set(unsigned n_Index) { m_n_Index = n_Index; }

private:
  uint32_t m_n_Index;
};

class QLX_LINGUA_API CT_StringTokenStream : public CT_TokenStream
{
public:
  // A stream without a string: it delivers nothing until v_Set.
  CT_StringTokenStream() = default;
  // Streams a copy of the string (null: nothing) from its first character.
  explicit CT_StringTokenStream(const CT_UString* pcco_String) { v_Set(pcco_String); }
  ~CT_StringTokenStream() override;

  // Replaces the streamed string by a copy and rewinds to its first character.
  void v_Set(const CT_UString* pcco_String);

  // One character per call with a CT_StringTokenStreamPosition of its index.
  CT_TokenStreamPosition* vpco_GetNext(char16_t* pu_Char, CT_Token** ppco_Token) override;
  bool vb_TakePlainText(std::u16string_view* po_Text) override;
  CT_TokenStreamPosition* vpco_MakePosition(unsigned n_Offset) override;
  bool vb_PositionsAreIndexes(unsigned* pn_Base) const override;
  // The string when its text was taken from its first character.
  const CT_UString* vpcco_PlainString() const override;

private:
  static constexpr uint32_t sn_NoString = 0xFFFFFFFFu;

  uint32_t m_n_Next = sn_NoString;  // index of the next character
  uint32_t m_n_Taken = 0;           // index of the first character taken at once
  uint32_t m_n_Length = 0;          // characters in m_o_String
  CT_UString m_o_String;
};
