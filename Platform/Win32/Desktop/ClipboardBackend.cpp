#include "Platform/Win32/Desktop/ClipboardBackend.h"

#include "Platform/Basis/Text/CodePage.h"

#include <QByteArray>
#include <QUrl>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <memory>

namespace
{
constexpr const char* sqccz_TextType = "text/plain";
constexpr const char* sqccz_RtfType = "text/rtf";

bool b_OnGuiThread()
{
  return QGuiApplication::instance() != nullptr && QThread::currentThread() == QGuiApplication::instance()->thread();
}

// The MIME type of a format other than text.
QString o_MimeType(uint32_t n_Format)
{
  const char* qccz_Name = CT_Clipboard::sqccz_GetFormatName(n_Format);
  if (qccz_Name == nullptr)
    return QStringLiteral("application/x-quelix-cf-%1").arg(n_Format);
  const QString o_Name = QString::fromUtf8(qccz_Name);
  if (o_Name.compare(QLatin1String("Rich Text Format"), Qt::CaseInsensitive) == 0)
    return QString::fromLatin1(sqccz_RtfType);
  return QStringLiteral("application/x-quelix-") + QString::fromLatin1(QUrl::toPercentEncoding(o_Name.toLower()));
}

bool b_IsText(uint32_t n_Format)
{
  return n_Format == CF_UNICODETEXT || n_Format == CF_TEXT;
}

// A text as the caller gave it, without its terminator.
QString o_TextOf(uint32_t n_Format, const CT_Buffer& o_Data)
{
  const char* qcc_Bytes = static_cast<const char*>(o_Data.pcv_GetData());
  const unsigned n_Size = o_Data.n_GetSize();
  if (n_Format == CF_UNICODETEXT)
  {
    QString o_Text = QString::fromUtf16(reinterpret_cast<const char16_t*>(qcc_Bytes), n_Size / 2);
    const qsizetype i_End = o_Text.indexOf(QChar(0));
    return i_End >= 0 ? o_Text.left(i_End) : o_Text;
  }
  std::u16string o_Wide;
  const std::string o_Bytes(qcc_Bytes, qcc_Bytes + n_Size);
  CT_CodePage::sb_ToUnicode(0, o_Bytes.c_str(), SIZE_MAX, o_Wide);
  return QString::fromStdU16String(o_Wide);
}

// The items as one set of MIME data (Unicode text wins over ANSI text).
std::unique_ptr<QMimeData> po_MimeData(const st_ClipboardItem* pso_Items, size_t n_Count)
{
  auto pco_Data = std::make_unique<QMimeData>();
  bool b_HasUnicode = false;
  for (size_t n = 0; n < n_Count; ++n)
  {
    const uint32_t n_Format = pso_Items[n].n_Format;
    const CT_Buffer& o_Data = *pso_Items[n].pcco_Data;
    if (b_IsText(n_Format))
    {
      if (n_Format == CF_TEXT && b_HasUnicode)
        continue;
      b_HasUnicode = b_HasUnicode || n_Format == CF_UNICODETEXT;
      pco_Data->setText(o_TextOf(n_Format, o_Data));
      continue;
    }
    pco_Data->setData(o_MimeType(n_Format),
                      QByteArray(static_cast<const char*>(o_Data.pcv_GetData()), o_Data.n_GetSize()));
  }
  return pco_Data;
}

// How often, and how far apart, a set the window system refused is made
// again.
constexpr unsigned sn_OwnerTries = 40;
constexpr unsigned sn_OwnerWaitMs = 5;
}  // namespace

CT_ClipboardBackend::et_Status CT_QtClipboardBackend::veo_Get(uint32_t n_Format, CT_Buffer* pco_Out)
{
  if (!b_OnGuiThread())
    return et_Unavailable;
  const QMimeData* pco_Data = QGuiApplication::clipboard()->mimeData();
  if (pco_Data == nullptr)
    return et_Missing;
  if (b_IsText(n_Format))
  {
    if (!pco_Data->hasText())
      return et_Missing;
    const std::u16string o_Text = pco_Data->text().toStdU16String();
    if (n_Format == CF_UNICODETEXT)
      pco_Out->v_Set(o_Text.c_str(), static_cast<unsigned>((o_Text.size() + 1) * sizeof(char16_t)), 32);
    else
    {
      std::string o_Ansi;
      CT_CodePage::sb_FromUnicode(0, o_Text.data(), o_Text.size(), o_Ansi);
      pco_Out->v_Set(o_Ansi.c_str(), static_cast<unsigned>(o_Ansi.size() + 1), 32);
    }
    return et_Ok;
  }
  const QString o_Type = o_MimeType(n_Format);
  if (!pco_Data->hasFormat(o_Type))
    return et_Missing;
  const QByteArray o_Bytes = pco_Data->data(o_Type);
  pco_Out->v_Set(o_Bytes.constData(), static_cast<unsigned>(o_Bytes.size()), 32);
  return et_Ok;
}

CT_ClipboardBackend::et_Status CT_QtClipboardBackend::veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count)
{
  if (!b_OnGuiThread())
    return et_Unavailable;
  QClipboard* pco_Clipboard = QGuiApplication::clipboard();
  if (n_Count == 0)
  {
    pco_Clipboard->clear();
    return et_Ok;
  }
  QMimeData* pco_Data = po_MimeData(pso_Items, n_Count).release();
  pco_Clipboard->setMimeData(pco_Data);
  // Under X the server ignores a take-over stamped earlier than the current
  // owner's, and Qt stamps it with the last server time it has heard of:
  // when another program took the clipboard since (a copy made there, a
  // macro's text), Qt keeps our data but owns nothing, and everybody else
  // reads the old contents. Reading the clipboard back tells (Qt answers
  // with our own data only while it owns it); the events Qt has not taken
  // in yet (that owner change among them) bring its time up to date, and
  // the set is made again.
  for (unsigned n = 0; n < sn_OwnerTries && pco_Clipboard->mimeData() != pco_Data; ++n)
  {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (n > 0)
      QThread::msleep(sn_OwnerWaitMs);
    pco_Data = po_MimeData(pso_Items, n_Count).release();
    pco_Clipboard->setMimeData(pco_Data);
  }
  // Still refused: the others read what was there before, so the copy did
  // not happen, and the caller must learn it.
  return pco_Clipboard->mimeData() == pco_Data ? et_Ok : et_Unavailable;
}
