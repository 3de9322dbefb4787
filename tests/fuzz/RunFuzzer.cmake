# One bounded fuzzing run for the test suite: RUNS inputs from the corpus and its
# mutations, seed 1, ten seconds at most for any one input (a hang), the whole run cut
# at four minutes. Inputs that find new paths are written to SCRATCH, which is emptied
# first, so the committed corpus never changes.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=10 -max_total_time=240 -max_len=65536
          -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=${SCRATCH}/
          ${SCRATCH} ${CORPUS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(GLOB found ${SCRATCH}/crash-* ${SCRATCH}/timeout-* ${SCRATCH}/leak-* ${SCRATCH}/oom-*)
  message(FATAL_ERROR "the fuzzer stopped with ${status}; inputs kept: ${found}")
endif()
