/*
 * Turns a sentence's tokens into the feature numbers of a matrix key by looking up one string per
 * kept token in a word list file. v_SetFile makes the list object and must come first, because
 * v_Create and vv_Open do nothing without it. v_ForEachString decides which strings a sentence
 * gives. vn_ComputeKey makes a key from them at once, while vpo_PlanKey stores their texts in a
 * CT_WordKeyPlan, which v_Prepare stems and vn_ComputePlannedKey later encodes. The n-gram variant
 * reuses this selection, routes some strings to the n-gram encoder and holds one bulk lock per
 * sentence. Failures stay pending in the shared error manager.
 */
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

QLX_DEFINE_TYPE(CT_WordMatrixEncoder, CT_MatrixEncoder)
QLX_DEFINE_TYPE(CT_WordNGramMatrixEncoder, CT_WordMatrixEncoder)

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// The token's class text: its own class name, else the exchange name of
// its type (empty for a user class without a name).
std::u16string_view so_ClassText(const CT_Token* pcco_Token)
{
  const char16_t* qcuz = pcco_Token->qcuz_GetClass();
  return qcuz ? std::u16string_view(qcuz) : std::u16string_view();
}

// Keeps an error that is already pending, since the first one is closer to the cause. Without a
// list or a file the message is formatted with an empty path.
void sv_SetListError(unsigned n_Code, const CT_WordListDB* pcco_List)
{
  if (o_Errors.b_IsPending())
    return;
  const CT_WinFile* pcco_File = pcco_List ? pcco_List->pcco_GetFile() : nullptr;
  o_Errors.v_SetErrorText(n_Code, CT_DatabaseError::so_Format(n_Code, pcco_File ? pcco_File->o_GetPath().o_GetText()
                                                                                : std::u16string_view()));
  QLX_ADD_LOCATION();
}
}  // namespace

CT_WordMatrixEncoder::CT_WordMatrixEncoder() = default;

CT_WordMatrixEncoder::~CT_WordMatrixEncoder() = default;

// The old list goes before the new one is made, so two list objects never exist side by side here.
// The list's path is a copy of the data file's path with only the extension changed; the caller's
// object stays as it is.
void CT_WordMatrixEncoder::v_SetFile(const CT_WinFile* pcco_DataFile)
{
  m_po_List.reset();
  CT_WinFile o_Name(*pcco_DataFile);
  o_Name.v_SetExtension(CT_CString("mwf"));
  m_po_List = std::make_unique<CT_WordListDB>(&o_Name);
  m_po_List->v_SetOffset(sn_WordOffset);
}

void CT_WordMatrixEncoder::v_Create(int i_Lock, char c_Low, char c_High, const CT_CompList* pcco_Seed, int i_Wide,
                                    unsigned n_ListParameter, int i_ListFlag, unsigned n_CodePage)
{
  m_n_Recycled = 0;
  if (!m_po_List)
    return;
  m_po_List->v_Create(c_Low, c_High, pcco_Seed, i_Lock, i_Wide, n_ListParameter, i_ListFlag, n_CodePage);
  QLX_RETURN_IF_ERROR();
}

// Resets the recycled count first, so a failed open or a list without a stored count leaves 0 and
// not the value of an earlier file.
void CT_WordMatrixEncoder::vv_Open(CT_DatabaseFile::et_Lock eo_Lock)
{
  m_n_Recycled = 0;
  if (!m_po_List)
    return;
  m_po_List->v_Open(eo_Lock);
  QLX_RETURN_IF_ERROR();
  CT_Buffer o_Segment;
  // The count is stored in the first four bytes of the user segment, as vv_SetRecycled writes it.
  // A shorter segment is ignored and the count stays 0.
  if (m_po_List->b_GetUserSegment(&o_Segment) && o_Segment.n_GetSize() >= 4)
    m_n_Recycled = n_ReadU32(static_cast<const unsigned char*>(o_Segment.pcv_GetData()));
  QLX_RETURN_IF_ERROR();
}

void CT_WordMatrixEncoder::vv_Close()
{
  if (m_po_List)
    m_po_List->v_Close();
}

void CT_WordMatrixEncoder::vv_Flush()
{
  if (m_po_List && m_po_List->b_IsInitialized() && !m_po_List->b_Flush())
    QLX_ADD_LOCATION();
}

void CT_WordMatrixEncoder::vv_SecureNumbers()
{
  if (m_po_List && m_po_List->b_IsInitialized() && !m_po_List->b_SecureNumbers())
    QLX_ADD_LOCATION();
}

// Without an initialized list there is nothing to hold, which counts as success. On failure a lock
// error is set only if the list has not already left one of its own.
bool CT_WordMatrixEncoder::vb_HoldNumbers(bool b_Hold)
{
  if (!m_po_List || !m_po_List->b_IsInitialized())
    return true;
  if (b_Hold ? m_po_List->b_StartHolding() : m_po_List->b_EndHolding())
    return true;
  if (!o_Errors.b_IsPending())
    sv_SetListError(CT_DatabaseError::sn_LockFailed, m_po_List.get());
  QLX_ADD_LOCATION();
  return false;
}

bool CT_WordMatrixEncoder::vb_HoldForReading(bool b_Hold)
{
  if (!m_po_List || !m_po_List->b_IsInitialized())
    return true;
  if (b_Hold ? m_po_List->b_StartReading() : m_po_List->b_EndReading())
    return true;
  QLX_ADD_LOCATION();
  return false;
}

void CT_WordMatrixEncoder::vv_DeleteFiles()
{
  if (m_po_List)
    m_po_List->v_DeleteFile();
}

void CT_WordMatrixEncoder::vv_RenameFiles(const CT_String* pcco_NewName)
{
  if (m_po_List && pcco_NewName)
    m_po_List->v_RenameFile(pcco_NewName);
}

// The count only grows: a value equal to or below the present one is ignored. The member changes
// only after the segment was accepted, so memory and list agree when the write fails.
void CT_WordMatrixEncoder::vv_SetRecycled(unsigned n_Recycled)
{
  if (n_Recycled <= m_n_Recycled || !m_po_List)
    return;
  unsigned char ab[4];
  v_WriteU32(ab, n_Recycled);
  const CT_Buffer o_Segment(ab, 4);
  if (m_po_List->b_SetUserSegment(&o_Segment))
    m_n_Recycled = n_Recycled;
  else
    QLX_ADD_LOCATION();
}

// The sn_UnknownWords numbers are counted even without a list, because n_ComputeKey hands out the
// numbers from 0 up to that bound for words the list does not know.
unsigned CT_WordMatrixEncoder::vn_GetUsedFeatures()
{
  return sn_UnknownWords + (m_po_List ? m_po_List->n_GetNrEntries() : 0);
}

// The strings of a sentence. A first pass counts the tokens of each type
// and finds the stop words (frequent words of the language; the first
// token of the sentence is tested with its first character in lower case).
// N = words - stop words (at least 1); a type's share is its count x 100 / N.
// Then token by token:
//   word                  its stem; a stop word, in lower-case base letters,
//                         only with i_All or when stop words have a share of
//                         at least 50 in a sentence of N < 10
//   predefined, user      "xtk" + class text, with i_All or a share >= 20
//   abbreviation, acronym the text
//   alphanumeric          the text, an n-gram position
//   number, measure, proper name, money
//                         the class text, with i_All or a share >= 20
//   number range, date, time   the class text
//   punctuation           the text, with i_All only
//   anything else         the text, an n-gram position, with i_All or when
//                         positions are asked for
template <class F>
void CT_WordMatrixEncoder::v_ForEachString(const CT_TokenArray* pcco_Tokens, int i_All, bool b_Positions, F&& f) const
{
  if (!pcco_Tokens)
    return;
  const unsigned n_Tokens = pcco_Tokens->n_GetCount();
  // Indexed by token type. A type of 16 or more is not counted, so a type tested with b_Frequent
  // has to stay below 16.
  unsigned an_Count[16] = {};
  // Tokens are numbered from 1, hence the extra element; element 0 is unused.
  std::vector<bool> ab_Stop(n_Tokens + 1, false);
  unsigned n_Stops = 0;
  CT_UString o_Word;
  for (unsigned n = 1; n <= n_Tokens; ++n)
  {
    const CT_Token* pcco_Token = pcco_Tokens->pcco_GetAt(n);
    const unsigned n_Type = pcco_Token->eo_GetType();
    if (n_Type < 16)
      ++an_Count[n_Type];
    // Without linguistic tools no word is a stop word, and the second pass asks for no stemming
    // either.
    if (n_Type != CT_Token::es_Word || !m_pcco_Tools)
      continue;
    // The word shares the token's text; only a first word whose first
    // character changes is copied (a huge one would be held twice).
    o_Word = *pcco_Token->vpcco_GetString();
    if (n == 1 && !o_Word.vb_IsEmpty() && CT_CharMappings::su_ToLower(o_Word[0]) != o_Word[0])
      o_Word.v_SetAt(0, CT_CharMappings::su_ToLower(o_Word[0]));
    if (m_pcco_Tools->b_IsFrequentWord(o_Word.qcuz_GetString()))
    {
      ab_Stop[n] = true;
      ++n_Stops;
    }
  }
  // The lower bound of 1 keeps the divisions below valid when the sentence has no words or only
  // stop words.
  const unsigned N = std::max(an_Count[CT_Token::es_Word] - n_Stops, 1u);
  // Integer division rounds the share down: one number among N = 5 words gives 100 / 5 = 20 and is
  // kept, among N = 6 it gives 16 and is dropped.
  auto b_Frequent = [&](unsigned n_Type) { return i_All || an_Count[n_Type] * 100 / N >= sn_ClassShare; };
  // With 12 words of which 4 are stop words, N is 8 and the share 400 / 8 = 50, so they are kept.
  // With 13 words N is 9, the share falls to 44 and they are dropped.
  const bool b_KeepStops = i_All || (n_Stops * 100 / N >= sn_StopShare && N < sn_ShortSentence);

  for (unsigned n = 1; n <= n_Tokens; ++n)
  {
    const CT_Token* pcco_Token = pcco_Tokens->pcco_GetAt(n);
    const CT_UString& o_Text = *pcco_Token->vpcco_GetString();
    // Stays true for a token that gives no string, so only the callback can end the walk early, by
    // returning false.
    bool b_Go = true;
    switch (pcco_Token->eo_GetType())
    {
    case CT_Token::es_Word:
      // The word is passed unstemmed with a flag, so the callback decides when to pay for the
      // stemming. The flag is set only when there are tools to stem with.
      if (!ab_Stop[n])
        b_Go = f(o_Text.o_GetText(), false, m_pcco_Tools != nullptr);
      else if (b_KeepStops)
      {
        o_Word = o_Text;
        CT_CharMappings::sv_ToLower(&o_Word);
        CT_CharMappings::sv_ToBase(&o_Word);
        b_Go = f(o_Word.o_GetText(), false, false);
      }
      break;
    case CT_Token::es_Predefined:
    case CT_Token::es_UserDefined:
      // The joined string is a temporary that lives only until f returns. A callback must
      // therefore copy the text if it needs it later; the same holds for the stop words, whose
      // buffer o_Word is reused.
      if (b_Frequent(pcco_Token->eo_GetType()))
        b_Go = f(u"xtk" + std::u16string(so_ClassText(pcco_Token)), false, false);
      break;
    case CT_Token::es_Abbr:
    case CT_Token::es_Acr:
      b_Go = f(o_Text.o_GetText(), false, false);
      break;
    case CT_Token::es_Alnum:
      b_Go = f(o_Text.o_GetText(), b_Positions, false);
      break;
    case CT_Token::es_Num:
    case CT_Token::es_Measure:
    case CT_Token::es_Pn:
    case CT_Token::es_Money:
      if (b_Frequent(pcco_Token->eo_GetType()))
        b_Go = f(so_ClassText(pcco_Token), false, false);
      break;
    case CT_Token::es_Nrng:
    case CT_Token::es_Date:
    case CT_Token::es_Time:
      b_Go = f(so_ClassText(pcco_Token), false, false);
      break;
    case CT_Token::es_Punct:
      if (i_All)
        b_Go = f(o_Text.o_GetText(), false, false);
      break;
    default:
      if (i_All || b_Positions)
        b_Go = f(o_Text.o_GetText(), b_Positions, false);
      break;
    }
    if (!b_Go)
      return;
  }
}

// Collects the strings as texts and does no stemming yet. With b_Cut it stops once enough strings
// for a key are collected, and marks the plan so that it can be known as incomplete.
std::unique_ptr<CT_WordKeyPlan> CT_WordMatrixEncoder::po_PlanStrings(const CT_TokenArray* pcco_Tokens, int i_All,
                                                                     bool b_Positions, bool b_Cut) const
{
  auto po_Plan =
    std::make_unique<CT_WordKeyPlan>(m_pcco_Tools, m_pcco_Tools ? m_pcco_Tools->n_GetDefaultCodePage() : 0);
  if (!pcco_Tokens)
    return po_Plan;
  po_Plan->n_Tokens = pcco_Tokens->n_GetCount();
  // A long sentence's strings are counted first, so that they and their
  // texts are held at their size, not at the next doubling (a cut plan
  // holds few).
  constexpr unsigned n_LongSentence = 4096;  // tokens
  if (po_Plan->n_Tokens > n_LongSentence && !b_Cut)
  {
    size_t n_Strings = 0, n_Units = 0;
    v_ForEachString(pcco_Tokens, i_All, b_Positions, [&](std::u16string_view o_Text, bool, bool) {
      ++n_Strings;
      n_Units += o_Text.size();
      return true;
    });
    po_Plan->ao_Strings.reserve(n_Strings);
    po_Plan->o_Texts.reserve(n_Units);
  }
  // Element 0 is the number of n-gram strings, followed by their 1-based string numbers in
  // ascending order. If strings 2 and 5 are n-gram strings, the vector is 2, 2, 5.
  std::vector<unsigned>& ran_Positions = po_Plan->an_Positions;
  size_t n_Candidates = 0;  // strings that may give a word feature
  v_ForEachString(pcco_Tokens, i_All, b_Positions, [&](std::u16string_view o_Text, bool b_Position, bool b_Stem) {
    // Tested before a string is added, so the plan is marked cut only if a further string really
    // follows. A sentence with exactly sn_Prepared candidates is still complete.
    if (b_Cut && n_Candidates == CT_WordKeyPlan::sn_Prepared)
    {
      po_Plan->b_Cut = true;
      return false;
    }
    po_Plan->v_Add(o_Text, b_Stem);
    // Must run after v_Add, because the size is then the 1-based number of the string just added.
    // Once sn_MaxPositions is reached, later position strings are treated as ordinary words and
    // count as candidates.
    if (b_Position && ran_Positions[0] < sn_MaxPositions)
    {
      ran_Positions.push_back(static_cast<unsigned>(po_Plan->ao_Strings.size()));
      ++ran_Positions[0];
    }
    else if (!o_Text.empty())
      ++n_Candidates;
    return true;
  });
  return po_Plan;
}

// Makes all strings at once and passes them to the caller, who frees them with
// sv_DeleteStringArray. If pn_Positions is given it needs room for the count and up to
// sn_MaxPositions numbers.
CT_Array<CT_CString*>* CT_WordMatrixEncoder::pco_MakeStringArray(const CT_TokenArray* pcco_Tokens, int i_All, int,
                                                                 unsigned* pn_Positions) const
{
  const std::unique_ptr<CT_WordKeyPlan> po_Plan = po_PlanStrings(pcco_Tokens, i_All, pn_Positions != nullptr);
  po_Plan->v_Prepare(nullptr, SIZE_MAX);
  if (pn_Positions)
    std::copy(po_Plan->an_Positions.begin(), po_Plan->an_Positions.end(), pn_Positions);
  return po_Plan->pco_GiveStrings();
}

std::unique_ptr<CT_KeyPlan> CT_WordMatrixEncoder::vpo_PlanKey(const CT_TokenArray* pcco_Tokens) const
{
  return po_PlanStrings(pcco_Tokens, 0, false, true);
}

namespace
{
// A plan asked for a key it does not hold: 87, no features.
bool sb_Refuses(const CT_KeyPlan* pcco_Plan, unsigned n_MaxFeatures, bool b_NewFeatures)
{
  if (pcco_Plan->vb_Answers(n_MaxFeatures, b_NewFeatures))
    return false;
  if (!o_Errors.b_IsPending())
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidParameter, std::string());
    QLX_ADD_LOCATION();
  }
  return true;
}
}  // namespace

std::unique_ptr<CT_KeyMemo> CT_WordMatrixEncoder::vpo_MakeKeyMemo() const
{
  return std::make_unique<CT_WordStemMemo>();
}

// Returns 0 for a plan of another kind, for missing output space and for a plan that cannot answer
// the request; only the last case sets an error.
unsigned CT_WordMatrixEncoder::vn_ComputePlannedKey(const CT_KeyPlan* pcco_Plan, unsigned* pn_Features,
                                                    unsigned n_MaxFeatures, unsigned n_Limit, int i_SortUnique,
                                                    bool b_NewFeatures)
{
  const auto* pcco = dynamic_cast<const CT_WordKeyPlan*>(pcco_Plan);
  if (!pcco || !pn_Features || n_MaxFeatures == 0 || sb_Refuses(pcco, n_MaxFeatures, b_NewFeatures))
    return 0;
  if (!pcco->b_HasTail())
    return n_ComputeKey(pcco->pcco_GetStrings(), pn_Features, n_MaxFeatures, n_Limit, i_SortUnique, b_NewFeatures);
  // The word list numbers the strings under one lock: the tail's are made
  // beside the prepared ones first.
  CT_Array<CT_CString*> o_All(8);
  // Owns the tail's strings until the key is made, while o_All only borrows pointers. Growth of
  // this vector moves the unique_ptrs but not the strings, so the pointers in o_All stay valid.
  // The prepared strings remain the plan's.
  std::vector<std::unique_ptr<CT_CString>> apo_Tail;
  if (const CT_Array<CT_CString*>* pcco_Made = pcco->pcco_GetStrings())
    for (unsigned n = 1; n <= pcco_Made->n_GetCount(); ++n)
      o_All.v_Insert(pcco_Made->o_GetAt(n));
  pcco->v_ForEachTail([&](CT_CString&& o) {
    o_All.v_Insert(apo_Tail.emplace_back(std::make_unique<CT_CString>(std::move(o))).get());
    return true;
  });
  return n_ComputeKey(&o_All, pn_Features, n_MaxFeatures, n_Limit, i_SortUnique, b_NewFeatures);
}

// ---- The plan of a word key

CT_WordKeyPlan::~CT_WordKeyPlan()
{
  CT_WordMatrixEncoder::sv_DeleteStringArray(m_pco_Strings);
}

// Gives the string in the code page of the plan. po_Stem is scratch space that the caller reuses
// from word to word; it must be set when b_Stem is true. The memo is keyed by the unstemmed word
// and holds wide text, so a hit saves the stemming but not the conversion.
CT_CString CT_WordKeyPlan::o_MakeString(std::u16string_view o_Text, bool b_Stem, CT_WordStemMemo* pco_Memo,
                                        CT_UString* po_Stem) const
{
  if (!b_Stem)
    return CT_CString(o_Text, m_n_CodePage);
  // The memo keeps no long word: one is not copied to ask it.
  const bool b_Memo = pco_Memo && o_Text.size() <= CT_WordStemMemo::sn_MemoLength;
  std::u16string o_Word;
  std::u16string o_Kept;
  if (b_Memo)
  {
    o_Word.assign(o_Text);
    if (pco_Memo->b_Find(o_Word, &o_Kept))
      return CT_CString(o_Kept, m_n_CodePage);
  }
  const CT_UString o_Unstemmed(o_Text);
  m_pcco_Tools->v_Stem(&o_Unstemmed, po_Stem);
  if (b_Memo)
    pco_Memo->v_Keep(o_Word, po_Stem->o_GetText());
  return CT_CString(po_Stem->o_GetText(), m_n_CodePage);
}

// n_Count is the total wanted, not the number to add, so the method can be called again to go
// further. With 4 strings made, 20 texts waiting and n_Count 10, it makes 6 and leaves 14 as the
// tail. The string array is created even if there is nothing to make.
void CT_WordKeyPlan::v_Prepare(CT_KeyMemo* pco_Memo, size_t n_Count)
{
  if (!m_pco_Strings)
    m_pco_Strings = new CT_Array<CT_CString*>(8);
  const size_t n_Made = m_pco_Strings->n_GetCount();
  if (n_Made >= n_Count || ao_Strings.empty())
    return;
  // A missing memo or one of another kind gives null here; the words are then stemmed without a
  // memo.
  auto* pco_Stems = dynamic_cast<CT_WordStemMemo*>(pco_Memo);
  const size_t n_Make = std::min(ao_Strings.size(), n_Count - n_Made);
  CT_UString o_Stem;
  // an_Positions lists the n-gram strings in ascending order.
  size_t n_NextPosition = 1;
  // Skips the n-gram strings made by earlier calls. With positions 2 and 5 and 3 strings made, the
  // search goes on at the entry for 5.
  while (n_NextPosition <= an_Positions[0] && an_Positions[n_NextPosition] <= n_Made)
    ++n_NextPosition;
  for (size_t n = 0; n < n_Make; ++n)
  {
    const st_String& ro = ao_Strings[n];
    auto* pco = new CT_CString(o_MakeString(o_TextOf(ro), ro.b_Stem, pco_Stems, &o_Stem));
    m_pco_Strings->v_Insert(pco);
    // Counts over all calls, as the numbers in an_Positions refer to the whole sentence and not to
    // the remaining texts.
    const size_t n_Index = n_Made + n + 1;
    const bool b_NGram = n_NextPosition <= an_Positions[0] && an_Positions[n_NextPosition] == n_Index;
    n_NextPosition += b_NGram;
    // Leaves out n-gram strings and strings that are empty after stemming and conversion.
    m_n_Sure += !b_NGram && pco->qccz_GetString()[0] != '\0';
  }
  // The strings stand for their texts now; a long sentence's plan would
  // otherwise hold both until its key is made. The tail's texts move to
  // a buffer of their own size.
  if (n_Make == ao_Strings.size())
  {
    // Swapping with an empty object gives the memory back; clear() would be free to keep the
    // capacity.
    std::vector<st_String>().swap(ao_Strings);
    std::u16string().swap(o_Texts);
    return;
  }
  // The starts are offsets into o_Texts and must be shifted along with it. With starts 0, 5, 9, 14
  // and two strings made, n_From is 9 and the tail's starts become 0 and 5.
  const uint32_t n_From = ao_Strings[n_Make].n_Start;
  std::vector<st_String> ao_Tail(ao_Strings.begin() + static_cast<std::ptrdiff_t>(n_Make), ao_Strings.end());
  for (st_String& ro : ao_Tail)
    ro.n_Start -= n_From;
  // Copies the rest of the text before the swap; the view into o_Texts must not outlive the old
  // buffer.
  std::u16string o_Tail(std::u16string_view(o_Texts).substr(n_From));
  ao_Strings.swap(ao_Tail);
  o_Texts.swap(o_Tail);
}

// Many threads may search at once under the shared lock. The stem is copied out while the lock is
// held, so no reference into the map escapes to a caller.
bool CT_WordStemMemo::b_Find(const std::u16string& o_Word, std::u16string* po_Stem) const
{
  const std::shared_lock<std::shared_mutex> o_Guard(m_o_Lock);
  const auto it = m_o_Stems.find(o_Word);
  if (it == m_o_Stems.end())
    return false;
  *po_Stem = it->second;
  return true;
}

// A full memo takes no new words and drops none. If two threads stemmed the same word, emplace
// keeps the first entry.
void CT_WordStemMemo::v_Keep(const std::u16string& o_Word, std::u16string_view o_Stem)
{
  if (o_Word.size() > sn_MemoLength)
    return;
  const std::unique_lock<std::shared_mutex> o_Guard(m_o_Lock);
  if (m_o_Stems.size() < sn_MemoWords)
    m_o_Stems.emplace(o_Word, o_Stem);
}

// Ownership passes to the caller, and clearing the member keeps the destructor from deleting the
// strings a second time. The result is not null even if nothing was prepared.
CT_Array<CT_CString*>* CT_WordKeyPlan::pco_GiveStrings()
{
  CT_Array<CT_CString*>* pco = m_pco_Strings ? m_pco_Strings : new CT_Array<CT_CString*>(8);
  m_pco_Strings = nullptr;
  return pco;
}

// Deletes the strings as well as the array, so it must not be used on an array that only borrows
// its strings, such as o_All or o_Cut.
void CT_WordMatrixEncoder::sv_DeleteStringArray(CT_Array<CT_CString*>* pco_Strings)
{
  if (!pco_Strings)
    return;
  for (unsigned n = 1; n <= pco_Strings->n_GetCount(); ++n)
    delete pco_Strings->o_GetAt(n);
  delete pco_Strings;
}

// Makes every string of the sentence before n_ComputeKey applies n_Limit; the limit shortens the
// lookup, not the stemming.
unsigned CT_WordMatrixEncoder::vn_ComputeKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features,
                                             unsigned n_MaxFeatures, unsigned n_Limit, int i_SortUnique,
                                             bool b_NewFeatures)
{
  if (!pn_Features || n_MaxFeatures == 0)
    return 0;
  CT_Array<CT_CString*>* pco_Strings = pco_MakeStringArray(pcco_Tokens, 0, 0, nullptr);
  const unsigned n = n_ComputeKey(pco_Strings, pn_Features, n_MaxFeatures, n_Limit, i_SortUnique, b_NewFeatures);
  sv_DeleteStringArray(pco_Strings);
  return n;
}

// Encodes the first n_Limit strings with one call to the list. The return value is the number of
// features written, and 0 for missing input, for no strings or when an error is pending.
unsigned CT_WordMatrixEncoder::n_ComputeKey(const CT_Array<CT_CString*>* pcco_Strings, unsigned* pn_Features,
                                            unsigned n_MaxFeatures, unsigned n_Limit, int i_SortUnique,
                                            bool b_NewFeatures)
{
  if (!pcco_Strings || !pn_Features || n_MaxFeatures == 0 || !m_po_List)
    return 0;
  unsigned S = pcco_Strings->n_GetCount();
  if (n_Limit != sn_NoLimit)
    S = std::min(S, n_Limit);
  if (S == 0)
    return 0;
  CT_Array<CT_CString*> o_Cut(8);
  const CT_Array<CT_CString*>* pcco_Words = pcco_Strings;
  if (S < pcco_Strings->n_GetCount())
  {
    // The shortened list shares the string pointers with the original, which must outlive the
    // lookup.
    for (unsigned n = 1; n <= S; ++n)
      o_Cut.v_Insert(pcco_Strings->o_GetAt(n));
    pcco_Words = &o_Cut;
  }
  unsigned n;
  if (b_NewFeatures)
    n = m_po_List->n_LookupInsert(pcco_Words, pn_Features, n_MaxFeatures);
  else
  {
    n = m_po_List->n_Lookup(pcco_Words, pn_Features, n_MaxFeatures);
    // Unknown words still leave a trace in the key: each string without a number adds the next of
    // 0, 1, 2 and so on. With 5 strings and 3 features found, the numbers 0 and 1 follow, provided
    // sn_UnknownWords and the room allow both.
    for (unsigned n_Unknown = 0; n < S && n < n_MaxFeatures && n_Unknown < sn_UnknownWords; ++n_Unknown)
      pn_Features[n++] = n_Unknown;
  }
  QLX_RETURN_IF_ERROR(0);
  // Removing duplicates can shorten the key, so the returned count has to replace n.
  return i_SortUnique ? sn_SortAndUniqueKey(pn_Features, n) : n;
}

// Encodes one string to at most one feature. A byte string is looked up as it is, any other kind
// is first converted to wide text. A list number of 0 means no entry and gives no feature.
unsigned CT_WordMatrixEncoder::vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures,
                                         unsigned, bool b_NewFeatures)
{
  if (!pcco_Text || !pn_Features || n_MaxFeatures == 0 || !m_po_List)
    return 0;
  unsigned n_Number;
  if (const auto* pcco_Bytes = static_cast<const CT_CString*>(pcco_Text->vpv_IsA(CT_CString::spcco_GetType())))
    n_Number = b_NewFeatures ? m_po_List->n_LookupInsert(*pcco_Bytes) : m_po_List->n_Lookup(*pcco_Bytes);
  else
  {
    CT_UString o_Wide;
    o_Wide.v_Set(pcco_Text);
    n_Number = b_NewFeatures ? m_po_List->n_LookupInsert(o_Wide) : m_po_List->n_Lookup(o_Wide);
  }
  if (n_Number == 0)
    return 0;
  pn_Features[0] = n_Number;
  return 1;
}

// The word match table: strings of every token (string k is token k) that
// are equal score as in the default table; the value is the m-th highest
// score (m = matched source strings, at most the target's), less
// (unmatched source strings) x (70 / source strings).
unsigned CT_WordMatrixEncoder::vn_MakeMatchTable(CT_Array<unsigned>* pco_Table, unsigned n_Minimum,
                                                 const CT_TokenArray* pcco_Source, const CT_TokenArray* pcco_Target)
{
  if (!pco_Table)
    return 0;
  pco_Table->v_Set(8);
  // i_All is 1 so that no token is left out: the loops below use the string index as token index,
  // and one dropped string would shift all that follow.
  CT_Array<CT_CString*>* pco_SourceStrings = pco_MakeStringArray(pcco_Source, 1, 0, nullptr);
  CT_Array<CT_CString*>* pco_TargetStrings = pco_MakeStringArray(pcco_Target, 1, 0, nullptr);
  const unsigned S = pco_SourceStrings->n_GetCount();
  const unsigned T = pco_TargetStrings->n_GetCount();
  unsigned n_Result = 0;
  if (S != 0 && T != 0)
  {
    std::vector<unsigned> an_Score(T + 1, 0);  // 1-based
    unsigned M = 0;
    for (unsigned i = 1; i <= S; ++i)
    {
      bool b_Matched = false;
      // Counts down without a break, so one source string scores every equal target string, yet it
      // adds only 1 to M.
      for (unsigned k = T; k >= 1; --k)
      {
        if (pco_SourceStrings->o_GetAt(i)->o_GetText() != pco_TargetStrings->o_GetAt(k)->o_GetText())
          continue;
        b_Matched = true;
        sv_ScoreMatch(&an_Score[k], pcco_Source->pcco_GetAt(i), pcco_Target->pcco_GetAt(k));
      }
      M += b_Matched;
    }
    if (M != 0)
    {
      // M can exceed T when source strings repeat: three equal source strings against one target
      // string give M = 3, but there is only one score to rank.
      unsigned n_Threshold = sn_RankMatches(&an_Score, std::min(M, T), n_Minimum, pco_Table);
      // The quotient is rounded down: with 8 source strings of which 6 matched, the penalty is 2 x
      // (70 / 8) = 2 x 8 = 16. With more than 70 source strings it is 0.
      const unsigned n_Penalty = (S - M) * (70 / S);
      // Compared before subtracting, because the unsigned difference would wrap to a huge value
      // instead of going below 0.
      n_Threshold = n_Penalty > n_Threshold ? 0 : n_Threshold - n_Penalty;
      n_Result = pco_Table->b_IsEmpty() ? 0 : n_Threshold;
    }
  }
  sv_DeleteStringArray(pco_SourceStrings);
  sv_DeleteStringArray(pco_TargetStrings);
  return n_Result;
}

// ---- The word n-gram encoder

CT_WordNGramMatrixEncoder::CT_WordNGramMatrixEncoder(unsigned n_Size, int i_LeadingBoundary, int i_StepOne)
  : CT_NGramMatrixEncoder(n_Size, i_LeadingBoundary, i_StepOne)
{
}

CT_WordNGramMatrixEncoder::~CT_WordNGramMatrixEncoder() = default;

unsigned CT_WordNGramMatrixEncoder::vn_GetUsedFeatures()
{
  return CT_NGramMatrixEncoder::vn_GetUsedFeatures() + CT_WordMatrixEncoder::vn_GetUsedFeatures();
}

// Serves both kinds of string; m_i_NGramString, which b_Encode sets around its call, selects the
// encoder. Word features are shifted by the number of n-gram features: with 1000 of those, word 25
// becomes 1025.
unsigned CT_WordNGramMatrixEncoder::vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures,
                                              unsigned n_Limit, bool b_NewFeatures)
{
  if (m_i_NGramString)
    return CT_NGramMatrixEncoder::vn_Encode(pcco_Text, pn_Features, n_MaxFeatures, n_Limit, b_NewFeatures);
  const unsigned n = CT_WordMatrixEncoder::vn_Encode(pcco_Text, pn_Features, n_MaxFeatures, n_Limit, b_NewFeatures);
  // The qualified call matters: the virtual one would reach this class's override and add the word
  // list's size to the shift.
  const unsigned F = CT_NGramMatrixEncoder::vn_GetUsedFeatures();
  for (unsigned k = 0; k < n; ++k)
    pn_Features[k] += F;
  return n;
}

unsigned CT_WordNGramMatrixEncoder::vn_ComputeKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features,
                                                  unsigned n_MaxFeatures, unsigned n_Limit, int i_SortUnique,
                                                  bool b_NewFeatures)
{
  // b_Encode and n_EndEncoding use the word list without testing it, so a missing list has to be
  // caught here.
  if (!pn_Features || n_MaxFeatures == 0 || !pcco_GetWordListDB())
    return 0;
  // The strings are made, stemmed and encoded one at a time, and only until
  // the key is full: a long sentence holds no list of them.
  const CT_LinguisticTools* pcco_Tools = pcco_GetTools();
  const unsigned n_CodePage = pcco_Tools ? pcco_Tools->n_GetDefaultCodePage() : 0;
  st_Encoding so(pn_Features, n_MaxFeatures, n_Limit, b_NewFeatures);
  unsigned n_Positions = 0;
  CT_UString o_Stem;
  v_ForEachString(pcco_Tokens, 0, true, [&](std::u16string_view o_Text, bool b_Position, bool b_Stem) {
    // The same rule as in po_PlanStrings: past sn_MaxPositions a position string is encoded as a
    // word. The two must agree, or a planned key would differ from a direct one.
    const bool b_NGram = b_Position && n_Positions < sn_MaxPositions;
    n_Positions += b_NGram;
    if (!b_Stem)
      return b_Encode(&so, CT_CString(o_Text, n_CodePage), b_NGram);
    const CT_UString o_Unstemmed(o_Text);
    pcco_Tools->v_Stem(&o_Unstemmed, &o_Stem);
    return b_Encode(&so, CT_CString(o_Stem.o_GetText(), n_CodePage), b_NGram);
  });
  return n_EndEncoding(&so, i_SortUnique);
}

std::unique_ptr<CT_KeyPlan> CT_WordNGramMatrixEncoder::vpo_PlanKey(const CT_TokenArray* pcco_Tokens) const
{
  return po_PlanStrings(pcco_Tokens, 0, true, true);
}

unsigned CT_WordNGramMatrixEncoder::vn_ComputePlannedKey(const CT_KeyPlan* pcco_Plan, unsigned* pn_Features,
                                                         unsigned n_MaxFeatures, unsigned n_Limit, int i_SortUnique,
                                                         bool b_NewFeatures)
{
  const auto* pcco = dynamic_cast<const CT_WordKeyPlan*>(pcco_Plan);
  if (!pcco || !pn_Features || n_MaxFeatures == 0 || !pcco_GetWordListDB() || !pcco->pcco_GetStrings() ||
      sb_Refuses(pcco, n_MaxFeatures, b_NewFeatures))
    return 0;
  return n_EncodeStrings(*pcco, pn_Features, n_MaxFeatures, n_Limit, i_SortUnique, b_NewFeatures);
}

// Encodes the prepared strings and then, only while there is room, the tail, whose strings are
// stemmed as they are reached. The counter i runs on across both parts, since the positions are
// numbered over the whole plan.
unsigned CT_WordNGramMatrixEncoder::n_EncodeStrings(const CT_WordKeyPlan& ro_Plan, unsigned* pn_Features,
                                                    unsigned n_MaxFeatures, unsigned n_Limit, int i_SortUnique,
                                                    bool b_NewFeatures)
{
  st_Encoding so(pn_Features, n_MaxFeatures, n_Limit, b_NewFeatures);
  const unsigned* pcn_Positions = ro_Plan.an_Positions.data();
  unsigned n_NextPosition = 1;
  unsigned i = 0;  // the strings taken
  const auto b_Take = [&](const CT_CString& ro) {
    ++i;
    const bool b_NGram = n_NextPosition <= pcn_Positions[0] && pcn_Positions[n_NextPosition] == i;
    n_NextPosition += b_NGram;
    return b_Encode(&so, ro, b_NGram);
  };
  const CT_Array<CT_CString*>* pcco_Strings = ro_Plan.pcco_GetStrings();
  bool b_More = true;
  for (unsigned n = 1; n <= pcco_Strings->n_GetCount() && b_More; ++n)
    b_More = b_Take(*pcco_Strings->o_GetAt(n));
  if (b_More)
    ro_Plan.v_ForEachTail(b_Take);
  return n_EndEncoding(&so, i_SortUnique);
}

// Takes one string and returns whether another is wanted; false means the limit is reached, the
// key is full or an error is pending. Each run has to finish with n_EndEncoding, which releases
// the lock taken at the first string.
bool CT_WordNGramMatrixEncoder::b_Encode(st_Encoding* pso, const CT_CString& ro_String, bool b_NGram)
{
  if (pso->n_Strings == pso->n_Limit || pso->n >= pso->n_MaxFeatures || o_Errors.b_IsPending())
    return false;
  // One bulk lock on the word list from the first string on: a sentence
  // without strings takes none.
  if (pso->n_Strings++ == 0 && !pcco_GetWordListDB()->b_StartBulkProcessing(pso->b_New ? CT_DatabaseFile::et_LockWrite
                                                                                       : CT_DatabaseFile::et_LockRead))
  {
    sv_SetListError(CT_DatabaseError::sn_LockFailed, pcco_GetWordListDB());
    // n_Strings is already 1 at this point, so this flag is what tells n_EndEncoding that there is
    // no lock to release.
    pso->b_LockFailed = true;
    return false;
  }
  m_i_NGramString = b_NGram;
  const unsigned k =
    vn_Encode(&ro_String, pso->pn_Features + pso->n, pso->n_MaxFeatures - pso->n, pso->n_Limit, pso->b_New);
  // Reset at once, so that a later direct call of vn_Encode treats its text as a word again.
  m_i_NGramString = 0;
  if (k == 0 && !b_NGram && !pso->b_New && pso->n_Unknown < sn_UnknownWords && !o_Errors.b_IsPending())
    pso->pn_Features[pso->n++] = pso->n_Unknown++;
  pso->n += k;
  return pso->n < pso->n_MaxFeatures && !o_Errors.b_IsPending();
}

unsigned CT_WordNGramMatrixEncoder::n_EndEncoding(st_Encoding* pso, int i_SortUnique)
{
  // In both cases no bulk lock is held, so there is nothing to release.
  if (pso->n_Strings == 0 || pso->b_LockFailed)
    return 0;
  // The lock is released before errors are checked, so an error during encoding does not leave the
  // list locked. After an error the result is 0, even though features may already be written.
  if (!pcco_GetWordListDB()->b_EndBulkProcessing())
    sv_SetListError(CT_DatabaseError::sn_ReleaseFailed, pcco_GetWordListDB());
  QLX_RETURN_IF_ERROR(0);
  return i_SortUnique ? sn_SortAndUniqueKey(pso->pn_Features, pso->n) : pso->n;
}
