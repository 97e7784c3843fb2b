#include "GUI/Frame/FrameCommands.h"

CT_LV_FrameCommands::CT_LV_FrameCommands(st_LV_Frame& so_Frame) : m_so_Frame(so_Frame) {}

CT_LV_FrameCommands::~CT_LV_FrameCommands() = default;

bool CT_LV_FrameCommands::b_OpenTM(const CT_String*, const CT_String*, const CT_String*)
{
  return m_so_Frame.b_TMOpen;
}

void CT_LV_FrameCommands::v_CloseTM() {}

BEGIN_MESSAGE_MAP(CT_LV_FrameCommands, CCmdTarget)
END_MESSAGE_MAP()
