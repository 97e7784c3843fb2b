/*
 * Keeps one file handle and its checked directory, and serves single resources from them under the
 * object's lock. The first open runs b_Load, which reads the fixed header, sizes the directory
 * from it and stores the handle in m_po_File only after the image has accepted both. A read needs
 * a counted open, finds the resource's place in that directory, then seeks, reads and checks the
 * bytes before the caller's buffer is touched.
 */
#include "Foundation/Lingua/LinguisticTools/ResourceFileInt.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

CT_ResourceFile::CT_ResourceFile(std::string o_Path) : m_o_Path(std::move(o_Path)) {}

CT_ResourceFile::~CT_ResourceFile()
{
  if (m_po_File)
    m_po_File->vv_Close();
}

bool CT_ResourceFile::b_Open()
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  // A failed load leaves m_po_File null and the count unchanged, so the next open tries the file
  // again.
  if (!m_po_File && !b_Load())
    return false;
  ++m_n_Opens;
  return true;
}

bool CT_ResourceFile::b_Load()
{
  CT_ErrorManager* const pco_Errors = CT_ErrorManager::spco_ErrorManager;
  auto po_File = std::make_unique<CT_WinFile>(m_o_Path.c_str());
  po_File->vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead, 1);
  if (pco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  const uint64_t n_Size = po_File->n_GetSize();
  std::vector<unsigned char> ab_Head(CT_ResourceImage::sn_HeaderSize);
  bool b_Read = n_Size >= ab_Head.size() &&
                po_File->vn_Read(ab_Head.data(), CT_ResourceImage::sn_HeaderSize) == CT_ResourceImage::sn_HeaderSize;
  // The directory behind the header, when the header announces one that
  // fits the file.
  const uint64_t n_Head = b_Read ? CT_ResourceImage::sn_HeadSize(ab_Head.data()) : 0;
  // Bounding n_Head by the file size keeps a false count from forcing a huge allocation. A count
  // of 1000 announces 32 + 1000 * 16 = 16032 bytes; in a smaller file only the 32 header bytes are
  // passed on, and b_SetDirectory refuses them.
  if (b_Read && n_Head > ab_Head.size() && n_Head <= n_Size)
  {
    ab_Head.resize(static_cast<size_t>(n_Head));
    const unsigned n_Rest = static_cast<unsigned>(n_Head - CT_ResourceImage::sn_HeaderSize);
    b_Read = po_File->vn_Read(ab_Head.data() + CT_ResourceImage::sn_HeaderSize, n_Rest) == n_Rest;
  }
  // The first test keeps a file-system error from being replaced, the last one keeps the precise
  // fault set by b_SetDirectory. The text below is thus left for short reads.
  if (!pco_Errors->b_IsPending() && (!b_Read || !m_o_Image.b_SetDirectory(ab_Head.data(), ab_Head.size(), n_Size)) &&
      !pco_Errors->b_IsPending())
    pco_Errors->v_SetErrorText(13, u"The data is invalid: the linguistic resource file is shorter than its header.");
  if (pco_Errors->b_IsPending())
  {
    m_o_Image.v_Clear();
    po_File->vv_Close();
    QLX_ADD_LOCATION();
    return false;
  }
  m_po_File = std::move(po_File);
  return true;
}

void CT_ResourceFile::v_Close()
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  // The handle stays open at count 0; b_Read merely refuses until the next open. A surplus close
  // is ignored instead of wrapping the unsigned count.
  if (m_n_Opens > 0)
    --m_n_Opens;
}

bool CT_ResourceFile::b_Read(uint32_t n_Number, CT_Buffer* pco_Buffer) const
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  uint32_t n_Offset = 0, n_Size = 0, n_Checksum = 0;
  if (m_n_Opens == 0 || !m_o_Image.b_Locate(n_Number, &n_Offset, &n_Size, &n_Checksum))
    return false;
  std::vector<unsigned char> ab(n_Size);
  CT_ErrorManager* const pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (n_Size != 0)
  {
    m_po_File->vn_Seek(n_Offset);
    if (!pco_Errors->b_IsPending() && m_po_File->vn_Read(ab.data(), n_Size) != n_Size && !pco_Errors->b_IsPending())
      pco_Errors->v_SetErrorText(13, u"The data is invalid: the linguistic resource file is shorter than its size.");
    if (pco_Errors->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return false;
    }
  }
  if (!CT_ResourceImage::sb_CheckResource(ab.data(), ab.size(), n_Checksum))
    return false;
  pco_Buffer->v_Set(ab.data(), n_Size, pco_Buffer->n_GetGrowth());
  return true;
}
