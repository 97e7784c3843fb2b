// Test helpers for the file contexts: a private folder, files in it, and a
// walk of a document that records every unit it meets and lets the test
// change it.
//
// A unit is recorded as its source's plain text (strings of the source's
// own items, "{FN}" for a note), prefixed by where it stands: "H:" in a
// document or section preamble group (headers, footers), "N:" in a
// footnote body, "B:" in a text box, nothing in a body paragraph.
#pragma once

#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Contexts/TextContextFile.h"
#include "Foundation/Text/RTF/Contexts/TextContextInt.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace file_context_test
{
namespace fs = std::filesystem;

class CT_Folder
{
public:
  CT_Folder()
  {
    std::string o = (fs::temp_directory_path() / "qlx-file-context-XXXXXX").string();
    m_o_Path = ::mkdtemp(o.data()) ? o : std::string();
  }
  ~CT_Folder()
  {
    std::error_code o;
    fs::remove_all(m_o_Path, o);
  }
  CT_Folder(const CT_Folder&) = delete;
  CT_Folder& operator=(const CT_Folder&) = delete;
  std::string o_Path(const std::string& o_Name) const { return m_o_Path + "/" + o_Name; }
  // The names in the folder, sorted.
  std::vector<std::string> ao_Names() const
  {
    std::vector<std::string> ao;
    for (const auto& o : fs::directory_iterator(m_o_Path))
      ao.push_back(o.path().filename().string());
    std::sort(ao.begin(), ao.end());
    return ao;
  }

private:
  std::string m_o_Path;
};

inline void v_WriteFile(const std::string& o_Path, std::string_view o_Bytes)
{
  std::ofstream o(o_Path, std::ios::binary | std::ios::trunc);
  o.write(o_Bytes.data(), static_cast<std::streamsize>(o_Bytes.size()));
}

inline std::string o_ReadFile(const std::string& o_Path)
{
  std::ifstream o_File(o_Path, std::ios::binary);
  std::stringstream o;
  o << o_File.rdbuf();
  return o.str();
}

// The plain text of a segment's own items.
inline std::string o_SegmentText(const CT_RTF_CoarseSegment* pcco_Segment)
{
  const CT_RTF_Text* pcco_Text = pcco_Segment->pco_GetText();
  std::u16string o;
  for (unsigned n = text_context::n_Start(pcco_Segment) + 1; n < text_context::n_End(pcco_Segment); ++n)
  {
    const CT_RTF_Item* pcco = pcco_Text->pco_AtGetItem(n);
    if (const auto* pcco_String = pco_IsA<const CT_RTF_StringItem>(pcco))
      o += pcco_String->pco_GetString()->o_GetText();
    else if (pco_IsA<const CT_RTF_Note>(pcco))
      o += u"{FN}";
  }
  return CT_WinFile::so_ToUtf8(o);
}

struct st_Walk
{
  std::vector<std::string> ao_Units;
  std::vector<unsigned> an_Errors;  // errors held on the way (codes)
  unsigned n_Paragraphs = 0;
  unsigned n_Error = 0;       // the error pending at the end, 0 none
  uint64_t n_Offset = 0;      // how far the input was read at the last paragraph
  bool b_OffsetsRise = true;  // never less than at the paragraph before
};

// What a test does with each unit: the context stands on it.
using pf_OnUnit = std::function<void(CT_RTFFileContext*)>;

// Makes a unit cut by the walk virgin text again, so that the document is
// written back as it was read (as a tool does with a unit it leaves).
inline void v_Leave(CT_RTFFileContext* pco)
{
  if (pco->b_IsVirginSource())
    pco->v_DissolveUnit();
}

// The context English to German, as a batch tool configures it.
inline void v_Configure(CT_RTFFileContext* pco)
{
  pco->pco_GetSegmentator()->v_Set(1033u);
  pco->v_SetSourceDEFLANG(1033);
  pco->v_SetTargetDEFLANG(1031);
}

// Walks the input (writing the output when it is not empty); marker errors
// and paragraphs past the bound are held and the walk goes on, as a batch
// tool does.
// pf_Open runs after the open, where a tool maps fonts and styles and sets
// the tag and error formattings.
inline st_Walk so_Walk(const std::string& o_Input, const std::string& o_Output, int b_Footnotes,
                       const pf_OnUnit& pf_Unit = v_Leave, const pf_OnUnit& pf_Open = nullptr)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_ClearError();
  st_Walk so;
  CT_WinFile o_In(o_Input.c_str());
  CT_WinFile o_Out(o_Output.c_str());
  CT_RTFFileContext o_Context;
  v_Configure(&o_Context);
  o_Context.vv_Open(&o_In, o_Output.empty() ? nullptr : &o_Out, b_Footnotes);
  if (pf_Open)
    pf_Open(&o_Context);
  while (!pco_Errors->b_IsPending())
  {
    if (!o_Context.vb_GetNextParagraph(1))
    {
      if (!pco_Errors->b_IsPending())
        break;
      const unsigned n_Code = pco_Errors->n_GetErrorCode();
      if ((n_Code < 33200 || n_Code > 33249) && n_Code != CT_TextContext::sn_ParagraphTooLong)
        break;
      so.an_Errors.push_back(n_Code);
      pco_Errors->v_HoldError();
      continue;
    }
    ++so.n_Paragraphs;
    so.b_OffsetsRise &= o_Context.vn_GetOffset() >= so.n_Offset;
    so.n_Offset = o_Context.vn_GetOffset();
    while (o_Context.vb_GetNextUnit())
    {
      std::string o_Where = o_Context.b_InFootnote() ? "N:" : o_Context.b_InTextBox() ? "B:" : "";
      if (o_Where.empty() && (o_Context.vb_IsInDocument() || o_Context.vb_IsInSection()))
        o_Where = "H:";
      so.ao_Units.push_back(o_Where + o_SegmentText(o_Context.pco_GetSource()));
      pf_Unit(&o_Context);
    }
    if (pco_Errors->b_IsPending())
      break;
    o_Context.v_SetCurrent(nullptr, 0);
  }
  if (!pco_Errors->b_IsPending())
    o_Context.vv_Close(0, 0);
  so.n_Error = pco_Errors->b_IsPending() ? pco_Errors->n_GetErrorCode() : 0;
  pco_Errors->v_ClearError();
  return so;
}

// The plain text of a document's body paragraphs (top-level strings), one
// line each, empty ones left out; notes as "{FN:body}".
inline std::string o_DocumentText(std::string_view o_Rtf, unsigned* pn_Error = nullptr)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
  if (pn_Error)
    *pn_Error = so.n_Error;
  std::string o_Out;
  const std::function<std::u16string(const CT_RTF_Text*, unsigned)> o_Text = [&](const CT_RTF_Text* pcco,
                                                                                 unsigned n_From) {
    std::u16string o;
    for (unsigned n = n_From; n <= pcco->n_GetItems(); ++n)
    {
      const CT_RTF_Item* pcco_Item = pcco->pco_AtGetItem(n);
      if (const auto* pcco_String = pco_IsA<const CT_RTF_StringItem>(pcco_Item))
        o += pcco_String->pco_GetString()->o_GetText();
      else if (const auto* pcco_Note = pco_IsA<const CT_RTF_Note>(pcco_Item))
      {
        unsigned n_Body = 0, n_To = 0;
        const CT_RTF_Text* pcco_Body = pcco_Note->pcco_GetBodyContent(&n_Body, &n_To);
        o += u"{FN:" + o_Text(pcco_Body, n_Body) + u"}";
      }
    }
    return o;
  };
  for (const auto& po : so.apo_Paragraphs)
  {
    const std::string o = CT_WinFile::so_ToUtf8(o_Text(po.get(), 1));
    if (!o.empty())
      o_Out += o + "\n";
  }
  return o_Out;
}
}  // namespace file_context_test
