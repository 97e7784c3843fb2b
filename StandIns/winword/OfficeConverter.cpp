/*
 * Turns one document into another format by running child processes and judging them by exit
 * status, signal and the files they leave. b_Convert picks the filter, finds out once whether
 * Python can reach LibreOffice, and then takes either the script road with a kept soffice or a
 * single soffice run; RTF results get a further pass for outline levels. The roads share the spawn
 * helpers and fixed file names in the work folder, so two conversions at once would overwrite each
 * other's messages. On the script road b_StartOffice must come before the script, because it sets
 * the port the script is given.
 */
#include "StandIns/winword/OfficeConverter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to the children unchanged, so settings such as PATH and PYTHONPATH reach Python and
// soffice.
extern char** environ;

namespace
{
// Starts a program with its output on /dev/null (or into a file) and its
// errors into a file; the pid, or -1.
pid_t si_Spawn(const std::vector<std::string>& ao_Args, const std::string& o_ErrorFile,
               const std::string& o_OutputFile = std::string())
{
  // The pointers borrow the strings in ao_Args, which must stay unchanged until the spawn call
  // returns. The const_cast only serves the call's signature.
  std::vector<char*> apc;
  for (const std::string& o : ao_Args)
    apc.push_back(const_cast<char*>(o.c_str()));
  // The argument list has no length of its own; the null pointer ends it.
  apc.push_back(nullptr);
  posix_spawn_file_actions_t so_Actions;
  posix_spawn_file_actions_init(&so_Actions);
  // A child that reads its standard input gets end of file at once instead of waiting or taking
  // this process's input.
  posix_spawn_file_actions_addopen(&so_Actions, 0, "/dev/null", O_RDONLY, 0);
  if (o_OutputFile.empty())
    posix_spawn_file_actions_addopen(&so_Actions, 1, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addopen(&so_Actions, 1, o_OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Truncated at each start, so si_Run cannot pick up the reason of an earlier run.
  posix_spawn_file_actions_addopen(&so_Actions, 2, o_ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t i_Pid = -1;
  // Searches PATH only for a name without a slash, so both "python3" and a full path work. The
  // error comes back as the result, not in errno.
  const int i_Rc = posix_spawnp(&i_Pid, apc[0], &so_Actions, nullptr, apc.data(), environ);
  posix_spawn_file_actions_destroy(&so_Actions);
  return i_Rc == 0 ? i_Pid : -1;
}

// Runs a program to its end: its exit status, or -1 when it could not run
// or was killed (the signal then goes to *pi_Signal when asked for). The
// reason it gave is its standard error's last line.
int si_Run(const std::vector<std::string>& ao_Args, const std::string& o_ErrorFile, std::string* po_Reason,
           int* pi_Signal = nullptr, const std::string& o_OutputFile = std::string())
{
  const pid_t i_Pid = si_Spawn(ao_Args, o_ErrorFile, o_OutputFile);
  if (i_Pid < 0)
  {
    *po_Reason = "cannot start " + ao_Args[0];
    return -1;
  }
  int i_Status = 0;
  // A signal may interrupt the wait. Without the retry i_Status would still be 0, which reads as a
  // clean exit, while the child is still writing.
  while (waitpid(i_Pid, &i_Status, 0) < 0 && errno == EINTR)
  {
  }
  std::ifstream o_In(o_ErrorFile);
  std::string o_Line, o_Last;
  // Only the last non-empty line is kept; for a Python traceback that is the line naming the
  // exception. A silent child leaves the reason empty, which b_ConvertOnce checks for.
  while (std::getline(o_In, o_Line))
    if (!o_Line.empty())
      o_Last = o_Line;
  *po_Reason = o_Last;
  if (pi_Signal != nullptr)
    *pi_Signal = WIFSIGNALED(i_Status) ? WTERMSIG(i_Status) : 0;
  // A killed child and one that never started both give -1; only *pi_Signal tells them apart.
  return WIFEXITED(i_Status) ? WEXITSTATUS(i_Status) : -1;
}

// Whether a file holds the line.
bool sb_HasLine(const std::string& o_File, const std::string& o_Line)
{
  // A file that cannot be opened yields no lines and so answers false. The comparison takes the
  // whole line: "not stored" does not count as "stored".
  std::ifstream o_In(o_File);
  for (std::string o; std::getline(o_In, o);)
    if (o == o_Line)
      return true;
  return false;
}

// A local TCP port nobody listens on now.
unsigned sn_FreePort()
{
  const int h = socket(AF_INET, SOCK_STREAM, 0);
  if (h < 0)
    return 0;
  // The port stays 0, which asks the system to choose a free one; getsockname then tells which it
  // was.
  sockaddr_in so_Address{};
  so_Address.sin_family = AF_INET;
  so_Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n_Length = sizeof so_Address;
  unsigned n_Port = 0;
  if (bind(h, reinterpret_cast<sockaddr*>(&so_Address), sizeof so_Address) == 0 &&
      getsockname(h, reinterpret_cast<sockaddr*>(&so_Address), &n_Length) == 0)
    n_Port = ntohs(so_Address.sin_port);
  // The port must be given up here, or soffice could not listen on it.
  close(h);
  return n_Port;
}

// LibreOffice's UNO bridge belongs to the system's Python, which may not be
// the first on PATH.
std::string so_Python()
{
  // The bare name relies on the PATH search in si_Spawn.
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

std::string so_Lower(std::string_view o)
{
  std::string o_Lower(o);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(o_Lower.begin(), o_Lower.end(), o_Lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return o_Lower;
}
}  // namespace

std::string CT_OfficeConverter::so_FindOffice()
{
  const char* qccz_Path = std::getenv("PATH");
  std::string o_Path = qccz_Path ? qccz_Path : "/usr/bin:/bin";
  // Walks the colon-separated folders and takes the first hit. For "/a::/b" it tries /a/soffice,
  // skips the empty part and tries /b/soffice. An empty part is never read as the current folder.
  for (size_t n_Start = 0; n_Start <= o_Path.size();)
  {
    size_t n_End = o_Path.find(':', n_Start);
    if (n_End == std::string::npos)
      n_End = o_Path.size();
    const std::string o_Candidate = o_Path.substr(n_Start, n_End - n_Start) + "/soffice";
    if (n_End > n_Start && access(o_Candidate.c_str(), X_OK) == 0)
      return o_Candidate;
    n_Start = n_End + 1;
  }
  return {};
}

const char* CT_OfficeConverter::sqccz_FilterFor(std::string_view o_Extension)
{
  const std::string o = so_Lower(o_Extension);
  if (o == "rtf")
    return "Rich Text Format";
  if (o == "doc")
    return "MS Word 97";
  if (o == "docx")
    return "MS Word 2007 XML";
  if (o == "odt")
    return "writer8";
  return nullptr;
}

CT_OfficeConverter::CT_OfficeConverter(std::string o_Office, std::string o_Work, std::string o_Script)
  : m_o_Office(std::move(o_Office)), m_o_Work(std::move(o_Work)), m_o_Script(std::move(o_Script))
{
  // The error code keeps a folder that cannot be made from throwing out of the constructor.
  std::error_code o_Ignored;
  std::filesystem::create_directories(m_o_Work, o_Ignored);
}

CT_OfficeConverter::~CT_OfficeConverter()
{
  // The test is essential: kill with -1 would signal every process this user may signal.
  if (m_i_OfficePid > 0)
  {
    kill(m_i_OfficePid, SIGTERM);
    int i_Status = 0;
    // Reaps the child and waits until soffice has let go of its profile, so the owner can remove
    // the work folder afterwards.
    waitpid(m_i_OfficePid, &i_Status, 0);
  }
}

std::string CT_OfficeConverter::o_ProfileUrl() const
{
  return "-env:UserInstallation=file://" + m_o_Work + "/profile";
}

bool CT_OfficeConverter::b_Convert(const std::string& o_Input, const std::string& o_Output, std::string* po_Reason)
{
  const std::string o_Extension = std::filesystem::path(o_Output).extension().string();
  // The path's extension carries its dot: "a.RTF" gives ".RTF", and "RTF" goes to the filter
  // choice. The empty case is kept out of substr(1), which would throw.
  const char* qccz_Filter = sqccz_FilterFor(o_Extension.empty() ? o_Extension : o_Extension.substr(1));
  if (qccz_Filter == nullptr)
  {
    *po_Reason = "no filter writes \"" + o_Extension + "\" files";
    return false;
  }
  if (access(o_Input.c_str(), R_OK) != 0)
  {
    *po_Reason = "cannot read " + o_Input;
    return false;
  }
  // Asked once per converter and remembered, also when the answer is no. Without a script the test
  // stops before starting Python.
  if (m_i_Bridge < 0)
  {
    std::string o_Ignored;
    m_i_Bridge =
      !m_o_Script.empty() && si_Run({so_Python(), "-c", "import uno"}, m_o_Work + "/probe.err", &o_Ignored) == 0;
  }
  const bool b_Done = m_i_Bridge == 1 ? b_ConvertThroughBridge(o_Input, o_Output, qccz_Filter, po_Reason)
                                      : b_ConvertOnce(o_Input, o_Output, o_Extension.substr(1), qccz_Filter, po_Reason);
  // Lower-cased so that ".RTF" gets the pass too. Its outcome does not change the result of the
  // conversion.
  if (b_Done && so_Lower(o_Extension) == ".rtf")
    v_KeepOutlineLevels(o_Input, o_Output);
  return b_Done;
}

void CT_OfficeConverter::v_KeepOutlineLevels(const std::string& o_Input, const std::string& o_Rtf)
{
  // Must come first: an empty script path has no folder, and the name below would then be looked
  // up in the current directory.
  if (m_o_Script.empty())
    return;
  const std::string o_Script = (std::filesystem::path(m_o_Script).parent_path() / "quelix_outline_levels.py").string();
  if (access(o_Script.c_str(), R_OK) != 0)
    return;
  // The RTF stands as LibreOffice wrote it when the levels cannot be added.
  std::string o_Ignored;
  si_Run({so_Python(), o_Script, o_Input, o_Rtf}, m_o_Work + "/outline.err", &o_Ignored);
}

bool CT_OfficeConverter::b_StartOffice(std::string* po_Reason)
{
  // waitpid gives 0 only while soffice still runs. If it has ended, this call reaps it and a new
  // one is started below on a new port.
  if (m_i_OfficePid > 0 && waitpid(m_i_OfficePid, nullptr, WNOHANG) == 0)
    return true;
  m_n_Port = sn_FreePort();
  // Does not wait until soffice listens; success here only means that the process was started. The
  // accept string binds it to the loopback address, out of reach of other machines.
  m_i_OfficePid =
    si_Spawn({m_o_Office, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", o_ProfileUrl(),
              "--accept=socket,host=127.0.0.1,port=" + std::to_string(m_n_Port) + ";urp;StarOffice.ComponentContext"},
             m_o_Work + "/office.err");
  if (m_i_OfficePid < 0 || m_n_Port == 0)
  {
    *po_Reason = "cannot start " + m_o_Office;
    return false;
  }
  return true;
}

bool CT_OfficeConverter::b_ConvertThroughBridge(const std::string& o_Input, const std::string& o_Output,
                                                const char* qccz_Filter, std::string* po_Reason)
{
  // The UNO runtime of the script's Python now and then crashes in its
  // bridge's threads (seen under load, with the work done or not). The
  // script says "stored" once soffice has written the output: a crash
  // after that is no failure, and one before it is tried again.
  const std::string o_Said = m_o_Work + "/convert.out";
  for (unsigned n_Try = 1;; ++n_Try)
  {
    // Inside the loop, because soffice may have died as well; the script then gets the new
    // process's port.
    if (!b_StartOffice(po_Reason))
      return false;
    // Reset for each try. si_Run leaves it alone when the script cannot be started, and 0 then
    // ends the loop as a plain failure.
    int i_Signal = 0;
    const int i_Rc = si_Run({so_Python(), m_o_Script, std::to_string(m_n_Port), o_Input, o_Output, qccz_Filter},
                            m_o_Work + "/convert.err", po_Reason, &i_Signal, o_Said);
    // The output file is emptied for each run, so a "stored" found here comes from this try.
    if (i_Rc == 0 || sb_HasLine(o_Said, "stored"))
      return true;
    if (i_Signal == 0)
      return false;
    // With 3 tries, the first two deaths go round again and the third gives up, for SIGSEGV with
    // "killed by signal 11 3 times". This replaces whatever the script wrote last.
    if (n_Try == sn_BridgeTries)
    {
      *po_Reason = "the conversion script was killed by signal " + std::to_string(i_Signal) + " " +
                   std::to_string(n_Try) + " times";
      return false;
    }
  }
}

bool CT_OfficeConverter::b_ConvertOnce(const std::string& o_Input, const std::string& o_Output,
                                       std::string_view o_Extension, const char* qccz_Filter, std::string* po_Reason)
{
  // soffice names its result after the input, in the folder it is given.
  const std::filesystem::path o_Folder = std::filesystem::path(m_o_Work) / "out";
  std::error_code o_Error;
  // Clears what an earlier run left, so an old file of the same name cannot pass for this run's
  // result.
  std::filesystem::remove_all(o_Folder, o_Error);
  std::filesystem::create_directories(o_Folder, o_Error);
  const int i_Rc = si_Run({m_o_Office, "--headless", "--norestore", o_ProfileUrl(), "--convert-to",
                           std::string(o_Extension) + ":" + qccz_Filter, "--outdir", o_Folder.string(), o_Input},
                          m_o_Work + "/convert.err", po_Reason);
  // The stem drops only the last extension: "a.b.odt" converted to "rtf" is expected as "a.b.rtf".
  const std::filesystem::path o_Result =
    o_Folder / (std::filesystem::path(o_Input).stem().string() + "." + std::string(o_Extension));
  // The exit status alone is not enough: soffice can end with 0 and have written nothing.
  if (i_Rc != 0 || !std::filesystem::exists(o_Result))
  {
    if (po_Reason->empty())
      *po_Reason = "soffice did not convert " + o_Input;
    return false;
  }
  std::filesystem::copy_file(o_Result, o_Output, std::filesystem::copy_options::overwrite_existing, o_Error);
  std::filesystem::remove_all(o_Folder, o_Error);
  if (o_Error)
  {
    *po_Reason = "cannot write " + o_Output + ": " + o_Error.message();
    return false;
  }
  return true;
}
