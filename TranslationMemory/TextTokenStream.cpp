// The text token stream (TextTokenStream.h).
#include "TranslationMemory/TextTokenStream.h"

#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Unit.h"

#include <algorithm>
#include <cstring>

// Reads a range of a rich text's items as a sequence of characters, with a ready-made token in
// place of a note, field or other group, and gives for each a position naming the item and offset
// it came from. A caller either steps through with vpco_GetNext, or takes all that remains at once
// with vb_TakePlainText, which works only where no item needs a token or a display character.
// After such a taking the stream stands at its end, and positions come from a use-counted table of
// pieces that can outlive it. Text, items and strings are held by plain pointer, so the text must
// outlast the stream and its positions.
QLX_DEFINE_TYPE(CT_TextTokenStreamPosition, CT_TokenStreamPosition)

namespace
{
// Constructing this object is what registers it as the type's prototype, so it must have static
// lifetime.
CT_TextTokenStreamPosition so_Prototype(&CT_TextTokenStreamPosition::sco_Type);

bool sb_IsKind(const CT_RTF_Item* pcco, const CT_Type* pcco_Type)
{
  return pcco->vpv_IsKindOf(pcco_Type) != nullptr;
}
bool sb_IsA(const CT_RTF_Item* pcco, const CT_Type* pcco_Type)
{
  return pcco->vpv_IsA(pcco_Type) != nullptr;
}
}  // namespace

CT_TextTokenStreamPosition::CT_TextTokenStreamPosition(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

// Where each string item's characters start in the text taken, in order.
class CT_TextTokenStream::CT_Pieces final : public CT_TokenPositionSource
{
public:
  // Pieces lie in ascending n_Start and none is empty, which the binary search in vpco_Make relies
  // on.
  struct st_Piece
  {
    unsigned n_Start;
    const CT_RTF_Item* pcco_Item;
    unsigned n_Offset;  // of the item's first character taken
  };
  explicit CT_Pieces(std::vector<st_Piece> aso) : m_aso(std::move(aso)) {}
  // With "abc" taken from its offset 1 and then "de", the pieces start at 0 and 2. Offset 3 finds
  // the second piece and gives 0 + 3 - 2 = 1, the "e"; offset 1 finds the first and gives 1 + 1 -
  // 0 = 2, the "c". An offset at the end of the text gives a position just behind the last piece's
  // string. The caller owns the new object.
  CT_TokenStreamPosition* vpco_Make(unsigned n_Offset) const override
  {
    // The last piece that starts at or before the offset.
    const auto it = std::upper_bound(m_aso.begin(), m_aso.end(), n_Offset,
                                     [](unsigned n, const st_Piece& so) { return n < so.n_Start; });
    // Happens only for an empty table, as the first piece starts at 0.
    if (it == m_aso.begin())
      return nullptr;
    const st_Piece& so = *(it - 1);
    return new CT_TextTokenStreamPosition(so.pcco_Item, so.n_Offset + n_Offset - so.n_Start);
  }

private:
  // Private because the table is shared: holders let go of it by v_Release, not by delete.
  ~CT_Pieces() override = default;
  const std::vector<st_Piece> m_aso;
};

CT_TextTokenStreamPosition::~CT_TextTokenStreamPosition() = default;

CT_TextTokenStream::CT_TextTokenStream(const CT_TextTokenStream& o)
  : CT_TokenStream(o), m_pcco_Text(o.m_pcco_Text), m_pcco_Item(o.m_pcco_Item), m_pcco_String(o.m_pcco_String),
    m_i_Last(o.m_i_Last), m_i_Current(o.m_i_Current), m_n_Offset(o.m_n_Offset), m_pcco_Pieces(o.m_pcco_Pieces)
{
  // The copy shares the table, so it counts a use of its own, which its destructor gives back.
  if (m_pcco_Pieces != nullptr)
    m_pcco_Pieces->v_AddUse();
}

CT_TextTokenStream& CT_TextTokenStream::operator=(const CT_TextTokenStream& o)
{
  if (this == &o)
    return *this;
  m_pcco_Text = o.m_pcco_Text;
  m_pcco_Item = o.m_pcco_Item;
  m_pcco_String = o.m_pcco_String;
  m_i_Last = o.m_i_Last;
  m_i_Current = o.m_i_Current;
  m_n_Offset = o.m_n_Offset;
  m_po_Nested.reset();
  // The new use is counted before the old one is released: both streams may hold the same table,
  // and this order keeps it alive.
  if (o.m_pcco_Pieces != nullptr)
    o.m_pcco_Pieces->v_AddUse();
  v_DropPieces();
  m_pcco_Pieces = o.m_pcco_Pieces;
  m_o_Joined.clear();
  m_pcco_Plain = nullptr;
  return *this;
}

CT_TextTokenStream::~CT_TextTokenStream()
{
  v_DropPieces();
}

void CT_TextTokenStream::v_DropPieces()
{
  if (m_pcco_Pieces != nullptr)
    m_pcco_Pieces->v_Release();
  m_pcco_Pieces = nullptr;
}

// Positions count from 1; zero or less counts from the end, -1 being the last item. For 5 items,
// (1, -1) sets m_i_Last to 5 and m_i_Current to 0, one before the first item because vpco_GetNext
// advances before it reads. A null text has no items and so gives an empty range.
void CT_TextTokenStream::v_Set(const CT_RTF_Text* pcco_Text, int i_First, int i_Last)
{
  m_pcco_Text = pcco_Text;
  m_pcco_Item = nullptr;
  m_pcco_String = nullptr;
  m_n_Offset = 0;
  m_po_Nested.reset();
  v_DropPieces();
  m_o_Joined.clear();
  m_pcco_Plain = nullptr;
  const int i_Count = pcco_Text ? static_cast<int>(pcco_Text->n_GetItems()) : 0;
  const int i_From = i_First > 0 ? i_First : i_First + i_Count + 1;
  m_i_Last = i_Last > 0 ? i_Last : i_Count + i_Last + 1;
  if (m_i_Last > i_Count)
    m_i_Last = i_Count;
  m_i_Current = (i_From < 1 ? 1 : i_From) - 1;
}

CT_TextTokenStream::et_Kind CT_TextTokenStream::seo_GetKind(const CT_RTF_Item* pcco_Item)
{
  if (sb_IsKind(pcco_Item, CT_RTF_Note::spcco_GetType()))
    return es_Note;
  if (sb_IsKind(pcco_Item, CT_RTF_IndexEntry::spcco_GetType()))
    return es_IndexEntry;
  if (sb_IsKind(pcco_Item, CT_RTF_ContentsEntry::spcco_GetType()))
    return es_ContentsEntry;
  if (sb_IsKind(pcco_Item, CT_RTF_Field::spcco_GetType()))
    return es_Field;
  // Tags, popups and jumps have no class of their own here; only the group's ID string tells them
  // apart.
  if (sb_IsA(pcco_Item, CT_RTF_Group::spcco_GetType()))
  {
    const char* qccz_ID = static_cast<const CT_RTF_Group*>(pcco_Item)->qccz_GetID();
    if (std::strcmp(qccz_ID, "TAG") == 0)
      return es_Tag;
    if (std::strcmp(qccz_ID, "POPUP") == 0 || std::strcmp(qccz_ID, "JUMP") == 0)
      return es_PopupJump;
    return es_Group;
  }
  return es_Other;
}

// The item must be a kind of CT_RTF_Group, as the casts are unchecked; vpco_GetNext tests this
// first. A note's token reads " fn " or " en ", any other the ID in braces, such as "{TAG}".
CT_TokenStreamPosition* CT_TextTokenStream::pco_MakeToken(const CT_RTF_Item* pcco_Item, char16_t* pu_Char,
                                                          CT_Token** ppco_Token)
{
  const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco_Item);
  const et_Kind eo_Kind = seo_GetKind(pcco_Item);
  const CT_UString o_ID(pcco_Group->pcco_GetID()->o_GetText());
  CT_UString o_Text;
  if (eo_Kind == es_Note)
    o_Text = static_cast<const CT_RTF_Note*>(pcco_Item)->eo_GetType() == CT_RTF_Note::es_Footnote ? u" fn " : u" en ";
  else
  {
    o_Text.v_Append(u'{');
    o_Text.v_Append(o_ID);
    o_Text.v_Append(u'}');
  }
  // A hyperlink's visible text is read too: the nested stream set up here delivers it in the steps
  // after this token.
  if (eo_Kind == es_Field && std::strcmp(pcco_Group->qccz_GetID(), "HYPERLINK") == 0)
  {
    unsigned n_From = 0;
    unsigned n_To = 0;
    if (const CT_RTF_Text* pcco_Result = static_cast<const CT_RTF_Field*>(pcco_Item)->pcco_GetResult(&n_From, &n_To))
      m_po_Nested = std::make_unique<CT_TextTokenStream>(pcco_Result, static_cast<int>(n_From), static_cast<int>(n_To));
  }
  // The token keeps a position of its own (start and end are one object);
  // the one returned belongs to the caller like every other step's.
  auto* pco_TokenPosition = new CT_TextTokenStreamPosition(pcco_Item, 0);
  *pu_Char = 0;
  *ppco_Token = new CT_PredefinedToken(&o_Text, pco_TokenPosition, pco_TokenPosition, &o_ID, eo_Kind);
  return new CT_TextTokenStreamPosition(pcco_Item, 0);
}

CT_TokenStreamPosition* CT_TextTokenStream::vpco_GetNext(char16_t* pu_Char, CT_Token** ppco_Token)
{
  // Each pass either returns one step or goes on past an item that delivers nothing, such as an
  // empty string.
  for (;;)
  {
    if (m_po_Nested)
    {
      if (CT_TokenStreamPosition* pco = m_po_Nested->vpco_GetNext(pu_Char, ppco_Token))
        return pco;
      m_po_Nested.reset();
    }
    // A string still set means that its item has characters left, so the stream stays on that
    // item.
    if (m_pcco_String == nullptr)
    {
      if (m_pcco_Text == nullptr || m_i_Current >= m_i_Last)
        return nullptr;
      ++m_i_Current;
      m_pcco_Item = m_pcco_Text->pco_InGetItem(m_i_Current);
      if (m_pcco_Item == nullptr)
        continue;
    }
    *ppco_Token = nullptr;
    if (m_pcco_String == nullptr && sb_IsA(m_pcco_Item, CT_RTF_StringItem::spcco_GetType()))
    {
      // Text deleted under tracked changes is not read.
      if (static_cast<const CT_RTF_StringItem*>(m_pcco_Item)->b_IsDeletedRevision())
        continue;
      m_pcco_String = static_cast<const CT_RTF_StringItem*>(m_pcco_Item)->pco_GetString();
      m_n_Offset = 0;
    }
    if (m_pcco_String != nullptr)
    {
      const size_t n_Length = m_pcco_String->vn_GetLength();
      if (m_n_Offset >= n_Length)
      {
        m_pcco_String = nullptr;
        m_n_Offset = 0;
        continue;
      }
      *pu_Char = (*m_pcco_String)[m_n_Offset];
      auto* pco_Position = new CT_TextTokenStreamPosition(m_pcco_Item, m_n_Offset);
      // The string is dropped with its last character, so the next call moves straight on to the
      // next item.
      if (++m_n_Offset >= n_Length)
      {
        m_pcco_String = nullptr;
        m_n_Offset = 0;
      }
      return pco_Position;
    }
    if (sb_IsA(m_pcco_Item, CT_RTF_SpecialItem::spcco_GetType()))
    {
      const auto eo_ID = static_cast<const CT_RTF_SpecialItem*>(m_pcco_Item)->eo_GetID();
      // Skipped so that a word holding an optional hyphen reads as one unbroken run.
      if (eo_ID == CT_RTF_SpecialItem::es_OptionalHyphen)
        continue;
      const char16_t* qcuz_Display = CT_RTF_SpecialItem::sqcuz_GetDisplay(eo_ID);
      *pu_Char = qcuz_Display ? qcuz_Display[0] : 0;
      return new CT_TextTokenStreamPosition(m_pcco_Item, 0);
    }
    // Units deliver nothing themselves; the loop passes on to the item after them.
    if (sb_IsKind(m_pcco_Item, CT_RTF_Group::spcco_GetType()) && !sb_IsKind(m_pcco_Item, CT_RTF_Unit::spcco_GetType()))
      return pco_MakeToken(m_pcco_Item, pu_Char, ppco_Token);
  }
}

// Declining leaves the stream as it was, so the caller can still step through it with
// vpco_GetNext. On success the view points into the item's own string or into m_o_Joined, and
// holds only until that string changes or the stream is set, assigned, taken from again or
// destroyed. An empty range succeeds with an empty text.
bool CT_TextTokenStream::vb_TakePlainText(std::u16string_view* po_Text)
{
  if (m_po_Nested)
    return false;
  // The pieces: the rest of the string being delivered, then every string
  // item of the range; anything that delivers otherwise declines.
  using st_Piece = CT_Pieces::st_Piece;
  std::vector<st_Piece> aso_Pieces;
  unsigned n_Length = 0;
  const auto v_Add = [&](const CT_RTF_Item* pcco_Item, const CT_UString* pcco_String, unsigned n_From) {
    const auto n_Size = static_cast<unsigned>(pcco_String->vn_GetLength());
    // Empty remainders get no piece, which keeps the starts strictly ascending.
    if (n_From >= n_Size)
      return;
    aso_Pieces.push_back(st_Piece{n_Length, pcco_Item, n_From});
    n_Length += n_Size - n_From;
  };
  if (m_pcco_String != nullptr)
    v_Add(m_pcco_Item, m_pcco_String, m_n_Offset);
  for (int i = m_i_Current + 1; m_pcco_Text != nullptr && i <= m_i_Last; ++i)
  {
    const CT_RTF_Item* pcco_Item = m_pcco_Text->pco_InGetItem(i);
    if (pcco_Item == nullptr)
      continue;
    // Any special item declines, even the optional hyphen that vpco_GetNext would skip.
    if (sb_IsA(pcco_Item, CT_RTF_StringItem::spcco_GetType()))
    {
      if (!static_cast<const CT_RTF_StringItem*>(pcco_Item)->b_IsDeletedRevision())
        v_Add(pcco_Item, static_cast<const CT_RTF_StringItem*>(pcco_Item)->pco_GetString(), 0);
    }
    else if (sb_IsA(pcco_Item, CT_RTF_SpecialItem::spcco_GetType()) ||
             (sb_IsKind(pcco_Item, CT_RTF_Group::spcco_GetType()) &&
              !sb_IsKind(pcco_Item, CT_RTF_Unit::spcco_GetType())))
      return false;
  }
  m_o_Joined.clear();
  m_pcco_Plain = nullptr;
  // One piece needs no copy. m_pcco_Plain is set only if the whole string was taken, not the rest
  // of one partly delivered.
  if (aso_Pieces.size() == 1)
  {
    const st_Piece& so = aso_Pieces.front();
    const CT_UString* pcco_String = static_cast<const CT_RTF_StringItem*>(so.pcco_Item)->pco_GetString();
    *po_Text = pcco_String->o_GetText().substr(so.n_Offset);
    if (so.n_Offset == 0)
      m_pcco_Plain = pcco_String;
  }
  else
  {
    m_o_Joined.reserve(n_Length);
    for (const st_Piece& so : aso_Pieces)
      m_o_Joined.append(
        static_cast<const CT_RTF_StringItem*>(so.pcco_Item)->pco_GetString()->o_GetText().substr(so.n_Offset));
    *po_Text = m_o_Joined;
  }
  // A table is never altered once made, since others may share it; each taking gets a new one.
  v_DropPieces();
  m_pcco_Pieces = new CT_Pieces(std::move(aso_Pieces));
  // All has been delivered, so vpco_GetNext must now find the end.
  m_pcco_String = nullptr;
  m_n_Offset = 0;
  m_i_Current = m_i_Last;
  return true;
}

// Null until vb_TakePlainText has succeeded; the offset counts from the start of the text it gave.
CT_TokenStreamPosition* CT_TextTokenStream::vpco_MakePosition(unsigned n_Offset)
{
  return m_pcco_Pieces != nullptr ? m_pcco_Pieces->vpco_Make(n_Offset) : nullptr;
}

// The use added here belongs to the caller, who must release it; the table then stays valid after
// the stream is reset or gone.
const CT_TokenPositionSource* CT_TextTokenStream::vpcco_SharePositions()
{
  if (m_pcco_Pieces != nullptr)
    m_pcco_Pieces->v_AddUse();
  return m_pcco_Pieces;
}
