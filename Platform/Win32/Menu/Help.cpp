// WinHelp over a folder of HTML pages.
#include "Platform/Win32/Menu/Help.h"

#include "Platform/Win32/Desktop/Application.h"
#include "Platform/Win32/OwnTexts.h"
#include "Platform/Win32/User/Window.h"
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"

#include <QCoreApplication>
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

QString o_ViewerName()
{
  return so_Viewer().empty() ? QStringLiteral("xdg-open") : o_Qt(so_Viewer());
}

// A help box in the dialog language (the language module's table, else
// the layer's own English one) over the window, or over the active window
// when that one has gone meanwhile.
void v_Tell(HWND h_Window, qlx_win32::et_OwnText e_Text, const QStringList& ao_Args)
{
  const HINSTANCE h_Language = CT_LoadString::sh_GetLanguageModule();
  QString o_Text = o_Qt(qlx_win32::o_OwnText(h_Language, e_Text));
  for (const QString& ro : ao_Args)
    o_Text = o_Text.arg(ro);
  const std::u16string o_Caption = qlx_win32::o_OwnText(h_Language, qlx_win32::es_TextHelpCaption);
  const HWND h_Owner = h_Window != nullptr && IsWindow(h_Window) ? h_Window : GetActiveWindow();
  MessageBoxW(h_Owner, o_Text.toStdU16String().c_str(), o_Caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

// Starts the viewer on the page. Its end is watched: a viewer that ends
// with a failure (xdg-open finding no browser to show the page ends with
// status 3) is told over the window. The process is the application's
// child, ended with it (a browser the viewer started lives on).
bool sb_StartViewer(HWND h_Window, const QString& o_Viewer, const QString& o_Page)
{
  auto* pco_Process = new QProcess(QCoreApplication::instance());
  pco_Process->setProcessChannelMode(QProcess::ForwardedChannels);
  pco_Process->setStandardInputFile(QProcess::nullDevice());
  QObject::connect(pco_Process, &QProcess::finished, pco_Process,
                   [pco_Process, h_Window, o_Viewer, o_Page](int i_Status, QProcess::ExitStatus e_How) {
                     pco_Process->deleteLater();
                     if (e_How == QProcess::NormalExit && i_Status == 0)
                       return;
                     v_Tell(h_Window, qlx_win32::es_TextHelpViewerFailed,
                            {o_Page, o_Viewer,
                             e_How == QProcess::NormalExit ? QString::number(i_Status) : QStringLiteral("(crashed)")});
                   });
  pco_Process->start(o_Viewer, {o_Page});
  if (pco_Process->waitForStarted(5000))
    return true;
  delete pco_Process;
  return false;
}

// Whether the page could be handed to a viewer: the viewer is on PATH and,
// outside headless runs (or when a test named the viewer), starts.
bool sb_Open(HWND h_Window, const QString& o_Page)
{
  const bool b_Headless = CT_Win32Application::sb_IsHeadless();
  if (b_Headless && so_Viewer().empty())
    return true;
  const QString o_Viewer = o_ViewerName();
  if (QStandardPaths::findExecutable(o_Viewer).isEmpty())
    return false;
  return sb_StartViewer(h_Window, o_Viewer, o_Page);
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
  if (b_Found && !sb_Open(h_Window, o_Page))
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
  if (n_Error == ERROR_NO_ASSOCIATION)
    v_Tell(h_Window, qlx_win32::es_TextHelpNoViewer, {o_Page, o_ViewerName()});
  else
    v_Tell(h_Window, qlx_win32::es_TextHelpNotInstalled, {o_Page});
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
