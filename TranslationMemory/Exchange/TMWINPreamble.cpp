// CT_TMWINFile: what an export writes before and after the units
// (TMWINFile.h): the variant's head, the preamble block with the TM's font
// table and style sheet, and the variant's tail; and the TM's reader of
// that preamble, which maps the file's fonts and styles onto the TM's.
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Files/WinFile.h"
#include "TranslationMemory/XlateTM.h"
#include "TranslationMemory/Exchange/TMWINFile.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <memory>
#include <string>
#include <string_view>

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

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The preamble's tags; every other tag is text of the value it stands in.
bool sb_IsPreambleTag(std::string_view o_Name)
{
  return o_Name == "TrU" || o_Name == "RTF Preamble" || o_Name == "/RTF Preamble" || o_Name == "StyleSheet" ||
         o_Name == "FontTable";
}

std::string_view so_Trimmed(std::string_view o)
{
  constexpr std::string_view o_Blank = " \t\r\n";
  const size_t n_First = o.find_first_not_of(o_Blank);
  if (n_First == std::string_view::npos)
    return {};
  return o.substr(n_First, o.find_last_not_of(o_Blank) - n_First + 1);
}
}  // namespace

void CT_TranslationMemory::v_ReadRTFPreamble(CT_TURecord* pco_Record, CT_WinFile* pco_File)
{
  QLX_RETURN_IF_ERROR();
  auto po_Header = std::make_unique<CT_RTF_Header>();
  po_Header->v_TakeColorTable(new CT_RTF_ColorTable);
  po_Header->v_TakeFontTable(new CT_RTF_FontTable);
  po_Header->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  po_Header->v_TakeFileTable(new CT_RTF_FileTable);
  std::string o_Text, o_Name, o_Previous;
  bool b_InTag = false;
  char ac_Chunk[4096];
  unsigned n_Have = 0, n_Next = 0;
  for (;;)
  {
    if (n_Next == n_Have)
    {
      n_Have = pco_File->vn_Read(ac_Chunk, sizeof ac_Chunk);
      n_Next = 0;
      if (so_Errors.b_IsPending())
        return QLX_ADD_LOCATION();
      if (n_Have == 0)
        return;  // no "<TrU>": the file holds no unit to map
    }
    const char c = ac_Chunk[n_Next++];
    const bool b_Control = c == '\t' || c == '\n' || c == '\r' || c == 26;
    if (!b_InTag)
    {
      if (c == '<')
      {
        b_InTag = true;
        o_Name.clear();
      }
      else if (!b_Control)
        o_Text += c;
      continue;
    }
    if (b_Control || (c != '>' && o_Name.size() == 15))
    {
      // Not a tag: what was taken for one is text.
      b_InTag = false;
      o_Text += '<' + o_Name;
      if (!b_Control)
        o_Text += c;
      continue;
    }
    if (c != '>')
    {
      o_Name += c;
      continue;
    }
    b_InTag = false;
    if (!sb_IsPreambleTag(o_Name))
    {
      o_Text += '<' + o_Name + '>';
      continue;
    }
    const CT_CString o_Value(std::string(so_Trimmed(o_Text)).c_str());
    // A second preamble block in one file changes nothing: the first one's
    // mapping is the record's.
    if (po_Header == nullptr)
    {
    }
    else if (o_Previous == "FontTable")
      CT_TextActors::sv_BuildFontTable(po_Header->pco_GetFontTable(), &o_Value);
    else if (o_Previous == "StyleSheet")
      CT_TextActors::sv_BuildStyleSheet(po_Header->pco_GetStyleSheet(), &o_Value);
    else if (o_Previous == "/RTF Preamble")
    {
      // The parser reads the file's numbers in the header and writes the
      // TM's, mapped from a copy.
      auto po_Mapped = std::make_unique<CT_RTF_Header>(po_Header.get());
      CT_RTF_XlateTM o_Xlate;
      o_Xlate.v_MakeXlateFontTable(po_Mapped->pco_GetFontTable(), this);
      if (!so_Errors.b_IsPending())
        o_Xlate.v_MakeXlateStyleSheet(po_Mapped->pco_GetStyleSheet(), po_Header->pco_GetStyleSheet(), this,
                                      po_Header->pco_GetFontTable());
      if (so_Errors.b_IsPending())
        return QLX_ADD_LOCATION();
      pco_Record->v_SetHeaders(po_Header.release(), po_Mapped.release());
    }
    QLX_RETURN_IF_ERROR();
    if (o_Name == "TrU")
      return;
    o_Previous = o_Name;
    o_Text.clear();
  }
}
