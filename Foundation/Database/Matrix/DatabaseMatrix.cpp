// CT_DatabaseMatrix: the hit buffers and the empty record operations.
#include "Foundation/Database/Matrix/DatabaseMatrix.h"

#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"

#include <algorithm>

QLX_DEFINE_TYPE(CT_DatabaseMatrix, CT_Matrix)

CT_DatabaseMatrix::CT_DatabaseMatrix(const CT_WinFile* pcco_File) : CT_Matrix(pcco_File)
{
  v_Init(sn_InitialHits);
}

CT_DatabaseMatrix::CT_DatabaseMatrix(CT_Type* pco_Type) : CT_Matrix(pco_Type) {}

void CT_DatabaseMatrix::sv_Init()
{
  // Constructed on the first call alone and kept until the program ends; later calls do nothing.
  static CT_DatabaseMatrix so_Prototype(&sco_Type);
}

CT_DatabaseMatrix::~CT_DatabaseMatrix()
{
  v_Exit();
}

// Both arrays get the same length, which n_GetMaxHits relies on when it reads only m_an_Rows; old
// entries are overwritten with zeros.
void CT_DatabaseMatrix::v_Init(unsigned n)
{
  m_an_Rows.assign(n, 0);
  m_an_Scores.assign(n, 0);
}

void CT_DatabaseMatrix::v_Exit()
{
  // Swapping with an empty temporary gives the memory back, which clear() would not, as it keeps
  // the capacity.
  std::vector<uint32_t>().swap(m_an_Rows);
  std::vector<uint32_t>().swap(m_an_Scores);
}

void CT_DatabaseMatrix::v_SizeBuffers(unsigned n)
{
  // From 64 entries, a request for 100 makes zeroed buffers of 100, and a later one for 80 keeps
  // them with their contents. Hits held before a growth are lost.
  if (n > n_GetMaxHits())
    v_Init(n);
}

void CT_DatabaseMatrix::v_ClearBuffers()
{
  std::fill(m_an_Rows.begin(), m_an_Rows.end(), 0);
  std::fill(m_an_Scores.begin(), m_an_Scores.end(), 0);
}

void CT_DatabaseMatrix::vv_Create(int, CT_Language::et_Primary, CT_Language::et_Sub, et_MatrixSource, unsigned) {}
void CT_DatabaseMatrix::vv_Open(et_Lock, CT_Language::et_Primary, CT_Language::et_Sub, et_MatrixSource) {}
// Returns 0 without setting an error, so a caller cannot take the absence of an error as a sign
// that a row was added.
uint32_t CT_DatabaseMatrix::vn_Add(const CT_String*, uint32_t)
{
  return 0;
}
uint32_t CT_DatabaseMatrix::vn_Add(const CT_TokenArray*, uint32_t)
{
  return 0;
}
bool CT_DatabaseMatrix::vb_HasKey(const CT_String*)
{
  return true;
}
bool CT_DatabaseMatrix::vb_HasKey(const CT_TokenArray*)
{
  return true;
}
void CT_DatabaseMatrix::vv_Delete(const CT_String*, uint32_t) {}
void CT_DatabaseMatrix::vv_Delete(const CT_TokenArray*, uint32_t) {}
void CT_DatabaseMatrix::vv_AddStatistic(const CT_String*) {}
void CT_DatabaseMatrix::vv_AddStatistic(const CT_TokenArray*) {}
uint32_t CT_DatabaseMatrix::vn_AddLearn(const CT_String*, uint32_t)
{
  return 0;
}
uint32_t CT_DatabaseMatrix::vn_AddLearn(const CT_TokenArray*, uint32_t)
{
  return 0;
}
void CT_DatabaseMatrix::vv_StartCombined() {}
uint32_t CT_DatabaseMatrix::vn_AddCombined(const CT_String*, uint32_t)
{
  return 0;
}
uint32_t CT_DatabaseMatrix::vn_AddCombined(const CT_TokenArray*, uint32_t)
{
  return 0;
}
// Null sends the caller to the token form of vn_AddCombined, in step with vb_TakesPlan, which
// refuses every plan.
std::unique_ptr<CT_KeyPlan> CT_DatabaseMatrix::vpo_PlanKey(const CT_TokenArray*) const
{
  return nullptr;
}
std::unique_ptr<CT_KeyMemo> CT_DatabaseMatrix::vpo_MakeKeyMemo() const
{
  return nullptr;
}
bool CT_DatabaseMatrix::vb_TakesPlan(const CT_KeyPlan*) const
{
  return false;
}
uint32_t CT_DatabaseMatrix::vn_AddCombined(const CT_KeyPlan*, uint32_t)
{
  return 0;
}
uint32_t CT_DatabaseMatrix::vn_EndCombined()
{
  return 0;
}
unsigned CT_DatabaseMatrix::vn_Find(const CT_String*, st_MatrixHit*, unsigned, unsigned, CT_KVTMatrix::et_ScoringMode)
{
  return 0;
}
unsigned CT_DatabaseMatrix::vn_Find(const CT_TokenArray*, st_MatrixHit*, unsigned, unsigned,
                                    CT_KVTMatrix::et_ScoringMode)
{
  return 0;
}
void CT_DatabaseMatrix::vv_FindEach(const CT_TokenArray*, st_FindAsk* paso_Asks, unsigned n_Asks, st_QueryKey*)
{
  // Each count is set although nothing is searched, since a caller would otherwise read whatever
  // n_Found held before. The hit lists and the query key are not touched.
  for (unsigned k = 0; k < n_Asks; ++k)
    paso_Asks[k].n_Found = 0;
}
// The table is left as it came, not emptied; the 0 returned is the only answer.
unsigned CT_DatabaseMatrix::vn_MakeMatchTable(CT_Array<unsigned>*, unsigned, const CT_String*, const CT_TokenArray*)
{
  return 0;
}
unsigned CT_DatabaseMatrix::vn_GetUsedColumns()
{
  return 0;
}
