// The font of the fields that show segments: a dialog that shows a
// segment of a TM's source or current target language sets the TM's
// display font of that language (CT_TranslationMemory::pco_HireFont) on
// the fields and keeps it hired while the fields live, so that Japanese,
// Russian or Greek text is drawn in the TM's font of its language and not
// in the dialog's font. GUI thread only.
#pragma once

#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <initializer_list>
#include <memory>

// A hired font that is given back (sv_Fire) when its holder goes.
struct st_FireFont
{
  void operator()(const CT_LogicalFont* pcco_Font) const { CT_FontManager::sv_Fire(pcco_Font); }
};
using CT_HiredFont = std::unique_ptr<const CT_LogicalFont, st_FireFont>;

// Sets the font on each field of the dialog that exists (WM_SETFONT with
// redraw); the answer holds the hire. A null TM sets nothing.
inline CT_HiredFont so_SetSegmentFont(HWND h_Dialog, const CT_TranslationMemory* pcco_TM, int i_Source,
                                      std::initializer_list<unsigned> an_Fields)
{
  if (pcco_TM == nullptr)
    return nullptr;
  CT_HiredFont po_Font(pcco_TM->pco_HireFont(i_Source));
  for (const unsigned n_Id : an_Fields)
    if (const HWND h = GetDlgItem(h_Dialog, static_cast<int>(n_Id)))
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(po_Font->pv_GetHandle()), TRUE);
  return po_Font;
}
