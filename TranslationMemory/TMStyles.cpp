// CT_TranslationMemory: the TM's font table and style sheet (resources 7
// and 8), the program's own character styles, the non-translatable
// character styles and the group patterns made from them
// (TranslationMemory.h).
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "TranslationMemory/TMResourceNumbers.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
using tm_resources::sn_FontTable;
using tm_resources::sn_StyleSheet;
// The kind character of an external non-translatable style entry.
constexpr char16_t su_External = u'1';

// A string_view need not end in a zero; the copy into a string supplies one, and the size plus one
// stores it: 3 characters make 4 bytes.
void sv_ToBuffer(std::string_view o_Bytes, CT_Buffer* pco_Out)
{
  const std::string o(o_Bytes);
  pco_Out->v_Set(o.c_str(), static_cast<unsigned>(o.size() + 1), 32);
}

CT_CString so_FromBuffer(const CT_Buffer* pcco_Bytes)
{
  const auto* pcc = static_cast<const char*>(pcco_Bytes->pcv_GetData());
  const std::string_view o(pcc, pcc ? pcco_Bytes->n_GetSize() : 0);
  CT_CString o_Text;
  o_Text.v_Append(o.substr(0, o.find('\0')));
  return o_Text;
}
}  // namespace

// Any number other than the font table's writes the style sheet, so callers must pass one of the
// two. The table is emitted into memory as RTF first and then stored as one resource.
void CT_TranslationMemory::v_TableResource(unsigned n_Resource, bool b_Add)
{
  CT_MemoryOutput o_Out;
  if (n_Resource == sn_FontTable)
    CT_RTF_EmitFontTable(o_Out, m_pco_FontTable, 0);
  else
    CT_RTF_EmitStyleSheet(o_Out, m_pco_StyleSheet, 1, 0);
  CT_Buffer o_Bytes;
  sv_ToBuffer(o_Out.o_GetBytes(), &o_Bytes);
  v_PutResource(n_Resource, &o_Bytes, b_Add);
}

// Returns whether fonts were added, which v_WriteTablesLocked needs later to decide on storing the
// table. False can also mean a failed read, so the caller has to check for a pending error.
bool CT_TranslationMemory::b_EnterSetupFontsLocked(bool b_New)
{
  // Another user may have stored fonts since this object read the table:
  // add to the stored one.
  if (!b_New)
  {
    v_ReadTableLocked(sn_FontTable);
    QLX_RETURN_IF_ERROR(false);
  }
  return b_EnterSetupFonts(b_New);
}

void CT_TranslationMemory::v_WriteTablesLocked(bool b_New, bool b_FontsAdded)
{
  // A new TM stores both tables; a setup written again stores the font
  // table when fonts were added, and never the style sheet (it is the
  // style steps' to store, under their own lock).
  if (b_New || b_FontsAdded)
  {
    // b_New serves here as the add flag too: the table is added to a new TM and updated in an
    // existing one.
    v_TableResource(sn_FontTable, b_New);
    QLX_RETURN_IF_ERROR();
  }
  if (b_New)
  {
    v_TableResource(sn_StyleSheet, true);
    QLX_RETURN_IF_ERROR();
  }
}

void CT_TranslationMemory::v_ReadTablesLocked()
{
  v_ReadTableLocked(sn_FontTable);
  QLX_RETURN_IF_ERROR();
  v_ReadTableLocked(sn_StyleSheet);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::v_ReadTableLocked(unsigned n_Resource)
{
  CT_Buffer o_Bytes;
  pcco_GetDataFile()->vv_GetResource(n_Resource, &o_Bytes);
  QLX_RETURN_IF_ERROR();
  const CT_CString o_Rtf = so_FromBuffer(&o_Bytes);
  // Read into a new table first: a damaged resource leaves the TM's table.
  if (n_Resource == sn_FontTable)
  {
    CT_RTF_FontTable o_Table;
    CT_TextActors::sv_BuildFontTable(&o_Table, &o_Rtf);
    QLX_RETURN_IF_ERROR();
    m_pco_FontTable->v_Set(&o_Table);
  }
  else
  {
    CT_RTF_StyleSheet o_Sheet;
    CT_TextActors::sv_BuildStyleSheet(&o_Sheet, &o_Rtf);
    QLX_RETURN_IF_ERROR();
    m_pco_StyleSheet->v_Set(&o_Sheet);
  }
}

// Runs one step between lock and unlock, so that the four readers and writers below share the same
// error path. Without a data file it does nothing and raises no error. The step must not take the
// lock itself; its one argument is the resource number.
void CT_TranslationMemory::v_UnderLock(bool b_Write, void (CT_TranslationMemory::*pmf_Step)(unsigned),
                                       unsigned n_Argument)
{
  if (pcco_GetDataFile() == nullptr)
    return;
  vv_Lock(b_Write ? CT_DatabaseFile::et_LockWrite : CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  (this->*pmf_Step)(n_Argument);
  // Noted before the unlock, so that the step's own outcome decides whether a location is added,
  // and the lock is released either way.
  const bool b_Failed = CT_ErrorManager::spco_ErrorManager->b_IsPending();
  vv_Unlock(0, 0);
  if (b_Failed)
    QLX_ADD_LOCATION();
}

// Gives v_TableResource the one-argument form v_UnderLock calls. It updates, so the resource must
// already exist.
void CT_TranslationMemory::v_WriteTableStep(unsigned n_Resource)
{
  v_TableResource(n_Resource, false);
}

void CT_TranslationMemory::v_ReadFontTable()
{
  v_UnderLock(false, &CT_TranslationMemory::v_ReadTableLocked, sn_FontTable);
}

void CT_TranslationMemory::v_ReadStyleSheet()
{
  v_UnderLock(false, &CT_TranslationMemory::v_ReadTableLocked, sn_StyleSheet);
}

void CT_TranslationMemory::v_WriteFontTable()
{
  v_UnderLock(true, &CT_TranslationMemory::v_WriteTableStep, sn_FontTable);
}

void CT_TranslationMemory::v_WriteStyleSheet()
{
  v_UnderLock(true, &CT_TranslationMemory::v_WriteTableStep, sn_StyleSheet);
}

// Makes sure the sheet has the named style and counts one more use of it. A style already there is
// kept as it is; otherwise the TM's own definition is copied, and a name the TM lacks too gets a
// blank style with just that name.
void CT_TranslationMemory::v_AddStyle(CT_RTF_StyleSheet* pco_Sheet, const char16_t* qcuz_Name) const
{
  if (CT_RTF_Style* pco_Style = pco_Sheet->pco_GetStyle(qcuz_Name))
  {
    pco_Style->v_ChangeUse(1);
    return;
  }
  const CT_RTF_Style* pcco_Own = m_pco_StyleSheet->pco_GetStyle(qcuz_Name);
  auto* pco_New = pcco_Own ? new CT_RTF_Style(pcco_Own) : new CT_RTF_Style;
  if (pcco_Own == nullptr)
  {
    const CT_UString o_Name(qcuz_Name);
    pco_New->v_SetName(&o_Name);
  }
  pco_New->v_ChangeUse(1);
  // The new style is handed over to the sheet and not deleted here.
  pco_Sheet->v_AtTakeStyle(0, pco_New);
}

// With i_All 0 the sheet gets the first three styles, otherwise all seven. Calling it again raises
// the use counts of styles already present.
void CT_TranslationMemory::v_AddOwnStyles(int i_All, CT_RTF_StyleSheet* pco_Sheet) const
{
  v_AddStyle(pco_Sheet, u"quelixMark");
  v_AddStyle(pco_Sheet, u"quelixError");
  v_AddStyle(pco_Sheet, u"quelixTerm");
  if (i_All == 0)
    return;
  v_AddStyle(pco_Sheet, u"quelixPopup");
  v_AddStyle(pco_Sheet, u"quelixJump");
  v_AddStyle(pco_Sheet, u"quelixExternal");
  v_AddStyle(pco_Sheet, u"quelixInternal");
}

void CT_TranslationMemory::v_MakeGroupPatterns(CT_RTF_GroupPatterns* pco_List) const
{
  static const unsigned sh_CharStyle = CT_RTF_Control::sh_GetControl("cs");
  // The list is emptied first, so a rebuild does not pile up the patterns of earlier calls.
  pco_List->v_Set();
  CT_TextActors::sv_LoadLumivarGroupPatterns(pco_List, m_pco_StyleSheet);
  for (unsigned n = 1; n <= m_pco_NonXlatableCharStyles->n_GetCount(); ++n)
  {
    const std::u16string_view o_Entry = m_pco_NonXlatableCharStyles->pcco_Get(n)->o_GetText();
    if (o_Entry.empty())
      continue;
    // The first character of an entry is its kind and the rest the style name: "1Code" is the
    // external style "Code".
    const bool b_External = o_Entry[0] == su_External;
    const std::u16string o_Name(o_Entry.substr(1));
    // The lookup takes the whole name, with any comma part. An entry whose style is not in the
    // sheet gets no pattern, which is why v_UpdateNonXlatableStyles creates missing styles before
    // the rebuild.
    const CT_RTF_Style* pcco_Style = m_pco_StyleSheet->pco_GetStyle(o_Name.c_str());
    if (pcco_Style == nullptr)
      continue;
    // "Code,Tag" stands for the tag "Tag"; a comma at the very end is part
    // of the name.
    const size_t n_Comma = o_Name.find(u',');
    // In "Code,Tag" the comma is at 4 and 5 < 8, so "Tag" is taken. In "Code," 5 < 5 fails and the
    // whole name stays. Only the first comma splits: "A,B,C" gives "B,C".
    const std::u16string o_Pattern =
      n_Comma != std::u16string::npos && n_Comma + 1 < o_Name.size() ? o_Name.substr(n_Comma + 1) : o_Name;
    auto* pco_Pattern = new CT_RTF_GroupPattern;
    if (b_External)
    {
      // External styles all share this one ID, so the name worked out above is not used for them;
      // they differ by the style number set below.
      pco_Pattern->pco_GetID()->v_Append(std::string_view("EXTERNAL"));
      pco_Pattern->v_SetValue(0);
    }
    else
    {
      CT_UString o_Upper(o_Pattern.c_str());
      CT_CharMappings::sv_ToUpper(&o_Upper);
      pco_Pattern->pco_GetID()->v_Set(&o_Upper);
      pco_Pattern->v_SetValue(3);
    }
    pco_Pattern->v_SetGroupCS(pcco_Style->i_GetNumber());
    // The style number goes into the pattern twice, as its group style and as a "cs" control
    // inside its group.
    pco_Pattern->pco_GetGroup()->n_TakeItem(sh_CharStyle, pcco_Style->i_GetNumber(), nullptr);
    // Position count plus one appends, so these patterns follow the loaded ones in the order of
    // the style list.
    pco_List->v_AtTakePattern(pco_List->n_GetPatterns() + 1, pco_Pattern);
  }
}

// Has to run again after a change to the style sheet or the style list, as the patterns hold style
// numbers copied from the sheet.
void CT_TranslationMemory::v_UpdateGroupPatterns()
{
  // Stored segments are parsed with this list (v_ParseFragment).
  v_MakeGroupPatterns(m_pco_GroupPatterns);
}

// Brings the style sheet in line with the style list, stores both and rebuilds the patterns.
// Without a data file it works in memory alone, with no lock and no write.
void CT_TranslationMemory::v_UpdateNonXlatableStyles()
{
  static const unsigned sh_CharStyle = CT_RTF_Control::sh_GetControl("cs");
  if (pcco_GetDataFile() != nullptr)
  {
    vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
    QLX_RETURN_IF_ERROR();
  }
  bool b_Added = false;
  for (unsigned n = 1; n <= m_pco_NonXlatableCharStyles->n_GetCount(); ++n)
  {
    const std::u16string_view o_Entry = m_pco_NonXlatableCharStyles->pcco_Get(n)->o_GetText();
    if (o_Entry.empty())
      continue;
    const CT_UString o_Name(std::u16string(o_Entry.substr(1)).c_str());
    // A style already in the sheet keeps its definition and number; only missing ones are created.
    if (m_pco_StyleSheet->pco_GetStyle(o_Name.qcuz_GetString()) != nullptr)
      continue;
    auto* pco_Style = new CT_RTF_Style;
    pco_Style->v_SetName(&o_Name);
    // The free number is asked for anew each time, after the previous new style has entered the
    // sheet, so that its number counts as taken.
    pco_Style->v_SetStyleControlValue(sh_CharStyle, m_pco_StyleSheet->i_GetFreeNumber());
    m_pco_StyleSheet->v_AtTakeStyle(0, pco_Style);
    b_Added = true;
  }
  if (pcco_GetDataFile() != nullptr)
  {
    // The sheet is stored before the list that names its styles: a stop between the two leaves an
    // unlisted style, not a listed name without one. If no style was added, the sheet is not
    // written.
    if (b_Added)
      v_TableResource(sn_StyleSheet, false);
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      CT_CString o_Text;
      m_pco_NonXlatableCharStyles->v_Map2String(&o_Text, su_ListSeparator);
      CT_Buffer o_Bytes;
      sv_ToBuffer(o_Text.o_GetText(), &o_Bytes);
      v_PutResource(tm_resources::sn_Styles, &o_Bytes, false);
    }
    // Taken before the unlock, as in v_UnderLock; after a failure the patterns are not rebuilt.
    const bool b_Failed = CT_ErrorManager::spco_ErrorManager->b_IsPending();
    vv_Unlock(0, 0);
    if (b_Failed)
    {
      QLX_ADD_LOCATION();
      return;
    }
  }
  v_UpdateGroupPatterns();
}
