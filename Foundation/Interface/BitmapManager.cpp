// The bitmap cache (BitmapManager.h).
#include "Foundation/Interface/BitmapManager.h"

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Resource.h"

#include <strings.h>

// Every hire, by string, language or language id, ends in the lookup by narrow name, which
// searches the cache under the mutex and loads from the module only on a miss. Each successful
// hire raises a bitmap's use count and v_Fire lowers it; a count above zero is what keeps an entry
// from eviction. The process-wide manager exists between sv_Init and sv_Exit, and takes the module
// handle that sv_SetInstance stored.
CT_BitmapManager* CT_BitmapManager::spco_BitmapManager = nullptr;
HINSTANCE CT_BitmapManager::sh_Instance = nullptr;

CT_Bitmap::CT_Bitmap(const char* qccz_Name, HBITMAP h_Bitmap) : m_h_Bitmap(h_Bitmap)
{
  m_o_Name = qccz_Name;
  BITMAP so{};
  // GetObjectW returns 0 on failure; width and height then stay 0.
  if (GetObjectW(h_Bitmap, sizeof(so), &so) != 0)
  {
    m_n_Width = static_cast<unsigned>(so.bmWidth);
    m_n_Height = static_cast<unsigned>(so.bmHeight);
  }
}

CT_Bitmap::~CT_Bitmap()
{
  if (m_h_Bitmap)
    DeleteObject(m_h_Bitmap);
}

CT_BitmapManager* CT_BitmapManager::spco_GetBitmapManager()
{
  return spco_BitmapManager;
}

void CT_BitmapManager::sv_SetInstance(HINSTANCE h_Instance)
{
  // Kept even while no manager exists, because sv_Init passes it on. An existing manager uses the
  // new module for later loads only; its cached bitmaps stay.
  sh_Instance = h_Instance;
  if (spco_BitmapManager)
    spco_BitmapManager->m_h_Instance = h_Instance;
}

void CT_BitmapManager::sv_Init()
{
  if (!spco_BitmapManager)
    spco_BitmapManager = new CT_BitmapManager(sh_Instance, sn_InitialCapacity);
}

void CT_BitmapManager::sv_Exit()
{
  delete spco_BitmapManager;
  // With null here a second exit deletes nothing, and a later sv_Init makes a new manager.
  spco_BitmapManager = nullptr;
}

CT_BitmapManager::CT_BitmapManager(HINSTANCE h_Instance, unsigned n_Capacity)
  : m_h_Instance(h_Instance), m_n_Capacity(n_Capacity)
{
}

CT_BitmapManager::~CT_BitmapManager() = default;

CT_Bitmap* CT_BitmapManager::pco_Hire(const CT_String* pcco_Name)
{
  if (!pcco_Name)
    return nullptr;
  CT_CString o_Name;
  o_Name.v_Set(pcco_Name);
  return pco_Hire(o_Name.qccz_GetString());
}

CT_Bitmap* CT_BitmapManager::pco_Hire(const char* qccz_Name)
{
  if (!qccz_Name)
    return nullptr;
  {
    std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    for (size_t n = m_apo_Cache.size(); n-- > 0;)
      if (strcasecmp(m_apo_Cache[n]->m_o_Name.qccz_GetString(), qccz_Name) == 0)
      {
        CT_Bitmap* pco = m_apo_Cache[n].get();
        // Raised while the lock is held, so no eviction can take the entry between finding and
        // returning it.
        ++pco->m_i_Uses;
        if (n != 0)
        {
          std::unique_ptr<CT_Bitmap> po = std::move(m_apo_Cache[n]);
          m_apo_Cache.erase(m_apo_Cache.begin() + static_cast<ptrdiff_t>(n));
          m_apo_Cache.push_back(std::move(po));
        }
        return pco;
      }
  }

  // Loaded outside the lock; the system's last error tells a missing name,
  // and the error manager is left alone: a miss is an answer, not a fault.
  std::u16string o_Wide(qccz_Name, qccz_Name + std::char_traits<char>::length(qccz_Name));
  HBITMAP h_Bitmap = LoadBitmapW(m_h_Instance, o_Wide.c_str());
  if (!h_Bitmap)
    return nullptr;
  auto po_New = std::unique_ptr<CT_Bitmap>(new CT_Bitmap(qccz_Name, h_Bitmap));
  CT_Bitmap* pco_New = po_New.get();
  // Counted before the entry enters the cache, so another thread's hire never sees it there as
  // unused.
  ++pco_New->m_i_Uses;

  std::unique_ptr<CT_Bitmap> po_Evicted;
  {
    std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    // With capacity 2 and A, B cached and unused, adding C removes B, the first unused entry from
    // the back. If both are in use, capacity becomes 3 and nothing is removed.
    if (m_apo_Cache.size() >= m_n_Capacity)
    {
      bool b_Found = false;
      for (size_t n = m_apo_Cache.size(); n-- > 0;)
        if (!m_apo_Cache[n]->b_IsLocked())
        {
          po_Evicted = std::move(m_apo_Cache[n]);
          m_apo_Cache.erase(m_apo_Cache.begin() + static_cast<ptrdiff_t>(n));
          b_Found = true;
          break;
        }
      if (!b_Found)
        ++m_n_Capacity;
    }
    m_apo_Cache.push_back(std::move(po_New));
  }
  return pco_New;  // po_Evicted deletes its bitmap outside the lock
}

std::string CT_BitmapManager::so_FlagName(unsigned n_Primary, unsigned n_Sub)
{
  if (n_Sub <= CT_Language::eo_SubDefault)
    n_Sub = CT_Language::seo_GetDefaultSub(n_Primary);
  std::string o_Name = "FLAG";
  o_Name += CT_Language::sqccz_GetLanguageCode(n_Primary);
  o_Name += '_';
  // A sub-language still at or below the default after the lookup above means the language has no
  // variant, hence "00".
  o_Name += n_Sub <= CT_Language::eo_SubDefault ? "00" : CT_Language::sqccz_GetCountryCode(n_Sub);
  return o_Name;
}

CT_Bitmap* CT_BitmapManager::pco_Hire(CT_Language::et_Primary e_Primary, CT_Language::et_Sub e_Sub)
{
  if (CT_Bitmap* pco = pco_Hire(so_FlagName(e_Primary, e_Sub).c_str()))
    return pco;
  return pco_Hire("FLAGUNO");
}

CT_Bitmap* CT_BitmapManager::pco_Hire(unsigned n_LanguageID)
{
  CT_Language::et_Primary e_Primary{};
  CT_Language::et_Sub e_Sub{};
  CT_Language::sv_GetLanguages(n_LanguageID, &e_Primary, &e_Sub);
  return pco_Hire(e_Primary, e_Sub);
}

// Needs no lock, since it changes only the atomic count and not the list. After two hires, one
// fire leaves the count at 1 and the bitmap still held.
void CT_BitmapManager::v_Fire(CT_Bitmap* pco_Bitmap)
{
  if (pco_Bitmap)
    --pco_Bitmap->m_i_Uses;
}

unsigned CT_BitmapManager::n_GetCapacity() const
{
  std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  return m_n_Capacity;
}

unsigned CT_BitmapManager::n_GetCached() const
{
  std::lock_guard<std::mutex> o_Guard(m_o_Lock);
  return static_cast<unsigned>(m_apo_Cache.size());
}
