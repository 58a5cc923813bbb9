/*
 * Turns records of a transaction text and an article text into sets of article numbers. The field
 * list says which column plays which role: AddFields or LoadSettings fills it from the open table,
 * and the filling routines refuse to start until both roles are given. FillFrom then makes two
 * passes: the first numbers the distinct texts through a case-folding hash list, the second
 * collects each transaction's articles in the sorted numbering. Between the passes the article
 * list is sorted, so numbers taken before that point have to be translated. A stop request or an
 * error leaves FFilled false, and IsReady reports it.
 */
#include "DBAssociationRules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <sys/mman.h>
#include <unistd.h>

#include "QD_Text.h"

// The texts are plain variables, not constants, because the localization routine below hands out
// their addresses so that they can be exchanged at run time.
std::string msgDatasetClosed = "Источник данных закрыт";
std::string msgDatasetMissed = "Не указан источник данных";
std::string msgNoSetDefaultTypes = "Нельзя использовать источник данных из-за пропущенных значений";
std::string msgFieldHasMissed = "Нельзя использовать поле, из-за пропущенных значений";
// Filled with the index, the lowest and highest valid index and the name of the list, in that
// order. An empty list reports the range [0; -1].
std::string msgIndexError = "Индекс %d выходит за диапазон допустимых значений [%d; %d] объекта(массива) %s";
std::string msgOutOfRangeErrI = "Значение %d переменной %s выходит за допустимые пределы [%d; %d]";
std::string msgOutOfRangeErrF = "Значение %f переменной %s выходит за допустимые пределы [%f; %f]";
std::string msgFieldCountLess2 = "Количество полей должно быть >= 2";
std::string msgFieldNotFound = "Не найдено поле в наборе данных";
std::string msgTIDNotSet = "Не выбрано поле, данные которого являются идентификаторами транзакций";
std::string msgAIDNotSet = "Не выбрано поле, данные которого являются идентификаторами товаров";
std::string sFieldAdd = "Добавление полей";
std::string sTempTableCreate = "Создание временной таблицы";
std::string sFillTransaction = "Заполнение транзакций";
std::string sStoreTransaction = "Сохранение транзакций";
std::string sSaveToFile = "Сохранение в файл";
std::string sLoadFromFile = "Загрузка из файла";

// Ties each variable to its key in the language source. The keys are the variables' own names, so
// renaming a key here loses its translation.
void LocalizeDBAssociationRules(TLanguageSource* Source, const std::string& Section,
                                const std::string& Prefix) {
  LocalizeTextTable(Source, Section, Prefix, "DBAssociationRules",
                    {{"msgDatasetClosed", &msgDatasetClosed, false},
                     {"msgDatasetMissed", &msgDatasetMissed, false},
                     {"msgNoSetDefaultTypes", &msgNoSetDefaultTypes, false},
                     {"msgFieldHasMissed", &msgFieldHasMissed, false},
                     {"msgIndexError", &msgIndexError, false},
                     {"msgOutOfRangeErrI", &msgOutOfRangeErrI, false},
                     {"msgOutOfRangeErrF", &msgOutOfRangeErrF, false},
                     {"msgFieldCountLess2", &msgFieldCountLess2, false},
                     {"msgFieldNotFound", &msgFieldNotFound, false},
                     {"msgTIDNotSet", &msgTIDNotSet, false},
                     {"msgAIDNotSet", &msgAIDNotSet, false},
                     {"sFieldAdd", &sFieldAdd, false},
                     {"sTempTableCreate", &sTempTableCreate, false},
                     {"sFillTransaction", &sFillTransaction, false},
                     {"sStoreTransaction", &sStoreTransaction, false},
                     {"sSaveToFile", &sSaveToFile, false},
                     {"sLoadFromFile", &sLoadFromFile, false}});
}

// Done is set before the two calls, so a nested or repeated call returns at once and the text
// table is registered a single time.
void InitializeDBAssociationRules() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  InitializeQD_BigSet();
  RegisterTextTable(&LocalizeDBAssociationRules);
}

namespace {
// Runs the initialization while the program's static objects are built. It stands below the
// message strings because objects of one source file are constructed in order, so the strings
// already exist when their addresses are registered.
const bool GInitialized = (InitializeDBAssociationRules(), true);
}  // namespace

// ---- TDataSetField ----

void TDataSetField::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TDataSetField*>(Source);
  if (S == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  FFieldType = S->FFieldType;
  FFieldName = S->FFieldName;
  FCaption = S->FCaption;
  FField = S->FField;
  FFieldIndex = S->FFieldIndex;
  FIndex = S->FIndex;
  OnChange = S->OnChange;
  FHasMissed = S->FHasMissed;
}

// Setting the role the field already has does nothing, not even the missing-value check. A field
// with missing values can be set to "not used" but to no other role. OnChange runs after the new
// role is stored, so the handler reads the new one.
void TDataSetField::SetFieldType(TDataSetFieldType V) {
  if (V == FFieldType) return;
  if (V != dftNotUsed && FHasMissed) throw Exception(msgFieldHasMissed);
  FFieldType = V;
  if (OnChange) OnChange(this);
}

// ---- TDataSetFields ----

TDataSetFields::~TDataSetFields() { TDataSetFields::Clear(); }

// The list owns the new field; the pointer stays valid until the list is cleared or shrunk past
// it.
TDataSetField* TDataSetFields::Add() {
  FItems.push_back(std::make_unique<TDataSetField>());
  return FItems.back().get();
}

void TDataSetFields::Clear() { FItems.clear(); }

// May return null: SetCount grows the list with empty slots. Callers that can meet such a slot
// test the result.
TDataSetField* TDataSetFields::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw Exception(
        Format(msgIndexError, {static_cast<long long>(Index), 0LL, static_cast<long long>(Count() - 1),
                               std::string("DataSetFields")}));
  return FItems[static_cast<std::size_t>(Index)].get();
}

// Shrinking destroys the fields cut off, growing appends null slots, and a negative count is
// ignored.
void TDataSetFields::SetCount(int N) {
  if (N < 0 || N == Count()) return;
  FItems.resize(static_cast<std::size_t>(N));
}

// Gives the first field with the role, or -1. Null slots are skipped.
int TDataSetFields::IndexOfType(TDataSetFieldType T) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] && FItems[i]->FieldType() == T) return static_cast<int>(i);
  return -1;
}

// An empty slot of the source becomes a default field here, so the copy has no null slots. The
// self-assignment test has to come before Clear, which would otherwise destroy the fields about to
// be copied.
void TDataSetFields::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TDataSetFields*>(Source);
  if (S == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  Clear();
  for (const auto& F : S->FItems) {
    TDataSetField* D = Add();
    if (F) D->Assign(F.get());
  }
}

// ---- Transactions ----

void TTransaction::Assign(const TPersistent* Source) {
  TIndexSet::Assign(Source);
  if (const auto* T = dynamic_cast<const TTransaction*>(Source)) Done = T->Done;
}

// Replaces the contents by N values copied in one block. Nothing is sorted or checked here:
// FillFrom passes them in increasing order without repeats. With N = 0 the copy is skipped, as the
// pointers need not be valid then.
void TTransaction::SetMembers(const int* Values, int N) {
  SetCapacity(N);
  if (N > 0) std::memcpy(FItems, Values, static_cast<std::size_t>(N) * sizeof(int));
  FCount = N;
}

TPersistent* TTransactions::CreateItem() { return new TTransaction(); }

// Builds an index by ascending transaction size and leaves the transactions where they are. Sizes
// 2, 1, 2 give the start slots 0 for size 1 and 1 for size 2; walking back from the last
// transaction puts position 2 in slot 1, 1 in slot 0 and 0 in slot 2, so the index reads 1, 2, 0.
// Among equal sizes the later transaction comes first.
void TTransactions::SortBySize() {
  if (FItems == nullptr || FCount == 0) return;
  {
    TMemMgrActivation Active(MemoryManager());
    DropSortIndex();
    const int N = FCount;
    int MaxSize = 0;
    for (int i = 0; i < N; ++i) MaxSize = std::max(MaxSize, Items(i)->Count());
    // Counting sort: the first slot of every size, then positions taken from the last down.
    std::vector<int> First(static_cast<std::size_t>(MaxSize) + 2, 0);
    // Counted one place higher than the size, so that the running sum below turns First[k] into
    // the number of transactions smaller than k, which is the first slot for size k. This is why
    // First has MaxSize + 2 entries.
    for (int i = 0; i < N; ++i) ++First[static_cast<std::size_t>(Items(i)->Count()) + 1];
    for (std::size_t k = 1; k < First.size(); ++k) First[k] += First[k - 1];
    int* Index = static_cast<int*>(ArenaAlloc(static_cast<std::size_t>(N) * sizeof(int)));
    for (int i = N - 1; i >= 0; --i) Index[First[static_cast<std::size_t>(Items(i)->Count())]++] = i;
    FSortIndex = Index;
    FSortCount = N;
  }
  FSorted = true;
}

// The list is packed first, then every transaction in it, with the list's own memory manager
// active for the second step.
void TTransactions::Pack() {
  TPersistentList::Pack();
  TMemMgrActivation Active(MemoryManager());
  for (int i = 0; i < Count(); ++i) Items(i)->Pack();
}

// ---- THashedTextList ----

namespace {
// Spreads the high bits into the low ones and back. Both ends matter: Find takes the slot from the
// low bits and the tag from the upper 32.
inline std::uint64_t Mix(std::uint64_t H) {
  H ^= H >> 33;
  H *= 0xff51afd7ed558ccdULL;
  H ^= H >> 33;
  return H;
}

// The hash of a key: its length, then its bytes read as little-endian 64-bit words, the last one
// zero-padded. FoldKey computes the same while it folds.
inline std::uint64_t HashSeed(std::size_t N) { return 0x9E3779B97F4A7C15ULL ^ (N * 0xC2B2AE3D27D4EB4FULL); }
// The shift brings high bits down before the next word is mixed in. HashTail leaves it out because
// Mix follows directly.
inline std::uint64_t HashWord(std::uint64_t H, std::uint64_t W) {
  H = (H ^ W) * 0x9FB21C651E98DF25ULL;
  return H ^ (H >> 29);
}
inline std::uint64_t HashTail(std::uint64_t H, std::uint64_t W) { return (H ^ W) * 0x9FB21C651E98DF25ULL; }

// An empty key hashes to its mixed seed. Any change to the word order or the tail has to be made
// in FoldKey as well, or a short text would no longer find a key that was hashed here.
inline std::uint64_t HashBytes(const char* P, std::size_t N) {
  std::uint64_t H = HashSeed(N);
  while (N >= 8) {
    std::uint64_t W;
    std::memcpy(&W, P, 8);
    H = HashWord(H, W);
    P += 8;
    N -= 8;
  }
  if (N > 0) {
    std::uint64_t W = 0;
    std::memcpy(&W, P, N);
    H = HashTail(H, W);
  }
  return Mix(H);
}

// A key of up to 7 bytes with its length in the top byte; longer keys share one marker and are
// compared in full.
inline std::uint64_t ShortKey(std::string_view Key) {
  // 0xFF cannot be a length of 7 or less, so a long key's marker differs from every short key's
  // value. On a little-endian machine "ab" gives 0x0200000000006261. The length byte also keeps
  // "a" apart from "a" followed by a zero byte.
  if (Key.size() > 7) return 0xFFULL << 56;
  std::uint64_t W = 0;
  std::memcpy(&W, Key.data(), Key.size());
  return W | (static_cast<std::uint64_t>(Key.size()) << 56);
}
}  // namespace

// True for an empty text too, as no character fails the test.
bool IsDecimalDigits(std::string_view Text) {
  for (char C : Text)
    if (C < '0' || C > '9') return false;
  return true;
}

bool DigitsCollateAsBytes() {
  // With the ASCII fast path the collation compares the primary ranks of the characters; ranks
  // that are not ignorable and ascend from "0" to "9" order digit texts as their bytes do.
  if (!CollationHasAsciiFastPath() || CompareTextCI("0", "") == 0) return false;
  const char* const Digits = "0123456789";
  // Comparing the nine neighbouring pairs is enough: if each digit sorts below the next, the order
  // of all ten follows.
  for (int D = 0; D < 9; ++D)
    if (CompareTextCI(std::string_view(Digits + D, 1), std::string_view(Digits + D + 1, 1)) >= 0)
      return false;
  return true;
}

const std::string& THashedTextList::Strings(int Index) const {
  Assert(Index >= 0 && Index < Count(), "THashedTextList.Strings: index out of range");
  return FTexts[static_cast<std::size_t>(Index)];
}

// Gives the case-folded key of Text and its hash. The result points into Small, which needs room
// for SmallKey bytes, or into FScratch, which the next call may overwrite; a caller has to copy
// the key before folding another text. As FScratch is written even from const lookups, two threads
// must not search the same list at once.
std::string_view THashedTextList::FoldKey(std::string_view Text, char* Small, std::uint64_t& Hash) const {
  // Short plain ASCII: folded and hashed in one walk, with the words HashBytes would read.
  if (Text.size() <= SmallKey) {
    const std::size_t N = Text.size();
    // The seed takes the length of the unfolded text. That equals the key's length here because
    // folding ASCII letters does not change the number of bytes.
    std::uint64_t H = HashSeed(N);
    std::uint64_t W = 0;
    unsigned Shift = 0;
    std::size_t i = 0;
    for (; i < N; ++i) {
      auto C = static_cast<unsigned char>(Text[i]);
      // A byte outside ASCII ends the walk with i < N; what was folded and hashed so far is
      // dropped and the whole text is folded again below.
      if (C & 0x80) break;
      if (C >= 'A' && C <= 'Z') C = static_cast<unsigned char>(C + ('a' - 'A'));
      Small[i] = static_cast<char>(C);
      W |= static_cast<std::uint64_t>(C) << Shift;
      Shift += 8;
      if (Shift == 64) {
        H = HashWord(H, W);
        W = 0;
        Shift = 0;
      }
    }
    if (i == N) {
      // Shift is 0 when the length is a multiple of 8. HashBytes adds no tail then either, so both
      // give the same hash.
      if (Shift != 0) H = HashTail(H, W);
      Hash = Mix(H);
      return std::string_view(Small, N);
    }
  }
  FoldCaseTo(Text, FScratch);
  Hash = HashBytes(FScratch.data(), FScratch.size());
  return FScratch;
}

// Returns the position of the first text with this key, or -1. Probing goes slot by slot and ends
// at a free one, which exists because Append keeps at least a quarter of the slots free. The
// number of slots has to be a power of two for the mask to work.
int THashedTextList::Find(std::uint64_t Hash, std::string_view Key) const {
  if (FSlots.empty()) return -1;
  const std::size_t Mask = FSlots.size() - 1;
  const auto Tag = static_cast<std::uint32_t>(Hash >> 32);
  const std::uint64_t Short = ShortKey(Key);
  for (std::size_t S = Hash & Mask;; S = (S + 1) & Mask) {
    const TSlot& Slot = FSlots[S];
    if (Slot.Index < 0) return -1;
    // The tag and the short form weed out nearly all mismatches without touching the key strings.
    // For keys of up to 7 bytes the short form is the whole key, so the full comparison is needed
    // for longer ones alone.
    if (Slot.Tag == Tag && Slot.Short == Short &&
        (Key.size() <= 7 || FKeys[static_cast<std::size_t>(Slot.Index)] == Key))
      return Slot.Index;
  }
}

// Enters the key in the first free slot of its probe path. It does not look for an equal key and
// needs a free slot to end, so callers check the first and keep the second.
void THashedTextList::Insert(int Index) {
  const std::string& Key = FKeys[static_cast<std::size_t>(Index)];
  const std::uint64_t Hash = FHashes[static_cast<std::size_t>(Index)];
  const std::size_t Mask = FSlots.size() - 1;
  for (std::size_t S = Hash & Mask;; S = (S + 1) & Mask) {
    if (FSlots[S].Index < 0) {
      FSlots[S] = TSlot{ShortKey(Key), static_cast<std::uint32_t>(Hash >> 32), Index};
      return;
    }
  }
}

// Slots has to be a power of two and larger than the number of distinct keys. The stored hashes
// are reused, so no text is folded again.
void THashedTextList::Rehash(std::size_t Slots) {
  FSlots.assign(Slots, TSlot{0, 0, -1});
  // Earlier positions first, so a probe meets the first of equal keys first; later equal keys
  // are not entered.
  for (int i = 0; i < Count(); ++i)
    if (Find(FHashes[static_cast<std::size_t>(i)], FKeys[static_cast<std::size_t>(i)]) < 0) Insert(i);
}

// Known tells that an equal key is already in the slots. The text is then stored but not entered,
// so lookups keep giving the earlier position. Rehash enters the new text itself, as it is already
// in the arrays. The first text creates 16 slots; the 12th doubles them, since 16 * 3 = 48 is less
// than 12 * 4 + 4 = 52.
int THashedTextList::Append(std::string_view Text, std::string_view Key, std::uint64_t Hash, bool Known) {
  FTexts.emplace_back(Text);
  FKeys.emplace_back(Key);
  FHashes.push_back(Hash);
  const int Index = Count() - 1;
  // At most 3/4 of the slots in use.
  if (FSlots.size() * 3 < FTexts.size() * 4 + 4)
    Rehash(std::max<std::size_t>(16, FSlots.size() * 2));
  else if (!Known)
    Insert(Index);
  return Index;
}

int THashedTextList::IndexOf(std::string_view Text) const {
  char Small[SmallKey];
  std::uint64_t H;
  std::string_view Key = FoldKey(Text, Small, H);
  return Find(H, Key);
}

// Appends even when an equal text exists, and returns the new position. Find has to run before
// Append, as it tells whether the key is to be entered.
int THashedTextList::Add(std::string_view Text) {
  char Small[SmallKey];
  std::uint64_t H;
  std::string_view Key = FoldKey(Text, Small, H);
  return Append(Text, Key, H, Find(H, Key) >= 0);
}

// Returns the position of the equal text if there is one, so the spelling seen first is kept:
// after "Milk", adding "milk" gives Milk's position.
int THashedTextList::AddIfNew(std::string_view Text) {
  char Small[SmallKey];
  std::uint64_t H;
  std::string_view Key = FoldKey(Text, Small, H);
  const int I = Find(H, Key);
  return I >= 0 ? I : Append(Text, Key, H, false);
}

void THashedTextList::Clear() {
  FTexts.clear();
  FKeys.clear();
  FHashes.clear();
  FSlots.clear();
}

// Sorts the texts and returns, for each old position, the new one, so that numbers handed out
// earlier can be translated. For "c", "a", "b" Order becomes 1, 2, 0 and the result 2, 0, 1. All
// positions the caller still holds are stale after this call.
std::vector<int> THashedTextList::Sort() {
  const int N = Count();
  std::vector<int> Order(static_cast<std::size_t>(N));
  std::iota(Order.begin(), Order.end(), 0);
  bool AllAscii = true, AllDigits = true;
  for (const std::string& T : FTexts) {
    if (!IsAscii(T)) {
      AllAscii = AllDigits = false;
      break;
    }
    AllDigits = AllDigits && IsDecimalDigits(T);
  }
  // The order is that of texts, not of numbers: "10" comes before "9".
  if (AllDigits && DigitsCollateAsBytes()) {
    // Digits fold to themselves and collate as their bytes: the texts are compared directly.
    std::sort(Order.begin(), Order.end(), [this](int A, int B) {
      const std::string& TA = FTexts[static_cast<std::size_t>(A)];
      const std::string& TB = FTexts[static_cast<std::size_t>(B)];
      return TA < TB || (TA == TB && A < B);
    });
  } else if (AllAscii) {
    // Plain ASCII: the collation's fast path compares directly.
    std::sort(Order.begin(), Order.end(), [this](int A, int B) {
      const std::string& TA = FTexts[static_cast<std::size_t>(A)];
      const std::string& TB = FTexts[static_cast<std::size_t>(B)];
      int C = CompareTextCI(TA, TB);
      // Texts the collation holds equal are ordered by their bytes and then by position. Since
      // std::sort does not keep the order of equal elements, this is what makes the result the
      // same on every run.
      if (C != 0) return C < 0;
      return TA < TB || (TA == TB && A < B);
    });
  } else {
    // Otherwise one collation key per text, compared bytewise: the same order.
    std::vector<std::string> Keys(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i)
      Keys[static_cast<std::size_t>(i)] = CollationKey(FTexts[static_cast<std::size_t>(i)]);
    std::sort(Order.begin(), Order.end(), [&](int A, int B) {
      const std::string& KA = Keys[static_cast<std::size_t>(A)];
      const std::string& KB = Keys[static_cast<std::size_t>(B)];
      if (KA != KB) return KA < KB;
      const std::string& TA = FTexts[static_cast<std::size_t>(A)];
      const std::string& TB = FTexts[static_cast<std::size_t>(B)];
      return TA < TB || (TA == TB && A < B);
    });
  }
  std::vector<int> NewPosition(static_cast<std::size_t>(N));
  std::vector<std::string> Texts(static_cast<std::size_t>(N)), Keys(static_cast<std::size_t>(N));
  std::vector<std::uint64_t> Hashes(static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i) {
    // Order maps new to old positions; NewPosition is its inverse. Texts and keys are moved, so
    // each old entry may be read a single time, which holds because Order is a permutation.
    auto Old = static_cast<std::size_t>(Order[static_cast<std::size_t>(i)]);
    NewPosition[Old] = i;
    Texts[static_cast<std::size_t>(i)] = std::move(FTexts[Old]);
    Keys[static_cast<std::size_t>(i)] = std::move(FKeys[Old]);
    Hashes[static_cast<std::size_t>(i)] = FHashes[Old];
  }
  FTexts.swap(Texts);
  FKeys.swap(Keys);
  FHashes.swap(Hashes);
  // The slots hold positions, all of which may have changed. The number of texts is the same, so
  // the same number of slots will do.
  if (!FSlots.empty()) Rehash(FSlots.size());
  return NewPosition;
}

// ---- TDBAssociationRules ----

TDBAssociationRules::TDBAssociationRules(TComponent* AOwner)
    : TComponent(AOwner),
      FFields(std::make_unique<TDataSetFields>()),
      FTransactions(std::make_unique<TTransactions>()),
      FArticleIDs(std::make_unique<THashedTextList>()) {}

TDBAssociationRules::~TDBAssociationRules() { Destroying(); }

// Every field in FFields needs this handler, or giving it a role would not take that role from the
// field that had it.
void TDBAssociationRules::BindField(TDataSetField* F) {
  F->OnChange = [this](TObject* Sender) { FieldTypeChanged(Sender); };
}

// Copies the transactions, articles, fields and filled state. The table and the component's own
// event handlers are not touched.
void TDBAssociationRules::Assign(const TPersistent* Source) {
  const auto* S = dynamic_cast<const TDBAssociationRules*>(Source);
  if (S == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  FTransactions->Assign(S->FTransactions.get());
  *FArticleIDs = *S->FArticleIDs;
  FFields->Assign(S->FFields.get());
  // The field copies still carry the source's handler. Without this loop a role change here would
  // reset roles in the source component.
  for (int i = 0; i < FFields->Count(); ++i)
    if (TDataSetField* F = FFields->Items(i)) BindField(F);
  FFilled = S->FFilled;
}

// The table is referenced, not owned. The free notification lets Notification drop the pointer
// when the table is destroyed; it is removed from the old table first, so that this component is
// no longer told about it.
void TDBAssociationRules::SetDataSet(TMemoryTable* Value) {
  if (Value == FDataSet) return;
  if (FDataSet != nullptr) RemoveFreeNotification(FDataSet);
  FDataSet = Value;
  if (FDataSet != nullptr) FreeNotification(FDataSet);
}

void TDBAssociationRules::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent != nullptr && AComponent == FDataSet) {
    // The fields hold pointers to the columns of the table that is going away, so they are dropped
    // with it. With no field left there is no role either, and IsReady turns false.
    FFields->Clear();
    FTransactions->Clear();
    FDataSet = nullptr;
  }
}

// Returns true or throws; there is no false result to test for.
bool TDBAssociationRules::CheckDataSet() {
  if (FDataSet == nullptr) throw Exception(msgDatasetMissed);
  if (!FDataSet->Active()) throw Exception(msgDatasetClosed);
  return true;
}

// Keeps each role with one field: when a field becomes TID or AID, any other field with that role
// becomes unused. The changed field is recognised by its Index, which therefore has to be its
// position in FFields.
void TDBAssociationRules::FieldTypeChanged(TObject* Sender) {
  auto* S = dynamic_cast<TDataSetField*>(Sender);
  if (S == nullptr || S->FieldType() == dftNotUsed) return;
  for (int i = 0; i < FFields->Count(); ++i) {
    if (i == S->Index()) continue;
    TDataSetField* F = FFields->Items(i);
    if (F != nullptr && F->FieldType() == S->FieldType()) F->SetFieldTypeDirect(dftNotUsed);
  }
}

// Gives TID to the first field without missing values and AID to the next one. With fields 0 and 2
// incomplete out of four, field 1 becomes TID and field 3 AID. If just one field qualifies, it
// already has the TID role when the error is raised.
void TDBAssociationRules::SetDefaultTypes() {
  const int N = FFields->Count();
  auto Usable = [&](int i) {
    const TDataSetField* F = FFields->Items(i);
    return F != nullptr && !F->HasMissed();
  };
  int i = 0;
  while (i < N && !Usable(i)) ++i;
  if (i >= N) throw Exception(msgNoSetDefaultTypes);
  FFields->Items(i)->SetFieldType(dftTID);
  ++i;
  while (i < N && !Usable(i)) ++i;
  if (i >= N) throw Exception(msgNoSetDefaultTypes);
  FFields->Items(i)->SetFieldType(dftAID);
}

// Reports even when the percent is unchanged, so the 0 and 100 at the ends of an operation get
// through. FLastPercent is kept for the later steps, which report changes only.
void TDBAssociationRules::Report(int Percent, const std::string& Text) {
  if (!OnProgress) return;
  FLastPercent = Percent;
  OnProgress(this, Percent, Text);
}

// Rebuilds the field list from the table's columns, then reads every record once to mark columns
// with missing values. An error within these steps empties the list. Choosing the default roles
// comes last and outside that protection, so its error leaves the fields in place.
void TDBAssociationRules::AddFields() {
  CheckDataSet();
  FFilled = false;
  const int N = FDataSet->FieldCount();
  if (N < 2) throw Exception(msgFieldCountLess2);
  FFields->Clear();
  try {
    FLastPercent = 0;
    if (OnBeforeFieldsAdd) OnBeforeFieldsAdd(this);
    Report(0, sFieldAdd);
    for (int i = 0; i < N; ++i) {
      TMemoryField* Field = FDataSet->Fields(i);
      TDataSetField* D = FFields->Add();
      // A provisional value: the scan comes after the OnAfterFieldAdd and OnAfterFieldsAdd events,
      // so their handlers do not see the real marks yet.
      D->SetHasMissed(false);
      D->SetFieldIndex(i);
      D->SetField(Field);
      D->SetIndex(FFields->Count() - 1);
      D->SetFieldName(Field->FieldName());
      D->SetCaption(Field->DisplayName());
      D->SetFieldTypeDirect(dftNotUsed);
      BindField(D);
      int P = static_cast<int>(static_cast<long long>(i) * 100 / N);
      FLastPercent = P;
      Report(P, sFieldAdd);
      if (OnAfterFieldAdd) OnAfterFieldAdd(this);
    }
    FLastPercent = 100;
    Report(100, sFieldAdd);
    if (OnAfterFieldsAdd) OnAfterFieldsAdd(this);

    // Missing-value scan.
    std::vector<TMemoryField*> Columns(static_cast<std::size_t>(N));
    // One flag per column, collected in a single walk over the records. The walk moves the table's
    // cursor and leaves it at the end.
    std::vector<char> Missed(static_cast<std::size_t>(N), 0);
    for (int j = 0; j < N; ++j) Columns[static_cast<std::size_t>(j)] = FDataSet->Fields(j);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
      for (std::size_t j = 0; j < Columns.size(); ++j) Missed[j] |= Columns[j]->IsNull() ? 1 : 0;
    for (int j = 0; j < N; ++j) FFields->Items(j)->SetHasMissed(Missed[static_cast<std::size_t>(j)] != 0);
  } catch (...) {
    FFields->Clear();
    throw;
  }
  SetDefaultTypes();
}

void TDBAssociationRules::ReportFillProgress(int Records, int Total, int Start) {
  // ReportChangedPercent's test, written out: this runs once per record with a handler.
  if (OnProgress) {
    // Each pass covers half of the range: Start is 0 in the first and 50 in the second, so 300 of
    // 1000 records in the second pass give 15 + 50 = 65. The product is taken in 64 bits because
    // Records * 50 overflows an int from about 43 million records on.
    const int Percent = static_cast<int>((static_cast<long long>(Records) * 50 / Total + Start) % 101);
    if (Percent != FLastPercent) {
      FLastPercent = Percent;
      OnProgress(this, Percent, sFillTransaction);
    }
  }
  // Fires on each call, whether or not the percent has changed.
  if (OnAfterFillTransaction) OnAfterFillTransaction(this);
}

namespace {
// Gives the whole memory pages from From to To back to the system: the buffer they belong to is
// no longer read there, and reads as zeros if it is. From moves to where the pages returned end.
void ReturnReadPages(std::uintptr_t& From, const void* To) {
  static const auto Page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Rounded inwards at both ends, since a page lying partly outside the range may hold data still
  // in use. With pages of 4096 bytes, the range 0x1010 to 0x3800 returns just 0x2000 to 0x3000.
  const std::uintptr_t Begin = (From + Page - 1) & ~(Page - 1);
  const std::uintptr_t End = reinterpret_cast<std::uintptr_t>(To) & ~(Page - 1);
  if (End <= Begin) return;
  // The result is not needed: if the system refuses, the pages simply stay in use.
  madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_DONTNEED);
  From = End;
}

// The records of a table: its transaction and article columns, record by record.
class TTableRecords : public TTransactionRecords {
public:
  // Borrows the table and its columns; they have to outlive this object.
  TTableRecords(TMemoryTable* ATable, TMemoryField* ATID, TMemoryField* AAID)
      : Table(ATable), TIDField(ATID), AIDField(AAID) {}
  int Count() const override { return Table->RecordCount(); }
  bool Read(std::string_view& TID, std::string_view& AID) override {
    // The first call goes to the first record and later ones step on, so reading starts at the top
    // wherever the cursor stood. An empty table gives false at once.
    if (Started)
      Table->Next();
    else
      Table->First();
    Started = true;
    if (Table->Eof()) return false;
    TID = TIDField->AsText();
    AID = AIDField->AsText();
    return true;
  }

private:
  TMemoryTable* Table;
  TMemoryField* TIDField;
  TMemoryField* AIDField;
  bool Started = false;
};
}  // namespace

// Clears the old results before checking the roles, so a refused fill leaves no stale
// transactions. The stop flag is reset here, so a request made before the fill has no effect on
// it.
void TDBAssociationRules::BeginFill() {
  FFilled = false;
  SetStopRequested(false);
  FArticleIDs->Clear();
  FTransactions->Clear();
  if (FFields->IndexOfTID() < 0) throw Exception(msgTIDNotSet);
  if (FFields->IndexOfAID() < 0) throw Exception(msgAIDNotSet);
}

void TDBAssociationRules::FillTransactions() {
  BeginFill();
  CheckDataSet();

  if (OnBeforeFillTransactions) OnBeforeFillTransactions(this);
  Report(0, sFillTransaction);

  // The columns, found by their names.
  TMemoryField* TIDField = FDataSet->FindField(FFields->Items(FFields->IndexOfTID())->FieldName());
  TMemoryField* AIDField = FDataSet->FindField(FFields->Items(FFields->IndexOfAID())->FieldName());
  if (TIDField == nullptr || AIDField == nullptr) throw Exception(msgFieldNotFound);
  TTableRecords Records(FDataSet, TIDField, AIDField);
  FillFrom(Records);
}

// Fills from any record source, without needing a table. The TID and AID roles still have to be
// assigned, since BeginFill checks them.
void TDBAssociationRules::FillTransactionsFrom(TTransactionRecords& Records) {
  BeginFill();
  if (OnBeforeFillTransactions) OnBeforeFillTransactions(this);
  Report(0, sFillTransaction);
  FillFrom(Records);
}

bool TDBAssociationRules::StopFilling(int R) {
  // The flag is looked at once in 4096 records to keep the loops cheap. An argument of 0 forces
  // the test. After true the results are gone and the caller has to return; FFilled is still false
  // and the end event is not fired.
  if ((R & 4095) != 0 || !StopRequested()) return false;
  FArticleIDs->Clear();
  FTransactions->Clear();
  return true;
}

// Both passes work on numbers: the first replaces each record's texts by positions, the second
// sorts those positions into transactions. Contiguous sources, whose records of one transaction
// stand together, skip the lookup of transaction texts and the second array.
void TDBAssociationRules::FillFrom(TTransactionRecords& Records) {
  THashedTextList TIDs;

  // First pass: the distinct ids. Each record's article and transaction positions are kept, so
  // the second pass needs no lookups; a record whose text equals the previous record's takes
  // its position without hashing.
  const int N = Records.Count();
  const bool Contiguous = Records.TransactionsContiguous();
  int Transactions = 0;
  // Contiguous transactions need no per-record transaction: their first records say it all.
  std::vector<int> RecordArticle, RecordTransaction(Contiguous ? 0 : static_cast<std::size_t>(N));
  std::vector<int> FirstRecord;
  if (Contiguous && Records.TakeKeys(RecordArticle, FirstRecord)) {
    // The same lookups as below, without reading the records; each number becomes its article
    // where it stands.
    Assert(RecordArticle.size() == static_cast<std::size_t>(N),
           "TDBAssociationRules.FillTransactions: as many records as counted");
    std::vector<int> ArticleOfKey;
    for (int R = 0; R < N;) {
      if (StopFilling(R)) return;
      const auto Key = static_cast<std::size_t>(RecordArticle[static_cast<std::size_t>(R)]);
      // ArticleOfKey maps the source's own numbers to article positions, with -1 for one not met
      // yet. Two numbers whose texts differ only in case end up at the same article.
      if (Key >= ArticleOfKey.size()) ArticleOfKey.resize(Key + 1, -1);
      int& Known = ArticleOfKey[Key];
      if (Known < 0) Known = FArticleIDs->AddIfNew(Records.KeyText(static_cast<int>(Key)));
      RecordArticle[static_cast<std::size_t>(R)] = Known;
      ++R;
      FillProgress(R, N, 0);
    }
    Transactions = static_cast<int>(FirstRecord.size());
  } else {
    RecordArticle.assign(static_cast<std::size_t>(N), 0);
    std::string PrevA, PrevT;
    int PrevAIndex = -1, PrevTIndex = -1;
    // Records that number their article texts: each text is looked up once.
    std::vector<int> ArticleOfKey;
    bool PrevAKeyed = false;
    int R = 0;
    std::string_view T, A;
    while (Records.Read(T, A)) {
      if (StopFilling(R)) return;
      Assert(R < N, "TDBAssociationRules.FillTransactions: as many records as counted");
      if (const int Key = Records.ArticleKey(); Key >= 0) {
        if (static_cast<std::size_t>(Key) >= ArticleOfKey.size())
          ArticleOfKey.resize(static_cast<std::size_t>(Key) + 1, -1);
        // A reference into the vector, so it has to be taken after the resize above, which may
        // move the elements.
        int& Known = ArticleOfKey[static_cast<std::size_t>(Key)];
        if (Known < 0) Known = FArticleIDs->AddIfNew(A);
        PrevAIndex = Known;
        // PrevA is not updated for numbered records, so a following record without a number must
        // not be compared with it; this flag forces a lookup instead.
        PrevAKeyed = true;
      } else if (PrevAIndex < 0 || PrevAKeyed || A != PrevA) {
        PrevAIndex = FArticleIDs->AddIfNew(A);
        PrevA.assign(A.data(), A.size());
        PrevAKeyed = false;
      }
      // In a contiguous source a change of text is enough to start the next transaction, and its
      // first record is noted. Otherwise the text may have occurred earlier, so it is looked up
      // and an old number can come back.
      if (PrevTIndex < 0 || T != PrevT) {
        if (Contiguous) {
          ++PrevTIndex;
          FirstRecord.push_back(R);
        } else {
          PrevTIndex = TIDs.AddIfNew(T);
        }
        PrevT.assign(T.data(), T.size());
      }
      RecordArticle[static_cast<std::size_t>(R)] = PrevAIndex;
      if (!Contiguous) RecordTransaction[static_cast<std::size_t>(R)] = PrevTIndex;
      ++R;
      FillProgress(R, N, 0);
    }
    Assert(R == N, "TDBAssociationRules.FillTransactions: as many records as counted");
    Transactions = Contiguous ? PrevTIndex + 1 : TIDs.Count();
  }

  // The articles were numbered as they first occurred. From here on their positions are the sorted
  // ones, so RecordArticle is out of date until the second pass translates it through this map.
  const std::vector<int> ArticlePosition = FArticleIDs->Sort();
  const int TCount = Transactions;
  FTransactions->SetCapacity(TCount);
  TIDs.Clear();

  // Second pass: the transactions, in the order their ids first occur. Each record's article
  // goes into its transaction's slice of one flat array; the slices become the sets at the end.
  // With contiguous transactions the slices are the records' own places, so the records'
  // articles are turned into positions where they stand.
  std::vector<int> SliceStart(static_cast<std::size_t>(TCount) + 1, 0);
  // SliceStart[T] is where transaction T begins, with N as the closing entry. First records 0 and
  // 3 of four records give 0, 3, 4.
  if (Contiguous) {
    std::copy(FirstRecord.begin(), FirstRecord.end(), SliceStart.begin());
    SliceStart[static_cast<std::size_t>(TCount)] = N;
    FirstRecord = std::vector<int>();
  } else {
    // Counts per transaction, one place higher, then summed up. Records of transactions 0, 1, 0, 0
    // give the counts 0, 3, 1 and the starts 0, 3, 4. SliceEnd then begins as 0, 3 and grows to 3,
    // 4 as the articles are placed.
    for (int T : RecordTransaction) ++SliceStart[static_cast<std::size_t>(T) + 1];
    for (std::size_t k = 1; k < SliceStart.size(); ++k) SliceStart[k] += SliceStart[k - 1];
  }
  // Contiguous slices are full from the start.
  std::vector<int> SliceEnd(SliceStart.begin() + (Contiguous ? 1 : 0),
                            SliceStart.end() - (Contiguous ? 0 : 1));
  std::vector<int> BoughtRoom(Contiguous ? 0 : static_cast<std::size_t>(N));
  // With contiguous transactions this points into RecordArticle itself, so that vector has to live
  // until the sets are built.
  int* const Bought = Contiguous ? RecordArticle.data() : BoughtRoom.data();
  {
    if (Contiguous) {
      for (int T = 0; T < TCount; ++T)
        for (int R = SliceStart[static_cast<std::size_t>(T)]; R < SliceEnd[static_cast<std::size_t>(T)];) {
          if (StopFilling(R)) return;
          if (R == SliceStart[static_cast<std::size_t>(T)]) FTransactions->Add();
          Bought[R] = ArticlePosition[static_cast<std::size_t>(Bought[R])];
          ++R;
          FillProgress(R, N, 50);
        }
    } else {
      for (int R = 0; R < N;) {
        if (StopFilling(R)) return;
        const int T = RecordTransaction[static_cast<std::size_t>(R)];
        // Transactions were numbered in the order they first occur, so an unseen one has exactly
        // the next number, and adding it puts it at position T.
        if (T == FTransactions->Count()) {
          FTransactions->Add();
          Assert(T == FTransactions->Count() - 1, "TDBAssociationRules.FillTransactions: transaction order");
        } else {
          Assert(T >= 0 && T < FTransactions->Count(),
                 "TDBAssociationRules.FillTransactions: transaction order");
        }
        // SliceEnd[T] is the next free place of the slice and ends up just past its last article.
        Bought[SliceEnd[static_cast<std::size_t>(T)]++] =
            ArticlePosition[static_cast<std::size_t>(RecordArticle[static_cast<std::size_t>(R)])];
        ++R;
        FillProgress(R, N, 50);
      }
    }
    // Only the slices are read from here on.
    if (!Contiguous) {
      // Assigning an empty vector gives the memory back, which clear() would not do. It is done
      // only in this branch because here Bought refers to BoughtRoom.
      RecordArticle = std::vector<int>();
      RecordTransaction = std::vector<int>();
    }
    // Each article once per transaction, in increasing order. The slices are read in order, so
    // the pages of those already set go back to the system as the sets take their place.
    TMemMgrActivation Active(FTransactions->MemoryManager());
    // The address up to which pages have been returned. ReturnReadPages moves it on, so no page is
    // given back twice.
    auto Consumed = reinterpret_cast<std::uintptr_t>(Bought);
    for (int T = 0; T < FTransactions->Count(); ++T) {
      if ((T & 4095) == 0) {
        // A stop ends the loop; the sets are dropped below, once the arena is no longer active.
        if (StopRequested()) break;
        // Everything before the slice of T has been copied into sets. Slices from T on are still
        // to be read, so the range must not reach past this start.
        ReturnReadPages(Consumed, Bought + SliceStart[static_cast<std::size_t>(T)]);
      }
      int* Begin = Bought + SliceStart[static_cast<std::size_t>(T)];
      int* End = Bought + SliceEnd[static_cast<std::size_t>(T)];
      // Sorting brings repeats together so that std::unique can drop them: articles 5, 2, 5 become
      // the set 2, 5.
      std::sort(Begin, End);
      End = std::unique(Begin, End);
      FTransactions->Items(T)->SetMembers(Begin, static_cast<int>(End - Begin));
    }
  }
  // Handles a break out of the loop above, and also a stop requested after its last test; in both
  // cases the half-built results are cleared.
  if (StopFilling(0)) return;

  FTransactions->Pack();
  FTransactions->SortBySize();
  Report(100, sFillTransaction);
  if (OnAfterFillTransactions) OnAfterFillTransactions(this);
  // Set after the end event, so IsReady is still false inside that handler, and stays so if the
  // handler throws.
  FFilled = true;
}

// The roles are tested as well because they can be changed or cleared after the transactions were
// filled.
bool TDBAssociationRules::IsReady() const {
  return FFilled && FFields->IndexOfTID() >= 0 && FFields->IndexOfAID() >= 0;
}

void TDBAssociationRules::Localize(TLanguageSource* Source, const std::string& Section,
                                   const std::string& Prefix) {
  LocalizeDBAssociationRules(Source, Section, Prefix);
}

// ---- Persistence ----

namespace {
const char* const DataFieldsSection = "DBAssnR\\DataFields";
}

// The percent goes out through ReportChangedPercent, while Event fires for every step.
void TDBAssociationRules::ProgressStep(int Percent, const std::string& Text, const TNotifyEvent& Event) {
  Assert(Percent >= 0 && Percent <= 100, "TDBAssociationRules: progress outside 0..100");
  ReportChangedPercent(OnProgress, this, Percent, FLastPercent, Text);
  if (Event) Event(this);
}

// Saves the field list alone; transactions and articles have to be filled again after a load. With
// the prefix "X", the name of field 2 is stored under "X\2\N".
void TDBAssociationRules::SaveSettings(TSettingsStore* Store, const std::string& Section,
                                       const std::string& Prefix) {
  if (OnBeforeSave) OnBeforeSave(this);
  Report(0, sSaveToFile);
  const std::string S = WithTrailingBackslash(Section) + DataFieldsSection;
  const std::string P = WithTrailingBackslash(Prefix);
  const int N = FFields->Count();
  Store->WriteInteger(S, P + "Number", N);
  for (int i = 0; i < N; ++i) {
    const TDataSetField* F = FFields->Items(i);
    const std::string Q = P + std::to_string(i) + "\\";
    // An empty slot of the list is written as an unnamed, unused field with its own position, so
    // the stored numbering has no gaps.
    Store->WriteString(S, Q + "N", F != nullptr ? F->FieldName() : std::string());
    Store->WriteString(S, Q + "C", F != nullptr ? F->Caption() : std::string());
    Store->WriteBool(S, Q + "M", F != nullptr && F->HasMissed());
    Store->WriteInteger(S, Q + "I", F != nullptr ? F->Index() : i);
    Store->WriteInteger(S, Q + "T",
                        F != nullptr ? static_cast<int>(F->FieldType()) : static_cast<int>(dftNotUsed));
    ProgressStep(static_cast<int>(static_cast<long long>(i) * 100 / N), sSaveToFile, OnProgressSave);
  }
  Report(100, sSaveToFile);
  if (OnAfterSave) OnAfterSave(this);
}

// Rebuilds the field list from the store and ties each field to the column of that name in the
// current table, which has to be open. The columns may stand in another order than when they were
// saved.
void TDBAssociationRules::LoadSettings(TSettingsStore* Store, const std::string& Section,
                                       const std::string& Prefix) {
  if (OnBeforeLoad) OnBeforeLoad(this);
  Report(0, sLoadFromFile);
  const std::string S = WithTrailingBackslash(Section) + DataFieldsSection;
  const std::string P = WithTrailingBackslash(Prefix);
  const int N = Store->ReadInteger(S, P + "Number", 0);
  // Checked before the old fields are cleared, so a missing or closed table leaves them as they
  // were.
  CheckDataSet();
  FFields->Clear();
  for (int i = 0; i < N; ++i) {
    TDataSetField* F = FFields->Add();
    const std::string Q = P + std::to_string(i) + "\\";
    F->SetFieldName(Store->ReadString(S, Q + "N", ""));
    F->SetCaption(Store->ReadString(S, Q + "C", ""));
    // Without a stored mark the field counts as having missing values, so SetFieldType will refuse
    // it a role.
    F->SetHasMissed(Store->ReadBool(S, Q + "M", true));
    F->SetIndex(Store->ReadInteger(S, Q + "I", i));
    int T = Store->ReadInteger(S, Q + "T", 0);
    // A stored role is taken as it stands; a value that names no role means "not used".
    F->SetFieldTypeDirect(T >= dftTID && T <= dftNotUsed ? static_cast<TDataSetFieldType>(T) : dftNotUsed);
    BindField(F);
    TMemoryField* Field = FDataSet->FindField(F->FieldName());
    if (Field == nullptr) throw Exception(msgFieldNotFound);
    F->SetField(Field);
    // The column's place is taken from the table, as the stored data holds only the field's
    // position in the list.
    F->SetFieldIndex(Field->Index());
    ProgressStep(static_cast<int>(static_cast<long long>(i) * 100 / N), sLoadFromFile, OnProgressLoad);
  }
  // The transactions were built with the former fields, so they are dropped; they have to be
  // filled again before IsReady can be true.
  FFilled = false;
  FTransactions->Clear();
  FArticleIDs->Clear();
  Report(100, sLoadFromFile);
  if (OnAfterLoad) OnAfterLoad(this);
}
