// Text actors: the built-in tables, tables from strings, group patterns,
// fonts and styles in use, and parsing (TextActors.h).
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Read/ParseHeader.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Actors/TextActorsInt.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Input.h"

#include <utility>
#include <vector>

// Holds the built-in font table and style sheet as RTF strings, turns them into tables on first
// request, and reads RTF input into a text. The table getters parse the strings once and keep the
// result in one shared object; the default header takes copies of those tables, and the default
// patterns are built from the style sheet. Parsing falls back on that header and those patterns
// when the caller passes none. The other functions copy the fonts and styles a text uses into
// separate tables and add a font under a free number.
const char CT_TextActors::sacz_DefaultFontTable[] =
  "{\\fonttbl{\\f1\\fmodern\\fcharset0\\fprq1 Courier New;}{\\f2\\fswiss\\fcharset0\\fprq2 Arial;}}";
// The string goes through the ordinary style sheet parser, so it must stay well-formed RTF. The
// \f1 in it refers to font 1 of the default font table. CT_TextContext::v_AddTagSupportPatterns
// finds quelixExternal and quelixInternal by name, so renaming them here would leave it without
// those styles in this sheet.
const char CT_TextActors::sacz_DefaultStyleSheet[] =
  "{\\stylesheet{\\s0 Normal;}{\\cs1\\v\\f1\\fs24\\sub\\cf12 quelixMark;}{\\cs2\\cf4\\fs40\\f1 quelixError;}"
  "{\\cs3\\f1\\cf11\\lang1024 quelixPopup;}{\\cs4\\f1\\cf10\\lang1024 quelixJump;}"
  "{\\cs5\\f1\\cf15\\lang1024 quelixExternal;}{\\cs6\\f1\\cf6\\lang1024 quelixInternal;}{\\cs7\\cf2 quelixTerm;}}";

namespace
{
// The process-wide defaults; pools and tables live until the process ends.
struct st_Defaults
{
  // The members start out empty, and the getters below take that emptiness as the sign that
  // filling is still due. For the header the sign is a missing style sheet.
  CT_RTF_FontTable o_Fonts;
  CT_RTF_StyleSheet o_Styles;
  CT_RTF_Header o_Header;
  CT_RTF_GroupPatterns o_Patterns;
};

st_Defaults& so_Defaults()
{
  // A local static is constructed at the first call, so the object exists whenever a getter asks
  // for it, whatever the order of static initialisation.
  static st_Defaults so;
  return so;
}

// The parser wants a writable header, hence the cast. The object is shared by the parses that
// bring no header of their own, so a change made through this pointer stays for later calls.
CT_RTF_Header* pco_DefaultHeader()
{
  return const_cast<CT_RTF_Header*>(CT_TextActors::spcco_GetDefaultHeader());
}

// Reads one table destination of the string with the table's parser.
template <class Parser, class Table>
void sv_BuildTable(Table* pco_Table, const CT_CString* pcco_Rtf)
{
  // Old entries go first, so building into a used table replaces its content instead of adding to
  // it.
  pco_Table->v_Set();
  const std::string_view o_Rtf = pcco_Rtf->o_GetText();
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size(), 4096);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  // The parser's result is dropped; failure is seen in the error manager. An error stays pending
  // for the caller and just gains this location.
  Parser().b_Parse(&o_Scanner, pco_Table);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}
}  // namespace

void text_actors::sv_CopyFont(const CT_RTF_FontTable* pcco_From, CT_RTF_FontTable* pco_To, int i_Number, int i_UseDelta)
{
  // The first copy wins: a second request for the same number returns here, so the delta is
  // applied once, when the copy is made, and not once per use.
  if (pco_To->n_GetFont(i_Number) != 0)
    return;
  if (const CT_RTF_Font* pcco = pcco_From->pco_GetFont(i_Number))
  {
    // A copy is needed because the target table takes ownership, while the source table is const
    // and keeps its own font.
    auto* pco = new CT_RTF_Font(pcco);
    pco->v_ChangeUse(i_UseDelta);
    pco_To->v_AtTakeFont(0, pco);
  }
}

void text_actors::sv_CopyStyle(const CT_RTF_StyleSheet* pcco_From, CT_RTF_StyleSheet* pco_To, int i_Number,
                               int i_UseDelta)
{
  static const unsigned sh_CS = CT_RTF_Control::sh_GetControl("cs");
  // The lookup goes by control and number together, so a paragraph style \s3 in the target does
  // not stand in for the character style \cs3.
  if (pco_To->n_GetStyle(sh_CS, i_Number) != 0)
    return;
  if (const CT_RTF_Style* pcco = pcco_From->pco_GetStyle(sh_CS, i_Number))
  {
    auto* pco = new CT_RTF_Style(pcco);
    pco->v_ChangeUse(i_UseDelta);
    pco_To->v_AtTakeStyle(0, pco);
  }
}

// ---- defaults ----

const CT_RTF_FontTable* CT_TextActors::spcco_GetDefaultFontTable()
{
  CT_RTF_FontTable* pco = &so_Defaults().o_Fonts;
  // Emptiness is the only record of the work done: if parsing yields no font, the next call tries
  // again.
  if (pco->n_GetFonts() == 0)
  {
    const CT_CString o_Rtf(sacz_DefaultFontTable);
    sv_BuildFontTable(pco, &o_Rtf);
  }
  return pco;
}

const CT_RTF_StyleSheet* CT_TextActors::spcco_GetDefaultStyleSheet()
{
  CT_RTF_StyleSheet* pco = &so_Defaults().o_Styles;
  if (pco->n_GetStyles() == 0)
  {
    const CT_CString o_Rtf(sacz_DefaultStyleSheet);
    sv_BuildStyleSheet(pco, &o_Rtf);
  }
  return pco;
}

const CT_RTF_Header* CT_TextActors::spcco_GetDefaultHeader()
{
  CT_RTF_Header* pco = &so_Defaults().o_Header;
  if (!pco->pco_GetStyleSheet())
  {
    // The header gets copies, as it takes ownership of what it is given and the default tables
    // must remain usable by themselves. The style sheet goes in last because its presence marks
    // the header as filled.
    pco->v_TakeFontTable(new CT_RTF_FontTable(spcco_GetDefaultFontTable()));
    pco->v_TakeStyleSheet(new CT_RTF_StyleSheet(spcco_GetDefaultStyleSheet()));
  }
  return pco;
}

const CT_RTF_GroupPatterns* CT_TextActors::spcco_GetDefaultPatterns()
{
  CT_RTF_GroupPatterns* pco = &so_Defaults().o_Patterns;
  // Asking for the style sheet here fills it if need be, so the default getters can be called in
  // any order.
  if (pco->n_GetPatterns() == 0)
    sv_LoadLumivarGroupPatterns(pco, spcco_GetDefaultStyleSheet());
  return pco;
}

void CT_TextActors::sv_BuildFontTable(CT_RTF_FontTable* pco_Table, const CT_CString* pcco_Rtf)
{
  sv_BuildTable<CT_RTF_ParseFontTable>(pco_Table, pcco_Rtf);
}

void CT_TextActors::sv_BuildStyleSheet(CT_RTF_StyleSheet* pco_Sheet, const CT_CString* pcco_Rtf)
{
  sv_BuildTable<CT_RTF_ParseStyleSheet>(pco_Sheet, pcco_Rtf);
}

void CT_TextActors::sv_LoadLumivarGroupPatterns(CT_RTF_GroupPatterns* pco_List, const CT_RTF_StyleSheet* pcco_Sheet)
{
  CT_RTF_GroupPatterns::sv_AppendDefaults(pco_List, pcco_Sheet);
}

// ---- fonts and styles ----

void CT_TextActors::sv_GetUsedFontsStyles(const CT_RTF_Text* pcco_Text, const CT_RTF_FontTable* pcco_Fonts,
                                          const CT_RTF_StyleSheet* pcco_Styles, CT_RTF_FontTable* pco_UsedFonts,
                                          CT_RTF_StyleSheet* pco_UsedStyles)
{
  static const unsigned sh_F = CT_RTF_Control::sh_GetControl("f");
  static const unsigned sh_CS = CT_RTF_Control::sh_GetControl("cs");
  // Fonts and styles are switched off separately: a null source or a null target disables that
  // half, and with both halves off the text is not walked.
  const bool b_Fonts = pco_UsedFonts && pcco_Fonts;
  const bool b_Styles = pco_UsedStyles && pcco_Styles;
  if (!b_Fonts && !b_Styles)
    return;
  // Texts still to visit with the index of their next item (last to first);
  // a group's content is visited before the group's own formatting.
  struct st_Visit
  {
    const CT_RTF_Text* pcco_Text;
    unsigned n_Next;
    const CT_RTF_FormattingItem* pcco_Owner;  // whose formatting follows the content; may be null
  };
  // The explicit stack replaces recursion, so deeply nested groups cost heap memory rather than
  // call depth. The outermost text has no owner whose formatting would have to follow.
  std::vector<st_Visit> ao_Stack{{pcco_Text, pcco_Text->n_GetItems(), nullptr}};
  auto v_Take = [&](const CT_RTF_FormattingItem* pcco_Item) {
    const CT_RTF_Controls* pcco_Pairs = pcco_Item->pco_GetFormatting()->pcco_GetControls();
    int i_Font = 0;
    // One \f is looked up per item, whereas the loop below goes through the pairs so that each \cs
    // among them is copied. The delta of 0 leaves the use counts as they are in the source.
    if (b_Fonts && pcco_Pairs->n_GetItem(sh_F, &i_Font) != 0)
      text_actors::sv_CopyFont(pcco_Fonts, pco_UsedFonts, i_Font, 0);
    if (b_Styles)
      for (unsigned n = 1; n <= pcco_Pairs->n_GetItems(); ++n)
      {
        unsigned h = 0;
        int i_Style = 0;
        pcco_Pairs->v_AtGetItem(n, &h, &i_Style);
        if (h == sh_CS)
          text_actors::sv_CopyStyle(pcco_Styles, pco_UsedStyles, i_Style, 0);
      }
  };
  while (!ao_Stack.empty())
  {
    st_Visit& so = ao_Stack.back();
    if (so.n_Next == 0)
    {
      // The owner is copied out before the pop, because the reference into the vector dies with
      // the popped entry.
      const CT_RTF_FormattingItem* pcco_Owner = so.pcco_Owner;
      ao_Stack.pop_back();
      if (pcco_Owner)
        v_Take(pcco_Owner);
      continue;
    }
    // Indexes are 1-based and count down: a text of 3 items gives 3, 2, 1, and then 0 ends it. The
    // decrement must come before any push, since growing the vector invalidates the reference.
    const CT_RTF_Item* pcco_Item = so.pcco_Text->pco_AtGetItem(so.n_Next--);
    const auto* pcco_Formatted =
      static_cast<const CT_RTF_FormattingItem*>(pcco_Item->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
    if (!pcco_Formatted)
      continue;
    if (const auto* pcco_Group =
          static_cast<const CT_RTF_Group*>(pcco_Item->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
    {
      const CT_RTF_Text* pcco_Content = pcco_Group->pcco_GetContent();
      // The group's own formatting is not taken now; the group travels along as owner, and its
      // formatting is taken when its content is used up.
      ao_Stack.push_back({pcco_Content, pcco_Content->n_GetItems(), pcco_Group});
      continue;
    }
    v_Take(pcco_Formatted);
  }
}

CT_RTF_Font* CT_TextActors::spco_AddFont(CT_RTF_FontTable* pco_Table, const CT_UString* pcco_Name, int i_CharacterSet)
{
  auto* pco = new CT_RTF_Font;
  pco->v_SetName(pcco_Name);
  // The free number is asked for before the table takes the font, so the new font cannot count as
  // its own conflict.
  pco->v_SetNumber(pco_Table->i_GetFreeNumber());
  // The character set is passed by address, so the font manager can replace the caller's value
  // with one that fits the name. What the variable holds afterwards is stored.
  CT_FontManager::sb_GetCharset(pco->pcco_GetName()->o_GetText(), &i_CharacterSet);
  pco->v_SetCharacterSet(i_CharacterSet);
  // From here the table owns the font; the returned pointer is for further settings and must not
  // be deleted by the caller.
  pco_Table->v_AtTakeFont(0, pco);
  return pco;
}

// ---- parsing ----

void CT_TextActors::sv_ParseRTF(CT_Input* pco_Input, CT_RTF_Text* pco_Text, unsigned n_Language,
                                CT_RTF_Header* pco_Header, CT_RTF_GroupPatterns* pco_Patterns)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // A caller's pending error is not ours to clear, nor a reason to read.
  QLX_RETURN_IF_ERROR();
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(pco_Input);
  // Without a header the input is read as body text straight away, against the default fonts and
  // styles. A header that already has a style sheet also skips the header step, so it can serve
  // for several fragments.
  if (!pco_Header)
    pco_Header = pco_DefaultHeader();
  else if (!pco_Header->pco_GetStyleSheet())
  {
    // Empty tables are put in before parsing so that the header has them even when the input
    // brings none or the header parser fails.
    pco_Header->v_TakeColorTable(new CT_RTF_ColorTable);
    pco_Header->v_TakeFontTable(new CT_RTF_FontTable);
    pco_Header->v_TakeStyleSheet(new CT_RTF_StyleSheet);
    pco_Header->v_TakeFileTable(new CT_RTF_FileTable);
    // A failure of these steps is dropped and the body read all the same.
    // Input without a header (a fragment) has no preambles either: read
    // as one, its first paragraph would be taken for them and lost.
    auto b_Forgive = [&] {
      if (!pco_Errors->b_IsPending())
        return false;
      QLX_ADD_LOCATION();
      pco_Errors->v_ClearError();
      return true;
    };
    CT_RTF_ParseHeader().b_Parse(&o_Scanner, pco_Header);
    if (!b_Forgive())
    {
      CT_RTF_ParseDocument o_Document;
      o_Document.v_Set(&o_Scanner, -1, -1, pco_Header, pco_Header, nullptr);
      o_Document.b_Parse(pco_Text);
      b_Forgive();
      CT_RTF_ParseSection o_Section;
      o_Section.v_Set(&o_Scanner, -1, -1, pco_Header, pco_Header, nullptr);
      o_Section.b_Parse(pco_Text);
      b_Forgive();
      // The document and section parsers were given the same text; whatever they left in it is
      // cleared before the body is read.
      pco_Text->v_Set();
    }
  }
  // This has to wait until the header is read, as the patterns are built from its style sheet. A
  // list that already holds patterns is left as the caller set it up.
  if (pco_Patterns && pco_Patterns->n_GetPatterns() == 0)
    sv_LoadLumivarGroupPatterns(pco_Patterns, pco_Header->pco_GetStyleSheet());

  CT_RTF_ParseParagraph o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, -1, pco_Header, pco_Header, pco_Patterns ? pco_Patterns : spcco_GetDefaultPatterns());
  // Language 0 means that the caller states none, and the parser keeps its own default language
  // and code page.
  if (n_Language != 0)
  {
    o_Parser.v_SetDefLanguage(static_cast<int>(n_Language));
    o_Parser.v_SetDefCodePage(static_cast<int>(CT_LocaleInfo::sn_GetDefaultANSICodePage(n_Language)));
  }
  pco_Text->v_Set();
  // One call reads one step of the body and returns false when there is no more to read or it
  // fails; the error check below tells the two apart.
  while (o_Parser.b_Parse(pco_Text))
  {
  }
  QLX_RETURN_IF_ERROR();
  // Segments are built over the complete text, after the last paragraph is in, and are skipped if
  // parsing failed.
  CT_RTF_BuildCoarseSegments(nullptr, pco_Text, CT_RTF_CoarseSegment::es_None, 1, 0);
  QLX_RETURN_IF_ERROR();
}
