// qlx-dialog-shot: makes a dialog from a template, lets it draw, and saves
// the window as the screen shows it (frame included) to a PNG file. It runs
// headless at 96 dpi with the pinned fonts, so a picture is the same on
// every machine; the golden pictures of dialogs are made with it.
// Templates from compiled resources are not there yet: the one template it
// knows is the window layer's sample dialog.
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Testing/SampleDialog.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "tools/ToolHelp.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstring>

namespace
{
const char sqccz_Help[] =
    "usage: qlx-dialog-shot [--compare GOLDEN.png] OUT.png\n"
    "Draws the sample dialog and saves it to OUT.png.\n"
    "  --compare GOLDEN.png  also compares the picture with GOLDEN.png pixel\n"
    "                        for pixel; exit status 1 when any pixel differs\n";

INT_PTR CALLBACK si_Proc(HWND h_Dialog, UINT n_Message, WPARAM, LPARAM)
{
  if (n_Message != WM_INITDIALOG)
    return FALSE;
  CT_SampleDialog::sv_Fill(h_Dialog);
  return TRUE;
}
}  // namespace

int main(int i_Argc, char** aqcz_Argv)
{
  if (tool_help::sb_PrintHelp(i_Argc, aqcz_Argv, sqccz_Help))
    return tool_help::si_Done;
  const char* qccz_Golden = nullptr;
  const char* qccz_Out = nullptr;
  bool b_Wrong = false;
  for (int i = 1; i < i_Argc && !b_Wrong; ++i)
  {
    if (std::strcmp(aqcz_Argv[i], "--compare") == 0 && i + 1 < i_Argc)
      qccz_Golden = aqcz_Argv[++i];
    else if (aqcz_Argv[i][0] != '-' && qccz_Out == nullptr)
      qccz_Out = aqcz_Argv[i];
    else
      b_Wrong = true;
  }
  if (b_Wrong || qccz_Out == nullptr)
  {
    std::fputs(sqccz_Help, stderr);
    return tool_help::si_Usage;
  }
  CT_Win32TestApp o_App;
  const HWND h_Dialog = CreateDialogIndirectParamW(nullptr, &CT_SampleDialog::sro_Template(), nullptr, si_Proc, 0);
  if (h_Dialog == nullptr)
  {
    std::fputs("qlx-dialog-shot: the dialog could not be made\n", stderr);
    return tool_help::si_Failed;
  }
  SetForegroundWindow(h_Dialog);
  CT_Win32TestApp::sv_PumpUntilIdle();
  const QImage o_Picture = CT_SampleDialog::so_Grab(h_Dialog);
  DestroyWindow(h_Dialog);
  if (o_Picture.isNull() || !o_Picture.save(QString::fromUtf8(qccz_Out), "PNG"))
  {
    std::fprintf(stderr, "qlx-dialog-shot: cannot write %s\n", qccz_Out);
    return tool_help::si_Failed;
  }
  if (qccz_Golden == nullptr)
    return tool_help::si_Done;
  const QImage o_Golden = QImage(QString::fromUtf8(qccz_Golden)).convertToFormat(QImage::Format_RGB32);
  if (o_Golden != o_Picture)
  {
    std::fprintf(stderr, "qlx-dialog-shot: %s differs from %s\n", qccz_Out, qccz_Golden);
    return tool_help::si_Failed;
  }
  return tool_help::si_Done;
}
