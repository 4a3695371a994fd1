# Tests of the shared library as a host sees it: the header alone, the exported symbols, the installed
# package and the console program.
set(TOLVANE_ABI_DIR ${CMAKE_CURRENT_SOURCE_DIR}/host_api/abi)
find_program(TOLVANE_GCC gcc)
add_test(NAME tolvane_header_c99
         COMMAND ${TOLVANE_GCC} -std=c99 -Wall -Wextra -Werror -pedantic -fsyntax-only
                 -I${PROJECT_SOURCE_DIR}/host_api ${TOLVANE_ABI_DIR}/header_check.c)
add_test(NAME tolvane_header_cxx
         COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -x c++ -Wall -Wextra -Werror -pedantic -fsyntax-only
                 -I${PROJECT_SOURCE_DIR}/host_api ${TOLVANE_ABI_DIR}/header_check.c)

add_executable(tolvane_dlsym_check ${TOLVANE_ABI_DIR}/dlsym_check.c)
target_link_libraries(tolvane_dlsym_check PRIVATE ${CMAKE_DL_LIBS})
zudavi_instrument(tolvane_dlsym_check -O0)
add_test(NAME tolvane_exports
         COMMAND bash ${TOLVANE_ABI_DIR}/exports_check.sh ${PROJECT_SOURCE_DIR}/host_api/tolvane.h
                 $<TARGET_FILE:tolvane> $<TARGET_FILE:tolvane_dlsym_check>)

add_test(NAME tolvane_install_consumers
         COMMAND bash ${TOLVANE_ABI_DIR}/install_check.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
                 ${TOLVANE_ABI_DIR}/consumer ${CMAKE_C_COMPILER} ${CMAKE_GENERATOR})
set_tests_properties(tolvane_install_consumers PROPERTIES TIMEOUT 300)

foreach(mode without folder with)
    add_test(NAME tolvane_console_${mode}_sample
             COMMAND bash ${TOLVANE_ABI_DIR}/console_check.sh $<TARGET_FILE:tolvane-console> ${PROJECT_BINARY_DIR}
                     ${mode})
    set_tests_properties(tolvane_console_${mode}_sample PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
