// CT_NumericToken: the formatted token of a number.
//
// Its value text is what the number recogniser wrote (NumberFormatToRX.h):
// an optional "-", ASCII digits, optionally "." and more digits. The "." of
// such a text is the decimal point whatever the locale, because the
// recogniser has already read the locale's separators. Other texts of
// digits and separators are accepted too: the token finds which separator
// groups and which is decimal ("1,234.5", "1.234,5"), asking the locale only
// when a single separator could be either ("1,234").
//
// The token keeps a canonical value text, the sign it found and the two
// separators it saw, writes its number for another locale (vv_Format, with
// the separators the caller gives; a number written without grouping stays
// without), and is similar to a valid token of its own class whose value
// lies within one per cent.
//
// Pooled and registered like every token. One thread at a time. A text that
// is not a number leaves the token invalid: r_GetValue is 0.0 and
// formatting writes the surface text.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"

#include <string_view>

class QLX_LINGUA_API CT_NumericToken : public CT_FormattedToken
{
  QLX_TYPE(CT_NumericToken)
  QLX_CLASS_POOL
public:
  CT_NumericToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into);
  explicit CT_NumericToken(CT_Type* pco_Type);
  ~CT_NumericToken() override;

  // Values within one per cent for two valid tokens of one class; else equality.
  bool vb_IsSimilar(const CT_Token* pcco_Other) const override;
  using CT_FormattedToken::vv_SetValue;
  // Keeps a copy of the text as the format and works out the value (null: invalid).
  void vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale) override;
  // Writes the number for the locale with the separators given (0: none);
  // an invalid token writes its surface text. Replaces *pco_Out.
  virtual void vv_Format(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out) const;
  void v_Format(unsigned n_Primary, unsigned n_Sub, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out) const;

  // The canonical value read as a number; 0.0 when invalid.
  double r_GetValue() const;
  const CT_UString* pcco_GetCanonicalValue() const { return &m_o_Canonical; }
  bool b_Negative() const;
  // Digits behind the "." of the canonical value.
  unsigned n_FractionalDigits() const;
  // Digits before it.
  unsigned n_DecimalDigits() const;
  char16_t u_GetGroupSeparator() const { return m_u_Group; }
  char16_t u_GetDecimalSeparator() const { return m_u_Decimal; }

  // Reads a whole text with the given separators (0: none) into the
  // canonical form: signs and blanks first ("-" kept for a minus), digits
  // in groups of three after a first group of one to three, then the
  // decimal separator and digits to the end. *pb_ZeroFraction tells that
  // the fraction holds zeros only. False when the text does not fit.
  static bool sb_ParseNumber(std::u16string_view o_Text, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out,
                             bool* pb_ZeroFraction);
  // Splits a value text into the number and the rest (a unit, a currency):
  // [*pn_NumberStart, *pn_NumberEnd) and [*pn_ExtraStart, *pn_ExtraEnd),
  // blanks between them belonging to neither. A full stop or comma right
  // after a letter belongs to the rest ("SFr.12" is "SFr." and 12).
  static void sv_FindExtra(std::u16string_view o_Text, unsigned* pn_NumberStart, unsigned* pn_NumberEnd,
                           unsigned* pn_ExtraStart, unsigned* pn_ExtraEnd);

  static void sv_Init();

protected:
  // Works out the value of a number text (empty: invalid).
  void v_ComputeValue(const CT_UString* pcco_Text, unsigned n_Locale);
  char16_t u_GetSign() const { return m_u_Sign; }
  // Makes the token invalid: no value, no sign, no separators.
  void v_Invalidate();

  static bool sb_ValueIsSimilar(double r_A, double r_B);
  static bool sb_IsSign(char16_t u) { return u == u'-' || u == u'+' || u == u'\u2013' || u == u'\u2212'; }
  static bool sb_IsMinus(char16_t u) { return u == u'-' || u == u'\u2013' || u == u'\u2212'; }
  // Writes a canonical number text for the locale (0: the user's; not
  // installed: the system's) with n_Digits fraction digits, the separators
  // given and the locale's leading-zero and negative-number forms. A text
  // that is not canonical is written unchanged.
  static void sv_FormatInternal(std::u16string_view o_Text, unsigned n_Locale, char16_t u_Group, char16_t u_Decimal,
                                unsigned n_Digits, CT_UString* pco_Out);
  static void sv_FormatInternal(double r_Value, unsigned n_Locale, char16_t u_Group, char16_t u_Decimal,
                                unsigned n_Digits, CT_UString* pco_Out);

private:
  void v_ComputeCanonicalFormat(std::u16string_view o_Text, unsigned n_Locale);

  CT_UString m_o_Canonical;
  char16_t m_u_Sign = 0;
  char16_t m_u_Group = 0;
  char16_t m_u_Decimal = 0;
};
