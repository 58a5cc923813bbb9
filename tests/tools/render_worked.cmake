# solvane-render on the worked example (nine rules): every picture is written with the size of
# its widget, and the refusals: no output folder, no rule found.
include(${CMAKE_CURRENT_LIST_DIR}/lib/MineHelpers.cmake)
set(RENDER ${TOOLS_DIR}/solvane-render/solvane-render)
set(W ${FIXTURES}/worked.txt)
set(T --min-support 40 --max-support 100 --min-confidence 60 --max-confidence 100)
unset(ENV{QT_QPA_PLATFORM})  # the tool chooses the offscreen platform itself

function(run_render prefix)
  execute_process(COMMAND ${RENDER} ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
  set(${prefix}_OUT "${out}" PARENT_SCOPE)
  set(${prefix}_ERR "${err}" PARENT_SCOPE)
  set(${prefix}_RC "${rc}" PARENT_SCOPE)
endfunction()

# The width and height of a PNG file, from its header.
function(png_size file var)
  file(READ ${file} head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  expect_equal("${signature}" "89504e470d0a1a0a" "PNG signature of ${file}")
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${var} "${w}x${h}" PARENT_SCOPE)
endfunction()

set(OUT ${WORK_DIR}/out)
run_render(R ${T} --out ${OUT} ${W})
expect_equal("${R_RC}" "0" "status of the worked run (stderr: ${R_ERR})")
png_size(${OUT}/tree.png S)
expect_equal("${S}" "480x420" "size of tree.png")
png_size(${OUT}/tree-rules.png S)
expect_equal("${S}" "520x160" "size of tree-rules.png")
png_size(${OUT}/table.png S)
expect_equal("${S}" "540x420" "size of table.png")

run_render(R ${T} ${W})
expect_equal("${R_RC}" "2" "status without --out")
expect_contains("${R_ERR}" "solvane-render: --out DIR is needed" "message without --out")

run_render(R --min-support 40 --min-confidence 100 --max-confidence 100 --out ${WORK_DIR}/none ${W})
expect_equal("${R_RC}" "1" "status without rules")
expect_contains("${R_ERR}" "solvane-render: no rule was found" "message without rules")
