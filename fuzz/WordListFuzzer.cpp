// Fuzz target for the word list file (CT_WordListDB).
//
// A sound list over the letters a..e is made with a few words; the input
// then changes its resources through the record manager, so that the bytes
// reach the word list past the record file's own checks. Input: a run of
//   resource (1 byte, taken mod 12: 0 the mark, 1 the header, 2 the user
//   segment, 3..9 the lexicons, 10 and 11 past them), action (1 byte: odd
//   deletes, even puts), length (2 bytes, little-endian), bytes.
// The list is then opened for reading, looked up, exported, imported into
// a new list, opened for writing and given new words (one long), and
// opened resident. Every refusal must come as a pending error with the list left
// uninitialised; a list that opens must answer without crashing, and a new
// word that it accepts gets the next number and is found again.
#include "FuzzSupport.h"
#include "Foundation/Database/Matrix/Encoders/WordListDB.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Records/RecordManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

const std::string& so_Folder()
{
  // In memory where there is such a folder: every input syncs the file.
  static const std::string so = so_FuzzFolder("qlx-wordlist-fuzz", true) + "/";
  return so;
}

const char* const sqccz_Words[] = {"apple", "bee", "cat", "dog", "egg", "zoo", "Apple", "a", "e\xE9", ""};
// Past the length that words enter whole: found by their entry, or whole
// in a lexicon the input wrote.
const std::string so_LongWord = "c" + std::string(300, 'a');
const std::string so_NewLongWord = "e" + std::string(400, 'b');

// Looks up every word; an error is cleared and counts as an answer.
void sv_LookUp(CT_WordListDB* pco_List)
{
  for (const char* qccz : sqccz_Words)
  {
    pco_List->n_Lookup(qccz);
    o_Errors.v_ClearError();
  }
  pco_List->n_Lookup(so_LongWord.c_str());
  o_Errors.v_ClearError();
}

void sv_CheckOpened(const CT_WordListDB& o_List)
{
  if (o_Errors.b_IsPending())
  {
    sv_Check(!o_List.b_IsInitialized());
    o_Errors.v_ClearError();
  }
}

const std::string& so_ListPath()
{
  static const std::string so = so_Folder() + "list.mwf";
  return so;
}

// The bytes of the sound list every input starts from: made once, since
// making it (a create and five inserts, each a commit) was most of an
// input's time; each input then starts from a copy of them.
const std::string& so_SoundList()
{
  static const std::string so = [] {
    {
      const CT_WinFile o_File(so_ListPath().c_str());
      CT_WordListDB o_List(&o_File);
      CT_CompList o_Seed(1, 4, 1, 1, 128, 1252);
      o_Seed.b_Add("seed", 1);
      o_List.v_Create('a', 'e', &o_Seed, 0, 0, 4, 1, 1252);
      for (const char* qccz : {"apple", "bee", "zoo", "Apple", so_LongWord.c_str()})
        o_List.n_Insert(qccz);
      sv_Check(!o_Errors.b_IsPending());
    }
    std::ifstream o_In(so_ListPath(), std::ios::binary);
    std::string o_Bytes((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
    sv_Check(o_In.good() || o_In.eof());
    sv_Check(!o_Bytes.empty());
    return o_Bytes;
  }();
  return so;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  o_Errors.v_ClearError();
  const std::string& o_Sound = so_SoundList();
  {
    std::ofstream o_Out(so_ListPath(), std::ios::binary | std::ios::trunc);
    o_Out.write(o_Sound.data(), static_cast<std::streamsize>(o_Sound.size()));
    sv_Check(o_Out.good());
  }
  const CT_WinFile o_File(so_ListPath().c_str());
  {
    CT_RecordManager o_Records(o_File.o_GetPath());
    o_Records.v_Open(CT_RecordManager::et_ModeWrite, 1);
    sv_Check(!o_Errors.b_IsPending());
    size_t n = 0;
    while (n + 4 <= n_Size)
    {
      const unsigned n_Resource = pb_Data[n] % 12;
      const bool b_Delete = pb_Data[n + 1] & 1;
      size_t n_Length = pb_Data[n + 2] | size_t{pb_Data[n + 3]} << 8;
      n += 4;
      n_Length = std::min(n_Length, n_Size - n);
      if (b_Delete)
        o_Records.v_DeleteResource(n_Resource);
      else
      {
        const CT_Buffer o_Bytes(pb_Data + n, static_cast<unsigned>(n_Length));
        o_Records.v_AddResource(n_Resource, &o_Bytes);
      }
      n += n_Length;
      o_Errors.v_ClearError();  // a resource past the file's room, a missing one
    }
    o_Records.v_Close();
  }

  CT_WordListDB o_List(&o_File);
  o_List.v_Open(CT_DatabaseFile::et_LockRead);
  sv_CheckOpened(o_List);
  if (o_List.b_IsInitialized())
  {
    sv_LookUp(&o_List);
    CT_Buffer o_Segment;
    o_List.b_GetUserSegment(&o_Segment);
    o_Errors.v_ClearError();
    CT_WinFile o_Text((so_Folder() + "export.txt").c_str());
    const unsigned n_Exported = o_List.n_Export(&o_Text);
    o_Errors.v_ClearError();
    const CT_WinFile o_Other((so_Folder() + "other.mwf").c_str());
    CT_WordListDB o_Imported(&o_Other);
    o_Imported.v_Create('a', 'z', nullptr, 0, 0, 4, 1, 1252);
    sv_Check(o_Imported.n_Import(&o_Text) <= n_Exported);
    o_Errors.v_ClearError();
  }

  o_List.v_Open(CT_DatabaseFile::et_LockWrite);
  sv_CheckOpened(o_List);
  if (o_List.b_IsInitialized())
  {
    sv_LookUp(&o_List);
    for (const char* qccz : {"newword", so_NewLongWord.c_str()})
    {
      const unsigned n_Number = o_List.n_Insert(qccz);
      if (!o_Errors.b_IsPending())
      {
        sv_Check(n_Number != 0 && n_Number <= o_List.n_GetNrEntries());
        sv_Check(o_List.n_Lookup(qccz) == n_Number);
      }
      o_Errors.v_ClearError();
    }
    o_List.v_Close();
    o_Errors.v_ClearError();
  }

  o_List.v_Open(CT_DatabaseFile::et_LockExclusive);
  sv_CheckOpened(o_List);
  if (o_List.b_IsInitialized())
  {
    sv_LookUp(&o_List);
    o_List.n_Insert("resident");
    o_Errors.v_ClearError();
    o_List.v_Close();
  }
  o_Errors.v_ClearError();
  return 0;
}
