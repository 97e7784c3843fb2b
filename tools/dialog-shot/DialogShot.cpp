// qlx-dialog-shot: makes a dialog from a template, lets it draw, and saves
// the window as the screen shows it (frame included) to a PNG file. It runs
// headless at 96 dpi with the pinned fonts, so a picture is the same on
// every machine; the golden pictures of dialogs are made with it.
// Templates from compiled resources are not there yet: it knows the window
// layer's sample dialog, its sample property sheet, and the open dialog
// showing a folder.
#include "Platform/Win32/CommonDialog/FileDialog.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Testing/SampleDialog.h"
#include "Platform/Win32/Testing/SampleSheet.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "tools/ToolHelp.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstring>

namespace
{
const char sqccz_Help[] = "usage: qlx-dialog-shot [--sheet | --open FOLDER] [--compare GOLDEN.png] OUT.png\n"
                          "Draws the sample dialog and saves it to OUT.png.\n"
                          "  --sheet               draws the sample property sheet instead\n"
                          "  --open FOLDER         draws the open dialog showing FOLDER instead\n"
                          "  --compare GOLDEN.png  also compares the picture with GOLDEN.png pixel\n"
                          "                        for pixel; exit status 1 when any pixel differs\n";

INT_PTR CALLBACK si_Proc(HWND h_Dialog, UINT n_Message, WPARAM, LPARAM)
{
  if (n_Message != WM_INITDIALOG)
    return FALSE;
  CT_SampleDialog::sv_Fill(h_Dialog);
  return TRUE;
}

QImage so_OpenPicture;

// Takes the picture once the dialog runs, then closes it.
UINT_PTR CALLBACK sn_Hook(HWND h_Hook, UINT n_Message, WPARAM, LPARAM l)
{
  if (n_Message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(l)->code != CDN_INITDONE)
    return FALSE;
  const HWND h_Dialog = GetParent(h_Hook);
  CT_Win32TestApp::sv_PumpUntilIdle();
  so_OpenPicture = CT_SampleDialog::so_Grab(h_Dialog);
  PostMessageW(h_Dialog, WM_COMMAND, IDCANCEL, 0);
  return FALSE;
}

QImage so_Open(const char* qccz_Folder)
{
  const std::u16string o_Folder = QString::fromUtf8(qccz_Folder).toStdU16String();
  WCHAR au_File[256] = {};
  OPENFILENAMEW so{};
  so.lStructSize = sizeof so;
  so.lpstrFilter = u"Translation memories (*.tmx)\0*.tmx\0All files (*.*)\0*.*\0";
  so.nFilterIndex = 1;
  so.lpstrFile = au_File;
  so.nMaxFile = 256;
  so.lpstrInitialDir = o_Folder.c_str();
  so.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_SHOWHELP | OFN_FILEMUSTEXIST;
  so.lpfnHook = sn_Hook;
  GetOpenFileNameW(&so);
  return so_OpenPicture;
}

QImage so_Window(HWND h_Window)
{
  if (h_Window == nullptr)
    return QImage();
  SetForegroundWindow(h_Window);
  CT_Win32TestApp::sv_PumpUntilIdle();
  QImage o_Picture = CT_SampleDialog::so_Grab(h_Window);
  DestroyWindow(h_Window);
  return o_Picture;
}
}  // namespace

int main(int i_Argc, char** aqcz_Argv)
{
  if (tool_help::sb_PrintHelp(i_Argc, aqcz_Argv, sqccz_Help))
    return tool_help::si_Done;
  const char* qccz_Golden = nullptr;
  const char* qccz_Out = nullptr;
  const char* qccz_Folder = nullptr;
  bool b_Sheet = false;
  bool b_Wrong = false;
  for (int i = 1; i < i_Argc && !b_Wrong; ++i)
  {
    if (std::strcmp(aqcz_Argv[i], "--compare") == 0 && i + 1 < i_Argc)
      qccz_Golden = aqcz_Argv[++i];
    else if (std::strcmp(aqcz_Argv[i], "--sheet") == 0 && qccz_Folder == nullptr)
      b_Sheet = true;
    else if (std::strcmp(aqcz_Argv[i], "--open") == 0 && i + 1 < i_Argc && !b_Sheet)
      qccz_Folder = aqcz_Argv[++i];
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
  QImage o_Picture;
  if (b_Sheet)
    o_Picture = so_Window(CT_SampleSheet::sh_Open());
  else if (qccz_Folder != nullptr)
    o_Picture = so_Open(qccz_Folder);
  else
    o_Picture = so_Window(CreateDialogIndirectParamW(nullptr, &CT_SampleDialog::sro_Template(), nullptr, si_Proc, 0));
  if (o_Picture.isNull())
  {
    std::fputs("qlx-dialog-shot: the dialog could not be made\n", stderr);
    return tool_help::si_Failed;
  }
  if (!o_Picture.save(QString::fromUtf8(qccz_Out), "PNG"))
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
