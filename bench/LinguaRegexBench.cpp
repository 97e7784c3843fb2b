// Matching speed of compiled automata made from regular expressions against
// PCRE2 (its interpreter and its JIT) on the same token-like patterns and
// texts, whole-text anchored matches, one text per call; and the time to
// build the deterministic automaton of negated character sets, which stand
// for 65535 characters each.
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"

// pcre2.h needs the code unit width defined before it is included; 16 fits the char16_t texts,
// which are passed without conversion.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// One pattern with the texts it is tried on; the pattern pointer refers to a string literal, so
// nothing has to free it.
struct st_Case
{
  const char16_t* qcuz_Pattern;  // the same text in both syntaxes
  std::vector<std::u16string> ao_Texts;
};

std::u16string so_Digits(std::mt19937& o_Random, unsigned n_Count)
{
  std::u16string o;
  for (unsigned n = 0; n < n_Count; ++n)
    o += static_cast<char16_t>(u'0' + o_Random() % 10);
  return o;
}

// The remainder picks an index into o_From, so o_From must not be empty.
std::u16string so_Letters(std::mt19937& o_Random, unsigned n_Count, std::u16string_view o_From)
{
  std::u16string o;
  for (unsigned n = 0; n < n_Count; ++n)
    o += o_From[o_Random() % o_From.size()];
  return o;
}

// Four token shapes with 1,000 texts each; about one text in eight does not
// match, as in a tokenizer trying its classes.
const std::vector<st_Case>& sao_Cases()
{
  // Built once, on the first call, so the automaton and both PCRE2 runs of a process match
  // identical texts.
  static const std::vector<st_Case> sao = [] {
    std::mt19937 o_Random(42);
    constexpr std::u16string_view o_Lower = u"abcdefghijklmnopqrstuvwxyz";
    constexpr std::u16string_view o_Mixed = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<st_Case> ao(4);
    ao[0].qcuz_Pattern = u"[a-zA-Z]+";
    ao[1].qcuz_Pattern = u"[0-9]+([.,][0-9][0-9][0-9])*([.,][0-9]+)?";
    ao[2].qcuz_Pattern = u"[0-9]{1,2}[./-][0-9]{1,2}[./-][0-9]{2,4}";
    ao[3].qcuz_Pattern = u"[a-z0-9._]+@[a-z0-9]+(\\.[a-z]+)+";
    for (int n = 0; n < 1000; ++n)
    {
      // True for n = 7, 15, ... 999, which is 125 of the 1,000 texts of each case.
      const bool b_Miss = n % 8 == 7;
      // 3 to 12 letters; a miss ends in a digit, so it fails only at the last unit.
      ao[0].ao_Texts.push_back(so_Letters(o_Random, 3 + o_Random() % 10, o_Mixed) + (b_Miss ? u"1" : u""));
      // A text such as 12,345.67 matches; the miss 12,345. ends in a separator that no digit
      // follows.
      ao[1].ao_Texts.push_back(so_Digits(o_Random, 1 + o_Random() % 3) + u"," + so_Digits(o_Random, 3) + u"." +
                               so_Digits(o_Random, b_Miss ? 0 : 2));
      // A text such as 7.12.2024 matches; the miss 7.12:2024 fails in the middle, at the second
      // separator.
      ao[2].ao_Texts.push_back(so_Digits(o_Random, 1 + o_Random() % 2) + u"." + so_Digits(o_Random, 2) +
                               (b_Miss ? u":" : u".") + so_Digits(o_Random, 4));
      ao[3].ao_Texts.push_back(so_Letters(o_Random, 4 + o_Random() % 6, o_Lower) + u"." +
                               so_Letters(o_Random, 5, o_Lower) + (b_Miss ? u"#" : u"@") +
                               so_Letters(o_Random, 6, o_Lower) + u".com");
    }
    return ao;
  }();
  return sao;
}

// Counts UTF-16 units, not bytes; callers multiply by 2 for the byte rate.
int64_t sn_Units(const st_Case& so)
{
  int64_t n = 0;
  for (const std::u16string& o : so.ao_Texts)
    n += static_cast<int64_t>(o.size());
  return n;
}

void sv_CompiledAutomaton(benchmark::State& o_State)
{
  const st_Case& so = sao_Cases()[o_State.range(0)];
  const CT_UString o_Pattern(so.qcuz_Pattern);
  const std::unique_ptr<CT_UncompiledFSA> po_Dfa(CT_RX2NFA::spco_CompileDFA(&o_Pattern, 0, 0));
  CT_CompiledFSA o_Compiled;
  // The null test comes first because b_Compile is given the automaton the pointer owns.
  if (!po_Dfa || !o_Compiled.b_Compile(po_Dfa.get()))
  {
    o_State.SkipWithError("pattern does not compile");
    return;
  }
  // One interpreter serves all texts, so its construction stays outside the timed loop.
  CT_FSAInterpreter o_Interpreter(&o_Compiled);
  int64_t n_Matches = 0;
  for (auto _ : o_State)
    for (const std::u16string& o : so.ao_Texts)
      n_Matches += CT_FSAMatcher::sb_Match(&o_Compiled, o.c_str(), nullptr, &o_Interpreter, 0, nullptr);
  benchmark::DoNotOptimize(n_Matches);
  o_State.SetItemsProcessed(o_State.iterations() * static_cast<int64_t>(so.ao_Texts.size()));
  o_State.SetBytesProcessed(o_State.iterations() * sn_Units(so) * 2);
  o_State.SetLabel(std::to_string(po_Dfa->vn_NumberOfStates()) + " states");
}

void sv_Pcre(benchmark::State& o_State, bool b_Jit)
{
  const st_Case& so = sao_Cases()[o_State.range(0)];
  const std::u16string o_Pattern(so.qcuz_Pattern);
  int i_Error = 0;
  PCRE2_SIZE n_Offset = 0;
  // Anchoring both ends makes this a whole-text match like the automaton's; otherwise the miss
  // abc1 would count as a match of its first three letters.
  pcre2_code_16* pso_Code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(o_Pattern.c_str()), o_Pattern.size(),
                                             PCRE2_ANCHORED | PCRE2_ENDANCHORED, &i_Error, &n_Offset, nullptr);
  // JIT compilation is done only for the JIT run: pcre2_match_16 uses JIT code by itself when the
  // pattern has it, and the interpreter would then not be measured.
  if (!pso_Code || (b_Jit && pcre2_jit_compile_16(pso_Code, PCRE2_JIT_COMPLETE) != 0))
  {
    // Also reached when compilation failed; PCRE2's free function accepts null.
    pcre2_code_free_16(pso_Code);
    o_State.SkipWithError("PCRE2 cannot compile the pattern");
    return;
  }
  pcre2_match_data_16* pso_Data = pcre2_match_data_create_from_pattern_16(pso_Code, nullptr);
  int64_t n_Matches = 0;
  for (auto _ : o_State)
    for (const std::u16string& o : so.ao_Texts)
    {
      const PCRE2_SPTR16 qcu = reinterpret_cast<PCRE2_SPTR16>(o.c_str());
      // The direct JIT entry point skips the argument checks that pcre2_match_16 makes.
      const int i = b_Jit ? pcre2_jit_match_16(pso_Code, qcu, o.size(), 0, 0, pso_Data, nullptr)
                          : pcre2_match_16(pso_Code, qcu, o.size(), 0, 0, pso_Data, nullptr);
      // PCRE2 reports no match, like its errors, as a negative number.
      n_Matches += i >= 0;
    }
  benchmark::DoNotOptimize(n_Matches);
  o_State.SetItemsProcessed(o_State.iterations() * static_cast<int64_t>(so.ao_Texts.size()));
  o_State.SetBytesProcessed(o_State.iterations() * sn_Units(so) * 2);
  pcre2_match_data_free_16(pso_Data);
  pcre2_code_free_16(pso_Code);
}

void sv_PcreInterpreted(benchmark::State& o_State)
{
  sv_Pcre(o_State, false);
}
void sv_PcreJit(benchmark::State& o_State)
{
  sv_Pcre(o_State, true);
}

// From pattern text to the deterministic automaton (parse, NFA, epsilon
// elimination, set members, subset construction).
void sv_DeterminiseNegatedSet(benchmark::State& o_State)
{
  const char16_t* const aqcuz_Patterns[] = {u"[^a]", u"[^ \t]+", u"[^0-9]*[0-9][^0-9]*"};
  const CT_UString o_Pattern(aqcuz_Patterns[o_State.range(0)]);
  unsigned n_States = 0;
  for (auto _ : o_State)
  {
    // The automaton is deleted at the end of each pass, so the time includes its destruction as
    // well as its construction.
    const std::unique_ptr<CT_UncompiledFSA> po(CT_RX2NFA::spco_CompileDFA(&o_Pattern, 0, 0));
    n_States = po ? po->vn_NumberOfStates() : 0;
    benchmark::DoNotOptimize(n_States);
  }
  // The converted pattern is a temporary that lives until the end of this statement, long enough
  // for the label to be put together.
  o_State.SetLabel(CT_CString(o_Pattern).o_GetText().data() + std::string(": ") + std::to_string(n_States) + " states");
}
}  // namespace

// Argument: 0 word, 1 number, 2 date, 3 mail address.
BENCHMARK(sv_CompiledAutomaton)->DenseRange(0, 3);
// The argument indexes the vector in sao_Cases, so the range must stay within its four entries.
BENCHMARK(sv_PcreInterpreted)->DenseRange(0, 3);
BENCHMARK(sv_PcreJit)->DenseRange(0, 3);
// Here the argument indexes the function's own three patterns, not the token cases.
BENCHMARK(sv_DeterminiseNegatedSet)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
