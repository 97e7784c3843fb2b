// Shared by the word list tests: a folder with one word list file, raw
// access to its resources, and the whole list read back through its text
// export as word -> number.
#pragma once

#include "Foundation/Database/Matrix/Encoders/WordListDB.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Records/RecordManager.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>

class WordListTest : public FileTestFolder
{
protected:
  CT_WinFile File() const { return CT_WinFile(o_Path("list.mwf").c_str()); }
  std::unique_ptr<CT_WordListDB> New() const
  {
    const CT_WinFile o_File = File();
    return std::make_unique<CT_WordListDB>(&o_File);
  }
  // A new list over a..z, 8-bit words in code page 1252, list parameter 4
  // and list flag 1, as the word encoder makes it.
  std::unique_ptr<CT_WordListDB> Create(bool b_Resident = false, const CT_CompList* pcco_Seed = nullptr) const
  {
    auto po = New();
    po->v_Create('a', 'z', pcco_Seed, b_Resident, 0, 4, 1, 1252);
    return po;
  }

  // The bytes of one resource of the file, as stored.
  std::string Resource(unsigned n_Resource) const
  {
    CT_RecordManager o_Records(o_Path("list.mwf").c_str());
    o_Records.v_Open(CT_RecordManager::et_ModeRead, 1);
    CT_Buffer o;
    o_Records.v_GetResource(n_Resource, &o);
    return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
  }
  unsigned ResourceCount() const
  {
    CT_RecordManager o_Records(o_Path("list.mwf").c_str());
    o_Records.v_Open(CT_RecordManager::et_ModeRead, 1);
    return o_Records.n_GetResourceCount();
  }
  // A lexicon as stored: word (without its letter) -> number.
  std::map<std::string, unsigned> Lexicon(unsigned n_Resource) const
  {
    const std::string o_Bytes = Resource(n_Resource);
    const CT_Buffer o(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
    const CT_CompList o_List(&o);
    std::map<std::string, unsigned> ao;
    for (CT_CompList::CT_Iterator o_It(&o_List); o_It.b_Next();)
      ao[o_It.qccz_GetWord()] = o_It.n_GetNumber();
    return ao;
  }

  // Every entry of the list through its export: word -> number. A word
  // given twice, or a number given to two words, fails the test.
  std::map<std::string, unsigned> Entries(CT_WordListDB* pco_List) const
  {
    CT_WinFile o_Text(o_Path("export.txt").c_str());
    pco_List->n_Export(&o_Text);
    EXPECT_FALSE(sb_Pending());
    std::istringstream o_In(so_ReadFile(o_Path("export.txt")));
    std::map<std::string, unsigned> ao;
    std::map<unsigned, std::string> ao_Owner;
    for (std::string o_Line; std::getline(o_In, o_Line);)
    {
      if (!o_Line.empty() && o_Line.back() == '\r')
        o_Line.pop_back();
      const size_t n_Tab = o_Line.find('\t');
      if (o_Line.rfind("%% Lexicon ", 0) == 0 || n_Tab == std::string::npos)
        continue;
      const std::string o_Word = o_Line.substr(0, n_Tab);
      const unsigned n = static_cast<unsigned>(std::stoul(o_Line.substr(n_Tab + 1)));
      EXPECT_TRUE(ao.emplace(o_Word, n).second) << "word twice: " << o_Word;
      EXPECT_TRUE(ao_Owner.emplace(n, o_Word).second) << "number " << n << " for " << ao_Owner[n] << " and " << o_Word;
    }
    return ao;
  }
};
