// Writes a document read with rtf_document::v_Read (and segmented with
// rtf_units::so_Segment) back as RTF the way the file contexts do: "{\rtf1",
// the header with all its tables, the document and section preambles, then
// every paragraph through the transfer-file writer, so its TUs come out with
// closed markers, each marker hidden ("\v") in a group of its own; "}".
// Shared by the tests and rtf-probe.
#pragma once

#include "Foundation/Text/RTF/Write/EmitFile.h"
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Platform/Basis/Streams/Output.h"

#include <string>

namespace rtf_document
{
inline std::string o_Write(const st_Document& so)
{
  CT_RTF_Formatting o_Tag;
  o_Tag.n_TakeItem(CT_RTF_Control::sh_GetKnownControl("v"), 1, nullptr);
  CT_MemoryOutput o_Out;
  const std::string o_Open = "{\\rtf" + std::to_string(so.o_Header.i_GetRTF());
  o_Out.vv_Append(o_Open.data(), o_Open.size());
  CT_RTF_EmitHeader(o_Out, &so.o_Header, 0, 0);
  CT_RTF_Emit(o_Out).vv_Emit(&so.o_Preamble, 1, so.o_Preamble.n_GetItems());
  for (const auto& po : so.apo_Paragraphs)
    CT_RTF_EmitFile(o_Out, po.get(), 1, po->n_GetItems(), &o_Tag);
  o_Out.vv_Append("}\r\n", 3);
  return std::string(o_Out.o_GetBytes());
}
}  // namespace rtf_document
