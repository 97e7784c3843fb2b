// CT_LanguageNames: the names of languages as the user sees them, in the
// dialog language in force.
//
// A shown name is a text of the string tables: primary language n is text
// sn_PrimaryBase + n, the variant with sub-language s text sn_VariantBase +
// s. The program itself carries none of these texts, so its names are
// CT_Language's English ones; a dialog-language module carries them in its
// language, and a look-up finds the module's text first (LoadString.h). The
// names so follow a switch of the dialog language and back, and a name a
// module lacks stays English. Only what is shown changes: codes, ids and
// anything stored keep CT_Language's.
//
// Which name a pair gets is CT_Language::sv_MakeLanguageString's choice:
// the variant's for a known variant, else the primary language's. Unknown
// languages give empty names.
//
// Cost: a table search and a string look-up. Thread-safe as CT_LoadString.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <string>

class CT_String;

class QLX_BASIS_API CT_LanguageNames
{
public:
  static constexpr unsigned sn_PrimaryBase = 63000;
  static constexpr unsigned sn_VariantBase = 63100;

  // The shown name of a pair ("Englisch (USA)" under German, "English
  // (United States)" under English). Replaces the contents of the output.
  static void sv_MakeName(std::u16string& o_Out, unsigned n_Primary, unsigned n_Sub);
  static void sv_MakeName(CT_String* pco_Out, unsigned n_Primary, unsigned n_Sub);
  // The shown name of a primary language alone ("Deutsch", "German").
  static std::u16string so_GetLanguage(unsigned n_Primary);
};
