// The trace output of the group kinds with content of their own: footnote,
// endnote, annotation, index entry, contents entry, field and black box,
// each with every part it prints; the trace is the golden file.
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Foundation/Text/tests/ItemLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace item_layout;

namespace
{
// A path that can't be opened gives an empty string, because the insertion of a stream buffer that
// yields no characters only sets the fail state of o. A golden file that is missing thus shows up
// as a text mismatch, not as an error of its own.
std::string o_ReadFile(const char* qccz_Path)
{
  std::ifstream o_In(qccz_Path, std::ios::binary);
  std::ostringstream o;
  o << o_In.rdbuf();
  return o.str();
}

// Builds the text straight into the object's own content and passes that same content to
// vv_SetContent, after the reference is set. An implementation of vv_SetContent therefore has to
// cope with its argument being the content it already holds.
template <class T>
T* pco_Kind(const std::string& o_Reference, const std::string& o_Content)
{
  auto* pco = new T;
  v_Build(pco->pcco_GetContent(), o_Content);
  CT_RTF_Text o_Text;
  v_Build(&o_Text, o_Reference);
  pco->v_SetTextReference(&o_Text);
  pco->vv_SetContent(pco->pcco_GetContent());
  return pco;
}

template <class T>
T* pco_Kind(const std::string& o_Content)
{
  // The local text ends with this function, so nothing in the returned object may still depend on
  // it.
  auto* pco = new T;
  CT_RTF_Text o_Text;
  v_Build(&o_Text, o_Content);
  pco->vv_SetContent(&o_Text);
  return pco;
}
}  // namespace

TEST(GroupKindsTrace, EveryKindPrintsAsTheGoldenFile)
{
  CT_RTF_Text o_Text;
  o_Text.v_InTakeItem(0, pco_Kind<CT_RTF_Note>("<NoteReference>", "^|<NoteReference>| Note text"));
  o_Text.v_InTakeItem(0, pco_Kind<CT_RTF_Note>("*", "[ftnalt]|*|  "));
  auto* pco_Annotation = new CT_RTF_Annotation("7", "JD");
  CT_RTF_Text o_Content;
  v_Build(&o_Content, "{atnref:3}|<AnnotationReference>| Comment");
  pco_Annotation->vv_SetContent(&o_Content);
  o_Text.v_InTakeItem(0, pco_Annotation);
  o_Text.v_InTakeItem(0, pco_Kind<CT_RTF_IndexEntry>("[bxe]|{txe:see}|Main|<Subentry>|Sub"));
  o_Text.v_InTakeItem(0, pco_Kind<CT_RTF_ContentsEntry>("[tcl2]|Chapter"));
  o_Text.v_InTakeItem(0, pco_Kind<CT_RTF_Field>("{fldinst:PAGE|[fldalt]}|{fldrslt:3}"));
  auto* pco_Box = new CT_RTF_BlackBox;
  pco_Box->vv_SetID("BB", 2);
  pco_Box->pco_GetBuffer()->v_Append("abc", 3);
  o_Text.v_InTakeItem(0, pco_Box);
  o_Text.v_InTakeItem(0, new CT_RTF_Note);

  char* qc_Memory = nullptr;
  size_t n_Memory = 0;
  CT_RTF_Out::sv_Init(open_memstream(&qc_Memory, &n_Memory));
  o_Text.v_Print(1);
  CT_RTF_Out::sv_Output("|\n");
  CT_RTF_Out::sv_Exit();  // closes and flushes the stream
  // open_memstream brings the pointer and the length up to date only on a flush or close, so both
  // are read after sv_Exit. The buffer then belongs to the test, which copies it by length and
  // frees it.
  const std::string o_Trace(qc_Memory, n_Memory);
  free(qc_Memory);
  EXPECT_EQ(o_Trace, o_ReadFile(QUELIX_TEXT_TEST_DATA "/group-kinds.trace"));
}
