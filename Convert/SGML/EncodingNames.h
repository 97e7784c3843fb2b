// Encoding names of markup documents and the Windows code pages they stand
// for, both ways, and the rewriting of a tag that declares an encoding.
//
// Known names (case-blind): utf-8, windows-N and cpN, the ISO and legacy
// names the system's pages cover (iso-8859-1 reads as 1252, as browsers
// read it; shift_jis 932, gb2312 and gbk 936, euc-kr 949, big5 950).
// Costs: a short table walk. Threads: no state.
#pragma once

#include "Convert/ConvertExport.h"

#include <cstdint>
#include <string>
#include <string_view>

// The code page of an encoding name; 0 when the name is not known.
QLX_CONVERT_API uint32_t sn_Convert_CodePageOfName(std::string o_Name);
// The code page a document that declares the name is written in: the page
// it is read in, except ISO 8859-1 (28591) and US-ASCII (20127), which are
// read as windows-1252; 0 when the name is not known.
QLX_CONVERT_API uint32_t sn_Convert_WritePageOfName(std::string o_Name);
// The name a document written in the page declares.
QLX_CONVERT_API std::string so_Convert_NameOfCodePage(uint32_t n_CodePage);

// The material (one tag, or several with white space, comments and marked
// sections between them) with every tag of it that declares an encoding
// (the charset of a meta tag, direct or in its content, or the encoding of
// an XML declaration) that does not stand for n_CodePage given the name of
// n_CodePage in its place; everything else unchanged. The content of a
// script or style element is passed over (a declaration after it is
// rewritten, one inside it is text); tags after anything else (text) are
// left as they are. A declaration of a narrower page that is read as
// n_CodePage (ISO-8859-1 or US-ASCII while windows-1252 is written) stays;
// with pn_Narrowed, that page goes there, for the writer to write in it.
QLX_CONVERT_API std::u16string so_Convert_DeclareEncoding(std::u16string_view o_Material, uint32_t n_CodePage,
                                                          uint32_t* pn_Narrowed = nullptr);
