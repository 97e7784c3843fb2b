// Test helpers for the fine segmentation: paragraphs built in memory around
// one virgin coarse segment, a tools set with fixed word lists, and
// compact descriptions of pieces and sentences.
//
// A paragraph is a list of parts: text (a string item), a special item by
// ID, a pattern group (ID and value), a group with a destination word, the
// cursor (a plain position) or a string item with its own \lang. The text
// reads: paragraph marker (with \lang when given), coarse start, the parts,
// coarse end.
//
// A piece is described as "text|stop|characters/words|extras": the text of
// its items (a special item as the character it reads as, a group as
// {ID}), the stop ('.', TAB, LF, or - for none), and the properties that
// are set: dN dots, bN blanks after, tN tabs after, ld single letter dot,
// od ordinal number, ns number stop, fa list abbreviation, ga guessed
// abbreviation, lc followed by lower case, of ordinal follower, gN group
// flags.
#pragma once

#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Text/RTF/Segment/BuildFine.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/RtfReadFixture.h"
#include "Platform/Basis/Containers/CompList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fine_test
{
struct st_Part
{
  enum et_Kind
  {
    ek_Text,
    ek_Special,
    ek_Pattern,
    ek_Destination,
    ek_Cursor,
    ek_Item,
  } eo_Kind;
  std::u16string o_Text;                            // the text; the ID of a pattern group; the destination word
  int i_Value = 0;                                  // the special ID, the pattern group's value
  std::function<CT_RTF_Item*()> pf_Make = nullptr;  // makes the item of ek_Item
};

inline st_Part so_Text(std::u16string o)
{
  return {st_Part::ek_Text, std::move(o)};
}
inline st_Part so_Special(CT_RTF_SpecialItem::et_ID eo_ID)
{
  return {st_Part::ek_Special, u"", static_cast<int>(eo_ID)};
}
inline st_Part so_Pattern(std::u16string o_ID, int i_Value)
{
  return {st_Part::ek_Pattern, std::move(o_ID), i_Value};
}
inline st_Part so_Destination(std::u16string o_Word)
{
  return {st_Part::ek_Destination, std::move(o_Word)};
}
inline st_Part so_Cursor()
{
  return {st_Part::ek_Cursor, u""};
}
// Any item, made when the paragraph is built.
inline st_Part so_Item(std::function<CT_RTF_Item*()> pf_Make)
{
  return {st_Part::ek_Item, u"", 0, std::move(pf_Make)};
}

// A tools set with fixed lists (nothing loaded from the resource file).
inline std::unique_ptr<CT_LinguisticTools> po_FakeTools(std::initializer_list<const char16_t*> ao_Abbreviations,
                                                        std::initializer_list<const char16_t*> ao_Followers)
{
  auto po = std::make_unique<CT_LinguisticTools>(CT_Language::et_Primary(9), CT_Language::et_Sub(1));
  CT_CompList o_Abbreviations, o_Followers;
  for (const char16_t* qcuz : ao_Abbreviations)
    o_Abbreviations.b_Add(qcuz, 0);
  for (const char16_t* qcuz : ao_Followers)
    o_Followers.b_Add(qcuz, 0);
  po->v_SetUserAbbreviations(&o_Abbreviations);
  po->v_SetUserOrdinalFollowers(&o_Followers);
  return po;
}

struct st_Paragraph
{
  CT_RTF_Text o_Text;
  CT_RTF_CoarseSegment* pco_Segment = nullptr;  // owned by the text
  CT_RTF_Item* pco_Cursor = nullptr;

  // b_Paragraph: with a paragraph marker at the head (its \lang when i_Lang).
  explicit st_Paragraph(const std::vector<st_Part>& ao_Parts, bool b_Paragraph = true, int i_Lang = 0)
  {
    if (b_Paragraph)
    {
      auto* pco = new CT_RTF_Paragraph;
      if (i_Lang)
      {
        int i_Old = 0;
        pco->pco_GetFormatting()->n_TakeItem(CT_RTF_Control::sh_GetControl("lang"), i_Lang, &i_Old);
      }
      o_Text.v_InTakeItem(0, pco);
    }
    pco_Segment = new CT_RTF_CoarseSegment;
    pco_Segment->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
    v_Position(pco_Segment, 1);
    for (const st_Part& so : ao_Parts)
      switch (so.eo_Kind)
      {
      case st_Part::ek_Text:
      {
        auto* pco = new CT_RTF_StringItem;
        pco->pco_GetString()->v_Set(so.o_Text.c_str(), so.o_Text.size());
        o_Text.v_InTakeItem(0, pco);
        break;
      }
      case st_Part::ek_Special:
      {
        auto* pco = new CT_RTF_SpecialItem;
        pco->v_SetID(static_cast<CT_RTF_SpecialItem::et_ID>(so.i_Value));
        o_Text.v_InTakeItem(0, pco);
        break;
      }
      case st_Part::ek_Pattern:
      {
        auto* pco = new CT_RTF_Group;
        const std::string o_ID(so.o_Text.begin(), so.o_Text.end());
        pco->vv_SetID(o_ID.c_str(), static_cast<unsigned>(o_ID.size()));
        pco->vv_SetValue(so.i_Value);
        auto* pco_Inside = new CT_RTF_StringItem;
        pco_Inside->pco_GetString()->v_Set(u"<x>");
        pco->pcco_GetContent()->v_InTakeItem(0, pco_Inside);
        o_Text.v_InTakeItem(0, pco);
        break;
      }
      case st_Part::ek_Destination:
      {
        auto* pco = new CT_RTF_Group;
        const std::string o_Word(so.o_Text.begin(), so.o_Text.end());
        pco->vv_SetControl(CT_RTF_Control::sh_GetControl(o_Word.c_str()));
        pco->v_SetIgnoreUnknown(1);
        o_Text.v_InTakeItem(0, pco);
        break;
      }
      case st_Part::ek_Item:
        o_Text.v_InTakeItem(0, so.pf_Make());
        break;
      case st_Part::ek_Cursor:
        pco_Cursor = new CT_RTF_Position;
        o_Text.v_InTakeItem(0, pco_Cursor);
        break;
      }
    v_Position(pco_Segment, 2);
  }

  void v_Position(CT_RTF_Mark* pco_Mark, unsigned n_Slot)
  {
    auto* pco = new CT_RTF_Position;
    o_Text.v_InTakeItem(0, pco);
    pco_Mark->v_AtTakePosition(n_Slot, pco);
  }

  // The pieces in mark order.
  std::vector<CT_RTF_FineSegment*> ao_Pieces() const
  {
    std::vector<CT_RTF_FineSegment*> ao;
    for (CT_RTF_Mark* pco = o_Text.pco_OfGetMark(1, nullptr); pco; pco = o_Text.pco_OfGetMark(1, pco))
      if (auto* pco_Fine = pco_IsA<CT_RTF_FineSegment>(pco))
        ao.push_back(pco_Fine);
    return ao;
  }
};

// The text of the items from the start of one piece to the end of another.
inline std::string o_Span(const CT_RTF_FineSegment* pcco_First, const CT_RTF_FineSegment* pcco_Last)
{
  const CT_RTF_Text* pcco_Text = pcco_First->pco_GetText();
  std::u16string o;
  for (unsigned n = pcco_First->n_InGetPosition(1) + 1; n < pcco_Last->n_InGetPosition(2); ++n)
  {
    const CT_RTF_Item* pcco = pcco_Text->pco_AtGetItem(n);
    if (const auto* pcco_String = pco_IsA<const CT_RTF_StringItem>(pcco))
      o += pcco_String->pco_GetString()->o_GetText();
    else if (const auto* pcco_Special = pco_IsA<const CT_RTF_SpecialItem>(pcco))
      o += pcco_Special->eo_GetID() == CT_RTF_SpecialItem::es_NonBreakingSpace ? u'~' : u'^';
    else if (const auto* pcco_Group =
               static_cast<const CT_RTF_Group*>(pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
    {
      const std::string_view o_ID = pcco_Group->qccz_GetID();
      o += u'{';
      o.append(o_ID.begin(), o_ID.end());
      o += u'}';
    }
  }
  return rtf_read_test::o_Utf8(o);
}

inline std::string o_Describe(const CT_RTF_FineSegment* pcco)
{
  const CT_RTF_FineSegment::st_StopProperties& so = *pcco->pso_GetStopProperties();
  std::string o = o_Span(pcco, pcco) + "|";
  o += so.u_StopCharacter == u'\t'   ? "TAB"
       : so.u_StopCharacter == u'\n' ? "LF"
       : so.u_StopCharacter == 0     ? "-"
                                     : rtf_read_test::o_Utf8(std::u16string(1, so.u_StopCharacter));
  o += '|';
  o += std::to_string(so.n_Characters) + "/" + std::to_string(so.n_Words) + "|";
  // A flag's token, followed by its count where it has one.
  const auto v_Add = [&](bool b, const char* qccz_Token, const std::string& o_Count = "") {
    if (!b)
      return;
    if (o.back() != '|')
      o += ' ';
    o += qccz_Token;
    o += o_Count;
  };
  v_Add(so.n_Dots, "d", std::to_string(so.n_Dots));
  v_Add(so.n_BlanksAfter, "b", std::to_string(so.n_BlanksAfter));
  v_Add(so.n_TabsAfter, "t", std::to_string(so.n_TabsAfter));
  v_Add(so.b_SingleLetterDot, "ld");
  v_Add(so.b_OrdinalNumber, "od");
  v_Add(so.b_NumberStop, "ns");
  v_Add(so.b_ListAbbreviation, "fa");
  v_Add(so.b_GuessedAbbreviation, "ga");
  v_Add(so.b_FollowedByLowerCase, "lc");
  v_Add(so.b_OrdinalFollower, "of");
  v_Add(so.n_GroupFlags, "g", std::to_string(so.n_GroupFlags));
  return o;
}

// The piece after the given one in mark order; null at the end.
inline CT_RTF_FineSegment* pco_NextPiece(const CT_RTF_FineSegment* pcco)
{
  const CT_RTF_Text* pcco_Text = pcco->pco_GetText();
  for (CT_RTF_Mark* pco = pcco_Text->pco_OfGetMark(1, pcco); pco; pco = pcco_Text->pco_OfGetMark(1, pco))
    if (auto* pco_Fine = pco_IsA<CT_RTF_FineSegment>(pco))
      return pco_Fine;
  return nullptr;
}

// Cuts the whole paragraph into sentences as a document walk does: each
// sentence starts at the piece after the last one's end, pulling no
// preceding pieces in.
inline std::vector<std::string> ao_Sentences(const st_Paragraph& o_Paragraph, const CT_RTF_Segmentator& o_Rules)
{
  std::vector<std::string> ao;
  const std::vector<CT_RTF_FineSegment*> apco = o_Paragraph.ao_Pieces();
  CT_RTF_FineSegment* pco_First = apco.empty() ? nullptr : apco.front();
  while (pco_First)
  {
    CT_RTF_FineSegment* pco_Last = o_Rules.pco_DetermineSegment(&pco_First, 0);
    if (!pco_Last)
      break;
    ao.push_back(o_Span(pco_First, pco_Last));
    pco_First = pco_NextPiece(pco_Last);
  }
  return ao;
}
}  // namespace fine_test
