/*
 * Turns an automaton, compiled or not, into readable text. The sv_Print that fills a CT_UString
 * builds the whole dump: a summary of counts and properties, then a block for each existing state,
 * whose records go down from state to transition to label, every step appending to the string it
 * is given. The file and stream forms call it with a local string and differ only in how they
 * write the result out.
 */
#include "Foundation/Lingua/FSA/FSAPrinter.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Platform/Basis/Files/File.h"

void CT_FSAPrinter::sv_Print(const CT_FSA* pcco_Fsa, CT_UString* pco_Text)
{
  // A null automaton leaves the text as it was, so the file and stream forms then write out their
  // empty local string as a blank line.
  if (!pcco_Fsa || !pco_Text)
    return;
  // The counts print through %d as signed 32-bit numbers, as the formats say.
  const auto i = [](unsigned n) { return static_cast<int>(n); };
  std::u16string o;
  o += s_Format(u"%d states, %d transitions, %d eps transitions, %d inital and %d final states, %d char set labels\n",
                i(pcco_Fsa->vn_NumberOfStates()), i(pcco_Fsa->vn_NumberOfTransitions(0)),
                i(pcco_Fsa->vn_NumberOfEpsTransitions(0)), i(pcco_Fsa->vn_NumberOfStartStates()),
                i(pcco_Fsa->vn_NumberOfFinalStates()), i(pcco_Fsa->vn_NumberOfCharSetLabels()));
  // The type tag alone selects the static_cast, which checks nothing at run time: whatever is not
  // ea_Uncompiled is treated as a CT_CompiledFSA.
  if (pcco_Fsa->veo_GetType() == CT_FSA::ea_Uncompiled)
    o += s_Format(u"Uncompiled. %d deleted states.\n\n",
                  i(static_cast<const CT_UncompiledFSA*>(pcco_Fsa)->n_GetDeletedStates()));
  else
  {
    const CT_CompiledFSA* pcco = static_cast<const CT_CompiledFSA*>(pcco_Fsa);
    const CT_Buffer* pcco_Buffer = pcco->pcco_GetBuffer();
    o += s_Format(u"Compiled. Transition List Size: %d words. %d complex symbols (list size: %d bytes).\n"
                  u"%d bytes used by automaton.\n\n",
                  i(pcco->n_GetTransitionListWords()), i(pcco->vn_NumberOfCharSetLabels()),
                  i(pcco->n_GetCharSetDataSize()), i(pcco_Buffer ? pcco_Buffer->n_GetSize() : 0u));
  }
  // %S is paired with narrow literals here, while the state line below passes UTF-16 literals to
  // %s; a format and its arguments have to change together. A grade of 0xFFFFFFFF prints as -1.
  o += s_Format(u"%Sdeterministic, %Sdeterministic on input, %Scyclic, determinism grade %d\n",
                pcco_Fsa->vb_IsDeterministic() ? "" : "not ", pcco_Fsa->vb_IsDeterministicOnInput() ? "" : "not ",
                pcco_Fsa->vb_IsCyclic() ? "" : "not ", i(pcco_Fsa->vn_DeterminismGrade()));
  // States are numbered from 1, and deleted ones leave gaps in the numbering, hence the inclusive
  // bound and the existence test.
  for (unsigned n = 1; n <= pcco_Fsa->vn_NumberOfStates(); ++n)
  {
    if (!pcco_Fsa->vb_StateExists(n))
      continue;
    o += s_Format(u"\nState %4d (%sinitial, %sfinal, %d transitions):\n", i(n),
                  pcco_Fsa->vb_IsInitialState(n) ? u"" : u"not ", pcco_Fsa->vb_IsFinalState(n) ? u"" : u"not ",
                  i(pcco_Fsa->vn_GetNrStateTransitions(n)));
    sv_PrintState(pcco_Fsa, n, &o);
  }
  *pco_Text = o;
}

void CT_FSAPrinter::sv_Print(const CT_FSA* pcco_Fsa, CT_File* pco_File)
{
  if (!pco_File)
    return;
  CT_UString o_Text;
  sv_Print(pcco_Fsa, &o_Text);
  pco_File->v_WriteLineU(o_Text, 1);
}

void CT_FSAPrinter::sv_Print(const CT_FSA* pcco_Fsa, FILE* pso_Stream)
{
  if (!pso_Stream)
    return;
  CT_UString o_Text;
  sv_Print(pcco_Fsa, &o_Text);
  const CT_CString o_Bytes(o_Text);
  std::fwrite(o_Bytes.qccz_GetString(), 1, o_Bytes.vn_GetLength(), pso_Stream);
  std::fputc('\n', pso_Stream);
}

void CT_FSAPrinter::sv_PrintState(const CT_FSA* pcco_Fsa, unsigned n_State, std::u16string* pco_Text)
{
  if (!pcco_Fsa->vb_StateExists(n_State))
  {
    *pco_Text += u" - State deleted - \n";
    return;
  }
  const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
  for (unsigned n = 0; n < pcco_Fsa->vn_GetNrStateTransitions(n_State); ++n)
  {
    // so_Read counts records from 0, but the dump shows n + 1, so #1 matches position 1 in
    // CT_FSAState's own counting.
    const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
    std::u16string o_Transition;
    sv_PrintTransition(pcco_Fsa, &o, &o_Transition);
    *pco_Text +=
      s_Format(u"\t#%d\t%s -> %d\n", static_cast<int>(n + 1), o_Transition, static_cast<int>(o.n_GetTargetState()));
  }
}

// Label and output go through the same symbol printing: label 97 with an epsilon output gives "<a
// (0x0061):eps>".
void CT_FSAPrinter::sv_PrintTransition(const CT_FSA* pcco_Fsa, const CT_FSATransition* pcco_Transition,
                                       std::u16string* pco_Text)
{
  std::u16string o_Label;
  std::u16string o_Output;
  sv_PrintLabel(pcco_Fsa, pcco_Transition->n_GetLabel(), &o_Label);
  sv_PrintLabel(pcco_Fsa, pcco_Transition->n_GetOutput(), &o_Output);
  *pco_Text += s_Format(u"<%s:%s>", o_Label, o_Output);
}

void CT_FSAPrinter::sv_PrintLabel(const CT_FSA*, uint32_t n_Symbol, std::u16string* pco_Text)
{
  switch (n_Symbol)
  {
  case CT_FSA::es_Epsilon:
    *pco_Text += u"eps";
    return;
  case CT_FSA::es_Any:
    *pco_Text += u"any";
    return;
  case CT_FSA::es_Identity:
    *pco_Text += u"ID";
    return;
  case CT_FSA::es_BeginOfWord:
    *pco_Text += u"A:BOW";
    return;
  case CT_FSA::es_EndOfWord:
    *pco_Text += u"A:EOW";
    return;
  case CT_FSA::es_BeginOfLine:
    *pco_Text += u"A:BOL";
    return;
  case CT_FSA::es_EndOfLine:
    *pco_Text += u"A:EOL";
    return;
  default:
    break;
  }
  // Named symbols have already returned, so only plain codes and set labels get here. 65 prints as
  // "A (0x0041)", while 0x3B1 lies above 255 and prints as "? (0x03b1)". A value that meets none
  // of the three tests adds nothing, and its side of the pair stays empty.
  if (n_Symbol >= 33 && n_Symbol <= 255)
    *pco_Text += s_Format(u"%c (0x%.4x)", n_Symbol, n_Symbol);
  else if (n_Symbol < CT_FSA::es_None)
    *pco_Text += s_Format(u"? (0x%.4x)", n_Symbol);
  else if (n_Symbol > CT_FSA::es_CharSetBase)
    *pco_Text += s_Format(u"%s (0x%.6x)", u"[non printable]", n_Symbol);
}
