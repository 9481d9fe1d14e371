# Installs the build into a scratch prefix, checks that every piece is where
# the desktop looks for it, then starts the installed program the way the
# menu would: outside any run directory, so that it lays the author's run
# directory out from the installed tree and runs from there.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/usr)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
    bin/wensibao bin/wensibao-cli bin/wensibao-cli-qt bin/wensibao-eval bin/wensibao-server
    share/wensibao/tree/配置.ini
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(file ${expected})
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
# The programs only: nothing of the data tree lies beside them.
file(GLOB beside RELATIVE ${prefix}/bin ${prefix}/bin/*)
list(SORT beside)
if(NOT beside STREQUAL "wensibao;wensibao-cli;wensibao-cli-qt;wensibao-eval;wensibao-server")
    message(FATAL_ERROR "unexpected files in bin/: ${beside}")
endif()

# An author with a changed configuration and a chapter of their own.
set(home ${WORK_DIR}/作者/wensibao)
file(WRITE ${home}/配置.ini "mine")
file(WRITE ${home}/第一章.txt "chapter")
execute_process(COMMAND ${CMAKE_COMMAND} -E env WENSIBAO_HOME=${home} ${prefix}/bin/wensibao --check-start
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc EQUAL 0 OR NOT out MATCHES "main window shown, run directory ${home}")
    message(FATAL_ERROR "the installed program did not start in ${home}: ${rc}\n${out}\n${err}")
endif()
file(READ ${home}/配置.ini config)
file(READ ${home}/第一章.txt chapter)
if(NOT config STREQUAL "mine" OR NOT chapter STREQUAL "chapter")
    message(FATAL_ERROR "the author's files were overwritten")
endif()
file(GLOB_RECURSE seed RELATIVE ${prefix}/share/wensibao/tree ${prefix}/share/wensibao/tree/*)
foreach(file ${seed})
    if(NOT EXISTS ${home}/${file})
        message(FATAL_ERROR "not laid out: ${file}")
    endif()
endforeach()

# The companion finds the same run directory.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WENSIBAO_HOME=${home} ${prefix}/bin/wensibao-cli works list
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "wensibao-cli works list failed: ${rc}\n${out}\n${err}")
endif()
# The computed expression of the sample template is evaluated by the
# installed helper beside the programs.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WENSIBAO_HOME=${home} ${prefix}/bin/wensibao-cli generate
                        --pack 示例武侠 --template 客栈相遇
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "2\\*3=6")
    message(FATAL_ERROR "the installed helper did not evaluate an expression: ${rc}\n${err}")
endif()
# The front end serves a lookup in the collection itself.
file(WRITE ${home}/db/caiji/c/1.txt "one key\r\ntwo\r\nkey three")
execute_process(COMMAND ${prefix}/bin/wensibao-cli corpus grep --run-dir ${home} c key
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# (execute_process gives line ends as "\n".)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "one key\nkey three")
    message(FATAL_ERROR "wensibao-cli corpus grep failed: ${rc}\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
