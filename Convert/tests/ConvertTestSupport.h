// Helpers of the conversion tests: a scratch folder, files in it, UTF-8 and
// UTF-16 text, and the sticky error taken as text.
#pragma once

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace convert_test
{
// A fresh folder under the system's temporary folder, removed at the end.
class CT_ScratchFolder
{
public:
  CT_ScratchFolder()
  {
    m_o_Path = std::filesystem::temp_directory_path() / ("qlx-convert-" + std::to_string(getpid()));
    std::filesystem::remove_all(m_o_Path);
    std::filesystem::create_directories(m_o_Path);
  }
  ~CT_ScratchFolder() { std::filesystem::remove_all(m_o_Path); }

  std::string o_Write(const std::string& o_Name, const std::string& o_Bytes) const
  {
    const std::string o_Path = (m_o_Path / o_Name).string();
    std::ofstream(o_Path, std::ios::binary) << o_Bytes;
    return o_Path;
  }
  std::string o_Path(const std::string& o_Name) const { return (m_o_Path / o_Name).string(); }

private:
  std::filesystem::path m_o_Path;
};

inline std::string so_ReadFile(const std::string& o_Path)
{
  std::ifstream o_In(o_Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(o_In), std::istreambuf_iterator<char>()};
}

inline std::string so_U8(std::u16string_view o)
{
  return CT_WinFile::so_ToUtf8(o);
}
inline std::u16string so_U16(std::string_view o)
{
  return CT_WinFile::so_FromUtf8(o);
}

// The pending error's text (empty when none), cleared.
inline std::string so_TakeError()
{
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  const st_Error* pso = pco->pso_GetError();
  const std::string o = pso ? so_U8(pso->o_Text) : std::string();
  pco->v_ClearError();
  return o;
}
}  // namespace convert_test
