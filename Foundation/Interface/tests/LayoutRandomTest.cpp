// Random layouts, formatted, then changed, hidden, shown and deleted at
// random: the whole-structure check and the lookups' agreement with the
// lines hold after every step, for a view scrolled anywhere. A failure names
// the seed that rebuilds it.
#include "LayoutFixture.h"

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"

#include <random>

namespace
{
// The fields as a failure shows them: kind, hidden, x total and width.
std::string o_DumpFields(const CT_MultiFontLayout& ro)
{
  // Field indexes run from 1 to n_GetFieldsUsed(), both included. A field that is no paragraph,
  // text or break is shown as G.
  std::string o;
  for (unsigned n = 1; n <= ro.n_GetFieldsUsed(); ++n)
  {
    const auto* pcco = static_cast<const CT_MFL_Field*>(ro.pv_GetField(n));
    const CT_MFL_DataField* pcco_Data = pco_AsDataField(pcco);
    o += std::to_string(n) + (pco_AsParagraphField(pcco) ? " P"
                              : pco_AsTextField(pcco)    ? " T"
                              : pco_AsBreakField(pcco)   ? " B"
                                                         : " G");
    if (pcco->b_GetHidden())
      o += " hidden";
    // A field that is no data field has no x total, width or length, and pcco_Data is null for it.
    if (pcco_Data)
      o += " xt=" + std::to_string(pcco_Data->n_GetXTotal()) + " w=" + std::to_string(pcco_Data->n_GetWidth()) +
           " len=" + std::to_string(pcco_Data->vn_GetLength());
    o += "\n";
  }
  return o + CT_LayoutDescription::so_DumpLines(ro);
}

class RandomLayout
{
public:
  // The seed fixes the whole sequence of draws. Adding, removing or reordering a draw gives every
  // seed another layout, and so does a standard library with a different uniform_int_distribution.
  RandomLayout(CT_MultiFontLayout* pco_Layout, uint32_t n_Seed) : m_pco(pco_Layout), m_o_Random(n_Seed) {}

  // Both ends are included, and i_Low must not exceed i_High, which the distribution doesn't
  // allow.
  int i_Between(int i_Low, int i_High) { return std::uniform_int_distribution<int>(i_Low, i_High)(m_o_Random); }

  CT_UString o_Text()
  {
    // The blank stands twice, so it comes up in 2 draws of 10 and texts often have a place to
    // wrap. The line ends, the nul, the ideograph and the Hangul syllable mix the hard cases into
    // ordinary letters.
    static constexpr char16_t sau_Units[] = {u'a', u'b', u'W', u' ', u' ', u'\r', u'\n', u'\0', u'\u65e5', u'\uac00'};
    std::u16string o;
    // The count may be 0, so empty texts are tried too.
    for (int n = i_Between(0, 12); n > 0; --n)
      o += sau_Units[i_Between(0, std::size(sau_Units) - 1)];
    return CT_UString(o);
  }

  void v_SetFont()
  {
    static constexpr unsigned san_Locales[] = {0, 0x409, 0x411, 0x804, 0x412};
    m_pco->v_SetPoints(static_cast<unsigned>(i_Between(1, 30)));
    m_pco->v_SetBold(i_Between(0, 1));
    m_pco->v_SetLocale(san_Locales[i_Between(0, std::size(san_Locales) - 1)]);
    // One call in four sets script 1 or 2; the others set 0.
    m_pco->v_SetScript(static_cast<CT_MFL_FontField::et_Script>(i_Between(0, 3) == 0 ? i_Between(1, 2) : 0));
  }

  void* pv_Before()
  {
    // Three calls in four answer null. Otherwise the index is drawn up to 20 without asking how
    // many fields there are, so pv_GetField is also tried past the last one.
    return i_Between(0, 3) == 0 ? m_pco->pv_GetField(static_cast<unsigned>(i_Between(1, 20))) : nullptr;
  }

  void v_AddField()
  {
    static constexpr unsigned san_Alignments[] = {8, 16, 32, 0};
    // Paragraph, break and graphic have one draw in six each. The values 3 to 5 fall to the
    // default, so half of the fields are texts.
    switch (i_Between(0, 5))
    {
    case 0:
      v_SetFont();
      // Three of the numbers are signed and may be negative, down to -300, while the layout can be
      // as narrow as 1.
      m_pco->pv_AddParagraph(nullptr, static_cast<unsigned>(i_Between(0, 20)), static_cast<unsigned>(i_Between(0, 20)),
                             i_Between(-300, 300), i_Between(-300, 300), i_Between(-100, 100),
                             static_cast<unsigned>(i_Between(0, 50)), static_cast<unsigned>(i_Between(0, 10)),
                             pv_Before(), static_cast<CT_MFL_Field::et_Alignment>(san_Alignments[i_Between(0, 3)]), 0,
                             0);
      break;
    case 1:
      m_pco->pv_AddBreak(nullptr, pv_Before());
      break;
    case 2:
      m_pco->pv_AddGraphic(nullptr, nullptr, static_cast<unsigned>(i_Between(0, 400)),
                           static_cast<unsigned>(i_Between(0, 100)), nullptr, pv_Before(),
                           static_cast<CT_MFL_Field::et_Alignment>(i_Between(0, 6)), 0, false);
      break;
    default:
    {
      // Two texts in three keep the font set last, so neighbouring fields often share one.
      if (i_Between(0, 2) == 0)
        v_SetFont();
      const CT_UString o = o_Text();
      m_pco->pv_AddText(nullptr, &o, nullptr, pv_Before(), 0, 0, false);
    }
    }
  }

  void* pv_AnyField()
  {
    // The max keeps the range valid when every field is deleted: i_Between(1, 0) would not be
    // allowed, so an empty layout is asked for field 1. The kind of field isn't looked at, so the
    // changes also hit fields they don't fit, such as a new text for a break.
    return m_pco->pv_GetField(static_cast<unsigned>(i_Between(1, std::max(1u, m_pco->n_GetFieldsUsed()))));
  }

  // One random change; answers its name.
  const char* qccz_Change()
  {
    // Twelve values for twelve changes; 11 falls to the default.
    switch (i_Between(0, 11))
    {
    case 0:
      v_AddField();
      return "add";
    case 1:
    {
      const CT_UString o = o_Text();
      m_pco->v_ChangeText(nullptr, pv_AnyField(), &o, 0, 0, false);
      return "change";
    }
    case 2:
      m_pco->v_HideField(pv_AnyField());
      return "hide";
    case 3:
      m_pco->v_ShowField(pv_AnyField());
      return "show";
    case 4:
      m_pco->v_DeleteField(pv_AnyField());
      return "delete";
    case 5:
    {
      // The two ends are drawn independently, so the last field may well lie before the first.
      void* pv_Last = pv_AnyField();
      m_pco->v_DeleteFields(pv_AnyField(), pv_Last);
      return "delete range";
    }
    case 6:
    {
      void* pv_Mark = i_Between(0, 1) ? m_pco->pv_AddSelectionMark(nullptr) : m_pco->pv_AddBracketMark(nullptr, 0, 1);
      // The fields and offsets are not put in order or cut to the text: upto may lie before from,
      // an offset may exceed the length, and either end may be a paragraph. An upto of -1 becomes
      // the largest unsigned value, which stands for the field's length.
      m_pco->v_SetMark(nullptr, pv_Mark, pv_AnyField(), static_cast<unsigned>(i_Between(0, 12)), pv_AnyField(),
                       static_cast<unsigned>(i_Between(-1, 12)));
      return "mark";
    }
    case 7:
      m_pco->v_Zoom(nullptr, static_cast<unsigned>(i_Between(5, 40) * 10));
      return "zoom";
    case 8:
      m_pco->v_Size(static_cast<unsigned>(i_Between(1, 800)), 100);
      return "size";
    case 9:
      m_pco->v_ChangeGraphic(nullptr, pv_AnyField(), nullptr, static_cast<unsigned>(i_Between(0, 400)),
                             static_cast<unsigned>(i_Between(0, 100)),
                             static_cast<CT_MFL_Field::et_Alignment>(i_Between(0, 6)), 0, true);
      return "change graphic";
    case 10:
      // The mark comes from pv_GetMark as it is, so it can be a selection mark as well as a
      // bracket.
      m_pco->v_SelectBracket(m_pco->pv_GetMark(nullptr), static_cast<unsigned>(i_Between(0, 3)));
      return "select bracket";
    default:
      // Selections and brackets have to come through this call intact; one time in four the next
      // call then removes every mark.
      m_pco->v_ClearBackgroundMarks();
      if (i_Between(0, 3) == 0)
        m_pco->v_ClearMark(nullptr);
      return "clear marks";
    }
  }

private:
  // Not owned: the layout must outlive this object. The tests declare the layout first, so it is
  // destroyed last.
  CT_MultiFontLayout* m_pco;
  std::mt19937 m_o_Random;
};

TEST_F(LayoutTest, RandomLayoutsStayValidThroughRandomChanges)
{
  constexpr uint32_t n_Layouts = 10000;
  for (uint32_t n_Seed = 1; n_Seed <= n_Layouts; ++n_Seed)
  {
    // A new layout for each seed keeps a failure independent of the seeds before it, so it can be
    // rebuilt from its seed alone.
    CT_MultiFontLayout o_Layout;
    RandomLayout o_Random(&o_Layout, n_Seed);
    o_Layout.v_Size(static_cast<unsigned>(o_Random.i_Between(1, 800)), 300);
    o_Layout.v_Zoom(nullptr, static_cast<unsigned>(o_Random.i_Between(5, 40) * 10));
    for (int n = o_Random.i_Between(1, 15); n > 0; --n)
      o_Random.v_AddField();
    std::string o_Why;
    const char* qccz_Step = "build";
    for (int n_Step = 0; n_Step < 8; ++n_Step)
    {
      // The check comes before v_Format as well as after it, because formatting could rebuild, and
      // so hide, what the change left wrong.
      ASSERT_TRUE(o_Layout.b_IsValid(&o_Why))
        << "seed " << n_Seed << " after " << qccz_Step << " (unformatted): " << o_Why;
      o_Layout.v_Format(nullptr);
      ASSERT_TRUE(o_Layout.b_IsValid(&o_Why)) << "seed " << n_Seed << " after " << qccz_Step << ": " << o_Why << "\n"
                                              << o_DumpFields(o_Layout);
      // Drawn after formatting, since the total height it is limited by depends on the lines.
      o_Layout.v_SetYOffset(static_cast<unsigned>(o_Random.i_Between(0, static_cast<int>(o_Layout.n_GetYTotal()))));
      ASSERT_TRUE(CT_LayoutDescription::sb_CheckLookups(o_Layout, &o_Why))
        << "seed " << n_Seed << " after " << qccz_Step << ": " << o_Why << "\n"
        << o_DumpFields(o_Layout);
      // The name is kept for the next round, whose messages then tell which change led to the
      // failure.
      qccz_Step = o_Random.qccz_Change();
    }
  }
}

// Drawn into a random rectangle of a random view, with marks of every kind,
// every pixel of the rectangle is written exactly once; and a random point
// locates a place that caret moves can leave and come back to.
TEST_F(LayoutTest, RandomLayoutsDrawEveryPixelOnce)
{
  constexpr int i_Width = 300, i_Height = 200;
  for (uint32_t n_Seed = 1; n_Seed <= 1500; ++n_Seed)
  {
    CT_MultiFontLayout o_Layout;
    RandomLayout o_Random(&o_Layout, n_Seed);
    // The layout may be much narrower than the 300 the rectangle can reach, so the area to the
    // right of it has to be painted as well.
    o_Layout.v_Size(static_cast<unsigned>(o_Random.i_Between(1, i_Width)), i_Height);
    o_Layout.v_Zoom(nullptr, static_cast<unsigned>(o_Random.i_Between(5, 20) * 10));
    o_Layout.v_SetBracketDimensions(
      static_cast<unsigned>(o_Random.i_Between(0, 6)), static_cast<unsigned>(o_Random.i_Between(0, 3)),
      static_cast<unsigned>(o_Random.i_Between(0, 4)), static_cast<unsigned>(o_Random.i_Between(0, 4)));
    for (int n = o_Random.i_Between(1, 20); n > 0; --n)
      o_Random.v_AddField();
    for (int n = o_Random.i_Between(0, 6); n > 0; --n)
    {
      void* pv_Mark = nullptr;
      switch (o_Random.i_Between(0, 2))
      {
      case 0:
        pv_Mark = o_Layout.pv_AddSelectionMark(nullptr);
        break;
      case 1:
        pv_Mark = o_Layout.pv_AddBackgroundMark(nullptr, 0x00FF00);
        break;
      default:
        pv_Mark = o_Layout.pv_AddBracketMark(nullptr, 0xFF, static_cast<unsigned>(o_Random.i_Between(0, 15)));
      }
      // The marks are placed before the first v_Format, so here formatting has to work out where
      // they lie.
      o_Layout.v_SetMark(nullptr, pv_Mark, o_Random.pv_AnyField(), static_cast<unsigned>(o_Random.i_Between(0, 12)),
                         o_Random.pv_AnyField(), static_cast<unsigned>(o_Random.i_Between(-1, 12)));
    }
    o_Layout.v_Format(nullptr);
    o_Layout.v_SetYOffset(static_cast<unsigned>(o_Random.i_Between(0, static_cast<int>(o_Layout.n_GetYTotal()))));
    const int x = o_Random.i_Between(0, i_Width - 1), y = o_Random.i_Between(0, i_Height - 1);
    // Right and bottom are drawn from x and y upwards, so the rectangle is never inverted. It may
    // be empty, and then no pixel is checked.
    const RECT so{x, y, o_Random.i_Between(x, i_Width), o_Random.i_Between(y, i_Height)};
    HDC h_DC = QLX_CreateCountingDC(i_Width + 100, i_Height + 100);
    o_Layout.v_Draw(h_DC, &so);
    // A count of 0 is a hole that shows what was there before; 2 or more is a pixel painted over,
    // which would flicker on a screen.
    for (int i_Y = so.top; i_Y < so.bottom; ++i_Y)
      for (int i_X = so.left; i_X < so.right; ++i_X)
        ASSERT_EQ(QLX_GetWriteCount(h_DC, i_X, i_Y), 1) << "seed " << n_Seed << " at " << i_X << "," << i_Y << "\n"
                                                        << o_DumpFields(o_Layout);
    DeleteDC(h_DC);

    // The point may lie up to 10 above or left of the view, or just past its right and bottom
    // edges.
    POINT so_Point{o_Random.i_Between(-10, i_Width), o_Random.i_Between(-10, i_Height)};
    void *pv_Line = nullptr, *pv_Field = nullptr, *pv_Bracket = nullptr;
    unsigned n_Offset = 0;
    // False means that no place was found for the point, so there is nothing to move from.
    if (!o_Layout.b_LocatePoint(nullptr, true, &so_Point, &pv_Line, &pv_Field, &n_Offset, &pv_Bracket))
      continue;
    // A step right and back left returns to the same place (or to the same spot named by the other field).
    const POINT so_Start = so_Point;
    // The moves write their result into the same variables they start from, so the start has to be
    // copied first.
    void *pv_StartLine = pv_Line, *pv_StartField = pv_Field;
    const unsigned n_StartOffset = n_Offset;
    // At the end of the text the step right fails; the step left is then not taken, and nothing is
    // compared.
    if (o_Layout.b_CharacterRight(nullptr, &so_Point, &pv_Line, &pv_Field, &n_Offset) &&
        o_Layout.b_CharacterLeft(nullptr, &so_Point, &pv_Line, &pv_Field, &n_Offset))
    {
      EXPECT_EQ(pv_Line, pv_StartLine) << "seed " << n_Seed;
      EXPECT_EQ(so_Point.x, so_Start.x) << "seed " << n_Seed << " field " << o_Layout.n_GetFieldIndex(pv_StartField)
                                        << ":" << n_StartOffset << " back at " << o_Layout.n_GetFieldIndex(pv_Field)
                                        << ":" << n_Offset << "\n"
                                        << o_DumpFields(o_Layout);
      // The end of one field and the start of the next can be the same spot, such as offset 2 of
      // "ab" and offset 0 of its neighbour. Offsets can only be compared within one field.
      if (pv_Field == pv_StartField)
      {
        EXPECT_EQ(n_Offset, n_StartOffset) << "seed " << n_Seed;
      }
    }
  }
}

// Find searches field by field, only the new tail each time; it finds what a
// search of the whole text finds.
TEST(LayoutFind, IncrementalSearchFindsWhatTheWholeSearchFinds)
{
  // This test doesn't use the fixture, so it installs a font backend itself and keeps the previous
  // one to put back.
  CT_FakeFontBackend o_Backend;
  CT_FontBackend* pco_Previous = CT_FontBackend::spco_SetBackend(&o_Backend);
  // A fixed seed makes every run try the same 2000 cases, so n_Case is enough to find a failing
  // one again.
  std::mt19937 o_Random(3);
  auto i_Between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(o_Random); };
  for (int n_Case = 0; n_Case < 2000; ++n_Case)
  {
    CT_MultiFontLayout o_Layout;
    std::u16string o_Whole;                              // the text find searches, break fields as spaces
    std::vector<std::pair<unsigned, size_t>> ao_Starts;  // field index, where its text starts in o_Whole
    for (int n = i_Between(1, 8); n > 0; --n)
      if (i_Between(0, 4) == 0)
        o_Layout.pv_AddBreak(nullptr, nullptr);
      else
      {
        std::u16string o;
        // With only four characters to draw from, short search texts hit often, also across the
        // border of two fields.
        for (int k = i_Between(1, 5); k > 0; --k)
          o += u"ab ,"[i_Between(0, 3)];
        const CT_UString o_Text(o.c_str());
        o_Layout.pv_AddText(nullptr, &o_Text, nullptr, nullptr, 0, 0, false);
      }
    o_Layout.v_Size(100, 100);
    o_Layout.v_Format(nullptr);
    // The whole text is read back from the layout, not from the strings above, so fields the
    // layout adds itself are counted too. A paragraph gets a start but no text: for paragraph,
    // "ab", break, "b" the starts are 0, 0, 2, 3 and the text is "ab b".
    for (unsigned n = 1; n <= o_Layout.n_GetFieldsUsed(); ++n)
    {
      const auto* pcco = static_cast<const CT_MFL_Field*>(o_Layout.pv_GetField(n));
      ao_Starts.emplace_back(n, o_Whole.size());
      if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco))
        o_Whole.append(pcco_Text->pcco_GetText()->qcuz_GetString(), pcco_Text->vn_GetLength());
      else if (pco_AsBreakField(pcco))
        o_Whole += u' ';
    }
    std::u16string o_What;
    for (int k = i_Between(1, 3); k > 0; --k)
      o_What += u"ab ,"[i_Between(0, 3)];
    const bool b_WholeWord = i_Between(0, 1);
    // The whole search: the first hit with a blank, punctuation or nothing on both sides.
    size_t n_Expected = std::u16string::npos;
    // The search goes on one character behind each hit, not behind its end, so overlapping hits
    // are tried as well.
    for (size_t n = o_Whole.find(o_What); n != std::u16string::npos; n = o_Whole.find(o_What, n + 1))
    {
      const size_t n_End = n + o_What.size();
      auto b_Edge = [&](size_t k) { return o_Whole[k] == u' ' || o_Whole[k] == u','; };
      // The tests for 0 and for the size come first, so b_Edge never looks outside the text.
      // Searching "ba a" for the whole word "a", the hit at 1 fails on the b before it, and the
      // one at 3 has a blank before it and nothing behind.
      if (!b_WholeWord || ((n == 0 || b_Edge(n - 1)) && (n_End == o_Whole.size() || b_Edge(n_End))))
      {
        n_Expected = n;
        break;
      }
    }
    const CT_UString o_WhatText(o_What.c_str());
    void *pv_Hit = nullptr, *pv_End = nullptr;
    unsigned n_Hit = 0, n_End = 0;
    const bool b_Found =
      o_Layout.b_Find(&o_WhatText, b_WholeWord, 1, 0, static_cast<unsigned>(-1), &pv_Hit, &n_Hit, &pv_End, &n_End);
    // A miss has to be reported as a miss too, so both answers are compared.
    ASSERT_EQ(b_Found, n_Expected != std::u16string::npos) << n_Case;
    if (b_Found)
    {
      const unsigned n_Index = o_Layout.n_GetFieldIndex(pv_Hit);
      // Field and offset are turned back into a place in the whole text, with index - 1 because
      // fields count from 1. The end of one field and the start of the next then compare equal,
      // whichever of them b_Find names.
      EXPECT_EQ(ao_Starts[n_Index - 1].second + n_Hit, n_Expected) << n_Case;
      const unsigned n_EndIndex = o_Layout.n_GetFieldIndex(pv_End);
      EXPECT_EQ(ao_Starts[n_EndIndex - 1].second + n_End, n_Expected + o_What.size()) << n_Case;
    }
  }
  // The layouts are gone by now, so their fonts are unused and can be freed while o_Backend is
  // still installed. It is a local, and must be replaced before it ends.
  CT_FontManager::sv_FreeUnused();
  CT_FontBackend::spco_SetBackend(pco_Previous);
}
}  // namespace
