// CT_TMWINFile: what an export writes before and after the units
// (TMWINFile.h): the variant's head, the preamble block with the TM's font
// table and style sheet, and the variant's tail.
#include "Foundation/Text/RTF/EmitHeader.h"
#include "Foundation/Text/RTF/Header.h"
#include "Foundation/Text/RTF/Style.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/Exchange/TMWINFile.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string>

namespace
{
// The TM's tables as RTF (empty tables for a TM that has none); the style
// sheet in the TM's own notation or in standard RTF.
std::string so_FontTable(const CT_TranslationMemory* pcco_TM)
{
  const CT_RTF_Header* pcco_Header = pcco_TM->pco_GetHeader();
  const CT_RTF_FontTable o_Empty;
  const CT_RTF_FontTable* pcco_Table = pcco_Header ? pcco_Header->pco_GetFontTable() : nullptr;
  CT_MemoryOutput o_Out;
  CT_RTF_EmitFontTable(o_Out, pcco_Table ? pcco_Table : &o_Empty, 0);
  return std::string(o_Out.o_GetBytes());
}

std::string so_StyleSheet(const CT_TranslationMemory* pcco_TM, bool b_OwnNotation)
{
  const CT_RTF_Header* pcco_Header = pcco_TM->pco_GetHeader();
  const CT_RTF_StyleSheet o_Empty;
  const CT_RTF_StyleSheet* pcco_Sheet = pcco_Header ? pcco_Header->pco_GetStyleSheet() : nullptr;
  CT_MemoryOutput o_Out;
  CT_RTF_EmitStyleSheet(o_Out, pcco_Sheet ? pcco_Sheet : &o_Empty, b_OwnNotation, 0);
  return std::string(o_Out.o_GetBytes());
}
}  // namespace

void CT_TMWINFile::vv_WriteHead()
{
  if (m_pco_TM == nullptr)
    return;
  std::string o;
  if (m_b_Logos)
    o += "<LGS-EXT>\r\n";
  else if (b_IsVariant())
  {
    std::string_view o_Variant(m_qccz_VariantText);
    if (o_Variant.substr(0, 5) == "\\par ")
      o_Variant.remove_prefix(5);
    o += "{\\rtf1\\ansi" + so_FontTable(m_pco_TM) + "\r\n";
    o += so_StyleSheet(m_pco_TM, false) + "\r\n";
    o += std::string(o_Variant) + "\r\n";
  }
  o += "<RTF Preamble>\r\n";
  o += "<FontTable>" + so_FontTable(m_pco_TM) + "\r\n";
  o += "<StyleSheet>" + so_StyleSheet(m_pco_TM, true) + "\r\n";
  o += "</RTF Preamble>\r\n";
  pco_GetWinFile()->vn_Write(o.data(), static_cast<unsigned>(o.size()));
  QLX_RETURN_IF_ERROR();
}

void CT_TMWINFile::vv_WriteTail()
{
  std::string o;
  if (m_b_Logos)
    o = "</LGS-EXT>";
  else if (b_IsVariant())
    o = std::string(m_qccz_VariantText) + "\r\n}";
  if (o.empty())
    return;
  pco_GetWinFile()->vn_Write(o.data(), static_cast<unsigned>(o.size()));
  QLX_RETURN_IF_ERROR();
}
