// Places in a formatted layout: locating an output point, and moving a
// caret by character, line end and word.
#include "Foundation/Interface/MultiFont/LayoutModel.h"

#include <algorithm>

// Turns an output point into a nearby place between characters, and moves a caret through a
// formatted layout. A place is a line, one of that line's fields, an offset within the field, and
// the point where the caret stands. b_LocatePoint produces all four; the public moves hand them to
// b_Move, which checks them, steps a working caret and writes the result out. Word moves are built
// from the single steps left and right. Both b_LocatePoint and b_Move refuse while the layout is
// still to be formatted.
const char16_t CT_MultiFontLayout::sauz_Delimiter[28] =
  u"\"\\/!\u00A1\u00BF?,;.:-_<>()[]{}\u00AB\u00BB=\u201E\u201C\u201D";

// The caret while a move is worked out. The point is the caller's own and changes with each step;
// line, field and offset are copies that b_Move writes back at the end.
struct CT_MultiFontLayout::st_Caret
{
  POINT* pso_Point;
  const CT_MFL_Line* pcco_Line;
  const CT_MFL_DataField* pcco_Field;
  unsigned n_Offset;
};

namespace
{
void* spv_Handle(const CT_MFL_DataField* pcco)
{
  // Goes through CT_MFL_Field before the void pointer, since a void pointer can only be read back
  // as the type it was made from.
  return static_cast<CT_MFL_Field*>(const_cast<CT_MFL_DataField*>(pcco));
}

}  // namespace

unsigned CT_MultiFontLayout::n_LineEndX(const CT_MFL_Line* pcco_Line, const CT_MFL_DataField* pcco_Last) const
{
  // A break has no length: its only place is where it starts.
  return pco_AsBreakField(pcco_Last) ? n_GetFieldXFromOffset(pcco_Line, pcco_Last)
                                     : pcco_Line->n_XOffset + pcco_Line->n_Width;
}

int CT_MultiFontLayout::i_CaretY(const CT_MFL_Line* pcco_Line) const
{
  // Taken in 64 bits so that a line above the view comes out negative instead of wrapping. A line
  // at 200 with baseline 15 and a view scrolled by 150 gives 200 + 15 - 150 - 6 = 59, the same
  // height b_LocatePoint sets.
  return static_cast<int>(int64_t{pcco_Line->n_YTotal} + n_GetBaseline(pcco_Line) - m_n_YOffset) - 6;
}

// Picks the line by y, then the field by x, then the character within it, and moves the point onto
// the place found. The first early return leaves the outputs untouched; a line without fields sets
// them to null and 0. With a bracket hit, line, field and offset still name the character place.
bool CT_MultiFontLayout::b_LocatePoint(HDC h_DC, bool b_WithBrackets, POINT* pso_Point, void** ppv_Line,
                                       void** ppv_Field, unsigned* pn_Offset, void** ppv_Bracket) const
{
  if (m_apco_Lines.empty() || !m_n_TopLine || m_b_ToFormat)
    return false;
  pso_Point->y = std::max<LONG>(pso_Point->y, 0);
  // The nearer line, the gaps between lines split in the middle; never above the top line.
  const CT_MFL_Line* pcco_Line =
    pcco_FindLine(static_cast<int>(std::min<int64_t>(int64_t{pso_Point->y} + m_n_YOffset, 0x7fffffff)));
  if (pcco_Line->n_Index < m_n_TopLine)
    pcco_Line = pcco_GetLine(m_n_TopLine);
  *ppv_Line = const_cast<CT_MFL_Line*>(pcco_Line);
  if (ppv_Bracket)
    *ppv_Bracket = nullptr;
  const std::vector<const CT_MFL_DataField*> apcco_Fields = apcco_LineFields(pcco_Line);
  if (apcco_Fields.empty())
  {
    *ppv_Line = *ppv_Field = nullptr;
    *pn_Offset = 0;
    return false;
  }

  const LONG x = pso_Point->x;
  const CT_MFL_DataField* pcco_Field = apcco_Fields.back();
  unsigned n_Offset = n_GetFieldUptoOffset(pcco_Line, pcco_Field);
  LONG x_Place = static_cast<LONG>(n_LineEndX(pcco_Line, pcco_Field));
  if (x < static_cast<LONG>(pcco_Line->n_XOffset))
  {
    pcco_Field = apcco_Fields.front();
    n_Offset = pcco_Line->n_FromOffset;
    x_Place = static_cast<LONG>(pcco_Line->n_XOffset);
  }
  else if (x < static_cast<LONG>(pcco_Line->n_XOffset + pcco_Line->n_Width))
    for (size_t n = 0; n < apcco_Fields.size(); ++n)
    {
      const CT_MFL_DataField* pcco = apcco_Fields[n];
      const LONG i_Start = static_cast<LONG>(n_GetFieldXFromOffset(pcco_Line, pcco));
      const LONG i_End = static_cast<LONG>(n_GetFieldXUptoOffset(pcco_Line, pcco));
      if (x < i_Start && n)
      {
        // In the gap after the previous field: the nearer side, the middle to this field.
        const LONG i_PreviousEnd = static_cast<LONG>(n_GetFieldXUptoOffset(pcco_Line, apcco_Fields[n - 1]));
        // With the previous field ending at 100 and this one starting at 110, x = 104 goes to the
        // previous field's end and x = 105, the middle, to this field's start.
        if (x - i_PreviousEnd < i_Start - x)
        {
          pcco_Field = apcco_Fields[n - 1];
          n_Offset = n_GetFieldUptoOffset(pcco_Line, pcco_Field);
          x_Place = i_PreviousEnd;
        }
        else
        {
          pcco_Field = pcco;
          n_Offset = n_GetFieldFromOffset(pcco_Line, pcco);
          x_Place = i_Start;
        }
        break;
      }
      if (x >= i_End)
        continue;
      pcco_Field = pcco;
      const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco);
      if (!pcco_Text)
      {
        const bool b_Before = x <= i_Start + (i_End - i_Start) / 2;
        n_Offset = b_Before ? 0 : n_GetFieldUptoOffset(pcco_Line, pcco);
        x_Place = b_Before ? i_Start : i_End;
        break;
      }
      // Start from an estimate by the average width and measure from there:
      // the place goes after a character only in about its last quarter.
      const unsigned n_Base = n_GetFieldFromOffset(pcco_Line, pcco);
      const unsigned n_Max = std::max(n_GetFieldUptoOffset(pcco_Line, pcco), n_Base) - n_Base;
      const int64_t i_X = x - i_Start;
      const unsigned n_Average =
        std::max(pcco_Text->pcco_GetFont() ? pcco_Text->pcco_GetFont()->n_GetAverageWidth() : 1u, 1u);
      unsigned n_Count = static_cast<unsigned>(std::min<int64_t>(i_X / n_Average, n_Max));
      auto i_Width = [&](unsigned n_Characters) {
        return int64_t{pcco_Text->n_GetXLength(h_DC, n_Base, n_Characters)};
      };
      int64_t i_W = i_Width(n_Count);
      // The first count whose width reaches x.
      while (n_Count > 0 && i_Width(n_Count - 1) >= i_X)
        i_W = i_Width(--n_Count);
      while (i_W < i_X && n_Count < n_Max)
        i_W = i_Width(++n_Count);
      if (n_Count > 0 && i_W > i_X)
      {
        const int64_t i_W1 = i_Width(n_Count - 1);
        // For a character from 40 to 52, x = 49 gives 9 / 3 = 3, not more than the 3 left, so the
        // place goes before it; x = 50 gives 3 against 2 and the place stays after it.
        if (!((i_X - i_W1) / 3 > i_W - i_X))
        {
          --n_Count;
          i_W = i_W1;
        }
      }
      n_Offset = n_Base + n_Count;
      x_Place = i_Start + static_cast<LONG>(i_W);
      break;
    }
  pso_Point->x = x_Place;
  *ppv_Field = spv_Handle(pcco_Field);
  *pn_Offset = n_Offset;

  const int64_t i_Top = int64_t{pcco_Line->n_YTotal} - m_n_YOffset;
  const int64_t i_Baseline = i_Top + n_GetBaseline(pcco_Line);
  const int64_t i_Ascent = pcco_Line->n_Ascent, i_Descent = pcco_Line->n_Descent;
  if (b_WithBrackets && ppv_Bracket)
  {
    const CT_MFL_Mark *pcco_TopBracket = nullptr, *pcco_BottomBracket = nullptr;
    // Brackets are looked up by a running x built from n_XTotal, not by the x in this line:
    // n_XTotal 1000, n_XOffset 20 and a place at 70 give 1051. The clamp keeps a negative value
    // from wrapping.
    const int64_t i_Running = int64_t{pcco_Line->n_XTotal} - pcco_Line->n_XOffset + x_Place + 1;
    v_BracketsBefore(static_cast<uint64_t>(std::max<int64_t>(i_Running, 0)), &pcco_TopBracket, &pcco_BottomBracket);
    const int64_t y = pso_Point->y;
    if (pcco_TopBracket && y >= i_Top - 1 && y <= i_Baseline - i_Ascent + m_n_BracketEnd)
    {
      *ppv_Bracket = const_cast<CT_MFL_Mark*>(pcco_TopBracket);
      pso_Point->y = static_cast<LONG>(i_Top);
      return true;
    }
    if (pcco_BottomBracket && y >= i_Baseline + i_Descent - m_n_BracketEnd &&
        y <= i_Baseline + i_Descent + m_n_RoomBelow + 1)
    {
      *ppv_Bracket = const_cast<CT_MFL_Mark*>(pcco_BottomBracket);
      pso_Point->y = static_cast<LONG>(i_Top + n_GetLineHeight(pcco_Line));
      return true;
    }
  }
  pso_Point->y = static_cast<LONG>(i_Baseline - 6);
  return true;
}

// At the start of a later field it goes into the field before; at the start of the line, to the
// end of the nearest line above that has fields; otherwise one character back. When it returns
// false the caret is unchanged.
bool CT_MultiFontLayout::b_CaretLeft(HDC h_DC, st_Caret& ro) const
{
  const std::vector<const CT_MFL_DataField*> apcco = apcco_LineFields(ro.pcco_Line);
  auto it = std::find(apcco.begin(), apcco.end(), ro.pcco_Field);
  if (it == apcco.end())
    return false;
  if (it != apcco.begin() && ro.n_Offset == 0)
  {
    // Onto the previous field's end; where the two meet that is the same
    // place, so one more character back.
    const unsigned x_Start = n_GetFieldXFromOffset(ro.pcco_Line, ro.pcco_Field);
    ro.pcco_Field = *(it - 1);
    ro.n_Offset = n_GetFieldUptoOffset(ro.pcco_Line, ro.pcco_Field);
    // If "ab" touches the next field, offset 2 of "ab" and offset 0 of that field are one place,
    // so the caret goes on to offset 1. With a gap between them offset 2 is already a visible
    // move.
    if (n_GetFieldXUptoOffset(ro.pcco_Line, ro.pcco_Field) == x_Start &&
        ro.n_Offset > n_GetFieldFromOffset(ro.pcco_Line, ro.pcco_Field))
      --ro.n_Offset;
    ro.pso_Point->x = static_cast<LONG>(n_GetCharacterXOffset(h_DC, ro.pcco_Line, ro.pcco_Field, ro.n_Offset));
    return true;
  }
  // The first field may be the rest of a wrapped one, so its start on this line is n_FromOffset
  // rather than 0.
  if (it == apcco.begin() && (ro.n_Offset <= ro.pcco_Line->n_FromOffset || pco_AsBreakField(ro.pcco_Field)))
  {
    for (const CT_MFL_Line* pcco = pcco_GetPreviousLine(ro.pcco_Line); pcco; pcco = pcco_GetPreviousLine(pcco))
    {
      const std::vector<const CT_MFL_DataField*> apcco_Previous = apcco_LineFields(pcco);
      if (apcco_Previous.empty())
        continue;
      ro.pcco_Line = pcco;
      ro.pcco_Field = apcco_Previous.back();
      ro.n_Offset = n_GetFieldUptoOffset(pcco, ro.pcco_Field);
      ro.pso_Point->x = static_cast<LONG>(n_LineEndX(pcco, ro.pcco_Field));
      // A line above the view keeps the caret at the view's top.
      ro.pso_Point->y = pcco->n_Index <= m_n_TopLine ? static_cast<LONG>(n_GetBaseline(pcco)) - 5 : i_CaretY(pcco);
      return true;
    }
    return false;
  }
  --ro.n_Offset;
  ro.pso_Point->x = static_cast<LONG>(n_GetCharacterXOffset(h_DC, ro.pcco_Line, ro.pcco_Field, ro.n_Offset));
  return true;
}

// Where two fields touch, the shared place is named as the start of the right-hand one. Even a
// call that returns false can have renamed the caret that way, at an unchanged x.
bool CT_MultiFontLayout::b_CaretRight(HDC h_DC, st_Caret& ro) const
{
  const std::vector<const CT_MFL_DataField*> apcco = apcco_LineFields(ro.pcco_Line);
  auto it = std::find(apcco.begin(), apcco.end(), ro.pcco_Field);
  if (it == apcco.end())
    return false;
  // The end of a field where the next one starts at the same x is the
  // next field's start: step from there, or the step shows no move.
  while (it + 1 != apcco.end() && ro.n_Offset >= n_GetFieldUptoOffset(ro.pcco_Line, *it) &&
         n_GetFieldXUptoOffset(ro.pcco_Line, *it) == n_GetFieldXFromOffset(ro.pcco_Line, *(it + 1)))
  {
    ro.pcco_Field = *++it;
    ro.n_Offset = 0;
  }
  const bool b_Last = it + 1 == apcco.end();
  const unsigned n_End = n_GetFieldUptoOffset(ro.pcco_Line, ro.pcco_Field);
  const unsigned n_Offset = ro.n_Offset + 1;
  if (n_Offset == n_End && !b_Last)
  {
    // At the field's end; where the next field starts at the same x the caret stands in it.
    ro.n_Offset = n_Offset;
    ro.pso_Point->x = static_cast<LONG>(n_GetFieldXUptoOffset(ro.pcco_Line, ro.pcco_Field));
    if (n_GetFieldXFromOffset(ro.pcco_Line, *(it + 1)) == static_cast<unsigned>(ro.pso_Point->x))
    {
      ro.pcco_Field = *(it + 1);
      ro.n_Offset = 0;
    }
    return true;
  }
  if (n_Offset > n_End)
  {
    if (!b_Last)
    {
      ro.pcco_Field = *(it + 1);
      ro.n_Offset = 0;
      ro.pso_Point->x = static_cast<LONG>(n_GetFieldXFromOffset(ro.pcco_Line, ro.pcco_Field));
      return true;
    }
    for (const CT_MFL_Line* pcco = pcco_GetNextLine(ro.pcco_Line); pcco; pcco = pcco_GetNextLine(pcco))
    {
      const std::vector<const CT_MFL_DataField*> apcco_Next = apcco_LineFields(pcco);
      if (apcco_Next.empty())
        continue;
      ro.pcco_Line = pcco;
      ro.pcco_Field = apcco_Next.front();
      ro.n_Offset = pcco->n_FromOffset;
      ro.pso_Point->x = static_cast<LONG>(pcco->n_XOffset);
      // A line below the view keeps the caret at the view's bottom.
      ro.pso_Point->y = m_n_BottomLine && pcco->n_Index >= m_n_BottomLine
                          ? static_cast<LONG>(m_n_OutputHeight) - static_cast<LONG>(pcco->n_Descent + m_n_RoomBelow) - 7
                          : i_CaretY(pcco);
      return true;
    }
    return false;
  }
  ro.n_Offset = n_Offset;
  ro.pso_Point->x = static_cast<LONG>(n_GetCharacterXOffset(h_DC, ro.pcco_Line, ro.pcco_Field, ro.n_Offset));
  return true;
}

namespace
{
// Two words in the collected characters, read from the left: after a blank
// (or from the start when it counts as one) any other character starts a
// second word; so does a delimiter after word characters and a word
// character after delimiters.
bool sb_IsTwoWords(std::u16string_view o, bool b_StartBlank)
{
  enum
  {
    es_None,
    es_Word,
    es_Delimiters,
    es_Blank
  } e = b_StartBlank ? es_Blank : es_None;
  // "ab " is still one word, "ab c" is two from the c on, and "ab," is two from the comma on.
  // Trailing blanks so go with the word before them. Only the space is a blank; a tab is taken as
  // a word character.
  for (char16_t c : o)
  {
    if (c == u' ')
    {
      e = es_Blank;
      continue;
    }
    const bool b_Delimiter =
      std::u16string_view(CT_MultiFontLayout::sauz_Delimiter).find(c) != std::u16string_view::npos;
    if (e == es_Blank || (e == es_Word && b_Delimiter) || (e == es_Delimiters && !b_Delimiter))
      return true;
    e = b_Delimiter ? es_Delimiters : es_Word;
  }
  return false;
}
}  // namespace

// Collects the characters it passes until they hold two words. To the right it stops before the
// second one: from the a of "ab cd", before the c. To the left it must read one character too many
// to know, and then steps back right: from the end of "ab cd" it reads " cd" and returns to before
// the c. Running out of layout after at least one step still counts as a move.
bool CT_MultiFontLayout::b_WordMove(HDC h_DC, bool b_Right, st_Caret& ro) const
{
  std::u16string o_Collected;
  bool b_AtFieldEnd = false, b_GraphicSeen = false, b_LineChanged = false, b_Moved = false;
  for (;;)
  {
    if (!b_Right)
    {
      const CT_MFL_Line* pcco_Before = ro.pcco_Line;
      if (!b_CaretLeft(h_DC, ro))
        return b_Moved;
      b_Moved = true;
      b_LineChanged = b_LineChanged || ro.pcco_Line != pcco_Before;
    }
    // What lies right of the caret.
    bool b_Blank;
    const CT_MFL_TextField* pcco_Text = pco_AsTextField(ro.pcco_Field);
    // Tested against the whole field's length, not its part on this line, so at a wrap the
    // character that opens the next line is read.
    if (pcco_Text && ro.n_Offset < pcco_Text->vn_GetLength())
    {
      const char16_t c = (*pcco_Text->pcco_GetText())[ro.n_Offset];
      o_Collected.insert(b_Right ? o_Collected.end() : o_Collected.begin(), c);
      b_Blank = b_AtFieldEnd || b_GraphicSeen;
    }
    else if (pcco_Text)
      b_AtFieldEnd = b_Blank = true;
    else if (pco_AsGraphicField(ro.pcco_Field) && ro.n_Offset == 0)
    {
      // A graphic is a word of its own: it is passed when nothing was collected before it, and
      // otherwise ends the move.
      if (b_AtFieldEnd || b_GraphicSeen || !o_Collected.empty())
      {
        if (!b_Right)
          b_CaretRight(h_DC, ro);
        return b_Moved;
      }
      b_GraphicSeen = b_Blank = true;
    }
    else
      b_Blank = b_AtFieldEnd || b_GraphicSeen;
    // A text field's end, a graphic or a new line makes the collected text count as following a
    // blank, so any word in it ends the move. Fields that touch are stepped across without showing
    // their end, so a word split over two of them stays one.
    if (sb_IsTwoWords(o_Collected, b_Blank || b_LineChanged))
    {
      if (!b_Right)
        b_CaretRight(h_DC, ro);
      return b_Moved;
    }
    if (b_Right)
    {
      const CT_MFL_Line* pcco_Before = ro.pcco_Line;
      if (!b_CaretRight(h_DC, ro))
        return b_Moved;
      b_Moved = true;
      b_LineChanged = b_LineChanged || ro.pcco_Line != pcco_Before;
    }
  }
}

// The common path of the six public moves. The line handle is compared with the layout's own lines
// first, so one that is not among them is refused without being read. After these checks line,
// field and offset are written back even when no move was possible.
bool CT_MultiFontLayout::b_Move(et_Move e_Move, HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field,
                                unsigned* pn_Offset) const
{
  const auto* pcco_Line = static_cast<const CT_MFL_Line*>(*ppv_Line);
  const CT_MFL_DataField* pcco_Field = pco_OwnDataField(*ppv_Field);
  if (m_b_ToFormat || !pcco_Line || !pcco_Field ||
      std::find(m_apco_Lines.begin(), m_apco_Lines.end(), pcco_Line) == m_apco_Lines.end())
    return false;
  st_Caret ro{pso_Point, pcco_Line, pcco_Field, *pn_Offset};
  bool b_Moved = false;
  switch (e_Move)
  {
  case es_Left:
    b_Moved = b_CaretLeft(h_DC, ro);
    break;
  case es_Right:
    b_Moved = b_CaretRight(h_DC, ro);
    break;
  case es_WordLeft:
  case es_WordRight:
    b_Moved = b_WordMove(h_DC, e_Move == es_WordRight, ro);
    break;
  case es_Home:
  case es_End:
  {
    // Already at the line's start (end): to the previous line's end (next line's start) first.
    std::vector<const CT_MFL_DataField*> apcco = apcco_LineFields(ro.pcco_Line);
    if (apcco.empty())
      break;
    const bool b_Home = e_Move == es_Home;
    const CT_MFL_DataField* pcco_Edge = b_Home ? apcco.front() : apcco.back();
    const unsigned n_Edge = b_Home ? ro.pcco_Line->n_FromOffset : n_GetFieldUptoOffset(ro.pcco_Line, pcco_Edge);
    // This makes a repeated End go on to the end of the next line and a repeated Home to the start
    // of the previous one; at the layout's edge the step fails and the caret stays.
    if (ro.pcco_Field == pcco_Edge && ro.n_Offset == n_Edge)
    {
      if (!(b_Home ? b_CaretLeft(h_DC, ro) : b_CaretRight(h_DC, ro)))
        break;
      apcco = apcco_LineFields(ro.pcco_Line);
    }
    ro.pcco_Field = b_Home ? apcco.front() : apcco.back();
    ro.n_Offset = b_Home ? ro.pcco_Line->n_FromOffset : n_GetFieldUptoOffset(ro.pcco_Line, ro.pcco_Field);
    ro.pso_Point->x = static_cast<LONG>(b_Home ? ro.pcco_Line->n_XOffset
                                               : n_GetCharacterXOffset(h_DC, ro.pcco_Line, ro.pcco_Field, ro.n_Offset));
    b_Moved = true;
    break;
  }
  }
  *ppv_Line = const_cast<CT_MFL_Line*>(ro.pcco_Line);
  *ppv_Field = spv_Handle(ro.pcco_Field);
  *pn_Offset = ro.n_Offset;
  return b_Moved;
}

// Like the moves below, it takes the place as b_LocatePoint or an earlier move left it and changes
// it in place; false means no move.
bool CT_MultiFontLayout::b_CharacterLeft(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field,
                                         unsigned* pn_Offset) const
{
  return b_Move(es_Left, h_DC, pso_Point, ppv_Line, ppv_Field, pn_Offset);
}

bool CT_MultiFontLayout::b_CharacterRight(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field,
                                          unsigned* pn_Offset) const
{
  return b_Move(es_Right, h_DC, pso_Point, ppv_Line, ppv_Field, pn_Offset);
}

bool CT_MultiFontLayout::b_HomeOfLine(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field,
                                      unsigned* pn_Offset) const
{
  return b_Move(es_Home, h_DC, pso_Point, ppv_Line, ppv_Field, pn_Offset);
}

bool CT_MultiFontLayout::b_EndOfLine(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field,
                                     unsigned* pn_Offset) const
{
  return b_Move(es_End, h_DC, pso_Point, ppv_Line, ppv_Field, pn_Offset);
}

bool CT_MultiFontLayout::b_WordLeft(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field,
                                    unsigned* pn_Offset) const
{
  return b_Move(es_WordLeft, h_DC, pso_Point, ppv_Line, ppv_Field, pn_Offset);
}

// The blanks after a word are passed with it, so the caret lands before the next word, or at the
// text field's end when no touching field follows.
bool CT_MultiFontLayout::b_WordRight(HDC h_DC, POINT* pso_Point, void** ppv_Line, void** ppv_Field,
                                     unsigned* pn_Offset) const
{
  return b_Move(es_WordRight, h_DC, pso_Point, ppv_Line, ppv_Field, pn_Offset);
}
