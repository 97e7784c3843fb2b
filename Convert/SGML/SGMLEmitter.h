// CT_SGMLEmitter: writes a document in markup (SGML, XML or HTML) from the
// events of a reader (Events/Emitter.h), usually the working RTF read back.
//
// What it writes:
//   - tags, of either kind, exactly as their text is (external material
//     included), encoded in the code page; except that a tag declaring
//     another encoding than the one written (a meta charset, direct or in
//     the http-equiv content, an XML declaration's encoding) declares the
//     one written (EncodingNames.h), so the page is read as it is written;
//     a declaration of ISO-8859-1 or US-ASCII, which are read as
//     windows-1252, makes the emitter write that page from there on when
//     it writes windows-1252 (the declared encoding is the one written);
//   - text with '&' and '<' written as "&amp;" and "&lt;", encoded in the
//     code page; a character the code page lacks becomes a decimal
//     character reference ("&#8364;"), never '?';
//   - a line break as a line feed;
//   - of a unit its target alone (the source is dropped);
//   - paragraph ends nothing: the tags around a paragraph are its markup.
// The code page: -1 writes UTF-8; 0 the settings' write page (itself 0:
// the system ANSI page); any other number that Windows page.
//
// Errors: the output's (sticky); an unsupported code page is error 87 at
// the first write. Ownership: the emitter owns neither its output nor the
// settings. Threads: one.
#pragma once

#include "Convert/Events/Emitter.h"

#include <string>

class CT_Output;
class CT_Convert_ReaderSettings;

class QLX_CONVERT_API CT_SGMLEmitter : public CT_Convert_Emitter
{
public:
  CT_SGMLEmitter(CT_Output* pco_Output, const CT_Convert_ReaderSettings* pcco_Settings, int32_t i_CodePage);

  void vv_BeginDocument(int32_t i_CodePage, bool b_Unicode) override;
  void vv_Text(std::u16string_view o_Text) override;
  void vv_Tag(std::u16string_view o_Tag, et_TagKind eo_Kind) override;
  void vv_LineBreak() override;
  void vv_EndParagraph() override;
  void vv_BeginUnit() override;
  void vv_UnitTarget(uint32_t n_Value) override;
  void vv_EndUnit() override;
  void vv_EndDocument() override;

  // The code page the emitter writes in (65001 for UTF-8).
  uint32_t n_GetCodePage() const { return m_n_CodePage; }

private:
  // Writes the text encoded, characters the page lacks as references;
  // with b_Escape '&' and '<' as references too.
  void v_Write(std::u16string_view o_Text, bool b_Escape);

  CT_Output* m_pco_Output;
  uint32_t m_n_CodePage;
  bool m_b_InSource = false;  // inside a unit's source: nothing is written
  std::string m_o_Bytes;      // scratch
};
