// The numbers of the TM's resources in its data file (docs/formats/tm-setup.md
// lists their forms). Stored data: never renumber.
#pragma once

namespace tm_resources
{
constexpr unsigned sn_Setup = 1;                   // setup block, scrambled
constexpr unsigned sn_TextFields = 2;              // text-field names (8-bit list)
constexpr unsigned sn_Attributes = 3;              // attribute names (8-bit list)
constexpr unsigned sn_Users = 5;                   // user list (UTF-16 list)
constexpr unsigned sn_FontTable = 7;               // font table as RTF
constexpr unsigned sn_StyleSheet = 8;              // style sheet in the own notation
constexpr unsigned sn_Rules = 9;                   // segmentation rules (UTF-16)
constexpr unsigned sn_SourceFonts = 10;            // source-font list (8-bit list)
constexpr unsigned sn_TargetFonts = 11;            // target-font list (8-bit list)
constexpr unsigned sn_Styles = 12;                 // non-translatable character styles
constexpr unsigned sn_VariableLists = 13;          // variable-list file names
constexpr unsigned sn_Passwords = 14;              // project passwords, scrambled
constexpr unsigned sn_ValueBase = 0x40000;         // + attribute: its value names
constexpr unsigned sn_UserRecordBase = 0x60000;    // + user: his user record
constexpr unsigned sn_VariableListBase = 0xD0000;  // + list: the compiled list
}  // namespace tm_resources
