// CT_TURecord: one translation unit as the TM stores it. The bytes (the TU
// record, docs/formats/tu-record.md) are the truth; the parsed source and
// target texts, their token arrays and the identity key are caches built
// from them on first use and dropped whenever the bytes they come from
// change.
//
// Layout in short: a 56-byte header of system fields, then items, each a 0
// byte, a tag and a payload without 0 bytes; one 0 byte closes the record.
// Tags 1..99 are attributes (payload: value numbers ascending), 100..149
// text fields (field tag - 100; payload: 8-bit text), 150 segments (payload:
// primary language, sub-language or 0xFF for sub-language 0, stored text).
//
// Checked reads: a non-empty record shorter than 56 bytes, or longer and not
// ending in a 0 byte, is refused by vv_Get and vv_SetRecord with 50052
// ("Inconsistent Data") and the record stays as it was. Every search stops
// at the end of the bytes, so damaged items inside a record are skipped or
// end a walk, never read past. Writers first give a bare header (56 bytes)
// its closing 0, and an empty record the 57 bytes of a new one.
//
// With a TM the record uses the TM's names, languages, users, parser and
// tokenizers; a free-standing record (no TM) reads every attribute 1..99 and
// every text field, parses with no headers and has no tokens.
//
// Limit: a segment's stored text holds at most sn_MaxSegmentBytes (4 MiB,
// room for the 1 MiB of text a TMX segment may bring with every character
// written as \uN); a longer one is refused with 50053, the record unchanged.
// The text's parse, tokens and fuzzy-index row then stay bounded too.
//
// Errors: the sticky error; codes 50050 (empty record read), 50051 (empty
// segment text given), 50052 (inconsistent data: a damaged record, a user
// number the TM's list lacks, a language that cannot be stored), 50053 (a
// segment beyond the limit). Failing
// operations add their location and return null, 0 or false.
//
// Ownership: the record owns its headers and formattings; the TM and the
// data files are borrowed. Pointers into the bytes (pc_GetSegment, text
// field cursors) stay valid until the next change of the bytes. One thread
// at a time.
#pragma once

#include "Foundation/Database/MatrixDatabase/MatrixRecord.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "TranslationMemory/AttributeValueSet.h"

#include <cstdint>
#include <functional>
#include <string_view>

class CT_RTF_Formatting;
class CT_RTF_Header;
class CT_StringNumberMap;
class CT_Token;
class CT_TokenDiff;
class CT_TranslationMemory;
class CT_TUMatch;

class CT_TURecord : public CT_MatrixRecord
{
public:
  static constexpr unsigned sn_HeaderSize = 56;
  static constexpr unsigned sn_EmptySize = 57;
  static constexpr uint8_t sn_FirstFieldTag = 100;
  static constexpr uint8_t sn_SegmentTag = 150;
  static constexpr uint8_t sn_AnySub = 0xFF;
  static constexpr unsigned sn_MaxTextField = 49;
  static constexpr size_t sn_MaxSegmentBytes = size_t{4} << 20;

  // System-field codes.
  enum et_SystemField : unsigned
  {
    es_CreationDate = 1,
    es_ChangeDate = 2,
    es_UsageDate = 4,
    es_UsageCount = 8,
    es_CreationUser = 16,
    es_ChangeUser = 32,
    es_Field1024 = 1024,
    es_Field2048 = 2048,
  };
  // Parse modes of pco_ParseSegment.
  enum et_Mode : int
  {
    es_SourceMode = 2,
    es_TargetMode = 3,
  };

  CT_TURecord();
  CT_TURecord(CT_DatabaseDataFile* pco_Input, CT_DatabaseDataFile* pco_Output, CT_TranslationMemory* pco_TM);
  // Bound to the TM's data file for input and output.
  explicit CT_TURecord(CT_TranslationMemory* pco_TM);
  // Bound as the other; copies its paragraph formattings; empty bytes.
  explicit CT_TURecord(const CT_TURecord* pcco_Other);
  ~CT_TURecord() override;

  // The empty record: frees headers and formattings, drops every view.
  void v_Clear();
  // The walk of the items: the record empty, a bare header, or header,
  // items and closing 0 in the layout's order (attributes ascending, each
  // with its values ascending; text fields ascending; segments of distinct
  // languages, each with a text); no unknown tag. A record read from a file
  // may fail it (reads tolerate damage inside items); every change keeps a
  // record that passes it passing.
  bool b_HasValidItems() const;
  CT_TranslationMemory* pco_GetTM() const { return m_pco_TM; }

  // ---- CT_MatrixRecord
  const CT_String* vpcco_GetMatrixString() const override { return nullptr; }
  const CT_TokenArray* vpcco_GetMatrixTokens() const override { return pcco_GetSourceTokens(); }
  // Counted as v_ScanSourceTokens reads them.
  bool vb_CountMatrixTokens(unsigned* pn_Count) const override;
  const CT_String* vpcco_GetIdentityKey() const override;
  void vv_Get(unsigned n_Record) override;
  void vv_Update() override;
  void vv_UpdateHeader() override;
  void vv_SetRecord(const CT_Buffer* pcco_Record) override;
  unsigned vn_GetMatrixRow() const override;
  void vv_SetMatrixRow(unsigned n_Row) override;
  // Views built elsewhere: the source text is parsed here, tokenized and
  // keyed by a builder with a tokenizer of its own (made like the TM's
  // source tokenizer). A record without a TM, or with headers of its own
  // (its parse stores mapped text back into its bytes), has none.
  std::unique_ptr<CT_ViewBuilder> vpo_MakeViewBuilder() override;
  std::unique_ptr<CT_Views> vpo_StartViews() override;
  // Takes a key built by views of the current bytes as its identity key,
  // so that it is not built again here.
  void v_TakeIdentityKey(const CT_String* pcco_Key);

  // ---- system fields and users
  // Codes 1, 2, 4, 8, 1024, 2048 the u32 fields, 16 and 32 the u16 users;
  // other codes are ignored (0 read). The value written is returned.
  unsigned n_SetSystemField(unsigned n_Code, unsigned n_Value);
  unsigned n_GetSystemField(unsigned n_Code) const;
  // For 16 and 32: the user's ordinal in the TM's user list (a new name is
  // entered into the stored list first: CT_TranslationMemory::n_AddUser);
  // an empty name stores 0. 0 with the error pending when the list cannot
  // be written.
  unsigned n_SetSystemField(unsigned n_Code, const CT_String* pcco_User);
  // The name of user field 16 or 32. False when the TM does not keep the
  // field, or (50052) when the list lacks the number even after a reload.
  bool b_GetUserName(unsigned n_Code, CT_String* pco_Out) const;
  // The change user, or the creation user when that is 0; false for none.
  bool b_GetUser(CT_String* pco_Out) const;
  // A known name becomes the change (else the creation) user, as the TM keeps them.
  void v_SetUser(const CT_String* pcco_Name);

  // ---- segments (language numbers of CT_Language)
  // The stored text of the segment, null when there is none.
  const char* pc_GetSegment(unsigned n_Primary, unsigned n_Sub) const;
  const char* pc_GetSourceSegment() const;
  const char* pc_GetTargetSegment() const;
  // Whether vv_SetRecord takes these bytes (else it refuses them with 50052).
  bool b_TakesRecord(const CT_Buffer* pcco_Bytes) const { return b_IsValid(pcco_Bytes); }
  // The stored source text these bytes would give the record, without
  // taking them: null when they hold none, or when vv_SetRecord refuses
  // them. Valid while the bytes are unchanged.
  const char* pc_GetSourceSegmentOf(const CT_Buffer* pcco_Bytes) const;
  // Sets the stored text; 50051 for an empty text, 50052 for a primary
  // language outside 1..255 or a sub-language above 255 and 50053 for a
  // text beyond sn_MaxSegmentBytes, the record unchanged. Drop views: the side's parsed text and tokens (and for the
  // source the identity key) are dropped.
  void v_SetSegment(const char* qccz_Text, unsigned n_Primary, unsigned n_Sub, bool b_DropViews);
  void v_SetSegment(const CT_String* pcco_Text, unsigned n_Primary, unsigned n_Sub, bool b_DropViews);
  void v_SetSourceSegment(const char* qccz_Text);
  void v_SetSourceSegment(const CT_String* pcco_Text);
  void v_SetTargetSegment(const char* qccz_Text);
  void v_SetTargetSegment(const CT_String* pcco_Text);
  // Out becomes the stored text; with from views, the target's (and, when
  // there is no stored text, the source's) token text.
  void v_GetSegmentText(CT_String* pco_Out, unsigned n_Primary, unsigned n_Sub, bool b_FromViews);

  // ---- parsed views
  // Parses the stored segment into out (emptied when there is none); null
  // on a parse error.
  CT_RTF_Text* pco_ParseSegment(CT_RTF_Text* pco_Out, unsigned n_Primary, unsigned n_Sub, int i_Mode);
  const CT_RTF_Text* pco_GetSourceText() const;
  const CT_RTF_Text* pco_GetTargetText() const;
  const CT_TokenArray* pcco_GetSourceTokens() const;
  const CT_TokenArray* pcco_GetTargetTokens() const;
  // Takes the headers as the record's own (either may be null).
  void v_SetHeaders(CT_RTF_Header* pco_FontTable, CT_RTF_Header* pco_StyleSheet);
  const CT_RTF_Header* pcco_GetFontHeader() const { return m_pco_FontHeader; }
  const CT_RTF_Header* pcco_GetStyleHeader() const { return m_pco_StyleHeader; }

  // ---- paragraph formatting
  void v_ResetFormatting();
  // Both formattings become the given one with "nosupersub"; the TM then
  // adapts the target's to its current target language.
  void v_SetFormatting(const CT_RTF_Formatting* pcco_Formatting);
  const CT_RTF_Formatting* pcco_GetSourceFormatting() const;
  const CT_RTF_Formatting* pcco_GetTargetFormatting() const;

  // ---- attributes (kept in step with the bytes)
  const CT_AttributeValueSet* pcco_GetAttributes() const { return &m_o_Attributes; }
  // Rebuilds the set from the attribute items. Reading stops at a tag of
  // 100 or more, and at an attribute above the TM's attribute count.
  void v_ReadAttributes();
  // Replaces the attribute items by the set's entries that hold values.
  void v_WriteAttributes();
  // The set's entries become the record's attributes.
  void v_SetAttributes(const CT_AttributeValueSet* pcco_Set);
  void v_SetAttributeValue(unsigned n_Attribute, unsigned n_Value, bool b_Add);
  void v_SetAttributeValue(unsigned n_Attribute, const CT_String* pcco_Value, bool b_Add);
  void v_SetAttributeValue(const CT_String* pcco_Attribute, const CT_String* pcco_Value, bool b_Add);
  bool b_HasAttributeValue(unsigned n_Attribute, unsigned n_Value) const;
  bool b_HasAttributeValue(unsigned n_Attribute, const CT_String* pcco_Value) const;
  bool b_HasAttributeValue(const CT_String* pcco_Attribute, const CT_String* pcco_Value) const;

  // ---- text fields (numbers 1..49)
  // Walks the text fields: the cursor starts null; true with the number and
  // the cursor on the field's text, false at the end (or at the first
  // field above the TM's field count).
  bool b_GetNextTextField(unsigned* pn_Number, const char** ppcc_Cursor) const;
  // The field's text (out may be null); false and out emptied when absent.
  bool b_GetTextField(CT_String* pco_Out, unsigned n_Field) const;
  // Replaces the field's text; false for a field outside 1..49.
  bool b_SetTextField(const CT_String* pcco_Text, unsigned n_Field);
  // "old, new" when the field holds a text, else the new text.
  bool b_AppendTextField(const CT_String* pcco_Text, unsigned n_Field);
  bool b_RemoveTextField(unsigned n_Field);
  bool b_RemoveTextFields();
  // Without keep the fields are removed first; then each (text, number) of
  // the map is appended.
  void v_SetTextFields(const CT_StringNumberMap* pcco_Map, bool b_Keep);

  // ---- match evaluation against a found TU (TURecordMatch.cpp); this
  // record is the document TU, the segment of the document.
  // Full evaluation into the match, whose found TU is the candidate: this
  // TU's target becomes the found TU's target adapted to the document
  // (variable values substituted), and the match gets the raw value (the
  // exact value, else the similarity) and the formatting, auto-
  // substitution, user and attribute penalties charged. The document text
  // range (null: none) is the segment in its document; with one, the
  // document's placeables and sub-segments go into the target too, and the
  // placeable penalty and the sub-segment delta are charged. Returns the
  // raw value; an error stops it with the location added.
  unsigned n_EvaluateMatch(const CT_RTF_Text* pco_DocumentText, int i_First, int i_Last, CT_TUMatch* pco_Match);
  // 0 when the sources differ in length or identity key, or (with an
  // alignment) a token moved; else 100 less one for each differing
  // variable token whose found source value the found target lacks. A
  // differing token that is not variable, or of another class, gives 0.
  unsigned n_ExactValue(const CT_TURecord* pcco_Found, CT_TokenDiff* pco_Diff) const;
  // With this TU's target a copy of the found TU's: each changed variable
  // token of the document whose found partner's value stands in the target
  // is written there in the target language's conventions (the alignment
  // marks the pair aligned). Returns the number of values replaced.
  unsigned n_AutoSubstitute(const CT_TURecord* pcco_Found, CT_TokenDiff* pco_Diff);
  // The token's value written for the language (the shell's settings
  // decide); true when that differs from the token's text. Tokens of other
  // classes, and switched-off settings, give the text and false.
  static bool sb_LocalizeToken(CT_UString* pco_Out, const CT_Token* pcco_Token, unsigned n_LanguageID);

  // ---- placeables and sub-segments (TURecordPlaceables.cpp)
  // With this TU's target a copy of the found TU's: each placeable of this
  // source aligned with one of the found source, whose document item (the
  // next of its class in the document text's items first..last) differs
  // from the found one, or is a picture or an object, replaces the target's
  // counterpart: a group similar to the found one, a field of the same
  // type, a "HYPERLINK" with "\l" and the same instruction (it keeps its
  // own result). A placeable replaced costs nothing unless the TM's
  // placeable-difference switch is set; one without a counterpart costs
  // one, and so does a differing "HYPERLINK" without "\l", which the
  // target keeps. Returns the number that cost.
  unsigned n_MatchPlaceables(const CT_RTF_Text* pcco_Document, int i_First, int i_Last, const CT_TURecord* pcco_Found,
                             CT_TokenDiff* pco_Diff);
  // The sub-segment delta of the pair: a note, index or contents entry of
  // this source whose text the TM does not know exactly while its partner
  // in the found source differs costs 13 (its target sub-segment stays);
  // a text the TM knows, or an empty one, gives the partner's target
  // sub-segment the TM's translation (1 for one without partner); a target
  // sub-segment the document has no counterpart for brings 7 and, with
  // apply, is deleted. Target sub-segments take the document's numbers.
  // The sum is scaled by 100 / (4 x both sources' token counts), truncated.
  // With apply this TU's target (a copy of the found one) changes and is
  // stored again; without, only the alignment changes (unknown pairs marked
  // changed). An error of the lookups adds the location and gives 0.
  int i_MatchSubSegments(const CT_TURecord* pcco_Found, CT_TUMatch* pco_Match, bool b_Apply);
  // The RTF item a token of a segment text was read from; null for a
  // token of another stream.
  static const CT_RTF_Item* spcco_TokenItem(const CT_Token* pcco_Token);

  // ---- global change (TURecordGlobalChange.cpp)
  // Option bits of a global-change template (its field 2048).
  static constexpr unsigned sn_Replace = 1;  // attributes replaced, text fields cleared first
  static constexpr unsigned sn_MatchCase = 2;
  static constexpr unsigned sn_WholeWords = 4;  // a find counts between blanks or punctuation
  // Applies the template: its dates and usage count when not 0
  // (0xFFFFFFFF clears), its users by name, its attributes (merged, or
  // put in place with sn_Replace), its text fields (appended with ", ", or
  // in place of all with sn_Replace), then the search and replace of its
  // source and target segments ("find", a line feed, "replacement"; a
  // segment of one character does nothing) inside each string item.
  // True when anything changed. The new source is emptied, and receives
  // the changed source in stored form: the record's own source is left to
  // the caller, who must first remove the old index entries (the old source
  // tokens are built before the first replacement). The target is changed
  // in place.
  bool b_GlobalChange(const CT_TURecord* pcco_Template, CT_String* pco_NewSource);

private:
  const uint8_t* pcb_Bytes() const { return static_cast<const uint8_t*>(pcco_GetRecord()->pcv_GetData()); }
  // Gives an empty record its 57 bytes and a bare header its closing 0.
  void v_MakeWritable();
  // The offset of the segment's item (its 0 byte), or 0 when absent.
  unsigned n_FindSegment(unsigned n_Primary, unsigned n_Sub) const;
  // The same in the bytes of a record.
  static unsigned sn_FindSegment(const CT_Buffer* pcco_Bytes, unsigned n_Primary, unsigned n_Sub);
  // The offset of the field's item (its 0 byte), or 0 when absent.
  unsigned n_FindTextField(unsigned n_Field) const;
  // The offset of the first 0 at or after n_From, or the size.
  unsigned n_NextZero(unsigned n_From) const;
  // The offset of the 0 that introduces the first item with a tag of at
  // least n_Tag; the closing 0 (the last byte) when none.
  unsigned n_FirstItemFrom(uint8_t n_Tag) const;
  bool b_IsValid(const CT_Buffer* pcco_Bytes) const;
  // Around a change of the items, with whole-structure checks on: items
  // well formed before stay so after it.
  class CT_ItemsKept
  {
  public:
    explicit CT_ItemsKept(const CT_TURecord* pcco_Record);
    ~CT_ItemsKept();
    CT_ItemsKept(const CT_ItemsKept&) = delete;
    CT_ItemsKept& operator=(const CT_ItemsKept&) = delete;

  private:
    const CT_TURecord* m_pcco_Record;
    bool m_b_Valid;
  };
  void v_DropViews();
  void v_DropSource();
  void v_DropTarget();
  void v_FreeOwned();
  void v_BuildTokens(bool b_Source) const;
  // Tokenizes a side's parsed text into the array (emptied first; nothing
  // without a TM or tokenizer); a long text into a compact array when asked.
  void v_Tokenize(bool b_Source, CT_TokenArray* pco_Tokens, bool b_Compact) const;
  // Calls f with the source tokens for one forward scan (the identity key,
  // a count). Tokens not made yet are made; a long segment's compactly and
  // dropped after the scan, so that the record does not hold them (callers
  // that keep token pointers, such as a match, make them again in full).
  void v_ScanSourceTokens(const std::function<void(const CT_TokenArray*)>& f_Scan) const;
  // The parsed target, changed in place, stored as the target segment; the
  // parsed text stays, the target tokens are dropped.
  void v_StoreTargetText();
  // With own headers: the parsed text's items from the second on are
  // stored back as the segment (views kept) when the stored text named
  // fonts, styles or languages; \lang words are taken out first.
  void v_StoreMapped(CT_RTF_Text* pco_Text, std::string_view o_Stored, unsigned n_Primary, unsigned n_Sub);
  bool b_ReplaceSide(const CT_TURecord* pcco_Template, bool b_Source, unsigned n_Options, CT_String* pco_NewSource);
  unsigned n_TMAttributeLimit() const;
  unsigned n_TMTextFieldLimit() const;

  CT_TranslationMemory* m_pco_TM = nullptr;  // borrowed; null for a free-standing record
  CT_AttributeValueSet m_o_Attributes;
  mutable CT_TokenArray m_o_SourceTokens;
  mutable CT_TokenArray m_o_TargetTokens;
  mutable CT_UString m_o_IdentityKey;
  mutable CT_RTF_Text m_o_SourceText;
  mutable CT_RTF_Text m_o_TargetText;
  CT_RTF_Header* m_pco_FontHeader = nullptr;            // owned
  CT_RTF_Header* m_pco_StyleHeader = nullptr;           // owned
  CT_RTF_Formatting* m_pco_SourceFormatting = nullptr;  // owned
  CT_RTF_Formatting* m_pco_TargetFormatting = nullptr;  // owned
  mutable CT_CString m_o_ScratchC;
  mutable CT_UString m_o_ScratchU;
  // Which caches hold what the bytes say.
  mutable bool m_b_SourceParsed = false;
  mutable bool m_b_TargetParsed = false;
  mutable bool m_b_SourceTokenized = false;
  mutable bool m_b_TargetTokenized = false;
  mutable bool m_b_KeyBuilt = false;
};
