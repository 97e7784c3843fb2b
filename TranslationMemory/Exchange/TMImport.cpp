// The import driver and the import loop (TranslationMemory.h): every unit
// of an exchange file is read into a TU record and added to the TM, merged
// into the TU that has its source, or made to replace it, as the settings
// say.
//
// Each read unit goes through these stages:
//   read     the reader delivers the unit (an empty delivery is the
//            reader's own end of the file, read-ahead included; a unit
//            the reader cannot use is invalid); units are read a few
//            batches ahead and their identity keys built on other threads
//            (TMImportAhead.h), which changes no outcome;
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
// only, in groups of a few thousand units that each reach the TM's files at
// once, and rebuilds the fuzzy index once at the end; units that rebuild
// drops for giving no features are counted invalid, not added. A small
// import into a TM held alone stores its units in store groups of the same
// size (CT_MatrixDatabase::v_BeginStoreGroup): the same TUs in the same
// rows, with one commit of each file per group instead of one per unit.
// A kill loses at most the group under way (the next open keys the records
// of a group whose keys it cut off); an abort keeps what was stored.
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/FlatDataFile.h"
#include "Foundation/Database/IndexFile/MorvexIndexFile.h"
#include "Foundation/Database/MatrixDatabase/IdentityMap.h"
#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"
#include "TranslationMemory/Exchange/TMImportAhead.h"
#include "TranslationMemory/Exchange/TMWINFile.h"
#include "TranslationMemory/TUFilter.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr unsigned sn_ProgressEvery = 50;
// An import's units per group (the add group of a large import, the store
// group of a small one, into a TM held alone): each group costs one commit
// of the data file and of the identity index,
// and the index's journal a copy of each page the group's keys touch.
constexpr unsigned sn_GroupUnits = 4096;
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

std::string so_LanguageCode(const st_TMLanguage& ro)
{
  std::u16string o;
  CT_Language::sv_MakeLanguageCode(o, ro.n_Primary, ro.n_Sub);
  return CT_WinFile::so_ToUtf8(o);
}

// Attribute, value and text-field names the TM holds in memory, summed: a
// change tells that a reader added names.
unsigned sn_CountNames(const CT_TranslationMemory& ro_TM)
{
  const CT_StringOrdinalMap* pcco_Attributes = ro_TM.pco_GetAttributeNames();
  unsigned n = pcco_Attributes->n_GetCount() + ro_TM.pco_GetTextFieldNames()->n_GetCount();
  for (unsigned a = 1; a <= pcco_Attributes->n_GetCount(); ++a)
    if (const CT_StringOrdinalMap* pcco_Map = ro_TM.pcco_GetValueMap(a))
      n += pcco_Map->n_GetCount();
  return n;
}

// Whether the TM's identity index reads whole: a page of it lost (zeroed,
// say) hides the keys on it, so that an import would store units under a
// key it cannot find and a rebuild would take its new units for adds a
// kill left unfinished and leave them out. False with 31005 pending, the
// index named, when it is damaged or cannot be locked.
bool sb_IdentityIndexSound(CT_TranslationMemory& ro_TM)
{
  // One a shared open found damaged is read from the data file, never
  // written.
  if (ro_TM.b_RefuseForIdentityDamage())
    return false;
  ro_TM.vv_Lock(CT_DatabaseFile::et_LockRead, 0, 1);
  QLX_RETURN_IF_ERROR(false);
  const CT_IdentityMap* pcco_Map = ro_TM.pcco_GetIdentityMap();
  const auto* pcco_Index =
    pcco_Map && pcco_Map->b_IsOpen() ? dynamic_cast<const CT_MorvexIndexFile*>(pcco_Map->pcco_GetIndexFile()) : nullptr;
  const bool b_Sound = pcco_Index == nullptr || pcco_Index->pco_GetIndex()->b_IsValid();
  ro_TM.vv_Unlock(0, 1);
  QLX_RETURN_IF_ERROR(false);
  if (!b_Sound)
  {
    so_Errors.v_SetErrorText(
      CT_DatabaseError::sn_Damaged,
      CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged, pcco_Map->pcco_GetFile()->o_GetPath().o_GetText()));
    QLX_ADD_LOCATION();
  }
  return b_Sound;
}

// One run of the import loop over an opened exchange file. Each member
// function is one stage of the loop (see the top of the file); a stage
// that answers et_Next has dealt with the unit, et_Abort leaves the error
// pending for v_Abort.
class CT_ImportRun
{
public:
  enum et_Step
  {
    es_Go,     // the unit goes on to the next stage
    es_Next,   // the unit is dealt with; ask for the next one
    es_End,    // the reader's own end of the file
    es_Abort,  // an error is pending: close and return
    es_Write,  // a dry run's unit would change the TM
  };

  CT_ImportRun(CT_TranslationMemory* pco_TM, CT_DatabaseDataFile* pco_File, const st_TMExchangeSettings* pcso_Settings)
    : m_ro_TM(*pco_TM), m_pco_File(pco_File), m_pcso_Settings(pcso_Settings),
      m_o_Unit(pco_File, pco_TM->pcco_GetDataFile(), pco_TM), m_o_Existing(pco_TM),
      m_b_Large(pcso_Settings->i_LargeImport != 0), m_ro_Setup(*pco_TM->pcso_GetSetup()),
      m_n_Targets(std::min<unsigned>(m_ro_Setup.n_Targets, st_TMSetup::sn_MaxTargets)),
      m_pco_TMFile(static_cast<CT_TMFile*>(pco_File->vpv_IsKindOf(CT_TMFile::spcco_GetType()))),
      m_pco_Report(pcso_Settings->pco_Report)
  {
  }

  // The counts so far into the report (after the end or an abort).
  ~CT_ImportRun()
  {
    if (m_pco_Report != nullptr)
      m_pco_Report->so_Counts = m_so;
  }

  void v_Run()
  {
    if (!b_Start())
      return;
    v_BeginGroup();
    if (so_Errors.b_IsPending())
      return v_Abort();
    for (unsigned n_Dealt = 1;; ++n_Dealt)
    {
      v_Progress();
      if (n_Dealt % sn_GroupUnits == 0)
      {
        v_EndGroup();
        if (so_Errors.b_IsPending())
          return v_Abort();
        v_BeginGroup();
        if (so_Errors.b_IsPending())
          return v_Abort();
      }
      et_Step e = e_Read();
      if (e == es_Go)
        e = e_Check();
      if (e == es_Go)
        e = e_StoreNames();
      if (e == es_Go)
        e = e_FindExisting();
      if (e == es_Go)
        e = m_n_Winner == 0 ? e_AddNew() : e_MeetExisting();
      if (e == es_Write)
      {
        // A dry run stops at the first unit that would write.
        if (m_pco_Report != nullptr)
          m_pco_Report->b_WouldWrite = true;
        return v_Abort();
      }
      if (e == es_End)
        break;
      if (e == es_Abort)
        return v_Abort();
    }
    v_Finish();
  }

private:
  // ---- start: the counts noted, the file opened, a TM-WIN preamble mapped
  bool b_Start()
  {
    // A TM whose fuzzy index is damaged takes nothing until it is rebuilt.
    if (m_ro_TM.b_RefuseForIndexDamage() || !sb_IdentityIndexSound(m_ro_TM))
      return false;
    m_n_NextRow = m_ro_TM.n_GetRows();  // rows of units a large import adds follow these
    QLX_RETURN_IF_ERROR(false);
    m_n_KnownAttributes = m_ro_TM.pco_GetAttributeNames()->n_GetCount();
    m_n_Names = sn_CountNames(m_ro_TM);
    // The count the run's end checks (a TM held alone: no other process
    // adds or deletes between).
    m_n_TUsBefore = m_ro_TM.b_IsExclusive() ? m_ro_TM.n_GetTUCount() : 0;
    QLX_RETURN_IF_ERROR(false);

    m_pco_File->vv_Open(CT_DatabaseFile::et_LockRead, 1);
    QLX_RETURN_IF_ERROR(false);
    const CT_WinFile* pcco_Name = m_pco_TMFile ? m_pco_TMFile->pcco_GetTarget() : m_pco_File->vpcco_GetFile();
    const std::u16string o_Name = pcco_Name ? std::u16string(pcco_Name->o_GetPath().o_GetText()) : std::u16string();
    m_ro_TM.vv_Speak(nullptr, CT_MatrixDatabase::sn_NotifyImportStart, o_Name.c_str());
    // A TM-WIN file numbers fonts and styles its own way: the unit record
    // maps every segment it parses through the preamble's tables.
    if (auto* pco_WIN = static_cast<CT_TMWINFile*>(m_pco_File->vpv_IsKindOf(CT_TMWINFile::spcco_GetType())))
    {
      m_ro_TM.v_ReadRTFPreamble(&m_o_Unit, pco_WIN->pco_GetFile());
      if (so_Errors.b_IsPending())
      {
        v_Abort();
        return false;
      }
    }
    m_po_Ahead = std::make_unique<CT_ImportAhead>(&m_o_Unit, m_pco_TMFile, [this] { return sn_CountNames(m_ro_TM); });
    return true;
  }

  void v_Progress()
  {
    // The windows are served at every unit (a unit that meets a stored one
    // can take milliseconds; the window's own pump limits its rate), the
    // progress is told every sn_ProgressEvery.
    CT_MatrixDatabase::sv_PumpMessages();
    if (m_so.n_Read % sn_ProgressEvery != 0)
      return;
    m_ro_TM.vv_Speak(nullptr, CT_MatrixDatabase::sn_NotifyImportProgress, m_so.n_Updated + m_so.n_Added, m_so.n_Read);
  }

  // ---- read: the reader delivers unit read + 1 (read ahead, TMImportAhead.h)
  et_Step e_Read()
  {
    CT_ImportAhead::st_Read& ro = m_po_Ahead->ro_Next();
    m_n_UnitLine = ro.n_Line;
    m_b_UnitRead = ro.e_Read == CT_ImportAhead::es_Unit;
    m_n_UnitNames = ro.n_Names;
    switch (ro.e_Read)
    {
    case CT_ImportAhead::es_Unit:
      ++m_so.n_Read;
      v_NoteLosses(ro.ao_Notes);
      return ro.o_Problem.empty() ? es_Go : e_Invalid(ro.o_Problem);
    case CT_ImportAhead::es_End:
      return es_End;
    case CT_ImportAhead::es_Empty:
      ++m_so.n_Read;
      v_NoteLosses(ro.ao_Notes);
      return e_Invalid(!ro.o_Problem.empty() ? ro.o_Problem : std::string("empty segment"));
    case CT_ImportAhead::es_Refused:
      // A unit beyond the size limits: invalid, and said why.
      ++m_so.n_Read;
      m_ro_TM.vv_Speak(nullptr, CT_MatrixDatabase::sn_NotifyImportRefused, m_so.n_Read, ro.n_Code, ro.o_Why.c_str());
      return e_Invalid(CT_WinFile::so_ToUtf8(ro.o_Why));
    case CT_ImportAhead::es_Failed:
      break;
    }
    return es_Abort;
  }

  et_Step e_Invalid(std::string_view o_Reason)
  {
    return e_Count(CT_ExchangeReport::es_Invalid, &m_so.n_Invalid, o_Reason);
  }

  // Counts the unit and tells the report why; the unit is dealt with.
  et_Step e_Count(CT_ExchangeReport::et_Note e_Note, unsigned* pn_Count, std::string_view o_Reason)
  {
    ++*pn_Count;
    v_Tell(e_Note, o_Reason);
    return es_Next;
  }

  void v_Tell(CT_ExchangeReport::et_Note e_Note, std::string_view o_Reason)
  {
    if (m_pco_Report == nullptr)
      return;
    m_pco_Report->vv_Note(e_Note, m_so.n_Read, m_n_UnitLine,
                          m_pco_Report->vb_WantsSources() ? so_PlainSource() : std::u16string(), o_Reason);
  }

  // The unit's source as plain text, for the report; none for a unit the
  // reader could not deliver (refused, empty), since the record still holds
  // the unit before it.
  std::u16string so_PlainSource() { return m_b_UnitRead ? so_PlainText(m_o_Unit) : std::u16string(); }

  // A TU's source as plain text (empty when it has none or it cannot be
  // read).
  static std::u16string so_PlainText(CT_TURecord& ro)
  {
    if (ro.pc_GetSourceSegment() == nullptr)
      return std::u16string();
    const CT_RTF_Text* pcco_Text = ro.pco_GetSourceText();
    if (so_Errors.b_IsPending() || pcco_Text == nullptr)
    {
      so_Errors.v_ClearError();
      return std::u16string();
    }
    CT_UString o;
    CT_RTF_Text2Plain().v_Emit(pcco_Text, 1, 0, &o, 0, 0);
    so_Errors.v_ClearError();
    return std::u16string(o.o_GetText());
  }

  // What the reader noted that the unit lost on its way in: counted and told.
  void v_NoteLosses(const std::vector<CT_TMFile::st_UnitNote>& ao_Notes)
  {
    for (const CT_TMFile::st_UnitNote& ro : ao_Notes)
    {
      unsigned* pn = ro.e_Note == CT_ExchangeReport::es_LostMarkup        ? &m_so.n_LostMarkup
                     : ro.e_Note == CT_ExchangeReport::es_SkippedLanguage ? &m_so.n_SkippedLanguages
                     : ro.e_Note == CT_ExchangeReport::es_Dropped         ? &m_so.n_DroppedNames
                                                                          : &m_so.n_NotKept;
      ++*pn;
      v_Tell(ro.e_Note, ro.o_Reason);
    }
  }

  // ---- check: a source, an identity key and a target in a TM target
  // language
  et_Step e_Check()
  {
    if (m_o_Unit.pc_GetSourceSegment() == nullptr)
      return e_Invalid("no variant in the TM's source language " + so_LanguageCode(m_ro_Setup.so_Source));
    m_pcco_Key = m_o_Unit.vpcco_GetIdentityKey();
    if (so_Errors.b_IsPending())
    {
      const std::string o_Reason = "source cannot be read: " + CT_WinFile::so_ToUtf8(so_Errors.qcuz_GetErrorMessage());
      so_Errors.v_ClearError();
      return e_Invalid(o_Reason);
    }
    if (m_pcco_Key == nullptr || m_pcco_Key->vb_IsEmpty())
      return e_Invalid("the source holds no words");
    bool b_HasTarget = false;
    for (unsigned t = 0; t < m_n_Targets && !b_HasTarget; ++t)
      b_HasTarget =
        m_o_Unit.pc_GetSegment(m_ro_Setup.aso_Targets[t].n_Primary, m_ro_Setup.aso_Targets[t].n_Sub) != nullptr;
    if (!b_HasTarget)
      return e_Invalid("no variant in a target language of the TM");
    if (!b_ParseFormattedTargets())
    {
      const std::string o_Reason = "target cannot be read: " + CT_WinFile::so_ToUtf8(so_Errors.qcuz_GetErrorMessage());
      so_Errors.v_ClearError();
      return e_Invalid(o_Reason);
    }
    return es_Go;
  }

  // Targets that name fonts, styles or languages are parsed now, so that
  // the preamble's mapping stores them in the TM's numbering too; every
  // target language, not only the current one, since all are stored. False
  // on a parse error (pending).
  bool b_ParseFormattedTargets()
  {
    if (m_o_Unit.pcco_GetFontHeader() == nullptr)
      return true;
    const st_TMLanguage* pcso_Current = m_ro_TM.pcso_GetCurrentTarget();
    for (unsigned t = 0; t < m_n_Targets && !so_Errors.b_IsPending(); ++t)
    {
      const st_TMLanguage& ro_Lang = m_ro_Setup.aso_Targets[t];
      const char* pcc_Text = m_o_Unit.pc_GetSegment(ro_Lang.n_Primary, ro_Lang.n_Sub);
      if (pcc_Text == nullptr || (std::strstr(pcc_Text, "\\f") == nullptr && std::strstr(pcc_Text, "\\cs") == nullptr &&
                                  std::strstr(pcc_Text, "\\lang") == nullptr))
        continue;
      if (ro_Lang.n_Primary == pcso_Current->n_Primary && ro_Lang.n_Sub == pcso_Current->n_Sub)
        m_o_Unit.pco_GetTargetText();
      else
        m_o_Unit.pco_ParseSegment(&m_o_Scratch, ro_Lang.n_Primary, ro_Lang.n_Sub, CT_TURecord::es_TargetMode);
    }
    return !so_Errors.b_IsPending();
  }

  // ---- names: attribute, value and text-field names the reader added are
  // stored before the unit that uses them
  et_Step e_StoreNames()
  {
    if (m_n_UnitNames == m_n_Names)
      return es_Go;
    if (m_pcso_Settings->b_DryRun)
      return es_Write;
    m_ro_TM.v_WriteSetup(m_n_KnownAttributes);
    if (so_Errors.b_IsPending())
      return es_Abort;
    m_n_Names = m_n_UnitNames;
    return es_Go;
  }

  // ---- existing: the exact TU under the key lacking the fewest of the
  // unit's attribute values, the later among equals; loaded into
  // m_o_Existing (m_n_Winner 0: none)
  et_Step e_FindExisting()
  {
    unsigned n_Hits = 0;
    const std::unique_ptr<CT_MatrixHits> po_Hits =
      m_ro_TM.po_SearchIdentity(m_pcco_Key, CT_TranslationMemory::sn_IdentityFirstCapacity, &n_Hits);
    if (so_Errors.b_IsPending())
      return es_Abort;
    m_n_Winner = 0;
    m_n_Missing = 0;
    // The exact value forgives what placeables and blanks change; the same
    // sentence has the same text too, so that "signal 1" and "signal 2"
    // stay two TUs whatever the file's format. The stored TUs' texts are
    // kept by reference: many sources that differ only in numbers share a
    // key, and each would otherwise be read again for every unit.
    const std::u16string o_UnitPlain = n_Hits != 0 ? so_PlainText(m_o_Unit) : std::u16string();
    unsigned n_Loaded = 0;
    for (unsigned i = 1; i <= n_Hits; ++i)
    {
      const unsigned n_Reference = po_Hits->n_GetReferenceAt(i);
      if (const auto it = m_o_PlainSources.find(n_Reference); it != m_o_PlainSources.end() && it->second != o_UnitPlain)
        continue;
      m_ro_TM.vv_GetRecordAt(&m_o_Existing, po_Hits.get(), i);
      if (so_Errors.b_IsPending())
        return es_Abort;
      n_Loaded = i;
      if (m_o_PlainSources.emplace(n_Reference, so_PlainText(m_o_Existing)).first->second != o_UnitPlain)
        continue;
      if (m_o_Unit.n_ExactValue(&m_o_Existing, nullptr) != 100)
      {
        so_Errors.v_ClearError();
        continue;
      }
      const unsigned n = m_o_Existing.pcco_GetAttributes()->n_CountMissing(m_o_Unit.pcco_GetAttributes());
      if (m_n_Winner == 0 || n <= m_n_Missing)
      {
        m_n_Winner = i;
        m_n_Missing = n;
      }
      if (n == 0)
        break;
    }
    if (m_n_Winner != 0 && m_n_Winner != n_Loaded)
    {
      m_ro_TM.vv_GetRecordAt(&m_o_Existing, po_Hits.get(), m_n_Winner);
      if (so_Errors.b_IsPending())
        return es_Abort;
    }
    return es_Go;
  }

  // ---- decide: the unit meets the existing TU, by the mode
  et_Step e_MeetExisting()
  {
    const int i_Mode = m_pcso_Settings->i_ExistingTUMode;
    if (i_Mode == 0)
      return b_SameTargets() ? e_Same() : e_LeftAlone("already stored with another translation (mode 0 keeps it)");
    m_n_UnitPenalty = m_n_ExistingPenalty = 0;
    const st_MatchPenalties& ro_Penalties = *m_ro_TM.pso_GetPenalties();
    if (ro_Penalties.n_MachineTranslation != 0 || ro_Penalties.n_Alignment != 0)
    {
      m_n_UnitPenalty = sn_UserPenalty(&m_ro_TM, m_o_Unit);
      m_n_ExistingPenalty = sn_UserPenalty(&m_ro_TM, m_o_Existing);
      if (m_n_UnitPenalty > m_n_ExistingPenalty)
        return e_LeftAlone("already stored by a user of a smaller penalty");
    }
    if (i_Mode >= 2 && i_Mode <= 4)
      return e_Replace(i_Mode);
    bool b_AddNew = false;
    const bool b_Copied = b_CopyTargets(&b_AddNew);
    if (so_Errors.b_IsPending())
      return es_Abort;
    if (b_AddNew)
      return e_AddNew();
    return e_Merge(b_Copied);
  }

  et_Step e_Same()
  {
    return e_Count(CT_ExchangeReport::es_Same, &m_so.n_Same, "the same sentence and translation are stored");
  }
  et_Step e_LeftAlone(std::string_view o_Reason)
  {
    return e_Count(CT_ExchangeReport::es_LeftAlone, &m_so.n_LeftAlone, o_Reason);
  }

  // Whether every target of the unit is stored in the existing TU as it is.
  bool b_SameTargets() const
  {
    for (unsigned t = 0; t < m_n_Targets; ++t)
    {
      const st_TMLanguage& o_Lang = m_ro_Setup.aso_Targets[t];
      const char* pcc_Mine = m_o_Unit.pc_GetSegment(o_Lang.n_Primary, o_Lang.n_Sub);
      const char* pcc_Theirs = m_o_Existing.pc_GetSegment(o_Lang.n_Primary, o_Lang.n_Sub);
      if (pcc_Mine != nullptr && (pcc_Theirs == nullptr || std::strcmp(pcc_Mine, pcc_Theirs) != 0))
        return false;
    }
    return true;
  }

  // Modes 2 to 4: the unit replaces the existing TU (overwrite, when more
  // recent, when older); a unit equal to it byte for byte changes nothing.
  et_Step e_Replace(int i_Mode)
  {
    m_o_Unit.vv_SetMatrixRow(m_o_Existing.vn_GetMatrixRow());
    if (sb_SameBytes(m_o_Unit, m_o_Existing))
      return e_Same();
    const bool b_Replace = i_Mode == 2 || (i_Mode == 3 && sn_Date(m_o_Unit) > sn_Date(m_o_Existing)) ||
                           (i_Mode == 4 && sn_Date(m_o_Unit) < sn_Date(m_o_Existing));
    if (!b_Replace)
      return e_LeftAlone(i_Mode == 3 ? "the stored TU is as recent or more (mode 3 keeps it)"
                                     : "the stored TU is as old or older (mode 4 keeps it)");
    if (m_pcso_Settings->b_DryRun)
      return es_Write;
    ++m_so.n_Updated;
    m_ro_TM.vv_UpdateRecord(&m_o_Unit, m_o_Existing.n_GetReference(), m_o_Existing.vn_GetMatrixRow());
    return so_Errors.b_IsPending() ? es_Abort : es_Next;
  }

  // Merge: copies into the existing TU the targets it lacks or holds
  // otherwise, and then the unit's source; true when one was copied. When
  // the existing TU lacks attribute values of the unit, nothing is copied
  // and *pb_AddNew says the unit becomes a TU of its own.
  bool b_CopyTargets(bool* pb_AddNew)
  {
    bool b_Copied = false;
    for (unsigned t = 0; t < m_n_Targets && !*pb_AddNew; ++t)
    {
      const st_TMLanguage& o_Lang = m_ro_Setup.aso_Targets[t];
      const char* pcc_Mine = m_o_Unit.pc_GetSegment(o_Lang.n_Primary, o_Lang.n_Sub);
      if (pcc_Mine == nullptr)
        continue;
      const char* pcc_Theirs = m_o_Existing.pc_GetSegment(o_Lang.n_Primary, o_Lang.n_Sub);
      if (pcc_Theirs != nullptr && std::strcmp(pcc_Mine, pcc_Theirs) == 0)
        continue;
      if (m_n_Missing != 0)
        *pb_AddNew = true;
      else
      {
        m_o_Existing.v_SetSegment(std::string(pcc_Mine).c_str(), o_Lang.n_Primary, o_Lang.n_Sub, true);
        b_Copied = true;
      }
    }
    if (b_Copied)
      m_o_Existing.v_SetSourceSegment(std::string(m_o_Unit.pc_GetSourceSegment()).c_str());
    return b_Copied;
  }

  // ---- add as new, when the settings' filter (if any) passes the unit
  et_Step e_AddNew()
  {
    // A unit the filter refuses is not added and not counted.
    if (m_pcso_Settings->pco_Filter != nullptr && !m_pcso_Settings->pco_Filter->b_Matches(&m_o_Unit))
    {
      ++m_so.n_Filtered;
      return es_Next;
    }
    if (m_pcso_Settings->b_DryRun)
      return es_Write;
    ++m_so.n_Added;
    if (m_b_Large)
      m_ro_TM.vv_PartialAddRecord(&m_o_Unit, ++m_n_NextRow);
    else
    {
      m_ro_TM.vv_AddRecord(&m_o_Unit);
      if (so_Errors.b_IsPending() && so_Errors.n_GetErrorCode() == sn_NoFeatures)
      {
        so_Errors.v_ClearError();
        --m_so.n_Added;
        return e_Invalid("no features for the fuzzy index");
      }
    }
    return so_Errors.b_IsPending() ? es_Abort : es_Next;
  }

  // ---- merge into the existing TU: users, dates, attribute values and
  // text fields, when something changes
  et_Step e_Merge(bool b_Copied)
  {
    CT_StringNumberMap o_Fields(8);
    sv_CollectTextFields(m_o_Unit, &o_Fields);
    if (!b_Copied && m_n_Missing == 0 && !sb_FieldsChanged(m_o_Existing, o_Fields) &&
        m_n_UnitPenalty >= m_n_ExistingPenalty)
      return e_Same();
    if (m_pcso_Settings->b_DryRun)
      return es_Write;
    ++m_so.n_Updated;
    const unsigned n_Switches = m_ro_Setup.n_SystemFields;
    if ((n_Switches & CT_TURecord::es_ChangeUser) != 0)
    {
      CT_UString o_User;
      if (m_o_Unit.b_GetUserName(CT_TURecord::es_ChangeUser, &o_User) && !o_User.vb_IsEmpty())
        m_o_Existing.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_User);
      else if (m_o_Unit.b_GetUser(&o_User) && m_ro_TM.n_GetUserPenalty(&o_User) != 0)
        m_o_Existing.n_SetSystemField(CT_TURecord::es_CreationUser, &o_User);
      else
        m_o_Existing.n_SetSystemField(CT_TURecord::es_ChangeUser, m_ro_TM.pcco_GetUserName());
      so_Errors.v_ClearError();
    }
    if ((n_Switches & CT_TURecord::es_ChangeDate) != 0)
    {
      const unsigned n_Changed = m_o_Unit.n_GetSystemField(CT_TURecord::es_ChangeDate);
      m_o_Existing.n_SetSystemField(CT_TURecord::es_ChangeDate, n_Changed != 0 ? n_Changed : CT_Time::sn_GetTime());
    }
    const CT_AttributeValueSet* pcco_Values = m_o_Unit.pcco_GetAttributes();
    for (unsigned e = 1; e <= pcco_Values->n_GetCount(); ++e)
    {
      const st_AttributeValues* pcso = pcco_Values->pcso_GetAt(e);
      for (unsigned v = 1; v <= pcso->n_GetCount(); ++v)
        m_o_Existing.v_SetAttributeValue(static_cast<unsigned>(pcso->i_Attribute), pcso->n_GetValueAt(v), true);
    }
    m_o_Existing.v_SetTextFields(&o_Fields, true);
    m_o_Existing.vv_Update();
    return so_Errors.b_IsPending() ? es_Abort : es_Next;
  }

  // ---- finish: the file closed, a large import's fuzzy index rebuilt (or
  // a small one's setup written), the TM flushed, 5007 spoken
  void v_Finish()
  {
    v_EndGroup();
    if (so_Errors.b_IsPending())
      return v_Abort();
    m_po_Ahead.reset();
    // The last units' bytes, texts and keys go before the rebuild, which
    // reads a long unit again and would otherwise meet it twice.
    const CT_Buffer o_None;
    m_o_Unit.vv_SetRecord(&o_None);
    m_o_Existing.vv_SetRecord(&o_None);
    m_pco_File->vv_Close(0);
    QLX_RETURN_IF_ERROR();
    if (m_pcso_Settings->b_DryRun)
      return;
    // Nothing added leaves the fuzzy index as it was: no rebuild.
    if (m_b_Large && m_so.n_Added != 0)
    {
      m_ro_TM.v_FinishPartialAdds();
      QLX_RETURN_IF_ERROR();
      CT_MatrixDatabase::sv_PumpMessages();
      // Units the rebuild dropped for giving no features were never
      // usable: invalid, not added.
      const unsigned n_Featureless = m_ro_TM.n_GetFeaturelessDrops();
      m_n_TUsBefore += m_so.n_Added;
      m_n_TUsBefore -= std::min(m_n_TUsBefore, n_Featureless);
      const unsigned n_Dropped = std::min(m_so.n_Added, n_Featureless);
      m_so.n_Added -= n_Dropped;
      m_so.n_Invalid += n_Dropped;
    }
    else if (!m_b_Large)
    {
      m_ro_TM.v_WriteSetup(m_n_KnownAttributes);
      QLX_RETURN_IF_ERROR();
      m_n_TUsBefore += m_so.n_Added;
    }
    if (m_ro_TM.b_IsExclusive() && !b_CountAgrees(m_n_TUsBefore))
      return;
    CT_MatrixDatabase::sv_PumpMessages();
    m_ro_TM.vv_Flush();
    QLX_RETURN_IF_ERROR();
    m_ro_TM.vv_Speak(nullptr, CT_MatrixDatabase::sn_NotifyImportDone, m_so.n_Read, m_so.n_Updated, m_so.n_Added,
                     m_so.n_Invalid);
  }

  // Whether the TM holds the units it should after the run: those before
  // and the ones added. Units lost on the way (a damaged record the
  // rebuild stepped over, a key the identity index lost) are damage of
  // the TM, not invalid units of the file: false with 31005 pending, the
  // counts in its text.
  bool b_CountAgrees(unsigned n_Expected)
  {
    const unsigned n_After = m_ro_TM.n_GetTUCount();
    QLX_RETURN_IF_ERROR(false);
    if (n_After == n_Expected)
      return true;
    std::u16string o_Text =
      CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged, m_ro_TM.pcco_GetFile()->o_GetPath().o_GetText());
    if (!o_Text.empty() && o_Text.back() == u'.')
      o_Text.pop_back();
    const std::string o_Counts = ": it holds " + std::to_string(n_After) + " translation units after the import, not " +
                                 std::to_string(n_Expected);
    so_Errors.v_SetErrorText(CT_DatabaseError::sn_Damaged, o_Text + CT_WinFile::so_FromUtf8(o_Counts));
    QLX_ADD_LOCATION();
    return false;
  }

  // Abort: the file closed, the error pending; what was stored stays.
  void v_Abort()
  {
    QLX_ADD_LOCATION();
    // What was stored stays: the group commits it, with the error that
    // stopped the run put aside (a write that failed is not in the files'
    // commit, and an index whose change broke takes its group back).
    std::unique_ptr<st_Error> po_Error = so_Errors.po_TakeError();
    v_EndGroup();
    so_Errors.v_ClearError();
    if (po_Error)
      so_Errors.v_PutError(std::move(po_Error));
    m_po_Ahead.reset();
    m_pco_File->vv_Close(0);
  }

  // The group of an import into a TM held alone (nothing else: a group
  // needs the files held throughout): an add group for a large import, a
  // store group (its fuzzy-index rows added at its end) for a small one.
  // A dry run writes nothing and takes none.
  void v_BeginGroup()
  {
    if (!m_ro_TM.b_IsExclusive() || m_pcso_Settings->b_DryRun)
      return;
    if (m_b_Large)
      m_ro_TM.v_BeginAddGroup();
    else
      m_ro_TM.v_BeginStoreGroup();
    m_b_GroupOpen = !so_Errors.b_IsPending();
  }
  void v_EndGroup()
  {
    if (!m_b_GroupOpen)
      return;
    m_b_GroupOpen = false;
    // A group's commit writes and syncs its units: the windows are served
    // before and after.
    CT_MatrixDatabase::sv_PumpMessages();
    if (m_b_Large)
      m_ro_TM.v_EndAddGroup();
    else
      m_ro_TM.v_EndStoreGroup();
    CT_MatrixDatabase::sv_PumpMessages();
  }

  CT_TranslationMemory& m_ro_TM;
  CT_DatabaseDataFile* m_pco_File;
  const st_TMExchangeSettings* m_pcso_Settings;
  CT_TURecord m_o_Unit;      // the unit read, bound to the file as input
  CT_TURecord m_o_Existing;  // the stored TU it meets
  CT_RTF_Text m_o_Scratch;
  const bool m_b_Large;
  const st_TMSetup& m_ro_Setup;
  const unsigned m_n_Targets;
  unsigned m_n_NextRow = 0;
  unsigned m_n_KnownAttributes = 0;
  unsigned m_n_Names = 0;
  unsigned m_n_TUsBefore = 0;                  // the TUs before the run (held alone), at its end those expected
  bool m_b_GroupOpen = false;                  // a large import's add group is under way
  CT_TMFile* m_pco_TMFile = nullptr;           // the exchange file, when it is one
  CT_ExchangeReport* m_pco_Report;             // the settings' listener, may be null
  st_ImportCounts m_so;                        // the counts of the run
  std::unique_ptr<CT_ImportAhead> m_po_Ahead;  // from the start to the end or an abort
  // The unit under way.
  unsigned m_n_UnitLine = 0;   // its line in the file (0: none)
  bool m_b_UnitRead = false;   // the record holds it (it was delivered)
  unsigned m_n_UnitNames = 0;  // the names the TM held after its read
  const CT_String* m_pcco_Key = nullptr;
  // The plain source texts of the stored TUs met, by record reference (a
  // merge or replacement keeps a TU's plain text, so they stay true).
  std::unordered_map<unsigned, std::u16string> m_o_PlainSources;
  unsigned m_n_Winner = 0, m_n_Missing = 0;
  unsigned m_n_UnitPenalty = 0, m_n_ExistingPenalty = 0;
};
}  // namespace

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
  CT_ImportRun(this, pco_File, pcso_Settings).v_Run();
}
