// Flat record files: records one after the other, each a 32-bit
// little-endian length and that many bytes (docs/formats/flat-file.md). The
// exchange-file classes of the program derive from CT_FlatDataFile and
// replace its record reading and writing.
//
// A record's id is the file offset of its length field, so the first record
// has id 0; and vn_AddRecord also returns 0 when it fails. Callers therefore
// test the pending error after an add, never the id.
//
// The file has no locks, no resources and no record header: those
// operations keep the do-nothing defaults of CT_DatabaseDataFile. Level 1
// opens the existing file read-only, shared for reading; any other level
// opens it for reading and writing, unshared; vv_Create makes it anew,
// unshared. Reading checks every length against the end of the file before
// anything is allocated for it (31005 when a record runs past the end): an
// exchange file is foreign data.
//
// Errors are the sticky error with the file's path; each failing step adds
// its location. One thread at a time.
#pragma once

#include "Foundation/Database/Database/Database.h"

class QLX_DATABASE_API CT_FlatFileDatabase : public virtual CT_Database
{
public:
  CT_FlatFileDatabase(const CT_WinFile* pcco_Name, unsigned n_Value, int i_Value);
  ~CT_FlatFileDatabase() override;
  void vv_Delete() override {}
  void vv_Rename(const CT_String*) override {}
};

class QLX_DATABASE_API CT_FlatDataFile : public CT_DatabaseDataFile
{
  QLX_TYPE(CT_FlatDataFile)
public:
  // Takes the database's name as it is; the file is closed.
  explicit CT_FlatDataFile(CT_Database* pco_Database);
  // The type's prototype, made once by sv_Init (the module's start-up).
  explicit CT_FlatDataFile(CT_Type* pco_Type);
  static void sv_Init();
  ~CT_FlatDataFile() override;

  bool vb_IsOpen() const override { return m_o_File.b_IsOpen(); }
  void vv_Close(int) override;
  void vv_Flush() override;
  void vv_Delete() override;
  // Renames the file to the name part of `name`; folder and extension stay.
  void vv_Rename(const CT_String* pcco_Name) override;
  const CT_WinFile* vpcco_GetFile() const override { return &m_o_File; }

  void vv_Open(et_Lock eo_Level, int) override;
  void vv_Create(unsigned, unsigned, unsigned) override;
  // Appends the record at the end of the file; its id, or 0 with the error
  // pending on failure (0 is also the first record's id). A file that has
  // reached 4 GiB takes no more records (87): the id would not fit.
  unsigned vn_AddRecord(const CT_Buffer* pcco_Record) override;
  // Reads the record whose length field is at offset n_Id.
  void vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Out) override;

protected:
  CT_WinFile* pco_GetWinFile() { return &m_o_File; }

private:
  CT_WinFile m_o_File;
  bool m_b_Prototype = false;
};
