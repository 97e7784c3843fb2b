// Test helpers for the RTF scanner and text parser: tokens and parsed texts
// described in a compact form.
//
// Tokens: one word per token, blank-separated:
//   {         group opening ("{*" with \*, "{\word5" with its destination word)
//   }         group closing ("\word}" when its group had a destination word)
//   \word5    control word with its value ("\word" without one)
//   \~        control symbol      'e9  character code      !  invalid
//   <text>    data (bytes as they are)
//
// Texts: items blank-separated:
//   "text"    string item (UTF-8)
//   [c:\b \fs20]  control item with its scope letter and pairs
//   <Tab>     special item by ID name, <\word5> by word, <'09> by code
//   {ID \word5 * : items}  group: ID, destination word, "*" when ignorable,
//             then its content
#pragma once

#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Read/ParseText.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Streams/Input.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rtf_read_test
{
inline std::string o_Utf8(std::u16string_view o)
{
  return CT_WinFile::so_ToUtf8(o);
}

inline std::string o_Word(unsigned h_Control, bool b_HasValue, int i_Value)
{
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h_Control);
  std::string o = std::string("\\") + (pcco ? pcco->qccz_GetText() : "?");
  if (b_HasValue)
    o += std::to_string(i_Value);
  return o;
}

inline std::string o_Describe(const CT_RTF_Scanner::st_Token& so)
{
  char ac[8];
  switch (so.eo_Kind)
  {
  case CT_RTF_Scanner::es_GroupOpening:
    return std::string("{") + (so.b_Ignorable ? "*" : "") +
           (so.h_Control ? o_Word(so.h_Control, so.b_HasValue, so.i_Value) : "");
  case CT_RTF_Scanner::es_GroupClosing:
    return (so.h_Control ? o_Word(so.h_Control, so.b_HasValue, so.i_Value) : "") + "}";
  case CT_RTF_Scanner::es_Word:
    return o_Word(so.h_Control, so.b_HasValue, so.i_Value);
  case CT_RTF_Scanner::es_Symbol:
    return std::string("\\") + static_cast<char>(so.i_Value);
  case CT_RTF_Scanner::es_CharacterCode:
    snprintf(ac, sizeof ac, "'%02x", static_cast<unsigned>(so.i_Value));
    return ac;
  case CT_RTF_Scanner::es_Data:
    return std::string("<").append(reinterpret_cast<const char*>(so.pb_Data), so.n_Length) + ">";
  case CT_RTF_Scanner::es_Invalid:
    break;
  }
  return "!";
}

// Every token of the input read in chunks of n_Chunk bytes (0: whole), with
// the error code at the end when one is pending (" E60017"). Consecutive
// data tokens are joined when b_Join is set, with their offsets.
struct st_Scan
{
  std::vector<std::string> ao_Tokens;
  std::vector<CT_RTF_Scanner::st_Token> aso_Tokens;  // stamped fields; data pointers cleared
  unsigned n_Error = 0;
};

inline st_Scan so_Scan(std::string_view o_Rtf, size_t n_Chunk, bool b_Join)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size(), n_Chunk);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  st_Scan so_Out;
  bool b_LastData = false;
  while (const CT_RTF_Scanner::st_Token* pcso = o_Scanner.pcso_GetNextToken())
  {
    const bool b_Data = pcso->eo_Kind == CT_RTF_Scanner::es_Data;
    if (b_Join && b_Data && b_LastData && so_Out.aso_Tokens.back().n_End + 1 == pcso->n_Start)
    {
      std::string& o_Last = so_Out.ao_Tokens.back();
      o_Last.insert(o_Last.size() - 1, reinterpret_cast<const char*>(pcso->pb_Data), pcso->n_Length);
      so_Out.aso_Tokens.back().n_End = pcso->n_End;
      so_Out.aso_Tokens.back().n_Length += pcso->n_Length;
      continue;
    }
    b_LastData = b_Data;
    so_Out.ao_Tokens.push_back(o_Describe(*pcso));
    so_Out.aso_Tokens.push_back(*pcso);
    so_Out.aso_Tokens.back().pb_Data = nullptr;
  }
  so_Out.n_Error =
    CT_ErrorManager::spco_ErrorManager->b_IsPending() ? CT_ErrorManager::spco_ErrorManager->n_GetErrorCode() : 0;
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return so_Out;
}

inline std::string o_Join(const std::vector<std::string>& ao)
{
  std::string o;
  for (const std::string& o_Token : ao)
    o += (o.empty() ? "" : " ") + o_Token;
  return o;
}

inline std::string o_Tokens(std::string_view o_Rtf)
{
  const st_Scan so = so_Scan(o_Rtf, 0, false);
  std::string o = o_Join(so.ao_Tokens);
  if (so.n_Error)
    o += (o.empty() ? "E" : " E") + std::to_string(so.n_Error);
  return o;
}

inline std::string o_Describe(const CT_RTF_Text& o_Text);

inline std::string o_DescribeItem(const CT_RTF_Item* pcco)
{
  if (const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
  {
    std::string o = "{";
    o += pcco_Group->qccz_GetID();
    if (pcco_Group->h_GetControl())
    {
      if (o.size() > 1)
        o += ' ';
      o += o_Word(pcco_Group->h_GetControl(), pcco_Group->b_GetValue(), pcco_Group->i_GetValue());
    }
    if (pcco_Group->b_GetIgnoreUnknown())
      o += " *";
    const std::string o_Content = o_Describe(*pcco_Group->pcco_GetContent());
    return o + ":" + (o_Content.empty() ? "" : " " + o_Content) + "}";
  }
  if (const auto* pcco_String =
        static_cast<const CT_RTF_StringItem*>(pcco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
    return std::string("\"").append(o_Utf8(pcco_String->pco_GetString()->o_GetText())) + "\"";
  if (const auto* pcco_Special =
        static_cast<const CT_RTF_SpecialItem*>(pcco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
  {
    if (pcco_Special->eo_GetID() != CT_RTF_SpecialItem::es_None)
      return std::string("<") + CT_RTF_SpecialItem::sqccz_GetText(pcco_Special->eo_GetID()) + ">";
    if (pcco_Special->h_GetControl())
      return std::string("<").append(
               o_Word(pcco_Special->h_GetControl(), pcco_Special->i_GetValue() != 0, pcco_Special->i_GetValue())) +
             ">";
    char ac[8];
    snprintf(ac, sizeof ac, "<'%02x>", static_cast<unsigned>(pcco_Special->i_GetCharacterCode()));
    return ac;
  }
  if (const auto* pcco_Control =
        static_cast<const CT_RTF_ControlItem*>(pcco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType())))
  {
    std::string o = "[";
    o += static_cast<char>(pcco_Control->eo_GetScope());
    o += ":";
    for (unsigned n = 1; n <= pcco_Control->pco_GetControls()->n_GetItems(); ++n)
    {
      unsigned h_Control = 0;
      int i_Value = 0;
      pcco_Control->pco_GetControls()->v_AtGetItem(n, &h_Control, &i_Value);
      if (n > 1)
        o += ' ';
      o += o_Word(h_Control, true, i_Value);
    }
    return o + "]";
  }
  return "?";
}

inline std::string o_Describe(const CT_RTF_Text& o_Text)
{
  std::string o;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    if (n > 1)
      o += ' ';
    o += o_DescribeItem(o_Text.pco_AtGetItem(n));
  }
  return o;
}

// The text the text parser reads from the RTF (optionally with a header,
// the input read in chunks of n_Chunk bytes, 0: whole).
inline std::unique_ptr<CT_RTF_Text> po_ParseText(std::string_view o_Rtf, const CT_RTF_Header* pcco_Header = nullptr,
                                                 size_t n_Chunk = 0)
{
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size(), n_Chunk);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseText o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, pcco_Header);
  auto po = std::make_unique<CT_RTF_Text>();
  o_Parser.b_Parse(po.get());
  return po;
}

// Parses the RTF with the text parser (optionally with a header) into a
// text; the description, with " E<code>" when an error is left pending.
inline std::string o_Parse(std::string_view o_Rtf, const CT_RTF_Header* pcco_Header = nullptr,
                           bool b_LanguageCodePage = false, size_t n_Chunk = 0)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size(), n_Chunk);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseText o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, pcco_Header);
  o_Parser.v_SetLanguageCodePage(b_LanguageCodePage);
  CT_RTF_Text o_Text;
  o_Parser.b_Parse(&o_Text);
  std::string o = o_Describe(o_Text);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    o += " E" + std::to_string(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return o;
}
}  // namespace rtf_read_test
