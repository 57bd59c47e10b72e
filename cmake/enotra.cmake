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
  target_compile_definitions(${name} PRIVATE
    ENOTRA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    ENOTRA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    ENOTRA_VERSION_PATCH=${PROJECT_VERSION_PATCH})
endfunction()

# enotra_test(<name> LIBS <targets...> [LOCALISED <filter>])
# One test executable made of every .cpp in the calling folder; each test case
# runs in a process of its own (gtest_discover_tests), so every test starts
# from the program's defaults. With LOCALISED, the tests the filter names run
# a second time (named "localised.<test>") with the documents folder, and so
# the data folder, under a name of non-ASCII letters, "#" and "%".
function(enotra_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;LOCALISED" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock enotra_testmain)
  target_compile_definitions(${name} PRIVATE
    ENOTRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ENOTRA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Tests that can start the desktop browser engine take turns: each starts
  # a set of browser processes, and many at once on a small machine starve
  # each other into aborting.
  set(lock "")
  if("enotra_gui" IN_LIST ARG_LIBS)
    set(lock RESOURCE_LOCK desktop_browser)
  endif()
  # Tests that start the browser engine turn its sandbox off themselves
  # (CI runs as root, where it cannot start otherwise): a list of two
  # variables does not survive gtest_discover_tests' argument passing.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ${lock})
  if(ARG_LOCALISED)
    gtest_discover_tests(${name}
      TEST_PREFIX "localised."
      TEST_FILTER "${ARG_LOCALISED}"
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "ENOTRA_TEST_DOCUMENTS=set:Документы 文档 #1 100%"
                 ${lock})
  endif()
endfunction()

# enotra_benchmark(<name> LIBS <targets...>)
function(enotra_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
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
