// Machine-translation text (EmitLogos.h).
#include "Foundation/Text/RTF/Write/EmitLogos.h"

#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Strings/String.h"

#include <cstring>
#include <string_view>

// Writes segment text for machine translation, setting fields and groups between tag pairs. Two
// flags carry the state through the walk: whether a tag is open, and whether the last stored text
// ended with a blank. Strings and special items set the blank flag, v_Tag reads it to choose the
// tag's letter, and groups and fields clear it when done. Group and field handlers flip the tag an
// even number of times, so the caller finds it as it was.
CT_RTF_EmitLogos::CT_RTF_EmitLogos(CT_Output& o_Output, const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To)
  : CT_RTF_Emit(o_Output)
{
  vv_Emit(pcco_Text, n_From, n_To);
}

void CT_RTF_EmitLogos::v_Tag()
{
  v_Append(m_b_TagOpen ? "</" : "<");
  v_Append(m_b_BlankBefore ? "LGS-INTR>" : "LGS-INTL>");
  m_b_TagOpen = !m_b_TagOpen;
}

void CT_RTF_EmitLogos::v_EmitStored(std::u16string_view o_Text, int i_CodePage)
{
  CT_RTF_Emit::sv_EmitStoredText(&ro_GetOutput(), o_Text.data(), o_Text.size(), static_cast<uint32_t>(i_CodePage));
  m_b_BlankBefore = !o_Text.empty() && o_Text.back() == u' ';
}

void CT_RTF_EmitLogos::vv_EmitStringItem(const CT_RTF_StringItem* pcco_Item)
{
  if (m_b_TagOpen)
    vv_EmitFormattingItem(pcco_Item);
  v_EmitStored(pcco_Item->pco_GetString()->o_GetText(), pcco_Item->i_GetCodePage());
  if (m_b_TagOpen)
    v_CloseFormatting();
}

void CT_RTF_EmitLogos::vv_EmitSpecialItem(const CT_RTF_SpecialItem* pcco_Item)
{
  v_EmitStored(CT_RTF_SpecialItem::sqcuz_GetDisplay(pcco_Item->eo_GetID()), pcco_Item->i_GetCodePage());
}

void CT_RTF_EmitLogos::v_EmitBaseGroup(const CT_RTF_Group* pcco_Group)
{
  // Strings inside the group change the flag; restoring it gives the tag that follows the same
  // letter as the one before.
  const bool b_BlankBefore = m_b_BlankBefore;
  CT_RTF_Emit::vv_EmitGroup(pcco_Group);
  m_b_BlankBefore = b_BlankBefore;
}

void CT_RTF_EmitLogos::vv_EmitGroup(const CT_RTF_Group* pcco_Group)
{
  v_Tag();
  if (pco_IsA<CT_RTF_Group>(pcco_Group) != nullptr && pcco_Group->h_GetControl() != 0)
  {
    vv_EmitFormattingItem(pcco_Group);
    v_Append("{", 1);
    v_EmitControlWord(pcco_Group->h_GetControl(), pcco_Group->i_GetValue());
    v_Append("}", 1);
  }
  else
    v_EmitBaseGroup(pcco_Group);
  v_CloseFormatting();
  v_Tag();
  m_b_BlankBefore = false;
}

void CT_RTF_EmitLogos::vv_EmitField(const CT_RTF_Field* pcco_Field)
{
  v_Tag();
  vv_EmitFormattingItem(pcco_Field);
  v_Append("{\\field ");
  if (std::strcmp(pcco_Field->qccz_GetID(), "HYPERLINK") != 0)
  {
    v_Append("{\\fldinst ");
    v_EmitEscaped(pcco_Field->qccz_GetID());
    v_Append("}", 1);
  }
  else
  {
    // The formatting opened before the field brace is set aside, so that closing formatting inside
    // the field cannot close that outer group. It is put back before the final v_CloseFormatting.
    const CT_RTF_Formatting* pcco_Outer = pcco_GetOpenFormatting();
    v_SetOpenFormatting(nullptr);
    if (const CT_RTF_Group* pcco_Instruction = pcco_Field->pcco_GetInstruction())
      v_EmitBaseGroup(pcco_Instruction);
    unsigned n_From = 0, n_To = 0;
    if (const CT_RTF_Text* pcco_Result = pcco_Field->pcco_GetResult(&n_From, &n_To))
    {
      vv_EmitFormattingItem(pcco_Field->pcco_GetResult());
      v_Append("{\\fldrslt ");
      // Closes the pair around the link text. After "see ", a link "here" gives an R pair up to
      // this point, the bare text, then an L pair around the closing braces.
      v_Tag();
      vv_Emit(pcco_Result, n_From, n_To);
      v_Tag();
      v_Append("}", 1);
      v_CloseFormatting();
    }
    v_SetOpenFormatting(pcco_Outer);
  }
  v_Append("}", 1);
  v_CloseFormatting();
  v_Tag();
  m_b_BlankBefore = false;
}
