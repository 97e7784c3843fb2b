/*
 * Implements the items that carry content in a text: a list of controls, and formatted items
 * specialised into strings and special characters. Reset, copy, compare and print are layered: a
 * class handles its own fields and calls its base for the rest, so a new field touches several
 * methods together. Special characters rest on one table that links ID, name, control word and
 * character code, and the setters use it to derive one from another. The control handles of that
 * table are resolved once, by sv_Init or by the first lookup.
 */
#include "Foundation/Text/RTF/Model/Items.h"

#include "Foundation/Text/RTF/Model/Trace.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <cstring>
#include <string_view>

QLX_DEFINE_TYPE(CT_RTF_ControlItem, CT_RTF_Item)
QLX_DEFINE_CLASS_POOL(CT_RTF_ControlItem, 32)
QLX_DEFINE_TYPE(CT_RTF_FormattingItem, CT_RTF_Item)
QLX_DEFINE_CLASS_POOL(CT_RTF_FormattingItem, 32)
QLX_DEFINE_TYPE(CT_RTF_StringItem, CT_RTF_FormattingItem)
QLX_DEFINE_CLASS_POOL(CT_RTF_StringItem, 32)
QLX_DEFINE_TYPE(CT_RTF_SpecialItem, CT_RTF_FormattingItem)
QLX_DEFINE_CLASS_POOL(CT_RTF_SpecialItem, 32)

// ---- CT_RTF_ControlItem ----

CT_RTF_ControlItem::CT_RTF_ControlItem(const CT_RTF_ControlItem* pcco_Other)
  : CT_RTF_Item(pcco_Other), m_eo_Scope(pcco_Other->m_eo_Scope), m_o_Controls(&pcco_Other->m_o_Controls, 0)
{
}

void CT_RTF_ControlItem::sv_Init()
{
  static CT_RTF_ControlItem so_Object(&sco_Type);
}

void CT_RTF_ControlItem::vv_Set()
{
  m_o_Controls.v_Set();
  CT_RTF_Item::vv_Set();
  m_eo_Scope = CT_RTF_Control::es_ScopeNone;
}

void CT_RTF_ControlItem::v_Copy(const CT_RTF_ControlItem* pcco_Other)
{
  // Without this test the v_Set below would empty the controls that are about to be copied.
  if (pcco_Other == this)
    return;
  m_o_Controls.v_Set();
  CT_RTF_Item::v_Copy(pcco_Other);
  m_eo_Scope = pcco_Other->m_eo_Scope;
  m_o_Controls.v_Set(&pcco_Other->m_o_Controls, 0);
}

CT_RTF_Item* CT_RTF_ControlItem::vpco_Copy() const
{
  return new CT_RTF_ControlItem(this);
}

bool CT_RTF_ControlItem::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  // The base test comes first because it rejects null and other types, which makes the cast valid.
  // The scope takes no part in the comparison.
  return CT_RTF_Item::vb_IsSimilar(pcco_Other, eo_Flags) &&
         m_o_Controls.n_Compare(&static_cast<const CT_RTF_ControlItem*>(pcco_Other)->m_o_Controls, 0) == 0;
}

void CT_RTF_ControlItem::vv_Print(unsigned n_Level) const
{
  CT_RTF_Item::vv_Print(n_Level);
  m_o_Controls.v_Print();
}

// ---- CT_RTF_FormattingItem ----

CT_RTF_FormattingItem::CT_RTF_FormattingItem(const CT_RTF_FormattingItem* pcco_Other)
  : CT_RTF_Item(pcco_Other), m_o_Formatting(&pcco_Other->m_o_Formatting, 0), m_i_Font(pcco_Other->m_i_Font),
    m_i_CodePage(pcco_Other->m_i_CodePage), m_i_Language(pcco_Other->m_i_Language)
{
}

void CT_RTF_FormattingItem::sv_Init()
{
  static CT_RTF_FormattingItem so_Object(&sco_Type);
}

void CT_RTF_FormattingItem::vv_Set()
{
  m_o_Formatting.v_Set();
  CT_RTF_Item::vv_Set();
}

void CT_RTF_FormattingItem::v_Copy(const CT_RTF_FormattingItem* pcco_Other)
{
  if (pcco_Other == this)
    return;
  m_o_Formatting.v_Set();
  CT_RTF_Item::v_Copy(pcco_Other);
  m_o_Formatting.v_Set(&pcco_Other->m_o_Formatting, 0);
  m_i_Font = pcco_Other->m_i_Font;
  m_i_CodePage = pcco_Other->m_i_CodePage;
  m_i_Language = pcco_Other->m_i_Language;
}

CT_RTF_Item* CT_RTF_FormattingItem::vpco_Copy() const
{
  return new CT_RTF_FormattingItem(this);
}

bool CT_RTF_FormattingItem::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  if (!CT_RTF_Item::vb_IsSimilar(pcco_Other, eo_Flags))
    return false;
  // With this flag equal types are enough here; a derived class still compares its own content
  // afterwards. Font, code page and language are not compared in either case.
  if (eo_Flags & CT_RTF_Text::es_IgnoreFormatting)
    return true;
  return m_o_Formatting.n_Compare(&static_cast<const CT_RTF_FormattingItem*>(pcco_Other)->m_o_Formatting, 0) == 0;
}

void CT_RTF_FormattingItem::vv_Print(unsigned n_Level) const
{
  CT_RTF_Item::vv_Print(n_Level);
  m_o_Formatting.v_Print();
}

// ---- CT_RTF_StringItem ----

void CT_RTF_StringItem::sv_Init()
{
  static CT_RTF_StringItem so_Object(&sco_Type);
}

void CT_RTF_StringItem::vv_Set()
{
  m_o_String.vv_Clear();
  m_b_NotePlaceholder = false;
  CT_RTF_FormattingItem::vv_Set();
}

void CT_RTF_StringItem::v_Copy(const CT_RTF_StringItem* pcco_Other)
{
  if (pcco_Other == this)
    return;
  m_o_String.vv_Clear();
  CT_RTF_FormattingItem::v_Copy(pcco_Other);
  m_o_String = pcco_Other->m_o_String;
  m_b_NotePlaceholder = pcco_Other->m_b_NotePlaceholder;
}

bool CT_RTF_StringItem::b_IsDeletedRevision() const
{
  static const unsigned sh_Deleted = CT_RTF_Control::sh_GetKnownControl("deleted");
  int i_Value = 0;
  // The control must be present and its value non-zero, so \deleted0 counts as not deleted.
  return pco_GetFormatting()->pcco_GetControls()->n_GetItem(sh_Deleted, &i_Value) != 0 && i_Value != 0;
}

CT_RTF_Item* CT_RTF_StringItem::vpco_Copy() const
{
  return new CT_RTF_StringItem(this);
}

bool CT_RTF_StringItem::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  // The text must match exactly, case included; the placeholder flag takes no part.
  return CT_RTF_FormattingItem::vb_IsSimilar(pcco_Other, eo_Flags) &&
         m_o_String.o_GetText() == static_cast<const CT_RTF_StringItem*>(pcco_Other)->m_o_String.o_GetText();
}

// Splits the string in two: this item keeps the first n_At UTF-16 units, and a copy holding the
// rest goes into the text directly after it and is returned. "Hello" split at 2 leaves "He" here
// and "llo" in the copy. A position at or past the end gives a copy with an empty string. Null
// means that the item is in no text, or that memory ran out; then an error is pending and this
// item is unchanged.
CT_RTF_StringItem* CT_RTF_StringItem::pco_CreateSplitOf(unsigned n_At)
{
  CT_RTF_Text* pco_Text = pco_GetText();
  if (!pco_Text)
    return nullptr;
  // Each part gets a block of its own size: a part that kept the whole
  // block would hold the rest of the text as often as it is split.
  const std::u16string_view o = m_o_String.o_GetText();
  const size_t n_Head = std::min<size_t>(n_At, o.size());
  CT_UString o_Head(o.substr(0, n_Head));
  CT_UString o_Tail(o.substr(n_Head));
  // vpco_Copy keeps the class of a derived item.
  auto* pco_Copy = static_cast<CT_RTF_StringItem*>(vpco_Copy());
  // A part whose length differs from the one asked for did not get its memory. The check comes
  // before this item or the text changes, so on failure there is nothing to undo but the copy.
  if (!pco_Copy || o_Head.vn_GetLength() != n_Head || o_Tail.vn_GetLength() != o.size() - n_Head)
  {
    delete pco_Copy;
    // An error that is already pending is kept, so the earlier cause is not overwritten.
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
      CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory");
    QLX_ADD_LOCATION();
    return nullptr;
  }
  pco_Copy->m_o_String = std::move(o_Tail);
  // The view o points into the old string and must not be used from here on.
  m_o_String = std::move(o_Head);
  pco_Text->v_InTakeItem(static_cast<int>(n_GetTextItem()) + 1, pco_Copy);
  return pco_Copy;
}

void CT_RTF_StringItem::vv_Print(unsigned n_Level) const
{
  CT_RTF_FormattingItem::vv_Print(n_Level);
  // The %s of the trace output takes bytes, so the UTF-16 text is converted first.
  const CT_CString o_Bytes(m_o_String, 0);
  CT_RTF_Out::sv_Output("<\"%s\">", o_Bytes.qccz_GetString());
}

// ---- CT_RTF_SpecialItem ----

namespace
{
// The special-character table, by ID. The names are in byte order (the
// binary search by name relies on it); the control words are looked up once.
struct st_Map
{
  const char* qccz_Name;
  const char* qccz_Control;  // null: none
  // 0 where the row has no code. For control symbols it is the character after the backslash: 45
  // is '-', as in \-.
  int32_t i_Code;            // Windows-1252
  const char16_t* qcuz_Display;
};
// The row number is the ID, so the rows and et_ID must stay in the same order, and a new ID needs
// a row here. Byte order puts capitals before small letters: EnSpace stands before
// EndNoteReference because 'S' (83) is less than 'd' (100). A missing row would leave a null name
// at the end, which strcmp cannot take.
constexpr st_Map saso_Map[CT_RTF_SpecialItem::sn_IDs] = {
  {"", nullptr, 0, u""},
  {"AnnotationReference", "chatn", 0, u"an"},
  {"Backslash", nullptr, 92, u"\\"},
  {"Bullet", "bullet", 149, u"\u2022"},
  {"ClosingBrace", nullptr, 125, u"}"},
  {"ColumnBreak", "column", 0, u" "},
  {"EmDash", "emdash", 151, u"\u2014"},
  {"EmSpace", "emspace", 0, u"   "},
  {"EnDash", "endash", 150, u"\u2013"},
  {"EnSpace", "enspace", 0, u"  "},
  {"EndNoteReference", nullptr, 0, u"e"},
  {"LeftDoubleQuote", "ldblquote", 147, u"\""},
  {"LeftSingleQuote", "lquote", 145, u"'"},
  {"LineBreak", "line", 0, u" "},
  {"NonBreakingHyphen", nullptr, 95, u"-"},
  {"NonBreakingSpace", nullptr, 126, u" "},
  {"NoteReference", "chftn", 0, u"n"},
  {"OpeningBrace", nullptr, 123, u"{"},
  {"OptionalHyphen", nullptr, 45, u"\u00AC"},
  {"PageBreak", "page", 0, u" "},
  {"ParagraphBreak", "par", 0, u"\u00B6"},
  {"RightDoubleQuote", "rdblquote", 148, u"\""},
  {"RightSingleQuote", "rquote", 146, u"'"},
  {"SectionBreak", nullptr, 0, u" "},
  {"Subentry", nullptr, 58, u":"},
  {"Tab", "tab", 9, u"\t"},
};

// The control handles of the table's words; known handles never change, so
// they are looked up once.
struct st_Handles
{
  bool b_Ready = false;
  unsigned ah[CT_RTF_SpecialItem::sn_IDs] = {};
};
st_Handles so_Handles;

const unsigned* pcah_Handles()
{
  // so_Handles needs no run-time constructor, so this also works when it is first called during
  // the static initialisation of another source file.
  if (!so_Handles.b_Ready)
  {
    for (unsigned n = 0; n < CT_RTF_SpecialItem::sn_IDs; ++n)
      so_Handles.ah[n] = saso_Map[n].qccz_Control ? CT_RTF_Control::sh_GetKnownControl(saso_Map[n].qccz_Control) : 0;
    so_Handles.b_Ready = true;
  }
  return so_Handles.ah;
}

unsigned n_Index(CT_RTF_SpecialItem::et_ID eo_ID)
{
  // An ID of sn_IDs or more is treated as row 0 and not reported.
  return eo_ID < CT_RTF_SpecialItem::sn_IDs ? static_cast<unsigned>(eo_ID) : 0u;
}
}  // namespace

CT_RTF_SpecialItem::CT_RTF_SpecialItem(const CT_RTF_SpecialItem* pcco_Other)
  : CT_RTF_FormattingItem(pcco_Other), m_eo_ID(pcco_Other->m_eo_ID), m_h_Control(pcco_Other->m_h_Control),
    m_i_Value(pcco_Other->m_i_Value), m_i_Code(pcco_Other->m_i_Code), m_b_Character(pcco_Other->m_b_Character)
{
}

void CT_RTF_SpecialItem::sv_Init()
{
  static CT_RTF_SpecialItem so_Object(&sco_Type);
  // Resolves the handles at start, so that later lookups just read the array.
  pcah_Handles();
}

void CT_RTF_SpecialItem::vv_Set()
{
  m_eo_ID = es_None;
  m_h_Control = 0;
  m_i_Value = 0;
  m_i_Code = 0;
  m_b_Character = false;
  CT_RTF_FormattingItem::vv_Set();
}

void CT_RTF_SpecialItem::v_Copy(const CT_RTF_SpecialItem* pcco_Other)
{
  if (pcco_Other == this)
    return;
  m_eo_ID = pcco_Other->m_eo_ID;
  m_h_Control = pcco_Other->m_h_Control;
  m_i_Value = pcco_Other->m_i_Value;
  m_i_Code = pcco_Other->m_i_Code;
  m_b_Character = pcco_Other->m_b_Character;
  CT_RTF_FormattingItem::v_Copy(pcco_Other);
}

CT_RTF_Item* CT_RTF_SpecialItem::vpco_Copy() const
{
  return new CT_RTF_SpecialItem(this);
}

bool CT_RTF_SpecialItem::vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const
{
  if (!CT_RTF_FormattingItem::vb_IsSimilar(pcco_Other, eo_Flags))
    return false;
  const auto* pcco = static_cast<const CT_RTF_SpecialItem*>(pcco_Other);
  // m_b_Character is left out, so items that differ in that flag alone are similar.
  return m_eo_ID == pcco->m_eo_ID && m_h_Control == pcco->m_h_Control && m_i_Value == pcco->m_i_Value &&
         m_i_Code == pcco->m_i_Code;
}

void CT_RTF_SpecialItem::vv_Print(unsigned n_Level) const
{
  CT_RTF_FormattingItem::vv_Print(n_Level);
  // Prints the first thing that is known: the name of the ID, else the control word, else the
  // character code.
  if (m_eo_ID != es_None)
  {
    if (m_i_Value != 0)
      CT_RTF_Out::sv_Output(" <\\%s%d>", sqccz_GetText(m_eo_ID), m_i_Value);
    else
      CT_RTF_Out::sv_Output(" <'%s'>", sqccz_GetText(m_eo_ID));
    return;
  }
  if (const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(m_h_Control))
  {
    if (m_i_Value != 0)
      CT_RTF_Out::sv_Output(" <\\%s%d>", pcco->qccz_GetText(), m_i_Value);
    else
      CT_RTF_Out::sv_Output(" <\\%s>", pcco->qccz_GetText());
    return;
  }
  // Without an ID or a control, code 149 prints as \'95 in hexadecimal, while 42 prints as \*.
  if (m_i_Code > 127 || m_i_Code < 32)
    CT_RTF_Out::sv_Output(" <\\'%02x>", static_cast<unsigned>(m_i_Code) & 0xFF);
  else
    CT_RTF_Out::sv_Output(" <\\%c>", static_cast<char>(m_i_Code));
}

void CT_RTF_SpecialItem::v_SetID(et_ID eo_ID)
{
  // The other fields follow from the table row: EmDash gets the handle of \emdash and code 151.
  // The value is reset, so a caller has to set it after this call.
  m_eo_ID = static_cast<et_ID>(n_Index(eo_ID));
  m_h_Control = sh_GetControl(m_eo_ID);
  m_i_Code = si_GetCharacterCode(m_eo_ID);
  m_b_Character = false;
  m_i_Value = 0;
}

void CT_RTF_SpecialItem::v_SetControl(unsigned h_Control)
{
  m_h_Control = h_Control;
  // A control without a row gives es_None; the item still keeps the handle, which vv_Print then
  // falls back on.
  m_eo_ID = seo_GetID(h_Control);
  m_i_Value = 0;
}

void CT_RTF_SpecialItem::v_SetCharacterCode(int i_Code)
{
  m_i_Code = i_Code;
  // Codes outside 33..127 are stored without touching the ID or the control, so 149 does not
  // become Bullet here. Inside the range both are replaced: 126 gives NonBreakingSpace, while 65
  // has no row and gives es_None.
  if (i_Code < 33 || i_Code > 127)
    return;
  m_eo_ID = seo_GetID(i_Code);
  m_h_Control = sh_GetControl(m_eo_ID);
}

const char* CT_RTF_SpecialItem::sqccz_GetText(et_ID eo_ID)
{
  return saso_Map[n_Index(eo_ID)].qccz_Name;
}

unsigned CT_RTF_SpecialItem::sh_GetControl(et_ID eo_ID)
{
  return pcah_Handles()[n_Index(eo_ID)];
}

int CT_RTF_SpecialItem::si_GetCharacterCode(et_ID eo_ID)
{
  return saso_Map[n_Index(eo_ID)].i_Code;
}

const char16_t* CT_RTF_SpecialItem::sqcuz_GetDisplay(et_ID eo_ID)
{
  return saso_Map[n_Index(eo_ID)].qcuz_Display;
}

CT_RTF_SpecialItem::et_ID CT_RTF_SpecialItem::seo_GetID(const char* qccz_Name)
{
  if (!qccz_Name)
    return es_None;
  int i_Low = 0;
  int i_High = static_cast<int>(sn_IDs) - 1;
  // Both bounds are inclusive, and the middle row is dropped at each step, so the loop ends.
  // "Bullet" is compared with rows 12, 5, 2 and 3. Case counts: "bullet" is not found.
  while (i_Low <= i_High)
  {
    const int i_Middle = i_Low + (i_High - i_Low) / 2;
    // strcmp compares as unsigned bytes.
    const int i_Order = strcmp(qccz_Name, saso_Map[i_Middle].qccz_Name);
    if (i_Order == 0)
      return static_cast<et_ID>(i_Middle);
    if (i_Order > 0)
      i_Low = i_Middle + 1;
    else
      i_High = i_Middle - 1;
  }
  return es_None;
}

CT_RTF_SpecialItem::et_ID CT_RTF_SpecialItem::seo_GetID(unsigned h_Control)
{
  const unsigned* pcah = pcah_Handles();
  // Rows without a control word have handle 0, as row 0 does, so a search for 0 stops at row 0 and
  // does not reach a row such as Backslash.
  for (unsigned n = 0; n < sn_IDs; ++n)
    if (pcah[n] == h_Control)
      return static_cast<et_ID>(n);
  return es_None;
}

// The argument type picks the overload: seo_GetID(9) searches the codes and finds Tab, while
// seo_GetID(9u) searches the control handles. Code 0 stops at row 0, so later rows without a code
// are not returned. The non-zero codes are distinct, so row order does not affect their result.
CT_RTF_SpecialItem::et_ID CT_RTF_SpecialItem::seo_GetID(int i_Code)
{
  for (unsigned n = 0; n < sn_IDs; ++n)
    if (saso_Map[n].i_Code == i_Code)
      return static_cast<et_ID>(n);
  return es_None;
}
