#include "Foundation/Text/RTF/Read/ParseText.h"

#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
using st_Token = CT_RTF_Scanner::st_Token;

unsigned h(const char* qccz_Word)
{
  return CT_RTF_Control::sh_GetControl(qccz_Word);
}

// The words of the text parser, looked up once.
struct st_Words
{
  unsigned h_U = h("u");
  unsigned h_UC = h("uc");
  unsigned h_F = h("f");
  unsigned h_Lang = h("lang");
  unsigned h_LevelText = h("leveltext");
  unsigned h_AF = h("af");
  unsigned h_Loch = h("loch");
  unsigned h_Hich = h("hich");
  unsigned h_Dbch = h("dbch");
  // The paragraph parser's words for the fonts of the scripts.
  unsigned ah_ScriptFonts[3] = {h("dbch\\af"), h("hich\\af"), h("loch\\af")};
  // Words dropped without an item: font choices for other scripts, and the
  // ids writers use to track editing sessions.
  unsigned ah_Dropped[11] = {h_AF,         h_Loch,        h_Hich,        h_Dbch,       h("insrsid"), h("charrsid"),
                             h("delrsid"), h("pararsid"), h("sectrsid"), h("tblrsid"), h("styrsid")};
};
const st_Words& so_Words()
{
  static const st_Words so;
  return so;
}

// A string item holds at most this many characters after a merge.
constexpr size_t cn_MaxMerged = 0x7FFF;

// A control symbol that stands for its character: the escaped "\\", "{"
// and "}", and a backslash before a byte above 0x7F, which names no symbol
// and is read as that byte, as the writer writes such a character ("\'hh").
bool b_IsTextSymbol(const st_Token* pcso)
{
  return pcso->eo_Kind == CT_RTF_Scanner::es_Symbol &&
         (pcso->i_Value == '\\' || pcso->i_Value == '{' || pcso->i_Value == '}' || pcso->i_Value >= 0x80);
}

// Equal formatting, the fonts of the scripts aside: runs that differ only
// in those are one string (the first run's fonts stay), as they were
// before the parser kept them, so a sentence reads the same.
bool sb_SameFormatting(const CT_RTF_Formatting* pcco_One, const CT_RTF_Formatting* pcco_Other)
{
  if (pcco_One->n_Compare(pcco_Other, 0) == 0)
    return true;
  CT_RTF_Formatting o_One(pcco_One, 0), o_Other(pcco_Other, 0);
  for (unsigned h_Word : so_Words().ah_ScriptFonts)
  {
    o_One.n_GiveItem(h_Word, static_cast<int*>(nullptr));
    o_Other.n_GiveItem(h_Word, static_cast<int*>(nullptr));
  }
  return o_One.n_Compare(&o_Other, 0) == 0;
}

CT_RTF_StringItem* pco_AsString(CT_RTF_Item* pco)
{
  return pco ? static_cast<CT_RTF_StringItem*>(pco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())) : nullptr;
}

// The UTF-16 unit a \uN word stands for. Writers store N as a signed 16-bit
// number (\u-3913 is U+F0B7), so -32768..-1 are 32768..65535. Anything
// else outside 1..65535, and the two non-characters U+FFFE and U+FFFF, are
// U+FFFD: a NUL would end the text there for every later reader.
char16_t u_UnicodeWordUnit(int32_t i_Value)
{
  const int32_t i = i_Value < 0 && i_Value >= -32768 ? i_Value + 65536 : i_Value;
  return i < 1 || i > 0xFFFD ? u'\uFFFD' : static_cast<char16_t>(i);
}
}  // namespace

void CT_RTF_ParseText::v_Set(CT_RTF_Scanner* pco_Scanner, int i_Level, const CT_RTF_Header* pcco_Header)
{
  CT_RTF_Parse::v_Set(pco_Scanner, i_Level);
  m_pcco_Header = pcco_Header;
  m_pcco_FontTable = pcco_Header ? pcco_Header->pco_GetFontTable() : nullptr;
  m_pco_Root = m_pco_Text = nullptr;
  m_b_Skip = false;
  v_SetFont(pcco_Header ? pcco_Header->i_GetDEFF() : 0);
  v_SetDefLanguage(pcco_Header ? pcco_Header->i_GetDEFLANG() : 1024);
  m_i_DefCodePage = m_i_CodePage;
}

bool CT_RTF_ParseText::b_Parse(CT_RTF_Text* pco_Text)
{
  m_pco_Root = m_pco_Text = pco_Text;
  const bool b = CT_RTF_Parse::b_Parse();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return b;
}

int CT_RTF_ParseText::i_DocumentCodePage() const
{
  return m_pcco_Header && m_pcco_Header->i_GetANSICPG() > 1 ? m_pcco_Header->i_GetANSICPG() : 0;
}

void CT_RTF_ParseText::v_SetFont(int i_Number)
{
  const CT_RTF_Font* pcco = m_pcco_FontTable ? m_pcco_FontTable->pco_GetFont(i_Number) : nullptr;
  m_i_Font = pcco ? i_Number : 0;
  m_i_CodePage = pcco && pcco->i_GetCodePage() ? pcco->i_GetCodePage() : i_DocumentCodePage();
}

CT_RTF_Item* CT_RTF_ParseText::pco_GetItem() const
{
  return m_pco_Text && m_pco_Text->n_GetItems() ? m_pco_Text->pco_AtGetItem(m_pco_Text->n_GetItems()) : nullptr;
}

// ---- dispatch ----

bool CT_RTF_ParseText::vb_Parse(const st_Token* pcso)
{
  return !vb_ParseToken(pcso) || b_Dispatch(pcso);
}

bool CT_RTF_ParseText::sb_IsDropped(unsigned h_Control)
{
  const st_Words& so = so_Words();
  return std::find(std::begin(so.ah_Dropped), std::end(so.ah_Dropped), h_Control) != std::end(so.ah_Dropped);
}

bool CT_RTF_ParseText::b_Dispatch(const st_Token* pcso)
{
  switch (pcso->eo_Kind)
  {
  case CT_RTF_Scanner::es_GroupOpening:
    return b_ParseGroupOpening(pcso);
  case CT_RTF_Scanner::es_GroupClosing:
    return b_ParseGroupClosing(pcso);
  case CT_RTF_Scanner::es_CharacterCode:
    // A NUL adds nothing, at the start of a run as inside one.
    if (!m_pco_Root || pcso->i_Value == 0)
      return true;
    // Other codes below 32 are control characters: a special item each.
    return pcso->i_Value >= 32 ? b_ParseText(pcso) : vb_BuildSpecial(pcso);
  case CT_RTF_Scanner::es_Symbol:
    if (!m_pco_Root)
      return true;
    return b_IsTextSymbol(pcso) ? b_ParseText(pcso) : vb_BuildSpecial(pcso);
  case CT_RTF_Scanner::es_Word:
    return m_pco_Root ? b_ParseControlWord(pcso) : true;
  case CT_RTF_Scanner::es_Data:
    return m_pco_Root ? b_ParseText(pcso) : true;
  case CT_RTF_Scanner::es_Invalid:
    break;
  }
  return CT_RTF_Parse::vb_Parse(pcso);
}

bool CT_RTF_ParseText::vb_ParseToken(const st_Token* pcso)
{
  // Braces open and close groups there as anywhere: kept as items they
  // would be written back as bytes or bare words and lose the group.
  if (pcso->h_Destination == so_Words().h_LevelText && pcso->eo_Kind != CT_RTF_Scanner::es_GroupOpening &&
      pcso->eo_Kind != CT_RTF_Scanner::es_GroupClosing)
  {
    if (m_pco_Root)
      v_BuildVerbatim(pcso);
    return false;
  }
  if (pcso->eo_Kind == CT_RTF_Scanner::es_Word && pcso->h_Control == so_Words().h_UC)
  {
    pco_GetScanner()->v_SetUnicodeSkip(static_cast<unsigned>(std::max(pcso->i_Value, 0)));
    return false;
  }
  return true;
}

void CT_RTF_ParseText::v_BuildVerbatim(const st_Token* pcso)
{
  switch (pcso->eo_Kind)
  {
  case CT_RTF_Scanner::es_Invalid:
    return;
  case CT_RTF_Scanner::es_Word:
  {
    auto* pco = static_cast<CT_RTF_ControlItem*>(
      pco_GetItem() ? pco_GetItem()->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()) : nullptr);
    if (!pco)
    {
      pco = new CT_RTF_ControlItem;
      m_pco_Text->v_InTakeItem(0, pco);
    }
    pco->pco_GetControls()->v_AtTakeItem(0, pcso->h_Control, pcso->i_Value);
    return;
  }
  case CT_RTF_Scanner::es_Data:
    for (uint32_t n = 0; n < pcso->n_Length; ++n)
    {
      auto* pco = new CT_RTF_SpecialItem;
      pco->v_SetCharacterCode(pcso->pb_Data[n]);
      pco->v_SetCharacter(1);
      m_pco_Text->v_InTakeItem(0, pco);
    }
    return;
  default:
  {
    // A character code or a control symbol: the character itself.
    auto* pco = new CT_RTF_SpecialItem;
    pco->v_SetCharacterCode(pcso->i_Value);
    pco->v_SetCharacter(1);
    m_pco_Text->v_InTakeItem(0, pco);
    return;
  }
  }
}

// ---- groups ----

bool CT_RTF_ParseText::b_ParseGroupOpening(const st_Token* pcso)
{
  if (!m_pco_Root)
    return true;
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(pcso->h_Control);
  if (pcco && pcco->eo_GetType() == CT_RTF_Control::es_TypeDestination &&
      pcco->eo_GetContent() == CT_RTF_Control::es_ContentInline)
  {
    // {\emspace}: one special item; nothing inside is read.
    const st_Token* pcso_Closing = pcso_SkipIntoClosing();
    if (!pcso_Closing)
      return !CT_ErrorManager::spco_ErrorManager->b_IsPending();
    st_Token so_Word = *pcso_Closing;
    so_Word.eo_Kind = CT_RTF_Scanner::es_Word;
    so_Word.n_Start = pcso->n_Start;
    return vb_BuildSpecial(&so_Word);
  }
  const unsigned n_Items = m_pco_Text->n_GetItems();
  if (!vb_BuildGroup(pcso))
    return false;
  if (m_pco_Text->n_GetItems() == n_Items)
  {
    if (pcso_SkipIntoClosing())
    {
      pco_GetScanner()->v_UngetToken();
      m_b_Skip = true;
    }
    return !CT_ErrorManager::spco_ErrorManager->b_IsPending();
  }
  m_pco_Text = static_cast<CT_RTF_Group*>(pco_GetItem())->pcco_GetContent();
  return true;
}

bool CT_RTF_ParseText::vb_BuildGroup(const st_Token* pcso)
{
  auto* pco = new CT_RTF_Group;
  m_pco_Text->v_InTakeItem(0, pco);
  pco->v_SetIgnoreUnknown(pcso->b_Ignorable);
  pco->vv_SetControl(pcso->h_Control);
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(pcso->h_Control);
  if (pcco && pcco->eo_GetScope() == CT_RTF_Control::es_ScopeCharacter)
  {
    std::string o_ID = pcco->qccz_GetText();
    for (char& c : o_ID)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    pco->vv_SetID(o_ID.data(), static_cast<unsigned>(o_ID.size()));
  }
  if (pcso->b_HasValue)
    pco->vv_SetValue(pcso->i_Value);
  return true;
}

bool CT_RTF_ParseText::b_ParseGroupClosing(const st_Token* pcso)
{
  if (!CT_RTF_Parse::vb_Parse(pcso))
    return false;
  if (!m_pco_Root)
    return true;
  if (m_b_Skip)
  {
    m_b_Skip = false;
    return true;
  }
  if (m_pco_Text != m_pco_Root && m_pco_Text->pco_GetGroup())
  {
    m_pco_Text = m_pco_Text->pco_GetGroup()->pco_GetText();
    return true;
  }
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
    CT_ErrorManager::spco_ErrorManager->v_SetError(60001, u"%S", "excess RTF group closing");
  QLX_ADD_LOCATION();
  return false;
}

// ---- words and specials ----

bool CT_RTF_ParseText::b_ParseControlWord(const st_Token* pcso)
{
  if (pcso->h_Control == so_Words().h_U)
    return b_ParseText(pcso);
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(pcso->h_Control);
  if (pcco && (pcco->eo_GetType() == CT_RTF_Control::es_TypeSymbol ||
               (pcco->eo_GetType() == CT_RTF_Control::es_TypeDestination &&
                pcco->eo_GetContent() == CT_RTF_Control::es_ContentInline)))
    return vb_BuildSpecial(pcso);
  return vb_BuildControl(pcso);
}

bool CT_RTF_ParseText::vb_BuildControl(const st_Token* pcso)
{
  const st_Words& so = so_Words();
  const unsigned h_Control = pcso->h_Control;
  if (sb_IsDropped(h_Control))
    return true;
  if (h_Control == so.h_F)
    v_SetFont(pcso->i_Value);
  else if (h_Control == so.h_Lang)
    m_i_Language = pcso->i_Value;
  return b_BuildControlItem(pcso);
}

bool CT_RTF_ParseText::b_BuildControlItem(const st_Token* pcso)
{
  const unsigned h_Control = pcso->h_Control;
  const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h_Control);
  const CT_RTF_Control::et_Scope eo_Scope = pcco ? pcco->eo_GetScope() : CT_RTF_Control::es_ScopeNone;
  auto* pco = static_cast<CT_RTF_ControlItem*>(
    pco_GetItem() ? pco_GetItem()->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()) : nullptr);
  if (!pco || pco->eo_GetScope() != eo_Scope)
  {
    pco = new CT_RTF_ControlItem;
    pco->v_SetScope(eo_Scope);
    m_pco_Text->v_InTakeItem(0, pco);
  }
  pco->pco_GetControls()->v_AtTakeItem(0, h_Control, pcso->i_Value);
  return true;
}

bool CT_RTF_ParseText::vb_BuildSpecial(const st_Token* pcso)
{
  auto* pco = new CT_RTF_SpecialItem;
  if (pcso->eo_Kind == CT_RTF_Scanner::es_Word)
  {
    pco->v_SetControl(pcso->h_Control);
    pco->v_SetValue(pcso->i_Value);
  }
  else if (pcso->eo_Kind == CT_RTF_Scanner::es_CharacterCode && pcso->i_Value == '\t')
    // \'09 is the same tab item as \tab, which is how it is written back.
    pco->v_SetControl(CT_RTF_SpecialItem::sh_GetControl(CT_RTF_SpecialItem::es_Tab));
  else
    pco->v_SetCharacterCode(pcso->i_Value);
  m_pco_Text->v_InTakeItem(0, pco);
  return true;
}

// ---- strings ----

bool CT_RTF_ParseText::b_ParseText(const st_Token* pcso)
{
  const CT_RTF_Control::et_Content eo_Content = pcso->eo_Content;
  if (!vb_BuildString(pcso))
    return false;
  v_MergeString(eo_Content);
  return !CT_ErrorManager::spco_ErrorManager->b_IsPending();
}

bool CT_RTF_ParseText::vb_BuildString(const st_Token* pcso_First)
{
  auto* pco_Item = new CT_RTF_StringItem;
  pco_Item->v_SetFont(m_i_Font);
  pco_Item->v_SetCodePage(m_i_CodePage);
  pco_Item->v_SetLanguage(m_i_Language);
  m_pco_Text->v_InTakeItem(0, pco_Item);
  if (m_b_LanguageCodePage && m_i_CodePage == 1252)
    m_i_CodePage = static_cast<int>(CT_LocaleInfo::sn_GetDefaultANSICodePage(static_cast<unsigned>(m_i_Language)));

  m_o_Bytes.clear();
  m_o_Wide.clear();
  m_i_StringPage = CT_CodePage::sb_IsSupported(static_cast<uint32_t>(m_i_CodePage)) ? m_i_CodePage : 0;
  unsigned n_Fallback = 0;
  CT_RTF_Scanner* pco_Scanner = pco_GetScanner();
  const size_t n_Bound = m_pco_Text == m_pco_Root && m_n_StringBound != 0 ? m_n_StringBound : SIZE_MAX;
  b_TakeText(pcso_First, &n_Fallback);
  while (const st_Token* pcso = pco_Scanner->pcso_GetNextToken())
  {
    if (!b_TakeText(pcso, &n_Fallback))
    {
      pco_Scanner->v_UngetToken();
      break;
    }
    if (m_o_Wide.size() > n_Bound)
      break;
  }
  v_FlushBytes();
  if (m_o_Wide.size() > n_Bound)
  {
    m_b_PassedStringBound = true;
    std::u16string().swap(m_o_Wide);
    std::string().swap(m_o_Bytes);
    return false;
  }
  if (m_o_Wide.empty())
    m_o_Wide.push_back(u'\x7F');
  *pco_Item->pco_GetString() = m_o_Wide;
  // A long string's working copies go now rather than stay beside the text
  // for the parser's life.
  if (m_o_Wide.capacity() > sn_KeptBuffer)
    std::u16string().swap(m_o_Wide);
  if (m_o_Bytes.capacity() > sn_KeptBuffer)
    std::string().swap(m_o_Bytes);
  return !CT_ErrorManager::spco_ErrorManager->b_IsPending();
}

bool CT_RTF_ParseText::b_TakeText(const st_Token* pcso, unsigned* pn_Fallback)
{
  const st_Words& so = so_Words();
  switch (pcso->eo_Kind)
  {
  case CT_RTF_Scanner::es_Data:
  {
    const uint32_t n_Skip = std::min<uint32_t>(*pn_Fallback, pcso->n_Length);
    *pn_Fallback -= n_Skip;
    if (n_Skip < pcso->n_Length)
      vv_AppendString(reinterpret_cast<const char*>(pcso->pb_Data) + n_Skip, pcso->n_Length - n_Skip);
    return true;
  }
  case CT_RTF_Scanner::es_CharacterCode:
    if (*pn_Fallback)
    {
      --*pn_Fallback;
      return true;
    }
    // A NUL inside a string is dropped; any other control character ends
    // the string: it is a special item of its own wherever it stands, as at
    // the start of a run.
    if (pcso->i_Value != 0 && pcso->i_Value < 32)
      return false;
    if (pcso->i_Value != 0)
    {
      const char c = static_cast<char>(pcso->i_Value);
      vv_AppendString(&c, 1);
    }
    return true;
  case CT_RTF_Scanner::es_Symbol:
    if (*pn_Fallback)
    {
      --*pn_Fallback;
      return true;
    }
    if (!b_IsTextSymbol(pcso))
      return false;
    {
      const char c = static_cast<char>(pcso->i_Value);
      vv_AppendString(&c, 1);
    }
    return true;
  case CT_RTF_Scanner::es_Word:
    if (pcso->h_Control == so.h_U)
    {
      v_FlushBytes();
      m_o_Wide.push_back(u_UnicodeWordUnit(pcso->i_Value));
      *pn_Fallback = pco_GetScanner()->n_GetUnicodeSkip();
      return true;
    }
    if (pcso->h_Control == so.h_UC)
    {
      pco_GetScanner()->v_SetUnicodeSkip(static_cast<unsigned>(std::max(pcso->i_Value, 0)));
      return true;
    }
    if (*pn_Fallback)
    {
      --*pn_Fallback;
      return true;
    }
    return false;
  case CT_RTF_Scanner::es_Invalid:
  case CT_RTF_Scanner::es_GroupOpening:
  case CT_RTF_Scanner::es_GroupClosing:
    break;
  }
  return false;
}

void CT_RTF_ParseText::vv_AppendString(const char* qcc_Bytes, unsigned n_Length)
{
  m_o_Bytes.append(qcc_Bytes, n_Length);
  // In a page of one byte per character a long run is decoded as it comes,
  // so that its bytes are not held whole beside its characters.
  if (m_o_Bytes.size() >= sn_KeptBuffer && CT_CodePage::sb_IsSingleByte(static_cast<uint32_t>(m_i_StringPage)))
    v_FlushBytes();
}

void CT_RTF_ParseText::v_FlushBytes()
{
  if (m_o_Bytes.empty())
    return;
  CT_CodePage::sb_ToUnicode(static_cast<uint32_t>(m_i_StringPage), m_o_Bytes.data(), m_o_Bytes.size(), m_o_Wide);
  m_o_Bytes.clear();
}

void CT_RTF_ParseText::v_MergeString(CT_RTF_Control::et_Content eo_Content)
{
  const bool b_Always = eo_Content == CT_RTF_Control::es_ContentData || eo_Content == CT_RTF_Control::es_ContentText;
  const bool b_SameFormat =
    eo_Content == CT_RTF_Control::es_ContentClosed || eo_Content == CT_RTF_Control::es_ContentParagraphs;
  const unsigned n_Items = m_pco_Text->n_GetItems();
  if ((!b_Always && !b_SameFormat) || n_Items < 2)
    return;
  CT_RTF_StringItem* pco_Last = pco_AsString(m_pco_Text->pco_AtGetItem(n_Items));
  CT_RTF_StringItem* pco_Before = pco_AsString(m_pco_Text->pco_AtGetItem(n_Items - 1));
  if (!pco_Last || !pco_Before)
    return;
  if (b_SameFormat && !sb_SameFormatting(pco_Last->pco_GetFormatting(), pco_Before->pco_GetFormatting()))
    return;
  if (pco_Last->pco_GetString()->vn_GetLength() + pco_Before->pco_GetString()->vn_GetLength() > cn_MaxMerged)
    return;
  pco_Before->pco_GetString()->v_Append(pco_Last->pco_GetString()->o_GetText());
  delete pco_Last;
}
