// The import driver and the import loop (TranslationMemory.h): every unit
// of an exchange file is read into a TU record and added to the TM, merged
// into the TU that has its source, or made to replace it, as the settings
// say.
//
// Each read unit goes through these stages:
//   read     the reader delivers the unit (an empty delivery is the
//            reader's own end of the file, read-ahead included; a unit
//            the reader cannot use is invalid);
//   check    a source, an identity key and a target in some TM target
//            language, else invalid;
//   names    attribute, value and text-field names the reader added are
//            stored before the unit, so a stop at any point leaves no TU
//            with a number the TM cannot name (users are stored as they
//            are entered);
//   existing every TU stored under the key (all of them, however many) is
//            compared; the exact one lacking the fewest of the unit's
//            attribute values wins, the later among equals;
//   decide   by the mode: leave, merge, overwrite, keep the most recent or
//            the oldest; or add as new when the settings' filter (if any)
//            passes the unit.
// A large import adds new units to the data file and the identity index
// only and rebuilds the fuzzy index once at the end; units that rebuild
// drops for giving no features are counted invalid, not added.
#include "Foundation/Database/Database/FlatDataFile.h"
#include "Foundation/Database/MatrixDatabase/IdentityMap.h"
#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Markup/TMXParser.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"
#include "TranslationMemory/Exchange/TMWINFile.h"
#include "TranslationMemory/TUFilter.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr unsigned sn_ProgressEvery = 50;
constexpr uint32_t sn_TMXEndOfFile = 50403;
constexpr uint32_t sn_TMXHeaderError = 50400;
constexpr uint32_t sn_NoFeatures = 32013;

// A TU's date for modes 3 and 4: its change date, else its creation date.
unsigned sn_Date(const CT_TURecord& o)
{
  const unsigned n = o.n_GetSystemField(CT_TURecord::es_ChangeDate);
  return n != 0 ? n : o.n_GetSystemField(CT_TURecord::es_CreationDate);
}

bool sb_SameBytes(const CT_TURecord& a, const CT_TURecord& b)
{
  return a.n_GetLength() == b.n_GetLength() &&
         std::memcmp(a.pcco_GetRecord()->pcv_GetData(), b.pcco_GetRecord()->pcv_GetData(), a.n_GetLength()) == 0;
}

// The penalty of the TU's user (change user, else creation user).
unsigned sn_UserPenalty(const CT_TranslationMemory* pcco_TM, const CT_TURecord& o)
{
  CT_UString o_User;
  if (!o.b_GetUser(&o_User))
  {
    so_Errors.v_ClearError();
    return 0;
  }
  return pcco_TM->n_GetUserPenalty(&o_User);
}

// The text fields of a TU as (text, number) pairs.
void sv_CollectTextFields(const CT_TURecord& o, CT_StringNumberMap* pco_Fields)
{
  unsigned n_Field = 0;
  const char* pcc_Cursor = nullptr;
  CT_UString o_Text;
  while (o.b_GetNextTextField(&n_Field, &pcc_Cursor))
  {
    o.b_GetTextField(&o_Text, n_Field);
    pco_Fields->v_Insert(&o_Text, n_Field);
  }
}

// Whether the existing TU's fields differ from the unit's: it has none
// while the unit has some, or one of its fields is missing in the unit or
// holds another text.
bool sb_FieldsChanged(const CT_TURecord& o_Existing, const CT_StringNumberMap& o_Unit)
{
  if (o_Unit.b_IsEmpty())
    return false;
  CT_StringNumberMap o_Mine;
  sv_CollectTextFields(o_Existing, &o_Mine);
  if (o_Mine.b_IsEmpty())
    return true;
  for (unsigned n = 1; n <= o_Mine.n_GetCount(); ++n)
  {
    const unsigned n_Field = o_Mine.n_GetNumberAt(n);
    const CT_UString* pcco_Theirs = o_Unit.pcco_Get(n_Field);
    if (pcco_Theirs == nullptr || pcco_Theirs->o_GetText() != o_Mine.pcco_GetTextAt(n)->o_GetText())
      return true;
  }
  return false;
}
}  // namespace

unsigned CT_TranslationMemory::n_CountNames() const
{
  unsigned n = m_pco_Attributes->n_GetCount() + m_pco_TextFields->n_GetCount();
  for (unsigned a = 1; a <= m_pco_Attributes->n_GetCount(); ++a)
    if (const CT_StringOrdinalMap* pcco_Map = pcco_GetValueMap(a))
      n += pcco_Map->n_GetCount();
  return n;
}

void CT_TranslationMemory::v_Import(const st_TMExchangeSettings* pcso_Settings)
{
  st_TMExchangeSettings o_Settings = *pcso_Settings;
  CT_FlatFileDatabase o_Database(&o_Settings.o_File, 1, 0);
  std::unique_ptr<CT_TMFile> po_File(spco_MakeExchangeFile(&o_Database, this, &o_Settings, o_Settings.i_Format, true));
  if (!po_File)
    return;
  v_ImportRecords(po_File.get(), &o_Settings);
  if (so_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  po_File->vv_Close(0);
}

void CT_TranslationMemory::v_ImportRecords(CT_DatabaseDataFile* pco_File, const st_TMExchangeSettings* pcso_Settings)
{
  struct
  {
    unsigned n_Read, n_Updated, n_Added, n_Invalid;
  } so{};
  CT_TURecord o_Unit(pco_File, pcco_GetDataFile(), this);
  CT_TURecord o_Existing(this);
  CT_RTF_Text o_Scratch;
  const bool b_Large = pcso_Settings->i_LargeImport != 0;
  unsigned n_NextRow = n_GetRows();  // rows of units a large import adds follow these
  QLX_RETURN_IF_ERROR();
  const unsigned n_KnownAttributes = m_pco_Attributes->n_GetCount();
  unsigned n_Names = n_CountNames();
  const unsigned n_TUsBefore = b_Large ? n_GetTUCount() : 0;
  QLX_RETURN_IF_ERROR();

  pco_File->vv_Open(CT_DatabaseFile::et_LockRead, 1);
  QLX_RETURN_IF_ERROR();
  const CT_WinFile* pcco_Name = pco_File->vpcco_GetFile();
  if (const auto* pcco_TMFile = static_cast<const CT_TMFile*>(pco_File->vpv_IsKindOf(CT_TMFile::spcco_GetType())))
    pcco_Name = pcco_TMFile->pcco_GetTarget();
  const std::u16string o_Name = pcco_Name ? std::u16string(pcco_Name->o_GetPath().o_GetText()) : std::u16string();
  vv_Speak(nullptr, sn_NotifyImportStart, o_Name.c_str());
  // Abort: the file closed, the error pending; what was stored stays.
  const auto v_Abort = [&] {
    QLX_ADD_LOCATION();
    pco_File->vv_Close(0);
  };
  // A TM-WIN file numbers fonts and styles its own way: the unit record
  // maps every segment it parses through the preamble's tables.
  if (auto* pco_WIN = static_cast<CT_TMWINFile*>(pco_File->vpv_IsKindOf(CT_TMWINFile::spcco_GetType())))
  {
    v_ReadRTFPreamble(&o_Unit, pco_WIN->pco_GetFile());
    if (so_Errors.b_IsPending())
      return v_Abort();
  }

  const unsigned n_Switches = m_so_Setup.n_SystemFields;
  const unsigned n_Targets = std::min<unsigned>(m_so_Setup.n_Targets, st_TMSetup::sn_MaxTargets);
  for (;;)
  {
    if (so.n_Read % sn_ProgressEvery == 0)
    {
      sv_PumpMessages();
      vv_Speak(nullptr, sn_NotifyImportProgress, so.n_Updated + so.n_Added, so.n_Read);
    }
    o_Unit.vv_Get(so.n_Read + 1);
    if (so_Errors.b_IsPending())
    {
      const uint32_t n_Code = so_Errors.n_GetErrorCode();
      if (n_Code == es_AppEmptySegment || n_Code == sn_TMXEndOfFile)
      {
        // No unit delivered: the reader's own end of the file.
        so_Errors.v_ClearError();
        break;
      }
      if (n_Code == es_AppEmptyRecord)
      {
        so_Errors.v_ClearError();
        ++so.n_Read;
        ++so.n_Invalid;
        continue;
      }
      if (n_Code == es_AppUnitRefused || n_Code == es_AppSegmentTooLong)
      {
        // A unit beyond the size limits: invalid, and said why.
        const std::u16string o_Why = so_Errors.pso_GetError()->o_Text;
        so_Errors.v_ClearError();
        ++so.n_Read;
        ++so.n_Invalid;
        vv_Speak(nullptr, sn_NotifyImportRefused, so.n_Read, n_Code, o_Why.c_str());
        continue;
      }
      if (n_Code == CT_TMXParser::sn_InputError)
      {
        // Malformed TMX: the parser's line stays in the trace of the log.
        so_Errors.v_ClearError();
        so_Errors.v_SetError(sn_TMXHeaderError, u"Error in TMX input");
      }
      return v_Abort();
    }
    ++so.n_Read;

    // ---- check
    if (o_Unit.pc_GetSourceSegment() == nullptr)
    {
      ++so.n_Invalid;
      continue;
    }
    const CT_String* pcco_Key = o_Unit.vpcco_GetIdentityKey();
    if (so_Errors.b_IsPending() || pcco_Key == nullptr || pcco_Key->vb_IsEmpty())
    {
      so_Errors.v_ClearError();
      ++so.n_Invalid;
      continue;
    }
    bool b_HasTarget = false;
    for (unsigned t = 0; t < n_Targets && !b_HasTarget; ++t)
      b_HasTarget = o_Unit.pc_GetSegment(m_so_Setup.aso_Targets[t].n_Primary, m_so_Setup.aso_Targets[t].n_Sub) != nullptr;
    if (!b_HasTarget)
    {
      ++so.n_Invalid;
      continue;
    }
    // Targets that name fonts, styles or languages are parsed now, so that
    // the preamble's mapping stores them in the TM's numbering too; every
    // target language, not only the current one, since all are stored.
    if (o_Unit.pcco_GetFontHeader() != nullptr)
    {
      const st_TMLanguage* pcso_Current = pcso_GetCurrentTarget();
      for (unsigned t = 0; t < n_Targets && !so_Errors.b_IsPending(); ++t)
      {
        const st_TMLanguage& ro_Lang = m_so_Setup.aso_Targets[t];
        const char* pcc_Text = o_Unit.pc_GetSegment(ro_Lang.n_Primary, ro_Lang.n_Sub);
        if (pcc_Text == nullptr || (std::strstr(pcc_Text, "\\f") == nullptr && std::strstr(pcc_Text, "\\cs") == nullptr &&
                                    std::strstr(pcc_Text, "\\lang") == nullptr))
          continue;
        if (ro_Lang.n_Primary == pcso_Current->n_Primary && ro_Lang.n_Sub == pcso_Current->n_Sub)
          o_Unit.pco_GetTargetText();
        else
          o_Unit.pco_ParseSegment(&o_Scratch, ro_Lang.n_Primary, ro_Lang.n_Sub, CT_TURecord::es_TargetMode);
      }
      if (so_Errors.b_IsPending())
      {
        so_Errors.v_ClearError();
        ++so.n_Invalid;
        continue;
      }
    }

    // ---- names before the unit that uses them
    if (const unsigned n = n_CountNames(); n != n_Names)
    {
      v_WriteSetup(n_KnownAttributes);
      if (so_Errors.b_IsPending())
        return v_Abort();
      n_Names = n;
    }

    // ---- the existing TU
    unsigned n_Hits = 0;
    const std::unique_ptr<CT_MatrixHits> po_Hits = po_SearchIdentity(pcco_Key, sn_IdentityFirstCapacity, &n_Hits);
    if (so_Errors.b_IsPending())
      return v_Abort();
    unsigned n_Winner = 0, n_Missing = 0, n_Loaded = 0;
    for (unsigned i = 1; i <= n_Hits; ++i)
    {
      vv_GetRecordAt(&o_Existing, po_Hits.get(), i);
      if (so_Errors.b_IsPending())
        return v_Abort();
      n_Loaded = i;
      if (o_Unit.n_ExactValue(&o_Existing, nullptr) != 100)
      {
        so_Errors.v_ClearError();
        continue;
      }
      const unsigned n = o_Existing.pcco_GetAttributes()->n_CountMissing(o_Unit.pcco_GetAttributes());
      if (n_Winner == 0 || n <= n_Missing)
      {
        n_Winner = i;
        n_Missing = n;
      }
      if (n == 0)
        break;
    }
    if (n_Winner != 0 && n_Winner != n_Loaded)
    {
      vv_GetRecordAt(&o_Existing, po_Hits.get(), n_Winner);
      if (so_Errors.b_IsPending())
        return v_Abort();
    }

    bool b_AddNew = n_Winner == 0;
    bool b_Copied = false;
    unsigned n_UnitPenalty = 0, n_ExistingPenalty = 0;
    if (!b_AddNew)
    {
      const int i_Mode = pcso_Settings->i_ExistingTUMode;
      if (i_Mode == 0)
        continue;
      if (m_so_Penalties.n_MachineTranslation != 0 || m_so_Penalties.n_Alignment != 0)
      {
        n_UnitPenalty = sn_UserPenalty(this, o_Unit);
        n_ExistingPenalty = sn_UserPenalty(this, o_Existing);
        if (n_UnitPenalty > n_ExistingPenalty)
          continue;
      }
      if (i_Mode >= 2 && i_Mode <= 4)
      {
        o_Unit.vv_SetMatrixRow(o_Existing.vn_GetMatrixRow());
        if (sb_SameBytes(o_Unit, o_Existing))
          continue;
        const bool b_Replace = i_Mode == 2 || (i_Mode == 3 && sn_Date(o_Unit) > sn_Date(o_Existing)) ||
                               (i_Mode == 4 && sn_Date(o_Unit) < sn_Date(o_Existing));
        if (!b_Replace)
          continue;
        ++so.n_Updated;
        vv_UpdateRecord(&o_Unit, o_Existing.n_GetReference(), o_Existing.vn_GetMatrixRow());
        if (so_Errors.b_IsPending())
          return v_Abort();
        continue;
      }
      // Merge: copy the targets the existing TU lacks or holds otherwise.
      for (unsigned t = 0; t < n_Targets && !b_AddNew; ++t)
      {
        const st_TMLanguage& o_Lang = m_so_Setup.aso_Targets[t];
        const char* pcc_Mine = o_Unit.pc_GetSegment(o_Lang.n_Primary, o_Lang.n_Sub);
        if (pcc_Mine == nullptr)
          continue;
        const char* pcc_Theirs = o_Existing.pc_GetSegment(o_Lang.n_Primary, o_Lang.n_Sub);
        if (pcc_Theirs != nullptr && std::strcmp(pcc_Mine, pcc_Theirs) == 0)
          continue;
        if (n_Missing != 0)
          b_AddNew = true;
        else
        {
          o_Existing.v_SetSegment(std::string(pcc_Mine).c_str(), o_Lang.n_Primary, o_Lang.n_Sub, true);
          b_Copied = true;
        }
      }
      if (b_Copied)
        o_Existing.v_SetSourceSegment(std::string(o_Unit.pc_GetSourceSegment()).c_str());
      if (so_Errors.b_IsPending())
        return v_Abort();
    }

    if (b_AddNew)
    {
      // A unit the filter refuses is not added and not counted.
      if (pcso_Settings->pco_Filter != nullptr && !pcso_Settings->pco_Filter->b_Matches(&o_Unit))
        continue;
      ++so.n_Added;
      if (b_Large)
        vv_PartialAddRecord(&o_Unit, ++n_NextRow);
      else
      {
        vv_AddRecord(&o_Unit);
        if (so_Errors.b_IsPending() && so_Errors.n_GetErrorCode() == sn_NoFeatures)
        {
          so_Errors.v_ClearError();
          --so.n_Added;
          ++so.n_Invalid;
        }
      }
      if (so_Errors.b_IsPending())
        return v_Abort();
      continue;
    }

    // ---- merge into the existing TU
    CT_StringNumberMap o_Fields(8);
    sv_CollectTextFields(o_Unit, &o_Fields);
    if (!b_Copied && n_Missing == 0 && !sb_FieldsChanged(o_Existing, o_Fields) && n_UnitPenalty >= n_ExistingPenalty)
      continue;
    ++so.n_Updated;
    if ((n_Switches & CT_TURecord::es_ChangeUser) != 0)
    {
      CT_UString o_User;
      if (o_Unit.b_GetUserName(CT_TURecord::es_ChangeUser, &o_User) && !o_User.vb_IsEmpty())
        o_Existing.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_User);
      else if (o_Unit.b_GetUser(&o_User) && n_GetUserPenalty(&o_User) != 0)
        o_Existing.n_SetSystemField(CT_TURecord::es_CreationUser, &o_User);
      else
        o_Existing.n_SetSystemField(CT_TURecord::es_ChangeUser, &m_o_User);
      so_Errors.v_ClearError();
    }
    if ((n_Switches & CT_TURecord::es_ChangeDate) != 0)
    {
      const unsigned n_Changed = o_Unit.n_GetSystemField(CT_TURecord::es_ChangeDate);
      o_Existing.n_SetSystemField(CT_TURecord::es_ChangeDate, n_Changed != 0 ? n_Changed : CT_Time::sn_GetTime());
    }
    const CT_AttributeValueSet* pcco_Values = o_Unit.pcco_GetAttributes();
    for (unsigned e = 1; e <= pcco_Values->n_GetCount(); ++e)
    {
      const st_AttributeValues* pcso = pcco_Values->pcso_GetAt(e);
      for (unsigned v = 1; v <= pcso->n_GetCount(); ++v)
        o_Existing.v_SetAttributeValue(static_cast<unsigned>(pcso->i_Attribute), pcso->n_GetValueAt(v), true);
    }
    o_Existing.v_SetTextFields(&o_Fields, true);
    o_Existing.vv_Update();
    if (so_Errors.b_IsPending())
      return v_Abort();
  }

  // ---- finish
  pco_File->vv_Close(0);
  QLX_RETURN_IF_ERROR();
  if (b_Large)
  {
    v_FinishPartialAdds();
    QLX_RETURN_IF_ERROR();
    // Units the rebuild dropped for giving no features were never usable.
    // The records of adds a kill stopped before this run were not TUs.
    const unsigned n_TUsAfter = n_GetTUCount();
    QLX_RETURN_IF_ERROR();
    const unsigned n_Before = n_TUsBefore - std::min(n_TUsBefore, n_GetUnfinishedAdds());
    const unsigned n_Dropped = std::min(so.n_Added, n_Before + so.n_Added - std::min(n_TUsAfter, n_Before + so.n_Added));
    so.n_Added -= n_Dropped;
    so.n_Invalid += n_Dropped;
  }
  else
  {
    v_WriteSetup(n_KnownAttributes);
    QLX_RETURN_IF_ERROR();
  }
  vv_Flush();
  QLX_RETURN_IF_ERROR();
  vv_Speak(nullptr, sn_NotifyImportDone, so.n_Read, so.n_Updated, so.n_Added, so.n_Invalid);
}
