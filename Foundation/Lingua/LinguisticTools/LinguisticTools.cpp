/*
 * Holds the word lists, stemming rules and tokenizer rules of one language and answers word tests,
 * stemming and tokenizer requests from them. v_LoadResources fills the set once from the resource
 * file; after that the language data is only read, so the queries take no lock for it. Two things
 * can still change: the user lists, guarded by m_o_UserLock, and the stem cache, guarded by
 * m_o_StemLock. Words in 8-bit text pass through v_ToWide before they reach the 16-bit searches.
 * Failures travel as the pending error of spco_Errors, which the loading code tests and, for a
 * damaged part, clears.
 */
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Stemmer/Stemmer.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Foundation/Lingua/Tokenizer/RecogniserPrefilterInt.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Strings/StringConvert.h"

#include <cstring>
#include <mutex>
#include <string>

namespace
{
CT_ErrorManager* const spco_Errors = CT_ErrorManager::spco_ErrorManager;

// Every list of a tool set: 16-bit words without numbers.
std::unique_ptr<CT_CompList> spo_NewList()
{
  return std::make_unique<CT_CompList>(2, 0, 0, 0, 128, 0);
}

// The first and last lower-case base letter of the code pages whose
// letters are not the ASCII ones.
struct st_BaseRange
{
  unsigned n_CodePage;
  unsigned char c_First;
  unsigned char c_Last;
};
// The bounds are byte values within the code page and lie above 127, so they are kept as unsigned
// char. A code page that is not listed gets the range 'a' to 'z' in v_GetLowerBaseCharRange.
constexpr st_BaseRange sao_BaseRanges[] = {
  {1251, 224, 255},
  {1253, 225, 249},
  {1255, 225, 250},
  {1256, 193, 230},
};
}  // namespace

// Nothing is loaded here: until v_LoadResources has run, the lists are null and their tests answer
// no. Code page and language ID are worked out once into const members, so conversions on several
// threads need no lock for them.
CT_LinguisticTools::CT_LinguisticTools(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
  : m_eo_Primary(eo_Primary), m_eo_Sub(eo_Sub),
    m_n_CodePage(CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_Language::sn_MakeLanguageID(eo_Primary, eo_Sub))),
    m_n_LanguageID(CT_Language::sn_MakeLanguageID(eo_Primary, eo_Sub)),
    m_o_StemCache(sn_StemCacheSize, sn_StemCacheWays)
{
}

// Defined here because the unique_ptr members need the complete list, rule set and parameter
// types, which the header only declares.
CT_LinguisticTools::~CT_LinguisticTools() = default;

// ---- Tokenizers

CT_Tokenizer* CT_LinguisticTools::pco_CreateTokenizer() const
{
  auto* pco_Tokenizer = new CT_Tokenizer();
  if (m_po_TokenizerParameters)
    pco_Tokenizer->v_Set(m_po_TokenizerParameters.get());
  return pco_Tokenizer;
}

// ---- Loading

bool CT_LinguisticTools::b_LoadResource(CT_Buffer* pco_Buffer, unsigned n_Kind) const
{
  // A resource that failed its check leaves its error pending for the
  // hiring caller: the set loads nothing more.
  if (spco_Errors->b_IsPending())
    return false;
  // Needs m_po_Resources set and its file open, so v_LoadResources calls this only between b_Open
  // and v_Close.
  const CT_ResourceFile* pcco_File = m_po_Resources->pco_GetFile();
  const auto eo_Kind = static_cast<CT_LinguisticToolsManager::et_Resource>(n_Kind);
  if (pcco_File->b_Read(CT_LinguisticToolsManager::sn_MakeResourceNumber(m_eo_Primary, m_eo_Sub, eo_Kind), pco_Buffer))
    return true;
  // A regional variant without a resource of its own falls back to the data of sub-language 1. The
  // second read is made only when the first failed without leaving an error: absence falls back, a
  // failed check does not.
  return m_eo_Sub != CT_Language::eo_SubDefault && !spco_Errors->b_IsPending() &&
         pcco_File->b_Read(CT_LinguisticToolsManager::sn_MakeResourceNumber(m_eo_Primary, 1, eo_Kind), pco_Buffer);
}

// Lists come first, then stemming rules, then tokenizer rules, and last the lists are tied to the
// stemming rules. Each part is built in a local object and moved into its member only after it was
// read without an error, so a member is either null or complete. An error left by b_LoadResource
// itself is not cleared, which makes the later b_LoadResource calls return false at once.
void CT_LinguisticTools::v_LoadResources(const CT_SharedResources& po_Resources)
{
  // Taking a share first keeps the file and its automata alive for this set, even if the process
  // changes to another resource file meanwhile.
  m_po_Resources = po_Resources;
  CT_ResourceFile* pco_File = m_po_Resources ? m_po_Resources->pco_GetFile() : nullptr;
  if (!pco_File || !pco_File->b_Open())
  {
    // An error that b_Open left is more exact and is kept; the general text is for the case where
    // nothing is pending, such as null resources.
    if (!spco_Errors->b_IsPending())
      spco_Errors->v_SetErrorText(2, u"The linguistic resource file MORVEX32.LRC is missing.");
    QLX_ADD_LOCATION();
    MessageBoxA(nullptr, "Couldn't open MORVEX32.LRC", "File missing/corrupted", MB_ICONSTOP);
    // The set can still be used without data: list tests find nothing, and tokenizers are created
    // without parameters.
    return;
  }

  // The pairing is explicit, so neither enumeration has to follow the order of the other. A list
  // left out of this table would stay null and its tests would answer no.
  static constexpr struct
  {
    et_List eo_List;
    unsigned n_Kind;
  } sao_Lists[] = {
    {el_Abbreviations, CT_LinguisticToolsManager::eo_Abbreviations},
    {el_Frequent, CT_LinguisticToolsManager::eo_FrequentWords},
    {el_BaseVocabulary, CT_LinguisticToolsManager::eo_BaseVocabulary},
    {el_Suffixes, CT_LinguisticToolsManager::eo_Suffixes},
    {el_Prefixes, CT_LinguisticToolsManager::eo_Prefixes},
    {el_OrdinalFollowers, CT_LinguisticToolsManager::eo_OrdinalFollowers},
  };
  for (const auto& o : sao_Lists)
  {
    CT_Buffer o_Buffer;
    if (!b_LoadResource(&o_Buffer, o.n_Kind))
      continue;
    std::unique_ptr<CT_CompList> po_List = spo_NewList();
    po_List->v_Set(&o_Buffer);
    if (spco_Errors->b_IsPending())  // a damaged list counts as a missing one
      spco_Errors->v_ClearError();
    else
      m_apco_Lists[o.eo_List] = std::move(po_List);
  }

  CT_Buffer o_Rules;
  if (b_LoadResource(&o_Rules, CT_LinguisticToolsManager::eo_StemmingRules))
  {
    auto po_Set = std::make_unique<CT_StemmingRuleSet>();
    po_Set->v_Set(&o_Rules);
    // Damaged rules count as missing ones, as with the lists. The member may still get an empty
    // rule set further down.
    if (spco_Errors->b_IsPending())
      spco_Errors->v_ClearError();
    else
      m_po_StemmingRules = std::move(po_Set);
  }
  // The language's own recognisers come first, the global automata of the
  // resource file (types 2 to 14) after them; rules that cannot be read
  // leave the set without any.
  CT_Buffer o_Tokenizer;
  if (b_LoadResource(&o_Tokenizer, CT_LinguisticToolsManager::eo_TokenizerRules))
  {
    auto po_Parameters = std::make_unique<CT_TokenizerParameters>();
    if (CT_TokenizerParameterBinaryIO::sb_Read(po_Parameters.get(), &o_Tokenizer))
    {
      // The set's own language is written in because the rules may have come from the sub-language
      // 1 fallback, or from the English data that sn_MakeResourceNumber substitutes.
      po_Parameters->v_SetPrimaryLanguage(m_eo_Primary);
      po_Parameters->v_SetSubLanguage(m_eo_Sub);
      // Types for which the file has no automaton are skipped, so the position of an appended
      // automaton does not tell its type.
      for (unsigned n_Type = CT_Token::es_Word; n_Type <= CT_Token::es_Unknown; ++n_Type)
        if (const CT_FSA* pcco_Fsa = m_po_Resources->pcco_GetFSA(n_Type))
          po_Parameters->v_SetAutomaton(pcco_Fsa, 0);
      // The recognisers' filters are worked out now, once for the process,
      // so that the first text of a tokenizer of this set does not.
      for (unsigned n = 1; n <= po_Parameters->n_NrAutomata(); ++n)
        if (const CT_FSA* pcco_Fsa = po_Parameters->pcco_GetAutomaton(n))
          CT_RecogniserPrefilter().v_Build(pcco_Fsa, pcco_Fsa->vb_GetCaseIndependent());
      // Handed over only once language, automata and filters are in place.
      m_po_TokenizerParameters = std::move(po_Parameters);
    }
    else
    {
      spco_Errors->v_ClearError();
    }
  }

  // The rule set carries the base vocabulary and the prefixes to the stemmer, so a language that
  // has one of these lists but no rules gets an empty rule set for them. A non-null
  // m_po_StemmingRules therefore does not prove that the language has rules. This step must follow
  // the list loop, which fills both slots.
  if (pcco_GetBaseVocabulary() || pcco_GetPrefixes())
  {
    if (!m_po_StemmingRules)
      m_po_StemmingRules = std::make_unique<CT_StemmingRuleSet>();
    m_po_StemmingRules->v_SetBaseVocabulary(pcco_GetBaseVocabulary());
    m_po_StemmingRules->v_SetPrefixList(pcco_GetPrefixes());
  }

  pco_File->v_Close();
}

// ---- Word tests

bool CT_LinguisticTools::b_FindInLists(const char16_t* qcuz_Word, const CT_CompList* pcco_List,
                                       const CT_CompList* pcco_UserList, unsigned* pn_Matched) const
{
  if (!qcuz_Word)
    return false;
  if (pcco_List && pcco_List->b_Search(qcuz_Word, pn_Matched))
    return true;
  // The second search gets the same pn_Matched, so after a miss in the first list the caller sees
  // what the user list's search left there.
  return pcco_UserList && pcco_UserList->b_Search(qcuz_Word, pn_Matched);
}

bool CT_LinguisticTools::b_FindInLists(const CT_String* pcco_Word, const CT_CompList* pcco_List,
                                       const CT_CompList* pcco_UserList, unsigned* pn_Matched) const
{
  // The null test has to come before v_ToWide, which reads through the pointer.
  if (!pcco_Word)
    return false;
  CT_UString o_Wide;
  v_ToWide(pcco_Word, &o_Wide);
  return b_FindInLists(o_Wide.qcuz_GetString(), pcco_List, pcco_UserList, pn_Matched);
}

// The conversion uses the code page of this set, whatever the string's origin. Bytes are passed
// with their length, so no terminating zero is needed.
void CT_LinguisticTools::v_ToWide(const CT_String* pcco_Word, CT_UString* pco_Out) const
{
  const st_TextView o_View = pcco_Word->vo_GetView();
  if (o_View.b_Wide)
    *pco_Out = o_View.o_Wide();
  else
    CT_StringConvert::si_MultiToWide(m_n_CodePage, o_View.o_Bytes().data(), static_cast<int>(o_View.n_Length), pco_Out);
}

// The lock covers only the reading of the pointer and is released on return. The word tests read
// the member directly instead: they already hold m_o_UserLock, and one thread must not lock a
// std::shared_mutex twice.
const CT_CompList* CT_LinguisticTools::pcco_GetUserAbbreviations() const
{
  const std::shared_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  return m_po_UserAbbreviations.get();
}

const CT_CompList* CT_LinguisticTools::pcco_GetUserOrdinalFollowers() const
{
  const std::shared_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  return m_po_UserOrdinalFollowers.get();
}

bool CT_LinguisticTools::b_IsAbbreviation(const char16_t* qcuz_Word) const
{
  // The shared lock is held through the whole search, so a thread replacing the user list cannot
  // delete it midway. Several searches may run side by side.
  const std::shared_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  return b_FindInLists(qcuz_Word, pcco_GetAbbreviations(), m_po_UserAbbreviations.get(), nullptr);
}

bool CT_LinguisticTools::b_IsAbbreviation(const CT_String* pcco_Word) const
{
  const std::shared_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  return b_FindInLists(pcco_Word, pcco_GetAbbreviations(), m_po_UserAbbreviations.get(), nullptr);
}

bool CT_LinguisticTools::b_IsOrdinalFollower(const char16_t* qcuz_Word) const
{
  // The lock protects the user's follower list during the search, as in b_IsAbbreviation.
  const std::shared_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  return b_FindInLists(qcuz_Word, pcco_GetOrdinalFollowers(), m_po_UserOrdinalFollowers.get(), nullptr);
}

bool CT_LinguisticTools::b_IsOrdinalFollower(const CT_String* pcco_Word) const
{
  const std::shared_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  return b_FindInLists(pcco_Word, pcco_GetOrdinalFollowers(), m_po_UserOrdinalFollowers.get(), nullptr);
}

bool CT_LinguisticTools::b_IsWordTerminator(char16_t u) const
{
  return CT_LinguisticToolsManager::sb_IsWordTerminator(u, m_eo_Primary, m_eo_Sub);
}

unsigned CT_LinguisticTools::n_HasPrefix(const char16_t* qcuz_Word) const
{
  const CT_CompList* pcco_Prefixes = pcco_GetPrefixes();
  if (!pcco_Prefixes || !qcuz_Word)
    return 0;
  unsigned n_Matched = 0;
  // The return value is ignored because it speaks of the whole word; the length wanted here is the
  // one left in n_Matched, which also counts when the word itself is not listed.
  pcco_Prefixes->b_Search(qcuz_Word, &n_Matched);
  const size_t n_Length = std::char_traits<char16_t>::length(qcuz_Word);
  // A prefix must leave at least one unit of the word over. With "un" as the longest match, "undo"
  // gives 2 of 4 and returns 2, while "un" itself gives 2 of 2 and returns 0.
  return n_Matched != 0 && n_Matched < n_Length ? n_Matched : 0;
}

unsigned CT_LinguisticTools::n_HasPrefix(const CT_String* pcco_Word) const
{
  if (!pcco_Word)
    return 0;
  CT_UString o_Wide;
  v_ToWide(pcco_Word, &o_Wide);
  return n_HasPrefix(o_Wide.qcuz_GetString());
}

unsigned CT_LinguisticTools::vn_HasPrefix(const CT_UString* pcco_Word) const
{
  return pcco_Word ? n_HasPrefix(pcco_Word->qcuz_GetString()) : 0;
}

// ---- User lists

void CT_LinguisticTools::v_LoadWordList(std::unique_ptr<CT_CompList>* ppo_List, const CT_String* pcco_FileName)
{
  if (!pcco_FileName)
    return;
  CT_WinFile o_File(*pcco_FileName, CT_File::sn_DefaultBufferSize);
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareNone, 1, CT_File::sn_HintSequential);
  if (spco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    spco_Errors->v_ClearError();
    return;
  }

  // A line comes in pieces of CT_File::sn_LinePiece units; the pieces are
  // joined before the line is added. An 8-bit line is joined as bytes and
  // converted whole: in a double-byte code page a piece may end inside a
  // character, and its converted length says nothing about the piece.
  std::unique_ptr<CT_CompList> po_List = spo_NewList();
  // The answer holds for the whole file and decides which of the two joining buffers collects the
  // pieces.
  const bool b_Unicode = o_File.b_IsUnicode();
  CT_UString o_Line;
  CT_CString o_Bytes;
  std::u16string o_Joined;
  std::string o_JoinedBytes;
  for (bool b_End = false; !b_End;)
  {
    unsigned n_Taken;
    unsigned n_PieceLength;
    if (b_Unicode)
    {
      n_Taken = o_File.n_ReadLineUSequential(&o_Line);
      n_PieceLength = o_Line.vn_GetLength();
      o_Joined += o_Line.o_GetText();
    }
    else
    {
      n_Taken = o_File.n_ReadLineCSequential(&o_Bytes);
      n_PieceLength = o_Bytes.vn_GetLength();
      o_JoinedBytes.append(o_Bytes.qccz_GetString(), n_PieceLength);
    }
    // The end of the file also ends a last line of exactly one piece; a
    // read error leaves the line it cut off out.
    b_End = n_Taken == 0;
    if (b_End && spco_Errors->b_IsPending())
      break;
    // A full piece whose text is just as long has not met its line end, so the line goes on in the
    // next round. For example, a line of sn_LinePiece + 10 units continues here once and is added
    // as a whole in the second round.
    if (n_Taken == CT_File::sn_LinePiece && n_PieceLength == CT_File::sn_LinePiece)
      continue;
    if (!b_Unicode && !o_JoinedBytes.empty())
    {
      CT_StringConvert::si_MultiToWide(m_n_CodePage, o_JoinedBytes.data(), static_cast<int>(o_JoinedBytes.size()),
                                       &o_Line);
      o_Joined = o_Line.o_GetText();
    }
    // Empty lines add nothing. The last round, in which nothing was read, adds a line only if a
    // full piece is still waiting.
    if (!o_Joined.empty())
      po_List->b_Add(o_Joined.c_str(), 0, o_Joined.size());
    o_Joined.clear();
    o_JoinedBytes.clear();
  }
  o_File.vv_Close();
  if (spco_Errors->b_IsPending())
    QLX_ADD_LOCATION();

  // File reading and conversion are finished by now, so word tests on other threads could use the
  // old list all the while. The writer lock is needed only for the exchange, which also deletes
  // the old list.
  const std::unique_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  *ppo_List = std::move(po_List);
}

void CT_LinguisticTools::v_SetWordList(std::unique_ptr<CT_CompList>* ppo_List, const CT_CompList* pcco_List)
{
  // The copy is complete before the old list is replaced, so pcco_List may even be the current
  // user list. It is made outside the lock to keep readers waiting only for the exchange.
  std::unique_ptr<CT_CompList> po_Copy = spo_NewList();
  po_Copy->v_Set(pcco_List);
  const std::unique_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  *ppo_List = std::move(po_Copy);
}

void CT_LinguisticTools::v_LoadUserAbbreviations(const CT_String* pcco_FileName)
{
  v_LoadWordList(&m_po_UserAbbreviations, pcco_FileName);
}

void CT_LinguisticTools::v_LoadUserOrdinalFollowers(const CT_String* pcco_FileName)
{
  v_LoadWordList(&m_po_UserOrdinalFollowers, pcco_FileName);
}

void CT_LinguisticTools::v_SetUserAbbreviations(const CT_CompList* pcco_List)
{
  v_SetWordList(&m_po_UserAbbreviations, pcco_List);
}

void CT_LinguisticTools::v_SetUserOrdinalFollowers(const CT_CompList* pcco_List)
{
  v_SetWordList(&m_po_UserOrdinalFollowers, pcco_List);
}

// Dropping the list makes the getter return null, whereas passing a null list to the other
// overload leaves an empty list in place.
void CT_LinguisticTools::v_SetUserAbbreviations()
{
  const std::unique_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  m_po_UserAbbreviations.reset();
}

void CT_LinguisticTools::v_SetUserOrdinalFollowers()
{
  const std::unique_lock<std::shared_mutex> o_Guard(m_o_UserLock);
  m_po_UserOrdinalFollowers.reset();
}

// ---- Stemming

void CT_LinguisticTools::v_StemInto(const CT_UString* pcco_Word, CT_UString* pco_Stem) const
{
  // These words are returned unchanged and never touch the cache or its lock.
  if (CT_Language::sb_IsFarEastLanguage(m_eo_Primary, m_eo_Sub))
  {
    *pco_Stem = pcco_Word->o_GetText();
    return;
  }
  {
    const std::lock_guard<std::mutex> o_Guard(m_o_StemLock);
    if (m_o_StemCache.n_GetSize() != 0)
    {
      // The returned text belongs to the cache, so it is assigned to the result while the lock is
      // still held; an insert by another thread could otherwise drop the pair first.
      if (const char16_t* qcuz_Stem = m_o_StemCache.qcuz_Lookup(pcco_Word->o_GetText()))
      {
        *pco_Stem = qcuz_Stem;
        return;
      }
    }
  }
  // The stem is made outside the lock: two threads missing the same word
  // both stem it and insert the same pair.
  CT_Stemmer::sv_Stem(m_po_StemmingRules.get(), pcco_Word, pco_Stem);
  // The limit applies to the word and is inclusive: 256 units are still cached, 257 are not.
  if (pcco_Word->vn_GetLength() > sn_MaxCachedWord)
    return;
  const std::lock_guard<std::mutex> o_Guard(m_o_StemLock);
  // The word is read again here, after the stem was written, so pcco_Word and pco_Stem must be
  // different objects. The callers see to that.
  m_o_StemCache.v_Insert(pcco_Word->o_GetText(), pco_Stem->o_GetText());
}

void CT_LinguisticTools::v_Stem(CT_UString* pco_Word) const
{
  if (!pco_Word)
    return;
  // The stem goes into a local string because v_StemInto must not write over the word it still
  // needs as the cache key.
  CT_UString o_Stem;
  v_StemInto(pco_Word, &o_Stem);
  *pco_Word = std::move(o_Stem);
}

CT_UString* CT_LinguisticTools::pco_Stem(const CT_UString* pcco_Word) const
{
  // A null word gives an empty string, not null, so the caller has an object to delete in either
  // case.
  auto* pco_Stem = new CT_UString;
  if (pcco_Word)
    v_StemInto(pcco_Word, pco_Stem);
  return pco_Stem;
}

void CT_LinguisticTools::v_Stem(const CT_UString* pcco_Word, CT_UString* pco_Stem) const
{
  if (!pco_Stem)
    return;
  if (!pcco_Word)
  {
    pco_Stem->vv_Clear();
    return;
  }
  // Word and result may be the same object; the in-place form then supplies the separate string.
  if (pcco_Word == pco_Stem)
  {
    v_Stem(pco_Stem);
    return;
  }
  v_StemInto(pcco_Word, pco_Stem);
}

void CT_LinguisticTools::v_SetStemmerCache(unsigned n_Size, unsigned n_Ways)
{
  // The cache may be reshaped while other threads stem: their lookups and inserts take the same
  // lock and meet either the old or the new shape.
  const std::lock_guard<std::mutex> o_Guard(m_o_StemLock);
  m_o_StemCache.v_Set(n_Size, n_Ways);
}

void CT_LinguisticTools::v_ClearStemmerCache()
{
  const std::lock_guard<std::mutex> o_Guard(m_o_StemLock);
  m_o_StemCache.v_Clear();
}

unsigned CT_LinguisticTools::n_GetStemmerCacheSize() const
{
  const std::lock_guard<std::mutex> o_Guard(m_o_StemLock);
  return m_o_StemCache.n_GetSize();
}

unsigned CT_LinguisticTools::n_GetStemmerCacheCount() const
{
  const std::lock_guard<std::mutex> o_Guard(m_o_StemLock);
  return m_o_StemCache.n_GetCount();
}

// ---- Other services

void CT_LinguisticTools::v_GetMatrixAlphabet(char* pc_Alphabet) const
{
  // v_LoadResources closed the file after loading, so it is opened again for this one read.
  CT_ResourceFile* pco_File = m_po_Resources ? m_po_Resources->pco_GetFile() : nullptr;
  if (!pco_File || !pco_File->b_Open())
  {
    if (!spco_Errors->b_IsPending())
      spco_Errors->v_SetErrorText(2, u"The linguistic resource file MORVEX32.LRC is missing.");
    QLX_ADD_LOCATION();
    return;
  }
  CT_Buffer o_Alphabet;
  // The alphabet is chosen by code page, so languages with the same page share one. pc_Alphabet
  // must have room for 256 bytes; a shorter resource is not copied at all, and of a longer one
  // only the first 256 bytes are taken.
  if (pco_File->b_Read(CT_LinguisticToolsManager::sn_AlphabetBase + m_n_CodePage, &o_Alphabet) &&
      o_Alphabet.n_GetSize() >= 256)
    std::memcpy(pc_Alphabet, o_Alphabet.pcv_GetData(), 256);
  pco_File->v_Close();
}

void CT_LinguisticTools::v_GetLowerBaseCharRange(char* pc_First, char* pc_Last) const
{
  // These values stay for any code page that sao_BaseRanges does not list. Page 1251 gives 224 and
  // 255, which leave as char; where char is signed, the caller has to turn them back into unsigned
  // char before comparing.
  unsigned char c_First = 'a';
  unsigned char c_Last = 'z';
  for (const st_BaseRange& o : sao_BaseRanges)
  {
    if (o.n_CodePage == m_n_CodePage)
    {
      c_First = o.c_First;
      c_Last = o.c_Last;
    }
  }
  *pc_First = static_cast<char>(c_First);
  *pc_Last = static_cast<char>(c_Last);
}

CT_Grammar::et_Gender CT_LinguisticTools::eo_GuessGender(const char16_t* qcuz_Word) const
{
  return CT_LinguisticToolsManager::seo_GuessGender(m_eo_Primary, qcuz_Word);
}
