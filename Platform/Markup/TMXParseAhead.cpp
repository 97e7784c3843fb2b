// CT_TMXParseAhead (TMXParseAhead.h).
#include "Platform/Markup/TMXParseAhead.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Markup/TMXModel.h"
#include "Platform/Markup/TMXParser.h"

CT_TMXParseAhead::CT_TMXParseAhead(const CT_CString& o_FileName)
  : m_po_Parser(std::make_unique<CT_TMXParser>(o_FileName))
{
}

CT_TMXParseAhead::~CT_TMXParseAhead()
{
  {
    // Setting the flag under the lock keeps the parsing thread from missing it between testing its
    // wait condition and falling asleep.
    const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    m_b_Stop = true;
  }
  m_o_Changed.notify_all();
  if (m_o_Thread.joinable())
    m_o_Thread.join();
}

void CT_TMXParseAhead::v_SetSourceLanguage(unsigned n_Primary, unsigned n_Sub)
{
  m_po_Parser->v_SetSourceLanguage(n_Primary, n_Sub);
}

const CT_TMXHeader* CT_TMXParseAhead::pcco_GetTMXHeader()
{
  // Once the thread runs, the parser is its own; the header read before
  // stays where it is.
  if (!m_o_Thread.joinable())
    m_pcco_Header = m_po_Parser->pcco_GetTMXHeader();
  return m_pcco_Header;
}

void CT_TMXParseAhead::v_Parse()
{
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  std::vector<std::unique_ptr<CT_TMXTU>> apo_Spent;
  for (bool b_End = false; !b_End;)
  {
    st_Unit so;
    if (const CT_TMXTU* pcco = m_po_Parser->pcco_GetNextTU())
    {
      // The parser drops its unit at the next call, while the reader may still hold this one, so a
      // copy crosses the threads. The refusal is a static text, so its pointer can cross as it is.
      so.po_Unit = std::make_unique<CT_TMXTU>(*pcco);
      so.qccz_Refusal = m_po_Parser->qccz_GetRefusal();
    }
    else
      b_End = true;
    so.n_Line = m_po_Parser->n_GetLine();
    // An error is pending on the thread that raised it, so it is taken off here and travels in the
    // queue. The end is queued like a unit, with po_Unit null, which also wakes a waiting reader.
    if (ro_Errors.b_IsPending())
      so.po_Error = ro_Errors.po_TakeError();
    std::unique_lock<std::mutex> o_Guard(m_o_Lock);
    if (m_aso_Ready.size() >= sn_Ahead)
    {
      // Full: what the reader is done with goes, then the thread sleeps
      // until the reader has taken half (a wake per unit cost the reader
      // more than the unit).
      apo_Spent.swap(m_apo_Spent);
      o_Guard.unlock();
      apo_Spent.clear();
      o_Guard.lock();
      m_b_ParserWaits = true;
      m_o_Changed.wait(o_Guard, [this] { return m_b_Stop || m_aso_Ready.size() <= sn_Ahead / 2; });
      m_b_ParserWaits = false;
    }
    if (m_b_Stop)
      return;
    m_aso_Ready.push_back(std::move(so));
    // The swap takes the reader's spent units and leaves it an empty vector; freeing them after
    // the unlock keeps the lock short.
    apo_Spent.swap(m_apo_Spent);
    const bool b_Wake = m_b_ReaderWaits;
    o_Guard.unlock();
    if (b_Wake)
      m_o_Changed.notify_all();
    apo_Spent.clear();
  }
}

const CT_TMXTU* CT_TMXParseAhead::pcco_GetNextTU()
{
  // The end was the thread's last entry, so waiting for another would block forever.
  if (m_b_Ended)
    return nullptr;
  if (!m_o_Thread.joinable())
    m_o_Thread = std::thread([this] { v_Parse(); });
  st_Unit so;
  bool b_Wake = false;
  {
    std::unique_lock<std::mutex> o_Guard(m_o_Lock);
    if (m_aso_Ready.empty())
    {
      m_b_ReaderWaits = true;
      m_o_Changed.wait(o_Guard, [this] { return !m_aso_Ready.empty(); });
      m_b_ReaderWaits = false;
    }
    so = std::move(m_aso_Ready.front());
    m_aso_Ready.pop_front();
    if (m_so_Current.po_Unit)
      m_apo_Spent.push_back(std::move(m_so_Current.po_Unit));
    // With sn_Ahead at 512, a sleeping parser is woken once 256 or fewer units are left, the same
    // condition it waits for.
    b_Wake = m_b_ParserWaits && m_aso_Ready.size() <= sn_Ahead / 2;
  }
  if (b_Wake)
    m_o_Changed.notify_all();
  m_so_Current = std::move(so);
  m_b_Ended = !m_so_Current.po_Unit;
  if (m_so_Current.po_Error)
    CT_ErrorManager::spco_ErrorManager->v_PutError(std::move(m_so_Current.po_Error));
  return m_so_Current.po_Unit.get();
}
