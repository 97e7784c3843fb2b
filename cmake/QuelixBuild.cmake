# Shared build rules for every target of the tree.
#
# quelix_library(<name> DEFINE <macro> [LINK <targets>...])
#     A shared library from every .cpp under the calling folder (sub-folders
#     named "tests" excluded). Symbols are hidden unless exported through the
#     library's export macro; <macro> is defined while building it so the
#     macro expands to "export" there and "import" elsewhere. Linked with
#     -Bsymbolic so each library binds its own symbols first.
# quelix_test(<name> SOURCES <files>... LINK <targets>...
#             [HEAVY <files>...] [ALONE <gtest filter>])
#     A GoogleTest program registered with CTest as one entry that runs the
#     whole program in one process (<name>.one-process), which catches a test
#     that leaves process-wide state behind for the next, plus an entry of its
#     own for each test matched by ALONE (the longest ones, seconds each), so
#     that CTest runs those beside everything else and the one-process entry
#     stays short. Every test runs once. In the Debug build test sources are
#     compiled at -Og for a faster build, except the HEAVY ones, whose own
#     code does the heavy work (models, reference engines).
# quelix_fuzzer(<name> SOURCE <file> CORPUS <dir> LINK <targets>...)
#     A fuzz target. With QUELIX_FUZZ it is a libFuzzer program; otherwise it
#     is linked with a driver that replays every file of its corpus, and the
#     replay is registered as a test.
# quelix_bench(<name> SOURCES <files>... LINK <targets>...)
#     A Google Benchmark program; CTest runs it once, briefly, as a smoke test,
#     with its large cases made small (bench/BenchSupport.h); a case that
#     reports an error fails it.
# quelix_string_table(<target> <file.str>)
#     Compiles a string table (docs/formats/string-table.md) with
#     tools/rc-strings into a C++ source of <target>; the table becomes the
#     string table of the module <target> builds (Platform/Basis/Services/LoadString.h).
# quelix_resources(<target> <file.rc>)
#     Compiles a resource file (docs/formats/resources.md) with qlx-rc into a
#     C++ source of <target>; its dialogs, menus, accelerators and pictures
#     become the resources of the module <target> builds
#     (Platform/Basis/Services/Resources.h). The picture files it names are
#     dependencies of the build.

find_program(QUELIX_CCACHE ccache)
if(QUELIX_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QUELIX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QUELIX_CCACHE})
endif()

set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Executables too are compiled as PIC, not PIE: a PIE program copies the data
# it reads from a shared library (copy relocations) while the -Bsymbolic
# library keeps using its own, so one object (a type record) would have two
# addresses.
add_compile_options(-fPIC)

if(QUELIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUELIX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(QUELIX_FUZZ)
  # Coverage feedback from every library, not only from the fuzz targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(quelix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  if(QUELIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(quelix_library name)
  cmake_parse_arguments(ARG "" "DEFINE" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINE})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  # clang links the sanitizer runtime into programs only, so a sanitized
  # shared library built by clang has undefined runtime symbols by design.
  if(NOT (QUELIX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  quelix_warnings(${name})
endfunction()

# Test programs, fuzz targets and benchmarks each run with a configuration
# folder of their own (the file's header), never the user's.
function(quelix_private_config target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Platform/Basis/tests/support/PrivateConfigFolder.cpp)
endfunction()

function(quelix_test name)
  if(NOT QUELIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "ALONE" "SOURCES;LINK;HEAVY" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_HEAVY})
  quelix_private_config(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  quelix_warnings(${name})
  # GCC 12 at -O2 warns of overlapping copies inside std::u16string that
  # cannot happen (its -Wrestrict false positive); the optimised test builds
  # would fail on it.
  target_compile_options(${name} PRIVATE $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict>)
  if(ARG_SOURCES)
    set_source_files_properties(${ARG_SOURCES} TARGET_DIRECTORY ${name}
                                PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Debug>:-Og>")
  endif()
  # An entry per test costs a process start each (about a second under the
  # sanitizers, more than most tests), so only the long tests get one. Long
  # entries start first (COST), so that none of them is left to run alone
  # at the end of a parallel run.
  set(filter)
  if(ARG_ALONE)
    gtest_discover_tests(${name} TEST_FILTER "${ARG_ALONE}" DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QUELIX_TEST_DATA=${PROJECT_SOURCE_DIR}" COST 500)
    set(filter "--gtest_filter=-${ARG_ALONE}")
  endif()
  add_test(NAME ${name}.one-process COMMAND ${name} ${filter})
  # Started first: it is among the longest entries.
  set_tests_properties(${name}.one-process PROPERTIES ENVIRONMENT "QUELIX_TEST_DATA=${PROJECT_SOURCE_DIR}" COST 1000)
endfunction()

# A test program that runs directly as under ctest: the source tree and the
# desktop libraries' leak suppressions set up by the program itself
# (Platform/Win32/tests/direct/DirectRun.cpp).
function(quelix_test_runs_directly name)
  set(source ${PROJECT_SOURCE_DIR}/Platform/Win32/tests/direct/DirectRun.cpp)
  target_sources(${name} PRIVATE ${source})
  # On that file alone: the program's other files need not build again.
  set_source_files_properties(${source} TARGET_DIRECTORY ${name} PROPERTIES COMPILE_DEFINITIONS
    "QUELIX_SOURCE_TREE=\"${PROJECT_SOURCE_DIR}\";QUELIX_LSAN_SUPPRESSIONS=\"${PROJECT_SOURCE_DIR}/Platform/Win32/tests/lsan-qt.supp\"")
endfunction()

function(quelix_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  quelix_private_config(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  quelix_warnings(${name})
  if(QUELIX_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    if(QUELIX_TESTS)
      add_test(NAME ${name}.replay COMMAND ${name} ${ARG_CORPUS})
    endif()
  endif()
endfunction()

function(quelix_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  quelix_private_config(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE QUELIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  quelix_warnings(${name})
  if(QUELIX_TESTS)
    add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.001)
    # The large cases run at a small size (bench/BenchSupport.h). A case that
    # cannot run (SkipWithError: its data missing, its two engines disagree)
    # fails the smoke test; the program itself still exits with 0.
    set_tests_properties(${name}.smoke PROPERTIES ENVIRONMENT "QUELIX_BENCH_SMOKE=1"
                         FAIL_REGULAR_EXPRESSION "ERROR OCCURRED" COST 100)
  endif()
endfunction()

function(quelix_string_table target file)
  get_filename_component(source ${file} ABSOLUTE)
  get_filename_component(stem ${file} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}-${stem}-strings.cpp)
  add_custom_command(OUTPUT ${output}
                     COMMAND qlx-rc-strings ${source} ${output}
                     DEPENDS qlx-rc-strings ${source}
                     COMMENT "Compiling string table ${file}" VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

function(quelix_resources target file)
  get_filename_component(source ${file} ABSOLUTE)
  get_filename_component(stem ${file} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}-${stem}-resources.cpp)
  add_custom_command(OUTPUT ${output}
                     COMMAND qlx-rc ${source} ${output} ${output}.d
                     DEPENDS qlx-rc ${source}
                     DEPFILE ${output}.d
                     COMMENT "Compiling resources ${file}" VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
