/*
 * Copies, fills and empties the units and variants of the model, and converts TMX dates and
 * language codes to and from their stored values. A unit owns its variants and a variant owns its
 * parts, both through unique_ptr, so copying goes down level by level with vpco_Clone and shares
 * nothing. Text added to a variant is merged into a text part at its end. The CT_TMXValues
 * functions keep no state and signal input they can't read by false, 0 or an empty string.
 */
#include "Platform/Markup/TMXModel.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"

#include <cstdio>

// Registers the types that pco_IsA tests. Each kind names CT_TMXSegPart as its base, although it
// derives through the CT_TMXSegPartOf template, which has no type entry of its own.
QLX_DEFINE_TYPE_ROOT(CT_TMXSegPart)
QLX_DEFINE_TYPE(CT_TMXText, CT_TMXSegPart)
QLX_DEFINE_TYPE(CT_TMXBpt, CT_TMXSegPart)
QLX_DEFINE_TYPE(CT_TMXEpt, CT_TMXSegPart)
QLX_DEFINE_TYPE(CT_TMXIt, CT_TMXSegPart)
QLX_DEFINE_TYPE(CT_TMXPh, CT_TMXSegPart)
QLX_DEFINE_TYPE(CT_TMXUt, CT_TMXSegPart)
QLX_DEFINE_TYPE(CT_TMXSub, CT_TMXSegPart)
QLX_DEFINE_TYPE_ROOT(CT_TMXTUV)

CT_TMXSegPart::~CT_TMXSegPart() = default;

CT_TMXTUV::CT_TMXTUV(const CT_TMXTUV& o) : n_Source(o.n_Source), n_Locale(o.n_Locale), o_Language(o.o_Language)
{
  // Reserving first means emplace_back need not reallocate, which could throw while the raw clone
  // has no owner yet.
  apco_Content.reserve(o.apco_Content.size());
  for (const auto& pco_Part : o.apco_Content)
    apco_Content.emplace_back(pco_Part->vpco_Clone());
}

// Cloning is finished in a local copy before this object changes, so a clone that throws leaves it
// as it was. The new parts are then moved in and the old ones freed.
CT_TMXTUV& CT_TMXTUV::operator=(const CT_TMXTUV& o)
{
  if (this != &o)
  {
    CT_TMXTUV o_Copy(o);
    n_Source = o_Copy.n_Source;
    n_Locale = o_Copy.n_Locale;
    o_Language = o_Copy.o_Language;
    apco_Content = std::move(o_Copy.apco_Content);
  }
  return *this;
}

CT_TMXTUV::~CT_TMXTUV() = default;

void CT_TMXTUV::v_Set()
{
  n_Source = 0;
  n_Locale = 0;
  o_Language.vv_Clear();
  apco_Content.clear();
}

// The pointer must not be null. The clone keeps the part's own class, and unlike v_AddText this
// never merges two neighbouring text parts.
void CT_TMXTUV::v_AddContent(const CT_TMXSegPart* pcco_Part)
{
  apco_Content.emplace_back(pcco_Part->vpco_Clone());
}

void CT_TMXTUV::v_AddText(std::u16string_view o_Text)
{
  // Only a text part at the very end is extended. After text "a" and a CT_TMXPh, adding "b" starts
  // a third part, so the order of text and codes is kept.
  if (!apco_Content.empty())
    if (CT_TMXText* pco_Last = pco_IsA<CT_TMXText>(apco_Content.back().get()))
    {
      pco_Last->o_Text.v_Append(o_Text);
      return;
    }
  auto pco_Text = std::make_unique<CT_TMXText>();
  pco_Text->o_Text = o_Text;
  apco_Content.push_back(std::move(pco_Text));
}

void CT_TMXTUV::v_TakeText(CT_UString&& o_Text)
{
  // Joining has to copy the characters into the existing part; the string is moved only when it
  // becomes a new part.
  if (!apco_Content.empty() && pco_IsA<CT_TMXText>(apco_Content.back().get()))
  {
    v_AddText(o_Text.o_GetText());
    return;
  }
  auto pco_Text = std::make_unique<CT_TMXText>();
  pco_Text->o_Text = std::move(o_Text);
  apco_Content.push_back(std::move(pco_Text));
}

// Fields are listed by hand because the variants need cloning. A new field must also be added to
// operator= and v_Set, or it is lost on copy or survives a reset.
CT_TMXTU::CT_TMXTU(const CT_TMXTU& o)
  : n_UsageCount(o.n_UsageCount), o_LastUsageDate(o.o_LastUsageDate), o_CreationDate(o.o_CreationDate),
    o_CreationID(o.o_CreationID), o_ChangeDate(o.o_ChangeDate), o_ChangeID(o.o_ChangeID), ao_Props(o.ao_Props),
    o_TUID(o.o_TUID), n_Notes(o.n_Notes), n_Line(o.n_Line)
{
  apco_Variants.reserve(o.apco_Variants.size());
  for (const auto& pco_Variant : o.apco_Variants)
    apco_Variants.emplace_back(pco_Variant->vpco_Clone());
}

CT_TMXTU& CT_TMXTU::operator=(const CT_TMXTU& o)
{
  if (this != &o)
  {
    CT_TMXTU o_Copy(o);
    n_UsageCount = o_Copy.n_UsageCount;
    o_LastUsageDate = o_Copy.o_LastUsageDate;
    o_CreationDate = o_Copy.o_CreationDate;
    o_CreationID = o_Copy.o_CreationID;
    o_ChangeDate = o_Copy.o_ChangeDate;
    o_ChangeID = o_Copy.o_ChangeID;
    ao_Props = std::move(o_Copy.ao_Props);
    apco_Variants = std::move(o_Copy.apco_Variants);
    o_TUID = o_Copy.o_TUID;
    n_Notes = o_Copy.n_Notes;
    n_Line = o_Copy.n_Line;
  }
  return *this;
}

// Puts each field back to its default, so a unit reused for the next entry carries nothing over
// from the last one.
void CT_TMXTU::v_Set()
{
  n_UsageCount = 0;
  o_LastUsageDate = CT_Time(0);
  o_CreationDate = CT_Time(0);
  o_CreationID.vv_Clear();
  o_ChangeDate = CT_Time(0);
  o_ChangeID.vv_Clear();
  ao_Props.clear();
  apco_Variants.clear();
  o_TUID.vv_Clear();
  n_Notes = 0;
  n_Line = 0;
}

void CT_TMXTU::v_AddVariant(const CT_TMXTUV* pcco_Variant)
{
  apco_Variants.emplace_back(pcco_Variant->vpco_Clone());
}

namespace
{
// The value of n_Count decimal digits at qcc, or -1 when one is not a digit.
int i_Digits(const char* qcc, int n_Count)
{
  int i = 0;
  for (int n = 0; n < n_Count; ++n)
  {
    if (qcc[n] < '0' || qcc[n] > '9')
      return -1;
    // Four digits "1970" build up as 1, 19, 197, 1970. Callers ask for at most four digits, so the
    // int can't overflow.
    i = i * 10 + (qcc[n] - '0');
  }
  return i;
}
}  // namespace

bool CT_TMXValues::sb_ParseDate(std::string_view o_Text, CT_Time* po_Date)
{
  // The length is tested first, so the fixed positions read here and below lie inside the text. In
  // "20240131T093000Z" the T is at index 8 and the Z at 15.
  if (o_Text.size() != 16 || o_Text[8] != 'T' || o_Text[15] != 'Z')
    return false;
  const char* qcc = o_Text.data();
  CT_Time::st_Fields o{};
  o.i_Year = i_Digits(qcc, 4);
  o.i_Month = i_Digits(qcc + 4, 2);
  o.i_Day = i_Digits(qcc + 6, 2);
  o.i_Hour = i_Digits(qcc + 9, 2);
  o.i_Minute = i_Digits(qcc + 11, 2);
  o.i_Second = i_Digits(qcc + 13, 2);
  if (o.i_Year < 0 || o.i_Month < 0 || o.i_Day < 0 || o.i_Hour < 0 || o.i_Minute < 0 || o.i_Second < 0)
    return false;
  // Range checks such as month 13 are left to b_SetFields. It works on a local, so *po_Date is
  // untouched when the result is false.
  CT_Time o_Date(0);
  if (!o_Date.b_SetFields(o))
    return false;
  *po_Date = o_Date;
  return true;
}

std::string CT_TMXValues::so_FormatDate(CT_Time o_Date)
{
  const CT_Time::st_Fields o = o_Date.o_GetFields();
  char ac[32];
  std::snprintf(ac, sizeof ac, "%04d%02d%02dT%02d%02d%02dZ", o.i_Year, o.i_Month, o.i_Day, o.i_Hour, o.i_Minute,
                o.i_Second);
  return ac;
}

std::string CT_TMXValues::so_LanguageCode(unsigned n_Locale)
{
  unsigned n_Primary = 0, n_Sub = 0;
  // The mask keeps the language id in the low 16 bits, so a plain language id, such as the
  // header's n_SrcLang, works here as well as a locale id.
  CT_Language::sv_GetLanguages(n_Locale & 0xFFFFu, &n_Primary, &n_Sub);
  std::string o_Code;
  if (n_Primary != 0)
    CT_Language::sv_MakeLanguageCode(o_Code, n_Primary, n_Sub);
  return o_Code;
}

unsigned CT_TMXValues::sn_LocaleOfCode(std::string_view o_Code)
{
  unsigned n_Primary = 0, n_Sub = 0;
  if (!CT_Language::sb_GetLanguages(o_Code, &n_Primary, &n_Sub) || n_Primary == 0)
    return 0;
  return CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0);
}
