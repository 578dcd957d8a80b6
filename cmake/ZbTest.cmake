# zb_add_test(NAME name SOURCES ... LIBS ... [QT])
# One GoogleTest binary per area; QT tests run on the offscreen platform.
function(zb_add_test)
    cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${T_NAME}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZB_BIN_DIR=${ZB_BIN_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()

include(GoogleTest)
