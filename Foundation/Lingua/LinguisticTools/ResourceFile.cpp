#include "Foundation/Lingua/LinguisticTools/ResourceFileInt.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

CT_ResourceFile::CT_ResourceFile(std::string o_Path) : m_o_Path(std::move(o_Path)) {}

bool CT_ResourceFile::b_Open()
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  if (m_n_Opens > 0)
  {
    ++m_n_Opens;
    return true;
  }
  CT_WinFile o_File(m_o_Path.c_str());
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead, 1, CT_File::sn_HintSequential);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  const uint64_t n_Size = o_File.n_GetSize();
  std::vector<unsigned char> ab_Bytes;
  if (n_Size > 0xFFFFFFFFu)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(13, u"The data is invalid: the linguistic resource file is too large.");
    QLX_ADD_LOCATION();
  }
  else
  {
    ab_Bytes.resize(static_cast<size_t>(n_Size));
    const unsigned n_Read = ab_Bytes.empty() ? 0 : o_File.vn_Read(ab_Bytes.data(), static_cast<unsigned>(n_Size));
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending() && n_Read != n_Size)
      CT_ErrorManager::spco_ErrorManager->v_SetErrorText(13, u"The data is invalid: the linguistic resource file is shorter than its size.");
  }
  o_File.vv_Close();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending() || !m_o_Image.b_Set(ab_Bytes.data(), ab_Bytes.size()))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  m_ab_Bytes = std::move(ab_Bytes);  // moving a vector keeps its storage, which the image points into
  m_n_Opens = 1;
  return true;
}

void CT_ResourceFile::v_Close()
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  if (m_n_Opens == 0 || --m_n_Opens > 0)
    return;
  m_o_Image.v_Clear();
  m_ab_Bytes.clear();
  m_ab_Bytes.shrink_to_fit();
}

bool CT_ResourceFile::b_Read(uint32_t n_Number, CT_Buffer* pco_Buffer) const
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  if (m_n_Opens == 0)
    return false;
  uint32_t n_Size = 0;
  const unsigned char* pcb = m_o_Image.pcb_Find(n_Number, &n_Size);
  if (!pcb)
    return false;
  pco_Buffer->v_Set(pcb, n_Size, pco_Buffer->n_GetGrowth());
  return true;
}
