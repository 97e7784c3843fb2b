// The TMX document model: a header, units (TMX "tu"), their variants ("tuv"),
// props and the parts of a variant's segment.
//
// What the model holds is what a translation memory keeps of a TMX file:
//   - dates are CT_Time values holding UTC seconds since 1970; 0 is "not
//     set" (the parser leaves a missing or unreadable date at 0, the writer
//     leaves a 0 date out). sb_ParseDate/sv_FormatDate read and write the
//     TMX form YYYYMMDDThhmmssZ;
//   - languages are Windows locale ids (the language id in the low 16 bits,
//     CT_LocaleInfo::sn_MakeLocaleID); 0 is a language the foundation does
//     not know. A header's source language is a language id, 0 for "*all*";
//   - a segment is a list of parts: CT_TMXText holds text (the text of <hi>
//     included), the inline kinds (CT_TMXBpt ... CT_TMXSub) hold the text of
//     the element with everything nested in it. Parts are told apart by
//     their type (CT_Type, vpv_IsA).
//
// Ownership: every list owns its entries. Adding a variant, a prop or a
// part adds a copy (vpco_Clone for parts and variants); the caller keeps
// its object. v_Set() empties an object for reuse.
//
// Cost: copies are linear in the text. Threads: a model object is used by
// one thread at a time. Nothing here fails.
#pragma once

#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Markup/MarkupExport.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLX_MARKUP_API CT_TMXProp
{
public:
  CT_TMXProp() = default;
  CT_TMXProp(std::u16string_view o_TypeText, std::u16string_view o_ValueText) : o_Type(o_TypeText), o_Value(o_ValueText)
  {
  }

  CT_UString o_Type;   // the "type" attribute ("Att::Domain", "Name" ...)
  CT_UString o_Value;  // the element's text
};

// A part of a segment. The base is never made on its own.
class QLX_MARKUP_API CT_TMXSegPart
{
  QLX_TYPE_ROOT(CT_TMXSegPart)
public:
  virtual ~CT_TMXSegPart();
  // A copy of the part, of the same class; the caller owns it.
  virtual CT_TMXSegPart* vpco_Clone() const = 0;

  // Plain text for CT_TMXText; the element's own text for the inline kinds.
  CT_UString o_Text;

protected:
  CT_TMXSegPart() = default;
  CT_TMXSegPart(const CT_TMXSegPart&) = default;
  CT_TMXSegPart& operator=(const CT_TMXSegPart&) = default;
};

// The copy a part kind makes of itself.
template <class Kind>
class CT_TMXSegPartOf : public CT_TMXSegPart
{
public:
  CT_TMXSegPart* vpco_Clone() const override { return new Kind(static_cast<const Kind&>(*this)); }
};

// Plain segment text (TMX text and <hi>).
class QLX_MARKUP_API CT_TMXText : public CT_TMXSegPartOf<CT_TMXText>
{
  QLX_TYPE(CT_TMXText)
public:
  // The part holds a copy of the text.
  void v_Set(const CT_UString* pcco_Text) { o_Text = *pcco_Text; }
};

// The inline elements of TMX 1.4, each holding the element's text with
// everything nested in it (an import passes over them): the begin of a paired
// code ("bpt"); its end ("ept"); an isolated code whose partner lies outside
// the segment ("it"); a placeholder for a standalone code ("ph"); an unknown
// code ("ut"); a sub-flow inside a code, such as a footnote's text ("sub").
class QLX_MARKUP_API CT_TMXBpt : public CT_TMXSegPartOf<CT_TMXBpt>
{
  QLX_TYPE(CT_TMXBpt)
};
class QLX_MARKUP_API CT_TMXEpt : public CT_TMXSegPartOf<CT_TMXEpt>
{
  QLX_TYPE(CT_TMXEpt)
};
class QLX_MARKUP_API CT_TMXIt : public CT_TMXSegPartOf<CT_TMXIt>
{
  QLX_TYPE(CT_TMXIt)
};
class QLX_MARKUP_API CT_TMXPh : public CT_TMXSegPartOf<CT_TMXPh>
{
  QLX_TYPE(CT_TMXPh)
};
class QLX_MARKUP_API CT_TMXUt : public CT_TMXSegPartOf<CT_TMXUt>
{
  QLX_TYPE(CT_TMXUt)
};
class QLX_MARKUP_API CT_TMXSub : public CT_TMXSegPartOf<CT_TMXSub>
{
  QLX_TYPE(CT_TMXSub)
};

// A variant of a unit: one language's segment.
class QLX_MARKUP_API CT_TMXTUV
{
  QLX_TYPE_ROOT(CT_TMXTUV)
public:
  CT_TMXTUV() = default;
  CT_TMXTUV(const CT_TMXTUV& o);
  CT_TMXTUV& operator=(const CT_TMXTUV& o);
  virtual ~CT_TMXTUV();

  // A copy of the variant; the caller owns it.
  virtual CT_TMXTUV* vpco_Clone() const { return new CT_TMXTUV(*this); }

  void v_Set();
  // Appends a copy of the part.
  void v_AddContent(const CT_TMXSegPart* pcco_Part);
  // Appends plain text, joined to a text part that ends the content.
  void v_AddText(std::u16string_view o_Text);
  // As v_AddText, the text taken as it is when it starts a part (not
  // copied).
  void v_TakeText(CT_UString&& o_Text);

  int n_Source = 0;       // 1 when this is the unit's source variant
  unsigned n_Locale = 0;  // the language as a locale id; 0 unknown
  CT_UString o_Language;  // the language code as the file gives it; the writer's xml:lang when set
  std::vector<std::unique_ptr<CT_TMXSegPart>> apco_Content;
};

class QLX_MARKUP_API CT_TMXTU
{
public:
  CT_TMXTU() = default;
  CT_TMXTU(const CT_TMXTU& o);
  CT_TMXTU& operator=(const CT_TMXTU& o);

  void v_Set();
  void v_AddProp(const CT_TMXProp* pcco_Prop) { ao_Props.push_back(*pcco_Prop); }
  // Appends a copy of the variant (vpco_Clone).
  void v_AddVariant(const CT_TMXTUV* pcco_Variant);

  unsigned n_UsageCount = 0;
  CT_Time o_LastUsageDate{0};
  CT_Time o_CreationDate{0};
  CT_UString o_CreationID;
  CT_Time o_ChangeDate{0};
  CT_UString o_ChangeID;
  std::vector<CT_TMXProp> ao_Props;
  std::vector<std::unique_ptr<CT_TMXTUV>> apco_Variants;
  // What the parser saw and a TM does not keep, for the reader's report:
  // the "tuid" attribute, the number of the unit's own notes and the line
  // of its <tu> tag (0 when not read from a file). The writer ignores them.
  CT_UString o_TUID;
  unsigned n_Notes = 0;
  unsigned n_Line = 0;
};

class QLX_MARKUP_API CT_TMXHeader
{
public:
  // Segment types (TMX "segtype").
  enum et_SegType : unsigned
  {
    eo_SegBlock = 0,
    eo_SegParagraph = 1,
    eo_SegSentence = 2,
    eo_SegPhrase = 3,
  };
  // Data types (TMX "datatype"): plain text, and the markup documents the
  // conversion library walks ("sgml", "html"); others are kept as
  // eo_DataOther and written as "unknown".
  enum et_DataType : unsigned
  {
    eo_DataOther = 0,
    eo_DataPlainText = 1,
    eo_DataSGML = 13,
    eo_DataHTML = 16,
  };
  // The original document was Unicode: read from an o-encoding naming UTF-8,
  // UTF-16 or Unicode, written as "UTF-8".
  static constexpr unsigned eo_EncodingUnicode = 31;
  // Writer flags: sn_FLAG_DOCTYPE writes the document type line naming the
  // TMX 1.4 DTD ("tmx14.dtd"), so validators find it.
  static constexpr unsigned sn_FLAG_DOCTYPE = 32;

  void v_Set() { *this = CT_TMXHeader(); }

  CT_UString o_CreationTool;
  CT_UString o_CreationToolVersion;
  unsigned n_SegType = eo_SegSentence;
  CT_UString o_OTmf;
  unsigned n_AdminLang = 0;  // a locale id
  unsigned n_SrcLang = 0;    // a language id; 0 is "*all*"
  CT_UString o_SrcLanguage;  // the srclang code as the file gives it; the writer's srclang when set
  unsigned n_DataType = eo_DataPlainText;
  unsigned n_OEncoding = 0;  // "o-encoding": 0 none or another; eo_EncodingUnicode a Unicode original
  unsigned n_Flags = 0;
  CT_Time o_CreationDate{0};
  CT_UString o_CreationID;
  std::vector<CT_TMXProp> ao_Props;
};

// A note is read over and kept nowhere; the class exists so that callers
// can name the element.
class QLX_MARKUP_API CT_TMXNote
{
public:
  CT_UString o_Text;
};

// The attribute values of TMX that the parser and the writer share.
class QLX_MARKUP_API CT_TMXValues
{
public:
  // Reads YYYYMMDDThhmmssZ (the only form TMX 1.4 allows) into UTC seconds;
  // false for anything else, an impossible date or one outside 1970-2106.
  static bool sb_ParseDate(std::string_view o_Text, CT_Time* po_Date);
  // Writes the date in that form (16 characters).
  static std::string so_FormatDate(CT_Time o_Date);
  // The language code of a locale id ("de-CH", "en-US"); empty for an unknown language.
  static std::string so_LanguageCode(unsigned n_Locale);
  // The locale id of a language code or English name, as the foundation
  // reads them (CT_Language::sb_GetLanguages); 0 when it knows neither.
  static unsigned sn_LocaleOfCode(std::string_view o_Code);
};
