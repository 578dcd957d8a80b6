# zb_add_test(NAME name SOURCES ... LIBS ... [QT])
# One GoogleTest binary per area; QT tests run on the offscreen platform.
function(zb_add_test)
    cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zb_private_user_folders GTest::gtest GTest::gmock
                          GTest::gtest_main)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # The program folder (MIDAS.DLL and the programs) is compiled in: the discovered tests' property
    # list cannot carry more than one environment variable.
    target_compile_definitions(${T_NAME} PRIVATE ZB_TEST_BIN_DIR="${ZB_BIN_DIR}")
    set_property(GLOBAL APPEND PROPERTY ZB_GTEST_BINARIES $<TARGET_FILE:${T_NAME}>)
    gtest_discover_tests(${T_NAME}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()

include(GoogleTest)
