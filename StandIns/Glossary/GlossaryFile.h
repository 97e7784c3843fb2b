// CT_Glossary: a terminology database read from a tab-separated glossary
// file (docs/formats/glossary-tsv.md), held per index in letter order.
//
// b_Read checks every line before anything is kept: a broken line gives
// false with "line N: reason" and leaves the glossary as it was. Texts are
// held in UTF-16; the code page is the one the terminology program speaks
// to its clients (1252 unless the file names another).
//
// Letter key: the alphabetic characters of a text, lower-cased and reduced
// to their base letter, in order. Entries of one index are sorted by letter
// key and then by text, so entries that differ only in case, accents or
// punctuation lie side by side and a lookup lands at the start of their run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct st_GlossaryField
{
  char c_Kind = 'A';  // A, T, D or I
  std::u16string o_Typeface;
  std::u16string o_Name;
  std::u16string o_Content;
};

struct st_GlossaryEntry
{
  unsigned n_Index = 1;
  std::u16string o_Text;
  std::u16string o_Target;  // empty: the entry has no target term
  bool b_Filter = true;     // passes the filter
  bool b_Access = true;     // the user may read the target
  std::u16string o_Owner;
  std::vector<st_GlossaryField> ao_Fields;
  std::u16string o_Key;  // letter key
  unsigned n_Line = 0;
};

class CT_Glossary
{
public:
  static constexpr uint32_t sn_DefaultCodePage = 1252;
  static constexpr size_t sn_MaxLineBytes = 8192;
  static constexpr unsigned sn_MaxIndex = 999;

  // Reads the whole text of a glossary file; on failure po_Error (when
  // given) gets "line N: reason" and nothing changes.
  bool b_Read(std::string_view o_Bytes, std::string* po_Error);
  // Reads a file by name; an unreadable file gives its reason.
  bool b_ReadFile(const std::string& o_Path, std::string* po_Error);

  uint32_t n_GetCodePage() const { return m_n_CodePage; }
  // The sorted entries of an index; empty for an index that has none.
  const std::vector<st_GlossaryEntry>& ao_GetIndex(unsigned n_Index) const;
  bool b_HasIndex(unsigned n_Index) const { return !ao_GetIndex(n_Index).empty(); }
  size_t n_GetEntryCount() const;
  // The name a "#index" line gave the index, else "Index <n>".
  std::u16string o_GetIndexName(unsigned n_Index) const;
  // Position in the index of the first entry whose letter key is not below
  // the text's (the size when none is).
  size_t n_FindNearest(unsigned n_Index, std::u16string_view o_Text) const;

  static std::u16string so_LetterKey(std::u16string_view o_Text);

private:
  uint32_t m_n_CodePage = sn_DefaultCodePage;
  std::vector<std::vector<st_GlossaryEntry>> m_aao_Indexes;  // [index - 1]
  std::map<unsigned, std::u16string> m_ao_IndexNames;
};
