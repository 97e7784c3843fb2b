// TMX exchange files on disk: a TM exported and read back unit by unit.
#include "BuiltInTablesTestSupport.h"
#include "TMXTestSupport.h"

#include "TranslationMemory/Exchange/TMXFile.h"

using TMXFiles = TMXFolder;

TEST_F(TMXFiles, ExportWritesTheHeaderAndEveryUnit)
{
  auto po_TM = po_Fixture();
  ASSERT_FALSE(sb_Pending());
  v_Export(po_TM.get(), "out.tmx");
  ASSERT_FALSE(sb_Pending());
  // The file is compared as one string, so attribute order, indentation and line ends all count.
  // The carriage returns in the two table properties are expected as character references, because
  // an XML parser turns a literal CR LF into a single LF. The second unit shows that a target
  // without text gets no tuv element. The literal is split before "ffnen" because f is a hex digit
  // and would be taken into the escape.
  EXPECT_EQ(so_ReadFile(o_Path("out.tmx")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n"
            "<tmx version=\"1.4\">\n"
            "  <header creationtool=\"MORVEX Lumivar for Windows\" creationtoolversion=\"2.2.4.78\" "
            "segtype=\"sentence\" o-tmf=\"Quelix 2.0 Format\" adminlang=\"en-US\" srclang=\"en-US\" "
            "datatype=\"plaintext\" creationdate=\"20231114T221320Z\" creationid=\"anna\">\n"
            "    <prop type=\"RTFFontTable\">&#xD;\n" +
              so_WithCarriageReturnReferences(so_BuiltInFontTable()) +
              "</prop>\n"
              "    <prop type=\"RTFStyleSheet\">&#xD;\n" +
              so_WithCarriageReturnReferences(so_BuiltInStyleSheet(true)) +
              "</prop>\n"
              "    <prop type=\"Name\">Fixture</prop>\n"
              "  </header>\n"
              "  <body>\n"
              "    <tu creationdate=\"20231114T221320Z\" creationid=\"bob\">\n"
              "      <prop type=\"Att::Domain\">Tax</prop>\n"
              "      <prop type=\"Txt::Note\">checked</prop>\n"
              "      <tuv xml:lang=\"en-US\"><seg>Tom &amp; Jerry &lt; Spike &gt; Tyke \xE2\x86\x92</seg></tuv>\n"
              "      <tuv xml:lang=\"de-DE\"><seg>Tom &amp; Jerry</seg></tuv>\n"
              "      <tuv xml:lang=\"ja\"><seg>\xE6\x97\xA5\xE6\x9C\xAC</seg></tuv>\n"
              "    </tu>\n"
              "    <tu creationdate=\"20231114T221321Z\" creationid=\"bob\">\n"
              "      <tuv xml:lang=\"en-US\"><seg>Only the source</seg></tuv>\n"
              "    </tu>\n"
              "    <tu creationdate=\"20231114T221322Z\" creationid=\"bob\">\n"
              "      <prop type=\"Att::Domain\">Law</prop>\n"
              "      <tuv xml:lang=\"en-US\"><seg>Open the file.</seg></tuv>\n"
              "      <tuv xml:lang=\"de-DE\"><seg>\xC3\x96"
              "ffnen Sie die Datei.</seg></tuv>\n"
              "    </tu>\n"
              "  </body>\n"
              "</tmx>\n");
}

// The reader hands out the exported units as records equal to the TM's;
// after the last one the buffer is empty and 50403 is pending.
TEST_F(TMXFiles, ReaderGivesBackTheExportedRecords)
{
  auto po_TM = po_Fixture();
  v_Export(po_TM.get(), "out.tmx");
  ASSERT_FALSE(sb_Pending());

  // This second TM starts without the fixture's attribute and text field, so the names counted at
  // the end can only have come from the file.
  auto po_Into = po_CreateTM("into");
  ASSERT_FALSE(sb_Pending());
  st_TMExchangeSettings o_Settings;
  o_Settings.o_File = CT_WinFile(o_Path("out.tmx").c_str());
  o_Settings.o_UserName = u"carl";
  // The database and the file object take addresses of objects declared before them. Destruction
  // runs in reverse order, so those objects outlive their users.
  CT_FlatFileDatabase o_Database(&o_Settings.o_File, 1, 0);
  CT_TMXFile o_File(&o_Database, po_Into.get(), &o_Settings);
  o_File.vv_Open(CT_DatabaseFile::et_LockRead, 0);
  ASSERT_FALSE(sb_Pending());
  CT_Buffer o_Bytes;
  std::vector<std::string> ao_Units;
  // The fixture has three units, so the fourth call is the one that reports the end. The bound of
  // 10 only keeps the loop finite should that error not come.
  for (unsigned n_Id = 1; n_Id < 10; ++n_Id)
  {
    o_File.vv_GetRecord(n_Id, &o_Bytes);
    // Checked before the bytes are used, because the call that fails leaves an empty buffer, which
    // is no record.
    if (sb_Pending())
      break;
    // A new record for each unit, so nothing of the previous unit can show up in this one.
    CT_TURecord o_Read(po_Into.get());
    o_Read.vv_SetRecord(&o_Bytes);
    CT_UString o_Note;
    // The result is ignored on purpose: for a unit without the field the note stays empty, and its
    // line ends after the last separator.
    o_Read.b_GetTextField(&o_Note, 1);
    o_Read.v_ReadAttributes();
    CT_UString o_Attributes;
    po_Into->v_AppendAttributes(&o_Attributes, o_Read.pcco_GetAttributes(), -1, 1);
    // One line per unit: source, German, attributes, note. The German pointer is null when the
    // unit has no such segment, and adding a null pointer to a string is undefined, hence the "-".
    // The second unit gives "Only the source | - |  | ". The Japanese segment is not part of the
    // line.
    ao_Units.push_back(std::string(o_Read.pc_GetSourceSegment()) + " | " +
                       (o_Read.pc_GetSegment(7, CT_Language::eo_GermanGermany)
                          ? o_Read.pc_GetSegment(7, CT_Language::eo_GermanGermany)
                          : "-") +
                       " | " + so_Utf8(o_Attributes.o_GetText()) + " | " + so_Utf8(o_Note.o_GetText()));
  }
  EXPECT_EQ(sn_Code(), 50403u);
  EXPECT_EQ(o_Bytes.n_GetSize(), 0u);
  sv_Clear();
  EXPECT_EQ(ao_Units,
            (std::vector<std::string>{"Tom & Jerry < Spike > Tyke \\u8594? | Tom & Jerry | Domain: Tax | checked",
                                      "Only the source | - |  | ",
                                      "Open the file. | \xd6"
                                      "ffnen Sie die Datei. | Domain: Law | "}));
  // The names came with the units.
  EXPECT_EQ(po_Into->pco_GetAttributeNames()->n_GetCount(), 1u);
  EXPECT_EQ(po_Into->pco_GetTextFieldNames()->n_GetCount(), 1u);
}

// Each case asks for the first record and differs in what stops it: no header element, a seg that
// is never closed, and a well-formed file without units. The last gives 50403, the same code as
// reading past the last unit.
TEST_F(TMXFiles, ReaderReportsAMissingHeaderAndMalformedInput)
{
  auto po_TM = po_CreateTM("tm");
  struct st_Case
  {
    const char* qccz_Bytes;
    uint32_t n_Code;
  } ao_Cases[] = {
    {"<tmx><body><tu><tuv xml:lang=\"en\"><seg>a</seg></tuv></tu></body></tmx>", 50400},
    {"<tmx><header/><body><tu><tuv xml:lang=\"en\"><seg>a</tuv></tu></body></tmx>", 35000},
    {"<tmx><header/><body></body></tmx>", 50403},
  };
  for (const st_Case& o : ao_Cases)
  {
    // The same file name is overwritten for each case, and the settings, database and reader are
    // built anew, so no parser state carries over.
    sv_WriteFile(o_Path("in.tmx"), o.qccz_Bytes);
    st_TMExchangeSettings o_Settings;
    o_Settings.o_File = CT_WinFile(o_Path("in.tmx").c_str());
    CT_FlatFileDatabase o_Database(&o_Settings.o_File, 1, 0);
    CT_TMXFile o_File(&o_Database, po_TM.get(), &o_Settings);
    CT_Buffer o_Bytes;
    // Asked for without a call of vv_Open before it, unlike in the test above.
    o_File.vv_GetRecord(1, &o_Bytes);
    EXPECT_EQ(sn_Code(), o.n_Code) << o.qccz_Bytes;
    EXPECT_EQ(o_Bytes.n_GetSize(), 0u);
    // The error is expected, so it is cleared here; left pending, it could be mistaken for the
    // result of the next case.
    sv_Clear();
  }
}
