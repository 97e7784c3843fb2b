/*
 * Maps token class names to numbers and back, for a fixed table of built-in classes and for user
 * classes added at run time, and stores the user classes in a buffer. User classes are rows
 * counted from 1, and a class number is the row's index plus 32, so the first is 33. Numbers below
 * sn_FirstUserClass are looked up in the built-in table, the others in the rows. Since a number is
 * nothing but a row's place, rows are only appended or all removed together, and reading a buffer
 * back must recreate each row in its old place.
 */
#include "Foundation/Lingua/Tokens/TokenClass.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Strings/String.h"

#include <cstring>
#include <string>
#include <string_view>

namespace
{
struct st_BuiltinClass
{
  unsigned n_Number;
  const char16_t* qcuz_Name;
  const char16_t* qcuz_TransmemName;
};

// Ended by a row whose name is null.
constexpr st_BuiltinClass saso_Builtin[] = {
  {0, u"UNDEFINED", u"xtkudf"}, {1, u"PREDEFINED", u"xtkpdf"}, {2, u"WORD", u"xtkwrd"},     {3, u"ABBR", u"xtkabr"},
  {4, u"ACR", u"xtkacr"},       {5, u"ALNUM", u"xtkanu"},      {6, u"NUM", u"xtknum"},      {7, u"NRNG", u"xtkrng"},
  {8, u"PUNCT", u"xtkpun"},     {9, u"DATE", u"xtkdte"},       {10, u"TIME", u"xtktme"},    {11, u"MEASURE", u"xtkmes"},
  {12, u"PN", u"xtkprn"},       {13, u"MONEY", u"xtkmon"},     {14, u"UNKNOWN", u"xtkukn"}, {0, nullptr, nullptr},
};

// Gives null for a number without a table row, which includes 15, the number of es_UserDefined.
const st_BuiltinClass* spso_FindBuiltin(unsigned n_Class)
{
  for (const st_BuiltinClass* pso = saso_Builtin; pso->qcuz_Name; ++pso)
    if (pso->n_Number == n_Class)
      return pso;
  return nullptr;
}

// The copy ends with a zero and belongs to the caller, to be freed with delete[]; for the rows
// v_Set does that.
char16_t* spu_Copy(std::u16string_view o_Text)
{
  char16_t* pu = new char16_t[o_Text.size() + 1];
  std::memcpy(pu, o_Text.data(), o_Text.size() * sizeof(char16_t));
  pu[o_Text.size()] = 0;
  return pu;
}

std::u16string_view so_View(const char16_t* qcuz_Text)
{
  // A string view must not be built from a null pointer, so null is turned into an empty view.
  return qcuz_Text ? std::u16string_view(qcuz_Text) : std::u16string_view();
}
}  // namespace

CT_TokenClass::~CT_TokenClass()
{
  v_Set();
}

void CT_TokenClass::v_Set()
{
  // The rows hold bare pointers, so both names are freed before the rows themselves go.
  for (unsigned n = 1; n <= m_ao_Rows.n_GetCount(); ++n)
  {
    const st_Row* pso_Row = m_ao_Rows.pco_GetAt(n);
    delete[] pso_Row->pu_Name;
    delete[] pso_Row->pu_TransmemName;
  }
  m_ao_Rows.v_RemoveAll();
}

unsigned CT_TokenClass::n_FindClass(const char16_t* qcuz_Name) const
{
  const std::u16string_view o_Name = so_View(qcuz_Name);
  // User classes are searched before the built-in ones, by exact comparison. Reserved rows are
  // skipped: they only hold a number, and their name belongs to an earlier row or a built-in
  // class. The result 0 is both the number of UNDEFINED and the answer for an unknown name.
  for (unsigned n = 1; n <= m_ao_Rows.n_GetCount(); ++n)
  {
    const st_Row* pso_Row = m_ao_Rows.pco_GetAt(n);
    if (!pso_Row->b_Reserved && o_Name == pso_Row->pu_Name)
      return pso_Row->n_Index + 32;
  }
  for (const st_BuiltinClass* pso = saso_Builtin; pso->qcuz_Name; ++pso)
    if (o_Name == pso->qcuz_Name)
      return pso->n_Number;
  return 0;
}

unsigned CT_TokenClass::n_FindClass(const CT_UString* pcco_Name) const
{
  return n_FindClass(pcco_Name ? pcco_Name->qcuz_GetString() : nullptr);
}

void CT_TokenClass::v_AppendRow(const char16_t* qcuz_Name, const char16_t* qcuz_TransmemName, bool b_Reserved)
{
  // The index is the place the new row will have, and pso_GetRow relies on finding it there.
  const uint32_t n_Index = m_ao_Rows.n_GetCount() + 1;
  st_Row so_Row{n_Index, spu_Copy(so_View(qcuz_Name)), nullptr, b_Reserved};
  if (qcuz_TransmemName && *qcuz_TransmemName)
  {
    so_Row.pu_TransmemName = spu_Copy(qcuz_TransmemName);
  }
  else
  {
    CT_UString o_Generated;
    // The third row without a given name gets xtku3 if it is also row 3, as the number is the row
    // index and not the class number 35.
    o_Generated.v_Format(u"xtku%d", n_Index);
    so_Row.pu_TransmemName = spu_Copy(o_Generated.o_GetText());
  }
  m_ao_Rows.v_Insert(so_Row);
}

unsigned CT_TokenClass::n_AddClass(const char16_t* qcuz_Name, const char16_t* qcuz_TransmemName)
{
  const unsigned n_Known = n_FindClass(qcuz_Name);
  // A known name keeps its number and its stored transmem name; the one passed in is ignored.
  if (n_Known != 0)
    return n_Known;
  v_AppendRow(qcuz_Name, qcuz_TransmemName, false);
  return m_ao_Rows.n_GetCount() + 32;
}

unsigned CT_TokenClass::n_AddClass(const CT_UString* pcco_Name, const CT_UString* pcco_TransmemName)
{
  // The name must not be null here, while a null transmem name leads to a generated one.
  return n_AddClass(pcco_Name->qcuz_GetString(), pcco_TransmemName ? pcco_TransmemName->qcuz_GetString() : nullptr);
}

const CT_TokenClass::st_Row* CT_TokenClass::pso_GetRow(unsigned n_Class) const
{
  // The lower bound is tested first because n_Class - 32 would wrap for smaller numbers. With two
  // rows, 34 finds row 2 and 35 gives null. Reserved rows are found too.
  if (n_Class < sn_FirstUserClass || n_Class - 32 > m_ao_Rows.n_GetCount())
    return nullptr;
  return m_ao_Rows.pco_GetAt(n_Class - 32);
}

const char16_t* CT_TokenClass::qcuz_GetName(unsigned n_Class) const
{
  if (n_Class < sn_FirstUserClass)
    return sqcuz_BuiltinGetName(n_Class);
  // The text belongs to the row and is valid until v_Set empties the table.
  const st_Row* pso_Row = pso_GetRow(n_Class);
  return pso_Row ? pso_Row->pu_Name : nullptr;
}

const char16_t* CT_TokenClass::qcuz_GetTransmemName(unsigned n_Class) const
{
  if (n_Class < sn_FirstUserClass)
    return sqcuz_BuiltinGetTransmemName(n_Class);
  const st_Row* pso_Row = pso_GetRow(n_Class);
  return pso_Row ? pso_Row->pu_TransmemName : nullptr;
}

const char16_t* CT_TokenClass::sqcuz_BuiltinGetName(unsigned n_Class)
{
  const st_BuiltinClass* pso = spso_FindBuiltin(n_Class);
  return pso ? pso->qcuz_Name : nullptr;
}

const char16_t* CT_TokenClass::sqcuz_BuiltinGetTransmemName(unsigned n_Class)
{
  const st_BuiltinClass* pso = spso_FindBuiltin(n_Class);
  return pso ? pso->qcuz_TransmemName : nullptr;
}

void CT_TokenClassBinaryIO::sv_GetUserClasses(const CT_TokenClass* pcco_Classes, CT_Buffer* pco_Buffer)
{
  std::u16string o_Text;
  // Each row becomes its name, a tab, its transmem name and a tab. A single class FOO with the
  // name xtku1 takes 3 + 1 + 5 + 1 units and the closing zero, 11 units or 22 bytes. Reserved rows
  // are written like the others, without a mark.
  for (unsigned n = 1; n <= pcco_Classes->m_ao_Rows.n_GetCount(); ++n)
  {
    const CT_TokenClass::st_Row* pso_Row = pcco_Classes->m_ao_Rows.pco_GetAt(n);
    o_Text.append(pso_Row->pu_Name).append(1, u'\t').append(pso_Row->pu_TransmemName).append(1, u'\t');
  }
  o_Text.push_back(0);
  std::string o_Bytes;
  o_Bytes.reserve(o_Text.size() * 2);
  for (char16_t u : o_Text)
  {
    // The low byte goes first whatever the machine's byte order, matching u_ReadU16 on the way
    // back.
    o_Bytes.push_back(static_cast<char>(u & 0xFF));
    o_Bytes.push_back(static_cast<char>(u >> 8));
  }
  pco_Buffer->v_Set(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()), pco_Buffer->n_GetGrowth());
}

void CT_TokenClassBinaryIO::sv_SetUserClasses(CT_TokenClass* pco_Classes, const CT_Buffer* pcco_Buffer)
{
  pco_Classes->v_Set();
  const unsigned char* pb = static_cast<const unsigned char*>(pcco_Buffer->pcv_GetData());
  // An odd last byte is left out by the division.
  unsigned n_Units = pcco_Buffer->n_GetSize() / 2;
  auto u_At = [pb](unsigned n) { return u_ReadU16(pb + 2 * n); };
  if (n_Units > 0 && u_At(n_Units - 1) == 0)
    --n_Units;  // the closing zero

  std::u16string ao_Field[2];
  unsigned n_Field = 0;
  for (unsigned n = 0; n < n_Units; ++n)
  {
    const char16_t u = u_At(n);
    if (u != u'\t')
    {
      ao_Field[n_Field].push_back(u);
      continue;
    }
    // The first tab ends the name and the second ends the pair, so a row is made only at a second
    // tab. Text after the last complete pair is dropped.
    if (n_Field == 0)
    {
      n_Field = 1;
      continue;
    }
    // A pair that n_AddClass would refuse still takes its row, so the
    // classes after it keep their stored numbers.
    if (pco_Classes->n_FindClass(ao_Field[0].c_str()) != 0)
      pco_Classes->v_AppendRow(ao_Field[0].c_str(), ao_Field[1].c_str(), true);
    else
      pco_Classes->n_AddClass(ao_Field[0].c_str(), ao_Field[1].c_str());
    ao_Field[0].clear();
    ao_Field[1].clear();
    n_Field = 0;
  }
}
