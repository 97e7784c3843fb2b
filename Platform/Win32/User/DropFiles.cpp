// Qt's drag-and-drop events on a window's widget become WM_DROPFILES with
// an HDROP; the HDROP calls read and free it.
#include "Platform/Win32/User/DropFiles.h"

#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// Turns local files dropped on a widget into a posted WM_DROPFILES and answers the receiver's
// questions about the drop. DragAcceptFiles marks the window and puts one shared event filter on
// its widget; the filter gathers the paths into a heap object, enters it in the live set and posts
// its address. From then on the receiver owns it: the query calls look the handle up in that set,
// and DragFinish takes it out and deletes it. The set has no lock, so all of this belongs on one
// thread.
struct HDROP__
{
  std::vector<std::u16string> ao_Paths;
  // May be negative or past the client area when the drop lands on the frame, the menu bar or a
  // scroll bar.
  POINT so_Point{};
  bool b_InClient = true;
};

namespace qlx_win32
{
namespace
{
constexpr const char* kqccz_WindowProperty = "qlxDropWindow";

// The drops given out and not yet finished.
std::set<HDROP>& rah_Live()
{
  static std::set<HDROP> sah_Live;
  return sah_Live;
}

// Compares the address only and does not read through it, so a handle already finished can still
// be asked about.
HDROP pso_Live(HDROP h_Drop)
{
  return rah_Live().count(h_Drop) != 0 ? h_Drop : nullptr;
}

// Keeps the order of the URL list, which becomes the file index of DragQueryFile. An empty result
// is the filter's sign to refuse the drop.
std::vector<std::u16string> ao_LocalPaths(const QMimeData* pco_Data)
{
  std::vector<std::u16string> ao;
  if (pco_Data == nullptr || !pco_Data->hasUrls())
    return ao;
  for (const QUrl& o_Url : pco_Data->urls())
    if (o_Url.isLocalFile() && !o_Url.toLocalFile().isEmpty())
      ao.push_back(o_Url.toLocalFile().toStdU16String());
  return ao;
}

class CT_DropFilter : public QObject
{
public:
  bool eventFilter(QObject* pco_Object, QEvent* pco_Event) override
  {
    const QEvent::Type e = pco_Event->type();
    if (e != QEvent::DragEnter && e != QEvent::DragMove && e != QEvent::Drop)
      return false;
    // Qt's drag-enter and drag-move events derive from QDropEvent, so one cast serves the three
    // types let through above.
    auto* pco_Drop = static_cast<QDropEvent*>(pco_Event);
    const auto h_Window = reinterpret_cast<HWND>(pco_Object->property(kqccz_WindowProperty).value<quintptr>());
    const st_Window* pso_Window = pso_Peek(h_Window);
    // Read anew for each event: clearing the style bit stops drops even while the filter is still
    // installed.
    const bool b_Takes = pso_Window != nullptr && (GetWindowLongPtrW(h_Window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
    std::vector<std::u16string> ao_Paths =
      b_Takes ? ao_LocalPaths(pco_Drop->mimeData()) : std::vector<std::u16string>();
    if (ao_Paths.empty())
    {
      pco_Drop->ignore();
      return true;
    }
    pco_Drop->setDropAction(Qt::CopyAction);
    pco_Drop->accept();
    // Entering and moving only need the answer; a handle is made for the drop itself, so none is
    // left over from a drag that goes elsewhere.
    if (e != QEvent::Drop)
      return true;
    // Qt gives the position from the widget's corner, which includes the drawn frame. With insets
    // of 2 left and 22 top, a drop at (10, 15) becomes (8, -7), outside the client area.
    const st_Insets so_Insets = so_DrawnInsets(*pso_Window);
    auto* pso = new HDROP__;
    pso->ao_Paths = std::move(ao_Paths);
    pso->so_Point = POINT{static_cast<LONG>(pco_Drop->position().x()) - so_Insets.i_Left,
                          static_cast<LONG>(pco_Drop->position().y()) - so_Insets.i_Top};
    RECT so_Client{};
    GetClientRect(h_Window, &so_Client);
    pso->b_InClient = pso->so_Point.x >= 0 && pso->so_Point.y >= 0 && pso->so_Point.x < so_Client.right &&
                      pso->so_Point.y < so_Client.bottom;
    // Entered before posting, so the handle is already valid when the receiver gets the message.
    rah_Live().insert(pso);
    // Without a posted message nobody would call DragFinish, so the object is freed here.
    if (!PostMessageW(h_Window, WM_DROPFILES, reinterpret_cast<WPARAM>(pso), 0))
    {
      rah_Live().erase(pso);
      delete pso;
    }
    return true;
  }
};

CT_DropFilter& rco_Filter()
{
  static CT_DropFilter sco_Filter;
  return sco_Filter;
}

template <typename Char>
UINT n_Query(HDROP h_Drop, UINT n_File, Char* qc_Path, UINT n_Max,
             std::basic_string<Char> (*pf_Convert)(const std::u16string&))
{
  const HDROP pso = pso_Live(h_Drop);
  if (pso == nullptr)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Tested before the range check, which would otherwise turn this value away as too large an
  // index.
  if (n_File == 0xFFFFFFFF)
    return static_cast<UINT>(pso->ao_Paths.size());
  if (n_File >= pso->ao_Paths.size())
    return 0;
  const std::basic_string<Char> o_Path = pf_Convert(pso->ao_Paths[n_File]);
  if (qc_Path == nullptr)
    return static_cast<UINT>(o_Path.size());
  // n_Max is unsigned: with 0, n_Max - 1 would wrap to a huge count and the copy would run past
  // the buffer.
  if (n_Max == 0)
    return 0;
  const size_t n_Copy = std::min<size_t>(o_Path.size(), n_Max - 1);
  std::copy_n(o_Path.begin(), n_Copy, qc_Path);
  qc_Path[n_Copy] = 0;
  return static_cast<UINT>(n_Copy);
}

std::u16string o_Same(const std::u16string& o)
{
  return o;
}
std::string o_Ansi(const std::u16string& o)
{
  std::string o_Bytes;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_AnsiCodePage, o.data(), o.size(), o_Bytes);
  return o_Bytes;
}
}  // namespace
}  // namespace qlx_win32

using namespace qlx_win32;

void DragAcceptFiles(HWND h_Window, BOOL b_Accept)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || pso_Window->pco_Widget == nullptr)
    return;
  const LONG_PTR n_ExStyle = GetWindowLongPtrW(h_Window, GWL_EXSTYLE);
  // The mask is widened before it is inverted, so the upper half of a 64-bit LONG_PTR is not
  // cleared.
  SetWindowLongPtrW(h_Window, GWL_EXSTYLE,
                    b_Accept ? (n_ExStyle | WS_EX_ACCEPTFILES) : (n_ExStyle & ~LONG_PTR{WS_EX_ACCEPTFILES}));
  QWidget* pco_Widget = pso_Window->pco_Widget;
  pco_Widget->setAcceptDrops(b_Accept != FALSE);
  if (b_Accept)
  {
    pco_Widget->setProperty(kqccz_WindowProperty, QVariant::fromValue(reinterpret_cast<quintptr>(h_Window)));
    pco_Widget->installEventFilter(&rco_Filter());
  }
  else
    pco_Widget->removeEventFilter(&rco_Filter());
}

UINT DragQueryFileW(HDROP h_Drop, UINT n_File, WCHAR* qu_Path, UINT n_Max)
{
  return n_Query<WCHAR>(h_Drop, n_File, qu_Path, n_Max, o_Same);
}

UINT DragQueryFileA(HDROP h_Drop, UINT n_File, char* qc_Path, UINT n_Max)
{
  return n_Query<char>(h_Drop, n_File, qc_Path, n_Max, o_Ansi);
}

// FALSE has two meanings: a refused call, which leaves the point alone, or a drop outside the
// client area, whose point is still written.
BOOL DragQueryPoint(HDROP h_Drop, POINT* pso_Point)
{
  const HDROP pso = pso_Live(h_Drop);
  if (pso == nullptr || pso_Point == nullptr)
    return FALSE;
  *pso_Point = pso->so_Point;
  return pso->b_InClient ? TRUE : FALSE;
}

void DragFinish(HDROP h_Drop)
{
  if (pso_Live(h_Drop) == nullptr)
    return;
  rah_Live().erase(h_Drop);
  delete h_Drop;
}
