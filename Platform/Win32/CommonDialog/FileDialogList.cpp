// Patterns and the folder listing of the file dialog.
#include "Platform/Win32/CommonDialog/FileDialogInt.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace qlx_win32
{
namespace
{
// Folds A to Z only; any other letter must match exactly, though the order in b_NameLess is Qt's
// case-blind one.
char16_t c_Fold(char16_t c)
{
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool b_Glob(std::u16string_view o_Pattern, std::u16string_view o_Name)
{
  // Classic backtracking over the last star: linear in practice.
  size_t p = 0;
  size_t n = 0;
  // n_Star is the last star's place in the pattern, n_Mark the place in the name where matching
  // after that star was last tried.
  size_t n_Star = std::u16string_view::npos;
  size_t n_Mark = 0;
  while (n < o_Name.size())
  {
    if (p < o_Pattern.size() && (o_Pattern[p] == u'?' || c_Fold(o_Pattern[p]) == c_Fold(o_Name[n])))
    {
      ++p;
      ++n;
    }
    else if (p < o_Pattern.size() && o_Pattern[p] == u'*')
    {
      n_Star = p++;
      n_Mark = n;
    }
    else if (n_Star != std::u16string_view::npos)
    {
      // On a mismatch the last star swallows one more character and matching resumes behind it:
      // for "*.log" and "a.b.log" the try at the first dot fails on "b", the one at the second dot
      // succeeds.
      p = n_Star + 1;
      n = ++n_Mark;
    }
    else
      return false;
  }
  // The name is used up: left-over stars match nothing, so "a*" takes "a", but "a?" does not.
  while (p < o_Pattern.size() && o_Pattern[p] == u'*')
    ++p;
  return p == o_Pattern.size();
}

bool b_NameLess(const QString& ro_A, const QString& ro_B)
{
  const int i = ro_A.compare(ro_B, Qt::CaseInsensitive);
  // Names that differ only in case still get a fixed order.
  return i != 0 ? i < 0 : ro_A < ro_B;
}

std::vector<std::u16string> ao_Sorted(QStringList ao_Names)
{
  std::sort(ao_Names.begin(), ao_Names.end(), b_NameLess);
  std::vector<std::u16string> ao_Out;
  for (const QString& o : ao_Names)
    ao_Out.push_back(o.toStdU16String());
  return ao_Out;
}
}  // namespace

// "*.txt; *.log;" gives "*.txt" and "*.log"; an empty result makes o_ListFolder take all files.
std::vector<std::u16string> ao_SplitPatterns(const std::u16string& o_Patterns)
{
  std::vector<std::u16string> ao_Out;
  for (const QString& o : QString::fromStdU16String(o_Patterns).split(u';', Qt::SkipEmptyParts))
    if (const QString o_Trimmed = o.trimmed(); !o_Trimmed.isEmpty())
      ao_Out.push_back(o_Trimmed.toStdU16String());
  return ao_Out;
}

bool b_PatternMatches(const std::u16string& o_Pattern, const std::u16string& o_Name)
{
  // Without the special case "*.*" would miss names without a dot, such as "Makefile".
  return o_Pattern == u"*.*" || b_Glob(o_Pattern, o_Name);
}

std::u16string o_PatternExtension(const std::u16string& o_Pattern)
{
  // The last dot counts: "*.tar.gz" gives "gz".
  const size_t n_Dot = o_Pattern.rfind(u'.');
  if (n_Dot == std::u16string::npos)
    return {};
  std::u16string o_Extension = o_Pattern.substr(n_Dot + 1);
  if (o_Extension.empty() || o_Extension.find_first_of(u"*?") != std::u16string::npos)
    return {};
  return o_Extension;
}

st_Listing o_ListFolder(const std::u16string& o_Folder, const std::vector<std::u16string>& ao_Patterns)
{
  const QDir o_Dir(QString::fromStdU16String(o_Folder));
  QStringList ao_Folders;
  QStringList ao_Files;
  // Hidden entries stay out because QDir::Hidden is not asked for; ao_Sorted does the ordering
  // later.
  for (const QFileInfo& o_Info : o_Dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted))
  {
    const QString o_Name = o_Info.fileName();
    // Folders skip the patterns; a link to a folder counts as one.
    if (o_Info.isDir())
      ao_Folders.push_back(o_Name);
    else if (ao_Patterns.empty() || std::any_of(ao_Patterns.begin(), ao_Patterns.end(), [&](const std::u16string& o) {
               return b_PatternMatches(o, o_Name.toStdU16String());
             }))
      ao_Files.push_back(o_Name);
  }
  return st_Listing{ao_Sorted(ao_Folders), ao_Sorted(ao_Files)};
}
}  // namespace qlx_win32
