// Real documents against the text oracle: for every document fixture with a
// .oracle file (LibreOffice's reading, extracted by make-oracle.py), each
// paragraph's plain text equals the oracle's, paragraph by paragraph, and so
// do the footnote bodies and the link texts, in order. No paragraph keeps a
// control word of unknown scope among its text.
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Foundation/Text/tests/ParagraphFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace rtf_paragraph_test;

namespace
{
std::string o_ReadFile(const std::filesystem::path& o_Path)
{
  std::ifstream o_File(o_Path, std::ios::binary);
  std::stringstream o;
  o << o_File.rdbuf();
  return o.str();
}

// Typographic quotes straight, wide and no-break spaces a blank, the
// no-break hyphen a hyphen (UTF-8 in, UTF-8 out).
std::string o_Normal(std::string o)
{
  const std::pair<const char*, const char*> ao[] = {
    {"\u2018", "'"}, {"\u2019", "'"}, {"\u201C", "\""}, {"\u201D", "\""},
    {"\u00A0", " "}, {"\u2002", " "}, {"\u2003", " "},  {"\u2011", "-"},
  };
  for (const auto& [qccz_From, qccz_To] : ao)
    for (size_t n = o.find(qccz_From); n != std::string::npos; n = o.find(qccz_From, n))
      o.replace(n, std::strlen(qccz_From), qccz_To);
  return o;
}

std::string o_Trim(std::string o)
{
  const size_t n_First = o.find_first_not_of(" \t");
  const size_t n_Last = o.find_last_not_of(" \t");
  return n_First == std::string::npos ? "" : o.substr(n_First, n_Last - n_First + 1);
}

std::string o_PlainOf(const CT_RTF_Text* pcco, unsigned n_From, unsigned n_To)
{
  CT_UString o_Out;
  CT_RTF_Text2Plain().v_Emit(pcco, n_From, n_To, &o_Out, 0, 0);
  return o_Utf8(o_Out.o_GetText());
}

struct st_Extract
{
  std::vector<std::string> ao_Paragraphs, ao_Notes, ao_Links;
};

// Notes and links wherever they stand in the paragraph (field results,
// other groups), in text order; note bodies are not searched.
void v_Collect(const CT_RTF_Text* pcco_Text, st_Extract* pso)
{
  for (unsigned n = 1; n <= pcco_Text->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = pcco_Text->pco_AtGetItem(n);
    if (const auto* pcco_Note = static_cast<const CT_RTF_Note*>(pcco->vpv_IsKindOf(CT_RTF_Note::spcco_GetType())))
    {
      unsigned n_From = 0, n_To = 0;
      const CT_RTF_Text* pcco_Body = pcco_Note->pcco_GetBodyContent(&n_From, &n_To);
      std::string o = n_From <= n_To ? o_PlainOf(pcco_Body, n_From, n_To) : "";
      if (o.size() >= 2 && o.compare(o.size() - 2, 2, "\u00B6") == 0)
        o.resize(o.size() - 2);
      pso->ao_Notes.push_back(o_Trim(o_Normal(o)));
      continue;
    }
    const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()));
    if (!pcco_Group)
      continue;
    const auto* pcco_Field = static_cast<const CT_RTF_Field*>(pcco->vpv_IsKindOf(CT_RTF_Field::spcco_GetType()));
    unsigned n_From = 0, n_To = 0;
    if (pcco_Field && std::strcmp(pcco_Field->qccz_GetID(), "HYPERLINK") == 0)
      if (const CT_RTF_Text* pcco_Result = pcco_Field->pcco_GetResult(&n_From, &n_To))
        pso->ao_Links.push_back(o_Normal(o_PlainOf(pcco_Result, n_From, n_To)));
    v_Collect(pcco_Group->pcco_GetContent(), pso);
  }
}

// What LibreOffice gets wrong in these documents: the oracle's line, and
// the text the document holds.
struct st_OracleFault
{
  const char* qccz_Document;
  const char* qccz_Oracle;
  const char* qccz_Text;
};
const st_OracleFault sast_Faults[] = {
  // It shows both parts of a \upr group, the Unicode one and its stand-in.
  {"desktop-dialect", "P\tCafé and naïve quotes “ok”, ПП, see .", "P\tCafé and naïve quotes “ok”, П, see ."},
  // It reads a 0x5C trail byte written as \'5c as an escaped backslash.
  {"japanese-cp932", "P\t日本語の表'5c示テキスト。ソ'5cフト", "P\t日本語の表示テキスト。ソフト"},
};

TEST(RTFDocumentOracleTest, ParagraphsNotesAndLinksAsTheOracleReadsThem)
{
  unsigned n_Documents = 0;
  for (const auto& o_Entry : std::filesystem::directory_iterator(QUELIX_TEXT_TEST_DATA "/documents"))
  {
    if (o_Entry.path().extension() != ".oracle")
      continue;
    ++n_Documents;
    const std::string o_Name = o_Entry.path().stem().string();
    st_Extract so_Oracle;
    std::istringstream o_Lines(o_ReadFile(o_Entry.path()));
    for (std::string o_Line; std::getline(o_Lines, o_Line);)
    {
      for (const st_OracleFault& so : sast_Faults)
        if (o_Name == so.qccz_Document && o_Line == so.qccz_Oracle)
          o_Line = so.qccz_Text;
      ASSERT_GE(o_Line.size(), 2u) << o_Name;
      const std::string o_Text = o_Normal(o_Line.substr(2));
      if (o_Line[0] == 'P')
        so_Oracle.ao_Paragraphs.push_back(o_Text);
      else if (o_Line[0] == 'N')
        so_Oracle.ao_Notes.push_back(o_Trim(o_Text));
      else
        so_Oracle.ao_Links.push_back(o_Text);
    }

    std::filesystem::path o_Rtf = o_Entry.path();
    o_Rtf.replace_extension(".rtf");
    rtf_document::st_Document so_Document;
    rtf_document::v_Read(o_ReadFile(o_Rtf), &so_Document);
    ASSERT_EQ(so_Document.n_Error, 0u) << o_Name;
    st_Extract so_Ours;
    for (const auto& po : so_Document.apo_Paragraphs)
    {
      ASSERT_TRUE(po->b_IsValid()) << o_Name;
      const unsigned n_Start = rtf_document::n_TextStart(po.get());
      std::string o = o_PlainOf(po.get(), n_Start, 0);
      if (o.size() >= 2 && o.compare(o.size() - 2, 2, "\u00B6") == 0)
        o.resize(o.size() - 2);
      so_Ours.ao_Paragraphs.push_back(o_Normal(o));
      v_Collect(po.get(), &so_Ours);
      for (unsigned n = n_Start; n <= po->n_GetItems(); ++n)
      {
        const CT_RTF_Item* pcco = po->pco_AtGetItem(n);
        const auto* pcco_Control =
          static_cast<const CT_RTF_ControlItem*>(pcco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()));
        EXPECT_TRUE(!pcco_Control || pcco_Control->eo_GetScope() != CT_RTF_Control::es_ScopeNone)
          << o_Name << ": " << o_FormattedItem(pcco) << " in \"" << o << "\"";
      }
    }
    EXPECT_EQ(so_Ours.ao_Paragraphs, so_Oracle.ao_Paragraphs) << o_Name;
    EXPECT_EQ(so_Ours.ao_Notes, so_Oracle.ao_Notes) << o_Name;
    EXPECT_EQ(so_Ours.ao_Links, so_Oracle.ao_Links) << o_Name;
  }
  EXPECT_GE(n_Documents, 5u);
}
}  // namespace
