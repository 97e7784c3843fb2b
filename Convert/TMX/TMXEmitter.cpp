// The bilingual TMX writer (TMXEmitter.h).
#include "Convert/TMX/TMXEmitter.h"

#include "Platform/Basis/Files/WinFile.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Gives one look as kind, face and colour: kind "external", face "Arial" and colour 0xFF0000
// become "external=Arial,#FF0000".
std::u16string so_Look(std::u16string_view o_Kind, const st_Convert_TagLook& ro)
{
  // Eight bytes are exactly '#', six hex digits and the terminator. The mask keeps the number to
  // six digits; a longer one would be cut short.
  char acz_Colour[8];
  std::snprintf(acz_Colour, sizeof acz_Colour, "#%06X", ro.n_Colour & 0xFFFFFFu);
  std::u16string o(o_Kind);
  o += u'=';
  o += ro.o_Face;
  o += u',';
  for (const char* qcc = acz_Colour; *qcc; ++qcc)
    o.push_back(static_cast<char16_t>(*qcc));
  return o;
}

std::u16string so_Format(const CT_3StTagFormat& ro)
{
  return so_Look(u"external", ro.ro_External()) + u';' + so_Look(u"internal", ro.ro_Internal()) + u';' +
         so_Look(u"text", ro.ro_Text());
}

std::u16string so_FileName(const std::string& o_Path)
{
  // "/some/folder/page.htm" gives "page.htm"; a path without a slash is taken whole.
  const size_t n = o_Path.find_last_of('/');
  return CT_WinFile::so_FromUtf8(n == std::string::npos ? o_Path : o_Path.substr(n + 1));
}
}  // namespace

CT_TMXEmitter::CT_TMXEmitter(CT_Output* pco_Output, unsigned n_SourceLanguage, unsigned n_TargetLanguage,
                             const CT_3StTagFormat& ro_SourceFormat, const CT_3StTagFormat& ro_TargetFormat,
                             const std::string& o_DocumentPath, const std::string& o_DTDFile)
  : m_o_Writer(pco_Output), m_n_SourceLanguage(n_SourceLanguage), m_n_TargetLanguage(n_TargetLanguage)
{
  CT_TMXHeader& ro = m_o_Header;
  ro.o_CreationTool = u"MORVEX Lumivar for Windows";
  ro.n_SegType = CT_TMXHeader::eo_SegSentence;
  ro.o_OTmf = u"Quelix";
  ro.n_AdminLang = 0x0409;
  ro.n_SrcLang = n_SourceLanguage & 0xFFFF;
  ro.n_DataType = CT_TMXHeader::eo_DataHTML;
  const CT_TMXProp o_File(u"x-quelix-file", so_FileName(o_DocumentPath));
  ro.ao_Props.push_back(o_File);
  if (!o_DTDFile.empty())
    ro.ao_Props.push_back(CT_TMXProp(u"x-quelix-dtd", CT_WinFile::so_FromUtf8(o_DTDFile)));
  ro.ao_Props.push_back(CT_TMXProp(u"x-quelix-source-format", so_Format(ro_SourceFormat)));
  ro.ao_Props.push_back(CT_TMXProp(u"x-quelix-target-format", so_Format(ro_TargetFormat)));
}

void CT_TMXEmitter::vv_BeginDocument(int32_t, bool)
{
  // Drops what an earlier, unfinished document may have left, so that it can't reach this one.
  m_b_InUnit = m_b_InTarget = false;
  m_o_Skeleton.clear();
  m_o_Writer.v_EmitTMXOpen();
  m_o_Writer.v_EmitHeader(&m_o_Header);
}

void CT_TMXEmitter::vv_Text(std::u16string_view o_Text)
{
  // Text in a unit is handed over unescaped. Outside one it joins the skeleton, which is markup,
  // so "a<b" is kept as "a&lt;b".
  if (m_b_InUnit)
  {
    pco_Variant()->v_AddText(o_Text);
    return;
  }
  for (const char16_t c : o_Text)
    if (c == u'&')
      m_o_Skeleton += u"&amp;";
    else if (c == u'<')
      m_o_Skeleton += u"&lt;";
    else
      m_o_Skeleton.push_back(c);
}

void CT_TMXEmitter::vv_Tag(std::u16string_view o_Tag, et_TagKind)
{
  // Only the position decides here, not the tag's kind: an external tag inside a unit becomes an
  // inline code too. In the skeleton a tag is markup already and must not be escaped.
  if (!m_b_InUnit)
  {
    m_o_Skeleton += o_Tag;
    return;
  }
  CT_TMXPh o_Code;
  o_Code.o_Text = o_Tag;
  pco_Variant()->v_AddContent(&o_Code);
}

void CT_TMXEmitter::vv_LineBreak()
{
  if (m_b_InUnit)
    pco_Variant()->v_AddText(u"\n");
  else
    m_o_Skeleton.push_back(u'\n');
}

// Writes nothing, since the file has no paragraph mark; CT_TMXReader sends a paragraph end after
// each unit or lone source it walks.
void CT_TMXEmitter::vv_EndParagraph() {}

void CT_TMXEmitter::v_FlushSkeleton()
{
  const std::u16string_view o(m_o_Skeleton);
  // With 150000 units of material the pieces are 65536, 65536 and 18928 long; with none, nothing
  // is written. A cut may fall inside a tag or a reference, so a piece need not be whole markup by
  // itself.
  for (size_t n = 0; n < o.size();)
  {
    size_t n_Length = std::min(sn_MaxSkeleton, o.size() - n);
    // Never between the two halves of a surrogate pair.
    if (n + n_Length < o.size() && o[n + n_Length] >= 0xDC00 && o[n + n_Length] <= 0xDFFF)
      --n_Length;
    CT_TMXTU o_Unit;
    o_Unit.ao_Props.push_back(CT_TMXProp(u"x-quelix-skeleton", u"1"));
    CT_TMXTUV o_Variant;
    o_Variant.n_Source = 1;
    o_Variant.n_Locale = m_n_SourceLanguage;
    o_Variant.v_AddText(o.substr(n, n_Length));
    o_Unit.v_AddVariant(&o_Variant);
    m_o_Writer.v_EmitTU(&o_Unit);
    n += n_Length;
  }
  m_o_Skeleton.clear();
}

void CT_TMXEmitter::vv_BeginUnit()
{
  // The unit itself is written at vv_EndUnit, so the material before it must go out first to keep
  // document order.
  v_FlushSkeleton();
  m_b_InUnit = true;
  m_b_InTarget = false;
  m_n_Value = 0;
  // Both variants are members used again for each unit, so they are reset before new content is
  // added.
  m_o_Source.v_Set();
  m_o_Target.v_Set();
}

void CT_TMXEmitter::vv_UnitTarget(uint32_t n_Value)
{
  // From here on pco_Variant gives the target, so the same text, tag and line break calls fill the
  // other side.
  m_b_InTarget = true;
  m_n_Value = n_Value;
}

void CT_TMXEmitter::vv_EndUnit()
{
  // Two variants are written even if vv_UnitTarget never came; the target then has no content and
  // the value is 0.
  CT_TMXTU o_Unit;
  o_Unit.ao_Props.push_back(CT_TMXProp(u"x-quelix-match", CT_WinFile::so_FromUtf8(std::to_string(m_n_Value))));
  m_o_Source.n_Source = 1;
  m_o_Source.n_Locale = m_n_SourceLanguage;
  m_o_Target.n_Locale = m_n_TargetLanguage;
  o_Unit.v_AddVariant(&m_o_Source);
  o_Unit.v_AddVariant(&m_o_Target);
  m_o_Writer.v_EmitTU(&o_Unit);
  m_b_InUnit = m_b_InTarget = false;
}

void CT_TMXEmitter::vv_EndDocument()
{
  // No further unit will flush the material after the last one, so it is written here, before the
  // closing tags.
  v_FlushSkeleton();
  m_o_Writer.v_EmitTMXClose();
}
