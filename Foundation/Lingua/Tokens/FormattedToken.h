// Formatted tokens: tokens whose text has a value (a date, a time, a number,
// a measure, an amount of money).
//
// The tokenizer makes one whenever a transducer recognised the token and
// wrote an output for it, and hands that output to vv_SetValue with the
// locale of its language. The token works out its value from that output
// and keeps it; the translation-memory engine reads the value to write the
// token again in the form of the target language.
//
// CT_FormattedToken is the base (and the token of a transducer of any other
// type: it keeps no value). CT_DateToken and CT_TimeToken read the output of
// the date and time recognisers (DateTimeToRX.h): one field symbol per
// surface character, which they turn into a Windows picture ("dd.MM.yyyy",
// names as "dddd"/"MMMM", quoted literals from the surface) and read the
// surface by it (CT_Time::b_Set). The picture is kept as the token's format.
//
// Equality stays the surface comparison of CT_Token; similarity compares the
// values of two valid tokens of one class (3.4.1999 and 03.04.1999 are
// similar, not equal) and falls back to equality otherwise.
//
// Every class allocates from its own class pool and registers a type record
// with a prototype made at library start-up. One thread at a time. Nothing
// fails but allocation: a value that cannot be read leaves the token
// invalid (b_IsValid false), which is an ordinary answer.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Time/Time.h"

class QLX_LINGUA_API CT_FormattedToken : public CT_Token
{
  QLX_TYPE(CT_FormattedToken)
  QLX_CLASS_POOL
public:
  // As CT_Token; not valid, empty format.
  CT_FormattedToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into);
  explicit CT_FormattedToken(CT_Type* pco_Type);
  ~CT_FormattedToken() override;

  // The base keeps no value and ignores the output; the derived tokens read it.
  bool vb_IsSimilar(const CT_Token* pcco_Other) const override;
  virtual void vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale);
  // The same with the locale of a language pair of the system.
  virtual void vv_SetValue(const CT_UString* pcco_Value, unsigned n_Primary, unsigned n_Sub);

  bool b_IsValid() const { return m_b_Valid; }
  const CT_UString* pcco_GetFormat() const { return &m_o_Format; }
  // Copies the text (null: empty).
  void v_SetFormat(const CT_UString* pcco_Format);
  void v_SetFormat(const char16_t* qcuz_Format);

  static void sv_Init();

protected:
  void v_SetValid(bool b_Valid) { m_b_Valid = b_Valid; }

private:
  bool m_b_Valid = false;
  CT_UString m_o_Format;
};

class QLX_LINGUA_API CT_DateToken : public CT_FormattedToken
{
  QLX_TYPE(CT_DateToken)
  QLX_CLASS_POOL
public:
  CT_DateToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into);
  explicit CT_DateToken(CT_Type* pco_Type);
  ~CT_DateToken() override;

  // Equal dates of two valid date tokens; else equality.
  bool vb_IsSimilar(const CT_Token* pcco_Other) const override;
  using CT_FormattedToken::vv_SetValue;
  // Builds the picture from the field symbols and reads the surface by it
  // in the locale's calendar. Day or month names make the date long.
  void vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale) override;

  const CT_Time* pcco_GetDate() const { return &m_o_Date; }
  bool b_GetLong() const { return m_b_Long; }
  void v_SetLong(bool b_Long) { m_b_Long = b_Long; }

  static void sv_Init();

private:
  CT_Time m_o_Date{0};
  bool m_b_Long = false;
};

class QLX_LINGUA_API CT_TimeToken : public CT_FormattedToken
{
  QLX_TYPE(CT_TimeToken)
  QLX_CLASS_POOL
public:
  CT_TimeToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into);
  explicit CT_TimeToken(CT_Type* pco_Type);
  ~CT_TimeToken() override;

  // Equal times of two valid time tokens; else equality.
  bool vb_IsSimilar(const CT_Token* pcco_Other) const override;
  using CT_FormattedToken::vv_SetValue;
  // Builds the picture from the field symbols and reads the time of day.
  void vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale) override;

  // The time of day as seconds on 1 January 1970.
  const CT_Time* pcco_GetTime() const { return &m_o_Time; }

  static void sv_Init();

private:
  CT_Time m_o_Time{0};
};
