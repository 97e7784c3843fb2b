// Differential test of the whole road from pattern to match: random patterns
// over a small alphabet run as NFA, epsilon-free NFA, DFA and compiled DFA,
// and each must agree with PCRE2's anchored match of the whole text, case-
// sensitively and case-independently (the letters of the alphabet fold one
// to one, so PCRE2's caseless matching means the same as ours).
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// The alphabets of the texts; the patterns use them too.
constexpr std::u16string_view so_Lower = u"abc1 ";
constexpr std::u16string_view so_Mixed = u"abcAB1 ";

char16_t su_OtherCase(char16_t u)
{
  if (u >= u'a' && u <= u'z')
    return static_cast<char16_t>(u - u'a' + u'A');
  if (u >= u'A' && u <= u'Z')
    return static_cast<char16_t>(u - u'A' + u'a');
  return u;
}

// A random pattern written twice: in this system's syntax and in PCRE2's,
// with a sampler that makes texts the pattern matches.
struct st_Node
{
  enum et_Kind
  {
    ek_Char,
    ek_Any,
    ek_Set,
    ek_Concat,
    ek_Alt,
    ek_Repeat,
  };
  explicit st_Node(et_Kind eo) : eo_Kind(eo) {}
  et_Kind eo_Kind;
  char16_t u = 0;
  std::u16string o_Members;  // a set: the alphabet characters it matches
  std::u16string o_SetText;  // a set: its bracket expression (both syntaxes)
  std::vector<std::unique_ptr<st_Node>> apo;
  unsigned n_Min = 0;
  unsigned n_Max = 0;  // sn_Open: no upper bound
  bool b_NoMin = false;
  static constexpr unsigned sn_Open = ~0u;
};

// Case-independently the texts and the pattern characters come from the
// mixed alphabet, and a set matches the other case of its members too.
class CT_PatternMaker
{
public:
  CT_PatternMaker(std::mt19937& o_Random, bool b_CaseIndependent, unsigned n_NegatedOneIn)
    : m_o_Random(o_Random), m_o_Alphabet(b_CaseIndependent ? so_Mixed : so_Lower),
      m_b_CaseIndependent(b_CaseIndependent), m_n_NegatedOneIn(n_NegatedOneIn)
  {
  }
  std::u16string_view o_GetAlphabet() const { return m_o_Alphabet; }

  std::unique_ptr<st_Node> po_Expression(unsigned n_Depth)
  {
    const unsigned n_Terms = n_Depth < 2 && n_Pick(4) == 0 ? 2 + n_Pick(2) : 1;
    if (n_Terms == 1)
      return po_Term(n_Depth);
    auto po = std::make_unique<st_Node>(st_Node::ek_Alt);
    for (unsigned n = 0; n < n_Terms; ++n)
      po->apo.push_back(po_Term(n_Depth));
    return po;
  }

  std::u16string o_Ours(const st_Node& so) const { return o_Write(so, false); }
  std::u16string o_Pcre(const st_Node& so) const { return o_Write(so, true); }

  // A text the pattern matches (a repetition is cut short at 4 copies).
  void v_Sample(const st_Node& so, std::u16string* po_Text)
  {
    switch (so.eo_Kind)
    {
    case st_Node::ek_Char:
      *po_Text += so.u;
      return;
    case st_Node::ek_Any:
      *po_Text += m_o_Alphabet[n_Pick(m_o_Alphabet.size())];
      return;
    case st_Node::ek_Set:
      if (!so.o_Members.empty())
        *po_Text += so.o_Members[n_Pick(so.o_Members.size())];
      return;
    case st_Node::ek_Concat:
      for (const auto& po : so.apo)
        v_Sample(*po, po_Text);
      return;
    case st_Node::ek_Alt:
      v_Sample(*so.apo[n_Pick(so.apo.size())], po_Text);
      return;
    case st_Node::ek_Repeat:
    {
      const unsigned n_Max = so.n_Max == st_Node::sn_Open ? so.n_Min + 2 : so.n_Max;
      const unsigned n_Copies = so.n_Min + n_Pick(n_Max - so.n_Min + 1);
      for (unsigned n = 0; n < n_Copies && n < 4 + so.n_Min; ++n)
        v_Sample(*so.apo[0], po_Text);
      return;
    }
    }
  }

  unsigned n_Pick(size_t n_Range) { return static_cast<unsigned>(m_o_Random() % n_Range); }

private:
  std::unique_ptr<st_Node> po_Term(unsigned n_Depth)
  {
    const unsigned n_Factors = 1 + n_Pick(3);
    if (n_Factors == 1)
      return po_Factor(n_Depth);
    auto po = std::make_unique<st_Node>(st_Node::ek_Concat);
    for (unsigned n = 0; n < n_Factors; ++n)
      po->apo.push_back(po_Factor(n_Depth));
    return po;
  }

  std::unique_ptr<st_Node> po_Factor(unsigned n_Depth)
  {
    std::unique_ptr<st_Node> po_Atom = po_MakeAtom(n_Depth);
    const unsigned n_Kind = n_Pick(14);
    if (n_Kind >= 7)
      return po_Atom;
    auto po = std::make_unique<st_Node>(st_Node::ek_Repeat);
    po->apo.push_back(std::move(po_Atom));
    switch (n_Kind)
    {
    case 0:
      po->n_Max = st_Node::sn_Open;
      break;  // *
    case 1:
      po->n_Min = 1;
      po->n_Max = st_Node::sn_Open;
      break;  // +
    case 2:
      po->n_Max = 1;
      break;  // ?
    case 3:
      po->n_Min = po->n_Max = 1 + n_Pick(3);
      break;  // {m}
    case 4:
      po->n_Min = n_Pick(3);
      po->n_Max = st_Node::sn_Open;
      break;  // {m,}
    case 5:
      po->b_NoMin = true;
      po->n_Max = 1 + n_Pick(3);
      break;  // {,n}
    default:
      po->n_Min = n_Pick(3);
      po->n_Max = po->n_Min + 1 + n_Pick(2);
      break;  // {m,n}
    }
    return po;
  }

  std::unique_ptr<st_Node> po_MakeAtom(unsigned n_Depth)
  {
    const unsigned n_Kind = n_Pick(20);
    if (n_Kind < 3 && n_Depth < 2)
    {
      std::unique_ptr<st_Node> po = po_Expression(n_Depth + 1);
      return po;
    }
    if (n_Kind < 5)
      return std::make_unique<st_Node>(st_Node::ek_Any);
    if (n_Kind < 9)
      return po_Set();
    auto po = std::make_unique<st_Node>(st_Node::ek_Char);
    po->u = (m_b_CaseIndependent ? u"abcAB1 " : u"abcab1 ")[n_Pick(7)];
    return po;
  }

  // Members, ranges and the digit and space classes; rarely negated (a
  // negated set stands for 65535 records in the deterministic forms).
  std::unique_ptr<st_Node> po_Set()
  {
    auto po = std::make_unique<st_Node>(st_Node::ek_Set);
    const bool b_Negated = n_Pick(m_n_NegatedOneIn) == 0;
    std::u16string o_Text = b_Negated ? u"[^" : u"[";
    std::u16string o_In;
    const unsigned n_Parts = 1 + n_Pick(2);
    for (unsigned n = 0; n < n_Parts; ++n)
      switch (n_Pick(5))
      {
      case 0:
        o_Text += u"a-b";
        o_In += u"ab";
        break;
      case 1:
        o_Text += u"[:digit:]";
        o_In += u"1";
        break;
      case 2:
        o_Text += u"[:space:]";
        o_In += u" ";
        break;
      default:
      {
        const char16_t u = m_o_Alphabet[n_Pick(m_o_Alphabet.size())];
        o_Text += u;
        o_In += u;
      }
      }
    o_Text += u"]";
    for (char16_t u : m_o_Alphabet)
    {
      const bool b_In = o_In.find(u) != std::u16string::npos ||
                        (m_b_CaseIndependent && o_In.find(su_OtherCase(u)) != std::u16string::npos);
      if (b_In != b_Negated)
        po->o_Members += u;
    }
    po->o_SetText = o_Text;
    return po;
  }

  std::u16string o_Write(const st_Node& so, bool b_Pcre) const
  {
    switch (so.eo_Kind)
    {
    case st_Node::ek_Char:
      return std::u16string(1, so.u);
    case st_Node::ek_Any:
      return u".";
    case st_Node::ek_Set:
      return so.o_SetText;
    case st_Node::ek_Concat:
    {
      std::u16string o;
      for (const auto& po : so.apo)
        o += o_Write(*po, b_Pcre);
      return o;
    }
    case st_Node::ek_Alt:
    {
      std::u16string o = u"(";
      for (size_t n = 0; n < so.apo.size(); ++n)
      {
        if (n)
          o += u'|';
        o += o_Write(*so.apo[n], b_Pcre);
      }
      return o + u")";
    }
    case st_Node::ek_Repeat:
    {
      std::u16string o_Inner = u"(";
      o_Inner += o_Write(*so.apo[0], b_Pcre);
      o_Inner += u')';
      const auto s = [](unsigned n) {
        const std::string o = std::to_string(n);
        return std::u16string(o.begin(), o.end());
      };
      if (so.n_Min == 0 && so.n_Max == st_Node::sn_Open && !so.b_NoMin)
        return o_Inner + (so.n_Min == 0 ? u"*" : u"");
      if (so.n_Min == 1 && so.n_Max == st_Node::sn_Open)
        return o_Inner + u"+";
      if (so.n_Min == 0 && so.n_Max == 1 && !so.b_NoMin)
        return o_Inner + u"?";
      if (so.b_NoMin)  // PCRE2 of this version reads "{,n}" as text
        return o_Inner + (b_Pcre ? u"{0," : u"{,") + s(so.n_Max) + u"}";
      if (so.n_Max == st_Node::sn_Open)
        return o_Inner + u"{" + s(so.n_Min) + u",}";
      if (so.n_Min == so.n_Max)
        return o_Inner + u"{" + s(so.n_Min) + u"}";
      return o_Inner + u"{" + s(so.n_Min) + u"," + s(so.n_Max) + u"}";
    }
    }
    return u"";
  }

  std::mt19937& m_o_Random;
  std::u16string_view m_o_Alphabet;
  bool m_b_CaseIndependent;
  unsigned m_n_NegatedOneIn;
};

// PCRE2's anchored match of the whole text.
class CT_Pcre
{
public:
  CT_Pcre(const std::u16string& o_Pattern, bool b_CaseIndependent)
  {
    int i_Error = 0;
    PCRE2_SIZE n_Offset = 0;
    const uint32_t n_Options =
      PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_DOTALL | (b_CaseIndependent ? PCRE2_CASELESS : 0u);
    m_pso_Code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(o_Pattern.c_str()), o_Pattern.size(), n_Options,
                                  &i_Error, &n_Offset, nullptr);
    if (m_pso_Code)
      m_pso_Data = pcre2_match_data_create_from_pattern_16(m_pso_Code, nullptr);
  }
  ~CT_Pcre()
  {
    pcre2_match_data_free_16(m_pso_Data);
    pcre2_code_free_16(m_pso_Code);
  }
  CT_Pcre(const CT_Pcre&) = delete;
  CT_Pcre& operator=(const CT_Pcre&) = delete;
  bool b_IsValid() const { return m_pso_Code != nullptr; }
  bool b_Match(const std::u16string& o_Text) const
  {
    return pcre2_match_16(m_pso_Code, reinterpret_cast<PCRE2_SPTR16>(o_Text.c_str()), o_Text.size(), 0, 0, m_pso_Data,
                          nullptr) >= 0;
  }

private:
  pcre2_code_16* m_pso_Code = nullptr;
  pcre2_match_data_16* m_pso_Data = nullptr;
};

std::string so_Narrow(const std::u16string& o)
{
  return std::string(o.begin(), o.end());
}

// The four forms of each random pattern against PCRE2. Case-independently
// the two nondeterministic forms run with the interpreter's case flag and
// the deterministic ones are built case-expanded and run exactly.
void sv_CompareWithPcre2(bool b_CaseIndependent, int n_Patterns, unsigned n_NegatedOneIn, uint32_t n_Seed)
{
  constexpr int sn_Texts = 50;
  std::mt19937 o_Random(n_Seed);
  CT_PatternMaker o_Maker(o_Random, b_CaseIndependent, n_NegatedOneIn);
  const std::u16string_view o_Alphabet = o_Maker.o_GetAlphabet();
  CT_FSAInterpreter ao_Interpreters[4];
  int n_Matches = 0;
  for (int n_Pattern = 0; n_Pattern < n_Patterns; ++n_Pattern)
  {
    const std::unique_ptr<st_Node> po = o_Maker.po_Expression(0);
    const std::u16string o_Ours = o_Maker.o_Ours(*po);
    const std::u16string o_PcreText = o_Maker.o_Pcre(*po);
    const CT_Pcre o_Pcre(o_PcreText, b_CaseIndependent);
    ASSERT_TRUE(o_Pcre.b_IsValid()) << so_Narrow(o_PcreText);

    CT_RX o_RX;
    const CT_UString o_Pattern(o_Ours);
    ASSERT_EQ(o_RX.eo_Set(&o_Pattern, nullptr, 0), CT_RX::es_OK) << so_Narrow(o_Ours);
    CT_UncompiledFSA o_Nfa;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Nfa);
    CT_UncompiledFSA o_EpsFree;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_EpsFree);
    CT_FSAOps::sb_EliminateEpsTransitions(&o_EpsFree);
    const std::unique_ptr<CT_UncompiledFSA> po_Dfa(CT_RX2NFA::spco_CompileDFA(&o_RX, b_CaseIndependent));
    ASSERT_TRUE(po_Dfa);
    CT_CompiledFSA o_Compiled;
    ASSERT_TRUE(o_Compiled.b_Compile(po_Dfa.get()));
    const CT_FSA* const apcco[4] = {&o_Nfa, &o_EpsFree, po_Dfa.get(), &o_Compiled};
    const int ab_CaseFlag[4] = {b_CaseIndependent, b_CaseIndependent, 0, 0};
    // The automata of this round may live where the last round's did.
    for (int n_Form = 0; n_Form < 4; ++n_Form)
      ao_Interpreters[n_Form].v_Set(apcco[n_Form]);

    for (int n_Text = 0; n_Text < sn_Texts; ++n_Text)
    {
      std::u16string o_Text;
      if (n_Text % 2 == 0)
        o_Maker.v_Sample(*po, &o_Text);
      else
        for (unsigned n = o_Maker.n_Pick(7); n > 0; --n)
          o_Text += o_Alphabet[o_Maker.n_Pick(o_Alphabet.size())];
      const bool b_Expected = o_Pcre.b_Match(o_Text);
      n_Matches += b_Expected ? 1 : 0;
      for (int n_Form = 0; n_Form < 4; ++n_Form)
        ASSERT_EQ(CT_FSAMatcher::sb_Match(apcco[n_Form], o_Text.c_str(), nullptr, &ao_Interpreters[n_Form],
                                          ab_CaseFlag[n_Form], nullptr),
                  b_Expected)
          << "pattern " << so_Narrow(o_Ours) << " text \"" << so_Narrow(o_Text) << "\" form " << n_Form
          << (b_CaseIndependent ? " case-independent" : "");
    }
  }
  // The sampler makes sure that both answers are well represented.
  EXPECT_GT(n_Matches, n_Patterns * sn_Texts / 4);
  EXPECT_LT(n_Matches, n_Patterns * sn_Texts * 3 / 4);
}
}  // namespace

TEST(RXDifferential, FourFormsAgreeWithPcre2)
{
  sv_CompareWithPcre2(false, 5000, 1000, 20240607);
}

// Negated sets come more often here: their case-independent complement is
// where the deterministic forms once parted from the others.
TEST(RXDifferential, FourFormsAgreeWithPcre2CaseIndependently)
{
  sv_CompareWithPcre2(true, 1500, 200, 20240608);
}

// Negated sets under case independence, in every form: a negated letter
// excludes both of its cases, and nothing else.
TEST(RXDifferential, NegatedSetsExcludeBothCases)
{
  struct st_Case
  {
    const char16_t* qcuz_Pattern;
    const char16_t* qcuz_Text;
    int b_CaseIndependent;
    bool b_Match;
  };
  const st_Case aso_Cases[] = {
    {u"[^a]", u"a", 1, false},
    {u"[^a]", u"A", 1, false},
    {u"[^a]", u"b", 1, true},
    {u"[^a]", u"B", 1, true},
    {u"[^A]", u"a", 1, false},
    {u"[^a]", u"A", 0, true},
    {u"[^a]", u"a", 0, false},
    {u"[^a-c]x", u"Bx", 1, false},
    {u"[^a-c]x", u"dX", 1, true},
    {u"[^[:digit:]a]+", u"xY", 1, true},
    {u"[^[:digit:]a]+", u"xA", 1, false},
    {u"[^[:digit:]a]+", u"x5", 1, false},
    {u"[^\u00E9]", u"\u00C9", 1, false},
    {u"[^\u00E9]", u"e", 1, true},
    {u"x[^b]*y", u"XaAcY", 1, true},
    {u"x[^b]*y", u"XaBcY", 1, false},
  };
  for (const st_Case& so : aso_Cases)
  {
    const CT_UString o_Pattern(so.qcuz_Pattern);
    CT_RX o_RX;
    ASSERT_EQ(o_RX.eo_Set(&o_Pattern, nullptr, 0), CT_RX::es_OK);
    CT_UncompiledFSA o_Nfa;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Nfa);
    CT_UncompiledFSA o_EpsFree;
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_EpsFree);
    CT_FSAOps::sb_EliminateEpsTransitions(&o_EpsFree);
    const std::unique_ptr<CT_UncompiledFSA> po_Dfa(CT_RX2NFA::spco_CompileDFA(&o_RX, so.b_CaseIndependent));
    ASSERT_TRUE(po_Dfa);
    CT_CompiledFSA o_Compiled;
    ASSERT_TRUE(o_Compiled.b_Compile(po_Dfa.get()));
    const CT_FSA* const apcco[4] = {&o_Nfa, &o_EpsFree, po_Dfa.get(), &o_Compiled};
    const int ab_CaseFlag[4] = {so.b_CaseIndependent, so.b_CaseIndependent, 0, 0};
    for (int n_Form = 0; n_Form < 4; ++n_Form)
      EXPECT_EQ(CT_FSAMatcher::sb_Match(apcco[n_Form], so.qcuz_Text, nullptr, nullptr, ab_CaseFlag[n_Form], nullptr),
                so.b_Match)
        << so_Narrow(so.qcuz_Pattern) << " on " << so_Narrow(so.qcuz_Text) << " case flag " << so.b_CaseIndependent
        << " form " << n_Form;
  }
}
