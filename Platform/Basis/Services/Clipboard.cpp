/*
 * Stores and fetches clipboard data by format number, and keeps the tables that turn format names
 * into numbers and back. The calls that take a name resolve it through sn_RegisterFormat and go on
 * to the numeric forms, which hand the work to the current backend. Names, numbers and the backend
 * pointer share one process-wide state behind a recursive mutex. A backend answers with a status,
 * which v_SetStatusError turns into a pending error after the lock around the backend call is
 * released.
 */
#include "Platform/Basis/Services/Clipboard.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CodePage.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace
{
constexpr uint32_t sn_FirstRegistered = 0xC000;
constexpr uint32_t sn_LastRegistered = 0xFFFF;

// The clipboard of the process: what serves until the desktop backend exists.
class CT_MemoryClipboard : public CT_ClipboardBackend
{
public:
  et_Status veo_Get(uint32_t n_Format, CT_Buffer* pco_Out) override
  {
    auto it = m_ao_Formats.find(n_Format);
    if (it == m_ao_Formats.end())
      return et_Missing;
    pco_Out->v_Set(&it->second);
    return et_Ok;
  }

  et_Status veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count) override
  {
    m_ao_Formats.clear();
    // Assignment through operator[] lets a repeated format overwrite the earlier one: items with
    // formats 1, 13, 1 leave two entries, and format 1 holds the third item's bytes.
    for (size_t i = 0; i < n_Count; ++i)
      m_ao_Formats[pso_Items[i].n_Format] = *pso_Items[i].pcco_Data;
    return et_Ok;
  }

private:
  std::map<uint32_t, CT_Buffer> m_ao_Formats;
};

// Builds the lookup key for a name: widened from code page 0, then lowercased, so "RICH TEXT
// FORMAT" and "Rich Text Format" meet in one entry of ao_Numbers.
std::u16string so_Fold(const char* qccz_Name)
{
  std::u16string o_Folded;
  CT_CodePage::sb_ToUnicode(0, qccz_Name, SIZE_MAX, o_Folded);
  CT_CharMappings::sv_ToLower(o_Folded.data(), o_Folded.size());
  return o_Folded;
}

struct st_ClipboardState
{
  // The rich-text format has the first registered number in every process.
  st_ClipboardState()
  {
    ao_Names.emplace_back("Rich Text Format");
    ao_Numbers.emplace(so_Fold("Rich Text Format"), sn_FirstRegistered);
  }

  std::recursive_mutex o_Mutex;  // a backend may ask for a format's name while it runs
  CT_MemoryClipboard o_Memory;
  // Not null at any time: spco_SetBackend turns null into &o_Memory, so callers use it unchecked.
  CT_ClipboardBackend* pco_Backend = &o_Memory;
  std::deque<std::string> ao_Names;  // index = number - sn_FirstRegistered; a deque keeps the texts in place
  std::map<std::u16string, uint32_t> ao_Numbers;  // folded name -> number
};

st_ClipboardState& so_State()
{
  static st_ClipboardState so;
  return so;
}

// Takes the clipboard lock again through sqccz_GetFormatName when data is missing, to put the name
// in the message; an unregistered format is reported by number. et_Ok sets no error.
void v_SetStatusError(CT_ClipboardBackend::et_Status eo_Status, uint32_t n_Format)
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  if (eo_Status == CT_ClipboardBackend::et_Missing)
  {
    const char* qccz_Name = CT_Clipboard::sqccz_GetFormatName(n_Format);
    if (qccz_Name != nullptr)
      o_Errors.v_SetError(CT_Clipboard::sn_ErrorMissingFormat, u"The clipboard holds no data in the format \"%S\".",
                          qccz_Name);
    else
      o_Errors.v_SetError(CT_Clipboard::sn_ErrorMissingFormat, u"The clipboard holds no data in format %u.", n_Format);
  }
  else if (eo_Status == CT_ClipboardBackend::et_Unavailable)
    o_Errors.v_SetError(CT_Clipboard::sn_ErrorUnavailable, u"The clipboard cannot be opened.");
}
}  // namespace

CT_ClipboardBackend::~CT_ClipboardBackend() = default;

uint32_t CT_Clipboard::sn_RegisterFormat(const char* qccz_Name)
{
  if (qccz_Name == nullptr || qccz_Name[0] == '\0')
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"The parameter is incorrect.");
    return 0;
  }
  st_ClipboardState& o_State = so_State();
  std::lock_guard<std::recursive_mutex> o_Lock(o_State.o_Mutex);
  const std::u16string o_Folded = so_Fold(qccz_Name);
  if (auto it = o_State.ao_Numbers.find(o_Folded); it != o_State.ao_Numbers.end())
    return it->second;
  // The range holds 0x4000 numbers. With 0x3FFF names stored the next one still gets 0xFFFF; with
  // 0x4000 stored the request fails with error 8.
  if (o_State.ao_Names.size() > sn_LastRegistered - sn_FirstRegistered)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory");
    return 0;
  }
  const auto n_Format = static_cast<uint32_t>(sn_FirstRegistered + o_State.ao_Names.size());
  // Both tables must grow together and names must not be removed, because the next number is
  // derived from the size of ao_Names. The first spelling registered is the one kept.
  o_State.ao_Names.emplace_back(qccz_Name);
  o_State.ao_Numbers.emplace(o_Folded, n_Format);
  return n_Format;
}

const char* CT_Clipboard::sqccz_GetFormatName(uint32_t n_Format)
{
  st_ClipboardState& o_State = so_State();
  std::lock_guard<std::recursive_mutex> o_Lock(o_State.o_Mutex);
  // With only the built-in name stored, 0xC000 gives index 0 and is found, while 0xC001 gives
  // index 1 and returns null.
  if (n_Format < sn_FirstRegistered || n_Format - sn_FirstRegistered >= o_State.ao_Names.size())
    return nullptr;
  // The pointer is used after the lock is gone; appending to the deque does not move the strings
  // already in it.
  return o_State.ao_Names[n_Format - sn_FirstRegistered].c_str();
}

void CT_Clipboard::sv_Get(CT_Buffer* pco_Out, uint32_t n_Format)
{
  if (pco_Out == nullptr)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"The parameter is incorrect.");
    return;
  }
  pco_Out->v_Clear();
  st_ClipboardState& o_State = so_State();
  CT_ClipboardBackend::et_Status eo_Status;
  {
    std::lock_guard<std::recursive_mutex> o_Lock(o_State.o_Mutex);
    eo_Status = o_State.pco_Backend->veo_Get(n_Format, pco_Out);
  }
  if (eo_Status != CT_ClipboardBackend::et_Ok)
  {
    // Drops whatever a failing backend may have written before it gave up.
    pco_Out->v_Clear();
    v_SetStatusError(eo_Status, n_Format);
  }
}

void CT_Clipboard::sv_Get(CT_Buffer* pco_Out, const char* qccz_FormatName)
{
  // Asking by name also registers the name, so a lookup of an unknown name uses up a number and
  // then fails as missing data.
  const uint32_t n_Format = sn_RegisterFormat(qccz_FormatName);
  if (n_Format == 0)
  {
    if (pco_Out != nullptr)
      pco_Out->v_Clear();
    return;
  }
  sv_Get(pco_Out, n_Format);
}

void CT_Clipboard::sv_Set(const st_ClipboardItem* pso_Items, size_t n_Count)
{
  // Checks all items before the backend is called, so one bad item leaves the present contents
  // untouched.
  for (size_t i = 0; i < n_Count; ++i)
  {
    if (pso_Items[i].pcco_Data == nullptr || pso_Items[i].n_Format == 0)
    {
      CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"The parameter is incorrect.");
      return;
    }
  }
  st_ClipboardState& o_State = so_State();
  CT_ClipboardBackend::et_Status eo_Status;
  {
    std::lock_guard<std::recursive_mutex> o_Lock(o_State.o_Mutex);
    eo_Status = o_State.pco_Backend->veo_Set(pso_Items, n_Count);
  }
  v_SetStatusError(eo_Status, 0);
}

void CT_Clipboard::sv_Set(const CT_Buffer* pcco_Data, uint32_t n_Format)
{
  // Lives only for this call, so a backend must not keep the item pointer.
  const st_ClipboardItem o_Item{n_Format, pcco_Data};
  sv_Set(&o_Item, 1);
}

void CT_Clipboard::sv_Set(const CT_Buffer* pcco_Data, const char* qccz_FormatName)
{
  const uint32_t n_Format = sn_RegisterFormat(qccz_FormatName);
  if (n_Format != 0)
    sv_Set(pcco_Data, n_Format);
}

void CT_Clipboard::sv_Empty()
{
  // The cast selects the item-array overload; a bare nullptr would be ambiguous. With a count of 0
  // the checking loop never reads the null array.
  sv_Set(static_cast<const st_ClipboardItem*>(nullptr), 0);
}

CT_ClipboardBackend* CT_Clipboard::spco_SetBackend(CT_ClipboardBackend* pco_Backend)
{
  st_ClipboardState& o_State = so_State();
  std::lock_guard<std::recursive_mutex> o_Lock(o_State.o_Mutex);
  // The in-memory backend is reported as null, so the result can be passed back later to restore
  // the previous one. Its contents are not cleared by the switch and show again when it returns.
  // Swapping under the lock means no other thread is still inside the old backend afterwards.
  CT_ClipboardBackend* pco_Old = o_State.pco_Backend == &o_State.o_Memory ? nullptr : o_State.pco_Backend;
  o_State.pco_Backend = pco_Backend != nullptr ? pco_Backend : &o_State.o_Memory;
  return pco_Old;
}
