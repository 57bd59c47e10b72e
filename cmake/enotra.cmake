# enotra_library(<name> DEPS <targets...>)
# A static library made of every .cpp in the calling folder. Its headers are
# included by path from src/ ("platform/vb/variant.h", "app/main.h").
function(enotra_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  enotra_unity(${name})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/unity_apart.cmake)

# enotra_runs(<target> <made>...)
# <target> runs the programs <made> names (the program, save_page) or reads
# the files their custom targets lay down in the program folder, but
# compiles against none of them. add_dependencies would hold back every
# object of <target> until they are made, and the programs link after every
# library: a test program's compiles would start only once all of src/ is
# built. Here only <target>'s link waits for them, through their files (a
# custom target names its own in ENOTRA_MADE, and must be defined first).
# Other generators than Ninja cannot find another folder's file, so there
# it is add_dependencies.
function(enotra_runs name)
  foreach(made IN LISTS ARGN)
    if(NOT CMAKE_GENERATOR MATCHES "Ninja")
      add_dependencies(${name} ${made})
      continue()
    endif()
    # A program may be defined later (save_page, in benchmarks/).
    set(files "$<TARGET_FILE:${made}>")
    if(TARGET ${made})
      get_target_property(type ${made} TYPE)
      if(type STREQUAL "UTILITY")
        get_target_property(files ${made} ENOTRA_MADE)
      endif()
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${files})
  endforeach()
endfunction()

# enotra_program_folder(<target> [PROGRAM])
# <target> starts the whole program as the desktop starts it, from the
# program folder of the build: the template database, the main window's
# pictures and the resources laid down there, and with PROGRAM the program
# itself.
function(enotra_program_folder name)
  cmake_parse_arguments(ARG "PROGRAM" "" "" ${ARGN})
  target_compile_definitions(${name} PRIVATE ENOTRA_PROGRAM_DIR="${ENOTRA_PROGRAM_DIR}"
    ENOTRA_GENERATED_RESOURCES="${ENOTRA_GENERATED_RESOURCES}")
  set(made enotra_template enotra_mainwin_pictures enotra_resources)
  if(ARG_PROGRAM)
    list(APPEND made enotra)
  endif()
  enotra_runs(${name} ${made})
endfunction()

# enotra_unity(<target>)
# A file spends a large share of its compile reading headers: three quarters
# for a test program's (Qt, WebEngine, GoogleTest), about a third for a
# library's at -O2 (the standard library's and the program's own). A unity
# build compiles the target's sources in batches, one compiler run per
# batch, so those headers are read once per batch instead of once per file.
# The files ENOTRA_UNITY_APART names (cmake/unity_apart.cmake) share a
# helper's name with a neighbour and are compiled on their own.
function(enotra_unity name)
  if(NOT ENOTRA_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # GCC takes a batch's included sources for headers, and warns of every
  # class there that holds a type of its file's anonymous namespace.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # Source properties hold for the whole folder, so this also covers files
  # added to the target after it is made (a fixture from another folder).
  foreach(src IN LISTS ENOTRA_UNITY_APART)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# enotra_test(<name> LIBS <targets...> [TIMEOUT <s>] [SHARDS <n>] [LOCALISED]
#             [ENGINE] [OWN_PROCESS <gtest filter>])
# One test executable made of every .cpp in the calling folder. CTest runs it
# in SHARDS processes (GoogleTest's own sharding), each running its share of
# the cases one after another, so a process and its desktop browser start
# once for many cases; every binary passes whole and shuffled, and each case
# starts from the program's defaults through its fixture. A shard names every
# case it ran, and the one that failed, in its output, and writes the cases'
# times to Testing/cases/<shard>.xml. The cases OWN_PROCESS names need a
# process of their own (a first start of the process, a kill, the root
# check) and run one per process. With LOCALISED every case runs a second
# time (the shards and cases prefixed "localised.") with the documents
# folder, and so the data folder, under a name of non-ASCII letters, "#" and
# "%".
#
# Test processes share no file: each makes its own temporary and runtime
# folders (tests/support/main), its test servers take free ports and the
# desktop browser's profile keeps nothing on disk. A desktop shard spends
# most of its time waiting for pages, boxes and the program's timers, not on
# a processor, so each counts as one job: `make test` runs twice as many
# jobs as the machine has cores, and at least eight. Each desktop shard also
# takes one of the "engines" (RESOURCE_GROUPS): scripts/run-tests offers
# twice as many as the machine has cores, so a small machine fills its other
# jobs with the quick headless tests instead of more browser sets. ENGINE
# says so for a test that starts the whole program in processes of its own.
function(enotra_test name)
  cmake_parse_arguments(ARG "LOCALISED;ENGINE" "TIMEOUT;SHARDS;OWN_PROCESS" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  enotra_unity(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock enotra_testmain)
  # The tests' own code is compiled without optimisation, in half the time:
  # the program's libraries they run are optimised as the program is, and a
  # test's time goes to what the program does, not to its own lines.
  target_compile_options(${name} PRIVATE -O0)
  target_compile_definitions(${name} PRIVATE
    ENOTRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ENOTRA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(processors 1)
  set(cost 1)
  set(serial "")
  set(engine "")
  if("enotra_gui" IN_LIST ARG_LIBS OR ARG_ENGINE)
    set(engine RESOURCE_GROUPS engines:1)
    # A desktop case of its own is there because it is touchy: it runs with
    # nothing else beside it.
    set(serial RUN_SERIAL TRUE)
    # The long shards first, so the short ones fill the gaps at the end.
    set(cost 1000)
  endif()
  # A shard runs many cases: its ceiling is a case's times the cases it
  # may hold, bounded so that a hang still ends the run in time.
  math(EXPR shard_timeout "${ARG_TIMEOUT} * 6")
  if(shard_timeout GREATER 900)
    set(shard_timeout 900)
  endif()
  set(filter "*")
  if(ARG_OWN_PROCESS)
    set(filter "-${ARG_OWN_PROCESS}")
  endif()
  set(cases_dir ${CMAKE_BINARY_DIR}/Testing/cases)
  set(variants "")
  list(APPEND variants "plain")
  if(ARG_LOCALISED)
    list(APPEND variants "localised")
  endif()
  foreach(variant IN LISTS variants)
    set(prefix "")
    set(env "QT_QPA_PLATFORM=offscreen")
    if(variant STREQUAL "localised")
      set(prefix "localised.")
      list(APPEND env "ENOTRA_TEST_DOCUMENTS=Документы 文档 #1 100%")
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      set(test "${prefix}${name}.${n}of${ARG_SHARDS}")
      add_test(NAME ${test}
        COMMAND ${name} --gtest_filter=${filter} --gtest_output=xml:${cases_dir}/${test}.xml)
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}"
        TIMEOUT ${shard_timeout} PROCESSORS ${processors} COST ${cost} ${engine})
    endforeach()
    if(ARG_OWN_PROCESS)
      # A list of two variables does not survive gtest_discover_tests'
      # argument passing: the second goes in as a modification.
      set(modification "")
      if(variant STREQUAL "localised")
        set(modification ENVIRONMENT_MODIFICATION "ENOTRA_TEST_DOCUMENTS=set:Документы 文档 #1 100%")
      endif()
      gtest_discover_tests(${name}
        TEST_PREFIX "${prefix}"
        TEST_FILTER "${ARG_OWN_PROCESS}"
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ${modification}
                   PROCESSORS ${processors} COST ${cost} ${serial} ${engine})
    endif()
  endforeach()
endfunction()

# enotra_benchmark(<name> LIBS <targets...>)
function(enotra_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  enotra_unity(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    ENOTRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ENOTRA_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# enotra_include_check(<folders...>)
# Part of every build: fails when a file of a library under src/ includes a
# folder that the library's CMakeLists.txt does not name, or when the
# libraries depend on each other in a loop (cmake/check_includes.cmake).
# Call it after every library is made, with the folders of ENOTRA_SOURCE_DIRS.
function(enotra_include_check)
  set(ours "")
  set(rows "")
  foreach(dir IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} OR NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      continue()
    endif()
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "STATIC_LIBRARY" AND dir MATCHES "^src/(.+)$")
        list(APPEND ours ${t})
        set(dir_of_${t} ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  foreach(t IN LISTS ours)
    get_target_property(links ${t} LINK_LIBRARIES)
    set(deps "")
    foreach(l IN LISTS links)
      if(l IN_LIST ours)
        list(APPEND deps ${l})
      endif()
    endforeach()
    string(REPLACE ";" "|" deps "${deps}")
    list(APPEND rows "${dir_of_${t}}|${t}|${deps}")
  endforeach()
  list(JOIN rows "\n" text)
  set(manifest ${CMAKE_BINARY_DIR}/include_check/libraries.txt)
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${text}\n")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/include_check/checked.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${sources} ${manifest} ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking that every include points down the layers")
  add_custom_target(enotra_include_check ALL DEPENDS ${stamp})
endfunction()
