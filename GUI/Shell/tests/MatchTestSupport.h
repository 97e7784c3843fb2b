// Shared by the match controller's tests: a display that records what it is
// asked to show, and a fixture with a TM (English (US) -> German
// (Germany), every system field kept) filled from a TMX file of about
// thirty units through the import, in a set of open TMs, with settings at
// their defaults, an error reporter and a controller on the display.
#pragma once

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarMatch.h"
#include "GUI/Shell/MatchDisplay.h"
#include "GUI/Shell/TMSet.h"
#include "ShellTestSupport.h"

#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TMOptions.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/tests/EnglishTM.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline uint32_t sn_PendingError()
{
  const CT_ErrorManager* pcco = CT_ErrorManager::spco_ErrorManager;
  return pcco->b_IsPending() ? pcco->n_GetErrorCode() : 0;
}

// UTF-16 to UTF-8 for messages and comparisons.
inline std::string so_Utf8(std::u16string_view o)
{
  std::string o_Out;
  for (char16_t u : o)
  {
    if (u < 0x80)
      o_Out += static_cast<char>(u);
    else if (u < 0x800)
      o_Out += {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
    else
      o_Out += {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                static_cast<char>(0x80 | (u & 0x3F))};
  }
  return o_Out;
}

// Every call as one line: "source", "differences", "tm" or "tm:-" (emptied),
// "info", "info:-" (cleared), "buttons:N" (N hits), "1:text" and "3:text"
// for a status field, "3:-" for a field emptied.
class RecordingDisplay final : public CT_LV_MatchDisplay
{
public:
  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned) override
  {
    ao_Calls.push_back(std::to_string(n_Field) + ":" +
                       ((n_Mode & es_ModeClear) != 0 ? std::string("-") : so_Utf8(o_Text.o_GetText())));
  }
  void vv_ShowSource(CT_TUMatch*) override { ao_Calls.emplace_back("source"); }
  void vv_ShowDifferences(CT_TUMatch*) override { ao_Calls.emplace_back("differences"); }
  void vv_ShowTM(CT_TUMatch* pco_Match) override { ao_Calls.emplace_back(pco_Match != nullptr ? "tm" : "tm:-"); }
  void vv_ShowInfo(const CT_TURecord*, bool) override { ao_Calls.emplace_back("info"); }
  void vv_ClearInfo(unsigned) override { ao_Calls.emplace_back("info:-"); }
  void vv_ShowMatchValues(const CT_MatrixHits* pcco_Hits) override
  {
    ao_Calls.push_back("buttons:" + std::to_string(pcco_Hits->n_GetHits()));
  }

  // The calls since the last look, which forgets them.
  std::vector<std::string> ao_Take() { return std::exchange(ao_Calls, {}); }

  std::vector<std::string> ao_Calls;
};

// A TM that counts the fuzzy index's finds (keeping the threshold and the
// candidates' references of the last), and fails the record reads of the
// hits of one list (any list while none is named) with an error while one
// is set (the exact lookup reads its candidates through a list of its own).
class CT_CountingTM final : public CT_TranslationMemory
{
public:
  using CT_TranslationMemory::CT_TranslationMemory;
  void vv_GetRecordAt(CT_MatrixRecord* pco_Record, const CT_MatrixHits* pcco_Hits, unsigned n_Position) override
  {
    if (m_n_ReadError != 0 && (m_pcco_FailingList == nullptr || pcco_Hits == m_pcco_FailingList))
      CT_ErrorManager::spco_ErrorManager->v_SetError(m_n_ReadError, u"read refused by the test");
    else
      CT_TranslationMemory::vv_GetRecordAt(pco_Record, pcco_Hits, n_Position);
  }
  uint32_t m_n_ReadError = 0;
  const CT_MatrixHits* m_pcco_FailingList = nullptr;
  using CT_TranslationMemory::vn_Find;
  unsigned vn_Find(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* pco_Hits, unsigned n_MaxHits, unsigned n_Threshold,
                   CT_KVTMatrix::et_ScoringMode eo_Mode) override
  {
    ++m_n_FuzzyFinds;
    m_n_LastThreshold = n_Threshold;
    if (pf_OnFind)
      pf_OnFind();
    const unsigned n_Found = CT_TranslationMemory::vn_Find(pcco_Tokens, pco_Hits, n_MaxHits, n_Threshold, eo_Mode);
    m_an_LastCandidates.clear();
    for (unsigned n = 1; n <= n_Found; ++n)
      m_an_LastCandidates.push_back(pco_Hits->n_GetReferenceAt(n));
    return n_Found;
  }
  // Each find of several asked at once is one find here, as asked alone.
  void vv_FindEach(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* const* apco_Hits, const unsigned* an_MaxHits,
                   const unsigned* an_Thresholds, const CT_KVTMatrix::et_ScoringMode* aeo_Modes,
                   unsigned n_Finds) override
  {
    for (unsigned k = 0; k < n_Finds; ++k)
      vn_Find(pcco_Tokens, apco_Hits[k], an_MaxHits[k], an_Thresholds[k], aeo_Modes[k]);
  }
  unsigned m_n_FuzzyFinds = 0;
  unsigned m_n_LastThreshold = 0;
  // Runs at every fuzzy find (a lookup that takes long and lets messages in).
  std::function<void()> pf_OnFind;
  std::vector<unsigned> m_an_LastCandidates;
};

// A new TM at the path, English (US) -> German (Germany) unless another
// target is given, every system
// field kept, open exclusively; the default penalties and "mtbot" a
// machine-translation user.
inline CT_CountingTM* spco_CreateTM(const std::string& o_Path, unsigned n_TargetPrimary = CT_Language::eo_German,
                                    unsigned n_TargetSub = CT_Language::eo_GermanGermany)
{
  const CT_WinFile o_Name(o_Path.c_str());
  const CT_UString o_User(u"anna");
  auto* pco = new CT_CountingTM(&o_Name, &o_User);
  tm_test::sv_CreateEnglishTM(pco, n_TargetPrimary, n_TargetSub);
  CT_TMOptions().pso_GetPenalties(pco->pso_GetPenalties());
  const CT_UString o_MT(u"mtbot");
  pco->v_SetPenaltyUsers(&o_MT, CT_TranslationMemory::sn_PenaltyMachineTranslation, 1, u';');
  return pco;
}

inline void sv_Import(CT_TranslationMemory* pco_TM, const std::string& o_File)
{
  st_TMExchangeSettings so;
  so.i_Format = es_FormatTMX;
  so.o_File = CT_WinFile(o_File.c_str());
  pco_TM->v_Import(&so);
}

class MatchFixture : public ShellSettingsFolder
{
protected:
  static constexpr unsigned sn_FixtureUnits = 31;

  void SetUp() override
  {
    ShellSettingsFolder::SetUp();
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    m_po_Settings->v_SetUserID(CT_UString(u"tina"));
    m_po_Error = std::make_unique<CT_LV_Error>(&m_o_Display);
    CT_CountingTM* pco_TM = spco_CreateTM(o_Path("tm"));
    ASSERT_EQ(sn_PendingError(), 0u);
    sv_Import(pco_TM, std::string(QUELIX_SHELL_TEST_DATA) + "/match-fixture.tmx");
    ASSERT_EQ(sn_PendingError(), 0u);
    ASSERT_EQ(pco_TM->n_GetTUCount(), sn_FixtureUnits);
    m_o_Set.v_SetMainTM(pco_TM);
    m_po_Match = std::make_unique<CT_LumivarMatch>(m_po_Error.get(), &m_o_Set, m_po_Settings.get(), &m_o_Display);
    m_po_Match->v_SetTMSet(&m_o_Set);
  }
  void TearDown() override
  {
    m_po_Match.reset();
    m_o_Set.v_DeleteAll();
    m_po_Error.reset();
    m_po_Settings.reset();
    ShellSettingsFolder::TearDown();
  }

  CT_CountingTM* pco_TM() const { return static_cast<CT_CountingTM*>(m_o_Set.pco_GetMainTM()); }

  // Plain English text in the stored form of a source segment.
  CT_CString o_Source(const std::string& o_Plain) const { return o_Stored(o_Plain, true); }
  CT_CString o_Target(const std::string& o_Plain) const { return o_Stored(o_Plain, false); }
  CT_CString o_Stored(const std::string& o_Plain, bool b_Source) const
  {
    const st_TMSetup* pcso = pco_TM()->pcso_GetSetup();
    const st_TMLanguage& rso = b_Source ? pcso->so_Source : pcso->aso_Targets[0];
    CT_CString o;
    CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o_Plain),
                                           CT_Language::sn_MakeLanguageID(rso.n_Primary, rso.n_Sub), &o);
    return o;
  }

  // A new segment (no document around it) searched with the minimum.
  void v_Search(const std::string& o_Plain, unsigned n_Minimum)
  {
    const CT_CString o = o_Source(o_Plain);
    m_po_Match->v_SetSegment(&o, nullptr, nullptr, nullptr);
    m_po_Match->v_Search(nullptr, n_Minimum);
  }

  // The references of the TUs stored under the source text exactly (any
  // target), read straight from the TM.
  std::vector<unsigned> an_TUsOf(const CT_CString& o_Stored) const
  {
    CT_TUMatch o(new CT_TURecord(pco_TM()), new CT_TURecord(pco_TM()));
    o.pco_GetDocument()->v_SetSourceSegment(&o_Stored);
    unsigned n_Count = 0;
    auto po_Hits = pco_TM()->po_SearchIdentity(o.pco_GetDocument()->vpcco_GetIdentityKey(), 8, &n_Count);
    std::vector<unsigned> an;
    for (unsigned n = 1; n <= n_Count; ++n)
      an.push_back(po_Hits->n_GetReferenceAt(n));
    return an;
  }

  // The TU with the reference.
  std::unique_ptr<CT_TURecord> po_Read(unsigned n_Reference) const
  {
    auto po = std::make_unique<CT_TURecord>(pco_TM());
    po->vv_Get(n_Reference);
    return po;
  }

  RecordingDisplay m_o_Display;
  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  std::unique_ptr<CT_LV_Error> m_po_Error;
  CT_TMSet m_o_Set;
  std::unique_ptr<CT_LumivarMatch> m_po_Match;
};
