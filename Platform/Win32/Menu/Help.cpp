// WinHelp over a folder of HTML pages.
#include "Platform/Win32/Menu/Help.h"

#include "Platform/Win32/Desktop/Application.h"
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Basis/Services/MessageBox.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace
{
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// The viewer a test named; empty for the desktop's "xdg-open".
std::u16string& so_Viewer()
{
  static std::u16string so;
  return so;
}

std::vector<st_HelpCall>& sao_Calls()
{
  static std::vector<st_HelpCall> sao;
  return sao;
}

QString o_Qt(const std::u16string& o)
{
  return QString::fromUtf16(o.data(), static_cast<qsizetype>(o.size()));
}

// The page a command opens; empty for none.
QString o_PageFor(const QString& o_HelpFile, UINT n_Command, ULONG_PTR n_Data)
{
  const QFileInfo o_Info(o_HelpFile);
  const QString o_Folder = o_Info.isDir() ? o_Info.absoluteFilePath() : o_Info.absolutePath();
  switch (n_Command)
  {
  case HELP_CONTEXT:
    return o_Folder + QLatin1Char('/') + QString::number(n_Data) + QStringLiteral(".html");
  case HELP_CONTENTS:
  case HELP_FINDER:
    return o_Folder + QStringLiteral("/index.html");
  default:
    return QString();
  }
}

// Whether the page could be handed to a viewer: the viewer is on PATH and,
// outside headless runs, starts.
bool sb_Open(const QString& o_Page)
{
  const bool b_Headless = CT_Win32Application::sb_IsHeadless();
  if (b_Headless && so_Viewer().empty())
    return true;
  const QString o_Viewer = so_Viewer().empty() ? QStringLiteral("xdg-open") : o_Qt(so_Viewer());
  if (QStandardPaths::findExecutable(o_Viewer).isEmpty())
    return false;
  return b_Headless || QProcess::startDetached(o_Viewer, {o_Page});
}
}  // namespace

BOOL WinHelpW(HWND h_Window, const WCHAR* qcuz_HelpFile, UINT n_Command, ULONG_PTR n_Data)
{
  st_HelpCall o_Call;
  o_Call.h_Window = h_Window;
  o_Call.o_HelpFile = qcuz_HelpFile != nullptr ? qcuz_HelpFile : u"";
  o_Call.n_Command = n_Command;
  o_Call.n_Data = n_Data;
  const QString o_Page = o_Call.o_HelpFile.empty() ? QString() : o_PageFor(o_Qt(o_Call.o_HelpFile), n_Command, n_Data);
  const bool b_Wanted = n_Command == HELP_CONTEXT || n_Command == HELP_CONTENTS || n_Command == HELP_FINDER;
  const bool b_Found = !o_Page.isEmpty() && QFileInfo(o_Page).isFile();
  if (b_Found)
    o_Call.o_Page = o_Page.toStdU16String();
  sao_Calls().push_back(o_Call);
  if (b_Wanted && !b_Found)
  {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (b_Found && !sb_Open(o_Page))
  {
    SetLastError(ERROR_NO_ASSOCIATION);
    return FALSE;
  }
  return TRUE;
}

BOOL QLX_ShowHelp(HWND h_Window, const WCHAR* qcuz_HelpFile, UINT n_Command, ULONG_PTR n_Data)
{
  if (WinHelpW(h_Window, qcuz_HelpFile, n_Command, n_Data) != FALSE)
    return TRUE;
  const DWORD n_Error = GetLastError();
  const QString o_File = qcuz_HelpFile != nullptr ? QString::fromUtf16(qcuz_HelpFile) : QString();
  const QString o_Page = o_File.isEmpty() ? QStringLiteral("(no help file)") : o_PageFor(o_File, n_Command, n_Data);
  const QString o_Text =
    n_Error == ERROR_NO_ASSOCIATION
      ? QStringLiteral("The help page %1 cannot be shown: no program to show it was found (xdg-open).").arg(o_Page)
      : QStringLiteral("The help page %1 is not installed.").arg(o_Page);
  MessageBoxW(h_Window, o_Text.toStdU16String().c_str(), u"Quelix Help", MB_OK | MB_ICONINFORMATION);
  SetLastError(n_Error);
  return FALSE;
}

BOOL QLX_ShowHelpA(HWND h_Window, const char* qccz_HelpFile, UINT n_Command, ULONG_PTR n_Data)
{
  const std::u16string o_File = qccz_HelpFile != nullptr ? qlx_win32::o_FromAnsi(qccz_HelpFile) : std::u16string();
  return QLX_ShowHelp(h_Window, o_File.c_str(), n_Command, n_Data);
}

void QLX_SetHelpViewer(const std::u16string& o_Program)
{
  so_Viewer() = o_Program;
}

BOOL WinHelpA(HWND h_Window, const char* qccz_HelpFile, UINT n_Command, ULONG_PTR n_Data)
{
  const std::u16string o_File = qccz_HelpFile != nullptr ? qlx_win32::o_FromAnsi(qccz_HelpFile) : std::u16string();
  return WinHelpW(h_Window, o_File.c_str(), n_Command, n_Data);
}

std::vector<st_HelpCall> QLX_GetHelpCalls()
{
  return sao_Calls();
}

void QLX_ClearHelpCalls()
{
  sao_Calls().clear();
}
