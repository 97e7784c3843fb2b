// Reading the style names of a document for the style lists of the
// non-translatable text page and the non-translatable paragraphs dialog
// (StyleList.h): the names of the styles of one kind (the handle of the
// RTF control word "cs" or "s") in the document's style sheet. Only the
// document's header is read; its text is never walked.
//
// b_ReadDocumentStyles(path, kind, settings, TM, note, names out):
//   1. The file's type (CT_LV_FileConversion::n_GetFileType):
//      - WordPerfect: error 1 "WordPerfect not yet supported";
//      - a document of the word processor (type 8): f_Note(true), the word
//        processor converts it into a temporary "$QLX<hex>.RTF" in the
//        temporary folder, f_Note(false) whatever came of it;
//      - HTML, SGML and TMX: read through the conversion library into such
//        a temporary RTF file, as the batch jobs read them (the settings
//        give the HTML and SGML settings files, the TM the code page of its
//        source language), never handed to the RTF reader as they stand;
//      - RTF: read as it is.
//   2. An RTF file context reads the header; the names of the style
//      sheet's styles of the kind, in sheet order, replace *pao_Names.
//   3. The context is closed (an error of closing is cleared) and the
//      temporary file removed, on every way out.
// True with the names; false with the error pending and *pao_Names as it
// was. f_Note may be empty. The settings may be null: the markup roads
// then read the user's stored settings. The TM is borrowed.
//
// b_ReadRTFStyles(path, kind, names out): steps 2 and 3 alone, on an RTF
// file; the same result and failure.
//
// Costs: the header of the document, plus the conversion for other types.
// Thread: the one that runs the process reactor (the conversion waits on
// it).
#pragma once

#include <functional>
#include <string>
#include <vector>

class CT_LV_Settings;
class CT_TranslationMemory;
class CT_UString;

bool b_ReadDocumentStyles(const CT_UString& ro_Path, unsigned h_Kind, const CT_LV_Settings* pcco_Settings,
                          CT_TranslationMemory* pco_TM, const std::function<void(bool)>& f_Note,
                          std::vector<std::u16string>* pao_Names);
bool b_ReadRTFStyles(const CT_UString& ro_Path, unsigned h_Kind, std::vector<std::u16string>* pao_Names);
