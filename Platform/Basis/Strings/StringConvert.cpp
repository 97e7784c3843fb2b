/*
 * Moves text between code pages and UTF-16 through CT_CodePage. Two functions fill string objects;
 * the others hand out views, which point either at the source text or at a store the caller
 * supplies. Both the source and the store must therefore outlive the view and stay unmodified
 * while it is used.
 */
#include "Platform/Basis/Strings/StringConvert.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

int CT_StringConvert::si_MultiToWide(uint32_t n_CodePage, const char* qcc_Text, int i_Length, CT_UString* pco_Out)
{
  std::u16string o_Wide;
  // Null text skips the conversion and sets an empty result. A negative length is passed on as
  // SIZE_MAX, meaning up to the terminator.
  if (qcc_Text &&
      !CT_CodePage::sb_ToUnicode(n_CodePage, qcc_Text, i_Length < 0 ? SIZE_MAX : static_cast<size_t>(i_Length), o_Wide))
    return -1;
  pco_Out->v_Set(o_Wide.data(), o_Wide.size());
  return static_cast<int>(pco_Out->vn_GetLength());
}

int CT_StringConvert::si_WideToMulti(uint32_t n_CodePage, const char16_t* qcu_Text, int i_Length, CT_CString* pco_Out)
{
  std::string o_Bytes;
  if (qcu_Text && !CT_CodePage::sb_FromUnicode(n_CodePage, qcu_Text,
                                               i_Length < 0 ? SIZE_MAX : static_cast<size_t>(i_Length), o_Bytes))
    return -1;
  pco_Out->v_Set(o_Bytes.data(), o_Bytes.size(), static_cast<int>(n_CodePage));
  return static_cast<int>(pco_Out->vn_GetLength());
}

bool CT_StringConvert::sb_GetWide(const st_TextView& o_Text, std::u16string& o_Store, std::u16string_view& o_Out)
{
  if (o_Text.b_Wide)
  {
    o_Out = o_Text.o_Wide();
    return true;
  }
  o_Store.clear();
  // Empty text succeeds without consulting its page, so even an unsupported page does not fail
  // here.
  if (o_Text.n_Length == 0)
  {
    o_Out = {};
    return true;
  }
  if (!CT_CodePage::sb_ToUnicode(o_Text.n_CodePage, static_cast<const char*>(o_Text.pv_Units), o_Text.n_Length,
                                 o_Store))
    return false;
  o_Out = o_Store;
  return true;
}

bool CT_StringConvert::sb_GetBytes(const st_TextView& o_Text, uint32_t n_CodePage, bool b_Raw, std::string& o_Store,
                                   std::string_view& o_Out, bool* pb_UsedDefault)
{
  // Cleared up front because the shortcut below returns without any conversion that could set it.
  if (pb_UsedDefault)
    *pb_UsedDefault = false;
  // Resolving both pages first lets an alias such as 0 match the actual page it stands for, which
  // avoids a round trip through UTF-16.
  if (!o_Text.b_Wide && (b_Raw || o_Text.n_Length == 0 ||
                         CT_CodePage::sn_Resolve(o_Text.n_CodePage) == CT_CodePage::sn_Resolve(n_CodePage)))
  {
    o_Out = o_Text.o_Bytes();
    return true;
  }
  std::u16string o_WideStore;
  std::u16string_view o_Wide;
  if (!sb_GetWide(o_Text, o_WideStore, o_Wide))
    return false;
  o_Store.clear();
  if (!CT_CodePage::sb_FromUnicode(n_CodePage, o_Wide.data(), o_Wide.size(), o_Store, pb_UsedDefault))
    return false;
  o_Out = o_Store;
  return true;
}

bool CT_StringConvert::sb_GetSet(const st_TextView& o_Own, const st_TextView& o_Set, std::string& o_Bytes,
                                 std::u16string& o_Wide)
{
  if (o_Own.b_Wide)
  {
    std::u16string_view o_View;
    if (!sb_GetWide(o_Set, o_Wide, o_View))
      return false;
    // A UTF-16 set is viewed in place and leaves o_Wide untouched, so it is copied here; a decoded
    // set already lies in o_Wide.
    if (o_View.data() != o_Wide.data())
      o_Wide.assign(o_View);
    return true;
  }
  o_Bytes.assign(o_Set.o_Bytes());
  // Units are encoded one at a time so that a single unmappable one can be dropped; otherwise its
  // default character, often '?', would join the set and match real text.
  for (const char16_t u : o_Set.o_Wide())
  {
    std::string o_One;
    bool b_Default = false;
    if (!CT_CodePage::sb_FromUnicode(o_Own.n_CodePage, &u, 1, o_One, &b_Default))
      return false;
    if (!b_Default)
      o_Bytes += o_One;
  }
  return true;
}
