// The TM/2 reader on hand-written files (no tool at hand writes the
// format): both control-line forms, texts over several lines and line
// pieces, markup, tabs, RTF characters, dates in another time zone.
#include "ExchangeTestSupport.h"

#include "Platform/Basis/Time/Time.h"

#include <stdlib.h>
#include <time.h>

namespace
{
// Runs with TZ set, and puts the old value back.
class CT_TimeZone
{
public:
  explicit CT_TimeZone(const char* qccz_Zone)
  {
    const char* qccz_Old = ::getenv("TZ");
    m_b_Had = qccz_Old != nullptr;
    if (m_b_Had)
      m_o_Old = qccz_Old;
    ::setenv("TZ", qccz_Zone, 1);
    ::tzset();
  }
  ~CT_TimeZone()
  {
    if (m_b_Had)
      ::setenv("TZ", m_o_Old.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

private:
  bool m_b_Had = false;
  std::string m_o_Old;
};

// 2024-03-05 13:30:00 UTC.
constexpr const char* sqccz_Utc = "1709645400";
}  // namespace

class TM2Reader : public ExchangeFolder
{
protected:
  void SetUp() override
  {
    ExchangeFolder::SetUp();
    pco_MakeTM();
  }
};

TEST_F(TM2Reader, BothControlLineForms)
{
  const CT_TimeZone o_Zone("Europe/Berlin");
  const std::string o_File =
    // Separated form: item 2 the mark, item 3 the time, item 8 a document name.
    std::string("<Control>\r\n000001\x15"
                "1\x15") +
    sqccz_Utc +
    "\x15"
    "a\x15"
    "b\x15"
    "c\x15"
    "d\x15"
    "doc.txt\r\n</Control>\r\n"
    "<Source>First line\r\nsecond line\r\n  third line</Source>\r\n"
    "<Target>Erste [markup\r\nover lines] Zeile</Target>\r\n</Segment>\r\n"
    // Fixed columns: column 8 the mark (byte 1), 9-24 the time.
    "<Control>\r\n0000000\x01      " +
    sqccz_Utc +
    "  manual.doc with a name\r\n</Control>\r\n"
    "<Source>Second</Source>\r\n<Target>Zweite</Target>\r\n</Segment>\r\n"
    // No mark, no time.
    "<Control>\r\n0000000\x02"
    "xxxxxxxxxxxxxxxx\r\n</Control>\r\n"
    "<Source>Third</Source>\r\n<Target>Dritte</Target>\r\n</Segment>\r\n";
  const std::vector<std::string> ao = ao_Read(o_File, es_FormatTM2);
  ASSERT_EQ(ao.size(), 3u);
  EXPECT_EQ(o_Source(ao[0]), "First line second line third line");
  EXPECT_EQ(o_German(ao[0]), "Erste  Zeile");
  EXPECT_EQ(o_Source(ao[1]), "Second");
  const unsigned n_MT = m_po_TM->pco_GetUsers()->n_Get(u"MT!");
  const unsigned n_Importer = m_po_TM->pco_GetUsers()->n_Get(u"importer");
  // UTC 13:30 is 14:30 on a Berlin clock, winter time.
  for (size_t n : {0u, 1u})
  {
    EXPECT_EQ(n_Field(ao[n], CT_TURecord::es_CreationDate), sn_Time1);
    EXPECT_EQ(n_Field(ao[n], CT_TURecord::es_CreationUser), n_MT);
  }
  EXPECT_NE(n_Field(ao[2], CT_TURecord::es_CreationDate), sn_Time1);
  EXPECT_EQ(n_Field(ao[2], CT_TURecord::es_CreationUser), n_Importer);
  // The document name goes nowhere.
  EXPECT_EQ(o_Describe(ao[0], 0, false, true, 0), "[First line second line third line]");
}

// Texts: the pieces of a long line join without a blank, a source keeps a
// leading tab and a target loses it, an unclosed "[" ends the text, and
// backslashes and braces become RTF escapes.
TEST_F(TM2Reader, Texts)
{
  const std::string o_Long(1024 + 5, 'a');
  const std::string o_File = "<Source>\r\n" + o_Long +
                             "\r\nc</Source>\r\n<Target>tail</Target>\r\n</Segment>\r\n"
                             "<Source>\tTabbed \\ back {brace}</Source>\r\n<Target>\tZiel [unclosed markup\r\n"
                             "still markup</Target>\r\n</Segment>\r\n"
                             "<Source>Gr\x81\xE1"
                             "e</Source>\r\n<Target>\x94</Target>\r\n</Segment>\r\n";
  const std::vector<std::string> ao = ao_Read(o_File, es_FormatTM2);
  ASSERT_EQ(ao.size(), 3u);
  EXPECT_EQ(o_Source(ao[0]), o_Long + " c");
  EXPECT_EQ(o_Source(ao[1]), "\\tab Tabbed \\\\ back \\{brace\\}");
  EXPECT_EQ(o_German(ao[1]), "Ziel");
  EXPECT_EQ(o_Source(ao[2]), "Gr\xFC\xDF"
                             "e");
  EXPECT_EQ(o_German(ao[2]), "\xF6");
}

// Lines outside the parts are ignored; a segment without "</Segment>"
// ends at the end of the file; a file without Source or Target gives no
// unit; an empty text is refused by the record.
TEST_F(TM2Reader, LooseFiles)
{
  std::vector<std::string> ao =
    ao_Read("header line\r\n<Source>only source</Source>\r\n<Target>und Ziel</Target>", es_FormatTM2);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(o_German(ao[0]), "und Ziel");
  EXPECT_TRUE(ao_Read("<Control>\r\n</Control>\r\n</Segment>\r\n", es_FormatTM2).empty());
  ao = ao_Read("<Source>[all markup]</Source>\r\n</Segment>\r\n", es_FormatTM2);
  EXPECT_TRUE(ao.empty());
  EXPECT_EQ(sn_Code(), 50051u);
}
