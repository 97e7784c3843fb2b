// Footnotes, endnotes and annotations: the body reference and body content
// found in the content, endnotes made by \ftnalt, comments made from id and
// author, the \atnref group kept once, similarity and copies.
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/tests/ItemLayout.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

using namespace item_layout;

namespace
{
// In the layouts "|" stands between items: "1|2|3 text" is three string items. Item numbers count
// from 1.
std::unique_ptr<CT_RTF_Text> po_Text(const std::string& o_Layout)
{
  auto po = std::make_unique<CT_RTF_Text>();
  v_Build(po.get(), o_Layout);
  return po;
}

// A note or annotation as the reader leaves it: the content read into it,
// the reference marks set as its text reference, then the content set again.
template <class T>
std::unique_ptr<T> po_Make(const std::string& o_Reference, const std::string& o_Content)
{
  // The body reference is the text reference found again in the content, so the reference is set
  // before the content is set for the last time. That last call passes the note its own content,
  // so source and target are the same text.
  auto po = std::make_unique<T>();
  v_Build(po->pcco_GetContent(), o_Content);
  po->v_SetTextReference(po_Text(o_Reference).get());
  po->vv_SetContent(po->pcco_GetContent());
  return po;
}

// "reference|content|body" for checking: the body reference's index (0
// none) and the body range.
template <class T>
std::string o_Parts(const T& o)
{
  // The result reads "2 5..5" when item 2 is the reference and item 5 alone is the body. Without a
  // body the start is one past the last item and the end is 0: two items without a body give
  // "3..0", an empty content "1..0".
  unsigned n_From = 0, n_To = 0;
  o.pcco_GetBodyContent(&n_From, &n_To);
  const CT_RTF_Item* pcco_Reference = o.pcco_GetBodyReference();
  return std::to_string(pcco_Reference ? pcco_Reference->n_GetTextItem() : 0) + " " + std::to_string(n_From) + ".." +
         std::to_string(n_To);
}
}  // namespace

// The mark is compared by its text or kind, not its formatting: a bold <NoteReference> is found as
// a plain one. What stands between mark and body (tabs, blanks, control items, empty groups) is
// skipped, and leading tabs are skipped even where no mark is found. An em dash counts as body.
TEST(NoteGroup, BodyReferenceAndBodyContent)
{
  const struct
  {
    const char* qccz_Reference;
    const char* qccz_Content;
    // Setting the content may cut strings so that mark and body fall on item borders. " Note text"
    // becomes " " and "Note text", which puts the body at item 5; for the mark "12", "1|2x"
    // becomes "12|x". Where the mark is not matched, as "12" against "13", the strings stay as
    // they were and the body starts at item 1.
    const char* qccz_After;  // the content once read
    const char* qccz_Parts;  // body reference, body range
  } ast_Cases[] = {
    {"<NoteReference>", "^|<NoteReference>|<Tab>| Note text", "^|<NoteReference>|<Tab>| |Note text", "2 5..5"},
    // A string mark runs over several string items, which are merged.
    {"12", "1|2|3 text", "12|3 text", "1 2..2"},
    {"12", "1|2x", "12|x", "1 2..2"},
    {"12", "13", "13", "0 1..1"},
    {"12", "1|<Tab>|2", "1|<Tab>|2", "0 1..3"},
    {"12", "1", "1", "0 1..1"},
    // Unit groups are passed over on both sides.
    {"^|*", "^|*|Text", "^|*|Text", "2 3..3"},
    {"{}", "x", "x", "0 1..1"},
    {"", "x", "x", "0 1..1"},
    {"<NoteReference>/b", "<NoteReference>|x", "<NoteReference>|x", "1 2..2"},
    {"<NoteReference>", "<Tab>|x", "<Tab>|x", "0 2..2"},
    {"<NoteReference>", "<NoteReference>|{}|[pard]|<Tab>|  |<EmDash>", "<NoteReference>|{}|[pard]|<Tab>|  |<EmDash>",
     "1 6..6"},
    // A body of blanks only is no body.
    {"<NoteReference>", "<NoteReference>|  ", "<NoteReference>|  ", "1 3..0"},
    {"<NoteReference>", "", "", "0 1..0"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(std::string(so.qccz_Reference) + " / " + so.qccz_Content);
    const auto po = po_Make<CT_RTF_Note>(so.qccz_Reference, so.qccz_Content);
    EXPECT_EQ(o_Describe(*po->pcco_GetContent()), so.qccz_After);
    EXPECT_EQ(o_Parts(*po), so.qccz_Parts);
    EXPECT_EQ(po->eo_GetType(), CT_RTF_Note::es_Footnote);
    EXPECT_STREQ(po->qccz_GetID(), "FN");

    // A copy finds the same parts in its own content.
    std::unique_ptr<CT_RTF_Note> po_Copy(static_cast<CT_RTF_Note*>(po->vpco_Copy()));
    EXPECT_EQ(o_Describe(*po_Copy->pcco_GetContent()), so.qccz_After);
    EXPECT_EQ(o_Parts(*po_Copy), so.qccz_Parts);
    // Several cases have no mark in the content, and the pointer is null there.
    if (po->pcco_GetBodyReference())
    {
      // The copy's reference has to be an item of its own content; one pointing into the original
      // would dangle once that is deleted.
      EXPECT_EQ(po_Copy->pcco_GetBodyReference()->pco_GetText(), po_Copy->pcco_GetContent());
    }
    // The copied text reference must likewise name the copy as its group, not the original.
    EXPECT_EQ(po_Copy->pcco_GetTextReference()->pco_GetGroup(), po_Copy.get());
    EXPECT_TRUE(po_Copy->vb_IsSimilar(po.get(), CT_RTF_Text::es_CompareAll));
  }
}

// \ftnalt counts only at the head of the content, in the paragraph item or in a control item
// standing first, and is taken out when the content is set. A control item left without words goes
// with it, so "[ftnalt]|Text" becomes "Text", while a paragraph item stays, so "^[ftnalt]|Text"
// becomes "^|Text".
TEST(NoteGroup, EndnoteMarkAtTheHead)
{
  const struct
  {
    const char* qccz_Content;
    const char* qccz_After;
    bool b_Endnote;
  } ast_Cases[] = {
    {"^[ftnalt pard s2]|Text", "^[pard s2]|Text", true},
    {"^[ftnalt]|Text", "^|Text", true},
    {"[ftnalt]|Text", "Text", true},
    {"[ftnalt ql]|Text", "[ql]|Text", true},
    {"^[pard]|Text", "^[pard]|Text", false},
    {"Text|[ftnalt]", "Text|[ftnalt]", false},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Content);
    CT_RTF_Note o;
    o.vv_SetContent(po_Text(so.qccz_Content).get());
    EXPECT_EQ(o_Describe(*o.pcco_GetContent()), so.qccz_After);
    EXPECT_EQ(o.eo_GetType(), so.b_Endnote ? CT_RTF_Note::es_Endnote : CT_RTF_Note::es_Footnote);
    EXPECT_STREQ(o.qccz_GetID(), so.b_Endnote ? "EN" : "FN");
    // Layouts without "^" have no paragraph item, and the check is skipped for them.
    if (const auto* pcco_Paragraph = static_cast<const CT_RTF_Paragraph*>(o.pcco_GetContent()->pco_GetParagraph()))
    {
      // Taking \ftnalt out from in front of "pard s2" must leave the style value at 2; without a
      // style word it is 0.
      EXPECT_EQ(pcco_Paragraph->i_GetValue(), std::string(so.qccz_Content).find("s2") != std::string::npos ? 2 : 0)
        << "the marker reads its style again";
    }

    // The type survives setting the content again, copies and v_Copy.
    o.vv_SetContent(o.pcco_GetContent());
    // By now the content no longer holds \ftnalt, so the type cannot be worked out from it a
    // second time. The note has to keep the type itself and hand it on to its copies.
    std::unique_ptr<CT_RTF_Item> po_Copy(o.vpco_Copy());
    CT_RTF_Note o_Other;
    o_Other.v_Copy(&o);
    for (const CT_RTF_Note* pcco :
         std::initializer_list<const CT_RTF_Note*>{&o, static_cast<const CT_RTF_Note*>(po_Copy.get()), &o_Other})
    {
      EXPECT_EQ(pcco->eo_GetType(), so.b_Endnote ? CT_RTF_Note::es_Endnote : CT_RTF_Note::es_Footnote);
      EXPECT_STREQ(pcco->qccz_GetID(), so.b_Endnote ? "EN" : "FN");
      // Both kinds share the control word \footnote; only type and ID tell them apart.
      EXPECT_EQ(pcco->h_GetControl(), h("footnote"));
    }
  }

  // Emptied, a note is a footnote again; control word and ID stay fixed.
  CT_RTF_Note o;
  o.vv_SetContent(po_Text("[ftnalt]|Text").get());
  // Neither call may take effect: the ID follows from the type, so it is still "EN" below.
  o.vv_SetControl(h("b"));
  o.vv_SetID("XX", 2);
  EXPECT_STREQ(o.qccz_GetID(), "EN");
  o.vv_Set();
  EXPECT_EQ(o.eo_GetType(), CT_RTF_Note::es_Footnote);
  EXPECT_STREQ(o.qccz_GetID(), "FN");
  EXPECT_EQ(o.h_GetControl(), h("footnote"));
  EXPECT_EQ(o.pcco_GetContent()->n_GetItems(), 0u);
  EXPECT_EQ(o_Parts(o), "0 1..0");
}

TEST(NoteGroup, Similarity)
{
  const auto po_Footnote = po_Make<CT_RTF_Note>("<NoteReference>", "<NoteReference>| Text");
  const auto po_OtherText = po_Make<CT_RTF_Note>("<NoteReference>", "<NoteReference>| Other");
  const auto po_BoldMark = po_Make<CT_RTF_Note>("<NoteReference>/b", "<NoteReference>| Text");
  const auto po_OtherMark = po_Make<CT_RTF_Note>("*", "*| Text");
  // \ftnalt is removed on setting, so this note ends up with the same content and mark as the
  // footnote above, and only the type makes them differ.
  const auto po_Endnote = po_Make<CT_RTF_Note>("<NoteReference>", "[ftnalt]|<NoteReference>| Text");
  const auto po_Annotation = po_Make<CT_RTF_Annotation>("<AnnotationReference>", "<AnnotationReference>| Text");
  const auto po_String = po_Text(" Text");
  // This points into po_String, which has to live as long as the table is used.
  const CT_RTF_Item* pcco_String = po_String->pco_AtGetItem(1);
  const auto eo_All = CT_RTF_Text::es_CompareAll;
  const auto eo_Notes = CT_RTF_Text::es_IgnoreNoteContent;
  const struct
  {
    const char* qccz_Name;
    const CT_RTF_Item* pcco_First;
    const CT_RTF_Item* pcco_Second;
    CT_RTF_Text::et_CompareFlags eo_Flags;
    bool b_Similar;  // in both orders
  } ast_Cases[] = {
    {"equal notes", po_Footnote.get(), po_Make<CT_RTF_Note>("<NoteReference>", "<NoteReference>| Text").release(),
     eo_All, true},
    {"other bodies", po_Footnote.get(), po_OtherText.get(), eo_All, false},
    {"marks differing in formatting only", po_Footnote.get(), po_BoldMark.get(), eo_All, true},
    {"other marks", po_Footnote.get(), po_OtherMark.get(), eo_All, false},
    {"footnote and endnote", po_Footnote.get(), po_Endnote.get(), eo_All, false},
    // Under flag 2 any two notes are similar, and a note nothing else.
    {"other bodies, notes ignored", po_Footnote.get(), po_OtherText.get(), eo_Notes, true},
    {"footnote and endnote, notes ignored", po_Footnote.get(), po_Endnote.get(), eo_Notes, true},
    {"note and string, notes ignored", po_Footnote.get(), pcco_String, eo_Notes, false},
    {"note and annotation, notes ignored", po_Footnote.get(), po_Annotation.get(), eo_Notes, false},
    {"note and string", po_Footnote.get(), pcco_String, eo_All, false},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    EXPECT_EQ(so.pcco_First->vb_IsSimilar(so.pcco_Second, so.eo_Flags), so.b_Similar);
    // The call is dispatched on its left side, so the reverse order runs the string's or the
    // annotation's own comparison in the mixed cases.
    EXPECT_EQ(so.pcco_Second->vb_IsSimilar(so.pcco_First, so.eo_Flags), so.b_Similar);
  }
  // Row 0 is the only one that owns its second note, released from its unique_ptr into the table.
  // It has to stay first, or this would delete a note that a unique_ptr above deletes again.
  delete ast_Cases[0].pcco_Second;
}

// The constructor puts the ID group, the author group and the mark into the text reference, in
// this order, and the mark alone into the content. A null argument leaves its group out, while an
// empty string still makes a group holding an empty string.
TEST(AnnotationGroup, MadeFromIdAndAuthor)
{
  const struct
  {
    const char* qccz_ID;
    const char* qccz_Author;
    const char* qccz_Reference;
  } ast_Cases[] = {
    {"7", "JD", "{atnid:7}|{atnauthor:JD}|<AnnotationReference>/fs16"},
    {nullptr, "JD", "{atnauthor:JD}|<AnnotationReference>/fs16"},
    {"7", nullptr, "{atnid:7}|<AnnotationReference>/fs16"},
    {"Caf\xe9", "", "{atnid:Caf\xe9}|{atnauthor:\"\"}|<AnnotationReference>/fs16"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Reference);
    const CT_RTF_Annotation o(so.qccz_ID, so.qccz_Author);
    EXPECT_EQ(o_Describe(*o.pcco_GetTextReference()), so.qccz_Reference);
    EXPECT_EQ(o_Describe(*o.pcco_GetContent()), "<AnnotationReference>/fs16");
    // The mark is item 1 and there is no body yet, so the range starts just past it and ends at 0.
    EXPECT_EQ(o_Parts(o), "1 2..0");
    EXPECT_EQ(o.h_GetControl(), h("annotation"));
    EXPECT_STREQ(o.qccz_GetID(), "AN");
    // Written as documents carry them: {\*\atnid ...}.
    const auto* pcco_First = static_cast<const CT_RTF_Group*>(
      o.pcco_GetTextReference()->pco_AtGetItem(1)->vpv_IsA(CT_RTF_Group::spcco_GetType()));
    if (pcco_First)
    {
      EXPECT_TRUE(pcco_First->b_GetIgnoreUnknown());
    }
  }
  const CT_RTF_Annotation o("Caf\xe9", nullptr);
  // The casts are unchecked and rely on the constructor's order: the ID group is item 1 of the
  // reference, and its string is item 1 of that group.
  const auto* pcco_ID = static_cast<const CT_RTF_Group*>(o.pcco_GetTextReference()->pco_AtGetItem(1));
  const auto* pcco_String = static_cast<const CT_RTF_StringItem*>(pcco_ID->pcco_GetContent()->pco_AtGetItem(1));
  // The single byte E9 has to become the one character U+00E9; read as UTF-8 it would be an
  // incomplete sequence.
  EXPECT_EQ(pcco_String->pco_GetString()->o_GetText(), u"Caf\u00e9") << "8-bit text read in the default code page";
}

// Setting the content moves \atnref groups to the end of the text reference. In these cases a
// group before the mark and one after it both move, but of two after the mark only the first does:
// {atnref:6} then stays and counts as body, giving the range 3..4.
TEST(AnnotationGroup, BodyAndReferenceGroups)
{
  const struct
  {
    const char* qccz_Content;
    const char* qccz_After;
    const char* qccz_Reference;
    const char* qccz_Parts;
  } ast_Cases[] = {
    {"{atnref:5}|<AnnotationReference>| comment", "<AnnotationReference>| |comment", "<AnnotationReference>|{atnref:5}",
     "1 3..3"},
    {"^|<AnnotationReference>|x|{atnref:5}|{atnref:6}", "^|<AnnotationReference>|x|{atnref:6}",
     "<AnnotationReference>|{atnref:5}", "2 3..4"},
    {"^|{atnref:5}|x", "^|x", "<AnnotationReference>|{atnref:5}", "0 2..2"},
    {"<Tab>|{atnref:5}|  ", "<Tab>|  ", "<AnnotationReference>|{atnref:5}", "0 3..0"},
    {"{atnref:5}|<AnnotationReference>/b|{atnref:6}| x", "<AnnotationReference>/b| |x",
     "<AnnotationReference>|{atnref:5}|{atnref:6}", "1 3..3"},
    {"<AnnotationReference>|{atnref}", "<AnnotationReference>", "<AnnotationReference>|{atnref}", "1 2..0"},
  };
  for (const auto& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Content);
    const auto po = po_Make<CT_RTF_Annotation>("<AnnotationReference>", so.qccz_Content);
    EXPECT_EQ(o_Describe(*po->pcco_GetContent()), so.qccz_After);
    EXPECT_EQ(o_Describe(*po->pcco_GetTextReference()), so.qccz_Reference);
    EXPECT_EQ(o_Parts(*po), so.qccz_Parts);
  }
}

// Each \atnref group stands once, at the end of the text reference, over
// setting the content again (the same content, its own content) and copies.
TEST(AnnotationGroup, ReferenceGroupKeptOnce)
{
  const auto po_Content = po_Text("{atnref:5}|<AnnotationReference>|comment");
  const CT_RTF_Text& o_Content = *po_Content;
  CT_RTF_Annotation o;
  o.vv_SetContent(&o_Content);
  // This reference has no \atnref group, so the content is set once more after it, in the same
  // order as po_Make, and {atnref:5} has to follow the mark.
  o.v_SetTextReference(po_Text("{atnid:7}|<AnnotationReference>").get());
  o.vv_SetContent(&o_Content);
  const char* const qccz_Reference = "{atnid:7}|<AnnotationReference>|{atnref:5}";
  EXPECT_EQ(o_Describe(*o.pcco_GetTextReference()), qccz_Reference);
  o.vv_SetContent(&o_Content);
  EXPECT_EQ(o_Describe(*o.pcco_GetTextReference()), qccz_Reference) << "the same content again";
  // Its own content has already given the group up. Finding none there must not clear the one kept
  // in the reference.
  o.vv_SetContent(o.pcco_GetContent());
  EXPECT_EQ(o_Describe(*o.pcco_GetTextReference()), qccz_Reference) << "its own content";

  // A chain of copies would show a group added again at each step, as the reference would then end
  // in two or three of them.
  std::unique_ptr<CT_RTF_Item> po_Copy(o.vpco_Copy());
  std::unique_ptr<CT_RTF_Item> po_CopyOfCopy(po_Copy->vpco_Copy());
  CT_RTF_Annotation o_Assigned;
  o_Assigned.v_Copy(static_cast<CT_RTF_Annotation*>(po_CopyOfCopy.get()));
  for (const CT_RTF_Item* pcco :
       std::initializer_list<const CT_RTF_Item*>{po_Copy.get(), po_CopyOfCopy.get(), &o_Assigned})
  {
    const auto* pcco_Annotation = static_cast<const CT_RTF_Annotation*>(pcco);
    EXPECT_EQ(o_Describe(*pcco_Annotation->pcco_GetTextReference()), qccz_Reference);
    EXPECT_EQ(o_Describe(*pcco_Annotation->pcco_GetContent()), "<AnnotationReference>|comment");
    EXPECT_EQ(o_Parts(*pcco_Annotation), "1 2..2");
    EXPECT_TRUE(pcco->vb_IsSimilar(&o, CT_RTF_Text::es_CompareAll));
  }

  // A content with another \atnref replaces the one left before.
  o.vv_SetContent(po_Text("<AnnotationReference>|x|{atnref:6}").get());
  EXPECT_EQ(o_Describe(*o.pcco_GetTextReference()), "{atnid:7}|<AnnotationReference>|{atnref:6}");

  // Annotations compare their text references under the flags given.
  const auto po_Bold = po_Make<CT_RTF_Annotation>("<AnnotationReference>/b", "<AnnotationReference>|x");
  const auto po_Plain = po_Make<CT_RTF_Annotation>("<AnnotationReference>", "<AnnotationReference>|x");
  // Here a bold mark makes a difference, while two notes whose marks differ only in formatting are
  // similar under the same flag.
  EXPECT_FALSE(po_Bold->vb_IsSimilar(po_Plain.get(), CT_RTF_Text::es_CompareAll));
  EXPECT_TRUE(po_Bold->vb_IsSimilar(po_Plain.get(), CT_RTF_Text::es_IgnoreFormatting));
  // The bodies are both "x", but this annotation's reference is the mark alone and the other's
  // also holds \atnid and \atnref. The flag that makes any two notes similar does not pass over
  // that.
  EXPECT_FALSE(po_Plain->vb_IsSimilar(&o, CT_RTF_Text::es_IgnoreNoteContent));

  // Emptying clears the text reference as well, with the \atnref group kept in it; control word
  // and ID stay.
  o.vv_Set();
  EXPECT_EQ(o.pcco_GetTextReference()->n_GetItems(), 0u);
  EXPECT_EQ(o.h_GetControl(), h("annotation"));
  EXPECT_STREQ(o.qccz_GetID(), "AN");
  EXPECT_EQ(o_Parts(o), "0 1..0");
}
