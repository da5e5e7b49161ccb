# Runs one fuzzer over its seeds for a bounded time. New inputs go to WORK_DIR (cleared
# first), never into the committed seed folders; a crashing input is kept in WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/new)
set(inputs ${WORK_DIR}/new ${SEED_DIR})
if(FIXTURE_DIR)
  list(APPEND inputs ${FIXTURE_DIR})
endif()
execute_process(
  COMMAND ${FUZZER} -runs=20000 -max_total_time=20 -artifact_prefix=${WORK_DIR}/ ${inputs}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the crashing input is in ${WORK_DIR}")
endif()
