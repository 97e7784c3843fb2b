// CT_SentenceMatrix: tools, tokenizer and encoder of the TM's language; keys
// with feature folding; rows, statistics, learning and find.
#include "Foundation/Database/Matrix/SentenceMatrix.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Files/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

// Turns sentences into sorted feature keys and stores, deletes, learns and looks them up as rows
// of a matrix, with a word list kept beside it when the encoder numbers words. Text goes through
// the tokenizer, then the encoder, then folding into the column range, and the resulting key goes
// to the base class with a small record of reference and token count. Storing and deleting build
// their key in one shared member buffer, so a key must be used before the next is made; a find
// keeps its key on the stack or in the caller's key object. Creating or opening must come first,
// since it hires the tools and makes the tokenizer and encoder the other steps rely on. The word
// list and the matrix depend on one another, so opening, closing, flushing and renaming follow a
// fixed order and stop or undo on error.
QLX_DEFINE_TYPE(CT_SentenceMatrix, CT_DatabaseMatrix)

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
CT_LinguisticToolsManager& so_Tools()
{
  return *CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
}
}  // namespace

CT_SentenceMatrix::CT_SentenceMatrix(const CT_WinFile* pcco_File) : CT_DatabaseMatrix(pcco_File) {}

CT_SentenceMatrix::CT_SentenceMatrix(CT_Type* pco_Type) : CT_DatabaseMatrix(pco_Type) {}

void CT_SentenceMatrix::sv_Init()
{
  // A local static makes the prototype at the first call; later calls do nothing.
  static CT_SentenceMatrix so_Prototype(&sco_Type);
}

CT_SentenceMatrix::~CT_SentenceMatrix()
{
  // The order matters: the files are closed while the encoder still exists, and encoder and
  // tokenizer go before the tools they were made with are fired.
  vv_Close();
  m_po_Encoder.reset();
  v_DropTokenizer();
  so_Tools().v_Fire(m_pco_Tools);
}

// ---- Files

bool CT_SentenceMatrix::b_HireTools(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
{
  // The old tools are given back before new ones are hired, so the object holds one set at a time.
  // Success is read from the sticky error, so an error already pending on entry also counts as
  // failure.
  so_Tools().v_Fire(m_pco_Tools);
  m_pco_Tools = so_Tools().pco_Hire(eo_Primary, eo_Sub);
  return !o_Errors.b_IsPending();
}

bool CT_SentenceMatrix::b_MakeEncoder(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
{
  // The previous encoder is destroyed here, so its files must be closed by now; both callers run
  // vv_Close first.
  m_po_Encoder.reset(CT_MatrixEncoder::spco_CreateCompatibleEncoder(eo_Primary, eo_Sub));
  if (!m_po_Encoder)
    return false;
  // The encoder works with the matrix's tools, which therefore must stay hired as long as the
  // encoder lives.
  m_po_Encoder->vv_SetLingTool(m_pco_Tools);
  return true;
}

bool CT_SentenceMatrix::b_IsWordEncoder() const
{
  // The cast of a null encoder gives null, so this is also false before create or open, and
  // callers need no check of their own.
  return dynamic_cast<const CT_WordMatrixEncoder*>(m_po_Encoder.get()) != nullptr;
}

void CT_SentenceMatrix::vv_Create(int i_Lock, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub,
                                  et_MatrixSource eo_Source, unsigned n_ExtraFeatures)
{
  vv_Close();
  if (!b_HireTools(eo_Primary, eo_Sub))
    return QLX_ADD_LOCATION();
  // A tokenizer set beforehand, borrowed or owned, is kept. This differs from vv_Open, which
  // replaces it.
  if (!m_pco_Tokenizer)
  {
    m_pco_Tokenizer = m_pco_Tools->pco_CreateTokenizer();
    m_b_OwnsTokenizer = m_pco_Tokenizer != nullptr;
    if (!m_pco_Tokenizer || o_Errors.b_IsPending())
      return QLX_ADD_LOCATION();
  }
  if (!b_MakeEncoder(eo_Primary, eo_Sub))
    return QLX_ADD_LOCATION();
  auto* pco_Words = dynamic_cast<CT_WordMatrixEncoder*>(m_po_Encoder.get());
  unsigned n_Columns = m_po_Encoder->vn_GetUsedFeatures();
  // Word numbers grow as sentences are added, so the matrix gets spare columns beyond those in
  // use. With 5000 used features and 1000 extra asked, the step of 32768 wins and the matrix has
  // 37768 columns.
  if (pco_Words)
    n_Columns += std::max(n_ExtraFeatures, sn_FeatureStep);
  v_Create(eo_Source, n_Columns, sn_CacheSize, sn_CacheSize, sn_UserRecordSize, i_Lock);
  QLX_RETURN_IF_ERROR();
  if (pco_Words)
  {
    // The word list takes its place from the data file, so the file is set before the list is
    // created.
    pco_Words->v_SetFile(pcco_GetDataFile());
    char c_Low = 0, c_High = 0;
    m_pco_Tools->v_GetLowerBaseCharRange(&c_Low, &c_High);
    pco_Words->v_Create(i_Lock, c_Low, c_High, nullptr, 0, 4, 1, m_pco_Tools->n_GetDefaultCodePage());
    QLX_RETURN_IF_ERROR();
  }
}

void CT_SentenceMatrix::vv_Open(et_Lock eo_Lock, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub,
                                et_MatrixSource eo_Source)
{
  vv_Close();
  if (!b_HireTools(eo_Primary, eo_Sub))
    return QLX_ADD_LOCATION();
  v_DropTokenizer();
  m_pco_Tokenizer = m_pco_Tools->pco_CreateTokenizer();
  m_b_OwnsTokenizer = m_pco_Tokenizer != nullptr;
  if (!m_pco_Tokenizer || o_Errors.b_IsPending())
    return QLX_ADD_LOCATION();
  if (!b_MakeEncoder(eo_Primary, eo_Sub))
    return QLX_ADD_LOCATION();
  // The encoder (a word list) first: a pair whose encoder cannot open is
  // never opened, so its write lock's stamp is not raised for nothing.
  if (auto* pco_Words = dynamic_cast<CT_WordMatrixEncoder*>(m_po_Encoder.get()))
    pco_Words->v_SetFile(pcco_GetDataFile());
  m_po_Encoder->vv_Open(eo_Lock);
  // The matrix is opened only when the encoder opened without error. A failure of either falls
  // through to the clean-up below.
  if (!o_Errors.b_IsPending())
    CT_Matrix::vv_Open(eo_Lock, eo_Source, sn_CacheSize, sn_CacheSize);
  if (!o_Errors.b_IsPending())
    return;
  // Whatever of the encoder opened is closed again; the first error stays.
  QLX_ADD_LOCATION();
  const CT_SavedError o_Saved;
  // The encoder is closed directly because vv_Close returns at once when the matrix is not open,
  // which would leave the word list open.
  m_po_Encoder->vv_Close();
  o_Saved.v_Restore();
}

void CT_SentenceMatrix::vv_Close()
{
  // A matrix that is not open is left alone, so closing twice is harmless and the create and open
  // paths can call this first.
  if (!b_IsOpen())
    return;
  if (m_po_Encoder)
    m_po_Encoder->vv_Close();
  // Each part of a large index writes a while: a busy caller's windows are
  // served between them.
  sv_PumpMessages();
  CT_Matrix::vv_Close();
  // Assigning a fresh scratch releases the vectors' memory, which clearing them would keep.
  m_so_Find = st_FindScratch{};
}

void CT_SentenceMatrix::vv_Flush()
{
  if (!b_IsOpen())
    return;
  if (m_po_Encoder)
  {
    // The word list is flushed before the rows that refer to its numbers. If it fails, the matrix
    // is not flushed, so rows are not written ahead of their words.
    m_po_Encoder->vv_Flush();
    QLX_RETURN_IF_ERROR();
  }
  CT_Matrix::vv_Flush();
}

bool CT_SentenceMatrix::vb_HoldFeatures(bool b_Hold)
{
  // Without an encoder there is nothing to hold, which counts as success.
  return !m_po_Encoder || m_po_Encoder->vb_HoldNumbers(b_Hold);
}

bool CT_SentenceMatrix::vb_HoldFeaturesForReading(bool b_Hold)
{
  return !m_po_Encoder || m_po_Encoder->vb_HoldForReading(b_Hold);
}

// The word list beside the pair, by its name: a matrix that was never
// opened has no encoder to remove or move it, and a TM is deleted or
// renamed through such an object.
static CT_WinFile so_WordListOf(const CT_String& o_DataFile)
{
  CT_WinFile o(o_DataFile);
  o.v_SetExtension(CT_UString(u"mwf"));
  return o;
}

void CT_SentenceMatrix::vv_DeleteMatrixFiles()
{
  CT_Matrix::vv_DeleteMatrixFiles();
  QLX_RETURN_IF_ERROR();
  if (m_po_Encoder)
    return m_po_Encoder->vv_DeleteFiles();
  const CT_WinFile o_Words = so_WordListOf(pcco_GetDataFile()->o_GetPath());
  // A missing word list is no error: an encoder that does not number words has none.
  if (CT_FileSystem::sb_IsExistent(o_Words.o_GetPath()) && !CT_FileSystem::sb_Remove(o_Words.o_GetPath()))
    QLX_ADD_LOCATION();
}

void CT_SentenceMatrix::vv_RenameMatrixFiles(const CT_String* pcco_NewName)
{
  // The old name is copied before the base class renames, because both the search for the word
  // list and the way back need it afterwards.
  const CT_UString o_OldName(pcco_GetDataFile()->o_GetPath());
  CT_Matrix::vv_RenameMatrixFiles(pcco_NewName);
  QLX_RETURN_IF_ERROR();
  if (m_po_Encoder)
    m_po_Encoder->vv_RenameFiles(pcco_NewName);
  else
  {
    // The word list still has the old name here, although the matrix files have already moved.
    const CT_WinFile o_Words = so_WordListOf(o_OldName);
    if (CT_FileSystem::sb_IsExistent(o_Words.o_GetPath()))
      CT_FileSystem::sb_Rename(o_Words.o_GetPath(), so_WordListOf(*pcco_NewName).o_GetPath());
  }
  if (o_Errors.b_IsPending())
  {
    // The pair follows its word list back, so the three keep one name.
    const CT_SavedError o_Saved;
    CT_Matrix::vv_RenameMatrixFiles(&o_OldName);
    o_Saved.v_Restore();
    QLX_ADD_LOCATION();
  }
}

// ---- Tokenizer

void CT_SentenceMatrix::v_DropTokenizer()
{
  // Only an owned tokenizer is deleted; a borrowed one is merely forgotten and stays with its
  // caller.
  if (m_b_OwnsTokenizer)
    delete m_pco_Tokenizer;
  m_pco_Tokenizer = nullptr;
  m_b_OwnsTokenizer = false;
}

void CT_SentenceMatrix::v_SetTokenizer(CT_Tokenizer* pco_Tokenizer)
{
  v_DropTokenizer();
  // The owner flag was cleared by the drop, so this tokenizer is treated as borrowed.
  m_pco_Tokenizer = pco_Tokenizer;
}

void CT_SentenceMatrix::v_TakeTokenizer(CT_Tokenizer* pco_Tokenizer)
{
  v_DropTokenizer();
  // With null and no tools hired yet, the matrix ends up without a tokenizer and owns nothing.
  if (!pco_Tokenizer && m_pco_Tools)
    pco_Tokenizer = m_pco_Tools->pco_CreateTokenizer();
  m_pco_Tokenizer = pco_Tokenizer;
  m_b_OwnsTokenizer = pco_Tokenizer != nullptr;
}

CT_Tokenizer* CT_SentenceMatrix::pco_GiveTokenizer()
{
  // A borrowed tokenizer is not handed out and stays in use. After an owned one is given away,
  // text operations return their fallback until another is set or made.
  if (!m_b_OwnsTokenizer)
    return nullptr;
  CT_Tokenizer* pco = m_pco_Tokenizer;
  m_pco_Tokenizer = nullptr;
  m_b_OwnsTokenizer = false;
  return pco;
}

CT_TokenArray* CT_SentenceMatrix::pco_MakeTokenArray(const CT_String* pcco_Text) const
{
  if (!m_pco_Tokenizer || !pcco_Text)
    return nullptr;
  const auto* pcco_Wide = dynamic_cast<const CT_UString*>(pcco_Text);
  // The wide copy is declared outside the branch because the stream reads through a pointer to it
  // until tokenizing ends.
  CT_UString o_Wide;
  if (!pcco_Wide)
  {
    o_Wide.vv_Append(*pcco_Text);
    pcco_Wide = &o_Wide;
  }
  CT_StringTokenStream o_Stream(pcco_Wide);
  auto* pco_Tokens = new CT_TokenArray(u' ');
  m_pco_Tokenizer->n_Tokenize(pco_Tokens, &o_Stream);
  return pco_Tokens;
}

template <class R, class F>
R CT_SentenceMatrix::x_OnText(const CT_String* pcco_Text, R x_Fallback, F&& f)
{
  // The tokens are freed when this returns, so f must not keep the pointer. The fallback covers a
  // null text and a missing tokenizer, and no error is set for either.
  const std::unique_ptr<CT_TokenArray> po_Tokens(pco_MakeTokenArray(pcco_Text));
  if (!po_Tokens)
    return x_Fallback;
  return f(po_Tokens.get());
}

// ---- Keys

unsigned CT_SentenceMatrix::n_FeatureSpaceRecycled() const
{
  return m_po_Encoder ? m_po_Encoder->vn_GetRecycled() : 0;
}

unsigned CT_SentenceMatrix::n_SuggestAdditionalFeatures() const
{
  if (!b_IsWordEncoder())
    return 0;
  return sn_SuggestAdditionalFeatures(n_GetColumns(), m_po_Encoder->vn_GetUsedFeatures(),
                                      m_po_Encoder->vn_GetRecycled());
}

unsigned CT_SentenceMatrix::sn_SuggestAdditionalFeatures(unsigned n_Columns, unsigned n_Used, unsigned n_Recycled)
{
  // The sums are done in 64 bits so that large column or recycle counts do not wrap before the
  // final cut.
  const uint64_t n_Tenth = uint64_t{n_Columns} * 10 / 100;
  uint64_t n = n_Columns;
  // With 100000 columns and a recycle count of 2, a tenth is 10000, the sum is 100000 + 20000 +
  // 49152 = 169152, and rounding down to the step gives 163840. With no recycling and 95000
  // features used, 105000 passes the columns, so 132768 is rounded to 131072.
  if (n_Recycled * n_Tenth != 0)
    n = n_Columns + n_Recycled * n_Tenth + 0xC000;
  else if (n_Used + n_Tenth > n_Columns)
    n = uint64_t{n_Columns} + sn_FeatureStep;
  if (n == 0)
    n = sn_FeatureStep;
  n -= n % sn_FeatureStep;
  // The limit is the largest multiple of the step that fits 32 bits, so the cut keeps the result
  // rounded.
  return static_cast<unsigned>(std::min<uint64_t>(n, 0xFFFF8000u));
}

unsigned CT_SentenceMatrix::vn_GetUsedColumns()
{
  return n_GetUsedColumns();
}

unsigned CT_SentenceMatrix::n_CheckFeatureSpace(unsigned* pn_Features, unsigned n_Count)
{
  unsigned n_Needed = 0;
  n_Count = n_FoldKey(pn_Features, n_Count, &n_Needed);
  // The recycle count is only ever raised here, so it keeps the highest round seen. A need other
  // than 0 implies a word encoder, which is why the pointer is not checked.
  if (n_Needed != 0 && n_Needed > m_po_Encoder->vn_GetRecycled())
    m_po_Encoder->vv_SetRecycled(n_Needed);
  return n_Count;
}

unsigned CT_SentenceMatrix::n_FoldKey(unsigned* pn_Features, unsigned n_Count, unsigned* pn_Recycled) const
{
  *pn_Recycled = 0;
  // Other encoders' keys pass through unchanged, and so does a key while there is no encoder.
  if (!b_IsWordEncoder())
    return n_Count;
  const unsigned n_Columns = n_GetColumns();
  // A matrix of fewer than ten columns folds into its last column.
  const unsigned n_Tenth = std::max(n_Columns / 10, 1u);
  // True only for a matrix of no columns, where the fold below would have no column to land on.
  if (n_Columns < n_Tenth)
    return n_Count;
  bool b_Folded = false;
  for (unsigned n = 0; n < n_Count; ++n)
  {
    const unsigned f = pn_Features[n];
    if (f < n_Columns)
      continue;
    // With 100000 columns a tenth is 10000, so feature 123456 becomes 90000 + 23456 mod 10000 =
    // 93456, and its round is 23456 / 10000 + 1 = 3. Features below the column count stay as they
    // are, so folded ones share the top tenth with the real ones there.
    pn_Features[n] = n_Columns - n_Tenth + (f - n_Columns) % n_Tenth;
    *pn_Recycled = std::max(*pn_Recycled, (f - n_Columns) / n_Tenth + 1);
    b_Folded = true;
  }
  // A folded feature may land on another of the key: one posting each.
  return b_Folded ? CT_MatrixEncoder::sn_SortAndUniqueKey(pn_Features, n_Count) : n_Count;
}

unsigned CT_SentenceMatrix::n_NoKey()
{
  // An error already pending is the true cause and is kept; the no-features error is set only when
  // nothing else went wrong. The return of 0 lets callers pass the result straight on.
  if (!o_Errors.b_IsPending())
    o_Errors.v_SetErrorText(
      sn_ErrorNoFeatures, CT_DatabaseError::so_Format(sn_ErrorNoFeatures, pcco_GetDataFile()->o_GetPath().o_GetText()));
  QLX_ADD_LOCATION();
  return 0;
}

unsigned CT_SentenceMatrix::n_Key(const CT_TokenArray* pcco_Tokens)
{
  if (!m_po_Encoder)
    return 0;
  // The key overwrites the member buffer, so the previous key is gone once this runs.
  return n_CheckKey(
    m_po_Encoder->vn_ComputeKey(pcco_Tokens, m_an_Features, sn_MaxFeatures, CT_MatrixEncoder::sn_NoLimit, 1));
}

unsigned CT_SentenceMatrix::n_Key(const CT_KeyPlan* pcco_Plan)
{
  if (!m_po_Encoder)
    return 0;
  // The switch for new features is read at this moment, not when the plan was made; vb_TakesPlan
  // tests a plan against the same limit and switch.
  return n_CheckKey(m_po_Encoder->vn_ComputePlannedKey(pcco_Plan, m_an_Features, sn_MaxFeatures,
                                                       CT_MatrixEncoder::sn_NoLimit, 1,
                                                       m_po_Encoder->b_GetNewFeaturesAllowed()));
}

unsigned CT_SentenceMatrix::n_CheckKey(unsigned n)
{
  if (n == 0 || o_Errors.b_IsPending())
    return n_NoKey();
  // Folding can shorten the key, so the count it returns replaces the encoder's. Storing the
  // recycle count may fail, and the key is then given up.
  n = n_CheckFeatureSpace(m_an_Features, n);
  QLX_RETURN_IF_ERROR(0);
  return n;
}

unsigned CT_SentenceMatrix::n_QueryKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features)
{
  // A query adds no words to the word list.
  const unsigned n =
    m_po_Encoder->vn_ComputeKey(pcco_Tokens, pn_Features, sn_MaxFeatures, CT_MatrixEncoder::sn_NoLimit, 1, false);
  if (n == 0 || o_Errors.b_IsPending())
    return n_NoKey();
  // The round needed is dropped, not stored, so a query leaves the encoder's recycle count alone.
  // It still folds as an add does, or it would miss rows stored under folded columns.
  unsigned n_Unused = 0;
  return n_FoldKey(pn_Features, n, &n_Unused);
}

void CT_SentenceMatrix::sv_MakeUserRecord(unsigned char* pb_Record, uint32_t n_Reference, unsigned n_Tokens)
{
  v_WriteU32(pb_Record, n_Reference);
  // A sentence of 70000 tokens is stored as 65535, because a plain cast would leave 4464.
  v_WriteU16(pb_Record + 4, static_cast<uint16_t>(std::min(n_Tokens, 0xFFFFu)));
  v_WriteU16(pb_Record + 6, 0);
}

// ---- Rows

uint32_t CT_SentenceMatrix::vn_Add(const CT_String* pcco_Text, uint32_t n_Reference)
{
  return x_OnText(pcco_Text, uint32_t{0}, [&](const CT_TokenArray* pcco) { return vn_Add(pcco, n_Reference); });
}

template <class F>
uint32_t CT_SentenceMatrix::n_WithRecord(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference, F&& f)
{
  const unsigned n = n_Key(pcco_Tokens);
  // The token count is read only when a key was made, so the array is not touched here after a
  // failure.
  return n_WithRecord(n, n != 0 ? pcco_Tokens->n_GetCount() : 0, n_Reference, std::forward<F>(f));
}

template <class F>
uint32_t CT_SentenceMatrix::n_WithRecord(unsigned n, unsigned n_Tokens, uint32_t n_Reference, F&& f)
{
  if (n == 0)
    return 0;
  // The record lives on this stack frame, so f must use it before it returns.
  unsigned char ab_Record[sn_UserRecordSize];
  sv_MakeUserRecord(ab_Record, n_Reference, n_Tokens);
  const uint32_t n_Result = f(n, ab_Record);
  // A result computed under an error is dropped, so a caller never gets a row number together with
  // a failure.
  QLX_RETURN_IF_ERROR(0);
  return n_Result;
}

uint32_t CT_SentenceMatrix::vn_Add(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference)
{
  return n_WithRecord(pcco_Tokens, n_Reference, [&](unsigned n, const unsigned char* pcb) {
    // A stored row keeps its word numbers: they must outlive this process
    // before the row does.
    m_po_Encoder->vv_SecureNumbers();
    QLX_RETURN_IF_ERROR(0u);
    return n_Add(m_an_Features, n, pcb);
  });
}

bool CT_SentenceMatrix::vb_HasKey(const CT_String* pcco_Text)
{
  if (x_OnText(pcco_Text, false, [&](const CT_TokenArray* pcco) { return vb_HasKey(pcco); }))
    return true;
  // When the token form already reported an error, this only adds the location. When there was no
  // tokenizer or text, it sets the no-features error, so a false result comes with an error either
  // way.
  n_NoKey();
  return false;
}

bool CT_SentenceMatrix::vb_HasKey(const CT_TokenArray* pcco_Tokens)
{
  if (n_Key(pcco_Tokens) != 0)
    return true;
  n_NoKey();
  return false;
}

void CT_SentenceMatrix::vv_Delete(const CT_String* pcco_Text, uint32_t n_Row)
{
  x_OnText(pcco_Text, 0, [&](const CT_TokenArray* pcco) {
    vv_Delete(pcco, n_Row);
    return 0;
  });
}

void CT_SentenceMatrix::vv_Delete(const CT_TokenArray* pcco_Tokens, uint32_t n_Row)
{
  // The key is computed again from the tokens, not read from the row, so a different sentence
  // would name the wrong postings.
  const unsigned n = n_Key(pcco_Tokens);
  if (n == 0)
    return;
  v_Delete(m_an_Features, n, n_Row);
  QLX_RETURN_IF_ERROR();
}

void CT_SentenceMatrix::vv_AddStatistic(const CT_String* pcco_Text)
{
  x_OnText(pcco_Text, 0, [&](const CT_TokenArray* pcco) {
    vv_AddStatistic(pcco);
    return 0;
  });
}

void CT_SentenceMatrix::vv_AddStatistic(const CT_TokenArray* pcco_Tokens)
{
  const unsigned n = n_Key(pcco_Tokens);
  if (n == 0)
    return;
  v_AddStatistic(m_an_Features, n);
  QLX_RETURN_IF_ERROR();
}

uint32_t CT_SentenceMatrix::vn_AddLearn(const CT_String* pcco_Text, uint32_t n_Reference)
{
  return x_OnText(pcco_Text, uint32_t{0}, [&](const CT_TokenArray* pcco) { return vn_AddLearn(pcco, n_Reference); });
}

uint32_t CT_SentenceMatrix::vn_AddLearn(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference)
{
  return n_WithRecord(pcco_Tokens, n_Reference,
                      [&](unsigned n, const unsigned char* pcb) { return n_AddLearn(m_an_Features, n, pcb); });
}

void CT_SentenceMatrix::vv_StartCombined()
{
  v_StartCombined();
}

uint32_t CT_SentenceMatrix::vn_AddCombined(const CT_String* pcco_Text, uint32_t n_Reference)
{
  return x_OnText(pcco_Text, uint32_t{0}, [&](const CT_TokenArray* pcco) { return vn_AddCombined(pcco, n_Reference); });
}

uint32_t CT_SentenceMatrix::vn_AddCombined(const CT_TokenArray* pcco_Tokens, uint32_t n_Reference)
{
  return n_WithRecord(pcco_Tokens, n_Reference,
                      [&](unsigned n, const unsigned char* pcb) { return n_AddCombined(m_an_Features, n, pcb); });
}

std::unique_ptr<CT_KeyPlan> CT_SentenceMatrix::vpo_PlanKey(const CT_TokenArray* pcco_Tokens) const
{
  return m_po_Encoder && pcco_Tokens ? m_po_Encoder->vpo_PlanKey(pcco_Tokens) : nullptr;
}

std::unique_ptr<CT_KeyMemo> CT_SentenceMatrix::vpo_MakeKeyMemo() const
{
  return m_po_Encoder ? m_po_Encoder->vpo_MakeKeyMemo() : nullptr;
}

// An add's plan keeps the strings of twice the largest key.
static_assert(CT_SentenceMatrix::sn_MaxFeatures <= CT_WordKeyPlan::sn_KeyFeatures &&
              2 * CT_WordKeyPlan::sn_KeyFeatures <= CT_WordKeyPlan::sn_Prepared);

bool CT_SentenceMatrix::vb_TakesPlan(const CT_KeyPlan* pcco_Plan) const
{
  // A plan is made apart from the add, so it must still answer for the current key limit and
  // new-word switch; a changed switch can turn it down.
  return pcco_Plan && m_po_Encoder && pcco_Plan->vb_Answers(sn_MaxFeatures, m_po_Encoder->b_GetNewFeaturesAllowed());
}

uint32_t CT_SentenceMatrix::vn_AddCombined(const CT_KeyPlan* pcco_Plan, uint32_t n_Reference)
{
  if (pcco_Plan == nullptr)
    return 0;
  // The token count comes from the plan, so the token array itself is no longer needed at this
  // point.
  return n_WithRecord(n_Key(pcco_Plan), pcco_Plan->n_Tokens, n_Reference,
                      [&](unsigned n, const unsigned char* pcb) { return n_AddCombined(m_an_Features, n, pcb); });
}

uint32_t CT_SentenceMatrix::vn_EndCombined()
{
  return n_EndCombined();
}

// ---- Find

unsigned CT_SentenceMatrix::sn_GatherCount(unsigned n_MaxHits)
{
  // 10 hits gather 60 rows, 200 hits gather 1024 because 1200 passes the cap, and 2000 hits gather
  // 2000, since the outer maximum keeps the cap from going below what was asked. The product is 64
  // bits wide so it cannot wrap.
  return std::max(n_MaxHits,
                  static_cast<unsigned>(std::min<uint64_t>(uint64_t{n_MaxHits} * sn_GatherFactor, sn_MaxGather)));
}

unsigned CT_SentenceMatrix::vn_Find(const CT_String* pcco_Text, st_MatrixHit* paso_Hits, unsigned n_MaxHits,
                                    unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode)
{
  // Returning here saves tokenizing the text for a find that could copy nothing.
  if (n_MaxHits == 0)
    return 0;
  return x_OnText(pcco_Text, 0u,
                  [&](const CT_TokenArray* pcco) { return vn_Find(pcco, paso_Hits, n_MaxHits, n_Threshold, eo_Mode); });
}

unsigned CT_SentenceMatrix::vn_Find(const CT_TokenArray* pcco_Tokens, st_MatrixHit* paso_Hits, unsigned n_MaxHits,
                                    unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode)
{
  // A single find is a list of one ask without a shared key, so both ways in rank their rows
  // alike.
  st_FindAsk so_Ask{paso_Hits, n_MaxHits, n_Threshold, eo_Mode, 0};
  vv_FindEach(pcco_Tokens, &so_Ask, 1, nullptr);
  return so_Ask.n_Found;
}

// Works in three stages: asks are grouped into one gather per scoring mode, the index fills the
// gathers in one pass, and each ask then ranks its own part of its gather and copies the best. The
// found counts are set to 0 first, so an early return leaves asks not yet answered empty.
void CT_SentenceMatrix::vv_FindEach(const CT_TokenArray* pcco_Tokens, st_FindAsk* paso_Asks, unsigned n_Asks,
                                    st_QueryKey* pso_Key)
{
  // One gather per mode asked, in the scratch's gathers (their vectors
  // keep their memory from the finds before).
  st_FindScratch& so_Scratch = m_so_Find;
  std::vector<st_Gather>& aso_Gathers = so_Scratch.aso_Gathers;
  // The end is worked out anew at each use because adding a gather can move the vector and make
  // old iterators invalid. Gathers past it are left from earlier finds and must not be matched.
  const auto it_Used = [&] { return aso_Gathers.begin() + so_Scratch.n_Gathers; };
  so_Scratch.n_Gathers = 0;
  std::vector<size_t>& an_GatherOf = so_Scratch.an_GatherOf;
  an_GatherOf.assign(n_Asks, 0);
  for (unsigned a = 0; a < n_Asks; ++a)
  {
    st_FindAsk& so_Ask = paso_Asks[a];
    so_Ask.n_Found = 0;
    if (so_Ask.n_MaxHits == 0)
      continue;
    auto it =
      std::find_if(aso_Gathers.begin(), it_Used(), [&](const st_Gather& so) { return so.eo_Mode == so_Ask.eo_Mode; });
    if (it == it_Used())
    {
      if (so_Scratch.n_Gathers == aso_Gathers.size())
        aso_Gathers.emplace_back();
      it = aso_Gathers.begin() + so_Scratch.n_Gathers++;
      it->eo_Mode = so_Ask.eo_Mode;
      it->n_Count = 0;
      // Starting at the largest value lets the minimum below take the first ask's threshold.
      it->n_Threshold = ~0u;
    }
    // Asks of 5 and 20 hits in one mode gather max(30, 120) = 120 rows; with thresholds 5000 and
    // 3000 the gather uses 3000. One gather thus holds what both asks need.
    it->n_Count = std::max(it->n_Count, sn_GatherCount(so_Ask.n_MaxHits));
    it->n_Threshold = std::min(it->n_Threshold, so_Ask.n_Threshold);
    an_GatherOf[a] = static_cast<size_t>(it - aso_Gathers.begin());
  }
  if (so_Scratch.n_Gathers == 0 || !m_po_Encoder)
    return;
  unsigned an_Own[sn_MaxFeatures];
  const unsigned* pcn_Features = an_Own;
  unsigned n_Features = 0;
  // A key made by an earlier call is reused without encoding again. The tokens are still needed
  // below for their count, so they must be those of the same query.
  if (pso_Key != nullptr && pso_Key->b_Made)
  {
    pcn_Features = pso_Key->an_Features.data();
    n_Features = static_cast<unsigned>(pso_Key->an_Features.size());
  }
  else
  {
    n_Features = n_QueryKey(pcco_Tokens, an_Own);
    if (n_Features == 0)
      return;
    if (pso_Key != nullptr)
    {
      // The key is copied out because the local array ends with this call.
      pso_Key->an_Features.assign(an_Own, an_Own + n_Features);
      pso_Key->b_Made = true;
    }
  }
  std::vector<CT_KVTMatrix::st_FastAsk>& aso_Fast = so_Scratch.aso_Fast;
  aso_Fast.clear();
  for (st_Gather& so : std::span(aso_Gathers.data(), so_Scratch.n_Gathers))
  {
    // The buffers get their full size before their addresses are handed to the index, and must not
    // be resized until the results are read.
    so.an_Rows.resize(so.n_Count);
    so.an_Scores.resize(so.n_Count);
    so.an_Shares.resize(so.n_Count);
    so.ab_Records.resize(size_t{so.n_Count} * sn_UserRecordSize);
    aso_Fast.push_back({so.eo_Mode, so.n_Threshold, so.n_Count, so.an_Rows.data(), so.an_Scores.data(),
                        so.ab_Records.data(), so.an_Shares.data(), 0});
  }
  // The asks passed here lie in the same order as the gathers, so one index serves both lists
  // afterwards.
  v_FindEach(pcn_Features, nullptr, n_Features, aso_Fast.data(), static_cast<unsigned>(aso_Fast.size()));
  QLX_RETURN_IF_ERROR();

  // The query's count is cut like the stored one; otherwise an identical sentence of 70000 tokens
  // would seem 4465 tokens longer than its own row.
  const int i_Tokens = static_cast<int>(std::min(pcco_Tokens->n_GetCount(), 0xFFFFu));
  for (unsigned a = 0; a < n_Asks; ++a)
  {
    st_FindAsk& so_Ask = paso_Asks[a];
    if (so_Ask.n_MaxHits == 0)
      continue;
    const st_Gather& so_Gather = aso_Gathers[an_GatherOf[a]];
    const uint32_t n_Found = aso_Fast[an_GatherOf[a]].n_Found;
    const unsigned char* const pcb_Records = so_Gather.ab_Records.data();
    // The rows this ask gathers: those of its threshold, as many as its count gathers.
    uint32_t n_Rows = 0;
    const unsigned n_AskGather = sn_GatherCount(so_Ask.n_MaxHits);
    // Scores come in falling order, so the first row under the threshold ends the scan. The count
    // limit stops a small ask from ranking rows that were gathered for a larger one of the same
    // mode.
    while (n_Rows < n_Found && n_Rows < n_AskGather && so_Gather.an_Scores[n_Rows] >= so_Ask.n_Threshold)
      ++n_Rows;
    // The rows gathered, by rank: the query's share a row holds, less the
    // difference of the token counts; equal ranks keep the score's order
    // (the gather's). Only the ask's count of them is put in order.
    std::vector<std::pair<int64_t, uint32_t>>& aso_Ranked = so_Scratch.aso_Ranked;
    aso_Ranked.resize(n_Rows);
    for (uint32_t k = 0; k < n_Rows; ++k)
    {
      const unsigned char* pcb_Record = pcb_Records + size_t{k} * sn_UserRecordSize;
      // A row in a list is live: a deleted row's reference or a set reserved
      // field can only come from a damaged table file.
      if (n_ReadU32(pcb_Record) == 0xFFFFFFFF || n_ReadU16(pcb_Record + 6) != 0)
      {
        // Asks answered before this point keep their hits; this one and those after it report none
        // found.
        v_SetError(CT_ExcBase::sn_Corrupt, u"find");
        return;
      }
      const int i_RowTokens = n_ReadU16(pcb_Record + 4);
      // For a query of 10 tokens, a row with share 9000 and 10 tokens ranks 9000, while one with
      // share 9500 and 12 tokens ranks 9500 - 1200 = 8300 and comes after it. Signed 64-bit values
      // are needed because a rank can fall below zero: share 3000 with 8 tokens' difference gives
      // -1800.
      aso_Ranked[k] = {int64_t{so_Gather.an_Shares[k]} - int64_t{sn_LengthWeight} * std::abs(i_RowTokens - i_Tokens),
                       k};
    }
    const size_t n_Copied = std::min<size_t>(n_Rows, so_Ask.n_MaxHits);
    std::partial_sort(aso_Ranked.begin(), aso_Ranked.begin() + static_cast<std::ptrdiff_t>(n_Copied), aso_Ranked.end(),
                      [](const auto& so_X, const auto& so_Y) {
                        // The position breaks ties, which makes the order definite although
                        // partial_sort does not keep equal elements in place.
                        return so_X.first != so_Y.first ? so_X.first > so_Y.first : so_X.second < so_Y.second;
                      });
    for (size_t n = 0; n < n_Copied; ++n)
    {
      const uint32_t k = aso_Ranked[n].second;
      // The hit carries the mode's score, not the rank that ordered it, and the reference is read
      // from the row's record.
      so_Ask.paso_Hits[n] = {so_Gather.an_Scores[k], so_Gather.an_Rows[k],
                             n_ReadU32(pcb_Records + size_t{k} * sn_UserRecordSize)};
    }
    so_Ask.n_Found = static_cast<unsigned>(n_Copied);
  }
}

unsigned CT_SentenceMatrix::vn_MakeMatchTable(CT_Array<unsigned>* pco_Table, unsigned n_Minimum,
                                              const CT_String* pcco_Text, const CT_TokenArray* pcco_Tokens)
{
  if (!m_po_Encoder)
    return 0;
  return x_OnText(pcco_Text, 0u, [&](const CT_TokenArray* pcco) {
    // The tokens made from the text come first and the caller's second. The temporary ones are
    // freed after the call, so the table is filled while they exist.
    return m_po_Encoder->vn_MakeMatchTable(pco_Table, n_Minimum, pcco, pcco_Tokens);
  });
}
