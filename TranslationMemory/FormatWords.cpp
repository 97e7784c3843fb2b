// CT_RTF_FormatWords (FormatWords.h).
#include "TranslationMemory/FormatWords.h"

#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Stands for an item that is no text (a group, a control): no word runs
// over it.
constexpr char16_t su_Break = u'\uFFFC';

// A text item's place in the text read as one string.
struct st_Piece
{
  CT_RTF_Item* pco_Item;
  size_t n_Start;
  size_t n_End;
};

// A stretch of the document source in one formatting that holds words.
struct st_Run
{
  size_t n_Start;
  size_t n_End;
  const CT_RTF_Formatting* pcco_Formatting;
};

struct st_Reading
{
  std::u16string o_Text;
  std::vector<st_Piece> ao_Pieces;
};

const CT_RTF_Formatting* spcco_TextFormatting(const CT_RTF_Item* pcco_Item)
{
  if (const auto* pcco = pco_IsA<CT_RTF_StringItem>(pcco_Item))
    return pcco->pco_GetFormatting();
  if (const auto* pcco = pco_IsA<CT_RTF_SpecialItem>(pcco_Item))
    return pcco->pco_GetFormatting();
  return nullptr;
}

// The text of items 1 to n_Last, the special items by their display text,
// every other item except a position as a break.
st_Reading so_Read(const CT_RTF_Text* pcco_Text, unsigned n_Last)
{
  st_Reading so;
  for (unsigned n = 1; n <= n_Last; ++n)
  {
    CT_RTF_Item* pco_Item = pcco_Text->pco_AtGetItem(n);
    const size_t n_Start = so.o_Text.size();
    if (const auto* pcco_String = pco_IsA<CT_RTF_StringItem>(pco_Item))
      so.o_Text += pcco_String->pco_GetString()->o_GetText();
    else if (const auto* pcco_Special = pco_IsA<CT_RTF_SpecialItem>(pco_Item))
    {
      // An optional hyphen shows nothing and splits no word.
      if (pcco_Special->eo_GetID() == CT_RTF_SpecialItem::es_OptionalHyphen)
        continue;
      so.o_Text += CT_RTF_SpecialItem::sqcuz_GetDisplay(pcco_Special->eo_GetID());
    }
    else if (pco_IsA<CT_RTF_Position>(pco_Item) == nullptr)
      so.o_Text += su_Break;
    if (spcco_TextFormatting(pco_Item) != nullptr && so.o_Text.size() > n_Start)
      so.ao_Pieces.push_back({pco_Item, n_Start, so.o_Text.size()});
  }
  return so;
}

// Blanks, and the breaks that stand for groups and controls at a text's
// ends: neither is text that a formatting could be seen on.
bool sb_IsBlank(char16_t u)
{
  return u == su_Break || u == u' ' || u == u'\t' || u == u'\u00A0' || u == u'\u202F' || u == u'\u2007';
}

bool sb_IsWordCharacter(char16_t u)
{
  return (u >= u'0' && u <= u'9') || u == u'_' || CT_CharMappings::su_ToLower(u) != CT_CharMappings::su_ToUpper(u);
}

std::u16string so_Lower(std::u16string_view o)
{
  std::u16string o_Lower(o);
  CT_CharMappings::sv_ToLower(o_Lower.data(), o_Lower.size());
  return o_Lower;
}

// The places where the word stands as whole words in the text.
std::vector<size_t> san_Find(std::u16string_view o_Text, std::u16string_view o_Word)
{
  std::vector<size_t> an;
  for (size_t d = o_Text.find(o_Word); d != std::u16string_view::npos; d = o_Text.find(o_Word, d + 1))
  {
    const size_t n_End = d + o_Word.size();
    const bool b_Before = d == 0 || !sb_IsWordCharacter(o_Text[d - 1]) || !sb_IsWordCharacter(o_Word.front());
    const bool b_After =
      n_End == o_Text.size() || !sb_IsWordCharacter(o_Text[n_End]) || !sb_IsWordCharacter(o_Word.back());
    if (b_Before && b_After)
      an.push_back(d);
  }
  return an;
}

// The one place of the word in the text, the same letters first, then in
// another case; npos when there is none or more than one.
size_t sn_FindOnce(std::u16string_view o_Text, std::u16string_view o_Word)
{
  std::vector<size_t> an = san_Find(o_Text, o_Word);
  if (an.empty())
    an = san_Find(so_Lower(o_Text), so_Lower(o_Word));
  return an.size() == 1 ? an.front() : std::u16string_view::npos;
}

// The formatted runs of the document source: neighbouring text items of
// one formatting that holds a control word.
std::vector<st_Run> sao_Runs(const st_Reading& so)
{
  std::vector<st_Run> ao;
  for (const st_Piece& so_Piece : so.ao_Pieces)
  {
    const CT_RTF_Formatting* pcco = spcco_TextFormatting(so_Piece.pco_Item);
    if (pcco->pcco_GetControls()->n_GetItems() == 0)
      continue;
    if (!ao.empty() && ao.back().n_End == so_Piece.n_Start && ao.back().pcco_Formatting->n_Compare(pcco, 0) == 0)
      ao.back().n_End = so_Piece.n_End;
    else
      ao.push_back({so_Piece.n_Start, so_Piece.n_End, pcco});
  }
  return ao;
}

// The stretch without the blanks at its ends (empty when all blank).
void sv_Trim(const std::u16string& o_Text, size_t* pn_Start, size_t* pn_End)
{
  while (*pn_Start < *pn_End && sb_IsBlank(o_Text[*pn_Start]))
    ++*pn_Start;
  while (*pn_End > *pn_Start && sb_IsBlank(o_Text[*pn_End - 1]))
    --*pn_End;
}

// The target's pieces that hold [n_Start, n_End) take the formatting, the
// string items split at its ends; then the TM adapts them.
void sv_Format(CT_RTF_Text* pco_Target, const st_Reading& so_Target, size_t n_Start, size_t n_End,
               const CT_RTF_Formatting* pcco_Formatting, CT_TranslationMemory* pco_TM)
{
  const st_Piece* pcso_First = nullptr;
  const st_Piece* pcso_Last = nullptr;
  for (const st_Piece& so : so_Target.ao_Pieces)
    if (so.n_End > n_Start && so.n_Start < n_End)
    {
      if (pcso_First == nullptr)
        pcso_First = &so;
      pcso_Last = &so;
    }
  if (pcso_First == nullptr)
    return;
  const unsigned n_FirstOffset =
    n_Start > pcso_First->n_Start ? static_cast<unsigned>(n_Start - pcso_First->n_Start) : 0;
  const unsigned n_LastOffset = static_cast<unsigned>(std::min(n_End, pcso_Last->n_End) - pcso_Last->n_Start);
  CT_RTF_Item* pco_First = pcso_First->pco_Item;
  CT_RTF_Item* pco_Last = pcso_Last->pco_Item;
  pco_Target->v_Format(pcco_Formatting, pco_First, n_FirstOffset, pco_Last, n_LastOffset);
  if (pco_TM == nullptr)
    return;
  // The split may have put the stretch's start into a new item right
  // after the first one.
  unsigned n_From = pco_First->n_GetTextItem();
  if (n_FirstOffset != 0 && pco_IsA<CT_RTF_StringItem>(pco_First) != nullptr)
    ++n_From;
  const unsigned n_To = pco_First == pco_Last ? n_From : pco_Last->n_GetTextItem();
  for (unsigned n = n_From; n <= n_To; ++n)
    if (auto* pco = static_cast<CT_RTF_FormattingItem*>(
          pco_Target->pco_AtGetItem(n)->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType())))
      pco_TM->v_MakeTargetFormatting(pco->pco_GetFormatting(), nullptr);
}
}  // namespace

bool CT_RTF_FormatWords::sb_IsPlain(const CT_RTF_Text* pcco_Text)
{
  for (unsigned n = 1; n <= pcco_Text->n_GetItems(); ++n)
    if (const CT_RTF_Formatting* pcco = spcco_TextFormatting(pcco_Text->pco_AtGetItem(n)))
      if (pcco->pcco_GetControls()->n_GetItems() != 0)
        return false;
  return true;
}

unsigned CT_RTF_FormatWords::sn_Carry(const CT_RTF_Text* pcco_Document, const CT_RTF_Text* pcco_Source,
                                      CT_RTF_Text* pco_Target, CT_TranslationMemory* pco_TM)
{
  // The document's last item ends the segment and is not compared, as in
  // the item walk.
  const unsigned n_Document = pcco_Document->n_GetItems();
  const st_Reading so_Document = so_Read(pcco_Document, n_Document != 0 ? n_Document - 1 : 0);
  const st_Reading so_Source = so_Read(pcco_Source, pcco_Source->n_GetItems());
  // The stretches of the target placed so far, as [start, end).
  std::vector<std::pair<size_t, size_t>> ao_Used;
  unsigned n_Count = 0;
  for (const st_Run& so_Run : sao_Runs(so_Document))
  {
    size_t n_Start = so_Run.n_Start, n_End = so_Run.n_End;
    sv_Trim(so_Document.o_Text, &n_Start, &n_End);
    if (n_Start == n_End)
      continue;
    // Read anew: every placing splits the target's items.
    const st_Reading so_Target = so_Read(pco_Target, pco_Target->n_GetItems());
    size_t n_All = 0, n_AllEnd = so_Document.o_Text.size();
    sv_Trim(so_Document.o_Text, &n_All, &n_AllEnd);
    if (n_Start == n_All && n_End == n_AllEnd)
    {
      size_t n_To = 0, n_ToEnd = so_Target.o_Text.size();
      sv_Trim(so_Target.o_Text, &n_To, &n_ToEnd);
      if (n_To == n_ToEnd || !ao_Used.empty())
        ++n_Count;
      else
      {
        sv_Format(pco_Target, so_Target, n_To, n_ToEnd, so_Run.pcco_Formatting, pco_TM);
        ao_Used.emplace_back(n_To, n_ToEnd);
      }
      continue;
    }
    const std::u16string_view o_Word = std::u16string_view(so_Document.o_Text).substr(n_Start, n_End - n_Start);
    const size_t n_At = sn_FindOnce(so_Target.o_Text, o_Word);
    bool b_Free = n_At != std::u16string_view::npos;
    for (const auto& [n_UsedStart, n_UsedEnd] : ao_Used)
      b_Free = b_Free && (n_At + o_Word.size() <= n_UsedStart || n_At >= n_UsedEnd);
    if (!b_Free || san_Find(so_Document.o_Text, o_Word).size() != 1 ||
        sn_FindOnce(so_Source.o_Text, o_Word) == std::u16string_view::npos)
    {
      ++n_Count;
      continue;
    }
    sv_Format(pco_Target, so_Target, n_At, n_At + o_Word.size(), so_Run.pcco_Formatting, pco_TM);
    // The items split, but the characters keep their places.
    ao_Used.emplace_back(n_At, n_At + o_Word.size());
  }
  return n_Count;
}
