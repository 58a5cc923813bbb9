# Helpers of the solvane-mine end-to-end tests (included by the test scripts, not a test itself).
# Each program builds in its own folder under Tools/.
set(MINE ${TOOLS_DIR}/solvane-mine/solvane-mine)
set(FIXTURES ${SOURCE_DIR}/tests/tools/fixtures)
if(NOT EXISTS ${MINE})
  message(FATAL_ERROR "no solvane-mine at ${MINE}")
endif()
# Every run in the C.UTF-8 locale: the point is the decimal separator.
set(ENV{LC_ALL} C.UTF-8)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# run_program(<prefix> program args...): runs a program; sets <prefix>_OUT, <prefix>_ERR and
# <prefix>_RC.
function(run_program prefix program)
  execute_process(COMMAND ${program} ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
  set(${prefix}_OUT "${out}" PARENT_SCOPE)
  set(${prefix}_ERR "${err}" PARENT_SCOPE)
  set(${prefix}_RC "${rc}" PARENT_SCOPE)
endfunction()

# run_mine(<prefix> args...): runs solvane-mine the same way.
macro(run_mine prefix)
  run_program(${prefix} ${MINE} ${ARGN})
endmacro()

function(expect_equal actual expected what)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}:\n--- expected ---\n${expected}\n--- actual ---\n${actual}\n---")
  endif()
endfunction()

function(expect_contains text part what)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${part}\" not found in:\n${text}")
  endif()
endfunction()

function(expect_not_contains text part what)
  string(FIND "${text}" "${part}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${part}\" found in:\n${text}")
  endif()
endfunction()

# check(<status> <part of standard error> args...): one failing run of solvane-mine, nothing on
# standard output.
function(check want_rc want_err)
  run_mine(R ${ARGN})
  expect_equal("${R_RC}" "${want_rc}" "status of solvane-mine ${ARGN} (stderr: ${R_ERR})")
  expect_contains("${R_ERR}" "${want_err}" "standard error of solvane-mine ${ARGN}")
  expect_equal("${R_OUT}" "" "standard output of solvane-mine ${ARGN}")
endfunction()
