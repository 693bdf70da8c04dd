# Small helpers that keep each area's CMakeLists short: an area is a folder whose sources are globbed.

# pw_area_sources(<out-var> <dir>...) : every .cpp/.c below the folders, in a stable order.
function(pw_area_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  list(SORT all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# pw_precompile(<target> [TESTS]) : the standard headers nearly every source includes, parsed once per target instead
# of once per source (parsing them is most of a source's compile time); test programs add GoogleTest's header.
set(PW_PCH_HEADERS <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
                   <memory> <mutex> <span> <string> <string_view> <unordered_map> <utility> <vector>)
function(pw_precompile target)
  cmake_parse_arguments(A "TESTS" "" "" ${ARGN})
  if(NOT PW_PCH)
    return()
  endif()
  set(headers ${PW_PCH_HEADERS})
  if(A_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# pw_unity(<target>) : the library's sources compiled in groups of PW_UNITY: each group parses the headers and emits
# their inline functions and the initialisers of their inline variables once instead of once per source, which halves
# the library's compile time. Each source's helpers live in an anonymous namespace (gcc would take them for a header's:
# -Wsubobject-linkage); helpers of two sources of one library must not share a name, or the source is compiled alone
# (SKIP_UNITY_BUILD_INCLUSION).
function(pw_unity target)
  if(NOT PW_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PW_UNITY})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# pw_test_flags(<target>) : the compile options every test program shares.
function(pw_test_flags target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  # The engine libraries keep the build type's optimisation; the test bodies themselves (large functions of expanded
  # assertions) build unoptimised, which halves their share of a cold build. Sanitizer reports want line tables;
  # elsewhere assertions carry their own file and line, so the test bodies build without debug information.
  if(PW_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -g1)
  else()
    target_compile_options(${target} PRIVATE -O0 -g0)
  endif()
  if(PW_TEST_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # gcc collects the garbage of its own heap again each time the heap has grown by ggc-min-expand percent, starting at
  # ggc-min-heapsize kB. A group of test sources grows it to a gigabyte and more, and with the default settings gcc
  # spends a tenth of the group's compile time collecting; collecting this rarely costs some 700 MB more at the peak of
  # the largest group. The objects are the same byte for byte.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE --param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
  endif()
endfunction()

# One precompiled header for every test program, built once by a program of its own that has the test programs'
# compile options (a header precompiled per test program cost about a tenth of a cold build).
function(pw_test_pch_host)
  if(NOT PW_PCH OR TARGET pw_test_pch)
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/pw_test_pch.cpp)
  file(WRITE ${src} "int main() { return 0; }\n")
  add_executable(pw_test_pch ${src})
  pw_test_flags(pw_test_pch)
  pw_precompile(pw_test_pch TESTS)
endfunction()

# pw_test_area(<name> DIR <folder> LIBS <libs...>) : one GoogleTest binary per area.
function(pw_test_area name)
  cmake_parse_arguments(A "" "DIR;SHARDS" "LIBS;ALONE;WAITING" ${ARGN})
  pw_area_sources(srcs ${A_DIR})
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${A_LIBS})
  target_include_directories(test_${name} PRIVATE ${PW_ROOT}/tests)
  pw_test_flags(test_${name})
  if(PW_TEST_UNITY)
    # Sources compiled in groups: each group parses the headers and instantiates the templates (GoogleTest's above
    # all) once instead of once per source, which halves the test programs' share of a cold build (64 to a group
    # cost a sixth less than eight). Each source's helpers live in an anonymous namespace, which gcc would take for
    # a header's (-Wsubobject-linkage); helpers of two sources of one program must not share a name
    # (scripts/check-unity finds those that silently overload each other).
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PW_TEST_UNITY})
  endif()
  if(PW_PCH)
    pw_test_pch_host()
    target_precompile_headers(test_${name} REUSE_FROM pw_test_pch)
  endif()
  # One ctest entry per test program: a process per case cost more than the cases themselves. A failing entry prints
  # the program's output, which names each failed case.
  # A long program (SHARDS n) is n entries instead, each running every n-th case (test_<name>.0 ...), so that no
  # entry nears the timeout and a parallel run spreads them; a shard may take longer than a whole small program on a
  # machine of two cores.
  # A case far longer than a shard (ALONE <suite> ...) is an entry of its own (test_<name>.<suite>), left out of the
  # shards: ctest can start it first and spread the shards over the other cores. Such an entry draws with the
  # software renderer's own threads, which take the cores the shards leave when they are done. An item naming one
  # case (<suite>.<case>) is an entry of that case alone, so that the long cases of one suite run side by side.
  # A suite whose cases spend most of their time waiting (WAITING <suite> ...: on child processes, a display server) is
  # an entry of its own as well (test_<name>.<suite>), drawing as the shards do, so that a run that knows which
  # entries keep a core busy (tests/CMakeLists.txt) can run it beside them.
  # The software renderer draws on the test's own thread: ctest runs one program per core already.
  set(drivers "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  set(env "${drivers};LP_NUM_THREADS=0")
  if(A_SHARDS AND A_SHARDS GREATER 1)
    set(filter)
    foreach(suite ${A_ALONE})
      set(cases ${suite}.*)
      if(suite MATCHES "\\.")
        set(cases ${suite})
      endif()
      add_test(NAME test_${name}.${suite} COMMAND test_${name} --gtest_brief=1 --gtest_filter=${cases})
      set_tests_properties(test_${name}.${suite} PROPERTIES TIMEOUT 3600 ENVIRONMENT "${drivers}")
      list(APPEND filter ${cases})
    endforeach()
    foreach(suite ${A_WAITING})
      add_test(NAME test_${name}.${suite} COMMAND test_${name} --gtest_brief=1 --gtest_filter=${suite}.*)
      set_tests_properties(test_${name}.${suite} PROPERTIES TIMEOUT 3600 ENVIRONMENT "${env}")
      list(APPEND filter ${suite}.*)
    endforeach()
    set(shard_args)
    if(filter)
      list(JOIN filter ":" filter)
      set(shard_args --gtest_filter=-${filter})
    endif()
    math(EXPR last "${A_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME test_${name}.${i} COMMAND test_${name} --gtest_brief=1 ${shard_args})
      set_tests_properties(test_${name}.${i} PROPERTIES TIMEOUT 3600
                           ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    add_test(NAME test_${name} COMMAND test_${name} --gtest_brief=1)
    set_tests_properties(test_${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${env}")
  endif()
endfunction()

# pw_bench_area(<name> DIR <folder> LIBS <libs...>) : one benchmark program per area.
function(pw_bench_area name)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  pw_area_sources(srcs ${A_DIR})
  if(NOT srcs)
    return()
  endif()
  add_executable(bench_${name} ${srcs})
  target_link_libraries(bench_${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# pw_library(<name> DIRS <folders...> [EXCLUDE_DIRS <folders...>]) : a static library of every source below the
# folders, less whole sub-folders that are libraries of their own (empty areas still link).
function(pw_library name)
  cmake_parse_arguments(A "" "" "DIRS;EXCLUDE_DIRS" ${ARGN})
  pw_area_sources(srcs ${A_DIRS})
  if(A_EXCLUDE_DIRS)
    pw_area_sources(excluded ${A_EXCLUDE_DIRS})
    if(excluded)
      list(REMOVE_ITEM srcs ${excluded})
    endif()
  endif()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// empty area\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
endfunction()
