// The command server's term, placeable and concordance commands, Clear, and
// the hand-off of term recognition to the main window (LumivarServer.h).
#include "GUI/Shell/LumivarServer.h"

#include "GUI/Shell/ConcordanceSearch.h"
#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LinkHost.h"
#include "GUI/Shell/ServerDisplay.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Basis/Services/LoadString.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TextTokenStream.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <memory>
#include <string>

namespace
{
constexpr unsigned sn_NoConcordance = 6001;
constexpr unsigned sn_NoTM = 6007;
constexpr unsigned sn_TextSearching = 4014;
constexpr uint32_t sn_FormatText = 1;          // CF_TEXT
constexpr uint32_t sn_FormatUnicodeText = 13;  // CF_UNICODETEXT
// Primary languages whose targets a WordPerfect macro cannot take as text.
constexpr unsigned sn_Russian = 0x19;
constexpr unsigned sn_Greek = 0x08;

CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

// The last argument, 0, asks for the language's default sort order.
unsigned n_LocaleOf(unsigned n_Primary, unsigned n_Sub)
{
  return CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0);
}

// Returns nothing; i_GetTerm looks for a pending error after the call. For the two text formats
// n_Size is in bytes and has to include the terminating zero.
void v_Put(const void* pv_Data, size_t n_Size, uint32_t n_Format)
{
  const CT_Buffer o(pv_Data, static_cast<unsigned>(n_Size));
  CT_Clipboard::sv_Set(&o, n_Format);
}
}  // namespace

// ---- term recognition

bool CT_LumivarServer::b_TargetLanguage(unsigned* pn_Primary, unsigned* pn_Sub) const
{
  // False when there is no TM set, main TM or current target. The outputs are then left alone, so
  // callers set them to 0 beforehand.
  const CT_TranslationMemory* pcco_TM = m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr;
  const st_TMLanguage* pcso = pcco_TM ? pcco_TM->pcso_GetCurrentTarget() : nullptr;
  if (!pcso)
    return false;
  *pn_Primary = pcso->n_Primary;
  *pn_Sub = pcso->n_Sub;
  return true;
}

// Every message passes the i_TermRecognition setting here, so with recognition turned off neither
// a start nor a cancel reaches the host.
void CT_LumivarServer::v_PostTermMessage(uintptr_t n_WParam) const
{
  if (m_pco_Host && m_pco_Settings && m_pco_Settings->i_TermRecognition)
    m_pco_Host->vv_PostMessage(CT_LV_LinkHost::sn_MessageTermRecognition, n_WParam);
}

void CT_LumivarServer::v_StartTermRecognition()
{
  v_PostTermMessage(CT_LV_LinkHost::sn_StartRecognition);
}

// The request is advanced directly, not by message, so this part happens even when the setting
// keeps the cancel message from being posted.
void CT_LumivarServer::v_CancelTermRecognition()
{
  if (m_pco_Terms)
    m_pco_Terms->v_AdvanceRequest();
  v_PostTermMessage(CT_LV_LinkHost::sn_CancelRecognition);
}

// Starts recognition for the source text of the current match and returns at once;
// v_ShowRecognizedTerms fetches the results later. An MT match returns before the display is
// touched, so the terms shown stay.
void CT_LumivarServer::v_RecognizeTerms()
{
  if (m_o_Match.b_IsMTMatch())
    return;
  // Cleared before the document is checked, so that a unit without one does not keep showing the
  // terms of the unit before.
  if (m_pco_Display)
    m_pco_Display->vv_ClearTerms();
  const CT_TUMatch* pcco_Match = m_o_Match.pco_GetCurrentMatch();
  const CT_TURecord* pcco_Document = pcco_Match ? pcco_Match->pco_GetDocument() : nullptr;
  if (!m_pco_Terms || !pcco_Document)
    return;
  m_pco_Terms->v_RecognizeTermsAsync(pcco_Document->pcco_GetSourceTokens()->pcco_GetString());
}

void CT_LumivarServer::v_ShowRecognizedTerms()
{
  // The results are fetched even when there is no display to show them.
  if (m_pco_Terms && m_pco_Terms->b_FetchResults() && m_pco_Display)
    m_pco_Display->vv_ShowRecognizedTerms();
}

void CT_LumivarServer::v_ResetTermRecognition()
{
  if (m_pco_Terms)
    m_pco_Terms->v_ResetRecognition();
}

// ---- GetTerm

int CT_LumivarServer::i_MoveTerm(int i_Step)
{
  // A null text asks the display to move by i_Step without handing over the term.
  return m_pco_Display ? m_pco_Display->vi_GetTerm(i_Step, nullptr) : 0;
}

// Gives the term as text in the caller's string, or 0 when there is no display.
int CT_LumivarServer::i_GetTermText(int i_Step, CT_String* pco_Text)
{
  if (!m_pco_Display)
    return 0;
  unsigned n_Primary = 0;
  unsigned n_Sub = 0;
  // An 8-bit string needs the target language's ANSI code page before the display fills it, or the
  // characters would be converted with the wrong one. Other string types, and a missing target
  // language, skip this step.
  if (auto* pco_Bytes = dynamic_cast<CT_CString*>(pco_Text); pco_Bytes && b_TargetLanguage(&n_Primary, &n_Sub))
    pco_Bytes->v_SetCodePage(CT_LocaleInfo::sn_GetDefaultANSICodePage(n_LocaleOf(n_Primary, n_Sub)));
  return m_pco_Display->vi_GetTerm(i_Step, pco_Text);
}

// Returns -1 when the client has its term and 0 otherwise. Clients from es_WordPerfect6 to
// es_Word7 get it in pco_Reply; for the others it goes to the clipboard and pco_Reply is not
// touched.
int CT_LumivarServer::i_GetTerm(int i_Step, CT_CString* pco_Reply)
{
  if (!m_pco_Display)
    return 0;
  unsigned n_Primary = 0;
  unsigned n_Sub = 0;
  const bool b_Language = b_TargetLanguage(&n_Primary, &n_Sub);
  if (m_i_Client >= es_WordPerfect6 && m_i_Client <= es_Word7)
  {
    if (i_GetTermText(i_Step, pco_Reply) == 0)
      return 0;
    if (m_i_Client != es_WordPerfect6)
      return -1;
    // A Russian or Greek target gives 0 to WordPerfect although pco_Reply is already filled. Any
    // other target, or none known, gives -1.
    return b_Language && (n_Primary == sn_Russian || n_Primary == sn_Greek) ? 0 : -1;
  }

  // Every other client takes the term from the clipboard: as UTF-16 when
  // the TM's target font has the language's script, else as 8-bit text.
  bool b_Unicode = true;
  // b_Language being true proves that the TM set and its main TM exist, so they are used below
  // without a check.
  if (b_Language)
  {
    // The font the panes show the target in (the language's default face
    // when the TM names none).
    const CT_LogicalFont* pcco_Font = m_pco_TMSet->pco_GetMainTM()->pco_HireFont(0);
    b_Unicode = pcco_Font->b_IsLocaleSupported(n_LocaleOf(n_Primary, n_Sub));
    // Gives back the font taken with pco_HireFont; each hire needs its own release.
    CT_FontManager::sv_Fire(pcco_Font);
  }
  // The term is asked for in one branch only, so i_Step is applied once per command.
  if (b_Unicode)
  {
    CT_UString o_Text;
    if (m_pco_Display->vi_GetTerm(i_Step, &o_Text) == 0)
      return 0;
    const std::u16string o_Units(o_Text.o_GetText());
    // Size in bytes with the terminator: a term of 4 units takes (4 + 1) * 2 = 10 bytes. The 8-bit
    // branch would put 5.
    v_Put(o_Units.c_str(), (o_Units.size() + 1) * sizeof(char16_t), sn_FormatUnicodeText);
  }
  else
  {
    CT_CString o_Text;
    if (i_GetTermText(i_Step, &o_Text) == 0)
      return 0;
    const std::string o_Bytes(o_Text.o_GetText());
    v_Put(o_Bytes.c_str(), o_Bytes.size() + 1, sn_FormatText);
  }
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  return -1;
}

// ---- GetPlaceable

void CT_LumivarServer::sv_TakeOutBlank(CT_RTF_Text* pco_Text)
{
  // Moves a blank at the end of the last item's group out of the group. For a tag holding "b " the
  // group keeps "b" and a separate " " follows it; for other groups the blank is dropped. Text
  // that does not end this way is left unchanged.
  const int i_Last = static_cast<int>(pco_Text->n_GetItems());
  // A field, a picture or any other kind of group.
  auto* pco_Group =
    i_Last > 0
      ? static_cast<CT_RTF_Group*>(pco_Text->pco_InGetItem(i_Last)->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()))
      : nullptr;
  if (!pco_Group)
    return;
  CT_RTF_Text* pco_Content = pco_Group->pcco_GetContent();
  const int i_End = static_cast<int>(pco_Content->n_GetItems());
  auto* pco_String = i_End > 0 ? pco_IsA<CT_RTF_StringItem>(pco_Content->pco_InGetItem(i_End)) : nullptr;
  if (!pco_String || !pco_String->pco_GetString()->o_GetText().ends_with(u' '))
    return;
  CT_UString* pco_Blanked = pco_String->pco_GetString();
  pco_Blanked->vv_Truncate(pco_Blanked->o_GetText().size() - 1);
  // A string that held just the blank is now empty, and its item is removed.
  if (pco_Blanked->o_GetText().empty())
    pco_Content->v_DeleteItemsMarks(i_End, i_End);
  // The token is attached to the group as its data. Without one the group cannot be told to be a
  // tag, and the blank is not put back.
  const auto* pcco_Token = static_cast<const CT_Token*>(pco_Group->pv_GetData());
  if (!pcco_Token || pcco_Token->n_GetUserType() != CT_TextTokenStream::es_Tag)
    return;
  auto* pco_Blank = new CT_RTF_StringItem;
  pco_Blank->pco_GetString()->v_Set(u" ");
  // Position 0 appends, so the blank lands behind the group. The text takes over the new item.
  pco_Text->v_InTakeItem(0, pco_Blank);
}

// Returns 0 when there is no placeable or the write failed, and -1 when it was only selected.
// After a write, si_Put says that the transfer file holds the text and si_NothingPut that it does
// not.
int CT_LumivarServer::i_GetPlaceable(int i_Step, bool b_Write)
{
  CT_TUMatch* pco_Match = m_o_Match.pco_GetCurrentMatch();
  if (!pco_Match)
    return 0;
  // Only the sign of the step counts: 5 moves by 1, -3 by -1, and 0 stays on the current
  // placeable.
  const int i_Placeable = pco_Match->n_MovePlaceable(i_Step > 0 ? 1 : i_Step < 0 ? -1 : 0);
  CT_RTF_Text* pco_Placeables = pco_Match->pco_GetPlaceables();
  // Placeables count from 1, so the last valid number equals the item count.
  if (i_Placeable <= 0 || static_cast<unsigned>(i_Placeable) > pco_Placeables->n_GetItems())
    return 0;
  if (m_pco_Display)
    m_pco_Display->vv_SelectPlaceable(static_cast<unsigned>(i_Placeable));
  if (!b_Write)
    return -1;

  // A paragraph reset in front, so the placeable keeps its own formatting
  // wherever the macro pastes it.
  static const unsigned sh_Pard = CT_RTF_Control::sh_GetControl("pard");
  static const unsigned sh_Plain = CT_RTF_Control::sh_GetControl("plain");
  static const unsigned sh_FS = CT_RTF_Control::sh_GetControl("fs");
  CT_RTF_Text o_Text;
  auto* pco_Reset = new CT_RTF_ControlItem;
  // The order matters: \plain resets the character formatting, so the size has to follow it. RTF
  // gives \fs in half-points, which makes 20 a size of 10 points.
  pco_Reset->pco_GetControls()->v_AtTakeItem(0, sh_Pard, 1);
  pco_Reset->pco_GetControls()->v_AtTakeItem(0, sh_Plain, 1);
  pco_Reset->pco_GetControls()->v_AtTakeItem(0, sh_FS, 20);
  o_Text.v_InTakeItem(0, pco_Reset);
  o_Text.v_InCopyItems(0, i_Placeable, i_Placeable, pco_Placeables);
  // Has to run while the placeable is the last item, because only that one is examined.
  sv_TakeOutBlank(&o_Text);
  bool b_Transfer = false;
  v_WriteText(&o_Text, 1, o_Text.n_GetItems(), &b_Transfer);
  if (pco_Errors()->b_IsPending())
    return 0;
  return b_Transfer ? si_Put : si_NothingPut;
}

// ---- Concordance

void CT_LumivarServer::v_Concordance()
{
  // The selection is read with a context of its own: the unit context and
  // the unit it may hold stay as they are. A WordPerfect client's
  // selection arrives as RTF like everybody's.
  auto po_Context = std::make_unique<CT_RTFClipboardContext>();
  po_Context->vv_Open(nullptr);
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  // A selection holds no cursor marker and need not be a sentence: what was
  // read before the complaint is the text.
  po_Context->vb_GetNextUnit();
  // Must be cleared before the checks below, which would otherwise take the reader's complaint for
  // a failure of the plain text conversion.
  pco_Errors()->v_ClearError();
  const CT_RTF_Text* pcco_Text = po_Context->pco_GetText();
  const unsigned n_Items = pcco_Text ? pcco_Text->n_GetItems() : 0;
  // The search text starts at item 2, so a text with a single item has nothing to search for.
  if (n_Items <= 1)
    return;
  unsigned n_Last = n_Items;
  // A special item at the end is left out. With 4 items, the last one special, items 2 to 3 are
  // used; with 2 items n_Last becomes 1 and the command ends.
  if (pco_IsA<const CT_RTF_SpecialItem>(pcco_Text->pco_InGetItem(static_cast<int>(n_Items))))
    --n_Last;
  if (n_Last < 2)
    return;
  CT_UString o_Plain;
  CT_RTF_Text2Plain().v_Emit(pcco_Text, 2, n_Last, &o_Plain, 0, 0);
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  // Stripped before the test, so that a selection of blanks alone starts no search.
  o_Plain.vv_Strip();
  if (!o_Plain.vb_IsEmpty())
    i_SearchConcordance(&o_Plain);
}

// Returns the number of hits, or 0 when no main TM is open, nothing was found or an error
// occurred. Messages are shown here, which lets v_Concordance ignore the result.
int CT_LumivarServer::i_SearchConcordance(const CT_UString* pcco_Text)
{
  if (!m_pco_TMSet || !m_pco_TMSet->b_IsMainTMOpen())
  {
    m_pco_Error->v_MessageBrief(sn_NoTM);
    return 0;
  }
  if (m_pco_Display)
  {
    CT_UString o_Searching;
    CT_LoadString::sv_LoadString(&o_Searching, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(),
                                 sn_TextSearching);
    m_pco_Display->vv_Message(CT_LV_StatusLine::sn_MessageField, o_Searching, CT_LV_StatusLine::es_ModeNormal, 0);
  }
  CT_ConcordanceSearch o_Search(m_pco_TMSet, m_pco_Settings->i_SearchFirstConcordanceTM);
  const unsigned n_Hits =
    o_Search.n_Search(pcco_Text, m_pco_Settings->n_ConcordanceMinMatch, m_pco_Settings->n_ConcordanceMaxHits);
  if (n_Hits == 0)
  {
    // Zero hits can also mean that the search failed; only without a pending error is it reported
    // as nothing found.
    if (pco_Errors()->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return 0;
    }
    m_pco_Error->v_MessageEx(sn_NoConcordance, CT_LV_StatusLine::es_ModeBeepAsterisk, CT_LV_Error::sn_BriefSeconds,
                             m_pco_Settings->n_ConcordanceMinMatch);
    return 0;
  }
  if (m_pco_Display)
  {
    // Takes the searching message off the status line before the hits are shown.
    m_pco_Display->vv_Message(CT_LV_StatusLine::sn_MessageField, CT_UString(), CT_LV_StatusLine::es_ModeClear, 0);
    // o_Search lives on this stack frame, so the display must not hold on to the pointer after the
    // call.
    if (!m_pco_Display->vb_ShowConcordance(&o_Search))
    {
      QLX_ADD_LOCATION();
      return 0;
    }
  }
  return static_cast<int>(n_Hits);
}

// ---- Clear

int CT_LumivarServer::i_Clear()
{
  // The panes are emptied before recognition is cancelled, and the main TM, if there is one, is
  // flushed last. The command writes no text, hence si_NothingPut.
  v_ClearPanes();
  v_CancelTermRecognition();
  if (CT_TranslationMemory* pco_TM = m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr)
    pco_TM->vv_Flush();
  return si_NothingPut;
}
