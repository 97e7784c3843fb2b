// The Dialog Language command: its lines (a module with a problem shows
// the problem, a Japanese module needs a font that writes Japanese) and the
// warning when the chosen module cannot be used, the choice still stored.
#include "GUI/Frame/tests/FrameCommandsTestSupport.h"

#include "GUI/Panes/Localize.h"

#include "Platform/Basis/Locale/FontBackend.h"

#include <cstring>

namespace
{
using C = CT_LV_FrameCommands;

st_LocalizeModule so_Module(uint16_t n_Language, int32_t i_State, const char16_t* qcuz_Path)
{
  st_LocalizeModule so{};
  so.n_Language = n_Language;
  so.i_State = i_State;
  std::memcpy(so.auz_Path, qcuz_Path, std::char_traits<char16_t>::length(qcuz_Path) * sizeof(char16_t));
  return so;
}

class FrameCommandsLanguageTest : public FrameCommandsTest
{
protected:
  void TearDown() override
  {
    CT_Localize::sv_Exit();
    CT_Localize::sv_SetParameters(st_LocalizeParameters());
    FrameCommandsTest::TearDown();
  }
};

TEST_F(FrameCommandsLanguageTest, LinesNameTheLanguageOrTheProblemAndJapaneseNeedsItsFont)
{
  const std::vector<st_LocalizeModule> ao = {
    so_Module(0x0407, CT_Localize::eo_Usable, u"/p/lng/QuelixDEU.lng"),
    so_Module(0x0411, CT_Localize::eo_Usable, u"/p/lng/QuelixJPN.lng"),
    so_Module(0, CT_Localize::eo_WrongVersion, u"/p/lng/QuelixOLD.lng"),
    so_Module(0, CT_Localize::eo_WrongBuild, u"/p/lng/QuelixBLD.lng"),
    so_Module(0, CT_Localize::eo_NoLanguage, u"/p/lng/QuelixNOL.lng"),
    so_Module(0, CT_Localize::eo_CannotLoad, u"/p/lng/QuelixBAD.lng"),
  };
  std::vector<size_t> an;
  std::vector<std::string> ao_Lines;
  for (const CT_UString& ro : C::sao_LanguageLines(ao, false, &an))
    ao_Lines.push_back(so_Narrow(ro.o_GetText()));
  ASSERT_EQ(ao_Lines.size(), 5u);
  EXPECT_EQ(an, (std::vector<size_t>{0, 2, 3, 4, 5}));
  EXPECT_NE(ao_Lines[0].find("German"), std::string::npos) << ao_Lines[0];
  EXPECT_EQ(ao_Lines[1], "Wrong version: '/p/lng/QuelixOLD.lng'");
  EXPECT_EQ(ao_Lines[2], "Wrong build number:  '/p/lng/QuelixBLD.lng'");
  EXPECT_EQ(ao_Lines[3], "No valid dialog language:  '/p/lng/QuelixNOL.lng'");
  EXPECT_EQ(ao_Lines[4], "Cannot load '/p/lng/QuelixBAD.lng'");
  // With a Japanese font the Japanese module is listed.
  EXPECT_EQ(C::sao_LanguageLines(ao, true, &an).size(), 6u);
  EXPECT_EQ(an[1], 1u);
}

TEST_F(FrameCommandsLanguageTest, AJapaneseFontIsOneThatWritesKanaAndKanji)
{
  CT_FakeFontBackend o_Backend;
  o_Backend.v_SetFamilies({u"Plain Sans"});
  CT_FontBackend* pco_Previous = CT_FontBackend::spco_SetBackend(&o_Backend);
  EXPECT_FALSE(C::sb_HasJapaneseFont());
  o_Backend.v_SetCoverage(0x3040, 0x30FF, true);
  EXPECT_FALSE(C::sb_HasJapaneseFont());
  o_Backend.v_SetCoverage(0x4E00, 0x9FFF, true);
  EXPECT_TRUE(C::sb_HasJapaneseFont());
  CT_FontBackend::spco_SetBackend(pco_Previous);
}

TEST_F(FrameCommandsLanguageTest, AModuleOfAnotherBuildWarnsAndTheChoiceIsStillStored)
{
  std::filesystem::create_directory(m_o_Folder / "lng");
  const std::filesystem::path o_Module = m_o_Folder / "lng" / "QuelixBLD.lng";
  std::filesystem::copy_file(QUELIX_TEST_LNG_BUILD2, o_Module);
  st_LocalizeParameters so;
  so.o_ProgramPath = CT_WinFile::so_FromUtf8(o_Path("quelix"));
  CT_Localize::sv_SetParameters(so);
  m_po_Settings->n_DialogLanguage = 0x0409;
  // Cancel changes nothing.
  ASSERT_TRUE(b_Run(C::sn_DialogLanguage));
  ASSERT_FALSE(m_po_Commands->ao_LanguageLines.empty());
  EXPECT_EQ(m_po_Settings->n_DialogLanguage, 0x0409u);
  const std::string o_Line = "Wrong build number:  '" + o_Module.string() + "'";
  unsigned n_Line = 0;
  for (unsigned n = 0; n < m_po_Commands->ao_LanguageLines.size(); ++n)
    if (m_po_Commands->ao_LanguageLines[n] == o_Line)
      n_Line = n + 1;
  ASSERT_NE(n_Line, 0u) << m_po_Commands->ao_LanguageLines[0];
  m_po_Commands->n_LanguageChoice = n_Line;
  ASSERT_TRUE(b_Run(C::sn_DialogLanguage));
  std::vector<st_MessageBoxRecord> ao;
  for (const st_MessageBoxRecord& ro : CT_MessageBox::sao_GetRecords())
    if (!ro.b_Beep)
      ao.push_back(ro);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(so_Narrow(ao[0].o_Text), "The dialog language file '" + o_Module.string() +
                                       "' has a wrong build number. Please select another one.");
  EXPECT_EQ(ao[0].o_Caption, u" MORVEX Lumivar");
  // The module's language (none, 0) is stored as chosen.
  EXPECT_EQ(m_po_Settings->n_DialogLanguage, 0u);
  // The resources stay the program's own.
  EXPECT_EQ(CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(),
            CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle());
}
}  // namespace
