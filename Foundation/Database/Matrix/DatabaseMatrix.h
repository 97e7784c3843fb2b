// CT_DatabaseMatrix: the fuzzy index as the matrix database calls it. It adds
// to CT_Matrix the record operations of a translation memory (a sentence, as
// text or tokens, with the reference of its record) and two hit buffers, a
// row and a score per hit, that a find fills before it copies the hits out.
//
// Every record operation here does nothing and returns 0; the sentence
// matrix (SentenceMatrix.h), the only kind there is, overrides them.
//
// The hit buffers hold 64 entries after construction and grow to the
// largest find asked for; they never shrink. The type's prototype has none.
// One thread per object.
#pragma once

#include "Foundation/Database/Matrix/Matrix.h"
#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Locale/Language.h"

#include <cstdint>
#include <memory>
#include <vector>

class CT_KeyMemo;
class CT_KeyPlan;
class CT_String;
class CT_TokenArray;

class QLX_DATABASE_API CT_DatabaseMatrix : public CT_Matrix
{
  QLX_TYPE(CT_DatabaseMatrix)
public:
  // One hit of a find, in the find's order: score 0 to 100, matrix row, and the
  // record reference stored with the row (the hit lists' own type, so a
  // find fills a CT_MatrixHits array directly).
  using st_MatrixHit = ::st_MatrixHit;

  // The kind of matrix a matrix database makes.
  enum et_Type : unsigned
  {
    et_SentenceMatrix = 1,
  };
  static constexpr unsigned sn_InitialHits = 64;

  explicit CT_DatabaseMatrix(const CT_WinFile* pcco_File);
  // The type's prototype, made once by sv_Init (the module's start-up).
  explicit CT_DatabaseMatrix(CT_Type* pco_Type);
  static void sv_Init();
  ~CT_DatabaseMatrix() override;

  // ---- Hit buffers
  // Buffers of n entries each, replacing the current ones only when n
  // exceeds their capacity.
  void v_SizeBuffers(unsigned n);
  void v_ClearBuffers();
  unsigned n_GetMaxHits() const { return static_cast<unsigned>(m_an_Rows.size()); }

  // ---- Record operations (all empty here)
  using CT_Matrix::vv_Open;
  virtual void vv_Create(int i_Lock, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub,
                         et_MatrixSource eo_Source, unsigned n_ExtraFeatures);
  virtual void vv_Open(et_Lock eo_Lock, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub,
                       et_MatrixSource eo_Source);
  virtual uint32_t vn_Add(const CT_String* pcco_Text, uint32_t n_Reference);
  virtual uint32_t vn_Add(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference);
  // Whether the sentence gives the key an add takes (words new to the word
  // list get their numbers, as an add gives them), without adding a row;
  // false with the add's error pending (32013: no features). True here.
  virtual bool vb_HasKey(const CT_String* pcco_Text);
  virtual bool vb_HasKey(const CT_TokenArray* pcco_Tokens);
  virtual void vv_Delete(const CT_String* pcco_Text, uint32_t n_Row);
  virtual void vv_Delete(const CT_TokenArray* pcco_Tokens, uint32_t n_Row);
  virtual void vv_AddStatistic(const CT_String* pcco_Text);
  virtual void vv_AddStatistic(const CT_TokenArray* pcco_Tokens);
  virtual uint32_t vn_AddLearn(const CT_String* pcco_Text, uint32_t n_Reference);
  virtual uint32_t vn_AddLearn(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference);
  virtual void vv_StartCombined();
  virtual uint32_t vn_AddCombined(const CT_String* pcco_Text, uint32_t n_Reference);
  virtual uint32_t vn_AddCombined(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference);
  // The plan of the key of the tokens (CT_KeyPlan, MatrixEncoder.h), to be
  // prepared on any thread and added, in the order of the adds, by the
  // plan's vn_AddCombined, which adds what the tokens' would; null when
  // the matrix has no plans (the tokens are added then).
  virtual std::unique_ptr<CT_KeyPlan> vpo_PlanKey(const CT_TokenArray* pcco_Tokens) const;
  // A memo for the threads that prepare plans (null: none).
  virtual std::unique_ptr<CT_KeyMemo> vpo_MakeKeyMemo() const;
  // Whether the prepared plan holds the key an add takes (a long segment's
  // plan may not: the tokens are added then); false here.
  virtual bool vb_TakesPlan(const CT_KeyPlan* pcco_Plan) const;
  virtual uint32_t vn_AddCombined(const CT_KeyPlan* pcco_Plan, uint32_t n_Reference);
  virtual uint32_t vn_EndCombined();
  // At most n_MaxHits hits scoring at least n_Threshold (0 to 100), best
  // first; returns their number. (No length bounds the search: the count
  // and the threshold do.)
  virtual unsigned vn_Find(const CT_String* pcco_Text, st_MatrixHit* paso_Hits, unsigned n_MaxHits,
                           unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode);
  virtual unsigned vn_Find(const CT_TokenArray* pcco_Tokens, st_MatrixHit* paso_Hits, unsigned n_MaxHits,
                           unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode);
  // One of several finds of one sentence: vn_Find's list, count,
  // threshold and mode in, its result out (n_Found).
  struct st_FindAsk
  {
    st_MatrixHit* paso_Hits;
    unsigned n_MaxHits;
    unsigned n_Threshold;
    CT_KVTMatrix::et_ScoringMode eo_Mode;
    unsigned n_Found;
  };
  // The key of a query kept over several finds of one sentence: the first
  // find given it makes it, the later ones take it as it is (not made again
  // from the tokens). A caller keeps one only while neither the index nor
  // its word list can change between the finds.
  struct st_QueryKey
  {
    bool b_Made = false;
    std::vector<unsigned> an_Features{};
  };
  // Each ask gets what vn_Find(pcco_Tokens, its list, count, threshold,
  // mode) gives, from one pass over the index, whatever the asks' modes;
  // after an error the asks not answered yet find nothing. pso_Key (null:
  // none) holds the query's key as above.
  virtual void vv_FindEach(const CT_TokenArray* pcco_Tokens, st_FindAsk* paso_Asks, unsigned n_Asks,
                           st_QueryKey* pso_Key);
  virtual unsigned vn_MakeMatchTable(CT_Array<unsigned>* pco_Table, unsigned n_Minimum, const CT_String* pcco_Text,
                                     const CT_TokenArray* pcco_Tokens);
  virtual unsigned vn_GetUsedColumns();
  // Holds the files behind the features over a run of adds, written once
  // at its end (CT_MatrixEncoder::vb_HoldNumbers); true here.
  virtual bool vb_HoldFeatures(bool b_Hold)
  {
    (void)b_Hold;
    return true;
  }
  // Holds those files for reading over a run of finds
  // (CT_MatrixEncoder::vb_HoldForReading); true here.
  virtual bool vb_HoldFeaturesForReading(bool b_Hold)
  {
    (void)b_Hold;
    return true;
  }

protected:
  // Both buffers of n entries.
  void v_Init(unsigned n);
  // Frees both buffers (capacity 0).
  void v_Exit();

  std::vector<uint32_t> m_an_Rows;
  std::vector<uint32_t> m_an_Scores;
};
