// Sorting a rule table as a header click does: `rule_sort ROWS FIELD` fills an in-memory rule
// table with ROWS seeded random records (article-like texts, figures) and orders it by FIELD
// (0 condition, 1 consequence, 2 to 5 the figures; -1 only fills). A plain program, to be timed
// as a whole command beside its -1 run.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "RulesMemTable.h"

namespace {

// A table that is filled from outside (the datasets fill themselves).
class TFilledTable : public TRulesMemTable {};

std::string Article(std::mt19937& Random) {
  static const char* const Words[] = {"Хлеб",  "молоко", "Масло",  "сыр",   "Чай", "кофе",
                                      "Сахар", "мёд",    "Яблоки", "груши", "Рис", "гречка",
                                      "Вода",  "сок",    "Пиво",   "йогурт"};
  return std::string(Words[Random() % 16]) + " " + std::to_string(Random() % 5000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rule_sort ROWS FIELD\n");
    return 2;
  }
  const int Rows = std::atoi(argv[1]);
  const int Field = std::atoi(argv[2]);
  TFilledTable Table;
  Table.Open();
  Table.DisableControls();
  std::mt19937 Random(7);
  for (int I = 0; I < Rows; ++I)
    Table.Append({Article(Random) + " И " + Article(Random), Article(Random), double(Random() % 10000) / 100,
                  double(Random() % 10000) / 100, double(Random() % 1000) / 100, int(Random() % 10000)});
  if (Field >= 0) {
    const std::vector<int> Order = SortedRecordOrder(Table, Field, false);
    std::printf("%d\n", Order.empty() ? -1 : Order.front());
  }
  return 0;
}
