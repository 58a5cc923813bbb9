// Sorting a rule table as a header click does, a plain program to be timed as a whole command
// beside its run with FIELD -1 (which only fills the table):
//   rule_sort ROWS FIELD
//     fills an in-memory rule table with ROWS seeded random records (article-like texts, nearly
//     every condition a text of its own, figures) and orders it by FIELD (0 condition,
//     1 consequence, 2 to 5 the figures);
//   rule_sort --mine BASKETFILE SUPPORT CONFIDENCE FIELD
//     mines a basket file of the data folder (e.g. chess.dat 78 80: about a million rules) and
//     orders the rule table dataset of step 7, whose rows are the miner's rules, by FIELD.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "AssnRulesDataSetView.h"
#include "BenchData.h"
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

void PrintFirst(const TRulesMemTable& Table, int Field) {
  if (Field < 0) return;
  const std::vector<int> Order = SortedRecordOrder(Table, Field, false);
  std::printf("%zu rows, first %d\n", Order.size(), Order.empty() ? -1 : Order.front());
}

int SortRandomRecords(int Rows, int Field) {
  TFilledTable Table;
  Table.Open();
  Table.DisableControls();
  std::mt19937 Random(7);
  for (int I = 0; I < Rows; ++I)
    Table.Append({Article(Random) + " И " + Article(Random), Article(Random), double(Random() % 10000) / 100,
                  double(Random() % 10000) / 100, double(Random() % 1000) / 100, int(Random() % 10000)});
  PrintFirst(Table, Field);
  return 0;
}

int SortMinedRules(const char* File, double Support, double Confidence, int Field) {
  TComponent Owner;
  TDBAssociationRules* Source = LoadBasketSource(&Owner, File);
  if (Source == nullptr) {
    std::fprintf(stderr, "rule_sort: cannot read %s\n", File);
    return 1;
  }
  TAssociationRules Miner;
  SetUpMiner(Miner, Source, Support, Confidence);
  Miner.MineRules();
  TAssnRulesDataSetView Table;
  Table.SetAssnRules(&Miner);
  Table.Open();
  PrintFirst(Table, Field);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--mine") == 0)
    return SortMinedRules(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atoi(argv[5]));
  if (argc == 3) return SortRandomRecords(std::atoi(argv[1]), std::atoi(argv[2]));
  std::fprintf(stderr,
               "usage: rule_sort ROWS FIELD | rule_sort --mine BASKETFILE SUPPORT CONFIDENCE FIELD\n");
  return 2;
}
