// Control words, control lists and text in RTF (Emit.h).
#include "Foundation/Text/RTF/Write/Emit.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Write/QuoteDBCS.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

#include <charconv>
#include <string>
#include <string_view>

namespace
{
// Shared by the byte escapes below, which index it with one four-bit half of a byte at a time.
constexpr char sac_Hex[] = "0123456789abcdef";

void sv_Append(CT_Output* pco_Output, std::string_view o_Bytes)
{
  // An empty view may carry a null data pointer, so nothing is handed on for it.
  if (!o_Bytes.empty())
    pco_Output->vv_Append(o_Bytes.data(), o_Bytes.size());
}

void sv_AppendNumber(std::string& o_Out, int i_Value)
{
  // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and its error code is not looked at.
  char ac[16];
  const auto o_Result = std::to_chars(ac, ac + sizeof ac, i_Value);
  o_Out.append(ac, o_Result.ptr);
}

void sv_AppendCode(std::string& o_Out, unsigned c)
{
  // Two digits are written whatever the value, from the low eight bits: 0xE4 gives \'e4, 0x0A
  // gives \'0a.
  o_Out += "\\'";
  o_Out += sac_Hex[(c >> 4) & 0x0F];
  o_Out += sac_Hex[c & 0x0F];
}

// "\uN?" for a UTF-16 unit no page byte stands for.
void sv_AppendUnicode(std::string& o_Out, char16_t u)
{
  o_Out += "\\u";
  sv_AppendNumber(o_Out, static_cast<int16_t>(u));
  o_Out += '?';
}

bool sb_IsPlain(char16_t u)
{
  // Backslash and braces are ASCII but would be read as syntax, so they count as not plain and the
  // caller has to escape them.
  return u >= 0x20 && u <= 0x7F && u != '\\' && u != '{' && u != '}';
}

// The bytes of one character in the page, or false when the page has none.
bool sb_Convert(char16_t u, uint32_t n_CodePage, std::string& o_Bytes)
{
  o_Bytes.clear();
  bool b_UsedDefault = false;
  return CT_CodePage::sb_FromUnicode(n_CodePage, &u, 1, o_Bytes, &b_UsedDefault) && !b_UsedDefault && !o_Bytes.empty();
}
}  // namespace

void CT_RTF_Emit::sv_EmitControlWord(CT_Output* pco_Output, unsigned h_Control, int i_Value)
{
  // An unknown handle writes nothing. No delimiter follows the word either: the caller must add
  // one before text that could be read as part of it.
  const CT_RTF_Control* pcco_Control = CT_RTF_Control::spcco_GetControl(h_Control);
  if (pcco_Control == nullptr)
    return;
  std::string o_Word = "\\";
  o_Word += pcco_Control->qccz_GetText();
  bool b_Value = true;
  switch (pcco_Control->eo_GetType())
  {
  // A destination shows its number just when it differs from the default.
  case CT_RTF_Control::es_TypeDestination:
    b_Value = i_Value != pcco_Control->i_GetDefault();
    break;
  case CT_RTF_Control::es_TypeFlag:
  case CT_RTF_Control::es_TypeSymbol:
    b_Value = false;
    break;
  // A toggle is a bare word for any value but 0, and 0 is spelled out: with the text "b", 1 gives
  // \b and 0 gives \b0.
  case CT_RTF_Control::es_TypeToggle:
    b_Value = i_Value == 0;
    break;
  default:
    break;
  }
  if (b_Value)
    sv_AppendNumber(o_Word, i_Value);
  sv_Append(pco_Output, o_Word);
}

namespace
{
// The parser's words for the fonts of the scripts, in the order written.
const unsigned (&sah_ScriptFonts())[3]
{
  // The lookup runs once, at the first call. sv_EmitScriptFonts writes in this order and relies on
  // the hich word being element 0.
  static const unsigned sah[3] = {CT_RTF_Control::sh_GetControl("hich\\af"), CT_RTF_Control::sh_GetControl("dbch\\af"),
                                  CT_RTF_Control::sh_GetControl("loch\\af")};
  return sah;
}
}  // namespace

bool CT_RTF_Emit::sb_IsScriptFontWord(unsigned h_Control)
{
  for (unsigned h : sah_ScriptFonts())
    if (h == h_Control)
      return true;
  return false;
}

void CT_RTF_Emit::sv_EmitScriptFonts(CT_Output* pco_Output, const CT_RTF_Controls* pcco_Controls)
{
  const unsigned(&ah)[3] = sah_ScriptFonts();
  unsigned h_Last = 0;
  for (unsigned h : ah)
  {
    int i_Value = 0;
    // A word the list does not hold is passed over, so h_Last ends as the last one really written.
    if (pcco_Controls->n_GetItem(h, &i_Value) == 0)
      continue;
    sv_EmitControlWord(pco_Output, h, i_Value);
    h_Last = h;
  }
  static const unsigned sh_Loch = CT_RTF_Control::sh_GetControl("loch");
  // As the hich word comes first, being the last one written means that neither of the others
  // followed. \loch then switches back, so that the text behind is not taken for high-ANSI
  // characters.
  if (h_Last == ah[0])
    sv_EmitControlWord(pco_Output, sh_Loch, 1);
}

void CT_RTF_Emit::sv_EmitControls(CT_Output* pco_Output, const CT_RTF_Controls* pcco_Controls)
{
  const unsigned n_Items = pcco_Controls->n_GetItems();
  // Nothing at all for an empty list: with no word before it, the closing blank would be read as
  // text.
  if (n_Items == 0)
    return;
  for (unsigned n = 1; n <= n_Items; ++n)
  {
    unsigned h_Control = 0;
    int i_Value = 0;
    pcco_Controls->v_AtGetItem(n, &h_Control, &i_Value);
    // The script font words are left to sv_EmitScriptFonts, which keeps their order.
    if (!sb_IsScriptFontWord(h_Control))
      sv_EmitControlWord(pco_Output, h_Control, i_Value);
  }
  // The blank ends the last control word and is swallowed by the reader, so following letters or
  // digits do not join the word.
  sv_Append(pco_Output, " ");
}

void CT_RTF_Emit::sv_EmitCharacterCode(CT_Output* pco_Output, int i_Code)
{
  std::string o_Code;
  sv_AppendCode(o_Code, static_cast<unsigned>(i_Code));
  sv_Append(pco_Output, o_Code);
}

void CT_RTF_Emit::sv_EmitControlSymbol(CT_Output* pco_Output, int i_Character)
{
  // The symbol is written as two raw bytes: '~' gives \~.
  const char ac[2] = {'\\', static_cast<char>(i_Character & 0xFF)};
  sv_Append(pco_Output, {ac, 2});
}

void CT_RTF_Emit::sv_EmitText(CT_Output* pco_Output, const char16_t* qcu_Text, size_t n_Length, uint32_t n_CodePage)
{
  std::string o_Out;
  std::string o_Bytes;
  for (size_t n = 0; n < n_Length; ++n)
  {
    const char16_t u = qcu_Text[n];
    if (sb_IsPlain(u))
      o_Out += static_cast<char>(u);
    else if (sb_Convert(u, n_CodePage, o_Bytes))
      for (char c : o_Bytes)
        sv_AppendCode(o_Out, static_cast<unsigned char>(c));
    else
      sv_AppendUnicode(o_Out, u);
  }
  sv_Append(pco_Output, o_Out);
}

void CT_RTF_Emit::sv_EmitStoredText(CT_Output* pco_Output, const char16_t* qcu_Text, size_t n_Length,
                                    uint32_t n_CodePage, bool b_HighAsUnicode)
{
  std::string o_Out;
  // Carries the code page, from which v_QuoteConflictingDBCSChars tells the lead bytes.
  CT_CString o_Run(std::string_view(), n_CodePage);
  std::string o_Bytes;
  size_t n = 0;
  while (n < n_Length)
  {
    const char16_t u = qcu_Text[n];
    if (u == '\\' || u == '{' || u == '}')
    {
      o_Out += '\\';
      o_Out += static_cast<char>(u);
      ++n;
      continue;
    }
    if (u < 0x20 || (b_HighAsUnicode && u > 0x7F))
    {
      // As \uN: a reader takes "\'hh" below 0x20 for a special character,
      // not for a character of the string; a high character as asked.
      sv_AppendUnicode(o_Out, u);
      ++n;
      continue;
    }
    // A run up to the next character written on its own, converted at once;
    // a run with a character the page cannot hold goes character by
    // character so that only that one becomes \uN.
    size_t n_End = n;
    // These tests must mirror the two branches above. The character at n has passed both, so the
    // run holds at least one character; if the conditions drifted apart, n_End could stay at n and
    // the outer loop would not advance.
    while (n_End < n_Length && qcu_Text[n_End] >= 0x20 && qcu_Text[n_End] != '\\' && qcu_Text[n_End] != '{' &&
           qcu_Text[n_End] != '}' && !(b_HighAsUnicode && qcu_Text[n_End] > 0x7F))
      ++n_End;
    o_Bytes.clear();
    bool b_UsedDefault = false;
    CT_CodePage::sb_FromUnicode(n_CodePage, qcu_Text + n, n_End - n, o_Bytes, &b_UsedDefault);
    if (b_UsedDefault)
    {
      o_Bytes.clear();
      std::string o_One;
      for (size_t n_At = n; n_At < n_End; ++n_At)
        if (sb_Convert(qcu_Text[n_At], n_CodePage, o_One))
          o_Bytes += o_One;
        else
          sv_AppendUnicode(o_Bytes, qcu_Text[n_At]);
    }
    // More bytes than characters means that double-byte characters may be present, whose trail
    // byte can equal a backslash or brace. In page 932, U+8868 and "a" are two characters but the
    // three bytes 95 5c 61, and quoting turns them into \'95\'5ca.
    if (o_Bytes.size() > n_End - n)
    {
      o_Run = std::string_view(o_Bytes);
      v_QuoteConflictingDBCSChars(&o_Run);
      o_Out += o_Run.o_GetText();
    }
    else
      o_Out += o_Bytes;
    n = n_End;
  }
  sv_Append(pco_Output, o_Out);
}
