// CT_TURecord: construction, the record bytes, system fields, users and
// segments (TURecord.h).
#include "TranslationMemory/TURecord.h"

#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/Assert.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr unsigned sn_MatrixRowOffset = 20;
constexpr uint8_t san_EmptyRecord[CT_TURecord::sn_EmptySize] = {};

// Offset of a system field in the header and its width (0: no such field).
unsigned sn_FieldOffset(unsigned n_Code, unsigned* pn_Width)
{
  *pn_Width = 4;
  // The offsets are the layout of stored records, so moving one would misread existing ones. The
  // users take 2 bytes each at 16 and 18; the 4 bytes at 20 have no code here because they hold
  // the matrix row. Codes are compared whole, so two of them combined end in the default.
  switch (n_Code)
  {
  case CT_TURecord::es_CreationDate:
    return 0;
  case CT_TURecord::es_ChangeDate:
    return 4;
  case CT_TURecord::es_UsageDate:
    return 8;
  case CT_TURecord::es_UsageCount:
    return 12;
  case CT_TURecord::es_CreationUser:
    *pn_Width = 2;
    return 16;
  case CT_TURecord::es_ChangeUser:
    *pn_Width = 2;
    return 18;
  case CT_TURecord::es_Field1024:
    return 24;
  case CT_TURecord::es_Field2048:
    return 28;
  default:
    *pn_Width = 0;
    return 0;
  }
}

uint8_t sn_SubByte(unsigned n_Sub)
{
  // A 0 byte ends an item, so sub-language 0 is stored as sn_AnySub.
  return n_Sub == 0 ? CT_TURecord::sn_AnySub : static_cast<uint8_t>(n_Sub);
}
}  // namespace

CT_TURecord::CT_TURecord() : CT_TURecord(nullptr, nullptr, nullptr) {}

CT_TURecord::CT_TURecord(CT_DatabaseDataFile* pco_Input, CT_DatabaseDataFile* pco_Output, CT_TranslationMemory* pco_TM)
  : CT_MatrixRecord(pco_Input, pco_Output), m_pco_TM(pco_TM)
{
  v_Clear();
}

CT_TURecord::CT_TURecord(CT_TranslationMemory* pco_TM)
  : CT_TURecord(pco_TM ? pco_TM->pco_GetDataFile() : nullptr, pco_TM ? pco_TM->pco_GetDataFile() : nullptr, pco_TM)
{
}

// The new TU works on the same files and TM but starts with the empty record: bytes, attributes
// and headers are not taken over. The formattings are copied because each TU deletes its own.
CT_TURecord::CT_TURecord(const CT_TURecord* pcco_Other)
  : CT_TURecord(pcco_Other->pco_GetInputDataFile(), pcco_Other->pco_GetOutputDataFile(), pcco_Other->m_pco_TM)
{
  if (pcco_Other->m_pco_SourceFormatting)
    m_pco_SourceFormatting = new CT_RTF_Formatting(*pcco_Other->m_pco_SourceFormatting);
  if (pcco_Other->m_pco_TargetFormatting)
    m_pco_TargetFormatting = new CT_RTF_Formatting(*pcco_Other->m_pco_TargetFormatting);
}

CT_TURecord::~CT_TURecord()
{
  v_FreeOwned();
}

void CT_TURecord::v_FreeOwned()
{
  delete m_pco_FontHeader;
  delete m_pco_StyleHeader;
  delete m_pco_SourceFormatting;
  delete m_pco_TargetFormatting;
  m_pco_FontHeader = m_pco_StyleHeader = nullptr;
  m_pco_SourceFormatting = m_pco_TargetFormatting = nullptr;
}

void CT_TURecord::v_Clear()
{
  v_FreeOwned();
  v_DropViews();
  m_o_Attributes.v_RemoveAll();
  pco_GetRecordBytes()->v_Set(san_EmptyRecord, sn_EmptySize, 32);
}

void CT_TURecord::v_DropSource()
{
  m_o_SourceText.v_Set();
  m_o_SourceTokens.v_Set(u' ');
  m_o_IdentityKey.vv_Clear();
  m_b_SourceParsed = m_b_SourceTokenized = m_b_KeyBuilt = false;
}

void CT_TURecord::v_DropTarget()
{
  m_o_TargetText.v_Set();
  m_o_TargetTokens.v_Set(u' ');
  m_b_TargetParsed = m_b_TargetTokenized = false;
}

void CT_TURecord::v_DropViews()
{
  v_DropSource();
  v_DropTarget();
}

// ---- the bytes

bool CT_TURecord::b_IsValid(const CT_Buffer* pcco_Bytes) const
{
  const unsigned n_Size = pcco_Bytes ? pcco_Bytes->n_GetSize() : 0;
  // Null, no bytes and a bare header are accepted; other sizes below the header fail. Beyond the
  // header the last byte alone is tested, which is enough to end a string read inside the record;
  // b_HasValidItems checks the items themselves.
  if (n_Size == 0 || n_Size == sn_HeaderSize)
    return true;
  return n_Size > sn_HeaderSize && static_cast<const uint8_t*>(pcco_Bytes->pcv_GetData())[n_Size - 1] == 0;
}

// An item is a 0, a tag and a payload, and the 0 that closes one item opens the next. The walk
// therefore moves from 0 to 0 and stops at the last, which has no tag after it. Attribute and
// field tags must rise strictly, with the segments behind them: once a segment has set n_LastTag,
// a smaller tag fails.
bool CT_TURecord::b_HasValidItems() const
{
  const unsigned n_Size = n_GetLength();
  if (n_Size == 0 || n_Size == sn_HeaderSize)
    return true;
  if (n_Size < sn_HeaderSize || pcb_Bytes()[n_Size - 1] != 0 || pcb_Bytes()[sn_HeaderSize] != 0)
    return false;
  uint8_t n_LastTag = 0;
  std::vector<uint16_t> an_Languages;
  for (unsigned n_Item = sn_HeaderSize; n_Item + 1 < n_Size;)
  {
    const uint8_t n_Tag = pcb_Bytes()[n_Item + 1];
    const unsigned n_Payload = n_Item + 2;
    const unsigned n_End = n_NextZero(n_Payload);
    if (n_Tag == 0 || n_Tag > sn_SegmentTag || n_End >= n_Size)
      return false;
    if (n_Tag < sn_FirstFieldTag)
    {
      // Attribute values: at least one, ascending.
      if (n_Tag <= n_LastTag || n_End == n_Payload)
        return false;
      // Strictly ascending also rules out duplicates: 3, 5, 9 passes and 3, 5, 5 does not.
      for (unsigned n = n_Payload + 1; n < n_End; ++n)
        if (pcb_Bytes()[n] <= pcb_Bytes()[n - 1])
          return false;
    }
    else if (n_Tag < sn_SegmentTag)
    {
      if (n_Tag <= n_LastTag)
        return false;
    }
    else
    {
      // Primary, sub-language, a text; one segment per language pair.
      if (n_End < n_Payload + 3)
        return false;
      const uint16_t n_Language = static_cast<uint16_t>(pcb_Bytes()[n_Payload] << 8 | pcb_Bytes()[n_Payload + 1]);
      if (std::find(an_Languages.begin(), an_Languages.end(), n_Language) != an_Languages.end())
        return false;
      an_Languages.push_back(n_Language);
    }
    n_LastTag = n_Tag;
    n_Item = n_End;
  }
  return true;
}

// Placed on the stack before a change, it has the items checked again on each way out of the
// scope. Items already invalid at the start are not held against the change, and with expensive
// asserts off m_b_Valid is simply false.
CT_TURecord::CT_ItemsKept::CT_ItemsKept(const CT_TURecord* pcco_Record)
  : m_pcco_Record(pcco_Record), m_b_Valid(QLX_EXPENSIVE_ASSERTS_ON && pcco_Record->b_HasValidItems())
{
}

CT_TURecord::CT_ItemsKept::~CT_ItemsKept()
{
  QLX_ASSERT_EXPENSIVE(!m_b_Valid || m_pcco_Record->b_HasValidItems());
}

void CT_TURecord::v_MakeWritable()
{
  CT_Buffer* pco = pco_GetRecordBytes();
  // A record shorter than the header is replaced by the empty one and loses its bytes; a bare
  // header gets the 0 that must stand in front of the first item. After this, header fields can be
  // written at their offsets and an item can be appended.
  if (pco->n_GetSize() < sn_HeaderSize)
    pco->v_Set(san_EmptyRecord, sn_EmptySize, 32);
  else if (pco->n_GetSize() == sn_HeaderSize)
    pco->v_Append(san_EmptyRecord, 1);
}

unsigned CT_TURecord::n_NextZero(unsigned n_From) const
{
  const unsigned n_Size = n_GetLength();
  if (n_From >= n_Size)
    return n_Size;
  const void* pv = std::memchr(pcb_Bytes() + n_From, 0, n_Size - n_From);
  return pv ? static_cast<unsigned>(static_cast<const uint8_t*>(pv) - pcb_Bytes()) : n_Size;
}

unsigned CT_TURecord::n_FirstItemFrom(uint8_t n_Tag) const
{
  const unsigned n_Size = n_GetLength();
  // Tags rise from item to item, so the first tag not below n_Tag marks where such an item is or
  // belongs. With tags 2 and 5 stored, asking for 4 gives the 0 in front of 5; asking for a tag
  // above the last one gives the closing 0.
  for (unsigned n_Zero = n_NextZero(sn_HeaderSize); n_Zero + 1 < n_Size; n_Zero = n_NextZero(n_Zero + 1))
    if (pcb_Bytes()[n_Zero + 1] >= n_Tag)
      return n_Zero;
  return n_Size == 0 ? 0 : n_Size - 1;
}

void CT_TURecord::vv_Get(unsigned n_Record)
{
  v_DropViews();
  if (m_pco_TM)
    m_pco_TM->vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  // The old bytes and reference are kept so that they can be put back if the record read turns out
  // to be unusable.
  const CT_Buffer o_Old(*pcco_GetRecord());
  const unsigned n_OldReference = n_GetReference();
  CT_MatrixRecord::vv_Get(n_Record);
  // The unlock comes before the error check, so a failed read does not leave the TM locked.
  if (m_pco_TM)
    m_pco_TM->vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
  // Emptiness needs its own test because b_IsValid accepts an empty record.
  if (pcco_GetRecord()->b_IsEmpty() || !b_IsValid(pcco_GetRecord()))
  {
    sv_RaiseAppError(pcco_GetRecord()->b_IsEmpty() ? es_AppEmptySegment : es_AppInconsistentData);
    QLX_ADD_LOCATION();
    pco_GetRecordBytes()->v_Set(&o_Old);
    v_SetReference(n_OldReference);
    v_ReadAttributes();
    return;
  }
  v_ReadAttributes();
}

void CT_TURecord::vv_Update()
{
  if (m_pco_TM)
    m_pco_TM->vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
  QLX_RETURN_IF_ERROR();
  CT_MatrixRecord::vv_Update();
  // The lock is given back before the error check, so a failed write does not hold it;
  // vv_UpdateHeader keeps the same order.
  if (m_pco_TM)
    m_pco_TM->vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}

void CT_TURecord::vv_UpdateHeader()
{
  if (m_pco_TM)
    m_pco_TM->vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
  QLX_RETURN_IF_ERROR();
  CT_MatrixRecord::vv_UpdateHeader();
  if (m_pco_TM)
    m_pco_TM->vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}

void CT_TURecord::vv_SetRecord(const CT_Buffer* pcco_Record)
{
  // Tested before anything changes, so bad bytes leave the TU, its views and its attributes as
  // they were.
  if (!b_IsValid(pcco_Record))
  {
    sv_RaiseAppError(es_AppInconsistentData);
    QLX_ADD_LOCATION();
    return;
  }
  v_DropViews();
  // Null passes the test above and leaves no bytes at all, unlike v_Clear; v_MakeWritable puts the
  // empty record in at the next write.
  if (pcco_Record == nullptr)
    pco_GetRecordBytes()->v_Clear();
  else
    CT_MatrixRecord::vv_SetRecord(pcco_Record);
  v_ReadAttributes();
}

unsigned CT_TURecord::vn_GetMatrixRow() const
{
  return n_GetLength() >= sn_HeaderSize ? n_ReadU32(pcb_Bytes() + sn_MatrixRowOffset) : 0;
}

void CT_TURecord::vv_SetMatrixRow(unsigned n_Row)
{
  v_MakeWritable();
  v_WriteU32(static_cast<unsigned char*>(pco_GetRecordBytes()->pv_GetData()) + sn_MatrixRowOffset, n_Row);
}

// ---- system fields and users

unsigned CT_TURecord::n_SetSystemField(unsigned n_Code, unsigned n_Value)
{
  unsigned n_Width = 0;
  const unsigned n_Offset = sn_FieldOffset(n_Code, &n_Width);
  if (n_Width == 0)
    return 0;
  v_MakeWritable();
  // The pointer is taken after v_MakeWritable, which may replace or extend the buffer.
  auto* pb = static_cast<unsigned char*>(pco_GetRecordBytes()->pv_GetData()) + n_Offset;
  if (n_Width == 2)
  {
    v_WriteU16(pb, static_cast<uint16_t>(n_Value));
    // The result is what was stored, so 65537 in a 2-byte field comes back as 1.
    return n_Value & 0xFFFF;
  }
  v_WriteU32(pb, n_Value);
  return n_Value;
}

unsigned CT_TURecord::n_GetSystemField(unsigned n_Code) const
{
  unsigned n_Width = 0;
  const unsigned n_Offset = sn_FieldOffset(n_Code, &n_Width);
  if (n_Width == 0 || n_GetLength() < sn_HeaderSize)
    return 0;
  return n_Width == 2 ? n_ReadU16(pcb_Bytes() + n_Offset) : n_ReadU32(pcb_Bytes() + n_Offset);
}

unsigned CT_TURecord::n_SetSystemField(unsigned n_Code, const CT_String* pcco_User)
{
  if (n_Code != es_CreationUser && n_Code != es_ChangeUser)
    return 0;
  // Without a name or a TM the field is set to 0, which b_GetUserName can answer with true and an
  // empty name.
  unsigned n_User = 0;
  if (pcco_User != nullptr && !pcco_User->vb_IsEmpty() && m_pco_TM != nullptr)
  {
    n_User = m_pco_TM->n_AddUser(pcco_User);
    QLX_RETURN_IF_ERROR(0);
  }
  return n_SetSystemField(n_Code, n_User);
}

bool CT_TURecord::b_GetUserName(unsigned n_Code, CT_String* pco_Out) const
{
  if (pco_Out)
    pco_Out->vv_Clear();
  if ((n_Code != es_CreationUser && n_Code != es_ChangeUser) || m_pco_TM == nullptr ||
      (m_pco_TM->pcso_GetSetup()->n_SystemFields & n_Code) == 0)
    return false;
  const unsigned n_User = n_GetSystemField(n_Code);
  if (n_User == 0)
    return true;
  // User numbers count from 1 in the TM's list, which may be older in memory than the record.
  // Number 5 with 4 names loaded reads the list once more; if there are still 4, the record is
  // inconsistent.
  if (n_User > m_pco_TM->pco_GetUsers()->n_GetCount())
  {
    m_pco_TM->v_ReadUserList();
    QLX_RETURN_IF_ERROR(false);
    if (n_User > m_pco_TM->pco_GetUsers()->n_GetCount())
    {
      sv_RaiseAppError(es_AppInconsistentData);
      QLX_ADD_LOCATION();
      return false;
    }
  }
  if (pco_Out)
    pco_Out->v_Set(m_pco_TM->pco_GetUsers()->pcco_Get(n_User));
  return true;
}

bool CT_TURecord::b_GetUser(CT_String* pco_Out) const
{
  if (pco_Out)
    pco_Out->vv_Clear();
  // The changing user goes before the creating one: with 3 and 1 stored, 3 is named; with 0 and 1,
  // it is 1.
  const unsigned n_Code = n_GetSystemField(es_ChangeUser) != 0 ? es_ChangeUser : es_CreationUser;
  if (n_GetSystemField(n_Code) == 0)
    return false;
  return b_GetUserName(n_Code, pco_Out);
}

void CT_TURecord::v_SetUser(const CT_String* pcco_Name)
{
  if (m_pco_TM == nullptr || pcco_Name == nullptr)
    return;
  // The name is looked up and not added: one that the TM's list lacks leaves the record as it is,
  // unlike n_SetSystemField with a name.
  const unsigned n_User = m_pco_TM->pco_GetUsers()->n_Get(pcco_Name);
  if (n_User == 0)
    return;
  const uint32_t n_Keeps = m_pco_TM->pcso_GetSetup()->n_SystemFields;
  if (n_Keeps & es_ChangeUser)
    n_SetSystemField(es_ChangeUser, n_User);
  else if (n_Keeps & es_CreationUser)
    n_SetSystemField(es_CreationUser, n_User);
}

// ---- segments

unsigned CT_TURecord::n_FindSegment(unsigned n_Primary, unsigned n_Sub) const
{
  return sn_FindSegment(pcco_GetRecord(), n_Primary, n_Sub);
}

unsigned CT_TURecord::sn_FindSegment(const CT_Buffer* pcco_Bytes, unsigned n_Primary, unsigned n_Sub)
{
  if (n_Primary == 0 || n_Primary > 255 || n_Sub > 255 || pcco_Bytes->n_GetSize() <= sn_HeaderSize)
    return 0;
  // In a valid record a 0 stands just at the bounds of items, so starting the key with it ties the
  // match to an item's head and not to text. Sub-language 0 finds the segment stored with
  // sn_AnySub, not one of a specific sub-language. A hit lies at or after the header's end, which
  // leaves 0 free for none found.
  const uint8_t an_Key[4] = {0, sn_SegmentTag, static_cast<uint8_t>(n_Primary), sn_SubByte(n_Sub)};
  const unsigned n_Hit = pcco_Bytes->n_Find(an_Key, 4, sn_HeaderSize);
  return n_Hit == CT_Buffer::sn_NotFound ? 0 : n_Hit;
}

const char* CT_TURecord::pc_GetSegment(unsigned n_Primary, unsigned n_Sub) const
{
  // The result points into the record's own bytes, so a later change to the record can make it
  // stale. The 4 bytes skipped are the 0, the tag and the two language bytes.
  const unsigned n_Item = n_FindSegment(n_Primary, n_Sub);
  // A valid record ends in 0, so the text found is terminated inside it.
  return n_Item ? reinterpret_cast<const char*>(pcb_Bytes() + n_Item + 4) : nullptr;
}

const char* CT_TURecord::pc_GetSourceSegment() const
{
  return m_pco_TM ? pc_GetSegment(m_pco_TM->n_GetSourcePrimary(), m_pco_TM->n_GetSourceSub()) : nullptr;
}

const char* CT_TURecord::pc_GetSourceSegmentOf(const CT_Buffer* pcco_Bytes) const
{
  if (m_pco_TM == nullptr || pcco_Bytes == nullptr || !b_IsValid(pcco_Bytes))
    return nullptr;
  const unsigned n_Item = sn_FindSegment(pcco_Bytes, m_pco_TM->n_GetSourcePrimary(), m_pco_TM->n_GetSourceSub());
  // Valid bytes end in 0, so the text found is terminated inside them.
  return n_Item ? static_cast<const char*>(pcco_Bytes->pcv_GetData()) + n_Item + 4 : nullptr;
}

const char* CT_TURecord::pc_GetTargetSegment() const
{
  if (m_pco_TM == nullptr)
    return nullptr;
  const st_TMLanguage* pcso = m_pco_TM->pcso_GetCurrentTarget();
  return pc_GetSegment(pcso->n_Primary, pcso->n_Sub);
}

void CT_TURecord::v_SetSegment(const char* qccz_Text, unsigned n_Primary, unsigned n_Sub, bool b_DropViews)
{
  if (qccz_Text == nullptr || *qccz_Text == 0)
  {
    sv_RaiseAppError(es_AppEmptyRecord);
    QLX_ADD_LOCATION();
    return;
  }
  // A primary language 0 would stand as a 0 inside the item.
  if (n_Primary == 0 || n_Primary > 255 || n_Sub > 255)
  {
    sv_RaiseAppError(es_AppInconsistentData);
    QLX_ADD_LOCATION();
    return;
  }
  // Counting stops one byte past the limit, which is enough to tell that a text is too long.
  const size_t n_Bytes = ::strnlen(qccz_Text, sn_MaxSegmentBytes + 1);
  if (n_Bytes > sn_MaxSegmentBytes)
  {
    sv_RaiseAppError(es_AppSegmentTooLong, static_cast<unsigned>(sn_MaxSegmentBytes));
    QLX_ADD_LOCATION();
    return;
  }
  const auto n_Length = static_cast<unsigned>(n_Bytes);
  const CT_ItemsKept o_Kept(this);
  v_MakeWritable();
  CT_Buffer* pco = pco_GetRecordBytes();
  if (const unsigned n_Item = n_FindSegment(n_Primary, n_Sub))
  {
    // The removal ends before the closing 0 and the insertion brings none, so the item keeps its
    // head and its end. The old text is gone before the new one is read, so qccz_Text must not
    // point into this TU's own bytes.
    const unsigned n_Text = n_Item + 4;
    pco->v_Remove(n_Text, n_NextZero(n_Text) - n_Text);
    pco->v_Insert(n_Text, qccz_Text, n_Length);
  }
  else
  {
    // The record's last 0 becomes the one that opens this item, so the head has 3 bytes, and the
    // text's own terminator, taken by n_Length + 1, becomes the new last 0. A text of 2 characters
    // adds 6 bytes. Appending keeps the segments behind the attributes and fields.
    const uint8_t an_Head[3] = {sn_SegmentTag, static_cast<uint8_t>(n_Primary), sn_SubByte(n_Sub)};
    pco->v_Append(an_Head, 3);
    pco->v_Append(qccz_Text, n_Length + 1);
  }
  if (!b_DropViews || m_pco_TM == nullptr)
    return;
  unsigned n_Probe = n_Sub;
  // n_Probe is handed over by address, so it is set to n_Sub again before the second test. A
  // language that is neither source nor target leaves the views alone.
  if (m_pco_TM->b_IsSourceLanguage(n_Primary, &n_Probe))
    v_DropSource();
  else if (n_Probe = n_Sub; m_pco_TM->b_IsTargetLanguage(n_Primary, &n_Probe))
    v_DropTarget();
}

void CT_TURecord::v_SetSegment(const CT_String* pcco_Text, unsigned n_Primary, unsigned n_Sub, bool b_DropViews)
{
  m_o_ScratchC.v_Set(pcco_Text);
  v_SetSegment(m_o_ScratchC.qccz_GetString(), n_Primary, n_Sub, b_DropViews);
}

void CT_TURecord::v_SetSourceSegment(const char* qccz_Text)
{
  if (m_pco_TM)
    v_SetSegment(qccz_Text, m_pco_TM->n_GetSourcePrimary(), m_pco_TM->n_GetSourceSub(), true);
}

void CT_TURecord::v_SetSourceSegment(const CT_String* pcco_Text)
{
  m_o_ScratchC.v_Set(pcco_Text);
  v_SetSourceSegment(m_o_ScratchC.qccz_GetString());
}

void CT_TURecord::v_SetTargetSegment(const char* qccz_Text)
{
  if (m_pco_TM)
    v_SetSegment(qccz_Text, m_pco_TM->pcso_GetCurrentTarget()->n_Primary, m_pco_TM->pcso_GetCurrentTarget()->n_Sub,
                 true);
}

void CT_TURecord::v_SetTargetSegment(const CT_String* pcco_Text)
{
  m_o_ScratchC.v_Set(pcco_Text);
  v_SetTargetSegment(m_o_ScratchC.qccz_GetString());
}

void CT_TURecord::v_GetSegmentText(CT_String* pco_Out, unsigned n_Primary, unsigned n_Sub, bool b_FromViews)
{
  pco_Out->vv_Clear();
  const char* pcc_Stored = pc_GetSegment(n_Primary, n_Sub);
  if (b_FromViews && m_pco_TM)
  {
    unsigned n_Probe = n_Sub;
    // With b_FromViews the target comes from its tokens even when a segment is stored, while the
    // source does so only when none is stored.
    if (m_pco_TM->b_IsTargetLanguage(n_Primary, &n_Probe))
    {
      pco_Out->v_Set(pcco_GetTargetTokens()->pcco_GetString());
      return;
    }
    n_Probe = n_Sub;
    if (pcc_Stored == nullptr && m_pco_TM->b_IsSourceLanguage(n_Primary, &n_Probe))
    {
      pco_Out->v_Set(pcco_GetSourceTokens()->pcco_GetString());
      return;
    }
  }
  if (pcc_Stored)
    pco_Out->v_Set(pcc_Stored, CT_String::sn_ToEnd, CT_String::si_OwnCodePage);
}

void CT_TURecord::v_SetHeaders(CT_RTF_Header* pco_FontTable, CT_RTF_Header* pco_StyleSheet)
{
  // The TU owns both headers from here on. Handing in the pointer it already holds keeps that
  // object, and null just deletes the old one.
  if (m_pco_FontHeader != pco_FontTable)
    delete m_pco_FontHeader;
  if (m_pco_StyleHeader != pco_StyleSheet)
    delete m_pco_StyleHeader;
  m_pco_FontHeader = pco_FontTable;
  m_pco_StyleHeader = pco_StyleSheet;
}
