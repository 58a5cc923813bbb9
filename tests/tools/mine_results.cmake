# solvane-mine --save-results and --show-results: a saved result prints the same rules in every
# format without the purchase file, the file keeps sections it did not write, stored results that
# do not fit are refused, and a save that cannot be completed leaves the old file as it was.
include(${CMAKE_CURRENT_LIST_DIR}/lib/MineHelpers.cmake)
set(W ${FIXTURES}/worked.txt)
set(T --min-support 40 --max-support 100 --min-confidence 60 --max-confidence 100)
set(R_INI ${WORK_DIR}/results.ini)

# An existing file with a section of its own: saving keeps it.
file(WRITE ${R_INI} "; notes of the analyst\n[Mine]\nowner=Иван\n")
foreach(format text tsv json)
  run_mine(M ${T} --format ${format} --save-results ${R_INI} ${W})
  expect_equal("${M_RC}" "0" "status of mining with --save-results (${format}; stderr: ${M_ERR})")
  run_mine(S --show-results ${R_INI} --format ${format})
  expect_equal("${S_RC}" "0" "status of --show-results (${format}; stderr: ${S_ERR})")
  expect_equal("${S_ERR}" "" "standard error of --show-results (${format})")
  expect_equal("${S_OUT}" "${M_OUT}" "rules shown from the saved result (${format})")
endforeach()
expect_contains("${S_OUT}" "\"rules\"" "json of the saved result")
file(READ ${R_INI} saved)
expect_contains("${saved}" "; notes of the analyst\n\n[Mine]\nowner=Иван\n" "the file's own section")
expect_contains("${saved}" "[AssnR\\Rules]\nNumber=9\n0\\Set=3\n0\\A=0\n0\\C=1\n0\\S=60\n0\\Con=75\n" "stored rules")
file(GLOB left ${WORK_DIR}/.results.ini.*)
expect_equal("${left}" "" "temporary files left beside the result")

# No rule found: the (empty) result is saved all the same and shows as no rule.
run_mine(M ${T} --min-confidence 99 --max-confidence 99.5 --save-results ${WORK_DIR}/none.ini ${W})
expect_equal("${M_RC}" "1" "status of a run without rules")
run_mine(S --show-results ${WORK_DIR}/none.ini)
expect_equal("${S_RC}" "1" "status of showing a result without rules")
expect_contains("${S_ERR}" "Не было найдено ни одного правила !" "showing a result without rules")

check(2 "--show-results reads no FILE, found \"${W}\"" --show-results ${R_INI} ${W})
foreach(option --basket "--separator=auto")
  check(2 "--show-results takes no --basket, --separator, --tid, --aid or --save-results" --show-results ${R_INI} ${option})
endforeach()
check(2 "--save-results needs a value" ${W} --save-results)
check(2 "solvane-mine: cannot read ${WORK_DIR}/absent.ini: No such file or directory" --show-results ${WORK_DIR}/absent.ini)
file(WRITE ${WORK_DIR}/settings.ini "[AssnR\\Param]\nMinSupport=5\n")
check(2 "solvane-mine: ${WORK_DIR}/settings.ini: Сначала нужно вычислить правила" --show-results ${WORK_DIR}/settings.ini)
file(WRITE ${WORK_DIR}/broken.ini "[AssnR\\Param\nRulesMined=1\n")
check(2 "solvane-mine: Ошибка в файле настроек ${WORK_DIR}/broken.ini, строка 1: нет закрывающей скобки \"]\" в заголовке раздела"
      --show-results ${WORK_DIR}/broken.ini)
string(REPLACE "0\\Set=3" "0\\Set=70" bad "${saved}")
file(WRITE ${WORK_DIR}/bad-rule.ini "${bad}")
check(2 "solvane-mine: Номер множества [70] в ключе [0\\Set] раздела [AssnR\\Rules] выходит за диапазон допустимых значений [0; 6]"
      --show-results ${WORK_DIR}/bad-rule.ini)
string(REPLACE "6\\SC=2" "6\\SC=many" bad "${saved}")
file(WRITE ${WORK_DIR}/bad-count.ini "${bad}")
check(2 "solvane-mine: Значение \"many\" ключа 6\\SC раздела [AssnR\\LargeItemSets] файла настроек ${WORK_DIR}/bad-count.ini не является целым числом"
      --show-results ${WORK_DIR}/bad-count.ini)
check(2 "solvane-mine: Не удается записать файл настроек ${WORK_DIR}/no/such.ini: No such file or directory"
      ${T} --save-results ${WORK_DIR}/no/such.ini ${W})

# A file-size limit (as a full disk) stops the save: status 2, the old file untouched, no
# temporary file left. The limit's signal is ignored so that the write itself fails.
file(WRITE ${WORK_DIR}/limited.ini "[Keep]\nold=1\n")
execute_process(COMMAND sh -c "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""
                        ${MINE} ${T} --save-results ${WORK_DIR}/limited.ini ${W}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
expect_equal("${rc}" "2" "status of a save over the file-size limit (stderr: ${err})")
expect_contains("${err}" "solvane-mine: Не удается записать файл настроек ${WORK_DIR}/limited.ini: File too large" "save over the limit")
file(READ ${WORK_DIR}/limited.ini kept)
expect_equal("${kept}" "[Keep]\nold=1\n" "the old file after a failed save")
file(GLOB left ${WORK_DIR}/.limited.ini.*)
expect_equal("${left}" "" "temporary files left after a failed save")
