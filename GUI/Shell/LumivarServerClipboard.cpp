// The command server's clipboard half (LumivarServer.h): the client and its
// macro version, the context prepared for the TM, reading the unit and
// writing the paragraph back to the clipboard or the transfer file.
#include "GUI/Shell/LumivarServer.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVSettings.h"

#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/IPC/LinkFolder.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/XlateTM.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace
{
// Numbers of the messages shown through m_pco_Error. The one for a paragraph without text also
// gets a display time, sn_NoTextSeconds.
constexpr unsigned sn_OutdatedWordPerfect = 6058;
constexpr unsigned sn_OutdatedTemplate = 6044;
constexpr unsigned sn_CursorNotInUnit = 6036;
constexpr unsigned sn_NoText = 6037;
constexpr unsigned sn_NoTextSeconds = 8;

// Indexed directly by the client code in v_GetClientName, so the order must follow the es_ client
// constants from es_WordPerfect6 to es_Pelmora. Entry 0 stands for every code outside that range.
const char* const saqccz_ClientNames[] = {"Unknown", "WordPerfect6", "Word6",   "Word7",  "Word8",
                                          "Word9",   "OLE",          "Sylvaro", "Pelmora"};

// Some item first..last of the text (nested contents included) is a field.
bool sb_HoldsField(const CT_RTF_Text* pcco_Text, unsigned n_First, unsigned n_Last)
{
  // Items count from 1 and n_Last is clipped to the item count. A range of 1..0, as an empty group
  // gives, finds nothing.
  for (unsigned n = n_First; n <= n_Last && n <= pcco_Text->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco_Item = pcco_Text->pco_AtGetItem(n);
    if (pco_IsA<const CT_RTF_Field>(pcco_Item))
      return true;
    // A group inside the range is searched through its whole content, since n_First and n_Last
    // apply to the outermost text only.
    if (const auto* pcco_Group = pco_IsA<const CT_RTF_Group>(pcco_Item))
      if (sb_HoldsField(pcco_Group->pcco_GetContent(), 1, pcco_Group->pcco_GetContent()->n_GetItems()))
        return true;
  }
  return false;
}
}  // namespace

// Also stores the settings pointer that b_SetClient uses without a null check, so this has to run
// before the first client signs on.
void CT_LumivarServer::v_SetTextColors(CT_LV_Settings* pco_Settings)
{
  m_pco_Settings = pco_Settings;
  m_po_Context->v_SetTextColors(pco_Settings->n_SourceColor, pco_Settings->n_ExactTargetColor,
                                pco_Settings->n_FuzzyTargetColor);
}

// The TM is kept as a plain pointer and used again by each i_ReadClipboard. Null takes it away,
// but the context then keeps the languages, group patterns and segmentator set up from the
// previous TM.
void CT_LumivarServer::v_SetContextTM(CT_TranslationMemory* pco_TM)
{
  m_pco_ContextTM = pco_TM;
  if (!pco_TM)
    return;
  const st_TMSetup* pcso = pco_TM->pcso_GetSetup();
  m_po_Context->v_SetSourceDEFLANG(
    static_cast<int>(CT_Language::sn_MakeLanguageID(pcso->so_Source.n_Primary, pcso->so_Source.n_Sub)));
  // Without a current target the context's target language stays as it was.
  if (const st_TMLanguage* pcso_Target = pco_TM->pcso_GetCurrentTarget())
    m_po_Context->v_SetTargetDEFLANG(
      static_cast<int>(CT_Language::sn_MakeLanguageID(pcso_Target->n_Primary, pcso_Target->n_Sub)));
  // The patterns are removed before the new TM adds its own, or those of the previous TM would go
  // on applying.
  m_po_Context->vv_RemoveGroupPatterns();
  pco_TM->v_MakeGroupPatterns(m_po_Context->pco_GetGroupPatterns());
  pco_TM->v_SetupSegmentator(m_po_Context->pco_GetSegmentator(), nullptr);
}

// Records the client even when it is refused: code, language and macro version are stored before
// the version check. False means that the matching message about an outdated macro or template has
// been shown.
bool CT_LumivarServer::b_SetClient(unsigned n_Version, int i_Client, int i_Language)
{
  if (i_Client != m_i_Client || i_Language != m_i_ClientLanguage)
  {
    m_i_Client = i_Client;
    m_i_ClientLanguage = i_Language;
    // Word6 and Word7 count as localized WordBasic clients when their language is not English.
    // Word8 and later turn the setting off in any language.
    m_pco_Settings->v_SetLocalizedWordBasic((i_Client == es_Word6 || i_Client == es_Word7) && i_Language != si_English);
  }
  m_n_MacroVersion = n_Version;
  if (i_Client == es_WordPerfect6)
  {
    if (n_Version >= sn_FirstWordPerfectVersion)
      return true;
    m_pco_Error->v_Message(sn_OutdatedWordPerfect);
    return false;
  }
  // es_NoClient fails here whatever its version and gets the template message.
  if (i_Client != es_NoClient && n_Version >= sn_FirstVersion)
    return true;
  m_pco_Error->v_Message(sn_OutdatedTemplate);
  return false;
}

void CT_LumivarServer::v_GetClientName(CT_UString* pco_Name) const
{
  const bool b_Known = m_i_Client >= es_WordPerfect6 && m_i_Client <= es_Pelmora;
  const char* qccz = saqccz_ClientNames[b_Known ? m_i_Client : 0];
  const std::u16string o_Name = CT_WinFile::so_FromUtf8(qccz);
  pco_Name->v_Set(o_Name.c_str(), o_Name.size());
}

// Returns -1 when a unit was read, 1 when the paragraph has nothing to translate, and 0 on an
// error. After -1 the unit stays in the context for v_WriteClipboard; the other results reached
// after a successful open drop it.
int CT_LumivarServer::i_ReadClipboard(const CT_Buffer* pcco_Buffer)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_RTFClipboardContext* pco = m_po_Context.get();
  pco->vv_Open(pcco_Buffer);
  if (pco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  CT_RTF_Header* pco_New = pco->pco_GetNewHeader();
  if (m_pco_ContextTM)
  {
    // The new header's fonts and styles are translated for the TM first, then its fonts are
    // matched with the old header's table, and last the TM's own styles are added. A failure in
    // any of these steps is picked up by the one check below.
    CT_RTF_XlateTM o_Xlate;
    o_Xlate.v_MakeXlateFontTable(pco_New->pco_GetFontTable(), m_pco_ContextTM);
    o_Xlate.v_MakeXlateStyleSheet(pco_New->pco_GetStyleSheet(), pco->pco_GetOldHeader()->pco_GetStyleSheet(),
                                  m_pco_ContextTM, pco->pco_GetOldHeader()->pco_GetFontTable());
    pco_New->v_XlateFonts(pco->pco_GetOldHeader()->pco_GetFontTable());
    m_pco_ContextTM->v_AddOwnStyles(m_i_Client != es_WordPerfect6 ? 1 : 0, pco_New->pco_GetStyleSheet());
  }
  if (pco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    pco->v_Drop();
    return 0;
  }
  if (pco->vb_GetNextUnit())
  {
    // Tags take the formatting of the quelixMark style when the new style sheet has it; otherwise
    // the tag formatting is not set here.
    if (const CT_RTF_StyleSheet* pcco_Sheet = pco_New->pco_GetStyleSheet())
      if (const CT_RTF_Style* pcco_Mark = pcco_Sheet->pco_GetStyle(u"quelixMark"))
        pco->v_SetTagFormatting(pcco_Mark);
    return -1;
  }
  // No unit and no pending error gives code 0, which passes all the branches below and ends as
  // result 1, just like an empty paragraph.
  const uint32_t n_Code = pco_Errors->b_IsPending() ? pco_Errors->n_GetErrorCode() : 0;
  int i_Result = 1;
  // An empty paragraph is an ordinary outcome here, so the error is cleared and callers that test
  // b_IsPending do not take it for a failure.
  if (n_Code == CT_TextContext::sn_EmptyParagraph || n_Code == CT_TextContext::sn_NothingToTranslate)
    pco_Errors->v_ClearError();
  else if (n_Code == CT_TextContext::sn_CursorNotInTU)
  {
    pco_Errors->v_ClearError();
    m_pco_Error->v_MessageBrief(sn_CursorNotInUnit);
    i_Result = 0;
  }
  else if (n_Code != 0)
  {
    m_pco_Error->v_ShowError();
    i_Result = 0;
  }
  if (i_Result == 1)
    m_pco_Error->v_MessageEx(sn_NoText, CT_LV_StatusLine::es_ModeNormal, sn_NoTextSeconds);
  // Nothing of the paragraph is written back.
  pco->v_Drop();
  return i_Result;
}

// True when the text has to go through the transfer file instead of the clipboard: for a list
// anywhere in the paragraph, or for a field within n_First..n_Last when the client is not English.
// WordPerfect never uses the file.
bool CT_LumivarServer::b_NeedsTransferFile(const CT_RTF_Text* pcco_Text, unsigned n_First, unsigned n_Last) const
{
  if (m_i_Client == es_WordPerfect6 || !pcco_Text)
    return false;
  // The list groups stand in the paragraph marker or right in the text.
  static const unsigned sh_PN = CT_RTF_Control::sh_GetKnownControl("pn");
  // Looked up once, on the first call that gets this far, and kept for the later ones.
  static const unsigned sh_PNText = CT_RTF_Control::sh_GetKnownControl("pntext");
  auto b_HoldsList = [](const CT_RTF_Text* pcco) {
    for (unsigned n = 1; n <= pcco->n_GetItems(); ++n)
      if (const auto* pcco_Group = pco_IsA<const CT_RTF_Group>(pcco->pco_AtGetItem(n)))
        if (pcco_Group->h_GetControl() == sh_PN || pcco_Group->h_GetControl() == sh_PNText)
          return true;
    return false;
  };
  // The paragraph reader keeps the list level of numbered paragraphs.
  const auto* pcco_ParagraphItem = pcco_Text->pco_GetParagraph();
  // The list test looks at the whole paragraph and ignores the range, so writing a single item of
  // a numbered paragraph also goes through the file.
  if (const auto* pcco_Paragraph = pcco_ParagraphItem ? pco_IsA<const CT_RTF_Paragraph>(pcco_ParagraphItem) : nullptr)
    if (pcco_Paragraph->n_GetListLevel() != 0 || b_HoldsList(pcco_Paragraph->pcco_GetContent()))
      return true;
  if (b_HoldsList(pcco_Text))
    return true;
  return m_i_ClientLanguage != si_English && sb_HoldsField(pcco_Text, n_First, n_Last);
}

namespace
{
// The transfer file's path, and the temporary name it is written under;
// false with the error pending when the private folder is not usable. A
// temporary file left by a write that died is removed (a symbolic link
// planted there too: unlink never follows one), so that the context can make
// the temporary file anew and exclusively.
bool sb_TransferPaths(std::string* po_Path, std::u16string* po_Temporary)
{
  if (!CT_LinkFolder::sb_GetTransferFile(po_Path))
    return false;
  // The suffix must be the same in sv_FinishTransfer, which builds the name again from the path.
  // Being in the same folder, the file can be renamed into place in one step.
  const std::string o_Temporary = *po_Path + ".part";
  // ENOENT is the normal case: no earlier write left a file behind.
  if (unlink(o_Temporary.c_str()) != 0 && errno != ENOENT)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    return false;
  }
  *po_Temporary = CT_WinFile::so_FromUtf8(o_Temporary);
  return true;
}

// Renames the written temporary file into place; a failed write leaves no
// temporary file behind.
void sv_FinishTransfer(const std::string& o_Path)
{
  const std::string o_Temporary = o_Path + ".part";
  // The write reports through the error manager, so a pending error means that the temporary file
  // may be incomplete. The error stays pending for the caller, and an earlier transfer file keeps
  // its content.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    std::remove(o_Temporary.c_str());
    return;
  }
  if (std::rename(o_Temporary.c_str(), o_Path.c_str()) != 0)
  {
    // The system error is recorded before std::remove, which can change errno itself.
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
    std::remove(o_Temporary.c_str());
  }
}
}  // namespace

// Closes the unit read by i_ReadClipboard and writes its paragraph out. *pb_Transfer is set before
// anything can fail and may be true after a failed write, so callers have to look at the pending
// error first.
void CT_LumivarServer::v_WriteClipboard(unsigned n_SourceShade, unsigned n_TargetShade, bool* pb_Transfer)
{
  CT_RTFClipboardContext* pco = m_po_Context.get();
  const CT_RTF_Text* pcco_Text = pco->pco_GetText();
  *pb_Transfer = pcco_Text && b_NeedsTransferFile(pcco_Text, 1, pcco_Text->n_GetItems());
  std::string o_Path;
  std::u16string o_Temporary;
  if (*pb_Transfer && !sb_TransferPaths(&o_Path, &o_Temporary))
  {
    // Without a usable path nothing is written, and the unit is dropped so that it does not stay
    // open in the context.
    QLX_ADD_LOCATION();
    pco->v_Drop();
    return;
  }
  // The destination must be set before vv_Close, which does the writing; null selects the
  // clipboard. It is set back to null afterwards, or the next write through this context would go
  // to the temporary file as well.
  pco->v_SetOutputFile(*pb_Transfer ? o_Temporary.c_str() : nullptr);
  pco->vv_Close(n_SourceShade, n_TargetShade);
  pco->v_SetOutputFile(nullptr);
  if (*pb_Transfer)
    sv_FinishTransfer(o_Path);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

// Writes a range of any text, such as a placeable, through the same context but without closing
// the unit it may hold. That is why the failure path here does not drop the unit, as
// v_WriteClipboard does.
void CT_LumivarServer::v_WriteText(const CT_RTF_Text* pcco_Text, unsigned n_First, unsigned n_Last, bool* pb_Transfer)
{
  CT_RTFClipboardContext* pco = m_po_Context.get();
  *pb_Transfer = b_NeedsTransferFile(pcco_Text, n_First, n_Last);
  std::string o_Path;
  std::u16string o_Temporary;
  if (*pb_Transfer && !sb_TransferPaths(&o_Path, &o_Temporary))
  {
    QLX_ADD_LOCATION();
    return;
  }
  pco->v_SetOutputFile(*pb_Transfer ? o_Temporary.c_str() : nullptr);
  // The range is the same one that b_NeedsTransferFile was asked about, so a field outside it does
  // not force the file.
  pco->vv_Emit(pcco_Text, n_First, n_Last, nullptr, 0, 0);
  pco->v_SetOutputFile(nullptr);
  if (*pb_Transfer)
    sv_FinishTransfer(o_Path);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

// Reads the finished file under its final name, never the ".part" file. False leaves the location
// added to the error.
bool CT_LumivarServer::sb_ReadTransferFile(std::string* po_Bytes)
{
  std::string o_Path;
  if (!CT_LinkFolder::sb_GetTransferFile(&o_Path) || !CT_LinkFolder::sb_ReadFile(o_Path, po_Bytes))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}
