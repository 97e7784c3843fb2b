// The error reporter and the error message map (LVError.h).
#include "GUI/Shell/LVError.h"

#include "GUI/Shell/LVGlobals.h"
#include "TranslationMemory/AppError.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/LoadString.h"

QLX_DEFINE_TYPE(CT_LV_Error, CT_Forum)

namespace
{

CT_LV_Error so_Prototype(&CT_LV_Error::sco_Type);

// Codes of the libraries below the shell that have a text of the program.
// A row with a fixed argument shows that text in place of the error's own
// arguments: the document-marker messages name the mark they miss.
struct st_ErrorMessage
{
  uint32_t n_Code;
  unsigned n_StringID;
  const char16_t* qcuz_Argument;  // null: the error's own arguments
};

constexpr uint32_t sn_CodeIndexUnusable = 32002;
constexpr unsigned sn_TextIndexUnusable = 6103;

constexpr st_ErrorMessage sao_ErrorMessages[] = {
  {29000, 6004, nullptr},                          // terminology link: no conversation
  {29001, 6057, nullptr},                          //   time-out
  {29002, 6009, nullptr},                          //   no database open
  {29003, 6010, nullptr},                          //   no fuzzy index
  {31005, 6081, nullptr},                          // database corrupt
  {31050, 6100, nullptr},                          // not a file of this program (file name)
  {31100, 6100, nullptr}, {33200, 6075, nullptr},  // document markers
  {33204, 6075, nullptr}, {33201, 6076, u"<0}"},  {33205, 6076, u"<0}"},
  {33202, 6077, nullptr}, {33203, 6078, u"{0>"},  {33206, 6079, nullptr},
};

// The text of the id with the arguments, from the dialog language's module
// or else the program's own; false when neither has it.
bool sb_LoadText(std::u16string& o_Out, unsigned n_StringID, CT_ArgList o_Args)
{
  for (HINSTANCE h_Module :
       {CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), CT_LoadString::sh_GetProgramModule()})
    if (CT_LoadString::sqcuz_FindString(h_Module, n_StringID) != nullptr)
    {
      CT_UString o_Text;
      CT_LoadString::sv_LoadStringVaList(&o_Text, h_Module, n_StringID, o_Args);
      o_Out.assign(o_Text.o_GetText());
      return true;
    }
  return false;
}

}  // namespace

bool sb_LV_MapErrorMessage(std::u16string& o_Message, uint32_t n_Code, CT_ArgList o_Args)
{
  unsigned n_StringID = n_GetErrorStringID(n_Code);
  // A fuzzy index that could not be opened (its file and the cause) says
  // how the TM is repaired; the code's other uses keep the engine's text.
  if (n_StringID == 0 && n_Code == sn_CodeIndexUnusable && o_Args.n_GetCount() == 2)
    n_StringID = sn_TextIndexUnusable;
  const char16_t* qcuz_Argument = nullptr;
  if (n_StringID == 0)
    for (const st_ErrorMessage& so : sao_ErrorMessages)
      if (so.n_Code == n_Code)
      {
        n_StringID = so.n_StringID;
        qcuz_Argument = so.qcuz_Argument;
        break;
      }
  if (n_StringID == 0)
    return false;

  // A failure while the text loads must not replace the error being mapped.
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
  std::u16string o_Text;
  const bool b_Found = qcuz_Argument != nullptr ? sb_LoadText(o_Text, n_StringID, CT_ArgPack(qcuz_Argument))
                                                : sb_LoadText(o_Text, n_StringID, o_Args);
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  if (b_Found)
    o_Message = std::move(o_Text);
  return b_Found;
}

CT_LV_Error::CT_LV_Error(CT_LV_StatusLine* pco_StatusLine) : m_pco_StatusLine(pco_StatusLine) {}

CT_LV_Error::CT_LV_Error(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_LV_Error::~CT_LV_Error() = default;

void CT_LV_Error::v_ShowError()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!pco_Errors->b_IsHoldError())
    pco_Errors->v_HoldError();
  m_n_LastCode = pco_Errors->n_GetErrorCode();
  m_o_LastText.v_Set(pco_Errors->qcuz_GetErrorMessage());
  v_Display(CT_LV_StatusLine::es_ModeError, CT_LV_StatusLine::sn_Held);
  v_Tell(es_ErrorShown);
}

void CT_LV_Error::v_MessageVA(unsigned n_StringID, CT_ArgList o_Args)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (pco_Errors->b_IsPending())
    pco_Errors->v_HoldError();
  v_Show(n_StringID, CT_LV_StatusLine::es_ModeError, CT_LV_StatusLine::sn_Held, o_Args);
}

void CT_LV_Error::v_Show(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args)
{
  v_Load(n_StringID, o_Args);
  v_Display(n_Mode, n_Duration);
  v_Tell(es_MessageShown);
}

void CT_LV_Error::v_ShowText(unsigned n_StringID, const CT_UString& o_Text, unsigned n_Mode, unsigned n_Duration)
{
  m_o_LastText.v_Set(o_Text.qcuz_GetString());
  m_n_LastCode = n_StringID;
  v_Display(n_Mode, n_Duration);
  v_Tell(es_MessageShown);
}

void CT_LV_Error::v_SetMessage(unsigned n_StringID, CT_ArgList o_Args)
{
  v_Load(n_StringID, o_Args);
  v_Tell(es_MessageShown);
}

void CT_LV_Error::v_Load(unsigned n_StringID, CT_ArgList o_Args)
{
  CT_LoadString::sv_LoadStringVaList(&m_o_LastText, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), n_StringID,
                                     o_Args);
  m_n_LastCode = n_StringID;
}

void CT_LV_Error::v_Tell(unsigned n_Notification)
{
  ++m_n_Told;
  vv_Speak(nullptr, n_Notification, m_n_LastCode, m_o_LastText.qcuz_GetString());
}

void CT_LV_Error::v_ClearMessage()
{
  if (m_pco_StatusLine != nullptr)
    m_pco_StatusLine->vv_Message(CT_LV_StatusLine::sn_MessageField, CT_UString(), CT_LV_StatusLine::es_ModeClear, 0);
}

void CT_LV_Error::v_Display(unsigned n_Mode, unsigned n_Duration)
{
  if (m_pco_StatusLine != nullptr)
    m_pco_StatusLine->vv_Message(CT_LV_StatusLine::sn_MessageField, m_o_LastText, n_Mode, n_Duration);
}
