#include "Foundation/Database/Matrix/Encoders/WordListDB.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Time/Clock.h"

#include <cstring>
#include <random>
#include <string_view>
#include <utility>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// Header offsets (docs/formats/word-list.md).
constexpr unsigned sn_OffCounters = 4;
constexpr unsigned sn_OffLetters = 276;
constexpr unsigned sn_OffSeedCount = 280;
constexpr unsigned sn_OffWordCount = 284;
constexpr unsigned sn_OffCodePage = 288;
constexpr unsigned sn_OffListParameter = 292;
constexpr unsigned sn_OffWide = 296;
constexpr unsigned sn_OffListFlag = 297;
constexpr unsigned sn_OffLow = 298;
constexpr unsigned sn_OffHigh = 299;
static_assert(sn_OffCounters + 4 * CT_WordListDB::sn_Counters == sn_OffLetters);
static_assert(sn_OffHigh + 1 == CT_WordListDB::sn_HeaderSize);
static_assert(CT_WordListDB::sn_MaxLetters + 4 == CT_WordListDB::sn_Counters);
constexpr unsigned sn_MarkSize = 8;

using et_Lock = CT_WordListDB::et_Lock;
constexpr et_Lock eo_None = CT_DatabaseFile::et_LockNone;
constexpr et_Lock eo_Read = CT_DatabaseFile::et_LockRead;
constexpr et_Lock eo_Write = CT_DatabaseFile::et_LockWrite;
constexpr et_Lock eo_Resident = CT_DatabaseFile::et_LockExclusive;

// The pending error is damage of the file (an entry that does not check, a
// resource missing), not a failure to read it.
bool sb_IsDamage()
{
  const uint32_t n_Code = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
  return n_Code == CT_RecordManager::sn_ErrorDamaged || n_Code == CT_RecordManager::sn_ErrorNoRecord;
}

uint64_t sn_NewOwner()
{
  std::random_device o_Random;
  uint64_t n = 0;
  while (n == 0)
    n = (uint64_t{o_Random()} << 32) ^ o_Random();
  return n;
}

// The heading line of an 8-bit lexicon in the text form.
std::string so_Heading(unsigned n_Lexicon, unsigned n_Letter)
{
  std::string o = "%% Lexicon " + std::to_string(n_Lexicon);
  if (n_Lexicon == 1)
    return o + " (default lexicon)";
  if (n_Lexicon == 2)
    return o + " (fallback lexicon)";
  return o + " (letter '" + static_cast<char>(n_Letter) + "')";
}

bool sb_IsHeading(std::u16string_view o_Line)
{
  return o_Line.substr(0, 11) == u"%% Lexicon ";
}

// The first field of a text line: units up to the first blank, tab, CR or
// LF, after any of them at the start.
std::u16string_view so_FirstField(std::u16string_view o_Line)
{
  constexpr std::u16string_view o_Blanks = u" \t\r\n";
  const size_t n_Start = o_Line.find_first_not_of(o_Blanks);
  if (n_Start == std::u16string_view::npos)
    return {};
  o_Line.remove_prefix(n_Start);
  return o_Line.substr(0, o_Line.find_first_of(o_Blanks));
}
}  // namespace

void CT_WordListDB::sv_EncodeHeader(const st_Header& so, CT_Buffer* pco_Out)
{
  unsigned char ab[sn_HeaderSize] = {};
  v_WriteU32(ab, so.n_Magic);
  for (unsigned r = 1; r <= sn_Counters; ++r)
    v_WriteU32(ab + sn_OffCounters + 4 * (r - 1), so.an_Counters[r]);
  v_WriteU32(ab + sn_OffLetters, so.n_Letters);
  v_WriteU32(ab + sn_OffSeedCount, so.n_SeedCount);
  v_WriteU32(ab + sn_OffWordCount, so.n_WordCount);
  v_WriteU32(ab + sn_OffCodePage, so.n_CodePage);
  v_WriteU32(ab + sn_OffListParameter, so.n_ListParameter);
  ab[sn_OffWide] = so.n_Wide;
  ab[sn_OffListFlag] = so.n_ListFlag;
  ab[sn_OffLow] = so.n_Low;
  ab[sn_OffHigh] = so.n_High;
  pco_Out->v_Set(ab, sn_HeaderSize, 32);
}

bool CT_WordListDB::sb_DecodeHeader(const void* pv_Bytes, unsigned n_Size, st_Header* pso)
{
  if (!pv_Bytes || n_Size != sn_HeaderSize)
    return false;
  const auto* pb = static_cast<const unsigned char*>(pv_Bytes);
  st_Header so;
  so.n_Magic = n_ReadU32(pb);
  for (unsigned r = 1; r <= sn_Counters; ++r)
    so.an_Counters[r] = n_ReadU32(pb + sn_OffCounters + 4 * (r - 1));
  so.n_Letters = n_ReadU32(pb + sn_OffLetters);
  so.n_SeedCount = n_ReadU32(pb + sn_OffSeedCount);
  so.n_WordCount = n_ReadU32(pb + sn_OffWordCount);
  so.n_CodePage = n_ReadU32(pb + sn_OffCodePage);
  so.n_ListParameter = n_ReadU32(pb + sn_OffListParameter);
  so.n_Wide = pb[sn_OffWide];
  so.n_ListFlag = pb[sn_OffListFlag];
  so.n_Low = pb[sn_OffLow];
  so.n_High = pb[sn_OffHigh];
  if (so.n_Magic != sn_Magic || so.n_Letters < 1 || so.n_Letters > sn_MaxLetters || so.n_High < so.n_Low ||
      unsigned{so.n_High} - so.n_Low + 1 != so.n_Letters || so.n_Wide > 1 || so.n_ListFlag > 1 ||
      so.n_SeedCount > so.n_WordCount)
    return false;
  // Every resource of the list has been written at least once (creation
  // writes them all), and no counter lies past the list's resources.
  for (unsigned r = 1; r <= sn_Counters; ++r)
    if ((r <= so.n_Letters + 4) != (so.an_Counters[r] != 0))
      return false;
  *pso = so;
  return true;
}

CT_WordListDB::CT_WordListDB(const CT_WinFile* pcco_File)
  : m_po_Records(std::make_unique<CT_RecordManager>()), m_n_Owner(sn_NewOwner())
{
  if (pcco_File)
    m_po_Records->vv_Set(pcco_File);
}

CT_WordListDB::~CT_WordListDB()
{
  v_Close();
}

CT_CompList* CT_WordListDB::pco_NewCL() const
{
  return new CT_CompList(b_Wide() ? 2 : 1, m_so_Header.n_ListParameter, 1, m_so_Header.n_ListFlag, sn_LexiconBlockSize,
                         m_so_Header.n_CodePage);
}

void CT_WordListDB::v_SetDamaged()
{
  ++m_n_Corrupt;
  o_Errors.v_SetErrorText(
    CT_DatabaseError::sn_Damaged,
    CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged, m_po_Records->o_GetPath().o_GetText()));
  QLX_ADD_LOCATION();
}

// ---- Words in the lexicons' width

CT_WordListDB::t_Word CT_WordListDB::o_FromBytes(const char* qccz_Word) const
{
  if (!qccz_Word)
    return {};
  if (b_Wide())
    return t_Word(CT_UString(qccz_Word, CT_String::sn_ToEnd, m_so_Header.n_CodePage).o_GetText());
  t_Word o;
  o.reserve(std::strlen(qccz_Word));
  for (const char* pc = qccz_Word; *pc; ++pc)
    o += static_cast<char16_t>(static_cast<unsigned char>(*pc));
  return o;
}

CT_WordListDB::t_Word CT_WordListDB::o_FromWide(const char16_t* qcuz_Word) const
{
  if (!qcuz_Word)
    return {};
  if (b_Wide())
    return t_Word(qcuz_Word);
  const CT_CString o_Bytes(qcuz_Word, CT_String::sn_ToEnd, m_so_Header.n_CodePage);
  return o_FromBytes(o_Bytes.qccz_GetString());
}

CT_WordListDB::t_Word CT_WordListDB::so_EntryOf(std::u16string_view o_Word)
{
  if (o_Word.size() <= sn_EntryUnits)
    return t_Word(o_Word);
  // 64-bit FNV-1a over the units past the kept ones, each unit as its low
  // byte then its high byte.
  uint64_t n_Digest = 0xCBF29CE484222325u;
  for (const char16_t c : o_Word.substr(sn_KeptUnits))
    for (const unsigned b : {c & 0xFFu, unsigned(c) >> 8})
      n_Digest = (n_Digest ^ b) * 0x100000001B3u;
  t_Word o(o_Word.substr(0, sn_KeptUnits));
  for (int i_Shift = 60; i_Shift >= 0; i_Shift -= 4)
    o += u"0123456789abcdef"[(n_Digest >> i_Shift) & 0xF];
  return o;
}

unsigned CT_WordListDB::n_LexiconOf(std::u16string_view o_Word, std::u16string_view* po_Key) const
{
  const unsigned c = o_Word.empty() ? 0 : o_Word[0];
  if (!o_Word.empty() && c >= m_so_Header.n_Low && c <= m_so_Header.n_High)
  {
    *po_Key = o_Word.substr(1);
    return sn_FirstLetterLexicon + (c - m_so_Header.n_Low);
  }
  *po_Key = o_Word;
  return sn_FallbackLexicon;
}

unsigned CT_WordListDB::n_Search(const CT_CompList* pco_List, std::u16string_view o_Key) const
{
  unsigned n;
  if (b_Wide())
    n = pco_List->n_Search(o_Key.data(), o_Key.size());
  else
  {
    const std::string o_Bytes(o_Key.begin(), o_Key.end());
    n = pco_List->n_Search(o_Bytes.data(), o_Bytes.size());
  }
  return n == CT_CompList::sn_Absent ? 0 : n;
}

bool CT_WordListDB::b_Add(CT_CompList* pco_List, std::u16string_view o_Key, unsigned n_Number) const
{
  if (b_Wide())
    return pco_List->b_Add(o_Key.data(), n_Number, o_Key.size());
  const std::string o_Bytes(o_Key.begin(), o_Key.end());
  return pco_List->b_Add(o_Bytes.data(), n_Number, o_Bytes.size());
}

// ---- Resources

bool CT_WordListDB::b_Get(unsigned r, CT_Buffer* pco_Out)
{
  if (m_pf_Spy && !m_pf_Spy(m_pv_SpyContext, false, r))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  if (m_b_Worn && m_po_Records->b_IsDamaged())
    m_po_Records->v_GetResourceRobust(r, pco_Out);
  else
    m_po_Records->v_GetResource(r, pco_Out);
  QLX_RETURN_IF_ERROR(false);
  return true;
}

bool CT_WordListDB::b_Put(unsigned r, const CT_Buffer* pcco_Bytes)
{
  if (m_pf_Spy && !m_pf_Spy(m_pv_SpyContext, true, r))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  m_po_Records->v_AddResource(r, pcco_Bytes);
  QLX_RETURN_IF_ERROR(false);
  return true;
}

bool CT_WordListDB::b_PutMark()
{
  // The owner; a resident list adds its handed-out words: a count, then per
  // word its number, its length in UTF-16 units and the units.
  static_assert(sn_MarkSize == sizeof m_n_Owner);
  std::vector<unsigned char> ab(sn_MarkSize);
  v_WriteU64(ab.data(), m_n_Owner);
  if (b_HoldsFile())
  {
    v_AppendU32(&ab, static_cast<uint32_t>(m_ao_Handed.size()));
    for (const auto& [o_Word, n_Number] : m_ao_Handed)
    {
      v_AppendU32(&ab, n_Number);
      v_AppendU32(&ab, static_cast<uint32_t>(o_Word.size()));
      for (const char16_t c : o_Word)
        v_AppendU16(&ab, c);
    }
  }
  const CT_Buffer o_Mark(ab.data(), static_cast<unsigned>(ab.size()));
  if (!b_Put(sn_PendingMark, &o_Mark))
    return false;
  m_b_Marked = true;
  m_n_Logged = m_ao_Handed.size();
  return true;
}

bool CT_WordListDB::b_TakeOverMark(std::vector<std::pair<t_Word, uint32_t>>* pao_Words)
{
  pao_Words->clear();
  if (!m_po_Records->b_HasResource(sn_PendingMark))
    return true;
  CT_Buffer o_Mark;
  if (!b_Get(sn_PendingMark, &o_Mark))
    return false;
  const auto* pcb = static_cast<const unsigned char*>(o_Mark.pcv_GetData());
  const size_t n_Size = o_Mark.n_GetSize();
  size_t n_At = sn_MarkSize;
  const auto b_Get32 = [&](uint32_t* pn) {
    if (n_Size - n_At < 4)
      return false;
    *pn = n_ReadU32(pcb + n_At);
    n_At += 4;
    return true;
  };
  // An 8-byte mark is a writer's that did not hold the file to itself: it
  // died in a flush of the words one insert handed out, and no row holds
  // their numbers yet (a row is stored after its words' flush returned).
  // Taken over with no words: the replay counts from the lexicons.
  uint32_t n_Count;
  if (n_Size == sn_MarkSize)
  {
    m_b_Marked = true;
    return true;
  }
  if (n_Size < sn_MarkSize || !b_Get32(&n_Count))
    return true;
  std::vector<std::pair<t_Word, uint32_t>> ao;
  for (uint32_t n = 0; n < n_Count; ++n)
  {
    uint32_t n_Number, n_Units;
    if (!b_Get32(&n_Number) || !b_Get32(&n_Units) || n_Number == 0 || n_Units == 0 || (n_Size - n_At) / 2 < n_Units)
      return true;
    t_Word o_Word(n_Units, u'\0');
    for (uint32_t u = 0; u < n_Units; ++u, n_At += 2)
      o_Word[u] = u_ReadU16(pcb + n_At);
    ao.emplace_back(std::move(o_Word), n_Number);
  }
  if (n_At != n_Size)
    return true;
  *pao_Words = std::move(ao);
  m_b_Marked = true;
  return true;
}

bool CT_WordListDB::b_Replay(const std::vector<std::pair<t_Word, uint32_t>>& ao_Words)
{
  // Numbers a stopped flush wrote into a lexicon lie above the header's
  // count: the count covers every number the mark names and every number
  // a lexicon holds first (a writer that did not hold the file names none).
  for (const auto& so : ao_Words)
    m_so_Header.n_WordCount = std::max(m_so_Header.n_WordCount, so.second);
  for (unsigned r = sn_DefaultLexicon; r <= n_Resources(); ++r)
  {
    // A lexicon that cannot be read is met by its first use as it would be
    // without the mark.
    CT_Buffer o_Bytes;
    if (b_Get(r, &o_Bytes))
    {
      const CT_CompList o_List(&o_Bytes);
      if (!o_Errors.b_IsPending())
        m_so_Header.n_WordCount = std::max(m_so_Header.n_WordCount, o_List.n_GetHighestNumber());
    }
    o_Errors.v_ClearError();
  }
  m_n_FileWordCount = m_so_Header.n_WordCount;
  if (!b_TouchResource(sn_HeaderResource))
    return false;
  for (const auto& [o_Word, n_Number] : ao_Words)
  {
    std::u16string_view o_Key;
    unsigned r = n_LexiconOf(o_Word, &o_Key);
    if (!b_ReadResourceIfNecessary(sn_DefaultLexicon) || !b_ReadResourceIfNecessary(r))
      return false;
    // A seed word is in the default lexicon whole.
    unsigned n_Found = n_Search(pco_Lexicon(sn_DefaultLexicon), o_Word);
    if (n_Found == 0)
      n_Found = n_Search(pco_Lexicon(r), o_Key);
    if (n_Found == n_Number)
      continue;
    if (n_Found != 0 || !b_TouchResource(r) || !b_Add(pco_Lexicon(r), o_Key, n_Number))
    {
      v_SetDamaged();
      return false;
    }
  }
  return b_WriteChanges();
}

void CT_WordListDB::v_SetScratch(bool b_Scratch)
{
  m_b_Scratch = b_Scratch;
  m_po_Records->v_SetScratch(b_Scratch);
}

bool CT_WordListDB::b_SecureNumbers()
{
  if (m_b_Scratch || !b_HoldsFile() || m_n_Logged == m_ao_Handed.size())
    return true;
  if (o_Errors.b_IsPending())
    return false;
  if (m_ao_Handed.size() <= sn_LogLimit)
    return b_PutMark();
  return b_WriteChanges();
}

bool CT_WordListDB::b_RemoveMark()
{
  if (!m_b_Marked)
    return true;
  if (m_pf_Spy && !m_pf_Spy(m_pv_SpyContext, true, sn_PendingMark))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  m_po_Records->v_DeleteResource(sn_PendingMark);
  QLX_RETURN_IF_ERROR(false);
  m_b_Marked = false;
  m_ao_Handed.clear();
  m_n_Logged = 0;
  return true;
}

bool CT_WordListDB::b_AnyNeedsSaving() const
{
  for (unsigned r = 1; r <= sn_Counters; ++r)
    if (b_ResourceNeedsSaving(r))
      return true;
  return false;
}

bool CT_WordListDB::b_TouchResource(unsigned r)
{
  // A list read past damage or another writer's mark may lack numbers it
  // gave: a number given from it could be given twice.
  if (m_b_Worn)
  {
    v_SetDamaged();
    return false;
  }
  // A resident list hands out numbers long before it writes them: the
  // mark says so in the file first.
  if (b_HoldsFile() && !m_b_Marked && !b_PutMark())
    return false;
  for (unsigned n : {r, sn_HeaderResource})
    if (m_an_Local[n] <= m_so_Header.an_Counters[n])
      m_an_Local[n] = m_so_Header.an_Counters[n] + 1;
  return true;
}

bool CT_WordListDB::b_OwnMarkStands()
{
  CT_Buffer o_Mark;
  const bool b_Stands = m_po_Records->b_HasResource(sn_PendingMark) && b_Get(sn_PendingMark, &o_Mark) &&
                        o_Mark.n_GetSize() >= sn_MarkSize &&
                        n_ReadU64(static_cast<const unsigned char*>(o_Mark.pcv_GetData())) == m_n_Owner;
  o_Errors.v_ClearError();
  return b_Stands;
}

bool CT_WordListDB::b_ReadHeader()
{
  // While this object's changes wait in its mark, nobody else writes; a
  // resident worn list keeps what it read at open.
  if (m_b_Marked && b_AnyNeedsSaving() && !b_HoldsFile() && !b_OwnMarkStands())
  {
    // A flush of this list failed and it let go of the file; a writer's
    // open has taken its mark over since (as a dead writer's) and may have
    // given its numbers again. They were never stored in a row (the
    // operation that handed them out failed): they are dropped.
    v_DropChanges();
    m_b_Marked = false;
  }
  if ((m_b_Marked && b_AnyNeedsSaving()) || (m_b_Worn && m_b_Resident))
    return true;
  // Another opener's worn list looks again at every lock: the writer whose
  // mark it met may have finished since.
  const bool b_WasWorn = m_b_Worn;
  m_b_Worn = false;
  CT_Buffer o_Bytes;
  st_Header so;
  if (!b_Get(sn_HeaderResource, &o_Bytes) && !sb_IsDamage())
    return false;
  bool b_Sound = !o_Errors.b_IsPending() && sb_DecodeHeader(o_Bytes.pcv_GetData(), o_Bytes.n_GetSize(), &so) &&
                 m_po_Records->n_GetResourceMaxCount() >= so.n_Letters + 5 &&
                 (m_apo_Lexicons.empty() || m_apo_Lexicons.size() == so.n_Letters + 2);
  // Resources 1..letters + 4 and nothing else, but the mark when some
  // writer's changes did not all reach the file: only this object's own
  // mark is let pass.
  const bool b_Mark = m_po_Records->b_HasResource(sn_PendingMark);
  b_Sound = b_Sound && (!b_Mark || m_b_Marked) && m_po_Records->n_GetResourceCount() == so.n_Letters + 4 + b_Mark;
  for (unsigned r = 1; b_Sound && r <= so.n_Letters + 4; ++r)
    b_Sound = m_po_Records->b_HasResource(r);
  if (!b_Sound)
    return b_Wear();
  // What the worn list read is read again.
  if (b_WasWorn)
    for (uint32_t& n : m_an_Local)
      n = 0;
  m_so_Header = so;
  m_n_FileWordCount = so.n_WordCount;
  // A local generation ahead of the file's without a change of ours is
  // stale (the file was made anew): read it again.
  for (unsigned r = 1; r <= sn_Counters; ++r)
    if (m_an_Local[r] > so.an_Counters[r])
      m_an_Local[r] = 0;
  m_an_Local[sn_HeaderResource] = so.an_Counters[sn_HeaderResource];
  m_n_Corrupt = 0;
  return true;
}

bool CT_WordListDB::b_Wear()
{
  // Changes of this object's own cannot go on over a list it cannot read.
  if (m_b_Marked || b_AnyNeedsSaving())
  {
    o_Errors.v_ClearError();
    v_SetDamaged();
    return false;
  }
  // The newest sound header: on a damaged file the robust walk's, which
  // may be older than some lexicons (their numbers are taken as they are).
  o_Errors.v_ClearError();
  m_b_Worn = true;
  CT_Buffer o_Bytes;
  st_Header so;
  if (!b_Get(sn_HeaderResource, &o_Bytes) || !sb_DecodeHeader(o_Bytes.pcv_GetData(), o_Bytes.n_GetSize(), &so) ||
      (!m_apo_Lexicons.empty() && m_apo_Lexicons.size() != so.n_Letters + 2))
  {
    m_b_Worn = false;
    o_Errors.v_ClearError();
    v_SetDamaged();
    return false;
  }
  m_so_Header = so;
  for (uint32_t& n : m_an_Local)
    n = 0;
  m_an_Local[sn_HeaderResource] = so.an_Counters[sn_HeaderResource];
  m_n_Corrupt = 0;
  return true;
}

bool CT_WordListDB::b_ReadResource(unsigned r)
{
  if (r == sn_HeaderResource)
    return b_ReadHeader();
  CT_Buffer o_Bytes;
  if (!b_Get(r, &o_Bytes))
  {
    // Damage costs the resource's words, not the list (which is worn from
    // then on); any other failure is tried again by the next operation.
    if (!sb_IsDamage() || (!m_b_Worn && !b_Wear()))
      return false;
    o_Errors.v_ClearError();
    o_Bytes.v_Clear();
    if (r != sn_UserSegment)
      return b_KeepLexicon(r, std::unique_ptr<CT_CompList>(pco_NewCL()));
  }
  if (r == sn_UserSegment)
  {
    m_o_UserSegment = o_Bytes;
    m_an_Local[r] = m_so_Header.an_Counters[r];
    return true;
  }
  std::unique_ptr<CT_CompList> po_List = po_SoundLexicon(&o_Bytes);
  if (!po_List)
  {
    if (!m_b_Worn && !b_Wear())
      return false;
    return b_KeepLexicon(r, std::unique_ptr<CT_CompList>(pco_NewCL()));
  }
  return b_KeepLexicon(r, std::move(po_List));
}

std::unique_ptr<CT_CompList> CT_WordListDB::po_SoundLexicon(const CT_Buffer* pcco_Bytes) const
{
  // An image of the list's width that keeps numbers, each a number the file
  // has given (a larger one was written by a flush whose header never
  // followed; the numbers this object handed out since do not count, or a
  // lexicon read after them could give one of them twice).
  auto po_List = std::make_unique<CT_CompList>(pcco_Bytes);
  // A worn list's header may be older than the lexicon: only 0 is no number.
  const uint32_t n_Last = m_b_Worn ? UINT32_MAX : m_n_FileWordCount;
  if (!o_Errors.b_IsPending() && po_List->n_GetElementSize() == (b_Wide() ? 2u : 1u) && po_List->b_KeepsNumbers() &&
      po_List->b_NumbersWithin(1, n_Last))
    return po_List;
  o_Errors.v_ClearError();
  return nullptr;
}

void CT_WordListDB::v_TryLexicons()
{
  // Each lexicon not yet read is read on trial: a sound one is kept, and
  // one that fails (damage, an I/O error) is left unread, so that its
  // first use meets the failure as it would have without this read and
  // the list is worn only then. A list that is worn already reads at use.
  if (m_b_Worn)
    return;
  for (unsigned r = sn_DefaultLexicon; r <= n_Resources(); ++r)
  {
    if (!b_ResourceNeedsReload(r))
      continue;
    CT_Buffer o_Bytes;
    std::unique_ptr<CT_CompList> po_List = b_Get(r, &o_Bytes) ? po_SoundLexicon(&o_Bytes) : nullptr;
    o_Errors.v_ClearError();
    if (po_List)
      b_KeepLexicon(r, std::move(po_List));
  }
}

bool CT_WordListDB::b_KeepLexicon(unsigned r, std::unique_ptr<CT_CompList> po_List)
{
  m_apo_Lexicons[r - sn_DefaultLexicon] = std::move(po_List);
  m_an_Local[r] = m_so_Header.an_Counters[r];
  return true;
}

bool CT_WordListDB::b_WriteResource(unsigned r)
{
  if (!b_ResourceNeedsSaving(r))
    m_an_Local[r] = m_so_Header.an_Counters[r] + 1;
  const uint32_t n_Old = m_so_Header.an_Counters[r];
  m_so_Header.an_Counters[r] = m_an_Local[r];
  CT_Buffer o_Bytes;
  if (r == sn_HeaderResource)
    sv_EncodeHeader(m_so_Header, &o_Bytes);
  else if (r == sn_UserSegment)
    o_Bytes = m_o_UserSegment;
  else
    pco_Lexicon(r)->v_GetImage(&o_Bytes);
  if (!b_Put(r, &o_Bytes))
  {
    m_so_Header.an_Counters[r] = n_Old;
    return false;
  }
  if (r == sn_HeaderResource)
    m_n_FileWordCount = m_so_Header.n_WordCount;
  return true;
}

bool CT_WordListDB::b_WriteChanges()
{
  if (m_apo_Lexicons.size() != m_so_Header.n_Letters + 2)
  {
    v_SetDamaged();
    return false;
  }
  if (!b_AnyNeedsSaving())
    return b_RemoveMark();
  // The mark names every handed-out word before any lexicon changes.
  if ((!m_b_Marked || m_n_Logged != m_ao_Handed.size()) && !b_PutMark())
    return false;
  for (unsigned r = sn_UserSegment; r <= n_Resources(); ++r)
    if (b_ResourceNeedsSaving(r) && !b_WriteResource(r))
      return false;
  return b_WriteResource(sn_HeaderResource) && b_RemoveMark();
}

void CT_WordListDB::v_DropChanges()
{
  for (uint32_t& n : m_an_Local)
    n = 0;
  m_ao_Handed.clear();
  m_n_Logged = 0;
}

// ---- Locks

bool CT_WordListDB::b_OpenFile(bool b_Write)
{
  CT_RetryPace o_Pace(uint64_t{sn_LockTries} * sn_LockWaitMs, sn_LockWaitMs);
  do
  {
    // A damaged file opens too: b_ReadHeader reads it as far as it goes.
    m_po_Records->v_Open(b_Write ? CT_RecordManager::et_ModeWrite : CT_RecordManager::et_ModeRead, 1);
    const st_Error* pso = o_Errors.pso_GetError();
    if (!pso)
      return true;
    if (pso->n_Code != CT_FileSystem::sn_SharingViolation)
    {
      QLX_ADD_LOCATION();
      return false;
    }
    o_Errors.v_ClearError();
  } while (o_Pace.n_Sleep() != 0);
  o_Errors.v_SetErrorText(
    CT_DatabaseError::sn_LockFailed,
    CT_DatabaseError::so_Format(CT_DatabaseError::sn_LockFailed, m_po_Records->o_GetPath().o_GetText()));
  QLX_ADD_LOCATION();
  return false;
}

void CT_WordListDB::v_CloseFile()
{
  if (m_po_Records->b_IsOpen())
    m_po_Records->v_Close(0);
}

bool CT_WordListDB::b_ObtainLock(et_Lock eo_Lock)
{
  if (eo_Lock == eo_Resident && !m_b_Resident)
    eo_Lock = eo_Write;
  if (eo_Lock <= m_eo_Level)
    return true;
  bool b_Ok;
  if (eo_Lock == eo_Read)
    b_Ok = b_OpenFile(false);
  else
  {
    v_CloseFile();
    b_Ok = b_OpenFile(true);
  }
  b_Ok = b_Ok && b_ReadHeader();
  for (unsigned r = sn_UserSegment; b_Ok && eo_Lock == eo_Resident && r <= n_Resources(); ++r)
    b_Ok = b_ReadResourceIfNecessary(r);
  if (!b_Ok)
  {
    QLX_ADD_LOCATION();
    v_CloseFile();
    m_eo_Level = eo_None;
    return false;
  }
  m_eo_Level = eo_Lock;
  return true;
}

bool CT_WordListDB::b_ReleaseLock(et_Lock eo_Lock)
{
  if (eo_Lock >= m_eo_Level)
    return true;
  bool b_Ok = !o_Errors.b_IsPending();
  if (m_eo_Level >= eo_Write && (b_AnyNeedsSaving() || m_b_Marked))
    b_Ok = b_Ok && b_WriteChanges();
  v_CloseFile();
  m_eo_Level = eo_None;
  if (!b_Ok)
  {
    QLX_ADD_LOCATION();
    // Changes that no mark of ours guards are lost: once the file is let
    // go, another process may give their numbers to other words.
    if (!m_b_Marked)
      v_DropChanges();
    return false;
  }
  return eo_Lock == eo_None || b_ObtainLock(eo_Lock);
}

bool CT_WordListDB::b_StartBulkProcessing(et_Lock eo_Lock)
{
  if (b_HoldsFile())
    return true;
  if (m_b_Bulk)
    return false;
  const et_Lock eo_Before = m_eo_Level;
  if (!b_ObtainLock(eo_Lock))
    return false;
  m_b_Bulk = true;
  m_eo_BulkLevel = eo_Before;
  return true;
}

bool CT_WordListDB::b_EndBulkProcessing()
{
  if (b_HoldsFile())
    return true;
  if (!m_b_Bulk)
    return false;
  m_b_Bulk = false;
  return b_ReleaseLock(m_eo_BulkLevel);
}

bool CT_WordListDB::b_StartHolding()
{
  if (m_b_Resident)
    return true;
  if (m_b_Bulk || m_b_Held || !b_ObtainLock(eo_Write))
    return false;
  m_b_Held = true;
  return true;
}

bool CT_WordListDB::b_EndHolding()
{
  if (m_b_Resident)
    return true;
  if (!m_b_Held)
    return false;
  // The changes go out as an ordinary writer's would; the list is shared
  // again from here on.
  m_b_Held = false;
  return b_ReleaseLock(eo_None);
}

bool CT_WordListDB::b_StartReading()
{
  if (b_HoldsFile() || m_b_Bulk || m_eo_Level != eo_None)
    return true;
  m_b_Reading = b_ObtainLock(eo_Read);
  return m_b_Reading;
}

bool CT_WordListDB::b_EndReading()
{
  if (!std::exchange(m_b_Reading, false) || m_b_Bulk || m_b_Held)
    return true;
  return b_ReleaseLock(eo_None);
}

// ---- Create, open, close

void CT_WordListDB::v_Create(char c_Low, char c_High, const CT_CompList* pcco_Seed, int i_Resident, int i_Wide,
                             unsigned n_ListParameter, int i_ListFlag, unsigned n_CodePage)
{
  v_Close();
  const unsigned n_Low = static_cast<unsigned char>(c_Low);
  const unsigned n_High = static_cast<unsigned char>(c_High);
  if (n_High < n_Low || n_High - n_Low + 1 > sn_MaxLetters)
  {
    o_Errors.v_SetErrorText(sn_ErrorBadRange,
                            CT_DatabaseError::so_Format(sn_ErrorBadRange, m_po_Records->o_GetPath().o_GetText()));
    QLX_ADD_LOCATION();
    return;
  }
  st_Header so;
  so.n_Letters = n_High - n_Low + 1;
  so.n_CodePage = n_CodePage;
  so.n_ListParameter = n_ListParameter;
  so.n_Wide = i_Wide != 0;
  so.n_ListFlag = i_ListFlag != 0;
  so.n_Low = static_cast<uint8_t>(n_Low);
  so.n_High = static_cast<uint8_t>(n_High);
  m_so_Header = so;
  m_po_Records->v_Create(sn_RecordHeaderSize, sn_BlockSize, so.n_Letters + 5);
  QLX_RETURN_IF_ERROR();
  m_so_Header.n_Magic = sn_Magic;
  m_eo_Level = eo_Resident;

  // Every resource starts changed, at generation 1.
  for (unsigned r = 1; r <= n_Resources(); ++r)
    m_an_Local[r] = 1;
  const unsigned char b_Fresh = 0xFF;
  m_o_UserSegment.v_Set(&b_Fresh, 1, 32);
  m_apo_Lexicons.clear();
  for (unsigned r = sn_DefaultLexicon; r <= n_Resources(); ++r)
    m_apo_Lexicons.emplace_back(pco_NewCL());
  for (CT_CompList::CT_Iterator o_It(pcco_Seed); pcco_Seed && o_It.b_Next();)
  {
    const t_Word o_Word =
      pcco_Seed->n_GetElementSize() == 1 ? o_FromBytes(o_It.qccz_GetWord()) : o_FromWide(o_It.qcuz_GetWord());
    if (b_Add(m_apo_Lexicons[0].get(), so_EntryOf(o_Word), m_so_Header.n_WordCount + 1))
      ++m_so_Header.n_WordCount;
  }
  m_so_Header.n_SeedCount = m_so_Header.n_WordCount;

  bool b_Ok = true;
  for (unsigned r = sn_UserSegment; b_Ok && r <= n_Resources(); ++r)
    b_Ok = b_WriteResource(r);
  b_Ok = b_Ok && b_WriteResource(sn_HeaderResource);
  if (!b_Ok)
  {
    ++m_n_Corrupt;
    v_Set();
    return;
  }
  if (i_Resident)
  {
    m_b_Resident = true;
    m_po_Records->v_Flush();
  }
  else
  {
    v_CloseFile();
    m_eo_Level = eo_None;
  }
}

void CT_WordListDB::v_Open(et_Lock eo_Lock)
{
  v_Close();
  // A list opened for writing but not held writes at its open only to take
  // over a dead writer's mark: without one it reads under the lock other
  // readers share, so that opens beside each other neither wait for one
  // another nor force the file to the disk.
  bool b_Write = eo_Lock >= eo_Write;
  if (eo_Lock == eo_Write)
  {
    if (!b_OpenFile(false))
      return;
    b_Write = m_po_Records->b_HasResource(sn_PendingMark);
    if (b_Write)
      v_CloseFile();
  }
  if ((eo_Lock != eo_Write || b_Write) && !b_OpenFile(b_Write))
    return;
  m_eo_Level = b_Write ? eo_Write : eo_Read;
  std::vector<std::pair<t_Word, uint32_t>> ao_Taken;
  if ((b_Write && !m_po_Records->b_IsDamaged() && !b_TakeOverMark(&ao_Taken)) || !b_ReadHeader())
  {
    v_Set();
    return;
  }
  for (unsigned r = sn_DefaultLexicon; r <= n_Resources(); ++r)
    m_apo_Lexicons.emplace_back(pco_NewCL());
  if (m_b_Marked && !b_Replay(ao_Taken))
  {
    QLX_ADD_LOCATION();
    v_Set();
    return;
  }
  if (eo_Lock == eo_Resident)
  {
    // The file is this list's alone until it is closed, and a resident
    // list serves a run of lookups that meets most lexicons: they are read
    // now, so that the first lookups do not wait for the ones they meet.
    // (A list opened for one operation reads at use: the whole list costs
    // an open far more than the few lexicons a lookup meets.)
    v_TryLexicons();
    if (!b_ReadResource(sn_UserSegment))
    {
      v_Set();
      return;
    }
    m_eo_Level = eo_Resident;
    m_b_Resident = true;
  }
  else
  {
    v_CloseFile();
    m_eo_Level = eo_None;
  }
}

void CT_WordListDB::v_Close()
{
  if (b_IsInitialized() && !o_Errors.b_IsPending())
  {
    if (m_eo_Level == eo_None && b_AnyNeedsSaving())
      b_Flush();
    if (!o_Errors.b_IsPending())
      b_ReleaseLock(eo_None);
  }
  v_Set();
}

void CT_WordListDB::v_Set()
{
  v_CloseFile();
  m_so_Header = st_Header();
  m_n_FileWordCount = 0;
  v_DropChanges();
  m_apo_Lexicons.clear();
  m_o_UserSegment.v_Clear();
  m_n_Corrupt = 0;
  m_b_Worn = false;
  m_b_Resident = false;
  m_b_Held = false;
  m_b_Reading = false;
  m_eo_Level = eo_None;
  m_b_Bulk = false;
  m_eo_BulkLevel = eo_None;
  m_b_Marked = false;
}

bool CT_WordListDB::b_Flush()
{
  if (o_Errors.b_IsPending())
    return false;
  if (m_apo_Lexicons.size() != m_so_Header.n_Letters + 2)
  {
    v_SetDamaged();
    return false;
  }
  if (b_AnyNeedsSaving() || m_b_Marked)
  {
    const et_Lock eo_Before = m_eo_Level;
    if (!b_ObtainLock(eo_Write))
      return false;
    const bool b_Ok = b_WriteChanges();
    if (!b_ReleaseLock(eo_Before) || !b_Ok)
    {
      QLX_ADD_LOCATION();
      return false;
    }
  }
  if (m_po_Records->b_IsOpen())
    m_po_Records->v_Flush();
  QLX_RETURN_IF_ERROR(false);
  return true;
}

void CT_WordListDB::v_DeleteFile()
{
  v_Set();
  m_po_Records->vv_Remove();
}

void CT_WordListDB::v_RenameFile(const CT_String* pcco_NewName)
{
  const bool b_Open = b_IsInitialized();
  const bool b_Resident = m_b_Resident;
  v_Close();
  QLX_RETURN_IF_ERROR();
  CT_WinFile o_Target(*pcco_NewName);
  CT_UString o_Extension;
  m_po_Records->v_GetExtension(&o_Extension);
  o_Target.v_SetExtension(o_Extension);
  m_po_Records->vv_Rename(&o_Target.o_GetPath());
  QLX_RETURN_IF_ERROR();
  if (b_Open)
    v_Open(b_Resident ? eo_Resident : eo_Read);
}

// ---- Words

bool CT_WordListDB::b_FindForm(std::u16string_view o_Form, unsigned* pn_Number)
{
  *pn_Number = 0;
  if (!b_ReadResourceIfNecessary(sn_DefaultLexicon))
    return false;
  if ((*pn_Number = n_Search(pco_Lexicon(sn_DefaultLexicon), o_Form)) != 0)
    return true;
  std::u16string_view o_Key;
  const unsigned r = n_LexiconOf(o_Form, &o_Key);
  if (!b_ReadResourceIfNecessary(r))
    return false;
  *pn_Number = n_Search(pco_Lexicon(r), o_Key);
  return true;
}

bool CT_WordListDB::b_Find(const t_Word& o_Word, unsigned* pn_Number)
{
  if (o_Word.size() <= sn_EntryUnits)
    return b_FindForm(o_Word, pn_Number);
  // A long word is found by its entry; a list written before long words
  // were shortened may hold it whole.
  return b_FindForm(so_EntryOf(o_Word), pn_Number) && (*pn_Number != 0 || b_FindForm(o_Word, pn_Number));
}

bool CT_WordListDB::b_Add(const t_Word& o_Word, unsigned* pn_Number)
{
  if (o_Word.size() > sn_EntryUnits)
    return b_AddEntry(so_EntryOf(o_Word), pn_Number);
  return b_AddEntry(o_Word, pn_Number);
}

bool CT_WordListDB::b_AddEntry(const t_Word& o_Entry, unsigned* pn_Number)
{
  std::u16string_view o_Key;
  const unsigned r = n_LexiconOf(o_Entry, &o_Key);
  if (m_so_Header.n_WordCount == UINT32_MAX - m_n_Offset)
  {
    v_SetDamaged();
    return false;
  }
  if (!b_TouchResource(r))
    return false;
  const unsigned n_Number = m_so_Header.n_WordCount + 1;
  if (!b_Add(pco_Lexicon(r), o_Key, n_Number))
  {
    v_SetDamaged();
    return false;
  }
  m_so_Header.n_WordCount = n_Number;
  *pn_Number = n_Number;
  if (b_HoldsFile())
    m_ao_Handed.emplace_back(o_Entry, n_Number);
  return true;
}

unsigned CT_WordListDB::n_LookupWord(const t_Word& o_Word)
{
  if (o_Word.empty() || !b_IsInitialized() || o_Errors.b_IsPending())
    return 0;
  const et_Lock eo_Before = m_eo_Level;
  if (!b_ObtainLock(eo_Read))
    return 0;
  unsigned n_Number = 0;
  const bool b_Ok = b_Find(o_Word, &n_Number);
  b_ReleaseLock(eo_Before);
  return b_Ok && n_Number ? n_Number + m_n_Offset : 0;
}

unsigned CT_WordListDB::n_InsertWord(const t_Word& o_Word)
{
  if (o_Word.empty() || !b_IsInitialized() || o_Errors.b_IsPending())
    return 0;
  const et_Lock eo_Before = m_eo_Level;
  if (!b_ObtainLock(eo_Write))
    return 0;
  unsigned n_Number = 0;
  bool b_Ok = b_Find(o_Word, &n_Number) && (n_Number != 0 || b_Add(o_Word, &n_Number));
  // A number counts only once it is in the file (or guarded by our mark).
  if (!b_ReleaseLock(eo_Before))
    b_Ok = false;
  return b_Ok ? n_Number + m_n_Offset : 0;
}

unsigned CT_WordListDB::n_Lookup(const char* qccz_Word)
{
  return n_LookupWord(o_FromBytes(qccz_Word));
}

unsigned CT_WordListDB::n_Lookup(const char16_t* qcuz_Word)
{
  return n_LookupWord(o_FromWide(qcuz_Word));
}

unsigned CT_WordListDB::n_LookupInsert(const char* qccz_Word)
{
  const unsigned n = n_Lookup(qccz_Word);
  return n || o_Errors.b_IsPending() ? n : vn_Insert(qccz_Word);
}

unsigned CT_WordListDB::n_LookupInsert(const char16_t* qcuz_Word)
{
  const unsigned n = n_Lookup(qcuz_Word);
  return n || o_Errors.b_IsPending() ? n : n_InsertWord(o_FromWide(qcuz_Word));
}

unsigned CT_WordListDB::vn_Insert(const char* qccz_Word)
{
  return n_InsertWord(o_FromBytes(qccz_Word));
}

unsigned CT_WordListDB::n_Insert(const char16_t* qcuz_Word)
{
  return n_InsertWord(o_FromWide(qcuz_Word));
}

unsigned CT_WordListDB::n_Lookup(const CT_Array<CT_CString*>* pcco_Words, unsigned* pn_Numbers, unsigned n_Max)
{
  return n_NumberWords(pcco_Words, pn_Numbers, n_Max, false);
}

unsigned CT_WordListDB::n_LookupInsert(const CT_Array<CT_CString*>* pcco_Words, unsigned* pn_Numbers, unsigned n_Max)
{
  return n_NumberWords(pcco_Words, pn_Numbers, n_Max, true);
}

unsigned CT_WordListDB::n_NumberWords(const CT_Array<CT_CString*>* pcco_Words, unsigned* pn_Numbers, unsigned n_Max,
                                      bool b_Insert)
{
  if (!pcco_Words || !pn_Numbers || !b_IsInitialized() || o_Errors.b_IsPending())
    return 0;
  const et_Lock eo_Before = m_eo_Level;
  if (!b_ObtainLock(eo_Read))
    return 0;
  unsigned n_Written = 0;
  for (unsigned n = 1; n <= pcco_Words->n_GetCount() && n_Written < n_Max; ++n)
  {
    const t_Word o_Word = o_FromBytes(pcco_Words->o_GetAt(n)->qccz_GetString());
    unsigned n_Number = 0;
    if (!o_Word.empty())
    {
      if (!b_Find(o_Word, &n_Number))
        break;
      // The write lock from the first new word on; the word may have come
      // in with the file's newer state.
      if (b_Insert && n_Number == 0 && m_eo_Level < eo_Write && (!b_ObtainLock(eo_Write) || !b_Find(o_Word, &n_Number)))
        break;
      if (b_Insert && n_Number == 0 && !b_Add(o_Word, &n_Number))
        break;
    }
    if (n_Number != 0)
      pn_Numbers[n_Written++] = n_Number + m_n_Offset;
    else if (b_Insert)
      pn_Numbers[n_Written++] = 0;
  }
  // A lookup keeps what it found even when the lock cannot go back.
  if (!b_ReleaseLock(eo_Before) && b_Insert)
    return 0;
  return n_Written;
}

// ---- User segment and code page

bool CT_WordListDB::b_SetUserSegment(const CT_Buffer* pcco_Segment)
{
  if (!b_IsInitialized() || o_Errors.b_IsPending())
    return false;
  const et_Lock eo_Before = m_eo_Level;
  if (!b_ObtainLock(eo_Write))
    return false;
  bool b_Ok = b_ReadResourceIfNecessary(sn_UserSegment) && b_TouchResource(sn_UserSegment);
  if (b_Ok)
  {
    if (pcco_Segment)
      m_o_UserSegment.v_Set(pcco_Segment);
    else
      m_o_UserSegment.v_Clear();
  }
  return b_ReleaseLock(eo_Before) && b_Ok;
}

bool CT_WordListDB::b_GetUserSegment(CT_Buffer* pco_Segment)
{
  if (!pco_Segment || !b_IsInitialized() || o_Errors.b_IsPending())
    return false;
  const et_Lock eo_Before = m_eo_Level;
  if (!b_ObtainLock(eo_Read))
    return false;
  const bool b_Ok = b_ReadResourceIfNecessary(sn_UserSegment);
  if (b_Ok)
    pco_Segment->v_Set(&m_o_UserSegment);
  b_ReleaseLock(eo_Before);
  return b_Ok;
}

bool CT_WordListDB::b_SetCP(unsigned n_CodePage)
{
  if (!b_IsInitialized() || o_Errors.b_IsPending())
    return false;
  const et_Lock eo_Before = m_eo_Level;
  if (!b_ObtainLock(eo_Write))
    return false;
  const bool b_Ok = b_TouchResource(sn_HeaderResource);
  if (b_Ok)
    m_so_Header.n_CodePage = n_CodePage;
  return b_ReleaseLock(eo_Before) && b_Ok;
}

// ---- Text forms

unsigned CT_WordListDB::n_Export(CT_File* pco_File)
{
  o_Errors.v_ClearError();
  if (!pco_File || !b_IsInitialized() || m_apo_Lexicons.size() != m_so_Header.n_Letters + 2)
    return 0;
  const bool b_Opened = !pco_File->b_IsOpen();
  if (b_Opened)
  {
    pco_File->vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone);
    QLX_RETURN_IF_ERROR(0);
  }
  unsigned n_Written = 0;
  const et_Lock eo_Before = m_eo_Level;
  if (b_ObtainLock(eo_Read))
  {
    for (unsigned r = sn_DefaultLexicon; r <= n_Resources(); ++r)
    {
      if (!b_ReadResourceIfNecessary(r))
        break;
      const bool b_Letter = r >= sn_FirstLetterLexicon;
      const unsigned n_Letter = b_Letter ? m_so_Header.n_Low + (r - sn_FirstLetterLexicon) : 0;
      if (!b_Wide())
        pco_File->v_WriteLineC(CT_CString(so_Heading(r - 2, n_Letter), m_so_Header.n_CodePage));
      for (CT_CompList::CT_Iterator o_It(pco_Lexicon(r)); !o_Errors.b_IsPending() && o_It.b_Next();)
      {
        std::u16string o_Line;
        if (b_Letter)
          o_Line += static_cast<char16_t>(n_Letter);
        o_Line.append(o_It.pcu_GetElements(), o_It.n_GetLength());
        o_Line += u'\t';
        for (const char c : std::to_string(o_It.n_GetNumber()))
          o_Line += static_cast<char16_t>(c);
        if (b_Wide())
          pco_File->v_WriteLineU(CT_UString(o_Line));
        else
          pco_File->v_WriteLineC(CT_CString(std::string(o_Line.begin(), o_Line.end()), m_so_Header.n_CodePage));
        if (!o_Errors.b_IsPending())
          ++n_Written;
      }
    }
    b_ReleaseLock(eo_Before);
  }
  if (b_Opened)
    pco_File->vv_Close();
  QLX_RETURN_IF_ERROR(n_Written);
  return n_Written;
}

unsigned CT_WordListDB::n_Import(CT_File* pco_File)
{
  if (!pco_File || !b_IsInitialized() || o_Errors.b_IsPending())
    return 0;
  const bool b_Opened = !pco_File->b_IsOpen();
  if (b_Opened)
  {
    pco_File->vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead, 1, CT_File::sn_HintSequential);
    QLX_RETURN_IF_ERROR(0);
  }
  unsigned n_Given = 0;
  const et_Lock eo_Before = m_eo_Level;
  bool b_Ok = b_ObtainLock(eo_Write);
  while (b_Ok)
  {
    // One line, put together from its pieces.
    std::u16string o_Line;
    unsigned n_Taken;
    size_t n_Piece;
    do
    {
      if (b_Wide())
      {
        CT_UString o_Piece;
        n_Taken = pco_File->n_ReadLineUSequential(&o_Piece);
        n_Piece = o_Piece.vn_GetLength();
        o_Line += o_Piece.o_GetText();
      }
      else
      {
        CT_CString o_Piece;
        n_Taken = pco_File->n_ReadLineCSequential(&o_Piece);
        n_Piece = o_Piece.vn_GetLength();
        for (const char c : o_Piece.o_GetText())
          o_Line += static_cast<char16_t>(static_cast<unsigned char>(c));
      }
    } while (n_Taken == CT_File::sn_LinePiece && n_Piece == CT_File::sn_LinePiece);
    if (n_Taken == 0 || o_Errors.b_IsPending())
      break;
    const std::u16string_view o_Word = so_FirstField(o_Line);
    if (o_Word.empty() || sb_IsHeading(o_Line))
      continue;
    unsigned n_Number = 0;
    b_Ok = b_Find(t_Word(o_Word), &n_Number) && (n_Number != 0 || b_Add(t_Word(o_Word), &n_Number));
    n_Given += b_Ok;
  }
  // A failed run writes nothing: its numbers are not handed out.
  if (!b_ReleaseLock(eo_Before) || o_Errors.b_IsPending())
    n_Given = 0;
  if (b_Opened)
    pco_File->vv_Close();
  return n_Given;
}
