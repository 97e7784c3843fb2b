/*
 * Checks the byte layout of link messages against fixed frames, round trips and deliberately
 * damaged input, all in memory with no socket. A message built by so_Make goes through
 * v_EncodeFrame, which puts a four-byte little-endian length before the payload. The payload then
 * goes to b_DecodePayload without that prefix, while e_SplitFrame works on the raw stream with it.
 * The tests share no state, so their order does not matter.
 */
#include "Platform/Basis/IPC/LinkWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qlx_link;

namespace
{
std::string o_Frame(const st_Message& so)
{
  std::string o;
  v_EncodeFrame(so, &o);
  return o;
}

std::string o_Hex(const std::string& o)
{
  // Upper case, because the expected strings are compared as text.
  static const char sac[] = "0123456789ABCDEF";
  std::string o_Out;
  // Unsigned, so that a byte such as 0xC0 gives the indexes 12 and 0; a signed char could make the
  // shifted index negative.
  for (unsigned char c : o)
  {
    if (!o_Out.empty())
      o_Out += ' ';
    o_Out += sac[c >> 4];
    o_Out += sac[c & 15];
  }
  return o_Out;
}

// Leaves i_Result and b_HasText as st_Message starts them; atom replies set them afterwards.
st_Message so_Make(et_Kind e, uint32_t n_Seq, std::string o_Name = "", uint32_t n_Number = 0, std::string o_Data = "")
{
  st_Message so;
  so.e_Kind = e;
  so.n_Sequence = n_Seq;
  so.o_Name = std::move(o_Name);
  so.n_Number = n_Number;
  so.o_Data = std::move(o_Data);
  return so;
}

bool b_Decode(const std::string& o_Frame, st_Message* pso)
{
  // Needs a frame of at least four bytes, or the size would wrap around.
  return b_DecodePayload(reinterpret_cast<const unsigned char*>(o_Frame.data()) + 4, o_Frame.size() - 4, pso);
}
}  // namespace

// The worked examples of docs/formats/link-transport.md.
TEST(LinkWire, GoldenFrames)
{
  // The length 0x13 is 19: version, kind and four sequence bytes make 6, the name's length and
  // text 4 + 5, the number 4. The prefix does not count itself.
  EXPECT_EQ(o_Hex(o_Frame(so_Make(et_Kind::et_Request, 2, "Clear", 1))),
            "13 00 00 00 01 04 02 00 00 00 05 00 00 00 43 6C 65 61 72 01 00 00 00");
  // 29002 is 0x714A, so its low byte 4A comes first.
  EXPECT_EQ(o_Hex(o_Frame(so_Make(et_Kind::et_Nack, 3, "", 29002))), "0A 00 00 00 01 03 03 00 00 00 4A 71 00 00");
  st_Message so_Reply = so_Make(et_Kind::et_AtomReply, 1, "term");
  so_Reply.i_Result = 0xC001;
  so_Reply.b_HasText = true;
  EXPECT_EQ(o_Hex(o_Frame(so_Reply)), "13 00 00 00 01 0A 01 00 00 00 01 C0 00 00 01 04 00 00 00 74 65 72 6D");
}

TEST(LinkWire, EveryKindRoundTrips)
{
  // The values reach for edges: a NUL inside data, a 70000-byte text whose length needs a third
  // byte, and the highest sequence number.
  std::vector<st_Message> aso = {
    so_Make(et_Kind::et_Initiate, 1, "203#Word9#English"),
    so_Make(et_Kind::et_Ack, 2),
    so_Make(et_Kind::et_Nack, 3, "", 29003),
    so_Make(et_Kind::et_Request, 4, "gl_target", 1),
    so_Make(et_Kind::et_Data, 5, "gl_target", 1, std::string("Ziel\0", 5)),
    so_Make(et_Kind::et_Execute, 6, "", 0, "[quelixRTFConvert]"),
    so_Make(et_Kind::et_Poke, 7, "Item", 1, std::string(70000, 'x')),
    so_Make(et_Kind::et_Terminate, 0xFFFFFFFF),
    so_Make(et_Kind::et_AtomSend, 9, "203#Word7#English#GetTerm#1", 0x402),
  };
  st_Message so_Negative = so_Make(et_Kind::et_AtomReply, 10);
  // A negative result shows that the sign survives the four bytes.
  so_Negative.i_Result = -1009;
  aso.push_back(so_Negative);
  for (const st_Message& so : aso)
  {
    SCOPED_TRACE(static_cast<int>(so.e_Kind));
    ASSERT_TRUE(b_FitsLimits(so));
    st_Message so_Back;
    ASSERT_TRUE(b_Decode(o_Frame(so), &so_Back));
    EXPECT_EQ(so_Back.e_Kind, so.e_Kind);
    EXPECT_EQ(so_Back.n_Sequence, so.n_Sequence);
    EXPECT_EQ(so_Back.o_Name, so.o_Name);
    EXPECT_EQ(so_Back.o_Data, so.o_Data);
    // Compared for kinds that do not carry it too, so a field left out of the frame must come back
    // with its initial value.
    EXPECT_EQ(so_Back.n_Number, so.n_Number);
    EXPECT_EQ(so_Back.i_Result, so.i_Result);
    EXPECT_EQ(so_Back.b_HasText, so.b_HasText);
  }
}

TEST(LinkWire, DecoderRefusesBrokenPayloads)
{
  // The payload alone: byte 0 is the version, byte 1 the kind, bytes 2 to 5 the sequence, and the
  // fields start at 6.
  const std::string o_Good = o_Frame(so_Make(et_Kind::et_Request, 2, "Clear", 1)).substr(4);
  std::string o_LongName = o_Frame(so_Make(et_Kind::et_Initiate, 1, std::string(255, 'a'))).substr(4);
  // Byte 7 is the second length byte: FF 00 becomes FF 01.
  o_LongName[7] = 1;  // length 511 with 255 bytes behind
  struct st_Case
  {
    const char* qccz_What;
    std::string o_Payload;
  } aso_Cases[] = {
    {"empty", ""},
    {"header cut", o_Good.substr(0, 5)},
    {"field cut", o_Good.substr(0, o_Good.size() - 1)},
    {"trailing byte", o_Good + "x"},
    {"version 2", std::string(1, '\x02').append(o_Good, 1)},  // appended: GCC 12 -O3 misreads an insert
    {"kind 0", o_Good.substr(0, 1) + '\0' + o_Good.substr(2)},
    {"kind 12", o_Good.substr(0, 1) + '\x0C' + o_Good.substr(2)},
    {"text longer than the rest", o_LongName},
    {"name of 256 bytes", o_Frame(so_Make(et_Kind::et_Request, 1, std::string(256, 'a'), 1)).substr(4)},
    {"NUL in an item", o_Frame(so_Make(et_Kind::et_Request, 1, std::string("a\0b", 3), 1)).substr(4)},
    {"NUL in a command", o_Frame(so_Make(et_Kind::et_Execute, 1, "", 0, std::string("a\0", 2))).substr(4)},
    {"empty atom text", o_Frame(so_Make(et_Kind::et_AtomSend, 1, "", 0x402)).substr(4)},
  };
  // An ATOM_REPLY whose flag says text but carries none, and one with flag 2.
  std::string o_Reply = o_Frame(so_Make(et_Kind::et_AtomReply, 1)).substr(4);
  // The flag follows the 6 header bytes and the 4 of the result, hence offset 10.
  o_Reply[10] = 1;
  std::string o_Flag2 = o_Reply;
  o_Flag2[10] = 2;
  for (const st_Case& so : aso_Cases)
  {
    st_Message so_Out;
    EXPECT_FALSE(
      b_DecodePayload(reinterpret_cast<const unsigned char*>(so.o_Payload.data()), so.o_Payload.size(), &so_Out))
      << so.qccz_What;
  }
  st_Message so_Out;
  EXPECT_FALSE(b_DecodePayload(reinterpret_cast<const unsigned char*>(o_Reply.data()), o_Reply.size(), &so_Out));
  EXPECT_FALSE(b_DecodePayload(reinterpret_cast<const unsigned char*>(o_Flag2.data()), o_Flag2.size(), &so_Out));
}

TEST(LinkWire, SplitFindsWholeFramesAndRefusesBadLengths)
{
  const std::string o_Two = o_Frame(so_Make(et_Kind::et_Ack, 1)) + o_Frame(so_Make(et_Kind::et_Ack, 2));
  const auto* pcb = reinterpret_cast<const unsigned char*>(o_Two.data());
  size_t n_Payload = 0;
  // Three bytes do not even complete the length; nine are one short of the 10-byte Ack frame.
  EXPECT_EQ(e_SplitFrame(pcb, 3, &n_Payload), et_Split::et_More);
  EXPECT_EQ(e_SplitFrame(pcb, 9, &n_Payload), et_Split::et_More);
  ASSERT_EQ(e_SplitFrame(pcb, o_Two.size(), &n_Payload), et_Split::et_Frame);
  // Only the first frame's payload is reported, without its prefix, although a second frame
  // follows.
  EXPECT_EQ(n_Payload, 6u);
  const unsigned char ab_Zero[] = {0, 0, 0, 0};
  const unsigned char ab_Huge[] = {0x01, 0x00, 0x00, 0x01};  // 16 MiB + 1
  const unsigned char ab_Max[] = {0x00, 0x00, 0x00, 0x01};   // exactly 16 MiB: wait for it
  // Four bytes are enough to judge a length, so a bad one is refused before any payload arrives.
  EXPECT_EQ(e_SplitFrame(ab_Zero, 4, &n_Payload), et_Split::et_Bad);
  EXPECT_EQ(e_SplitFrame(ab_Huge, 4, &n_Payload), et_Split::et_Bad);
  EXPECT_EQ(e_SplitFrame(ab_Max, 4, &n_Payload), et_Split::et_More);
}
