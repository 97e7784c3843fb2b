// The working-RTF reader (RTFFileReader.h).
#include "Convert/RTF/RTFFileReader.h"

#include "Convert/Events/Emitter.h"
#include "Convert/Files/DocumentFile.h"
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Text/CodePage.h"

#include <unordered_map>
#include <vector>

namespace
{
enum class et_Event : uint8_t
{
  es_Text,
  es_External,
  es_Internal,
  es_LineBreak,
  es_EndParagraph,
  es_BeginUnit,
  es_UnitTarget,
  es_EndUnit,
};

// Only text and tag events fill o_Text, and only es_UnitTarget has a meaningful n_Value.
struct st_Event
{
  et_Event eo_Kind;
  std::u16string o_Text;
  uint32_t n_Value = 0;
};

// Where the characters of a group go.
enum class et_Sink : uint8_t
{
  es_Body,
  es_Skip,
  es_StyleSheet,
  es_StyleEntry,
  es_External,
  es_Internal,
};

struct st_Group
{
  et_Sink eo_Sink = et_Sink::es_Body;
  bool b_TagOwner = false;  // the group whose \csN made it a tag
};

// Control words are looked up by name once, so that v_Word and v_Opening can compare plain handles
// for each token.
struct st_Controls
{
  unsigned h_Rtf = CT_RTF_Control::sh_GetControl("rtf");
  unsigned h_StyleSheet = CT_RTF_Control::sh_GetControl("stylesheet");
  unsigned h_FieldResult = CT_RTF_Control::sh_GetControl("fldrslt");
  unsigned h_AnsiCodePage = CT_RTF_Control::sh_GetControl("ansicpg");
  unsigned h_UnicodeSkip = CT_RTF_Control::sh_GetControl("uc");
  unsigned h_Unicode = CT_RTF_Control::sh_GetControl("u");
  unsigned h_Par = CT_RTF_Control::sh_GetControl("par");
  unsigned h_Line = CT_RTF_Control::sh_GetControl("line");
  unsigned h_Tab = CT_RTF_Control::sh_GetControl("tab");
  unsigned h_CharStyle = CT_RTF_Control::sh_GetControl("cs");
  std::unordered_map<unsigned, char16_t> o_Characters = {
    {CT_RTF_Control::sh_GetControl("emdash"), u'\u2014'},    {CT_RTF_Control::sh_GetControl("endash"), u'\u2013'},
    {CT_RTF_Control::sh_GetControl("lquote"), u'\u2018'},    {CT_RTF_Control::sh_GetControl("rquote"), u'\u2019'},
    {CT_RTF_Control::sh_GetControl("ldblquote"), u'\u201C'}, {CT_RTF_Control::sh_GetControl("rdblquote"), u'\u201D'},
    {CT_RTF_Control::sh_GetControl("bullet"), u'\u2022'},
  };
};

const st_Controls& sro_Controls()
{
  // Built on the first call, not at program start, and then shared by all walkers.
  static const st_Controls so;
  return so;
}

// Turns scanner tokens into a list of events. Bytes gather in m_o_Bytes, are decoded, and go by
// the sink of the innermost group to the body, a tag or a style name; body and tag text then
// become events. Nothing resets the state, so a walker serves one document.
class CT_Walker
{
public:
  bool b_Walk(std::string_view o_Bytes);
  uint32_t n_GetCodePage() const { return m_n_CodePage; }
  std::vector<st_Event> m_ao_Events;

private:
  void v_Token(const CT_RTF_Scanner::st_Token& ro);
  void v_Word(const CT_RTF_Scanner::st_Token& ro);
  void v_Opening(const CT_RTF_Scanner::st_Token& ro);
  void v_Closing();
  void v_Bytes(const uint8_t* pb, size_t n);
  void v_FlushBytes();
  void v_AddText(std::u16string_view o);
  void v_FlushTag(et_Sink eo_Kind);
  void v_FlushBody();
  // Neighbouring external tags are one piece of material: a writer of the
  // working file may have cut a long tag group in pieces, and a tag must
  // reach the markup writer whole (it rewrites encoding declarations).
  // Neighbouring texts (cut by formatting) are one text.
  void v_Push(et_Event eo, std::u16string_view o = {}, uint32_t n = 0)
  {
    if ((eo == et_Event::es_External || eo == et_Event::es_Text) && !m_ao_Events.empty() &&
        m_ao_Events.back().eo_Kind == eo)
      m_ao_Events.back().o_Text += o;
    else
      m_ao_Events.push_back({eo, std::u16string(o), n});
  }
  bool b_Fail(const char16_t* qcuz_Reason);
  st_Group& ro_Top() { return m_ao_Groups.back(); }

  CT_RTF_Scanner m_o_Scanner;
  // The first entry stands for the level outside all groups. v_Closing never pops it, so ro_Top
  // always has an element.
  std::vector<st_Group> m_ao_Groups{st_Group()};
  // These are the style numbers CT_RTFEmitter writes. They hold only until a style sheet is met,
  // whose names then decide.
  std::unordered_map<int32_t, et_Sink> m_o_Styles{{5, et_Sink::es_External}, {6, et_Sink::es_Internal}};
  bool m_b_StyleSheetSeen = false;
  int32_t m_i_EntryStyle = -1;  // \csN of the style sheet entry being read; -1 none
  std::u16string m_o_EntryName;
  uint32_t m_n_CodePage = 1252;
  unsigned m_n_Skip = 0;  // fallback bytes of a \uN still to skip
  std::string m_o_Bytes;  // 8-bit text not yet decoded
  // Body text is held back until a tag, a break or the end, so a TU marker cut by formatting
  // groups is whole again when v_FlushBody looks for it.
  std::u16string m_o_Body;
  std::u16string m_o_Tag;
  // Kept between calls of v_FlushBody, since tags and line breaks inside a unit flush its text in
  // pieces.
  enum class et_Unit : uint8_t
  {
    es_None,
    es_Source,
    es_Target
  } m_eo_Unit = et_Unit::es_None;
  bool m_b_Failed = false;
};

bool CT_Walker::b_Fail(const char16_t* qcuz_Reason)
{
  // Only the first failure sets the error, so a later one cannot replace its reason and offset.
  if (!m_b_Failed)
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      CT_RTFFileReader::sn_InputError, u"RTF input refused at offset %u: %s", m_o_Scanner.n_GetOffset(), qcuz_Reason);
  m_b_Failed = true;
  return false;
}

bool CT_Walker::b_Walk(std::string_view o_Bytes)
{
  // White space before the opening brace is accepted; empty or blank input is refused.
  const size_t n_First = o_Bytes.find_first_not_of(" \t\r\n");
  if (n_First == std::string_view::npos || o_Bytes.substr(n_First, 5) != "{\\rtf")
    return b_Fail(u"not an RTF document");
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size());
  m_o_Scanner.v_SetInput(&o_Input);
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  while (const CT_RTF_Scanner::st_Token* pcso = m_o_Scanner.pcso_GetNextToken())
  {
    v_Token(*pcso);
    if (m_b_Failed)
      return false;
  }
  // A null token means the end of the input or a scanner error, so the two are told apart here.
  // The scanner's text is copied, then set again with the offset added.
  if (const st_Error* pso = pco_Errors->pso_GetError())
  {
    const std::u16string o_Reason = pso->o_Text;
    pco_Errors->v_ClearError();
    return b_Fail(o_Reason.c_str());
  }
  if (m_o_Scanner.i_GetLevel() != 0)
    return b_Fail(u"the document ends inside a group");
  // Bytes must be decoded into the body before the body is cut, and the unit state is final only
  // after that, so the check for an open unit comes last.
  v_FlushBytes();
  v_FlushBody();
  if (m_eo_Unit != et_Unit::es_None)
    return b_Fail(u"a unit open at the end");
  // v_FlushBody returns nothing; a marker error it found shows only in this flag.
  return !m_b_Failed;
}

void CT_Walker::v_Token(const CT_RTF_Scanner::st_Token& ro)
{
  // Plain data and \'hh codes only gather bytes, so a double-byte character split over two tokens
  // is decoded whole: in page 932, \'82\'a0 becomes one character, U+3042.
  switch (ro.eo_Kind)
  {
  case CT_RTF_Scanner::es_Data:
    v_Bytes(ro.pb_Data, ro.n_Length);
    return;
  case CT_RTF_Scanner::es_CharacterCode:
  {
    const uint8_t b = static_cast<uint8_t>(ro.i_Value);
    v_Bytes(&b, 1);
    return;
  }
  default:
    break;
  }
  // Every other token may change the group or the code page, so the bytes before it are decoded
  // now, with the page and sink that applied to them.
  v_FlushBytes();
  m_n_Skip = 0;
  switch (ro.eo_Kind)
  {
  case CT_RTF_Scanner::es_GroupOpening:
    v_Opening(ro);
    break;
  case CT_RTF_Scanner::es_GroupClosing:
    v_Closing();
    break;
  // Symbols other than these five add no text.
  case CT_RTF_Scanner::es_Symbol:
    if (ro.i_Value == '\\' || ro.i_Value == '{' || ro.i_Value == '}')
      v_AddText(std::u16string(1, static_cast<char16_t>(ro.i_Value)));
    else if (ro.i_Value == '~')
      v_AddText(u"\u00A0");
    else if (ro.i_Value == '_')
      v_AddText(u"\u2011");
    break;
  case CT_RTF_Scanner::es_Word:
    v_Word(ro);
    break;
  default:
    break;
  }
}

void CT_Walker::v_Opening(const CT_RTF_Scanner::st_Token& ro)
{
  const st_Controls& rso = sro_Controls();
  // A new group inherits the sink but not the ownership: formatting groups inside a tag add to its
  // text, and only the owner's closing sends it.
  st_Group so{ro_Top().eo_Sink, false};
  // Each direct child group of the style sheet is one entry. Groups inside an entry fall to
  // es_Skip below, which keeps their text out of the style name.
  if (so.eo_Sink == et_Sink::es_StyleSheet)
  {
    so.eo_Sink = et_Sink::es_StyleEntry;
    m_i_EntryStyle = -1;
    m_o_EntryName.clear();
  }
  else if (so.eo_Sink == et_Sink::es_StyleEntry || so.eo_Sink == et_Sink::es_Skip)
    so.eo_Sink = et_Sink::es_Skip;
  else if (ro.h_Control == rso.h_StyleSheet)
  {
    so.eo_Sink = et_Sink::es_StyleSheet;
    // The first style sheet drops the default numbers 5 and 6, which may mean other styles in this
    // document. A further sheet only adds to the map.
    if (!m_b_StyleSheetSeen)
      m_o_Styles.clear();
    m_b_StyleSheetSeen = true;
  }
  else if (ro.b_Ignorable || (ro.h_Control != 0 && ro.h_Control != rso.h_Rtf && ro.h_Control != rso.h_FieldResult))
    so.eo_Sink = et_Sink::es_Skip;
  m_ao_Groups.push_back(so);
}

void CT_Walker::v_Closing()
{
  // A surplus closing brace is ignored here, which keeps the base entry.
  if (m_ao_Groups.size() <= 1)
    return;
  const st_Group so = ro_Top();
  m_ao_Groups.pop_back();
  if (so.b_TagOwner)
    v_FlushTag(so.eo_Sink);
  // Runs when an entry itself closes, and only if it had a \csN; entries without one cannot mark
  // tags.
  if (so.eo_Sink == et_Sink::es_StyleEntry && ro_Top().eo_Sink == et_Sink::es_StyleSheet && m_i_EntryStyle >= 0)
  {
    std::u16string o_Name = m_o_EntryName;
    // The name is collected with its separator, so "quelixExternal;" is trimmed before the
    // comparison.
    while (!o_Name.empty() && (o_Name.back() == u';' || o_Name.back() == u' '))
      o_Name.pop_back();
    while (!o_Name.empty() && o_Name.front() == u' ')
      o_Name.erase(0, 1);
    if (o_Name == u"quelixExternal")
      m_o_Styles[m_i_EntryStyle] = et_Sink::es_External;
    else if (o_Name == u"quelixInternal")
      m_o_Styles[m_i_EntryStyle] = et_Sink::es_Internal;
  }
}

void CT_Walker::v_Word(const CT_RTF_Scanner::st_Token& ro)
{
  const st_Controls& rso = sro_Controls();
  const unsigned h = ro.h_Control;
  const et_Sink eo_Sink = ro_Top().eo_Sink;
  if (h == rso.h_AnsiCodePage)
  {
    const uint32_t n = static_cast<uint32_t>(ro.i_Value);
    // A page that fails the test leaves the previous one in force, at first 1252.
    if (ro.i_Value > 1 && n != CT_CodePage::sn_Utf8 && CT_CodePage::sb_IsSupported(n))
      m_n_CodePage = n;
  }
  else if (h == rso.h_UnicodeSkip)
    m_o_Scanner.v_SetUnicodeSkip(ro.i_Value < 0 ? 0 : static_cast<unsigned>(ro.i_Value));
  else if (h == rso.h_Unicode)
  {
    // RTF writes the code unit as a signed 16-bit number: -10179 + 65536 = 55357, which is 0xD83D.
    // The two halves of a surrogate pair arrive as two words and meet in the same string.
    v_AddText(std::u16string(1, static_cast<char16_t>(ro.i_Value < 0 ? ro.i_Value + 65536 : ro.i_Value)));
    m_n_Skip = m_o_Scanner.n_GetUnicodeSkip();
  }
  else if (h == rso.h_Tab)
    v_AddText(u"\t");
  else if (h == rso.h_CharStyle)
  {
    if (eo_Sink == et_Sink::es_StyleEntry)
      m_i_EntryStyle = ro.i_Value;
    else if (eo_Sink == et_Sink::es_Body)
    {
      const auto it = m_o_Styles.find(ro.i_Value);
      // Outside any group the style is ignored, because only a group's closing ends a tag.
      if (it != m_o_Styles.end() && m_ao_Groups.size() > 1)
      {
        // Body text before the tag is sent first to keep the source order. The sink then changes
        // for the rest of the group, so a second \csN in it has no effect.
        v_FlushBody();
        ro_Top().eo_Sink = it->second;
        ro_Top().b_TagOwner = true;
      }
    }
  }
  else if (h == rso.h_Par || h == rso.h_Line)
  {
    // A tag running over a break is cut: the part so far goes out before the break, and the rest
    // of the group becomes another tag. Breaks in skipped groups and style sheets are ignored.
    if (eo_Sink == et_Sink::es_External || eo_Sink == et_Sink::es_Internal)
      v_FlushTag(eo_Sink);
    else if (eo_Sink != et_Sink::es_Body)
      return;
    // The flush comes before the unit test because markers still waiting in the body change
    // m_eo_Unit. A line break may stand inside a unit, a paragraph end may not.
    v_FlushBody();
    if (h == rso.h_Line)
      v_Push(et_Event::es_LineBreak);
    else if (m_eo_Unit != et_Unit::es_None)
      b_Fail(u"a unit open at a paragraph end");
    else
      v_Push(et_Event::es_EndParagraph);
  }
  else if (const auto it = rso.o_Characters.find(h); it != rso.o_Characters.end())
    v_AddText(std::u16string(1, it->second));
}

void CT_Walker::v_Bytes(const uint8_t* pb, size_t n)
{
  const size_t n_Skipped = std::min<size_t>(n, m_n_Skip);
  m_n_Skip -= static_cast<unsigned>(n_Skipped);
  m_o_Bytes.append(reinterpret_cast<const char*>(pb) + n_Skipped, n - n_Skipped);
}

void CT_Walker::v_FlushBytes()
{
  if (m_o_Bytes.empty())
    return;
  std::u16string o;
  CT_CodePage::sb_ToUnicode(m_n_CodePage, m_o_Bytes.data(), m_o_Bytes.size(), o);
  m_o_Bytes.clear();
  v_AddText(o);
}

void CT_Walker::v_AddText(std::u16string_view o)
{
  // Text standing directly in the style sheet group or in a skipped group is dropped.
  switch (ro_Top().eo_Sink)
  {
  case et_Sink::es_Body:
    m_o_Body += o;
    break;
  case et_Sink::es_External:
  case et_Sink::es_Internal:
    m_o_Tag += o;
    break;
  case et_Sink::es_StyleEntry:
    m_o_EntryName += o;
    break;
  default:
    break;
  }
}

void CT_Walker::v_FlushTag(et_Sink eo_Kind)
{
  // A tag group without text sends no event.
  if (m_o_Tag.empty())
    return;
  v_Push(eo_Kind == et_Sink::es_Internal ? et_Event::es_Internal : et_Event::es_External, m_o_Tag);
  m_o_Tag.clear();
}

// Sends the body text, cut at the TU markers it holds.
void CT_Walker::v_FlushBody()
{
  // The view looks into m_o_Body, which must therefore stay unchanged until the clear at the end;
  // v_Push copies what it is given.
  const std::u16string_view o(m_o_Body);
  size_t n_Text = 0;  // start of the text not yet sent
  auto sn_Digits = [&](size_t n, uint64_t* pn_Number) {
    *pn_Number = 0;
    const size_t n_Start = n;
    // The cap of 2^40 lies above 0xFFFFFFFF, so a very long number cannot overflow and still fails
    // the range tests below.
    for (; n < o.size() && o[n] >= u'0' && o[n] <= u'9'; ++n)
      *pn_Number = std::min<uint64_t>(*pn_Number * 10 + (o[n] - u'0'), uint64_t(1) << 40);
    return n == n_Start ? o.size() : n;  // o.size(): no digits, so no marker matches
  };
  // Sends the text waiting before the marker, then the marker's event, and moves the start of
  // unsent text past the marker.
  auto sv_Marker = [&](size_t n_At, size_t n_End, et_Event eo, uint32_t n_Value) {
    if (n_At > n_Text)
      v_Push(et_Event::es_Text, o.substr(n_Text, n_At - n_Text));
    v_Push(eo, {}, n_Value);
    n_Text = n_End;
  };
  // "{0>Hi<}87{>Ho<0}" gives a unit start, "Hi", a target with value 87, "Ho" and a unit end. The
  // states must follow in this order, and any other order refuses the document.
  for (size_t n = 0; n < o.size(); ++n)
  {
    uint64_t n_Number = 0;
    size_t n_End = 0;
    if (o[n] == u'{' && (n_End = sn_Digits(n + 1, &n_Number)) < o.size() && o[n_End] == u'>' && n_Number == 0)
    {
      if (m_eo_Unit != et_Unit::es_None)
        return (void)b_Fail(u"a unit start inside a unit");
      sv_Marker(n, n_End + 1, et_Event::es_BeginUnit, 0);
      m_eo_Unit = et_Unit::es_Source;
    }
    else if (o[n] == u'<' && n + 1 < o.size() && o[n + 1] == u'}' &&
             (n_End = sn_Digits(n + 2, &n_Number)) + 1 < o.size() && o[n_End] == u'{' && o[n_End + 1] == u'>' &&
             n_Number <= 0xFFFFFFFF)
    {
      if (m_eo_Unit != et_Unit::es_Source)
        return (void)b_Fail(u"a unit delimiter outside a unit's source");
      sv_Marker(n, n_End + 2, et_Event::es_UnitTarget, static_cast<uint32_t>(n_Number));
      m_eo_Unit = et_Unit::es_Target;
    }
    else if (o[n] == u'<' && (n_End = sn_Digits(n + 1, &n_Number)) < o.size() && o[n_End] == u'}' && n_Number == 0)
    {
      if (m_eo_Unit != et_Unit::es_Target)
        return (void)b_Fail(u"a unit end outside a unit's target");
      sv_Marker(n, n_End + 1, et_Event::es_EndUnit, 0);
      m_eo_Unit = et_Unit::es_None;
    }
    else if (m_eo_Unit != et_Unit::es_None &&
             (((o[n] == u'{' && (n_End = sn_Digits(n + 1, &n_Number)) < o.size() && o[n_End] == u'>') ||
               (o[n] == u'<' && (n_End = sn_Digits(n + 1, &n_Number)) < o.size() && o[n_End] == u'}')) &&
              n_Number >= 1 && n_Number <= 0xFFFFFFFF))
    {
      // A sub-segment marker: structure of the unit, not its text.
      if (n > n_Text)
        v_Push(et_Event::es_Text, o.substr(n_Text, n - n_Text));
      n_Text = n_End + 1;
    }
    else
      continue;
    // Steps to the marker's last character, so the loop's increment lands on the first one after
    // it. Characters that start no marker take the continue and skip this.
    n = n_Text - 1;
  }
  if (n_Text < o.size())
    v_Push(et_Event::es_Text, o.substr(n_Text));
  m_o_Body.clear();
}
}  // namespace

CT_RTFFileReader::CT_RTFFileReader(CT_Convert_Emitter* pco_Emitter, std::string o_Path)
  : m_pco_Emitter(pco_Emitter), m_o_Path(std::move(o_Path))
{
}

bool CT_RTFFileReader::b_Read()
{
  std::string o_Bytes;
  // Input is limited to sn_MaxInputBytes.
  if (!sb_Convert_ReadDocumentFile(m_o_Path, sn_MaxInputBytes, &o_Bytes))
    return false;
  return b_ReadBytes(o_Bytes);
}

bool CT_RTFFileReader::b_ReadBytes(std::string_view o_Bytes)
{
  // An error from before must not reach the walk, since b_Walk takes any error pending after its
  // loop for the scanner's.
  QLX_RETURN_IF_ERROR(false);
  CT_Walker o_Walker;
  // The whole document is walked before the first event is sent, so the emitter receives nothing
  // of a refused one.
  if (!o_Walker.b_Walk(o_Bytes))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // The page is the last one accepted in the walk. The text events are already decoded, so it only
  // tells the emitter what the source used.
  m_pco_Emitter->vv_BeginDocument(static_cast<int32_t>(o_Walker.n_GetCodePage()), false);
  for (const st_Event& ro : o_Walker.m_ao_Events)
  {
    switch (ro.eo_Kind)
    {
    case et_Event::es_Text:
      m_pco_Emitter->vv_Text(ro.o_Text);
      break;
    case et_Event::es_External:
      m_pco_Emitter->vv_Tag(ro.o_Text, CT_Convert_Emitter::es_External);
      break;
    case et_Event::es_Internal:
      m_pco_Emitter->vv_Tag(ro.o_Text, CT_Convert_Emitter::es_Internal);
      break;
    case et_Event::es_LineBreak:
      m_pco_Emitter->vv_LineBreak();
      break;
    case et_Event::es_EndParagraph:
      m_pco_Emitter->vv_EndParagraph();
      break;
    case et_Event::es_BeginUnit:
      m_pco_Emitter->vv_BeginUnit();
      break;
    case et_Event::es_UnitTarget:
      m_pco_Emitter->vv_UnitTarget(ro.n_Value);
      break;
    case et_Event::es_EndUnit:
      m_pco_Emitter->vv_EndUnit();
      break;
    }
    // Checked after each event, so a failing emitter gets no more events, not even the document
    // end.
    QLX_RETURN_IF_ERROR(false);
  }
  m_pco_Emitter->vv_EndDocument();
  QLX_RETURN_IF_ERROR(false);
  return true;
}
