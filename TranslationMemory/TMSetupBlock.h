// The stored form of the setup block (TM resource 1) and the scrambler of
// the resources kept from casual reading (1 and 14).
//
// The block is written and read field by field, little-endian, at the
// offsets pinned in TMSetup.h and docs/formats/tm-setup.md; the in-memory
// st_TMSetup is never copied as raw bytes, so the stored form does not
// depend on the compiler's layout or the host's byte order.
//
// Reading is checked: a block shorter than sn_SetupBlockSize, or whose
// counts pass their limits (16 targets, 90 attributes, 49 text fields), is
// refused. Every fixed text field is read no further than its width and
// always ends terminated in memory (an unterminated stored field loses its
// last character); writing cuts each text to its field, terminator
// included.
#pragma once

#include "TranslationMemory/TMSetup.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class CT_Buffer;

class CT_TMSetupBlock
{
public:
  static constexpr unsigned sn_SetupBlockSize = 2824;
  static constexpr uint32_t sn_ScrambleSeed = 7093;

  // The stored bytes of the block: exactly sn_SetupBlockSize of them.
  static void sv_Write(const st_TMSetup* pcso_Setup, uint8_t* pb_Out);
  // False (the block untouched) for a short or damaged block.
  static bool sb_Read(const uint8_t* pcb_In, size_t n_Size, st_TMSetup* pso_Setup);

  // A fixed UTF-16 text field of n_Width units: the text cut to n_Width - 1
  // units, the rest zeros.
  static void sv_SetText(char16_t* pu_Field, size_t n_Width, std::u16string_view o_Text);
  // A password slot (15 bytes) set to the password in its stored form: 8-bit
  // text in the system ANSI code page (1252 unless set otherwise), the rest
  // zeros. The opening compares given passwords with the slots as UTF-16
  // text, so this is the one form a password is kept in, whatever the
  // encoding it was typed in. False (the slot untouched) when the password
  // has a character the page lacks or needs more than 14 bytes.
  static bool sb_SetPassword(char (&ac_Slot)[15], std::u16string_view o_Password);

  // XORs bytes 1..n-1 with the low bytes of the generator state x 214013 +
  // 2531011 (mod 2^32) from seed 7093, taking (state >> 16) & 0x7FFF;
  // byte 0 stays as it is. Its own inverse.
  static void sv_Scramble(uint8_t* pb, size_t n_Size);
  static void sv_Scramble(CT_Buffer* pco_Buffer);
};
