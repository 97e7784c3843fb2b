// The syntax tree of a parsed regular expression (RX.h).
//
//   CT_RXNode            the base: the node type only.
//   CT_RXCharNode        one symbol: an input label and an output label
//                        (32-bit symbol codes of CT_FSA).
//   CT_RXBinaryNode      a concatenation or an alternation of two nodes.
//   CT_RXRepetitiveNode  a node repeated between a lower and an upper bound
//                        (sn_Unbounded: no upper bound).
//
// Ownership: a node owns its children and deletes them with itself. The
// deletion walks the tree with its own stack, not by recursion, so a long
// pattern (concatenations grow a left spine as long as the pattern) cannot
// exhaust the call stack.
//
// Costs: building a node O(1); deleting a tree O(nodes). Nodes are made and
// deleted on one thread at a time.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Memory/ClassPool.h"

#include <cstdint>

class QLX_LINGUA_API CT_RXNode
{
  QLX_CLASS_POOL
public:
  enum et_Type : uint32_t
  {
    en_Char = 1,
    en_Concatenation = 2,
    en_Alternation = 3,
    en_Repetition = 4,
  };

  virtual ~CT_RXNode();
  CT_RXNode(const CT_RXNode&) = delete;
  CT_RXNode& operator=(const CT_RXNode&) = delete;

  et_Type eo_GetType() const { return m_eo_Type; }

protected:
  explicit CT_RXNode(et_Type eo_Type) : m_eo_Type(eo_Type) {}
  // Deletes the subtrees iteratively: every node on the way has its
  // children taken away before it is deleted.
  static void sv_DeleteTrees(CT_RXNode* pco_First, CT_RXNode* pco_Second);

private:
  // Hands out the node's children and forgets them (null when none).
  virtual void vv_Release(CT_RXNode** ppco_First, CT_RXNode** ppco_Second);

  et_Type m_eo_Type;
};

class QLX_LINGUA_API CT_RXCharNode : public CT_RXNode
{
  QLX_CLASS_POOL
public:
  CT_RXCharNode(uint32_t n_Label, uint32_t n_Output) : CT_RXNode(en_Char), m_n_Label(n_Label), m_n_Output(n_Output) {}
  uint32_t n_GetLabel() const { return m_n_Label; }
  uint32_t n_GetOutput() const { return m_n_Output; }

private:
  uint32_t m_n_Label;
  uint32_t m_n_Output;
};

class QLX_LINGUA_API CT_RXBinaryNode : public CT_RXNode
{
  QLX_CLASS_POOL
public:
  // Takes both nodes; eo_Type is en_Concatenation or en_Alternation.
  CT_RXBinaryNode(et_Type eo_Type, CT_RXNode* pco_Left, CT_RXNode* pco_Right)
    : CT_RXNode(eo_Type), m_pco_Left(pco_Left), m_pco_Right(pco_Right)
  {
  }
  ~CT_RXBinaryNode() override;
  const CT_RXNode* pcco_GetLeft() const { return m_pco_Left; }
  const CT_RXNode* pcco_GetRight() const { return m_pco_Right; }

private:
  void vv_Release(CT_RXNode** ppco_First, CT_RXNode** ppco_Second) override;

  CT_RXNode* m_pco_Left;   // owned
  CT_RXNode* m_pco_Right;  // owned
};

class QLX_LINGUA_API CT_RXRepetitiveNode : public CT_RXNode
{
  QLX_CLASS_POOL
public:
  static constexpr uint32_t sn_Unbounded = 0xFFFFFFFFu;

  // Takes the node.
  CT_RXRepetitiveNode(CT_RXNode* pco_Node, uint32_t n_Min, uint32_t n_Max)
    : CT_RXNode(en_Repetition), m_pco_Node(pco_Node), m_n_Min(n_Min), m_n_Max(n_Max)
  {
  }
  ~CT_RXRepetitiveNode() override;
  const CT_RXNode* pcco_GetNode() const { return m_pco_Node; }
  uint32_t n_GetMin() const { return m_n_Min; }
  uint32_t n_GetMax() const { return m_n_Max; }

private:
  void vv_Release(CT_RXNode** ppco_First, CT_RXNode** ppco_Second) override;

  CT_RXNode* m_pco_Node;  // owned
  uint32_t m_n_Min;
  uint32_t m_n_Max;  // sn_Unbounded: no upper bound
};
