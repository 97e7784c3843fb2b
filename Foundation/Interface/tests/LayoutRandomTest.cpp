// Random layouts, formatted, then changed, hidden, shown and deleted at
// random: the whole-structure check and the lookups' agreement with the
// lines hold after every step, for a view scrolled anywhere. A failure names
// the seed that rebuilds it.
#include "LayoutFixture.h"

#include <random>

namespace
{
// The fields as a failure shows them: kind, hidden, x total and width.
std::string o_DumpFields(const CT_MultiFontLayout& ro)
{
  std::string o;
  for (unsigned n = 1; n <= ro.n_GetFieldsUsed(); ++n)
  {
    const auto* pcco = static_cast<const CT_MFL_Field*>(ro.pv_GetField(n));
    const CT_MFL_DataField* pcco_Data = pco_AsDataField(pcco);
    o += std::to_string(n) + (pco_AsParagraphField(pcco) ? " P" : pco_AsTextField(pcco) ? " T" : pco_AsBreakField(pcco) ? " B" : " G");
    if (pcco->b_GetHidden())
      o += " hidden";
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
  RandomLayout(CT_MultiFontLayout* pco_Layout, uint32_t n_Seed) : m_pco(pco_Layout), m_o_Random(n_Seed) {}

  int i_Between(int i_Low, int i_High) { return std::uniform_int_distribution<int>(i_Low, i_High)(m_o_Random); }

  CT_UString o_Text()
  {
    static constexpr char16_t sau_Units[] = {u'a', u'b', u'W', u' ', u' ', u'\r', u'\n', u'\0', u'\u65e5', u'\uac00'};
    std::u16string o;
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
    m_pco->v_SetScript(static_cast<CT_MFL_FontField::et_Script>(i_Between(0, 3) == 0 ? i_Between(1, 2) : 0));
  }

  void* pv_Before() { return i_Between(0, 3) == 0 ? m_pco->pv_GetField(static_cast<unsigned>(i_Between(1, 20))) : nullptr; }

  void v_AddField()
  {
    static constexpr unsigned san_Alignments[] = {8, 16, 32, 0};
    switch (i_Between(0, 5))
    {
    case 0:
      v_SetFont();
      m_pco->pv_AddParagraph(nullptr, static_cast<unsigned>(i_Between(0, 20)), static_cast<unsigned>(i_Between(0, 20)),
                             i_Between(-300, 300), i_Between(-300, 300), i_Between(-100, 100),
                             static_cast<unsigned>(i_Between(0, 50)), static_cast<unsigned>(i_Between(0, 10)), pv_Before(),
                             static_cast<CT_MFL_Field::et_Alignment>(san_Alignments[i_Between(0, 3)]), 0, 0);
      break;
    case 1:
      m_pco->pv_AddBreak(nullptr, pv_Before());
      break;
    case 2:
      m_pco->pv_AddGraphic(nullptr, nullptr, static_cast<unsigned>(i_Between(0, 400)), static_cast<unsigned>(i_Between(0, 100)),
                           nullptr, pv_Before(), static_cast<CT_MFL_Field::et_Alignment>(i_Between(0, 6)), 0, false);
      break;
    default:
    {
      if (i_Between(0, 2) == 0)
        v_SetFont();
      const CT_UString o = o_Text();
      m_pco->pv_AddText(nullptr, &o, nullptr, pv_Before(), 0, 0, false);
    }
    }
  }

  void* pv_AnyField() { return m_pco->pv_GetField(static_cast<unsigned>(i_Between(1, std::max(1u, m_pco->n_GetFieldsUsed())))); }

  // One random change; answers its name.
  const char* qccz_Change()
  {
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
      void* pv_Last = pv_AnyField();
      m_pco->v_DeleteFields(pv_AnyField(), pv_Last);
      return "delete range";
    }
    case 6:
    {
      void* pv_Mark = i_Between(0, 1) ? m_pco->pv_AddSelectionMark(nullptr) : m_pco->pv_AddBracketMark(nullptr, 0, 1);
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
                             static_cast<unsigned>(i_Between(0, 100)), static_cast<CT_MFL_Field::et_Alignment>(i_Between(0, 6)),
                             0, true);
      return "change graphic";
    case 10:
      m_pco->v_SelectBracket(m_pco->pv_GetMark(nullptr), static_cast<unsigned>(i_Between(0, 3)));
      return "select bracket";
    default:
      m_pco->v_ClearBackgroundMarks();
      if (i_Between(0, 3) == 0)
        m_pco->v_ClearMark(nullptr);
      return "clear marks";
    }
  }

private:
  CT_MultiFontLayout* m_pco;
  std::mt19937 m_o_Random;
};

TEST_F(LayoutTest, RandomLayoutsStayValidThroughRandomChanges)
{
  constexpr uint32_t n_Layouts = 10000;
  for (uint32_t n_Seed = 1; n_Seed <= n_Layouts; ++n_Seed)
  {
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
      ASSERT_TRUE(o_Layout.b_IsValid(&o_Why)) << "seed " << n_Seed << " after " << qccz_Step << " (unformatted): " << o_Why;
      o_Layout.v_Format(nullptr);
      ASSERT_TRUE(o_Layout.b_IsValid(&o_Why)) << "seed " << n_Seed << " after " << qccz_Step << ": " << o_Why << "\n"
                                           << o_DumpFields(o_Layout);
      o_Layout.v_SetYOffset(static_cast<unsigned>(o_Random.i_Between(0, static_cast<int>(o_Layout.n_GetYTotal()))));
      ASSERT_TRUE(CT_LayoutDescription::sb_CheckLookups(o_Layout, &o_Why)) << "seed " << n_Seed << " after " << qccz_Step << ": "
                                                                         << o_Why << "\n"
                                                                         << o_DumpFields(o_Layout);
      qccz_Step = o_Random.qccz_Change();
    }
  }
}
}  // namespace
