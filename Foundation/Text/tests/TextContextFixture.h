// Test helpers for the text context: a context that opens its protected
// walk steps, paragraphs read as the contexts read them, and a compact
// view of units.
//
// View: the items without positions of other marks (sentences, cursor),
// separated by "|": a coarse segment's start "(s" "(t" "(v" (with the
// sub-segment number) and end "s)"; a string as its text with "/words"
// for its formatting; a note "#FN" ("#EN"), another group "#word"; a
// paragraph marker "^"; a bare end item is left out.
#pragma once

#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Contexts/TextContext.h"
#include "Foundation/Text/tests/CoarseLayout.h"
#include "Foundation/Text/tests/RtfReadFixture.h"
#include "Platform/Basis/Streams/Input.h"

#include <string>

namespace context_test
{
class CT_OpenContext : public CT_TextContext
{
public:
  using CT_TextContext::eo_IsBookmark;
  using CT_TextContext::pco_CreateCoarseSegment;
  using CT_TextContext::pco_GetMatchingCoarseSegment;
  using CT_TextContext::pco_GetVirginAfterTarget;
  using CT_TextContext::v_BuildExternalFormattings;
  using CT_TextContext::v_SetText;
  using CT_TextContext::v_SetUnit;
  using CT_TextContext::v_SkipMoveBookmarks;
  using CT_TextContext::v_ZapBookmarks;

  // English rules and languages (source 1033, target 1031).
  CT_OpenContext()
  {
    pco_GetSegmentator()->v_Set(1033u);
    v_SetSourceDEFLANG(1033);
    v_SetTargetDEFLANG(1031);
  }
};

// Reads RTF (a fragment) into the text with coarse segments, as the
// actors do.
inline void v_Read(CT_RTF_Text* pco_Text, std::string_view o_Rtf)
{
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_TextActors::sv_ParseRTF(&o_Input, pco_Text, 1033, nullptr, nullptr);
}

inline std::string o_View(const CT_RTF_Text& o_Text)
{
  if (!o_Text.b_IsValid())
    return "invalid";
  std::string o_Out;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    std::string o;
    if (const auto* pcco_Position = pco_IsA<const CT_RTF_Position>(pcco))
    {
      if (!CT_RTF_CoarseSegment::spco_OfPosition(pcco_Position))
        continue;
      o = coarse_layout::o_DescribePosition(pcco_Position);
      if (o[0] == '(' && o[1] == 's')
        o = o.substr(0, o.find('='));
    }
    else if (pcco->vpcco_GetType() == CT_RTF_Item::spcco_GetType())
      continue;
    else if (const auto* pcco_Note = pco_IsA<const CT_RTF_Note>(pcco))
      o = std::string("#") + pcco_Note->qccz_GetID();
    else
    {
      o = coarse_layout::o_Describe(*[&] {
        static CT_RTF_Text so_One;
        so_One.v_Set();
        so_One.v_InCopyItems(0, static_cast<int>(n), static_cast<int>(n), &o_Text);
        return &so_One;
      }());
    }
    o_Out += (o_Out.empty() ? "" : "|") + o;
  }
  return o_Out;
}

// The text of the string items, at every depth but notes', in order.
inline std::u16string o_Plain(const CT_RTF_Text& o_Text)
{
  std::u16string o;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    if (const auto* pcco_String = pco_IsA<const CT_RTF_StringItem>(pcco))
      o += pcco_String->pco_GetString()->o_GetText();
  }
  return o;
}
}  // namespace context_test
