// Helpers of the TMX and import tests: a TM on disk (English (US) ->
// German (Germany), Japanese, every system field kept) under UTC, units
// added to it, exports and imports with the notifications heard.
#pragma once

#include "TURecordTestSupport.h"

#include "Foundation/Database/Database/FlatDataFile.h"
#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/tests/FileTestFolder.h"
#include "Platform/Markup/tests/TMXTestDump.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Builds small translation memories on disk for tests and reads back what exports and imports did
// with them. po_Fixture creates the TM, adds the attributes and the text field, then the units;
// the order matters because units refer to attributes, values and fields by number. an_Import
// attaches a hearer for the length of one import and keeps what it heard in m_aan_Heard, while
// sao_TUs turns the stored records into lines of text to compare. Apart from the source, a null or
// 0 in a unit leaves that part of the record unset.
struct st_Unit
{
  const char* qccz_Source;
  const char* qccz_German;
  const char* qccz_Japanese;
  unsigned n_Domain;  // value of attribute 1, 0 none
  const char* qccz_Note;
};

// The numbers of the import notifications, one list per notification.
class CT_ImportHearer : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    std::vector<uint64_t> an;
    // Text arguments are dropped, so positions in the list count numbers only: the arguments
    // (text, 3, 5) become {3, 5}.
    for (const st_FormatArg& so_Arg : o_Args.ao_Get())
      if (so_Arg.eo_Kind != st_FormatArg::et_Text16)
        an.push_back(so_Arg.n_Unsigned);
    // Both ends of the range are included; a notification with a code outside it leaves no trace.
    if (n_Code >= CT_MatrixDatabase::sn_NotifyImportStart && n_Code <= CT_MatrixDatabase::sn_NotifyImportDone)
      m_aan_Heard.push_back({n_Code, an});
  }
  std::vector<std::vector<uint64_t>> Numbers(unsigned n_Code) const { return saan_Numbers(m_aan_Heard, n_Code); }
  // Static, so that it also works on the fixture's m_aan_Heard, which outlives the hearer of
  // an_Import. Lists come back in the order heard, and a code that never came gives an empty
  // result.
  static std::vector<std::vector<uint64_t>>
  saan_Numbers(const std::vector<std::pair<unsigned, std::vector<uint64_t>>>& aan_Heard, unsigned n_Code)
  {
    std::vector<std::vector<uint64_t>> a;
    for (const auto& o : aan_Heard)
      if (o.first == n_Code)
        a.push_back(o.second);
    return a;
  }
  std::vector<std::pair<unsigned, std::vector<uint64_t>>> m_aan_Heard;
};

class TMXFolder : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_o_TZ = getenv("TZ") ? getenv("TZ") : "";
    setenv("TZ", "UTC0", 1);
    // The C library may go on using the old zone until tzset rereads TZ; localtime_r, for one,
    // need not do so itself.
    tzset();
  }
  void TearDown() override
  {
    setenv("TZ", m_o_TZ.c_str(), 1);
    tzset();
    FileTestFolder::TearDown();
  }

  // English (US) -> German (Germany), Japanese, every system field kept,
  // attributes Domain (Law, Tax) and Client (Acme), the field Note.
  std::unique_ptr<CT_TranslationMemory> po_CreateTM(const std::string& o_Name)
  {
    const CT_WinFile o_File(o_Path(o_Name).c_str());
    const CT_UString o_User(u"anna");
    auto po = std::make_unique<CT_TranslationMemory>(&o_File, &o_User);
    st_TMSetup* pso = po->pso_GetSetup();
    *pso = *spo_MakeTM()->pso_GetSetup();
    // Set after the copy above, which would overwrite it. 63 is 0x3F, the six lowest bits.
    pso->n_SystemFields = 63;
    // Target 0 stays as copied; only target 1 is filled in here.
    pso->n_Targets = 2;
    pso->aso_Targets[1].n_Primary = CT_Language::eo_Japanese;
    pso->aso_Targets[1].n_Sub = 1;
    std::strcpy(pso->ac_Name, "Fixture");
    po->vv_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS, CT_Matrix::et_SourceFile, 0, 56, 64, 512);
    // A fixed time keeps the setup independent of the clock. It is set after vv_Create, so a time
    // stored by that call cannot replace it.
    pso->n_CreationTime = 1700000000;
    return po;
  }

  static void sv_AddNames(CT_TranslationMemory* pco_TM)
  {
    const CT_UString o_Domain(u"Domain"), o_Client(u"Client"), o_Law(u"Law"), o_Tax(u"Tax"), o_Acme(u"Acme"),
      o_Note(u"Note");
    // The order gives the numbers used below and in sv_AddUnits: Domain is 1 and Client 2, and
    // within Domain Law is 1 and Tax 2. Call this once, on a TM without attributes.
    pco_TM->n_AddAttribute(&o_Domain);
    pco_TM->n_AddAttribute(&o_Client);
    pco_TM->n_AddAttributeValue(1, &o_Law);
    pco_TM->n_AddAttributeValue(1, &o_Tax);
    pco_TM->n_AddAttributeValue(2, &o_Acme);
    pco_TM->n_AddTextField(&o_Note);
    pco_TM->v_WriteSetup(0);
  }

  static void sv_AddUnits(CT_TranslationMemory* pco_TM, const std::vector<st_Unit>& ao_Units)
  {
    // Spaces the creation dates one second apart: the third unit gets 1700000002. It restarts with
    // each call, so a second call repeats the dates.
    unsigned n_Row = 0;
    for (const st_Unit& o : ao_Units)
    {
      // A new record for each unit, so a German text or note left out here cannot linger from the
      // unit before.
      CT_TURecord o_Record(pco_TM);
      o_Record.n_SetSystemField(CT_TURecord::es_CreationDate, 1700000000 + n_Row);
      const CT_UString o_Bob(u"bob");
      o_Record.n_SetSystemField(CT_TURecord::es_CreationUser, &o_Bob);
      o_Record.v_SetSegment(o.qccz_Source, CT_Language::eo_English, CT_Language::eo_EnglishUS, true);
      if (o.qccz_German)
        o_Record.v_SetSegment(o.qccz_German, CT_Language::eo_German, CT_Language::eo_GermanGermany, true);
      // The sub-language 1 has to agree with the one po_CreateTM gives target 1.
      if (o.qccz_Japanese)
        o_Record.v_SetSegment(o.qccz_Japanese, CT_Language::eo_Japanese, 1, true);
      if (o.n_Domain != 0)
        o_Record.v_SetAttributeValue(1, o.n_Domain, true);
      if (o.qccz_Note)
      {
        const CT_UString o_Text(o.qccz_Note);
        o_Record.b_SetTextField(&o_Text, 1);
      }
      pco_TM->vv_AddRecord(&o_Record);
      ++n_Row;
    }
  }

  // The fixture TM with three units.
  std::unique_ptr<CT_TranslationMemory> po_Fixture()
  {
    auto po = po_CreateTM("tm");
    sv_AddNames(po.get());
    // The first unit fills every part and has &, < and >, which XML must escape in text or may;
    // the second has a source only. In the third, the literal is split after \xd6 because the f
    // that follows is a hex digit and would be read as part of the escape.
    sv_AddUnits(po.get(), {{"Tom & Jerry < Spike > Tyke \\u8594?", "Tom & Jerry", "\x93\xfa\\'96\\'7b", 2, "checked"},
                           {"Only the source", nullptr, nullptr, 0, nullptr},
                           {"Open the file.",
                            "\xd6"
                            "ffnen Sie die Datei.",
                            nullptr, 1, nullptr}});
    return po;
  }

  void v_Export(CT_TranslationMemory* pco_TM, const std::string& o_File, int i_Format = es_FormatTMX)
  {
    st_TMExchangeSettings o_Settings;
    o_Settings.i_Format = i_Format;
    o_Settings.o_File = CT_WinFile(o_Path(o_File).c_str());
    pco_TM->v_ExportFile(&o_Settings);
  }

  // Imports the file into the TM with the settings' mode and size; the
  // counts of 5007 (read, updated, added, invalid), empty when none came.
  std::vector<uint64_t> an_Import(CT_TranslationMemory* pco_TM, const std::string& o_File, int i_Mode, int i_Large = 0,
                                  int i_Format = es_FormatTMX)
  {
    st_TMExchangeSettings o_Settings;
    o_Settings.i_Format = i_Format;
    o_Settings.i_ExistingTUMode = i_Mode;
    o_Settings.i_LargeImport = i_Large;
    o_Settings.o_UserName = u"carl";
    o_Settings.o_File = CT_WinFile(o_Path(o_File).c_str());
    CT_ImportHearer o_Hearer;
    pco_TM->vv_AddListener(&o_Hearer);
    pco_TM->v_Import(&o_Settings);
    // The hearer lives on this stack frame, so it must be detached before the method returns.
    pco_TM->vv_RemoveListener(&o_Hearer);
    // Replaces the lists of the previous import, so that a test can look at the start and progress
    // codes too.
    m_aan_Heard = o_Hearer.m_aan_Heard;
    const auto aan = o_Hearer.Numbers(CT_MatrixDatabase::sn_NotifyImportDone);
    // If the closing notification came more than once, the last one counts.
    return aan.empty() ? std::vector<uint64_t>{} : aan.back();
  }

  // Every TU of the TM in file order: "source | German | attributes | note".
  static std::vector<std::string> sao_TUs(CT_TranslationMemory* pco_TM)
  {
    std::vector<std::string> ao;
    CT_Buffer o_Bytes;
    for (unsigned n_Id = 0;;)
    {
      // Each call continues from the number returned before; 0 starts the walk and, as a result,
      // ends it.
      n_Id = pco_TM->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0);
      // A pending error also ends the walk and leaves a shortened list, so callers should check
      // for errors as well as compare lines.
      if (n_Id == 0 || CT_ErrorManager::spco_ErrorManager->b_IsPending())
        break;
      // Skipping is free of endless loops because n_Id has already moved on.
      if (o_Bytes.n_GetSize() == 0)
        continue;
      CT_TURecord o(pco_TM);
      o.vv_SetRecord(&o_Bytes);
      CT_UString o_Note, o_Attributes;
      o.b_GetTextField(&o_Note, 1);
      o.v_ReadAttributes();
      pco_TM->v_AppendAttributes(&o_Attributes, o.pcco_GetAttributes(), -1, 1);
      const char* pcc_German = o.pc_GetSegment(CT_Language::eo_German, CT_Language::eo_GermanGermany);
      // A missing source or German text shows as "-": the fixture's second unit begins "Only the
      // source | - | ".
      ao.push_back(std::string(o.pc_GetSourceSegment() ? o.pc_GetSourceSegment() : "-") + " | " +
                   (pcc_German ? pcc_German : "-") + " | " + so_Utf8(o_Attributes.o_GetText()) + " | " +
                   so_Utf8(o_Note.o_GetText()));
    }
    return ao;
  }

  std::string m_o_TZ;
  std::vector<std::pair<unsigned, std::vector<uint64_t>>> m_aan_Heard;  // of the last import
};
