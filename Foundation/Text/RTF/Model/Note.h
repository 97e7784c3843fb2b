// Footnotes, endnotes and annotations: groups whose content is a small text
// of its own, tied to a reference mark in the running text.
//
// In a document the mark stands twice: before the group (\chftn or literal
// characters such as "*1*" for a note; {\*\atnid ..}{\*\atnauthor ..}\chatn
// for an annotation) and again at the head of the group's content, followed
// by the body. A note or annotation keeps the marks that stood before it as
// its text reference (a text owned by the group, whose owner group is the
// group), and finds in its content the repeated mark (the body reference)
// and the first real character of the body (the body content), so that
// segmentation, the plain-text view and the writers can treat the body as
// translatable text and the marks as fixed parts.
//
// Both pointers point to items of the group's own content and are rebuilt
// by vv_SetContent; every change of the content must go through it, and
// every change of the text reference must be followed by it. Copies rebuild
// them from the copied content and text reference. Building the body
// reference may split and merge string items of the content, and building
// the body content may split one.
//
// Fixed attributes: a note has the word \footnote and the ID "FN", or "EN"
// once a \ftnalt at the head of its content has made it an endnote; an
// annotation has \annotation and "AN". vv_SetControl and vv_SetID change
// nothing.
//
// An annotation's content may hold {\*\atnref N} groups, the link to the
// annotated range; they are moved to the end of the text reference, where
// the writers find them. Each stands there once: a content that brings
// \atnref groups replaces the ones an earlier content left, and a content
// without any (such as the group's own content, or a copy's) keeps them.
//
// Similarity: under es_IgnoreNoteContent a note is similar to every note,
// footnote or endnote, and to nothing else (the stored form of a note is a
// fixed place-holder that does not tell the kinds apart). Otherwise the
// group comparison, equal types and text references similar ignoring
// formatting. An annotation needs the group comparison and similar text
// references under the same flags.
//
// Nothing is reported. Nesting is bounded by the scanner (256 groups).
// Threads: as for the document model; the word handles are looked up at load.
#pragma once

#include "Foundation/Text/RTF/Model/Group.h"

class QLX_TEXT_API CT_RTF_Note : public CT_RTF_Group
{
  QLX_TYPE(CT_RTF_Note)
  QLX_CLASS_POOL
public:
  enum et_Type : uint32_t
  {
    es_Footnote = 1,
    es_Endnote = 2,
  };

  // An empty footnote: \footnote, "FN", no reference, no body.
  CT_RTF_Note();
  // The group copy, a copy of the text reference, the content read again
  // and the type.
  explicit CT_RTF_Note(const CT_RTF_Note* pcco_Other);
  explicit CT_RTF_Note(CT_Type* pco_Type);
  ~CT_RTF_Note() override;
  CT_RTF_Note(const CT_RTF_Note&) = delete;
  CT_RTF_Note& operator=(const CT_RTF_Note&) = delete;

  // Empties the text reference and the group; a footnote again.
  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The group print, "<footnote> " (endnote, anynote), then the text
  // reference, the body reference's index and the body's range.
  void vv_Print(unsigned n_Level) const override;
  void vv_SetControl(unsigned) override {}
  void vv_SetID(const char*, unsigned) override {}
  // The content becomes a copy of the text (nothing is copied for the own
  // content); a control item at its head (inside a leading paragraph
  // marker) holding \ftnalt loses the word and makes the note an endnote;
  // then body reference and body content are found.
  void vv_SetContent(const CT_RTF_Text* pcco_Text) override;

  // As the copy constructor; nothing for the note itself.
  void v_Copy(const CT_RTF_Note* pcco_Other);
  // The text reference becomes a copy of the text and the body reference
  // is cleared: set the content afterwards.
  void v_SetTextReference(const CT_RTF_Text* pcco_Text);

  et_Type eo_GetType() const { return m_eo_Type; }
  const CT_RTF_Text* pcco_GetTextReference() const { return &m_o_TextReference; }
  const CT_RTF_Item* pcco_GetBodyReference() const { return m_pco_BodyReference; }
  // The content with the body's range: from the body content item to the
  // last item; without a body, from = count + 1 and to = 0.
  const CT_RTF_Text* pcco_GetBodyContent(unsigned* pn_From, unsigned* pn_To) const;

  // Makes the prototype and looks up the handles.
  static void sv_Init();

private:
  void v_SetType(et_Type eo_Type);
  // The body reference: the text reference's mark repeated at the head of
  // the content (string marks may run over several string items, which are
  // then merged into one).
  void v_BuildBodyReference();

  et_Type m_eo_Type = es_Footnote;
  CT_RTF_Text m_o_TextReference;               // owner group: this
  CT_RTF_Item* m_pco_BodyReference = nullptr;  // an item of the content; not owned
  CT_RTF_Item* m_pco_BodyContent = nullptr;    // an item of the content; not owned
};

class QLX_TEXT_API CT_RTF_Annotation : public CT_RTF_Group
{
  QLX_TYPE(CT_RTF_Annotation)
  QLX_CLASS_POOL
public:
  // An empty annotation: \annotation, "AN".
  CT_RTF_Annotation();
  // A new comment ready to go into a document: the text reference holds an
  // \atnid group with the id (when not null), an \atnauthor group with the
  // author (when not null) and a \chatn item; the content one \chatn item,
  // the body reference. Both \chatn items carry \fs16. The 8-bit texts are
  // read in the default code page.
  CT_RTF_Annotation(const char* qccz_ID, const char* qccz_Author);
  explicit CT_RTF_Annotation(const CT_RTF_Annotation* pcco_Other);
  explicit CT_RTF_Annotation(CT_Type* pco_Type);
  ~CT_RTF_Annotation() override;
  CT_RTF_Annotation(const CT_RTF_Annotation&) = delete;
  CT_RTF_Annotation& operator=(const CT_RTF_Annotation&) = delete;

  void vv_Set() override;
  CT_RTF_Item* vpco_Copy() const override;
  bool vb_IsSimilar(const CT_RTF_Item* pcco_Other, CT_RTF_Text::et_CompareFlags eo_Flags) const override;
  // The group print, "<annotation> ", "[textreference]" when there is one,
  // the body reference's index and the body's range.
  void vv_Print(unsigned n_Level) const override;
  void vv_SetControl(unsigned) override {}
  void vv_SetID(const char*, unsigned) override {}
  // The content becomes a copy of the text; \atnref groups move to the end
  // of the text reference (see the header comment); the \chatn item is the
  // body reference, the first real character after it the body content.
  void vv_SetContent(const CT_RTF_Text* pcco_Text) override;

  void v_Copy(const CT_RTF_Annotation* pcco_Other);
  // The text reference becomes a copy of the text; body reference and body
  // content stay.
  void v_SetTextReference(const CT_RTF_Text* pcco_Text);

  const CT_RTF_Text* pcco_GetTextReference() const { return &m_o_TextReference; }
  const CT_RTF_Item* pcco_GetBodyReference() const { return m_pco_BodyReference; }
  const CT_RTF_Text* pcco_GetBodyContent(unsigned* pn_From, unsigned* pn_To) const;

  // Makes the prototype and looks up the handles.
  static void sv_Init();

private:
  // Moves the \atnref group at index n of the content to the end of the
  // text reference.
  void v_MoveReferenceGroup(unsigned n);

  CT_RTF_Text m_o_TextReference;               // owner group: this
  CT_RTF_Item* m_pco_BodyReference = nullptr;  // the \chatn item of the content; not owned
  CT_RTF_Item* m_pco_BodyContent = nullptr;    // an item of the content; not owned
};
