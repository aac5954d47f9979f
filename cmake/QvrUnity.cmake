# Compiles a Qt library as one unit: most of a Qt file's compile time is the
# Qt headers, read once for the whole library this way.
function(qvr_unity_library target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
endfunction()
