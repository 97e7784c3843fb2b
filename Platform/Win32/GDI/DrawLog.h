// What a recording or counting DC keeps: the drawing calls made on it, one
// line each, and how many times each pixel of its surface was written.
#pragma once

#include <string>
#include <vector>

class CT_GdiDc;

class CT_DrawLog
{
public:
  CT_DrawLog(bool b_Record, bool b_Count, int i_Width, int i_Height);

  // A line "Name arguments" for a recording DC; nothing otherwise.
  void v_Record(std::string o_Line);
  void v_CountWrite(int x, int y);
  int i_GetCount(int x, int y) const;

  bool m_b_Record;
  bool m_b_Count;
  std::vector<std::string> m_ao_Calls;

private:
  int m_i_Width;
  int m_i_Height;
  std::vector<int> m_ai_Counts;
};

// Records a call on the DC when it records (printf format).
void sv_Record(CT_GdiDc& ro_Dc, const char* qccz_Format, ...) __attribute__((format(printf, 2, 3)));
