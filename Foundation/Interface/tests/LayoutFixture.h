// Layout tests measure with the fake font backend: at 15 points (a 20-pixel
// em) every character is 10 pixels wide, the ascent 16 and the descent 4.
#pragma once

#include "Foundation/Interface/MultiFont/LayoutDump.h"

#include <gtest/gtest.h>

class LayoutTest : public ::testing::Test
{
protected:
  void SetUp() override { m_pco_Previous = CT_FontBackend::spco_SetBackend(&m_o_Backend); }
  void TearDown() override
  {
    CT_FontManager::sv_FreeUnused();
    CT_FontBackend::spco_SetBackend(m_pco_Previous);
  }

  // The formatted dump of a description (lines and y total); the layout stays for further checks.
  std::string o_Format(std::string_view o_Description)
  {
    m_o_Layout.v_Set(true);
    m_o_Layout.v_Zoom(nullptr, 100);
    m_o_Layout.v_SetBracketDimensions(0, 0, 0, 0);
    std::string o_Error;
    EXPECT_TRUE(CT_LayoutDescription::sb_Build(o_Description, &m_o_Layout, &o_Error)) << o_Error;
    m_o_Layout.v_Format(nullptr);
    std::string o_Why;
    EXPECT_TRUE(m_o_Layout.b_IsValid(&o_Why)) << o_Why;
    return CT_LayoutDescription::so_DumpLines(m_o_Layout);
  }

  CT_FakeFontBackend m_o_Backend;
  CT_FontBackend* m_pco_Previous = nullptr;
  CT_MultiFontLayout m_o_Layout;
};
