/*
 * Builds and hands out the list of languages a kind of spell checker can serve. pco_GetInstance
 * maps the kind to a slot in a static table and creates the object on demand; its constructor
 * fills the entries at once, from lexicon files or from registry subkeys. After that the entries
 * stay fixed and only the cursor moves, through i_Hand, which both query methods share.
 */
#include "Foundation/Lingua/SpellChecker/SpellCheckerDictionaries.h"

#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/FindFile.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Strings/String.h"

#include <array>
#include <filesystem>

namespace
{
// Made on first use, so it does not depend on the order in which static objects are initialised.
// The slot index is the numeric kind, 0 or 1.
std::array<std::unique_ptr<CT_SpellCheckerDictionaries>, 2>& sao_Instances()
{
  static std::array<std::unique_ptr<CT_SpellCheckerDictionaries>, 2> sao_Table;
  return sao_Table;
}

// The folder of the running program followed by "scl/".
std::u16string u_DefaultLexiconFolder()
{
  std::error_code o_Error;
  // The error_code overload reports failure without throwing; the folder part is then empty and
  // the result is "/scl/". A program at /opt/app/prog gives "/opt/app/scl/".
  std::filesystem::path o_Program = std::filesystem::read_symlink("/proc/self/exe", o_Error);
  std::u16string u_Folder = o_Error ? std::u16string() : o_Program.parent_path().u16string();
  return u_Folder + u"/scl/";
}
}  // namespace

CT_SpellCheckerDictionaries* CT_SpellCheckerDictionaries::pco_GetInstance(const CT_UString* pco_Folder,
                                                                          et_SpellCheckerType eo_Kind)
{
  // Must come before the slot lookup: the default kind is 2, past the end of the two-slot table.
  if (eo_Kind == eo_Default)
    eo_Kind = eo_WinterTree;
  if (eo_Kind != eo_WinterTree && eo_Kind != eo_Word)
    return nullptr;
  std::unique_ptr<CT_SpellCheckerDictionaries>& rpo_Slot = sao_Instances()[static_cast<size_t>(eo_Kind)];
  if (!rpo_Slot)
    rpo_Slot.reset(new CT_SpellCheckerDictionaries(pco_Folder, eo_Kind));
  return rpo_Slot.get();
}

void CT_SpellCheckerDictionaries::TESTING_ONLY_sv_DropInstances()
{
  // Pointers handed out earlier dangle after this; the next request builds a new list, possibly
  // from another folder.
  for (auto& rpo_Slot : sao_Instances())
    rpo_Slot.reset();
}

CT_SpellCheckerDictionaries::CT_SpellCheckerDictionaries(const CT_UString* pco_Folder, et_SpellCheckerType eo_Type)
  : eo_Kind(eo_Type), u_Folder(pco_Folder != nullptr ? std::u16string(pco_Folder->o_GetText()) : std::u16string())
{
  v_Keep();
}

CT_SpellCheckerDictionaries::~CT_SpellCheckerDictionaries() = default;

void CT_SpellCheckerDictionaries::v_Keep()
{
  if (eo_Kind == eo_WinterTree)
    v_FindLexicons();
  else if (eo_Kind == eo_Word)
    v_ReadProofingTools();
}

void CT_SpellCheckerDictionaries::v_FindLexicons()
{
  std::u16string u_Lexicons = u_Folder.empty() ? u_DefaultLexiconFolder() : u_Folder;
  // The default folder is never empty and a given one was just tested, so back() has a character
  // to read.
  if (u_Lexicons.back() != u'/')
    u_Lexicons.push_back(u'/');

  // Names first, then the checks, so the walk is not held open meanwhile.
  std::vector<std::u16string> v_Names;
  CT_FindFile o_Find;
  for (bool b_Found = o_Find.b_FindFirst(CT_UString(u_Lexicons + u"*.tlx")); b_Found; b_Found = o_Find.b_FindNext())
  {
    CT_UString o_Name;
    o_Find.v_GetName(&o_Name);
    if (!o_Find.b_IsFolder())
      v_Names.emplace_back(o_Name.o_GetText());
  }
  for (const std::u16string& qcu_Name : v_Names)
  {
    // The search pattern guarantees a four-character ending, so "en_US.tlx" becomes "en_US".
    std::u16string u_Base = qcu_Name.substr(0, qcu_Name.size() - 4);
    unsigned n_Primary = 0;
    unsigned n_Sub = 0;
    if (CT_FileSystem::sb_IsExistent(CT_UString(u_Lexicons + u_Base + u".clx")) &&
        CT_Language::sb_GetLanguages(u_Base, &n_Primary, &n_Sub))
      v_Entries.push_back({n_Primary, n_Sub, qcu_Name});
  }
}

void CT_SpellCheckerDictionaries::v_ReadProofingTools()
{
  HKEY h_Key = nullptr;
  // Read access is all this needs; asking for more fails for an ordinary user.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling", 0, KEY_READ,
                    &h_Key) != ERROR_SUCCESS)
    return;
  for (uint32_t n_Index = 0;; ++n_Index)
  {
    char16_t au_Name[257];
    // The length is in and out: buffer size before the call, name length without the terminator
    // after it. It has to be reset for each subkey.
    uint32_t n_Length = 257;
    // The normal end of the subkeys and a real failure both stop the loop; entries read so far are
    // kept.
    if (RegEnumKeyExW(h_Key, n_Index, au_Name, &n_Length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    // Read as a decimal number as far as digits go; no digits read as 0.
    unsigned n_Id = 0;
    // The limit is tested before each multiplication, so the value stays at or below 16777215 * 10
    // + 9 and cannot overflow. "1033" reads as 1033, which splits into primary 9 and sub 1.
    for (uint32_t n = 0; n < n_Length && au_Name[n] >= u'0' && au_Name[n] <= u'9' && n_Id <= 0xFFFFFF; ++n)
      n_Id = n_Id * 10 + static_cast<unsigned>(au_Name[n] - u'0');
    if (n_Id != 0)
      v_Entries.push_back({n_Id & 0x3FF, n_Id >> 10, std::u16string()});
  }
  RegCloseKey(h_Key);
}

int CT_SpellCheckerDictionaries::i_Hand(int i_Index, CT_Language::et_Primary* peo_Primary, CT_Language::et_Sub* peo_Sub)
{
  // The negative test comes first, because the cast would turn -1 into a huge index. Resetting the
  // cursor to -1 makes the following GetNextSupportedLanguage ask for index 0 again.
  if (i_Index < 0 || static_cast<size_t>(i_Index) >= v_Entries.size())
  {
    i_Cursor = -1;
    return 0;
  }
  i_Cursor = i_Index;
  *peo_Primary = static_cast<CT_Language::et_Primary>(v_Entries[static_cast<size_t>(i_Index)].n_Primary);
  *peo_Sub = static_cast<CT_Language::et_Sub>(v_Entries[static_cast<size_t>(i_Index)].n_Sub);
  return 1;
}

int CT_SpellCheckerDictionaries::GetFirstSupportedLanguage(CT_Language::et_Primary* peo_Primary,
                                                           CT_Language::et_Sub* peo_Sub)
{
  return i_Hand(0, peo_Primary, peo_Sub);
}

int CT_SpellCheckerDictionaries::GetNextSupportedLanguage(CT_Language::et_Primary* peo_Primary,
                                                          CT_Language::et_Sub* peo_Sub)
{
  // On a new instance the cursor is -1, so this works without a prior GetFirstSupportedLanguage.
  return i_Hand(i_Cursor + 1, peo_Primary, peo_Sub);
}

// Gives the folder as it was passed; the default place and the added slash exist only inside
// v_FindLexicons.
void CT_SpellCheckerDictionaries::v_GetPath(CT_UString* pco_Out) const
{
  *pco_Out = std::u16string_view(u_Folder);
}
