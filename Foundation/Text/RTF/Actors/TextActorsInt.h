// Inside the text library: the font and style copies shared by the text
// actors and the text context (TextActors.h, TextContext.h).
#pragma once

class CT_RTF_FontTable;
class CT_RTF_StyleSheet;

namespace text_actors
{
// Appends a copy of font n of `from` to `to`, its use count changed by the
// delta, when `to` has no font n and `from` has one.
void sv_CopyFont(const CT_RTF_FontTable* pcco_From, CT_RTF_FontTable* pco_To, int i_Number, int i_UseDelta);
// The same for character style n (\cs).
void sv_CopyStyle(const CT_RTF_StyleSheet* pcco_From, CT_RTF_StyleSheet* pco_To, int i_Number, int i_UseDelta);
}  // namespace text_actors
