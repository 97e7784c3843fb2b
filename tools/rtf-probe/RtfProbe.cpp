// qlx-rtf-probe FILE [--tokens | --tree | --plain | --units | --rewrite]
//
// Shows what the RTF reader makes of a document, on standard output:
//   --plain   (default) the text of each paragraph, one line each, as a
//             word processor shows it: link texts in the running text,
//             footnotes numbered in brackets with their bodies indented
//             on the lines after the paragraph;
//   --tree    the items of each paragraph as a tree: kind, formatting words
//             and text;
//   --tokens  the scanner's tokens, one a line, with their level;
//   --units   the coarse segments of each paragraph and of the texts of its
//             groups (notes, hyperlinks): type, number, the source's match
//             value in parentheses and the plain text, a marker error with
//             the paragraph it stands in;
//   --rewrite the document segmented and written again by the system's
//             writers (header and tables, TUs with closed markers), as RTF.
// Text is written as UTF-8. Exit status 1 for a file that cannot be read,
// 2 for a reader error (reported on standard error after what was read).
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Foundation/Text/tests/DocumentUnits.h"
#include "Foundation/Text/tests/DocumentWriter.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Strings/String.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::string o_Utf8(std::u16string_view o)
{
  return CT_WinFile::so_ToUtf8(o);
}

// Spells a control word as it stands in RTF, with its number directly behind it: the word b with
// value 0 reads \b0. A handle without a known control shows as \? instead of failing.
std::string o_Word(unsigned h, int i_Value, bool b_Value)
{
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h);
  std::string o = std::string("\\") + (pcco ? pcco->qccz_GetText() : "?");
  return b_Value ? o + std::to_string(i_Value) : o;
}

// Joins the control words of a set without separators, since each brings its own backslash. Item
// numbers run from 1 to n_GetItems() inclusive. The value is printed for every word, even where it
// carries no information.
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
      o = "{";
      if (pcso->b_Ignorable)
        o += "\\*";
      if (pcso->h_Control)
        o += o_Word(pcso->h_Control, pcso->i_Value, pcso->b_HasValue);
      break;
    case CT_RTF_Scanner::es_GroupClosing:
      o = "}";
      // Names the control of the group being closed, so that a closing brace can be matched to its
      // opening one; the value is left out here.
      if (pcso->h_Control)
      {
        o += ' ';
        o += o_Word(pcso->h_Control, 0, false);
      }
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
      // The mask keeps the code at two digits if i_Value is negative: -28 would otherwise print as
      // ffffffe4, but comes out as \'e4. The four characters and the final NUL fit in ac.
      std::snprintf(ac, sizeof ac, "\\'%02x", static_cast<unsigned>(pcso->i_Value) & 0xFF);
      o = ac;
      break;
    }
    case CT_RTF_Scanner::es_Data:
      o = "\"";
      // The data is taken by its length, so it does not have to end in a NUL.
      o.append(reinterpret_cast<const char*>(pcso->pb_Data), pcso->n_Length);
      o += "\"";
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
    // Control items are finished here, before the formatting is looked up, and show their scope as
    // a single letter.
    if (const auto* pcco_Control =
          static_cast<const CT_RTF_ControlItem*>(pcco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType())))
    {
      std::printf("%scontrol(%c) %s\n", o.c_str(), pcco_Control->eo_GetScope(),
                  o_Pairs(pcco_Control->pco_GetControls()).c_str());
      continue;
    }
    const auto* pcco_Formatted =
      static_cast<const CT_RTF_FormattingItem*>(pcco->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
    // Items that are not formatting items get an empty string here, which keeps the pointer from
    // being used when it is null.
    const std::string o_Formatting =
      pcco_Formatted ? o_Pairs(pcco_Formatted->pco_GetFormatting()->pcco_GetControls()) : "";
    if (const auto* pcco_String =
          static_cast<const CT_RTF_StringItem*>(pcco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
      std::printf("%sstring [%s] \"%s\"\n", o.c_str(), o_Formatting.c_str(),
                  o_Utf8(pcco_String->pco_GetString()->o_GetText()).c_str());
    else if (const auto* pcco_Special =
               static_cast<const CT_RTF_SpecialItem*>(pcco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
      std::printf("%sspecial [%s] %s\n", o.c_str(), o_Formatting.c_str(),
                  pcco_Special->eo_GetID() ? CT_RTF_SpecialItem::sqccz_GetText(pcco_Special->eo_GetID())
                                           : o_Word(pcco_Special->h_GetControl(), 0, false).c_str());
    else if (const auto* pcco_Group =
               static_cast<const CT_RTF_Group*>(pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
    {
      std::printf("%sgroup \"%s\" %s%s [%s]\n", o.c_str(), pcco_Group->qccz_GetID(),
                  pcco_Group->h_GetControl() ? o_Word(pcco_Group->h_GetControl(), 0, false).c_str() : "{}",
                  pcco_Group->b_GetValue() ? (" value " + std::to_string(pcco_Group->i_GetValue())).c_str() : "",
                  o_Formatting.c_str());
      // A note has two texts. For a note at depth 1 the items of the reference are indented by six
      // blanks under their label, and those of the content by four, so the two can be told apart.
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

std::u16string o_PlainItems(const CT_RTF_Text* pcco, unsigned n_From, unsigned n_To)
{
  CT_UString o_Out;
  CT_RTF_Text2Plain().v_Emit(pcco, n_From, n_To, &o_Out, 0, 0);
  return std::u16string(o_Out.o_GetText());
}

// The paragraph as a word processor shows it: link texts in the running
// text, each footnote as its number in brackets, its body on a line of its
// own after the paragraph.
std::string o_Plain(const CT_RTF_Text* pcco_Text, unsigned* pn_Note)
{
  // o collects the running text and o_Notes the note bodies; they are joined only at the end, so a
  // note in mid-sentence does not break the line. With one note the result looks like "See[1]
  // here", then a new line with "  [1] Body".
  std::u16string o, o_Notes;
  for (unsigned n = rtf_document::n_TextStart(pcco_Text); n <= pcco_Text->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = pcco_Text->pco_AtGetItem(n);
    const auto* pcco_Field = static_cast<const CT_RTF_Field*>(pcco->vpv_IsKindOf(CT_RTF_Field::spcco_GetType()));
    const auto* pcco_Note = static_cast<const CT_RTF_Note*>(pcco->vpv_IsKindOf(CT_RTF_Note::spcco_GetType()));
    unsigned n_First = 0, n_Last = 0;
    // Only hyperlinks are unfolded to their result text. Other fields that are not notes fall to
    // the last branch and are emitted like ordinary items.
    if (pcco_Field && std::strcmp(pcco_Field->qccz_GetID(), "HYPERLINK") == 0)
    {
      if (const CT_RTF_Text* pcco_Result = pcco_Field->pcco_GetResult(&n_First, &n_Last))
        o += o_PlainItems(pcco_Result, n_First, n_Last);
    }
    else if (pcco_Note)
    {
      // The counter belongs to the caller and is raised before use, so the first note of the
      // document is 1 and the numbers run on across paragraphs.
      const std::string o_Number = std::to_string(++*pn_Note);
      std::u16string o_Mark = u"[";
      o_Mark.append(o_Number.begin(), o_Number.end());
      o_Mark += u"]";
      o += o_Mark;
      const CT_RTF_Text* pcco_Body = pcco_Note->pcco_GetBodyContent(&n_First, &n_Last);
      // A first item behind the last stands for an empty range; the note then keeps its number
      // with no text after it.
      std::u16string o_Body = n_First <= n_Last ? o_PlainItems(pcco_Body, n_First, n_Last) : u"";
      // Trailing paragraph marks and blanks go, and inner marks become blanks, so that a body of
      // several paragraphs stays on one line: One¶Two¶ gives One Two.
      while (!o_Body.empty() && (o_Body.back() == u'\u00B6' || o_Body.back() == u' '))
        o_Body.pop_back();
      for (char16_t& u : o_Body)
        if (u == u'\u00B6')
          u = u' ';
      o_Notes += u"\n  " + o_Mark + u" " + o_Body;
    }
    else
      o += o_PlainItems(pcco_Text, n, n);
  }
  // Removes the one mark that ends the paragraph itself, since the caller adds the line break.
  if (!o.empty() && o.back() == u'\u00B6')
    o.pop_back();
  return o_Utf8(o + o_Notes);
}

// Serves both --plain and --tree. A reader error does not stop the output: the paragraphs read so
// far are printed first, then the error goes to standard error and the result is 2.
int i_Document(const std::string& o_Rtf, bool b_Tree)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
  unsigned n_Note = 0;
  for (size_t n = 0; n < so.apo_Paragraphs.size(); ++n)
  {
    const CT_RTF_Text* pcco = so.apo_Paragraphs[n].get();
    if (b_Tree)
    {
      std::printf("paragraph %zu\n", n + 1);
      v_Tree(pcco, 1);
    }
    else
      std::printf("%s\n", o_Plain(pcco, &n_Note).c_str());
  }
  if (so.n_Error)
  {
    std::fprintf(stderr, "qlx-rtf-probe: reader error %u\n", so.n_Error);
    return 2;
  }
  return 0;
}

// ---- --units ----

int i_Units(const std::string& o_Rtf)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
  const rtf_units::st_Units so_Units = rtf_units::so_Segment(&so.apo_Paragraphs);
  // The heading printed last. Segments arrive in sequence, and a new heading is written only when
  // the paragraph or the enclosing groups change; a paragraph without segments therefore has no
  // heading.
  std::string o_Where;
  for (const rtf_units::st_Segment& so_Segment : so_Units.aso_Segments)
  {
    const std::string o = "paragraph " + std::to_string(so_Segment.n_Paragraph) +
                          (so_Segment.o_Groups.empty() ? "" : " in " + so_Segment.o_Groups);
    if (o != o_Where)
      std::printf("%s\n", (o_Where = o).c_str());
    std::printf("  %s\n", rtf_units::o_Line(so_Segment).c_str());
  }
  // A marker error is part of the listing and leaves the exit status alone; only a reader error
  // makes it 2.
  if (so_Units.n_Error)
    std::printf("marker error %u in paragraph %u\n", so_Units.n_Error, so_Units.n_ErrorParagraph);
  if (so.n_Error)
  {
    std::fprintf(stderr, "qlx-rtf-probe: reader error %u\n", so.n_Error);
    return 2;
  }
  return 0;
}

// ---- --rewrite ----

int i_Rewrite(const std::string& o_Rtf)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
  // Has to run before o_Write: it is given the paragraphs by pointer, and the writer then works on
  // the same so. Its own result is used here only for the marker error.
  const rtf_units::st_Units so_Units = rtf_units::so_Segment(&so.apo_Paragraphs);
  const std::string o = rtf_document::o_Write(so);
  std::fwrite(o.data(), 1, o.size(), stdout);
  // Goes to standard error, unlike in --units, because standard output carries the RTF itself.
  if (so_Units.n_Error)
    std::fprintf(stderr, "qlx-rtf-probe: marker error %u in paragraph %u\n", so_Units.n_Error,
                 so_Units.n_ErrorParagraph);
  if (so.n_Error)
  {
    std::fprintf(stderr, "qlx-rtf-probe: reader error %u\n", so.n_Error);
    return 2;
  }
  return 0;
}

// Ties an option to the function that runs it. The function gets the whole file as bytes and its
// result becomes the exit status.
struct st_Mode
{
  const char* qccz_Option;
  int (*pf_Run)(const std::string& o_Rtf);
};
// The first row is the default mode, so its place matters. The lambdas capture nothing, which lets
// them convert to plain function pointers. A new mode needs a row here and its name in the usage
// texts of main.
const st_Mode sast_Modes[] = {
  {"--plain", [](const std::string& o) { return i_Document(o, false); }},
  {"--tree", [](const std::string& o) { return i_Document(o, true); }},
  {"--tokens", &i_Tokens},
  {"--units", &i_Units},
  {"--rewrite", &i_Rewrite},
};
}  // namespace

int main(int argc, char** argv)
{
  if (tool_help::sb_PrintHelp(argc, argv,
                              "usage: qlx-rtf-probe FILE [--plain | --tree | --tokens | --units | --rewrite]\n"
                              "Shows what the RTF reader makes of a document:\n"
                              "  --plain    (default) the text of each paragraph as a word processor shows it\n"
                              "  --tree     the items of each paragraph as a tree\n"
                              "  --tokens   the scanner's tokens, one a line\n"
                              "  --units    the coarse segments of each paragraph and of its groups' texts\n"
                              "  --rewrite  the document segmented and written again, as RTF\n"
                              "Exit status: 0 done; 1 the file cannot be read; 2 a wrong command line.\n"))
    return 0;
  const char* qccz_File = nullptr;
  const st_Mode* pcso_Mode = &sast_Modes[0];
  // Options and the file may come in any order, and the last mode given wins. A second file name,
  // an unknown option or a lone "-" ends in the usage message.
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
      std::fprintf(stderr, "usage: qlx-rtf-probe FILE [--plain | --tree | --tokens | --units | --rewrite]\n");
      return tool_help::si_Usage;
    }
  }
  if (!qccz_File)
  {
    std::fprintf(stderr, "usage: qlx-rtf-probe FILE [--plain | --tree | --tokens | --units | --rewrite]\n");
    return tool_help::si_Usage;
  }
  std::ifstream o_File(qccz_File, std::ios::binary);
  if (!o_File)
  {
    std::fprintf(stderr, "qlx-rtf-probe: cannot read %s\n", qccz_File);
    return 1;
  }
  // Read in binary and whole, so the bytes reach the reader unchanged. The extra parentheses
  // around the first iterator keep the line from being parsed as a function declaration.
  const std::string o_Rtf((std::istreambuf_iterator<char>(o_File)), std::istreambuf_iterator<char>());
  return pcso_Mode->pf_Run(o_Rtf);
}
