/*
 * Checks where the private link folder is made, which existing folders are refused, and how files
 * in it are written and read. The tests work below the fixture's runtime folder, where they can
 * plant a folder, link or file at the expected path before asking for it. They then compare the
 * returned path, the mode bits and the reason in the error message. Errors stay in a shared error
 * manager, so an expected failure is followed by o_TakeMessage, which empties it for the next
 * check.
 */
#include "Platform/Basis/IPC/LinkFolder.h"

#include "LinkTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

using link_test::CT_LinkFolderFixture;

namespace
{
// lstat looks at a link itself, not its target. The mask drops the file type, so 0100600 becomes
// 0600; 0xFFFF, for a failed call, lies above any masked mode.
unsigned n_Mode(const std::string& o_Path)
{
  struct stat so
  {
  };
  return lstat(o_Path.c_str(), &so) == 0 ? so.st_mode & 07777 : 0xFFFF;
}

std::u16string o_TakeMessage()
{
  // Copied before the error is cleared, so the text does not depend on what clearing does to it.
  std::u16string o = CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage();
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return o;
}
}  // namespace

class LinkFolder : public CT_LinkFolderFixture
{
};

TEST_F(LinkFolder, IsMadePrivateUnderTheRuntimeFolderOrTheTemporaryOne)
{
  std::string o_Path;
  ASSERT_TRUE(CT_LinkFolder::sb_GetFolder(&o_Path));
  EXPECT_EQ(o_Path, m_o_Runtime + "/quelix");
  EXPECT_EQ(n_Mode(o_Path), 0700u);

  const char* qccz_OldTemp = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate what getenv returned; the pointer serves
  // afterwards just to tell whether the variable was set.
  const std::string o_OldTemp = qccz_OldTemp != nullptr ? qccz_OldTemp : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", m_o_Runtime.c_str(), 1);
  const bool b_Got = CT_LinkFolder::sb_GetFolder(&o_Path);
  // Restored before the ASSERT below, which would leave the test at once and pass the changed
  // TMPDIR on to later tests.
  if (qccz_OldTemp != nullptr)
    setenv("TMPDIR", o_OldTemp.c_str(), 1);
  else
    unsetenv("TMPDIR");
  ASSERT_TRUE(b_Got);
  // The temporary folder is shared by users, so the name carries the user's id: id 1000 gives
  // quelix-1000.
  EXPECT_EQ(o_Path, m_o_Runtime + "/quelix-" + std::to_string(geteuid()));
  EXPECT_EQ(n_Mode(o_Path), 0700u);
}

TEST_F(LinkFolder, AFolderOthersCouldUseIsRefusedAndLeftAlone)
{
  const std::string o_Path = m_o_Runtime + "/quelix";
  struct st_Case
  {
    const char* qccz_What;
    // Puts the unsuitable entry in place. The mode cases use chmod after mkdir because the umask
    // may take bits from mkdir's mode. The link leads to a folder of mode 0700, so the link itself
    // is the reason for refusal.
    std::function<void()> pf_Plant;
    const char16_t* qcuz_Reason;
  } aso_Cases[] = {
    {"mode 0777", [&] { mkdir(o_Path.c_str(), 0700), chmod(o_Path.c_str(), 0777); }, u"mode must be 0700"},
    {"mode 0750", [&] { mkdir(o_Path.c_str(), 0700), chmod(o_Path.c_str(), 0750); }, u"mode must be 0700"},
    {"symbolic link", [&] { mkdir((m_o_Runtime + "/elsewhere").c_str(), 0700), symlink("elsewhere", o_Path.c_str()); },
     u"symbolic link"},
    {"plain file", [&] { close(open(o_Path.c_str(), O_CREAT | O_WRONLY, 0600)); }, u"not a folder"},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_What);
    so.pf_Plant();
    std::string o_Got;
    EXPECT_FALSE(CT_LinkFolder::sb_GetFolder(&o_Got));
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_LinkFolder::sn_ErrorNotPrivate);
    const std::u16string o_Message = o_TakeMessage();
    EXPECT_NE(o_Message.find(so.qcuz_Reason), std::u16string::npos);
    EXPECT_NE(o_Message.find(u"/quelix"), std::u16string::npos) << "the message names the folder";
    std::string o_Sub;
    // The subfolder call has to apply the same check to its parent.
    EXPECT_FALSE(CT_LinkFolder::sb_GetSubfolder("dde", &o_Sub));
    o_TakeMessage();
    EXPECT_FALSE(std::filesystem::exists(o_Path + "/dde")) << "nothing is made in a refused folder";
    // For the link case this removes the link and not its target, which the next line removes.
    // Each case thus starts with the path free.
    std::filesystem::remove_all(o_Path);
    std::filesystem::remove_all(m_o_Runtime + "/elsewhere");
  }
}

TEST_F(LinkFolder, AFolderOfAnotherUserIsRefused)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can give a folder to another user";
  const std::string o_Path = m_o_Runtime + "/quelix";
  // The mode is the accepted one, which leaves the owner as the reason for refusal.
  ASSERT_EQ(mkdir(o_Path.c_str(), 0700), 0);
  ASSERT_EQ(chown(o_Path.c_str(), 65534, 65534), 0);
  std::string o_Got;
  EXPECT_FALSE(CT_LinkFolder::sb_GetFolder(&o_Got));
  EXPECT_NE(o_TakeMessage().find(u"belongs to another user"), std::u16string::npos);
}

TEST_F(LinkFolder, FilesAreWrittenWholeWithMode0600AndLinksAreNotFollowed)
{
  std::string o_Transfer;
  ASSERT_TRUE(CT_LinkFolder::sb_GetTransferFile(&o_Transfer));
  EXPECT_EQ(o_Transfer, m_o_Runtime + "/quelix/$xfer.rtf");

  ASSERT_TRUE(CT_LinkFolder::sb_WriteReplace(o_Transfer, "{\\rtf1 one}", 11));
  EXPECT_EQ(n_Mode(o_Transfer), 0600u);
  std::string o_Read;
  ASSERT_TRUE(CT_LinkFolder::sb_ReadFile(o_Transfer, &o_Read));
  EXPECT_EQ(o_Read, "{\\rtf1 one}");

  // Another user's trick: a link at the transfer file's name that points at
  // a file of the victim's. Neither reading nor opening for writing goes
  // through it, and its target keeps its bytes.
  const std::string o_Victim = m_o_Runtime + "/victim.txt";
  // symlink fails on an existing name, so the transfer file has to go first.
  ASSERT_TRUE(std::filesystem::remove(o_Transfer));
  {
    FILE* pso = std::fopen(o_Victim.c_str(), "w");
    std::fputs("precious", pso);
    std::fclose(pso);
  }
  ASSERT_EQ(symlink(o_Victim.c_str(), o_Transfer.c_str()), 0);
  EXPECT_FALSE(CT_LinkFolder::sb_ReadFile(o_Transfer, &o_Read));
  EXPECT_NE(o_TakeMessage().find(u"symbolic link"), std::u16string::npos);
  // O_TRUNC would empty the target if the link were followed, which the read of the victim below
  // would show.
  EXPECT_EQ(CT_LinkFolder::si_OpenFile(o_Transfer, O_WRONLY | O_CREAT | O_TRUNC), -1);
  o_TakeMessage();
  EXPECT_EQ(link_test::so_ReadAll(o_Victim), "precious");
  // A whole-file write replaces the link itself, never its target.
  ASSERT_TRUE(CT_LinkFolder::sb_WriteReplace(o_Transfer, "new", 3));
  EXPECT_EQ(link_test::so_ReadAll(o_Victim), "precious");
  // Read through the same name: "new" here beside "precious" in the victim shows that the name no
  // longer leads there.
  EXPECT_EQ(link_test::so_ReadAll(o_Transfer), "new");
}
