# Options every target of the project shares.
add_library(wensi_options INTERFACE)
target_compile_options(wensi_options INTERFACE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
target_compile_definitions(wensi_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH)
if(WENSI_SANITIZE)
    target_compile_options(wensi_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(wensi_options INTERFACE -fsanitize=address,undefined)
endif()
# The fuzzing build: every library carries the coverage instrumentation of
# libFuzzer and both sanitizers; only the targets of fuzz/ link libFuzzer.
if(WENSI_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "WENSI_FUZZ needs clang (CXX=clang++-14)")
    endif()
    target_compile_options(wensi_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(wensi_options INTERFACE -fsanitize=address,undefined)
endif()

# wensi_logic(NAME SOURCES... [LIBS ...]): a subsystem's logic. Links QtCore
# and what LIBS names; never QtWidgets.
function(wensi_logic name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC wensi_options Qt6::Core ${ARG_LIBS})
    get_target_property(libs ${name} LINK_LIBRARIES)
    if("Qt6::Widgets" IN_LIST libs OR "Qt6::Gui" IN_LIST libs)
        message(FATAL_ERROR "${name} is logic and must not link Qt Gui or Widgets")
    endif()
endfunction()

# wensi_ui(NAME SOURCES... [LIBS ...]): a subsystem's widgets and wiring.
function(wensi_ui name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC wensi_options Qt6::Widgets ${ARG_LIBS})
endfunction()

# wensi_test(NAME SOURCES... LIBS ... [GUI]): one QtTest program, run by
# ctest. GUI tests run on the offscreen platform.
function(wensi_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE wensi_options wensi_testsupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
    if(TARGET bundled_tree)
        add_dependencies(${name} bundled_tree)
    endif()
endfunction()

# wensi_subsystem(NAME [LIBS ...] [UI_LIBS ...]): the logic library
# wensi_NAME from the sources of the calling folder and, when a ui/ folder
# exists, the widget library wensi_NAME_ui from it. Sources are globbed so
# that adding a file needs no edit here.
function(wensi_subsystem name)
    cmake_parse_arguments(ARG "" "" "LIBS;UI_LIBS" ${ARGN})
    file(GLOB logic_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(logic_sources)
        wensi_logic(wensi_${name} SOURCES ${logic_sources} LIBS wensi_common ${ARG_LIBS})
    else()
        add_library(wensi_${name} INTERFACE)
        target_link_libraries(wensi_${name} INTERFACE wensi_common ${ARG_LIBS})
    endif()
    file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
    if(ui_sources)
        wensi_ui(wensi_${name}_ui SOURCES ${ui_sources} LIBS wensi_${name} wensi_common_ui ${ARG_UI_LIBS})
    endif()
endfunction()

# wensi_subsystem_tests(NAME [LIBS ...]): every tst_*.cpp of the calling
# folder is a logic test linked to wensi_NAME; every ui/tst_*.cpp a widget
# test linked to wensi_NAME_ui (and to the shell when it asks for it).
function(wensi_subsystem_tests name)
    cmake_parse_arguments(ARG "" "" "LIBS;UI_LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(source ${tests})
        get_filename_component(test ${source} NAME_WE)
        wensi_test(${test} SOURCES ${source} LIBS wensi_${name} ${ARG_LIBS})
    endforeach()
    file(GLOB ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tst_*.cpp)
    foreach(source ${ui_tests})
        get_filename_component(test ${source} NAME_WE)
        wensi_test(${test} SOURCES ${source} LIBS wensi_${name}_ui ${ARG_UI_LIBS} GUI)
    endforeach()
endfunction()
