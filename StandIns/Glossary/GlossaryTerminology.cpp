// The terminology served in this process (GlossaryTerminology.h).
#include "StandIns/Glossary/GlossaryTerminology.h"

HRESULT CT_GlossaryConnector::vh_GetActive(std::unique_ptr<ITermRecognitionServer>* ppo_Server)
{
  if (m_pcco_Glossary == nullptr)
    return sn_NoServer;
  CT_GlossaryTermServer::pf_Notify f_Notify = m_f_Notify;
  if (!f_Notify)
    f_Notify = [](int32_t, int16_t, int32_t) {};
  *ppo_Server = std::make_unique<CT_GlossaryTermServer>(m_pcco_Glossary, std::move(f_Notify));
  return 0;
}

void CT_GlossaryTerminology::v_Serve(bool b_Running, CT_GlossaryTermServer::pf_Notify f_Notify)
{
  v_Stop();
  if (b_Running)
    m_po_Service = std::make_unique<CT_GlossaryService>(&m_o_Glossary);
  m_po_Connector = std::make_unique<CT_GlossaryConnector>(&m_o_Glossary, std::move(f_Notify));
}

void CT_GlossaryTerminology::v_ServeNoRecognition()
{
  v_Stop();
  m_po_Connector = std::make_unique<CT_GlossaryConnector>(nullptr);
}

CT_GlossariaInterface* CT_GlossaryTerminology::pco_MakeLink(uint16_t n_NotifyMessage, uint32_t n_MinimumMatch,
                                                            uint32_t n_SearchDepth)
{
  m_po_Link.reset();
  m_po_Link = std::make_unique<CT_GlossariaInterface>(nullptr, nullptr, n_NotifyMessage, n_MinimumMatch, n_SearchDepth,
                                                      m_po_Connector.get());
  return m_po_Link.get();
}

void CT_GlossaryTerminology::v_Stop()
{
  m_po_Link.reset();
  m_po_Connector.reset();
  m_po_Service.reset();
}
