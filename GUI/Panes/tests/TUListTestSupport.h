// Shared by the TU list's and the info pane's tests: a new TM in a private
// folder (English (US) -> German, every system field kept, open
// exclusively) with TUs added from stored segments, a top window to put
// controls in, and descriptions of a layout's fields and marks.
#pragma once

#include "GUI/Panes/Text2MFC.h"
#include "GUI/Panes/tests/ShellWindowTestApp.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/tests/EnglishTM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

inline std::string so_Narrow(std::u16string_view o)
{
  std::string s;
  for (char16_t u : o)
    s += u < 0x80 ? static_cast<char>(u) : '?';
  return s;
}

// One word per field from index n_From to n_Upto: P<top>/<left> for a
// paragraph, L for a label (a graphic whose data is not a stand-in), <PIC>
// for a stand-in picture, the text of a text field in quotes, with a "g"
// after it when it is grey.
inline std::string so_Fields(const CT_MultiFontLayout& ro, unsigned n_From = 1, unsigned n_Upto = 0)
{
  std::string o;
  const void* pv_Picture = reinterpret_cast<void*>(uintptr_t{CT_RTF_Text2MFC::sh_PICT});
  for (unsigned n = n_From; n <= (n_Upto ? n_Upto : ro.n_GetFieldsUsed()); ++n)
  {
    const auto* pcco = static_cast<const CT_MFL_Field*>(ro.pv_GetField(n));
    if (!o.empty())
      o += ' ';
    if (const CT_MFL_ParagraphField* pcco_P = pco_AsParagraphField(pcco))
      o += "P" + std::to_string(pcco_P->n_GetTopDistance()) + "/" + std::to_string(pcco_P->i_GetLeftMargin());
    else if (const CT_MFL_GraphicField* pcco_G = pco_AsGraphicField(pcco))
      o += pcco_G->pv_GetData() == pv_Picture ? "<PIC>" : "L";
    else if (const CT_MFL_TextField* pcco_T = pco_AsTextField(pcco))
    {
      o += '"' + so_Narrow(pcco_T->pcco_GetText()->o_GetText()) + '"';
      if (pcco_T->n_GetTextColor() == 0x7F7F7F)
        o += 'g';
    }
    else
      o += "BR";
  }
  return o;
}

// The marks in position order: the kind's letter (S, B, K for a bracket),
// the colour in hex, and the text they cover.
inline std::string so_Marks(const CT_MultiFontLayout& ro)
{
  std::string o;
  for (size_t k = 0; k < ro.n_GetPositionCount(); ++k)
  {
    const CT_MFL_Position* pcco = ro.pcco_GetPosition(k);
    CT_MFL_Mark* pco_Mark = pcco->pco_GetMark();
    if (pco_Mark->pcco_GetFrom() != pcco || !pcco->pcco_Field)
      continue;
    // The covered text, field by field; a graphic counts as one blank.
    const CT_MFL_Position* pcco_Upto = pco_Mark->pcco_GetUpto();
    std::string o_Text;
    const void* pv_From = static_cast<const CT_MFL_Field*>(pcco->pcco_Field);
    const void* pv_Upto = static_cast<const CT_MFL_Field*>(pcco_Upto->pcco_Field);
    for (unsigned n = ro.n_GetFieldIndex(pv_From); n && n <= ro.n_GetFieldIndex(pv_Upto); ++n)
    {
      const void* pv = ro.pv_GetField(n);
      CT_UString o_Field;
      ro.v_GetText(&o_Field, pv);
      std::u16string o_All(o_Field.o_GetText());
      if (pco_AsGraphicField(static_cast<const CT_MFL_Field*>(pv)))
        o_All = u" ";
      const size_t n_End = pv == pv_Upto ? std::min<size_t>(pcco_Upto->n_Offset, o_All.size()) : o_All.size();
      const size_t n_Begin = pv == pv_From ? std::min<size_t>(pcco->n_Offset, n_End) : 0;
      o_Text += so_Narrow(o_All.substr(n_Begin, n_End - n_Begin));
    }
    char ac[16];
    std::snprintf(ac, sizeof ac, "%06X", static_cast<unsigned>(pco_Mark->n_GetColor()));
    if (!o.empty())
      o += ' ';
    o += std::string(1, "SBK"[pco_Mark->e_GetKind()]) + ac + "[" + o_Text + "]";
  }
  return o;
}

class TUListFixture : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    ro_ShellWindowTestApp();
    m_pco_Previous = CT_FontBackend::spco_SetBackend(&m_o_Backend);
    CT_MessageBox::sv_ClearRecords();
    CT_MessageBox::sv_ClearAnswers();
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    m_po_TM = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    tm_test::sv_CreateEnglishTM(m_po_TM.get());
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(m_h_Top, nullptr);
  }
  void TearDown() override
  {
    CT_MessageBox::sv_ClearAnswers();
    DestroyWindow(m_h_Top);
    CT_Win32TestApp::sv_PumpUntilIdle();
    m_po_TM.reset();
    CT_FontManager::sv_FreeUnused();
    CT_FontBackend::spco_SetBackend(m_pco_Previous);
    FileTestFolder::TearDown();
  }

  // A TU from stored segments, added to the TM; its record stays readable.
  std::unique_ptr<CT_TURecord> po_AddTU(const char* qccz_Source, const char* qccz_Target = nullptr)
  {
    auto po = std::make_unique<CT_TURecord>(m_po_TM.get());
    po->v_SetSourceSegment(qccz_Source);
    if (qccz_Target)
      po->v_SetTargetSegment(qccz_Target);
    m_po_TM->vv_AddRecord(po.get());
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending())
      << qccz_Source << " " << so_Narrow(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
    return po;
  }

  CT_FakeFontBackend m_o_Backend;
  CT_FontBackend* m_pco_Previous = nullptr;
  std::unique_ptr<CT_TranslationMemory> m_po_TM;
  CT_MessageLog m_o_Log{u"QlxTUListTest"};
  HWND m_h_Top = nullptr;
};
