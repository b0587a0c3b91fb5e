# Shared helpers: every src/ folder is one static library, every tests/ file one Qt Test program.

set(ORV_WARNINGS -Wall -Wextra)
set(ORV_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
  <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QVariant> <QtCore/QThread> <QtCore/QMutex>
  <functional> <memory> <optional> <vector>)

# orv_add_library(name LIBS ...): one static library from the .cpp files of the calling folder and
# its subfolders; headers are included as "folder/file.h" from src/.
function(orv_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A subfolder with a CMakeLists.txt of its own (src/web/ui) is a library of its own.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(lists ${own_lists})
    get_filename_component(subfolder ${lists} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${subfolder}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ORV_PCH_HEADERS})
endfunction()

# orv_add_tests(LIBS ...): one CTest test per tst_*.cpp of the calling folder, run off-screen with a
# private settings folder, a private data folder (and with it the trash) and a private cache folder
# (and with it the thumbnail cache) so no test touches the user's own.
function(orv_add_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  # One precompiled header per test folder, built with the same flags as the tests that reuse it.
  set(pch_target ${folder}_testpch)
  # <folder>_tests builds every test of the folder, for a run of a few folders only.
  add_custom_target(${folder}_tests)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/testpch.cpp "// holds the precompiled header only\nnamespace {}\n")
  add_library(${pch_target} STATIC ${CMAKE_CURRENT_BINARY_DIR}/testpch.cpp)
  set_target_properties(${pch_target} PROPERTIES AUTOMOC OFF)
  target_compile_options(${pch_target} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${pch_target} PRIVATE orvtestsupport ${ARG_LIBS} Qt6::Test Qt6::Concurrent)
  target_precompile_headers(${pch_target} PRIVATE ${ORV_PCH_HEADERS} <QtTest/QTest> <QtTest/QSignalSpy>)
  foreach(test_source ${tests})
    get_filename_component(test_name ${test_source} NAME_WE)
    set(target ${folder}_${test_name})
    add_executable(${target} ${test_source})
    target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
    target_link_libraries(${target} PRIVATE orvtestsupport ${ARG_LIBS} Qt6::Test Qt6::Concurrent)
    target_precompile_headers(${target} REUSE_FROM ${pch_target})
    add_dependencies(${folder}_tests ${target})
    add_test(NAME ${folder}/${test_name} COMMAND ${target})
    set_tests_properties(${folder}/${test_name} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVELLA_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-config/${target};XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data/${target};XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache/${target};${ORV_TEST_ENVIRONMENT}")
  endforeach()
endfunction()
