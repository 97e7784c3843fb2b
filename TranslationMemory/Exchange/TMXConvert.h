// The TU record converter: a TU record to a TMX unit and back, and a TM's
// setup to a TMX header (the model of Platform/Markup/TMXModel.h).
//
// Export (b_TURecordToTMX): the dates and users the TM keeps become the
// unit's dates (moved from local time to UTC by the standard-time offset,
// no daylight saving) and ids; each attribute becomes a prop "Att::<name>"
// with its value names in ascending value order joined by ", ", each text
// field a prop "Txt::<name>"; the source segment becomes a variant with the
// source mark, each target segment of the TM a variant in the TM's target
// order. A segment travels as plain text (the stored text parsed and turned
// into its plain-text view), with each group (field, note, picture, tag)
// and each sub-segment marker as a <ph> holding its stored code, so that a
// segment comes back from the program's own file as the TM looks it up. A
// user number the TM cannot name leaves that id out; the unit is still
// converted.
//
// Import (b_TMXToTURecord): the unit's dates (back from UTC), ids (entered
// in the TM's user list when new) and a usage count other than 0; then each
// variant whose language is one of the TM's, the first source variant
// only. The variant's text (text parts; inline parts dropped with their
// content) becomes stored segment text in its language's ANSI code page:
// backslashes and braces escaped, characters the page lacks kept as \uN.
// In the program's own file (sb_KeepsCodes) the <ph> parts are stored code
// and are put back between the text parts as they are.
// Props are left to the caller (the exchange file reads Att:: and Txt::).
//
// Errors: the sticky error; failing steps add their location and answer
// false. An empty text in a TM language raises 50051 (the record keeps
// what it had). One thread at a time; nothing is owned.
#pragma once

#include <string_view>
#include <vector>

class CT_TMXHeader;
class CT_TMXTU;
class CT_TMXTUV;
class CT_TranslationMemory;
class CT_TURecord;
class CT_UString;

// The converter's functions are static members under their b_ names: they
// hold no state, and every caller knows them by these names.
class CT_TURecordConverter
{
public:
  // The creation tool of the program's own TMX headers.
  static constexpr std::u16string_view so_CreationTool = u"MORVEX Lumivar for Windows";
  // Their o-tmf.
  static constexpr std::u16string_view so_Format = u"Quelix 2.0 Format";

  // True for a header of the program's own TMX, whose <ph> parts hold
  // stored code that an import puts back; another tool's codes are dropped.
  static bool sb_KeepsCodes(const CT_TMXHeader* pcco_Header);

  static bool b_TURecordToTMX(CT_TURecord* pco_Record, CT_TranslationMemory* pco_TM, CT_TMXTU* pco_Unit);
  // The record's segment of the language as a variant with the source mark
  // given; false when the record has none or it holds no item after its
  // paragraph (a parse error stays pending).
  static bool b_SegmentToTMX(CT_TURecord* pco_Record, CT_TMXTUV* pco_Variant, int i_Source, unsigned n_Primary,
                             unsigned n_Sub);
  // With check sub-languages off, a variant's sub-language is taken as 1
  // (any variant of the language). The header (may be null) only tells
  // whether <ph> parts are stored code (sb_KeepsCodes); the parser has set
  // the source marks from it. Variants with text in a language the
  // TM does not hold are appended to *papcco_Skipped when given.
  static bool b_TMXToTURecord(const CT_TMXTU* pcco_Unit, const CT_TMXHeader* pcco_Header, CT_TURecord* pco_Record,
                              int i_CheckSubLanguages, std::vector<const CT_TMXTUV*>* papcco_Skipped = nullptr);
  // Empties the text and appends the text parts of the variant; false when
  // it has no content.
  static bool b_CollectTMXText(const CT_TMXTUV* pcco_Variant, CT_UString* pco_Text);
  static bool b_TMToTMXHeader(CT_TranslationMemory* pco_TM, CT_TMXHeader* pco_Header);

  // Stored local seconds to UTC seconds and back, by the standard-time
  // offset; results clamped to 1 .. 2^32-1 (0 stays "not set").
  static unsigned sn_LocalToUniversal(unsigned n_Local);
  static unsigned sn_UniversalToLocal(unsigned n_Universal);
};
