/*
 * Keeps tool sets in a list with the most recently hired language first and counts the users of
 * each. pco_Hire returns a cached set or builds one outside the lock; v_Fire gives a use back, and
 * an unused set stays cached until it is evicted or flushed. Sets still held when the cache is
 * flushed become orphans, deleted by their last fire. The shared resources have a lock of their
 * own, and sv_UseResourceFile replaces them before flushing. sv_Init and sv_Exit also register and
 * remove the provider that lends sets out as word terminators.
 */
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"

#include "Foundation/Lingua/LinguaDLLMain.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <algorithm>
#include <string_view>

namespace
{
// The shared resources of the process. Never destroyed: tool sets still
// held at unload may be fired later, so the holder must outlive every
// static destructor; sv_Exit empties it explicitly.
struct st_Process
{
  std::mutex o_Lock;
  CT_SharedResources po_Resources;
};
// Created on the first call, which the language makes thread-safe, so it also serves callers that
// run during static initialisation.
st_Process& so_Process()
{
  static st_Process* const spso = new st_Process;
  return *spso;
}

const CT_WordTerminators* spcco_HireTerminators(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
{
  return CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()->pco_Hire(eo_Primary, eo_Sub);
}

// The cast down is valid because the provider hands out only sets from spcco_HireTerminators. It
// also adjusts the address, since CT_WordTerminators is the second base and v_Fire finds sets by
// comparing addresses.
void sv_FireTerminators(const CT_WordTerminators* pcco_Tools)
{
  CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()->v_Fire(
    static_cast<const CT_LinguisticTools*>(pcco_Tools));
}

void sv_RefuseFire()
{
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(CT_FileSystem::sn_InvalidParameter,
                                                     u"The parameter is incorrect: the tool set was not hired.");
  QLX_ADD_LOCATION();
}

bool sb_EndsWith(std::u16string_view o_Word, std::u16string_view o_Ending)
{
  // The length test must come first: with a shorter word the difference would wrap round and
  // substr would throw.
  return o_Word.size() >= o_Ending.size() && o_Word.substr(o_Word.size() - o_Ending.size()) == o_Ending;
}

struct st_GenderRule
{
  unsigned n_Primary;
  size_t n_MinLength;                   // shorter words are masculine
  std::u16string_view ao_Feminine[15];  // unused slots are empty
  std::u16string_view ao_Neuter[3];
};
// Endings are matched exactly, so they find lower-case word ends only. The French row fills all 15
// feminine slots; another ending there needs a larger array.
const st_GenderRule sao_GenderRules[] = {
  {CT_Language::eo_German, 5, {u"ei", u"ung", u"heit", u"keit", u"schaft"}, {u"tum", u"chen", u"lein"}},
  {CT_Language::eo_Spanish, 4, {u"a", u"tid", u"tat", u"dad", u"cion", u"ción"}, {}},
  {CT_Language::eo_French,
   4,
   {u"ée", u"ie", u"ade", u"tié", u"ion", u"ure", u"ies", u"tude", u"aine", u"ance", u"ence", u"esse", u"ette", u"euse",
    u"ieur"},
   {}},
};
}  // namespace

CT_LinguisticToolsManager::CT_LinguisticToolsManager(unsigned n_CacheSize) : m_n_Maximum(n_CacheSize) {}

// Deletes held sets too, so no hired pointer may be used after this. The process-wide manager is
// never deleted and does not come here.
CT_LinguisticToolsManager::~CT_LinguisticToolsManager()
{
  for (auto it = m_ao_Cache.rbegin(); it != m_ao_Cache.rend(); ++it)
    delete it->pco_Tools;
  for (CT_LinguisticTools* pco : m_apco_Orphans)
    delete pco;
}

CT_LinguisticToolsManager* CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()
{
  // Never deleted, so a set fired during static destruction still finds the manager and its lock.
  static CT_LinguisticToolsManager* const spco = new CT_LinguisticToolsManager(sn_DefaultCacheSize);
  return spco;
}

// ---- Hire and fire

CT_LinguisticTools* CT_LinguisticToolsManager::pco_Hire(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
{
  const unsigned n_LanguageID = CT_Language::sn_MakeLanguageID(eo_Primary, eo_Sub);
  {
    const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    const auto it = std::find_if(m_ao_Cache.begin(), m_ao_Cache.end(),
                                 [&](const st_Entry& o) { return o.n_LanguageID == n_LanguageID; });
    if (it != m_ao_Cache.end())
    {
      CT_LinguisticTools* pco_Tools = it->pco_Tools;
      // Counted under the same lock as the search, so the set cannot be evicted between being
      // found and being held.
      ++pco_Tools->m_i_Uses;
      // Moves the hit to the front and keeps the order of the rest: hiring C from A, B, C leaves
      // C, A, B. The pointer was taken before because the iterator refers to another entry
      // afterwards.
      std::rotate(m_ao_Cache.begin(), it, it + 1);
      return pco_Tools;
    }
  }

  // Built and loaded outside the lock. The new set is held (uses 1) before
  // anyone else can see it. A load that starts while the caller's thread
  // still has an earlier error pending cannot tell that error from a
  // failure of its own (the first error stays), so the set it makes serves
  // this caller only: it is not cached, and goes with its last fire.
  const bool b_EarlierError = CT_ErrorManager::spco_ErrorManager->b_IsPending();
  auto* pco_Tools = new CT_LinguisticTools(eo_Primary, eo_Sub);
  pco_Tools->m_i_Uses = 1;
  pco_Tools->v_LoadResources(spo_GetResources());
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
  if (b_EarlierError)
  {
    const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    m_apco_Orphans.push_back(pco_Tools);
    return pco_Tools;
  }

  CT_LinguisticTools* pco_Evicted = nullptr;
  {
    const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    if (m_ao_Cache.size() >= m_n_Maximum)
    {
      // The search runs from the back, so the least recently hired set that nobody holds goes
      // first; held sets are passed over.
      const auto it = std::find_if(m_ao_Cache.rbegin(), m_ao_Cache.rend(),
                                   [](const st_Entry& o) { return o.pco_Tools->m_i_Uses <= 0; });
      if (it != m_ao_Cache.rend())
      {
        pco_Evicted = it->pco_Tools;
        // The base of a reverse iterator lies one element further on, so it is advanced first.
        // With A, B, C and a hit on C, it.base() is the end, and std::next(it).base() is C.
        m_ao_Cache.erase(std::next(it).base());
      }
      else
      {
        // With every set in use the limit grows instead of the hire failing: at a maximum of 2
        // with both held, a third language makes it 3. Neither v_Fire nor v_Flush lowers it again.
        ++m_n_Maximum;
      }
    }
    m_ao_Cache.insert(m_ao_Cache.begin(), st_Entry{n_LanguageID, pco_Tools});
  }
  // The evicted set had no users and has left the list, so it can be destroyed without keeping
  // other threads waiting for the lock.
  delete pco_Evicted;
  return pco_Tools;
}

CT_LinguisticTools* CT_LinguisticToolsManager::pco_Hire(unsigned n_LanguageID)
{
  CT_Language::et_Primary eo_Primary;
  CT_Language::et_Sub eo_Sub;
  CT_Language::sv_GetLanguages(n_LanguageID, &eo_Primary, &eo_Sub);
  return pco_Hire(eo_Primary, eo_Sub);
}

// The caller must hold m_o_Lock. Only addresses are compared and pcco_Tools is not read through,
// so a pointer unknown to the manager does no harm here. pb_Orphan is written only on a hit.
CT_LinguisticTools* CT_LinguisticToolsManager::pco_Find(const CT_LinguisticTools* pcco_Tools, bool* pb_Orphan) const
{
  for (const st_Entry& o : m_ao_Cache)
  {
    if (o.pco_Tools == pcco_Tools)
    {
      *pb_Orphan = false;
      return o.pco_Tools;
    }
  }
  for (CT_LinguisticTools* pco : m_apco_Orphans)
  {
    if (pco == pcco_Tools)
    {
      *pb_Orphan = true;
      return pco;
    }
  }
  return nullptr;
}

void CT_LinguisticToolsManager::v_Fire(const CT_LinguisticTools* pcco_Tools)
{
  if (!pcco_Tools)
    return;
  CT_LinguisticTools* pco_Delete = nullptr;
  {
    const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    bool b_Orphan = false;
    CT_LinguisticTools* pco_Tools = pco_Find(pcco_Tools, &b_Orphan);
    // A set the manager does not know, or one fired more often than hired, leaves an error and
    // changes no count.
    if (!pco_Tools || pco_Tools->m_i_Uses <= 0)
    {
      sv_RefuseFire();
      return;
    }
    // A cached set that drops to 0 uses stays for the next hire. An orphan can no longer be found
    // by pco_Hire, so its last fire has to remove it.
    if (--pco_Tools->m_i_Uses == 0 && b_Orphan)
    {
      m_apco_Orphans.erase(std::find(m_apco_Orphans.begin(), m_apco_Orphans.end(), pco_Tools));
      pco_Delete = pco_Tools;
    }
  }
  delete pco_Delete;
}

// ---- The cache as it stands

unsigned CT_LinguisticToolsManager::n_GetMaximum() const
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  return m_n_Maximum;
}

unsigned CT_LinguisticToolsManager::n_GetCount() const
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  return static_cast<unsigned>(m_ao_Cache.size());
}

unsigned CT_LinguisticToolsManager::n_GetLanguageAt(unsigned n_Position) const
{
  const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  // Positions count from 1, the most recently hired language. With two entries, 1 and 2 give a
  // language ID and 0 or 3 give 0.
  return n_Position >= 1 && n_Position <= m_ao_Cache.size() ? m_ao_Cache[n_Position - 1].n_LanguageID : 0;
}

// The caller must hold m_o_Lock and delete the collected sets after releasing it. Held sets move
// to the orphans, where v_Fire still finds them.
void CT_LinguisticToolsManager::v_TakeAll(std::vector<CT_LinguisticTools*>* papco_Delete)
{
  for (const st_Entry& o : m_ao_Cache)
  {
    if (o.pco_Tools->m_i_Uses <= 0)
    {
      papco_Delete->push_back(o.pco_Tools);
    }
    else
    {
      m_apco_Orphans.push_back(o.pco_Tools);
    }
  }
  m_ao_Cache.clear();
}

void CT_LinguisticToolsManager::v_Flush()
{
  std::vector<CT_LinguisticTools*> apco_Delete;
  {
    const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    v_TakeAll(&apco_Delete);
  }
  for (CT_LinguisticTools* pco : apco_Delete)
    delete pco;
}

// ---- Start-up, unload and the shared resources

std::string CT_LinguisticToolsManager::so_GetDefaultPath()
{
  std::string o_Path = CT_LinguaDLLMain::spcco_GetModuleName()->qccz_GetString();
  const size_t n_Slash = o_Path.rfind('/');
  // Keeps the directory with its slash: "/lib/mod.so" becomes "/lib/". A name without a slash is
  // erased whole, which leaves the bare file name.
  o_Path.erase(n_Slash == std::string::npos ? 0 : n_Slash + 1);
  return o_Path + sqccz_FileName;
}

void CT_LinguisticToolsManager::sv_UseResourceFile(const char* qccz_Path)
{
  auto po_New =
    std::make_shared<const CT_LinguisticResources>(qccz_Path ? std::string(qccz_Path) : so_GetDefaultPath());
  {
    const std::lock_guard<std::mutex> o_Guard(so_Process().o_Lock);
    so_Process().po_Resources = std::move(po_New);
  }
  // The flush must follow the exchange; the other way round, a hire in between could cache a set
  // built on the old file. Sets still held keep the old resources through their own share.
  spco_GetLinguisticToolsManager()->v_Flush();
}

void CT_LinguisticToolsManager::sv_Init()
{
  // The resources are in place before the provider is registered, so the first hire through it
  // finds them.
  sv_UseResourceFile(nullptr);
  static const CT_WordTerminators::st_Provider so_Provider{&spcco_HireTerminators, &sv_FireTerminators};
  CT_WordTerminators::sv_SetProvider(&so_Provider);
}

void CT_LinguisticToolsManager::sv_Exit()
{
  // Users first, then the tool sets, then what the sets share.
  CT_WordTerminators::sv_SetProvider(nullptr);
  spco_GetLinguisticToolsManager()->v_Flush();
  // Declared outside the locked block so that the last share, if this is it, is released after the
  // lock.
  CT_SharedResources po_Old;
  {
    const std::lock_guard<std::mutex> o_Guard(so_Process().o_Lock);
    po_Old = std::move(so_Process().po_Resources);
  }
}

CT_SharedResources CT_LinguisticToolsManager::spo_GetResources()
{
  const std::lock_guard<std::mutex> o_Guard(so_Process().o_Lock);
  // Returns a share of its own, so the resources outlive a later exchange for as long as the
  // caller keeps it.
  return so_Process().po_Resources;
}

const CT_FSA* CT_LinguisticToolsManager::spcco_GetFSA(unsigned n_Type)
{
  const std::lock_guard<std::mutex> o_Guard(so_Process().o_Lock);
  // A plain pointer carries no share, so it does not keep the resources alive when they are
  // exchanged.
  return so_Process().po_Resources ? so_Process().po_Resources->pcco_GetFSA(n_Type) : nullptr;
}

uint32_t CT_LinguisticToolsManager::sn_MakeResourceNumber(unsigned n_Primary, unsigned n_Sub, et_Resource eo_Kind)
{
  // This language always reads the UK English data, whatever its sub-language, so the fallback in
  // b_LoadResource asks for the same number again.
  const unsigned n_LanguageID = n_Primary == CT_Language::eo_GalicianWelsh
                                  ? CT_Language::sn_MakeLanguageID(CT_Language::eo_English, CT_Language::eo_EnglishUK)
                                  : CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
  // The kind sits above the 16 bits of the language ID: ID 0x0407 with kind 3 gives 0x30407.
  return n_LanguageID + (static_cast<uint32_t>(eo_Kind) << 16);
}

// ---- Language helpers

bool CT_LinguisticToolsManager::sb_IsWordTerminator(char16_t u, unsigned n_Primary, unsigned)
{
  switch (n_Primary)
  {
  case CT_Language::eo_Chinese:
  case CT_Language::eo_Japanese:
  case CT_Language::eo_Korean:
  case CT_Language::eo_Thai:
    // In these languages any character ends a word, whatever its class.
    return true;
  default:
    // Zero counts as a terminator, so a test at the end of the text succeeds like one at a blank.
    return u == 0 || CT_CharProperties::sb_IsBlank(u) || CT_CharProperties::sb_IsSpace(u) ||
           CT_CharProperties::sb_IsPunct(u);
  }
}

CT_Grammar::et_Gender CT_LinguisticToolsManager::seo_GuessGender(unsigned n_Primary, const char16_t* qcuz_Word)
{
  if (!qcuz_Word)
    return CT_Grammar::eo_Masculine;
  const std::u16string_view o_Word(qcuz_Word);
  for (const st_GenderRule& o_Rule : sao_GenderRules)
  {
    if (o_Rule.n_Primary != n_Primary)
      continue;
    if (o_Word.size() < o_Rule.n_MinLength)
      return CT_Grammar::eo_Masculine;
    // Feminine endings are tried before neuter ones, and the first match decides. In German,
    // "Zeitung" ends in "ung" and is feminine, "Mädchen" reaches "chen" and is neuter, and "Tisch"
    // matches nothing and stays masculine.
    for (const std::u16string_view o_Ending : o_Rule.ao_Feminine)
      if (!o_Ending.empty() && sb_EndsWith(o_Word, o_Ending))
        return CT_Grammar::eo_Feminine;
    for (const std::u16string_view o_Ending : o_Rule.ao_Neuter)
      if (!o_Ending.empty() && sb_EndsWith(o_Word, o_Ending))
        return CT_Grammar::eo_Neuter;
    return CT_Grammar::eo_Masculine;
  }
  return CT_Grammar::eo_Masculine;
}
