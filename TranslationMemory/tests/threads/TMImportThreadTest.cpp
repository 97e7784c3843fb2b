// A large import on several threads (units read ahead with their keys
// built by a crew, the rebuild's records tokenized and keyed by a crew)
// gives the TM, the counts and the report one thread gives, by TSV and by
// TMX alike. Run under ThreadSanitizer by scripts/test.sh.
#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "TranslationMemory/tests/TMXTestSupport.h"

#include <fstream>
#include <sstream>

namespace
{
// What an import made: its counts and report, every TU (text, attributes,
// identity key, row), the fuzzy index's files and the word list's size.
struct st_Outcome
{
  std::vector<uint64_t> an_Counts;
  std::vector<std::string> ao_Report;
  std::vector<std::string> ao_TUs;
  std::string o_Matrix;
  unsigned n_Words = 0;
  bool operator==(const st_Outcome&) const = default;
};

class CT_Lines : public CT_ExchangeReport
{
public:
  void vv_Note(et_Note e_Note, unsigned n_Unit, unsigned n_Line, std::u16string_view o_Source,
               std::string_view o_Reason) override
  {
    ao.push_back(std::to_string(e_Note) + " " + std::to_string(n_Unit) + " " + std::to_string(n_Line) + " " +
                 so_Utf8(o_Source) + ": " + std::string(o_Reason));
  }
  std::vector<std::string> ao;
};

std::string so_FileBytes(const std::string& o_Path)
{
  std::ifstream o_In(o_Path, std::ios::binary);
  std::ostringstream o;
  o << o_In.rdbuf();
  return o.str();
}

// Pairs enough for several batches: sentences of a few patterns with
// numbers, repeats of a source (the same pair, another translation),
// lines without words and lines of the wrong shape.
std::vector<std::pair<std::string, std::string>> sao_Pairs()
{
  const char* const aqccz_Things[] = {"file",   "folder",  "printer",    "window",   "document",
                                      "server", "message", "connection", "password", "account"};
  const char* const aqccz_Dinge[] = {"Datei",  "Ordner",    "Drucker",    "Fenster",  "Dokument",
                                     "Server", "Nachricht", "Verbindung", "Passwort", "Konto"};
  const char* const aqccz_Doing[] = {"Cannot open the %s %u.", "The %s %u was saved on 12/24/2003.",
                                     "Deleting %s number %u failed: permission denied.",
                                     "Connecting to the %s took %u seconds, which is longer than usual."};
  const char* const aqccz_Tun[] = {"%s %u kann nicht ge\xC3\xB6"
                                   "ffnet werden.",
                                   "%s %u wurde am 24.12.2003 gespeichert.",
                                   "L\xC3\xB6schen von %s Nummer %u fehlgeschlagen: Zugriff verweigert.",
                                   "Die Verbindung zu %s dauerte %u Sekunden, l\xC3\xA4nger als \xC3\xBC"
                                   "blich."};
  std::vector<std::pair<std::string, std::string>> ao;
  char ac_Source[200], ac_Target[200];
  for (unsigned n = 0; n < 1200; ++n)
  {
    const unsigned n_Thing = n % 10, n_Doing = (n / 10) % 4, n_Number = n / 40;
    std::snprintf(ac_Source, sizeof ac_Source, aqccz_Doing[n_Doing], aqccz_Things[n_Thing], n_Number);
    std::snprintf(ac_Target, sizeof ac_Target, aqccz_Tun[n_Doing], aqccz_Dinge[n_Thing], n_Number);
    ao.emplace_back(ac_Source, ac_Target);
    if (n % 97 == 0)
      ao.emplace_back(ac_Source, ac_Target);  // the same pair again
    if (n % 131 == 0)
      ao.emplace_back(ac_Source, std::string(ac_Target) + " (neu)");  // another translation
    if (n % 211 == 0)
      ao.emplace_back("... --- ...", "Nichts.");  // no words
  }
  return ao;
}
}  // namespace

class TMImportThreads : public TMXFolder
{
protected:
  void TearDown() override
  {
    CT_MatrixDatabase::sv_SetBulkThreads(0);
    TMXFolder::TearDown();
  }

  st_Outcome so_Import(const std::string& o_Name, const std::string& o_File, int i_Format, unsigned n_Threads)
  {
    CT_MatrixDatabase::sv_SetBulkThreads(n_Threads);
    auto po = po_CreateTM(o_Name);
    po->v_LoadSourceTools();
    po->v_LoadTargetTools();
    st_Outcome so;
    CT_Lines o_Report;
    st_TMExchangeSettings o_Settings;
    o_Settings.i_Format = i_Format;
    o_Settings.i_ExistingTUMode = 1;
    o_Settings.i_LargeImport = 1;
    o_Settings.o_UserName = u"carl";
    o_Settings.o_File = CT_WinFile(o_Path(o_File).c_str());
    o_Settings.pco_Report = &o_Report;
    CT_ImportHearer o_Hearer;
    po->vv_AddListener(&o_Hearer);
    po->v_Import(&o_Settings);
    po->vv_RemoveListener(&o_Hearer);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const auto aan = o_Hearer.Numbers(CT_MatrixDatabase::sn_NotifyImportDone);
    so.an_Counts = aan.empty() ? std::vector<uint64_t>{} : aan.back();
    so.ao_Report = o_Report.ao;
    so.ao_TUs = sao_TUs(po.get());
    CT_Buffer o_Bytes;
    for (unsigned n_Id = 0, n = 0; (n_Id = po->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0)) != 0;)
    {
      if (o_Bytes.n_GetSize() == 0 || n >= so.ao_TUs.size())
        continue;
      CT_TURecord o(po.get());
      o.vv_SetRecord(&o_Bytes);
      so.ao_TUs[n++] += " | " + so_Utf8(CT_WinFile::so_GetText(*o.vpcco_GetIdentityKey())) + " | " +
                        std::to_string(o.vn_GetMatrixRow());
    }
    so.n_Words = static_cast<CT_SentenceMatrix*>(po->pcco_GetMatrix())->pco_GetEncoder()->vn_GetUsedFeatures();
    po->vv_Close();
    so.o_Matrix = so_FileBytes(o_Path(o_Name + ".mdf")) + so_FileBytes(o_Path(o_Name + ".mtf"));
    return so;
  }
};

TEST_F(TMImportThreads, SeveralThreadsImportWhatOneImports)
{
  const auto ao_Pairs = sao_Pairs();
  {
    std::ofstream o_TSV(o_Path("pairs.tsv"), std::ios::binary);
    for (const auto& o : ao_Pairs)
      o_TSV << o.first << '\t' << o.second << '\n';
    o_TSV << "a line of one column\n";
    std::ofstream o_TMX(o_Path("pairs.tmx"), std::ios::binary);
    o_TMX << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header creationtool=\"t\" "
             "creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"x\" adminlang=\"en-US\" srclang=\"en-US\" "
             "datatype=\"plaintext\"/>\n<body>\n";
    for (const auto& o : ao_Pairs)
      o_TMX << "<tu><tuv xml:lang=\"en-US\"><seg>" << o.first << "</seg></tuv><tuv xml:lang=\"de-DE\"><seg>" << o.second
            << "</seg></tuv></tu>\n";
    o_TMX << "</body>\n</tmx>\n";
  }
  const st_Outcome so_One = so_Import("one", "pairs.tsv", es_FormatTSV, 1);
  ASSERT_EQ(so_One.an_Counts.size(), 4u);
  EXPECT_EQ(so_One.an_Counts[0], ao_Pairs.size() + 1);  // every line read
  EXPECT_GT(so_One.an_Counts[1], 0u);                   // repeats merged
  EXPECT_GT(so_One.an_Counts[3], 0u);                   // lines without words and of one column
  EXPECT_GT(so_One.ao_TUs.size(), 1000u);
  for (const unsigned n_Threads : {2u, 5u})
  {
    SCOPED_TRACE(n_Threads);
    EXPECT_TRUE(so_Import("tsv" + std::to_string(n_Threads), "pairs.tsv", es_FormatTSV, n_Threads) == so_One);
  }
  // The same pairs by TMX: the same TM (the report differs by lines and by
  // what TMX cannot carry, the one-column line).
  const st_Outcome so_TMX1 = so_Import("tmx1", "pairs.tmx", es_FormatTMX, 1);
  const st_Outcome so_TMX4 = so_Import("tmx4", "pairs.tmx", es_FormatTMX, 4);
  EXPECT_TRUE(so_TMX4 == so_TMX1);
  EXPECT_EQ(so_TMX1.ao_TUs, so_One.ao_TUs);
  EXPECT_EQ(so_TMX1.o_Matrix, so_One.o_Matrix);
}
