// CT_LV_FrameCommands: the commands of the main window's menu bar,
// accelerators and match buttons, with their enable and check states, and
// the procedures behind them (open, create and close a TM, set-up, import,
// export, reorganise, options, dialog language, about).
//
// The main frame routes every command and command update to this object
// after its own message maps (OnCmdMsg). The commands work on the frame's
// members (st_LV_Frame), borrowed for the object's life. Every failure of a
// component is reported through the error reporter after its location is
// added; the command then ends. The automation layer enters through the
// public procedures below. GUI thread only.
#pragma once

#include "GUI/Frame/FrameState.h"

#include "Platform/MFC/CmdTarget.h"

class CT_String;

class CT_LV_FrameCommands : public CCmdTarget
{
public:
  explicit CT_LV_FrameCommands(st_LV_Frame& so_Frame);
  ~CT_LV_FrameCommands() override;

  // Opens the TM at the path, or asks for one with the file dialog when the
  // path is null. Without a password the TM's passwords are asked through
  // the dialogs; with one (an automation open) the level comes from the
  // first letter of the mode. True when the TM is the open main TM.
  bool b_OpenTM(const CT_String* pcco_Path, const CT_String* pcco_Password = nullptr,
                const CT_String* pcco_Mode = nullptr);
  // Closes the main TM (none open: nothing happens).
  void v_CloseTM();

protected:
  DECLARE_MESSAGE_MAP()

private:
  st_LV_Frame& m_so_Frame;
};
