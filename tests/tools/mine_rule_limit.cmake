# solvane-mine and solvane-render when the rules explode: --max-rules keeps the rules of the
# highest support and confidence, says on standard error how many there were and ends with
# status 0; without it every rule is written.
include(${CMAKE_CURRENT_LIST_DIR}/lib/MineHelpers.cmake)

# Receipts of 16 articles: a few in most of them, the rest in about one in five, so that a low
# support makes some 50 000 rules out of 3 000 receipts, most of low support.
set(seed 7)
set(content "")
foreach(t RANGE 1 3000)
  set(line "")
  foreach(a RANGE 1 16)
    math(EXPR seed "(${seed} * 1103515245 + 12345) % 2147483648")
    math(EXPR roll "(${seed} / 65536) % 100")
    if(a LESS_EQUAL 4)
      set(chance 70)
    else()
      set(chance 20)
    endif()
    if(roll LESS chance)
      string(APPEND line "${a} ")
    endif()
  endforeach()
  if(line STREQUAL "")
    set(line "1 ")
  endif()
  string(APPEND content "${line}\n")
endforeach()
set(DATA ${WORK_DIR}/receipts.dat)
file(WRITE ${DATA} "${content}")
set(T --basket --quiet --min-support 0.5 --min-confidence 0 --max-confidence 100)

run_mine(ALL ${T} --format tsv ${DATA})
expect_equal("${ALL_RC}" "0" "status of the run without a limit (stderr: ${ALL_ERR})")
expect_equal("${ALL_ERR}" "" "standard error of the run without a limit")
string(REGEX MATCHALL "\n" lines "${ALL_OUT}")
list(LENGTH lines all)
math(EXPR found "${all} - 1")  # the header line
if(found LESS 30000)
  message(FATAL_ERROR "only ${found} rules: the fixture does not explode")
endif()

run_mine(ZERO ${T} --format tsv --max-rules 0 ${DATA})
expect_equal("${ZERO_OUT}" "${ALL_OUT}" "output with --max-rules 0")

run_mine(R ${T} --format tsv --max-rules 1000 ${DATA})
expect_equal("${R_RC}" "0" "status of the limited run (stderr: ${R_ERR})")
expect_equal("${R_ERR}"
  "solvane-mine: Найдено правил: ${found}, показаны 1000 лучших по поддержке и достоверности;\nувеличьте минимальную поддержку или достоверность или задайте большее максимальное количество правил.\n"
  "message of the limited run")
string(REGEX MATCHALL "\n" lines "${R_OUT}")
list(LENGTH lines kept)
expect_equal("${kept}" "1001" "lines of the limited run")
# The kept rules are a subsequence of the full output.
string(REPLACE "\n" ";" kept_rules "${R_OUT}")
string(REPLACE "\n" ";" all_rules "${ALL_OUT}")
list(GET kept_rules 1 first_kept)
list(GET kept_rules 1000 last_kept)
list(FIND all_rules "${first_kept}" at_first)
list(FIND all_rules "${last_kept}" at_last)
if(at_first LESS 1 OR NOT at_last GREATER at_first)
  message(FATAL_ERROR "the kept rules are not in the order of the full list: ${at_first}, ${at_last}")
endif()

# A stored result holds what was kept.
run_mine(S ${T} --max-rules 10 --save-results ${WORK_DIR}/kept.ini ${DATA})
expect_equal("${S_RC}" "0" "status of the limited run that saves (stderr: ${S_ERR})")
run_mine(SHOW --quiet --show-results ${WORK_DIR}/kept.ini)
expect_equal("${SHOW_OUT}" "${S_OUT}" "stored rules of the limited run")

if(EXISTS ${TOOLS_DIR}/solvane-render/solvane-render)
  unset(ENV{QT_QPA_PLATFORM})
  run_program(V ${TOOLS_DIR}/solvane-render/solvane-render ${T} --max-rules 200 --out ${WORK_DIR}/out ${DATA})
  expect_equal("${V_RC}" "0" "status of the limited render (stderr: ${V_ERR})")
  expect_contains("${V_ERR}" "solvane-render: Найдено правил: ${found}, показаны 200 лучших" "message of the limited render")
  file(READ ${WORK_DIR}/out/text.txt TEXT)
  expect_contains("${TEXT}" "Правило № 200\n" "last rule of the limited render")
  expect_not_contains("${TEXT}" "Правило № 201\n" "rule beyond the limit in the render")
endif()
