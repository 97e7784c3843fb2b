// The commands of a TM process of the tests (TMCommands.h).
#include "TMCommands.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace tm_commands
{
namespace
{
// The calls on the TM here are not asked for a result of their own: a step that failed shows only
// as an error pending in this manager, so the commands ask it between steps.
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The code is read before the clearing. An error left pending would stop the next command's steps
// and be given as its answer.
std::string so_TakeError()
{
  const std::string o = "error " + std::to_string(so_Errors.n_GetErrorCode());
  so_Errors.v_ClearError();
  return o;
}

std::string so_Lookup(CT_TranslationMemory* pco_TM, bool b_Exact, const std::string& o_Query)
{
  auto* pco_Document = new CT_TURecord(pco_TM);
  sv_SetPlain(pco_Document, o_Query, pco_TM->pcso_GetSetup()->so_Source);
  CT_TUMatch o_Match(pco_Document, new CT_TURecord(pco_TM));
  CT_MatrixHits o_Hits(30);
  const unsigned n =
    b_Exact ? pco_TM->n_FindExact(&o_Match, &o_Hits, 70, 5) : pco_TM->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
  if (so_Errors.b_IsPending())
    return so_TakeError();
  std::vector<std::string> ao;
  for (unsigned i = 1; i <= n; ++i)
  {
    // Hits count from 1. Each turn reads its hit into the same found record, so the target is
    // copied into a string before the next turn.
    pco_TM->vv_GetRecordAt(o_Match.pco_GetFound(), &o_Hits, i);
    if (so_Errors.b_IsPending())
      return so_TakeError();
    ao.push_back(std::to_string(o_Hits.n_GetScoreAt(i)) + ":" + o_Match.pco_GetFound()->pc_GetTargetSegment());
  }
  // Sorted as text, not by score, so the answer does not depend on the order of the hits: 85:B and
  // 100:A give "2 100:A 85:B". No hits give "0".
  std::sort(ao.begin(), ao.end());
  std::string o = std::to_string(n);
  for (const std::string& o_Hit : ao)
    o += " " + o_Hit;
  return o;
}

// f(record, n) for each unit of a sentence numbered n (its source ends
// " itemN."), n from n_From to n_To, read as it stands, in the order of
// the data file.
template <class F>
void v_ForUnits(CT_TranslationMemory* pco_TM, unsigned n_From, unsigned n_To, F&& f)
{
  CT_DatabaseDataFile* pco_Data = pco_TM->pcco_GetDataFile();
  CT_Buffer o_Bytes;
  // The next record is asked for by the number of the last one, after f has run, so f may have
  // deleted that record by then. The first error ends the walk; units changed before it stay
  // changed.
  for (unsigned n_Id = pco_Data->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0 && !so_Errors.b_IsPending();
       n_Id = pco_Data->vn_GetNextRecord(n_Id, &o_Bytes, 0))
  {
    CT_TURecord o(pco_TM);
    o.vv_Get(n_Id);
    const std::string o_Source = o.pc_GetSourceSegment();
    // The last " item" counts, and atoi stops at the full stop: "Open item12." gives 12. A source
    // without it gives 0, which a range from 1 leaves out.
    const size_t n_Item = o_Source.rfind(" item");
    const unsigned n = n_Item == std::string::npos ? 0 : std::atoi(o_Source.c_str() + n_Item + 5);
    // The error is asked again here so that f gets no record whose reading failed.
    if (!so_Errors.b_IsPending() && n >= n_From && n <= n_To)
      f(&o, n);
  }
}

void sv_Exchange(CT_TranslationMemory* pco_TM, const std::string& o_File, bool b_Import, bool b_Salvage)
{
  st_TMExchangeSettings so;
  // The ending is compared with its case, and any other name means TMX. b_Salvage matters only for
  // an export.
  so.i_Format = o_File.ends_with(".tsv") ? es_FormatTSV : es_FormatTMX;
  so.o_File = CT_WinFile(o_File.c_str());
  so.i_LargeImport = 1;
  if (b_Import)
    pco_TM->v_Import(&so);
  else
    pco_TM->v_ExportFile(&so, b_Salvage);
}
}  // namespace

std::string so_Target(unsigned n, unsigned n_Version)
{
  return "Bitte Eintrag " + std::to_string(n) + " Fassung " + std::to_string(n_Version) + ".";
}

void sv_SetPlain(CT_TURecord* pco, const std::string& o, const st_TMLanguage& rso)
{
  // The conversion escapes backslashes and braces, which v_SetSegment would otherwise get as
  // syntax: {x} is stored as \{x\}.
  CT_CString o_Stored;
  CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o),
                                         CT_Language::sn_MakeLanguageID(rso.n_Primary, rso.n_Sub), &o_Stored);
  pco->v_SetSegment(o_Stored.qccz_GetString(), rso.n_Primary, rso.n_Sub, true);
}

std::string so_Run(CT_TranslationMemory* pco_TM, const std::string& o_Line)
{
  // Only the first blank splits, so sentences and file names keep theirs. A line without a blank
  // is all verb; it needs its own case below, as npos + 1 is 0 and would give the whole line as
  // the rest.
  const size_t n_Blank = o_Line.find(' ');
  const std::string o_Verb = o_Line.substr(0, n_Blank);
  const std::string o_Rest = n_Blank == std::string::npos ? std::string() : o_Line.substr(n_Blank + 1);
  if (o_Verb == "open")
  {
    const CT_CString o_Password;
    pco_TM->v_Open(std::atoi(o_Rest.c_str()), &o_Password);
  }
  else if (o_Verb == "close")
    pco_TM->vv_Close();
  else if (o_Verb == "exact" || o_Verb == "fuzzy")
    return so_Lookup(pco_TM, o_Verb == "exact", o_Rest);
  else if (o_Verb == "store")
  {
    // The first bar splits: a target may hold further bars, a source none.
    const size_t n_Bar = o_Rest.find('|');
    CT_TURecord o(pco_TM);
    sv_SetPlain(&o, o_Rest.substr(0, n_Bar), pco_TM->pcso_GetSetup()->so_Source);
    sv_SetPlain(&o, o_Rest.substr(n_Bar + 1), *pco_TM->pcso_GetCurrentTarget());
    pco_TM->vv_AddRecord(&o);
  }
  else if (o_Verb == "delete" || o_Verb == "update")
  {
    unsigned n_From = 0, n_To = 0, n_Version = 0;
    // A delete names no version; n_Version is then 0 and not used.
    std::istringstream(o_Rest) >> n_From >> n_To >> n_Version;
    v_ForUnits(pco_TM, n_From, n_To, [&](CT_TURecord* pco, unsigned n) {
      if (o_Verb == "delete")
        return pco_TM->vv_DeleteRecord(pco);
      // The record comes filled from v_ForUnits, and only its target segment is set anew before it
      // is written back.
      sv_SetPlain(pco, so_Target(n, n_Version), *pco_TM->pcso_GetCurrentTarget());
      pco_TM->vv_UpdateRecord(pco);
    });
  }
  else if (o_Verb == "reorganise")
    pco_TM->v_FinishPartialAdds();
  else if (o_Verb == "salvage")
  {
    // The TM object is closed first because it is opened again for repair, at superuser level
    // whatever level it had. It stays open that way after the export.
    pco_TM->vv_Close();
    const CT_CString o_Password;
    pco_TM->v_OpenForRepair(CT_TranslationMemory::si_LevelSuperuser, &o_Password);
    if (!so_Errors.b_IsPending())
      sv_Exchange(pco_TM, o_Rest, false, true);
  }
  else if (o_Verb == "recreate")
  {
    pco_TM->vv_Close();
    // The setup is read before v_Create makes the TM anew. Each step runs only if the one before
    // left no error, so a setup that fails to read stops the command before anything is created.
    pco_TM->v_ReadSetupRecord();
    if (!so_Errors.b_IsPending())
      pco_TM->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    if (!so_Errors.b_IsPending())
      sv_Exchange(pco_TM, o_Rest, true, false);
  }
  else if (o_Verb == "import" || o_Verb == "export")
    sv_Exchange(pco_TM, o_Rest, o_Verb == "import", false);
  return so_Errors.b_IsPending() ? so_TakeError() : "ok";
}
}  // namespace tm_commands
