// CT_LV_FileConversion: the base of every batch job. It decides what kind of
// file a listed document is (DocumentType.h gives the rules and the codes).
//
// n_GetFileType(file, size out or null): opens the file for reading, reads at
// most sn_HeadBytes of its head, takes its byte size (into *pn_Size when
// given) and closes it again; a failure on closing is cleared. A failure on
// opening or reading leaves the error pending and gives 0.
// b_IsSupported(type): false with error 1 "WordPerfect not yet supported" for
// a WordPerfect document (no road turns one into RTF), true for every other
// type.
//
// The forum base is virtual: a job that derives from this class and from
// other forums has one forum, the job's own. Notifications spoken through
// it are listed with the batch engine.
// Thread-safety: one object is used by one thread at a time.
#pragma once

#include "GUI/Shell/Batch/DocumentType.h"
#include "Platform/Basis/Core/Forum.h"

#include <cstdint>

class CT_String;

class CT_LV_FileConversion : public virtual CT_Forum
{
public:
  CT_LV_FileConversion() = default;
  ~CT_LV_FileConversion() override = default;
  CT_LV_FileConversion(const CT_LV_FileConversion&) = delete;
  CT_LV_FileConversion& operator=(const CT_LV_FileConversion&) = delete;

  unsigned n_GetFileType(const CT_String& o_File, uint64_t* pn_Size = nullptr);
  static bool sb_IsSupported(unsigned n_Type);
};
