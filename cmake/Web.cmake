# The web build: configure with emcmake, e.g. through scripts/web.sh.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "KESTREL_WEB needs Emscripten: emcmake cmake -DKESTREL_WEB=ON ...")
endif()
# WebAssembly has no x87: the race's extended arithmetic is the software type,
# which gives the same bits.
set(KESTREL_SOFT_EXTENDED ON CACHE BOOL "" FORCE)
set(KESTREL_BUILD_UI OFF CACHE BOOL "" FORCE)

add_subdirectory(race)
add_subdirectory(road)
add_subdirectory(game)
# racesim's script parser and rows.
add_subdirectory(tools/replay tools/parts/replay)
add_subdirectory(web)
