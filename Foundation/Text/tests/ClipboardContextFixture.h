// Test helpers for the clipboard contexts: one request of the word
// processor's link (open, unit, edit, close) over the in-memory clipboard,
// and the paragraph the context wrote back.
#pragma once

#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Foundation/Text/tests/TextContextFixture.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/Clipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace clipboard_test
{
using namespace context_test;

// The header every test document starts with: a font, two colours, and
// the marker style the shell takes the tag formatting from.
inline const std::string so_Header = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                                     "{\\stylesheet{\\s0 Normal;}{\\*\\cs10 \\additive\\v quelixMark;}}";

// A context configured as the shell configures it: English rules, source
// 1033, target 1031 (or the given one), text colours 1 (source), 2 and 3.
class CT_TestClipboardContext : public CT_RTFClipboardContext
{
public:
  explicit CT_TestClipboardContext(int i_Target = 1031)
  {
    pco_GetSegmentator()->v_Set(1033u);
    v_SetSourceDEFLANG(1033);
    v_SetTargetDEFLANG(i_Target);
    v_SetTextColors(1, 2, 3);
  }
  using CT_ClipboardContext::v_GiveBordersShading;
};

inline void v_PutOnClipboard(std::string_view o_Rtf)
{
  const CT_Buffer o(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
  CT_Clipboard::sv_Set(&o, CT_ClipboardContext::sacc_Format);
}

inline std::string o_FromClipboard()
{
  CT_Buffer o;
  CT_Clipboard::sv_Get(&o, CT_ClipboardContext::sacc_Format);
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}

// Plain text of a side of the current unit.
inline std::string o_Side(CT_RTFClipboardContext* pco, bool b_Target)
{
  const CT_RTF_CoarseSegment* pcco = b_Target ? pco->pco_GetTarget() : pco->pco_GetSource();
  CT_RTF_Text o;
  o.v_InCopyItems(0, static_cast<int>(pcco->n_InGetPosition(1)) + 1, static_cast<int>(pcco->n_InGetPosition(2)) - 1,
                  pco->pco_GetText());
  return rtf_read_test::o_Utf8(o_Plain(o));
}

// The unit's target becomes its source with the letters upper-cased (the
// strings of the side's top level), and the cursor goes just inside the
// target (b_Behind: right behind the unit), as a translation command leaves
// them.
inline void v_TranslateUpperAt(CT_RTFClipboardContext* pco, bool b_Behind)
{
  CT_RTF_Text o_Target;
  const CT_RTF_CoarseSegment* pcco_Source = pco->pco_GetSource();
  o_Target.v_InCopyItems(0, static_cast<int>(pcco_Source->n_InGetPosition(1)) + 1,
                         static_cast<int>(pcco_Source->n_InGetPosition(2)) - 1, pco->pco_GetText());
  for (unsigned n = 1; n <= o_Target.n_GetItems(); ++n)
    if (auto* pco_String = pco_IsA<CT_RTF_StringItem>(o_Target.pco_AtGetItem(n)))
    {
      std::u16string o(pco_String->pco_GetString()->o_GetText());
      for (char16_t& u : o)
        if (u >= u'a' && u <= u'z')
          u = static_cast<char16_t>(u - 32);
      pco_String->pco_GetString()->v_Set(o.data(), o.size());
    }
  pco->v_SetTargetText(1, -1, &o_Target);
  const CT_RTF_CoarseSegment* pcco_Target = pco->pco_GetTarget();
  pco->v_SetCurrent(pco->pco_GetText(),
                    b_Behind ? pcco_Target->n_InGetPosition(2) + 1 : pcco_Target->n_InGetPosition(1) + 1);
}

inline void v_TranslateUpper(CT_RTFClipboardContext* pco)
{
  v_TranslateUpperAt(pco, false);
}

struct st_Result
{
  unsigned n_Error = 0;  // pending after the unit step (cleared)
  std::string o_Source;  // the unit found
  std::string o_Target;
  std::string o_Written;  // what the close put on the clipboard
};

// One request: the document on the clipboard (or given as bytes), the unit,
// then the edit (may be null) and the close with the colours.
inline st_Result so_Request(CT_RTFClipboardContext* pco, std::string_view o_Rtf, bool b_Given, unsigned n_Source,
                            unsigned n_Target, const std::function<void(CT_RTFClipboardContext*)>& o_Edit = {})
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_ClearError();
  CT_Clipboard::sv_Empty();
  st_Result so;
  if (b_Given)
  {
    const CT_Buffer o(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
    pco->vv_Open(&o);
  }
  else
  {
    v_PutOnClipboard(o_Rtf);
    pco->vv_Open(nullptr);
  }
  if (pco->pco_GetNewHeader()->pco_GetStyleSheet())
    if (const CT_RTF_Style* pcco_Mark = pco->pco_GetNewHeader()->pco_GetStyleSheet()->pco_GetStyle(u"quelixMark"))
      pco->v_SetTagFormatting(pcco_Mark);
  if (pco->vb_GetNextUnit())
  {
    so.o_Source = o_Side(pco, false);
    so.o_Target = o_Side(pco, true);
    if (o_Edit)
      o_Edit(pco);
  }
  so.n_Error = pco_Errors->n_GetErrorCode();
  pco_Errors->v_ClearError();
  CT_Clipboard::sv_Empty();
  pco->vv_Close(n_Source, n_Target);
  EXPECT_FALSE(pco_Errors->b_IsPending());
  pco_Errors->v_ClearError();
  so.o_Written = o_FromClipboard();
  pco_Errors->v_ClearError();
  return so;
}

// The body of a written document: from its first paragraph marker (the
// test documents' bodies start with \pard) to the end, without the closing
// "}" CR LF.
inline std::string o_Body(const std::string& o_Written)
{
  const size_t n = o_Written.find("\\pard");
  if (n == std::string::npos || o_Written.size() < n + 3)
    return o_Written;
  return o_Written.substr(n, o_Written.size() - n - 3);
}

// The body in short: CR LF left out, the writer's fixed pieces as tokens:
// [box N] a box in colour N, [hid] and [vis] the hidden and visible breaks,
// [end] the hidden mark that ends an open side, [^] the cursor, and each
// marker tag as its marker ({0>, <}NN{>, <0}, {N>, <N}).
inline std::string o_Compact(std::string o)
{
  auto v_Replace = [&o](const std::string& o_From, const std::string& o_To) {
    for (size_t n = o.find(o_From); n != std::string::npos; n = o.find(o_From, n + o_To.size()))
      o.replace(n, o_From.size(), o_To);
  };
  v_Replace("\r\n", "");
  v_Replace(
    "\\box\\brdrs\\brdrw15\\brsp20\\brdrcf16\\brdrbtw\\brdrs\\brdrw15\\brsp20\\brdrcf16\\shading2500\\cbpat8\\cfpat",
    "[box ");
  for (size_t n = o.find("[box "); n != std::string::npos; n = o.find("[box ", n + 1))
  {
    const size_t n_Blank = o.find(' ', n + 5);
    o.at(n_Blank) = ']';
  }
  v_Replace("{\\v1\\par }", "[hid]");
  v_Replace("{\\v0\\par }", "[vis]");
  v_Replace("{\\cs0\\sa0\\sb0\\sl1\\v0\\par}}", "[end]");
  v_Replace("\\_\\{\\}\\_", "[^]");
  v_Replace("{\\plain \\cs10\\v ", "{tag ");
  v_Replace("\\{", "{");
  v_Replace("\\}", "}");
  return o;
}
}  // namespace clipboard_test
