// Fuzz target for regular expressions read from foreign text (rule files,
// patterns made from locale data): CT_RX and the automata built from it.
//
// Input: byte 0 holds flags (bit 0 transducer symbols, bit 1 case
// independence); the rest, read as UTF-16 little-endian units up to a unit
// "\n" (0x000A), is the pattern, and the units after it a text to match.
// Every pattern is parsed; an error must have a message and leave no tree.
// A parsed pattern is built as an NFA, freed of epsilon records, matched
// against the text and printed; small ones are also determinised, compiled
// and matched, and all forms must agree. Independently, the pattern text
// escaped must parse and match itself.
#include "FuzzSupport.h"
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/FSA/FSAPrinter.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Epsilon elimination is quadratic in the NFA's states (a pattern may write
// out 65536 symbols).
constexpr unsigned sn_MaxNfa = 2000;
// Determinising is exponential in the states of the epsilon-free NFA, and
// every state with a negated set expands to 65535 records: keep it small.
constexpr unsigned sn_MaxDfaSource = 6;

bool sb_Match(const CT_FSA* pcco_Fsa, const std::u16string& o_Text, int b_Case, CT_UString* pco_Output)
{
  return CT_FSAMatcher::sb_Match(pcco_Fsa, o_Text.c_str(), nullptr, nullptr, b_Case, pco_Output);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size < 1 || n_Size > 4096)
    return 0;
  const int b_Transducer = pb_Data[0] & 1;
  const int b_Case = (pb_Data[0] >> 1) & 1;
  std::u16string o_Pattern;
  std::u16string o_Text;
  bool b_InText = false;
  for (size_t n = 1; n + 1 < n_Size; n += 2)
  {
    const char16_t u = static_cast<char16_t>(pb_Data[n] | (pb_Data[n + 1] << 8));
    if (u == u'\n' && !b_InText)
      b_InText = true;
    else if (u != 0)
      (b_InText ? o_Text : o_Pattern) += u;
  }
  if (o_Text.size() > 64)
    o_Text.resize(64);

  CT_RX o_RX;
  const CT_UString o_PatternText(o_Pattern);
  unsigned n_Position = 0;
  const CT_RX::et_Error eo_Error = o_RX.eo_Set(&o_PatternText, &n_Position, b_Transducer);
  sv_Check(CT_RX::sqcuz_GetMessage(eo_Error) != nullptr);
  sv_Check(n_Position <= o_Pattern.size());
  sv_Check((eo_Error == CT_RX::es_OK) == (o_RX.pcco_GetTree() != nullptr));
  if (eo_Error == CT_RX::es_OK)
  {
    CT_UncompiledFSA o_Nfa;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Nfa);
    if (o_Nfa.vn_NumberOfStates() > sn_MaxNfa)
    {
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      return 0;
    }
    sv_Check(o_Nfa.b_IsValid());
    o_Nfa.vv_SetCaseIndependent(b_Case);
    CT_UString o_Output;
    const bool b_Nfa = sb_Match(&o_Nfa, o_Text, b_Case, &o_Output);
    CT_UncompiledFSA o_EpsFree;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_EpsFree);
    if (!CT_FSAOps::sb_EliminateEpsTransitions(&o_EpsFree))
    {
      // Over its budget: a refusal with an error is the sound answer.
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      return 0;
    }
    sv_Check(o_EpsFree.b_IsValid());
    sv_Check(sb_Match(&o_EpsFree, o_Text, b_Case, nullptr) == b_Nfa);
    CT_UString o_Dump;
    CT_FSAPrinter::sv_Print(&o_EpsFree, &o_Dump);
    if (o_EpsFree.vn_NumberOfStates() <= sn_MaxDfaSource)
    {
      const std::unique_ptr<CT_UncompiledFSA> po_Dfa(CT_RX2NFA::spco_CompileDFA(&o_RX, b_Case));
      sv_Check(po_Dfa != nullptr && po_Dfa->b_IsValid());
      CT_CompiledFSA o_Compiled;
      sv_Check(o_Compiled.b_Compile(po_Dfa.get()));
      // The DFA matches exactly what the case-expanded labels say; sets
      // negated under case independence may differ from the NFA's test, so
      // the forms are compared case-sensitively only.
      if (!b_Case)
      {
        sv_Check(sb_Match(po_Dfa.get(), o_Text, 0, nullptr) == b_Nfa);
        sv_Check(sb_Match(&o_Compiled, o_Text, 0, nullptr) == b_Nfa);
      }
    }
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();

  // Escaped text is literal: it parses and matches itself.
  if (!o_Pattern.empty() && o_Pattern.size() <= 64)
  {
    CT_UString o_Escaped(o_Pattern);
    CT_RX::sv_EscapeSpecial(&o_Escaped);
    CT_RX o_Literal;
    sv_Check(o_Literal.eo_Set(&o_Escaped, nullptr, 0) == CT_RX::es_OK);
    CT_UncompiledFSA o_Fsa;
    CT_RX2NFA::sb_CompileNFA(&o_Literal, &o_Fsa);
    sv_Check(sb_Match(&o_Fsa, o_Pattern, 0, nullptr));
  }
  return 0;
}
