/*
 * Deletes syntax trees without recursion. A parent's destructor hands its children to
 * sv_DeleteTrees, which keeps pending nodes in a vector and takes each node's children through
 * vv_Release before deleting it.
 */
#include "Foundation/Lingua/Regex/RXNode.h"

#include <vector>

QLX_DEFINE_CLASS_POOL(CT_RXNode, 128)
QLX_DEFINE_CLASS_POOL(CT_RXCharNode, 128)
QLX_DEFINE_CLASS_POOL(CT_RXBinaryNode, 128)
QLX_DEFINE_CLASS_POOL(CT_RXRepetitiveNode, 64)

CT_RXNode::~CT_RXNode() = default;

// Serves nodes without children, such as CT_RXCharNode.
void CT_RXNode::vv_Release(CT_RXNode** ppco_First, CT_RXNode** ppco_Second)
{
  *ppco_First = nullptr;
  *ppco_Second = nullptr;
}

void CT_RXNode::sv_DeleteTrees(CT_RXNode* pco_First, CT_RXNode* pco_Second)
{
  std::vector<CT_RXNode*> apco_Pending;
  if (pco_First)
    apco_Pending.push_back(pco_First);
  if (pco_Second)
    apco_Pending.push_back(pco_Second);
  while (!apco_Pending.empty())
  {
    // For (ab)c the root's destructor passes ab and c; c is popped first, then ab, whose a and b
    // are pushed before it is deleted.
    CT_RXNode* pco = apco_Pending.back();
    apco_Pending.pop_back();
    CT_RXNode* pco_A = nullptr;
    CT_RXNode* pco_B = nullptr;
    pco->vv_Release(&pco_A, &pco_B);
    if (pco_A)
      apco_Pending.push_back(pco_A);
    if (pco_B)
      apco_Pending.push_back(pco_B);
    delete pco;  // childless now: its destructor does not descend
  }
}

CT_RXBinaryNode::~CT_RXBinaryNode()
{
  sv_DeleteTrees(m_pco_Left, m_pco_Right);
}

void CT_RXBinaryNode::vv_Release(CT_RXNode** ppco_First, CT_RXNode** ppco_Second)
{
  *ppco_First = m_pco_Left;
  *ppco_Second = m_pco_Right;
  // With null pointers left, the destructor's own call finds nothing pending and ends at once.
  m_pco_Left = nullptr;
  m_pco_Right = nullptr;
}

CT_RXRepetitiveNode::~CT_RXRepetitiveNode()
{
  sv_DeleteTrees(m_pco_Node, nullptr);
}

void CT_RXRepetitiveNode::vv_Release(CT_RXNode** ppco_First, CT_RXNode** ppco_Second)
{
  *ppco_First = m_pco_Node;
  *ppco_Second = nullptr;
  m_pco_Node = nullptr;
}
