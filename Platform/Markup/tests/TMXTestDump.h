// Compact dumps of the TMX model for the markup tests.
#pragma once

#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Markup/TMXModel.h"

#include <string>

inline std::string so_Utf8(std::u16string_view o)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o.data(), o.size(), o_Out);
  return o_Out;
}

// "{S en-US:text|ph(code)}": S for the source mark, the variant's language
// (its code, or "?code" when unknown), text parts as they are, inline parts
// as kind(text).
inline std::string so_DumpVariant(const CT_TMXTUV& o)
{
  std::string o_Out = "{";
  if (o.n_Source != 0)
    o_Out += "S ";
  const std::string o_Code = CT_TMXValues::so_LanguageCode(o.n_Locale);
  if (o_Code.empty())
  {
    o_Out += '?';
    o_Out += so_Utf8(o.o_Language.o_GetText());
  }
  else
    o_Out += o_Code;
  o_Out += ":";
  bool b_First = true;
  for (const auto& pco_Part : o.apco_Content)
  {
    if (!b_First)
      o_Out += "|";
    b_First = false;
    const std::string o_Text = so_Utf8(pco_Part->o_Text.o_GetText());
    if (pco_IsA<CT_TMXText>(pco_Part.get()))
      o_Out += o_Text;
    else
    {
      std::string o_Kind = pco_Part->vpcco_GetType()->qccz_GetName() + 6;  // past "CT_TMX"
      for (char& c : o_Kind)
        c = static_cast<char>(c | 0x20);
      o_Out += o_Kind + "(" + o_Text + ")";
    }
  }
  return o_Out + "}";
}

// Unit: its set attributes, its props and its variants.
inline std::string so_DumpUnit(const CT_TMXTU& o)
{
  std::string o_Out;
  const auto v_Item = [&o_Out](const std::string& o_Item) {
    if (!o_Out.empty())
      o_Out += " ";
    o_Out += o_Item;
  };
  if (o.o_CreationDate.n_GetTime() != 0)
    v_Item("created=" + CT_TMXValues::so_FormatDate(o.o_CreationDate));
  if (o.o_CreationID.vn_GetLength() != 0)
    v_Item("by=" + so_Utf8(o.o_CreationID.o_GetText()));
  if (o.o_ChangeDate.n_GetTime() != 0)
    v_Item("changed=" + CT_TMXValues::so_FormatDate(o.o_ChangeDate));
  if (o.o_ChangeID.vn_GetLength() != 0)
    v_Item("changedby=" + so_Utf8(o.o_ChangeID.o_GetText()));
  if (o.o_LastUsageDate.n_GetTime() != 0)
    v_Item("used=" + CT_TMXValues::so_FormatDate(o.o_LastUsageDate));
  if (o.n_UsageCount != 0)
    v_Item("count=" + std::to_string(o.n_UsageCount));
  for (const CT_TMXProp& o_Prop : o.ao_Props)
  {
    const std::string o_Type = so_Utf8(o_Prop.o_Type.o_GetText());
    v_Item("[" + o_Type + "=" + so_Utf8(o_Prop.o_Value.o_GetText()) + "]");
  }
  for (const auto& pco_Variant : o.apco_Variants)
    v_Item(so_DumpVariant(*pco_Variant));
  return o_Out;
}
