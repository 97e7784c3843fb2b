// The import loop: what each mode does with a unit that meets an existing
// TU, the counts and notifications, the end of the file, large imports.
#include "TMXTestSupport.h"

#include "Platform/Basis/Time/Clock.h"
#include "Platform/Markup/TMXParser.h"

#include <algorithm>
#include <iterator>

namespace
{
// A TMX document around the units.
std::string so_TMX(const std::string& o_Units)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header creationtool=\"t\" "
         "creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"x\" adminlang=\"en-US\" srclang=\"en-US\" "
         "datatype=\"plaintext\"/>\n<body>\n" +
         o_Units + "</body>\n</tmx>\n";
}

// One unit: its attributes (before the variants), the source and the German text.
std::string so_TU(const std::string& o_Attributes, const std::string& o_Source, const std::string& o_German,
                  const std::string& o_Props = "")
{
  return "<tu" + o_Attributes + ">" + o_Props + "<tuv xml:lang=\"en-US\"><seg>" + o_Source +
         "</seg></tuv><tuv xml:lang=\"de-DE\"><seg>" + o_German + "</seg></tuv></tu>\n";
}
}  // namespace

using TMImport = TMXFolder;

// Modes 0-4 against an existing TU ("Open the file." created 2023-11-14
// 22:13:20 by bob, Domain: Law) for units: the same bytes, a newer, an
// older and an equally dated one with another target, and a newer one
// carrying a value the TU lacks.
TEST_F(TMImport, ModesDecideWhatAnExistingTUBecomes)
{
  const std::string o_Law = "<prop type=\"Att::Domain\">Law</prop>";
  const std::string o_Tax = "<prop type=\"Att::Domain\">Tax</prop>";
  const std::string o_Created = " creationdate=\"20231114T221320Z\" creationid=\"bob\"";
  struct st_File
  {
    const char* qccz_Name;
    std::string o_TU;
  } ao_Units[] = {
    {"same", so_TU(o_Created, "Open the file.",
                   "Datei \xC3\xB6"
                   "ffnen.",
                   o_Law)},
    {"newer", so_TU(o_Created + " changedate=\"20231114T221500Z\"", "Open the file.", "Neu.", o_Law)},
    {"older", so_TU(" creationdate=\"20231114T220000Z\" creationid=\"bob\"", "Open the file.", "Alt.", o_Law)},
    {"equal", so_TU(o_Created, "Open the file.", "Gleich.", o_Law)},
    {"value", so_TU(o_Created + " changedate=\"20231114T221500Z\"", "Open the file.", "Steuer.", o_Tax)},
  };
  const std::string o_Kept = "Open the file. | Datei \xF6"
                             "ffnen. | Domain: Law | ";
  struct st_Case
  {
    int i_Mode;
    const char* qccz_Unit;
    std::vector<uint64_t> an_Counts;  // read, updated, added, invalid
    std::vector<std::string> ao_TUs;
  } ao_Cases[] = {
    {0, "same", {1, 0, 0, 0}, {o_Kept}},
    {0, "newer", {1, 0, 0, 0}, {o_Kept}},
    {0, "value", {1, 0, 0, 0}, {o_Kept}},
    {1, "same", {1, 0, 0, 0}, {o_Kept}},
    {1, "newer", {1, 1, 0, 0}, {"Open the file. | Neu. | Domain: Law | "}},
    {1, "older", {1, 1, 0, 0}, {"Open the file. | Alt. | Domain: Law | "}},
    {1, "equal", {1, 1, 0, 0}, {"Open the file. | Gleich. | Domain: Law | "}},
    {1, "value", {1, 0, 1, 0}, {o_Kept, "Open the file. | Steuer. | Domain: Tax | "}},
    {2, "same", {1, 0, 0, 0}, {o_Kept}},
    {2, "newer", {1, 1, 0, 0}, {"Open the file. | Neu. | Domain: Law | "}},
    {2, "older", {1, 1, 0, 0}, {"Open the file. | Alt. | Domain: Law | "}},
    {2, "equal", {1, 1, 0, 0}, {"Open the file. | Gleich. | Domain: Law | "}},
    {2, "value", {1, 1, 0, 0}, {"Open the file. | Steuer. | Domain: Tax | "}},
    {3, "same", {1, 0, 0, 0}, {o_Kept}},
    {3, "newer", {1, 1, 0, 0}, {"Open the file. | Neu. | Domain: Law | "}},
    {3, "older", {1, 0, 0, 0}, {o_Kept}},
    {3, "equal", {1, 0, 0, 0}, {o_Kept}},
    {3, "value", {1, 1, 0, 0}, {"Open the file. | Steuer. | Domain: Tax | "}},
    {4, "same", {1, 0, 0, 0}, {o_Kept}},
    {4, "newer", {1, 0, 0, 0}, {o_Kept}},
    {4, "older", {1, 1, 0, 0}, {"Open the file. | Alt. | Domain: Law | "}},
    {4, "equal", {1, 0, 0, 0}, {o_Kept}},
    {4, "value", {1, 0, 0, 0}, {o_Kept}},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(std::to_string(o.i_Mode) + " " + o.qccz_Unit);
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    auto po_TM = po_CreateTM("tm");
    sv_AddNames(po_TM.get());
    sv_AddUnits(po_TM.get(), {{"Open the file.",
                               "Datei \xF6"
                               "ffnen.",
                               nullptr, 1, nullptr}});
    ASSERT_FALSE(sb_Pending());
    for (const st_File& o_Unit : ao_Units)
      if (std::string(o_Unit.qccz_Name) == o.qccz_Unit)
        sv_WriteFile(o_Path("in.tmx"), so_TMX(o_Unit.o_TU));
    EXPECT_EQ(an_Import(po_TM.get(), "in.tmx", o.i_Mode), o.an_Counts);
    EXPECT_FALSE(sb_Pending());
    sv_Clear();
    EXPECT_EQ(sao_TUs(po_TM.get()), o.ao_TUs);
  }
}

// A TM's own export comes back in mode 0 as read and nothing else (the TU
// without a target is no usable unit); into a new TM, every usable unit is
// added with its names and its export is the same.
TEST_F(TMImport, OwnExportComesBackUnchanged)
{
  auto po_TM = po_Fixture();
  v_Export(po_TM.get(), "out.tmx");
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(an_Import(po_TM.get(), "out.tmx", 0), (std::vector<uint64_t>{3, 0, 0, 1}));

  for (int i_Large : {0, 1})
  {
    SCOPED_TRACE(i_Large);
    auto po_Into = po_CreateTM(i_Large ? "large" : "small");
    ASSERT_FALSE(sb_Pending());
    // "Only the source" has no target: invalid.
    EXPECT_EQ(an_Import(po_Into.get(), "out.tmx", 2, i_Large), (std::vector<uint64_t>{3, 0, 2, 1}));
    ASSERT_FALSE(sb_Pending());
    EXPECT_EQ(sao_TUs(po_Into.get()),
              (std::vector<std::string>{"Tom & Jerry < Spike > Tyke \\u8594? | Tom & Jerry | Domain: Tax | checked",
                                        "Open the file. | \xd6"
                                        "ffnen Sie die Datei. | Domain: Law | "}));
    po_Into->pso_GetSetup()->n_CreationTime = 1700000000;
    std::strcpy(po_Into->pso_GetSetup()->ac_Name, "Fixture");
    v_Export(po_Into.get(), "again.tmx");
    std::string o_First = so_ReadFile(o_Path("out.tmx")), o_Again = so_ReadFile(o_Path("again.tmx"));
    // The same body: "Only the source" was not imported.
    const size_t n_Only = o_First.find("    <tu creationdate=\"20231114T221321Z\"");
    const std::string o_End = "    </tu>\n";
    o_First.erase(n_Only, o_First.find(o_End, n_Only) + o_End.size() - n_Only);
    EXPECT_EQ(o_Again.substr(o_Again.find("<body>")), o_First.substr(o_First.find("<body>")));
  }
}

// 5005 with the name, 5006 before units 1, 51, 101 with (updated + added,
// read), 5007 with the counts; blank text after the last unit is no unit.
TEST_F(TMImport, SpeaksProgressAndCounts)
{
  auto po_TM = po_CreateTM("tm");
  std::string o_Units;
  for (int n = 0; n < 120; ++n)
  {
    // Words, not numbers: numbers would give every unit one identity key.
    const std::string o_Word = std::string(1, static_cast<char>('a' + n / 26)) + static_cast<char>('a' + n % 26);
    o_Units += so_TU("", "Unit " + o_Word + " of many.", n % 40 == 39 ? "" : "Einheit " + o_Word);
  }
  sv_WriteFile(o_Path("in.tmx"), so_TMX(o_Units) + "\n\n   \n");
  EXPECT_EQ(an_Import(po_TM.get(), "in.tmx", 1), (std::vector<uint64_t>{120, 0, 117, 3}));
  EXPECT_EQ(CT_ImportHearer::saan_Numbers(m_aan_Heard, CT_MatrixDatabase::sn_NotifyImportProgress),
            (std::vector<std::vector<uint64_t>>{{0, 0}, {49, 50}, {98, 100}}));
  ASSERT_FALSE(m_aan_Heard.empty());
  EXPECT_EQ(m_aan_Heard.front().first, CT_MatrixDatabase::sn_NotifyImportStart);
}

// Malformed TMX stops the import with 50400 "Error in TMX input" and the
// parser's reason; what was stored before stays and no 5007 comes.
TEST_F(TMImport, MalformedInputStopsTheImport)
{
  auto po_TM = po_CreateTM("tm");
  sv_WriteFile(o_Path("in.tmx"),
               so_TMX(so_TU("", "First one.", "Erste.") + "<tu><tuv xml:lang=\"en\"><seg>x</tuv></tu>"));
  EXPECT_EQ(an_Import(po_TM.get(), "in.tmx", 1), std::vector<uint64_t>{});
  EXPECT_EQ(sn_Code(), 50400u);
  // The parser's reason and line follow the fixed text.
  const std::u16string o_Text(CT_ErrorManager::spco_ErrorManager->pso_GetError()->o_Text);
  EXPECT_TRUE(o_Text.starts_with(u"Error in TMX input: TMX input error in line 5: mismatched tag"))
    << CT_WinFile::so_ToUtf8(o_Text);
  sv_Clear();
  EXPECT_EQ(sao_TUs(po_TM.get()), std::vector<std::string>{"First one. | Erste. |  | "});
}

// A unit without features is invalid in a small import (the index refuses
// it) and in a large one (the rebuild drops it).
TEST_F(TMImport, UnitWithoutFeaturesIsInvalid)
{
  sv_WriteFile(o_Path("in.tmx"), so_TMX(so_TU("", "Words here.", "W\xC3\xB6rter.") + so_TU("", " ; ", " ; ")));
  for (int i_Large : {0, 1})
  {
    SCOPED_TRACE(i_Large);
    auto po_TM = po_CreateTM(i_Large ? "large" : "small");
    EXPECT_EQ(an_Import(po_TM.get(), "in.tmx", 1, i_Large), (std::vector<uint64_t>{2, 0, 1, 1}));
    EXPECT_FALSE(sb_Pending());
    sv_Clear();
    EXPECT_EQ(po_TM->n_GetTUCount(), 1u);
  }
}

// A TM-WIN unit without a Seg tag is one invalid unit; the units after it
// still come in.
TEST_F(TMImport, TMWINUnitWithoutSegmentIsInvalid)
{
  auto po_TM = po_CreateTM("tm");
  sv_WriteFile(o_Path("in.txt"),
               "<TrU>\r\n<Seg L=en-US>The first sentence.\r\n<Seg L=de-DE>Der erste Satz.\r\n</TrU>\r\n"
               "<TrU>\r\n<CrU>anna\r\n</TrU>\r\n"
               "<TrU>\r\n<Seg L=en-US>The third sentence.\r\n<Seg L=de-DE>Der dritte Satz.\r\n</TrU>\r\n");
  EXPECT_EQ(an_Import(po_TM.get(), "in.txt", 1, 0, es_FormatTMWIN), (std::vector<uint64_t>{3, 0, 2, 1}));
  EXPECT_FALSE(sb_Pending());
}

// A unit beyond the size limits (a TMX segment over 1 MiB of text, a stored
// segment over 4 MiB from any format, a line or a text joined from lines
// past the line-based readers' bound) is one invalid unit, read over to its
// end, and 5011 names it and says why; the units after it still come in.
TEST_F(TMImport, UnitBeyondTheLimitsIsInvalidAndSaidWhy)
{
  struct CT_RefusalHearer : CT_Forum
  {
    void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
    {
      if (n_Code == CT_MatrixDatabase::sn_NotifyImportRefused && o_Args.n_GetCount() == 3)
        ao.push_back(std::to_string(o_Args.n_GetUnsigned(0)) + " " + std::to_string(o_Args.n_GetUnsigned(1)) + " " +
                     so_Utf8(o_Args.qcuz_GetText16(2)));
    }
    std::vector<std::string> ao;
  };
  const std::string o_Long(CT_TMXParser::sn_MaxSegmentBytes + 1, 'x');
  const std::string o_Stored(CT_TURecord::sn_MaxSegmentBytes + 1, 'y');
  const std::string o_Line(CT_TMFile::sn_MaxLineBytes + 1, 'z');
  // Lines of 1 MiB, together past the bound.
  std::string o_Lines;
  while (o_Lines.size() <= CT_TMFile::sn_MaxLineBytes)
    o_Lines += std::string(size_t{1} << 20, 'w') + "\r\n";
  const auto so_DOS = [](const std::string& o_Source) {
    return "First one.\r\n\r\nErste.\r\n**\r\n" + o_Source +
           "\r\n\r\nLang.\r\n**\r\nThird one.\r\n\r\nDritte.\r\n**\r\n";
  };
  const auto so_TM2 = [](const std::string& o_Source) {
    return "<Source>First one.</Source>\r\n<Target>Erste.</Target>\r\n</Segment>\r\n<Source>" + o_Source +
           "</Source>\r\n<Target>Lang.</Target>\r\n</Segment>\r\n"
           "<Source>Third one.</Source>\r\n<Target>Dritte.</Target>\r\n</Segment>\r\n";
  };
  const char* qccz_TooLong = "2 50053 Segment longer than 4194304 bytes";
  const struct
  {
    const char* qccz_File;
    int i_Format;
    std::string o_Bytes;
    const char* qccz_Heard;
  } aso_Cases[] = {
    {"in.tmx", es_FormatTMX,
     so_TMX(so_TU("", "First one.", "Erste.") + so_TU("", o_Long, "Lang.") + so_TU("", "Third one.", "Dritte.")),
     "2 50401 Error in TMX Translation Unit in line 5: a segment holds more than 1 MiB of text"},
    {"in.txt", es_FormatTMWIN,
     "<TrU>\r\n<Seg L=en-US>First one.\r\n<Seg L=de-DE>Erste.\r\n</TrU>\r\n<TrU>\r\n<Seg L=en-US>" + o_Stored +
       "\r\n<Seg L=de-DE>Lang.\r\n</TrU>\r\n<TrU>\r\n<Seg L=en-US>Third one.\r\n<Seg L=de-DE>Dritte.\r\n</TrU>\r\n",
     qccz_TooLong},
    {"stored.dos", es_FormatTMDOS, so_DOS(o_Stored), qccz_TooLong},
    {"line.dos", es_FormatTMDOS, so_DOS(o_Line), qccz_TooLong},
    {"lines.dos", es_FormatTMDOS, so_DOS(o_Lines), qccz_TooLong},
    {"stored.tm2", es_FormatTM2, so_TM2(o_Stored), qccz_TooLong},
    {"line.tm2", es_FormatTM2, so_TM2(o_Line), qccz_TooLong},
    {"lines.tm2", es_FormatTM2, so_TM2(o_Lines), qccz_TooLong},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_File);
    auto po_TM = po_CreateTM(std::string("tm-") + so.qccz_File);
    sv_WriteFile(o_Path(so.qccz_File), so.o_Bytes);
    CT_RefusalHearer o_Hearer;
    po_TM->vv_AddListener(&o_Hearer);
    EXPECT_EQ(an_Import(po_TM.get(), so.qccz_File, 1, 0, so.i_Format), (std::vector<uint64_t>{3, 0, 2, 1}));
    po_TM->vv_RemoveListener(&o_Hearer);
    EXPECT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_EQ(o_Hearer.ao, std::vector<std::string>{so.qccz_Heard});
    EXPECT_EQ(sao_TUs(po_TM.get()),
              (std::vector<std::string>{"First one. | Erste. |  | ", "Third one. | Dritte. |  | "}));
  }
}

// A TM exported as TMX or as TM-WIN 2.x, imported into a new TM of the same
// setup (mode 2, small and large) and exported again, gives the same file
// (for TMX the same body), attributes and fields included, and the same
// stored segments. The Japanese texts hold trail bytes that are RTF syntax
// (stored escaped, written raw to TM-WIN), a half-width katakana, and
// characters outside the Japanese code page (stored as \uN); the German
// one a character outside the Western page.
TEST_F(TMImport, RoundTripsGiveTheSameFile)
{
  const std::vector<st_Unit> ao_Units = {
    {"Tom & Jerry < Spike > Tyke \\u8594?", "Tom & Jerry", "\x93\xfa\\'96\\'7b", 2, "checked"},
    {"Only the source", nullptr, nullptr, 0, nullptr},
    {"Open the file.",
     "\xd6"
     "ffnen Sie die Datei \\u322?.",
     "\\'95\\'5c\xb1 \\u233? \\{x\\} \\\\'41 \\u8364?", 1, nullptr},
  };
  // Every stored segment of every TU: "source | German | Japanese".
  const auto sao_Segments = [](CT_TranslationMemory* pco_TM) {
    std::vector<std::string> ao;
    CT_Buffer o_Bytes;
    for (unsigned n_Id = 0; (n_Id = pco_TM->pcco_GetDataFile()->vn_GetNextRecord(n_Id, &o_Bytes, 0)) != 0;)
    {
      CT_TURecord o(pco_TM);
      o.vv_SetRecord(&o_Bytes);
      const char* pcc_German = o.pc_GetSegment(CT_Language::eo_German, CT_Language::eo_GermanGermany);
      const char* pcc_Japanese = o.pc_GetSegment(CT_Language::eo_Japanese, 1);
      ao.push_back(std::string(o.pc_GetSourceSegment()) + " | " + (pcc_German ? pcc_German : "-") + " | " +
                   (pcc_Japanese ? pcc_Japanese : "-"));
    }
    return ao;
  };
  struct st_Case
  {
    int i_Format;
    const char* qccz_File;
    const char* qccz_Only;  // where the unit without a target starts and ends
    const char* qccz_OnlyEnd;
    const char* qccz_Body;  // where the compared part begins
  } ao_Cases[] = {
    {es_FormatTMX, "out.tmx", "    <tu creationdate=\"20231114T221321Z\"", "    </tu>\n", "<body>"},
    {es_FormatTMWIN, "out.txt", "<TrU>\r\n<CrD>14112023, 22:13:21", "</TrU>\r\n", ""},
  };
  for (const st_Case& o : ao_Cases)
    for (int i_Large : {0, 1})
    {
      SCOPED_TRACE(std::string(o.qccz_File) + (i_Large ? " large" : " small"));
      std::filesystem::remove_all(m_o_Folder);
      std::filesystem::create_directory(m_o_Folder);
      auto po_TM = po_CreateTM("tm");
      sv_AddNames(po_TM.get());
      sv_AddUnits(po_TM.get(), ao_Units);
      v_Export(po_TM.get(), o.qccz_File, o.i_Format);
      ASSERT_FALSE(sb_Pending());
      auto po_Into = po_CreateTM("into");
      // The unit without a target is read and is no usable unit.
      EXPECT_EQ(an_Import(po_Into.get(), o.qccz_File, 2, i_Large, o.i_Format), (std::vector<uint64_t>{3, 0, 2, 1}));
      ASSERT_FALSE(sb_Pending());
      std::vector<std::string> ao_Expected = sao_Segments(po_TM.get());
      ao_Expected.erase(ao_Expected.begin() + 1);
      EXPECT_EQ(sao_Segments(po_Into.get()), ao_Expected);
      v_Export(po_Into.get(), "again", o.i_Format);
      ASSERT_FALSE(sb_Pending());
      std::string o_First = so_ReadFile(o_Path(o.qccz_File));
      const std::string o_Again = so_ReadFile(o_Path("again"));
      const size_t n_Only = o_First.find(o.qccz_Only);
      ASSERT_NE(n_Only, std::string::npos);
      o_First.erase(n_Only, o_First.find(o.qccz_OnlyEnd, n_Only) + std::strlen(o.qccz_OnlyEnd) - n_Only);
      EXPECT_EQ(o_Again.substr(o_Again.find(o.qccz_Body)), o_First.substr(o_First.find(o.qccz_Body)));
    }
}

namespace
{
uint64_t sn_Little(const std::string& o, size_t n_At, unsigned n_Bytes)
{
  uint64_t n = 0;
  for (unsigned i = n_Bytes; i-- > 0;)
    n = n << 8 | static_cast<unsigned char>(o[n_At + i]);
  return n;
}

// A record file (data file, word list) with what a new file chooses at
// random blanked: the file id (and so the header's CRC) and the word
// list's writer mark (resource 0's first 8 bytes, and so its entry's CRC).
std::string so_WithoutFileIds(std::string o)
{
  if (o.size() < 72)
    return o;
  std::fill_n(o.begin() + 32, 8, '\0');
  std::fill_n(o.begin() + 64, 4, '\0');
  const uint64_t n_End = std::min<uint64_t>(sn_Little(o, 48, 8), o.size());
  for (uint64_t n_At = 72; n_At + 16 <= n_End;)
  {
    const uint64_t n_Length = sn_Little(o, n_At + 8, 4);
    if (o[n_At + 2] == 3 && sn_Little(o, n_At + 4, 4) == 0 && n_Length >= 8)
    {
      std::fill_n(o.begin() + static_cast<std::ptrdiff_t>(n_At + 12), 4, '\0');
      std::fill_n(o.begin() + static_cast<std::ptrdiff_t>(n_At + 16), 8, '\0');
    }
    n_At = (n_At + 16 + n_Length + 7) / 8 * 8;
  }
  return o;
}
}  // namespace

// The same pairs give the same TM, whichever way they come in. Large
// imports (units added, the fuzzy index rebuilt at the end on the crew's
// threads) twice by TSV and once by TMX give the same five files, and so
// do small ones (unit by unit) by TSV and by TMX; dates come from one fake
// clock, and the file id each new record file draws and the word list's
// writer mark are left out. A small and a large import store the same TUs
// (the same export) in files laid out differently: the small one's logs
// and fuzzy index grow a unit at a time.
TEST_F(TMImport, TheSamePairsGiveTheSameFiles)
{
  CT_FakeClock o_Clock(1700000000000);
  const CT_ScopedClock o_Scoped(&o_Clock);
  // More units than a batch of the rebuild, with repeated words, numbers,
  // markup to escape, and one long unit that the large path tokenizes on
  // its own.
  static const char* const saqccz_Words[] = {"printer", "paper",  "file",  "folder", "open",   "close", "network",
                                             "error",   "device", "table", "window", "screen", "cable", "driver"};
  std::string o_TSV, o_TMX;
  for (unsigned n = 0; n < 700; ++n)
  {
    std::string o_Source;
    for (unsigned k = 0; k < 3 + n % 6; ++k)
      o_Source += std::string(saqccz_Words[(n * 7 + k * 3) % 14]) + " ";
    o_Source += (n % 5 == 0 ? "<b> & " : "number ") + std::to_string(n) + ".";
    if (n == 333)
      for (unsigned k = 0; k < 400; ++k)
        o_Source += std::string(" ") + saqccz_Words[k % 14] + std::to_string(k);
    const std::string o_Target = "Ziel " + std::to_string(n) + " " + saqccz_Words[n % 14];
    o_TSV += o_Source + "\t" + o_Target + "\n";
    std::string o_Escaped;
    for (const char c : o_Source)
      o_Escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    o_TMX += so_TU("", o_Escaped, o_Target);
  }
  sv_WriteFile(o_Path("pairs.tsv"), o_TSV);
  sv_WriteFile(o_Path("pairs.tmx"), so_TMX(o_TMX));

  struct st_Case
  {
    const char* qccz_Name;
    const char* qccz_File;
    int i_Format;
    int i_Large;
  };
  const st_Case ao_Cases[] = {
    {"tsv", "pairs.tsv", es_FormatTSV, 1},       {"tsv-again", "pairs.tsv", es_FormatTSV, 1},
    {"tmx", "pairs.tmx", es_FormatTMX, 1},       {"tsv-small", "pairs.tsv", es_FormatTSV, 0},
    {"tmx-small", "pairs.tmx", es_FormatTMX, 0},
  };
  static const char* const saqccz_Files[] = {"tmq", "iix", "mdf", "mtf", "mwf"};
  std::vector<std::vector<std::string>> aao_Files;
  std::vector<std::string> ao_Exports;
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Name);
    {
      auto po_TM = po_CreateTM(o.qccz_Name);
      EXPECT_EQ(an_Import(po_TM.get(), o.qccz_File, 0, o.i_Large, o.i_Format), (std::vector<uint64_t>{700, 0, 700, 0}));
      ASSERT_FALSE(sb_Pending());
      v_Export(po_TM.get(), std::string(o.qccz_Name) + ".out");
      ASSERT_FALSE(sb_Pending());
    }
    ao_Exports.push_back(so_ReadFile(o_Path(std::string(o.qccz_Name) + ".out")));
    std::vector<std::string> ao;
    for (const char* qccz : saqccz_Files)
      ao.push_back(so_WithoutFileIds(so_ReadFile(o_Path(std::string(o.qccz_Name) + "." + qccz))));
    aao_Files.push_back(std::move(ao));
  }
  for (size_t n = 1; n < std::size(ao_Cases); ++n)
  {
    // Against the first import of the same size.
    const size_t n_First = ao_Cases[n].i_Large ? 0 : 3;
    EXPECT_EQ(ao_Exports[n], ao_Exports[0]) << ao_Cases[n].qccz_Name;
    for (size_t k = 0; k < std::size(saqccz_Files) && n != n_First; ++k)
    {
      const std::string& ro_First = aao_Files[n_First][k];
      const std::string& ro_Other = aao_Files[n][k];
      const auto o_Mismatch = std::mismatch(ro_First.begin(), ro_First.end(), ro_Other.begin(), ro_Other.end());
      EXPECT_TRUE(o_Mismatch.first == ro_First.end() && o_Mismatch.second == ro_Other.end())
        << ao_Cases[n].qccz_Name << "." << saqccz_Files[k] << " differs from " << ao_Cases[n_First].qccz_Name << "."
        << saqccz_Files[k] << " at byte " << (o_Mismatch.first - ro_First.begin()) << " (sizes " << ro_First.size()
        << ", " << ro_Other.size() << ")";
    }
  }
}
