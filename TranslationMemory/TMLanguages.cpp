// The languages of a TM and their default fonts, and the user list
// (TranslationMemory.h).
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "TranslationMemory/TMSetupBlock.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace
{
// A sub-language below 3 asks for any sub-language of the primary.
constexpr unsigned sn_AnySubBelow = 3;

// On a match the entry's own sub-language is written back through pn_Sub; otherwise it is
// untouched. Asked for sub-language 1, an entry with 2 matches and the caller reads 2; asked for
// 4, the same entry fails. A null pn_Sub never matches.
bool sb_Matches(unsigned n_Primary, unsigned* pn_Sub, unsigned n_EntryPrimary, unsigned n_EntrySub)
{
  if (n_Primary != n_EntryPrimary || pn_Sub == nullptr)
    return false;
  if (*pn_Sub >= sn_AnySubBelow && *pn_Sub != n_EntrySub)
    return false;
  *pn_Sub = n_EntrySub;
  return true;
}

bool sb_IsDBCS(unsigned n_Primary)
{
  return n_Primary == CT_Language::eo_Chinese || n_Primary == CT_Language::eo_Japanese ||
         n_Primary == CT_Language::eo_Korean;
}
}  // namespace

// A null or empty name asks for a default: the system's font for Chinese, Japanese and Korean,
// Arial for the others.
void CT_TranslationMemory::v_SetLanguageFont(st_TMLanguage* pso_Entry, const CT_String* pcco_Font)
{
  CT_UString o_Font;
  if (pcco_Font != nullptr && !pcco_Font->vb_IsEmpty())
    o_Font.v_Set(pcco_Font);
  else if (sb_IsDBCS(pso_Entry->n_Primary))
  {
    CT_FontManager::sv_GetSystemDefaultFont(&o_Font, nullptr,
                                            CT_Language::sn_MakeLanguageID(pso_Entry->n_Primary, pso_Entry->n_Sub));
    // One flag for the whole TM: v_MakeTargetFormatting then gives the setup's target font to
    // every target whose source font has no usable pair.
    m_so_Setup.n_FixedTargetFont = 1;
  }
  else
    o_Font = u"Arial";
  CT_TMSetupBlock::sv_SetText(pso_Entry->au_Font, std::size(pso_Entry->au_Font), o_Font.o_GetText());
}

// A non-zero i_Source takes the source language's font, zero the current target's.
const CT_LogicalFont* CT_TranslationMemory::pco_HireFont(int i_Source) const
{
  const st_TMLanguage* pcso = i_Source != 0 ? &m_so_Setup.so_Source : pcso_GetCurrentTarget();
  const unsigned n_LanguageID = CT_Language::sn_MakeLanguageID(pcso->n_Primary, pcso->n_Sub);
  // The search stops at the end of the array, so a name that fills the field without a terminator
  // is still read within bounds.
  const char16_t* qcu_End = std::find(std::begin(pcso->au_Font), std::end(pcso->au_Font), u'\0');
  CT_UString o_Face(std::u16string_view(pcso->au_Font, static_cast<size_t>(qcu_End - pcso->au_Font)));
  if (o_Face.vn_GetLength() == 0)
    CT_FontManager::sv_GetSystemDefaultFont(&o_Face, nullptr, n_LanguageID);
  const unsigned n_Charset = CT_LocaleInfo::sn_GetDefaultCharset(CT_LocaleInfo::sn_MakeLocaleID(n_LanguageID, 0));
  return CT_FontManager::spco_Hire(&o_Face, static_cast<int>(n_Charset), sb_IsDBCS(pcso->n_Primary) ? 12 : 10, false,
                                   false, false, false);
}

bool CT_TranslationMemory::b_SetSourceLanguage(unsigned n_Primary, unsigned n_Sub, const CT_String* pcco_Font)
{
  m_so_Setup.so_Source.n_Primary = n_Primary;
  m_so_Setup.so_Source.n_Sub = n_Sub;
  v_SetLanguageFont(&m_so_Setup.so_Source, pcco_Font);
  return true;
}

// Null leaves the font as it is, while an empty name resets it to the language's default.
void CT_TranslationMemory::v_SetSourceFont(const CT_String* pcco_Font)
{
  if (pcco_Font != nullptr)
    v_SetLanguageFont(&m_so_Setup.so_Source, pcco_Font);
}

bool CT_TranslationMemory::b_AddTargetLanguage(unsigned n_Primary, unsigned n_Sub, const CT_String* pcco_Font,
                                               int i_Refuse)
{
  // A copy, because b_FindLanguage overwrites the sub-language it is given and the new entry must
  // store the one asked for.
  unsigned n_Known = n_Sub;
  // With i_Refuse set, the source language counts as known too, and a sub-language below 3 is
  // refused if any variant of the primary is present. A full list refuses in every case.
  if ((i_Refuse != 0 && b_FindLanguage(n_Primary, &n_Known)) || m_so_Setup.n_Targets >= st_TMSetup::sn_MaxTargets)
    return false;
  st_TMLanguage* pso = &m_so_Setup.aso_Targets[m_so_Setup.n_Targets++];
  pso->n_Primary = n_Primary;
  pso->n_Sub = n_Sub;
  v_SetLanguageFont(pso, pcco_Font);
  return true;
}

// Only the count is reset; the entries keep their contents until new languages overwrite them.
void CT_TranslationMemory::v_ClearTargetLanguages()
{
  m_so_Setup.n_Targets = 0;
}

// n_Index counts from 0, unlike the result of n_SetTargetFontByLanguage.
void CT_TranslationMemory::v_SetTargetFont(unsigned n_Index, const CT_String* pcco_Font)
{
  if (pcco_Font != nullptr && n_Index < m_so_Setup.n_Targets)
    v_SetLanguageFont(&m_so_Setup.aso_Targets[n_Index], pcco_Font);
}

// Here the sub-language must be equal, with no wildcard below 3. A null font changes nothing,
// which makes this a plain lookup.
unsigned CT_TranslationMemory::n_SetTargetFontByLanguage(unsigned n_Primary, unsigned n_Sub, const CT_String* pcco_Font)
{
  for (unsigned n = 0; n < m_so_Setup.n_Targets; ++n)
  {
    st_TMLanguage* pso = &m_so_Setup.aso_Targets[n];
    if (pso->n_Primary == n_Primary && pso->n_Sub == n_Sub)
    {
      if (pcco_Font != nullptr)
        v_SetLanguageFont(pso, pcco_Font);
      // Counted from 1 so that 0 can mean not found: the entry at index 0 gives 1.
      return n + 1;
    }
  }
  return 0;
}

// The first matching entry wins, so with a sub-language below 3 the order in which the targets
// were added decides.
bool CT_TranslationMemory::b_SetCurrentTarget(unsigned n_Primary, unsigned n_Sub)
{
  // Only the TM's target languages: entries past the count hold cleared or
  // no languages.
  for (unsigned n = 0; n < m_so_Setup.n_Targets; ++n)
  {
    unsigned n_Match = n_Sub;
    const st_TMLanguage& so = m_so_Setup.aso_Targets[n];
    if (!sb_Matches(n_Primary, &n_Match, so.n_Primary, so.n_Sub))
      continue;
    // The choice stands even if loading the tools fails and false is returned.
    m_i_CurrentTarget = static_cast<int>(n);
    v_LoadTargetTools();
    QLX_RETURN_IF_ERROR(false);
    return true;
  }
  return false;
}

// The source language is tried before the targets, so for a sub-language below 3 pn_Sub receives
// the source's variant if the primaries agree.
bool CT_TranslationMemory::b_FindLanguage(unsigned n_Primary, unsigned* pn_Sub) const
{
  if (b_IsSourceLanguage(n_Primary, pn_Sub))
    return true;
  for (unsigned n = 0; n < m_so_Setup.n_Targets; ++n)
    if (sb_Matches(n_Primary, pn_Sub, m_so_Setup.aso_Targets[n].n_Primary, m_so_Setup.aso_Targets[n].n_Sub))
      return true;
  return false;
}

bool CT_TranslationMemory::b_IsSourceDBCS() const
{
  return sb_IsDBCS(n_GetSourcePrimary());
}

bool CT_TranslationMemory::b_IsTargetDBCS() const
{
  return sb_IsDBCS(pcso_GetCurrentTarget()->n_Primary);
}

bool CT_TranslationMemory::b_IsSourceLanguage(unsigned n_Primary, unsigned* pn_Sub) const
{
  return sb_Matches(n_Primary, pn_Sub, n_GetSourcePrimary(), n_GetSourceSub());
}

// Never null. A negative index, no target chosen yet, falls back to entry 0, and the remainder
// keeps any other index inside the array. The count of targets is not checked, so a TM without
// targets yields entry 0 as it stands.
const st_TMLanguage* CT_TranslationMemory::pcso_GetCurrentTarget() const
{
  const int i = m_i_CurrentTarget < 0 ? 0 : m_i_CurrentTarget;
  return &m_so_Setup.aso_Targets[static_cast<unsigned>(i) % st_TMSetup::sn_MaxTargets];
}

// Tests the current target alone; b_FindLanguage is the one that searches them all.
bool CT_TranslationMemory::b_IsTargetLanguage(unsigned n_Primary, unsigned* pn_Sub) const
{
  const st_TMLanguage* pcso = pcso_GetCurrentTarget();
  return sb_Matches(n_Primary, pn_Sub, pcso->n_Primary, pcso->n_Sub);
}

// Takes the read lock that v_ReadUserListLocked relies on. The unlock comes before the error
// check, so a failed read does not leave the file locked.
void CT_TranslationMemory::v_ReadUserList()
{
  if (pcco_GetDataFile() == nullptr)
    return;
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  v_ReadUserListLocked();
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}
