// qlx-tm as a user meets it: the program run as a process, on files made
// here, its exit status and what it prints checked.
//
// QLX_TM_PROGRAM is the program, QLX_SOURCE_DIR the source tree (for the
// bench pairs); the catalogs of the round trips are the system's own, read
// with msgunfmt, and a test whose catalogs are all missing is skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The name an export of this machine's process i_Pid writes its target
// under until it is complete ("<target>.<pid>@<host>.qlxpart").
std::string so_PartName(const std::string& o_Target, long i_Pid)
{
  char ac[256] = {};
  ::gethostname(ac, sizeof ac - 1);
  return o_Target + "." + std::to_string(i_Pid) + "@" + ac + ".qlxpart";
}

namespace fs = std::filesystem;

struct st_Run
{
  int i_Status = -1;
  std::string o_Out, o_Err;
};

std::string so_Read(const fs::path& o)
{
  std::ifstream o_In(o, std::ios::binary);
  std::stringstream o_Text;
  o_Text << o_In.rdbuf();
  return o_Text.str();
}

void sv_Write(const fs::path& o, const std::string& o_Text)
{
  std::ofstream(o, std::ios::binary) << o_Text;
}

std::vector<char*> sapc_Argv(const std::string& o_Program, std::vector<std::string>& ao)
{
  std::vector<char*> apc{const_cast<char*>(o_Program.c_str())};
  for (std::string& o : ao)
    apc.push_back(o.data());
  apc.push_back(nullptr);
  return apc;
}

class TmTool : public testing::Test
{
protected:
  void SetUp() override
  {
    char ac[] = "/tmp/qlx-tm-test-XXXXXX";
    ASSERT_NE(::mkdtemp(ac), nullptr);
    m_o_Dir = ac;
  }
  void TearDown() override { fs::remove_all(m_o_Dir); }

  // Runs qlx-tm with the arguments ("@" at the start of an argument stands
  // for the test's folder), standard input from the text, standard output
  // and error into files.
  st_Run so_Tm(std::vector<std::string> ao, const std::string& o_Input = std::string())
  {
    return so_Finish(i_Start(std::move(ao), o_Input, ""), "");
  }

  // Starts qlx-tm as so_Tm does, its files named by the tag; so_Finish
  // waits for it.
  pid_t i_Start(std::vector<std::string> ao, const std::string& o_Input, const std::string& o_Tag)
  {
    for (std::string& o : ao)
      if (o.starts_with("@"))
        o = (m_o_Dir / o.substr(1)).string();
    const fs::path o_In = m_o_Dir / (o_Tag + ".in"), o_Out = m_o_Dir / (o_Tag + ".out"),
                   o_Err = m_o_Dir / (o_Tag + ".err");
    sv_Write(o_In, o_Input);
    const std::string o_Program = QLX_TM_PROGRAM;
    const pid_t i_Child = ::fork();
    if (i_Child == 0)
    {
      const auto v_Redirect = [](const fs::path& o, int i_Flags, int i_Target) {
        const int i = ::open(o.c_str(), i_Flags, 0644);
        ::dup2(i, i_Target);
        ::close(i);
      };
      v_Redirect(o_In, O_RDONLY, 0);
      v_Redirect(o_Out, O_WRONLY | O_CREAT | O_TRUNC, 1);
      v_Redirect(o_Err, O_WRONLY | O_CREAT | O_TRUNC, 2);
      std::vector<char*> apc = sapc_Argv(o_Program, ao);
      ::execv(o_Program.c_str(), apc.data());
      ::_exit(127);
    }
    return i_Child;
  }

  st_Run so_Finish(pid_t i_Child, const std::string& o_Tag, bool b_Wait = true)
  {
    st_Run so;
    int i_Status = 0;
    if (::waitpid(i_Child, &i_Status, b_Wait ? 0 : WNOHANG) != i_Child)
      return so;  // still running: status -1
    so.i_Status = WIFEXITED(i_Status) ? WEXITSTATUS(i_Status) : 128 + WTERMSIG(i_Status);
    so.o_Out = so_Read(m_o_Dir / (o_Tag + ".out"));
    so.o_Err = so_Read(m_o_Dir / (o_Tag + ".err"));
    return so;
  }

  // Runs qlx-tm on a pseudo-terminal: everything it writes, in one text.
  st_Run so_TmOnTerminal(std::vector<std::string> ao)
  {
    for (std::string& o : ao)
      if (o.starts_with("@"))
        o = (m_o_Dir / o.substr(1)).string();
    const std::string o_Program = QLX_TM_PROGRAM;
    int i_Master = -1;
    const pid_t i_Child = ::forkpty(&i_Master, nullptr, nullptr, nullptr);
    if (i_Child == 0)
    {
      std::vector<char*> apc = sapc_Argv(o_Program, ao);
      ::execv(o_Program.c_str(), apc.data());
      ::_exit(127);
    }
    st_Run so;
    char ac[4096];
    for (ssize_t n; (n = ::read(i_Master, ac, sizeof ac)) > 0;)
      so.o_Out.append(ac, static_cast<size_t>(n));
    ::close(i_Master);
    int i_Status = 0;
    ::waitpid(i_Child, &i_Status, 0);
    so.i_Status = WIFEXITED(i_Status) ? WEXITSTATUS(i_Status) : 128 + WTERMSIG(i_Status);
    return so;
  }

  // The TM's TU count as info shows it.
  unsigned n_TUs(const std::string& o_TM)
  {
    const st_Run so = so_Tm({"info", o_TM});
    std::smatch o_Match;
    EXPECT_TRUE(std::regex_search(so.o_Out, o_Match, std::regex("Translation units: ([0-9]+)"))) << so.o_Err;
    return o_Match.empty() ? 0 : static_cast<unsigned>(std::stoul(o_Match[1]));
  }

  // The counts of an import's summary line by name ("read", "added" ...).
  static std::map<std::string, unsigned> so_Counts(const std::string& o_Out)
  {
    std::map<std::string, unsigned> o;
    static const std::regex so_Count("(read|added|updated|the same|left alone|invalid|languages skipped|markup lost|"
                                     "names dropped|ids and notes not kept) ([0-9]+)");
    for (std::sregex_iterator it(o_Out.begin(), o_Out.end(), so_Count), it_End; it != it_End; ++it)
      o[(*it)[1]] = static_cast<unsigned>(std::stoul((*it)[2]));
    return o;
  }

  fs::path m_o_Dir;
};

const char sqccz_Tmx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4">
<header creationtool="t" creationtoolversion="1" segtype="sentence" o-tmf="t" adminlang="en-US" srclang="en-US" datatype="plaintext"/>
<body>
)";

std::string so_Unit(const std::string& o_Source, const std::string& o_Target,
                    const std::string& o_TargetLanguage = "de-DE", const std::string& o_Extra = std::string())
{
  return "<tu>" + o_Extra + "<tuv xml:lang=\"en-US\"><seg>" + o_Source + "</seg></tuv><tuv xml:lang=\"" +
         o_TargetLanguage + "\"><seg>" + o_Target + "</seg></tuv></tu>\n";
}

// ---- what a user saw go wrong, each with its sound result

TEST_F(TmTool, CreateReplacesAnExistingTMOnlyWhenToldAndAllowed)
{
  ASSERT_EQ(so_Tm({"create", "@plain", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@plain", "-"}, "Hello\tHallo\n").i_Status, 0);
  ASSERT_EQ(so_Tm({"create", "@locked", "en-US", "de-DE", "--password", "superuser=boss"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@locked", "-", "--password", "boss"}, "Hello\tHallo\n").i_Status, 0);
  // Only a stray file of the set left.
  sv_Write(m_o_Dir / "stray.mdf", "x");

  const struct
  {
    std::vector<std::string> ao_Arguments;
    int i_Status;
    const char* qccz_Err;  // a piece of standard error
    unsigned n_TUsAfter;   // of the TM named first
  } aso_Cases[] = {
    {{"create", "@plain", "en-US", "de-DE"}, 1, "a TM exists there", 1},
    {{"create", "@plain.tmq", "en-US", "de-DE"}, 1, "plain.tmq", 1},
    {{"create", "@locked", "en-US", "de-DE", "--force"}, 1, "has a superuser password", 1},
    {{"create", "@locked", "en-US", "de-DE", "--force", "--old-password", "wrong"}, 1, "has a superuser password", 1},
    {{"create", "@locked", "en-US", "de-DE", "--force", "--old-password", "boss"}, 0, "", 0},
    {{"create", "@plain", "en-US", "de-DE", "--force"}, 0, "", 0},
    {{"create", "@stray", "en-US", "de-DE"}, 1, "stray.mdf", 0},
  };
  for (const auto& so_Case : aso_Cases)
  {
    const st_Run so = so_Tm(so_Case.ao_Arguments);
    EXPECT_EQ(so.i_Status, so_Case.i_Status) << so_Case.ao_Arguments[1] << "\n" << so.o_Err;
    EXPECT_NE(so.o_Err.find(so_Case.qccz_Err), std::string::npos) << so.o_Err;
    if (so_Case.ao_Arguments[1] != "@stray")
    {
      const std::string o_Name = so_Case.ao_Arguments[1].substr(1, so_Case.ao_Arguments[1].find('.') - 1);
      EXPECT_EQ(n_TUs("@" + o_Name), so_Case.n_TUsAfter) << so_Case.ao_Arguments[1];
    }
  }
  EXPECT_EQ(so_Read(m_o_Dir / "stray.mdf"), "x");
}

// Create where the TM's folder does not exist yet makes it, as mkdir -p
// would; where a folder cannot be made (a file stands in its place) the
// refusal names that folder, never a file the user did not ask for, and
// nothing is made.
TEST_F(TmTool, CreateMakesTheMissingFoldersOfItsPathOrNamesTheOneItCannot)
{
  sv_Write(m_o_Dir / "file", "x");
  const struct
  {
    const char* qccz_TM;
    int i_Status;
    const char* qccz_Err;  // a piece of standard error
  } aso_Cases[] = {
    {"@tm/guide", 0, ""},
    {"@a/b/c/guide.tmq", 0, ""},
    {"@file/guide", 1, "cannot make the folder "},
    {"@file/sub/guide", 1, "cannot make the folder "},
  };
  for (const auto& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_TM);
    const st_Run so = so_Tm({"create", so_Case.qccz_TM, "en-US", "de-DE"});
    EXPECT_EQ(so.i_Status, so_Case.i_Status) << so.o_Err;
    EXPECT_NE(so.o_Err.find(so_Case.qccz_Err), std::string::npos) << so.o_Err;
    EXPECT_EQ(so.o_Err.find("$QLX"), std::string::npos) << so.o_Err;
    const fs::path o_TM = m_o_Dir / std::string(so_Case.qccz_TM + 1);
    if (so_Case.i_Status == 0)
    {
      EXPECT_EQ(n_TUs(so_Case.qccz_TM), 0u);
      EXPECT_TRUE(fs::exists(o_TM.parent_path() / "guide.mdf"));
    }
    else
      EXPECT_NE(so.o_Err.find((m_o_Dir / "file").string()), std::string::npos) << so.o_Err;
  }
  EXPECT_EQ(so_Read(m_o_Dir / "file"), "x");
}

// Create over a TM that another process has open, at each level it can
// hold it: refused at once with the "in use" error naming the TM, every
// byte of the TM as it was (a shared open holds no lock between its
// operations, yet its files stay open). Once the other process has let
// go, --force replaces the TM.
TEST_F(TmTool, CreateRefusesATMAnotherProcessHasOpen)
{
  ASSERT_EQ(so_Tm({"create", "@held", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@held", "-"}, "Hello\tHallo\nGood bye\tAuf Wiedersehen\n").i_Status, 0);
  const auto o_Bytes = [&] {
    std::string o;
    for (const char* qccz : {"tmq", "iix", "mdf", "mtf", "mwf"})
      o += so_Read(m_o_Dir / (std::string("held.") + qccz)) + "|";
    return o;
  };
  const fs::path o_Queries = m_o_Dir / "queries";
  for (const char* qccz_Level : {"1", "2", "3", "4"})
  {
    // The holder: a batch lookup that has the TM open and waits for a
    // writer of its queries.
    ASSERT_EQ(::mkfifo(o_Queries.c_str(), 0600), 0);
    const pid_t i_Holder =
      i_Start({"lookup", "@held", "--batch", "@queries", "--out", "@hits.tsv", "--level", qccz_Level}, "", "holder");
    bool b_Held = false;
    for (unsigned n = 0; n < 600 && !b_Held; ++n)
    {
      const std::string o_Wait = so_Read("/proc/" + std::to_string(i_Holder) + "/wchan");
      b_Held = o_Wait == "fifo_open" || o_Wait == "wait_for_partner";
      if (!b_Held)
        ::usleep(50000);
    }
    ASSERT_TRUE(b_Held) << "level " << qccz_Level;
    const std::string o_Before = o_Bytes();

    const st_Run so = so_Tm({"create", "@held", "en-US", "de-DE", "--force"});
    EXPECT_EQ(so.i_Status, 1) << "level " << qccz_Level << "\n" << so.o_Out;
    EXPECT_NE(so.o_Err.find("held.tmq is in use by another user"), std::string::npos) << so.o_Err;
    EXPECT_NE(so.o_Err.find("(31001)"), std::string::npos) << so.o_Err;
    EXPECT_EQ(so.o_Out.find("created"), std::string::npos) << so.o_Out;
    EXPECT_EQ(o_Bytes(), o_Before) << "level " << qccz_Level;

    ::close(::open(o_Queries.c_str(), O_WRONLY));
    EXPECT_EQ(so_Finish(i_Holder, "holder").i_Status, 0) << "level " << qccz_Level;
    fs::remove(o_Queries);
    EXPECT_EQ(n_TUs("@held"), 2u) << "level " << qccz_Level;
  }
  EXPECT_EQ(so_Tm({"create", "@held", "en-US", "de-DE", "--force"}).i_Status, 0);
  EXPECT_EQ(n_TUs("@held"), 0u);
}

TEST_F(TmTool, ImportsThatDoNothingSayWhyAndFail)
{
  ASSERT_EQ(so_Tm({"create", "@de", "en-US", "de-DE"}).i_Status, 0);
  sv_Write(m_o_Dir / "messages.po",
           "# German\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
           "msgid \"Open\"\nmsgstr \"Öffnen\"\n");
  sv_Write(m_o_Dir / "fr.tmx", std::string(sqccz_Tmx) + so_Unit("Open", "Ouvrir", "fr-FR") +
                                 so_Unit("Close", "Fermer", "fr-FR") + "</body></tmx>\n");
  sv_Write(m_o_Dir / "one-column.tsv", "just text\nmore text\n");
  sv_Write(m_o_Dir / "pairs.tmx", "Open\tÖffnen\n");
  sv_Write(m_o_Dir / "empty.tmx", std::string(sqccz_Tmx) + "</body></tmx>\n");
  sv_Write(m_o_Dir / "broken.tmx", std::string(sqccz_Tmx) + "<tu><tuv xml:lang=\"en-US\"><seg>Open</tuv></tu>");
  const struct
  {
    const char* qccz_File;
    const char* qccz_Err;
  } aso_Cases[] = {
    {"messages.po", "a gettext catalog"},
    {"fr.tmx", "nothing imported: no de-DE variant in this file: it holds fr-FR"},
    {"one-column.tsv", "nothing imported: not a TSV of 2 or 3 columns"},
    {"pairs.tmx", "not a TMX file"},
    {"empty.tmx", "nothing imported: no units in this file"},
    {"broken.tmx", "Error in TMX input"},
    {"missing.tsv", "cannot read it"},
  };
  for (const auto& so_Case : aso_Cases)
  {
    const st_Run so = so_Tm({"import", "@de", std::string("@") + so_Case.qccz_File, "--report", "@report.tsv"});
    EXPECT_EQ(so.i_Status, 1) << so_Case.qccz_File;
    EXPECT_NE(so.o_Err.find(so_Case.qccz_Err), std::string::npos) << so_Case.qccz_File << ": " << so.o_Err;
  }
  EXPECT_EQ(n_TUs("@de"), 0u);
  // The French units are listed as invalid, with their lines and sources.
  so_Tm({"import", "@de", "@fr.tmx", "--report", "@report.tsv"});
  const std::string o_Report = so_Read(m_o_Dir / "report.tsv");
  EXPECT_NE(o_Report.find("5\t1\tinvalid\tno variant in a target language of the TM\tOpen\n"), std::string::npos)
    << o_Report;
  EXPECT_NE(o_Report.find("6\t2\tinvalid\tno variant in a target language of the TM\tClose\n"), std::string::npos)
    << o_Report;
  EXPECT_NE(o_Report.find("\tlanguage skipped\tvariant in fr-FR skipped"), std::string::npos) << o_Report;
}

// A unit the reader refuses (a source past the segment limit) is reported
// with its own line and no source: the record still holds the unit before
// it, whose source is not this unit's.
TEST_F(TmTool, ARefusedUnitIsReportedWithoutTheSourceBeforeIt)
{
  ASSERT_EQ(so_Tm({"create", "@de", "en-US", "de-DE"}).i_Status, 0);
  sv_Write(m_o_Dir / "huge.tsv",
           "First good unit.\tErste.\nHuge " + std::string(size_t{5} << 20, 'x') + ".\tRiesig.\nThird.\tDritte.\n");
  const st_Run so = so_Tm({"import", "@de", "@huge.tsv", "--report", "@report.tsv"});
  ASSERT_EQ(so.i_Status, 0) << so.o_Err;
  EXPECT_EQ(so_Counts(so.o_Out).at("added"), 2u);
  const std::string o_Report = so_Read(m_o_Dir / "report.tsv");
  EXPECT_NE(o_Report.find("2\t2\tinvalid\tSegment longer than 4194304 bytes\t\n"), std::string::npos) << o_Report;
  EXPECT_EQ(o_Report.find("First good unit."), std::string::npos) << o_Report;
}

TEST_F(TmTool, InlineMarkupIsDroppedAndEveryUnitThatLostItIsNamed)
{
  ASSERT_EQ(so_Tm({"create", "@de", "en-US", "de-DE"}).i_Status, 0);
  sv_Write(m_o_Dir / "markup.tmx",
           std::string(sqccz_Tmx) +
             so_Unit("Press <ph x=\"1\">&lt;Ctrl&gt;</ph> to see the <hi type=\"b\">current</hi> key of %s",
                     "Drücken Sie <ph x=\"1\">&lt;Strg&gt;</ph>, um die <hi>aktuelle</hi> Taste von %s zu sehen") +
             so_Unit("Plain text only.", "Nur Text.") +
             so_Unit("<bpt i=\"1\">&lt;b&gt;</bpt>Bold<ept i=\"1\">&lt;/b&gt;</ept> words", "Fette Wörter") +
             "<tu tuid=\"u-4\"><note>checked</note><tuv xml:lang=\"en-US\"><seg>A noted unit.</seg></tuv>"
             "<tuv xml:lang=\"de-DE\"><seg>Eine Einheit mit Notiz.</seg></tuv></tu>\n</body></tmx>\n");
  const st_Run so = so_Tm({"import", "@de", "@markup.tmx", "--report", "@report.tsv"});
  ASSERT_EQ(so.i_Status, 0) << so.o_Err;
  const auto o_Counts = so_Counts(so.o_Out);
  EXPECT_EQ(o_Counts.at("added"), 4u);
  EXPECT_EQ(o_Counts.at("markup lost"), 2u);
  EXPECT_EQ(o_Counts.at("ids and notes not kept"), 2u);
  const std::string o_Report = so_Read(m_o_Dir / "report.tsv");
  EXPECT_NE(o_Report.find(
              "5\t1\tmarkup lost\tinline markup dropped with its content: <ph>\tPress  to see the current key of %s\n"),
            std::string::npos)
    << o_Report;
  EXPECT_NE(o_Report.find("7\t3\tmarkup lost\tinline markup dropped with its content: <bpt>, <ept>\tBold words\n"),
            std::string::npos)
    << o_Report;
  EXPECT_EQ(o_Report.find("Plain text only."), std::string::npos) << o_Report;
  EXPECT_NE(o_Report.find("8\t4\tnot kept\ttuid \"u-4\" not kept\tA noted unit.\n"), std::string::npos) << o_Report;
  EXPECT_NE(o_Report.find("8\t4\tnot kept\t1 note(s) not kept\tA noted unit.\n"), std::string::npos) << o_Report;
}

// Every import's summary adds up and its "added" is the TU count's change,
// whatever the file holds; TSV and TMX of the same pairs give the same TM,
// file for file of the same size (the word list above all: it grows with
// every word either path lets in).
TEST_F(TmTool, SummaryAddsUpToTheTUCountForTSVAndTMXAlike)
{
  const struct
  {
    const char* qccz_Name;
    std::vector<std::pair<std::string, std::string>> ao_Pairs;
    unsigned n_Added, n_Same, n_LeftAlone;
  } aso_Cases[] = {
    {"duplicates", {{"Open the file.", "Datei öffnen."}, {"Open the file.", "Datei öffnen."}}, 1, 1, 0},
    {"number only",
     {{"ssh variant 'simple' does not support -4", "unterstützt -4 nicht"},
      {"ssh variant 'simple' does not support -6", "unterstützt -6 nicht"}},
     2,
     0,
     0},
    {"blanks only", {{"Done.", "Fertig."}, {"Done. ", "Fertig. "}, {" Done.", " Fertig."}}, 3, 0, 0},
    {"two translations", {{"Save", "Speichern"}, {"Save", "Sichern"}}, 1, 0, 1},
    // A replacement character written in the file is text, not a fault.
    {"replacement character", {{"Status of imhangul\xEF\xBF\xBD", "Status von imhangul\xEF\xBF\xBD"}}, 1, 0, 0},
    {"many words",
     {{"Distribute vertical spacing equally between the selected rows",
       "Vertikale Abst\xC3\xA4nde zwischen den gew\xC3\xA4hlten Zeilen gleichm\xC3\xA4\xC3\x9Fig verteilen"},
      {"Use a read-only line edit instead of a combobox",
       "Schreibgesch\xC3\xBCtztes Bearbeitungsfeld statt Auswahlliste verwenden"}},
     2,
     0,
     0},
  };
  for (const auto& so_Case : aso_Cases)
  {
    std::string o_Tsv, o_Tmx = sqccz_Tmx;
    for (const auto& [o_Source, o_Target] : so_Case.ao_Pairs)
    {
      o_Tsv += o_Source + "\t" + o_Target + "\n";
      o_Tmx += so_Unit(o_Source, o_Target);
    }
    sv_Write(m_o_Dir / "in.tsv", o_Tsv);
    sv_Write(m_o_Dir / "in.tmx", o_Tmx + "</body></tmx>\n");
    std::map<std::string, std::vector<uintmax_t>> o_Sizes;  // per TM file, one per path
    for (const char* qccz_File : {"@in.tsv", "@in.tmx"})
    {
      ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE", "--force"}).i_Status, 0);
      const st_Run so = so_Tm({"import", "@tm", qccz_File});
      EXPECT_EQ(so.i_Status, 0) << so_Case.qccz_Name << " " << qccz_File << "\n" << so.o_Err;
      auto o = so_Counts(so.o_Out);
      EXPECT_EQ(o["read"], so_Case.ao_Pairs.size()) << so_Case.qccz_Name << " " << qccz_File;
      EXPECT_EQ(o["added"], so_Case.n_Added) << so_Case.qccz_Name << " " << qccz_File;
      EXPECT_EQ(o["the same"], so_Case.n_Same) << so_Case.qccz_Name << " " << qccz_File;
      EXPECT_EQ(o["left alone"], so_Case.n_LeftAlone) << so_Case.qccz_Name << " " << qccz_File;
      EXPECT_EQ(o["read"], o["added"] + o["updated"] + o["the same"] + o["left alone"] + o["invalid"]);
      EXPECT_EQ(n_TUs("@tm"), so_Case.n_Added) << so_Case.qccz_Name << " " << qccz_File;
      for (const char* qccz_Extension : {".tmq", ".iix", ".mdf", ".mtf", ".mwf"})
        o_Sizes[qccz_Extension].push_back(fs::file_size(m_o_Dir / (std::string("tm") + qccz_Extension)));
    }
    for (const auto& [o_Extension, an_Sizes] : o_Sizes)
      EXPECT_EQ(an_Sizes.front(), an_Sizes.back()) << so_Case.qccz_Name << " " << o_Extension << ": TSV, then TMX";
  }
  // Bytes that are not UTF-8 make their line invalid, not the import.
  ASSERT_EQ(so_Tm({"create", "@bytes", "en-US", "de-DE"}).i_Status, 0);
  const st_Run so_Bytes = so_Tm({"import", "@bytes", "-"}, "Caf\xE9\tCaf\xC3\xA9\nOpen\t\xC3\x96"
                                                           "ffnen\n");
  EXPECT_EQ(so_Bytes.i_Status, 0) << so_Bytes.o_Err;
  EXPECT_EQ(so_Counts(so_Bytes.o_Out)["invalid"], 1u) << so_Bytes.o_Out;
  EXPECT_EQ(n_TUs("@bytes"), 1u);
  // Mixed languages: the French unit is invalid, its variant skipped.
  ASSERT_EQ(so_Tm({"create", "@mixed", "en-US", "de-DE"}).i_Status, 0);
  sv_Write(m_o_Dir / "mixed.tmx", std::string(sqccz_Tmx) + so_Unit("Open", "Öffnen") +
                                    so_Unit("Close", "Fermer", "fr-FR") + "</body></tmx>\n");
  const st_Run so = so_Tm({"import", "@mixed", "@mixed.tmx"});
  EXPECT_EQ(so.i_Status, 0) << so.o_Err;
  const auto o = so_Counts(so.o_Out);
  EXPECT_EQ(o.at("added"), 1u);
  EXPECT_EQ(o.at("invalid"), 1u);
  EXPECT_EQ(o.at("languages skipped"), 1u);
  EXPECT_EQ(n_TUs("@mixed"), 1u);
}

TEST_F(TmTool, CommandLineIsCheckedAndExplained)
{
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(
    so_Tm({"import", "@tm", "-"}, "--verbose makes it talk\t--verbose macht es gesprächig\nOpen\tÖffnen\n").i_Status,
    0);
  const struct
  {
    std::vector<std::string> ao_Arguments;
    int i_Status;
    const char* qccz_Out;  // a piece of standard output ("" for any)
    const char* qccz_Err;  // a piece of standard error ("" for any)
  } aso_Cases[] = {
    {{"--help"}, 0, "qlx-tm import TM FILE", ""},
    {{"help", "import"}, 0, "--mode N", ""},
    {{"import", "--help"}, 0, "--report FILE", ""},
    {{"help", "languages"}, 0, "de-DE", ""},
    {{"help", "nothing"}, 2, "", "no such command"},
    {{}, 2, "", "usage:"},
    {{"frobnicate"}, 2, "", "no such command"},
    {{"lookup", "@tm", "Open", "--minimum", "abc"}, 2, "", "--minimum abc: give a whole number from 0 to 100"},
    {{"lookup", "@tm", "Open", "--maximum", "0"}, 2, "", "--maximum 0: give a whole number from 1 to 1000"},
    {{"lookup", "@tm", "--verbose makes it talk"}, 2, "", "--verbose makes it talk: no such option"},
    {{"lookup", "@tm", "--", "--verbose makes it talk"}, 0, "Exact Match", ""},
    {{"lookup", "@tm", "Open", "--bogus", "1"}, 2, "", "--bogus: no such option"},
    {{"import", "@tm", "-", "--mode", "7"}, 2, "", "--mode 7: give a whole number from 0 to 4"},
    {{"create", "@x", "english", "german"}, 2, "", "english: not a language code; give a two-letter code"},
    {{"create", "@x", "en-US", "en-US"}, 2, "", "the target language is the source language"},
    {{"export", "@tm", "@out.tmx"}, 0, "exported 2 of 2 records into", ""},
    {{"export", "@tm", "@out.xml", "--format", "TMX"}, 0, "(tmx)", ""},
    {{"export", "@tm", "@out.bin"}, 2, "", "give --format"},
    {{"export", "@tm", "@out.bin", "--format", "tsv"}, 2, "", "export writes tmx"},
    {{"export", "@tm", "-", "--format", "tmx"},
     0,
     "<tmx version=\"1.4\">",
     "exported 2 of 2 records into standard output"},
  };
  for (const auto& so_Case : aso_Cases)
  {
    const st_Run so = so_Tm(so_Case.ao_Arguments);
    const std::string o_Shown = so_Case.ao_Arguments.empty() ? "(none)" : so_Case.ao_Arguments[0];
    EXPECT_EQ(so.i_Status, so_Case.i_Status) << o_Shown << "\n" << so.o_Out << so.o_Err;
    EXPECT_NE(so.o_Out.find(so_Case.qccz_Out), std::string::npos) << o_Shown << "\n" << so.o_Out;
    EXPECT_NE(so.o_Err.find(so_Case.qccz_Err), std::string::npos) << o_Shown << "\n" << so.o_Err;
  }
  EXPECT_FALSE(fs::exists(m_o_Dir / "x.tmq"));
}

// Japanese cannot travel in TM-DOS: the unit is named and left out and the
// export fails, unless the user accepts escapes; what goes out reads back.
TEST_F(TmTool, ExportLeavesOutWhatTheFormatCannotCarry)
{
  ASSERT_EQ(so_Tm({"create", "@ja", "en-US", "ja"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@ja", "-"}, "Open the file.\tファイルを開く。\nPlain\tplain\n").i_Status, 0);
  const st_Run so_Strict = so_Tm({"export", "@ja", "@ja.dos"});
  EXPECT_EQ(so_Strict.i_Status, 1);
  EXPECT_NE(so_Strict.o_Out.find("exported 1 of 2 records"), std::string::npos) << so_Strict.o_Out;
  EXPECT_NE(so_Strict.o_Err.find("TU 1 not exported: its target holds U+30D5"), std::string::npos) << so_Strict.o_Err;
  EXPECT_EQ(so_Read(m_o_Dir / "ja.dos").find("Open the file."), std::string::npos);

  const st_Run so_Lossy = so_Tm({"export", "@ja", "@ja.dos", "--lossy"});
  EXPECT_EQ(so_Lossy.i_Status, 0) << so_Lossy.o_Err;
  ASSERT_EQ(so_Tm({"create", "@back", "en-US", "ja"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@back", "@ja.dos", "--format", "tmdos"}).i_Status, 0);
  const st_Run so_Found = so_Tm({"lookup", "@back", "Open the file."});
  EXPECT_NE(so_Found.o_Out.find("target: ファイルを開く。"), std::string::npos) << so_Found.o_Out;
}

TEST_F(TmTool, ProgressShowsOnATerminalAndOnAPipeOnlyWhenAsked)
{
  const std::string o_Pairs = std::string(QLX_SOURCE_DIR) + "/bench/data/coreutils-de-pairs.tsv";
  ASSERT_EQ(so_Tm({"create", "@a", "en-US", "de-DE"}).i_Status, 0);
  const st_Run so_Terminal = so_TmOnTerminal({"import", "@a", o_Pairs});
  EXPECT_EQ(so_Terminal.i_Status, 0) << so_Terminal.o_Out;
  EXPECT_NE(so_Terminal.o_Out.find("importing: 50 units read"), std::string::npos) << so_Terminal.o_Out;

  ASSERT_EQ(so_Tm({"create", "@b", "en-US", "de-DE"}).i_Status, 0);
  const st_Run so_Pipe = so_Tm({"import", "@b", o_Pairs});
  EXPECT_EQ(so_Pipe.i_Status, 0) << so_Pipe.o_Err;
  EXPECT_EQ(so_Pipe.o_Err, "");

  ASSERT_EQ(so_Tm({"create", "@c", "en-US", "de-DE"}).i_Status, 0);
  const st_Run so_Asked = so_Tm({"import", "@c", o_Pairs, "--progress"});
  EXPECT_EQ(so_Asked.i_Status, 0) << so_Asked.o_Err;
  EXPECT_NE(so_Asked.o_Err.find("importing: 50 units read"), std::string::npos) << so_Asked.o_Err;
}

// A word list that no longer reads as a record file at all costs the fuzzy
// index, not the TM: info, exact lookups (shared and exclusive) and export
// answer; fuzzy lookups and imports are refused with the index's damage
// error and the advice to run check; no command changes a byte of the
// TM's files; check rebuilds the index and fuzzy lookups answer again.
// A word without a blank longer than the word list keeps whole still finds
// itself: the stored sentence exactly, a sentence with one word changed
// fuzzily, and the index ranks the same long word above one that differs
// only at its end. The TM of the last case was made by the build before
// long words were shortened in the word list (data/whole-long-word-tm.tar.gz,
// from data/whole-long-word.tmx), which holds its long word whole: it
// answers as it did then (the same figures).
TEST_F(TmTool, LongWordsAreFoundAgainInNewAndOlderTMs)
{
  struct st_Case
  {
    std::string o_Name;
    std::string o_Word, o_Other;  // o_Other: the word with another end
  };
  std::string o_Fixture;
  for (int n = 0; n < 20; ++n)
    o_Fixture += "supercalifragilistic";
  const st_Case aso_Cases[] = {
    {"272 units, entered whole", std::string(272, 'a'), std::string(271, 'a') + "b"},
    {"273 units, entered by its entry", std::string(273, 'a'), std::string(272, 'a') + "b"},
    {"5000 units", std::string(5000, 'a'), std::string(4999, 'a') + "b"},
    {"older TM", o_Fixture, o_Fixture.substr(0, 380) + "supercalifragilisticexpialidocious"},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.o_Name);
    fs::remove_all(m_o_Dir / "tm");
    fs::create_directory(m_o_Dir / "tm");
    if (so.o_Name == "older TM")
    {
      const std::string o_Command = "tar -xzf '" QLX_SOURCE_DIR "/tools/tm/tests/data/whole-long-word-tm.tar.gz' -C '" +
                                    (m_o_Dir / "tm").string() + "'";
      ASSERT_EQ(std::system(o_Command.c_str()), 0);
    }
    else
    {
      ASSERT_EQ(so_Tm({"create", "@tm/tm", "en-US", "de-DE"}).i_Status, 0);
      sv_Write(m_o_Dir / "in.tmx", sqccz_Tmx + so_Unit("The quick brown fox jumps over the lazy dog.", "Der Fuchs.") +
                                     so_Unit("Read " + so.o_Word + " before you start.", "Lies " + so.o_Word + ".") +
                                     so_Unit("Another ordinary sentence about the weather today.", "Das Wetter.") +
                                     "</body></tmx>\n");
      const st_Run so_Import = so_Tm({"import", "@tm/tm", "@in.tmx"});
      ASSERT_EQ(so_Import.i_Status, 0) << so_Import.o_Err;
    }
    const auto o_Lookup = [&](const std::string& o_Word, const char* qccz_Rest, bool b_Index) {
      std::vector<std::string> ao{"lookup", "@tm/tm", "Read " + o_Word + qccz_Rest};
      if (b_Index)
        ao.insert(ao.end(), {"--index", "only", "--minimum", "0"});
      const st_Run so_Run = so_Tm(ao);
      EXPECT_EQ(so_Run.i_Status, 0) << so_Run.o_Err;
      return so_Run.o_Out;
    };
    EXPECT_NE(o_Lookup(so.o_Word, " before you start.", false).find("1. net 100, raw 100, lookup 100: Exact Match"),
              std::string::npos);
    EXPECT_NE(o_Lookup(so.o_Word, " before we start.", false).find("1. net 84, raw 84, lookup 84: 84% Fuzzy Match"),
              std::string::npos);
    EXPECT_NE(o_Lookup(so.o_Word, " before we start.", true).find("1. index 69, row 2"), std::string::npos);
    EXPECT_NE(o_Lookup(so.o_Other, " before we start.", true).find("1. index 46, row 2"), std::string::npos);
  }
}

TEST_F(TmTool, ADamagedWordListLeavesTheTMReadableAndUntouched)
{
  const std::string o_Pairs = "Open the file.\tÖffnen Sie die Datei.\n"
                              "Save the document before you close the window.\tSpeichern Sie das Dokument, bevor Sie "
                              "das Fenster schließen.\n"
                              "The printer is out of paper.\tIm Drucker ist kein Papier.\n"
                              "Select a folder for the backup.\tWählen Sie einen Ordner für die Sicherung.\n";
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, o_Pairs).i_Status, 0);
  sv_Write(m_o_Dir / "more.tsv", "Close the window.\tSchließen Sie das Fenster.\n");
  const std::vector<std::string> ao_Extensions = {"tmq", "iix", "mdf", "mtf", "mwf"};
  std::map<std::string, std::string> o_Healthy;
  for (const std::string& o : ao_Extensions)
    o_Healthy[o] = so_Read(m_o_Dir / ("tm." + o));
  const fs::path o_Words = m_o_Dir / "tm.mwf";
  ASSERT_GT(o_Healthy["mwf"].size(), 8u);

  const struct
  {
    const char* qccz_Damage;
    void (*pf_Damage)(std::string* po_Bytes);  // null: the file removed
  } aso_Damages[] = {
    {"magic changed", [](std::string* po) { (*po)[0] = static_cast<char>((*po)[0] ^ 0x5A); }},
    {"emptied", [](std::string* po) { po->clear(); }},
    {"first page zeroed", [](std::string* po) { std::fill_n(po->begin(), std::min<size_t>(po->size(), 4096), '\0'); }},
    {"missing", nullptr},
  };
  const std::string o_Exact = "Save the document before you close the window.";
  const std::string o_Fuzzy = "Save the document before you close the program.";
  const struct
  {
    std::vector<std::string> ao_Arguments;
    int i_Status;
    const char* qccz_Out;  // a piece of standard output
    const char* qccz_Err;  // a piece of standard error
  } aso_Commands[] = {
    {{"info", "@tm"}, 0, "Translation units: 4; fuzzy index damaged: ", ""},
    {{"lookup", "@tm", o_Exact}, 0, "Exact Match", ""},
    {{"lookup", "@tm", o_Exact, "--level", "4"}, 0, "Exact Match", ""},
    {{"lookup", "@tm", o_Fuzzy}, 1, "", "is damaged: "},
    {{"lookup", "@tm", o_Fuzzy, "--level", "5"},
     1,
     "",
     "(32002)\nqlx-tm: the TM's fuzzy index is damaged; `qlx-tm check`"},
    {{"export", "@tm", "@out.tmx"}, 0, "exported 4 of 4 records", ""},
    {{"import", "@tm", "@more.tsv"}, 1, "", "(32002)"},
  };
  for (const auto& so_Damage : aso_Damages)
  {
    for (const auto& [o_Extension, o_Bytes] : o_Healthy)
      sv_Write(m_o_Dir / ("tm." + o_Extension), o_Bytes);
    // A missing file reads as empty.
    std::string o_Damaged = o_Healthy["mwf"];
    if (so_Damage.pf_Damage)
    {
      so_Damage.pf_Damage(&o_Damaged);
      sv_Write(o_Words, o_Damaged);
    }
    else
    {
      o_Damaged.clear();
      fs::remove(o_Words);
    }
    for (const auto& so_Command : aso_Commands)
    {
      const st_Run so = so_Tm(so_Command.ao_Arguments);
      const std::string o_Where =
        std::string(so_Damage.qccz_Damage) + ", " + so_Command.ao_Arguments[0] + " " + so_Command.ao_Arguments.back();
      EXPECT_EQ(so.i_Status, so_Command.i_Status) << o_Where << "\n" << so.o_Out << so.o_Err;
      EXPECT_NE(so.o_Out.find(so_Command.qccz_Out), std::string::npos) << o_Where << "\n" << so.o_Out;
      EXPECT_NE(so.o_Err.find(so_Command.qccz_Err), std::string::npos) << o_Where << "\n" << so.o_Err;
      for (const std::string& o : ao_Extensions)
      {
        const std::string o_Now = so_Read(m_o_Dir / ("tm." + o));
        EXPECT_TRUE(o_Now == (o == "mwf" ? o_Damaged : o_Healthy[o])) << o_Where << ": tm." << o << " changed";
      }
      EXPECT_EQ(fs::exists(o_Words), so_Damage.pf_Damage != nullptr) << o_Where;
    }
    // check finds the damage and rebuilds; the fuzzy lookup then answers.
    const st_Run so_Check = so_Tm({"check", "@tm"});
    EXPECT_EQ(so_Check.i_Status, 1) << so_Damage.qccz_Damage << "\n" << so_Check.o_Err;
    EXPECT_NE(so_Check.o_Out.find("indexes rebuilt from the data file: 4 translation units"), std::string::npos)
      << so_Damage.qccz_Damage << "\n"
      << so_Check.o_Out << so_Check.o_Err;
    const st_Run so_Found = so_Tm({"lookup", "@tm", o_Fuzzy});
    EXPECT_EQ(so_Found.i_Status, 0) << so_Damage.qccz_Damage << "\n" << so_Found.o_Err;
    EXPECT_NE(so_Found.o_Out.find("source: " + o_Exact), std::string::npos) << so_Damage.qccz_Damage << "\n"
                                                                            << so_Found.o_Out;
  }
}

// A word list cut short reads in part: a lookup answers (exit 0) as before
// with what is left, and says on standard error that the word list is
// damaged and how to mend it, as check finds; on the sound TM it says
// nothing.
TEST_F(TmTool, ALookupOnACutWordListAnswersWithAWarning)
{
  const std::string o_Pairs = "Open the file.\tÖffnen Sie die Datei.\n"
                              "Save the document before you close the window.\tSpeichern Sie das Dokument.\n"
                              "The printer is out of paper.\tIm Drucker ist kein Papier.\n"
                              "Select a folder for the backup.\tWählen Sie einen Ordner.\n";
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, o_Pairs).i_Status, 0);
  const std::string o_Exact = "The printer is out of paper.";
  const std::string o_Warning = "qlx-tm: warning: the TM's word list is damaged";
  const struct
  {
    std::vector<std::string> ao_Arguments;
    std::string o_Input;
    const char* qccz_Out;  // a piece of standard output
  } aso_Lookups[] = {
    {{"lookup", "@tm", o_Exact}, "", "lookup 100: Exact Match"},
    {{"lookup", "@tm", "The printer is out of toner."}, "", "hit"},
    {{"lookup", "@tm", o_Exact, "--index", "only", "--minimum", "0"}, "", "hit"},
    {{"lookup", "@tm", "--batch", "-", "--out", "-"}, o_Exact + "\n", "\t100\t"},
  };
  const auto v_Lookups = [&](bool b_Warned, const char* qccz_State) {
    for (const auto& so : aso_Lookups)
    {
      const st_Run so_Run = so_Tm(so.ao_Arguments, so.o_Input);
      const std::string o_Where = std::string(qccz_State) + ", " + so.ao_Arguments.back();
      EXPECT_EQ(so_Run.i_Status, 0) << o_Where << "\n" << so_Run.o_Err;
      EXPECT_NE(so_Run.o_Out.find(so.qccz_Out), std::string::npos) << o_Where << "\n" << so_Run.o_Out;
      EXPECT_EQ(so_Run.o_Err.find(o_Warning) != std::string::npos, b_Warned) << o_Where << "\n" << so_Run.o_Err;
    }
  };
  v_Lookups(false, "sound");

  const fs::path o_Words = m_o_Dir / "tm.mwf";
  std::string o_Bytes = so_Read(o_Words);
  o_Bytes.resize(o_Bytes.size() * 3 / 4);
  sv_Write(o_Words, o_Bytes);
  v_Lookups(true, "cut");
  const st_Run so_Check = so_Tm({"check", "@tm"});
  EXPECT_NE(so_Check.o_Out.find("word list damaged"), std::string::npos) << so_Check.o_Out;
}

// Lookups beside an import in another process: each one answers, or ends
// with the clear message of a wait given up; none fails otherwise. (Whether
// a lookup meets the import's lock depends on timing; the waiting line is
// then on its standard error.)
TEST_F(TmTool, LookupsBesideAnImportAnswerOrSayTheyGaveUp)
{
  // Sources of their own words (numbers alone would share one key).
  std::string o_Pairs;
  for (unsigned n = 1; n <= 2000; ++n)
  {
    std::string o_Word;
    for (unsigned m = n; m != 0; m /= 26)
      o_Word += static_cast<char>('a' + m % 26);
    o_Pairs += "Message " + o_Word + " of the test run.\tNachricht " + o_Word + ".\n";
  }
  sv_Write(m_o_Dir / "pairs.tsv", o_Pairs);
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, "Open the file.\tDatei öffnen.\n").i_Status, 0);
  const pid_t i_Import = i_Start({"import", "@tm", "@pairs.tsv"}, "", "import");
  unsigned n_Lookups = 0;
  for (st_Run so_Import; (so_Import = so_Finish(i_Import, "import", false)).i_Status < 0 || n_Lookups == 0;)
  {
    const st_Run so = so_Tm({"lookup", "@tm", "Open the file."});
    ++n_Lookups;
    const bool b_Answered = so.i_Status == 0 && so.o_Out.find("Exact Match") != std::string::npos;
    const bool b_GaveUp = so.i_Status == 1 && so.o_Err.find("gave up waiting for the TM") != std::string::npos;
    EXPECT_TRUE(b_Answered || b_GaveUp) << so.i_Status << "\n" << so.o_Out << so.o_Err;
    if (so_Import.i_Status >= 0)
      break;
  }
  EXPECT_GT(n_Lookups, 0u);
}

// ---- round trips on real catalogs

// The pairs of a compiled catalog: msgid TAB msgstr for every translated
// singular message that fits on a line.
std::string so_CatalogPairs(const fs::path& o_Catalog, const fs::path& o_Work)
{
  const fs::path o_Po = o_Work / (o_Catalog.stem().string() + ".po");
  const std::string o_Command =
    "msgunfmt --no-wrap -o '" + o_Po.string() + "' '" + o_Catalog.string() + "' 2>/dev/null";
  if (std::system(o_Command.c_str()) != 0)
    return std::string();
  std::istringstream o_Lines(so_Read(o_Po));
  std::string o_Pairs, o_Id, o_Line;
  const auto o_Unquote = [](std::string_view o) -> std::string {
    o = o.substr(o.find('"') + 1);
    o.remove_suffix(o.empty() ? 0 : 1);
    std::string o_Out;
    for (size_t n = 0; n < o.size(); ++n)
      if (o[n] == '\\' && n + 1 < o.size())
      {
        const char c = o[++n];
        o_Out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      }
      else
        o_Out += o[n];
    return o_Out;
  };
  while (std::getline(o_Lines, o_Line))
  {
    if (o_Line.starts_with("msgid "))
      o_Id = o_Unquote(o_Line);
    else if (o_Line.starts_with("msgid_plural"))
      o_Id.clear();
    else if (o_Line.starts_with("msgstr ") && !o_Id.empty())
    {
      const std::string o_Text = o_Unquote(o_Line);
      if (!o_Text.empty() && (o_Id + o_Text).find_first_of("\t\n\r") == std::string::npos)
        o_Pairs += o_Id + "\t" + o_Text + "\n";
      o_Id.clear();
    }
  }
  return o_Pairs;
}

// The units of a TMX file (<tu> to </tu>), sorted.
std::vector<std::string> sao_Units(const std::string& o_Tmx)
{
  std::vector<std::string> ao;
  for (size_t n = o_Tmx.find("<tu"); n != std::string::npos; n = o_Tmx.find("<tu", n + 1))
  {
    if (o_Tmx.compare(n, 4, "<tuv") == 0)
      continue;
    const size_t n_End = o_Tmx.find("</tu>", n);
    ao.push_back(o_Tmx.substr(n, n_End - n));
    n = n_End;
  }
  std::sort(ao.begin(), ao.end());
  return ao;
}

TEST_F(TmTool, CatalogsSurviveTSVToTMToTMXToTMToTMX)
{
  const struct
  {
    const char* qccz_Language;
    const char* qccz_Catalog;
  } aso_Catalogs[] = {
    {"de-DE", "de/LC_MESSAGES/grep.mo"}, {"de-DE", "de/LC_MESSAGES/sed.mo"}, {"fr-FR", "fr/LC_MESSAGES/grep.mo"},
    {"fr-FR", "fr/LC_MESSAGES/sed.mo"},  {"ja", "ja/LC_MESSAGES/grep.mo"},   {"ja", "ja/LC_MESSAGES/sed.mo"},
  };
  unsigned n_Tried = 0;
  for (const auto& so_Catalog : aso_Catalogs)
  {
    const fs::path o_Catalog = fs::path("/usr/share/locale") / so_Catalog.qccz_Catalog;
    if (!fs::exists(o_Catalog))
      continue;
    const std::string o_Pairs = so_CatalogPairs(o_Catalog, m_o_Dir);
    if (o_Pairs.empty())
      continue;
    ++n_Tried;
    SCOPED_TRACE(so_Catalog.qccz_Catalog);
    sv_Write(m_o_Dir / "pairs.tsv", o_Pairs);
    const unsigned n_Lines = static_cast<unsigned>(std::count(o_Pairs.begin(), o_Pairs.end(), '\n'));
    ASSERT_EQ(so_Tm({"create", "@a", "en-US", so_Catalog.qccz_Language, "--force"}).i_Status, 0);
    ASSERT_EQ(so_Tm({"create", "@b", "en-US", so_Catalog.qccz_Language, "--force"}).i_Status, 0);
    const st_Run so_First = so_Tm({"import", "@a", "@pairs.tsv"});
    ASSERT_EQ(so_First.i_Status, 0) << so_First.o_Err;
    auto o = so_Counts(so_First.o_Out);
    EXPECT_EQ(o["read"], n_Lines);
    EXPECT_EQ(o["read"], o["added"] + o["the same"] + o["left alone"] + o["invalid"]);
    const unsigned n_Count = n_TUs("@a");
    EXPECT_EQ(n_Count, o["added"]);
    ASSERT_EQ(so_Tm({"export", "@a", "@a.tmx"}).i_Status, 0);
    const st_Run so_Second = so_Tm({"import", "@b", "@a.tmx"});
    ASSERT_EQ(so_Second.i_Status, 0) << so_Second.o_Err;
    o = so_Counts(so_Second.o_Out);
    EXPECT_EQ(o["read"], n_Count);
    EXPECT_EQ(o["added"], n_Count);
    EXPECT_EQ(n_TUs("@b"), n_Count);
    ASSERT_EQ(so_Tm({"export", "@b", "@b.tmx"}).i_Status, 0);
    const std::vector<std::string> ao_First = sao_Units(so_Read(m_o_Dir / "a.tmx"));
    const std::vector<std::string> ao_Second = sao_Units(so_Read(m_o_Dir / "b.tmx"));
    EXPECT_EQ(ao_First.size(), n_Count);
    EXPECT_TRUE(ao_First == ao_Second);
  }
  if (n_Tried == 0)
    GTEST_SKIP() << "none of the catalogs is installed";
}

// A TM's own TMX carries its attributes and text fields home.
TEST_F(TmTool, AttributesAndTextFieldsSurviveTMXToTMToTMX)
{
  sv_Write(
    m_o_Dir / "fields.tmx",
    std::string(sqccz_Tmx) +
      so_Unit("Open the file.", "Datei öffnen.", "de-DE",
              "<prop type=\"Att::Domain\">Law</prop><prop type=\"Txt::Note\">checked by anna</prop>") +
      so_Unit("Close the file.", "Datei schließen.", "de-DE", "<prop type=\"Att::Domain\">Law, Medicine</prop>") +
      "</body></tmx>\n");
  ASSERT_EQ(so_Tm({"create", "@a", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"create", "@b", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@a", "@fields.tmx"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"export", "@a", "@a.tmx"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@b", "@a.tmx"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"export", "@b", "@b.tmx"}).i_Status, 0);
  const std::string o_First = so_Read(m_o_Dir / "a.tmx");
  EXPECT_NE(o_First.find("<prop type=\"Att::Domain\">Law, Medicine</prop>"), std::string::npos) << o_First;
  EXPECT_NE(o_First.find("<prop type=\"Txt::Note\">checked by anna</prop>"), std::string::npos) << o_First;
  EXPECT_TRUE(sao_Units(o_First) == sao_Units(so_Read(m_o_Dir / "b.tmx")));
}

// ---- what a damaged or stopped TM does to imports, lookups and exports

// n pairs of sentences, numbered from n_First, each source led by the word.
std::string so_Pairs(unsigned n_First, unsigned n_Count, const std::string& o_Lead)
{
  static const char* const saqccz_Words[] = {"alpha",   "beta",   "gamma",  "printer", "paper", "folder",
                                             "network", "error",  "device", "window",  "cable", "driver",
                                             "memory",  "backup", "server", "record"};
  std::string o;
  for (unsigned n = n_First; n < n_First + n_Count; ++n)
  {
    o += o_Lead;
    for (unsigned w = 0; w < 5; ++w)
      o += std::string(" ") + saqccz_Words[(n * 7 + w * 13 + n / 16) % 16];
    o += " number " + std::to_string(n) + ".\tSatz " + std::to_string(n) + ".\n";
  }
  return o;
}

const std::vector<std::string> sao_TMFiles = {"tmq", "iix", "mdf", "mtf", "mwf"};

// An import into a TM with a page of its identity index or data file lost
// either stops with the damage named and check advised, or stores every
// unit: the summary's TU count, info's and the units added agree, and no
// unit of the file is counted invalid for the TM's damage.
TEST_F(TmTool, AnImportIntoADamagedTMStopsOrStoresEveryUnit)
{
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, so_Pairs(0, 1000, "Open")).i_Status, 0);
  sv_Write(m_o_Dir / "extra.tsv", so_Pairs(5000, 20, "keyboard"));
  std::map<std::string, std::string> o_Healthy;
  for (const std::string& o : sao_TMFiles)
    o_Healthy[o] = so_Read(m_o_Dir / ("tm." + o));
  const struct
  {
    const char* qccz_File;
    unsigned n_Eighth;  // the 4 KB page zeroed starts this many eighths into the file
  } aso_Cases[] = {{"iix", 1}, {"iix", 2}, {"iix", 3}, {"iix", 4}, {"iix", 5},
                   {"iix", 6}, {"iix", 7}, {"tmq", 3}, {"tmq", 5}};
  for (const auto& so_Case : aso_Cases)
  {
    for (const auto& [o_Extension, o_Bytes] : o_Healthy)
      sv_Write(m_o_Dir / ("tm." + o_Extension), o_Bytes);
    std::string o_Bytes = o_Healthy[so_Case.qccz_File];
    const size_t n_At = o_Bytes.size() * so_Case.n_Eighth / 8 / 4096 * 4096;
    std::fill_n(o_Bytes.begin() + static_cast<std::ptrdiff_t>(n_At), std::min<size_t>(4096, o_Bytes.size() - n_At),
                '\0');
    sv_Write(m_o_Dir / (std::string("tm.") + so_Case.qccz_File), o_Bytes);
    const std::string o_Where = std::string(so_Case.qccz_File) + " zeroed at " + std::to_string(n_At);

    const st_Run so = so_Tm({"import", "@tm", "@extra.tsv"});
    if (so.i_Status != 0)
    {
      EXPECT_EQ(so.i_Status, 1) << o_Where;
      EXPECT_NE(so.o_Err.find("damaged"), std::string::npos) << o_Where << "\n" << so.o_Err;
      EXPECT_NE(so.o_Err.find("`qlx-tm check`"), std::string::npos) << o_Where << "\n" << so.o_Err;
      continue;
    }
    std::map<std::string, unsigned> o_Counts = so_Counts(so.o_Out);
    EXPECT_EQ(o_Counts["added"], 20u) << o_Where << "\n" << so.o_Out;
    EXPECT_EQ(o_Counts["invalid"], 0u) << o_Where << "\n" << so.o_Out;
    std::smatch o_Match;
    ASSERT_TRUE(std::regex_search(so.o_Out, o_Match, std::regex("TUs ([0-9]+) -> ([0-9]+)"))) << so.o_Out;
    EXPECT_EQ(std::stoul(o_Match[2]), std::stoul(o_Match[1]) + 20) << o_Where << "\n" << so.o_Out;
    EXPECT_EQ(n_TUs("@tm"), std::stoul(o_Match[2])) << o_Where;
  }
}

// A damaged identity index costs no exact match and no unit of the count:
// a shared lookup and info answer from the data file and name the damage
// and its repair, and check rebuilds the index.
TEST_F(TmTool, ADamagedIdentityIndexIsAnsweredForByTheDataFile)
{
  const std::string o_Pairs = so_Pairs(0, 1000, "Open");
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, o_Pairs).i_Status, 0);
  std::vector<std::string> ao_Sources;
  std::string o_Queries;
  for (size_t n_At = 0; n_At < o_Pairs.size(); n_At = o_Pairs.find('\n', n_At) + 1)
  {
    ao_Sources.push_back(o_Pairs.substr(n_At, o_Pairs.find('\t', n_At) - n_At));
    o_Queries += ao_Sources.back() + "\n";
  }
  std::map<std::string, std::string> o_Healthy;
  for (const std::string& o : sao_TMFiles)
    o_Healthy[o] = so_Read(m_o_Dir / ("tm." + o));
  // The index: a 256-byte header (key count at 80), the page table, then
  // the one page of keys from 16256 (its used count, then 8-byte entries).
  const auto f_Zero = [](size_t n_At) {
    return [n_At](std::string& o) { std::fill_n(o.begin() + n_At, std::min<size_t>(4096, o.size() - n_At), '\0'); };
  };
  const auto f_Flip = [](size_t n_At, char c_Bit) { return [=](std::string& o) { o[n_At] ^= c_Bit; }; };
  const struct
  {
    const char* qccz_Name;
    std::function<void(std::string&)> f_Damage;
    bool b_Named;  // false: the bytes changed are not read (free room)
  } aso_Cases[] = {
    {"header zeroed", f_Zero(0), true},
    {"page table zeroed", f_Zero(12288), true},
    {"a run of keys zeroed", f_Zero(16384), true},
    {"the last keys zeroed", f_Zero(20480), true},
    {"free room of the page zeroed", f_Zero(24576), false},
    {"key count flipped", f_Flip(80, 0x01), true},
    {"used count flipped", f_Flip(16256, 0x08), true},
  };
  for (const auto& so_Case : aso_Cases)
  {
    for (const auto& [o_Extension, o_Bytes] : o_Healthy)
      sv_Write(m_o_Dir / ("tm." + o_Extension), o_Bytes);
    std::string o_Index = o_Healthy["iix"];
    so_Case.f_Damage(o_Index);
    sv_Write(m_o_Dir / "tm.iix", o_Index);
    const std::string o_Where = so_Case.qccz_Name;

    const st_Run so_Info = so_Tm({"info", "@tm"});
    EXPECT_EQ(so_Info.i_Status, 0) << o_Where << "\n" << so_Info.o_Err;
    EXPECT_NE(so_Info.o_Out.find("Translation units: 1000;"), std::string::npos) << o_Where << "\n" << so_Info.o_Out;
    const st_Run so_Lookup =
      so_Tm({"lookup", "@tm", "--batch", "-", "--out", "@rows.tsv", "--level", "2", "--minimum", "100"}, o_Queries);
    EXPECT_EQ(so_Lookup.i_Status, 0) << o_Where << "\n" << so_Lookup.o_Err;
    std::istringstream o_Rows(so_Read(m_o_Dir / "rows.tsv"));
    std::string o_Row;
    std::getline(o_Rows, o_Row);
    unsigned n_Exact = 0;
    while (std::getline(o_Rows, o_Row))
    {
      std::vector<std::string> ao_Fields;
      for (std::istringstream o_Fields(o_Row); std::getline(o_Fields, ao_Fields.emplace_back(), '\t');)
        ;
      n_Exact += ao_Fields.size() > 4 && ao_Fields[1] == ao_Fields[2] && ao_Fields[4] == "100" ? 1 : 0;
    }
    EXPECT_EQ(n_Exact, 1000u) << o_Where;
    const bool b_Named =
      so_Info.o_Out.find("Identity index: the identity index (.iix) is damaged") != std::string::npos;
    EXPECT_EQ(b_Named, so_Case.b_Named) << o_Where << "\n" << so_Info.o_Out;
    if (!so_Case.b_Named)
      continue;
    EXPECT_NE(so_Info.o_Out.find("`qlx-tm check"), std::string::npos) << o_Where << "\n" << so_Info.o_Out;
    EXPECT_NE(so_Lookup.o_Err.find("warning: " + (m_o_Dir / "tm").string() + ": the identity index (.iix) is damaged"),
              std::string::npos)
      << o_Where << "\n"
      << so_Lookup.o_Err;
    EXPECT_EQ(so_Tm({"check", "@tm"}).i_Status, 1) << o_Where;
    const st_Run so_Mended = so_Tm({"info", "@tm"});
    EXPECT_EQ(so_Mended.o_Out.find("Identity index:"), std::string::npos) << o_Where << "\n" << so_Mended.o_Out;
    EXPECT_NE(so_Mended.o_Out.find("Translation units: 1000;"), std::string::npos) << o_Where;
  }
}

// One changed bit anywhere in a row record of the fuzzy index's table file
// (16 bytes a row: weight, unit, token count, reserved, row check) is
// named by info, refused by the fuzzy lookup that meets it (never "0
// hits" or a lower score), and found and mended by check.
TEST_F(TmTool, AChangedBitOfTheTableFileIsNamedRefusedAndMended)
{
  const std::string o_Pairs = so_Pairs(0, 4, "Open");
  std::string o_Query = o_Pairs.substr(0, o_Pairs.find('\t'));
  o_Query.replace(o_Query.find("number"), 6, "numeral");
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, o_Pairs).i_Status, 0);
  std::map<std::string, std::string> o_Healthy;
  for (const std::string& o : sao_TMFiles)
    o_Healthy[o] = so_Read(m_o_Dir / ("tm." + o));
  const st_Run so_Before = so_Tm({"lookup", "@tm", o_Query});
  ASSERT_EQ(so_Before.i_Status, 0) << so_Before.o_Err;
  ASSERT_NE(so_Before.o_Out.find("1. net"), std::string::npos) << so_Before.o_Out;
  // Row 1 holds the queried unit: each of its 16 bytes, one bit each.
  for (size_t n_Byte = 0; n_Byte < 16; ++n_Byte)
  {
    const std::string o_Where = "byte " + std::to_string(n_Byte) + " of row 1";
    for (const auto& [o_Extension, o_Content] : o_Healthy)
      sv_Write(m_o_Dir / ("tm." + o_Extension), o_Content);
    std::string o_Bytes = o_Healthy["mtf"];
    o_Bytes[16 + n_Byte] = static_cast<char>(o_Bytes[16 + n_Byte] ^ (1 << (n_Byte % 8)));
    sv_Write(m_o_Dir / "tm.mtf", o_Bytes);
    const st_Run so_Info = so_Tm({"info", "@tm"});
    EXPECT_EQ(so_Info.i_Status, 0) << o_Where;
    EXPECT_NE(so_Info.o_Out.find("row 1 of the table file (.mtf) is damaged"), std::string::npos) << o_Where << "\n"
                                                                                                  << so_Info.o_Out;
    const st_Run so_Lookup = so_Tm({"lookup", "@tm", o_Query});
    EXPECT_EQ(so_Lookup.i_Status, 1) << o_Where << "\n" << so_Lookup.o_Out;
    EXPECT_NE(so_Lookup.o_Err.find("32002"), std::string::npos) << o_Where << "\n" << so_Lookup.o_Err;
    const st_Run so_Check = so_Tm({"check", "@tm"});
    EXPECT_EQ(so_Check.i_Status, 1) << o_Where;
    EXPECT_NE(so_Check.o_Out.find("row 1 of the table file fails its check"), std::string::npos) << o_Where << "\n"
                                                                                                 << so_Check.o_Out;
    EXPECT_EQ(so_Tm({"check", "@tm"}).i_Status, 0) << o_Where;
    const st_Run so_After = so_Tm({"lookup", "@tm", o_Query});
    EXPECT_EQ(so_After.i_Status, 0) << o_Where;
    EXPECT_NE(so_After.o_Out.find("1. net"), std::string::npos) << o_Where << "\n" << so_After.o_Out;
  }
}

// A lookup never answers "0 hits" for a query it could not make: a batch
// writes an error row for it and ends with status 1; a fuzzy index behind
// its data file (an import killed before its rebuild) is caught up by an
// open that may write and named by one that may not.
TEST_F(TmTool, ALookupNeverAnswersNothingForWhatItCouldNotLookAt)
{
  const std::string o_First = so_Pairs(0, 6, "Open"), o_Second = so_Pairs(100, 2, "Close");
  const std::string o_Wanted = o_Second.substr(0, o_Second.find('\t'));
  std::string o_Query = o_Wanted;
  o_Query.replace(o_Query.find("number"), 6, "numeral");
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, o_First).i_Status, 0);
  // The fuzzy index as it was before the second import: behind by its units.
  std::map<std::string, std::string> o_Index;
  for (const char* qccz : {"mdf", "mtf", "mwf"})
    o_Index[qccz] = so_Read(m_o_Dir / (std::string("tm.") + qccz));
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, o_Second).i_Status, 0);
  for (const auto& [o_Extension, o_Bytes] : o_Index)
    sv_Write(m_o_Dir / ("tm." + o_Extension), o_Bytes);

  const struct
  {
    std::vector<std::string> ao_Arguments;
    int i_Status;
    std::string o_Out;     // a piece of standard output
    const char* qccz_Err;  // a piece of standard error ("" : none at all)
  } aso_Cases[] = {
    {{"lookup", "@tm", o_Query}, 1, "0 hits in", "the fuzzy index is 2 units behind the data file"},
    {{"lookup", "@tm", o_Wanted}, 0, "source: " + o_Wanted, "the fuzzy index is 2 units behind the data file"},
    {{"lookup", "@tm", "--batch", "-", "--out", "-", "--level", "2"}, 1, "\t0\t0\t", "incomplete: 1 fuzzy lookup"},
    {{"lookup", "@tm", o_Query, "--level", "3"}, 0, "source: " + o_Wanted, ""},
    {{"lookup", "@tm", o_Query}, 0, "source: " + o_Wanted, ""},
  };
  for (const auto& so_Case : aso_Cases)
  {
    const st_Run so = so_Tm(so_Case.ao_Arguments, o_Query + "\n");
    EXPECT_EQ(so.i_Status, so_Case.i_Status) << so.o_Err;
    EXPECT_NE(so.o_Out.find(so_Case.o_Out), std::string::npos) << so.o_Out;
    // A fuzzy answer from an index that lacks units says so.
    EXPECT_EQ((so.o_Out + so.o_Err).find("incomplete") != std::string::npos, so_Case.i_Status != 0) << so.o_Out;
    if (*so_Case.qccz_Err == '\0')
      EXPECT_EQ(so.o_Err, "");
    else
      EXPECT_NE(so.o_Err.find(so_Case.qccz_Err), std::string::npos) << so.o_Err;
  }

  // A damaged word list refuses fuzzy queries (32002): the batch's row says
  // so, the exact query's row answers, and the batch fails.
  std::string o_Words = so_Read(m_o_Dir / "tm.mwf");
  std::fill_n(o_Words.begin(), std::min<size_t>(o_Words.size(), 4096), '\0');
  sv_Write(m_o_Dir / "tm.mwf", o_Words);
  const st_Run so = so_Tm({"lookup", "@tm", "--batch", "-", "--out", "@rows.tsv"}, o_Wanted + "\n" + o_Query + "\n");
  EXPECT_EQ(so.i_Status, 1) << so.o_Err;
  EXPECT_NE(so.o_Err.find("query 2: "), std::string::npos) << so.o_Err;
  EXPECT_NE(so.o_Err.find("1 of 2 queries failed"), std::string::npos) << so.o_Err;
  const std::string o_Rows = so_Read(m_o_Dir / "rows.tsv");
  EXPECT_NE(o_Rows.find("1\t" + o_Wanted + "\t" + o_Wanted + "\t"), std::string::npos) << o_Rows;
  EXPECT_TRUE(std::regex_search(o_Rows, std::regex("\n2\t[^\t]*\t\t\terror\terror\t[0-9.]+\n"))) << o_Rows;
}

// An import killed while it rebuilds its fuzzy index leaves the index
// behind the data file by the units it added. Run again, it adds nothing
// (they are stored), yet it catches the index up; before that a reader's
// fuzzy lookup calls its answer incomplete and fails, after it the unit is
// found.
TEST_F(TmTool, AReRunOfAnImportKilledInItsRebuildCatchesTheIndexUp)
{
  const unsigned n_Units = 3000;
  sv_Write(m_o_Dir / "pairs.tsv", so_Pairs(0, n_Units, "Open"));
  const std::string o_Last = so_Pairs(n_Units - 1, 1, "Open");
  // The last unit with its first word changed.
  const std::string o_Query = "Shut" + o_Last.substr(4, o_Last.find('\t') - 4);
  // Killed once its rebuild has begun (the reorganisation marker is
  // there): a kill that lands in the short switch leaves the index whole,
  // and the round is tried again.
  bool b_Behind = false;
  for (int i_Try = 0; i_Try < 5 && !b_Behind; ++i_Try)
  {
    fs::remove_all(m_o_Dir / "tm.reorg");
    for (const std::string& o : sao_TMFiles)
      fs::remove(m_o_Dir / ("tm." + o));
    ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
    const pid_t i_Import = i_Start({"import", "@tm", "@pairs.tsv"}, "", "import");
    int i_Status = 0;
    while (!fs::exists(m_o_Dir / "tm.reorg") && ::waitpid(i_Import, &i_Status, WNOHANG) == 0)
      ::usleep(200);
    ::kill(i_Import, SIGKILL);
    ::waitpid(i_Import, &i_Status, 0);
    b_Behind = so_Tm({"info", "@tm"}).o_Out.find(std::to_string(n_Units) + " units behind") != std::string::npos;
  }
  ASSERT_TRUE(b_Behind) << "no kill left the index behind";

  const struct
  {
    std::vector<std::string> ao_Arguments;
    int i_Status;
    std::string o_Out;     // a piece of standard output ("": none is looked for)
    const char* qccz_Err;  // a piece of standard error ("": none is looked for)
  } aso_Cases[] = {
    {{"lookup", "@tm", o_Query}, 1, "0 hits in", "incomplete: 1 fuzzy lookup asked an index 3000 units behind"},
    {{"import", "@tm", "@pairs.tsv"},
     1,
     "the fuzzy index caught up with the 3000 units",
     "nothing imported: nothing new"},
    {{"info", "@tm"}, 0, "Translation units: 3000", ""},
    {{"lookup", "@tm", o_Query}, 0, "target: Satz 2999.", ""},
    {{"import", "@tm", "@pairs.tsv"}, 1, "", "nothing imported: nothing new"},
  };
  for (const auto& so_Case : aso_Cases)
  {
    const st_Run so = so_Tm(so_Case.ao_Arguments);
    const std::string o_Where = so_Case.ao_Arguments[0] + " " + so_Case.ao_Arguments.back();
    EXPECT_EQ(so.i_Status, so_Case.i_Status) << o_Where << "\n" << so.o_Err;
    EXPECT_NE(so.o_Out.find(so_Case.o_Out), std::string::npos) << o_Where << "\n" << so.o_Out;
    EXPECT_NE(so.o_Err.find(so_Case.qccz_Err), std::string::npos) << o_Where << "\n" << so.o_Err;
    EXPECT_EQ(so.o_Out.find("behind") != std::string::npos, so_Case.qccz_Err[0] == 'i') << o_Where << "\n" << so.o_Out;
  }
}

// A reorganisation marker that is damaged, or anything else planted under
// its name, refuses every open with the damage and the advice to run check,
// and check then deals with it: it moves it aside (a link is never
// followed: the whole marker behind this one would switch another TM's
// files in) and rebuilds the indexes; the TM answers again with every unit.
// Only the superuser's check moves it.
TEST_F(TmTool, CheckDealsWithADamagedOrPlantedReorganisationMarker)
{
  // A whole marker "switching to ~QLX0000ABCD" (its files tmq, mdf, mtf).
  const std::string o_Whole("QLXREORG\x01\x00\x02\x0d\x0c\x00~QLX0000ABCD\xbc\x0d\x6b\xfc", 30);
  const std::string o_Pairs = so_Pairs(0, 20, "Open");
  const std::string o_Wanted = o_Pairs.substr(0, o_Pairs.find('\t'));
  const struct
  {
    const char* qccz_Name;
    std::function<void(const fs::path&)> f_Plant;  // puts it in place of tm.reorg
  } aso_Cases[] = {
    {"flipped bytes",
     [&](const fs::path& o) {
       std::string o_Bytes = o_Whole;
       o_Bytes[20] ^= 1;
       sv_Write(o, o_Bytes);
     }},
    {"cut short", [&](const fs::path& o) { sv_Write(o, o_Whole.substr(0, 17)); }},
    {"a link to a whole marker", [&](const fs::path& o) { fs::create_symlink(m_o_Dir / "elsewhere.bin", o); }},
    {"a folder", [&](const fs::path& o) { fs::create_directory(o); }},
  };
  for (const auto& so_Case : aso_Cases)
  {
    fs::remove_all(m_o_Dir);
    fs::create_directories(m_o_Dir);
    ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE", "--password", "superuser=boss"}).i_Status, 0);
    ASSERT_EQ(so_Tm({"import", "@tm", "-", "--password", "boss"}, o_Pairs).i_Status, 0);
    ASSERT_EQ(so_Tm({"create", "@~QLX0000ABCD", "en-US", "de-DE"}).i_Status, 0);
    sv_Write(m_o_Dir / "elsewhere.bin", o_Whole);
    so_Case.f_Plant(m_o_Dir / "tm.reorg");
    const std::string o_Where = so_Case.qccz_Name;
    for (const char* qccz : {"info", "export", "check"})
    {
      std::vector<std::string> ao = {qccz, "@tm"};
      if (std::string(qccz) == "export")
        ao.push_back("@out.tmx");
      const st_Run so = so_Tm(ao);  // no password: check is refused too
      EXPECT_EQ(so.i_Status, 1) << o_Where << ": " << qccz;
      EXPECT_NE(so.o_Err.find("tm.reorg is damaged. (31005)"), std::string::npos) << o_Where << ": " << so.o_Err;
      EXPECT_NE(so.o_Err.find("`qlx-tm check`"), std::string::npos) << o_Where << ": " << so.o_Err;
    }
    const st_Run so_Check = so_Tm({"check", "@tm", "--password", "boss"});
    EXPECT_EQ(so_Check.i_Status, 1) << o_Where << "\n" << so_Check.o_Err;
    EXPECT_NE(so_Check.o_Out.find("reorganisation marker damaged: moved to " + (m_o_Dir / "tm.reorg.damaged").string()),
              std::string::npos)
      << o_Where << "\n"
      << so_Check.o_Out;
    EXPECT_NE(so_Check.o_Out.find("indexes rebuilt from the data file: 20 translation units"), std::string::npos)
      << o_Where << "\n"
      << so_Check.o_Out;
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_o_Dir / "tm.reorg"))) << o_Where;
    EXPECT_TRUE(fs::exists(fs::symlink_status(m_o_Dir / "tm.reorg.damaged"))) << o_Where;
    EXPECT_EQ(so_Read(m_o_Dir / "elsewhere.bin"), o_Whole) << o_Where;
    EXPECT_EQ(n_TUs("@tm"), 20u) << o_Where;
    EXPECT_EQ(n_TUs("@~QLX0000ABCD"), 0u) << o_Where;
    const st_Run so_Lookup = so_Tm({"lookup", "@tm", o_Wanted});
    EXPECT_EQ(so_Lookup.i_Status, 0) << o_Where << "\n" << so_Lookup.o_Err;
    EXPECT_NE(so_Lookup.o_Out.find("Exact Match"), std::string::npos) << o_Where << "\n" << so_Lookup.o_Out;
    EXPECT_EQ(so_Tm({"check", "@tm", "--password", "boss"}).i_Status, 0) << o_Where;
  }
}

// A reorganisation marker left while a rebuild runs in the TM's folder (its
// guard held by a live process: this test) is waited for as a held lock
// is: each command says it waits and gives up after the bound the
// environment sets, with 31001; once the rebuild is gone the next command
// takes the marker away and answers.
TEST_F(TmTool, AMarkerOfALiveRebuildIsWaitedForWithinTheLockWaitsBound)
{
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  const std::string o_Pairs = so_Pairs(0, 20, "Open");
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, o_Pairs).i_Status, 0);
  // A whole marker "building ~QLX0000ABCD".
  sv_Write(m_o_Dir / "tm.reorg", std::string("QLXREORG\x01\x00\x01\x00\x0c\x00~QLX0000ABCD\x42\xcb\xad\x29", 30));
  const int h_Folder = ::open(m_o_Dir.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(h_Folder, LOCK_SH), 0);
  constexpr int i_Bound = 1;
  ::setenv("QUELIX_LOCK_WAIT_SECONDS", std::to_string(i_Bound).c_str(), 1);
  // Each command with whether it listens to the wait (info does not).
  const std::pair<std::vector<std::string>, bool> aso_Cases[] = {
    {{"info", "@tm"}, false},
    {{"lookup", "@tm", "Open 1"}, true},
    {{"import", "@tm", "-"}, true},
    {{"export", "@tm", "@out.tmx"}, true},
  };
  for (const auto& [ao, b_Listens] : aso_Cases)
  {
    const auto o_Start = std::chrono::steady_clock::now();
    const st_Run so = so_Tm(ao, o_Pairs);
    const double d_Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - o_Start).count();
    EXPECT_EQ(so.i_Status, 1) << ao[0] << "\n" << so.o_Err;
    EXPECT_NE(so.o_Err.find("gave up waiting for the TM"), std::string::npos) << ao[0] << "\n" << so.o_Err;
    EXPECT_NE(so.o_Err.find("(31001)"), std::string::npos) << ao[0] << "\n" << so.o_Err;
    EXPECT_EQ(so.o_Err.find("waiting for the TM: another process is using it") != std::string::npos, b_Listens)
      << ao[0] << "\n"
      << so.o_Err;
    EXPECT_GE(d_Seconds, i_Bound - 0.5) << ao[0];
    EXPECT_LT(d_Seconds, i_Bound + 10) << ao[0];
  }
  ::unsetenv("QUELIX_LOCK_WAIT_SECONDS");
  EXPECT_TRUE(fs::exists(m_o_Dir / "tm.reorg"));
  EXPECT_FALSE(fs::exists(m_o_Dir / "out.tmx"));
  ::close(h_Folder);
  EXPECT_EQ(n_TUs("@tm"), 20u);
  EXPECT_FALSE(fs::exists(m_o_Dir / "tm.reorg"));
}

// A full disk stops the import's rebuild of the fuzzy index with the
// system's message, and every later rebuild the same way (check, an
// exclusive lookup's open, a writer's open that gives the units their rows
// one by one): never a signal, the TM as it was (its units all there, the
// index behind, no file of the rebuild left; rows given one by one leave
// the fuzzy index's journal, which takes them back). Once there is room,
// the next writer's open gives the units their rows and fuzzy lookups find
// them. The disk is a
// small tmpfs in a mount namespace of this test's own process (run alone),
// which needs the right to make one.
TEST_F(TmTool, AFullDiskStopsEveryRebuildWithItsMessageAndNoSignal)
{
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace of its own for this process (needs CAP_SYS_ADMIN)";
  const fs::path o_Disk = m_o_Dir / "disk";
  fs::create_directory(o_Disk);
  ASSERT_EQ(::mount("tmpfs", o_Disk.c_str(), "tmpfs", 0, "size=600k"), 0) << std::strerror(errno);
  struct st_Unmount
  {
    fs::path o;
    ~st_Unmount() { ::umount2(o.c_str(), MNT_DETACH); }
  } o_Unmount{o_Disk};
  // Units of few words: the data file fills the disk but for a little less
  // than the rebuild needs.
  std::string o_Pairs;
  for (unsigned n = 0; n < 2000; ++n)
    o_Pairs +=
      "alpha beta gamma printer window cable number " + std::to_string(n) + ".\tSatz " + std::to_string(n) + ".\n";
  sv_Write(m_o_Dir / "pairs.tsv", o_Pairs);
  ASSERT_EQ(so_Tm({"create", "@disk/tm", "en-US", "de-DE"}).i_Status, 0);
  const std::string o_Full = "There is not enough space on the disk.";
  const std::string o_Query = "alpha beta gamma scanner window cable number 77.";
  const struct
  {
    std::vector<std::string> ao_Arguments;
    const char* qccz_Err;  // a piece of standard error
    uint64_t n_Room;       // bytes left free by a filler file (0: none)
    const char* qccz_Behind;
  } aso_Cases[] = {
    {{"import", "@disk/tm", "@pairs.tsv"},
     "the import stopped after unit 2000; what it stored stays",
     0,
     "2000 units behind"},
    {{"check", "@disk/tm"}, "", 0, "2000 units behind"},
    {{"lookup", "@disk/tm", o_Query, "--level", "4"}, "", 0, "2000 units behind"},
    {{"import", "@disk/tm", "@pairs.tsv"}, "", 0, "2000 units behind"},
    // The rows given before the disk filled stay: each is a whole change.
    {{"lookup", "@disk/tm", o_Query, "--level", "3"}, "", 48 * 1024, " units behind the data file"},
    // No room even for the undo journal's header: no row is given.
    {{"lookup", "@disk/tm", o_Query, "--level", "3"}, "", 1, " units behind the data file"},
  };
  for (const auto& so_Case : aso_Cases)
  {
    struct statvfs so_Disk;
    ASSERT_EQ(::statvfs(o_Disk.c_str(), &so_Disk), 0);
    const uint64_t n_Free = uint64_t(so_Disk.f_bavail) * so_Disk.f_frsize;
    if (so_Case.n_Room != 0 && n_Free > so_Case.n_Room)
    {
      const int h = ::open((o_Disk / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(h, 0);
      ASSERT_EQ(::posix_fallocate(h, 0, static_cast<off_t>(n_Free - so_Case.n_Room)), 0);
      ::close(h);
    }
    const st_Run so = so_Tm(so_Case.ao_Arguments);
    fs::remove(o_Disk / "filler");
    const std::string o_Where = so_Case.ao_Arguments[0];
    EXPECT_EQ(so.i_Status, 1) << o_Where << "\n" << so.o_Err;
    EXPECT_NE(so.o_Err.find(o_Full), std::string::npos) << o_Where << "\n" << so.o_Err;
    EXPECT_NE(so.o_Err.find("(112)"), std::string::npos) << o_Where << "\n" << so.o_Err;
    EXPECT_EQ(so.o_Err.find("SIG"), std::string::npos) << o_Where << "\n" << so.o_Err;  // a sanitizer's report
    EXPECT_NE(so.o_Err.find(so_Case.qccz_Err), std::string::npos) << o_Where << "\n" << so.o_Err;
    // The TM as it was: its units, the index behind, its own files alone.
    const st_Run so_Info = so_Tm({"info", "@disk/tm"});
    EXPECT_NE(so_Info.o_Out.find("Translation units: 2000"), std::string::npos) << o_Where << "\n" << so_Info.o_Out;
    EXPECT_NE(so_Info.o_Out.find(so_Case.qccz_Behind), std::string::npos) << o_Where << "\n" << so_Info.o_Out;
    EXPECT_EQ(so_Info.o_Out.find("damaged"), std::string::npos) << o_Where << "\n" << so_Info.o_Out;
    std::set<std::string> o_Files;
    for (const fs::directory_entry& o : fs::directory_iterator(o_Disk))
      o_Files.insert(o.path().filename().string());
    o_Files.erase("tm.mdf.jnl");
    EXPECT_EQ(o_Files, (std::set<std::string>{"tm.tmq", "tm.iix", "tm.mdf", "tm.mtf", "tm.mwf"})) << o_Where;
  }
  ASSERT_EQ(::mount("tmpfs", o_Disk.c_str(), "tmpfs", MS_REMOUNT, "size=8m"), 0) << std::strerror(errno);
  const st_Run so = so_Tm({"lookup", "@disk/tm", o_Query, "--level", "3"});
  EXPECT_EQ(so.i_Status, 0) << so.o_Err;
  EXPECT_NE(so.o_Out.find("target: Satz 77."), std::string::npos) << so.o_Out;
  const st_Run so_Check = so_Tm({"check", "@disk/tm"});
  EXPECT_EQ(so_Check.i_Status, 0) << so_Check.o_Out;
  EXPECT_NE(so_Check.o_Out.find("no damage found"), std::string::npos) << so_Check.o_Out;
}

// An export killed while it writes into another folder leaves its part
// file there and a note beside the TM naming it; the TM's next open (info,
// a lookup) removes both. Only a dead process's part file as its note names
// it goes: a live export's stays with its note, and a note naming any other
// file (a user's file, a link under a part file's name) costs only itself.
TEST_F(TmTool, TheNextOpenSweepsTheLeftoversOfKilledExportsElsewhere)
{
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, so_Pairs(0, 3000, "Open")).i_Status, 0);
  const fs::path o_Out = m_o_Dir / "out";
  fs::create_directory(o_Out);
  // Killed once its part file is there.
  const pid_t i_Export = i_Start({"export", "@tm", "@out/all.tmx"}, "", "export");
  const fs::path o_Killed = so_PartName((o_Out / "all.tmx").string(), i_Export);
  int i_Status = 0;
  while (!fs::exists(o_Killed) && ::waitpid(i_Export, &i_Status, WNOHANG) == 0)
    ::usleep(100);
  ::kill(i_Export, SIGKILL);
  ::waitpid(i_Export, &i_Status, 0);
  ASSERT_TRUE(fs::exists(o_Killed)) << "the export ended before its part file was seen";
  const fs::path o_KilledNote = so_PartName((m_o_Dir / "tm.tmq").string(), i_Export);
  const auto o_Note = [](const fs::path& o) {
    std::string o_Name = o.string();
    return fs::path(o_Name.substr(0, o_Name.size() - std::string(".qlxpart").size()) + ".qlxexport");
  };
  EXPECT_TRUE(fs::exists(o_Note(o_KilledNote))) << o_Note(o_KilledNote);

  // Planted: a live export's part and note (this test's own process), and
  // notes of dead processes naming a user's file and a link.
  const fs::path o_Live = so_PartName((o_Out / "live.tmx").string(), ::getpid());
  sv_Write(o_Live, "<tmx");
  sv_Write(o_Note(so_PartName((m_o_Dir / "tm.tmq").string(), ::getpid())), o_Live.string());
  sv_Write(o_Out / "precious.txt", "mine");
  sv_Write(o_Note(so_PartName((m_o_Dir / "tm.tmq").string(), 999999991)), (o_Out / "precious.txt").string());
  const fs::path o_Link = so_PartName((o_Out / "link.tmx").string(), 999999992);
  fs::create_symlink(o_Out / "precious.txt", o_Link);
  sv_Write(o_Note(so_PartName((m_o_Dir / "tm.tmq").string(), 999999992)), o_Link.string());

  const st_Run so = so_Tm({"info", "@tm"});
  EXPECT_EQ(so.i_Status, 0) << so.o_Err;
  std::set<std::string> o_Left;
  for (const fs::path& o_Folder : {m_o_Dir, o_Out})
    for (const fs::directory_entry& o : fs::directory_iterator(o_Folder))
      if (o.path().string().find(".qlx") != std::string::npos)
        o_Left.insert(o.path().filename().string());
  EXPECT_EQ(o_Left,
            (std::set<std::string>{o_Live.filename().string(),
                                   o_Note(so_PartName((m_o_Dir / "tm.tmq").string(), ::getpid())).filename().string(),
                                   o_Link.filename().string()}));
  EXPECT_EQ(so_Read(o_Out / "precious.txt"), "mine");
  // The export run again writes its file whole.
  const st_Run so_Export = so_Tm({"export", "@tm", "@out/all.tmx"});
  EXPECT_EQ(so_Export.i_Status, 0) << so_Export.o_Err;
  EXPECT_NE(so_Export.o_Out.find("exported 3000 of 3000 records"), std::string::npos) << so_Export.o_Out;
}

// An import that stores nothing leaves every file of the TM as it was,
// byte for byte, and says why it did nothing; one that stores a unit
// changes the TM.
TEST_F(TmTool, AnImportThatStoresNothingWritesNothing)
{
  const std::string o_Pairs = so_Pairs(0, 8, "Open");
  ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
  ASSERT_EQ(so_Tm({"import", "@tm", "-"}, o_Pairs).i_Status, 0);
  const struct
  {
    std::string o_Input;
    const char* qccz_Mode;
    int i_Status;
    const char* qccz_Err;  // a piece of standard error
  } aso_Cases[] = {
    {o_Pairs, "0", 1, "nothing imported: nothing new"}, {o_Pairs, "1", 1, "nothing imported: nothing new"},
    {o_Pairs, "4", 1, "nothing imported: nothing new"}, {"just one column\n", "0", 1, "nothing imported: not a TSV"},
    {"", "0", 1, "nothing imported: no units"},         {so_Pairs(50, 1, "Close"), "0", 0, ""},
  };
  for (const auto& so_Case : aso_Cases)
  {
    std::map<std::string, std::string> o_Before;
    for (const std::string& o : sao_TMFiles)
      o_Before[o] = so_Read(m_o_Dir / ("tm." + o));
    const st_Run so = so_Tm({"import", "@tm", "-", "--mode", so_Case.qccz_Mode}, so_Case.o_Input);
    const std::string o_Where = "mode " + std::string(so_Case.qccz_Mode) + ": " + so_Case.o_Input.substr(0, 20);
    EXPECT_EQ(so.i_Status, so_Case.i_Status) << o_Where << "\n" << so.o_Err;
    EXPECT_NE(so.o_Err.find(so_Case.qccz_Err), std::string::npos) << o_Where << "\n" << so.o_Err;
    bool b_Same = true;
    for (const std::string& o : sao_TMFiles)
      b_Same = b_Same && so_Read(m_o_Dir / ("tm." + o)) == o_Before[o];
    EXPECT_EQ(b_Same, so_Case.i_Status != 0) << o_Where;
  }
  EXPECT_EQ(n_TUs("@tm"), 9u);
}

// An export steps over damaged records of the data file, whether its walk
// meets one or the open does (a small TM replays its newest records as it
// opens): every readable unit is written, the damage named, and the export
// ends with status 1. It also removes the part files that killed exports
// left in its folder, whatever their names, and keeps those of live
// processes.
TEST_F(TmTool, AnExportWritesEveryReadableUnitAndSweepsDeadParts)
{
  const struct
  {
    unsigned n_Units;      // in the TM
    unsigned n_Damaged;    // the unit whose record is damaged
    const char* qccz_Out;  // a piece of the summary line
  } aso_Cases[] = {
    // Enough units that the data file opens from a snapshot: the damaged
    // record is met by the export's walk.
    {1000, 500, "damaged records stepped over 1"},
    {20, 19, "the records lost to the data file's damage not among them"},
  };
  for (const auto& so_Case : aso_Cases)
  {
    const std::string o_Where = std::to_string(so_Case.n_Units) + " units";
    fs::remove_all(m_o_Dir);
    fs::create_directories(m_o_Dir);
    ASSERT_EQ(so_Tm({"create", "@tm", "en-US", "de-DE"}).i_Status, 0);
    ASSERT_EQ(so_Tm({"import", "@tm", "-"}, so_Pairs(0, so_Case.n_Units, "Open")).i_Status, 0);
    const std::string o_Live = so_PartName("live.tmx", ::getpid());
    const std::string ao_Dead[] = {so_PartName("killed.tmx", 999999999), so_PartName("other.txt", 999999998)};
    for (const std::string& o : ao_Dead)
      sv_Write(m_o_Dir / o, "<tmx");
    sv_Write(m_o_Dir / o_Live, "<tmx");
    std::string o_Data = so_Read(m_o_Dir / "tm.tmq");
    const std::string o_Lost = "number " + std::to_string(so_Case.n_Damaged) + ".";
    const size_t n_At = o_Data.find(o_Lost);
    ASSERT_NE(n_At, std::string::npos);
    o_Data[n_At] = 'N';
    sv_Write(m_o_Dir / "tm.tmq", o_Data);

    const st_Run so = so_Tm({"export", "@tm", "@out.tmx"});
    const std::string o_Count = std::to_string(so_Case.n_Units - 1);
    EXPECT_EQ(so.i_Status, 1) << o_Where << "\n" << so.o_Err;
    EXPECT_NE(so.o_Out.find("exported " + o_Count + " of " + o_Count + " records"), std::string::npos)
      << o_Where << "\n"
      << so.o_Out;
    EXPECT_NE(so.o_Out.find(so_Case.qccz_Out), std::string::npos) << o_Where << "\n" << so.o_Out;
    EXPECT_NE(so.o_Err.find("the TM's data file is damaged: every readable unit is exported"), std::string::npos)
      << o_Where << "\n"
      << so.o_Err;
    const std::string o_Out = so_Read(m_o_Dir / "out.tmx");
    size_t n_Units = 0;
    for (size_t n = o_Out.find("<tu "); n != std::string::npos; n = o_Out.find("<tu ", n + 1))
      ++n_Units;
    EXPECT_EQ(n_Units, so_Case.n_Units - 1) << o_Where;
    EXPECT_EQ(o_Out.find(o_Lost), std::string::npos) << o_Where;
    for (const std::string& o : ao_Dead)
      EXPECT_FALSE(fs::exists(m_o_Dir / o)) << o_Where << ": " << o;
    EXPECT_TRUE(fs::exists(m_o_Dir / o_Live)) << o_Where;
  }
}
}  // namespace
