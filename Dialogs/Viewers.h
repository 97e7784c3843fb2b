// The two read-only viewers of the RTF resources a TM keeps for its
// segments:
//
//   CT_DialogFontTable   template "FontTable" ("Used Fonts"): list 1014 of
//                        the TM's font table, "number<tab>name"; the sample
//                        view shows the selected font at 10, 14 and 18
//                        points with the sample text of its character set;
//   CT_DialogStyleSheet  template "StyleSheet" ("Used Character Styles"):
//                        list 1227 of the TM's style sheet; the sample view
//                        shows the selected style's name in its formatting,
//                        centred between two rules.
//
// The sample view sits below the static text 1239, from its left edge to
// the right edge of 1005 and down to the bottom of the list. Both end with
// 1 on "&Close" (2) or OK. The TM is borrowed; its tables are only read.
// GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"

#include <memory>

class CT_MultiFontControl;
class CT_TranslationMemory;

class CT_DialogTableViewer : public CT_Dialog
{
public:
  static constexpr unsigned sn_Example = 1239, sn_Help = 1005;
  ~CT_DialogTableViewer() override;
  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  CT_MultiFontControl* pco_GetSampleView() const { return m_po_Sample.get(); }

protected:
  CT_DialogTableViewer(const char* qccz_TemplateName, HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM,
                       unsigned n_ListId, unsigned n_HelpContext);
  // The entries' lines, in table order.
  virtual void vv_FillList() = 0;
  // Draws the sample of the entry (1-based) into the cleared view.
  virtual void vv_DrawSample(unsigned n_Entry, HDC h_DC) = 0;
  CT_TranslationMemory* pco_ViewedTM() const { return m_pco_TM; }
  unsigned n_ListId() const { return m_n_ListId; }

private:
  void v_ShowSample();

  std::unique_ptr<CT_MultiFontControl> m_po_Sample;
  CT_TranslationMemory* m_pco_TM;
  unsigned m_n_ListId;
  unsigned m_n_HelpContext;
};

class CT_DialogFontTable : public CT_DialogTableViewer
{
public:
  static constexpr unsigned sn_List = 1014;
  CT_DialogFontTable(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM);
  // Also lets the font manager free the fonts the samples hired.
  ~CT_DialogFontTable() override;

private:
  void vv_FillList() override;
  void vv_DrawSample(unsigned n_Entry, HDC h_DC) override;
};

class CT_DialogStyleSheet : public CT_DialogTableViewer
{
public:
  static constexpr unsigned sn_List = 1227;
  CT_DialogStyleSheet(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM);

private:
  void vv_FillList() override;
  void vv_DrawSample(unsigned n_Entry, HDC h_DC) override;
};
