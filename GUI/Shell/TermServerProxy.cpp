// The term recognition server across processes (TermServerProxy.h).
#include "GUI/Shell/TermServerProxy.h"

#include "GUI/Shell/GlossariaInterface.h"

#include "Platform/Automation/Creation.h"
#include "Platform/Automation/RemoteObject.h"
#include "Platform/Basis/IPC/DDEServices.h"

#include <array>

#include <unistd.h>

namespace
{
// Term recognition answers at once; a server silent this long is stuck.
constexpr unsigned sn_TermCallWaitMs = 15000;

// All slot methods go through here. o_Result only takes the call's own return value and is
// dropped, since the interface hands its results back through by-reference arguments; the HRESULT
// goes to the caller unchanged.
HRESULT h_Call(CT_AutoObject* pco, unsigned n_Slot, std::span<CT_Variant> o_Args)
{
  CT_Variant o_Result;
  return pco->hr_CallSlot(ITermRecognitionServer::sqccz_InterfaceId, n_Slot, o_Args, &o_Result);
}
}  // namespace

CT_TermServerProxy::CT_TermServerProxy(CT_AutoObject* pco_Object, tpf_TermNotify f_Notify)
  : m_pco_Object(pco_Object), m_f_Notify(std::move(f_Notify))
{
  // Set once on the object, so the slot methods below need no time limit of their own.
  b_SetCallWait(m_pco_Object, sn_TermCallWaitMs);
}

CT_TermServerProxy::~CT_TermServerProxy()
{
  // Gives back the reference the constructor took over, so one object must not be handed to two
  // proxies without a reference for each.
  m_pco_Object->n_Release();
}

HRESULT CT_TermServerProxy::Search(const std::u16string& o_Segment, int16_t i_Language, int32_t* pi_Message)
{
  // Starts at 0 so that a call that fails before the server writes anything reads as "no refusal";
  // callers must therefore test the HRESULT before the message number.
  CT_Variant o_Message = CT_Variant::so_I4(0);
  std::array<CT_Variant, 3> ao = {CT_Variant::so_Text(o_Segment), CT_Variant::so_I2(i_Language),
                                  CT_Variant::so_ByRef(&o_Message)};
  const HRESULT h = h_Call(m_pco_Object, 3, ao);
  *pi_Message = o_Message.n_I4();
  return h;
}

HRESULT CT_TermServerProxy::GetResults(std::vector<uint8_t>* pao_Result)
{
  // Made as an empty byte variant so that there are bytes to read back even when the server wrote
  // none.
  CT_Variant o_Bytes = CT_Variant::so_Bytes({});
  std::array<CT_Variant, 1> ao = {CT_Variant::so_ByRef(&o_Bytes)};
  const HRESULT h = h_Call(m_pco_Object, 4, ao);
  *pao_Result = o_Bytes.qcv_Bytes();
  return h;
}

HRESULT CT_TermServerProxy::Reset()
{
  return h_Call(m_pco_Object, 5, {});
}

HRESULT CT_TermServerProxy::SetOptions(int32_t i_MinimumMatch, int32_t i_SearchDepth)
{
  std::array<CT_Variant, 2> ao = {CT_Variant::so_I4(i_MinimumMatch), CT_Variant::so_I4(i_SearchDepth)};
  return h_Call(m_pco_Object, 6, ao);
}

HRESULT CT_TermServerProxy::GetMessage(std::u16string* po_Text)
{
  CT_Variant o_Text = CT_Variant::so_Text(u"");
  std::array<CT_Variant, 1> ao = {CT_Variant::so_ByRef(&o_Text)};
  const HRESULT h = h_Call(m_pco_Object, 7, ao);
  *po_Text = o_Text.qcu_Text();
  return h;
}

HRESULT CT_TermServerProxy::RecognizeAsync(const std::u16string& o_Segment, int16_t i_Language, int32_t i_Request,
                                           int16_t i_NotifyMessage, int32_t i_NotifyWindow)
{
  std::array<CT_Variant, 5> ao = {CT_Variant::so_Text(o_Segment), CT_Variant::so_I2(i_Language),
                                  CT_Variant::so_I4(i_Request), CT_Variant::so_I2(i_NotifyMessage),
                                  CT_Variant::so_I4(i_NotifyWindow)};
  // The server has finished recognising when this returns, so the notification can be posted at
  // once. A failed call posts nothing: the caller learns of it only from the HRESULT and must not
  // wait for a message.
  const HRESULT h = h_Call(m_pco_Object, 8, ao);
  if (h >= 0 && m_f_Notify)
    m_f_Notify(i_NotifyWindow, i_NotifyMessage, i_Request);
  return h;
}

HRESULT CT_TermServerProxy::Quit()
{
  return h_Call(m_pco_Object, 9, {});
}

HRESULT CT_AutomationTermConnector::vh_GetActive(std::unique_ptr<ITermRecognitionServer>* ppo_Server)
{
  CLSID so_Clsid{};
  const std::string_view o_Id = CT_GlossariaInterface::sqccz_ClassId;
  // A class id is plain ASCII, so widening it character by character is enough.
  HRESULT h = CLSIDFromString(std::u16string(o_Id.begin(), o_Id.end()), &so_Clsid);
  CT_AutoObject* pco = nullptr;
  if (h >= 0)
    h = GetActiveObject(so_Clsid, &pco);
  // On failure *ppo_Server is left as it was. On success the new proxy takes over the reference in
  // pco, so it is not released here.
  if (h < 0)
    return h;
  *ppo_Server = std::make_unique<CT_TermServerProxy>(pco, m_f_Notify);
  return h;
}

bool CT_AutomationTermConnector::vb_Start(const std::string& o_CommandLine)
{
  // The detached start cannot tell a missing program: its first word (the
  // command line has no quoting) is looked at first.
  const std::string o_Program = o_CommandLine.substr(0, o_CommandLine.find(' '));
  // For "/opt/ts/server -q" the path tested is "/opt/ts/server"; without a space find gives npos
  // and the whole line is the path. access does not search PATH, so a bare name is looked for in
  // the current directory.
  return access(o_Program.c_str(), X_OK) == 0 && qlx_link::b_SpawnDetached(o_CommandLine);
}
