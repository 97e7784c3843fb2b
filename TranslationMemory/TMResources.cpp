// CT_TranslationMemory: the setup block and the other resources of the data
// file, read and written as a whole (TranslationMemory.h). Resource numbers
// and forms: docs/formats/tm-setup.md.
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TMResourceNumbers.h"
#include "TranslationMemory/TMSetupBlock.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string>
#include <vector>

namespace
{
// Moves the setup block, the name lists, the rules and the project passwords between this object's
// members and numbered resources of the data file. Reading goes from v_ReadSetup through
// v_ReadResources to one v_GetList per list; writing goes from v_WriteSetup or v_WriteNewSetup
// through v_WriteResources, and its adds and updates end in v_PutResource. The setup block is read
// first, because its attribute count says how many value lists to fetch. v_ReadSetupRecord,
// v_ReadSetup and v_WriteSetup take the lock, and the steps they call rely on it being held.
constexpr unsigned sn_SetupResource = tm_resources::sn_Setup;
constexpr unsigned sn_TextFieldResource = tm_resources::sn_TextFields;
constexpr unsigned sn_AttributeResource = tm_resources::sn_Attributes;
constexpr unsigned sn_UserResource = tm_resources::sn_Users;
constexpr unsigned sn_RulesResource = tm_resources::sn_Rules;
constexpr unsigned sn_SourceFontResource = tm_resources::sn_SourceFonts;
constexpr unsigned sn_TargetFontResource = tm_resources::sn_TargetFonts;
constexpr unsigned sn_StyleResource = tm_resources::sn_Styles;
constexpr unsigned sn_VariableListResource = tm_resources::sn_VariableLists;
constexpr unsigned sn_PasswordResource = tm_resources::sn_Passwords;
constexpr unsigned sn_ValueResourceBase = tm_resources::sn_ValueBase;

// Text resources hold the string with its terminator: bytes for 8-bit
// text, little-endian 16-bit units for UTF-16 text.
void sv_ToBuffer(const CT_CString* pcco_Text, CT_Buffer* pco_Out)
{
  // The added one takes the terminator in: "abc" is stored as 4 bytes.
  pco_Out->v_Set(pcco_Text->qccz_GetString(), static_cast<unsigned>(pcco_Text->vn_GetLength() + 1), 32);
}

void sv_ToBuffer(const CT_UString* pcco_Text, CT_Buffer* pco_Out)
{
  // The units are appended byte by byte, so the stored order does not depend on the host. "ab"
  // gives 4 bytes and the closing zero unit 2 more, 6 in all.
  std::vector<unsigned char> ab;
  for (char16_t u : pcco_Text->o_GetText())
    v_AppendU16(&ab, u);
  v_AppendU16(&ab, 0);
  pco_Out->v_Set(ab.data(), static_cast<unsigned>(ab.size()), 32);
}

// The text up to the first terminator (or the end of the bytes).
void sv_FromBuffer(const CT_Buffer* pcco_Bytes, CT_CString* pco_Text)
{
  const auto* pcb = static_cast<const char*>(pcco_Bytes->pcv_GetData());
  // The size counts only when there is data behind the pointer. Without a terminator find gives
  // npos, and substr then takes the bytes to their end.
  const std::string_view o(pcb, pcb ? pcco_Bytes->n_GetSize() : 0);
  *pco_Text = CT_CString();
  pco_Text->v_Append(o.substr(0, o.find('\0')));
}

void sv_FromBuffer(const CT_Buffer* pcco_Bytes, CT_UString* pco_Text)
{
  const auto* pcb = static_cast<const unsigned char*>(pcco_Bytes->pcv_GetData());
  std::u16string o;
  // An odd last byte is left out: of 5 bytes only the units at 0 and 2 are read.
  for (unsigned n = 0; pcb && n + 1 < pcco_Bytes->n_GetSize(); n += 2)
  {
    const char16_t u = u_ReadU16(pcb + n);
    if (u == 0)
      break;
    o.push_back(u);
  }
  *pco_Text = CT_UString();
  pco_Text->v_Append(o);
}
}  // namespace

// S picks the stored form, CT_CString for 8-bit and CT_UString for UTF-16 text, and must be the
// one v_PutList uses for the same resource. The map is touched only in the last step, so a failed
// fetch leaves it as it was.
template <class S>
void CT_TranslationMemory::v_GetList(unsigned n_Resource, CT_StringOrdinalMap* pco_Map)
{
  CT_Buffer o_Bytes;
  pcco_GetDataFile()->vv_GetResource(n_Resource, &o_Bytes);
  QLX_RETURN_IF_ERROR();
  S o_Text;
  sv_FromBuffer(&o_Bytes, &o_Text);
  pco_Map->v_String2Map(&o_Text, su_ListSeparator);
}

// b_Add must be true for a resource the data file does not hold yet and false for one it does;
// v_PutResource chooses the call by it.
template <class S>
void CT_TranslationMemory::v_PutList(unsigned n_Resource, const CT_StringOrdinalMap* pcco_Map, bool b_Add)
{
  S o_Text;
  pcco_Map->v_Map2String(&o_Text, su_ListSeparator);
  CT_Buffer o_Bytes;
  sv_ToBuffer(&o_Text, &o_Bytes);
  v_PutResource(n_Resource, &o_Bytes, b_Add);
}

void CT_TranslationMemory::v_ReadUserListLocked()
{
  v_GetList<CT_UString>(sn_UserResource, m_pco_Users);
}

// Stores the list as an update, so the resource must exist; v_WriteResources adds it itself for a
// new TM.
void CT_TranslationMemory::v_WriteUserListLocked()
{
  v_PutList<CT_UString>(sn_UserResource, m_pco_Users, false);
}

void CT_TranslationMemory::v_MergeUserListLocked()
{
  // Other processes may have added users since this one read the list: the
  // stored names keep their numbers, and names known only here follow.
  CT_StringOrdinalMap o_Here(*m_pco_Users);
  // The read refills m_pco_Users, which is why the names known here were copied beforehand.
  v_ReadUserListLocked();
  QLX_RETURN_IF_ERROR();
  const unsigned n_Stored = m_pco_Users->n_GetCount();
  for (unsigned n = 1; n <= o_Here.n_GetCount(); ++n)
    m_pco_Users->n_Insert(o_Here.pcco_Get(n));
  // An unchanged count means that each name was stored already, and the write is saved. With A and
  // B stored and A and C known here, the count goes from 2 to 3 and the list A, B, C is written.
  if (m_pco_Users->n_GetCount() != n_Stored)
    v_WriteUserListLocked();
}

// The spy is called before the write, so it also hears of a write that then fails. Deletions in
// v_WriteResources do not pass through here.
void CT_TranslationMemory::v_PutResource(unsigned n_Resource, const CT_Buffer* pcco_Bytes, bool b_Add)
{
  if (m_pf_ResourceSpy != nullptr)
    m_pf_ResourceSpy(m_pv_ResourceSpyContext, b_Add, n_Resource);
  if (b_Add)
    pcco_GetDataFile()->vv_AddResource(n_Resource, pcco_Bytes);
  else
    pcco_GetDataFile()->vv_UpdateResource(n_Resource, pcco_Bytes);
  QLX_RETURN_IF_ERROR();
}

// One call serves both ways, as the scrambler is its own inverse: readers call it after the fetch,
// writers just before the store.
void CT_TranslationMemory::v_Scramble(CT_Buffer* pco_Buffer)
{
  CT_TMSetupBlock::sv_Scramble(pco_Buffer);
}

// Fetches just the setup block and the passwords, which is enough for v_Create to take the
// superuser password before it opens the new TM.
void CT_TranslationMemory::v_ReadSetupRecord()
{
  if (pcco_GetDataFile() == nullptr)
    return;
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  v_ReadSetupRecordLocked();
  // Unlock comes before the error check, so that a failed read does not return with the lock held.
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::v_ReadSetupRecordLocked()
{
  CT_Buffer o_Bytes;
  pcco_GetDataFile()->vv_GetResource(sn_SetupResource, &o_Bytes);
  QLX_RETURN_IF_ERROR();
  v_Scramble(&o_Bytes);
  // A refused block leaves m_so_Setup as it was, and the passwords are then not read either.
  if (!CT_TMSetupBlock::sb_Read(static_cast<const uint8_t*>(o_Bytes.pcv_GetData()), o_Bytes.n_GetSize(), &m_so_Setup))
  {
    sv_RaiseAppError(es_AppInconsistentData);
    QLX_ADD_LOCATION();
    return;
  }
  v_ReadPasswords();
}

void CT_TranslationMemory::v_ReadPasswords()
{
  CT_Buffer o_Bytes;
  pcco_GetDataFile()->vv_GetResource(sn_PasswordResource, &o_Bytes);
  QLX_RETURN_IF_ERROR();
  v_Scramble(&o_Bytes);
  m_pco_ProjectPasswords->v_Buffer2Map(&o_Bytes, 0);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::v_ReadSetup()
{
  if (pcco_GetDataFile() == nullptr)
    return;
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  v_ReadResources();
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
  v_SetDefaultFormattings();
  // Built from the style sheet and the style list that v_ReadResources has just loaded, so this
  // cannot move ahead of it.
  v_UpdateGroupPatterns();
}

// A failure stops the sequence where it stands: members read before it hold the stored state,
// those after it still their former one.
void CT_TranslationMemory::v_ReadResources()
{
  v_ReadSetupRecordLocked();
  QLX_RETURN_IF_ERROR();
  v_GetList<CT_CString>(sn_TextFieldResource, m_pco_TextFields);
  QLX_RETURN_IF_ERROR();
  v_GetList<CT_CString>(sn_AttributeResource, m_pco_Attributes);
  QLX_RETURN_IF_ERROR();
  // The maps of an earlier read must go first, since the loop inserts a fresh one for each
  // attribute.
  v_ClearAttributeValueMaps();
  for (unsigned a = 1; a <= m_so_Setup.n_Attributes; ++a)
  {
    auto* pco_Map = new CT_StringOrdinalMap(8);
    m_apco_ValueMaps.v_Insert(pco_Map);
    // Attributes count from 1, so the third one's values are in resource 0x40003 and the base
    // number itself stays unused.
    v_GetList<CT_CString>(sn_ValueResourceBase + a, pco_Map);
    QLX_RETURN_IF_ERROR();
  }
  v_GetList<CT_UString>(sn_UserResource, m_pco_Users);
  QLX_RETURN_IF_ERROR();
  v_GetList<CT_CString>(sn_VariableListResource, m_pco_VariableLists);
  QLX_RETURN_IF_ERROR();
  CT_Buffer o_Bytes;
  pcco_GetDataFile()->vv_GetResource(sn_RulesResource, &o_Bytes);
  QLX_RETURN_IF_ERROR();
  sv_FromBuffer(&o_Bytes, &m_o_Rules);
  v_GetList<CT_CString>(sn_SourceFontResource, m_pco_SourceFonts);
  QLX_RETURN_IF_ERROR();
  v_GetList<CT_CString>(sn_TargetFontResource, m_pco_TargetFonts);
  QLX_RETURN_IF_ERROR();
  v_GetList<CT_CString>(sn_StyleResource, m_pco_NonXlatableCharStyles);
  QLX_RETURN_IF_ERROR();
  v_ReadTablesLocked();
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::v_WriteNewSetup()
{
  // Nothing is stored yet in a new TM: zero known attributes and true turn each write into an add.
  v_WriteResources(0, true);
  QLX_RETURN_IF_ERROR();
  // A TM made as a copy compiles the variable lists of its names anew.
  if (!m_pco_VariableLists->b_IsEmpty())
  {
    const CT_StringOrdinalMap o_Names = *m_pco_VariableLists;
    v_SetVariableLists(&o_Names);
    QLX_RETURN_IF_ERROR();
  }
}

// n_KnownAttributes is the number of attributes whose value lists the data file already holds. Too
// low a number would add lists that exist, too high a one would update lists that do not.
void CT_TranslationMemory::v_WriteSetup(unsigned n_KnownAttributes)
{
  vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
  QLX_RETURN_IF_ERROR();
  // One group: the setup block counts the attributes whose value lists
  // follow it, so a kill between the two would leave a TM that cannot open.
  pcco_GetDataFile()->vv_BeginGroup();
  v_WriteResources(n_KnownAttributes, false);
  // The group is closed even after a failed write, so that it does not stay open past the unlock;
  // the flush is left out in that case.
  pcco_GetDataFile()->vv_EndGroup();
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
    vv_Flush();
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::v_WriteResources(unsigned n_KnownAttributes, bool b_New)
{
  // The languages' default fonts and the listed fonts enter the font table
  // first: the setup block keeps the default fonts' numbers.
  const bool b_FontsAdded = b_EnterSetupFontsLocked(b_New);
  QLX_RETURN_IF_ERROR();
  CT_Buffer o_Bytes;
  o_Bytes.v_SetSize(CT_TMSetupBlock::sn_SetupBlockSize);
  CT_TMSetupBlock::sv_Write(&m_so_Setup, static_cast<uint8_t*>(o_Bytes.pv_GetData()));
  v_Scramble(&o_Bytes);
  v_PutResource(sn_SetupResource, &o_Bytes, b_New);
  QLX_RETURN_IF_ERROR();
  v_PutList<CT_CString>(sn_TextFieldResource, m_pco_TextFields, b_New);
  QLX_RETURN_IF_ERROR();
  v_PutList<CT_CString>(sn_AttributeResource, m_pco_Attributes, b_New);
  QLX_RETURN_IF_ERROR();
  // With 3 known attributes and 5 now, lists 1 to 3 are updated and 4 and 5 added. An attribute
  // without a map still gets an empty list, because v_ReadResources fetches one for each counted
  // attribute.
  for (unsigned a = 1; a <= m_so_Setup.n_Attributes; ++a)
  {
    const CT_StringOrdinalMap* pcco_Map = pcco_GetValueMap(a);
    const CT_StringOrdinalMap o_Empty(8);
    v_PutList<CT_CString>(sn_ValueResourceBase + a, pcco_Map ? pcco_Map : &o_Empty, b_New || a > n_KnownAttributes);
    QLX_RETURN_IF_ERROR();
  }
  // Attributes deleted from a TM without TUs: their value lists go too, so
  // that an attribute added later under the same number is added afresh.
  for (unsigned a = m_so_Setup.n_Attributes + 1; !b_New && a <= n_KnownAttributes; ++a)
  {
    pcco_GetDataFile()->vv_DeleteResource(sn_ValueResourceBase + a);
    QLX_RETURN_IF_ERROR();
  }
  // A new TM has no stored user list to merge with; an existing one may have gained names from
  // other processes.
  if (b_New)
    v_PutList<CT_UString>(sn_UserResource, m_pco_Users, true);
  else
    v_MergeUserListLocked();
  QLX_RETURN_IF_ERROR();
  v_PutList<CT_CString>(sn_VariableListResource, m_pco_VariableLists, b_New);
  QLX_RETURN_IF_ERROR();
  sv_ToBuffer(&m_o_Rules, &o_Bytes);
  v_PutResource(sn_RulesResource, &o_Bytes, b_New);
  QLX_RETURN_IF_ERROR();
  v_PutList<CT_CString>(sn_SourceFontResource, m_pco_SourceFonts, b_New);
  QLX_RETURN_IF_ERROR();
  v_PutList<CT_CString>(sn_TargetFontResource, m_pco_TargetFonts, b_New);
  QLX_RETURN_IF_ERROR();
  v_PutList<CT_CString>(sn_StyleResource, m_pco_NonXlatableCharStyles, b_New);
  QLX_RETURN_IF_ERROR();
  // b_FontsAdded comes from the first step above; without it, fonts entered there would stay in
  // memory while the setup block already refers to their numbers.
  v_WriteTablesLocked(b_New, b_FontsAdded);
  QLX_RETURN_IF_ERROR();
  m_pco_ProjectPasswords->v_Map2Buffer(&o_Bytes);
  v_Scramble(&o_Bytes);
  v_PutResource(sn_PasswordResource, &o_Bytes, b_New);
  QLX_RETURN_IF_ERROR();
}
