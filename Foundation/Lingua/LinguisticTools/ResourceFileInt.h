// CT_ResourceFile: the reader of the linguistic resource file, shared by the
// tools manager and every tool set.
//
// The first b_Open opens the file and reads and checks its header and
// directory (CT_ResourceImage::b_SetDirectory); the file then stays open
// for the reader's life, so later opens cost nothing. b_Read reads one
// resource from the file and checks it against its own checksum before
// handing it out: a tool-set load reads and checks only the resources it
// loads, never the whole file. A file replaced on disk while the library
// runs is not seen until the reader is made anew (the tools manager's
// sv_UseResourceFile); one rewritten in place gives checksum errors, not
// wrong data.
//
// Thread-safety: every member takes the object's lock, so any number of
// threads may open, read and close at once; opens are counted. Errors are
// the sticky error of the calling thread: a file that cannot be opened or
// read leaves its file-system error pending, a damaged one error 13 (see
// ResourceImage.h), at b_Open for a damaged head, at b_Read for a damaged
// resource. Costs: the first open O(directory); b_Read O(log resources +
// resource size).
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/LinguisticTools/ResourceImage.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CT_Buffer;
class CT_WinFile;

class QLX_LINGUA_API CT_ResourceFile
{
public:
  explicit CT_ResourceFile(std::string o_Path);
  ~CT_ResourceFile();
  CT_ResourceFile(const CT_ResourceFile&) = delete;
  CT_ResourceFile& operator=(const CT_ResourceFile&) = delete;

  const std::string& o_GetPath() const { return m_o_Path; }

  // Opens the file (reads and checks its directory unless that was done
  // before); false with the error pending when it cannot be read or its
  // head is damaged. Every successful open is matched by one v_Close.
  bool b_Open();
  void v_Close();

  // Replaces the buffer's contents by the resource's bytes; false (no error,
  // the buffer unchanged) when the file has no such resource or is not open;
  // false with error 13 (or the file-system error) pending when the
  // resource cannot be read or fails its checksum.
  bool b_Read(uint32_t n_Number, CT_Buffer* pco_Buffer) const;

private:
  bool b_Load();  // lock held

  const std::string m_o_Path;
  mutable std::mutex m_o_Lock;
  unsigned m_n_Opens = 0;
  std::unique_ptr<CT_WinFile> m_po_File;  // open once the directory is read
  CT_ResourceImage m_o_Image;
};
