// CT_MatrixRecord: the record a matrix database stores. It holds the record
// bytes and the two data files it reads from and writes to; a derived class
// (the engine's translation-unit record) says by which text, tokens and
// identity key the record is indexed and where in its bytes it keeps its
// row of the fuzzy index.
//
// What the matrix database relies on in a derived class:
//   vpcco_GetMatrixString  the text the fuzzy index keys the record by when
//                          vpcco_GetMatrixTokens gives none;
//   vpcco_GetMatrixTokens  the tokens the fuzzy index keys the record by
//                          (null: use the text); the same tokens at delete
//                          as at add;
//   vpcco_GetIdentityKey   the text whose hash enters the record in the
//                          identity map; the same at add and delete;
//   vn_GetMatrixRow / vv_SetMatrixRow  the row kept in the record bytes.
// vv_Get and vv_SetRecord may be extended to parse the new bytes after the
// base has taken them. vn_Add stores the row in the bytes before writing
// them, so the written record holds its row.
//
// Views built on other threads (a reorganisation's walk): a derived class
// that can, cuts the work of vpcco_GetMatrixTokens and vpcco_GetIdentityKey
// into a part on the record's thread (vpo_StartViews, from the current
// bytes) and a part on any thread (a view builder's vv_Build, one builder
// per thread, each made on the record's thread), which must give the same
// tokens and key the record would. The base can do neither (null).
//
// Failures: the data file's error stays pending with this class's location
// added; vn_Add returns 0, vv_Get keeps the old bytes and reference,
// vv_Delete clears the reference in any case. A record without the data
// file a call needs fails with error 87. Ownership: the data files are
// borrowed; the bytes are the record's own. One thread at a time.
#pragma once

#include "Foundation/Database/Database/Database.h"

#include <cstdint>
#include <memory>

class CT_TokenArray;

class QLX_DATABASE_API CT_MatrixRecord
{
public:
  CT_MatrixRecord(CT_DatabaseDataFile* pco_Input, CT_DatabaseDataFile* pco_Output);
  virtual ~CT_MatrixRecord();
  CT_MatrixRecord(const CT_MatrixRecord&) = delete;
  CT_MatrixRecord& operator=(const CT_MatrixRecord&) = delete;

  virtual const CT_String* vpcco_GetMatrixString() const = 0;
  virtual const CT_TokenArray* vpcco_GetMatrixTokens() const = 0;
  // The number of tokens vpcco_GetMatrixTokens gives (false when it gives
  // none), for a caller that needs only that: a record may count them
  // without keeping them.
  virtual bool vb_CountMatrixTokens(unsigned* pn_Count) const;
  virtual const CT_String* vpcco_GetIdentityKey() const = 0;
  // Reads record n_Id of the input file; on success the reference becomes n_Id.
  virtual void vv_Get(unsigned n_Id);
  // Rewrites the whole record (or its header part) under its reference in
  // the output file.
  virtual void vv_Update();
  virtual void vv_UpdateHeader();
  // Stores the row, appends the bytes to the output file and keeps the new
  // id as the reference; the id, 0 on failure.
  virtual unsigned vn_Add(unsigned n_Row);
  // Deletes the record under its reference from the output file; the
  // reference becomes 0.
  virtual void vv_Delete();
  // The bytes become a copy of the buffer's (nothing when it is the record's own).
  virtual void vv_SetRecord(const CT_Buffer* pcco_Record);
  virtual unsigned vn_GetMatrixRow() const = 0;
  virtual void vv_SetMatrixRow(unsigned n_Row) = 0;

  // The tokens and identity key of one record's bytes, once built; null
  // when they could not be (the record then makes them itself, meeting
  // the error in its turn).
  class QLX_DATABASE_API CT_Views
  {
  public:
    virtual ~CT_Views();
    // Frees the tokens and what they were made of (pcco_Tokens null
    // then); the key stays.
    virtual void vv_Shrink() = 0;
    const CT_TokenArray* pcco_Tokens = nullptr;
    const CT_String* pcco_Key = nullptr;
    // Set before the build when only the key's hash is wanted
    // (CT_IdentityMap::sn_Hash of it): a builder that can gives it in
    // n_KeyHash with b_KeyHashed and leaves pcco_Key null, so that a long
    // segment's key is never held as text.
    bool b_KeyHashOnly = false;
    bool b_KeyHashed = false;
    uint32_t n_KeyHash = 0;
  };
  // Builds views on one thread at a time; leaves no error pending.
  class QLX_DATABASE_API CT_ViewBuilder
  {
  public:
    virtual ~CT_ViewBuilder();
    virtual void vv_Build(CT_Views* pco_Views) = 0;
  };
  // Null here, and when the record cannot have its views built elsewhere
  // (the error, if any, cleared).
  virtual std::unique_ptr<CT_ViewBuilder> vpo_MakeViewBuilder() { return nullptr; }
  // The views of the current bytes, started; null here and when they
  // cannot be started (no error left pending).
  virtual std::unique_ptr<CT_Views> vpo_StartViews() { return nullptr; }

  const CT_Buffer* pcco_GetRecord() const { return &m_o_Record; }
  unsigned n_GetLength() const { return m_o_Record.n_GetSize(); }
  unsigned n_GetReference() const { return m_n_Reference; }
  void v_SetReference(unsigned n_Reference) { m_n_Reference = n_Reference; }
  CT_DatabaseDataFile* pco_GetInputDataFile() const { return m_pco_Input; }
  CT_DatabaseDataFile* pco_GetOutputDataFile() const { return m_pco_Output; }
  void v_SetInputDataFile(CT_DatabaseDataFile* pco) { m_pco_Input = pco; }
  void v_SetOutputDataFile(CT_DatabaseDataFile* pco) { m_pco_Output = pco; }

protected:
  // For derived classes that write their fields into the bytes.
  CT_Buffer* pco_GetRecordBytes() { return &m_o_Record; }

private:
  // The file, or null with error 87 when the record has none.
  static CT_DatabaseDataFile* spco_Need(CT_DatabaseDataFile* pco);

  CT_DatabaseDataFile* m_pco_Input;
  CT_DatabaseDataFile* m_pco_Output;
  unsigned m_n_Reference = 0;
  CT_Buffer m_o_Record;
};
