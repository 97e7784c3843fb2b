// The command server on sentences whose words are bold or italic, against
// TUs stored without formatting: what Open answers, which formatting the
// target written back holds, and what Close then stores.
#include "MatchTestSupport.h"
#include "QuietServerDisplay.h"

#include "GUI/Shell/LumivarServer.h"

#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/Services/Clipboard.h"

#include <optional>
#include <regex>
#include <string>

namespace
{
const std::string so_Header = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                              "{\\stylesheet{\\s0 Normal;}{\\*\\cs10 \\additive\\v quelixMark;}}";
const std::string so_Cursor = "\\_\\{\\}\\_";
}  // namespace

class LumivarServerFormatting : public MatchFixture
{
protected:
  void SetUp() override
  {
    MatchFixture::SetUp();
    m_o_Runtime.emplace(o_Path("run"));
    m_po_Server = std::make_unique<CT_LumivarServer>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, &m_o_Server);
    m_po_Server->v_SetTMSet(&m_o_Set);
    ASSERT_TRUE(m_po_Server->b_SetClient(CT_LumivarServer::sn_FirstVersion, CT_LumivarServer::es_Word9, 9));
  }
  void TearDown() override
  {
    m_po_Server.reset();
    m_o_Runtime.reset();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    MatchFixture::TearDown();
  }

  static void sv_Put(const std::string& o_Rtf)
  {
    const CT_Buffer o(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
    CT_Clipboard::sv_Set(&o, CT_ClipboardContext::sacc_Format);
  }
  static std::string so_Clipboard()
  {
    CT_Buffer o;
    CT_Clipboard::sv_Get(&o, CT_ClipboardContext::sacc_Format);
    return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
  }

  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
  CT_QuietServerDisplay m_o_Server;
  std::unique_ptr<CT_LumivarServer> m_po_Server;
};

// The part of a written unit after the source's marker: the match value and
// the target, the cursor marker taken out.
std::string so_TargetPart(const std::string& o_Written)
{
  const size_t n = o_Written.find("<\\}");
  std::string o = n == std::string::npos ? std::string() : o_Written.substr(n);
  if (const size_t n_Cursor = o.find(so_Cursor); n_Cursor != std::string::npos)
    o.erase(n_Cursor, so_Cursor.size());
  return o;
}

TEST_F(LumivarServerFormatting, FormattedWordsReachTheTarget)
{
  const struct st_Case
  {
    const char* qccz_Name;
    std::string o_Body;   // the sentence in the document
    std::string o_Plain;  // the same without formatting (the TU's source)
    int i_Reply;
    unsigned n_Value;            // in the marker
    const char* qccz_Formatted;  // a pattern of the target part: the word in the formatting, or null for none
    unsigned n_TUsAfterClose;    // under the source's words
  } aso_Cases[] = {
    // The word stands in the target too (capitalised there): it takes the
    // bold, the match stays exact (-4: the program is not the active
    // window) and Close adds nothing.
    {"bold word also in the target", "The {\\b scanner} is out of order.", "The scanner is out of order.", -4, 100,
     "\\\\b[^a-z][^{}]*Scanner", 1},
    // The target has no such word: the unit answers as a formatting
    // difference (99, not exact) and the plain target comes in; Close keeps
    // the formatted sentence as a TU of its own.
    {"italic whole sentence", "{\\i The printer is out of paper.}", "The printer is out of paper.", -4, 100,
     "\\\\i[^a-z][^{}]*Im Drucker ist kein Papier", 1},
    {"bold word not in the target", "The printer is out of {\\b paper}.", "The printer is out of paper.", -2, 99,
     nullptr, 2},
    {"fuzzy with a bold word", "The {\\b scanner} is out of order today.", "The scanner is out of order today.", -2, 0,
     "\\\\b[^a-z][^{}]*Scanner", 1},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    sv_Put(so_Header + "\\pard " + so_Cursor + so.o_Body + "\\par}");
    EXPECT_EQ(m_po_Server->i_Open(true, nullptr), so.i_Reply);
    const std::string o_Written = so_Clipboard();
    const std::string o_Target = so_TargetPart(o_Written);
    if (so.n_Value != 0)
    {
      EXPECT_NE(o_Target.find("<\\}" + std::to_string(so.n_Value) + "\\{>"), std::string::npos) << o_Target;
    }
    if (so.qccz_Formatted != nullptr)
      EXPECT_TRUE(std::regex_search(o_Target, std::regex(so.qccz_Formatted))) << o_Target;
    else
      EXPECT_FALSE(std::regex_search(o_Target, std::regex("\\\\[bi][^a-z]"))) << o_Target;
    // Close stores the target as it came in.
    sv_Put(o_Written);
    EXPECT_EQ(m_po_Server->i_Close(true), -1) << "error " << sn_PendingError();
    EXPECT_EQ(an_TUsOf(o_Source(so.o_Plain)).size(), so.n_TUsAfterClose);
  }
}
