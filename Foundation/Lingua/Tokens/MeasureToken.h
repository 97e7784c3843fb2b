// CT_MeasureToken and CT_MoneyToken: numbers with a unit or a currency.
//
// Their value texts come from the measure and money recognisers
// (NumberFormatToRX.h): the number in canonical form next to the unit or
// symbol as written, blanks between them already gone ("10kg", "DM12.50",
// "12.50DM"). Both split the text into number and extra part
// (CT_NumericToken::sv_FindExtra) and read the number as their base does.
//
// A measure knows its unit from the unit table (PhysicalUnit.h); a unit
// outside it that directly follows the number ("230V") is kept as text. It
// writes itself converted into the default unit system of a target locale
// (vv_Format), into a given system (v_FormatToSystem) or in its own unit
// (v_FormatKeepUnit); a converted value keeps at least the locale's usual
// number of fraction digits. Two measures are similar when their units are
// of one kind and their values, converted to one unit, lie within one per
// cent (1 km and 1000 m); 50 % and 50° are not similar.
//
// An amount of money keeps its symbol as written and the order of number
// and symbol, and writes the amount in the number form of the target
// locale. Two amounts are similar by their figures alone.
//
// Pooled and registered like every token; one thread at a time. A text
// without a usable number (or a money text without a symbol) leaves the
// token invalid; it then writes its surface text.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Locale/PhysicalUnit.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"

class QLX_LINGUA_API CT_MeasureToken : public CT_NumericToken
{
  QLX_TYPE(CT_MeasureToken)
  QLX_CLASS_POOL
public:
  // No unit (es_NoUnit), no unit text.
  CT_MeasureToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into);
  explicit CT_MeasureToken(CT_Type* pco_Type);
  ~CT_MeasureToken() override;

  bool vb_IsSimilar(const CT_Token* pcco_Other) const override;
  using CT_FormattedToken::vv_SetValue;
  void vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale) override;
  // Converted into the locale's default unit system; a unit text is
  // written unconverted. The surface text when the locale cannot say.
  void vv_Format(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out) const override;
  void v_FormatToSystem(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, CT_PhysicalUnit::et_System eo_System,
                        CT_UString* pco_Out) const;
  void v_FormatKeepUnit(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out) const;

  CT_PhysicalUnit::et_Unit eo_GetUnit() const { return m_eo_Unit; }
  // The unit as written when the table does not know it; null otherwise.
  const char16_t* qcuz_GetUnitString() const { return m_pco_UnitText ? m_pco_UnitText->qcuz_GetString() : nullptr; }

  static void sv_Init();

private:
  void v_FormatInternal(unsigned n_Locale, CT_PhysicalUnit::et_Unit eo_Unit, double r_Value, char16_t u_Group,
                        char16_t u_Decimal, CT_UString* pco_Out) const;
  // The kind of the unit for similarity: its type, with percent and
  // degrees apart; the unit texts compare by text.
  bool b_SameKind(const CT_MeasureToken* pcco_Other) const;

  CT_UString* m_pco_UnitText = nullptr;  // owned; only for a unit outside the table
  CT_PhysicalUnit::et_Unit m_eo_Unit = CT_PhysicalUnit::es_NoUnit;
  bool m_b_Blank = false;
};

class QLX_LINGUA_API CT_MoneyToken : public CT_NumericToken
{
  QLX_TYPE(CT_MoneyToken)
  QLX_CLASS_POOL
public:
  CT_MoneyToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into);
  explicit CT_MoneyToken(CT_Type* pco_Type);
  ~CT_MoneyToken() override;

  using CT_FormattedToken::vv_SetValue;
  void vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale) override;
  // The amount for the locale, joined with the symbol in the token's order.
  void vv_Format(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out) const override;

  const CT_UString* pcco_GetCurrency() const { return &m_o_Currency; }
  bool b_NumberFirst() const { return m_b_NumberFirst; }

  static void sv_Init();

private:
  CT_UString m_o_Currency;
  bool m_b_Blank = false;
  bool m_b_NumberFirst = false;
};
