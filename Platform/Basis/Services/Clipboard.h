// CT_Clipboard: the system clipboard, reached through a small backend.
//
// The clipboard holds one set of formats at a time; each format is a
// number with a buffer of bytes. Numbers below 0xC000 are the standard
// formats (CF_TEXT 1, CF_UNICODETEXT 13, CF_LOCALE 16, ...); names get
// numbers from 0xC000 on through sn_RegisterFormat, which gives one name
// (compared case-blind) the same number for the life of the process, as the
// system the program was written for does. Texts are stored as the callers
// give them; by that system's convention they include their terminator.
//
// Setting replaces the whole contents at once: every format of one call is
// on the clipboard together, nothing of the earlier contents stays.
//
// Backends: the in-memory backend serves until another is installed (the
// window layer brings the desktop clipboard). A backend only moves bytes;
// names and errors are handled here.
//
// Failures leave the sticky error pending: 1168 when the clipboard holds no
// data in the format asked for, 1418 when the backend cannot reach the
// clipboard, 87 for a null buffer or an empty format name. On failure the
// output buffer is left empty. Thread-safe; the backend is called under the
// clipboard's lock, and may ask for format names (sqccz_GetFormatName) there.
#pragma once

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/Export.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t CF_TEXT = 1;
inline constexpr uint32_t CF_BITMAP = 2;
inline constexpr uint32_t CF_OEMTEXT = 7;
inline constexpr uint32_t CF_UNICODETEXT = 13;
inline constexpr uint32_t CF_LOCALE = 16;

struct st_ClipboardItem
{
  uint32_t n_Format;
  const CT_Buffer* pcco_Data;
};

class QLX_BASIS_API CT_ClipboardBackend
{
public:
  enum et_Status
  {
    et_Ok,
    et_Missing,      // no data in that format
    et_Unavailable,  // the clipboard cannot be reached now
  };

  virtual ~CT_ClipboardBackend();
  // Copies the data of one format into *pco_Out.
  virtual et_Status veo_Get(uint32_t n_Format, CT_Buffer* pco_Out) = 0;
  // Replaces the contents by these formats (n_Count may be 0: empties it).
  virtual et_Status veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count) = 0;
};

class QLX_BASIS_API CT_Clipboard
{
public:
  static constexpr uint32_t sn_ErrorMissingFormat = 1168;
  static constexpr uint32_t sn_ErrorUnavailable = 1418;

  // The number of a named format (0xC000..0xFFFF); 0 with error 87 for a
  // null or empty name, 0 with error 8 when all numbers are taken.
  static uint32_t sn_RegisterFormat(const char* qccz_Name);
  // The name of a registered number; null for any other number.
  static const char* sqccz_GetFormatName(uint32_t n_Format);

  // Copies the data of a format into *pco_Out.
  static void sv_Get(CT_Buffer* pco_Out, const char* qccz_FormatName);
  static void sv_Get(CT_Buffer* pco_Out, uint32_t n_Format);
  // Puts one format on the clipboard in place of everything there.
  static void sv_Set(const CT_Buffer* pcco_Data, const char* qccz_FormatName);
  static void sv_Set(const CT_Buffer* pcco_Data, uint32_t n_Format);
  // Puts several formats on the clipboard together, in place of everything
  // there. A later item of the same format replaces an earlier one.
  static void sv_Set(const st_ClipboardItem* pso_Items, size_t n_Count);
  // Empties the clipboard.
  static void sv_Empty();

  // Installs a backend (null: the in-memory one) and returns the previous
  // one; the backend is not owned.
  static CT_ClipboardBackend* spco_SetBackend(CT_ClipboardBackend* pco_Backend);
};
