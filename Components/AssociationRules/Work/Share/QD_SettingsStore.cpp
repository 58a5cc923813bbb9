/*
 * Saves and loads string lists through any settings store, and implements a store that holds its
 * values as text in one ordered map. Its typed writers turn the value into text and end in
 * WriteString; its typed readers look the text up with Find and parse it, falling back to the
 * caller's default. The map's comparison ignores ASCII case, so lookups and overwrites do too.
 */
#include "QD_SettingsStore.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "QD_Text.h"

// With Prefix "A", ItemInfix "_" and CountSuffix "_Lines", two lines are written as A_Lines = 2,
// A_0 and A_1. Entries left from a longer list are not removed, but the new count keeps
// ReadStringList from reaching them.
void TSettingsStore::WriteStringList(const std::string& Section, const std::string& Prefix,
                                     const TVectorString& List, const std::string& ItemInfix,
                                     const std::string& CountSuffix) {
  WriteInteger(Section, Prefix + CountSuffix, static_cast<int>(List.size()));
  for (std::size_t I = 0; I < List.size(); ++I)
    WriteString(Section, Prefix + ItemInfix + std::to_string(I), List[I]);
}

// ItemInfix and CountSuffix must match those used for writing. A negative count gives an empty
// list, as 0 does.
void ReadStringList(TSettingsStore* Store, const std::string& Section, const std::string& Prefix,
                    TVectorString& List, const std::string& ItemInfix, const std::string& CountSuffix) {
  List.clear();
  const int N = Store->ReadInteger(Section, Prefix + CountSuffix, 0);
  for (int I = 0; I < N; ++I)
    List.push_back(Store->ReadString(Section, Prefix + ItemInfix + std::to_string(I), ""));
}

std::string WithTrailingBackslash(const std::string& Path) {
  // An empty path stays empty, so names built from it get no leading backslash; a second call
  // changes nothing.
  if (Path.empty() || Path.back() == '\\') return Path;
  return Path + '\\';
}

// ---- TMemorySettingsStore ----

namespace {
int CompareNoCase(const std::string& A, const std::string& B) {
  const std::size_t N = std::min(A.size(), B.size());
  for (std::size_t I = 0; I < N; ++I) {
    // Compared as unsigned, so that bytes from 0x80 sort after ASCII even where char is signed.
    const auto X = static_cast<unsigned char>(AsciiUpper(A[I]));
    const auto Y = static_cast<unsigned char>(AsciiUpper(B[I]));
    if (X != Y) return X < Y ? -1 : 1;
  }
  // When one text begins the other, the shorter comes first: "ab" before "ABC".
  return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

// Reads the whole of S as a number into V.
template <class T>
bool ReadWhole(const std::string& S, T& V) {
  auto R = std::from_chars(S.data(), S.data() + S.size(), V);
  // The parse must also end at the end of the text: "12x" stops at the x and fails, as do an empty
  // text, a leading space and a number out of range for T.
  return R.ec == std::errc() && R.ptr == S.data() + S.size();
}
}  // namespace

bool TMemorySettingsStore::TKeyLess::operator()(const TKey& A, const TKey& B) const {
  // The section decides and the ident only breaks ties, so ("A", "z") comes before ("b", "a").
  const int C = CompareNoCase(A.first, B.first);
  if (C != 0) return C < 0;
  return CompareNoCase(A.second, B.second) < 0;
}

// Null means no entry, which differs from a stored empty string. The pointer refers into the map
// and stays valid when other entries are added, but not after Clear.
const std::string* TMemorySettingsStore::Find(const std::string& Section, const std::string& Ident) const {
  auto It = FValues.find(TKey(Section, Ident));
  return It == FValues.end() ? nullptr : &It->second;
}

bool TMemorySettingsStore::ValueExists(const std::string& Section, const std::string& Ident) const {
  return Find(Section, Ident) != nullptr;
}

int TMemorySettingsStore::ValueCount() const { return static_cast<int>(FValues.size()); }

bool TMemorySettingsStore::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  // Any nonzero integer reads as true; text that is no integer, such as "true", gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TMemorySettingsStore::ReadFloat(const std::string& Section, const std::string& Ident, double Default) {
  const std::string* S = Find(Section, Ident);
  if (S == nullptr) return Default;
  double V = 0;
  return ReadWhole(*S, V) ? V : Default;
}

int TMemorySettingsStore::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
  const std::string* S = Find(Section, Ident);
  if (S == nullptr) return Default;
  int V = 0;
  // A stored "2.5" gives Default, because parsing stops at the point.
  return ReadWhole(*S, V) ? V : Default;
}

std::string TMemorySettingsStore::ReadString(const std::string& Section, const std::string& Ident,
                                             const std::string& Default) {
  const std::string* S = Find(Section, Ident);
  return S == nullptr ? Default : *S;
}

void TMemorySettingsStore::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TMemorySettingsStore::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
  char Buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double. It
  // adds no terminating 0, hence the length taken from R.ptr.
  auto R = std::to_chars(Buf, Buf + sizeof Buf, Value);
  WriteString(Section, Ident, std::string(Buf, R.ptr));
}

void TMemorySettingsStore::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

void TMemorySettingsStore::WriteString(const std::string& Section, const std::string& Ident,
                                       const std::string& Value) {
  // A key differing only in case finds the existing entry, whose value is replaced while its first
  // spelling stays.
  auto It = FValues.find(TKey(Section, Ident));
  if (It != FValues.end())
    It->second = Value;
  else
    FValues.emplace(TKey(Section, Ident), Value);
}
