// CT_TMFile: the base of the exchange files (TMFile.h).
#include "TranslationMemory/Exchange/TMFile.h"

#include "Foundation/Text/RTF/Write/Emit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include "Platform/Basis/Files/ShareLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// Carries what the exchange formats share: output that takes its final name only when complete,
// the start and end of a unit, line reading and code page conversion. For writing, vv_Create opens
// a part file and v_CommitOutput renames it over the target, while a vv_Close without that commit
// deletes it. Between the two, m_b_Writing is set and m_o_Target keeps the final name. Part files
// of processes that ended early are found again by their names and by notes beside the TM. For
// reading, a format calls v_BeginUnit, fills m_o_Record, calls v_EndUnit and passes the result
// through v_Deliver.
QLX_DEFINE_TYPE(CT_TMFile, CT_FlatDataFile)

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

CT_TMFile so_Prototype(&CT_TMFile::sco_Type);

bool sb_IsWhite(char16_t u)
{
  return u == ' ' || u == '\t' || u == '\r' || u == '\n';
}

std::u16string_view so_Trim(std::u16string_view o)
{
  while (!o.empty() && sb_IsWhite(o.front()))
    o.remove_prefix(1);
  while (!o.empty() && sb_IsWhite(o.back()))
    o.remove_suffix(1);
  return o;
}

// Removes the spans in place and tells whether the length changed. "a[b]c" has its span at 1 to 3
// and becomes "ac". Spans do not nest: "[a[b]c]" loses "[a[b]" and keeps "c]".
template <class C>
bool sb_RemoveSpans(std::basic_string<C>& o, C c_Open, C c_Close)
{
  const size_t n_Size = o.size();
  size_t n_At = 0;
  while ((n_At = o.find(c_Open, n_At)) != std::basic_string<C>::npos)
  {
    // The search starts one further on, since open and close may be the same character and an
    // opener must not close itself.
    const size_t n_Close = o.find(c_Close, n_At + 1);
    if (n_Close == std::basic_string<C>::npos)
    {
      // An unclosed span takes the rest of the text with it.
      o.resize(n_At);
      break;
    }
    o.erase(n_At, n_Close + 1 - n_At);
  }
  return o.size() != n_Size;
}

std::u16string so_Wide(const CT_String* pcco)
{
  CT_UString o;
  o.v_Set(pcco);
  return std::u16string(o.o_GetText());
}
}  // namespace

CT_TMFile::CT_TMFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings)
  : CT_DatabaseFile(pco_Database), CT_FlatDataFile(pco_Database), m_o_Record(nullptr, nullptr, pco_TM),
    m_pco_TM(pco_TM), m_pso_Settings(pso_Settings), m_pcso_Setup(pco_TM ? pco_TM->pcso_GetSetup() : nullptr)
{
  m_o_Target = *pco_GetWinFile();
}

CT_TMFile::CT_TMFile(CT_Type* pco_Type) : CT_DatabaseFile(nullptr), CT_FlatDataFile(pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_TMFile::~CT_TMFile()
{
  // The prototype was built without a database and is passed over. In a destructor an override in
  // a derived class is no longer reached, hence the qualified call.
  if (sco_Type.pv_GetPrototype() != this)
    CT_TMFile::vv_Close(0);
}

bool CT_TMFile::b_Keeps(unsigned n_Field) const
{
  // Without a TM there is no setup, and no field counts as kept.
  return m_pcso_Setup != nullptr && (m_pcso_Setup->n_SystemFields & n_Field) != 0;
}

// ---- writing under a temporary name

namespace
{
constexpr std::string_view so_PartExtension = ".qlxpart";
constexpr std::string_view so_NoteExtension = ".qlxexport";

std::string so_HostName()
{
  // The array is zeroed and one byte is held back, so the name ends in a 0 even if cut. Part names
  // are both built and recognised with this function, so its result has to stay the same between
  // the two.
  char ac[256] = {};
  if (::gethostname(ac, sizeof ac - 1) != 0)
    return "localhost";
  return ac;
}
}  // namespace

std::string CT_TMFile::so_PartName(const std::string& o_Target, long i_Pid)
{
  return o_Target + "." + std::to_string(i_Pid) + "@" + so_HostName() + std::string(so_PartExtension);
}

namespace
{
// The folder of a system path, with its "/" ("./" for a bare name).
std::string so_FolderOf(const std::string& o_Path)
{
  const size_t n_Slash = o_Path.find_last_of('/');
  return n_Slash == std::string::npos ? std::string("./") : o_Path.substr(0, n_Slash + 1);
}

std::string so_LeafOf(const std::string& o_Path)
{
  const size_t n_Slash = o_Path.find_last_of('/');
  return n_Slash == std::string::npos ? o_Path : o_Path.substr(n_Slash + 1);
}

// The process of a leaf "<stem>.<pid>@<this host><extension>" that is gone
// (never this one): its pid, else 0 (another host's, a live one's, not such
// a name). *po_Stem gets the stem.
pid_t si_DeadWriter(const std::string& o_Leaf, std::string_view o_Extension, std::string* po_Stem)
{
  // Most of a folder's leaves are no part files at all: they are passed
  // over before the host name is asked for.
  if (o_Leaf.size() <= o_Extension.size() ||
      o_Leaf.compare(o_Leaf.size() - o_Extension.size(), o_Extension.size(), o_Extension) != 0)
    return 0;
  // Built by appending: "@" + std::string trips GCC 12's -Wrestrict at -O3.
  std::string o_Here = "@";
  o_Here += so_HostName();
  o_Here += o_Extension;
  if (o_Leaf.size() <= o_Here.size() || o_Leaf.compare(o_Leaf.size() - o_Here.size(), o_Here.size(), o_Here) != 0)
    return 0;
  const size_t n_End = o_Leaf.size() - o_Here.size();
  const size_t n_Dot = o_Leaf.find_last_of('.', n_End - 1);
  if (n_Dot == std::string::npos || n_Dot == 0)
    return 0;
  const std::string o_Pid = o_Leaf.substr(n_Dot + 1, n_End - n_Dot - 1);
  // Digits alone rule out a sign, and nine of them fit a 32-bit pid_t.
  if (o_Pid.empty() || o_Pid.find_first_not_of("0123456789") != std::string::npos || o_Pid.size() > 9)
    return 0;
  const pid_t i_Pid = static_cast<pid_t>(std::strtol(o_Pid.c_str(), nullptr, 10));
  // Signal 0 sends nothing and only asks whether the process exists. Any error but ESRCH, such as
  // a missing permission, means it may be alive, so its file stays.
  if (i_Pid == ::getpid() || ::kill(i_Pid, 0) == 0 || errno != ESRCH)
    return 0;
  *po_Stem = o_Leaf.substr(0, n_Dot);
  return i_Pid;
}
}  // namespace

// Removes, in the folder of o_Target (a system path), the part files that
// processes of this machine left: exports into that folder that a kill
// stopped, of any target name. A live process's file (another export under
// way, this process's own included) stays, and so does one written by
// another machine into a shared folder (its process cannot be asked).
void CT_TMFile::sv_RemoveDeadParts(const std::string& o_Target)
{
  const std::string o_Folder = so_FolderOf(o_Target);
  DIR* pso_Folder = ::opendir(o_Folder.c_str());
  // A folder that cannot be read is left unswept without raising an error.
  if (pso_Folder == nullptr)
    return;
  std::string o_Stem;
  while (const dirent* pcso = ::readdir(pso_Folder))
    if (si_DeadWriter(pcso->d_name, so_PartExtension, &o_Stem) != 0)
      ::unlink((o_Folder + pcso->d_name).c_str());
  ::closedir(pso_Folder);
}

// Works from the notes v_WriteNote leaves beside the TM's data file, each holding the path of a
// part file in some other folder. The stem has to equal this data file's name, so notes of other
// TMs in the same folder stay.
void CT_TMFile::sv_RemoveDeadExports(const std::string& o_DataFile)
{
  const std::string o_Folder = so_FolderOf(o_DataFile);
  const std::string o_Leaf = so_LeafOf(o_DataFile);
  DIR* pso_Folder = ::opendir(o_Folder.c_str());
  if (pso_Folder == nullptr)
    return;
  std::vector<std::pair<std::string, pid_t>> ao_Notes;
  std::string o_Stem;
  while (const dirent* pcso = ::readdir(pso_Folder))
    if (const pid_t i_Pid = si_DeadWriter(pcso->d_name, so_NoteExtension, &o_Stem); i_Pid != 0 && o_Stem == o_Leaf)
      ao_Notes.emplace_back(o_Folder + pcso->d_name, i_Pid);
  ::closedir(pso_Folder);
  // The part file goes before its note; if the sweep is stopped between the two, the note is still
  // there for the next one.
  for (const auto& [o_Note, i_Pid] : ao_Notes)
  {
    std::string o_Part;
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a pipe of
    // that name.
    if (const int h = ::open(o_Note.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); h >= 0)
    {
      char ac[4096];
      const ssize_t n = ::read(h, ac, sizeof ac);
      ::close(h);
      // A full buffer may hold a path that was cut short, so it is not used.
      if (n > 0 && static_cast<size_t>(n) < sizeof ac)
        o_Part.assign(ac, static_cast<size_t>(n));
    }
    // Only that dead process's part file, as it named it, and only while
    // no open holds it.
    struct stat so_Stat;
    std::string o_PartStem;
    // The pid in the part's name must match the one in the note's. lstat looks at the entry
    // itself, so a link does not pass for a regular file.
    if (o_Part.starts_with('/') && si_DeadWriter(so_LeafOf(o_Part), so_PartExtension, &o_PartStem) == i_Pid &&
        ::lstat(o_Part.c_str(), &so_Stat) == 0 && S_ISREG(so_Stat.st_mode) && !CT_ShareLock::sb_IsOpenElsewhere(o_Part))
      ::unlink(o_Part.c_str());
    ::unlink(o_Note.c_str());
  }
}

void CT_TMFile::vv_Create(unsigned n_Size, unsigned n_Block, unsigned n_Flags)
{
  CT_FlatDataFile::vv_Close(0);
  QLX_RETURN_IF_ERROR();
  *pco_GetWinFile() = m_o_Target;
  // This process's own pid never counts as dead, so other exports it has under way keep their
  // files.
  sv_RemoveDeadParts(CT_WinFile::so_GetSystemPath(m_o_Target.o_GetPath()));
  const std::string o_Suffix = so_PartName("", ::getpid());
  pco_GetWinFile()->v_AppendToPath(CT_UString(CT_WinFile::so_FromUtf8(o_Suffix)));
  // Set before the file is created, so that after a failed creation vv_Close still removes the
  // part file and puts the target name back.
  m_b_Writing = true;
  // The note comes before the part file, so a process killed just after creating the file has
  // already left its trace.
  v_WriteNote();
  CT_FlatDataFile::vv_Create(n_Size, n_Block, n_Flags);
  QLX_RETURN_IF_ERROR();
}

// Writes a note named after the TM's data file, this process and this host, with the part file's
// full path as its content. sv_RemoveDeadExports reads it after a killed export.
void CT_TMFile::v_WriteNote()
{
  const CT_DatabaseDataFile* pcco_Data = m_pco_TM ? m_pco_TM->pcco_GetDataFile() : nullptr;
  if (pcco_Data == nullptr)
    return;
  const std::string o_DataFile = CT_WinFile::so_GetSystemPath(pcco_Data->vpcco_GetFile()->o_GetPath());
  const std::string o_PartPath = CT_WinFile::so_GetSystemPath(pco_GetWinFile()->o_GetPath());
  // The folder is resolved, not the file, because realpath fails on a path that does not exist and
  // the part file is not there yet. The strings it returns are freed below, after their last use.
  char* pc_Part = ::realpath(so_FolderOf(o_PartPath).c_str(), nullptr);
  char* pc_TM = ::realpath(so_FolderOf(o_DataFile).c_str(), nullptr);
  // The TM's own folder is swept by its open anyway.
  const bool b_Elsewhere = pc_Part != nullptr && pc_TM != nullptr && std::strcmp(pc_Part, pc_TM) != 0;
  std::string o_Part;
  if (b_Elsewhere)
    o_Part = std::string(pc_Part) + "/" + so_LeafOf(o_PartPath);
  std::free(pc_Part);
  std::free(pc_TM);
  if (!b_Elsewhere)
    return;
  std::string o_Note = o_DataFile;
  // Appended piece by piece: GCC 12 at -O3 takes "." + a temporary for an
  // overlapping copy (its false -Wrestrict).
  o_Note += '.';
  o_Note += std::to_string(::getpid());
  o_Note += "@";
  o_Note += so_HostName();
  o_Note += so_NoteExtension;
  // Best effort: an export into a folder the user may write, from a TM
  // whose folder he may not, goes on without it.
  const int h = ::open(o_Note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (h < 0)
    return;
  // A short write counts as a failure and the note is removed, since part of a path could name
  // another file.
  const bool b_Written = ::write(h, o_Part.data(), o_Part.size()) == static_cast<ssize_t>(o_Part.size());
  ::close(h);
  if (b_Written)
    m_o_Note = o_Note;
  else
    ::unlink(o_Note.c_str());
}

void CT_TMFile::v_RemoveNote()
{
  if (!m_o_Note.empty())
    ::unlink(m_o_Note.c_str());
  m_o_Note.clear();
}

void CT_TMFile::v_CommitOutput()
{
  // Makes a second commit, or one without vv_Create, do nothing.
  if (!m_b_Writing)
    return;
  // Closed before the rename, so that an error at closing stops the commit and an existing target
  // stays as it was.
  CT_FlatDataFile::vv_Close(0);
  QLX_RETURN_IF_ERROR();
  if (!CT_FileSystem::sb_RenameReplacing(pco_GetWinFile()->o_GetPath(), m_o_Target.o_GetPath()))
  {
    QLX_ADD_LOCATION();
    return;
  }
  // Cleared only after the rename succeeded; on the error returns above it stays set, and the next
  // vv_Close deletes the part file.
  m_b_Writing = false;
  *pco_GetWinFile() = m_o_Target;
  v_RemoveNote();
}

void CT_TMFile::vv_Close(int i)
{
  CT_FlatDataFile::vv_Close(i);
  if (!m_b_Writing)
    return;
  // Not committed: what was written goes, whatever else failed.
  m_b_Writing = false;
  // Copied because the next statement gives the file its target name back.
  const CT_UString o_Temporary(pco_GetWinFile()->o_GetPath());
  *pco_GetWinFile() = m_o_Target;
  // A pending error stays the one reported (errors are set only while none is).
  if (CT_FileSystem::sb_IsExistent(o_Temporary) && !CT_FileSystem::sb_Remove(o_Temporary))
    QLX_ADD_LOCATION();
  v_RemoveNote();
}

// ---- units

void CT_TMFile::v_BeginUnit()
{
  // What is collected per unit is emptied, so that nothing of the previous unit is carried into
  // this one.
  m_o_TextFields = CT_StringNumberMap(8);
  m_n_UnitLine = 0;
  m_o_UnitProblem.clear();
  m_ao_UnitNotes.clear();
  m_o_Record.v_Clear();
  const unsigned n_Now = CT_Time::sn_GetTime();
  // Defaults for units that bring no date or user of their own; values the format reads later
  // replace them. The creation field is used if the TM keeps it, else the change field.
  m_o_Record.n_SetSystemField(
    b_Keeps(CT_TURecord::es_CreationDate) ? CT_TURecord::es_CreationDate : CT_TURecord::es_ChangeDate, n_Now);
  if (m_pso_Settings != nullptr)
    m_o_Record.n_SetSystemField(b_Keeps(CT_TURecord::es_CreationUser) ? CT_TURecord::es_CreationUser
                                                                      : CT_TURecord::es_ChangeUser,
                                &m_pso_Settings->o_UserName);
}

// Joins the pieces of one line. False means an error or the end of the file, which the caller
// tells apart by the pending error.
bool CT_TMFile::b_ReadLine(std::string* po_Line, size_t n_MaxBytes, bool* pb_TooLong)
{
  static constexpr unsigned sn_LinePiece = 1024;
  po_Line->clear();
  CT_CString o_Piece;
  unsigned n_Taken = 0;
  bool b_Any = false, b_Dropped = false;
  do
  {
    n_Taken = pco_GetWinFile()->n_ReadLineCSequential(&o_Piece);
    // Taking nothing is the end of the file on the first piece only. After a full piece it merely
    // ends the line.
    if (so_Errors.b_IsPending() || (n_Taken == 0 && !b_Any))
      return false;
    b_Any = true;
    // Past the bound the pieces are read but dropped. This limits the memory to n_MaxBytes plus
    // one piece and leaves the file at the start of the next line.
    if (po_Line->size() <= n_MaxBytes)
      *po_Line += o_Piece.o_GetText();
    else
      b_Dropped = true;
  } while (n_Taken == sn_LinePiece && o_Piece.vn_GetLength() == sn_LinePiece);
  if (pb_TooLong != nullptr)
    *pb_TooLong = b_Dropped || po_Line->size() > n_MaxBytes;
  return true;
}

void CT_TMFile::sv_RefuseTooLong()
{
  sv_RaiseAppError(es_AppSegmentTooLong, static_cast<unsigned>(CT_TURecord::sn_MaxSegmentBytes));
  QLX_ADD_LOCATION();
}

// Clears the too-long error and no other, so a caller can read on to the end of the unit; it has
// to check for other errors itself.
bool CT_TMFile::sb_TakeTooLong()
{
  if (!so_Errors.b_IsPending() || so_Errors.n_GetErrorCode() != es_AppSegmentTooLong)
    return false;
  so_Errors.v_ClearError();
  return true;
}

void CT_TMFile::sv_SetPlainSegment(CT_TURecord* pco_Record, std::u16string_view o_Text, unsigned n_Primary,
                                   unsigned n_Sub)
{
  // The text is escaped for the page of the same language the segment is stored under below; the
  // two must agree for its bytes to be read back rightly.
  const uint32_t n_CodePage = CT_LocaleInfo::sn_GetDefaultANSICodePage(
    CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0));
  CT_MemoryOutput o_Bytes;
  CT_RTF_Emit::sv_EmitStoredText(&o_Bytes, o_Text.data(), o_Text.size(), n_CodePage);
  // The bytes as they are: stored text is in its language's page, and the
  // writer escapes every control character, so no 0 byte is among them.
  const std::string o_Stored(o_Bytes.o_GetBytes());
  pco_Record->v_SetSegment(o_Stored.c_str(), n_Primary, n_Sub, true);
}

// Text fields are gathered in m_o_TextFields and enter the record here in one go, so this has to
// follow the last b_AddTextFieldValue.
void CT_TMFile::v_EndUnit()
{
  m_o_Record.v_SetTextFields(&m_o_TextFields, false);
}

void CT_TMFile::v_Deliver(bool b_Read, CT_Buffer* pco_Buffer)
{
  // Size 0 stands for both the end and a failure; the pending error tells them apart.
  if (!b_Read || so_Errors.b_IsPending())
    pco_Buffer->v_SetSize(0);
  else if (m_o_Record.n_GetLength() != 0)
    pco_Buffer->v_Set(m_o_Record.pcco_GetRecord());
  else
  {
    // A unit without content: a record without items, not the end.
    pco_Buffer->v_SetSize(CT_TURecord::sn_EmptySize);
    std::memset(pco_Buffer->pv_GetData(), 0, CT_TURecord::sn_EmptySize);
  }
}

// True says that the attribute exists or was added, not that a value was set: unknown values are
// passed over when new fields are ignored.
bool CT_TMFile::b_SetAttributeValues(const CT_String* pcco_Name, const CT_String* pcco_Values)
{
  if (m_pco_TM == nullptr)
    return false;
  unsigned n_Attribute = m_pco_TM->n_GetAttributeNumber(pcco_Name);
  if (n_Attribute == 0)
  {
    if (b_IgnoreNewFields())
      return false;
    n_Attribute = m_pco_TM->n_AddAttribute(pcco_Name);
    if (n_Attribute == 0)
      return false;
  }
  const std::u16string o_Values = so_Wide(pcco_Values);
  std::u16string_view o_Rest = o_Values;
  while (true)
  {
    const size_t n_Comma = o_Rest.find(u',');
    // Without a comma the count is npos and the item is the whole rest. An empty item ends the
    // list, so "red,,blue" sets "red" alone.
    const std::u16string_view o_Item = so_Trim(o_Rest.substr(0, n_Comma));
    if (o_Item.empty())
      break;
    const CT_UString o_Value(o_Item);
    unsigned n_Value = m_pco_TM->n_GetAttributeValueNumber(n_Attribute, &o_Value);
    if (n_Value == 0 && !b_IgnoreNewFields())
      n_Value = m_pco_TM->n_AddAttributeValue(n_Attribute, &o_Value);
    if (n_Value != 0)
      m_o_Record.v_SetAttributeValue(n_Attribute, n_Value, true);
    if (n_Comma == std::u16string_view::npos)
      break;
    o_Rest.remove_prefix(n_Comma + 1);
  }
  return true;
}

bool CT_TMFile::b_AddTextFieldValue(const CT_String* pcco_Name, const CT_String* pcco_Text)
{
  if (m_pco_TM == nullptr)
    return false;
  const size_t n_Length = pcco_Name->vn_GetLength();
  unsigned n_Field = 0;
  // A name outside the length limits is not looked up; its field stays 0 and goes the way of an
  // unknown one.
  if (n_Length >= 1 && n_Length <= CT_TranslationMemory::sn_MaxNameLength)
    n_Field = m_pco_TM->pco_GetTextFieldNames()->n_Get(pcco_Name);
  if (n_Field == 0)
  {
    if (b_IgnoreNewFields())
      return false;
    n_Field = m_pco_TM->n_AddTextField(pcco_Name);
    if (n_Field == 0)
      return false;
  }
  // Held back until v_EndUnit; the record does not have it yet.
  m_o_TextFields.v_Insert(pcco_Text, n_Field);
  return true;
}

// ---- plain-text cleaning

void CT_TMFile::v_RemoveEnclosed(CT_CString* pco_Text, char c_Open, char c_Close)
{
  std::string o(pco_Text->o_GetText());
  if (sb_RemoveSpans(o, c_Open, c_Close))
    *pco_Text = CT_CString(o, pco_Text->n_GetCodePage());
}

void CT_TMFile::v_RemoveEnclosed(CT_UString* pco_Text, char16_t u_Open, char16_t u_Close)
{
  std::u16string o(pco_Text->o_GetText());
  if (sb_RemoveSpans(o, u_Open, u_Close))
    *pco_Text = CT_UString(o);
}

// "\tab" needs a delimiter, or letters after it would be read as part of the control word. "a",
// tab, "b" becomes "a\tab b"; a blank already behind the tab serves as the delimiter and none is
// added.
void CT_TMFile::v_TabsToRTF(CT_CString* pco_Text)
{
  const std::string_view o = pco_Text->o_GetText();
  if (o.find('\t') == std::string_view::npos)
    return;
  std::string o_Out;
  o_Out.reserve(o.size() + 16);
  for (size_t n = 0; n < o.size(); ++n)
  {
    if (o[n] != '\t')
    {
      o_Out += o[n];
      continue;
    }
    o_Out += "\\tab";
    if (n + 1 >= o.size() || o[n + 1] != ' ')
      o_Out += ' ';
  }
  *pco_Text = CT_CString(o_Out, pco_Text->n_GetCodePage());
}

namespace
{
// UTF-16 text in the code page given; what the page lacks becomes '?', or
// in RTF text the escape that parses as it.
std::string so_FromUnicode(std::u16string_view o_Wide, bool b_RTF, uint32_t n_CodePage)
{
  std::string o_Out;
  if (!b_RTF)
  {
    CT_CodePage::sb_FromUnicode(n_CodePage, o_Wide.data(), o_Wide.size(), o_Out);
    return o_Out;
  }
  std::string o_Char;
  for (size_t n = 0; n < o_Wide.size(); ++n)
  {
    // A high surrogate is converted together with the unit after it, as half a pair has no
    // counterpart in any code page.
    const size_t n_Units = (n + 1 < o_Wide.size() && o_Wide[n] >= 0xD800 && o_Wide[n] < 0xDC00) ? 2 : 1;
    bool b_Missing = false;
    o_Char.clear();
    CT_CodePage::sb_FromUnicode(n_CodePage, o_Wide.data() + n, n_Units, o_Char, &b_Missing);
    if (!b_Missing)
      o_Out += o_Char;
    else
      for (size_t n_Unit = n; n_Unit < n + n_Units; ++n_Unit)
        o_Out += "\\u" + std::to_string(static_cast<int16_t>(o_Wide[n_Unit])) + "?";
    // The loop adds one itself, so this skips the second half of a pair.
    n += n_Units - 1;
  }
  return o_Out;
}
}  // namespace

std::string CT_TMFile::so_OemToAnsi(std::string_view o_Text, bool b_RTF, uint32_t n_CodePage)
{
  std::u16string o_Wide;
  CT_CodePage::sb_ToUnicode(CT_CodePage::sn_OemCodePage, o_Text.data(), o_Text.size(), o_Wide);
  return so_FromUnicode(o_Wide, b_RTF, n_CodePage);
}

// Returns 0 when the whole text fits. Pairs are put back together, so the caller can name the real
// character.
char32_t CT_TMFile::su_FirstNotInOem(std::u16string_view o_Text)
{
  std::string o_Char;
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    const size_t n_Units = (n + 1 < o_Text.size() && o_Text[n] >= 0xD800 && o_Text[n] < 0xDC00) ? 2 : 1;
    bool b_Missing = false;
    o_Char.clear();
    CT_CodePage::sb_FromUnicode(CT_CodePage::sn_OemCodePage, o_Text.data() + n, n_Units, o_Char, &b_Missing);
    // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200, which gives U+1F600.
    if (b_Missing)
      return n_Units == 2 ? 0x10000 + ((static_cast<char32_t>(o_Text[n]) - 0xD800) << 10) + (o_Text[n + 1] - 0xDC00)
                          : o_Text[n];
    n += n_Units - 1;
  }
  return 0;
}

// The reverse of so_OemToAnsi, with n_CodePage as the page the text comes from instead of the one
// it goes to.
std::string CT_TMFile::so_AnsiToOem(std::string_view o_Text, bool b_RTF, uint32_t n_CodePage)
{
  std::u16string o_Wide;
  CT_CodePage::sb_ToUnicode(n_CodePage, o_Text.data(), o_Text.size(), o_Wide);
  return so_FromUnicode(o_Wide, b_RTF, CT_CodePage::sn_OemCodePage);
}
