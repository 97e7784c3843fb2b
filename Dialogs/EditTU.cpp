// CT_DialogEditTU: one TU edited and stored back (EditTU.h).
#include "Dialogs/EditTU.h"

#include "Dialogs/Viewers.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstring>
#include <memory>
#include <utility>

namespace
{
// An empty buffer may have no data pointer, and memcmp must not be given null even for 0 bytes, so
// two empty buffers are settled by their size alone.
bool sb_SameBytes(const CT_Buffer* pcco_First, const CT_Buffer* pcco_Second)
{
  return pcco_First->n_GetSize() == pcco_Second->n_GetSize() &&
         (pcco_First->n_GetSize() == 0 ||
          std::memcmp(pcco_First->pcv_GetData(), pcco_Second->pcv_GetData(), pcco_First->n_GetSize()) == 0);
}

CT_ErrorManager* spco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}
}  // namespace

CT_DialogEditTU::CT_DialogEditTU(HINSTANCE h_Instance, HWND h_Parent, CT_TURecord* pco_TU,
                                 const CT_String* pcco_CurrentUser)
  : CT_DialogEditTUFields("EditTU", h_Instance, h_Parent, pco_TU->pco_GetTM(), 1), m_pco_TU(pco_TU),
    m_pco_TM(pco_TU->pco_GetTM()), m_pcco_CurrentUser(pcco_CurrentUser)
{
}

CT_DialogEditTU::~CT_DialogEditTU() = default;

unsigned CT_DialogEditTU::sn_CodePage(unsigned n_Primary, unsigned n_Sub)
{
  const unsigned n_Language = CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
  return CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_LocaleInfo::sn_MakeLocaleID(n_Language, 0));
}

// The escapes are undone on the bytes, before the conversion: the two halves of a double-byte
// character become one character only when they stand side by side as bytes.
std::u16string CT_DialogEditTU::so_Decode(std::string_view o_Bytes, unsigned n_CodePage, bool b_DBCS)
{
  CT_CString o_Text(o_Bytes, n_CodePage);
  if (b_DBCS)
    CT_TextActors::sv_UnQuoteChars(&o_Text);
  std::u16string o_Out;
  CT_CodePage::sb_ToUnicode(n_CodePage, o_Text.o_GetText().data(), o_Text.vn_GetLength(), o_Out);
  return o_Out;
}

std::string CT_DialogEditTU::so_Encode(std::u16string_view o_Text, unsigned n_CodePage, bool b_DBCS)
{
  std::string o_Out;
  for (size_t n = 0; n < o_Text.size();)
  {
    // A surrogate pair is tried whole; what the page cannot hold becomes
    // \uN? per UTF-16 unit (N signed, as the stored-segment writer does).
    const size_t n_Units = (o_Text[n] >= 0xD800 && o_Text[n] < 0xDC00 && n + 1 < o_Text.size() &&
                            o_Text[n + 1] >= 0xDC00 && o_Text[n + 1] < 0xE000)
                             ? 2
                             : 1;
    std::string o_Bytes;
    bool b_Default = false;
    CT_CodePage::sb_FromUnicode(n_CodePage, o_Text.data() + n, n_Units, o_Bytes, &b_Default);
    if (!b_Default && o_Text[n] != 0)
      o_Out += o_Bytes;
    else
      for (size_t k = 0; k < n_Units; ++k)
        o_Out += "\\u" + std::to_string(static_cast<int16_t>(o_Text[n + k])) + "?";
    n += n_Units;
  }
  if (!b_DBCS)
    return o_Out;
  CT_CString o_Quoted(std::string_view(o_Out), n_CodePage);
  CT_TextActors::sv_QuoteConflictingDBCSChars(&o_Quoted);
  return std::string(o_Quoted.o_GetText());
}

// Keeps a nesting depth. A closing brace that takes it below 0 ends the scan, so "a}b" gives 1;
// when openings are left over at the end, the last opening brace seen is given, so "{a{b" gives 2.
int CT_DialogEditTU::si_FindUnmatchedBrace(std::string_view o_Text, unsigned n_CodePage)
{
  const bool b_DoubleByte = n_CodePage != 0 && !CT_CodePage::sb_IsSingleByte(n_CodePage);
  int i_Depth = 0;
  int i_LastOpen = -1;
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    const auto c = static_cast<uint8_t>(o_Text[n]);
    // In some double-byte pages a trail byte can have the value of a brace or a backslash, so it
    // is skipped with its lead byte, just as the byte after a backslash is. A lone backslash at
    // the end simply ends the loop.
    if ((b_DoubleByte && CT_CodePage::sb_IsLeadByte(n_CodePage, c)) || c == '\\')
    {
      ++n;
      continue;
    }
    if (c == '{')
    {
      ++i_Depth;
      i_LastOpen = static_cast<int>(n);
    }
    else if (c == '}' && --i_Depth < 0)
      return static_cast<int>(n);
  }
  return i_Depth != 0 ? i_LastOpen : -1;
}

// m_o_Opened keeps a copy of the record's bytes for b_Store to compare with. v_SetRecord has to
// come before the base's vb_InitDialog, which shows the values it loads.
int CT_DialogEditTU::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  m_pco_TU->v_ReadAttributes();
  m_o_Opened.v_Set(m_pco_TU->pcco_GetRecord());
  v_SetRecord(m_pco_TU);

  const st_TMLanguage* pcso_Target = m_pco_TM->pcso_GetCurrentTarget();
  CT_UString o_Name;
  CT_LanguageNames::sv_MakeName(&o_Name, m_pco_TM->n_GetSourcePrimary(), m_pco_TM->n_GetSourceSub());
  SetDlgItemTextW(m_h_Dialog, static_cast<int>(sn_SourceLabel),
                  reinterpret_cast<const WCHAR*>(o_Name.qcuz_GetString()));
  CT_LanguageNames::sv_MakeName(&o_Name, pcso_Target->n_Primary, pcso_Target->n_Sub);
  SetDlgItemTextW(m_h_Dialog, static_cast<int>(sn_TargetLabel),
                  reinterpret_cast<const WCHAR*>(o_Name.qcuz_GetString()));

  m_n_SourcePage = sn_CodePage(m_pco_TM->n_GetSourcePrimary(), m_pco_TM->n_GetSourceSub());
  m_n_TargetPage = sn_CodePage(pcso_Target->n_Primary, pcso_Target->n_Sub);
  m_b_SourceDBCS = m_pco_TM->b_IsSourceDBCS();
  m_b_TargetDBCS = m_pco_TM->b_IsTargetDBCS();
  auto v_Show = [this](unsigned n_Id, const char* pcc_Stored, unsigned n_Page, bool b_DBCS) {
    // The limit counts UTF-16 units and bounds typing: a segment of 100 units gets 4095, one of
    // 6000 gets 6000.
    const std::u16string o = pcc_Stored ? so_Decode(pcc_Stored, n_Page, b_DBCS) : std::u16string();
    // The edit takes the whole stored text, however long.
    n_Send(static_cast<int>(n_Id), EM_LIMITTEXT, o.size() > 4095 ? o.size() : 4095, 0);
    SetDlgItemTextW(m_h_Dialog, static_cast<int>(n_Id), reinterpret_cast<const WCHAR*>(o.c_str()));
  };
  v_Show(sn_Source, m_pco_TU->pc_GetSourceSegment(), m_n_SourcePage, m_b_SourceDBCS);
  v_Show(sn_Target, m_pco_TU->pc_GetTargetSegment(), m_n_TargetPage, m_b_TargetDBCS);
  m_po_SourceFont = so_SetSegmentFont(m_h_Dialog, m_pco_TM, 1, {sn_Source});
  m_po_TargetFont = so_SetSegmentFont(m_h_Dialog, m_pco_TM, 0, {sn_Target});

  if (!m_pco_TM->b_IsExclusive())
    for (const unsigned n_Id :
         {sn_CreationDate, sn_ChangeDate, sn_UsageDate, sn_UsageCount, sn_CreationUser, sn_ChangeUser})
      if (const HWND h = h_Control(n_Id))
        EnableWindow(h, FALSE);

  CT_DialogEditTUFields::vb_InitDialog();

  // This has to follow the base call: filling the fields there sends EN_CHANGE, and its handlers
  // enable IDOK again through v_EnableStart.
  if (!m_pco_TM->b_IsChangeAllowed(m_pco_TU))
  {
    for (const unsigned n_Id : {static_cast<unsigned>(IDOK), sn_Source, sn_Target, sn_TextFieldContent, sn_Picklist})
      if (const HWND h = h_Control(n_Id))
        EnableWindow(h, FALSE);
    v_SetFocus(IDCANCEL);
  }
  else
    v_SetFocus(sn_Target);
  return 0;
}

int CT_DialogEditTU::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  // The base handles the field controls first and returns 1 for the ids it knows, so the switch
  // below sees just the rest.
  if (CT_DialogEditTUFields::vb_Command(n_Id, n_NotifyCode, h_Control))
    return 1;
  switch (n_Id)
  {
  case IDOK:
    if (b_Save())
      EndDialog(m_h_Dialog, 1);
    return 1;
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  case sn_StyleSheet:
  {
    CT_DialogStyleSheet o_Viewer(m_h_Instance, m_h_Dialog, m_pco_TM);
    o_Viewer.b_Dialog();
    return 1;
  }
  case sn_FontTable:
  {
    CT_DialogFontTable o_Viewer(m_h_Instance, m_h_Dialog, m_pco_TM);
    o_Viewer.b_Dialog();
    return 1;
  }
  case sn_Source:
  case sn_Target:
    if (n_NotifyCode == EN_CHANGE)
      if (const HWND h = this->h_Control(IDOK))
        EnableWindow(h, GetWindowTextLengthW(this->h_Control(n_Id)) > 0 ? TRUE : FALSE);
    return 1;
  default:
    return 0;
  }
}

// The text is encoded twice: plain for the brace check, so that a byte position can be traced back
// to the edit, and then with the double-byte quoting for storing. *po_Out is written on success
// alone.
bool CT_DialogEditTU::b_ReadSegment(unsigned n_Id, unsigned n_CodePage, bool b_DBCS, std::string* po_Out)
{
  const CT_UString o_Text = o_ControlText(n_Id);
  const std::string o_Raw = so_Encode(o_Text.o_GetText(), n_CodePage, false);
  const int i_Brace = si_FindUnmatchedBrace(o_Raw, b_DBCS ? n_CodePage : 0);
  if (i_Brace >= 0)
  {
    vv_Message(sn_BracesMessage, CT_MessageWindow::es_BeepExclamation, CT_MessageWindow::sn_Held);
    // The brace's place in the edit: the units its bytes came from.
    const std::u16string o_Before =
      so_Decode(std::string_view(o_Raw).substr(0, static_cast<size_t>(i_Brace)), n_CodePage, false);
    // Byte and edit positions differ: in page 932 a kanji followed by a brace takes three bytes,
    // so the brace is byte 2, the bytes before it decode to one unit, and the selection runs from
    // 1 to 2.
    n_Send(static_cast<int>(n_Id), EM_SETSEL, o_Before.size(), o_Before.size() + 1);
    v_SetFocus(n_Id);
    return false;
  }
  *po_Out = so_Encode(o_Text.o_GetText(), n_CodePage, b_DBCS);
  return true;
}

void CT_DialogEditTU::v_ShowPendingError()
{
  v_DisplayError(CT_MessageWindow::sn_Held);
}

// Collects the changes in o_New, comparing each group of values with the stored one so that an
// untouched group is not written. b_Content marks changed segments, attributes or text fields,
// b_Fields changed system fields, and b_SourceChanged makes b_Store replace the TU. The caller's
// record is not touched here.
bool CT_DialogEditTU::b_Save()
{
  CT_TURecord o_New(m_pco_TU);
  o_New.vv_SetRecord(m_pco_TU->pcco_GetRecord());
  o_New.v_SetReference(m_pco_TU->n_GetReference());
  o_New.v_ReadAttributes();
  bool b_Content = false, b_Fields = false, b_SourceChanged = false;

  std::string o_Target;
  if (!b_ReadSegment(sn_Target, m_n_TargetPage, m_b_TargetDBCS, &o_Target))
    return false;
  const char* pcc_OldTarget = m_pco_TU->pc_GetTargetSegment();
  if (pcc_OldTarget == nullptr ? !o_Target.empty() : o_Target != pcc_OldTarget)
  {
    o_New.v_SetTargetSegment(o_Target.c_str());
    if (spco_Errors()->b_IsPending())
    {
      v_ShowPendingError();
      return false;
    }
    b_Content = true;
  }
  std::string o_Source;
  if (!b_ReadSegment(sn_Source, m_n_SourcePage, m_b_SourceDBCS, &o_Source))
    return false;
  const char* pcc_OldSource = m_pco_TU->pc_GetSourceSegment();
  if (pcc_OldSource == nullptr || o_Source != pcc_OldSource)
  {
    o_New.v_SetSourceSegment(o_Source.c_str());
    if (spco_Errors()->b_IsPending())
    {
      v_ShowPendingError();
      return false;
    }
    b_SourceChanged = b_Content = true;
  }

  // Counted both ways, so that values added are noticed as well as values removed.
  if (pcco_GetAttributes()->n_CountMissing(o_New.pcco_GetAttributes()) != 0 ||
      o_New.pcco_GetAttributes()->n_CountMissing(pcco_GetAttributes()) != 0)
  {
    o_New.v_SetAttributes(pcco_GetAttributes());
    o_New.v_WriteAttributes();
    b_Content = true;
  }

  {
    // The loop checks the stored fields against the map, and the count finds fields the map has in
    // addition: with field 1 stored and 1 and 2 in the map, everything matches, but n_Seen is 1
    // and the map's count 2.
    const CT_StringNumberMap* pcco_Map = pcco_GetTextFields();
    unsigned n_Number = 0, n_Seen = 0;
    const char* pcc_Cursor = nullptr;
    bool b_Same = true;
    while (b_Same && o_New.b_GetNextTextField(&n_Number, &pcc_Cursor))
    {
      ++n_Seen;
      const CT_UString* pcco_Value = pcco_Map->pcco_Get(n_Number);
      b_Same = pcco_Value != nullptr && pcco_Value->o_GetText() == CT_UString(pcc_Cursor).o_GetText();
    }
    if (!b_Same || n_Seen != pcco_Map->n_GetCount())
    {
      o_New.v_SetTextFields(pcco_Map, false);
      b_Content = true;
    }
  }

  auto v_Field = [&](unsigned n_Code, unsigned n_Value) {
    if (o_New.n_GetSystemField(n_Code) != n_Value)
    {
      o_New.n_SetSystemField(n_Code, n_Value);
      b_Fields = true;
    }
  };
  v_Field(CT_TURecord::es_UsageDate, n_GetDate(CT_TURecord::es_UsageDate));
  v_Field(CT_TURecord::es_CreationDate, n_GetDate(CT_TURecord::es_CreationDate));
  // A count of -1 is the base's mark for a zero or an emptied field; it is stored as 0.
  v_Field(CT_TURecord::es_UsageCount, i_GetUsageCount() == -1 ? 0u : static_cast<unsigned>(i_GetUsageCount()));

  // A user field's stored name. A number the TM's user list lacks (50052,
  // a damaged list) names nobody, as the dialog showed it; false when the
  // TM does not keep the field, or with the error pending when the list
  // could not be read.
  const auto b_StoredUser = [&o_New](unsigned n_Code, CT_UString* po_Name) {
    if (o_New.b_GetUserName(n_Code, po_Name))
      return true;
    if (spco_Errors()->n_GetErrorCode() != es_AppInconsistentData)
      return false;
    spco_Errors()->v_ClearError();
    po_Name->vv_Clear();
    return true;
  };
  // A user field written names its user through the TM's list, which a new
  // name is entered into first: a failed read or write of the list stops
  // the save with its message, so no TU is stored with a user field left
  // behind.
  CT_UString o_Stored;
  // An emptied name is allowed and needs no known user; a changed, non-empty one must be in the
  // TM's user list.
  if (b_StoredUser(CT_TURecord::es_CreationUser, &o_Stored) &&
      o_Stored.o_GetText() != pcco_GetCreationUser()->o_GetText())
  {
    if (pcco_GetCreationUser()->vn_GetLength() != 0 && !b_IsKnownUser(pcco_GetCreationUser()))
    {
      v_SelectUser(sn_CreationUser);
      return false;
    }
    o_New.n_SetSystemField(CT_TURecord::es_CreationUser, pcco_GetCreationUser());
    b_Fields = true;
  }
  if (spco_Errors()->b_IsPending())
  {
    v_ShowPendingError();
    return false;
  }
  if (b_StoredUser(CT_TURecord::es_ChangeUser, &o_Stored))
  {
    if (pcco_GetChangeUser()->vn_GetLength() != 0 && !b_IsKnownUser(pcco_GetChangeUser()))
    {
      v_SelectUser(sn_ChangeUser);
      return false;
    }
    // A name edited by hand wins. Left alone, it gives way to the current user when the content
    // changed; a change of system fields alone does not touch it. The change date below follows
    // the same order: after an edit of the usage count alone it stays, after an edit of the target
    // it becomes the present time.
    if (o_Stored.o_GetText() != pcco_GetChangeUser()->o_GetText())
    {
      o_New.n_SetSystemField(CT_TURecord::es_ChangeUser, pcco_GetChangeUser());
      b_Fields = true;
    }
    else if (b_Content)
      o_New.n_SetSystemField(CT_TURecord::es_ChangeUser, m_pcco_CurrentUser);
  }
  if (spco_Errors()->b_IsPending())
  {
    v_ShowPendingError();
    return false;
  }
  if (o_New.n_GetSystemField(CT_TURecord::es_ChangeDate) != n_GetDate(CT_TURecord::es_ChangeDate))
  {
    o_New.n_SetSystemField(CT_TURecord::es_ChangeDate, n_GetDate(CT_TURecord::es_ChangeDate));
    b_Fields = true;
  }
  else if (b_Content)
    o_New.n_SetSystemField(CT_TURecord::es_ChangeDate, CT_Time::sn_GetTime());

  if (!b_Content && !b_Fields)
    return true;
  return b_Store(&o_New, b_SourceChanged, b_Content);
}

// Locks, reads the TU again, writes in one of three ways and unlocks. Once the lock is held, every
// way out passes through vv_Unlock with the same index values; a return without it would leave the
// TM locked.
bool CT_DialogEditTU::b_Store(CT_TURecord* pco_New, bool b_SourceChanged, bool b_ContentChanged)
{
  const int i_Indexes = b_SourceChanged ? 1 : 0;
  m_pco_TM->vv_Lock(CT_DatabaseFile::et_LockWrite, i_Indexes, i_Indexes);
  if (spco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_ShowPendingError();
    return false;
  }
  // The TU as the TM holds it now must be the TU the dialog was opened on.
  CT_TURecord o_Stored(m_pco_TU);
  o_Stored.vv_Get(m_pco_TU->n_GetReference());
  // A deleted TU is an expected outcome: its error is cleared so that the empty record below leads
  // to the changed-meanwhile message. Other errors stay pending and are shown as they are.
  if (spco_Errors()->n_GetErrorCode() == CT_DatabaseError::sn_NoRecord)
    spco_Errors()->v_ClearError();
  const bool b_Gone = o_Stored.n_GetLength() == 0 || !sb_SameBytes(o_Stored.pcco_GetRecord(), &m_o_Opened);
  if (spco_Errors()->b_IsPending() || b_Gone)
  {
    if (spco_Errors()->b_IsPending())
    {
      QLX_ADD_LOCATION();
      m_pco_TM->vv_Unlock(i_Indexes, i_Indexes);
      v_ShowPendingError();
    }
    else
    {
      m_pco_TM->vv_Unlock(i_Indexes, i_Indexes);
      vv_ErrorMessage(sn_ChangedMeanwhileMessage);
    }
    return false;
  }
  if (b_SourceChanged)
  {
    // A changed source is a new key: the new TU takes the old one's place
    // in one step a kill cannot leave half done (never both, never neither).
    pco_New->v_SetReference(0);
    m_pco_TM->vv_ReplaceRecord(&o_Stored, pco_New);
  }
  else if (b_ContentChanged)
    m_pco_TM->vv_UpdateRecord(pco_New);
  else
    pco_New->vv_UpdateHeader();
  m_pco_TM->vv_Unlock(i_Indexes, i_Indexes);
  // Catches a failure of the write as well as of the unlocking. m_pco_TU and m_o_Opened have not
  // been given the new bytes at this point.
  if (spco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_ShowPendingError();
    return false;
  }
  // The reference is read back because a replacing TU had its own set to 0 above. Renewing
  // m_o_Opened lets a further b_Save pass the comparison, which would otherwise take this dialog's
  // own write for a change made meanwhile.
  m_pco_TU->vv_SetRecord(pco_New->pcco_GetRecord());
  m_pco_TU->v_SetReference(pco_New->n_GetReference());
  m_pco_TU->v_ReadAttributes();
  m_o_Opened.v_Set(m_pco_TU->pcco_GetRecord());
  return true;
}
