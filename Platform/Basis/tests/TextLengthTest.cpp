// Every entry point that takes a raw text with a length reads a 32-bit -1
// (0xFFFFFFFF, what a Win32-style caller passes) as "to the terminator", as
// SIZE_MAX and the string classes' sn_ToEnd do. The texts live in heap
// blocks exactly as long as the text and its 0, so a reader that takes the
// length literally runs off the block under AddressSanitizer.
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Text/CodePage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr size_t sn_Unsigned32Minus1 = 0xFFFFFFFFu;

// A heap copy of the text with its terminator and nothing after it.
template <class T>
std::unique_ptr<T[]> ao_Exact(std::basic_string_view<T> o_Text)
{
  auto ao = std::make_unique<T[]>(o_Text.size() + 1);
  std::copy(o_Text.begin(), o_Text.end(), ao.get());
  ao[o_Text.size()] = T(0);
  return ao;
}

struct st_Case
{
  const char* qccz_Name;
  std::u16string_view o_Expected;
  std::function<std::u16string(size_t n_Length)> pf_Run;  // what the call made of "Abc"
};

std::u16string so_Widen(std::string_view o)
{
  return std::u16string(o.begin(), o.end());
}

TEST(TextLength, ThirtyTwoBitMinusOneMeansToTheTerminator)
{
  const st_Case ao_Cases[] = {
    {"CodePage::sb_ToUnicode", u"Abc",
     [](size_t n) {
       auto ac = ao_Exact<char>("Abc");
       std::u16string o;
       EXPECT_TRUE(CT_CodePage::sb_ToUnicode(1252, ac.get(), n, o));
       return o;
     }},
    {"CodePage::sb_ToUnicode UTF-8", u"Abc",
     [](size_t n) {
       auto ac = ao_Exact<char>("Abc");
       std::u16string o;
       EXPECT_TRUE(CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, ac.get(), n, o));
       return o;
     }},
    {"CodePage::sb_FromUnicode", u"Abc",
     [](size_t n) {
       auto au = ao_Exact<char16_t>(u"Abc");
       std::string o;
       EXPECT_TRUE(CT_CodePage::sb_FromUnicode(1252, au.get(), n, o));
       return so_Widen(o);
     }},
    {"CompList::b_Add and n_Search", u"Abc",
     [](size_t n) {
       auto au = ao_Exact<char16_t>(u"Abc");
       CT_CompList o_List(2, 0, 1);
       EXPECT_TRUE(o_List.b_Add(au.get(), 7, n));
       EXPECT_EQ(o_List.n_Search(au.get(), n), 7u);
       EXPECT_EQ(o_List.n_Search(u"Abc"), 7u);
       return std::u16string(u"Abc");
     }},
    {"CharMappings::sv_ToLower", u"abc",
     [](size_t n) {
       auto au = ao_Exact<char16_t>(u"Abc");
       CT_CharMappings::sv_ToLower(au.get(), n);
       return std::u16string(au.get());
     }},
    {"CharProperties::sb_IsSequenceOf", u"Abc",
     [](size_t n) {
       auto au = ao_Exact<char16_t>(u"Abc");
       EXPECT_TRUE(CT_CharProperties::sb_IsSequenceOf(au.get(), n, &CT_CharProperties::sb_IsAlpha));
       return std::u16string(u"Abc");
     }},
    {"CT_UString::v_Set", u"Abc",
     [](size_t n) {
       auto au = ao_Exact<char16_t>(u"Abc");
       CT_UString o;
       o.v_Set(au.get(), n);
       return std::u16string(o.o_GetText());
     }},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    for (const size_t n_Length : {SIZE_MAX, sn_Unsigned32Minus1})
    {
      EXPECT_EQ(o_Case.pf_Run(n_Length), o_Case.o_Expected);
      EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    }
  }
}
}  // namespace
