// Tokens: the units the tokenizer cuts from a text and every later stage
// reads (token diff, fuzzy-index encoders, match display, the engine).
//
// A CT_Token carries its surface text, the stream positions where it starts
// and ends, its type (a built-in class, or es_UserDefined with the class
// number beside it), how it was cut and classified, and an optional class
// name of its own.
//
// Ownership: a token owns its two positions and deletes each exactly once.
// The start and end may be one object (a token cut from one stream item);
// giving away or replacing one end then never deletes the object while the
// other end still holds it. Tokens are not copyable.
// A token cut from a text taken at once may hold its positions as character
// offsets instead (v_SetIndexes): each is made the first time it is asked
// for, given away or replaced (by the stream's shared position source, or
// as a CT_StringTokenStreamPosition of the index without one), so a caller
// sees the same objects either way.
//
// CT_PredefinedToken is a token a stream hands over ready-made (a field, a
// picture or a tag of a document): it compares by its class, not its type.
// CT_AggregateToken (AggregateToken.h) is a token that is also an array of
// the tokens it groups.
//
// Every class allocates from its own class pool and registers a type record
// with a prototype made at library start-up. Costs: comparisons are linear in
// the texts; everything else O(1) but v_SetString/v_SetClass (a copy).
// A token belongs to one thread at a time. Nothing here fails but allocation.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <string_view>

class CT_TokenPositionSource;
class CT_TokenStreamPosition;

class QLX_LINGUA_API CT_Token
{
  QLX_TYPE_ROOT(CT_Token)
  QLX_CLASS_POOL
public:
  // The built-in token classes (CT_TokenClass has their names); the last
  // value means a user-defined class whose number is the user type.
  enum et_Type : uint32_t
  {
    es_Undefined = 0,
    es_Predefined = 1,
    es_Word = 2,
    es_Abbr = 3,
    es_Acr = 4,
    es_Alnum = 5,
    es_Num = 6,
    es_Nrng = 7,
    es_Punct = 8,
    es_Date = 9,
    es_Time = 10,
    es_Measure = 11,
    es_Pn = 12,
    es_Money = 13,
    es_Unknown = 14,
    es_UserDefined = 15,
  };
  enum et_ClassificationMethod : uint32_t
  {
    es_NotClassified = 0,  // the tokenizer then sets the type es_Unknown
    es_ByClassifier = 1,   // by the language's classifier lists
    es_ByDefault = 2,      // by the tokenizer's default classifier
  };
  enum et_TokenizationMethod : uint32_t
  {
    es_NotSet = 0,
    es_LongestMatch = 1,  // cut by the longest match of a token automaton
    es_FallBack = 2,      // cut by the fall-back rules (punctuation splitting)
    es_Grouped = 4,       // several tokens grouped into a CT_AggregateToken
  };

  // Copies the string (null: empty) and takes both positions, which may be
  // one object or null. Type, class number and methods 0, no class name.
  CT_Token(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into);
  // A token of a copy of the text, without positions. Type, class number
  // and methods 0, no class name.
  explicit CT_Token(std::u16string_view o_Text) : m_o_String(o_Text) {}
  // The prototype of the type record: an empty token.
  explicit CT_Token(CT_Type* pco_Type);
  // Deletes the start position, the end position unless it is the same
  // object, and the class name.
  virtual ~CT_Token();
  CT_Token(const CT_Token&) = delete;
  CT_Token& operator=(const CT_Token&) = delete;

  // The surface text; the token keeps it.
  virtual const CT_UString* vpcco_GetString() const { return &m_o_String; }
  // The positions; the token keeps ownership. Either may be null.
  virtual const CT_TokenStreamPosition* vpcco_GetFrom() const
  {
    v_MakePositions();
    return m_uo_Positions.so_Made.pco_From;
  }
  virtual const CT_TokenStreamPosition* vpcco_GetInto() const
  {
    v_MakePositions();
    return m_uo_Positions.so_Made.pco_Into;
  }
  // Same run-time type, same type field and equal surface texts.
  virtual bool vb_IsEqual(const CT_Token* pcco_Other) const;
  // vb_IsEqual here; predefined tokens compare their class instead.
  virtual bool vb_IsSimilar(const CT_Token* pcco_Other) const { return vb_IsEqual(pcco_Other); }

  // Sets the type and resets the class number to 0.
  void v_SetType(et_Type eo_Type)
  {
    m_n_Type = static_cast<uint8_t>(eo_Type);
    m_n_UserType = 0;
  }
  et_Type eo_GetType() const { return static_cast<et_Type>(m_n_Type); }
  void v_SetUserType(unsigned n_UserType) { m_n_UserType = n_UserType; }
  unsigned n_GetUserType() const { return m_n_UserType; }
  void v_SetClassificationMethod(et_ClassificationMethod eo) { m_n_Classification = static_cast<uint8_t>(eo); }
  et_ClassificationMethod eo_GetClassificationMethod() const
  {
    return static_cast<et_ClassificationMethod>(m_n_Classification);
  }
  void v_SetTokenizationMethod(et_TokenizationMethod eo) { m_n_Tokenization = static_cast<uint8_t>(eo); }
  et_TokenizationMethod eo_GetTokenizationMethod() const
  {
    return static_cast<et_TokenizationMethod>(m_n_Tokenization);
  }

  // Replaces the surface text by a copy (null: empty).
  void v_SetString(const CT_UString* pcco_String);
  // A null or empty text removes the class name; any other becomes it.
  void v_SetClass(const char16_t* qcuz_Class);
  void v_SetClass(const CT_UString* pcco_Class);
  // The token's own class name (empty text when it holds an empty one),
  // else the exchange name of its built-in type; null for es_UserDefined
  // without a class name. Valid until the class name changes.
  const char16_t* qcuz_GetClass() const;

  // Gives away the start position (the caller owns it); when the end is the
  // same object it becomes null too. pco_GiveInto is the mirror.
  CT_TokenStreamPosition* pco_GiveFrom();
  CT_TokenStreamPosition* pco_GiveInto();
  // Replaces the start position, deleting the old one unless the end still
  // holds it. v_TakeInto is the mirror.
  void v_TakeFrom(CT_TokenStreamPosition* pco_From);
  void v_TakeInto(CT_TokenStreamPosition* pco_Into);

  // Positions by offset of the characters of a text taken at once, made
  // when first needed: by the source (which the token holds a use of until
  // then), or without one as CT_StringTokenStreamPosition objects of the
  // indexes. Equal offsets give one object for both ends. Replaces the
  // positions held.
  void v_SetIndexes(uint32_t n_From, uint32_t n_Into, const CT_TokenPositionSource* pcco_Source = nullptr);
  // Makes the token as new for a copy of the text (reusing the text's block
  // when the token alone holds it): no positions (deleting those held),
  // type, class number and methods 0, no class name. For plain tokens a
  // tokenizer keeps between calls.
  void v_Reuse(std::u16string_view o_Text);

  // The offsets and source v_SetIndexes gave, while the positions are not
  // made yet; false once they are (or were never offsets).
  bool b_GetIndexes(uint32_t* pn_From, uint32_t* pn_Into, const CT_TokenPositionSource** ppcco_Source) const
  {
    if (!m_b_Pending)
      return false;
    *pn_From = m_uo_Positions.so_Pending.n_From;
    *pn_Into = m_uo_Positions.so_Pending.n_Into;
    *ppcco_Source = m_uo_Positions.so_Pending.pcco_Source;
    return true;
  }

  // The first character of the surface text is an upper-case letter.
  bool b_IsCapitalized() const;

  // Start-up hook: makes the prototype.
  static void sv_Init();

protected:
  // Empty token for derived classes.
  CT_Token() = default;
  // Same run-time type, same type field and equal surface texts (this
  // token's vpcco_GetString against the other's), without any override.
  bool b_SameTypeAndText(const CT_Token* pcco_Other) const;

private:
  // Reads and writes the fields of plain tokens it holds as entries.
  friend class CT_CompactTokens;

  // The positions as objects, owned (the end may be the start's object).
  struct st_Made
  {
    CT_TokenStreamPosition* pco_From;
    CT_TokenStreamPosition* pco_Into;
  };
  // The positions as offsets still to be made, with one use of their
  // source (null: string indexes).
  struct st_Pending
  {
    uint32_t n_From;
    uint32_t n_Into;
    const CT_TokenPositionSource* pcco_Source;
  };
  // One or the other, as m_b_Pending says; every change writes a whole
  // member.
  union ut_Positions
  {
    st_Made so_Made;
    st_Pending so_Pending;
  };

  // Makes the positions still held as offsets.
  void v_MakePositions() const
  {
    if (m_b_Pending)
      v_MakeIndexedPositions();
  }
  void v_MakeIndexedPositions() const;
  // Deletes the positions held (objects or offsets).
  void v_DropPositions()
  {
    if (m_b_Pending || m_uo_Positions.so_Made.pco_From || m_uo_Positions.so_Made.pco_Into)
      v_DeletePositions();
  }
  void v_DeletePositions();

  CT_UString m_o_String;
  // Made from the offsets on first need, hence mutable.
  mutable ut_Positions m_uo_Positions{st_Made{nullptr, nullptr}};
  CT_UString* m_pco_Class = nullptr;  // owned; null without a class name
  uint32_t m_n_UserType = 0;          // 0 for built-in types, 33 and above for user classes
  // The et_Type in a byte: a long segment holds hundreds of thousands of
  // tokens, and the byte keeps a token at 56 bytes.
  uint8_t m_n_Type = es_Undefined;
  uint8_t m_n_Classification = es_NotClassified;
  uint8_t m_n_Tokenization = es_NotSet;
  mutable bool m_b_Pending = false;
};

class QLX_LINGUA_API CT_PredefinedToken : public CT_Token
{
  QLX_TYPE(CT_PredefinedToken)
  QLX_CLASS_POOL
public:
  // Type es_Predefined, class number 0, no class name.
  CT_PredefinedToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into);
  // Type es_Predefined with a class name (null or empty: none) and number:
  // what a text stream makes for a placeable.
  CT_PredefinedToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into,
                     const CT_UString* pcco_Class, unsigned n_UserType);
  explicit CT_PredefinedToken(CT_Type* pco_Type);
  ~CT_PredefinedToken() override;

  // Similar and equal surface texts.
  bool vb_IsEqual(const CT_Token* pcco_Other) const override;
  // Same run-time type, same class number and the same class text
  // (qcuz_GetClass; two null texts count as equal). The type is not compared.
  bool vb_IsSimilar(const CT_Token* pcco_Other) const override;

  static void sv_Init();
};
