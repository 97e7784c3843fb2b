/*
 * Serialises the TMX model as UTF-8 XML. The caller must emit the declaration, the header, the
 * units and the close in that order, since v_EmitHeader opens the tmx and body elements that
 * v_EmitTMXClose ends, and no call checks the sequence. Header and units are each built in a local
 * string and passed to the output in one append. Model text goes through sv_Escape, while values
 * the writer makes itself are added as they are.
 */
#include "Platform/Markup/TMXOutput.h"

#include "Platform/Basis/Streams/Output.h"

namespace
{
// Appends a Unicode scalar value as UTF-8.
void v_AppendUtf8(std::string& o_Out, char32_t c)
{
  // The value picks one to four bytes: a lead byte with the top bits, then six bits in each
  // following byte. U+00E9 takes two: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
  if (c < 0x80)
    o_Out += static_cast<char>(c);
  else if (c < 0x800)
  {
    o_Out += static_cast<char>(0xC0 | (c >> 6));
    o_Out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    o_Out += static_cast<char>(0xE0 | (c >> 12));
    o_Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o_Out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else
  {
    o_Out += static_cast<char>(0xF0 | (c >> 18));
    o_Out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    o_Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o_Out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// For text from the model, which may hold quotes or markup characters.
void v_Attribute(std::string& o_Out, const char* qccz_Name, std::u16string_view o_Value)
{
  o_Out += ' ';
  o_Out += qccz_Name;
  o_Out += "=\"";
  CT_TMXOutput::sv_Escape(o_Out, o_Value, true);
  o_Out += '"';
}

// Nothing is escaped here, so model text must use the other overload; a quote in the value would
// end the attribute early.
void v_Attribute(std::string& o_Out, const char* qccz_Name, const std::string& o_Value)
{
  o_Out += ' ';
  o_Out += qccz_Name;
  o_Out += "=\"";
  o_Out += o_Value;  // ASCII the writer made itself
  o_Out += '"';
}

void v_DateAttribute(std::string& o_Out, const char* qccz_Name, CT_Time o_Date)
{
  // so_FormatDate has no case for 0, so an unset date would come out as a real one without this
  // test.
  if (o_Date.n_GetTime() != 0)
    v_Attribute(o_Out, qccz_Name, CT_TMXValues::so_FormatDate(o_Date));
}

void v_Props(std::string& o_Out, const std::vector<CT_TMXProp>& ao_Props, const char* qccz_Indent)
{
  for (const CT_TMXProp& o : ao_Props)
  {
    o_Out += qccz_Indent;
    o_Out += "<prop";
    v_Attribute(o_Out, "type", o.o_Type.o_GetText());
    o_Out += '>';
    CT_TMXOutput::sv_Escape(o_Out, o.o_Value.o_GetText(), false);
    o_Out += "</prop>\n";
  }
}
}  // namespace

void CT_TMXOutput::sv_Escape(std::string& o_Out, std::u16string_view o_Text, bool b_Attribute)
{
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    char32_t c = o_Text[n];
    if (c >= 0xD800 && c <= 0xDFFF)
    {
      // A valid pair is joined and ++n steps over its low half. D83D DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600. The bound on n + 1 covers a high half that ends the text.
      if (c <= 0xDBFF && n + 1 < o_Text.size() && o_Text[n + 1] >= 0xDC00 && o_Text[n + 1] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (o_Text[++n] - 0xDC00);
      else
        continue;  // an unpaired surrogate
    }
    switch (c)
    {
    case '&':
      o_Out += "&amp;";
      break;
    case '<':
      o_Out += "&lt;";
      break;
    case '>':
      o_Out += "&gt;";
      break;
    case '"':
      o_Out += b_Attribute ? "&quot;" : "\"";
      break;
    case '\r':
      o_Out += "&#xD;";
      break;
    // An XML parser turns a raw line feed or tab in an attribute into a space, so there they are
    // written as references. Element content keeps them raw.
    case '\n':
      o_Out += b_Attribute ? "&#xA;" : "\n";
      break;
    case '\t':
      o_Out += b_Attribute ? "&#x9;" : "\t";
      break;
    default:
      // Tab, line feed and carriage return have their own cases above, so the controls that get
      // here are the ones to drop.
      if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
        break;  // not an XML 1.0 character
      v_AppendUtf8(o_Out, c);
      break;
    }
  }
}

void CT_TMXOutput::v_Write(const std::string& o_Text)
{
  m_pco_Output->vv_Append(o_Text.data(), o_Text.size());
}

// An XML declaration is valid only at the very start of a document, so this call comes first.
void CT_TMXOutput::v_EmitTMXOpen()
{
  v_Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

void CT_TMXOutput::v_EmitHeader(const CT_TMXHeader* pcco_Header)
{
  // Indexed by et_SegType, so the order must follow its values 0 to 3.
  static const char* const aqccz_SegTypes[] = {"block", "paragraph", "sentence", "phrase"};
  const CT_TMXHeader& o = *pcco_Header;
  std::string o_Out;
  // The document type line must stand between the XML declaration and the root element.
  if ((o.n_Flags & CT_TMXHeader::sn_FLAG_DOCTYPE) != 0)
    o_Out += "<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n";
  o_Out += "<tmx version=\"1.4\">\n  <header";
  v_Attribute(o_Out, "creationtool", o.o_CreationTool.o_GetText());
  v_Attribute(o_Out, "creationtoolversion", o.o_CreationToolVersion.o_GetText());
  // A value of 4 or more falls back to index 2, "sentence", which is also the model's default.
  v_Attribute(o_Out, "segtype", std::string(aqccz_SegTypes[o.n_SegType < 4 ? o.n_SegType : 2]));
  v_Attribute(o_Out, "o-tmf", o.o_OTmf.o_GetText());
  const std::string o_Admin = CT_TMXValues::so_LanguageCode(o.n_AdminLang);
  v_Attribute(o_Out, "adminlang", o_Admin.empty() ? std::string("en-US") : o_Admin);
  const std::string o_Source = CT_TMXValues::so_LanguageCode(o.n_SrcLang);
  // The code kept from the file wins over the one derived from n_SrcLang, so its spelling is
  // written back unchanged.
  if (o.o_SrcLanguage.vn_GetLength() != 0)
    v_Attribute(o_Out, "srclang", o.o_SrcLanguage.o_GetText());
  else
    v_Attribute(o_Out, "srclang", o_Source.empty() ? std::string("*all*") : o_Source);
  v_Attribute(o_Out, "datatype",
              std::string(o.n_DataType == CT_TMXHeader::eo_DataPlainText ? "plaintext"
                          : o.n_DataType == CT_TMXHeader::eo_DataHTML    ? "html"
                          : o.n_DataType == CT_TMXHeader::eo_DataSGML    ? "sgml"
                                                                         : "unknown"));
  if (o.n_OEncoding == CT_TMXHeader::eo_EncodingUnicode)
    v_Attribute(o_Out, "o-encoding", std::string("UTF-8"));
  v_DateAttribute(o_Out, "creationdate", o.o_CreationDate);
  if (o.o_CreationID.vn_GetLength() != 0)
    v_Attribute(o_Out, "creationid", o.o_CreationID.o_GetText());
  // Without props the header is a self-closed tag; otherwise it needs its own end tag after them.
  if (o.ao_Props.empty())
    o_Out += "/>\n";
  else
  {
    o_Out += ">\n";
    v_Props(o_Out, o.ao_Props, "    ");
    o_Out += "  </header>\n";
  }
  o_Out += "  <body>\n";
  v_Write(o_Out);
}

void CT_TMXOutput::v_EmitTU(const CT_TMXTU* pcco_Unit)
{
  const CT_TMXTU& o = *pcco_Unit;
  // Returns before anything is written, so a skipped unit leaves no trace in the output.
  if (o.apco_Variants.empty())
    return;
  std::string o_Out = "    <tu";
  v_DateAttribute(o_Out, "creationdate", o.o_CreationDate);
  if (o.o_CreationID.vn_GetLength() != 0)
    v_Attribute(o_Out, "creationid", o.o_CreationID.o_GetText());
  v_DateAttribute(o_Out, "changedate", o.o_ChangeDate);
  if (o.o_ChangeID.vn_GetLength() != 0)
    v_Attribute(o_Out, "changeid", o.o_ChangeID.o_GetText());
  v_DateAttribute(o_Out, "lastusagedate", o.o_LastUsageDate);
  if (o.n_UsageCount != 0)
    v_Attribute(o_Out, "usagecount", std::to_string(o.n_UsageCount));
  o_Out += ">\n";
  v_Props(o_Out, o.ao_Props, "      ");
  for (const auto& pco_Variant : o.apco_Variants)
  {
    o_Out += "      <tuv";
    if (pco_Variant->o_Language.vn_GetLength() != 0)
      v_Attribute(o_Out, "xml:lang", pco_Variant->o_Language.o_GetText());
    else
      v_Attribute(o_Out, "xml:lang", CT_TMXValues::so_LanguageCode(pco_Variant->n_Locale));
    // No line break or indent is put inside the seg element, because whitespace there would become
    // part of the segment.
    o_Out += "><seg>";
    for (const auto& pco_Part : pco_Variant->apco_Content)
    {
      // pco_IsA gives null for another class. Unknown codes keep their ut element and the other
      // inline kinds become ph: text "a" followed by a CT_TMXBpt holding "<b>" is written as
      // a<ph>&lt;b&gt;</ph>.
      const bool b_Text = pco_IsA<CT_TMXText>(pco_Part.get()) != nullptr;
      const bool b_Ut = pco_IsA<CT_TMXUt>(pco_Part.get()) != nullptr;
      if (!b_Text)
        o_Out += b_Ut ? "<ut>" : "<ph>";
      sv_Escape(o_Out, pco_Part->o_Text.o_GetText(), false);
      if (!b_Text)
        o_Out += b_Ut ? "</ut>" : "</ph>";
    }
    o_Out += "</seg></tuv>\n";
  }
  o_Out += "    </tu>\n";
  v_Write(o_Out);
}

// Needed once after the last unit, even when there were none, or the document stays unclosed.
void CT_TMXOutput::v_EmitTMXClose()
{
  v_Write("  </body>\n</tmx>\n");
}
