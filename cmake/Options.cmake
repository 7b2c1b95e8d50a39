# Options for the project's own targets. Third-party code keeps its own flags.

# The race model's arithmetic relies on x87 extended precision and on every
# multiply and add being rounded on its own; contraction into FMA would change
# stored results. Warnings stay warnings for people who build the project;
# our scripts and CI set CMAKE_COMPILE_WARNING_AS_ERROR.
set(KESTREL_COMMON_FLAGS -Wall -Wextra -ffp-contract=off -fno-fast-math)

if(KESTREL_SANITIZE)
  set(KESTREL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                              -fno-omit-frame-pointer)
  # Line tables are all a report needs, and build in half the time.
  add_compile_options(${KESTREL_SANITIZER_FLAGS} -g1)
  add_link_options(${KESTREL_SANITIZER_FLAGS})
  # Tests of long computations take a smaller case here: memory and undefined
  # behaviour faults seldom depend on the length of a race.
  add_compile_definitions(KESTREL_SANITIZED)
  # The code's assertions hold its contracts; this build checks them on every
  # test, where the release build leaves them out.
  add_compile_options(-UNDEBUG)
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

# A test or benchmark: our flags, and every folder of the project, which a
# test may reach into.
function(kestrel_target target)
  target_compile_options(${target} PRIVATE ${KESTREL_COMMON_FLAGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# The folder of the build tree through which the source folder `folder` is
# reached: it holds a single link to that folder, so that including it shows
# nothing else of the project.
function(kestrel_layer folder out)
  set(layer ${PROJECT_BINARY_DIR}/layers/${folder})
  if(NOT IS_SYMLINK ${layer}/${folder})
    get_filename_component(parent ${layer}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${layer}/${folder} SYMBOLIC)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# A library of one folder (such as game or tools/video). It reaches its own
# headers, and passes on to its users, through its layer; it sees the folders
# of the libraries it links and no others, so an include that runs the wrong
# way between layers, or across to a folder it does not link, fails to build.
function(kestrel_library target folder)
  kestrel_layer(${folder} layer)
  target_compile_options(${target} PRIVATE ${KESTREL_COMMON_FLAGS})
  target_include_directories(${target} PUBLIC ${layer})
endfunction()

# A program of one folder (such as tools/racesim or ui): held like a library,
# it sees its own folder and those of the libraries it links, and no others.
function(kestrel_program target folder)
  kestrel_layer(${folder} layer)
  target_compile_options(${target} PRIVATE ${KESTREL_COMMON_FLAGS})
  target_include_directories(${target} PRIVATE ${layer})
endfunction()
