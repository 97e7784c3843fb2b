// Group patterns: character formatting that marks structure.
//
// Some documents mark structure only by formatting: a help hotspot is
// underlined or struck-through text followed by hidden text naming the jump
// target, and the system's own tag and external-text styles mark text by a
// character style. A CT_RTF_GroupPattern describes such a run by its
// formatting, so that the paragraph parser can wrap the run into a plain
// group whose ID and value tell the later stages what it is:
//   value    the value the group receives;
//   ID       the ID the group receives ("TAG", "POPUP", ...);
//   group character style  the N of \csN that marks the run (0: none);
//   prefix   the formatting of the run that must come right before it
//            (empty: none needed);
//   group    the formatting the run's items carry;
//   suffix   the formatting of the item that must follow it (empty: none).
// The run matching itself is the parser's (ParseParagraph.h).
//
// CT_RTF_GroupPatterns is the ordered list a parse tries; it owns its
// patterns; positions are 1-based and unchecked. sv_AppendDefaults builds
// the system's default list from a style sheet:
//   TAG 3       group \csN of "quelixInternal"
//   EXTERNAL 0  group \csN of "quelixExternal"
//   POPUP 1     prefix \ul, \uld or \ulw (one pattern each), group \v,
//               character style "quelixPopup"
//   JUMP 1      prefix \strike or \uldb (one pattern each), group \v,
//               character style "quelixJump"
// each only when the sheet holds the named character style.
//
// A list is built once per document or TM and read-only while a parser
// uses it. Nothing is reported. Threads: one thread at a time per object.
#pragma once

#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/TextExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <vector>

class CT_RTF_StyleSheet;

class QLX_TEXT_API CT_RTF_GroupPattern
{
public:
  // Value 0, empty ID, no character style, three empty formattings.
  CT_RTF_GroupPattern() = default;
  // A copy; the ID shares the other's string buffer.
  explicit CT_RTF_GroupPattern(const CT_RTF_GroupPattern* pcco_Other);
  CT_RTF_GroupPattern(const CT_RTF_GroupPattern&) = delete;
  CT_RTF_GroupPattern& operator=(const CT_RTF_GroupPattern&) = delete;

  int i_GetValue() const { return m_i_Value; }
  void v_SetValue(int i_Value) { m_i_Value = i_Value; }
  // The caller sets the ID through it.
  CT_CString* pco_GetID() { return &m_o_ID; }
  const CT_CString* pco_GetID() const { return &m_o_ID; }
  int i_GetGroupCS() const { return m_i_GroupCS; }
  void v_SetGroupCS(int i_Style) { m_i_GroupCS = i_Style; }
  // The caller fills the formattings by melting words into them.
  CT_RTF_Formatting* pco_GetPrefix() { return &m_o_Prefix; }
  const CT_RTF_Formatting* pco_GetPrefix() const { return &m_o_Prefix; }
  CT_RTF_Formatting* pco_GetGroup() { return &m_o_Group; }
  const CT_RTF_Formatting* pco_GetGroup() const { return &m_o_Group; }
  CT_RTF_Formatting* pco_GetSuffix() { return &m_o_Suffix; }
  const CT_RTF_Formatting* pco_GetSuffix() const { return &m_o_Suffix; }

  // True when the group formatting holds a word and differs from both the
  // prefix and the suffix.
  bool b_IsValid() const;

private:
  int32_t m_i_Value = 0;
  CT_CString m_o_ID;
  int32_t m_i_GroupCS = 0;  // N of \csN; 0 none
  CT_RTF_Formatting m_o_Prefix;
  CT_RTF_Formatting m_o_Group;
  CT_RTF_Formatting m_o_Suffix;
};

class QLX_TEXT_API CT_RTF_GroupPatterns
{
public:
  CT_RTF_GroupPatterns() = default;
  // Deep copies of the other's patterns, in order.
  explicit CT_RTF_GroupPatterns(const CT_RTF_GroupPatterns* pcco_Other) { v_Set(pcco_Other); }
  // Deletes every pattern, last first.
  ~CT_RTF_GroupPatterns() { v_Set(); }
  CT_RTF_GroupPatterns(const CT_RTF_GroupPatterns&) = delete;
  CT_RTF_GroupPatterns& operator=(const CT_RTF_GroupPatterns&) = delete;

  // Deletes every pattern (last first).
  void v_Set();
  // Deletes its own, then takes deep copies of the other's (null: none).
  void v_Set(const CT_RTF_GroupPatterns* pcco_Other);

  unsigned n_GetPatterns() const { return static_cast<unsigned>(m_apco_Patterns.size()); }
  const CT_RTF_GroupPattern* pcco_AtGetPattern(unsigned n_At) const { return m_apco_Patterns[n_At - 1]; }
  // Removes the pattern and hands it to the caller.
  CT_RTF_GroupPattern* pco_AtGivePattern(unsigned n_At);
  // Inserts before n_At (0 appends); the list owns the pattern.
  void v_AtTakePattern(unsigned n_At, CT_RTF_GroupPattern* pco_Pattern);

  // Appends the default patterns for the system's character styles that
  // the sheet holds, looked up by name (see the header comment); a null
  // sheet adds nothing.
  static void sv_AppendDefaults(CT_RTF_GroupPatterns* pco_List, const CT_RTF_StyleSheet* pcco_Sheet);

private:
  std::vector<CT_RTF_GroupPattern*> m_apco_Patterns;  // owned, in the order tried
};
