// CT_TranslationMemory: the user's variable lists and the segmentation
// setup (TranslationMemory.h).
//
// A variable list is a text file of words, one a line; the TM compiles each
// into a word list stored as resource 0xD0000 + v (v: the list's place in
// resource 13, the list of file names) so that every user of the TM
// tokenizes with the same lists, whether or not the files are at hand.
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "TranslationMemory/TMResourceNumbers.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
// A line starting with Ctrl-Z ends a list file (old editors wrote it as an
// end-of-file mark).
constexpr char sc_EndOfFile = 26;

bool sb_HasFolder(const CT_String* pcco_Name)
{
  for (size_t n = 0; n < pcco_Name->vn_GetLength(); ++n)
  {
    const unsigned u = pcco_Name->vn_GetAt(n);
    if (u == '/' || u == '\\')
      return true;
  }
  return false;
}

// Reads the whole of one line, joining the pieces the file hands out; false
// at the end of the file.
bool sb_ReadLine(CT_WinFile* pco_File, CT_CString* pco_Line)
{
  pco_Line->vv_Clear();
  CT_CString o_Piece;
  o_Piece.v_SetCodePage(pco_Line->n_GetCodePage());
  unsigned n_Taken = 0;
  do
  {
    n_Taken = pco_File->n_ReadLineCSequential(&o_Piece);
    if (n_Taken == 0)
      return pco_Line->vn_GetLength() != 0;
    pco_Line->v_Append(o_Piece.o_GetText());
  } while (n_Taken == CT_File::sn_LinePiece && o_Piece.vn_GetLength() == CT_File::sn_LinePiece);
  return true;
}
}  // namespace

void CT_TranslationMemory::v_NameInFolder(const CT_String* pcco_Name, CT_WinFile* pco_File) const
{
  CT_UString o_Full;
  if (!sb_HasFolder(pcco_Name) && pcco_GetFile() != nullptr)
    pcco_GetFile()->v_GetFolder(&o_Full);
  o_Full.v_Append(*pcco_Name);
  pco_File->vv_Set(&o_Full, 0);
}

void CT_TranslationMemory::v_AddVariableLists(CT_TokenizerParameters* pco_Parameters, bool b_Source)
{
  if (pcco_GetDataFile() == nullptr)
    return;
  for (unsigned v = 1; v <= m_pco_VariableLists->n_GetCount(); ++v)
  {
    CT_Buffer o_Image;
    pcco_GetDataFile()->vv_GetResource(tm_resources::sn_VariableListBase + v, &o_Image);
    QLX_RETURN_IF_ERROR();
    auto* pco_List = new CT_CompList(&o_Image);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      delete pco_List;
      QLX_ADD_LOCATION();
      return;
    }
    // The class is named after the list file: "C:\lists\products.txt"
    // gives "products".
    const CT_WinFile o_File(*m_pco_VariableLists->pcco_Get(v));
    CT_UString o_Class;
    o_File.v_GetName(&o_Class);
    const unsigned n_Class = pco_Parameters->n_AddClass(&o_Class, nullptr);
    pco_Parameters->v_TakeClassifier(pco_List, CT_Token::es_UserDefined, n_Class);
  }
  if (b_Source)
    if (auto* pco_Matrix = dynamic_cast<CT_SentenceMatrix*>(pcco_GetMatrix()))
      pco_Matrix->v_SetTokenizer(m_pco_SourceTokenizer);
}

bool CT_TranslationMemory::b_CompileVariableList(const CT_String* pcco_Name, unsigned n_CodePage, unsigned n_Resource)
{
  CT_WinFile o_File;
  v_NameInFolder(pcco_Name, &o_File);
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead, 1, CT_File::sn_HintSequential);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    // A list file that cannot be read is left out, not an error.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return false;
  }
  CT_CompList o_List(2, 0, 0, 1, 128, 0);
  CT_CString o_Line;
  o_Line.v_SetCodePage(n_CodePage);
  while (sb_ReadLine(&o_File, &o_Line))
  {
    o_Line.vv_Strip();
    if (o_Line.vn_GetLength() != 0 && o_Line[0] == sc_EndOfFile)
      break;
    if (o_Line.vn_GetLength() == 0)
      continue;
    const CT_UString o_Word(o_Line);
    o_List.b_Add(o_Word.qcuz_GetString(), 0);
  }
  // A read error ends the file where it happened; what was read is kept.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  o_File.vv_Close();
  CT_Buffer o_Image;
  if (!o_List.b_IsEmpty())
    o_List.v_GetImage(&o_Image);
  pcco_GetDataFile()->vv_AddResource(n_Resource, &o_Image);
  QLX_RETURN_IF_ERROR(false);
  return true;
}

void CT_TranslationMemory::v_WriteVariableListNames()
{
  CT_CString o_Text;
  m_pco_VariableLists->v_Map2String(&o_Text, su_ListSeparator);
  QLX_RETURN_IF_ERROR();
  const CT_Buffer o_Bytes(o_Text.qccz_GetString(), static_cast<unsigned>(o_Text.vn_GetLength() + 1));
  pcco_GetDataFile()->vv_UpdateResource(tm_resources::sn_VariableLists, &o_Bytes);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::v_SetVariableLists(const CT_StringOrdinalMap* pcco_Names)
{
  if (pcco_GetDataFile() == nullptr)
    return;
  vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
  QLX_RETURN_IF_ERROR();
  // The caller may hand in the TM's own list (a new TM writes its copy).
  const CT_StringOrdinalMap o_Names = pcco_Names ? *pcco_Names : CT_StringOrdinalMap(8);
  for (unsigned v = 1; v <= m_pco_VariableLists->n_GetCount(); ++v)
  {
    pcco_GetDataFile()->vv_DeleteResource(tm_resources::sn_VariableListBase + v);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  m_pco_VariableLists->v_Set(8);
  // Resource 13 is rewritten after every list stored, so that whatever
  // stops the loop, the names it holds are exactly the lists stored.
  v_WriteVariableListNames();
  const unsigned n_CodePage =
    CT_LocaleInfo::sn_GetDefaultANSICodePage(CT_Language::sn_MakeLanguageID(n_GetSourcePrimary(), n_GetSourceSub()));
  for (unsigned n = 1; n <= o_Names.n_GetCount() && !CT_ErrorManager::spco_ErrorManager->b_IsPending(); ++n)
  {
    const CT_UString* pcco_Name = o_Names.pcco_Get(n);
    if (!b_CompileVariableList(pcco_Name, n_CodePage,
                               tm_resources::sn_VariableListBase + m_pco_VariableLists->n_GetCount() + 1))
      continue;
    m_pco_VariableLists->v_Insert(pcco_Name);
    v_WriteVariableListNames();
  }
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending() && m_pco_SourceTools != nullptr)
  {
    v_SetupTokenizer(m_pco_SourceTokenizer);
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
      v_SetupTokenizer(m_pco_TargetTokenizer);
  }
  const bool b_Failed = CT_ErrorManager::spco_ErrorManager->b_IsPending();
  vv_Unlock(0, 0);
  if (b_Failed)
    QLX_ADD_LOCATION();
}

void CT_TranslationMemory::v_SetupSegmentator(CT_RTF_Segmentator* pco_Segmentator, const CT_UString* pcco_Rules)
{
  if (pcco_Rules != nullptr)
    m_o_Rules = *pcco_Rules;
  pco_Segmentator->v_ReadRules(&m_o_Rules);
  if (m_pco_SourceTools == nullptr)
    return;
  CT_UString o_Abbreviations, o_OrdinalFollowers;
  pco_Segmentator->v_GetRuleFiles(&o_Abbreviations, &o_OrdinalFollowers);
  CT_WinFile o_File;
  if (o_Abbreviations.vn_GetLength() != 0)
  {
    v_NameInFolder(&o_Abbreviations, &o_File);
    m_pco_SourceTools->v_LoadUserAbbreviations(&o_File.o_GetPath());
    QLX_RETURN_IF_ERROR();
  }
  else
    m_pco_SourceTools->v_SetUserAbbreviations();
  if (o_OrdinalFollowers.vn_GetLength() != 0)
  {
    v_NameInFolder(&o_OrdinalFollowers, &o_File);
    m_pco_SourceTools->v_LoadUserOrdinalFollowers(&o_File.o_GetPath());
    QLX_RETURN_IF_ERROR();
  }
  else
    m_pco_SourceTools->v_SetUserOrdinalFollowers();
}
