// CT_AutoObject: an object whose members scripts call by name and dispatch
// id, with variants.
//
// Each class gives one static table of members (st_Member: name, kind,
// parameter types, result type, handler). A member's dispatch id is its
// 1-based position in the table. Names are found case-blind (ASCII).
//
// hr_Invoke checks the call against the table before the handler runs:
// - an unknown id, or a kind the member does not have: DISP_E_MEMBERNOTFOUND;
// - more arguments than parameters, or fewer than the required ones:
//   DISP_E_BADPARAMCOUNT; optional parameters left off arrive as the
//   missing value (error DISP_E_PARAMNOTFOUND), and so may be passed
//   explicitly; a missing value for a required parameter is
//   DISP_E_PARAMNOTOPTIONAL;
// - an argument that does not convert to its parameter's type:
//   DISP_E_TYPEMISMATCH, with its 0-based position in *pn_ArgError;
//   a byref parameter takes only a byref argument of its own type and the
//   handler writes through it;
// - a handler that raises an error (st_Call::hr_Raise): DISP_E_EXCEPTION,
//   with the code, description and help context unchanged in *po_Exception.
// Arguments are given in their natural order (first parameter first).
//
// Custom interfaces: hr_CallSlot answers calls by interface id and slot
// number with the same variants; the default answers E_NOINTERFACE.
//
// Reference counting: created with one reference; n_AddRef/n_Release
// return the new count; the last release calls vv_OnFinalRelease, which by
// default deletes the object. Once disconnected (v_Disconnect), every call
// answers RPC_E_DISCONNECTED. Not thread-safe: an object is called on the
// thread that runs its message loop.
#pragma once

#include "Platform/Automation/Variant.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Kinds of a call and of a member (a property may be get and put).
inline constexpr uint16_t DISPATCH_METHOD = 0x1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;

// The error a handler raised: code, text, help context.
struct st_AutoException
{
  int32_t i_Code = 0;
  std::u16string u_Description;
  uint32_t n_HelpContext = 0;
};

class CT_AutoObject;

// One call as a handler sees it: the arguments, converted to the
// parameter types (a byref parameter's argument is the reference itself),
// and the result to fill.
struct QLX_AUTOMATION_API st_AutoCall
{
  std::vector<CT_Variant> v_Args;
  CT_Variant o_Result;
  uint16_t n_Kind = 0;
  DISPID n_Id = 0;  // the member called, so one handler may serve several
  st_AutoException o_Exception;

  // Records the error and answers DISP_E_EXCEPTION; a handler returns it.
  HRESULT hr_Raise(int32_t i_Code, std::u16string u_Description, uint32_t n_HelpContext);
};

class QLX_AUTOMATION_API CT_AutoObject
{
public:
  using tpf_Handler = HRESULT (*)(CT_AutoObject& o_Self, st_AutoCall& o_Call);

  // A parameter type may carry this flag: the argument may be left out.
  static constexpr VARTYPE sn_Optional = 0x8000;

  struct st_Member
  {
    const char* qccz_Name;
    uint16_t n_Kinds;                   // DISPATCH_* bits the member answers
    std::span<const VARTYPE> o_Params;  // VT_* (| VT_BYREF, | sn_Optional)
    VARTYPE n_Result;                   // VT_EMPTY when nothing is returned
    tpf_Handler pf_Handler;
  };

  CT_AutoObject(const CT_AutoObject&) = delete;
  CT_AutoObject& operator=(const CT_AutoObject&) = delete;

  uint32_t n_AddRef();
  uint32_t n_Release();
  uint32_t n_RefCount() const { return n_Refs; }

  // The dispatch id of a name, or DISP_E_UNKNOWNNAME.
  virtual HRESULT hr_GetIDOfName(std::u16string_view qcu_Name, DISPID* pn_Id) const;
  // The DISPATCH_* kinds member n_Id answers; 0 for an unknown id.
  uint16_t n_GetMemberKinds(DISPID n_Id) const;

  // The name of member n_Id; null for an unknown id.
  const char* qccz_GetMemberName(DISPID n_Id) const;

  // Calls member n_Id as described above. pn_ArgError and po_Exception may
  // be null.
  // A proxy for an object of another process (RemoteObject.h) overrides
  // this and hr_GetIDOfName to forward the call.
  virtual HRESULT hr_Invoke(DISPID n_Id, uint16_t n_Kind, std::span<CT_Variant> o_Args, CT_Variant* po_Result,
                            st_AutoException* po_Exception, uint32_t* pn_ArgError);

  // A call through a custom interface by slot number.
  virtual HRESULT hr_CallSlot(std::string_view qcc_InterfaceId, unsigned n_Slot, std::span<CT_Variant> o_Args,
                              CT_Variant* po_Result);

  // After this, every call answers RPC_E_DISCONNECTED; references stay
  // counted so holders can still release.
  void v_Disconnect() { b_Disconnected = true; }
  bool b_IsDisconnected() const { return b_Disconnected; }

protected:
  explicit CT_AutoObject(std::span<const st_Member> o_Members) : o_Table(o_Members) {}
  virtual ~CT_AutoObject();
  // Runs when the last reference goes; deletes the object by default.
  virtual void vv_OnFinalRelease();

private:
  std::span<const st_Member> o_Table;
  uint32_t n_Refs = 1;
  bool b_Disconnected = false;
};
