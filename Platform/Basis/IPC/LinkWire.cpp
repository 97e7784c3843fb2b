/*
 * Turns messages into length-prefixed frames and back. Writing appends a frame to a string the
 * caller owns; reading takes two steps, first e_SplitFrame to learn whether a whole frame has
 * arrived, then b_DecodePayload on the bytes after its length. Both directions switch on the kind,
 * so the order of the fields in the two switches must stay the same. Decoding ends with
 * b_FitsLimits, the check a sender is to make before encoding. Nothing is kept between calls.
 */
#include "Platform/Basis/IPC/LinkWire.h"

#include "Platform/Basis/Core/LittleEndian.h"

#include <cstring>

namespace qlx_link
{
namespace
{
constexpr size_t sn_HeaderSize = 6;  // version, kind, sequence

// Tells the kinds whose o_Name goes on the wire. A new kind that carries a name belongs in this
// list, or b_FitsLimits would not test its name for length and NUL.
bool b_HasName(et_Kind e_Kind)
{
  switch (e_Kind)
  {
  case et_Kind::et_Initiate:
  case et_Kind::et_Request:
  case et_Kind::et_Data:
  case et_Kind::et_Poke:
  case et_Kind::et_AtomSend:
  case et_Kind::et_AtomReply:
    return true;
  default:
    return false;
  }
}

bool b_NameFits(const std::string& o_Name)
{
  return o_Name.size() <= sn_MaxName && o_Name.find('\0') == std::string::npos;
}

void v_PutU32(std::string* po_Out, uint32_t n)
{
  unsigned char ab[4];
  v_WriteU32(ab, n);
  po_Out->append(reinterpret_cast<const char*>(ab), 4);
}

void v_PutText(std::string* po_Out, const std::string& o_Text)
{
  v_PutU32(po_Out, static_cast<uint32_t>(o_Text.size()));
  po_Out->append(o_Text);
}

// Reads fields off a payload; the first shortage makes it fail for good.
class CT_FieldReader
{
public:
  CT_FieldReader(const unsigned char* pcb, size_t n) : m_pcb(pcb), m_n_Left(n) {}

  bool b_U8(uint8_t* pn)
  {
    if (m_n_Left < 1)
      return false;
    *pn = *m_pcb;
    v_Skip(1);
    return true;
  }
  bool b_U32(uint32_t* pn)
  {
    if (m_n_Left < 4)
      return false;
    *pn = n_ReadU32(m_pcb);
    v_Skip(4);
    return true;
  }
  bool b_Text(std::string* po)
  {
    uint32_t n_Length = 0;
    // The length is compared with what remains after its own four bytes, before anything is
    // copied: a payload that claims 1000 bytes but holds 10 fails without a large allocation.
    if (!b_U32(&n_Length) || n_Length > m_n_Left)
      return false;
    po->assign(reinterpret_cast<const char*>(m_pcb), n_Length);
    v_Skip(n_Length);
    return true;
  }
  bool b_AtEnd() const { return m_n_Left == 0; }

private:
  void v_Skip(size_t n)
  {
    m_pcb += n;
    m_n_Left -= n;
  }
  const unsigned char* m_pcb;
  size_t m_n_Left;
};
}  // namespace

bool b_FitsLimits(const st_Message& so_Message)
{
  if (b_HasName(so_Message.e_Kind) && !b_NameFits(so_Message.o_Name))
    return false;
  switch (so_Message.e_Kind)
  {
  case et_Kind::et_Execute:
    return so_Message.o_Data.find('\0') == std::string::npos;
  case et_Kind::et_AtomSend:
    return !so_Message.o_Name.empty();
  case et_Kind::et_AtomReply:
    // The flag and the text must agree: set with a non-empty name, clear with an empty one.
    return so_Message.b_HasText != so_Message.o_Name.empty();
  default:
    break;
  }
  // The fixed fields and a data length never take more than 32 bytes.
  return so_Message.o_Name.size() + so_Message.o_Data.size() + 32 <= sn_MaxPayload;
}

void v_EncodeFrame(const st_Message& so_Message, std::string* po_Out)
{
  // The start is kept as an offset, because the string may already hold other frames and its
  // memory may move as it grows.
  const size_t n_Start = po_Out->size();
  po_Out->append(4, '\0');  // the length, filled in below
  po_Out->push_back(static_cast<char>(sn_WireVersion));
  po_Out->push_back(static_cast<char>(so_Message.e_Kind));
  v_PutU32(po_Out, so_Message.n_Sequence);
  switch (so_Message.e_Kind)
  {
  case et_Kind::et_Initiate:
    v_PutText(po_Out, so_Message.o_Name);
    break;
  case et_Kind::et_Nack:
    v_PutU32(po_Out, so_Message.n_Number);
    break;
  case et_Kind::et_Request:
    v_PutText(po_Out, so_Message.o_Name);
    v_PutU32(po_Out, so_Message.n_Number);
    break;
  case et_Kind::et_Data:
  case et_Kind::et_Poke:
    v_PutText(po_Out, so_Message.o_Name);
    v_PutU32(po_Out, so_Message.n_Number);
    v_PutText(po_Out, so_Message.o_Data);
    break;
  case et_Kind::et_Execute:
  case et_Kind::et_Auto:
    v_PutText(po_Out, so_Message.o_Data);
    break;
  case et_Kind::et_AtomSend:
    v_PutU32(po_Out, so_Message.n_Number);
    v_PutText(po_Out, so_Message.o_Name);
    break;
  case et_Kind::et_AtomReply:
    // A negative result travels as its bit pattern: -1 goes out as 0xFFFFFFFF and the decoder
    // casts it back.
    v_PutU32(po_Out, static_cast<uint32_t>(so_Message.i_Result));
    po_Out->push_back(so_Message.b_HasText ? 1 : 0);
    v_PutText(po_Out, so_Message.o_Name);
    break;
  case et_Kind::et_Ack:
  case et_Kind::et_Terminate:
    break;
  }
  // The length leaves out its own four bytes: an et_Initiate named "abc" has 6 + 4 + 3 = 13 bytes
  // of payload in a frame of 17.
  v_WriteU32(reinterpret_cast<unsigned char*>(po_Out->data() + n_Start),
             static_cast<uint32_t>(po_Out->size() - n_Start - 4));
}

bool b_DecodePayload(const unsigned char* pcb_Payload, size_t n_Size, st_Message* pso_Message)
{
  // The size is tested first, since the version, kind and sequence are then read straight from the
  // buffer.
  if (n_Size < sn_HeaderSize || n_Size > sn_MaxPayload || pcb_Payload[0] != sn_WireVersion)
    return false;
  const uint8_t n_Kind = pcb_Payload[1];
  // Tested before the cast, so that the switch below meets named kinds only; a kind added after
  // et_Auto needs this upper bound moved.
  if (n_Kind < static_cast<uint8_t>(et_Kind::et_Initiate) || n_Kind > static_cast<uint8_t>(et_Kind::et_Auto))
    return false;
  *pso_Message = st_Message();
  pso_Message->e_Kind = static_cast<et_Kind>(n_Kind);
  pso_Message->n_Sequence = n_ReadU32(pcb_Payload + 2);
  CT_FieldReader o_Reader(pcb_Payload + sn_HeaderSize, n_Size - sn_HeaderSize);
  bool b_Ok = true;
  switch (pso_Message->e_Kind)
  {
  case et_Kind::et_Initiate:
    b_Ok = o_Reader.b_Text(&pso_Message->o_Name);
    break;
  case et_Kind::et_Nack:
    b_Ok = o_Reader.b_U32(&pso_Message->n_Number);
    break;
  case et_Kind::et_Request:
    b_Ok = o_Reader.b_Text(&pso_Message->o_Name) && o_Reader.b_U32(&pso_Message->n_Number);
    break;
  case et_Kind::et_Data:
  case et_Kind::et_Poke:
    // The && chain reads the fields in wire order and stops at the first that is short.
    b_Ok = o_Reader.b_Text(&pso_Message->o_Name) && o_Reader.b_U32(&pso_Message->n_Number) &&
           o_Reader.b_Text(&pso_Message->o_Data);
    break;
  case et_Kind::et_Execute:
  case et_Kind::et_Auto:
    b_Ok = o_Reader.b_Text(&pso_Message->o_Data);
    break;
  case et_Kind::et_AtomSend:
    b_Ok = o_Reader.b_U32(&pso_Message->n_Number) && o_Reader.b_Text(&pso_Message->o_Name);
    break;
  case et_Kind::et_AtomReply:
  {
    uint32_t n_Result = 0;
    uint8_t n_HasText = 0;
    b_Ok =
      o_Reader.b_U32(&n_Result) && o_Reader.b_U8(&n_HasText) && n_HasText <= 1 && o_Reader.b_Text(&pso_Message->o_Name);
    pso_Message->i_Result = static_cast<int32_t>(n_Result);
    pso_Message->b_HasText = n_HasText == 1;
    break;
  }
  case et_Kind::et_Ack:
  case et_Kind::et_Terminate:
    break;
  }
  // Bytes left after the last field make the payload bad, so each kind has to fill its payload
  // exactly.
  return b_Ok && o_Reader.b_AtEnd() && b_FitsLimits(*pso_Message);
}

et_Split e_SplitFrame(const unsigned char* pcb_Bytes, size_t n_Size, size_t* pn_PayloadSize)
{
  if (n_Size < 4)
    return et_Split::et_More;
  const uint32_t n_Length = n_ReadU32(pcb_Bytes);
  // Judged before asking whether the payload has arrived: the bytes 00 00 10 01 give 0x01100000,
  // 17 MiB, which is refused at once instead of being waited for.
  if (n_Length == 0 || n_Length > sn_MaxPayload)
    return et_Split::et_Bad;
  if (n_Size - 4 < n_Length)
    return et_Split::et_More;
  *pn_PayloadSize = n_Length;
  return et_Split::et_Frame;
}
}  // namespace qlx_link
