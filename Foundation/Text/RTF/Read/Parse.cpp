/*
 * Drives the token loop for derived parsers: v_Set fixes the starting level and count, b_Parse
 * feeds vb_Parse, and the scanner's count afterwards tells whether anything was consumed.
 */
#include "Foundation/Text/RTF/Read/Parse.h"

#include "Platform/Basis/Core/ErrorManager.h"

void CT_RTF_Parse::v_Set(CT_RTF_Scanner* pco_Scanner, int i_Level)
{
  m_pco_Scanner = pco_Scanner;
  if (!pco_Scanner)
    return;
  m_i_Level = i_Level == -1 ? pco_Scanner->i_GetLevel() : i_Level;
  m_n_Tokens = pco_Scanner->n_GetTokens();
}

bool CT_RTF_Parse::b_Parse()
{
  if (!m_pco_Scanner)
    return false;
  // Not read afresh: tokens pulled from the scanner since the last v_Set or b_Parse count as
  // progress too.
  const uint32_t n_Start = m_n_Tokens;
  while (const CT_RTF_Scanner::st_Token* pcso = m_pco_Scanner->pcso_GetNextToken())
    if (!vb_Parse(pcso))
      break;
  m_n_Tokens = m_pco_Scanner->n_GetTokens();
  // The loop ends alike on a null token and a declined one, so only the pending error marks
  // failure.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return m_n_Tokens != n_Start;
}

bool CT_RTF_Parse::vb_Parse(const CT_RTF_Scanner::st_Token* pcso_Token)
{
  // Started at level 2, a closing that leaves the scanner at 2 ended an inner group and is taken;
  // one that leaves 1 stops the parse.
  if (pcso_Token->eo_Kind == CT_RTF_Scanner::es_GroupClosing && m_pco_Scanner->i_GetLevel() < m_i_Level)
  {
    m_pco_Scanner->v_UngetToken();
    return false;
  }
  return true;
}

const CT_RTF_Scanner::st_Token* CT_RTF_Parse::pcso_SkipIntoClosing()
{
  // Captured before the loop, since reading moves the scanner's level. Unlike in vb_Parse, the
  // closing found stays consumed.
  const int i_Level = m_pco_Scanner->i_GetLevel();
  while (const CT_RTF_Scanner::st_Token* pcso = m_pco_Scanner->pcso_GetNextToken())
    if (pcso->i_Level < i_Level)
      return pcso;
  return nullptr;
}
