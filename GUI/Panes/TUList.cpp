// The list of TUs (TUList.h).
#include "GUI/Panes/TUList.h"

#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Panes/Text2MFC.h"

#include "Foundation/Database/Matrix/DatabaseMatrix.h"
#include "Foundation/Interface/BitmapManager.h"
#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Interface/PopupMenu.h"
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstring>

QLX_DEFINE_TYPE(CT_TUList, CT_Forum)

namespace
{
// The constructor hands this object to the type record, so it stands after the type's definition:
// objects of one source file are initialised in the order written. It has no control, since only
// the default constructor makes one.
CT_TUList so_Prototype(&CT_TUList::sco_Type);

// 0xFFFFFFFF, a value RGB() cannot produce because it leaves the top byte 0. v_MarkDifferences
// also uses it to say that a token gets no mark.
constexpr COLORREF sn_Inherit = static_cast<COLORREF>(-1);
constexpr uint32_t sn_RecordGone = 31051;  // the TU is no longer in the TM
const WCHAR sqcz_MenuName[] = u"TULISTPOPUPMENU";
CT_TUList::pf_EditTU spf_Editor = nullptr;

// Field data are plain pointers to the control. The renderer's numbers are cast to pointers here
// just to be compared with them; neither this value nor that of pv_LinkResult may be dereferenced.
void* pv_PictureData()
{
  return reinterpret_cast<void*>(uintptr_t{CT_RTF_Text2MFC::sh_PICT});
}
void* pv_LinkResult()
{
  return reinterpret_cast<void*>(uintptr_t{CT_RTF_Text2MFC::sh_FLDRSLT});
}

// The TM's lock for one command, given back on every road.
class CT_TMLock
{
public:
  // This file takes level 1 to load a record and level 2 to delete or change one. Whether the lock
  // was obtained is read from the error manager, so a command has to ask b_Held before it works on
  // the TM.
  CT_TMLock(CT_TranslationMemory* pco_TM, unsigned n_Level, int i_Indexes) : m_pco_TM(pco_TM), m_i_Indexes(i_Indexes)
  {
    pco_TM->vv_Lock(static_cast<CT_TranslationMemory::et_Lock>(n_Level), i_Indexes, i_Indexes);
    m_b_Held = !CT_ErrorManager::spco_ErrorManager->b_IsPending();
  }
  ~CT_TMLock() { v_Release(); }
  // A copy would give the same lock back twice.
  CT_TMLock(const CT_TMLock&) = delete;
  CT_TMLock& operator=(const CT_TMLock&) = delete;
  bool b_Held() const { return m_b_Held; }
  void v_Release()
  {
    if (!m_b_Held)
      return;
    // Cleared first, so that the destructor does nothing after an explicit release.
    m_b_Held = false;
    // An unlock must not hide the error that ended the command.
    auto po_Error = CT_ErrorManager::spco_ErrorManager->po_TakeError();
    m_pco_TM->vv_Unlock(m_i_Indexes, m_i_Indexes);
    if (po_Error)
      CT_ErrorManager::spco_ErrorManager->v_PutError(std::move(po_Error));
  }

private:
  CT_TranslationMemory* m_pco_TM;
  int m_i_Indexes;
  bool m_b_Held = false;
};

bool sb_Pending()
{
  return CT_ErrorManager::spco_ErrorManager->b_IsPending();
}
}  // namespace

// The current place while locating texts of an entry: a field index and an
// offset in it; after a hit, the hit's range.
struct CT_TUList::st_Place
{
  unsigned n_Field;
  unsigned n_Offset;
  void* pv_From = nullptr;
  unsigned n_From = 0;
  void* pv_Upto = nullptr;
  unsigned n_Upto = 0;
};

// The Change item is there only when changes are allowed, and can be chosen only when there is
// also a change record. Delete needs an access level of 3 or more. Level 2 with changes allowed
// but no record gives {true, false, false}: Change is shown but disabled, and so is Delete.
CT_TUList::st_MenuState CT_TUList::so_MenuState(int i_AccessLevel, bool b_ChangesAllowed, bool b_HasChangeRecord)
{
  return {b_ChangesAllowed, b_ChangesAllowed && b_HasChangeRecord, i_AccessLevel > 2};
}

CT_TUList::pf_EditTU CT_TUList::spf_SetEditor(pf_EditTU pf_Editor)
{
  // One editor serves all lists of the program. The previous one is returned so that the caller
  // can put it back. With none set, sb_EditTU answers false without raising an error of its own.
  return std::exchange(spf_Editor, pf_Editor);
}

CT_TUList::CT_TUList()
  : m_po_Control(std::make_unique<CT_MultiFontControl>(CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle()))
{
}

CT_TUList::CT_TUList(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_TUList::~CT_TUList()
{
  // The prototype has no control, hence the test. The control goes before the labels because its
  // graphic fields were given the handles of those bitmaps.
  if (m_po_Control)
    m_po_Control->vv_RemoveListener(this);
  m_po_Control.reset();
  v_FireLabels();
}

HDC CT_TUList::h_DC() const
{
  return m_po_Control->h_GetDC();
}
// The counterpart of h_DC. Each device context fetched there has to come back here, also on early
// returns; null is ignored.
void CT_TUList::v_ReleaseDC(HDC h) const
{
  if (h)
    m_po_Control->v_ReleaseDC(h);
}

void CT_TUList::v_Create(HWND h_Parent, int x, int y, unsigned n_Width, unsigned n_Height, int b_ScrollBar,
                         int b_Interactive, DWORD n_ExtraStyles, COLORREF n_Background)
{
  m_po_Control->v_Create(h_Parent, x, y, n_Width, n_Height, b_ScrollBar != 0, b_Interactive != 0, n_ExtraStyles,
                         n_Background);
  // The control object exists from the constructor on, its window only from here. That is why
  // v_Resize and v_Refresh test for the window first, and why listening starts only once there is
  // one.
  if (!m_po_Control->h_GetWindow())
  {
    QLX_ADD_LOCATION();
    return;
  }
  m_po_Control->vv_AddListener(this);
}

void CT_TUList::v_Resize(unsigned n_Width, unsigned n_Height)
{
  if (m_po_Control->h_GetWindow())
    SetWindowPos(m_po_Control->h_GetWindow(), nullptr, 0, 0, static_cast<int>(n_Width), static_cast<int>(n_Height),
                 SWP_NOMOVE | SWP_NOZORDER);
}

void CT_TUList::v_Refresh()
{
  if (m_po_Control->h_GetWindow())
    m_po_Control->v_Refresh();
}

void CT_TUList::v_FireLabels()
{
  if (CT_BitmapManager* pco = CT_BitmapManager::spco_GetBitmapManager())
  {
    pco->v_Fire(m_pco_SourceLabel);
    pco->v_Fire(m_pco_TargetLabel);
  }
  // Nulled so that a second call, such as the destructor's, does not give the same bitmaps back
  // twice.
  m_pco_SourceLabel = m_pco_TargetLabel = nullptr;
}

void CT_TUList::v_HireLanguageLabels()
{
  // The old labels go back first; the assignments below would otherwise overwrite the only
  // pointers to them.
  v_FireLabels();
  m_b_LanguageLabels = 1;
  CT_BitmapManager* pco = CT_BitmapManager::spco_GetBitmapManager();
  if (!pco || !m_pco_TM)
    return;
  m_pco_SourceLabel = pco->pco_Hire(static_cast<CT_Language::et_Primary>(m_pco_TM->n_GetSourcePrimary()),
                                    static_cast<CT_Language::et_Sub>(m_pco_TM->n_GetSourceSub()));
  if (const st_TMLanguage* pcso = m_pco_TM->pcso_GetCurrentTarget())
    m_pco_TargetLabel = pco->pco_Hire(static_cast<CT_Language::et_Primary>(pcso->n_Primary),
                                      static_cast<CT_Language::et_Sub>(pcso->n_Sub));
  if (sb_Pending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  // Widths of 20 and 24 give 24 + 5 = 29. v_AddTU uses this as the left indent of both texts, so
  // source and target start in the same column whichever label is wider.
  m_n_LabelWidth = std::max(m_pco_SourceLabel ? m_pco_SourceLabel->n_GetWidth() : 0u,
                            m_pco_TargetLabel ? m_pco_TargetLabel->n_GetWidth() : 0u) +
                   5;
}

void CT_TUList::v_SetTM(CT_TranslationMemory* pco_TM)
{
  m_apo_Entries.clear();
  m_pco_TM = pco_TM;
  // m_pco_TM must already be the new one here, because the labels are chosen by the languages of
  // that TM.
  if (m_b_LanguageLabels)
    v_HireLanguageLabels();
  // The renderer is tied to the font table of one TM, so a new TM needs a new renderer.
  m_po_Renderer = std::make_unique<CT_RTF_Text2MFC>(pco_TM ? pco_TM->pco_GetFontTable() : nullptr, 0);
}

void CT_TUList::v_Clear()
{
  m_apo_Entries.clear();
  // Without the search text v_ReplaceEntry no longer sets concordance marks.
  m_po_Concordance.reset();
  HDC h = h_DC();
  m_po_Control->v_Set(h, true);
  v_ReleaseDC(h);
}

void CT_TUList::v_UseLanguageLabels(int b_Selectable)
{
  m_b_LabelsSelectable = b_Selectable;
  m_b_LanguageLabels = 1;
  if (!m_apo_Entries.empty())
    v_HireLanguageLabels();
}

void CT_TUList::v_SetLabels(const CT_String* pcco_Source, const CT_String* pcco_Target, int b_Selectable)
{
  m_b_LabelsSelectable = b_Selectable;
  m_b_LanguageLabels = 0;
  // The indent when there is no label at all. Each label hired below can only raise it, to its own
  // width plus 5.
  m_n_LabelWidth = 1;
  v_FireLabels();
  CT_BitmapManager* pco = CT_BitmapManager::spco_GetBitmapManager();
  if (!pco)
    return;
  if (pcco_Source)
    m_pco_SourceLabel = pco->pco_Hire(pcco_Source);
  if (pcco_Target)
    m_pco_TargetLabel = pco->pco_Hire(pcco_Target);
  for (const CT_Bitmap* pcco : {m_pco_SourceLabel, m_pco_TargetLabel})
    if (pcco)
      m_n_LabelWidth = std::max(m_n_LabelWidth, pcco->n_GetWidth() + 5);
}

void CT_TUList::v_SetConcordance(const CT_String* pcco_Text, unsigned n_MinimumSimilarity)
{
  // Kept for v_ReplaceEntry, which has to work out the marks again when a changed TU is put back
  // into the list.
  m_po_Concordance = std::make_unique<CT_UString>();
  m_po_Concordance->v_Set(pcco_Text);
  m_n_MinimumSimilarity = n_MinimumSimilarity;
}

const CT_TUList::st_Entry* CT_TUList::pcso_GetEntry(unsigned n_Entry) const
{
  // Entries count from 1: in a list of three, 0 and 4 both give null. The methods that take an
  // entry number rely on this for their range check.
  return n_Entry >= 1 && n_Entry <= m_apo_Entries.size() ? m_apo_Entries[n_Entry - 1].get() : nullptr;
}

// Compares addresses and follows none, so the data of any field may be passed in, including the
// renderer's numbers that are not addresses. The answer is the entry's number from 1, or 0 when
// the data belong to no entry.
unsigned CT_TUList::n_EntryOf(const void* pv_Entry) const
{
  for (size_t k = 0; k < m_apo_Entries.size(); ++k)
    if (m_apo_Entries[k].get() == pv_Entry)
      return static_cast<unsigned>(k + 1);
  return 0;
}

// Writes the TU as one unbroken run of fields: opening paragraph, source label and text, then
// target and info when wanted. The entry remembers the first and last field of the run, and
// marking, deleting and replacing all work on that range. A position from 1 to the number of
// entries inserts before that entry; 0 or a larger number appends. Everything is inserted before
// pv_Before, so the parts come out in the order in which they are written here.
void CT_TUList::v_AddTU(const CT_TURecord* pcco_Record, unsigned n_Position)
{
  if (!m_po_Renderer)
    m_po_Renderer = std::make_unique<CT_RTF_Text2MFC>(m_pco_TM ? m_pco_TM->pco_GetFontTable() : nullptr, 0);
  if (n_Position > m_apo_Entries.size())
    n_Position = 0;
  CT_MultiFontControl* pco = m_po_Control.get();
  HDC h = h_DC();
  void* pv_Before = n_Position ? m_apo_Entries[n_Position - 1]->pv_First : nullptr;
  auto f_Paragraph = [&](unsigned n_Top, unsigned n_Bottom, int i_Left, int i_Right) {
    return pco->pv_AddParagraph(h, n_Top, n_Bottom, i_Left, i_Right, 0, 0, 0, pv_Before, CT_MFL_Field::es_Left,
                                sn_Inherit, sn_Inherit);
  };
  // The entry that was first moves down: its opening paragraph gets the
  // distance of a following entry.
  if (n_Position == 1)
  {
    st_Entry* pso_Old = m_apo_Entries.front().get();
    v_SetTopDistance(pso_Old, 20, h);
    // v_SetTopDistance has replaced the old opening paragraph, so the pointer fetched above is no
    // longer a field and must be read again.
    pv_Before = pso_Old->pv_First;
  }
  auto po_Entry = std::make_unique<st_Entry>();
  po_Entry->n_Record = pcco_Record->n_GetReference();
  po_Entry->n_Row = pcco_Record->vn_GetMatrixRow();
  // The top entry starts at distance 1, the others at 20. The first test covers an empty control,
  // which is also the case when v_ReplaceEntry has just removed the only entry.
  const bool b_First = pco->n_GetFieldsUsed() == 0 || n_Position == 1;
  po_Entry->pv_First = f_Paragraph(b_First ? 1 : 20, 0, 1, 0);
  auto f_Label = [&](const CT_Bitmap* pcco_Label) {
    // The entry's address becomes the data of the label, and n_EntryOf finds the entry by it after
    // a click. The address stays good when the unique_ptr moves into the vector and when other
    // entries are inserted or erased.
    pco->pv_AddGraphic(h, pcco_Label->h_Get(), pcco_Label->n_GetWidth(), pcco_Label->n_GetHeight(), po_Entry.get(),
                       pv_Before, static_cast<CT_MFL_Field::et_Alignment>(1), sn_Inherit, m_b_LabelsSelectable != 0);
  };
  // The text over the record's paragraph formatting, with the segment's own
  // paragraph formatting on top of it, so a TU that is bold throughout shows bold.
  auto f_Text = [&](const CT_RTF_Text* pcco_Text, const CT_RTF_Formatting* pcco_Formatting) {
    if (!pcco_Text)
      return;
    CT_RTF_Formatting o_Base;
    if (pcco_Formatting)
      o_Base.v_Set(pcco_Formatting, 0);
    if (const CT_RTF_Item* pcco_Item = pcco_Text->pco_GetParagraph())
      if (const void* pv = pcco_Item->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()))
        o_Base.v_Take(static_cast<const CT_RTF_FormattingItem*>(pv)->pco_GetFormatting());
    m_po_Renderer->v_Emit(pcco_Text, 1, 0, pco, pv_Before, &o_Base, nullptr);
  };
  if (m_pco_SourceLabel)
    f_Label(m_pco_SourceLabel);
  // Starts a new paragraph, indented by the label width, so that the text stands to the right of
  // the label.
  f_Paragraph(0, 5, static_cast<int>(m_n_LabelWidth), 1);
  f_Text(pcco_Record->pco_GetSourceText(), pcco_Record->pcco_GetSourceFormatting());
  if (b_ShowTargets)
  {
    if (m_pco_TargetLabel)
    {
      f_Paragraph(0, 0, 1, 0);
      f_Label(m_pco_TargetLabel);
    }
    f_Paragraph(0, 0, static_cast<int>(m_n_LabelWidth), 1);
    // A record without a target segment still gets its label and an empty paragraph.
    if (pcco_Record->pc_GetTargetSegment())
      f_Text(pcco_Record->pco_GetTargetText(), pcco_Record->pcco_GetTargetFormatting());
  }
  if (i_InfoMode == 2)
  {
    f_Paragraph(2, 0, 28, 1);
    // Keeps the formatting of the segment just written out of the info text.
    pco->v_ResetFormatting();
    CT_LV_InfoWindow::sv_WriteTUInfo(pcco_Record, pco, 0, pco_MessageWindow, pv_Before);
  }
  // The index is read after the insertion, when pv_Before has moved down behind the new fields. If
  // it is now field 9, the entry ends at field 8. When appending, the last field in use is the
  // entry's last.
  const unsigned n_Next = pv_Before ? pco->n_GetFieldIndex(pv_Before) : 0;
  po_Entry->pv_Last = pco->pv_GetField(pv_Before ? n_Next - 1 : pco->n_GetFieldsUsed());
  if (n_Position)
    m_apo_Entries.insert(m_apo_Entries.begin() + (n_Position - 1), std::move(po_Entry));
  else
    m_apo_Entries.push_back(std::move(po_Entry));
  v_ReleaseDC(h);
}

// Finds the text from the current place up to the last field; when it is
// not there, the next picture stand-in takes its place (a token the display
// cannot show as text). False when neither is found: the place stays.
bool CT_TUList::b_Place(const CT_String& ro_Text, unsigned n_LastField, st_Place* pso, bool* pb_Picture) const
{
  const CT_MultiFontControl* pcco = m_po_Control.get();
  *pb_Picture = false;
  // After a picture in the entry's last field the place lies one field beyond the entry. Without
  // this test the search could run into the entry that follows.
  if (pso->n_Field > n_LastField)
    return false;
  if (pcco->b_Find(&ro_Text, false, pso->n_Field, pso->n_Offset, n_LastField, &pso->pv_From, &pso->n_From,
                   &pso->pv_Upto, &pso->n_Upto))
  {
    // The next search starts right behind this hit, so a word that occurs twice is found at its
    // second occurrence the second time. Callers therefore have to ask for texts in the order in
    // which they stand in the entry.
    pso->n_Field = pcco->n_GetFieldIndex(pso->pv_Upto);
    pso->n_Offset = pso->n_Upto;
    return true;
  }
  void* pv_Picture = pcco->pv_GetField(pv_PictureData(), pso->n_Field);
  if (!pv_Picture || pcco->n_GetFieldIndex(pv_Picture) > n_LastField)
    return false;
  *pb_Picture = true;
  // A picture counts as one character, so its range is 0 to 1 within a single field.
  pso->pv_From = pso->pv_Upto = pv_Picture;
  pso->n_From = 0;
  pso->n_Upto = 1;
  // The search goes on after the picture, so that it is not taken twice.
  pso->n_Field = pcco->n_GetFieldIndex(pv_Picture) + 1;
  pso->n_Offset = 0;
  return true;
}

void CT_TUList::v_MarkDifferences(unsigned n_Entry, int b_FirstSide, const CT_TokenDiff* pcco_Diff)
{
  const st_Entry* pcso = pcso_GetEntry(n_Entry);
  CT_MultiFontControl* pco = m_po_Control.get();
  // Clears the marks of the whole control, not just of this entry, and does so before the checks:
  // a null diff or an entry number out of range simply removes the marks.
  pco->v_ClearBackgroundMarks();
  if (!pcso || !pcco_Diff)
    return;
  const CT_TokenArray* pcco_Tokens = b_FirstSide ? pcco_Diff->pcco_GetTokens1() : pcco_Diff->pcco_GetTokens2();
  if (!pcco_Tokens)
    return;
  const unsigned n_Last = pco->n_GetFieldIndex(pcso->pv_Last);
  st_Place so{pco->n_GetFieldIndex(pcso->pv_First), 0};
  HDC h = h_DC();
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
  {
    bool b_Picture;
    // Every token is looked up, also those that get no colour, because each hit moves the place
    // forward. In "the red the" with only the third token unmatched, token 1 uses up the first
    // "the", and the mark lands on the last one.
    if (!b_Place(*pcco_Tokens->pcco_GetAt(n)->vpcco_GetString(), n_Last, &so, &b_Picture))
      continue;
    const unsigned n_Status = b_FirstSide ? pcco_Diff->eo_GetDiff1At(n) : pcco_Diff->eo_GetDiff2At(n);
    const COLORREF n_Colour = n_Status == CT_TokenDiff::es_Moved       ? sn_MovedColour
                              : n_Status == CT_TokenDiff::es_Unmatched ? sn_UnmatchedColour
                              : n_Status == CT_TokenDiff::es_Changed   ? sn_ChangedColour
                                                                       : sn_Inherit;
    // A token with none of the three states is only stepped over.
    if (n_Colour == sn_Inherit)
      continue;
    void* pv_Mark = pco->pv_AddBackgroundMark(nullptr, n_Colour);
    pco->v_SetMark(h, pv_Mark, so.pv_From, so.n_From, so.pv_Upto, so.n_Upto);
  }
  v_ReleaseDC(h);
}

// Marks the tokens whose numbers are in the positions, on top of the marks already there. The
// numbers count from 1 and must ascend, because each token is compared with the next open position
// only.
void CT_TUList::v_MarkConcordance(unsigned n_Entry, const CT_TokenArray* pcco_Tokens,
                                  const CT_Array<unsigned>* pcco_Positions, COLORREF n_Colour)
{
  const st_Entry* pcso = pcso_GetEntry(n_Entry);
  if (!pcso || !pcco_Tokens || !pcco_Positions)
    return;
  CT_MultiFontControl* pco = m_po_Control.get();
  const unsigned n_Last = pco->n_GetFieldIndex(pcso->pv_Last);
  st_Place so{pco->n_GetFieldIndex(pcso->pv_First), 0};
  unsigned n_Next = 1;  // in the positions
  HDC h = h_DC();
  // With positions 2 and 4, tokens 1 to 4 are looked up and 2 and 4 are marked. The loop then
  // ends, since no position is left.
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount() && n_Next <= pcco_Positions->n_GetCount(); ++n)
  {
    bool b_Picture;
    if (!b_Place(*pcco_Tokens->pcco_GetAt(n)->vpcco_GetString(), n_Last, &so, &b_Picture))
      continue;
    if (pcco_Positions->o_GetAt(n_Next) != n)
      continue;
    void* pv_Mark = pco->pv_AddBackgroundMark(nullptr, n_Colour);
    pco->v_SetMark(h, pv_Mark, so.pv_From, so.n_From, so.pv_Upto, so.n_Upto);
    ++n_Next;
  }
  v_ReleaseDC(h);
}

// Puts a bracket around each string, searching from the end of the previous one, so the strings
// have to come in text order. Null strings are passed over.
void CT_TUList::v_MarkStrings(unsigned n_Entry, const std::vector<const CT_String*>& ro_Strings, unsigned n_FirstMark,
                              unsigned n_Attributes, COLORREF n_Colour)
{
  const st_Entry* pcso = pcso_GetEntry(n_Entry);
  if (!pcso)
    return;
  CT_MultiFontControl* pco = m_po_Control.get();
  const unsigned n_Last = pco->n_GetFieldIndex(pcso->pv_Last);
  st_Place so{pco->n_GetFieldIndex(pcso->pv_First), 0};
  unsigned n_Mark = n_FirstMark;
  HDC h = h_DC();
  for (const CT_String* pcco_String : ro_Strings)
  {
    bool b_Picture;
    if (!pcco_String || !b_Place(*pcco_String, n_Last, &so, &b_Picture))
      continue;
    // A hyperlink's stand-in: the mark takes in the link's result text.
    if (b_Picture && pcco_String->vi_Compare(CT_UString(u"{HYPERLINK}")) == 0)
      for (void* pv = pco->pv_GetField(so.n_Field);
           so.n_Field <= n_Last && pv && pco->pv_GetFieldData(pv) == pv_LinkResult();
           pv = pco->pv_GetField(++so.n_Field))
      {
        // b_Place has left the place on the field after the picture. Each following field of link
        // result text extends the mark to its end: with the picture in field 5 and result text in
        // 6 and 7, the mark runs from 5 to the end of 7. The search for the next string then
        // starts at 8, not inside the link.
        so.pv_Upto = pv;
        so.n_Upto = pco->n_GetTextLength(pv);
      }
    // The number is stored as the data of the mark, by which a bracket can be told from the others
    // later.
    void* pv_Mark = pco->pv_AddBracketMark(reinterpret_cast<void*>(uintptr_t{n_Mark++}), n_Colour, n_Attributes);
    pco->v_SetMark(h, pv_Mark, so.pv_From, so.n_From, so.pv_Upto, so.n_Upto);
  }
  v_ReleaseDC(h);
}

// Removes the entry from the display only; the caller erases it from m_apo_Entries afterwards.
// That order matters, because the range of fields is read from the entry, and the follower is
// still the second one here. The entry number must be valid, as it is not checked.
void CT_TUList::v_DeleteEntryFields(unsigned n_Entry)
{
  const st_Entry* pcso = pcso_GetEntry(n_Entry);
  m_po_Control->v_DeleteFields(pcso->pv_First, pcso->pv_Last);
  // The entry that follows the first one gone is first now: it starts at
  // the top, where its label is looked for.
  if (n_Entry == 1 && m_apo_Entries.size() > 1)
  {
    HDC h = h_DC();
    v_SetTopDistance(m_apo_Entries[1].get(), 1, h);
    v_ReleaseDC(h);
  }
}

void CT_TUList::v_SetTopDistance(st_Entry* pso_Entry, unsigned n_Top, HDC h)
{
  CT_MultiFontControl* pco = m_po_Control.get();
  void* pv_Old = pso_Entry->pv_First;
  // The distance is changed by putting a new opening paragraph before the old one and then
  // deleting the old one. pv_First has to follow, since it is where the entry's range begins.
  // Pointers to the old paragraph held elsewhere end here.
  pso_Entry->pv_First =
    pco->pv_AddParagraph(h, n_Top, 0, 1, 0, 0, 0, 0, pv_Old, CT_MFL_Field::es_Left, sn_Inherit, sn_Inherit);
  pco->v_DeleteField(pv_Old);
}

// Takes the entry out and adds the record again at the same number, so the numbers of the other
// entries do not change. The old st_Entry is destroyed, and pointers to it must not be used after
// this call.
void CT_TUList::v_ReplaceEntry(unsigned n_Entry, const CT_TURecord* pcco_Record)
{
  v_DeleteEntryFields(n_Entry);
  m_apo_Entries.erase(m_apo_Entries.begin() + (n_Entry - 1));
  // Of three entries, replacing number 2 leaves two, and the new one is inserted before what is
  // now number 2. Replacing number 3 finds no entry to insert before, so 0 appends it.
  const unsigned n_Position = n_Entry <= m_apo_Entries.size() ? n_Entry : 0;
  v_AddTU(pcco_Record, n_Position);
  if (!m_po_Concordance || !m_pco_TM || !m_pco_TM->pcco_GetMatrix())
    return;
  CT_Array<unsigned> o_Table;
  // The marks went with the old fields. They are worked out against the new source text, which may
  // no longer match the search text; then none are set.
  if (m_pco_TM->pcco_GetMatrix()->vn_MakeMatchTable(&o_Table, m_n_MinimumSimilarity, m_po_Concordance.get(),
                                                    pcco_Record->pcco_GetSourceTokens()) > 0)
    v_MarkConcordance(n_Position ? n_Position : n_GetEntries(), pcco_Record->pcco_GetSourceTokens(), &o_Table,
                      sn_ConcordanceColour);
}

bool CT_TUList::b_Load(unsigned n_Entry, CT_TURecord* pco_Record)
{
  return sb_Load(pcso_GetEntry(n_Entry)->n_Record, pco_Record);
}

bool CT_TUList::sb_Load(unsigned n_Reference, CT_TURecord* pco_Record)
{
  pco_Record->vv_Get(n_Reference);
  // vv_Get reports failure through the error manager alone. An error still pending from before
  // would look like a failed load, so callers start with none.
  if (sb_Pending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_TUList::sb_DeleteTU(CT_TranslationMemory* pco_TM, unsigned n_Reference)
{
  // Declared before the record, so the lock is given back last, after the record is gone.
  // CT_TMLock keeps a pending error alive while it unlocks, and the caller can still report it.
  CT_TMLock o_Lock(pco_TM, 2, 1);
  CT_TURecord o_Record(pco_TM);
  if (o_Lock.b_Held() && sb_Load(n_Reference, &o_Record))
    pco_TM->vv_DeleteRecord(&o_Record);
  if (!sb_Pending())
    return true;
  QLX_ADD_LOCATION();
  return false;
}

// False has two meanings: with an error pending the record could not be loaded; with none, there
// is no editor or the editor answered false. v_Edit reports an error only in the first case.
bool CT_TUList::sb_EditTU(CT_TranslationMemory* pco_TM, unsigned n_Reference, HWND h_Parent, CT_TURecord* pco_Record)
{
  {
    // The read lock covers the load only, not the dialog.
    CT_TMLock o_Lock(pco_TM, 1, 0);
    if (o_Lock.b_Held())
      sb_Load(n_Reference, pco_Record);
  }
  if (sb_Pending())
    return false;
  return spf_Editor && spf_Editor(h_Parent, pco_Record);
}

void CT_TUList::v_ReportError()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_HoldError();
  CT_UString o_Text;
  // This one code gets a text of its own from the program's resources; other errors show the
  // message they carry.
  if (pco_Errors->n_GetErrorCode() == sn_RecordGone)
    sv_LV_LoadText(&o_Text, 6026);
  else
    o_Text.v_Set(pco_Errors->qcuz_GetErrorMessage());
  if (pco_MessageWindow)
  {
    pco_MessageWindow->v_Message(1, &o_Text, CT_MessageWindow::es_Error, CT_MessageWindow::sn_Held);
    return;
  }
  CT_UString o_Caption;
  sv_LV_LoadText(&o_Caption, 6025);
  MessageBoxW(m_po_Control->h_GetWindow(), o_Text.o_GetText().data(), o_Caption.o_GetText().data(),
              MB_OK | MB_ICONEXCLAMATION);
}

void CT_TUList::v_Delete(unsigned n_Entry)
{
  const st_Entry* pcso = pcso_GetEntry(n_Entry);
  if (!pcso || !m_pco_TM)
    return;
  CT_MultiFontControl* pco = m_po_Control.get();
  // The TU stays marked while the question is open.
  HDC h = h_DC();
  // Put on before the message box opens and cleared as soon as it is answered, whatever the
  // answer.
  void* pv_Mark = pco->pv_AddSelectionMark(nullptr);
  pco->v_SetMark(h, pv_Mark, pco->pv_GetField(pco->n_GetFieldIndex(pcso->pv_First) + 1), 0, pcso->pv_Last,
                 static_cast<unsigned>(-1));
  v_ReleaseDC(h);
  v_Refresh();
  CT_UString o_Question, o_Caption;
  sv_LV_LoadText(&o_Question, 4059);
  sv_LV_LoadText(&o_Caption, 4058);
  const int i_Answer = MessageBoxW(pco->h_GetWindow(), o_Question.o_GetText().data(), o_Caption.o_GetText().data(),
                                   MB_YESNO | MB_ICONQUESTION);
  pco->v_ClearMark(pv_Mark);
  if (i_Answer != IDYES)
  {
    v_Refresh();
    return;
  }
  // Copied because the notifications need them beyond the entry's life in the display.
  const unsigned n_Record = pcso->n_Record, n_Row = pcso->n_Row;
  // In this mode the list only passes the wish on. The TM and the entry stay as they are, and the
  // listener gets the same code and numbers as after a deletion done here.
  if (b_ForwardRequests)
  {
    vv_Speak(nullptr, sn_NotifyDeleteTU, n_Record, n_Row);
    return;
  }
  if (!sb_DeleteTU(m_pco_TM, n_Record))
  {
    v_ReportError();
    v_Refresh();
    return;
  }
  // The display follows only after the TM has deleted the record, so a failed deletion leaves the
  // entry in view.
  v_DeleteEntryFields(n_Entry);
  v_Refresh();
  vv_Speak(nullptr, sn_NotifyDeleteTU, n_Record, n_Row);
  m_apo_Entries.erase(m_apo_Entries.begin() + (n_Entry - 1));
}

void CT_TUList::v_Edit(unsigned n_Entry)
{
  const st_Entry* pcso = pcso_GetEntry(n_Entry);
  if (!pcso || !m_pco_TM)
    return;
  if (b_ForwardRequests)
  {
    vv_Speak(nullptr, sn_NotifyEditTU, pcso->n_Record, pcso->n_Row);
    return;
  }
  CT_TURecord o_Record(m_pco_TM);
  if (!sb_EditTU(m_pco_TM, pcso->n_Record, m_po_Control->h_GetWindow(), &o_Record))
  {
    // No error means that nothing was edited, and the entry stays as it is without a message.
    if (sb_Pending())
      v_ReportError();
    return;
  }
  v_ReplaceEntry(n_Entry, &o_Record);
  v_Refresh();
  // The same code as in the forwarding case above, but with other arguments: there the record
  // number and row, here a pointer to the edited record. That record is a local object, so a
  // listener may use the pointer only during the call.
  vv_Speak(nullptr, sn_NotifyEditTU, static_cast<const CT_TURecord*>(&o_Record));
}

void CT_TUList::v_Change(unsigned n_Entry)
{
  const st_Entry* pcso = pcso_GetEntry(n_Entry);
  if (!pcso || !m_pco_TM || !pco_ChangeRecord)
    return;
  // Copied now, because v_ReplaceEntry destroys the entry that pcso points to before the
  // notification is sent.
  const unsigned n_Record = pcso->n_Record, n_Row = pcso->n_Row;
  CT_TURecord o_Record(m_pco_TM);
  bool b_Changed = false;
  {
    CT_TMLock o_Lock(m_pco_TM, 1, 0);
    if (o_Lock.b_Held())
      b_Load(n_Entry, &o_Record);
  }
  // Reached with an error pending when either the lock or the load failed. The change is then not
  // tried, and the next test reports the error.
  if (!sb_Pending())
    b_Changed = m_pco_TM->b_ApplyGlobalChanges(&o_Record, pco_ChangeRecord);
  if (sb_Pending())
  {
    v_ReportError();
    return;
  }
  // No change is not an error: the user gets a message, and the entry is neither rebuilt nor
  // announced.
  if (!b_Changed)
  {
    if (pco_MessageWindow)
      pco_MessageWindow->v_Message(1, 4171, CT_MessageWindow::es_Urgent, 5);
    return;
  }
  v_ReplaceEntry(n_Entry, &o_Record);
  v_Refresh();
  if (pco_MessageWindow)
    pco_MessageWindow->v_Message(1, 4169, CT_MessageWindow::es_Urgent, 5);
  vv_Speak(nullptr, sn_NotifyTUChanged, n_Record, n_Row);
}

// Applies the change record to each listed TU under one level 2 lock and returns how many were
// changed. On an error the loop stops and the count so far is returned. The TUs already changed
// stay changed, so a caller has to look at the pending error as well as at the number.
unsigned CT_TUList::n_ApplyChanges()
{
  if (!m_pco_TM || !pco_ChangeRecord)
    return 0;
  const char* pcc_Source = pco_ChangeRecord->pc_GetSourceSegment();
  // The indexes are locked only when the change record has a source segment of at least two bytes.
  // Null, an empty string and a single byte all give 0.
  const int i_Indexes = pcc_Source && std::strlen(pcc_Source) > 1 ? 1 : 0;
  CT_TMLock o_Lock(m_pco_TM, 2, i_Indexes);
  if (!o_Lock.b_Held())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  unsigned n_Count = 0;
  for (unsigned n = 1; n <= n_GetEntries(); ++n)
  {
    // Read before v_ReplaceEntry, which destroys this entry. The loop can go on counting, as the
    // new entry takes the same number.
    const unsigned n_Record = m_apo_Entries[n - 1]->n_Record, n_Row = m_apo_Entries[n - 1]->n_Row;
    CT_TURecord o_Record(m_pco_TM);
    if (!b_Load(n, &o_Record))
      break;
    const bool b_Changed = m_pco_TM->b_ApplyGlobalChanges(&o_Record, pco_ChangeRecord);
    if (sb_Pending())
    {
      QLX_ADD_LOCATION();
      break;
    }
    if (!b_Changed)
      continue;
    v_ReplaceEntry(n, &o_Record);
    ++n_Count;
    vv_Speak(nullptr, sn_NotifyTUChanged, n_Record, n_Row);
  }
  return n_Count;
}

namespace
{
// F1 on an item of the open menu: the help page of the item's command, as
// on the panes' menu; the menu then closes. With no item highlighted there
// is no page to ask for.
class CT_MenuHelp final : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    // The count is tested first, since a notification may come without arguments. 0 stands for no
    // command.
    const unsigned n_Command = o_Args.n_GetCount() != 0 ? static_cast<unsigned>(o_Args.i_GetInteger(0)) : 0;
    if (n_Code == CT_PopupMenu::sn_NotifyHelp && n_Command != 0)
      CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(n_Command);
  }
};
}  // namespace

// Shows the menu at a point given in the control's client coordinates and returns the chosen
// command. 0 comes back when the menu could not be made, and vv_Listen then does nothing.
unsigned CT_TUList::n_RunMenu(int x, int y)
{
  // The dialog language's menu, or the program's own when that module has none.
  const CT_LV_Globals* pcco_Globals = CT_LV_Globals::spco_GetGlobals();
  const HINSTANCE h_Program = pcco_Globals->h_GetInstanceHandle();
  HINSTANCE h_Menus = pcco_Globals->h_GetResourceHandle();
  if (!h_Menus || !FindResourceW(h_Menus, sqcz_MenuName, RT_MENU))
    h_Menus = h_Program;
  CT_PopupMenu o_Menu(h_Program, h_Menus);
  const CT_UString o_Name(sqcz_MenuName);
  o_Menu.v_Initialize(&o_Name, 1);
  if (!o_Menu.h_GetWindow())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  CT_MenuHelp o_Help;
  o_Menu.vv_AddListener(&o_Help);
  // Without a TM the level counts as 0, which disables Delete.
  const st_MenuState so =
    so_MenuState(m_pco_TM ? m_pco_TM->i_GetOpenedLevel() : 0, b_ChangesAllowed != 0, pco_ChangeRecord != nullptr);
  if (!so.b_ChangeShown)
    o_Menu.v_DeleteMenuItem(sn_CommandChange);
  else if (!so.b_ChangeEnabled)
    o_Menu.v_EnableMenuItem(sn_CommandChange, 0);
  if (!so.b_DeleteEnabled)
    o_Menu.v_EnableMenuItem(sn_CommandDelete, 0);
  POINT so_Point{x, y};
  ClientToScreen(m_po_Control->h_GetWindow(), &so_Point);
  // The menu takes unsigned coordinates. A point left of the main screen, say x = -300, would turn
  // into a huge number, so negative values become 0.
  return o_Menu.n_GetSelection(static_cast<unsigned>(std::max<LONG>(so_Point.x, 0)),
                               static_cast<unsigned>(std::max<LONG>(so_Point.y, 0)));
}

void CT_TUList::vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args)
{
  CT_MultiFontControl* pco = m_po_Control.get();
  if (n_Code == CT_MultiFontControl::sn_NotifyRButtonDown)
  {
    void* pv_Field = nullptr;
    void* pv_Bracket = nullptr;
    HDC h = h_DC();
    const bool b_On = pco->b_CursorOnSelectable(h, static_cast<int>(o_Args.i_GetInteger(1)),
                                                static_cast<int>(o_Args.i_GetInteger(2)), &pv_Field, &pv_Bracket) &&
                      pv_Field;
    if (b_On)
      pco->v_ClearSelection(h);
    v_ReleaseDC(h);
    // Only a label carries an entry's address, so a right click on text finds no entry and opens
    // no menu.
    const unsigned n_Entry = b_On ? n_EntryOf(pco->pv_GetFieldData(pv_Field)) : 0;
    if (!n_Entry)
    {
      // Passed on unchanged, so that the owner of the list can react to clicks the list has no use
      // for.
      vv_SpeakVA(nullptr, n_Code, o_Args);
      return;
    }
    switch (n_RunMenu(static_cast<int>(o_Args.i_GetInteger(1)), static_cast<int>(o_Args.i_GetInteger(2))))
    {
    case sn_CommandEdit:
      v_Edit(n_Entry);
      break;
    case sn_CommandDelete:
      v_Delete(n_Entry);
      break;
    case sn_CommandChange:
      v_Change(n_Entry);
      break;
    default:
      break;
    }
    return;
  }
  if (n_Code == CT_MultiFontControl::sn_NotifyClickField || n_Code == CT_MultiFontControl::sn_NotifyDoubleClickField)
  {
    // For both kinds of click the first argument is the field that was hit; a right click brings
    // its coordinates in arguments 1 and 2 instead.
    const unsigned n_Entry = n_EntryOf(pco->pv_GetFieldData(const_cast<void*>(o_Args.pv_GetPointer(0))));
    if (n_Entry && m_pco_TM)
    {
      CT_TURecord o_Record(m_pco_TM);
      if (!b_Load(n_Entry, &o_Record))
      {
        v_ReportError();
        return;
      }
      // The popup is placed at the mouse pointer in screen coordinates, as GetCursorPos gives
      // them.
      POINT so{};
      GetCursorPos(&so);
      CT_LV_InfoWindow::sh_ShowTUPopup(pco->h_GetWindow(), &o_Record, so.x, so.y);
      return;
    }
  }
  // Reached by other notifications and by clicks that hit no label or come while there is no TM.
  // Clicks handled above are not passed on.
  vv_SpeakVA(nullptr, n_Code, o_Args);
}
