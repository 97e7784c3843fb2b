// Plain text made stored segment text: syntax characters and characters the
// language's code page lacks survive a record's parse unchanged.
#include "TURecordTestSupport.h"

#include "Foundation/Text/RTF/Model/Items.h"

namespace
{
// The text of the string items of a parsed side.
std::u16string so_Plain(const CT_RTF_Text* pcco_Text)
{
  std::u16string o;
  for (unsigned n = 1; n <= pcco_Text->n_GetItems(); ++n)
    if (const auto* pcco = pco_IsA<CT_RTF_StringItem>(pcco_Text->pco_AtGetItem(n)))
      o += pcco->pco_GetString()->o_GetText();
  return o;
}
}  // namespace

TEST_F(TURecordErrors, PlainTextBecomesStoredSegmentText)
{
  auto po_TM = spo_MakeTM();
  const struct
  {
    const char16_t* qcuz_Plain;
    unsigned n_Language;
    const char* qccz_Stored;  // null: not checked, only the round trip
  } aso_Cases[] = {
    {u"Open C:\\Temp\\{x}", 0x0409, "Open C:\\\\Temp\\\\\\{x\\}"},
    {u"Preis: 5 \u20AC", 0x0407, "Preis: 5 \x80"},
    {u"Gr\u00FC\u00DFe \u0416 \u65E5", 0x0407, nullptr},
    {u"\u30D5\u30A1\u30A4\u30EB\u3092\u958B\u304F", 0x0411, nullptr},
  };
  for (const auto& so : aso_Cases)
  {
    CT_CString o_Stored;
    CT_TranslationMemory::sv_PlainToStored(so.qcuz_Plain, so.n_Language, &o_Stored);
    if (so.qccz_Stored != nullptr)
    {
      EXPECT_EQ(std::string(o_Stored.o_GetText()), so.qccz_Stored);
    }
    CT_TURecord o_Record(po_TM.get());
    o_Record.v_SetSegment(o_Stored.qccz_GetString(), so.n_Language & 0x3FF, so.n_Language >> 10, true);
    CT_RTF_Text o_Text;
    ASSERT_NE(
      o_Record.pco_ParseSegment(&o_Text, so.n_Language & 0x3FF, so.n_Language >> 10, CT_TURecord::es_SourceMode),
      nullptr);
    EXPECT_EQ(so_Plain(&o_Text), so.qcuz_Plain) << o_Stored.qccz_GetString();
  }
  EXPECT_EQ(sn_Error(), 0u);
}
