// The script encoders of the fuzzy index for languages written without
// spaces between words: CT_JapaneseMatrixEncoder, CT_ChineseMatrixEncoder,
// CT_ThaiMatrixEncoder and CT_KoreanMatrixEncoder. They need no files and
// no language data; their features depend on the text alone, so every
// constant below is stored behaviour of the fuzzy indexes of these
// languages.
//
// Each character is classified (seo_GetScript) after folding the
// compatibility zone (full-width and half-width forms, CT_CharMappings):
//   1. character 0: the end;
//   2. the encoder's own script ranges, in the order of its table;
//   3. '0'..'9': the digit class with the digit code;
//   4. else the base letter, lower-cased: 'a'..'z' is Latin, code c − 95
//      (2..27);
//   5. anything else: "other", code 0.
// A script is either a bigram script (its letters pair with their
// neighbours: Latin, kana, Thai, Hangul jamo) or a unigram script (each
// character a feature of its own: ideographs, Hangul syllables):
//
//   encoder   bigram scripts (code = char + offset)      B    unigram scripts                 digit   used
//   Japanese  Latin; hiragana 3041-3094 (28..111);       202  ideographs 4E00-9FFF            61796   61797
//             katakana 30A1-30FA (112..201)                   (40804..61795)
//   Chinese   Latin                                      28   ideographs (784..21775)         21776   21777
//   Thai      Latin; Thai 0E00-0E7F (28..155)            156  none                            24336   24337
//   Korean    Latin; jamo 1100-11F9 (28..277)            278  ideographs (77284..98275);      109447  109448
//                                                             syllables AC00-D7A3 (98276..109447)
// (own ranges are tried in the order Japanese: ideographs, katakana,
// hiragana; Korean: jamo, ideographs, syllables). Codes 0 and 1 are
// markers: 0 a text boundary (start, end, or a digit or "other" character
// before), 1 a script boundary. A bigram feature is B·first + second, so
// bigrams fill 0..B²−1, unigram codes start at B² and the digit code comes
// last. The last Hangul syllable U+D7A3 and the digit class share 109447.
//
// Encoding walks the characters, then the end, knowing the previous class
// c and code d (at first: the start, code 0) and the current class e and
// code x:
//   e other:    nothing;
//   e end:      c bigram: B·d; the walk ends (also at a 0 inside the text);
//   e unigram:  c bigram: B·d + 1; then x;
//   e digit:    c digit: nothing (a run of digits is one feature); else
//               c bigram: B·d; then the digit code;
//   e bigram:   c start, digit or other: x; c unigram: B + x; c the same
//               script: B·d + x; c another bigram script: B·d + 1, B + x.
// A bigram run followed by a space or a mark gets no closing bigram. With
// a limit other than CT_MatrixEncoder::sn_NoLimit only that many
// characters are read before the end. Every emission first checks the
// buffer: when it is full the walk stops at once. Example (Japanese):
// あ い 日 (U+3042, U+3044, U+65E5) gives 29, 5889, 6263, 46921.
//
// Texts are read as UTF-16 (other string classes are converted first).
// Cost: linear in the text, a few table reads per character. One thread
// per encoder; the classification is thread-safe. Nothing fails but the
// conversion of the text.
#pragma once

#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"

#include <cstdint>

// What the four encoders share: the script classes, the layout of one
// encoder's codes and the walk.
class QLX_DATABASE_API CT_ScriptEncoding
{
public:
  enum et_Script : unsigned
  {
    eo_Start,
    eo_End,
    eo_Digit,
    eo_Other,
    eo_Latin,      // bigram
    eo_Hiragana,   // bigram
    eo_Katakana,   // bigram
    eo_Thai,       // bigram
    eo_Jamo,       // bigram
    eo_Ideograph,  // unigram
    eo_Syllable,   // unigram
  };
  static constexpr bool sb_IsBigram(et_Script eo) { return eo >= eo_Latin && eo <= eo_Jamo; }
  static constexpr bool sb_IsUnigram(et_Script eo) { return eo >= eo_Ideograph; }

  // One script range of an encoder: code = character + offset.
  struct st_Range
  {
    char16_t u_First;
    char16_t u_Last;
    et_Script eo_Script;
    int32_t i_Offset;
  };
  struct st_Layout
  {
    const st_Range* pao_Ranges;  // tried in order
    unsigned n_Ranges;
    unsigned n_Base;  // B
    unsigned n_DigitCode;
  };

  // Classifies one character (see above); the folded
  // character ('0' for a digit) replaces it.
  static et_Script seo_Classify(const st_Layout& o_Layout, char16_t& u_Char, unsigned& n_Code);
  // The walk over the text's first n_Limit characters; returns the number
  // of features written (at most n_MaxFeatures).
  static unsigned sn_Encode(const st_Layout& o_Layout, const CT_String* pcco_Text, unsigned* pn_Features,
                            unsigned n_MaxFeatures, unsigned n_Limit);
};

#define QLX_SCRIPT_ENCODER(Class, UsedFeatures)                                                                        \
  class QLX_DATABASE_API Class : public CT_MatrixEncoder                                                               \
  {                                                                                                                    \
    QLX_TYPE(Class)                                                                                                    \
  public:                                                                                                              \
    static constexpr unsigned sn_UsedFeatures = UsedFeatures;                                                          \
    static const CT_ScriptEncoding::st_Layout so_Layout;                                                               \
    Class() = default;                                                                                                 \
    ~Class() override;                                                                                                 \
    static CT_ScriptEncoding::et_Script seo_GetScript(char16_t& u_Char, unsigned& n_Code)                              \
    {                                                                                                                  \
      return CT_ScriptEncoding::seo_Classify(so_Layout, u_Char, n_Code);                                               \
    }                                                                                                                  \
    unsigned vn_GetUsedFeatures() override { return sn_UsedFeatures; }                                                 \
                                                                                                                       \
  protected:                                                                                                           \
    unsigned vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures, unsigned n_Limit,    \
                       bool) override                                                                                  \
    {                                                                                                                  \
      return CT_ScriptEncoding::sn_Encode(so_Layout, pcco_Text, pn_Features, n_MaxFeatures, n_Limit);                  \
    }                                                                                                                  \
  };

QLX_SCRIPT_ENCODER(CT_JapaneseMatrixEncoder, 61797)
QLX_SCRIPT_ENCODER(CT_ChineseMatrixEncoder, 21777)
QLX_SCRIPT_ENCODER(CT_ThaiMatrixEncoder, 24337)
QLX_SCRIPT_ENCODER(CT_KoreanMatrixEncoder, 109448)

#undef QLX_SCRIPT_ENCODER
