// qlx-matrix-features: sentences to rows of fuzzy-index features.
//
// Reads text (a file named on the command line, else standard input), one
// sentence a line; a tab ends the sentence (so the source column of a
// tab-separated TM export is taken), and empty lines and lines starting
// with '#' are skipped. Writes the row-feature file of
// docs/formats/row-features.md: a comment line, then per sentence its
// features, sorted and without repeats, as the character-trigram encoder
// with its built-in alphabet makes them (leading boundary, a trigram at
// every character). The bytes of a line are taken as they are.
#include "Foundation/Database/Matrix/Encoders/NGramMatrixEncoder.h"
#include "Platform/Basis/Strings/String.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int i_Arguments, char** apcz_Arguments)
{
  if (tool_help::sb_PrintHelp(
        i_Arguments, apcz_Arguments,
        "usage: qlx-matrix-features [FILE]\n"
        "Reads sentences, one a line (FILE, else standard input; a tab ends the sentence; empty lines\n"
        "and lines starting with # are skipped) and writes their fuzzy-index features.\n"
        "Exit status: 0 done; 1 the file cannot be read; 2 a wrong command line.\n"))
    return 0;
  std::ifstream o_File;
  if (i_Arguments > 1)
  {
    o_File.open(apcz_Arguments[1], std::ios::binary);
    if (!o_File)
    {
      std::fprintf(stderr, "qlx-matrix-features: cannot read %s\n", apcz_Arguments[1]);
      return 1;
    }
  }
  std::istream& o_In = i_Arguments > 1 ? o_File : std::cin;
  CT_NGramMatrixEncoder o_Encoder(3, 1, 1);
  o_Encoder.v_SetMapping(nullptr);
  std::printf("# character trigrams, %u columns\n", o_Encoder.vn_GetUsedFeatures());
  constexpr unsigned sn_MaxFeatures = 512;
  unsigned an_Features[sn_MaxFeatures];
  std::string o_Line;
  while (std::getline(o_In, o_Line))
  {
    o_Line = o_Line.substr(0, o_Line.find('\t'));
    if (!o_Line.empty() && o_Line.back() == '\r')
      o_Line.pop_back();
    if (o_Line.empty() || o_Line[0] == '#')
      continue;
    const CT_CString o_Text(o_Line);
    const unsigned n_Count =
      o_Encoder.vn_ComputeKey(&o_Text, an_Features, sn_MaxFeatures, CT_MatrixEncoder::sn_NoLimit, 1);
    if (n_Count == 0)
      continue;
    for (unsigned n = 0; n < n_Count; ++n)
      std::printf(n == 0 ? "%u" : " %u", an_Features[n]);
    std::printf("\n");
  }
  return 0;
}
