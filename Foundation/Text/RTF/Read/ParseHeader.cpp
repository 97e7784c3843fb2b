/*
 * Reads the start of an RTF stream, from its opening group up to the first token of the body, and
 * fills the colour, font, style and file tables on the way. The parsers share one pattern: b_Parse
 * sets up state and runs an inherited loop, which hands tokens to the virtual vb_Parse until that
 * answers false. Control passes from the header parser to a table parser to an entry parser, all
 * on one scanner, so a token meant for the next reader is pushed back before control moves. Errors
 * travel through the global error manager, not through the bool results alone.
 */
#include "Foundation/Text/RTF/Read/ParseHeader.h"

#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontManager.h"

#include <cstring>

namespace
{
using st_Token = CT_RTF_Scanner::st_Token;

// The words of the header parsers, looked up once.
struct st_HeaderWords
{
  static unsigned h(const char* qccz) { return CT_RTF_Control::sh_GetControl(qccz); }
  unsigned h_Rtf = h("rtf");
  unsigned h_Red = h("red"), h_Green = h("green"), h_Blue = h("blue");
  unsigned h_ColorTable = h("colortbl"), h_FontTable = h("fonttbl");
  unsigned h_StyleSheet = h("stylesheet"), h_FileTable = h("filetbl"), h_File = h("file");
  unsigned h_F = h("f"), h_FCharset = h("fcharset");
  unsigned h_FID = h("fid"), h_FRelative = h("frelative");
  unsigned h_ANSICPG = h("ansicpg"), h_Deff = h("deff"), h_Deflang = h("deflang");
  unsigned ah_CharacterSets[4] = {h("ansi"), h("mac"), h("pc"), h("pca")};
};
// Built on the first call, so the lookups do not depend on the order in which other translation
// units initialise their statics.
const st_HeaderWords& so_Words()
{
  static const st_HeaderWords so;
  return so;
}

// A false from an inner reader can mean an error or simply that nothing was read; this tells the
// two apart, so callers test it before they act on a result.
bool b_Pending()
{
  return CT_ErrorManager::spco_ErrorManager->b_IsPending();
}

// The steps every table destination shares: the next token must open the
// destination of the word (otherwise it is consumed, or pushed back when
// b_PushBack is set, and the answer is false); the parser's loop then runs
// inside it up to its closing, which is read.
bool b_ParseDestination(CT_RTF_Parse* pco_Parser, CT_RTF_Scanner* pco_Scanner, unsigned h_Word, bool b_PushBack)
{
  // A group opening and its destination word arrive as one token, so {\colortbl is matched in a
  // single read. A null token leaves nothing to push back.
  const st_Token* pcso = pco_Scanner->pcso_GetNextToken();
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  if (!pcso)
    return false;
  if (pcso->eo_Kind != CT_RTF_Scanner::es_GroupOpening || pcso->h_Control != h_Word)
  {
    if (b_PushBack)
      pco_Scanner->v_UngetToken();
    return false;
  }
  // The opening has been read, so level -1, the scanner's current one, is the inside of the
  // destination. The call without arguments is the inherited loop, which reaches the table's own
  // vb_Parse virtually. Its result is dropped because a table without entries still counts as
  // read.
  pco_Parser->v_Set(pco_Scanner, -1);
  pco_Parser->b_Parse();
  if (!b_Pending())
    pco_Scanner->pcso_GetNextToken();  // the destination's closing
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}
}  // namespace

// ---- colours ----

bool CT_RTF_ParseColor::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_Color* pco_Color)
{
  m_pco_Color = pco_Color;
  m_b_Red = m_b_Green = m_b_Blue = m_b_Semicolon = false;
  v_Set(pco_Scanner, -1);
  // Qualified because the two-argument b_Parse of this class hides the inherited loop.
  CT_RTF_Parse::b_Parse();
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  const bool b_Component = m_b_Red || m_b_Green || m_b_Blue;
  // A ";" with no component before it is the automatic colour. In
  // {\colortbl;\red255\green0\blue0;} the first ";" gives automatic colour 0, and the components
  // up to the second ";" give colour 1.
  if (m_b_Semicolon && !b_Component && m_pco_Color)
    m_pco_Color->v_SetAuto();
  return m_b_Semicolon || b_Component;
}

bool CT_RTF_ParseColor::vb_Parse(const st_Token* pcso)
{
  const st_HeaderWords& so = so_Words();
  switch (pcso->eo_Kind)
  {
  case CT_RTF_Scanner::es_Word:
  {
    bool* pb_Seen = pcso->h_Control == so.h_Red     ? &m_b_Red
                    : pcso->h_Control == so.h_Green ? &m_b_Green
                    : pcso->h_Control == so.h_Blue  ? &m_b_Blue
                                                    : nullptr;
    if (!pb_Seen)
      return true;
    if (*pb_Seen)
    {
      // A second component starts the next colour (a ";" was left out).
      pco_GetScanner()->v_UngetToken();
      // In \red1\green2\blue3\red4 the second \red finds its flag set and goes back to the
      // scanner, so the next colour starts with the value 4 instead of overwriting the 1.
      return false;
    }
    *pb_Seen = true;
    if (m_pco_Color)
    {
      if (pb_Seen == &m_b_Red)
        m_pco_Color->v_SetRed(pcso->i_Value);
      else if (pb_Seen == &m_b_Green)
        m_pco_Color->v_SetGreen(pcso->i_Value);
      else
        m_pco_Color->v_SetBlue(pcso->i_Value);
    }
    return true;
  }
  case CT_RTF_Scanner::es_Data:
  {
    const void* pv = std::memchr(pcso->pb_Data, ';', pcso->n_Length);
    if (!pv)
      return true;
    m_b_Semicolon = true;
    // Counts the bytes up to and including the ";". For ";;" the offset is 0 and n_Skip is 1, less
    // than the length 2, so the token shrinks to its second ";" and is read again as another
    // colour. When the ";" is the last byte, the token is used up and nothing goes back.
    const auto n_Skip = static_cast<uint32_t>(static_cast<const uint8_t*>(pv) - pcso->pb_Data) + 1;
    if (n_Skip < pcso->n_Length)
    {
      // The bytes after the ";" belong to the next colour.
      st_Token* pso = pco_GetScanner()->pso_GetToken();
      pso->pb_Data += n_Skip;
      pso->n_Length -= n_Skip;
      pso->n_Start += n_Skip;
      pco_GetScanner()->v_RegetToken();
    }
    return false;
  }
  default:
    return CT_RTF_Parse::vb_Parse(pcso);
  }
}

bool CT_RTF_ParseColorTable::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_ColorTable* pco_Table)
{
  m_pco_Table = pco_Table;
  return b_ParseDestination(this, pco_Scanner, so_Words().h_ColorTable, false);
}

bool CT_RTF_ParseColorTable::vb_Parse(const st_Token* pcso)
{
  // The base goes first because it decides whether the table has ended. Otherwise the token is
  // pushed back, as the colour parser must see it as its own first token.
  if (!CT_RTF_Parse::vb_Parse(pcso))
    return false;
  pco_GetScanner()->v_UngetToken();
  auto* pco_Color = new CT_RTF_Color;
  CT_RTF_ParseColor o_Parser;
  if (!o_Parser.b_Parse(pco_GetScanner(), pco_Color))
  {
    // The colour belongs to this method until the table takes it, so it is freed here both after
    // an error and when nothing was read.
    delete pco_Color;
    return false;
  }
  // Taken before the colour is added, so the count so far is its number: 0 in an empty table, then
  // 1.
  pco_Color->v_SetNumber(static_cast<int>(m_pco_Table->n_GetColors()));
  m_pco_Table->v_AtTakeColor(0, pco_Color);
  return true;
}

// ---- font and style entries ----

void CT_RTF_ParseEntry::v_SetEntry(CT_RTF_Scanner* pco_Scanner, int i_CodePage)
{
  v_Set(pco_Scanner, -1, nullptr);
  m_i_EntryPage = i_CodePage;
  v_SetDefCodePage(i_CodePage);
  m_b_Semicolon = m_b_End = false;
}

// The token is handled in full before m_b_End is tested, so the string with the closing ";" is
// still part of the entry and the token after it is left to the table.
bool CT_RTF_ParseEntry::vb_Parse(const st_Token* pcso)
{
  return CT_RTF_ParseText::vb_Parse(pcso) && !m_b_End;
}

bool CT_RTF_ParseEntry::vb_BuildString(const st_Token* pcso)
{
  // Cleared for each string, since vv_AppendString only raises it. Without this, a ";" seen inside
  // an inner group would end the entry at the next string of its own text, even one without a ";".
  m_b_Semicolon = false;
  const bool b = CT_RTF_ParseText::vb_BuildString(pcso);
  // Only a ";" of the entry's own text ends it: one inside a group of the
  // entry (a description, an alternative name) does not.
  if (m_b_Semicolon && pco_GetText() == pco_GetRoot())
    m_b_End = true;
  return b;
}

void CT_RTF_ParseEntry::vv_AppendString(const char* qcc_Bytes, unsigned n_Length)
{
  if (std::memchr(qcc_Bytes, ';', n_Length))
    m_b_Semicolon = true;
  CT_RTF_ParseText::vv_AppendString(qcc_Bytes, n_Length);
}

bool CT_RTF_ParseFont::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_Font* pco_Font, int i_CodePage)
{
  v_SetEntry(pco_Scanner, i_CodePage);
  m_i_CharsetPage = 0;
  const bool b = CT_RTF_ParseText::b_Parse(pco_Font->pco_GetText());
  // The font is built even when an error is pending; the caller then decides whether to keep or
  // delete it.
  pco_Font->v_Set(pco_Font->pcco_GetText());
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return b;
}

bool CT_RTF_ParseFont::vb_BuildControl(const st_Token* pcso)
{
  // The base must run first: the page chosen below has to replace whatever its handling of the
  // word selected. For \f1\fcharset204, \f1 sets the entry page and \fcharset204 then sets the
  // page found for 204. In the opposite order, \f1 selects the charset's page again.
  const bool b = CT_RTF_ParseText::vb_BuildControl(pcso);
  if (pcso->h_Control == so_Words().h_FCharset)
    m_i_CharsetPage = CT_FontManager::sn_GetCodePage(pcso->i_Value);
  // The name is written in the font's own code page; \f would choose one
  // from a font table, which an entry does not have.
  if (pcso->h_Control == so_Words().h_FCharset || pcso->h_Control == so_Words().h_F)
    v_SetCodePage(m_i_CharsetPage ? m_i_CharsetPage : i_GetEntryPage());
  return b;
}

bool CT_RTF_ParseStyle::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_Style* pco_Style, int i_CodePage)
{
  v_SetEntry(pco_Scanner, i_CodePage);
  // The entry is read into a local text that lives only until this method returns, so the style is
  // built from it before then.
  CT_RTF_Text o_Entry;
  const bool b = CT_RTF_ParseText::b_Parse(&o_Entry);
  pco_Style->v_Set(&o_Entry);
  pco_Style->v_SetCodePage(i_CodePage);
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return b;
}

// Script font words are added directly as items and skip the text parser's own handling of control
// words. Other words go through it first, so that the page can be set back afterwards.
bool CT_RTF_ParseStyle::vb_BuildControl(const st_Token* pcso)
{
  // The fonts of the other scripts stay in the entry, in their order.
  if (CT_RTF_Control::sb_IsScriptFont(pcso->h_Control))
    return b_BuildControlItem(pcso);
  const bool b = CT_RTF_ParseText::vb_BuildControl(pcso);
  // A style's \f names a font of the document; its name and description
  // stay in the sheet's page.
  if (pcso->h_Control == so_Words().h_F)
    v_SetCodePage(i_GetEntryPage());
  return b;
}

// ---- file entries ----

bool CT_RTF_ParseFile::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_File* pco_File)
{
  v_Set(pco_Scanner, -1, nullptr);
  m_pco_File = pco_File;
  m_o_Name.clear();
  const bool b = CT_RTF_ParseText::b_Parse(pco_File->pco_GetText());
  // Built from the collected bytes, not from the items of the file's text, so the name does not
  // depend on how the text was split into strings.
  const CT_CString o_Name{std::string_view(m_o_Name)};
  pco_File->v_SetFile(&o_Name);
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return b;
}

bool CT_RTF_ParseFile::vb_BuildControl(const st_Token* pcso)
{
  if (pcso->h_Control == so_Words().h_FID)
    m_pco_File->v_SetFID(pcso->i_Value);
  else if (pcso->h_Control == so_Words().h_FRelative)
    m_pco_File->v_SetFRELATIVE(pcso->i_Value);
  // The word still goes to the text parser after its value is stored, so the number is held in the
  // file's field as well as in its text.
  return CT_RTF_ParseText::vb_BuildControl(pcso);
}

void CT_RTF_ParseFile::vv_AppendString(const char* qcc_Bytes, unsigned n_Length)
{
  // Pieces are joined in reading order: "doc" followed by "s.rtf" gives "docs.rtf".
  m_o_Name.append(qcc_Bytes, n_Length);
  CT_RTF_ParseText::vv_AppendString(qcc_Bytes, n_Length);
}

// ---- font, style and file tables ----

bool CT_RTF_ParseFontTable::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_FontTable* pco_Table)
{
  m_pco_Table = pco_Table;
  return b_ParseDestination(this, pco_Scanner, so_Words().h_FontTable, false);
}

bool CT_RTF_ParseFontTable::vb_Parse(const st_Token* pcso)
{
  // Braces are left to the base, so {\f0 Arial;} and a bare \f0 Arial; both work: the entry starts
  // at \f0 in either case, and a closing brace after the ";" comes back here.
  if (!CT_RTF_Parse::vb_Parse(pcso))
    return false;
  if (pcso->eo_Kind != CT_RTF_Scanner::es_Word)
    return true;  // braces around entries, text between them
  pco_GetScanner()->v_UngetToken();
  auto* pco_Font = new CT_RTF_Font;
  CT_RTF_ParseFont o_Parser;
  const bool b = o_Parser.b_Parse(pco_GetScanner(), pco_Font, m_i_CodePage);
  if (b_Pending())
  {
    delete pco_Font;
    QLX_ADD_LOCATION();
    return false;
  }
  // A dropped font does not end the table, since the answer below is true in both cases. The
  // colour table differs: there an empty entry stops the loop.
  if (b && !pco_Font->pcco_GetName()->vb_IsEmpty())
    m_pco_Table->v_AtTakeFont(0, pco_Font);
  else
    delete pco_Font;
  return true;
}

bool CT_RTF_ParseStyleSheet::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_StyleSheet* pco_Sheet)
{
  m_pco_Sheet = pco_Sheet;
  return b_ParseDestination(this, pco_Scanner, so_Words().h_StyleSheet, false);
}

bool CT_RTF_ParseStyleSheet::vb_Parse(const st_Token* pcso)
{
  // Works as the font table does, except that a style is kept whether or not it has a name.
  if (!CT_RTF_Parse::vb_Parse(pcso))
    return false;
  if (pcso->eo_Kind != CT_RTF_Scanner::es_Word)
    return true;
  pco_GetScanner()->v_UngetToken();
  auto* pco_Style = new CT_RTF_Style;
  CT_RTF_ParseStyle o_Parser;
  const bool b = o_Parser.b_Parse(pco_GetScanner(), pco_Style, m_i_CodePage);
  if (b_Pending())
  {
    delete pco_Style;
    QLX_ADD_LOCATION();
    return false;
  }
  if (b)
    m_pco_Sheet->v_AtTakeStyle(0, pco_Style);
  else
    delete pco_Style;
  return true;
}

bool CT_RTF_ParseFileTable::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_FileTable* pco_Table)
{
  m_pco_Table = pco_Table;
  // Unlike the other three tables, this one leaves a token that does not open its destination for
  // the caller.
  return b_ParseDestination(this, pco_Scanner, so_Words().h_FileTable, true);
}

bool CT_RTF_ParseFileTable::vb_Parse(const st_Token* pcso)
{
  if (!CT_RTF_Parse::vb_Parse(pcso))
    return false;
  // An entry starts at the group opening, not at a word, and that opening is not pushed back,
  // because the file parser expects to start inside the group. It leaves the closing unread, so
  // the closing is consumed below before the next entry.
  if (pcso->eo_Kind != CT_RTF_Scanner::es_GroupOpening || pcso->h_Control != so_Words().h_File)
    return true;
  auto* pco_File = new CT_RTF_File;
  CT_RTF_ParseFile o_Parser;
  const bool b = o_Parser.b_Parse(pco_GetScanner(), pco_File);
  if (!b_Pending())
    pco_GetScanner()->pcso_GetNextToken();  // the entry's closing
  if (b_Pending())
  {
    delete pco_File;
    QLX_ADD_LOCATION();
    return false;
  }
  if (b)
    m_pco_Table->v_AtTakeFile(0, pco_File);
  else
    delete pco_File;
  return true;
}

// ---- header ----

bool CT_RTF_ParseHeader::b_Parse(CT_RTF_Scanner* pco_Scanner, CT_RTF_Header* pco_Header)
{
  const st_Token* pcso = pco_Scanner->pcso_GetNextToken();
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // Empty input fails the same way as a wrong first token, but has no token to give back.
  if (!pcso || pcso->eo_Kind != CT_RTF_Scanner::es_GroupOpening || pcso->h_Control != so_Words().h_Rtf)
  {
    if (pcso)
      pco_Scanner->v_UngetToken();
    CT_ErrorManager::spco_ErrorManager->v_SetError(60001, u"%S", "invalid RTF format");
    QLX_ADD_LOCATION();
    return false;
  }
  // The value is stored before parsing goes on, because the scanner reuses its token.
  if (pco_Header)
    pco_Header->v_SetRTF(pcso->i_Value);
  v_Set(pco_Scanner, -1, nullptr);
  m_pco_Header = pco_Header;
  m_b_SeenGroup = false;
  // The result is ignored: a header that yields no items is still valid, and only a pending error
  // makes this fail.
  CT_RTF_ParseText::b_Parse(pco_Header ? pco_Header->pco_GetText() : nullptr);
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_RTF_ParseHeader::b_IsBody(const st_Token* pcso) const
{
  // Only tokens directly in the rtf group can begin the body. Anything deeper belongs to a group
  // that the header has already accepted.
  if (pcso->eo_Kind == CT_RTF_Scanner::es_GroupClosing || pcso->i_Level != i_GetLevel())
    return false;
  // A control word that the lookup does not know stays in the header instead of ending it.
  const CT_RTF_Control* pcco = pcso->h_Control ? CT_RTF_Control::spcco_GetControl(pcso->h_Control) : nullptr;
  if (!pcco)
    return pcso->eo_Kind != CT_RTF_Scanner::es_Word;  // text, plain groups, symbols
  switch (pcco->eo_GetScope())
  {
  case CT_RTF_Control::es_ScopeCharacter:
  case CT_RTF_Control::es_ScopeParagraph:
  case CT_RTF_Control::es_ScopeSection:
    return true;
  case CT_RTF_Control::es_ScopeDocument:
    // The flag matters for words only; a document-scope group ends the header even when it is the
    // first group.
    return pcso->eo_Kind != CT_RTF_Scanner::es_Word || m_b_SeenGroup;
  default:
    return false;
  }
}

bool CT_RTF_ParseHeader::vb_Parse(const st_Token* pcso)
{
  // Tested before anything else, so that a body token goes back to the scanner before any state or
  // item has changed.
  if (b_IsBody(pcso))
  {
    pco_GetScanner()->v_UngetToken();
    return false;
  }
  // The plain base parser follows the tokens without building items, as there is no header to hold
  // them.
  if (!m_pco_Header)
    return CT_RTF_Parse::vb_Parse(pcso);
  const st_HeaderWords& so = so_Words();
  if (pcso->eo_Kind == CT_RTF_Scanner::es_GroupOpening && pcso->i_Level == i_GetLevel())
  {
    // Set before the table is tried, so that a group counts whether it is read as a table or kept
    // as ordinary text.
    m_b_SeenGroup = true;
    bool b_Result = false;
    if (b_ParseTable(pcso, &b_Result))
      return b_Result;
  }
  if (pcso->eo_Kind == CT_RTF_Scanner::es_Word)
  {
    const unsigned h = pcso->h_Control;
    if (h == so.h_ANSICPG)
    {
      m_pco_Header->v_SetANSICPG(pcso->i_Value);
      // \ansicpg1252 gives page 1252, while 0 and 1 both give 0, the system ANSI page.
      v_SetDefCodePage(pcso->i_Value > 1 ? pcso->i_Value : 0);
      return true;
    }
    if (h == so.h_Deff)
    {
      m_pco_Header->v_SetDEFF(pcso->i_Value);
      return true;
    }
    if (h == so.h_Deflang)
    {
      m_pco_Header->v_SetDEFLANG(pcso->i_Value);
      return true;
    }
    for (unsigned h_Set : so.ah_CharacterSets)
      if (h == h_Set)
      {
        // The word itself is stored, since these words differ by name and not by value.
        m_pco_Header->v_SetCharacterSet(h);
        return true;
      }
  }
  return CT_RTF_ParseText::vb_Parse(pcso);
}

bool CT_RTF_ParseHeader::b_ParseTable(const st_Token* pcso, bool* pb_Result)
{
  const st_HeaderWords& so = so_Words();
  // Copied because reading the table moves the scanner on, and the word is needed again for the
  // placeholder. The code page and default font below are whatever the header holds by now, so an
  // \ansicpg or \deff that comes after a table has no effect on it.
  const unsigned h = pcso->h_Control;
  // Names and entries are read in the document's code page.
  const int i_Page = m_pco_Header->i_GetANSICPG() > 1 ? m_pco_Header->i_GetANSICPG() : 0;
  CT_RTF_Scanner* pco_Scanner = pco_GetScanner();
  if (h == so.h_ColorTable && m_pco_Header->pco_GetColorTable())
  {
    pco_Scanner->v_UngetToken();
    *pb_Result = CT_RTF_ParseColorTable().b_Parse(pco_Scanner, m_pco_Header->pco_GetColorTable());
  }
  else if (h == so.h_FontTable && m_pco_Header->pco_GetFontTable())
  {
    pco_Scanner->v_UngetToken();
    CT_RTF_ParseFontTable o_Parser;
    o_Parser.v_SetCodePage(i_Page);
    *pb_Result = o_Parser.b_Parse(pco_Scanner, m_pco_Header->pco_GetFontTable());
    // Looked up after the table is read, since the font must exist by then. It receives a use here
    // although no \f may ever name it; a \deff without a matching font is skipped.
    if (CT_RTF_Font* pco_Default = m_pco_Header->pco_GetFontTable()->pco_GetFont(m_pco_Header->i_GetDEFF()))
      pco_Default->v_SetUse(1);
  }
  else if (h == so.h_StyleSheet && m_pco_Header->pco_GetStyleSheet())
  {
    pco_Scanner->v_UngetToken();
    CT_RTF_ParseStyleSheet o_Parser;
    o_Parser.v_SetCodePage(i_Page);
    *pb_Result = o_Parser.b_Parse(pco_Scanner, m_pco_Header->pco_GetStyleSheet());
  }
  else if (h == so.h_FileTable && m_pco_Header->pco_GetFileTable())
  {
    pco_Scanner->v_UngetToken();
    *pb_Result = CT_RTF_ParseFileTable().b_Parse(pco_Scanner, m_pco_Header->pco_GetFileTable());
  }
  else
    return false;
  // Answers true with a false result, so that vb_Parse stops the loop instead of treating the
  // half-read destination as an ordinary group.
  if (b_Pending())
  {
    QLX_ADD_LOCATION();
    *pb_Result = false;
    return true;
  }
  if (!pco_GetText()->pco_GetGroup(1, -1, {h}))
    v_CreateGroup(h);
  return true;
}

void CT_RTF_ParseHeader::v_CreateGroup(unsigned h_Control)
{
  // The header's text takes the group over, so it is not deleted here.
  auto* pco = new CT_RTF_Group;
  pco->vv_SetControl(h_Control);
  pco_GetText()->v_InTakeItem(0, pco);
}
