// Readers of the compiled resource bytes, one per kind
// (docs/formats/resources.md, "The compiled form").
//
// Each reader checks every field against the layout (header, counts, texts,
// flags, nesting, no bytes left over) and never reads past n_Size; damaged
// bytes answer 1812 (sn_ResourceDataNotFound) and leave *pso_Out unspecified.
// 0 means read. Pure functions: thread-safe. A picture's file bytes point
// into the input; the caller keeps it alive.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t sn_MenuGrayed = 0x0001;
constexpr uint16_t sn_MenuChecked = 0x0008;
constexpr uint16_t sn_MenuPopup = 0x0010;
constexpr uint16_t sn_MenuSeparator = 0x0800;
constexpr uint32_t sn_MenuMaxDepth = 8;

constexpr uint8_t sn_AccelVirtKey = 0x01;
constexpr uint8_t sn_AccelShift = 0x04;
constexpr uint8_t sn_AccelControl = 0x08;
constexpr uint8_t sn_AccelAlt = 0x10;

struct st_ResourceControl
{
  std::u16string o_Class;
  uint16_t n_Id = 0;  // 65535: no id
  uint32_t n_Style = 0;
  int16_t n_X = 0, n_Y = 0, n_Cx = 0, n_Cy = 0;
  std::u16string o_Text;
};

struct st_ResourceDialog
{
  uint32_t n_Style = 0;
  int16_t n_X = 0, n_Y = 0, n_Cx = 0, n_Cy = 0;  // dialog units
  uint16_t n_FontPoints = 0;                     // 0: no font
  std::u16string o_Caption;
  std::u16string o_Face;
  std::vector<st_ResourceControl> ao_Controls;
};

struct st_ResourceMenuItem
{
  uint16_t n_Flags = 0;
  uint16_t n_Id = 0;
  std::u16string o_Text;
  std::vector<st_ResourceMenuItem> ao_Items;  // a pop-up's items
};

struct st_ResourceAccelerator
{
  uint8_t n_Flags = 0;
  uint16_t n_Key = 0;
  uint16_t n_Command = 0;
};

struct st_ResourcePicture
{
  const unsigned char* qcb_File = nullptr;  // PNG or BMP bytes
  uint32_t n_Size = 0;
  uint16_t n_HotX = 0, n_HotY = 0;  // cursors only
};

QLX_BASIS_API uint32_t n_ReadResourceDialog(const unsigned char* qcb, size_t n_Size, st_ResourceDialog* pso_Out);
QLX_BASIS_API uint32_t n_ReadResourceMenu(const unsigned char* qcb, size_t n_Size,
                                          std::vector<st_ResourceMenuItem>* pao_Out);
QLX_BASIS_API uint32_t n_ReadResourceAccelerators(const unsigned char* qcb, size_t n_Size,
                                                  std::vector<st_ResourceAccelerator>* pao_Out);
// Bitmap, icon or cursor, as n_Kind says.
QLX_BASIS_API uint32_t n_ReadResourcePicture(uint16_t n_Kind, const unsigned char* qcb, size_t n_Size,
                                             st_ResourcePicture* pso_Out);
// Checks bytes of any kind with the reader above; unknown kinds answer 1812.
QLX_BASIS_API uint32_t n_CheckResource(uint16_t n_Kind, const unsigned char* qcb, size_t n_Size);
