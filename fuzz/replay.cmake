# The fuzz targets built without the fuzzer: each replays the inputs kept in
# fuzz/corpus/<target> and fuzz/regressions/<target> as a test.
function(tavrel_fuzz_target name)
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_executable(replay_${name} ${dir}/${name}.cpp ${dir}/replay_main.cpp ${dir}/fuzz_util.h)
  target_link_libraries(replay_${name} PRIVATE ${ARGN})
  target_compile_definitions(replay_${name} PRIVATE TAVREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(replay_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_test(NAME replay_${name} COMMAND replay_${name} ${dir}/corpus/${name} ${dir}/regressions/${name})
  set_tests_properties(replay_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS fuzz)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
