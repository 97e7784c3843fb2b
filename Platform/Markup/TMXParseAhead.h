// CT_TMXParseAhead: a TMX parser (TMXParser.h) that parses the units on a
// thread of its own, a bounded number ahead of the reader.
//
//   CT_TMXParseAhead o_Parser(o_FileName);
//   o_Parser.v_SetSourceLanguage(...);
//   const CT_TMXHeader* pcco_Header = o_Parser.pcco_GetTMXHeader();
//   while (const CT_TMXTU* pcco_Unit = o_Parser.pcco_GetNextTU()) ...
//
// It answers exactly as CT_TMXParser does, call for call: the same header,
// the same units in the same order, the same refusals, and for each unit
// the line the parser had reached when it handed the unit out. The header
// is read on the caller's thread; the first pcco_GetNextTU starts the
// parsing thread, which runs until the document ends or fails, or until
// sn_Ahead units wait to be taken. When the parser gives no more units,
// the error it left pending (malformed input, an unreadable file) is moved
// to the caller's thread and left pending there by the pcco_GetNextTU that
// returns null, as the parser would have.
//
// Costs: the parsing and a copy of each unit are made on the parsing
// thread, which also frees the units the reader is done with; the reader
// takes a unit under one lock, and wakes the thread once per sn_Ahead / 2
// units. Memory: at most sn_Ahead units besides the parser's own.
//
// Ownership: the header and the unit handed out are this object's; a unit is
// valid until the next pcco_GetNextTU() or the destruction, which stops the
// parsing thread. The object is used by one thread at a time; the parsing
// thread touches only the parser and the queue.
#pragma once

#include "Platform/Basis/Strings/String.h"
#include "Platform/Markup/MarkupExport.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CT_TMXHeader;
class CT_TMXParser;
class CT_TMXTU;
struct st_Error;

class QLX_MARKUP_API CT_TMXParseAhead
{
public:
  static constexpr size_t sn_Ahead = 512;

  explicit CT_TMXParseAhead(const CT_CString& o_FileName);
  ~CT_TMXParseAhead();
  CT_TMXParseAhead(const CT_TMXParseAhead&) = delete;
  CT_TMXParseAhead& operator=(const CT_TMXParseAhead&) = delete;

  // As CT_TMXParser's; v_SetSourceLanguage before the first unit is asked for.
  void v_SetSourceLanguage(unsigned n_Primary, unsigned n_Sub);
  const CT_TMXHeader* pcco_GetTMXHeader();
  const CT_TMXTU* pcco_GetNextTU();
  const char* qccz_GetRefusal() const { return m_so_Current.qccz_Refusal; }
  // The line the parser had reached when it handed out the current unit.
  unsigned n_GetLine() const { return m_so_Current.n_Line; }

private:
  struct st_Unit
  {
    std::unique_ptr<CT_TMXTU> po_Unit;  // null: the end (po_Error, if any, is why)
    const char* qccz_Refusal = nullptr;
    unsigned n_Line = 0;
    std::unique_ptr<st_Error> po_Error;  // the error the parser left pending with it
  };
  void v_Parse();

  std::unique_ptr<CT_TMXParser> m_po_Parser;
  const CT_TMXHeader* m_pcco_Header = nullptr;
  st_Unit m_so_Current;    // the unit handed out last
  bool m_b_Ended = false;  // the reader took the end
  std::mutex m_o_Lock;
  std::condition_variable m_o_Changed;
  std::deque<st_Unit> m_aso_Ready;                     // parsed, not taken yet
  std::vector<std::unique_ptr<CT_TMXTU>> m_apo_Spent;  // taken and done with, for the thread to free
  bool m_b_Stop = false;
  bool m_b_ReaderWaits = false;  // for a unit
  bool m_b_ParserWaits = false;  // for room
  std::thread m_o_Thread;        // last: started after, and joined before, the rest goes
};
