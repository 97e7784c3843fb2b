// The control words the paragraph parser and its finishing steps test,
// looked up once on first use. Internal to ParseParagraph.cpp and
// ParseFinish.cpp.
#pragma once

#include "Foundation/Text/RTF/Model/Controls.h"

// Holds each handle as a member with its own lookup, so a new word needs only one more
// initializer. Tests in the parser then compare numbers instead of strings.
struct st_ParagraphWords
{
  // Static, because the initializers below call it while the object is still being built.
  static unsigned h(const char* qccz) { return CT_RTF_Control::sh_GetControl(qccz); }
  unsigned h_S = h("s"), h_CS = h("cs"), h_DS = h("ds");
  unsigned h_F = h("f"), h_FS = h("fs"), h_Lang = h("lang"), h_Plain = h("plain"), h_V = h("v");
  unsigned h_CF = h("cf"), h_ACF = h("acf"), h_CB = h("cb");
  unsigned h_AF = h("af"), h_Loch = h("loch"), h_Hich = h("hich"), h_Dbch = h("dbch"), h_RtlCh = h("rtlch"),
           h_LtrCh = h("ltrch");
  // Each of these is looked up as one name with a backslash inside it, beside the handles of the
  // single words.
  unsigned h_LochAF = h("loch\\af"), h_HichAF = h("hich\\af"), h_DbchAF = h("dbch\\af");
  unsigned h_Pard = h("pard"), h_Par = h("par"), h_Cell = h("cell"), h_Sect = h("sect");
  unsigned h_PNF = h("pnf"), h_PNLvl = h("pnlvl"), h_LS = h("ls"), h_ILvl = h("ilvl");
  unsigned h_XE = h("xe"), h_TC = h("tc"), h_Field = h("field"), h_Footnote = h("footnote");
  unsigned h_Annotation = h("annotation"), h_Rtf = h("rtf");
  unsigned h_BkmkStart = h("bkmkstart"), h_BkmkEnd = h("bkmkend"), h_AtrfStart = h("atrfstart"),
           h_AtrfEnd = h("atrfend");
  unsigned h_UPR = h("upr"), h_UD = h("ud"), h_Object = h("object");
  unsigned h_ShpPict = h("shppict"), h_NonShpPict = h("nonshppict"), h_Pict = h("pict");
  unsigned h_AtnID = h("atnid"), h_AtnAuthor = h("atnauthor"), h_AtnTime = h("atntime"), h_AtnIcn = h("atnicn"),
           h_Chatn = h("chatn");

  static const st_ParagraphWords& so_Get()
  {
    // Built by the first call; later calls return the same object, so the handles stay fixed from
    // then on.
    static const st_ParagraphWords so;
    return so;
  }
};
