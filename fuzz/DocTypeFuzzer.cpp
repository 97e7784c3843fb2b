// Type detection of a listed document over fuzzed heads. The first byte picks
// the file's extension, the rest is the file's head. The type must be one of
// the codes, must not depend on bytes past the head size, must carry the
// Unicode bit only for a file with a byte-order mark, and an extension that
// decides the type must decide it whatever the head holds. The head bytes
// also serve as a path for the written-back name, which must keep the folder.
#include "GUI/Batch/DocumentType.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* qcb_Data, size_t n_Size)
{
  using namespace QuelixBatch;
  static constexpr std::array<std::u16string_view, 6> ao_Extensions{u"", u"txt", u"HTM", u"sgml", u"Tmx", u"doc"};
  if (n_Size == 0)
    return 0;
  const std::u16string_view o_Extension = ao_Extensions[qcb_Data[0] % ao_Extensions.size()];
  const uint8_t* qcb_Head = qcb_Data + 1;
  const size_t n_Head = n_Size - 1;

  const unsigned n_Type = sn_DocumentType(o_Extension, qcb_Head, n_Head);
  const unsigned n_Kind = sn_TypeKind(n_Type);
  if (n_Kind != et_TypeWordPerfect && n_Kind != et_TypeRTF && n_Kind != et_TypeWordProcessor && n_Kind != et_TypeHTML &&
      n_Kind != et_TypeSGML && n_Kind != et_TypeTMX)
    std::abort();
  const bool b_Mark =
    n_Head >= 2 && ((qcb_Head[0] == 0xFF && qcb_Head[1] == 0xFE) || (qcb_Head[0] == 0xFE && qcb_Head[1] == 0xFF));
  if ((n_Type & et_TypeUnicodeBit) && !b_Mark)
    std::abort();
  if (n_Head > sn_HeadBytes && sn_DocumentType(o_Extension, qcb_Head, sn_HeadBytes) != n_Type)
    std::abort();
  if (!o_Extension.empty() && o_Extension != u"txt" && o_Extension != u"doc" &&
      n_Type != sn_DocumentType(o_Extension, "", 0) + (b_Mark ? 1u : 0u))
    std::abort();

  std::u16string o_Path(qcb_Head, qcb_Head + std::min<size_t>(n_Head, 256));
  const size_t n_Slash = o_Path.rfind(u'/');
  const std::u16string o_Name = o_WrittenBackName(o_Path, u"doc");
  if (n_Slash != std::u16string::npos && o_Name.compare(0, n_Slash + 1, o_Path, 0, n_Slash + 1) != 0)
    std::abort();
  return 0;
}
