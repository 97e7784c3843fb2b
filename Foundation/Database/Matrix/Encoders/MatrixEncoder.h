// CT_MatrixEncoder: turns a sentence into the features under which the fuzzy
// index stores and finds it: unsigned 32-bit numbers, each a column of the
// matrix, sorted ascending and free of repeats when the caller asks for it.
//
// This is the base of the encoder family and its common interface:
//   - the key of a sentence (vn_ComputeKey) from its surface text or its
//     token array; each encoder supplies vn_Encode, its raw feature list
//     (unsorted, possibly with repeats, at most maxFeatures long);
//   - the size of the encoder's feature space (vn_GetUsedFeatures): every
//     feature it makes lies below it;
//   - the default match table, which marks the tokens of a target sentence
//     that match a source sentence (vn_MakeMatchTable);
//   - the factory that picks the encoder of a language
//     (spco_CreateCompatibleEncoder).
// The base itself encodes nothing: vn_Encode gives 0 features. Slots for an
// encoder's own files, its linguistic tools and its recycle count do
// nothing here and are overridden by encoders that have them.
//
// Stored features: a fuzzy index reproduces its features only with the same
// encoder over the same language data (data/lingua), so the constants of
// every encoder are stored behaviour; a change that changes features must
// say so.
//
// Ownership: the factory's encoder belongs to the caller (delete it). Class
// operator new and delete are the library's own heap; new answers null when
// no memory can be had.
// Threads: one thread per encoder; computing a key without new features
// changes nothing of the encoder but its scratch buffers. Failure: see each member; errors travel
// as the sticky error of CT_ErrorManager.
#pragma once

#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Locale/Language.h"

#include <cstddef>
#include <memory>
#include <vector>

class CT_LinguisticTools;
class CT_String;
class CT_Token;
class CT_TokenArray;

// A key made in three steps, so that the costly middle one can run on
// another thread while the encoder's thread goes on: the encoder's
// vpo_PlanKey reads the tokens on the encoder's thread (they may change or
// go afterwards); vv_Prepare does the work that needs nothing of the
// encoder (on any one thread; thread-safe as far as the linguistic tools
// are); the encoder's vn_ComputePlannedKey then gives, on its own thread,
// the key vn_ComputeKey of the tokens would give at that moment. The plan
// is the caller's; n_Tokens is the count of the tokens it was made of.
// The threads that prepare plans may share a memo (the encoder's
// vpo_MakeKeyMemo; it locks itself): it remembers work that repeats from
// sentence to sentence and changes no result.
class QLX_DATABASE_API CT_KeyMemo
{
public:
  virtual ~CT_KeyMemo();
};

class QLX_DATABASE_API CT_KeyPlan
{
public:
  virtual ~CT_KeyPlan();
  // The memo is null or one of the plan's encoder.
  virtual void vv_Prepare(CT_KeyMemo* pco_Memo = nullptr) = 0;
  // Whether the prepared plan gives the key of at most n_MaxFeatures
  // features (new ones allowed or not) that the tokens would: a plan may
  // keep only what the keys it was made for take. True here.
  virtual bool vb_Answers(unsigned n_MaxFeatures, bool b_NewFeatures) const;
  unsigned n_Tokens = 0;
};

class QLX_DATABASE_API CT_MatrixEncoder
{
  QLX_TYPE_ROOT(CT_MatrixEncoder)
public:
  // The `n_Limit` of a key that means no limit.
  static constexpr unsigned sn_NoLimit = 0xFFFFFFFFu;
  // Error: the factory could not make an encoder.
  static constexpr unsigned sn_ErrorNoEncoder = 32011;

  static void* operator new(size_t n_Bytes) noexcept;
  static void operator delete(void* pv_Block) noexcept;

  CT_MatrixEncoder() = default;
  virtual ~CT_MatrixEncoder();

  // The key of a sentence from its token array: the surface text
  // (CT_TokenArray::pcco_GetString) through the text form. Null tokens
  // give 0.
  virtual unsigned vn_ComputeKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features, unsigned n_MaxFeatures,
                                 unsigned n_Limit, int i_SortUnique, bool b_NewFeatures);
  // The key of a sentence from its text: n = vn_Encode(...), then, when
  // i_SortUnique is nonzero, sorted ascending and collapsed
  // (sn_SortAndUniqueKey). Returns the number of features written, at most
  // n_MaxFeatures. `n_Limit` (sn_NoLimit: none) is the encoder's own: a
  // limit on characters for the script encoders, on strings for the word
  // encoders; the character n-gram encoder ignores it. b_NewFeatures: an
  // encoder whose features grow with the vocabulary may make new ones (an
  // add); false for the key of a find, which must change nothing.
  virtual unsigned vn_ComputeKey(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures,
                                 unsigned n_Limit, int i_SortUnique, bool b_NewFeatures);
  // The same with the encoder's switch (b_GetNewFeaturesAllowed).
  unsigned vn_ComputeKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features, unsigned n_MaxFeatures,
                         unsigned n_Limit, int i_SortUnique)
  {
    return vn_ComputeKey(pcco_Tokens, pn_Features, n_MaxFeatures, n_Limit, i_SortUnique, b_GetNewFeaturesAllowed());
  }
  unsigned vn_ComputeKey(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures, unsigned n_Limit,
                         int i_SortUnique)
  {
    return vn_ComputeKey(pcco_Text, pn_Features, n_MaxFeatures, n_Limit, i_SortUnique, b_GetNewFeaturesAllowed());
  }
  // The plan of a token array's key (see CT_KeyPlan); null here and from
  // every encoder without a costly step to hand out (its caller keys the
  // tokens).
  virtual std::unique_ptr<CT_KeyPlan> vpo_PlanKey(const CT_TokenArray* pcco_Tokens) const;
  // A memo for the threads that prepare plans (see CT_KeyPlan); null here.
  virtual std::unique_ptr<CT_KeyMemo> vpo_MakeKeyMemo() const;
  // The key of a prepared plan of this encoder, as vn_ComputeKey; 0 here.
  virtual unsigned vn_ComputePlannedKey(const CT_KeyPlan* pcco_Plan, unsigned* pn_Features, unsigned n_MaxFeatures,
                                        unsigned n_Limit, int i_SortUnique, bool b_NewFeatures);
  // The size of the encoder's feature space; 0 here.
  virtual unsigned vn_GetUsedFeatures() { return 0; }

  // The encoder's own files; only encoders with a word list have any.
  virtual void vv_DeleteFiles() {}
  virtual void vv_RenameFiles(const CT_String* pcco_NewName) { (void)pcco_NewName; }
  virtual void vv_Open(CT_DatabaseFile::et_Lock eo_Lock) { (void)eo_Lock; }
  virtual void vv_Close() {}
  virtual void vv_Flush() {}
  // The numbers encoding handed out survive a kill of this process from
  // here on (an error pending when they could not be made to).
  virtual void vv_SecureNumbers() {}
  // Holds the encoder's own files over a run of adds, so that the features
  // they give are written once at the end of the run (b_Hold false) rather
  // than at each add; vv_SecureNumbers keeps each add safe meanwhile. False
  // with the error pending when the files cannot be held or written.
  virtual bool vb_HoldNumbers(bool b_Hold)
  {
    (void)b_Hold;
    return true;
  }
  // Holds the encoder's own files for reading over a run of finds (b_Hold
  // false ends it), so that each find's key does not open them again.
  // False with the error pending when they cannot be read.
  virtual bool vb_HoldForReading(bool b_Hold)
  {
    (void)b_Hold;
    return true;
  }

  // Marks the target tokens that match the source sentence and returns
  // their match value (see MatrixEncoder.cpp for the scoring): the table is
  // emptied and receives the 1-based positions, ascending, of the target
  // tokens that reach both the value and n_Minimum. 0 and an empty table
  // when either sentence is empty or nothing reaches the minimum. Token
  // texts compare exactly, case-blind for the Japanese encoder alone.
  virtual unsigned vn_MakeMatchTable(CT_Array<unsigned>* pco_Table, unsigned n_Minimum,
                                     const CT_TokenArray* pcco_Source, const CT_TokenArray* pcco_Target);

  // The linguistic tools the encoder may borrow (the word encoders keep them).
  virtual void vv_SetLingTool(const CT_LinguisticTools* pcco_Tools) { (void)pcco_Tools; }
  // How often the feature space was folded back (the word encoders keep it).
  virtual unsigned vn_GetRecycled() { return 0; }
  virtual void vv_SetRecycled(unsigned n_Recycled) { (void)n_Recycled; }

  // Whether encoders whose features grow with the vocabulary may make new
  // ones (1 after construction): the encoder's setting for the keys of
  // adds. A find never changes it: it asks for its key without new features.
  bool b_GetNewFeaturesAllowed() const { return m_i_NewFeaturesAllowed != 0; }
  void v_SetNewFeaturesAllowed(int i_Allowed) { m_i_NewFeaturesAllowed = i_Allowed; }

  // Sorts n values ascending and collapses equal neighbours; returns the
  // new count. Fewer than 2 values are returned as they are.
  static unsigned sn_SortAndUniqueKey(unsigned* pn_Values, unsigned n);
  // Orders two values descending: > 0 when b is larger, < 0 when a is.
  static int si_CompareN(unsigned a, unsigned b) { return (b > a) - (b < a); }

  // A new encoder for the language, owned by the caller; the sub-language
  // does not choose it:
  //   Chinese (4), Japanese (0x11), Korean (0x12), Thai (0x1E): the script
  //     encoder of the language (ScriptMatrixEncoders.h), no language data;
  //   any other: the word n-gram encoder (WordMatrixEncoder.h) with
  //     character bigrams (n 2, no leading boundary, no overlap) over the
  //     language's matrix alphabet from its linguistic tools; its word
  //     list and tools are set by the caller. A code page without an alphabet in the resource file, or an
  //     alphabet that cannot be read, gives the built-in mapping (byte AND
  //     31; CT_NGramMatrixEncoder::v_SetMapping) and no error.
  // Null when the language's tools cannot be hired (their error stays
  // pending) or the encoder cannot be made (error 32011 unless one is
  // pending).
  static CT_MatrixEncoder* spco_CreateCompatibleEncoder(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);

protected:
  // A match of the source token with the target token (equal texts) in
  // the target's score: 100, or for a source word the word similarity
  // raised to at least 85, when that is more than the score holds.
  static void sv_ScoreMatch(unsigned* pn_Score, const CT_Token* pcco_Source, const CT_Token* pcco_Target);
  // The second half of a match table: the neighbour adjustment of the
  // scores (1-based; entry 0 unused), then every position whose score
  // reaches the m-th highest (1 <= m <= count) and the minimum enters the
  // table. Returns that m-th highest score.
  static unsigned sn_RankMatches(std::vector<unsigned>* pan_Score, unsigned m, unsigned n_Minimum,
                                 CT_Array<unsigned>* pco_Table);

  // The encoder's raw features of the text (see above); 0 here.
  virtual unsigned vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures,
                             unsigned n_Limit, bool b_NewFeatures);

private:
  int m_i_NewFeaturesAllowed = 1;
};
