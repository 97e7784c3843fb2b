// The layout description reader and the line dump.
#include "Foundation/Interface/MultiFont/LayoutDump.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace
{
// Turns a text description into calls on a layout, prints the layout's formatted lines, and
// cross-checks its lookup functions against those lines. The builder takes one line at a time,
// cuts it into words here, and applies each command to the layout at once, so a font line shapes
// the fields added after it. The word and key helpers work on views into the description, which
// must outlive them. The caller formats the layout between building and dumping or checking,
// because the last two read finished lines.
std::vector<std::string_view> ao_Words(std::string_view o_Line)
{
  std::vector<std::string_view> ao;
  size_t n = 0;
  while (n < o_Line.size())
  {
    while (n < o_Line.size() && o_Line[n] == ' ')
      ++n;
    const size_t n_Start = n;
    // The blank is the one separator; a tab or carriage return stays part of its word.
    while (n < o_Line.size() && o_Line[n] != ' ')
      ++n;
    if (n > n_Start)
      ao.push_back(o_Line.substr(n_Start, n - n_Start));
  }
  return ao;
}

// Parses a whole word as a decimal or 0x number with an optional minus. "-0x10" loses its sign,
// then its prefix, reads "10" in base 16 as 16 and yields -16. On failure *pi keeps its old value.
bool b_Number(std::string_view o, long long* pi)
{
  int n_Base = 10;
  bool b_Negative = false;
  if (!o.empty() && o[0] == '-')
  {
    b_Negative = true;
    o.remove_prefix(1);
  }
  // std::from_chars takes no 0x prefix, so it is cut off by hand. A bare "0x" is too short for
  // this branch, stays decimal and fails at the x.
  if (o.size() > 2 && o[0] == '0' && (o[1] == 'x' || o[1] == 'X'))
  {
    n_Base = 16;
    o.remove_prefix(2);
  }
  long long i = 0;
  auto so = std::from_chars(o.data(), o.data() + o.size(), i, n_Base);
  // The parse must end exactly at the word's end, so "12px" is refused, as is a value above
  // 2147483647.
  if (o.empty() || so.ec != std::errc() || so.ptr != o.data() + o.size() || i > 0x7fffffff)
    return false;
  *pi = b_Negative ? -i : i;
  return true;
}

// "key=N" into *pi when the word has that key.
bool b_Key(std::string_view o_Word, std::string_view o_Key, long long* pi, bool* pb_Bad)
{
  // The length test comes first so that the index of '=' is inside the word. Key "top" does not
  // match "topmost=1", since the character after the key is 'm'.
  if (o_Word.size() <= o_Key.size() || o_Word.substr(0, o_Key.size()) != o_Key || o_Word[o_Key.size()] != '=')
    return false;
  // A matching key with a bad number still answers true. The caller's chain of tests then stops at
  // this key instead of calling the word unknown, and the flag carries the failure.
  if (!b_Number(o_Word.substr(o_Key.size() + 1), pi))
    *pb_Bad = true;
  return true;
}

int i_HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The escapes of a text command; other bytes are Latin-1.
std::u16string o_Unescape(std::string_view o)
{
  std::u16string o_Text;
  for (size_t n = 0; n < o.size(); ++n)
  {
    // A backslash that ends the text has nothing to escape and stands for itself.
    if (o[n] != '\\' || n + 1 == o.size())
    {
      // The step through unsigned char prevents sign extension: byte 0xE9 becomes U+00E9, not
      // U+FFE9, where char is signed.
      o_Text += static_cast<char16_t>(static_cast<unsigned char>(o[n]));
      continue;
    }
    const char c = o[++n];
    if (c == 'r')
      o_Text += u'\r';
    else if (c == 'n')
      o_Text += u'\n';
    else if (c == '0')
      o_Text += u'\0';
    else if (c == 'u' && n + 4 < o.size() + 0 && i_HexDigit(o[n + 1]) >= 0 && i_HexDigit(o[n + 2]) >= 0 &&
             i_HexDigit(o[n + 3]) >= 0 && i_HexDigit(o[n + 4]) >= 0)
    {
      o_Text += static_cast<char16_t>((i_HexDigit(o[n + 1]) << 12) | (i_HexDigit(o[n + 2]) << 8) |
                                      (i_HexDigit(o[n + 3]) << 4) | i_HexDigit(o[n + 4]));
      // n stands on the 'u'; this moves it to the last digit, and the loop steps past that.
      n += 4;
    }
    else
      o_Text += static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  return o_Text;
}
}  // namespace

bool CT_LayoutDescription::sb_Build(std::string_view o_Description, CT_MultiFontLayout* pco_Layout,
                                    std::string* pco_Error)
{
  // Gives a description without a width line a defined size; a width line replaces the 200 and
  // keeps the height of 100.
  pco_Layout->v_Size(200, 100);
  // The field a hide command acts on. It lives across lines, so blank lines, comments and font
  // lines may stand between a field and its hide.
  void* pv_Last = nullptr;
  size_t n_LineNumber = 0;
  auto b_Error = [&](const char* qccz_Why) {
    if (pco_Error)
      *pco_Error = "line " + std::to_string(n_LineNumber) + ": " + qccz_Why;
    return false;
  };
  while (!o_Description.empty())
  {
    // Counted before blank and comment lines are skipped, so error messages match the line numbers
    // of the text.
    ++n_LineNumber;
    // Without a newline find answers npos, which the minimum turns into the rest of the text; the
    // same guard below keeps the removal within the view on the last line.
    const size_t n_End = std::min(o_Description.find('\n'), o_Description.size());
    const std::string_view o_Line = o_Description.substr(0, n_End);
    o_Description.remove_prefix(std::min(n_End + 1, o_Description.size()));
    const std::vector<std::string_view> ao = ao_Words(o_Line);
    // A '#' counts as a comment just at the start of the first word, so "text a # b" keeps its
    // '#'.
    if (ao.empty() || ao[0][0] == '#')
      continue;
    long long i = 0, i2 = 0;
    bool b_Bad = false;
    if (ao[0] == "width" || ao[0] == "zoom")
    {
      if (ao.size() != 2 || !b_Number(ao[1], &i) || i < 0)
        return b_Error("bad number");
      if (ao[0] == "width")
        pco_Layout->v_Size(static_cast<unsigned>(i), 100);
      else
        pco_Layout->v_Zoom(nullptr, static_cast<unsigned>(i));
    }
    else if (ao[0] == "rooms")
    {
      if (ao.size() != 3 || !b_Number(ao[1], &i) || !b_Number(ao[2], &i2) || i < 0 || i2 < 0)
        return b_Error("bad number");
      pco_Layout->v_SetBracketDimensions(0, 0, static_cast<unsigned>(i), static_cast<unsigned>(i2));
    }
    else if (ao[0] == "font")
    {
      pco_Layout->v_ResetFormatting();
      // A font line without a locale word therefore means locale 0, not the locale of an earlier
      // font line.
      pco_Layout->v_SetLocale(0);
      for (size_t n = 1; n < ao.size(); ++n)
      {
        // The clamp pulls points=0 up to 1 and points=1000 down to 400.
        if (b_Key(ao[n], "points", &i, &b_Bad))
          pco_Layout->v_SetPoints(static_cast<unsigned>(std::clamp<long long>(i, 1, 400)));
        else if (b_Key(ao[n], "locale", &i, &b_Bad))
          pco_Layout->v_SetLocale(static_cast<unsigned>(i));
        else if (b_Key(ao[n], "raise", &i, &b_Bad))
          pco_Layout->v_SetPosition(static_cast<int>(i));
        else if (ao[n] == "bold")
          pco_Layout->v_SetBold(true);
        else if (ao[n] == "super" || ao[n] == "sub")
          pco_Layout->v_SetScript(ao[n] == "super" ? CT_MFL_FontField::es_Superscript : CT_MFL_FontField::es_Subscript);
        else
          return b_Error("unknown font word");
      }
    }
    else if (ao[0] == "paragraph")
    {
      // The order must match sao_Keys below, since the index of the key found is the index of the
      // value. Keys that are not given stay 0.
      long long ai[7] = {};  // top, bottom, lm, rm, first, rel, space
      unsigned n_Alignment = CT_MFL_Field::es_Left;
      static constexpr std::string_view sao_Keys[7] = {"top", "bottom", "lm", "rm", "first", "rel", "space"};
      for (size_t n = 1; n < ao.size(); ++n)
      {
        bool b_Known = false;
        for (size_t k = 0; k < 7 && !b_Known; ++k)
          b_Known = b_Key(ao[n], sao_Keys[k], &ai[k], &b_Bad);
        if (b_Known)
          continue;
        // The number goes on as it is, even if no enumerator has that value. If several alignment
        // words are given, the last one wins.
        if (b_Key(ao[n], "align", &i, &b_Bad))
          n_Alignment = static_cast<unsigned>(i);
        else if (ao[n] == "left" || ao[n] == "centre" || ao[n] == "right")
          n_Alignment = ao[n] == "left"     ? CT_MFL_Field::es_Left
                        : ao[n] == "centre" ? CT_MFL_Field::es_Centred
                                            : CT_MFL_Field::es_Right;
        else
          return b_Error("unknown paragraph word");
      }
      // These four become unsigned in the call below, where -1 would turn into 4294967295. The
      // margins and the first indent are passed signed and may be negative.
      if (ai[0] < 0 || ai[1] < 0 || ai[5] < 0 || ai[6] < 0)
        return b_Error("negative distance");
      pv_Last = pco_Layout->pv_AddParagraph(nullptr, static_cast<unsigned>(ai[0]), static_cast<unsigned>(ai[1]),
                                            static_cast<int>(ai[2]), static_cast<int>(ai[3]), static_cast<int>(ai[4]),
                                            static_cast<unsigned>(ai[5]), static_cast<unsigned>(ai[6]), nullptr,
                                            static_cast<CT_MFL_Field::et_Alignment>(n_Alignment),
                                            static_cast<COLORREF>(-1), static_cast<COLORREF>(-1));
    }
    else if (ao[0] == "text")
    {
      // The text is cut from the raw line because the word list has lost the runs of blanks. The
      // first "text" is the command itself, as just blanks can precede it. "text  hi" gives n_Text
      // 4 and the text " hi"; a lone "text" gives an empty one.
      const size_t n_Text = o_Line.find("text") + 4;
      const std::u16string o_Text = o_Unescape(o_Line.substr(std::min(n_Text + 1, o_Line.size())));
      const CT_UString o(o_Text);
      // When no field comes back, pv_Last stays on the field before, and a following hide acts on
      // that one.
      if (void* pv = pco_Layout->pv_AddText(nullptr, &o, nullptr, nullptr, static_cast<COLORREF>(-1),
                                            static_cast<COLORREF>(-1), false))
        pv_Last = pv;
    }
    else if (ao[0] == "break")
      pv_Last = pco_Layout->pv_AddBreak(nullptr, nullptr);
    else if (ao[0] == "graphic")
    {
      if (ao.size() < 3 || !b_Number(ao[1], &i) || !b_Number(ao[2], &i2) || i < 0 || i2 < 0)
        return b_Error("bad graphic size");
      long long i_Alignment = CT_MFL_Field::es_OnBaseline;
      if (ao.size() > 3 && !b_Key(ao[3], "align", &i_Alignment, &b_Bad))
        return b_Error("unknown graphic word");
      pv_Last = pco_Layout->pv_AddGraphic(nullptr, nullptr, static_cast<unsigned>(i), static_cast<unsigned>(i2),
                                          nullptr, nullptr, static_cast<CT_MFL_Field::et_Alignment>(i_Alignment),
                                          static_cast<COLORREF>(-1), false);
    }
    else if (ao[0] == "hide")
    {
      // A hide before the first field does nothing and is no error.
      if (pv_Last)
        pco_Layout->v_HideField(pv_Last);
    }
    else
      return b_Error("unknown command");
    // One test for the number failures that b_Key has flagged in whichever command ran.
    if (b_Bad)
      return b_Error("bad number");
  }
  return true;
}

std::string CT_LayoutDescription::so_DumpLines(const CT_MultiFontLayout& ro_Layout)
{
  std::string o;
  // Line numbers start at 1. A layout without lines yields just the ytotal line.
  for (unsigned n = 1; n <= ro_Layout.n_GetLineCount(); ++n)
  {
    const CT_MFL_Line* pcco = ro_Layout.pcco_GetLine(n);
    o += std::to_string(n) + ": fields " + std::to_string(pcco->n_FromField) + "-" + std::to_string(pcco->n_IntoField) +
         " offsets " + std::to_string(pcco->n_FromOffset) + ".." + std::to_string(pcco->n_UptoOffset) +
         " x=" + std::to_string(pcco->n_XOffset) + " w=" + std::to_string(pcco->n_Width) +
         " xt=" + std::to_string(pcco->n_XTotal) + " top=" + std::to_string(pcco->n_YTotal) +
         " a=" + std::to_string(pcco->n_Ascent) + " d=" + std::to_string(pcco->n_Descent) + "\n";
  }
  o += "ytotal=" + std::to_string(ro_Layout.n_GetYTotal()) + "\n";
  return o;
}

// Works in three steps: count the lines with the walkers, test each visible data field on each
// line, then test the top and bottom lines of the view. The field step relies on the walkers, so
// they are proved first.
bool CT_LayoutDescription::sb_CheckLookups(CT_MultiFontLayout& ro, std::string* pco_Why)
{
  auto b_Fail = [pco_Why](const char* qccz_Why, unsigned n_Line, unsigned n_Field) {
    if (pco_Why)
      *pco_Why = std::string(qccz_Why) + " at line " + std::to_string(n_Line) + " field " + std::to_string(n_Field);
    return false;
  };
  unsigned n_Count = 0;
  for (const CT_MFL_Line* pcco = ro.pcco_GetFirstLine(); pcco; pcco = ro.pcco_GetNextLine(pcco))
  {
    ++n_Count;
    if (ro.n_GetLineIndex(pcco) != n_Count || ro.pcco_GetPreviousLine(pcco) != ro.pcco_GetLine(n_Count - 1))
      return b_Fail("the walkers skip or repeat", n_Count, 0);
    // Bounds the walk when it yields more lines than the layout counts; the comparison after the
    // loop then reports the mismatch.
    if (n_Count > ro.n_GetLineCount())
      break;
  }
  if (n_Count != ro.n_GetLineCount() || ro.pcco_GetLastLine() != ro.pcco_GetLine(n_Count))
    return b_Fail("the walkers miss lines", n_Count, 0);

  for (const CT_MFL_Line* pcco = ro.pcco_GetFirstLine(); pcco; pcco = ro.pcco_GetNextLine(pcco))
    for (unsigned k = pcco->n_FromField; k && k <= pcco->n_IntoField; ++k)
    {
      // A field handle is a void pointer to the CT_MFL_Field part, so it must be cast back to
      // exactly that type before the dynamic cast finds the data part. Paragraph fields have none
      // and are skipped.
      const CT_MFL_DataField* pcco_Field = pco_AsDataField(static_cast<const CT_MFL_Field*>(ro.pv_GetField(k)));
      if (!pcco_Field || pcco_Field->b_GetHidden())
        continue;
      const unsigned n_Line = pcco->n_Index;
      const unsigned n_From = ro.n_GetFieldFromOffset(pcco, pcco_Field);
      const unsigned n_Upto = ro.n_GetFieldUptoOffset(pcco, pcco_Field);
      if (n_From > pcco_Field->vn_GetLength() || n_Upto > pcco_Field->vn_GetLength())
        return b_Fail("offsets beyond the field", n_Line, k);
      if (ro.n_GetCharacterXOffset(nullptr, pcco, pcco_Field, n_From) != ro.n_GetFieldXFromOffset(pcco, pcco_Field))
        return b_Fail("the field's first character is not where the field starts", n_Line, k);
      unsigned n_LastX = 0;
      // Runs to n_Upto inclusive, because the position after the last character has an x too. At
      // most 64 positions are tried, which bounds the work on long texts.
      for (unsigned n = n_From; n <= n_Upto && n < n_From + 64; ++n)
      {
        const unsigned n_X = ro.n_GetCharacterXOffset(nullptr, pcco, pcco_Field, n);
        // An unsigned subtraction that falls below zero shows as a huge value: 3 - 5 gives
        // 4294967294.
        if (n_X < n_LastX || n_X >= 0x80000000u)
          return b_Fail("character x falls or wrapped", n_Line, k);
        n_LastX = n_X;
      }
      // Where a field wraps, the same offset ends one line and starts the next, so the lookup may
      // answer an earlier line but not a later one. The field's top is then compared with the line
      // found, not with the line being walked.
      for (const unsigned n_Offset : {n_From, n_Upto})
      {
        const CT_MFL_Line* pcco_Found = ro.pcco_FindLine(k, n_Offset);
        if (!pcco_Found || pcco_Found->n_Index > n_Line)
          return b_Fail("a point of the line is found below it", n_Line, k);
        if (ro.n_GetFieldYTotal(ro.pv_GetField(k), n_Offset) != pcco_Found->n_YTotal)
          return b_Fail("the field's top is not its line's", n_Line, k);
      }
      RECT so{};
      ro.v_ComputeUpdateRectangle(&so, ro.pv_GetField(k), n_From, ro.pv_GetField(k), n_Upto);
      if (so.left < 0 || so.top < 0 || so.right < so.left || so.bottom < so.top ||
          so.bottom > static_cast<LONG>(ro.n_GetOutputHeight()))
        return b_Fail("the repaint rectangle is inverted or outside the view", n_Line, k);
      // The flag alternates with the line number, so a layout of several lines exercises both of
      // its values.
      const int i_Where = ro.i_FieldVisible(ro.pv_GetField(k), n_Line % 2 == 0);
      if (i_Where < -1 || i_Where > 1)
        return b_Fail("visibility is not -1, 0 or 1", n_Line, k);
    }

  // Must run before the top and bottom lines are read below, as it records them for the current
  // view.
  ro.v_SetBoundings();
  const uint64_t n_ViewTop = ro.n_GetYOffset(), n_ViewBottom = n_ViewTop + ro.n_GetOutputHeight();
  if (const CT_MFL_Line* pcco_Top = ro.pcco_GetTopLine())
  {
    const CT_MFL_Line* pcco_Above = ro.pcco_GetPreviousLine(pcco_Top);
    // The view includes its top edge but not its bottom edge. With the view at 40, a line from 20
    // to 40 lies above it, and the line starting at 40 is the top line.
    if (pcco_Top->n_YTotal + ro.n_GetLineHeight(pcco_Top) <= n_ViewTop ||
        (pcco_Above && pcco_Above->n_YTotal + ro.n_GetLineHeight(pcco_Above) > n_ViewTop))
      return b_Fail("the top line is not the first one in view", pcco_Top->n_Index, 0);
  }
  if (const CT_MFL_Line* pcco_Bottom = ro.pcco_GetBottomLine())
  {
    const CT_MFL_Line* pcco_Below = ro.pcco_GetNextLine(pcco_Bottom);
    // By the same rule, a line that starts exactly at the view's bottom is outside it.
    if (pcco_Bottom->n_YTotal >= n_ViewBottom || (pcco_Below && pcco_Below->n_YTotal < n_ViewBottom))
      return b_Fail("the bottom line is not the last one in view", pcco_Bottom->n_Index, 0);
  }
  return true;
}
