// CT_TMXEmitter: writes the events of a reader (Events/Emitter.h), usually
// the processed working RTF read back, as the bilingual TMX file of a
// document (docs/formats/bilingual-tmx.md), through Markup's CT_TMXOutput.
//
// The file is TMX 1.4 in document order:
//   - each unit is a <tu> with the prop "x-quelix-match" (its value) and
//     two variants, the source in the source language and the target in
//     the target language; internal tags in it are inline codes (<ph>)
//     holding the tag's text, a line break is a line feed;
//   - the material between units (tags of either kind, text outside units,
//     line breaks) is a <tu> with the prop "x-quelix-skeleton" and one
//     variant in the source language, holding that material as markup: tags
//     as written, text escaped ('&' and '<' as references), a line break as
//     a line feed. A writer of markup writes it back as it is. Long material
//     is cut into several skeleton units, so that none comes near the
//     parser's limits.
// The header (ro_GetHeader; the caller may change it before the document
// starts) is written at the document start with the props "x-quelix-file"
// (the document's file name, without its folder), "x-quelix-dtd" (the DTD
// settings file, when one is given), "x-quelix-source-format" and
// "x-quelix-target-format" (the tag formats: "external=Face,#RRGGBB;
// internal=...;text=...").
//
// Languages are locale ids (CT_TMXValues). Errors: the output's (sticky).
// Ownership: the output is the caller's; the formats are copied. Threads:
// one.
#pragma once

#include "Convert/Events/Emitter.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Markup/TMXModel.h"
#include "Platform/Markup/TMXOutput.h"

#include <string>

class CT_Output;

class QLX_CONVERT_API CT_TMXEmitter : public CT_Convert_Emitter
{
public:
  // Skeleton material is cut into units of at most this many UTF-16 units
  // (at most three UTF-8 bytes each, far below the parser's 1 MiB).
  static constexpr size_t sn_MaxSkeleton = 64 * 1024;

  CT_TMXEmitter(CT_Output* pco_Output, unsigned n_SourceLanguage, unsigned n_TargetLanguage,
                const CT_3StTagFormat& ro_SourceFormat, const CT_3StTagFormat& ro_TargetFormat,
                const std::string& o_DocumentPath, const std::string& o_DTDFile);

  // The header written at the document start. Set by the constructor to:
  // creation tool "Quelix" and its version, segment type sentence, o-tmf
  // "Quelix", administrative language en-US, the source language, data
  // type HTML, no o-encoding, creation date 0 (left out).
  CT_TMXHeader& ro_GetHeader() { return m_o_Header; }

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
  void v_FlushSkeleton();
  CT_TMXTUV* pco_Variant() { return m_b_InTarget ? &m_o_Target : &m_o_Source; }

  CT_TMXOutput m_o_Writer;
  CT_TMXHeader m_o_Header;
  unsigned m_n_SourceLanguage;
  unsigned m_n_TargetLanguage;
  bool m_b_InUnit = false;
  bool m_b_InTarget = false;
  uint32_t m_n_Value = 0;
  std::u16string m_o_Skeleton;  // material since the last unit, as markup
  CT_TMXTUV m_o_Source;
  CT_TMXTUV m_o_Target;
};
