/*
 * Moves translation units between a TM's records and the TMX model, and describes a TM's setup in
 * a TMX header. On export a stored segment is parsed into RTF items, which are sorted into text
 * parts and placeholders; on import the file's header decides whether placeholders go back into
 * the stored bytes or are left out. The two directions depend on each other: the import tests the
 * tool name, format and data type that the export writes. No state is kept between calls. A false
 * answer can mean "nothing there" as well as a failure, so callers check the pending error.
 */
#include "TranslationMemory/Exchange/TMXConvert.h"

#include "Foundation/Text/RTF/Write/Emit.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Markup/TMXModel.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
// Shares its index with the date arrays in b_TMXToTURecord and b_TURecordToTMX, so the order
// creation, change, last usage must stay the same in all three. The codes also serve as bits of
// the setup's n_SystemFields.
constexpr unsigned sn_DateCodes[] = {CT_TURecord::es_CreationDate, CT_TURecord::es_ChangeDate,
                                     CT_TURecord::es_UsageDate};

unsigned sn_Clamp(int64_t i_Seconds)
{
  // The argument is 64 bits wide so that a time moved below zero ends at 1 instead of wrapping to
  // a far future date: 100 with an offset of -3600 gives -3500, hence 1. A result of 0 would read
  // as a date that is not set.
  return static_cast<unsigned>(std::clamp<int64_t>(i_Seconds, 1, 0xFFFFFFFFll));
}

unsigned sn_LocaleOf(unsigned n_Primary, unsigned n_Sub)
{
  return CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0);
}

// The TM's source or target language matching (primary, *sub) by the TM's
// rule (a sub-language below 3 stands for any); *sub becomes the TM's.
bool sb_FindTMLanguage(const CT_TranslationMemory* pcco_TM, unsigned n_Primary, unsigned* pn_Sub)
{
  // The source language is tried before the targets, so it wins when a loose sub-language would
  // fit both.
  if (pcco_TM->b_IsSourceLanguage(n_Primary, pn_Sub))
    return true;
  const st_TMSetup* pcso = pcco_TM->pcso_GetSetup();
  // The count is capped at the array's size, so that a larger number in the setup cannot lead past
  // aso_Targets.
  const unsigned n_Targets = std::min<unsigned>(pcso->n_Targets, st_TMSetup::sn_MaxTargets);
  for (unsigned n = 0; n < n_Targets; ++n)
  {
    const st_TMLanguage& o = pcso->aso_Targets[n];
    // With a target of sub-language 2, a given 1 matches and becomes 2, while a given 5 does not
    // match. Of two targets with the same primary language, a value below 3 takes the one listed
    // first.
    if (o.n_Primary == n_Primary && (*pn_Sub < 3 || *pn_Sub == o.n_Sub))
    {
      *pn_Sub = o.n_Sub;
      return true;
    }
  }
  return false;
}

// Fixed-width 8-bit text of the setup (system ANSI page), up to its first 0.
CT_UString so_SetupText(const char* ac, size_t n_Size)
{
  // A field filled to its last byte has no 0; the search then ends at n_Size and the whole field
  // is taken, without reading beyond it.
  return CT_UString(ac, static_cast<size_t>(std::find(ac, ac + n_Size, '\0') - ac));
}

// The TM's font table as RTF and its style sheet in the own notation
// (empty tables for a TM without them).
std::string so_TMTable(const CT_TranslationMemory* pcco_TM, bool b_FontTable)
{
  const CT_RTF_Header* pcco_Header = pcco_TM->pco_GetHeader();
  CT_MemoryOutput o_Out;
  if (b_FontTable)
  {
    // Stands in for a missing table and is declared in this block because it must live until the
    // emit call has read it.
    const CT_RTF_FontTable o_Empty;
    const CT_RTF_FontTable* pcco_Table = pcco_Header ? pcco_Header->pco_GetFontTable() : nullptr;
    CT_RTF_EmitFontTable(o_Out, pcco_Table ? pcco_Table : &o_Empty, 0);
  }
  else
  {
    const CT_RTF_StyleSheet o_Empty;
    const CT_RTF_StyleSheet* pcco_Sheet = pcco_Header ? pcco_Header->pco_GetStyleSheet() : nullptr;
    CT_RTF_EmitStyleSheet(o_Out, pcco_Sheet ? pcco_Sheet : &o_Empty, 1, 0);
  }
  return std::string(o_Out.o_GetBytes());
}

void sv_AddProp(CT_TMXHeader* pco_Header, std::u16string_view o_Type, const CT_UString& o_Value)
{
  if (o_Value.vn_GetLength() != 0)
    pco_Header->ao_Props.emplace_back(o_Type, o_Value.o_GetText());
}

// Appends stored code to the variant as a placeholder, joined to one that
// ends the content, so that a run of codes is one <ph>.
void sv_AddCode(CT_TMXTUV* pco_Variant, std::u16string_view o_Code)
{
  if (o_Code.empty())
    return;
  // Only the last part counts: two codes in a row share a placeholder, but a text part between
  // them starts a new one, which keeps text and codes in their order.
  if (!pco_Variant->apco_Content.empty())
    if (auto* pco_Last = pco_IsA<CT_TMXPh>(pco_Variant->apco_Content.back().get()))
      return pco_Last->o_Text.v_Append(o_Code);
  CT_TMXPh o_Part;
  o_Part.o_Text.v_Set(o_Code.data(), o_Code.size());
  pco_Variant->v_AddContent(&o_Part);
}

// The length of a sub-segment marker at the start of the text ("{N>" opens
// a sub-segment, "<N}" closes it, "<}N{>" parts two of its texts), else 0.
size_t sn_MarkerLength(std::u16string_view o)
{
  // Counts the digits from position n on. It stops at the end of the text, so the positions
  // computed from its result stay within the range that substr accepts.
  const auto n_Digits = [&](size_t n) {
    size_t m = n;
    while (m < o.size() && o[m] >= u'0' && o[m] <= u'9')
      ++m;
    return m - n;
  };
  const auto b_At = [&](size_t n, std::u16string_view o_Text) { return o.substr(n, o_Text.size()) == o_Text; };
  // The parting marker has two characters before its number and two after it: "<}12{>" has 2
  // digits, the "{>" is looked for at position 4, and the length is 4 + 2 = 6. Without a digit it
  // is ordinary text.
  if (b_At(0, u"<}"))
  {
    const size_t n = n_Digits(2);
    return n != 0 && b_At(2 + n, u"{>") ? 4 + n : 0;
  }
  if (o.empty() || (o[0] != u'{' && o[0] != u'<'))
    return 0;
  const size_t n = n_Digits(1);
  // The closing character must fit the opening one: "{7>" and "<7}" give 2 + 1 = 3, whereas "{7}"
  // gives 0 and stays text.
  return n != 0 && 1 + n < o.size() && o[1 + n] == (o[0] == u'{' ? u'>' : u'}') ? 2 + n : 0;
}

// Appends plain text to the variant, each sub-segment marker in it as the
// stored code it came from (its braces escaped).
void sv_AddText(CT_TMXTUV* pco_Variant, std::u16string_view o_Text)
{
  // Start of the plain text not yet added. In "ab{1>cd" the marker is found at 2 with length 3:
  // "ab" goes out as text, the marker as code, n and n_Start move to 5, and "cd" follows after the
  // loop.
  size_t n_Start = 0;
  for (size_t n = 0; n < o_Text.size();)
  {
    const size_t n_Marker = sn_MarkerLength(o_Text.substr(n));
    if (n_Marker == 0)
    {
      ++n;
      continue;
    }
    if (n > n_Start)
      pco_Variant->v_AddText(o_Text.substr(n_Start, n - n_Start));
    std::u16string o_Code;
    for (const char16_t u : o_Text.substr(n, n_Marker))
    {
      // An unescaped brace would open or close a group when the code is parsed as stored text, so
      // "{1>" travels as "\{1>". The angle brackets need no escape.
      if (u == u'{' || u == u'}')
        o_Code += u'\\';
      o_Code += u;
    }
    sv_AddCode(pco_Variant, o_Code);
    n += n_Marker;
    n_Start = n;
  }
  if (n_Start < o_Text.size())
    pco_Variant->v_AddText(o_Text.substr(n_Start));
}

// The stored code of one item, 8-bit bytes above 0x7F as hex escapes (which
// read back as the same characters), so that a placeholder is ASCII.
std::u16string so_StoredCode(const CT_RTF_Text* pcco_Text, unsigned n_Item)
{
  CT_MemoryOutput o_Out;
  // First and last item are the same, so just this one item is written.
  CT_RTF_EmitDatabase(o_Out, pcco_Text, n_Item, n_Item, 0);
  static constexpr char sac_Hex[] = "0123456789abcdef";
  std::u16string o_Code;
  for (const char c : o_Out.o_GetBytes())
  {
    // A plain char may be signed; without the cast a byte above 0x7F could turn negative and spoil
    // both the test and the table index. Byte 0xE4 becomes the four characters \'e4.
    const auto n = static_cast<unsigned char>(c);
    if (n < 0x80)
      o_Code += static_cast<char16_t>(n);
    else
      o_Code += {u'\\', u'\'', static_cast<char16_t>(sac_Hex[n >> 4]), static_cast<char16_t>(sac_Hex[n & 15])};
  }
  return o_Code;
}

// Sets the segment of the language from a variant of the program's own TMX
// whose placeholders hold stored code: the text parts in the stored form of
// plain text, the codes as they are (printable ASCII; any other character
// as text, so that no control character or 0 byte enters stored text).
void sv_SetCodedSegment(CT_TURecord* pco_Record, const CT_TMXTUV* pcco_Variant, unsigned n_Primary, unsigned n_Sub)
{
  // Characters are encoded for the page of the segment's own language, not for that of the running
  // system.
  const uint32_t n_CodePage = CT_LocaleInfo::sn_GetDefaultANSICodePage(sn_LocaleOf(n_Primary, n_Sub));
  CT_MemoryOutput o_Bytes;
  for (const auto& pco_Part : pcco_Variant->apco_Content)
  {
    const std::u16string_view o_Text = pco_Part->o_Text.o_GetText();
    // Text and placeholders are appended in the variant's order. A part that is neither of the two
    // is dropped with its content.
    if (pco_IsA<CT_TMXText>(pco_Part.get()) != nullptr)
      CT_RTF_Emit::sv_EmitStoredText(&o_Bytes, o_Text.data(), o_Text.size(), n_CodePage);
    else if (pco_IsA<CT_TMXPh>(pco_Part.get()) != nullptr)
      for (const char16_t u : o_Text)
      {
        // Copied without escaping, so that backslashes and braces act as code again. Passing them
        // through sv_EmitStoredText would turn the code into visible text.
        if (u >= 0x20 && u < 0x80)
        {
          const char c = static_cast<char>(u);
          o_Bytes.vv_Append(&c, 1);
        }
        else
          CT_RTF_Emit::sv_EmitStoredText(&o_Bytes, &u, 1, n_CodePage);
      }
  }
  const std::string o_Stored(o_Bytes.o_GetBytes());
  pco_Record->v_SetSegment(o_Stored.c_str(), n_Primary, n_Sub, true);
}

bool sb_HasCode(const CT_TMXTUV* pcco_Variant)
{
  return std::any_of(pcco_Variant->apco_Content.begin(), pcco_Variant->apco_Content.end(),
                     [](const auto& pco) { return pco_IsA<CT_TMXPh>(pco.get()) != nullptr; });
}
}  // namespace

unsigned CT_TURecordConverter::sn_LocalToUniversal(unsigned n_Local)
{
  // The offset is what has to be added to local time to get UTC. With an offset of -3600, local
  // 10000 becomes 6400, and sn_UniversalToLocal turns 6400 back into 10000; only clamped values
  // fail to return.
  return sn_Clamp(int64_t{n_Local} + CT_Time::si_GetStandardOffset());
}

unsigned CT_TURecordConverter::sn_UniversalToLocal(unsigned n_Universal)
{
  return sn_Clamp(int64_t{n_Universal} - CT_Time::si_GetStandardOffset());
}

// All three header values must match those set in b_TMToTMXHeader. Changing one there without this
// test would make an import drop the placeholders of the program's own files.
bool CT_TURecordConverter::sb_KeepsCodes(const CT_TMXHeader* pcco_Header)
{
  // The document converter writes bilingual files under the same tool
  // name, with the document's markup in its placeholders: its own format
  // name and data type tell them apart.
  return pcco_Header != nullptr && pcco_Header->o_CreationTool.o_GetText() == so_CreationTool &&
         pcco_Header->o_OTmf.o_GetText() == so_Format && pcco_Header->n_DataType == CT_TMXHeader::eo_DataPlainText;
}

bool CT_TURecordConverter::b_CollectTMXText(const CT_TMXTUV* pcco_Variant, CT_UString* pco_Text)
{
  // Cleared before the checks, so the caller finds no text of an earlier variant even when the
  // answer is false. A variant made up of placeholders alone answers true with an empty text.
  pco_Text->vv_Clear();
  if (pcco_Variant == nullptr || pcco_Variant->apco_Content.empty())
    return false;
  for (const auto& pco_Part : pcco_Variant->apco_Content)
    if (pco_IsA<CT_TMXText>(pco_Part.get()) != nullptr)
      pco_Text->v_Append(pco_Part->o_Text);
  return true;
}

// Writes into the record only what the unit supplies: a date, id or count that is missing leaves
// the record's field untouched, so the caller decides what the record holds beforehand.
bool CT_TURecordConverter::b_TMXToTURecord(const CT_TMXTU* pcco_Unit, const CT_TMXHeader* pcco_Header,
                                           CT_TURecord* pco_Record, int i_CheckSubLanguages,
                                           std::vector<const CT_TMXTUV*>* papcco_Skipped)
{
  const CT_Time* apcco_Dates[] = {&pcco_Unit->o_CreationDate, &pcco_Unit->o_ChangeDate, &pcco_Unit->o_LastUsageDate};
  for (size_t n = 0; n < 3; ++n)
    if (apcco_Dates[n]->n_GetTime() != 0)
      pco_Record->n_SetSystemField(sn_DateCodes[n], sn_UniversalToLocal(apcco_Dates[n]->n_GetTime()));
  if (pcco_Unit->o_CreationID.vn_GetLength() != 0)
    pco_Record->n_SetSystemField(CT_TURecord::es_CreationUser, &pcco_Unit->o_CreationID);
  if (pcco_Unit->o_ChangeID.vn_GetLength() != 0)
    pco_Record->n_SetSystemField(CT_TURecord::es_ChangeUser, &pcco_Unit->o_ChangeID);
  if (pcco_Unit->n_UsageCount != 0)
    pco_Record->n_SetSystemField(CT_TURecord::es_UsageCount, pcco_Unit->n_UsageCount);

  const CT_TranslationMemory* pcco_TM = pco_Record->pco_GetTM();
  const bool b_OwnCodes = sb_KeepsCodes(pcco_Header);
  bool b_SourceTaken = false;
  CT_UString o_Text;
  for (const auto& pco_Variant : pcco_Unit->apco_Variants)
  {
    if (!pco_Variant)
      continue;
    if (pco_Variant->n_Source != 0)
    {
      if (b_SourceTaken)
        continue;
      // Set before the language and the content are looked at, so a first source variant that is
      // then passed over still uses up the source's place.
      b_SourceTaken = true;
    }
    unsigned n_Primary = 0, n_Sub = 0;
    CT_Language::sv_GetLanguages(pco_Variant->n_Locale, &n_Primary, &n_Sub);
    // This comes before the language test, so a variant without content is passed over without
    // being reported as skipped.
    if (!b_CollectTMXText(pco_Variant.get(), &o_Text))
      continue;
    // The default lies below 3 and so matches any sub-language of the TM. A file's 5 against a
    // target's 2 is refused with the check on, but taken as 2 with it off.
    if (i_CheckSubLanguages == 0)
      n_Sub = CT_Language::eo_SubDefault;
    // On success n_Sub holds the TM's sub-language, and the segment is stored under that one, not
    // under the file's.
    if (n_Primary == 0 || pcco_TM == nullptr || !sb_FindTMLanguage(pcco_TM, n_Primary, &n_Sub))
    {
      // The list receives pointers into the unit, so it must not be used after the unit is gone.
      if (papcco_Skipped != nullptr)
        papcco_Skipped->push_back(pco_Variant.get());
      continue;
    }
    // A variant without placeholders takes the plain path even in the program's own file, since
    // there is no code to put back.
    if (b_OwnCodes && sb_HasCode(pco_Variant.get()))
      sv_SetCodedSegment(pco_Record, pco_Variant.get(), n_Primary, n_Sub);
    else
      CT_TMFile::sv_SetPlainSegment(pco_Record, o_Text.o_GetText(), n_Primary, n_Sub);
    QLX_RETURN_IF_ERROR(false);
  }
  return true;
}

bool CT_TURecordConverter::b_SegmentToTMX(CT_TURecord* pco_Record, CT_TMXTUV* pco_Variant, int i_Source,
                                          unsigned n_Primary, unsigned n_Sub)
{
  const char* qccz_Stored = pco_Record->pc_GetSegment(n_Primary, n_Sub);
  if (qccz_Stored == nullptr)
    return false;
  // These fields are filled before it is known whether the segment has content. After a false
  // answer the variant is therefore partly set, and b_TURecordToTMX resets it before the next use.
  pco_Variant->n_Source = i_Source;
  pco_Variant->n_Locale = sn_LocaleOf(n_Primary, n_Sub);
  std::u16string o_Code;
  CT_Language::sv_MakeLanguageCode(o_Code, n_Primary, n_Sub);
  pco_Variant->o_Language = o_Code;
  CT_RTF_Text o_Text;
  const CT_CString o_Bytes(qccz_Stored);
  const unsigned n_LanguageID = CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
  if (CT_TranslationMemory* pco_TM = pco_Record->pco_GetTM())
    pco_TM->v_ParseFragment(&o_Text, &o_Bytes, n_LanguageID, nullptr, nullptr);
  else
    CT_TranslationMemory::sv_ParseStoredText(&o_Text, &o_Bytes, n_LanguageID, nullptr, nullptr, nullptr);
  QLX_RETURN_IF_ERROR(false);
  // Item 1 is the paragraph, and content starts at item 2. Items are counted from 1, so the loop
  // below includes the last number.
  if (o_Text.n_GetItems() < 2)
    return false;
  // Text as plain text; a group (field, note, picture, tag) and a
  // sub-segment marker as a placeholder holding its stored code, which an
  // import of the program's own TMX puts back, so that the segment
  // survives the round trip as the TM looks it up.
  CT_UString o_Plain, o_Part;
  const CT_RTF_Text2Plain o_Writer;
  for (unsigned n = 2; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco_Item = o_Text.pco_AtGetItem(n);
    // Plain text is gathered over neighbouring items and not added at once, so that a sub-segment
    // marker spread over several items is still recognised as a whole by sv_AddText.
    if (pcco_Item->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()) == nullptr)
    {
      o_Writer.v_Emit(&o_Text, n, n, &o_Part, 0, 0);
      o_Plain.v_Append(o_Part.o_GetText());
      continue;
    }
    // The gathered text has to go out before the group's code, or the two would change places in
    // the variant.
    sv_AddText(pco_Variant, o_Plain.o_GetText());
    o_Plain.vv_Clear();
    sv_AddCode(pco_Variant, so_StoredCode(&o_Text, n));
  }
  sv_AddText(pco_Variant, o_Plain.o_GetText());
  // A segment without text keeps an empty text part, as a reader expects.
  if (pco_Variant->apco_Content.empty())
    pco_Variant->v_AddText(u"");
  return true;
}

bool CT_TURecordConverter::b_TURecordToTMX(CT_TURecord* pco_Record, CT_TranslationMemory* pco_TM, CT_TMXTU* pco_Unit)
{
  pco_Unit->v_Set();
  const st_TMSetup* pcso_Setup = pco_TM->pcso_GetSetup();
  // One bit for each system field the TM keeps; a field whose bit is off is not exported, even if
  // the record has a value.
  const unsigned n_Switches = pcso_Setup->n_SystemFields;
  CT_Time* apco_Dates[] = {&pco_Unit->o_CreationDate, &pco_Unit->o_ChangeDate, &pco_Unit->o_LastUsageDate};
  for (size_t n = 0; n < 3; ++n)
    if ((n_Switches & sn_DateCodes[n]) != 0)
      if (const unsigned n_Local = pco_Record->n_GetSystemField(sn_DateCodes[n]); n_Local != 0)
        apco_Dates[n]->v_SetTime(sn_LocalToUniversal(n_Local));
  const struct
  {
    unsigned n_Code;
    CT_UString* pco_Out;
  } ao_Users[] = {{CT_TURecord::es_CreationUser, &pco_Unit->o_CreationID},
                  {CT_TURecord::es_ChangeUser, &pco_Unit->o_ChangeID}};
  for (const auto& o : ao_Users)
    if ((n_Switches & o.n_Code) != 0 && !pco_Record->b_GetUserName(o.n_Code, o.pco_Out))
    {
      // A number the TM's list cannot name: the id is left out, the unit kept.
      if (CT_ErrorManager::spco_ErrorManager->n_GetErrorCode() != es_AppInconsistentData)
        QLX_RETURN_IF_ERROR(false);
      // The error is sticky: left pending, it would make the next check give up the whole unit.
      // Any other pending error has already left the function above.
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      o.pco_Out->vv_Clear();
    }
  if ((n_Switches & CT_TURecord::es_UsageCount) != 0)
    pco_Unit->n_UsageCount = pco_Record->n_GetSystemField(CT_TURecord::es_UsageCount);

  pco_Record->v_ReadAttributes();
  const CT_AttributeValueSet* pcco_Set = pco_Record->pcco_GetAttributes();
  CT_UString o_Name, o_Values;
  for (unsigned n = 1; n <= pcco_Set->n_GetCount(); ++n)
  {
    // CT_TMXFile::b_ReadUnit recognises attributes by this prefix and text fields by "Txt::", so
    // both sides must change together.
    o_Name = u"Att::";
    pco_TM->v_AppendAttributes(&o_Name, pcco_Set, static_cast<int>(n), 0);
    // The values are appended, so those of the previous attribute must be removed first.
    o_Values.vv_Clear();
    pco_TM->v_AppendAttributeValues(&o_Values, pcco_Set, static_cast<int>(n), -1);
    pco_Unit->ao_Props.emplace_back(o_Name.o_GetText(), o_Values.o_GetText());
  }
  unsigned n_Field = 0;
  const char* pcc_Cursor = nullptr;
  // The field number and the cursor carry the position from call to call and must not be changed
  // inside the loop.
  while (pco_Record->b_GetNextTextField(&n_Field, &pcc_Cursor))
  {
    // A field number without a name in the TM gives no usable prop type, so its value is left out.
    const CT_UString* pcco_FieldName = pco_TM->pco_GetTextFieldNames()->pcco_Get(n_Field);
    if (pcco_FieldName == nullptr)
      continue;
    o_Name = u"Txt::";
    o_Name.v_Append(*pcco_FieldName);
    pco_Record->b_GetTextField(&o_Values, n_Field);
    pco_Unit->ao_Props.emplace_back(o_Name.o_GetText(), o_Values.o_GetText());
  }

  // One variant serves the source and the targets in turn; v_Set empties it after each attempt, so
  // that no content runs over into the next language.
  CT_TMXTUV o_Variant;
  if (pco_Record->pc_GetSourceSegment() != nullptr)
  {
    if (b_SegmentToTMX(pco_Record, &o_Variant, 1, pcso_Setup->so_Source.n_Primary, pcso_Setup->so_Source.n_Sub))
      pco_Unit->v_AddVariant(&o_Variant);
    QLX_RETURN_IF_ERROR(false);
    o_Variant.v_Set();
  }
  const unsigned n_Targets = std::min<unsigned>(pcso_Setup->n_Targets, st_TMSetup::sn_MaxTargets);
  for (unsigned n = 0; n < n_Targets; ++n)
  {
    if (b_SegmentToTMX(pco_Record, &o_Variant, 0, pcso_Setup->aso_Targets[n].n_Primary,
                       pcso_Setup->aso_Targets[n].n_Sub))
      pco_Unit->v_AddVariant(&o_Variant);
    QLX_RETURN_IF_ERROR(false);
    o_Variant.v_Set();
  }
  // Also true for a unit without variants; CT_TMXFile::vn_AddRecord checks for that and does not
  // write such a unit.
  return true;
}

bool CT_TURecordConverter::b_TMToTMXHeader(CT_TranslationMemory* pco_TM, CT_TMXHeader* pco_Header)
{
  pco_Header->v_Set();
  const st_TMSetup* pcso = pco_TM->pcso_GetSetup();
  pco_Header->o_CreationTool = so_CreationTool;
  pco_Header->o_CreationToolVersion = CT_UString(sqccz_GetVersionString());
  pco_Header->n_SegType = CT_TMXHeader::eo_SegSentence;
  pco_Header->o_OTmf = so_Format;
  pco_Header->n_AdminLang = sn_LocaleOf(CT_Language::eo_English, CT_Language::eo_SubDefault);
  pco_Header->n_SrcLang = CT_Language::sn_MakeLanguageID(pcso->so_Source.n_Primary, pcso->so_Source.n_Sub);
  std::u16string o_Code;
  CT_Language::sv_MakeLanguageCode(o_Code, pcso->so_Source.n_Primary, pcso->so_Source.n_Sub);
  pco_Header->o_SrcLanguage = o_Code;
  pco_Header->n_DataType = CT_TMXHeader::eo_DataPlainText;
  pco_Header->n_Flags = CT_TMXHeader::sn_FLAG_DOCTYPE;
  if (pcso->n_CreationTime != 0)
    pco_Header->o_CreationDate.v_SetTime(sn_LocalToUniversal(pcso->n_CreationTime));
  const char16_t* pcu_Creator = pcso->au_Creator;
  // At most 22 characters are read, fewer when a 0 comes earlier, so a full field needs no
  // terminator.
  pco_Header->o_CreationID = std::u16string_view(
    pcu_Creator, static_cast<size_t>(std::find(pcu_Creator, pcu_Creator + 22, u'\0') - pcu_Creator));
  sv_AddProp(pco_Header, u"RTFFontTable", CT_UString(so_TMTable(pco_TM, true)));
  sv_AddProp(pco_Header, u"RTFStyleSheet", CT_UString(so_TMTable(pco_TM, false)));
  sv_AddProp(pco_Header, u"Name", so_SetupText(pcso->ac_Name, sizeof pcso->ac_Name));
  sv_AddProp(pco_Header, u"Copyright", so_SetupText(pcso->ac_Copyright, sizeof pcso->ac_Copyright));
  sv_AddProp(pco_Header, u"Description", so_SetupText(pcso->ac_Description, sizeof pcso->ac_Description));
  return true;
}
