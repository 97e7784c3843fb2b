// CT_LV_FileProcessing::v_CountTokens: what one segment adds to the counts
// of a batch run (FileProcessing.h, Counter.h).
#include "GUI/Batch/FileProcessing.h"

#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TextTokenStream.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
// User-defined token classes are numbered from here.
constexpr unsigned sn_FirstUserClass = 32;

// The text a note placeholder stands for ("{\footnote fn}"): the note's
// own text is a unit of its own and counted there.
bool sb_IsPlaceholder(const CT_TokenArray* pcco_Tokens)
{
  std::u16string o_Text;
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
    o_Text += pcco_Tokens->pcco_GetAt(n)->vpcco_GetString()->o_GetText();
  return o_Text == u"fn";
}

// b_NotesAreUnits: the context yields a note's sentences as units of their
// own (multi-segment footnotes), which count its words; the segment holding
// the note then counts it as a sub-segment only.
void sv_Count(const CT_TokenArray* pcco_Tokens, st_LV_Counts* pso, CT_TranslationMemory* pco_TM, bool b_Nested,
              bool b_NotesAreUnits)
{
  using C = st_LV_Counts;
  auto& an = pso->an_Counts;
  an[C::es_Segments] = 1;
  for (unsigned n = pcco_Tokens->n_GetCount(); n >= 1; --n)
  {
    const CT_Token* pcco = pcco_Tokens->pcco_GetAt(n);
    const CT_Token::et_Type eo_Type = pcco->eo_GetType();
    const uint32_t n_Length = static_cast<uint32_t>(pcco->vpcco_GetString()->vn_GetLength());
    if (eo_Type != CT_Token::es_Predefined)
    {
      an[C::es_Characters] += n_Length;
      if (eo_Type != CT_Token::es_Punct)
        ++an[C::es_Words];
    }
    switch (eo_Type)
    {
    case CT_Token::es_Num:
    case CT_Token::es_Nrng:
    case CT_Token::es_Money:
      ++an[C::es_Numbers];
      break;
    case CT_Token::es_Acr:
      ++an[C::es_Acronyms];
      break;
    case CT_Token::es_Date:
      ++an[C::es_Dates];
      break;
    case CT_Token::es_Time:
      ++an[C::es_Times];
      break;
    case CT_Token::es_Measure:
      ++an[C::es_Measures];
      break;
    case CT_Token::es_Pn:
      ++an[C::es_PNTokens];
      break;
    case CT_Token::es_UserDefined:
      if (pcco->n_GetUserType() >= sn_FirstUserClass)
        ++an[C::es_UserClassTokens];
      break;
    default:
      break;
    }
    if (eo_Type != CT_Token::es_Predefined)
      continue;
    const unsigned n_Kind = pcco->n_GetUserType();
    switch (n_Kind)
    {
    case CT_TextTokenStream::es_Field:
      ++an[C::es_Fields];
      break;
    case CT_TextTokenStream::es_Tag:
      ++an[C::es_Tags];
      break;
    case CT_TextTokenStream::es_PopupJump - 1:
    case CT_TextTokenStream::es_PopupJump:
      ++an[C::es_PopupJumps];
      break;
    default:
      break;
    }
    const bool b_SubSegment = n_Kind == CT_TextTokenStream::es_Note || n_Kind == CT_TextTokenStream::es_IndexEntry ||
                              n_Kind == CT_TextTokenStream::es_ContentsEntry;
    if (!b_SubSegment)
    {
      ++an[C::es_Placeables];
      continue;
    }
    // A note or entry: its text is a sub-segment, and its words are the
    // segment's too. Texts inside it are not descended into again (a note
    // holds no notes; damaged input must not lead us deeper).
    const CT_RTF_Item* pcco_Item = CT_TURecord::spcco_TokenItem(pcco);
    CT_CString o_Text;
    unsigned n_From = 0, n_To = 0;
    if (pcco_Item == nullptr || CT_TextActors::spco_GetSubSegmentText(pcco_Item, &n_From, &n_To, &o_Text) == nullptr)
      continue;
    ++an[C::es_SubSegments];
    if (o_Text.vb_IsEmpty() || b_Nested || pco_TM == nullptr ||
        (b_NotesAreUnits && n_Kind == CT_TextTokenStream::es_Note))
      continue;
    CT_TURecord o_Record(pco_TM);
    o_Record.v_SetSourceSegment(&o_Text);
    const CT_TokenArray* pcco_SubTokens = o_Record.pcco_GetSourceTokens();
    QLX_RETURN_IF_ERROR();
    if (sb_IsPlaceholder(pcco_SubTokens))
      continue;
    // The sub-segment's own tokens, without setting segments again.
    st_LV_Counts so_Sub;
    sv_Count(pcco_SubTokens, &so_Sub, pco_TM, true, b_NotesAreUnits);
    QLX_RETURN_IF_ERROR();
    so_Sub.an_Counts[C::es_Segments] = 0;
    pso->v_Add(so_Sub);
  }
}
}  // namespace

void CT_LV_FileProcessing::v_CountTokens(const CT_TokenArray* pcco_Tokens, st_LV_Counts* pso_Counts)
{
  sv_Count(pcco_Tokens, pso_Counts, m_pco_TM, false, m_b_MultiSegmentFootnotes != 0);
  QLX_RETURN_IF_ERROR();
}
