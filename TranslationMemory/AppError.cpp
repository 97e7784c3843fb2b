// The application error table and the version string (AppError.h).
#include "TranslationMemory/AppError.h"

#include <cstring>
#include <string>

namespace
{
// In code order, ended by a row with code 0.
constexpr st_AppError sao_Errors[] = {
  {50000, u"Invalid Password", 0},
  {50001, u"No Write Permission", 0},
  {50003, u"Cannot obtain desired permissions", 0},
  {50004, u"Not yet implemented", 0},
  {50005, u"Useability expired", 0},
  {50006, u"You must obtain exclusive TM access to perform this operation", 0},
  {50007, u"File type not supported for Import", 0},
  {50008, u"File type not supported for Export", 0},
  {50009, u"File not found: %s", 0},
  {50050, u"Empty segment", 0},
  {50051, u"Empty TURecord", 0},
  {50052, u"Inconsistent Data", 0},
  {50053, u"Segment longer than %u bytes", 0},
  {50100, u"Invalid parameter file %s", 0},
  {50101, u"File empty", 0},
  {50102, u"Invalid DTD settings file %s", 0},
  {50103, u"Unknown file format (%s)", 0},
  {50104, u"Folder does not exist, was moved or renamed (%s)", 4081},
  {50150, u"Glossaria not loaded", 6004},
  {50151, u"DDE timeout from Glossaria", 6057},
  {50152, u"No database open in Glossaria", 6009},
  {50153, u"No Glossaria fuzzy index", 6010},
  {50155, u"Term not found", 6003},
  {50156, u"No target term", 6005},
  {50157, u"Access to term denied", 6006},
  {50158, u"Could not start Term Server (Quorvane.exe). RC=%x", 0},
  {50159, u"Error executing function in Term Server. RC=%x", 0},
  {50200, u"WinWord not loaded", 4079},
  {50201, u"WinWord didn't perform RTF conversion. Check Quelix.dot!", 6080},
  {50202, u"Word could not convert the file (OLE/COM or file name error)", 0},
  {50250, u"Invalid OLE parameter", 0},
  {50251, u"No translation memory is open", 0},
  {50252, u"No current match", 0},
  {50253, u"Text field name is undefined", 0},
  {50254, u"Attribute name is undefined", 0},
  {50255, u"Attribute value is not defined", 0},
  {50300, u"Attempt to write without previous search", 0},
  {50400, u"Error in TMX Header", 0},
  {50401, u"Error in TMX Translation Unit", 0},
  {50402, u"TMX Import/Export not yet implemented", 0},
  {50403, u"TMX File EOF", 0},
  {50450, u"Unsupported TMX Format", 0},
  {50451, u"Unknown TMX Error", 0},
  {0, nullptr, 0},
};

constexpr unsigned sn_Version[4] = {2, 2, 4, 78};
}  // namespace

// The other lookups go through this scan, so they agree on which codes exist. 50002 lies in a gap
// of the table: the scan passes the rows, reaches the closing one and gives null.
const st_AppError* pso_FindErrorEntry(uint32_t n_Code)
{
  // The closing row stops the loop, so a row added after it would not be found.
  for (const st_AppError* pso = sao_Errors; pso->n_Code != 0; ++pso)
    if (pso->n_Code == n_Code)
      return pso;
  return nullptr;
}

const char16_t* qcuz_GetErrorText(uint32_t n_Code, int)
{
  const st_AppError* pso = pso_FindErrorEntry(n_Code);
  return pso ? pso->qcuz_Text : nullptr;
}

bool b_IsErrorCode(uint32_t n_Code)
{
  return pso_FindErrorEntry(n_Code) != nullptr;
}

// 50104 gives 4081, while 50000 (a row without a string) and 50002 (no row) both give 0;
// b_IsErrorCode tells those two apart.
uint32_t n_GetErrorStringID(uint32_t n_Code)
{
  const st_AppError* pso = pso_FindErrorEntry(n_Code);
  return pso ? pso->n_StringID : 0;
}

// A result of -1 has two causes: no buffer to write to, or a text that was cut, which still leaves
// its terminated beginning in the buffer.
int n_FormatErrorTextVA(char16_t* pu_Buffer, unsigned n_Size, uint32_t n_Code, CT_ArgList o_Args)
{
  if (pu_Buffer == nullptr || n_Size == 0)
    return -1;
  const char16_t* qcuz_Text = qcuz_GetErrorText(n_Code);
  std::u16string o_Out;
  v_FormatArgs(o_Out, qcuz_Text ? qcuz_Text : sqcuz_DefaultErrorText, o_Args.ao_Get());
  // Strictly less, as the terminator needs a place too: a text of 10 characters needs n_Size 11.
  if (o_Out.size() < n_Size)
  {
    std::memcpy(pu_Buffer, o_Out.data(), o_Out.size() * sizeof(char16_t));
    pu_Buffer[o_Out.size()] = 0;
    return static_cast<int>(o_Out.size());
  }
  // Cut to the room left for the terminator, never inside a surrogate pair.
  size_t n_Keep = n_Size - 1;
  // With n_Size 5 four units are kept; if the fourth is a high surrogate its partner would be
  // lost, so three stay. The test for 0 keeps n_Size 1 from reading before the text.
  if (n_Keep > 0 && o_Out[n_Keep - 1] >= 0xD800 && o_Out[n_Keep - 1] <= 0xDBFF)
    --n_Keep;
  std::memcpy(pu_Buffer, o_Out.data(), n_Keep * sizeof(char16_t));
  pu_Buffer[n_Keep] = 0;
  return -1;
}

const char* sqccz_GetVersionString()
{
  // The leading x marks a buffer not yet filled. The finished text starts with a digit, so later
  // calls skip the block.
  static char sac_Version[32] = "x.x.x.x";
  if (sac_Version[0] == 'x')
  {
    const std::string o_Text =
      s_Format("%d.%d.%d.%d%s", sn_Version[0], sn_Version[1], sn_Version[2], sn_Version[3], "");
    // strncpy adds no terminator when the source fills the count; the last byte is left out of the
    // copy and stays the 0 of the static array.
    std::strncpy(sac_Version, o_Text.c_str(), sizeof sac_Version - 1);
  }
  return sac_Version;
}
