// CT_LV_FileConversion: the base of every batch job. It decides what kind of
// file a listed document is (DocumentType.h gives the rules and the codes)
// and has the word processor turn a document into RTF and back.
//
// n_GetFileType(file, size out or null): opens the file for reading, reads at
// most sn_HeadBytes of its head, takes its byte size (into *pn_Size when
// given) and closes it again; a failure on closing is cleared. A failure on
// opening or reading leaves the error pending and gives 0; so does a path
// that is no regular file (a FIFO, a device, a folder: 36003, refused
// before it is opened, so that the run never waits on it).
// b_IsSupported(type): false with error 1 "WordPerfect not yet supported" for
// a WordPerfect document (no road turns one into RTF), true for every other
// type.
//
// v_ConvertWithWord(input, output): the word processor (DDE service
// "WinWord", topic "System") converts the input file into the output file;
// the output's extension says the format. The converter serves one
// conversion at a time (another job's, too): its answer to the initiate is
// awaited for as long as a conversion may take (sn_ConvertTimeoutMs), and a
// converter that is ending meanwhile is left for a new one (DDEClient.h).
// The request goes into the section
// "RTF Conversion" of the profile file "Quelix.INI" in the settings folder,
// keys "Input" and "Output", written as Unicode (the file is kept UTF-8), so
// a path in any script reaches the converter whole, and made absolute, so
// a path relative to the current folder means the same file to it. The command is
// "[quelixRTFConvert]" when "LocalizedWordBasic" of "Last Session" is set,
// else "[ToolsMacro .Name="quelixRTFConvert", .Run]", carried out with a
// limit of sn_ConvertTimeoutMs on the process clock. Speaks
// sn_NotifyConversionStart just before the command and
// sn_NotifyConversionEnd after it, whatever came of it. Errors: 50200
// "WinWord not loaded" when nobody serves the service (nothing spoken);
// 5 when the request cannot be written; 50201 "WinWord didn't perform RTF
// conversion. Check Quelix.dot!" when the command is refused, times out, or
// leaves no output file.
//
// sv_RegisterWordProcessor(folder): names the word-processor stand-in
// "WinWord" in that folder as the program that serves the service, so the
// DDE client starts it on first need (DDEServices.h), when the program is
// there and LibreOffice's soffice is on PATH; started so, it ends itself
// two minutes after its last conversation, or as soon as the program that
// started it has ended and no conversation is open. Without soffice it takes the
// entry away, and conversions find nobody (50200), as on a machine without
// the word processor; without the program in the folder it leaves the
// entry as it is. Leaves no error.
//
// The forum base is virtual: a job that derives from this class and from
// other forums has one forum, the job's own.
// Thread-safety: one object is used by one thread at a time, the thread that
// runs the process reactor (the conversion waits serve it).
#pragma once

#include "GUI/Batch/DocumentType.h"
#include "Platform/Basis/Core/Forum.h"

#include <cstdint>
#include <string>

class CT_String;
class CT_UString;

class CT_LV_FileConversion : public virtual CT_Forum
{
public:
  static constexpr unsigned sn_NotifyConversionStart = 1000500;
  static constexpr unsigned sn_NotifyConversionEnd = 1000501;
  static constexpr unsigned sn_ConvertTimeoutMs = 300000;
  static constexpr const char* sqccz_WordService = "WinWord";
  static constexpr const char* sqccz_WordTopic = "System";
  static constexpr const char16_t* sqcuz_RequestFile = u"Quelix.INI";
  static constexpr const char16_t* sqcuz_RequestSection = u"RTF Conversion";

  CT_LV_FileConversion() = default;
  ~CT_LV_FileConversion() override = default;
  CT_LV_FileConversion(const CT_LV_FileConversion&) = delete;
  CT_LV_FileConversion& operator=(const CT_LV_FileConversion&) = delete;

  unsigned n_GetFileType(const CT_String& o_File, uint64_t* pn_Size = nullptr);
  static bool sb_IsSupported(unsigned n_Type);
  void v_ConvertWithWord(const CT_UString& o_Input, const CT_UString& o_Output);
  static void sv_RegisterWordProcessor(const std::string& o_Folder);
};
