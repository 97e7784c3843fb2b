/*
 * Reads a TMX document on demand by driving expat, a push parser, and suspending it whenever a
 * header or a unit is complete. The getters call b_Step, which resumes expat or feeds it the next
 * piece of input, until what they want is there. Expat calls the handlers of CT_State, which keep
 * a stack of the open elements' kinds, gather text in one buffer and queue finished units in
 * m_aso_Ready. The front of that queue is what the caller holds, and it goes at the next request.
 * A failure is final: it empties the queue, and the getters return null from then on.
 */
#include "Platform/Markup/TMXParser.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Text/CodePage.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
// Input is handed to expat in pieces of this size, so that one huge input
// chunk (a memory input given all at once) still parses with bounded copies.
constexpr size_t sn_FeedSize = 65536;

// What an open element is to the parser.
enum et_Kind : uint8_t
{
  eo_Tmx,
  eo_Header,
  eo_Body,
  eo_Unit,
  eo_Variant,
  eo_Seg,
  eo_Hi,      // text inside is segment text
  eo_Inline,  // bpt, ept, it, ph, ut, sub directly in the segment
  eo_InInline,
  eo_HeaderProp,
  eo_UnitProp,
  eo_Other,  // read over with its content
};

// A language as CT_Language reads a code: (primary, sub); primary 0 none.
struct st_Lang
{
  unsigned n_Primary = 0;
  unsigned n_Sub = 0;
};

st_Lang so_ReadLang(const char* qccz_Code)
{
  if (qccz_Code == nullptr)
    return st_Lang();
  // A file names the same few languages on every variant: the last codes
  // read on this thread are kept (the answer depends on the code alone).
  struct st_Seen
  {
    std::string o_Code;
    st_Lang o;
  };
  // Kept per thread, so parsers running on different threads need no lock here. An empty o_Code
  // marks an unused slot, which is why the search skips it.
  thread_local std::array<st_Seen, 4> tao_Seen;
  thread_local size_t tn_Next = 0;
  for (const st_Seen& ro : tao_Seen)
    if (!ro.o_Code.empty() && ro.o_Code == qccz_Code)
      return ro.o;
  st_Lang o;
  // Whatever a failed reading left in the pair is wiped, so primary 0 reliably means no language.
  if (!CT_Language::sb_GetLanguages(std::string_view(qccz_Code), &o.n_Primary, &o.n_Sub))
    o = st_Lang();
  // The four slots are filled in turn, so a fifth distinct code replaces the first. Codes that
  // could not be read are kept too, with primary 0; the empty code is not, since it would look
  // like an unused slot.
  if (*qccz_Code != 0)
    tao_Seen[tn_Next++ % tao_Seen.size()] = st_Seen{qccz_Code, o};
  return o;
}

// Sub-languages below 3 stand for any variant of their language.
bool b_SameLanguage(st_Lang a, st_Lang b)
{
  // Primary 0 matches nothing, not even another 0. With equal primaries, subs 1 and 5 match, while
  // 4 and 5 do not.
  return a.n_Primary != 0 && a.n_Primary == b.n_Primary && (a.n_Sub < 3 || b.n_Sub < 3 || a.n_Sub == b.n_Sub);
}

const char* qccz_OrEmpty(const char* qccz)
{
  return qccz != nullptr ? qccz : "";
}

unsigned n_LocaleOf(st_Lang o)
{
  return CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(o.n_Primary, o.n_Sub), 0);
}

const char* qccz_Attribute(const XML_Char** aqccz_Attributes, const char* qccz_Name)
{
  // Expat gives names and values in turn, ended by a null, hence the step of 2. The value returned
  // belongs to expat and lasts only for the handler call, so callers convert it at once.
  for (size_t n = 0; aqccz_Attributes[n] != nullptr; n += 2)
    if (std::strcmp(aqccz_Attributes[n], qccz_Name) == 0)
      return aqccz_Attributes[n + 1];
  return nullptr;
}

CT_UString o_Utf16(std::string_view o_Utf8)
{
  std::u16string o;
  CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, o_Utf8.data(), o_Utf8.size(), o);
  return CT_UString(o);
}

void v_ReadDate(const char* qccz_Text, CT_Time* po_Date)
{
  // A missing attribute leaves the date as the model constructed it.
  if (qccz_Text != nullptr)
    CT_TMXValues::sb_ParseDate(qccz_Text, po_Date);
}

unsigned n_ReadCount(const char* qccz_Text)
{
  if (qccz_Text == nullptr || *qccz_Text == '\0')
    return 0;
  uint64_t n = 0;
  for (const char* qcc = qccz_Text; *qcc != '\0'; ++qcc)
  {
    if (*qcc < '0' || *qcc > '9')
      return 0;
    // Clamping at each digit keeps the 64-bit product from overflowing however long the text is:
    // "4294967296" gives 4294967295. One character that is not a digit makes the whole count 0, so
    // "12a" is 0 and not 12.
    n = std::min<uint64_t>(n * 10 + static_cast<unsigned>(*qcc - '0'), 0xFFFFFFFFu);
  }
  return static_cast<unsigned>(n);
}

// The code page of an encoding name expat does not know itself, or 0.
uint32_t n_CodePageOfName(std::string_view o_Name)
{
  // The name is lowered by hand for ASCII letters only, so the result does not depend on the
  // process locale. "Windows-1252" becomes "windows-1252", loses its prefix and gives 1252.
  std::string o_Lower(o_Name);
  for (char& c : o_Lower)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  for (std::string_view o_Prefix : {"windows-", "x-cp", "cp", "ibm", "ms"})
    if (o_Lower.starts_with(o_Prefix))
    {
      const std::string_view o_Number = std::string_view(o_Lower).substr(o_Prefix.size());
      // At most five digits are let through, so std::stoul can neither throw nor exceed 32 bits.
      // The first prefix that fits decides; a bad number after it is not tried against the others.
      if (o_Number.empty() || o_Number.size() > 5 ||
          !std::all_of(o_Number.begin(), o_Number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
      const uint32_t n_Page = static_cast<uint32_t>(std::stoul(std::string(o_Number)));
      return n_Page > 1 && CT_CodePage::sb_IsSupported(n_Page) && CT_CodePage::sb_IsSingleByte(n_Page) ? n_Page : 0;
    }
  return 0;
}

int i_UnknownEncoding(void*, const XML_Char* qccz_Name, XML_Encoding* pso_Info)
{
  const uint32_t n_Page = n_CodePageOfName(qccz_Name);
  // On this status expat stops with its unknown encoding error, which b_Step then reports with the
  // line.
  if (n_Page == 0)
    return XML_STATUS_ERROR;
  for (int n = 0; n < 256; ++n)
  {
    const char c = static_cast<char>(n);
    std::u16string o;
    CT_CodePage::sb_ToUnicode(n_Page, &c, 1, o);
    // Expat wants a full table from byte to character, so each of the 256 bytes is converted
    // alone. A byte that does not give exactly one UTF-16 unit gets -1, which expat treats as
    // malformed input.
    pso_Info->map[n] = o.size() == 1 ? o[0] : -1;
  }
  pso_Info->data = nullptr;
  // No convert function is needed, because the map holds no entry for a multi-byte sequence.
  pso_Info->convert = nullptr;
  pso_Info->release = nullptr;
  return XML_STATUS_OK;
}
}  // namespace

// The state the expat handlers build: the open elements, the header, the
// unit being read and the units read but not yet handed out.
class CT_TMXParser::CT_State
{
public:
  explicit CT_State(XML_Parser p_Parser) : m_p_Parser(p_Parser) {}

  static void sv_Start(void* pv, const XML_Char* qccz_Name, const XML_Char** aqccz_Attributes)
  {
    // Any handler call shows that expat has finished a piece of markup, so the count b_Step checks
    // against sn_MaxMarkupBytes starts again.
    static_cast<CT_State*>(pv)->m_n_Quiet = 0;
    static_cast<CT_State*>(pv)->v_Start(qccz_Name, aqccz_Attributes);
  }
  static void sv_End(void* pv, const XML_Char*)
  {
    static_cast<CT_State*>(pv)->m_n_Quiet = 0;
    static_cast<CT_State*>(pv)->v_End();
  }
  static void sv_Text(void* pv, const XML_Char* qcc_Text, int n_Length)
  {
    static_cast<CT_State*>(pv)->m_n_Quiet = 0;
    static_cast<CT_State*>(pv)->v_Text(std::string_view(qcc_Text, static_cast<size_t>(n_Length)));
  }

  void v_SetSourceLanguage(st_Lang o) { m_o_Fallback = o; }

  // A unit read and not yet handed out; a refused one is empty.
  struct st_Ready
  {
    std::unique_ptr<CT_TMXTU> pco_Unit;
    const char* qccz_Refused;  // why it was refused, null when it was not
  };

  bool m_b_HeaderDone = false;  // the header is complete, or the body began without one
  std::unique_ptr<CT_TMXHeader> m_pco_Header;
  std::deque<st_Ready> m_aso_Ready;
  const char* m_qccz_Abort = nullptr;  // why a handler stopped the parser
  size_t m_n_Quiet = 0;                // input fed since the last handler call

private:
  void v_Start(const char* qccz_Name, const XML_Char** aqccz_Attributes);
  void v_End();
  void v_Text(std::string_view o_Text);
  void v_FlushText();
  void v_EndUnit();
  // XML_TRUE makes the stop resumable, so b_Step can carry on from here; the stops with XML_FALSE
  // end the parsing with XML_ERROR_ABORTED.
  void v_Suspend() { XML_StopParser(m_p_Parser, XML_TRUE); }
  // Counts text against the limits; false when it is not to be kept.
  bool b_Count(size_t n_Bytes, bool b_InSegment);
  void v_Refuse(const char* qccz_Reason);

  XML_Parser m_p_Parser;
  // Holds one kind per open element, the innermost last. v_Start pushes and v_End pops, and an
  // element's kind depends on its parent's.
  std::vector<et_Kind> m_aeo_Open;
  st_Lang m_o_Fallback;
  st_Lang m_o_HeaderSource;
  st_Lang m_o_UnitSource;
  bool m_b_UnitSourceAll = false;  // the unit's srclang is "*all*"
  bool m_b_UnitSourceSet = false;
  std::unique_ptr<CT_TMXTU> m_pco_Unit;
  // Runs parallel to apco_Variants: one entry per variant, readable language or not, so that
  // v_EndUnit can use one index for both.
  std::vector<st_Lang> m_ao_VariantLangs;  // of m_pco_Unit's variants
  CT_TMXTUV* m_pco_Variant = nullptr;      // the last of m_pco_Unit's variants while open
  std::unique_ptr<CT_TMXSegPart> m_pco_Inline;
  CT_TMXProp* m_pco_Prop = nullptr;
  std::string m_o_Text;                         // UTF-8 text of the open segment run, inline part or prop
  static constexpr size_t sn_KeptText = 65536;  // capacity kept from run to run
  size_t m_n_SegmentBytes = 0;                  // text of the open variant's segment
  size_t m_n_UnitBytes = 0;                     // text of the open unit, or of the header
  const char* m_qccz_Refused = nullptr;         // the open unit is refused, and why
};

// Called before text is appended, so m_o_Text does not grow past a limit. Inline text counts for
// both the segment and the unit, prop text for the unit alone. A segment of exactly 1 MiB passes;
// one byte more refuses the unit.
bool CT_TMXParser::CT_State::b_Count(size_t n_Bytes, bool b_InSegment)
{
  if (m_qccz_Refused != nullptr)
    return false;
  m_n_UnitBytes += n_Bytes;
  m_n_SegmentBytes += b_InSegment ? n_Bytes : 0;
  // With no unit open, the text can only come from a header prop. The header cannot be skipped
  // like a unit, so the parser is stopped for good and b_Step reports m_qccz_Abort as the reason.
  if (m_pco_Unit == nullptr)
  {
    // Header props: a header beyond the unit limit ends the reading.
    if (m_n_UnitBytes <= sn_MaxUnitBytes)
      return true;
    m_qccz_Abort = "the header holds more than 4 MiB of text";
    XML_StopParser(m_p_Parser, XML_FALSE);
    return false;
  }
  if (m_n_SegmentBytes > sn_MaxSegmentBytes)
    v_Refuse("a segment holds more than 1 MiB of text");
  else if (m_n_UnitBytes > sn_MaxUnitBytes)
    v_Refuse("the unit holds more than 4 MiB of text");
  return m_qccz_Refused == nullptr;
}

// The rest of the unit is read over; what it holds so far goes now, so that
// a refused unit costs no more memory than the limits.
void CT_TMXParser::CT_State::v_Refuse(const char* qccz_Reason)
{
  m_qccz_Refused = qccz_Reason;
  std::string().swap(m_o_Text);
  // The variants themselves stay, only their content goes: m_pco_Variant may still point at one,
  // and v_EndUnit pairs them with m_ao_VariantLangs.
  for (const auto& pco_Variant : m_pco_Unit->apco_Variants)
    pco_Variant->apco_Content.clear();
  m_pco_Unit->ao_Props.clear();
  // The prop it pointed to has just been destroyed; v_End tests for null before it stores a value.
  m_pco_Prop = nullptr;
}

// Chooses the element's kind from its name and its parent's kind, then sets up what its content
// will fill. A known name in the wrong place becomes eo_Other, and so does everything below it,
// because eo_Other has no case of its own. That is how a prop inside a variant is read over with
// its content.
void CT_TMXParser::CT_State::v_Start(const char* qccz_Name, const XML_Char** aqccz_Attributes)
{
  const auto b_Is = [qccz_Name](const char* qccz) { return std::strcmp(qccz_Name, qccz) == 0; };
  et_Kind eo_Kind = eo_Other;
  const et_Kind eo_Parent = m_aeo_Open.empty() ? eo_Other : m_aeo_Open.back();
  if (m_aeo_Open.empty())
  {
    if (!b_Is("tmx"))
    {
      m_qccz_Abort = "the root element is not <tmx>";
      XML_StopParser(m_p_Parser, XML_FALSE);
      return;
    }
    eo_Kind = eo_Tmx;
  }
  else
    switch (eo_Parent)
    {
    case eo_Tmx:
      // A second header, or one that follows the body's start, falls through as eo_Other, so a
      // header already handed out is not replaced.
      if (b_Is("header") && !m_pco_Header && !m_b_HeaderDone)
      {
        eo_Kind = eo_Header;
        m_n_UnitBytes = 0;
        m_pco_Header = std::make_unique<CT_TMXHeader>();
        CT_TMXHeader& o = *m_pco_Header;
        o.n_SegType = CT_TMXHeader::eo_SegSentence;
        o.n_DataType = CT_TMXHeader::eo_DataOther;
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "creationtool"))
          o.o_CreationTool = o_Utf16(qccz);
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "creationtoolversion"))
          o.o_CreationToolVersion = o_Utf16(qccz);
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "o-tmf"))
          o.o_OTmf = o_Utf16(qccz);
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "creationid"))
          o.o_CreationID = o_Utf16(qccz);
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "segtype"))
        {
          static const char* const aqccz_Types[] = {"block", "paragraph", "sentence", "phrase"};
          // The position in the table is the value stored, so "paragraph" gives 1 and the order of
          // the names matters. An unknown name leaves the sentence default set above.
          for (unsigned n = 0; n < 4; ++n)
            if (std::strcmp(qccz, aqccz_Types[n]) == 0)
              o.n_SegType = n;
        }
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "datatype"))
          o.n_DataType = std::strcmp(qccz, "plaintext") == 0 ? CT_TMXHeader::eo_DataPlainText
                         : std::strcmp(qccz, "html") == 0    ? CT_TMXHeader::eo_DataHTML
                         : std::strcmp(qccz, "sgml") == 0    ? CT_TMXHeader::eo_DataSGML
                                                             : CT_TMXHeader::eo_DataOther;
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "o-encoding"))
          if (strncasecmp(qccz, "utf", 3) == 0 || strcasecmp(qccz, "unicode") == 0)
            o.n_OEncoding = CT_TMXHeader::eo_EncodingUnicode;
        o.n_AdminLang = CT_TMXValues::sn_LocaleOfCode(qccz_OrEmpty(qccz_Attribute(aqccz_Attributes, "adminlang")));
        const char* qccz_Source = qccz_Attribute(aqccz_Attributes, "srclang");
        if (qccz_Source != nullptr)
          o.o_SrcLanguage = o_Utf16(qccz_Source);
        // A missing or unreadable srclang leaves primary 0 here, and v_EndUnit then goes on to the
        // fallback language.
        m_o_HeaderSource = so_ReadLang(qccz_Source);
        if (m_o_HeaderSource.n_Primary != 0)
          o.n_SrcLang = CT_Language::sn_MakeLanguageID(m_o_HeaderSource.n_Primary, m_o_HeaderSource.n_Sub);
        v_ReadDate(qccz_Attribute(aqccz_Attributes, "creationdate"), &o.o_CreationDate);
      }
      else if (b_Is("body"))
      {
        eo_Kind = eo_Body;
        // Without a header before it, the body's start settles the matter: m_b_HeaderDone is set
        // with m_pco_Header still null, and pcco_GetTMXHeader returns null without reading a unit.
        if (!m_b_HeaderDone)
        {
          m_b_HeaderDone = true;
          v_Suspend();
        }
      }
      break;
    case eo_Header:
      if (b_Is("prop"))
      {
        eo_Kind = eo_HeaderProp;
        // The pointer goes into the vector's storage and would dangle if the vector grew. It does
        // not while the prop is open, since a prop nested in a prop becomes eo_Other and adds
        // nothing.
        m_pco_Prop = &m_pco_Header->ao_Props.emplace_back();
        m_pco_Prop->o_Type = o_Utf16(qccz_OrEmpty(qccz_Attribute(aqccz_Attributes, "type")));
        m_o_Text.clear();
      }
      break;
    case eo_Body:
      if (b_Is("tu"))
      {
        eo_Kind = eo_Unit;
        m_pco_Unit = std::make_unique<CT_TMXTU>();
        m_n_UnitBytes = 0;
        m_qccz_Refused = nullptr;
        m_ao_VariantLangs.clear();
        CT_TMXTU& o = *m_pco_Unit;
        v_ReadDate(qccz_Attribute(aqccz_Attributes, "creationdate"), &o.o_CreationDate);
        v_ReadDate(qccz_Attribute(aqccz_Attributes, "changedate"), &o.o_ChangeDate);
        v_ReadDate(qccz_Attribute(aqccz_Attributes, "lastusagedate"), &o.o_LastUsageDate);
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "creationid"))
          o.o_CreationID = o_Utf16(qccz);
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "changeid"))
          o.o_ChangeID = o_Utf16(qccz);
        o.n_UsageCount = n_ReadCount(qccz_Attribute(aqccz_Attributes, "usagecount"));
        if (const char* qccz = qccz_Attribute(aqccz_Attributes, "tuid"))
          o.o_TUID = o_Utf16(qccz);
        // This is the line of the unit's start tag, whereas n_GetLine, asked after the unit is
        // handed out, gives the line where expat stopped.
        o.n_Line = static_cast<unsigned>(XML_GetCurrentLineNumber(m_p_Parser));
        const char* qccz_Source = qccz_Attribute(aqccz_Attributes, "srclang");
        // "*all*" is remembered apart from a missing srclang because it also sets the header's
        // language aside, which a missing one does not.
        m_b_UnitSourceAll = qccz_Source != nullptr && std::strcmp(qccz_Source, "*all*") == 0;
        m_o_UnitSource = so_ReadLang(qccz_Source);
        m_b_UnitSourceSet = m_o_UnitSource.n_Primary != 0;
      }
      break;
    case eo_Unit:
      if (m_qccz_Refused != nullptr)
        break;  // read over to the unit's end
      if (b_Is("prop"))
      {
        eo_Kind = eo_UnitProp;
        m_pco_Prop = &m_pco_Unit->ao_Props.emplace_back();
        m_pco_Prop->o_Type = o_Utf16(qccz_OrEmpty(qccz_Attribute(aqccz_Attributes, "type")));
        m_o_Text.clear();
      }
      else if (b_Is("note"))
        ++m_pco_Unit->n_Notes;
      else if (b_Is("tuv"))
      {
        eo_Kind = eo_Variant;
        auto pco_Variant = std::make_unique<CT_TMXTUV>();
        const char* qccz_Lang = qccz_Attribute(aqccz_Attributes, "xml:lang");
        if (qccz_Lang == nullptr)
          qccz_Lang = qccz_Attribute(aqccz_Attributes, "lang");
        const st_Lang o_Lang = so_ReadLang(qccz_Lang);
        // The code is stored as written even when it could not be read as a language; only the
        // locale depends on the reading.
        if (qccz_Lang != nullptr)
          pco_Variant->o_Language = o_Utf16(qccz_Lang);
        if (o_Lang.n_Primary != 0)
          pco_Variant->n_Locale = n_LocaleOf(o_Lang);
        m_ao_VariantLangs.push_back(o_Lang);
        // The plain pointer stays good after the move below: the vector takes over the unique_ptr,
        // and the variant keeps its address even when the vector grows.
        m_pco_Variant = pco_Variant.get();
        m_pco_Unit->apco_Variants.push_back(std::move(pco_Variant));
      }
      break;
    case eo_Variant:
      if (b_Is("seg"))
      {
        eo_Kind = eo_Seg;
        m_n_SegmentBytes = 0;
        m_o_Text.clear();
      }
      break;
    case eo_Seg:
    case eo_Hi:
      // The run is not flushed for hi, so text before, inside and after it becomes one piece of
      // text. Any other element ends the run, so that text and inline parts keep their order in
      // the variant.
      if (b_Is("hi"))
        eo_Kind = eo_Hi;
      else
      {
        v_FlushText();
        eo_Kind = eo_Inline;
        if (b_Is("bpt"))
          m_pco_Inline = std::make_unique<CT_TMXBpt>();
        else if (b_Is("ept"))
          m_pco_Inline = std::make_unique<CT_TMXEpt>();
        else if (b_Is("it"))
          m_pco_Inline = std::make_unique<CT_TMXIt>();
        else if (b_Is("ph"))
          m_pco_Inline = std::make_unique<CT_TMXPh>();
        else if (b_Is("ut"))
          m_pco_Inline = std::make_unique<CT_TMXUt>();
        else if (b_Is("sub"))
          m_pco_Inline = std::make_unique<CT_TMXSub>();
        else
          eo_Kind = eo_Other;  // not TMX: dropped with its content
      }
      break;
    case eo_Inline:
    case eo_InInline:
      // Elements nested in an inline part create nothing of their own; their text goes into the
      // same buffer and ends up in the outer part.
      eo_Kind = eo_InInline;
      break;
    default:
      break;
    }
  m_aeo_Open.push_back(eo_Kind);
}

// Expat may deliver one stretch of text in several calls, so text is appended here and converted
// only when the run, part or prop ends. Text elsewhere, such as the white space between elements,
// is dropped.
void CT_TMXParser::CT_State::v_Text(std::string_view o_Text)
{
  if (m_aeo_Open.empty())
    return;
  switch (m_aeo_Open.back())
  {
  case eo_Seg:
  case eo_Hi:
  case eo_Inline:
  case eo_InInline:
    if (b_Count(o_Text.size(), true))
      m_o_Text.append(o_Text);
    break;
  case eo_HeaderProp:
  case eo_UnitProp:
    if (b_Count(o_Text.size(), false))
      m_o_Text.append(o_Text);
    break;
  default:
    break;
  }
}

void CT_TMXParser::CT_State::v_FlushText()
{
  // A long segment's text is held once in each form, and its UTF-8 buffer
  // goes before the variant takes its UTF-16 form.
  const bool b_Add = !m_o_Text.empty() && m_pco_Variant != nullptr;
  CT_UString o_Text;
  if (b_Add)
    o_Text = o_Utf16(m_o_Text);
  m_o_Text.clear();
  if (m_o_Text.capacity() > sn_KeptText)
    std::string().swap(m_o_Text);
  if (b_Add)
    m_pco_Variant->v_TakeText(std::move(o_Text));
}

void CT_TMXParser::CT_State::v_End()
{
  // Expat can still call the end handler after a stop: for an empty root element that is not tmx,
  // v_Start returned without pushing a kind, and the stack would be empty here.
  if (m_aeo_Open.empty())
    return;
  const et_Kind eo_Kind = m_aeo_Open.back();
  m_aeo_Open.pop_back();
  switch (eo_Kind)
  {
  case eo_Header:
    m_b_HeaderDone = true;
    v_Suspend();
    break;
  case eo_HeaderProp:
  case eo_UnitProp:
    if (m_pco_Prop != nullptr)
      m_pco_Prop->o_Value = o_Utf16(m_o_Text);
    m_pco_Prop = nullptr;
    m_o_Text.clear();
    break;
  case eo_Seg:
    v_FlushText();
    break;
  case eo_Inline:
    // m_pco_Inline is set whenever this kind is on the stack, since v_Start gives eo_Inline only
    // to the six names it creates a part for.
    m_pco_Inline->o_Text = o_Utf16(m_o_Text);
    m_o_Text.clear();
    // A part opened before or after the refusal is dropped here, so the variant's cleared content
    // stays empty.
    if (m_pco_Variant != nullptr && m_qccz_Refused == nullptr)
      m_pco_Variant->apco_Content.push_back(std::move(m_pco_Inline));
    m_pco_Inline.reset();
    break;
  case eo_Variant:
    m_pco_Variant = nullptr;
    break;
  case eo_Unit:
    v_EndUnit();
    break;
  default:
    break;
  }
}

void CT_TMXParser::CT_State::v_EndUnit()
{
  // The unit's own language comes first, then the header's, then the fallback. With a header of
  // "en-US", a unit without srclang takes en-US, while a unit marked "*all*" skips the header and
  // takes the fallback. If that is (0, 0) too, no variant is marked.
  st_Lang o_Source = m_o_UnitSource;
  if (!m_b_UnitSourceSet && !m_b_UnitSourceAll)
    o_Source = m_o_HeaderSource;
  if (o_Source.n_Primary == 0)
    o_Source = m_o_Fallback;
  for (size_t n = 0; n < m_pco_Unit->apco_Variants.size(); ++n)
    m_pco_Unit->apco_Variants[n]->n_Source = b_SameLanguage(m_ao_VariantLangs[n], o_Source) ? 1 : 0;
  if (m_qccz_Refused != nullptr)
    m_pco_Unit->v_Set();
  // The reason moves into the queue with its unit, because m_qccz_Refused is cleared for the next
  // one.
  m_aso_Ready.push_back({std::move(m_pco_Unit), m_qccz_Refused});
  m_qccz_Refused = nullptr;
  v_Suspend();
}

CT_TMXParser::CT_TMXParser(const CT_CString& o_FileName)
  : m_pco_OwnInput(std::make_unique<CT_FileInput>(std::string(o_FileName.o_GetText()), sn_FeedSize)),
    m_pco_Input(m_pco_OwnInput.get())
{
}

CT_TMXParser::CT_TMXParser(CT_Input* pco_Input) : m_pco_Input(pco_Input) {}

CT_TMXParser::~CT_TMXParser()
{
  if (m_p_Parser != nullptr)
    XML_ParserFree(m_p_Parser);
}

void CT_TMXParser::v_SetSourceLanguage(unsigned n_Primary, unsigned n_Sub)
{
  // The pair is kept here as well because the state is made only by the first b_Step, which passes
  // it on. It is consulted at a unit's end, so a later change affects the units that end after it.
  m_n_SourcePrimary = n_Primary;
  m_n_SourceSub = n_Sub;
  if (m_pco_State)
    m_pco_State->v_SetSourceLanguage(st_Lang{n_Primary, n_Sub});
}

unsigned CT_TMXParser::n_GetLine() const
{
  return m_p_Parser != nullptr ? static_cast<unsigned>(XML_GetCurrentLineNumber(m_p_Parser)) : 0;
}

void CT_TMXParser::v_Fail()
{
  m_b_Failed = true;
  // Units queued but not handed out are dropped with the failure. The state must exist here, which
  // is why the failures before its creation in b_Step set m_b_Failed directly.
  m_pco_State->m_aso_Ready.clear();
}

// Makes one move: resumes a suspended parse, or feeds one piece of input. True means only that
// reading may go on, not that a header or unit is ready, so the getters call it in a loop and test
// the state themselves.
bool CT_TMXParser::b_Step()
{
  if (m_b_Failed)
    return false;
  if (!m_b_Started)
  {
    m_b_Started = true;
    if (m_pco_OwnInput)
      if (!static_cast<CT_FileInput*>(m_pco_OwnInput.get())->vb_Open())
      {
        m_b_Failed = true;
        return false;
      }
    // No namespace processing: "xml:lang" is an attribute name as written.
    m_p_Parser = XML_ParserCreate(nullptr);
    if (m_p_Parser == nullptr)
    {
      CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory to read TMX");
      QLX_ADD_LOCATION();
      m_b_Failed = true;
      return false;
    }
    m_pco_State = std::make_unique<CT_State>(m_p_Parser);
    m_pco_State->v_SetSourceLanguage(st_Lang{m_n_SourcePrimary, m_n_SourceSub});
    // Expat passes this pointer to the static handlers, which cast it back to the state.
    XML_SetUserData(m_p_Parser, m_pco_State.get());
    XML_SetElementHandler(m_p_Parser, &CT_State::sv_Start, &CT_State::sv_End);
    XML_SetCharacterDataHandler(m_p_Parser, &CT_State::sv_Text);
    XML_SetUnknownEncodingHandler(m_p_Parser, &i_UnknownEncoding, nullptr);
    // External entities and the external DTD subset are never read: no
    // external-entity handler is set and parameter entities stay off.
    XML_SetParamEntityParsing(m_p_Parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  XML_Status eo_Status;
  // A suspended parser must be resumed before it gets more input. The piece it stopped in may hold
  // many more units; expat keeps the unread rest, so m_pb_Pending has already moved past it.
  if (m_b_Suspended)
  {
    m_b_Suspended = false;
    eo_Status = XML_ResumeParser(m_p_Parser);
  }
  else if (m_b_Final)
    return false;
  else
  {
    if (m_n_Pending == 0 && !m_pco_Input->vb_GetNextBuffer(&m_pb_Pending, &m_n_Pending))
    {
      // A false from the input means either its end or a failed read; the pending error tells them
      // apart. At the end, the empty piece fed below becomes the final one.
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
      {
        QLX_ADD_LOCATION();
        v_Fail();
        return false;
      }
      m_n_Pending = 0;
    }
    // A buffer of 150000 bytes goes in as pieces of 65536, 65536 and 18928 bytes; the input is
    // asked for more only when nothing is pending.
    const size_t n_Feed = std::min(m_n_Pending, sn_FeedSize);
    // The final call carries no data but is needed: it is where expat reports a document that ends
    // with elements still open.
    m_b_Final = n_Feed == 0;
    // Added before the parse, so that a handler called for this piece sets it back to 0. In full
    // pieces of 64 KiB, 256 without a handler call reach the limit exactly and the next one
    // exceeds it.
    m_pco_State->m_n_Quiet += n_Feed;
    eo_Status = XML_Parse(m_p_Parser, reinterpret_cast<const char*>(m_pb_Pending), static_cast<int>(n_Feed),
                          m_b_Final ? XML_TRUE : XML_FALSE);
    m_pb_Pending += n_Feed;
    m_n_Pending -= n_Feed;
    // Expat keeps a tag, a comment or a declaration whole until its end:
    // input that long without a call of a handler is refused before it
    // costs more.
    if (eo_Status == XML_STATUS_OK && m_pco_State->m_n_Quiet > sn_MaxMarkupBytes)
    {
      CT_ErrorManager::spco_ErrorManager->v_SetError(sn_InputError, u"TMX input error in line %u: %S", n_GetLine(),
                                                     "a tag, comment or declaration longer than 16 MiB");
      QLX_ADD_LOCATION();
      v_Fail();
      return false;
    }
  }
  if (eo_Status == XML_STATUS_SUSPENDED)
    m_b_Suspended = true;
  else if (eo_Status == XML_STATUS_ERROR)
  {
    const XML_Error eo_Error = XML_GetErrorCode(m_p_Parser);
    // A stop made by a handler gives only a general abort code, so the handler's own reason is
    // used; other errors take expat's text.
    const char* qccz_Reason = eo_Error == XML_ERROR_ABORTED && m_pco_State->m_qccz_Abort != nullptr
                                ? m_pco_State->m_qccz_Abort
                                : XML_ErrorString(eo_Error);
    CT_ErrorManager::spco_ErrorManager->v_SetError(sn_InputError, u"TMX input error in line %u: %S", n_GetLine(),
                                                   qccz_Reason);
    QLX_ADD_LOCATION();
    v_Fail();
    return false;
  }
  return true;
}

const CT_TMXHeader* CT_TMXParser::pcco_GetTMXHeader()
{
  // The state does not exist until the first step, hence the test for it. After units have been
  // read the loop does not run, so the header can be asked for again at any time.
  while (!m_b_Failed && !(m_pco_State && m_pco_State->m_b_HeaderDone))
    if (!b_Step())
      break;
  return !m_b_Failed && m_pco_State && m_pco_State->m_b_HeaderDone ? m_pco_State->m_pco_Header.get() : nullptr;
}

const CT_TMXTU* CT_TMXParser::pcco_GetNextTU()
{
  // The unit goes only now and not when it was returned, which is what keeps the caller's pointer
  // valid between two calls.
  if (m_b_HandedOut && m_pco_State && !m_pco_State->m_aso_Ready.empty())
    m_pco_State->m_aso_Ready.pop_front();  // the unit handed out last
  m_b_HandedOut = false;
  // If the header was not asked for, the stop after it merely ends one step with the queue still
  // empty, and the loop reads on to the first unit.
  while (!m_b_Failed && (!m_pco_State || m_pco_State->m_aso_Ready.empty()))
    if (!b_Step())
      break;
  if (m_b_Failed || !m_pco_State || m_pco_State->m_aso_Ready.empty())
    return nullptr;
  m_b_HandedOut = true;
  return m_pco_State->m_aso_Ready.front().pco_Unit.get();
}

const char* CT_TMXParser::qccz_GetRefusal() const
{
  // m_b_HandedOut implies that the unit is still at the front of the queue, so front() is valid
  // whenever it is reached.
  return m_b_HandedOut ? m_pco_State->m_aso_Ready.front().qccz_Refused : nullptr;
}
