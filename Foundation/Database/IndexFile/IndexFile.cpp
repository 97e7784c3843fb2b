// The key index's file: create, open with its checks, close, the change mark
// and the commit that writes page table and header.
#include "Foundation/Database/IndexFile/IndexFile.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/IndexFile/IndexFormatInt.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Locale/Collator.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace qlx_index;

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// Keeps the compiler from moving stores to the mapped file across it, so
// the change mark is set before and cleared after the bytes it guards (a
// killed process leaves its stores in the page cache in program order).
void sv_Fence()
{
  std::atomic_signal_fence(std::memory_order_seq_cst);
}
}  // namespace

CT_IndexFile::CT_IndexFile(const CT_WinFile* pcco_Name) : m_o_File(*pcco_Name) {}

CT_IndexFile::~CT_IndexFile()
{
  if (b_IsOpen())
    v_Close(1);
}

void CT_IndexFile::v_SetError(uint32_t n_Code) const
{
  if (const char16_t* qcuz_Format = CT_DatabaseError::sqcuz_GetErrorMessage(n_Code, 0))
    o_Errors.v_SetError(n_Code, qcuz_Format, std::u16string(m_o_File.o_GetPath().o_GetText()));
  else
    CT_FileSystem::sv_SetWindowsError(n_Code, m_o_File.o_GetSystemPath());
}

bool CT_IndexFile::b_CanChange() const
{
  if (!b_IsOpen())
    v_SetError(CT_FileSystem::sn_InvalidHandle);
  else if (!m_b_Writable)
    v_SetError(CT_FileSystem::sn_AccessDenied);
  return b_IsOpen() && m_b_Writable;
}

bool CT_IndexFile::b_Damaged() const
{
  v_SetError(sn_ErrorDamaged);
  return false;
}

bool CT_IndexFile::b_OpenCollator()
{
  if (m_so_Header.n_KeyType == et_KeyBinary)
  {
    m_pco_Collator.reset();
    return true;
  }
  if (!m_pco_Collator)
    m_pco_Collator = std::make_unique<CT_Collator>();
  if (m_pco_Collator->b_Open(m_so_Header.n_Locale))
    return true;
  v_SetError(sn_ErrorLocale);
  return false;
}

void CT_IndexFile::v_Create(et_KeyType eo_Type, unsigned n_Locale, int i_Duplicates)
{
  if (eo_Type != et_KeyNarrow && eo_Type != et_KeyWide)
  {
    v_SetError(CT_FileSystem::sn_InvalidParameter);
    QLX_ADD_LOCATION();
    return;
  }
  // The defaults stand for the user's locale; the file records which, so
  // its order does not change with the user's settings.
  if (n_Locale == 0 || n_Locale == CT_LocaleInfo::sn_LOCALE_USER_DEFAULT)
    n_Locale = CT_LocaleInfo::sn_GetUserDefaultLCID();
  else if (n_Locale == CT_LocaleInfo::sn_LOCALE_SYSTEM_DEFAULT)
    n_Locale = CT_LocaleInfo::sn_GetSystemDefaultLCID();
  st_Header so;
  so.n_KeyType = static_cast<uint32_t>(eo_Type);
  so.n_Duplicates = i_Duplicates != 0;
  so.n_Locale = n_Locale;
  so.n_CodePage = CT_LocaleInfo::sn_GetDefaultANSICodePage(n_Locale);
  m_so_Header = so;
  if (!b_OpenCollator())
  {
    QLX_ADD_LOCATION();
    return;
  }
  v_CreateFile(so, nullptr);
}

void CT_IndexFile::v_Create(unsigned n_KeySize, pf_Compare pf, int i_Duplicates)
{
  // An entry must fit a page many times over, or an insert could never place it.
  if (n_KeySize == 0 || n_KeySize > sn_MaxKey)
  {
    v_SetError(CT_FileSystem::sn_InvalidParameter);
    QLX_ADD_LOCATION();
    return;
  }
  st_Header so;
  so.n_KeySize = n_KeySize;
  so.n_KeyType = et_KeyBinary;
  so.n_Duplicates = i_Duplicates != 0;
  v_CreateFile(so, pf);
}

void CT_IndexFile::v_CreateFile(const st_Header& so_Header, pf_Compare pf)
{
  if (b_IsOpen())
    v_Close(0);
  m_o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  QLX_RETURN_IF_ERROR();
  // A journal a killed writer left for the file this one replaces.
  CT_UndoJournal(std::u16string(m_o_File.o_GetPath().o_GetText())).v_Remove();
  m_o_File.v_CreateMap(sn_FirstPage);
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    m_o_File.vv_Close();
    return;
  }
  m_so_Header = so_Header;
  m_so_Header.n_Changes = 1;
  m_so_Header.n_End = sn_FirstPage;
  unsigned char* pb = pb_Map();
  std::memcpy(pb, sac_MagicText, sn_MagicTextSize);
  v_WriteU32(pb + sn_AtMagic, sn_Magic);
  v_WriteU32(pb + sn_AtVersion, sn_Version);
  v_WriteU32(pb + sn_AtPageSize, sn_PageSize);
  v_WriteU32(pb + sn_AtCapacity, sn_TableCapacity);
  v_WriteU32(pb + sn_AtMaxKey, sn_MaxKey);
  v_WriteU32(pb + sn_AtKeySize, m_so_Header.n_KeySize);
  v_WriteU32(pb + sn_AtKeyType, m_so_Header.n_KeyType);
  v_WriteU32(pb + sn_AtDuplicates, m_so_Header.n_Duplicates);
  v_WriteU32(pb + sn_AtLocale, m_so_Header.n_Locale);
  v_WriteU32(pb + sn_AtCodePage, m_so_Header.n_CodePage);
  m_an_Pages.clear();
  m_n_TableFrom = 0;
  m_b_Writable = true;
  m_pf_Compare = pf;
  m_so_Cursor = {};
  v_Commit();
}

void CT_IndexFile::v_Open(et_OpenMode eo_Mode, pf_Compare pf, int)
{
  if (b_IsOpen())
    v_Close(0);
  const bool b_Writable = eo_Mode == et_ModeWrite;
  if (b_Writable)
    m_o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_OpenExisting, CT_File::et_ShareNone);
  else
    m_o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead);
  QLX_RETURN_IF_ERROR();
  // Mapped at the file's own size: a damaged short file is never extended.
  m_o_File.v_CreateMap(0);
  if (!o_Errors.b_IsPending())
    b_Writable ? v_RollBack() : v_ReadBack();
  if (o_Errors.b_IsPending() || !b_LoadHeader() || !b_OpenCollator() || (b_Writable && !b_CheckFreeList()))
  {
    QLX_ADD_LOCATION();
    m_o_File.vv_Close();
    m_an_Pages.clear();
    m_so_Header = {};
    return;
  }
  m_b_Writable = b_Writable;
  m_pf_Compare = pf;
  m_n_TableFrom = static_cast<unsigned>(m_an_Pages.size());
  m_so_Cursor = {};
}

bool CT_IndexFile::b_LoadHeader()
{
  const uint64_t n_Size = m_o_File.n_GetMapSize();
  const unsigned char* pcb = pb_Map();
  if (n_Size < sn_AtMagic + 4 || std::memcmp(pcb, sac_MagicText, sn_MagicTextSize) != 0 ||
      n_ReadU32(pcb + sn_AtMagic) != sn_Magic)
  {
    v_SetError(sn_ErrorNotIndex);
    return false;
  }
  if (n_Size < sn_FirstPage)
    return b_Damaged();
  st_Header so;
  so.n_KeySize = n_ReadU32(pcb + sn_AtKeySize);
  so.n_KeyType = n_ReadU32(pcb + sn_AtKeyType);
  so.n_Duplicates = n_ReadU32(pcb + sn_AtDuplicates);
  so.n_Locale = n_ReadU32(pcb + sn_AtLocale);
  so.n_CodePage = n_ReadU32(pcb + sn_AtCodePage);
  so.n_Pages = n_ReadU32(pcb + sn_AtPages);
  so.n_Changes = n_ReadU32(pcb + sn_AtChanges);
  so.n_Keys = n_ReadU32(pcb + sn_AtKeys);
  so.n_FreeHead = n_ReadU32(pcb + sn_AtFreeHead);
  so.n_End = n_ReadU32(pcb + sn_AtEnd);
  bool b_Sound = n_ReadU32(pcb + sn_AtVersion) == sn_Version && n_ReadU32(pcb + sn_AtPageSize) == sn_PageSize &&
                 n_ReadU32(pcb + sn_AtCapacity) == sn_TableCapacity && n_ReadU32(pcb + sn_AtMaxKey) == sn_MaxKey;
  // The change mark (a key operation never finished) and the zero area.
  for (unsigned n = sn_AtMark; n < sn_HeaderSize; ++n)
    b_Sound = b_Sound && pcb[n] == 0;
  if (so.n_KeyType == et_KeyBinary)
    b_Sound = b_Sound && so.n_KeySize >= 1 && so.n_KeySize <= sn_MaxKey && so.n_Locale == 0;
  else if (so.n_KeyType == et_KeyNarrow || so.n_KeyType == et_KeyWide)
    b_Sound =
      b_Sound && so.n_KeySize == 0 && (so.n_KeyType == et_KeyWide || CT_CodePage::sb_IsSupported(so.n_CodePage));
  else
    b_Sound = false;
  b_Sound = b_Sound && so.n_Pages <= sn_TableCapacity && so.n_End >= sn_FirstPage && so.n_End <= n_Size &&
            (so.n_End - sn_FirstPage) % sn_PageSize == 0 && so.n_Pages <= (so.n_End - sn_FirstPage) / sn_PageSize &&
            (so.n_Pages == 0) == (so.n_Keys == 0) && so.n_Keys <= so.n_Pages * (sn_PageRoom / 4);
  if (!b_Sound)
    return b_Damaged();
  // Every table entry a page of the page area, no page twice.
  const unsigned n_Slots = (so.n_End - sn_FirstPage) / sn_PageSize;
  std::vector<bool> ab_Seen(n_Slots);
  m_an_Pages.resize(so.n_Pages);
  for (unsigned n = 0; n < so.n_Pages; ++n)
  {
    const uint32_t n_Offset = n_ReadU32(pcb + sn_HeaderSize + 4 * n);
    if (n_Offset < sn_FirstPage || n_Offset >= so.n_End || (n_Offset - sn_FirstPage) % sn_PageSize != 0 ||
        ab_Seen[(n_Offset - sn_FirstPage) / sn_PageSize])
      return b_Damaged();
    ab_Seen[(n_Offset - sn_FirstPage) / sn_PageSize] = true;
    m_an_Pages[n] = n_Offset;
  }
  if (so.n_FreeHead != 0 &&
      (so.n_FreeHead < sn_FirstPage || so.n_FreeHead >= so.n_End || (so.n_FreeHead - sn_FirstPage) % sn_PageSize != 0))
    return b_Damaged();
  m_so_Header = so;
  return true;
}

// The free list of a file opened for writing: pages of the area, none in
// the table, no cycle. A page taken from it is then always a spare one.
bool CT_IndexFile::b_CheckFreeList()
{
  const unsigned n_Slots = (m_so_Header.n_End - sn_FirstPage) / sn_PageSize;
  std::vector<bool> ab_Seen(n_Slots);
  for (uint32_t n_Offset : m_an_Pages)
    ab_Seen[(n_Offset - sn_FirstPage) / sn_PageSize] = true;
  for (uint32_t n_Offset = m_so_Header.n_FreeHead; n_Offset != 0; n_Offset = n_ReadU32(pb_Map() + n_Offset))
  {
    if (n_Offset < sn_FirstPage || n_Offset >= m_so_Header.n_End || (n_Offset - sn_FirstPage) % sn_PageSize != 0 ||
        ab_Seen[(n_Offset - sn_FirstPage) / sn_PageSize])
      return b_Damaged();
    ab_Seen[(n_Offset - sn_FirstPage) / sn_PageSize] = true;
  }
  return true;
}

bool CT_IndexFile::sb_IsMarked(const CT_WinFile* pcco_Name)
{
  const int h = ::open(CT_WinFile::so_GetSystemPath(pcco_Name->o_GetPath()).c_str(), O_RDONLY | O_CLOEXEC);
  if (h < 0)
    return false;
  unsigned char ab[4] = {};
  const bool b_Read = ::pread(h, ab, sizeof ab, sn_AtMark) == static_cast<ssize_t>(sizeof ab);
  ::close(h);
  return b_Read && n_ReadU32(ab) != 0;
}

void CT_IndexFile::v_Close(int)
{
  if (!b_IsOpen())
    return;
  if (m_n_GroupDepth != 0)
  {
    m_n_GroupDepth = 1;
    v_EndGroup();
    if (!b_IsOpen())
      return;
  }
  v_DropJournal();
  if (m_b_Writable)
    m_o_File.v_CloseMap(m_so_Header.n_End);
  m_o_File.vv_Close();
  m_an_Pages.clear();
  m_so_Header = {};
  m_so_Cursor = {};
}

void CT_IndexFile::v_Flush()
{
  if (b_IsOpen())
    m_o_File.v_FlushMap();
}

namespace
{
// The journal's stamp: each key operation begins with an emptied journal
// and empties it at its end, so a journal is never older than the mark.
constexpr uint64_t sn_JournalStamp = 0;
}  // namespace

void CT_IndexFile::v_BeginGroup()
{
  ++m_n_GroupDepth;
}

void CT_IndexFile::v_EndGroup()
{
  if (m_n_GroupDepth == 0 || --m_n_GroupDepth != 0 || !m_b_GroupChanged)
    return;
  m_b_GroupChanged = false;
  const bool b_Broken = m_b_GroupBroken;
  m_b_GroupBroken = false;
  if (b_Broken || o_Errors.b_IsPending())
    return v_TakeBackGroup();
  v_WriteCommit();
}

void CT_IndexFile::v_TakeBackGroup()
{
  // The error that stopped the group stays the one pending.
  std::unique_ptr<st_Error> po_Saved = o_Errors.po_TakeError();
  const auto v_Restore = [&] {
    o_Errors.v_ClearError();
    if (po_Saved)
      o_Errors.v_PutError(std::move(po_Saved));
  };
  std::vector<CT_UndoJournal::st_Entry> aso_Entries;
  if (m_po_Journal && b_ReadJournal(&aso_Entries))
  {
    v_PutBack(aso_Entries);
    m_po_Journal->v_Remove();
    m_po_Journal.reset();
    if (b_LoadHeader())
    {
      m_n_TableFrom = static_cast<unsigned>(m_an_Pages.size());
      m_so_Cursor = {};
      return v_Restore();
    }
  }
  // Nothing to take it back with: the mark stays, and so does the journal
  // there may be, for the next open.
  if (m_po_Journal)
    m_po_Journal.reset();
  m_o_File.vv_Close();
  m_an_Pages.clear();
  m_so_Header = {};
  m_so_Cursor = {};
  v_Restore();
}

void CT_IndexFile::v_BeginChange()
{
  // Inside a group the first operation begins the group's one change.
  if (m_b_GroupChanged)
    return;
  m_b_GroupChanged = m_n_GroupDepth != 0;
  // The journal stands, holding the header as it was, before the mark does.
  // It stays open between operations (emptied, it takes nothing back) and
  // is removed when the file closes.
  m_aso_Kept.clear();
  if (m_b_Journaled && !CT_UndoJournal::so_BootId().empty())
  {
    if (!m_po_Journal)
      m_po_Journal = std::make_unique<CT_UndoJournal>(std::u16string(m_o_File.o_GetPath().o_GetText()));
    try
    {
      m_po_Journal->v_Begin(sn_JournalStamp);
    }
    catch (const CT_ExcBase&)
    {
      // Whatever the file holds must not be taken for this operation's.
      m_po_Journal->v_Remove();
      m_po_Journal.reset();
    }
    v_Keep(0, sn_HeaderSize);
  }
  v_WriteU32(pb_Map() + sn_AtMark, 1);
  sv_Fence();
}

void CT_IndexFile::v_Keep(uint32_t n_Offset, uint32_t n_Length)
{
  if (!m_po_Journal || n_Length == 0)
    return;
  // A group saves a page whole the first time it touches it: the next
  // changes of the page are then saved already (one write per page, not
  // one per key).
  if (m_n_GroupDepth != 0 && n_Offset >= sn_FirstPage)
  {
    const uint32_t n_Page = n_Offset - (n_Offset - sn_FirstPage) % sn_PageSize;
    if (n_Offset + n_Length <= n_Page + sn_PageSize)
    {
      n_Offset = n_Page;
      n_Length = sn_PageSize;
    }
  }
  // Bytes inside a range saved earlier in the operation are saved already;
  // a wider range is saved again (put back first, the earlier one last).
  for (const st_Range& so : m_aso_Kept)
    if (so.n_Offset <= n_Offset && n_Offset + n_Length <= so.n_Offset + so.n_Length)
      return;
  try
  {
    m_po_Journal->v_Save(CT_UndoJournal::et_Data, n_Offset, pb_Map() + n_Offset, n_Length);
    m_aso_Kept.push_back({n_Offset, n_Length});
  }
  catch (const CT_ExcBase&)
  {
    // Without its journal the operation goes on; a kill leaves the mark.
    m_po_Journal->v_Remove();
    m_po_Journal.reset();
  }
}

void CT_IndexFile::v_DropJournal() noexcept
{
  if (!m_po_Journal)
    return;
  // An operation an error left unfinished keeps its journal for the next
  // writer, as a killed one does.
  if (n_ReadU32(pb_Map() + sn_AtMark) == 0)
    m_po_Journal->v_Remove();
  m_po_Journal.reset();
}

bool CT_IndexFile::b_ReadJournal(std::vector<CT_UndoJournal::st_Entry>* paso_Entries)
{
  const uint64_t n_Size = m_o_File.n_GetMapSize();
  if (n_Size < sn_FirstPage || n_ReadU32(pb_Map() + sn_AtMark) == 0)
    return false;
  CT_UndoJournal o_Journal(std::u16string(m_o_File.o_GetPath().o_GetText()));
  if (!o_Journal.b_Read(sn_JournalStamp, paso_Entries) || paso_Entries->empty())
    return false;
  for (const CT_UndoJournal::st_Entry& so : *paso_Entries)
    if (so.n_File != CT_UndoJournal::et_Data || so.n_Offset + so.ab_Bytes.size() > n_Size)
      return false;
  return true;
}

void CT_IndexFile::v_PutBack(const std::vector<CT_UndoJournal::st_Entry>& aso_Entries)
{
  unsigned char* pb = pb_Map();
  for (auto it = aso_Entries.rbegin(); it != aso_Entries.rend(); ++it)
    std::memcpy(pb + it->n_Offset, it->ab_Bytes.data(), it->ab_Bytes.size());
  sv_Fence();
}

void CT_IndexFile::v_RollBack()
{
  if (m_o_File.n_GetMapSize() < sn_FirstPage)
    return;
  CT_UndoJournal o_Journal(std::u16string(m_o_File.o_GetPath().o_GetText()));
  // Unmarked, the file is whole: a journal a writer killed between (or at
  // the end of) operations left takes nothing back.
  if (n_ReadU32(pb_Map() + sn_AtMark) == 0)
    return o_Journal.v_Remove();
  std::vector<CT_UndoJournal::st_Entry> aso_Entries;
  if (!b_ReadJournal(&aso_Entries))
    return;
  v_PutBack(aso_Entries);
  o_Journal.v_Remove();
}

void CT_IndexFile::v_ReadBack()
{
  // A reader may not change the file: it takes the journal back in a
  // private copy of the view and reads the file as it was before the
  // operation the writer did not finish. The next writer mends the file.
  std::vector<CT_UndoJournal::st_Entry> aso_Entries;
  if (!b_ReadJournal(&aso_Entries))
    return;
  m_o_File.v_MakeMapPrivate();
  QLX_RETURN_IF_ERROR();
  v_PutBack(aso_Entries);
}

void CT_IndexFile::v_Commit()
{
  // A group commits once, at its end.
  if (!m_b_GroupChanged)
    v_WriteCommit();
}

void CT_IndexFile::v_WriteCommit()
{
  unsigned char* pb = pb_Map();
  // The table entries this commit rewrites, as far as the file used them.
  const unsigned n_TableTo = std::max<unsigned>(static_cast<unsigned>(m_an_Pages.size()), n_ReadU32(pb + sn_AtPages));
  if (m_n_TableFrom < n_TableTo)
    v_Keep(sn_HeaderSize + 4 * m_n_TableFrom, 4 * (std::min<unsigned>(n_TableTo, sn_TableCapacity) - m_n_TableFrom));
  for (unsigned n = m_n_TableFrom; n < m_an_Pages.size(); ++n)
    v_WriteU32(pb + sn_HeaderSize + 4 * n, m_an_Pages[n]);
  m_n_TableFrom = static_cast<unsigned>(m_an_Pages.size());
  m_so_Header.n_Pages = static_cast<uint32_t>(m_an_Pages.size());
  v_WriteU32(pb + sn_AtPages, m_so_Header.n_Pages);
  v_WriteU32(pb + sn_AtChanges, m_so_Header.n_Changes);
  v_WriteU32(pb + sn_AtKeys, m_so_Header.n_Keys);
  v_WriteU32(pb + sn_AtFreeHead, m_so_Header.n_FreeHead);
  v_WriteU32(pb + sn_AtEnd, m_so_Header.n_End);
  sv_Fence();
  v_WriteU32(pb + sn_AtMark, 0);
  if (!m_po_Journal)
    return;
  try
  {
    m_po_Journal->v_Clear();
  }
  catch (const CT_ExcBase&)
  {
    m_po_Journal->v_Remove();
    m_po_Journal.reset();
  }
}
