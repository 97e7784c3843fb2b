// CT_TURecord::b_GlobalChange: one TU edited by a global-change template
// (TURecord.h).
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
// A template field of 0 means that the TU keeps its value, so setting a field to 0 needs a value
// of its own.
constexpr unsigned sn_ClearValue = 0xFFFFFFFFu;

bool sb_IsBoundary(char16_t u)
{
  return CT_CharProperties::sb_IsSpace(u) || CT_CharProperties::sb_IsPunct(u);
}

// Replaces the occurrences of the find text in the item's string; true when
// any was replaced. The search runs on a copy (lower-cased when case does
// not matter) and goes on after each replacement, so a replacement that
// holds the find text is not searched again.
bool sb_ReplaceIn(CT_UString* pco_String, const CT_UString& o_Find, const CT_UString& o_Replace, unsigned n_Options,
                  bool (*pf_BeforeFirst)(void*), void* pv_Context)
{
  // Positions found in the copy are applied to the original, so both strings must keep the same
  // length; that is why each replacement below is made in both.
  CT_UString o_Copy(*pco_String);
  CT_UString o_Needle(o_Find);
  if ((n_Options & CT_TURecord::sn_MatchCase) == 0)
  {
    CT_CharMappings::sv_ToLower(&o_Copy);
    CT_CharMappings::sv_ToLower(&o_Needle);
  }
  bool b_Replaced = false;
  int i_At = o_Copy.vn_Find(o_Needle, 0);
  while (i_At >= 0)
  {
    const size_t n_At = static_cast<size_t>(i_At);
    const size_t n_End = n_At + o_Needle.vn_GetLength();
    // Either end of the item's string counts as a word boundary. In "concat cat" the find text
    // "cat" is refused at 3, because an "n" stands before it, and accepted at 7.
    const bool b_Counts = (n_Options & CT_TURecord::sn_WholeWords) == 0 ||
                          ((n_At == 0 || sb_IsBoundary(o_Copy[n_At - 1])) &&
                           (n_End >= o_Copy.vn_GetLength() || sb_IsBoundary(o_Copy[n_End])));
    if (!b_Counts)
    {
      // Only one character is skipped, since a counting occurrence may overlap the refused one.
      i_At = o_Copy.vn_Find(o_Needle, i_At + 1);
      continue;
    }
    // The callback runs only once a replacement is certain, and while the string is still
    // unchanged.
    if (!b_Replaced && pf_BeforeFirst != nullptr)
      pf_BeforeFirst(pv_Context);
    b_Replaced = true;
    o_Copy.vv_Replace(n_At, o_Needle.vn_GetLength(), o_Replace);
    pco_String->vv_Replace(n_At, o_Needle.vn_GetLength(), o_Replace);
    // With "a" replaced by "aa", the string "a a" becomes "aa a", and the search goes on from 2 to
    // find the last "a" at 3. The result is "aa aa".
    i_At = o_Copy.vn_Find(o_Needle, static_cast<int>(n_At + o_Replace.vn_GetLength()));
  }
  return b_Replaced;
}
}  // namespace

// Applies the template's find and replacement to one side. A changed target is stored in this
// record at once; a changed source is only handed out through pco_NewSource, and storing it is
// left to the caller.
bool CT_TURecord::b_ReplaceSide(const CT_TURecord* pcco_Template, bool b_Source, unsigned n_Options,
                                CT_String* pco_NewSource)
{
  if (m_pco_TM == nullptr)
    return false;
  const char* pcc_Template = b_Source ? pcco_Template->pc_GetSourceSegment() : pcco_Template->pc_GetTargetSegment();
  if (pcc_Template == nullptr || std::string_view(pcc_Template).size() <= 1)
    return false;
  // "find LF replacement", 8-bit in the code page of the side's language.
  const unsigned n_Primary = b_Source ? m_pco_TM->n_GetSourcePrimary() : m_pco_TM->pcso_GetCurrentTarget()->n_Primary;
  const unsigned n_Sub = b_Source ? m_pco_TM->n_GetSourceSub() : m_pco_TM->pcso_GetCurrentTarget()->n_Sub;
  const unsigned n_CodePage =
    CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub));
  const std::string_view o_Template(pcc_Template);
  // Without a line feed the whole template is the find text and the replacement is empty, so the
  // occurrences are deleted.
  const size_t n_Break = o_Template.find('\n');
  const CT_UString o_Find(o_Template.substr(0, n_Break), n_CodePage);
  const CT_UString o_Replace(n_Break == std::string_view::npos ? std::string_view() : o_Template.substr(n_Break + 1),
                             n_CodePage);
  // An empty find text must not reach sb_ReplaceIn, whose search needs a match of some length to
  // move on.
  if (o_Find.vn_GetLength() == 0)
    return false;

  const CT_RTF_Text* pcco_Text = b_Source ? pco_GetSourceText() : pco_GetTargetText();
  QLX_RETURN_IF_ERROR(false);
  if (pcco_Text == nullptr)
    return false;
  // The old source tokens are built before the first change: the caller
  // removes the old fuzzy-index row with them.
  auto pf_BuildTokens = [](void* pv) -> bool {
    static_cast<const CT_TURecord*>(pv)->pcco_GetSourceTokens();
    return true;
  };
  bool b_Changed = false;
  // Each string item is searched by itself, so a find text spread over two items is not found.
  // Item 1 is left out here just as it is when the text is emitted below.
  for (unsigned n = 2; n <= pcco_Text->n_GetItems(); ++n)
  {
    auto* pco_Item =
      static_cast<CT_RTF_StringItem*>(pcco_Text->pco_AtGetItem(n)->vpv_IsA(CT_RTF_StringItem::spcco_GetType()));
    // The plus turns the lambda into a plain function pointer, without which the conditional would
    // have no common type with nullptr.
    if (pco_Item != nullptr && sb_ReplaceIn(pco_Item->pco_GetString(), o_Find, o_Replace, n_Options,
                                            b_Source ? +pf_BuildTokens : nullptr, this))
      b_Changed = true;
  }
  if (!b_Changed)
    return false;
  CT_MemoryOutput o_Out;
  CT_RTF_EmitDatabase(o_Out, pcco_Text, 2, pcco_Text->n_GetItems(), 0);
  const std::string o_Stored(o_Out.o_GetBytes());
  if (!b_Source)
  {
    v_SetTargetSegment(o_Stored.c_str());
    QLX_RETURN_IF_ERROR(false);
    return true;
  }
  // A source that became empty is not handed out, whereas a target may be stored empty.
  if (o_Stored.empty())
    return false;
  CT_CString o_Bytes;
  o_Bytes.v_Append(o_Stored);
  pco_NewSource->v_Set(&o_Bytes);
  return true;
}

// Applies the template in a fixed order: system fields, user names, attributes, text fields, then
// both segments. The result is true as soon as the template held something to apply, even if the
// TU already had that value; the segments count only when text was replaced.
bool CT_TURecord::b_GlobalChange(const CT_TURecord* pcco_Template, CT_String* pco_NewSource)
{
  pco_NewSource->vv_Clear();
  const unsigned n_Options = pcco_Template->n_GetSystemField(es_Field2048);
  bool b_Changed = false;
  for (unsigned n_Code : {es_CreationDate, es_ChangeDate, es_UsageDate, es_UsageCount})
  {
    const unsigned n_Value = pcco_Template->n_GetSystemField(n_Code);
    if (n_Value == 0)
      continue;
    n_SetSystemField(n_Code, n_Value == sn_ClearValue ? 0 : n_Value);
    b_Changed = true;
  }
  for (unsigned n_Code : {es_CreationUser, es_ChangeUser})
  {
    CT_UString o_Name;
    if (pcco_Template->b_GetUserName(n_Code, &o_Name) && o_Name.vn_GetLength() != 0)
    {
      n_SetSystemField(n_Code, &o_Name);
      b_Changed = true;
    }
  }
  if (pcco_Template->pcco_GetAttributes()->n_GetCount() != 0)
  {
    // With sn_Replace the template's attributes take the place of the TU's, otherwise they are
    // merged in. Either way only the set in memory changes until v_WriteAttributes puts it into
    // the bytes.
    if ((n_Options & sn_Replace) != 0)
      m_o_Attributes.v_Assign(pcco_Template->pcco_GetAttributes());
    else
      m_o_Attributes.v_MergeSet(pcco_Template->pcco_GetAttributes());
    v_WriteAttributes();
    b_Changed = true;
  }
  CT_StringNumberMap o_Fields(8);
  unsigned n_Field = 0;
  for (const char* pcc_Cursor = nullptr; pcco_Template->b_GetNextTextField(&n_Field, &pcc_Cursor);)
  {
    CT_UString o_Text;
    pcco_Template->b_GetTextField(&o_Text, n_Field);
    o_Fields.v_Insert(&o_Text, n_Field);
  }
  // A template without text fields leaves the TU's fields alone, even with sn_Replace. Otherwise
  // sn_Replace removes all of the TU's text fields first, including those the template does not
  // name.
  if (!o_Fields.b_IsEmpty())
  {
    v_SetTextFields(&o_Fields, (n_Options & sn_Replace) == 0);
    b_Changed = true;
  }
  // The sides are called one after the other and not joined by a short-circuit, so the target is
  // edited even when the source has changed.
  if (b_ReplaceSide(pcco_Template, true, n_Options, pco_NewSource))
    b_Changed = true;
  if (b_ReplaceSide(pcco_Template, false, n_Options, pco_NewSource))
    b_Changed = true;
  return b_Changed;
}
