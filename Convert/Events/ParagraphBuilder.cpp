// The paragraph builder of the markup readers (ParagraphBuilder.h).
#include "Convert/Events/ParagraphBuilder.h"

#include "Convert/Events/Emitter.h"

// Cuts the pending text into leading blanks, content and trailing blanks, and sends them in source
// order. With no paragraph open and the end due, " Hi " becomes external " ", text "Hi", a
// paragraph end and external " ".
void CT_Convert_ParagraphBuilder::v_Flush(bool b_ParagraphEnds)
{
  if (m_o_Pending.empty())
    return;
  const std::u16string_view o(m_o_Pending);
  size_t n_First = 0;
  if (!m_b_InParagraph)
    while (n_First < o.size() && sb_IsSpace(o[n_First]))
      ++n_First;
  size_t n_Last = o.size();
  // Stopping at n_First keeps an all-blank run from going out twice.
  if (b_ParagraphEnds)
    while (n_Last > n_First && sb_IsSpace(o[n_Last - 1]))
      --n_Last;
  if (n_First > 0)
    m_pco_Emitter->vv_Tag(o.substr(0, n_First), CT_Convert_Emitter::es_External);
  if (n_Last > n_First)
  {
    m_pco_Emitter->vv_Text(o.substr(n_First, n_Last - n_First));
    m_b_InParagraph = true;
  }
  if (n_Last < o.size())
  {
    // The paragraph may be open from an earlier internal tag even when this text is all blank.
    if (m_b_InParagraph)
    {
      m_pco_Emitter->vv_EndParagraph();
      m_b_InParagraph = false;
    }
    m_pco_Emitter->vv_Tag(o.substr(n_Last), CT_Convert_Emitter::es_External);
  }
  m_o_Pending.clear();
}

void CT_Convert_ParagraphBuilder::v_Internal(std::u16string_view o_Tag)
{
  v_Flush(false);
  m_pco_Emitter->vv_Tag(o_Tag, CT_Convert_Emitter::es_Internal);
  m_b_InParagraph = true;
}

void CT_Convert_ParagraphBuilder::v_External(std::u16string_view o_Tag)
{
  v_Flush(true);
  // The flush has already ended the paragraph if it found trailing blanks; the flag prevents a
  // second end.
  if (m_b_InParagraph)
  {
    m_pco_Emitter->vv_EndParagraph();
    m_b_InParagraph = false;
  }
  m_pco_Emitter->vv_Tag(o_Tag, CT_Convert_Emitter::es_External);
}

void CT_Convert_ParagraphBuilder::v_Finish()
{
  v_Flush(true);
  if (m_b_InParagraph)
    m_pco_Emitter->vv_EndParagraph();
  m_b_InParagraph = false;
}
