// CT_BitmapManager: the one process-wide, use-counted cache of the library's
// small pictures (language flags, placeholders for drawings, pictures, tabs,
// line breaks and hyperlinks, program symbols, arrows), hired by resource
// name and fired again. A hired bitmap stays valid until it is fired; a
// fired one stays cached for the next hire and is deleted only when the
// cache is full and a new picture needs its place, or when the library
// unloads (the exit hook deletes the manager and every cached bitmap).
//
// Names compare without case, as resource names do. Flags are named "FLAG" +
// language code + "_" + country code (or "00" for a language without
// variants); "FLAGUNO" stands for a language without a flag of its own.
//
// Cache: a list from the least to the most recently hired, searched from the
// recent end (a few hundred entries at most). Capacity 256 at start; it grows
// by one when a new bitmap must be added to a full cache whose bitmaps are
// all in use, else the most recently hired unused one makes room.
//
// Failure: a name the library has no bitmap for answers null and leaves no
// pending error (callers that need a picture test for null). Firing null
// does nothing.
//
// Threads: the cache is guarded by a mutex; loading runs outside it (two
// threads missing the same name at once each add an entry); use counts are
// atomic. Bitmap handles belong to the cache: callers never delete them.
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"

#include "Platform/Basis/Core/ModuleHandle.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QLX_INTERFACE_API CT_Bitmap
{
public:
  CT_Bitmap(const CT_Bitmap&) = delete;
  CT_Bitmap& operator=(const CT_Bitmap&) = delete;
  // Deletes the bitmap handle.
  ~CT_Bitmap();

  HBITMAP h_Get() const { return m_h_Bitmap; }
  unsigned n_GetWidth() const { return m_n_Width; }
  unsigned n_GetHeight() const { return m_n_Height; }
  // The name as hired.
  const CT_String* pcco_GetName() const { return &m_o_Name; }
  int i_GetUseCount() const { return m_i_Uses.load(); }

private:
  friend class CT_BitmapManager;
  CT_Bitmap(const char* qccz_Name, HBITMAP h_Bitmap);
  bool b_IsLocked() const { return m_i_Uses.load() > 0; }

  std::atomic<int> m_i_Uses{0};
  HBITMAP m_h_Bitmap = nullptr;  // owned
  CT_CString m_o_Name;
  unsigned m_n_Width = 0, m_n_Height = 0;
};

class QLX_INTERFACE_API CT_BitmapManager
{
public:
  static constexpr unsigned sn_InitialCapacity = 256;

  // The one manager: null before the library's start-up and after its exit.
  static CT_BitmapManager* spco_GetBitmapManager();
  // The module whose resources hold the bitmaps of the one manager.
  static void sv_SetInstance(HINSTANCE h_Instance);

  // A manager of its own over the bitmaps of a module (the library's own is
  // made by the start-up hook).
  CT_BitmapManager(HINSTANCE h_Instance, unsigned n_Capacity);
  CT_BitmapManager(const CT_BitmapManager&) = delete;
  CT_BitmapManager& operator=(const CT_BitmapManager&) = delete;
  // Deletes every cached bitmap, hired or not.
  ~CT_BitmapManager();

  // The cached or newly loaded bitmap with its use count increased; null
  // when the module has no bitmap of that name.
  CT_Bitmap* pco_Hire(const CT_String* pcco_Name);
  CT_Bitmap* pco_Hire(const char* qccz_Name);
  // The flag of a language: sub-language 0 or 1 takes the language's default
  // variant; "FLAGUNO" when the language has no flag (null only if that is
  // missing too).
  CT_Bitmap* pco_Hire(CT_Language::et_Primary e_Primary, CT_Language::et_Sub e_Sub);
  // The flag of a Windows language id.
  CT_Bitmap* pco_Hire(unsigned n_LanguageID);
  // Gives one hire back; the bitmap stays cached.
  void v_Fire(CT_Bitmap* pco_Bitmap);

  // The flag's resource name for a language, as pco_Hire(primary, sub) forms it.
  static std::string so_FlagName(unsigned n_Primary, unsigned n_Sub);

  unsigned n_GetCapacity() const;
  unsigned n_GetCached() const;

  // Start-up and exit hooks of the library.
  static void sv_Init();
  static void sv_Exit();

private:
  HINSTANCE m_h_Instance;
  mutable std::mutex m_o_Lock;
  std::vector<std::unique_ptr<CT_Bitmap>> m_apo_Cache;  // least recently hired first
  unsigned m_n_Capacity;

  static CT_BitmapManager* spco_BitmapManager;
  static HINSTANCE sh_Instance;
};
