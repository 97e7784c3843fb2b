/*
 * Turns an error code and a file path into a message for the user, and keeps a pending error aside
 * while other steps run. One constant table gives the format, so_Format puts the path in, and
 * so_DropTag cuts the tag off a finished text. A CT_SavedError empties the error manager when
 * constructed, so it is made before the clean-up and v_Restore is called after it.
 */
#include "Foundation/Database/Database/DatabaseError.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Records/RecordManager.h"

namespace
{
struct st_ErrorMessage
{
  unsigned n_Code;
  const char16_t* qcuz_Text;  // null: the record manager's own text
};

// A row with a null text still makes its code a known one, unlike a code without a row. The search
// takes the first match, so a second row for a code would never be reached.
const st_ErrorMessage saso_Messages[] = {
  {22, u"Database: the file %s does not take the command that was given."},
  {32, u"Database: the file %s is being used by another process."},
  {4402, u"Database: the file cache of %s has no file or too small a page budget."},
  {31001, u"Database: the file %s is in use by another user. Please try again later."},
  {31002, u"Database: the file %s could not be released."},
  {31005, nullptr},
  {31010,
   u"Database: the rebuild of %s is committed, but its files could not all be put in place; the next open of the TM does that."},
  {31011, u"Database: another program rebuilt %s since the search; search again."},
  {31050, nullptr},
  {31051, nullptr},
  {31100, u"Database: the file %s is not an index file."},
  {31101, u"Database: a key of the index %s refers past record 16777215."},
  {31102, u"Database: a key for the index %s is longer than 1024 bytes."},
  {31103, u"Database: the index %s is full."},
  {31104, u"Database: the key is in the index %s already."},
  {31105, u"Database: the key is not in the index %s."},
  {31106, u"Database: the language of the index %s is not installed."},
  {31107, u"Database: a key for the index %s has characters its code page cannot hold."},
  {32000, u"Database: the file %s is not a fuzzy-index file."},
  {32001, u"Database: the fuzzy index %s was written by a newer version of the program."},
  {32002, u"Database: the fuzzy index %s is damaged."},
  {32003, u"Database: the fuzzy index %s has no such row."},
  {32004, u"Database: the row is missing from a posting list of the fuzzy index %s."},
  {32005, u"Database: the fuzzy index %s cannot do this in its present state."},
  {32006, u"Database: the fuzzy index %s is open for reading only."},
  {32009, u"Database: the fuzzy index %s is not locked strongly enough for this."},
  {32010, u"Database: the user block for the fuzzy index %s is longer than 2048 bytes."},
  {32011, u"Database: no encoder could be made for the fuzzy index %s."},
  {32013, u"Database: the sentence gives no features for the fuzzy index %s."},
  {32014, u"Database: a feature lies outside the fuzzy index %s."},
};
}  // namespace

const char16_t* CT_DatabaseError::sqcuz_GetErrorMessage(unsigned n_Code, unsigned)
{
  // 31103 yields its own text, 31005 matches a null text and takes the record manager's format,
  // and 5 matches no row and yields null.
  for (const st_ErrorMessage& so : saso_Messages)
    if (so.n_Code == n_Code)
      return so.qcuz_Text ? so.qcuz_Text : CT_RecordManager::sqcuz_GetErrorFormat(n_Code);
  return nullptr;
}

std::u16string CT_DatabaseError::so_Format(unsigned n_Code, std::u16string_view o_Path)
{
  const char16_t* qcuz_Format = sqcuz_GetErrorMessage(n_Code, 0);
  // A code without a format, such as 0, ends here, so s_Format never gets a null format.
  if (!qcuz_Format)
    return {};
  return s_Format(qcuz_Format, std::u16string(o_Path));
}

std::u16string_view CT_DatabaseError::so_DropTag(std::u16string_view o_Text)
{
  // A text shorter than the ten-character tag compares unequal and stays whole. The result is a
  // view into the caller's text, which must outlive it.
  if (o_Text.substr(0, so_Tag.size()) == so_Tag)
    o_Text.remove_prefix(so_Tag.size());
  return o_Text;
}

CT_SavedError::CT_SavedError()
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  if (const st_Error* pso = o_Errors.pso_GetError())
  {
    m_n_Code = pso->n_Code;
    m_o_Text = pso->o_Text;
    m_b_Saved = true;
    o_Errors.v_ClearError();
  }
}

void CT_SavedError::v_Restore(bool b_DropTag) const
{
  if (!m_b_Saved)
    return;
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  // An error left by the clean-up gives way to the saved one.
  if (o_Errors.b_IsPending())
    o_Errors.v_ClearError();
  o_Errors.v_SetErrorText(m_n_Code, b_DropTag ? std::u16string(CT_DatabaseError::so_DropTag(m_o_Text)) : m_o_Text);
}
