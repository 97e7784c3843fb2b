// Linguistic tools, tokenizers and placeable switches of a TM
// (TranslationMemory.h).
#include "TranslationMemory/TranslationMemory.h"

#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/Token.h"

// Hires the linguistic tools for the source and target languages from the shared manager and
// derives from them the parameters of the tokenizers. Loading one side replaces its tools first
// and then sets up its tokenizer, because the setup reads the tools member. The source side also
// hands its tokenizer to the sentence matrix. The placeable switches at the end depend on the
// setup alone.
void CT_TranslationMemory::v_LoadTools(bool b_Source)
{
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  // A reference to the member, so that the assignments below change the TM's own pointer for the
  // chosen side.
  CT_LinguisticTools*& rpco_Tools = b_Source ? m_pco_SourceTools : m_pco_TargetTools;
  pco_Manager->v_Fire(rpco_Tools);
  rpco_Tools = nullptr;
  unsigned n_Primary = n_GetSourcePrimary();
  unsigned n_Sub = n_GetSourceSub();
  if (!b_Source)
  {
    n_Primary = pcso_GetCurrentTarget()->n_Primary;
    n_Sub = pcso_GetCurrentTarget()->n_Sub;
  }
  rpco_Tools =
    pco_Manager->pco_Hire(static_cast<CT_Language::et_Primary>(n_Primary), static_cast<CT_Language::et_Sub>(n_Sub));
  // If hiring fails, the tokenizer keeps the parameters it had and the matrix is not touched.
  QLX_RETURN_IF_ERROR();
  v_SetupTokenizer(*ppco_SideTokenizer(b_Source));
  // The fuzzy index cuts texts with the TM's own source tokenizer.
  if (b_Source && pcco_GetMatrix() != nullptr)
    if (auto* pco_Matrix = pco_IsA<CT_SentenceMatrix>(pcco_GetMatrix()))
      pco_Matrix->v_SetTokenizer(m_pco_SourceTokenizer);
}

// Hires tools for the source and for the first target of the setup, which need not be the current
// one. The destructor gives both entries back.
CT_TranslationMemory::CT_ToolsHold::CT_ToolsHold(const CT_TranslationMemory* pcco_TM)
{
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    return;
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  const st_TMLanguage& rso_Target = pcco_TM->m_so_Setup.aso_Targets[0];
  const unsigned an_Languages[2][2] = {{pcco_TM->n_GetSourcePrimary(), pcco_TM->n_GetSourceSub()},
                                       {rso_Target.n_Primary, rso_Target.n_Sub}};
  for (unsigned i = 0; i < 2; ++i)
  {
    m_apco_Tools[i] = pco_Manager->pco_Hire(static_cast<CT_Language::et_Primary>(an_Languages[i][0]),
                                            static_cast<CT_Language::et_Sub>(an_Languages[i][1]));
    // A failure on the source side leaves the target side unhired.
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return;
    }
  }
}

CT_TranslationMemory::CT_ToolsHold::~CT_ToolsHold()
{
  for (const CT_LinguisticTools* pcco : m_apco_Tools)
    CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()->v_Fire(pcco);
}

void CT_TranslationMemory::v_LoadSourceTools()
{
  v_LoadTools(true);
}

void CT_TranslationMemory::v_LoadTargetTools()
{
  v_LoadTools(false);
}

void CT_TranslationMemory::v_SetupTokenizer(CT_Tokenizer* pco_Tokenizer)
{
  // A pointer other than the TM's source tokenizer counts as the target side. A separate tokenizer
  // for source text must therefore use the overload with the explicit flag.
  v_SetupTokenizer(pco_Tokenizer, pco_Tokenizer == m_pco_SourceTokenizer);
}

std::unique_ptr<CT_Tokenizer> CT_TranslationMemory::po_MakeSourceTokenizer()
{
  auto po = std::make_unique<CT_Tokenizer>();
  v_SetupTokenizer(po.get(), true);
  QLX_RETURN_IF_ERROR(nullptr);
  return po;
}

void CT_TranslationMemory::v_SetupTokenizer(CT_Tokenizer* pco_Tokenizer, bool b_Source)
{
  if (pco_Tokenizer == nullptr)
    return;
  // No error check stands between here and the unlock, so the lock is released even when adding
  // the variable lists fails.
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  const CT_LinguisticTools* pcco_Tools = b_Source ? m_pco_SourceTools : m_pco_TargetTools;
  const CT_TokenizerParameters* pcco_Parameters = pcco_Tools ? pcco_Tools->pcco_GetTokenizerParameters() : nullptr;
  CT_TokenizerParameters* pco_Parameters = nullptr;
  // The tools' parameters are copied because this TM's variable lists are added to them; the
  // tools' own set stays as it was. Without tools or parameters, a new set gets just the language
  // of the side.
  if (pcco_Parameters != nullptr)
    pco_Parameters = new CT_TokenizerParameters(pcco_Parameters);
  else
  {
    pco_Parameters = new CT_TokenizerParameters;
    const unsigned n_Primary = b_Source ? n_GetSourcePrimary() : pcso_GetCurrentTarget()->n_Primary;
    const unsigned n_Sub = b_Source ? n_GetSourceSub() : pcso_GetCurrentTarget()->n_Sub;
    pco_Parameters->v_SetPrimaryLanguage(static_cast<CT_Language::et_Primary>(n_Primary));
    pco_Parameters->v_SetSubLanguage(static_cast<CT_Language::et_Sub>(n_Sub));
  }
  v_AddVariableLists(pco_Parameters, b_Source);
  pco_Tokenizer->v_Take(pco_Parameters);
  vv_Unlock(0, 0);
}

// Maps a token type to its bit in n_Placeables. With n_Placeables 0x05, es_Num, es_Nrng, es_Money
// and es_Date give true, while es_Time (0x08) gives false.
bool CT_TranslationMemory::b_IsPlaceableType(unsigned n_Type) const
{
  uint32_t n_Switch = 0;
  switch (n_Type)
  {
  case CT_Token::es_Acr:
    n_Switch = 0x02;
    break;
  case CT_Token::es_Num:
  case CT_Token::es_Nrng:
  case CT_Token::es_Money:
    n_Switch = 0x01;
    break;
  case CT_Token::es_Date:
    n_Switch = 0x04;
    break;
  case CT_Token::es_Time:
    n_Switch = 0x08;
    break;
  case CT_Token::es_Measure:
    n_Switch = 0x10;
    break;
  case CT_Token::es_Pn:
    n_Switch = 0x20;
    break;
  case CT_Token::es_UserDefined:
    n_Switch = 0x40;
    break;
  default:
    // Types without a switch are not placeable, whatever the setup says.
    return false;
  }
  return (m_so_Setup.n_Placeables & n_Switch) != 0;
}
