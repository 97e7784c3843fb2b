// CT_RTFFileReader: reads a working RTF file back (as CT_RTFEmitter wrote
// it, and as the batch tools changed it) and drives an emitter
// (Events/Emitter.h).
//
// What it reads, through the text library's RTF scanner:
//   - the style sheet, to know the character styles by name: a group in
//     the quelixExternal style is an external tag, one in quelixInternal an
//     internal tag, its text the tag's; neighbouring external groups come
//     as one external tag (a writer may cut long material in pieces), and
//     neighbouring pieces of text as one text; a file without a style sheet uses
//     the default sheet's numbers (cs5, cs6);
//   - "\ansicpgN" for the bytes of "\'hh" and of plain text (1252 when
//     absent or not supported), "\uN" with its "\ucN" fallback skipped;
//   - "\par" as a paragraph end, "\line" as a line break, "\tab" and the
//     character symbols as their characters; other words are formatting and
//     are dropped (markup has no place for it);
//   - the document TU markers (docs/formats/tu-markers.md) in the text,
//     whatever their formatting, as units: "{0>" the source, "<}N{>" the
//     target with value N, "<0}" the end. Inside a unit the sub-segment
//     markers ("{1>", "<1}") are the unit's structure, not its text: they
//     are dropped and the text between them kept; outside a unit they are
//     text.
//   - the destinations of the header (font and colour tables, information)
//     and every ignorable destination ("{\*...}") are skipped.
// The document start carries the "\ansicpg" page, not Unicode: a markup
// writer takes the page it is given, not the working file's.
//
// Errors (all with nothing sent to the emitter: the events are gathered
// and sent only when the whole file has been read):
//   - a file that cannot be read: the system error; a path that is no
//     regular file (a FIFO, a device, a folder) or a file larger than
//     sn_MaxInputBytes: sn_Convert_FileRefused (Files/DocumentFile.h),
//     before anything is read;
//   - input that is no RTF, that the scanner refuses (nesting, \bin), or
//     whose units are damaged (a marker out of place, a unit open at a
//     paragraph end or at the end): sn_InputError with the byte offset.
// Costs: one pass; the events are held in memory until the end. No
// recursion. Ownership: the emitter is the caller's. Threads: one.
#pragma once

#include "Convert/ConvertExport.h"

#include <cstdint>
#include <string>
#include <string_view>

class CT_Convert_Emitter;

class QLX_CONVERT_API CT_RTFFileReader
{
public:
  static constexpr uint32_t sn_InputError = 36002;
  // The largest working RTF file read: the events of a file take about
  // ten times its size in memory, so 128 MiB of RTF stays near 1.5 GB (a
  // working file of a real document is a few megabytes).
  static constexpr uint64_t sn_MaxInputBytes = uint64_t(128) << 20;

  CT_RTFFileReader(CT_Convert_Emitter* pco_Emitter, std::string o_Path);

  // Reads the file and sends its events; false with the error pending.
  bool b_Read();
  // Reads the RTF from memory instead of the file.
  bool b_ReadBytes(std::string_view o_Bytes);

private:
  CT_Convert_Emitter* m_pco_Emitter;
  std::string m_o_Path;
};
