// qlx-tm import and export: a TM from and into pairs and the exchange
// formats (TmTool.cpp). Both go through the TM's import loop and export;
// the tool adds what a user needs around them: the format from the file,
// refusals by content, standard input and output, progress, the summary and
// the report.
#include "Foundation/Database/Database/DatabaseError.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/CountText.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/tm/TmTool.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace tm_tool
{
namespace
{
// The format names of the command line, their codes and the extensions
// that stand for them (the drivers refuse a code their direction lacks).
constexpr struct
{
  const char* qccz_Name;
  int i_Format;
  const char* qccz_Import;  // the extension that means this format on import, or null
  const char* qccz_Export;  // on export
} saso_Formats[] = {
  {"tsv", es_FormatTSV, ".tsv", nullptr},          {"tmx", es_FormatTMX, ".tmx", ".tmx"},
  {"tmwin", es_FormatTMWIN, nullptr, ".txt"},      {"tmwin1", es_FormatTMWIN1, nullptr, nullptr},
  {"tmdos", es_FormatTMDOS, ".dos", ".dos"},       {"logos", es_FormatLogos, nullptr, nullptr},
  {"systran", es_FormatSystran, nullptr, nullptr}, {"tm2", es_FormatTM2, nullptr, nullptr},
};

std::string so_Lower(std::string o)
{
  std::transform(o.begin(), o.end(), o.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return o;
}

int sn_FormatCode(const std::string& o_Name)
{
  for (const auto& so_Format : saso_Formats)
    if (so_Lower(o_Name) == so_Format.qccz_Name)
      return so_Format.i_Format;
  return -1;
}

const char* sqccz_FormatName(int i_Format)
{
  for (const auto& so_Format : saso_Formats)
    if (so_Format.i_Format == i_Format)
      return so_Format.qccz_Name;
  return "?";
}

// The format of a file name's extension (case-blind), or -1.
int sn_FormatOfName(const std::string& o_File, bool b_Import)
{
  const size_t n_Dot = o_File.rfind('.');
  if (n_Dot == std::string::npos || o_File.find('/', n_Dot) != std::string::npos)
    return -1;
  const std::string o_Extension = so_Lower(o_File.substr(n_Dot));
  for (const auto& so_Format : saso_Formats)
  {
    const char* qccz = b_Import ? so_Format.qccz_Import : so_Format.qccz_Export;
    if (qccz != nullptr && o_Extension == qccz)
      return so_Format.i_Format;
  }
  return -1;
}

// A temporary file removed when the object goes.
struct st_TempFile
{
  std::string o_Path;
  ~st_TempFile()
  {
    if (!o_Path.empty())
      ::unlink(o_Path.c_str());
  }
  bool b_Make(const char* qccz_Suffix)
  {
    const char* qccz_Dir = std::getenv("TMPDIR");
    std::string o = std::string(qccz_Dir && *qccz_Dir ? qccz_Dir : "/tmp") + "/qlx-tm-XXXXXX" + qccz_Suffix;
    const int i_File = ::mkstemps(o.data(), static_cast<int>(std::strlen(qccz_Suffix)));
    if (i_File < 0)
      return false;
    ::close(i_File);
    o_Path = o;
    return true;
  }
};

bool sb_Copy(std::istream& o_In, std::ostream& o_Out)
{
  // Nothing to copy is no failure (the stream would say so).
  if (o_In.peek() == std::char_traits<char>::eof())
    return true;
  o_Out << o_In.rdbuf();
  return !o_Out.fail();
}

// What the first bytes of a file say it is.
struct st_Sniff
{
  bool b_Xml = false;  // begins with a tag (after a byte-order mark and blanks)
  bool b_Po = false;   // lines of a gettext catalog
};

st_Sniff so_Sniff(const std::string& o_Path)
{
  st_Sniff so;
  std::ifstream o_In(o_Path, std::ios::binary);
  std::string o_Head(4096, '\0');
  o_In.read(o_Head.data(), static_cast<std::streamsize>(o_Head.size()));
  o_Head.resize(static_cast<size_t>(o_In.gcount()));
  size_t n = o_Head.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (o_Head.starts_with("\xFF\xFE") || o_Head.starts_with("\xFE\xFF"))
  {
    so.b_Xml = true;  // UTF-16: only XML comes in it here
    return so;
  }
  while (n < o_Head.size() && std::isspace(static_cast<unsigned char>(o_Head[n])))
    ++n;
  so.b_Xml = n < o_Head.size() && o_Head[n] == '<';
  std::istringstream o_Lines(o_Head);
  for (std::string o_Line; std::getline(o_Lines, o_Line);)
    if (o_Line.starts_with("msgid \"") || o_Line.starts_with("msgstr \"") || o_Line.starts_with("msgctxt \""))
      so.b_Po = true;
  return so;
}

std::string so_TargetCodes(const CT_TranslationMemory& ro_TM)
{
  std::string o;
  const st_TMSetup& ro = *ro_TM.pcso_GetSetup();
  for (unsigned t = 0; t < ro.n_Targets && t < st_TMSetup::sn_MaxTargets; ++t)
  {
    std::string o_Code;
    CT_Language::sv_MakeLanguageCode(o_Code, ro.aso_Targets[t].n_Primary, ro.aso_Targets[t].n_Sub);
    o += (t != 0 ? " or " : "") + o_Code;
  }
  return o;
}

// The import's listener: the report file, and the reasons seen, for the
// diagnosis of an import that did nothing.
class CT_ToolReport : public CT_ExchangeReport
{
public:
  explicit CT_ToolReport(std::ostream* po_Out) : m_po_Out(po_Out)
  {
    if (m_po_Out != nullptr)
      *m_po_Out << "line\tunit\toutcome\treason\tsource\n";
  }
  void vv_Note(et_Note e_Note, unsigned n_Unit, unsigned n_Line, std::u16string_view o_Source,
               std::string_view o_Reason) override
  {
    static const char* const saqccz_Outcomes[] = {"invalid", "same",     "left alone",      "markup lost",
                                                  "dropped", "not kept", "language skipped"};
    if (e_Note == es_Invalid)
    {
      ++m_n_Invalid;
      if (o_Reason.find("columns, not 2 or 3") != std::string_view::npos)
        ++m_n_Columns;
      else if (o_Reason.starts_with("no variant in a target language"))
        ++m_n_NoTarget;
      else if (o_Reason.starts_with("no variant in the TM's source language"))
        ++m_n_NoSource;
    }
    if (e_Note == es_SkippedLanguage)
    {
      const size_t n_From = o_Reason.find(" in ") + 4, n_To = o_Reason.find(' ', n_From);
      m_o_Languages.emplace(o_Reason.substr(n_From, n_To - n_From));
    }
    if (m_po_Out == nullptr)
      return;
    std::string o_Text = so_Utf8(o_Source);
    std::replace_if(
      o_Text.begin(), o_Text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    *m_po_Out << n_Line << '\t' << n_Unit << '\t' << saqccz_Outcomes[e_Note] << '\t' << o_Reason << '\t' << o_Text
              << '\n';
  }
  // Without a report file only the reasons count.
  bool vb_WantsSources() const override { return m_po_Out != nullptr; }
  unsigned m_n_Invalid = 0, m_n_Columns = 0, m_n_NoTarget = 0, m_n_NoSource = 0;
  std::set<std::string, std::less<>> m_o_Languages;

private:
  std::ostream* m_po_Out;
};

// Why an import that added and updated nothing did so.
std::string so_WhyNothing(const CT_ToolReport& ro, const CT_TranslationMemory& ro_TM, int i_Format)
{
  const st_ImportCounts& so = ro.so_Counts;
  std::string o_Held;
  for (const std::string& o : ro.m_o_Languages)
    o_Held += (o_Held.empty() ? "" : ", ") + o;
  if (so.n_Read == 0)
    return "no units in this file";
  if (ro.m_n_Columns == so.n_Read)
    return "not a TSV of 2 or 3 columns (source TAB target, or id TAB source TAB target)";
  if (ro.m_n_NoTarget != 0 && ro.m_n_NoTarget + ro.m_n_NoSource == so.n_Invalid && so.n_Invalid == so.n_Read)
    return "no " + so_TargetCodes(ro_TM) + " variant in this file" + (o_Held.empty() ? "" : ": it holds " + o_Held);
  if (ro.m_n_NoSource == so.n_Read)
  {
    std::string o_Source;
    CT_Language::sv_MakeLanguageCode(o_Source, ro_TM.pcso_GetSetup()->so_Source.n_Primary,
                                     ro_TM.pcso_GetSetup()->so_Source.n_Sub);
    return "no " + o_Source + " variant in this file" + (o_Held.empty() ? "" : ": it holds " + o_Held);
  }
  if (so.n_Same + so.n_LeftAlone != 0 && so.n_Invalid + so.n_Same + so.n_LeftAlone + so.n_Filtered == so.n_Read)
    return "nothing new: the sentences of this file are stored already (" + std::to_string(so.n_Same) + " the same, " +
           std::to_string(so.n_LeftAlone) + " with another translation; --mode 1 merges, 2 overwrites)";
  (void)i_Format;
  return "no unit could be used (--report FILE lists why)";
}

// An import's summary after "imported FILE into TM (FORMAT): ".
void sv_PrintCounts(const st_ImportCounts& sc, unsigned n_Before, unsigned n_After)
{
  std::printf("read %u: added %u, updated %u, the same %u, left alone %u, invalid %u", sc.n_Read, sc.n_Added,
              sc.n_Updated, sc.n_Same, sc.n_LeftAlone, sc.n_Invalid);
  if (sc.n_Filtered != 0)
    std::printf(", filtered %u", sc.n_Filtered);
  std::printf("; languages skipped %u, markup lost %u, names dropped %u, ids and notes not kept %u; TUs %u -> %u\n",
              sc.n_SkippedLanguages, sc.n_LostMarkup, sc.n_DroppedNames, sc.n_NotKept, n_Before, n_After);
}

// The format an import reads: --format, else the file's content or name.
// -1 (with the reason on standard error) when the file is refused.
int sn_ImportFormat(const st_Arguments& so, const std::string& o_Path, const std::string& o_Shown)
{
  const st_Sniff so_What = so_Sniff(o_Path);
  if (so_What.b_Po)
  {
    std::fprintf(stderr,
                 "qlx-tm: %s: a gettext catalog (PO file), not pairs or TMX: convert it into pairs first\n"
                 "(\"msgid TAB msgstr\" a line) or into TMX\n",
                 o_Shown.c_str());
    return -1;
  }
  int i_Format = so.b_Has("format") ? sn_FormatCode(so.o_Last("format")) : sn_FormatOfName(o_Shown, true);
  if (!so.b_Has("format") && (i_Format < 0 || so_What.b_Xml))
    i_Format = so_What.b_Xml ? es_FormatTMX : es_FormatTSV;
  if (i_Format == es_FormatTMX && !so_What.b_Xml)
  {
    std::fprintf(stderr, "qlx-tm: %s: not a TMX file (it does not begin with an XML tag)\n", o_Shown.c_str());
    return -1;
  }
  if (i_Format == es_FormatTSV && so_What.b_Xml)
  {
    std::fprintf(stderr, "qlx-tm: %s: not a TSV of 2 or 3 columns: it holds XML (TMX is read with --format tmx)\n",
                 o_Shown.c_str());
    return -1;
  }
  return i_Format;
}
}  // namespace

int sn_Import(const std::vector<std::string>& ao_Arguments)
{
  st_Arguments so;
  if (!sb_Parse(ao_Arguments, {"password", "user", "format", "mode", "report"}, {"progress"}, &so) ||
      so.ao_Positional.size() != 2)
    return si_Usage;
  unsigned n_Mode = 0;
  if (!sb_Number(so, "mode", 0, 0, 4, &n_Mode))
    return si_Usage;
  if (so.b_Has("format") && (sn_FormatCode(so.o_Last("format")) < 0 || so_Lower(so.o_Last("format")) == "tmwin1"))
  {
    std::fprintf(stderr, "qlx-tm: --format %s: import reads tsv, tmx, tmwin, tmdos, tm2, logos or systran\n",
                 so.o_Last("format").c_str());
    return si_Usage;
  }
  const std::string& o_Shown = so.ao_Positional[1] == "-" ? std::string("standard input") : so.ao_Positional[1];
  st_TempFile o_Stdin;
  std::string o_Path = so.ao_Positional[1];
  if (o_Path == "-")
  {
    std::ofstream o_Out;
    if (o_Stdin.b_Make(".in"))
      o_Out.open(o_Stdin.o_Path, std::ios::binary);
    if (!o_Out || !sb_Copy(std::cin, o_Out))
    {
      std::fprintf(stderr, "qlx-tm: standard input: cannot keep it in a temporary file\n");
      return si_Failed;
    }
    o_Path = o_Stdin.o_Path;
  }
  else if (::access(o_Path.c_str(), R_OK) != 0)
  {
    std::fprintf(stderr, "qlx-tm: %s: cannot read it: %s\n", o_Shown.c_str(), std::strerror(errno));
    return si_Failed;
  }
  const int i_Format = sn_ImportFormat(so, o_Path, o_Shown);
  if (i_Format < 0)
    return si_Failed;
  std::ofstream o_ReportFile;
  if (so.b_Has("report"))
  {
    o_ReportFile.open(so.o_Last("report"));
    if (!o_ReportFile)
    {
      std::fprintf(stderr, "qlx-tm: %s: cannot write the report\n", so.o_Last("report").c_str());
      return si_Failed;
    }
  }

  CT_Watch o_Watch(sb_ShowProgress(so));
  st_TMExchangeSettings so_Settings;
  so_Settings.i_Format = i_Format;
  so_Settings.i_ExistingTUMode = static_cast<int>(n_Mode);
  // The TM is held exclusively: units are added without the fuzzy index,
  // which is rebuilt once at the end.
  so_Settings.i_LargeImport = 1;
  so_Settings.o_UserName = so_UserName(so.o_Last("user"));
  so_Settings.o_File = CT_WinFile(o_Path.c_str());
  // An import that would store nothing writes nothing, not even the
  // logon: a look at level 1 (which logs on without writing) decides the units without
  // writing, and the import proper runs once it meets a unit to store.
  {
    std::ostringstream o_Lines;
    CT_ToolReport o_Look(so.b_Has("report") ? &o_Lines : nullptr);
    auto po = spo_Open(so, CT_TranslationMemory::si_LevelReadOnlyFile, &o_Watch);
    const bool b_MayImport = po->i_GetGrantedLevel() >= CT_TranslationMemory::si_LevelExclusive;
    const unsigned n_Count = po->b_IsOpen() && b_MayImport ? po->n_GetTUCount() : 0;
    if (po->b_IsOpen() && b_MayImport)
    {
      so_Settings.b_DryRun = true;
      so_Settings.pco_Report = &o_Look;
      po->v_Import(&so_Settings);
      so_Settings.b_DryRun = false;
    }
    if (const int i = sn_ReportError(so.ao_Positional[0]))
      return i;
    // A fuzzy index behind its data file (an import stopped before its
    // rebuild) catches up here even when this import adds nothing: the
    // exclusive open below learns the rows it lacks.
    const unsigned n_Behind =
      b_MayImport && !o_Look.b_WouldWrite && !po->b_IsIndexDamaged() ? po->n_GetRowsBehind() : 0;
    if (const int i = sn_ReportError(so.ao_Positional[0]))
      return i;
    if (n_Behind != 0)
    {
      po->vv_Close();
      po = spo_Open(so, CT_TranslationMemory::si_LevelExclusive, &o_Watch);
      const unsigned n_Left = po->b_IsOpen() ? po->n_GetRowsBehind() : n_Behind;
      if (const int i = sn_ReportError(so.ao_Positional[0]))
        return i;
      o_Watch.v_EndLine();
      if (n_Left != 0)
      {
        std::fprintf(stderr, "qlx-tm: %s: the fuzzy index is still %s behind the data file\n",
                     so.ao_Positional[0].c_str(), so_Counted(n_Left, "unit").c_str());
        return si_Failed;
      }
      std::printf("%s: the fuzzy index caught up with the %s a stopped import left without %s\n",
                  so.ao_Positional[0].c_str(), so_Counted(n_Behind, "unit").c_str(),
                  n_Behind == 1 ? "its row" : "their rows");
    }
    if (b_MayImport && !o_Look.b_WouldWrite)
    {
      o_ReportFile << o_Lines.str();
      std::printf("imported %s into %s (%s): ", o_Shown.c_str(), so.ao_Positional[0].c_str(),
                  sqccz_FormatName(i_Format));
      sv_PrintCounts(o_Look.so_Counts, n_Count, n_Count);
      std::fprintf(stderr, "qlx-tm: %s: nothing imported: %s\n", o_Shown.c_str(),
                   so_WhyNothing(o_Look, *po, i_Format).c_str());
      po->vv_Close();
      sn_ReportError(so.ao_Positional[0]);
      return si_Failed;
    }
  }
  auto po = spo_Open(so, CT_TranslationMemory::si_LevelExclusive, &o_Watch);
  // A TM whose fuzzy index is damaged takes no unit until it is rebuilt.
  if (po->b_IsOpen())
    po->b_RefuseForIndexDamage();
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  const unsigned n_Before = po->n_GetTUCount();
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  CT_ToolReport o_Report(so.b_Has("report") ? &o_ReportFile : nullptr);
  so_Settings.pco_Report = &o_Report;
  po->v_Import(&so_Settings);
  o_Watch.v_EndLine();
  const st_ImportCounts& sc = o_Report.so_Counts;
  // A rebuild committed whose files could not all be put in place: the
  // units are in, and any open of the TM puts the files in place; this one
  // tries at once.
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  bool b_SwitchPending = false;
  if (ro_Errors.b_IsPending() && ro_Errors.n_GetErrorCode() == CT_DatabaseError::sn_SwitchPending)
  {
    std::fprintf(stderr, "qlx-tm: %s: %s\n", so.ao_Positional[0].c_str(),
                 so_Utf8(ro_Errors.qcuz_GetErrorMessage()).c_str());
    ro_Errors.v_ClearError();
    po->vv_Close();
    ro_Errors.v_ClearError();
    po = spo_Open(so, CT_TranslationMemory::si_LevelExclusive, nullptr);
    b_SwitchPending = ro_Errors.b_IsPending();
    if (b_SwitchPending)
      std::fprintf(stderr, "qlx-tm: %s: the files are still not in place: %s\n", so.ao_Positional[0].c_str(),
                   so_Utf8(ro_Errors.qcuz_GetErrorMessage()).c_str());
    else
      std::fprintf(stderr, "qlx-tm: %s: the files are in place now\n", so.ao_Positional[0].c_str());
    ro_Errors.v_ClearError();
  }
  if (b_SwitchPending)
  {
    std::printf("imported %s into %s (%s): read %u: added %u, updated %u, invalid %u; committed, the TM's next "
                "open finishes it\n",
                o_Shown.c_str(), so.ao_Positional[0].c_str(), sqccz_FormatName(i_Format), sc.n_Read, sc.n_Added,
                sc.n_Updated, sc.n_Invalid);
    return si_Done;
  }
  if (const int i = sn_ReportError(o_Shown))
  {
    std::fprintf(stderr, "qlx-tm: %s: the import stopped after unit %u; what it stored stays\n", o_Shown.c_str(),
                 sc.n_Read);
    po->vv_Close();
    sn_ReportError(so.ao_Positional[0]);
    return i;
  }
  const unsigned n_After = po->n_GetTUCount();
  po->vv_Close();
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  std::printf("imported %s into %s (%s): ", o_Shown.c_str(), so.ao_Positional[0].c_str(), sqccz_FormatName(i_Format));
  sv_PrintCounts(sc, n_Before, n_After);
  if (sc.n_Added + sc.n_Updated == 0)
  {
    std::fprintf(stderr, "qlx-tm: %s: nothing imported: %s\n", o_Shown.c_str(),
                 so_WhyNothing(o_Report, *po, i_Format).c_str());
    return si_Failed;
  }
  return si_Done;
}

int sn_Export(const std::vector<std::string>& ao_Arguments)
{
  st_Arguments so;
  if (!sb_Parse(ao_Arguments, {"format", "password", "user"}, {"progress", "lossy"}, &so) ||
      so.ao_Positional.size() != 2)
    return si_Usage;
  const std::string& o_Target = so.ao_Positional[1];
  int i_Format = so.b_Has("format") ? sn_FormatCode(so.o_Last("format")) : sn_FormatOfName(o_Target, false);
  if (i_Format < 0 || i_Format == es_FormatTSV || i_Format == es_FormatTM2)
  {
    if (so.b_Has("format"))
      std::fprintf(stderr, "qlx-tm: --format %s: export writes tmx, tmwin, tmwin1, tmdos, logos or systran\n",
                   so.o_Last("format").c_str());
    else
      std::fprintf(stderr, "qlx-tm: %s: give --format (the extension .tmx, .txt or .dos names one)\n",
                   o_Target.c_str());
    return si_Usage;
  }
  const std::string o_Shown = o_Target == "-" ? std::string("standard output") : o_Target;
  CT_Watch o_Watch(sb_ShowProgress(so));
  // A damaged data file costs its damaged records, not the export: the
  // readable ones are written and the damage reported.
  auto po = spo_Open(so, CT_TranslationMemory::si_LevelReadOnly, &o_Watch, true);
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  st_TempFile o_Stdout;
  if (o_Target == "-" && !o_Stdout.b_Make(".out"))
  {
    std::fprintf(stderr, "qlx-tm: standard output: cannot make a temporary file\n");
    return si_Failed;
  }
  st_TMExchangeSettings so_Settings;
  so_Settings.i_Format = i_Format;
  so_Settings.o_File = CT_WinFile((o_Target == "-" ? o_Stdout.o_Path : o_Target).c_str());
  so_Settings.i_Lossy = so.b_Has("lossy") ? 1 : 0;
  // Each unit left out is named on standard error.
  struct CT_Refusals : CT_ExchangeReport
  {
    void vv_Note(et_Note, unsigned n_Unit, unsigned, std::u16string_view o_Source, std::string_view o_Reason) override
    {
      std::fprintf(stderr, "qlx-tm: TU %u not exported: %.*s%s%s\n", n_Unit, static_cast<int>(o_Reason.size()),
                   o_Reason.data(), o_Source.empty() ? "" : ": ", so_Utf8(o_Source).c_str());
    }
  } o_Refusals;
  so_Settings.pco_Report = &o_Refusals;
  struct CT_Counts : CT_Forum
  {
    void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
    {
      if (n_Code != CT_MatrixDatabase::sn_NotifyExportDone || o_Args.ao_Get().size() != 2)
        return;
      m_n_Exported = o_Args.ao_Get()[0].n_Unsigned;
      m_n_Read = o_Args.ao_Get()[1].n_Unsigned;
    }
    uint64_t m_n_Exported = 0, m_n_Read = 0;
  } o_Counts;
  po->vv_AddListener(&o_Counts);
  po->v_ExportFile(&so_Settings);
  po->vv_RemoveListener(&o_Counts);
  o_Watch.v_EndLine();
  if (const int i = sn_ReportError(o_Shown))
    return i;
  if (o_Target == "-")
  {
    std::ifstream o_In(o_Stdout.o_Path, std::ios::binary);
    std::fflush(stdout);
    std::cout << o_In.rdbuf();
    std::cout.flush();
  }
  std::fprintf(o_Target == "-" ? stderr : stdout, "exported %llu of %llu records into %s (%s)",
               static_cast<unsigned long long>(o_Counts.m_n_Exported),
               static_cast<unsigned long long>(o_Counts.m_n_Read), o_Shown.c_str(), sqccz_FormatName(i_Format));
  if (o_Refusals.n_NotExported != 0)
    std::fprintf(o_Target == "-" ? stderr : stdout, "; not exported %u (characters the format cannot carry)",
                 o_Refusals.n_NotExported);
  if (o_Refusals.n_Damaged != 0)
    std::fprintf(o_Target == "-" ? stderr : stdout, "; damaged records stepped over %u", o_Refusals.n_Damaged);
  // Damage met as the TM opened: its records are not in the walk at all.
  const bool b_OpenedPastDamage = po->b_IsDataDamaged();
  if (b_OpenedPastDamage)
    std::fprintf(o_Target == "-" ? stderr : stdout, "; the records lost to the data file's damage not among them");
  std::fprintf(o_Target == "-" ? stderr : stdout, "\n");
  po->vv_Close();
  if (const int i = sn_ReportError(so.ao_Positional[0]))
    return i;
  if (o_Refusals.n_Damaged != 0 || b_OpenedPastDamage)
  {
    std::fprintf(stderr,
                 "qlx-tm: %s: the TM's data file is damaged: every readable unit is exported, the damaged "
                 "records are not; `qlx-tm check` on the TM reports the damage\n",
                 so.ao_Positional[0].c_str());
    return si_Failed;
  }
  if (o_Refusals.n_NotExported != 0)
  {
    std::fprintf(stderr, "qlx-tm: %s: %u TUs left out; --lossy writes them with escapes for what the format lacks\n",
                 o_Shown.c_str(), o_Refusals.n_NotExported);
    return si_Failed;
  }
  return si_Done;
}
}  // namespace tm_tool
