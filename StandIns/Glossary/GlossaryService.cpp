// The terminology program's DDE service (GlossaryService.h).
#include "StandIns/Glossary/GlossaryService.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/Text/CodePage.h"

#include <charconv>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
// "prefix#n" with n a positive number; 0 otherwise.
unsigned n_Numbered(std::u16string_view o_Item, std::u16string_view o_Prefix)
{
  if (o_Item.substr(0, o_Prefix.size()) != o_Prefix || o_Item.size() == o_Prefix.size() ||
      o_Item.size() > o_Prefix.size() + 9)
    return 0;
  unsigned n = 0;
  for (char16_t u : o_Item.substr(o_Prefix.size()))
  {
    if (u < u'0' || u > u'9')
      return 0;
    n = n * 10 + (u - u'0');
  }
  return n;
}
}  // namespace

CT_GlossaryService::CT_GlossaryService(const CT_Glossary* pcco_Glossary, st_GlossaryServiceOptions so_Options)
  : CT_DDEServer(sqccz_Service), m_pcco_Glossary(pcco_Glossary), m_so_Options(so_Options)
{
}

bool CT_GlossaryService::vb_Initiate(uint32_t n_Conversation, const char* qccz_Topic)
{
  if (m_so_Options.b_NoDatabase)
  {
    v_SetRefusal(n_Conversation, CT_DDEClient::sn_ErrorNoDatabase);
    return false;
  }
  if (std::string_view(qccz_Topic) != sqccz_Topic)
    return false;
  m_aso_States[n_Conversation] = st_State();
  return true;
}

void CT_GlossaryService::vv_Terminate(uint32_t n_Conversation)
{
  m_aso_States.erase(n_Conversation);
}

bool CT_GlossaryService::vb_Request(uint32_t n_Conversation, const char* qccz_Item, uint32_t)
{
  ++m_n_Requests;
  if (m_so_Options.n_DropAfter != 0 && m_n_Requests > m_so_Options.n_DropAfter)
    _exit(0);
  if (m_so_Options.n_MuteAfter != 0 && m_n_Requests > m_so_Options.n_MuteAfter)
    for (;;)
      pause();
  if (m_so_Options.n_DelayMs != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(m_so_Options.n_DelayMs));
  const uint32_t n_CodePage = m_pcco_Glossary->n_GetCodePage();
  std::u16string o_Item;
  std::string o_Reply;
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
  const bool b = CT_CodePage::sb_ToUnicode(n_CodePage, qccz_Item, SIZE_MAX, o_Item) &&
                 CT_CodePage::sb_FromUnicode(n_CodePage, o_Answer(n_Conversation, o_Item).c_str(), SIZE_MAX, o_Reply);
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  if (!b)
    return false;
  v_SendData(n_Conversation, qccz_Item, o_Reply.c_str(), static_cast<unsigned>(o_Reply.size() + 1));
  return true;
}

const st_GlossaryEntry* CT_GlossaryService::pcso_Current(const st_State& so) const
{
  const std::vector<st_GlossaryEntry>& ao = m_pcco_Glossary->ao_GetIndex(so.n_Index);
  return so.n_Position < ao.size() ? &ao[so.n_Position] : nullptr;
}

std::u16string CT_GlossaryService::o_Answer(uint32_t n_Conversation, std::u16string_view o_Item)
{
  st_State& so = m_aso_States[n_Conversation];
  const st_GlossaryEntry* pcso = pcso_Current(so);
  const std::vector<st_GlossaryEntry>& ao = m_pcco_Glossary->ao_GetIndex(so.n_Index);
  if (o_Item == u"gl_next_entry")
  {
    if (so.n_Position < ao.size())
      ++so.n_Position;
    so.n_Field = 0;
    so.b_ContentFirst = false;
    pcso = pcso_Current(so);
    return pcso != nullptr ? pcso->o_Text : std::u16string();
  }
  if (o_Item == u"gl_match_entry")
    return pcso != nullptr && pcso->b_Filter ? u"gl_ok" : u"gl_no";
  if (o_Item == u"gl_target")
  {
    if (pcso != nullptr && !pcso->b_Access)
      return u"gl_access_denied";
    return pcso != nullptr && !pcso->o_Target.empty() ? pcso->o_Target : u"gl_no";
  }
  if (o_Item == u"gl_popup" || o_Item == u"gl_hide")
  {
    m_b_Shown = o_Item == u"gl_popup";
    if (m_b_Shown)
      m_o_ShownEntry = pcso != nullptr ? pcso->o_Text : std::u16string();
    return u"gl_ok";
  }
  if (o_Item == u"gl_sort")
  {
    so.n_Field = 0;
    so.b_ContentFirst = true;
    return u"gl_ok";
  }
  if (const unsigned n = n_Numbered(o_Item, u"gl_setindex#"); o_Item.starts_with(u"gl_setindex#"))
  {
    if (!m_pcco_Glossary->b_HasIndex(n))
      return u"gl_no";
    so = st_State{n, so.n_Target, SIZE_MAX, 0};
    return u"gl_ok";
  }
  if (const unsigned n = n_Numbered(o_Item, u"gl_settarget#"); o_Item.starts_with(u"gl_settarget#"))
  {
    if (!m_pcco_Glossary->b_HasIndex(n))
      return u"gl_no";
    so.n_Target = n;
    return u"gl_ok";
  }
  if (o_Item == u"gl_getindexname")
    return m_pcco_Glossary->o_GetIndexName(so.n_Index);
  if (o_Item == u"gl_field_info" || o_Item == u"gl_next_field")
  {
    const bool b_Info = o_Item == u"gl_field_info";
    // The field described: the one at the cursor, or in a content-first
    // walk the one given last.
    const size_t n_Field = b_Info && so.b_ContentFirst ? so.n_Field - 1 : so.n_Field;
    if (pcso == nullptr || (b_Info && so.b_ContentFirst && so.n_Field == 0) || n_Field >= pcso->ao_Fields.size())
      return b_Info ? u"I" : u"gl_no";
    const st_GlossaryField& so_Field = pcso->ao_Fields[n_Field];
    if (o_Item == u"gl_next_field")
    {
      ++so.n_Field;
      return so_Field.o_Content;
    }
    return std::u16string(1, static_cast<char16_t>(so_Field.c_Kind)) + u" " + so_Field.o_Typeface + u":" +
           so_Field.o_Name;
  }
  // A lookup, fuzzy ("#text") or not: the nearest entry.
  const std::u16string_view o_Term = o_Item.starts_with(u"#") ? o_Item.substr(1) : o_Item;
  so.n_Field = 0;
  so.b_ContentFirst = false;
  so.n_Position = m_pcco_Glossary->n_FindNearest(so.n_Index, o_Term);
  if (so.n_Position >= ao.size() && !ao.empty())
    so.n_Position = ao.size() - 1;
  pcso = pcso_Current(so);
  return pcso != nullptr ? pcso->o_Text : std::u16string();
}
