/*
 * Checks the dictionary that maps control words to handles and to records of their properties. A
 * word list held here is parsed into a sorted map, and walking that map in step with the handles
 * proves the order and the content of the fixed table. The other tests probe for words that must
 * not be found, add words at run time, change their properties, write words with values as text,
 * and fill the dictionary up to its last handle. Added words, the longest length and the pending
 * error outlive a single test, so the fixture cleans up after each one.
 */
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using C = CT_RTF_Control;

// The control words as the design lists them, grouped by their properties:
// "type scope content binding task default" and the words of the group.
// A task of 0 is the byte 0 (no letter). The dictionary's table is checked
// against this list whole.
struct st_Group
{
  // Six fields split by blanks: five single characters and a decimal default, which may have
  // several digits. A ? is no wildcard: it is the very character the record must hold.
  const char* qccz_Properties;
  const char* qccz_Words;
};
// The first letter decides the form EmitWritesEachTypeInItsForm expects: b is listed under t, fs
// under v, par under s, plain under f and field under d. A word may stand in one group only, but
// its place in the list is free, since the map sorts the words.
const st_Group sast_Groups[] = {
  {"d ? ? ? ? 0", "background buptim category creatim fldtype keycode objtime picprop printim revtim shpinst sn sp sv"},
  {"d ? c ? ? 0", "fldinst result txe"},
  {"d ? d ? ? 0", "datafield fontemb objalias objdata objsect"},
  {"d ? m ? ? 0", "fldrslt"},
  {"d ? p ? ? 0", "StB StE StyleOff StyleOn dptxbxtext rtf shptxt"},
  {"d ? t ? ? 0",
   "StD StN StyleDescription StyleName atnref author comment company doccomm falt ffdeftext ffentrymcr ffexitmcr ffformat ffhelptext ffl ffname ffstattext file fname fontfile hlinkbase keywords levelnumbers leveltext listname manager objclass objname operator panose pntxta pntxtb rxe subject title"},
  {"d c ? ? ? 0", "atnicn atntime do formfield g gridtbl nonshppict object shp shpgrp shppict"},
  {"d c c ? ? 0", "tc xe"},
  {"d c d ? ? 0", "pict"},
  {"d c i ? ? 0", "emspace enspace"},
  {"d c m ? ? 0", "field"},
  {"d c p ? ? 0", "annotation footnote ud upr"},
  {"d c t ? ? 0", "atnauthor atnid atrfend atrfstart bkmkend bkmkstart"},
  {"d d ? ? ? 0", "fchars info lchars userprops"},
  {"d d p ? ? 0", "aftncn aftnsep aftnsepc ftncn ftnsep ftnsepc"},
  {"d d t ? ? 0", "docvar linkval nextfile private propname staticval template"},
  {"d h ? ? ? 0", "filetbl lfolevel listlevel listoverride"},
  {"d h c ? ? 0", "list"},
  {"d h t ? ? 0", "colortbl fonttbl listtable revtbl stylesheet"},
  {"d p c ? ? 0", "pn"},
  {"d p p ? ? 0", "listtext pntext"},
  {"d s ? ? ? 0", "pnseclvl"},
  {"d s p ? ? 0", "footer footerf footerl footerr header headerf headerl headerr"},
  {"d t ? ? ? 0", "listoverridetable"},
  {"f ? ? ? ? 0",
   "St Style alt bkmkpub bxe ctrl date dobxcolumn dobxmargin dobxpage dobymargin dobypage dobypara dolock dpaendhol dpaendsol dparc dparcflipx dparcflipy dpastarthol dpastartsol dpcallout dpcoaccent dpcobestfit dpcoborder dpcodbottom dpcodcenter dpcodtop dpcominusx dpcominusy dpcosmarta dpcotdouble dpcotright dpcotsingle dpcottriple dpellipse dpendgroup dpfillbgpal dpfillfgpal dpgroup dpline dplinedado dplinedadodo dplinedash dplinedot dplinehollow dplinepal dplinesolid dppolygon dppolyline dprect dproundr dpshadow dptxbtlr dptxbx dptxlrtb dptxlrtbv dptxtbrl dptxtbrlv emfblip fbidi fdecor fldalt flddirty fldedit fldlock fldpriv fmodern fnetwork fnil froman fscript fswiss ftech ftnalt ftnil fttruetype fvaliddos fvalidhpfs fvalidmac fvalidntfs ixe jpegblip linkself macpict objautlink objemb objhtml objicemb objlink objlock objocx objpub objsetsize objsub objupdate picbmp picscaled pnacross pnaiu pnaiud pnaiueo pnaiueod pncard pnchosung pncnum pndbnum pndbnumd pndbnumk pndbnuml pndbnumt pndec pndecd pnganada pngblip pngbnum pngbnumd pngbnumk pngbnuml pnhang pniroha pnirohad pnlcltr pnlcrm pnlvlblt pnlvlbody pnlvlcont pnnumonce pnord pnordt pnqc pnql pnqr pnrestart pnucltr pnucrm pnzodiac pnzodiacd pnzodiacl pubauto pxe rsltbmp rsltmerge rsltpict rsltrtf rslttxt sautoupd shidden shift shpbxcolumn shpbxmargin shpbxpage shpbymargin shpbypage shpbypara shplockanchor tcn time wpeqn yxe"},
  {"f ? ? ? ? 1", "pnuldash pnuldashd pnuldashdd pnulnone"},
  {"f c ? ? ? 0",
   "TableOff chbgbdiag chbgcross chbgdcross chbgdkbdiag chbgdkcross chbgdkdcross chbgdkfdiag chbgdkhoriz chbgdkvert chbgfdiag chbghoriz chbgvert chbrdr dbch hich loch nosectexpand objattph plain"},
  {"f c ? ? ? 1", "aulnone ltrch nosupersub rtlch sub super ulnone"},
  {"f d ? ? ? 0",
   "aenddoc aendnotes aftnbj aftnnalc aftnnar aftnnauc aftnnchi aftnnchosung aftnncnum aftnndbar aftnndbnum aftnndbnumd aftnndbnumk aftnndbnumt aftnnganada aftnngbnum aftnngbnumd aftnngbnumk aftnngbnuml aftnnrlc aftnnruc aftnnzodiac aftnnzodiacd aftnnzodiacl aftnrestart aftnrstcont aftntj allprot annotprot bdbfhdr brkfrm cvmme defformat dgmargin dgsnap dntblnsbdb doctemp enddoc endnotes expshrtn facingp formdisp formprot formshade fracwidth fromtext ftnbj ftnnalc ftnnar ftnnauc ftnnchi ftnnchosung ftnncnum ftnndbar ftnndbnum ftnndbnumd ftnndbnumk ftnndbnumt ftnnganada ftnngbnum ftnngbnumd ftnngbnumk ftnngbnuml ftnnrlc ftnnruc ftnnzodiac ftnnzodiacd ftnnzodiacl ftnrestart ftnrstcont ftnrstpg ftntj gutterprl height horzdoc jcompress jexpand landscape linkstyles ltrdoc lytexcttp lytprtmet makebackup margmirror msmcap nocolbal noextrasprl nolead nospaceforul notabind noultrlspc noxlattoyen oldlinewrap otblrul pgbrdrb pgbrdrfoot pgbrdrhead pgbrdrl pgbrdrr pgbrdrsnap pgbrdrt prcolbl printdata psover revisions revprot rtldoc sprsbsp sprslnsp sprsspbf sprstsm sprstsp swpbdr transmf vertdoc widowctrl wpjst wpsp wraptrsp"},
  {"f h ? ? ? 0", "additive ansi mac pc pca"},
  {"f p ? ? 0 0", "aspalpha aspnum facenter fafixed fahang faroman favar nocwrap nooverflow nowwrap"},
  {"f p ? ? ? 0",
   "abslock adjustright clbgbdiag clbgcross clbgdcross clbgdkbdiag clbgdkcross clbgdkdcross clbgdkfdiag clbgdkhor clbgdkvert clbgfdiag clbghoriz clbgvert clmgf clmrg cltxlrtb cltxtbrl clvertalb clvertalc clvertalt intbl jclisttab keep keepn ltrpar ltrrow noline nosnaplinegrid nowidctlpar overlay pagebb pard qc qd qj ql qr row rtlpar rtlrow sbys tcelld tldot tleq tlhyph tlmdot tlth tlul tqc tqdec tqr trhdr trkeep trowd trqc trql trqr widctlpar"},
  {"f p ? ? f 0",
   "nowrap phcol phmrg phpg posxc posxi posxl posxo posxr posyb posyc posyil posyin posyout posyt pvmrg pvpara pvpg"},
  {"f p ? l ? 0",
   "brdrdash brdrdashd brdrdashdd brdrdashdotstr brdrdashsm brdrdb brdrdot brdremboss brdrengrave brdrframe brdrhair brdrs brdrsh brdrth brdrthtnlg brdrthtnmg brdrthtnsg brdrtnthlg brdrtnthmg brdrtnthsg brdrtnthtnlg brdrtnthtnmg brdrtnthtnsg brdrtriple clbrdrb clbrdrl clbrdrr clbrdrt"},
  {"f p ? s ? 0",
   "bgbdiag bgcross bgdcross bgdkbdiag bgdkcross bgdkdcross bgdkfdiag bgdkhoriz bgdkvert bgfdiag bghoriz bgvert box brdrb brdrbar brdrbtw brdrl brdrr brdrt trbrdrb trbrdrh trbrdrl trbrdrr trbrdrt trbrdrv"},
  {"f s ? ? ? 0",
   "endnhere horzsect linebetcol linecont lineppage linerestart lndscpsxn ltrsect pgnchosung pgncnum pgncont pgndbnum pgndbnumd pgndbnumk pgndbnumt pgndec pgndecd pgnganada pgngbnum pgngbnumd pgngbnumk pgngbnuml pgnhnsc pgnhnsh pgnhnsm pgnhnsn pgnhnsp pgnlcltr pgnlcrm pgnrestart pgnucltr pgnucrm pgnzodiac pgnzodiacd pgnzodiacl rtlsect sbkcol sbkeven sbknone sbkodd sbkpage sectd sectunlocked titlepg vertalb vertalc vertalj vertalt vertsect"},
  {"s c ? ? ? 0",
   "bullet cell chatn chdate chdpa chdpl chftn chftnsep chftnsepc chpgn chtime column emdash endash ldblquote line lquote ltrmark page par qmspace rdblquote rquote rtlmark sect sectnum softcol softline softpage tab zwbo zwj zwnbo zwnj"},
  {"t ? ? ? ? 0", "pnb pncaps pni pnscaps pnstrike"},
  {"t ? ? ? ? 1", "pnul pnuld pnuldb pnulhair pnulth pnulw pnulwave"},
  {"t c ? ? ? 1",
   "ab acaps ai aoutl ascaps ashad astrike aul auld auldb aulw b caps deleted embo i impr outl revised scaps shad strike ul uld uldash uldashd uldashdd uldb ulhair ulth ulw ulwave v"},
  {"t d ? ? ? 0", "hyphauto hyphcaps"},
  {"t p ? ? ? 0", "hyphpar"},
  {"v ? ? ? ? 0",
   "bin bkmkcolf bkmkcoll bliptag blipuid blipupi blue cpg dibitmap dodhgt dpaendl dpaendw dpastartl dpastartw dpcoa dpcodabs dpcodescent dpcolength dpcooffset dpcount dpfillbgcb dpfillbgcg dpfillbgcr dpfillbggray dpfillfgcb dpfillfgcg dpfillfgcr dpfillfggray dpfillpat dplinecob dplinecog dplinecor dplinegray dplinew dppolycount dpptx dppty dpshadx dpshady dptxbxmar dpx dpxsize dpy dpysize dy edmins fbias fcharset ffdefres ffhaslistbox ffhps ffmaxlen ffownhelp ffownstat ffprot ffrecalc ffres ffsize fftype fftypetxt fid fn fosnum fprq frelative green hlfr hlloc hlsrc hr id ilvl levelfollow levelindent leveljc levellegal levelnfc levelnorestart levelold levelprev levelprevspace levelspace levelstartat listid listoverridecount listoverrideformat listoverridestart listrestarthdn listsimple listtemplateid min mo nofchars nofcharsws nofpages nofwords objalign objcropb objcropl objcropr objcropt objh objscalex objscaley objtransy objw picbpp piccropb piccropl piccropr piccropt pich pichgoal picscalex picscaley picw picwgoal pmmetafile pncf pnf pnindent pnlvl pnprev pnrnot pnsp pnstart proptype red sec shpbottom shpfblwtxt shpfhdr shpleft shplid shpright shprslt shptop shpwr shpwrk shpz softlheight subdocument tcf tcl uc vern version wbitmap wbmbitspixel wbmplanes wbmwidthbytes wmetafile xef yr"},
  {"v ? ? ? ? 24", "pnfs"},
  {"v c ? ? ? 0",
   "acf aexpnd af alang animtext cb cchs cf cgrid charscalex chcbpat chcfpat chshdng crauth crdate cs expnd expndtw f gcw highlight kerning lang revauth revauthdel revdttm revdttmdel striked u"},
  {"v c ? ? ? 6", "adn aup dn up"},
  {"v c ? ? ? 24", "afs fs"},
  {"v d ? ? ? 0",
   "aftnstart brdrart deftab dghorigin dghshow dghspace dgvorigin dgvshow dgvspace doctype fet ftnstart gutter hyphconsec hyphhotz linestart margb margl margr margt paperh paperw pgbrdropt pgnstart psz revbar revprop subfontbysize viewkind viewscale viewzk windowcaption"},
  {"v h ? ? ? 0", "ansicpg deff deflang deflangfe snext"},
  {"v h ? ? ? 222", "sbasedon"},
  {"v p ? ? 0 0", "faauto"},
  {"v p ? ? ? 0",
   "cellx clcbpat clcfpat clshdng dfrauth dfrdate dfrstart dfrstop dfrxst fi level li ls outlinelevel pnrauth pnrdate pnrnfc pnrpnbr pnrrgb pnrstart pnrstop pnrxst ri s sa sb sl slmult tb trgaph trleft trrh tx"},
  {"v p ? ? f 0", "absh absw dfrmtxtx dfrmtxty dropcapli dropcapt dxfrtext posnegx posnegy posx posy"},
  {"v p ? l ? 0", "brdrcf brdrw brdrwavy brdrwavydb brsp cbpat cfpat"},
  {"v p ? s ? 0", "shading"},
  {"v s ? ? ? 0",
   "binfsxn binsxn colno cols colsr colsx colw ds footery guttersxn headery linemod linestarts linex margbsxn marglsxn margrsxn margtsxn pghsxn pgnhn pgnstarts pgnx pgny pgwsxn sectdefaultcl sectexpand sectlinegrid sectspecifycl sectspecifyl stextflow"},
};

struct st_Expected
{
  // These are compared with the record's enum values cast to char, so a changed enum letter needs
  // the same change in the list above.
  char c_Type, c_Scope, c_Content, c_Binding, c_Task;
  int i_Default;
};

// Parses each group's properties once and copies them to all words of the group. The order of the
// returned map matters to the table test, which derives the expected handles from it.
std::map<std::string, st_Expected> so_ExpectedWords()
{
  std::map<std::string, st_Expected> o_Words;
  for (const st_Group& so : sast_Groups)
  {
    std::istringstream o_Properties(so.qccz_Properties);
    st_Expected so_Row{};
    // Reading into a char skips blanks and takes one character, while the last field is read as a
    // whole int: "v h ? ? ? 222" gives v, h, three ? and the number 222.
    o_Properties >> so_Row.c_Type >> so_Row.c_Scope >> so_Row.c_Content >> so_Row.c_Binding >> so_Row.c_Task >>
      so_Row.i_Default;
    // The stream delivers the digit '0', but the record holds the byte 0. Without this step the
    // words with that task, such as aspalpha and faauto, would not match.
    if (so_Row.c_Task == '0')
      so_Row.c_Task = '\0';
    std::istringstream o_List(so.qccz_Words);
    // emplace leaves an existing entry alone, so a repeated word keeps the properties of its first
    // group and is reported here. ASSERT cannot be used in this function, because it needs a void
    // return type.
    for (std::string o_Word; o_List >> o_Word;)
      EXPECT_TRUE(o_Words.emplace(o_Word, so_Row).second) << o_Word << " listed twice";
  }
  return o_Words;
}

// Run-time words are process-wide: every test that adds some starts and
// ends without any.
class ControlWords : public ::testing::Test
{
protected:
  void SetUp() override { C::sv_ResetRunTimeWords(); }
  // The error is cleared too, because it stays pending once set: HandleBeyondSixteenBitsIsRefused
  // ends with one, and a test that expects none pending could otherwise fail depending on the
  // order of the tests.
  void TearDown() override
  {
    C::sv_ResetRunTimeWords();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }

  // The handle must be a valid one, as the record is used without a null check. The leading "<"
  // shows that v_Emit appends: for b and 0 the text becomes "<\b0", and cutting one character
  // leaves "\b0". Had the text been replaced, the cut would remove the backslash and the
  // comparison would fail.
  static std::string so_Emit(unsigned h, int i_Value)
  {
    CT_CString o_Out("<");
    C::spcco_GetControl(h)->v_Emit(&o_Out, i_Value);
    return std::string(o_Out.o_GetText().substr(1));
  }
};
}  // namespace

// Every known word: its handle is its place in byte order, and its record
// holds the name, default and five letters the design gives it.
TEST_F(ControlWords, TableHoldsEveryKnownWordWithItsProperties)
{
  const std::map<std::string, st_Expected> o_Expected = so_ExpectedWords();
  // Both counts must hold before handles are compared. With one word missing, each handle after it
  // would be off by one, and the loop would report them all instead of the one cause.
  ASSERT_EQ(o_Expected.size(), 1030u);
  ASSERT_EQ(C::sn_GetKnownControls(), 1030u);
  // std::map orders std::string by unsigned bytes, as the table must be.
  unsigned h = 0;
  for (const auto& [o_Name, so] : o_Expected)
  {
    // Raised before its first use, since handles start at 1 and 0 means that a word is unknown.
    ++h;
    SCOPED_TRACE(o_Name);
    // For a word of the fixed table, the lookup limited to known words and the general one must
    // give the same handle.
    EXPECT_EQ(C::sh_GetKnownControl(o_Name.c_str()), h);
    EXPECT_EQ(C::sh_GetControl(o_Name.c_str()), h);
    const C* pcco = C::spcco_GetControl(h);
    ASSERT_NE(pcco, nullptr);
    EXPECT_STREQ(pcco->qccz_GetText(), o_Name.c_str());
    EXPECT_EQ(pcco->i_GetDefault(), so.i_Default);
    EXPECT_EQ(static_cast<char>(pcco->eo_GetType()), so.c_Type);
    EXPECT_EQ(static_cast<char>(pcco->eo_GetScope()), so.c_Scope);
    EXPECT_EQ(static_cast<char>(pcco->eo_GetContent()), so.c_Content);
    EXPECT_EQ(static_cast<char>(pcco->eo_GetBinding()), so.c_Binding);
    EXPECT_EQ(static_cast<char>(pcco->eo_GetTask()), so.c_Task);
    EXPECT_EQ(C::spco_GetControl(h), nullptr) << "known words are not writable";
  }
  // Capital letters sort before small ones in byte order, and a prefix sorts before its
  // extensions: St, StB, StD, StE, StN, Style, StyleDescription, StyleName, StyleOff, StyleOn, and
  // then TableOff as number 11.
  EXPECT_EQ(C::sh_GetControl("St"), 1u);
  EXPECT_EQ(C::sh_GetControl("TableOff"), 11u);
  EXPECT_EQ(C::sn_GetMaxLength(), strlen("listoverrideformat"));
}

// The binary search finds nothing but the words: neighbours, prefixes,
// extensions and case variants of known words are unknown.
TEST_F(ControlWords, BinarySearchFindsNothingElse)
{
  // The fixed probes reach past both ends of the table: the empty string sorts before St, and zzzz
  // after the last word. The byte 0xFF also sorts last, but only if bytes are compared as
  // unsigned.
  std::vector<std::string> ao_Probes = {"", "a", "zzzz", "St ", "st", "ST", "B", "pgnchosung ", "\\b", "\xff"};
  for (const auto& [o_Name, so] : so_ExpectedWords())
  {
    (void)so;
    ao_Probes.push_back(o_Name + "x");
    // The byte 0x7F is greater than any letter, so this probe falls behind the word it is made
    // from. No word is empty, so taking one off the size cannot wrap around.
    ao_Probes.push_back(o_Name.substr(0, o_Name.size() - 1) + "\x7f");
  }
  const std::map<std::string, st_Expected> o_Expected = so_ExpectedWords();
  for (const std::string& o : ao_Probes)
  {
    // Some probes are words themselves and must be left out: line with an x added gives linex,
    // which is in the list.
    if (!o_Expected.contains(o))
    {
      EXPECT_EQ(C::sh_GetControl(o.c_str()), 0u) << o;
    }
  }
  // The two counts agree only while no run-time word exists, which SetUp has ensured.
  EXPECT_EQ(C::sn_GetControls(), C::sn_GetRegisteredControls()) << "looking up adds nothing";
}

TEST_F(ControlWords, RunTimeWordsAreNumberedFoundAgainAndWritable)
{
  // Run-time handles follow directly on the registered ones, so the first is worked out from their
  // count and not written as a number.
  const unsigned h_First = C::sn_GetRegisteredControls() + 1;
  EXPECT_EQ(C::sh_GetControl("xyzzy"), 0u);
  EXPECT_EQ(C::sh_TakeControl("xyzzy"), h_First);
  EXPECT_EQ(C::sh_TakeControl("plugh"), h_First + 1);
  EXPECT_EQ(C::sh_GetControl("xyzzy"), h_First);
  EXPECT_EQ(C::sh_GetControl("plugh"), h_First + 1);
  // The lookup limited to known words does not see words added at run time.
  EXPECT_EQ(C::sh_GetKnownControl("xyzzy"), 0u);
  // Handles run from 1 without gaps, so the count of words equals the last handle given, here that
  // of plugh.
  EXPECT_EQ(C::sn_GetControls(), h_First + 1);

  C* pco = C::spco_GetControl(h_First);
  ASSERT_NE(pco, nullptr);
  EXPECT_EQ(C::spco_GetControl(1), nullptr);
  // Two words were added, so h_First + 2 is the first handle past the end. Both the writable and
  // the read-only lookup answer null for it.
  EXPECT_EQ(C::spco_GetControl(h_First + 2), nullptr);
  EXPECT_EQ(C::spcco_GetControl(h_First + 2), nullptr);
  EXPECT_EQ(C::spcco_GetControl(0), nullptr);
  EXPECT_STREQ(pco->qccz_GetText(), "xyzzy");
  EXPECT_EQ(pco->eo_GetType(), C::es_TypeUnknown);
  EXPECT_EQ(pco->eo_GetScope(), C::es_ScopeNone);
  EXPECT_EQ(pco->eo_GetContent(), C::es_ContentNone);
  EXPECT_EQ(pco->eo_GetBinding(), C::es_BindingNone);
  EXPECT_EQ(pco->eo_GetTask(), C::es_TaskNone);
  EXPECT_EQ(pco->i_GetDefault(), 0);
  pco->v_SetType(C::es_TypeToggle);
  pco->v_SetDefault(1);
  // The record is fetched again by its handle to show that the changes went into the dictionary
  // itself and not into a copy.
  EXPECT_EQ(C::spcco_GetControl(h_First)->eo_GetType(), C::es_TypeToggle);
  EXPECT_EQ(C::spcco_GetControl(h_First)->i_GetDefault(), 1);

  C::sv_ResetRunTimeWords();
  EXPECT_EQ(C::sh_GetControl("xyzzy"), 0u);
  // Numbering starts again after a reset: plugh was h_First + 1 before and is h_First now. A
  // handle kept across a reset may therefore name another word.
  EXPECT_EQ(C::sh_TakeControl("plugh"), h_First);
}

// The trace form of a word by its type: flags and symbols bare, values and
// destinations bare at their default, toggles bare unless 0.
TEST_F(ControlWords, EmitWritesEachTypeInItsForm)
{
  // A new word has the unknown type, and the last case shows that its value is then not written:
  // 12 gives a bare \xyzzy.
  const unsigned h_Unknown = C::sh_TakeControl("xyzzy");
  // The defaults decide several cases: fs has 24, so 24 is bare but 20 is written; sbasedon has
  // 222, so its 0 must be written. A toggle writes 0 only if its default is another value: b has 1
  // and gives \b0, while hyphauto has 0 and stays bare. Nonzero toggle values are not kept apart,
  // so b with 5 reads as \b.
  const struct
  {
    const char* qccz_Word;
    int i_Value;
    const char* qccz_Expected;
  } ast_Cases[] = {
    {"b", 1, "\\b"},
    {"b", 0, "\\b0"},
    {"b", 5, "\\b"},
    {"fs", 24, "\\fs"},
    {"fs", 20, "\\fs20"},
    {"fs", -3, "\\fs-3"},
    {"par", 0, "\\par"},
    {"par", 7, "\\par"},
    {"plain", 1, "\\plain"},
    {"field", 0, "\\field"},
    {"field", 2, "\\field2"},
    {"sbasedon", 222, "\\sbasedon"},
    {"sbasedon", 0, "\\sbasedon0"},
    {"hyphauto", 0, "\\hyphauto"},  // a toggle whose default is 0
    {"hyphauto", 1, "\\hyphauto"},
    {"xyzzy", 12, "\\xyzzy"},
  };
  for (const auto& so : ast_Cases)
    EXPECT_EQ(so_Emit(C::sh_GetControl(so.qccz_Word), so.i_Value), so.qccz_Expected)
      << so.qccz_Word << " " << so.i_Value;
  // Looking up and writing the other words has not moved the run-time word to another handle.
  EXPECT_EQ(h_Unknown, C::sh_GetControl("xyzzy"));
}

// A run-time word longer than every known one grows the shared formatting
// buffer; the longest value still fits (ASan would see an overflow).
TEST_F(ControlWords, LongRunTimeWordWithTenDigitValueFits)
{
  // At 200 characters the word is far longer than listoverrideformat with its 18.
  const std::string o_Long(200, 'q');
  const unsigned h = C::sh_TakeControl(o_Long.c_str());
  ASSERT_NE(h, 0u);
  EXPECT_EQ(C::sn_GetMaxLength(), 200u);
  // The type must be set first, because a word of unknown type is written without its number and
  // the test would not reach the full length.
  C::spco_GetControl(h)->v_SetType(C::es_TypeValue);
  // The smallest int is written as a difference because 2147483648 does not fit an int before the
  // minus is applied. The text has 1 + 200 + 11 = 212 characters, one more than for the largest
  // int, which has no sign.
  EXPECT_EQ(so_Emit(h, -2147483647 - 1), "\\" + o_Long + "-2147483648");
  EXPECT_EQ(so_Emit(h, 2147483647), "\\" + o_Long + "2147483647");
  C::sv_ResetRunTimeWords();
  // The reset brings the longest length back to that of the known words.
  EXPECT_EQ(C::sn_GetMaxLength(), strlen("listoverrideformat"));
}

// Handles are 16 bits wide in control sets: the word that would get 65,536
// is refused with the sticky error, and nothing is added.
TEST_F(ControlWords, HandleBeyondSixteenBitsIsRefused)
{
  unsigned h_Last = 0;
  // Adds just as many words as there are handles left, so the last one gets sn_MaxHandle. With
  // 1030 registered words that makes 65535 - 1030 = 64505 words, w1 to w64505.
  for (unsigned n = 1; n <= C::sn_MaxHandle - C::sn_GetRegisteredControls(); ++n)
    h_Last = C::sh_TakeControl(std::string("w").append(std::to_string(n)).c_str());
  ASSERT_EQ(h_Last, 65535u);
  // Word number n gets the registered count plus n, so a word from the middle shows that lookups
  // still give the right handle when the dictionary is full.
  EXPECT_EQ(C::sh_GetControl("w30000"), C::sn_GetRegisteredControls() + 30000u) << "found through the index";
  // No error may be pending yet, or the checks below could not tell that the refused word raised
  // it.
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(C::sh_TakeControl("oneTooMany"), 0u);
  // The refusal is reported in two ways: the caller gets handle 0, and the error manager holds the
  // code and text.
  const st_Error* pcso = CT_ErrorManager::spco_ErrorManager->pso_GetError();
  ASSERT_NE(pcso, nullptr);
  EXPECT_EQ(pcso->n_Code, 60001u);
  EXPECT_EQ(pcso->o_Text, u"too many control words");
  EXPECT_EQ(C::sh_GetControl("oneTooMany"), 0u);
  // The count still equals the last handle given, so the refused word has left no trace.
  EXPECT_EQ(C::sn_GetControls(), 65535u);
}
