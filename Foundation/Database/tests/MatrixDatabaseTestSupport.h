// Test helpers of the matrix database: a record of one English sentence, a
// set in a test folder, random sentences, and the checker of the set's
// invariant: each record <-> one identity entry <-> one live row whose user
// record is the record's reference.
#pragma once

#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Foundation/Database/tests/SentenceRecord.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// English sentences of 6 to 11 words from a small vocabulary, so that many
// share words and find each other.
inline std::u16string so_Sentence(std::mt19937& o_Random)
{
  static const char* const sapcz_Words[] = {
    "printer", "driver", "could",  "not",     "load",     "paper",  "tray",  "settings", "scanner", "network",
    "cable",   "server", "window", "button",  "press",    "open",   "close", "file",     "folder",  "document",
    "page",    "print",  "select", "option",  "menu",     "dialog", "user",  "password", "account", "screen",
    "colour",  "font",   "size",   "border",  "table",    "column", "row",   "insert",   "delete",  "copy",
    "paste",   "format", "style",  "heading", "footnote", "margin", "left",  "right",    "top",     "bottom",
    "text",    "image",  "link",   "update",  "field"};
  const unsigned n_Words = 6 + o_Random() % 6;
  std::string o;
  for (unsigned n = 0; n < n_Words; ++n)
  {
    if (n)
      o += ' ';
    o += sapcz_Words[o_Random() % std::size(sapcz_Words)];
  }
  o += ' ';
  o += std::to_string(o_Random() % 100000);
  return std::u16string(o.begin(), o.end());
}

// A set named "tm.tmq" in a private folder, English, with an identity map.
class MatrixDatabaseTestBase : public FileTestFolder
{
protected:
  static constexpr unsigned sn_HeaderSize = 4;
  static constexpr unsigned sn_BlockSize = 64;
  static constexpr unsigned sn_Resources = 16;

  void TearDown() override
  {
    m_po.reset();
    FileTestFolder::TearDown();
  }
  std::unique_ptr<CT_MatrixDatabase> po_New() const
  {
    const CT_WinFile o_Name(o_Path("tm.tmq").c_str());
    return std::make_unique<CT_MatrixDatabase>(&o_Name, 1, CT_Database::et_RecordDatabase,
                                               CT_DatabaseMatrix::et_SentenceMatrix);
  }
  static void sv_Create(CT_MatrixDatabase* po)
  {
    po->vv_Create(CT_Language::eo_English, CT_Language::eo_SubDefault, CT_Matrix::et_SourceFile, 0, sn_HeaderSize,
                  sn_BlockSize, sn_Resources);
  }
  static void sv_Open(CT_MatrixDatabase* po, CT_DatabaseFile::et_Lock eo_Level)
  {
    po->vv_Open(eo_Level, CT_Language::eo_English, CT_Language::eo_SubDefault);
  }
  // A new set, closed.
  void v_MakeSet()
  {
    m_po = po_New();
    sv_Create(m_po.get());
    ASSERT_FALSE(sb_Pending());
    m_po->vv_Close();
  }
  // The record's reference after the add; 0 with the error pending.
  static unsigned sn_Add(CT_MatrixDatabase* po, const std::u16string& o_Text)
  {
    CT_SentenceRecord o(po->pcco_GetDataFile());
    o.v_SetText(o_Text);
    po->vv_AddRecord(&o);
    return sb_Pending() ? 0 : o.n_GetReference();
  }
  // Reads the record and deletes it through the set.
  static void sv_Delete(CT_MatrixDatabase* po, unsigned n_Reference)
  {
    CT_SentenceRecord o(po->pcco_GetDataFile());
    o.vv_Get(n_Reference);
    if (!sb_Pending())
      po->vv_DeleteRecord(&o);
  }
  // The references the fuzzy find and the identity map give for the text.
  static std::vector<unsigned> san_Fuzzy(CT_MatrixDatabase* po, const std::u16string& o_Text, unsigned n_Max = 10,
                                         unsigned n_Threshold = 60)
  {
    CT_MatrixHits o_Hits(std::max(n_Max, 1u));
    const CT_UString o(o_Text);
    const unsigned n = po->vn_Find(&o, &o_Hits, n_Max, n_Threshold, CT_KVTMatrix::et_ScoreDice);
    std::vector<unsigned> an;
    for (unsigned i = 1; i <= n; ++i)
      an.push_back(o_Hits.n_GetReferenceAt(i));
    return an;
  }
  static std::vector<unsigned> san_Exact(CT_MatrixDatabase* po, const std::u16string& o_Text)
  {
    CT_MatrixHits o_Hits(64);
    const CT_UString o(o_Text);
    const unsigned n = po->pcco_GetIdentityMap()->n_Search(&o_Hits, &o);
    std::vector<unsigned> an;
    for (unsigned i = 1; i <= n; ++i)
      an.push_back(o_Hits.n_GetReferenceAt(i));
    return an;
  }

  // The records of the set (reference -> text), read through its data file.
  static std::map<unsigned, std::u16string> so_Records(CT_MatrixDatabase* po)
  {
    std::map<unsigned, std::u16string> o_Map;
    CT_SentenceRecord o(po->pcco_GetDataFile());
    CT_Buffer o_Bytes;
    for (unsigned n = po->pcco_GetDataFile()->vn_GetNextRecord(0, &o_Bytes, 0); n != 0 && !sb_Pending();
         n = po->pcco_GetDataFile()->vn_GetNextRecord(n, &o_Bytes, 0))
    {
      o.vv_SetRecord(&o_Bytes);
      o_Map[n] = o.o_GetText();
    }
    return o_Map;
  }

  // Checks the invariant on an open set and that its records are exactly
  // o_Expected; the first breach as text, empty when it holds.
  static std::string so_Check(CT_MatrixDatabase* po, const std::map<unsigned, std::u16string>* pco_Expected)
  {
    po->vv_Lock(CT_DatabaseFile::et_LockRead, 1, 1);
    if (sb_Pending())
      return "lock failed: " + std::to_string(sn_Code());
    std::string o_Breach;
    const auto o_Records = so_Records(po);
    if (pco_Expected && o_Records != *pco_Expected)
      o_Breach = "records differ: " + std::to_string(o_Records.size()) + " found, " +
                 std::to_string(pco_Expected->size()) + " expected";
    CT_DatabaseMatrix* pco_Matrix = po->pcco_GetMatrix();
    std::map<unsigned, unsigned> o_RowOf;  // live row -> reference in its user record
    for (unsigned n_Row = 1; n_Row <= pco_Matrix->n_GetRows() && o_Breach.empty(); ++n_Row)
      if (pco_Matrix->b_RowExists(n_Row))
      {
        uint32_t n_Reference = 0;
        pco_Matrix->v_Read(n_Row, &n_Reference, 4);
        o_RowOf[n_Row] = n_Reference;
      }
    if (o_Breach.empty() && o_RowOf.size() != o_Records.size())
      o_Breach = std::to_string(o_RowOf.size()) + " live rows for " + std::to_string(o_Records.size()) + " records";
    const unsigned n_Keys = po->pcco_GetIdentityMap()->pcco_GetIndexFile()->vn_GetKeyCount();
    if (o_Breach.empty() && n_Keys != o_Records.size())
      o_Breach = std::to_string(n_Keys) + " identity keys for " + std::to_string(o_Records.size()) + " records";
    CT_SentenceRecord o(po->pcco_GetDataFile());
    for (const auto& [n_Reference, o_Text] : o_Records)
    {
      if (!o_Breach.empty())
        break;
      o.vv_Get(n_Reference);
      const unsigned n_Row = o.vn_GetMatrixRow();
      const auto it = o_RowOf.find(n_Row);
      if (it == o_RowOf.end() || it->second != n_Reference)
        o_Breach = "record " + std::to_string(n_Reference) + " has no live row " + std::to_string(n_Row);
      const auto an_Exact = san_Exact(po, o_Text);
      if (std::count(an_Exact.begin(), an_Exact.end(), n_Reference) != 1)
        o_Breach = "record " + std::to_string(n_Reference) + " is not once in the identity map";
    }
    if (sb_Pending())
      o_Breach += " error " + std::to_string(sn_Code());
    po->vv_Unlock(1, 1);
    return o_Breach;
  }

  std::unique_ptr<CT_MatrixDatabase> m_po;
};
