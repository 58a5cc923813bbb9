# solvane-mine's four output formats on the worked example (five transactions at 40 % support,
# 60..100 % confidence: nine rules in rule-list order), the same rules from the basket form of the
# data and from every way of naming the columns, JSON escaping of decoded Windows-1251 ids, and
# progress shown on a terminal only.
include(${CMAKE_CURRENT_LIST_DIR}/lib/MineHelpers.cmake)
set(W ${FIXTURES}/worked.txt)
set(T --min-support 40 --max-support 100 --min-confidence 60 --max-confidence 100)

run_mine(R ${T} ${W})
expect_equal("${R_RC}" "0" "status of the worked run (stderr: ${R_ERR})")
expect_equal("${R_ERR}" "" "standard error of the worked run (not a terminal: no progress)")
expect_equal("${R_OUT}" "\
Если A То B (Поддержка = 60.00%; Достоверность = 75.00%)
Если B То A (Поддержка = 60.00%; Достоверность = 75.00%)
Если A То C (Поддержка = 60.00%; Достоверность = 75.00%)
Если C То A (Поддержка = 60.00%; Достоверность = 75.00%)
Если B То C (Поддержка = 60.00%; Достоверность = 75.00%)
Если C То B (Поддержка = 60.00%; Достоверность = 75.00%)
Если A И B То C (Поддержка = 40.00%; Достоверность = 66.67%)
Если A И C То B (Поддержка = 40.00%; Достоверность = 66.67%)
Если B И C То A (Поддержка = 40.00%; Достоверность = 66.67%)
" "text format")

run_mine(R ${T} --format tsv ${W})
expect_equal("${R_RC}" "0" "status of tsv")
set(tsv "${R_OUT}")
expect_equal("${tsv}" "ANTECEDENT\tCONSEQUENT\tSUPPORT\tCONFIDENCE\tLIFT\tCOUNT
A\tB\t60\t75\t0.9375\t3
B\tA\t60\t75\t0.9375\t3
A\tC\t60\t75\t0.9375\t3
C\tA\t60\t75\t0.9375\t3
B\tC\t60\t75\t0.9375\t3
C\tB\t60\t75\t0.9375\t3
A И B\tC\t40\t66.66666666666667\t0.8333333333333334\t2
A И C\tB\t40\t66.66666666666667\t0.8333333333333334\t2
B И C\tA\t40\t66.66666666666667\t0.8333333333333334\t2
" "tsv format")

# CSV: the TSV's fields with the locale's separator (a comma where the decimal separator is a
# point), CR LF line ends and a UTF-8 byte-order mark.
# Compared as files: the captured output would have its CR LF turned into LF.
execute_process(COMMAND ${MINE} ${T} --format csv ${W} OUTPUT_FILE ${WORK_DIR}/rules.csv RESULT_VARIABLE rc)
expect_equal("${rc}" "0" "status of csv")
string(REPLACE "\t" "," csv "${tsv}")
string(REPLACE "\n" "\r\n" csv "${csv}")
string(ASCII 239 187 191 bom)
file(WRITE ${WORK_DIR}/expected.csv "${bom}${csv}")
file(SHA256 ${WORK_DIR}/rules.csv actual_csv)
file(SHA256 ${WORK_DIR}/expected.csv expected_csv)
expect_equal("${actual_csv}" "${expected_csv}" "csv format (the files rules.csv and expected.csv in ${WORK_DIR})")

# The same data as a basket file (with a repeated article and other letter case), and the
# columns named by header or by number: the same rules.
foreach(args "--basket;${FIXTURES}/worked.dat" "--tid;Чек;--aid;Товар;${W}" "--tid;0;--aid;1;${W}"
             "--aid;Товар;${W}" "--tid=Чек;${W}")
  run_mine(R ${T} --format tsv ${args})
  expect_equal("${R_RC}" "0" "status of ${args}")
  expect_equal("${R_OUT}" "${tsv}" "rules of ${args}")
endforeach()
# --stats: the summary the benchmark harness reads (worked run: Positions [0, 3, 6]).
run_mine(R ${T} --stats --format tsv ${W})
expect_equal("${R_OUT}" "${tsv}" "rules with --stats")
if(NOT R_ERR MATCHES "^solvane-mine: transactions 5, articles 4, large item sets 7, levels 3, rules 9; load [0-9.]+ s, mine [0-9.]+ s, write [0-9.]+ s\n$")
  message(FATAL_ERROR "--stats: ${R_ERR}")
endif()
# A line with a value too many: the import keeps its first values and says so; the run goes on.
run_mine(R ${T} --format tsv ${FIXTURES}/long-line.txt)
expect_equal("${R_RC}" "0" "status with a long line")
expect_equal("${R_OUT}" "${tsv}" "rules with a long line")
expect_equal("${R_ERR}" "solvane-mine: Число значений не совпадает с заголовком в строках файла: 1 (первая из них - строка 8)\n"
             "note on the long line")
# A decimal comma reads like the point.
run_mine(R --min-support 40,0 --max-support 100 --min-confidence 60,00 --max-confidence 100 --format tsv ${W})
expect_equal("${R_OUT}" "${tsv}" "rules with decimal commas")

run_mine(R ${T} --format json ${W})
expect_equal("${R_RC}" "0" "status of json")
string(JSON n GET "${R_OUT}" transactions)
expect_equal("${n}" "5" "json transactions")
string(JSON n GET "${R_OUT}" articles)
expect_equal("${n}" "4" "json articles")
string(JSON n LENGTH "${R_OUT}" rules)
expect_equal("${n}" "9" "json rule count")
string(JSON rule GET "${R_OUT}" rules 7)
string(JSON a GET "${rule}" antecedent)
expect_equal("${a}" "[ \"A\", \"C\" ]" "json antecedent of rule 8")
string(JSON c GET "${rule}" consequent 0)
expect_equal("${c}" "B" "json consequent of rule 8")
string(JSON v GET "${rule}" count)
expect_equal("${v}" "2" "json count of rule 8")
string(JSON v GET "${rule}" support)
expect_equal("${v}" "40" "json support of rule 8")
string(JSON v GET "${rule}" lift)
expect_equal("${v}" "0.83333333333333337" "json lift of rule 8")

# --itemsets: the large item sets in list order instead of rules, in each format; --stats counts
# no rule.
run_mine(R ${T} --itemsets --format tsv --stats ${W})
expect_equal("${R_RC}" "0" "status of --itemsets")
expect_equal("${R_OUT}" "ITEMS\tSUPPORT\tCOUNT
A\t80\t4
B\t80\t4
C\t80\t4
A И B\t60\t3
A И C\t60\t3
B И C\t60\t3
A И B И C\t40\t2
" "--itemsets as tsv")
if(NOT R_ERR MATCHES "^solvane-mine: transactions 5, articles 4, large item sets 7, levels 3, rules 0;")
  message(FATAL_ERROR "--itemsets --stats: ${R_ERR}")
endif()
run_mine(R ${T} --itemsets --format json ${W})
expect_equal("${R_OUT}" "{\"transactions\": 5, \"articles\": 4, \"itemsets\": [
  {\"items\": [\"A\"], \"support\": 80, \"count\": 4},
  {\"items\": [\"B\"], \"support\": 80, \"count\": 4},
  {\"items\": [\"C\"], \"support\": 80, \"count\": 4},
  {\"items\": [\"A\", \"B\"], \"support\": 60, \"count\": 3},
  {\"items\": [\"A\", \"C\"], \"support\": 60, \"count\": 3},
  {\"items\": [\"B\", \"C\"], \"support\": 60, \"count\": 3},
  {\"items\": [\"A\", \"B\", \"C\"], \"support\": 40, \"count\": 2}
]}
" "--itemsets as json")
run_mine(R ${T} --itemsets ${W})
expect_equal("${R_OUT}" "A (Поддержка = 80.00%)
B (Поддержка = 80.00%)
C (Поддержка = 80.00%)
A И B (Поддержка = 60.00%)
A И C (Поддержка = 60.00%)
B И C (Поддержка = 60.00%)
A И B И C (Поддержка = 40.00%)
" "--itemsets as text")

# Windows-1251 ids, decoded by the importer, with quotes and backslashes: valid, escaped JSON.
run_mine(R --min-support 60 --max-support 100 --min-confidence 50 --max-confidence 100 --format json
         ${FIXTURES}/cp1251.txt)
expect_equal("${R_RC}" "0" "status of the Windows-1251 file (stderr: ${R_ERR})")
expect_contains("${R_OUT}" "\"Хлеб \\\"Бородинский\\\"\"" "escaped quotes in json")
string(JSON n LENGTH "${R_OUT}" rules)
expect_equal("${n}" "2" "rules of the Windows-1251 file")
string(JSON a GET "${R_OUT}" rules 0 antecedent 0)
string(JSON c GET "${R_OUT}" rules 0 consequent 0)
expect_equal("${a}|${c}" "Молоко|Хлеб \"Бородинский\"" "first rule of the Windows-1251 file")
string(JSON v GET "${R_OUT}" rules 0 confidence)
expect_equal("${v}" "66.666666666666671" "confidence in full precision")

# On a terminal the stages and their percent are shown on standard error; --quiet silences them.
find_program(SCRIPT script)
if(SCRIPT)
  list(JOIN T " " T)
  execute_process(COMMAND ${SCRIPT} -qec "${MINE} ${T} --format tsv ${W} >/dev/null" /dev/null
    OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 60)
  expect_equal("${rc}" "0" "status on a terminal")
  expect_contains("${out}" "Подсчет поддержки:" "progress on a terminal")
  expect_contains("${out}" "%" "progress on a terminal")
  execute_process(COMMAND ${SCRIPT} -qec "${MINE} --quiet ${T} --format tsv ${W} >/dev/null" /dev/null
    OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 60)
  expect_equal("${rc}" "0" "status on a terminal with --quiet")
  expect_equal("${out}" "" "no progress with --quiet")
endif()
