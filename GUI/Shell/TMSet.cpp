// CT_TMSet: the translation memories the program has open (TMSet.h).
#include "GUI/Shell/TMSet.h"

#include "Platform/Basis/Files/WinFile.h"
#include "TranslationMemory/TranslationMemory.h"

CT_TMSet::CT_TMSet() = default;

CT_TMSet::~CT_TMSet()
{
  v_DeleteAll();
}

void CT_TMSet::v_DeleteAll()
{
  m_pco_Main.reset();
  while (!m_apo_Further.empty())
    m_apo_Further.pop_back();
  m_pco_Background.reset();
}

void CT_TMSet::v_SetMainTM(CT_TranslationMemory* pco_TM)
{
  // The old TM goes (and closes) before the new one is held.
  m_pco_Main.reset();
  m_pco_Main.reset(pco_TM);
}

void CT_TMSet::v_AddTM(CT_TranslationMemory* pco_TM)
{
  m_apo_Further.emplace_back(pco_TM);
}

CT_TranslationMemory* CT_TMSet::pco_GetTMAt(unsigned n) const
{
  return n >= 1 && n <= m_apo_Further.size() ? m_apo_Further[n - 1].get() : nullptr;
}

void CT_TMSet::v_SetBackgroundTM(const CT_String* pcco_File, const CT_String* pcco_User)
{
  m_pco_Background.reset();
  if (pcco_File == nullptr || pcco_File->vb_IsEmpty())
    return;
  const CT_WinFile o_File(*pcco_File);
  m_pco_Background = std::make_unique<CT_TranslationMemory>(&o_File, pcco_User);
}

bool CT_TMSet::b_IsMainTMLarge() const
{
  // The row count of a fuzzy index that is not open is an error, not 0.
  return b_IsMainTMOpen() && m_pco_Main->n_GetRows() > sn_LargeRows;
}

bool CT_TMSet::b_IsMainTMOpen() const
{
  return m_pco_Main && m_pco_Main->b_IsOpen();
}
