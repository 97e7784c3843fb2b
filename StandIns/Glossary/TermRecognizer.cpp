// Term recognition over a glossary (TermRecognizer.h).
#include "StandIns/Glossary/TermRecognizer.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Text/CodePage.h"

namespace
{
// The map's keys and the segment texts looked up in it both pass through here, and they match only
// because both get the same mapping. Each UTF-16 unit is mapped by itself, so the length never
// changes.
std::u16string so_Lower(std::u16string_view o)
{
  std::u16string o_Out(o);
  for (char16_t& u : o_Out)
    u = CT_CharMappings::su_ToLower(u);
  return o_Out;
}

// The result is counted in bytes of the code page, so its length can differ from the UTF-16
// lengths kept as occurrences.
std::string so_To8(std::u16string_view o, uint32_t n_CodePage)
{
  std::string o_Out;
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
  CT_CodePage::sb_FromUnicode(n_CodePage, o.data(), o.size(), o_Out);
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  // A NUL would end the text early in the array.
  std::erase(o_Out, '\0');
  return o_Out;
}
}  // namespace

// The map holds the addresses of the glossary's entries, not copies. Indexes are walked upwards,
// so entries that share a lower-cased text are listed in index order.
CT_TermRecognizer::CT_TermRecognizer(const CT_Glossary* pcco_Glossary) : m_pcco_Glossary(pcco_Glossary)
{
  for (unsigned n = 1; n <= CT_Glossary::sn_MaxIndex; ++n)
    for (const st_GlossaryEntry& so : pcco_Glossary->ao_GetIndex(n))
      m_aapcso_ByText[so_Lower(so.o_Text)].push_back(&so);
}

// Cuts the segment into words, then tries the longest run of words first at each one. With the
// entries "hard disk" and "disk", the segment "Hard disk, disk" has its words at 0-4, 5-9 and
// 11-15. Three words find nothing, two give "Hard disk" (start 0, length 9), and the search goes
// on at the third word, which gives "disk" (start 11, length 4).
st_TermResult CT_TermRecognizer::so_Recognize(std::u16string_view o_Segment, uint32_t n_CodePage) const
{
  // Word starts and ends.
  std::vector<std::pair<size_t, size_t>> ao_Words;
  for (size_t n = 0; n < o_Segment.size();)
  {
    if (!CT_CharProperties::sb_IsAlDig(o_Segment[n]))
    {
      ++n;
      continue;
    }
    const size_t n_Start = n;
    while (n < o_Segment.size() && CT_CharProperties::sb_IsAlDig(o_Segment[n]))
      ++n;
    ao_Words.emplace_back(n_Start, n);
  }
  st_TermResult so_Result;
  // A repeat in another case joins the term already made: "Disk" and later "disk" give one term
  // with two occurrences.
  std::unordered_map<std::u16string, size_t> an_TermOf;  // lower-cased text -> term position
  for (size_t i = 0; i < ao_Words.size();)
  {
    size_t n_Taken = 0;
    // The bound keeps i + k - 1 within the word list near the segment's end.
    for (size_t k = std::min<size_t>(sn_MaxTermWords, ao_Words.size() - i); k >= 1 && n_Taken == 0; --k)
    {
      const size_t n_Start = ao_Words[i].first, n_End = ao_Words[i + k - 1].second;
      // The key keeps whatever stands between the words, so "hard  disk" with two spaces does not
      // match an entry "hard disk".
      const std::u16string o_Key = so_Lower(o_Segment.substr(n_Start, n_End - n_Start));
      const auto it = m_aapcso_ByText.find(o_Key);
      if (it == m_aapcso_ByText.end())
        continue;
      n_Taken = k;
      auto [it_Term, b_New] = an_TermOf.emplace(o_Key, so_Result.aso_Terms.size());
      if (b_New)
      {
        if (so_Result.aso_Terms.size() == UINT16_MAX)
          break;
        st_TermResultTerm so_Term;
        so_Term.o_Text = so_To8(o_Segment.substr(n_Start, n_End - n_Start), n_CodePage);
        for (const st_GlossaryEntry* pcso : it->second)
          if (so_Term.aso_Entries.size() < UINT16_MAX)
            so_Term.aso_Entries.push_back({static_cast<uint16_t>(pcso->n_Index), so_To8(pcso->o_Text, n_CodePage)});
        so_Result.aso_Terms.push_back(std::move(so_Term));
      }
      std::vector<uint16_t>& an = so_Result.aso_Terms[it_Term->second].an_Occurrences;
      // Occurrences are stored flat, as start and length in turn. An end within 16 bits means that
      // both numbers fit the casts, and the size limit allows at most 65535 pairs.
      if (n_End <= UINT16_MAX && an.size() < 2u * UINT16_MAX)
      {
        an.push_back(static_cast<uint16_t>(n_Start));
        an.push_back(static_cast<uint16_t>(n_End - n_Start));
      }
    }
    // A matched run is skipped whole, so occurrences never overlap; a word that starts no term is
    // passed alone.
    i += n_Taken != 0 ? n_Taken : 1;
  }
  return so_Result;
}

CT_GlossaryTermServer::CT_GlossaryTermServer(const CT_Glossary* pcco_Glossary, pf_Notify f_Notify,
                                             st_TermServerOptions so_Options)
  : m_o_Recognizer(pcco_Glossary), m_f_Notify(std::move(f_Notify)), m_so_Options(so_Options)
{
}

uint32_t CT_GlossaryTermServer::sn_CodePageOf(unsigned n_Language)
{
  unsigned n_CodePage = 0;
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
  // A primary id stands for the language's first sub-language.
  const unsigned n_Id = n_Language < 0x400 ? (n_Language | 0x400) : n_Language;
  const bool b = CT_LocaleInfo::sb_GetLocaleInfo(n_Id, CT_LocaleInfo::eo_IDEFAULTANSICODEPAGE, &n_CodePage);
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  return b && n_CodePage != 0 && CT_CodePage::sb_IsSupported(n_CodePage) ? n_CodePage : 1252;
}

void CT_GlossaryTermServer::v_Recognize(const std::u16string& o_Segment, int16_t i_Language, int32_t i_Request)
{
  // The cast to 16 bits first keeps a negative language number from being sign-extended into a
  // huge id.
  m_so_Result = m_o_Recognizer.so_Recognize(o_Segment, sn_CodePageOf(static_cast<uint16_t>(i_Language)));
  // A stale number: the one before (the one before 1 is the largest).
  if (m_so_Options.b_StaleRequest && i_Request != 0)
    i_Request = i_Request == 1 ? INT32_MAX : i_Request - 1;
  m_so_Result.n_Request = static_cast<uint32_t>(i_Request);
  if (m_so_Options.i_Refusal != 0 && m_so_Result.aso_Terms.empty())
    m_so_Result.n_Error = static_cast<uint32_t>(m_so_Options.i_Refusal);
}

// A refusal is reported through pi_Message, not the return value, and leaves the stored result as
// it was.
HRESULT CT_GlossaryTermServer::Search(const std::u16string& o_Segment, int16_t i_Language, int32_t* pi_Message)
{
  if (m_so_Options.i_Refusal != 0)
  {
    m_o_Message = u"The term recognition server refused the segment";
    *pi_Message = m_so_Options.i_Refusal;
    return 0;
  }
  v_Recognize(o_Segment, i_Language, 0);
  *pi_Message = 0;
  return 0;
}

// The array is built anew from the stored result at each call, so asking twice gives the same
// bytes until a search or Reset changes it.
HRESULT CT_GlossaryTermServer::GetResults(std::vector<uint8_t>* pao_Result)
{
  *pao_Result = so_MakeTermResult(m_so_Result);
  // The size test keeps the unsigned subtraction from wrapping.
  if (m_so_Options.b_Malformed && pao_Result->size() > 3)
    pao_Result->resize(pao_Result->size() - 3);
  return 0;
}

// Only the result is dropped; the message text and the options stay.
HRESULT CT_GlossaryTermServer::Reset()
{
  m_so_Result = st_TermResult();
  return 0;
}

// Both values are accepted and ignored; matching does not depend on them.
HRESULT CT_GlossaryTermServer::SetOptions(int32_t, int32_t)
{
  return 0;
}

HRESULT CT_GlossaryTermServer::GetMessage(std::u16string* po_Text)
{
  *po_Text = m_o_Message;
  return 0;
}

// Unlike in Search, a refusal replaces the stored result with an empty one that carries the
// request and error numbers, and the notification is still sent.
HRESULT CT_GlossaryTermServer::RecognizeAsync(const std::u16string& o_Segment, int16_t i_Language, int32_t i_Request,
                                              int16_t i_NotifyMessage, int32_t i_NotifyWindow)
{
  if (m_so_Options.i_Refusal != 0)
  {
    m_o_Message = u"The term recognition server refused the segment";
    m_so_Result = st_TermResult();
    m_so_Result.n_Request = static_cast<uint32_t>(i_Request);
    m_so_Result.n_Error = static_cast<uint32_t>(m_so_Options.i_Refusal);
  }
  else
    v_Recognize(o_Segment, i_Language, i_Request);
  // The result must be stored before this call, since the receiver may fetch it from within the
  // notification.
  if (m_f_Notify)
    m_f_Notify(i_NotifyWindow, i_NotifyMessage, i_Request);
  return 0;
}

// Only sets the flag that b_HasQuit reads; the object goes on answering calls.
HRESULT CT_GlossaryTermServer::Quit()
{
  m_b_Quit = true;
  return 0;
}
