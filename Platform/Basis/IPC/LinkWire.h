// The frames and messages of the link transport (docs/formats/link-transport.md).
//
// A frame is a u32 little-endian payload length followed by the payload;
// a payload is one message: a version byte, a kind byte, a u32 sequence
// number and the fields of its kind. Texts travel as u32 length plus bytes
// (no terminator); numbers are little-endian.
//
// Encoding cannot fail for a message whose texts keep the limits below (the
// caller checks them; b_FitsLimits tells). Decoding checks every byte: a
// payload that is short, too long for its kind, of an unknown version or
// kind, or whose text breaks a limit answers false and leaves the message
// unspecified. Pure functions: thread-safe.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qlx_link
{
inline constexpr uint8_t sn_WireVersion = 1;
// The largest payload a frame may announce; a longer one ends the connection.
inline constexpr uint32_t sn_MaxPayload = 16u * 1024 * 1024;
// Topics, items and atom texts are at most this many bytes, as atoms are.
inline constexpr size_t sn_MaxName = 255;

enum class et_Kind : uint8_t
{
  et_Initiate = 1,    // topic
  et_Ack = 2,         // -
  et_Nack = 3,        // reason
  et_Request = 4,     // name (item), format
  et_Data = 5,        // name (item), format, data
  et_Execute = 6,     // data (command)
  et_Poke = 7,        // name (item), format, data
  et_Terminate = 8,   // -
  et_AtomSend = 9,    // number (message), name (atom text)
  et_AtomReply = 10,  // result, b_HasText, name (reply atom text)
  et_Auto = 11,       // data (an automation request or answer, JSON text)
};

struct st_Message
{
  et_Kind e_Kind = et_Kind::et_Ack;
  uint32_t n_Sequence = 0;
  std::string o_Name;      // topic, item or atom text; never holds a NUL
  std::string o_Data;      // data of DATA and POKE, command of EXECUTE (no NUL), text of AUTO
  uint32_t n_Number = 0;   // format (REQUEST, DATA, POKE), reason (NACK), message (ATOM_SEND)
  int32_t i_Result = 0;    // ATOM_REPLY
  bool b_HasText = false;  // ATOM_REPLY: o_Name is the reply atom's text
};

// True when the message's texts keep the limits its kind sets.
QLX_BASIS_API bool b_FitsLimits(const st_Message& so_Message);

// Appends the whole frame (length and payload) of a message.
QLX_BASIS_API void v_EncodeFrame(const st_Message& so_Message, std::string* po_Out);

// Decodes one payload (the bytes after the length).
QLX_BASIS_API bool b_DecodePayload(const unsigned char* pcb_Payload, size_t n_Size, st_Message* pso_Message);

// Splits frames off the front of a byte stream. et_More: the first frame is
// not complete yet; et_Frame: *pn_Payload and *pn_FrameSize describe it;
// et_Bad: its length is 0 or over sn_MaxPayload.
enum class et_Split
{
  et_More,
  et_Frame,
  et_Bad,
};
QLX_BASIS_API et_Split e_SplitFrame(const unsigned char* pcb_Bytes, size_t n_Size, size_t* pn_PayloadSize);
}  // namespace qlx_link
