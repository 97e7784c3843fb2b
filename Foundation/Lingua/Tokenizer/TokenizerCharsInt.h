// The punctuation tests of the tokenizer's fall-back rules: which characters
// end a word, which quote pairs with which, and the dot and percent sign
// that the trailing-punctuation rule treats on their own.
//
// Internal to the library; each test is a few comparisons, constant and
// thread-safe. U+2019 counts as an apostrophe (its common use inside words)
// and as nothing else.
#pragma once

class CT_TokenizerChars
{
public:
  static bool sb_IsApostrophe(char16_t u) { return u == u'\'' || u == u'\u2019' || u == u'\u02BC' || u == u'\uFF07'; }
  static bool sb_IsSingleQuote(char16_t u)
  {
    return u == u'\u2018' || u == u'\u201A' || u == u'\u201B' || u == u'\u2039' || u == u'\u203A';
  }
  static bool sb_IsDoubleQuote(char16_t u) { return u == u'"' || (u >= u'\u201C' && u <= u'\u201F') || u == u'\uFF02'; }
  // « and », which German writes either way round (»Datei« as well as
  // «fichier»): each closes the other and itself.
  static bool sb_IsGuillemet(char16_t u) { return u == u'\u00AB' || u == u'\u00BB'; }
  static bool sb_IsOpeningQuote(char16_t u)
  {
    return u == u'\u00AB' || u == u'\u300C' || u == u'\u300E' || u == u'\u301D' || u == u'\uFE41' || u == u'\uFE43' ||
           u == u'\uFF62';
  }
  static bool sb_IsClosingQuote(char16_t u)
  {
    return u == u'\u00BB' || u == u'\u300D' || u == u'\u300F' || u == u'\u301E' || u == u'\u301F' || u == u'\uFE42' ||
           u == u'\uFE44' || u == u'\uFF63';
  }
  static bool sb_IsHyphen(char16_t u) { return u == u'-' || u == u'\u2010' || u == u'\u2011'; }
  static bool sb_IsColon(char16_t u) { return u == u':' || u == u'\uFF1A'; }
  static bool sb_IsDot(char16_t u) { return u == u'.' || u == u'\uFF0E'; }
  static bool sb_IsPercent(char16_t u) { return u == u'%' || u == u'\uFF05' || u == u'\u066A'; }
  static bool sb_IsSlash(char16_t u) { return u == u'/'; }
  // The punctuation of the CJK Symbols and Punctuation block: ideographic
  // comma and full stop, ditto mark, the angle, corner, lenticular and
  // tortoise-shell brackets, wave dash and the double prime quotes. The
  // block's other characters (iteration mark, closing mark, ideographic
  // zero) are written inside Han words.
  static bool sb_IsCjkPunctuation(char16_t u)
  {
    return (u >= u'\u3001' && u <= u'\u3003') || (u >= u'\u3008' && u <= u'\u3011') ||
           (u >= u'\u3014' && u <= u'\u301F');
  }
  // Opens a placeholder of software messages (%s, {0}, $(VAR)).
  static bool sb_IsPlaceholderOpener(char16_t u) { return u == u'%' || u == u'{' || u == u'$'; }
  // Ends a word in the fall-back rules without being consumed by it.
  static bool sb_IsTerminator(char16_t u)
  {
    return sb_IsApostrophe(u) || sb_IsSlash(u) || sb_IsSingleQuote(u) || sb_IsHyphen(u) || sb_IsColon(u) ||
           sb_IsCjkPunctuation(u);
  }
};
