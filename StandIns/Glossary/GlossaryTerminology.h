// The terminology served in this process over one glossary, for the tools
// and tests that run without the terminology programs:
// CT_GlossaryConnector hands term recognition over a glossary to the
// terminology link, and CT_GlossaryTerminology holds a glossary with the
// terminology program's service over it, the connector and the link.
//
// Usage: read the glossary (ro_GetGlossary().b_Read or b_ReadFile), then
// v_Serve (or v_ServeNoRecognition), then pco_MakeLink. The link is dropped before the connector and
// the service, and they before the glossary. Not thread-safe; the service
// answers on this thread's message loop.
#pragma once

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/TermRecognitionServer.h"
#include "StandIns/Glossary/GlossaryFile.h"
#include "StandIns/Glossary/GlossaryService.h"
#include "StandIns/Glossary/TermRecognizer.h"

#include <memory>

// Hands out a term recognition server over the glossary (not owned; it
// must outlive the servers). An asynchronous request's completion goes to
// f_Notify (none by default). Starting the server program does nothing:
// it is always there. Without a glossary there is no server: E_FAIL,
// answered at once, so a link does not wait for a start.
class CT_GlossaryConnector final : public CT_TermServerConnector
{
public:
  explicit CT_GlossaryConnector(const CT_Glossary* pcco_Glossary, CT_GlossaryTermServer::pf_Notify f_Notify = {})
    : m_pcco_Glossary(pcco_Glossary), m_f_Notify(std::move(f_Notify))
  {
  }
  HRESULT vh_GetActive(std::unique_ptr<ITermRecognitionServer>* ppo_Server) override;
  bool vb_Start(const std::string&) override { return true; }

private:
  static constexpr HRESULT sn_NoServer = static_cast<HRESULT>(0x80004005);  // E_FAIL
  const CT_Glossary* m_pcco_Glossary;
  CT_GlossaryTermServer::pf_Notify m_f_Notify;
};

class CT_GlossaryTerminology
{
public:
  CT_GlossaryTerminology() = default;
  CT_GlossaryTerminology(const CT_GlossaryTerminology&) = delete;
  CT_GlossaryTerminology& operator=(const CT_GlossaryTerminology&) = delete;

  CT_Glossary& ro_GetGlossary() { return m_o_Glossary; }
  // Serves the glossary as it is read now: term recognition and, with
  // b_Running, the terminology program's service (without: the program
  // looks stopped). An asynchronous recognition's completion goes to
  // f_Notify (none by default). What was served before is stopped first.
  // A service that cannot take the name (another process serves it)
  // leaves its error pending: the caller decides whether the other one
  // will do.
  void v_Serve(bool b_Running, CT_GlossaryTermServer::pf_Notify f_Notify = {});
  // No term recognition (its server is refused at once) and no service: a
  // link made then talks only to a terminology program already running.
  void v_ServeNoRecognition();
  // The connector of v_Serve; null before.
  CT_TermServerConnector* pco_GetConnector() const { return m_po_Connector.get(); }
  // Makes the link over the connector (owned here, replacing an earlier
  // one). A pending error afterwards means term recognition is not
  // available, as for any link.
  CT_GlossariaInterface* pco_MakeLink(uint16_t n_NotifyMessage, uint32_t n_MinimumMatch, uint32_t n_SearchDepth);
  // Drops the link, the connector and the service; the glossary stays.
  void v_Stop();

private:
  CT_Glossary m_o_Glossary;
  std::unique_ptr<CT_GlossaryService> m_po_Service;
  std::unique_ptr<CT_GlossaryConnector> m_po_Connector;
  std::unique_ptr<CT_GlossariaInterface> m_po_Link;
};
