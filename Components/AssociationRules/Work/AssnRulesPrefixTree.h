// The candidate prefix tree of the levels from 4 on: the candidates of one size as a tree of
// their items, the articles renumbered by ascending frequency (so that the tree branches late and
// a transaction leaves it early), and counted by a descent that follows the transaction: a node
// is entered only through an article the transaction holds. A transaction is counted with a
// weight, so that identical ones are counted once.
#pragma once

#include <cstdint>
#include <vector>

#include "QD_MemoryManager.h"

class TCandidatePrefixTree {
public:
  // CodeOf: per article its code (distinct, below the size of CodeOf), or -1 for an article that
  // no candidate can hold.
  explicit TCandidatePrefixTree(std::vector<int> CodeOf);

  // Makes the tree of Count candidates of K items each (distinct sets, strictly increasing article
  // indexes): candidate I is Items[I * K .. I * K + K - 1]. Every count starts at 0.
  void Build(const int* Items, int Count, int K);
  // Adds Weight to every candidate that the transaction Items[0..M-1] (strictly increasing article
  // indexes) contains; true when it contains none.
  bool Count(const int* Items, int M, int Weight);
  // The count of candidate I, in the order given to Build.
  int CountOf(int I) const {
    return FLeafCount[static_cast<std::size_t>(FLeafOf[static_cast<std::size_t>(I)])];
  }

private:
  // Visits the nodes [Begin, End) of depth D that the transaction holds at a position from From
  // on (the children of a node it holds before From).
  void Descend(int D, int Begin, int End, int From);
  // Node of depth D, held at position Pos: counted when a leaf, else its children searched.
  void Visit(int D, int Node, int Pos);

  std::vector<int> FCodeOf;
  int FK = 0;
  // Per depth the nodes' codes, in ascending order among siblings; below the last depth the
  // children of node N of depth D are the nodes FChildren[D][N] .. FChildren[D][N + 1] - 1 of
  // depth D + 1. The nodes of the last depth are the leaves.
  std::vector<TBudgetVector<int>> FCode;
  std::vector<TBudgetVector<int>> FChildren;
  TBudgetVector<int> FLeafCount;
  TBudgetVector<int> FLeafOf;  // per candidate its leaf
  // The transaction being counted: its codes ascending, and per code its position there or -1.
  std::vector<int> FCodes;
  std::vector<int> FPosition;
  int FCodeCount = 0;  // of the transaction
  int FWeight = 0;
  bool FFound = false;
};
