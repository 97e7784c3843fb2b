#include "Platform/Basis/IPC/AtomMessage.h"
#include "Platform/Basis/IPC/AtomTable.h"

#include "LinkTestSupport.h"

#include <string>

using link_test::CT_LinkFolderFixture;

class AtomMessage : public CT_LinkFolderFixture
{
};

// The main window's side of the word-processor link: a term request from a
// Word7 macro answers a new atom with the term, one from Word8 answers -1;
// "Keep" answers an atom the window added but does not give away.
TEST_F(AtomMessage, ResultsComeBackAsNumbersOrAsTextAndNoAtomIsLeft)
{
  std::string o_Seen;
  CT_AtomMessageServer o_Server("Quelix2Class", [&](uint32_t n_Message, uint16_t n_Atom) -> int32_t {
    EXPECT_EQ(n_Message, 0x402u);
    CT_AtomTable::sb_GetName(n_Atom, &o_Seen);
    if (o_Seen.find("Word7") != std::string::npos)
    {
      CT_AtomTable::sn_Delete(n_Atom);
      return CT_AtomTable::sn_Add("Maschinenbau");
    }
    if (o_Seen == "Echo")
      return CT_AtomTable::sn_Add("echo");  // the incoming text again, counted up
    return -1;
  });
  ASSERT_TRUE(o_Server.b_IsRegistered());
  // A text this process already holds keeps its own count.
  const uint16_t n_Held = CT_AtomTable::sn_Add("203#Word8#English#GetTerm#1");

  struct st_Case
  {
    const char* qccz_Text;
    int32_t i_Result;  // when no text comes back
    const char* qccz_Reply;
  } aso_Cases[] = {
    {"203#Word7#English#GetTerm#1", 0, "Maschinenbau"},
    {"203#Word8#English#GetTerm#1", -1, nullptr},
    {"IsBusy", -1, nullptr},
    {"Echo", 0, "Echo"},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Text);
    st_AtomAnswer so_Answer;
    ASSERT_TRUE(CT_AtomMessageServer::sb_Send("quelix2class", 0x402, so.qccz_Text, 5000, &so_Answer));
    EXPECT_EQ(o_Seen, so.qccz_Text);
    EXPECT_EQ(so_Answer.b_HasText, so.qccz_Reply != nullptr);
    if (so.qccz_Reply != nullptr)
    {
      EXPECT_EQ(so_Answer.o_Text, so.qccz_Reply);
      EXPECT_GE(static_cast<uint32_t>(so_Answer.i_Result), 0xC000u);
      EXPECT_EQ(CT_AtomTable::sn_Find(so.qccz_Reply), 0) << "the reply atom is gone";
    }
    else
    {
      EXPECT_EQ(so_Answer.i_Result, so.i_Result);
    }
    if (std::string(so.qccz_Text) != "203#Word8#English#GetTerm#1")
    {
      EXPECT_EQ(CT_AtomTable::sn_Find(so.qccz_Text), 0) << "the incoming atom is gone";
    }
  }
  EXPECT_EQ(CT_AtomTable::sn_GetCount(n_Held), 1u);
  CT_AtomTable::sn_Delete(n_Held);
}

TEST_F(AtomMessage, AMissingWindowAndABadTextAreErrors)
{
  st_AtomAnswer so_Answer;
  EXPECT_FALSE(CT_AtomMessageServer::sb_Send("NoSuchClass", 0x402, "IsBusy", 5000, &so_Answer));
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 2u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  EXPECT_FALSE(CT_AtomMessageServer::sb_Send("NoSuchClass", 0x402, std::string(256, 'a').c_str(), 5000, &so_Answer));
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 87u);
}
