// CT_TMWINFile: the program's own tagged exchange format (docs/formats/
// tm-win.md). One unit per TU:
//
//   <TrU>
//   <CrD>ddMMyyyy, HH:mm:ss   <CrU>name   <ChD>...   <ChU>name
//   <UsD>...   <UsC>count                  (not in a variant)
//   <Att L=attribute>value, value
//   <Txt L=field>text
//   <Seg L=code>stored segment text        (source, then each target)
//   </TrU>
//
// every line ending in CR LF. Two forms: 2.x (dates with the time,
// language codes such as "de-DE") and 1.x (dates only, three-letter codes
// of a fixed table, "EUR" for the current target language). Two variants
// prepare a TM for machine translation: Logos hides the unit structure in
// extension blocks, Systran wraps the file as one RTF document; both carry
// a copy of the source where the target goes, so that the translated file
// comes back with the variant and the copies become the targets.
//
// Writing (vn_AddRecord): the Logos variant writes the source in the
// machine-translation form (CT_RTF_EmitLogos), Systran a copy of the
// stored text. A unit whose user number the TM cannot name
// leaves that user's line out. In a segment text a "<" that the reader
// would take for a tag ("<Seg ", "</TrU") is written "\'3c", which parses
// as the same "<". The 1.x form refuses (50008, vb_CanWrite) a TM whose
// source language has no code, and writes no segment of a target language
// without a code other than the current one.
//
// Reading (vv_GetRecord): bytes are read through a 4096-byte buffer; tabs
// become "\tab ", line feeds blanks, CR and byte 26 vanish. A tag ends the
// value of the tag before it; after the first Seg tag of a unit only
// "<Seg " and "</TrU" are tags, so segment texts may hold "<". Malformed
// tags are text, unknown tags end a value and are ignored; dates that do
// not parse leave the unit's stamp; segments in languages the TM lacks are
// dropped. A unit without a Seg tag is delivered as a record without
// items; only the end of the file, read-ahead included, delivers none.
//
// Errors: the sticky error (record, TM, file) with the location added.
#pragma once

#include "TranslationMemory/Exchange/TMFile.h"

#include <string>
#include <string_view>

class CT_TMWINFile : public CT_TMFile
{
  QLX_TYPE(CT_TMWINFile)
public:
  static constexpr unsigned sn_ReadBufferSize = 4096;
  // The variant texts the drivers pass.
  static constexpr const char* sqccz_LogosText = "</LGS-EXT>";
  static constexpr const char* sqccz_SystranExportText = "\\par +-\n\\par ";
  static constexpr const char* sqccz_SystranImportText = "+-";

  // Full form on for 2.x; the variant text (not owned, may be null) and the
  // Logos flag make the machine-translation variants.
  CT_TMWINFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings,
               int i_FullForm, const char* qccz_VariantText, int i_Logos);
  explicit CT_TMWINFile(CT_Type* pco_Type);

  unsigned vn_AddRecord(const CT_Buffer* pcco_Buffer) override;
  void vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Buffer) override;
  bool vb_CanWrite() override;
  void vv_WriteHead() override;
  void vv_WriteTail() override;

  // The unit text of the record (lines ending in CR LF); false when the
  // unit cannot be written (an error is then pending).
  bool b_FormatUnit(std::string* po_Out);
  // Reads the next unit into the record; false when none was read.
  bool b_ReadUnit();
  // A language code of either form; false when it is not understood.
  bool b_ParseLanguageCode(unsigned* pn_Primary, unsigned* pn_Sub, std::string_view o_Code) const;
  // The code of a language: the foundation's code in the 2.x form, else the
  // table's, or "EUR" for a language the table lacks (empty text from
  // b_Has1xCode's point of view).
  static std::string so_GetLanguageCode(bool b_FullForm, unsigned n_Primary, unsigned n_Sub);
  // True when the 1.x table has a code for the language.
  static bool sb_Has1xCode(unsigned n_Primary);

  bool b_IsFullForm() const { return m_b_FullForm; }
  bool b_IsLogos() const { return m_b_Logos; }
  const char* qccz_GetVariantText() const { return m_qccz_VariantText; }
  // The file read and written (the preamble is read through it).
  CT_WinFile* pco_GetFile() { return pco_GetWinFile(); }

private:
  bool b_IsVariant() const { return m_qccz_VariantText != nullptr; }
  // The next byte of the file, or -1 at its end (or on an error).
  int i_NextByte();
  // After "<": the tag's name into *po_Tag and true, or false with the
  // bytes consumed in *po_Tag. *pb_Extension for a Logos extension tag.
  bool b_ReadTag(std::string* po_Tag, bool* pb_SegmentSeen, bool* pb_Extension);
  // Applies the value by the tag before it; false when the unit must stop.
  bool b_ApplyValue(const std::string& o_Tag, std::string o_Value);
  bool b_ApplySegment(std::string_view o_Code, std::string o_Value);
  void v_AppendDate(std::string* po_Out, unsigned n_Seconds) const;
  // Appends "<tag>" and the user's name, unless the name is empty or the
  // TM cannot name the user (error 50052 cleared); false on another error.
  bool b_AppendUser(std::string* po_Out, const char* qccz_Tag, unsigned n_Field);
  void v_AppendSegment(std::string* po_Out, const char* qcc_Text, unsigned n_Primary, unsigned n_Sub,
                       bool b_FarEast) const;

  bool m_b_FullForm = true;
  bool m_b_Logos = false;
  const char* m_qccz_VariantText = nullptr;
  // Read state: the buffer, within a unit the three seen-flags.
  std::string m_o_Buffer;
  size_t m_n_Next = 0;
  bool m_b_CreationDateSeen = false;
  bool m_b_CreationUserSeen = false;
};
