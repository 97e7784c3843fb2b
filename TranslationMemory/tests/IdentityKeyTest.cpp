// Identity keys of TU records on a TM with the English tools: variable
// tokens stand as their class names, so sources that differ only in them
// share one key.
#include "TURecordTestSupport.h"

#include "Foundation/Database/MatrixDatabase/IdentityMap.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Unit.h"

namespace
{
std::u16string so_Key(CT_TranslationMemory* pco_TM, const char* qccz_Source)
{
  CT_TURecord o_Record(pco_TM);
  o_Record.v_SetSourceSegment(qccz_Source);
  return std::u16string(static_cast<const CT_UString*>(o_Record.vpcco_GetIdentityKey())->o_GetText());
}

std::string so_Narrow(const std::u16string& o)
{
  std::string o_Out;
  for (char16_t u : o)
    o_Out += u < 128 ? static_cast<char>(u) : '?';
  return o_Out;
}
}  // namespace

class TURecordIdentityKey : public TURecordErrors
{
protected:
  void SetUp() override
  {
    TURecordErrors::SetUp();
    m_po_TM = spo_MakeTM();
    m_po_TM->v_LoadSourceTools();
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending())
      << CT_ErrorManager::spco_ErrorManager->n_GetErrorCode() << " "
      << so_Narrow(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
  }
  std::unique_ptr<CT_TranslationMemory> m_po_TM;
};

TEST_F(TURecordIdentityKey, NumbersShareOneKey)
{
  const std::u16string o_Key = so_Key(m_po_TM.get(), "Page 12 of 30");
  EXPECT_EQ(o_Key, u"Page xtknum of xtknum");
  EXPECT_EQ(so_Key(m_po_TM.get(), "Page 3 of 4"), o_Key);
  // Without numbers as placeables the numbers are kept.
  m_po_TM->pso_GetSetup()->n_Placeables = 0;
  EXPECT_EQ(so_Key(m_po_TM.get(), "Page 3 of 4"), u"Page 3 of 4");
  EXPECT_EQ(sn_Error(), 0u);
}

TEST_F(TURecordIdentityKey, Table)
{
  const struct
  {
    const char* qccz_Source;
    const char16_t* qcuz_Key;
  } aso_Cases[] = {
    {"Hello, world.", u"Hello, world."},
    {"Call me at 10:30 today.", u"Call me at xtktme today."},
    {"It costs $ 25.00 now.", u"It costs xtkmon now."},
    {"The box is 12 cm wide.", u"The box is xtkmes wide."},
    {"Born on March 3, 2001.", u"Born on xtkdte."},
    {"Version 2.5 is out.", u"Version xtknum is out."},
    // A placeable group is a ready token of the stream: its text stands.
    {"see {\\pict 01} here", u"see {PICT} here"},
    // Footnotes and fields come from the paragraph parser; a hyperlink's
    // result follows its token.
    // (the note's token text is " fn ", blanks included).
    {"Note\\chftn{\\footnote\\chftn Body.} here.", u"Note  fn  here."},
    {"Go {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt there}} now.", u"Go {HYPERLINK} there now."},
    // Acronyms are no placeables in a new TM.
    {"The NATO summit.", u"The NATO summit."},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Source);
    EXPECT_EQ(so_Narrow(so_Key(m_po_TM.get(), so.qccz_Source)), so_Narrow(so.qcuz_Key));
  }
  EXPECT_EQ(sn_Error(), 0u);
}

TEST_F(TURecordIdentityKey, ViewsFollowTheBytes)
{
  CT_TURecord o_Record(m_po_TM.get());
  o_Record.v_SetSourceSegment("one two");
  EXPECT_EQ(o_Record.pcco_GetSourceTokens()->n_GetCount(), 2u);
  EXPECT_EQ(*static_cast<const CT_UString*>(o_Record.vpcco_GetIdentityKey()), u"one two");
  o_Record.v_SetSourceSegment("three");
  EXPECT_EQ(o_Record.pcco_GetSourceTokens()->n_GetCount(), 1u);
  EXPECT_EQ(*static_cast<const CT_UString*>(o_Record.vpcco_GetIdentityKey()), u"three");
  // Setting the target leaves the source's views as they are.
  const CT_TokenArray* pcco_Tokens = o_Record.pcco_GetSourceTokens();
  o_Record.v_SetTargetSegment("drei");
  EXPECT_EQ(o_Record.pcco_GetSourceTokens(), pcco_Tokens);
  EXPECT_EQ(pcco_Tokens->n_GetCount(), 1u);
  // The stored text is read with its language's code page.
  o_Record.v_SetSourceSegment("caf\\'e9");
  ASSERT_NE(o_Record.pco_GetSourceText(), nullptr);
  EXPECT_EQ(*static_cast<const CT_UString*>(o_Record.vpcco_GetIdentityKey()), u"caf\u00e9");
  // A new set of bytes drops every view.
  sv_SetBytes(&o_Record, so_Record(t_Bytes{0, 0x96, 9, CT_Language::eo_EnglishUS, 'x', 0}));
  EXPECT_EQ(*static_cast<const CT_UString*>(o_Record.vpcco_GetIdentityKey()), u"x");
  EXPECT_EQ(sn_Error(), 0u);
}

TEST_F(TURecordIdentityKey, ParagraphTakesTheRecordsFormatting)
{
  m_po_TM->v_SetDefaultFormattings();
  CT_TURecord o_Record(m_po_TM.get());
  o_Record.v_SetSourceSegment("one two");
  o_Record.v_ResetFormatting();
  const CT_RTF_Text* pcco_Text = o_Record.pco_GetSourceText();
  ASSERT_NE(pcco_Text, nullptr);
  const auto* pcco_Paragraph =
    static_cast<const CT_RTF_Paragraph*>(pcco_Text->pco_InGetItem(1, -1, 1, {CT_RTF_Paragraph::spcco_GetType()}));
  ASSERT_NE(pcco_Paragraph, nullptr);
  int i_Font = -1, i_Size = -1;
  EXPECT_NE(
    pcco_Paragraph->pco_GetFormatting()->pcco_GetControls()->n_GetItem(CT_RTF_Control::sh_GetControl("f"), &i_Font),
    0u);
  EXPECT_NE(
    pcco_Paragraph->pco_GetFormatting()->pcco_GetControls()->n_GetItem(CT_RTF_Control::sh_GetControl("fs"), &i_Size),
    0u);
  EXPECT_EQ(i_Font, 2);
  EXPECT_EQ(i_Size, 20);
  // Without a formatting of its own the record answers the TM's defaults.
  CT_TURecord o_Plain(m_po_TM.get());
  EXPECT_EQ(o_Plain.pcco_GetTargetFormatting(), m_po_TM->pcco_GetDefaultTargetFormatting());
}

// A parsed side is one coarse segment of its type, with the sub-segments
// its markers delimit.
TEST_F(TURecordIdentityKey, ParsedSidesAreCoarseSegments)
{
  m_po_TM->v_LoadTargetTools();
  CT_TURecord o_Record(m_po_TM.get());
  o_Record.v_SetSourceSegment("See \\{1>the note<1\\} here");
  o_Record.v_SetTargetSegment("Siehe hier");
  const struct
  {
    const CT_RTF_Text* pcco_Text;
    CT_RTF_CoarseSegment::et_Type eo_Type;
    unsigned n_SubSegments;
  } aso[] = {{o_Record.pco_GetSourceText(), CT_RTF_CoarseSegment::es_Source, 1},
             {o_Record.pco_GetTargetText(), CT_RTF_CoarseSegment::es_Target, 0}};
  for (const auto& so : aso)
  {
    ASSERT_NE(so.pcco_Text, nullptr);
    const auto* pcco_Segment = static_cast<const CT_RTF_CoarseSegment*>(so.pcco_Text->pco_OfGetMark(1, nullptr));
    ASSERT_NE(pcco_Segment, nullptr);
    EXPECT_EQ(pcco_Segment->eo_GetType(), so.eo_Type);
    EXPECT_EQ(pcco_Segment->n_GetNumber(), 0u);
    EXPECT_EQ(pcco_Segment->n_GetSubSegments(), so.n_SubSegments);
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// Japanese and Chinese words stand in the key as the runs of one script
// that the tokenizer's fall-back cuts (the keys TMs have always stored),
// however finely the language's rules cut them into words.
TEST_F(TURecordIdentityKey, JapaneseAndChineseKeysSpacedByScriptRuns)
{
  // Stored segment text of a UTF-16 text: \uN? escapes beyond ASCII.
  const auto so_Stored = [](std::u16string_view o) {
    std::string o_Out;
    for (char16_t u : o)
      o_Out += u < 128 ? std::string(1, static_cast<char>(u)) : "\\u" + std::to_string(static_cast<int16_t>(u)) + "?";
    return o_Out;
  };
  const struct
  {
    CT_Language::et_Primary eo_Language;
    const char16_t* qcuz_Source;
    const char16_t* qcuz_Key;
  } aso_Cases[] = {
    {CT_Language::eo_Japanese, u"メモリを割り当てできません", u"メモリ を 割 り 当 てできません"},
    {CT_Language::eo_Japanese, u"ファイルが見つかりません。", u"ファイル が 見 つかりません。"},
    {CT_Language::eo_Japanese, u"時々ファイルを開けます", u"時々 ファイル を 開 けます"},
    {CT_Language::eo_Chinese, u"无法分配内存。", u"无法分配内存。"},
    {CT_Language::eo_Chinese, u"打开文件 %s 失败", u"打开文件 %s 失败"},
  };
  for (const auto& so : aso_Cases)
  {
    m_po_TM->pso_GetSetup()->so_Source.n_Primary = so.eo_Language;
    m_po_TM->pso_GetSetup()->so_Source.n_Sub = CT_Language::eo_SubDefault;
    m_po_TM->v_LoadSourceTools();
    EXPECT_EQ(so_Key(m_po_TM.get(), so_Stored(so.qcuz_Source).c_str()), so.qcuz_Key) << so_Narrow(so.qcuz_Key);
  }
  EXPECT_EQ(sn_Error(), 0u);
}

// A long segment's key and token count are read from tokens made for that
// one scan (compactly): the same as from the record's full tokens, which a
// match still gets as a plain array afterwards.
TEST_F(TURecordIdentityKey, ALongSegmentsKeyAndCountAreThoseOfItsFullTokens)
{
  std::string o_Source;
  while (o_Source.size() < 40000)
    o_Source += "Page 12 of 30. Call me at 10:30 today. It costs $ 25.00 now. The box is 12 cm wide. "
                "Born on March 3, 2001. Version 2.5 is out. The NATO summit, e.g. U.S.A. ";
  CT_TURecord o_Scanned(m_po_TM.get());
  CT_TURecord o_Full(m_po_TM.get());
  o_Scanned.v_SetSourceSegment(o_Source.c_str());
  o_Full.v_SetSourceSegment(o_Source.c_str());
  const CT_TokenArray* pcco_Full = o_Full.pcco_GetSourceTokens();
  ASSERT_GT(pcco_Full->n_GetCount(), 5000u);
  EXPECT_FALSE(pcco_Full->b_IsCompact());
  unsigned n_Count = 0;
  ASSERT_TRUE(o_Scanned.vb_CountMatrixTokens(&n_Count));
  EXPECT_EQ(n_Count, pcco_Full->n_GetCount());
  const auto* pcco_Key = static_cast<const CT_UString*>(o_Scanned.vpcco_GetIdentityKey());
  EXPECT_EQ(pcco_Key->o_GetText(), static_cast<const CT_UString*>(o_Full.vpcco_GetIdentityKey())->o_GetText());
  EXPECT_EQ(pcco_Key->o_GetText().substr(0, 22), u"Page xtknum of xtknum.");
  const CT_TokenArray* pcco_Again = o_Scanned.pcco_GetSourceTokens();
  EXPECT_FALSE(pcco_Again->b_IsCompact());
  EXPECT_EQ(pcco_Again->n_GetCount(), pcco_Full->n_GetCount());
  EXPECT_EQ(sn_Error(), 0u);
}

// The views built on another thread give the record's own key, or, when
// only its hash is asked for, the hash the identity map files that key
// under, the key left unmade: placeables, groups, script runs.
TEST_F(TURecordIdentityKey, ViewsGiveTheKeyOrTheHashItIsFiledUnder)
{
  const char* const aqccz_Sources[] = {
    "Page 12 of 30, at 10:30 today.",
    "see {\\pict 01} here",
    "\\u26085?\\u26412?\\u35486?\\u12398?\\u25991?abc",
    "Numbers 1, 2 and 3.",
    "one",
  };
  for (const char* qccz_Source : aqccz_Sources)
  {
    SCOPED_TRACE(qccz_Source);
    CT_TURecord o_Record(m_po_TM.get());
    o_Record.v_SetSourceSegment(qccz_Source);
    const std::unique_ptr<CT_MatrixRecord::CT_ViewBuilder> po_Builder = o_Record.vpo_MakeViewBuilder();
    ASSERT_NE(po_Builder, nullptr);
    const std::unique_ptr<CT_MatrixRecord::CT_Views> po_Whole = o_Record.vpo_StartViews();
    const std::unique_ptr<CT_MatrixRecord::CT_Views> po_Hashed = o_Record.vpo_StartViews();
    ASSERT_TRUE(po_Whole && po_Hashed);
    po_Hashed->b_KeyHashOnly = true;
    po_Builder->vv_Build(po_Whole.get());
    po_Builder->vv_Build(po_Hashed.get());
    const CT_String* pcco_Key = o_Record.vpcco_GetIdentityKey();
    ASSERT_NE(po_Whole->pcco_Key, nullptr);
    EXPECT_EQ(*static_cast<const CT_UString*>(po_Whole->pcco_Key), *static_cast<const CT_UString*>(pcco_Key));
    EXPECT_FALSE(po_Whole->b_KeyHashed);
    EXPECT_EQ(po_Hashed->pcco_Key, nullptr);
    EXPECT_NE(po_Hashed->pcco_Tokens, nullptr);
    EXPECT_TRUE(po_Hashed->b_KeyHashed);
    EXPECT_EQ(po_Hashed->n_KeyHash, CT_IdentityMap::sn_Hash(pcco_Key));
  }
  EXPECT_EQ(sn_Error(), 0u);
}
