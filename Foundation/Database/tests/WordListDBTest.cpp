// The word list file in one process: the stored header byte for byte, where
// words go, numbering, the text forms, damage and injected failures.
#include "Foundation/Database/Matrix/Encoders/WordListDB.h"
#include "Foundation/Database/tests/WordListTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
std::string so_Hex(const std::string& o_Hex)
{
  std::string o;
  for (size_t n = 0; n < o_Hex.size(); n += 2)
    o += static_cast<char>(std::stoi(o_Hex.substr(n, 2), nullptr, 16));
  return o;
}

// Fails the n-th read or write (counted separately, from 1) of the named
// resources with error 29 ("write fault") or 30 ("read fault").
struct st_Injector
{
  bool b_Write = false;
  unsigned n_Resource = 0;   // the resource to fail
  unsigned n_Countdown = 0;  // calls to let pass first
  unsigned n_Failed = 0;

  static bool sb_Spy(void* pv, bool b_Write, unsigned n_Resource)
  {
    auto* pso = static_cast<st_Injector*>(pv);
    if (b_Write != pso->b_Write || n_Resource != pso->n_Resource)
      return true;
    if (pso->n_Countdown > 0)
    {
      --pso->n_Countdown;
      return true;
    }
    ++pso->n_Failed;
    pso->n_Countdown = ~0u;  // once
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(b_Write ? 29 : 30, u"injected");
    return false;
  }
};
}  // namespace

// The header of a new list over a..z after three inserts, each flushed on
// its own: the header written four times, the lexicons of 'a', 'b' and 'z'
// twice, every other resource once.
TEST_F(WordListTest, HeaderBytesAfterThreeInserts)
{
  auto po = Create();
  ASSERT_FALSE(sb_Pending());
  po->v_SetOffset(9);
  EXPECT_EQ(po->n_Insert("apple"), 10u);
  EXPECT_EQ(po->n_Insert("banana"), 11u);
  EXPECT_EQ(po->n_Insert("zebra"), 12u);
  po.reset();

  const std::string o_Golden = so_Hex("8C953001"  // magic 0x0130958C
                                      "04000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"  // counters: header, user segment, default, fallback
                                      "02000000"
                                      "02000000"  // 'a' (resource 5), 'b' (6)
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"  // 'c'..'j'
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"  // 'k'..'r'
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"
                                      "01000000"  // 's'..'y'
                                      "02000000"  // 'z' (30)
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"  // 31..38 unused
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"  // 39..46
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"  // 47..54
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"  // 55..62
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"
                                      "00000000"  // 63..68
                                      "1A000000"  // 26 letters
                                      "00000000"  // no seed words
                                      "03000000"  // word count 3
                                      "E4040000"  // code page 1252
                                      "04000000"  // list parameter 4
                                      "00"
                                      "01"
                                      "61"
                                      "7A");  // 8-bit, list flag 1, low 'a', high 'z'
  ASSERT_EQ(o_Golden.size(), CT_WordListDB::sn_HeaderSize);
  EXPECT_EQ(Resource(1), o_Golden);
  EXPECT_EQ(Resource(2), std::string(1, '\xFF'));
  EXPECT_EQ(ResourceCount(), 30u);  // no mark left
  EXPECT_EQ(Lexicon(5), (std::map<std::string, unsigned>{{"pple", 1}}));
  EXPECT_EQ(Lexicon(30), (std::map<std::string, unsigned>{{"ebra", 3}}));
}

// Where a word is stored: a first byte in a..z goes to its letter's
// lexicon without that byte, anything else whole to the fallback lexicon.
TEST_F(WordListTest, WordsGoToTheirLexicon)
{
  struct st_Case
  {
    const char* qccz_Word;
    unsigned n_Resource;
    const char* qccz_Stored;
  };
  const st_Case ao_Cases[] = {
    {"zoo", 30, "oo"},         {"Zoo", 4, "Zoo"}, {"a", 5, ""},
    {"\xE9lan", 4, "\xE9lan"}, {"{x}", 4, "{x}"}, {"`", 4, "`"},  // just below 'a'
  };
  auto po = Create();
  unsigned n_Expected = 0;
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(po->n_LookupInsert(o.qccz_Word), ++n_Expected) << o.qccz_Word;
  po.reset();
  n_Expected = 0;
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(Lexicon(o.n_Resource).at(o.qccz_Stored), ++n_Expected) << o.qccz_Word;

  // UTF-16 words go the 8-bit way, through the code page.
  po = New();
  po->v_Open(CT_DatabaseFile::et_LockRead);
  EXPECT_EQ(po->n_Lookup(u"\u00E9lan"), 4u);
  EXPECT_EQ(po->n_Lookup(CT_UString(u"Zoo")), 2u);
}

TEST_F(WordListTest, NumbersAreGivenOnceAndKept)
{
  for (const bool b_Resident : {false, true})
  {
    SCOPED_TRACE(b_Resident ? "resident" : "not resident");
    auto po = Create(b_Resident);
    po->v_SetOffset(9);
    EXPECT_EQ(po->n_LookupInsert("fox"), 10u);
    EXPECT_EQ(po->n_LookupInsert("dog"), 11u);
    EXPECT_EQ(po->n_LookupInsert("fox"), 10u);  // known: nothing added
    EXPECT_EQ(po->n_Insert("dog"), 11u);        // an insert of a known word gives its number
    EXPECT_EQ(po->n_Lookup("cat"), 0u);
    EXPECT_EQ(po->n_LookupInsert(""), 0u);
    EXPECT_EQ(po->n_GetNrEntries(), 2u);
    EXPECT_FALSE(sb_Pending());
    po->v_Close();
    po->v_Open(b_Resident ? CT_DatabaseFile::et_LockExclusive : CT_DatabaseFile::et_LockWrite);
    po->v_SetOffset(9);
    EXPECT_EQ(po->n_Lookup("dog"), 11u);
    EXPECT_EQ(po->n_LookupInsert("cat"), 12u);
    EXPECT_EQ(Entries(po.get()), (std::map<std::string, unsigned>{{"cat", 3}, {"dog", 2}, {"fox", 1}}));
  }
}

TEST_F(WordListTest, ArraysOfWords)
{
  auto po = Create();
  po->v_SetOffset(9);
  po->n_Insert("two");
  CT_CString ao_Words[] = {CT_CString("one"), CT_CString("two"), CT_CString("three"), CT_CString("one")};
  CT_Array<CT_CString*> o_Array;
  for (CT_CString& o : ao_Words)
    o_Array.v_Insert(&o);
  unsigned an[4] = {};
  EXPECT_EQ(po->n_Lookup(&o_Array, an, 4), 1u);  // only "two" is known
  EXPECT_EQ(an[0], 10u);
  EXPECT_EQ(po->n_LookupInsert(&o_Array, an, 3), 3u);  // the fourth is past the maximum
  EXPECT_EQ(std::vector<unsigned>(an, an + 3), (std::vector<unsigned>{11, 10, 12}));
  EXPECT_EQ(po->n_LookupInsert(&o_Array, an, 4), 4u);
  EXPECT_EQ(an[3], 11u);
  EXPECT_EQ(po->n_GetNrEntries(), 3u);
}

// A list held for reading keeps its file open over look-ups, lets other
// readers in, and a write inside goes to the file and comes back to reading.
TEST_F(WordListTest, ReadingHoldKeepsTheFileAcrossLookups)
{
  auto po = Create();
  po->v_SetOffset(9);
  ASSERT_EQ(po->n_LookupInsert("fox"), 10u);
  const auto b_Open = [&] { return po->pcco_GetFile()->b_IsOpen(); };
  ASSERT_TRUE(po->b_StartReading());
  EXPECT_TRUE(b_Open());
  EXPECT_EQ(po->n_Lookup("fox"), 10u);
  EXPECT_EQ(po->eo_GetLockLevel(), CT_DatabaseFile::et_LockRead);
  auto po_Other = New();
  po_Other->v_Open(CT_DatabaseFile::et_LockRead);
  po_Other->v_SetOffset(9);
  EXPECT_EQ(po_Other->n_Lookup("fox"), 10u);
  // A run and an insert inside.
  EXPECT_TRUE(po->b_StartBulkProcessing(CT_DatabaseFile::et_LockRead));
  EXPECT_TRUE(po->b_EndBulkProcessing());
  EXPECT_EQ(po->n_LookupInsert("dog"), 11u);
  EXPECT_EQ(po->eo_GetLockLevel(), CT_DatabaseFile::et_LockRead);
  EXPECT_TRUE(b_Open());
  EXPECT_EQ(po_Other->n_Lookup("dog"), 11u);
  EXPECT_TRUE(po->b_EndReading());
  EXPECT_FALSE(b_Open());
  EXPECT_EQ(po->eo_GetLockLevel(), CT_DatabaseFile::et_LockNone);
  EXPECT_FALSE(sb_Pending());

  // A resident list holds its file already: the hold changes nothing.
  po.reset();
  po_Other.reset();
  auto po_Resident = New();
  po_Resident->v_Open(CT_DatabaseFile::et_LockExclusive);
  ASSERT_TRUE(po_Resident->b_IsResident());
  EXPECT_TRUE(po_Resident->b_StartReading());
  EXPECT_TRUE(po_Resident->b_EndReading());
  EXPECT_EQ(po_Resident->eo_GetLockLevel(), CT_DatabaseFile::et_LockExclusive);
  EXPECT_FALSE(sb_Pending());
}

// An open for writing that is not resident writes at its open only to take
// over a dead writer's mark: without one it reads beside a reader that
// holds the file (it used to wait for the reader to let go, and fail).
TEST_F(WordListTest, AWriterOpenBesideAReaderTakesNoWriteOpen)
{
  auto po = Create();
  po->v_SetOffset(9);
  ASSERT_EQ(po->n_LookupInsert("fox"), 10u);
  po->v_Close();
  auto po_Reader = New();
  po_Reader->v_Open(CT_DatabaseFile::et_LockRead);
  ASSERT_TRUE(po_Reader->b_StartReading());
  auto po_Writer = New();
  po_Writer->v_Open(CT_DatabaseFile::et_LockWrite);
  ASSERT_FALSE(sb_Pending());
  po_Writer->v_SetOffset(9);
  EXPECT_EQ(po_Writer->n_Lookup("fox"), 10u);
  EXPECT_TRUE(po_Reader->b_EndReading());
  EXPECT_EQ(po_Writer->n_LookupInsert("dog"), 11u);
  EXPECT_FALSE(sb_Pending());
}

TEST_F(WordListTest, LetterRangeOfMoreThan64IsRefused)
{
  struct st_Case
  {
    char c_Low, c_High;
    bool b_Made;
  };
  const st_Case ao_Cases[] = {
    {'A', static_cast<char>('A' + 63), true},   // 64 letters
    {'A', static_cast<char>('A' + 64), false},  // 65
    {'\x01', '\xFF', false},
    {'z', 'a', false},       // high below low
    {'\xE0', '\xFF', true},  // bytes taken as unsigned
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(std::string(1, o.c_Low) + ".." + o.c_High);
    std::filesystem::remove(o_Path("list.mwf"));
    auto po = New();
    po->v_Create(o.c_Low, o.c_High, nullptr, 0, 0, 4, 1, 1252);
    EXPECT_EQ(std::filesystem::exists(o_Path("list.mwf")), o.b_Made);
    EXPECT_EQ(sn_Code(), o.b_Made ? 0u : CT_WordListDB::sn_ErrorBadRange);
    EXPECT_EQ(po->b_IsInitialized(), o.b_Made);
    sv_Clear();
  }
}

// The export gives every 8-bit lexicon a heading, empty or not, and its
// entries as "word TAB number" with the letter put back; an import of it
// into a new list gives every word the number it had.
TEST_F(WordListTest, ExportAndImport)
{
  CT_CompList o_Seed(1, 4, 1, 1, 128, 1252);
  o_Seed.b_Add("seed", 1);
  auto po = Create(false, &o_Seed);
  // One word per lexicon, in the order the export lists them.
  std::vector<std::string> ao_Words = {"Fallback"};
  for (char c = 'a'; c <= 'z'; ++c)
    ao_Words.push_back(std::string(1, c) + "word");
  for (const std::string& o : ao_Words)
    po->n_Insert(o.c_str());
  EXPECT_EQ(po->n_Lookup("seed"), 1u);
  EXPECT_EQ(po->n_Insert("seed"), 1u);  // a seed word is not added again

  CT_WinFile o_Text(o_Path("export.txt").c_str());
  EXPECT_EQ(po->n_Export(&o_Text), 28u);
  std::string o_Expected =
    "%% Lexicon 1 (default lexicon)\r\nseed\t1\r\n%% Lexicon 2 (fallback lexicon)\r\nFallback\t2\r\n";
  for (char c = 'a'; c <= 'z'; ++c)
    o_Expected += "%% Lexicon " + std::to_string(c - 'a' + 3) + " (letter '" + c + "')\r\n" + c + "word\t" +
                  std::to_string(c - 'a' + 3) + "\r\n";
  EXPECT_EQ(so_ReadFile(o_Path("export.txt")), o_Expected);

  std::filesystem::remove(o_Path("list.mwf"));
  po = Create();
  EXPECT_EQ(po->n_Import(&o_Text), 28u);
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(po->n_Lookup("seed"), 1u);
  for (size_t n = 0; n < ao_Words.size(); ++n)
    EXPECT_EQ(po->n_Lookup(ao_Words[n].c_str()), n + 2) << ao_Words[n];
  EXPECT_EQ(po->n_Lookup("%%"), 0u);  // headings are not words

  // An empty list still heads every lexicon.
  std::filesystem::remove(o_Path("list.mwf"));
  po = Create();
  EXPECT_EQ(po->n_Export(&o_Text), 0u);
  const std::string o_Empty = so_ReadFile(o_Path("export.txt"));
  EXPECT_EQ(std::count(o_Empty.begin(), o_Empty.end(), '\n'), 28);
}

TEST_F(WordListTest, WideLists)
{
  auto po = New();
  po->v_Create('a', 'z', nullptr, 0, 1, 4, 1, 1252);
  EXPECT_EQ(po->n_Insert(u"\u0436\u0443\u043A"), 1u);  // outside a..z: fallback
  EXPECT_EQ(po->n_Insert("zebra"), 2u);
  EXPECT_EQ(po->n_Lookup(u"zebra"), 2u);
  CT_WinFile o_Text(o_Path("export.txt").c_str());
  EXPECT_EQ(po->n_Export(&o_Text), 2u);
  std::filesystem::remove(o_Path("list.mwf"));
  po = New();
  po->v_Create('a', 'z', nullptr, 0, 1, 4, 1, 1252);
  EXPECT_EQ(po->n_Import(&o_Text), 2u);
  EXPECT_EQ(po->n_Lookup(u"\u0436\u0443\u043A"), 1u);
  EXPECT_EQ(po->n_Lookup(u"zebra"), 2u);
}

// A word of more than 272 units enters the list as its first 256 units and
// the 16 hex digits of the FNV-1a (64 bits) of the rest, for insert and
// look-up alike; a word of up to 272 units enters whole. The entry is its
// own entry, so the text form reads back with the same numbers.
TEST_F(WordListTest, LongWordsEnterByTheirEntry)
{
  struct st_Case
  {
    std::string o_Word;
    std::string o_Stored;  // in the lexicon of 'a'..'c', without the letter
  };
  const std::string o_Kept(256, 'a');
  const st_Case ao_Cases[] = {
    {std::string(272, 'a'), std::string(271, 'a')},
    {o_Kept + std::string(17, 'b'), o_Kept.substr(1) + "339ad857f2b0d85f"},
    {o_Kept + std::string(17, 'c'), ""},  // same prefix, another digest
    {std::string(1000000, 'c'), ""},
  };
  auto po = Create();
  unsigned n_Expected = 0;
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.o_Word.size());
    EXPECT_EQ(po->n_LookupInsert(o.o_Word.c_str()), ++n_Expected);
    EXPECT_EQ(po->n_Lookup(o.o_Word.c_str()), n_Expected);
    const std::u16string o_Entry = CT_WordListDB::so_EntryOf(std::u16string(o.o_Word.begin(), o.o_Word.end()));
    EXPECT_EQ(o_Entry.size(), std::min<size_t>(o.o_Word.size(), CT_WordListDB::sn_EntryUnits));
    EXPECT_EQ(CT_WordListDB::so_EntryOf(o_Entry), o_Entry);
  }
  CT_CString ao_Words[] = {CT_CString(ao_Cases[3].o_Word.c_str()), CT_CString(ao_Cases[1].o_Word.c_str())};
  CT_Array<CT_CString*> o_Array;
  for (CT_CString& o : ao_Words)
    o_Array.v_Insert(&o);
  unsigned an[2] = {};
  ASSERT_EQ(po->n_LookupInsert(&o_Array, an, 2), 2u);
  EXPECT_EQ(std::vector<unsigned>(an, an + 2), (std::vector<unsigned>{4, 2}));
  EXPECT_EQ(po->n_GetNrEntries(), 4u);
  po.reset();
  const std::map<std::string, unsigned> ao_A = Lexicon(5);
  EXPECT_EQ(ao_A.at(ao_Cases[0].o_Stored), 1u);
  EXPECT_EQ(ao_A.at(ao_Cases[1].o_Stored), 2u);
  for (const auto& [o_Key, n] : Lexicon(5))
    EXPECT_LE(o_Key.size(), CT_WordListDB::sn_EntryUnits - 1) << n;
  EXPECT_EQ(Lexicon(7).begin()->first.size(), CT_WordListDB::sn_EntryUnits - 1);

  // The text form carries the entries (numbered anew in the order of its
  // lines); read back, each long word finds its own.
  po = New();
  po->v_Open(CT_DatabaseFile::et_LockWrite);
  CT_WinFile o_Text(o_Path("export.txt").c_str());
  EXPECT_EQ(po->n_Export(&o_Text), 4u);
  std::filesystem::remove(o_Path("list.mwf"));
  po = Create();
  EXPECT_EQ(po->n_Import(&o_Text), 4u);
  std::set<unsigned> an_Numbers;
  for (const st_Case& o : ao_Cases)
    an_Numbers.insert(po->n_Lookup(o.o_Word.c_str()));
  EXPECT_EQ(an_Numbers, (std::set<unsigned>{1, 2, 3, 4}));
  EXPECT_EQ(po->n_GetNrEntries(), 4u);

  // A wide list counts UTF-16 units.
  std::filesystem::remove(o_Path("list.mwf"));
  po = New();
  po->v_Create('a', 'z', nullptr, 0, 1, 4, 1, 1252);
  const std::u16string o_Wide(300, u'\u0436');
  const std::u16string o_Digest = u"655454be75acf805";  // of 44 units U+0436 past the kept 256
  EXPECT_EQ(CT_WordListDB::so_EntryOf(std::u16string(276, u'\u0436')), std::u16string(256, u'\u0436') + o_Digest);
  EXPECT_EQ(po->n_LookupInsert(o_Wide.c_str()), 1u);
  EXPECT_EQ(po->n_Lookup(o_Wide.c_str()), 1u);
  EXPECT_EQ(po->n_Lookup(CT_WordListDB::so_EntryOf(o_Wide).c_str()), 1u);
  EXPECT_FALSE(sb_Pending());
}

// A list written before long words were shortened holds them whole: the
// long word keeps its number (no second entry), words of ordinary length
// are stored byte for byte as then, and new long words get entries.
TEST_F(WordListTest, ListWithAWholeLongWordKeepsItsNumber)
{
  std::filesystem::copy_file(QUELIX_DATABASE_TEST_DATA "/whole-long-word.mwf", o_Path("list.mwf"));
  auto po = New();
  po->v_Open(CT_DatabaseFile::et_LockWrite);
  ASSERT_FALSE(sb_Pending());
  const std::map<std::string, unsigned> ao_Before = Entries(po.get());
  const unsigned n_Count = po->n_GetNrEntries();
  const auto it_Long = std::find_if(ao_Before.begin(), ao_Before.end(),
                                    [](const auto& o) { return o.first.size() > CT_WordListDB::sn_EntryUnits; });
  ASSERT_NE(it_Long, ao_Before.end());
  const std::string o_Long = it_Long->first;
  EXPECT_EQ(po->n_Lookup(o_Long.c_str()), it_Long->second);
  EXPECT_EQ(po->n_LookupInsert(o_Long.c_str()), it_Long->second);
  EXPECT_EQ(po->n_GetNrEntries(), n_Count);
  const std::string o_Longer = o_Long + "x";
  EXPECT_EQ(po->n_LookupInsert(o_Longer.c_str()), n_Count + 1);
  EXPECT_EQ(po->n_Lookup(o_Longer.c_str()), n_Count + 1);
  po.reset();

  // The same ordinary words entered anew in the same order give the same
  // lexicon bytes; only the long word's lexicon differs.
  const std::string o_Old = o_Path("old.mwf");
  std::filesystem::rename(o_Path("list.mwf"), o_Old);
  const CT_WordListDB::st_Header so = [&] {
    const CT_WinFile o_File(o_Old.c_str());
    CT_WordListDB o_List(&o_File);
    o_List.v_Open(CT_DatabaseFile::et_LockRead);
    return o_List.so_GetHeader();
  }();
  ASSERT_EQ(so.n_SeedCount, 0u);
  po = New();
  po->v_Create(static_cast<char>(so.n_Low), static_cast<char>(so.n_High), nullptr, 0, so.n_Wide, so.n_ListParameter,
               so.n_ListFlag, so.n_CodePage);
  std::map<unsigned, std::string> ao_InOrder;
  for (const auto& [o_Word, n] : ao_Before)
    ao_InOrder[n] = o_Word;
  ASSERT_TRUE(po->b_StartBulkProcessing(CT_DatabaseFile::et_LockWrite));
  for (const auto& [n, o_Word] : ao_InOrder)
    EXPECT_EQ(po->n_LookupInsert(o_Word.c_str()), n);
  ASSERT_TRUE(po->b_EndBulkProcessing());
  po.reset();
  const unsigned r_Long = CT_WordListDB::sn_FirstLetterLexicon + static_cast<unsigned char>(o_Long[0]) - so.n_Low;
  CT_RecordManager o_Records(o_Old.c_str());
  o_Records.v_Open(CT_RecordManager::et_ModeRead, 1);
  for (unsigned r = CT_WordListDB::sn_DefaultLexicon; r < CT_WordListDB::sn_FirstLetterLexicon + so.n_Letters; ++r)
  {
    CT_Buffer o;
    o_Records.v_GetResource(r, &o);
    const std::string o_Bytes(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
    if (r == r_Long)
      EXPECT_NE(Resource(r), o_Bytes);
    else
      EXPECT_EQ(Resource(r), o_Bytes) << "lexicon " << r;
  }
}

TEST_F(WordListTest, UserSegment)
{
  auto po = Create();
  CT_Buffer o;
  ASSERT_TRUE(po->b_GetUserSegment(&o));
  EXPECT_EQ(std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize()), "\xFF");
  const CT_Buffer o_New("\x03\x00\x00\x00", 4);
  ASSERT_TRUE(po->b_SetUserSegment(&o_New));
  po.reset();
  EXPECT_EQ(Resource(2), std::string("\x03\x00\x00\x00", 4));
}

// A file that is not a sound word list is refused with 31005 (or the record
// manager's own error), at open or at the operation that meets the damage.
TEST_F(WordListTest, DamageOfTheHeaderIsRefusedOtherDamageCostsItsWords)
{
  auto so_Damage = [&](const std::function<void(CT_RecordManager*)>& f) {
    auto po = Create();
    po->n_Insert("apple");
    po.reset();
    CT_RecordManager o_Records(o_Path("list.mwf").c_str());
    o_Records.v_Open(CT_RecordManager::et_ModeWrite, 1);
    f(&o_Records);
    o_Records.v_Close();
  };
  auto so_Put = [](CT_RecordManager* pco, unsigned r, const std::string& o) {
    const CT_Buffer o_Bytes(o.data(), static_cast<unsigned>(o.size()));
    pco->v_AddResource(r, &o_Bytes);
  };
  // The lexicon of 'a' with "apple" (1) and "a" + qccz_Tail (2), a number
  // the header never gave.
  auto so_PutSecondA = [](CT_RecordManager* pco, const char* qccz_Tail) {
    CT_CompList o(1, 4, 1, 1, 1024, 1252);
    o.b_Add("pple", 1);
    o.b_Add(qccz_Tail, 2);
    CT_Buffer o_Image;
    o.v_GetImage(&o_Image);
    pco->v_AddResource(5, &o_Image);
  };
  const std::string o_Header = [&] {
    auto po = Create();
    po.reset();
    return Resource(1);
  }();
  // Refused: the open fails. Worn: the open reads what there is and the
  // list adds nothing. Lost: the lexicon of 'a' reads as empty at its
  // first use, and the list is worn from then on. Taken over: the writer's
  // open takes the mark of a writer that died in a flush, and the list
  // goes on.
  enum et_Outcome
  {
    et_Refused,
    et_Worn,
    et_Lost,
    et_TakenOver
  };
  struct st_Case
  {
    const char* qccz_Name;
    std::function<void(CT_RecordManager*)> f_Damage;
    et_Outcome eo_Outcome;
  };
  const st_Case ao_Cases[] = {
    {"short header", [&](CT_RecordManager* p) { so_Put(p, 1, o_Header.substr(0, 299)); }, et_Refused},
    {"magic",
     [&](CT_RecordManager* p) {
       std::string o = o_Header;
       o[0] = 'X';
       so_Put(p, 1, o);
     },
     et_Refused},
    {"65 letters",
     [&](CT_RecordManager* p) {
       std::string o = o_Header;
       o[276] = 65;
       so_Put(p, 1, o);
     },
     et_Refused},
    {"range",
     [&](CT_RecordManager* p) {
       std::string o = o_Header;
       o[299] = 'y';
       so_Put(p, 1, o);
     },
     et_Refused},
    {"missing lexicon", [&](CT_RecordManager* p) { p->v_DeleteResource(17); }, et_Worn},
    {"left-over mark", [&](CT_RecordManager* p) { so_Put(p, 0, "12345678"); }, et_TakenOver},
    // A writer that did not hold the file died after its mark and one
    // lexicon: the word keeps the number the count never reached.
    {"left-over mark and a lexicon ahead of the count",
     [&](CT_RecordManager* p) {
       so_Put(p, 0, "12345678");
       so_PutSecondA(p, "rt");
     },
     et_TakenOver},
    // As many resources as a sound list has, but one of them the mark.
    {"a mark in place of a lexicon",
     [&](CT_RecordManager* p) {
       p->v_DeleteResource(7);
       so_Put(p, 0, "");
     },
     et_Worn},
    {"number past the count", [&](CT_RecordManager* p) { so_PutSecondA(p, "nt"); }, et_Lost},
    {"lexicon image", [&](CT_RecordManager* p) { so_Put(p, 5, "QXCL"); }, et_Lost},
    {"wide lexicon",
     [&](CT_RecordManager* p) {
       CT_CompList o(2, 4, 1, 1, 1024, 1252);
       CT_Buffer o_Image;
       o.v_GetImage(&o_Image);
       p->v_AddResource(5, &o_Image);
     },
     et_Lost},
  };
  // A resident list reads a lexicon at its first use too: its damage shows
  // there, as for a list opened for one operation.
  for (const auto eo_Lock : {CT_DatabaseFile::et_LockWrite, CT_DatabaseFile::et_LockExclusive})
  {
    for (const st_Case& o : ao_Cases)
    {
      SCOPED_TRACE(o.qccz_Name);
      SCOPED_TRACE(eo_Lock);
      so_Damage(o.f_Damage);
      ASSERT_FALSE(sb_Pending());
      auto po = New();
      po->v_Open(eo_Lock);
      if (o.eo_Outcome == et_Refused)
      {
        EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
        EXPECT_FALSE(po->b_IsInitialized());
        sv_Clear();
        continue;
      }
      ASSERT_FALSE(sb_Pending());
      if (o.eo_Outcome == et_TakenOver)
      {
        EXPECT_FALSE(po->b_IsWorn());
        EXPECT_EQ(po->n_Lookup("apple"), 1u);
        const unsigned n_Art = po->n_Lookup("art");
        EXPECT_EQ(po->n_Insert("ant"), n_Art == 0 ? 2u : 3u);
        EXPECT_FALSE(sb_Pending());
        po.reset();
        EXPECT_EQ(Resource(0), "");  // the mark is gone
        sv_Clear();
        continue;
      }
      EXPECT_EQ(po->b_IsWorn(), o.eo_Outcome == et_Worn);
      EXPECT_EQ(po->n_Lookup("zebra"), 0u);  // another lexicon still serves
      EXPECT_EQ(po->n_Lookup("apple"), o.eo_Outcome == et_Worn ? 1u : 0u);
      EXPECT_FALSE(sb_Pending());
      EXPECT_TRUE(po->b_IsWorn());
      EXPECT_EQ(po->n_Insert("ant"), 0u);  // nothing is given on top of the damage
      EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
      sv_Clear();
    }
  }
}

// A lexicon's numbers are bounded by the count the file shows, not by the
// count this session has reached: a lexicon first read after the session
// handed out new numbers, holding one of them, is damage and not a second
// word with that number. A resident list and a bulk run both keep their new
// numbers unwritten while they read lexicons at their first use.
TEST_F(WordListTest, NumberPastTheFileCountStaysDamageAfterNewNumbers)
{
  for (const bool b_Resident : {true, false})
  {
    SCOPED_TRACE(b_Resident);
    Create()->n_Insert("apple");
    {
      // The lexicon of 'a' says "ant" is 2, a number the header never gave.
      CT_RecordManager o_Records(o_Path("list.mwf").c_str());
      o_Records.v_Open(CT_RecordManager::et_ModeWrite, 1);
      CT_CompList o(1, 4, 1, 1, 1024, 1252);
      o.b_Add("pple", 1);
      o.b_Add("nt", 2);
      CT_Buffer o_Image;
      o.v_GetImage(&o_Image);
      o_Records.v_AddResource(5, &o_Image);
    }
    ASSERT_FALSE(sb_Pending());
    auto po = New();
    po->v_Open(b_Resident ? CT_DatabaseFile::et_LockExclusive : CT_DatabaseFile::et_LockWrite);
    ASSERT_TRUE(b_Resident || po->b_StartBulkProcessing(CT_DatabaseFile::et_LockWrite));
    ASSERT_FALSE(sb_Pending());
    EXPECT_EQ(po->n_Insert("zebra"), 2u);
    EXPECT_EQ(po->n_Lookup("ant"), 0u);
    EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
    sv_Clear();
  }
}

// A damaged entry of the file costs the words of that entry: the older
// version of the lexicon serves, the list reads at every level and adds
// nothing until it is made anew.
TEST_F(WordListTest, DamagedEntryCostsOnlyItsWords)
{
  for (const bool b_Resident : {false, true})
  {
    SCOPED_TRACE(b_Resident);
    {
      auto po = Create();
      EXPECT_EQ(po->n_Insert("apple"), 1u);
      EXPECT_EQ(po->n_Insert("zebra"), 2u);
      EXPECT_EQ(po->n_Insert("ant"), 3u);
    }
    // The newest entry of the lexicon of 'a' (resource 5): one byte of its
    // payload flipped.
    std::string o_File = so_ReadFile(o_Path("list.mwf"));
    size_t n_Last = 0;
    for (size_t n_At = 72; n_At + 16 <= o_File.size();)
    {
      const uint32_t n_Key = uint32_t(uint8_t(o_File[n_At + 4])) | uint32_t(uint8_t(o_File[n_At + 5])) << 8;
      const uint32_t n_Length = uint32_t(uint8_t(o_File[n_At + 8])) | uint32_t(uint8_t(o_File[n_At + 9])) << 8;
      if (o_File[n_At + 2] == 3 && n_Key == 5)
        n_Last = n_At;
      n_At += (16 + n_Length + 7) / 8 * 8;
    }
    ASSERT_NE(n_Last, 0u);
    o_File[n_Last + 20] ^= 0x10;
    sv_WriteFile(o_Path("list.mwf"), o_File);

    auto po = New();
    po->v_Open(b_Resident ? CT_DatabaseFile::et_LockExclusive : CT_DatabaseFile::et_LockRead);
    ASSERT_FALSE(sb_Pending());
    EXPECT_TRUE(po->b_IsWorn());
    EXPECT_EQ(po->n_Lookup("apple"), 1u);  // in the older version
    EXPECT_EQ(po->n_Lookup("zebra"), 2u);
    EXPECT_EQ(po->n_Lookup("ant"), 0u);  // only in the damaged one
    EXPECT_FALSE(sb_Pending());
    EXPECT_EQ(po->n_LookupInsert("ant"), 0u);
    EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
    sv_Clear();
    po.reset();
    std::filesystem::remove(o_Path("list.mwf"));
  }
}

// A resident list reads its lexicons at open, on trial: a lexicon whose
// read fails there costs the open nothing (no error, no wear) and is read
// at its first use; the others are served without a read.
TEST_F(WordListTest, ResidentOpenReadsTheLexiconsOnTrial)
{
  struct st_Reads
  {
    std::vector<unsigned> an_Resources;
    static bool sb_Spy(void* pv, bool b_Write, unsigned n_Resource)
    {
      if (!b_Write)
        static_cast<st_Reads*>(pv)->an_Resources.push_back(n_Resource);
      return true;
    }
  };
  auto po = Create();
  EXPECT_EQ(po->n_Insert("apple"), 1u);
  EXPECT_EQ(po->n_Insert("zebra"), 2u);
  po->v_Close();
  st_Injector so_Injector{false, 5, 0};  // the first read of 'a' fails
  po->v_SetResourceSpyForTesting(&st_Injector::sb_Spy, &so_Injector);
  po->v_Open(CT_DatabaseFile::et_LockExclusive);
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(so_Injector.n_Failed, 1u);
  EXPECT_FALSE(po->b_IsWorn());
  st_Reads so_Reads;
  po->v_SetResourceSpyForTesting(&st_Reads::sb_Spy, &so_Reads);
  EXPECT_EQ(po->n_Lookup("zebra"), 2u);
  EXPECT_EQ(po->n_Lookup("yak"), 0u);
  EXPECT_EQ(so_Reads.an_Resources, std::vector<unsigned>{});
  EXPECT_EQ(po->n_Lookup("apple"), 1u);
  EXPECT_EQ(so_Reads.an_Resources, std::vector<unsigned>{5});
  EXPECT_FALSE(sb_Pending());
  EXPECT_FALSE(po->b_IsWorn());
  EXPECT_EQ(po->n_Insert("ant"), 3u);
}

// A failed read or write leaves its error pending and changes nothing that
// a later operation would trip over: the next operation works, and no
// number is ever given twice.
TEST_F(WordListTest, InjectedFailures)
{
  struct st_Case
  {
    const char* qccz_Name;
    bool b_Resident;
    bool b_Write;
    unsigned n_Resource;
    unsigned n_Countdown;
  };
  const st_Case ao_Cases[] = {
    {"lexicon read", false, false, 5, 0},
    {"header read", false, false, 1, 0},
    {"default lexicon read", false, false, 3, 0},
    {"mark write", false, true, CT_WordListDB::sn_PendingMark, 0},
    {"lexicon write", false, true, 5, 0},
    {"header write", false, true, 1, 0},
    {"resident mark write", true, true, CT_WordListDB::sn_PendingMark, 0},
    {"resident lexicon write", true, true, 5, 0},
    {"resident header write", true, true, 1, 0},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Name);
    auto po = Create();
    EXPECT_EQ(po->n_Insert("apple"), 1u);
    // Opened anew, so that the lexicons are read when first needed (a
    // resident list reads them all at open).
    po->v_Close();
    po->v_Open(o.b_Resident ? CT_DatabaseFile::et_LockExclusive : CT_DatabaseFile::et_LockWrite);
    ASSERT_FALSE(sb_Pending());
    st_Injector so_Injector{o.b_Write, o.n_Resource, o.n_Countdown};
    po->v_SetResourceSpyForTesting(&st_Injector::sb_Spy, &so_Injector);
    // Non-resident: the insert's own flush meets the failure. Resident: the
    // insert itself puts the mark, the flush writes the rest.
    unsigned n = po->n_LookupInsert("axe");
    if (o.b_Resident && o.n_Resource != CT_WordListDB::sn_PendingMark)
    {
      EXPECT_EQ(n, 2u);
      EXPECT_FALSE(po->b_Flush());
    }
    else
      EXPECT_EQ(n, 0u);
    EXPECT_EQ(so_Injector.n_Failed, 1u);
    EXPECT_EQ(sn_Code(), o.b_Write ? 29u : 30u);
    sv_Clear();
    // The next operations work.
    n = po->n_LookupInsert("axe");
    EXPECT_TRUE(n == 2u) << n;
    EXPECT_EQ(po->n_LookupInsert("apple"), 1u);
    EXPECT_EQ(po->n_LookupInsert("bee"), 3u);
    EXPECT_TRUE(po->b_Flush());
    EXPECT_FALSE(sb_Pending());
    po->v_Close();
    po->v_Open(CT_DatabaseFile::et_LockRead);
    EXPECT_EQ(Entries(po.get()), (std::map<std::string, unsigned>{{"apple", 1}, {"axe", 2}, {"bee", 3}}));
    po.reset();
    std::filesystem::remove(o_Path("list.mwf"));
  }
}

// A writer whose flush failed keeps its mark and lets go of the file; a
// writer's open elsewhere takes that mark over as a dead writer's. Whether
// the failed flush wrote the lexicon (the header write failed) or nothing
// (the lexicon write failed), no number is then given twice: the failed
// writer finds its mark gone at its next operation and drops what it had
// not written.
TEST_F(WordListTest, AMarkTakenOverFromAWriterThatLetGoGivesNoNumberTwice)
{
  for (const unsigned n_Failing : {5u, 1u})
  {
    SCOPED_TRACE(n_Failing);
    auto po_Writer = Create();
    po_Writer->n_Insert("apple");
    st_Injector so_Injector{true, n_Failing, 0};
    po_Writer->v_SetResourceSpyForTesting(&st_Injector::sb_Spy, &so_Injector);
    EXPECT_EQ(po_Writer->n_Insert("axe"), 0u);
    EXPECT_EQ(so_Injector.n_Failed, 1u);
    sv_Clear();
    po_Writer->v_SetResourceSpyForTesting(nullptr, nullptr);

    auto po_Other = New();
    po_Other->v_Open(CT_DatabaseFile::et_LockWrite);
    ASSERT_FALSE(sb_Pending());
    EXPECT_FALSE(po_Other->b_IsWorn());
    EXPECT_NE(po_Other->n_Insert("bee"), 0u);
    EXPECT_NE(po_Writer->n_Insert("cow"), 0u);
    EXPECT_FALSE(sb_Pending());
    po_Writer.reset();
    po_Other.reset();

    auto po = New();
    po->v_Open(CT_DatabaseFile::et_LockRead);
    const std::map<std::string, unsigned> ao_Entries = Entries(po.get());
    EXPECT_EQ(ao_Entries.at("apple"), 1u);
    EXPECT_TRUE(ao_Entries.count("bee") == 1 && ao_Entries.count("cow") == 1);
    std::set<unsigned> an_Numbers;
    for (const auto& [o_Word, n_Number] : ao_Entries)
      EXPECT_TRUE(an_Numbers.insert(n_Number).second) << o_Word << " has a number given twice: " << n_Number;
    po.reset();
    std::filesystem::remove(o_Path("list.mwf"));
  }
}

// While a flush that stopped half-way waits for its writer, everyone else
// reads the list as the file holds it and adds nothing; the writer's next
// operation finishes it, and the others then add again.
TEST_F(WordListTest, HalfWrittenFlushIsReadOnlyUntilFinished)
{
  auto po_Writer = Create();
  po_Writer->n_Insert("apple");
  st_Injector so_Injector{true, 1, 0};
  po_Writer->v_SetResourceSpyForTesting(&st_Injector::sb_Spy, &so_Injector);
  EXPECT_EQ(po_Writer->n_Insert("axe"), 0u);  // lexicon written, header not
  sv_Clear();

  auto po_Other = New();
  po_Other->v_Open(CT_DatabaseFile::et_LockRead);
  ASSERT_FALSE(sb_Pending());
  EXPECT_TRUE(po_Other->b_IsWorn());
  EXPECT_EQ(po_Other->n_Lookup("apple"), 1u);
  EXPECT_EQ(po_Other->n_Insert("bee"), 0u);
  EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
  sv_Clear();

  EXPECT_EQ(po_Writer->n_Lookup("axe"), 2u);
  EXPECT_TRUE(po_Writer->b_Flush());
  EXPECT_EQ(po_Other->n_Lookup("axe"), 2u);
  EXPECT_FALSE(po_Other->b_IsWorn());
  EXPECT_EQ(po_Other->n_Insert("bee"), 3u);
  EXPECT_FALSE(sb_Pending());

  // A writer that goes away without finishing leaves the list read-only.
  so_Injector = {true, 1, 0};
  EXPECT_EQ(po_Writer->n_Insert("cow"), 0u);
  sv_Clear();
  po_Writer->v_SetResourceSpyForTesting(nullptr, nullptr);
  po_Writer->v_Set();
  po_Other->v_Open(CT_DatabaseFile::et_LockRead);
  EXPECT_FALSE(sb_Pending());
  EXPECT_TRUE(po_Other->b_IsWorn());
  EXPECT_EQ(po_Other->n_Lookup("bee"), 3u);
  EXPECT_EQ(po_Other->n_Insert("dog"), 0u);
  EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
}
