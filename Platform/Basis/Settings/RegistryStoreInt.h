// The registry's keys and values in memory, and their text form
// (docs/formats/registry.md).
//
// Internal to QuelixBasis; Registry.cpp keeps one store per process and
// guards it. Keys are kept by their folded path (components lower-cased
// through CT_CharMappings and joined by '\'), so look-ups are case-blind
// and sub-keys come out in case-blind name order. Every key's ancestors are
// in the map too, roots included. Not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct st_RegistryValue
{
  std::u16string o_Name;
  uint32_t n_Type = 0;
  std::string o_Data;  // the bytes as the registry keeps them
};

struct st_RegistryKeyData
{
  std::vector<std::u16string> ao_Path;      // components in their own case, root first
  std::vector<st_RegistryValue> ao_Values;  // in creation order
};

using t_RegistryPath = std::vector<std::u16string>;

class CT_RegistryStore
{
public:
  static constexpr unsigned sn_Version = 1;

  static std::u16string so_Fold(std::u16string_view o_Name);
  // The folded key of a path; "" for an empty path.
  static std::u16string so_FoldPath(const t_RegistryPath& ao_Path);
  // True for the names of the four roots (case-blind).
  static bool sb_IsRootName(std::u16string_view o_Name);

  // Replaces the contents by the parsed text. Damaged lines are skipped and
  // counted; a version line naming a newer version marks the store newer.
  void v_Parse(std::string_view o_Text);
  // The text form of the contents.
  std::string o_Write() const;

  bool b_IsDamaged() const { return m_n_Damaged != 0; }
  bool b_IsNewer() const { return m_b_Newer; }
  void v_Clear();

  // Roots exist without being stored.
  bool b_HasKey(const t_RegistryPath& ao_Path) const;
  const st_RegistryKeyData* pso_GetKey(const t_RegistryPath& ao_Path) const;
  // Creates the key and its ancestors; true when it was new.
  bool b_CreateKey(const t_RegistryPath& ao_Path);
  // The direct sub-keys' data in case-blind name order.
  std::vector<const st_RegistryKeyData*> apso_GetSubKeys(const t_RegistryPath& ao_Path) const;
  // Removes the key and everything below it.
  void v_DeleteTree(const t_RegistryPath& ao_Path);

  const st_RegistryValue* pso_GetValue(const t_RegistryPath& ao_Path, std::u16string_view o_Name) const;
  // Sets a value of an existing key; false when the key is missing.
  bool b_SetValue(const t_RegistryPath& ao_Path, std::u16string_view o_Name, uint32_t n_Type, std::string o_Data);
  // False when the key or the value is missing.
  bool b_DeleteValue(const t_RegistryPath& ao_Path, std::u16string_view o_Name);

private:
  st_RegistryKeyData* pso_FindKey(const t_RegistryPath& ao_Path);

  std::map<std::u16string, st_RegistryKeyData> m_ao_Keys;
  unsigned m_n_Damaged = 0;
  bool m_b_Newer = false;
};
