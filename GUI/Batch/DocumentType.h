// Document type detection for the batch jobs: what kind of file a listed
// document is, and so which road turns it into the working RTF file.
//
// Type codes (the low bit marks a UTF-16 file where the kind has two codes):
//   2  WordPerfect (refused by the caller)
//   4  RTF, read directly
//   8  any other file: the word processor converts it
//   16, 17  HTML      32, 33  SGML      64, 65  TMX
//
// Rules, in order:
//   1. The extension, compared case-blind: ".sgm" ".sgml" give SGML; ".htm"
//      ".html" ".hhc" ".hhk" ".htx" give HTML; ".bif" and ".tmx" give TMX.
//   2. Otherwise the head text (the file's first two lines joined without a
//      separator): "WPC@*" is WordPerfect; stripped of blanks at both ends,
//      "{\rtf*" is RTF; lower-cased, "*<html*" or "*<!doctype html*" is HTML,
//      "*<!doctype tmx*" or "*<tmx*" is TMX, any other "*<!doctype*" is SGML;
//      anything else is 8.
// A file is UTF-16 when it starts with a byte-order mark (as CT_File::
// b_IsUnicode); its head is read as UTF-16, else as 8-bit text.
//
// Only the first sn_HeadBytes bytes are ever read: the two "lines" of a binary
// file may be the whole file, and the head needs no more than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace QuelixBatch
{
enum et_DocumentType : unsigned
{
  et_TypeNone = 0,
  et_TypeWordPerfect = 2,
  et_TypeRTF = 4,
  et_TypeWordProcessor = 8,
  et_TypeHTML = 16,
  et_TypeSGML = 32,
  et_TypeTMX = 64,
  et_TypeUnicodeBit = 1,
};

inline constexpr size_t sn_HeadBytes = 4096;

// The kind without its Unicode bit (et_TypeHTML for 17).
constexpr unsigned sn_TypeKind(unsigned n_Type)
{
  return n_Type & ~unsigned(et_TypeUnicodeBit);
}

// The type of a document by its extension (without the dot; any case) and
// the first bytes of the file (at most sn_HeadBytes are looked at).
unsigned sn_DocumentType(std::u16string_view o_Extension, const void* pv_Head, size_t n_Length);
}  // namespace QuelixBatch

namespace QuelixBatch
{
// The name a document that came from a TMX file is written back under in
// Clean up and Trademark check: the listed path without its last extension;
// when the rest still has an extension equal (case-blind) to the TMX
// extension it stays so ("a.doc.tmx" with "doc" gives "a.doc"), otherwise the
// TMX extension becomes its extension ("a.tmx" with "doc" gives "a.doc"). Dots
// in folder names are not extensions.
std::u16string o_WrittenBackName(std::u16string_view o_Listed, std::u16string_view o_TMXExtension);
}  // namespace QuelixBatch
