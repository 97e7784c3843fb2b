/*
 * Turns the text of one font entry into its number, name and character set, keeps such fonts in an
 * owning list, and holds the general settings of an RTF header beside that list.
 * CT_RTF_Font::v_Init does the parsing: it takes what it understands out of the entry's text into
 * fields and leaves the rest in the text. CT_RTF_FontTable counts positions from 1 and owns its
 * fonts, and CT_RTF_Header owns its table, so copies are deep and the give methods hand ownership
 * to the caller.
 */
#include "Foundation/Text/RTF/Header.h"

#include "Foundation/Text/RTF/Controls.h"
#include "Foundation/Text/RTF/Items.h"
#include "Foundation/Text/RTF/Trace.h"
#include "Platform/Basis/Locale/FontManager.h"

#include <algorithm>
#include <string>

QLX_DEFINE_CLASS_POOL(CT_RTF_Font, 32)

namespace
{
// Takes the last value of the word out of the first control item that holds
// it; a control item left empty is deleted. False when no item holds it.
bool b_TakeControl(CT_RTF_Text* pco_Text, unsigned h_Control, int* pi_Value)
{
  for (unsigned n = 1; n <= pco_Text->n_GetItems(); ++n)
  {
    auto* pco = static_cast<CT_RTF_ControlItem*>(
      pco_Text->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_ControlItem::spcco_GetType()));
    // n_GiveItem removes the pair as it reads it. From an item that holds f 1 and f 3 it takes 3,
    // and f 1 stays behind.
    if (!pco || !pco->pco_GetControls()->n_GiveItem(h_Control, pi_Value))
      continue;
    if (pco->pco_GetControls()->n_GetItems() == 0)
      delete pco;
    return true;
  }
  return false;
}

std::string o_Narrow(const CT_UString& o_Name)
{
  std::string o;
  for (char16_t u : o_Name.o_GetText())
    o += u < 0x80 ? static_cast<char>(u) : '?';
  return o;
}
}  // namespace

// ---- CT_RTF_Font ----

CT_RTF_Font::CT_RTF_Font(const CT_RTF_Font* pcco_Other)
{
  v_Init(pcco_Other);
}

CT_RTF_Font::~CT_RTF_Font()
{
  v_Exit();
}

// Null zeroes the four numbers and leaves name and text as they are.
void CT_RTF_Font::v_Init(const CT_RTF_Font* pcco_Other)
{
  if (!pcco_Other)
  {
    m_i_Number = m_i_CharacterSet = m_i_CodePage = m_i_Use = 0;
    return;
  }
  if (pcco_Other == this)
    return;
  m_o_Text.v_Set(&pcco_Other->m_o_Text);
  m_i_Number = pcco_Other->m_i_Number;
  m_o_Name = pcco_Other->m_o_Name;
  m_i_CharacterSet = pcco_Other->m_i_CharacterSet;
  m_i_CodePage = pcco_Other->m_i_CodePage;
  m_i_Use = pcco_Other->m_i_Use;
}

// Parses a font entry. The font's own text is accepted as the source and is then parsed in place.
// A missing f or fcharset counts as 0.
void CT_RTF_Font::v_Init(const CT_RTF_Text* pcco_Text)
{
  static const unsigned sh_F = CT_RTF_Control::sh_GetControl("f");
  static const unsigned sh_FCharset = CT_RTF_Control::sh_GetControl("fcharset");
  if (pcco_Text != &m_o_Text)
    m_o_Text.v_Set(pcco_Text);

  int i_Value = 0;
  m_i_Number = b_TakeControl(&m_o_Text, sh_F, &i_Value) ? i_Value : 0;

  // The name: from the last string item backwards, past items of ";" only.
  m_o_Name.vv_Clear();
  // Backwards, so that deleting item n does not move the items still to be visited.
  for (unsigned n = m_o_Text.n_GetItems(); n >= 1; --n)
  {
    auto* pco = static_cast<CT_RTF_StringItem*>(
      m_o_Text.pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_StringItem::spcco_GetType()));
    if (!pco)
      continue;
    const std::u16string_view o = pco->pco_GetString()->o_GetText();
    const size_t n_Last = o.find_last_not_of(u';');
    if (n_Last == std::u16string_view::npos)
    {
      delete pco;
      continue;
    }
    // Only the part after the last inner semicolon is the name. For "x;Arial;" n_Last is 6, the
    // semicolon before it is at 1, so n_First is 2 and the length 5: "Arial".
    const size_t n_Semicolon = o.find_last_of(u';', n_Last);
    const size_t n_First = n_Semicolon == std::u16string_view::npos ? 0 : n_Semicolon + 1;
    // The name must be taken before the deletes below, because o views the string of an item that
    // they remove.
    v_SetName(o.data() + n_First, static_cast<unsigned>(n_Last + 1 - n_First));
    // Deletes the item that gave the name and the string items before it; items of other kinds
    // stay in the text.
    while (n >= 1)
    {
      CT_RTF_Item* pco_Item = m_o_Text.pco_AtGetItem(n--);
      if (pco_Item->vpv_IsA(CT_RTF_StringItem::spcco_GetType()))
        delete pco_Item;
    }
    // n is 0 by now, and the --n of the outer loop would wrap it to the largest unsigned value.
    break;
  }

  v_SetCharacterSet(b_TakeControl(&m_o_Text, sh_FCharset, &i_Value) ? i_Value : 0);
  m_i_Use = 0;
}

void CT_RTF_Font::v_SetName(const char16_t* qcu_Characters, unsigned n_Length)
{
  m_o_Name = std::u16string_view(qcu_Characters, n_Length);
  m_o_Name.vv_Strip();
}

void CT_RTF_Font::v_SetName(const CT_UString* pcco_Name)
{
  m_o_Name = *pcco_Name;
  m_o_Name.vv_Strip();
}

void CT_RTF_Font::v_SetCharacterSet(int i_CharacterSet)
{
  // The code page is derived from the character set, so the two are set together here.
  m_i_CharacterSet = i_CharacterSet;
  m_i_CodePage = CT_FontManager::sn_GetCodePage(i_CharacterSet);
}

void CT_RTF_Font::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[f:%d \"%s\" cs:%u cp:%u]", m_i_Number, o_Narrow(m_o_Name).c_str(),
                        static_cast<unsigned>(m_i_CharacterSet), static_cast<unsigned>(m_i_CodePage));
  m_o_Text.v_Print(n_Level + 1);
}

// ---- CT_RTF_FontTable ----

void CT_RTF_FontTable::v_Set()
{
  while (!m_apco_Fonts.empty())
  {
    delete m_apco_Fonts.back();
    m_apco_Fonts.pop_back();
  }
}

void CT_RTF_FontTable::v_Set(const CT_RTF_FontTable* pcco_Other)
{
  if (pcco_Other == this)
    return;
  v_Set();
  m_apco_Fonts.reserve(pcco_Other->m_apco_Fonts.size());
  for (const CT_RTF_Font* pcco : pcco_Other->m_apco_Fonts)
    m_apco_Fonts.push_back(new CT_RTF_Font(pcco));
}

// n_At is 1-based, must exist and is not checked. The table forgets the font, and the caller has
// to delete it.
CT_RTF_Font* CT_RTF_FontTable::pco_AtGiveFont(unsigned n_At)
{
  CT_RTF_Font* pco = m_apco_Fonts[n_At - 1];
  m_apco_Fonts.erase(m_apco_Fonts.begin() + (n_At - 1));
  return pco;
}

void CT_RTF_FontTable::v_AtTakeFont(unsigned n_At, CT_RTF_Font* pco_Font)
{
  // The table owns the font from here on. 0 appends, 1 puts it first, and the size plus 1 appends
  // as well.
  if (n_At == 0)
    m_apco_Fonts.push_back(pco_Font);
  else
    m_apco_Fonts.insert(m_apco_Fonts.begin() + (n_At - 1), pco_Font);
}

// With a name the number is ignored, and the name must match exactly. The search runs from the
// end, so the last of several equal fonts is found. Returns a 1-based position, 0 when none fits.
unsigned CT_RTF_FontTable::n_GetFont(int i_Number, const char16_t* qcuz_Name) const
{
  for (size_t n = m_apco_Fonts.size(); n >= 1; --n)
  {
    const CT_RTF_Font* pcco = m_apco_Fonts[n - 1];
    if (qcuz_Name ? pcco->pcco_GetName()->o_GetText() == std::u16string_view(qcuz_Name)
                  : pcco->i_GetNumber() == i_Number)
      return static_cast<unsigned>(n);
  }
  return 0;
}

// One above the highest number in use; gaps are not filled. Fonts 0, 2 and 5 give 6, an empty
// table gives 1.
int CT_RTF_FontTable::i_GetFreeNumber() const
{
  int i_Highest = 0;
  for (const CT_RTF_Font* pcco : m_apco_Fonts)
    i_Highest = std::max(i_Highest, pcco->i_GetNumber());
  return m_apco_Fonts.empty() ? 1 : i_Highest + 1;
}

void CT_RTF_FontTable::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[fonttbl]");
  for (const CT_RTF_Font* pcco : m_apco_Fonts)
    pcco->v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
}

// ---- CT_RTF_Header ----

void CT_RTF_Header::v_DeleteTables()
{
  delete m_pco_FontTable;
  // Null marks the table as gone, so a further call deletes nothing.
  m_pco_FontTable = nullptr;
}

void CT_RTF_Header::v_Set()
{
  v_DeleteTables();
  m_i_RTF = 0;
  m_h_CharacterSet = 0;
  m_i_ANSICPG = 1;
  m_i_DEFF = 0;
  m_i_DEFSize = 0;
  m_i_DEFLANG = 0;
}

void CT_RTF_Header::v_Set(const CT_RTF_Header* pcco_Other)
{
  if (pcco_Other == this)
    return;
  // This also leaves the pointer null, so a source without a font table gives a copy without one.
  v_DeleteTables();
  m_i_RTF = pcco_Other->m_i_RTF;
  m_h_CharacterSet = pcco_Other->m_h_CharacterSet;
  m_i_ANSICPG = pcco_Other->m_i_ANSICPG;
  m_i_DEFF = pcco_Other->m_i_DEFF;
  m_i_DEFSize = pcco_Other->m_i_DEFSize;
  m_i_DEFLANG = pcco_Other->m_i_DEFLANG;
  m_o_Text.v_Set(&pcco_Other->m_o_Text);
  if (pcco_Other->m_pco_FontTable)
    m_pco_FontTable = new CT_RTF_FontTable(pcco_Other->m_pco_FontTable);
}

CT_RTF_FontTable* CT_RTF_Header::pco_GiveFontTable()
{
  CT_RTF_FontTable* pco = m_pco_FontTable;
  // Without this the header would later delete a table that now belongs to the caller.
  m_pco_FontTable = nullptr;
  return pco;
}

void CT_RTF_Header::v_Print(unsigned n_Level) const
{
  const CT_RTF_Control* pcco_Set = CT_RTF_Control::spcco_GetControl(m_h_CharacterSet);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[header:%d:%s:%d:%d]", m_i_RTF, pcco_Set ? pcco_Set->qccz_GetText() : "", m_i_DEFF,
                        m_i_DEFLANG);
  m_o_Text.v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
  if (m_pco_FontTable)
    m_pco_FontTable->v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
}
