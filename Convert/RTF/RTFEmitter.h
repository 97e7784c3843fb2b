// CT_RTFEmitter: writes the events of a reader (Events/Emitter.h) as the
// system's working RTF, the document the batch tools walk.
//
// The document: "{\rtf1\ansi\ansicpgN\deff0\uc1", a font table (f0 for the
// text, then the text library's default fonts), the default colour table,
// the text library's default style sheet (TextActors.h), "\pard\plain",
// the body and "}". In the body:
//   - text escaped ('\', '{', '}'), characters of the code page as
//     themselves or "\'hh", others as "\uN?" (N signed 16-bit, a character
//     beyond U+FFFF as its two surrogates); control characters other than
//     tab as "\'hh" so that they come back;
//   - an external tag as a group in the quelixExternal style, an internal
//     tag in the quelixInternal style: "{\cs5\f1\cf15\lang1024 <p>}",
//     the style's formatting as the default sheet gives it, so that the
//     file context maps the groups by the style's name;
//   - a paragraph end as "\par", a line break as "\line";
//   - a unit with the document TU markers (docs/formats/tu-markers.md),
//     each in a group of the quelixMark style.
// The code page: the one the document start gives, or for a Unicode
// document (-1) the system ANSI page.
//
// Switches of the constructor (each 0 or 1):
//   n_Header      1: the whole document; 0: the body alone, for a caller
//                 that writes the document around it;
//   n_HideSource  1: a unit's source is hidden text ("{\v ...}"), as the
//                 writers of the text library leave it; 0: visible;
//   n_CodePage    1: characters of the code page as bytes ("\'hh");
//                 0: every character past ASCII as "\uN?".
//
// Errors: the output's (sticky). Ownership: the output is the caller's.
// Threads: one.
#pragma once

#include "Convert/Events/Emitter.h"

#include <string>

class CT_Output;

class QLX_CONVERT_API CT_RTFEmitter : public CT_Convert_Emitter
{
public:
  CT_RTFEmitter(CT_Output* pco_Output, int32_t n_Header, int32_t n_HideSource, int32_t n_CodePage);

  void vv_BeginDocument(int32_t i_CodePage, bool b_Unicode) override;
  void vv_Text(std::u16string_view o_Text) override;
  void vv_Tag(std::u16string_view o_Tag, et_TagKind eo_Kind) override;
  void vv_LineBreak() override;
  void vv_EndParagraph() override;
  void vv_BeginUnit() override;
  void vv_UnitTarget(uint32_t n_Value) override;
  void vv_EndUnit() override;
  void vv_EndDocument() override;

private:
  void v_Append(std::string_view o_Bytes);
  void v_Escape(std::u16string_view o_Text);
  void v_Marker(const std::string& o_Marker);

  CT_Output* m_pco_Output;
  bool m_b_Header;
  bool m_b_HideSource;
  bool m_b_CodePageBytes;
  uint32_t m_n_CodePage = 1252;
  std::string m_o_Bytes;  // scratch
};
