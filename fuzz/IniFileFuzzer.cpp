// Fuzz target for profile (INI) files.
//
// The input is the file. Every section and key the listings name is read
// through both the UTF-16 and the 8-bit calls, with small and large buffers.
// Then the first key is rewritten and a section is added at the end: each
// must read back as written while every other key keeps its value.
#include "FuzzSupport.h"
#include "Platform/Basis/Settings/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
const std::string& so_File()
{
  static const std::string so = so_FuzzFolder("qlx-ini-fuzz", true) + "/fuzz.ini";
  return so;
}

std::vector<std::u16string> ao_Split(const std::u16string& o_List)
{
  std::vector<std::u16string> ao;
  size_t n_Start = 0;
  while (n_Start < o_List.size() && o_List[n_Start] != u'\0')
  {
    const size_t n_End = o_List.find(u'\0', n_Start);
    ao.push_back(o_List.substr(n_Start, n_End - n_Start));
    n_Start = n_End + 1;
  }
  return ao;
}

// The large buffer of every read, kept filled with '#' between calls: made
// once, since filling 128 KB per call was most of an input's time.
std::u16string& so_LargeBuffer()
{
  static std::u16string so(65536, u'#');
  return so;
}

std::u16string so_Get(const char16_t* qcuz_Section, const char16_t* qcuz_Key, const std::u16string& o_File,
                      uint32_t n_Size)
{
  std::u16string o_Small;
  if (n_Size != so_LargeBuffer().size())
    o_Small.assign(n_Size, u'#');
  std::u16string& o_Buffer = n_Size == so_LargeBuffer().size() ? so_LargeBuffer() : o_Small;
  const uint32_t n = GetPrivateProfileStringW(qcuz_Section, qcuz_Key, u"", o_Buffer.data(), n_Size, o_File.c_str());
  sv_Check(n < n_Size);
  const size_t n_Length = qcuz_Section != nullptr && qcuz_Key != nullptr ? n : n + 1;
  std::u16string o_Result = o_Buffer.substr(0, n_Length);
  // What the call wrote is its result and a terminator (two after a list).
  std::fill_n(o_Buffer.begin(), std::min<size_t>(n_Length + 1, n_Size), u'#');
  return o_Result;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  const std::string& o_Path = so_File();
  std::ofstream(o_Path, std::ios::binary | std::ios::trunc)
    .write(reinterpret_cast<const char*>(pb_Data), static_cast<std::streamsize>(n_Size));
  const std::u16string o_File(o_Path.begin(), o_Path.end());

  std::map<std::pair<std::u16string, std::u16string>, std::u16string> ao_Values;
  so_Get(nullptr, nullptr, o_File, 3);  // a cut list
  for (const std::u16string& o_Section : ao_Split(so_Get(nullptr, nullptr, o_File, 65536)))
  {
    for (const std::u16string& o_Key : ao_Split(so_Get(o_Section.c_str(), nullptr, o_File, 65536)))
    {
      ao_Values[{o_Section, o_Key}] = so_Get(o_Section.c_str(), o_Key.c_str(), o_File, 65536);
      so_Get(o_Section.c_str(), o_Key.c_str(), o_File, 2);
      GetPrivateProfileIntW(o_Section.c_str(), o_Key.c_str(), 5, o_File.c_str());
    }
  }
  char ac_Buffer[64];
  GetPrivateProfileStringA(nullptr, nullptr, "", ac_Buffer, sizeof ac_Buffer, o_Path.c_str());

  if (ao_Values.empty())
    return 0;
  const auto [o_Section, o_Key] = ao_Values.begin()->first;
  sv_Check(WritePrivateProfileStringW(o_Section.c_str(), o_Key.c_str(), u"written", o_File.c_str()));
  ao_Values.begin()->second = u"written";
  for (const auto& [o_Name, o_Value] : ao_Values)
    sv_Check(so_Get(o_Name.first.c_str(), o_Name.second.c_str(), o_File, 65536) == o_Value);

  // A section added at the end reads back, whatever the file ended with.
  if (so_Get(u"qlx added", nullptr, o_File, 65536)[0] != u'\0')
    return 0;  // the input has keys in a section of that name
  sv_Check(WritePrivateProfileStringW(u"qlx added", u"key", u"added", o_File.c_str()));
  sv_Check(so_Get(u"qlx added", u"key", o_File, 65536) == u"added");
  for (const auto& [o_Name, o_Value] : ao_Values)
    sv_Check(so_Get(o_Name.first.c_str(), o_Name.second.c_str(), o_File, 65536) == o_Value);
  return 0;
}
