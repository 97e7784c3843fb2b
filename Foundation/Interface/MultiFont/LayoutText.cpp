// The plain text of a range of fields, and searching the text.
#include "Foundation/Interface/MultiFont/LayoutModel.h"

#include "Platform/Basis/Text/CharProperties.h"

#include <algorithm>

namespace
{
// The text of a range; *ppcco_FirstText gets the first text field met.
std::u16string so_RangeText(const std::vector<CT_MFL_Field*>& rapco_Fields, size_t n_First, unsigned n_FromOffset,
                            size_t n_Last, unsigned n_UptoOffset, const CT_MFL_TextField** ppcco_FirstText)
{
  std::u16string o;
  unsigned n_PreviousBottom = 0;
  // Field places are one-based, so n_First must be at least 1; both callers have checked the end
  // fields through pco_OwnDataField. The paragraph number is one-based too, with 0 for none. Its
  // bottom distance is the starting value for judging the first paragraph field met in the range.
  const CT_MFL_DataField* pcco_From = pco_AsDataField(rapco_Fields[n_First - 1]);
  if (pcco_From->n_GetParagraph() && pcco_From->n_GetParagraph() <= rapco_Fields.size())
    if (const CT_MFL_ParagraphField* pcco = pco_AsParagraphField(rapco_Fields[pcco_From->n_GetParagraph() - 1]))
      n_PreviousBottom = pcco->n_GetBottomDistance();
  for (size_t n = n_First; n <= n_Last; ++n)
  {
    const CT_MFL_Field* pcco = rapco_Fields[n - 1];
    // A hidden field adds neither text nor separator, and a hidden paragraph field leaves
    // n_PreviousBottom as it was.
    if (pcco->b_GetHidden())
      continue;
    if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco))
    {
      if (!*ppcco_FirstText)
        *ppcco_FirstText = pcco_Text;
      const std::u16string_view o_Text(pcco_Text->pcco_GetText()->qcuz_GetString(), pcco_Text->vn_GetLength());
      // Offsets count only in the end fields and are cut to the text, since substr throws on a
      // start past the end. With "Hello" as both first and last field, offsets 1 and 4 give "ell",
      // an end of 9 becomes 5, and a start behind the end gives nothing.
      const size_t n_End = std::min<size_t>(n == n_Last ? n_UptoOffset : o_Text.size(), o_Text.size());
      const size_t n_Start = std::min<size_t>(n == n_First ? n_FromOffset : 0, n_End);
      o.append(o_Text.substr(n_Start, n_End - n_Start));
    }
    else if (const CT_MFL_ParagraphField* pcco_Paragraph = pco_AsParagraphField(pcco))
    {
      // A paragraph boundary becomes a line end if there is spacing on either side of it, below
      // the previous paragraph or above this one, and otherwise a single space.
      o += n_PreviousBottom || pcco_Paragraph->n_GetTopDistance() ? u'\r' : u' ';
      n_PreviousBottom = pcco_Paragraph->n_GetBottomDistance();
    }
    else if (n != n_First)
      o += pco_AsBreakField(pcco) ? u'\r' : u' ';
  }
  return o;
}

bool sb_WordEdge(const std::u16string& ro, size_t n)
{
  return CT_CharProperties::sb_IsSpace(ro[n]) || CT_CharProperties::sb_IsPunct(ro[n]);
}
}  // namespace

void CT_MultiFontLayout::v_GetSelection(const void* pv_FromField, unsigned n_FromOffset, const void* pv_UptoField,
                                        unsigned n_UptoOffset, CT_String* pco_Text) const
{
  // Clearing comes before the field check, so a field of another layout yields an empty text and
  // not the old one.
  pco_Text->vv_Clear();
  if (!pco_OwnDataField(pv_FromField) || !pco_OwnDataField(pv_UptoField))
    return;
  const CT_MFL_TextField* pcco_FirstText = nullptr;
  const CT_UString o_Text(so_RangeText(m_apco_Fields, n_PlaceOf(pco_Field(pv_FromField)), n_FromOffset,
                                       n_PlaceOf(pco_Field(pv_UptoField)), n_UptoOffset, &pcco_FirstText));
  auto* pco_Bytes = dynamic_cast<CT_CString*>(pco_Text);
  // A byte string with code page 0 takes the one of the first text field's font. This must be
  // settled before v_Set hands it the UTF-16 text.
  if (pco_Bytes && pco_Bytes->n_GetCodePage() == 0 && pcco_FirstText && pcco_FirstText->pcco_GetFont())
    pco_Bytes->v_SetCodePage(static_cast<uint32_t>(pcco_FirstText->pcco_GetFont()->i_GetCodePage()));
  pco_Text->v_Set(&o_Text);
}

unsigned CT_MultiFontLayout::n_GetSelectionLength(const void* pv_FromField, unsigned n_FromOffset,
                                                  const void* pv_UptoField, unsigned n_UptoOffset) const
{
  if (!pco_OwnDataField(pv_FromField) || !pco_OwnDataField(pv_UptoField))
    return 0;
  const CT_MFL_TextField* pcco_FirstText = nullptr;
  // Counts UTF-16 units, separators included, by building the same text as v_GetSelection.
  return static_cast<unsigned>(so_RangeText(m_apco_Fields, n_PlaceOf(pco_Field(pv_FromField)), n_FromOffset,
                                            n_PlaceOf(pco_Field(pv_UptoField)), n_UptoOffset, &pcco_FirstText)
                                 .size());
}

bool CT_MultiFontLayout::b_Find(const CT_String* pcco_What, bool b_WholeWord, unsigned n_FromField,
                                unsigned n_FromOffset, unsigned n_LastField, void** ppv_HitField,
                                unsigned* pn_HitOffset, void** ppv_EndField, unsigned* pn_EndOffset) const
{
  CT_UString o_WhatText;
  o_WhatText.v_Set(pcco_What);
  const std::u16string_view o_What(o_WhatText.qcuz_GetString(), o_WhatText.vn_GetLength());
  const size_t n_Last = std::min<size_t>(n_LastField, m_apco_Fields.size());
  // A starting field of 0 is taken as 1, and a last field past the end is cut to the field count.
  // If the start then lies behind the last field, the loop does not run and nothing is found.
  const size_t n_First = std::max(n_FromField, 1u);
  if (o_What.empty())
    return false;
  // The text grows field by field; after each field only its new tail is
  // searched, from where a hit could still end in it. A whole-word hit
  // that ends at the text's end waits for the next character.
  std::u16string o_Text;
  std::vector<std::pair<size_t, size_t>> ao_Ends;  // field place, text length after it
  size_t n_Searched = 0;
  for (size_t n = n_First; n <= n_Last; ++n)
  {
    const CT_MFL_Field* pcco = m_apco_Fields[n - 1];
    if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco))
    {
      const std::u16string_view o_Field(pcco_Text->pcco_GetText()->qcuz_GetString(), pcco_Text->vn_GetLength());
      o_Text.append(o_Field.substr(std::min<size_t>(n == n_First ? n_FromOffset : 0, o_Field.size())));
    }
    else if (pco_AsBreakField(pcco) && !(n == n_First && n_FromOffset))
      o_Text += u' ';
    // A field without text repeats the previous length, so the lookups below can tell which field
    // a position belongs to.
    ao_Ends.emplace_back(n, o_Text.size());
    const bool b_AtLast = n == n_Last;
    for (size_t n_Hit = o_Text.find(o_What, n_Searched); n_Hit != std::u16string::npos;
         n_Hit = o_Text.find(o_What, n_Hit + 1))
    {
      const size_t n_End = n_Hit + o_What.size();
      if (b_WholeWord)
      {
        // The break loses nothing: n_Searched then becomes exactly n_Hit, and the next round finds
        // this hit again with more text behind it.
        if (n_End == o_Text.size() && !b_AtLast)
          break;
        if ((n_Hit > 0 && !sb_WordEdge(o_Text, n_Hit - 1)) || (n_End < o_Text.size() && !sb_WordEdge(o_Text, n_End)))
          continue;
      }
      // Back to fields: the first whose text reaches past the start, and the first that reaches the end.
      auto it_Start = std::find_if(ao_Ends.begin(), ao_Ends.end(), [&](const auto& ro) { return ro.second > n_Hit; });
      // With fields "ab" and "cd" the ends are 2 and 4. A hit on "bc" runs from 1 to 3: it starts
      // in the first field at offset 1 and ends in the second at 3 - 2 = 1. A hit ending at 2
      // stays in the first field, at offset 2.
      auto it_End = std::find_if(ao_Ends.begin(), ao_Ends.end(), [&](const auto& ro) { return ro.second >= n_End; });
      auto n_OffsetOf = [&](decltype(it_Start) it, size_t n_Position) {
        const size_t n_Before = it == ao_Ends.begin() ? 0 : (it - 1)->second;
        // The first field's text was cut at n_FromOffset, so that much is added back: with an
        // offset of 5, position 2 is offset 7 in the field.
        return static_cast<unsigned>(
          n_Position - n_Before +
          (it->first == n_First && pco_AsTextField(m_apco_Fields[n_First - 1]) ? n_FromOffset : 0));
      };
      *ppv_HitField = m_apco_Fields[it_Start->first - 1];
      *pn_HitOffset = n_OffsetOf(it_Start, n_Hit);
      *ppv_EndField = m_apco_Fields[it_End->first - 1];
      *pn_EndOffset = n_OffsetOf(it_End, n_End);
      return true;
    }
    // With 10 units of text and 3 sought, the next search starts at 7, so a hit ending exactly at
    // 10 is met again.
    n_Searched = o_Text.size() >= o_What.size() ? o_Text.size() - o_What.size() : 0;
  }
  // The four outputs are written only on a hit and keep their old values here.
  return false;
}
