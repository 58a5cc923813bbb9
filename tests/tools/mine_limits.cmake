# solvane-mine when candidates explode: a small --memory-limit ends the run with the arena's
# error instead of an out-of-memory kill, and Ctrl+C stops a long run with status 130 (SIGTERM
# with 143), saying how many levels were complete.
include(${CMAKE_CURRENT_LIST_DIR}/lib/MineHelpers.cmake)

# n identical transactions of the articles 1..k: every subset is frequent, so level s has
# C(k, s) candidates.
function(write_dense file n k)
  set(line "")
  foreach(i RANGE 1 ${k})
    string(APPEND line "${i} ")
  endforeach()
  string(APPEND line "\n")
  string(REPEAT "${line}" ${n} content)
  file(WRITE ${file} "${content}")
endfunction()

# 400 articles: 79 800 pairs, then 10.6 million triples, far beyond a budget of 64 MiB.
write_dense(${WORK_DIR}/dense400.dat 3 400)
run_mine(R --basket --quiet --memory-limit 64M --min-support 50 ${WORK_DIR}/dense400.dat)
expect_equal("${R_RC}" "2" "status of the run beyond the memory limit (stderr: ${R_ERR})")
expect_contains("${R_ERR}" "solvane-mine: Не удается выделить кусок памяти размером " "message beyond the memory limit")
expect_contains("${R_ERR}" "the run may hold 64 MiB together; --memory-limit sets that budget" "hint beyond the memory limit")
expect_equal("${R_OUT}" "" "output of the run beyond the memory limit")

# 20 000 transactions of 30 articles: every level's counting pass takes longer than the last,
# for 30 levels; SIGINT (or SIGTERM, the same with status 143) after three seconds (well after
# the file is read) stops the run. The signal goes to solvane-mine alone (--foreground): timeout
# would also send it to its process group, and a second signal ends the run without a word.
write_dense(${WORK_DIR}/dense30.dat 20000 30)
foreach(signal_status INT:130 TERM:143)
  string(REPLACE ":" ";" signal_status ${signal_status})
  list(GET signal_status 0 signal)
  list(GET signal_status 1 status)
  string(TIMESTAMP t0 "%s")
  execute_process(
    COMMAND timeout --foreground -k 20 --preserve-status -s ${signal} 3
            ${MINE} --basket --quiet --memory-limit 2G --min-support 50
            ${WORK_DIR}/dense30.dat
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  string(TIMESTAMP t1 "%s")
  math(EXPR took "${t1} - ${t0}")
  expect_equal("${rc}" "${status}" "status after SIG${signal} (stderr: ${err})")
  if(NOT err MATCHES "solvane-mine: interrupted: [1-9][0-9]* level\\(s\\) of large item sets were complete, no rules were made\n")
    message(FATAL_ERROR "message after SIG${signal}: ${err}")
  endif()
  expect_equal("${out}" "" "output after SIG${signal}")
  if(took GREATER 12)
    message(FATAL_ERROR "the stop took ${took} s after SIG${signal}")
  endif()
endforeach()
