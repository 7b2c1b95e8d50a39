# Options for the project's own targets. Third-party code keeps its own flags.

# The race model's arithmetic relies on x87 extended precision and on every
# multiply and add being rounded on its own; contraction into FMA would change
# stored results.
set(KESTREL_COMMON_FLAGS -Wall -Wextra -Werror -ffp-contract=off -fno-fast-math)

if(KESTREL_SANITIZE)
  set(KESTREL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                              -fno-omit-frame-pointer)
  add_compile_options(${KESTREL_SANITIZER_FLAGS})
  add_link_options(${KESTREL_SANITIZER_FLAGS})
endif()

# Coverage-guided fuzzing of the event order with libFuzzer (clang only):
#   CXX=clang++ cmake -S . -B build-fuzz -DKESTREL_LIBFUZZER=ON -DKESTREL_BUILD_UI=OFF
if(KESTREL_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTREL_LIBFUZZER needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(kestrel_target target)
  target_compile_options(${target} PRIVATE ${KESTREL_COMMON_FLAGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
