/*
 * Checks the application error table through its lookups, the formatting of its texts into caller
 * buffers, the raising of its errors and the version string. Lookups and formatting are compared
 * with literal codes and texts. The raising test works on the shared error manager and clears it
 * before and after.
 */
#include "TranslationMemory/AppError.h"

#include <gtest/gtest.h>

#include <string>

TEST(AppErrorTable, LookupsOfRowsAndGaps)
{
  const struct
  {
    uint32_t n_Code;
    const char16_t* qcuz_Text;  // null: no row
    // 0 both for a gap and for a row without a string, so b_IsErrorCode is checked separately.
    uint32_t n_StringID;
  } aso_Cases[] = {
    {0, nullptr, 0},
    {50000, u"Invalid Password", 0},
    {50002, nullptr, 0},
    {50010, nullptr, 0},
    {50050, u"Empty segment", 0},
    {50051, u"Empty TURecord", 0},
    {50104, u"Folder does not exist, was moved or renamed (%s)", 4081},
    {50201, u"WinWord didn't perform RTF conversion. Check Quelix.dot!", 6080},
    {50451, u"Unknown TMX Error", 0},
    {50452, nullptr, 0},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.n_Code);
    const char16_t* qcuz = qcuz_GetErrorText(so.n_Code);
    EXPECT_EQ(qcuz ? std::u16string(qcuz) : u"<none>", so.qcuz_Text ? std::u16string(so.qcuz_Text) : u"<none>");
    EXPECT_EQ(b_IsErrorCode(so.n_Code), so.qcuz_Text != nullptr);
    EXPECT_EQ(n_GetErrorStringID(so.n_Code), so.n_StringID);
  }
}

TEST(AppErrorTable, FormatsTextsAndTerminatesCutOnes)
{
  char16_t au[64];
  // The result is the length without the terminator; codes without a row, such as 50010 and 0, get
  // the general text.
  EXPECT_EQ(n_FormatErrorText(au, 64, 50010), 25);
  EXPECT_EQ(std::u16string(au), u"Unspecified Lumivar Error");
  EXPECT_EQ(n_FormatErrorText(au, 64, 0), 25);
  EXPECT_EQ(std::u16string(au), u"Unspecified Lumivar Error");

  EXPECT_EQ(n_FormatErrorText(au, 64, 50009, u"a.tmq"), 21);
  EXPECT_EQ(std::u16string(au), u"File not found: a.tmq");
  const std::u16string o_Rc = u"Could not start Term Server (Quorvane.exe). RC=ff";
  // The number is printed in hexadecimal: 255 gives ff.
  EXPECT_EQ(n_FormatErrorText(au, 64, 50158, 255u), static_cast<int>(o_Rc.size()));
  EXPECT_EQ(std::u16string(au), o_Rc);

  // Cut: -1, and the buffer still ends in a terminator.
  char16_t au_Small[16];
  // A marker just past the 8 characters passed as the size; it must survive the cut, which leaves
  // 7 letters and the terminator.
  au_Small[8] = u'!';
  EXPECT_EQ(n_FormatErrorText(au_Small, 8, 50000), -1);
  EXPECT_EQ(std::u16string(au_Small), u"Invalid");
  EXPECT_EQ(au_Small[8], u'!');
  // Exactly fitting text with its terminator is not cut.
  EXPECT_EQ(n_FormatErrorText(au_Small, 9, 50101), -1);
  // "File empty" has 10 characters and needs 11 with its terminator.
  EXPECT_EQ(n_FormatErrorText(au_Small, 11, 50101), 10);
  EXPECT_EQ(std::u16string(au_Small), u"File empty");
  EXPECT_EQ(n_FormatErrorText(au_Small, 0, 50101), -1);
}

TEST(AppErrorTable, RaisingKeepsTheFirstError)
{
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  // An error left pending by an earlier test would count as the first one and be kept.
  pco->v_ClearError();
  sv_RaiseAppError(es_AppInconsistentData);
  sv_RaiseAppError(es_AppEmptyRecord);
  EXPECT_EQ(pco->n_GetErrorCode(), 50052u);
  EXPECT_EQ(std::u16string(pco->qcuz_GetErrorMessage()), u"Inconsistent Data");
  pco->v_ClearError();
}

TEST(AppErrorTable, VersionStringIsBuiltOnce)
{
  const char* qccz_First = sqccz_GetVersionString();
  EXPECT_STREQ(qccz_First, "2.2.4.78");
  // Compares the pointers, not the text: the second call must return the same buffer.
  EXPECT_EQ(sqccz_GetVersionString(), qccz_First);
  EXPECT_STREQ(sqccz_GetVersionString(), "2.2.4.78");
}
