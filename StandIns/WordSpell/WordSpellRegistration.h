// Registration of the spelling stand-in for the word processor: the
// automation class "Word.Application" served by the script
// "quelix-wordspell" (docs/wordspell.md), over LibreOffice's spelling
// service.
//
// sb_Register writes, when the stand-in can run (soffice found on the
// PATH, Python-UNO installed):
//   - the class: "Word.Application" with its LocalServer32 command
//     "<folder>/quelix-wordspell /Automation" (ClassRegistry.h);
//   - one subkey per installed hunspell dictionary under
//     HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\Proofing Tools\Spelling,
//     named by the dictionary's language id in decimal ("en_US.dic" gives
//     "1033"); subkeys of languages no longer installed are removed.
// When it cannot run, it removes both instead, as a word processor that
// is not installed leaves nothing behind. LibreOffice is never started:
// only files are looked at.
//
// Failures: false with the sticky error set when the registry refuses a
// change; a missing stand-in is no failure (false, no error). Not
// thread-safe against itself; the registry is.
#pragma once

#include <string>
#include <vector>

struct st_WordSpellPlaces
{
  std::string o_Program;  // the stand-in script
  std::string o_HunspellFolder = "/usr/share/hunspell";
  // Where the runtime is looked for; empty fields take the system's.
  std::string o_OfficePath;  // "soffice" looked up on $PATH when empty
  std::string o_UnoModule = "/usr/lib/python3/dist-packages/uno.py";
  std::string o_Python = "/usr/bin/python3";
};

class CT_WordSpellRegistration
{
public:
  // The class id the stand-in serves "Word.Application" under.
  static constexpr const char16_t* sqcuz_ClassId = u"{6F1B2C40-5A7D-4E3B-9C21-8D4E5F60A1B7}";
  static constexpr const char16_t* sqcuz_ProofingKey = u"SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling";

  // The places used by the program: the script beside the running program.
  static st_WordSpellPlaces sso_DefaultPlaces();
  // True when the stand-in can run with these places.
  static bool sb_CanRun(const st_WordSpellPlaces& qco_Places);
  // Registers or unregisters as above; true when the class is registered.
  static bool sb_Register(const st_WordSpellPlaces& qco_Places);
  // The language ids of the hunspell dictionaries in a folder (a
  // "<lang>_<REGION>.dic" with its ".aff" twin), sorted, without repeats.
  static std::vector<unsigned> sv_DictionaryLanguages(const std::string& qco_Folder);
};
