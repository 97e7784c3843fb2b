// An exchange file as import reads it, for tests and benchmarks of the
// matrix database (no test framework needed).
#pragma once

#include "Foundation/Database/Database/FlatDataFile.h"

// An exchange file read front to back whatever id is asked for; an empty
// record at the end.
class CT_SequentialFile : public CT_FlatDataFile
{
public:
  explicit CT_SequentialFile(CT_Database* pco_Database) : CT_DatabaseFile(pco_Database), CT_FlatDataFile(pco_Database)
  {
  }
  void vv_Open(et_Lock eo_Level, int i) override
  {
    m_n_Next = 0;
    CT_FlatDataFile::vv_Open(eo_Level, i);
  }
  void vv_GetRecord(unsigned, CT_Buffer* pco_Out) override
  {
    if (m_n_Next >= pco_GetWinFile()->n_GetSize())
    {
      pco_Out->v_Set(nullptr, 0, 0);
      return;
    }
    CT_FlatDataFile::vv_GetRecord(m_n_Next, pco_Out);
    m_n_Next += 4 + pco_Out->n_GetSize();
  }

private:
  unsigned m_n_Next = 0;
};
