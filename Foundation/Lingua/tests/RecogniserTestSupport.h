// Helpers of the recogniser tests: a locale's pattern of one kind compiled
// into a transducer, and matching a whole text with it.
#pragma once

#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/Locale/DateTimeToRX.h"
#include "Foundation/Lingua/Locale/NumberFormatToRX.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Platform/Basis/Strings/String.h"

#include <map>
#include <memory>
#include <string>

enum et_RecogniserKind
{
  es_KindDate,
  es_KindTime,
  es_KindNumber,
  es_KindMoney,
  es_KindMeasure,
};

inline const char* sqccz_KindName(et_RecogniserKind eo_Kind)
{
  static const char* const saqccz_Names[] = {"date", "time", "number", "money", "measure"};
  return saqccz_Names[eo_Kind];
}

// The pattern the tokenizer compiles for a kind.
inline void sv_MakeKindPattern(et_RecogniserKind eo_Kind, unsigned n_Locale, CT_UString* pco_Pattern)
{
  switch (eo_Kind)
  {
  case es_KindDate:
    CT_DateTimeToRX::sv_CalendarDatePatternsToRX(pco_Pattern, n_Locale);
    break;
  case es_KindTime:
    CT_DateTimeToRX::sv_TimePatternsToRX(pco_Pattern, n_Locale);
    break;
  case es_KindNumber:
    CT_NumberFormatToRX::sv_NumberFormatToRX(pco_Pattern, n_Locale, true);
    break;
  case es_KindMoney:
    CT_NumberFormatToRX::sv_CurrencyFormatToRX(pco_Pattern, n_Locale);
    break;
  case es_KindMeasure:
    CT_NumberFormatToRX::sv_MeasureFormatToRX(pco_Pattern, n_Locale);
    break;
  }
}

// One compiled recogniser; b_IsValid false when the pattern did not parse
// or compile (eo_GetError then tells why). Many locales share a pattern
// (the same separators), so the automata are kept by pattern text for the
// rest of the test program.
class CT_Recogniser
{
public:
  CT_Recogniser(et_RecogniserKind eo_Kind, unsigned n_Locale)
  {
    sv_MakeKindPattern(eo_Kind, n_Locale, &m_o_Pattern);
    static std::map<std::u16string, std::shared_ptr<CT_UncompiledFSA>> so_Compiled;
    const std::u16string o_Key(m_o_Pattern.o_GetText());
    CT_RX o_RX;
    unsigned n_Position = 0;
    m_eo_Error = o_RX.eo_Set(&m_o_Pattern, &n_Position, 1);
    m_n_ErrorPosition = n_Position;
    if (m_eo_Error != CT_RX::es_OK)
      return;
    std::shared_ptr<CT_UncompiledFSA>& po_Cached = so_Compiled[o_Key];
    if (!po_Cached)
      po_Cached.reset(CT_RX2NFA::spco_CompileDFA(&o_RX, 0));
    m_po_Automaton = po_Cached;
    if (m_po_Automaton)
      m_o_Interpreter.v_Set(m_po_Automaton.get());
  }
  bool b_IsValid() const { return m_po_Automaton != nullptr; }
  CT_RX::et_Error eo_GetError() const { return m_eo_Error; }
  unsigned n_GetErrorPosition() const { return m_n_ErrorPosition; }
  const CT_UString& o_GetPattern() const { return m_o_Pattern; }

  // True with the output when the whole text is recognised.
  bool b_Recognise(std::u16string_view o_Text, CT_UString* pco_Output)
  {
    const CT_UString o_Input(o_Text);
    return m_po_Automaton &&
           CT_FSAMatcher::sb_Match(m_po_Automaton.get(), &o_Input, nullptr, &m_o_Interpreter, 0, pco_Output);
  }

private:
  CT_UString m_o_Pattern;
  CT_RX::et_Error m_eo_Error = CT_RX::es_OK;
  unsigned m_n_ErrorPosition = 0;
  std::shared_ptr<CT_UncompiledFSA> m_po_Automaton;
  CT_FSAInterpreter m_o_Interpreter;
};
