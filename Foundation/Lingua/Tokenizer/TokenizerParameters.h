// CT_TokenizerParameters: the rules of one tokenizer.
//
// They hold the language, the recognising automata that cut text into
// tokens (tried in list order; on equal lengths the first wins), the
// grouping automaton that joins runs of typed tokens into aggregates, the
// classifiers that type the tokens the cutting left untyped (walked in the
// order they were added; the first match wins), the user token classes
// (numbers from 33) and a 16-entry type mapping that copies carry for the
// callers (the tokenizer itself never reads it).
//
// Values on the final states of recognising and grouping automata: up to 32
// a token type, from 33 a user class (the token then gets type 15 and that
// class). The grouping automaton reads one symbol per token: its type, or
// for a token of type 15 its user class number + 47.
//
// Ownership: automata and word lists handed over with v_Take... belong to
// the parameters and are deleted by them; those given with v_Set.../
// v_Add... are borrowed and must outlive the parameters (the shared
// automata of the resource file). The copy constructor makes everything of
// the copy its own; it goes through the binary form (TokenizerRules.h), so
// the copy lists the recognising automata in the reverse order of its
// source, while classifiers keep their order. Parameters that hold a
// classification function or an uncompiled automaton cannot be copied: the
// copy then has no rules (only the mapping) and the emission's error
// (34226 or 34225) stays pending.
//
// Costs: adding is O(1) amortised; eo_Classify walks the classifiers (a
// word-list search O(length), an automaton one interpreter step per
// character); v_FindMWLs is O(tokens x longest entry). The copy is linear in
// the size of the binary form. A parameters object is used by one thread
// at a time (classification keeps a scratch interpreter); borrowed
// automata may be shared read-only between threads.
// Failures: a pattern that does not parse or compile adds nothing and
// reports nothing; allocation failures leave the sticky error 8.
#pragma once

#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenClass.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class CT_CompList;
class CT_FSA;
class CT_TokenArray;

class QLX_LINGUA_API CT_TokenizerParameters
{
  QLX_CLASS_POOL
public:
  // What a classification function answers: anything but es_NoMatch matches.
  enum et_ClassificationMatch : uint32_t
  {
    es_NoMatch = 0,
    es_Match = 1,
  };
  using pf_Classify = et_ClassificationMatch (*)(const CT_UString*);

  enum et_ClassifierKind : uint32_t
  {
    ek_WordList = 0,
    ek_Automaton = 1,
    ek_Function = 2,
  };

  // One classifier; exactly one of the three pointers is set for its kind.
  struct st_Classifier
  {
    et_ClassifierKind eo_Kind;
    CT_Token::et_Type eo_Type;
    uint32_t n_UserClass;  // 0 unless the type is es_UserDefined
    bool b_Owned;
    const CT_CompList* pcco_List;
    const CT_FSA* pcco_Fsa;
    pf_Classify pf_Function;
  };

  // Locale-information constants of the month and day names (Windows
  // LOCALE_S... values), each list ended by 0; kept for callers that list
  // a locale's names.
  static const unsigned san_MonthNames[];
  static const unsigned san_AbbrMonthNames[];
  static const unsigned san_DayNames[];
  static const unsigned san_AbbrDayNames[];

  // Empty rules: no classifiers, automata or user classes; language 0/0;
  // the identity mapping.
  CT_TokenizerParameters();
  // A deep copy (see above); recognising automata in reverse order.
  explicit CT_TokenizerParameters(const CT_TokenizerParameters* pcco_Source);
  ~CT_TokenizerParameters();
  CT_TokenizerParameters(const CT_TokenizerParameters&) = delete;
  CT_TokenizerParameters& operator=(const CT_TokenizerParameters&) = delete;

  // Deletes what it owns and is empty again.
  void v_Set();

  void v_SetPrimaryLanguage(CT_Language::et_Primary eo) { m_eo_Primary = eo; }
  void v_SetSubLanguage(CT_Language::et_Sub eo) { m_eo_Sub = eo; }
  CT_Language::et_Primary eo_GetPrimaryLanguage() const { return m_eo_Primary; }
  CT_Language::et_Sub eo_GetSubLanguage() const { return m_eo_Sub; }

  // ---- user token classes
  unsigned n_AddClass(const char16_t* qcuz_Name, const char16_t* qcuz_TransmemName)
  {
    return m_o_Classes.n_AddClass(qcuz_Name, qcuz_TransmemName);
  }
  unsigned n_AddClass(const CT_UString* pcco_Name, const CT_UString* pcco_TransmemName)
  {
    return m_o_Classes.n_AddClass(pcco_Name, pcco_TransmemName);
  }
  unsigned n_FindClass(const char16_t* qcuz_Name) const { return m_o_Classes.n_FindClass(qcuz_Name); }
  unsigned n_FindClass(const CT_UString* pcco_Name) const { return m_o_Classes.n_FindClass(pcco_Name); }
  const char16_t* qcuz_FindName(unsigned n_Class) const { return m_o_Classes.qcuz_GetName(n_Class); }
  const char16_t* qcuz_FindTransmemName(unsigned n_Class) const { return m_o_Classes.qcuz_GetTransmemName(n_Class); }
  const CT_TokenClass* pcco_GetClasses() const { return &m_o_Classes; }
  CT_TokenClass* pco_GetClasses() { return &m_o_Classes; }

  // ---- recognising automata (entries from 1; an entry may be empty)
  // Index 0 appends; another index replaces that entry (deleting an owned
  // automaton there). v_Set... borrows, v_Take... takes ownership; an index
  // past the last entry changes nothing (an automaton handed over is deleted).
  void v_SetAutomaton(const CT_FSA* pcco_Fsa, unsigned n_Index);
  void v_TakeAutomaton(CT_FSA* pco_Fsa, unsigned n_Index);
  // The automaton of an entry; null for an empty entry or a bad index.
  const CT_FSA* pcco_GetAutomaton(unsigned n_Index) const;
  // An owned entry is removed and its automaton handed to the caller; a
  // borrowed one stays and null is returned.
  CT_FSA* pco_GiveAutomaton(unsigned n_Index);
  unsigned n_NrAutomata() const { return m_aso_Automata.n_GetCount(); }
  // Changes whenever a recognising or the grouping automaton is put, taken,
  // replaced, compiled or cleared: a tokenizer that prepared runners for the
  // automata prepares them again (a replacement can come from the class pool
  // at the very address of the automaton it replaces).
  uint32_t n_GetRevision() const { return m_n_Revision; }

  // ---- grouping automaton
  void v_SetGroupingAutomaton(const CT_FSA* pcco_Fsa);
  void v_TakeGroupingAutomaton(CT_FSA* pco_Fsa);
  const CT_FSA* pcco_GetGroupingAutomaton() const { return m_pcco_Grouping; }
  // Hands an owned grouping automaton to the caller (none is left); a
  // borrowed one stays and null is returned.
  CT_FSA* pco_GiveGroupingAutomaton();

  // ---- classifiers, appended at the end; the user class is kept only
  // with the type es_UserDefined.
  void v_AddClassifier(const CT_CompList* pcco_List, CT_Token::et_Type eo_Type, unsigned n_UserClass);
  void v_TakeClassifier(CT_CompList* pco_List, CT_Token::et_Type eo_Type, unsigned n_UserClass);
  void v_AddClassifier(const CT_FSA* pcco_Fsa, CT_Token::et_Type eo_Type, unsigned n_UserClass);
  void v_TakeClassifier(CT_FSA* pco_Fsa, CT_Token::et_Type eo_Type, unsigned n_UserClass);
  void v_AddClassifier(pf_Classify pf_Function, CT_Token::et_Type eo_Type, unsigned n_UserClass);
  // An automaton from a regular expression: b_Transducer is the parser's
  // flag; b_Recogniser makes it a recognising automaton (final states carry
  // the type, or the user class for type 15) instead of a classifier (final
  // states carry the user class); n_Option is the deterministic build's
  // case-expansion flag; b_Deterministic asks for a deterministic
  // automaton, otherwise the epsilon-free NFA is compiled.
  void v_AddClassifier(const CT_UString* pcco_Pattern, CT_Token::et_Type eo_Type, unsigned n_UserClass,
                       int b_Transducer, int b_Recogniser, int n_Option, int b_Deterministic);
  // Adds the locale's recogniser of numbers (6), dates (9), times (10),
  // measures (11) or money (13) as a recognising automaton whose final
  // states carry the type. False for another type or a locale that is not
  // installed. The third argument is not used.
  bool b_AddDefaultClassifier(unsigned n_LanguageId, CT_Token::et_Type eo_Type, int, int b_Deterministic);
  unsigned n_NrClassifiers() const { return m_aso_Classifiers.n_GetCount(); }
  // The classifier at a position (from 1), or null.
  const st_Classifier* pcso_GetClassifier(unsigned n_Index) const { return m_aso_Classifiers.pco_GetAt(n_Index); }

  // ---- classification
  // The type of the first matching classifier (a match of type 0 does not
  // stop the walk); 0 for a null or empty word or when nothing matches.
  // *pn_UserClass gets the classifier's class for type 15, else 0.
  CT_Token::et_Type eo_Classify(const CT_UString* pcco_Word, unsigned* pn_UserClass);
  CT_Token::et_Type eo_Classify(const CT_Token* pcco_Token, unsigned* pn_UserClass);

  // Compiles owned uncompiled automata in place: recognising automata as
  // they are; the grouping automaton and automaton classifiers after epsilon
  // removal and determinisation. What fails stays uncompiled.
  void v_CompileFSAs();
  // Joins runs of untyped tokens that form an entry of a word-list
  // classifier (the texts joined by the array's separator) into one token.
  void v_FindMWLs(CT_TokenArray* pco_Tokens) const;

  // ---- type mapping carried for callers
  void v_SetRecognize(CT_Token::et_Type eo_Type, int b_On)
  {
    v_SetMapping(eo_Type, b_On ? eo_Type : CT_Token::es_Unknown);
  }
  bool b_GetRecognize(CT_Token::et_Type eo_Type) const { return eo_GetMapping(eo_Type) != CT_Token::es_Unknown; }
  void v_SetMapping(CT_Token::et_Type eo_Type, CT_Token::et_Type eo_To)
  {
    if (eo_Type < 16)
      m_aeo_Mapping[eo_Type] = eo_To;
  }
  CT_Token::et_Type eo_GetMapping(CT_Token::et_Type eo_Type) const
  {
    return eo_Type < 16 ? m_aeo_Mapping[eo_Type] : eo_Type;
  }

private:
  struct st_Automaton
  {
    const CT_FSA* pcco_Fsa;
    bool b_Owned;
  };

  void v_Clear();
  void v_PutAutomaton(const CT_FSA* pcco_Fsa, unsigned n_Index, bool b_Owned);
  void v_AppendClassifier(et_ClassifierKind eo_Kind, CT_Token::et_Type eo_Type, unsigned n_UserClass, bool b_Owned,
                          const CT_CompList* pcco_List, const CT_FSA* pcco_Fsa, pf_Classify pf_Function);
  void v_AddSpecialFormats(CT_Token::et_Type eo_Type, unsigned n_Locale, int b_Deterministic);
  static void sv_DeleteFsa(const CT_FSA* pcco_Fsa);

  CT_Array<st_Classifier> m_aso_Classifiers;
  CT_TokenClass m_o_Classes;
  CT_Array<st_Automaton> m_aso_Automata;
  const CT_FSA* m_pcco_Grouping = nullptr;
  bool m_b_GroupingOwned = false;
  uint32_t m_n_Revision = 0;
  CT_Language::et_Primary m_eo_Primary = CT_Language::eo_PrimaryNeutral;
  CT_Language::et_Sub m_eo_Sub = CT_Language::eo_SubNeutral;
  CT_Token::et_Type m_aeo_Mapping[16];
  CT_FSAInterpreter m_o_Interpreter;  // scratch of the automaton classifiers
};
