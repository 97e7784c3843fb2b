// The text token stream over texts read with the text library's reader and
// over group kinds made directly.
#include "TranslationMemory/TextTokenStream.h"

#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Read/ParseText.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
void sv_Read(CT_RTF_Text* pco_Text, const std::string& o_Rtf)
{
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseText o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, nullptr);
  o_Parser.b_Parse(pco_Text);
}

// Characters as they come, tokens as [kind:text], and each position's
// (item index, offset) checked against the text.
std::u16string so_Stream(const CT_RTF_Text* pcco_Text, int i_First = 1, int i_Last = -1)
{
  CT_TextTokenStream o_Stream(pcco_Text, i_First, i_Last);
  std::u16string o_Out;
  char16_t u = 0;
  CT_Token* pco_Token = nullptr;
  while (CT_TokenStreamPosition* pco = o_Stream.vpco_GetNext(&u, &pco_Token))
  {
    auto* pco_Position =
      static_cast<CT_TextTokenStreamPosition*>(pco->vpv_IsKindOf(CT_TextTokenStreamPosition::spcco_GetType()));
    EXPECT_NE(pco_Position, nullptr);
    if (pco_Token != nullptr)
    {
      EXPECT_EQ(u, 0);
      EXPECT_EQ(pco_Token->eo_GetType(), CT_Token::es_Predefined);
      // The token's own position names the same item.
      const auto* pcco_From = static_cast<const CT_TextTokenStreamPosition*>(
        pco_Token->vpcco_GetFrom()->vpv_IsKindOf(CT_TextTokenStreamPosition::spcco_GetType()));
      EXPECT_NE(pcco_From, pco);
      EXPECT_EQ(pcco_From->pcco_Get(), pco_Position->pcco_Get());
      EXPECT_EQ(pco_Token->vpcco_GetInto(), pcco_From);
      o_Out += u'[';
      o_Out += static_cast<char16_t>(u'0' + pco_Token->n_GetUserType());
      o_Out += u':';
      o_Out += pco_Token->vpcco_GetString()->o_GetText();
      o_Out += u']';
      delete pco_Token;
    }
    else
      o_Out += u;
    delete pco;
    pco_Token = nullptr;
  }
  EXPECT_EQ(o_Stream.vpco_GetNext(&u, &pco_Token), nullptr);
  return o_Out;
}

CT_RTF_Group* spco_Group(const char* qccz_ID)
{
  auto* pco = new CT_RTF_Group;
  pco->vv_SetID(qccz_ID, static_cast<unsigned>(std::strlen(qccz_ID)));
  return pco;
}
}  // namespace

TEST(TextTokenStream, ReadTexts)
{
  const struct
  {
    const char* qccz_Rtf;
    const char16_t* qcuz_Expected;
  } aso_Cases[] = {
    {"ab{\\pict 0102}c", u"ab[1:{PICT}]c"},
    // An optional hyphen delivers nothing: the word stays whole.
    {"ex\\-am\\-ple", u"example"},
    {"a\\tab b\\emdash c", u"a\tb\u2014c"},
    {"\\b bold\\b0  plain", u"bold plain"},
    {"", u""},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Rtf);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_RTF_Text o_Text;
    sv_Read(&o_Text, so.qccz_Rtf);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    EXPECT_EQ(so_Stream(&o_Text), so.qcuz_Expected);
  }
}

TEST(TextTokenStream, GroupKinds)
{
  using t_Make = std::function<CT_RTF_Item*()>;
  const struct
  {
    const char* qccz_Name;
    t_Make f_Make;
    const char16_t* qcuz_Expected;
  } aso_Cases[] = {
    {"tag", [] { return spco_Group("TAG"); }, u"[3:{TAG}]"},
    {"popup", [] { return spco_Group("POPUP"); }, u"[5:{POPUP}]"},
    {"jump", [] { return spco_Group("JUMP"); }, u"[5:{JUMP}]"},
    {"identifiers are exact", [] { return spco_Group("Tag"); }, u"[1:{Tag}]"},
    {"footnote", [] { return new CT_RTF_Note; }, u"[6: fn ]"},
    {"endnote",
     [] {
       auto* pco = new CT_RTF_Note;
       CT_RTF_Text o_Body;
       sv_Read(&o_Body, "\\ftnalt body");
       pco->vv_SetContent(&o_Body);
       EXPECT_EQ(pco->eo_GetType(), CT_RTF_Note::es_Endnote);
       return pco;
     },
     u"[6: en ]"},
    {"index entry", [] { return new CT_RTF_IndexEntry; }, u"[7:{XE}]"},
    {"contents entry", [] { return new CT_RTF_ContentsEntry; }, u"[8:{TC}]"},
    {"other kinds", [] { return new CT_RTF_BlackBox; }, u"[0:{}]"},
    {"a unit delivers nothing", [] { return new CT_RTF_Paragraph; }, u""},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    CT_RTF_Text o_Text;
    sv_Read(&o_Text, "x");
    o_Text.v_InTakeItem(0, so.f_Make());
    EXPECT_EQ(so_Stream(&o_Text), std::u16string(u"x").append(so.qcuz_Expected));
  }
}

TEST(TextTokenStream, HyperlinkResultFollowsItsToken)
{
  CT_RTF_Text o_Content;
  sv_Read(&o_Content, "{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt here}");
  auto* pco_Field = new CT_RTF_Field;
  pco_Field->vv_SetContent(&o_Content);
  CT_RTF_Text o_Text;
  sv_Read(&o_Text, "see ");
  o_Text.v_InTakeItem(0, pco_Field);
  EXPECT_EQ(so_Stream(&o_Text), u"see [2:{HYPERLINK}]here");

  // Another field type keeps its result to itself.
  CT_RTF_Text o_Page;
  sv_Read(&o_Page, "{\\*\\fldinst PAGE}{\\fldrslt 3}");
  auto* pco_PageField = new CT_RTF_Field;
  pco_PageField->vv_SetContent(&o_Page);
  o_Text.v_InTakeItem(0, pco_PageField);
  EXPECT_EQ(so_Stream(&o_Text), u"see [2:{HYPERLINK}]here[2:{PAGE}]");
}

TEST(TextTokenStream, Ranges)
{
  CT_RTF_Text o_Text;
  sv_Read(&o_Text, "ab");
  o_Text.v_InTakeItem(0, spco_Group("TAG"));
  auto* pco_Last = new CT_RTF_StringItem;
  *pco_Last->pco_GetString() = u"cd";
  o_Text.v_InTakeItem(0, pco_Last);
  ASSERT_EQ(o_Text.n_GetItems(), 3u);
  EXPECT_EQ(so_Stream(&o_Text, 1, -1), u"ab[3:{TAG}]cd");
  EXPECT_EQ(so_Stream(&o_Text, -1, -1), u"cd");
  EXPECT_EQ(so_Stream(&o_Text, 2, 2), u"[3:{TAG}]");
  EXPECT_EQ(so_Stream(&o_Text, 3, 1), u"");
  EXPECT_EQ(so_Stream(nullptr), u"");

  // A copy goes on from where the original stands.
  CT_TextTokenStream o_Stream(&o_Text, 1, -1);
  char16_t u = 0;
  CT_Token* pco_Token = nullptr;
  delete o_Stream.vpco_GetNext(&u, &pco_Token);
  CT_TextTokenStream o_Copy(o_Stream);
  CT_TokenStreamPosition* pco = o_Copy.vpco_GetNext(&u, &pco_Token);
  ASSERT_NE(pco, nullptr);
  EXPECT_EQ(u, u'b');
  EXPECT_EQ(static_cast<CT_TextTokenStreamPosition*>(pco)->n_Get(), 1u);
  delete pco;
}

// Taken at once, a text of strings only gives the characters and positions
// that reading it character by character gives; a symbol or a group makes
// the stream decline and leaves it where it stood.
TEST(TextTokenStream, PlainTextMatchesCharacterReading)
{
  const struct
  {
    const char* qccz_Rtf;
    unsigned n_Skip;  // characters read one by one first
    bool b_Plain;
    bool b_Whole;  // the text taken is the whole of one string, which is shared
  } aso_Cases[] = {
    {"plain words", 0, true, true},
    {"plain words", 3, true, false},
    {"\\b bold\\b0  plain \\i and\\i0  more", 0, true, false},
    {"\\b bold\\b0  plain", 2, true, false},
    {"\\b bold\\b0  plain", 4, true, true},
    {"", 0, true, false},
    {"a\\tab b", 0, false, false},
    {"ab{\\pict 0102}c", 0, false, false},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(testing::Message() << so.qccz_Rtf << " after " << so.n_Skip);
    CT_RTF_Text o_Text;
    sv_Read(&o_Text, so.qccz_Rtf);
    // The reference: every character with its (item, offset).
    std::u16string o_Chars;
    std::vector<std::pair<const CT_RTF_Item*, unsigned>> ao_Positions;
    CT_TextTokenStream o_Reference(&o_Text, 1, -1);
    char16_t u = 0;
    CT_Token* pco_Token = nullptr;
    while (CT_TokenStreamPosition* pco = o_Reference.vpco_GetNext(&u, &pco_Token))
    {
      const auto* pcco = CT_TextTokenStreamPosition::spcco_Of(pco);
      o_Chars += u;
      ao_Positions.emplace_back(pcco->pcco_Get(), pcco->n_Get());
      delete pco;
      delete pco_Token;
      pco_Token = nullptr;
    }

    CT_TextTokenStream o_Stream(&o_Text, 1, -1);
    for (unsigned n = 0; n < so.n_Skip; ++n)
      delete o_Stream.vpco_GetNext(&u, &pco_Token);
    std::u16string_view o_Plain;
    ASSERT_EQ(o_Stream.vb_TakePlainText(&o_Plain), so.b_Plain);
    if (!so.b_Plain)
    {
      // Declining moved nothing: the characters still come one by one.
      std::unique_ptr<CT_TokenStreamPosition> po(o_Stream.vpco_GetNext(&u, &pco_Token));
      ASSERT_NE(po, nullptr);
      EXPECT_EQ(u, o_Chars[so.n_Skip]);
      continue;
    }
    EXPECT_EQ(o_Plain, std::u16string_view(o_Chars).substr(so.n_Skip));
    const CT_UString* pcco_Whole = o_Stream.vpcco_PlainString();
    EXPECT_EQ(pcco_Whole != nullptr, so.b_Whole);
    if (pcco_Whole != nullptr)
    {
      EXPECT_EQ(pcco_Whole->o_GetText(), o_Plain);
    }
    for (unsigned n = 0; n < o_Plain.size(); ++n)
    {
      std::unique_ptr<CT_TokenStreamPosition> po(o_Stream.vpco_MakePosition(n));
      const auto* pcco = CT_TextTokenStreamPosition::spcco_Of(po.get());
      ASSERT_NE(pcco, nullptr);
      EXPECT_EQ(pcco->pcco_Get(), ao_Positions[so.n_Skip + n].first) << n;
      EXPECT_EQ(pcco->n_Get(), ao_Positions[so.n_Skip + n].second) << n;
    }
    // Taking ends the stream.
    EXPECT_EQ(o_Stream.vpco_GetNext(&u, &pco_Token), nullptr);
  }
}

namespace
{
// The text stream read item by item only, as a stream that cannot hand out
// its text at once: every position is made while reading.
class CT_ItemByItem final : public CT_TokenStream
{
public:
  explicit CT_ItemByItem(const CT_RTF_Text* pcco_Text) : m_o_Stream(pcco_Text, 1, -1) {}
  CT_TokenStreamPosition* vpco_GetNext(char16_t* pu_Char, CT_Token** ppco_Token) override
  {
    return m_o_Stream.vpco_GetNext(pu_Char, ppco_Token);
  }

private:
  CT_TextTokenStream m_o_Stream;
};

// Each token as "text@item:offset-item:offset" (item by its index in the
// text), joined by blanks.
std::string so_TokenPositions(const CT_RTF_Text& ro_Text, const CT_TokenArray& ro_Tokens)
{
  const auto so_Position = [&ro_Text](const CT_TokenStreamPosition* pcco) {
    const CT_TextTokenStreamPosition* pcco_At = CT_TextTokenStreamPosition::spcco_Of(pcco);
    if (pcco_At == nullptr)
      return std::string("none");
    unsigned n_Item = 0;
    for (unsigned n = 1; n <= ro_Text.n_GetItems(); ++n)
      if (ro_Text.pco_InGetItem(static_cast<int>(n)) == pcco_At->pcco_Get())
        n_Item = n;
    return std::to_string(n_Item) + ":" + std::to_string(pcco_At->n_Get());
  };
  std::string o_Out;
  for (unsigned n = 1; n <= ro_Tokens.n_GetCount(); ++n)
  {
    const CT_Token* pcco = ro_Tokens.pcco_GetAt(n);
    for (const char16_t u : pcco->vpcco_GetString()->o_GetText())
      o_Out += u < 0x80 ? static_cast<char>(u) : '?';
    o_Out += "@" + so_Position(pcco->vpcco_GetFrom()) + "-" + so_Position(pcco->vpcco_GetInto());
    o_Out += pcco->vpcco_GetFrom() == pcco->vpcco_GetInto() ? "= " : " ";
  }
  return o_Out;
}
}  // namespace

// Tokens of a text taken at once keep offsets and make their positions when
// asked, after the stream is gone; those positions are the ones reading the
// text item by item gives its tokens.
TEST(TextTokenStream, TokensMakeTheSamePositionsLater)
{
  const char* aqccz_Cases[] = {
    "plain words here.",  "\\b bold\\b0  plain \\i and\\i0  more, x", "a", "one\\b t\\b0 wo", "a\\tab b",
    "ab{\\pict 0102}c d",
  };
  CT_Tokenizer o_Tokenizer;
  for (const char* qccz_Rtf : aqccz_Cases)
  {
    SCOPED_TRACE(qccz_Rtf);
    CT_RTF_Text o_Text;
    sv_Read(&o_Text, qccz_Rtf);
    CT_TokenArray o_Expected;
    {
      CT_ItemByItem o_Stream(&o_Text);
      o_Tokenizer.n_Tokenize(&o_Expected, &o_Stream);
    }
    CT_TokenArray o_Later;
    {
      CT_TextTokenStream o_Stream(&o_Text, 1, -1);
      o_Tokenizer.n_Tokenize(&o_Later, &o_Stream);
    }
    ASSERT_GT(o_Expected.n_GetCount(), 0u);
    EXPECT_EQ(so_TokenPositions(o_Text, o_Later), so_TokenPositions(o_Text, o_Expected));
    // A token given away keeps what makes its positions.
    std::unique_ptr<CT_Token> po_Last(o_Later.pco_GiveAt(o_Later.n_GetCount()));
    const CT_Token* pcco_Expected = o_Expected.pcco_GetAt(o_Expected.n_GetCount());
    o_Later.v_Set(u' ');
    EXPECT_EQ(CT_TextTokenStreamPosition::spcco_Of(po_Last->vpcco_GetInto())->n_Get(),
              CT_TextTokenStreamPosition::spcco_Of(pcco_Expected->vpcco_GetInto())->n_Get());
  }
}
