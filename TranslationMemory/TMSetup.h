// The setup block of a TM: 2824 bytes, little-endian, stored as TM
// resource 1 (scrambled there). Every offset is stored data; the
// static_asserts below pin them.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One language of the setup: Windows-style primary and sub-language numbers
// (CT_Language) and the default font name (UTF-16, at most 31 characters).
struct st_TMLanguage
{
  uint32_t n_Primary;
  uint32_t n_Sub;
  char16_t au_Font[32];
};

struct st_TMSetup
{
  static constexpr unsigned sn_MaxTargets = 16;

  uint32_t n_SystemFields;  // TU header fields the TM keeps (system-field codes)
  uint32_t n_Placeables;    // placeable switches by token type
  uint32_t n_Targets;       // target languages in use, 0..16
  uint32_t n_TextFields;    // text-field names
  uint32_t n_Attributes;    // attribute names
  char ac_SuperuserPassword[15];
  char ac_ExclusivePassword[15];
  char ac_ReadOnlyPassword[15];
  char ac_ReadWritePassword[15];
  st_TMLanguage so_Source;
  st_TMLanguage aso_Targets[sn_MaxTargets];
  uint32_t n_CreationTime;
  char16_t au_Creator[22];
  uint32_t n_ReorganisationTime;
  uint32_t n_ReorganisationRows;
  uint32_t n_DatabaseVersion;  // hundredths: 200 ("2.00") in a new TM
  uint32_t n_UseableUntil;
  uint32_t n_FixedTargetFont;
  uint32_t n_SourceFont;  // font number of the source language's default font
  uint32_t n_TargetFont;  // font number of the current target's default font
  uint32_t n_ProjectPasswords;
  uint8_t an_Reserved1384[512];
  char ac_Name[80];
  char ac_Copyright[80];
  char ac_Description[512];
  uint8_t an_Reserved2568[256];
};
#pragma pack(pop)

static_assert(sizeof(st_TMLanguage) == 72);
static_assert(sizeof(st_TMSetup) == 2824);
static_assert(offsetof(st_TMSetup, n_Attributes) == 16);
static_assert(offsetof(st_TMSetup, ac_SuperuserPassword) == 20);
static_assert(offsetof(st_TMSetup, ac_ReadWritePassword) == 65);
static_assert(offsetof(st_TMSetup, so_Source) == 80);
static_assert(offsetof(st_TMSetup, aso_Targets) == 152);
static_assert(offsetof(st_TMSetup, n_CreationTime) == 1304);
static_assert(offsetof(st_TMSetup, au_Creator) == 1308);
static_assert(offsetof(st_TMSetup, n_ReorganisationTime) == 1352);
static_assert(offsetof(st_TMSetup, n_DatabaseVersion) == 1360);
static_assert(offsetof(st_TMSetup, n_FixedTargetFont) == 1368);
static_assert(offsetof(st_TMSetup, n_ProjectPasswords) == 1380);
static_assert(offsetof(st_TMSetup, ac_Name) == 1896);
static_assert(offsetof(st_TMSetup, ac_Copyright) == 1976);
static_assert(offsetof(st_TMSetup, ac_Description) == 2056);
static_assert(offsetof(st_TMSetup, an_Reserved2568) == 2568);
