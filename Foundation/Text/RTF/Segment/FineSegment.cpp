/*
 * Resets, copies and prints marks that carry the properties of a possible sentence end. Both
 * resets run the base mark's reset first and then replace the properties as one block, so a field
 * added to st_StopProperties is carried along without a change here. The printout names its fields
 * one by one and has to be extended by hand.
 */
#include "Foundation/Text/RTF/Segment/FineSegment.h"

#include "Foundation/Text/RTF/Model/Trace.h"

#include <string>

QLX_DEFINE_TYPE(CT_RTF_FineSegment, CT_RTF_Mark)
QLX_DEFINE_CLASS_POOL(CT_RTF_FineSegment, 32)

void CT_RTF_FineSegment::sv_Init()
{
  static CT_RTF_FineSegment so_Object(&sco_Type);
}

void CT_RTF_FineSegment::vv_Set()
{
  CT_RTF_Mark::vv_Set();
  m_so_Properties = st_StopProperties{};
}

void CT_RTF_FineSegment::v_Set(const CT_RTF_FineSegment* pcco_Other)
{
  CT_RTF_Mark::vv_Set();
  m_so_Properties = pcco_Other->m_so_Properties;
}

CT_RTF_Mark* CT_RTF_FineSegment::vpco_Copy() const
{
  return new CT_RTF_FineSegment(this);
}

void CT_RTF_FineSegment::vv_Print() const
{
  CT_RTF_Mark::vv_Print();
  const st_StopProperties& so = m_so_Properties;
  // A tab and a line feed are spelled out; any other stop shows its low byte.
  std::string o_Stop;
  if (so.u_StopCharacter == u'\t')
    o_Stop = "\\t";
  else if (so.u_StopCharacter == u'\n')
    o_Stop = "\\n";
  else
    o_Stop = std::string(1, static_cast<char>(so.u_StopCharacter & 0xFF));
  // The format's %d takes an int, while the properties are uint32_t.
  const auto i = [](uint32_t n) { return static_cast<int>(n); };
  CT_RTF_Out::sv_Output("<fine:%d/%d ld%d od%d ns%d fa%d ga%d '%s' d%d b%d t%d lf%d of%d>", i(so.n_Characters),
                        i(so.n_Words), i(so.b_SingleLetterDot), i(so.b_OrdinalNumber), i(so.b_NumberStop),
                        i(so.b_ListAbbreviation), i(so.b_GuessedAbbreviation), o_Stop.c_str(), i(so.n_Dots),
                        i(so.n_BlanksAfter), i(so.n_TabsAfter), i(so.b_FollowedByLowerCase), i(so.b_OrdinalFollower));
}
