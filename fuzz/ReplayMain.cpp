// Corpus replayer for the fuzz targets when they are not built with libFuzzer.
//
// Usage: <target> <file-or-folder>...  Every regular file named (folders are
// walked, not recursively) is read whole and handed to LLVMFuzzerTestOneInput
// once. The exit status is 0 when every input ran; a crash or sanitizer report
// ends the process as it would under libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
bool b_RunFile(const std::filesystem::path& o_Path)
{
  std::ifstream o_In(o_Path, std::ios::binary);
  if (!o_In)
  {
    std::fprintf(stderr, "cannot read %s\n", o_Path.c_str());
    return false;
  }
  std::vector<char> ac_Data((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(ac_Data.data()), ac_Data.size());
  return true;
}
}  // namespace

int main(int argc, char** argv)
{
  size_t n_Count = 0;
  bool b_Ok = true;
  for (int i = 1; i < argc; ++i)
  {
    std::filesystem::path o_Arg(argv[i]);
    if (std::filesystem::is_directory(o_Arg))
    {
      for (const auto& o_Entry : std::filesystem::directory_iterator(o_Arg))
        if (o_Entry.is_regular_file())
        {
          b_Ok = b_RunFile(o_Entry.path()) && b_Ok;
          ++n_Count;
        }
    }
    else
    {
      b_Ok = b_RunFile(o_Arg) && b_Ok;
      ++n_Count;
    }
  }
  std::printf("replayed %zu inputs\n", n_Count);
  return b_Ok && n_Count > 0 ? 0 : 1;
}
