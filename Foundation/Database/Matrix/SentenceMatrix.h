// CT_SentenceMatrix: the translation memory's fuzzy index. A sentence (text
// or token array) becomes a key, at most 512 features sorted and without
// repeats, through the encoder of the TM's language
// (CT_MatrixEncoder::spco_CreateCompatibleEncoder); the key is one matrix
// row, stored with an 8-byte user record, and the key of a query finds the
// rows that share enough features with it, best first.
//
// Row user record (little-endian; docs/formats/sentence-matrix-row.md):
//   0  u32  record reference given with the sentence (0xFFFFFFFF once the
//           engine has deleted the row)
//   4  u16  number of tokens of the sentence (cut to 65535)
//   6  u16  zero
//
// Feature folding: the word encoders number words, and their numbers can
// pass the matrix's K columns. A feature f >= K becomes
// K - T + (f - K) mod T with T = K / 10, a column of the top tenth, and the
// encoder's recycle count records how often the space went round. A key
// with folded features is sorted and made distinct again, so a row never
// holds a column twice. A rebuild can make room with
// n_SuggestAdditionalFeatures.
//
// Key computation never allocates: an add uses the object's 512-feature
// buffer, a find one of its own on the stack.
// A sentence without features is refused with 32013 (the matrix untouched).
// A find does not add words to the word list: a query of unknown words only
// finds nothing. A find changes no state of the matrix or its encoder (no
// switch, recycle count, or buffer an add uses): its key lives on the stack
// and its gathered rows in the find's own scratch, which the object keeps
// from one find to the next (at most sn_MaxGather rows per mode; freed at
// close), so that a find allocates nothing once the first has run.
//
// Lifecycle: constructed -> created or opened (tools hired for the language,
// tokenizer and encoder made, matrix open) -> closed. Reopening replaces the
// tools, an owned tokenizer and the encoder. The tokenizer may be borrowed
// (v_SetTokenizer: the caller keeps it alive) or owned. Errors: the sticky
// error; every operation returns 0 or nothing on failure. One thread per
// object.
#pragma once

#include "Foundation/Database/Matrix/DatabaseMatrix.h"

#include <memory>
#include <utility>
#include <vector>

class CT_LinguisticTools;
class CT_MatrixEncoder;
class CT_Tokenizer;

class QLX_DATABASE_API CT_SentenceMatrix : public CT_DatabaseMatrix
{
  QLX_TYPE(CT_SentenceMatrix)
public:
  static constexpr unsigned sn_MaxFeatures = 512;
  static constexpr unsigned sn_UserRecordSize = 8;
  // The page cache of each of the index's two files: pages are made as
  // they are read, so a small index costs what it reads; a find walks
  // posting lists across the whole table, and a cache smaller than it reads
  // the same pages again at every find.
  static constexpr unsigned sn_CacheSize = 0x800000;
  // The least extra room a word encoder's matrix gets at creation, and the
  // step of n_SuggestAdditionalFeatures.
  static constexpr unsigned sn_FeatureStep = 0x8000;
  // Error: a sentence that gives no features.
  static constexpr unsigned sn_ErrorNoFeatures = 32013;

  explicit CT_SentenceMatrix(const CT_WinFile* pcco_File);
  // The type's prototype, made once by sv_Init (the module's start-up).
  explicit CT_SentenceMatrix(CT_Type* pco_Type);
  static void sv_Init();
  ~CT_SentenceMatrix() override;

  // ---- Files
  // Hires the tools of the language, makes a tokenizer unless one is set,
  // the encoder, and a matrix of the encoder's features (a word encoder:
  // plus n_ExtraFeatures, at least 0x8000) with 8-byte user records; a word
  // encoder's word list is created beside the data file.
  void vv_Create(int i_Lock, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub, et_MatrixSource eo_Source,
                 unsigned n_ExtraFeatures) override;
  // The same for an existing matrix; the tokenizer is always a new own one.
  void vv_Open(et_Lock eo_Lock, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub,
               et_MatrixSource eo_Source) override;
  using CT_DatabaseMatrix::vv_Open;
  void vv_Close() override;
  void vv_Flush() override;
  void vv_DeleteMatrixFiles() override;
  void vv_RenameMatrixFiles(const CT_String* pcco_NewName) override;

  // ---- Tokenizer
  // Uses the caller's tokenizer (an owned one is deleted first).
  void v_SetTokenizer(CT_Tokenizer* pco_Tokenizer);
  // Owns the given tokenizer, or with null a new one of the tools.
  void v_TakeTokenizer(CT_Tokenizer* pco_Tokenizer);
  // Hands an owned tokenizer to the caller (null when none is owned).
  CT_Tokenizer* pco_GiveTokenizer();
  const CT_Tokenizer* pcco_GetTokenizer() const { return m_pco_Tokenizer; }
  bool b_OwnsTokenizer() const { return m_b_OwnsTokenizer; }
  // The text's tokens (token separator blank), owned by the caller; null
  // without a tokenizer.
  CT_TokenArray* pco_MakeTokenArray(const CT_String* pcco_Text) const;

  // The encoder (null before create or open); it belongs to the matrix.
  CT_MatrixEncoder* pco_GetEncoder() const { return m_po_Encoder.get(); }
  unsigned n_FeatureSpaceRecycled() const;
  // The extra columns a rebuild should add (0 for encoders of fixed size).
  unsigned n_SuggestAdditionalFeatures() const;
  // The same for a word encoder's matrix of n_Columns columns, n_Used
  // features of the encoder and its recycle count: with recycling, room for
  // the recycled features and 0xC000 more; else 0x8000 more when the
  // encoder is within a tenth of the columns; rounded down to 0x8000.
  static unsigned sn_SuggestAdditionalFeatures(unsigned n_Columns, unsigned n_Used, unsigned n_Recycled);
  unsigned vn_GetUsedColumns() override;
  bool vb_HoldFeatures(bool b_Hold) override;
  bool vb_HoldFeaturesForReading(bool b_Hold) override;

  // ---- Rows
  uint32_t vn_Add(const CT_String* pcco_Text, uint32_t n_Reference) override;
  uint32_t vn_Add(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference) override;
  bool vb_HasKey(const CT_String* pcco_Text) override;
  bool vb_HasKey(const CT_TokenArray* pcco_Tokens) override;
  // The sentence must be the one added with the row.
  void vv_Delete(const CT_String* pcco_Text, uint32_t n_Row) override;
  void vv_Delete(const CT_TokenArray* pcco_Tokens, uint32_t n_Row) override;
  void vv_AddStatistic(const CT_String* pcco_Text) override;
  void vv_AddStatistic(const CT_TokenArray* pcco_Tokens) override;
  uint32_t vn_AddLearn(const CT_String* pcco_Text, uint32_t n_Reference) override;
  uint32_t vn_AddLearn(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference) override;
  void vv_StartCombined() override;
  uint32_t vn_AddCombined(const CT_String* pcco_Text, uint32_t n_Reference) override;
  uint32_t vn_AddCombined(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference) override;
  // The encoder's plan (null without an encoder or plans).
  std::unique_ptr<CT_KeyPlan> vpo_PlanKey(const CT_TokenArray* pcco_Tokens) const override;
  std::unique_ptr<CT_KeyMemo> vpo_MakeKeyMemo() const override;
  bool vb_TakesPlan(const CT_KeyPlan* pcco_Plan) const override;
  uint32_t vn_AddCombined(const CT_KeyPlan* pcco_Plan, uint32_t n_Reference) override;
  uint32_t vn_EndCombined() override;

  // ---- Find
  // max hits 0 returns 0 at once. Hits below the threshold are not copied.
  // The find gathers sn_GatherCount(max hits) rows by the mode's score and
  // returns the max hits of them that rank best: by the share of the
  // query's weight a row holds, less sn_LengthWeight for each token its
  // sentence has more or fewer than the query (the user record's token
  // count); equal ranks keep the score's order. Each hit reports the mode's
  // score, so the hits need not come in the order of their scores. Why:
  // the score favours short rows. Of two rows holding the same query words,
  // one with no other word outscores one with an extra word, though the
  // first may lack half the query's words and the second have the query's
  // length (one word replaced): the second is the nearer sentence.
  // Max hits x sn_GatherFactor, at most sn_MaxGather, at least max hits.
  static unsigned sn_GatherCount(unsigned n_MaxHits);
  static constexpr unsigned sn_GatherFactor = 6;
  static constexpr unsigned sn_MaxGather = 1024;
  static constexpr unsigned sn_LengthWeight = 600;  // in shares of 10000
  unsigned vn_Find(const CT_String* pcco_Text, st_MatrixHit* paso_Hits, unsigned n_MaxHits, unsigned n_Threshold,
                   CT_KVTMatrix::et_ScoringMode eo_Mode) override;
  unsigned vn_Find(const CT_TokenArray* pcco_Tokens, st_MatrixHit* paso_Hits, unsigned n_MaxHits, unsigned n_Threshold,
                   CT_KVTMatrix::et_ScoringMode eo_Mode) override;
  // The asks of one mode gather their rows once, for the largest count at
  // the lowest threshold: the gathered rows come by score, best first
  // (equal scores by row), so those an ask would gather by itself lead
  // them. The gathers of every mode are made in one pass over the index.
  // A key made here is the one a find without pso_Key makes: folded, no
  // new words; a query without features leaves none made.
  void vv_FindEach(const CT_TokenArray* pcco_Tokens, st_FindAsk* paso_Asks, unsigned n_Asks,
                   st_QueryKey* pso_Key) override;
  // The encoder's match table of the text against the tokens.
  unsigned vn_MakeMatchTable(CT_Array<unsigned>* pco_Table, unsigned n_Minimum, const CT_String* pcco_Text,
                             const CT_TokenArray* pcco_Tokens) override;

  // Folds features at or past the column count into the top tenth (see
  // above) and raises the recycle count; then sorts and collapses the key
  // when anything was folded. Returns the new count.
  unsigned n_CheckFeatureSpace(unsigned* pn_Features, unsigned n_Count);
  // The same without raising the recycle count; the count the key would
  // need in *pn_Recycled (0 when nothing was folded).
  unsigned n_FoldKey(unsigned* pn_Features, unsigned n_Count, unsigned* pn_Recycled) const;
  // The 8-byte user record of a row.
  static void sv_MakeUserRecord(unsigned char* pb_Record, uint32_t n_Reference, unsigned n_Tokens);

private:
  // The folded key of the tokens to store in m_an_Features, with the
  // encoder's switch for new features; 0 (32013 unless an error is
  // pending) when there is none.
  unsigned n_Key(const CT_TokenArray* pcco_Tokens);
  // The same of a prepared plan.
  unsigned n_Key(const CT_KeyPlan* pcco_Plan);
  // n_Key's checks of the encoder's n features in m_an_Features.
  unsigned n_CheckKey(unsigned n);
  // The folded key of a query in pn_Features (sn_MaxFeatures entries): no
  // new features, no recycle count raised; 0 as above.
  unsigned n_QueryKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features);
  // The 32013 error, or the location of the pending one; returns 0.
  unsigned n_NoKey();
  bool b_IsWordEncoder() const;
  // Fires the tools held; makes new ones for the language; false on error.
  bool b_HireTools(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);
  bool b_MakeEncoder(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);
  void v_DropTokenizer();
  // The key and the user record of the tokens, then f(count, record) on
  // them; 0 when there is no key or f fails.
  template <class F>
  uint32_t n_WithRecord(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference, F&& f);
  // The same of the key n and the token count.
  template <class F>
  uint32_t n_WithRecord(unsigned n, unsigned n_Tokens, uint32_t n_Reference, F&& f);
  // Runs the token form of an operation on the tokens of a text.
  template <class R, class F>
  R x_OnText(const CT_String* pcco_Text, R x_Fallback, F&& f);

  // One gather per mode a find asks: its rows, scores, query shares and
  // records (written by the index before they are read).
  struct st_Gather
  {
    CT_KVTMatrix::et_ScoringMode eo_Mode = CT_KVTMatrix::et_ScoreQuery;
    unsigned n_Count = 0;
    unsigned n_Threshold = ~0u;
    std::vector<uint32_t> an_Rows, an_Scores, an_Shares;
    std::vector<unsigned char> ab_Records;
  };
  // A find's working memory, kept between finds (vv_FindEach).
  struct st_FindScratch
  {
    std::vector<st_Gather> aso_Gathers;  // the first n_Gathers are this find's
    unsigned n_Gathers = 0;
    std::vector<size_t> an_GatherOf;
    std::vector<CT_KVTMatrix::st_FastAsk> aso_Fast;
    std::vector<std::pair<int64_t, uint32_t>> aso_Ranked;
  };

  std::unique_ptr<CT_MatrixEncoder> m_po_Encoder;
  unsigned m_an_Features[sn_MaxFeatures] = {};
  st_FindScratch m_so_Find;
  CT_LinguisticTools* m_pco_Tools = nullptr;
  CT_Tokenizer* m_pco_Tokenizer = nullptr;
  bool m_b_OwnsTokenizer = false;
};
