// qlx-rtf-probe FILE [--tokens | --tree | --plain]
//
// Shows what the RTF reader makes of a document, on standard output:
//   --plain   (default) the plain text of each paragraph, one line each,
//             with footnote bodies and link texts shown in braces after
//             the IDs ("{FN A note.}", "{HYPERLINK the site}");
//   --tree    the items of each paragraph as a tree: kind, formatting words
//             and text;
//   --tokens  the scanner's tokens, one a line, with their level.
// Text is written as UTF-8. Exit status 1 for a file that cannot be read,
// 2 for a reader error (reported on standard error after what was read).
#include "Foundation/Text/RTF/Field.h"
#include "Foundation/Text/RTF/Group.h"
#include "Foundation/Text/RTF/Items.h"
#include "Foundation/Text/RTF/Note.h"
#include "Foundation/Text/RTF/Scanner.h"
#include "Foundation/Text/RTF/Text2Plain.h"
#include "Foundation/Text/RTF/Unit.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::string o_Utf8(std::u16string_view o)
{
  std::string o_Out;
  for (size_t n = 0; n < o.size(); ++n)
  {
    uint32_t u = o[n];
    if (u >= 0xD800 && u < 0xDC00 && n + 1 < o.size() && o[n + 1] >= 0xDC00 && o[n + 1] < 0xE000)
      u = 0x10000 + ((u - 0xD800) << 10) + (o[++n] - 0xDC00);
    if (u < 0x80)
      o_Out += static_cast<char>(u);
    else if (u < 0x800)
      o_Out += {static_cast<char>(0xC0 | u >> 6), static_cast<char>(0x80 | (u & 0x3F))};
    else if (u < 0x10000)
      o_Out += {static_cast<char>(0xE0 | u >> 12), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                static_cast<char>(0x80 | (u & 0x3F))};
    else
      o_Out += {static_cast<char>(0xF0 | u >> 18), static_cast<char>(0x80 | ((u >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((u >> 6) & 0x3F)), static_cast<char>(0x80 | (u & 0x3F))};
  }
  return o_Out;
}

std::string o_Word(unsigned h, int i_Value, bool b_Value)
{
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h);
  std::string o = std::string("\\") + (pcco ? pcco->qccz_GetText() : "?");
  return b_Value ? o + std::to_string(i_Value) : o;
}

std::string o_Pairs(const CT_RTF_Controls* pcco)
{
  std::string o;
  for (unsigned n = 1; n <= pcco->n_GetItems(); ++n)
  {
    unsigned h = 0;
    int i = 0;
    pcco->v_AtGetItem(n, &h, &i);
    o += o_Word(h, i, true);
  }
  return o;
}

// ---- --tokens ----

int i_Tokens(const std::string& o_Rtf)
{
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  while (const CT_RTF_Scanner::st_Token* pcso = o_Scanner.pcso_GetNextToken())
  {
    std::string o;
    switch (pcso->eo_Kind)
    {
    case CT_RTF_Scanner::es_GroupOpening:
      o = std::string("{") + (pcso->b_Ignorable ? "\\*" : "") +
          (pcso->h_Control ? o_Word(pcso->h_Control, pcso->i_Value, pcso->b_HasValue) : "");
      break;
    case CT_RTF_Scanner::es_GroupClosing:
      o = "}" + (pcso->h_Control ? " " + o_Word(pcso->h_Control, 0, false) : "");
      break;
    case CT_RTF_Scanner::es_Word:
      o = o_Word(pcso->h_Control, pcso->i_Value, pcso->b_HasValue);
      break;
    case CT_RTF_Scanner::es_Symbol:
      o = std::string("\\") + static_cast<char>(pcso->i_Value);
      break;
    case CT_RTF_Scanner::es_CharacterCode:
    {
      char ac[8];
      std::snprintf(ac, sizeof ac, "\\'%02x", static_cast<unsigned>(pcso->i_Value) & 0xFF);
      o = ac;
      break;
    }
    case CT_RTF_Scanner::es_Data:
      o = "\"" + std::string(reinterpret_cast<const char*>(pcso->pb_Data), pcso->n_Length) + "\"";
      break;
    case CT_RTF_Scanner::es_Invalid:
      o = "(invalid)";
      break;
    }
    std::printf("%3d %s\n", pcso->i_Level, o.c_str());
  }
  return 0;
}

// ---- --tree ----

void v_Tree(const CT_RTF_Text* pcco_Text, int i_Depth)
{
  for (unsigned n = 1; n <= pcco_Text->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = pcco_Text->pco_AtGetItem(n);
    std::string o(static_cast<size_t>(i_Depth) * 2, ' ');
    o += std::to_string(n) + " ";
    if (const auto* pcco_Control = static_cast<const CT_RTF_ControlItem*>(pcco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType())))
    {
      std::printf("%scontrol(%c) %s\n", o.c_str(), pcco_Control->eo_GetScope(),
                  o_Pairs(pcco_Control->pco_GetControls()).c_str());
      continue;
    }
    const auto* pcco_Formatted = static_cast<const CT_RTF_FormattingItem*>(pcco->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
    const std::string o_Formatting = pcco_Formatted ? o_Pairs(pcco_Formatted->pco_GetFormatting()->pcco_GetControls()) : "";
    if (const auto* pcco_String = static_cast<const CT_RTF_StringItem*>(pcco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
      std::printf("%sstring [%s] \"%s\"\n", o.c_str(), o_Formatting.c_str(),
                  o_Utf8(pcco_String->pco_GetString()->o_GetText()).c_str());
    else if (const auto* pcco_Special = static_cast<const CT_RTF_SpecialItem*>(pcco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
      std::printf("%sspecial [%s] %s\n", o.c_str(), o_Formatting.c_str(),
                  pcco_Special->eo_GetID() ? CT_RTF_SpecialItem::sqccz_GetText(pcco_Special->eo_GetID())
                                           : o_Word(pcco_Special->h_GetControl(), 0, false).c_str());
    else if (const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
    {
      std::printf("%sgroup \"%s\" %s%s [%s]\n", o.c_str(), pcco_Group->qccz_GetID(),
                  pcco_Group->h_GetControl() ? o_Word(pcco_Group->h_GetControl(), 0, false).c_str() : "{}",
                  pcco_Group->b_GetValue() ? (" value " + std::to_string(pcco_Group->i_GetValue())).c_str() : "",
                  o_Formatting.c_str());
      if (const auto* pcco_Note = static_cast<const CT_RTF_Note*>(pcco->vpv_IsKindOf(CT_RTF_Note::spcco_GetType())))
      {
        std::printf("%s  reference:\n", o.c_str());
        v_Tree(pcco_Note->pcco_GetTextReference(), i_Depth + 2);
      }
      v_Tree(pcco_Group->pcco_GetContent(), i_Depth + 1);
    }
    else
      std::printf("%s(item)\n", o.c_str());
  }
}

// ---- --plain ----

// The paragraph's text, with the bodies of notes and the texts of links in
// braces where they stand.
std::string o_Plain(const CT_RTF_Text* pcco_Text)
{
  const CT_RTF_Text2Plain o_Plain;
  CT_UString o_Out;
  o_Plain.v_Emit(pcco_Text, rtf_document::n_TextStart(pcco_Text), 0, &o_Out, 1, 1);
  std::u16string o(o_Out.o_GetText());
  // Without the paragraph mark at the end and the IDs of plain groups
  // (bookmarks, pictures), which tell a reader nothing.
  if (!o.empty() && o.back() == u'\u00B6')
    o.pop_back();
  std::u16string o_Shown;
  for (size_t n = 0; n < o.size(); ++n)
  {
    if (o[n] == u'{')
    {
      const size_t n_End = o.find_first_of(u" }", n);
      const std::u16string_view o_ID = n_End == std::u16string::npos ? u"" : std::u16string_view(o).substr(n + 1, n_End - n - 1);
      if (o_ID != u"FN" && o_ID != u"EN" && o_ID != u"HYPERLINK" && o_ID != u"XE" && o_ID != u"TC" && n_End != std::u16string::npos && o[n_End] == u'}')
      {
        n = n_End;
        continue;
      }
    }
    o_Shown += o[n];
  }
  return o_Utf8(o_Shown);
}

int i_Document(const std::string& o_Rtf, bool b_Tree)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
  for (size_t n = 0; n < so.apo_Paragraphs.size(); ++n)
  {
    const CT_RTF_Text* pcco = so.apo_Paragraphs[n].get();
    if (b_Tree)
    {
      std::printf("paragraph %zu\n", n + 1);
      v_Tree(pcco, 1);
    }
    else
      std::printf("%s\n", o_Plain(pcco).c_str());
  }
  if (so.n_Error)
  {
    std::fprintf(stderr, "qlx-rtf-probe: reader error %u\n", so.n_Error);
    return 2;
  }
  return 0;
}

struct st_Mode
{
  const char* qccz_Option;
  int (*pf_Run)(const std::string& o_Rtf);
};
const st_Mode sast_Modes[] = {
  {"--plain", [](const std::string& o) { return i_Document(o, false); }},
  {"--tree", [](const std::string& o) { return i_Document(o, true); }},
  {"--tokens", &i_Tokens},
};
}  // namespace

int main(int argc, char** argv)
{
  const char* qccz_File = nullptr;
  const st_Mode* pcso_Mode = &sast_Modes[0];
  for (int n = 1; n < argc; ++n)
  {
    const st_Mode* pcso = nullptr;
    for (const st_Mode& so : sast_Modes)
      if (std::strcmp(argv[n], so.qccz_Option) == 0)
        pcso = &so;
    if (pcso)
      pcso_Mode = pcso;
    else if (argv[n][0] != '-' && !qccz_File)
      qccz_File = argv[n];
    else
    {
      std::fprintf(stderr, "usage: qlx-rtf-probe FILE [--plain | --tree | --tokens]\n");
      return 1;
    }
  }
  if (!qccz_File)
  {
    std::fprintf(stderr, "usage: qlx-rtf-probe FILE [--plain | --tree | --tokens]\n");
    return 1;
  }
  std::ifstream o_File(qccz_File, std::ios::binary);
  if (!o_File)
  {
    std::fprintf(stderr, "qlx-rtf-probe: cannot read %s\n", qccz_File);
    return 1;
  }
  const std::string o_Rtf((std::istreambuf_iterator<char>(o_File)), std::istreambuf_iterator<char>());
  return pcso_Mode->pf_Run(o_Rtf);
}
