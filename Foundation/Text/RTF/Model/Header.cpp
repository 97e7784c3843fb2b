/*
 * Turns the items of a font table entry into a font object, looks fonts up, and keeps the header
 * with the tables it owns. Building a font moves the number, name and character set out of the
 * entry's text into fields, so what remains in the text is the part with no field of its own.
 * Fonts are matched across two tables by name, and the header uses this to renumber the font
 * references in its own text and its default font after its table has changed. Copies are deep,
 * and copying first drops what the target held.
 */
#include "Foundation/Text/RTF/Model/Header.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Platform/Basis/Locale/FontManager.h"

#include <vector>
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
    auto* pco =
      static_cast<CT_RTF_ControlItem*>(pco_Text->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_ControlItem::spcco_GetType()));
    if (!pco || !pco->pco_GetControls()->n_GiveItem(h_Control, pi_Value))
      continue;
    // The loop is left right after the deletion, so the positions that shift behind the item no
    // longer matter.
    if (pco->pco_GetControls()->n_GetItems() == 0)
      delete pco;
    return true;
  }
  return false;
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

void CT_RTF_Font::v_Init(const CT_RTF_Font* pcco_Other)
{
  if (!pcco_Other)
  {
    // Text and name are left as they are. For a font under construction they are empty anyway.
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

void CT_RTF_Font::v_Init(const CT_RTF_Text* pcco_Text)
{
  static const unsigned sh_F = CT_RTF_Control::sh_GetControl("f");
  static const unsigned sh_FCharset = CT_RTF_Control::sh_GetControl("fcharset");
  // Given a foreign text, the edits below work on a copy and leave the caller's items alone. Given
  // the font's own text, they work in place.
  if (pcco_Text != &m_o_Text)
    m_o_Text.v_Set(pcco_Text);

  int i_Value = 0;
  // Taken before the name is looked for, because an emptied control item is deleted and that would
  // shift the position n_At.
  m_i_Number = b_TakeControl(&m_o_Text, sh_F, &i_Value) ? i_Value : 0;

  std::u16string_view o_Name;
  const unsigned n_At = sn_FindName(&m_o_Text, &o_Name);
  m_o_Name.vv_Clear();
  // The view points into a string item of the text, so the name must be copied before the next
  // step deletes that item.
  if (n_At)
    v_SetName(o_Name.data(), static_cast<unsigned>(o_Name.size()));
  // n_At holds only while no item has been removed since the search, hence this comes before the
  // character set is taken. With n_At 0 just the strings without a name character go.
  sv_DeleteNameStrings(&m_o_Text, n_At);

  // Going through the setter keeps the code page in step with the set, also for the default 0.
  v_SetCharacterSet(b_TakeControl(&m_o_Text, sh_FCharset, &i_Value) ? i_Value : 0);
  m_i_Use = 0;
}

// On success the view refers to the string item's own characters and is good only while that item
// is unchanged. When 0 is returned, *po_Name is not written.
unsigned CT_RTF_Font::sn_FindName(const CT_RTF_Text* pcco_Text, std::u16string_view* po_Name)
{
  for (unsigned n = pcco_Text->n_GetItems(); n >= 1; --n)
  {
    const auto* pcco = static_cast<const CT_RTF_StringItem*>(
      pcco_Text->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_StringItem::spcco_GetType()));
    if (!pcco)
      continue;
    const std::u16string_view o = pcco->pco_GetString()->o_GetText();
    // For "A;Bc;;" the last character other than ";" is at index 3 and the ";" before it at 1, so
    // the run starts at 2 and is "Bc". An empty string gives npos and is passed over.
    const size_t n_Last = o.find_last_not_of(u';');
    if (n_Last == std::u16string_view::npos)
      continue;
    const size_t n_Semicolon = o.find_last_of(u';', n_Last);
    const size_t n_First = n_Semicolon == std::u16string_view::npos ? 0 : n_Semicolon + 1;
    *po_Name = o.substr(n_First, n_Last + 1 - n_First);
    return n;
  }
  return 0;
}

void CT_RTF_Font::sv_DeleteNameStrings(CT_RTF_Text* pco_Text, unsigned n_At)
{
  // Walking from the last item to the first keeps the positions still to be visited unchanged when
  // an item is deleted.
  for (unsigned n = pco_Text->n_GetItems(); n >= 1; --n)
  {
    auto* pco =
      static_cast<CT_RTF_StringItem*>(pco_Text->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_StringItem::spcco_GetType()));
    // When n_At comes from sn_FindName, the strings after it hold nothing but ";", so no string
    // item stays in the text.
    if (pco && (n <= n_At || pco->pco_GetString()->o_GetText().find_first_not_of(u';') == std::u16string_view::npos))
      delete pco;
  }
}

void CT_RTF_Font::v_SetName(const char16_t* qcu_Characters, unsigned n_Length)
{
  m_o_Name = std::u16string_view(qcu_Characters, n_Length);
  // Lookups compare the whole name, so blanks left at either end would keep a font from being
  // found.
  m_o_Name.vv_Strip();
}

void CT_RTF_Font::v_SetName(const CT_UString* pcco_Name)
{
  m_o_Name = *pcco_Name;
  m_o_Name.vv_Strip();
}

void CT_RTF_Font::v_SetCharacterSet(int i_CharacterSet)
{
  m_i_CharacterSet = i_CharacterSet;
  m_i_CodePage = CT_FontManager::sn_GetCodePage(i_CharacterSet);
}

void CT_RTF_Font::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[f:%d \"%s\" cs:%u cp:%u]", m_i_Number, CT_RTF_Out::so_Narrow(m_o_Name.o_GetText()).c_str(),
                        static_cast<unsigned>(m_i_CharacterSet), static_cast<unsigned>(m_i_CodePage));
  m_o_Text.v_Print(n_Level + 1);
}

// ---- CT_RTF_FontTable ----

void CT_RTF_FontTable::v_Set(const CT_RTF_FontTable* pcco_Other)
{
  // Clearing first would destroy the fonts to be copied. The other table must not be null, unlike
  // the other font in CT_RTF_Font::v_Init.
  if (pcco_Other == this)
    return;
  m_o_Fonts.v_Clear();
  m_o_Fonts.v_CopyFrom(pcco_Other->m_o_Fonts);
}

unsigned CT_RTF_FontTable::n_GetFont(int i_Number, const char16_t* qcuz_Name) const
{
  if (qcuz_Name)
  {
    // A given name decides alone and the number is ignored. The comparison is exact, including
    // case, and "" finds a font without a name.
    const std::u16string_view o_Name(qcuz_Name);
    return m_o_Fonts.n_FindLast([o_Name](const CT_RTF_Font& o) { return o.pcco_GetName()->o_GetText() == o_Name; });
  }
  return m_o_Fonts.n_FindLast([i_Number](const CT_RTF_Font& o) { return o.i_GetNumber() == i_Number; });
}

int CT_RTF_FontTable::i_GetFreeNumber() const
{
  return si_GetFreeNumber(m_o_Fonts, [](const CT_RTF_Font& o) { return o.i_GetNumber(); });
}

void CT_RTF_FontTable::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[fonttbl]");
  for (const CT_RTF_Font* pcco : m_o_Fonts.ao_Get())
    pcco->v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
}

// ---- CT_RTF_Header ----

void CT_RTF_Header::v_DeleteTables()
{
  // The member is null after the exchange, so a second call, such as the destructor after v_Set,
  // deletes nothing twice.
  delete std::exchange(m_pco_ColorTable, nullptr);
  delete std::exchange(m_pco_FontTable, nullptr);
  delete std::exchange(m_pco_StyleSheet, nullptr);
  delete std::exchange(m_pco_FileTable, nullptr);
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
  // This leaves all four table pointers null, so a table the other header lacks stays null here.
  v_DeleteTables();
  m_i_RTF = pcco_Other->m_i_RTF;
  m_h_CharacterSet = pcco_Other->m_h_CharacterSet;
  m_i_ANSICPG = pcco_Other->m_i_ANSICPG;
  m_i_DEFF = pcco_Other->m_i_DEFF;
  m_i_DEFSize = pcco_Other->m_i_DEFSize;
  m_i_DEFLANG = pcco_Other->m_i_DEFLANG;
  m_o_Text.v_Set(&pcco_Other->m_o_Text);
  if (pcco_Other->m_pco_FileTable)
    m_pco_FileTable = new CT_RTF_FileTable(pcco_Other->m_pco_FileTable);
  if (pcco_Other->m_pco_StyleSheet)
    m_pco_StyleSheet = new CT_RTF_StyleSheet(pcco_Other->m_pco_StyleSheet);
  if (pcco_Other->m_pco_FontTable)
    m_pco_FontTable = new CT_RTF_FontTable(pcco_Other->m_pco_FontTable);
  if (pcco_Other->m_pco_ColorTable)
    m_pco_ColorTable = new CT_RTF_ColorTable(pcco_Other->m_pco_ColorTable);
}

int CT_RTF_Header::i_XlateFont(const CT_RTF_FontTable* pcco_Old, int i_Number) const
{
  // Both tables are needed: the old one turns the number into a name, the header's own turns the
  // name into the new number.
  const CT_RTF_Font* pcco_Font = pcco_Old && m_pco_FontTable ? pcco_Old->pco_GetFont(i_Number) : nullptr;
  if (!pcco_Font)
    return i_Number;
  const CT_RTF_Font* pcco_New = m_pco_FontTable->pco_GetFont(pcco_Font->qcuz_GetName());
  // If font 2 is "Arial" in the old table and "Arial" is 5 in the header's table, 2 becomes 5. If
  // the header's table has no "Arial", it stays 2.
  return pcco_New ? pcco_New->i_GetNumber() : i_Number;
}

// Meant to run once per change of table: the numbers are replaced in place, so a second call would
// read new numbers as old ones. With fonts 2 and 5 swapped between the tables, it would turn each
// back.
void CT_RTF_Header::v_XlateFonts(const CT_RTF_FontTable* pcco_Old)
{
  static const unsigned sh_F = CT_RTF_Control::sh_GetControl("f");
  // Groups nest as deep as the reader allowed; an explicit stack of the
  // texts still to walk keeps the walk off the call stack.
  std::vector<CT_RTF_Text*> apco_Texts{&m_o_Text};
  while (!apco_Texts.empty())
  {
    CT_RTF_Text* pco_Text = apco_Texts.back();
    apco_Texts.pop_back();
    for (unsigned n = pco_Text->n_GetItems(); n >= 1; --n)
    {
      CT_RTF_Item* pco_Item = pco_Text->pco_AtGetItem(n);
      if (auto* pco_Group = static_cast<CT_RTF_Group*>(pco_Item->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
      {
        // The content is queued, not walked here. The pointer stays good because the walk changes
        // control lists but neither adds nor removes items.
        apco_Texts.push_back(pco_Group->pcco_GetContent());
        continue;
      }
      auto* pco = static_cast<CT_RTF_ControlItem*>(pco_Item->vpv_IsKindOf(CT_RTF_ControlItem::spcco_GetType()));
      if (!pco)
        continue;
      CT_RTF_Controls* pco_Controls = pco->pco_GetControls();
      for (unsigned n_Pair = 1; n_Pair <= pco_Controls->n_GetItems(); ++n_Pair)
      {
        unsigned h_Control = 0;
        int i_Value = 0;
        pco_Controls->v_AtGetItem(n_Pair, &h_Control, &i_Value);
        if (h_Control != sh_F)
          continue;
        // The pair is taken out and put back at the same position, so the order of the words,
        // which matters in RTF, and the count the loop runs on stay the same.
        pco_Controls->v_AtGiveItem(n_Pair, &h_Control, &i_Value);
        pco_Controls->v_AtTakeItem(n_Pair, sh_F, i_XlateFont(pcco_Old, i_Value));
      }
    }
  }
  // The default font is a number in the same numbering as the \f words, so it has to move with
  // them.
  m_i_DEFF = i_XlateFont(pcco_Old, m_i_DEFF);
}

void CT_RTF_Header::v_Print(unsigned n_Level) const
{
  // Without a known character set the pointer is null and an empty word is printed.
  const CT_RTF_Control* pcco_Set = CT_RTF_Control::spcco_GetControl(m_h_CharacterSet);
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[header:%d:%s:%d:%d]", m_i_RTF, pcco_Set ? pcco_Set->qccz_GetText() : "", m_i_DEFF,
                        m_i_DEFLANG);
  m_o_Text.v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
  if (m_pco_ColorTable)
    m_pco_ColorTable->v_Print(n_Level + 1);
  if (m_pco_FontTable)
    m_pco_FontTable->v_Print(n_Level + 1);
  if (m_pco_StyleSheet)
    m_pco_StyleSheet->v_Print(n_Level + 1);
  if (m_pco_FileTable)
    m_pco_FileTable->v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
}
