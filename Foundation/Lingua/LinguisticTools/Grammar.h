// CT_Grammar: grammatical categories the linguistic tools can guess.
// Constant values only; nothing to construct.
#pragma once

class CT_Grammar
{
public:
  enum et_Gender : unsigned
  {
    eo_Masculine = 1,
    eo_Feminine = 2,
    eo_Neuter = 3,
  };
};
