// Recognition through the real automata: every pattern of every locale
// compiles, and tables of texts each kind accepts (with what it writes) or
// refuses.
#include "Foundation/Lingua/tests/RecogniserTestSupport.h"
#include "Platform/Basis/Locale/LocaleInfo.h"

#include <memory>

#include <gtest/gtest.h>

#include <string>

namespace
{
// Patterns are built per kind and locale, compiled into automata and matched against whole texts,
// and the text an automaton writes is compared with the expected one. The first test establishes
// that the patterns compile, which the table of cases after it relies on. Both go through
// CT_Recogniser, which keeps compiled automata by pattern text for the whole run, so cases with
// equal patterns share one. The last test builds a pattern from a single date picture and goes
// through parsing, compiling and matching by itself.
std::string s_Show(std::u16string_view o_Text)
{
  return CT_CString(CT_UString(o_Text), 65001).qccz_GetString();
}
}  // namespace

TEST(Recogniser, EveryPatternOfEveryLocaleCompiles)
{
  for (unsigned n_Locale : CT_LocaleInfo::sao_GetLocales())
    for (et_RecogniserKind eo_Kind : {es_KindDate, es_KindTime, es_KindNumber, es_KindMoney, es_KindMeasure})
    {
      const CT_Recogniser o_Recogniser(eo_Kind, n_Locale);
      // Checked apart from validity, which tells only that the pattern parsed and compiled, not
      // that it contains anything.
      EXPECT_FALSE(o_Recogniser.o_GetPattern().vb_IsEmpty()) << sqccz_KindName(eo_Kind) << std::hex << " " << n_Locale;
      // An error code equal to es_OK in this message means that the pattern parsed but the
      // compiler returned no automaton; the position then tells nothing about the cause. std::hex
      // persists in the stream, hence the std::dec before the error number.
      EXPECT_TRUE(o_Recogniser.b_IsValid())
        << sqccz_KindName(eo_Kind) << std::hex << " " << n_Locale << std::dec << ": error "
        << o_Recogniser.eo_GetError() << " at " << o_Recogniser.n_GetErrorPosition() << " in "
        << s_Show(o_Recogniser.o_GetPattern().o_GetText());
    }
}

// What each kind recognises in a few locales, and what it writes for it
// (null: refused).
TEST(Recogniser, AcceptsAndRefusesPerKindAndLocale)
{
  // Windows locale ids, with the language in the low ten bits. 0x0407 and 0x0807 are both German,
  // yet the cases expect "1.234,5" from the first and "1'234.50" from the second, so results
  // cannot be carried over by language.
  constexpr unsigned n_US = 0x0409, n_UK = 0x0809, n_DE = 0x0407, n_FR = 0x040C, n_CH = 0x0807, n_JA = 0x0411,
                     n_ZH = 0x0804, n_KO = 0x0412;
  struct st_Case
  {
    et_RecogniserKind eo_Kind;
    unsigned n_Locale;
    const char16_t* qcuz_Text;
    // For dates and times this is a picture with a symbol for each character of a field: "March"
    // gives five N, "14" gives dd and "3" a single M, while separators are copied. For numbers it
    // is the canonical value, and for amounts and measures that value with the symbol or unit on
    // the side where it was written.
    const char16_t* qcuz_Output;
  };
  // Refusals mostly sit beside a similar accepted text and mark a limit. "14/3/2024" has no month
  // 14 in US order, "1,23" has a short group, "12  DM" has two blanks where one is allowed, and "3
  // KM" shows that case counts in units. "230V" passes but "230 V" does not, as a unit outside the
  // table must follow its number directly. A blank inside a unit stays, so "1,500 sq ft" writes
  // "1500sq ft".
  const st_Case ao_Cases[] = {
    // Dates: one field symbol per character.
    {es_KindDate, n_US, u"3/14/2024", u"M/dd/yyyy"},
    {es_KindDate, n_US, u"3/14/24", u"M/dd/yy"},
    {es_KindDate, n_US, u"March 14, 2024", u"NNNNN dd, yyyy"},
    {es_KindDate, n_US, u"Thursday, March 14, 2024", u"EEEEEEEE, NNNNN dd, yyyy"},
    {es_KindDate, n_US, u"14/3/2024", nullptr},
    {es_KindDate, n_US, u"3/32/2024", nullptr},
    {es_KindDate, n_UK, u"14/03/2024", u"dd/MM/yyyy"},
    {es_KindDate, n_UK, u"14 March 2024", u"dd NNNNN yyyy"},
    {es_KindDate, n_UK, u"3/14/2024", nullptr},
    {es_KindDate, n_DE, u"14.03.2024", u"dd.MM.yyyy"},
    {es_KindDate, n_DE, u"Donnerstag, 14. M\u00E4rz 2024", u"EEEEEEEEEE, dd. NNNN yyyy"},
    {es_KindDate, n_DE, u"14-03-2024", nullptr},
    {es_KindDate, n_CH, u"1.4.24", u"d.M.yy"},
    {es_KindDate, n_FR, u"jeudi 14 mars 2024", u"EEEEE dd NNNN yyyy"},
    {es_KindDate, n_FR, u"14/03/2024", u"dd/MM/yyyy"},
    {es_KindDate, n_FR, u"14 mars. 2024", nullptr},
    {es_KindDate, n_JA, u"2024/03/14", u"yyyy/MM/dd"},
    {es_KindDate, n_JA, u"2024\u5E743\u670814\u65E5", u"yyyy\u5E74M\u6708dd\u65E5"},
    {es_KindDate, n_ZH, u"2024/3/14", u"yyyy/M/dd"},
    {es_KindDate, n_ZH, u"2024\u5E743\u670814\u65E5", u"yyyy\u5E74M\u6708dd\u65E5"},
    {es_KindDate, n_ZH, u"2024-3-14", nullptr},
    // Times, with the shortened and 24-hour variants.
    {es_KindTime, n_US, u"2:15:30 PM", u"h:mm:ss tt"},
    {es_KindTime, n_US, u"2:15pm", u"h:mmtt"},
    {es_KindTime, n_US, u"2 PM", u"h tt"},
    {es_KindTime, n_US, u"14:15", u"HH:mm"},
    {es_KindTime, n_US, u"25:15", nullptr},
    {es_KindTime, n_UK, u"09:05", u"HH:mm"},
    {es_KindTime, n_DE, u"23:59:58", u"HH:mm:ss"},
    {es_KindTime, n_DE, u"23.59", nullptr},
    {es_KindTime, n_FR, u"8:07", u"H:mm"},
    {es_KindTime, n_CH, u"12:60", nullptr},
    {es_KindTime, n_JA, u"9:05:00", u"H:mm:ss"},
    {es_KindTime, n_ZH, u"21:05", u"HH:mm"},
    {es_KindTime, n_KO, u"\uC624\uD6C4 2:15", u"tt h:mm"},
    {es_KindTime, n_KO, u"14:15", u"HH:mm"},
    // Numbers in canonical form.
    {es_KindNumber, n_US, u"1,234.5", u"1234.5"},
    {es_KindNumber, n_US, u"1234", u"1234"},
    {es_KindNumber, n_US, u"+5", u"5"},
    {es_KindNumber, n_US, u"\u22127", u"-7"},
    {es_KindNumber, n_US, u"\u20137.25", u"-7.25"},
    {es_KindNumber, n_US, u"1,23", nullptr},
    {es_KindNumber, n_US, u"1.234,5", nullptr},
    {es_KindNumber, n_UK, u"12,345,678.9", u"12345678.9"},
    {es_KindNumber, n_DE, u"1.234,5", u"1234.5"},
    {es_KindNumber, n_DE, u"3,141", u"3.141"},
    {es_KindNumber, n_DE, u"1234,5", u"1234.5"},
    {es_KindNumber, n_DE, u"1,234.5", nullptr},
    {es_KindNumber, n_FR, u"1\u202F234,5", u"1234.5"},
    {es_KindNumber, n_FR, u"1\u00A0234,5", u"1234.5"},
    {es_KindNumber, n_FR, u"1 234 567,5", u"1234567.5"},
    {es_KindNumber, n_FR, u"1 23,5", nullptr},
    {es_KindNumber, n_CH, u"1\u2019234.50", u"1234.50"},
    {es_KindNumber, n_CH, u"1'234.50", u"1234.50"},
    {es_KindNumber, n_CH, u"1,234.50", nullptr},
    {es_KindNumber, n_JA, u"1,234", u"1234"},
    {es_KindNumber, n_ZH, u"-0.5", u"-0.5"},
    {es_KindNumber, n_ZH, u"1.2.3", nullptr},
    {es_KindNumber, 0x0401, u"\u0661\u0662\u0663", u"123"},
    // Amounts: the symbol as written, the amount canonical, blanks gone.
    {es_KindMoney, n_DE, u"DM 12", u"DM12"},
    {es_KindMoney, n_DE, u"12 DM", u"12DM"},
    {es_KindMoney, n_DE, u"-12,50 DM", u"-12.50DM"},
    {es_KindMoney, n_DE, u"1.234,50 \u20AC", u"1234.50\u20AC"},
    {es_KindMoney, n_DE, u"12  DM", nullptr},
    {es_KindMoney, n_DE, u"12 XYZ", nullptr},
    {es_KindMoney, n_US, u"$1,234.50", u"$1234.50"},
    {es_KindMoney, n_US, u"USD 5", u"USD5"},
    {es_KindMoney, n_UK, u"\u00A312.50", u"\u00A312.50"},
    {es_KindMoney, n_CH, u"SFr. 12", u"SFr.12"},
    {es_KindMoney, n_CH, u"CHF 1\u2019234.50", u"CHF1234.50"},
    {es_KindMoney, n_FR, u"12,50\u00A0\u20AC", u"12.50\u20AC"},
    {es_KindMoney, n_FR, u"1\u202F234,50 F", u"1234.50F"},
    {es_KindMoney, n_JA, u"\u00A51,200", u"\u00A51200"},
    {es_KindMoney, n_ZH, u"\uFFE512.5", u"\uFFE512.5"},
    {es_KindMoney, n_ZH, u"12.5", nullptr},
    // Measures: units of the table after an optional blank, others directly.
    {es_KindMeasure, n_DE, u"10 kg", u"10kg"},
    {es_KindMeasure, n_DE, u"2,5 l", u"2.5l"},
    {es_KindMeasure, n_DE, u"230V", u"230V"},
    {es_KindMeasure, n_DE, u"230 V", nullptr},
    {es_KindMeasure, n_DE, u"5 kgs", nullptr},
    {es_KindMeasure, n_US, u"5 inches", u"5inches"},
    {es_KindMeasure, n_US, u"1,500 sq ft", u"1500sq ft"},
    {es_KindMeasure, n_US, u"12kHz", u"12kHz"},
    {es_KindMeasure, n_UK, u"20 \u00B0C", u"20\u00B0C"},
    {es_KindMeasure, n_FR, u"50\u00A0%", u"50%"},
    {es_KindMeasure, n_CH, u"1\u2019000 m", u"1000m"},
    {es_KindMeasure, n_JA, u"3 km", u"3km"},
    {es_KindMeasure, n_ZH, u"3 KM", nullptr},
  };
  for (const st_Case& o : ao_Cases)
  {
    // The pattern is built and parsed anew for each case, but the automaton is compiled only if no
    // earlier recogniser had the same pattern text.
    CT_Recogniser o_Recogniser(o.eo_Kind, o.n_Locale);
    CT_UString o_Output;
    // An invalid recogniser also returns false here, which looks the same as a refusal; the test
    // above is the one that tells the two apart.
    const bool b_Recognised = o_Recogniser.b_Recognise(o.qcuz_Text, &o_Output);
    EXPECT_EQ(b_Recognised, o.qcuz_Output != nullptr)
      << sqccz_KindName(o.eo_Kind) << std::hex << " " << o.n_Locale << ": " << s_Show(o.qcuz_Text);
    // A text recognised against expectation has already failed above, and its null output must not
    // be compared.
    if (b_Recognised && o.qcuz_Output)
    {
      EXPECT_EQ(o_Output, o.qcuz_Output) << s_Show(o.qcuz_Text) << " wrote " << s_Show(o_Output.o_GetText());
    }
  }
}

// Names are read literally: a full stop in an abbreviated month name reads a
// full stop only, and every name character is one field symbol.
TEST(Recogniser, NamesAreReadLiterally)
{
  CT_UString o_Pattern;
  // The picture's MMM asks for abbreviated month names, which in French can end in a full stop, as
  // "janv." does.
  CT_DateTimeToRX::sv_DatePatternToRX(&o_Pattern, 0x040C, u"d MMM yyyy", 0);
  // The ending has to be in place before eo_Set parses the pattern.
  o_Pattern.v_Append(u"#>");
  CT_RX o_RX;
  // A fatal check, because the compiler works on the parsed expression in o_RX.
  ASSERT_EQ(o_RX.eo_Set(&o_Pattern, nullptr, 1), CT_RX::es_OK);
  // The compiled automaton belongs to the caller; here it lives until the test ends and does not
  // enter the cache of CT_Recogniser.
  std::unique_ptr<CT_UncompiledFSA> po_Automaton(CT_RX2NFA::spco_CompileDFA(&o_RX, 0));
  ASSERT_NE(po_Automaton, nullptr);
  CT_UString o_Output;
  // The texts differ only in the character after "janv". In a regular expression a bare full stop
  // matches other characters too, so the X would get through if the name entered the pattern
  // unescaped.
  const CT_UString o_Good(u"14 janv. 2024"), o_Bad(u"14 janvX 2024");
  // Matching works without a prepared interpreter as well: the argument is null here, where
  // CT_Recogniser passes its own.
  EXPECT_TRUE(CT_FSAMatcher::sb_Match(po_Automaton.get(), &o_Good, nullptr, nullptr, 0, &o_Output));
  // "janv." has five characters with its full stop and gives five n. Abbreviated names write a
  // small n, full names such as "March" in the table above a capital N. The picture's single d
  // still yields dd, as the day was written with two digits.
  EXPECT_EQ(o_Output, u"dd nnnnn yyyy");
  EXPECT_FALSE(CT_FSAMatcher::sb_Match(po_Automaton.get(), &o_Bad, nullptr, nullptr, 0, &o_Output));
}
