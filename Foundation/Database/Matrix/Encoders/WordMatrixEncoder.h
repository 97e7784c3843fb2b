// The word encoders: the features of a sentence in a language written with
// spaces are the numbers of its words in the TM's word list (WordListDB.h).
//
// CT_WordMatrixEncoder turns the tokens of a sentence into strings
// (pco_MakeStringArray): a word its stem, a frequent word (a stop word)
// nothing unless stop words make up half of a short sentence, most other
// tokens their class ("xtknum") when the class is frequent enough in the
// sentence, abbreviations and alphanumeric tokens their text. Each string
// is a word of the word list; word number w is the feature w + 9, so word
// features start at 10. In a find (new features not allowed) unknown words
// get the features 0, 1, ... 9, one each, so that they still count against
// every candidate; an add puts them into the word list.
//
// CT_WordNGramMatrixEncoder, the encoder the factory makes for these
// languages, encodes alphanumeric and unclassified tokens as character
// bigrams (NGramMatrixEncoder.h, features below F, the character set's
// feature count) and moves every word feature up by F. Its key takes one
// lock on the word list for the whole sentence.
//
// Word numbers grow with the vocabulary, so these features can pass the
// matrix's columns; the sentence matrix folds them and counts the folding
// in the recycle count, which the encoder keeps in the word list's user
// segment as one u32.
//
// Stored features: the strings depend on the language's tools (stems,
// frequent words, token classes from data/lingua), so a change there
// changes the features of stored rows.
//
// A key's plan (CT_KeyPlan) holds each string's text and whether it is a
// word to stem; preparing it stems (the costly part) and makes the strings.
// The plan of an add's key (vpo_PlanKey) keeps the strings only up to the
// sn_Prepared-th that can give a feature: an add's key takes at most
// sn_KeyFeatures, one per non-empty word string, so a long segment's plan
// is small whatever its length. Such a plan answers (vb_Answers) keys of
// an add of at most as many features as its prepared non-empty word
// strings; any other key of it fails with 87.
// The memo of the preparing threads (CT_WordStemMemo) remembers the first
// sn_MemoWords words they stemmed (about 5 MB): a TM's words come again and
// again, most of them early, and the tools' own cache is small. A word
// longer than sn_MemoLength units is not kept (a huge token would be held
// twice, as word and stem, for the memo's life).
//
// Ownership: the encoder owns its word list and borrows the tools (they
// must outlive it, and the plans made of them). One thread per encoder. Errors: the sticky error; a key
// that meets an error gives 0 features with the error pending (31001 / 31002
// when the word list cannot be locked or released).
#pragma once

#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"
#include "Foundation/Database/Matrix/Encoders/NGramMatrixEncoder.h"
#include "Foundation/Database/Matrix/Encoders/WordListDB.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CT_CompList;
class CT_WinFile;

// Stems made, by word; any thread.
class QLX_DATABASE_API CT_WordStemMemo final : public CT_KeyMemo
{
public:
  static constexpr size_t sn_MemoWords = 1 << 15;
  static constexpr size_t sn_MemoLength = 256;
  // The word's stem into *po_Stem; false when it is not kept.
  bool b_Find(const std::u16string& o_Word, std::u16string* po_Stem) const;
  // Keeps the stem unless the memo is full or the word too long.
  void v_Keep(const std::u16string& o_Word, std::u16string_view o_Stem);

private:
  mutable std::shared_mutex m_o_Lock;
  std::unordered_map<std::u16string, std::u16string> m_o_Stems;
};

// The strings of a sentence before stemming (see pco_MakeStringArray).
class QLX_DATABASE_API CT_WordKeyPlan final : public CT_KeyPlan
{
public:
  // A string's text is n_Length units of o_Texts from n_Start: one buffer
  // for all, not a block each.
  struct st_String
  {
    uint32_t n_Start;
    uint32_t n_Length;
    bool b_Stem;  // a word whose stem is the string
  };
  CT_WordKeyPlan(const CT_LinguisticTools* pcco_Tools, unsigned n_CodePage)
    : m_pcco_Tools(pcco_Tools), m_n_CodePage(n_CodePage)
  {
  }
  ~CT_WordKeyPlan() override;
  // A key takes at most 512 features, one per word string in an add: the
  // strings past the first sn_Prepared are rarely asked for, and a long
  // sentence's plan keeps them as texts (its tail) rather than as strings.
  static constexpr size_t sn_Prepared = 1024;
  // The most features of an add's key (the sentence matrix's).
  static constexpr unsigned sn_KeyFeatures = 512;
  // Stems (through the memo, a CT_WordStemMemo, when given) and makes the
  // first sn_Prepared strings (once); a cut plan's every string.
  void vv_Prepare(CT_KeyMemo* pco_Memo = nullptr) override { v_Prepare(pco_Memo, b_Cut ? SIZE_MAX : sn_Prepared); }
  // A whole plan answers every key; a cut one an add's key of at most as
  // many features as it made strings sure to give one.
  bool vb_Answers(unsigned n_MaxFeatures, bool b_NewFeatures) const override
  {
    return !b_Cut || (b_NewFeatures && ao_Strings.empty() && m_n_Sure >= n_MaxFeatures);
  }
  // Makes the strings up to n_Count in all (SIZE_MAX: every one). The
  // texts of the strings made are dropped; those of the tail are kept at
  // their exact size.
  void v_Prepare(CT_KeyMemo* pco_Memo, size_t n_Count);
  // The strings made (after v_Prepare), handed to the caller
  // (CT_WordMatrixEncoder::sv_DeleteStringArray); the plan keeps none.
  CT_Array<CT_CString*>* pco_GiveStrings();
  const CT_Array<CT_CString*>* pcco_GetStrings() const { return m_pco_Strings; }
  // Whether strings are left to make after the prepared ones.
  bool b_HasTail() const { return !ao_Strings.empty(); }
  // Makes the tail's strings one by one, as v_Prepare would, and hands each
  // to f(const CT_CString&) while it answers true; the plan is unchanged.
  template <class F>
  void v_ForEachTail(F&& f) const
  {
    CT_UString o_Stem;
    for (const st_String& ro : ao_Strings)
      if (!f(o_MakeString(o_TextOf(ro), ro.b_Stem, nullptr, &o_Stem)))
        return;
  }

  // Appends a string.
  void v_Add(std::u16string_view o_Text, bool b_Stem)
  {
    ao_Strings.push_back({static_cast<uint32_t>(o_Texts.size()), static_cast<uint32_t>(o_Text.size()), b_Stem});
    o_Texts.append(o_Text);
  }
  std::u16string_view o_TextOf(const st_String& ro) const
  {
    return std::u16string_view(o_Texts).substr(ro.n_Start, ro.n_Length);
  }
  // The strings not made yet and their texts.
  std::vector<st_String> ao_Strings;
  std::u16string o_Texts;
  // The count, then the 1-based indexes of the strings to encode as
  // character n-grams (at most CT_WordMatrixEncoder::sn_MaxPositions).
  std::vector<unsigned> an_Positions{0};
  // The sentence's strings after the kept ones were left out.
  bool b_Cut = false;

private:
  const CT_LinguisticTools* m_pcco_Tools;
  unsigned m_n_CodePage;
  CT_Array<CT_CString*>* m_pco_Strings = nullptr;
  // The strings made that give a feature in any add: not empty, not
  // encoded as n-grams.
  size_t m_n_Sure = 0;

  // One string: the text, or the stem of a word (through the memo when
  // given; o_Stem is scratch), in the tools' code page.
  CT_CString o_MakeString(std::u16string_view o_Text, bool b_Stem, CT_WordStemMemo* pco_Memo,
                          CT_UString* po_Stem) const;
};

class QLX_DATABASE_API CT_WordMatrixEncoder : public virtual CT_MatrixEncoder
{
  QLX_TYPE(CT_WordMatrixEncoder)
public:
  // Word number w is feature w + sn_WordOffset.
  static constexpr unsigned sn_WordOffset = 9;
  // Features 0 .. sn_UnknownWords - 1 stand for unknown words of a find.
  static constexpr unsigned sn_UnknownWords = 10;
  // The position list: entry 0 the count, then up to 511 string indexes.
  static constexpr unsigned sn_MaxPositions = 511;
  // Shares (in percent of the sentence's non-stop words) from which a
  // class string is added, and from which stop words are kept.
  static constexpr unsigned sn_ClassShare = 20;
  static constexpr unsigned sn_StopShare = 50;
  static constexpr unsigned sn_ShortSentence = 10;

  CT_WordMatrixEncoder();
  ~CT_WordMatrixEncoder() override;
  CT_WordMatrixEncoder(const CT_WordMatrixEncoder&) = delete;
  CT_WordMatrixEncoder& operator=(const CT_WordMatrixEncoder&) = delete;

  // A word list over the data file's name with the extension "mwf", number
  // offset 9 (a list held before is closed first).
  void v_SetFile(const CT_WinFile* pcco_DataFile);
  // Creates the word list (WordListDB.h; resident when i_Lock is nonzero);
  // the recycle count starts at 0.
  void v_Create(int i_Lock, char c_Low, char c_High, const CT_CompList* pcco_Seed, int i_Wide, unsigned n_ListParameter,
                int i_ListFlag, unsigned n_CodePage);
  // Opens the word list; a user segment of 4 bytes or more gives the
  // recycle count.
  void vv_Open(CT_DatabaseFile::et_Lock eo_Lock) override;
  void vv_Close() override;
  void vv_Flush() override;
  void vv_SecureNumbers() override;
  bool vb_HoldNumbers(bool b_Hold) override;
  bool vb_HoldForReading(bool b_Hold) override;
  void vv_DeleteFiles() override;
  // The word list file takes the new name with its own extension (an open
  // list is written, closed and opened again there).
  void vv_RenameFiles(const CT_String* pcco_NewName) override;
  void vv_SetLingTool(const CT_LinguisticTools* pcco_Tools) override { m_pcco_Tools = pcco_Tools; }
  CT_WordListDB* pcco_GetWordListDB() const { return m_po_List.get(); }

  unsigned vn_GetRecycled() override { return m_n_Recycled; }
  // Stores n (only when it is larger than the count) in the user segment.
  void vv_SetRecycled(unsigned n_Recycled) override;
  // 10 + the words of the list (10 without a valid list).
  unsigned vn_GetUsedFeatures() override;

  // The strings of a sentence (see the .cpp), 8-bit in the tools' code page,
  // owned by the caller (sv_DeleteStringArray). i_All: every token gives
  // exactly one string. pn_Positions (null: none): receives the count and
  // the 1-based indexes of the strings to encode as character n-grams.
  CT_Array<CT_CString*>* pco_MakeStringArray(const CT_TokenArray* pcco_Tokens, int i_All, int i_Unused,
                                             unsigned* pn_Positions) const;
  static void sv_DeleteStringArray(CT_Array<CT_CString*>* pco_Strings);
  // The plan of those strings (i_All 0), with n-gram positions when
  // b_Positions; pco_MakeStringArray is the plan prepared. b_Cut: the
  // plan of an add's key, which keeps the strings up to the sn_Prepared-th
  // non-empty one that is not an n-gram position.
  std::unique_ptr<CT_WordKeyPlan> po_PlanStrings(const CT_TokenArray* pcco_Tokens, int i_All, bool b_Positions,
                                                 bool b_Cut = false) const;
  std::unique_ptr<CT_KeyPlan> vpo_PlanKey(const CT_TokenArray* pcco_Tokens) const override;
  std::unique_ptr<CT_KeyMemo> vpo_MakeKeyMemo() const override;
  unsigned vn_ComputePlannedKey(const CT_KeyPlan* pcco_Plan, unsigned* pn_Features, unsigned n_MaxFeatures,
                                unsigned n_Limit, int i_SortUnique, bool b_NewFeatures) override;

  using CT_MatrixEncoder::vn_ComputeKey;
  unsigned vn_ComputeKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features, unsigned n_MaxFeatures,
                         unsigned n_Limit, int i_SortUnique, bool b_NewFeatures) override;
  // The word key of strings: their numbers (added to the list when new
  // features are allowed; else known ones, then 0..9 for unknown ones).
  unsigned n_ComputeKey(const CT_Array<CT_CString*>* pcco_Strings, unsigned* pn_Features, unsigned n_MaxFeatures,
                        unsigned n_Limit, int i_SortUnique, bool b_NewFeatures);
  unsigned vn_MakeMatchTable(CT_Array<unsigned>* pco_Table, unsigned n_Minimum, const CT_TokenArray* pcco_Source,
                             const CT_TokenArray* pcco_Target) override;

protected:
  // The strings of the tokens (as po_PlanStrings makes them) handed one by
  // one to f(text, b_Position, b_Stem) while it answers true: b_Position
  // for a string that is an n-gram position when positions are asked for,
  // b_Stem for a word whose stem is the string. The text is valid for the
  // call only.
  template <class F>
  void v_ForEachString(const CT_TokenArray* pcco_Tokens, int i_All, bool b_Positions, F&& f) const;
  const CT_LinguisticTools* pcco_GetTools() const { return m_pcco_Tools; }
  // One string, one feature: its word number (added when new features are
  // allowed); returns 1 when there is one.
  unsigned vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures, unsigned n_Limit,
                     bool b_NewFeatures) override;

private:
  std::unique_ptr<CT_WordListDB> m_po_List;
  unsigned m_n_Recycled = 0;
  const CT_LinguisticTools* m_pcco_Tools = nullptr;
};

class QLX_DATABASE_API CT_WordNGramMatrixEncoder : public CT_WordMatrixEncoder, public CT_NGramMatrixEncoder
{
  QLX_TYPE(CT_WordNGramMatrixEncoder)
public:
  // The word part and a character n-gram part (n, the two switches); the
  // factory uses (2, 0, 0).
  explicit CT_WordNGramMatrixEncoder(unsigned n_Size = 2, int i_LeadingBoundary = 0, int i_StepOne = 0);
  ~CT_WordNGramMatrixEncoder() override;

  using CT_WordMatrixEncoder::vn_ComputeKey;
  // Strings with their n-gram positions; one bulk lock on the word list
  // (write when new features are allowed, else read); unknown words of a
  // find get 0..9 as in the word key.
  unsigned vn_ComputeKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features, unsigned n_MaxFeatures,
                         unsigned n_Limit, int i_SortUnique, bool b_NewFeatures) override;
  std::unique_ptr<CT_KeyPlan> vpo_PlanKey(const CT_TokenArray* pcco_Tokens) const override;
  unsigned vn_ComputePlannedKey(const CT_KeyPlan* pcco_Plan, unsigned* pn_Features, unsigned n_MaxFeatures,
                                unsigned n_Limit, int i_SortUnique, bool b_NewFeatures) override;
  // F + 10 + the words of the list (F: the character set's feature count).
  unsigned vn_GetUsedFeatures() override;

protected:
  // An n-gram string: its character n-grams; a word: its word feature + F.
  unsigned vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures, unsigned n_Limit,
                     bool b_NewFeatures) override;

private:
  // A key under way: its features so far, the strings taken, the unknown
  // words met.
  struct st_Encoding
  {
    st_Encoding(unsigned* pn, unsigned n_Max, unsigned n_Lim, bool b)
      : pn_Features(pn), n_MaxFeatures(n_Max), n_Limit(n_Lim), b_New(b)
    {
    }
    unsigned* pn_Features;
    unsigned n_MaxFeatures;
    unsigned n_Limit;
    bool b_New;
    unsigned n = 0;
    unsigned n_Strings = 0;
    unsigned n_Unknown = 0;
    bool b_LockFailed = false;
  };
  // Encodes the next string (the first takes the word list's bulk lock);
  // false when the key takes no more (full, the limit of strings reached,
  // an error pending).
  bool b_Encode(st_Encoding* pso, const CT_CString& ro_String, bool b_NGram);
  // Releases the lock and answers the key's length (sorted and unique
  // with i_SortUnique); 0 on an error.
  unsigned n_EndEncoding(st_Encoding* pso, int i_SortUnique);
  // The key of a prepared plan's strings, its tail's made as they are
  // taken, and their n-gram positions (above).
  unsigned n_EncodeStrings(const CT_WordKeyPlan& ro_Plan, unsigned* pn_Features, unsigned n_MaxFeatures,
                           unsigned n_Limit, int i_SortUnique, bool b_NewFeatures);

  int m_i_NGramString = 0;  // the string being encoded is an n-gram string
};
