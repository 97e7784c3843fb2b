// qlx-batch: runs a batch job over documents with a TM, as the batch tools
// do, without the dialogs.
//   qlx-batch TM --log LOG --mode MODE [options] FILES...
// Writes LOG (the text log, which grows run by run) and the CSV report
// beside it; prints each skipped document, the totals' line and where the
// reports are on standard error. Analyse and count only read the TM;
// translate, cleanup and trademark write the documents back (and the TM,
// when they update it).
// Exit status 0 when every document went through, 1 when a document was
// skipped (the last line then says how many, as the log's closing line
// does), the run could not run, an output was refused or an export or the
// project TM failed, 2 for a wrong command line.
#include "GUI/Batch/CountingJob.h"
#include "GUI/Batch/FileAnalyze.h"
#include "GUI/Batch/FileCleanup.h"
#include "GUI/Batch/FileTranslate.h"
#include "GUI/Batch/TrademarkCheck.h"
#include "GUI/Shell/GlossariaInterface.h"
#include "StandIns/Glossary/GlossaryTerminology.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/CountText.h"
#include "Platform/Basis/Text/CodePage.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Printed in two cases: on standard output or wherever tool_help puts it when help is asked for,
// and on standard error after a wrong command line. The defaults and ranges it states are set
// elsewhere (the initialisers of st_Arguments, n_Minimum in si_Translate, the limits given to
// sb_Number), so a change there needs the same change here.
constexpr const char* sqccz_Help = "usage: qlx-batch TM --log LOG --mode MODE [options] FILES...\n"
                                   "Runs a batch job over the documents FILES with the translation memory TM\n"
                                   "(made with qlx-tm). RTF documents are read directly; Word and\n"
                                   "OpenDocument files (and other files) go through the word processor\n"
                                   "stand-in WinWord beside this program when LibreOffice is installed,\n"
                                   "else they are reported as skipped.\n"
                                   "  --log LOG        the text log (it grows run by run); the CSV report is\n"
                                   "                   LOG with the extension .csv, made anew, ';' separated\n"
                                   "  --mode MODE      analyse: how much of the documents the TM covers, in\n"
                                   "                   match bands from repetitions to no match, per document\n"
                                   "                   and for the job (docs/batch-reports.md); the TM is only\n"
                                   "                   read and no document changes\n"
                                   "                   count: counts the paragraphs and translation units of\n"
                                   "                   each document and changes nothing\n"
                                   "                   translate: pre-translates the documents from the TM\n"
                                   "                   cleanup: turns translated documents into clean target\n"
                                   "                   documents\n"
                                   "                   trademark: marks and lists the trademarks and the\n"
                                   "                   possible trademarks of source documents\n"
                                   "  --user NAME      the TM user (default: $USER)\n"
                                   "  --password TEXT  the TM's password for reading, when it has one\n"
                                   "Options of analyse:\n"
                                   "  --min-match N    the lowest fuzzy value looked for (default: the\n"
                                   "                   user's setting, 70); bands below it count as no match\n"
                                   "  --frequent FILE  exports the segments met at least --frequent-min times\n"
                                   "  --frequent-min N (default 2)\n"
                                   "  --unknown FILE   exports the segments whose best value was at most\n"
                                   "  --unknown-max N  N percent (default 74)\n"
                                   "  --frequent-format, --unknown-format FORMAT\n"
                                   "                   tmx (default) or tmwin (TM-WIN 2.x)\n"
                                   "  --project-tm TM2 makes the TM TM2 with the TM's setup that holds\n"
                                   "                   exactly the TUs of TM that were a segment's best hit\n"
                                   "  --analysis-tm A  keeps the analysis (a TM of the segments met and the\n"
                                   "                   TUs found) as the TM A, which a later run can use\n"
                                   "  --previous       with --analysis-tm naming a kept analysis: every\n"
                                   "                   segment met in that earlier run counts as a 100%\n"
                                   "                   match, the others are looked up in it\n"
                                   "  --replace-tm     --project-tm and --analysis-tm (without --previous)\n"
                                   "                   may replace a TM that exists there (everything it\n"
                                   "                   holds is lost); without it such a TM is refused\n"
                                   "No output (the log and its CSV report, the exports, the TMs) may be the\n"
                                   "TM, a file of another TM (.tmq, .iix, .mdf, .mtf, .mwf) or one of FILES:\n"
                                   "such a run is refused before anything is written, with status 1.\n"
                                   "Options of translate:\n"
                                   "  --min-match N    the lowest value a TU is put in with (default 100)\n"
                                   "  --segment-unknown  a sentence the TM has nothing for gets a copy of its\n"
                                   "                   source as its translation (else it stays as it is)\n"
                                   "  --update MODE    sentences translated before: none (default: only\n"
                                   "                   coloured), tm (a translation that differs from the\n"
                                   "                   TM's, or is new to it, is stored in the TM) or\n"
                                   "                   document (the TM's exact translation replaces the\n"
                                   "                   document's)\n"
                                   "  --terms MODE     for sentences the TM has nothing for, the terms the\n"
                                   "                   terminology program knows: none (default), replace\n"
                                   "                   (a term met once is replaced by its approved target)\n"
                                   "                   or annotate (a comment per term with its targets);\n"
                                   "                   needs the terminology program and term recognition\n"
                                   "  --glossary FILE  serves the glossary FILE (tab-separated, as the\n"
                                   "                   terminology stand-in reads it) as terminology program\n"
                                   "                   and term recognition for the run\n"
                                   "Options of cleanup:\n"
                                   "  --update MODE    none (default: every translated sentence is cleaned),\n"
                                   "                   keep (a sentence whose translation differs from the\n"
                                   "                   TM's exact one, or that the TM does not have, stays\n"
                                   "                   with its source, coloured), tm (such a translation is\n"
                                   "                   stored in the TM) or document (the TM's exact\n"
                                   "                   translation replaces the document's)\n"
                                   "Options of trademark (needs the terminology program, or --glossary):\n"
                                   "  --trademarks N   the number of the terminology program's index of\n"
                                   "                   trademarks (default 1)\n"
                                   "  --approved N     the number of its index of approved words (default 2)\n"
                                   "  --lists WHICH    the word lists written (tab-separated, .tm for the\n"
                                   "                   trademarks and .ptl for the possible ones): both\n"
                                   "                   (default: per document beside it, and for the job\n"
                                   "                   beside the log), document, job or none\n"
                                   "A document that cannot be read, converted or written back is skipped\n"
                                   "(named on standard error, \"File skipped!\" in the log) and the run goes\n"
                                   "on; the log's last line and this program's then say \"finished with N\n"
                                   "document(s) skipped\".\n"
                                   "Exit status: 0 every document done; 1 a document skipped, the run\n"
                                   "refused or failed; 2 a wrong command line.\n";

// The command line as typed. Values stay text here, because what is allowed depends on the mode:
// "--update keep" is parsed for every mode, accepted by si_Cleanup and refused by si_Translate. A
// value that the chosen mode does not use is not checked at all.
struct st_Arguments
{
  std::string o_TM, o_Log, o_Mode, o_User, o_Password;
  // An empty string means that the option was not given. o_MinMatch has no default here because
  // the modes differ: si_Analyse then keeps the value of the settings, si_Translate takes 100. The
  // defaults that are set here go through the same checks as typed values.
  std::string o_MinMatch, o_Frequent, o_FrequentMin = "2", o_FrequentFormat = "tmx", o_Unknown, o_UnknownMax = "74",
                                      o_UnknownFormat = "tmx", o_ProjectTM, o_AnalysisTM;
  bool b_Previous = false;
  bool b_ReplaceTM = false;
  std::string o_Update = "none", o_Terms = "none", o_Glossary;
  std::string o_Trademarks = "1", o_Approved = "2", o_Lists = "both";
  bool b_SegmentUnknown = false;
  // The order matters: the files are put into the job's list in this order, and CT_SkipReport
  // finds a document's name here by the number the job gives it.
  std::vector<std::string> ao_Files;
};

// Options and names may be mixed; the first name is the TM and the later ones are documents. "T
// --mode count a.rtf --log L b.rtf" gives the TM T and the files a.rtf and b.rtf. When an option
// is repeated, the last value stays. False means a wrong command line; nothing is printed here,
// the caller shows the help.
bool sb_Parse(int i_Count, char** aqccz, st_Arguments* pso)
{
  for (int i = 1; i < i_Count; ++i)
  {
    const std::string o = aqccz[i];
    // Points to the member that receives the option's value, so all options with a value share one
    // branch below. It is null for the flags, for plain names and for unknown options; the
    // branches after it tell these apart. A new option with a value needs only a line here and its
    // member.
    std::string* po_Value = o == "--log"               ? &pso->o_Log
                            : o == "--mode"            ? &pso->o_Mode
                            : o == "--user"            ? &pso->o_User
                            : o == "--password"        ? &pso->o_Password
                            : o == "--min-match"       ? &pso->o_MinMatch
                            : o == "--frequent"        ? &pso->o_Frequent
                            : o == "--frequent-min"    ? &pso->o_FrequentMin
                            : o == "--frequent-format" ? &pso->o_FrequentFormat
                            : o == "--unknown"         ? &pso->o_Unknown
                            : o == "--unknown-max"     ? &pso->o_UnknownMax
                            : o == "--unknown-format"  ? &pso->o_UnknownFormat
                            : o == "--project-tm"      ? &pso->o_ProjectTM
                            : o == "--analysis-tm"     ? &pso->o_AnalysisTM
                            : o == "--update"          ? &pso->o_Update
                            : o == "--terms"           ? &pso->o_Terms
                            : o == "--glossary"        ? &pso->o_Glossary
                            : o == "--trademarks"      ? &pso->o_Trademarks
                            : o == "--approved"        ? &pso->o_Approved
                            : o == "--lists"           ? &pso->o_Lists
                                                       : nullptr;
    // The flags have to be tested before the general test for "--" further down, which refuses
    // each option that is still unclaimed. That test also means that a file whose name begins with
    // "--" must be given with a folder, as in "./--x"; a single dash is taken as part of a name.
    if (o == "--previous")
      pso->b_Previous = true;
    else if (o == "--replace-tm")
      pso->b_ReplaceTM = true;
    else if (o == "--segment-unknown")
      pso->b_SegmentUnknown = true;
    else if (po_Value)
    {
      // Steps onto the value, and the loop's own step then passes it. An option at the very end
      // has no value and makes the command line wrong. The value is taken whatever it looks like:
      // "--log --mode" makes "--mode" the log's name.
      if (++i == i_Count)
        return false;
      *po_Value = aqccz[i];
    }
    else if (o.rfind("--", 0) == 0)
      return false;
    else if (pso->o_TM.empty())
      pso->o_TM = o;
    else
      pso->ao_Files.push_back(o);
  }
  // The log is required too, but main tests for it. Without this test a run could start with no
  // document in its list.
  return !pso->o_TM.empty() && !pso->o_Mode.empty() && !pso->ao_Files.empty();
}

// "1 document", "2 documents".
std::string so_Documents(size_t n)
{
  return so_Counted(n, "document");
}

// "1 segment", "2 segments".
std::string so_Segments(const st_LV_Counts& rso)
{
  return so_Counted(rso.an_Counts[st_LV_Counts::es_Segments], "segment");
}

// The error that is pending in the global error manager, as "text (code)". It has to be fetched
// before the error is cleared, which is why si_Analyse calls v_ClearError only after its last use.
std::string so_Message()
{
  const CT_ErrorManager* pcco = CT_ErrorManager::spco_ErrorManager;
  return CT_WinFile::so_ToUtf8(pcco->qcuz_GetErrorMessage()) + " (" + std::to_string(pcco->n_GetErrorCode()) + ")";
}

// Prints each skipped document as it happens, and the errors of the
// exports and the project TM after the run.
class CT_SkipReport final : public CT_Forum
{
public:
  // Keeps only the pointer, so the vector must outlive the report and must not change during the
  // run. Each caller passes the list of the st_Arguments that main holds.
  explicit CT_SkipReport(const std::vector<std::string>* pcao_Files) : m_pcao_Files(pcao_Files) {}
  // Called by the job for each notification; two kinds matter and the rest are ignored. A file
  // start only stores the document's number, and an error is then printed under that document's
  // name. This works because the start of a document is told before its errors.
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    // Argument 0 is a number in this notification and a text in an error, so it may be read only
    // once the code is known.
    if (n_Code == CT_LV_FileProcessing::sn_NotifyFileStart)
      m_n_Current = unsigned(o_Args.n_GetUnsigned(0));
    else if (n_Code != CT_LV_FileProcessing::sn_NotifyError)
      return;
    else if (m_n_Current > 0 && m_n_Current <= m_pcao_Files->size())
    {
      // A message that names the document itself (a file that cannot be
      // opened) is not prefixed with its name once more.
      const std::string& o_File = (*m_pcao_Files)[m_n_Current - 1];
      // Converted to UTF-8 first, so that the comparison below sets it against the file name in
      // the same encoding. For the file "a.rtf", the text "a.rtf: no access" is printed as it is,
      // while "no access" becomes "a.rtf: no access".
      const std::string o_Message = CT_WinFile::so_ToUtf8(o_Args.qcuz_GetText16(0));
      if (o_Message.starts_with(o_File + ": "))
        std::fprintf(stderr, "qlx-batch: %s\n", o_Message.c_str());
      else
        std::fprintf(stderr, "qlx-batch: %s: %s\n", o_File.c_str(), o_Message.c_str());
    }
    else
    {
      // Reached when no document is current: before the first file start, after v_EndRun, or with
      // a number beyond the list. Such an error is not in the job's count of skipped documents, so
      // b_Failed has to carry it to the exit status.
      std::fprintf(stderr, "qlx-batch: %s\n", CT_WinFile::so_ToUtf8(o_Args.qcuz_GetText16(0)).c_str());
      b_Failed = true;
    }
  }
  // The run is over: what is spoken now is no document's.
  void v_EndRun() { m_n_Current = 0; }
  // Set by an error that belongs to no document and not reset afterwards. An error of a document
  // leaves it alone, as si_Ended covers that case through the job's own count.
  bool b_Failed = false;

private:
  const std::vector<std::string>* m_pcao_Files;
  // Counted from 1, so number 1 is element 0 of the list; 0 means that no document is being
  // processed.
  unsigned m_n_Current = 0;
};

// Reads a whole number from 0 to n_Max. Zero passes, so a caller that needs at least 1 has to test
// for it. A number that is too large is still stored before false is returned ("101" with the
// limit 100 stores 101), so *pn may not be used after false.
bool sb_Number(const std::string& o_Text, unsigned n_Max, unsigned* pn)
{
  // Digits only, which refuses signs, blanks and an empty text. At most nine of them, so the
  // largest value is 999999999: it fits a 32-bit unsigned, and std::stoul can neither overflow nor
  // find nothing to convert. Leading zeros count towards the nine.
  if (o_Text.empty() || o_Text.size() > 9 || o_Text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *pn = unsigned(std::stoul(o_Text));
  return *pn <= n_Max;
}

// Case matters: "tmx" and "tmwin" are known, "TMX" is not. An unknown name leaves es_FormatNone in
// *pi, and that value is what makes the result false.
bool sb_Format(const std::string& o_Text, int* pi)
{
  *pi = o_Text == "tmx" ? es_FormatTMX : o_Text == "tmwin" ? es_FormatTMWIN : es_FormatNone;
  return *pi != es_FormatNone;
}

CT_UString so_Path(const std::string& o_Path)
{
  // Command line arguments are taken as UTF-8; the job classes want their paths as CT_UString.
  return CT_UString(CT_WinFile::so_FromUtf8(o_Path));
}

// The end of a run that went through: done when no document was skipped,
// else the count as the log's closing line has it, and failed.
int si_Ended(const CT_LV_FileProcessing& rco_Job)
{
  // The count is final only after v_ProcessFiles. The modes call this as their last output,
  // because the help promises this line as the program's last one.
  const unsigned n = rco_Job.n_GetSkipped();
  if (n == 0)
    return tool_help::si_Done;
  std::fprintf(stderr, "qlx-batch: finished with %s skipped\n", so_Documents(n).c_str());
  return tool_help::si_Failed;
}

// The analysis: the run, then the exports and the project TM asked for.
int si_Analyse(const st_Arguments& so, CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_Set)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  unsigned n_FrequentMin = 0, n_UnknownMax = 0;
  int i_FrequentFormat = 0, i_UnknownFormat = 0;
  // A given number goes straight into the settings, which the job receives below; without the
  // option the user's own value stays. Unlike in si_Translate, 0 is accepted.
  if (!so.o_MinMatch.empty() && !sb_Number(so.o_MinMatch, 100, &pco_Settings->n_MinMatch))
    return tool_help::si_Usage;
  // The numbers and formats are checked even when no export was asked for; the defaults pass. The
  // limit 1u << 30 (1073741824) is above any nine-digit number, so for --frequent-min the length
  // test in sb_Number is what decides. --previous needs --analysis-tm, since that names the kept
  // analysis to read.
  if (!sb_Number(so.o_FrequentMin, 1u << 30, &n_FrequentMin) || !sb_Number(so.o_UnknownMax, 100, &n_UnknownMax) ||
      !sb_Format(so.o_FrequentFormat, &i_FrequentFormat) || !sb_Format(so.o_UnknownFormat, &i_UnknownFormat) ||
      (so.b_Previous && so.o_AnalysisTM.empty()))
    return tool_help::si_Usage;

  CT_LV_FileAnalyze o_Job(pco_Error, pco_Settings, pco_Set);
  CT_SkipReport o_Report(&so.ao_Files);
  // Registered before the run so that no file start is missed; without it the report would not
  // know which document an error belongs to.
  o_Job.vv_AddListener(&o_Report);
  for (const std::string& o_File : so.ao_Files)
    o_Job.pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_File));
  // Set before the checks below: b_MayWriteLogs takes no path, so it can go only by what the job
  // has been given.
  o_Job.v_SetLogFile(so_Path(so.o_Log));
  if (!so.o_AnalysisTM.empty())
    o_Job.v_SetAnalysisTMName(so_Path(so.o_AnalysisTM));
  o_Job.v_SetReplaceTM(so.b_ReplaceTM);
  // Every output is looked at before anything is written (the analysis TM
  // by its preparation, the first write).
  using K = CT_LV_FileProcessing;
  // An output that was not asked for has an empty name and is passed over. The chain stops at the
  // first refusal, and then the analysis TM is not prepared. There is no else branch: a refusal is
  // expected to leave an error pending, and the two tests that follow act on it.
  if (o_Job.b_MayWriteLogs() && (so.o_Frequent.empty() || o_Job.b_MayWrite(so_Path(so.o_Frequent), K::es_OutputFile)) &&
      (so.o_Unknown.empty() || o_Job.b_MayWrite(so_Path(so.o_Unknown), K::es_OutputFile)) &&
      (so.o_ProjectTM.empty() || o_Job.b_MayWrite(so_Path(so.o_ProjectTM), K::es_OutputNewTM)))
    o_Job.v_PrepareAnalysisTM(nullptr, so.b_Previous);
  // Skipped after a refused output or a failed preparation, so that no document is processed and
  // no log is begun in a run that cannot go through.
  if (!pco_Errors->b_IsPending())
    o_Job.v_ProcessFiles("Analyse", false);
  // The one way out for three cases: an output refused, the analysis TM not prepared, or the run
  // itself failed. A skipped document is not among them; it is counted by the job and the run goes
  // on.
  if (pco_Errors->b_IsPending())
  {
    std::fprintf(stderr, "qlx-batch: %s\n", so_Message().c_str());
    return tool_help::si_Failed;
  }
  // Must come before the exports. Otherwise the last document would still be current: an export's
  // error would be printed under its name, b_Failed would stay false, and the program could end
  // with status 0.
  o_Report.v_EndRun();
  // The exports and the project TM use what the run has collected, so they come after it. Each is
  // tried even when the one before failed; their errors reach o_Report, and the status is settled
  // at the end.
  if (!so.o_Frequent.empty())
    o_Job.v_ExportFrequentPhrases(n_FrequentMin, so_Path(so.o_Frequent), i_FrequentFormat);
  if (!so.o_Unknown.empty())
    o_Job.v_ExportUnknownPhrases(n_UnknownMax, so_Path(so.o_Unknown), i_UnknownFormat);
  if (!so.o_ProjectTM.empty())
    o_Job.v_CreateProjectTM(nullptr, so_Path(so.o_ProjectTM));

  const CT_LV_AnalyzeCounter* pcco = o_Job.pco_GetAnalyzeCounter();
  // The bands run from 0 (repetitions) through 1 (100%) down to 6 (no match), and the line below
  // prints them in that order. A change of the bands in the counter has to be followed there.
  const auto n = [&](unsigned n_Band, st_LV_Counts::et_Count eo) { return pcco->m_aso_JobBands[n_Band].an_Counts[eo]; };
  // The number of documents is the number named on the command line, skipped ones included: with
  // three files and one skipped this says "3 documents", and si_Ended then reports the one.
  std::fprintf(stderr,
               "qlx-batch: %s: %s, %s; words by band: repetitions %u, 100%% %u, "
               "95-99%% %u, 85-94%% %u, 75-84%% %u, 50-74%% %u, no match %u\n",
               so_Documents(so.ao_Files.size()).c_str(), so_Segments(pcco->m_o_Job).c_str(),
               so_Counted(pcco->m_o_Job.an_Counts[st_LV_Counts::es_Words], "word").c_str(),
               n(0, st_LV_Counts::es_Words), n(1, st_LV_Counts::es_Words), n(2, st_LV_Counts::es_Words),
               n(3, st_LV_Counts::es_Words), n(4, st_LV_Counts::es_Words), n(5, st_LV_Counts::es_Words),
               n(6, st_LV_Counts::es_Words));
  // The CSV name is worked out here only for the message: "run.log" gives "run.csv", and a log
  // named "run" gives "run.csv" as well. It has to follow the same rule as the job that writes the
  // report.
  std::fprintf(stderr, "qlx-batch: log %s, CSV %s\n", so.o_Log.c_str(),
               std::filesystem::path(so.o_Log).replace_extension(".csv").string().c_str());
  // The errors are told; none is left for the program's end.
  pco_Errors->v_ClearError();
  // Called before b_Failed is looked at, so that the line about skipped documents also appears
  // when an export failed. Either of the two is enough for status 1.
  const int i_Status = si_Ended(o_Job);
  return o_Report.b_Failed ? tool_help::si_Failed : i_Status;
}
// The terminology of a run: the link to the glossary named (--glossary),
// served in this process, or to the terminology program registered for the
// user and the term recognition server beside this program.
struct st_Terminology
{
  // With b_Link the link is made; false (told on standard error) when the
  // glossary cannot be read or term recognition is not available.
  bool b_Make(const st_Arguments& so, const CT_LV_Settings* pcco_Settings, bool b_Link)
  {
    // The glossary is read even when no link is wanted, so a file that cannot be read stops a
    // translate run with "--terms none" too. Serving starts only after the file was read, and
    // before the link is made, so that the link finds it.
    if (!so.o_Glossary.empty())
    {
      std::string o_Error;
      if (!o_Served.ro_GetGlossary().b_ReadFile(so.o_Glossary, &o_Error))
      {
        std::fprintf(stderr, "qlx-batch: %s: %s\n", so.o_Glossary.c_str(), o_Error.c_str());
        return false;
      }
      o_Served.v_Serve(true);
    }
    // The case of translate without terms: pco_Link stays null and term recognition is not looked
    // for, so it need not be installed.
    if (!b_Link)
      return true;
    // Without a glossary served here the link finds the terminology program.
    pco_Link = o_Served.pco_MakeLink(0, pcco_Settings->n_TermMinMatch, pcco_Settings->n_TermSearchDepth);
    // Whether the link was made is told by the error manager, not by the pointer. This relies on
    // no error being pending beforehand; main ends the program earlier if there is one.
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
      return true;
    std::fprintf(stderr, "qlx-batch: term recognition: %s\n", so_Message().c_str());
    return false;
  }

  CT_GlossaryTerminology o_Served;            // serves with --glossary
  // Null until b_Make has made the link. The job is given this pointer, so the st_Terminology must
  // live longer than the job: si_Translate and si_Trademark declare it first, and it is therefore
  // destroyed last.
  CT_GlossariaInterface* pco_Link = nullptr;  // owned by o_Served
};

// Translate: the documents written back; the TM is written when asked
// to update it.
int si_Translate(const st_Arguments& so, CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_Set)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // Stays 100 when --min-match is not given; the fuzzy value in the user's settings plays no part
  // in this mode.
  unsigned n_Minimum = 100;
  // ~0u marks a word that is not known and is turned into a usage error below. "keep" ends there
  // too, as only the clean-up has it.
  const unsigned n_Update = so.o_Update == "none"       ? CT_LV_FileTranslate::es_UpdateNone
                            : so.o_Update == "tm"       ? CT_LV_FileTranslate::es_UpdateTM
                            : so.o_Update == "document" ? CT_LV_FileTranslate::es_UpdateDocument
                                                        : ~0u;
  const unsigned n_Terms = so.o_Terms == "none"       ? CT_LV_FileTranslate::es_TermsNone
                           : so.o_Terms == "replace"  ? CT_LV_FileTranslate::es_TermsReplace
                           : so.o_Terms == "annotate" ? CT_LV_FileTranslate::es_TermsAnnotate
                                                      : ~0u;
  // The range is 1 to 100; zero needs its own test because sb_Number lets it pass. All options are
  // checked before the glossary is read, so a wrong command line has no other effect.
  if ((!so.o_MinMatch.empty() && (!sb_Number(so.o_MinMatch, 100, &n_Minimum) || n_Minimum == 0)) || n_Update == ~0u ||
      n_Terms == ~0u)
    return tool_help::si_Usage;
  // The terminology link, when terms are asked for.
  st_Terminology so_Terminology;
  if (!so_Terminology.b_Make(so, pco_Settings, n_Terms != CT_LV_FileTranslate::es_TermsNone))
    return tool_help::si_Failed;
  // The link is null when no terms were asked for.
  CT_LV_FileTranslate o_Job(pco_Error, pco_Settings, pco_Set, so_Terminology.pco_Link);
  o_Job.v_SetOptions(n_Update, n_Terms, n_Minimum, so.b_SegmentUnknown);
  CT_SkipReport o_Report(&so.ao_Files);
  o_Job.vv_AddListener(&o_Report);
  // Inserted in the order of so.ao_Files, since o_Report turns the job's document number back into
  // a name by that order.
  for (const std::string& o_File : so.ao_Files)
    o_Job.pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_File));
  o_Job.v_SetLogFile(so_Path(so.o_Log));
  o_Job.v_ProcessFiles("Translate", false);
  // v_ProcessFiles returns nothing, so the error manager is asked. An error still pending here
  // means that the run as a whole failed, and no totals are printed; skipped documents are left to
  // si_Ended.
  if (pco_Errors->b_IsPending())
  {
    std::fprintf(stderr, "qlx-batch: %s\n", so_Message().c_str());
    return tool_help::si_Failed;
  }
  const CT_LV_TranslateCounter* pcco = o_Job.pcco_GetTranslateCounter();
  // The translated and updated figures count segments, like the total before them.
  std::fprintf(stderr, "qlx-batch: %s: %s, %u translated, %u updated, %s\n", so_Documents(so.ao_Files.size()).c_str(),
               so_Segments(pcco->m_o_Job).c_str(), pcco->m_o_JobTranslated.an_Counts[st_LV_Counts::es_Segments],
               pcco->m_o_JobUpdated.an_Counts[st_LV_Counts::es_Segments],
               so_Counted(pcco->m_n_JobTerms, "term").c_str());
  std::fprintf(stderr, "qlx-batch: log %s, CSV %s\n", so.o_Log.c_str(),
               std::filesystem::path(so.o_Log).replace_extension(".csv").string().c_str());
  return si_Ended(o_Job);
}
// Clean up: the documents written back; the TM is written when asked to
// update it.
int si_Cleanup(const st_Arguments& so, CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_Set)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // The words partly match those of si_Translate, but the values belong to CT_LV_FileCleanup and
  // are not to be exchanged with the other class's. "keep" exists only here and becomes
  // es_NoCleanup.
  const unsigned n_Update = so.o_Update == "none"       ? CT_LV_FileCleanup::es_UpdateNone
                            : so.o_Update == "keep"     ? CT_LV_FileCleanup::es_NoCleanup
                            : so.o_Update == "tm"       ? CT_LV_FileCleanup::es_UpdateTM
                            : so.o_Update == "document" ? CT_LV_FileCleanup::es_UpdateDocument
                                                        : ~0u;
  if (n_Update == ~0u)
    return tool_help::si_Usage;
  CT_LV_FileCleanup o_Job(pco_Error, pco_Settings, pco_Set);
  // The mode of updating has to be known before v_ProcessFiles, since it decides for each sentence
  // whether it is cleaned, kept, or stored.
  o_Job.v_SetOptions(n_Update);
  CT_SkipReport o_Report(&so.ao_Files);
  o_Job.vv_AddListener(&o_Report);
  for (const std::string& o_File : so.ao_Files)
    o_Job.pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_File));
  o_Job.v_SetLogFile(so_Path(so.o_Log));
  o_Job.v_ProcessFiles("Clean Up", false);
  if (pco_Errors->b_IsPending())
  {
    std::fprintf(stderr, "qlx-batch: %s\n", so_Message().c_str());
    return tool_help::si_Failed;
  }
  const CT_LV_CleanupCounter* pcco = o_Job.pcco_GetCleanupCounter();
  // Cleaned and updated are counted in segments, so with "--update keep" the cleaned figure can be
  // lower than the total.
  std::fprintf(stderr, "qlx-batch: %s: %s, %u cleaned, %u updated\n", so_Documents(so.ao_Files.size()).c_str(),
               so_Segments(pcco->m_o_Job).c_str(), pcco->m_o_JobCleaned.an_Counts[st_LV_Counts::es_Segments],
               pcco->m_o_JobUpdated.an_Counts[st_LV_Counts::es_Segments]);
  std::fprintf(stderr, "qlx-batch: log %s, CSV %s\n", so.o_Log.c_str(),
               std::filesystem::path(so.o_Log).replace_extension(".csv").string().c_str());
  return si_Ended(o_Job);
}

// Trademark check: the documents written back with their marks, and the
// word lists.
int si_Trademark(const st_Arguments& so, CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_Set)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  unsigned n_Trademarks = 0, n_Approved = 0;
  // "both" turns on the two flags together. "none" leaves both off, but so does a misspelt word:
  // "jobs" gives false twice, and only the comparison with "none" in the check below tells them
  // apart.
  const bool b_FileLists = so.o_Lists == "both" || so.o_Lists == "document";
  const bool b_JobLists = so.o_Lists == "both" || so.o_Lists == "job";
  // Both index numbers must lie between 1 and 999; sb_Number checks the upper end and the separate
  // tests keep out 0.
  if (!sb_Number(so.o_Trademarks, 999, &n_Trademarks) || n_Trademarks == 0 ||
      !sb_Number(so.o_Approved, 999, &n_Approved) || n_Approved == 0 ||
      (!b_FileLists && !b_JobLists && so.o_Lists != "none"))
    return tool_help::si_Usage;
  st_Terminology so_Terminology;
  // The link is always asked for here, unlike in si_Translate: the trademarks and approved words
  // come from the terminology, so without it the run ends before a document is touched.
  if (!so_Terminology.b_Make(so, pco_Settings, true))
    return tool_help::si_Failed;
  CT_LV_TrademarkCheck o_Job(pco_Error, pco_Settings, pco_Set, so_Terminology.pco_Link);
  // The numbers are at most 999 after the check above, so the conversion to int loses nothing.
  o_Job.v_SetOptions(int(n_Trademarks), int(n_Approved), b_FileLists, b_JobLists);
  CT_SkipReport o_Report(&so.ao_Files);
  o_Job.vv_AddListener(&o_Report);
  for (const std::string& o_File : so.ao_Files)
    o_Job.pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_File));
  o_Job.v_SetLogFile(so_Path(so.o_Log));
  o_Job.v_ProcessFiles("TrademarkChecker", false);
  if (pco_Errors->b_IsPending())
  {
    std::fprintf(stderr, "qlx-batch: %s\n", so_Message().c_str());
    return tool_help::si_Failed;
  }
  using K = CT_LV_TrademarkCheckCounter;
  const K* pcco = o_Job.pcco_GetTrademarkCounter();
  // The first figure counts all words; the normal, potential and trademark figures after it are
  // read from the same array of the job's counter.
  std::fprintf(stderr, "qlx-batch: %s: %s, %s: %u normal, %u potential, %s\n", so_Documents(so.ao_Files.size()).c_str(),
               so_Segments(pcco->m_o_Job).c_str(), so_Counted(pcco->m_an_Job[K::es_Total], "word").c_str(),
               pcco->m_an_Job[K::es_Normal], pcco->m_an_Job[K::es_Potential],
               so_Counted(pcco->m_an_Job[K::es_Trademark], "trademark").c_str());
  std::fprintf(stderr, "qlx-batch: log %s, CSV %s\n", so.o_Log.c_str(),
               std::filesystem::path(so.o_Log).replace_extension(".csv").string().c_str());
  return si_Ended(o_Job);
}
}  // namespace

// Checks the command line as far as all modes share it, opens the TM, registers the word processor
// and then hands over to the function of the mode; count is run here itself. Errors of the classes
// used are found by asking the error manager after each stage.
int main(int i_Count, char** aqccz_Arguments)
{
  // Comes before the parsing, because a call that only asks for help names no TM, mode or file and
  // would be refused as wrong.
  if (tool_help::sb_PrintHelp(i_Count, aqccz_Arguments, sqccz_Help))
    return tool_help::si_Done;
  st_Arguments so;
  if (!sb_Parse(i_Count, aqccz_Arguments, &so) || so.o_Log.empty())
  {
    std::fputs(sqccz_Help, stderr);
    return tool_help::si_Usage;
  }
  // Also decides how the TM is opened. A new mode has to be entered here or in the test below, in
  // the choice of the opening level, and in the dispatch, whose last branch takes whatever is
  // left.
  const bool b_ChangesDocuments = so.o_Mode == "translate" || so.o_Mode == "cleanup" || so.o_Mode == "trademark";
  // An unknown mode is refused before the TM is opened, and with a line of its own instead of the
  // long help.
  if (so.o_Mode != "count" && so.o_Mode != "analyse" && !b_ChangesDocuments)
  {
    std::fprintf(stderr,
                 "qlx-batch: mode %s does not exist; the modes are: analyse, cleanup, count, trademark, translate\n",
                 so.o_Mode.c_str());
    return tool_help::si_Usage;
  }

  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
  // There is no status line in this program. The cast gives the null pointer its type, so that the
  // constructor taking a status line is the one chosen.
  CT_LV_Error o_Error(static_cast<CT_LV_StatusLine*>(nullptr));
  // The settings, the error object and this set are passed to the jobs as pointers. They are
  // declared in main so that they outlive each job.
  CT_TMSet o_Set;
  // USER may be unset, and std::getenv then returns null, which must not be made into a string;
  // the next line uses an empty name in that case.
  const char* qccz_User = !so.o_User.empty() ? so.o_User.c_str() : std::getenv("USER");
  const CT_UString o_User(CT_WinFile::so_FromUtf8(qccz_User ? qccz_User : ""));
  o_Settings.v_SetUserID(o_User);
  {
    const CT_WinFile o_Name(so.o_TM.c_str());
    auto* pco_TM = new CT_TranslationMemory(&o_Name, &o_User);
    // The TM is handed to the set at once and is not deleted in this program. It is in the set
    // before it is opened, so a failed open needs no clean-up here.
    o_Set.v_SetMainTM(pco_TM);
    const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Password));
    // The analysis only reads the TM: opened as a read-only file is, it
    // writes nothing into it (no logon), so the TM stays byte for byte as
    // it was, whatever happens to this process. A tool that changes
    // documents maps their fonts and styles onto the TM's (new ones enter
    // its tables), and updating it stores translations.
    pco_TM->v_Open(so.o_Mode == "analyse" ? CT_TranslationMemory::si_LevelReadOnlyFile
                   : b_ChangesDocuments   ? CT_TranslationMemory::si_LevelReadWrite
                                          : CT_TranslationMemory::si_LevelReadOnly,
                   &o_Password);
  }
  // Opening reports a failure only through the error manager. Stopping here keeps the jobs from
  // running without a TM, and leaves no old error that their own tests would take for a failure of
  // the run.
  if (pco_Errors->b_IsPending())
  {
    std::fprintf(stderr, "qlx-batch: %s: %s\n", so.o_TM.c_str(), so_Message().c_str());
    return tool_help::si_Failed;
  }
  // The word-processor stand-in beside this program, or the one of the
  // build tree this program comes from.
  std::string o_Folder;
  // The program's name is appended directly below, so the folder must end with its separator.
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, CT_LV_Settings::so_GetProgramFolder().c_str(), SIZE_MAX, o_Folder);
  // The file must be executable, not merely present; otherwise the folder fixed when the program
  // was built is taken, without a test of its own.
  if (access((o_Folder + "WinWord").c_str(), X_OK) != 0)
    o_Folder = QUELIX_STAND_IN_FOLDER;
  // Done before any job is made, for count as well, since each mode may meet documents that need
  // converting.
  CT_LV_FileConversion::sv_RegisterWordProcessor(o_Folder);

  if (so.o_Mode != "count")
  {
    const int i_Status = so.o_Mode == "analyse"     ? si_Analyse(so, &o_Error, &o_Settings, &o_Set)
                         : so.o_Mode == "translate" ? si_Translate(so, &o_Error, &o_Settings, &o_Set)
                         : so.o_Mode == "cleanup"   ? si_Cleanup(so, &o_Error, &o_Settings, &o_Set)
                                                    : si_Trademark(so, &o_Error, &o_Settings, &o_Set);
    // The mode functions return si_Usage without a message, so the help is printed here for all of
    // them. They run after the TM was opened: with a wrong TM and a wrong "--min-match" the user
    // gets the TM's error and status 1, not the help and status 2.
    if (i_Status == tool_help::si_Usage)
      std::fputs(sqccz_Help, stderr);
    return i_Status;
  }

  // Counting has no options of its own, so the common steps are enough: listener, files and log
  // first, then the run, then the error manager, the totals and the skipped documents.
  CT_LV_CountingJob o_Job(&o_Error, &o_Settings, CT_LV_FileProcessing::es_ModeAnalyse, &o_Set);
  CT_SkipReport o_Report(&so.ao_Files);
  o_Job.vv_AddListener(&o_Report);
  for (const std::string& o_File : so.ao_Files)
    o_Job.pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_File));
  o_Job.v_SetLogFile(so_Path(so.o_Log));
  o_Job.v_ProcessFiles("Count", false);
  if (pco_Errors->b_IsPending())
  {
    std::fprintf(stderr, "qlx-batch: %s\n", so_Message().c_str());
    return tool_help::si_Failed;
  }
  // A reference into the job's counter and not a copy, so it may be used only while o_Job exists.
  const st_LV_Counts& rso = o_Job.pco_GetCounter()->m_o_Job;
  // Here too the documents are those named on the command line, including skipped ones, while
  // paragraphs and segments are what the job counted.
  std::fprintf(stderr, "qlx-batch: %s: %s, %s; log %s\n", so_Documents(so.ao_Files.size()).c_str(),
               so_Counted(rso.an_Counts[st_LV_Counts::es_Paragraphs], "paragraph").c_str(), so_Segments(rso).c_str(),
               so.o_Log.c_str());
  return si_Ended(o_Job);
}
