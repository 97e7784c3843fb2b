/*
 * Keeps an optional history of drawing on a DC: call lines and per-pixel write counts, each
 * switched on separately. sv_Record formats a line only if the DC has a recording log, then hands
 * it to the log.
 */
#include "Platform/Win32/GDI/DrawLog.h"

#include "Platform/Win32/GDI/GdiInt.h"

#include <cstdarg>
#include <cstdio>

CT_DrawLog::CT_DrawLog(bool b_Record, bool b_Count, int i_Width, int i_Height)
  : m_b_Record(b_Record), m_b_Count(b_Count), m_i_Width(i_Width), m_i_Height(i_Height)
{
  if (b_Count)
    m_ai_Counts.assign(static_cast<size_t>(i_Width) * static_cast<size_t>(i_Height), 0);
}

void CT_DrawLog::v_Record(std::string o_Line)
{
  if (m_b_Record)
    m_ao_Calls.push_back(std::move(o_Line));
}

void CT_DrawLog::v_CountWrite(int x, int y)
{
  // Counts lie row by row: with width 10, pixel (3, 2) is entry 23. Writes outside the surface are
  // ignored.
  if (m_b_Count && x >= 0 && y >= 0 && x < m_i_Width && y < m_i_Height)
    ++m_ai_Counts[static_cast<size_t>(y) * static_cast<size_t>(m_i_Width) + static_cast<size_t>(x)];
}

int CT_DrawLog::i_GetCount(int x, int y) const
{
  if (!m_b_Count || x < 0 || y < 0 || x >= m_i_Width || y >= m_i_Height)
    return -1;
  return m_ai_Counts[static_cast<size_t>(y) * static_cast<size_t>(m_i_Width) + static_cast<size_t>(x)];
}

void sv_Record(CT_GdiDc& ro_Dc, const char* qccz_Format, ...)
{
  if (!ro_Dc.m_pco_Log || !ro_Dc.m_pco_Log->m_b_Record)
    return;
  char ac_Line[512];
  va_list o_Args;
  va_start(o_Args, qccz_Format);
  // Longer lines are cut to 511 characters.
  std::vsnprintf(ac_Line, sizeof ac_Line, qccz_Format, o_Args);
  va_end(o_Args);
  ro_Dc.m_pco_Log->v_Record(ac_Line);
}
