/*
 * Answers calls by name and id out of a static member table. hr_GetIDOfName turns a name into a
 * 1-based table position, and hr_Invoke takes that position back, checks kind and argument count,
 * lets hr_Bind convert the arguments into an st_AutoCall, and runs the member's handler on it.
 * Result and raised error travel back inside that st_AutoCall and are moved to the caller
 * afterwards. The reference count decides when the object goes.
 */
#include "Platform/Automation/AutoObject.h"

HRESULT st_AutoCall::hr_Raise(int32_t i_Code, std::u16string u_Description, uint32_t n_HelpContext)
{
  o_Exception = st_AutoException{i_Code, std::move(u_Description), n_HelpContext};
  return DISP_E_EXCEPTION;
}

CT_AutoObject::~CT_AutoObject() = default;

uint32_t CT_AutoObject::n_AddRef()
{
  return ++n_Refs;
}

uint32_t CT_AutoObject::n_Release()
{
  // The count is copied first because vv_OnFinalRelease may delete this object, after which n_Refs
  // can no longer be read.
  uint32_t n_Left = --n_Refs;
  if (n_Left == 0)
    vv_OnFinalRelease();
  return n_Left;
}

void CT_AutoObject::vv_OnFinalRelease()
{
  delete this;
}

namespace
{
// Folds A-Z on both sides by adding 32 and compares up to the member's terminator. The final
// length test rejects a longer query: "Nexts" matches all four letters of "Next", but 4 is not 5.
bool b_SameNameBlind(std::u16string_view qcu_Name, const char* qccz_Member)
{
  size_t n = 0;
  for (; qccz_Member[n] != 0; ++n)
  {
    if (n >= qcu_Name.size())
      return false;
    char16_t u = qcu_Name[n];
    char16_t u_Member = static_cast<char16_t>(qccz_Member[n]);
    if (u >= u'A' && u <= u'Z')
      u = static_cast<char16_t>(u + 32);
    if (u_Member >= u'A' && u_Member <= u'Z')
      u_Member = static_cast<char16_t>(u_Member + 32);
    if (u != u_Member)
      return false;
  }
  return n == qcu_Name.size();
}

// Converts one argument for a parameter of type n_Param into *po_Out.
HRESULT hr_Bind(CT_Variant& o_Arg, VARTYPE n_Param, CT_Variant* po_Out)
{
  bool b_Optional = (n_Param & CT_AutoObject::sn_Optional) != 0;
  VARTYPE n_Type = static_cast<VARTYPE>(n_Param & ~CT_AutoObject::sn_Optional);
  // VT_ERROR and VT_VARIANT parameters can carry the missing value as it is, so they skip this
  // branch and accept it even without the optional flag.
  if (o_Arg.b_IsMissing() && n_Type != VT_ERROR && n_Type != VT_VARIANT)
  {
    if (!b_Optional)
      return DISP_E_PARAMNOTOPTIONAL;
    *po_Out = o_Arg;
    return S_OK;
  }
  if ((n_Type & VT_BYREF) != 0)
  {
    // The handler writes through the reference, so its type must be exact.
    if (o_Arg.n_Type() != n_Type && !((n_Type & ~VT_BYREF) == VT_VARIANT && (o_Arg.n_Type() & VT_BYREF) != 0))
      return DISP_E_TYPEMISMATCH;
    *po_Out = o_Arg;
    return S_OK;
  }
  return o_Arg.hr_ChangeType(n_Type, po_Out);
}
}  // namespace

HRESULT CT_AutoObject::hr_GetIDOfName(std::u16string_view qcu_Name, DISPID* pn_Id) const
{
  for (size_t n = 0; n < o_Table.size(); ++n)
  {
    if (b_SameNameBlind(qcu_Name, o_Table[n].qccz_Name))
    {
      *pn_Id = static_cast<DISPID>(n + 1);
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

const char* CT_AutoObject::qccz_GetMemberName(DISPID n_Id) const
{
  return n_Id >= 1 && static_cast<size_t>(n_Id) <= o_Table.size() ? o_Table[static_cast<size_t>(n_Id - 1)].qccz_Name
                                                                  : nullptr;
}

uint16_t CT_AutoObject::n_GetMemberKinds(DISPID n_Id) const
{
  // Any id outside 1 to the table size gives 0, so a caller may pass the -1 of a name that was not
  // found.
  return n_Id >= 1 && static_cast<size_t>(n_Id) <= o_Table.size() ? o_Table[static_cast<size_t>(n_Id - 1)].n_Kinds : 0;
}

HRESULT CT_AutoObject::hr_Invoke(DISPID n_Id, uint16_t n_Kind, std::span<CT_Variant> o_Args, CT_Variant* po_Result,
                                 st_AutoException* po_Exception, uint32_t* pn_ArgError)
{
  if (b_Disconnected)
    return RPC_E_DISCONNECTED;
  if (n_Id < 1 || static_cast<size_t>(n_Id) > o_Table.size())
    return DISP_E_MEMBERNOTFOUND;
  const st_Member& qco_Member = o_Table[static_cast<size_t>(n_Id - 1)];
  // A script may call a property getter as a method and the reverse.
  uint16_t n_Asked = n_Kind & (DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT);
  if ((n_Asked & qco_Member.n_Kinds) == 0)
    return DISP_E_MEMBERNOTFOUND;
  bool b_Put = (n_Asked & DISPATCH_PROPERTYPUT) != 0 && (qco_Member.n_Kinds & DISPATCH_PROPERTYPUT) != 0;

  // A put passes the new value after the indexing parameters, typed as the
  // property's result.
  std::vector<VARTYPE> v_Params(qco_Member.o_Params.begin(), qco_Member.o_Params.end());
  // From here the new value counts as one more parameter. As it stands last, leaving out an
  // optional index before it takes an explicit missing value.
  if (b_Put)
    v_Params.push_back(qco_Member.n_Result);
  // Trailing optional parameters are not required: for a required, an optional and an optional
  // one, the walk goes from 3 to 1, so one to three arguments pass.
  size_t n_Required = v_Params.size();
  while (n_Required > 0 && (v_Params[n_Required - 1] & sn_Optional) != 0)
    --n_Required;
  if (o_Args.size() > v_Params.size() || o_Args.size() < n_Required)
    return DISP_E_BADPARAMCOUNT;

  st_AutoCall o_Call;
  o_Call.n_Kind = b_Put ? DISPATCH_PROPERTYPUT : n_Asked;
  o_Call.n_Id = n_Id;
  // Sized to the parameters, not to the arguments, so a handler can index each parameter without
  // checking how many were given.
  o_Call.v_Args.resize(v_Params.size());
  for (size_t n = 0; n < v_Params.size(); ++n)
  {
    CT_Variant o_Missing = CT_Variant::so_Missing();
    HRESULT hr = hr_Bind(n < o_Args.size() ? o_Args[n] : o_Missing, v_Params[n], &o_Call.v_Args[n]);
    if (FAILED(hr))
    {
      if (pn_ArgError != nullptr)
        *pn_ArgError = static_cast<uint32_t>(n);
      return hr;
    }
  }

  HRESULT hr = qco_Member.pf_Handler(*this, o_Call);
  if (hr == DISP_E_EXCEPTION && po_Exception != nullptr)
    *po_Exception = std::move(o_Call.o_Exception);
  // A put or a failed call leaves *po_Result as the caller had it.
  if (SUCCEEDED(hr) && po_Result != nullptr && !b_Put)
    *po_Result = std::move(o_Call.o_Result);
  return hr;
}

HRESULT CT_AutoObject::hr_CallSlot(std::string_view, unsigned, std::span<CT_Variant>, CT_Variant*)
{
  return b_Disconnected ? RPC_E_DISCONNECTED : E_NOINTERFACE;
}
