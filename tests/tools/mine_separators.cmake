# solvane-mine --separator: the worked example and purchases whose article names hold separators
# and quotes, written with each separator and CSV quoting, give the TAB file's rules; auto detects
# the separator and basket files; the errors of the option and of quoting.
include(${CMAKE_CURRENT_LIST_DIR}/lib/MineHelpers.cmake)
set(W ${FIXTURES}/worked.txt)
set(T --min-support 40 --max-support 100 --min-confidence 60 --max-confidence 100 --format tsv)

run_mine(TAB ${T} ${W})
expect_equal("${TAB_RC}" "0" "status of the TAB file (stderr: ${TAB_ERR})")

# The worked file with another separator (every value quoted; file(READ) drops the CRs): the
# same rules.
file(READ ${W} worked)
foreach(sep "comma;," "semicolon;\\;" "bar;|")
  list(GET sep 0 name)
  list(GET sep 1 char)
  string(REPLACE "\n" "\"\r\n\"" csv "\"${worked}")
  string(REGEX REPLACE "\"$" "" csv "${csv}")
  string(REPLACE "\t" "\"${char}\"" csv "${csv}")
  file(WRITE ${WORK_DIR}/worked-${name}.csv "${csv}")
  foreach(choice ${name} auto)
    run_mine(R ${T} --separator ${choice} ${WORK_DIR}/worked-${name}.csv)
    expect_equal("${R_RC}" "0" "status of --separator ${choice} on ${name}s (stderr: ${R_ERR})")
    expect_equal("${R_OUT}" "${TAB_OUT}" "rules of --separator ${choice} on ${name}s")
  endforeach()
endforeach()
# auto on the TAB file and on the basket file: the same rules.
foreach(file ${W} ${FIXTURES}/worked.dat)
  run_mine(R ${T} --separator auto ${file})
  expect_equal("${R_OUT}" "${TAB_OUT}" "rules of --separator auto on ${file}")
endforeach()

# Article names with commas, semicolons and quotes, quoted as a spreadsheet writes them.
file(WRITE ${WORK_DIR}/names.txt "Чек\tТовар\n1\tМолоко 3,2%\n1\tХлеб \"Бородинский\"\n2\tМолоко 3,2%\n2\tХлеб \"Бородинский\"\n3\tСок; яблочный\n3\tМолоко 3,2%\n")
file(WRITE ${WORK_DIR}/names.csv "Чек,Товар\r\n1,\"Молоко 3,2%\"\r\n1,\"Хлеб \"\"Бородинский\"\"\"\r\n2,\"Молоко 3,2%\"\r\n2,\"Хлеб \"\"Бородинский\"\"\"\r\n3,Сок; яблочный\r\n3,\"Молоко 3,2%\"\r\n")
run_mine(N ${T} ${WORK_DIR}/names.txt)
expect_equal("${N_RC}" "0" "status of names.txt (stderr: ${N_ERR})")
expect_contains("${N_OUT}" "Хлеб \"Бородинский\"\tМолоко 3,2%" "a rule of names.txt")
foreach(choice comma auto)
  run_mine(R ${T} --separator ${choice} ${WORK_DIR}/names.csv)
  expect_equal("${R_OUT}" "${N_OUT}" "rules of names.csv with --separator ${choice}")
endforeach()
# The default stays TAB: the CSV file is one column there.
run_mine(R ${T} ${WORK_DIR}/names.csv)
expect_equal("${R_RC}" "2" "status of names.csv without --separator")
expect_contains("${R_ERR}" "solvane-mine: Неверный формат файла!" "names.csv without --separator")

file(WRITE ${WORK_DIR}/unclosed.csv "Чек;Товар\n1;A\n2;\"B\n3;C\n")
check(2 "solvane-mine: Неверный формат файла!\nНезакрытая кавычка в строке 3\n" --separator semicolon ${WORK_DIR}/unclosed.csv)
check(2 "solvane-mine: --separator: unknown separator \"space\" (auto, tab, comma, semicolon or bar)" --separator space ${W})
check(2 "solvane-mine: --separator applies to purchase files, not to --basket" --basket --separator tab ${W})
check(2 "solvane-mine: --tid and --aid apply to purchase files, \"${FIXTURES}/worked.dat\" is a basket file"
      --separator auto --tid 0 ${FIXTURES}/worked.dat)
check(2 "${WORK_DIR}/nonexistent.csv" --separator auto ${WORK_DIR}/nonexistent.csv)
