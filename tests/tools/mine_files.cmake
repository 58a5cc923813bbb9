# solvane-mine on files that are not what they seem: devices, FIFOs (with and without a writer)
# and folders are refused at once, before anything is read or mined; the destination of
# --save-results is checked before the run; damaged result files are refused whole; the format
# message says why; basket ids are cut like purchase values.
include(${CMAKE_CURRENT_LIST_DIR}/lib/MineHelpers.cmake)
set(W ${FIXTURES}/worked.txt)
set(T --min-support 40 --max-support 100 --min-confidence 60 --max-confidence 100)
set(FIFO ${WORK_DIR}/fifo)
execute_process(COMMAND mkfifo ${FIFO} RESULT_VARIABLE rc)
expect_equal("${rc}" "0" "mkfifo")
set(ABSENT ${WORK_DIR}/absent.txt)
set(FORMAT "solvane-mine: Неверный формат файла!\n")

# check_exact(<status> <standard error> args...): one run, exactly that on standard error, nothing on
# standard output. A run that waited on the FIFO would end in the timeout instead.
function(check_exact want_rc want_err)
  run_mine(R ${ARGN})
  expect_equal("${R_RC}" "${want_rc}" "status of solvane-mine ${ARGN} (stderr: ${R_ERR})")
  expect_equal("${R_ERR}" "${want_err}" "standard error of solvane-mine ${ARGN}")
  expect_equal("${R_OUT}" "" "standard output of solvane-mine ${ARGN}")
endfunction()
function(not_regular file)
  check_exact(2 "solvane-mine: Файл ${file} не является обычным файлом\n" ${ARGN})
endfunction()

# Input files, and stored results to show or save over, that are no regular files.
not_regular(${FIFO} --basket ${FIFO})
not_regular(/dev/zero --basket /dev/zero)
not_regular(${FIFO} ${FIFO})
not_regular(/dev/null /dev/null)
not_regular(/dev/zero --show-results /dev/zero)
not_regular(${FIFO} --show-results ${FIFO})
# The destination is checked before the input is read: the input here does not even exist.
not_regular(/dev/full ${T} --save-results /dev/full ${ABSENT})
not_regular(${FIFO} ${T} --save-results ${FIFO} ${ABSENT})

# A FIFO whose writer holds it open (and has written a basket) is refused as well, not read.
execute_process(COMMAND sh -c "exec 3<>\"$1\"; printf 'a b\\na b\\n' >&3; exec \"$0\" --basket \"$1\""
                        ${MINE} ${FIFO}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
expect_equal("${rc}" "2" "status of a FIFO with a writer (stderr: ${err})")
expect_equal("${err}" "solvane-mine: Файл ${FIFO} не является обычным файлом\n" "a FIFO with a writer")

# The other faults of the destination, with the messages of the save, before the run.
file(MAKE_DIRECTORY ${WORK_DIR}/folder)
check_exact(2 "solvane-mine: Не удается прочитать файл настроек ${WORK_DIR}/folder: Is a directory\n"
      ${T} --save-results ${WORK_DIR}/folder ${ABSENT})
check_exact(2 "solvane-mine: Не удается записать файл настроек ${WORK_DIR}/no/such.ini: No such file or directory\n"
      ${T} --save-results ${WORK_DIR}/no/such.ini ${ABSENT})
file(WRITE ${WORK_DIR}/corrupt.ini "[AssnR\\Param\n")
check_exact(2 "solvane-mine: Ошибка в файле настроек ${WORK_DIR}/corrupt.ini, строка 1: нет закрывающей скобки \"]\" в заголовке раздела\n"
      ${T} --save-results ${WORK_DIR}/corrupt.ini ${ABSENT})
file(READ ${WORK_DIR}/corrupt.ini kept)
expect_equal("${kept}" "[AssnR\\Param\n" "the corrupt file after the refused run")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  file(MAKE_DIRECTORY ${WORK_DIR}/locked)
  file(CHMOD ${WORK_DIR}/locked PERMISSIONS OWNER_READ OWNER_EXECUTE)
  check_exact(2 "solvane-mine: Не удается записать файл настроек ${WORK_DIR}/locked/r.ini: Permission denied\n"
        ${T} --save-results ${WORK_DIR}/locked/r.ini ${ABSENT})
endif()

# Damaged results: a file cut inside its last rule, and an article count beyond its entries.
set(R_INI ${WORK_DIR}/results.ini)
run_mine(M ${T} --save-results ${R_INI} ${W})
expect_equal("${M_RC}" "0" "status of the saving run (stderr: ${M_ERR})")
file(READ ${R_INI} saved)
string(FIND "${saved}" "8\\S=" cut)
string(SUBSTRING "${saved}" 0 ${cut} truncated)
file(WRITE ${WORK_DIR}/cut.ini "${truncated}")
check_exact(2 "solvane-mine: Ключ [8\\S] раздела [AssnR\\Rules] отсутствует\n" --show-results ${WORK_DIR}/cut.ini)
string(REPLACE "[AssnR\\AIDList]\nNumber=4\n" "[AssnR\\AIDList]\nNumber=9999\n" many "${saved}")
file(WRITE ${WORK_DIR}/many.ini "${many}")
check_exact(2 "solvane-mine: Ключ [4] раздела [AssnR\\AIDList] отсутствует\n" --show-results ${WORK_DIR}/many.ini)

# A threshold out of range is shown as given, not rounded into the range.
check_exact(2 "solvane-mine: Значение [100.0001] свойства [Минимальная Поддержка] выходит за допустимые пределы [0.00; 100.00]\n"
      --min-support 100.0001 ${W})

# The format message says why on its second line.
string(REPEAT "c\t" 1025 wide)
file(WRITE ${WORK_DIR}/wide.txt "${wide}\n1\t2\n")
file(WRITE ${WORK_DIR}/empty.txt "")
check_exact(2 "${FORMAT}В заголовке больше 1024 столбцов\n" ${WORK_DIR}/wide.txt)
check_exact(2 "${FORMAT}В файле есть нулевые байты\n" ${FIXTURES}/binary.txt)
check_exact(2 "${FORMAT}В файле нет строки заголовка\n" ${WORK_DIR}/empty.txt)
check_exact(2 "${FORMAT}В заголовке меньше двух столбцов\n" ${FIXTURES}/onecolumn.txt)

# Basket ids keep their first 256 characters: two ids equal in those are one article.
string(REPEAT "a" 256 id256)
file(WRITE ${WORK_DIR}/long.dat "${id256}x b\n${id256}y b\n")
run_mine(R --basket --format tsv --min-support 50 --min-confidence 50 --max-confidence 100 ${WORK_DIR}/long.dat)
expect_equal("${R_RC}" "0" "status of long basket ids (stderr: ${R_ERR})")
expect_contains("${R_OUT}" "\n${id256}\tb\t100" "the cut id in a rule")
expect_not_contains("${R_OUT}" "${id256}x" "the id's surplus")
