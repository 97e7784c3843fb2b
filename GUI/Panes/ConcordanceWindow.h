// CT_ConcordanceWindow: the hits of a concordance search in a top-level
// window of their own: a TU list with the matched words marked yellow, a
// status line below it, and the search text with the hit count as caption.
//
// Several windows may be open at once; each new one is placed one frame and
// caption step further right and down than the one before (so_Place, a
// pure function of the screen, the parent's rectangle, the frame metrics
// and the number of windows), is never smaller than sn_MinWidth x
// sn_MinHeight and lies on the screen. A window whose hits take less height
// than it has shrinks to its content.
//
// Life: the caller makes the object and calls v_Create; from then on the
// window owns the object: closing the window deletes it. A failed v_Create
// (class registration, window or list creation: the error stays pending
// with its location) leaves the object to the caller, which deletes it.
// The object owns its TU list and status line; the searched TM is borrowed
// and must outlive the window. GUI thread only.
#pragma once

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

#include <memory>

class CT_ConcordanceSearch;
class CT_MessageWindow;
class CT_TUList;

class CT_ConcordanceWindow : public virtual CT_Forum
{
  QLX_TYPE(CT_ConcordanceWindow)
public:
  static constexpr const char16_t* sqcuz_Class = u"ConcordanceWindowClass";
  static constexpr unsigned sn_TextHits = 4015;
  static constexpr int si_MinWidth = 200;
  static constexpr int si_MinHeight = 120;
  // Caption texts this long or longer (with the opening quote) are cut.
  static constexpr size_t sn_CaptionCut = 64;
  static constexpr size_t sn_CaptionKeep = 61;

  struct st_Metrics
  {
    int i_CxFrame, i_CyFrame, i_CxSize, i_CySize;
  };
  struct st_Place
  {
    int x, y, i_Width, i_Height;
  };
  // Where the n-th window (this one counted) goes beside the parent.
  static st_Place so_Place(int i_ScreenWidth, int i_ScreenHeight, const RECT& ro_Parent, const st_Metrics& ro_Metrics,
                           unsigned n_Windows);
  // The caption for a search text and hit count.
  static void sv_MakeCaption(const CT_String* pcco_Text, unsigned n_Hits, CT_UString* pco_Caption);

  CT_ConcordanceWindow(int i_InfoMode, int b_PinOnTop);
  // The prototype object of the type record.
  explicit CT_ConcordanceWindow(CT_Type* pco_Type);
  ~CT_ConcordanceWindow() override;
  CT_ConcordanceWindow(const CT_ConcordanceWindow&) = delete;
  CT_ConcordanceWindow& operator=(const CT_ConcordanceWindow&) = delete;

  // Creates, fills and shows the window beside the parent (see above).
  void v_Create(HWND h_Parent, const CT_ConcordanceSearch* pcco_Search);

  HWND h_GetWindow() const { return m_h_Window; }
  // For the caller to listen to (the notification hub).
  CT_TUList* pco_GetTUList() const { return m_po_TUList.get(); }
  CT_MessageWindow* pco_GetStatusLine() const { return m_po_StatusLine.get(); }
  // The number of window objects that exist.
  static unsigned sn_GetCount() { return sn_Count; }

  // Hears its TU list: Esc closes the window.
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;

private:
  static LRESULT CALLBACK sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
  void v_OnSize(int i_Width, int i_Height);

  HWND m_h_Window = nullptr;
  int m_b_PinOnTop = 0;
  std::unique_ptr<CT_TUList> m_po_TUList;
  std::unique_ptr<CT_MessageWindow> m_po_StatusLine;
  bool m_b_Counted = false;

  static CT_ConcordanceWindow* spco_CreatedObject;
  static unsigned sn_Count;
};
