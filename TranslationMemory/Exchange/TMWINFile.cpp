// CT_TMWINFile: writing and reading units (TMWINFile.h). The head and tail
// around the units are in TMWINPreamble.cpp.
#include "TranslationMemory/Exchange/TMWINFile.h"

#include "Foundation/Text/RTF/Write/EmitLogos.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <utility>
#include <vector>

// Turns translation units into tagged text and tagged text back into units, one unit at a time,
// through the record held by the base class. When writing, the whole unit is formatted in memory
// and then goes to the file in one call. When reading, bytes pass through a buffer, tags are cut
// out of them, and each value is applied under the tag that came before it. Reads are sequential,
// so a reading pass has to begin with unit 1, which rewinds. Failures travel as a pending error
// that each step checks before going on.
QLX_DEFINE_TYPE(CT_TMWINFile, CT_TMFile)

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The static instance hands itself to the type as its prototype. It is built without a database,
// so the TM checks further down also matter for it.
CT_TMWINFile so_Prototype(&CT_TMWINFile::sco_Type);

constexpr const char* sqccz_LineEnd = "\r\n";
constexpr const char* sqccz_MachineUser = "MT!";
// Dropped wherever b_ReadUnit meets it in a value, so an end mark does not become text.
constexpr char sc_EndOfFile = 26;

// The three-letter codes of the 1.x form. Written: the first row of a
// primary language whose sub-language matches, else the row marked as the
// language's default; read: the code's row.
struct st_Code1x
{
  const char* qccz_Code;
  unsigned n_Primary;
  unsigned n_Sub;
  bool b_Default;  // written for any other sub-language of the primary
};
// Each primary language here has exactly one default row, so a lookup by primary that finds any
// row also finds a code to write. A new language needs a default row of its own, or its other
// sub-languages would go out as "EUR".
constexpr st_Code1x sao_Codes1x[] = {
  {"CAT", 3, 1, true},    {"CHS", 4, 20, false},  {"CHT", 4, 19, true},   {"CZE", 5, 1, true},   {"DAN", 6, 1, true},
  {"GER", 7, 23, true},   {"HEL", 8, 1, true},    {"USE", 9, 28, false},  {"UKE", 9, 29, true},  {"MEX", 10, 40, false},
  {"SPA", 10, 39, true},  {"FIN", 11, 1, true},   {"CAN", 12, 61, false}, {"FRE", 12, 59, true}, {"HUN", 14, 1, true},
  {"ITA", 16, 64, true},  {"JPN", 17, 1, true},   {"KOR", 18, 66, true},  {"DUT", 19, 68, true}, {"NOR", 20, 70, true},
  {"POL", 21, 1, true},   {"BRA", 22, 73, false}, {"POR", 22, 72, true},  {"RUS", 25, 76, true}, {"SWE", 29, 80, true},
  {"WEL", 54, 83, false}, {"GAL", 54, 82, true},
};

// Segments of these languages have their quoting undone in v_AppendSegment and put back in
// b_ApplySegment; the two must use the same test.
bool sb_IsFarEast(unsigned n_Primary)
{
  return n_Primary == CT_Language::eo_Chinese || n_Primary == CT_Language::eo_Japanese ||
         n_Primary == CT_Language::eo_Korean;
}

// Line ends need no care here, since b_ReadUnit has already dropped CR and made blanks of line
// feeds.
void sv_Trim(std::string* po)
{
  const size_t n_First = po->find_first_not_of(" \t");
  if (n_First == std::string::npos)
  {
    po->clear();
    return;
  }
  po->erase(0, n_First);
  po->erase(po->find_last_not_of(" \t") + 1);
}

void sv_TrimWhite(std::string* po)
{
  const size_t n_First = po->find_first_not_of(" \t\r\n");
  if (n_First == std::string::npos)
  {
    po->clear();
    return;
  }
  po->erase(0, n_First);
  po->erase(po->find_last_not_of(" \t\r\n") + 1);
}

// A null name gives empty text, so callers that must tell the two apart test the pointer first.
std::string so_Narrow(const CT_UString* pcco)
{
  return pcco ? std::string(CT_CString(*pcco, 0).o_GetText()) : std::string();
}

// "ddMMyyyy" with ", HH:mm:ss" after it when there is more; false for
// anything else, a date that does not exist included.
bool sb_ParseDate(std::string_view o, unsigned* pn_Seconds)
{
  // Checks the length before it touches a character and sets *pi only on success. With at most
  // four digits asked for, the sum cannot overflow.
  const auto b_Digits = [&](size_t n_At, size_t n_Count, int* pi) {
    if (n_At + n_Count > o.size())
      return false;
    int i = 0;
    for (size_t n = n_At; n < n_At + n_Count; ++n)
    {
      if (o[n] < '0' || o[n] > '9')
        return false;
      i = i * 10 + (o[n] - '0');
    }
    *pi = i;
    return true;
  };
  // Zeroed fields make a date without a time mean midnight.
  CT_Time::st_Fields so{};
  if (!b_Digits(0, 2, &so.i_Day) || !b_Digits(2, 2, &so.i_Month) || !b_Digits(4, 4, &so.i_Year))
    return false;
  // Each length test stands before the index it protects, so the order of the conditions matters.
  // "05032004, 14:07:09" has its hour at 10, colons at 12 and 15, the seconds at 16 and 18
  // characters in all; a text of any length other than 8 or 18 fails.
  if (o.size() > 8 && (o.substr(8, 2) != ", " || !b_Digits(10, 2, &so.i_Hour) || o.size() < 13 || o[12] != ':' ||
                       !b_Digits(13, 2, &so.i_Minute) || o.size() < 16 || o[15] != ':' ||
                       !b_Digits(16, 2, &so.i_Second) || o.size() != 18))
    return false;
  if (so.i_Hour > 23 || so.i_Minute > 59 || so.i_Second > 59)
    return false;
  CT_Time o_Time(0);
  // Day and month arrive here unchecked, so this call is what turns down a date such as 31022004.
  // The caller's seconds are written only after it succeeds.
  if (!o_Time.b_SetFields(so))
    return false;
  *pn_Seconds = o_Time.n_GetTime();
  return true;
}

// Every "<" that a reader would take for a tag inside a segment becomes "\'3c".
void sv_EscapeTags(std::string* po)
{
  // Only the two tags that b_ReadTag still accepts inside a segment are escaped. "a<Seg b" becomes
  // "a\'3cSeg b", while "a<b" stays as it is.
  for (size_t n = po->find('<'); n != std::string::npos; n = po->find('<', n + 1))
  {
    const std::string_view o_After = std::string_view(*po).substr(n + 1, 4);
    if (o_After == "Seg " || o_After == "/TrU")
    {
      po->replace(n, 1, "\\'3c");
      // The replacement is four characters long, so this lands on its last one and the search goes
      // on right behind it.
      n += 3;
    }
  }
}
}  // namespace

// CT_DatabaseFile is a virtual base, so it is initialized here by the most derived class and not
// through CT_TMFile. The variant text is kept as a pointer and must outlive the object; a null
// pointer means no variant.
CT_TMWINFile::CT_TMWINFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings,
                           int i_FullForm, const char* qccz_VariantText, int i_Logos)
  : CT_DatabaseFile(pco_Database), CT_TMFile(pco_Database, pco_TM, pso_Settings), m_b_FullForm(i_FullForm != 0),
    m_b_Logos(i_Logos != 0), m_qccz_VariantText(qccz_VariantText)
{
}

CT_TMWINFile::CT_TMWINFile(CT_Type* pco_Type) : CT_DatabaseFile(nullptr), CT_TMFile(pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

// ---- language codes

bool CT_TMWINFile::sb_Has1xCode(unsigned n_Primary)
{
  return std::any_of(std::begin(sao_Codes1x), std::end(sao_Codes1x),
                     [&](const st_Code1x& so) { return so.n_Primary == n_Primary; });
}

// The 1.x lookup prefers an exact row and falls back to the default. Primary 9 with sub-language
// 28 gives "USE", and with 29 or any other gives "UKE".
std::string CT_TMWINFile::so_GetLanguageCode(bool b_FullForm, unsigned n_Primary, unsigned n_Sub)
{
  if (b_FullForm)
  {
    std::string o;
    CT_Language::sv_MakeLanguageCode(o, n_Primary, n_Sub);
    return o;
  }
  const st_Code1x* pcso_Default = nullptr;
  for (const st_Code1x& so : sao_Codes1x)
  {
    if (so.n_Primary != n_Primary)
      continue;
    // Default rows are passed over here even when they match, because the fallback returns the
    // same code for them.
    if (so.n_Sub == n_Sub && !so.b_Default)
      return so.qccz_Code;
    if (so.b_Default)
      pcso_Default = &so;
  }
  return pcso_Default ? pcso_Default->qccz_Code : "EUR";
}

// The order of the attempts decides the result: the foundation's codes first, then the current
// target, then single letters, then whole 1.x codes. The outputs are to be used only when this
// returns true.
bool CT_TMWINFile::b_ParseLanguageCode(unsigned* pn_Primary, unsigned* pn_Sub, std::string_view o_Code) const
{
  if (CT_Language::sb_GetLanguages(o_Code, pn_Primary, pn_Sub))
    return true;
  if (o_Code.empty())
    return false;
  // "EUR" ends up here, as does any other code with these first letters that the foundation did
  // not take. What it means depends on the TM's current target at the time of reading.
  if (o_Code[0] == 'A' || o_Code[0] == 'E')
  {
    if (m_pco_TM == nullptr)
      return false;
    const st_TMLanguage* pcso = m_pco_TM->pcso_GetCurrentTarget();
    *pn_Primary = pcso->n_Primary;
    *pn_Sub = pcso->n_Sub;
    return true;
  }
  // Letters that name one language whatever follows them.
  static constexpr struct
  {
    char c;
    unsigned n_Primary, n_Sub;
  } sao_Letters[] = {{'B', 22, 73}, {'I', 16, 64}, {'J', 17, 1},  {'K', 18, 66},
                     {'M', 10, 40}, {'N', 20, 70}, {'R', 25, 76}, {'W', 54, 83}};
  // Comes before the table, so "MEX" is settled by its "M" alone. Codes beginning with C, D, F, G,
  // H, P, S or U share no entry here and must match a table row in full.
  for (const auto& so : sao_Letters)
    if (so.c == o_Code[0])
    {
      *pn_Primary = so.n_Primary;
      *pn_Sub = so.n_Sub;
      return true;
    }
  for (const st_Code1x& so : sao_Codes1x)
    if (o_Code == so.qccz_Code)
    {
      *pn_Primary = so.n_Primary;
      *pn_Sub = so.n_Sub;
      return true;
    }
  return false;
}

// ---- writing

bool CT_TMWINFile::vb_CanWrite()
{
  // Only the source is tested, since targets without a code are passed over one by one in
  // b_FormatUnit.
  if (m_b_FullForm || m_pco_TM == nullptr || sb_Has1xCode(m_pco_TM->n_GetSourcePrimary()))
    return true;
  // The source would go out as "EUR", which reads back as the target.
  sv_RaiseAppError(50008);
  QLX_ADD_LOCATION();
  return false;
}

// Writes exactly the two shapes sb_ParseDate accepts, 8 characters in the 1.x form and 18 in the
// 2.x form; a change to one needs the same change in the other.
void CT_TMWINFile::v_AppendDate(std::string* po_Out, unsigned n_Seconds) const
{
  const CT_Time::st_Fields so = CT_Time(n_Seconds).o_GetFields();
  char ac[32];
  int n = std::snprintf(ac, sizeof ac, "%02d%02d%04d", so.i_Day, so.i_Month, so.i_Year);
  if (m_b_FullForm)
    n += std::snprintf(ac + n, sizeof ac - n, ", %02d:%02d:%02d", so.i_Hour, so.i_Minute, so.i_Second);
  po_Out->append(ac, static_cast<size_t>(n));
}

bool CT_TMWINFile::b_AppendUser(std::string* po_Out, const char* qccz_Tag, unsigned n_Field)
{
  CT_UString o_Name;
  if (!m_o_Record.b_GetUserName(n_Field, &o_Name))
  {
    // A refusal without a pending error just means there is no name to write, so the line is left
    // out and the unit goes on.
    if (!so_Errors.b_IsPending())
      return true;
    // Any other error must stay pending and stop the unit; clearing it too would hide a failure of
    // the TM.
    if (so_Errors.n_GetErrorCode() != es_AppInconsistentData)
    {
      QLX_ADD_LOCATION();
      return false;
    }
    // A user the TM cannot name: the line goes, the unit stays.
    so_Errors.v_ClearError();
    return true;
  }
  if (o_Name.vb_IsEmpty())
    return true;
  *po_Out += qccz_Tag;
  *po_Out += so_Narrow(&o_Name);
  *po_Out += sqccz_LineEnd;
  return true;
}

void CT_TMWINFile::v_AppendSegment(std::string* po_Out, const char* qcc_Text, unsigned n_Primary, unsigned n_Sub,
                                   bool b_FarEast) const
{
  std::string o_Text(qcc_Text);
  // The quoting is undone on a copy, so the record's own text stays as stored.
  if (b_FarEast)
  {
    CT_CString o(o_Text);
    CT_TextActors::sv_UnQuoteChars(&o);
    o_Text = o.o_GetText();
  }
  // Comes after the unquoting so that the test sees the bytes as they will be written.
  sv_EscapeTags(&o_Text);
  *po_Out += "<Seg L=";
  *po_Out += so_GetLanguageCode(m_b_FullForm, n_Primary, n_Sub);
  *po_Out += '>';
  *po_Out += o_Text;
  *po_Out += sqccz_LineEnd;
}

// Builds the text in the order the reader depends on: stamps, attributes and text fields before
// the first segment, because after a Seg tag the reader takes the short tags, Att and Txt for
// text. After a false return *po_Out may hold part of a unit and must not be written.
bool CT_TMWINFile::b_FormatUnit(std::string* po_Out)
{
  po_Out->clear();
  if (m_pco_TM == nullptr)
    return false;
  const char* pcc_Source = m_o_Record.pc_GetSourceSegment();
  if (pcc_Source == nullptr)
    return false;
  const bool b_Variant = b_IsVariant();
  *po_Out += "<TrU>\r\n";
  const unsigned n_CreationDate = m_o_Record.n_GetSystemField(CT_TURecord::es_CreationDate);
  // A zero date counts as no date and gets no line.
  if (b_Keeps(CT_TURecord::es_CreationDate) && n_CreationDate != 0)
  {
    *po_Out += "<CrD>";
    v_AppendDate(po_Out, n_CreationDate);
    *po_Out += sqccz_LineEnd;
  }
  if (b_Keeps(CT_TURecord::es_CreationUser))
  {
    if (b_Variant)
      (*po_Out += "<CrU>") += std::string(sqccz_MachineUser) + sqccz_LineEnd;
    else if (!b_AppendUser(po_Out, "<CrU>", CT_TURecord::es_CreationUser))
      return false;
  }
  const unsigned n_ChangeDate = m_o_Record.n_GetSystemField(CT_TURecord::es_ChangeDate);
  if (b_Keeps(CT_TURecord::es_ChangeDate) && n_ChangeDate != 0)
  {
    *po_Out += "<ChD>";
    v_AppendDate(po_Out, n_ChangeDate);
    *po_Out += sqccz_LineEnd;
  }
  if (b_Keeps(CT_TURecord::es_ChangeUser))
  {
    // The machine user is written once per unit: as creator if that field is kept, otherwise here
    // as the changer. If the creator is kept, the changer's real name is written.
    if (b_Variant && !b_Keeps(CT_TURecord::es_CreationUser))
      (*po_Out += "<ChU>") += std::string(sqccz_MachineUser) + sqccz_LineEnd;
    else if (!b_AppendUser(po_Out, "<ChU>", CT_TURecord::es_ChangeUser))
      return false;
  }
  if (!b_Variant)
  {
    const unsigned n_UsageDate = m_o_Record.n_GetSystemField(CT_TURecord::es_UsageDate);
    if (b_Keeps(CT_TURecord::es_UsageDate) && n_UsageDate != 0)
    {
      *po_Out += "<UsD>";
      v_AppendDate(po_Out, n_UsageDate);
      *po_Out += sqccz_LineEnd;
    }
    if (b_Keeps(CT_TURecord::es_UsageCount))
      *po_Out += "<UsC>" + std::to_string(m_o_Record.n_GetSystemField(CT_TURecord::es_UsageCount)) + sqccz_LineEnd;
  }

  // Attributes and their values, ascending by number.
  const CT_AttributeValueSet* pcco_Set = m_o_Record.pcco_GetAttributes();
  // Positions in the set and in its value lists count from 1.
  for (unsigned n = 1; n <= pcco_Set->n_GetCount(); ++n)
  {
    const st_AttributeValues* pcso = pcco_Set->pcso_GetAt(n);
    const CT_StringOrdinalMap* pcco_Values = m_pco_TM->pcco_GetValueMap(static_cast<unsigned>(pcso->i_Attribute));
    const CT_UString* pcco_Name = m_pco_TM->pco_GetAttributeNames()->pcco_Get(static_cast<unsigned>(pcso->i_Attribute));
    // Without a name the tag could not be matched on reading, so the whole attribute is passed
    // over.
    if (pcco_Name == nullptr || pcso->n_GetCount() == 0)
      continue;
    *po_Out += "<Att L=" + so_Narrow(pcco_Name) + ">";
    bool b_First = true;
    for (unsigned n_Value = 1; n_Value <= pcso->n_GetCount(); ++n_Value)
    {
      const CT_UString* pcco_Value = pcco_Values ? pcco_Values->pcco_Get(pcso->n_GetValueAt(n_Value)) : nullptr;
      if (pcco_Value == nullptr)
        continue;
      // The flag follows the values written, not the loop counter. If value 1 has no name and
      // values 2 and 3 do, the line still begins without a comma.
      if (!b_First)
        *po_Out += ", ";
      *po_Out += so_Narrow(pcco_Value);
      b_First = false;
    }
    *po_Out += sqccz_LineEnd;
  }

  // Text fields, ascending by number.
  std::vector<std::pair<unsigned, const char*>> ao_Fields;
  unsigned n_Field = 0;
  const char* pcc_Cursor = nullptr;
  // Field number and cursor carry the position from call to call, starting from 0 and null. The
  // collected pointers belong to the record, which must not change until they are written out.
  while (m_o_Record.b_GetNextTextField(&n_Field, &pcc_Cursor))
    ao_Fields.emplace_back(n_Field, pcc_Cursor);
  // The stable sort keeps several texts of one field in the order the record gave them.
  std::stable_sort(ao_Fields.begin(), ao_Fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [n_Number, pcc_Text] : ao_Fields)
  {
    const CT_UString* pcco_Name = m_pco_TM->pco_GetTextFieldNames()->pcco_Get(n_Number);
    if (pcco_Name != nullptr)
      *po_Out += "<Txt L=" + so_Narrow(pcco_Name) + ">" + pcc_Text + sqccz_LineEnd;
  }

  // Segments.
  const unsigned n_SourcePrimary = m_pco_TM->n_GetSourcePrimary();
  v_AppendSegment(po_Out, pcc_Source, n_SourcePrimary, m_pco_TM->n_GetSourceSub(), sb_IsFarEast(n_SourcePrimary));
  // A variant writes only the current target, and fills it with source text between two marks;
  // target segments the record already holds are not written.
  if (b_Variant)
  {
    const st_TMLanguage* pcso = m_pco_TM->pcso_GetCurrentTarget();
    *po_Out += "<Seg L=" + so_GetLanguageCode(m_b_FullForm, pcso->n_Primary, pcso->n_Sub) + ">" + sqccz_LineEnd;
    *po_Out += std::string(m_qccz_VariantText) + sqccz_LineEnd;
    // The variant text "</LGS-EXT>" written just before closes an extension block, so the copy
    // stands outside it; the "<LGS-EXT>" after the copy opens the next one.
    if (m_b_Logos)
    {
      // The source as the machine translation reads it: every group and
      // field between tags it passes over; the text's first item (its
      // paragraph) stays out.
      const CT_RTF_Text* pcco_Text = m_o_Record.pco_GetSourceText();
      if (pcco_Text == nullptr)
      {
        QLX_ADD_LOCATION();
        return false;
      }
      CT_MemoryOutput o_Logos;
      CT_RTF_EmitLogos(o_Logos, pcco_Text, 2, pcco_Text->n_GetItems());
      std::string o_Copy(o_Logos.o_GetBytes());
      sv_EscapeTags(&o_Copy);
      *po_Out += o_Copy + sqccz_LineEnd;
      *po_Out += std::string("<LGS-EXT>") + sqccz_LineEnd;
    }
    else
    {
      std::string o_Copy(pcc_Source);
      sv_EscapeTags(&o_Copy);
      *po_Out += o_Copy + sqccz_LineEnd;
      *po_Out += std::string(m_qccz_VariantText) + sqccz_LineEnd;
    }
  }
  else
  {
    const st_TMSetup* pcso_Setup = m_pco_TM->pcso_GetSetup();
    const st_TMLanguage* pcso_Current = m_pco_TM->pcso_GetCurrentTarget();
    // The second bound keeps the index inside the fixed array whatever the count says.
    for (unsigned n = 0; n < pcso_Setup->n_Targets && n < st_TMSetup::sn_MaxTargets; ++n)
    {
      const st_TMLanguage& so = pcso_Setup->aso_Targets[n];
      const char* pcc_Text = m_o_Record.pc_GetSegment(so.n_Primary, so.n_Sub);
      if (pcc_Text == nullptr)
        continue;
      // In the 1.x form "EUR" stands for the current target only.
      if (!m_b_FullForm && !sb_Has1xCode(so.n_Primary) && &so != pcso_Current)
        continue;
      v_AppendSegment(po_Out, pcc_Text, so.n_Primary, so.n_Sub, sb_IsFarEast(so.n_Primary));
    }
  }
  *po_Out += "</TrU>\r\n";
  return true;
}

// Returns the number of units written. A 0 without a pending error means the unit was left out and
// the export can go on.
unsigned CT_TMWINFile::vn_AddRecord(const CT_Buffer* pcco_Buffer)
{
  m_o_Record.vv_SetRecord(pcco_Buffer);
  QLX_RETURN_IF_ERROR(0);
  std::string o_Unit;
  if (!b_FormatUnit(&o_Unit))
  {
    QLX_RETURN_IF_ERROR(0);
    return 0;
  }
  pco_GetWinFile()->vn_Write(o_Unit.data(), static_cast<unsigned>(o_Unit.size()));
  QLX_RETURN_IF_ERROR(0);
  return 1;
}

// ---- reading

void CT_TMWINFile::vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer)
{
  // Any other number simply yields the next unit in the file; it is not used to find a position.
  // The buffer is emptied with the seek, or bytes from the old position would be read first.
  if (n_Id == 1)
  {
    pco_GetWinFile()->vn_Seek(0);
    m_o_Buffer.clear();
    m_n_Next = 0;
  }
  // Nothing is read after a failed seek, yet v_Deliver is still called, with false, so that the
  // caller's buffer is dealt with on every path.
  const bool b_Read = !so_Errors.b_IsPending() && b_ReadUnit();
  if (so_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  v_Deliver(b_Read, pco_Buffer);
}

int CT_TMWINFile::i_NextByte()
{
  if (m_n_Next >= m_o_Buffer.size())
  {
    // Once an error is pending the file is left alone and every further call returns -1, which
    // ends the loops in b_ReadTag and b_ReadUnit.
    if (so_Errors.b_IsPending())
      return -1;
    m_o_Buffer.resize(sn_ReadBufferSize);
    const unsigned n_Read = pco_GetWinFile()->vn_Read(m_o_Buffer.data(), sn_ReadBufferSize);
    // Bytes of a failed read are thrown away. At the end of the file the buffer stays empty, so
    // later calls ask again and return -1 again.
    m_o_Buffer.resize(so_Errors.b_IsPending() ? 0 : n_Read);
    m_n_Next = 0;
    if (m_o_Buffer.empty())
      return -1;
  }
  // The cast keeps byte 255 from looking like the -1 of the end.
  return static_cast<unsigned char>(m_o_Buffer[m_n_Next++]);
}

bool CT_TMWINFile::b_ReadTag(std::string* po_Tag, bool* pb_SegmentSeen, bool* pb_Extension)
{
  po_Tag->clear();
  *pb_Extension = false;
  // Four bytes are enough to tell the tags apart: "CrD>" is then complete, while "Seg " still has
  // its name to come.
  while (po_Tag->size() < 4)
  {
    const int i = i_NextByte();
    if (i < 0 || i == '\r')
      break;
    // A line feed counts as a blank, as it does in values, so a tag broken after "<Seg" is still
    // recognized.
    if (i == '\n')
    {
      *po_Tag += ' ';
      break;
    }
    *po_Tag += static_cast<char>(i);
    // Stops early on short markup: "<b>" leaves "b>", which fails the length test below and
    // returns to the text.
    if (i == '>')
      break;
  }
  // Tested before the segment rule, so extension tags are also removed from inside a segment's
  // text.
  if (m_b_Logos && (*po_Tag == "LGS-" || *po_Tag == "/LGS"))
  {
    for (int i = i_NextByte(); i >= 0 && i != '>'; i = i_NextByte())
    {
    }
    *pb_Extension = true;
    return true;
  }
  if (po_Tag->size() < 4)
    return false;
  const bool b_Long = *po_Tag == "Seg " || *po_Tag == "/TrU";
  // Within segments "<CrD>" is ordinary text; only a new segment or the end of the unit can end
  // the value.
  if (*pb_SegmentSeen && !b_Long)
    return false;
  static constexpr std::string_view sao_Short[] = {"ChD>", "ChU>", "CrD>", "CrU>", "UsC>", "UsD>", "TrU>"};
  if (std::find(std::begin(sao_Short), std::end(sao_Short), *po_Tag) != std::end(sao_Short))
  {
    // Removes the ">" so that b_ApplyValue can compare the bare name.
    po_Tag->pop_back();
    return true;
  }
  // An unknown name is handed back as text and does not end the value being read.
  if (!b_Long && *po_Tag != "Att " && *po_Tag != "Txt ")
    return false;
  // The name runs to the next ">" (not part of it).
  for (int i = i_NextByte(); i >= 0 && i != '>'; i = i_NextByte())
    *po_Tag += static_cast<char>(i);
  if (po_Tag->compare(0, 4, "Seg ") == 0)
    *pb_SegmentSeen = true;
  return true;
}

bool CT_TMWINFile::b_ReadUnit()
{
  v_BeginUnit();
  m_b_CreationDateSeen = m_b_CreationUserSeen = false;
  bool b_SegmentSeen = false;
  bool b_TagSeen = false;  // anything of a unit: not the end of the file
  // A value beyond the stored segment's limit refuses the unit; the rest of
  // it is read over keeping nothing, so the next read starts at the next unit.
  bool b_Refused = false;
  // Returns false only for errors that must stop the import. A value that is too long just marks
  // the unit, and from then on values are accepted and dropped so that reading reaches "</TrU".
  const auto b_Apply = [&](const std::string& o_Tag, std::string o_Value) {
    if (b_Refused)
      return true;
    if (o_Value.size() <= CT_TURecord::sn_MaxSegmentBytes && b_ApplyValue(o_Tag, std::move(o_Value)))
      return true;
    if (so_Errors.b_IsPending() && so_Errors.n_GetErrorCode() != es_AppSegmentTooLong)
      return false;
    so_Errors.v_ClearError();
    b_Refused = true;
    return true;
  };
  std::string o_Previous, o_Pending, o_Tag;
  while (true)
  {
    const int i = i_NextByte();
    if (i < 0)
      break;
    if (i == '\t')
    {
      // Tabs before the first character of a value add nothing, and an oversized value stops
      // growing.
      if (!o_Pending.empty() && o_Pending.size() <= CT_TURecord::sn_MaxSegmentBytes)
        o_Pending += "\\tab ";
      continue;
    }
    if (i == '\n')
    {
      if (!o_Pending.empty())
        o_Pending += ' ';
      continue;
    }
    if (i == '\r' || i == sc_EndOfFile)
      continue;
    if (i != '<')
    {
      // Lets the value grow one byte past the limit before refusing. With a limit of 10, an 11th
      // byte is kept and a 12th refuses the unit; 11 bytes ending in a blank are trimmed to 10 and
      // pass.
      if (o_Pending.size() <= CT_TURecord::sn_MaxSegmentBytes)
        o_Pending += static_cast<char>(i);
      else
        b_Refused = true;
      continue;
    }
    bool b_Extension = false;
    if (!b_ReadTag(&o_Tag, &b_SegmentSeen, &b_Extension))
    {
      // Puts back what b_ReadTag consumed, so "a <b> c" comes through unchanged.
      o_Pending += '<';
      o_Pending += o_Tag;
      continue;
    }
    // Extension tags of the machine-translation variants wrap the units
    // and the file's tail: they are no unit of their own.
    if (b_Extension)
      continue;
    b_TagSeen = true;
    sv_Trim(&o_Pending);
    // The value belongs to the tag before this one. In "<TrU><CrD>05032004<CrU>", reaching CrD
    // applies an empty value under TrU, which has no effect, and reaching CrU applies the date
    // under CrD.
    if (!b_Apply(o_Previous, std::move(o_Pending)))
      return false;
    // Needed after the move, which leaves the string's content unspecified.
    o_Pending.clear();
    if (o_Tag == "/TrU")
      break;
    o_Previous = o_Tag;
  }
  // The loop ends alike for a read error and for the end of the file; only this check separates
  // them.
  if (so_Errors.b_IsPending())
    return false;
  // A unit cut off by the end of the file keeps what it read.
  if (!o_Pending.empty())
  {
    sv_Trim(&o_Pending);
    if (!b_Apply(o_Previous, std::move(o_Pending)))
      return false;
  }
  // Raised only now that the unit has been read to its end, so a caller that clears the error can
  // ask for the next unit.
  if (b_Refused)
  {
    sv_RaiseAppError(es_AppSegmentTooLong, static_cast<unsigned>(CT_TURecord::sn_MaxSegmentBytes));
    QLX_ADD_LOCATION();
    return false;
  }
  v_EndUnit();
  if (so_Errors.b_IsPending())
    return false;
  // A unit without a Seg tag is delivered without segments (the import
  // counts it invalid); only the end of the file delivers nothing, so the
  // units after it are still read.
  if (!b_SegmentSeen)
    m_o_Record.v_Clear();
  return b_TagSeen;
}

bool CT_TMWINFile::b_ApplyValue(const std::string& o_Tag, std::string o_Value)
{
  unsigned n_Seconds = 0;
  if (o_Tag == "CrD")
  {
    if (sb_ParseDate(o_Value, &n_Seconds))
      m_o_Record.n_SetSystemField(CT_TURecord::es_CreationDate, n_Seconds);
    // Set even if the date did not parse, so a later ChD does not stand in for a creation date
    // that was present but unreadable.
    m_b_CreationDateSeen = true;
  }
  else if (o_Tag == "ChD")
  {
    if (sb_ParseDate(o_Value, &n_Seconds))
    {
      m_o_Record.n_SetSystemField(CT_TURecord::es_ChangeDate, n_Seconds);
      // Depends on the order in the file: the change date also becomes the creation date unless a
      // CrD came first.
      if (!m_b_CreationDateSeen)
        m_o_Record.n_SetSystemField(CT_TURecord::es_CreationDate, n_Seconds);
    }
  }
  else if (o_Tag == "UsD")
  {
    if (sb_ParseDate(o_Value, &n_Seconds))
      m_o_Record.n_SetSystemField(CT_TURecord::es_UsageDate, n_Seconds);
  }
  else if (o_Tag == "CrU")
  {
    const CT_CString o_Name(o_Value);
    // If creation users are not kept, a name from the TM's penalty list is still saved as the
    // change user. A ChU tag later in the unit overwrites it.
    if (b_Keeps(CT_TURecord::es_CreationUser))
      m_o_Record.n_SetSystemField(CT_TURecord::es_CreationUser, &o_Name);
    else if (m_pco_TM && m_pco_TM->pcco_GetPenaltyUsers()->n_FindText(&o_Name) != 0)
      m_o_Record.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_Name);
    m_b_CreationUserSeen = true;
  }
  else if (o_Tag == "ChU")
  {
    const CT_CString o_Name(o_Value);
    m_o_Record.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_Name);
    if (!m_b_CreationUserSeen)
      m_o_Record.n_SetSystemField(CT_TURecord::es_CreationUser, &o_Name);
  }
  else if (o_Tag == "UsC")
  {
    unsigned long n = 0;
    // Stops at the first character that is not a digit, so "12 x" gives 12 and an empty value
    // gives 0.
    for (char c : o_Value)
    {
      if (c < '0' || c > '9')
        break;
      n = std::min(n * 10 + static_cast<unsigned>(c - '0'), 0xFFFFFFFFul);
    }
    m_o_Record.n_SetSystemField(CT_TURecord::es_UsageCount, static_cast<unsigned>(n));
  }
  else if (o_Tag.compare(0, 6, "Att L=") == 0)
  {
    // Six is the length of "Att L=", "Txt L=" and "Seg L=" alike; the rest of the tag is the name
    // or code.
    const CT_CString o_Name(std::string_view(o_Tag).substr(6)), o_Values(o_Value);
    b_SetAttributeValues(&o_Name, &o_Values);
  }
  else if (o_Tag.compare(0, 6, "Txt L=") == 0)
  {
    const CT_CString o_Name(std::string_view(o_Tag).substr(6)), o_Text(o_Value);
    b_AddTextFieldValue(&o_Name, &o_Text);
  }
  else if (o_Tag.compare(0, 6, "Seg L=") == 0)
    return b_ApplySegment(std::string_view(o_Tag).substr(6), std::move(o_Value));
  // One check serves all the branches above, whose calls report failure through the pending error;
  // segments return earlier with their own check.
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_TMWINFile::b_ApplySegment(std::string_view o_Code, std::string o_Value)
{
  unsigned n_Primary = 0, n_Sub = 0;
  // An empty or unusable segment is dropped with true, so the rest of the unit is still read.
  if (m_pco_TM == nullptr || o_Value.empty() || !b_ParseLanguageCode(&n_Primary, &n_Sub, o_Code))
    return true;
  if (!b_CheckSubLanguages())
    n_Sub = 1;
  // The sub-language goes in by address, and the value it holds afterwards is the one the segment
  // is stored under.
  if (!m_pco_TM->b_FindLanguage(n_Primary, &n_Sub))
    return true;
  // Paragraph marks around the text are peeled off one at a time: "\par \par Text\par" loses two
  // in front and one behind and leaves "Text". The blank in the test keeps longer words such as
  // "\pard " from matching.
  while (o_Value.compare(0, 5, "\\par ") == 0)
  {
    o_Value.erase(0, 5);
    sv_TrimWhite(&o_Value);
  }
  while (o_Value.size() >= 4 && o_Value.compare(o_Value.size() - 4, 4, "\\par") == 0)
  {
    o_Value.resize(o_Value.size() - 4);
    sv_TrimWhite(&o_Value);
  }
  // A value made only of paragraph marks is empty by now and stores no segment.
  if (o_Value.empty())
    return true;
  CT_CString o_Text(o_Value);
  if (sb_IsFarEast(n_Primary))
  {
    // The code page is set before the quoting, which has to know which bytes form double-byte
    // characters.
    o_Text.v_SetCodePage(CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub)));
    CT_TextActors::sv_QuoteConflictingDBCSChars(&o_Text);
  }
  m_o_Record.v_SetSegment(o_Text.qccz_GetString(), n_Primary, n_Sub, true);
  if (so_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}
