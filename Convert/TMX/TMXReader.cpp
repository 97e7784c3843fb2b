// The TMX reader (TMXReader.h).
#include "Convert/TMX/TMXReader.h"

#include "Convert/Events/Emitter.h"
#include "Convert/Files/DocumentFile.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Markup/TMXParser.h"

namespace
{
// The first prop of the type wins. The result points into the vector and holds only while that is
// unchanged.
const CT_TMXProp* pcco_Prop(const std::vector<CT_TMXProp>& ro_Props, std::u16string_view o_Type)
{
  for (const CT_TMXProp& ro : ro_Props)
    if (std::u16string_view(ro.o_Type.o_GetText()) == o_Type)
      return &ro;
  return nullptr;
}

// Takes whole numbers from 0 to 100; anything else counts as 0, so "85" gives 85, but "101" and
// "85%" give 0.
uint32_t sn_Value(const CT_TMXProp* pcco)
{
  if (pcco == nullptr)
    return 0;
  uint32_t n = 0;
  for (const char16_t c : std::u16string_view(pcco->o_Value.o_GetText()))
  {
    if (c < u'0' || c > u'9')
      return 0;
    n = n * 10 + (c - u'0');
    // Tested after each digit, so n never passes 1009 and a long row of digits can't overflow.
    if (n > 100)
      return 0;
  }
  return n;
}

// Sends a variant's segment: text with line feeds as line breaks, inline
// codes as internal tags.
void sv_Segment(const CT_TMXTUV& ro, CT_Convert_Emitter* pco)
{
  for (const auto& pco_Part : ro.apco_Content)
  {
    const std::u16string_view o(pco_Part->o_Text.o_GetText());
    if (!pco_Part->vpv_IsA(CT_TMXText::spcco_GetType()))
    {
      if (!o.empty())
        pco->vv_Tag(o, CT_Convert_Emitter::es_Internal);
      continue;
    }
    // "a\nb" sends text, line break, text; "\n\n" sends two line breaks and no empty text. Without
    // a line feed n_End is the size, and n then steps past it and ends the loop.
    for (size_t n = 0; n < o.size();)
    {
      size_t n_End = o.find(u'\n', n);
      if (n_End == std::u16string_view::npos)
        n_End = o.size();
      if (n_End > n)
        pco->vv_Text(o.substr(n, n_End - n));
      if (n_End < o.size())
        pco->vv_LineBreak();
      n = n_End + 1;
    }
  }
}

// Counts inline codes by their text, as sv_Segment does, so a variant holding just an empty code
// is empty. White space is content.
bool sb_Empty(const CT_TMXTUV& ro)
{
  for (const auto& pco_Part : ro.apco_Content)
    if (pco_Part->o_Text.vn_GetLength() != 0)
      return false;
  return true;
}
}  // namespace

CT_TMXReader::CT_TMXReader(CT_Convert_Emitter* pco_Emitter, std::string o_Path)
  : m_pco_Emitter(pco_Emitter), m_o_Path(std::move(o_Path))
{
}

std::u16string CT_TMXReader::o_GetExtension() const
{
  // Looking for the slash as well keeps a dot in a folder name from counting: "a.b/c" has no
  // extension.
  const size_t n = m_o_FileName.find_last_of(u"./");
  return n == std::u16string::npos || m_o_FileName[n] != u'.' ? std::u16string() : m_o_FileName.substr(n + 1);
}

bool CT_TMXReader::b_Read()
{
  if (!sb_Convert_CheckDocumentFile(m_o_Path))
    return false;
  CT_TMXParser o_Parser{CT_CString(m_o_Path)};
  return b_Walk(&o_Parser);
}

bool CT_TMXReader::b_ReadInput(CT_Input* pco_Input)
{
  CT_TMXParser o_Parser(pco_Input);
  return b_Walk(&o_Parser);
}

bool CT_TMXReader::b_Walk(CT_TMXParser* pco_Parser)
{
  QLX_RETURN_IF_ERROR(false);
  // Clears the last read's description, so that a reader used twice doesn't report the old one.
  m_o_Header.v_Set();
  m_o_FileName.clear();
  if (const CT_TMXHeader* pcco = pco_Parser->pcco_GetTMXHeader())
    m_o_Header = *pcco;
  // An error met while fetching the header ends the walk here, before the emitter has been sent
  // anything.
  QLX_RETURN_IF_ERROR(false);
  if (const CT_TMXProp* pcco = pcco_Prop(m_o_Header.ao_Props, u"x-quelix-file"))
    m_o_FileName = pcco->o_Value.o_GetText();
  CT_Convert_Emitter* pco = m_pco_Emitter;
  pco->vv_BeginDocument(CT_Convert_Emitter::si_Unicode, true);
  while (const CT_TMXTU* pcco_Unit = pco_Parser->pcco_GetNextTU())
  {
    QLX_RETURN_IF_ERROR(false);
    // A refused unit is still returned by the parser, so this is asked before its variants are
    // used.
    if (const char* qccz_Why = pco_Parser->qccz_GetRefusal())
    {
      CT_ErrorManager::spco_ErrorManager->v_SetError(CT_TMXParser::sn_InputError, u"TMX input error in line %u: %S",
                                                     pco_Parser->n_GetLine(), qccz_Why);
      QLX_ADD_LOCATION();
      return false;
    }
    if (pcco_Unit->apco_Variants.empty())
      continue;
    // The parts are joined and sent as one external tag, not as text, because they are markup
    // already and a writer would escape text again.
    if (pcco_Prop(pcco_Unit->ao_Props, u"x-quelix-skeleton") != nullptr)
    {
      std::u16string o_Material;
      for (const auto& pco_Part : pcco_Unit->apco_Variants.front()->apco_Content)
        o_Material += pco_Part->o_Text.o_GetText();
      if (!o_Material.empty())
        pco->vv_Tag(o_Material, CT_Convert_Emitter::es_External);
      continue;
    }
    // The marked source may stand anywhere: with German first and a marked English second, English
    // is the source and German the target.
    const CT_TMXTUV* pcco_Source = pcco_Unit->apco_Variants.front().get();
    for (const auto& pco_Variant : pcco_Unit->apco_Variants)
      if (pco_Variant->n_Source)
      {
        pcco_Source = pco_Variant.get();
        break;
      }
    // Compares addresses, not languages, to pass over the source. Variants after the first other
    // one are not sent.
    const CT_TMXTUV* pcco_Target = nullptr;
    for (const auto& pco_Variant : pcco_Unit->apco_Variants)
      if (pco_Variant.get() != pcco_Source)
      {
        pcco_Target = pco_Variant.get();
        break;
      }
    // A unit with nothing on either side sends no events, not even a paragraph end. One with an
    // empty source but a filled target is still sent.
    if (sb_Empty(*pcco_Source) && (pcco_Target == nullptr || sb_Empty(*pcco_Target)))
      continue;
    if (pcco_Target == nullptr)
      sv_Segment(*pcco_Source, pco);
    else
    {
      // The order matters: vv_UnitTarget is what parts the two sides, and CT_TMXEmitter puts all
      // content before it in the source.
      pco->vv_BeginUnit();
      sv_Segment(*pcco_Source, pco);
      pco->vv_UnitTarget(sn_Value(pcco_Prop(pcco_Unit->ao_Props, u"x-quelix-match")));
      sv_Segment(*pcco_Target, pco);
      pco->vv_EndUnit();
    }
    pco->vv_EndParagraph();
    // Errors stay pending, so one raised by the emitter's output is noticed after the unit that
    // caused it.
    QLX_RETURN_IF_ERROR(false);
  }
  // The loop also ends when the parser fails, so the document end is sent only if no error is
  // pending.
  QLX_RETURN_IF_ERROR(false);
  pco->vv_EndDocument();
  // Ending the document may write the last output, which can fail as well.
  QLX_RETURN_IF_ERROR(false);
  return true;
}
