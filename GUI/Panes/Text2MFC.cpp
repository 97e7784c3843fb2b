// The emission of a text's items into a multi-font layout (Text2MFC.h).
#include "GUI/Panes/Text2MFC.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Win32/GDI/Gdi.h"

#include <cstdint>
#include <cstring>

namespace
{
// Asks the item itself whether it is a T and returns it as one. The branches below read null as
// "not of this kind" and go on to the next type, so the item passed in must not be null itself.
template <class T>
const T* pcco_KindOf(const CT_RTF_Item* pcco_Item)
{
  return static_cast<const T*>(pcco_Item->vpv_IsKindOf(T::spcco_GetType()));
}

// Field data travels as a void pointer. The handle is widened to pointer size first, so the same
// number always gives the same pointer and can be compared when a field is looked up.
void* pv_Handle(unsigned h)
{
  return reinterpret_cast<void*>(static_cast<uintptr_t>(h));
}

// All bits set. An RGB colour leaves its top byte zero, so this value cannot clash with a real
// one.
constexpr auto sn_Inherit = static_cast<COLORREF>(-1);
}  // namespace

// What one call of v_Emit shares with the nested emissions it makes.
struct CT_RTF_Text2MFC::st_Emission
{
  // The three values stay the same through the whole recursion. As each new field goes in front of
  // the same pv_Before, the fields end up in the order of the items, nested ones included.
  CT_MultiFontControl* pco_Control;
  HDC h_DC;
  void* pv_Before;
};

CT_RTF_Text2MFC::CT_RTF_Text2MFC(const CT_RTF_FontTable* pcco_FontTable, int b_ExpandTags)
  : m_pcco_FontTable(pcco_FontTable), m_b_ExpandTags(b_ExpandTags)
{
}

CT_RTF_Text2MFC::~CT_RTF_Text2MFC() = default;

void CT_RTF_Text2MFC::v_Emit(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To,
                             CT_MultiFontControl* pco_Control, void* pv_Before,
                             const CT_RTF_Formatting* pcco_BaseFormatting, void* pv_Data)
{
  // The control's own DC, or a cache DC of its window, which goes back
  // below: one kept per emission would soon use up the cache.
  st_Emission so{pco_Control, pco_Control->h_GetDC(), pv_Before};
  // Nested calls reuse this DC through the shared record, so it may only go back once the
  // outermost range is done.
  v_EmitRange(so, pcco_Text, n_From, n_To, pcco_BaseFormatting, pv_Data, 0);
  pco_Control->v_ReleaseDC(so.h_DC);
}

void CT_RTF_Text2MFC::v_AddWorkText(st_Emission& ro, void* pv_Data)
{
  ro.pco_Control->pv_AddText(ro.h_DC, &m_o_Work, pv_Data, ro.pv_Before, sn_Inherit, sn_Inherit, false);
}

void CT_RTF_Text2MFC::v_SetWorkID(const char* qccz_ID)
{
  // Builds the placeholder in the work string: "PAGE" becomes "{PAGE}", and a null or empty ID
  // becomes "{}". The step through unsigned char keeps a byte above 127 from being sign-extended
  // into a different UTF-16 unit.
  m_o_Work.v_Assign(u"{");
  // IDs are RTF words: ASCII.
  for (const char* qcc = qccz_ID ? qccz_ID : ""; *qcc; ++qcc)
    m_o_Work.v_Append(static_cast<char16_t>(static_cast<unsigned char>(*qcc)));
  m_o_Work.v_Append(u'}');
}

// Walks the items once and adds the fields that stand for each. It calls itself for a link's
// result and for an expanded TAG group, one level deeper each time; n_Depth ends the recursion at
// sn_MaxNesting.
void CT_RTF_Text2MFC::v_EmitRange(st_Emission& ro, const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To,
                                  const CT_RTF_Formatting* pcco_BaseFormatting, void* pv_Data, unsigned n_Depth)
{
  CT_MultiFontControl* pco_Control = ro.pco_Control;
  const auto v_AddPicture = [&](HBITMAP h_Bitmap) {
    // Starts as zeros, so a null bitmap gives a field of 0 by 0 that still carries sh_PICT.
    BITMAP so_Bitmap{};
    if (h_Bitmap)
      GetObjectW(h_Bitmap, sizeof so_Bitmap, &so_Bitmap);
    pco_Control->pv_AddGraphic(ro.h_DC, h_Bitmap, static_cast<unsigned>(so_Bitmap.bmWidth),
                               static_cast<unsigned>(so_Bitmap.bmHeight), pv_Handle(sh_PICT), ro.pv_Before,
                               static_cast<CT_MFL_Field::et_Alignment>(1), sn_Inherit, false);
  };

  pco_Control->v_ResetFormatting();
  const CT_RTF_Formatting* pcco_Applied = nullptr;  // the formatting last applied; null: none
  // For a text of 5 items, both 0 and 9 become 5. In an empty text n_To becomes 0 and the loop
  // does not run, as the items count from 1.
  if (n_To == 0 || n_To > pcco_Text->n_GetItems())
    n_To = pcco_Text->n_GetItems();
  for (unsigned n = n_From ? n_From : 1; n <= n_To; ++n)
  {
    const CT_RTF_FormattingItem* pcco_Item =
      pcco_KindOf<CT_RTF_FormattingItem>(pcco_Text->pco_InGetItem(static_cast<int>(n)));
    if (!pcco_Item)
      continue;
    sb_Caps = 0;
    if (pcco_KindOf<CT_RTF_Paragraph>(pcco_Item))
    {
      // Only the first paragraph item can supply the base, and only if the caller gave none. Later
      // ones leave it alone, and no paragraph item adds a field.
      if (!pcco_BaseFormatting)
        pcco_BaseFormatting = pcco_Item->pco_GetFormatting();
      continue;
    }
    const CT_RTF_Formatting* pcco_Formatting = pcco_Item->pco_GetFormatting();
    // Compared by content, not by address: a run of items with equal formatting sets the layout up
    // once.
    if (!pcco_Applied || pcco_Formatting->n_Compare(pcco_Applied, 0) != 0)
    {
      // Starts from nothing, then lays the base and the item's own formatting on top, so the item
      // wins where both name a property and nothing stays over from the previous item.
      pco_Control->v_ResetFormatting();
      if (pcco_BaseFormatting)
        sv_Format2MFC(pcco_BaseFormatting, m_pcco_FontTable, pco_Control, 0);
      sv_Format2MFC(pcco_Formatting, m_pcco_FontTable, pco_Control, 0);
      pcco_Applied = pcco_Formatting;
    }

    if (const auto* pcco_String = pcco_KindOf<CT_RTF_StringItem>(pcco_Item))
    {
      const auto n_Language = static_cast<unsigned>(pcco_String->i_GetLanguage());
      const auto n_CodePage = static_cast<unsigned>(pcco_String->i_GetCodePage());
      // The language is used only if its default ANSI code page is the string's own. Otherwise the
      // code page decides: a German string marked with code page 1251 gets the default locale of
      // 1251.
      pco_Control->v_SetLocale(CT_LocaleInfo::sn_GetDefaultANSICodePage(n_Language) == n_CodePage
                                 ? n_Language
                                 : CT_LocaleInfo::sn_GetDefaultCPLocale(n_CodePage));
      if (sb_Caps)
      {
        m_o_Work = *pcco_String->pco_GetString();
        CT_CharMappings::sv_ToUpper(&m_o_Work);
        v_AddWorkText(ro, pv_Data);
      }
      else
        pco_Control->pv_AddText(ro.h_DC, pcco_String->pco_GetString(), pv_Data, ro.pv_Before, sn_Inherit, sn_Inherit,
                                false);
    }
    else if (const auto* pcco_Special = pcco_KindOf<CT_RTF_SpecialItem>(pcco_Item))
    {
      switch (pcco_Special->eo_GetID())
      {
      case CT_RTF_SpecialItem::es_LineBreak:
        // The picture goes in before the break, so it stands at the end of the line it closes.
        v_AddPicture(sh_GetLineBreak());
        pco_Control->pv_AddBreak(ro.h_DC, ro.pv_Before);
        break;
      case CT_RTF_SpecialItem::es_OptionalHyphen:
        break;
      case CT_RTF_SpecialItem::es_Tab:
        v_AddPicture(sh_GetTab());
        break;
      default:
      {
        const char16_t* qcuz_Display = CT_RTF_SpecialItem::sqcuz_GetDisplay(pcco_Special->eo_GetID());
        m_o_Work.v_Assign(qcuz_Display ? qcuz_Display : u"");
        v_AddWorkText(ro, pv_Data);
        break;
      }
      }
    }
    else if (const auto* pcco_Note = pcco_KindOf<CT_RTF_Note>(pcco_Item))
    {
      // The mark: the last string or mark character before the note decides.
      // Without one nothing shows (the work string holds nothing of the
      // previous item).
      m_o_Work.v_Assign(u"");
      const CT_RTF_Text* pcco_Reference = pcco_Note->pcco_GetTextReference();
      // Runs to the end without stopping, as each later mark overwrites the one before.
      for (unsigned k = 1; k <= pcco_Reference->n_GetItems(); ++k)
      {
        const CT_RTF_Item* pcco_Mark = pcco_Reference->pco_InGetItem(static_cast<int>(k));
        if (const auto* pcco_MarkText = pcco_KindOf<CT_RTF_StringItem>(pcco_Mark))
        {
          const std::u16string_view o_Mark = pcco_MarkText->pco_GetString()->o_GetText();
          m_o_Work.v_Assign(u"\t  ");
          // The mark goes in so that up to two characters follow the tab: "1" at 2 gives tab,
          // blank, "1", blank; "12" at 1 gives tab, "12", two blanks. From three characters on it
          // goes in at 0, before the tab, which also keeps the subtraction from wrapping below
          // zero.
          m_o_Work.v_Insert(o_Mark.size() >= 3 ? 0 : 3 - o_Mark.size(), o_Mark);
        }
        else if (pcco_KindOf<CT_RTF_SpecialItem>(pcco_Mark))
          m_o_Work.v_Assign(pcco_Note->eo_GetType() == CT_RTF_Note::es_Footnote ? u" fn " : u" en ");
      }
      pco_Control->v_SetScript(CT_MFL_FontField::es_Superscript);
      v_AddWorkText(ro, pv_Data);
      // The next item with equal formatting is not set up again, so the superscript has to be
      // switched off here.
      pco_Control->v_SetScript(CT_MFL_FontField::es_Normal);
    }
    else if (const auto* pcco_Field = pcco_KindOf<CT_RTF_Field>(pcco_Item))
    {
      if (std::strcmp(pcco_Field->qccz_GetID(), "HYPERLINK") != 0)
      {
        v_SetWorkID(pcco_Field->qccz_GetID());
        v_AddWorkText(ro, pv_Data);
        continue;
      }
      v_AddPicture(sh_GetHyperlink());
      unsigned n_ResultFrom = 0, n_ResultTo = 0;
      const CT_RTF_Text* pcco_Result = pcco_Field->pcco_GetResult(&n_ResultFrom, &n_ResultTo);
      // Without a result, or at the depth limit, the picture alone stands for the link.
      if (pcco_Result && n_Depth < sn_MaxNesting)
      {
        // The result's base is the outer base with the result group's formatting melted in. It is
        // a local copy, so the outer base stays unchanged for the items after the link.
        CT_RTF_Formatting o_Base;
        if (pcco_BaseFormatting)
          o_Base.v_Set(pcco_BaseFormatting, 0);
        if (const CT_RTF_Group* pcco_ResultGroup = pcco_Field->pcco_GetResult())
          o_Base.v_Melt(pcco_ResultGroup->pco_GetFormatting());
        v_EmitRange(ro, pcco_Result, n_ResultFrom, n_ResultTo, &o_Base, pv_Handle(sh_FLDRSLT), n_Depth + 1);
      }
      // The nested range has changed the control's current formatting. Forgetting the last one
      // applied forces a fresh setup; otherwise a following item equal to the one before the link
      // would take on the link's look.
      pcco_Applied = nullptr;
    }
    else if (const auto* pcco_Group = pcco_KindOf<CT_RTF_Group>(pcco_Item))
    {
      if (std::strcmp(pcco_Group->qccz_GetID(), "PICT") == 0)
      {
        v_AddPicture(sh_GetPicture());
        pcco_Applied = nullptr;
      }
      else if (pcco_Group->h_GetControl() == sh_DO)
      {
        v_AddPicture(sh_GetDrawing());
        pcco_Applied = nullptr;
      }
      else if (m_b_ExpandTags && std::strcmp(pcco_Group->qccz_GetID(), "TAG") == 0 && n_Depth < sn_MaxNesting)
      {
        // From 1 to 0 means the whole content. It gets the same base and data as its surroundings,
        // so text in a tag inside a link result still carries sh_FLDRSLT.
        v_EmitRange(ro, pcco_Group->pcco_GetContent(), 1, 0, pcco_BaseFormatting, pv_Data, n_Depth + 1);
        pcco_Applied = nullptr;
      }
      else
      {
        v_SetWorkID(pcco_Group->qccz_GetID());
        v_AddWorkText(ro, pv_Data);
      }
    }
  }
}
