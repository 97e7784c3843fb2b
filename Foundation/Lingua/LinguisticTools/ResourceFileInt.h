// CT_ResourceFile: the reader of the linguistic resource file, shared by the
// tools manager and every tool set.
//
// The file is read only while someone has it open: b_Open reads and checks
// the whole file (CT_ResourceImage) on the first open, b_Read copies one
// resource out, v_Close forgets the bytes at the last close. Between loads
// the file is closed, so it can be replaced on disk while the library runs.
//
// Thread-safety: every member takes the object's lock, so any number of
// threads may open, read and close at once; opens are counted. Errors are
// the sticky error of the calling thread: a file that cannot be opened or
// read leaves its file-system error pending, a damaged one error 13 (see
// ResourceImage.h). Costs: the first open O(file size); b_Read O(log
// resources + resource size).
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/LinguisticTools/ResourceImage.h"

#include <mutex>
#include <string>
#include <vector>

class CT_Buffer;

class QLX_LINGUA_API CT_ResourceFile
{
public:
  explicit CT_ResourceFile(std::string o_Path);
  CT_ResourceFile(const CT_ResourceFile&) = delete;
  CT_ResourceFile& operator=(const CT_ResourceFile&) = delete;

  const std::string& o_GetPath() const { return m_o_Path; }

  // Opens the file (reads and checks it unless it is open already); false
  // with the error pending when it cannot be read or is damaged. Every
  // successful open is matched by one v_Close.
  bool b_Open();
  void v_Close();

  // Replaces the buffer's contents by the resource's bytes; false (no error,
  // the buffer unchanged) when the file has no such resource or is not open.
  bool b_Read(uint32_t n_Number, CT_Buffer* pco_Buffer) const;

private:
  const std::string m_o_Path;
  mutable std::mutex m_o_Lock;
  unsigned m_n_Opens = 0;
  std::vector<unsigned char> m_ab_Bytes;
  CT_ResourceImage m_o_Image;
};
