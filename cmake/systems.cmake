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
set(TOLVARO_SKIP_ON_WINDOWS
  "LockTest.*|the single instance is a lock file only on Linux, WindowsSystem.* tests the named mutex"
  "SingleInstance.*|the second copy would find the test's own lock through the environment, which only the Linux form reads, WindowsSystem.* starts the game with the system's own mutex"
  "AppDataFolder.XdgDataHomeElseLocalShare|the XDG data folder is Linux's, WindowsSystem.* tests the special folder"
  "Makepath.WithoutXdgDataHomeTheFolderGoesUnderHome|the XDG data folder is Linux's, WindowsSystem.* tests the special folder"
  "FileTest.AbsoluteAndDrivePaths|on Linux a drive means the root, WindowsFiles.* tests drives and roots"
  "FileTest.ExactMatchWinsOverOtherCase|a Windows folder cannot hold names that differ only in case"
  "FileTest.ListingCacheSeesChangesToOldFolders|the C++ library cannot set a folder's time on Windows"
  "FileTest.ReplacedFileKeepsItsPermissions|Windows files have no POSIX permission bits"
  "GraphicsTest.FullScreenLetterboxesTheBackBufferInTheDesktop|SDL built for Windows leaves sizing a full-screen window to its Windows video driver, so under the offscreen driver the window keeps its own size"
  "WindowTest.OuterRectAddsTheUsualFrameWhenTheSystemGivesNone|SDL built for Windows leaves sizing a full-screen window to its Windows video driver, so under the offscreen driver the window keeps its own size"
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
set(TOLVARO_TEST_FILTER)
if(TOLVARO_TESTS AND _skips)
  enable_testing()
  set(_patterns)
  foreach(_skip IN LISTS _skips)
    string(FIND "${_skip}" "|" _bar)
    string(SUBSTRING "${_skip}" 0 ${_bar} _pattern)
    math(EXPR _bar "${_bar} + 1")
    string(SUBSTRING "${_skip}" ${_bar} -1 _reason)
    list(APPEND _patterns "${_pattern}")
    add_test(NAME "${_pattern}" COMMAND ${CMAKE_COMMAND} -E echo "skipped on ${_system}: ${_reason}")
    set_tests_properties("${_pattern}" PROPERTIES SKIP_REGULAR_EXPRESSION "skipped on ${_system}")
  endforeach()
  list(JOIN _patterns ":" _patterns)
  set(TOLVARO_TEST_FILTER TEST_FILTER "-${_patterns}")
endif()
