/*
 * Turns tokenizer parameters into one flat byte buffer and rebuilds them from it. Writing reserves
 * the header, wraps each component in a begin/end pair that patches its size and the component
 * count afterwards, and stores total size and magic last. Reading checks the header, then walks
 * the components by offset, testing each component header before its data is used and handing each
 * rebuilt object to the parameters. Both directions report through the shared error manager, so
 * the helpers that try out automata and word lists clear what those objects report and let the
 * component's own code through.
 */
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/LinguaError.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"

namespace
{
// Word indexes into the header. Times 4 they give byte offsets: eh_Components lies at bytes 12 to
// 15, and eh_Sub at 20 to 23 ends the 24 header bytes.
enum et_HeaderWord : unsigned
{
  eh_Magic = 0,
  eh_TotalSize = 1,
  eh_Reserved = 2,
  eh_Components = 3,
  eh_Primary = 4,
  eh_Sub = 5,
};

void sv_Fail(unsigned n_Code)
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(n_Code, CT_LinguaError::sqcuz_GetErrorMessage(n_Code, 0));
}

// Overwrites four bytes in place and does not grow the buffer, so the offset must lie within bytes
// already there.
void sv_PutWord(CT_Buffer* pco_Buffer, unsigned n_Offset, uint32_t n_Value)
{
  unsigned char* pb = static_cast<unsigned char*>(pco_Buffer->pv_GetData());
  if (pb)
    v_WriteU32(pb + n_Offset, n_Value);
}

void sv_AppendWord(CT_Buffer* pco_Buffer, uint32_t n_Value)
{
  unsigned char ab[4];
  v_WriteU32(ab, n_Value);
  pco_Buffer->v_Append(ab, 4);
}

const CT_CompiledFSA* spcco_Compiled(const CT_FSA* pcco_Fsa)
{
  // The type test has to come before the static_cast, which checks nothing itself. Null, another
  // kind of automaton and an invalid compiled one all end as null, so callers need a single test.
  if (!pcco_Fsa || pcco_Fsa->veo_GetType() != CT_FSA::ea_Compiled)
    return nullptr;
  const CT_CompiledFSA* pcco_Compiled = static_cast<const CT_CompiledFSA*>(pcco_Fsa);
  return pcco_Compiled->b_IsValid() ? pcco_Compiled : nullptr;
}

// Appends a component header and returns its offset; sv_EndComponent
// patches the data size and counts the component.
unsigned sn_BeginComponent(CT_Buffer* pco_Buffer, uint32_t n_Type)
{
  // Kept as an offset rather than a pointer, so it stays right even if the appends below move the
  // storage.
  const unsigned n_Offset = pco_Buffer->n_GetSize();
  sv_AppendWord(pco_Buffer, CT_TokenizerParameterBinaryIO::sn_ComponentMarker);
  sv_AppendWord(pco_Buffer, n_Type);
  // Placeholder for the data size, which is known only once the data has been appended.
  sv_AppendWord(pco_Buffer, 0);
  return n_Offset;
}

void sv_EndComponent(CT_Buffer* pco_Buffer, unsigned n_Offset)
{
  const unsigned char* pcb = static_cast<const unsigned char*>(pco_Buffer->pcv_GetData());
  const uint32_t n_Count = n_ReadU32(pcb + 4 * eh_Components);
  sv_PutWord(pco_Buffer, 4 * eh_Components, n_Count + 1);
  // The size leaves out the 12 header bytes. For a component begun at 24 in a buffer now 136 bytes
  // long, 136 - 24 - 12 = 100 is stored at offset 32. Components must therefore be ended before
  // the next one begins.
  sv_PutWord(pco_Buffer, n_Offset + 8,
             pco_Buffer->n_GetSize() - n_Offset - CT_TokenizerParameterBinaryIO::sn_ComponentHeaderSize);
}

// A compiled automaton from the bytes, or null (nothing pending from it).
CT_CompiledFSA* spco_ReadAutomaton(const unsigned char* pcb, uint32_t n_Size)
{
  const CT_Buffer o_Data(pcb, n_Size);
  CT_CompiledFSA* pco_Fsa = new CT_CompiledFSA;
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // Remembered so that the cleanup below drops only an error raised here and keeps one that was
  // pending before the call.
  const bool b_WasPending = pco_Errors->b_IsPending();
  if (pco_Fsa->b_SetBuffer(&o_Data))
    return pco_Fsa;
  // The automaton reports its own code; the caller reports the component's.
  if (!b_WasPending)
    pco_Errors->v_ClearError();
  // Ownership passes to the caller only on success; a refused automaton is freed here.
  delete pco_Fsa;
  return nullptr;
}

// A word list from its image, or null when the image is damaged (nothing
// pending from it).
CT_CompList* spco_ReadWordList(const unsigned char* pcb, uint32_t n_Size)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  const bool b_WasPending = pco_Errors->b_IsPending();
  const CT_Buffer o_Image(pcb, n_Size);
  CT_CompList* pco_List = new CT_CompList(&o_Image);
  // Stays true for an empty image under an earlier error, where neither branch below runs.
  bool b_Sound = true;
  if (!b_WasPending)
  {
    // The constructor returns no result, so with nothing pending beforehand, a pending error now
    // is the sign of a damaged image.
    b_Sound = !pco_Errors->b_IsPending();
    if (!b_Sound)
      pco_Errors->v_ClearError();
  }
  else if (n_Size > 0)
  {
    // The list's own error cannot show under an earlier one; a sound image
    // writes back byte for byte, a refused one leaves the list empty.
    CT_Buffer o_Back;
    pco_List->v_GetImage(&o_Back);
    b_Sound = o_Back.b_IsEqual(&o_Image);
  }
  if (b_Sound)
    return pco_List;
  delete pco_List;
  return nullptr;
}
}  // namespace

unsigned CT_TokenizerParameterBinaryIO::sn_Append(CT_Buffer* pco_Buffer, const CT_FSA* pcco_Fsa)
{
  const CT_CompiledFSA* pcco_Compiled = spcco_Compiled(pcco_Fsa);
  return pcco_Compiled ? sn_Append(pco_Buffer, pcco_Compiled->pcco_GetBuffer()) : 0;
}

unsigned CT_TokenizerParameterBinaryIO::sn_Append(CT_Buffer* pco_Buffer, const CT_CompList* pcco_List)
{
  return pcco_List ? pcco_List->n_AppendImage(pco_Buffer) : 0;
}

unsigned CT_TokenizerParameterBinaryIO::sn_Append(CT_Buffer* pco_Buffer, const CT_Buffer* pcco_Data)
{
  if (!pcco_Data || pcco_Data->b_IsEmpty())
    return 0;
  return pco_Buffer->n_Append(pcco_Data->pcv_GetData(), pcco_Data->n_GetSize());
}

// Components go out in a fixed sequence: recognising automata, grouping automaton, classifiers,
// user classes. Each refusal is decided before that component's header is begun, so a failed call
// never leaves a half-written component at the end.
bool CT_TokenizerParameterBinaryIO::sb_Emit(const CT_TokenizerParameters* pcco_Parameters, CT_Buffer* pco_Buffer)
{
  pco_Buffer->v_Set(nullptr, 0, 32);
  // Makes room for the header so that components start at byte 24; its words are patched in by
  // offset later.
  pco_Buffer->v_SetSize(sn_HeaderSize);
  sv_PutWord(pco_Buffer, 4 * eh_Primary, pcco_Parameters->eo_GetPrimaryLanguage());
  sv_PutWord(pco_Buffer, 4 * eh_Sub, pcco_Parameters->eo_GetSubLanguage());

  // List entries count from 1, so the unsigned counter stops at 0 without wrapping. Empty entries
  // are skipped and get no component.
  for (unsigned n = pcco_Parameters->n_NrAutomata(); n >= 1; --n)
  {
    const CT_FSA* pcco_Fsa = pcco_Parameters->pcco_GetAutomaton(n);
    if (!pcco_Fsa)
      continue;
    if (!spcco_Compiled(pcco_Fsa))
    {
      sv_Fail(34225);
      return false;
    }
    const unsigned n_Offset = sn_BeginComponent(pco_Buffer, ec_Automaton);
    sn_Append(pco_Buffer, pcco_Fsa);
    sv_EndComponent(pco_Buffer, n_Offset);
  }

  if (const CT_FSA* pcco_Grouping = pcco_Parameters->pcco_GetGroupingAutomaton())
  {
    if (!spcco_Compiled(pcco_Grouping))
    {
      sv_Fail(34225);
      return false;
    }
    const unsigned n_Offset = sn_BeginComponent(pco_Buffer, ec_GroupingAutomaton);
    sn_Append(pco_Buffer, pcco_Grouping);
    sv_EndComponent(pco_Buffer, n_Offset);
  }

  for (unsigned n = 1; n <= pcco_Parameters->n_NrClassifiers(); ++n)
  {
    const CT_TokenizerParameters::st_Classifier* pcso = pcco_Parameters->pcso_GetClassifier(n);
    // A classification function is program code and has no byte form to store.
    if (pcso->eo_Kind == CT_TokenizerParameters::ek_Function)
    {
      sv_Fail(34226);
      return false;
    }
    // With functions ruled out above, whatever is not a word list is handled as an automaton and
    // must be compiled; a null automaton is refused by the same test.
    const bool b_List = pcso->eo_Kind == CT_TokenizerParameters::ek_WordList;
    if (!b_List && !spcco_Compiled(pcso->pcco_Fsa))
    {
      sv_Fail(34225);
      return false;
    }
    const unsigned n_Offset = sn_BeginComponent(pco_Buffer, b_List ? ec_WordList : ec_ClassifyingAutomaton);
    // These two words precede the image and count towards the data size, hence the reader's
    // minimum of 8. A null word list adds nothing more and leaves exactly 8 bytes.
    sv_AppendWord(pco_Buffer, pcso->eo_Type);
    sv_AppendWord(pco_Buffer, pcso->n_UserClass);
    if (b_List)
      sn_Append(pco_Buffer, pcso->pcco_List);
    else
      sn_Append(pco_Buffer, pcso->pcco_Fsa);
    sv_EndComponent(pco_Buffer, n_Offset);
  }

  if (pcco_Parameters->pcco_GetClasses()->n_UserDefinedClasses() > 0)
  {
    CT_Buffer o_Classes;
    CT_TokenClassBinaryIO::sv_GetUserClasses(pcco_Parameters->pcco_GetClasses(), &o_Classes);
    const unsigned n_Offset = sn_BeginComponent(pco_Buffer, ec_UserClasses);
    sn_Append(pco_Buffer, &o_Classes);
    sv_EndComponent(pco_Buffer, n_Offset);
  }

  // Both words wait until the end: the size is final only now, and the magic marks a buffer that
  // was written completely.
  sv_PutWord(pco_Buffer, 4 * eh_TotalSize, pco_Buffer->n_GetSize());
  sv_PutWord(pco_Buffer, 4 * eh_Magic, sn_Magic);
  return true;
}

bool CT_TokenizerParameterBinaryIO::sb_Read(CT_TokenizerParameters* pco_Parameters, const CT_Buffer* pcco_Buffer)
{
  if (!pcco_Buffer || pcco_Buffer->n_GetSize() < sn_HeaderSize)
  {
    sv_Fail(34213);
    QLX_ADD_LOCATION();
    return false;
  }
  const unsigned char* pcb = static_cast<const unsigned char*>(pcco_Buffer->pcv_GetData());
  // Held in 64 bits, like the offset, so that sums with a stored 32-bit size cannot wrap. At
  // offset 24 a size of 0xFFFFFFFF gives 4294967331, which exceeds the total; in 32 bits it would
  // come out as 35 and pass.
  const uint64_t n_Total = pcco_Buffer->n_GetSize();
  if (n_ReadU32(pcb + 4 * eh_Magic) != sn_Magic)
  {
    sv_Fail(34214);
    QLX_ADD_LOCATION();
    return false;
  }
  // The sizes must be equal, so both a cut-off buffer and one with extra bytes at the end are
  // refused.
  if (n_ReadU32(pcb + 4 * eh_TotalSize) != n_Total)
  {
    sv_Fail(34215);
    QLX_ADD_LOCATION();
    return false;
  }
  // Set before any component is looked at, so the language stays changed even when a later
  // component is refused.
  pco_Parameters->v_SetPrimaryLanguage(static_cast<CT_Language::et_Primary>(n_ReadU32(pcb + 4 * eh_Primary)));
  pco_Parameters->v_SetSubLanguage(static_cast<CT_Language::et_Sub>(n_ReadU32(pcb + 4 * eh_Sub)));
  const uint32_t n_Components = n_ReadU32(pcb + 4 * eh_Components);

  uint64_t n_Offset = sn_HeaderSize;
  for (uint32_t n_Component = 1; n_Component <= n_Components; ++n_Component)
  {
    // The marker is read only after the 12 header bytes are known to fit. At offset 100 of 108
    // bytes, 112 > 108 gives 34217 and nothing is read.
    unsigned n_Code = 0;
    if (n_Offset > n_Total)
      n_Code = 34216;
    else if (n_Offset + sn_ComponentHeaderSize > n_Total)
      n_Code = 34217;
    else if (n_ReadU32(pcb + n_Offset) != sn_ComponentMarker)
      n_Code = 34218;
    if (n_Code != 0)
    {
      sv_Fail(n_Code);
      QLX_ADD_LOCATION();
      return false;
    }
    const uint32_t n_Type = n_ReadU32(pcb + n_Offset + 4);
    const uint64_t n_Size = n_ReadU32(pcb + n_Offset + 8);
    const unsigned char* pcb_Data = pcb + n_Offset + sn_ComponentHeaderSize;
    // The extent is tested first, then the type, then the classifier minimum. A word list with 5
    // data bytes that fit in the buffer ends with 34222.
    if (n_Offset + sn_ComponentHeaderSize + n_Size > n_Total)
      n_Code = 34219;
    else if (n_Type < ec_Automaton || n_Type > ec_UserClasses)
      n_Code = 34224;
    // Classifiers start with their type and class words.
    else if ((n_Type == ec_WordList || n_Type == ec_ClassifyingAutomaton) && n_Size < 8)
      n_Code = n_Type == ec_WordList ? 34222 : 34223;
    if (n_Code != 0)
    {
      sv_Fail(n_Code);
      QLX_ADD_LOCATION();
      return false;
    }
    // Loses nothing, since the value was read from a 32-bit word.
    const uint32_t n_DataSize = static_cast<uint32_t>(n_Size);
    switch (n_Type)
    {
    case ec_Automaton:
    case ec_GroupingAutomaton:
    {
      // On success the parameters take over the automaton; on null there is nothing to free and
      // only the code is chosen.
      CT_CompiledFSA* pco_Fsa = spco_ReadAutomaton(pcb_Data, n_DataSize);
      if (!pco_Fsa)
        n_Code = n_Type == ec_Automaton ? 34220 : 34221;
      else if (n_Type == ec_Automaton)
        pco_Parameters->v_TakeAutomaton(pco_Fsa, 0);
      else
        pco_Parameters->v_TakeGroupingAutomaton(pco_Fsa);
      break;
    }
    case ec_WordList:
    case ec_ClassifyingAutomaton:
    {
      const uint32_t n_TypeWord = n_ReadU32(pcb_Data);
      const auto eo_Type = static_cast<CT_Token::et_Type>(n_TypeWord);
      const uint32_t n_Class = n_ReadU32(pcb_Data + 4);
      const unsigned n_Refused = n_Type == ec_WordList ? 34222 : 34223;
      // A classifier gives its type to the tokens it matches: a word that
      // names no token type would make tokens no one can read.
      if (n_TypeWord > CT_Token::es_UserDefined)
        n_Code = n_Refused;
      else if (n_Type == ec_ClassifyingAutomaton)
      {
        // The subtraction cannot wrap because classifiers shorter than 8 bytes were refused above;
        // exactly 8 leaves an empty image.
        if (CT_CompiledFSA* pco_Fsa = spco_ReadAutomaton(pcb_Data + 8, n_DataSize - 8))
          pco_Parameters->v_TakeClassifier(pco_Fsa, eo_Type, n_Class);
        else
          n_Code = n_Refused;
      }
      else if (CT_CompList* pco_List = spco_ReadWordList(pcb_Data + 8, n_DataSize - 8))
        pco_Parameters->v_TakeClassifier(pco_List, eo_Type, n_Class);
      else
        n_Code = n_Refused;
      break;
    }
    default:
    {
      // Only ec_UserClasses gets here, because the range check above has refused types outside 1
      // to 5.
      const CT_Buffer o_Classes(pcb_Data, n_DataSize);
      CT_TokenClassBinaryIO::sv_SetUserClasses(pco_Parameters->pco_GetClasses(), &o_Classes);
      break;
    }
    }
    if (n_Code != 0)
    {
      sv_Fail(n_Code);
      QLX_ADD_LOCATION();
      return false;
    }
    // Steps over header and data: from 24 with 100 data bytes to 136. The extent check above keeps
    // the result within the total.
    n_Offset += sn_ComponentHeaderSize + n_Size;
  }
  return true;
}
