# solvane-render on the worked example (nine rules): every picture is written with the size of
# its widget, the rule text as the text view holds it, and the refusals: no output folder, no
# rule found.
include(${CMAKE_CURRENT_LIST_DIR}/lib/MineHelpers.cmake)
set(RENDER ${TOOLS_DIR}/solvane-render/solvane-render)
set(W ${FIXTURES}/worked.txt)
set(T --min-support 40 --max-support 100 --min-confidence 60 --max-confidence 100)
unset(ENV{QT_QPA_PLATFORM})  # the tool chooses the offscreen platform itself

macro(run_render prefix)
  run_program(${prefix} ${RENDER} ${ARGN})
endmacro()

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
png_size(${OUT}/text.png S)
expect_equal("${S}" "640x480" "size of text.png")
png_size(${OUT}/crosstable.png S)
expect_equal("${S}" "760x420" "size of crosstable.png")
png_size(${OUT}/tree.png S)
expect_equal("${S}" "480x420" "size of tree.png")
png_size(${OUT}/tree-rules.png S)
expect_equal("${S}" "520x160" "size of tree-rules.png")
png_size(${OUT}/table.png S)
expect_equal("${S}" "540x420" "size of table.png")
png_size(${OUT}/rulemap.png S)
expect_equal("${S}" "760x560" "size of rulemap.png")
png_size(${OUT}/articles.png S)
expect_equal("${S}" "600x620" "size of articles.png")

# The rule text: six-line blocks with CR LF, sorted by support and confidence, equal keys latest
# first (so rule 1 is the sixth rule of the list, C => B).
file(READ ${OUT}/text.txt HEXTEXT HEX)
string(FIND "${HEXTEXT}" "310d0ad095" at)  # "1", CR LF, the start of "Если"
if(at EQUAL -1)
  message(FATAL_ERROR "text.txt has no CR LF line breaks")
endif()
file(READ ${OUT}/text.txt TEXT)  # reading drops the CRs
string(REPLACE "\n" "|" TEXT "${TEXT}")
string(FIND "${TEXT}" "  Правило № 1|Если C|То B|Поддержка = 60.00%|Достоверность = 75.00%||  Правило № 2|Если B|То C|" at)
expect_equal("${at}" "0" "start of text.txt:\n${TEXT}\n")
expect_contains("${TEXT}" "  Правило № 9|Если A И B|То C|Поддержка = 40.00%|Достоверность = 66.67%||" "last rule of text.txt")

run_render(R ${T} ${W})
expect_equal("${R_RC}" "2" "status without --out")
expect_contains("${R_ERR}" "solvane-render: --out DIR is needed" "message without --out")

foreach(option "--format;json" "--itemsets")
  run_render(R ${T} ${option} --out ${WORK_DIR}/json ${W})
  list(GET option 0 name)
  expect_equal("${R_RC}" "2" "status with ${name}")
  expect_contains("${R_ERR}" "solvane-render: ${name}: not an option of solvane-render" "message with ${name}")
endforeach()

run_render(R --min-support 40 --min-confidence 100 --max-confidence 100 --out ${WORK_DIR}/none ${W})
expect_equal("${R_RC}" "1" "status without rules")
expect_contains("${R_ERR}" "solvane-render: no rule was found" "message without rules")
