# What differs between the Linux and the Windows build of the same targets.
# The Windows build is a cross build (cmake/mingw-w64.cmake, tools/windows.sh).

if(WIN32)
  # sdl2.pc of the Windows build renames main and links SDL2main and the GUI
  # subsystem into everything: the game has a plain main, only the game is a
  # GUI program, and the tests stay console programs.
  pkg_get_variable(_sdl2_libdir sdl2 libdir)
  set_target_properties(PkgConfig::SDL2 PROPERTIES
    INTERFACE_LINK_LIBRARIES "${_sdl2_libdir}/libSDL2.dll.a"
    INTERFACE_LINK_OPTIONS ""
    INTERFACE_COMPILE_OPTIONS ""
    INTERFACE_COMPILE_DEFINITIONS "")
  # The named mutex, the special folders, the window's icon and style.
  target_link_libraries(platform PUBLIC shell32 user32 ole32)
  set_target_properties(tolvaro PROPERTIES WIN32_EXECUTABLE ON)
endif()

# Tests that cannot mean anything on one of the systems, by name (gtest
# patterns), each with the reason. They are left out of the test discovery
# and stand in the test list as skipped, with the reason as their output.
set(_fullscreen_offscreen "SDL built for Windows leaves sizing a full-screen window to its Windows video driver, so under the offscreen driver the window keeps its own size")
set(TOLVARO_SKIP_ON_WINDOWS
  "LockTest.*|the single instance is a lock file only on Linux, WindowsSystem.* tests the named mutex"
  "SingleInstance.*|the second copy would find the test's own lock through the environment, which only the Linux form reads, WindowsSystem.* starts the game with the system's own mutex"
  "AppDataFolder.XdgDataHomeElseLocalShare|the XDG data folder is Linux's, WindowsSystem.* tests the special folder"
  "Makepath.WithoutXdgDataHomeTheFolderGoesUnderHome|the XDG data folder is Linux's, WindowsSystem.* tests the special folder"
  "FileTest.AbsoluteAndDrivePaths|on Linux a drive means the root, WindowsFiles.* tests drives and roots"
  "FileTest.ExactMatchWinsOverOtherCase|a Windows folder cannot hold names that differ only in case"
  "FileTest.ListingCacheSeesChangesToOldFolders|the C++ library cannot set a folder's time on Windows"
  "FileTest.ReplacedFileKeepsItsPermissions|Windows files have no POSIX permission bits"
  "GraphicsTest.FullScreenLetterboxesTheBackBufferInTheDesktop|${_fullscreen_offscreen}"
  "WindowTest.OuterRectAddsTheUsualFrameWhenTheSystemGivesNone|${_fullscreen_offscreen}"
  "GraphicsTest.ThePictureFitsTheWindowTheWindowSystemKept|${_fullscreen_offscreen}"
  "InputTest.AfterADisplayChangeThePointerIsWhereItIsOnThePicture|${_fullscreen_offscreen}"
  "Options.AfterADisplayChangeTheCursorIsWhereThePointerIs|${_fullscreen_offscreen}"
)
set(TOLVARO_SKIP_ON_LINUX
  "WindowsSystem.*|Windows only"
  "WindowsFiles.*|Windows only"
)

if(WIN32)
  set(_skips ${TOLVARO_SKIP_ON_WINDOWS})
  set(_system Windows)
else()
  set(_skips ${TOLVARO_SKIP_ON_LINUX})
  set(_system Linux)
endif()
set(_patterns)
if(TOLVARO_TESTS AND _skips)
  enable_testing()
  foreach(_skip IN LISTS _skips)
    string(FIND "${_skip}" "|" _bar)
    string(SUBSTRING "${_skip}" 0 ${_bar} _pattern)
    math(EXPR _bar "${_bar} + 1")
    string(SUBSTRING "${_skip}" ${_bar} -1 _reason)
    list(APPEND _patterns "${_pattern}")
    add_test(NAME "${_pattern}" COMMAND ${CMAKE_COMMAND} -E echo "skipped on ${_system}: ${_reason}")
    set_tests_properties("${_pattern}" PROPERTIES SKIP_REGULAR_EXPRESSION "skipped on ${_system}")
  endforeach()
endif()
list(JOIN _patterns ":" TOLVARO_SKIP_PATTERNS)

# The tests of one test program: on Linux one test a case, each case in a
# process of its own. Under Wine a process costs more than most cases take,
# so there the cases of a program run in shards of one process each, and
# only the whole-game journeys, long enough to be worth it, one a process.
set(TOLVARO_WINDOWS_SHARDS 4 CACHE STRING "Processes a test program's cases are shared among under Wine")
function(tolvaro_add_gtests tname timeout cost environment)
  if(WIN32 AND NOT tname STREQUAL "journey_test")
    math(EXPR _last "${TOLVARO_WINDOWS_SHARDS} - 1")
    foreach(_shard RANGE ${_last})
      set(_name "${tname} (shard ${_shard} of ${TOLVARO_WINDOWS_SHARDS})")
      add_test(NAME "${_name}" COMMAND ${tname} "--gtest_filter=-${TOLVARO_SKIP_PATTERNS}")
      set(_env ${environment} "GTEST_TOTAL_SHARDS=${TOLVARO_WINDOWS_SHARDS}" "GTEST_SHARD_INDEX=${_shard}")
      set_tests_properties("${_name}" PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 900 COST 10)
    endforeach()
    return()
  endif()
  set(_filter)
  if(TOLVARO_SKIP_PATTERNS)
    set(_filter TEST_FILTER "-${TOLVARO_SKIP_PATTERNS}")
  endif()
  string(REPLACE ";" "\\;" environment "${environment}")
  gtest_discover_tests(${tname} ${_filter}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout} COST ${cost})
endfunction()
