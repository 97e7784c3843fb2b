#include "Foundation/Text/RTF/Read/ParseParagraph.h"

#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/RTF/Read/ParagraphWords.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Input.h"

#include <memory>

namespace
{
using st_Token = CT_RTF_Scanner::st_Token;
const st_ParagraphWords& so_Words()
{
  return st_ParagraphWords::so_Get();
}

bool b_IsScope(CT_RTF_Control::et_Content eo)
{
  return eo == CT_RTF_Control::es_ContentClosed || eo == CT_RTF_Control::es_ContentContinued ||
         eo == CT_RTF_Control::es_ContentParagraphs;
}

CT_RTF_Control::et_Scope eo_ScopeOf(unsigned h_Control)
{
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h_Control);
  return pcco ? pcco->eo_GetScope() : CT_RTF_Control::es_ScopeNone;
}

// The content a token works in: its word's content letter when it has one,
// else the content in effect where it stands.
CT_RTF_Control::et_Content eo_ContentOf(const st_Token* pcso)
{
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(pcso->h_Control);
  if (pcco && pcco->eo_GetContent() != CT_RTF_Control::es_ContentNone)
    return pcco->eo_GetContent();
  return pcso->eo_Content;
}

// The content letter of a word; '?' without one.
CT_RTF_Control::et_Content eo_ContentWord(unsigned h_Control)
{
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h_Control);
  return pcco ? pcco->eo_GetContent() : CT_RTF_Control::es_ContentNone;
}

// The content letter of the token's own word.
CT_RTF_Control::et_Content eo_WordContent(const st_Token* pcso)
{
  return eo_ContentWord(pcso->h_Control);
}

// The content a group stands in: that of the nearest enclosing group whose
// word has a content letter; paragraph text up to the root.
CT_RTF_Control::et_Content eo_ContentAround(const CT_RTF_Group* pcco_Group, const CT_RTF_Text* pcco_Root)
{
  for (const CT_RTF_Text* pcco = pcco_Group->pco_GetText(); pcco && pcco != pcco_Root && pcco->pco_GetGroup();
       pcco = pcco->pco_GetGroup()->pco_GetText())
    if (const CT_RTF_Control::et_Content eo = eo_ContentWord(pcco->pco_GetGroup()->h_GetControl());
        eo != CT_RTF_Control::es_ContentNone)
      return eo;
  return CT_RTF_Control::es_ContentParagraphs;
}
}  // namespace

CT_RTF_ParseParagraph::CT_RTF_ParseParagraph()
{
  m_o_ParagraphControls.v_AtTakeItem(0, so_Words().h_S, -1);
}

void CT_RTF_ParseParagraph::v_Set(CT_RTF_Scanner* pco_Scanner, int i_Level, int i_Style, CT_RTF_Header* pco_OldHeader,
                                  CT_RTF_Header* pco_NewHeader, const CT_RTF_GroupPatterns* pcco_Patterns)
{
  CT_RTF_ParseText::v_Set(pco_Scanner, i_Level, pco_NewHeader);
  m_o_Formatting.v_Set();
  m_o_ParagraphControls.v_Set();
  m_pco_OldHeader = pco_OldHeader;
  m_pco_NewHeader = pco_NewHeader;
  m_pcco_Patterns = pcco_Patterns;
  m_i_Style = i_Style;
  m_n_Start = 0;
  m_i_ListLevel = 0;
  m_o_ParagraphControls.v_AtTakeItem(0, so_Words().h_S, i_Style);
}

bool CT_RTF_ParseParagraph::b_Parse(CT_RTF_Text* pco_Text)
{
  m_n_Start = pco_Text ? pco_Text->n_GetItems() + 1 : 0;
  const bool b_Took = CT_RTF_ParseText::b_Parse(pco_Text);
  // Groups left open (the input ended inside them, or nested past the cap
  // and the reading stopped with an error): innermost first, a "c"
  // destination is finished and a kind sorts what it holds, as a closing
  // would have them do, so that the text read so far reads the same as any
  // copy of it (which is written closed).
  if (pco_Text)
    for (CT_RTF_Text* pco = pco_GetText(); pco && pco != pco_Text && pco->pco_GetGroup();
         pco = pco->pco_GetGroup()->pco_GetText())
    {
      CT_RTF_Group* pco_Group = pco->pco_GetGroup();
      if (pco_GetRoot() && eo_ContentWord(pco_Group->h_GetControl()) == CT_RTF_Control::es_ContentClosed)
      {
        const CT_RTF_Formatting o_Around(pco_Group->pco_GetFormatting(), 0);
        const bool b_Formatted = b_IsScope(eo_ContentAround(pco_Group, pco_Text));
        v_FinishText(pco, 1, m_i_Style, b_Formatted ? pco_Group->pco_GetFormatting() : nullptr, nullptr, &o_Around);
      }
      sv_ReadKindContent(pco_Group);
    }
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  if (!pco_Text)
    return b_Took;
  if (b_Took && pco_Text->n_GetItems() >= m_n_Start)
    if (CT_RTF_Paragraph* pco = pco_BuildParagraph(pco_Text, m_n_Start))
      v_FinishText(pco_Text, pco->n_GetTextItem() + 1, pco->b_GetValue() ? pco->i_GetValue() : -1,
                   pco->pco_GetFormatting(), pco);
  return b_Took && pco_Text->n_GetItems() > 0;
}

bool CT_RTF_ParseParagraph::sb_ParseFragment(std::string_view o_Rtf, CT_RTF_Text* pco_Text, int i_Language,
                                             CT_RTF_Header* pco_OldHeader, CT_RTF_Header* pco_NewHeader,
                                             const CT_RTF_GroupPatterns* pcco_Patterns, int b_StoredText)
{
  pco_Text->v_Set();
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size(), 4096);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseParagraph o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, -1, pco_OldHeader, pco_NewHeader, pcco_Patterns);
  o_Parser.v_SetLanguageCodePage(b_StoredText);
  if (i_Language)
  {
    o_Parser.v_SetDefLanguage(i_Language);
    o_Parser.v_SetDefCodePage(
      static_cast<int>(CT_LocaleInfo::sn_GetDefaultANSICodePage(static_cast<unsigned>(i_Language))));
  }
  while (o_Parser.b_Parse(pco_Text))
  {
  }
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

// ---- the headers ----

CT_RTF_ColorTable* CT_RTF_ParseParagraph::pco_GetOldColorTable() const
{
  return m_pco_OldHeader ? m_pco_OldHeader->pco_GetColorTable() : nullptr;
}
CT_RTF_ColorTable* CT_RTF_ParseParagraph::pco_GetNewColorTable() const
{
  return m_pco_NewHeader ? m_pco_NewHeader->pco_GetColorTable() : nullptr;
}
CT_RTF_FontTable* CT_RTF_ParseParagraph::pco_GetOldFontTable() const
{
  return m_pco_OldHeader ? m_pco_OldHeader->pco_GetFontTable() : nullptr;
}
CT_RTF_FontTable* CT_RTF_ParseParagraph::pco_GetNewFontTable() const
{
  return m_pco_NewHeader ? m_pco_NewHeader->pco_GetFontTable() : nullptr;
}
CT_RTF_StyleSheet* CT_RTF_ParseParagraph::pco_GetOldStyleSheet() const
{
  return m_pco_OldHeader ? m_pco_OldHeader->pco_GetStyleSheet() : nullptr;
}
CT_RTF_StyleSheet* CT_RTF_ParseParagraph::pco_GetNewStyleSheet() const
{
  return m_pco_NewHeader ? m_pco_NewHeader->pco_GetStyleSheet() : nullptr;
}

int CT_RTF_ParseParagraph::i_TranslateColor(int i_Number) const
{
  const CT_RTF_ColorTable* pcco_Old = pco_GetOldColorTable();
  const CT_RTF_ColorTable* pcco_New = pco_GetNewColorTable();
  if (!pcco_Old || !pcco_New)
    return i_Number;
  const unsigned n = pcco_Old->n_GetColor(i_Number);
  return n && n <= pcco_New->n_GetColors() ? pcco_New->pco_AtGetColor(n)->i_GetNumber() : i_Number;
}

int CT_RTF_ParseParagraph::i_TranslateFont(int i_Number) const
{
  const CT_RTF_FontTable* pcco_Old = pco_GetOldFontTable();
  const CT_RTF_FontTable* pcco_New = pco_GetNewFontTable();
  if (!pcco_Old || !pcco_New)
    return i_Number;
  const unsigned n = pcco_Old->n_GetFont(i_Number);
  if (!n || n > pcco_New->n_GetFonts())
    return i_Number;
  CT_RTF_Font* pco = pcco_New->pco_AtGetFont(n);
  pco->v_ChangeUse(1);
  return pco->i_GetNumber();
}

int CT_RTF_ParseParagraph::i_TranslateStyle(unsigned h_Kind, int i_Number) const
{
  const CT_RTF_StyleSheet* pcco_Old = pco_GetOldStyleSheet();
  const CT_RTF_StyleSheet* pcco_New = pco_GetNewStyleSheet();
  if (!pcco_Old || !pcco_New)
    return i_Number;
  const unsigned n = pcco_Old->n_GetStyle(h_Kind, i_Number);
  if (!n || n > pcco_New->n_GetStyles())
    return i_Number;
  CT_RTF_Style* pco = pcco_New->pco_AtGetStyle(n);
  pco->v_ChangeUse(1);
  return pco->i_GetNumber();
}

const CT_RTF_Formatting* CT_RTF_ParseParagraph::pcco_GetStyleFormatting(int i_Number) const
{
  const CT_RTF_StyleSheet* pcco_Sheet = pco_GetNewStyleSheet();
  if (!pcco_Sheet)
    pcco_Sheet = pco_GetOldStyleSheet();
  const CT_RTF_Style* pcco = pcco_Sheet ? pcco_Sheet->pco_GetStyle(so_Words().h_S, i_Number) : nullptr;
  return pcco ? pcco->pcco_GetOnFormatting() : nullptr;
}

// ---- tokens ----

bool CT_RTF_ParseParagraph::vb_Parse(const st_Token* pcso)
{
  if (!vb_ParseToken(pcso))
    return true;
  switch (pcso->eo_Kind)
  {
  case CT_RTF_Scanner::es_GroupOpening:
    return b_ParseGroupOpening(pcso, eo_ContentOf(pcso));
  case CT_RTF_Scanner::es_GroupClosing:
    return b_ParseGroupClosing(pcso, eo_ContentOf(pcso));
  default:
    return b_Dispatch(pcso);
  }
}

void CT_RTF_ParseParagraph::v_PushScope()
{
  m_o_ParagraphControls.v_PushItems();
  m_o_Formatting.v_PushItems();
}

void CT_RTF_ParseParagraph::v_PopScope()
{
  m_o_ParagraphControls.v_PopItems();
  if (const unsigned n = m_o_ParagraphControls.n_GetItems())
    m_o_ParagraphControls.v_AtGetItem(n, nullptr, &m_i_Style);
  m_o_Formatting.v_PopItems();
}

bool CT_RTF_ParseParagraph::b_ParseGroupOpening(const st_Token* pcso, CT_RTF_Control::et_Content eo_Content)
{
  const st_ParagraphWords& so = so_Words();
  if (b_IsScope(eo_Content))
  {
    v_PushScope();
    if (!pcso->h_Control)
      return true;  // only a formatting scope
    if (eo_WordContent(pcso) == CT_RTF_Control::es_ContentParagraphs)
      m_o_Formatting.n_TakeItem(so.h_Plain, 1, nullptr);
  }
  CT_RTF_Text* pco_Before = pco_GetText();
  if (!CT_RTF_ParseText::b_ParseGroupOpening(pcso))
    return false;
  if (eo_WordContent(pcso) == CT_RTF_Control::es_ContentParagraphs && pco_GetRoot() && pco_GetText() != pco_Before)
    b_ParseNested(pco_GetText());
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_RTF_ParseParagraph::b_ParseNested(CT_RTF_Text* pco_Content)
{
  // On the heap: parsers nest as deep as the groups (the scanner's bound).
  const auto po = std::make_unique<CT_RTF_ParseParagraph>();
  po->v_Set(pco_GetScanner(), -1, m_i_Style, m_pco_OldHeader, m_pco_NewHeader, m_pcco_Patterns);
  po->v_SetLanguageCodePage(b_GetLanguageCodePage());
  po->v_KeepScriptFonts(m_b_ScriptFonts);
  po->v_SetDefLanguage(i_GetDefLanguage());
  while (po->b_Parse(pco_Content))
  {
  }
  return !CT_ErrorManager::spco_ErrorManager->b_IsPending();
}

bool CT_RTF_ParseParagraph::b_ParseGroupClosing(const st_Token* pcso, CT_RTF_Control::et_Content eo_Content)
{
  const bool b_Scope = b_IsScope(eo_Content);
  if (b_Scope && !pcso->h_Control)
  {
    if (m_o_Formatting.n_GetStacked() == 0)
    {
      pco_GetScanner()->v_UngetToken();  // an enclosing reader's scope
      return false;
    }
    v_PopScope();
    int i_Value = 0;
    const CT_RTF_Controls* pcco = m_o_Formatting.pcco_GetControls();
    v_SetLanguage(pcco->n_GetItem(so_Words().h_Lang, &i_Value) ? i_Value : i_GetDefLanguage());
    if (pcco->n_GetItem(so_Words().h_F, &i_Value))
      v_SetFont(i_Value);
    else
      v_SetCodePage(i_GetDefCodePage());
    return true;
  }
  CT_RTF_Text* pco_Closed = pco_GetText();
  if (!CT_RTF_ParseText::b_ParseGroupClosing(pcso))
    return false;
  if (b_Scope)
    v_PopScope();
  if (!pco_GetRoot())
    return true;
  CT_RTF_Group* pco_Group = pco_Closed->pco_GetGroup();
  CT_RTF_Text* pco_Content = pco_Group->pcco_GetContent();
  // A group standing in plain text (a name, a document property) keeps no
  // formatting, as nothing there does: the writer could only put it in a
  // group of its own, which reads back there as a plain group. Its content
  // keeps its formatting whole.
  const bool b_Formatted = b_IsScope(pcso->eo_Content);
  switch (eo_Content)
  {
  case CT_RTF_Control::es_ContentClosed:
    v_FinishText(pco_Content, 1, m_i_Style, b_Formatted ? pco_Group->pco_GetFormatting() : nullptr, nullptr);
    break;
  case CT_RTF_Control::es_ContentContinued:
    if (b_Formatted && pco_Content->n_GetItems())
    {
      CT_RTF_Formatting* pco_Formatting = pco_Group->pco_GetFormatting();
      if (const CT_RTF_Formatting* pcco_Style = pcco_GetStyleFormatting(m_i_Style))
      {
        pco_Formatting->v_Set(pcco_Style, 0);
        if (!pco_Formatting->pcco_GetControls()->n_GetItem(so_Words().h_F, nullptr) && m_pco_NewHeader)
          pco_Formatting->n_TakeItem(so_Words().h_F, m_pco_NewHeader->i_GetDEFF(), nullptr);
      }
      pco_Content->v_BuildExternalFormatting(1, static_cast<int>(pco_Content->n_GetItems()), pco_Formatting);
      // Strings whose formatting differed only in what the group took are
      // one string, as they are written together and read back.
      pco_Content->v_MergeStringItems(1, static_cast<int>(pco_Content->n_GetItems()));
    }
    break;
  default:
    v_BuildFormatting(pcso);
    break;
  }
  sv_ReadKindContent(pco_Group);
  return !CT_ErrorManager::spco_ErrorManager->b_IsPending();
}

void CT_RTF_ParseParagraph::sv_ReadKindContent(CT_RTF_Group* pco_Group)
{
  // A group kind sorts its content when it closes, so that it is whole
  // wherever it stands (finishing reaches only the paragraph's own items).
  if (!pco_Group->vpv_IsA(CT_RTF_Group::spcco_GetType()) && !pco_Group->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
    pco_Group->vv_SetContent(pco_Group->pcco_GetContent());
}

void CT_RTF_ParseParagraph::v_BuildFormatting(const st_Token* pcso)
{
  v_BuildFormatting(pcso->eo_Content);
}

void CT_RTF_ParseParagraph::v_BuildFormatting(CT_RTF_Control::et_Content eo_Content)
{
  if (!b_IsScope(eo_Content))
    return;
  CT_RTF_Item* pco_Last = pco_GetItem();
  auto* pco = pco_Last
                ? static_cast<CT_RTF_FormattingItem*>(pco_Last->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()))
                : nullptr;
  if (!pco)
    return;
  // A new item has no formatting yet: a plain copy is the same as taking
  // the running formatting word by word, and much cheaper.
  CT_RTF_Formatting* pco_Formatting = pco->pco_GetFormatting();
  if (pco_Formatting->pcco_GetControls()->n_GetItems() == 0)
    pco_Formatting->v_Set(&m_o_Formatting, 0);
  else
    pco_Formatting->v_Take(&m_o_Formatting);
  pco->v_SetFont(i_GetFont());
  pco->v_SetCodePage(i_GetCodePage());
  pco->v_SetLanguage(i_GetLanguage());
}

bool CT_RTF_ParseParagraph::vb_BuildGroup(const st_Token* pcso)
{
  const st_ParagraphWords& so = so_Words();
  const unsigned h = pcso->h_Control;
  CT_RTF_Group* pco = nullptr;
  if (h == so.h_XE)
    pco = new CT_RTF_IndexEntry;
  else if (h == so.h_TC)
    pco = new CT_RTF_ContentsEntry;
  else if (h == so.h_Field)
    pco = new CT_RTF_Field;
  else if (h == so.h_Footnote)
    pco = new CT_RTF_Note;
  else if (h == so.h_Annotation)
    pco = new CT_RTF_Annotation;
  if (pco)
  {
    pco->v_SetIgnoreUnknown(pcso->b_Ignorable);
    pco_GetText()->v_InTakeItem(0, pco);
  }
  else if (!CT_RTF_ParseText::vb_BuildGroup(pcso))
    return false;
  v_BuildFormatting(pcso);
  return true;
}

// ---- words ----

bool CT_RTF_ParseParagraph::b_BuildScriptFont(const st_Token* pcso)
{
  const st_ParagraphWords& so = so_Words();
  const unsigned h = pcso->h_Control;
  if (h != so.h_AF)
  {
    m_h_Script = h;
    return true;
  }
  // The font the script selected last takes; after \rtlch, \ltrch, \plain
  // or none, \af itself (the complex script's).
  const unsigned h_Word = m_h_Script == so.h_Dbch   ? so.h_DbchAF
                          : m_h_Script == so.h_Hich ? so.h_HichAF
                          : m_h_Script == so.h_Loch ? so.h_LochAF
                                                    : so.h_AF;
  m_o_Formatting.n_TakeMeltItem(CT_RTF_Formatting::es_Take, h_Word, i_TranslateFont(pcso->i_Value), nullptr);
  return true;
}

bool CT_RTF_ParseParagraph::b_BuildCharacterControl(const st_Token* pcso)
{
  const st_ParagraphWords& so = so_Words();
  const unsigned h = pcso->h_Control;
  int i_Value = pcso->i_Value;
  if (h == so.h_CS)
    i_Value = i_TranslateStyle(so.h_CS, i_Value);
  else if (h == so.h_CF || h == so.h_ACF || h == so.h_CB)
    i_Value = i_TranslateColor(i_Value);
  else if (h == so.h_F)
  {
    i_Value = i_TranslateFont(i_Value);
    v_SetFont(i_Value);
  }
  else if (h == so.h_Lang)
    v_SetLanguage(i_Value);
  else if (h == so.h_RtlCh || h == so.h_LtrCh || h == so.h_Plain)
    m_h_Script = 0;

  // A toggle switched off where the paragraph style does not switch it on
  // only ends the toggle; where the style does, the off value is kept.
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h);
  CT_RTF_Formatting::et_Action eo_Action = CT_RTF_Formatting::es_Take;
  if (i_Value == 0 && pcco && pcco->eo_GetType() == CT_RTF_Control::es_TypeToggle)
  {
    const CT_RTF_Formatting* pcco_Style = pcco_GetStyleFormatting(m_i_Style);
    int i_StyleValue = 0;
    if (!pcco_Style || !pcco_Style->pcco_GetControls()->n_GetItem(h, &i_StyleValue) || i_StyleValue == 0)
      eo_Action = CT_RTF_Formatting::es_Melt;
  }
  // One character style is in force at a time, a later \cs replacing an
  // earlier one: items holding several would be hoisted by the last one
  // and written back as their union.
  if (h == so.h_CS && i_Value > 0)
  {
    const CT_RTF_Controls* pcco_Pairs = m_o_Formatting.pcco_GetControls();
    for (unsigned n = pcco_Pairs->n_GetItems(); n > 0; --n)
    {
      unsigned h_Pair = 0;
      pcco_Pairs->v_AtGetItem(n, &h_Pair, nullptr);
      if (h_Pair == so.h_CS)
        m_o_Formatting.v_AtGiveItem(n, nullptr, nullptr);
    }
  }
  m_o_Formatting.n_TakeMeltItem(eo_Action, h, i_Value, nullptr);
  // \plain hands character formatting back to the paragraph style (or the
  // document's defaults where no style says otherwise): the font and size
  // stay out of the running formatting, so that the style's own reach the
  // text and nothing explicit is written where the source had none. The
  // text after it is read in the default font's code page (the document's
  // when the font table lacks the default font).
  if (h == so.h_Plain && m_pco_NewHeader)
    v_SetFont(m_pco_NewHeader->i_GetDEFF());
  return true;
}

bool CT_RTF_ParseParagraph::vb_BuildControl(const st_Token* pcso)
{
  const st_ParagraphWords& so = so_Words();
  const unsigned h = pcso->h_Control;
  if (m_b_ScriptFonts && (h == so.h_AF || h == so.h_Loch || h == so.h_Hich || h == so.h_Dbch))
    return b_BuildScriptFont(pcso);
  if (sb_IsDropped(h))
    return true;
  // A destination word names a group only where it opens one; met inside
  // a run it is no formatting (kept as one, it would be written in a
  // formatting group and read back as that destination's group).
  const CT_RTF_Control* pcco_Word = CT_RTF_Control::spcco_GetControl(h);
  if (pcco_Word && pcco_Word->eo_GetScope() == CT_RTF_Control::es_ScopeCharacter &&
      pcco_Word->eo_GetType() != CT_RTF_Control::es_TypeDestination)
    return b_BuildCharacterControl(pcso);

  st_Token so_Token = *pcso;
  if (h == so.h_S)
  {
    so_Token.i_Value = i_TranslateStyle(so.h_S, pcso->i_Value);
    m_o_ParagraphControls.v_AtGiveItem(m_o_ParagraphControls.n_GetItems(), nullptr, nullptr);
    m_o_ParagraphControls.v_AtTakeItem(0, so.h_S, so_Token.i_Value);
    m_i_Style = so_Token.i_Value;
  }
  else if (h == so.h_DS)
    so_Token.i_Value = i_TranslateStyle(so.h_DS, pcso->i_Value);
  else if (h == so.h_Pard)
  {
    if (pcso->i_Level != i_GetLevel())
    {
      v_SetPARDFormatting();
      return true;
    }
    const CT_RTF_Text* pcco_Root = pco_GetRoot();
    if (pcco_Root && pcco_Root->n_GetItems() >= m_n_Start)
    {
      const CT_RTF_Item* pcco_Last = pco_GetItem();
      const auto* pcco_Special =
        pcco_Last ? static_cast<const CT_RTF_SpecialItem*>(pcco_Last->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType()))
                  : nullptr;
      const auto* pcco_Group =
        pcco_Last ? static_cast<const CT_RTF_Group*>(pcco_Last->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())) : nullptr;
      const bool b_Break =
        pcco_Special && (pcco_Special->h_GetControl() == so.h_Par || pcco_Special->h_GetControl() == so.h_Cell ||
                         pcco_Special->h_GetControl() == so.h_Sect);
      const bool b_Control = pcco_Last && pcco_Last->vpv_IsA(CT_RTF_ControlItem::spcco_GetType());
      const bool b_ParagraphGroup = pcco_Group && pcco_Group->h_GetControl() &&
                                    eo_ScopeOf(pcco_Group->h_GetControl()) == CT_RTF_Control::es_ScopeParagraph;
      if (!b_Break && !b_Control && !b_ParagraphGroup)
      {
        pco_GetScanner()->v_UngetToken();  // the \pard opens the next paragraph
        return false;
      }
    }
    m_o_ParagraphControls.v_AtGiveItem(m_o_ParagraphControls.n_GetItems(), nullptr, nullptr);
    m_o_ParagraphControls.v_AtTakeItem(0, so.h_S, 0);
    m_i_Style = 0;
    m_i_ListLevel = 0;
  }
  else if (h == so.h_PNF)
    so_Token.i_Value = i_TranslateFont(pcso->i_Value);
  else if (h == so.h_PNLvl)
    m_i_ListLevel = pcso->i_Value;
  else if (h == so.h_LS)
    m_i_ListLevel = 1;
  else if (h == so.h_ILvl)
    m_i_ListLevel = pcso->i_Value + 1;
  return CT_RTF_ParseText::vb_BuildControl(&so_Token);
}

void CT_RTF_ParseParagraph::v_SetPARDFormatting()
{
  if (!pco_GetOldStyleSheet())
    return;
  for (const int i_Style : {0, m_i_Style})
  {
    const CT_RTF_Formatting* pcco = pcco_GetStyleFormatting(i_Style);
    if (!pcco)
      continue;
    const CT_RTF_Controls* pcco_Pairs = pcco->pcco_GetControls();
    for (unsigned n = pcco_Pairs->n_GetItems(); n > 0; --n)
    {
      unsigned h = 0;
      int i = 0;
      pcco_Pairs->v_AtGetItem(n, &h, &i);
      if (!m_o_Formatting.pcco_GetControls()->n_GetItem(h, nullptr))
        m_o_Formatting.n_MeltItem(h, i, nullptr);
    }
  }
}

bool CT_RTF_ParseParagraph::vb_BuildSpecial(const st_Token* pcso)
{
  if (!CT_RTF_ParseText::vb_BuildSpecial(pcso))
    return false;
  v_BuildFormatting(pcso);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // A paragraph break ends the parse after it.
  return !(pcso->eo_Kind == CT_RTF_Scanner::es_Word && b_IsParagraphTerminator(pcso->h_Control));
}

bool CT_RTF_ParseParagraph::vb_BuildString(const st_Token* pcso)
{
  // The string reads on past its first token, which the scanner reuses.
  const CT_RTF_Control::et_Content eo_Content = pcso->eo_Content;
  if (!CT_RTF_ParseText::vb_BuildString(pcso))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  v_BuildFormatting(eo_Content);
  return true;
}

bool CT_RTF_ParseParagraph::b_IsParagraphTerminator(unsigned h) const
{
  return sb_IsParagraphTerminator(h, pco_GetText());
}

bool CT_RTF_ParseParagraph::sb_IsParagraphTerminator(unsigned h, const CT_RTF_Text* pcco_Text)
{
  const st_ParagraphWords& so = so_Words();
  if (h != so.h_Par && h != so.h_Cell && h != so.h_Sect)
    return false;
  // A group without a word is an item only where the content around it is
  // not paragraph text (a formatting scope there makes none): the word of
  // the nearest group around it with one decides.
  const CT_RTF_Group* pcco_Owner = pcco_Text ? pcco_Text->pco_GetGroup() : nullptr;
  while (pcco_Owner && !pcco_Owner->h_GetControl())
    pcco_Owner = pcco_Owner->pco_GetText() ? pcco_Owner->pco_GetText()->pco_GetGroup() : nullptr;
  if (!pcco_Owner)
    return true;
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(pcco_Owner->h_GetControl());
  return pcco && pcco->eo_GetContent() == CT_RTF_Control::es_ContentParagraphs;
}

bool CT_RTF_ParseParagraph::sb_EndsParagraph(const CT_RTF_Item* pcco_Item)
{
  const auto* pcco = static_cast<const CT_RTF_SpecialItem*>(pcco_Item->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType()));
  return pcco && sb_IsParagraphTerminator(pcco->h_GetControl(), pcco_Item->pco_GetText());
}

// ---- the paragraph item ----

CT_RTF_Paragraph* CT_RTF_ParseParagraph::pco_BuildParagraph(CT_RTF_Text* pco_Text, unsigned n_Start)
{
  const st_ParagraphWords& so = so_Words();
  const auto eo_ItemScope = [](const CT_RTF_Item* pcco, bool* pb_Control, bool* pb_Group) {
    *pb_Control = *pb_Group = false;
    if (const auto* pcco_Control =
          static_cast<const CT_RTF_ControlItem*>(pcco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType())))
    {
      *pb_Control = true;
      return pcco_Control->eo_GetScope();
    }
    if (const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco->vpv_IsA(CT_RTF_Group::spcco_GetType()));
        pcco_Group && pcco_Group->h_GetControl())
    {
      *pb_Group = true;
      return eo_ScopeOf(pcco_Group->h_GetControl());
    }
    return CT_RTF_Control::es_ScopeNone;
  };
  // Section and document words and destinations before the paragraph stay
  // in front of it.
  unsigned n = n_Start;
  for (; n <= pco_Text->n_GetItems(); ++n)
  {
    bool b_Control = false, b_Group = false;
    const CT_RTF_Control::et_Scope eo = eo_ItemScope(pco_Text->pco_AtGetItem(n), &b_Control, &b_Group);
    if ((!b_Control && !b_Group) || eo == CT_RTF_Control::es_ScopeParagraph || eo == CT_RTF_Control::es_ScopeCharacter)
      break;
  }
  if (n > pco_Text->n_GetItems())
    return nullptr;
  auto* pco_Paragraph = new CT_RTF_Paragraph;
  pco_Paragraph->v_SetListLevel(static_cast<unsigned>(m_i_ListLevel > 0 ? m_i_ListLevel : 0));
  pco_Text->v_InTakeItem(static_cast<int>(n), pco_Paragraph);
  unsigned n_End = n + 1;
  for (; n_End <= pco_Text->n_GetItems(); ++n_End)
  {
    const CT_RTF_Item* pcco = pco_Text->pco_AtGetItem(n_End);
    bool b_Control = false, b_Group = false;
    const CT_RTF_Control::et_Scope eo = eo_ItemScope(pcco, &b_Control, &b_Group);
    if (b_Control && eo != CT_RTF_Control::es_ScopeCharacter)
      continue;
    if (b_Group)
    {
      const unsigned h = static_cast<const CT_RTF_Group*>(pcco)->h_GetControl();
      if (h == so.h_BkmkStart || h == so.h_BkmkEnd || eo != CT_RTF_Control::es_ScopeCharacter)
        continue;
    }
    break;
  }
  CT_RTF_Text* pco_Content = pco_Paragraph->pcco_GetContent();
  if (n_End > n + 1)
    pco_Content->v_InMoveItems(0, static_cast<int>(n + 1), static_cast<int>(n_End - 1), pco_Text);
  pco_Paragraph->vv_SetContent(pco_Content);
  if (!pco_Paragraph->b_GetValue() && m_i_Style >= 0)
    pco_Paragraph->vv_SetValue(m_i_Style);
  for (unsigned k = 1; k <= pco_Content->n_GetItems(); ++k)
    if (auto* pco = static_cast<CT_RTF_FormattingItem*>(
          pco_Content->pco_AtGetItem(k)->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType())))
      pco->pco_GetFormatting()->v_Set();
  return pco_Paragraph;
}

// ---- document and section preambles ----

bool CT_RTF_ParseDocument::vb_Parse(const st_Token* pcso)
{
  // Words dropped without an item (editing-session ids) never end it.
  if (pcso->h_Destination == so_Words().h_Rtf && !sb_IsDropped(pcso->h_Control))
  {
    const CT_RTF_Control::et_Scope eo = eo_ScopeOf(pcso->h_Control);
    if (!pcso->h_Control || eo == CT_RTF_Control::es_ScopeSection || eo == CT_RTF_Control::es_ScopeParagraph ||
        eo == CT_RTF_Control::es_ScopeCharacter)
    {
      pco_GetScanner()->v_UngetToken();
      return false;
    }
  }
  return CT_RTF_ParseParagraph::vb_Parse(pcso);
}

bool CT_RTF_ParseSection::vb_Parse(const st_Token* pcso)
{
  // Words dropped without an item (editing-session ids) never end it.
  if (pcso->h_Destination == so_Words().h_Rtf && !sb_IsDropped(pcso->h_Control))
  {
    const CT_RTF_Control::et_Scope eo = eo_ScopeOf(pcso->h_Control);
    if (!pcso->h_Control && pcso->eo_Kind == CT_RTF_Scanner::es_GroupClosing)
      return CT_RTF_Parse::vb_Parse(pcso);
    if (!pcso->h_Control || eo == CT_RTF_Control::es_ScopeParagraph || eo == CT_RTF_Control::es_ScopeCharacter)
    {
      pco_GetScanner()->v_UngetToken();
      return false;
    }
  }
  return CT_RTF_ParseParagraph::vb_Parse(pcso);
}
