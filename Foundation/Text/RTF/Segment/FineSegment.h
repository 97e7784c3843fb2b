// CT_RTF_FineSegment: one piece of a coarse segment that ends where a
// sentence could end, with the properties of that end (the stop
// properties) that the segmentation rules test (Segmentator.h).
//
// A fine segment is a bounded mark of two positions: slot 1 before the
// piece's first item, slot 2 after its last. The fine segmentation
// (BuildFine.h) makes them and leaves them in the text; they go with the
// text or with the coarse segment's items. Type record and pool as every
// mark (Text.h); similarity is the mark's own (properties do not count).
//
// Nothing is reported. Threads: as for the document model.
#pragma once

#include "Foundation/Text/RTF/Model/Text.h"

#include <cstdint>

class QLX_TEXT_API CT_RTF_FineSegment : public CT_RTF_Mark
{
  QLX_TYPE(CT_RTF_FineSegment)
  QLX_CLASS_POOL
public:
  // Bits of the group flags: set for a piece that is one group item built
  // by a group pattern.
  enum et_GroupFlags : uint32_t
  {
    ef_Tag = 1,            // the group's ID is "TAG"
    ef_External = 2,       // its ID is "EXTERNAL"
    ef_ParagraphLike = 4,  // its value is 0 or has bit 2: it ends a stretch
    ef_Sticky = 8,         // value bit 0 (not bit 2): it sticks to its neighbours
    ef_ValueBit1 = 16,     // value bit 1 (not bit 2)
  };

  struct st_StopProperties
  {
    uint32_t n_Characters;           // of the piece, inner blanks in; stop and the blank after it not
    uint32_t n_Words;                // 1 at a sure stop
    uint32_t b_GuessedAbbreviation;  // a chain of "word." pieces, or a word with inner dots
    uint32_t b_ListAbbreviation;     // the last word with its dot, lower case, is in a list
    uint32_t b_NumberStop;           // the stop follows a number
    uint32_t b_OrdinalNumber;        // a dot right after digits
    uint32_t b_SingleLetterDot;      // the last word with its dot is one letter and the dot
    char16_t u_StopCharacter;        // '.', '!', '?', ':', a sure stop, TAB, LF; 0 none
    uint32_t n_Dots;                 // consecutive dots at the stop
    uint32_t n_BlanksAfter;          // blanks after the stop, up to the next piece
    uint32_t n_TabsAfter;            // tabs after the stop
    uint32_t b_FollowedByLowerCase;  // the next character that is no white space is lower case
    uint32_t b_OrdinalFollower;      // after an ordinal number the next word is in a list
    uint32_t n_GroupFlags;           // et_GroupFlags
  };

  // Empty properties, no positions.
  CT_RTF_FineSegment() : CT_RTF_Mark(2u) {}
  // An empty mark with a copy of the other's properties.
  explicit CT_RTF_FineSegment(const CT_RTF_FineSegment* pcco_Other)
    : CT_RTF_Mark(pcco_Other), m_so_Properties(pcco_Other->m_so_Properties)
  {
  }
  explicit CT_RTF_FineSegment(CT_Type* pco_Type) : CT_RTF_Mark(pco_Type) {}
  ~CT_RTF_FineSegment() override = default;

  // The mark reset; every property 0.
  void vv_Set() override;
  // The mark reset and the other's properties.
  void v_Set(const CT_RTF_FineSegment* pcco_Other);
  CT_RTF_Mark* vpco_Copy() const override;
  // The mark's print, then "<fine:chars/words ld od ns fa ga 'stop' d b t lf of>".
  void vv_Print() const override;

  // The properties, changeable: the segmentator clears one of them.
  st_StopProperties* pso_GetStopProperties() { return &m_so_Properties; }
  const st_StopProperties* pso_GetStopProperties() const { return &m_so_Properties; }

  static void sv_Init();

private:
  st_StopProperties m_so_Properties{};
};
