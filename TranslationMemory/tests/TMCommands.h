// The commands of a process that has a TM object of its own and changes or
// asks it on a test's behalf (the child processes of the shared-change
// tests, the soak's writer qlx-tm-writer), one command a line:
//   open L            opens at level L (empty password)
//   close
//   exact S, fuzzy S  looks S up (minimum 70, at most 5 hits): the hit
//                     count, then "score:target" of each hit, sorted
//   store S|T         adds the pair
//   delete A B        deletes the units of the sentences A to B (the units
//                     whose source ends " itemN." with N from A to B)
//   update A B V      gives them the target so_Target(N, V)
//   reorganise        rebuilds the TM (open at level 4 or above)
//   salvage F         writes every readable unit into the TMX file F
//   recreate F        makes the TM anew and imports the TMX file F
//   import F          imports the TMX (or .tsv) file F
//   export F          exports the TM into the TMX file F
// Each answers "ok" (or the lookup's answer) or "error <code>", the error
// then cleared.
#pragma once

#include "TranslationMemory/TranslationMemory.h"

#include <string>

namespace tm_commands
{
// "Bitte Eintrag N Fassung V.": the target of sentence n in version n_Version.
std::string so_Target(unsigned n, unsigned n_Version);

// Sets the record's segment in the language to the plain text o.
void sv_SetPlain(CT_TURecord* pco, const std::string& o, const st_TMLanguage& rso);

// Runs the command line on the TM; its answer.
std::string so_Run(CT_TranslationMemory* pco_TM, const std::string& o_Line);
}  // namespace tm_commands
