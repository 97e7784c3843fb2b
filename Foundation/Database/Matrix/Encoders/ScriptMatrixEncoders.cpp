/*
 * Four constant layouts drive one shared walk that turns text into feature numbers. sn_Encode gets
 * the text as UTF-16, cuts it to the limit and passes each unit to seo_Classify, which folds it
 * and finds its class and code. The walk carries only the previous class and code forward, and a
 * full buffer ends it early with the count so far.
 */
#include "Foundation/Database/Matrix/Encoders/ScriptMatrixEncoders.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <string_view>

QLX_DEFINE_TYPE(CT_JapaneseMatrixEncoder, CT_MatrixEncoder)
QLX_DEFINE_TYPE(CT_ChineseMatrixEncoder, CT_MatrixEncoder)
QLX_DEFINE_TYPE(CT_ThaiMatrixEncoder, CT_MatrixEncoder)
QLX_DEFINE_TYPE(CT_KoreanMatrixEncoder, CT_MatrixEncoder)

namespace
{
using E = CT_ScriptEncoding;

// The offsets make the codes join up: U+3041 (12353) gives 28, just after Latin 'z' at 27, and
// U+4E00 (19968) gives 40804, which is 202 squared.
constexpr E::st_Range sao_Japanese[] = {
  {u'\u4E00', u'\u9FFF', E::eo_Ideograph, 20836},
  {u'\u30A1', u'\u30FA', E::eo_Katakana, -12337},
  {u'\u3041', u'\u3094', E::eo_Hiragana, -12325},
};
constexpr E::st_Range sao_Chinese[] = {
  {u'\u4E00', u'\u9FFF', E::eo_Ideograph, -19184},
};
constexpr E::st_Range sao_Thai[] = {
  {u'\u0E00', u'\u0E7F', E::eo_Thai, -3556},
};
constexpr E::st_Range sao_Korean[] = {
  {u'\u1100', u'\u11F9', E::eo_Jamo, -4324},
  {u'\u4E00', u'\u9FFF', E::eo_Ideograph, 57316},
  {u'\uAC00', u'\uD7A3', E::eo_Syllable, 54244},
};

// Latin letters: code = character − 95, so 'a'..'z' give 2..27 after the
// two markers.
constexpr unsigned sn_LatinOffset = 95;
}  // namespace

// The range count must match the table, and the base must be one above the highest bigram code
// (201 here), or bigrams would collide with each other or with the unigram codes.
const E::st_Layout CT_JapaneseMatrixEncoder::so_Layout{sao_Japanese, 3, 202, 61796};
const E::st_Layout CT_ChineseMatrixEncoder::so_Layout{sao_Chinese, 1, 28, 21776};
const E::st_Layout CT_ThaiMatrixEncoder::so_Layout{sao_Thai, 1, 156, 24336};
const E::st_Layout CT_KoreanMatrixEncoder::so_Layout{sao_Korean, 3, 278, 109447};

CT_JapaneseMatrixEncoder::~CT_JapaneseMatrixEncoder() = default;
CT_ChineseMatrixEncoder::~CT_ChineseMatrixEncoder() = default;
CT_ThaiMatrixEncoder::~CT_ThaiMatrixEncoder() = default;
CT_KoreanMatrixEncoder::~CT_KoreanMatrixEncoder() = default;

E::et_Script E::seo_Classify(const st_Layout& o_Layout, char16_t& u_Char, unsigned& n_Code)
{
  // Folding comes first so that full-width and half-width forms meet the same range, digit and
  // letter tests as the ordinary ones.
  u_Char = CT_CharMappings::su_FoldCZone(u_Char);
  n_Code = 0;
  if (u_Char == 0)
    return eo_End;
  for (unsigned n = 0; n < o_Layout.n_Ranges; ++n)
  {
    const st_Range& o = o_Layout.pao_Ranges[n];
    if (u_Char >= o.u_First && u_Char <= o.u_Last)
    {
      n_Code = static_cast<unsigned>(static_cast<int32_t>(u_Char) + o.i_Offset);
      return o.eo_Script;
    }
  }
  if (u_Char >= u'0' && u_Char <= u'9')
  {
    u_Char = u'0';
    n_Code = o_Layout.n_DigitCode;
    return eo_Digit;
  }
  const char16_t u_Base = CT_CharMappings::su_ToLower(CT_CharMappings::su_ToBase(u_Char));
  if (u_Base >= u'a' && u_Base <= u'z')
  {
    u_Char = u_Base;
    n_Code = u_Base - sn_LatinOffset;
    return eo_Latin;
  }
  return eo_Other;
}

unsigned E::sn_Encode(const st_Layout& o_Layout, const CT_String* pcco_Text, unsigned* pn_Features,
                      unsigned n_MaxFeatures, unsigned n_Limit)
{
  if (!pcco_Text || !pn_Features)
    return 0;
  // Stays empty when the text is already UTF-16; otherwise it owns the characters that o_Text
  // views, so it must outlive the walk.
  CT_UString o_Converted;
  const CT_UString* pcco_Wide = static_cast<const CT_UString*>(pcco_Text->vpv_IsA(CT_UString::spcco_GetType()));
  if (!pcco_Wide)
  {
    o_Converted.v_Set(pcco_Text);
    pcco_Wide = &o_Converted;
  }
  std::u16string_view o_Text = pcco_Wide->o_GetText();
  if (n_Limit != CT_MatrixEncoder::sn_NoLimit && n_Limit < o_Text.size())
    o_Text = o_Text.substr(0, n_Limit);

  const unsigned B = o_Layout.n_Base;
  unsigned n_Count = 0;
  // Appends a feature; false when the buffer is full and the walk stops.
  auto b_Emit = [&](unsigned n_Feature) {
    if (n_Count >= n_MaxFeatures)
      return false;
    pn_Features[n_Count++] = n_Feature;
    return true;
  };

  et_Script c = eo_Start;
  unsigned d = 0;
  // The extra pass at n == size supplies a 0, so the end branch can close a pending bigram run.
  for (size_t n = 0; n <= o_Text.size(); ++n)
  {
    char16_t u = n < o_Text.size() ? o_Text[n] : u'\0';
    unsigned x = 0;
    const et_Script e = seo_Classify(o_Layout, u, x);
    if (e == eo_End)
    {
      // With the Chinese layout (B = 28) "ab" gives 2, then 28·2 + 3 = 59, and here 28·3 = 84.
      if (sb_IsBigram(c))
        b_Emit(B * d);
      break;
    }
    if (sb_IsUnigram(e))
    {
      if ((sb_IsBigram(c) && !b_Emit(B * d + 1)) || !b_Emit(x))
        break;
    }
    else if (e == eo_Digit)
    {
      if (c != eo_Digit && ((sb_IsBigram(c) && !b_Emit(B * d)) || !b_Emit(x)))
        break;
    }
    else if (sb_IsBigram(e))
    {
      // In the Japanese layout 'a' followed by U+3042 (code 29) gives 2, then 202·2 + 1 = 405 and
      // 202 + 29 = 231.
      bool b_Room;
      if (sb_IsUnigram(c))
        b_Room = b_Emit(B + x);
      else if (c == e)
        b_Room = b_Emit(B * d + x);
      else if (sb_IsBigram(c))
        b_Room = b_Emit(B * d + 1) && b_Emit(B + x);
      else
        b_Room = b_Emit(x);
      if (!b_Room)
        break;
    }
    // Also reached for "other" characters, so a space breaks a run: "a b" gives 2, 3, 84 in the
    // Chinese layout.
    c = e;
    d = x;
  }
  return n_Count;
}
