// qlx-convert: documents through the conversion library by hand.
//
//   qlx-convert to-rtf DOCUMENT OUT.rtf [options]
//       reads an HTML page (by its extension .htm, .html, .hhc, .hhk, .htx)
//       or an SGML/XML document and writes the working RTF, line ends in
//       text as blanks (in preserve-space elements as line breaks);
//   qlx-convert from-rtf WORKING.rtf OUT [options]
//       writes the working RTF back as markup: tags as they were, a unit's
//       target in place of its source;
//   qlx-convert tmx-to-rtf FILE.tmx OUT.rtf
//       reads a TMX file (a bilingual file, a TM export) as a document and
//       writes the working RTF; prints the document's file name when known;
//   qlx-convert rtf-to-bif WORKING.rtf DOCUMENT OUT.bif [options]
//       writes the working RTF of DOCUMENT as its bilingual TMX file;
//   qlx-convert check-settings FILE.ini
//       reads a DTD settings file and says what is wrong with it.
// Options:
//   --settings FILE   the DTD settings file (default: the HTML4.ini the build
//                     installs beside the program);
//   --reader html|sgml  the reader of to-rtf (default: by the extension);
//   --page N          the code page of documents that declare none, and the
//                     one from-rtf writes (default 1252; -1: UTF-8);
//   --source CODE, --target CODE  the languages of rtf-to-bif (default
//                     en-US and de-DE); --unicode: the original was Unicode.
// OUT is replaced only by a complete result (a failure leaves it as it
// was) and may not be one of the inputs; an OUT that is a character device
// or a pipe is written into as the result is made, and one that is another
// kind of non-regular file (a folder, a block device) is refused.
// Exit 0 done, 1 failed (the error on standard error), 2 wrong command line.
#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/RTF/RTFEmitter.h"
#include "Convert/RTF/RTFFileReader.h"
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/TMX/TMXEmitter.h"
#include "Convert/TMX/TMXReader.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Markup/TMXModel.h"
#include "tools/ToolHelp.h"

#include "Platform/Basis/Files/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const char sacz_Usage[] =
  "usage: qlx-convert to-rtf DOCUMENT OUT.rtf [--settings FILE] [--reader html|sgml] [--page N]\n"
  "       qlx-convert from-rtf WORKING.rtf OUT [--settings FILE] [--page N]\n"
  "       qlx-convert tmx-to-rtf FILE.tmx OUT.rtf\n"
  "       qlx-convert rtf-to-bif WORKING.rtf DOCUMENT OUT.bif [--settings FILE] [--source CODE] [--target CODE]"
  " [--unicode]\n"
  "       qlx-convert check-settings FILE.ini\n"
  "  to-rtf          an HTML page or SGML/XML document to the working RTF\n"
  "  from-rtf        the working RTF back to markup, targets in place of sources\n"
  "  tmx-to-rtf      a TMX file (bilingual file, TM export) to the working RTF\n"
  "  rtf-to-bif      the working RTF of DOCUMENT to its bilingual TMX file\n"
  "  check-settings  reads a DTD settings file; names the line at fault\n"
  "  --settings FILE  DTD settings file (default: the build's HTML4.ini)\n"
  "  --reader R       html or sgml (default: by the document's extension)\n"
  "  --page N         code page of undeclared documents and of from-rtf's output (default 1252, -1 UTF-8)\n"
  "  --source, --target CODE  languages of rtf-to-bif (default en-US, de-DE)\n"
  "  --unicode        rtf-to-bif: the original document was Unicode\n"
  "OUT is replaced only by a complete result (a failure leaves it as it was); it may not be an input.\n"
  "An OUT that is a character device or a pipe (/dev/null, a FIFO) is written into; a folder is refused.\n";

struct st_Options
{
  std::vector<std::string> ao_Files;
  std::string o_Settings = QUELIX_DEFAULT_SETTINGS;
  std::string o_Reader;
  int32_t i_Page = 1252;
  std::string o_Source = "en-US";
  std::string o_Target = "de-DE";
  bool b_Unicode = false;
};

int si_Failed()
{
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  const st_Error* pso = pco->pso_GetError();
  std::fprintf(stderr, "qlx-convert: %s\n", pso ? CT_WinFile::so_ToUtf8(pso->o_Text).c_str() : "failed");
  pco->v_ClearError();
  return tool_help::si_Failed;
}

bool sb_IsHTML(const std::string& o_Path, const std::string& o_Reader)
{
  if (!o_Reader.empty())
    return o_Reader == "html";
  std::string o_Extension =
    o_Path.substr(o_Path.find_last_of('.') == std::string::npos ? o_Path.size() : o_Path.find_last_of('.'));
  for (char& c : o_Extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* qccz : {".htm", ".html", ".hhc", ".hhk", ".htx"})
    if (o_Extension == qccz)
      return true;
  return false;
}

bool sb_LoadSettings(const st_Options& ro, CT_Convert_SGMLSettings* pco)
{
  if (!CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(pco, ro.o_Settings.c_str(), 0, nullptr, 1, 1, 0))
    return false;
  CT_Convert_ReaderSettings& ro_Reader = pco->ro_GetReaderSettings();
  const uint32_t n_Page = ro.i_Page < 0 ? 65001u : static_cast<uint32_t>(ro.i_Page);
  for (const auto eo : {CT_Convert_ReaderSettings::es_Document, CT_Convert_ReaderSettings::es_Fallback,
                        CT_Convert_ReaderSettings::es_Write})
    ro_Reader.v_SetCodePage(eo, n_Page);
  return true;
}

// Whether the two paths name one file (device and inode; also through
// other names, links included).
bool sb_SameFile(const std::string& o_Left, const std::string& o_Right)
{
  struct stat so_Left
  {
  }, so_Right{};
  return ::stat(o_Left.c_str(), &so_Left) == 0 && ::stat(o_Right.c_str(), &so_Right) == 0 &&
         so_Left.st_dev == so_Right.st_dev && so_Left.st_ino == so_Right.st_ino;
}

// Runs the road into a new file beside the output and renames it over the
// output only when the road is done: an output that is there stays as it
// was when the road fails, and one of the inputs (ao_Inputs, and the
// settings file) is refused before anything is written. False with the
// error pending.
template <class F>
bool sb_WriteFile(const std::string& o_Path, const std::vector<std::string>& ao_Inputs, F&& f_Road)
{
  for (const std::string& o_Input : ao_Inputs)
    if (sb_SameFile(o_Path, o_Input))
    {
      const std::u16string o_Output16 = CT_WinFile::so_FromUtf8(o_Path), o_Input16 = CT_WinFile::so_FromUtf8(o_Input);
      CT_ErrorManager::spco_ErrorManager->v_SetError(CT_FileSystem::sn_AccessDenied,
                                                     u"%s is the input %s: the output must be another file",
                                                     o_Output16.c_str(), o_Input16.c_str());
      return false;
    }
  // An output that is there and no regular file is never renamed over: a
  // character device or a pipe (/dev/null, a terminal, a FIFO) takes the
  // result as it is made, as a shell's redirection would give it; anything
  // else (a folder, a block device, a socket) is refused.
  struct stat so_Target
  {
  };
  if (::stat(o_Path.c_str(), &so_Target) == 0 && !S_ISREG(so_Target.st_mode))
  {
    if (!S_ISCHR(so_Target.st_mode) && !S_ISFIFO(so_Target.st_mode))
    {
      const std::u16string o_Output16 = CT_WinFile::so_FromUtf8(o_Path);
      CT_ErrorManager::spco_ErrorManager->v_SetError(
        CT_FileSystem::sn_AccessDenied,
        u"%s is not a regular file: the output must be a file, a character device or a pipe", o_Output16.c_str());
      return false;
    }
    CT_FileOutput o_File(o_Path, CT_FileOutput::et_Append);
    const bool b_Done = o_File.vb_Open() && f_Road(&o_File);
    o_File.vv_Close();
    return b_Done && !CT_ErrorManager::spco_ErrorManager->b_IsPending();
  }
  // An output that is a symbolic link is replaced where it points, as a
  // write in place would: the temporary file goes beside that file and the
  // link stays a link.
  std::error_code o_Error;
  std::filesystem::path o_Output = std::filesystem::weakly_canonical(o_Path, o_Error);
  if (o_Error)
    o_Output = o_Path;
  std::string o_Temporary = (o_Output.parent_path() / ("." + o_Output.filename().string() + ".XXXXXX")).string();
  const int h_Reserved = ::mkstemp(o_Temporary.data());
  if (h_Reserved < 0)
  {
    CT_FileSystem::sv_SetFileError(errno, o_Path);
    return false;
  }
  // The output's mode: an existing output's, else what a new file gets.
  struct stat so_Existing
  {
  };
  const mode_t n_Mask = ::umask(0);
  ::umask(n_Mask);
  ::fchmod(h_Reserved, ::stat(o_Path.c_str(), &so_Existing) == 0 ? so_Existing.st_mode & 07777 : 0666 & ~n_Mask);
  ::close(h_Reserved);
  bool b_Done = false;
  {
    CT_FileOutput o_File(o_Temporary);
    if (o_File.vb_Open())
    {
      b_Done = f_Road(&o_File);
      o_File.vv_Close();
    }
  }
  if (b_Done && !CT_ErrorManager::spco_ErrorManager->b_IsPending() &&
      ::rename(o_Temporary.c_str(), o_Output.c_str()) != 0)
    CT_FileSystem::sv_SetFileError(errno, o_Path);
  if (!b_Done || CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    ::unlink(o_Temporary.c_str());
    return false;
  }
  return true;
}

int si_Run(const std::string& o_Command, const st_Options& ro)
{
  const std::vector<std::string>& ao = ro.ao_Files;
  CT_Convert_SGMLSettings o_Settings;
  const CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
  if (o_Command == "check-settings" && ao.size() == 1)
  {
    st_Options o_Check = ro;
    o_Check.o_Settings = ao[0];
    if (!sb_LoadSettings(o_Check, &o_Settings))
      return si_Failed();
    std::printf("%s: good\n", ao[0].c_str());
    return tool_help::si_Done;
  }
  if (o_Command == "to-rtf" && ao.size() == 2)
  {
    if (!sb_LoadSettings(ro, &o_Settings))
      return si_Failed();
    const bool b_Done = sb_WriteFile(ao[1], {ao[0], ro.o_Settings}, [&](CT_Output* pco_Output) {
      CT_RTFEmitter o_Rtf(pco_Output, 1, 1, 1);
      Filter::CT_CRLFFilter o_Filter(&o_Rtf, Filter::CT_CRLFFilter::es_Blanks, &ro_Reader);
      return sb_IsHTML(ao[0], ro.o_Reader) ? CT_HTMLReader(&o_Filter, ao[0], &ro_Reader).b_Read()
                                           : CT_SGMLReader(&o_Filter, ao[0], &ro_Reader).b_Read();
    });
    return b_Done ? tool_help::si_Done : si_Failed();
  }
  if (o_Command == "from-rtf" && ao.size() == 2)
  {
    if (!sb_LoadSettings(ro, &o_Settings))
      return si_Failed();
    const bool b_Done = sb_WriteFile(ao[1], {ao[0], ro.o_Settings}, [&](CT_Output* pco_Output) {
      CT_SGMLEmitter o_Markup(pco_Output, &ro_Reader, ro.i_Page);
      return CT_RTFFileReader(&o_Markup, ao[0]).b_Read();
    });
    return b_Done ? tool_help::si_Done : si_Failed();
  }
  if (o_Command == "tmx-to-rtf" && ao.size() == 2)
  {
    std::u16string o_FileName;
    const bool b_Done = sb_WriteFile(ao[1], {ao[0], ro.o_Settings}, [&](CT_Output* pco_Output) {
      CT_RTFEmitter o_Rtf(pco_Output, 1, 1, 1);
      CT_TMXReader o_Reader(&o_Rtf, ao[0]);
      const bool b = o_Reader.b_Read();
      o_FileName = o_Reader.o_GetFileName();
      return b;
    });
    if (!b_Done)
      return si_Failed();
    if (!o_FileName.empty())
      std::printf("document: %s\n", CT_WinFile::so_ToUtf8(o_FileName).c_str());
    return tool_help::si_Done;
  }
  if (o_Command == "rtf-to-bif" && ao.size() == 3)
  {
    if (!sb_LoadSettings(ro, &o_Settings))
      return si_Failed();
    const unsigned n_Source = CT_TMXValues::sn_LocaleOfCode(ro.o_Source);
    const unsigned n_Target = CT_TMXValues::sn_LocaleOfCode(ro.o_Target);
    if (n_Source == 0 || n_Target == 0)
    {
      std::fprintf(stderr, "qlx-convert: unknown language %s\n", (n_Source == 0 ? ro.o_Source : ro.o_Target).c_str());
      return tool_help::si_Usage;
    }
    const bool b_Done = sb_WriteFile(ao[2], {ao[0], ao[1], ro.o_Settings}, [&](CT_Output* pco_Output) {
      CT_TMXEmitter o_Tmx(pco_Output, n_Source, n_Target, o_Settings.ro_GetTagFormat(), o_Settings.ro_GetTagFormat(),
                          ao[1], ro.o_Settings);
      CT_TMXHeader& ro_Header = o_Tmx.ro_GetHeader();
      ro_Header.o_CreationToolVersion = u"1";
      ro_Header.n_DataType = sb_IsHTML(ao[1], ro.o_Reader) ? CT_TMXHeader::eo_DataHTML : CT_TMXHeader::eo_DataSGML;
      ro_Header.n_OEncoding = ro.b_Unicode ? CT_TMXHeader::eo_EncodingUnicode : 0;
      return CT_RTFFileReader(&o_Tmx, ao[0]).b_Read();
    });
    return b_Done ? tool_help::si_Done : si_Failed();
  }
  std::fputs(sacz_Usage, stderr);
  return tool_help::si_Usage;
}
}  // namespace

int main(int argc, char** argv)
{
  if (tool_help::sb_PrintHelp(argc, argv, sacz_Usage))
    return tool_help::si_Done;
  if (argc < 2)
  {
    std::fputs(sacz_Usage, stderr);
    return tool_help::si_Usage;
  }
  st_Options o;
  for (int i = 2; i < argc; ++i)
  {
    const std::string o_Arg = argv[i];
    const bool b_Value = i + 1 < argc;
    if (o_Arg == "--settings" && b_Value)
      o.o_Settings = argv[++i];
    else if (o_Arg == "--reader" && b_Value)
      o.o_Reader = argv[++i];
    else if (o_Arg == "--page" && b_Value)
      o.i_Page = std::atoi(argv[++i]);
    else if (o_Arg == "--source" && b_Value)
      o.o_Source = argv[++i];
    else if (o_Arg == "--target" && b_Value)
      o.o_Target = argv[++i];
    else if (o_Arg == "--unicode")
      o.b_Unicode = true;
    else if (o_Arg.rfind("--", 0) == 0)
    {
      std::fputs(sacz_Usage, stderr);
      return tool_help::si_Usage;
    }
    else
      o.ao_Files.push_back(o_Arg);
  }
  return si_Run(argv[1], o);
}
