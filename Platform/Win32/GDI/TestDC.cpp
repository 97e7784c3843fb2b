/*
 * Builds memory DCs that carry a CT_DrawLog, reads that log back, and saves a DC's surface as a
 * picture. Both kinds of DC come from sh_CreateLoggingDC and differ only in the two flags given to
 * the log. Drawing code reaches the log through the DC, and the query functions answer with an
 * empty list or -1 when the DC has none.
 */
#include "Platform/Win32/GDI/TestDC.h"

#include "Platform/Win32/GDI/DrawLog.h"
#include "Platform/Win32/GDI/GdiInt.h"

namespace
{
HDC sh_CreateLoggingDC(int i_Width, int i_Height, bool b_Record, bool b_Count)
{
  HBITMAP h_Bitmap = CreateCompatibleBitmap(nullptr, i_Width, i_Height);
  if (h_Bitmap == nullptr)
    return nullptr;
  // The fill goes straight to the image and before the log exists, so it is not counted as a
  // write.
  spo_Find<CT_GdiBitmap>(h_Bitmap)->m_o_Image.fill(Qt::white);
  HDC h_Dc = CreateCompatibleDC(nullptr);
  SelectObject(h_Dc, h_Bitmap);
  CT_GdiDc* pco = spo_Find<CT_GdiDc>(h_Dc);
  pco->m_h_OwnedBitmap = h_Bitmap;
  pco->m_pco_Log = std::make_unique<CT_DrawLog>(b_Record, b_Count, i_Width, i_Height);
  return h_Dc;
}
}  // namespace

HDC QLX_CreateRecordingDC(int i_Width, int i_Height)
{
  return sh_CreateLoggingDC(i_Width, i_Height, true, false);
}

HDC QLX_CreateCountingDC(int i_Width, int i_Height)
{
  return sh_CreateLoggingDC(i_Width, i_Height, false, true);
}

std::vector<std::string> QLX_GetRecordedCalls(HDC h_Dc)
{
  CT_GdiDc* pco = spo_Find<CT_GdiDc>(h_Dc);
  return pco && pco->m_pco_Log ? pco->m_pco_Log->m_ao_Calls : std::vector<std::string>();
}

void QLX_ClearRecordedCalls(HDC h_Dc)
{
  // Only the recorded lines are dropped; the write counts stay.
  if (CT_GdiDc* pco = spo_Find<CT_GdiDc>(h_Dc); pco && pco->m_pco_Log)
    pco->m_pco_Log->m_ao_Calls.clear();
}

int QLX_GetWriteCount(HDC h_Dc, int x, int y)
{
  CT_GdiDc* pco = spo_Find<CT_GdiDc>(h_Dc);
  return pco && pco->m_pco_Log ? pco->m_pco_Log->i_GetCount(x, y) : -1;
}

void sv_SaveDC(HDC h_Dc, const char* qccz_Path)
{
  CT_GdiDc* pco = spo_Find<CT_GdiDc>(h_Dc);
  if (pco == nullptr)
    return;
  bool b_Mono = false;
  QImage* pco_Image = pco->pco_GetSurface(&b_Mono);
  if (pco_Image == nullptr)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return;
  }
  // A null path is reported with the same error as a failed save.
  if (qccz_Path == nullptr ||
      !pco_Image->convertToFormat(QImage::Format_RGB32).save(QString::fromUtf8(qccz_Path), "PNG"))
    SetLastError(ERROR_WRITE_FAULT);
}
