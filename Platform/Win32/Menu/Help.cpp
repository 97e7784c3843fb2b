// WinHelp over a folder of HTML pages.
#include "Platform/Win32/Menu/Help.h"

#include "Platform/Win32/Desktop/Application.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace
{
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;

std::vector<st_HelpCall>& sao_Calls()
{
  static std::vector<st_HelpCall> sao;
  return sao;
}

QString o_Qt(const std::u16string& o) { return QString::fromUtf16(o.data(), static_cast<qsizetype>(o.size())); }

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
  if (b_Found && !CT_Win32Application::sb_IsHeadless())
    QProcess::startDetached(QStringLiteral("xdg-open"), {o_Page});
  return TRUE;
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
