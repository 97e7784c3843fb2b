// Fuzz target for the working-RTF reader of the conversion library.
//
// The input is the RTF. Invariants:
//   - a refused input fails with the reader's own error and sends nothing;
//   - a read input sends its events in order: one document start first,
//     one end last; units open, go to their target and end in that order,
//     with no paragraph end inside one; no empty text or tag;
//   - written by the RTF emitter (in the code page the reader reported)
//     and read again, the events are the same.
#include "FuzzSupport.h"
#include "Convert/Events/Emitter.h"
#include "Convert/RTF/RTFEmitter.h"
#include "Convert/RTF/RTFFileReader.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"

#include <cstdint>
#include <string>

namespace
{
class CT_Checker : public CT_Convert_Emitter
{
public:
  void vv_BeginDocument(int32_t i_CodePage, bool) override
  {
    sv_Check(m_o.empty());
    m_i_CodePage = i_CodePage;
    m_o += u'B';
  }
  void vv_Text(std::u16string_view o) override { v_Add(u'T', o); }
  void vv_Tag(std::u16string_view o, et_TagKind eo) override { v_Add(eo == es_External ? u'X' : u'I', o); }
  void vv_LineBreak() override { v_Add(u'L', u"-"); }
  void vv_EndParagraph() override
  {
    sv_Check(m_i_Unit == 0);
    m_o += u'P';
  }
  void vv_BeginUnit() override
  {
    sv_Check(m_i_Unit == 0);
    m_i_Unit = 1;
    m_o += u'[';
  }
  void vv_UnitTarget(uint32_t n) override
  {
    sv_Check(m_i_Unit == 1);
    m_i_Unit = 2;
    m_o += u'|';
    m_o += static_cast<char16_t>(n & 0xFFFF);
    m_o += static_cast<char16_t>(n >> 16);
  }
  void vv_EndUnit() override
  {
    sv_Check(m_i_Unit == 2);
    m_i_Unit = 0;
    m_o += u']';
  }
  void vv_EndDocument() override
  {
    sv_Check(m_i_Unit == 0 && !m_o.empty());
    m_o += u'E';
  }

  std::u16string m_o;
  int32_t m_i_CodePage = 0;

private:
  void v_Add(char16_t c, std::u16string_view o)
  {
    sv_Check(!o.empty() && !m_o.empty() && m_o.back() != u'E');
    m_o += c;
    m_o += o;
    m_o += u'\0';
  }
  int m_i_Unit = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CT_RTF_Control::sv_ResetRunTimeWords();
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  const std::string_view o_Bytes(reinterpret_cast<const char*>(data), size);
  CT_Checker o_First;
  if (!CT_RTFFileReader(&o_First, "").b_ReadBytes(o_Bytes))
  {
    sv_Check(pco_Errors->n_GetErrorCode() == CT_RTFFileReader::sn_InputError && o_First.m_o.empty());
    pco_Errors->v_ClearError();
    return 0;
  }
  // The scanner learns words it does not know as it meets them, process
  // wide; each read starts from the same dictionary, as the first did.
  CT_MemoryOutput o_Output;
  CT_RTFEmitter o_Emitter(&o_Output, 1, 1, 1);
  CT_RTF_Control::sv_ResetRunTimeWords();
  sv_Check(CT_RTFFileReader(&o_Emitter, "").b_ReadBytes(o_Bytes));
  CT_Checker o_Second;
  CT_RTF_Control::sv_ResetRunTimeWords();
  sv_Check(CT_RTFFileReader(&o_Second, "").b_ReadBytes(o_Output.o_GetBytes()));
  sv_Check(o_Second.m_o == o_First.m_o);
  sv_Check(!pco_Errors->b_IsPending());
  return 0;
}
