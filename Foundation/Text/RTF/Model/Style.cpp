/*
 * Builds styles from style-sheet entries, copies and prints them, and finds them in a sheet.
 * sv_Init has to run first, because both readers recognise words by the handles it stores in
 * so_Words. Building empties the style, looks at the entry's first item and hands the entry to
 * v_SetRTF or v_SetOwn, which sort copies of its items into the texts. The formattings are derived
 * from the texts by v_BuildFormatting, which also reads the kind, so the kind must be known before
 * it runs.
 */
#include "Foundation/Text/RTF/Model/Style.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <string>

QLX_DEFINE_CLASS_POOL(CT_RTF_Style, 32)

namespace
{
// The words of both notations, looked up at load.
struct st_StyleWords
{
  // The long and the short form of a word share a line. sv_Init fills the members by position, so
  // a new member needs its handle at the same place there.
  unsigned h_Style = 0, h_St = 0;
  unsigned h_StyleOn = 0, h_StB = 0;
  unsigned h_StyleOff = 0, h_StE = 0;
  unsigned h_StyleDescription = 0, h_StD = 0;
  unsigned h_StyleName = 0, h_StN = 0;
  unsigned h_DS = 0, h_S = 0, h_CS = 0;
};
st_StyleWords so_Words;

// Null when the item is not a control item; callers rely on that to tell the kinds of item apart.
// The cast drops const, so callers keep the result in a pointer to const.
CT_RTF_ControlItem* pco_AsControl(const CT_RTF_Item* pcco)
{
  return static_cast<CT_RTF_ControlItem*>(pcco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()));
}

// The style word that numbers styles of the control item's scope; 0 for
// other scopes.
unsigned h_StyleWord(const CT_RTF_ControlItem* pcco)
{
  // One scope has one style word, so a reader needs a single lookup per control item.
  switch (pcco->eo_GetScope())
  {
  case CT_RTF_Control::es_ScopeSection:
    return so_Words.h_DS;
  case CT_RTF_Control::es_ScopeParagraph:
    return so_Words.h_S;
  case CT_RTF_Control::es_ScopeCharacter:
    return so_Words.h_CS;
  default:
    return 0;
  }
}
}  // namespace

void CT_RTF_Style::sv_Init()
{
  // The word table must exist before handles can be looked up, whichever of the two initialisers
  // is called first.
  if (!CT_RTF_Control::sb_IsReady())
    CT_RTF_Control::sv_Init();
  const auto h = [](const char* qccz) { return CT_RTF_Control::sh_GetControl(qccz); };
  so_Words = {h("Style"), h("St"),        h("StyleOn"), h("StB"), h("StyleOff"), h("StE"), h("StyleDescription"),
              h("StD"),   h("StyleName"), h("StN"),     h("ds"),  h("s"),        h("cs")};
}

// ---- copies and setters ----

void CT_RTF_Style::v_Set()
{
  // The code page is left out on purpose of this list: building from an entry starts here, and a
  // page set beforehand survives it.
  m_h_Kind = 0;
  m_i_Number = 0;
  m_o_OnText.v_Set();
  m_o_OnFormatting.v_Set();
  m_o_OffText.v_Set();
  m_o_OffFormatting.v_Set();
  m_o_OtherText.v_Set();
  m_o_Description.vv_Clear();
  m_o_Name.vv_Clear();
  m_i_Use = 0;
}

void CT_RTF_Style::v_Set(const CT_RTF_Style* pcco_Other)
{
  if (pcco_Other == this)
    return;
  m_h_Kind = pcco_Other->m_h_Kind;
  m_i_Number = pcco_Other->m_i_Number;
  m_o_OnText.v_Set(&pcco_Other->m_o_OnText);
  // The formattings are copied as they stand, not built anew, so they agree with the other style
  // even if its kind was changed after they were built.
  m_o_OnFormatting.v_Set(&pcco_Other->m_o_OnFormatting, 0);
  m_o_OffText.v_Set(&pcco_Other->m_o_OffText);
  m_o_OffFormatting.v_Set(&pcco_Other->m_o_OffFormatting, 0);
  m_o_OtherText.v_Set(&pcco_Other->m_o_OtherText);
  m_i_CodePage = pcco_Other->m_i_CodePage;
  m_o_Description = pcco_Other->m_o_Description;
  m_o_Name = pcco_Other->m_o_Name;
  m_i_Use = pcco_Other->m_i_Use;
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_RTF_Style::v_SetOnText(const CT_RTF_Text* pcco_Text)
{
  // Passing the style's own text skips the copy and just rebuilds the formatting. This is the way
  // to refresh it after v_SetStyleControlValue, which changes the kind but not the formatting.
  if (pcco_Text != &m_o_OnText)
    m_o_OnText.v_Set(pcco_Text);
  // With an error pending the text may be incomplete, so the formatting is not rebuilt and keeps
  // its former pairs.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  v_BuildFormatting(&m_o_OnText, &m_o_OnFormatting);
}

void CT_RTF_Style::v_SetOffText(const CT_RTF_Text* pcco_Text)
{
  if (pcco_Text != &m_o_OffText)
    m_o_OffText.v_Set(pcco_Text);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  v_BuildFormatting(&m_o_OffText, &m_o_OffFormatting);
}

void CT_RTF_Style::v_SetOtherText(const CT_RTF_Text* pcco_Text)
{
  // No formatting depends on the other text, so nothing is rebuilt here.
  if (pcco_Text != &m_o_OtherText)
    m_o_OtherText.v_Set(pcco_Text);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_RTF_Style::v_SetName(const CT_UString* pcco_Name)
{
  m_o_Name = *pcco_Name;
  m_o_Name.vv_Strip();
}

void CT_RTF_Style::v_SetName(const char16_t* qcu_Characters, unsigned n_Length)
{
  m_o_Name = std::u16string_view(qcu_Characters, n_Length);
  m_o_Name.vv_Strip();
}

void CT_RTF_Style::v_BuildFormatting(const CT_RTF_Text* pcco_Text, CT_RTF_Formatting* pco_Formatting) const
{
  // The kind is read at this moment; a later change of kind does not reach a formatting already
  // built.
  const auto eo_Action = m_h_Kind == so_Words.h_CS ? CT_RTF_Formatting::es_Take : CT_RTF_Formatting::es_Melt;
  pco_Formatting->v_Set();
  for (unsigned n = 1; n <= pcco_Text->n_GetItems(); ++n)
  {
    const CT_RTF_ControlItem* pcco = pco_AsControl(pcco_Text->pco_AtGetItem(n));
    // Paragraph and section properties stay in the text alone; for \s2\b\fs28 the formatting
    // receives \b and \fs28.
    if (!pcco || pcco->eo_GetScope() != CT_RTF_Control::es_ScopeCharacter)
      continue;
    const CT_RTF_Controls* pcco_Controls = pcco->pco_GetControls();
    for (unsigned n_Pair = 1; n_Pair <= pcco_Controls->n_GetItems(); ++n_Pair)
    {
      unsigned h_Control = 0;
      int i_Value = 0;
      pcco_Controls->v_AtGetItem(n_Pair, &h_Control, &i_Value);
      // A destination word outside its group (\annotation in an entry) is
      // no formatting: written with the style's words, it would be read
      // back as a word of its own.
      const CT_RTF_Control* pcco_Word = CT_RTF_Control::spcco_GetControl(h_Control);
      if (pcco_Word && pcco_Word->eo_GetType() == CT_RTF_Control::es_TypeDestination)
        continue;
      // The fonts of other scripts mean something only in their order,
      // which a formatting does not keep: they stay in the entry alone.
      if (CT_RTF_Control::sb_IsScriptFont(h_Control))
        continue;
      pco_Formatting->n_TakeMeltItem(eo_Action, h_Control, i_Value, nullptr);
    }
  }
}

// ---- building from an entry ----

void CT_RTF_Style::v_Set(const CT_RTF_Text* pcco_Entry)
{
  // This empties the style's own texts too, so the entry must not be one of them.
  v_Set();
  if (pcco_Entry->n_GetItems() == 0)
    return;
  const CT_RTF_ControlItem* pcco_First = pco_AsControl(pcco_Entry->pco_AtGetItem(1));
  int i_Value = 0;
  // The presence of the word decides, its value is ignored.
  if (pcco_First && (pcco_First->pco_GetControls()->n_GetItem(so_Words.h_St, &i_Value) ||
                     pcco_First->pco_GetControls()->n_GetItem(so_Words.h_Style, &i_Value)))
    v_SetOwn(pcco_Entry);
  else
    v_SetRTF(pcco_Entry);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_RTF_Style::v_SetRTF(const CT_RTF_Text* pcco_Entry)
{
  // Defaults for an entry without a style word; each style word found below overwrites them, so
  // the last one counts.
  m_h_Kind = so_Words.h_S;
  m_i_Number = 0;
  for (unsigned n = 1; n <= pcco_Entry->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco_Item = pcco_Entry->pco_AtGetItem(n);
    const CT_RTF_ControlItem* pcco = pco_AsControl(pcco_Item);
    if (!pcco || pcco->eo_GetScope() == CT_RTF_Control::es_ScopeHeader)
    {
      // String items land here as well for the moment; the name is searched among them after the
      // loop.
      m_o_OtherText.v_InTakeItem(0, pcco_Item->vpco_Copy());
      continue;
    }
    // The style word is taken out of a copy, because the entry belongs to the caller and stays
    // unchanged.
    auto* pco_Copy = static_cast<CT_RTF_ControlItem*>(pcco->vpco_Copy());
    const unsigned h_Word = h_StyleWord(pcco);
    int i_Value = 0;
    if (h_Word && pco_Copy->pco_GetControls()->n_GiveItem(h_Word, &i_Value))
    {
      m_h_Kind = h_Word;
      m_i_Number = i_Value;
    }
    // An item that held nothing but the style word, such as \s2 alone, is now empty. No text has
    // taken it over, so it is deleted here.
    if (pco_Copy->pco_GetControls()->n_GetItems())
      m_o_OnText.v_InTakeItem(0, pco_Copy);
    else
      delete pco_Copy;
  }
  std::u16string_view o_Name;
  const unsigned n_At = CT_RTF_Font::sn_FindName(&m_o_OtherText, &o_Name);
  // The view does not own its characters, so the name must be copied before the name strings are
  // deleted below.
  if (n_At)
    v_SetName(o_Name.data(), static_cast<unsigned>(o_Name.size()));
  CT_RTF_Font::sv_DeleteNameStrings(&m_o_OtherText, n_At);
  // Built after the loop, since the style word that settles the kind may stand in any item.
  v_BuildFormatting(&m_o_OnText, &m_o_OnFormatting);
}

void CT_RTF_Style::v_SetOwn(const CT_RTF_Text* pcco_Entry)
{
  // The style word has to stand before the on and off groups, as in {\St \cs7 {\StB \cf2 }}: their
  // formattings are built as soon as the group is met, with the kind known so far.
  for (unsigned n = 1; n <= pcco_Entry->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco_Item = pcco_Entry->pco_AtGetItem(n);
    if (const CT_RTF_ControlItem* pcco = pco_AsControl(pcco_Item))
    {
      if (pcco->eo_GetScope() == CT_RTF_Control::es_ScopeHeader)
      {
        m_o_OtherText.v_InTakeItem(0, pcco->vpco_Copy());
        continue;
      }
      const unsigned h_Word = h_StyleWord(pcco);
      int i_Value = 0;
      if (h_Word && pcco->pco_GetControls()->n_GetItem(h_Word, &i_Value))
      {
        m_h_Kind = h_Word;
        m_i_Number = i_Value;
      }
      // Beyond kind and number, nothing of a section, paragraph or character item is kept; the
      // style's formatting comes from the groups.
      continue;
    }
    const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco_Item->vpv_IsA(CT_RTF_Group::spcco_GetType()));
    // Items that are neither controls nor groups, such as bare strings between the groups, are
    // skipped.
    if (!pcco_Group)
      continue;
    const unsigned h = pcco_Group->h_GetControl();
    const CT_RTF_Text* pcco_Content = pcco_Group->pcco_GetContent();
    if (h == so_Words.h_StB || h == so_Words.h_StyleOn)
      v_SetOnText(pcco_Content);
    else if (h == so_Words.h_StE || h == so_Words.h_StyleOff)
      v_SetOffText(pcco_Content);
    else if (h == so_Words.h_StD || h == so_Words.h_StyleDescription)
    {
      // The first item alone supplies the description; an empty group, or one that starts with
      // something else, clears it.
      const auto* pcco_String = pcco_Content->n_GetItems()
                                  ? static_cast<const CT_RTF_StringItem*>(
                                      pcco_Content->pco_AtGetItem(1)->vpv_IsA(CT_RTF_StringItem::spcco_GetType()))
                                  : nullptr;
      if (pcco_String)
        v_SetDescription(pcco_String->pco_GetString());
      else
        m_o_Description.vv_Clear();
    }
    else if (h == so_Words.h_StN || h == so_Words.h_StyleName)
    {
      std::u16string_view o_Name;
      if (CT_RTF_Font::sn_FindName(pcco_Content, &o_Name))
        v_SetName(o_Name.data(), static_cast<unsigned>(o_Name.size()));
      else
        m_o_Name.vv_Clear();
    }
    else
      m_o_OtherText.v_InTakeItem(0, pcco_Group->vpco_Copy());
  }
}

void CT_RTF_Style::v_Print(unsigned n_Level) const
{
  // A kind without a control is printed as empty text.
  const CT_RTF_Control* pcco_Kind = CT_RTF_Control::spcco_GetControl(m_h_Kind);
  const auto v_Line = [](unsigned n, const char* qccz) {
    CT_RTF_Out::sv_PrintLevel(static_cast<int>(n));
    CT_RTF_Out::sv_Output("%s", qccz);
  };
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[%s:%d:%s]", pcco_Kind ? pcco_Kind->qccz_GetText() : "", m_i_Number,
                        CT_RTF_Out::so_Narrow(m_o_Name.o_GetText()).c_str());
  v_Line(n_Level + 1, "[other]");
  m_o_OtherText.v_Print(n_Level + 2);
  const struct
  {
    const char* qccz_Title;
    const CT_RTF_Formatting* pcco_Formatting;
    const CT_RTF_Text* pcco_Text;
  } aso_Parts[] = {{"[on]", &m_o_OnFormatting, &m_o_OnText}, {"[off]", &m_o_OffFormatting, &m_o_OffText}};
  for (const auto& so : aso_Parts)
  {
    v_Line(n_Level + 1, so.qccz_Title);
    v_Line(n_Level + 2, "[formatting]");
    // The formatting's print takes no level, so the indentation is written before it.
    CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level + 3));
    so.pcco_Formatting->v_Print();
    v_Line(n_Level + 2, "[text]");
    so.pcco_Text->v_Print(n_Level + 3);
  }
}

// ---- CT_RTF_StyleSheet ----

void CT_RTF_StyleSheet::v_Set(const CT_RTF_StyleSheet* pcco_Other)
{
  // Without this check the clearing below would delete the very styles to be copied.
  if (pcco_Other == this)
    return;
  m_o_Styles.v_Clear();
  m_o_Styles.v_CopyFrom(pcco_Other->m_o_Styles);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

unsigned CT_RTF_StyleSheet::n_GetStyle(unsigned h_Kind, int i_Number, const char16_t* qcuz_Name) const
{
  // A name takes precedence: kind and number are then ignored.
  if (qcuz_Name)
  {
    const std::u16string_view o_Name(qcuz_Name);
    // The comparison is exact, including case. Names set through v_SetName are stripped, so a
    // search name with blanks at its ends does not match them.
    return m_o_Styles.n_FindLast([o_Name](const CT_RTF_Style& o) { return o.pcco_GetName()->o_GetText() == o_Name; });
  }
  // With \s2 at position 1 and \cs2 at position 2, number 2 gives 2 for kind 0 and 1 for the kind
  // \s.
  return m_o_Styles.n_FindLast([h_Kind, i_Number](const CT_RTF_Style& o) {
    return (h_Kind == 0 || o.h_GetControl() == h_Kind) && o.i_GetNumber() == i_Number;
  });
}

int CT_RTF_StyleSheet::i_GetFreeNumber() const
{
  // All kinds share one range here: a sheet with \s4 and \cs7 gives 8.
  return si_GetFreeNumber(m_o_Styles, [](const CT_RTF_Style& o) { return o.i_GetNumber(); });
}

void CT_RTF_StyleSheet::v_Print(unsigned n_Level) const
{
  CT_RTF_Out::sv_PrintLevel(static_cast<int>(n_Level));
  CT_RTF_Out::sv_Output("[stylesheet]");
  for (const CT_RTF_Style* pcco : m_o_Styles.ao_Get())
    pcco->v_Print(n_Level + 1);
  CT_RTF_Out::sv_Output("\r\n");
}
