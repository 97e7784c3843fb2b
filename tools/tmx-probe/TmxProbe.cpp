// qlx-tmx-probe: TMX in and out of a TM, for checking other tools' files
// by hand (scripts/tmx-interop.sh).
//
//   qlx-tmx-probe export-fixture OUT.tmx
//       exports a small TM (attributes, a text field, German and Japanese
//       targets, texts with & < > and an arrow) as TMX.
//   qlx-tmx-probe import FILE [SOURCE TARGET [MODE [large]]]
//       imports the TMX file into a new TM (languages as codes, default
//       en-US and de-DE; mode default 2) and prints
//       "read N updated N added N invalid N findable N/N": the 5007 counts
//       and how many stored TUs the exact lookup's identity search finds.
// The TMs live in a temporary folder removed at the end. Exit 1 on an error.
#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Text/CodePage.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The reference is bound once, when the program starts, so all steps below ask and dump the same
// error manager.
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// Returns 1, the exit status for a failed run, so a caller can report and leave in a single return
// statement. The step name completes the sentence "... failed".
int si_Fail(const char* qccz_Step)
{
  std::fprintf(stderr, "qlx-tmx-probe: %s failed\n", qccz_Step);
  so_Errors.v_Dump();
  return 1;
}

// Catches the figures that the TM announces at the end of an import. si_Import attaches it just
// around v_Import and then reads an_Counts, which stays empty if the announcement never came.
class CT_DoneHearer : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    // Other notifications carry other arguments; letting them through would overwrite the counts.
    if (n_Code != CT_MatrixDatabase::sn_NotifyImportDone)
      return;
    // A repeated announcement replaces the earlier figures instead of adding to them, which keeps
    // the size test in si_Import meaningful.
    an_Counts.clear();
    for (const st_FormatArg& so : o_Args.ao_Get())
      an_Counts.push_back(so.n_Unsigned);
  }
  std::vector<uint64_t> an_Counts;
};

// Creates a TM in the given folder with one source language and a list of (primary, sub) target
// pairs. The returned pointer is never null, even when creation failed, so callers have to ask
// so_Errors before using the TM.
std::unique_ptr<CT_TranslationMemory> spo_NewTM(const std::filesystem::path& o_Folder, unsigned n_SourcePrimary,
                                                unsigned n_SourceSub,
                                                const std::vector<std::pair<unsigned, unsigned>>& ao_Targets)
{
  const CT_WinFile o_Name((o_Folder / "tm").string().c_str());
  const CT_UString o_User(u"probe");
  auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
  st_TMSetup* pso = po->pso_GetSetup();
  pso->n_SystemFields = 63;
  pso->n_Targets = static_cast<uint32_t>(ao_Targets.size());
  // The list must fit into aso_Targets; the callers pass two pairs and one pair.
  for (size_t n = 0; n < ao_Targets.size(); ++n)
  {
    pso->aso_Targets[n].n_Primary = ao_Targets[n].first;
    pso->aso_Targets[n].n_Sub = ao_Targets[n].second;
  }
  // The setup is filled in before this call, so the TM is created with its target languages
  // already known.
  po->v_Create(static_cast<CT_Language::et_Primary>(n_SourcePrimary), static_cast<CT_Language::et_Sub>(n_SourceSub));
  return po;
}

// Builds the TM in a fixed order: languages, then field definitions, then records that refer to
// those fields by number, and last the export. Each stage is followed by an error check, so no
// file is exported from a TM that failed to build.
int si_ExportFixture(const std::filesystem::path& o_Folder, const char* qccz_Out)
{
  auto po = spo_NewTM(o_Folder, CT_Language::eo_English, CT_Language::eo_EnglishUS,
                      {{CT_Language::eo_German, CT_Language::eo_GermanGermany}, {CT_Language::eo_Japanese, 1}});
  if (so_Errors.b_IsPending())
    return si_Fail("create");
  // Fields are addressed by their place in the order of adding, counted from 1: Domain is 1 and
  // Client is 2 in the calls below. Reordering the names would attach the values to the wrong
  // attribute.
  for (const char16_t* qcuz : {u"Domain", u"Client"})
  {
    const CT_UString o(qcuz);
    po->n_AddAttribute(&o);
  }
  for (const char16_t* qcuz : {u"Law", u"Tax"})
  {
    const CT_UString o(qcuz);
    po->n_AddAttributeValue(1, &o);
  }
  const CT_UString o_Acme(u"Acme"), o_Note(u"Note");
  po->n_AddAttributeValue(2, &o_Acme);
  po->n_AddTextField(&o_Note);
  // The definitions are written before the first record uses them.
  po->v_WriteSetup(0);
  struct
  {
    const char* qccz_Source;
    // The literals are split after \xd6 and \xfc because a C++ hex escape swallows every hex digit
    // that follows; unsplit, the f of "ffnen" or the c of "cken" would become part of the number.
    const char* qccz_German;
    // Null means that the unit gets no Japanese segment, so the export also covers a TU with a
    // missing target.
    const char* qccz_Japanese;
  } ao_Units[] = {
    {"Tom & Jerry < Spike > Tyke \\u8594?", "Tom & Jerry \\u8594? Spike", "\x93\xfa\\'96\\'7b\x8c\xea"},
    {"Open the file.",
     "\xd6"
     "ffnen Sie die Datei.",
     "\x83\x74\x83\x40\x83\x43\x83\x8b"},
    {"Press \\{Enter\\} to go on.",
     "Dr\xfc"
     "cken Sie \\{Enter\\}.",
     nullptr},
  };
  unsigned n = 0;
  for (const auto& o : ao_Units)
  {
    CT_TURecord o_Record(po.get());
    // Fixed dates, one apart per unit, make the fixture independent of when it is run.
    o_Record.n_SetSystemField(CT_TURecord::es_CreationDate, 1700000000 + n);
    o_Record.v_SetSourceSegment(o.qccz_Source);
    o_Record.v_SetSegment(o.qccz_German, CT_Language::eo_German, CT_Language::eo_GermanGermany, true);
    if (o.qccz_Japanese)
      o_Record.v_SetSegment(o.qccz_Japanese, CT_Language::eo_Japanese, 1, true);
    // Alternates between the two Domain values: units 0, 1 and 2 get values 1, 2 and 1, that is
    // Law, Tax, Law.
    o_Record.v_SetAttributeValue(1, 1 + n % 2, true);
    if (n == 0)
    {
      // Just the first unit has a Client and a text field, so the file holds TUs with and without
      // them.
      o_Record.v_SetAttributeValue(2, 1, true);
      const CT_UString o_Text(u"checked");
      o_Record.b_SetTextField(&o_Text, 1);
    }
    po->vv_AddRecord(&o_Record);
    ++n;
  }
  if (so_Errors.b_IsPending())
    return si_Fail("adding the units");
  st_TMExchangeSettings o_Settings;
  o_Settings.i_Format = es_FormatTMX;
  o_Settings.o_File = CT_WinFile(qccz_Out);
  po->v_ExportFile(&o_Settings);
  if (so_Errors.b_IsPending())
    return si_Fail("export");
  po->vv_Close();
  return 0;
}

// Imports the file, then walks the stored records and looks each one up again by its own key. A
// findable count below the stored count is shown in the output but does not change the exit
// status.
int si_Import(const std::filesystem::path& o_Folder, const char* qccz_File, const char* qccz_Source,
              const char* qccz_Target, int i_Mode, int i_Large)
{
  unsigned n_SP = 0, n_SS = 0, n_TP = 0, n_TS = 0;
  // Both codes are resolved before a TM is created, so an unknown one ends the run with nothing to
  // undo.
  if (!CT_Language::sb_GetLanguages(std::string_view(qccz_Source), &n_SP, &n_SS) ||
      !CT_Language::sb_GetLanguages(std::string_view(qccz_Target), &n_TP, &n_TS))
  {
    std::fprintf(stderr, "qlx-tmx-probe: unknown language\n");
    return 1;
  }
  auto po = spo_NewTM(o_Folder, n_SP, n_SS, {{n_TP, n_TS}});
  if (so_Errors.b_IsPending())
    return si_Fail("create");
  st_TMExchangeSettings o_Settings;
  o_Settings.i_Format = es_FormatTMX;
  o_Settings.i_ExistingTUMode = i_Mode;
  o_Settings.i_LargeImport = i_Large;
  o_Settings.o_UserName = u"probe";
  o_Settings.o_File = CT_WinFile(qccz_File);
  CT_DoneHearer o_Hearer;
  po->vv_AddListener(&o_Hearer);
  po->v_Import(&o_Settings);
  // The hearer is a local declared after the TM and therefore destroyed before it; it is detached
  // here, ahead of the early returns, so the TM never keeps a pointer to a dead listener.
  po->vv_RemoveListener(&o_Hearer);
  if (so_Errors.b_IsPending())
    return si_Fail("import");
  // Every stored TU is found under its own identity key.
  unsigned n_Stored = 0, n_Findable = 0;
  CT_Buffer o_Bytes;
  // Id 0 both starts the walk and signals its end; in between, each call is given the id of the
  // record before.
  for (unsigned n_Id = 0;;)
  {
    n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0);
    if (n_Id == 0 || so_Errors.b_IsPending())
      break;
    // A record without bytes counts neither as stored nor as findable.
    if (o_Bytes.n_GetSize() == 0)
      continue;
    CT_TURecord o_Record(po.get());
    o_Record.vv_SetRecord(&o_Bytes);
    ++n_Stored;
    unsigned n_Hits = 0;
    const auto po_Hits = po->po_SearchIdentity(o_Record.vpcco_GetIdentityKey(), 64, &n_Hits);
    // Several TUs can share an identity key, so the record's own id is sought among all hits,
    // which are numbered from 1. With hits 3 and 7, record 7 is matched at h = 2. The break counts
    // a record once at most.
    for (unsigned h = 1; h <= n_Hits; ++h)
      if (po_Hits->n_GetReferenceAt(h) == n_Id)
      {
        ++n_Findable;
        break;
      }
  }
  // The walk also stops on an error, so this check keeps a partial count from being printed as a
  // result.
  if (so_Errors.b_IsPending())
    return si_Fail("lookup");
  if (o_Hearer.an_Counts.size() != 4)
    return si_Fail("counting");
  std::printf("read %llu updated %llu added %llu invalid %llu findable %u/%u\n",
              static_cast<unsigned long long>(o_Hearer.an_Counts[0]),
              static_cast<unsigned long long>(o_Hearer.an_Counts[1]),
              static_cast<unsigned long long>(o_Hearer.an_Counts[2]),
              static_cast<unsigned long long>(o_Hearer.an_Counts[3]), n_Findable, n_Stored);
  po->vv_Close();
  return 0;
}
}  // namespace

int main(int argc, char** argv)
{
  if (tool_help::sb_PrintHelp(
        argc, argv,
        "usage: qlx-tmx-probe export-fixture OUT.tmx\n"
        "       qlx-tmx-probe import FILE [SOURCE TARGET [MODE [large]]]\n"
        "export-fixture writes a small TM as TMX; import reads a TMX file into a new TM (languages as\n"
        "codes, default en-US de-DE; MODE 0-4, default 2; \"large\" for a large import) and prints the\n"
        "counts and how many stored TUs the exact lookup finds.\n"
        "Exit status: 0 done; 1 failed; 2 a wrong command line.\n"))
    return 0;
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: qlx-tmx-probe export-fixture OUT.tmx\n"
                         "       qlx-tmx-probe import FILE [SOURCE TARGET [MODE [large]]]\n");
    return 2;
  }
  // mkdtemp overwrites the X characters in place, so the string must be writable, and it then
  // holds the real folder name.
  std::string o_Template = (std::filesystem::temp_directory_path() / "qlx-tmx-probe-XXXXXX").string();
  if (mkdtemp(o_Template.data()) == nullptr)
    return 1;
  const std::filesystem::path o_Folder(o_Template);
  // Stays 2, the status for a wrong command line, when argv[1] is neither command; the folder is
  // still removed.
  int i = 2;
  if (std::strcmp(argv[1], "export-fixture") == 0)
    i = si_ExportFixture(o_Folder, argv[2]);
  else if (std::strcmp(argv[1], "import") == 0)
    i = si_Import(o_Folder, argv[2], argc > 3 ? argv[3] : "en-US", argc > 4 ? argv[4] : "de-DE",
                  argc > 5 ? std::atoi(argv[5]) : 2, argc > 6 && std::strcmp(argv[6], "large") == 0);
  // Both commands have destroyed their TM by the time they return, so nothing of theirs is still
  // open in the folder.
  std::filesystem::remove_all(o_Folder);
  return i;
}
