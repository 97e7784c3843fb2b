// CT_TURecord: the parsed texts, token arrays and identity key built from
// the stored segments, and the paragraph formattings (TURecord.h).
#include "TranslationMemory/TURecord.h"

#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenClass.h"
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Containers/HashFunction.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "TranslationMemory/TextTokenStream.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/TranslationMemory.h"

#include <malloc.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

CT_RTF_Text* CT_TURecord::pco_ParseSegment(CT_RTF_Text* pco_Out, unsigned n_Primary, unsigned n_Sub, int i_Mode)
{
  const char* pcc_Stored = pc_GetSegment(n_Primary, n_Sub);
  if (pcc_Stored == nullptr)
  {
    pco_Out->v_Set();
    return pco_Out;
  }
  const CT_CString o_Stored(pcc_Stored);
  const unsigned n_LanguageID = CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
  if (m_pco_TM != nullptr)
    m_pco_TM->v_ParseFragment(pco_Out, &o_Stored, n_LanguageID, m_pco_FontHeader, m_pco_StyleHeader);
  else
    CT_TranslationMemory::sv_ParseStoredText(pco_Out, &o_Stored, n_LanguageID, m_pco_FontHeader, m_pco_StyleHeader,
                                             nullptr);
  QLX_RETURN_IF_ERROR(nullptr);
  if (m_pco_FontHeader != nullptr && m_pco_StyleHeader != nullptr)
    v_StoreMapped(pco_Out, o_Stored.o_GetText(), n_Primary, n_Sub);
  QLX_RETURN_IF_ERROR(nullptr);
  // The text is one segment of its side; its sub-segment markers (notes,
  // index entries kept elsewhere) become its sub-segments.
  CT_RTF_BuildCoarseSegments(
    nullptr, pco_Out, i_Mode == es_TargetMode ? CT_RTF_CoarseSegment::es_Target : CT_RTF_CoarseSegment::es_Source, 1,
    0);
  QLX_RETURN_IF_ERROR(nullptr);
  // The record's paragraph formatting of this side, when it has one,
  // becomes the paragraph's.
  const CT_RTF_Formatting* pcco_Formatting = i_Mode == es_TargetMode ? m_pco_TargetFormatting : m_pco_SourceFormatting;
  if (pcco_Formatting != nullptr)
    if (CT_RTF_Item* pco_Item = pco_Out->pco_InGetItem(1, -1, 1, {CT_RTF_Paragraph::spcco_GetType()}))
      static_cast<CT_RTF_Paragraph*>(pco_Item)->v_SetFormatting(pcco_Formatting);
  return pco_Out;
}

void CT_TURecord::v_StoreMapped(CT_RTF_Text* pco_Text, std::string_view o_Stored, unsigned n_Primary, unsigned n_Sub)
{
  // A record with headers of its own reads text numbered by another font
  // table and style sheet (an exchange file's); the parse gave it the TM's
  // numbers. Languages are the segment's own, so \lang words go, and a
  // text that spoke of fonts, styles or languages is stored in the TM's
  // numbering, once: the next parse finds nothing left to map.
  static const unsigned sh_Lang = CT_RTF_Control::sh_GetControl("lang");
  const bool b_Lang = o_Stored.find("\\lang") != std::string_view::npos;
  if (b_Lang)
    pco_Text->b_GiveFormatting(2, -1, sh_Lang);
  if (!b_Lang && o_Stored.find("\\f") == std::string_view::npos && o_Stored.find("\\cs") == std::string_view::npos)
    return;
  if (pco_Text->n_GetItems() < 2)
    return;
  CT_MemoryOutput o_Out;
  CT_RTF_EmitDatabase(o_Out, pco_Text, 2, pco_Text->n_GetItems(), 1);
  const std::string o_Bytes(o_Out.o_GetBytes());
  if (!o_Bytes.empty())
    v_SetSegment(o_Bytes.c_str(), n_Primary, n_Sub, false);
  QLX_RETURN_IF_ERROR();
}

const CT_RTF_Text* CT_TURecord::pco_GetSourceText() const
{
  if (!m_b_SourceParsed && m_pco_TM != nullptr)
  {
    auto* pco_This = const_cast<CT_TURecord*>(this);
    if (pco_This->pco_ParseSegment(&m_o_SourceText, m_pco_TM->n_GetSourcePrimary(), m_pco_TM->n_GetSourceSub(),
                                   es_SourceMode) == nullptr)
      return nullptr;
  }
  m_b_SourceParsed = true;
  return &m_o_SourceText;
}

const CT_RTF_Text* CT_TURecord::pco_GetTargetText() const
{
  if (!m_b_TargetParsed && m_pco_TM != nullptr)
  {
    auto* pco_This = const_cast<CT_TURecord*>(this);
    const st_TMLanguage* pcso = m_pco_TM->pcso_GetCurrentTarget();
    if (pco_This->pco_ParseSegment(&m_o_TargetText, pcso->n_Primary, pcso->n_Sub, es_TargetMode) == nullptr)
      return nullptr;
  }
  m_b_TargetParsed = true;
  return &m_o_TargetText;
}

namespace
{
// The characters from which a text's tokens are held compactly where a
// caller reads them in forward scans only.
constexpr unsigned sn_CompactFrom = 16384;
}  // namespace

void CT_TURecord::v_Tokenize(bool b_Source, CT_TokenArray* pco_Tokens, bool b_Compact) const
{
  pco_Tokens->v_Set(u' ');
  if (m_pco_TM == nullptr)
    return;
  const CT_RTF_Text* pcco_Text = b_Source ? pco_GetSourceText() : pco_GetTargetText();
  QLX_RETURN_IF_ERROR();
  CT_Tokenizer* pco_Tokenizer = b_Source ? m_pco_TM->pco_GetSourceTokenizer() : m_pco_TM->pco_GetTargetTokenizer();
  if (pcco_Text == nullptr || pco_Tokenizer == nullptr)
    return;
  CT_TextTokenStream o_Stream(pcco_Text, 1, -1);
  // The TM's tokenizer is shared: compact for this call only.
  if (b_Compact)
    pco_Tokenizer->v_SetCompactFrom(sn_CompactFrom);
  pco_Tokenizer->n_Tokenize(pco_Tokens, &o_Stream);
  if (b_Compact)
    pco_Tokenizer->v_SetCompactFrom(UINT_MAX);
  QLX_RETURN_IF_ERROR();
}

void CT_TURecord::v_BuildTokens(bool b_Source) const
{
  v_Tokenize(b_Source, b_Source ? &m_o_SourceTokens : &m_o_TargetTokens, false);
}

void CT_TURecord::v_ScanSourceTokens(const std::function<void(const CT_TokenArray*)>& f_Scan) const
{
  if (!m_b_SourceTokenized)
  {
    v_Tokenize(true, &m_o_SourceTokens, true);
    m_b_SourceTokenized = !m_o_SourceTokens.b_IsCompact();
  }
  f_Scan(&m_o_SourceTokens);
  if (!m_b_SourceTokenized)
    m_o_SourceTokens.v_Set(u' ');
}

bool CT_TURecord::vb_CountMatrixTokens(unsigned* pn_Count) const
{
  v_ScanSourceTokens([pn_Count](const CT_TokenArray* pcco) { *pn_Count = pcco->n_GetCount(); });
  return true;
}

const CT_TokenArray* CT_TURecord::pcco_GetSourceTokens() const
{
  if (!m_b_SourceTokenized)
  {
    v_BuildTokens(true);
    m_b_SourceTokenized = true;
  }
  return &m_o_SourceTokens;
}

const CT_TokenArray* CT_TURecord::pcco_GetTargetTokens() const
{
  if (!m_b_TargetTokenized)
  {
    v_BuildTokens(false);
    m_b_TargetTokenized = true;
  }
  return &m_o_TargetTokens;
}

namespace
{
// The name a variable token stands as in the identity key: its own class
// name, else the transfer name of its built-in class.
template <class K>
void sv_AppendClassName(K* pco_Key, const CT_Token* pcco_Token)
{
  const char16_t* qcuz_Name = pcco_Token->qcuz_GetClass();
  if (qcuz_Name != nullptr)
    pco_Key->v_Append(std::u16string_view(qcuz_Name));
}
}  // namespace

namespace
{
// A kana, an ideograph or an ideographic iteration mark.
bool sb_IsIdeographic(char16_t u)
{
  return (u >= u'\u3041' && u <= u'\u9FFF') || u == u'\u3005' || u == u'\u3006';
}

// Would the tokenizer's fall-back cutting (no rule of the language applying)
// keep the ideographic character b in the run that a ends? It cuts where
// the Unicode block changes to one of another script.
bool sb_OneRun(char16_t a, char16_t b)
{
  if (!sb_IsIdeographic(a) || !sb_IsIdeographic(b))
    return false;
  const CT_CharProperties::et_UnicodeBlock eo_A = CT_CharProperties::seo_GetUnicodeBlock(a);
  const CT_CharProperties::et_UnicodeBlock eo_B = CT_CharProperties::seo_GetUnicodeBlock(b);
  if (eo_A == eo_B)
    return true;
  const CT_CharProperties::et_Script eo_Script = CT_CharProperties::seo_GetScript(eo_B);
  return eo_Script != CT_CharProperties::es_Symbol && eo_Script == CT_CharProperties::seo_GetScript(eo_A);
}

// Appends a word's text to the key, its ideographic characters spaced as
// the fall-back cutting would have cut them.
template <class K>
void sv_AppendSpaced(K* pco_Key, std::u16string_view o_Text)
{
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    if (n > 0 && sb_IsIdeographic(o_Text[n - 1]) && sb_IsIdeographic(o_Text[n]) && !sb_OneRun(o_Text[n - 1], o_Text[n]))
      pco_Key->v_Append(u' ');
    pco_Key->v_Append(o_Text[n]);
  }
}
}  // namespace

namespace
{
// The identity key's hash (CT_IdentityMap::sn_Hash of the key as a
// CT_UString: its units up to the first 0), made as the key is, without
// the key.
class CT_KeyHash
{
public:
  void v_Append(char16_t u)
  {
    if (u == 0)
      m_b_Ended = true;
    if (!m_b_Ended)
      m_n_Hash = CT_HashFunction::sn_StepWide(m_n_Hash, u);
  }
  void v_Append(std::u16string_view o_Text)
  {
    for (const char16_t u : o_Text)
      v_Append(u);
  }
  uint32_t n_Get() const { return m_n_Hash; }

private:
  uint32_t m_n_Hash = CT_HashFunction::sn_WideStart;
  bool m_b_Ended = false;
};

// The identity key of a source's tokens (placeables by the TM's switches;
// without a TM every token is a word) appended to an empty key: a
// CT_UString, or a CT_KeyHash for its hash, or a CT_KeyLength.
template <class K>
void sv_MakeIdentityKey(const CT_TranslationMemory* pcco_TM, const CT_TokenArray* pcco_Tokens, K* pco_Key)
{
  // Words are spaced; the words of scripts without blanks (Japanese,
  // Chinese) as the runs the tokenizer's fall-back cuts, whatever finer
  // words the language's rules make of them, so that the key (and the
  // identity maps of existing TMs) do not depend on those rules.
  char16_t u_Last = 0;
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
  {
    const CT_Token* pcco_Token = pcco_Tokens->pcco_GetAt(n);
    const unsigned n_Type = pcco_Token->eo_GetType();
    const std::u16string_view o_Text = pcco_Token->vpcco_GetString()->o_GetText();
    const bool b_Word = pcco_TM == nullptr || !pcco_TM->b_IsPlaceableType(n_Type);
    if (n > 1 && n_Type != CT_Token::es_Punct && !(b_Word && !o_Text.empty() && sb_OneRun(u_Last, o_Text.front())))
      pco_Key->v_Append(u' ');
    u_Last = b_Word && !o_Text.empty() ? o_Text.back() : 0;
    if (b_Word)
    {
      sv_AppendSpaced(pco_Key, o_Text);
      continue;
    }
    switch (n_Type)
    {
    case CT_Token::es_Acr:
    case CT_Token::es_Num:
    case CT_Token::es_Nrng:
    case CT_Token::es_Date:
    case CT_Token::es_Time:
    case CT_Token::es_Measure:
    case CT_Token::es_Pn:
    case CT_Token::es_Money:
      sv_AppendClassName(pco_Key, pcco_Token);
      break;
    case CT_Token::es_Predefined:
    case CT_Token::es_UserDefined:
      pco_Key->v_Append(std::u16string_view(u"xtk"));
      sv_AppendClassName(pco_Key, pcco_Token);
      break;
    default:
      break;
    }
  }
}

// The identity key's length, counted as the key is made.
class CT_KeyLength
{
public:
  void v_Append(char16_t) { ++m_n_Length; }
  void v_Append(std::u16string_view o_Text) { m_n_Length += o_Text.size(); }
  size_t n_Get() const { return m_n_Length; }

private:
  size_t m_n_Length = 0;
};

// The identity key as text into *pco_Key. The key is counted first and
// made in one block of its size: grown as it is made, a long segment's key
// would at one moment be held twice (the old block and the new).
void sv_MakeIdentityKeyText(const CT_TranslationMemory* pcco_TM, const CT_TokenArray* pcco_Tokens, CT_UString* pco_Key)
{
  pco_Key->vv_Clear();
  CT_KeyLength o_Length;
  sv_MakeIdentityKey(pcco_TM, pcco_Tokens, &o_Length);
  pco_Key->v_Insert(0, u' ', o_Length.n_Get());
  pco_Key->vv_Truncate(0);
  sv_MakeIdentityKey(pcco_TM, pcco_Tokens, pco_Key);
}

// A source text parsed on the record's thread, its tokens and key.
class CT_TUViews final : public CT_MatrixRecord::CT_Views
{
public:
  void vv_Shrink() override
  {
    const bool b_Long = o_Tokens.n_GetCount() > sn_LongSegment;
    o_Tokens.v_Set(u' ');
    pcco_Tokens = nullptr;
    o_Text.v_Set();
    // A long segment's tokens were many small blocks of this thread's heap:
    // they go back to the system now, so that the next pass over the
    // segment on another thread (the import's add, a rebuild) does not add
    // its peak to theirs.
    if (b_Long)
      ::malloc_trim(0);
  }
  static constexpr unsigned sn_LongSegment = 16384;  // tokens
  CT_RTF_Text o_Text;
  CT_TokenArray o_Tokens{u' '};
  CT_UString o_Key;
};

class CT_TUViewBuilder final : public CT_MatrixRecord::CT_ViewBuilder
{
public:
  CT_TUViewBuilder(const CT_TranslationMemory* pcco_TM, std::unique_ptr<CT_Tokenizer> po_Tokenizer)
    : m_pcco_TM(pcco_TM), m_po_Tokenizer(std::move(po_Tokenizer))
  {
    // The key and the plan read the tokens in forward scans: a long
    // segment's are held compactly.
    m_po_Tokenizer->v_SetCompactFrom(sn_CompactFrom);
  }
  // As the record's own tokens (v_BuildTokens) and key.
  void vv_Build(CT_MatrixRecord::CT_Views* pco) override
  {
    auto* pco_Views = static_cast<CT_TUViews*>(pco);
    CT_TextTokenStream o_Stream(&pco_Views->o_Text, 1, -1);
    m_po_Tokenizer->n_Tokenize(&pco_Views->o_Tokens, &o_Stream);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      return;
    }
    if (pco_Views->b_KeyHashOnly)
    {
      CT_KeyHash o_Hash;
      sv_MakeIdentityKey(m_pcco_TM, &pco_Views->o_Tokens, &o_Hash);
      pco_Views->n_KeyHash = o_Hash.n_Get();
      pco_Views->b_KeyHashed = true;
    }
    else
    {
      sv_MakeIdentityKeyText(m_pcco_TM, &pco_Views->o_Tokens, &pco_Views->o_Key);
      pco_Views->pcco_Key = &pco_Views->o_Key;
    }
    pco_Views->pcco_Tokens = &pco_Views->o_Tokens;
  }

private:
  const CT_TranslationMemory* m_pcco_TM;
  std::unique_ptr<CT_Tokenizer> m_po_Tokenizer;
};
}  // namespace

const CT_String* CT_TURecord::vpcco_GetIdentityKey() const
{
  if (m_b_KeyBuilt)
    return &m_o_IdentityKey;
  v_ScanSourceTokens([this](const CT_TokenArray* pcco) { sv_MakeIdentityKeyText(m_pco_TM, pcco, &m_o_IdentityKey); });
  m_b_KeyBuilt = true;
  return &m_o_IdentityKey;
}

void CT_TURecord::v_TakeIdentityKey(const CT_String* pcco_Key)
{
  // A wide key (the views' own) is shared, not copied.
  if (const auto* pcco_Wide = dynamic_cast<const CT_UString*>(pcco_Key))
    m_o_IdentityKey = *pcco_Wide;
  else
    m_o_IdentityKey.v_Set(pcco_Key);
  m_b_KeyBuilt = true;
}

std::unique_ptr<CT_MatrixRecord::CT_ViewBuilder> CT_TURecord::vpo_MakeViewBuilder()
{
  if (m_pco_TM == nullptr || m_pco_FontHeader != nullptr || m_pco_StyleHeader != nullptr)
    return nullptr;
  std::unique_ptr<CT_Tokenizer> po_Tokenizer = m_pco_TM->po_MakeSourceTokenizer();
  if (!po_Tokenizer)
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return nullptr;
  }
  return std::make_unique<CT_TUViewBuilder>(m_pco_TM, std::move(po_Tokenizer));
}

std::unique_ptr<CT_MatrixRecord::CT_Views> CT_TURecord::vpo_StartViews()
{
  if (m_pco_TM == nullptr || m_pco_FontHeader != nullptr || m_pco_StyleHeader != nullptr)
    return nullptr;
  auto po = std::make_unique<CT_TUViews>();
  if (pco_ParseSegment(&po->o_Text, m_pco_TM->n_GetSourcePrimary(), m_pco_TM->n_GetSourceSub(), es_SourceMode) ==
      nullptr)
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return nullptr;
  }
  return po;
}

void CT_TURecord::v_ResetFormatting()
{
  if (m_pco_SourceFormatting == nullptr)
    m_pco_SourceFormatting = new CT_RTF_Formatting;
  if (m_pco_TargetFormatting == nullptr)
    m_pco_TargetFormatting = new CT_RTF_Formatting;
  m_pco_SourceFormatting->v_Set();
  m_pco_TargetFormatting->v_Set();
  if (m_pco_TM != nullptr)
  {
    m_pco_SourceFormatting->v_Set(m_pco_TM->pcco_GetDefaultSourceFormatting(), 0);
    m_pco_TargetFormatting->v_Set(m_pco_TM->pcco_GetDefaultTargetFormatting(), 0);
  }
}

void CT_TURecord::v_SetFormatting(const CT_RTF_Formatting* pcco_Formatting)
{
  static const unsigned sh_NoSuperSub = CT_RTF_Control::sh_GetControl("nosupersub");
  if (m_pco_SourceFormatting == nullptr)
    m_pco_SourceFormatting = new CT_RTF_Formatting;
  if (m_pco_TargetFormatting == nullptr)
    m_pco_TargetFormatting = new CT_RTF_Formatting;
  m_pco_SourceFormatting->v_Set(pcco_Formatting, 0);
  m_pco_SourceFormatting->n_TakeMeltItem(CT_RTF_Formatting::es_Take, sh_NoSuperSub, 0, nullptr);
  m_pco_TargetFormatting->v_Set(m_pco_SourceFormatting, 0);
  if (m_pco_TM != nullptr)
    m_pco_TM->v_MakeTargetFormatting(m_pco_TargetFormatting, nullptr);
}

const CT_RTF_Formatting* CT_TURecord::pcco_GetSourceFormatting() const
{
  if (m_pco_SourceFormatting != nullptr || m_pco_TM == nullptr)
    return m_pco_SourceFormatting;
  return m_pco_TM->pcco_GetDefaultSourceFormatting();
}

const CT_RTF_Formatting* CT_TURecord::pcco_GetTargetFormatting() const
{
  if (m_pco_TargetFormatting != nullptr || m_pco_TM == nullptr)
    return m_pco_TargetFormatting;
  return m_pco_TM->pcco_GetDefaultTargetFormatting();
}
