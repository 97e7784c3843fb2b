// Feeds arbitrary bytes to the link's frame splitter and message decoders,
// the way a connection receives them from another process. Every message
// that decodes must encode back to exactly the bytes it came from, and a
// connection that meets the same bytes must deliver the same messages.
#include "FuzzSupport.h"

#include "Platform/Basis/IPC/LinkSocket.h"
#include "Platform/Basis/IPC/LinkWire.h"

#include <cstdint>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

using namespace qlx_link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  std::vector<st_Message> aso_Direct;
  size_t n_Offset = 0;
  for (;;)
  {
    size_t n_Payload = 0;
    if (e_SplitFrame(data + n_Offset, size - n_Offset, &n_Payload) != et_Split::et_Frame)
      break;
    st_Message so;
    if (!b_DecodePayload(data + n_Offset + 4, n_Payload, &so))
      break;
    std::string o_Again;
    v_EncodeFrame(so, &o_Again);
    sv_Check(o_Again == std::string(reinterpret_cast<const char*>(data + n_Offset), 4 + n_Payload));
    aso_Direct.push_back(so);
    n_Offset += 4 + n_Payload;
  }

  int ai_Fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ai_Fds) != 0)
    return 0;
  // A socket buffer holds far more than 64 KiB, so this never blocks.
  sv_Check(size == 0 || write(ai_Fds[1], data, size) == static_cast<ssize_t>(size));
  close(ai_Fds[1]);
  CT_LinkConnection o_Link(ai_Fds[0]);
  o_Link.v_ReadAvailable();
  size_t n_Delivered = 0;
  st_Message so;
  while (o_Link.b_Next(&so))
  {
    sv_Check(n_Delivered < aso_Direct.size());
    sv_Check(so.e_Kind == aso_Direct[n_Delivered].e_Kind && so.o_Name == aso_Direct[n_Delivered].o_Name &&
             so.o_Data == aso_Direct[n_Delivered].o_Data);
    ++n_Delivered;
  }
  sv_Check(n_Delivered == aso_Direct.size());
  return 0;
}
