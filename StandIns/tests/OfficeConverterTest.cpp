// The word-processor stand-in's converter on the UNO road, with a stand-in
// soffice (it only waits) and conversion scripts that behave as the real
// one does when its Python's UNO runtime crashes: a death by a signal
// after the script said the output was stored is a conversion done; one
// before it is tried again, a bounded number of times; a script's own
// refusal is not tried again.
#include "StandIns/winword/OfficeConverter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
class OfficeConverterTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char acz_Folder[] = "/tmp/quelix-office-converter-XXXXXX";
    ASSERT_NE(mkdtemp(acz_Folder), nullptr);
    m_o_Folder = acz_Folder;
    // The converter takes the UNO road where Python imports "uno": an empty
    // module of that name stands in for LibreOffice's.
    sv_Write("python/uno.py", "");
    const char* qccz_Old = std::getenv("PYTHONPATH");
    m_o_OldPythonPath = qccz_Old != nullptr ? qccz_Old : "";
    m_b_HadPythonPath = qccz_Old != nullptr;
    setenv("PYTHONPATH", (m_o_Folder + "/python").c_str(), 1);
    sv_Write("soffice", "#!/bin/sh\nexec sleep 60\n");
    std::filesystem::permissions(m_o_Folder + "/soffice", std::filesystem::perms::owner_all);
    sv_Write("input.odt", "a document");
  }
  void TearDown() override
  {
    if (m_b_HadPythonPath)
      setenv("PYTHONPATH", m_o_OldPythonPath.c_str(), 1);
    else
      unsetenv("PYTHONPATH");
    std::error_code o_Ignored;
    std::filesystem::remove_all(m_o_Folder, o_Ignored);
  }

  void sv_Write(const std::string& o_Name, const std::string& o_Text)
  {
    std::filesystem::create_directories(std::filesystem::path(m_o_Folder + "/" + o_Name).parent_path());
    std::ofstream(m_o_Folder + "/" + o_Name, std::ios::binary) << o_Text;
  }
  std::string o_Read(const std::string& o_Name) const
  {
    std::ifstream o_In(m_o_Folder + "/" + o_Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(o_In), {});
  }

  std::string m_o_Folder, m_o_OldPythonPath;
  bool m_b_HadPythonPath = false;
};

TEST_F(OfficeConverterTest, AScriptKilledAfterItStoredHasConvertedAndOneKilledBeforeIsRunAgain)
{
  // Each run of the script counts itself in "tries"; $BEHAVIOUR says what
  // the run with that number does: "crash" dies by SIGSEGV before storing,
  // "store-crash" stores, says so and then dies, "store" stores and ends
  // well, "refuse" ends with status 3 and a reason.
  sv_Write("script.py", "import os, signal, sys\n"
                        "folder = os.path.dirname(os.path.abspath(__file__))\n"
                        "tries = os.path.join(folder, 'tries')\n"
                        "n = len(open(tries).read()) if os.path.exists(tries) else 0\n"
                        "open(tries, 'a').write('x')\n"
                        "plan = open(os.path.join(folder, 'plan')).read().split()\n"
                        "step = plan[min(n, len(plan) - 1)]\n"
                        "if step == 'refuse':\n"
                        "    print('cannot store it', file=sys.stderr)\n"
                        "    sys.exit(3)\n"
                        "if step != 'crash':\n"
                        "    open(sys.argv[3], 'w').write('{\\\\rtf1 converted}')\n"
                        "    print('stored', flush=True)\n"
                        "if step != 'store':\n"
                        "    os.kill(os.getpid(), signal.SIGSEGV)\n");
  struct st_Case
  {
    const char* qccz_Plan;
    bool b_Done;
    unsigned n_Tries;
    const char* qccz_Reason;  // a part of the reason of a failure
  } aso_Cases[] = {
    {"store", true, 1, ""},
    {"store-crash", true, 1, ""},
    {"crash store", true, 2, ""},
    {"crash crash store-crash", true, 3, ""},
    {"crash", false, CT_OfficeConverter::sn_BridgeTries, "killed by signal 11 3 times"},
    {"refuse", false, 1, "cannot store it"},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Plan);
    sv_Write("plan", so.qccz_Plan);
    std::filesystem::remove(m_o_Folder + "/tries");
    std::filesystem::remove(m_o_Folder + "/output.rtf");
    CT_OfficeConverter o_Converter(m_o_Folder + "/soffice", m_o_Folder + "/work", m_o_Folder + "/script.py");
    std::string o_Reason;
    EXPECT_EQ(o_Converter.b_Convert(m_o_Folder + "/input.odt", m_o_Folder + "/output.rtf", &o_Reason), so.b_Done)
      << o_Reason;
    EXPECT_EQ(o_Read("tries").size(), so.n_Tries);
    if (so.b_Done)
      EXPECT_EQ(o_Read("output.rtf"), "{\\rtf1 converted}");
    else
      EXPECT_NE(o_Reason.find(so.qccz_Reason), std::string::npos) << o_Reason;
  }
}
}  // namespace
