// Feeds arbitrary bytes to the automation wire's readers the way a serving
// program or a client receives them: as a link payload carrying an AUTO
// message, and as the JSON text alone. Every value that decodes must encode
// and decode again to the same value.
#include "FuzzSupport.h"

#include "Platform/Automation/AutoWire.h"
#include "Platform/Basis/IPC/LinkWire.h"

#include <cmath>
#include <cstdint>
#include <string>

using qlx_auto::tp_Json;

namespace
{
// The one object that wire values can refer to here; it is made with an empty list, as only its
// identity and its reference count matter to the checks.
class CT_Known final : public CT_AutoObject
{
public:
  CT_Known() : CT_AutoObject({}) {}
};

bool b_SameValue(const CT_Variant& a, const CT_Variant& b)
{
  // NaN compares unequal to itself, so a plain comparison would report a correct round trip of NaN
  // as a failure.
  if (a.n_Type() == VT_R8 && b.n_Type() == VT_R8 && std::isnan(a.d_R8()))
    return std::isnan(b.d_R8());
  return a == b;
}

void v_CheckValue(const tp_Json& qco_Value, CT_AutoObject* pco_Known)
{
  // Number 1 stands for the known object and any other number for none. The reference added here
  // belongs to the decoded value, which has to give it back before the final count in
  // v_CheckRequest.
  const qlx_auto::pf_Import pf_Import = [&](uint32_t n) -> CT_AutoObject* {
    if (n != 1)
      return nullptr;
    pco_Known->n_AddRef();
    return pco_Known;
  };
  const qlx_auto::pf_Export pf_Export = [&](CT_AutoObject* pco) -> uint32_t { return pco == pco_Known ? 1 : 0; };
  qlx_auto::st_WireArg o_Arg;
  if (!qlx_auto::b_DecodeVariant(qco_Value, pf_Import, &o_Arg))
    return;
  CT_Variant o_Sent = o_Arg.o_Value;
  CT_Variant o_Ref;
  // o_Ref points at o_Sent, so o_Sent has to stay alive until the encoding is done.
  if (o_Arg.b_ByRef)
    o_Ref = CT_Variant::so_ByRef(&o_Sent);
  tp_Json o_Again;
  sv_Check(qlx_auto::b_EncodeVariant(o_Arg.b_ByRef ? o_Ref : o_Sent, pf_Export, &o_Again));
  // Going through text rather than comparing the JSON trees also covers escapes and number
  // formatting; strict makes invalid UTF-8 throw.
  const std::string o_Text = o_Again.dump(-1, ' ', false, tp_Json::error_handler_t::strict);
  const std::optional<tp_Json> o_Parsed = qlx_auto::so_ParseObject(o_Text);
  sv_Check(o_Parsed.has_value());
  qlx_auto::st_WireArg o_Back;
  sv_Check(qlx_auto::b_DecodeVariant(*o_Parsed, pf_Import, &o_Back));
  sv_Check(o_Back.b_ByRef == o_Arg.b_ByRef && b_SameValue(o_Back.o_Value, o_Arg.o_Value));
}

void v_CheckRequest(const std::string& qco_Text)
{
  const std::optional<tp_Json> o_Request = qlx_auto::so_ParseObject(qco_Text);
  if (!o_Request)
    return;
  auto* pco_Known = new CT_Known();
  int64_t i = 0;
  qlx_auto::b_GetInt(*o_Request, "object", 1, UINT32_MAX, &i);
  for (const char* qccz_List : {"args", "byref"})
  {
    const auto it = o_Request->find(qccz_List);
    if (it == o_Request->end() || !it->is_array())
      continue;
    for (const tp_Json& qco_Item : *it)
      v_CheckValue(qco_Item.is_array() && qco_Item.size() == 2 ? qco_Item[1] : qco_Item, pco_Known);
  }
  const auto it = o_Request->find("result");
  if (it != o_Request->end())
    v_CheckValue(*it, pco_Known);
  // The values decoded above are gone by now, so only the creating reference may remain; a higher
  // count means one leaked.
  sv_Check(pco_Known->n_Release() == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  qlx_link::st_Message so_Message;
  if (qlx_link::b_DecodePayload(data, size, &so_Message) && so_Message.e_Kind == qlx_link::et_Kind::et_Auto)
    v_CheckRequest(so_Message.o_Data);
  v_CheckRequest(std::string(reinterpret_cast<const char*>(data), size));
  std::u16string u_Text;
  // Text accepted as UTF-8 must come back byte for byte, which would expose a decoder that takes
  // overlong forms.
  if (qlx_auto::b_FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size), &u_Text))
    sv_Check(qlx_auto::o_ToUtf8(u_Text) == std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
