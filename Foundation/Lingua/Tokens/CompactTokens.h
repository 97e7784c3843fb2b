// CT_CompactTokens: the tokens of a long text taken at once, held in 8
// bytes each instead of a token object (56 bytes and a pointer).
//
// A plain token (exactly CT_Token) whose text of at most 255 characters is
// the stretch of the text between its two offsets, whose positions are
// still those offsets (made by the store's position source), and whose
// class number and class name are one of at most 255 pairs the store
// keeps, is held as an entry: offset, length, that pair, type and methods.
// Any other token (an aggregate, a numeric, measure or formatted token, a
// token whose positions were made or whose text was changed) is held as the
// object it is.
//
// A token asked for is made on access into one of sn_Slots slots, chosen
// by its position; what a caller does to it there (a classifier setting
// its type) is written back when the slot is needed for another position.
// So a token pointer from pco_At stays valid while no token at another
// position with the same slot is asked for and no token is inserted or
// removed before it (moving slots may write one back): any sn_Slots
// neighbours at once, enough for every forward scan over the tokens (the
// tokenizer's joining, classifying and grouping, identity keys and the
// fuzzy-index encoders).
// A caller that holds more token pointers at once must not use a store.
// Tokens held as objects keep their address for good.
//
// Ownership: the store owns every token in it; pco_Remove hands one to the
// caller (made for it when it was an entry). It holds one use of its
// position source. Costs: pco_At O(1) (an entry made into a token copies
// its text), append O(1), insert and remove in the middle O(count).
// One thread at a time. Nothing fails but allocation.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Strings/String.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

class CT_Token;
class CT_TokenPositionSource;

class QLX_LINGUA_API CT_CompactTokens
{
public:
  static constexpr unsigned sn_Slots = 64;

  // An empty store of the tokens of o_Text, whose first character has the
  // offset n_Base; positions are made by the source (null: string indexes).
  CT_CompactTokens(const CT_UString& o_Text, uint32_t n_Base, const CT_TokenPositionSource* pcco_Source);
  ~CT_CompactTokens();
  CT_CompactTokens(const CT_CompactTokens&) = delete;
  CT_CompactTokens& operator=(const CT_CompactTokens&) = delete;

  unsigned n_Count() const { return static_cast<unsigned>(m_aso_Entries.size()); }
  // The token at a position (1 .. count), made when it is an entry; null
  // outside.
  CT_Token* pco_At(unsigned n_Position);
  // Inserts a token before a position (count + 1 appends) and takes it.
  void v_Insert(CT_Token* pco_Token, unsigned n_Position);
  // Removes the token at a position and hands it to the caller (null
  // outside).
  CT_Token* pco_Remove(unsigned n_Position);
  // Calls f with every token held as an object, and with the type of every
  // entry: b_Check for CT_TokenArray::b_IsValid.
  template <class F, class G>
  bool b_Check(F&& f_Object, G&& f_EntryType) const
  {
    for (const st_Entry& so : m_aso_Entries)
      if ((so.n_Bits & sn_Object) ? !f_Object(m_apco_Objects[so.n_From]) : !f_EntryType(so.n_Bits & 0xFu))
        return false;
    for (const st_Slot& so : m_aso_Slots)
      if (so.n_Position != 0 && !f_Object(so.pco_Token))
        return false;
    return true;
  }

private:
  struct st_Entry
  {
    uint32_t n_From;   // the offset of the first character; an object's index
    uint8_t n_Length;  // of the text (1 or more)
    uint8_t n_Kind;    // 0: class number 0 and no class name; else m_aso_Kinds[n_Kind - 1]
    uint16_t n_Bits;   // type, classification and tokenization methods (sn_*Shift), sn_Object
  };
  static_assert(sizeof(st_Entry) == 8, "an entry outgrew its 8 bytes");
  static constexpr uint16_t sn_Object = 0x8000;          // held as m_apco_Objects[n_From]
  static constexpr unsigned sn_ClassificationShift = 4;  // the type in the 4 bits below
  static constexpr unsigned sn_TokenizationShift = 6;    // 2 bits of classification below
  static constexpr size_t sn_MaxKinds = 255;
  // A class number and class name of entries.
  struct st_Kind
  {
    uint32_t n_UserType;
    bool b_Class;  // has a class name
    CT_UString o_Class;
  };
  // A position's token made into a slot; n_Position 0: free (pco_Token may
  // still be a spare object).
  struct st_Slot
  {
    unsigned n_Position = 0;
    CT_Token* pco_Token = nullptr;
  };

  st_Slot& ro_SlotOf(unsigned n_Position) { return m_aso_Slots[n_Position % sn_Slots]; }
  // Writes the slot's token back into its entry (an object when it is not
  // plain any more) and frees the slot, keeping a plain object as spare.
  void v_Evict(st_Slot* pso);
  // Puts a token into the slot of its position (evicting another) or, when
  // it cannot be an entry, among the objects.
  void v_Place(CT_Token* pco_Token, unsigned n_Position);
  // Shifts the positions of the slots from n_From on by i_By, writing back
  // those whose new slot is taken.
  void v_Shift(unsigned n_From, int i_By);
  // Entry into token and back; b_Encode false leaves the entry unchanged.
  void v_Make(const st_Entry& so, CT_Token* pco_Token) const;
  bool b_Encode(const CT_Token* pcco_Token, st_Entry* pso);

  std::deque<st_Entry> m_aso_Entries;     // position n at index n - 1
  std::vector<CT_Token*> m_apco_Objects;  // owned; null once removed
  std::vector<st_Kind> m_aso_Kinds;
  std::array<st_Slot, sn_Slots> m_aso_Slots;
  CT_UString m_o_Text;
  uint32_t m_n_Base;
  const CT_TokenPositionSource* m_pcco_Source;  // one use held; null for string indexes
};
