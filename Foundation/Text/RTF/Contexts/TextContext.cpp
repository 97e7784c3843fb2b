// The text context: lifecycle, settings and the current position
// (TextContext.h).
#include "Foundation/Text/RTF/Contexts/TextContext.h"

#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Contexts/TextContextInt.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Streams/Input.h"

// Keeps the settings and working state of a translation session: two headers, languages, colours,
// group patterns, the text being worked on, the current unit and a position item that marks the
// current place. The constructors, the resets and the destructor share three helpers that set up,
// release and copy. Patterns, tag formatting and the output file are owned here, while text, input
// and segments are just pointed to. The position lives inside the text it marks and moves with
// v_SetCurrent.
const text_context::st_Words& text_context::so_Words()
{
  static const st_Words so;
  return so;
}

const char16_t CT_TextContext::sauz_EmptyParagraph[] = u"empty paragraph";
const char16_t CT_TextContext::sauz_NothingToTranslate[] = u"nothing to translate";
const char16_t CT_TextContext::sauz_CursorNotInTU[] = u"cursor not in translation unit";
const char16_t CT_TextContext::sauz_NoEndingPar[] = u"end of paragraph not found";

CT_TextContext::CT_TextContext()
{
  v_Init();
}

CT_TextContext::CT_TextContext(const CT_TextContext* pcco_Other)
{
  v_Init();
  v_CopyConfiguration(pcco_Other);
}

CT_TextContext::~CT_TextContext()
{
  v_Release();
}

// Sets pointers without freeing what they held, so on a used context v_Release has to run first,
// or the old patterns would leak.
void CT_TextContext::v_Init()
{
  m_pco_Input = nullptr;
  m_pco_Text = nullptr;
  m_pco_Source = m_pco_Target = m_pco_Virgin = nullptr;
  m_b_VirginSource = 0;
  m_i_SourceLanguage = m_i_TargetLanguage = 1024;
  m_n_SourceColor = m_n_ExactColor = m_n_FuzzyColor = 0;
  m_pco_FirstSentence = m_pco_LastSentence = nullptr;
  m_pco_Current = nullptr;
  // The old header starts with empty tables, so its users find them in place.
  // CT_TextActors::sv_ParseRTF takes a header that has a style sheet as already read and does not
  // parse one from the input.
  m_o_OldHeader.v_TakeColorTable(new CT_RTF_ColorTable);
  m_o_OldHeader.v_TakeFontTable(new CT_RTF_FontTable);
  m_o_OldHeader.v_TakeStyleSheet(new CT_RTF_StyleSheet);
  m_o_OldHeader.v_TakeFileTable(new CT_RTF_FileTable);
  m_pco_Patterns = new CT_RTF_GroupPatterns;
}

// Frees the three owned objects and sets their pointers to null, so a second call does no harm.
// Text, input, segments and position are not deleted.
void CT_TextContext::v_Release()
{
  delete m_pco_TagFormatting;
  m_pco_TagFormatting = nullptr;
  delete m_pco_Patterns;
  m_pco_Patterns = nullptr;
  delete m_pco_OutputFile;
  m_pco_OutputFile = nullptr;
}

// Copies settings, not work in progress: input, text, unit, position and output file stay as
// v_Init left them. It expects a pattern list to exist and the tag formatting to be null, as the
// pointer is overwritten without a delete.
void CT_TextContext::v_CopyConfiguration(const CT_TextContext* pcco_Other)
{
  m_o_OldHeader.v_Set(&pcco_Other->m_o_OldHeader);
  m_o_NewHeader.v_Set(&pcco_Other->m_o_NewHeader);
  m_o_Segmentator.v_Set(&pcco_Other->m_o_Segmentator);
  m_i_SourceLanguage = pcco_Other->m_i_SourceLanguage;
  m_i_TargetLanguage = pcco_Other->m_i_TargetLanguage;
  m_n_SourceColor = pcco_Other->m_n_SourceColor;
  m_n_ExactColor = pcco_Other->m_n_ExactColor;
  m_n_FuzzyColor = pcco_Other->m_n_FuzzyColor;
  m_pco_Patterns->v_Set(pcco_Other->m_pco_Patterns);
  // The formatting is duplicated rather than shared, because each context deletes its own.
  if (pcco_Other->m_pco_TagFormatting)
    m_pco_TagFormatting = new CT_RTF_Formatting(pcco_Other->m_pco_TagFormatting, 0);
}

void CT_TextContext::v_Set()
{
  // Release comes before v_Init, which creates a new pattern list over the old pointer.
  v_Release();
  for (CT_RTF_Header* pco : {&m_o_OldHeader, &m_o_NewHeader})
  {
    pco->v_Set();
    pco->pco_GetText()->v_Set();
  }
  m_o_Segmentator.v_Set();
  v_Init();
}

void CT_TextContext::v_Set(const CT_TextContext* pcco_Other)
{
  // Without this test, setting a context from itself would delete the patterns and tag formatting
  // before they could be copied.
  if (pcco_Other == this)
    return;
  v_Release();
  for (CT_RTF_Header* pco : {&m_o_OldHeader, &m_o_NewHeader})
    pco->pco_GetText()->v_Set();
  m_o_OldHeader.v_Set();
  v_Init();
  v_CopyConfiguration(pcco_Other);
}

uint64_t CT_TextContext::vn_GetOffset() const
{
  // Without an input the offset is 0, the same as at the start of one.
  return m_pco_Input ? m_pco_Input->vn_GetOffset() : 0;
}

unsigned CT_TextContext::n_GetGroupPatterns() const
{
  return m_pco_Patterns->n_GetPatterns();
}

// Needs a current position: v_SetCurrent must have been called with a text before, as the pointer
// is used unchecked.
void CT_TextContext::v_GetCurrent(CT_RTF_Text** ppco_Text, unsigned* pn_Index) const
{
  *ppco_Text = m_pco_Current->pco_GetText();
  *pn_Index = m_pco_Current->n_GetTextItem();
}

void CT_TextContext::v_SetOutputFile(const char16_t* qcuz_Path)
{
  // The previous file object goes first, even if the path is the same. A null path leaves the
  // context without an output file.
  delete m_pco_OutputFile;
  m_pco_OutputFile = qcuz_Path ? new CT_WinFile(std::u16string_view(qcuz_Path)) : nullptr;
}

void CT_TextContext::v_SetTagFormatting(const CT_RTF_Style* pcco_Style)
{
  static const unsigned sh_CS = CT_RTF_Control::sh_GetControl("cs");
  delete m_pco_TagFormatting;
  m_pco_TagFormatting = new CT_RTF_Formatting;
  // The style's number goes in as \cs before the formatting the style switches on, so the result
  // carries both the reference to the style and its effect.
  m_pco_TagFormatting->n_TakeItem(sh_CS, pcco_Style->i_GetNumber(), nullptr);
  m_pco_TagFormatting->v_Take(pcco_Style->pcco_GetOnFormatting());
}

void CT_TextContext::v_AtTakeGroupPattern(unsigned n_Position, CT_RTF_GroupPattern* pco_Pattern)
{
  m_pco_Patterns->v_AtTakePattern(n_Position, pco_Pattern);
}

CT_RTF_GroupPattern* CT_TextContext::pco_AtGiveGroupPattern(unsigned n_Position)
{
  return m_pco_Patterns->pco_AtGivePattern(n_Position);
}

const CT_RTF_GroupPattern* CT_TextContext::pcco_AtGetGroupPattern(unsigned n_Position) const
{
  return m_pco_Patterns->pcco_AtGetPattern(n_Position);
}

void CT_TextContext::vv_RemoveGroupPatterns()
{
  m_pco_Patterns->v_Set();
}

void CT_TextContext::v_AddTagSupportPatterns(const CT_RTF_StyleSheet* pcco_Sheet)
{
  static const unsigned sh_CS = CT_RTF_Control::sh_GetControl("cs");
  const struct
  {
    const char16_t* qcuz_Style;
    const char* qccz_ID;
    int i_Value;
  } aso[] = {{u"quelixExternal", "EXTERNAL", 0}, {u"quelixInternal", "TAG", 3}};
  for (const auto& so : aso)
  {
    // A style missing from the sheet is skipped, so a sheet without either name adds no pattern.
    // With the default sheet, quelixInternal is \cs6 and yields a pattern with the ID TAG, value 3
    // and group style 6.
    const CT_RTF_Style* pcco_Style = pcco_Sheet->pco_GetStyle(so.qcuz_Style);
    if (!pcco_Style)
      continue;
    auto* pco = new CT_RTF_GroupPattern;
    *pco->pco_GetID() = so.qccz_ID;
    pco->v_SetValue(so.i_Value);
    pco->v_SetGroupCS(pcco_Style->i_GetNumber());
    pco->pco_GetGroup()->n_MeltItem(sh_CS, pcco_Style->i_GetNumber(), nullptr);
    m_pco_Patterns->v_AtTakePattern(0, pco);
  }
}

// Sets, moves or removes the one position item. A null text removes it, the first text creates it,
// and later calls move the same object within its text or over to another.
void CT_TextContext::v_SetCurrent(CT_RTF_Text* pco_Text, unsigned n_Index)
{
  if (!pco_Text)
  {
    if (!m_pco_Current)
      return;
    // Text and index are read before the delete, since the position cannot be asked afterwards.
    CT_RTF_Text* pco_Old = m_pco_Current->pco_GetText();
    const unsigned n_Old = m_pco_Current->n_GetTextItem();
    delete m_pco_Current;
    m_pco_Current = nullptr;
    // Inserting the position may have split a string, so its former neighbours are merged again.
    // With the position at 5, items 4 and 6 have become 4 and 5 once it is gone. The limits make
    // sure that both neighbours exist.
    if (pco_Old && n_Old > 1 && n_Old <= pco_Old->n_GetItems())
      pco_Old->v_MergeStringItems(static_cast<int>(n_Old) - 1, static_cast<int>(n_Old));
    return;
  }
  if (!m_pco_Current)
  {
    m_pco_Current = new CT_RTF_Position;
    pco_Text->v_InTakeItem(static_cast<int>(n_Index), m_pco_Current);
    return;
  }
  CT_RTF_Text* pco_Old = m_pco_Current->pco_GetText();
  const int i_Old = static_cast<int>(m_pco_Current->n_GetTextItem());
  // Within one text the item is moved in place; between texts the old one must give it up first,
  // so that two texts do not hold the same item.
  if (pco_Old == pco_Text)
    pco_Text->v_InMoveItems(static_cast<int>(n_Index), i_Old, i_Old, pco_Text);
  else
  {
    if (pco_Old)
      pco_Old->pco_InGiveItem(i_Old);
    pco_Text->v_InTakeItem(static_cast<int>(n_Index), m_pco_Current);
  }
}

void CT_TextContext::v_SetText(CT_RTF_Text* pco_Text)
{
  m_pco_Text = pco_Text;
  // The segments of the last unit belong to the previous text, so they are dropped together with
  // it.
  v_SetUnit(nullptr, nullptr, 0);
}

void CT_TextContext::v_SetUnit(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target, int b_VirginSource)
{
  m_pco_Source = pco_Source;
  m_pco_Target = pco_Target;
  // Virgin segment and sentence limits refer to the unit being left, so they are reset here and
  // have to be set again for the new one.
  m_pco_Virgin = nullptr;
  m_b_VirginSource = b_VirginSource;
  m_pco_FirstSentence = m_pco_LastSentence = nullptr;
}
