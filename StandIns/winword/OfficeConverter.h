// CT_OfficeConverter: converts documents with LibreOffice, for the word
// processor stand-in.
//
// The output's extension chooses the filter (case-blind): "rtf" Rich Text
// Format, "doc" MS Word 97, "docx" MS Word 2007 XML, "odt" writer8; any
// other extension is refused. The input's format is recognised by
// LibreOffice from its content.
//
// Where Python can import LibreOffice's UNO bridge, one headless soffice is
// started on first need and kept (a socket accept string on a free local
// port, a private profile in the work folder), and each conversion is a
// short Python script that loads the input hidden and stores it with the
// filter; a script that dies by a signal before it said the output was
// stored is run again, up to sn_BridgeTries times in all (its Python's UNO
// runtime now and then crashes in its own threads). Otherwise each
// conversion is its own
// "soffice --headless --convert-to" run with the same private profile. The
// destructor ends the kept soffice.
//
// A document converted to RTF gives its paragraph styles' outline levels to
// the RTF's style entries that lack them (quelix_outline_levels.py beside
// the conversion script): LibreOffice writes a heading style's level only
// while the style is in the outline numbering, which a document it made
// from RTF has left, so a document taken through RTF twice would lose its
// headings' levels. The script also takes the tools' character styles off
// what is no marker (LibreOffice gives deleted text, a shape's anchor and a
// bookmark the formatting of the character before them: a unit's hidden
// end marker).
//
// Failures answer false with a one-line reason. Not thread-safe: one
// conversion at a time.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

class CT_OfficeConverter
{
public:
  // The soffice program on PATH, or "" when there is none.
  static std::string so_FindOffice();
  // How often one conversion's script is run when it dies by a signal.
  static constexpr unsigned sn_BridgeTries = 3;
  // The filter for an output extension (without the dot), or null.
  static const char* sqccz_FilterFor(std::string_view o_Extension);

  // o_Office: the soffice program; o_Work: a folder of this converter's own
  // (profile and scratch files); o_Script: the UNO conversion script.
  CT_OfficeConverter(std::string o_Office, std::string o_Work, std::string o_Script);
  ~CT_OfficeConverter();
  CT_OfficeConverter(const CT_OfficeConverter&) = delete;
  CT_OfficeConverter& operator=(const CT_OfficeConverter&) = delete;

  bool b_Convert(const std::string& o_Input, const std::string& o_Output, std::string* po_Reason);

private:
  bool b_ConvertThroughBridge(const std::string& o_Input, const std::string& o_Output, const char* qccz_Filter,
                              std::string* po_Reason);
  bool b_ConvertOnce(const std::string& o_Input, const std::string& o_Output, std::string_view o_Extension,
                     const char* qccz_Filter, std::string* po_Reason);
  bool b_StartOffice(std::string* po_Reason);
  // Outline levels from the input into the RTF made of it; the RTF stays
  // as it is when that cannot be done.
  void v_KeepOutlineLevels(const std::string& o_Input, const std::string& o_Rtf);
  std::string o_ProfileUrl() const;

  std::string m_o_Office, m_o_Work, m_o_Script;
  int m_i_Bridge = -1;  // -1 not yet known, 0 no UNO bridge, 1 there
  pid_t m_i_OfficePid = -1;
  unsigned m_n_Port = 0;
};
