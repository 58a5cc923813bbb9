/*
 * Reads TAB-separated records by handing the shared ImportRecords routine a small parser that
 * knows only where a value ends and how to step over one TAB.
 */
#include "TextFileImport.h"

#include "ImportEngine.h"

std::string sImportProgress = "Загрузка даных";
// LoadPurchaseFile tells a format error from an ordinary note by this text at the start of the
// message, so a replacement must not be empty or begin another message.
std::string msgInvalidFileFormat = "Неверный формат файла!";
std::string msgTooManyRecords = "В таблице не может быть больше %d записей!";
std::string msgRecordsLoaded = "Записей в файле: %d, загружено: %d";
std::string msgWrongValueCount =
    "Число значений не совпадает с заголовком в строках файла: %d (первая из них - строка %d)";
std::string msgFileOpenError = "Не удается открыть файл \"%s\": %s";
std::string msgFileReadError = "Ошибка чтения файла \"%s\": %s";
std::string sFormatTooManyColumns = "В заголовке больше %d столбцов";
std::string sFormatNulBytes = "В файле есть нулевые байты";
std::string sFormatNoHeader = "В файле нет строки заголовка";
std::string sFormatOneColumn = "В заголовке меньше двух столбцов";

namespace {

using namespace ImportEngine;

constexpr int TAB = 9;
const TDelimTable TabDelims('\t');

// A value ends at TAB or a line end; no byte is special inside a value.
class TTabParser : public TParserBase {
public:
  using TParserBase::TParserBase;

  std::string_view ReadValue(std::string& Raw) { return ReadPlain(TabDelims, Raw); }
  bool SkipSeparator() {
    // Without a TAB nothing is consumed, so the line end stays for the caller.
    if (FR.Peek() != TAB) return false;
    FR.Skip();
    return true;
  }
};

}  // namespace

bool ImportTextFile(TMemoryTable& Table, const std::string& FileName, const TImportCallbacks& Callbacks,
                    int RecordLimit) {
  return ImportRecords(Table, FileName, Callbacks, RecordLimit,
                       [](TFileReader& R, bool Utf8) { return TTabParser(R, Utf8); });
}

std::string RecordLimitMessage(int RecordLimit, long long InFile, const std::string& Loaded) {
  const auto Limit = static_cast<long long>(RecordLimit);
  // The limit doubles as the loaded count, which holds only for a file that was cut: limit 10000
  // and 12500 records give 12500, then 10000.
  return Format(msgTooManyRecords, {Limit}) + "\n" + Format(Loaded, {InFile, Limit});
}
