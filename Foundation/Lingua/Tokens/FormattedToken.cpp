/*
 * Turns the output of a date or time recogniser into a picture, reads the token's surface by that
 * picture and keeps the result as a value. Control enters through vv_SetValue; the overload with a
 * language pair finds the locale and passes on to the virtual one that the derived classes
 * replace. These build the picture with so_BuildPicture, store it as the format and set the valid
 * flag from the outcome of the reading. The similarity tests rely on that flag and compare values
 * only when both tokens carry it.
 */
#include "Foundation/Lingua/Tokens/FormattedToken.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"

QLX_DEFINE_TYPE(CT_FormattedToken, CT_Token)
QLX_DEFINE_TYPE(CT_DateToken, CT_FormattedToken)
QLX_DEFINE_TYPE(CT_TimeToken, CT_FormattedToken)
QLX_DEFINE_CLASS_POOL(CT_FormattedToken, 64)
QLX_DEFINE_CLASS_POOL(CT_DateToken, 64)
QLX_DEFINE_CLASS_POOL(CT_TimeToken, 64)

namespace
{
// Turns the field symbols of a recogniser's output into a Windows picture.
// Name symbols become one name field per run; a run of quoted-literal
// symbols becomes a quoted copy of the surface characters at the same
// places (a quote doubled); every other symbol is a picture letter or a
// separator already. In a time, "t" is the AM/PM designator; in a date,
// *pb_Long is set when a day or month name was found.
CT_UString so_BuildPicture(const CT_UString& o_Value, const CT_UString& o_Surface, bool b_Time, bool* pb_Long)
{
  CT_UString o_Picture;
  const std::u16string_view o_Symbols = o_Value.o_GetText();
  for (size_t n = 0; n < o_Symbols.size();)
  {
    const char16_t u = o_Symbols[n];
    // Symbols are taken in runs of one character. For the surface "3. Mai 1999" the symbols "d.
    // NNN yyyy" give "d. MMMM yyyy": the three N become one field, while the four y are copied as
    // they are.
    size_t n_End = n + 1;
    while (n_End < o_Symbols.size() && o_Symbols[n_End] == u)
      ++n_End;
    const char16_t* qcuz_Field = nullptr;
    // In a time a run of "t" of any length gives one "tt"; the name symbols of dates have no
    // special meaning here and are copied.
    if (b_Time)
      qcuz_Field = u == u't' ? u"tt" : nullptr;
    else if (u == u'E' || u == u'N')
    {
      qcuz_Field = u == u'E' ? u"dddd" : u"MMMM";
      *pb_Long = true;
    }
    else if (u == u'e' || u == u'n' || u == u'g')
      qcuz_Field = u == u'e' ? u"ddd" : u == u'n' ? u"MMM" : u"gg";
    if (qcuz_Field)
      o_Picture.v_Append(std::u16string_view(qcuz_Field));
    else if (u == u'L')
    {
      o_Picture.v_Append(u'\'');
      // Symbol and surface share their index, so the run's own range picks the literal. The length
      // test stops at the end of a surface shorter than the symbols. Seven L over "o'clock" give
      // 'o''clock' in the picture.
      for (size_t n_At = n; n_At < n_End && n_At < o_Surface.vn_GetLength(); ++n_At)
      {
        const char16_t u_Surface = o_Surface[n_At];
        o_Picture.v_Append(u_Surface);
        if (u_Surface == u'\'')
          o_Picture.v_Append(u'\'');
      }
      o_Picture.v_Append(u'\'');
    }
    else
      o_Picture.v_Append(o_Symbols.substr(n, n_End - n));
    n = n_End;
  }
  return o_Picture;
}

// Two valid tokens of one run-time class.
template <class T>
const T* spcco_SameValidClass(const T* pcco_This, const CT_Token* pcco_Other)
{
  // Null tells the caller to fall back to vb_IsEqual. It comes for a null token, for one of
  // another class and when either of the two is invalid.
  if (!pcco_Other || !pcco_Other->vpv_IsA(pcco_This->vpcco_GetType()))
    return nullptr;
  const T* pcco = static_cast<const T*>(pcco_Other->vpv_IsKindOf(T::spcco_GetType()));
  return pcco && pcco->b_IsValid() && pcco_This->b_IsValid() ? pcco : nullptr;
}
}  // namespace

CT_FormattedToken::CT_FormattedToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From,
                                     CT_TokenStreamPosition* pco_Into)
  : CT_Token(pcco_String, pco_From, pco_Into)
{
}

CT_FormattedToken::CT_FormattedToken(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_FormattedToken::~CT_FormattedToken() = default;

void CT_FormattedToken::sv_Init()
{
  // The static is built on the first call, and its constructor registers it as the prototype of
  // the type; later calls change nothing.
  static CT_FormattedToken so_Prototype(&sco_Type);
}

bool CT_FormattedToken::vb_IsSimilar(const CT_Token* pcco_Other) const
{
  return CT_Token::vb_IsSimilar(pcco_Other);
}

// A plain formatted token stays invalid after this call, since the flag starts false and is not
// touched.
void CT_FormattedToken::vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale)
{
  (void)pcco_Value;
  (void)n_Locale;
}

void CT_FormattedToken::vv_SetValue(const CT_UString* pcco_Value, unsigned n_Primary, unsigned n_Sub)
{
  // A tokenizer asks for one language again and again; the variant search
  // behind a language id runs once per change of language and thread.
  struct st_Last
  {
    // The start values make the first ordinary language pair differ, so the locale is looked up
    // before it is used.
    unsigned n_Primary = ~0u;
    unsigned n_Sub = ~0u;
    unsigned n_Locale = 0;
  };
  thread_local st_Last so_Last;
  st_Last& ro = so_Last;
  if (n_Primary != ro.n_Primary || n_Sub != ro.n_Sub)
    ro = st_Last{n_Primary, n_Sub, CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0)};
  // Calls the virtual overload, so a derived class overrides that one alone and serves both forms.
  vv_SetValue(pcco_Value, ro.n_Locale);
}

void CT_FormattedToken::v_SetFormat(const CT_UString* pcco_Format)
{
  if (pcco_Format)
    m_o_Format = *pcco_Format;
  else
    m_o_Format.vv_Clear();
}

void CT_FormattedToken::v_SetFormat(const char16_t* qcuz_Format)
{
  if (qcuz_Format)
    m_o_Format = qcuz_Format;
  else
    m_o_Format.vv_Clear();
}

CT_DateToken::CT_DateToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From,
                           CT_TokenStreamPosition* pco_Into)
  : CT_FormattedToken(pcco_String, pco_From, pco_Into)
{
}

// The base constructor does the registering, with the type record of the derived class passed
// through.
CT_DateToken::CT_DateToken(CT_Type* pco_Type) : CT_FormattedToken(pco_Type) {}

CT_DateToken::~CT_DateToken() = default;

void CT_DateToken::sv_Init()
{
  static CT_DateToken so_Prototype(&sco_Type);
}

void CT_DateToken::vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale)
{
  // so_BuildPicture can only set the flag, so a token given a second value would otherwise keep
  // the answer of the first.
  m_b_Long = false;
  const CT_UString o_Value = pcco_Value ? *pcco_Value : CT_UString();
  const CT_UString o_Surface = *vpcco_GetString();
  const CT_UString o_Picture = so_BuildPicture(o_Value, o_Surface, false, &m_b_Long);
  v_SetFormat(&o_Picture);
  // An empty picture makes the token invalid without trying to read. The picture stays as the
  // format even when reading fails, and the date counts only while b_IsValid is true.
  v_SetValid(!o_Picture.vb_IsEmpty() && m_o_Date.b_Set(&o_Surface, &o_Picture, n_Locale, 0, 0));
}

bool CT_DateToken::vb_IsSimilar(const CT_Token* pcco_Other) const
{
  if (const CT_DateToken* pcco = spcco_SameValidClass(this, pcco_Other))
    return m_o_Date == pcco->m_o_Date;
  return vb_IsEqual(pcco_Other);
}

CT_TimeToken::CT_TimeToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From,
                           CT_TokenStreamPosition* pco_Into)
  : CT_FormattedToken(pcco_String, pco_From, pco_Into)
{
}

CT_TimeToken::CT_TimeToken(CT_Type* pco_Type) : CT_FormattedToken(pco_Type) {}

CT_TimeToken::~CT_TimeToken() = default;

void CT_TimeToken::sv_Init()
{
  static CT_TimeToken so_Prototype(&sco_Type);
}

void CT_TimeToken::vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale)
{
  // Needed for the signature alone: with b_Time set, so_BuildPicture does not write to it.
  bool b_Unused = false;
  const CT_UString o_Value = pcco_Value ? *pcco_Value : CT_UString();
  const CT_UString o_Surface = *vpcco_GetString();
  const CT_UString o_Picture = so_BuildPicture(o_Value, o_Surface, true, &b_Unused);
  v_SetFormat(&o_Picture);
  v_SetValid(!o_Picture.vb_IsEmpty() && m_o_Time.b_Set(&o_Surface, &o_Picture, n_Locale, 0, 1));
}

bool CT_TimeToken::vb_IsSimilar(const CT_Token* pcco_Other) const
{
  if (const CT_TimeToken* pcco = spcco_SameValidClass(this, pcco_Other))
    return m_o_Time == pcco->m_o_Time;
  return vb_IsEqual(pcco_Other);
}
