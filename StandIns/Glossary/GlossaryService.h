// CT_GlossaryService: the terminology program's DDE service ("GLOSSARIA",
// topic "gl_init") over a glossary (GlossaryFile.h).
//
// Items and replies are 8-bit texts in the glossary's code page. Each
// conversation has its own source index (1), target index (1), current
// entry and field cursor. The items:
//   the term itself       positions on the nearest entry; replies its text
//   "#" and a text        the same, a fuzzy lookup
//   "gl_next_entry"       moves on; replies the entry's text ("" past the end)
//   "gl_match_entry"      "gl_ok" when the entry passes the filter, else "gl_no"
//   "gl_target"           the target term; "gl_access_denied", "gl_no"
//   "gl_popup", "gl_hide", "gl_sort"    "gl_ok"
//   "gl_setindex#n", "gl_settarget#n"   "gl_ok", or "gl_no" for no such index
//   "gl_getindexname"     the current index's name ("#index" line), else "Index n"
//   "gl_field_info"       "K Typeface:Name" of the field at the cursor; "I" past the last
//   "gl_next_field"       the content of the field at the cursor, then moves
//                         on; "gl_no" past the last
//   "gl_sort"             starts the entry's fields again for a walk that
//                         reads each field's content before its
//                         description: until the entry changes,
//                         "gl_field_info" describes the field "gl_next_field"
//                         gave last ("I" before the first)
// Past the end of an index there is no current entry: "gl_target",
// "gl_match_entry" and the field items answer "gl_no".
//
// The failure switches make the service misbehave for tests: refuse every
// initiate with 29002 ("No database opened"), wait before every answer,
// stop answering after some requests (sleeps for ever), or end the process
// after some requests (the client sees the connection drop).
#pragma once

#include "StandIns/Glossary/GlossaryFile.h"

#include "Platform/Basis/IPC/DDEServer.h"

#include <map>

struct st_GlossaryServiceOptions
{
  bool b_NoDatabase = false;
  unsigned n_DelayMs = 0;    // real time, before every answer
  unsigned n_MuteAfter = 0;  // 0: never
  unsigned n_DropAfter = 0;  // 0: never
};

class CT_GlossaryService : public CT_DDEServer
{
public:
  static constexpr const char* sqccz_Service = "GLOSSARIA";
  static constexpr const char* sqccz_Topic = "gl_init";

  // The glossary is not owned and must outlive the service.
  explicit CT_GlossaryService(const CT_Glossary* pcco_Glossary, st_GlossaryServiceOptions so_Options = {});

  bool vb_Initiate(uint32_t n_Conversation, const char* qccz_Topic) override;
  bool vb_Request(uint32_t n_Conversation, const char* qccz_Item, uint32_t n_Format) override;
  void vv_Terminate(uint32_t n_Conversation) override;

  // The answer to an item on a conversation (the requests' logic, callable
  // without a connection); the texts are UTF-16.
  std::u16string o_Answer(uint32_t n_Conversation, std::u16string_view o_Item);
  // Whether the window was last asked to show (true) or hide.
  bool b_IsShown() const { return m_b_Shown; }
  // The text of the entry the last "gl_popup" showed (empty without a
  // current entry then).
  const std::u16string& o_GetShownEntry() const { return m_o_ShownEntry; }
  unsigned n_GetRequestCount() const { return m_n_Requests; }

private:
  struct st_State
  {
    unsigned n_Index = 1;
    unsigned n_Target = 1;
    size_t n_Position = SIZE_MAX;  // no current entry
    size_t n_Field = 0;
    bool b_ContentFirst = false;  // after "gl_sort"
  };
  const st_GlossaryEntry* pcso_Current(const st_State& so) const;

  const CT_Glossary* m_pcco_Glossary;
  st_GlossaryServiceOptions m_so_Options;
  std::map<uint32_t, st_State> m_aso_States;
  unsigned m_n_Requests = 0;
  bool m_b_Shown = false;
  std::u16string m_o_ShownEntry;
};
