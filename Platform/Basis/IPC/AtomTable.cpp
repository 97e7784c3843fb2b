/*
 * Keeps a counted two-way table between texts and 16-bit numbers for the whole process. One map
 * leads from the lower-cased text to the number, the other from the number to the kept spelling,
 * its count and its last stamp; both change together under one mutex. Stamps order the adds, so a
 * caller can read sn_GetAddStamp, run other code and compare with sn_GetLastAdd.
 */
#include "Platform/Basis/IPC/AtomTable.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <map>
#include <mutex>

namespace
{
struct st_Atom
{
  std::string o_Text;  // as first added
  unsigned n_Count;    // outstanding adds, >= 1
  uint64_t n_LastAdd;  // stamp of the last add
};

// Every key in ao_ByKey has its entry in ao_ByAtom and the reverse. The mutex is not recursive, so
// code holding it must not call another CT_AtomTable operation.
struct st_Table
{
  std::mutex o_Lock;
  std::map<std::string, uint16_t> ao_ByKey;  // lower-case text -> atom
  std::map<uint16_t, st_Atom> ao_ByAtom;
  uint32_t n_Next = CT_AtomTable::sn_First;  // next number to try
  uint64_t n_Stamp = 0;
};

// Built on first use, which C++ makes thread-safe, so static initializers elsewhere can already
// add atoms.
st_Table& so_Table()
{
  static st_Table so;
  return so;
}

// Folds A to Z only, whatever the locale: "Ab" and "aB" both give "ab", while bytes above 127 stay
// as they are.
std::string o_Key(const char* qccz)
{
  std::string o(qccz);
  for (char& c : o)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return o;
}

bool b_TextFits(const char* qccz_Text)
{
  if (qccz_Text != nullptr && qccz_Text[0] != 0 &&
      std::char_traits<char>::length(qccz_Text) <= CT_AtomTable::sn_MaxLength)
    return true;
  CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"An atom text must have 1 to 255 characters.");
  return false;
}

void v_NoSuchAtom(uint16_t n_Atom)
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(6, u"The atom 0x%04X names nothing.", unsigned{n_Atom});
}
}  // namespace

uint16_t CT_AtomTable::sn_Add(const char* qccz_Text)
{
  if (!b_TextFits(qccz_Text))
    return 0;
  st_Table& so = so_Table();
  std::lock_guard o_Guard(so.o_Lock);
  const std::string o_K = o_Key(qccz_Text);
  const auto it = so.ao_ByKey.find(o_K);
  if (it != so.ao_ByKey.end())
  {
    // The entry exists because the two maps are kept in step; otherwise operator[] would create
    // one without a text.
    st_Atom& so_Atom = so.ao_ByAtom[it->second];
    ++so_Atom.n_Count;
    so_Atom.n_LastAdd = ++so.n_Stamp;
    return it->second;
  }
  // Hand out numbers in turn, so a freed number is not reused at once.
  for (uint32_t n_Try = 0; n_Try < 0x4000; ++n_Try)
  {
    const auto n_Atom = static_cast<uint16_t>(so.n_Next);
    // Moves on past taken numbers too, and 0xFFFF is followed by 0xC000. That range holds 0x4000
    // numbers, so the loop makes exactly one full lap before giving up.
    so.n_Next = so.n_Next == 0xFFFF ? sn_First : so.n_Next + 1;
    if (so.ao_ByAtom.count(n_Atom) != 0)
      continue;
    so.ao_ByAtom[n_Atom] = st_Atom{qccz_Text, 1, ++so.n_Stamp};
    so.ao_ByKey[o_K] = n_Atom;
    return n_Atom;
  }
  CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Every atom is taken.");
  return 0;
}

uint16_t CT_AtomTable::sn_Find(const char* qccz_Text)
{
  // Null answers 0 without an error, and a text that sn_Add would refuse is simply not found.
  if (qccz_Text == nullptr)
    return 0;
  st_Table& so = so_Table();
  std::lock_guard o_Guard(so.o_Lock);
  const auto it = so.ao_ByKey.find(o_Key(qccz_Text));
  return it != so.ao_ByKey.end() ? it->second : 0;
}

bool CT_AtomTable::sb_GetName(uint16_t n_Atom, std::string* po_Text)
{
  st_Table& so = so_Table();
  std::lock_guard o_Guard(so.o_Lock);
  const auto it = so.ao_ByAtom.find(n_Atom);
  if (it == so.ao_ByAtom.end())
  {
    v_NoSuchAtom(n_Atom);
    return false;
  }
  *po_Text = it->second.o_Text;
  return true;
}

uint16_t CT_AtomTable::sn_Delete(uint16_t n_Atom)
{
  st_Table& so = so_Table();
  std::lock_guard o_Guard(so.o_Lock);
  const auto it = so.ao_ByAtom.find(n_Atom);
  if (it == so.ao_ByAtom.end())
  {
    v_NoSuchAtom(n_Atom);
    return n_Atom;
  }
  if (--it->second.n_Count == 0)
  {
    // The key goes first because it is rebuilt from the text inside the entry that the next line
    // destroys.
    so.ao_ByKey.erase(o_Key(it->second.o_Text.c_str()));
    so.ao_ByAtom.erase(it);
  }
  return 0;
}

unsigned CT_AtomTable::sn_GetCount(uint16_t n_Atom)
{
  st_Table& so = so_Table();
  std::lock_guard o_Guard(so.o_Lock);
  const auto it = so.ao_ByAtom.find(n_Atom);
  return it != so.ao_ByAtom.end() ? it->second.n_Count : 0;
}

uint64_t CT_AtomTable::sn_GetAddStamp()
{
  st_Table& so = so_Table();
  std::lock_guard o_Guard(so.o_Lock);
  return so.n_Stamp;
}

// Stamps of adds start at 1, so the 0 for a number that names nothing is not later than any
// reading.
uint64_t CT_AtomTable::sn_GetLastAdd(uint16_t n_Atom)
{
  st_Table& so = so_Table();
  std::lock_guard o_Guard(so.o_Lock);
  const auto it = so.ao_ByAtom.find(n_Atom);
  return it != so.ao_ByAtom.end() ? it->second.n_LastAdd : 0;
}
