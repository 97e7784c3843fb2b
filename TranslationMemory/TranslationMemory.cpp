// CT_TranslationMemory: construction, members and the database part
// (TranslationMemory.h).
#include "TranslationMemory/TranslationMemory.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "TranslationMemory/AttributeValueSet.h"
#include "TranslationMemory/TURecord.h"

// Builds a TM object in memory without opening its files, and takes it apart again. Both file
// constructors pass the base class its kinds and let v_Init allocate the owned members with their
// defaults; v_CopyFrom can then overwrite these with another TM's setup. That order is fixed,
// because v_CopyFrom writes through the pointers v_Init made. The destructor runs v_Exit, which
// closes the TM while its members still exist, then frees them and gives the tools back. The
// type's prototype bypasses both v_Init and v_Exit.
QLX_DEFINE_TYPE(CT_TranslationMemory, CT_MatrixDatabase)

namespace
{
// Setup defaults of a new TM.
constexpr uint32_t sn_DefaultPlaceables = 0x1D;  // numbers, dates, times, measurements
constexpr uint32_t sn_DatabaseVersion = 200;
constexpr uint32_t sn_DefaultFontNumber = 2;

// Without a file name the database part makes no file objects.
CT_Database::et_Type seo_DatabaseType(const CT_WinFile* pcco_File)
{
  // Empty braces give the enumeration's zero value, which stands for no file kind here.
  return pcco_File != nullptr ? CT_Database::et_RecordDatabase : CT_Database::et_Type{};
}
CT_DatabaseMatrix::et_Type seo_MatrixType(const CT_WinFile* pcco_File)
{
  return pcco_File != nullptr ? CT_DatabaseMatrix::et_SentenceMatrix : CT_DatabaseMatrix::et_Type{};
}

// Made by the constructor that skips v_Init, so its member pointers stay null.
CT_TranslationMemory so_Prototype(&CT_TranslationMemory::sco_Type);

template <class T>
T* spco_CopyOf(const T* pcco)
{
  // A null map is copied as null, so that it still takes up its attribute's place in the array.
  return pcco ? new T(*pcco) : nullptr;
}
}  // namespace

CT_TranslationMemory::CT_TranslationMemory(const CT_WinFile* pcco_File, const CT_String* pcco_User)
  : CT_MatrixDatabase(pcco_File, 1, seo_DatabaseType(pcco_File), seo_MatrixType(pcco_File))
{
  // A user without a name is the anonymous user of the list.
  v_SetUserName(pcco_User);
  // The name set above survives this call, since v_Init leaves m_o_User alone.
  v_Init();
}

void CT_TranslationMemory::v_SetUserName(const CT_String* pcco_User)
{
  m_o_User.v_Set(pcco_User);
  if (m_o_User.vb_IsEmpty())
    m_o_User = u"GUEST";
}

CT_TranslationMemory::CT_TranslationMemory(const CT_WinFile* pcco_File, const CT_TranslationMemory* pcco_Other)
  : CT_MatrixDatabase(pcco_File, 1, seo_DatabaseType(pcco_File), seo_MatrixType(pcco_File))
{
  v_Init();
  // With a null other, the object keeps the defaults of v_Init and no user name is set.
  v_CopyFrom(pcco_Other);
}

CT_TranslationMemory::CT_TranslationMemory(CT_Type* pco_Type) : CT_MatrixDatabase(pco_Type) {}

CT_TranslationMemory::~CT_TranslationMemory()
{
  // The prototype is recognised by its address; it has nothing to close or free.
  if (sco_Type.pv_GetPrototype() != this)
    v_Exit();
}

// Overwrites the pointers without freeing what they held, so it may run only once per object.
void CT_TranslationMemory::v_Init()
{
  m_pco_WorkRecord = new CT_TURecord(this);
  m_pco_Users = new CT_StringOrdinalMap(8);
  m_pco_TextFields = new CT_StringOrdinalMap(8);
  m_pco_Attributes = new CT_StringOrdinalMap(8);
  m_pco_VariableLists = new CT_StringOrdinalMap(8);
  m_pco_ProjectValues = new CT_AttributeValueSet;
  m_pco_FilterValues = new CT_AttributeValueSet;
  m_pco_ProjectTextFields = new CT_StringNumberMap(8);
  m_pco_NonXlatableParagraphStyles = new CT_StringOrdinalMap(8);
  m_pco_NonXlatableCharStyles = new CT_StringOrdinalMap(8);
  m_pco_SourceFonts = new CT_StringOrdinalMap(8);
  m_pco_TargetFonts = new CT_StringOrdinalMap(8);
  m_i_CurrentTarget = 0;
  m_i_UserPenaltySwitch = 0;

  // Zeroes the whole block first; the lines after it set just the fields with another default.
  m_so_Setup = st_TMSetup{};
  m_so_Setup.n_Placeables = sn_DefaultPlaceables;
  m_so_Setup.n_DatabaseVersion = sn_DatabaseVersion;
  m_so_Setup.n_TargetFont = sn_DefaultFontNumber;
  m_so_Setup.n_SourceFont = sn_DefaultFontNumber;
  m_so_Setup.n_FixedTargetFont = 0;

  m_pco_StyleSheet = new CT_RTF_StyleSheet(CT_TextActors::spcco_GetDefaultStyleSheet());
  m_pco_FontTable = new CT_RTF_FontTable(CT_TextActors::spcco_GetDefaultFontTable());
  m_pco_Header = new CT_RTF_Header;
  // The header becomes the owner of both tables, while the two members go on pointing at them.
  // Deleting either table separately would free it twice.
  m_pco_Header->v_TakeFontTable(m_pco_FontTable);
  m_pco_Header->v_TakeStyleSheet(m_pco_StyleSheet);
  m_pco_GroupPatterns = new CT_RTF_GroupPatterns;
  m_pco_DefaultSource = new CT_RTF_Formatting;
  m_pco_DefaultTarget = new CT_RTF_Formatting;
  m_pco_SourceTokenizer = new CT_Tokenizer;
  m_pco_TargetTokenizer = new CT_Tokenizer;
  m_pco_ProjectPasswords = new CT_StringNumberMap(8);
  m_pco_PenaltyUsers = new CT_StringNumberMap(8);
  // The numbers are penalty kinds, equal to sn_PenaltyMachineTranslation (1) and
  // sn_PenaltyAlignment (2). They are not slot positions: in st_MatchPenalties alignment comes
  // before machine translation.
  m_pco_PenaltyUsers->v_Insert(u"MT!", 1);
  m_pco_PenaltyUsers->v_Insert(u"ALIGN!", 2);
  m_pco_PenaltyUsers->v_Insert(u"PARVOL!", 2);
}

void CT_TranslationMemory::v_CopyFrom(const CT_TranslationMemory* pcco_Other)
{
  if (pcco_Other == nullptr)
    return;
  // Replaces the defaults of v_Init too, so the database version and font numbers are the other
  // TM's.
  m_so_Setup = pcco_Other->m_so_Setup;
  m_o_User = pcco_Other->m_o_User;
  m_o_Rules = pcco_Other->m_o_Rules;
  m_i_CurrentTarget = pcco_Other->m_i_CurrentTarget;
  *m_pco_Users = *pcco_Other->m_pco_Users;
  *m_pco_TextFields = *pcco_Other->m_pco_TextFields;
  *m_pco_Attributes = *pcco_Other->m_pco_Attributes;
  // Places count from 1 and match attribute numbers, so the maps are taken in order into the
  // array, still empty after v_Init. Each is duplicated because both TMs delete their own.
  for (unsigned n = 1; n <= pcco_Other->m_apco_ValueMaps.n_GetCount(); ++n)
    m_apco_ValueMaps.v_Insert(spco_CopyOf(pcco_Other->m_apco_ValueMaps.o_GetAt(n)));
  *m_pco_VariableLists = *pcco_Other->m_pco_VariableLists;
  m_pco_ProjectValues->v_Assign(pcco_Other->m_pco_ProjectValues);
  m_pco_FilterValues->v_Assign(pcco_Other->m_pco_FilterValues);
  *m_pco_ProjectTextFields = *pcco_Other->m_pco_ProjectTextFields;
  *m_pco_NonXlatableParagraphStyles = *pcco_Other->m_pco_NonXlatableParagraphStyles;
  *m_pco_NonXlatableCharStyles = *pcco_Other->m_pco_NonXlatableCharStyles;
  *m_pco_SourceFonts = *pcco_Other->m_pco_SourceFonts;
  *m_pco_TargetFonts = *pcco_Other->m_pco_TargetFonts;
  // Filled in place: the header owns this object and the next, so their pointers must not be
  // exchanged.
  m_pco_StyleSheet->v_Set(pcco_Other->m_pco_StyleSheet);
  m_pco_FontTable->v_Set(pcco_Other->m_pco_FontTable);
  m_pco_DefaultSource->v_Set(pcco_Other->m_pco_DefaultSource, 0);
  *m_pco_ProjectPasswords = *pcco_Other->m_pco_ProjectPasswords;
  *m_pco_PenaltyUsers = *pcco_Other->m_pco_PenaltyUsers;
}

void CT_TranslationMemory::v_Exit()
{
  // Has to come first: closing may save the user record, which needs the members deleted below.
  // Called from the destructor, it runs this class's vv_Close, even for a derived object.
  vv_Close();
  delete m_pco_WorkRecord;
  m_pco_WorkRecord = nullptr;
  v_ClearAttributeValueMaps();
  delete m_pco_Users;
  delete m_pco_TextFields;
  delete m_pco_Attributes;
  delete m_pco_VariableLists;
  delete m_pco_ProjectPasswords;
  delete m_pco_ProjectValues;
  delete m_pco_FilterValues;
  delete m_pco_ProjectTextFields;
  delete m_pco_NonXlatableParagraphStyles;
  delete m_pco_NonXlatableCharStyles;
  delete m_pco_SourceFonts;
  delete m_pco_TargetFonts;
  delete m_pco_SourceTokenizer;
  delete m_pco_TargetTokenizer;
  delete m_pco_PenaltyUsers;
  delete m_pco_Header;  // with the font table and the style sheet
  delete m_pco_GroupPatterns;
  delete m_pco_DefaultSource;
  delete m_pco_DefaultTarget;
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  // Hired tools go back to the manager instead of being deleted. Both pointers are still null if
  // no tools were ever loaded, so v_Fire is called with null then.
  pco_Manager->v_Fire(m_pco_SourceTools);
  pco_Manager->v_Fire(m_pco_TargetTools);
  m_pco_SourceTools = m_pco_TargetTools = nullptr;
}
