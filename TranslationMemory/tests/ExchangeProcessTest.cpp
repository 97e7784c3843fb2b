// An export between processes: the read lock it holds keeps another
// process's writer waiting, and the file holds exactly the TUs present
// when the export started; killed at any point, it leaves a whole file.
#include "ExchangeTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
int sh_Go = -1;    // the parent tells the child to write
int sh_Done = -1;  // the child tells the parent it has written
bool sb_ChildFinishedEarly = false;
pid_t si_Child = 0;

// At the first progress point the child is let go; its add must wait for
// the export's lock, so it has not finished when the export goes on.
void sv_Pump()
{
  static bool sb_Once = false;
  if (sb_Once)
    return;
  sb_Once = true;
  const char c = 'g';
  if (::write(sh_Go, &c, 1) != 1)
    return;
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  int i_Status = 0;
  sb_ChildFinishedEarly = ::waitpid(si_Child, &i_Status, WNOHANG) != 0;
}
}  // namespace

class ExchangeProcess : public ExchangeFolder
{
};

TEST_F(ExchangeProcess, WriterInAnotherProcessWaitsForTheExport)
{
  pco_MakeTM();
  v_Add("unit", "Einheit", nullptr);
  for (unsigned n = 2; n <= 300; ++n)
  {
    const CT_Buffer o(m_ao_Added[0].data(), static_cast<unsigned>(m_ao_Added[0].size()));
    m_po_TM->pco_GetDataFile()->vn_AddRecord(&o);
  }
  m_po_TM->vv_Close();
  const CT_UString o_Password;
  m_po_TM->v_Open(3, &o_Password);
  ASSERT_FALSE(sb_Pending()) << sn_Code();

  int ah_Go[2], ah_Done[2];
  ASSERT_EQ(::pipe(ah_Go), 0);
  ASSERT_EQ(::pipe(ah_Done), 0);
  si_Child = ::fork();
  ASSERT_GE(si_Child, 0);
  if (si_Child == 0)
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"writer");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    o_TM.v_Open(3, &o_Password);
    CT_TURecord o(&o_TM);
    o.v_SetSourceSegment("added by the other process");
    o.pcco_GetSourceTokens();
    char c = 0;
    if (::read(ah_Go[0], &c, 1) != 1)
      ::_exit(2);
    o_TM.vv_AddRecord(&o);
    const char c_Done = sb_Pending() ? 'e' : 'd';
    ::_exit(::write(ah_Done[1], &c_Done, 1) == 1 && c_Done == 'd' ? 0 : 1);
  }
  sh_Go = ah_Go[1];
  sh_Done = ah_Done[0];
  CT_MatrixDatabase::sv_SetMessagePump(&sv_Pump);
  st_TMExchangeSettings so;
  so.i_Format = es_FormatTMWIN;
  so.o_File = CT_WinFile(o_Path("out").c_str());
  m_po_TM->v_ExportFile(&so);
  CT_MatrixDatabase::sv_SetMessagePump(nullptr);
  EXPECT_FALSE(sb_Pending()) << sn_Code();
  EXPECT_FALSE(sb_ChildFinishedEarly);

  char c = 0;
  EXPECT_EQ(::read(sh_Done, &c, 1), 1);
  EXPECT_EQ(c, 'd');
  int i_Status = -1;
  ASSERT_EQ(::waitpid(si_Child, &i_Status, 0), si_Child);
  EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);

  const std::string o_File = so_ReadFile(o_Path("out"));
  size_t n_Units = 0;
  for (size_t n = o_File.find("<TrU>"); n != std::string::npos; n = o_File.find("<TrU>", n + 1))
    ++n_Units;
  EXPECT_EQ(n_Units, 300u);
  EXPECT_EQ(o_File.find("other process"), std::string::npos);
  // The writer's unit is there for the next export.
  m_po_TM->v_ExportFile(&so);
  EXPECT_NE(so_ReadFile(o_Path("out")).find("added by the other process"), std::string::npos);
  for (int h : {ah_Go[0], ah_Go[1], ah_Done[0], ah_Done[1]})
    ::close(h);
}

// An export killed at any point leaves the older file of its name whole, or
// the complete new file: never a part of one.
TEST_F(ExchangeProcess, KilledExportLeavesAWholeFile)
{
  pco_MakeTM();
  v_Add("unit", "Einheit", nullptr);
  for (unsigned n = 2; n <= 2000; ++n)
  {
    const CT_Buffer o(m_ao_Added[0].data(), static_cast<unsigned>(m_ao_Added[0].size()));
    m_po_TM->pco_GetDataFile()->vn_AddRecord(&o);
  }
  m_po_TM->vv_Close();
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  st_TMExchangeSettings so;
  so.i_Format = es_FormatTMWIN;
  so.o_File = CT_WinFile(o_Path("out").c_str());
  const auto v_Export = [&] {
    const CT_UString o_Password;
    m_po_TM->v_Open(3, &o_Password);
    m_po_TM->v_ExportFile(&so);
    m_po_TM->vv_Close();
  };
  v_Export();
  const std::string o_Complete = so_ReadFile(o_Path("out"));
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  ASSERT_NE(o_Complete.find("</TrU>\r\n"), std::string::npos);

  std::mt19937 o_Random(7);
  unsigned n_Old = 0, n_New = 0;
  for (unsigned n_Round = 0; n_Round < 12; ++n_Round)
  {
    sv_WriteFile(o_Path("out"), "older file\r\n");
    kill_test::CT_KillChild o_Child([&] {
      v_Export();
      return sb_Pending() ? 1 : 0;
    });
    ASSERT_TRUE(o_Child.b_Started());
    o_Child.v_KillAfter(std::chrono::milliseconds(o_Random() % 700));
    const kill_test::st_End so_End = o_Child.so_Wait();
    EXPECT_TRUE(so_End.b_Killed || so_End.b_ExitedWith(0));
    const std::string o_File = so_ReadFile(o_Path("out"));
    if (o_File == "older file\r\n")
      ++n_Old;
    else
    {
      EXPECT_EQ(o_File, o_Complete);
      ++n_New;
    }
    // What a killed export wrote under its temporary name goes.
    for (const auto& o_Entry : std::filesystem::directory_iterator(m_o_Folder))
      if (o_Entry.path().extension() == ".qlxpart")
        std::filesystem::remove(o_Entry.path());
  }
  EXPECT_EQ(n_Old + n_New, 12u);
}
