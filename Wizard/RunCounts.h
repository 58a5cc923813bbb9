// The counts of a run as the summary of step 3 and the status line of the result pages show them:
// the records read (and of how many, when the record limit cut the file), the receipts, the
// articles and the minimum support as a number of receipts. The miner rounds the minimum
// support to the nearest whole receipt, so its exact percent is shown beside it.
#pragma once

#include <QString>
#include <QStringList>

struct TRunCounts {
  long long RecordsRead = -1;  // -1 when not known (the results of a saved analysis)
  long long RecordsInFile = -1;
  int Receipts = 0;
  int Articles = 0;
};

// A count with its thousands grouped by spaces: "24 518".
QString GroupedCount(long long Count);

// "Прочитано записей: 10 000 из 43 367", "Чеков (транзакций): 9 835", "Товаров: 169".
QStringList CountLines(const TRunCounts& Counts);

// The minimum support as receipts: "98 из 9 835 чеков (0,996%)".
QString SupportCountText(int SupportCount, int Receipts);

// The status line of the result pages; with Shown given (a search), it begins "Показано 120 из
// 24 518 правил" in place of the rule count.
QString RunStatusText(const TRunCounts& Counts, int MinSupportCount, int Rules, int Shown = -1);
