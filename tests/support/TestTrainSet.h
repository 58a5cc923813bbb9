// Builds a transaction source whose article indexes are the test's own: article i has the id
// text "A" followed by i in five digits, so the source's sorted article list keeps the order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DBAssociationRules.h"

using TTestTransactions = std::vector<std::vector<int>>;

std::string TestArticleID(int Index);

// The articles of an item set, in order.
std::vector<int> ItemsOf(const TIndexSet* S);
// The percent A of B as the miner forms it: extended precision, stored as a double.
double Pct(int A, int B);

// The worked run of the miner tests: five transactions over the articles 0, 1, 2 and 3 (rare).
extern const TTestTransactions WorkedRun;

// A filled, ready source with the given transactions (in stored order) over ArticleCount articles.
// Empty transactions are appended after filling, as sources of other origins may hold them.
// IDs, when given, are the article id texts in ascending order (their count is ArticleCount).
std::unique_ptr<TDBAssociationRules> MakeTrainSet(const TTestTransactions& Transactions, int ArticleCount,
                                                  TComponent* Owner = nullptr,
                                                  const std::vector<std::string>& IDs = {});
