// The coarse segmentation against a reference reader. Random paragraphs of
// virgin text, TUs with sub-segments and damaged markers (dropped, wrong
// numbers, broken by a field, numbers past 32 bits) are cut into string
// items at random places, with positions (cursors) between them, inside
// markers too. The reference works on the concatenated characters, where a
// marker is a pattern over the character sequence, and says where every
// segment's position goes, or which error comes first and where its « or »
// stands. Both results are compared as one flat sequence of characters
// and position tokens.
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/CoarseLayout.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

enum et_Kind
{
  ek_Char,
  ek_Lone,   // a position without mark
  ek_Unit,   // a paragraph marker
  ek_Field,  // a group
};

struct st_Token
{
  et_Kind eo_Kind;
  char16_t u = 0;
};
using t_Tokens = std::vector<st_Token>;

std::string o_Utf8(char16_t u)
{
  return std::string(CT_CString(std::u16string_view(&u, 1), 65001).o_GetText());
}

// ---- the generator ----

class CT_Generator
{
public:
  explicit CT_Generator(uint32_t n_Seed) : m_o_Random(n_Seed) {}

  // A document paragraph, or (b_Side) the text of one side of a TU.
  t_Tokens ao_Paragraph(bool b_Side)
  {
    m_ao.clear();
    if (!b_Side && n(3) == 0)
      m_ao.push_back({ek_Unit});
    for (unsigned k = n(5); k > 0; --k)
    {
      switch (n(b_Side ? 4 : 6))
      {
      case 0:
        v_Text();
        break;
      case 1:
        v_SubSegment();
        break;
      case 2:
        m_ao.push_back({ek_Field});
        break;
      case 3:
        v_Text();
        break;
      case 4:
        m_ao.push_back({ek_Unit});
        break;
      default:
        v_TU();
        break;
      }
    }
    // Cursors anywhere, inside markers too.
    for (unsigned k = n(4); k > 0; --k)
      m_ao.insert(m_ao.begin() + n(static_cast<unsigned>(m_ao.size()) + 1), st_Token{ek_Lone});
    return m_ao;
  }

  unsigned n(unsigned n_Bound) { return std::uniform_int_distribution<unsigned>(0, n_Bound - 1)(m_o_Random); }
  std::mt19937& o_Random() { return m_o_Random; }

private:
  void v_Chars(const std::string& o)
  {
    for (char c : o)
      m_ao.push_back({ek_Char, static_cast<char16_t>(c)});
  }
  // Mostly letters and blanks; now and then a marker character or a digit.
  void v_Text()
  {
    static const char sac_Plain[] = "ab xy";
    static const char sac_Odd[] = "{}<>0123456789";
    for (unsigned k = n(6); k > 0; --k)
      m_ao.push_back({ek_Char, static_cast<char16_t>(n(10) == 0 ? sac_Odd[n(sizeof sac_Odd - 1)]
                                                                : sac_Plain[n(sizeof sac_Plain - 1)])});
  }
  // A number as written: now and then with leading zeros or past 32 bits.
  std::string o_Number(uint64_t n_Value)
  {
    switch (n(12))
    {
    case 0:
      return std::string("0").append(std::to_string(n_Value));
    case 1:
      return std::to_string(n_Value + 4294967296ull);
    default:
      return std::to_string(n_Value);
    }
  }
  // A marker, damaged now and then: dropped, another number, or broken by
  // a field.
  void v_Marker(const std::string& o_Open, uint64_t n_Number, const std::string& o_Close)
  {
    const unsigned n_Damage = n(40);
    if (n_Damage == 0)
      return;
    const std::string o = o_Open + o_Number(n_Damage == 1 ? n_Number + 1 : n_Number) + o_Close;
    if (n_Damage == 2)
    {
      const size_t n_Cut = 1 + n(static_cast<unsigned>(o.size()) - 1);
      v_Chars(o.substr(0, n_Cut));
      m_ao.push_back({ek_Field});
      v_Chars(o.substr(n_Cut));
      return;
    }
    v_Chars(o);
  }
  void v_SubSegment()
  {
    const unsigned n_Number = 1 + n(3);
    v_Marker("{", n_Number, ">");
    v_Text();
    if (n(4) == 0)
      m_ao.push_back({ek_Field});
    v_Marker("<", n_Number, "}");
  }
  void v_Part()
  {
    v_Text();
    for (unsigned k = n(3); k > 0; --k)
    {
      v_SubSegment();
      v_Text();
    }
  }
  void v_TU()
  {
    v_Marker("{", 0, ">");
    v_Part();
    v_Marker("<}", n(101), "{>");
    v_Part();
    v_Marker("<", 0, "}");
  }

  std::mt19937 m_o_Random;
  t_Tokens m_ao;
};

// ---- the reference reader ----

struct st_Marker
{
  unsigned n_Type;  // 1 start, 2 delimiter, 3 end
  uint32_t n_Number;
  size_t n_First;  // token indices of the first and last characters
  size_t n_Last;
};

// The markers in token order. A marker is '{' digits '>', '<' digits '}' or
// '<' '}' digits '{' '>', its characters possibly separated by lone
// positions; a failed match goes on at the token that broke it.
std::vector<st_Marker> ao_Markers(const t_Tokens& ao)
{
  const auto n_Skip = [&](size_t k) {
    while (k < ao.size() && ao[k].eo_Kind == ek_Lone)
      ++k;
    return k;
  };
  const auto u_At = [&](size_t k) -> char16_t { return k < ao.size() && ao[k].eo_Kind == ek_Char ? ao[k].u : 0; };
  // Digits from k on: the number (false past 32 bits or without a digit)
  // and the index after them.
  const auto b_Digits = [&](size_t* pn, uint64_t* pn_Value) {
    size_t k = *pn;
    uint64_t n_Value = 0;
    bool b_Any = false;
    while (u_At(k) >= u'0' && u_At(k) <= u'9')
    {
      n_Value = n_Value * 10 + (u_At(k) - u'0');
      if (n_Value > UINT32_MAX)
      {
        *pn = k + 1;
        return false;
      }
      b_Any = true;
      k = n_Skip(k + 1);
    }
    *pn = k;
    *pn_Value = n_Value;
    return b_Any;
  };

  std::vector<st_Marker> ao_Found;
  size_t i = 0;
  while (i < ao.size())
  {
    const char16_t u = u_At(i);
    if (u != u'{' && u != u'<')
    {
      ++i;
      continue;
    }
    size_t k = n_Skip(i + 1);
    uint64_t n_Value = 0;
    unsigned n_Type = u == u'{' ? 1 : 3;
    char16_t u_Closing = u == u'{' ? u'>' : u'}';
    if (u == u'<' && u_At(k) == u'}')
    {
      n_Type = 2;
      k = n_Skip(k + 1);
      if (!b_Digits(&k, &n_Value) || u_At(k) != u'{')
      {
        i = k;
        continue;
      }
      k = n_Skip(k + 1);
      u_Closing = u'>';
    }
    else if (!b_Digits(&k, &n_Value))
    {
      i = k;
      continue;
    }
    if (u_At(k) != u_Closing)
    {
      i = k;
      continue;
    }
    ao_Found.push_back({n_Type, static_cast<uint32_t>(n_Value), i, k});
    i = k + 1;
  }
  return ao_Found;
}

// The flat form of a text: its characters and "[token]" for every other
// item (positions as o_DescribePosition gives them).
std::string o_Flat(const CT_RTF_Text& o_Text)
{
  if (!o_Text.b_IsValid())
    return "invalid";
  std::string o;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    if (const auto* pcco_String =
          static_cast<const CT_RTF_StringItem*>(pcco->vpv_IsA(CT_RTF_StringItem::spcco_GetType())))
      for (char16_t u : pcco_String->pco_GetString()->o_GetText())
        o += o_Utf8(u);
    else if (const auto* pcco_Position =
               static_cast<const CT_RTF_Position*>(pcco->vpv_IsA(CT_RTF_Position::spcco_GetType())))
    {
      o += '[';
      o += coarse_layout::o_DescribePosition(pcco_Position);
      o += ']';
    }
    else if (pcco->vpv_IsA(CT_RTF_Paragraph::spcco_GetType()))
      o += "[^]";
    else if (pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()))
      o += "[F]";
    else
      o += "[$]";
  }
  return o;
}

struct st_Expected
{
  std::string o_Flat;
  unsigned n_Error = 0;
};

// What the builder must make of the tokens, segmented whole with the start
// type (a side of a TU, bounded by its end position) or as a document
// (bounded by an appended bare item).
st_Expected so_Reference(const t_Tokens& ao, CT_RTF_CoarseSegment::et_Type eo_StartType)
{
  const bool b_Side = eo_StartType != CT_RTF_CoarseSegment::es_None;
  const char c_Side = eo_StartType == CT_RTF_CoarseSegment::es_Target ? 't' : 's';
  const std::vector<st_Marker> ao_Found = ao_Markers(ao);

  // Per token: what goes in before it, whether it stays, what follows it.
  std::vector<std::string> ao_Before(ao.size() + 1), ao_After(ao.size());
  std::vector<bool> ab_Removed(ao.size(), false);
  // A marker's characters go; its position token goes where it stood, so
  // that the lone positions right before it or between its characters fall
  // inside the segment it bounds: an opening position before them, an end
  // position after them.
  const auto v_Replace = [&](const st_Marker& so, const std::string& o_Tokens) {
    for (size_t k = so.n_First; k <= so.n_Last; ++k)
      if (ao[k].eo_Kind == ek_Char)
        ab_Removed[k] = true;
    size_t k = so.n_Type == 3 ? so.n_Last : so.n_First;
    while (so.n_Type != 3 && k > 0 && ao[k - 1].eo_Kind == ek_Lone)
      --k;
    ao_Before[k] += o_Tokens;
  };

  st_Expected so_Result;
  unsigned n_Main = b_Side ? 2 : 0;
  uint32_t n_Open = 0;
  std::vector<const st_Marker*> apcso_Unit;  // the open TU's markers (all of them for a side)
  const auto v_Error = [&](unsigned n_Code, const st_Marker* pcso, bool b_Before) {
    so_Result.n_Error = n_Code;
    if (b_Before)
      ao_Before[pcso->n_First] += "«";
    else
      ao_After[pcso->n_Last] += "»";
  };
  const auto pcso_OpenSub = [&] {
    for (auto it = apcso_Unit.rbegin(); it != apcso_Unit.rend(); ++it)
      if ((*it)->n_Type == 1 && (*it)->n_Number != 0)
        return *it;
    return apcso_Unit.front();
  };
  // The positions of a finished TU or of a side's sub-segments.
  const auto v_Unit = [&] {
    std::string o_Similarity = "0";
    for (const st_Marker* pcso : apcso_Unit)
      if (pcso->n_Type == 2)
        o_Similarity = std::to_string(pcso->n_Number);
    std::string o_Side(1, c_Side);
    for (const st_Marker* pcso : apcso_Unit)
    {
      const std::string o_Number = std::to_string(pcso->n_Number);
      if (pcso->n_Type == 1 && pcso->n_Number == 0)
        v_Replace(*pcso, "[(s=" + o_Similarity + "]");
      else if (pcso->n_Type == 1)
        v_Replace(*pcso, "[(" + o_Side + o_Number + "]");
      else if (pcso->n_Type == 3 && pcso->n_Number != 0)
        v_Replace(*pcso, "[" + o_Side + o_Number + ")]");
      else if (pcso->n_Type == 2)
      {
        v_Replace(*pcso, "[s)][(t]");
        o_Side = 't';
      }
      else
        v_Replace(*pcso, "[t)]");
    }
    apcso_Unit.clear();
  };

  for (const st_Marker& so : ao_Found)
  {
    apcso_Unit.push_back(&so);
    if (so.n_Type == 1 && so.n_Number == 0)
    {
      if (n_Main != 0)
        v_Error(33205, &so, true);
      n_Main = 2;
    }
    else if (so.n_Type == 1)
    {
      if (n_Main == 0)
        v_Error(33203, &so, true);
      else if (n_Open != 0)
        v_Error(33204, &so, true);
      n_Open = so.n_Number;
    }
    else if (so.n_Type == 3 && so.n_Number != 0)
    {
      if (so.n_Number != n_Open)
        v_Error(33202, &so, true);
      n_Open = 0;
    }
    else if (b_Side || n_Main == 0)
      v_Error(33203, &so, true);
    else if (so.n_Type == 2 && n_Main == 3)
      v_Error(33201, &so, true);
    else if (so.n_Type == 3 && n_Main == 2)
      v_Error(33206, &so, true);
    else if (n_Open != 0)
      v_Error(33200, pcso_OpenSub(), false);
    else if (so.n_Type == 2)
      n_Main = 3;
    else
    {
      n_Main = 0;
      v_Unit();
    }
    if (so_Result.n_Error != 0)
      break;
  }
  if (so_Result.n_Error == 0)
  {
    if (n_Open != 0)
      v_Error(33200, pcso_OpenSub(), false);
    else if (b_Side)
      v_Unit();
    else if (n_Main == 2)
      v_Error(33206, apcso_Unit.front(), false);
    else if (n_Main == 3)
      v_Error(
        33201,
        [&] {
          for (const st_Marker* pcso : apcso_Unit)
            if (pcso->n_Type == 2)
              return pcso;
          return apcso_Unit.front();
        }(),
        false);
  }

  // The tokens in order, as flat pieces with their kinds.
  struct st_Piece
  {
    std::string o;
    int n_Kind;  // 0 character or lone position, 1 unit, 2 segment start, 3 segment end
  };
  std::vector<st_Piece> aso;
  const auto v_Positions = [&](const std::string& o_Tokens) {
    for (size_t k = 0; k < o_Tokens.size();)
    {
      const size_t n_End = o_Tokens.find(']', k) + 1;
      const std::string o = o_Tokens.substr(k, n_End - k);
      if (o[1] == '(')
        aso.push_back({o, 2});
      else if (o.find(')') != std::string::npos)
        aso.push_back({o, 3});
      else
        aso.push_back({o, 0});  // « or »
      k = n_End;
    }
  };
  const auto v_Marks = [&](const std::string& o) {
    for (size_t k = 0; k < o.size(); k += 2)
      aso.push_back({o.substr(k, 2), 0});
  };
  for (size_t k = 0; k <= ao.size(); ++k)
  {
    // Error marks before a marker, position tokens where markers stood.
    std::string o_Before = ao_Before[k];
    while (!o_Before.empty())
    {
      if (o_Before[0] == '[')
      {
        const size_t n_End = o_Before.find(']') + 1;
        v_Positions(o_Before.substr(0, n_End));
        o_Before.erase(0, n_End);
      }
      else
      {
        v_Marks(o_Before.substr(0, 2));
        o_Before.erase(0, 2);
      }
    }
    if (k == ao.size())
      break;
    if (!ab_Removed[k])
      switch (ao[k].eo_Kind)
      {
      case ek_Char:
        aso.push_back({o_Utf8(ao[k].u), 0});
        break;
      case ek_Lone:
        aso.push_back({"[@]", 0});
        break;
      case ek_Unit:
        aso.push_back({"[^]", 1});
        break;
      case ek_Field:
        aso.push_back({"[F]", 0});
        break;
      }
    v_Marks(ao_After[k]);
  }

  // Virgin segments after a clean document: every stretch outside the TUs
  // from its first item that is not a unit.
  std::string o_Out = !b_Side ? "" : c_Side == 's' ? "[(s=0]" : "[(t]";
  if (b_Side || so_Result.n_Error != 0)
  {
    for (const st_Piece& so : aso)
      o_Out += so.o;
  }
  else
  {
    std::vector<std::string> ao_Run;  // the open run of items
    const auto v_Close = [&] {
      if (ao_Run.empty())
        return;
      o_Out += "[(v]";
      for (const std::string& o : ao_Run)
        o_Out += o;
      o_Out += "[v)]";
      ao_Run.clear();
    };
    bool b_InUnit = false;
    for (const st_Piece& so : aso)
    {
      if (so.o.rfind("[(s=", 0) == 0)
      {
        v_Close();
        b_InUnit = true;
      }
      if (b_InUnit || so.n_Kind >= 2)
      {
        o_Out += so.o;
        if (so.o == "[t)]")
          b_InUnit = false;
        continue;
      }
      if (ao_Run.empty() && so.n_Kind == 1)
      {
        o_Out += so.o;
        continue;
      }
      ao_Run.push_back(so.o);
    }
    v_Close();
  }
  so_Result.o_Flat = o_Out + (b_Side ? std::string("[") + c_Side + ")]" : "[$]");
  return so_Result;
}

// The tokens as items: characters cut into string items at random places
// (some hidden), positions, paragraph markers and groups.
void v_Items(const t_Tokens& ao, CT_Generator* po_Generator, CT_RTF_Text* pco_Text)
{
  CT_RTF_StringItem* pco_String = nullptr;
  for (const st_Token& so : ao)
  {
    if (so.eo_Kind != ek_Char)
    {
      pco_String = nullptr;
      CT_RTF_Item* pco = nullptr;
      if (so.eo_Kind == ek_Lone)
        pco = new CT_RTF_Position;
      else if (so.eo_Kind == ek_Unit)
        pco = new CT_RTF_Paragraph;
      else
      {
        auto* pco_Group = new CT_RTF_Group;
        pco_Group->vv_SetControl(CT_RTF_Control::sh_GetControl("fldrslt"));
        pco = pco_Group;
      }
      pco_Text->v_InTakeItem(0, pco);
      continue;
    }
    if (!pco_String || po_Generator->n(3) == 0)
    {
      pco_String = new CT_RTF_StringItem;
      if (po_Generator->n(2) == 0)
        pco_String->pco_GetFormatting()->n_TakeItem(CT_RTF_Control::sh_GetControl("v"), 1, nullptr);
      pco_Text->v_InTakeItem(0, pco_String);
    }
    pco_String->pco_GetString()->v_Append(so.u);
  }
}

std::string o_Tokens(const t_Tokens& ao)
{
  std::string o;
  for (const st_Token& so : ao)
    o += so.eo_Kind == ek_Char ? o_Utf8(so.u) : so.eo_Kind == ek_Lone ? "@" : so.eo_Kind == ek_Unit ? "^" : "#";
  return o;
}
}  // namespace

TEST(CoarseSegmentModel, RandomParagraphsAgainstTheReference)
{
  CT_Generator o_Generator(20261212);
  unsigned n_Errors = 0;
  for (int n_Case = 0; n_Case < 4000; ++n_Case)
  {
    const bool b_Side = n_Case % 4 == 3;
    const auto eo_StartType = b_Side
                                ? (n_Case % 8 == 3 ? CT_RTF_CoarseSegment::es_Source : CT_RTF_CoarseSegment::es_Target)
                                : CT_RTF_CoarseSegment::es_None;
    const t_Tokens ao = o_Generator.ao_Paragraph(b_Side);
    const st_Expected so_Expected = so_Reference(ao, eo_StartType);
    o_Errors.v_ClearError();
    CT_RTF_Text o_Text;
    v_Items(ao, &o_Generator, &o_Text);
    CT_RTF_BuildCoarseSegments(nullptr, &o_Text, eo_StartType, 1, b_Side ? -1 : 0);
    const unsigned n_Error = o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0;
    o_Errors.v_ClearError();
    n_Errors += n_Error != 0;
    ASSERT_EQ(o_Flat(o_Text), so_Expected.o_Flat) << "case " << n_Case << ": " << o_Tokens(ao);
    ASSERT_EQ(n_Error, so_Expected.n_Error) << "case " << n_Case << ": " << o_Tokens(ao);
  }
  // Both kinds of paragraph are common enough to matter.
  EXPECT_GT(n_Errors, 400u);
  EXPECT_LT(n_Errors, 3600u);
}
