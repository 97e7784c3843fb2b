// The stored image of a CT_CompList: writer and checking reader.
// The layout is documented in docs/formats/complist.md; keep the two in step.
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/Assert.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned char sab_Magic[4] = {'Q', 'X', 'C', 'L'};
constexpr unsigned sn_Version = 1;
constexpr size_t sn_HeaderSize = 28;
constexpr unsigned sn_FlagKeepNumbers = 1;
constexpr unsigned sn_FlagListFlag = 2;

// Unsigned LEB128: seven bits a byte, low bits first, high bit = more follows.
void sv_PutVarint(std::vector<unsigned char>& ab_Out, uint32_t n)
{
  while (n >= 0x80)
  {
    ab_Out.push_back(static_cast<unsigned char>(n | 0x80));
    n >>= 7;
  }
  ab_Out.push_back(static_cast<unsigned char>(n));
}

// Reads the image's data part; every failure names what was wrong.
class CT_ImageReader
{
public:
  CT_ImageReader(const unsigned char* pb_Data, size_t n_Size) : m_pb(pb_Data), m_pb_End(pb_Data + n_Size) {}

  bool b_AtEnd() const { return m_pb == m_pb_End; }
  size_t n_Left() const { return static_cast<size_t>(m_pb_End - m_pb); }

  // Only the shortest form of a number up to 0xFFFFFFFF is accepted, so an
  // accepted image is written back byte for byte.
  bool b_Varint(uint32_t* pn_Value, const char16_t** pqcuz_Fault)
  {
    uint64_t n_Value = 0;
    for (int n_Shift = 0;; n_Shift += 7)
    {
      if (m_pb == m_pb_End)
        return b_Fault(pqcuz_Fault, u"an entry runs past the end");
      const unsigned char b = *m_pb++;
      if (n_Shift == 28 && b > 0x0F)
        return b_Fault(pqcuz_Fault, u"a number is too large");
      n_Value |= static_cast<uint64_t>(b & 0x7F) << n_Shift;
      if ((b & 0x80) == 0)
      {
        if (b == 0 && n_Shift > 0)
          return b_Fault(pqcuz_Fault, u"a number is not in its shortest form");
        *pn_Value = static_cast<uint32_t>(n_Value);
        return true;
      }
    }
  }

  const unsigned char* pb_Take(size_t n_Bytes)
  {
    const unsigned char* pb = m_pb;
    m_pb += n_Bytes;
    return pb;
  }

  static bool b_Fault(const char16_t** pqcuz_Fault, const char16_t* qcuz_Text)
  {
    *pqcuz_Fault = qcuz_Text;
    return false;
  }

private:
  const unsigned char* m_pb;
  const unsigned char* m_pb_End;
};

// The elements the image's entries spell out (the nodes reading them adds),
// counted up to the first fault: the reading pass reports it.
size_t sn_CountElements(const unsigned char* pb_Data, size_t n_Size, uint32_t n_Count, unsigned n_ElementSize,
                        bool b_KeepNumbers)
{
  CT_ImageReader o_Reader(pb_Data, n_Size);
  const char16_t* qcuz_Fault = nullptr;
  size_t n_Elements = 0;
  for (uint32_t n_Entry = 0; n_Entry < n_Count; ++n_Entry)
  {
    uint32_t n_Shared = 0;
    uint32_t n_Rest = 0;
    if (!o_Reader.b_Varint(&n_Shared, &qcuz_Fault) || !o_Reader.b_Varint(&n_Rest, &qcuz_Fault) ||
        n_Rest > o_Reader.n_Left() / n_ElementSize)
      break;
    o_Reader.pb_Take(static_cast<size_t>(n_Rest) * n_ElementSize);
    n_Elements += n_Rest;
    uint32_t n_Number = 0;
    if (b_KeepNumbers && !o_Reader.b_Varint(&n_Number, &qcuz_Fault))
      break;
  }
  return n_Elements;
}
}  // namespace

struct st_CompListImage
{
  static void sv_Write(const CT_CompList& o_List, std::vector<unsigned char>& ab_Out);
  static bool sb_Read(const unsigned char* pb_Image, size_t n_Size, CT_CompList* pco_Out, const char16_t** pqcuz_Fault);
  static bool sb_ReadWords(const unsigned char* pb_Image, size_t n_Size, uint32_t n_Count, unsigned n_ElementSize,
                           CT_CompList* pco_Out, std::vector<uint32_t>* pan_Parent, std::vector<char16_t>* pau_Label,
                           const char16_t** pqcuz_Fault);
};

void st_CompListImage::sv_Write(const CT_CompList& o_List, std::vector<unsigned char>& ab_Out)
{
  ab_Out.assign(sn_HeaderSize, 0);
  std::copy(std::begin(sab_Magic), std::end(sab_Magic), ab_Out.begin());
  ab_Out[4] = static_cast<unsigned char>(sn_Version);
  ab_Out[6] = static_cast<unsigned char>(o_List.m_n_ElementSize);
  ab_Out[7] = static_cast<unsigned char>((o_List.m_b_KeepNumbers ? sn_FlagKeepNumbers : 0) |
                                         (o_List.m_b_Flag ? sn_FlagListFlag : 0));
  v_WriteU32(&ab_Out[8], o_List.m_n_Parameter);
  v_WriteU32(&ab_Out[12], o_List.m_n_BlockSize);
  v_WriteU32(&ab_Out[16], o_List.m_n_CodePage);
  v_WriteU32(&ab_Out[20], o_List.m_n_Count);

  // Front coding: each word says how many elements it shares with the word
  // before it and spells out the rest.
  std::u16string o_Previous;
  CT_CompList::CT_Iterator o_It(&o_List);
  while (o_It.b_Next())
  {
    const std::u16string_view au_Word(o_It.pcu_GetElements(), o_It.n_GetLength());
    size_t n_Shared = 0;
    while (n_Shared < o_Previous.size() && n_Shared < au_Word.size() && o_Previous[n_Shared] == au_Word[n_Shared])
      ++n_Shared;
    sv_PutVarint(ab_Out, static_cast<uint32_t>(n_Shared));
    sv_PutVarint(ab_Out, static_cast<uint32_t>(au_Word.size() - n_Shared));
    for (size_t n = n_Shared; n < au_Word.size(); ++n)
    {
      ab_Out.push_back(static_cast<unsigned char>(au_Word[n]));
      if (o_List.m_n_ElementSize == 2)
        ab_Out.push_back(static_cast<unsigned char>(au_Word[n] >> 8));
    }
    if (o_List.m_b_KeepNumbers)
      sv_PutVarint(ab_Out, o_It.n_GetNumber());
    o_Previous.assign(au_Word);
  }
  v_WriteU32(&ab_Out[24], static_cast<uint32_t>(ab_Out.size() - sn_HeaderSize));
}

bool st_CompListImage::sb_Read(const unsigned char* pb_Image, size_t n_Size, CT_CompList* pco_Out,
                               const char16_t** pqcuz_Fault)
{
  if (n_Size < sn_HeaderSize)
    return CT_ImageReader::b_Fault(pqcuz_Fault, u"the header is cut short");
  if (!std::equal(std::begin(sab_Magic), std::end(sab_Magic), pb_Image))
    return CT_ImageReader::b_Fault(pqcuz_Fault, u"it is not a word list image");
  if (n_ReadU16(pb_Image + 4) != sn_Version)
    return CT_ImageReader::b_Fault(pqcuz_Fault, u"its version is unknown");
  const unsigned n_ElementSize = pb_Image[6];
  if (n_ElementSize != 1 && n_ElementSize != 2)
    return CT_ImageReader::b_Fault(pqcuz_Fault, u"its element size is neither 1 nor 2");
  const unsigned n_Flags = pb_Image[7];
  if (n_Flags & ~(sn_FlagKeepNumbers | sn_FlagListFlag))
    return CT_ImageReader::b_Fault(pqcuz_Fault, u"it has unknown flags");
  const uint32_t n_Count = n_ReadU32(pb_Image + 20);
  if (n_ReadU32(pb_Image + 24) != n_Size - sn_HeaderSize)
    return CT_ImageReader::b_Fault(pqcuz_Fault, u"its data size does not match its length");

  CT_CompList& o_List = *pco_Out;
  o_List.v_Init(n_ElementSize, n_ReadU32(pb_Image + 8), (n_Flags & sn_FlagKeepNumbers) != 0,
                (n_Flags & sn_FlagListFlag) != 0, n_ReadU32(pb_Image + 12), n_ReadU32(pb_Image + 16));

  // Words come in strictly rising order with the longest shared start, so
  // each one only adds nodes below the path of the word before it, and a
  // node's children arrive in rising order. The nodes are numbered as
  // adding the words one by one would number them; their edges are laid
  // out once all are known, each node's run with just the room its
  // children take, so that no run is moved as it grows.
  std::vector<uint32_t> an_Parent;  // [node - 1]: its parent
  std::vector<char16_t> au_Label;   // [node - 1]: the element of the edge to it
  if (!sb_ReadWords(pb_Image, n_Size, n_Count, n_ElementSize, &o_List, &an_Parent, &au_Label, pqcuz_Fault))
    return false;
  std::vector<CT_CompList::st_Node>& ao_Nodes = o_List.m_ao_Nodes;
  uint32_t n_Next = 0;
  for (CT_CompList::st_Node& o_Node : ao_Nodes)
  {
    o_Node.n_FirstEdge = n_Next;
    n_Next += o_Node.n_EdgeCapacity;
  }
  o_List.m_au_Labels.resize(n_Next);
  o_List.m_an_Children.resize(n_Next);
  for (uint32_t n = 1; n < ao_Nodes.size(); ++n)
  {
    CT_CompList::st_Node& o_Parent = ao_Nodes[an_Parent[n - 1]];
    const uint32_t n_Edge = o_Parent.n_FirstEdge + o_Parent.n_EdgeCount++;
    o_List.m_au_Labels[n_Edge] = au_Label[n - 1];
    o_List.m_an_Children[n_Edge] = n;
  }
  return true;
}

// The entries of an image into nodes of the list (their edges not yet laid
// out: a node's n_EdgeCapacity counts its children).
bool st_CompListImage::sb_ReadWords(const unsigned char* pb_Image, size_t n_Size, uint32_t n_Count,
                                    unsigned n_ElementSize, CT_CompList* pco_Out, std::vector<uint32_t>* pan_Parent,
                                    std::vector<char16_t>* pau_Label, const char16_t** pqcuz_Fault)
{
  CT_CompList& o_List = *pco_Out;
  // Every element an entry spells out adds one node: the lists are sized
  // once, as growing them node by node moves a large list many times.
  const size_t n_Nodes =
    sn_CountElements(pb_Image + sn_HeaderSize, n_Size - sn_HeaderSize, n_Count, n_ElementSize, o_List.m_b_KeepNumbers);
  o_List.m_ao_Nodes.reserve(o_List.m_ao_Nodes.size() + n_Nodes);
  pan_Parent->reserve(n_Nodes);
  pau_Label->reserve(n_Nodes);
  CT_ImageReader o_Reader(pb_Image + sn_HeaderSize, n_Size - sn_HeaderSize);
  std::u16string o_Word;
  std::vector<uint32_t> an_Path(1, 0);  // node at each depth of o_Word
  for (uint32_t n_Entry = 0; n_Entry < n_Count; ++n_Entry)
  {
    uint32_t n_Shared = 0;
    uint32_t n_Rest = 0;
    if (!o_Reader.b_Varint(&n_Shared, pqcuz_Fault) || !o_Reader.b_Varint(&n_Rest, pqcuz_Fault))
      return false;
    if (n_Shared > o_Word.size())
      return CT_ImageReader::b_Fault(pqcuz_Fault, u"an entry shares more than the word before it");
    if (n_Rest > o_Reader.n_Left() / n_ElementSize)
      return CT_ImageReader::b_Fault(pqcuz_Fault, u"an entry runs past the end");
    const unsigned char* pb_Rest = o_Reader.pb_Take(static_cast<size_t>(n_Rest) * n_ElementSize);
    const auto su_Element = [&](uint32_t n) -> char16_t {
      return n_ElementSize == 1 ? pb_Rest[n] : u_ReadU16(pb_Rest + 2 * n);
    };
    if (n_Entry > 0)
    {
      // After the shared start the new word must go on, and go on with a
      // greater element than the word before it did.
      if (n_Rest == 0 || (n_Shared < o_Word.size() && su_Element(0) <= o_Word[n_Shared]))
        return CT_ImageReader::b_Fault(pqcuz_Fault, u"its words are out of order");
    }
    o_Word.resize(n_Shared);
    an_Path.resize(n_Shared + 1);
    for (uint32_t n = 0; n < n_Rest; ++n)
    {
      const char16_t u_Label = su_Element(n);
      o_Word.push_back(u_Label);
      const uint32_t n_Node = static_cast<uint32_t>(o_List.m_ao_Nodes.size());
      o_List.m_ao_Nodes.emplace_back();
      ++o_List.m_ao_Nodes[an_Path.back()].n_EdgeCapacity;
      pan_Parent->push_back(an_Path.back());
      pau_Label->push_back(u_Label);
      an_Path.push_back(n_Node);
    }
    uint32_t n_Number = 0;
    if (o_List.m_b_KeepNumbers && !o_Reader.b_Varint(&n_Number, pqcuz_Fault))
      return false;
    CT_CompList::st_Node& o_Node = o_List.m_ao_Nodes[an_Path.back()];
    o_Node.b_Terminal = true;
    o_Node.n_Number = n_Number;
    ++o_List.m_n_Count;
  }
  if (!o_Reader.b_AtEnd())
    return CT_ImageReader::b_Fault(pqcuz_Fault, u"there are bytes after the last entry");
  return true;
}

void CT_CompList::v_GetImage(CT_Buffer* pco_Image) const
{
  pco_Image->v_Clear();
  n_AppendImage(pco_Image);
}

unsigned CT_CompList::n_AppendImage(CT_Buffer* pco_Image) const
{
  std::vector<unsigned char> ab_Image;
  st_CompListImage::sv_Write(*this, ab_Image);
  return pco_Image->n_Append(ab_Image.data(), static_cast<unsigned>(ab_Image.size()));
}

void CT_CompList::v_Set(const CT_Buffer* pco_Image)
{
  if (!pco_Image || pco_Image->b_IsEmpty())
  {
    v_RemoveAll();
    return;
  }
  CT_CompList o_Read;
  const char16_t* qcuz_Fault = nullptr;
  if (!st_CompListImage::sb_Read(static_cast<const unsigned char*>(pco_Image->pcv_GetData()), pco_Image->n_GetSize(),
                                 &o_Read, &qcuz_Fault))
  {
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(
      13, std::u16string(u"The data is invalid: the word list image is damaged (") + qcuz_Fault + u").");
    return;
  }
  QLX_ASSERT_EXPENSIVE(o_Read.b_IsValid());
  *this = std::move(o_Read);
}
